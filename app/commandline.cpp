#include "commandline.h"

#include <QCommandLineParser>
#include <QCoreApplication>

namespace {

// The options every feature contributes; the help text lists them in this order.
void AddOptions(QCommandLineParser& parser) {
    parser.setApplicationDescription(QCoreApplication::translate(
        "CommandLine", "Place one sound in 3-D space, hear it there and record how it moves."));
    parser.addPositionalArgument(
        QStringLiteral("FILE"),
        QCoreApplication::translate("CommandLine", "A .wav sound to open, or an .a3d path to load."),
        QStringLiteral("[FILE]"));
}

// Reads the parsed options into `out`; false with a message in `error` for a bad value.
bool ReadOptions(const QCommandLineParser& parser, CommandLineOptions& out, QString& error) {
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1) {
        error = QCoreApplication::translate("CommandLine", "Only one FILE can be given.");
        return false;
    }
    if (!files.isEmpty())
        out.file = files.front();
    return true;
}

QCommandLineParser& Prepare(QCommandLineParser& parser) {
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Our own help option: Qt's adds --help-all for Qt's options, which this parser does not take.
    parser.addOption(
        QCommandLineOption({QStringLiteral("h"), QStringLiteral("help")},
                           QCoreApplication::translate("CommandLine", "Show this help and exit.")));
    parser.addOption(
        QCommandLineOption({QStringLiteral("v"), QStringLiteral("version")},
                           QCoreApplication::translate("CommandLine", "Show the version and exit.")));
    AddOptions(parser);
    return parser;
}

// Qt names the program by the path it was started with; the usage names it as users type it.
QString HelpText(const QCommandLineParser& parser) {
    QString text = parser.helpText();
    const qsizetype end = text.indexOf(u'\n');
    const QString first = text.left(end);
    const qsizetype options = first.indexOf(QStringLiteral(" [options]"));
    if (first.startsWith(QStringLiteral("Usage: ")) && options > 0)
        text.replace(7, options - 7, QStringLiteral("quorvel"));
    return text;
}

} // namespace

CommandLineResult ParseCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    Prepare(parser);
    CommandLineResult result;
    if (!parser.parse(arguments)) {
        result.action = CommandLineAction::Error;
        result.text = QStringLiteral("quorvel: ") + parser.errorText() + u'\n' + HelpText(parser);
        return result;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        result.action = CommandLineAction::Print;
        result.text = HelpText(parser);
        return result;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        result.action = CommandLineAction::Print;
        result.text = QStringLiteral("quorvel ") + QString::fromLatin1(QUORVEL_VERSION) + u'\n';
        return result;
    }
    QString error;
    if (!ReadOptions(parser, result.options, error)) {
        result.action = CommandLineAction::Error;
        result.text = QStringLiteral("quorvel: ") + error + u'\n' + HelpText(parser);
    }
    return result;
}

bool NeedsDisplay(const CommandLineOptions&) {
    return true;
}

QString CommandLineHelp() {
    QCommandLineParser parser;
    return HelpText(Prepare(parser));
}
