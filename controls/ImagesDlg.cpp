/*
 * Runs two modal dialogs that list images held in a DialogImages, let the user add and delete
 * them, and hand back the id of the chosen one. Changes go to m_images first, then FillList
 * rebuilds the rows and SelectRow restores a selection and refreshes the preview. A row number
 * doubles as the index into m_images, so the list must keep the order of Images(). Shared helpers
 * at the top prepare the list, read its selection and ask for files. Edits stay in m_images until
 * its Save runs.
 */
#include "controls/ImagesDlg.h"

#include "controls/GridLineDelegate.h"
#include "controls/ImagePreview.h"
#include "controls/OneParamDlg.h"
#include "controls/SimpleMenu.h"
#include "controls/SmallDialogParts.h"
#include "core/FormatString.h"
#include "core/gui/FileDialogs.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrIconsDld.h"
#include "platform/ui/DialogTemplate.h"
#include "settings/UserGlobalSettings.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTreeWidget>

using namespace platform::ui;

namespace {

constexpr int IDC_ICON_LIST = 1260;
constexpr int IDC_ICON_PREVIEW = 1262;
constexpr int IDC_NO_ICON = 1264;
constexpr int IDC_MACHINE = 1295;
constexpr int IDC_MP_1D = 1296;
constexpr int IDC_MP_2D = 1297;
constexpr int IDC_MP_3D = 1298;
constexpr int IDC_NONE = 1294;
constexpr int IDC_ICON_ADD = 1259;
constexpr int IDC_DELETE = 1261;
constexpr int IDC_PICTURE_LIST = 1389;
constexpr int IDC_PICTURE_PREVIEW = 1390;
constexpr int IDC_PICTURE_ADD = 1391;
constexpr int kPreviewButtonId = 256;
constexpr int kPictureLargestSide = 1024;

// The menu ids from ID_TYPE_MACHINE to ID_TYPE_MP_3D are four consecutive numbers, one for each
// sub-type from 1 to 4; OnCommand turns an id into a sub-type by subtraction, so a gap would break
// it.
constexpr uint32_t ID_TYPE_NONE = 33290;
constexpr uint32_t ID_TYPE_MACHINE = 33279;
constexpr uint32_t ID_TYPE_MP_3D = 33282;

constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kTab = kShown | WS_TABSTOP;
constexpr uint32_t kList = kTab | WS_BORDER;

constexpr DialogItem kItems421[] = {
    {IDC_ICON_LIST, ControlKind::ListView, kList, 7, 7, 243, 208, ""},
    {IDOK, ControlKind::PushButton, kTab | BS_DEFPUSHBUTTON, 259, 7, 50, 14, "OK"},
    {IDCANCEL, ControlKind::PushButton, kTab, 259, 23, 50, 14, "Cancel"},
    {IDC_ICON_PREVIEW, ControlKind::Static, kShown | SS_ETCHEDFRAME, 259, 45, 50, 54, ""},
    {IDC_NO_ICON, ControlKind::PushButton, kTab, 259, 107, 50, 14, "No icon"},
    {IDC_MACHINE, ControlKind::PushButton, kTab, 259, 128, 50, 14, "Machine"},
    {IDC_MP_1D, ControlKind::PushButton, kTab, 260, 144, 15, 14, "#1D"},
    {IDC_MP_2D, ControlKind::PushButton, kTab, 277, 144, 15, 14, "#2D"},
    {IDC_MP_3D, ControlKind::PushButton, kTab, 294, 144, 15, 14, "#3D"},
    {IDC_NONE, ControlKind::PushButton, kTab, 259, 161, 50, 14, "None"},
    {IDC_ICON_ADD, ControlKind::PushButton, kTab, 259, 183, 50, 14, "#Add"},
    {IDC_DELETE, ControlKind::PushButton, kTab, 259, 200, 50, 14, "Delete"},
};
constexpr DialogTemplate kTemplate421{"Icon Setting", 0, 316, 222, "MS Shell Dlg", 8, kItems421};

// This list carries LVS_SINGLESEL and the icon list does not, so the icon dialog's methods must
// cope with several selected rows. The preview item lacks WS_VISIBLE: it only lends its geometry
// to the button created in OnInitDialog.
constexpr DialogItem kItems499[] = {
    {IDC_PICTURE_LIST, ControlKind::ListView, kList | LVS_SINGLESEL, 7, 7, 171, 169, ""},
    {IDOK, ControlKind::PushButton, kTab | BS_DEFPUSHBUTTON, 194, 7, 50, 14, "OK"},
    {IDCANCEL, ControlKind::PushButton, kTab, 194, 23, 50, 14, "Cancel"},
    {IDC_PICTURE_PREVIEW, ControlKind::Static, WS_CHILD, 187, 53, 64, 77, ""},
    {IDC_PICTURE_ADD, ControlKind::PushButton, kTab, 194, 146, 50, 14, "#Add"},
    {IDC_DELETE, ControlKind::PushButton, kTab, 194, 162, 50, 14, "Delete"},
};
constexpr DialogTemplate kTemplate499{"Select Image", 0, 258, 183, "MS Shell Dlg", 8, kItems499};

const QString kImageFilter =
    QStringLiteral("Image files (*.png; *.bmp; *.jpg; *.jpeg; *.gif; *.ico;) | *.png; "
                   "*.bmp; *.jpg; *.jpeg; *.gif; *.ico; | All Files (*.*)|*.*||");

void PrepareList(QTreeWidget* list, QObject* filter, const QStringList& headers) {
    list->setHeaderLabels(headers);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setItemDelegate(new GridLineDelegate(list));
    list->setAllColumnsShowFocus(true);
    // Mouse events reach a scroll area's viewport and key events the list itself, so the filter
    // has to sit on both.
    list->viewport()->installEventFilter(filter);
    list->installEventFilter(filter);
}

// The list's client width before it is first shown: inside its frame.
int ClientWidth(const QTreeWidget* list) {
    return list->contentsRect().width();
}

// Numbers outside 1 to 4 read as no type, the same rule by which ShowSubTypeMenu ticks its first
// entry.
QString SubTypeText(int subType) {
    switch (subType) {
    case 1:
        return g_strIconsDld.Type_Machine;
    case 2:
        return g_strIconsDld.Type_MP_1D;
    case 3:
        return g_strIconsDld.Type_MP_2D;
    case 4:
        return g_strIconsDld.Type_MP_3D;
    default:
        return g_strIconsDld.Type_None;
    }
}

QString SizeText(const QImage& bitmap) {
    return FormatString("%dx%d px", bitmap.width(), bitmap.height());
}

void SetText(Dialog& dialog, int id, const QString& text) {
    if (QWidget* item = dialog.GetDlgItem(id))
        SetWindowTextOf(item, text);
}

void ShowItem(Dialog& dialog, int id, bool shown) {
    if (QWidget* item = dialog.GetDlgItem(id))
        item->setVisible(shown);
}

// Rows come back in ascending order, so front() is the topmost selected one; the icon preview and
// both OnDelete methods depend on that.
std::vector<int> SelectedRowsOf(QTreeWidget* list) {
    std::vector<int> rows;
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        if (list->topLevelItem(row)->isSelected())
            rows.push_back(row);
    return rows;
}

// Asks for image files and adds them; one warning names those that did not decode.
void AddChosenFiles(Dialog& dialog, DialogImages& images) {
    QStringList paths;
    ShowOpenFilesDialog(&dialog, kImageFilter, paths);
    const QStringList refused = images.AddFiles(paths);
    if (!refused.isEmpty())
        ShowWarning(dialog, FormatString(g_strCommon.InvalidValue_Fmt, refused.join(QStringLiteral(", "))));
}

// The first value of at least 1 wins: the caller's, then the user setting, then 128. A call with 0
// while the setting is 64 gives 64; with the setting at 0 it gives 128.
int LargestIconSide(int given) {
    if (given >= 1)
        return given;
    return g_UserGlobalSettings.MaxTreeIcoSize >= 1 ? g_UserGlobalSettings.MaxTreeIcoSize : 128;
}

} // namespace

// The icon dialog ----------------------------------------------------------------------------

ImagesDlg::ImagesDlg(QWidget* parent, I_Db* db, IIconTreeWindow* treeWindow, int32_t* iconId,
                     bool defaultsMode, QString caption, int largestSide)
    : Dialog(&kTemplate421, parent), m_db(db), m_pIconId(iconId), m_defaultsMode(defaultsMode),
      m_caption(std::move(caption)), m_images(db, treeWindow, 1, LargestIconSide(largestSide)) {}

ImagesDlg::~ImagesDlg() = default;

BEGIN_MESSAGE_MAP(ImagesDlg, Dialog)
ON_BN_CLICKED(IDC_ICON_ADD, OnAdd)
ON_BN_CLICKED(IDC_DELETE, OnDelete)
ON_BN_CLICKED(IDC_NO_ICON, OnNoIcon)
ON_BN_CLICKED(IDC_MACHINE, OnMachine)
ON_BN_CLICKED(IDC_MP_1D, OnMp1D)
ON_BN_CLICKED(IDC_MP_2D, OnMp2D)
ON_BN_CLICKED(IDC_MP_3D, OnMp3D)
ON_BN_CLICKED(IDC_NONE, OnNone)
END_MESSAGE_MAP()

QTreeWidget* ImagesDlg::List() const {
    return qobject_cast<QTreeWidget*>(GetDlgItem(IDC_ICON_LIST));
}

bool ImagesDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    SetWindowText(m_caption.isEmpty() ? g_strIconsDld.WndCpt : m_caption);
    SetOkCancelTexts(*this);
    SetText(*this, IDC_NO_ICON, g_strIconsDld.NoIco);
    SetText(*this, IDC_MACHINE, g_strIconsDld.Type_Machine);
    SetText(*this, IDC_MP_1D, g_strIconsDld.Type_MP_1D);
    SetText(*this, IDC_MP_2D, g_strIconsDld.Type_MP_2D);
    SetText(*this, IDC_MP_3D, g_strIconsDld.Type_MP_3D);
    SetText(*this, IDC_NONE, g_strIconsDld.Type_None);
    SetText(*this, IDC_ICON_ADD, g_strIconsDld.Add);
    SetText(*this, IDC_DELETE, g_strIconsDld.Delete);
    ShowItem(*this, IDC_NO_ICON, !m_defaultsMode);
    for (int id : {IDC_MACHINE, IDC_MP_1D, IDC_MP_2D, IDC_MP_3D, IDC_NONE})
        ShowItem(*this, id, m_defaultsMode);

    QTreeWidget* list = List();
    PrepareList(list, this, {g_strIconsDld.Name, g_strIconsDld.Type, g_strIconsDld.Size});
    const int third = ClientWidth(list) / 3;
    list->setColumnWidth(0, third);
    list->setColumnWidth(1, third);
    list->setColumnWidth(2, third - 20);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(list, &QWidget::customContextMenuRequested, this, [this] { ShowSubTypeMenu(); });
    QObject::connect(list, &QTreeWidget::itemSelectionChanged, this, [this] { UpdatePreview(); });

    m_canvas = new CMyCanvas(this);
    if (QWidget* placeholder = GetDlgItem(IDC_ICON_PREVIEW))
        m_canvas->setGeometry(placeholder->geometry());
    m_canvas->show();
    m_canvas->ShowImage(nullptr);

    const bool read = m_images.Load();
    FillList();
    // An id of 0 or below leaves nothing selected; a positive id that is not in the list falls
    // back to row 0.
    if (read && *m_pIconId > 0 && m_images.Count() > 0) {
        const int row = m_images.RowOfId(*m_pIconId);
        SelectRow(row >= 0 ? row : 0);
    }
    // Needed when the branch above is skipped, since FillList itself raises no selection signal.
    UpdatePreview();
    return true;
}

void ImagesDlg::FillList() {
    QTreeWidget* list = List();
    // Keeps itemSelectionChanged from firing while the rows are being replaced. The old selection
    // is gone afterwards and no slot has been told; restoring it is up to the caller.
    const QSignalBlocker quiet(list);
    list->clear();
    for (const auto& image : m_images.Images()) {
        auto* item =
            new QTreeWidgetItem({image->rec.Name, SubTypeText(image->rec.SubType), SizeText(image->bitmap)});
        item->setData(0, Qt::UserRole, image->rec.Id);
        list->addTopLevelItem(item);
    }
}

// A row without an item, such as -1 or row 0 of an empty list, clears the selection and the
// preview.
void ImagesDlg::SelectRow(int row) {
    QTreeWidget* list = List();
    list->clearSelection();
    if (QTreeWidgetItem* item = list->topLevelItem(row)) {
        item->setSelected(true);
        // NoUpdate moves the current row for keyboard use without touching the selection just
        // made.
        list->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
    }
    // Called directly because no selection signal comes when nothing was selected before and no
    // item exists for the row.
    UpdatePreview();
}

std::vector<int> ImagesDlg::SelectedRows() const {
    return SelectedRowsOf(List());
}

void ImagesDlg::UpdatePreview() {
    if (!m_canvas)
        return;
    const std::vector<int> rows = SelectedRows();
    const DlgImage* image = rows.empty() ? nullptr : m_images.At(rows.front());
    m_canvas->ShowImage(image ? &image->bitmap : nullptr);
}

void ImagesDlg::OnAdd() {
    AddChosenFiles(*this, m_images);
    FillList();
    SelectRow(m_images.Count() - 1);
}

void ImagesDlg::OnDelete() {
    const std::vector<int> rows = SelectedRows();
    if (rows.empty())
        return;
    m_images.DeleteRows(rows);
    FillList();
    // Selects the row above the topmost deleted one: deleting rows 2 and 4 selects row 1, deleting
    // row 0 selects the new row 0. The inner max keeps the upper bound from dropping to -1 when
    // the list is empty, as std::clamp requires its bounds in order.
    SelectRow(std::clamp(rows.front() - 1, 0, std::max(0, m_images.Count() - 1)));
}

void ImagesDlg::SetSubType(int subType, bool fromButton) {
    QTreeWidget* list = List();
    // Selection and scroll position are both read first because FillList discards them.
    const std::vector<int> rows = SelectedRows();
    const int top = list->verticalScrollBar()->value();
    // A type is set only for exactly one selected row; with none or several the list is merely
    // refilled.
    if (rows.size() == 1)
        m_images.SetSubType(rows.front(), subType);
    FillList();
    if (rows.size() == 1)
        SelectRow(rows.front());
    // SelectRow may scroll the list through setCurrentItem, so a button click puts the old
    // position back last.
    if (fromButton)
        list->verticalScrollBar()->setValue(top);
}

bool ImagesDlg::OnCommand(int id, int code) {
    if (id == int(ID_TYPE_NONE) || (id >= int(ID_TYPE_MACHINE) && id <= int(ID_TYPE_MP_3D))) {
        // Id 33281 becomes 33281 - 33279 + 1 = 3; ID_TYPE_NONE lies outside that run and is mapped
        // to 0 by itself.
        SetSubType(id == int(ID_TYPE_NONE) ? 0 : id - int(ID_TYPE_MACHINE) + 1, false);
        return true;
    }
    return Dialog::OnCommand(id, code);
}

// Only builds and shows the menu; the chosen entry is carried out in OnCommand through its id.
void ImagesDlg::ShowSubTypeMenu() {
    const std::vector<int> rows = SelectedRows();
    if (rows.size() != 1)
        return;
    const int current = m_images.At(rows.front())->rec.SubType;
    CPopupMenu menu(this);
    menu.AppendItem(g_strIconsDld.Type_None, ID_TYPE_NONE, 1, 1, current < 1 || current > 4);
    const QString texts[] = {g_strIconsDld.Type_Machine, g_strIconsDld.Type_MP_1D, g_strIconsDld.Type_MP_2D,
                             g_strIconsDld.Type_MP_3D};
    for (int subType = 1; subType <= 4; ++subType)
        menu.AppendItem(g_strIconsDld.SetAs + texts[subType - 1], ID_TYPE_MACHINE + uint32_t(subType - 1), 1,
                        1, current == subType);
    menu.TrackAtCursor();
}

void ImagesDlg::Rename(int row) {
    DlgImage* image = m_images.At(row);
    if (!image)
        return;
    OneParamDlg dialog(g_strCommon.Name, g_strIconsDld.Name + QLatin1Char(':'), image->rec.Name, this);
    if (dialog.DoModal() != IDOK)
        return;
    image->rec.Name = dialog.m_Text;
    FillList();
    SelectRow(row);
}

void ImagesDlg::OnOK() {
    // Saving precedes reading the id, so the caller gets the id the record holds after the save.
    if (m_images.HasChanges())
        m_images.Save();
    const std::vector<int> rows = SelectedRows();
    // Without a selection the caller's id stays, except that any negative value becomes -1: 7
    // stays 7, -5 turns into -1.
    if (!rows.empty())
        *m_pIconId = m_images.At(rows.front())->rec.Id;
    else if (*m_pIconId < 0)
        *m_pIconId = -1;
    Dialog::OnOK();
}

// Ends through the base OnOK; ImagesDlg::OnOK would replace the 0 with the id of a selected row.
void ImagesDlg::OnNoIcon() {
    m_images.Save();
    *m_pIconId = 0;
    Dialog::OnOK();
}

bool ImagesDlg::eventFilter(QObject* watched, QEvent* event) {
    QTreeWidget* list = List();
    if (list && watched == list->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        QTreeWidgetItem* item = list->itemAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        // A double click on a row renames it in defaults mode and otherwise acts as OK. On empty
        // space it does nothing, yet is still consumed.
        if (item) {
            const int row = list->indexOfTopLevelItem(item);
            if (m_defaultsMode)
                Rename(row);
            else
                OnOK();
        }
        return true;
    }
    // Gives the Delete key the same path as the button; returning true keeps the list from
    // handling the key too.
    if (list && watched == list && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        OnDelete();
        return true;
    }
    return Dialog::eventFilter(watched, event);
}

// The picture dialog -------------------------------------------------------------------------

ImageListDlg::ImageListDlg(QWidget* parent, I_Db* db, QString caption, int32_t selectedId,
                           IIconTreeWindow* treeWindow)
    : Dialog(&kTemplate499, parent), m_caption(std::move(caption)), m_selectedId(selectedId),
      m_images(db, treeWindow, 2, kPictureLargestSide) {}

ImageListDlg::~ImageListDlg() = default;

BEGIN_MESSAGE_MAP(ImageListDlg, Dialog)
ON_BN_CLICKED(IDC_PICTURE_ADD, OnAdd)
ON_BN_CLICKED(IDC_DELETE, OnDelete)
END_MESSAGE_MAP()

QTreeWidget* ImageListDlg::List() const {
    return qobject_cast<QTreeWidget*>(GetDlgItem(IDC_PICTURE_LIST));
}

bool ImageListDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    SetWindowText(m_caption);
    SetOkCancelTexts(*this);
    SetText(*this, IDC_PICTURE_ADD, g_strCommon.Add);
    SetText(*this, IDC_DELETE, g_strCommon.Delete);
    QTreeWidget* list = List();
    PrepareList(list, this, {g_strIconsDld.Name, g_strIconsDld.Size});
    const int width = ClientWidth(list);
    list->setColumnWidth(0, int(width * 0.6));
    list->setColumnWidth(1, int(width * 0.4) - 20);
    QObject::connect(list, &QTreeWidget::itemSelectionChanged, this, [this] { OnSelectionChanged(); });

    m_images.Load();
    FillList();
    m_preview = new CMyImageButton(this);
    m_preview->setObjectName(QString::number(kPreviewButtonId));
    if (QWidget* placeholder = GetDlgItem(IDC_PICTURE_PREVIEW))
        m_preview->setGeometry(placeholder->geometry());
    m_preview->show();
    // A negative id means row 0. An id that is not listed gives no valid row, so nothing is
    // selected and OK is disabled.
    SelectRow(m_selectedId < 0 ? 0 : m_images.RowOfId(m_selectedId));
    list->setFocus();
    // As in MFC, false says that the focus has already been set, here to the list.
    return false;
}

void ImageListDlg::FillList() {
    QTreeWidget* list = List();
    const QSignalBlocker quiet(list);
    list->clear();
    for (const auto& image : m_images.Images()) {
        auto* item = new QTreeWidgetItem({image->rec.Name, SizeText(image->bitmap)});
        item->setData(0, Qt::UserRole, image->rec.Id);
        list->addTopLevelItem(item);
    }
}

void ImageListDlg::SelectRow(int row) {
    QTreeWidget* list = List();
    list->clearSelection();
    if (QTreeWidgetItem* item = list->topLevelItem(row)) {
        item->setSelected(true);
        list->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
        list->scrollToItem(item);
    }
    OnSelectionChanged();
}

void ImageListDlg::OnSelectionChanged() {
    const std::vector<int> rows = SelectedRowsOf(List());
    const DlgImage* image = rows.size() == 1 ? m_images.At(rows.front()) : nullptr;
    if (m_preview)
        m_preview->SetImage(image ? &image->bitmap : nullptr);
    if (QWidget* ok = GetDlgItem(IDOK))
        ok->setEnabled(!rows.empty());
}

void ImageListDlg::OnAdd() {
    const int before = m_images.Count();
    AddChosenFiles(*this, m_images);
    // A grown count shows that something was added, at the end of the list. If nothing was,
    // m_lastAdded keeps pointing at the image of an earlier round.
    if (m_images.Count() > before)
        m_lastAdded = m_images.Images().back().get();
    FillList();
    // Finds the row by address; with no image added so far in this dialog, row stays -1 and the
    // selection is cleared.
    int row = -1;
    for (int i = 0; i < m_images.Count(); ++i)
        if (m_images.At(i) == m_lastAdded)
            row = i;
    SelectRow(row);
    List()->setFocus();
}

void ImageListDlg::OnDelete() {
    const std::vector<int> rows = SelectedRowsOf(List());
    if (rows.empty())
        return;
    // Has to precede DeleteRows: afterwards m_lastAdded could point to a destroyed image, whose
    // address a later one might reuse and so match in OnAdd.
    for (int row : rows)
        if (m_images.At(row) == m_lastAdded)
            m_lastAdded = nullptr;
    m_images.DeleteRows(rows);
    FillList();
    SelectRow(std::clamp(rows.front() - 1, 0, std::max(0, m_images.Count() - 1)));
}

void ImageListDlg::OnOK() {
    m_images.Save();
    const std::vector<int> rows = SelectedRowsOf(List());
    // Overwrites the id given to the constructor, so GetSelectedId tells the choice after OK and
    // still the initial id after Cancel.
    m_selectedId = rows.empty() ? 0 : m_images.At(rows.front())->rec.Id;
    Dialog::OnOK();
}

// Only double clicks are handled here; the Delete key passes on to the base class.
bool ImageListDlg::eventFilter(QObject* watched, QEvent* event) {
    QTreeWidget* list = List();
    if (list && watched == list->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        OnOK();
        return true;
    }
    return Dialog::eventFilter(watched, event);
}
