/*
 * Runs a dialog that steps through the tree's data cells and selects the next or previous one of a
 * chosen type with at least a given number of readings, or counts all such cells. The cells are
 * collected once when the dialog opens, and m_Position is an index into that list shared by both
 * directions, with -1 before the first cell and the list's size behind the last. Type, minimum and
 * position are taken from the tree at the start and written back on closing, so that a later
 * opening goes on from there. Key presses pass through a filter on the controls before the
 * controls handle them.
 */
#include "app/tree/FindCellByReadCntDlg.h"

#include "app/tree/DBTree.h"
#include "controls/DlgItemUtils.h"
#include "core/NumberText.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrDataType.h"
#include "core/texts/StrTreeFilterDlg.h"
#include "model/cells/DataCell.h"
#include "model/tree/Branch.h"
#include "platform/ui/GuiThread.h"
#include "platform/ui/MessageBox.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

using namespace platform::ui;

namespace {

constexpr int IDC_TYPE_LABEL = 1787;
constexpr int IDC_MIN_LABEL = 2132;

constexpr uint32_t kTab = WS_CHILD | WS_VISIBLE | WS_TABSTOP;

// The texts here are only a first filling: with a tree present, OnInitDialog sets the caption,
// labels and buttons again.
constexpr DialogItem kItems747[] = {
    {IDC_TYPE_LABEL, ControlKind::Static, WS_CHILD | WS_VISIBLE, 7, 7, 105, 8, "Type"},
    {FindCellByReadCntDlg::IDC_TYPE, ControlKind::ComboBox, kTab | CBS_DROPDOWN, 7, 18, 105, 30, ""},
    {IDC_MIN_LABEL, ControlKind::Static, WS_CHILD | WS_VISIBLE, 7, 38, 105, 8, "Min. Meas. Count"},
    {FindCellByReadCntDlg::IDC_MIN_COUNT, ControlKind::Edit, kTab, 7, 49, 105, 14, ""},
    {FindCellByReadCntDlg::IDC_FIND_PREV, ControlKind::PushButton, kTab, 7, 73, 50, 14, "Find Prev."},
    {FindCellByReadCntDlg::IDC_FIND_NEXT, ControlKind::PushButton, kTab, 62, 73, 50, 14, "Find Next"},
    {FindCellByReadCntDlg::IDC_COUNT_IN_DB, ControlKind::PushButton, kTab, 7, 92, 50, 14, "Count in DB"},
    {FindCellByReadCntDlg::IDC_CLOSE, ControlKind::PushButton, kTab, 62, 92, 50, 14, "Close"},
};
constexpr DialogTemplate kTemplate747{"Find by Reading Count", 0, 119, 113, "MS Shell Dlg", 8, kItems747};

void ShowInfo(QWidget* owner, const QString& text) {
    ShowMessageBox(owner, text, g_strCommon.Info, MB_OK | MB_ICONINFORMATION);
}

} // namespace

// Builds the choices of the type box in the order in which they are shown. The first has type -1,
// which the searches take as any type.
std::vector<CellTypeChoice> BuildCellTypeList() {
    const strDataType& n = g_strDataType;
    const strTreeFilterDlg& c = g_strTreeFilterDlg;
    // The names and codes are references into the global text tables, so the rows serve only
    // inside this function; the list returned is made from them.
    struct Row {
        const QString& name;
        const QString& code;
        int32_t type;
    };
    const Row rows[] = {
        {n.Wideband, c.DCellType_wb, 1},
        {n.Env_Wideband, c.DCellType_wb_dmd, 2},
        {n.VFDBearing, c.DCellType_vfd, 48},
        {n.Time, c.DCellType_time, 9},
        {n.Env_Time, c.DCellType_time_dmd, 10},
        {n.Spec, c.DCellType_spec, 7},
        {n.Env_Spec, c.DCellType_spec_dmd, 8},
        {n.OctaveSpec, c.DCellType_spec_oct, 30},
        {n.Full_Spec, c.DCellType_spec_full, 50},
        {n.Speed, c.DCellType_speed, 6},
        {n.DC, c.DCellType_dc, 4},
        {n.Order, c.DCellType_order, 13},
        {n.Vornic, c.DCellType_vornic, 15},
        {n.APS, c.DCellType_ap, 14},
        {n.SMAX, c.DCellType_smax, 5},
        {n.ShortSMAXComplex, c.DCellType_smaxcplx, 34},
        {n.Orbit, c.DCellType_orbit, 12},
        {n.Centerline, c.DCellType_cl, 17},
        {n.PhaseShift, c.DCellType_ps, 18},
        {n.FResp, c.DCellType_fresp, 22},
        {n.Image, c.DCellType_image, 19},
        {n.Record, c.DCellType_record, 16},
        {n.Balancing, c.DCellType_balancing, 21},
        {n.Delvan, c.DCellType_delvan, 23},
        {n.Manual, c.DCellType_man, 3},
        {n.SoundLevel, c.DCellType_soundlevel, 33},
    };
    std::vector<CellTypeChoice> list;
    list.push_back({c.DCellType_all, c.DCellType_all, -1});
    // The shown text is the name followed by the code in brackets, while the number in the third
    // field is what the search compares.
    for (const Row& row : rows)
        list.push_back({row.code, row.name + QStringLiteral(" (") + row.code + u')', row.type});
    return list;
}

BEGIN_MESSAGE_MAP(FindCellByReadCntDlg, Dialog)
ON_BN_CLICKED(IDC_FIND_NEXT, OnFindNext)
ON_BN_CLICKED(IDC_FIND_PREV, OnFindPrev)
ON_BN_CLICKED(IDC_COUNT_IN_DB, OnCountInDb)
ON_BN_CLICKED(IDC_CLOSE, OnClose)
END_MESSAGE_MAP()

FindCellByReadCntDlg::FindCellByReadCntDlg(CDBTree* tree, QWidget* parent)
    : Dialog(&kTemplate747, parent), m_pTree(tree) {}

bool FindCellByReadCntDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    m_pType = qobject_cast<QComboBox*>(GetDlgItem(IDC_TYPE));
    // Enter and Escape are seen before the controls take them.
    for (QWidget* control : findChildren<QWidget*>())
        control->installEventFilter(this);
    // Without a tree there is nothing to search; the button handlers test for this too.
    if (!m_pTree)
        return true;
    SetWindowText(QStringLiteral("Find Cell by Meas. Count"));
    SetDialogItemText(this, IDC_TYPE_LABEL, g_strCommon.Type);
    SetDialogItemText(this, IDC_MIN_LABEL, QStringLiteral("Min. Meas. Count"));
    SetDialogItemText(this, IDC_FIND_PREV, QStringLiteral("Find Prev."));
    SetDialogItemText(this, IDC_FIND_NEXT, QStringLiteral("Find Next"));
    SetDialogItemText(this, IDC_COUNT_IN_DB, QStringLiteral("Count in DB"));
    SetDialogItemText(this, IDC_CLOSE, g_strCommon.Close);

    const CDBTree::FindCellByReadCntSettings& stored = m_pTree->m_FindCellByReadCnt;
    m_Types = BuildCellTypeList();
    if (m_pType) {
        for (const CellTypeChoice& choice : m_Types)
            m_pType->addItem(choice.text, choice.type);
        // A stored type that is not in the list gives index -1, which leaves the box without a
        // choice. ReadSearchCriteria then fails, and the buttons do nothing until a type is
        // picked.
        m_pType->setCurrentIndex(m_pType->findData(stored.typeCode));
    }
    SetDialogItemText(this, IDC_MIN_COUNT, FormatIntGrouped(stored.minCount));
    m_Position = stored.position;

    if (auto* root = dynamic_cast<CBranch*>(m_pTree->GetRootItem())) {
        root->CollectCells(m_Cells);
        if (auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(IDC_MIN_COUNT))) {
            edit->selectAll();
            edit->setFocus();
        }
        // False tells the dialog that the focus has already been set, here to the minimum count
        // with its text selected for overtyping.
        return false;
    }
    return true;
}

// On failure both outputs keep their values. OnClose relies on this when it passes the stored
// settings in directly.
bool FindCellByReadCntDlg::ReadSearchCriteria(int32_t& type, int32_t& minCount) const {
    if (!m_pType || m_pType->currentIndex() < 0)
        return false;
    type = m_pType->currentData().toInt();
    auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(IDC_MIN_COUNT));
    minCount = TextToInt(edit ? edit->text() : QString());
    return true;
}

bool FindCellByReadCntDlg::Matches(CDataCell* cell, int32_t type, int32_t minCount) {
    if (type != -1 && cell->GetDataType() != type)
        return false;
    uint64_t count = 0;
    cell->GetDataCount(count);
    // Compared as signed numbers: a minimum of 0 also accepts cells without readings, and a
    // negative one accepts every count, whereas as unsigned it would become a huge limit.
    return int64_t(count) >= int64_t(minCount);
}

// Searches from the cell after the current position to the end. With five cells and position 2 it
// looks at 3 and 4; if neither fits, it reports the end and sets -1, so the next press starts at
// 0.
void FindCellByReadCntDlg::OnFindNext() {
    int32_t type = -1, minCount = 0;
    if (!m_pTree || !ReadSearchCriteria(type, minCount))
        return;
    const int32_t n = int32_t(m_Cells.size());
    ++m_Position;
    // Reached when the last cell was the current one, or when a stored position lies beyond a list
    // that has become shorter.
    if (m_Position >= n || m_Position < 0) {
        ShowInfo(this, g_strTreeFilterDlg.EndOfTreeFromStart);
        m_Position = -1;
        return;
    }
    {
        // The block ends the wait cursor before the message is shown.
        WaitCursor wait;
        for (int32_t i = m_Position; i < n; ++i) {
            if (m_Cells[size_t(i)] && Matches(m_Cells[size_t(i)], type, minCount)) {
                m_Position = i;
                m_pTree->SelectItem(m_Cells[size_t(i)]);
                return;
            }
        }
    }
    ShowInfo(this, g_strTreeFilterDlg.EndOfTreeFromStart);
    m_Position = -1;
}

// The mirror of OnFindNext: it searches towards the start and, when nothing is left, sets the
// position to the list's size, so the next press begins with the last cell. From position 0 or -1
// the first press therefore only reports the start.
void FindCellByReadCntDlg::OnFindPrev() {
    int32_t type = -1, minCount = 0;
    if (!m_pTree || !ReadSearchCriteria(type, minCount))
        return;
    const int32_t n = int32_t(m_Cells.size());
    --m_Position;
    if (m_Position < 0) {
        ShowInfo(this, g_strTreeFilterDlg.StartOfTreeFromEnd);
        m_Position = n;
        return;
    }
    // A position left from a longer list starts at the last cell.
    m_Position = std::min(m_Position, n - 1);
    {
        WaitCursor wait;
        for (int32_t i = m_Position; i >= 0; --i) {
            if (m_Cells[size_t(i)] && Matches(m_Cells[size_t(i)], type, minCount)) {
                m_Position = i;
                m_pTree->SelectItem(m_Cells[size_t(i)]);
                return;
            }
        }
    }
    ShowInfo(this, g_strTreeFilterDlg.StartOfTreeFromEnd);
    m_Position = n;
}

// Counts over the whole list and leaves m_Position alone, so a search can go on afterwards from
// the same cell.
void FindCellByReadCntDlg::OnCountInDb() {
    int32_t type = -1, minCount = 0;
    if (!m_pTree || !ReadSearchCriteria(type, minCount))
        return;
    int32_t found = 0;
    {
        WaitCursor wait;
        for (CDataCell* cell : m_Cells) {
            if (!cell || (type != -1 && cell->GetDataType() != type))
                continue;
            uint64_t count = 0;
            if (cell->GetDataCount(count) && int64_t(count) >= int64_t(minCount))
                ++found;
        }
    }
    if (found > 0)
        ShowInfo(this, FormatString(g_strTreeFilterDlg.FoundCellsByReadCntFmt, FormatIntGrouped(found)));
    else
        ShowInfo(this, QStringLiteral("Not found"));
}

void FindCellByReadCntDlg::OnClose() {
    if (m_pTree) {
        CDBTree::FindCellByReadCntSettings& stored = m_pTree->m_FindCellByReadCnt;
        // The result can be ignored: with no type chosen, the former type and minimum stay stored,
        // and only the position is updated.
        ReadSearchCriteria(stored.typeCode, stored.minCount);
        stored.position = m_Position;
    }
    EndDialog(IDOK);
}

// Returns true for a key it has used up. Other keys, and Enter on a control not named here, are
// left to the dialog's normal handling.
bool FindCellByReadCntDlg::PreTranslateKey(QKeyEvent* event) {
    const int key = event->key();
    // Escape takes the same way as the Close button, so the settings are stored then too.
    if (key == Qt::Key_Escape) {
        OnClose();
        return true;
    }
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    QWidget* focus = focusWidget();
    QWidget* edit = GetDlgItem(IDC_MIN_COUNT);
    const bool inComboEdit = m_pType && m_pType->lineEdit() && focus == m_pType->lineEdit();
    // Enter in the type box or the minimum field moves on to the next control instead of acting as
    // a dialog key.
    if (focus && (focus == edit || focus == m_pType || inComboEdit)) {
        focusNextChild();
        return true;
    }
    // The focus stays on the button, so pressing Enter repeatedly steps from match to match.
    if (focus && focus == GetDlgItem(IDC_FIND_NEXT)) {
        OnFindNext();
        return true;
    }
    return false;
}

// Sees the keys before the child control does; true stops the event there. The cast is valid
// because the type is tested first.
bool FindCellByReadCntDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && PreTranslateKey(static_cast<QKeyEvent*>(event)))
        return true;
    return Dialog::eventFilter(watched, event);
}

// Handles keys that arrive at the dialog itself, which the filter on its child controls does not
// see.
void FindCellByReadCntDlg::keyPressEvent(QKeyEvent* event) {
    if (PreTranslateKey(event))
        return;
    Dialog::keyPressEvent(event);
}

// The dialog lives only for this call; what must last until the next one is kept in the tree's
// m_FindCellByReadCnt.
void CDBTree::OnFindCellByReadCnt() {
    FindCellByReadCntDlg dialog(this, this);
    dialog.DoModal();
}
