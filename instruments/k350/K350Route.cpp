/*
 * Builds a collector route from database cells and writes measured values back to those cells.
 * Adding a cell finds or creates its machine and point, lets the point match a measurement, and
 * records the cell id and database key on it. Storing later uses that id and key to find the cell
 * again, so a measurement without them is passed over. Values go through one transaction for each
 * database, with alarms evaluated before the commits. The objects form a tree owned from the
 * machines list downwards.
 */
#include "instruments/k350/K350Route.h"

#include "core/I_InfoWnd.h"
#include "core/ProgramTime.h"
#include "core/texts/StrInstr.h"
#include "core/texts/StrRouteReport.h"
#include "database/DbList.h"
#include "database/DbTransaction.h"
#include "database/I_Db.h"
#include "database/Route.h"
#include "instruments/framework/Instrument.h"
#include "instruments/k350/K350Instrument.h"
#include "instruments/k350/K350Pause.h"
#include "model/cells/DataCell.h"
#include "model/tree/Branch.h"
#include "model/tree/TreePaths.h"
#include "settings/UserGlobalSettings.h"

#include <algorithm>
#include <map>

namespace {

// Joins the two halves into one number, so that two times can be compared directly.
uint64_t Ticks(const FILETIME& t) {
    return (uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

// Keys are name hashes kept as signed numbers, as the route image stores them; the cast restores
// the same 32 bits. Null when there is no list or no such database.
I_Db* FindListedDb(int32_t key) {
    CDbList* list = GetProgramDbList();
    return list ? list->FindByNameHash(static_cast<uint32_t>(key)) : nullptr;
}

} // namespace

CK350Route::CK350Route(CK350Instrument* instrument, bool fromImages, const QString& name)
    : CInstrumentRoute(instrument, name), fromImages(fromImages), m_k350(instrument),
      m_name(name.isEmpty() ? g_strInstr.Route : name) {
    selection = 1;
    referenceKind = 2;
}

CK350Route::~CK350Route() = default;

// Gives 0.0 unless the route is measured and a machine has a value time.
double CK350Route::GetTime() const {
    FILETIME t;
    if (GetStatus() != PROJECT_STATUS_MEASURED || !GetLatestMeasTime(t))
        return 0.0;
    return FileTimeToMs(Ticks(t));
}

// The newest value time over the machines; without one the result is false and the caller's time
// stays untouched.
bool CK350Route::GetLatestMeasTime(FILETIME& time) const {
    bool any = false;
    FILETIME latest;
    for (const auto& machine : machines) {
        FILETIME t;
        if (machine->GetLastValueTime(t) && (!any || Ticks(t) > Ticks(latest))) {
            latest = t;
            any = true;
        }
    }
    if (any)
        time = latest;
    return any;
}

bool CK350Route::CreateContentWindow(QObject* parent) {
    if (m_content)
        return true;
    if (!MakeContentWindow(QStringLiteral("K350Route"), parent))
        return false;
    for (const auto& machine : machines)
        m_content->AddTopRow(machine.get());
    return true;
}

bool CK350Route::HasMeasuredData() const {
    for (const auto& machine : machines)
        if (machine->HasAnyValues())
            return true;
    return false;
}

void CK350Route::DeactivateEmptyMeasurements() {
    for (const auto& machine : machines)
        for (const auto& point : machine->points)
            for (size_t i = point->active.size(); i-- > 0;)
                if (!point->active[i]->HasValues())
                    point->DeactivateMeas(point->active[i].get());
}

CK350MeasPoint* CK350Route::FindPointByDbId(int32_t id) const {
    for (const auto& machine : machines)
        for (const auto& point : machine->points)
            if (point->dbItemId == id)
                return point.get();
    return nullptr;
}

bool CK350Route::UseTreeSpeed() const {
    return g_UserGlobalSettings.CorrinSaveSpeed == 0;
}

// Adds one tree cell to the route and gives its measurement in routeItem. The refusals for a
// missing, stopped or unsupported place come first, before anything is created. A new machine and
// a new point stay in local owners until the measurement is accepted, so a refused cell leaves no
// empty nodes behind.
bool CK350Route::AddCell(CDataCell* cell, I_TreeItem*& routeItem, CRoute* route) {
    const strRouteReport& texts = g_strRouteReport;
    CBranch* machineBranch = cell->GetMachine();
    CBranch* pointBranch = cell->GetMeasPoint();
    if (!machineBranch) {
        AddResultError(cell, texts.machine_not_found);
        return false;
    }
    if (!pointBranch) {
        AddResultError(cell, texts.measpoint_not_found);
        return false;
    }
    if (!machineBranch->IsRunning()) {
        AddResultWarning(cell, texts.machine_not_running);
        return false;
    }
    if (IsBumpTestPoint(pointBranch)) {
        AddResultWarning(cell, texts.bumptestpointnotsupported);
        return false;
    }
    I_Db* db = cell->GetDb();
    const int32_t key = db ? static_cast<int32_t>(db->GetNameHash()) : 0;
    const int type = m_k350 ? m_k350->GetInstrumentType() : 0;
    const QString model = m_k350 ? m_k350->GetModelName() : QString();

    CK350Machine* machine = nullptr;
    for (const auto& m : machines)
        if (m->dbItemId == machineBranch->GetId())
            machine = m.get();
    std::unique_ptr<CK350Machine> newMachine;
    if (!machine) {
        newMachine = std::make_unique<CK350Machine>(m_k350);
        // At most 47 characters, because the collector's field of 48 bytes needs its ending zero;
        // the point name below has 15 of 16 in the same way.
        newMachine->name = K350TextRoundTrip(BuildRoutePathText(machineBranch, db ? db->GetTreeRoot() : nullptr, 47), 48);
        newMachine->dbItemId = machineBranch->GetId();
        newMachine->dbKey = key;
        newMachine->SetLink(machineBranch);
        if (route && route->GetSortMode() == 1)
            newMachine->SetSortId(route->LookupIntMapValue(machineBranch->GetId()));
        machine = newMachine.get();
    }
    CK350MeasPoint* point = nullptr;
    for (const auto& p : machine->points)
        if (p->dbItemId == pointBranch->GetId())
            point = p.get();
    std::unique_ptr<CK350MeasPoint> newPoint;
    if (!point) {
        newPoint = std::make_unique<CK350MeasPoint>(
            K350TextRoundTrip(BuildRoutePathText(pointBranch, machineBranch, 15), 16), machine, type);
        newPoint->dbItemId = pointBranch->GetId();
        newPoint->dbKey = key;
        newPoint->SetLink(pointBranch);
        point = newPoint.get();
    }
    int duplicate = 0;
    // The answer has three cases: a measurement without duplicate is the match, the duplicate flag
    // means the type is already taken, and null without the flag means that no type fits the cell.
    CK350Meas* meas = point->MatchCell(cell, true, &duplicate);
    if (!meas && !duplicate) {
        AddResultError(cell, texts.not_valid_instrfmt_measurement, model);
        return false;
    }
    if (duplicate) {
        AddResultError(cell, texts.meastypefmt_measured_already, meas ? meas->GetName() : QString());
        return false;
    }
    if (!meas->IsSupportedByInstrument()) {
        // The match has already made the measurement active; it has to go back, since the point
        // may be an existing one that stays in the route.
        point->DeactivateMeas(meas);
        AddResultError(cell, texts.cant_use_meas_in_instrfmt_route, model);
        return false;
    }
    // The machine takes over the point. This comes before the machine itself joins the route,
    // while the plain pointers still refer to the same objects.
    if (newPoint)
        machine->InsertPointSorted(newPoint.release());
    if (newMachine) {
        machines.push_back(std::move(newMachine));
        // Sort mode 1 follows the route's own order. Sorting moves only the owning pointers, so
        // machine and meas stay valid, and machines with equal sort ids keep the order in which
        // they were added.
        if (route && route->GetSortMode() == 1)
            std::stable_sort(machines.begin(), machines.end(),
                             [](const auto& a, const auto& b) { return a->GetSortId() < b->GetSortId(); });
    }
    // From here on the measurement counts: BuildImage and StoreToTree skip those whose cell id is
    // not positive.
    meas->dbCellId = cell->GetId();
    meas->dbKey = key;
    routeItem = meas;
    return true;
}

// Stores the values in stages: open the databases, collect the measurements whose cells still
// exist, store them inside transactions, evaluate the alarms, commit. A missing or unopened
// database fails the route before anything is written.
bool CK350Route::StoreToTree(I_InfoWnd* progress, double fromPercent, double toPercent, std::set<I_Db*>& written,
                             IProjectContentWindow* shown) {
    (void)shown;
    const strRouteReport& texts = g_strRouteReport;
    std::vector<I_Db*> databases;
    for (const auto& machine : machines) {
        I_Db* db = FindListedDb(machine->dbKey);
        if (!db) {
            AddResultError(nullptr, texts.tree_idfmt_notfound, machine->dbKey);
            return false;
        }
        if (!db->IsReady() && !db->Open(nullptr)) {
            AddResultError(nullptr, QStringLiteral("%s - '%s'"), texts.cant_open_tree, db->GetName());
            return false;
        }
        // Machines may share a database; listing it once gives it a single transaction.
        if (std::find(databases.begin(), databases.end(), db) == databases.end())
            databases.push_back(db);
    }
    std::vector<CK350Meas*> collected;
    for (const auto& machine : machines)
        for (const auto& point : machine->points)
            for (const auto& meas : point->active) {
                if (!meas->HasValues() || meas->dbCellId <= 0)
                    continue;
                I_Db* db = FindListedDb(meas->dbKey);
                if (db && db->FindCell(meas->dbCellId))
                    collected.push_back(meas.get());
            }
    // Nothing to store is a success: no transaction is begun and written stays as it was.
    if (collected.empty())
        return true;
    // Each cell moves the progress twice by half a step, once when stored and once when its alarms
    // are evaluated. With 4 cells from 0 to 100 the step is 25: storing ends at 50, the alarms at
    // 100.
    double step = (toPercent - fromPercent) / static_cast<double>(collected.size());
    double position = fromPercent;
    std::vector<std::unique_ptr<CDbTransaction>> transactions;
    for (I_Db* db : databases) {
        // Databases and transactions share their index. The storing flag set here has to be
        // cleared on both ways out, the rollback and the commit.
        db->SetStoringRoute(true);
        transactions.push_back(std::make_unique<CDbTransaction>(db));
    }
    const bool treeSpeed = UseTreeSpeed();
    std::vector<CDataCell*> cells;
    for (CK350Meas* meas : collected) {
        I_Db* db = FindListedDb(meas->dbKey);
        CDataCell* cell = db ? db->FindCell(meas->dbCellId) : nullptr;
        position += step / 2;
        if (!cell)
            continue;
        // Listed before the store, so that a failing cell has its cache reset along with the
        // earlier ones.
        cells.push_back(cell);
        if (progress) {
            progress->SetInfoText(FormatString("%s - %2.1f%%", GetTreeItemPath(cell, false), position));
            progress->SetInfoValue(position);
        }
        // A cell that no longer fits its measurement (another kind, a unit the values do not
        // convert to) is passed over; only a store the database refused fails the route.
        if (meas->FitsCell(cell) && !meas->StoreToCell(db, cell, treeSpeed)) {
            AddResultError(cell, QStringLiteral("%s - '%s'"), CommitFailureText(db), db->GetName());
            // All or nothing: what the other cells stored goes too, so that a retry stores no
            // value twice, and no cell keeps a record index of rolled back records.
            for (size_t i = 0; i < databases.size(); ++i) {
                databases[i]->SetStoringRoute(false);
                transactions[i]->Rollback();
            }
            for (CDataCell* stored : cells)
                stored->ResetDataCache(-1);
            return false;
        }
        K350Pause(10);
    }
    step /= 2;
    for (CDataCell* cell : cells) {
        position += step;
        cell->EvaluateAlarms(nullptr, 0.0, 100.0);
        if (progress) {
            progress->SetInfoText(GetTreeItemPath(cell, false));
            progress->SetInfoValue(position);
        }
    }
    // A commit that found no room kept none of the values: the route is not stored.
    bool stored = true;
    // Each database commits by itself: a failed one makes the result false, but the others are
    // still committed, and only those enter written.
    for (size_t i = 0; i < databases.size(); ++i) {
        databases[i]->SetStoringRoute(false);
        if (!transactions[i]->Commit()) {
            AddResultError(nullptr, QStringLiteral("%s - '%s'"), CommitFailureText(databases[i]),
                           databases[i]->GetName());
            stored = false;
            continue;
        }
        written.insert(databases[i]);
    }
    return stored;
}
