#include "app/Translation.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstdlib>

namespace {

// The locale messages are shown in, as the C library decides it.
std::string MessagesLocale() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* v = std::getenv(name); v && *v)
            return v;
    return "C";
}

bool IsPlainC(const std::string& locale) {
    return locale == "C" || locale.rfind("C.", 0) == 0 || locale == "POSIX";
}

} // namespace

std::string TranslationsDir(const std::string& programDir) {
    return QDir(QString::fromStdString(programDir)).filePath("../share/quorvel/translations").toStdString();
}

std::string InstallTranslator(const std::string& programDir) {
    const std::string messages = MessagesLocale();
    if (IsPlainC(messages))
        return {};
    QStringList languages;
    // LANGUAGE is a list of preferences ("de:fr"); it only counts beside a real locale.
    if (const char* list = std::getenv("LANGUAGE"); list && *list)
        languages = QString::fromLocal8Bit(list).split(':', Qt::SkipEmptyParts);
    languages << QLocale(QString::fromStdString(messages).section('.', 0, 0).section('@', 0, 0)).name();
    const QString dir = QString::fromStdString(TranslationsDir(programDir));
    for (const QString& language : languages) {
        auto* ours = new QTranslator(QCoreApplication::instance());
        if (!ours->load(QLocale(language), "quorvel", "_", dir)) {
            delete ours;
            continue;
        }
        QCoreApplication::installTranslator(ours);
        // Qt's own texts (the message boxes' buttons), where the system has them.
        auto* qt = new QTranslator(QCoreApplication::instance());
        if (qt->load(QLocale(language), "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(qt);
        else
            delete qt;
        return QLocale(language).name().toStdString();
    }
    return {};
}
