/*
 * Lists the balancer files held by the balancing cells among the dialog's cells and keeps
 * additions and deletions in memory until a save. LoadEntries fills m_stored from the cells, and
 * RefreshList turns m_stored and m_added into rows that carry an index and a flag naming their
 * vector. OnAdd and OnDelete change only the vectors, and the rows must be rebuilt after each
 * change because erasing or inserting shifts the indices. Save carries out the deletions first and
 * writes the additions only when no refused deletion remains.
 */
#include "dialogs/cell/CellBalanceDlg.h"

#include "analyser/project/ProjectBalancer.h"
#include "controls/ListSelection.h"
#include "controls/ZebraList.h"
#include "core/DateTimeText.h"
#include "core/FileUtils.h"
#include "core/FormatString.h"
#include "core/ProgramTime.h"
#include "core/TextFiles.h"
#include "core/gui/FileDialogs.h"
#include "core/texts/StrCommon.h"
#include "dialogs/cell/DataCellDlg.h"
#include "model/cells/DataCellTypes.h"
#include "platform/WinTime.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/MessageBox.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>

#include <cstdlib>
#include <set>

using namespace platform::ui;

namespace {

constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kTab = kShown | WS_TABSTOP;

constexpr DialogItem kItems17109[] = {
    {CellBalanceDlg::IDC_LIST, ControlKind::ListView, kTab | WS_BORDER, 7, 7, 392, 118, ""},
    {CellBalanceDlg::IDC_ADD, ControlKind::PushButton, kTab, 7, 131, 50, 14, "Add"},
    {CellBalanceDlg::IDC_DELETE, ControlKind::PushButton, kTab, 61, 131, 50, 14, "Delete"},
};
constexpr DialogTemplate kTemplate17109{"", WS_CHILD, 406, 152, "MS Shell Dlg", 8, kItems17109};

constexpr int kColumnWidth = 130;
const QString kBalancerFilter = QStringLiteral("Zemo4Pro Balancer File (*)|*||");

} // namespace

CellBalanceDlg::CellBalanceDlg(CDataCellDlg* dialog, std::vector<CDataCell*>* cells)
    : Dialog(&kTemplate17109, nullptr), m_dialog(dialog), m_cells(cells) {}

CellBalanceDlg::~CellBalanceDlg() = default;

void CellBalanceDlg::OnCancel() {
    // The page is a child window, so a cancel here ends the surrounding dialog, not just the page.
    if (m_dialog)
        m_dialog->EndDialog(IDCANCEL);
}

bool CellBalanceDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    // The set-up runs once. A second pass would connect the buttons again, and one click would
    // then run OnAdd or OnDelete twice.
    if (m_initialised)
        return true;
    m_initialised = true;
    // 1.
    m_add = qobject_cast<QPushButton*>(GetDlgItem(IDC_ADD));
    m_delete = qobject_cast<QPushButton*>(GetDlgItem(IDC_DELETE));
    m_delete->setText(g_strCommon.Delete);
    m_add->setText(g_strCommon.Add);
    m_add->setVisible(SelectedOne());
    connect(m_add, &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(m_delete, &QPushButton::clicked, this, [this] { OnDelete(); });
    // 2.
    m_list = ReplaceDialogControl(GetDlgItem(IDC_LIST), new ListCtrlZebra(this));
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setRootIsDecorated(false);
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({g_strCommon.DateTime, g_strCommon.Info});
    m_list->header()->resizeSection(0, kColumnWidth);
    m_list->header()->resizeSection(1, kColumnWidth);
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { OnItemChanged(); });
    // 3, 4.
    LoadEntries();
    RefreshList();
    UpdateDeleteButton();
    m_list->viewport()->update();
    m_list->setFocus();
    // 5. The page only lists what is stored.
    m_add->hide();
    m_delete->hide();
    return true;
}

void CellBalanceDlg::LoadEntries() {
    // Only the stored entries are rebuilt from the cells; pending additions and deletions are
    // kept.
    m_stored.clear();
    if (!m_cells)
        return;
    for (CDataCell* cell : *m_cells) {
        // The vector may hold cells of other types, which are passed over.
        auto* balancing = dynamic_cast<CDataCellBalancing*>(cell);
        if (!balancing)
            continue;
        std::vector<BalancingFileInfo> files;
        // A cell whose files cannot be fetched adds no rows, and the remaining cells are still
        // listed.
        if (!balancing->GetBalancingFiles(files))
            continue;
        // The cell pointer goes into each entry because Save deletes through the cell that owns
        // the file. The path stays empty, as only an added entry has a file on disk to read.
        for (const BalancingFileInfo& info : files)
            m_stored.push_back({cell, info, QString()});
    }
}

void CellBalanceDlg::RefreshList() {
    if (!m_list)
        return;
    m_list->clear();
    // The row's data is the entry's place: stored entries first, then the added ones.
    const auto append = [this](const std::vector<BalancingEntry>& entries, bool added) {
        for (size_t i = 0; i < entries.size(); ++i) {
            auto* row = new QTreeWidgetItem(m_list);
            row->setText(0, FormatFileTime(SqlTimestampToFileTime(entries[i].info.Time)));
            row->setText(1, entries[i].info.Note);
            // With three stored and two added entries, the fourth row carries 0 and true and so
            // stands for m_added[0]. OnDelete relies on this pair to find the entry again.
            row->setData(0, Qt::UserRole, qulonglong(i));
            row->setData(1, Qt::UserRole, added);
        }
    };
    append(m_stored, false);
    append(m_added, true);
}

void CellBalanceDlg::UpdateDeleteButton() {
    std::vector<int> rows;
    if (m_list)
        GetSelectedItems(m_list, rows);
    if (m_delete)
        m_delete->setEnabled(!rows.empty());
}

void CellBalanceDlg::OnItemChanged() {
    UpdateDeleteButton();
}

void CellBalanceDlg::OnAdd() {
    // A new file needs one definite owner, so exactly one cell must be present; the entry below
    // takes the front cell.
    if (!SelectedOne())
        return;
    QString path;
    if (!ShowOpenFileDialog(this, QString(), kBalancerFilter, QStringLiteral("*"), path))
        return;
    QString drive, folder, title, extension;
    SplitPath(path, drive, folder, title, extension);
    k220::ProjectBalancer project;
    // Loading serves as the format check, with 0 meaning success. The loaded project is dropped at
    // the end of the method, and Save stores the raw bytes of the file instead.
    const int32_t error = project.Load(drive + folder, title + extension);
    if (error != 0) {
        ShowMessageBox(this,
                       FormatString(u"## %s \r\n Is not a Zemo4Pro balancer File (err:%d)", path, int(error)),
                       g_strCommon.Error, MB_OK | MB_ICONERROR);
        return;
    }
    uint64_t size = 0;
    if (!GetFileSize64(path, size))
        return;
    // The analyser library keeps no time stamp of the project; the file's own time stands in.
    FILETIME written{};
    GetFileLastWriteTime(path, written);
    BalancingEntry entry;
    entry.cell = m_cells->front();
    entry.info.Id = 0;
    entry.info.Time = FileTimeToSqlTimestamp(platform::FileTimeToTicks(written));
    entry.info.Size = int32_t(uint32_t(size));
    entry.info.Instrument = kInstrument;
    entry.info.DataFormat = kDataFormat;
    entry.info.Note = title + extension;
    // Only the path is kept here. The contents are read in Save, so the file must still be in
    // place at that time.
    entry.path = path;
    m_added.push_back(entry);
    RefreshList();
}

void CellBalanceDlg::OnDelete() {
    if (!m_list)
        return;
    // Sets keep the indices unique and ascending, which the backward loops below depend on.
    std::set<size_t> stored, added;
    for (QTreeWidgetItem* row : m_list->selectedItems()) {
        const size_t index = size_t(row->data(0, Qt::UserRole).toULongLong());
        const bool isAdded = row->data(1, Qt::UserRole).toBool();
        const std::vector<BalancingEntry>& list = isAdded ? m_added : m_stored;
        // An index beyond the end of its vector is skipped, since erasing there would be undefined
        // behaviour.
        if (index >= list.size())
            continue;
        (isAdded ? added : stored).insert(index);
    }
    if (stored.empty() && added.empty())
        return;
    // Erasing runs from the highest index down. For indices 1 and 3, entry 3 goes first and 1
    // still points at the right entry; the other way round, 3 would hit its neighbour. An added
    // entry was never written, so it simply disappears.
    for (auto it = added.rbegin(); it != added.rend(); ++it)
        m_added.erase(m_added.begin() + std::ptrdiff_t(*it));
    for (auto it = stored.rbegin(); it != stored.rend(); ++it) {
        // The stored entry is copied before it is erased, because Save still needs its cell and
        // id.
        m_deleted.push_back(m_stored[*it]);
        m_stored.erase(m_stored.begin() + std::ptrdiff_t(*it));
    }
    RefreshList();
    UpdateDeleteButton();
}

bool CellBalanceDlg::SaveStep(int& changed, I_InfoWnd* progress, double from, double to) {
    (void)progress, (void)from, (void)to;
    changed = 0;
    Save();
    // The step fails only while refused deletions are waiting. Additions that could not be read or
    // saved are reported in a message box and do not count here.
    return m_deleted.empty();
}

int CellBalanceDlg::Save() {
    if (!m_cells || m_cells->empty())
        return 0;
    int result = 1;
    // A deletion the database refused stays listed for the next save, and the additions wait
    // for it: they would meet the same lock or the same full disk.
    std::vector<BalancingEntry> refused;
    for (const BalancingEntry& entry : m_deleted) {
        // Without a cell, or with a cell or item id that is not positive, there is no stored item
        // to address. Such an entry lowers the result to 0 but is not kept for another try.
        if (!entry.cell || entry.cell->GetId() <= 0 || entry.info.Id <= 0) {
            result = 0;
            continue;
        }
        if (entry.cell->DeleteBinaryItem(entry.info.Id) == 0) {
            result = 0;
            refused.push_back(entry);
        }
    }
    m_deleted = std::move(refused);
    if (!m_deleted.empty())
        return result;
    for (const BalancingEntry& entry : m_added) {
        uint8_t* data = nullptr;
        uint32_t size = 0;
        QString error;
        if (!ReadWholeFile(entry.path, data, size, error, kMaxFileSize)) {
            ShowMessageBox(this, FormatString(u"Eror reading file %s", entry.path), g_strCommon.Error,
                           MB_OK | MB_ICONERROR);
            continue;
        }
        QString name;
        GetPathFileName(entry.path, name);
        // The cast gives null for a cell of another type; saved is then false and the error
        // message appears.
        auto* balancing = dynamic_cast<CDataCellBalancing*>(entry.cell);
        const bool saved =
            balancing &&
            balancing->SaveBalancingFile(SqlTimestampToSystemTime(entry.info.Time), name,
                                         entry.info.Instrument, entry.info.DataFormat, data, int32_t(size));
        // The buffer belongs to this loop and is released whether or not the save worked.
        std::free(data);
        if (!saved)
            ShowMessageBox(this, FormatString(u"Eror saving balancing file %s", entry.path),
                           g_strCommon.Error, MB_OK | MB_ICONERROR);
    }
    // The list is emptied after one pass, so the later call through SaveBinary does not store the
    // same files twice.
    m_added.clear();
    return result;
}

std::unique_ptr<ICellDlgPage> CreateCellBalancePage(CDataCellDlg& dialog, CellPageKind kind) {
    (void)kind;
    // The page receives a pointer to the dialog's own vector, not a copy, so the vector must
    // outlive the page.
    return std::make_unique<CellBalanceDlg>(&dialog, dialog.GetCellsPtr());
}
