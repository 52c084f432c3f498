/*
 * Builds and refreshes the value-over-time series of a trend graph and handles clicks on its
 * legend. ReadJson makes one series per cell it finds; UpdateData then fills these series either
 * from the database or from the live measurement, as the style's data source says. Both loaders
 * rebuild the value axes and the time axis from nothing on each run and convert values into the
 * series' unit before measuring their range. The database loader replaces the stored values, while
 * the live one keeps them as its history and adds at most one value per series and run. Problems
 * with single series do not stop a load; they end up in the shared data state.
 */
#include "dataviewer/trends/DvGraphTrend.h"

#include "core/NumericUtils.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ProgramTime.h"
#include "database/I_Db.h"
#include "dataviewer/layout/DvCellGetter.h"
#include "dataviewer/layout/DvKeys.h"
#include "dataviewer/layout/DvStyleValues.h"
#include "dataviewer/live/DvLiveRequests.h"
#include "model/cells/DataCellBranches.h"

#include <QMouseEvent>

#include <algorithm>

namespace {

constexpr char kCellName[] = "cell_name";

// The ids of "cell_id": an array of integers (none when one entry is no integer), else one
// integer.
std::vector<int32_t> ReadCellIds(const Json::Value& element) {
    std::vector<int32_t> ids;
    const Json::Value& member = DvMember(element, dvkey::kCellId);
    if (member.isArray()) {
        for (const Json::Value& id : member) {
            // One bad entry discards the whole list, including ids already read: 4, "x", 7 yields
            // no ids at all, and ReadJson then reports a source error.
            if (!id.isInt())
                return {};
            ids.push_back(id.asInt());
        }
    } else if (member.isInt()) {
        ids.push_back(member.asInt());
    }
    return ids;
}

// Left and top belong to the rectangle, right and bottom do not. An empty rectangle contains no
// point, so the legend switch cannot be hit while its rectangle is still the zeroed one from
// ReadJson.
bool Contains(const platform::ui::RECT& r, QPoint p) {
    return r.right > r.left && r.bottom > r.top && p.x() >= r.left && p.x() < r.right && p.y() >= r.top &&
           p.y() < r.bottom;
}

} // namespace

DVGraphTrend::~DVGraphTrend() = default;

// True means the element was read, not that a cell was found: without any usable cell the result
// is still true and the data state carries the error.
bool DVGraphTrend::ReadJson(const Json::Value& element) {
    if (element.isArray() || !BeginReadJson(element))
        return false;
    auto* getter = dynamic_cast<DVICellGetter*>(GetRoot());
    m_Series.clear();
    m_LimitLines.clear();
    m_LegendItems.clear();
    m_Limits = DVLimits();
    m_ConfiguredScale.SetUnbounded();
    if (getter) {
        const std::vector<int32_t> ids = ReadCellIds(element);
        // Alarm colours need the limits only when a single id was given; limit lines need them for
        // any number of cells.
        const bool limits = (ids.size() == 1 && GetStyleDispAlarmColor()) || GetStyleDispLimitValue();
        for (int32_t id : ids) {
            auto* cell = dynamic_cast<CDataCellStatic*>(getter->GetCellById(id));
            // Unknown ids and cells of another kind are skipped without a placeholder. Series and
            // legend items are added together, so equal indices belong to the same cell.
            if (!cell)
                continue;
            DVTrendSeries series;
            series.cell = cell;
            series.unit = GetCellUnit(cell, GetStyleUnitSource());
            m_Series.push_back(series);
            // The one limits object is loaded anew for each cell, so its lines must be built
            // before the loop moves on.
            if (limits && m_Limits.LoadForUnit(cell, series.unit))
                m_Limits.BuildLimitLinesWithText(m_LimitLines, GetStyleNumberPrecision(), true);
            m_LegendItems.push_back(DVLegendItem{});
        }
    }
    if (m_Series.empty())
        m_DataState = DV_STATE_SOURCE_ERROR;
    m_Names.clear();
    const Json::Value& names = DvMember(element, kCellName);
    if (names.isArray())
        for (const Json::Value& name : names)
            m_Names.append(name.isString() ? QString::fromStdString(name.asString()) : QString());
    // Names are matched to series by position, which is why a non-string entry becomes an empty
    // name above. If the counts differ, all names go: three names with one of three cells not
    // found would otherwise label the wrong series.
    if (!m_Names.isEmpty() && m_Names.size() != qsizetype(m_Series.size()))
        m_Names.clear();
    m_LegendSwitchRect = {};
    m_LegendTableShown = true;
    m_LegendSwitchText = GetStyleLegendDispBtn();
    const Json::Value& scale = DvMember(element, dvkey::kScale);
    if (scale.isObject()) {
        // Missing ends default to 0 and 1. A missing step comes from a tenth of the span, so a
        // scale of 0 to 50 starts from 5 before the rounding.
        m_ConfiguredScale.SetRange(DvReadDouble(scale, dvkey::kMin).value_or(0),
                                   DvReadDouble(scale, dvkey::kMax).value_or(1));
        m_Step =
            DvReadDouble(scale, dvkey::kStep).value_or(RoundUpToNiceStep(m_ConfiguredScale.GetSpan() / 10));
    }
    if (GetStyleCompact())
        m_ShowTimeLabels = DvReadBool(element, dvkey::kDispAxeX).value_or(m_ShowTimeLabels);
    return true;
}

// The result is 1 whether or not anything was loaded; whether the load went well is told by the
// data state.
int DVGraphTrend::UpdateData(bool force) {
    if (HasNewData(force)) {
        SetReadState(kReading);
        if (GetStyleDataSource() == 2)
            LoadRealTime();
        else
            LoadFromDatabase();
    }
    SetReadState(kReady);
    return 1;
}

// Live data counts as current at the moment of asking. Otherwise the latest modification time
// among the cells is used, or -DBL_MAX when no cell supplies one.
double DVGraphTrend::GetDataTime() {
    if (GetStyleDataSource() == 2)
        return GetLocalTimeMs();
    double newest = -DBL_MAX;
    for (const DVTrendSeries& series : m_Series) {
        double t = 0;
        if (series.cell && series.cell->ReadModifiedTime(t))
            newest = std::max(newest, t);
    }
    return newest;
}

// Converts in place. A value that fails keeps its old number while the rest are still converted,
// and false reports that at least one failed. An empty list succeeds.
bool DVGraphTrend::ConvertSeries(std::vector<MeasValue>& values, const k220::PhysicalUnit& from,
                                 const k220::PhysicalUnit& to) {
    bool ok = true;
    for (MeasValue& v : values) {
        double x = 0;
        if (!GetMeasValueComponent(v, 0, x) || !UnitsCompatible(from, to, false) ||
            !ConvertUnitValue(x, from, to)) {
            ok = false;
            continue;
        }
        SetMeasValueMain(v, x);
    }
    return ok;
}

bool DVGraphTrend::RangeOfSeries(const DVTrendSeries& series, double& tMin, double& tMax, double& vMin,
                                 double& vMax) const {
    tMin = vMin = DBL_MAX;
    tMax = vMax = -DBL_MAX;
    for (const MeasValue& v : series.values) {
        const double t = GetRecordTimeMs(v);
        double x = DBL_MAX;
        GetMeasValueComponent(v, 0, x);
        tMin = std::min(tMin, t);
        tMax = std::max(tMax, t);
        vMin = std::min(vMin, x);
        vMax = std::max(vMax, x);
    }
    // An empty series leaves the minima at DBL_MAX and the maxima at -DBL_MAX and fails here. The
    // outputs are written even then, so callers must drop them on false.
    if (!(vMin <= vMax && tMin <= tMax))
        return false;
    // A series with an undefined unit is accepted only for a binary input.
    return !k220::IsUnitUndefined(series.unit) || (series.cell && series.cell->IsBinaryInput());
}

void DVGraphTrend::WidenTimeAxis(double tMin, double tMax) {
    // The first range has to replace the loaders' 0 to 0, because a union with it would stretch
    // the axis back to time zero. Clearing the auto-fit flag marks the axis as started, so a first
    // range of one instant, with span 0, is widened by the next series rather than replaced.
    if (m_TimeAxis.GetSpan() == 0 && m_TimeAxis.IsAutoFit()) {
        m_TimeAxis.SetRange(tMin, tMax);
        m_TimeAxis.SetAutoFit(0);
    } else {
        m_TimeAxis.Union(CScale(tMin, tMax));
    }
}

void DVGraphTrend::LoadFromDatabase() {
    m_ValueAxes.Clear();
    m_TimeAxis = CScale(0, 0);
    m_TimeAxis.SetAutoFit(1);
    const DvTimeInterval interval = GetStyleTimeInterval();
    // Holds the last problem met, so a later failing series overrides an earlier one, and a series
    // that loads well does not clear it.
    DVDataState error = 0;
    for (DVTrendSeries& series : m_Series) {
        series.values.clear();
        if (!series.cell) {
            error = DV_STATE_EMPTY_SOURCE;
            continue;
        }
        const k220::PhysicalUnit cellUnit = series.cell->GetUnit();
        if (!series.cell->SelectStaticValues(series.values, uint32_t(interval.kind), interval.count,
                                             interval.anchored ? 1 : 0) ||
            series.values.empty()) {
            series.values.clear();
            error = DV_STATE_NO_DATA;
            continue;
        }
        if (k220::UnitsDiffer(series.unit, cellUnit) && !ConvertSeries(series.values, cellUnit, series.unit))
            error = DV_STATE_WRONG_UNIT;
        double tMin, tMax, vMin, vMax;
        if (!RangeOfSeries(series, tMin, tMax, vMin, vMax))
            continue;
        m_ValueAxes.SetScaleForUnit(series.unit, CScale(vMin, vMax), true);
        WidenTimeAxis(tMin, tMax);
    }
    m_DataState = error ? error : DV_STATE_OK;
}

void DVGraphTrend::LoadRealTime() {
    m_ValueAxes.Clear();
    m_TimeAxis = CScale(0, 0);
    m_TimeAxis.SetAutoFit(1);
    const double windowStart = GetLocalTimeMs() - GetIntervalSpanMs(GetStyleTimeInterval());
    const int scaleMode = GetStyleScaleMode();
    DVDataState error = 0;
    bool liveTried = false;
    for (DVTrendSeries& series : m_Series) {
        auto& values = series.values;
        // Drops the leading values that have left the window, relying on the time order kept by
        // the append below. With the window starting at 40000, values at 30000 and 45000 leave
        // only the second. Done before the checks, so the history of a failing series ages out
        // too.
        const auto firstKept = std::find_if(values.begin(), values.end(), [windowStart](const MeasValue& v) {
            return FileTimeToMs(v.time) >= windowStart;
        });
        values.erase(values.begin(), firstKept);
        if (!series.cell) {
            error = DV_STATE_EMPTY_SOURCE;
            continue;
        }
        I_Db* db = series.cell->GetDb();
        if (!db) {
            error = DV_STATE_UNKNOWN_ERROR;
            continue;
        }
        if (const DvLiveStart live = DvStartLiveReading(db, liveTried); live != DvLiveStart::Started) {
            error = live == DvLiveStart::FailedBefore ? DV_STATE_UNKNOWN_ERROR : DV_STATE_NO_DATA;
            continue;
        }
        const k220::PhysicalUnit cellUnit = series.cell->GetUnit();
        int32_t code = 0;
        MeasValue value{};
        InitMeasValue(value);
        k220::PhysicalUnit unit{};
        if (!db->GetMeasureNowValue(series.cell, code, value, unit)) {
            error = DV_STATE_READING_FAILED;
            continue;
        }
        const DVDataState state = OnlineCodeToDataState(code);
        // An ICP error passes as a special case: the new value is not stored, but the kept values
        // still set the axes and no error is recorded.
        if (state != DV_STATE_OK && state != DV_STATE_ICP_ERROR) {
            error = state;
            continue;
        }
        // The conversion below starts from the cell's unit, so a value delivered in another one
        // has to be refused first.
        if (!k220::UnitsEqual(unit, cellUnit)) {
            error = DV_STATE_WRONG_UNIT;
            continue;
        }
        if (k220::UnitsDiffer(series.unit, cellUnit)) {
            std::vector<MeasValue> one{value};
            if (!ConvertSeries(one, cellUnit, series.unit)) {
                error = DV_STATE_WRONG_UNIT;
                continue;
            }
            value = one[0];
        }
        const double t = GetRecordTimeMs(value);
        double v = DBL_MAX;
        GetMeasValueComponent(value, 0, v);
        // Only a strictly newer value is added, so reading the same measurement twice makes no
        // duplicate and the list stays sorted by time.
        if (t > windowStart && v < DBL_MAX && state == DV_STATE_OK &&
            (values.empty() || GetRecordTimeMs(values.back()) < t))
            values.push_back(value);
        double tMin, tMax, vMin, vMax;
        if (!RangeOfSeries(series, tMin, tMax, vMin, vMax))
            continue;
        CScale range(vMin, vMax);
        // In this mode the configured scale is a minimum that only its upper end can outgrow: with
        // 0 to 10, a maximum of 7 keeps 10 and a maximum of 12 raises it to 12.
        if (scaleMode == 2) {
            range = CScale(m_ConfiguredScale.from, std::max(m_ConfiguredScale.to, vMax));
        } else if (scaleMode == 3) {
            range = m_ConfiguredScale.to >= vMax
                        ? CScale(m_ConfiguredScale.from, m_ConfiguredScale.to)
                        : CScale(m_ConfiguredScale.from, RoundToInt(vMax / m_Step) * m_Step);
        }
        m_ValueAxes.SetScaleForUnit(series.unit, range, true);
        WidenTimeAxis(tMin, tMax);
    }
    m_DataState = error ? error : DV_STATE_OK;
}

void DVGraphTrend::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        const QPoint p = event->position().toPoint();
        if (HasLegendPerSeries())
            for (DVLegendItem& item : m_LegendItems)
                if (Contains(item.rect, p)) {
                    item.visible = !item.visible;
                    update();
                }
        if (Contains(m_LegendSwitchRect, p)) {
            m_LegendTableShown = !m_LegendTableShown;
            update();
        }
    }
    // The base class receives every press, including other buttons and clicks that already
    // switched a legend entry.
    DVIGraph::mousePressEvent(event);
}
