/*
 * Shows a set of frequency families as a checkable list beside a column of six buttons. m_Families
 * is the panel's working set: LoadFamilies copies it from the owner, the commands change it, and
 * HandOver passes its address back after edits, deletions and changes of visibility. Row i of the
 * list stands for family i, so the rows are refilled when families are added, removed or sorted.
 * The selection runs both ways: RestoreSelection turns highlighted flags into selected rows, and a
 * short timer writes the selected rows back into the flags. Create has to come first, since
 * LoadFamilies does nothing without the list.
 */
#include "graphs/families/FamilyList.h"

#include "controls/DrawPrimitives.h"
#include "controls/GraphStyleSet.h"
#include "controls/ListSelection.h"
#include "core/CodeTexts.h"
#include "core/NumberText.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrUnits.h"
#include "graphs/base/DistinctColorList.h"
#include "graphs/families/FamilyListCtrl.h"
#include "graphs/families/HarmFamilyDlg.h"
#include "graphs/families/IFamilyListOwner.h"
#include "platform/ui/GuiThread.h"
#include "platform/ui/MessageBox.h"
#include "settings/UserGlobalSettings.h"

#include <QHeaderView>
#include <QPainter>
#include <QPushButton>

#include <algorithm>

using namespace platform::ui;

namespace {

// The button ids in the column's order.
constexpr int kButtonIds[6] = {CFamilyList::ID_FIND,   CFamilyList::ID_NEW,      CFamilyList::ID_EDIT,
                               CFamilyList::ID_DELETE, CFamilyList::ID_HIDE_ALL, CFamilyList::ID_SHOW_ALL};

QString SourceText(int32_t kind) {
    switch (kind) {
    case FamilyKindBearing:
        return g_strCommon.Bearings;
    case FamilyKindGearMark:
        return g_strCommon.Gear;
    case FamilyKindBladeMark:
        return g_strCommon.Blades;
    case FamilyKindGeneralMark:
        return g_strCommon.General;
    case FamilyKindFound:
        return g_strCommon.Found;
    case FamilyKindUser:
        return g_strCommon.User_adj;
    case FamilyKindSpeed:
        return g_strUnits.Speed;
    default:
        return g_strCommon.Unknown;
    }
}

// A negative value means that none is known, as in the record OnNew prepares with -1; 0 is a real
// value and is shown as a number.
QString ValueOrDash(double value) {
    return value < 0 ? QStringLiteral("-") : FormatValueText(value, g_UserGlobalSettings.ValPrec);
}

// The list column of a sort key; -1 for none.
int ColumnKindOfSortKey(int32_t key) {
    // The inverse of the switch in OnHeaderClicked, so a new sortable column needs a case in both.
    // Key 3 has no column here and gives -1.
    switch (key) {
    case 1:
        return CFamilyListCtrl::kColumnName;
    case 2:
        return CFamilyListCtrl::kColumnFrequency;
    case 4:
        return CFamilyListCtrl::kColumnSource;
    case 5:
        return CFamilyListCtrl::kColumnAmplitude;
    case 6:
        return CFamilyListCtrl::kColumnShare;
    default:
        return -1;
    }
}

} // namespace

CFamilyList::CFamilyList() = default;

CFamilyList::~CFamilyList() {
    // Stopped first, so that no tick reaches OnTimer while the list is being taken down. Qt would
    // delete the list as a child too, but only after the members, m_Families among them, are gone.
    KillTimer(kHighlightTimer);
    // The list goes before the set it shows.
    delete m_pList;
    m_pList = nullptr;
}

bool CFamilyList::Create(IFamilyListOwner* owner, QWidget* parent, const RECT& rect) {
    m_pOwner = owner;
    if (!WndBase::Create(parent, rect, WS_CHILD | WS_VISIBLE, 0))
        return false;
    return CreateChildren();
}

bool CFamilyList::CreateChildren() {
    // A repeated call keeps the existing children and still reports success.
    if (m_pList)
        return true;
    m_pList = new CFamilyListCtrl(this, this);
    m_pList->setObjectName(QString::number(IDC_LIST));
    // Gives the list its size before it is shown; the buttons do not exist yet and are skipped.
    // The second call at the end places them.
    ApplyLayout();
    m_pList->show();
    m_pList->setUpdatesEnabled(false);
    m_pList->BuildColumns();
    m_pList->setUpdatesEnabled(true);
    const QString texts[6] = {g_strCommon.Find,   g_strCommon.New,     g_strCommon.Edit,
                              g_strCommon.Delete, g_strCommon.HideAll, g_strCommon.DispAll};
    for (size_t i = 0; i < m_Buttons.size(); ++i) {
        auto* button = new QPushButton(texts[i], this);
        const int id = kButtonIds[i];
        button->setObjectName(QString::number(id));
        if (g_FixedGdiSet.fntUi)
            button->setFont(*g_FixedGdiSet.fntUi);
        // The buttons stay disabled until UpdateButtons first runs, normally from LoadFamilies.
        button->setEnabled(false);
        // A click travels as WM_COMMAND to OnCommand, which the F key calls as well, so both ways
        // share one set of checks. The id is captured by value because the loop variable is gone
        // by then.
        connect(button, &QPushButton::clicked, this,
                [this, id] { Dispatch(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); });
        button->show();
        m_Buttons[i] = button;
    }
    ApplyLayout();
    return true;
}

// kButtonIds and m_Buttons run in parallel, so the index of an id is the index of its button. The
// result is null for an id outside the column and before the buttons are made.
QPushButton* CFamilyList::GetButton(int id) const {
    for (size_t i = 0; i < m_Buttons.size(); ++i)
        if (kButtonIds[i] == id)
            return m_Buttons[i];
    return nullptr;
}

void CFamilyList::ApplyLayout() {
    const int w = width();
    const int h = height();
    if (m_pList) {
        m_pList->setUpdatesEnabled(false);
        // A QRect made of two points includes both corners: a panel of 500 by 300 gives the list x
        // 1 to 399 and y 1 to 298. The 100 pixels kept free on the right are the strip paintEvent
        // frames for the buttons.
        m_pList->setGeometry(QRect(QPoint(1, 1), QPoint(w - 100 - 1, h - 1 - 1)));
        m_pList->ApplyColumnWidths();
        m_pList->setUpdatesEnabled(true);
    }
    // Buttons 22 high at a pitch of 27 leave gaps of 5; the fifth, Hide all, starts at y 5 + 4 *
    // 27 = 113.
    for (size_t i = 0; i < m_Buttons.size(); ++i)
        if (m_Buttons[i])
            m_Buttons[i]->setGeometry(w - 95, 5 + int(i) * 27, 90, 22);
}

void CFamilyList::resizeEvent(QResizeEvent* event) {
    Wnd<QWidget>::resizeEvent(event);
    ApplyLayout();
}

void CFamilyList::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    Dc dc(painter);
    const int w = width();
    const int h = height();
    dc.FillRect(RECT{0, 0, w, h}, g_FixedGdiSet.brControlBg.Get());
    const QPen* frame = &g_FixedGdiSet.penFrame.Get();
    DrawRectOutline(&dc, RECT{0, 0, w - 101, h - 1}, frame);
    DrawRectOutline(&dc, RECT{w - 100, 0, w, h - 1}, frame);
}

void CFamilyList::LoadFamilies() {
    if (!m_pList || !m_pOwner)
        return;
    m_pOwner->CopyFamiliesTo(m_Families);
    Refresh();
    UpdateButtons();
    // Handed back only after Refresh, which may have highlighted the first family; the owner then
    // gets the set with that flag.
    m_pOwner->SetFamilies(&m_Families);
}

bool CFamilyList::SelectFamily(int number) {
    if (!m_pList || m_Families.GetCount() == 0)
        return false;
    const auto& families = m_Families.GetFamilies();
    // The search goes by the family's own number, not by its row, and is bounded by both counts in
    // case the list lags behind the set. A number that is not found changes nothing, yet the
    // result is still true.
    for (size_t i = 0; i < families.size() && int(i) < m_pList->topLevelItemCount(); ++i)
        if (families[i].number == number) {
            SelectListRow(m_pList, int(i));
            break;
        }
    return true;
}

void CFamilyList::FocusList() {
    if (m_pList)
        m_pList->setFocus();
}

void CFamilyList::UpdateButtons() {
    QPushButton* newButton = GetButton(ID_NEW);
    QPushButton* edit = GetButton(ID_EDIT);
    QPushButton* remove = GetButton(ID_DELETE);
    if (!m_pList || !m_pOwner || !newButton || !edit || !remove)
        return;
    std::vector<int> rows;
    GetSelectedRows(m_pList, rows);
    const int mode = m_pOwner->GetCursorMode();
    // A new family is taken at the cursor, so the button depends on the owner's cursor mode and
    // not on the selection.
    newButton->setEnabled(mode >= 1 && mode <= 10);
    edit->setEnabled(rows.size() == 1);
    remove->setEnabled(!rows.empty());
    GetButton(ID_FIND)->setEnabled(true);
    const bool any = m_Families.GetCount() > 0;
    GetButton(ID_HIDE_ALL)->setEnabled(any);
    GetButton(ID_SHOW_ALL)->setEnabled(any);
}

// ---- showing the set ----------------------------------------------------------------------------

void CFamilyList::Refresh() {
    if (!m_pList)
        return;
    m_pList->m_pShownSet = &m_Families;
    m_pList->setUpdatesEnabled(false);
    // Titles come before the rows, because FillRows ends by setting the column widths. The
    // selection comes last, since clearing the list drops it.
    UpdateTitles();
    FillRows();
    RestoreSelection();
    m_pList->setUpdatesEnabled(true);
    m_pList->viewport()->update();
}

void CFamilyList::UpdateTitles() {
    const std::vector<FamilyColumn>& columns = m_pList->m_Columns;
    if (m_pList->header()->count() != int(columns.size()))
        return;
    for (size_t i = 0; i < columns.size(); ++i) {
        QString title;
        if (columns[i].kind == CFamilyListCtrl::kColumnFrequency) {
            const k220::PhysicalUnit unit = m_Families.GetXUnit();
            const QString unitText = k220::IsUnitUndefined(unit) ? g_strUnits.xOrd : UnitToText(unit);
            // The question mark in the column's title is the place for the unit: "f?" with the
            // unit Hz becomes "f [Hz]". The replacement works on a copy, so the mark is still
            // there when the unit changes.
            title = QString(columns[i].title).replace(u'?', QStringLiteral(" [") + unitText + u']');
        } else if (columns[i].kind == CFamilyListCtrl::kColumnAmplitude) {
            title = GetDetectionText(m_Families.GetDetectionType()) + QStringLiteral(" [") +
                    UnitToText(m_Families.GetAmplitudeUnit()) + u']';
        } else if (columns[i].kind == CFamilyListCtrl::kColumnShare) {
            title = columns[i].title;
        } else {
            continue;
        }
        m_pList->headerItem()->setText(int(i), title);
    }
}

void CFamilyList::FillRows() {
    // Qt reports a check state set by code in the same way as a user's click; m_Filling marks the
    // time in which the changes come from here.
    m_pList->m_Filling = 1;
    m_pList->clear();
    const std::vector<FamilyColumn>& columns = m_pList->m_Columns;
    const auto& families = m_Families.GetFamilies();
    for (size_t i = 0; i < families.size(); ++i) {
        const FamilyRecord& family = families[i];
        auto* item = new QTreeWidgetItem;
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        for (size_t c = 0; c < columns.size(); ++c) {
            QString text;
            switch (columns[c].kind) {
            case CFamilyListCtrl::kColumnNumber:
                // This is the position in the present order, not the family's own number that
                // SelectFamily looks for.
                text = FormatIntGrouped(int32_t(i + 1));
                break;
            case CFamilyListCtrl::kColumnName:
                text = family.name;
                break;
            case CFamilyListCtrl::kColumnFrequency:
                text = FormatValueText(family.frequency, g_UserGlobalSettings.ValPrec);
                break;
            case CFamilyListCtrl::kColumnAmplitude:
                text = ValueOrDash(family.amplitude);
                break;
            case CFamilyListCtrl::kColumnShare:
                text = ValueOrDash(family.share);
                break;
            case CFamilyListCtrl::kColumnSource:
                text = SourceText(family.kind);
                break;
            default:
                break;
            }
            item->setText(int(c), text);
        }
        item->setCheckState(0, family.visible ? Qt::Checked : Qt::Unchecked);
        m_pList->addTopLevelItem(item);
    }
    m_pList->m_Filling = 0;
    // The arrow first: the sorted column's title makes room for it.
    ShowSortArrow();
    m_pList->ApplyColumnWidths();
}

void CFamilyList::ShowSortArrow() {
    // A sort key without a column turns into kind -1, and the arrow is hidden unless a column is
    // found.
    const int sorted = m_pList->ColumnOfKind(ColumnKindOfSortKey(m_Families.GetSortKey()));
    QHeaderView* header = m_pList->header();
    header->setSortIndicatorShown(sorted >= 0);
    header->setSortIndicator(sorted, m_Families.IsSortAscending() ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void CFamilyList::RestoreSelection() {
    std::vector<int> rows;
    const uint64_t count = m_Families.GetCount();
    for (uint64_t i = 0; i < count; ++i)
        if (m_Families.At(int32_t(i)).highlighted)
            rows.push_back(int(i));
    // A set that is not empty gets at least one selected row. The flag is written into the set
    // too, so that set and list agree.
    if (rows.empty() && count > 0) {
        m_Families.At(0).highlighted = 1;
        rows.push_back(0);
    }
    ClearListSelection(m_pList);
    SelectListItems(m_pList, rows);
}

void CFamilyList::SyncCheckBoxes() {
    // With unequal counts the rows no longer match the families by index, so nothing is touched.
    // Otherwise only the boxes change, and rows and selection survive, unlike in Refresh.
    if (uint64_t(m_pList->topLevelItemCount()) != m_Families.GetCount())
        return;
    m_pList->m_Filling = 1;
    for (int i = 0; i < m_pList->topLevelItemCount(); ++i)
        m_pList->topLevelItem(i)->setCheckState(0, m_Families.At(i).visible ? Qt::Checked : Qt::Unchecked);
    m_pList->m_Filling = 0;
}

void CFamilyList::HandOver() {
    if (m_pOwner)
        m_pOwner->SetFamilies(&m_Families);
}

void CFamilyList::StartHighlightTimer() {
    // A start replaces the running timer.
    if (SetTimer(kHighlightTimer, 100))
        m_Timer = kHighlightTimer;
}

void CFamilyList::OnTimer(uintptr_t id) {
    Wnd<QWidget>::OnTimer(id);
    if (id != kHighlightTimer)
        return;
    if (m_pList) {
        // The flags are rebuilt from the rows selected now, not from those at the start of the
        // timer. The set may have shrunk meanwhile, hence the range check on each row.
        m_Families.ClearHighlights();
        std::vector<int> rows;
        GetSelectedRows(m_pList, rows);
        for (int row : rows)
            if (row >= 0 && uint64_t(row) < m_Families.GetCount())
                m_Families.At(row).highlighted = 1;
        HandOver();
    }
    // Makes the timer fire once for each start.
    KillTimer(kHighlightTimer);
    m_Timer = 0;
}

// ---- commands -----------------------------------------------------------------------------------

bool CFamilyList::OnCommand(int id, int) {
    switch (id) {
    case ID_NEW:
        OnNew();
        return true;
    case ID_EDIT:
        OnEdit();
        return true;
    case ID_DELETE:
        OnDelete();
        return true;
    case ID_HIDE_ALL:
        OnShowAll(false);
        return true;
    case ID_SHOW_ALL:
        OnShowAll(true);
        return true;
    case ID_NEXT_ALONE:
        OnStep(true);
        return true;
    case ID_PREVIOUS_ALONE:
        OnStep(false);
        return true;
    case ID_FIND_MACHINE:
        if (m_pList && m_pOwner)
            m_pOwner->FindMachineFamilies();
        return true;
    case ID_FIND:
        if (m_pList && m_pOwner)
            m_pOwner->FindFamilies();
        return true;
    default:
        return false;
    }
}

void CFamilyList::OnNew() {
    if (!m_pList || !m_pOwner)
        return;
    int result = Family::FamErr_Undef;
    // False ends the command silently; with true, result tells whether the family can be made or
    // which error text to show.
    if (!m_pOwner->CheckFamilyAtCursor(result))
        return;
    if (result != Family::FamErr_OK) {
        ShowMessageBox(this, GetFamilyErrorText(result), g_strCommon.Warning, MB_OK | MB_ICONINFORMATION);
        return;
    }
    int32_t users = 0;
    for (const FamilyRecord& family : m_Families.GetFamilies())
        users += family.kind == FamilyKindUser ? 1 : 0;
    FamilyRecord fresh;
    // With two user families in the set the dialog opens with the name F3.
    fresh.name = QStringLiteral("F") + FormatIntGrouped(users + 1);
    fresh.kind = FamilyKindUser;
    fresh.amplitude = -1;
    fresh.share = -1;
    fresh.colour = int32_t(DistinctColorList().GetColor(int(m_Families.GetCount())));
    HarmFamilyDlg dialog(g_strCommon.SpecFamily_New, fresh, this);
    if (dialog.DoModal() == IDOK) {
        // Only the name and colour come from the dialog. The owner receives m_Families itself
        // here, so Refresh follows without a HandOver.
        m_pOwner->AddFamilyAtCursor(dialog.GetFamily().name, COLORREF(dialog.GetFamily().colour), m_Families);
        Refresh();
    }
    FocusList();
}

void CFamilyList::OnEdit() {
    if (!m_pList)
        return;
    std::vector<int> rows;
    GetSelectedRows(m_pList, rows);
    if (rows.size() != 1 || rows[0] < 0 || uint64_t(rows[0]) >= m_Families.GetCount())
        return;
    const int row = rows[0];
    HarmFamilyDlg dialog(g_strCommon.SpecFamily_Edit, m_Families.At(row), this);
    if (dialog.DoModal() == IDOK) {
        m_Families.At(row) = dialog.GetFamily();
        HandOver();
        Refresh();
        // Refresh selects by the highlighted flags, which can trail the list's selection until the
        // timer fires, so the edited row is selected explicitly.
        SelectListRow(m_pList, row);
    }
    FocusList();
}

void CFamilyList::OnDelete() {
    if (!m_pList)
        return;
    std::vector<int> rows;
    GetSelectedRows(m_pList, rows);
    if (rows.empty())
        return;
    const int last = rows.back();
    // Removal runs from the highest row down, because each one shifts the families behind it: with
    // rows 1 and 3, taking 1 first would move the other to 2. This and rows.back() need the rows
    // in ascending order.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        if (*it >= 0 && uint64_t(*it) < m_Families.GetCount())
            m_Families.RemoveAt(*it);
    HandOver();
    Refresh();
    // Deleting rows 1 and 3 of five leaves three families, and min(3, 2) selects row 2. An empty
    // set has no row to select, so the buttons are updated directly.
    if (m_Families.GetCount() > 0)
        SelectListRow(m_pList, std::min(last, int(m_Families.GetCount()) - 1));
    else
        UpdateButtons();
    FocusList();
}

void CFamilyList::OnShowAll(bool show) {
    if (!m_pList)
        return;
    // Read before Refresh rebuilds the rows. A -1 for no selection is passed on after showing,
    // where SelectListRow takes it as every row, as for Ctrl+A, but is filtered out after hiding.
    const int first = GetFirstSelectedRow(m_pList);
    for (uint64_t i = 0; i < m_Families.GetCount(); ++i)
        m_Families.At(int32_t(i)).visible = show ? 1 : 0;
    HandOver();
    Refresh();
    if (show) {
        // No selection before: every row.
        ClearListSelection(m_pList);
        SelectListRow(m_pList, first);
    } else if (first >= 0) {
        SelectListRow(m_pList, first);
    }
    FocusList();
}

void CFamilyList::OnStep(bool next) {
    if (!m_pList || m_Families.GetCount() == 0)
        return;
    WaitCursor wait;
    const int count = int(m_Families.GetCount());
    const int a = GetFirstSelectedRow(m_pList);
    int n = 0;
    // While m_FirstStep is 1 and row 0 is selected, the step stays on row 0; otherwise the first
    // family, which RestoreSelection may have selected by itself, would be skipped. Later steps
    // wrap around: of five families, 4 goes forward to 0 and 0 goes back to 4.
    if (!(m_FirstStep == 1 && a == 0)) {
        n = next ? a + 1 : a - 1;
        if (n >= count)
            n = 0;
        if (n < 0)
            n = count - 1;
    }
    for (int i = 0; i < count; ++i)
        m_Families.At(i).visible = i == n ? 1 : 0;
    HandOver();
    SyncCheckBoxes();
    SelectListRow(m_pList, n);
    FocusList();
    // From now on a step from row 0 really moves on.
    m_FirstStep = 0;
}

// ---- what the list hands on ---------------------------------------------------------------------

void CFamilyList::OnListKeyDown(int key, bool ctrl) {
    switch (key) {
    case Qt::Key_Delete:
        OnDelete();
        break;
    case Qt::Key_Insert:
        OnNew();
        break;
    case Qt::Key_A:
        if (ctrl && m_pList)
            SelectListRow(m_pList, -1);
        break;
    case Qt::Key_X:
        OnStep(true);
        break;
    case Qt::Key_Z:
        OnStep(false);
        break;
    case Qt::Key_F:
        OnCommand(ID_FIND, BN_CLICKED);
        break;
    default:
        break;
    }
}

void CFamilyList::OnRowsSelected() {
    // The buttons follow the selection at once, while the owner hears of it only when the timer
    // fires.
    UpdateButtons();
    StartHighlightTimer();
}

void CFamilyList::OnRowCheckChanged(int row, bool checked) {
    if (m_pOwner && row >= 0 && uint64_t(row) < m_Families.GetCount()) {
        // Visibility is handed over without waiting for the timer, which only deals with the
        // highlighted flags.
        m_Families.At(row).visible = checked ? 1 : 0;
        HandOver();
    }
    StartHighlightTimer();
}

void CFamilyList::OnRightClickedRow() {
    if (!m_pOwner || !m_pList || !m_pList->m_pShownSet)
        return;
    WaitCursor wait;
    const int row = GetFirstSelectedRow(m_pList);
    if (row < 0 || uint64_t(row) >= m_Families.GetCount())
        return;
    FamilyRecord& family = m_Families.At(row);
    // Flipped in the set first; the box's change then reaches OnRowCheckChanged, which stores the
    // same value again and hands over.
    family.visible = family.visible ? 0 : 1;
    // The check box's change hands the set over.
    m_pList->topLevelItem(row)->setCheckState(0, family.visible ? Qt::Checked : Qt::Unchecked);
}

void CFamilyList::OnHeaderClicked(int column) {
    if (!m_pList)
        return;
    // The header turns its arrow on every click; it shows the set's sort only.
    ShowSortArrow();
    // Column 0 holds the row numbers and the check boxes and cannot be sorted by.
    if (column <= 0 || column >= int(m_pList->m_Columns.size()))
        return;
    int32_t key = 0;
    switch (m_pList->m_Columns[size_t(column)].kind) {
    case CFamilyListCtrl::kColumnName:
        key = 1;
        break;
    case CFamilyListCtrl::kColumnFrequency:
        key = 2;
        break;
    case CFamilyListCtrl::kColumnSource:
        key = 4;
        break;
    case CFamilyListCtrl::kColumnAmplitude:
        key = 5;
        break;
    case CFamilyListCtrl::kColumnShare:
        key = 6;
        break;
    default:
        return;
    }
    WaitCursor wait;
    // Ascending is chosen only when the set is already sorted by this key in descending order: the
    // first click on a column sorts descending, the second ascending, the third descending again.
    const int32_t ascending = m_Families.GetSortKey() == key && !m_Families.IsSortAscending() ? 1 : 0;
    m_Families.SortBy(key, ascending);
    m_pList->setUpdatesEnabled(false);
    FillRows();
    // The highlighted flags move with their records, so the same families are selected again at
    // their new rows. The titles do not depend on the order and are left alone.
    RestoreSelection();
    m_pList->setUpdatesEnabled(true);
}
