/*
 * Builds the file and folder names of the CSV exports and turns a relative or absolute range into
 * a time window. The names share one pattern of cell name and id, whose brackets follow a user
 * setting. Relative windows read the time from a replaceable clock that is guarded by a mutex.
 */
#include "model/cells/csv/CsvExportNames.h"

#include "core/FileUtils.h"
#include "core/FormatString.h"
#include "core/ProgramTime.h"
#include "model/cells/DataCell.h"
#include "settings/UserGlobalSettings.h"

#include <mutex>

namespace {

std::mutex g_ClockLock;
std::function<double()> g_Clock;

double ExportClockNow() {
    std::lock_guard lock(g_ClockLock);
    // The clock runs while the lock is held, so a clock function must not call SetCsvExportClock:
    // the mutex is not recursive.
    return g_Clock ? g_Clock() : GetLocalTimeMs();
}

QString CellIdText(const QString& name, int32_t id) {
    return FormatString(g_UserGlobalSettings.CsvExpIdBrckt != 0 ? u"%s [%d]" : u"%s (%d)", name, id);
}

} // namespace

void SetCsvExportClock(std::function<double()> clock) {
    std::lock_guard lock(g_ClockLock);
    g_Clock = std::move(clock);
}

QString CellExportName(const CDataCell* cell) {
    if (!cell)
        return QStringLiteral("noName");
    return MakeSafeFileName(CellIdText(cell->GetName(), cell->GetId()));
}

QString DynamicCellExportName(const CDataCell* cell) {
    if (!cell || cell->IsDelvan() || cell->IsStatic() || cell->IsUltrasound())
        return {};
    // Only the name goes through MakeSafeFileName here, before the id is added; CellExportName
    // passes the whole text through it.
    return CellIdText(MakeSafeFileName(cell->GetName()), cell->GetId());
}

QString RecordExportName(const CDataCell* cell, uint64_t recordTime) {
    if (!cell)
        return QStringLiteral("noName");
    SYSTEMTIME st{};
    FileTimeToSystemTimeValue(recordTime, st);
    // Zero padding keeps the stamps of one cell in time order when sorted as text, for example
    // 2024_03_05_07_08_09_010.
    const QString stamp =
        FormatString(u"%04d_%02d_%02d_%02d_%02d_%02d_%03d", int(st.wYear), int(st.wMonth), int(st.wDay),
                     int(st.wHour), int(st.wMinute), int(st.wSecond), int(st.wMilliseconds));
    return MakeSafeFileName(CellIdText(cell->GetName(), cell->GetId()) + u' ' + stamp);
}

bool ResolveExportWindow(const CsvExportRange* range, double& from, double& to) {
    if (!range)
        return false;
    switch (range->kind) {
    case 1: {
        to = ExportClockNow();
        from = -DBL_MAX;
        double days = 0;
        switch (range->unit) {
        case 1:
            days = 365;
            break;
        case 2:
            days = 30;
            break;
        case 3:
            days = 7;
            break;
        case 4:
            days = 1;
            break;
        default:
            return false;
        }
        // The span is widened to whole days. Two weeks back from 15 March 14:30 reaches 1 March
        // 14:30, so the window runs from the start of 1 March to the end of 15 March. A count of 0
        // gives today.
        from = to - double(range->count) * 1000.0 * 60 * 60 * 24 * days;
        SYSTEMTIME st = MsToSystemTime(from);
        SetTimeToDayStart(st);
        from = SystemTimeToMs(st);
        st = MsToSystemTime(to);
        SetTimeToDayEnd(st);
        to = SystemTimeToMs(st);
        return true;
    }
    case 3:
        from = range->from;
        to = range->to;
        return true;
    case 4:
        from = -DBL_MAX;
        to = DBL_MAX;
        return true;
    // Kind 2 ends up here too: it selects by position, not by time.
    default:
        return false;
    }
}
