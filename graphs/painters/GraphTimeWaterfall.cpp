/*
 * Paints several time lines as a waterfall of filled areas, from the back record to the front one.
 * Draw lays out the area and the records, fills the base image and copies it to the target. The
 * overlay pass copies the base image to the extra image and adds the active record and the cursor
 * profile; the final pass copies the extra image to the display image and adds the last layers.
 * Each pass builds on the image of the one before, so they have to run in this order, and the
 * later ones answer 0 unless the depth transforms exist and LayoutMatches() holds.
 */
#include "graphs/painters/GraphTimeWaterfall.h"

#include "controls/DrawPrimitives.h"
#include "controls/DrawPrimitivesCurves.h"
#include "controls/GraphStyleSet.h"
#include "graphs/common/AxisNotes.h"
#include "graphs/data/Cursor.h"
#include "graphs/data/ProviderLine.h"
#include "graphs/painters/GraphOrdA.h"
#include "graphs/painters/MovableWfAnglOvrlp.h"

#include "graphs/painters/PainterLockGuard.h"

#include <algorithm>
#include <cmath>

using platform::ui::ClipRegionGuard;
using platform::ui::Dc;
using platform::ui::POINT;
using platform::ui::RECT;

namespace {

int Nearest(double v) {
    return int(std::lround(v));
}

// The samples with every negative one at 0 (the records are areas above the baseline) and
// their spacing; false without samples.
bool NonNegativeSamples(IProviderLine* line, std::vector<float>& samples, double& dx) {
    samples.clear();
    if (!line->GetValues(samples) || samples.empty())
        return false;
    // Samples of -0.3 and 0.5 become 0 and 0.5.
    for (float& v : samples)
        v = std::max(v, 0.0f);
    // Callers divide by the spacing, so a missing or non-positive one is replaced by 1.
    if (!line->GetXSpacing(dx) || dx <= 0)
        dx = 1.0;
    return true;
}

} // namespace

// The order of the calls sets the depth: the first line added has index 0 and is painted last, in
// front.
void CGraphTimeWaterfall::AddLine(IProviderTimeLine* line) {
    if (line)
        m_Lines.push_back(line);
}

POINT CGraphTimeWaterfall::ComputeCorner(const RECT& plot) const {
    return ComputeDepthCorner(plot, m_pView, int(m_Lines.size()), m_pDepthScale);
}

int CGraphTimeWaterfall::RecordGrey(int index, int count) {
    // With five records the front one gets 0 (black), the middle one 100 and the rearmost 200, so
    // records fade with depth. The mask keeps the value within a colour component's 0 to 255.
    const CLinearTransform grey(0, count - 1, 0, 200);
    return int(grey.Transform(index)) & 0xFF;
}

int CGraphTimeWaterfall::Draw(Dc* target, const RECT* client) {
    if (!target || !client || client->right <= client->left || client->bottom <= client->top)
        return 0;
    if (m_Lines.empty() || !m_pXScale || !m_pYScale) {
        PainterLockGuard guard(m_Lock);
        DrawNoDataText(GetDisplayImage().GetDC(), client);
        return 1;
    }
    Dc* base = GetBaseImage().GetDC();
    {
        PainterLockGuard guard(m_Lock);
        dyn_line::LayoutArea(m_Area, base, *client, QString());
    }
    if (m_pXScale->GetSpan() <= 0 || m_pYScale->GetSpan() <= 0)
        return 0;
    // Needs the graph rectangle that LayoutArea has just set.
    LayoutRecords(RECT::FromQRect(m_Area.GetGraphRect()), GetOwner());
    if (IsAborted())
        return 0;
    const int axes = DrawAxesAndGrid(base);
    ShowDrawingTextEx(1);
    if (IsAborted())
        return 0;
    const int records = DrawRecords(base);
    if (IsAborted())
        return 0;
    {
        PainterLockGuard guard(m_Lock);
        // One column and one row more than the client's size are copied, so lines drawn exactly on
        // its right and bottom edges are included.
        target->BitBlt(client->left, client->top, client->Width() + 1, client->Height() + 1,
                       GetBaseImage().GetBitmap(), client->left, client->top);
    }
    return axes == 1 && records == 1 ? 1 : 0;
}

int CGraphTimeWaterfall::DrawAxesAndGrid(Dc* dc) {
    if (!dc || !m_pView || !m_pXDepth || !m_pYDepth || m_Lines.empty() || !LayoutMatches() ||
        !GetEntry(0, nullptr, nullptr, nullptr))
        return 0;
    // Clears the previous picture, so it has to come before the grid and the records.
    FillRectWithColor(dc, RECT::FromQRect(m_Area.GetRect()), g_GraphStyleSet.clrBackground);
    AxisNoteList xNotes;
    AxisNoteList yNotes;
    CalculateNotes(dc, &xNotes, yNotes);
    DrawRecordGrid(dc, xNotes, yNotes);
    return 1;
}

int CGraphTimeWaterfall::DrawRecords(Dc* dc) {
    if (!dc || !m_pView || !m_pXScale || !m_pYScale || !LayoutMatches())
        return 0;
    StartDrawTimer();
    const CGraphStyleSet& style = g_GraphStyleSet;
    const QPen& signal = style.penSignal.Get();
    const int n = int(m_Lines.size());
    std::vector<float> samples;
    // Back to front: each area is filled with the background colour and thereby hides what the
    // records behind it drew there.
    for (int i = n - 1; i >= 0; --i) {
        IProviderLine* line = m_Lines[size_t(i)];
        // A record outside the depth range is skipped but keeps its index, so the greys of the
        // others do not change.
        if (!line || (m_pDepthScale && !m_pDepthScale->Contains(DepthOf(line, i))))
            continue;
        RECT rect;
        const ITransform* tx = nullptr;
        const ITransform* ty = nullptr;
        double dx = 1.0;
        if (GetEntry(i, &rect, &tx, &ty) && NonNegativeSamples(line, samples, dx)) {
            const int count = int(samples.size());
            ClipRegionGuard clip(*dc, rect);
            // With dx = 0.5 and a range of 10 to 20 the indexes are 19 and 41, one sample more on
            // each side, limited to the samples present.
            const int first = std::max(Nearest(m_pXScale->GetFrom() / dx) - 1, 0);
            const int last = std::min(Nearest(m_pXScale->GetMax() / dx) + 1, count - 1);
            const int g = RecordGrey(i, n);
            QPen pen = signal;
            pen.setColor(QColor(g, g, g));
            FillSpectrumArea(dc, tx, ty, samples.data(), count, first, last, dx, 0.0, &pen,
                             style.clrBackground, style.clrBackground, false, i == 0, nullptr, 0, 0.0);
        }
        // Checked after each record, so an abort need not wait for the whole stack. Both ways out
        // stop the draw timer.
        if (IsAborted()) {
            KillDrawTimer();
            return 0;
        }
    }
    KillDrawTimer();
    return 1;
}

int CGraphTimeWaterfall::RedrawOverlays() {
    return DrawTimeOverlays(GetExtraImage().GetDC());
}

int CGraphTimeWaterfall::DrawTimeOverlays(Dc* target) {
    // The cursor moves under the lock on the GUI thread.
    PainterLockGuard guard(m_Lock);
    if (!target || !m_pXDepth || !m_pYDepth || !m_pXScale || !m_pYScale || !LayoutMatches())
        return 0;
    // Starting from the base image removes the previous highlight and cursor.
    CopyAreaFrom(target, GetBaseImage());
    if (FrontIsEmpty())
        return 1;
    RECT rect{0, 0, 0, 0};
    const ITransform* tx = nullptr;
    const ITransform* ty = nullptr;
    IProviderLine* active = ActiveEntry(&rect, &tx, &ty);
    // Without an active record only the cursor profile is added.
    if (!active) {
        DrawCursorProfile(target, &rect, tx, ty);
        return 1;
    }
    if (!tx || !ty)
        return 0;
    std::vector<float> samples;
    double dx = 1.0;
    if (NonNegativeSamples(active, samples, dx)) {
        ClipRegionGuard clip(*target, rect);
        const CGraphStyleSet& style = g_GraphStyleSet;
        // Painted over the finished stack in the second signal colour, so the active record shows
        // even where nearer ones had covered it.
        FillSpectrumArea(target, tx, ty, samples.data(), int(samples.size()),
                         int(std::floor(m_pXScale->GetFrom() / dx)), int(std::ceil(m_pXScale->GetMax() / dx)),
                         dx, 0.0, &style.penSignalSecond.Get(), style.clrSignalSecond, style.clrSignalSecond,
                         true, false, nullptr, 0, 0.0);
    }
    // Follows the block so that the clip to the record's rectangle no longer applies.
    DrawCursorProfile(target, &rect, tx, ty);
    return 1;
}

int CGraphTimeWaterfall::RedrawFinalPass() {
    return DrawTimeFinalPass(GetDisplayImage().GetDC());
}

int CGraphTimeWaterfall::DrawTimeFinalPass(Dc* target) {
    if (!target || !m_pXDepth || !m_pYDepth || !m_pXScale || !m_pYScale || !LayoutMatches())
        return 0;
    // A target other than the display image keeps its content and receives only the final layers.
    if (target == GetDisplayImage().GetDC())
        CopyAreaFrom(target, GetExtraImage());
    if (FrontIsEmpty())
        return 0;
    DrawFinalLayers(target);
    return 1;
}

int CGraphTimeWaterfall::GetMovables(std::vector<IMovable*>& movables) {
    CMovableWfAnglOvrlp* overlay = AngleOverlay(m_pView);
    // The cursor, when there is one, is appended before the view's angle overlay.
    if (m_pCursor)
        movables.push_back(m_pCursor);
    movables.push_back(overlay);
    return 1;
}
