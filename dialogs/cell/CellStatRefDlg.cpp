/*
 * Edits a static reference value, held by the dialog as a MeasValue, through a use flag, an
 * amplitude and, for pair types, a phase. UpdateControls carries the record to the controls and
 * Apply carries them back; both go through Conversion, so the record stays in the cell's unit
 * while the user sees the display unit. The record's flag decides whether the fields are enabled,
 * and its type whether the phase is shown.
 */
#include "dialogs/cell/CellStatRefDlg.h"

#include "controls/DlgItemUtils.h"
#include "core/NumberText.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "dialogs/cell/DataCellDlg.h"
#include "model/cells/CellDisplay.h"
#include "model/cells/DataCell.h"
#include "model/tree/MeasValue.h"
#include "platform/ui/DialogTemplate.h"
#include "settings/UserGlobalSettings.h"

#include <QCheckBox>
#include <QLineEdit>

using namespace platform::ui;

namespace {

constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kTab = kShown | WS_TABSTOP;

constexpr DialogItem kItems17111[] = {
    {CellStatRefDlg::IDC_USE, ControlKind::CheckBox, kTab | BS_AUTOCHECKBOX, 7, 7, 109, 10, ""},
    {CellStatRefDlg::IDC_AMPLITUDE_LABEL, ControlKind::Static, kShown | SS_LEFT, 7, 22, 65, 8, ""},
    {CellStatRefDlg::IDC_VALUE, ControlKind::Edit, kTab | WS_BORDER | ES_AUTOHSCROLL, 7, 33, 65, 14, ""},
    {CellStatRefDlg::IDC_UNIT_LABEL, ControlKind::Static, kShown | SS_LEFT, 74, 36, 65, 11, ""},
    {CellStatRefDlg::IDC_PHASE_LABEL, ControlKind::Static, kShown | SS_LEFT, 7, 51, 65, 8, ""},
    {CellStatRefDlg::IDC_PHASE, ControlKind::Edit, kTab | WS_BORDER | ES_AUTOHSCROLL, 7, 62, 65, 14, ""},
    {CellStatRefDlg::IDC_DEGREE_LABEL, ControlKind::Static, kShown | SS_LEFT, 74, 65, 65, 11, ""},
};
constexpr DialogTemplate kTemplate17111{"", WS_CHILD, 406, 152, "MS Shell Dlg", 8, kItems17111};

} // namespace

// Both units are read once here and the cell is not kept. A null cell is allowed and leaves the
// units at their defaults.
CellStatRefDlg::CellStatRefDlg(CDataCellDlg* dialog, CDataCell* cell)
    : Dialog(&kTemplate17111, nullptr), m_dialog(dialog) {
    if (cell) {
        m_cellUnit = cell->GetUnit();
        m_displayUnit = GetCellDisplayUnit(cell);
    }
}

void CellStatRefDlg::OnCancel() {
    if (m_dialog)
        m_dialog->EndDialog(IDCANCEL);
}

// Points into the dialog's own member, so changes reach the dialog directly; null only without a
// dialog.
MeasValue* CellStatRefDlg::Record() const {
    return m_dialog ? &m_dialog->m_statRef : nullptr;
}

void CellStatRefDlg::Conversion(double& factor, double& offset) const {
    // A factor of 0 is refused along with a failed conversion because Apply divides by it. Either
    // case falls back to 1 and 0, showing the stored number unchanged.
    if (!k220::GetUnitConversion(m_cellUnit, m_displayUnit, factor, offset) || factor == 0) {
        factor = 1;
        offset = 0;
    }
}

bool CellStatRefDlg::OnInitDialog() {
    // Runs once, so the signals are not connected a second time and a click does not toggle the
    // flag twice.
    if (!m_initialised) {
        Dialog::OnInitDialog();
        m_use = qobject_cast<QCheckBox*>(GetDlgItem(IDC_USE));
        m_value = qobject_cast<QLineEdit*>(GetDlgItem(IDC_VALUE));
        m_phase = qobject_cast<QLineEdit*>(GetDlgItem(IDC_PHASE));
        m_use->setText(g_strCommon.Use);
        SetDialogItemText(this, IDC_AMPLITUDE_LABEL, g_strCommon.Amplitude);
        SetDialogItemText(this, IDC_PHASE_LABEL, g_strCommon.Phase);
        SetDialogItemText(this, IDC_DEGREE_LABEL, QString::fromUtf8("[\u00B0]"));
        // An undefined display unit leaves the unit label empty.
        if (m_displayUnit.unit != 0)
            SetDialogItemText(this, IDC_UNIT_LABEL, QStringLiteral("[%1]").arg(UnitToText(m_displayUnit)));
        connect(m_use, &QCheckBox::clicked, this, [this] { OnUseClicked(); });
        connect(m_value, &QLineEdit::editingFinished, this, [this] { OnEditKillFocus(); });
        connect(m_phase, &QLineEdit::editingFinished, this, [this] { OnEditKillFocus(); });
        m_initialised = true;
    }
    UpdateControls();
    return true;
}

void CellStatRefDlg::UpdateControls() {
    MeasValue* rec = Record();
    if (!rec || !m_use)
        return;
    const bool use = GetMeasValueFlag7(*rec);
    m_use->setChecked(use);
    const bool pair = IsMeasValuePairType(*rec);
    // Each id used in these loops must exist in the template, since the looked-up control is used
    // without a null check.
    for (int id : {IDC_PHASE, IDC_PHASE_LABEL, IDC_DEGREE_LABEL})
        GetDlgItem(id)->setVisible(pair);
    for (int id :
         {IDC_VALUE, IDC_PHASE, IDC_AMPLITUDE_LABEL, IDC_UNIT_LABEL, IDC_PHASE_LABEL, IDC_DEGREE_LABEL})
        GetDlgItem(id)->setEnabled(use);
    double factor = 1, offset = 0;
    Conversion(factor, offset);
    double value = 0;
    GetMeasValueComponent(*rec, 0, value);
    const int digits = g_UserGlobalSettings.ValPrec;
    m_value->setText(FormatValueText(value * factor + offset, digits));
    // The phase is shown without conversion, in degrees as its label says; other types put 0 into
    // the hidden edit.
    double phase = 0;
    if (pair)
        GetMeasValueComponent(*rec, 1, phase);
    m_phase->setText(FormatValueText(phase, digits));
}

void CellStatRefDlg::OnUseClicked() {
    MeasValue* rec = Record();
    if (!rec)
        return;
    // Flips the record's flag, then UpdateControls sets the box from it. Setting the box in code
    // emits no clicked signal, so this does not loop. The edits are refilled from the record as
    // well.
    SetMeasValueFlag7(*rec, !GetMeasValueFlag7(*rec));
    UpdateControls();
}

void CellStatRefDlg::Apply() {
    MeasValue* rec = Record();
    if (!rec || !m_use)
        return;
    // The flag is stored before the texts are parsed, so it is kept even if a number is refused.
    SetMeasValueFlag7(*rec, m_use->isChecked());
    double shown = 0;
    if (!ParseDoubleText(m_value->text(), shown))
        return;
    double factor = 1, offset = 0;
    Conversion(factor, offset);
    // Inverts the formula in UpdateControls. With a factor of 1.8 and an offset of 32, a stored 20
    // is shown as 68, and (68 - 32) / 1.8 gives 20 again.
    const double stored = (shown - offset) / factor;
    if (IsMeasValuePairType(*rec)) {
        double phase = 0;
        // The phase is parsed before anything is written, so a bad phase leaves the amplitude
        // untouched too and the pair stays consistent.
        if (!ParseDoubleText(m_phase->text(), phase))
            return;
        SetMeasValueMain(*rec, stored);
        SetMeasValueSecond(*rec, phase);
        return;
    }
    SetMeasValueMain(*rec, stored);
}

std::unique_ptr<ICellDlgPage> CreateCellStatRefPage(CDataCellDlg& dialog, CellPageKind kind) {
    (void)kind;
    std::vector<CDataCell*> cells;
    dialog.GetCellsCopy(cells);
    // An empty selection still yields a page, with a null cell that the constructor accepts.
    return std::make_unique<CellStatRefDlg>(&dialog, cells.empty() ? nullptr : cells.front());
}
