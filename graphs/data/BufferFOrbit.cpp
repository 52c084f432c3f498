/*
 * Turns stored order components (order, amplitude and phase for two channels) into a drawable
 * orbit and four amplitude and phase lines. A provider asked for data checks whether its block
 * still fits the buffer's settings and, if not, calls the record's LoadData, which reads the blob
 * once and refills the orbit provider and the four line providers together. The chosen orders live
 * in the record vector, so its records share them. The buffer holds the view settings, sorts the
 * vectors and hands out the active record's providers. Buffer settings are read before a record's
 * data lock is taken.
 */
#include "graphs/data/BufferFOrbit.h"

#include "core/CodeTexts.h"
#include "core/NumericUtils.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ValueText.h"
#include "core/texts/StrChannelSensors.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrUnits.h"
#include "graphs/data/Cursor.h"
#include "graphs/data/RecordLineCommon.h"
#include "model/cells/DefaultDetectType.h"
#include "model/cells/ValueArrayConversion.h"
#include "model/tree/Branch.h"
#include "settings/UserGlobalSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Size of one packed item in the blob. Five floats are read, at offsets 0, 4, 8, 12 and 32; bytes
// 16 to 31 and byte 36 are skipped.
constexpr size_t kComponentSize = 37;
// Two revolutions of 512 steps plus the closing point: 2 * 512 + 1.
constexpr int kOrbitPoints = 1025;
constexpr double kTwoPi = 6.283185307179586;

// Line data is handed out as a flat float array with a stride of four, so the order must stay
// first and the value second; FindNearestValue reads them as points[i * 4] and points[i * 4 + 1].
struct LinePoint {
    float order, value, lower, upper;
};
static_assert(sizeof(LinePoint) == 16);

// Items are 37 bytes long, so their floats are mostly unaligned; memcpy reads them without an
// invalid cast.
float FloatAt(const uint8_t* p, size_t offset) {
    float v;
    std::memcpy(&v, p + offset, sizeof v);
    return v;
}

// The phase shift (degrees) that an integration or derivation of order n adds; the flag
// says the phases were measured against the rotation.
double IntegrationShift(int32_t n, bool flag) {
    // The sign of n matters for single steps and the flag reverses it: with n = 1 a stored phase
    // of 30 becomes -60 without the flag and 120 with it. Two steps turn the phase by half a
    // circle either way.
    switch (n) {
    case 2:
    case -2:
        return 180;
    case 1:
        return flag ? 90 : -90;
    case -1:
        return flag ? -90 : 90;
    default:
        return 0;
    }
}

// An order that is absent from the list counts as not selected, just like one that is listed but
// switched off.
bool IsSelected(const std::vector<FOrbitOrderItem>& selection, double order) {
    return std::any_of(selection.begin(), selection.end(), [order](const FOrbitOrderItem& item) {
        return item.Selected && FOrbitOrdersEqual(item.Order, order);
    });
}

// Uses malloc because the blocks go to providers whose readers release what they get with
// std::free. A zero count still asks for one byte, so a null result means that the allocation
// failed. The memory is uninitialised.
template <class T> T* AllocBlock(size_t n) {
    return static_cast<T*>(std::malloc(n ? n * sizeof(T) : 1));
}

// The running bound must stay the first argument: std::min and std::max then keep it when v is
// NaN, so a NaN never enters a range.
void KeepMinMax(double v, double& lo, double& hi) {
    lo = std::min(lo, v);
    hi = std::max(hi, v);
}

// Takes a pointer to a member so that several view settings can share one check. Both bounds are
// inclusive, and a null view also gives the fallback.
int ViewItemInRange(const GraphView* view, int32_t GraphView::*item, int lo, int hi, int fallback) {
    if (view && view->*item >= lo && view->*item <= hi)
        return view->*item;
    return fallback;
}

} // namespace

// Dividing the blob size, rather than multiplying the count, avoids overflow with a huge count. 80
// bytes hold 80 / 37 = 2 items, so a count of 2 passes, with the 6 spare bytes ignored, and 3
// fails. On failure the output is left empty; a count of 0 succeeds with an empty list.
bool ReadFOrbitComponents(const std::vector<uint8_t>& blob, int32_t count,
                          std::vector<FOrbitComponent>& out) {
    out.clear();
    if (count < 0 || blob.size() / kComponentSize < size_t(count))
        return false;
    out.reserve(size_t(count));
    for (size_t i = 0; i < size_t(count); ++i) {
        const uint8_t* item = blob.data() + i * kComponentSize;
        out.push_back(
            {FloatAt(item, 0), FloatAt(item, 4), FloatAt(item, 8), FloatAt(item, 12), FloatAt(item, 32)});
    }
    return true;
}

// The tolerance grows with the operands, about 8.9e-16 around order 1. The second test is needed
// for two zeros, where the relative limit is 0 and 0 < 0 fails. The tolerance is far too tight to
// match a float with a separately typed double: 0.1f widened differs from 0.1 by about 1.5e-9.
// Orders in the selection should therefore come from the components' own floats.
bool FOrbitOrdersEqual(double a, double b) {
    const double d = std::fabs(a - b);
    return d < 2 * 2.220446049250313e-16 * std::fabs(a + b) || d < DBL_MIN;
}

// --- CRecFOrbitVec ---

CRecFOrbitVec::CRecFOrbitVec(CBuffer_FOrbit* buffer, CDataCellFO* cell, int cellPosition)
    : CSparseRecVector(buffer, cell, cellPosition) {}

// Clears the records while the derived part of the vector still exists, since they keep a pointer
// back to it.
CRecFOrbitVec::~CRecFOrbitVec() {
    Clear();
}

// The record gets a pointer to this vector to reach the shared order selection. Running out of
// memory is reported as null instead of an exception.
CRecFOrbit* CRecFOrbitVec::NewRecord(const RecordIndexEntry& entry) {
    try {
        return new CRecFOrbit(entry.Header, m_pCell, m_pBuffer, this, entry.Position);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// Sorts the index entries by id for key 2, by speed for key 3 and by time otherwise, also without
// a buffer. Order 2 reverses the ascending result. An index that is not loaded yet is left alone.
void CRecFOrbitVec::Sort() {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    if (!m_bLoaded)
        return;
    const int key = m_pBuffer ? m_pBuffer->GetSortKey() : 0;
    int (*compare)(const RecordIndexEntry&, const RecordIndexEntry&) = key == 2   ? CompareEntriesById
                                                                       : key == 3 ? CompareEntriesBySpeed
                                                                                  : CompareEntriesByTime;
    std::sort(m_Entries.begin(), m_Entries.end(),
              [compare](const RecordIndexEntry& a, const RecordIndexEntry& b) { return compare(a, b) < 0; });
    if (m_pBuffer && m_pBuffer->GetRecordOrder() == 2)
        std::reverse(m_Entries.begin(), m_Entries.end());
}

// Returns a copy, so the caller can walk the list after the lock is released.
std::vector<FOrbitOrderItem> CRecFOrbitVec::GetOrderSelection() {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    return m_OrderSelection;
}

void CRecFOrbitVec::SetOrderSelection(const std::vector<FOrbitOrderItem>& list) {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    m_OrderSelection = list;
}

// Fills the list just once: the first record loaded while it is empty supplies its orders, each
// switched on. Later records don't extend it, so an order that only they contain stays out of
// their orbit. Setting an empty list makes the next load with components fill it again.
void CRecFOrbitVec::FillOrderSelection(const std::vector<FOrbitComponent>& components) {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    if (!m_OrderSelection.empty())
        return;
    for (const FOrbitComponent& c : components)
        m_OrderSelection.push_back({double(c.Order), 1, 1});
}

// --- CRecFOrbit ---

CRecFOrbit::CRecFOrbit(const DynRecordIndexEntry& header, CDataCellDynamic* cell, CBuffer_FOrbit* buffer,
                       CRecFOrbitVec* vector, int64_t position)
    : CDynRec(header, cell), m_pOrbit(new CProviderFOrbit(this)), m_pAmplA(new CProviderFOOrdAmpl(this, 0)),
      m_pAmplB(new CProviderFOOrdAmpl(this, 1)), m_pPhaseA(new CProviderFOOrdPhase(this, 0)),
      m_pPhaseB(new CProviderFOOrdPhase(this, 1)), m_pBuffer(buffer), m_pVector(vector), m_Sequence(position),
      m_PhaseFlag(header.Header.Flags[5] != 0) {}

// The record owns its five providers; pointers handed out through the buffer's lists become
// invalid here.
CRecFOrbit::~CRecFOrbit() {
    delete m_pOrbit;
    delete m_pAmplA;
    delete m_pAmplB;
    delete m_pPhaseA;
    delete m_pPhaseB;
}

// The sort position of the record as a number: its index position for key 2, its speed for key 3,
// otherwise its time.
double CRecFOrbit::GetKeyValue() {
    const GraphView* view = m_pBuffer ? m_pBuffer->GetGraphView() : nullptr;
    const int key = view ? view->WaterfallAxeZ : 0;
    if (key == 2)
        return double(m_Sequence);
    if (key == 3)
        return GetSpeed();
    return GetTime();
}

// Sets 0 and 90 degrees first, so each failing path leaves a usable perpendicular pair. As those
// values are no longer DBL_MAX, GetSensorAngles and LoadData don't repeat a failed search.
bool CRecFOrbit::ComputeSensorAngles() {
    m_AngleA = 0;
    m_AngleB = 90;
    CDataCell* cell = GetDataCell();
    CBranch* point = cell ? cell->GetMeasPoint() : nullptr;
    if (!point)
        return false;
    int32_t keyA = cell->GetChannelSensorKey(0);
    int32_t keyB = cell->GetChannelSensorKey(1);
    // A 2D point whose cell names no sensors falls back to keys 2 and 3.
    if (keyA == 0 && keyB == 0 && point->GetType() == BRANCH_POINT_2D) {
        keyA = 2;
        keyB = 3;
    }
    ChannelSensorRec a;
    ChannelSensorRec b;
    if (!FindInheritedChannelSensor(point, uint32_t(keyA), a) ||
        !FindInheritedChannelSensor(point, uint32_t(keyB), b))
        return false;
    // Equal angles can't span a plane, and LoadData would divide by the sine of their difference.
    // DBL_MAX stands for an angle that is not set.
    if (a.Angle == b.Angle || a.Angle == DBL_MAX || b.Angle == DBL_MAX)
        return false;
    m_AngleA = DoubleToFloatSafe(a.Angle);
    m_AngleB = DoubleToFloatSafe(b.Angle);
    return true;
}

// DBL_MAX marks angles that have not been worked out yet; the first request computes them under
// the data lock, and later ones reuse the result.
void CRecFOrbit::GetSensorAngles(double& a, double& b) {
    std::lock_guard<std::recursive_mutex> lock(m_DataLock);
    if (m_AngleA == DBL_MAX || m_AngleB == DBL_MAX)
        ComputeSensorAngles();
    a = m_AngleA;
    b = m_AngleB;
}

// Reads the blob, sums the selected components into orbit points and builds the four lines from
// all components. The unit, detection and phase type used are stored with the result, so that the
// providers can tell later whether it is still current. Failures before the point block is
// allocated leave the providers' previous blocks in place.
bool CRecFOrbit::LoadData() {
    auto* cell = dynamic_cast<CDataCellFO*>(GetDataCell());
    if (!m_pBuffer || !cell)
        return false;
    // The buffer's settings first: its lock goes before the record's.
    const k220::PhysicalUnit unit = m_pBuffer->GetRecordValueUnit();
    const int detection = m_pBuffer->GetDetectionType();
    const int phaseType = m_pBuffer->GetPhaseType();
    double k = 1, o = 0;
    int32_t n = 0;
    // Yields the factor k, the offset o and the number n of integration steps between the stored
    // and the wanted unit; n decides the phase shift further down.
    if (!k220::GetUnitConversionWithIntegration(cell->GetUnit(), unit, k, o, n))
        return false;
    const double c = GetDetectConversionFactor(1, detection);

    DynRecordHeader hdr;
    std::vector<uint8_t> blob;
    std::vector<FOrbitComponent> components;
    if (!cell->LoadDynRecordBlob(GetId(), hdr, blob) ||
        !ReadFOrbitComponents(blob, hdr.ItemCount, components))
        return false;

    // The time step is a fraction of a revolution: without a valid speed there is no orbit to
    // draw, and the record shows as having no data rather than NaN points.
    const double f0 = hdr.Speed;
    // Written as a negated comparison so that NaN is rejected along with zero and negative speeds.
    if (!(f0 > 0) || !std::isfinite(f0))
        return false;
    std::lock_guard<std::recursive_mutex> lock(m_DataLock);
    m_PhaseFlag = hdr.Flags[5] != 0;
    // 0.001953125 is 1/512, so 512 steps make one revolution. At 10 Hz a step is 0.0001953125 s,
    // and the last point, number 1024, lies at 0.2 s.
    const double dt = (1.0 / f0) * 0.001953125;
    // Must come before the selection is read; otherwise the first record would find an empty list
    // and draw no component. The vector's lock is taken here while the data lock is held.
    if (m_pVector && !components.empty())
        m_pVector->FillOrderSelection(components);
    const std::vector<FOrbitOrderItem> selection =
        m_pVector ? m_pVector->GetOrderSelection() : std::vector<FOrbitOrderItem>{};

    // The orbit's terms: converted amplitudes and shifted phases in radians.
    struct Term {
        double order, a, phiA, b, phiB;
    };
    std::vector<Term> terms;
    const double shift = IntegrationShift(n, m_PhaseFlag);
    for (const FOrbitComponent& comp : components) {
        if (!IsSelected(selection, comp.Order))
            continue;
        terms.push_back({double(comp.Order), (comp.AmplitudeA * k + o) * c,
                         DegToRadNormalized(NormalizeAngle360(comp.PhaseA + shift)),
                         (comp.AmplitudeB * k + o) * c,
                         DegToRadNormalized(NormalizeAngle360(comp.PhaseB + shift))});
    }
    if (m_AngleA == DBL_MAX || m_AngleB == DBL_MAX)
        ComputeSensorAngles();
    const double alpha = DegToRadNormalized(NormalizeAngle360(m_AngleA));
    const double beta = DegToRadNormalized(NormalizeAngle360(m_AngleB));
    // Determinant of the two sensor directions, used below to turn the sensor signals into plane
    // coordinates.
    const double s = std::sin(alpha - beta);

    NTrendPoint* points = AllocBlock<NTrendPoint>(kOrbitPoints);
    if (!points)
        return false;
    std::vector<int32_t> marks;
    double xMin = DBL_MAX, xMax = -DBL_MAX, yMin = DBL_MAX, yMax = -DBL_MAX;
    for (int j = 0; j < kOrbitPoints; ++j) {
        const double t = j * dt;
        double X = 0, Y = 0;
        for (const Term& term : terms) {
            // Because t is j / (512 * f0), the speed cancels out: the angle is 2 * pi * order * j
            // / 512. Order 1 closes after 512 points, while order 0.5 needs the full 1024.
            const double w = kTwoPi * f0 * term.order * t;
            X += term.a * std::cos(w + term.phiA);
            Y += term.b * std::cos(w + term.phiB);
        }
        // Marks the start of each revolution and the closing point: indexes 0, 512 and 1024.
        if (j % 512 == 0)
            marks.push_back(j);
        double x = X, y = Y;
        // Solves the two sensor equations X = -(x sin(alpha) + y cos(alpha)) and Y = -(x sin(beta)
        // + y cos(beta)) for x and y. With the default angles 0 and 90, s is -1, which gives x =
        // -Y and y = -X. If s is exactly zero, the raw sums are used as they are.
        if (s != 0) {
            x = (Y * std::cos(alpha) - X * std::cos(beta)) / s;
            y = (X * std::sin(beta) - Y * std::sin(alpha)) / s;
        }
        NTrendPoint& p = points[j];
        std::memset(static_cast<void*>(&p), 0, sizeof p);
        // The point's x holds the time; the horizontal plane coordinate goes into z and the
        // vertical one into y. GetPointAtTime relies on this layout.
        p.x = t;
        p.z = x;
        p.y = y;
        p.speed = DBL_MAX;
        p.surfaceSpeed = DBL_MAX;
        p.severity = j; // the point index
        p.colour = 0x00FFFFFFu;
        KeepMinMax(x, xMin, xMax);
        KeepMinMax(y, yMin, yMax);
    }
    // Gives a flat range some width. With no order selected all sums are 0, and the range becomes
    // -1 to 1.
    if (xMin == xMax)
        xMin -= 1, xMax += 1;
    if (yMin == yMax)
        yMin -= 1, yMax += 1;
    m_DataUnit = unit;
    m_Detection = detection;
    m_pOrbit->SetData(points, kOrbitPoints * sizeof(NTrendPoint));
    m_pOrbit->SetRevolutionMarks(marks);
    // If no value was comparable, the bounds still have their start values, DBL_MAX below and
    // -DBL_MAX above; min and max put them in order, giving an unlimited range.
    m_OrbitX.SetRange(std::min(xMin, xMax), std::max(xMin, xMax));
    m_OrbitY.SetRange(std::min(yMin, yMax), std::max(yMin, yMax));

    const size_t m = components.size();
    // Without components the orbit is a single spot at the origin and the load succeeds, but the
    // four line providers get no block.
    if (m == 0)
        return true;
    m_PhaseType = phaseType;
    LinePoint* lines[4] = {AllocBlock<LinePoint>(m), AllocBlock<LinePoint>(m), AllocBlock<LinePoint>(m),
                           AllocBlock<LinePoint>(m)};
    // Either all four lines are replaced or none: a partial allocation is given back, and
    // std::free accepts the null entries.
    if (!lines[0] || !lines[1] || !lines[2] || !lines[3]) {
        for (LinePoint* line : lines)
            std::free(line);
        return false;
    }
    // Phase type 2 folds with NormalizeAngle180, the other type with NormalizeAngle360.
    auto fold = [phaseType](float phase) {
        return phaseType == 2 ? NormalizeAngle180(phase) : NormalizeAngle360(phase);
    };
    double aMin = DBL_MAX, aMax = -DBL_MAX, pMin = DBL_MAX, pMax = -DBL_MAX, orderMax = -DBL_MAX;
    for (size_t i = 0; i < m; ++i) {
        const FOrbitComponent& comp = components[i];
        // The lines ignore the order selection, so switching an order off in the orbit doesn't
        // remove it from them.
        const float values[4] = {DoubleToFloatSafe((comp.AmplitudeA * k + o) * c),
                                 DoubleToFloatSafe((comp.AmplitudeB * k + o) * c),
                                 DoubleToFloatSafe(fold(comp.PhaseA)), DoubleToFloatSafe(fold(comp.PhaseB))};
        for (int l = 0; l < 4; ++l)
            lines[l][i] = {comp.Order, values[l], -1.f, 0.f};
        // Both channels feed the same range, so the A and B graphs share one scale and can be
        // compared directly.
        KeepMinMax(values[0], aMin, aMax);
        KeepMinMax(values[1], aMin, aMax);
        KeepMinMax(values[2], pMin, pMax);
        KeepMinMax(values[3], pMin, pMax);
        orderMax = std::max(orderMax, double(comp.Order));
    }
    m_Amplitude.SetRange(aMin, aMax);
    m_Phase.SetRange(pMin, pMax);
    // Leaves one order free on the right: a highest order of 8 gives an axis from 0 to 9.
    m_Order.SetRange(0, orderMax + 1);
    // The order must match the values array: amplitudes A and B, then phases A and B.
    CProviderFOOrd* providers[4] = {m_pAmplA, m_pAmplB, m_pPhaseA, m_pPhaseB};
    for (int l = 0; l < 4; ++l)
        providers[l]->SetData(lines[l], m * sizeof(LinePoint));
    return true;
}

// --- CProviderFOrbit ---

bool CProviderFOrbit::LoadData() {
    return m_pRecord && m_pRecord->LoadData();
}

// Loads again when there is no block, when m_Stale is set, or when the wanted unit differs from
// the one the points were computed in. Without a buffer there is nothing to compare with, and the
// call fails.
bool CProviderFOrbit::EnsureData() {
    if (!m_pRecord || !m_pRecord->GetBuffer())
        return false;
    const bool current =
        IsLoaded() && !m_Stale &&
        k220::UnitsEqual(m_pRecord->GetDataUnit(), m_pRecord->GetBuffer()->GetRecordValueUnit());
    if (current)
        return true;
    m_Stale = false;
    return m_pRecord->LoadData();
}

// Gets the block through GetData, copies it into the vector and frees it on each path, including a
// failed copy. An empty block returns true and leaves the vector untouched, so callers must check
// for empty themselves.
bool CProviderFOrbit::ReadPoints(std::vector<NTrendPoint>& points) {
    if (!EnsureData())
        return false;
    void* block = nullptr;
    uint64_t size = 0;
    if (!GetData(block, size))
        return false;
    const size_t count = size_t(size / sizeof(NTrendPoint));
    if (count > 0) {
        try {
            points.assign(static_cast<NTrendPoint*>(block), static_cast<NTrendPoint*>(block) + count);
        } catch (const std::bad_alloc&) {
            std::free(block);
            return false;
        }
    }
    std::free(block);
    return true;
}

bool CProviderFOrbit::GetPolarPoints(std::vector<NTrendPoint>& points, const CScale* timeRange) {
    (void)timeRange;
    return ReadPoints(points);
}

// Linear search for the nearest point. A time outside the orbit gives its first or last point, and
// at equal distance the later point wins because of <=. At 10 Hz, time 0.05 s falls on point 256.
bool CProviderFOrbit::GetPointAtTime(double time, std::pair<double, double>& zy) {
    std::vector<NTrendPoint> points;
    if (!ReadPoints(points) || points.empty())
        return false;
    size_t best = 0;
    for (size_t i = 1; i < points.size(); ++i)
        if (std::fabs(points[i].x - time) <= std::fabs(points[best].x - time))
            best = i;
    zy = {points[best].z, points[best].y};
    return true;
}

// Reports that there is no centre; the zeros merely keep the outputs defined.
bool CProviderFOrbit::GetCentre(double& x, double& y) {
    x = 0;
    y = 0;
    return false;
}

// On failure the scale still gets a drawable -1 to 1, so a caller that ignores the result has a
// valid axis.
bool CProviderFOrbit::GetXRange(CScale& scale) {
    if (!EnsureData()) {
        scale.SetRange(-1, 1);
        return false;
    }
    scale = m_pRecord->GetOrbitXRange();
    return true;
}

bool CProviderFOrbit::GetYRange(CScale& scale) {
    if (!EnsureData()) {
        scale.SetRange(-1, 1);
        return false;
    }
    scale = m_pRecord->GetOrbitYRange();
    return true;
}

// On failure the range is unlimited rather than -1 to 1, so it excludes no time.
bool CProviderFOrbit::GetTimeRange(CScale& scale) {
    if (!EnsureData()) {
        scale.SetRange(-DBL_MAX, DBL_MAX);
        return false;
    }
    scale = m_pRecord->GetThirdRange();
    return true;
}

QString CProviderFOrbit::GetUnitText() {
    if (!m_pRecord)
        return QString();
    return UnitToText(m_pRecord->GetDataUnit()) + QStringLiteral(" [") +
           GetDetectionText(m_pRecord->GetDataDetection()) + QStringLiteral("]");
}

QString CProviderFOrbit::GetInfoText() {
    if (!m_pRecord)
        return QString();
    const k220::PhysicalUnit unit = g_UserGlobalSettings.Speed;
    double factor = 1, offset = 0;
    const double hz = m_pRecord->GetSpeed();
    // The negated comparison drops both the DBL_MAX marker and NaN, so an unknown speed gives an
    // empty text. With a factor of 60 and offset 0, 25 Hz is shown as 1500.
    if (!(hz < DBL_MAX) || !k220::GetUnitConversion(k220::UnitHz, unit, factor, offset))
        return QString();
    return g_strUnits.SpeedShort + QStringLiteral(" ") +
           FormatValueText(hz * factor + offset, g_UserGlobalSettings.ValPrec) + QStringLiteral(" ") +
           UnitToText(unit);
}

// Without a record the default pair 0 and 90 is returned and still counts as success.
bool CProviderFOrbit::GetSensorAngles(double& a, double& b) {
    if (!m_pRecord) {
        a = 0;
        b = 90;
        return true;
    }
    m_pRecord->GetSensorAngles(a, b);
    return true;
}

// The marks have a lock of their own, which LoadData takes while holding the data lock. Code that
// holds m_MarksLock must therefore not ask for the data lock.
bool CProviderFOrbit::GetMarkIndexes(std::vector<int32_t>& marks, const CScale* timeRange) {
    (void)timeRange;
    std::lock_guard<std::mutex> lock(m_MarksLock);
    marks = m_Marks;
    return true;
}

void CProviderFOrbit::SetRevolutionMarks(const std::vector<int32_t>& marks) {
    std::lock_guard<std::mutex> lock(m_MarksLock);
    m_Marks = marks;
}

// Falls back to 1 when the measuring point is missing or has no direction stored.
int CProviderFOrbit::GetRotationDirection() {
    CDataCell* cell = m_pRecord ? m_pRecord->GetDataCell() : nullptr;
    CBranch* point = cell ? cell->GetMeasPoint() : nullptr;
    int32_t direction = 1;
    if (!point || !point->GetDirRot(direction))
        return 1;
    return direction;
}

// Loads first because loading is what fills an empty list. The load's result is ignored: if it
// fails, the list is returned as it stands.
bool CProviderFOrbit::GetOrderSelection(std::vector<FOrbitOrderItem>& list) {
    EnsureData();
    if (!m_pRecord || !m_pRecord->GetVector())
        return false;
    list = m_pRecord->GetVector()->GetOrderSelection();
    return true;
}

// The list goes to the vector, so it applies to the other records there as well, when they are
// next loaded.
void CProviderFOrbit::SetOrderSelection(const std::vector<FOrbitOrderItem>& list) {
    if (m_pRecord && m_pRecord->GetVector())
        m_pRecord->GetVector()->SetOrderSelection(list);
}

// --- CProviderFOOrd ---

bool CProviderFOOrd::LoadData() {
    return m_pRecord && m_pRecord->LoadData();
}

// The lines depend on the unit, the detection and the phase type, so a change in any of them
// triggers a reload. That reload refreshes the other lines and the orbit too.
bool CProviderFOOrd::EnsureData() {
    CBuffer_FOrbit* buffer = m_pRecord ? m_pRecord->GetBuffer() : nullptr;
    if (!buffer)
        return false;
    const bool current = IsLoaded() &&
                         k220::UnitsEqual(m_pRecord->GetDataUnit(), buffer->GetRecordValueUnit()) &&
                         m_pRecord->GetDataDetection() == buffer->GetDetectionType() &&
                         m_pRecord->GetDataPhaseType() == buffer->GetPhaseType();
    return current || m_pRecord->LoadData();
}

// Returns four floats per point; count is the number of points, not of floats. Unlike the orbit's
// ReadPoints, an empty block returns false, and count is then not written.
bool CProviderFOOrd::GetData(std::vector<float>& points, size_t& count) {
    if (!EnsureData())
        return false;
    void* block = nullptr;
    uint64_t size = 0;
    // The qualified name is needed because this class's own GetData hides the inherited one.
    if (!IFreeAbleMemory::GetData(block, size))
        return false;
    const size_t n = size_t(size / sizeof(LinePoint));
    if (n > 0) {
        const float* f = static_cast<const float*>(block);
        points.assign(f, f + n * 4);
        count = n;
    }
    std::free(block);
    return n > 0;
}

// Scans all points, so they need not be sorted, and stops early on an exact hit. The strict
// comparison lets the first of two equally near points win: with orders 1, 2, 3 and x = 1.5 the
// result is order 1, index 0. Each output pointer may be null.
bool CProviderFOOrd::FindNearestValue(double x, double* nearestX, double* value, int* index) {
    std::vector<float> points;
    size_t count = 0;
    if (!GetData(points, count) || count == 0)
        return false;
    size_t best = 0;
    double bestDistance = DBL_MAX;
    for (size_t i = 0; i < count; ++i) {
        const double d = std::fabs(double(points[i * 4]) - x);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
            if (d == 0)
                break;
        }
    }
    if (nearestX)
        *nearestX = points[best * 4];
    if (value)
        *value = points[best * 4 + 1];
    if (index)
        *index = int(best);
    return true;
}

bool CProviderFOOrd::GetValueRange(CScale& scale) {
    if (!EnsureData()) {
        scale.SetRange(-1, 1);
        return false;
    }
    scale = ValueRange();
    return true;
}

bool CProviderFOOrd::GetXRange(CScale& scale) {
    if (!EnsureData()) {
        scale.SetRange(-1, 1);
        return false;
    }
    scale = m_pRecord->GetOrderRange();
    return true;
}

// Moves x to the nearest stored order, for example 2.4 to 2 when orders 1, 2 and 3 exist. Without
// data x stays as it was.
bool CProviderFOOrd::SnapX(const CScale& scale, double& x) {
    (void)scale;
    double order = 0;
    if (!FindNearestValue(x, &order, nullptr, nullptr))
        return false;
    x = order;
    return true;
}

QString CProviderFOOrd::GetXUnitText() {
    return g_strUnits.xOrd;
}

// Joins the legend word and the channel name, then adds the speed after a semicolon if the
// subclass asks for it and the speed text isn't empty.
QString CProviderFOOrd::GetInfoText() {
    QString text = LegendWord() + QStringLiteral(" ") +
                   (m_Channel == 0 ? g_strChannelSensors.Channel_2D_A : g_strChannelSensors.Channel_2D_B);
    if (AppendsSpeed() && m_pRecord) {
        const QString speed = m_pRecord->GetOrbitProvider()->GetSpeedLegend();
        if (!speed.isEmpty())
            text += QStringLiteral("; ") + speed;
    }
    return text;
}

bool CProviderFOOrd::GetZValue(double& z) {
    if (!m_pRecord || !m_pRecord->GetBuffer())
        return false;
    z = m_pRecord->GetKeyValue();
    return true;
}

QString CProviderFOOrd::GetLegendText(bool noMilliseconds) {
    (void)noMilliseconds;
    return QString();
}

// Returns 0 when there is no data, which callers can't tell from a stored value of 0.
double CProviderFOOrd::GetValueAt(double x) {
    double value = 0;
    return FindNearestValue(x, nullptr, &value, nullptr) ? value : 0.0;
}

double CProviderFOOrd::GetMarkerValue(ICCursor* marker) {
    return marker ? GetValueAt(marker->GetPosition()) : 0.0;
}

CDataCell* CProviderFOOrd::GetDataCell() {
    return m_pRecord ? m_pRecord->GetDataCell() : nullptr;
}

bool CProviderFOOrd::IsActiveRecord() {
    CBuffer_FOrbit* buffer = m_pRecord ? m_pRecord->GetBuffer() : nullptr;
    return buffer && buffer->GetActiveRecord() == m_pRecord;
}

// The vector is activated first; the record becomes the current one only if that succeeds.
bool CProviderFOOrd::MakeActiveRecord() {
    CRecFOrbitVec* vector = m_pRecord ? m_pRecord->GetVector() : nullptr;
    return ActivateRecordVector(m_pRecord ? m_pRecord->GetBuffer() : nullptr, vector) &&
           vector->SetCurrentRecord(m_pRecord);
}

double CProviderFOOrd::GetRecordTime() {
    return m_pRecord ? m_pRecord->GetTime() : 0.0;
}

QString CProviderFOOrdAmpl::GetYAxisText() {
    if (!m_pRecord)
        return QString();
    return UnitToText(m_pRecord->GetDataUnit()) + QStringLiteral(" [") +
           GetDetectionText(m_pRecord->GetDataDetection()) + QStringLiteral("]");
}

QString CProviderFOOrdAmpl::LegendWord() const {
    return g_strCommon.Amplitude;
}

// When the phase flag is set, the degree sign is followed by a raised A and R; otherwise the plain
// degree unit is shown.
QString CProviderFOOrdPhase::GetYAxisText() {
    if (m_pRecord && m_pRecord->IsPhaseFlagSet())
        return QString::fromUtf8("\u00B0\u1D2C\u1D3F");
    return UnitToText(k220::UnitDegree);
}

QString CProviderFOOrdPhase::LegendWord() const {
    return g_strCommon.Phase;
}

// --- CBuffer_FOrbit ---

CBuffer_FOrbit::CBuffer_FOrbit(I_Db* db, GraphParams* params, std::atomic<int>* stop, QWidget* window)
    : CBuffer_Dyn(db, params, stop, window) {
    BuildRecordVectors();
}

CBuffer_FOrbit::~CBuffer_FOrbit() {
    QueueVectors();
}

// Releasing and rebuilding happen under one lock, so another thread that takes it never meets the
// half-finished state.
void CBuffer_FOrbit::ReloadRecords() {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    ReleaseRecords();
    BuildRecordVectors();
}

// The list holds at most one record, the active one, and is false when there is none. It stores
// plain pointers and has to be rebuilt after the records change.
bool CBuffer_FOrbit::BuildDisplayList() {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    m_Shown.clear();
    if (CRecFOrbit* record = GetActiveRecord())
        m_Shown.push_back(record);
    return !m_Shown.empty();
}

namespace {
// Shared body of the five provider getters; the member pointer picks the provider. The list is
// rebuilt under the buffer's lock on each call, so no pointers from an earlier list are used.
// Results are appended without clearing the output, and the records keep ownership.
template <class P>
bool AppendShown(CBuffer_FOrbit* buffer, std::vector<P*>& out, P* (CRecFOrbit::*get)() const) {
    std::lock_guard<std::recursive_mutex> lock(buffer->GetLock());
    if (!buffer->BuildDisplayList())
        return false;
    for (CRecFOrbit* record : buffer->GetDisplayList())
        out.push_back((record->*get)());
    return true;
}
} // namespace

bool CBuffer_FOrbit::GetOrbitProviders(std::vector<CProviderFOrbit*>& list) {
    return AppendShown(this, list, &CRecFOrbit::GetOrbitProvider);
}

bool CBuffer_FOrbit::GetAmplitudeAProviders(std::vector<CProviderFOOrdAmpl*>& list) {
    return AppendShown(this, list, &CRecFOrbit::GetAmplitudeA);
}

bool CBuffer_FOrbit::GetAmplitudeBProviders(std::vector<CProviderFOOrdAmpl*>& list) {
    return AppendShown(this, list, &CRecFOrbit::GetAmplitudeB);
}

bool CBuffer_FOrbit::GetPhaseAProviders(std::vector<CProviderFOOrdPhase*>& list) {
    return AppendShown(this, list, &CRecFOrbit::GetPhaseA);
}

bool CBuffer_FOrbit::GetPhaseBProviders(std::vector<CProviderFOOrdPhase*>& list) {
    return AppendShown(this, list, &CRecFOrbit::GetPhaseB);
}

// Sorts each vector while holding the buffer's lock, which fixes the order: buffer first, then
// vector.
void CBuffer_FOrbit::Resort() {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    for (CRecFOrbitVec* vector : m_Vectors)
        vector->Sort();
    BuildDisplayList();
}

int CBuffer_FOrbit::GetViewType() {
    const GraphView* view = GetGraphView();
    return view ? ViewItemInRange(view, &GraphView::ViewType, 1, 3, 1) : 1;
}

// Accepts 1 to 9 from the view; any other value selects the default for the current unit, so the
// result can change together with the unit.
int CBuffer_FOrbit::GetDetectionType() {
    const GraphView* view = GetGraphView();
    if (!view)
        return 1;
    if (view->ViewDetectTp >= 1 && view->ViewDetectTp <= 9)
        return view->ViewDetectTp;
    return GetDefaultDetectionType(GetRecordValueUnit());
}

// Also repairs the view: a value other than 1 or 2 is replaced by 1 in the settings themselves,
// not just in the result.
int CBuffer_FOrbit::GetPhaseType() {
    GraphView* view = GetGraphView();
    if (!view)
        return 1;
    if (view->PhaseType != 1 && view->PhaseType != 2)
        view->PhaseType = 1;
    return view->PhaseType;
}

// A key outside 1 to 3 means that the view has no choice of its own, and the user's global setting
// applies.
int CBuffer_FOrbit::GetSortKey() {
    const GraphView* view = GetGraphView();
    if (!view)
        return 0;
    return ViewItemInRange(view, &GraphView::WaterfallAxeZ, 1, 3, g_UserGlobalSettings.SortMeasBy);
}

int CBuffer_FOrbit::GetRecordOrder() {
    const GraphView* view = GetGraphView();
    if (!view)
        return 0;
    return ViewItemInRange(view, &GraphView::OrderType, 1, 2, g_UserGlobalSettings.OrderType);
}

void CBuffer_FOrbit::SetViewType(int type) {
    if (GraphView* view = GetGraphView(); view && type >= 1 && type <= 3)
        view->ViewType = type;
}

// An invalid type is stored as 1, whereas SetViewType and SetPhaseType ignore invalid input.
void CBuffer_FOrbit::SetDetectionType(int type) {
    if (GraphView* view = GetGraphView())
        view->ViewDetectTp = type >= 1 && type <= 9 ? type : 1;
}

void CBuffer_FOrbit::SetPhaseType(int type) {
    if (GraphView* view = GetGraphView(); view && (type == 1 || type == 2))
        view->PhaseType = type;
}

// The key is stored unchecked; GetSortKey replaces one outside 1 to 3 by the global setting, so
// passing 0 returns to that default. It must be stored before Resort, which reads it back through
// GetSortKey.
void CBuffer_FOrbit::SetSortKey(int key) {
    if (GraphView* view = GetGraphView())
        view->WaterfallAxeZ = key;
    Resort();
}

// Works like SetSortKey, with 1 and 2 as the valid values; 2 reverses the sorted entries.
void CBuffer_FOrbit::SetRecordOrder(int order) {
    if (GraphView* view = GetGraphView())
        view->OrderType = order;
    Resort();
}
