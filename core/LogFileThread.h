#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// How long a caller waits for its log line's file work (the file's lock included) before the line
// is left out.
constexpr int kLogLineWaitMs = 250;

// The deadline of a log's work at the program's end: the end's bound of the process
// (LogEndDeadline) and the time the work's own telling on standard error may take after it, yet
// never less than a line's wait, so that a writer whose thread is free ends its file after that
// bound too. Its caller tells the end itself only when the work did not end by then.
std::chrono::steady_clock::time_point LogEndWorkDeadline();

// The file work of one log on a thread of its own: a file that stops taking lines (a pipe nobody
// reads, a mount that stops answering) holds that thread, never a caller, who waits for its work
// until a deadline only. The work runs one piece at a time, in the order given.
class LogFileThread {
public:
    enum class Outcome {
        Done,   // ended in time
        NotRun, // had not begun by the deadline, or work before it is still held: it never runs
        GoesOn, // had begun: it ends alone, when the file lets it
    };

    LogFileThread();
    // An idle thread ends with it; one held inside its work is left to the process's end.
    ~LogFileThread();
    LogFileThread(const LogFileThread&) = delete;
    LogFileThread& operator=(const LogFileThread&) = delete;

    // Runs work on the thread and waits for it until the deadline. While earlier work has gone on
    // past its caller's deadline, nothing is queued behind it: NotRun at once.
    // meanwhile, when given, is called once the work has its place in the order, before the wait.
    // here, when given, is tried on the caller's own thread whenever nothing is queued, running or
    // held, so that a line costs no hand-off: it may only write to a file the thread opened and
    // checked, whose writes end promptly (a regular file on a local disk), and returns false,
    // having done nothing, when the work needs the thread (a path check, a reopen, a rotation, a
    // new file's first write); work is then queued in its place as usual. Work given meanwhile
    // waits for it, in order; the thread touches nothing while it runs.
    Outcome Run(std::function<void()> work, std::chrono::steady_clock::time_point deadline,
                const std::function<void()>& meanwhile = {}, const std::function<bool()>& here = {});
    // Only here, on the caller's thread, as Run tries it: true when it did the work; false, with
    // nothing queued, when it did not or the thread had work queued, running or held.
    bool RunHere(const std::function<bool()>& here);
    Outcome Run(std::function<void()> work) {
        return Run(std::move(work),
                   std::chrono::steady_clock::now() + std::chrono::milliseconds(kLogLineWaitMs));
    }

private:
    struct State;
    std::shared_ptr<State> m_pState;
};

// Writes the text to standard error on a thread of its own, whole and in the order of the calls:
// a standard error that takes nothing (a pipe nobody reads) holds that thread, never a caller,
// who waits until the deadline only. A text not written by then is counted, one per line, and
// the count goes before the next text that is written; one whose write had begun is counted only
// when that write fails (and as held while it goes on). True when it was written in time.
bool WriteStandardError(std::string text, std::chrono::steady_clock::time_point deadline);
inline bool WriteStandardError(std::string text) {
    return WriteStandardError(std::move(text),
                              std::chrono::steady_clock::now() + std::chrono::milliseconds(kLogLineWaitMs));
}
// The lines standard error has not taken so far, those of a write still going on included.
int64_t StandardErrorLinesLeftOut();
