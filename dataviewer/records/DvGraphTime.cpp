/*
 * Loads a cell's newest time record, converts it to the display unit, derives an amplitude
 * spectrum from it when the display type needs one, and paints signal, spectrum or both. ReadJson
 * fixes the cell, ranges and display type and has to succeed before there is anything to load.
 * UpdateData then either reads a stored record at once or asks for a live one, which arrives later
 * in OnDynDataReady. Both ways end in TakeRecord, and ComputeSpectrum works on the samples it
 * left. Failures travel as states inside m_Data, which the paint methods turn into text;
 * m_DataLock guards that data.
 */
#include "dataviewer/records/DvGraphTime.h"

#include "dataviewer/layout/DvCellGetter.h"
#include "dataviewer/layout/DvKeys.h"
#include "dataviewer/layout/DvStyleValues.h"
#include "dataviewer/records/DvRecordPlot.h"
#include "dataviewer/records/DvRecordRequest.h"

#include "controls/DrawPrimitivesTicks.h"
#include "controls/DrawPrimitivesToolkitText.h"
#include "core/CodeTexts.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ProgramTime.h"
#include "core/SignalFunctions.h"
#include "database/I_Db.h"
#include "graphs/common/GraphAreas.h"
#include "model/cells/BandQueries.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/PackedSamples.h"
#include "platform/ui/Dc.h"
#include "platform/ui/DcGuards.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

using platform::ui::Dc;
using platform::ui::RECT;

namespace {

constexpr k220::PhysicalUnit kUndefined{};

// A missing minimum and maximum both become 0, and that span of 0 is what later selects automatic
// scaling. With only a maximum of 5 given, the range is 0 to 5 and counts as configured.
CScale ReadRange(const Json::Value& object, const char* key) {
    const Json::Value& range = DvMember(object, key);
    return CScale(DvReadDouble(range, dvkey::kMin).value_or(0), DvReadDouble(range, dvkey::kMax).value_or(0));
}

// Unknown or empty text falls back to 1, the signal alone, so after a successful ReadJson the
// display type is 1, 2 or 3.
int DisplayTypeOf(const QString& text) {
    if (text == QLatin1String("amplitude_spectrum"))
        return 2;
    if (text == QLatin1String("spectrum"))
        return 3;
    return 1;
}

} // namespace

// With keepSettings the cell, the descriptions and the configured ranges survive, so a new record
// can replace the old one without reading the layout again. The compact value range and its step
// have a flag of their own, because they live in the same fields that a full graph recalculates
// for each record. The display type is not touched here.
void DVTimeSignalData::Reset(bool keepSettings, bool keepCompactRange) {
    if (!keepSettings)
        cell = nullptr;
    Signal& s = signal;
    s.time = 0;
    s.samples.clear();
    s.spacing = s.offset = s.minimum = s.maximum = 0;
    s.state = DV_STATE_UNDEFINED;
    if (!keepSettings) {
        s.description.clear();
        s.configuredRange.SetRange(0, 1);
    }
    s.timeUnit = kUndefined;
    s.valueUnit = kUndefined;
    s.timeRange.SetRange(0, 1);
    if (!keepCompactRange) {
        s.valueRange.SetRange(0, 1);
        s.step = 0.1;
    }
    Spectrum& p = spectrum;
    p.amplitudes.clear();
    p.lineSpacing = p.firstLine = p.minimum = p.maximum = 0;
    p.state = DV_STATE_UNDEFINED;
    if (!keepSettings) {
        p.description.clear();
        p.configuredValueRange.SetRange(0, 1);
        p.configuredFrequencyRange.SetRange(0, 1);
    }
    p.valueUnit = kUndefined;
    p.frequencyRange.SetRange(0, 1);
    p.valueRange.SetRange(0, 1);
}

DVGraphTime::DVGraphTime(DVObject* parent, const DvPlacement& placement) : DVIGraph(parent, placement) {}

// The request is cancelled first, while the members that OnDynDataReady writes to still exist.
DVGraphTime::~DVGraphTime() {
    CancelRequest();
    m_Data.Reset(false, false);
}

// A non-object element or a missing parent is refused before anything changes. Past that point the
// old data and the pending request are gone, even if BeginReadJson then fails.
bool DVGraphTime::ReadJson(const Json::Value& element) {
    if (!element.isObject() || !GetParent())
        return false;
    std::lock_guard lock(m_DataLock);
    m_Data.Reset(false, false);
    CancelRequest();
    if (!BeginReadJson(element))
        return false;
    if (auto* getter = dynamic_cast<DVICellGetter*>(GetRoot())) {
        // The cast also yields null for a cell of another type, so a wrong id and a wrong kind of
        // cell both end as an empty source. A missing id is looked up as 0.
        m_Data.cell =
            dynamic_cast<CDataCellTime*>(getter->GetCellById(DvReadInt(element, dvkey::kCellId).value_or(0)));
        if (!m_Data.cell)
            m_Data.signal.state = DV_STATE_EMPTY_SOURCE;
    }
    m_Data.signal.description = DvReadText(element, dvkey::kDescription).value_or(QString());
    m_Data.signal.configuredRange = ReadRange(element, dvkey::kScale);
    const Json::Value& scale = DvMember(element, dvkey::kScale);
    // In compact form the layout's scale is the value axis itself. It goes straight into
    // valueRange, which TakeRecord then leaves alone and the later resets keep. A missing maximum
    // counts as 1 here, not 0 as in ReadRange. Without a step, a scale of 0 to 50 hands 5 to
    // RoundUpToNiceStep.
    if (GetStyleCompact() && scale.isObject()) {
        const double from = DvReadDouble(scale, dvkey::kMin).value_or(0);
        const double to = DvReadDouble(scale, dvkey::kMax).value_or(1);
        m_Data.signal.valueRange.SetRange(from, to);
        m_Data.signal.step =
            DvReadDouble(scale, dvkey::kStep).value_or(RoundUpToNiceStep(std::fabs(to - from) / 10));
    }
    m_Data.displayType = DisplayTypeOf(DvReadText(element, dvkey::kDispGraphType).value_or(QString()));
    const Json::Value& spectrum = DvMember(element, dvkey::kSpectrum);
    if (!spectrum.isNull()) {
        m_Data.spectrum.configuredValueRange = ReadRange(spectrum, dvkey::kYScale);
        m_Data.spectrum.configuredFrequencyRange = ReadRange(spectrum, dvkey::kXScale);
        m_Data.spectrum.description = DvReadText(spectrum, dvkey::kDescription).value_or(QString());
    }
    return true;
}

// A missing cell or an unreadable time gives the lowest double, which is older than any real
// record. Data source 2 is the live one and has no stored time to compare, so it reports a
// throttled time instead.
double DVGraphTime::GetDataTime() {
    if (!m_Data.cell)
        return -DBL_MAX;
    if (GetStyleDataSource() == 2)
        return GetThrottledTime(GetStyleRtRldIntDynSec());
    double t = 0;
    return m_Data.cell->ReadModifiedTime(t) ? t : -DBL_MAX;
}

// Returns 1 on every path; whether the read worked shows only in the states of signal and
// spectrum.
int DVGraphTime::UpdateData(bool force) {
    if (!HasNewData(force)) {
        SetReadState(kReady);
        return 1;
    }
    SetReadState(kReading);
    std::lock_guard lock(m_DataLock);
    CDataCellTime* cell = m_Data.cell;
    if (GetStyleDataSource() != 2) {
        // Old samples are dropped before the lookup, so a failure below leaves a state text and no
        // outdated curve.
        m_Data.Reset(true, GetStyleCompact());
        int id = 0;
        if (!cell) {
            m_Data.signal.state = DV_STATE_EMPTY_SOURCE;
        } else if (!cell->TestFlagRecursive()) {
            m_Data.signal.state = DV_STATE_NO_DATA;
            m_Data.spectrum.state = DV_STATE_NO_DATA;
        } else if (!cell->GetLastRecordId(id) || id <= 0) {
            m_Data.signal.state = DV_STATE_SOURCE_ERROR;
        } else {
            LoadStoredRecord(id);
            // Only states that loading left undefined become OK, so an error from LoadStoredRecord
            // survives. After a wrong unit, for example, the signal keeps that state while the
            // spectrum turns OK for a moment, until ComputeSpectrum finds no samples and sets it
            // to no data.
            for (DVDataState* state : {&m_Data.signal.state, &m_Data.spectrum.state})
                if (*state == DV_STATE_UNDEFINED)
                    *state = DV_STATE_OK;
            if (m_Data.displayType == 2 || m_Data.displayType == 3)
                ComputeSpectrum();
        }
    } else if (!IsPending()) {
        // Nothing is reset on this path: the last live record stays visible until OnDynDataReady
        // replaces it. A request still pending is not repeated.
        const DVDataState s = DvRequestLiveRecord(*this, cell);
        if (s == DV_STATE_WAITING_REAL_TIME) {
            // The waiting state shows only while the signal has no state yet, so it does not hide
            // a record already on display. With display type 3 a failure leaves the signal
            // undefined, and waiting then replaces that failure.
            if (m_Data.signal.state == DV_STATE_UNDEFINED)
                m_Data.signal.state = m_Data.spectrum.state = s;
        } else if (s == DV_STATE_READING_FAILED) {
            m_Data.signal.state = m_Data.spectrum.state = s;
        } else {
            m_Data.signal.state = s;
        }
    }
    SetReadState(kReady);
    return 1;
}

// The checks for unit and samples come before the first write, so a refused record leaves the
// samples as the preceding reset left them, empty. On success no state is set; that is left to the
// caller.
bool DVGraphTime::TakeRecord(const DynRecordHeader& hdr, const std::vector<DynSample>& samples,
                             const k220::PhysicalUnit& cellUnit, double time, bool live) {
    // A live failure goes to the parts on display through SetDisplayStates. A stored one marks
    // only the signal, as UpdateData settles the spectrum afterwards.
    auto fail = [&](DVDataState state) {
        if (live)
            SetDisplayStates(state);
        else
            m_Data.signal.state = state;
        return false;
    };
    DVTimeSignalData::Signal& s = m_Data.signal;
    const k220::PhysicalUnit view = GetCellUnit(m_Data.cell, GetStyleUnitSource());
    const bool convert = k220::UnitsDiffer(cellUnit, view);
    if (convert && !UnitsCompatible(cellUnit, view, false))
        return fail(DV_STATE_WRONG_UNIT);
    if (k220::IsUnitUndefined(view))
        return fail(DV_STATE_SOURCE_ERROR);
    if (samples.empty())
        return fail(DV_STATE_NO_DATA);
    // The extremes come from the record's header, not from a pass over the samples. They are
    // converted below along with the samples, or an automatic axis would not fit the curve.
    double minimum = hdr.Min1;
    double maximum = hdr.Max1;
    s.samples.resize(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) {
        double v = samples[i].value;
        // The conversion works on v in place, so after a failure the raw value is put back.
        if (convert && !ConvertUnitValue(v, cellUnit, view))
            v = samples[i].value;
        s.samples[i] = v;
    }
    if (convert) {
        ConvertUnitValue(minimum, cellUnit, view);
        ConvertUnitValue(maximum, cellUnit, view);
    }
    s.time = time;
    s.spacing = hdr.DataStep;
    s.offset = hdr.Zoom;
    s.minimum = minimum;
    s.maximum = maximum;
    // In compact form valueRange holds the layout's fixed axis and must not follow the record.
    // Otherwise a configured span of 0 fits the axis to the record's extremes and widens it, and
    // any other span is used as it is.
    if (!GetStyleCompact()) {
        if (s.configuredRange.GetSpan() == 0) {
            s.valueRange.SetRange(minimum, maximum);
            WidenToNiceRange(s.valueRange, 0.03);
        } else {
            s.valueRange = s.configuredRange;
        }
    }
    // The axis starts at 0 and covers one spacing per sample: 1000 samples at 0.5 ms give 0 to 500
    // ms.
    s.timeRange.SetRange(0, double(s.samples.size()) * s.spacing);
    s.timeUnit = k220::UnitMillisecond;
    s.valueUnit = view;
    return true;
}

// Needs a cell that is not null, which UpdateData has checked. Stored values are in the cell's own
// unit, whereas a live record brings its unit with it. The caller ignores the result and reads the
// states.
bool DVGraphTime::LoadStoredRecord(int id) {
    DynRecordHeader hdr{};
    std::vector<DynSample> samples;
    I_Db* db = m_Data.cell->GetDb();
    if (!db || !db->LoadTimeRecord(m_Data.cell, id, hdr, samples)) {
        m_Data.signal.state = DV_STATE_SOURCE_ERROR;
        return false;
    }
    return TakeRecord(hdr, samples, m_Data.cell->GetUnit(), FileTimeToMs(hdr.Time), false);
}

// Second half of a live read that UpdateData started. The data is reset before anything is
// fetched, so a failed fetch replaces the previous curve with its state text.
int DVGraphTime::OnDynDataReady(uint64_t) {
    std::lock_guard lock(m_DataLock);
    m_Data.Reset(true, GetStyleCompact());
    CDataCellTime* cell = m_Data.cell;
    I_Db* db = cell ? cell->GetDb() : nullptr;
    if (!cell) {
        SetDisplayStates(DV_STATE_EMPTY_SOURCE);
        return 1;
    }
    if (!db) {
        SetDisplayStates(DV_STATE_UNKNOWN_ERROR);
        return 1;
    }
    int32_t code = 0;
    DynRecordHeader hdr{};
    k220::PhysicalUnit unit{};
    std::vector<uint8_t> payload;
    if (!db->GetMeasureNowTimeSignal(cell, code, hdr, unit, payload)) {
        SetDisplayStates(DV_STATE_READING_FAILED);
        return 1;
    }
    const DVDataState state = OnlineCodeToDataState(code);
    // An ICP error does not stop the read: the samples are still taken and drawn, with the state
    // kept on the signal.
    if (state != DV_STATE_OK && state != DV_STATE_ICP_ERROR) {
        SetDisplayStates(state);
        return 1;
    }
    if (payload.empty()) {
        SetDisplayStates(DV_STATE_UNKNOWN_ERROR);
        return 1;
    }
    // As many whole samples as the payload holds, never more than the header says.
    std::vector<DynSample> samples(std::min(payload.size() / 5, size_t(std::max(hdr.ItemCount, 0))));
    // A packed sample takes 5 bytes, so a payload of 23 bytes gives 4 samples and the last 3 bytes
    // are ignored. A negative ItemCount counts as 0, which TakeRecord reports as no data. memcpy
    // copes with sources that are not aligned.
    for (size_t i = 0; i < samples.size(); ++i)
        std::memcpy(&samples[i], payload.data() + i * 5, 5);
    if (!TakeRecord(hdr, samples, unit, FileTimeToMs(hdr.Time), true))
        return 1;
    // Set only now because TakeRecord stores no state on success. The spectrum gets its own from
    // ComputeSpectrum.
    m_Data.signal.state = state == DV_STATE_ICP_ERROR ? DV_STATE_ICP_ERROR : DV_STATE_OK;
    if (m_Data.displayType == 2 || m_Data.displayType == 3)
        ComputeSpectrum();
    return 1;
}

// The part not on display becomes undefined, so no older state lingers there. Display type 0,
// before a layout is read, changes nothing.
void DVGraphTime::SetDisplayStates(DVDataState state) {
    switch (m_Data.displayType) {
    case 1:
        m_Data.signal.state = state;
        m_Data.spectrum.state = DV_STATE_UNDEFINED;
        break;
    case 2:
        m_Data.signal.state = m_Data.spectrum.state = state;
        break;
    case 3:
        m_Data.signal.state = DV_STATE_UNDEFINED;
        m_Data.spectrum.state = state;
        break;
    default:
        break;
    }
}

// Works on the samples already in the display unit, so TakeRecord must have run. A spacing of 0 is
// refused because the sampling rate is derived by dividing by it.
bool DVGraphTime::ComputeSpectrum() {
    DVTimeSignalData::Spectrum& p = m_Data.spectrum;
    const DVTimeSignalData::Signal& s = m_Data.signal;
    if (s.samples.empty() || s.spacing <= 0) {
        p.state = DV_STATE_NO_DATA;
        return false;
    }
    double* lines = nullptr;
    int lineCount = 0;
    double lineSpacing = 0;
    p.amplitudes.clear();
    // The spacing is in milliseconds, so 0.5 ms becomes a rate of 2000 Hz.
    if (ComputeAmplitudeSpectrumDouble(s.samples.data(), int(s.samples.size()), 1000.0 / s.spacing, true, 1,
                                       lines, lineCount, lineSpacing) &&
        lines && lineCount > 0)
        p.amplitudes.assign(lines, lines + lineCount);
    else
        lineCount = 0;
    // Reached after a failed computation too; free accepts null.
    std::free(lines); // the spectrum comes from malloc
    p.lineSpacing = lineSpacing;
    p.firstLine = 0;
    p.minimum = 0;
    p.maximum = -DBL_MAX;
    for (double a : p.amplitudes)
        p.maximum = std::max(p.maximum, a);
    if (p.configuredValueRange.GetSpan() != 0) {
        p.valueRange = p.configuredValueRange;
    } else {
        // Without lines the maximum is still the lowest double, so 1 stands in as the upper end.
        // Widening may move the lower end as well, and SetFrom puts it back to 0, the base of
        // amplitudes.
        p.valueRange.SetRange(0, p.amplitudes.empty() ? 1 : p.maximum);
        WidenToNiceRange(p.valueRange, 0.03);
        p.valueRange.SetFrom(0);
    }
    if (p.configuredFrequencyRange.GetSpan() != 0)
        p.frequencyRange = p.configuredFrequencyRange;
    else
        p.frequencyRange.SetRange(0, double(lineCount) * lineSpacing);
    p.valueUnit = s.valueUnit;
    p.state = DV_STATE_OK;
    return true;
}

// The plot only borrows pointers into m_Data, so the lock DrawContent holds must last until the
// drawing is done.
void DVGraphTime::DrawPart(Dc* dc, const RECT& area, bool spectrum, bool twoLineStrip) {
    const DvRecordPlotStyle style = DvReadRecordPlotStyle(*this);
    const DVTimeSignalData::Signal& s = m_Data.signal;
    const DVTimeSignalData::Spectrum& p = m_Data.spectrum;
    const DVDataState state = spectrum ? p.state : s.state;
    if (state != DV_STATE_OK && state != DV_STATE_ICP_ERROR) {
        DvDrawStateOrNoData(dc, area, style, state, !s.samples.empty());
        return;
    }
    DvRecordPlot plot;
    if (spectrum) {
        plot.values = p.amplitudes.data();
        plot.count = int(p.amplitudes.size());
        plot.step = p.lineSpacing;
        plot.start = p.firstLine;
        plot.valueRange = p.valueRange;
        plot.xRange = p.frequencyRange;
        plot.caption = FormatUnitLabel(p.valueUnit, 1, true, GetFftWindowText(2));
        plot.description = p.description;
    } else {
        plot.values = s.samples.data();
        plot.count = int(s.samples.size());
        plot.step = s.spacing;
        plot.start = s.offset;
        plot.valueRange = s.valueRange;
        plot.xRange = s.timeRange;
        plot.caption = FormatUnitLabel(s.valueUnit, 0, true);
        plot.description = s.description;
        plot.timeAbove = true;
    }
    plot.time = s.time;
    plot.gridWidth = style.gridLineSize;
    DvDrawRecordPlot(dc, area, plot, style, twoLineStrip, spectrum ? &m_LastSpectrumPlaces : &m_LastSignalPlaces);
    // With state OK and samples present this draws nothing. After an ICP error it lays the state
    // text over the curve.
    DvDrawStateOrNoData(dc, area, style, state, !s.samples.empty());
}

// Shows the signal only, on the value range and step that ReadJson took from the layout.
void DVGraphTime::DrawCompact(Dc* dc, const RECT& area) {
    const DvRecordPlotStyle style = DvReadRecordPlotStyle(*this);
    const DVTimeSignalData::Signal& s = m_Data.signal;
    if (s.state != DV_STATE_OK && s.state != DV_STATE_ICP_ERROR) {
        DrawTextCentredInRect(dc, GetDataStateText(s.state), area, style.color, style.font, 0);
        return;
    }
    DvRecordPlot plot;
    plot.values = s.samples.data();
    plot.count = int(s.samples.size());
    plot.step = s.spacing;
    plot.start = s.offset;
    plot.valueRange = s.valueRange;
    plot.xRange = s.timeRange;
    plot.time = s.time;
    DvDrawCompactRecordPlot(dc, area, plot, style, s.step, UnitToText(s.valueUnit), UnitToText(s.timeUnit));
}

// Compact style matters for display type 1 alone; the other types use the full graph.
int DVGraphTime::DrawContent(Dc* dc, const RECT* area) {
    if (!dc || !area)
        return 0;
    std::lock_guard lock(m_DataLock);
    platform::ui::DcStateGuard guard(*dc);
    switch (m_Data.displayType) {
    case 1:
        if (GetStyleCompact())
            DrawCompact(dc, *area);
        else
            DrawPart(dc, *area, false, true);
        break;
    case 2: {
        std::vector<RECT> halves;
        // If the area cannot be split, the error text takes the whole area and the data source
        // badge is left out.
        if (!SplitRectIntoAreas(2, *area, halves, 0) || halves.size() != 2) {
            DvDrawStateOrNoData(dc, *area, DvReadRecordPlotStyle(*this), DV_STATE_UNKNOWN_ERROR, true);
            return 1;
        }
        DrawPart(dc, halves[0], false, false);
        DrawPart(dc, halves[1], true, true);
        break;
    }
    case 3:
        DrawPart(dc, *area, true, true);
        break;
    default:
        break;
    }
    // Drawn last, so that the plots do not cover it.
    DrawDataSourceBadge(dc, *area, 3, 1);
    return 1;
}
