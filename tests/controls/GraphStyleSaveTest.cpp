// The graph styles, saved with the settings at the exit and by the settings dialog, are written
// into cfg.ini in one edit.
#include "controls/GraphStyleSet.h"
#include "core/ProgramFolders.h"
#include "platform/PrivateProfile.h"
#include "settings/UserGlobalSettings.h"
#include "support/FileWriteWatch.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

namespace {

// The writes of cfg.ini that save makes.
int CfgIniWritesDuring(const std::function<void()>& save) {
    return testsupport::FileWritesDuring(GetCfgIniPath(), save);
}

// The graph-style hook installed and cfg.ini written afresh, as after a program start.
void StartWithFreshCfgIni() {
    InstallGraphStyleSaveHook();
    g_GraphStyleSet.Load();
    const QString cfg = GetCfgIniPath();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(cfg).absolutePath()));
    QFile::remove(cfg);
    ASSERT_TRUE(g_UserGlobalSettings.Save());
}

} // namespace

TEST(GraphStyleSave, TheGraphStylesGoIntoCfgIniInOneWrite) {
    ASSERT_NO_FATAL_FAILURE(StartWithFreshCfgIni());
    // Three styles changed: one write of the file, not one for each key.
    g_GraphStyleSet.SetBackground(MakeColorRef(1, 2, 3));
    g_GraphStyleSet.SetGrid(MakeColorRef(4, 5, 6));
    g_GraphStyleSet.SetSignalMinMax(MakeColorRef(7, 8, 9));
    EXPECT_EQ(CfgIniWritesDuring([] { g_GraphStyleSet.Save(); }), 1);
    g_GraphStyleSet.Load();
    EXPECT_EQ(g_GraphStyleSet.clrGrid, MakeColorRef(4, 5, 6));
    SetColourFontSaveHook({});
    QFile::remove(GetCfgIniPath());
    g_GraphStyleSet.Load();
}

// The exit and the settings dialog save the settings: the settings' keys and the graph styles
// of the hook go into cfg.ini in one write together.
TEST(GraphStyleSave, TheSettingsSaveWritesCfgIniOnceWithTheGraphStyles) {
    ASSERT_NO_FATAL_FAILURE(StartWithFreshCfgIni());
    const int harmonics = g_UserGlobalSettings.HarmonicCount;
    g_UserGlobalSettings.HarmonicCount = harmonics + 3;
    g_GraphStyleSet.SetGrid(MakeColorRef(10, 20, 30));
    bool saved = false;
    EXPECT_EQ(CfgIniWritesDuring([&] { saved = g_UserGlobalSettings.Save(); }), 1);
    EXPECT_TRUE(saved);
    g_UserGlobalSettings.HarmonicCount = harmonics;
    g_UserGlobalSettings.Load();
    EXPECT_EQ(g_UserGlobalSettings.HarmonicCount, harmonics + 3);
    g_GraphStyleSet.Load();
    EXPECT_EQ(g_GraphStyleSet.clrGrid, MakeColorRef(10, 20, 30));
    SetColourFontSaveHook({});
    QFile::remove(GetCfgIniPath());
    g_UserGlobalSettings.Load();
    g_GraphStyleSet.Load();
}
