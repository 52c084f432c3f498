#pragma once

// The collector program's process-wide state: the database it collects, the stop flag, the
// command line's database name and mode, its two logs, the clocks it reads and the worker's
// wake-up. Set on the main thread before the worker starts, unless said otherwise.
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>

class CDbList;
class IActionProgressObj;
class I_Db;
class IDbError;

// The database object being collected. Objects belong to the database list and are never
// freed while the process runs, so a pointer read here stays valid.
extern std::atomic<I_Db*> CollectorDb;
// 0 while collecting; the start routine sets it after the service link has returned. The
// units watch it through SaveData (const std::atomic<int>*).
extern std::atomic<int> StopRequest;
bool IsStopRequested();
// 0 until a stop has waited kStopSaveLimitMs for the worker, or half "StopToutSec" when that is
// shorter: the saves watch it instead of StopRequest, so that the last transfer stores what is
// queued but a stop still ends in time. SQLite's busy waits end when it is set.
extern std::atomic<int> SaveCutOff;
constexpr uint32_t kStopSaveLimitMs = 30000;
// The pause between two tries of a stop's save that failed.
constexpr int kStopSaveRetryMs = 1000;
// Queued values that a stop could not save; an end with any, orderly or forced, exits with
// kExitValuesLost.
extern std::atomic<int> StopValuesLost;
constexpr int kExitValuesLost = 3;
// Set when a stop gave up queued values whose count could not be read.
extern std::atomic<bool> StopValuesUncounted;
// Values read and given up before the stop: at a reopen of the database no unit of it could
// take them. The end tells them with a stop's loss and exits with kExitValuesLost.
extern std::atomic<int> ValuesGivenUp;
// The exit code of a stop's end: kExitValuesLost when it or a reopen gave up values, counted or not.
int StopExitCode();
// The values a stop and the reopens gave up, as the end tells them: -1 when a count could not be
// read.
int StopValuesLostCount();
// -1 until the stop's last transfer has ended the units' collection; then what the units still
// hold, counted again after each of its saves: what a forced stop gives up.
extern std::atomic<int> StopValuesQueued;
// The progress sink of the worker's long steps (the CSV export): shows nothing and is
// cancelled as soon as the collector is asked to stop.
IActionProgressObj& CollectorProgress();
// The same sink under the name the export code uses.
extern IActionProgressObj& fooObj;

// "-DB" (possibly empty) and "-MODE" ("start" or "continue") of the command line.
extern QString g_CollectorDbName;
extern QString g_CollectorMode;
// The program file's title with ".dmp" in the log folder: where a fatal signal's report goes.
extern QString g_CrashDumpPath;

// The main log, "Kx.log" in the log folder.
IDbError& CollectorMainLog();
// The database log: the sink of the database list and so of every back-end it makes. It
// writes nothing until its file is set when the worker starts.
IDbError& CollectorDbLog();
// The configured databases of db.ini, loaded by the start routine; null before.
CDbList* CollectorDbList();
// --- partition switch ---
// Puts another list in place of the start routine's (in-process runs); gives the old one.
std::unique_ptr<CDbList> ReplaceCollectorDbList(std::unique_ptr<CDbList> list);
// --- end partition switch ---

// --- clocks ---
// "GetTickCount" (wraps unsigned after 2^32 ms), "GetTickCount64" and program time as the
// collector reads them. The in-process tests put their own clocks in; null restores the
// steady millisecond clock and the local time.
uint32_t CollectorTickCount();
uint64_t CollectorTickCount64();
double CollectorProgramTime();
using CollectorTickFn = uint64_t (*)();
using CollectorTimeFn = double (*)();
void SetCollectorClocks(CollectorTickFn tick, CollectorTimeFn programTime);

// --- worker ---
// The worker task's function (the restart wrapper around DbThreadStart and its loop).
void RunWorker();
// Start tick of the last data transfer; 0 makes the next transfer due at once. The worker
// writes it, "DOWNLOADDATANOW" clears it from the main thread.
extern std::atomic<uint32_t> LastTransferTick;
// "DOWNLOADDATANOW": LastTransferTick = 0, and the worker's wait ends at once.
void RequestDownloadNow();
// StopRequest = 1, and the worker's wait ends at once.
void RequestStop();
// The worker's wait between passes: at most ms, over as soon as RequestDownloadNow or
// RequestStop was called since the last wait ended.
void WaitForWorkerWake(uint32_t ms);
