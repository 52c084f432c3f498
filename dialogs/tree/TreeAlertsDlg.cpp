/*
 * Edits the ordered list of alarm levels on a working copy that reaches the database only at OK.
 * The list dialog loads the levels into a vector, and the small editor adds or changes a record in
 * that same vector. Rows and vector indices match one to one and a level's Severity is its index
 * plus one, so adding, moving and deleting are followed by renumbering and a refill of the list.
 * OK removes the deleted ids and stores the rest; if a stored level got another number, the cells
 * with limit groups are evaluated again in a progress job.
 */
#include "dialogs/tree/TreeAlertsDlg.h"

#include "controls/DrawPrimitivesMarkers.h"
#include "controls/ListColourSet.h"
#include "controls/ListSelection.h"
#include "core/FormatString.h"
#include "core/StringUtils.h"
#include "core/texts/StrAlertsDlg.h"
#include "core/texts/StrCommon.h"
#include "database/I_Db.h"
#include "graphs/base/DatabaseViews.h"
#include "graphs/data/ColorButtonPicker.h"
#include "model/cells/CellQueries.h"
#include "model/cells/DataCell.h"
#include "model/tree/TreeSeverity.h"
#include "platform/ui/Dc.h"
#include "platform/ui/MessageBox.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QTreeWidget>

#include <algorithm>
#include <utility>

using namespace platform::ui;

namespace {

constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kTab = kShown | WS_TABSTOP;
// FillList stores the alarm colour under this role in column 0, and the delegate of the Color
// column reads it from there.
constexpr int kColourRole = Qt::UserRole;
constexpr int kColorColumn = 2;

void WarnBox(QWidget* owner, const QString& text) {
    ShowMessageBox(owner, text, g_strCommon.Warning, MB_OK | MB_ICONWARNING);
}

// A language file gives its line ends as they are; the built-in default still holds markers.
QString WithLineFeeds(QString text) {
    // The text comes in by value, so the shared language string keeps its markers.
    ReplaceAll(text, QStringLiteral("<LF>"), QStringLiteral("\n"));
    return text;
}

// The Color cell as the list paints it, with the alarm's colour as a circle over it.
class AlarmSwatchDelegate : public ZebraCellDelegate {
public:
    // The base delegate asks the list for the look of each cell, which keeps the Color column in
    // step with the others.
    explicit AlarmSwatchDelegate(MFCListCtrlZebra* list)
        : ZebraCellDelegate(list, [list](int row, int column, QStyleOptionViewItem& option) {
              list->OnCustomDraw(row, column, option);
          }) {
        SetGridLines(true);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // Background and grid lines go first; the circle drawn afterwards would otherwise be
        // covered.
        ZebraCellDelegate::paint(painter, option, index);
        RECT cell = RECT::FromQRect(option.rect);
        // The uneven margins make the circle 7 pixels smaller than the row. A cell 60 wide and 20
        // high gives a height of 13 and a left offset of (60 - 13) / 2 = 23, so the square spans
        // 23 to 36.
        cell.top += 3;
        cell.bottom -= 4;
        const int h = cell.bottom - cell.top;
        const int w = cell.right - cell.left;
        // Nothing is drawn in a cell with no height left or no wider than the circle, where it
        // could not be centred with space around it.
        if (h <= 0 || h >= w)
            return;
        const int left = cell.left + (w - h) / 2;
        const RECT square{left, cell.top, left + h, cell.bottom};
        const auto fill = COLORREF(index.siblingAtColumn(0).data(kColourRole).toUInt());
        Dc dc(*painter);
        DrawCircleInRect(&dc, square, RefFromColor(GetListColourSet().clrText), fill);
    }
};

} // namespace

// --- the alarm editor ---

BEGIN_MESSAGE_MAP(CTreeAlertAdd, Dialog)
ON_BN_CLICKED(IDC_COLOR, OnColorClicked)
END_MESSAGE_MAP()

const DialogTemplate* CTreeAlertAdd::Template() {
    // The English texts are placeholders until OnInitDialog puts in those of the current language.
    // The items are static because the returned template refers to them.
    static constexpr DialogItem kItems[] = {
        {IDC_NAME_LABEL, ControlKind::Static, kShown | SS_LEFT, 7, 9, 40, 8, "Name:"},
        {IDC_NAME, ControlKind::Edit, kTab | WS_BORDER | ES_AUTOHSCROLL, 50, 7, 130, 14, ""},
        {IDC_COLOR_LABEL, ControlKind::Static, kShown | SS_LEFT, 7, 29, 40, 8, "Color:"},
        {IDC_COLOR, ControlKind::PushButton, kTab, 50, 26, 60, 15, ""},
        {IDOK, ControlKind::PushButton, kTab | BS_DEFPUSHBUTTON, 76, 50, 50, 14, "OK"},
        {IDCANCEL, ControlKind::PushButton, kTab, 130, 50, 50, 14, "Cancel"},
    };
    static constexpr DialogTemplate kTemplate{"Alarm settings", 0, 187, 71, "MS Shell Dlg", 8, kItems};
    return &kTemplate;
}

// The editor writes into the caller's vector, which has to outlive it. When editing, `row` is the
// record itself; when adding, it is the row after which the new record goes.
CTreeAlertAdd::CTreeAlertAdd(std::vector<SeverityRec>* severities, int row, COLORREF colour, int edit,
                             QTreeWidget* list, QWidget* parent)
    : Dialog(Template(), parent), m_pSeverities(severities), m_nRow(row), m_StartColour(colour),
      m_bEdit(edit), m_pList(list) {}

void CTreeAlertAdd::DoDataExchange(DataExchange* dx) {
    Dialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_NAME, m_pName);
}

bool CTreeAlertAdd::OnInitDialog() {
    Dialog::OnInitDialog();
    // Guards against replacing the button a second time.
    if (!m_pColorButton)
        m_pColorButton = ReplaceDialogControl(GetDlgItem(IDC_COLOR), new CColorButtonPicker);
    SetWindowText(g_strAlertsDlg.AddAlert);
    SetWindowTextOf(GetDlgItem(IDC_NAME_LABEL), g_strAlertsDlg.Name + QLatin1Char(':'));
    SetWindowTextOf(GetDlgItem(IDC_COLOR_LABEL), g_strAlertsDlg.Color + QLatin1Char(':'));
    SetWindowTextOf(GetDlgItem(IDOK), g_strCommon.OK);
    SetWindowTextOf(GetDlgItem(IDCANCEL), g_strCommon.Cancel);
    // The index is checked before use; with a row outside the vector the name stays empty and the
    // colour is the one given to the constructor.
    const bool editing = m_bEdit && m_pSeverities && m_nRow >= 0 && m_nRow < int(m_pSeverities->size());
    if (editing) {
        const SeverityRec& level = (*m_pSeverities)[size_t(m_nRow)];
        if (m_pName)
            m_pName->setText(level.Name);
        // The record's own colour overrides the constructor's, so this has to run before the
        // button gets its colour below.
        m_StartColour = COLORREF(level.Color);
    }
    if (m_pColorButton)
        m_pColorButton->SetColor(m_StartColour);
    if (m_pName)
        m_pName->setFocus(Qt::OtherFocusReason);
    return false;
}

void CTreeAlertAdd::OnColorClicked() {
    // The button runs the colour dialog on its own colour, which starts as the starting colour,
    // and keeps what the user confirmed; nothing is left to do here.
}

// The vector is changed here and nowhere else in the editor, so Cancel needs no undo. An empty
// name leaves the dialog open.
void CTreeAlertAdd::OnOK() {
    if (!m_pSeverities || !m_pName)
        return;
    QString name = m_pName->text();
    if (name.isEmpty()) {
        WarnBox(this, g_strAlertsDlg.nameErrText);
        return;
    }
    // A name that is too long does not stop the dialog: the user is told, the name is cut to the
    // limit and OK goes on with the short form.
    if (name.size() > kMaxNameLength) {
        WarnBox(this, FormatString(g_strAlertsDlg.nameMaxLenErrText, kMaxNameLength));
        name.truncate(kMaxNameLength);
        m_pName->setText(name);
    }
    const COLORREF colour = m_pColorButton ? m_pColorButton->GetColor() : m_StartColour;
    std::vector<SeverityRec>& list = *m_pSeverities;
    if (m_bEdit) {
        if (m_nRow < 0 || m_nRow >= int(list.size()))
            return;
        list[size_t(m_nRow)].Name = name;
        list[size_t(m_nRow)].Color = int32_t(colour);
    } else {
        // The new record goes behind the given row: row 1 of four gives index 2. m_nRow keeps the
        // new index, which OnAdd reads through GetRow to select the record.
        ++m_nRow;
        SeverityRec level;
        // Marks a level the database does not know yet; OnDelete notes only positive ids for
        // removal.
        level.Id = -1;
        level.Name = name;
        level.Color = int32_t(colour);
        // Reached with the last row as the start, or with -1 and an empty vector: the new index
        // equals the size and the record is appended.
        if (m_nRow < 0 || m_nRow >= int(list.size()))
            list.push_back(level);
        else
            list.insert(list.begin() + m_nRow, level);
        // An insertion shifts all later records, so the whole vector is numbered again from 1.
        for (size_t i = 0; i < list.size(); ++i)
            list[i].Severity = int32_t(i) + 1;
    }
    EndDialog(IDOK);
}

// --- the alarm list ---

BEGIN_MESSAGE_MAP(CTreeAlertsDlg, Dialog)
ON_BN_CLICKED(IDC_ADD, OnAdd)
ON_BN_CLICKED(IDC_EDIT, OnEdit)
ON_BN_CLICKED(IDC_DELETE, OnDelete)
ON_BN_CLICKED(IDC_UP, OnUp)
ON_BN_CLICKED(IDC_DOWN, OnDown)
ON_LVN_ITEMCHANGED(IDC_LIST, OnListItemChanged)
END_MESSAGE_MAP()

const DialogTemplate* CTreeAlertsDlg::Template() {
    static constexpr DialogItem kItems[] = {
        {IDC_SEVERITY_LABEL, ControlKind::Static, kShown | SS_LEFT, 7, 7, 120, 8, "Severity:"},
        {IDC_LIST, ControlKind::ListView, kTab | WS_BORDER, 7, 18, 170, 150, ""},
        {IDC_ADD, ControlKind::PushButton, kTab, 184, 18, 50, 14, "Add"},
        {IDC_EDIT, ControlKind::PushButton, kTab, 184, 36, 50, 14, "Edit"},
        {IDC_DELETE, ControlKind::PushButton, kTab, 184, 54, 50, 14, "Delete"},
        {IDC_UP, ControlKind::PushButton, kTab, 184, 80, 50, 14, "Up"},
        {IDC_DOWN, ControlKind::PushButton, kTab, 184, 98, 50, 14, "Down"},
        {IDOK, ControlKind::PushButton, kTab | BS_DEFPUSHBUTTON, 73, 176, 50, 14, "OK"},
        {IDCANCEL, ControlKind::PushButton, kTab, 127, 176, 50, 14, "Cancel"},
    };
    static constexpr DialogTemplate kTemplate{"Alarm list", 0, 241, 197, "MS Shell Dlg", 8, kItems};
    return &kTemplate;
}

CTreeAlertsDlg::CTreeAlertsDlg(QWidget* parent, I_Db* db) : Dialog(Template(), parent), m_pDb(db) {}

void CTreeAlertsDlg::DoDataExchange(DataExchange* dx) {
    Dialog::DoDataExchange(dx);
}

// Loads the levels once; from then on the dialog works on m_Severities until OK.
bool CTreeAlertsDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    SetWindowText(g_strAlertsDlg.Alerts);
    SetWindowTextOf(GetDlgItem(IDC_ADD), g_strAlertsDlg.Add);
    SetWindowTextOf(GetDlgItem(IDC_EDIT), g_strAlertsDlg.Edit);
    SetWindowTextOf(GetDlgItem(IDC_DELETE), g_strAlertsDlg.Delete);
    SetWindowTextOf(GetDlgItem(IDC_UP), g_strAlertsDlg.Up);
    SetWindowTextOf(GetDlgItem(IDC_DOWN), g_strAlertsDlg.Down);
    SetWindowTextOf(GetDlgItem(IDC_SEVERITY_LABEL), g_strAlertsDlg.Severity);
    SetWindowTextOf(GetDlgItem(IDOK), g_strCommon.OK);
    SetWindowTextOf(GetDlgItem(IDCANCEL), g_strCommon.Cancel);
    if (!m_pList) {
        m_pList = ReplaceDialogControl(GetDlgItem(IDC_LIST), new CListColourSetCtrl);
        if (m_pList) {
            // Brings key presses in the list to eventFilter, where the Delete key is handled.
            m_pList->installEventFilter(this);
            // A negative row is ignored. OnEdit does not use the row passed here but works on the
            // current selection.
            m_pList->SetDoubleClickHandler([this](int row) {
                if (row >= 0)
                    OnEdit();
            });
            m_pList->setItemDelegateForColumn(kColorColumn, new AlarmSwatchDelegate(m_pList));
        }
    }
    if (m_pDb && m_pList) {
        m_pList->clear();
        // The widths add up to 20 less than the list: at 300 they are 20, 200 and 60.
        m_pList->SetUpColumns({QStringLiteral("#"), g_strAlertsDlg.Name, g_strAlertsDlg.Color},
                              {20, m_pList->width() - 100, 60});
        m_pList->headerItem()->setTextAlignment(kColorColumn, Qt::AlignCenter);
        m_Severities = m_pDb->GetSeverityLevels();
        FillList();
        SelectRow(0);
    }
    // Comes after SelectRow, whose selection change could already have enabled buttons. They stay
    // disabled until the next change of selection.
    for (const int id : {IDC_EDIT, IDC_DELETE, IDC_UP, IDC_DOWN})
        if (QWidget* button = GetDlgItem(id))
            button->setEnabled(false);
    if (m_pList)
        m_pList->setFocus(Qt::OtherFocusReason);
    return false;
}

// Clearing the list also drops the selection, so the callers select a row afterwards.
void CTreeAlertsDlg::FillList() {
    if (!m_pList)
        return;
    m_pList->clear();
    for (size_t i = 0; i < m_Severities.size(); ++i) {
        // Passing the list as parent appends the item to it and makes the list its owner.
        auto* item = new QTreeWidgetItem(m_pList);
        item->setText(0, FormatString(QStringLiteral("%d"), int(i) + 1));
        item->setData(0, kColourRole, uint32_t(m_Severities[i].Color));
        item->setText(1, m_Severities[i].Name);
    }
}

// Needed after a swap or an erase, because records carry their old numbers along to the new place.
void CTreeAlertsDlg::RenumberSeverities() {
    for (size_t i = 0; i < m_Severities.size(); ++i)
        m_Severities[i].Severity = int32_t(i) + 1;
}

// A row outside the list, such as -1 for an empty one, just clears the selection.
void CTreeAlertsDlg::SelectRow(int row) {
    if (!m_pList)
        return;
    ClearListSelection(m_pList);
    if (row >= 0 && row < m_pList->topLevelItemCount())
        SelectListItem(m_pList, row);
}

// The first selected row decides for all buttons. Without a selection they stay as they were.
void CTreeAlertsDlg::OnListItemChanged() {
    std::vector<int> rows;
    GetSelectedItems(m_pList, rows);
    if (rows.empty())
        return;
    const int r = rows.front();
    const int n = int(m_Severities.size());
    const auto enable = [this](int id, bool on) {
        if (QWidget* button = GetDlgItem(id))
            button->setEnabled(on);
    };
    enable(IDC_EDIT, true);
    // The first level cannot be deleted. Up starts at row 2, since moving row 1 up would push the
    // first level from its place.
    enable(IDC_DELETE, r >= 1);
    enable(IDC_UP, r >= 2);
    // Of four rows, 1 and 2 can go down; row 3 is the last, as 3 + 1 equals 4.
    enable(IDC_DOWN, r == 1 || (r >= 2 && r + 1 != n));
}

bool CTreeAlertsDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_pList && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        // The key works even while the Delete button is disabled, so OnDelete filters the rows
        // itself. Returning true keeps the list from handling the key as well.
        OnDelete();
        return true;
    }
    return Dialog::eventFilter(watched, event);
}

void CTreeAlertsDlg::OnAdd() {
    std::vector<int> rows;
    GetSelectedItems(m_pList, rows);
    // Without a selection the new level goes to the end: four levels give row 3 and so index 4.
    // Otherwise it goes behind the last selected row.
    const int row = rows.empty() ? int(m_Severities.size()) - 1 : rows.back();
    CTreeAlertAdd editor(&m_Severities, row, CTreeAlertAdd::kNewAlarmColour, 0, m_pList, this);
    editor.DoModal();
    FillList();
    // After Cancel GetRow still gives the starting row; after OK it gives that of the new level.
    // The result of DoModal is therefore not needed.
    SelectRow(editor.GetRow());
    if (m_pList)
        m_pList->setFocus(Qt::OtherFocusReason);
}

// Takes the first selected row. An edit changes name and colour but not the position, so no
// renumbering follows and the same row is selected again.
void CTreeAlertsDlg::OnEdit() {
    std::vector<int> rows;
    GetSelectedItems(m_pList, rows);
    if (rows.empty())
        return;
    const int row = rows.front();
    const COLORREF colour = row < int(m_Severities.size()) ? COLORREF(m_Severities[size_t(row)].Color) : 0;
    CTreeAlertAdd editor(&m_Severities, row, colour, 1, m_pList, this);
    editor.DoModal();
    FillList();
    SelectRow(row);
}

void CTreeAlertsDlg::OnUp() {
    std::vector<int> rows;
    GetSelectedItems(m_pList, rows);
    if (rows.size() != 1)
        return;
    const int r = rows.front();
    // Rows 0 and 1 stay where they are; the row is just selected again.
    if (r < 2 || r >= int(m_Severities.size())) {
        SelectRow(r);
        return;
    }
    // After the swap the two records still hold each other's numbers: moving row 2 up leaves 3
    // before 2 until the renumbering puts it right.
    std::swap(m_Severities[size_t(r) - 1], m_Severities[size_t(r)]);
    RenumberSeverities();
    FillList();
    SelectRow(r - 1);
}

void CTreeAlertsDlg::OnDown() {
    std::vector<int> rows;
    GetSelectedItems(m_pList, rows);
    if (rows.size() != 1)
        return;
    const int r = rows.front();
    // The last row has no neighbour below, so nothing happens and the selection stays.
    if (r + 1 < int(m_Severities.size())) {
        std::swap(m_Severities[size_t(r)], m_Severities[size_t(r) + 1]);
        RenumberSeverities();
        FillList();
        SelectRow(r + 1);
    }
}

// Keeps the message box to a limited height when an alarm is used in many places.
QString CTreeAlertsDlg::TrimUsageWarning(QString text) {
    // Line feeds at the end go first, so they do not count towards the limit.
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    if (text.count(QLatin1Char('\n')) >= kMaxWarningLines) {
        qsizetype at = -1;
        // Finds the line feed that ends the last allowed line. With a limit of 3, a text of four
        // lines is cut right behind its third line feed, before the dots are added.
        for (int i = 0; i < kMaxWarningLines; ++i)
            at = text.indexOf(QLatin1Char('\n'), at + 1);
        text.truncate(at + 1);
        text += QStringLiteral("....\n..\n");
    }
    return text;
}

// Works in two passes: the first takes alarms still in use out of the selection and collects the
// warning, the second erases the rest. Without the tree, use cannot be checked, so nothing is
// deleted.
void CTreeAlertsDlg::OnDelete() {
    I_DB_TreeItem* root = m_pDb ? m_pDb->GetTreeRoot() : nullptr;
    if (!root || !m_pList)
        return;
    std::vector<int> rows;
    GetSelectedItems(m_pList, rows);
    // Drops the first level, which must stay, and rows that have no record.
    rows.erase(std::remove_if(rows.begin(), rows.end(),
                              [this](int row) { return row <= 0 || row >= int(m_Severities.size()); }),
               rows.end());
    QString warning;
    bool anyUsed = false;
    // Runs backwards because entries are erased on the way; the indices still to come do not
    // shift.
    for (size_t k = rows.size(); k-- > 0;) {
        const SeverityRec& level = m_Severities[size_t(rows[k])];
        QString blocks;
        if (!IsAlarmUsed(root, level.Id, &blocks))
            continue;
        anyUsed = true;
        // Only the name goes through the format; the usage blocks are plain text.
        warning += FormatString(WithLineFeeds(g_strAlertsDlg.Msg_NoDelAlrmIsUsed), level.Name) + blocks +
                   QStringLiteral("\n\n");
        rows.erase(rows.begin() + std::ptrdiff_t(k));
    }
    if (anyUsed)
        WarnBox(this, TrimUsageWarning(warning));
    // Goes from the highest row down, which relies on ascending rows. With rows 2 and 4, erasing 4
    // first leaves 2 valid; the other way round, index 4 would mean the former row 5.
    for (size_t k = rows.size(); k-- > 0;) {
        const int32_t id = m_Severities[size_t(rows[k])].Id;
        // Only levels that exist in the database are noted, and they are removed there at OK. One
        // added in this session just leaves the vector.
        if (id > 0)
            m_Deleted.push_back(id);
        m_Severities.erase(m_Severities.begin() + rows[k]);
    }
    RenumberSeverities();
    FillList();
    // Selects the row that moved up into the place of the last erased one, limited to the end:
    // erasing 2 and 4 of six leaves four rows, so 4 becomes 3. If nothing was erased, row 0 is
    // selected.
    int select = rows.empty() ? 0 : rows.back();
    if (select >= int(m_Severities.size()))
        select = int(m_Severities.size()) - 1;
    SelectRow(select);
}

// Without a database there is nothing to store and the dialog just closes.
void CTreeAlertsDlg::OnOK() {
    if (!m_pDb) {
        Dialog::OnOK();
        return;
    }
    for (const int32_t id : m_Deleted)
        m_pDb->RemoveSeverity(id);
    RenumberSeverities();
    // Has to be read before StoreSeverities, as the comparison below needs the old numbers.
    const std::vector<SeverityRec> before = m_pDb->GetSeverityLevels();
    m_pDb->StoreSeverities(m_Severities);
    // Exchanging two levels or inserting one in the middle changes the number of a stored level. A
    // new name, a new colour or a level added at the end does not, and then the evaluation is
    // skipped.
    bool orderChanged = false;
    for (const SeverityRec& old : before)
        for (const SeverityRec& saved : m_Severities)
            if (old.Id == saved.Id && old.Severity != saved.Severity)
                orderChanged = true;
    m_nEvaluatedCells = 0;
    m_bTreeRecomputed = false;
    if (orderChanged) {
        std::vector<LimitGroupRec> groups;
        m_pDb->ReadLimitGroups(0, 0, groups);
        // A cell with several limit groups is listed once, so it is evaluated once. The job gets a
        // pointer to this local vector, which must therefore stay alive until Run returns.
        std::vector<int32_t> cellIds;
        for (const LimitGroupRec& group : groups)
            if (std::find(cellIds.begin(), cellIds.end(), group.DataCellId) == cellIds.end())
                cellIds.push_back(group.DataCellId);
        if (!cellIds.empty()) {
            // The job fills m_Evaluated while the lambda runs; cells from an earlier run must not
            // remain in it.
            m_Evaluated.clear();
            TellEvaluationNotStored(this, StoreRowsAfterEvaluation(m_pDb, m_Evaluated, [&] {
                                        Run(&CTreeAlertsDlg::ReevaluateWorker, this, g_strCommon.Evaluation,
                                            &cellIds, false);
                                        return true;
                                    }));
        }
    }
    Dialog::OnOK();
}

void CTreeAlertsDlg::ReevaluateWorker(ProgressJob* job) {
    // Both pointers come untyped from the Run call in OnOK, so the casts have to match what is
    // passed there: the dialog and the vector of cell ids.
    auto* dialog = static_cast<CTreeAlertsDlg*>(job->arg);
    dialog->ReevaluateCells(*static_cast<const std::vector<int32_t>*>(job->userData));
}

void CTreeAlertsDlg::ReevaluateCells(const std::vector<int32_t>& cellIds) {
    const size_t n = cellIds.size();
    for (size_t i = 0; i < n; ++i) {
        // An id without a cell is skipped; its share of the progress is passed over.
        CDataCell* cell = m_pDb->FindCell(cellIds[i]);
        if (!cell)
            continue;
        // Each cell gets an equal share of the progress bar: the second of four runs from 25 to 50
        // percent.
        cell->EvaluateAlarms(GetProgressWindow(), double(i) * 100.0 / double(n),
                             double(i + 1) * 100.0 / double(n));
        ++m_nEvaluatedCells;
        m_Evaluated.push_back(cell);
        // One recompute of the whole tree, right after the first id's cell.
        if (i == 0) {
            RecomputeSubtreeSeverity(m_pDb->GetTreeRoot());
            m_bTreeRecomputed = true;
        }
    }
}
