/*
 * Shows the newest values of cells as a list of lines, as one value with an optional lamp, or as
 * an alarm lamp with or without a text. ReadJson turns cell ids into items, UpdateData reloads
 * these from the database or the live reading, and drawing only formats what the reload left. Each
 * item has its own state, and m_DataState sums them up for the widget. DBL_MAX stands for no value
 * and a zone colour of -1 for no zone. DvItemsAlarmState and DvItemsDataTime also serve the value
 * table.
 */
#include "dataviewer/widgets/DvValueWidgets.h"

#include "controls/DrawPrimitivesFonts.h"
#include "controls/DrawPrimitivesTextOut.h"
#include "controls/DrawPrimitivesToolkitShapes.h"
#include "controls/DrawPrimitivesToolkitText.h"
#include "core/NumericUtils.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ProgramTime.h"
#include "core/texts/StrCommon.h"
#include "database/I_Db.h"
#include "dataviewer/layout/DvCellGetter.h"
#include "dataviewer/layout/DvKeys.h"
#include "dataviewer/layout/DvStyleValues.h"
#include "dataviewer/live/DvLiveRequests.h"
#include "dataviewer/widgets/DvLimits.h"
#include "model/cells/BandQueries.h"
#include "model/cells/DataCellBranches.h"
#include "platform/ui/Dc.h"
#include "platform/ui/DcGuards.h"

#include <QPainter>
#include "model/tree/MeasValue.h"

#include <algorithm>

namespace {

constexpr uint32_t kLastValues = 5;

// The widget's state: the last item's in item order whose state is not one of the passing ones.
DVDataState LastFailed(const std::vector<DVValueItem>& items, std::initializer_list<DVDataState> passing) {
    // The loop does not stop at the first failure: the states OK, NO_DATA, DB_ERROR, OK give
    // DB_ERROR.
    DVDataState state = DV_STATE_OK;
    for (const DVValueItem& item : items)
        if (std::find(passing.begin(), passing.end(), item.state) == passing.end())
            state = item.state;
    return state;
}

// Units that do not differ pass without asking UnitsCompatible, whose answer matters only for
// differing ones.
bool ConvertibleUnits(const k220::PhysicalUnit& from, const k220::PhysicalUnit& to) {
    return !k220::UnitsDiffer(from, to) || UnitsCompatible(from, to, false);
}

} // namespace

// A null cell fails the cast like one of another kind, so callers need not test for it, and the
// item is then left untouched. The unit and detection are settled here, once per read; the reloads
// convert their values into this unit.
bool DVGraphValue::MakeItem(const DVIGraph& graph, CDataCell* cell, DVValueItem& item) {
    if (!dynamic_cast<CDataCellStatic*>(cell))
        return false;
    const int unitSource = graph.GetStyleUnitSource();
    item.cell = cell;
    item.unit = GetCellUnit(cell, unitSource);
    item.detection = GetStaticCellDetect(cell, unitSource);
    item.state = DV_STATE_UNDEFINED;
    return true;
}

bool DVGraphValue::ReadJson(const Json::Value& element) {
    if (!BeginReadJson(element))
        return false;
    m_Items.clear();
    if (auto* getter = dynamic_cast<DVICellGetter*>(GetRoot())) {
        // The ids may come as an array or as one bare integer: 4 is read like [4], while [4, "a",
        // 9] gives no ids.
        std::vector<int32_t> ids;
        const Json::Value& member = DvMember(element, dvkey::kCellId);
        if (member.isArray()) {
            // As the library's integer arrays: none at all when one element is no integer.
            for (const Json::Value& id : member)
                ids.push_back(id.isInt() ? id.asInt() : 0);
            if (!std::all_of(member.begin(), member.end(), [](const Json::Value& id) { return id.isInt(); }))
                ids.clear();
        } else if (member.isInt()) {
            ids.push_back(member.asInt());
        }
        // An id without a static cell is dropped, so there can be fewer items than ids.
        // ReadSingleForm keeps a placeholder item instead.
        for (int32_t id : ids) {
            DVValueItem item;
            if (MakeItem(*this, getter->GetCellById(id), item))
                m_Items.push_back(item);
        }
    }
    m_Text = DvReadText(element, dvkey::kText).value_or(QString());
    return true;
}

bool DVGraphOneValue::ReadJson(const Json::Value& element) {
    // The kept sizes depend on the font, margins and line widths, which may change with a new
    // layout. A negative value means not measured yet.
    m_MeasuredWidth = m_MeasuredHeight = -1;
    return ReadSingleForm(element);
}

bool DVGraphValue::ReadSingleForm(const Json::Value& element) {
    if (!BeginReadJson(element))
        return false;
    m_Items.clear();
    if (auto* getter = dynamic_cast<DVICellGetter*>(GetRoot())) {
        const Json::Value& member = DvMember(element, dvkey::kCellId);
        const int32_t id = member.isInt() ? member.asInt() : 0;
        DVValueItem item;
        if (!MakeItem(*this, getter->GetCellById(id), item)) {
            // The placeholder lets the one-value widgets find an item at index 0. It has no cell,
            // so the next reload changes its state to DV_STATE_EMPTY_SOURCE.
            item = DVValueItem{};
            item.state = DV_STATE_SOURCE_ERROR;
            m_DataState = DV_STATE_SOURCE_ERROR;
        }
        m_Items.push_back(item);
    }
    m_Text = DvReadText(element, dvkey::kText).value_or(QString());
    return true;
}

int DVGraphValue::UpdateData(bool force) {
    // The first function serves the database and the second the live reading. Each takes the alarm
    // state after its reload, because the reload writes the severities it is made from.
    return ReloadBySource(
        force,
        [this] {
            ReloadFromDatabase();
            SetAlarmState(DvItemsAlarmState(m_Items));
        },
        [this] {
            ReloadRealTime();
            SetAlarmState(DvItemsAlarmState(m_Items));
        });
}

DVAlarmState DvItemsAlarmState(const std::vector<DVValueItem>& items) {
    DVAlarmState state;
    // The comparison with >= lets a later item win a tie: of two items with the highest severity
    // 3, the second one gives the colour.
    for (const DVValueItem& item : items)
        if (item.severity >= state.rank) {
            state.rank = item.severity;
            state.color = COLORREF(item.color);
        }
    return state;
}

double DvItemsDataTime(const DVIGraph& graph, const std::vector<DVValueItem>& items) {
    // Live data counts as current at the moment of the call, so the cells' modification times are
    // used only for the other sources. Without a readable time the result is -DBL_MAX.
    if (graph.GetStyleDataSource() == 2)
        return GetLocalTimeMs();
    double newest = -DBL_MAX;
    for (const DVValueItem& item : items) {
        double t = 0;
        if (item.cell && item.cell->ReadModifiedTime(t))
            newest = std::max(newest, t);
    }
    return newest;
}

double DVGraphValue::GetDataTime() { return DvItemsDataTime(*this, m_Items); }

// Needs the item's value already converted into item.unit, since the limits are brought into that
// unit. Colour, limit and severity are written together, and only after a successful evaluation.
void DVGraphValue::EvaluateZone(DVValueItem& item) {
    DVLimits limits;
    if (!limits.LoadFromCell(item.cell) || !limits.ConvertToUnit(item.unit))
        return;
    double limit = DBL_MAX;
    COLORREF color = 0;
    int severity = 0;
    if (limits.EvaluateValue(item.value, limit, color, severity)) {
        item.color = int(color);
        item.limitValue = limit;
        item.severity = severity;
    }
}

int DVGraphValue::ReloadFromDatabase() {
    const DvTimeInterval interval = GetStyleTimeInterval();
    // Limits are loaded only when alarm mode 2 or a style option makes use of the zone.
    const bool zones = m_AlarmMode == 2 || GetStyleDispAlarmColor() || GetStyleDispLimitValue();
    for (DVValueItem& item : m_Items) {
        item.value = DBL_MAX;
        item.time = DBL_MAX;
        if (!item.cell) {
            item.state = DV_STATE_EMPTY_SOURCE;
            continue;
        }
        std::vector<MeasValue> values;
        if (!item.cell->SelectStaticValues(values, kLastValues, 1, 0)) {
            item.state = DV_STATE_UNKNOWN_ERROR;
            continue;
        }
        // An anchored interval drops a record older than its span. With a span of 3600000 ms, a
        // record two hours old is erased, and the item then ends as DV_STATE_NO_DATA below.
        if (interval.anchored) {
            const double from = GetLocalTimeMs() - GetIntervalSpanMs(interval);
            std::erase_if(values, [from](const MeasValue& v) { return GetRecordTimeMs(v) < from; });
        }
        const k220::PhysicalUnit cellUnit = item.cell->GetUnit();
        if (values.size() != 1) {
            item.state = DV_STATE_NO_DATA;
            continue;
        }
        if (!ConvertibleUnits(cellUnit, item.unit)) {
            item.state = DV_STATE_WRONG_UNIT;
            continue;
        }
        double value = DBL_MAX;
        // Only a component that was read is converted, as scaling the DBL_MAX marker could make it
        // look like a real number.
        if (GetMeasValueComponent(values[0], 0, value))
            ConvertUnitValue(value, cellUnit, item.unit);
        item.value = value;
        item.time = GetRecordTimeMs(values[0]);
        if (zones)
            EvaluateZone(item);
        // This state means that a record was found. Its value may still be DBL_MAX, which is why
        // the text functions test the value as well.
        item.state = DV_STATE_OK;
    }
    m_DataState = LastFailed(m_Items, {DV_STATE_OK});
    return 1;
}

int DVGraphValue::ReloadRealTime() {
    // Holds the text of the last failed reading of this pass. It replaces m_UnitMessage at the
    // end, so a pass without such a failure clears the old message.
    QString message;
    bool liveTried = false;
    const double span = GetIntervalSpanMs(GetStyleTimeInterval());
    const bool zones = GetStyleDispAlarmColor() || GetStyleDispLimitValue();
    for (DVValueItem& item : m_Items) {
        if (!item.cell) {
            item.state = DV_STATE_EMPTY_SOURCE;
            item.value = DBL_MAX;
            item.time = DBL_MAX;
            item.severity = 0;
            continue;
        }
        I_Db* db = item.cell->GetDb();
        if (!db) {
            item.state = DV_STATE_DB_ERROR;
            continue;
        }
        if (const DvLiveStart live = DvStartLiveReading(db, liveTried); live != DvLiveStart::Started) {
            // A start that failed earlier in this pass is reported as no response, other
            // unsuccessful starts as no data.
            item.state = live == DvLiveStart::FailedBefore ? DV_STATE_NO_RESPONSE : DV_STATE_NO_DATA;
            continue;
        }
        int32_t code = 0;
        MeasValue record{};
        k220::PhysicalUnit unit{};
        QString text;
        if (!db->GetMeasureNowValue(item.cell, code, record, unit, &text)) {
            item.state = DV_STATE_READING_FAILED;
            message = text;
            continue;
        }
        item.state = OnlineCodeToDataState(code);
        // An ICP error comes with a usable value, so the item goes on through the checks and
        // conversion and keeps this state.
        if (item.state != DV_STATE_OK && item.state != DV_STATE_ICP_ERROR) {
            message = text;
            continue;
        }
        if (!ConvertibleUnits(unit, item.unit)) {
            item.state = DV_STATE_WRONG_UNIT;
            continue;
        }
        item.time = GetRecordTimeMs(record);
        double value = DBL_MAX;
        if (!GetMeasValueComponent(record, 0, value))
            value = DBL_MAX;
        item.value = value;
        if (value >= DBL_MAX && item.state == DV_STATE_OK) {
            item.state = DV_STATE_INVALID_VALUE;
            continue;
        }
        // With a span of 60000 ms, a record 61000 ms old is expired. The value stays in the item
        // unconverted, and the state keeps it from being shown.
        if (GetLocalTimeMs() - item.time > span) {
            item.state = DV_STATE_VALUE_EXPIRED;
            continue;
        }
        ConvertUnitValue(item.value, unit, item.unit);
        if (zones)
            EvaluateZone(item);
    }
    // ICP errors count as passing here, so a widget whose items have no other failure ends with
    // DV_STATE_OK although the item's own state still tells of the error.
    m_DataState = LastFailed(m_Items, {DV_STATE_OK, DV_STATE_ICP_ERROR});
    m_UnitMessage = message;
    return 1;
}

QString DVGraphValue::GetShownText() const {
    QString s = m_Text.isEmpty() ? QString() : m_Text + QLatin1Char('\n');
    if (m_Items.empty())
        s += g_strCommon.NoData;
    const bool debug = GetStyleDispDbgInf();
    for (const DVValueItem& item : m_Items) {
        // An item needs both a value and the state DV_STATE_OK to appear as a number; otherwise
        // its line is "-", or its state in debug mode. The message belongs to the whole widget, so
        // it follows the state on each such line.
        if (item.value >= DBL_MAX || item.state != DV_STATE_OK) {
            if (debug) {
                s += QStringLiteral("STAT:") + GetDataStateText(item.state);
                if (!m_UnitMessage.isEmpty())
                    s += QStringLiteral(" [") + m_UnitMessage + QLatin1Char(']');
            } else {
                s += QLatin1Char('-');
            }
        } else {
            s += FormatNumber(item.value);
            if (!k220::IsUnitUndefined(item.unit))
                s += QLatin1Char(' ') + FormatUnitLabel(item.unit, item.detection, true);
        }
        s += QLatin1Char('\n');
    }
    // The line breaks at the end are removed because an empty last line would push the centred
    // text upwards.
    while (s.endsWith(QLatin1Char('\n')))
        s.chop(1);
    return s;
}

int DVGraphValue::DrawContent(platform::ui::Dc* dc, const platform::ui::RECT* area) {
    if (!dc || !area)
        return 1;
    platform::ui::DcStateGuard guard(*dc);
    dc->Painter().setClipRect(QRect(area->left, area->top, area->right - area->left, area->bottom - area->top));
    const COLORREF color = GetStyleColor();
    if (GetStyleDispDbgInf())
        DrawTextAligned(dc, QStringLiteral("DBG"), {area->left + 3, area->top + 3}, color, GetStyleSmallPlotFont(), 1,
                        1, true, nullptr);
    const CFont* font = GetStylePlotFont();
    DrawTextCentredInRect(dc, GetShownText(), *area, color, font, GetTextOffset(dc, font));
    DrawDataSourceBadge(dc, *area, 3, 1);
    return 1;
}

// ======== one value, alarm, alarm text ========

int DVGraphOneValue::GetZoneColor() const {
    // After a failed reading the item may still hold the colour of an earlier one, so the colour
    // is given out only while the widget's state is a passing one.
    const bool shown = m_DataState == DV_STATE_OK || m_DataState == DV_STATE_ICP_ERROR;
    return shown && !m_Items.empty() ? m_Items[0].color : -1;
}

platform::ui::RECT DVGraphOneValue::InnerArea(const platform::ui::RECT& area) const {
    // Leaves room for the line width on every side, so that the lamp's outline stays within the
    // area.
    const int w = GetStylePlotLineSize();
    return {area.left + w, area.top + w, area.right - w, area.bottom - w};
}

// The lamp is as wide as the text is high, and lamp, gap and text are aligned as one block. With a
// lamp of 14, a gap of 4 and a text 60 wide, the block is 78 wide.
void DVGraphOneValue::DrawLampAndText(platform::ui::Dc* dc, const platform::ui::RECT& area, const QString& text,
                                      int zone) {
    const COLORREF color = GetStyleColor();
    const CFont* font = GetStylePlotFont();
    const int w = GetStylePlotLineSize();
    const int ah = GetStyleAlign();
    const int av = GetStyleValign();
    const int d = CalcTextHeight(dc, font, text, 0);
    const int g = GetTextOffset(dc, font);
    platform::ui::RECT measured{};
    // Only the width and height of the measured rectangle are used, so the position given here
    // does not matter.
    DrawTextAligned(dc, text, {0, 0}, color, font, ah, av, true, &measured);
    const int tw = measured.right - measured.left;
    const int th = measured.bottom - measured.top;
    platform::ui::RECT block{area.left, area.top, area.left + d + g + tw, area.top + std::max(d, th)};
    AlignRectInRect(block, ah, av, InnerArea(area));
    const int ym = (block.top + block.bottom) / 2;
    DrawPointMarker(dc, {block.left, ym}, d, zone == -1 ? GetStyleBackgroundColor() : COLORREF(zone), color, w, 1,
                    2);
    // Without a zone the lamp has the background's colour and a cross over it, which tells it
    // apart from a lamp showing a zone.
    if (zone == -1) {
        const int y0 = int(ym - 0.5 * d);
        DrawLineSolid(dc, {block.left, y0}, {block.left + d, y0 + d}, color, true, w);
        DrawLineSolid(dc, {block.left, y0 + d}, {block.left + d, y0}, color, true, w);
    }
    DrawTextAligned(dc, text, {block.left + d + g, ym}, color, font, 1, 2, true, nullptr);
}

int DVGraphOneValue::GetMinimumHeight() {
    const CFont* font = GetStylePlotFont();
    if (!font)
        return 0;
    // The height depends on the font and style but not on the value, so one measurement lasts
    // until the next ReadJson. A missing font returns 0 above and is not remembered.
    if (m_MeasuredHeight < 0)
        m_MeasuredHeight = MeasureOutsidePaint([&](platform::ui::Dc& dc) {
            return 2 * GetNodeMargin() + TitleBarHeight(&dc) + GetFontHeight(&dc, font) +
                   2 * GetStylePlotLineSize() + 2 * GetStyleBorderSize();
        });
    return m_MeasuredHeight;
}

QString DVGraphOneValue::ValueLine(bool& lamp) const {
    // The style decides whether a lamp is wanted. With a passing state it is dropped when there is
    // no zone colour; with a failed state it stays and is drawn crossed beside "-".
    lamp = GetStyleDispAlarmColor() || GetStyleDispLimitValue();
    QString s = QStringLiteral("-");
    if ((m_DataState == DV_STATE_OK || m_DataState == DV_STATE_ICP_ERROR) && !m_Items.empty()) {
        const DVValueItem& item = m_Items[0];
        if (item.value < DBL_MAX)
            s = FormatNumber(item.value) + QLatin1Char(' ') + FormatUnitLabel(item.unit, item.detection, true);
        lamp = lamp && GetZoneColor() != -1;
    }
    return s;
}

int DVGraphOneValue::MinimumWidthFor(const QString& text, bool lamp) {
    const CFont* font = GetStylePlotFont();
    if (!font)
        return 0;
    // The kept width holds only for the same text and lamp, so a refresh that leaves the line
    // unchanged costs no new measurement.
    if (m_MeasuredWidth >= 0 && lamp == m_MeasuredLamp && text == m_MeasuredLine)
        return m_MeasuredWidth;
    m_MeasuredWidth = MeasureOutsidePaint([&](platform::ui::Dc& dc) {
        const int title = TitleMinimumWidth(&dc);
        int value = MeasureTextWidth(&dc, font, text, 0) + 2 * GetStylePlotLineSize() + 2;
        if (lamp)
            value += CalcTextHeight(&dc, font, text, 0) + GetTextOffset(&dc, font);
        // The wider of title and value line decides. With margin 4, border 1, line size 2, a text
        // of 50 and 18 for lamp and gap, the value line needs 50 + 4 + 2 + 18 = 74; beside a title
        // of 60 the result is 8 + 2 + 74 = 84.
        return 2 * GetNodeMargin() + 2 * GetStyleBorderSize() + std::max(title, value);
    });
    m_MeasuredLine = text;
    m_MeasuredLamp = lamp;
    return m_MeasuredWidth;
}

int DVGraphOneValue::GetMinimumWidth() {
    bool lamp = false;
    const QString text = ValueLine(lamp);
    return WidestSoFar(MinimumWidthFor(text, lamp));
}

int DVGraphOneValue::UpdateData(bool force) {
    const int result = DVGraphValue::UpdateData(force);
    // Has to follow the reload, since the width needed depends on the value text that the reload
    // has just changed.
    RequestRoomWhenWider();
    return result;
}

int DVGraphOneValue::DrawContent(platform::ui::Dc* dc, const platform::ui::RECT* area) {
    if (!dc || !area)
        return 1;
    const int zone = GetZoneColor();
    bool lamp = false;
    const QString s = ValueLine(lamp);
    // Without a lamp the text has the whole inner area to itself and is aligned there directly.
    if (!lamp) {
        DrawTextInRect(dc, s, InnerArea(*area), GetStyleColor(), GetStylePlotFont(), 0, GetStyleAlign(),
                       GetStyleValign(), true, nullptr);
        return 1;
    }
    DrawLampAndText(dc, *area, s, zone);
    return 1;
}

int DVGraphAlarmText::GetMinimumWidth() {
    // The lamp is counted in every case because DrawContent draws one even without a zone. The
    // text comes from the layout, so reloads do not change this width.
    return MinimumWidthFor(m_Text, true);
}

int DVGraphAlarm::GetMinimumWidth() {
    // The lamp one line of the plot font across, within the margins and line.
    const CFont* font = GetStylePlotFont();
    if (!font)
        return 0;
    return MeasureOutsidePaint([&](platform::ui::Dc& dc) {
        return 2 * GetNodeMargin() + 2 * GetStyleBorderSize() + 2 * GetStylePlotLineSize() +
               GetFontHeight(&dc, font);
    });
}

int DVGraphAlarmText::DrawContent(platform::ui::Dc* dc, const platform::ui::RECT* area) {
    // The cell's value is not written; it shows only through the colour of the lamp.
    if (dc && area)
        DrawLampAndText(dc, *area, m_Text, GetZoneColor());
    return 1;
}

int DVGraphAlarm::DrawContent(platform::ui::Dc* dc, const platform::ui::RECT* area) {
    if (!dc || !area)
        return 1;
    const platform::ui::RECT inner = InnerArea(*area);
    // The lamp fills the largest square that fits. An inner area of 100 by 60 gives a square of
    // 60, which the style's alignments then place in the remaining width.
    const int f = std::min(inner.right - inner.left, inner.bottom - inner.top);
    platform::ui::RECT square{inner.left, inner.top, inner.left + f, inner.top + f};
    AlignRectInRect(square, GetStyleAlign(), GetStyleValign(), inner);
    const int zone = GetZoneColor();
    const COLORREF color = GetStyleColor();
    const int w = GetStylePlotLineSize();
    DrawPointMarker(dc, {(square.left + square.right) / 2, (square.top + square.bottom) / 2}, f,
                    zone == -1 ? GetStyleBackgroundColor() : COLORREF(zone), color, w, 2, 2);
    // The cross joins the corners of the square, so it grows with the lamp.
    if (zone == -1) {
        DrawLineSolid(dc, {square.left, square.top}, {square.right, square.bottom}, color, false, w);
        DrawLineSolid(dc, {square.right, square.top}, {square.left, square.bottom}, color, false, w);
    }
    return 1;
}
