/*
 * Wraps one serial device of the platform back-end, from opening and line setup to raw reads,
 * writes and shutdown. m_device is the shared state: it is set while a device is open, and the
 * transfer calls fail with kSerialInvalidParameter without it. m_status keeps the code of the last
 * checked back-end call. A failed read or write closes the device, so the caller has to open it
 * again before the next transfer, while a short write leaves it open.
 */
#include "instruments/k350/Ftdi.h"

#include "core/TickSource.h"
#include "instruments/k350/K350Pause.h"

#include <algorithm>
#include <vector>

using platform::kSerialOk;

namespace {
constexpr uint32_t kPurgeBoth = platform::kSerialPurgeRx | platform::kSerialPurgeTx;
constexpr uint32_t kPurgePiece = 128;
} // namespace

FTDI::FTDI() {
    platform::ISerialBackend& backend = platform::GetSerialBackend();
    if (!backend.IsLoaded())
        backend.Load();
}

FTDI::~FTDI() {
    Close();
}

bool FTDI::IsDriverLoaded() {
    return platform::GetSerialBackend().IsLoaded();
}

bool FTDI::OpenByDescription(const char* description, int baudRate) {
    Close();
    if (!description) {
        m_description.clear();
        Log("FTDI::OpenByDescription ERROR NULL descriptor");
        return false;
    }
    // Stored before the first check that can fail, so that the log lines and GetDescription name
    // the device that was asked for.
    m_description = description;
    platform::ISerialBackend& backend = platform::GetSerialBackend();
    if (!backend.IsLoaded()) {
        Log("FTDI::Open no DLL Loaded");
        return false;
    }
    if (m_device)
        Close();
    m_status = backend.OpenByDescription(m_description, m_device);
    if (m_status != kSerialOk) {
        m_device.reset();
        Log("%hS: ERROR FT_OpenEx (%d)", Desc(), m_status);
        return false;
    }
    // Shared exit for a setup step that failed after the device was opened. It logs first, because
    // Close overwrites m_status with its own result.
    auto fail = [this](const char* format) {
        Log(format, Desc(), m_status);
        Close();
        return false;
    };
    if ((m_status = m_device->SetTimeouts(100, 100)) != kSerialOk)
        return fail("%hS: ERROR FT_SetTimeouts (%d)");
    if ((m_status = m_device->SetLatencyTimer(2)) != kSerialOk)
        return fail("%hS: ERROR FT_SetLatencyTimer (%d)");
    // Zero and negative rates skip both the data format and the rate.
    if (baudRate >= 1) {
        m_status = m_device->SetDataCharacteristics(platform::kSerialBits8, platform::kSerialStopBits1,
                                                    platform::kSerialParityNone);
        if (m_status != kSerialOk)
            return fail("%hS: ERROR FT_SetDataCharacteristics (%d)");
        if ((m_status = m_device->SetBaudRate(static_cast<uint32_t>(baudRate))) != kSerialOk)
            return fail("%hS: ERROR FT_SetBaudRate (%d)");
    }
    // Purging comes last, so bytes that arrived during setup are not taken for the first answer.
    if ((m_status = m_device->Purge(kPurgeBoth)) != kSerialOk)
        return fail("%hS: ERROR FT_Purge (%d)");
    Log("%hS: FT_OpenEx (baudrate = %d) OK", Desc(), baudRate);
    return true;
}

bool FTDI::Close() {
    if (!m_device)
        return true;
    m_status = m_device->Close();
    // The device is released whatever the back-end's close returned, so IsOpen is false afterwards
    // even when this returns false.
    m_device.reset();
    if (m_status != kSerialOk) {
        Log("%hS: ERROR FT_Close (%d)", Desc(), m_status);
        return false;
    }
    Log("%hS: FT_Close OK", Desc());
    return true;
}

bool FTDI::Purge() {
    if (!m_device) {
        m_status = platform::kSerialInvalidParameter;
        Log("%hS: ERROR FT_Purge (%d)", Desc(), m_status);
        return false;
    }
    if ((m_status = m_device->Purge(kPurgeBoth)) != kSerialOk) {
        Log("%hS: ERROR FT_Purge (%d)", Desc(), m_status);
        return false;
    }
    uint8_t piece[kPurgePiece];
    // Reads until a read brings nothing. With 300 bytes pending and full reads, the pieces are
    // 128, 128 and 44 bytes, then an empty one ends the loop.
    for (;;) {
        uint32_t received = 0;
        m_status = m_device->Read(piece, kPurgePiece, received);
        if (m_status != kSerialOk) {
            Log("%hS: FTDI::Read ERROR (%d)", Desc(), m_status);
            // Close replaces m_status, so the code of the failed read is kept aside and put back
            // for GetStatus.
            const uint32_t readStatus = m_status;
            Close();
            m_status = readStatus;
            break;
        }
        LogBytes(piece, received, "%hS: FTDI::Read OK (%d bytes) ", Desc(), received);
        if (received == 0)
            break;
    }
    Log("%hS: FT_Purge (%d)", Desc(), m_status);
    return true;
}

bool FTDI::Read(uint8_t* buffer, uint32_t count, uint32_t& received) {
    // Cleared before any check, so a caller that ignores the result still sees 0 bytes after a
    // failure.
    received = 0;
    if (!m_device) {
        m_status = platform::kSerialInvalidParameter;
        Log("%hS: FTDI::Read ERROR (%d)", Desc(), m_status);
        return false;
    }
    m_status = m_device->Read(buffer, count, received);
    if (m_status != kSerialOk) {
        received = 0;
        Log("%hS: FTDI::Read ERROR (%d)", Desc(), m_status);
        const uint32_t readStatus = m_status;
        Close();
        m_status = readStatus;
        return false;
    }
    LogBytes(buffer, count, "%hS: FTDI::Read OK (%d bytes) ", Desc(), received);
    return true;
}

// Cuts the data at kSendPiece: 8000 bytes go out as 3968, 3968 and 64. A failure in a later piece
// does not take back the earlier ones, which the device already has.
bool FTDI::Send(const uint8_t* data, uint32_t length) {
    if (!m_device) {
        m_status = platform::kSerialInvalidParameter;
        Log("%hS: FTDI::Send ERROR (%d)", Desc(), m_status);
        return false;
    }
    uint32_t sent = 0;
    int calls = 0;
    // The test is at the end, so a length of 0 still makes one write call of 0 bytes.
    do {
        const uint32_t piece = std::min(length - sent, kSendPiece);
        uint32_t written = 0;
        m_status = m_device->Write(data + sent, piece, written);
        ++calls;
        if (m_status != kSerialOk) {
            Log("%hS: FTDI::Send ERROR (%d)", Desc(), m_status);
            const uint32_t writeStatus = m_status;
            Close();
            m_status = writeStatus;
            return false;
        }
        // A short write is an error although the back-end reported success, so m_status is still
        // kSerialOk here and only the return value tells the caller.
        if (written < piece) {
            Log("%hS: FTDI::Send ERROR len (len = %d, written = %d, cnt = %d)", Desc(), piece, written, calls);
            return false;
        }
        sent += piece;
    } while (sent < length);
    LogBytes(data, length, "%hS: FTDI::Send OK (%d bytes) ", Desc(), length);
    return true;
}

bool FTDI::SendCommand(const uint8_t* data, uint32_t length) {
    if (!m_device) {
        m_status = platform::kSerialInvalidParameter;
        Log("%hS: FTDI::SendCommand ERROR (%d)", Desc(), m_status);
        return false;
    }
    // The collector listens for a command only after the link was reset.
    K350Pause(100);
    m_device->ResetDevice();
    m_device->Purge(kPurgeBoth);
    m_device->ResetDevice();
    K350Pause(100);
    uint32_t written = 0;
    // The result rests on this write alone, which replaces the status of anything before it. The
    // command is not split as in Send.
    m_status = m_device->Write(data, length, written);
    if (m_status != kSerialOk) {
        Log("%hS: FTDI::SendCommand ERROR (%d)", Desc(), m_status);
        const uint32_t writeStatus = m_status;
        Close();
        m_status = writeStatus;
        return false;
    }
    if (written < length) {
        Log("%hS: FTDI::SendCommand ERROR len (len = %d, written = %d)", Desc(), length, written);
        return false;
    }
    Log("%hS: FTDI::SendCommand OK ", Desc());
    return true;
}

// Writes each byte as two hex digits, high half first, without separators: the bytes 0x0A and 0xF3
// become "0AF3".
void FTDI::AddByteDump(const uint8_t* bytes, uint32_t count) {
    QString line = FormatString("Write Byte Array size %d -- ", count);
    static const char kHex[] = "0123456789ABCDEF";
    line.reserve(line.size() + 2 * static_cast<qsizetype>(count));
    for (uint32_t i = 0; i < count; ++i) {
        line += QLatin1Char(kHex[bytes[i] >> 4]);
        line += QLatin1Char(kHex[bytes[i] & 15]);
    }
    AddLogLine(line);
}

// The tick count in front of the text is cut to 32 bits, so it starts again from 0 after about
// 49.7 days.
void FTDI::AddLogLine(const QString& text) {
    m_logLines.append(FormatString("%d - %s", static_cast<uint32_t>(GetTickCountMs()), text));
}
