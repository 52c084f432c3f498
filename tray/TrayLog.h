#pragma once

#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

class QFile;

// The tray program's own log: ANSI code page text with CR LF line ends, one time-stamped line
// a message, a banner a run, a level filter and a size limit at which the file becomes the
// "_old" copy. Every write takes the log's lock, so the export task may write too.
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
    void CloseFile();

    int GetLevel() const { return m_level; }
    const QString& GetPath() const { return m_path; }

private:
    // Both under the lock.
    bool OpenFileLocked();
    bool RotateIfFull();
    bool WriteLineLocked(const QString& line);

    std::atomic<int> m_level{0};
    QString m_path;
    std::mutex m_lock;
    int64_t m_limit = 0;
    int m_openFailures = 0;
    std::unique_ptr<QFile> m_file;
};
