// The open-database dialog's list: its template, filling, order, selection and keys.
#include "app/DbChild.h"
#include "app/MainFrame.h"
#include "app/PallixApp.h"
#include "app/dbtools/OpenDbDlg.h"
#include "app/dbtools/OpenDbDlgParts.h"
#include "controls/DlgItemUtils.h"
#include "core/NumberText.h"
#include "core/TickSource.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrOpenDbDlg.h"
#include "database/DbList.h"
#include "database/I_Db.h"
#include "platform/ui/App.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTreeWidget>

#include <algorithm>

using namespace platform::ui;
using namespace opendbdlg;

namespace {

constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kButton = kShown | WS_TABSTOP;

constexpr DialogItem kItems9[] = {
    {IDC_DB_LIST, ControlKind::ListView, kButton | WS_BORDER, 7, 7, 317, 202, ""},
    {IDOK, ControlKind::PushButton, kButton | BS_DEFPUSHBUTTON, 330, 7, 88, 14, "Open"},
    {IDC_ADD, ControlKind::PushButton, kButton, 330, 42, 88, 14, "Add to List"},
    {IDC_REMOVE, ControlKind::PushButton, kButton, 330, 62, 88, 14, "Remove from List"},
    {IDC_SET_DEFAULT, ControlKind::PushButton, kButton, 330, 82, 88, 14, "Set as default"},
    {IDC_IMPORT_MDB, ControlKind::PushButton, kButton, 330, 101, 88, 14, "Import MDB"},
    {IDC_IMPORT_SQL, ControlKind::PushButton, kButton, 330, 119, 88, 14, "Import SQL"},
    {IDC_DELETE, ControlKind::PushButton, kButton, 330, 137, 88, 14, "Delete"},
    {IDC_SHRINK, ControlKind::PushButton, kButton, 330, 155, 88, 14, "Shrink"},
    {IDC_IMPORT_PARVO, ControlKind::PushButton, WS_CHILD | WS_TABSTOP, 330, 172, 88, 14, "Import PARVO MDB"},
    {IDCANCEL, ControlKind::PushButton, kButton, 330, 195, 88, 14, "Close"},
    {IDC_STATUS, ControlKind::Static, kShown, 7, 213, 317, 8, "Static"},
};
constexpr DialogTemplate kTemplate9{"Open database", 0, 425, 226, "MS Shell Dlg", 8, kItems9};

constexpr int kTypeAheadPauseMs = 500;

// The grid lines of the report view.
class GridDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        painter->save();
        painter->setPen(QColor(0xF0, 0xF0, 0xF0).darker(115));
        const QRect r = option.rect;
        painter->drawLine(r.bottomLeft(), r.bottomRight());
        painter->drawLine(r.topRight(), r.bottomRight());
        painter->restore();
    }
};

I_Db* DbOf(const QTreeWidgetItem* item) {
    return item ? reinterpret_cast<I_Db*>(item->data(0, Qt::UserRole).value<quintptr>()) : nullptr;
}

QTreeWidgetItem* FindRow(QTreeWidget* list, const I_Db* db) {
    for (int i = 0; db && i < list->topLevelItemCount(); ++i)
        if (DbOf(list->topLevelItem(i)) == db)
            return list->topLevelItem(i);
    return nullptr;
}

// Code unit by code unit as unsigned 16-bit values; the shorter text first.
bool SortsBefore(const QString& a, const QString& b) {
    return std::lexicographical_compare(a.utf16(), a.utf16() + a.size(), b.utf16(), b.utf16() + b.size());
}

uint64_t SizeOrZero(I_Db* db) {
    uint64_t bytes = 0;
    return db->GetDatabaseSize(bytes) ? bytes : 0;
}

int CompareNamesUp(I_Db* a, I_Db* b) {
    return SortsBefore(a->GetName().toUpper(), b->GetName().toUpper()) ? -1 : 1;
}

} // namespace

int COpenDbDlg::s_SortMode = 0;

COpenDbDlg::COpenDbDlg(QWidget* parent) : Dialog(&kTemplate9, parent) {}

COpenDbDlg::~COpenDbDlg() = default;

int COpenDbDlg::CompareRows(I_Db* a, I_Db* b, int mode) {
    if (!a || !b)
        return 0;
    switch (mode) {
    case 1:
        return CompareNamesUp(a, b);
    case 2:
        return SortsBefore(a->GetName().toUpper(), b->GetName().toUpper()) ? 1 : -1;
    case 3:
    case 4: {
        const QString da = a->GetConnectionDriverName();
        const QString dbb = b->GetConnectionDriverName();
        if (da == dbb)
            return CompareNamesUp(a, b);
        const bool before = SortsBefore(da.toUpper(), dbb.toUpper());
        return (mode == 3) == before ? -1 : 1;
    }
    case 5:
    case 6: {
        const uint64_t sa = SizeOrZero(a);
        const uint64_t sb = SizeOrZero(b);
        if (sa == sb)
            return 0;
        return (mode == 5) == (sa < sb) ? -1 : 1;
    }
    default:
        return 0;
    }
}

bool COpenDbDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    SetWindowText(g_strOpenDbDlg.Title);
    SetDialogItemText(this, IDOK, g_strOpenDbDlg.Open);
    SetDialogItemText(this, IDC_ADD, g_strOpenDbDlg.Add);
    SetDialogItemText(this, IDC_REMOVE, g_strOpenDbDlg.Remove);
    SetDialogItemText(this, IDC_SET_DEFAULT, g_strOpenDbDlg.SetAsDefault);
    SetDialogItemText(this, IDC_IMPORT_MDB, g_strOpenDbDlg.Import_MDB);
    SetDialogItemText(this, IDC_IMPORT_SQL, g_strOpenDbDlg.Import_SQL);
    SetDialogItemText(this, IDC_DELETE, g_strOpenDbDlg.Delete);
    SetDialogItemText(this, IDC_SHRINK, g_strOpenDbDlg.Shrink);
    SetDialogItemText(this, IDCANCEL, g_strCommon.Close);
    SetDialogItemText(this, IDC_STATUS, QString());

    if (!m_List) {
        m_List = qobject_cast<QTreeWidget*>(GetDlgItem(IDC_DB_LIST));
        m_List->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_List->setSelectionMode(QAbstractItemView::ExtendedSelection);
        m_List->setSortingEnabled(false);
        m_List->setItemDelegate(new GridDelegate(m_List));
        m_List->setContextMenuPolicy(Qt::CustomContextMenu);
        m_List->setColumnCount(4);
        m_List->setHeaderLabels(
            {QString(), g_strOpenDbDlg.DbName, g_strOpenDbDlg.DbDriver, g_strOpenDbDlg.DbSize});
        m_List->header()->setStretchLastSection(false);
        m_List->header()->setSectionsClickable(true);
        const std::vector<int> widths = ColumnWidthsFromFractions(m_List->width(), {0.05, 0.45, 0.35, 0.15});
        for (int i = 0; i < 4; ++i)
            m_List->setColumnWidth(i, widths[size_t(i)]);
        m_List->installEventFilter(this);
        connect(m_List->header(), &QHeaderView::sectionClicked, this,
                [this](int column) { OnColumnClick(column); });
        connect(m_List, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
        connect(m_List, &QTreeWidget::itemDoubleClicked, this, [this] { OnOK(); });
        connect(m_List, &QWidget::customContextMenuRequested, this, [this] { OnListRightClick(); });
    }
    FillList();
    return false;
}

void COpenDbDlg::FillList() {
    I_Db* active = nullptr;
    if (CMainFrame* frame = AppMainFrame()) {
        CMyChildFrame* top = frame->GetTopMdiChild();
        if (top && top->GetFrameKind() == CMyChildFrame::kDatabaseWindow)
            if (auto* child = dynamic_cast<CDBChild*>(top))
                active = child->GetDb();
    }
    CDbList* list = AppDbList();
    m_List->clear();
    if (!list) {
        UpdateButtons();
        return;
    }
    list->Reload();
    I_Db* defaultDb = list->GetDefault();
    for (I_Db* db : list->GetAll()) {
        uint64_t bytes = 0;
        QString size = QStringLiteral("---");
        if (db->GetDatabaseSize(bytes))
            size = FormatIntGrouped(int32_t(std::max<uint64_t>(bytes >> 20, 1)));
        auto* item =
            new QTreeWidgetItem(m_List, QStringList{db == defaultDb ? QStringLiteral("*") : QString(),
                                                    db->GetName(), db->GetConnectionDriverName(), size});
        item->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(db)));
        for (int c = 1; c < 4; ++c)
            item->setToolTip(c, item->text(c));
    }
    MarkDefaultRow();
    SortRows();
    QTreeWidgetItem* chosen = FindRow(m_List, active);
    if (!chosen)
        chosen = FindRow(m_List, defaultDb);
    if (chosen)
        SelectRow(chosen);
    UpdateButtons();
}

void COpenDbDlg::MarkDefaultRow() {
    CDbList* list = AppDbList();
    I_Db* defaultDb = list ? list->GetDefault() : nullptr;
    for (int i = 0; i < m_List->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_List->topLevelItem(i);
        const bool isDefault = defaultDb && DbOf(item) == defaultDb;
        item->setText(0, isDefault ? QStringLiteral("*") : QString());
        // COLORREF 0x0000FF, red.
        const QBrush text(isDefault ? QColor(0xFF, 0, 0) : QColor(0, 0, 0));
        for (int c = 0; c < 4; ++c)
            item->setForeground(c, text);
    }
}

void COpenDbDlg::SelectRow(QTreeWidgetItem* item) {
    m_List->setFocus(Qt::OtherFocusReason);
    m_List->setCurrentItem(item, 0, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    item->setSelected(true);
    m_List->scrollToItem(item);
}

void COpenDbDlg::UpdateButtons() {
    if (!m_List)
        return;
    I_Db* single = GetSingleSelectedDb();
    EnableDialogItem(this, IDC_SET_DEFAULT, single != nullptr);
    EnableDialogItem(this, IDC_SHRINK, single && single->SupportsShrink());
    SetDialogItemText(this, IDC_STATUS, single ? single->GetLocationText() : QString());
}

void COpenDbDlg::OnColumnClick(int column) {
    switch (column) {
    case 0:
        s_SortMode = 0;
        break;
    case 1:
        s_SortMode = s_SortMode == 1 ? 2 : 1;
        break;
    case 2:
        s_SortMode = s_SortMode == 3 ? 4 : 3;
        break;
    case 3:
        s_SortMode = s_SortMode == 5 ? 6 : 5;
        break;
    default:
        break;
    }
    SortRows();
}

void COpenDbDlg::SortRows() {
    const int mode = s_SortMode;
    std::vector<QTreeWidgetItem*> rows;
    std::vector<bool> selected;
    QTreeWidgetItem* current = m_List->currentItem();
    while (m_List->topLevelItemCount() > 0)
        rows.push_back(m_List->takeTopLevelItem(0));
    for (QTreeWidgetItem* row : rows)
        selected.push_back(row->isSelected());
    std::vector<size_t> order(rows.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // The comparison is not a strict order as it stands (equal names never answer 0): a row
    // goes first only when both directions agree, the others keep their list order.
    std::stable_sort(order.begin(), order.end(), [&rows, mode](size_t a, size_t b) {
        I_Db* da = DbOf(rows[a]);
        I_Db* db = DbOf(rows[b]);
        return CompareRows(da, db, mode) < 0 && CompareRows(db, da, mode) > 0;
    });
    for (size_t i : order)
        m_List->addTopLevelItem(rows[i]);
    const QSignalBlocker block(m_List);
    for (size_t i : order)
        rows[i]->setSelected(selected[i]);
    if (current)
        m_List->setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
}

std::vector<I_Db*> COpenDbDlg::GetSelectedDbs() const {
    std::vector<I_Db*> dbs;
    if (!m_List)
        return dbs;
    for (int i = 0; i < m_List->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_List->topLevelItem(i);
        if (item->isSelected() && DbOf(item))
            dbs.push_back(DbOf(item));
    }
    return dbs;
}

I_Db* COpenDbDlg::GetSingleSelectedDb() const {
    const std::vector<I_Db*> dbs = GetSelectedDbs();
    return dbs.size() == 1 ? dbs.front() : nullptr;
}

QString COpenDbDlg::SelectedNamesText() const {
    QString text;
    for (I_Db* db : GetSelectedDbs())
        text += db->GetName() + QStringLiteral("\r\n");
    return text;
}

void COpenDbDlg::SelectByTypedText(int keyCode) {
    const uint32_t now = uint32_t(GetTickCountMs());
    if (uint32_t(now - m_LastKeyTick) > uint32_t(kTypeAheadPauseMs))
        m_TypedText.clear();
    m_LastKeyTick = now;
    m_TypedText += QChar(char16_t(keyCode));
    m_TypedText = m_TypedText.toUpper();
    for (int i = 0; i < m_List->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_List->topLevelItem(i);
        I_Db* db = DbOf(item);
        if (!db)
            break;
        if (db->GetName().toUpper().left(m_TypedText.size()) == m_TypedText) {
            m_List->clearSelection();
            SelectRow(item);
            UpdateButtons();
            break;
        }
    }
}

bool COpenDbDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_List || event->type() != QEvent::KeyPress)
        return Dialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const bool ctrl = key->modifiers() & Qt::ControlModifier;
    const bool shift = key->modifiers() & Qt::ShiftModifier;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        OnOpenCommand();
        return true;
    case Qt::Key_Insert:
        OnAddToList();
        return true;
    case Qt::Key_Delete:
        shift ? OnDeleteDbFile() : OnRemoveFromList();
        return true;
    case Qt::Key_Space:
        OnSetAsDefault();
        return true;
    case Qt::Key_Escape:
        OnCancel();
        return true;
    // Moving through the rows stays the list's own.
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
        return false;
    default:
        break;
    }
    if (ctrl && key->key() == Qt::Key_O) {
        OnOpenCommand();
        return true;
    }
    if (ctrl && key->key() == Qt::Key_S) {
        OnShrink();
        return true;
    }
    // Letters and digits have the same codes as the virtual keys; other keys type nothing.
    const int code = key->key();
    if ((code >= Qt::Key_A && code <= Qt::Key_Z) || (code >= Qt::Key_0 && code <= Qt::Key_9))
        SelectByTypedText(code);
    return true;
}
