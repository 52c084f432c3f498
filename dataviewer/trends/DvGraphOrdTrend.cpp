/*
 * Collects amplitude and phase of chosen orders over time, one value list per series and order,
 * along with the axes to plot them on. ReadJson sets up cells, display unit, detection and orders,
 * on which the rest depends. UpdateData then either reloads stored records through
 * LoadFromDatabase or, for data source 2, requests live data, and OnCellDataReady takes in a live
 * measurement. Both routes convert a record with ConvertItems, add it with AppendRecord and finish
 * with FitValueAxes. m_State carries the outcome, so a failed check appears there and not in the
 * return value of UpdateData.
 */
#include "dataviewer/trends/DvGraphOrdTrend.h"

#include "core/JsonUtils.h"
#include "core/NumberText.h"
#include "core/NumericUtils.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ProgramTime.h"
#include "database/I_Db.h"
#include "dataviewer/layout/DvCellGetter.h"
#include "dataviewer/layout/DvKeys.h"
#include "dataviewer/layout/DvOptionWords.h"
#include "dataviewer/layout/DvStyleValues.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/PackedSamples.h"
#include "model/cells/ValueArrayConversion.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

constexpr char kPhaseHeight[] = "phase_height";
constexpr char kLegendName[] = "legend_name";
constexpr k220::PhysicalUnit kDegree{36, 31, 4, {}, 0};

// Copies the items out with memcpy, so the bytes need no particular alignment. Dividing the size
// avoids an overflow in count times item size. Bytes holding three whole items with a count of 4
// give an empty list, not three items; bytes beyond the count are ignored.
std::vector<OrderLineSample> ItemsOf(const uint8_t* bytes, size_t size, int count) {
    std::vector<OrderLineSample> items;
    if (count <= 0 || size / sizeof(OrderLineSample) < size_t(count))
        return items;
    items.resize(size_t(count));
    std::memcpy(items.data(), bytes, size_t(count) * sizeof(OrderLineSample));
    return items;
}

} // namespace

DVGraphOrdTrend::~DVGraphOrdTrend() {
    CancelAllRequests();
}

// "40%" gives 0.4, while "40" without the sign and "140%" give the default.
double DVGraphOrdTrend::ReadPhaseHeight(const Json::Value& element, double def) {
    const std::optional<QString> text = DvReadText(element, kPhaseHeight);
    if (!text || !text->endsWith(QLatin1Char('%')))
        return def;
    QString number = *text;
    while (number.endsWith(QLatin1Char('%')))
        number.chop(1);
    const int n = TextToInt(number);
    return n >= 0 && n <= 100 ? n / 100.0 : def;
}

void DVGraphOrdTrend::ReadPhaseScaleObject(const Json::Value& element) {
    const Json::Value& member = DvMember(element, dvkey::kPhaseScale);
    if (member.isNull() || member.isString())
        return;
    // An object holds its own type. For a value that is neither object, string nor null, the type
    // is looked up in the widget's element instead, and no step is read. A type word that reads as
    // 0 leaves the current type in place.
    const Json::Value& holder = member.isObject() ? member : element;
    if (const std::optional<QString> type = DvReadText(holder, dvkey::kType))
        if (const int t = ReadPhaseScale(*type); t != 0)
            m_PhaseScaleType = t;
    if (member.isObject())
        if (const std::optional<double> step = DvReadDouble(member, dvkey::kStep))
            m_PhaseStep = *step;
}

bool DVGraphOrdTrend::ReadJson(const Json::Value& element) {
    if (!BeginReadJson(element))
        return false;
    m_Series.clear();
    CancelAllRequests();
    m_State = DV_STATE_OK;
    if (auto* getter = dynamic_cast<DVICellGetter*>(GetRoot())) {
        // An id for which the getter has no cell adds no series.
        for (int32_t id : JsonGetIntArray(element, QString::fromLatin1(dvkey::kCellId), {}))
            if (CDataCell* cell = getter->GetCellById(id)) {
                OrderSeries series;
                // A cell of another kind leaves a null pointer here. The series is still added, so
                // the checks below report an empty source.
                series.cell = dynamic_cast<CDataCellOrder*>(cell);
                m_Series.push_back(series);
            }
        const int unitSource = GetStyleUnitSource();
        for (size_t i = 0; i < m_Series.size(); ++i) {
            if (!m_Series[i].cell) {
                m_State = DV_STATE_EMPTY_SOURCE;
                break;
            }
            // The first cell sets the display unit. Later ones need only be compatible with it,
            // because ConvertItems brings their samples to that unit.
            const k220::PhysicalUnit unit = GetCellUnit(m_Series[i].cell, unitSource);
            if (i == 0) {
                m_DisplayUnit = unit;
            } else if (!UnitsCompatible(unit, m_DisplayUnit, true)) {
                m_State = DV_STATE_WRONG_UNIT;
                m_DisplayUnit = k220::UnitNone;
                break;
            }
        }
        for (size_t i = 0; i < m_Series.size(); ++i) {
            if (!m_Series[i].cell) {
                m_State = DV_STATE_EMPTY_SOURCE;
                break;
            }
            // Detection must be equal for all series, not merely compatible. This pass also runs
            // after a failure in the unit pass, and its own failure then replaces the state.
            const int detection = GetCellViewDetect(m_Series[i].cell, unitSource);
            if (i == 0) {
                m_Detection = detection;
            } else if (detection != m_Detection) {
                m_State = DV_STATE_WRONG_UNIT;
                m_Detection = 1;
                break;
            }
        }
        m_PhaseUnit = kDegree;
    }
    m_Orders.clear();
    // The position in m_Orders is also the index of the order's list in OrderSeries::values, so
    // the lists have to be set up again when the orders change.
    for (const QString& word : JsonGetStringArray(element, QString::fromLatin1(dvkey::kDispOrd), {}))
        m_Orders.push_back(ReadOrderCode(word));
    m_PhaseHeight = ReadPhaseHeight(element, 0.5);
    // In compact style the axes come from the element and the data does not change the amplitude
    // and phase ranges. Otherwise only the phase type is read, with 3 as the fallback, and
    // FitValueAxes sets both axes from the data.
    if (GetStyleCompact()) {
        ReadPhaseScaleObject(element);
        m_PhaseAxis = m_PhaseScaleType == 2 ? CScale(-180, 180) : CScale(0, 360);
        const Json::Value& amplitude = DvMember(element, dvkey::kAmplitudeScale);
        if (amplitude.isObject()) {
            m_AmplitudeAxis = CScale(DvReadDouble(amplitude, dvkey::kMin).value_or(0),
                                     DvReadDouble(amplitude, dvkey::kMax).value_or(1));
            if (const std::optional<double> step = DvReadDouble(amplitude, dvkey::kStep))
                m_AmplitudeStep = *step;
        }
    } else {
        const std::optional<QString> text = DvReadText(element, dvkey::kPhaseScale);
        const int type = text ? ReadPhaseScale(*text) : 0;
        m_PhaseScaleType = type != 0 ? type : 3;
    }
    m_LegendNames.clear();
    for (const QString& name : JsonGetStringArray(element, QString::fromLatin1(kLegendName), {}))
        m_LegendNames.append(name);
    return true;
}

double DVGraphOrdTrend::GetAmplitudeStep() const {
    // NaN means that no step was given; a tenth of the axis is used then, so a range of 0 to 50
    // steps by 5.
    return std::isnan(m_AmplitudeStep) ? m_AmplitudeAxis.GetSpan() / 10 : m_AmplitudeStep;
}

double DVGraphOrdTrend::GetPhaseStep() const {
    return std::isnan(m_PhaseStep) ? m_PhaseAxis.GetSpan() / 10 : m_PhaseStep;
}

double DVGraphOrdTrend::GetDataTime() {
    if (GetStyleDataSource() == 2)
        return GetThrottledTime(GetStyleRtRldIntDynSec());
    // Starts below any real time, and comes back unchanged when no cell has a readable time.
    double newest = -DBL_MAX;
    for (const OrderSeries& series : m_Series) {
        double t = 0;
        if (series.cell && series.cell->ReadModifiedTime(t))
            newest = std::max(newest, t);
    }
    return newest;
}

int DVGraphOrdTrend::UpdateData(bool force) {
    if (!HasNewData(force)) {
        SetReadState(kReady);
        return 1;
    }
    SetReadState(kReading);
    // The state is set without loading anything, and 1 is still returned.
    if (m_Orders.empty()) {
        SetReadState(kReady);
        m_State = DV_STATE_UNKNOWN_ERROR;
        return 1;
    }
    // Several orders of one cell or one order of several cells can be shown, but not several of
    // both.
    if (m_Orders.size() > 1 && m_Series.size() > 1) {
        SetReadState(kReady);
        m_State = DV_STATE_INCONSISTENT;
        return 1;
    }
    if (GetStyleDataSource() == 2) {
        for (OrderSeries& series : m_Series) {
            // A cell whose request is still running is not asked again.
            if (!series.cell || IsCellPending(series.cell))
                continue;
            I_Db* db = series.cell->GetDb();
            if (!db)
                continue;
            bool preparedNow = false;
            // When the units are not started, the live buffers are reset and the units checked
            // once more; a cell that still has none is left for a later refresh. preparedNow
            // limits the throttle reset to a request that fails right after this preparation.
            if (!db->AreUnitsStarted()) {
                db->ResetLiveBuffersOnce();
                if (!db->AreUnitsStarted())
                    continue;
                preparedNow = true;
            }
            if (!RequestCellData(series.cell) && preparedNow)
                ResetThrottle();
        }
    } else {
        LoadFromDatabase();
    }
    SetReadState(kReady);
    return 1;
}

bool DVGraphOrdTrend::ConvertItems(const CDataCellOrder* cell, const DynRecordHeader& hdr,
                                   std::vector<OrderLineSample>& items) const {
    return ConvertOrderLines(items.data(), int(items.size()), cell->GetUnit(), 1, m_DisplayUnit, m_Detection,
                             hdr.Speed, hdr.Flags[5] == 1);
}

void DVGraphOrdTrend::AppendRecord(OrderSeries& series, const OrderLineSample* items, int count, double time,
                                   bool updateAxes, bool& first) {
    const bool compact = GetStyleCompact();
    // Each wanted order takes its own pass over the record. It gets a value only if exactly one
    // line has its code: with no match or two, nothing is added for that order, while the others
    // still get theirs.
    for (size_t k = 0; k < m_Orders.size() && k < series.values.size(); ++k) {
        MeasValue value{};
        InitMeasValue(value);
        SetMeasValueType(value, 2);
        SetRecordTimeMs(value, time);
        int matches = 0;
        for (int i = 0; i < count; ++i) {
            if (OrderValueToCode(items[i].order) != m_Orders[k])
                continue;
            ++matches;
            SetMeasValueMain(value, items[i].amplitude);
            SetMeasValueSecond(value, items[i].phase);
            // Bit 0 of the flag marks the sample as not valid. The value is appended all the same
            // and carries that mark.
            SetMeasValueValid(value, (items[i].flag & 1) == 0);
        }
        if (matches != 1)
            continue;
        double a = 0, p = 0;
        GetMeasValueComponent(value, 0, a);
        GetMeasValueComponent(value, 1, p);
        // A phase of DBL_MAX is no angle and is left as it is. Otherwise 270 becomes -90 for type
        // 2, and -90 becomes 270 for type 3; other types keep the phase as delivered.
        if (p < DBL_MAX) {
            if (m_PhaseScaleType == 2)
                p = NormalizeAngle180(p);
            else if (m_PhaseScaleType == 3)
                p = NormalizeAngle360(p);
            SetMeasValueSecond(value, p);
        }
        series.values[k].push_back(value);
        if (!updateAxes)
            continue;
        // The first value replaces the ranges, as extending the old ones would keep earlier
        // limits. The caller holds the flag, so one load shares it across its records and series.
        if (first) {
            if (!compact) {
                m_AmplitudeAxis = CScale(a, a);
                m_PhaseAxis = CScale(p, p);
            }
            m_TimeAxis = CScale(time, time);
            first = false;
        } else {
            if (!compact) {
                m_AmplitudeAxis.ExtendTo(a);
                m_PhaseAxis.ExtendTo(p);
            }
            m_TimeAxis.ExtendTo(time);
        }
    }
}

void DVGraphOrdTrend::FitValueAxes(double margin) {
    if (GetStyleCompact())
        return;
    m_AmplitudeAxis.SetNiceRangeFromZero(margin);
    // The phase axis spans a full turn whatever phases were gathered; only the amplitude axis
    // follows the data.
    m_PhaseAxis = m_PhaseScaleType == 2 ? CScale(-180, 180) : CScale(0, 360);
}

void DVGraphOrdTrend::LoadFromDatabase() {
    // Keeps the wrong-unit state that ReadJson found; the next assignment would overwrite it.
    if (k220::IsUnitUndefined(m_DisplayUnit) && m_State == DV_STATE_WRONG_UNIT)
        return;
    // Serves as the mark for no error so far, and turns into OK at the end if nothing has replaced
    // it.
    m_State = DV_STATE_UNDEFINED;
    const DvTimeInterval interval = GetStyleTimeInterval();
    bool first = true;
    for (OrderSeries& series : m_Series) {
        series.values.assign(m_Orders.size(), {});
        if (!series.cell)
            continue;
        std::unique_ptr<DynRecordIndexEntry[]> index;
        uint64_t count = 0;
        if (!series.cell->GetRecordIndex(index, count, nullptr, 0, 0))
            continue;
        // An anchored interval ends now, any other at the cell's own last measurement, so series
        // can cover different windows.
        double end = interval.anchored ? GetLocalTimeMs() : SystemTimeToMs(series.cell->GetLastMeasured());
        double start = end - GetIntervalSpanMs(interval);
        // A negative span would put the start after the end; swapping keeps the time test below
        // meaningful.
        if (start > end)
            std::swap(start, end);
        for (uint64_t r = 0; r < count; ++r) {
            // The index already holds the record's time, so blobs outside the window are not
            // loaded.
            const double t = FileTimeToMs(index[r].Header.Time);
            if (t < start || t > end)
                continue;
            DynRecordHeader hdr{};
            std::vector<uint8_t> blob;
            if (!series.cell->LoadDynRecordBlob(index[r].Id, hdr, blob))
                continue;
            // A blob cut short cannot be read: fewer whole items than its header counts.
            std::vector<OrderLineSample> items = ItemsOf(blob.data(), blob.size(), hdr.ItemCount);
            // A header that counts no items passes this test and simply adds no values.
            if (hdr.ItemCount > 0 && items.empty())
                continue;
            // One record that cannot be converted ends the load for every series, before the axes
            // are fitted.
            if (!ConvertItems(series.cell, hdr, items)) {
                m_State = DV_STATE_WRONG_UNIT;
                return;
            }
            AppendRecord(series, items.data(), int(items.size()), t, true, first);
        }
    }
    FitValueAxes(0.05);
    if (m_State == DV_STATE_UNDEFINED)
        m_State = DV_STATE_OK;
}

// Relies on the lists being in time order, since it cuts only from the two ends: times 10, 20, 30,
// 40 with a window from 15 to 35 leave 20 and 30.
void DVGraphOrdTrend::TrimSeriesToWindow(OrderSeries& series, double from, double to) {
    for (auto& list : series.values) {
        const auto keep = std::find_if(list.begin(), list.end(),
                                       [from](const MeasValue& v) { return !(GetRecordTimeMs(v) < from); });
        list.erase(list.begin(), keep);
        while (!list.empty() && GetRecordTimeMs(list.back()) > to)
            list.pop_back();
    }
}

// Gathers one range over all orders of the series. The results are built in locals, so a series
// without values keeps its former ranges.
bool DVGraphOrdTrend::ComputeSeriesRanges(OrderSeries& series) {
    bool any = false;
    CScale a, p, t;
    for (const auto& list : series.values)
        for (const MeasValue& v : list) {
            double amp = 0, phase = 0;
            GetMeasValueComponent(v, 0, amp);
            GetMeasValueComponent(v, 1, phase);
            const double time = GetRecordTimeMs(v);
            if (!any) {
                a = CScale(amp, amp);
                p = CScale(phase, phase);
                t = CScale(time, time);
                any = true;
            } else {
                a.ExtendTo(amp);
                p.ExtendTo(phase);
                t.ExtendTo(time);
            }
        }
    if (!any)
        return false;
    series.amplitudeRange = a;
    series.phaseRange = p;
    series.timeRange = t;
    return true;
}

void DVGraphOrdTrend::OnCellDataReady(CDataCell* cell) {
    std::lock_guard<std::mutex> lock(m_DataLock);
    const auto it = std::find_if(m_Series.begin(), m_Series.end(),
                                 [cell](const OrderSeries& s) { return s.cell && s.cell == cell; });
    if (it == m_Series.end())
        return;
    OrderSeries& series = *it;
    double from = 0, to = 0;
    // The window ends a minute (60000 ms) after the present, which keeps values stamped slightly
    // ahead of the local clock. Trimming comes before the fetch, so old values leave even when no
    // new measurement can be read.
    GetTimeWindow(GetLocalTimeMs() + 60000, GetStyleTimeInterval(), from, to);
    TrimSeriesToWindow(series, from, to);
    I_Db* db = series.cell->GetDb();
    if (!db)
        return;
    int32_t status = 0;
    DynRecordHeader hdr{};
    k220::PhysicalUnit unit{};
    std::vector<uint8_t> payload;
    if (!db->GetMeasureNowOrder(series.cell, status, hdr, unit, payload))
        return;
    const DVDataState state = OnlineCodeToDataState(status);
    // A measurement with an ICP error is still taken in; the other states add nothing.
    if (state != DV_STATE_OK && state != DV_STATE_ICP_ERROR)
        return;
    std::vector<OrderLineSample> items = ItemsOf(payload.data(), payload.size(), hdr.ItemCount);
    if (!ConvertItems(series.cell, hdr, items)) {
        m_State = DV_STATE_WRONG_UNIT;
        return;
    }
    // Sets up one empty list per order at the first delivery. Later deliveries find the sizes
    // equal and add to what is there.
    if (series.values.size() != m_Orders.size())
        series.values.assign(m_Orders.size(), {});
    bool first = false;
    // The axes are not extended here, because extending cannot shrink them after the trim. They
    // are rebuilt below from the ranges of what is left.
    AppendRecord(series, items.data(), int(items.size()), FileTimeToMs(hdr.Time), false, first);
    ComputeSeriesRanges(series);
    // Series that have not delivered yet stay out, so that their empty ranges do not pull the
    // axes back to the origin.
    bool any = false;
    for (const OrderSeries& s : m_Series) {
        // True also for a series whose lists have not been set up, as all_of holds for an empty
        // range.
        if (std::all_of(s.values.begin(), s.values.end(), [](const auto& l) { return l.empty(); }))
            continue;
        if (!any) {
            m_TimeAxis = s.timeRange;
            if (!GetStyleCompact()) {
                m_AmplitudeAxis = s.amplitudeRange;
                m_PhaseAxis = s.phaseRange;
            }
            any = true;
        } else {
            m_TimeAxis.Union(s.timeRange);
            if (!GetStyleCompact()) {
                m_AmplitudeAxis.Union(s.amplitudeRange);
                m_PhaseAxis.Union(s.phaseRange);
            }
        }
    }
    // With no values in any series the axes stay as they were. The margin is 0.2 here, against
    // 0.05 for stored records.
    if (any)
        FitValueAxes(0.2);
    update();
}
