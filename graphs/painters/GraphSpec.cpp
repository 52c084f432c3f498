/*
 * Draws a spectrum line with axes, bands, labels and cursors, and turns mouse and wheel input into
 * zooming, panning and cursor moves. Draw paints axes and lines into the base image; DrawOverlays
 * copies it and adds what follows the mouse. Layout, transforms and movables are guarded by the
 * painter's lock, the line by the provider lock. Where both are needed, the painter's lock is
 * taken first. The provider lock is taken again in calls made while it is held, so it must allow
 * nesting. Update requests go to the window after both are released.
 */
#include "graphs/painters/GraphSpec.h"

#include "controls/AxisNote.h"
#include "controls/AxisTransform.h"
#include "controls/DragDrop.h"
#include "controls/DrawPrimitives.h"
#include "controls/DrawPrimitivesAxes.h"
#include "controls/DrawPrimitivesCurves.h"
#include "controls/DrawPrimitivesTextOut.h"
#include "controls/GraphStyleSet.h"
#include "core/FormatString.h"
#include "core/NumericUtils.h"
#include "core/gui/KeyState.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrLabel.h"
#include "graphs/base/GraphWnd.h"
#include "graphs/common/AxisNotes.h"
#include "graphs/common/GraphViewDefaults.h"
#include "graphs/common/LogarithmTransform.h"
#include "graphs/common/MouseZoom.h"
#include "graphs/data/Cursor.h"
#include "graphs/data/LabelConversions.h"
#include "graphs/data/ProviderLine.h"
#include "graphs/data/SpecAmplitude.h"
#include "graphs/data/SpecPhaseFlag.h"
#include "graphs/overlays/MovableBand.h"
#include "graphs/overlays/MovableLabel.h"
#include "graphs/overlays/MovableLegend.h"
#include "graphs/painters/FamilyMarksHook.h"
#include "graphs/painters/PainterLockGuard.h"
#include "model/cells/CellXml.h"
#include "settings/UserGlobalSettings.h"

#include <algorithm>
#include <cmath>

using platform::ui::ClipRegionGuard;

namespace {

using RECT = platform::ui::RECT;
using POINT = platform::ui::POINT;

// The logarithmic y axis never starts below this unless the line's own floor is lower.
constexpr double kLogYFloor = 1e-6;
// The sample text whose width sets the y-axis band.
const QString kYLabelSample = QStringLiteral("0.0000000000");

RECT ToRect(const QRect& r) {
    return RECT::FromQRect(r);
}

// The x-axis band counts when it is more than 3 pixels high, the y-axis band when more than 4
// pixels wide; thinner ones are the collapsed layout's strips.
bool HasXAxisBand(const CAreaGraph* area) {
    return area->GetAxisXRect().height() > 3;
}
bool HasYAxisBand(const CAreaGraph* area) {
    return area->GetAxisYRect().width() > 4;
}

// The pointer refers into the given pen, so that pen must outlive its use; the callers here pass
// pens of the global style set.
const QPen* PenOf(const CPen& pen) {
    return &pen.Get();
}

} // namespace

CGraphSpec::CGraphSpec(IGraphWnd* owner, int painterCode) : IGraphSpec(owner, painterCode) {}

CGraphSpec::~CGraphSpec() = default;

// --- setters ---

void CGraphSpec::SetLineProvider(IProviderSpecLine* line) {
    // Draw holds this lock until it returns, so the setter waits for a running drawing, and no
    // drawing still uses the former line once the setter is done.
    PainterLockGuard guard(m_ProviderLock);
    m_pLine = line;
}

void CGraphSpec::SetEnvelopeProviderA(IProviderLine* envelope) {
    PainterLockGuard guard(m_ProviderLock);
    m_pEnvelopeA = envelope;
}

void CGraphSpec::SetEnvelopeProviderB(IProviderLine* envelope) {
    PainterLockGuard guard(m_ProviderLock);
    m_pEnvelopeB = envelope;
}

void CGraphSpec::SetFlagProvider(IProviderFlag* flags) {
    m_pFlags = flags;
}

IProviderSpecLine* CGraphSpec::GetLineProvider() {
    // The lock covers the reading of the pointer, not the caller's later use of the line.
    PainterLockGuard guard(m_ProviderLock);
    return m_pLine;
}

// --- owner questions ---

bool CGraphSpec::IsOwnerSpectrumWindow() const {
    // A painter without an owner answers no, here and in the two questions below.
    return m_pOwner && m_pOwner->GetGraphWndKind() == IGraphWnd::kGraphWndSpectrum;
}

bool CGraphSpec::IsOwnerFrespWindow() const {
    return m_pOwner && m_pOwner->GetGraphWndKind() == IGraphWnd::kGraphWndFreqResponse;
}

bool CGraphSpec::IsOwnerMultiSpectrumView() const {
    return m_pOwner && m_pOwner->IsMultiRecordView();
}

RECT CGraphSpec::GetPlotRect() const {
    return ToRect(m_Area.GetGraphRect());
}

// --- drawing ---

int CGraphSpec::Draw(Dc* target, const RECT* client) {
    // The layout and the transforms change under the painter's lock, which the mouse handlers
    // take to read them; the provider lock comes second and stays for the whole drawing.
    PainterLockGuard images(GetLock());
    PainterLockGuard providers(m_ProviderLock);
    // Failures return 0 with an error kind set, whereas an abort further down returns 0 without
    // setting one here.
    if (!target || !client || client->Width() <= 0 || client->Height() <= 0) {
        SetErrorKind(kErrorNullPointer);
        return 0;
    }
    Dc* base = GetBaseImage().GetDC();
    if (!base) {
        SetErrorKind(kErrorNullPointer);
        return 0;
    }
    const CGraphStyleSet& style = g_GraphStyleSet;
    if (!m_pLine) {
        // The base image shows it too, so that an overlay pass keeps the text.
        for (Dc* dc : {base, target})
            DrawTextInFilledRect(dc, g_strCommon.NoData, *client,
                                 platform::ui::TA_BOTTOM | platform::ui::TA_CENTER, &style.fntAxis,
                                 style.clrAxis, style.clrBackground);
        return 1;
    }
    {
        // The axis font is set just for measuring the sample text, and the painter gets its former
        // font back.
        QPainter& painter = base->Painter();
        const QFont saved = painter.font();
        painter.setFont(style.fntAxis.GetQFont());
        m_Area.Layout(client->ToQRect(), painter, kYLabelSample, false, 1, QString());
        painter.setFont(saved);
    }
    if (!m_pXScale || !m_pYScale) {
        SetErrorKind(kErrorNullScale);
        return 0;
    }
    // Written as a negated comparison so that a NaN span is turned away along with zero and
    // reversed ones.
    if (!(m_pXScale->GetSpan() > 0) || !(m_pYScale->GetSpan() > 0)) {
        SetErrorKind(kErrorCantCreateTransform);
        return 0;
    }
    double xStep = 1.0;
    // A line without a spacing counts in steps of 1; the same value goes to the x transform below.
    const bool haveStep = m_pLine->GetXSpacing(xStep);
    if (!haveStep)
        xStep = 1.0;
    auto* amplitude = dynamic_cast<CProviderAmplitude*>(m_pLine);
    const GraphView* view = GetGraphView();
    // The view decides the x axis type for amplitude and phase lines and the y type for amplitude
    // lines only. For other lines the types keep the values they had.
    if (amplitude || dynamic_cast<CProviderPhase*>(m_pLine))
        m_AxisXType = GetAxisXType(view);
    if (amplitude)
        m_AxisYType = GetAxisYType(view);
    // The floor of a logarithmic y axis: the line's smallest positive value.
    double yFloor = 1.0;
    bool haveFloor = false;
    // The values are fetched and searched only for a logarithmic y axis, since a linear one has no
    // use for a floor.
    if (m_AxisYType == 2) {
        std::vector<float> values;
        if (m_pLine->GetValues(values))
            for (float v : values)
                if (v > 0 && (!haveFloor || v < yFloor)) {
                    yFloor = v;
                    haveFloor = true;
                }
        // With no positive value at all the floor falls back to 1, which is still a valid argument
        // for a logarithmic transform.
        if (!haveFloor)
            yFloor = 1.0;
    }
    {
        // A logarithmic axis cannot start at 0: x starts at the first line's spacing, y at the
        // line's smallest positive value or 1e-6, whichever is lower.
        PainterLockGuard again(m_ProviderLock);
        if (haveStep) {
            // This writes into the owner's range, so the corrected start outlasts the drawing. A
            // start that is already positive is left alone.
            if (m_AxisXType == 2 && m_pXScale->from <= 0)
                m_pXScale->from = xStep;
            // With values 0, 3e-7 and 0.02 the axis starts at 3e-7; with 0 and 0.02 it starts at
            // 1e-6, as it does when no value is positive.
            if (m_AxisYType == 2 && m_pYScale->from <= 0)
                m_pYScale->from = haveFloor && yFloor < kLogYFloor ? yFloor : kLogYFloor;
        }
    }
    const RECT plot = GetPlotRect();
    // The y transform takes the bottom edge first, so larger values lie higher on the screen.
    if (!CreateAxisTransform(m_pXScale->from, m_pXScale->to, plot.left, plot.right, m_pXTransform,
                             m_AxisXType, xStep) ||
        !CreateAxisTransform(m_pYScale->from, m_pYScale->to, plot.bottom, plot.top, m_pYTransform,
                             m_AxisYType, yFloor)) {
        SetErrorKind(kErrorCantCreateTransform);
        return 0;
    }
    // From here the mouse handlers can work while the lines are drawn. The provider lock is still
    // held, so nothing below may take the painter's lock again: a handler holding that one and
    // waiting for the provider lock would block both threads.
    images.Unlock();
    int result = 0;
    if (!IsAborted()) {
        result = DrawAxesAndGrid(base, client, &m_Area, m_pXTransform.get(), m_pYTransform.get());
        // The call stands before "&& result", so the lines are drawn even when the axes reported a
        // failure; the failure still reaches the return value.
        if (!IsAborted())
            result =
                DrawSpectrumLines(base, client, &m_Area, m_pXTransform.get(), m_pYTransform.get()) && result;
    }
    return result && !IsAborted() ? 1 : 0;
}

int CGraphSpec::DrawAxesAndGrid(Dc* dc, const RECT* client, const CAreaGraph* area, const ITransform* x,
                                const ITransform* y) {
    const GraphView* view = GetGraphView();
    if (!dc || !client || !area || !x || !y || !view || !m_pXScale || !m_pYScale)
        return 0;
    const CGraphStyleSet& style = g_GraphStyleSet;
    // Filling the whole client area wipes the previous picture, so it has to precede everything
    // else drawn into the base image.
    FillRectWithColor(dc, *client, style.clrBackground);
    QSize charSize;
    const QFont axisFont = style.fntAxis.GetQFont();
    MeasureTextExtent(dc, &axisFont, QStringLiteral("M"), charSize);
    // The flag passed to the linear x notes is set for y axis type 3 and for a line that starts
    // below 0.
    bool negativeX = m_AxisYType == 3;
    {
        PainterLockGuard guard(m_ProviderLock);
        double start = 0.0;
        if (m_pLine && m_pLine->GetXStart(start) && start < 0)
            negativeX = true;
    }
    CAxisNotes notes;
    AxisNoteList xNotes;
    // One notes object serves both axes in turn: the range is set before each calculation, and the
    // x list is finished before the object is given the y range.
    notes.SetRange(m_pXScale->from, m_pXScale->to, 0, charSize, x);
    if (m_AxisXType == 2)
        notes.CalculateLogHorizontal(xNotes);
    else
        notes.CalculateHorizontal(xNotes, negativeX);
    AxisNoteList yNotes;
    const RECT plot = ToRect(area->GetGraphRect());
    notes.SetRange(m_pYScale->from, m_pYScale->to, 0, charSize, y);
    // The text room is the space between the area's left edge and the plot, and is set after the x
    // notes because it concerns the y notes alone.
    notes.SetTextRoom(VerticalAxisTextRoom(dc, &style.fntAxis, area->GetRect().left(), plot.left));
    if (m_AxisYType == 2)
        notes.CalculateLogVertical(yNotes);
    else
        notes.Calculate(yNotes, true);
    {
        PainterLockGuard guard(m_ProviderLock);
        // The texts are kept for GetYNoteTexts, which takes the same lock and so cannot see a
        // half-filled list.
        m_YNoteTexts.clear();
        for (const AxisNote& note : yNotes.notes)
            m_YNoteTexts << note.text;
    }
    // Mode 4 draws both sets of grid lines, 3 those of the x notes, 2 those of the y notes; any
    // other mode draws none.
    const int grid = GetGridMode(view);
    if (grid == 4 || grid == 3)
        DrawXGridLines(dc, plot, xNotes, PenOf(style.penGrid));
    if (grid == 4 || grid == 2)
        DrawYGridLines(dc, plot, yNotes, PenOf(style.penGrid));
    const QRect& all = area->GetRect();
    // The axes come after the grid, so that their pen covers grid lines falling on the same
    // pixels. They run over the whole area, not just the plot.
    DrawXAxisWithLabels(dc, plot, xNotes, &style.fntAxis, PenOf(style.penAxis), all.left(),
                        all.left() + all.width(), HasXAxisBand(area));
    DrawYAxisWithLabels(dc, plot, yNotes, &style.fntAxis, PenOf(style.penAxis), all.top(),
                        all.top() + all.height(), HasYAxisBand(area));
    return 1;
}

QStringList CGraphSpec::GetYNoteTexts() {
    PainterLockGuard guard(m_ProviderLock);
    // Returns a copy made under the lock, which the caller can use while the next drawing fills
    // the list anew.
    return m_YNoteTexts;
}

// Paints from the bottom up: bands, reference line, optional shadow, signal, band titles, family
// marks and finally the decibel marks. Moving a step changes what covers what.
int CGraphSpec::DrawSpectrumLines(Dc* dc, const RECT* client, const CAreaGraph* area, const ITransform* x,
                                  const ITransform* y) {
    PainterLockGuard guard(m_ProviderLock);
    if (!dc || !client || !area || !x || !y || !m_pLine)
        return 0;
    const CGraphStyleSet& style = g_GraphStyleSet;
    const RECT plot = ToRect(area->GetGraphRect());
    std::vector<IMovable*> movables;
    bool haveMovables = false;
    // The database window's "View Reference" check box is the switch the trend painter follows too.
    // The reference goes under the current line: an unchanged machine's line lies on it.
    bool referenceDrawn = false;
    const auto drawReference = [&] {
        // Set before the switches are looked at, so a reference that is switched off also counts
        // as done and the call after the values block does not repeat the work.
        referenceDrawn = true;
        if (!g_UserGlobalSettings.ViewReference || !g_UserGlobalSettings.DispRefer)
            return;
        // The reference line is the upper tolerance curve; the lower one (a line along zero
        // at the default tolerance) is not drawn.
        std::vector<float> low, high;
        double step = 1.0;
        double first = 0.0;
        if (m_pLine->GetReferenceLimits(low, high, step, first) && !high.empty()) {
            ClipRegionGuard clip(*dc, plot);
            DrawSpectrumCurve(dc, x, y, high.data(), int(high.size()), step, PenOf(style.penReference), 0,
                              int(high.size()), first, nullptr, 0, nullptr, 0, nullptr);
        }
    };
    // One copy of the values per drawing.
    std::vector<float> values;
    if (m_pLine->GetValues(values) && !values.empty()) {
        // The clip ends with the values block; the reference and the decibel marks set up their
        // own because they can be drawn outside it.
        ClipRegionGuard clip(*dc, plot);
        haveMovables = GetMovables(movables) != 0;
        // Bands are filled areas beneath the line, so they go first.
        if (haveMovables)
            DrawBandsByLevel(dc, x, y, &plot, movables);
        double step = 1.0;
        if (!m_pLine->GetXSpacing(step))
            step = 1.0;
        double start = 0.0;
        // The return value can be ignored: a line that gives no start keeps the 0 set above.
        m_pLine->GetXStart(start);
        const int count = int(values.size());
        int from = 0;
        int to = count - 1;
        if (m_pXScale && step != 0) {
            // One index more on either side carries the line to the plot's edges. With start 10,
            // step 0.5 and 2000 values, the range 100 to 200 gives 180 - 1 = 179 and 380 + 1 =
            // 381.
            from = std::max(int(RoundHalfAway((m_pXScale->from - start) / step)) - 1, 0);
            to = std::min(int(RoundHalfAway((m_pXScale->to - start) / step)) + 1, count - 1);
            // For a range beyond the last value the first index is pulled back: with 100 values,
            // 179 and 99 become 99 and 99.
            if (from > to)
                from = to;
        }
        std::vector<uint8_t> flags;
        if (m_pFlags)
            m_pFlags->GetFlags(flags);
        std::vector<float> upper, lower;
        if (m_pEnvelopeA)
            m_pEnvelopeA->GetValues(upper);
        if (m_pEnvelopeB)
            m_pEnvelopeB->GetValues(lower);
        // Clears the first three values in this drawing's own copy; the provider's data stay as
        // they are. Shorter lines are left alone, as the fill would run past their end.
        if (count >= 3 && m_pLine->HidesDemodDc())
            std::fill(values.begin(), values.begin() + 3, 0.f);
        // Drawn here, after the bands and before the signal, to keep it beneath the current line.
        drawReference();
        // The same curve without flags and envelopes goes underneath, so where these make the
        // signal curve leave something out, the shadow colour remains visible.
        if (g_UserGlobalSettings.DrawHidePeak) {
            const QPen shadow = MakeGdiPen(PS_SOLID, 1, style.clrShadowSignal);
            DrawSpectrumCurve(dc, x, y, values.data(), count, step, &shadow, from, to, start, nullptr, 0,
                              nullptr, 0, nullptr);
        }
        // The curve call takes one length for both envelopes, that of the upper. A lower envelope
        // of another size is therefore dropped: 400 values read with a length of 800 would run
        // past their end.
        const bool envelopes = !upper.empty() && upper.size() == lower.size();
        DrawSpectrumCurve(dc, x, y, values.data(), count, step, PenOf(style.penSignal), from, to, start,
                          flags.empty() ? nullptr : flags.data(), int(flags.size()),
                          upper.empty() ? nullptr : upper.data(), int(upper.size()),
                          envelopes ? lower.data() : nullptr);
        // The titles follow the signal so that the curve does not cross them, and are left out
        // when the layout has collapsed either axis band.
        if (haveMovables && HasXAxisBand(area) && HasYAxisBand(area))
            for (IMovable* movable : movables)
                if (auto* band = movable && movable->GetType() == kMovableBand
                                     ? dynamic_cast<CMovableBand*>(movable)
                                     : nullptr)
                    band->DrawLegendLabel(dc, x, y, &plot);
        // The hook may be unset; it is then skipped and the family marks are simply missing.
        if (const auto& marks = GetFamilyMarksHook().drawFamilyMarks)
            marks(movables, m_pLine, m_pFlags, x, y, m_pXScale, m_pYScale, dc, plot);
    }
    // Reached without a reference when the line gave no values: the reference can still be shown
    // by itself.
    if (!referenceDrawn)
        drawReference();
    const GraphView* view = GetGraphView();
    if (view && view->DisplayLabel == 8 && haveMovables) {
        ClipRegionGuard clip(*dc, plot);
        const QString text = FormatString(u"%gdB", kLineFreqMarkDb);
        const QPen pen = MakeGdiPen(PS_SOLID, 1, kDecibelMarkColor);
        // The mark spans the middle half of the plot: between 100 and 900 a quarter is 200, and
        // the line runs from 300 to 700.
        const int quarter = (plot.right - plot.left) / 4;
        for (IMovable* movable : movables) {
            auto* label = movable && movable->GetType() == kMovableLabel
                              ? dynamic_cast<CMovableLabel*>(movable)
                              : nullptr;
            // The label is recognised by its type and by its text being equal to the current
            // language's string, so both must be set from the same source.
            if (!label || label->m_LabelType != 8 || label->m_Text != g_strLabel.Label_LineFreq)
                continue;
            // The mark lies the fixed number of decibels below the value the label is linked to,
            // converted to a pixel by the y transform.
            const int level = int(y->Transform(label->m_LinkY - kLineFreqMarkDb));
            DrawLineWithEndPixel(dc, {plot.left + quarter, level}, {plot.right - quarter, level}, &pen);
            DrawTextOpaque(dc, text, {plot.left + quarter, level}, platform::ui::TA_BOTTOM, &style.fntAxis,
                           kDecibelMarkColor, style.clrBackground);
        }
    }
    return 1;
}

// Sorts ascending, so the more severe band is drawn later and lies on top. A null on either side
// compares as equal.
bool CGraphSpec::CompareBandSeverities(CMovableBand* a, CMovableBand* b) {
    if (!a || !b)
        return false;
    return a->GetValueSeverityLevel() < b->GetValueSeverityLevel();
}

// Sorts descending, so a wide band is drawn first and does not bury a narrower one.
bool CGraphSpec::CompareBandWidths(CMovableBand* a, CMovableBand* b) {
    if (!a || !b)
        return false;
    return a->GetWidth() > b->GetWidth();
}

int CGraphSpec::DrawBandsByLevel(Dc* dc, const ITransform* x, const ITransform* y, const RECT* plot,
                                 const std::vector<IMovable*>& movables) {
    if (!dc || !x || !y || !plot)
        return 0;
    std::vector<CMovableBand*> bands;
    for (IMovable* movable : movables)
        if (movable && movable->GetType() == kMovableBand)
            if (auto* band = dynamic_cast<CMovableBand*>(movable))
                bands.push_back(band);
    // Bands of one severity must stand next to each other before the groups below can be cut out.
    std::stable_sort(bands.begin(), bands.end(), CompareBandSeverities);
    for (size_t i = 0; i < bands.size();) {
        size_t end = i + 1;
        const int level = bands[i]->GetValueSeverityLevel();
        while (end < bands.size() && bands[end]->GetValueSeverityLevel() == level)
            ++end;
        // Widths are ordered within one severity only. Bands given as severity and width (2, 50),
        // (1, 10), (1, 30) are drawn as (1, 30), (1, 10), (2, 50). The stable sort keeps the
        // movables' order for equal widths.
        std::stable_sort(bands.begin() + long(i), bands.begin() + long(end), CompareBandWidths);
        for (size_t k = i; k < end; ++k)
            bands[k]->Draw(dc, x, y, plot, false, false);
        i = end;
    }
    return 1;
}

int CGraphSpec::DrawOverlays(Dc* target) {
    // The no-data text that Draw put on the target is the whole picture then, and nothing is laid
    // over it.
    if (IsNoData())
        return 1;
    if (!target)
        return 0;
    if (!m_pXTransform || !m_pYTransform)
        return 1;
    PainterLockGuard images(GetLock());
    const QRect& all = m_Area.GetRect();
    // The axes are given left + width and top + height as their ends, one past QRect's last pixel,
    // so the copy takes one more column and row.
    target->BitBlt(all.left(), all.top(), all.width() + 1, all.height() + 1, GetBaseImage().GetBitmap(),
                   all.left(), all.top());
    std::vector<IMovable*> movables;
    GetMovables(movables);
    DrawOverlayLayer(target, m_pXTransform.get(), m_pYTransform.get(), movables);
    // The overlay layer has drawn the captions too, but clipped to the plot; this pass adds the
    // parts outside it.
    DrawCaptions(target, &m_Area);
    if (IsOwnerMultiSpectrumView()) {
        PainterLockGuard providers(m_ProviderLock);
        // In a window of several records a frame marks the painter whose line is the active one.
        if (m_pLine && m_pLine->IsActiveRecord())
            DrawAreaFrame(target, &m_Area, g_GraphStyleSet.clrGraphHighlight);
    }
    return 1;
}

int CGraphSpec::RedrawOverlays() {
    return DrawOverlays(GetDisplayImage().GetDC());
}

int CGraphSpec::DrawOverlayLayer(Dc* dc, const ITransform* x, const ITransform* y,
                                 const std::vector<IMovable*>& movables) {
    if (!dc || !x || !y)
        return 0;
    const RECT plot = GetPlotRect();
    // Holds for the whole layer, so labels, cursors and captions drawn from here are cut off at
    // the plot's edges.
    ClipRegionGuard clip(*dc, plot);
    // Only bands with the hit state set show their range annotation.
    for (IMovable* movable : movables)
        if (movable && movable->GetType() == kMovableBand && movable->GetHitState())
            if (auto* band = dynamic_cast<CMovableBand*>(movable))
                band->DrawRangeAnnotation(dc, x, y, &plot);
    // Kept to the end of the method because labels, peak table and cursors all read the line.
    PainterLockGuard guard(m_ProviderLock);
    auto* amplitude = dynamic_cast<CProviderAmplitude*>(m_pLine);
    // The label mode is the amplitude line's bearing switch count, and 0 for any other line.
    DrawLabels(dc, x, y, movables, amplitude ? amplitude->GetBearingSwitchCount() : 0);
    DrawPeakList(dc, m_pLine, x, y, &plot, movables, GetGraphView());
    if (const auto& pass = GetFamilyMarksHook().drawOverlayPass)
        pass(movables, dc, x, y, m_pXScale, m_pLine, this, plot);
    if (IsDragRectangleSet(&m_DragRect))
        DrawDragRectangle(&m_DragRect, dc, nullptr, nullptr, &m_Area, nullptr);
    // The header is drawn over the graph last: the cursors' labels keep clear of it.
    std::vector<QRect> header;
    // This call also collects the boxes the captions take, which must be known before the cursors
    // below place their labels.
    DrawCaptions(dc, &m_Area, &header);
    // The bands' titles, drawn with the lines, are kept clear of too.
    if (HasXAxisBand(&m_Area) && HasYAxisBand(&m_Area))
        for (IMovable* movable : movables)
            if (auto* band = movable && movable->GetType() == kMovableBand
                                 ? dynamic_cast<CMovableBand*>(movable)
                                 : nullptr)
                if (QRect title; band->GetLegendLabelRect(dc, x, y, &plot, title))
                    header.push_back(title);
    auto* cursor = dynamic_cast<CCursorDynamic*>(m_pCursor);
    // Mode 0 means that no cursor is shown. The owner's further cursors below are drawn without
    // this test and with the flag argument set.
    if (cursor && cursor->GetMode() != 0)
        cursor->Draw(dc, m_pLine, x, y, &plot, false, header);
    if (m_pOwner) {
        std::vector<ICCursor*> further;
        m_pOwner->GetFurtherCursors(further);
        for (ICCursor* other : further)
            if (auto* dynamic = dynamic_cast<CCursorDynamic*>(other))
                dynamic->Draw(dc, m_pLine, x, y, &plot, true, header);
    }
    return 1;
}

int CGraphSpec::DrawLabels(Dc* dc, const ITransform* x, const ITransform* y,
                           const std::vector<IMovable*>& movables, int labelMode) {
    if (!dc || !x || !y)
        return 0;
    LabelSets labels = SortLabels(movables);
    QSize text;
    const QFont labelFont = g_GraphStyleSet.fntLabel.GetQFont();
    MeasureTextExtent(dc, &labelFont, QStringLiteral("O"), text);
    // The row is 0.7 of a letter's height wide: a height of 20 gives 14 by 20, and 14 by 40 when
    // the line has a time text.
    QSize row(int(text.height() * 0.7), text.height());
    {
        // The overlay layer already holds this lock; taking it here covers a direct call as well.
        PainterLockGuard guard(m_ProviderLock);
        if (m_pLine && !m_pLine->GetTimeText().isEmpty())
            row.setHeight(row.height() * 2);
    }
    const RECT plot = GetPlotRect();
    // The cursor's labels along the top keep their row: the label boxes start below it.
    RECT layout = plot;
    if (auto* cursor = dynamic_cast<CCursorDynamic*>(m_pCursor); cursor && cursor->DrawsTopLabels())
        layout.top += CCursorDynamic::TopLabelRowHeight();
    // Positions are computed for the automatic labels alone; the user's labels are handled in the
    // last step.
    LayoutMovableLabels(&labels.automatic, x, y, &layout, row, m_pXScale, labelMode);
    // The hit label is left to the last step, which puts it on top. A label reaching too low is
    // not drawn: with the plot's bottom at 500 and a row of 20, its box must end above 490.
    for (CMovableLabel* label : labels.automatic)
        if (label != labels.hit &&
            int(y->Transform(label->m_TextY) + label->m_BoxHeight) < plot.bottom - row.height() / 2)
            label->Draw(dc, x, y, &plot);
    DrawUserAndHitLabels(dc, labels, x, y, &plot);
    return 1;
}

// Returns 1 when there is no table to show and 0 when one is wanted but the line cannot supply it.
int CGraphSpec::DrawPeakList(Dc* dc, IProviderSpecLine* line, const ITransform* x, const ITransform* y,
                             const RECT* plot, const std::vector<IMovable*>& movables,
                             const GraphView* view) {
    if (!dc || !line || !x || !y || !plot || !view)
        return 0;
    if (view->DisplayLabel != 7)
        return 1;
    // GetMovables adds the peak list for certain legend settings only, so its absence here
    // switches the table off.
    if (!FindMovableByType(movables, kMovablePeakList))
        return 1;
    auto* amplitude = dynamic_cast<CProviderAmplitude*>(line);
    if (!amplitude)
        return 0;
    std::vector<PeakPoint> peaks;
    if (!amplitude->FindPeaks(&peaks, g_UserGlobalSettings.TopPeakCnt, true))
        return 0;
    RECT box = *plot;
    const QString title = line->GetTimeText();
    if (!title.isEmpty()) {
        QSize size;
        const QFont axisFont = g_GraphStyleSet.fntAxis.GetQFont();
        MeasureTextExtent(dc, &axisFont, title, size);
        // Leaves room for the title line above the table: a text height of 20 moves the box down
        // by 28 pixels.
        box.top += int(1.4 * size.height());
    }
    DrawPeakTable(dc, &box, &peaks, line->GetXUnitText(), line->GetYAxisText(), view);
    return 1;
}

// With boxes given, the rectangles taken by the texts are collected as well; the overlay layer
// needs them, the final pass in DrawOverlays does not.
int CGraphSpec::DrawCaptions(Dc* dc, const CAreaGraph* area, std::vector<QRect>* boxes) {
    PainterLockGuard guard(m_ProviderLock);
    if (!m_pLine)
        return 0;
    const QString xCaption = m_pLine->GetXUnitText();
    const QString yCaption = m_pLine->GetYAxisText();
    auto* amplitude = dynamic_cast<CProviderAmplitude*>(m_pLine);
    // An amplitude line words its information text for the x range shown, so the text can change
    // with zooming.
    const QString info = amplitude ? amplitude->GetInfoText(m_pXScale) : m_pLine->GetInfoText();
    QString title = m_pLine->GetTimeText();
    // An empty title stays empty instead of turning into a bare pair of brackets.
    if (!title.isEmpty())
        title = QStringLiteral("[") + title + QStringLiteral("]");
    const QString confirmation =
        g_UserGlobalSettings.DispInDynConfirmTxt ? m_pLine->GetConfirmText() : QString();
    return DrawAxisTexts(dc, area, xCaption, yCaption, info, title, confirmation, 1, boxes);
}

int CGraphSpec::GetMovables(std::vector<IMovable*>& movables) {
    PainterLockGuard guard(m_ProviderLock);
    if (!m_pOwner)
        return 0;
    // When the owner has no movables to give, the list gets neither the peak list nor the cursor,
    // and the caller sees 0.
    if (!m_pOwner->GetMovablesForPainter(m_pLine, movables))
        return 0;
    if (g_UserGlobalSettings.LegendAlign >= 2 && g_UserGlobalSettings.LegendAlign <= 10) {
        // Created at first need and kept by the painter; the list receives a plain pointer that
        // the caller must not delete.
        if (!m_pPeakList)
            m_pPeakList = std::make_unique<CMovablePeakList>();
        movables.push_back(m_pPeakList.get());
    }
    if (m_pCursor)
        movables.insert(movables.begin(), m_pCursor);
    return 1;
}

// --- wheel and mouse ---

int CGraphSpec::ZoomByWheel(uint32_t, int delta, POINT screenPoint) {
    bool changed = false;
    {
        PainterLockGuard images(GetLock());
        if (!m_pXTransform || !m_pYTransform || !m_pXScale || !m_pYScale)
            return 0;
        // The wheel reports screen coordinates, while layout and transforms work in the painter's
        // own.
        const QPoint local = mapFromGlobal(QPoint(screenPoint.x, screenPoint.y));
        // The values under the pointer are the centres of the zoom, and are taken before either
        // range changes.
        const double xValue = m_pXTransform->InverseTransform(local.x());
        const double yValue = m_pYTransform->InverseTransform(local.y());
        // The division is between integers, so only full notches count: 120 gives 0.1, -240 gives
        // -0.2, and 60 gives 0.
        const double factor = (delta / 120) * 0.1;
        // A range starting at 0, or on a logarithmic axis, keeps its start.
        const int keepX = m_pXScale->from == 0 || m_pXTransform->GetType() == kTransformLogarithmic ? 1 : 0;
        const int keepY = m_pYScale->from == 0 || m_pYTransform->GetType() == kTransformLogarithmic ? 1 : 0;
        bool zoomX = false, zoomY = false;
        // Over the plot both ranges are zoomed, over an axis band just the range of that axis, and
        // elsewhere neither.
        if (m_Area.GetGraphRect().contains(local))
            zoomX = zoomY = true;
        else if (m_Area.GetAxisXRect().contains(local))
            zoomX = true;
        else if (m_Area.GetAxisYRect().contains(local))
            zoomY = true;
        // Copies to compare with afterwards: a wheel turn that leaves both ranges as they were
        // asks for no update.
        const CScale oldX = *m_pXScale;
        const CScale oldY = *m_pYScale;
        if (zoomX)
            m_pXScale->ZoomAt(factor, xValue, keepX);
        if (zoomY)
            m_pYScale->ZoomAt(factor, yValue, keepY);
        changed = m_pXScale->from != oldX.from || m_pXScale->to != oldX.to || m_pYScale->from != oldY.from ||
                  m_pYScale->to != oldY.to;
    }
    if (changed && m_pOwner)
        m_pOwner->TryRequestUpdate(4);
    return 1;
}

// The setting and the cursor modes are numbered differently, so the value must pass through here:
// 2, 3, 4 and 5 become 4, 5, 2 and 3, and the rest becomes 1. PlaceDefaultCursor deals with 0
// before calling.
int CGraphSpec::DefaultCursorMode(int setting) {
    switch (setting) {
    case 2:
        return 4;
    case 3:
        return 5;
    case 4:
        return 2;
    case 5:
        return 3;
    default:
        return 1;
    }
}

// The mouse handlers run on the GUI thread while the worker may draw: they use the layout, the
// transforms and the movables under the painter's lock (the cursor moves under the provider
// lock inside it) and call the window only after letting go, since the window may wait for
// its worker.

void CGraphSpec::OnLButtonDown(uint32_t flags, POINT point) {
    IGraph::OnLButtonDown(flags, point);
    // What the window has to do is only noted under the locks and carried out at the end, once
    // they are released.
    bool activated = false;
    bool compose = false;
    bool locate = false;
    bool changed = false;
    {
        PainterLockGuard images(GetLock());
        if (!m_pXTransform || !m_pYTransform)
            return;
        {
            PainterLockGuard guard(m_ProviderLock);
            if (IsOwnerMultiSpectrumView() && m_pLine) {
                // Comes before the plot test, so a press on the axis bands activates the record
                // too.
                m_pLine->MakeActiveRecord();
                activated = changed = true;
            }
        }
        const RECT plot = GetPlotRect();
        const ITransform* x = m_pXTransform.get();
        const ITransform* y = m_pYTransform.get();
        if (!m_Area.GetGraphRect().contains(point.x, point.y)) {
            m_DragRect.start = point;
        } else {
            std::vector<IMovable*> movables;
            GetMovables(movables);
            IMovable* hit = FindHitMovable(movables);
            const bool ctrl = (flags & MK_CONTROL) != 0;
            auto* cursor = dynamic_cast<CCursorDynamic*>(m_pCursor);
            PainterLockGuard guard(m_ProviderLock);
            // The order of the cases sets the priority: a movable under the pointer, then Shift
            // with a shown cursor, then moving the cursor, and last the zoom rectangle. Ctrl rules
            // out the first and third, which is how a zoom is started over them.
            if (hit && hit != m_pCursor && !ctrl) {
                hit->SetPressed();
                hit->Press(x, y, &plot, point);
            } else if (m_pLine && cursor && (flags & MK_SHIFT) && cursor->GetMode() != 0) {
                // A Shift press turns whichever cursor is shown into the sideband cursor, with its
                // spacing taken from the pointer's position.
                cursor->SetMode(kCursorSideband);
                cursor->SetSpacingFromMouse(m_pLine, x, y, &plot, point);
                compose = changed = true;
            } else if (cursor && cursor->GetMode() != 0 && !ctrl) {
                // A press anywhere else in the plot takes the cursor.
                cursor->SetHitState(1);
                cursor->SetPressed();
                cursor->BeginDrag(m_pLine, x, y, &plot, point);
                // Moves the cursor to the pressed point at once, without waiting for the first
                // mouse move.
                cursor->TrackMouse(m_pLine, x, y, &plot, point, 0);
                locate = IsOwnerSpectrumWindow() && g_UserGlobalSettings.SpecLocatePeak == 1;
                SetMouseCursor(cursor->GetMouseCursorKind(x, y, &plot, point));
                changed = true;
            } else {
                // Reached when no cursor is shown or Ctrl is held. No redraw is requested for the
                // rectangle yet; the first move does that.
                m_DragRect.start = point;
                POINT end = point;
                UpdateDragRectangle(&m_DragRect, &end, &m_Area);
            }
        }
    }
    if (!m_pOwner)
        return;
    // Activation changes more than this painter, so the window's cursor bar, refresh and tab are
    // brought up to date before the update request.
    if (activated) {
        m_pOwner->UpdateCursorBar();
        m_pOwner->OnActiveRecordChanged();
        m_pOwner->PostRefresh();
        m_pOwner->NotifyOwnerTab();
    }
    if (compose)
        m_pOwner->MarkDirtyAndCompose();
    if (locate)
        m_pOwner->LocatePeak();
    if (changed)
        m_pOwner->TryRequestUpdate(5);
}

bool CGraphSpec::PlaceDefaultCursor(POINT point) {
    auto* cursor = dynamic_cast<CCursorDynamic*>(m_pCursor);
    // Acts only while no cursor is shown, so a click never replaces one the user already has.
    if (!cursor || cursor->GetMode() != 0 || !m_pOwner)
        return false;
    int mode = 0;
    // Setting 0 switches the default cursor off. The spectrum window chooses among the modes, the
    // frequency response window has the single cursor or none.
    if (IsOwnerSpectrumWindow() && g_UserGlobalSettings.DefSpecCursor != 0)
        mode = DefaultCursorMode(g_UserGlobalSettings.DefSpecCursor);
    else if (IsOwnerFrespWindow() && g_UserGlobalSettings.DefFrespCursor != 0)
        mode = kCursorSingle;
    if (mode == 0)
        return false;
    {
        PainterLockGuard images(GetLock());
        if (!m_pXTransform || !m_pYTransform)
            return false;
        const RECT plot = GetPlotRect();
        PainterLockGuard guard(m_ProviderLock);
        // The mode is set ahead of the tracking, so that the cursor takes its position as the kind
        // it is about to become.
        cursor->SetMode(mode);
        cursor->TrackMouse(m_pLine, m_pXTransform.get(), m_pYTransform.get(), &plot, point, 1);
    }
    // Runs after the locks are released and while the cursor still has its new mode and position.
    if (IsOwnerSpectrumWindow() &&
        (g_UserGlobalSettings.SpecLocatePeak == 0 || g_UserGlobalSettings.SpecLocatePeak == 1))
        m_pOwner->LocatePeak();
    {
        // The window's own mode switch shows the cursor.
        PainterLockGuard guard(m_ProviderLock);
        cursor->SetMode(0);
    }
    m_pOwner->SetCursorMode(mode);
    return true;
}

void CGraphSpec::OnLButtonUp(uint32_t flags, POINT point) {
    if (m_ButtonDownTime <= 0)
        return;
    IGraph::OnLButtonUp(flags, point);
    // A click made while the family list is shown is treated as a longer press, so a hit movable
    // is released below.
    bool shortClick = WasShortClick() != 0;
    if (m_pOwner && m_pOwner->IsFamilyListShown())
        shortClick = false;
    if (m_pCursor && m_pCursor->GetHitState()) {
        {
            // The lock covers just the change of state; the window is notified after this block,
            // and the focus stays where it is.
            PainterLockGuard images(GetLock());
            m_pCursor->SetHitState(0);
            ResetCursorDrag();
        }
        NotifyCursorReleased();
        return;
    }
    // Must precede the painter's lock: waiting for the worker with that lock held would block
    // both, since Draw takes it.
    if (m_pOwner)
        m_pOwner->FinishPendingUpdate();
    int level = 0;
    bool click = false;
    {
        PainterLockGuard images(GetLock());
        std::vector<IMovable*> movables;
        GetMovables(movables);
        IMovable* hit = nullptr;
        for (IMovable* movable : movables)
            if (movable && movable->GetHitState()) {
                hit = movable;
                break;
            }
        if (hit) {
            // A short click on a movable keeps it as it is, and the focus where it is.
            if (shortClick)
                return;
            // Lets go of every movable in the list that has the hit state, not just the first one
            // found.
            for (IMovable* movable : movables)
                if (movable && movable->GetHitState()) {
                    movable->SetHitState(0);
                    movable->Release(this);
                }
            level = 2;
        } else if (IsDragRectangleSet(&m_DragRect)) {
            int autoFit = 0;
            // Auto fit counts only if the zoom was applied, giving level 3 or else 4. A rectangle
            // that gives no zoom is taken for a click.
            if (ApplyDragZoom(&m_DragRect, m_pXTransform.get(), m_pYTransform.get(), &m_Area, m_pXScale,
                              m_pYScale, &autoFit, 0, 0)) {
                level = autoFit ? 3 : 4;
            } else {
                click = true;
                level = 5;
            }
        }
    }
    // Placing the cursor takes the locks itself and calls the window, so it has to wait until the
    // block above has ended.
    if (click)
        PlaceDefaultCursor(point);
    if (level && m_pOwner)
        m_pOwner->TryRequestUpdate(level);
    setFocus();
}

void CGraphSpec::OnMouseMove(uint32_t flags, POINT point) {
    // While the window is busy with a higher level, moves are dropped here, before the window
    // hears of them.
    if (!m_pOwner || m_pOwner->pendingLevel.load() > 1)
        return;
    m_pOwner->OnPainterMouseMove(flags, point);
    if (IsLeftShiftKeyDown() && (flags & MK_MBUTTON))
        return;
    int level = 1;
    {
        PainterLockGuard images(GetLock());
        if (!m_pXTransform || !m_pYTransform)
            return;
        const ITransform* x = m_pXTransform.get();
        const ITransform* y = m_pYTransform.get();
        const RECT plot = GetPlotRect();
        if (flags & MK_LBUTTON) {
            std::vector<IMovable*> movables;
            GetMovables(movables);
            IMovable* hit = FindHitMovable(movables);
            if (hit && hit != m_pCursor) {
                hit->DragTo(x, y, &plot, point);
                level = 5;
            } else if (m_pCursor && m_pCursor->GetHitState() && m_pCursor->IsPressed()) {
                PainterLockGuard guard(m_ProviderLock);
                if (auto* cursor = dynamic_cast<CCursorDynamic*>(m_pCursor))
                    cursor->TrackMouse(m_pLine, x, y, &plot, point, 0);
                level = 5;
            } else if (IsDragRectangleSet(&m_DragRect)) {
                POINT end = point;
                UpdateDragRectangle(&m_DragRect, &end, &m_Area);
                if (m_pCursor)
                    m_pCursor->SetHitState(0);
                level = 5;
            }
        } else if (flags & MK_MBUTTON) {
            PanRangesByDrag(&m_PanState, point, x, y, m_pXScale, m_pYScale);
            level = 4;
        } else {
            std::vector<IMovable*> movables;
            GetMovables(movables);
            // With the band cursor, or with several records, bands are taken out of this local
            // list so that they do not react to the pointer.
            if ((m_pCursor && m_pCursor->GetMode() == kCursorBand) || IsOwnerMultiSpectrumView())
                movables.erase(std::remove_if(movables.begin(), movables.end(),
                                              [](IMovable* m) { return m && m->GetType() == kMovableBand; }),
                               movables.end());
            int anyHit = 0, anyChanged = 0;
            UpdateMovablesHover(movables, point, &anyHit, &anyChanged, x, y);
            level = anyChanged ? 5 : 1;
        }
    }
    // Level 1 means nothing visible changed; the request itself is made after the lock is
    // released.
    if (level != 1)
        m_pOwner->TryRequestUpdate(level);
}
