/*
 * Lists the pictures of the selected image cells and lets the user add, rename, re-date, delete
 * and export them. Added pictures are ImageEntry rows with a source path and no cell, while loaded
 * ones carry their cell and item id; most later steps choose their path by that difference. Edits
 * change m_entries, and deletions of stored pictures gather in m_deleted, until Save writes both
 * to the cells. Save moves the deletions to m_deletedInSave, from where ForgetUndoneSave takes
 * them back if the save is undone. Export reads from the cells at once and does not wait for a
 * save.
 */
#include "dialogs/cell/CellImageDlg.h"

#include "controls/ListSelection.h"
#include "core/DateTimeText.h"
#include "core/FileUtils.h"
#include "core/FormatString.h"
#include "core/ImageGeometry.h"
#include "core/NumberText.h"
#include "core/ProgramFolders.h"
#include "core/ProgramTime.h"
#include "core/ShellUtils.h"
#include "core/gui/FileDialogs.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrExpImp.h"
#include "dialogs/cell/DataCellDlg.h"
#include "dialogs/cell/EditImgDlg.h"
#include "model/cells/DataCell.h"
#include "platform/ui/MessageBox.h"
#include "settings/UserGlobalSettings.h"

#include <QDir>
#include <QImageReader>
#include <QPushButton>

#include <cmath>

using namespace platform::ui;

namespace {

constexpr int kImageListMargin = 20;

// Labels and pattern lists alternate between bars, and a double bar ends the filter.
const QString kImageFilter = QStringLiteral(
    "(*.png; *.bmp; *.jpg; *.jpeg; *.gif;) | *.png; *.bmp; *.jpg; *.jpeg; *.gif; | (*.*)|*.*||");

// A picture name that could lead out of the export folder, or names none, is no file name.
bool UsableExportName(const QString& name) {
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(QLatin1Char('/'));
}

} // namespace

// The result is emptied first, so a cancelled dialog gives an empty list and not the caller's
// former paths.
void ChooseImageFiles(QWidget* parent, QStringList& paths) {
    paths.clear();
    QStringList chosen;
    if (!ShowOpenFilesDialog(parent, kImageFilter, chosen))
        return;
    for (const QString& path : chosen)
        if (FileExists(path))
            paths.push_back(path);
}

// IDC_EDIT is the same button id that the files page uses for opening, as both pages share one
// template.
BEGIN_MESSAGE_MAP(CellImageDlg, Dialog)
ON_BN_CLICKED(CellFileDlg::IDC_ADD, OnAdd)
ON_BN_CLICKED(CellFileDlg::IDC_DELETE, OnDelete)
ON_BN_CLICKED(CellImageDlg::IDC_EDIT, OnEdit)
ON_BN_CLICKED(CellImageDlg::IDC_EXPORT, OnExport)
END_MESSAGE_MAP()

CellImageDlg::CellImageDlg(CDataCellDlg* dialog, std::vector<CDataCell*>* cells)
    : CellItemsPage(dialog), m_cells(cells) {}

bool CellImageDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    // The list is built and the pictures are loaded once; a repeated initialisation must not
    // replace the list and lose unsaved rows.
    if (m_initialised)
        return true;
    m_add = qobject_cast<QPushButton*>(GetDlgItem(CellFileDlg::IDC_ADD));
    m_delete = qobject_cast<QPushButton*>(GetDlgItem(CellFileDlg::IDC_DELETE));
    m_edit = qobject_cast<QPushButton*>(GetDlgItem(IDC_EDIT));
    m_export = qobject_cast<QPushButton*>(GetDlgItem(IDC_EXPORT));
    m_add->setText(g_strCommon.Add);
    m_edit->setText(g_strCommon.Edit);
    m_export->setText(g_strCommon.Export);
    m_delete->setText(g_strCommon.Delete);
    SetUpList();
    if (m_cells && !m_cells->empty())
        BuildColumns();
    // The result is not needed here: when loading is refused, Refresh simply shows whatever
    // m_entries holds.
    LoadImages();
    Refresh();
    UpdateButtons();
    m_initialised = true;
    return true;
}

// Each column carries a kind because its position varies. With one cell there is no cell column,
// so the name (kind 3) stands at index 2; with several it stands at index 3.
void CellImageDlg::BuildColumns() {
    const bool several = m_cells && m_cells->size() >= 2;
    m_columns.clear();
    m_columns.push_back({0, QStringLiteral("#"), 0.08, 0});
    m_columns.push_back({1, g_strCommon.DateTime, 0, 0});
    if (several)
        m_columns.push_back({2, g_strCommon.DataCell, 0, 0});
    m_columns.push_back({3, g_strCommon.Name, 0, 0});
    m_columns.push_back({4, g_strCommon.Size, 0, 0});
    double given = 0;
    int open = 0;
    for (const ImageColumn& column : m_columns) {
        if (column.share > 0)
            given += column.share;
        else
            ++open;
    }
    // Columns without a share split what is left. After 0.08 for the number column, three open
    // columns get 0.92 / 3, about 0.307 each, and four get 0.23. In a list 520 wide, 500 is
    // divided, so the number column takes 40.
    for (ImageColumn& column : m_columns)
        if (column.share <= 0)
            column.share = std::fabs(1.0 - given) / open;
    QStringList titles;
    for (const ImageColumn& column : m_columns)
        titles.push_back(column.title);
    m_list->Model()->SetColumns(titles);
    const int width = m_list->width() - kImageListMargin;
    for (size_t i = 0; i < m_columns.size(); ++i)
        m_list->setColumnWidth(int(i), int(width * m_columns[i].share));
}

int CellImageDlg::LoadImages() {
    if (!m_cells || m_cells->empty())
        return -1;
    // All cells are checked before m_entries is cleared, so one null or non-image cell leaves the
    // present rows untouched.
    for (CDataCell* cell : *m_cells)
        if (!cell || !cell->IsImage())
            return -1;
    m_entries.clear();
    int count = 0;
    for (CDataCell* cell : *m_cells) {
        std::vector<ImageItemInfo> pictures;
        if (!cell->LoadImageInfoList(pictures))
            return -1;
        for (const ImageItemInfo& info : pictures) {
            m_entries.push_back({info.cellId, info.itemId, info.time, info.name, info.width, info.height,
                                 cell, QString(), 0});
            ++count;
        }
    }
    return count;
}

QString CellImageDlg::RowText(int row, int column) const {
    if (row < 0 || row >= int(m_entries.size()) || column < 0 || column >= int(m_columns.size()))
        return {};
    const ImageEntry& entry = m_entries[size_t(row)];
    // The text is chosen by the column's kind, not its index, which keeps it right whether or not
    // the cell column is there.
    switch (m_columns[size_t(column)].kind) {
    case 0:
        return FormatIntGrouped(row + 1);
    case 1:
        return FormatMsTime(entry.time, true);
    case 2:
        // A cell named "Scan" with id 12 shows as "Scan [12]". An added picture belongs to no cell
        // yet and shows a dash.
        return entry.cell ? FormatString(QStringLiteral("%s [%d]"), entry.cell->GetName(), entry.cellId)
                          : QStringLiteral("-");
    case 3:
        return entry.name;
    case 4:
        return FormatString(QStringLiteral("%dx%d px"), entry.width, entry.height);
    default:
        return {};
    }
}

void CellImageDlg::Refresh() {
    m_list->Model()->SetRowCount(int(m_entries.size()));
    m_list->viewport()->update();
}

void CellImageDlg::UpdateButtons() {
    if (!m_list)
        return;
    const size_t selected = m_list->SelectedRows().size();
    m_edit->setEnabled(selected == 1);
    m_delete->setEnabled(selected >= 1);
    m_export->setEnabled(selected >= 1);
}

void CellImageDlg::SelectOnlyRow(int row) {
    SelectListRow(m_list, row);
}

// The size is asked of the reader without decoding the pixels. A file whose format reports no size
// is refused as well as one that cannot be read.
bool CellImageDlg::MakeEntry(const QString& path, const QString& name, double time, ImageEntry& entry) const {
    QImageReader reader(path);
    const QSize size = reader.size();
    if (!reader.canRead() || !size.isValid())
        return false;
    // The fresh entry has ids of -1 and no cell, which marks it as added for OnDelete, OnExport
    // and Save.
    entry = ImageEntry{};
    entry.time = time;
    entry.name = name;
    entry.width = size.width();
    entry.height = size.height();
    entry.sourcePath = path;
    const int maxWidth = g_UserGlobalSettings.MaxPxWidth;
    const int maxHeight = g_UserGlobalSettings.MaxPxHeight;
    // One side over its limit is enough to scale the picture. The entry then shows the reduced
    // size, and resize tells Save to have the file scaled. If no fitting size is found, the full
    // size stays and resize remains 0.
    if (entry.width > maxWidth || entry.height > maxHeight) {
        int width = 0;
        int height = 0;
        if (FitSizeKeepAspect(maxWidth, maxHeight, entry.width, entry.height, width, height)) {
            entry.width = width;
            entry.height = height;
            entry.resize = 1;
        }
    }
    return true;
}

namespace {

// The file title without extension and the last-write time; false when either is missing.
bool ReadPictureFile(const QString& path, QString& title, double& time) {
    QString drive, folder, extension;
    // A path that cannot be split still gets a placeholder title; only an unreadable write time
    // makes the function fail.
    if (!SplitPath(path, drive, folder, title, extension))
        title = QStringLiteral("errSplitPath");
    FILETIME written{};
    if (!GetFileLastWriteTime(path, written))
        return false;
    time = FileTimeToMs(platform::FileTimeToTicks(written));
    return true;
}

} // namespace

void CellImageDlg::OnAdd() {
    if (!m_cells || m_cells->empty())
        return;
    QStringList paths;
    ChooseImageFiles(this, paths);
    if (paths.isEmpty())
        return;
    // A single picture goes through the edit dialog for its name and time, and a failure to read
    // it is reported. Several pictures take both from their files, and the unreadable ones are
    // passed over without a message.
    if (paths.size() == 1) {
        const QString& path = paths.front();
        QString name;
        double time = 0;
        if (!FileExists(path) || !ReadPictureFile(path, name, time))
            return;
        EditImgDlg edit(name, time, g_strCommon.Add, this);
        if (edit.DoModal() != IDOK)
            return;
        ImageEntry entry;
        if (!MakeEntry(path, edit.Name(), edit.Time(), entry)) {
            ShowMessageBox(this, QStringLiteral("Failed to open file ") + path, g_strCommon.Error,
                           MB_OK | MB_ICONERROR);
            return;
        }
        m_entries.push_back(entry);
        Refresh();
        return;
    }
    for (const QString& path : paths) {
        QString name;
        double time = 0;
        ImageEntry entry;
        if (!FileExists(path) || !ReadPictureFile(path, name, time) || !MakeEntry(path, name, time, entry))
            continue;
        m_entries.push_back(entry);
    }
    Refresh();
}

void CellImageDlg::OnEdit() {
    const std::vector<int> rows = m_list->SelectedRows();
    if (rows.size() != 1 || rows.front() < 0 || rows.front() >= int(m_entries.size()))
        return;
    // The reference stays valid across the modal dialog only as long as nothing adds or removes
    // entries meanwhile.
    ImageEntry& entry = m_entries[size_t(rows.front())];
    EditImgDlg edit(entry.name, entry.time, g_strCommon.Edit, this);
    if (edit.DoModal() != IDOK)
        return;
    entry.name = edit.Name();
    entry.time = edit.Time();
    // The number of rows is unchanged, so a repaint is enough; a model reset would lose the
    // selection.
    m_list->viewport()->update();
}

void CellImageDlg::OnDelete() {
    const std::vector<int> rows = m_list->SelectedRows();
    if (rows.empty())
        return;
    const int first = rows.front();
    // Erasing from the last row upwards keeps the smaller indexes valid. Only stored pictures are
    // noted for deletion, since an added one has nothing in a cell to remove.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        const int row = *it;
        if (row < 0 || row >= int(m_entries.size()))
            continue;
        if (m_entries[size_t(row)].itemId > 0)
            m_deleted.push_back(m_entries[size_t(row)]);
        m_entries.erase(m_entries.begin() + row);
    }
    Refresh();
    // The reset in Refresh dropped the selection, so the row that moved into the first gap is
    // selected. Deleting rows 1 and 2 of five selects row 1; deleting the last row, 4, selects row
    // 3.
    if (!m_entries.empty())
        SelectOnlyRow(first < int(m_entries.size()) ? first : int(m_entries.size()) - 1);
    UpdateButtons();
    m_list->viewport()->update();
}

void CellImageDlg::OnSelectAll() {
    // This relies on SelectListRow taking -1 as all rows.
    SelectOnlyRow(-1);
    UpdateButtons();
}

void CellImageDlg::OnExport() {
    const std::vector<int> rows = m_list->SelectedRows();
    if (rows.empty())
        return;
    if (rows.size() > 1) {
        ExportSeveral(rows);
        return;
    }
    const int row = rows.front();
    // The picture data is fetched through its cell, so an added picture that has not been saved
    // cannot be exported.
    if (row < 0 || row >= int(m_entries.size()) || !m_entries[size_t(row)].cell)
        return;
    const ImageEntry& entry = m_entries[size_t(row)];
    QString filter;
    BuildFileTypeFilter(
        {g_strExpImp.ImageFiles, {QStringLiteral("jpg"), QStringLiteral("png"), QStringLiteral("bmp")}},
        filter);
    QString path;
    if (!ShowSaveFileDialogForType(this, entry.name, QStringLiteral("jpg"), filter, path))
        return;
    if (!entry.cell->ExportImageItem(entry.itemId, path))
        ShowMessageBox(this, g_strExpImp.msgImgExpFailed, g_strCommon.Warning, MB_OK | MB_ICONWARNING);
    OpenFolderAndSelectItem(path);
}

void CellImageDlg::ExportSeveral(const std::vector<int>& rows) {
    const QString start = GetExportFolder();
    if (!PathExists(start))
        CreateFolderForEveryone(start);
    QString folder;
    if (!BrowseForFolder(this, folder, start))
        return;
    // One failure does not stop the others. A single message follows at the end, and the folder is
    // opened only when nothing failed.
    bool failed = false;
    for (int row : rows) {
        // Added pictures have no cell and are skipped without counting as failures.
        if (row < 0 || row >= int(m_entries.size()) || !m_entries[size_t(row)].cell)
            continue;
        const ImageEntry& entry = m_entries[size_t(row)];
        // A name with a folder separator would write into another folder: that picture fails.
        if (!UsableExportName(entry.name) ||
            !entry.cell->ExportImageItem(entry.itemId,
                                         folder + QLatin1Char('/') + entry.name + QStringLiteral(".jpg")))
            failed = true;
    }
    if (failed)
        ShowMessageBox(this, g_strExpImp.ImageExportError, g_strCommon.Warning, MB_OK | MB_ICONWARNING);
    else
        ShellOpenPath(folder);
}

// Having no cells counts as a failure, while a page with no rows and no deletions succeeds at
// once.
int CellImageDlg::Save() {
    m_deletedInSave.clear();
    if (!m_cells || m_cells->empty())
        return 0;
    if (m_entries.empty() && m_deleted.empty())
        return 1;
    bool ok = true;
    // With cells 5 and 9 selected, a stored picture of cell 9 is passed over for 5 and rewritten
    // for 9, while an added picture is stored in both.
    for (CDataCell* cell : *m_cells) {
        if (!cell || !cell->IsImage())
            continue;
        for (const ImageEntry& entry : m_entries) {
            const ImageItemInfo info{entry.cellId, entry.itemId, entry.time,
                                     entry.name,   entry.width,  entry.height};
            // An added picture goes into every selected cell, a stored one is rewritten in its
            // own cell only.
            bool done = false;
            if (entry.itemId > 0) {
                if (entry.cellId != cell->GetId())
                    continue;
                // There is no changed flag on these rows, so stored pictures are rewritten whether
                // or not they were edited.
                done = cell->UpdateImageInfo(info);
            } else if (!entry.sourcePath.isEmpty()) {
                done = cell->AddImageFile(info, entry.sourcePath, entry.resize != 0);
            }
            // The work is done before the results are combined, so an earlier failure does not
            // keep later pictures from being tried. An entry with neither an item id nor a source
            // path leaves done false and fails the save.
            ok = ok && done;
        }
    }
    for (const ImageEntry& entry : m_deleted)
        if (!entry.cell || entry.cell->GetId() <= 0 || entry.itemId <= 0 ||
            entry.cell->DeleteBinaryItem(entry.itemId) == 0)
            ok = false;
    // Kept apart until the save is known to stay: one the database undoes deletes them again.
    m_deletedInSave.insert(m_deletedInSave.end(), m_deleted.begin(), m_deleted.end());
    // Emptying the list keeps a following save from deleting the same items twice.
    m_deleted.clear();
    return ok ? 1 : 0;
}

// The restored deletions go in front of any marked since the save. Emptying the second list means
// that another call adds nothing.
void CellImageDlg::ForgetUndoneSave() {
    m_deleted.insert(m_deleted.begin(), m_deletedInSave.begin(), m_deletedInSave.end());
    m_deletedInSave.clear();
}

std::unique_ptr<ICellDlgPage> CreateCellImagePage(CDataCellDlg& dialog, CellPageKind kind) {
    (void)kind;
    // The page works on the dialog's own vector and not on a copy, so that vector must outlive the
    // page.
    return std::make_unique<CellImageDlg>(&dialog, dialog.GetCellsPtr());
}
