#pragma once

#include "core/LogFileThread.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

// The tray program's own log: ANSI code page text with CR LF line ends, one time-stamped line
// a message, a banner a run, a level filter and a size limit at which the file becomes the
// "_old" copy. The file's open, write and close run on the log's own thread (LogFileThread), one
// piece at a time, so the export task may write too: a caller waits for its line kLogLineWaitMs
// at most, and a line that could not be written by then, or while an earlier one is held inside a
// file that stops taking lines (a pipe nobody reads, a mount that stops answering), is left out
// and counted, said with the next line written and at the close.
class CTrayLog {
public:
    static constexpr int kLevelError = 2;
    static constexpr int kLevelInfo = 5;

    CTrayLog();
    ~CTrayLog();
    CTrayLog(const CTrayLog&) = delete;
    CTrayLog& operator=(const CTrayLog&) = delete;

    // Sets the level and the limit (thousands of bytes) and makes the folder; always true.
    bool Open(const QString& folder, const QString& baseName, int level, int64_t limitThousands);
    // Written whatever the level.
    bool WriteStartBanner(const QString& title, const QString& extra);
    bool Info(const QString& text) { return Write(text, kLevelInfo); }
    bool Error(const QString& text) { return Write(text, kLevelError); }
    bool Write(const QString& text, int level);
    // Closes the file, the lines left out written into it first or, when the file does not take
    // them within the end's bound, told on standard error.
    void CloseFile();

    int GetLevel() const;
    QString GetPath() const;

private:
    // The file's state, on the log's thread only (the level and the path are read by callers too).
    // Shared with the work given to that thread, which may outlive the log while held in a file.
    struct State;

    // Runs the file work of the ready lines (CR LF not included) on the log's thread; the lines
    // are left out when it could not begin in time. True when the work ended in time with true.
    bool RunLines(std::function<bool(State&)> work, const QStringList& lines);

    std::shared_ptr<State> m_pState;
    LogFileThread m_lines;
};
