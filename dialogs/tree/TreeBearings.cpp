// The Bearings tab of the tree-item dialog.
#include "dialogs/tree/TreeBearings.h"

#include "controls/ListColourSet.h"
#include "controls/ListSelection.h"
#include "controls/SimpleMenu.h"
#include "core/ValueText.h"
#include "core/texts/StrBearings.h"
#include "core/texts/StrBearingsDlg.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrTreeDlg.h"
#include "dialogs/tree/BearingImportDlg.h"
#include "dialogs/tree/TreeDlg.h"
#include "dialogs/tree/TreeSpeedDlg.h"
#include "model/tree/Branch.h"
#include "model/tree/TreeXml.h"
#include "settings/UserGlobalSettings.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTreeWidget>

#include <algorithm>

using namespace platform::ui;

namespace {

// Bits of BearingRec::Ver. With kByFrequencies set, the four geometry columns show
// g_strCommon.None instead of numbers; kInputSide picks the text of the position column.
constexpr int32_t kByFrequencies = 1;
constexpr int32_t kInputSide = 2;
// These indices have to match the order of the titles that OnInitDialog hands to SetUpColumns.
constexpr int kFixedColumn = 9;
constexpr int kPositionColumn = 10;
constexpr int kCageColumn = 5;

constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kTab = kShown | WS_TABSTOP;

// Id and TreeId are left out, since they are what differs between the copies of one bearing on
// several items. The compared values must match exactly, so copies that differ only in Fixed or in
// the position bit of Ver get separate rows.
bool SameBearing(const BearingRec& a, const BearingRec& b) {
    return a.Name == b.Name && a.NB == b.NB && a.BD == b.BD && a.PD == b.PD && a.CA == b.CA &&
           a.FTF == b.FTF && a.BSF == b.BSF && a.BPFO == b.BPFO && a.BPFI == b.BPFI && a.Ver == b.Ver &&
           a.Fixed == b.Fixed;
}

} // namespace

BEGIN_MESSAGE_MAP(CTreeBearings, Dialog)
ON_BN_CLICKED(IDC_ADD, OnAdd)
ON_BN_CLICKED(IDC_REMOVE, OnRemove)
ON_LVN_ITEMCHANGED(IDC_LIST, OnListItemChanged)
END_MESSAGE_MAP()

const DialogTemplate* CTreeBearings::Template() {
    // Static, like the template below, because the caller gets a pointer that must stay valid
    // after the return.
    static constexpr DialogItem kItems[] = {
        {IDC_LIST, ControlKind::ListView, kTab | WS_BORDER, 7, 7, 441, 160, ""},
        {IDC_ADD, ControlKind::PushButton, kTab, 7, 174, 60, 14, "Add"},
        {IDC_REMOVE, ControlKind::PushButton, kTab, 72, 174, 60, 14, "Remove"},
        {IDC_UNUSED, ControlKind::PushButton, WS_CHILD | WS_DISABLED, 137, 174, 60, 14, ""},
    };
    static constexpr DialogTemplate kTemplate{"", WS_CHILD, 455, 195, "MS Shell Dlg", 8, kItems};
    return &kTemplate;
}

// m_Items refers to the parent's own list and is no copy, so the parent has to outlive this page.
CTreeBearings::CTreeBearings(I_Db* db, CTreeDlg* parent)
    : Dialog(Template(), nullptr), m_pDb(db), m_pParent(parent), m_Items(parent->GetItems()) {}

CTreeBearings::~CTreeBearings() = default;

bool CTreeBearings::OnInitDialog() {
    Dialog::OnInitDialog();
    // The controls are set up once; a further call only refills the list.
    if (!m_bInitialised) {
        m_pAdd = qobject_cast<QPushButton*>(GetDlgItem(IDC_ADD));
        m_pRemove = qobject_cast<QPushButton*>(GetDlgItem(IDC_REMOVE));
        SetWindowTextOf(m_pAdd, g_strBearings.Add);
        SetWindowTextOf(m_pRemove, g_strBearings.Remove);
        if (m_pRemove)
            m_pRemove->setEnabled(false);
        m_pList = ReplaceDialogControl(GetDlgItem(IDC_LIST), new CListColourSetCtrl);
        if (m_pList) {
            // Qt emits customContextMenuRequested only under this policy.
            m_pList->setContextMenuPolicy(Qt::CustomContextMenu);
            connect(m_pList, &QWidget::customContextMenuRequested, this, [this] { OnListRightClick(); });
            m_pList->installEventFilter(this);
            // Colours a row differently when its bearing is not on all edited items. The range
            // check covers a paint for a row that m_Rows does not hold.
            m_pList->SetCellColours([this](int row, int, QStyleOptionViewItem& option) {
                const bool other = row >= 0 && row < int(m_Rows.size()) && !m_Rows[size_t(row)].onAllItems;
                ApplyListColours(option, row, other);
            });
            const double w = m_pList->width() - 2 * m_pList->frameWidth() -
                             m_pList->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
            // Name and fixed ring take 17 % each, the eight value columns 7.125 % each, and the
            // position gets the rest but at least 9 %. With w = 1000 that is 170, eight times 71,
            // 170 and 1000 - 908 = 92, which is above the minimum of 90.
            std::vector<int> widths{int(0.17 * w)};
            widths.resize(9, int(0.07125 * w));
            widths.push_back(int(0.17 * w));
            const int rest = int(w) - (widths[0] * 2 + widths[1] * 8);
            widths.push_back(rest >= int(0.09 * w) ? rest : int(0.09 * w));
            m_BaseWidths = widths;
            m_pList->SetUpColumns({g_strBearingsDlg.name, g_strBearingsDlg.NB, g_strBearingsDlg.BD,
                                   g_strBearingsDlg.PD, g_strBearingsDlg.CA, g_strBearingsDlg.FTF,
                                   g_strBearingsDlg.BSF, g_strBearingsDlg.BPFO, g_strBearingsDlg.BPFI,
                                   g_strBearingsDlg.Fixed, g_strBearingsDlg.Position},
                                  widths);
        }
        // Makes the FillList call below read the bearings from the items.
        m_bLoaded = false;
        m_bInitialised = true;
    }
    FillList();
    return false;
}

// Gathers the bearings of the edited items into m_Bearings and m_Rows. The two run in parallel:
// the same index means the same list row, and each change has to keep them equally long.
void CTreeBearings::LoadAndMerge() {
    m_Bearings.clear();
    m_Rows.clear();
    std::vector<BearingRec> all;
    for (CBranch* item : m_Items) {
        std::vector<BearingRec> own;
        if (item && item->GetBearings(own))
            all.insert(all.end(), own.begin(), own.end());
    }
    // A single item's bearings are not merged, so two equal ones stay two rows. A bearing whose
    // TreeId is not the item's id is shown, but marked as not on all items.
    if (m_Items.size() == 1) {
        const int32_t id = m_Items.front() ? m_Items.front()->GetId() : 0;
        for (const BearingRec& b : all) {
            m_Bearings.push_back(b);
            m_Rows.push_back({b.TreeId == id, {{b.Id, b.TreeId}}});
        }
    } else {
        // Each pass takes the first bearing left and collects its equals as owners of one row.
        // With A on item 7, B on 7 and A on 8, the first pass yields A with owners 7 and 8, the
        // second B with owner 7 alone, so B is not on all items.
        while (!all.empty()) {
            const BearingRec first = all.front();
            BearingRow row;
            std::vector<BearingRec> remaining;
            for (const BearingRec& b : all) {
                if (SameBearing(b, first))
                    row.owners.emplace_back(b.Id, b.TreeId);
                else
                    remaining.push_back(b);
            }
            row.onAllItems = std::all_of(m_Items.begin(), m_Items.end(), [&row](const CBranch* item) {
                return item && std::any_of(row.owners.begin(), row.owners.end(), [item](const auto& owner) {
                           return owner.second == item->GetId();
                       });
            });
            m_Bearings.push_back(first);
            m_Rows.push_back(std::move(row));
            all = std::move(remaining);
        }
    }
    // From here on FillList redraws from memory, which keeps edits that are not saved yet, and
    // SaveBearings may write.
    m_bLoaded = true;
}

// Governs display and menu only: where no position applies the column shows "--", while the
// kInputSide bit in Ver stays as it was.
bool CTreeBearings::PositionApplies() const {
    if (!m_pParent || m_pParent->GetSpeedPageState() != 3)
        return false;
    const CTreeSpeedDlg* speed = m_pParent->GetSpeedPage();
    if (!speed)
        return false;
    const GearRatioState ratio = speed->GetGearRatio();
    return ratio.state == 1 && ratio.ratio != 1.0;
}

void CTreeBearings::WriteRowTexts(int row, bool allColumns) {
    // topLevelItem returns null for an index outside the list, negative ones included, so only the
    // upper bound of m_Bearings is left to check.
    QTreeWidgetItem* item = m_pList ? m_pList->topLevelItem(row) : nullptr;
    if (!item || row >= int(m_Bearings.size()))
        return;
    const BearingRec& b = m_Bearings[size_t(row)];
    const int prec = g_UserGlobalSettings.ValPrec;
    // The short form serves UpdateRows: a change of ring or position touches no more than the
    // cage, fixed ring and position columns.
    if (allColumns) {
        item->setText(0, b.Name);
        const double geometry[] = {b.NB, b.BD, b.PD, b.CA};
        for (int c = 0; c < 4; ++c)
            item->setText(1 + c,
                          (b.Ver & kByFrequencies) ? g_strCommon.None : FormatValueText(geometry[c], prec));
        const double orders[] = {b.FTF, b.BSF, b.BPFO, b.BPFI};
        for (int c = 0; c < 4; ++c)
            item->setText(kCageColumn + c, FormatValueText(orders[c], prec));
        item->setData(0, Qt::UserRole, row);
    } else {
        item->setText(kCageColumn, FormatValueText(b.FTF, 4));
    }
    item->setText(kFixedColumn, b.Fixed == 0 ? g_strBearingsDlg.Inner : g_strBearingsDlg.Outer);
    item->setText(kPositionColumn, !PositionApplies()     ? QStringLiteral("--")
                                   : (b.Ver & kInputSide) ? g_strBearingsDlg.Pos_Input
                                                          : g_strBearingsDlg.Pos_Output);
}

// Rebuilds the list from m_Bearings, so the former selection is lost and the first row gets
// selected. It reads the items only while m_bLoaded is false.
void CTreeBearings::FillList() {
    if (!m_pList)
        return;
    if (!m_bLoaded)
        LoadAndMerge();
    // One repaint after all rows are in.
    m_pList->setUpdatesEnabled(false);
    m_pList->clear();
    for (size_t row = 0; row < m_Bearings.size(); ++row) {
        // Constructed with the list as parent, the item is appended to it and owned by it;
        // WriteRowTexts then finds it by its index.
        new QTreeWidgetItem(m_pList);
        WriteRowTexts(int(row), true);
    }
    FitColumnsToTexts();
    m_pList->setUpdatesEnabled(true);
    if (!m_Bearings.empty()) {
        m_pList->setFocus(Qt::OtherFocusReason);
        SelectListRow(m_pList, 0);
    }
    // Needed for an empty list too, where no row gets selected and Remove has to be disabled.
    UpdateButtons();
}

void CTreeBearings::FitColumnsToTexts() {
    if (!m_pList || m_BaseWidths.size() != size_t(m_pList->columnCount()))
        return;
    // The shares of the list's width stand unless a text needs more: a bearing's long name and
    // "< None >" are shown whole, the list scrolls sideways instead.
    const QFontMetrics metrics(m_pList->font());
    // Room on both sides of the text. With a focus margin of 2 this is 2 * (2 + 1) + 4 = 10
    // pixels, so a text of 80 pixels in a column with a share of 71 widens it to 90.
    const int margins =
        2 * (m_pList->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_pList) + 1) + 4;
    for (int column = 0; column < m_pList->columnCount(); ++column) {
        // Starts from the share and not from the present width, so a column shrinks again once its
        // longest text is gone.
        int needed = m_BaseWidths[size_t(column)];
        for (int row = 0; row < m_pList->topLevelItemCount(); ++row)
            needed = std::max(needed,
                              metrics.horizontalAdvance(m_pList->topLevelItem(row)->text(column)) + margins);
        m_pList->setColumnWidth(column, needed);
    }
}

// Rewrites the changed rows and restores their selection. The caller must have taken the row
// numbers beforehand, as the selection is cleared first.
void CTreeBearings::UpdateRows(const std::vector<int>& rows) {
    ClearListSelection(m_pList);
    m_pList->setUpdatesEnabled(false);
    for (const int row : rows)
        WriteRowTexts(row, false);
    m_pList->setUpdatesEnabled(true);
    for (const int row : rows)
        SelectListItem(m_pList, row);
}

// True when at least one owner of the row is among the edited items. Only such a row can be
// removed from here.
bool CTreeBearings::RowHasEditedOwner(int row) const {
    if (row < 0 || row >= int(m_Rows.size()))
        return false;
    for (const auto& owner : m_Rows[size_t(row)].owners)
        for (const CBranch* item : m_Items)
            if (item && item->GetId() == owner.second)
                return true;
    return false;
}

void CTreeBearings::UpdateButtons() {
    if (!m_pRemove || !m_pList)
        return;
    std::vector<int> rows;
    GetSelectedItems(m_pList, rows);
    // One removable row in the selection is enough; OnRemove passes over the others.
    m_pRemove->setEnabled(
        std::any_of(rows.begin(), rows.end(), [this](int row) { return RowHasEditedOwner(row); }));
}

void CTreeBearings::OnListItemChanged() {
    UpdateButtons();
}

void CTreeBearings::OnAdd() {
    std::vector<BearingRec> chosen;
    if (!ChooseLibraryBearings(this, m_pDb, &m_Bearings, true, chosen))
        return;
    // Taken by value, because the record is completed here before it goes into m_Bearings.
    for (BearingRec b : chosen) {
        // Counts down from 0 (0, -1, -2 and so on), so bearings added in one session of the page
        // differ from each other.
        b.Id = m_NextNewId--;
        b.Fixed = 1;
        // The flag has to agree with Fixed: false goes with 1, the outer ring, just as in
        // SetFixedRing.
        SetCageFactorForFixedRing(&b, false);
        BearingRow row;
        // The new bearing belongs to each edited item under the same new id, which fits the
        // default onAllItems = true.
        for (const CBranch* item : m_Items)
            if (item)
                row.owners.emplace_back(b.Id, item->GetId());
        // Stands for the first item only; SaveBearings sets the TreeId anew for each owner.
        b.TreeId = m_Items.empty() || !m_Items.front() ? 0 : m_Items.front()->GetId();
        m_Bearings.push_back(b);
        m_Rows.push_back(std::move(row));
        FillList();
        m_pList->setFocus(Qt::OtherFocusReason);
        SelectListRow(m_pList, int(m_Bearings.size()) - 1);
    }
}

void CTreeBearings::OnRemove() {
    std::vector<int> rows;
    GetSelectedItems(m_pList, rows);
    if (rows.empty())
        return;
    if (ShowMessageBox(this, g_strTreeDlg.RemoveBearings, g_strTreeDlg.Bearings,
                       MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // Highest row first, so that an erase does not shift the rows still to come: of rows 1 and 3,
    // 3 goes first and 1 keeps its index.
    std::sort(rows.rbegin(), rows.rend());
    for (const int row : rows) {
        if (!RowHasEditedOwner(row))
            continue;
        // Each owner's id is removed from the item it belongs to. Owners outside the edited items
        // are passed over.
        for (const auto& [id, treeId] : m_Rows[size_t(row)].owners)
            for (CBranch* item : m_Items)
                if (item && item->GetId() == treeId) {
                    item->RemoveBearingById(id);
                    break;
                }
        m_Bearings.erase(m_Bearings.begin() + row);
        m_Rows.erase(m_Rows.begin() + row);
    }
    FillList();
}

void CTreeBearings::OnListRightClick() {
    std::vector<int> rows;
    GetSelectedItems(m_pList, rows);
    if (rows.empty())
        return;
    // One selected row that is not on all items suppresses the whole menu.
    for (const int row : rows)
        if (row >= int(m_Rows.size()) || !m_Rows[size_t(row)].onAllItems)
            return;
    const bool one = rows.size() == 1;
    const BearingRec& first = m_Bearings[size_t(rows.front())];
    CPopupMenu menu(this);
    // The submenus are passed by address and so have to live until TrackAtCursor returns.
    CSubMenu rings(this);
    rings.AppendItem(g_strBearingsDlg.Inner, ID_INNER_FIXED, 1, 1, one && first.Fixed == 0);
    rings.AppendItem(g_strBearingsDlg.Outer, ID_OUTER_FIXED, 1, 1, one && first.Fixed != 0);
    CSubMenu positions(this);
    const bool input = one && (first.Ver & kInputSide);
    positions.AppendItem(g_strBearingsDlg.Pos_Output, ID_POSITION_OUTPUT, 1, 1, !input);
    positions.AppendItem(g_strBearingsDlg.Pos_Input, ID_POSITION_INPUT, 1, 1, input);
    menu.AppendItem(g_strBearingsDlg.PopUpDelete, ID_DELETE);
    menu.AppendItem(g_strBearingsDlg.PopUpDiameter, 0, 1, 0, 0, &rings);
    if (PositionApplies())
        menu.AppendItem(g_strBearingsDlg.Position, 0, 1, 0, 0, &positions);
    menu.TrackAtCursor();
}

bool CTreeBearings::OnCommand(int id, int code) {
    switch (id) {
    case ID_INNER_FIXED:
    case ID_OUTER_FIXED:
        SetFixedRing(id == ID_INNER_FIXED);
        return true;
    case ID_POSITION_OUTPUT:
    case ID_POSITION_INPUT:
        SetPosition(id == ID_POSITION_INPUT);
        return true;
    case ID_DELETE:
        OnRemove();
        return true;
    default:
        return Dialog::OnCommand(id, code);
    }
}

// Changes the records in memory; the items get them through SaveBearings.
void CTreeBearings::SetFixedRing(bool inner) {
    std::vector<int> rows;
    GetSelectedItems(m_pList, rows);
    for (const int row : rows) {
        BearingRec& b = m_Bearings[size_t(row)];
        b.Fixed = inner ? 0 : 1;
        SetCageFactorForFixedRing(&b, inner);
    }
    UpdateRows(rows);
}

void CTreeBearings::SetPosition(bool input) {
    std::vector<int> rows;
    GetSelectedItems(m_pList, rows);
    for (const int row : rows) {
        BearingRec& b = m_Bearings[size_t(row)];
        // Touches the one bit only: a Ver of 1 becomes 3 for the input side and returns to 1 for
        // the output side, so kByFrequencies survives.
        b.Ver = input ? (b.Ver | kInputSide) : (b.Ver & ~kInputSide);
    }
    UpdateRows(rows);
}

bool CTreeBearings::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_pList && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        OnRemove();
        // The key counts as handled and does not reach the list.
        return true;
    }
    return Dialog::eventFilter(watched, event);
}

void CTreeBearings::OnKindChanged(bool measPoint) {
    (void)measPoint;
    // Before the set-up there is no list to fill. Afterwards the refill brings the position column
    // in line with the speed page.
    if (m_bInitialised)
        FillList();
}

void CTreeBearings::SaveBearings() {
    // Never loaded: the items keep what they hold.
    if (!m_bLoaded || m_Rows.size() != m_Bearings.size())
        return;
    // Undoes the merging: a row with the owners (12, 7) and (15, 8) becomes two records of equal
    // values, one with Id 12 for item 7 and one with Id 15 for item 8.
    std::vector<BearingRec> expanded;
    for (size_t row = 0; row < m_Rows.size(); ++row)
        for (const auto& [id, treeId] : m_Rows[row].owners) {
            BearingRec b = m_Bearings[row];
            b.Id = id;
            b.TreeId = treeId;
            expanded.push_back(b);
        }
    for (CBranch* item : m_Items) {
        if (!item)
            continue;
        // Holds just the records with this item's TreeId. An item without any stores an empty
        // list.
        std::vector<BearingRec> own;
        for (const BearingRec& b : expanded)
            if (b.TreeId == item->GetId())
                own.push_back(b);
        // A failed store leaves the item's list as it was; the next item goes on.
        item->SetBearings(own);
    }
}
