/*
 * Runs the collector's worker: sets up its timing from the settings, then loops over due notices,
 * exports, reductions and transfers until a stop has been carried through. RunWorker calls
 * DbThreadStart, which fills g_Worker and enters WorkerLoop; an exception from either closes the
 * database and starts the setup again, while a normal return ends the worker. The timing state
 * lives in g_Worker and LastTransferTick, and the current database is reached through CollectorDb.
 * A stop is noticed between steps, so the loop still makes a last transfer before it closes the
 * database.
 */
#include "collector/Worker.h"

#include "collector/Collector.h"
#include "collector/CollectorLog.h"
#include "collector/CollectorStatus.h"
#include "collector/CsvExport.h"
#include "collector/DatabaseOpen.h"
#include "collector/Notices.h"
#include "collector/PartitionSwitch.h"
#include "collector/Reduction.h"
#include "collector/StoredRdpPorts.h"
#include "collector/UnitCollection.h"
#include "core/DateTimeText.h"
#include "core/NumberText.h"
#include "core/ProgramTime.h"
#include "database/IDbError.h"
#include "database/IOnlineUnit.h"
#include "database/I_Db.h"
#include "settings/UserGlobalSettings.h"

WorkerState g_Worker;

namespace {

// Null while there is no database object.
IDbError* DatabaseLog() {
    I_Db* db = CollectorDb.load();
    return db ? db->GetErrorSink() : nullptr;
}

// The worker has ended on the database object: its own shutdown in order, then the end lines.
void EndWorker(IDbError* log) {
    Log(log, QStringLiteral("DbThread : DB Disconnecting"));
    // The units must be forgotten before CloseDatabase, which frees them. The stop flags are
    // cleared last, so that the steps before still run as part of the stop.
    ForgetTransferUnits();
    GiveUpCarriedValues(log);
    CollectorDb.load()->CloseDatabase();
    StopRequest.store(0);
    SaveCutOff.store(0);
    Log(log, QStringLiteral("DbThread : Exit thread"));
}

} // namespace

// Gives a program time in milliseconds: for hour >= 0 the next time that hour is reached, for a
// negative hour that many minutes from now, so -5 means in five minutes.
double NextDailyTime(int32_t hour) {
    const double now = CollectorProgramTime();
    // Widened to 64 bits before the sign changes, because the lowest int32_t has no positive
    // counterpart.
    if (hour < 0)
        return now + double(-int64_t(hour)) * 60000.0;
    // From the start of the day, so that an hour beyond 23 still gives a time of the calendar
    // instead of an invalid date that would make the job due at every pass.
    double next = now;
    // Changes next in place to the start of its day.
    StartOfDayMs(next);
    next += double(hour) * 3600000.0;
    // At 10:00, hour 6 gives 06:00 today, which has passed, so a day is added. Hour 26 gives 02:00
    // tomorrow and stays as it is.
    if (now > next)
        next += 86400000.0;
    return next;
}

void RunWorker() {
    I_Db* marked = nullptr;
    // Moves the WorkerActive flag to the current database object. CollectorDb can point to another
    // object than at the last call, and the earlier one must not stay marked as in use.
    const auto mark = [&marked]() {
        I_Db* db = CollectorDb.load();
        if (marked && marked != db)
            marked->WorkerActive.store(false);
        db->WorkerActive.store(true);
        marked = db;
    };
    for (;;) {
        mark();
        try {
            DbThreadStart();
            break;
        } catch (...) {
        }
        IDbError* log = DatabaseLog();
        Log(log, QStringLiteral("DB :exception caught.. restarting data collection"));
        // The clean-up can throw as well. Caught here, it still leads to another start; otherwise
        // it would leave RunWorker with WorkerActive set.
        try {
            // With true, the values of units whose collection has ended are kept for the units
            // that the reopened database makes anew.
            ForgetTransferUnits(true);
            CollectorDb.load()->CloseDatabase();
        } catch (...) {
        }
        Log(log, QStringLiteral("..."));
    }
    CollectorDb.load()->WorkerActive.store(false);
    if (marked)
        marked->WorkerActive.store(false);
}

// Runs again after each caught exception, so the settings are read afresh and most of the timing
// starts over. It returns when WorkerLoop does.
void DbThreadStart() {
    I_Db* db = CollectorDb.load();
    SetStatus("state", QStringLiteral("init"));
    SetStatus("db_name", db->GetName());
    ClearUnitSnapshot();
    IDbError* log = SetDatabaseLog(db);
    Log(log, QStringLiteral("=================="));
    Log(log, QStringLiteral("DbThread : Kx Start(%s)"), g_CollectorDbName);

    cUserGlobalSettings& s = g_UserGlobalSettings;
    g_Worker.TransferIntervalSec = uint32_t(s.Transfer);
    g_Worker.SetTimeIntervalSec = uint32_t(s.SetTime);
    g_Worker.DynCompress = s.CompressEnabled == 1 ? 1 : 0;
    // Zero makes the first pass of the loop transfer at once, whereas the set-time interval below
    // counts from now.
    LastTransferTick.store(0);
    g_Worker.LastSetTimeTick = CollectorTickCount();
    // Set at the first start only: a restart keeps the earlier tick, so repeated exceptions don't
    // keep putting the reduction off.
    if (g_Worker.LastReduceTick == 0)
        g_Worker.LastReduceTick = CollectorTickCount64();
    g_Worker.PendingReduction.clear();
    Log(log, QStringLiteral("DbThread : Data transfer interval - %d [s]"), s.Transfer);
    Log(log, QStringLiteral("DbThread : Set time interval - %d [s]"), s.SetTime);
    Log(log, QStringLiteral("DbThread : DynCompress - %d"), g_Worker.DynCompress);
    Log(log, QStringLiteral("DbThread : Crst - %g"), double(s.CompressCrest));
    Log(log, QStringLiteral("DbThread : SpecPhase - %d"), s.SaveSpecPhase);

    const bool exportOn = s.IsKxExportEnabled() != 0;
    Log(log, QStringLiteral("DbThread : CSV Export - %s"),
        exportOn ? QStringLiteral("enabled") : QStringLiteral("disabled"));
    // No program time exceeds DBL_MAX, so a disabled export never comes due in WorkerLoop. The
    // notice time below works the same way.
    g_Worker.NextExportTime = DBL_MAX;
    if (exportOn) {
        const int hour = s.GetKxExportHour();
        g_Worker.NextExportTime = NextDailyTime(hour);
        Log(log, QStringLiteral("DbThread : CSV Export - Path -  %s"), s.GetKxExportPath());
        Log(log, QStringLiteral("DbThread : CSV Export - hr -  %d"), hour);
        Log(log, QStringLiteral("DbThread : CSV Export - Time :  %s"),
            FormatMsTime(g_Worker.NextExportTime, false));
    }

    const bool noticeOn = s.IsKxNtfDUnitsEnabled() != 0;
    Log(log, QStringLiteral("DbThread : Notify disconnected - %s"),
        noticeOn ? QStringLiteral("enabled") : QStringLiteral("disabled"));
    g_Worker.NextNoticeTime = DBL_MAX;
    if (noticeOn) {
        const int hour = s.GetKxNtfDUnitsHrSendInfo();
        g_Worker.NextNoticeTime = NextDailyTime(hour);
        Log(log, QStringLiteral("DbThread : Notify disconnected  - type  - %d"), s.GetKxNtfDUnitsType());
        Log(log, QStringLiteral("DbThread : Notify disconnected  - hr send info -  %d"), hour);
        Log(log, QStringLiteral("DbThread : Notify disconnected  - hr tout -  %d"),
            s.GetKxNtfDUnitsHrMaxTime());
        Log(log, QStringLiteral("DbThread : Notify disconnected  - Info Time :  %s"),
            FormatMsTime(g_Worker.NextNoticeTime, false));
    }

    g_Worker.MaxDbSizeMB = s.GetKxNtfMaxDbSizeMB();
    Log(log, QStringLiteral("DbThread : Notify reached DB size - %d (0 <= disabled)"), g_Worker.MaxDbSizeMB);
    Log(log, QStringLiteral("DbThread : LogQtx - %d (0 <= disabled)"), s.GetKxLogQtxLevel());
    Log(log, QStringLiteral("DbThread : LogQtx - MaxSz MB %d (0 <= disabled)"), s.GetKxLogQtxMaxSizeMB());
    SetDynCompression(g_Worker.DynCompress != 0);
    SetStatus("data_interval", FormatIntGrouped(int32_t(g_Worker.TransferIntervalSec)));
    SetStatus("set_time_interval", FormatIntGrouped(int32_t(g_Worker.SetTimeIntervalSec)));
    // No COM here: the line stays, as the log readers know it.
    Log(log, QStringLiteral("DbThread : Starting DCOM"));
    // --- notices ---
    StartAlarmMailer();
    // --- end notices ---
    WorkerLoop(log);
}

// Returns only after EndWorker. The timed jobs are checked ahead of the transfer test, so they
// also run in passes that merely wait.
void WorkerLoop(IDbError* log) {
    for (;;) {
        // --- notices ---
        PollAlarmMailer(log);
        if (CollectorProgramTime() > g_Worker.NextNoticeTime)
            NotifyDisconnectedUnits(log);
        // --- end notices ---
        // --- csv export ---
        if (CollectorProgramTime() > g_Worker.NextExportTime)
            exportCsv(log);
        // --- end csv export ---
        // --- reduction ---
        if (IsReductionDue())
            ReduceData(log);
        // --- end reduction ---
        const uint32_t t = CollectorTickCount();
        const uint32_t last = LastTransferTick.load();
        // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFF00 to
        // 0x00000300 is 0x400, 1024 ms, so 1 second.
        const uint32_t seconds = (t - last) / 1000u;
        const uint32_t interval = g_Worker.TransferIntervalSec;
        // A last tick of 0 (worker start, download now) is due at once whatever the clock says.
        const bool due = last == 0 || CollectorDb.load()->IsRetryDue() || seconds >= interval;
        if (!due && !IsStopRequested()) {
            {
                // The block releases the status lock before the wait below. The remaining time
                // can't wrap, since seconds < interval here: 45 of 60 seconds leaves 15.
                StatusRootLock status;
                SetJsonMember(status.Root(), "state", QStringLiteral("waiting"));
                SetJsonMember(status.Root(), "deadline_sec", QString::number(interval - seconds));
            }
            FollowStoredRdpPorts(CollectorDb.load());
            WaitForWorkerWake(100);
            continue;
        }
        if (IsStopRequested())
            Log(log, QStringLiteral("DbThread : End RQ Catched"));
        // Stored before the transfer, so the interval runs from start to start, and a zero stored
        // during the save survives and makes the next pass due at once.
        LastTransferTick.store(t);
        SetStatus("state", QStringLiteral("storing_data"));
        RemoveStatusKey("deadline_sec");
        Log(log, QStringLiteral("DbThread : Saving data"));
        std::vector<IOnlineUnit*> units;
        if (!ReadCollectableUnits(CollectorDb, units)) {
            Log(log, QStringLiteral("DbThread : Can't read online units... 10sec timeout"));
            units.clear();
            // A stop while the database can't be opened ends the worker: another pass would
            // only try again at once, over and over, until the process is ended by force.
            if (IsStopRequested()) {
                EndWorker(log);
                return;
            }
            for (int i = 0; i < 10 && !IsStopRequested(); ++i)
                WaitForWorkerWake(100);
            continue;
        }
        // True only when a stop has ended the units' collection during this save; the stop branch
        // below relies on it to tell whether the last transfer is done.
        const bool collectionEnded = SaveUnitsData(units, log);
        // --- notices ---
        CheckDbSizeNotice(log);
        // --- end notices ---

        // --- partition switch ---
        SwitchToNewDatabaseWhenFull(units, log);
        // --- end partition switch ---
        if (IsStopRequested()) {
            units.clear();
            // A stop that came after the saves: the next pass is the last transfer.
            if (!collectionEnded)
                continue;
            EndWorker(log);
            return;
        }
        // Reached only after a transfer, so the real spacing is a multiple of the transfers: with
        // transfers each 60 seconds and an interval of 90, the time is set about every 120.
        if ((t - g_Worker.LastSetTimeTick) / 1000u > g_Worker.SetTimeIntervalSec) {
            g_Worker.LastSetTimeTick = t;
            SetUnitsTime(units, log);
        }
    }
}
