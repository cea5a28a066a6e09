// Two installers registering the two real control libraries at the same moment into one store:
// both land whole, and the store stays readable.

#include "zarnbutton/ZarnButtonIds.h"
#include "panelctl/PanelClassIds.h"

#include "ole/registry.h"
#include "testenv.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {

TEST(RegisterRace, BothLibrariesLandWhenRegisteredAtOnce) {
    const QString regctl = QString::fromStdString(testenv::BuildDir() + "/bin/regctl");
    const QString zarn = QString::fromStdString(testenv::BuildDir() + "/lib/libzarnbutton.so");
    const QString panel = QString::fromStdString(testenv::BuildDir() + "/lib/libpanelctl.so");
    ole::Registry reg;
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::remove(reg.Path().c_str());
        QProcess a, b;
        a.start(regctl, {zarn});
        b.start(regctl, {panel});
        ASSERT_TRUE(a.waitForFinished(60000) && b.waitForFinished(60000));
        ASSERT_EQ(a.exitCode(), 0) << a.readAll().toStdString() << a.readAllStandardError().toStdString();
        ASSERT_EQ(b.exitCode(), 0) << b.readAll().toStdString() << b.readAllStandardError().toStdString();
        for (const CLSID& c :
             {CLSID_ZarnButtonCtrl, CLSID_ZarnButtonPropPage, panelctl::CLSID_VornButton,
              panelctl::CLSID_Padrix, panelctl::CLSID_Vorntext, panelctl::CLSID_ZarnSWButton}) {
            const auto entry = reg.FindClass(c);
            ASSERT_TRUE(entry) << ole::GuidToString(c) << " was lost";
            EXPECT_FALSE(entry->library.empty());
        }
        EXPECT_EQ(reg.FindClass(CLSID_ZarnButtonCtrl)->library, zarn.toStdString());
        EXPECT_EQ(reg.FindClass(panelctl::CLSID_Padrix)->library, panel.toStdString());
        EXPECT_TRUE(reg.FindTypeLib(LIBID_ZARNBUTTONLib, "1.0"));
    }
}

} // namespace
