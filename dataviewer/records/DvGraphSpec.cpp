/*
 * Loads one spectrum for a cell, from the database or from a live measurement, and draws it as a
 * full or compact plot. Both sources end in TakeLines, which converts the lines to the view's unit
 * and detection and stores them with their frequency scale. UpdateData reads stored data at once,
 * but for live data it only places a request, and OnDynDataReady fetches the result later. The
 * data lock covers reading settings, loading and painting, and m_State tells the painting whether
 * there is a plot to show.
 */
#include "dataviewer/records/DvGraphSpec.h"

#include "dataviewer/layout/DvCellGetter.h"
#include "dataviewer/layout/DvKeys.h"
#include "dataviewer/layout/DvStyleValues.h"
#include "dataviewer/records/DvRecordPlot.h"
#include "dataviewer/records/DvRecordRequest.h"

#include "controls/DrawPrimitivesFonts.h"
#include "controls/DrawPrimitivesToolkitText.h"
#include "core/CodeTexts.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ProgramTime.h"
#include "database/I_Db.h"
#include "model/cells/BandQueries.h"
#include "model/cells/DataCellBranches.h"
#include "model/cells/PackedSamples.h"
#include "model/cells/ValueArrayConversion.h"
#include "platform/ui/Dc.h"
#include "platform/ui/DcGuards.h"

#include <cfloat>
#include <cmath>
#include <cstring>

using platform::ui::Dc;
using platform::ui::RECT;

namespace {

constexpr k220::PhysicalUnit kUndefined{};

// The items of a live payload, as many whole ones as it holds.
template <class Item> std::vector<Item> ItemsOf(const std::vector<uint8_t>& payload, size_t itemSize) {
    // Integer division drops an incomplete tail: 23 bytes at 5 per item give 4 items. The bytes
    // are copied because the packed items need not be aligned, and itemSize is passed in because
    // it may be smaller than the struct in memory.
    std::vector<Item> items(payload.size() / itemSize);
    for (size_t i = 0; i < items.size(); ++i)
        std::memcpy(&items[i], payload.data() + i * itemSize, itemSize);
    return items;
}

} // namespace

DVGraphSpec::DVGraphSpec(DVObject* parent, const DvPlacement& placement) : DVIGraph(parent, placement) {}

DVGraphSpec::~DVGraphSpec() {
    // Withdrawn before the reset, since the arrival of a record works on the same cell and lines.
    CancelRequest();
    ResetSpectrum(false);
}

// Takes no lock itself; ReadJson calls it with the lock held. The axis and step return to 0 to 1
// and 0.1, so settings from an earlier read do not linger.
void DVGraphSpec::ResetSpectrum(bool keepCell) {
    if (!keepCell)
        m_pCell = nullptr;
    m_State = DV_STATE_UNDEFINED;
    m_Description.clear();
    m_FreqUnit = kUndefined;
    m_ValueUnit = kUndefined;
    m_Detection = 0;
    m_ValueAxis.SetRange(0, 1);
    m_ValueStep = 0.1;
    ClearSpectrum();
}

// Leaves state, units and detection alone, so the callers decide the state that goes with the
// empty spectrum.
void DVGraphSpec::ClearSpectrum() {
    m_Lines.clear();
    m_Time = 0;
    m_Df = 0;
    m_F0 = 0;
}

bool DVGraphSpec::ReadJson(const Json::Value& element) {
    if (!element.isObject() || !GetParent())
        return false;
    std::lock_guard lock(m_DataLock);
    // Done before the base reads its keys, so a failed read leaves an empty widget and not the
    // former cell's spectrum.
    ResetSpectrum(false);
    if (!BeginReadJson(element))
        return false;
    // A missing id is looked up as 0. A cell that is not found or is of another type gives null
    // and so an empty source; without a cell getter at the root the cell is null too, but the
    // state stays undefined.
    if (auto* getter = dynamic_cast<DVICellGetter*>(GetRoot())) {
        m_pCell = dynamic_cast<CDataCellSpecType*>(
            getter->GetCellById(DvReadInt(element, dvkey::kCellId).value_or(0)));
        if (!m_pCell)
            m_State = DV_STATE_EMPTY_SOURCE;
    }
    m_Description = DvReadText(element, dvkey::kDescription).value_or(QString());
    const Json::Value& scale = DvMember(element, dvkey::kScale);
    const double from = DvReadDouble(scale, dvkey::kMin).value_or(0);
    const double to = DvReadDouble(scale, dvkey::kMax).value_or(1);
    m_ValueAxis.SetRange(from, to);
    // Only the compact plot uses this step. Without a stored one it is a tenth of the range, 2 for
    // an axis from 0 to 20, and the absolute value keeps it positive when the limits are reversed.
    if (GetStyleCompact())
        m_ValueStep = DvReadDouble(scale, dvkey::kStep).value_or(std::fabs(to - from) / 10);
    return true;
}

double DVGraphSpec::GetDataTime() {
    if (!m_pCell)
        return -DBL_MAX;
    if (GetStyleDataSource() == 2)
        return GetThrottledTime(GetStyleRtRldIntDynSec());
    double t = 0;
    return m_pCell->ReadModifiedTime(t) ? t : -DBL_MAX;
}

int DVGraphSpec::UpdateData(bool force) {
    if (!HasNewData(force)) {
        SetReadState(kReady);
        return 1;
    }
    SetReadState(kReading);
    std::lock_guard lock(m_DataLock);
    if (GetStyleDataSource() == 2) {
        if (!IsPending()) {
            const DVDataState s = DvRequestLiveRecord(*this, m_pCell);
            // The lines on display stay until the answer arrives, so waiting must not replace
            // their state: after OK it remains OK and the plot is still drawn. Any other outcome
            // is shown at once.
            if (s != DV_STATE_WAITING_REAL_TIME || m_State == DV_STATE_UNDEFINED)
                m_State = s;
        }
    } else {
        LoadFromDatabase();
    }
    SetReadState(kReady);
    return 1;
}

// Members are set only after the last point of failure, so false leaves the stored spectrum
// untouched. Lines are taken to be in detection 1, and conversion is skipped when the units agree
// and the view wants detection 1 as well.
bool DVGraphSpec::TakeLines(std::vector<double>&& lines, const k220::PhysicalUnit& from, double time,
                            double f0, double df) {
    const int unitSource = GetStyleUnitSource();
    const k220::PhysicalUnit view = GetCellUnit(m_pCell, unitSource);
    const int detection = GetCellViewDetect(m_pCell, unitSource);
    if (k220::UnitsDiffer(from, view) || detection != 1) {
        if (!UnitsCompatible(from, view, true))
            return false;
        // The conversion works on the stored line form.
        std::vector<DynSample> items(lines.size());
        // Converted lines pass through float, so they carry no more than float precision; lines
        // that need no conversion keep their doubles.
        for (size_t i = 0; i < lines.size(); ++i)
            items[i] = DynSample{float(lines[i]), 0};
        if (!ConvertSpectrumLines(items.data(), int(items.size()), f0, df, from, 1, view, detection))
            return false;
        for (size_t i = 0; i < lines.size(); ++i)
            lines[i] = items[i].value;
    }
    m_Time = time;
    m_FreqUnit = k220::UnitHz;
    m_ValueUnit = view;
    m_Df = df;
    m_F0 = f0;
    m_Detection = detection;
    m_Lines = std::move(lines);
    return true;
}

void DVGraphSpec::LoadFromDatabase() {
    // Old lines go before anything is tested, so none of the exits below can leave them beside an
    // error state.
    m_State = DV_STATE_UNDEFINED;
    ClearSpectrum();
    if (!m_pCell) {
        m_State = DV_STATE_EMPTY_SOURCE;
        return;
    }
    int id = 0;
    DynRecordHeader hdr{};
    std::vector<DynSample> samples;
    // An id of 0 or less counts as no record and ends as a source error, unlike a record that
    // loads without samples.
    if (!m_pCell->GetLastRecordId(id) || id <= 0 || !m_pCell->LoadDynRecord(id, hdr, samples)) {
        m_State = DV_STATE_SOURCE_ERROR;
        return;
    }
    // The lines are those the reader handed out: a packed record's header may count otherwise.
    if (samples.empty()) {
        m_State = DV_STATE_NO_DATA;
        return;
    }
    std::vector<double> lines(samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
        lines[i] = samples[i].value;
    // Zoom serves as the frequency of the first line and DataStep as the distance between lines;
    // the frequency axis is built from these two.
    if (!TakeLines(std::move(lines), m_pCell->GetUnit(), FileTimeToMs(hdr.Time), hdr.Zoom, hdr.DataStep)) {
        m_State = DV_STATE_WRONG_UNIT;
        return;
    }
    m_State = DV_STATE_OK;
}

int DVGraphSpec::OnDynDataReady(uint64_t) {
    std::lock_guard lock(m_DataLock);
    ClearSpectrum();
    I_Db* db = m_pCell ? m_pCell->GetDb() : nullptr;
    // The missing cell is tested first: db is null in that case too, and the state would otherwise
    // be an unknown error.
    if (!m_pCell)
        m_State = DV_STATE_EMPTY_SOURCE;
    else if (!db)
        m_State = DV_STATE_UNKNOWN_ERROR;
    else {
        // Stays false unless the call sets it, and the amplitude spectrum is then the one read.
        bool complex = false;
        db->MeasureNowResultHasPhase(m_pCell, complex);
        LoadLiveSpectrum(complex);
    }
    return 1;
}

// Uses the cell and its database without testing them; OnDynDataReady has checked both and holds
// the lock.
void DVGraphSpec::LoadLiveSpectrum(bool complex) {
    I_Db* db = m_pCell->GetDb();
    int32_t code = 0;
    DynRecordHeader hdr{};
    k220::PhysicalUnit unit{};
    std::vector<uint8_t> payload;
    const bool read = complex ? db->GetMeasureNowPhaseSpectrum(m_pCell, code, hdr, unit, payload)
                              : db->GetMeasureNowAmplitudeSpectrum(m_pCell, code, hdr, unit, payload);
    if (!read) {
        m_State = DV_STATE_READING_FAILED;
        return;
    }
    const DVDataState s = OnlineCodeToDataState(code);
    // An ICP error still comes with lines worth drawing, so it goes on like OK; other results end
    // here with the spectrum empty.
    if (s != DV_STATE_OK && s != DV_STATE_ICP_ERROR) {
        m_State = s;
        return;
    }
    // The count is what the payload holds, never the header's word alone.
    std::vector<double> lines;
    if (complex) {
        std::vector<PhaseSample> items = ItemsOf<PhaseSample>(payload, 9);
        // The header can only shorten the list. With 400 items in the payload, a count of 300
        // keeps 300, a count of 500 keeps 400, and a negative count keeps none.
        if (items.size() > size_t(std::max(hdr.ItemCount, 0)))
            items.resize(size_t(std::max(hdr.ItemCount, 0)));
        if (!items.empty()) {
            const int unitSource = GetStyleUnitSource();
            const k220::PhysicalUnit view = GetCellUnit(m_pCell, unitSource);
            const int detection = GetCellViewDetect(m_pCell, unitSource);
            if ((k220::UnitsDiffer(unit, view) || detection != 1) &&
                (!UnitsCompatible(unit, view, true) ||
                 !ConvertComplexLines(items.data(), int(items.size()), hdr.Zoom, hdr.DataStep, unit, 1, view,
                                      detection))) {
                m_State = DV_STATE_WRONG_UNIT;
                return;
            }
            // Only amplitudes are kept for drawing; the phases end with this function.
            for (const PhaseSample& item : items)
                lines.push_back(item.amplitude);
            unit = view; // converted already
        }
    } else {
        std::vector<DynSample> items = ItemsOf<DynSample>(payload, 5);
        if (items.size() > size_t(std::max(hdr.ItemCount, 0)))
            items.resize(size_t(std::max(hdr.ItemCount, 0)));
        for (const DynSample& item : items)
            lines.push_back(item.value);
    }
    // Reached with a payload shorter than one item or a header count of 0 or less.
    if (lines.empty()) {
        m_State = DV_STATE_NO_DATA;
        return;
    }
    if (!TakeLines(std::move(lines), unit, FileTimeToMs(hdr.Time), hdr.Zoom, hdr.DataStep)) {
        m_State = DV_STATE_WRONG_UNIT;
        return;
    }
    m_State = (m_State == DV_STATE_UNDEFINED || m_State == DV_STATE_WAITING_REAL_TIME) ? DV_STATE_OK : s;
}

CScale DVGraphSpec::GetFrequencyAxis() const {
    // The empty case is separate because size() - 1 is unsigned and would wrap to a huge number.
    // 401 lines at a step of 2.5 from 100 span 400 * 2.5 = 1000, so the axis runs from 100 to
    // 1100; a single line has no span.
    const double span = m_Lines.empty() ? 0 : double(m_Lines.size() - 1) * m_Df;
    return CScale(m_F0, m_F0 + span);
}

DvRecordPlot DVGraphSpec::SpectrumPlot() const {
    DvRecordPlot plot;
    // The plot borrows the lines and does not copy them, so it must be used while the lock is held
    // and before m_Lines changes.
    plot.values = m_Lines.data();
    plot.count = int(m_Lines.size());
    plot.step = m_Df;
    plot.start = m_F0;
    plot.valueRange = m_ValueAxis;
    plot.xRange = GetFrequencyAxis();
    plot.time = m_Time;
    return plot;
}

int DVGraphSpec::DrawContent(Dc* dc, const RECT* area) {
    if (!dc || !area)
        return 0;
    std::lock_guard lock(m_DataLock);
    platform::ui::DcStateGuard guard(*dc);
    // The compact form handles its own states, so it branches off before the overlay and the
    // badge.
    if (GetStyleCompact())
        return DrawCompact(dc, *area);
    if (m_State != DV_STATE_OK && m_State != DV_STATE_ICP_ERROR) {
        DrawStatusOverlay(dc, *area);
        return 1;
    }
    const DvRecordPlotStyle style = DvReadRecordPlotStyle(*this);
    DvRecordPlot plot = SpectrumPlot();
    plot.caption = FormatUnitLabel(m_ValueUnit, m_Detection, true);
    plot.description = m_Description;
    plot.legend = GetStyleDispLegend();
    plot.gridWidth = style.borderSize;
    DvDrawRecordPlot(dc, *area, plot, style, true, &m_LastPlaces);
    DrawDataSourceBadge(dc, *area, 3, 1);
    // Drawn last so that it lies over the plot; an ICP error reaches this point with its lines
    // already drawn.
    DrawStatusOverlay(dc, *area);
    return 1;
}

void DVGraphSpec::DrawStatusOverlay(Dc* dc, const RECT& area) {
    DvDrawStateOrNoData(dc, area, DvReadRecordPlotStyle(*this), m_State, !m_Lines.empty());
}

int DVGraphSpec::DrawCompact(Dc* dc, const RECT& area) {
    const DvRecordPlotStyle style = DvReadRecordPlotStyle(*this);
    // Here the state's text takes the place of the plot, whereas the full form uses the overlay.
    if (m_State != DV_STATE_OK && m_State != DV_STATE_ICP_ERROR) {
        DrawTextCentredInRect(dc, GetDataStateText(m_State), area, style.color, style.font, 0);
        return 1;
    }
    DvRecordPlot plot = SpectrumPlot();
    // Unit first, then detection in parentheses.
    const QString valueText =
        UnitToText(m_ValueUnit) + QStringLiteral(" (") + GetDetectionText(m_Detection) + QLatin1Char(')');
    DvDrawCompactRecordPlot(dc, area, plot, style, m_ValueStep, valueText, UnitToText(m_FreqUnit));
    return 0;
}
