// The graph styles, saved with the settings at the exit and by the settings dialog, are written
// into cfg.ini in one edit.
#include "controls/GraphStyleSet.h"
#include "core/ProgramFolders.h"
#include "platform/PrivateProfile.h"
#include "settings/UserGlobalSettings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

// The writes of the file that the folder's watch saw: replaces (a rename onto it) and changes
// made in place.
int WritesOf(int watch, const QByteArray& name) {
    int writes = 0;
    alignas(inotify_event) char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(watch, buffer, sizeof buffer);
        if (n <= 0)
            return writes;
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->len > 0 && name == event->name && (event->mask & (IN_MOVED_TO | IN_MODIFY)))
                ++writes;
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
}

} // namespace

TEST(GraphStyleSave, TheGraphStylesGoIntoCfgIniInOneWrite) {
    InstallGraphStyleSaveHook();
    g_GraphStyleSet.Load();
    const QString cfg = GetCfgIniPath();
    const QString folder = QFileInfo(cfg).absolutePath();
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile::remove(cfg);
    ASSERT_TRUE(g_UserGlobalSettings.Save());
    // Three styles changed: one write of the file, not one for each key.
    g_GraphStyleSet.SetBackground(MakeColorRef(1, 2, 3));
    g_GraphStyleSet.SetGrid(MakeColorRef(4, 5, 6));
    g_GraphStyleSet.SetSignalMinMax(MakeColorRef(7, 8, 9));
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, QFile::encodeName(folder).constData(), IN_MOVED_TO | IN_MODIFY), 0);
    g_GraphStyleSet.Save();
    EXPECT_EQ(WritesOf(watch, QFileInfo(cfg).fileName().toUtf8()), 1);
    ::close(watch);
    g_GraphStyleSet.Load();
    EXPECT_EQ(g_GraphStyleSet.clrGrid, MakeColorRef(4, 5, 6));
    SetColourFontSaveHook({});
    QFile::remove(cfg);
    g_GraphStyleSet.Load();
}
