/*
 * Lets the user pick or type two multipliers for the selected cells, one for velocity and one for
 * acceleration, and writes them into the cells held in memory. Filling reads the cells' common
 * values into two editable combos. Saving takes two steps in a fixed order: PrepareSave copies the
 * combos into plain members, then SaveStep calls Save, which works from those members and touches
 * no widget. The value -1 stands for differing cells all the way through and is never written to a
 * cell.
 */
#include "dialogs/cell/LimitsDelvanDlg.h"

#include "controls/DlgItemUtils.h"
#include "core/NumberText.h"
#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrGlobalSettings.h"
#include "dialogs/cell/DataCellDlg.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/LimitPacks.h"
#include "platform/ui/DialogTemplate.h"
#include "settings/UserGlobalSettings.h"

#include <QComboBox>

using namespace platform::ui;

namespace {

constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;
// CBS_DROPDOWN lets the user type a factor of their own beside the listed ones, so readers of
// these combos must handle text that matches no entry.
constexpr uint32_t kEditableCombo = kShown | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN;

constexpr DialogItem kItems17128[] = {
    {LimitsDelvanDlg::IDC_VEL_LABEL, ControlKind::Static, kShown | SS_LEFT, 7, 9, 100, 8, ""},
    {LimitsDelvanDlg::IDC_VEL, ControlKind::ComboBox, kEditableCombo, 110, 7, 90, 80, ""},
    {LimitsDelvanDlg::IDC_ACC_LABEL, ControlKind::Static, kShown | SS_LEFT, 7, 27, 100, 8, ""},
    {LimitsDelvanDlg::IDC_ACC, ControlKind::ComboBox, kEditableCombo, 110, 25, 90, 80, ""},
};
constexpr DialogTemplate kTemplate17128{"", WS_CHILD, 406, 152, "MS Shell Dlg", 8, kItems17128};

// The common value of the fault-source cells: the first one's, -1 once one differs.
template <class Read> double CommonLevel(const std::vector<CDataCell*>& cells, Read read) {
    // Zero means that no value has been read yet, and it is also the result when no cell is of the
    // right type. Cells with 1 and 1 give 1; cells with 1 and 2 give -1 at the second cell.
    double common = 0;
    for (CDataCell* cell : cells) {
        auto* delvan = dynamic_cast<CDataCellDelvan*>(cell);
        if (!delvan)
            continue;
        const double v = read(delvan);
        if (common == 0) {
            common = v;
        } else if (v != common) {
            return -1;
        }
    }
    return common;
}

} // namespace

LimitsDelvanDlg::LimitsDelvanDlg(CDataCellDlg* dialog) : Dialog(&kTemplate17128, nullptr), m_dialog(dialog) {}

// The page has no life of its own, so Cancel on it closes the whole cell dialog.
void LimitsDelvanDlg::OnCancel() {
    if (m_dialog)
        m_dialog->EndDialog(IDCANCEL);
}

bool LimitsDelvanDlg::OnInitDialog() {
    // A second call must not refill the combos, since that would throw away what the user has
    // chosen so far.
    if (m_initialised)
        return true;
    Dialog::OnInitDialog();
    std::vector<CDataCell*> cells;
    if (m_dialog)
        m_dialog->GetSelectedCells(cells);
    // The common values come first, because FillCombo needs them to decide whether the "Various"
    // entry is added.
    m_commonVelocity = CommonLevel(cells, [](CDataCell* c) { return c->GetLimitLevel(); });
    m_commonAcceleration = CommonLevel(cells, [](CDataCell* c) { return c->GetLimitLevelAcc(); });
    m_velocity = qobject_cast<QComboBox*>(GetDlgItem(IDC_VEL));
    m_acceleration = qobject_cast<QComboBox*>(GetDlgItem(IDC_ACC));
    FillCombo(m_velocity, m_commonVelocity);
    FillCombo(m_acceleration, m_commonAcceleration);
    SelectLevelValue(m_velocity, m_commonVelocity);
    SelectLevelValue(m_acceleration, m_commonAcceleration);
    SetDialogItemText(this, IDC_VEL_LABEL, g_strGlobalSettings.QuelmLim_VelCoef);
    SetDialogItemText(this, IDC_ACC_LABEL, g_strGlobalSettings.QuelmLim_AccCoef);
    m_initialised = true;
    return true;
}

void LimitsDelvanDlg::FillCombo(QComboBox* combo, double common) {
    if (!combo)
        return;
    combo->clear();
    combo->addItem(g_strGlobalSettings.QuelmLimLevel_LOW, 1.0);
    combo->addItem(g_strGlobalSettings.QuelmLimLevel_MEDIUM, LimLevelMediumFactor);
    combo->addItem(g_strGlobalSettings.QuelmLimLevel_HIGH, LimLevelHighFactor);
    // The entry carries -1, so SelectLevelValue finds it for differing cells, and Save skips that
    // value. Leaving "Various" selected therefore keeps each cell's own multiplier.
    if (common == -1)
        combo->addItem(g_strCommon.Various, -1.0);
}

void LimitsDelvanDlg::SelectLevelValue(QComboBox* combo, double value) {
    if (!combo)
        return;
    for (int i = 0; i < combo->count(); ++i) {
        // The exact comparison of doubles works for a level that was set from one of these
        // entries. A value that is even slightly off is shown as text instead.
        if (combo->itemData(i).toDouble() == value) {
            combo->setCurrentIndex(i);
            return;
        }
    }
    // The index is cleared before the text is set, because clearing it also empties the edit
    // field. A value of zero or less, such as the 0 from a selection without matching cells, is
    // shown as 1.
    combo->setCurrentIndex(-1);
    combo->setEditText(FormatValueText(value > 0 ? value : 1.0, 10));
}

// The default goes into the result first, so a failed parse or a null combo leaves it there.
// Callers have to look at the returned flag to tell that default from a real choice.
bool GetComboLevelValue(QComboBox* combo, double defaultValue, double& value) {
    value = defaultValue;
    if (!combo)
        return false;
    const int index = combo->currentIndex();
    // A typed text leaves the index where it was; the entry counts only while it is shown.
    if (index >= 0 && combo->currentText() == combo->itemText(index)) {
        value = combo->itemData(index).toDouble();
        return true;
    }
    // Parsing goes through a local variable so that a text that is no number cannot disturb the
    // default already stored in the result.
    double typed = 0;
    if (!ParseDoubleText(combo->currentText(), typed))
        return false;
    value = typed;
    return true;
}

// Has to run while the combos can still be read, before Save. If a text cannot be read, the global
// setting lands in the value but valid stays false, and Save then leaves the cells alone.
void LimitsDelvanDlg::PrepareSave() {
    Prepared& vel = m_preparedVelocity;
    Prepared& acc = m_preparedAcceleration;
    vel.valid = GetComboLevelValue(m_velocity, g_UserGlobalSettings.QuelmLimitLvl, vel.value);
    acc.valid = GetComboLevelValue(m_acceleration, g_UserGlobalSettings.QuelmLimitLvl_acc, acc.value);
}

bool LimitsDelvanDlg::SaveStep(int& changed, I_InfoWnd* progress, double from, double to) {
    (void)progress, (void)from, (void)to;
    Save(changed);
    // Only the cells in memory change: their rows are written by the dialog.
    return true;
}

int LimitsDelvanDlg::Save(int& changed) {
    changed = 0;
    std::vector<CDataCell*> cells;
    if (m_dialog)
        m_dialog->GetSelectedCells(cells);
    const auto apply = [&](const Prepared& prepared, bool acceleration) {
        // Drops an unreadable text, the "Various" marker and any factor that is not above zero.
        // Each combo is judged by itself, so a bad velocity text does not stop a good acceleration
        // value.
        if (!prepared.valid || prepared.value == -1 || prepared.value <= 0)
            return;
        for (CDataCell* cell : cells) {
            auto* delvan = dynamic_cast<CDataCellDelvan*>(cell);
            if (!delvan)
                continue;
            const double current = acceleration ? delvan->GetLimitLevelAcc() : delvan->GetLimitLevel();
            // Equal cells are skipped so that changed stays 0 when nothing differs. With cells at
            // 1 and 2 and a prepared 2, only the first cell is written and changed becomes 1.
            if (current == prepared.value)
                continue;
            if (acceleration)
                delvan->SetLimitLevelAcc(prepared.value);
            else
                delvan->SetLimitLevel(prepared.value);
            changed = 1;
        }
    };
    apply(m_preparedVelocity, false);
    apply(m_preparedAcceleration, true);
    return 1;
}

std::unique_ptr<ICellDlgPage> CreateLimitsDelvanPage(CDataCellDlg& dialog, CellPageKind kind) {
    (void)kind;
    // The page keeps a plain pointer to the dialog, so the dialog must outlive it.
    return std::make_unique<LimitsDelvanDlg>(&dialog);
}
