/*
 * Draws the current reading of one cell as large text with its time below and, for some readings,
 * a severity-coloured marker at the left. The constructor picks the cell; from then on a timer and
 * size changes redraw the picture. DrawActualValue clears the picture and has ReadActualView turn
 * the measurement status into either a plain state text or a value with time. For the latter,
 * ComputeValueLayout shrinks both fonts until the lines fit, and DrawValueLayout places them.
 * Without a cell the picture stays white.
 */
#include "graphs/windows/GraphWnd_Static_Actual.h"

#include "controls/DrawPrimitives.h"
#include "controls/DrawPrimitivesMarkers.h"
#include "controls/DrawPrimitivesTextOut.h"
#include "controls/GraphStyleSet.h"
#include "core/DateTimeText.h"
#include "core/FormatString.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ValueText.h"
#include "core/gui/FontUtils.h"
#include "core/texts/StrOnline_ViewActual.h"
#include "database/I_Db.h"
#include "model/cells/CellXml.h"
#include "model/cells/DataCell.h"
#include "model/cells/GraphParams.h"
#include "model/tree/MeasValue.h"
#include "model/tree/TreePaths.h"
#include "platform/ui/Dc.h"
#include "settings/UserGlobalSettings.h"

#include <QMutexLocker>
#include <QPainter>

#include <cfloat>
#include <cmath>
#include <vector>

using platform::ui::Dc;

namespace {

// DBL_MAX stands for "no value" here, so it is refused along with infinities and NaN.
bool IsValid(double v) {
    return v != DBL_MAX && std::isfinite(v);
}

QString ValueText(double v) {
    return FormatValueText(v, g_UserGlobalSettings.ValPrec);
}

// The axis font at a multiple of its height.
QFont ScaledAxisFont(int times) {
    LOGFONTW font{};
    if (!g_GraphStyleSet.fntAxis.GetLogFont(font))
        return g_GraphStyleSet.fntAxis.GetQFont();
    // Multiplying keeps the sign of the height, so -12 at three times gives -36. If the font has
    // no LOGFONT, the plain axis font is used and the multiple has no effect.
    font.lfHeight *= times;
    return QFontFromLogFont(font);
}

// The state text of a status drawn as a state with the last value; empty for the others.
QString StateOfStatus(int status) {
    // ReadActualView prints a status that has no text here as a question mark and its number, so 6
    // would show as "? 6".
    const strOnline_ViewActual& s = g_strOnline_ViewActual;
    switch (status) {
    case 3:
        return s.IcpError;
    case 4:
        return s.NoSpeedAPS;
    case 8:
        return s.Overload;
    case 9:
        return s.Lospeed;
    case 10:
        return s.HiSpeed;
    case 12:
        return s.ConditionNotMet;
    case 13:
        return s.MachineNotRunning;
    case 14:
        return s.WaitingForTacho;
    case 15:
        return s.WaitingForManualStart;
    case 16:
        return s.ControlCellError;
    case 18:
        return s.MachineSpeedOutOfBounds;
    default:
        return QString();
    }
}

// "value unit" in the display unit when the value converts, else in the reading's unit.
QString ValueInUnit(double v, const k220::PhysicalUnit& from, const k220::PhysicalUnit& to) {
    // The conversion works on a copy, so the fallback below still prints the original number with
    // its original unit.
    double converted = v;
    if (ConvertUnitValue(converted, from, to))
        return ValueText(converted) + QStringLiteral(" ") + UnitToText(to);
    return ValueText(v) + QStringLiteral(" ") + UnitToText(from);
}

} // namespace

GraphWnd_Static_Actual::GraphWnd_Static_Actual(GraphParams* params, I_Db* db) : GraphWnd_Empty(params, db) {
    if (!params || !db)
        return;
    // The cell list is read under its lock. Only the first entry is used; this window shows a
    // single cell.
    QMutexLocker guard(&params->Cells.GetLock());
    if (params->Cells.GetCount() > 0 && params->Cells[0])
        m_pCell = db->FindCell(params->Cells[0]->DataCellId);
}

GraphWnd_Static_Actual::~GraphWnd_Static_Actual() {
    // A window deleted with its parent, without DestroyWindow, ends its worker before its
    // members go.
    EndWorker();
}

int GraphWnd_Static_Actual::OnCreate() {
    const int result = IGraphWnd::OnCreate();
    // Without a cell there is nothing to refresh, so no timer is started.
    if (result == 0 && m_pCell)
        SetTimer(kRefreshTimer, kRefreshMs);
    PostRefresh();
    return result;
}

void GraphWnd_Static_Actual::OnTimer(uintptr_t) {
    DrawActualValue();
    update();
}

void GraphWnd_Static_Actual::OnSize(int type, int cx, int cy) {
    IGraphWnd::OnSize(type, cx, cy);
    if (!RecreatePicture(cx, cy))
        return;
    DrawActualValue();
    update();
}

void GraphWnd_Static_Actual::GetCaptionTexts(QString* title, QString*) {
    if (m_pCell && title)
        *title = GetTreeItemPath(m_pCell, false);
}

void GraphWnd_Static_Actual::DrawActualValue() {
    Dc* dc = picture.GetDC();
    if (!dc)
        return;
    const RECT rect{0, 0, picture.GetWidth(), picture.GetHeight()};
    // Clearing comes before the cell test, so a window without a cell is blank instead of keeping
    // old pixels.
    dc->FillSolidRect(rect, g_FixedGdiSet.clrWhite);
    dc->FrameRect(rect, QBrush(g_FixedGdiSet.clrWhite));
    if (!m_pCell)
        return;
    const ActualView view = ReadActualView();
    if (view.kind == ActualView::kStateText)
        DrawTextInFilledRect(dc, view.text, rect, platform::ui::TA_BOTTOM | platform::ui::TA_CENTER,
                             &g_GraphStyleSet.fntAxis, g_GraphStyleSet.clrAxis,
                             g_GraphStyleSet.clrBackground);
    else if (view.kind == ActualView::kValueLayout)
        DrawValueLayout(dc, rect, view.text, view.time, view.hasMarker ? &view.markerColor : nullptr);
}

GraphWnd_Static_Actual::ActualView GraphWnd_Static_Actual::ReadActualView() {
    ActualView view;
    if (!m_pCell)
        return view;
    const strOnline_ViewActual& s = g_strOnline_ViewActual;
    // Both helpers set only the kind and the text and return a copy of view. Time and marker must
    // therefore be filled in before layout is called, or they are missing from the result.
    const auto state = [&view](const QString& text) {
        view.kind = ActualView::kStateText;
        view.text = text;
        return view;
    };
    const auto layout = [&view](const QString& text) {
        view.kind = ActualView::kValueLayout;
        view.text = text;
        return view;
    };

    // Starting at -1 makes a null database, or a failed call that leaves the status alone, show
    // the initialization text.
    int32_t status = -1;
    MeasValue value{};
    InitMeasValue(value);
    k220::PhysicalUnit unit = kUndefinedUnit;
    QString detail;
    if (!db || !db->GetMeasureNowValue(m_pCell, status, value, unit, &detail))
        return state(status == 1 ? s.UnitNotConnected : status == 7 ? s.NotAvailable : s.Initialization);
    const int detect = m_pCell->GetDetectType();
    // Detect types 4 and 5 are shown as bare numbers: an undefined unit leads to the unitless
    // branch further down.
    if (detect == 4 || detect == 5)
        unit = kUndefinedUnit;
    view.time = FormatFileTime(value.time);

    switch (status) {
    case 0:
        return state(s.Initialization);
    case 1:
        return state(detail.isEmpty() ? s.UnitNotConnected
                                      : s.UnitNotConnected + QStringLiteral(" ") + detail);
    case 2:
        return layout(s.InvalidValue + QStringLiteral(" ") + detail);
    case 5:
        break;
    case 7:
        return layout(s.NotAvailable);
    case 11:
        return layout(s.MemAllocError + QStringLiteral(" ") + detail);
    case 17:
        return layout(s.InvalidSetup);
    default: {
        const QString text = StateOfStatus(status);
        if (text.isEmpty())
            return state(FormatString(QStringLiteral("? %d"), status));
        double main = 0;
        // The last value is added in brackets only for a single-component reading with a valid
        // number and a known unit, as in "Overload (3.2 mm/s)". Otherwise the state text stands
        // alone.
        if (GetMeasValueUnitCode(value) != 0 && GetMeasValueType(value) == 1 &&
            GetMeasValueComponent(value, 0, main) && IsValid(main) && !k220::IsUnitUndefined(unit))
            return layout(text + QStringLiteral(" (") + ValueText(main) + QStringLiteral(" ") +
                          UnitToText(unit) + QStringLiteral(")"));
        return layout(text);
    }
    }

    // Status 5: the value.
    double v = 0;
    if (!GetMeasValueComponent(value, 0, v))
        v = 0;
    // An invalid number is replaced by 0 in the reading as well as in v, so the severity is judged
    // on the same value that is displayed.
    if (!IsValid(v)) {
        SetMeasValueMain(value, 0);
        v = 0;
    }
    // The evaluation works on a vector, so the reading is wrapped in one and its severity is read
    // back from that element.
    std::vector<MeasValue> one{value};
    m_pCell->EvaluateValueSeverities(one);
    SeverityRec level;
    const bool hasLevel = db->FindSeverityLevel(one.front().severity, level);

    if (k220::IsUnitUndefined(unit)) {
        // A binary input at exactly 0 or 1 shows a single digit, without the decimals of the value
        // format.
        if (m_pCell->IsBinaryInput() && (v == 0 || v == 1))
            return layout(v == 0 ? QStringLiteral("0") : QStringLiteral("1"));
        return layout(ValueText(v));
    }
    const k220::PhysicalUnit shown = m_pCell->GetViewUnit(true);
    switch (GetMeasValueType(value)) {
    case 1:
    case 2: {
        QString text = ValueInUnit(v, unit, shown);
        if (GetMeasValueType(value) == 2) {
            double phase = 0;
            if (IsMeasValueValid(value) && GetMeasValueComponent(value, 1, phase))
                text += QStringLiteral("   ") + ValueText(phase) + QStringLiteral("°");
            else
                text += QStringLiteral("    Invalid Phase");
        }
        // Only value types 1 and 2 set a marker, and only if a level was found for the severity.
        view.hasMarker = hasLevel;
        view.markerColor = COLORREF(level.Color);
        return layout(text);
    }
    case 3: {
        // The start value fails IsValid, so a second component that cannot be read ends as an
        // invalid value.
        double second = DBL_MAX;
        GetMeasValueComponent(value, 1, second);
        if (!IsValid(second))
            return layout(s.InvalidValue);
        double first = v, other = second;
        // Both numbers must convert. If one does not, both untouched originals are printed in the
        // reading's unit, so the two never appear in different units.
        if (ConvertUnitValue(first, unit, shown) && ConvertUnitValue(other, unit, shown))
            return layout(ValueText(first) + QStringLiteral(" ") + ValueText(other) + QStringLiteral(" ") +
                          UnitToText(shown));
        return layout(ValueText(v) + QStringLiteral(" ") + ValueText(second) + QStringLiteral(" ") +
                      UnitToText(unit));
    }
    default:
        // DrawValueLayout refuses an empty time, so an unknown value type cannot show a time
        // without a value.
        view.time.clear();
        return view;
    }
}

GraphWnd_Static_Actual::ValueLayout GraphWnd_Static_Actual::ComputeValueLayout(Dc* dc, const QString& value,
                                                                               const QString& time,
                                                                               const RECT& rect) {
    ValueLayout l;
    // Font multiples for value and time start at 8 and 3 and drop together to 7 and 2, then 6 and
    // 1; after that only the value shrinks. At 1 and 1 the layout is returned even if it does not
    // fit.
    int n = 8;
    int a = 3;
    while (true) {
        l = ValueLayout{};
        l.n = n;
        l.a = a;
        QSize size;
        const QFont valueFont = ScaledAxisFont(n);
        MeasureTextExtent(dc, &valueFont, value, size);
        // An empty text measures as an invalid size: nothing.
        l.cx1 = std::max(0, size.width());
        l.cy1 = std::max(0, size.height());
        size = QSize();
        const QFont timeFont = ScaledAxisFont(a);
        MeasureTextExtent(dc, &timeFont, time, size);
        l.cx2 = std::max(0, size.width());
        l.cy2 = std::max(0, size.height());
        l.gap = int(l.cy2 * (a > 1 ? 0.5 : 0.3));
        l.marker = int(l.cy1 * 0.5);
        l.height = l.gap + l.cy1 + l.cy2;
        // Room for the marker is always reserved, whether or not one is drawn, so the font size
        // does not depend on the severity. A value 200 wide and 40 high with a gap of 10 has a
        // marker of 20 and needs 200 + 20 + 20 = 240.
        l.width = std::max(l.cx2, l.cx1 + (l.marker > 0 ? l.marker + 2 * l.gap : 0));
        if (l.height < rect.Height() - 10 && l.width < rect.Width() - 10)
            break;
        if (n <= 1)
            break;
        n = n - 1;
        a = std::max(1, a - 1);
    }
    return l;
}

void GraphWnd_Static_Actual::DrawValueLayout(Dc* dc, const RECT& rect, const QString& value,
                                             const QString& time, const COLORREF* marker) {
    if (value.isEmpty() || time.isEmpty())
        return;
    const ValueLayout l = ComputeValueLayout(dc, value, time, rect);
    if (l.height <= 0 || l.gap <= 0 || l.width <= 0)
        return;
    const int cx = (rect.left + rect.right) / 2;
    const int cy = (rect.top + rect.bottom) / 2;
    const int top = cy - int(l.height * 0.5);
    const int bottom = cy + int(l.height * 0.5);
    // Moves the value right by half the marker's share, so text and marker are centred as a group.
    // With a marker of 20 and a gap of 10 the shift is 20. The time line stays on the centre.
    const int shift = l.marker > 0 && marker ? int((l.marker + 2 * l.gap) * 0.5) : 0;

    const QColor axis = platform::ui::ColorFromRef(g_GraphStyleSet.clrAxis);
    // The old mode, colour, alignment and font are kept and put back below, since the picture's DC
    // is used again for the next drawing.
    const int oldMode = dc->SetBkMode(platform::ui::TRANSPARENT);
    const QColor oldColor = dc->SetTextColor(axis);
    const uint32_t oldAlign = dc->SetTextAlign(platform::ui::TA_TOP | platform::ui::TA_CENTER);
    const QFont oldFont = dc->SelectFont(ScaledAxisFont(l.n));
    dc->TextOut(cx + shift, top, value);
    dc->SetTextAlign(platform::ui::TA_BOTTOM | platform::ui::TA_CENTER);
    dc->SelectFont(ScaledAxisFont(l.a));
    dc->TextOut(cx, bottom, time);
    dc->SelectFont(oldFont);
    dc->SetTextAlign(oldAlign);
    dc->SetTextColor(oldColor);
    dc->SetBkMode(oldMode);

    if (marker) {
        // With cx 300, shift 20, a text 200 wide, marker 20 and gap 10, the text begins at 220 and
        // x is 320 - 100 - 30 = 190.
        const int x = int((cx + shift) - l.cx1 * 0.5 - (l.marker * 0.5 + 2 * l.gap));
        const int y = int(top + l.cy1 * 0.5);
        DrawMarkerShape(dc, 13, platform::ui::POINT{x, y}, l.marker, g_GraphStyleSet.clrSignal, *marker,
                        1.0f);
    }
}
