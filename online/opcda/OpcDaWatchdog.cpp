#include "online/opcda/OpcDaWatchdog.h"

#include "core/SystemUtils.h"
#include "core/TickSource.h"
#include "online/opcda/OpcDaUnit.h"
#include "platform/WinTime.h"

namespace {

uint32_t Tick32() {
    return uint32_t(GetTickCountMs());
}

} // namespace

COpcDa_WDCell::COpcDa_WDCell(COpcDA_Unit* unit) : COpcDaCell(unit), ODQ_Cell(unit, nullptr) {}

void COpcDa_WDCell::BindLeafs() {
    const QString item = QString::fromLatin1(kItemId);
    m_Lines[kLineType] = item;
    m_pLeaf = m_pDaUnit ? m_pDaUnit->AddLeafForName(item) : nullptr;
    if (m_pDaUnit)
        LogUnitMessage(m_pDaUnit, m_pLeaf ? QStringLiteral("WD Enabled")
                                          : QStringLiteral("WD Registration Error !!!!!"));
}

int COpcDa_WDCell::GetStaticValue(MeasValue& value, QString& reason) {
    return CopyDecodedValue(m_CellLock, *this, value, reason);
}

bool COpcDa_WDCell::Decode(QString& reason) {
    std::lock_guard lock(m_CellLock);
    m_Current.Clear();
    double v = 0;
    if (!GetLeafDouble(m_pLeaf, v, reason))
        return false;
    if (GetDebugLog()) {
        SYSTEMTIME st{};
        FILETIME local;
        if (platform::FileTimeToLocalFileTime(m_pLeaf->timestamp, local))
            platform::FileTimeToSystemTime(local, st);
        CellDebugLog(this, QStringLiteral("%02d:%02d:%02d.%03d - Decoded Value - %g"), int(st.wHour),
                     int(st.wMinute), int(st.wSecond), int(st.wMilliseconds), v);
    }
    if (m_LastValue == -DBL_MAX || v != m_LastValue) {
        m_LastValue = v;
        m_LastChange = Tick32();
        return true;
    }
    const int timeout = m_pDaUnit ? m_pDaUnit->GetWatchdogTimeout() : 0;
    // Unsigned 32-bit difference: the wrap-around of the tick counter does no harm.
    if (int64_t((Tick32() - m_LastChange) / 1000) > int64_t(timeout)) {
        const QString name = QString::fromLatin1(kProcessName);
        LogUnitMessage(m_pDaUnit, QStringLiteral("!!!!! WD Stuck !!!! Terminating process %s(Tout : %d sec)"),
                       name, int((Tick32() - m_LastChange) / 1000));
        if (TerminateProcessesByName(name))
            LogUnitMessage(m_pDaUnit, QStringLiteral("Process %s terminated"), name);
        else
            LogUnitMessage(m_pDaUnit, QStringLiteral("Process %s not terminated ?????"), name);
    }
    return true;
}
