// The tree filter's window: its controls, commands and saved filters.
#include "app/tree/TreeFilter.h"

#include "app/DbChild.h"
#include "app/MainFrame.h"
#include "app/tree/DBTree.h"
#include "controls/ColorPickerCB.h"
#include "controls/DlgItemUtils.h"
#include "controls/OneParamDlg.h"
#include "core/FormatString.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrTreeFilterDlg.h"
#include "database/DbXmlBlobs.h"
#include "database/I_Db.h"
#include "database/Route.h"
#include "model/tree/TreePaths.h"
#include "platform/ui/GuiThread.h"
#include "platform/ui/TaskDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>

#include <algorithm>

using namespace platform::ui;

namespace {

// Each id ties a row of kFilterItems to its message map entry, its BindControl call and its text
// in SetControlTexts, so a control that is added or renumbered has to be followed through those
// places. The header lists the same numbers beside the control members.
constexpr int IDC_CASE_SENSITIVE = 1270, IDC_KEEP_ITEM = 1482;
constexpr int IDC_TREE_GROUP = 1320, IDC_TREE_TEXT_LABEL = 1314, IDC_TREE_TEXT = 1316;
constexpr int IDC_NODE_ALL = 1265, IDC_NODE_MACHINE = 1312, IDC_NODE_POINT = 1313;
constexpr int IDC_CELL_GROUP = 1321, IDC_CELL_TEXT_LABEL = 1324, IDC_CELL_TEXT = 1323;
constexpr int IDC_TYPE_LABEL = 1315, IDC_TYPE = 1184, IDC_SEVERITY_LABEL = 1330, IDC_SEVERITY = 1332;
constexpr int IDC_ROUTE_GROUP = 1325, IDC_ROUTE = 1637;
constexpr int IDC_DATE_GROUP = 2250, IDC_FROM = 1271, IDC_FROM_DATE = 1747, IDC_FROM_TIME = 1386;
constexpr int IDC_TO = 1272, IDC_TO_DATE = 1749, IDC_TO_TIME = 1750;
constexpr int IDC_STATUS = 1322;
constexpr int IDC_FILTER = 1304, IDC_TURN_OFF = 1319, IDC_SELECT = 1318, IDC_CLOSE = 1310;
constexpr int IDC_SAVED_LABEL = 1852, IDC_SAVED_LIST = 1854, IDC_SAVE = 1853, IDC_DELETE = 1057;
constexpr int IDC_NOTE_TEXT = 1317, IDC_NOTE_LABEL = 1326;

// Template rows that use neither constant start hidden: the status line, which ShowStatus brings
// up, and the edit and label of the note search.
constexpr uint32_t kShown = WS_VISIBLE;
// kTab adds the tab stop. In the radio group the first button alone has it, together with
// WS_GROUP; the Data Cell group box carries the next WS_GROUP and so ends the radio group.
constexpr uint32_t kTab = WS_VISIBLE | WS_TABSTOP;

// The criteria on the left in their groups, the saved filters on the right.
const DialogItem kFilterItems[] = {
    {IDC_CASE_SENSITIVE, ControlKind::CheckBox, kTab | BS_AUTOCHECKBOX, 7, 7, 150, 10, "Case sensitive"},
    {IDC_KEEP_ITEM, ControlKind::CheckBox, kTab | BS_AUTOCHECKBOX, 165, 7, 162, 10,
     "Keep Original Selection"},

    {IDC_TREE_GROUP, ControlKind::GroupBox, kShown, 7, 21, 320, 50, "Tree Item"},
    {IDC_TREE_TEXT_LABEL, ControlKind::Static, kShown, 14, 35, 50, 8, "Find text:"},
    {IDC_TREE_TEXT, ControlKind::Edit, kTab | ES_AUTOHSCROLL, 66, 33, 254, 13, ""},
    {IDC_NODE_ALL, ControlKind::RadioButton, kTab | WS_GROUP | BS_AUTORADIOBUTTON, 66, 53, 70, 10, "All"},
    {IDC_NODE_MACHINE, ControlKind::RadioButton, kShown | BS_AUTORADIOBUTTON, 140, 53, 80, 10, "Machine"},
    {IDC_NODE_POINT, ControlKind::RadioButton, kShown | BS_AUTORADIOBUTTON, 224, 53, 90, 10, "Point"},

    {IDC_CELL_GROUP, ControlKind::GroupBox, kShown | WS_GROUP, 7, 75, 320, 68, "Data Cell"},
    {IDC_CELL_TEXT_LABEL, ControlKind::Static, kShown, 14, 89, 50, 8, "Find text:"},
    {IDC_CELL_TEXT, ControlKind::Edit, kTab | ES_AUTOHSCROLL, 66, 87, 254, 13, ""},
    {IDC_TYPE_LABEL, ControlKind::Static, kShown, 14, 107, 50, 8, "Find type:"},
    {IDC_TYPE, ControlKind::ComboBox, kTab | CBS_DROPDOWN, 66, 105, 254, 120, ""},
    {IDC_SEVERITY_LABEL, ControlKind::Static, kShown, 14, 125, 124, 8, "Find equal or higher alert then:"},
    {IDC_SEVERITY, ControlKind::ComboBox, kTab | CBS_DROPDOWNLIST, 140, 123, 180, 100, ""},

    {IDC_ROUTE_GROUP, ControlKind::GroupBox, kShown, 7, 147, 320, 30, "Route"},
    {IDC_ROUTE, ControlKind::ComboBox, kTab | CBS_DROPDOWNLIST, 14, 158, 306, 100, ""},

    {IDC_DATE_GROUP, ControlKind::GroupBox, kShown, 7, 181, 320, 48, "Measurement Date/Time Interval"},
    {IDC_FROM, ControlKind::CheckBox, kTab | BS_AUTOCHECKBOX, 14, 194, 46, 10, "From"},
    {IDC_FROM_DATE, ControlKind::DateTime, kTab, 66, 192, 80, 13, ""},
    {IDC_FROM_TIME, ControlKind::DateTime, kTab | DTS_TIMEFORMAT, 150, 192, 70, 13, ""},
    {IDC_TO, ControlKind::CheckBox, kTab | BS_AUTOCHECKBOX, 14, 211, 46, 10, "To"},
    {IDC_TO_DATE, ControlKind::DateTime, kTab, 66, 209, 80, 13, ""},
    {IDC_TO_TIME, ControlKind::DateTime, kTab | DTS_TIMEFORMAT, 150, 209, 70, 13, ""},

    {IDC_STATUS, ControlKind::Static, SS_LEFT, 7, 236, 320, 10, ""},
    {IDC_FILTER, ControlKind::PushButton, kTab, 7, 286, 60, 14, "Filter"},
    {IDC_TURN_OFF, ControlKind::PushButton, kTab, 71, 286, 76, 14, "Turn Off Filter"},
    {IDC_SELECT, ControlKind::PushButton, kTab, 151, 286, 60, 14, "Select"},
    {IDC_CLOSE, ControlKind::PushButton, kTab, 267, 286, 60, 14, "Close"},

    {IDC_SAVED_LABEL, ControlKind::Static, kShown, 335, 7, 103, 8, "Saved filters"},
    {IDC_SAVED_LIST, ControlKind::ListBox, kTab | LBS_EXTENDEDSEL, 335, 18, 103, 262, ""},
    {IDC_SAVE, ControlKind::PushButton, kTab, 335, 286, 50, 14, "Save"},
    {IDC_DELETE, ControlKind::PushButton, kTab, 388, 286, 50, 14, "Delete"},

    {IDC_NOTE_TEXT, ControlKind::Edit, ES_AUTOHSCROLL, 66, 250, 100, 13, ""},
    {IDC_NOTE_LABEL, ControlKind::Static, SS_LEFT, 14, 252, 50, 8, "Find note:"},
};

// The size leaves a margin of 7 units around the rows: the Delete button ends at 388 + 50 = 438 of
// 445 across and at 286 + 14 = 300 of 307 down. A control placed further out needs a larger
// template.
const DialogTemplate kFilterTemplate{"Tree Filter", WS_VISIBLE, 445, 307, "MS Shell Dlg", 8, kFilterItems};

// Binds a guarded member to the control of the id; the colour combo has no meta-object of
// its own, so the cast is the language's.
template <class T> void BindControl(DataExchange* dx, int id, QPointer<T>& control) {
    // A member that is still bound is left alone, so repeated exchanges cost nothing. QPointer
    // turns null when its control is deleted, and the next exchange then looks the control up
    // again.
    if (!control)
        control = dynamic_cast<T*>(dx->PrepareCtrl(id));
    // Reached when the id has no control or the control is of another class than the member.
    if (!control)
        dx->Fail();
}

// Entry 0 of the severity and route combos stands for no choice and -1 for no selection, so a
// criterion counts from index 1 on.
bool HasSelectionAfterFirst(const QComboBox* combo) {
    return combo && combo->currentIndex() > 0;
}

// The saved filters of the list box that are selected, in list order, as indexes into the
// saved-filter list; entries without a record give -1.
std::vector<int> SelectedRecords(const QListWidget* list) {
    std::vector<int> out;
    if (!list)
        return out;
    // The row number can't serve as the record index, because FillSavedFilterList sorts the rows.
    // The index travels in the item's user data instead: a row 0 that holds 1 yields 1.
    for (int row = 0; row < list->count(); ++row) {
        const QListWidgetItem* item = list->item(row);
        if (!item->isSelected())
            continue;
        const QVariant data = item->data(Qt::UserRole);
        out.push_back(data.isValid() ? data.toInt() : -1);
    }
    return out;
}

// Both buttons must exist. When neither is checked the answer is kNodeAll, so the All button
// itself needs no test.
int NodeTypeOf(const QRadioButton* machines, const QRadioButton* points) {
    return machines->isChecked() ? TreeFilter::kNodeMachines
           : points->isChecked() ? TreeFilter::kNodePoints
                                 : TreeFilter::kNodeAll;
}

// The text a Filter found nothing for, kept on its control until the next search or opening.
const char* const kEmptySearchText = "emptySearchText";

// Works together with StoreControls: the failed text stays visible for correction, but is not
// carried into the search state while it is unedited.
void MarkEmptySearchText(QWidget* control, const QString& text) {
    control->setProperty(kEmptySearchText, text);
}

// Setting an invalid QVariant removes the dynamic property, which is how "no failed search" is
// told from a search that failed with an empty text.
void ForgetEmptySearchText(QWidget* control) {
    if (control)
        control->setProperty(kEmptySearchText, QVariant());
}

// An invalid property means that no failed search is on record, so the text counts as changed.
// With "abc" on record, "abc" gives true and "abd" gives false.
bool IsUnchangedSinceEmptySearch(const QWidget* control, const QString& text) {
    const QVariant failed = control->property(kEmptySearchText);
    return failed.isValid() && failed.toString() == text;
}

} // namespace

const DialogTemplate& TreeFilter::FilterTemplate() {
    return kFilterTemplate;
}

// These rows cover the template's own notifications. Typing in the type combo and double clicks in
// the saved list have no row here and are connected in OnInitDialog.
BEGIN_MESSAGE_MAP(TreeFilter, Dialog)
ON_BN_CLICKED(IDC_FILTER, OnFilterClicked)
ON_BN_CLICKED(IDC_SELECT, OnSelectClicked)
ON_BN_CLICKED(IDC_TURN_OFF, OnTurnOffClicked)
ON_BN_CLICKED(IDC_CLOSE, OnCloseClicked)
ON_BN_CLICKED(IDC_SAVE, OnSaveClicked)
ON_BN_CLICKED(IDC_DELETE, OnDeleteClicked)
ON_LVN_ITEMCHANGED(IDC_SAVED_LIST, OnSavedFilterChanged)
ON_BN_CLICKED(IDC_CASE_SENSITIVE, OnCaseSensitiveClicked)
ON_BN_CLICKED(IDC_KEEP_ITEM, OnKeepSelectionClicked)
ON_BN_CLICKED(IDC_NODE_ALL, OnNodeTypeClicked)
ON_BN_CLICKED(IDC_NODE_MACHINE, OnNodeTypeClicked)
ON_BN_CLICKED(IDC_NODE_POINT, OnNodeTypeClicked)
ON_BN_CLICKED(IDC_FROM, OnFromToClicked)
ON_BN_CLICKED(IDC_TO, OnFromToClicked)
ON_EN_CHANGE(IDC_TREE_TEXT, UpdateButtons)
ON_EN_CHANGE(IDC_NOTE_TEXT, UpdateButtons)
ON_EN_CHANGE(IDC_CELL_TEXT, UpdateButtons)
ON_CBN_SELCHANGE(IDC_TYPE, OnTypeChanged)
ON_CBN_SELCHANGE(IDC_SEVERITY, OnSeverityChanged)
ON_CBN_SELCHANGE(IDC_ROUTE, OnRouteChanged)
END_MESSAGE_MAP()

// --- Opening and closing ---

bool TreeFilter::ShowFilterDialog(QWidget* parent) {
    if (IsDialogOpen())
        return false;
    if (!Create(parent))
        return false;
    // The window is centred over the main frame when the tree has an owner that leads to one;
    // otherwise it stays where Create put it. With the frame's centre at x = 600 and a window 400
    // wide, the left edge goes to 600 - 200 = 400.
    CDBChild* owner = m_pTree ? m_pTree->GetOwner() : nullptr;
    if (CMainFrame* frame = owner ? owner->GetMainFrame() : nullptr) {
        const QRect outer = frame->frameGeometry();
        const QSize size = frameGeometry().size();
        move(outer.center().x() - size.width() / 2, outer.center().y() - size.height() / 2);
    }
    show();
    // OnCancel destroys the window only with this flag set, and Filter and Turn Off refresh the
    // frame's filter menu only then.
    m_bModeless = 1;
    return true;
}

// Needs both a window handle and visibility, so a window that is created but hidden counts as
// closed and ShowFilterDialog goes on to Create.
bool TreeFilter::IsDialogOpen() const {
    return bool(GetSafeHwnd()) && isVisible();
}

// The other methods use most of these members without a null test, so a control that a handler
// relies on has to be bound here. The severity combo binds only after OnInitDialog has put a
// CColorPickerCB in the place of the template's plain combo.
void TreeFilter::DoDataExchange(DataExchange* dx) {
    Dialog::DoDataExchange(dx);
    BindControl(dx, IDC_NODE_ALL, m_rbNodeAll);
    BindControl(dx, IDC_NODE_MACHINE, m_rbNodeMachine);
    BindControl(dx, IDC_NODE_POINT, m_rbNodePoint);
    BindControl(dx, IDC_TREE_TEXT, m_edTreeItemText);
    BindControl(dx, IDC_TYPE, m_cbCellType);
    BindControl(dx, IDC_CELL_TEXT, m_edDataCellText);
    BindControl(dx, IDC_FILTER, m_btnFilter);
    BindControl(dx, IDC_TURN_OFF, m_btnTurnOff);
    BindControl(dx, IDC_CLOSE, m_btnClose);
    BindControl(dx, IDC_STATUS, m_lblStatus);
    BindControl(dx, IDC_SEVERITY, m_cbSeverity);
    BindControl(dx, IDC_SELECT, m_btnSelect);
    BindControl(dx, IDC_CASE_SENSITIVE, m_chkCaseSensitive);
    BindControl(dx, IDC_ROUTE, m_cbRoute);
    BindControl(dx, IDC_SAVED_LABEL, m_lblSavedFilters);
    BindControl(dx, IDC_SAVED_LIST, m_lbSavedFilters);
    BindControl(dx, IDC_SAVE, m_btnSave);
    BindControl(dx, IDC_DELETE, m_btnDelete);
    BindControl(dx, IDC_KEEP_ITEM, m_chkKeepItem);
    BindControl(dx, IDC_FROM_DATE, m_dtFromDate);
    BindControl(dx, IDC_FROM_TIME, m_dtFromTime);
    BindControl(dx, IDC_TO_DATE, m_dtToDate);
    BindControl(dx, IDC_TO_TIME, m_dtToTime);
    BindControl(dx, IDC_FROM, m_chkFrom);
    BindControl(dx, IDC_TO, m_chkTo);
}

bool TreeFilter::OnInitDialog() {
    // The controls the template cannot make, and the notifications the message map has no
    // row for, once for the window's life.
    auto* severity = dynamic_cast<CColorPickerCB*>(GetDlgItem(IDC_SEVERITY));
    // Closing destroyed the window and with it the colour combo, the one control of its own
    // window kind; opening again makes it anew in its place, shown.
    if (severity && !severity->GetSafeHwnd())
        severity->Create(severity->parentWidget(), RECT{}, kTab, IDC_SEVERITY);
    // True at the first opening only; later the lookup above finds the colour combo. The
    // connections belong inside this branch, since making them again at each opening would run the
    // handlers several times for one event.
    if (!severity) {
        ReplaceDialogControl(GetDlgItem(IDC_SEVERITY), new CColorPickerCB(1));
        if (auto* type = qobject_cast<QComboBox*>(GetDlgItem(IDC_TYPE)); type && type->lineEdit())
            connect(type->lineEdit(), &QLineEdit::textEdited, this, [this] { UpdateButtons(); });
        if (auto* list = qobject_cast<QListWidget*>(GetDlgItem(IDC_SAVED_LIST)))
            connect(list, &QListWidget::itemDoubleClicked, this, [this] { OnSavedFilterDblClk(); });
        SetDateTimePickerFormats(qobject_cast<QDateEdit*>(GetDlgItem(IDC_FROM_DATE)),
                                 qobject_cast<QTimeEdit*>(GetDlgItem(IDC_FROM_TIME)));
        SetDateTimePickerFormats(qobject_cast<QDateEdit*>(GetDlgItem(IDC_TO_DATE)),
                                 qobject_cast<QTimeEdit*>(GetDlgItem(IDC_TO_TIME)));
    }
    // Has to follow the replacement above, because the code from here on uses the bound members
    // and the severity member accepts nothing but a CColorPickerCB.
    Dialog::OnInitDialog();
    // A text that failed in the previous session must not block StoreControls from keeping the
    // same text in this one.
    ForgetEmptySearchText(m_edTreeItemText);
    ForgetEmptySearchText(m_cbCellType);

    // 1. The selection of the moment of opening; its first item is the search root.
    m_InitialSelection.clear();
    // Items without a database side are skipped. The references hold ids rather than pointers, so
    // OnCancel can still find the items after the tree has been reloaded in the meantime.
    if (m_pTree) {
        std::vector<I_TreeItem*> selected;
        m_pTree->GetSelectedItems(selected);
        for (I_TreeItem* item : selected) {
            if (I_DB_TreeItem* db = item ? item->AsDbItem() : nullptr) {
                TreeFilterItemRef ref;
                ref.Set(m_pTree, db);
                m_InitialSelection.push_back(ref);
            }
        }
        // With nothing selected the root of the previous opening stays in force, provided that it
        // still resolves; step 10 below deals with one that doesn't.
        if (!m_InitialSelection.empty())
            m_SearchRoot = m_InitialSelection.front();
    }

    // 2. The bold status line.
    if (!m_pStatusFont) {
        // Copied from the label's own font, so that only the weight differs. The font is kept for
        // later openings.
        m_pStatusFont = std::make_unique<QFont>(m_lblStatus->font());
        m_pStatusFont->setWeight(QFont::Bold);
    }
    m_lblStatus->setFont(*m_pStatusFont);
    HideStatus();

    // 3. to 5. The check boxes, texts and the type list.
    m_chkCaseSensitive->setChecked(g_bFilterCaseSensitive != 0);
    m_chkKeepItem->setChecked(g_bKeepItem != 0);
    // Sets the plain window title too, which UpdateCaption further down needs: it does nothing
    // while the title is empty.
    SetControlTexts();
    QRadioButton* node = m_nNodeType == kNodeMachines ? m_rbNodeMachine.data()
                         : m_nNodeType == kNodePoints ? m_rbNodePoint.data()
                                                      : m_rbNodeAll.data();
    node->setChecked(true);
    m_edTreeItemText->setText(m_strTreeItemText);
    m_edDataCellText->setText(m_strDataCellText);
    m_cbCellType->clear();
    for (const CellTypeEntry& entry : GetTypeList())
        m_cbCellType->addItem(entry.display);
    // Qt makes the first item current when an empty combo is filled, and dropping the index clears
    // the edit text. The index therefore goes first and the stored text is written after it.
    m_cbCellType->setCurrentIndex(-1);
    m_cbCellType->setEditText(m_strTypeText);

    // 6. The severity levels, white for none.
    I_Db* db = m_pTree ? m_pTree->GetDb() : nullptr;
    m_cbSeverity->clear();
    m_cbSeverity->AddColour(g_strTreeFilterDlg.NoneAler, COLORREF(0xFFFFFF));
    // Entry 0 is the "none" entry and the levels start at 1, so 0 also serves as "not found yet"
    // in the loop. The first level with the stored id wins, and an id that no level has, such as
    // -1, leaves "none" selected.
    int severityEntry = 0;
    if (db) {
        for (const SeverityRec& level : db->GetSeverityLevels()) {
            const int index = m_cbSeverity->AddColour(level.Name, COLORREF(level.Color));
            if (level.Id == m_nSeverityId && severityEntry == 0)
                severityEntry = index;
        }
    }
    m_cbSeverity->setCurrentIndex(severityEntry);

    // 7. The routes.
    FillRouteCombo();

    // 8. The date bounds, the default range where a bound is open.
    m_chkFrom->setChecked(m_dFromTime > -DBL_MAX);
    m_chkTo->setChecked(m_dToTime < DBL_MAX);
    SetDateTimePickers(m_dtFromDate, m_dtFromTime,
                       m_chkFrom->isChecked() ? m_dFromTime : DefaultRangeStartMs());
    SetDateTimePickers(m_dtToDate, m_dtToTime, m_chkTo->isChecked() ? m_dToTime : DefaultRangeEndMs());
    EnableDatePickers();

    // 9. The buttons.
    m_btnTurnOff->setEnabled(IsFilterOn());
    // Comes after the controls are filled, since the state of Filter and Select is worked out from
    // their contents.
    UpdateButtons();

    // 10. and 11. A root that is gone becomes the tree's root; a kept selection starts at it.
    if (!m_SearchRoot.Resolve() && m_pTree)
        m_SearchRoot.Set(m_pTree, m_pTree->GetRootItem());
    // Follows the repair of the root above, so the item selected here is the one that
    // GetSearchRoot will hand to the search.
    if (g_bKeepItem && m_pTree) {
        if (I_DB_TreeItem* root = m_SearchRoot.Resolve()) {
            m_pTree->SelectItem(root);
            m_pTree->viewport()->update();
        }
    }

    // 12. and 13.
    UpdateCaption();
    if (!m_strTreeItemText.isEmpty()) {
        m_edTreeItemText->setFocus();
        m_edTreeItemText->selectAll();
    }

    // 14. The saved filters, read anew.
    m_SavedFilters.clear();
    if (db)
        db->ReadTreeFilters(m_SavedFilters);
    FillSavedFilterList();
    return false;
}

// The base class is not called, so Enter does not end the dialog. The enabled test keeps Enter
// from starting a search without criteria, which the disabled button would refuse too.
void TreeFilter::OnOK() {
    if (m_btnFilter && m_btnFilter->isEnabled())
        OnFilterClicked();
}

void TreeFilter::OnCancel() {
    if (m_pTree) {
        // The state of the check box at closing decides, not the one at opening. Items that no
        // longer resolve are left out and the rest are selected again.
        if (m_chkKeepItem && m_chkKeepItem->isChecked() && !m_InitialSelection.empty()) {
            std::vector<I_DB_TreeItem*> items;
            for (const TreeFilterItemRef& ref : m_InitialSelection)
                if (I_DB_TreeItem* item = ref.Resolve())
                    items.push_back(item);
            m_pTree->SelectItemList(items, true);
        }
        m_pTree->viewport()->update();
        m_pTree->setFocus();
    }
    // Must run before DestroyWindow, while the controls can still be read.
    StoreControls();
    Dialog::OnCancel();
    if (m_bModeless)
        DestroyWindow();
}

// Severity and route are not read here; their ids are kept up to date by OnSeverityChanged and
// OnRouteChanged. Without bound controls the search state stays as it is.
void TreeFilter::StoreControls() {
    if (!m_edTreeItemText)
        return;
    // A text that a Filter has just found nothing for stays cleared unless it was edited since.
    if (!IsUnchangedSinceEmptySearch(m_edTreeItemText, m_edTreeItemText->text()))
        m_strTreeItemText = m_edTreeItemText->text();
    m_strDataCellText = m_edDataCellText->text();
    if (!IsUnchangedSinceEmptySearch(m_cbCellType, m_cbCellType->currentText()))
        m_strTypeText = m_cbCellType->currentText();
    m_nNodeType = NodeTypeOf(m_rbNodeMachine, m_rbNodePoint);
    // An unticked box stores the open marker and drops the picker's value, so the next opening
    // offers the default range for that bound.
    m_dFromTime = m_chkFrom->isChecked() ? GetDateTimePickersMs(m_dtFromDate, m_dtFromTime) : -DBL_MAX;
    m_dToTime = m_chkTo->isChecked() ? GetDateTimePickersMs(m_dtToDate, m_dtToTime) : DBL_MAX;
}

// --- Texts and lists ---

void TreeFilter::SetControlTexts() {
    const strTreeFilterDlg& t = g_strTreeFilterDlg;
    const strCommon& c = g_strCommon;
    setWindowTitle(t.WndCaption);
    // Pairs each control id with the address of its localized string. The texts are applied at
    // every opening and replace the English captions of the template.
    const std::pair<int, const QString*> texts[] = {
        {IDC_CASE_SENSITIVE, &c.CaseSensitive},
        {IDC_KEEP_ITEM, &t.KeepFiltrItem},
        {IDC_TREE_GROUP, &t.TItemTypeNode},
        {IDC_TREE_TEXT_LABEL, &t.FindTextCaption},
        {IDC_NODE_ALL, &t.TNodeTypeAll},
        {IDC_NODE_MACHINE, &t.TNodeTypeMachine},
        {IDC_NODE_POINT, &t.TNodeTypeMeasPoint},
        {IDC_CELL_GROUP, &t.SecDCellType},
        {IDC_CELL_TEXT_LABEL, &t.FindTextCaption},
        {IDC_TYPE_LABEL, &t.FindDCellTypeCaption},
        {IDC_SEVERITY_LABEL, &t.EqOrGreatAlert},
        {IDC_ROUTE_GROUP, &c.Route},
        {IDC_DATE_GROUP, &c.MeasDateTime},
        {IDC_FROM, &c.From},
        {IDC_TO, &c.To},
        {IDC_FILTER, &t.DoFilterBtn},
        {IDC_TURN_OFF, &t.CancelFilterBtn},
        {IDC_SELECT, &t.DoSelectBtn},
        {IDC_CLOSE, &c.Close},
        {IDC_SAVED_LABEL, &t.SavedFilters},
        {IDC_SAVE, &t.BtnSave},
        {IDC_DELETE, &t.BtnDelete},
        {IDC_NOTE_LABEL, &t.FindNoteCaption},
    };
    for (const auto& [id, text] : texts)
        SetDialogItemText(this, id, *text);
}

// The caption is built from WndCaption each time, not from the current title, so repeated calls
// don't pile up paths. A root that can't be resolved leaves the title unchanged.
void TreeFilter::UpdateCaption() {
    if (windowTitle().isEmpty())
        return;
    if (I_DB_TreeItem* root = m_SearchRoot.Resolve())
        setWindowTitle(g_strTreeFilterDlg.WndCaption + QStringLiteral(" - [") + GetTreeItemPath(root, true) +
                       QStringLiteral("]"));
}

void TreeFilter::FillRouteCombo() {
    if (!m_cbRoute)
        return;
    m_cbRoute->clear();
    I_Db* db = m_pTree ? m_pTree->GetDb() : nullptr;
    if (db) {
        // The "none" entry carries the data 0, which GetChosenRouteId turns into -1. Without a
        // database the combo stays empty.
        m_cbRoute->addItem(g_strCommon.None, 0);
        for (const auto& route : db->GetRoutes())
            if (route)
                m_cbRoute->addItem(route->GetName(), route->GetDbId());
    }
    m_cbRoute->setCurrentIndex(-1);
    // Ids below 1 are not looked up. A stored route that is missing from the list gives -1 and
    // falls back to the "none" entry, at 0.
    int entry = m_nRouteId >= 1 ? m_cbRoute->findData(m_nRouteId) : -1;
    if (entry < 1)
        entry = m_cbRoute->findText(g_strCommon.None, Qt::MatchExactly);
    m_cbRoute->setCurrentIndex(entry);
}

void TreeFilter::FillSavedFilterList() {
    if (!m_lbSavedFilters)
        return;
    // The list box shows the names sorted, as a sorted list box does: without regard to case.
    std::vector<int> order(m_SavedFilters.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    // Sorts indexes, not records, so the positions in m_SavedFilters stay put. With "beta" at 0
    // and "Alpha" at 1 the order becomes 1, 0, and the first row stores 1. Names that differ only
    // in case keep their record order.
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
        return m_SavedFilters[size_t(a)].Name.compare(m_SavedFilters[size_t(b)].Name, Qt::CaseInsensitive) <
               0;
    });
    // Clearing and filling would otherwise report selection changes, and OnSavedFilterChanged
    // could load a filter from a half-built list.
    const QSignalBlocker quiet(m_lbSavedFilters);
    m_lbSavedFilters->clear();
    for (int index : order) {
        // Passing the list box to the constructor appends the item and makes the list box its
        // owner.
        auto* item = new QListWidgetItem(m_SavedFilters[size_t(index)].Name, m_lbSavedFilters);
        item->setData(Qt::UserRole, index);
    }
}

void TreeFilter::EnableDatePickers() {
    // One test stands for the whole date group, whose controls are bound in the same exchange.
    if (!m_chkFrom)
        return;
    const bool from = m_chkFrom->isChecked(), to = m_chkTo->isChecked();
    m_dtFromDate->setEnabled(from);
    m_dtFromTime->setEnabled(from);
    m_dtToDate->setEnabled(to);
    m_dtToTime->setEnabled(to);
}

// --- Enabling ---

void TreeFilter::UpdateButtons() {
    if (!m_btnFilter || !m_cbCellType || !m_edDataCellText)
        return;
    const bool any = !m_edTreeItemText->text().isEmpty() || !m_rbNodeAll->isChecked() ||
                     !m_cbCellType->currentText().isEmpty() || HasSelectionAfterFirst(m_cbSeverity) ||
                     HasSelectionAfterFirst(m_cbRoute) || !m_edDataCellText->text().isEmpty() ||
                     m_chkFrom->isChecked() || m_chkTo->isChecked();
    m_btnFilter->setEnabled(any);
    m_btnSelect->setEnabled(any);
}

// An entry picked from the list is a criterion in itself, so the other controls need not be
// consulted.
void TreeFilter::OnTypeChanged() {
    const bool chosen = m_cbCellType && m_cbCellType->currentIndex() >= 0;
    m_btnFilter->setEnabled(chosen);
    m_btnSelect->setEnabled(chosen);
}

// StoreControls does not read this combo, so the id has to be taken at the moment of the change to
// be there at the next opening.
void TreeFilter::OnSeverityChanged() {
    m_nSeverityId = GetChosenSeverityId();
    UpdateButtons();
}

void TreeFilter::OnRouteChanged() {
    m_nRouteId = GetChosenRouteId();
    UpdateButtons();
}

void TreeFilter::OnCaseSensitiveClicked() {
    g_bFilterCaseSensitive = m_chkCaseSensitive->isChecked() ? 1 : 0;
}

void TreeFilter::OnKeepSelectionClicked() {
    g_bKeepItem = m_chkKeepItem->isChecked() ? 1 : 0;
}

void TreeFilter::OnNodeTypeClicked() {
    UpdateButtons();
}

void TreeFilter::OnFromToClicked() {
    EnableDatePickers();
    UpdateButtons();
}

// The combo holds names and colours but no ids, so the id is found again through the level's name.
// Without a window the stored id is the answer. The "none" entry matches no level name and ends in
// -1.
int32_t TreeFilter::GetChosenSeverityId() const {
    if (!GetSafeHwnd() || !m_cbSeverity)
        return m_nSeverityId;
    if (m_cbSeverity->currentIndex() < 0)
        return -1;
    const QString name = m_cbSeverity->currentText();
    I_Db* db = m_pTree ? m_pTree->GetDb() : nullptr;
    if (db)
        for (const SeverityRec& level : db->GetSeverityLevels())
            if (level.Name == name)
                return level.Id;
    return -1;
}

// Both "nothing selected" and the data 0 of the "none" entry come out as -1, the form in which
// m_nRouteId means no route.
int32_t TreeFilter::GetChosenRouteId() const {
    if (!m_cbRoute || m_cbRoute->currentIndex() < 0)
        return -1;
    const int id = m_cbRoute->currentData().toInt();
    return id == 0 ? -1 : id;
}

// --- Filter, Select, Turn Off ---

void TreeFilter::ReadCriteria() {
    // A new search makes the record of the last failed one obsolete. OnFilterClicked sets it again
    // if this search fails too.
    ForgetEmptySearchText(m_edTreeItemText);
    ForgetEmptySearchText(m_cbCellType);
    m_strTreeItemText = m_edTreeItemText->text();
    m_strDataCellText = m_edDataCellText->text();
    m_strTypeText = m_cbCellType->currentText();
    // One cell criterion is enough to make data cells the target. Tree text "pump" alone gives
    // kScopeTreeItems; with severity entry 2 selected as well it gives kScopeDataCells. Node type,
    // route and dates have no say in the scope.
    if (!m_strDataCellText.isEmpty() || !m_strTypeText.isEmpty() || HasSelectionAfterFirst(m_cbSeverity))
        m_nItemScope = kScopeDataCells;
    else
        m_nItemScope = kScopeTreeItems;
    m_nNodeType = NodeTypeOf(m_rbNodeMachine, m_rbNodePoint);
    m_nSeverityId = GetChosenSeverityId();
}

// Runs in fixed steps: read the controls, undo the previous filter, search, then let the tree
// bring its rows in line with the display flags. The undo comes first so that marks and hidden
// items of an earlier filter don't mix with the new result.
void TreeFilter::OnFilterClicked() {
    WaitCursor wait;
    ReadCriteria();
    I_DB_TreeItem* top = m_pTree ? m_pTree->GetRootItem() : nullptr;
    ShowAllAndClearMarks(top);
    if (!RunSearch(GetSearchRoot(), false)) {
        // The failed texts must be recorded before the members are cleared, since the members are
        // the source. The controls keep their text, so the user can correct it.
        MarkEmptySearchText(m_edTreeItemText, m_strTreeItemText);
        MarkEmptySearchText(m_cbCellType, m_strTypeText);
        m_strTreeItemText.clear();
        m_strTypeText.clear();
        m_nSeverityId = -1;
        // The failed search must not leave items hidden, so the flags of the whole tree return to
        // shown before the rows are synchronized.
        SetShownRecursive(top, 1);
        ShowStatus(g_strTreeFilterDlg.MsgNotFound);
        m_bFilterOn = 0;
        if (g_bShowNothingFoundBox)
            ShowNothingFoundBox();
    } else {
        HideStatus();
        m_bFilterOn = 1;
    }
    if (m_pTree) {
        // Has to come after the search and any reset of the flags, and runs on success and on
        // failure alike, because an earlier filter may have been lifted even when this one found
        // nothing.
        m_pTree->SyncFilterRows(top);
        m_pTree->viewport()->update();
    }
    m_btnTurnOff->setEnabled(IsFilterOn());
    if (m_bModeless)
        UpdateFilterRibbon();
}

// Works on the selection instead of the rows: the old selection and marks are dropped first, so
// that the result holds just the new matches. m_bFilterOn is not changed here, and neither are the
// criteria when nothing is found.
void TreeFilter::OnSelectClicked() {
    WaitCursor wait;
    ReadCriteria();
    SelectTreeRow(-1, false);
    ClearMarks(0);
    if (!RunSearch(GetSearchRoot(), true)) {
        ShowStatus(g_strTreeFilterDlg.MsgNotFound);
        if (g_bShowNothingFoundBox)
            ShowNothingFoundBox();
    } else if (m_nFoundCount > 0) {
        ShowStatus(FormatString(g_strTreeFilterDlg.MsgWasSel, m_nFoundCount));
    } else {
        HideStatus();
    }
    // SelectTreeRow gives the focus to the tree, so the window takes it back here.
    activateWindow();
    setFocus();
}

// Lifts the filter but leaves the criteria in the controls, so Filter can apply them again at
// once. ResetFilter is the one that clears criteria.
void TreeFilter::OnTurnOffClicked() {
    m_bFilterOn = 0;
    HideStatus();
    I_DB_TreeItem* top = m_pTree ? m_pTree->GetRootItem() : nullptr;
    ShowAllAndClearMarks(top);
    if (m_pTree)
        m_pTree->SyncFilterRows(top);
    m_btnTurnOff->setEnabled(false);
    // The button just clicked is now disabled and can't keep the keyboard focus, so the focus
    // moves to the tree text.
    m_edTreeItemText->setFocus();
    if (m_pTree)
        m_pTree->viewport()->update();
    if (m_bModeless)
        UpdateFilterRibbon();
}

void TreeFilter::ShowStatus(const QString& text) {
    if (!m_lblStatus)
        return;
    m_lblStatus->setText(text);
    m_lblStatus->show();
}

void TreeFilter::HideStatus() {
    if (m_lblStatus)
        m_lblStatus->hide();
}

void TreeFilter::ShowNothingFoundBox() {
    TaskDialog box(this);
    box.SetWindowTitle(g_strCommon.Info);
    box.SetContent(g_strTreeFilterDlg.MsgForMBNotFound);
    box.SetMainIcon(MB_ICONINFORMATION);
    box.SetCommonButtons(TDCBF_OK_BUTTON);
    box.SetVerificationText(g_strCommon.DontShowAgain);
    box.SetVerificationChecked(false);
    box.DoModal();
    // A ticked "don't show again" box gives 0. The flag is shared by the filters of all trees, so
    // the box then stays away for them too, while the status line still reports the empty result.
    g_bShowNothingFoundBox = box.GetVerificationChecked() ? 0 : 1;
}

// --- Saved filters ---

void TreeFilter::OnSavedFilterChanged() {
    const std::vector<int> selected = SelectedRecords(m_lbSavedFilters);
    if (selected.size() != 1 || selected.front() < 0 || size_t(selected.front()) >= m_SavedFilters.size())
        return;
    const TreeFilterParams* p = m_SavedFilters[size_t(selected.front())].Params.get();
    if (!p)
        return;
    m_chkCaseSensitive->setChecked(p->bCaseSensitive != 0);
    m_chkKeepItem->setChecked(p->bKeepItem != 0);
    // Checking a box from code sends no click, so OnCaseSensitiveClicked and
    // OnKeepSelectionClicked don't run and the shared flags are set directly.
    g_bFilterCaseSensitive = p->bCaseSensitive ? 1 : 0;
    g_bKeepItem = p->bKeepItem ? 1 : 0;
    m_edTreeItemText->setText(p->csTreeItemText);
    (p->nTreeRadio == 1   ? m_rbNodeMachine
     : p->nTreeRadio == 2 ? m_rbNodePoint
                          : m_rbNodeAll)
        ->setChecked(true);
    // Same order as in OnInitDialog: dropping the index clears the edit text, so the saved text
    // has to be written afterwards.
    m_cbCellType->setCurrentIndex(-1);
    m_cbCellType->setEditText(p->csDataCellType);
    m_edDataCellText->setText(p->csDataCellText);
    // The saved value is a position in the combo, not a severity id. A position past the end, as
    // when levels have been removed since, leaves the current choice.
    if (p->nDatacellSeveritySeverity < m_cbSeverity->count())
        m_cbSeverity->setCurrentIndex(p->nDatacellSeveritySeverity);
    // The first route whose name begins with the stored one, from the second entry on and
    // then the first; none keeps the selection.
    const int n = m_cbRoute->count();
    for (int k = 0; k < n; ++k) {
        // With n = 3 the rows are tried in the order 1, 2, 0, so the "none" entry comes last. An
        // empty combo skips the loop, which also keeps the modulo away from zero.
        const int row = (k + 1) % n;
        if (m_cbRoute->itemText(row).startsWith(p->csRoute, Qt::CaseInsensitive)) {
            m_cbRoute->setCurrentIndex(row);
            break;
        }
    }
    // Needed because the type combo reports typed text through textEdited, which Qt doesn't emit
    // for text set from code.
    UpdateButtons();
}

// The criteria are already in the controls, put there by OnSavedFilterChanged when the entry
// became selected. What remains is to run the selection and close the window.
void TreeFilter::OnSavedFilterDblClk() {
    const std::vector<int> selected = SelectedRecords(m_lbSavedFilters);
    if (selected.size() != 1 || selected.front() < 0)
        return;
    OnSelectClicked();
    OnCancel();
}

void TreeFilter::OnSaveClicked() {
    I_Db* db = m_pTree ? m_pTree->GetDb() : nullptr;
    if (!db)
        return;
    const strTreeFilterDlg& t = g_strTreeFilterDlg;
    // 1. The name: the one selected filter's, else asked for.
    QString name;
    const std::vector<int> selected = SelectedRecords(m_lbSavedFilters);
    // With exactly one filter selected its own name is reused, which leads straight to the
    // overwrite question below. That is the way to update a saved filter with the current
    // controls.
    if (selected.size() == 1 && selected.front() >= 0 && size_t(selected.front()) < m_SavedFilters.size()) {
        name = m_SavedFilters[size_t(selected.front())].Name;
    } else {
        OneParamDlg ask(t.Filter, t.Name, QString(), this);
        if (ask.DoModal() != IDOK)
            return;
        name = ask.m_Text;
    }
    // 2. and 3. An existing name is overwritten only when the user says so.
    TreeFilterRec record;
    // Repeats until the name is free or the user accepts overwriting. If "Pumps" exists, Yes takes
    // over its id, No asks for another name with "Pumps" filled in and checks that one again, and
    // Cancel gives up. The comparison respects case, so "pumps" counts as a free name although the
    // list sorts without regard to case.
    for (;;) {
        const auto found = std::find_if(m_SavedFilters.begin(), m_SavedFilters.end(),
                                        [&](const TreeFilterRec& f) { return f.Name == name; });
        if (found == m_SavedFilters.end())
            break;
        const int answer = ShowMessageBox(this, FormatString(t.OverwritePromptFmt, name), g_strCommon.Title,
                                          MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDYES) {
            // Carrying the existing id over is what makes the save replace that record; a new name
            // keeps the record's default id.
            record.Id = found->Id;
            break;
        }
        if (answer != IDNO)
            return;
        OneParamDlg ask(t.Filter, t.Name, name, this);
        if (ask.DoModal() != IDOK)
            return;
        name = ask.m_Text;
    }
    record.Name = name;
    // 4. The criteria as the controls show them.
    record.Params = std::make_unique<TreeFilterParams>();
    TreeFilterParams& p = *record.Params;
    p.bCaseSensitive = m_chkCaseSensitive->isChecked() ? 1 : 0;
    p.bKeepItem = m_chkKeepItem->isChecked() ? 1 : 0;
    p.csFindNote.clear();
    p.csTreeItemText = m_edTreeItemText->text();
    // The same coding that OnSavedFilterChanged reads back: 1 machine, 2 point, otherwise all. The
    // two places have to change together.
    p.nTreeRadio = m_rbNodeMachine->isChecked() ? 1 : m_rbNodePoint->isChecked() ? 2 : 0;
    p.csDataCellText = m_edDataCellText->text();
    p.csDataCellType = m_cbCellType->currentText();
    // Stored as the position in the combo, with 0 for "none", and restored as a position too.
    p.nDatacellSeveritySeverity = m_cbSeverity->currentIndex();
    p.csRoute = m_cbRoute->currentIndex() >= 0 ? m_cbRoute->currentText() : QString();
    // After a successful save the list is read back from the database, so the new record appears
    // with its stored id. A failed save leaves records and list as they were.
    if (db->SaveTreeFilter(record)) {
        m_SavedFilters.clear();
        db->ReadTreeFilters(m_SavedFilters);
        FillSavedFilterList();
    }
}

void TreeFilter::OnDeleteClicked() {
    I_Db* db = m_pTree ? m_pTree->GetDb() : nullptr;
    const strTreeFilterDlg& t = g_strTreeFilterDlg;
    const std::vector<int> selected = SelectedRecords(m_lbSavedFilters);
    // The hint to select a filter comes before the database test, so it appears even without a
    // connection.
    if (selected.empty()) {
        ShowMessageBox(this, t.WarningSelectFilterFirst, g_strCommon.Info, MB_OK | MB_ICONINFORMATION);
        return;
    }
    if (!db)
        return;
    const auto valid = [this](int index) { return index >= 0 && size_t(index) < m_SavedFilters.size(); };
    QString question;
    if (selected.size() == 1) {
        if (!valid(selected.front()))
            return;
        question = FormatString(t.DeleteFilterFmt, m_SavedFilters[size_t(selected.front())].Name);
    } else {
        question = FormatString(t.DeleteFiltersFmt, int(selected.size()));
    }
    if (ShowMessageBox(this, question, g_strCommon.Title, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // m_SavedFilters stays unchanged during the loop, so the indexes remain right: for 3 and 1,
    // deleting record 3 doesn't move record 1. The first failure ends the loop, and the records
    // deleted before it stay deleted.
    for (int index : selected) {
        if (!valid(index))
            continue;
        if (!db->DeleteTreeFilter(m_SavedFilters[size_t(index)]))
            break;
    }
    // Read back even after a failure, so that the list shows what is really left in the database.
    m_SavedFilters.clear();
    db->ReadTreeFilters(m_SavedFilters);
    FillSavedFilterList();
}
