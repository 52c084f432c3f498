/*
 * Gives instrument projects their content window and fills routes with the cells that may be
 * measured. AddTreeItems and AddRoute both pass their cells through CheckAndAddCell, which either
 * hands a cell to AddCell or records a reason through AddResultOk. The counting and prepending
 * methods read the gathered results afterwards. Two free functions commit a database transaction
 * and word its failure.
 */
#include "instruments/framework/InstrumentProject.h"

#include "core/DateTimeText.h"
#include "core/texts/StrRouteReport.h"
#include "database/DbRecords.h"
#include "database/IOnlineUnit.h"
#include "database/I_Db.h"
#include "database/Route.h"
#include "model/cells/DataCell.h"

CInstrumentProject::CInstrumentProject(CInstrument* instrument, const QString& name)
    : m_name(name), m_instrument(instrument) {}

CInstrumentProject::~CInstrumentProject() = default;

bool CInstrumentProject::StoreContentToTree(ITreeWindowSink* tree, I_DB_TreeItem* target, QObject* parent) {
    if (!m_content && (!CreateContentWindow(parent) || !m_content))
        return false;
    return m_content->StoreItemsToTree(tree, target, 0);
}

QString CInstrumentProject::GetTimeText() const {
    const double t = GetTime();
    return t > 0.0 ? FormatMsTime(t, false) : QString();
}

bool CInstrumentProject::MakeContentWindow(const QString& projectClass, QObject* parent) {
    // A window already made is kept, whatever class or parent is passed now.
    if (!m_content)
        m_content = CreateProjectContentWindow(projectClass, *this, parent);
    return m_content != nullptr;
}

std::vector<CDataCell*> CollectDistinctCells(const std::vector<I_DB_TreeItem*>& items) {
    std::vector<CDataCell*> cells;
    // A selected item and one of its ancestors can yield the same cell twice; the set drops the
    // repeat while the vector keeps the order of first appearance.
    std::set<CDataCell*> seen;
    for (I_DB_TreeItem* item : items) {
        if (!item)
            continue;
        std::vector<CDataCell*> below;
        item->CollectCells(below);
        for (CDataCell* cell : below)
            if (seen.insert(cell).second)
                cells.push_back(cell);
    }
    return cells;
}

void CInstrumentRoute::AddTreeItems(const std::vector<I_DB_TreeItem*>& items) {
    const std::vector<CDataCell*> cells = CollectDistinctCells(items);
    // Without cells the status stays as it was; AddRoute, by contrast, marks the route new even
    // when it has none.
    if (cells.empty())
        return;
    // Passed by reference through every call, so what AddCell may put there for one cell is seen
    // by the next.
    I_TreeItem* routeItem = nullptr;
    for (CDataCell* cell : cells)
        CheckAndAddCell(cell, routeItem, nullptr);
    OnCellsAdded();
    SetStatus(PROJECT_STATUS_NEW);
}

void CInstrumentRoute::AddRoute(CRoute* route) {
    std::vector<CDataCell*> cells;
    if (route)
        cells = route->GetItems();
    I_TreeItem* routeItem = nullptr;
    for (CDataCell* cell : cells)
        CheckAndAddCell(cell, routeItem, route);
    OnCellsAdded();
    SetStatus(PROJECT_STATUS_NEW);
}

bool CInstrumentRoute::CheckAndAddCell(CDataCell* cell, I_TreeItem*& routeItem, CRoute* route) {
    if (!cell)
        return false;
    const strRouteReport& texts = g_strRouteReport;
    if (!cell->IsRouteMeasurable()) {
        AddResultOk(cell, texts.datacellcantbemeasuredinroute);
        return false;
    }
    if (cell->GetToRoute() == 2) {
        AddResultOk(cell, texts.not_to_route_flag_set);
        return false;
    }
    // Only selection 2 applies the interval; other values take the cell as it is. A cell not yet
    // due can still pass through its alarm when includeAlarmed is set.
    if (selection == 2 && !cell->IsDueForRoute()) {
        if (!includeAlarmed) {
            AddResultOk(cell, texts.interval_not_expired);
            return false;
        }
        I_Db* db = cell->GetDb();
        SeverityRec lowest;
        if (!db || !db->GetLowestSeverityLevel(lowest)) {
            AddResultOk(cell, QStringLiteral("error reading alarm <OK>"));
            return false;
        }
        int32_t level = 0;
        const int32_t severityId = cell->GetSeverityId();
        if (severityId > 0) {
            SeverityRec own;
            if (!db->FindSeverityLevel(severityId, own)) {
                AddResultOk(cell, QStringLiteral("reading alarm err"));
                return false;
            }
            level = own.Severity;
        }
        // A cell without a severity has level 0. If the lowest severity is 1, levels 0 and 1 are
        // refused and 2 goes on to AddCell.
        if (level <= lowest.Severity) {
            AddResultOk(cell, texts.alarm_ok);
            return false;
        }
    }
    return AddCell(cell, routeItem, route);
}

bool CInstrumentRoute::PrependResultsTo(TransferMessageList& list) const {
    list.insert(list.begin(), m_results.begin(), m_results.end());
    return true;
}

int CInstrumentRoute::CountResultsAtLeast(int32_t level) const {
    int count = 0;
    for (const TransferMessage& result : m_results)
        if (result.level >= level)
            ++count;
    return count;
}

void CInstrumentRoute::AddResult(int32_t level, CDataCell* cell, const QString& text) {
    m_results.push_back(TransferMessage{level, text.left(kInstrumentTextMaxChars), cell});
}

bool CommitStoredWork(I_Db* db, QString& failure) {
    failure.clear();
    if (db->CommitTransaction())
        return true;
    // Read before the rollback, which may set the database's last error anew.
    failure = CommitFailureText(db);
    // A failed commit may already have ended the transaction, so only one still open is rolled
    // back.
    if (db->IsInTransaction())
        db->RollbackTransaction();
    return false;
}

QString CommitFailureText(I_Db* db) {
    return db->IsStorageFull() ? IOnlineUnit::DiskFullSaveError() : QStringLiteral("cannot save");
}
