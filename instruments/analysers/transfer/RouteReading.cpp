// Reading a walked analyser route back into the databases its items were made from: every
// measured item through the transfer of its kind into its cell, the notices into the notes of
// machines and points, then the alarms of every cell found.
#include "instruments/analysers/transfer/RouteReading.h"

#include "analyser/buffers/DataBuffer.h"
#include "core/FileUtils.h"
#include "core/FormatString.h"
#include "core/I_InfoWnd.h"
#include "core/StringUtils.h"
#include "core/texts/StrRouteReport.h"
#include "database/DbList.h"
#include "database/I_Db.h"
#include "instruments/analysers/copies/CopyFrame.h"
#include "instruments/analysers/copies/RecordCopies.h"
#include "instruments/analysers/project/ZemoNotices.h"
#include "instruments/analysers/project/ZemoProjects.h"
#include "instruments/analysers/route/RouteScript.h"
#include "model/cells/DataCell.h"
#include "model/tree/Branch.h"
#include "model/tree/TreePaths.h"
#include "settings/UserGlobalSettings.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <thread>

namespace {

// Reading starts in `ReadMeasuredRoute`, which flattens the route tree into a pre-order list and
// takes its items one at a time. An item's setup gives the hash of its database and the id of its
// cell, and its data-type code picks the analyser member that copies the data. Work gathers in one
// open transaction per database, listed in `used` so that every way out after a database was used
// can still commit. Notices and then alarms follow the copies, because the alarm pass evaluates
// the cells the loop collected. The caller's `touched` set is filled only after all closing
// commits succeeded.
constexpr int32_t kMeasurementDepth = 3;
constexpr int32_t kDataTypeIndirect = 35;
constexpr int32_t kDataTypeVornic = 7;

using TransferMember = int (CZemo4ProInstrument::*)(CZemo4RouteItem*, CDataCell*, TransferMessageList&, I_InfoWnd*,
                                                    double, double);

// The transfer of a measurement's data-type code; null for kinds that are not copied.
TransferMember TransferOfDataType(int32_t code) {
    // Codes without a case, such as 5, 8 or 32, give null and the caller copies nothing for them.
    // Code 7 is also absent, because `ReadMeasuredRoute` handles it before asking here. The caller
    // resolves code 35 to its inner type first, so that one needs no case either.
    switch (code) {
    case 1: case 12: case 15: case 17: case 20: case 21: case 53:
        return &CZemo4ProInstrument::TransferStatic;
    case 2: case 14: case 47:
        return &CZemo4ProInstrument::TransferTime;
    case 3:
        return &CZemo4ProInstrument::TransferOrbit;
    case 4: case 13: case 29: case 49: case 54:
        return &CZemo4ProInstrument::TransferSpec;
    case 6:
        return &CZemo4ProInstrument::TransferSpeed;
    case 9:
        return &CZemo4ProInstrument::TransferOrderAnalysis;
    case 10:
        return &CZemo4ProInstrument::TransferAps;
    case 11:
        return &CZemo4ProInstrument::TransferFreqResponse;
    case 16:
        return &CZemo4ProInstrument::TransferCenterLine;
    case 19:
        return &CZemo4ProInstrument::TransferOctave;
    case 22:
        return &CZemo4ProInstrument::TransferCepstrum;
    case 23:
        return &CZemo4ProInstrument::TransferDelvan;
    case 24:
        return &CZemo4ProInstrument::TransferPhaseShift;
    case 25:
        return &CZemo4ProInstrument::TransferRecords;
    case 26:
        return &CZemo4ProInstrument::TransferTemp;
    case 27:
        return &CZemo4ProInstrument::TransferUltrasound;
    case 28:
        return &CZemo4ProInstrument::TransferFilteredOrbit;
    case 30:
        return &CZemo4ProInstrument::TransferThermo;
    case 31:
        return &CZemo4ProInstrument::TransferImage;
    case 33:
        return &CZemo4ProInstrument::TransferSmaxComplex;
    case 34:
        return &CZemo4ProInstrument::TransferDensity;
    default:
        return nullptr;
    }
}

// Sets the database's skip-existing-records flag for one item's step.
class ScopedSkipExisting {
public:
    explicit ScopedSkipExisting(I_Db* db) : m_db(db) { m_db->SetSkipExistingRecords(true); }
    // The flag is set to false, not back to its earlier value, so two of these scopes on one
    // database must not nest: the inner one would end the effect for the outer.
    ~ScopedSkipExisting() { m_db->SetSkipExistingRecords(false); }
    ScopedSkipExisting(const ScopedSkipExisting&) = delete;
    ScopedSkipExisting& operator=(const ScopedSkipExisting&) = delete;

private:
    I_Db* m_db;
};

// For one item's step: the data file that the has-data test loads is the one the copy reads.
class ScopedProbedBuffer {
public:
    // The scope has to span both `HasMeasuredData` and the copy after it, which is why the loop
    // creates it before either of them.
    explicit ScopedProbedBuffer(CZemo4RouteItem* item) : m_item(item) { m_item->KeepProbedBuffer(true); }
    ~ScopedProbedBuffer() { m_item->KeepProbedBuffer(false); }
    ScopedProbedBuffer(const ScopedProbedBuffer&) = delete;
    ScopedProbedBuffer& operator=(const ScopedProbedBuffer&) = delete;

private:
    CZemo4RouteItem* m_item;
};

// The cast is unchecked, so pass only nodes of a route tree. Null stays null, and
// `CollectRouteItems` drops it.
CZemo4RouteItem* AsRouteItem(I_TreeItem* item) {
    return static_cast<CZemo4RouteItem*>(item);
}

I_Db* DatabaseOfHash(uint32_t hash) {
    CDbList* list = GetProgramDbList();
    return list ? list->FindByNameHash(hash) : nullptr;
}

// The root, then every child's items, pre-order.
std::vector<CZemo4RouteItem*> RouteItems(CZemo4RouteItem* root, bool withMeasurements) {
    std::vector<CZemo4RouteItem*> items;
    // A root that is itself a measurement is the whole list, or gives an empty one when
    // measurements are not wanted.
    if (root->GetAuxIntA() == kMeasurementDepth) {
        if (withMeasurements)
            items.push_back(root);
        return items;
    }
    items.push_back(root);
    for (uint64_t i = 0; i < root->GetChildCount(); ++i)
        CollectRouteItems(AsRouteItem(root->GetChild(i)), items, withMeasurements);
    return items;
}

} // namespace

// A parent comes before its children. A machine with one point holding M1 and M2 gives machine,
// point, M1, M2 with measurements, and machine, point without them.
void CollectRouteItems(CZemo4RouteItem* item, std::vector<CZemo4RouteItem*>& items, bool withMeasurements) {
    if (!item)
        return;
    if (item->GetAuxIntA() == kMeasurementDepth) {
        if (withMeasurements)
            items.push_back(item);
        return;
    }
    items.push_back(item);
    for (uint64_t i = 0; i < item->GetChildCount(); ++i)
        CollectRouteItems(AsRouteItem(item->GetChild(i)), items, withMeasurements);
}

int ParseRouteRootDatabaseName(const QString& name, QString& out) {
    out.clear();
    std::vector<QString> tokens;
    TokenizeToVector(name, QStringLiteral("'"), tokens);
    // The name "Route 'Plant'" splits into "Route " and "Plant" and is accepted for the blank that
    // ends the first token. "Route'Plant'" has no such blank and is refused, as is a name with
    // more quoted parts.
    if (tokens.size() == 2 && tokens[0].endsWith(u' ')) {
        out = tokens[1];
        return 1;
    }
    return 0;
}

// Returns the transfers' results combined by OR, so one non-zero copy is enough for a non-zero
// result. 0 means that the read stopped early, that a closing commit failed, or that no copy gave
// anything.
int CZemo4InstrumentRoute::ReadMeasuredRoute(I_InfoWnd* progress, double from, double to, std::set<I_Db*>& touched,
                                             IProjectContentWindow* shown) {
    const strRouteReport& texts = g_strRouteReport;
    ClearResults();
    // A tree that is already loaded is used as it is; `ReadTree` runs only when there is no root
    // yet.
    const bool read = m_root || ReadTree();
    if (!read || !m_root) {
        AddResultError(nullptr, QStringLiteral("route root not found (usb disconected?) - %d - '%s'"), m_root ? 1 : 0,
                       m_errorText);
        return 0;
    }
    CZemo4RouteItem* root = m_root.get();
    std::vector<CZemo4RouteItem*> items;
    if (root->GetAuxIntA() == kMeasurementDepth)
        items.push_back(root);
    else
        items = RouteItems(root, true);

    std::vector<I_TreeItem*> selected;
    // The selection narrows the route only if the setting is 1, a window was passed and something
    // is selected in it; otherwise all items are read. Selecting a point keeps the point and
    // everything below it.
    if (g_UserGlobalSettings.RouteStoreJustSelected == 1 && shown && shown->GetSelectedItems(selected) &&
        !selected.empty()) {
        std::vector<CZemo4RouteItem*> kept;
        for (CZemo4RouteItem* item : items) {
            const bool inSelection = std::any_of(selected.begin(), selected.end(), [item](const I_TreeItem* s) {
                return s == item || item->IsDescendantOf(s);
            });
            if (inSelection)
                kept.push_back(item);
        }
        items.swap(kept);
    }

    QString folder;
    if (!GetProjectFolder(folder)) {
        AddResultError(nullptr, QStringLiteral("routepath not found"));
        return 0;
    }
    if (!PathExists(folder)) {
        AddResultError(nullptr, QStringLiteral("path %s not found. (usb disconected?)"), folder);
        return 0;
    }

    // A failed commit took the values of the items before it: the read is no store, and stops.
    const auto commit = [this](I_Db* db) {
        QString failure;
        if (CommitStoredWork(db, failure))
            return true;
        AddResultError(nullptr, QStringLiteral("%s - '%s'"), failure, db->GetName());
        return false;
    };
    std::vector<I_Db*> used; // in the order first touched
    std::vector<CDataCell*> found;
    // Each database's count of other connections' commits when the read first used it, and the
    // cells whose row a copy read: while the count stays, such a row is still as its cell holds it
    // when the alarm pass comes to it, and is not read again.
    std::map<I_Db*, uint64_t> commitsElsewhereAtStart;
    std::set<const CDataCell*> rowReadByCopy;
    // The cells' cached record indexes still hold what was rolled back.
    const auto forgetFound = [&] {
        for (CDataCell* cell : found)
            cell->ResetDataCache(-1);
    };
    const auto commitAll = [&] {
        bool all = true;
        // `commit(db)` stands before `&& all` so that it runs for every database. The other way
        // round, the first failure would leave the later databases uncommitted.
        for (I_Db* db : used)
            all = commit(db) && all;
        if (!all)
            forgetFound();
        return all;
    };
    const CCommitWatch copyCommits;
    const size_t n = items.size();
    // With `from` 0, `to` 100 and 4 items each item takes 25. The 1.0 for an empty list only
    // avoids dividing by zero, since the loop then does not run.
    const double step = n > 0 ? (to - from) / double(n) : 1.0;
    double position = from;
    int result = 0;
    const QString rootName = root->GetName();
    // The items of one point share their cells' speed ratio.
    const CSpeedRatioScope speedRatios;
    for (size_t i = 0; i < n; ++i) {
        CZemo4RouteItem* item = items[i];
        const k220::MeasSetup& setup = item->Setup();
        // The database is looked up for each item, so one route may spread over several databases.
        I_Db* db = DatabaseOfHash(setup.databaseHash);
        if (!db) {
            QString name;
            // The message names the database when the root's name carries it in quotes, and falls
            // back to the hash otherwise.
            const QString text = ParseRouteRootDatabaseName(rootName, name)
                                     ? FormatString(texts.tree_namefmt_notfound, name)
                                     : FormatString(texts.tree_idfmt_notfound, int32_t(setup.databaseHash));
            AddResultError(nullptr, QStringLiteral("%s - %s"), text, GetTreeItemPath(item, true));
            continue;
        }
        // A database that cannot be opened ends the whole read, while one that is not in the list
        // costs just the item. What earlier items stored is committed before leaving.
        if (!db->IsReady() && !db->Open(nullptr)) {
            AddResultError(nullptr, texts.cant_open_tree, db->GetName());
            commitAll();
            return 0;
        }
        const bool firstUse = std::find(used.begin(), used.end(), db) == used.end();
        if (firstUse)
            used.push_back(db);
        if (!db->IsInTransaction())
            db->BeginTransaction();
        uint64_t commitsElsewhere = 0;
        // If the count cannot be read, the database gets no entry in the map, and the alarm pass
        // then treats none of its rows as known.
        if (firstUse && db->ReadCommitsElsewhere(commitsElsewhere))
            commitsElsewhereAtStart[db] = commitsElsewhere;
        const ScopedSkipExisting skip(db);
        const ScopedProbedBuffer probed(item);
        // The index counts route items, not the items of one database. Item 10 commits the
        // database it belongs to; another database waits until one of its own items falls on a
        // multiple of ten, or for the closing commit.
        if (i % 10 == 0 && db->IsInTransaction()) {
            if (!commit(db)) {
                // The database whose commit failed leaves the list first, so that `commitAll`
                // finishes only the others.
                used.erase(std::find(used.begin(), used.end(), db));
                forgetFound();
                commitAll();
                return 0;
            }
            db->BeginTransaction();
        }
        // Machines and points take their share of the progress but have no cell to copy into.
        if (setup.body.kind != k220::Measurement) {
            position += step;
            continue;
        }
        CDataCell* cell = db->FindCell(setup.treeItemId);
        if (!cell) {
            AddResultWarning(nullptr, texts.fmt_datacell_not_found, setup.treeItemId, GetTreeItemPath(item, true));
            position += step;
            continue;
        }
        // The cell is noted before the test for data, so the alarm pass also evaluates cells whose
        // item was not measured.
        found.push_back(cell);
        if (progress) {
            progress->SetInfoText(FormatString(QStringLiteral("%2.1f%% - %s"), position, GetTreeItemPath(cell, true)));
            progress->SetInfoValue(position);
        }
        if (!item->HasMeasuredData()) {
            position += step;
            continue;
        }
        // The copy's index load and its stores check the cell's row: one read does for the item.
        const CCellRowCheckScope rowChecks(cell);
        // The limits and the kind only read the item's setup: the Vornic copy alone is given one of
        // its own, made before its data file is handed over.
        if (cell->IsStatic())
            ApplyScriptLimits(GetScriptEx(), setup, cell);
        const k220::MeasDefinition& definition = setup.body.measurement.params;
        // A code of 35 only points to the inner type: 35 with inner type 4 goes to `TransferSpec`,
        // just as a plain 4 does.
        const int32_t code = definition.DataType() == kDataTypeIndirect ? definition.InnerType() : definition.DataType();
        if (code == kDataTypeVornic) {
            k220::MeasSetup copy;
            k220::CopyMeasSetup(copy, setup);
            const std::unique_ptr<k220::DataBuffer> buffer(item->LoadDataBuffer());
            result |= CopyVornic(&copy, buffer.get(), cell, m_zemo->GetInstrumentType(), m_results, progress,
                                 position, position + step);
        } else if (const TransferMember transfer = TransferOfDataType(code)) {
            result |= (m_zemo->*transfer)(item, cell, m_results, progress, position, position + step);
        }
        if (rowChecks.RowChecked())
            rowReadByCopy.insert(cell);
        // The copy's report names the commit that failed.
        if (copyCommits.Failed()) {
            forgetFound();
            commitAll();
            return 0;
        }
        position += step;
    }

    ImportNotices();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (!found.empty()) {
        // Within the database's transaction no other connection can commit before the pass ends.
        std::set<const I_Db*> unchangedElsewhere;
        for (const auto& [db, count] : commitsElsewhereAtStart) {
            uint64_t now = 0;
            // The open transaction is part of the condition: without it another connection could
            // commit between this check and the alarm pass.
            if (db->IsInTransaction() && db->ReadCommitsElsewhere(now) && now == count)
                unchangedElsewhere.insert(db);
        }
        // The alarm pass runs on its own scale from 0 to 100 and does not use `from` and `to`.
        // Four cells take 25 each.
        const double share = 100.0 / double(found.size());
        double p = 0.0;
        for (CDataCell* cell : found) {
            if (progress) {
                progress->SetInfoValue(p);
                progress->SetInfoText(GetTreeItemPath(cell, true));
            }
            // Both conditions are needed: a copy in this read has read the row, and no other
            // connection has committed to the database since.
            const bool rowKnown = rowReadByCopy.count(cell) != 0 && unchangedElsewhere.count(cell->GetDb()) != 0;
            const CCellRowCheckScope rowChecks(cell, rowKnown);
            cell->EvaluateAlarms(progress, p, p + share);
            p += share;
        }
    }
    if (!commitAll())
        return 0;
    touched.insert(used.begin(), used.end());
    return result;
}

void CZemo4InstrumentRoute::ImportNotices() {
    QString folder;
    if (!GetProjectFolder(folder) || !m_root)
        return;
    folder += QStringLiteral("/notices");
    std::vector<QString> names;
    if (!ListFilesInFolder(folder, QStringLiteral("Notices_*.txt"), names) || names.empty())
        return;
    // Measurements are left out, as notices belong to machines and points only.
    const std::vector<CZemo4RouteItem*> items = RouteItems(m_root.get(), false);
    for (CZemo4RouteItem* item : items) {
        const k220::MeasSetup& setup = item->Setup();
        I_Db* db = DatabaseOfHash(setup.databaseHash);
        // A missing database or tree item is passed over without a message here.
        I_DB_TreeItem* treeItem = db ? db->FindTreeItem(setup.treeItemId) : nullptr;
        if (!treeItem)
            continue;
        // Number 42 gives "Notices_00042.txt". The name must equal a listed one exactly, including
        // the padding to five digits.
        const QString name = QString::asprintf("Notices_%05d.txt", int(setup.number));
        if (std::find(names.begin(), names.end(), name) != names.end())
            ImportAnalyserNotices(treeItem, folder + u'/' + name);
    }
}
