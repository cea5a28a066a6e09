#include "CommandLine.h"

#include "app/OutputChoice.h"
#include "rlink/LinkMapping.h"
#include "render/Bounce.h"
#include "render/Layout.h"
#include "stage/Space.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace {

// An option's allowed values as its help shows them ("30|40|50"), and whether a value is one of
// them written so.
template <class T, size_t N> QString Choices(const T (&values)[N]) {
    QStringList texts;
    for (const T& v : values)
        texts << QString::number(v);
    return texts.join(u'|');
}
template <class T, size_t N> bool IsChoice(const QString& text, const T (&values)[N]) {
    return std::ranges::any_of(values, [&text](const T& v) { return QString::number(v) == text; });
}
// The texts below name each distance and each rate.
static_assert(std::size(DISTANCE_PRESETS) == 3 && std::size(render::BOUNCE_RATES) == 2);
QString Distance(int i) {
    return QString::number(DISTANCE_PRESETS[i]);
}
QString Rate(int i) {
    return QString::number(render::BOUNCE_RATES[i]);
}

// The bounce's options; the first is --render, the rest mean nothing without it.
const std::vector<QCommandLineOption>& BounceOptions() {
    static const std::vector<QCommandLineOption> options = {
        {QStringLiteral("render"),
         QCoreApplication::translate(
             "CommandLine", "Bounce the path in FILE.a3d to a WAV file, without a window, and exit."),
         QStringLiteral("FILE.a3d")},
        {QStringLiteral("output"),
         QCoreApplication::translate("CommandLine", "The WAV file --render writes."),
         QStringLiteral("OUT.wav")},
        {OutputChoiceName(sound::OutputMode::Headphones),
         QCoreApplication::translate("CommandLine", "Render for headphones (HRTF).")},
        {OutputChoiceName(sound::OutputMode::Speakers),
         QCoreApplication::translate("CommandLine", "Render for speakers (stereo panning).")},
        {QStringLiteral("hrtf"),
         QCoreApplication::translate(
             "CommandLine",
             "Render for headphones with the head-related data set in FILE.sofa (implies --headphones)."),
         QStringLiteral("FILE.sofa")},
        {QStringLiteral("distance"),
         QCoreApplication::translate("CommandLine", "The distance range: %1 (SMALL, the default), %2 or %3.")
             .arg(Distance(0), Distance(1), Distance(2)),
         Choices(DISTANCE_PRESETS), QString::number(DISTANCE_PRESETS[0])},
        {QStringLiteral("rate"),
         QCoreApplication::translate("CommandLine", "The sample rate: %1 (the default) or %2.")
             .arg(Rate(0), Rate(1)),
         Choices(render::BOUNCE_RATES), QString::number(render::BOUNCE_RATES[0])},
        {QStringLiteral("step"),
         QCoreApplication::translate("CommandLine",
                                     "Keep PLAY's 50 ms steps instead of gliding between samples.")},
        {QStringLiteral("float"),
         QCoreApplication::translate("CommandLine", "Write 32-bit float samples instead of 16-bit PCM.")},
        {QStringLiteral("layout"),
         QCoreApplication::translate("CommandLine",
                                     "The channel layout: stereo (the default), quad, 5.1, 7.1, or AmbiX "
                                     "Ambisonics of the first to third order: ambix1, ambix2, ambix3."),
         QStringLiteral("LAYOUT"), QStringLiteral("stereo")},
        {QStringLiteral("quiet"), QCoreApplication::translate("CommandLine", "Show no progress on stderr.")},
        {QStringLiteral("speed"),
         QCoreApplication::translate(
             "CommandLine", "Play the path at half (0.5), normal (1, the default) or double (2) speed."),
         QStringLiteral("0.5|1|2"), QStringLiteral("1")},
    };
    return options;
}

// The bounce's options into `out`; false with a message in `error` for a bad value or a missing one.
bool ReadBounceOptions(const QCommandLineParser& parser, CommandLineOptions& out, QString& error) {
    const std::vector<QCommandLineOption>& all = BounceOptions();
    if (!parser.isSet(all.front())) {
        for (size_t i = 1; i < all.size(); ++i)
            if (parser.isSet(all[i])) {
                error = QCoreApplication::translate("CommandLine", "--%1 needs --render.")
                            .arg(all[i].names().front());
                return false;
            }
        return true;
    }
    for (const char* once : {"render", "output", "distance", "rate", "layout", "hrtf", "speed"})
        if (parser.values(QString::fromLatin1(once)).size() > 1) {
            error = QCoreApplication::translate("CommandLine", "--%1 can be given only once.")
                        .arg(QString::fromLatin1(once));
            return false;
        }
    if (!out.file.isEmpty()) {
        error = QCoreApplication::translate("CommandLine", "--render takes no FILE: %1").arg(out.file);
        return false;
    }
    out.render = parser.value(QStringLiteral("render"));
    out.output = parser.value(QStringLiteral("output"));
    if (out.render.isEmpty()) {
        error = QCoreApplication::translate("CommandLine", "--render needs a path file.");
        return false;
    }
    if (out.output.isEmpty()) {
        error = QCoreApplication::translate("CommandLine", "--render needs --output OUT.wav.");
        return false;
    }
    out.hrtf = parser.value(QStringLiteral("hrtf"));
    if (parser.isSet(QStringLiteral("hrtf")) && out.hrtf.isEmpty()) {
        error = QCoreApplication::translate("CommandLine", "--hrtf needs a .sofa file.");
        return false;
    }
    // --headphones and --speakers are named as the Output choices they stand for.
    const QString headphonesName = OutputChoiceName(sound::OutputMode::Headphones),
                  speakersName = OutputChoiceName(sound::OutputMode::Speakers);
    const bool headphones = parser.isSet(headphonesName) || !out.hrtf.isEmpty(),
               speakers = parser.isSet(speakersName);
    if (!out.hrtf.isEmpty() && speakers) {
        error = QCoreApplication::translate("CommandLine",
                                            "--hrtf is for headphones: it cannot go with --speakers.");
        return false;
    }
    if (headphones && speakers) {
        error = QCoreApplication::translate("CommandLine", "Choose --headphones or --speakers, not both.");
        return false;
    }
    out.ear = headphones ? headphonesName : speakers ? speakersName : QString();
    const QString distance = parser.value(QStringLiteral("distance"));
    if (!IsChoice(distance, DISTANCE_PRESETS)) {
        error = QCoreApplication::translate("CommandLine", "--distance must be %1, %2 or %3, not %4.")
                    .arg(Distance(0), Distance(1), Distance(2), distance);
        return false;
    }
    out.distance = distance.toInt();
    const QString rate = parser.value(QStringLiteral("rate"));
    if (!IsChoice(rate, render::BOUNCE_RATES)) {
        // The rates in rising order.
        error = QCoreApplication::translate("CommandLine", "--rate must be %1 or %2, not %3.")
                    .arg(Rate(1), Rate(0), rate);
        return false;
    }
    out.rate = rate.toInt();
    out.layout = parser.value(QStringLiteral("layout"));
    if (!render::LayoutNamed(out.layout.toStdString())) {
        error =
            QCoreApplication::translate(
                "CommandLine", "--layout must be stereo, quad, 5.1, 7.1, ambix1, ambix2 or ambix3, not %1.")
                .arg(out.layout);
        return false;
    }
    if (!out.ear.isEmpty() && out.layout != u"stereo") {
        error =
            QCoreApplication::translate("CommandLine", "--%1 applies only to --layout stereo.").arg(out.ear);
        return false;
    }
    out.step = parser.isSet(QStringLiteral("step"));
    out.floatSamples = parser.isSet(QStringLiteral("float"));
    out.quiet = parser.isSet(QStringLiteral("quiet"));
    const QString speed = parser.value(QStringLiteral("speed"));
    if (speed != u"0.5" && speed != u"1" && speed != u"2") {
        error = QCoreApplication::translate("CommandLine", "--speed must be 0.5, 1 or 2, not %1.").arg(speed);
        return false;
    }
    out.speed = speed.toDouble();
    return true;
}

// The options every feature contributes; the help text lists them in this order.
void AddOptions(QCommandLineParser& parser) {
    parser.setApplicationDescription(QCoreApplication::translate(
        "CommandLine", "Place one sound in 3-D space, hear it there and record how it moves."));
    parser.addPositionalArgument(
        QStringLiteral("FILE"),
        QCoreApplication::translate("CommandLine", "A .wav sound to open, or an .a3d path to load."),
        QStringLiteral("[FILE]"));
    for (const QCommandLineOption& o : BounceOptions())
        parser.addOption(o);
    parser.addOption(QCommandLineOption(
        QStringLiteral("link"),
        QCoreApplication::translate("CommandLine", "Link to the renderer listening at HOST:PORT."),
        QStringLiteral("HOST:PORT")));
    parser.addOption(QCommandLineOption(
        QStringLiteral("link-source"),
        QCoreApplication::translate(
            "CommandLine", "With --link: drive the renderer's existing source ID instead of a new one."),
        QStringLiteral("ID")));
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
    if (parser.isSet(QStringLiteral("link"))) {
        std::string why;
        out.link = parser.value(QStringLiteral("link"));
        if (!rlink::ParseHostPort(out.link.toStdString(), &why)) {
            error = QStringLiteral("--link: ") + QString::fromStdString(why) + u'.';
            return false;
        }
    }
    if (parser.isSet(QStringLiteral("link-source"))) {
        bool ok = false;
        const QString value = parser.value(QStringLiteral("link-source"));
        out.linkSource = value.toInt(&ok);
        if (!ok || out.linkSource < 1) {
            error = QCoreApplication::translate(
                        "CommandLine", "--link-source: \"%1\" is not a source id (a whole number from 1).")
                        .arg(value);
            return false;
        }
        if (out.link.isEmpty()) {
            error = QCoreApplication::translate("CommandLine", "--link-source needs --link HOST:PORT.");
            return false;
        }
    }
    return ReadBounceOptions(parser, out, error);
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
    const QString started = QCoreApplication::arguments().value(0);
    const qsizetype at = started.isEmpty() ? -1 : text.left(text.indexOf(u'\n')).indexOf(started);
    if (at >= 0)
        text.replace(at, started.size(), QStringLiteral("quorvel"));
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

// A bounce mixes into a file: no window, no display.
bool NeedsDisplay(const CommandLineOptions& options) {
    return options.render.isEmpty();
}

QString CommandLineHelp() {
    QCommandLineParser parser;
    return HelpText(Prepare(parser));
}
