/*
 * Shows stored and newly attached files in a striped list and holds attachments and removals in
 * memory until a save writes them to the cells. The shared part builds the dialog template, a
 * table model that asks the page for texts, and a base page that routes keys, double clicks and
 * selection changes. On the files page m_entries holds the visible rows and m_deleted the stored
 * items to remove, so every change to the rows is followed by Refresh to bring the model's row
 * count into line. Save works through both vectors, and ForgetUndoneSave puts back the item ids it
 * replaced when the save does not last.
 */
#include "dialogs/cell/CellFileDlg.h"

#include "controls/ListSelection.h"
#include "controls/ZebraList.h"
#include "core/DateTimeText.h"
#include "core/FileUtils.h"
#include "core/FormatString.h"
#include "core/ProgramFolders.h"
#include "core/ProgramTime.h"
#include "core/ShellUtils.h"
#include "core/gui/FileDialogs.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrDataType.h"
#include "dialogs/cell/DataCellDlg.h"
#include "model/cells/DataCell.h"
#include "model/tree/TreePaths.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/MessageBox.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>

#include <algorithm>

using namespace platform::ui;

namespace {

constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kTab = kShown | WS_TABSTOP;

// The buttons are 50 wide with a gap of 4, so their left edges run 7, 61, 115, 169. The captions
// here are replaced during OnInitDialog, except for the export button, which the files page hides.
constexpr DialogItem kItems580[] = {
    {CellFileDlg::IDC_LIST, ControlKind::ListView, kTab | WS_BORDER, 7, 7, 392, 117, ""},
    {CellFileDlg::IDC_ADD, ControlKind::PushButton, kTab, 7, 130, 50, 14, "Add"},
    {CellFileDlg::IDC_DELETE, ControlKind::PushButton, kTab, 61, 130, 50, 14, "Delete"},
    {CellFileDlg::IDC_OPEN, ControlKind::PushButton, kTab, 115, 130, 50, 14, "Edit"},
    {CellFileDlg::IDC_EXPORT, ControlKind::PushButton, kTab, 169, 130, 50, 14, "Export"},
};
constexpr DialogTemplate kTemplate580{"", WS_CHILD, 406, 152, "MS Shell Dlg", 8, kItems580};

// The list takes the width of the rows it is handed; it never grows on its own.
constexpr int kFileListMargin = 10;

} // namespace

const DialogTemplate& CellItemsTemplate() {
    return kTemplate580;
}

// Backslashes become slashes first, so both kinds of separator split the name. "docs\a/b.txt"
// gives "b.txt", while "docs/" and "docs\.." give an empty string that callers must treat as
// having no usable name.
QString SafeItemFileName(const QString& name) {
    QString normalised = name;
    normalised.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString part = normalised.section(QLatin1Char('/'), -1);
    if (part.isEmpty() || part == u"." || part == u"..")
        return {};
    return part;
}

// --- The list ---

QVariant CellItemsModel::data(const QModelIndex& index, int role) const {
    // Roles other than the display text get an invalid value, which leaves fonts, colours and
    // alignment to the view. The test of m_text matters because calling an empty std::function
    // throws.
    if (role != Qt::DisplayRole || !index.isValid() || !m_text)
        return {};
    return m_text(index.row(), index.column());
}

QVariant CellItemsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= m_titles.size())
        return {};
    if (role == Qt::DisplayRole)
        return m_titles[section];
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

void CellItemsModel::SetColumns(const QStringList& titles) {
    beginResetModel();
    m_titles = titles;
    endResetModel();
}

// The model keeps its own count, so it must be told whenever the page's entries grow or shrink. A
// reset also drops the view's selection, and a negative count is taken as 0.
void CellItemsModel::SetRowCount(int rows) {
    beginResetModel();
    m_rows = std::max(0, rows);
    endResetModel();
}

CellItemsList::CellItemsList(CellItemsModel::TextOf text) : m_model(new CellItemsModel(std::move(text))) {
    // A Qt view does not take ownership of the model given to setModel, so the list is made its
    // parent and deletes it.
    m_model->setParent(this);
    SetUpStripedReportView(this, false);
    setModel(m_model);
}

std::vector<int> CellItemsList::SelectedRows() const {
    std::vector<int> rows;
    GetSelectedItems(this, rows);
    return rows;
}

// --- The common page ---

CellItemsPage::CellItemsPage(CDataCellDlg* dialog) : Dialog(&kTemplate580, nullptr), m_dialog(dialog) {}

// The page is only a child of the cell dialog, so cancelling it has to end that outer dialog.
void CellItemsPage::OnCancel() {
    if (m_dialog)
        m_dialog->EndDialog(IDCANCEL);
}

// Both pages look up their buttons before calling this, because the selection signal connected
// here leads to UpdateButtons, which uses the button pointers without a test.
void CellItemsPage::SetUpList() {
    m_list =
        ReplaceDialogControl(GetDlgItem(CellFileDlg::IDC_LIST),
                             new CellItemsList([this](int row, int column) { return RowText(row, column); }));
    m_list->installEventFilter(this);
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { UpdateButtons(); });
    connect(m_list, &QAbstractItemView::doubleClicked, this, [this] { OnDblClk(); });
}

// The filter sees key presses before the list does, and returning true keeps the list from
// handling them as well. Control is tested as one bit, so Ctrl+Shift+A selects everything too.
bool CellItemsPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Delete) {
            OnDelete();
            return true;
        }
        if (key->key() == Qt::Key_A && (key->modifiers() & Qt::ControlModifier)) {
            OnSelectAll();
            return true;
        }
    }
    return Dialog::eventFilter(watched, event);
}

// --- The files page ---

BEGIN_MESSAGE_MAP(CellFileDlg, Dialog)
ON_BN_CLICKED(CellFileDlg::IDC_ADD, OnAdd)
ON_BN_CLICKED(CellFileDlg::IDC_DELETE, OnDelete)
ON_BN_CLICKED(CellFileDlg::IDC_OPEN, OnOpen)
END_MESSAGE_MAP()

CellFileDlg::CellFileDlg(CDataCellDlg* dialog, std::vector<CDataCell*> cells)
    : CellItemsPage(dialog), m_cells(std::move(cells)) {}

bool CellFileDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    // A second initialisation stops here; otherwise it would replace the list again and append the
    // stored files a second time.
    if (m_initialised)
        return true;
    m_add = qobject_cast<QPushButton*>(GetDlgItem(IDC_ADD));
    m_delete = qobject_cast<QPushButton*>(GetDlgItem(IDC_DELETE));
    m_open = qobject_cast<QPushButton*>(GetDlgItem(IDC_OPEN));
    m_add->setText(g_strCommon.Add);
    m_open->setText(g_strCommon.Open);
    m_delete->setText(g_strCommon.Delete);
    GetDlgItem(IDC_EXPORT)->hide();

    SetUpList();
    const bool several = m_cells.size() >= 2;
    // The columns share the width equally after the margin. A list 412 wide gives (412 - 10) / 2 =
    // 201 for two columns, or 134 for three when several cells are shown.
    const int width = (m_list->width() - kFileListMargin) / (several ? 3 : 2);
    QStringList titles{g_strCommon.DateTime, g_strDataType.File};
    if (several)
        titles.push_back(g_strCommon.DataCell);
    m_list->Model()->SetColumns(titles);
    for (int i = 0; i < titles.size(); ++i)
        m_list->setColumnWidth(i, width);

    // Null cells and cells of another data type add no rows. A list that cannot be loaded ends the
    // loop, and the rows gathered before it stay.
    for (CDataCell* cell : m_cells) {
        if (!cell || cell->GetDataType() != 32)
            continue;
        std::vector<FileItemInfo> files;
        if (!cell->LoadFileInfoList(files))
            break;
        for (const FileItemInfo& info : files)
            m_entries.push_back({cell, info, 0, {}});
    }
    Refresh();
    m_list->setFocus(Qt::OtherFocusReason);
    UpdateButtons();
    m_initialised = true;
    return true;
}

// The model may ask for a row that has just gone, so the index is checked against m_entries.
// Column 2 has a heading only when the page holds at least two cells.
QString CellFileDlg::RowText(int row, int column) const {
    if (row < 0 || row >= int(m_entries.size()))
        return {};
    const FileEntry& entry = m_entries[size_t(row)];
    switch (column) {
    case 0:
        return FormatMsDate(entry.info.time);
    case 1:
        return entry.info.name;
    case 2:
        return entry.cell ? GetTreeItemPath(entry.cell, false) : QStringLiteral("##");
    default:
        return QStringLiteral("##");
    }
}

void CellFileDlg::Refresh() {
    m_list->Model()->SetRowCount(int(m_entries.size()));
    m_list->viewport()->update();
}

void CellFileDlg::UpdateButtons() {
    if (!m_list)
        return;
    const size_t selected = m_list->SelectedRows().size();
    m_open->setEnabled(selected == 1);
    m_delete->setEnabled(selected >= 1);
}

void CellFileDlg::GetSelectedRows(std::vector<int>& rows) const {
    GetSelectedItems(m_list, rows);
}

void CellFileDlg::OnAdd() {
    if (m_cells.empty())
        return;
    QStringList paths;
    if (!ShowOpenFilesDialog({QStringLiteral("*")}, paths, this))
        return;
    for (const QString& path : paths) {
        QString name;
        GetPathFileName(path, name);
        FILETIME written{};
        GetFileLastWriteTime(path, written);
        uint64_t size = 0;
        GetFileSize64(path, size);
        // A file of exactly kMaxFileBytes is accepted. A larger one is reported and left out, and
        // the loop goes on with the other chosen files.
        if (size > uint64_t(kMaxFileBytes)) {
            ShowMessageBox(this, FormatString(g_strCommon.fmtToBigFileMaxSizeIsxxxMB, name, 100),
                           g_strCommon.Error, MB_OK);
            continue;
        }
        FileEntry entry;
        // With several cells selected, new files go to the first cell only.
        entry.cell = m_cells.front();
        // Id 0 marks a file that is not stored yet: Save adds it, OnOpen shows its source path,
        // and OnDelete drops it without noting a deletion.
        entry.info.itemId = 0;
        entry.info.time = FileTimeToMs(platform::FileTimeToTicks(written));
        entry.info.name = name;
        entry.changed = 1;
        entry.sourcePath = path;
        m_entries.push_back(entry);
    }
    Refresh();
}

void CellFileDlg::OnDelete() {
    std::vector<int> rows;
    GetSelectedRows(rows);
    // Rows come in ascending order and are erased from the last to the first, so the remaining
    // indexes stay right. With rows 1 and 3 selected, erasing 3 first leaves row 1 where it was.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        const int row = *it;
        if (row < 0 || row >= int(m_entries.size()))
            return;
        if (m_entries[size_t(row)].info.itemId != 0)
            m_deleted.push_back(m_entries[size_t(row)]);
        m_entries.erase(m_entries.begin() + row);
    }
    Refresh();
    // The model reset in Refresh clears the selection without a selectionChanged signal, so the
    // buttons are updated by hand.
    UpdateButtons();
}

void CellFileDlg::OnSelectAll() {
    SelectAllListItems(m_list);
    m_list->viewport()->update();
    UpdateButtons();
}

void CellFileDlg::OnOpen() {
    std::vector<int> rows;
    GetSelectedRows(rows);
    if (rows.size() != 1 || rows.front() < 0 || rows.front() >= int(m_entries.size()))
        return;
    const FileEntry& entry = m_entries[size_t(rows.front())];
    if (!entry.cell)
        return;
    // A stored file exists only as an item of its cell, so it is first written to the temporary
    // folder and then shown there.
    if (entry.info.itemId > 0) {
        // The name comes from the database: only its file-name part is used, so the bytes
        // stay inside the temporary folder.
        const QString name = SafeItemFileName(entry.info.name);
        if (name.isEmpty())
            return;
        const QString target = QDir(GetTempFolder()).filePath(name);
        if (entry.cell->SaveItemDataToFile(entry.info.itemId, target))
            OpenFolderAndSelectItem(target);
        return;
    }
    OpenFolderAndSelectItem(entry.sourcePath);
}

int CellFileDlg::Save() {
    m_addedInSave.clear();
    if (m_cells.empty())
        return 1;
    // Every entry is tried: one file gone since it was chosen must not drop the others.
    bool ok = true;
    for (const FileEntry& entry : m_deleted)
        if (!entry.cell || entry.cell->DeleteBinaryItem(entry.info.itemId) == 0)
            ok = false;
    for (FileEntry& entry : m_entries) {
        if (!entry.changed || !entry.cell)
            continue;
        if (entry.info.itemId <= 0) {
            // The add works on a copy, so a failed one leaves the row unstored and a later save
            // tries it again.
            FileItemInfo info = entry.info;
            if (entry.cell->AddFileItem(info, entry.sourcePath)) {
                // The old id is noted before the next line overwrites it. If row 2 goes from id 0
                // to 57, the pair kept is (2, 0).
                m_addedInSave.emplace_back(&entry - m_entries.data(), entry.info.itemId);
                entry.info.itemId = info.itemId;
            } else {
                ok = false;
            }
        } else if (!entry.cell->UpdateFileInfo(entry.info)) {
            ok = false;
        }
    }
    return ok ? 1 : 0;
}

// The saved pairs name rows by position, so this has to run before rows are removed or reordered.
// Clearing them afterwards makes a second call do nothing.
void CellFileDlg::ForgetUndoneSave() {
    // The items went with the undone save: the files are attached again by the next one.
    for (const auto& [row, itemId] : m_addedInSave)
        if (row < m_entries.size())
            m_entries[row].info.itemId = itemId;
    m_addedInSave.clear();
}

std::unique_ptr<ICellDlgPage> CreateCellFilePage(CDataCellDlg& dialog, CellPageKind kind) {
    (void)kind;
    std::vector<CDataCell*> cells;
    // The page gets its own vector, but the cells in it are not owned and must outlive the page.
    dialog.GetCellsCopy(cells);
    return std::make_unique<CellFileDlg>(&dialog, std::move(cells));
}
