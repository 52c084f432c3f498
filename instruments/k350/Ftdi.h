#pragma once

#include "core/FormatString.h"
#include "platform/SerialLink.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <string>

// The collector's USB serial link as the instruments use it: opens a device by its USB
// description, sets the line, purges, reads and writes raw bytes, and keeps an optional log
// of every step for the diagnostics file. Used by one thread at a time.
class FTDI {
public:
    FTDI();
    ~FTDI();
    FTDI(const FTDI&) = delete;
    FTDI& operator=(const FTDI&) = delete;

    // A null description fails; baud rate 0 leaves the line's data characteristics and rate.
    bool OpenByDescription(const char* description, int baudRate);
    // True with nothing open, logging nothing.
    bool Close();
    // Drops both buffers, then drains what the device still sends.
    bool Purge();
    // One read of up to count bytes within the read time-out; true also when none came.
    bool Read(uint8_t* buffer, uint32_t count, uint32_t& received);
    // Writes in pieces of at most kSendPiece bytes.
    bool Send(const uint8_t* data, uint32_t length);
    // Resets the link, then writes the command in one piece.
    bool SendCommand(const uint8_t* data, uint32_t length);

    bool IsOpen() const { return m_device != nullptr; }
    uint32_t GetStatus() const { return m_status; }
    const std::string& GetDescription() const { return m_description; }

    void SetLogEnabled(int enabled) { m_logEnabled = enabled; }
    int GetLogEnabled() const { return m_logEnabled; }
    const QStringList& GetLogLines() const { return m_logLines; }
    void ClearLog() { m_logLines.clear(); }
    // A line of the caller's own, kept while the log is on.
    void LogLine(const QString& text) {
        if (m_logEnabled)
            AddLogLine(text);
    }

    // Whether the back-end's library is there (tried again at each construction until it is).
    static bool IsDriverLoaded();

    static constexpr uint32_t kSendPiece = 3968;

private:
    template <typename... Args> void Log(const char* format, const Args&... args) {
        if (m_logEnabled)
            AddLogLine(FormatString(format, args...));
    }
    template <typename... Args>
    void LogBytes(const uint8_t* bytes, uint32_t count, const char* format, const Args&... args) {
        if (!m_logEnabled)
            return;
        AddByteDump(bytes, count);
        AddLogLine(FormatString(format, args...));
    }
    void AddByteDump(const uint8_t* bytes, uint32_t count);
    void AddLogLine(const QString& text);
    const char* Desc() const { return m_description.c_str(); }

    QStringList m_logLines;
    int m_logEnabled = 0;
    std::string m_description;
    std::unique_ptr<platform::ISerialDevice> m_device;
    uint32_t m_status = 0;
};
