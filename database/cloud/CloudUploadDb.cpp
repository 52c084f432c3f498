// What the database object answers the upload queue and the hub link.
#include "core/ProgramKind.h"
#include "database/DbInfoXml.h"
#include "database/I_Db.h"

int I_Db::GetLogLevel() {
    // Read on the cloud threads while a worker restart may free the parameters.
    std::lock_guard infoLock(m_InfoParamsLock);
    if (IsRunningInCollector() && IsInfoParamsRead())
        return m_pInfoParams->Cloud->LogLvl;
    return 3;
}

bool I_Db::IsCloudCellLoaded(int32_t cellId) {
    auto treeLock = LockTree();
    return FindCell(cellId) != nullptr;
}

void I_Db::WriteCloudQueueLog(const QString& text) {
    if (m_pErr)
        m_pErr->ReportFormat(QStringLiteral("%s"), text);
}
