#include "app/dbtools/SyncDlg.h"

#include "app/DbChild.h"
#include "app/MainFrame.h"
#include "app/PallixApp.h"
#include "controls/DlgItemUtils.h"
#include "controls/MyTree.h"
#include "controls/ZebraList.h"
#include "core/FormatString.h"
#include "core/NumberText.h"
#include "core/k220/PhysicalUnit.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrSyncDlg.h"
#include "database/DbList.h"
#include "database/I_Db.h"
#include "model/cells/DataCell.h"
#include "model/tree/Branch.h"
#include "model/tree/TreeCopy.h"
#include "model/tree/TreeItem.h"
#include "platform/ui/GuiThread.h"
#include "platform/ui/MessageBox.h"

#include <QComboBox>
#include <QHeaderView>
#include <QTreeWidget>

#include <algorithm>
#include <chrono>
#include <map>
#include <thread>

using namespace platform::ui;

namespace {

constexpr int IDC_SOURCE_LABEL = 1631;
constexpr int IDC_DEST_LABEL = 1636;

constexpr uint32_t kTab = WS_CHILD | WS_VISIBLE | WS_TABSTOP;

// The template names the controls but places none: the two trees in one row with Compare at
// their right, the list across the dialog, the selection text under it, the buttons at the
// bottom right.
constexpr DialogItem kItems17110[] = {
    {IDC_SOURCE_LABEL, ControlKind::Static, WS_CHILD | WS_VISIBLE, 7, 7, 130, 8, "Source"},
    {CSyncDlg::IDC_SOURCE, ControlKind::ComboBox, kTab | CBS_DROPDOWNLIST, 7, 17, 130, 120, ""},
    {IDC_DEST_LABEL, ControlKind::Static, WS_CHILD | WS_VISIBLE, 143, 7, 130, 8, "Destination"},
    {CSyncDlg::IDC_DESTINATION, ControlKind::ComboBox, kTab | CBS_DROPDOWNLIST, 143, 17, 130, 120, ""},
    {CSyncDlg::IDC_COMPARE, ControlKind::PushButton, kTab, 279, 16, 43, 14, "Compare"},
    {CSyncDlg::IDC_LIST, ControlKind::ListView, kTab, 7, 37, 315, 172, ""},
    {CSyncDlg::IDC_SELECTED, ControlKind::Static, WS_CHILD | WS_VISIBLE, 7, 212, 200, 8, "Selected x of y"},
    {IDOK, ControlKind::PushButton, kTab | BS_DEFPUSHBUTTON, 218, 226, 50, 14, "Synchronize"},
    {IDCANCEL, ControlKind::PushButton, kTab, 272, 226, 50, 14, "Close"},
};
constexpr DialogTemplate kTemplate17110{"Synchronize", 0, 329, 247, "MS Shell Dlg", 8, kItems17110};

constexpr int kCheckColumnWidth = 20;
constexpr int kReadingsColumnWidth = 80;
constexpr int kPathColumnLess = 110;

QString AsciiUpper(QString text) {
    for (QChar& c : text)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - (u'a' - u'A'));
    return text;
}

I_DB_TreeItem* RootOf(const CDataCell* cell) {
    I_Db* db = cell->GetDb();
    return db ? db->GetTreeRoot() : nullptr;
}

// Key to cell over the cells that can be merged; of two with one key the later stays.
std::map<QString, CDataCell*> CellsByKey(I_DB_TreeItem* root) {
    std::vector<CDataCell*> cells;
    CollectTreeCells(root, &cells);
    std::map<QString, CDataCell*> map;
    for (CDataCell* cell : cells)
        if (cell && cell->CanMergeData())
            map[SyncCellKey(cell)] = cell;
    return map;
}

SyncEntry* EntryOf(QTreeWidgetItem* row) {
    return row ? static_cast<SyncEntry*>(row->data(0, Qt::UserRole).value<void*>()) : nullptr;
}

} // namespace

QString SyncCellPath(const CDataCell* cell) {
    const I_TreeItem* parent = cell->GetParent();
    const I_DB_TreeItem* root = RootOf(cell);
    if (!parent || parent == root)
        return cell->GetName();
    const auto* dbParent = dynamic_cast<const I_DB_TreeItem*>(parent);
    if (!dbParent)
        return cell->GetName();
    return dbParent->GetRelativePath(root) + u'\\' + cell->GetName();
}

QString SyncCellKey(const CDataCell* cell) {
    return AsciiUpper(SyncCellPath(cell));
}

BEGIN_MESSAGE_MAP(CSyncDlg, Dialog)
ON_BN_CLICKED(IDC_COMPARE, OnCompare)
ON_BN_CLICKED(IDOK, OnSynchronize)
ON_CBN_SELCHANGE(IDC_SOURCE, OnSelChangeTree)
ON_CBN_SELCHANGE(IDC_DESTINATION, OnSelChangeTree)
END_MESSAGE_MAP()

CSyncDlg::CSyncDlg(I_Db* db, CMainFrame* mainFrame, QWidget* parent)
    : Dialog(&kTemplate17110, parent), m_pDb(db), m_pMainFrame(mainFrame) {}

CSyncDlg::~CSyncDlg() = default;

bool CSyncDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    const strSyncDlg& t = g_strSyncDlg;
    SetWindowText(t.Caption);
    SetDialogItemText(this, IDOK, t.SynchronizeBtn);
    SetDialogItemText(this, IDCANCEL, g_strCommon.Close);
    SetDialogItemText(this, IDC_SOURCE_LABEL, t.SourceTree);
    SetDialogItemText(this, IDC_DEST_LABEL, t.DestTree);
    SetDialogItemText(this, IDC_COMPARE, t.CompareBtn);

    m_pSource = qobject_cast<QComboBox*>(GetDlgItem(IDC_SOURCE));
    m_pDestination = qobject_cast<QComboBox*>(GetDlgItem(IDC_DESTINATION));
    std::vector<I_Db*> databases;
    if (CPallixApp* app = GetPallixApp())
        if (CDbList* list = app->GetDbList())
            databases = list->GetAll();
    // Sorted lists, as the combo boxes keep their items.
    std::stable_sort(databases.begin(), databases.end(), [](I_Db* a, I_Db* b) {
        return QString::compare(a->GetName(), b->GetName(), Qt::CaseInsensitive) < 0;
    });
    for (QComboBox* combo : {m_pSource, m_pDestination}) {
        if (!combo)
            continue;
        for (I_Db* db : databases)
            combo->addItem(db->GetName(), QVariant::fromValue<void*>(db));
    }
    if (m_pSource && m_pSource->count() > 0)
        m_pSource->setCurrentIndex(0);
    if (m_pDestination) {
        const int index = m_pDestination->findData(QVariant::fromValue<void*>(m_pDb));
        m_pDestination->setCurrentIndex(m_pDb ? index : -1);
    }

    m_pList = ReplaceDialogControl(GetDlgItem(IDC_LIST), new ListCtrlZebra(this));
    m_pList->setObjectName(QString::number(IDC_LIST));
    m_pList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pList->setRootIsDecorated(false);
    if (auto* delegate = dynamic_cast<ZebraCellDelegate*>(m_pList->itemDelegate()))
        delegate->SetGridLines(true);
    m_pList->setColumnCount(3);
    m_pList->setHeaderLabels({QString(), g_strCommon.DataCell, g_strCommon.Readings});
    m_pList->header()->setStretchLastSection(false);
    m_pList->setColumnWidth(0, kCheckColumnWidth);
    m_pList->setColumnWidth(1, std::max(0, m_pList->width() - kPathColumnLess));
    m_pList->setColumnWidth(2, kReadingsColumnWidth);
    QObject::connect(m_pList, &QTreeWidget::itemChanged, this, [this] { OnListItemChanged(); });
    QObject::connect(m_pList, &QTreeWidget::itemSelectionChanged, this, [this] { OnListSelectionChanged(); });

    UpdateButtons();
    UpdateSelectionText();
    return true;
}

I_Db* CSyncDlg::ChosenDb(QComboBox* combo) const {
    if (!combo || combo->currentIndex() < 0)
        return nullptr;
    return static_cast<I_Db*>(combo->currentData().value<void*>());
}

void CSyncDlg::UpdateButtons() {
    I_Db* source = ChosenDb(m_pSource);
    I_Db* destination = ChosenDb(m_pDestination);
    EnableDialogItem(this, IDC_COMPARE, source && destination && source != destination);
    EnableDialogItem(this, IDOK, true);
}

void CSyncDlg::UpdateSelectionText() {
    int checked = 0;
    const int rows = m_pList ? m_pList->topLevelItemCount() : 0;
    for (int i = 0; i < rows; ++i)
        if (m_pList->topLevelItem(i)->checkState(0) == Qt::Checked)
            ++checked;
    SetDialogItemText(this, IDC_SELECTED,
                      FormatString(QStringLiteral("%s - %d/%d"), g_strSyncDlg.Selected, checked, rows));
}

void CSyncDlg::OnSelChangeTree() {
    m_bCompared = false;
    m_bFilling = true;
    if (m_pList)
        m_pList->clear();
    m_bFilling = false;
    UpdateButtons();
    UpdateSelectionText();
}

void CSyncDlg::OnListItemChanged() {
    if (!m_bFilling)
        UpdateSelectionText();
}

void CSyncDlg::OnListSelectionChanged() {
    // Selecting a row checks it.
    if (m_bFilling || !m_pList)
        return;
    for (QTreeWidgetItem* row : m_pList->selectedItems())
        if (row->checkState(0) != Qt::Checked)
            row->setCheckState(0, Qt::Checked);
}

bool CSyncDlg::Connect(I_Db* db) {
    if (db->IsConnected() || db->Open(ToHostWindow(HandleOf(this))))
        return true;
    ShowMessageBox(this, FormatString(g_strSyncDlg.Err_ConnectTreeFmt, db->GetName()), QString(), MB_OK);
    return false;
}

void CSyncDlg::OnCompare() {
    Compare();
}

bool CSyncDlg::Compare() {
    I_Db* source = ChosenDb(m_pSource);
    I_Db* destination = ChosenDb(m_pDestination);
    {
        WaitCursor wait;
        m_bFilling = true;
        m_pList->clear();
        m_bFilling = false;
        UpdateButtons();
    }
    if (!source || !destination || !Connect(source) || !Connect(destination))
        return false;
    I_DB_TreeItem* roots[2] = {source->GetTreeRoot(), destination->GetTreeRoot()};
    if (!roots[0] || !roots[1]) {
        ShowMessageBox(this, QStringLiteral("!root ?"), QString(), MB_OK);
        return false;
    }
    Run(&CSyncDlg::CompareTrees, this, QString(), roots, false);
    m_bCompared = true;
    FillList(true);
    UpdateButtons();
    if (m_Results.empty())
        ShowMessageBox(this, g_strSyncDlg.Msg_NoDatForSync, g_strCommon.Info, MB_OK | MB_ICONINFORMATION);
    return true;
}

void CSyncDlg::CompareTrees(ProgressJob* job) {
    auto* roots = static_cast<I_DB_TreeItem**>(job->userData);
    static_cast<CSyncDlg*>(job->arg)->CompareTrees(roots[0], roots[1]);
}

void CSyncDlg::CompareTrees(I_DB_TreeItem* sourceRoot, I_DB_TreeItem* destinationRoot) {
    m_Results.clear();
    m_pSourceRoot = sourceRoot;
    m_pDestinationRoot = destinationRoot;
    SetProgress(0);
    const std::map<QString, CDataCell*> sources = CellsByKey(sourceRoot);
    SetProgress(10);
    const std::map<QString, CDataCell*> destinations = CellsByKey(destinationRoot);
    SetProgress(20);
    for (const auto& [key, cell] : sources) {
        const auto found = destinations.find(key);
        if (found == destinations.end())
            m_Results.push_back({cell, nullptr, 0});
        else if (found->second->GetDataType() == cell->GetDataType() &&
                 k220::UnitsEqual(found->second->GetUnit(), cell->GetUnit()))
            m_Results.push_back({cell, found->second, 0});
    }
    SetProgress(30);
    const size_t n = m_Results.size();
    std::vector<SyncEntry> kept;
    kept.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        SyncEntry& entry = m_Results[i];
        SetInfoTextF(QStringLiteral("%s"), SyncCellPath(entry.source));
        SetProgress(30.0 + 70.0 * double(i) / double(n));
        if (entry.destination) {
            int count = 0;
            if (!entry.source->MergeDataFrom(entry.destination, true, count) || count == 0)
                continue;
            entry.count = count;
        } else {
            uint64_t count = 0;
            entry.source->GetDataCount(count);
            entry.count = int(count);
        }
        kept.push_back(entry);
    }
    m_Results = std::move(kept);
    SetProgress(100);
    SetInfoText(QString());
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
}

void CSyncDlg::FillList(bool checkAll) {
    m_bFilling = true;
    m_pList->clear();
    for (SyncEntry& entry : m_Results) {
        auto* row = new QTreeWidgetItem;
        row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        row->setText(1, SyncCellPath(entry.source));
        row->setText(2, FormatIntGrouped(entry.count));
        row->setData(0, Qt::UserRole, QVariant::fromValue<void*>(&entry));
        row->setCheckState(0, checkAll && entry.destination ? Qt::Checked : Qt::Unchecked);
        m_pList->addTopLevelItem(row);
    }
    m_bFilling = false;
    UpdateSelectionText();
}

void CSyncDlg::OnSynchronize() {
    if (!m_bCompared || m_pList->topLevelItemCount() == 0)
        Compare();
    if (m_Results.empty())
        return;
    m_pSyncDb = ChosenDb(m_pDestination);
    m_pSyncChild = m_pMainFrame && m_pSyncDb ? m_pMainFrame->FindDbChild(m_pSyncDb) : nullptr;
    for (SyncEntry& entry : m_Results)
        entry.checked = entry.done = false;
    for (int i = 0; i < m_pList->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = m_pList->topLevelItem(i);
        if (SyncEntry* entry = EntryOf(row))
            entry->checked = row->checkState(0) == Qt::Checked;
    }
    const size_t before = m_Results.size();
    Run(&CSyncDlg::SynchronizeCells, this, QString(), nullptr, false);
    FillList(false);
    UpdateButtons();
    if (m_pSyncChild)
        PostMsg(m_pSyncChild->GetSafeHwnd(), WM_SYNC_REFRESH, 0, 0);
    const size_t synchronized = before - m_Results.size();
    if (synchronized > 0)
        ShowMessageBox(this,
                       synchronized == 1 ? g_strSyncDlg.Msg_SyncRes1
                                         : FormatString(g_strSyncDlg.Msg_SyncRes, int(synchronized)),
                       g_strCommon.Info, MB_OK | MB_ICONINFORMATION);
}

void CSyncDlg::SynchronizeCells(ProgressJob* job) {
    static_cast<CSyncDlg*>(job->arg)->SynchronizeCells();
}

void CSyncDlg::LinkNewItem(I_DB_TreeItem* parent, I_DB_TreeItem* item) {
    CMyTree* tree = m_pSyncChild ? m_pSyncChild->GetTreeWindow() : nullptr;
    // The tree window reads the children while it paints, so the insertion is its thread's.
    RunOnGui(
        [parent, item, tree] {
            parent->InsertChildSorted(item);
            if (tree)
                tree->AddItem(item);
        },
        true);
}

void CSyncDlg::SynchronizeCells() {
    if (!m_pSyncDb)
        return;
    I_DB_TreeItem* destinationRoot = m_pSyncDb->GetTreeRoot();
    const size_t n = m_Results.size();
    for (size_t i = 0; i < n; ++i) {
        SyncEntry& entry = m_Results[i];
        SetInfoTextF(QStringLiteral("%s"), SyncCellPath(entry.source));
        SetProgress(double(i) / double(n) * 100.0);
        if (!entry.checked)
            continue;
        if (!entry.destination) {
            if (!destinationRoot)
                continue;
            // The source's branches from below its root down to the cell's parent.
            std::vector<CBranch*> branches;
            I_DB_TreeItem* sourceRoot = RootOf(entry.source);
            for (I_TreeItem* item = entry.source->GetParent(); item && item != sourceRoot;
                 item = item->GetParent())
                if (auto* branch = dynamic_cast<CBranch*>(item))
                    branches.insert(branches.begin(), branch);
            I_DB_TreeItem* parent = destinationRoot;
            size_t depth = 0;
            for (; depth < branches.size(); ++depth) {
                I_DB_TreeItem* existing = parent->FindChildBranchByName(branches[depth]->GetName());
                if (!existing)
                    break;
                parent = existing;
            }
            bool failed = false;
            for (; depth < branches.size(); ++depth) {
                CBranch* copy = CopyBranchInto(branches[depth], parent);
                if (!copy || !m_pSyncDb->StoreBranch(copy)) {
                    delete copy;
                    failed = true;
                    break;
                }
                LinkNewItem(parent, copy);
                parent = copy;
            }
            if (failed)
                continue;
            CDataCell* cell = entry.source->CloneInto(m_pSyncDb, parent, false);
            if (!cell || !m_pSyncDb->AddCell(cell)) {
                delete cell;
                continue;
            }
            LinkNewItem(parent, cell);
            entry.destination = cell;
        }
        int count = 0;
        if (entry.source->MergeDataFrom(entry.destination, false, count)) {
            entry.destination->EvaluateAlarms(nullptr, 0, 100);
            entry.done = true;
            entry.source->MergeNotesFrom(entry.destination);
        }
    }
    for (size_t i = n; i-- > 0;)
        if (m_Results[i].done)
            m_Results.erase(m_Results.begin() + std::ptrdiff_t(i));
}
