// The program in the user's language: which translation is chosen from the environment, the German
// one as the program shows it, and the English texts untouched without one.

#include "app/PanelTexts.h"
#include "app/QuorvelDlg.h"
#include "app/Translation.h"
#include "testenv.h"
#include "testlocale.h"
#include "ui/resource.h"
#include "ui/template.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QTranslator>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>

namespace {

constexpr int kEventListDialog = 134; // the path editor's template

std::string ProgramDir() {
    return testenv::BuildDir() + "/bin";
}

using testenv::Locale;

TEST(Translation, TheLanguageComesFromTheMessagesLocaleAsTheCLibraryChoosesIt) {
    struct Case {
        std::map<std::string, std::string> vars;
        std::string loaded;
    };
    const Case cases[] = {
        {{{"LANG", "de_DE.UTF-8"}}, "de_DE"},
        {{{"LANG", "de_AT.UTF-8"}}, "de_AT"}, // no Austrian file: the German one
        {{{"LANG", "C"}}, ""},
        {{{"LANG", "C.UTF-8"}}, ""},
        {{}, ""},
        {{{"LANG", "en_GB.UTF-8"}}, ""},
        {{{"LANG", "fr_FR.UTF-8"}}, ""},
        // LC_ALL wins over LANG, LC_MESSAGES over LANG; LANGUAGE lists preferences beside a locale.
        {{{"LC_ALL", "C"}, {"LANG", "de_DE.UTF-8"}}, ""},
        {{{"LC_MESSAGES", "de_DE.UTF-8"}, {"LANG", "en_US.UTF-8"}}, "de_DE"},
        {{{"LANGUAGE", "fr:de"}, {"LANG", "en_US.UTF-8"}}, "de_DE"},
        {{{"LANGUAGE", "de"}, {"LANG", "C"}}, ""},
    };
    for (const Case& c : cases) {
        Locale locale(c.vars);
        const std::string loaded = InstallTranslator(ProgramDir());
        EXPECT_EQ(loaded, c.loaded) << (c.vars.empty() ? "(none)" : c.vars.begin()->second);
    }
}

TEST(Translation, InGermanTheProgramSpeaksGerman) {
    Locale locale(std::map<std::string, std::string>{{"LANG", "de_DE.UTF-8"}});
    ASSERT_EQ(InstallTranslator(ProgramDir()), "de_DE");
    const ui::ResourceModule& m = QuorvelResources();
    EXPECT_EQ(ui::LoadDialogTemplate(m, kEventListDialog)->caption, "Ereignisliste");
    EXPECT_EQ(ui::LoadDialogTemplate(m, 135)->caption, "Wert bearbeiten");
    CString about;
    about.LoadString(IDS_ABOUTBOX);
    EXPECT_EQ(about, "&Über Quorvel…");
    EXPECT_EQ(HelpText().rfind("Quorvel setzt einen Klang in den Raum", 0), 0u) << HelpText();
    EXPECT_EQ(CQuorvelDlg::tr("LARGE").toStdString(), "GROSS");
    EXPECT_EQ(CQuorvelDlg::tr("3-D view").toStdString(), "3-D-Ansicht");
    EXPECT_EQ(QCoreApplication::translate("CAudioSource", "Error, %1 could not be loaded").toStdString(),
              "Fehler, %1 konnte nicht geladen werden");
    // The message boxes' own buttons speak German too where the system has Qt's translations.
    if (QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_de.qm")) {
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel").toStdString(), "Abbrechen");
    }
}

// Every text of the program's resources that a user reads has its German counterpart.
TEST(Translation, EveryResourceTextHasAGermanTranslation) {
    QTranslator german;
    ASSERT_TRUE(german.load(QString::fromStdString(TranslationsDir(ProgramDir()) + "/quorvel_de.qm")));
    std::vector<std::string> texts;
    const ui::ResourceModule& m = QuorvelResources();
    for (const QString& name : QDir(QString::fromStdString(m.prefix + "/dialogs")).entryList()) {
        const auto t = ui::LoadDialogTemplate(m, name.section('.', 0, 0).toInt());
        ASSERT_TRUE(t) << name.toStdString();
        texts.push_back(t->caption);
        for (const auto& item : t->items)
            if (item.kind != "icon" && item.kind != "edit" && item.kind != "control")
                texts.push_back(item.text);
    }
    QFile strings(QString::fromStdString(m.prefix + "/strings.json"));
    ASSERT_TRUE(strings.open(QIODevice::ReadOnly));
    for (const QJsonValue& v : QJsonDocument::fromJson(strings.readAll()).object())
        texts.push_back(v.toString().toStdString());
    for (const std::string& text : texts) {
        // Symbols and single letters read the same in every language.
        const bool word =
            std::count_if(text.begin(), text.end(), [](char c) { return std::isalpha(uint8_t(c)); }) > 1;
        if (word) {
            EXPECT_FALSE(german.translate("quorvel", text.c_str()).isEmpty()) << text;
        }
    }
}

// Without a translation every text is the system's own, byte for byte.
TEST(Translation, WithTheCLocaleTheTextsAreTheSystemsOwn) {
    Locale locale(std::map<std::string, std::string>{{"LANG", "C"}});
    ASSERT_EQ(InstallTranslator(ProgramDir()), "");
    const ui::ResourceModule& m = QuorvelResources();
    EXPECT_EQ(ui::LoadDialogTemplate(m, kEventListDialog)->caption, "EventList");
    EXPECT_EQ(ui::LoadDialogTemplate(m, kEventListDialog)->items[1].text, "X    Y    Z    (50ms Align)");
    CString about;
    about.LoadString(IDS_ABOUTBOX);
    EXPECT_EQ(about, "&About Quorvel…");
    EXPECT_EQ(CQuorvelDlg::tr("Warning!! are you sure you want to change sound?").toStdString(),
              "Warning!! are you sure you want to change sound?");
    EXPECT_EQ(HelpText(), ui::LoadStringResource(m, IDS_HELP).value_or("(none)"));
}

} // namespace
