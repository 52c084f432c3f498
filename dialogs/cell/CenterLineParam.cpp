/*
 * Shows two gap values for a set of cells in a two-row property grid and writes the edited ones
 * back. On initialisation the gaps are read from the cells' parameters, converted to the dialog's
 * parameter unit and shown as text; SetGaps can later replace those texts with a reading. Saving
 * takes two steps: PrepareSave copies the texts, the unit and the time into m_save, then Apply
 * works on the save thread from that copy instead of the grid and converts each value to the unit
 * of the cell it goes to.
 */
#include "dialogs/cell/CenterLineParam.h"

#include "controls/DlgItemUtils.h"
#include "controls/PropertyGridCtrl.h"
#include "controls/PropertyItems.h"
#include "core/NumberText.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ProgramLog.h"
#include "core/ValueText.h"
#include "core/texts/StrChannelSensors.h"
#include "core/texts/StrCommon.h"
#include "dialogs/cell/DataCellDlg.h"
#include "model/cells/CellXml.h"
#include "model/cells/DataCell.h"
#include "platform/ui/DialogTemplate.h"
#include "settings/UserGlobalSettings.h"

using namespace platform::ui;

namespace {

constexpr DialogItem kItems140[] = {
    {CenterLineParam::IDC_FRAME, ControlKind::Static, WS_CHILD | SS_ETCHEDFRAME, 7, 7, 391, 136, ""},
};
constexpr DialogTemplate kTemplate140{"", WS_CHILD, 406, 152, "MS Shell Dlg", 8, kItems140};

constexpr int kRowA = 0;
constexpr int kRowB = 1;

// DBL_MAX marks a gap without one common value. It must be tested before a unit conversion, after
// which it might no longer be recognised.
bool HasValue(double v) {
    return v != DBL_MAX;
}

QString BaseLabel(int row) {
    return g_strCommon.GAP + QStringLiteral(" ") +
           (row == kRowA ? g_strChannelSensors.Channel_2D_A : g_strChannelSensors.Channel_2D_B);
}

QString ValueText(double v) {
    return HasValue(v) ? FormatValueText(v, g_UserGlobalSettings.ValPrec) : g_strCommon.Various;
}

} // namespace

CenterLineParam::CenterLineParam(std::vector<CDataCell*>* cells, CDataCellDlg* dialog)
    : Dialog(&kTemplate140, nullptr), m_cells(cells), m_dialog(dialog) {}

CenterLineParam::~CenterLineParam() {
    delete m_grid;
}

void CenterLineParam::OnCancel() {
    if (m_dialog)
        m_dialog->EndDialog(IDCANCEL);
}

k220::PhysicalUnit CenterLineParam::ParamsUnit() const {
    return m_dialog ? m_dialog->GetParamsUnit() : k220::PhysicalUnit{};
}

bool CenterLineParam::OnInitDialog() {
    Dialog::OnInitDialog();
    // A repeated call must not add the rows a second time, so it just renews the unit in their
    // names.
    if (m_initialised) {
        UpdateRowNames();
        return true;
    }
    if (!m_grid) {
        RECT rect;
        if (!GetDialogItemRect(this, IDC_FRAME, rect))
            return false;
        m_grid = new CPropertyGridCtrl(rect, this, 1, 0.4, 0.25);
        m_grid->SetColumnText(0, g_strCommon.Type);
    }
    double a = DBL_MAX;
    double b = DBL_MAX;
    k220::PhysicalUnit unit;
    bool first = true;
    if (m_cells) {
        for (CDataCell* cell : *m_cells) {
            const XmlCellParams* params = cell ? cell->GetParams() : nullptr;
            if (!params)
                continue;
            if (first) {
                a = params->GapA;
                b = params->GapB;
                unit = cell->GetUnit();
                first = false;
            } else if (params->GapA != a || params->GapB != b) {
                // One differing gap blanks both rows: cells with A/B of 1/2 and 1/3 show the text
                // for various values twice, though A agrees. Later cells cannot undo this, as they
                // are compared with DBL_MAX from here on.
                a = DBL_MAX;
                b = DBL_MAX;
            }
        }
    }
    const k220::PhysicalUnit shownUnit = ParamsUnit();
    if (!first && !k220::IsUnitUndefined(unit) && !k220::UnitsEqual(unit, shownUnit)) {
        if (HasValue(a))
            ConvertUnitValue(a, unit, shownUnit);
        if (HasValue(b))
            ConvertUnitValue(b, unit, shownUnit);
    }
    AddRows(a, b);
    UpdateRowNames();
    if (m_cells && !m_cells->empty() && m_grid->Items().size() == 2) {
        m_initialised = true;
        m_grid->setFocus(Qt::OtherFocusReason);
    }
    return true;
}

void CenterLineParam::AddRows(double a, double b) {
    const double values[2] = {a, b};
    for (int row : {kRowA, kRowB}) {
        const QString text = ValueText(values[row]);
        m_grid->AddItemWithId(new CEditTextProperty(m_grid, BaseLabel(row), text, 1, nullptr), row, 1,
                              QString());
        // Apply compares with this text to tell whether the row was edited.
        m_shown[size_t(row)] = text;
    }
}

void CenterLineParam::UpdateRowNames() {
    if (!m_grid)
        return;
    const QString unit = UnitToText(ParamsUnit());
    for (int row : {kRowA, kRowB})
        m_grid->SetItemNameById(row, BaseLabel(row) + QStringLiteral(" [") + unit + QStringLiteral("]"));
    m_grid->viewport()->update();
}

QString CenterLineParam::RowText(int row) const {
    auto* item = m_grid ? dynamic_cast<CEditTextProperty*>(m_grid->FindItemById(row)) : nullptr;
    return item ? item->GetText() : QString();
}

void CenterLineParam::SetRowText(int row, const QString& text) {
    if (auto* item = m_grid ? dynamic_cast<CEditTextProperty*>(m_grid->FindItemById(row)) : nullptr) {
        item->SetText(text);
        m_grid->viewport()->update();
    }
}

// Leaves m_shown alone, so a reading that gives another text than the initial one counts as an
// edit in Apply.
void CenterLineParam::UpdateRows(double a, double b) {
    SetRowText(kRowA, ValueText(a));
    SetRowText(kRowB, ValueText(b));
}

bool CenterLineParam::SetGaps(double a, double b, const k220::PhysicalUnit& unit, double time) {
    const k220::PhysicalUnit shown = ParamsUnit();
    // The refusal comes before any change: with incompatible units neither the rows nor m_gapTime
    // are touched.
    if (!m_dialog || !UnitsCompatible(unit, shown, false))
        return false;
    ConvertUnitValue(a, unit, shown);
    ConvertUnitValue(b, unit, shown);
    m_gapTime = time;
    UpdateRows(a, b);
    return true;
}

void CenterLineParam::PrepareSave() {
    // Without a grid there are no rows to read, and the false flag makes Apply leave the cells
    // alone.
    m_save.ready = m_grid != nullptr;
    m_save.texts = {RowText(kRowA), RowText(kRowB)};
    m_save.unit = ParamsUnit();
    m_save.gapTime = m_gapTime;
}

void CenterLineParam::Apply() {
    if (!m_save.ready || !m_cells)
        return;
    bool changed[2] = {false, false};
    double values[2] = {DBL_MAX, DBL_MAX};
    for (int row : {kRowA, kRowB}) {
        const QString& text = m_save.texts[size_t(row)];
        // An untouched row is skipped, so each cell keeps its own gap in full instead of the value
        // rounded for display.
        if (text == m_shown[size_t(row)] || text == g_strCommon.Various)
            continue;
        double value = 0;
        // A text that is no number is not written: its 0 would move every cell's reference.
        if (!ParseDoubleText(text, value)) {
            WriteLog(QStringLiteral("CenterLineParam: '%s' is not a number"), text);
            continue;
        }
        changed[row] = true;
        values[row] = value;
    }
    for (CDataCell* cell : *m_cells) {
        XmlCellParams* params = cell ? cell->GetParams() : nullptr;
        if (!params)
            continue;
        for (int row : {kRowA, kRowB}) {
            if (!changed[row])
                continue;
            // A fresh copy for each cell, because ConvertUnitValue changes its argument in place
            // and the cells may have different units.
            double value = values[row];
            ConvertUnitValue(value, m_save.unit, cell->GetUnit());
            (row == kRowA ? params->GapA : params->GapB) = value;
            // Reached only when a row is written to this cell; if neither gap was edited, the
            // stored time stays as it was.
            params->GapDt = m_save.gapTime;
        }
    }
}

std::unique_ptr<ICellDlgPage> CreateCenterLinePage(CDataCellDlg& dialog, CellPageKind kind) {
    (void)kind;
    return std::make_unique<CenterLineParam>(dialog.GetCellsPtr(), &dialog);
}
