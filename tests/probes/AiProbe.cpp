// Runs the AI assistant settings in a process of its own, copied by the test beside an
// ai.ini of the test's choosing. Each argument is one step, run in order:
//
//     state          prints "enabled=", "userchange=" and "context=" with the values now
//     set:N          SetAiContext with level N
//     write:E,U,L    WriteAiIni
//     kept:N         replaces the kept "enabled" value
//     urls           prints "free=" and "pro=" with the two addresses
//     load           loads the settings object from cfg.ini
#include "settings/AiSettings.h"
#include "settings/UserGlobalSettings.h"

#include <QStringList>

#include <cstdio>

int main(int argc, char** argv) {
    cUserGlobalSettings& s = g_UserGlobalSettings;
    for (int i = 1; i < argc; ++i) {
        const QString step = QString::fromLocal8Bit(argv[i]);
        const QString arg = step.section(u':', 1);
        const QStringList numbers = arg.split(u',');
        if (step == u"state") {
            std::printf("enabled=%d\nuserchange=%d\ncontext=%d\n", IsAiEnabled() ? 1 : 0,
                        CanUserChangeAiContext() ? 1 : 0, GetAiContext(s));
        } else if (step.startsWith(u"set:")) {
            SetAiContext(s, arg.toInt());
        } else if (step.startsWith(u"write:") && numbers.size() == 3) {
            WriteAiIni(s, numbers[0].toInt(), numbers[1].toInt(), numbers[2].toInt());
        } else if (step.startsWith(u"kept:")) {
            SetAiEnabledKept(arg.toInt() != 0);
        } else if (step == u"load") {
            s.Load();
        } else if (step == u"urls") {
            std::printf("free=%s\npro=%s\n", GetAiUrlFree(s).toUtf8().constData(),
                        GetAiUrlPro(s).toUtf8().constData());
        } else {
            std::fprintf(stderr, "unknown step %s\n", argv[i]);
            return 2;
        }
    }
    return 0;
}
