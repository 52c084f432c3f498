// Weak stand-ins for the OPC DA unit's connection, collection and current-values bodies, so
// that everything links before those land: their own definitions replace these at link time.
// Remove this file once they are in.
#include "online/opcda/OpcDaUnit.h"

#define ORVEX_PENDING __attribute__((weak))

// StopThreads runs before UnitLock is taken, so a thread that needs that lock in order to end is
// not blocked by this destructor. The connection and the cells then go under the lock, and the log
// closes last.
ORVEX_PENDING COpcDA_Unit::~COpcDA_Unit() {
    StopThreads();
    {
        std::lock_guard lock(UnitLock);
        DACOMM::Disconnect(0);
        DeleteCells();
    }
    CloseDiagLog();
}

ORVEX_PENDING void COpcDA_Unit::LogLine(const QString& line) {
    (void)line;
}

// Same order as Disconnect, with the configured ErrDisconnectToutSec in the place of 0.
ORVEX_PENDING bool COpcDA_Unit::ErrorDisconnect() {
    std::lock_guard lock(UnitLock);
    DACOMM::Disconnect(m_Settings.ErrDisconnectToutSec);
    DeleteCells();
    return true;
}

// Clearing both outputs keeps results of an earlier search from being taken for this one; the
// false comes without an error text.
ORVEX_PENDING bool COpcDA_Unit::FindMatchingItems(const QString& pattern, std::vector<QString>& items,
                                                  QString& error) {
    (void)pattern;
    items.clear();
    error.clear();
    return false;
}

ORVEX_PENDING QString COpcDA_Unit::GetSourceText() {
    return GetNetId() + QStringLiteral(" - ") + m_pTypeParams->Instance;
}

ORVEX_PENDING void COpcDA_Unit::RunCollection() {}

ORVEX_PENDING bool COpcDA_Unit::Connect() {
    // DACOMM::Connect gets m_LastError as its error argument, so a text from an earlier attempt is
    // dropped first.
    m_LastError.clear();
    return DACOMM::Connect(GetName(), GetNetId(), m_pTypeParams->Instance, m_LastError);
}

ORVEX_PENDING bool COpcDA_Unit::Disconnect() {
    std::lock_guard lock(UnitLock);
    DACOMM::Disconnect(0);
    DeleteCells();
    return true;
}

ORVEX_PENDING void COpcDA_Unit::CurrentValuesLoop() {}

ORVEX_PENDING bool COpcDA_Unit::ReadAllLeafs(QString& text) {
    // The flags are reset before ReadLeafs, so that whatever it marks as new belongs to this pass.
    ResetNewFlags();
    return ReadLeafs(text);
}

ORVEX_PENDING void COpcDA_Unit::CollectCellValue(ODQ_Cell* cell, uint64_t pollTime,
                                                 std::atomic<uint32_t>& lastTypecastReport) {
    (void)cell;
    (void)pollTime;
    (void)lastTypecastReport;
}

ORVEX_PENDING QString COpcDA_Unit::GetDiagLogPath() const {
    return QString();
}

ORVEX_PENDING void COpcDA_Unit::OpenDiagLog() {}

ORVEX_PENDING void COpcDA_Unit::CloseDiagLog() {}
