/*
 * Reads octave spectra from the database, converts them to the unit, detection and axis type on
 * display, and serves them to the graph as bands numbered from 1. A record owns one provider,
 * whose converted bands lie packed in a block of freeable memory. The provider's readers go
 * through ReadBands, which drops a block built under other display settings before asking for the
 * data, so changing a setting needs no explicit reload. The buffer answers what the current
 * settings are, taking the view's value first and the user's global setting otherwise, and it
 * caches the limit lines. Its recursive lock lets its methods call one another while holding it.
 */
#include "graphs/data/BufferOctSpec.h"

#include "core/CodeTexts.h"
#include "core/NumberText.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "graphs/common/GraphViewDefaults.h"
#include "graphs/data/Cursor.h"
#include "graphs/data/RecordLineCommon.h"
#include "model/cells/ValueArrayConversion.h"
#include "settings/UserGlobalSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// The packed form of a band: level in bytes 0 to 7, frequency in 8 to 15, flag in 16. Band index 2
// thus starts at byte 34 and has its flag at byte 50.
constexpr size_t kBandBytes = 17;

std::vector<OctaveBand> UnpackBands(const uint8_t* bytes, size_t count) {
    std::vector<OctaveBand> bands(count);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = bytes + i * kBandBytes;
        // Records of 17 bytes leave most doubles unaligned, so they are copied with memcpy instead
        // of being read through a cast pointer.
        std::memcpy(&bands[i].level, p, 8);
        std::memcpy(&bands[i].frequency, p + 8, 8);
        bands[i].flag = p[16];
    }
    return bands;
}

std::vector<uint8_t> PackBands(const std::vector<OctaveBand>& bands) {
    std::vector<uint8_t> bytes(bands.size() * kBandBytes);
    for (size_t i = 0; i < bands.size(); ++i) {
        uint8_t* p = bytes.data() + i * kBandBytes;
        std::memcpy(p, &bands[i].level, 8);
        std::memcpy(p + 8, &bands[i].frequency, 8);
        p[16] = bands[i].flag;
    }
    return bytes;
}

// A level of 10 against a reference of 1 gives 20 dB. Zero is returned unchanged, because its
// logarithm would be minus infinity. The reference must not be zero; LoadData checks that before
// calling.
double ToDecibel(double value, double reference) {
    return value != 0.0 ? 20.0 * std::log10(value / reference) : value;
}

int ValuePrecision() {
    return g_UserGlobalSettings.ValPrec;
}

// The unit text names only the three amplitude detections.
QString DetectionName(int detection) {
    return detection >= 1 && detection <= 3 ? GetDetectionText(detection) : QString();
}

} // namespace

// --- vector ---

CRecOctSpec* COctSpecRecVector::NewRecord(const RecordIndexEntry& entry) {
    return new CRecOctSpec(entry.Header, m_pCell, m_pBuffer, this, entry.Position);
}

void COctSpecRecVector::Sort() {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    // Nothing is sorted before the entries are loaded, and without a buffer there are no settings
    // to sort by.
    if (!m_bLoaded || !m_pBuffer)
        return;
    // Time is the default, so a sort key other than 2 or 3 ends up here too.
    int (*compare)(const RecordIndexEntry&, const RecordIndexEntry&) = CompareEntriesByTime;
    if (const int key = m_pBuffer->GetSortKey(); key == 2)
        compare = CompareEntriesById;
    else if (key == 3)
        compare = CompareEntriesBySpeed;
    // The stable sort leaves entries with equal keys in the order they had; the reversal below
    // turns them along with the rest.
    std::stable_sort(
        m_Entries.begin(), m_Entries.end(),
        [compare](const RecordIndexEntry& a, const RecordIndexEntry& b) { return compare(a, b) < 0; });
    if (m_pBuffer->GetOrderType() == 2)
        std::reverse(m_Entries.begin(), m_Entries.end());
}

// --- record ---

CRecOctSpec::CRecOctSpec(const DynRecordIndexEntry& header, CDataCellDynamic* cell, CBuffer_OctSpec* buffer,
                         COctSpecRecVector* vector, int64_t sequence)
    : CDynRec(header, cell), m_pBuffer(buffer), m_pVector(vector), m_Sequence(sequence) {
    m_pProvider = new CProviderOctSpec(this);
    if (buffer && buffer->GetParams() && buffer->GetActiveVector() && cell)
        m_Unit = cell->GetUnit();
    // Without a buffer there is no display setting to ask, so detection 1 is assumed.
    m_Detection = buffer ? buffer->GetDisplayDetection() : 1;
}

CRecOctSpec::~CRecOctSpec() {
    delete m_pProvider;
    m_pProvider = nullptr;
}

// --- provider ---

CProviderOctSpec::~CProviderOctSpec() {
    Release();
}

CBuffer_OctSpec* CProviderOctSpec::GetBuffer() {
    return m_pRecord ? m_pRecord->GetBuffer() : nullptr;
}

bool CProviderOctSpec::HasBuffer() {
    return GetBuffer() != nullptr;
}

CDataCell* CProviderOctSpec::GetDataCell() {
    return GetOctaveCell();
}

CDataCellOctaveSpec* CProviderOctSpec::GetOctaveCell() {
    return m_pRecord ? dynamic_cast<CDataCellOctaveSpec*>(m_pRecord->GetDataCell()) : nullptr;
}

double CProviderOctSpec::GetRecordTime() {
    return m_pRecord ? m_pRecord->GetTime() : 0.0;
}

// Tells whether the block still fits the display. The record's unit must equal the buffer's, and
// the detection and axis type noted by SetData must be the ones now in force. A non-null buffer
// implies a record, so m_pRecord needs no check of its own.
bool CProviderOctSpec::IsCurrent() {
    CBuffer_OctSpec* buffer = GetBuffer();
    if (!buffer)
        return false;
    return k220::UnitsEqual(m_pRecord->GetRecordUnit(), buffer->GetRecordValueUnit()) &&
           m_Detection == buffer->GetDisplayDetection() && m_AxisType == buffer->GetYAxisType();
}

// Notes the detection and axis type together with the block; IsCurrent compares them later to find
// out that the block is outdated.
void CProviderOctSpec::SetData(void* block, uint64_t size) {
    if (CBuffer_OctSpec* buffer = GetBuffer()) {
        m_Detection = buffer->GetDisplayDetection();
        m_AxisType = buffer->GetYAxisType();
    }
    IFreeAbleMemory::SetData(block, size);
}

// Reads the stored record, scales it to the display unit and detection, turns it into decibels if
// the axis asks for that, and hands the packed result to SetData. Each failure returns before
// SetData and the summary fields, so an unsuccessful read leaves them as they were.
bool CProviderOctSpec::LoadData() {
    CBuffer_OctSpec* buffer = GetBuffer();
    CDataCell* cell = m_pRecord ? m_pRecord->GetDataCell() : nullptr;
    I_Db* db = cell ? cell->GetDb() : nullptr;
    if (!buffer || !db)
        return false;
    const k220::PhysicalUnit cellUnit = cell->GetUnit();
    const k220::PhysicalUnit displayUnit = buffer->GetRecordValueUnit();
    DynRecordHeader header;
    OctaveSummary summary;
    std::vector<uint8_t> bytes;
    if (!db->ReadOctaveRecord(cell, m_pRecord->GetId(), header, summary, bytes))
        return false;
    std::vector<OctaveBand> bands = UnpackBands(bytes.data(), bytes.size() / kBandBytes);
    // A negative line count becomes 0, and a count above the bands actually read is cut to their
    // number: 30 lines with 28 bands give 28. The loops below therefore stay inside the vector.
    const size_t m = std::min(size_t(std::max(m_pRecord->GetLineCount(), 0)), bands.size());
    double linear = summary.A;
    double weighted = summary.B;
    const int detection = buffer->GetDisplayDetection();
    // Stored values are taken as detection 1 in the cell's unit, so with both unchanged there is
    // nothing to scale.
    if (!(k220::UnitsEqual(cellUnit, displayUnit) && detection == 1)) {
        double factor = 1.0, offset = 0.0;
        if (k220::GetUnitConversion(cellUnit, displayUnit, factor, offset)) {
            // For a sine with an RMS value of 1 the peak is the root of 2 and the peak-to-peak
            // value twice that. A level of 10 becomes about 14.14 for detection 2 and 28.28 for
            // detection 3; other detections get the unit factor alone.
            if (detection == 2)
                factor *= std::sqrt(2.0);
            else if (detection == 3)
                factor *= 2.0 * std::sqrt(2.0);
            for (size_t i = 0; i < m; ++i)
                bands[i].level *= factor;
            linear *= factor;
            weighted *= factor;
        }
    }
    // This has to follow the scaling: the reference belongs to the display unit, and a factor can
    // no longer be multiplied in once the logarithm is taken. With a reference of 0 the values
    // stay linear.
    if (buffer->GetYAxisType() == 3) {
        const double reference = k220::GetUnitReferenceValue(displayUnit);
        if (reference != 0.0) {
            for (size_t i = 0; i < m; ++i)
                bands[i].level = ToDecibel(bands[i].level, reference);
            linear = ToDecibel(linear, reference);
            weighted = ToDecibel(weighted, reference);
        }
    }
    const std::vector<uint8_t> packed = PackBands(bands);
    // malloc(0) may return null, which would look like a lack of memory, so an empty record asks
    // for one byte while the size passed on stays 0.
    void* block = std::malloc(packed.empty() ? 1 : packed.size());
    if (!block)
        return false;
    if (!packed.empty())
        std::memcpy(block, packed.data(), packed.size());
    SetData(block, packed.size());
    m_Weighted = weighted;
    m_Linear = linear;
    m_Weighting = summary.C;
    return true;
}

bool CProviderOctSpec::ReadBands(std::vector<OctaveBand>& bands) {
    bands.clear();
    // An outdated block is released first, so that GetData cannot hand out values scaled for
    // earlier settings.
    if (!IsCurrent())
        Release();
    void* block = nullptr;
    uint64_t size = 0;
    if (!GetData(block, size))
        return false;
    // The bands are copied out and the block from GetData is freed here, so the caller's vector
    // does not depend on it. The division drops an incomplete band at the end.
    bands = UnpackBands(static_cast<const uint8_t*>(block), size_t(size / kBandBytes));
    std::free(block);
    return true;
}

bool CProviderOctSpec::GetBands(std::vector<OctaveBand>& bands, int& count, double& weighted, int& weighting,
                                double& linear) {
    // This must come first: LoadData, which fills the weighted and linear totals, may run only as
    // part of this read.
    if (!ReadBands(bands))
        return false;
    // This is the record's line count, not bands.size(); the two can differ, so the vector's own
    // size is the bound for indexing.
    count = m_pRecord->GetLineCount();
    weighted = m_Weighted;
    weighting = m_Weighting;
    linear = m_Linear;
    return true;
}

// Returns the band number counted from 1, with 0 meaning none. At x = 2.5 bands 2 and 3 are
// equally far and the strict comparison keeps 2. An empty list gives 0, and so does a position of
// DBL_MAX or one that is not a number, since no distance is then below DBL_MAX.
int CProviderOctSpec::NearestBand(const std::vector<OctaveBand>& bands, double x) {
    int best = 0;
    double distance = DBL_MAX;
    for (size_t i = 0; i < bands.size(); ++i) {
        const double d = std::fabs(double(i + 1) - x);
        if (d < distance) {
            distance = d;
            best = int(i + 1);
        }
    }
    return best;
}

bool CProviderOctSpec::GetXRange(CScale& scale) {
    std::vector<OctaveBand> bands;
    if (!ReadBands(bands))
        return false;
    // The axis runs over band numbers, not frequencies: 30 bands give 0.001 to 31, which leaves
    // room beyond the last one.
    scale.from = 0.001;
    scale.to = double(bands.size() + 1);
    return true;
}

bool CProviderOctSpec::GetYRange(CScale& scale) {
    std::vector<OctaveBand> bands;
    if (!ReadBands(bands) || bands.empty())
        return false;
    double top = -DBL_MAX;
    for (const OctaveBand& band : bands)
        top = std::max(top, band.level);
    // Fails when the largest level is negative, as with levels of -5 and -3 dB, and leaves the
    // scale untouched. The negated form would also reject a value that is not a number.
    if (!(top >= 0))
        return false;
    scale.from = 0;
    scale.to = top;
    return true;
}

bool CProviderOctSpec::SnapX(const CScale& scale, double& x) {
    (void)scale;
    std::vector<OctaveBand> bands;
    if (!ReadBands(bands))
        return false;
    // Band 0 means there is nothing to snap to; x then keeps its value and the call still
    // succeeds.
    if (const int band = NearestBand(bands, x))
        x = band;
    return true;
}

QString CProviderOctSpec::GetXUnitText() {
    return UnitToText(k220::UnitHz);
}

double CProviderOctSpec::GetValueAtCursor(ICCursor* cursor) {
    std::vector<OctaveBand> bands;
    if (!ReadBands(bands))
        return 0.0;
    // A missing cursor counts as position 0, which is nearest to band 1. The result is 0 when the
    // bands cannot be read, but -DBL_MAX when no band is found.
    const int band = NearestBand(bands, cursor ? cursor->GetPosition() : 0.0);
    return band ? bands[size_t(band - 1)].level : -DBL_MAX;
}

QString CProviderOctSpec::GetXTextAtCursor(ICCursor* cursor) {
    std::vector<OctaveBand> bands;
    if (!ReadBands(bands))
        return QString();
    const int band = NearestBand(bands, cursor ? cursor->GetPosition() : 0.0);
    // The cursor stands on a band number; the text shows the frequency stored with that band.
    return band ? FormatValueText(bands[size_t(band - 1)].frequency, ValuePrecision()) : QString();
}

QString CProviderOctSpec::GetUnitText() {
    CBuffer_OctSpec* buffer = GetBuffer();
    if (!buffer)
        return QString();
    const k220::PhysicalUnit& unit = m_pRecord->GetRecordUnit();
    // On the decibel axis the text names the reference value and its unit and leaves the detection
    // out. On the others it is the unit, followed by the detection in brackets when that is 1 to
    // 3.
    if (buffer->GetYAxisType() == 3)
        return QStringLiteral("dB/%1%2").arg(
            FormatNumberLocale(k220::GetUnitReferenceValue(unit), ValuePrecision(), true, true),
            UnitToText(unit));
    QString text = UnitToText(unit);
    const QString detection = DetectionName(buffer->GetDisplayDetection());
    if (!detection.isEmpty())
        text += QStringLiteral(" (") + detection + QLatin1Char(')');
    return text;
}

QString CProviderOctSpec::GetLegendText(bool noMilliseconds) {
    (void)noMilliseconds;
    std::vector<OctaveBand> bands;
    // Besides checking that data exists, this refreshes m_Linear, m_Weighted and m_Weighting,
    // which are read below.
    if (!ReadBands(bands))
        return QString();
    const int digits = ValuePrecision();
    const QString linear = FormatValueText(m_Linear, digits);
    const QString unit = GetUnitText();
    static const char kLetters[] = "ABCD";
    // Weighting 1 to 4 picks a letter from A to D, so 1 gives "L:…, A:… unit". Any other value
    // shows the linear total alone and keeps the index inside the array.
    if (m_Weighting >= 1 && m_Weighting <= 4)
        return QStringLiteral("L:%1, %2:%3 %4")
            .arg(linear, QString(QLatin1Char(kLetters[m_Weighting - 1])), FormatValueText(m_Weighted, digits),
                 unit);
    return QStringLiteral("L:%1 %2").arg(linear, unit);
}

bool CProviderOctSpec::IsActiveRecord() {
    CBuffer_OctSpec* buffer = GetBuffer();
    COctSpecRecVector* active = buffer ? buffer->GetActiveVector() : nullptr;
    // With no active vector, only a provider without a record counts as active.
    if (!active)
        return m_pRecord == nullptr;
    return active->GetCurrentRecord() == m_pRecord;
}

bool CProviderOctSpec::MakeActive() {
    CBuffer_OctSpec* buffer = GetBuffer();
    COctSpecRecVector* vector = m_pRecord ? m_pRecord->GetVector() : nullptr;
    if (!buffer || !vector)
        return false;
    // Held over both steps, so that another thread using this lock cannot see the new vector with
    // its former current record. The vector is activated first; if that fails, its current record
    // is not changed.
    std::lock_guard<std::recursive_mutex> lock(buffer->GetLock());
    if (!ActivateRecordVector(buffer, vector))
        return false;
    return vector->SetCurrentRecord(m_pRecord);
}

bool CProviderOctSpec::GetConfirmTime(double& ms) {
    return RecordCellConfirmTime(HasBuffer(), GetOctaveCell(), ms);
}

bool CProviderOctSpec::GetDbReference(double& reference) {
    CBuffer_OctSpec* buffer = GetBuffer();
    // Without a buffer the reference of a default-constructed unit is returned, and the call still
    // reports success.
    reference = k220::GetUnitReferenceValue(buffer ? buffer->GetRecordValueUnit() : k220::PhysicalUnit{});
    return true;
}

bool CProviderOctSpec::GetLimitLines(std::vector<LimitLine>& lines) {
    lines.clear();
    if (CBuffer_OctSpec* buffer = GetBuffer())
        buffer->GetLimitLines(lines);
    return true;
}

// --- buffer ---

CBuffer_OctSpec::CBuffer_OctSpec(I_Db* db, GraphParams* params, std::atomic<int>* stop, QWidget* owner)
    : CBuffer_Dyn(db, params, stop, owner) {
    BuildRecordVectors();
}

CBuffer_OctSpec::~CBuffer_OctSpec() = default;

bool CBuffer_OctSpec::BuildDisplayList() {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    // The list holds the active record or nothing, so it has to be built again whenever that
    // record may have changed.
    m_Shown.clear();
    if (CRecOctSpec* record = GetActiveRecord())
        m_Shown.push_back(record);
    return true;
}

bool CBuffer_OctSpec::GetProviders(std::vector<IDataProvider*>& providers) {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    providers.clear();
    BuildDisplayList();
    if (CRecOctSpec* record = GetActiveRecord())
        providers.push_back(static_cast<IProviderOctSpec*>(record->GetProvider()));
    return true;
}

int CBuffer_OctSpec::GetDisplayDetection() {
    GraphView* view = GetGraphView();
    // A view value of 1 to 9 wins over the user's settings. Otherwise the quantity of the display
    // unit picks a setting: with ViewDetectTp 0, quantity 3 and DetectType_Vel 2 the result is 2.
    // Other quantities and settings outside 1 to 9 give 1.
    if (view && view->ViewDetectTp >= 1 && view->ViewDetectTp <= 9)
        return view->ViewDetectTp;
    int setting = 1;
    switch (k220::GetUnitQuantity(GetRecordValueUnit())) {
    case 2:
        setting = g_UserGlobalSettings.DetectType_Disp;
        break;
    case 3:
        setting = g_UserGlobalSettings.DetectType_Vel;
        break;
    case 4:
        setting = g_UserGlobalSettings.DetectType_Acc;
        break;
    default:
        break;
    }
    return setting >= 1 && setting <= 9 ? setting : 1;
}

void CBuffer_OctSpec::SetDetection(int detection) {
    GraphView* view = GetGraphView();
    if (detection >= 1 && detection <= 9) {
        if (view)
            view->ViewDetectTp = detection;
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        // The cached limit lines contain the detection factor, so they are computed again at the
        // next GetLimitLines. The bands need no such mark, because IsCurrent notices the new
        // detection.
        m_bLinesBuilt = false;
    } else if (view) {
        view->ViewDetectTp = 1;
    }
}

int CBuffer_OctSpec::GetYAxisType() {
    return GetAxisYType(GetGraphView());
}

void CBuffer_OctSpec::SetYAxisType(int type) {
    // Types outside 1 to 4 are ignored. Loaded bands are not touched here; the next ReadBands
    // finds that their axis type differs.
    if (GraphView* view = GetGraphView(); view && type >= 1 && type <= 4)
        view->SpecAxeTypeY = type;
}

int CBuffer_OctSpec::GetSortKey() {
    GraphView* view = GetGraphView();
    if (view && view->WaterfallAxeZ >= 1 && view->WaterfallAxeZ <= 3)
        return view->WaterfallAxeZ;
    // The global setting is passed on without a range check; Sort treats what it does not know as
    // time.
    return g_UserGlobalSettings.SortMeasBy;
}

void CBuffer_OctSpec::SetSortKey(int key) {
    if (GraphView* view = GetGraphView())
        view->WaterfallAxeZ = key;
    ResortRecords();
}

int CBuffer_OctSpec::GetOrderType() {
    GraphView* view = GetGraphView();
    if (view && (view->OrderType == 1 || view->OrderType == 2))
        return view->OrderType;
    return g_UserGlobalSettings.OrderType;
}

void CBuffer_OctSpec::SetOrderType(int direction) {
    if (GraphView* view = GetGraphView())
        view->OrderType = direction;
    ResortRecords();
}

void CBuffer_OctSpec::SetViewType(int type) {
    // Any type other than 1 is stored as 0.
    if (GraphView* view = GetGraphView())
        view->ViewType = type == 1 ? 1 : 0;
}

void CBuffer_OctSpec::GetLimitLines(std::vector<LimitLine>& lines) {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    // The lines are built once and then served from the cache until m_bLinesBuilt is cleared. An
    // empty result, for instance without an active cell, is cached as well.
    if (!m_bLinesBuilt) {
        m_Lines.clear();
        CDataCell* cell = m_pActive ? m_pActive->GetCell() : nullptr;
        std::vector<LimitSeverityBand> bands;
        if (cell)
            cell->GetLimitSeverityBands(bands);
        const double factor = GetDetectConversionFactor(1, GetDisplayDetection());
        // Each line separates two neighbouring bands, so three bands give two lines and a single
        // band gives none; writing i + 1 < size avoids the wrap of size - 1 on an empty list. The
        // line lies at the upper end of the lower band: with a factor of 2, an end of 4.5 is drawn
        // at 9.
        for (size_t i = 0; i + 1 < bands.size(); ++i) {
            const LimitSeverityBand& lower = bands[i];
            const LimitSeverityBand& upper = bands[i + 1];
            // The more severe neighbour gives the colour, whichever side it is on; with equal
            // severity it is the lower band's.
            const int32_t color =
                upper.level.Severity > lower.level.Severity ? upper.level.Color : lower.level.Color;
            m_Lines.push_back({factor * lower.high, COLORREF(color)});
        }
        m_bLinesBuilt = true;
    }
    lines = m_Lines;
}

void CBuffer_OctSpec::ResortRecords() {
    // The buffer's lock is taken before Sort takes the vector's; code that needs both should keep
    // this order.
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    for (COctSpecRecVector* vector : m_Vectors) {
        if (vector->IsLoaded())
            vector->Sort();
    }
    // Done after all the sorting, so that the shown record is taken from the vectors in their new
    // order.
    BuildDisplayList();
}
