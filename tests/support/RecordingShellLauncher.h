#pragma once

#include "platform/ShellLauncher.h"

#include <vector>

namespace testsupport {

// Stands in for the process launcher while it lives: records every program it is asked
// to start and answers Run with a chosen exit code, so no desktop program ever starts.
class RecordingShellLauncher final : public platform::IShellLauncher {
public:
    struct Call {
        QString program;
        QStringList arguments;
        bool detached = false;
    };

    RecordingShellLauncher() { m_previous = platform::SetShellLauncher(this); }
    ~RecordingShellLauncher() override { platform::SetShellLauncher(m_previous); }

    bool StartDetached(const QString& program, const QStringList& arguments) override {
        calls.push_back({program, arguments, true});
        return startResult;
    }
    int Run(const QString& program, const QStringList& arguments, int) override {
        calls.push_back({program, arguments, false});
        return runExitCode;
    }

    std::vector<Call> calls;
    bool startResult = true;
    int runExitCode = 0;

private:
    platform::IShellLauncher* m_previous = nullptr;
};

} // namespace testsupport
