/*
 * Turns a spectrum record's stored lines into display values and answers the queries the graph
 * makes about them. Most readings take one path: GetCurrentLines fetches the x step and first
 * position, GetValues drops a stale block and loads another, and a numeric helper works on that
 * copy. The block is keyed by unit, detection and y axis type, and a mark set by a rewrite makes
 * it stale as well. Y axis type 3 means the lines are decibels, so some queries go back to linear
 * values first. The later part edits the stored record by loading, changing and storing it whole,
 * and the end sorts labels.
 */
#include "graphs/data/SpecAmplitude.h"

#include "core/NumberText.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrUnits.h"
#include "graphs/common/GraphViewDefaults.h"
#include "graphs/data/BufferSpec.h"
#include "graphs/data/Cursor.h"
#include "graphs/data/NTrendBuffers.h"
#include "graphs/data/NTrendCombined.h"
#include "graphs/data/NTrendProviders.h"
#include "graphs/data/PeakSearch.h"
#include "graphs/data/SpecRecords.h"
#include "graphs/overlays/MovableBand.h"
#include "graphs/overlays/MovableLabel.h"
#include "model/cells/BandQueries.h"
#include "model/cells/BandUnitCodes.h"
#include "model/cells/CellXml.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/DefaultDetectType.h"
#include "model/cells/SeriesHelpers.h"
#include "model/tree/WindowBandwidth.h"
#include "settings/UserGlobalSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Cell types that settle the x unit when the view leaves it open: this one selects code 5, the
// next code 6.
constexpr int32_t kOrderSpectrumType = 29;
constexpr int32_t kCepstrumType = 47;
// Factors from a stored RMS amplitude to detection 2 and, below, detection 3. A sine of RMS 1
// reads 1.414 and 2.828.
constexpr double kSqrt2 = 1.4142135623730951;
constexpr double kTwoSqrt2 = 2.8284271247461903;

// The type of the buffer's first cell; 0 without one.
int32_t FirstCellType(CBuffer_Spec* buffer) {
    // The lock covers the walk through the vectors and is recursive, so a thread that already
    // holds it can still call this.
    std::lock_guard<std::recursive_mutex> lock(buffer->GetLock());
    if (!buffer->GetVectors().empty() && buffer->GetVectors().front()->GetCell())
        return buffer->GetVectors().front()->GetCell()->GetDataType();
    // Without a loaded vector the type comes from the first configured cell, so unit and detection
    // can be settled before data arrives.
    GraphParams* params = buffer->GetParams();
    if (params && params->Cells.GetCount() > 0 && params->Cells[0])
        return params->Cells[0]->DCType;
    return 0;
}

// The width of a band marker: the second position value of a dynamic cursor.
double MarkerWidth(ICCursor* marker) {
    // Any other cursor gives width 0, which shrinks the range of GetMarkerValue to the single
    // position x.
    const auto* dynamic = dynamic_cast<const CCursorDynamic*>(marker);
    return dynamic ? dynamic->GetSpacing() : 0.0;
}

QString MarkerLabel(ICCursor* marker) {
    const auto* dynamic = dynamic_cast<const CCursorDynamic*>(marker);
    return dynamic ? dynamic->GetLabel() : QString();
}

} // namespace

// --- What the amplitude lines are converted for ---

int CBuffer_Spec::GetXUnitCode() {
    // An explicit choice in the view, 1 to 6, wins. Any other value counts as not chosen and lets
    // the cell type decide, then the global setting.
    const GraphView* view = GetGraphView();
    if (view && view->AxeXUnit >= 1 && view->AxeXUnit <= 6)
        return view->AxeXUnit;
    const int32_t type = FirstCellType(this);
    if (type == kOrderSpectrumType)
        return 5;
    if (type == kCepstrumType)
        return 6;
    return ClassifyGlobalUnitQuantity();
}

int CBuffer_Spec::GetDetectionType() {
    // Tested before the view's setting, so a view that asks for detection 2 still gets 1 on this
    // cell type.
    if (FirstCellType(this) == kCepstrumType)
        return 1;
    const GraphView* view = GetGraphView();
    if (view && view->ViewDetectTp >= 1 && view->ViewDetectTp <= 9)
        return view->ViewDetectTp;
    // The default depends on the unit shown, so with no choice in the view a change of unit can
    // change the detection and make converted lines stale.
    return GetDefaultDetectTypeForUnit(GetRecordValueUnit());
}

int CBuffer_Spec::GetBandViewType() {
    // The leading colons pick the free function; without them the name would find this member,
    // which takes no argument.
    return ::GetBandViewType(GetGraphView());
}

// --- The amplitude line ---

CProviderAmplitude::CProviderAmplitude(CRecSpec* record) : CProvideSpecLine(record) {}

CProviderAmplitude::~CProviderAmplitude() {
    FamilyOverlays.clear();
    FamilyThresholdOverlay.reset();
}

CProviderSpecAmplitude::~CProviderSpecAmplitude() {
    // The vector holds plain pointers, so the overlays are deleted one by one. The base destructor
    // runs after this body, so the base part of the provider still exists while they go.
    for (CMovableBand* band : BandOverlays)
        delete band;
    BandOverlays.clear();
}

int CProviderAmplitude::GetCurrentYAxisType() {
    CBuffer_Spec* buffer = GetBuffer();
    return GetAxisYType(buffer ? buffer->GetGraphView() : nullptr);
}

int CProviderAmplitude::GetCurrentDetection() {
    CBuffer_Spec* buffer = GetBuffer();
    return buffer ? buffer->GetDetectionType() : 1;
}

bool CProviderAmplitude::IsCepstrum() {
    // Looks at the record's own cell, whereas GetDetectionType looks at the first cell of the
    // buffer.
    CDataCell* cell = GetDataCell();
    return cell && cell->GetDataType() == kCepstrumType;
}

bool CProviderAmplitude::FillConvertedLines(const float* values, int32_t count, int32_t detection,
                                            int32_t yAxisType, int32_t skipLines) {
    if (!values || count <= 0)
        return false;
    // Allocated with malloc because the block is handed to SetData, and the readers of GetData
    // release what they get with std::free.
    float* block = static_cast<float*>(std::malloc(sizeof(float) * size_t(count)));
    if (!block)
        return false;
    std::memcpy(block, values, sizeof(float) * size_t(count));
    float minimum = FLT_MAX;
    float maximum = -FLT_MAX;
    // Skipped lines stay in the block and are left out of the extremes alone: 9, 1, 4 with
    // skipLines 1 gives 1 to 4. When nothing is left to scan, the maximum stays at -FLT_MAX, which
    // GetYRange reads as no range known.
    for (int32_t i = std::max(skipLines, 0); i < count; ++i) {
        minimum = std::min(minimum, values[i]);
        maximum = std::max(maximum, values[i]);
    }
    DisplayMinimum = minimum;
    DisplayMaximum = maximum;
    // The keys are kept with the block so that IsDisplayDataCurrent can tell a later change of
    // detection or axis.
    ConvertedDetection = detection;
    ConvertedYAxisType = yAxisType;
    SetData(block, sizeof(float) * uint64_t(count));
    ++ConvertedLoads;
    return true;
}

bool CProviderAmplitude::IsDisplayDataCurrent() {
    // The mark is taken before anything else is tested, so it is gone even when the answer is
    // false. A caller that gets false has to release the block, as GetValues does; otherwise the
    // next test could accept the old lines.
    const bool changed = RecordChanged.exchange(0) != 0;
    CBuffer_Spec* buffer = GetBuffer();
    if (!buffer || !Record)
        return false;
    return !changed && k220::UnitsEqual(Record->GetValueUnit(), buffer->GetRecordValueUnit()) &&
           ConvertedDetection == buffer->GetDetectionType() && ConvertedYAxisType == GetCurrentYAxisType();
}

bool CProviderAmplitude::GetValues(std::vector<float>& values) {
    values.clear();
    // Releasing comes first because GetData would otherwise hand out the block converted for the
    // earlier settings.
    if (!IsDisplayDataCurrent())
        Release();
    void* block = nullptr;
    uint64_t size = 0;
    if (!GetData(block, size))
        return false;
    const float* lines = static_cast<const float*>(block);
    // The size is in bytes: 4096 bytes make 1024 lines.
    values.assign(lines, lines + size / sizeof(float));
    // The block from GetData belongs to this caller once the values are copied.
    std::free(block);
    return true;
}

double CProviderAmplitude::GetFirstLineX(CRecSpec* record) {
    if (!record)
        return 0.0;
    const double zoom = record->GetZoom();
    // The start is stored in one base unit and follows the x unit: a start of 10 becomes 600 for
    // codes 2 and 4, and 0.4 for code 5 at speed 25. Speed 0 gives 0 instead of a division by
    // zero.
    switch (GetXUnitCode()) {
    case 2:
    case 4:
        return zoom * 60.0;
    case 5: {
        const double speed = record->GetSpeed();
        return speed == 0 ? 0.0 : zoom / speed;
    }
    default:
        return zoom;
    }
}

bool CProviderAmplitude::GetCurrentLines(std::vector<float>& values, double& first, double& step) {
    step = 0;
    // A step of 0 is refused because a position could not be turned into a line index. On false
    // the outputs may be partly written and must not be used.
    if (!Record || !GetBuffer() || !GetXSpacing(step) || step == 0)
        return false;
    first = GetFirstLineX(Record);
    return GetValues(values) && !values.empty();
}

double CProviderAmplitude::CurrentLinesValueAt(double x, LineReader read) {
    std::vector<float> v;
    double first = 0;
    double step = 0;
    // The 0 returned without lines looks the same as a line of value 0, so a caller that must tell
    // them apart needs GetCurrentLines itself.
    if (!GetCurrentLines(v, first, step))
        return 0.0;
    return read(v.data(), int32_t(v.size()), x, first, step);
}

double CProviderAmplitude::GetValueAt(double x) {
    return CurrentLinesValueAt(x, LineValueAt);
}

bool CProviderAmplitude::IsValueInterpolatedAt(double x) {
    std::vector<float> v;
    double first = 0;
    double step = 0;
    return GetCurrentLines(v, first, step) && IsLineValueInterpolated(int32_t(v.size()), x, first, step);
}

double CProviderAmplitude::GetNearestLineValue(double x) {
    return CurrentLinesValueAt(x, NearestLineValue);
}

bool CProviderAmplitude::IsMarkerValueInterpolated(ICCursor* marker) {
    // The point cursors read the line value at their position (GetMarkerValue).
    const int kind = marker ? marker->GetMode() : 0;
    // A null marker has kind 0 and stops at the first comparison, before its position is read.
    // Kinds 4 to 6 read a range or a band, so they never count as interpolated.
    return kind >= 1 && kind <= 3 && IsValueInterpolatedAt(marker->GetPosition());
}

bool CProviderAmplitude::GetMaximumBetween(double x1, double x2, double& maximum) {
    std::vector<float> v;
    double first = 0;
    double step = 0;
    int32_t lo = 0;
    int32_t hi = 0;
    // The bounds are display positions, turned into line indexes with the same first position and
    // step the lines came with. False means no lines or no range, and the maximum is then not to
    // be used.
    if (!GetCurrentLines(v, first, step) || !LineRangeBetween(x1, x2, first, step, int32_t(v.size()), lo, hi))
        return false;
    return MaximumOfLines(v.data(), int32_t(v.size()), lo, hi, maximum);
}

bool CProviderAmplitude::RmsOfRange(const std::vector<float>& v, int32_t lo, int32_t hi, double& rms) {
    // The lines may be decibels, which can't be squared and summed as they stand, so the axis flag
    // and the unit's reference go along with them.
    const double reference = Record ? k220::GetUnitReferenceValue(Record->GetValueUnit()) : 0.0;
    return RmsOfLines(v.data(), int32_t(v.size()), lo, hi, GetWindowNoiseBandwidth(),
                      GetCurrentYAxisType() == 3, reference, rms);
}

bool CProviderAmplitude::GetRmsBetween(double x1, double x2, double& rms) {
    std::vector<float> v;
    double first = 0;
    double step = 0;
    int32_t lo = 0;
    int32_t hi = 0;
    if (!GetCurrentLines(v, first, step) || !LineRangeBetween(x1, x2, first, step, int32_t(v.size()), lo, hi))
        return false;
    return RmsOfRange(v, lo, hi, rms);
}

double CProviderAmplitude::GetMarkerValue(ICCursor* marker) {
    if (!marker)
        return 0.0;
    const int kind = marker->GetMode();
    const double x = marker->GetPosition();
    // Kinds 1 to 3 read one position, 4 the RMS and 5 the maximum of a range, 6 a named band. With
    // kind 4 at 100 and a spacing of 50 the range is 100 to 150. A range that can't be formed
    // gives 0.
    switch (kind) {
    case 1:
    case 2:
    case 3:
        return GetValueAt(x);
    case 4: {
        double rms = 0;
        return GetRmsBetween(x, x + MarkerWidth(marker), rms) ? rms : 0.0;
    }
    case 5: {
        double maximum = 0;
        return GetMaximumBetween(x, x + MarkerWidth(marker), maximum) ? maximum : 0.0;
    }
    case 6: {
        // The band whose overlay carries the cursor's label as its name.
        std::vector<CMovableBand*>* overlays = GetBandOverlays();
        const QString label = MarkerLabel(marker);
        if (overlays) {
            for (CMovableBand* band : *overlays) {
                // The title is matched and m_Name then serves as the identifier. With equal titles
                // the first overlay wins. A DBL_MAX from the lookup, meaning no value, is passed
                // on as it is.
                if (band && band->m_Title == label)
                    return GetBandValueByGuid(band->m_Name);
            }
        }
        return 0.0;
    }
    default:
        return 0.0;
    }
}

double CProviderAmplitude::GetLocatedPeakValue(double x, double) {
    std::vector<float> v;
    double first = 0;
    double step = 0;
    if (!GetCurrentLines(v, first, step))
        return 0.0;
    const double reference = Record ? k220::GetUnitReferenceValue(Record->GetValueUnit()) : 0.0;
    // Without a positive reference the way back to linear values is undefined, so the lines are
    // then used as shown.
    const bool decibel = GetCurrentYAxisType() == 3 && reference > 0;
    // The peak is estimated on amplitudes, not on their logarithms. With a reference of 1e-6, 120
    // dB becomes 1.0, and the return statement turns 1.0 back into 120. Only the local copy
    // changes, so GetValueAt still reads decibels.
    if (decibel)
        for (float& line : v)
            line = float(std::pow(10.0, line / 20.0) * reference);
    double at = x, amplitude = 0;
    // A peak more than one line away belongs to something else: with a step of 0.5 and x at 50, a
    // peak at 50.6 is rejected and the line value at 50 is returned. An amplitude of 0 or less is
    // rejected on a decibel axis because it has no logarithm.
    if (!LocateSpectrumPeak(v.data(), int32_t(std::min<size_t>(v.size(), INT32_MAX)), step, first,
                            GetWindowNoiseBandwidth(), at, amplitude) ||
        std::abs(at - x) > std::abs(step) || (decibel && !(amplitude > 0)))
        return GetValueAt(x);
    return decibel ? 20.0 * std::log10(amplitude / reference) : amplitude;
}

double CProviderAmplitude::GetWindowNoiseBandwidth() {
    // Without a record the bandwidth is 1, which leaves a sum divided by it unchanged.
    return Record ? ::GetWindowNoiseBandwidthF(Record->GetHeader().Header.FFTWindow) : 1.0;
}

double CProviderAmplitude::GetHarmonicValue(ICCursor* source) {
    std::vector<float> v;
    double first = 0;
    double step = 0;
    double energy = 0;
    // Despite its name, energy is the level handed back for the peak at the marker; a null marker,
    // missing lines or a failed search give 0.
    if (!source || !GetCurrentLines(v, first, step))
        return 0.0;
    return GetPeakEnergyAt(v.data(), int32_t(v.size()), source->GetPosition(), step, first,
                           GetWindowNoiseBandwidth(), energy)
               ? energy
               : 0.0;
}

double CProviderAmplitude::HarmonicsTotalFrom(ICCursor* source, int firstHarmonic) {
    // Only mode 2 carries a harmonic series. Other markers fall back to their single peak, and a
    // null marker ends as 0 there.
    if (!source || source->GetMode() != 2)
        return GetHarmonicValue(source);
    std::vector<float> v;
    double first = 0;
    double step = 0;
    if (!GetCurrentLines(v, first, step))
        return 0.0;
    return HarmonicLevelsTotal(v.data(), int32_t(v.size()), source->GetPosition(), step, first,
                               GetWindowNoiseBandwidth(), firstHarmonic, g_UserGlobalSettings.HarmonicCount);
}

double CProviderAmplitude::GetHarmonicsTotal(ICCursor* source) {
    // Starting at 1 counts the fundamental in; the higher harmonics below start at 2 and leave it
    // out.
    return HarmonicsTotalFrom(source, 1);
}

double CProviderAmplitude::GetHigherHarmonicsTotal(ICCursor* source) {
    return HarmonicsTotalFrom(source, 2);
}

double CProviderAmplitude::GetNonHarmonicResidue(ICCursor* source) {
    if (!source || source->GetMode() != 2)
        return GetHarmonicValue(source);
    std::vector<float> v;
    double first = 0;
    double step = 0;
    if (!GetCurrentLines(v, first, step))
        return 0.0;
    // The residue is a difference of squares. If the squared lines sum to 37.5 and the bandwidth
    // is 1.5, the total is 25; harmonics of level 3 take away 9, and the root of 16 gives 4. The
    // total is divided by the bandwidth because the window spreads one component over several
    // lines.
    const double bandwidth = GetWindowNoiseBandwidth();
    double sum = 0;
    for (float value : v)
        sum += double(value) * value;
    const double total = sum / bandwidth;
    const double harmonics = HarmonicLevelsTotal(v.data(), int32_t(v.size()), source->GetPosition(), step,
                                                 first, bandwidth, 1, g_UserGlobalSettings.HarmonicCount);
    // Overlapping harmonic windows can count a line twice: no negative residue.
    return std::sqrt(std::max(total - harmonics * harmonics, 0.0));
}

bool CProviderAmplitude::GetYRange(CScale& scale) {
    CBuffer_Spec* buffer = GetBuffer();
    if (!Record || !buffer)
        return false;
    CDataCell* cell = GetDataCell();
    const int yType = GetCurrentYAxisType();
    const int detection = buffer->GetDetectionType();
    const k220::PhysicalUnit shown = buffer->GetRecordValueUnit();
    // Loads the lines for their side effect: the conversion sets DisplayMinimum and
    // DisplayMaximum, so the block itself is freed at once.
    auto reconvert = [this]() {
        Release();
        void* block = nullptr;
        uint64_t size = 0;
        if (!GetData(block, size))
            return false;
        std::free(block);
        return true;
    };
    double low = Record->GetMin1();
    double high = Record->GetMax1();
    // An envelope takes its extremes from a conversion because that one leaves its first lines
    // out.
    if (dynamic_cast<CDataCellEnvSpec*>(cell)) {
        reconvert();
        low = DisplayMinimum;
        high = DisplayMaximum;
    }
    // Three sources are tried, cheapest first: the extremes of lines already converted for these
    // settings, the record's stored extremes scaled by factor and offset, and last a full
    // conversion. Scaling is no use for decibels, which are not linear, so y axis type 3 goes to
    // the conversion.
    double factor = 1;
    double offset = 0;
    // With no vectors loaded the unit stays empty instead of being taken from the cell.
    const k220::PhysicalUnit cellUnit =
        cell && !buffer->GetVectors().empty() ? cell->GetUnit() : k220::PhysicalUnit{};
    if (DisplayMaximum != -FLT_MAX && k220::UnitsEqual(Record->GetValueUnit(), shown) &&
        ConvertedDetection == detection && ConvertedYAxisType == yType) {
        low = DisplayMinimum;
        high = DisplayMaximum;
    } else if (k220::GetUnitConversion(cellUnit, shown, factor, offset) && high > 0 && yType != 3) {
        // Stored amplitudes are RMS.
        if (detection == 2)
            factor *= kSqrt2;
        else if (detection == 3)
            factor *= kTwoSqrt2;
        // The detection factor is already inside factor, and the offset is added last. A stored
        // maximum of 2 with a factor of 1000 and detection 2 gives about 2828.4.
        low = low * factor + offset;
        high = high * factor + offset;
    } else {
        if (!reconvert())
            return false;
        low = DisplayMinimum;
        high = DisplayMaximum;
    }
    scale.SetRange(low, high);
    // In these band views a band value can stand above the highest line, so the top is raised to
    // keep it in view. The lower end stays.
    const int bandView = buffer->GetBandViewType();
    double bands = 0;
    if ((bandView == 2 || bandView == 3) && GetBandsMaximum(bands) && bands > high)
        scale.SetRange(low, bands);
    return true;
}

QString CProviderAmplitude::GetYAxisText() {
    CBuffer_Spec* buffer = GetBuffer();
    // Comes before the buffer and record tests, so this text needs neither of them.
    if (IsCepstrum())
        return QStringLiteral("dB");
    if (!buffer || !Record)
        return QString();
    const k220::PhysicalUnit& unit = Record->GetValueUnit();
    // The reference in the exponent form: the fixed form shows 1e-06 m/s² as 0.0.
    if (GetCurrentYAxisType() == 3)
        return QStringLiteral("dB") + QLatin1Char('/') +
               FormatNumberLocale(k220::GetUnitReferenceValue(unit), g_UserGlobalSettings.ValPrec, true,
                                  true) +
               UnitToText(unit);
    // In this view the text names the third axis for kinds 1 to 3; other kinds fall through to the
    // amplitude unit. A decibel axis has returned already.
    if (buffer->GetViewType() == 7) {
        switch (GetWaterfallZAxisKind(buffer->GetGraphView())) {
        case 1:
            return QLatin1Char('[') + g_strCommon.DateTime + QLatin1Char(']');
        case 2:
            return QLatin1Char('[') + g_strUnits.Order + QLatin1Char(']');
        case 3:
            return UnitToText(k220::UnitHz) + QStringLiteral(" [") + g_strUnits.Speed + QLatin1Char(']');
        default:
            break;
        }
    }
    return UnitWithDetectionText(unit, buffer->GetDetectionType());
}

QString CProviderAmplitude::GetAmplitudeUnitText() {
    if (IsCepstrum())
        return QStringLiteral("dB");
    if (!GetBuffer() || !Record)
        return QString();
    // Safe to share because GetYAxisText handles type 3 before it looks at the view, so the
    // waterfall texts can't appear here.
    if (GetCurrentYAxisType() == 3)
        return GetYAxisText();
    // Named as the amplitude axis names it, in every view.
    return UnitWithDetectionText(Record->GetValueUnit(), GetBuffer()->GetDetectionType());
}

QString CProviderAmplitude::GetInfoText(const CScale* shown) {
    if (IsCepstrum())
        return QString();
    const QString base = CProvideSpecLine::GetInfoText();
    QString extra;
    CScale full;
    const bool hasFull = GetXRange(full);
    double rms = 0;
    // Zoomed only while the shown range leaves lines out: a wheel zoomed out again or a range
    // typed with rounded ends covers every line without matching the full range's ends.
    double step = 0;
    // The slack is 5 percent of a line step. With a step of 1 and a full range from 0, a shown
    // start of 0.04 still counts as complete, while 0.2 counts as zoomed. An unknown step leaves
    // no slack.
    const double slack = GetXSpacing(step) ? 0.05 * std::fabs(step) : 0.0;
    const bool zoomed =
        shown && hasFull &&
        (shown->GetFrom() > full.GetFrom() + slack || shown->GetMax() < full.GetMax() - slack);
    // The parts come out in a fixed order, zoomed total, full total, base text, and a part that
    // can't be computed drops out together with its separator.
    if (zoomed && GetRmsBetween(shown->GetFrom(), shown->GetMax(), rms))
        extra = g_strCommon.ZOOMTOT + QLatin1Char(' ') + FormatValueText(rms, 4) + QLatin1Char(' ') +
                GetYAxisText();
    if (hasFull && GetRmsBetween(full.GetFrom(), full.GetMax(), rms)) {
        if (!extra.isEmpty())
            extra += QStringLiteral("; ");
        extra +=
            g_strCommon.TOT + QLatin1Char(' ') + FormatValueText(rms, 4) + QLatin1Char(' ') + GetYAxisText();
    }
    if (!extra.isEmpty() && !base.isEmpty())
        return extra + QStringLiteral("; ") + base;
    return extra + base;
}

bool CProviderAmplitude::ClearBufferTrendSeries(CBuffer_Spec* buffer) {
    if (!buffer || !buffer->GetNTrendData())
        return false;
    CBufferNTrendGenData* data = buffer->GetNTrendData();
    std::vector<INTrendProvider*> series;
    // The result doesn't say whether points were removed: view type 5 and missing trend data give
    // false, while a view type not listed gives true with nothing cleared.
    switch (buffer->GetViewType()) {
    case 3:
        data->CollectAmplitudeProviders(series);
        for (INTrendProvider* provider : series)
            if (provider)
                provider->ClearPoints();
        return true;
    case 8:
        data->CollectSpeedAmplitudeProviders(series);
        for (INTrendProvider* provider : series) {
            auto* combined = dynamic_cast<CNTrendProvider_Combined*>(provider);
            if (!combined)
                continue;
            // A combined series keeps points in each half and in itself, so all three are cleared;
            // leaving one out would keep old points in the series.
            if (combined->GetFirst())
                combined->GetFirst()->ClearPoints();
            if (combined->GetSecond())
                combined->GetSecond()->ClearPoints();
            combined->ClearPoints();
        }
        return true;
    case 5:
        return false;
    default:
        return true;
    }
}

// --- Rewrites of the stored record ---

bool CProviderAmplitude::LoadStoredRecord(CDataCellDynamic*& cell, DynRecordHeader& header,
                                          std::vector<DynSample>& items) {
    // The cell is set to null without a record, and StoreRecord tests neither the record nor the
    // cell, so it may be called only after this returned true.
    cell = Record ? Record->GetSpecCell() : nullptr;
    return cell && cell->LoadDynRecord(Record->GetId(), header, items);
}

bool CProviderAmplitude::StoreRecord(CDataCellDynamic* cell, DynRecordHeader& header,
                                     const std::vector<DynSample>& items) {
    // A local copy of the id goes to the store, so the record's own id can't be changed through
    // it.
    int32_t id = Record->GetId();
    // The store gets a bare pointer, so the count in the header is what tells it how many items
    // follow. It must be set whenever the number of lines changes.
    header.ItemCount = int32_t(items.size());
    return cell->StoreDynRecord(id, header, items.data());
}

namespace {

// One layout's read, edit of the first value and the flag, and store under the same id.
template <class Sample>
bool RewriteLayout(CDataCellDynamic* cell, int32_t id,
                   bool (CDataCellDynamic::*load)(int32_t, DynRecordHeader&, std::vector<Sample>&),
                   bool (CDataCellDynamic::*store)(int32_t&, DynRecordHeader&, const Sample*),
                   const std::function<void(std::vector<DynSample>&)>& edit) {
    // The header goes back as it was read, and the samples keep the fields that the edit never
    // sees.
    DynRecordHeader header{};
    std::vector<Sample> samples;
    if (!(cell->*load)(id, header, samples))
        return false;
    std::vector<DynSample> items(samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
        items[i] = DynSample{samples[i].amplitude, samples[i].flag};
    edit(items);
    // The edit must not shorten the list, because this loop reads one item for each sample. Items
    // it appends are dropped.
    for (size_t i = 0; i < samples.size(); ++i) {
        samples[i].amplitude = items[i].value;
        samples[i].flag = items[i].flag;
    }
    // The store takes the id by non-const reference, so it gets a copy.
    int32_t storeId = id;
    return (cell->*store)(storeId, header, samples.data());
}

} // namespace

bool RewriteStoredLines(CRecSpec* record, const std::function<void(std::vector<DynSample>&)>& edit) {
    CDataCellSpecType* cell = record ? record->GetSpecCell() : nullptr;
    if (!cell)
        return false;
    const int32_t id = record->GetId();
    // The record type picks the sample layout for both the load and the store. No provider is
    // involved, so nothing here sets a rewrite mark; a holder of converted lines needs
    // MarkRecordChanged.
    switch (record->GetType()) {
    case 1:
        return RewriteLayout<PhaseSample>(cell, id, &CDataCellDynamic::LoadSpecPhaseRecord,
                                          &CDataCellDynamic::StoreSpecPhaseRecord, edit);
    case 2:
        return RewriteLayout<SpecTripleSample>(cell, id, &CDataCellDynamic::LoadSpecTripleRecord,
                                               &CDataCellDynamic::StoreSpecTripleRecord, edit);
    default: {
        DynRecordHeader header{};
        std::vector<DynSample> items;
        if (!cell->LoadDynRecord(id, header, items))
            return false;
        // The list must keep its length here too, since the header is stored with the count it was
        // read with.
        edit(items);
        int32_t storeId = id;
        return cell->StoreDynRecord(storeId, header, items.data());
    }
    }
}

bool CProviderAmplitude::ReplaceLines(const std::vector<float>& values, double step) {
    // Marked before the load, so even a rewrite that fails makes the next reading convert again.
    MarkRecordChanged();
    CDataCellDynamic* cell = nullptr;
    DynRecordHeader header{};
    std::vector<DynSample> items;
    if (!LoadStoredRecord(cell, header, items))
        return false;
    // The old lines are discarded with their flags, and the new number of lines may differ;
    // StoreRecord puts it into the header.
    items.assign(values.size(), DynSample{0.f, 0});
    for (size_t i = 0; i < values.size(); ++i)
        items[i].value = values[i];
    header.DataStep = step;
    return StoreRecord(cell, header, items);
}

bool CProviderAmplitude::GetSmoothedLines(std::vector<DynSample>& items, DynRecordHeader& info,
                                          int halfWidth) {
    // The list must come in empty, so a result from an earlier call is never overwritten. Nothing
    // is stored; the smoothed lines and their header go to the caller alone.
    if (!items.empty() || halfWidth <= 0 || !Record)
        return false;
    CDataCellDynamic* cell = nullptr;
    DynRecordHeader stored{};
    std::vector<DynSample> lines;
    info = Record->GetHeader().Header;
    // Start values that any line replaces. A record with no lines returns true and leaves them in
    // place. The header is also written before the load, so it is changed even when the load
    // fails.
    info.Min1 = FLT_MAX;
    info.Max1 = -FLT_MAX;
    info.Min2 = 0;
    info.Max2 = 0;
    if (!LoadStoredRecord(cell, stored, lines) || int32_t(lines.size()) != info.ItemCount)
        return false;
    const int n = int(lines.size());
    items.assign(lines.size(), DynSample{0.f, 0});
    // One scratch buffer for the whole pass, sized for the line and its neighbours on both sides:
    // a half width of 2 needs 5 places.
    std::vector<float> work(size_t(2 * halfWidth + 1));
    for (int i = 0; i < n; ++i) {
        float median = 0;
        // The median removes a lone spike without smearing it: 1, 9, 2 with a half width of 1
        // gives 2 in the middle. It reads the untouched lines, so results already written don't
        // feed into later ones. A line without a median becomes 0.
        items[size_t(i)].value = MedianAroundLine(lines.data(), n, i, halfWidth, work, median) ? median : 0.f;
        info.Min1 = std::min(float(info.Min1), float(items[size_t(i)].value));
        info.Max1 = std::max(float(info.Max1), float(items[size_t(i)].value));
    }
    return true;
}

// --- The band labels of the band cursor ---

std::vector<std::pair<double, QString>> CProviderSpecAmplitude::GetBandLabels() {
    std::vector<std::pair<double, QString>> labels;
    std::vector<CMovableBand*>* overlays = GetBandOverlays();
    if (!overlays)
        return labels;
    for (CMovableBand* band : *overlays) {
        // The lower edge is the position given out, so a band cursor lands where the band begins.
        if (band)
            labels.emplace_back(band->m_Low, band->m_Title);
    }
    return labels;
}

bool CProviderSpecAmplitude::GetBandLabel(const QString& text, double& position, double& value) {
    std::vector<CMovableBand*>* overlays = GetBandOverlays();
    if (!overlays)
        return false;
    for (CMovableBand* band : *overlays) {
        if (band && band->m_Title == text) {
            position = band->m_Low;
            // This is the line value at the lower edge, not the value of the band, which
            // GetMarkerValue returns for kind 6. Without a match both outputs stay untouched.
            value = GetValueAt(position);
            return true;
        }
    }
    return false;
}

// --- Shared helpers ---

QString FormatSpecValue(double value) {
    return FormatValueText(value, g_UserGlobalSettings.ValPrec);
}

void SortLabelsByKeyAndX(std::vector<CMovableLabel*>& labels) {
    // Keys "A" at 30, "B" at 10 and "A" at 20 come out as A 20, A 30, B 10. The pointers are read
    // without a test, so the list must hold no null.
    std::stable_sort(labels.begin(), labels.end(), [](const CMovableLabel* a, const CMovableLabel* b) {
        const int order = a->m_Identity.compare(b->m_Identity, Qt::CaseSensitive);
        return order != 0 ? order < 0 : a->m_LinkX < b->m_LinkX;
    });
}

void SortLabelsByX(std::vector<CMovableLabel*>& labels) {
    // The sort is stable, so labels at the same x keep the order they came in, for example one by
    // key from an earlier sort.
    std::stable_sort(labels.begin(), labels.end(),
                     [](const CMovableLabel* a, const CMovableLabel* b) { return a->m_LinkX < b->m_LinkX; });
}
