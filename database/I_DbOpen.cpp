// Opening a database: the check of its version and lock, the conversion question and backup,
// the schema upgrade, the building of the tree and its cells from the stored rows, and the
// catalogues; also the two cell-map operations every back-end shares.
#include "core/FormatString.h"
#include "core/I_InfoWnd.h"
#include "core/ParallelFor.h"
#include "core/ProgramVersion.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrCommonDb.h"
#include "core/texts/StrDb.h"
#include "database/DbInfoXml.h"
#include "database/DbTransaction.h"
#include "database/I_Db.h"
#include "database/SecretKeyTexts.h"
#include "database/schema/SchemaTables.h"
#include "database/sqlite/DB_SQLite.h"
#include "model/cells/DataCell.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"
#include "settings/UserGlobalSettings.h"

#include <cfloat>
#include <chrono>
#include <memory>
#include <new>
#include <set>
#include <thread>

namespace {

constexpr int kCurrentVersion = 25;
// Databases last written by this program version hold 0.0 where no speed is set.
constexpr int kZeroSpeedProgramVersion = 301070;

constexpr uint32_t kStyleWarningOk = 48;
constexpr uint32_t kStyleWarningYesNoCancel = 51;
constexpr uint32_t kStyleWarningYesNo = 52;
constexpr int kAnswerYes = 6;
constexpr int kAnswerNo = 7;

// The progress window of the reading of the tree and its cells, which names the step under
// way: a step's own text (its queries often have none) follows the step's, so that a long
// read of a large plant never shows a bare bar.
class StepInfo : public I_InfoWnd {
public:
    explicit StepInfo(I_InfoWnd* shown) : m_Shown(shown) {}
    I_InfoWnd* Window() { return m_Shown ? this : nullptr; }
    void Begin(const QString& step) {
        m_Step = step;
        SetInfoText(QString());
    }
    int SetInfoText(const QString& text) override { return m_Shown ? m_Shown->SetInfoText(Joined(text)) : 0; }
    int SetInfoValue(double percent) override { return m_Shown ? m_Shown->SetInfoValue(percent) : 0; }
    int SetInfoTextAndValue(const QString& text, double percent) override {
        return m_Shown ? m_Shown->SetInfoTextAndValue(Joined(text), percent) : 0;
    }
    int SetTitle(const QString& title) override { return m_Shown ? m_Shown->SetTitle(title) : 0; }
    int ShowMessageBox(const QString& text, const QString& caption, uint32_t style) override {
        return m_Shown ? m_Shown->ShowMessageBox(text, caption, style) : 0;
    }

private:
    QString Joined(const QString& text) const {
        return text.isEmpty() ? m_Step : m_Step + QStringLiteral(" - ") + text;
    }
    I_InfoWnd* m_Shown;
    QString m_Step;
};

void Pause(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Every branch the root reaches, the root included.
void CollectReachable(I_DB_TreeItem* item, std::set<const I_TreeItem*>& reached) {
    reached.insert(item);
    for (uint64_t i = 0; i < item->GetChildCount(); ++i)
        if (auto* child = dynamic_cast<CBranch*>(item->GetChild(i)))
            CollectReachable(child, reached);
}

} // namespace

// --- Cells in the map ---

bool I_Db::AddCell(CDataCell* cell) {
    if (!cell || !InsertCell(cell))
        return false;
    // The cloud threads look cells up under the tree guard while units save.
    auto treeLock = LockTree(); // --- cloud cell guard ---
    m_Cells[cell->GetId()] = cell;
    return true;
}

void I_Db::ForgetCell(CDataCell* cell) {
    if (!cell)
        return;
    auto treeLock = LockTree(); // --- cloud cell guard ---
    const auto it = m_Cells.find(cell->GetId());
    if (it != m_Cells.end() && it->second == cell)
        m_Cells.erase(it);
}

bool I_Db::DeleteCell(CDataCell* cell) {
    if (!cell)
        return false;
    StopOnlineUnitThreads();
    DeleteCellLimitGroups(cell);
    if (!DeleteCellRows(cell))
        return false;
    // A new cell given the freed id would read the deleted cell's cached records as its own.
    const int allRecords = -1;
    DropCachedDynRecords(cell, &allRecords, 1);
    if (I_TreeItem* parent = cell->GetParent())
        parent->RemoveChild(cell);
    {
        auto treeLock = LockTree(); // --- cloud cell guard ---
        auto it = m_Cells.find(cell->GetId());
        if (it != m_Cells.end() && it->second == cell)
            m_Cells.erase(it);
    }
    delete cell;
    return true;
}

// --- Opening ---

bool I_Db::OpenAndCheck(int* code, HostWindow* connectArg, I_InfoWnd* progress) {
    if (!IsConnected() && !Connect(code, connectArg))
        return false;
    return CheckAndLoad(code, progress);
}

QString I_Db::GetProgramVersionText() const {
    if (m_ProgramVersion <= 0)
        return QString();
    return FormatVersionNumber(m_ProgramVersion);
}

QString I_Db::NotReadText() const {
    if (m_bOpenLost)
        return g_strDb.OpenNotReadLost;
    if (m_bOpenReadBusy)
        return g_strDb.OpenNotReadBusy;
    return m_bOpenNotConverted ? g_strDb.OpenNotConverted : g_strDb.OpenNotRead;
}

bool I_Db::CheckAndLoad(int* code, I_InfoWnd* progress) {
    int ownCode = 1;
    if (!code)
        code = &ownCode;
    if (m_pTreeRoot)
        return true;
    m_bOpenReadBusy = false;
    m_bOpenNotConverted = false;
    m_bOpenLost = false;
    // The open waits for another workstation's locks as long as the program's bound, not the
    // server's (a day by default).
    const InfoSaveBound bound(*this);
    const bool loaded = CheckAndLoadBounded(code, progress);
    // A wait that ran out, a connection lost on the way, and on a server any failed statement
    // went to the log only: the user is told once, in plain words, that the database is in use,
    // could not be read or could not be converted.
    const bool logged = GetTypeId() != DB_SQLite::kTypeId && (*code == 5 || *code == 6);
    if (!loaded && *code != 7 && (LockWaitRanOut() || !IsConnected() || logged)) {
        m_bOpenReadBusy = LockWaitRanOut();
        m_bOpenNotConverted = m_bOpenNotConverted && !m_bOpenReadBusy && IsConnected();
        *code = kCodeNotRead;
        // The open's text tells of a lost connection too, naming it.
        m_bOpenLost = ConnectionWasLost();
        ClaimLostNotice();
    }
    return loaded;
}

void I_Db::TellConversionFailure(const QString& line) {
    if (!m_pErr)
        return;
    // On a server the open's one text tells it; the line goes to the log.
    if (GetTypeId() == DB_SQLite::kTypeId)
        m_pErr->ReportFormat(QStringLiteral("%s"), line);
    else
        m_pErr->LogText(line);
}

bool I_Db::CheckAndLoadBounded(int* code, I_InfoWnd* progress) {
    if (progress)
        Pause(10);
    if (m_Version != kCurrentVersion) {
        int version = -1;
        int programVersion = 0;
        int routeFormat = 0;
        // Only a version that was read decides; one that could not be read opens nothing and
        // writes nothing.
        switch (ReadStoredVersion(version, programVersion, routeFormat)) {
        case VersionRead::Failed:
            *code = kCodeNotRead;
            return false;
        case VersionRead::None:
            m_Version = -1;
            break;
        case VersionRead::Read:
            m_Version = version;
            m_ProgramVersion = programVersion;
            m_RouteFormat = routeFormat;
            break;
        }
    }
    if (m_Version > kCurrentVersion) {
        *code = 4;
        return false;
    }
    const bool old = m_Version < kCurrentVersion;
    const int type = GetTypeId();
    if (old && IsOnlineDatabase() != 0 && type != DB_SQLite::kTypeId &&
        g_UserGlobalSettings.IgnoreOnlineLock == 0) {
        QString lock;
        if (!ReadOnlineLock(lock) || !lock.isEmpty()) {
            if (m_pErr)
                m_pErr->ReportFormat(QStringLiteral("%s"),
                                     FormatString(g_strDb.Msg_OpnRunOnlnOldOrvex, GetProgramVersionText()));
            *code = 8;
            return false;
        }
    }
    if (old && CanConvertDatabase() == 0) {
        if (!progress)
            return false;
        progress->ShowMessageBox(g_strCommonDb.MsgDbConvertIsDsbl, g_strCommon.Warning, kStyleWarningOk);
        *code = 4;
        return false;
    }
    if (old) {
        bool backup = false;
        if (type == DB_SQLite::kTypeId) {
            if (progress) {
                const int answer = progress->ShowMessageBox(FormatString(g_strDb.Msg_ConvToNewVer, m_Name),
                                                            g_strCommon.Warning, kStyleWarningYesNoCancel);
                // Only a plain Yes or No converts; a box that was never answered does not.
                if (answer != kAnswerYes && answer != kAnswerNo) {
                    *code = 7;
                    return false;
                }
                backup = answer == kAnswerYes;
            }
        } else if (type != 0 && progress) {
            if (progress->ShowMessageBox(FormatString(g_strDb.Msg_ConvToNewVerNoBckp, m_Name),
                                         g_strCommon.Warning, kStyleWarningYesNo) != kAnswerYes) {
                *code = 7;
                return false;
            }
        }
        if (backup) {
            progress->SetInfoText(g_strDb.BackUpDbInfo);
            if (auto* sqlite = dynamic_cast<DB_SQLite*>(this)) {
                const QString path = GetLocationText();
                if (!CSqliteDb::FileExists(path) || !sqlite->BackupToFile(path + QStringLiteral(".bkp"))) {
                    *code = 0;
                    return false;
                }
            }
            progress->SetInfoText(QString());
        }
    }

    TreeItemRec* treeRows = nullptr;
    CellRec* cellRows = nullptr;
    uint64_t treeCount = 0;
    uint64_t cellCount = 0;
    // Every exit below frees the row arrays.
    struct RowsRelease {
        TreeItemRec*& tree;
        CellRec*& cells;
        ~RowsRelease() {
            delete[] tree;
            delete[] cells;
        }
    } release{treeRows, cellRows};

    // 0 loaded, 1 failed, 2 empty tree.
    auto loadTree = [&]() -> int {
        // Commits of other programs are counted from before the rows are read, afresh while no
        // cell is loaded.
        LookForCommitsElsewhere(m_Cells.empty());
        StepInfo step(progress);
        step.Begin(g_strDb.OpenReadingTree);
        if (!ReadTree(treeRows, treeCount, step.Window(), 10, 20)) {
            *code = 5;
            return 1;
        }
        if (treeCount == 0) {
            *code = 5;
            return 2;
        }
        step.Begin(g_strDb.OpenBuildingTree);
        if (!BuildTreeFromRows(treeRows, treeCount, step.Window(), 20, 40)) {
            *code = 5;
            return 1;
        }
        step.Begin(g_strDb.OpenReadingCells);
        if (!ReadCells(cellRows, cellCount, step.Window(), 40, 60)) {
            *code = 5;
            return 1;
        }
        step.Begin(g_strDb.OpenBuildingCells);
        BuildCellsFromRows(cellRows, cellCount, step.Window(), 60, 80);
        return 0;
    };

    if (old || m_ProgramVersion <= 0) {
        if (progress)
            progress->SetTitle(g_strDb.ConvertVerDiff);
        // A conversion's schema changes and steps may run long on a large database.
        const LongWorkBound longWork(this);
        const bool began = !IsInTransaction() && BeginTransaction();
        // An older file converts all or nothing: the commits inside the path keep this one
        // transaction, and a failure anywhere leaves the file as it was, to convert again at
        // the next open.
        const int storedVersion = m_Version;
        const int storedProgramVersion = m_ProgramVersion;
        const int storedRouteFormat = m_RouteFormat;
        m_bConversionHeld = old && began;
        m_bConversionFailed = false;
        // On a server a table change commits at once: the steps done stay done.
        m_bConversionStepsStored = old && type != DB_SQLite::kTypeId;
        bool ok = CreateOrUpgradeSchema(progress, 0, 100);
        if (!ok && old)
            TellConversionFailure(
                FormatString(u"Conversion of version %d failed: schema upgrade", storedVersion));
        const int loaded = ok || !old ? loadTree() : 1;
        if (loaded == 0) {
            ok = RunConversionSteps(m_Version, progress) && ok;
            if ((ok || !old) && !(m_Version == kCurrentVersion && m_ProgramVersion > 0)) {
                const int number = GetProgramVersionNumber();
                if (WriteVersion(kCurrentVersion, number) == 1) {
                    m_Version = kCurrentVersion;
                    m_ProgramVersion = number;
                    StampUserInfo();
                } else if (old) {
                    ok = false;
                    TellConversionFailure(
                        FormatString(u"Conversion of version %d failed: version stamp", storedVersion));
                }
            }
        }
        ok = ok && !m_bConversionFailed;
        m_bConversionHeld = false;
        m_bConversionStepsStored = false;
        // Only a whole conversion is kept; a commit that fails leaves nothing open either.
        const bool kept = !old || (ok && loaded != 1 && (!began || CommitTransaction()));
        if (!kept) {
            if (began && IsInTransaction())
                RollbackTransaction();
            FreeLoadedData();
            m_Version = storedVersion;
            m_ProgramVersion = storedProgramVersion;
            m_RouteFormat = storedRouteFormat;
            m_bOpenNotConverted = old;
            *code = 5;
            return false;
        }
        // A file of the current version keeps its upgraded schema even when the stamp failed.
        if (!old && began)
            CommitTransaction();
        if (loaded != 0)
            return loaded == 2;
    } else {
        XmlDbInfoParams* info = GetInfoParams();
        // A text that could not be read is no "revision 0": nothing is decided on it. Only a
        // table without a row has no text; a row not read is a failed read.
        int count = -1;
        if (!IsInfoParamsRead() && (LockWaitRanOut() || !CountRows(Tbl_Info, count) || count != 0)) {
            *code = kCodeNotRead;
            return false;
        }
        if (!info || info->DbRevisionVer == 0) {
            DetachSensorFromTree();
            if (info)
                SaveInfoParams(info, [](XmlDbInfoParams& p) { p.DbRevisionVer = 1; });
        }
        // A file of this version made before the owner lookups had their indexes gets them.
        {
            // Building them on a large database is long work: the progress says what it waits for.
            const bool lacking = LacksCellIdIndexes();
            const LongWorkBound longWork(this, lacking);
            if (lacking && progress)
                progress->SetInfoText(QStringLiteral("Create indexes of the cells' owners"));
            CDbTransaction scope(this);
            CreateCellIdIndexes();
            // A commit that fails (no room for them) is rolled back, never left open: the file
            // opens as it is, the indexes only make lookups faster.
            scope.Commit();
            if (lacking && progress)
                progress->SetInfoText(QString());
        }
        const int loaded = loadTree();
        if (loaded != 0)
            return loaded == 2;
    }

    if (progress) {
        progress->SetInfoValue(90);
        Pause(50);
    }
    if (!ReadSubTypes() || !ReadSeverities() || !LoadRoutes() || !ReadSensors() || !ReadTabTemplates()) {
        *code = 6;
        return false;
    }
    if (progress) {
        progress->SetInfoValue(100);
        Pause(50);
    }
    return true;
}

void I_Db::CheckAndLoadWithMessage(CheckAndLoadStep& step, I_InfoWnd* dialog) {
    if (!step.db) {
        step.done = false;
        return;
    }
    step.done = step.db->CheckAndLoad(&step.code, dialog);
    if (!step.done && dialog)
        dialog->ShowMessageBox(step.code == 4              ? g_strDb.CantOpenHighVer
                               : step.code == kCodeNotRead ? step.db->NotReadText()
                                                           : g_strDb.FailToInitilize,
                               g_strCommon.Error, 0);
}

void I_Db::CheckAndLoadWorker(ProgressJob* job) {
    if (!job || !job->userData)
        return;
    auto* step = static_cast<CheckAndLoadStep*>(job->userData);
    CheckAndLoadWithMessage(*step, step->db ? step->db->GetProgressWindow() : nullptr);
}

// --- Building the tree and its cells ---

void I_Db::CreateBranchFromRow(const TreeItemRec* rows, std::vector<CBranch*>& out, uint64_t i) {
    try {
        out[size_t(i)] = new CBranch(this, rows[i]);
    } catch (const std::bad_alloc&) {
        out[size_t(i)] = nullptr;
    }
}

bool I_Db::BuildTreeFromRows(const TreeItemRec* rows, uint64_t count, I_InfoWnd* progress, double from,
                             double to) {
    if (count == 0 || !rows) {
        if (m_pErr)
            m_pErr->ReportFormat(QStringLiteral("Unable to read tree!"));
        return false;
    }
    auto tree = LockTree();
    auto* root = new CBranch(this, rows[0]);
    m_pTreeRoot.reset(root);
    m_TreeItems[root->GetId()] = root;

    std::vector<CBranch*> branches(size_t(count), nullptr);
    std::vector<CBranch*> toStore;
    if (m_ProgramVersion == kZeroSpeedProgramVersion) {
        for (uint64_t i = 1; i < count; ++i) {
            CreateBranchFromRow(rows, branches, i);
            CBranch* branch = branches[size_t(i)];
            if (branch && rows[i].Speed_Hz == 0.0) {
                branch->SetSpeedHz(DBL_MAX);
                toStore.push_back(branch);
            }
        }
    } else if (count - 1 >= 2) {
        ParallelFor(qsizetype(count - 1),
                    [&](qsizetype k) { CreateBranchFromRow(rows, branches, uint64_t(k) + 1); });
    } else if (count == 2) {
        CreateBranchFromRow(rows, branches, 1);
    }
    for (uint64_t i = 1; i < count; ++i)
        if (CBranch* branch = branches[size_t(i)])
            m_TreeItems[branch->GetId()] = branch;

    double value = from;
    for (uint64_t i = 1; i < count; ++i) {
        value += (to - from) / double(count);
        if (progress)
            progress->SetInfoValue(value);
        CBranch* item = FindTreeItem(rows[i].ID);
        CBranch* parent = FindTreeItem(rows[i].Parent);
        if (item && parent)
            parent->InsertChildSorted(item);
    }

    // Branches the root does not reach (a missing parent, their own parent, a cycle) would
    // belong to nobody: they are dropped, their rows stay in the file.
    std::set<const I_TreeItem*> reached;
    CollectReachable(root, reached);
    std::vector<CBranch*> unreached;
    for (auto it = m_TreeItems.begin(); it != m_TreeItems.end();) {
        if (reached.count(it->second) == 0) {
            unreached.push_back(it->second);
            it = m_TreeItems.erase(it);
        } else {
            ++it;
        }
    }
    for (CBranch* branch : unreached)
        if (I_TreeItem* parent = branch->GetParent()) {
            parent->RemoveChild(branch);
            branch->SetParent(nullptr);
        }
    for (CBranch* branch : unreached) {
        std::erase(toStore, branch);
        delete branch;
    }

    for (CBranch* branch : toStore)
        branch->InsertIntoDb();
    RepairSortOrder(root);
    return true;
}

void I_Db::RepairSortOrder(CBranch* branch) {
    if (!branch)
        return;
    for (uint64_t i = 0; i < branch->GetChildCount(); ++i) {
        auto* child = dynamic_cast<I_DB_TreeItem*>(branch->GetChild(i));
        if (!child)
            continue;
        if (child->GetItemKind() == TREE_ITEM_BRANCH)
            RepairSortOrder(static_cast<CBranch*>(child));
        if (i == 0)
            continue;
        const I_TreeItem* previous = branch->GetChild(i - 1);
        if (previous->GetSortId() >= child->GetSortId()) {
            child->SetSortId(previous->GetSortId() + 1);
            if (!child->InsertIntoDb())
                break;
        }
    }
}

void I_Db::CreateCellFromRow(const CellRec* rows, std::vector<CDataCell*>& out, std::atomic<uint64_t>& done,
                             I_InfoWnd* progress, uint64_t count, double start, double span,
                             std::mutex& progressLock, uint64_t i) {
    const CellRec& row = rows[i];
    auto found = m_TreeItems.find(row.Parent);
    if (found == m_TreeItems.end() || !found->second) {
        done.fetch_add(1);
        return;
    }
    CDataCell* cell = nullptr;
    try {
        cell = CreateDataCellFromRow(this, row);
    } catch (const std::bad_alloc&) {
        cell = nullptr;
    }
    if (cell) {
        found->second->InsertChildSorted(cell);
        out[size_t(i)] = cell;
    }
    const uint64_t d = done.fetch_add(1) + 1;
    if (progress && (d % 100 == 0 || d == count)) {
        const double value = double(d) * span / double(count) + start;
        std::lock_guard<std::mutex> lock(progressLock);
        progress->SetInfoValue(value);
    }
}

bool I_Db::BuildCellsFromRows(const CellRec* rows, uint64_t count, I_InfoWnd* progress, double from,
                              double to) {
    if (count == 0 || !rows)
        return true;
    auto tree = LockTree();
    std::vector<CDataCell*> cells(size_t(count), nullptr);
    std::atomic<uint64_t> done{0};
    std::mutex progressLock;
    const double span = to - from;
    if (count == 1)
        CreateCellFromRow(rows, cells, done, progress, count, from, span, progressLock, 0);
    else
        ParallelFor(qsizetype(count), [&](qsizetype i) {
            CreateCellFromRow(rows, cells, done, progress, count, from, span, progressLock, uint64_t(i));
        });
    for (CDataCell* cell : cells)
        if (cell)
            m_Cells[cell->GetId()] = cell;
    return true;
}
