/*
 * Runs the page that edits a spectrum's reference in place, and paints the preview beside it.
 * OnInitDialog binds the controls and hands the reference to the preview once; UpdateControls then
 * fills the edits from it. A typed tolerance goes from eventFilter to its handler, through
 * ReadTolerance, into the reference, and the preview repaints. Page and preview work on the one
 * RefSpec held by the dialog, so accepted input takes effect at once, with no separate apply step
 * here. The drawing functions need no page: they use only their arguments and the global style and
 * user settings.
 */
#include "dialogs/cell/CellSpecRefDlg.h"

#include "controls/GraphStyleSet.h"
#include "core/DateTimeText.h"
#include "core/NumberText.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrSpecRefDlg.h"
#include "dialogs/cell/DataCellDlg.h"
#include "model/cells/DataCell.h"
#include "model/cells/RefSpec.h"
#include "platform/ui/DialogTemplate.h"
#include "settings/UserGlobalSettings.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPolygon>
#include <QPushButton>

#include <cfloat>
#include <cmath>

using namespace platform::ui;

namespace {

constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kTab = kShown | WS_TABSTOP;

// OnInitDialog overwrites the texts of the check box and both labels. The preview item is a
// placeholder that gives its position to the painting widget put in its place.
constexpr DialogItem kItems17112[] = {
    {CellSpecRefDlg::IDC_USE, ControlKind::CheckBox, kTab | BS_AUTOCHECKBOX, 7, 7, 99, 10, "Use"},
    {CellSpecRefDlg::IDC_HOR_LABEL, ControlKind::Static, kShown | SS_LEFT, 7, 22, 91, 8,
     "Horizontal Tolerance"},
    {CellSpecRefDlg::IDC_HOR, ControlKind::Edit, kTab | WS_BORDER | ES_AUTOHSCROLL, 7, 33, 79, 14, ""},
    {CellSpecRefDlg::IDC_VER_LABEL, ControlKind::Static, kShown | SS_LEFT, 7, 52, 91, 8,
     "Vertical Tolerance %"},
    {CellSpecRefDlg::IDC_VER, ControlKind::Edit, kTab | WS_BORDER | ES_AUTOHSCROLL, 7, 63, 79, 14, ""},
    {CellSpecRefDlg::IDC_PREVIEW, ControlKind::Static, WS_CHILD | SS_ETCHEDFRAME, 113, 7, 287, 138, ""},
    // The resource's delete button; the page hides it.
    {CellSpecRefDlg::IDC_DELETE, ControlKind::PushButton, WS_CHILD | WS_TABSTOP, 7, 131, 50, 14, "Delete"},
};
constexpr DialogTemplate kTemplate17112{"", WS_CHILD, 406, 152, "MS Shell Dlg", 8, kItems17112};

// Falls back to the plain Hz number when the units have no conversion. With a factor of 60 and an
// offset of 0, 25 Hz becomes 25 * 60 + 0 = 1500.
double SpeedInUnit(double hz, const k220::PhysicalUnit& unit) {
    double factor = 1.0;
    double offset = 0.0;
    if (!k220::GetUnitConversion(k220::UnitHz, unit, factor, offset))
        return hz;
    return hz * factor + offset;
}

} // namespace

// --- Drawing ---

QColor RefPreviewBackground() {
    // A null brush carries no usable colour, so the plain background colour stands in for it.
    const CBrush& brush = g_GraphStyleSet.brBackground;
    return brush.IsNull() ? QColorFromColorRef(g_GraphStyleSet.clrBackground) : brush.Get().color();
}

void DrawSpectrumCurve(QPainter& painter, const std::vector<float>& values, double firstHz, double stepHz,
                       const QColor& colour, const ITransform& x, const ITransform& y) {
    const int y0 = int(y.Transform(0));
    QPolygon points;
    // The cap limits only the memory reserved up front; the polygon still grows past it if the
    // area has more columns.
    points.reserve(int(std::min<size_t>(values.size(), 4096)) + 2);
    points.append(QPoint(int(x.Transform(firstHz)), y0));
    for (size_t i = 0; i < values.size(); ++i) {
        const int px = int(x.Transform(firstHz + double(i) * stepHz));
        const int py = int(y.Transform(double(values[i])));
        // Pixel y grows downwards, so the smaller py is the higher value. If four values fall in
        // one column with py 90, 80, 85 and 95, the single point kept has py 80, and narrow peaks
        // survive the thinning. This relies on x rising with the index.
        QPoint& last = points.last();
        if (px > last.x())
            points.append(QPoint(px, py));
        else if (py < last.y())
            last.setY(py);
    }
    // The closing point lies one step beyond the last value: four values from 10 Hz in steps of 5
    // Hz end at 25 Hz, and the curve returns to the baseline at 30 Hz.
    points.append(QPoint(int(x.Transform(firstHz + double(values.size()) * stepHz)), y0));
    painter.setPen(QPen(colour, 1, Qt::SolidLine));
    painter.drawPolyline(points);
}

void PaintRefPreview(QPainter& painter, const QRect& area, const RefSpec* ref,
                     const k220::PhysicalUnit& cellUnit, const k220::PhysicalUnit& speedUnit) {
    painter.fillRect(area, RefPreviewBackground());
    painter.setFont(g_GraphStyleSet.fntAxis.GetQFont());
    painter.setBackgroundMode(Qt::TransparentMode);
    const auto drawText = [&](const QString& text) {
        painter.setPen(QColorFromColorRef(g_GraphStyleSet.clrAxis));
        painter.drawText(area, Qt::AlignRight | Qt::AlignTop, text);
    };
    // Covers both a missing reference and one without lines, so the code below may dereference
    // ref.
    if (!ref || ref->lines.GetCount() == 0) {
        drawText(g_strSpecRefDlg.RefNotSelected);
        return;
    }
    std::vector<float> values, lower, upper;
    float largest = 0;
    // If no bands can be computed, the curves are skipped but the caption is still drawn. The
    // lower band is filled by the call and not painted.
    if (ref->GetToleranceBands(cellUnit, cellUnit, values, lower, upper, largest)) {
        // Both axes fall back to a length of 1 when the span or the largest value is not positive,
        // which keeps the transforms from getting an empty range.
        const double span = double(values.size()) * ref->StepHz;
        const CLinearTransform x(ref->FirstLineHz, ref->FirstLineHz + (span > 0 ? span : 1.0), area.left(),
                                 area.right());
        const CLinearTransform y(0, largest > 0 ? double(largest) : 1.0, area.bottom(), area.top());
        // The clip is confined to the two curves by save and restore; the caption is painted
        // afterwards, on top of them.
        painter.save();
        painter.setClipRect(area);
        DrawSpectrumCurve(painter, values, ref->FirstLineHz, ref->StepHz,
                          QColorFromColorRef(g_GraphStyleSet.clrSignal), x, y);
        DrawSpectrumCurve(painter, upper, ref->FirstLineHz, ref->StepHz,
                          QColorFromColorRef(g_GraphStyleSet.clrBand), x, y);
        painter.restore();
    }
    drawText(RefPreviewCaption(*ref, speedUnit));
}

QString RefPreviewCaption(const RefSpec& ref, const k220::PhysicalUnit& speedUnit) {
    const QString text = FormatFileTime(ref.Time);
    // DBL_MAX marks a reference without a speed. It is tested before the conversion, since scaling
    // it could overflow to infinity and no longer give a meaningful number.
    if (ref.SpeedHz >= DBL_MAX)
        return text + QStringLiteral("; - ") + UnitToText(speedUnit);
    return text + QStringLiteral("; ") +
           FormatValueText(SpeedInUnit(ref.SpeedHz, speedUnit), g_UserGlobalSettings.ValPrec) +
           QStringLiteral(" ") + UnitToText(speedUnit);
}

void CRefSpecPreview::SetReference(const RefSpec* ref, const k220::PhysicalUnit& cellUnit,
                                   const k220::PhysicalUnit& speedUnit) {
    // Only the pointer is kept, without ownership: the reference must stay alive until the next
    // call, because each repaint reads it again.
    m_ref = ref;
    m_cellUnit = cellUnit;
    m_speedUnit = speedUnit;
    update();
}

void CRefSpecPreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintRefPreview(painter, rect(), m_ref, m_cellUnit, m_speedUnit);
}

// --- The page ---

BEGIN_MESSAGE_MAP(CellSpecRefDlg, Dialog)
ON_BN_CLICKED(CellSpecRefDlg::IDC_USE, OnUse)
END_MESSAGE_MAP()

CellSpecRefDlg::CellSpecRefDlg(CDataCellDlg* dialog, CDataCell* cell)
    : Dialog(&kTemplate17112, nullptr), m_dialog(dialog), m_cell(cell) {}

// Cancelling on the page closes the whole cell dialog, not just the page.
void CellSpecRefDlg::OnCancel() {
    if (m_dialog)
        m_dialog->EndDialog(IDCANCEL);
}

// Fetched anew by each handler instead of being cached, and null when there is no dialog or it
// holds no reference; callers must check.
RefSpec* CellSpecRefDlg::GetReference() const {
    return m_dialog ? m_dialog->m_refSpec.get() : nullptr;
}

bool CellSpecRefDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    // The controls are bound, replaced and filtered once; a repeated call only refreshes the shown
    // values. The frequency unit must be set before the label that names it.
    if (!m_initialised) {
        if (QWidget* button = GetDlgItem(IDC_DELETE))
            button->hide();
        m_freqUnit = g_UserGlobalSettings.Frequency;
        m_speedUnit = g_UserGlobalSettings.Speed;
        m_use = qobject_cast<QCheckBox*>(GetDlgItem(IDC_USE));
        m_hor = qobject_cast<QLineEdit*>(GetDlgItem(IDC_HOR));
        m_ver = qobject_cast<QLineEdit*>(GetDlgItem(IDC_VER));
        m_use->setText(g_strCommon.Use);
        qobject_cast<QLabel*>(GetDlgItem(IDC_HOR_LABEL))
            ->setText(FormatString(QString(g_strSpecRefDlg.Tol_HorizontalFmt), UnitToText(m_freqUnit)));
        qobject_cast<QLabel*>(GetDlgItem(IDC_VER_LABEL))->setText(g_strSpecRefDlg.Tol_Vertical);
        m_preview = ReplaceDialogControl(GetDlgItem(IDC_PREVIEW), new CRefSpecPreview);
        m_preview->show();
        m_preview->SetReference(GetReference(), m_cell ? m_cell->GetUnit() : k220::UnitNone, m_speedUnit);
        for (QLineEdit* edit : {m_hor, m_ver})
            edit->installEventFilter(this);
        m_initialised = true;
    }
    UpdateControls();
    return true;
}

void CellSpecRefDlg::UpdateControls() {
    const RefSpec* ref = GetReference();
    if (!ref || !m_use)
        return;
    // A reference without lines has nothing to compare with, so its controls are disabled while
    // their values stay visible.
    const bool lines = ref->lines.GetCount() > 0;
    for (QWidget* w :
         {static_cast<QWidget*>(m_use), static_cast<QWidget*>(m_hor), static_cast<QWidget*>(m_ver)})
        w->setEnabled(lines);
    m_use->setChecked(ref->Defined != 0);
    double factor = 1.0;
    double offset = 0.0;
    // Stored in Hz and shown in the user's frequency unit; without a conversion the Hz number is
    // shown as it is.
    double hor = ref->Tol_Hor_Hz;
    if (k220::GetUnitConversion(k220::UnitHz, m_freqUnit, factor, offset))
        hor = hor * factor + offset;
    m_hor->setText(FormatValueText(hor, 1));
    m_ver->setText(FormatValueText(ref->TolVer_Plus, 1));
    // A clean flag tells eventFilter that this text came from the page, not from the user, and
    // must not be written back.
    m_hor->setModified(false);
    m_ver->setModified(false);
}

void CellSpecRefDlg::OnUse() {
    if (RefSpec* ref = GetReference())
        ref->Defined = m_use->isChecked() ? 1 : 0;
    m_preview->update();
}

bool CellSpecRefDlg::ReadTolerance(QLineEdit* edit, double& value) {
    // Zero is accepted. On refusal UpdateControls also clears the modified flags, so the rejected
    // text is not tried again when the edit loses focus.
    if (!ParseDoubleText(edit->text(), value) || value < 0) {
        UpdateControls();
        return false;
    }
    return true;
}

void CellSpecRefDlg::OnHorizontalTolerance() {
    RefSpec* ref = GetReference();
    double value = 0;
    if (!ref || !ReadTolerance(m_hor, value))
        return;
    double factor = 1.0;
    double offset = 0.0;
    // The reverse of the conversion in UpdateControls: if 1 Hz is shown as 60, a typed 120 is
    // stored as 120 / 60 = 2 Hz. Without a conversion the number is taken as Hz, matching what is
    // shown in that case.
    if (k220::GetUnitConversion(m_freqUnit, k220::UnitHz, factor, offset))
        value = factor * value + offset;
    ref->Tol_Hor_Hz = value;
    m_hor->setModified(false);
    m_preview->update();
}

void CellSpecRefDlg::OnVerticalTolerance() {
    RefSpec* ref = GetReference();
    double value = 0;
    if (!ref || !ReadTolerance(m_ver, value))
        return;
    // Stored as typed, with no unit conversion, since this tolerance is a percentage.
    ref->TolVer_Plus = value;
    m_ver->setModified(false);
    m_preview->update();
}

bool CellSpecRefDlg::eventFilter(QObject* watched, QEvent* event) {
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (edit && (edit == m_hor || edit == m_ver)) {
        const bool enter =
            event->type() == QEvent::KeyPress && (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return ||
                                                  static_cast<QKeyEvent*>(event)->key() == Qt::Key_Enter);
        // Only a typed text is applied: the shown text is rounded to one digit, and leaving
        // the edit must not round the stored tolerance.
        if ((enter || event->type() == QEvent::FocusOut) && edit->isModified()) {
            if (edit == m_hor)
                OnHorizontalTolerance();
            else
                OnVerticalTolerance();
        }
        // Enter is swallowed even when nothing was typed, so it does not travel on to the dialog.
        // A focus change is passed on, because the edit needs it too.
        if (enter)
            return true;
    }
    return Dialog::eventFilter(watched, event);
}

std::unique_ptr<ICellDlgPage> CreateCellSpecRefPage(CDataCellDlg& dialog, CellPageKind kind) {
    (void)kind;
    // The page handles a single cell, so the first one is taken; without one no page is created
    // and the caller gets null.
    std::vector<CDataCell*> cells;
    dialog.GetCellsCopy(cells);
    if (cells.empty() || !cells.front())
        return nullptr;
    return std::make_unique<CellSpecRefDlg>(&dialog, cells.front());
}
