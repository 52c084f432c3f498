// The ISO 20816 tab of the tree-item dialog.
#include "dialogs/tree/TreeISOSettingsDlg.h"

#include "controls/DlgItemUtils.h"
#include "core/FormatString.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrLimits.h"
#include "dialogs/tree/TreeDlg.h"
#include "model/cells/DataCell.h"
#include "model/cells/DataCellBranches.h"
#include "model/tree/Branch.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>

using namespace platform::ui;

// Edits the ISO machine group and foundation of all edited items at once. The constructor
// condenses the machines' codes into one start value per list, OnInitDialog fills the lists and
// selects those values, and Apply writes the chosen codes back. Each list entry carries its code
// as item data, so the code and not the position is what gets read and stored. Changes of either
// list are reported to the owner dialog, while the items stay as they are until Apply runs.
BEGIN_MESSAGE_MAP(CTreeISOSettingsDlg, Dialog)
ON_CBN_SELCHANGE(CTreeISOSettingsDlg::IDC_GROUP, OnGroupChanged)
ON_CBN_SELCHANGE(CTreeISOSettingsDlg::IDC_FOUNDATION, OnFoundationChanged)
END_MESSAGE_MAP()

const DialogTemplate* CTreeISOSettingsDlg::Template() {
    static constexpr DialogItem kItems[] = {
        {IDC_GROUP_LABEL, ControlKind::Static, WS_CHILD | WS_VISIBLE | SS_LEFT, 7, 9, 80, 8, ""},
        {IDC_GROUP, ControlKind::ComboBox, WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, 90, 7, 110,
         80, ""},
        {IDC_FOUNDATION_LABEL, ControlKind::Static, WS_CHILD | WS_VISIBLE | SS_LEFT, 7, 27, 80, 8, ""},
        {IDC_FOUNDATION, ControlKind::ComboBox, WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, 90, 25,
         110, 60, ""},
        {IDC_APPLY_TO_CELLS, ControlKind::CheckBox, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 7,
         44, 193, 20, ""},
        {IDC_HELP, ControlKind::Custom, WS_CHILD | WS_VISIBLE, 210, 7, 238, 181, ""},
    };
    static constexpr DialogTemplate kTemplate{"", WS_CHILD, 455, 195, "MS Shell Dlg", 8, kItems};
    return &kTemplate;
}

// Reads the codes before any control exists. Items that are null, not machines or without
// parameters are passed over; if none remains, both start values stay CODE_NONE.
CTreeISOSettingsDlg::CTreeISOSettingsDlg(CTreeDlg* owner) : Dialog(Template(), nullptr), m_pOwner(owner) {
    if (!m_pOwner)
        return;
    bool first = true;
    for (CBranch* item : m_pOwner->GetItems()) {
        if (!item || item->GetType() != BRANCH_MACHINE || !item->GetParams())
            continue;
        int32_t group = CODE_NONE, foundation = CODE_NONE;
        item->GetIsoGroup(group);
        item->GetIsoFoundation(foundation);
        // The first machine sets the values the others are compared with. Groups 3, 3, 4 end as
        // CODE_VARIOUS, while foundations 3, 3, 3 stay 3. Group and foundation are judged
        // separately, so one can be mixed and the other common.
        if (first) {
            m_StartGroup = group;
            m_StartFoundation = foundation;
            first = false;
            continue;
        }
        if (group != m_StartGroup)
            m_StartGroup = CODE_VARIOUS;
        if (foundation != m_StartFoundation)
            m_StartFoundation = CODE_VARIOUS;
    }
}

namespace {

// The 0 for a missing list or selection lies outside the codes in use, which start at 1, so Apply
// can tell it from a real choice.
int32_t SelectedData(const QComboBox* list) {
    return list && list->currentIndex() >= 0 ? list->currentData().toInt() : 0;
}

// An unknown code gives index -1, which clears the selection. This happens to a foundation of
// CODE_NONE, as that list has no such entry; it then reads back as 0 and Apply leaves the
// foundation alone.
void SelectData(QComboBox* list, int32_t code) {
    list->setCurrentIndex(list->findData(code));
}

} // namespace

bool CTreeISOSettingsDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    if (m_bInitialised)
        return true;
    m_bInitialised = true;
    m_pGroup = qobject_cast<QComboBox*>(GetDlgItem(IDC_GROUP));
    m_pFoundation = qobject_cast<QComboBox*>(GetDlgItem(IDC_FOUNDATION));
    m_pApply = qobject_cast<QCheckBox*>(GetDlgItem(IDC_APPLY_TO_CELLS));
    if (QWidget* frame = GetDlgItem(IDC_HELP)) {
        // The template only reserves the place; the text box is put there at run time.
        m_pHelp = ReplaceDialogControl(frame, new QTextEdit);
        m_pHelp->setReadOnly(true);
    }
    if (!m_pGroup || !m_pFoundation || !m_pApply)
        return true;
    // 1.
    SetDialogItemText(this, IDC_GROUP_LABEL, g_strLimits.IsoGroupDesc);
    m_pGroup->addItem(g_strCommon.None, CODE_NONE);
    // The entry for mixed values is offered only when the machines differ, so it cannot be picked
    // for machines that agree.
    if (m_StartGroup == CODE_VARIOUS)
        m_pGroup->addItem(g_strCommon.Various, CODE_VARIOUS);
    // Group n has the code n + 2, because 1 and 2 are taken by Various and None: group 1 is 3 and
    // group 4 is 6. The foundation codes 3 and 4 overlap with these, so a code means something
    // only together with its list.
    for (int n = 1; n <= 4; ++n)
        m_pGroup->addItem(FormatString(g_strLimits.IsoGroup, n), n + 2);
    SelectData(m_pGroup, m_StartGroup);
    // 2.
    SetDialogItemText(this, IDC_FOUNDATION_LABEL, g_strLimits.IsoFoundation);
    if (m_StartFoundation == CODE_VARIOUS)
        m_pFoundation->addItem(g_strCommon.Various, CODE_VARIOUS);
    m_pFoundation->addItem(g_strLimits.IsoFndRig, FOUNDATION_RIGID);
    m_pFoundation->addItem(g_strLimits.IsoFndFlex, FOUNDATION_FLEXIBLE);
    SelectData(m_pFoundation, m_StartFoundation);
    // 3 to 5.
    m_pApply->setText(g_strLimits.ApplyGrpToCell);
    // Called by hand to bring the visibility of the foundation controls in line with the start
    // group. It also notifies the owner, which must be ready for that call during initialisation.
    OnGroupChanged();
    FillHelpText();
    return true;
}

void CTreeISOSettingsDlg::FillHelpText() {
    if (!m_pHelp)
        return;
    QTextCursor cursor(m_pHelp->document());
    cursor.movePosition(QTextCursor::End);
    // Adds a piece of text in its own format at the cursor, followed by the given number of
    // paragraph breaks. The cursor moves along with the insertions, so the order of the calls is
    // the order on screen.
    const auto append = [&](const QString& text, int points, bool bold, int breaks) {
        QTextCharFormat format;
        format.setFontFamilies({QStringLiteral("Arial")});
        format.setFontPointSize(points);
        format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
        // The colour is taken from the palette when the text is filled in, so it suits the colour
        // scheme in use at that moment.
        format.setForeground(m_pHelp->palette().color(QPalette::Text));
        cursor.insertText(text, format);
        for (int i = 0; i < breaks; ++i)
            cursor.insertBlock();
    };
    append(g_strLimits.IsoSelGrpFnd, 10, true, 2);
    const QString descriptions[] = {g_strLimits.Grp1Desc, g_strLimits.Grp2Desc, g_strLimits.Grp3Desc,
                                    g_strLimits.Grp4Desc};
    for (int n = 1; n <= 4; ++n) {
        append(FormatString(g_strLimits.IsoGroup, n), 10, true, 1);
        // Two breaks put an empty line between groups; the last description gets none, which
        // avoids blank space at the end.
        append(descriptions[n - 1], 8, false, n < 4 ? 2 : 0);
    }
    // Brings the view back to the beginning of the text.
    m_pHelp->moveCursor(QTextCursor::Start);
}

int32_t CTreeISOSettingsDlg::GetSelectedGroup() const {
    return SelectedData(m_pGroup);
}

int32_t CTreeISOSettingsDlg::GetSelectedFoundation() const {
    return SelectedData(m_pFoundation);
}

// Unlike SelectData, this keeps the present selection when the list lacks the code.
void CTreeISOSettingsDlg::SelectFoundation(int32_t code) {
    if (!m_pFoundation)
        return;
    const int index = m_pFoundation->findData(code);
    if (index >= 0)
        m_pFoundation->setCurrentIndex(index);
}

void CTreeISOSettingsDlg::OnGroupChanged() {
    const int32_t group = GetSelectedGroup();
    // Codes 3 to 6 are the real groups 1 to 4. For None, Various or no selection the foundation
    // and the cell switch are hidden, as they have no single group to refer to.
    const bool show = group >= 3 && group <= 6;
    ShowDialogItem(this, IDC_FOUNDATION_LABEL, show);
    ShowDialogItem(this, IDC_FOUNDATION, show);
    ShowDialogItem(this, IDC_APPLY_TO_CELLS, show);
    if (m_pOwner)
        m_pOwner->OnIsoPageChanged();
}

void CTreeISOSettingsDlg::OnFoundationChanged() {
    if (m_pOwner)
        m_pOwner->OnIsoPageChanged();
}

void CTreeISOSettingsDlg::OnCancel() {
    // Escape inside the page cancels the whole dialog.
    if (m_pOwner)
        m_pOwner->reject();
}

// Writes the codes first and then, if the box is ticked, visits the cells. The flag is only ever
// raised here, never cleared, so the caller has to set its starting value. A result of 1 means
// that an owner was there, not that something changed.
int CTreeISOSettingsDlg::Apply(bool& changed) {
    if (!m_pOwner)
        return 0;
    // 1. "Various" and no selection leave the items' own codes.
    const int32_t group = GetSelectedGroup();
    const int32_t foundation = GetSelectedFoundation();
    // The range starts at 2 so that None can be stored as a deliberate choice. With Various (1) as
    // group and a rigid foundation (3), each item keeps its own group and only the foundation is
    // written.
    const bool writeGroup = group >= 2 && group <= 6;
    const bool writeFoundation = foundation == FOUNDATION_RIGID || foundation == FOUNDATION_FLEXIBLE;
    // 2.
    for (CBranch* item : m_pOwner->GetItems()) {
        if (!item || !item->GetParams())
            continue;
        int32_t own = 0, ownFoundation = 0;
        item->GetIsoGroup(own);
        item->GetIsoFoundation(ownFoundation);
        if (own != group || ownFoundation != foundation)
            changed = true;
        if (writeGroup)
            item->SetIsoGroup(group);
        if (writeFoundation)
            item->SetIsoFoundation(foundation);
    }
    // 3.
    m_ApplyToCells = m_pApply && m_pApply->isChecked() ? 1 : 0;
    if (m_ApplyToCells)
        for (CBranch* item : m_pOwner->GetItems()) {
            std::vector<CDataCell*> cells;
            CollectTreeCells(item, &cells);
            // Only static data cells are asked to take the limits; the cast comes first and keeps
            // the others out. A cell counts as a change only when it reports one.
            for (CDataCell* cell : cells)
                if (dynamic_cast<CDataCellStatic*>(cell) && cell->ApplyIso20816Limits())
                    changed = true;
        }
    return 1;
}
