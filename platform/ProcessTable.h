#pragma once

#include <QString>

#include <cstdint>
#include <vector>

// The running processes as /proc shows them, and signals to them.
namespace platform {

struct ProcessEntry {
    uint32_t pid = 0;
    // The final component of the executable's path (/proc/<pid>/exe), or the kernel's
    // short command name (/proc/<pid>/comm) when the link can't be read.
    QString exeName;
    // The process's real user; processes of other users are never signalled.
    uint32_t uid = 0;
};

// Every process of the system (zombies left out) in the order of their ids; false when
// /proc can't be read.
bool ListProcesses(std::vector<ProcessEntry>& processes);
// The executable's full path, empty when it can't be read (another user's process, a
// kernel thread, a process that is gone); a deleted executable keeps its old path.
QString GetProcessExePath(uint32_t pid);
// The running processes of the program at path: its executable file, not any program of that
// name another installation or user runs on the computer; this process is left out. False when
// the process list can't be read.
bool FindProcessesOfProgram(const QString& path, std::vector<ProcessEntry>& found);
// True while the process exists and is no zombie.
bool IsProcessAlive(uint32_t pid);
// The process's real user id; false when the process is gone.
bool GetProcessUid(uint32_t pid, uint32_t& uid);

} // namespace platform
