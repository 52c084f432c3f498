/*
 * Draws a time as centred text under an optional heading: the local clock in one widget, the
 * newest measurement time of some cells in the other. UpdateData stores the time in milliseconds,
 * GetShownText turns it into text and DrawContent draws that, so the shown time changes with a
 * refresh and not with a repaint. For measurement times, style data source 2 asks the live reading
 * and other sources use the cells' stored times.
 */
#include "dataviewer/widgets/DvTimeWidgets.h"

#include "controls/DrawPrimitivesFonts.h"
#include "controls/DrawPrimitivesTextCache.h"
#include "controls/DrawPrimitivesToolkitText.h"
#include "core/DateTimeText.h"
#include "core/ProgramTime.h"
#include "core/RegionalSettings.h"
#include "dataviewer/layout/DvCellGetter.h"
#include "dataviewer/layout/DvKeys.h"
#include "dataviewer/layout/DvStyleValues.h"
#include "dataviewer/live/DvLiveRequests.h"
#include "database/I_Db.h"
#include "model/cells/DataCell.h"
#include "platform/ui/Dc.h"

#include <QPainter>

#include <algorithm>

using platform::ui::RECT;

namespace {

QString WithHeading(const QString& heading, const QString& time) {
    return heading.isEmpty() ? time : heading + QLatin1Char('\n') + time;
}

// The time's text. The widgets of one refresh mostly show the same time, so the last text is
// kept, with the regional settings it was written in.
QString TimeText(double ms) {
    struct Last {
        double ms = 0;
        uint64_t generation = 0;
        QString text;
    };
    // One copy per thread, so the kept text needs no lock.
    thread_local Last last;
    const uint64_t generation = RegionalSettingsGeneration();
    // A null text marks the first call; without that test a time of 0 would match the initial
    // values and return the null text. The generation makes a change of regional settings rewrite
    // the text for an unchanged time.
    if (last.text.isNull() || ms != last.ms || generation != last.generation)
        last = Last{ms, generation, FormatMsTime(ms, false)};
    return last.text;
}

void DrawTimeText(DVIGraph& graph, platform::ui::Dc* dc, const RECT& area, const QString& text) {
    const MeasuredTextClip clip(*dc,
                                QRect(area.left, area.top, area.right - area.left, area.bottom - area.top));
    const CFont* font = graph.GetStylePlotFont();
    DrawTextCentredInRect(dc, text, area, graph.GetStyleColor(), font, GetTextOffset(dc, font));
}

} // namespace

bool DVGraphDateTime::ReadJson(const Json::Value& element) {
    if (!BeginReadJson(element))
        return false;
    m_Text = DvReadText(element, dvkey::kText).value_or(QString());
    return true;
}

int DVGraphDateTime::UpdateData(bool) {
    m_Now = GetLocalTimeMs();
    SetReadState(kReady);
    return 1;
}

QString DVGraphDateTime::GetShownText() const { return WithHeading(m_Text, TimeText(m_Now)); }

int DVGraphDateTime::DrawContent(platform::ui::Dc* dc, const RECT* area) {
    if (dc && area)
        DrawTimeText(*this, dc, *area, GetShownText());
    return 1;
}

bool DVGraphMeasTime::ReadJson(const Json::Value& element) {
    if (!BeginReadJson(element))
        return false;
    // Cleared before the root is examined, so a repeated read never keeps cells of the previous
    // layout. Bad elements are skipped one by one: of [3, "x", 7] the ids 3 and 7 are still looked
    // up.
    m_Cells.clear();
    if (auto* getter = dynamic_cast<DVICellGetter*>(GetRoot())) {
        const Json::Value& ids = DvMember(element, dvkey::kCellId);
        if (ids.isArray())
            for (const Json::Value& id : ids)
                if (id.isInt())
                    if (CDataCell* cell = getter->GetCellById(id.asInt()))
                        m_Cells.push_back(cell);
    }
    m_Text = DvReadText(element, dvkey::kText).value_or(QString());
    return true;
}

// For source 2 the answer is the current clock, so it moves on with each call. Otherwise it is the
// latest modification time that could be read, or -DBL_MAX when there was none.
double DVGraphMeasTime::GetDataTime() {
    if (GetStyleDataSource() == 2)
        return GetLocalTimeMs();
    double newest = -DBL_MAX;
    for (CDataCell* cell : m_Cells) {
        double t = 0;
        if (cell && cell->ReadModifiedTime(t))
            newest = std::max(newest, t);
    }
    return newest;
}

void DVGraphMeasTime::ComputeNewest() {
    m_Newest = -DBL_MAX;
    if (GetStyleDataSource() != 2) {
        for (CDataCell* cell : m_Cells)
            if (cell)
                m_Newest = std::max(m_Newest, SystemTimeToMs(cell->GetLastMeasured()));
        return;
    }
    // Declared outside the loop so that it lasts over all cells of this pass; the next pass starts
    // with false again.
    bool liveTried = false;
    for (CDataCell* cell : m_Cells) {
        I_Db* db = cell ? cell->GetDb() : nullptr;
        if (!db)
            continue;
        // A cell whose live reading did not start adds nothing, and the others still count.
        if (DvStartLiveReading(db, liveTried) != DvLiveStart::Started)
            continue;
        double t = 0;
        if (db->GetMeasureNowStateTime(cell, t))
            m_Newest = std::max(m_Newest, t);
    }
}

int DVGraphMeasTime::UpdateData(bool force) {
    // Without new data the earlier m_Newest stays and is shown again; the state ends as ready
    // either way.
    if (HasNewData(force)) {
        SetReadState(kReading);
        ComputeNewest();
    }
    SetReadState(kReady);
    return 1;
}

QString DVGraphMeasTime::GetShownText() const {
    // -DBL_MAX is what ComputeNewest leaves when no cell gave a time. Both extremes show as "-",
    // still under the heading.
    const bool none = m_Newest <= -DBL_MAX || m_Newest >= DBL_MAX;
    return WithHeading(m_Text, none ? QStringLiteral("-") : TimeText(m_Newest));
}

int DVGraphMeasTime::DrawContent(platform::ui::Dc* dc, const RECT* area) {
    if (dc && area)
        DrawTimeText(*this, dc, *area, GetShownText());
    return 1;
}
