#pragma once

#include "core/DurationText.h"

#include <QString>

#include <cfloat>
#include <cstdint>
#include <vector>

class CDataCell;
class IDbError;

// What the worker takes at its start and at each opening of the database, for the loop and
// the timed jobs; only the worker thread uses it. The last transfer tick is LastTransferTick
// of Collector.h, which "DOWNLOADDATANOW" clears.
struct WorkerState {
    uint32_t LastSetTimeTick = 0; // CollectorTickCount
    uint64_t LastReduceTick = 0;  // CollectorTickCount64; kept across worker restarts
    uint32_t TransferIntervalSec = 30;
    uint32_t SetTimeIntervalSec = 3600;
    int DynCompress = 1;
    double NextNoticeTime = DBL_MAX; // program time
    double NextExportTime = DBL_MAX; // program time
    int MaxDbSizeMB = 0;             // 0 or less: no limit
    int64_t ReducePeriodMs = -1;     // -1: no reduction
    int64_t ReduceMaxTimeMs = 0;
    int ReduceShrink = 0;
    ReductionRuleSet ReduceRules;
    std::vector<CDataCell*> PendingReduction;
};
extern WorkerState g_Worker;

// RunWorker (Collector.h), the worker task, sets the worker mark on the database object in
// CollectorDb before every run of DbThreadStart, restarts it after an exception with the
// database closed in order, and clears the mark on the object then in CollectorDb when it
// returns.

// Status, database log, the settings dump, then the loop; returns when the loop has honoured
// the stop request.
void DbThreadStart();
// The passes of the worker; returns after the last transfer once StopRequest is set.
void WorkerLoop(IDbError* log);

// The next time of day at the hour (program time): today when still ahead, else tomorrow; a
// negative hour gives now plus that many minutes.
double NextDailyTime(int32_t hour);
