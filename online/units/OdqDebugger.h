#pragma once

#include <QString>

#include <cstdint>
#include <cstdio>
#include <mutex>

// The debug log of one queue cell: a UTF-16LE text file with its byte-order mark that other
// processes may read while it is written. Past its size limit it starts again.
class CODQDebugger {
public:
    explicit CODQDebugger(const QString& path, int32_t limitMiB = 10);
    ~CODQDebugger();
    CODQDebugger(const CODQDebugger&) = delete;
    CODQDebugger& operator=(const CODQDebugger&) = delete;

    // One line: the text and CR LF.
    void WriteLine(const QString& text);
    bool IsOpen() const;
    const QString& GetPath() const { return m_Path; }
    int32_t GetLimitMiB() const { return m_LimitMiB; }

private:
    // Creates the file anew with only the byte-order mark.
    void Create();

    mutable std::mutex m_Lock;
    std::FILE* m_pFile = nullptr;
    QString m_Path;
    int32_t m_LimitMiB = 10;
    int64_t m_Size = 0;
};
