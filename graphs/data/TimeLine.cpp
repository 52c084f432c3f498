/*
 * Serves one time record as a curve: it turns axis positions into sample indexes, measures the
 * samples at points and over bands, and builds the texts and labels that go with the curve. Most
 * measurements take the same path: GetXSpacing gives the step in the axis unit, GetValues copies
 * the converted samples and reloads them when they are freed or stale, and the index helpers at
 * the top do the arithmetic. The record is borrowed, while the labels and the lazily made spectrum
 * belong to the line. LabelsLoaded ties RebuildLabels to later saves and deletions.
 */
#include "graphs/data/TimeLine.h"

#include "core/DateTimeText.h"
#include "core/NumberText.h"
#include "core/NumericUtils.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrUnits.h"
#include "database/I_Db.h"
#include "graphs/data/BufferTime.h"
#include "graphs/data/Cursor.h"
#include "graphs/data/RecordLineCommon.h"
#include "graphs/data/SpecCalc.h"
#include "graphs/overlays/MovableLabel.h"
#include "model/cells/DataCell.h"
#include "model/cells/GraphParams.h"
#include "model/cells/Labels.h"
#include "model/tree/Branch.h"
#include "model/tree/TreePaths.h"
#include "settings/UserGlobalSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

namespace {

// Sample positions are clamped in double before they become an int.
double ClampPosition(double t, int32_t count) {
    return std::clamp(t, -2.0, static_cast<double>(count) + 1.0);
}

// Rounds toward zero, then steps up once the fraction exceeds the threshold. With 0.05, position
// 3.04 gives 3 and 3.06 gives 4; with 0.95, 3.94 gives 3 and 3.96 gives 4. The result lies in -2
// .. count + 1, so it is not yet a valid array index.
int32_t BoundIndex(double t, int32_t count, double threshold) {
    t = ClampPosition(t, count);
    const double whole = std::trunc(t);
    auto index = static_cast<int32_t>(whole);
    if (t - whole > threshold)
        ++index;
    return index;
}

} // namespace

// The small tolerance keeps a sample in the band when the division by the step lands slightly past
// it: 7.0001 still starts at 7, while 7.5 starts at 8.
int32_t TimeLowerIndex(double t, int32_t count) {
    return BoundIndex(t, count, 0.05);
}

// The mirror of the lower bound: 6.9999 still ends at 7, while 7.5 also ends at 7 because sample 8
// lies beyond the band.
int32_t TimeUpperIndex(double t, int32_t count) {
    return BoundIndex(t, count, 0.95);
}

// NaN is rejected first because the clamp would pass it on to the integer conversion. Between
// samples the value is linear: samples 2 and 4 at indexes 1 and 2 give 3 at t = 1.5. A position
// more than 0.05 past the last sample has no right neighbour and gives 0.
double TimeSampleAt(const float* samples, int32_t count, double t) {
    if (!samples || count <= 0 || std::isnan(t))
        return 0.0;
    t = ClampPosition(t, count);
    const double whole = std::trunc(t);
    const auto i = static_cast<int32_t>(whole);
    const double f = t - whole;
    auto at = [&](int32_t k) { return k >= 0 && k < count; };
    if (f < 0.05)
        return at(i) ? samples[i] : 0.0;
    if (f > 0.95)
        return at(i + 1) ? samples[i + 1] : 0.0;
    if (!at(i) || !at(i + 1))
        return 0.0;
    return samples[i] + (static_cast<double>(samples[i + 1]) - samples[i]) * f;
}

// The grid consists of multiples of dx counted from zero: x = 0.26 with dx = 0.1 becomes 0.3. A
// quotient that overflows skips the rounding, so DBL_MAX simply ends at the upper limit. Clamping
// comes last, so a result at a limit may lie off the grid.
double SnapTimeX(double x, double dx, double from, double to) {
    if (dx != 0.0 && std::isfinite(x / dx))
        x = std::round(x / dx) * dx;
    // std::clamp requires its lower limit not to exceed the upper one.
    if (from > to)
        std::swap(from, to);
    return std::clamp(x, from, to);
}

// Positions are in samples, not axis units. For a = 2.5 and b = 5.5 the band runs from index 3 to
// index 5. On failure value stays 0, which lets GetMarkerValue ignore the result.
bool TimeBandValue(const float* samples, int32_t count, double a, double b, TimeBandMeasure measure,
                   double& value) {
    value = 0.0;
    if (!samples || count <= 0 || std::isnan(a) || std::isnan(b))
        return false;
    if (a > b)
        std::swap(a, b);
    const int32_t lo = TimeLowerIndex(a, count);
    // TimeUpperIndex can return up to count + 1, for example for a band ending exactly at the
    // record's end, so the index is pulled back to the last sample.
    const int32_t hi = std::min(TimeUpperIndex(b, count), count - 1);
    float result = 0.0f;
    float low = 0.0f;
    bool ok = false;
    switch (measure) {
    case TimeBandMeasure::Rms:
        ok = RmsOfRange(samples, count, lo, hi, result);
        break;
    case TimeBandMeasure::Peak:
        ok = FloatRangePeak(samples, count, lo, hi, result);
        break;
    case TimeBandMeasure::PeakToPeak:
        ok = FloatRangeMinMax(samples, count, lo, hi, low, result);
        // result holds the maximum here, and subtracting the minimum turns it into the span. If
        // the range call failed, the difference is discarded below.
        result -= low;
        break;
    }
    if (ok)
        value = result;
    return ok;
}

// For 100 samples, start 10.7 and width 20.9 give first = 10 and last = 30, so samples 10 to 29
// are copied. The sample at last is excluded. A reversed or too short band returns false with band
// empty. Since band is cleared before samples is read, the two must be different vectors.
bool CutAnalysisBand(const std::vector<float>& samples, double start, double width,
                     std::vector<float>& band) {
    band.clear();
    const auto count = static_cast<int32_t>(samples.size());
    if (count <= 0 || std::isnan(start) || std::isnan(width))
        return false;
    const double whole = std::trunc(ClampPosition(start, count));
    // The limits are wide enough for a huge width to reach past the opposite end from any clamped
    // start (-2 + count + 4 lies beyond the last sample), yet small enough for the sum to stay
    // within int range after clamping.
    const double span = std::trunc(std::clamp(width, -static_cast<double>(count) - 4.0, count + 4.0));
    const auto first = static_cast<int32_t>(std::clamp(whole, 0.0, count - 1.0));
    const auto last = static_cast<int32_t>(std::clamp(whole + span, 0.0, count - 1.0));
    const int32_t k = last - first;
    if (k <= 4)
        return false;
    band.assign(samples.begin() + first, samples.begin() + first + k);
    return true;
}

// Works in place: a sample above the held value replaces it, otherwise the held value decays by
// one step. At 1 ms spacing the factor is about 0.808, so 1, 0, 0.5 becomes 1, 0.808, 0.653. The
// hold starts at 0, so leading negative samples come out as 0.
void ApplyDecayingPeakHold(std::vector<float>& samples, double spacingMs) {
    // The constant is 1 / 0.0047 s, the reciprocal of the 4.7 ms time constant, and the division
    // by 1000 brings the spacing to seconds.
    const double decay = std::exp(-212.7659574468085 * spacingMs / 1000.0);
    double held = 0.0;
    for (float& v : samples) {
        const double out = held < v ? static_cast<double>(v) : held * decay;
        v = DoubleToFloatSafe(out);
        held = v;
    }
}

int32_t TimeXUnitCode(const k220::PhysicalUnit& unit) {
    // Row 19 is the second; prefix 5 milli, 4 none.
    if (unit.unit != 19)
        return 0;
    if (unit.prefix == 5)
        return 1;
    if (unit.prefix == 4)
        return 2;
    return 0;
}

// --- The time line of a time record -----------------------------------------------------

namespace {

// A cursor without a spacing counts as a band of zero width.
double MarkerWidth(ICCursor* marker) {
    auto* dynamic = dynamic_cast<CCursorDynamic*>(marker);
    return dynamic ? dynamic->GetSpacing() : 0.0;
}

// The unit in which the record's step and start are taken; GetXSpacing and GetXStart convert from
// it to the axis unit.
const k220::PhysicalUnit kMilliseconds{36, 19, 5, {}, 0};

} // namespace

// Registers as a user of the record; the destructor has to undo this, or the record would keep a
// pointer to a dead object.
CTimeRecLine::CTimeRecLine(CRecTime* record) : Record(record) {
    if (Record)
        Record->AddUser(this);
}

// The labels and the spectrum were both created with a pointer to this line, so they go while it
// still exists. ClearLabels is virtual, but from a destructor it runs this class's version, so a
// derived line must release its own additions itself.
CTimeRecLine::~CTimeRecLine() {
    ClearLabels();
    delete Spectrum;
    Spectrum = nullptr;
    if (Record)
        Record->RemoveUser(this);
}

CBuffer_Time* CTimeRecLine::GetBuffer() {
    return Record ? Record->GetBuffer() : nullptr;
}

CDataCell* CTimeRecLine::GetDataCellOfRecord() {
    return Record ? Record->GetDataCell() : nullptr;
}

CDataCell* CTimeRecLine::GetDataCell() {
    return GetDataCellOfRecord();
}

// With two or more vectors in the graph, all records of one vector share its cell position as
// depth; with fewer, each record uses its own z value.
bool CTimeRecLine::GetZValue(double& z) {
    z = 0.0;
    CBuffer_Time* buffer = GetBuffer();
    if (!Record)
        return false;
    if (buffer && buffer->GetVectorCount() >= 2 && Record->GetVector())
        z = Record->GetVector()->GetCellPosition();
    else
        z = Record->GetZValue();
    return true;
}

// Without an active vector, only a line that has no record counts as active.
bool CTimeRecLine::IsActiveRecord() {
    CBuffer_Time* buffer = GetBuffer();
    CTimeRecVector* active = buffer ? buffer->GetActiveVector() : nullptr;
    if (!active)
        return Record == nullptr;
    return active->GetActiveRecord() == Record;
}

// The vector is activated first, and the record is selected inside it only if that succeeded.
bool CTimeRecLine::MakeActiveRecord() {
    CTimeRecVector* vector = Record ? Record->GetVector() : nullptr;
    return ActivateRecordVector(GetBuffer(), vector) && vector->SetCurrentByRecord(Record);
}

bool CTimeRecLine::GetConfirmTime(double& ms) {
    return RecordCellConfirmTime(GetBuffer() != nullptr, GetDataCell(), ms);
}

// Creates the spectrum on first use and hands out the same object afterwards. The line keeps
// ownership, so callers must not delete it or hold it longer than the line.
bool CTimeRecLine::GetSpectrumProvider(IProviderSpecLine*& provider) {
    if (!Spectrum) {
        Spectrum = new (std::nothrow) CSpecLineCalc(this);
        if (!Spectrum) {
            provider = nullptr;
            return false;
        }
        // These defaults are set only on creation, so settings changed later survive further
        // calls.
        Spectrum->SetWindowType(2);
        Spectrum->SetDetectionType(1);
    }
    provider = Spectrum;
    return true;
}

GraphView* CTimeRecLine::GetView() const {
    CBuffer_Time* buffer = Record ? Record->GetBuffer() : nullptr;
    return buffer ? buffer->GetGraphView() : nullptr;
}

// In milliseconds whatever the axis unit. It succeeds even without a record, then with a step of
// 0, so callers that divide by it must check.
bool CTimeRecLine::GetRawStep(double& stepMs) {
    stepMs = Record ? Record->GetDataStep() : 0.0;
    return true;
}

bool CTimeRecLine::GetRawStart(double& startMs) {
    startMs = Record ? Record->GetZoom() : 0.0;
    return true;
}

// Fills the argument and also returns it, which lets callers use the call inside an expression.
// Without a record the unit is a default one.
k220::PhysicalUnit CTimeRecLine::GetXUnit(k220::PhysicalUnit& unit) {
    unit = k220::PhysicalUnit{};
    if (Record)
        Record->GetTimeUnit(unit);
    return unit;
}

// A step of 0.5 ms becomes 0.0005 on an axis in seconds. The conversion works on a local copy, so
// spacing stays 0 when the units do not convert. A step of 0 still returns true, hence the
// separate dx checks in the callers.
bool CTimeRecLine::GetXSpacing(double& spacing) {
    spacing = 0.0;
    if (!Record)
        return false;
    k220::PhysicalUnit unit;
    GetXUnit(unit);
    double step = Record->GetDataStep();
    if (!ConvertUnitValue(step, kMilliseconds, unit))
        return false;
    spacing = step;
    return true;
}

// Takes the start through the virtual GetRawStart, so a derived line can shift its axis by
// overriding that alone.
bool CTimeRecLine::GetXStart(double& start) {
    start = 0.0;
    if (!Record)
        return false;
    k220::PhysicalUnit unit;
    GetXUnit(unit);
    double x0 = 0.0;
    GetRawStart(x0);
    if (!ConvertUnitValue(x0, kMilliseconds, unit))
        return false;
    start = x0;
    return true;
}

bool CTimeRecLine::GetXRange(CScale& scale) {
    double x0 = 0.0;
    double dx = 0.0;
    if (!Record || !GetXSpacing(dx) || !GetXStart(x0))
        return false;
    scale.from = x0;
    // The range ends one step past the last sample: 1000 samples of 0.5 ms from 0 give 0 to 500,
    // while the last sample sits at 499.5.
    scale.to = x0 + double(Record->GetDataLength()) * dx;
    return true;
}

bool CTimeRecLine::SnapX(const CScale& scale, double& x) {
    double dx = 0.0;
    if (!GetXSpacing(dx))
        return false;
    x = SnapTimeX(x, dx, scale.from, scale.to);
    return true;
}

// Delivers a private copy of the whole sample block on each call, so take it once and reuse it
// where several values are needed. On failure values is empty.
bool CTimeRecLine::GetValues(std::vector<float>& values) {
    values.clear();
    CBuffer_Time* buffer = GetBuffer();
    if (!Record || !buffer)
        return false;
    const k220::PhysicalUnit display = buffer->GetRecordValueUnit();
    const int offsetMode = buffer->GetOffsetMode();
    const int cor = buffer->GetCorrelationMode();
    // The held samples were converted for one unit, offset mode and correlation mode. If the graph
    // now asks for another combination, or the memory was freed, they must be converted again
    // before the copy.
    if (!k220::UnitsEqual(display, Record->GetSampleUnit()) || offsetMode != Record->GetOffsetMode() ||
        cor != Record->GetCorrelationMode() || !IsLoaded()) {
        if (!Record->LoadSamples())
            return false;
    }
    void* block = nullptr;
    uint64_t size = 0;
    if (!GetData(block, size) || !block)
        return false;
    // The size is in bytes. The block handed out by GetData belongs to this method, which
    // therefore frees it after copying.
    values.assign(static_cast<const float*>(block), static_cast<const float*>(block) + size / sizeof(float));
    std::free(block);
    return true;
}

bool CTimeRecLine::LoadData() {
    // The spectrum was computed from the samples being replaced, so it is dropped before the load.
    ResetSpectrum();
    return Record && Record->LoadSamples();
}

void CTimeRecLine::ResetSpectrum() {
    if (Spectrum)
        Spectrum->Reset();
}

// Without correlation the range comes from the record's stored extremes and needs no samples:
// minimum -2, maximum 3, DC 1 and factor 10 give -10 to 40. With correlation those extremes do not
// describe the curve, so the limits of the converted samples are used.
bool CTimeRecLine::GetYRange(CScale& scale) {
    CBuffer_Time* buffer = GetBuffer();
    CDataCell* cell = GetDataCell();
    if (!Record || !buffer || !cell)
        return false;
    double factor = 1.0;
    double offset = 0.0;
    int32_t order = 0;
    if (!k220::GetUnitConversionWithIntegration(cell->GetUnit(), buffer->GetRecordValueUnit(), factor, offset,
                                                order))
        return false;
    const int cor = buffer->GetCorrelationMode();
    if (cor != 0) {
        // The limits are valid only for the correlation mode the samples were last converted with,
        // so a different mode forces a load first.
        if (Record->GetCorrelationMode() != cor && !Record->LoadSamples())
            return false;
        scale.from = Record->GetMinValue();
        scale.to = Record->GetMaxValue();
        return true;
    }
    // Offset mode 1 shows the signal without its DC part, so nothing is added back.
    const double dc = buffer->GetOffsetMode() == 1 ? 0.0 : Record->GetHeader().Header.DC_A;
    scale.from = (Record->GetMin1() + dc) * factor + offset;
    scale.to = (Record->GetMax1() + dc) * factor + offset;
    return true;
}

// Answers only for a marker of mode 9. It returns true even when the band holds no usable samples,
// so callers must check that minMax has its two entries, minimum first.
bool CTimeRecLine::GetRangeMinMax(ICCursor* marker, std::vector<float>& minMax) {
    minMax.clear();
    double dx = 0.0;
    std::vector<float> s;
    if (!marker || marker->GetMode() != 9 || !GetXSpacing(dx) || dx == 0.0 || !GetValues(s))
        return false;
    double a = marker->GetPosition() / dx;
    double b = (marker->GetPosition() + MarkerWidth(marker)) / dx;
    if (a > b)
        std::swap(a, b);
    const auto n = static_cast<int32_t>(s.size());
    float lo = 0.0f;
    float hi = 0.0f;
    if (FloatRangeMinMax(s.data(), n, TimeLowerIndex(a, n), TimeUpperIndex(b, n), lo, hi)) {
        minMax.push_back(lo);
        minMax.push_back(hi);
    }
    return true;
}

double CTimeRecLine::GetValueAt(double x) {
    double dx = 0.0;
    std::vector<float> s;
    if (!GetXSpacing(dx) || dx == 0.0 || !GetValues(s))
        return 0.0;
    return TimeSampleAt(s.data(), static_cast<int32_t>(s.size()), x / dx);
}

// The marker's mode selects the measure: a single value for 1 and 7, RMS for 4, peak for 8, peak
// to peak for 9. Unknown modes and failed measurements both give 0, so 0 is no proof of a measured
// value.
double CTimeRecLine::GetMarkerValue(ICCursor* marker) {
    double dx = 0.0;
    double x0 = 0.0;
    std::vector<float> s;
    if (!marker || !GetXSpacing(dx) || dx == 0.0 || !GetValues(s))
        return 0.0;
    GetXStart(x0);
    const auto n = static_cast<int32_t>(s.size());
    // Marker positions are on the axis, so the start is taken off before dividing by the step:
    // position 12 with start 2 and step 0.5 is sample 20.
    const double p = marker->GetPosition() - x0;
    double value = 0.0;
    switch (marker->GetMode()) {
    case 1:
    case 7:
        return TimeSampleAt(s.data(), n, p / dx);
    case 4:
        TimeBandValue(s.data(), n, p / dx, (p + MarkerWidth(marker)) / dx, TimeBandMeasure::Rms, value);
        return value;
    case 8:
        TimeBandValue(s.data(), n, p / dx, (p + MarkerWidth(marker)) / dx, TimeBandMeasure::Peak, value);
        return value;
    case 9:
        TimeBandValue(s.data(), n, p / dx, (p + MarkerWidth(marker)) / dx, TimeBandMeasure::PeakToPeak,
                      value);
        return value;
    default:
        return 0.0;
    }
}

bool CTimeRecLine::GetRangeRms(double from, double to, double& value) {
    value = 0.0;
    double dx = 0.0;
    std::vector<float> s;
    if (!GetXSpacing(dx) || dx == 0.0 || !GetValues(s))
        return false;
    return TimeBandValue(s.data(), static_cast<int32_t>(s.size()), from / dx, to / dx, TimeBandMeasure::Rms,
                         value);
}

bool CTimeRecLine::GetRangePeak(double from, double to, double& value) {
    value = 0.0;
    double dx = 0.0;
    std::vector<float> s;
    if (!GetXSpacing(dx) || dx == 0.0 || !GetValues(s))
        return false;
    return TimeBandValue(s.data(), static_cast<int32_t>(s.size()), from / dx, to / dx, TimeBandMeasure::Peak,
                         value);
}

bool CTimeRecLine::GetOverallRms(double& value) {
    value = 0.0;
    double dx = 0.0;
    if (!Record || !GetXSpacing(dx))
        return false;
    // The end position equals the sample count once divided by the step; TimeBandValue clips it to
    // the last sample.
    return GetRangeRms(0.0, double(Record->GetDataLength()) * dx, value);
}

QString CTimeRecLine::GetXUnitText() {
    k220::PhysicalUnit unit;
    return UnitToText(GetXUnit(unit));
}

// A correlation is a ratio without a physical unit, hence the plain letter.
QString CTimeRecLine::GetYAxisText() {
    CBuffer_Time* buffer = GetBuffer();
    if (buffer && buffer->GetCorrelationMode() != 0)
        return QStringLiteral("R");
    return Record ? UnitToText(Record->GetSampleUnit()) : QString();
}

// --- texts ---

namespace {

// The note on the autocorrelation shown, by the view's raw "Cor".
QString AutocorrelationNote(int cor) {
    const QString name = g_strCommon.Display_Autocorrelation;
    // Zero and codes above 5 give an empty text, which the caller leaves out; a negative code is
    // shown with a question mark, such as "? -1".
    switch (cor) {
    case 1:
        return QStringLiteral("%1: %2").arg(name, QStringLiteral("Ipp_Normal"));
    case 2:
        return QStringLiteral("%1: %2").arg(name, QStringLiteral("Ipp_Biased"));
    case 3:
        return QStringLiteral("%1: %2").arg(name, QStringLiteral("Ipp_Unbiased"));
    case 4:
    case 5:
        return name;
    default:
        return cor < 0 ? QStringLiteral("%1: ? %2").arg(name).arg(cor) : QString();
    }
}

} // namespace

// The measured values appear only when a visible range is passed and correlation is off. Each one
// copies the samples again, up to four times when zoomed.
QString CTimeRecLine::GetInfoText(const CScale* shown) {
    QStringList items;
    CBuffer_Time* buffer = GetBuffer();
    const QString yText = GetYAxisText();
    auto valueItem = [&](const QString& label, double value) {
        items << label + QStringLiteral(" ") + FormatValueText(value, 4) + QStringLiteral(" ") + yText;
    };
    if (shown && buffer && buffer->GetCorrelationMode() == 0) {
        CScale full;
        double value = 0.0;
        if (GetXRange(full)) {
            // Exact comparison is enough to tell an unzoomed view, where the zoom values would
            // only repeat the totals.
            if (shown->from != full.from || shown->to != full.to) {
                if (GetRangeRms(shown->from, shown->to, value))
                    valueItem(g_strCommon.ZOOMTOT, value);
                if (GetRangePeak(shown->from, shown->to, value))
                    valueItem(g_strCommon.ZOOMZeroP, value);
            }
            if (GetRangeRms(full.from, full.to, value))
                valueItem(g_strCommon.TOT, value);
            if (GetRangePeak(full.from, full.to, value))
                valueItem(g_strCommon.TOTZeroP, value);
        }
    }
    if (const QString speed = SpeedItemText(Record ? Record->GetSpeed() : DBL_MAX); !speed.isEmpty())
        items << speed;
    QString linear;
    // The linear speed and the correlation note only accompany other items and never stand alone.
    // With correlation on in the buffer, that means they need a speed item.
    if (Record && !items.isEmpty() && Record->GetLinearSpeedText(linear))
        items << linear;
    const GraphView* view = GetView();
    if (view && !items.isEmpty()) {
        const QString note = AutocorrelationNote(view->Cor);
        if (!note.isEmpty())
            items << note;
    }
    return items.join(QStringLiteral("; "));
}

QString CTimeRecLine::GetLegendText(bool noMilliseconds) {
    (void)noMilliseconds;
    CBuffer_Time* buffer = GetBuffer();
    CDataCell* cell = GetDataCell();
    QString text;
    // With several vectors the record's own text would not tell the curves apart, so the path of
    // the cell below a chosen anchor goes in front.
    if (buffer && cell && buffer->GetVectorCount() >= 2) {
        std::vector<CDataCell*> cells;
        for (CTimeRecVector* vector : buffer->GetVectors())
            cells.push_back(vector ? vector->GetCell() : nullptr);
        I_DB_TreeItem* anchor = LegendAnchor(cell, cells);
        text = anchor ? anchor->GetName() + QStringLiteral("\\") + cell->GetRelativePath(anchor)
                      : cell->GetName();
        text += QStringLiteral(";   ");
    }
    const int kind = Record && Record->GetVector() ? Record->GetVector()->RecordOrderKind() : 1;
    switch (kind) {
    case 2:
        // Positions count from zero and are shown from one; the upper limit keeps the increment
        // within 32 bits.
        if (Record && Record->GetPosition() >= 0 && Record->GetPosition() < INT32_MAX)
            text += FormatIntGrouped(int32_t(Record->GetPosition() + 1));
        break;
    case 3: {
        const k220::PhysicalUnit unit = ProgramSpeedUnit();
        const double v = GetSpeedInUnit(unit);
        // DBL_MAX is how GetSpeedInUnit reports a missing speed; such a record gets no speed text.
        if (v > 0.0 && v < DBL_MAX)
            text += FormatValueText(v, g_UserGlobalSettings.ValPrec) + QStringLiteral(" ") + UnitToText(unit);
        break;
    }
    default:
        text += FormatFileTimeMs(Record ? Record->GetHeader().Header.Time : 0);
        break;
    }
    return text;
}

QString CTimeRecLine::GetTimeText() {
    CBuffer_Time* buffer = GetBuffer();
    if (!buffer || !Record || buffer->GetViewType() != 3)
        return QString();
    const QString time = FormatFileTimeMs(Record->GetHeader().Header.Time);
    if (buffer->GetVectorCount() < 2)
        return time;
    CDataCell* cell = GetDataCell();
    return (cell ? GetTreeItemPath(cell, true) : QString()) + QStringLiteral("   ") + time;
}

// Both AddLabel and DescribeLabelLine use this code, so a changed mapping affects new labels and
// the description used to load and save them alike.
int CTimeRecLine::GetValueKind() {
    CBuffer_Time* buffer = GetBuffer();
    switch (buffer ? buffer->GetViewType() : 0) {
    case 1:
    case 2:
    case 3:
    case 7:
        return 1;
    case 4:
        return 3;
    default:
        return 0;
    }
}

// The display value of a raw zero plus DC: DC 0.5 with factor 10 and no unit offset gives 5. In
// offset mode 1 only the unit offset remains, in step with GetYRange.
bool CTimeRecLine::GetOffsetValue(double& offset) {
    offset = 0.0;
    CBuffer_Time* buffer = GetBuffer();
    CDataCell* cell = GetDataCell();
    if (!Record || !buffer || !cell)
        return false;
    double factor = 1.0;
    double unitOffset = 0.0;
    int32_t order = 0;
    if (!k220::GetUnitConversionWithIntegration(cell->GetUnit(), buffer->GetRecordValueUnit(), factor,
                                                unitOffset, order))
        return false;
    offset =
        buffer->GetOffsetMode() == 1 ? unitOffset : Record->GetHeader().Header.DC_A * factor + unitOffset;
    return true;
}

// A band cursor (modes 4, 7, 8, 9) limits the analysis to its band; otherwise the whole record is
// used. A band of 4 samples or fewer fails instead of falling back to the whole record. spacingMs
// stays in milliseconds, although the band is cut in axis units.
bool CTimeRecLine::GetAnalysisSamples(std::vector<float>& samples, double& spacingMs) {
    samples.clear();
    GetRawStep(spacingMs);
    CBuffer_Time* buffer = GetBuffer();
    auto* cursor = dynamic_cast<CCursorDynamic*>(buffer ? buffer->GetCursor() : nullptr);
    // Mode 0 stands for the absence of a dynamic cursor, so cursor is non-null inside the band
    // branch.
    const int mode = cursor ? cursor->GetMode() : 0;
    if (mode == 4 || mode == 7 || mode == 8 || mode == 9) {
        double dx = 0.0;
        double x0 = 0.0;
        std::vector<float> all;
        if (!GetXSpacing(dx) || dx == 0.0 || !GetXStart(x0) || !GetValues(all))
            return false;
        if (!CutAnalysisBand(all, (cursor->GetPosition() - x0) / dx, cursor->GetSpacing() / dx, samples))
            return false;
    } else if (!GetValues(samples)) {
        return false;
    }
    CDataCell* cell = GetDataCell();
    // Applied after the cut, so the hold starts afresh at the band's first sample. It changes only
    // this copy, not the curve on display.
    if (cell && cell->IsVornic())
        ApplyDecayingPeakHold(samples, spacingMs);
    return true;
}

bool CTimeRecLine::GetKeyphasorMarks(std::vector<int32_t>& marks) {
    marks.clear();
    if (!Record)
        return false;
    // The marks are read only once the samples are in memory, so a freed block is loaded first.
    if (!IsLoaded() && !LoadData())
        return false;
    marks = Record->GetKeyphasorMarks();
    return true;
}

// DBL_MAX means no speed and must be checked before the result is used. A record speed of 25 Hz
// gives 1500 in revolutions per minute. If the units do not convert, the number in hertz is
// returned unchanged.
double CTimeRecLine::GetSpeedInUnit(const k220::PhysicalUnit& unit) {
    if (!Record)
        return DBL_MAX;
    const double hz = Record->GetSpeed();
    if (hz < 0.0 || hz >= DBL_MAX)
        return DBL_MAX;
    double factor = 1.0;
    double offset = 0.0;
    if (!k220::GetUnitConversion(k220::UnitHz, unit, factor, offset)) {
        factor = 1.0;
        offset = 0.0;
    }
    return hz * factor + offset;
}

int CTimeRecLine::GetSampleCount() {
    // -1 tells a missing record from one with no samples.
    return Record ? Record->GetDataLength() : -1;
}

// --- labels ---

void CTimeRecLine::ClearLabels() {
    // The line owns its labels. LabelsLoaded is left as it is, because DeleteUserLabels needs it
    // afterwards to decide how the stored copies are removed.
    for (CMovableLabel* label : Labels)
        delete label;
    Labels.clear();
}

bool CTimeRecLine::ShowsStoredLabels() const {
    return ShowsStoredUserLabels(GetView());
}

// The description points at Labels rather than copying it, so it is built afresh for each load or
// save and must not outlive the line.
RecordLabelLine CTimeRecLine::DescribeLabelLine() {
    CBuffer_Time* buffer = GetBuffer();
    RecordLabelLine line =
        DescribeRecordLabelLine(GetDataCell(), Record ? Record->GetId() : 0, GetValueKind(), &Labels, this,
                                buffer ? buffer->GetRecordValueUnit() : k220::PhysicalUnit{});
    k220::PhysicalUnit xUnit;
    line.DisplayXCode = TimeXUnitCode(GetXUnit(xUnit));
    line.TimeAxis = true;
    return line;
}

bool CTimeRecLine::RebuildLabels() {
    // Cleared before anything can fail, so that a save after a failed rebuild does not treat
    // stored labels as deleted by the user.
    LabelsLoaded = false;
    if (!GetBuffer() || !GetDataCell() || !Record) {
        ClearLabels();
        return false;
    }
    const bool shown = ShowsStoredLabels();
    // Hidden stored labels are not read; a later save then keeps them.
    if (!LoadRecordLabels(DescribeLabelLine(), shown, LabelsLoaded))
        return false;
    // False therefore also means that the labels are merely hidden, not only that loading failed.
    return shown;
}

std::vector<CMovableLabel*>* CTimeRecLine::GetLabelList() {
    return &Labels;
}

bool CTimeRecLine::HasUserLabels() {
    return std::any_of(Labels.begin(), Labels.end(), [](const CMovableLabel* l) {
        return l && l->m_LabelType == CMovableLabel::kUserLabel;
    });
}

// Returns 1 even when the save is skipped for want of a buffer, cell or record.
int CTimeRecLine::SaveLabels() {
    if (GetBuffer() && GetDataCell() && Record)
        SaveRecordLabels(DescribeLabelLine(), LabelsLoaded);
    return 1;
}

bool CTimeRecLine::AddLabel(const QString& text, double dx, double dy, int userAnchor, double x, double y) {
    // The line owns the new label from here on, and the generated identifier keeps it distinct
    // from others with the same text.
    auto* label = new CMovableLabelDyn(this);
    label->Setup(CreateGuidString(), text, dx, dy, x, y, userAnchor ? 1 : 2, CMovableLabel::kUserLabel,
                 GetValueKind());
    Labels.push_back(label);
    return SaveLabels() != 0;
}

bool CTimeRecLine::DeleteLabel(CMovableLabel* label) {
    if (!label)
        return false;
    // Copied because label may be the very object deleted below. The search goes by identity, so a
    // different object with the same identity also works; the caller's pointer must not be used
    // afterwards.
    const QString title = label->m_Identity;
    auto it = std::find_if(Labels.begin(), Labels.end(),
                           [&](const CMovableLabel* l) { return l && l->m_Identity == title; });
    if (it == Labels.end())
        return false;
    CMovableLabel* found = *it;
    Labels.erase(it);
    delete found;
    RemoveStoredLabels({title});
    SaveLabels();
    return true;
}

// Takes every label in the list, whatever its type. The identities are collected before
// ClearLabels frees the objects, since the stored copies are removed by identity.
bool CTimeRecLine::DeleteUserLabels() {
    std::vector<QString> titles;
    for (const CMovableLabel* l : Labels)
        if (l)
            titles.push_back(l->m_Identity);
    ClearLabels();
    RemoveStoredLabels(titles);
    return SaveLabels() != 0;
}

void CTimeRecLine::RemoveStoredLabels(const std::vector<QString>& titles) {
    // A line that showed the stored labels removes them in its save; one that did not must
    // still drop the labels the user deleted from it, and only those.
    if (!LabelsLoaded && Record)
        RemoveStoredRecordLabels(DescribeLabelLine(), titles);
}
