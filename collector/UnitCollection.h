#pragma once

#include <QString>

#include <cfloat>
#include <map>
#include <mutex>
#include <set>
#include <vector>

class AlarmNotifier;
class IDbError;
class I_Db;
class IOnlineUnit;

// How long a unit could not be started since the last disconnected-unit notice.
struct DisconnectTime {
    double since = DBL_MAX; // program time of the last start attempt
    double duration = 0;    // milliseconds of failed starts
};

// By unit name, and the GUIDs of the units that skipped their old data in mode "start"; both
// under DisconnectTimesLock, which the notice takes as well.
extern std::mutex DisconnectTimesLock;
extern std::map<QString, DisconnectTime> DisconnectTimes;
extern std::set<QString> SkippedOldDataUnits;

// The alarm mailer handed to the units; null while the collector sends no mail.
extern AlarmNotifier* CollectorAlarmMailer;

// One transfer: every unit prepared in parallel (waited for one transfer interval at most),
// the units they connected started by the worker, then saved one after the other inside one
// transaction. At a stop the units' collection ends first, and a failed save, or one that left an
// exchange with its unit to run, is tried again until SaveCutOff; what is left is counted in StopValuesLost
// and logged with its count, or marked in StopValuesUncounted when the count could not be read. True when a
// stop has ended the units' collection.
bool SaveUnitsData(const std::vector<IOnlineUnit*>& units, IDbError* log);
// At the stop request, from any thread: the units of the latest transfer stop reading at once,
// whatever the running save waits on (on a thread of its own); the transfer then saves what they
// read until then.
void EndCollectionAtStop();
// Before the units of the database are freed (the database closed or opened anew): the latest
// transfer's units are forgotten, once the threads of a stop's end of their collection and of a
// forced stop's count are through with them; which units a stop ended the collection of is
// forgotten with them.
// Outside a stop every collecting unit and every unit with a task left running is told to end
// first, and the tasks are waited for one transfer's wait; then each unit's collection is ended,
// waited for within a bound; one that does not end is left to run to its own end, kept to the
// program's end. reopening: the database is opened again after
// the close (outside a stop): the values of the units whose collection has ended are kept for the
// units the reopened database makes anew (HandOverCarriedValues); what cannot be kept is counted
// as given up. switchedTo: the next partition the collection moves to, named in what is told.
void ForgetTransferUnits(bool reopening = false, const QString& switchedTo = QString());
// Once the database is open again with its units: each kept unit's values go to the unit of the
// same GUID; from another database (the next partition) only those of the cells it has under the
// same id and path. What no unit takes is given up, with its count.
void HandOverCarriedValues(I_Db* db, const std::vector<IOnlineUnit*>& units);
// At the worker's end: what was kept for a reopen that did not come is the stop's loss.
void GiveUpCarriedValues(IDbError* log);
// True while a unit's thread or task the worker no longer waits for may still run on the
// database (a unit kept to the program's end, a task left to run, a stop's thread still
// reading the units): the orderly end then frees no database and ends the process without its
// destructors, which would free the logs and the tables under it.
bool IsWorkLeftRunning();
// "Stop - N queued values could not be saved" in the given log, the program's log and on
// standard error.
void ReportStopValuesLost(int left, IDbError* log);
// The last line that told on standard error what a stop gave up; empty when none was.
QString StopLossLine();
// After "WorkerThread reached timeout - forced stop": tells what the units still hold (asking
// them for at most waitMs when the stop's count is not there yet) and gives the exit code,
// kExitValuesLost when values are given up.
int EndForcedStop(int waitMs);
// Connects a unit that does not collect, for the worker to store what it holds and start its
// collection; a task body, which writes nothing to the database.
void PrepareUnit(IDbError* log, IOnlineUnit* unit);
// Saved: what the unit saved waits for the transfer's commit; Failed: its save failed; Busy: the
// unit's own thread holds it for an exchange with the unit, nothing was asked of it; LeftRunning:
// saved, but an exchange of the save outlasted its wait and was left to run (a stop tries again).
enum class SaveResult { Skipped, Saved, Failed, Busy, LeftRunning };
// stoppedAfterCollecting: a stop has just ended the unit's collection, which ran until then.
SaveResult SaveUnit(IOnlineUnit* unit, IDbError* log, bool stoppedAfterCollecting = false);
// The unit's "save_error" in the status (removed when empty), and a line in the program's log.
void ReportSaveError(IOnlineUnit* unit, const QString& error);
// Commits the transfer's transaction and tells the units whether what they wrote is in; the
// units that saved into it show a failed save when it was not committed.
bool EndUnitsTransaction(I_Db* db, const std::vector<IOnlineUnit*>& units,
                         const std::vector<IOnlineUnit*>& saved, IDbError* log);
void SetUnitsTime(const std::vector<IOnlineUnit*>& units, IDbError* log);
void SetUnitTimeTask(IDbError* log, IOnlineUnit* unit);
void DisconnectUnits(const std::vector<IOnlineUnit*>& units, IDbError* log);
void StopUnitCollectThread(IOnlineUnit* unit);
