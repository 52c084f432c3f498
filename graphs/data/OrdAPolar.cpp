/*
 * Builds two plots from order-analysis records: the vector of one order over the records' times,
 * and an orbit put together from the orders that two records have in common. The first reads the
 * records' polar blocks again for each query and caches just its axis ranges, which m_Rescale
 * marks as outdated. The second copies amplitudes and phases once at construction and computes its
 * curve on first use; m_Computed guards that result until the enabled orders change. The factories
 * at the end create these plots and the line providers for a buffer.
 */
#include "graphs/data/OrdAPolar.h"

#include "controls/AxisTransform.h"
#include "controls/GraphStyleSet.h"
#include "core/DateTimeText.h"
#include "core/NumericUtils.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrUnits.h"
#include "database/I_Db.h"
#include "graphs/data/OrdALine.h"
#include "graphs/data/RecordLineCommon.h"
#include "model/cells/DataCell.h"
#include "model/cells/LimitPacks.h"
#include "model/cells/ValueArrayConversion.h"
#include "model/tree/Branch.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr double kTwoPi = 6.283185307179586;

// Equal values stay; otherwise ordered and widened away from zero.
void WidenOrbitRange(double& lo, double& hi) {
    // A zero-width range stays as it is, so ComputeOrbit has to open such ranges before calling
    // this.
    if (lo == hi)
        return;
    if (lo > hi)
        std::swap(lo, hi);
    // Each end moves outward by a tenth of its own value, so the factor depends on its sign: -10
    // to -5 becomes -11 to -4.5, -10 to 5 becomes -11 to 5.5, and 5 to 10 becomes 4.5 to 11.
    if (lo <= 0 && hi <= 0) {
        lo *= 1.1;
        hi *= 0.9;
    } else if (lo <= 0) {
        lo *= 1.1;
        hi *= 1.1;
    } else {
        lo *= 0.9;
        hi *= 1.1;
    }
}

// The points of a line: four floats each (order, value, two more).
bool ReadLine(IProviderOrdALine* line, std::vector<float>& points, size_t& count) {
    return line && line->GetData(points, count);
}

// The first point with exactly the order; null when none.
const float* FindOrder(const std::vector<float>& points, size_t count, float order) {
    // The result points into the vector, so the vector must not be resized while it is in use. The
    // comparison is exact, without a tolerance.
    for (size_t i = 0; i < count; ++i)
        if (points[i * 4] == order)
            return &points[i * 4];
    return nullptr;
}

} // namespace

// --- Polar plot of one order ------------------------------------------------------------

CProviderPolarByOrd::CProviderPolarByOrd(CBuffer_OrdA* buffer, const std::vector<CRecOrdA*>& records)
    : m_Records(records), m_pBuffer(buffer) {}

void CProviderPolarByOrd::SetRecords(const std::vector<CRecOrdA*>& records) {
    m_Records = records;
    // The cached ranges belong to the former records. The chosen order is kept, even if none of
    // the new records contains it.
    m_Rescale = true;
}

bool CProviderPolarByOrd::ReadPolarBlock(CRecOrdA* record, std::vector<OrdAPolarPoint>& points) {
    points.clear();
    // The polar provider is reached through its memory interface. A null record and a provider
    // without that interface both end as a failed read.
    auto* block = record ? dynamic_cast<IFreeAbleMemory*>(record->GetPolarProvider()) : nullptr;
    void* data = nullptr;
    uint64_t size = 0;
    if (!block || !block->GetData(data, size))
        return false;
    try {
        points.resize(size_t(size / sizeof(OrdAPolarPoint)));
    } catch (const std::bad_alloc&) {
        // A failed allocation does not return here but goes on with an empty list, so that the
        // block below is still freed and the answer becomes false.
        points.clear();
    }
    if (!points.empty())
        std::memcpy(points.data(), data, points.size() * sizeof(OrdAPolarPoint));
    std::free(data);
    return !points.empty();
}

bool CProviderPolarByOrd::GetPolarPoints(std::vector<NTrendPoint>& points, const CScale* timeRange) {
    points.clear();
    double factor = 1;
    double offset = 0;
    // Without a conversion to the program's speed unit the speeds stay in Hz.
    if (!k220::GetUnitConversion(k220::UnitHz, g_UserGlobalSettings.Speed, factor, offset)) {
        factor = 1;
        offset = 0;
    }
    const COLORREF background = g_GraphStyleSet.clrBackground;
    std::vector<OrdAPolarPoint> block;
    points.reserve(m_Records.size());
    for (CRecOrdA* record : m_Records) {
        // A null time range takes all records.
        if (!record || (timeRange && !timeRange->Contains(record->GetTime())))
            continue;
        if (!ReadPolarBlock(record, block))
            continue;
        auto it = std::find_if(block.begin(), block.end(),
                               [&](const OrdAPolarPoint& p) { return NearlyEqual(p.Order, m_Order, 2); });
        // A record without the order adds no point, so the result can be shorter than the record
        // list and a point's index does not lead back to its record.
        if (it == block.end())
            continue;
        NTrendPoint point{};
        // The x member carries the record's time, so the plane of the plot lies in z and y: the
        // block's X goes to z and its Y to y.
        point.x = record->GetTime();
        point.z = it->X;
        point.y = it->Y;
        // A record without speed gives a point without one, not a speed of 0.
        point.speed = DBL_MAX;
        point.surfaceSpeed = DBL_MAX;
        const double hz = record->GetSpeed();
        if (hz >= 0 && hz != DBL_MAX)
            point.speed = hz * factor + offset;
        // The severity member carries the record's id here, which is how a point can be traced to
        // its record.
        point.severity = record->GetId();
        point.colour = background;
        points.push_back(point);
    }
    // Having no points is not a failure, so callers test the list.
    return true;
}

bool CProviderPolarByOrd::GetPointAtTime(double time, std::pair<double, double>& zy) {
    std::vector<NTrendPoint> points;
    GetPolarPoints(points, nullptr);
    const NTrendPoint* best = nullptr;
    double bestDistance = DBL_MAX;
    for (const NTrendPoint& p : points) {
        const double d = std::fabs(p.x - time);
        // Of equal distances the later point in the list wins: records at times 10 and 20, asked
        // for 15, give the one at 20.
        if (!best || d <= bestDistance) {
            best = &p;
            bestDistance = d;
        }
    }
    if (!best)
        return false;
    zy = {best->z, best->y};
    return true;
}

bool CProviderPolarByOrd::FindNearestOnScreen(const CScale* range, ITransform* xTransform,
                                              ITransform* yTransform, int x, int y, double& time) {
    if (!xTransform || !yTransform)
        return false;
    std::vector<NTrendPoint> points;
    GetPolarPoints(points, range);
    double best = DBL_MAX;
    for (const NTrendPoint& p : points) {
        // Distances are measured after the axis transforms, so the choice matches what is seen on
        // screen even if the two axes are scaled differently. FindNearestByValue measures in data
        // units instead.
        const double d = PointDistanceDbl(xTransform->Transform(p.GetZPart(NTrendPoint::kMeanPart)),
                                          yTransform->Transform(p.GetYPart(NTrendPoint::kMeanPart)), x, y);
        if (d <= best) {
            best = d;
            time = p.GetXPart(NTrendPoint::kMeanPart);
        }
    }
    // Without a point in range time keeps the caller's value, although the answer is still true;
    // the same holds for FindNearestByValue.
    return true;
}

bool CProviderPolarByOrd::FindNearestByValue(const CScale* range, double z, double y, double& time) {
    std::vector<NTrendPoint> points;
    GetPolarPoints(points, range);
    double best = DBL_MAX;
    bool found = false;
    for (const NTrendPoint& p : points) {
        // The squared distance is enough for comparing and saves the root. The strict test below
        // keeps the earlier of equal points.
        const double d = (p.z - z) * (p.z - z) + (p.y - y) * (p.y - y);
        if (!found || d < best) {
            best = d;
            time = p.x;
            found = true;
        }
    }
    return true;
}

void CProviderPolarByOrd::Rescale() {
    // The three range getters share this one pass, so the blocks are read once for each change of
    // records or order and not once for each getter.
    if (!m_Rescale)
        return;
    std::vector<NTrendPoint> points;
    // The ranges cover all records, whatever time window is displayed.
    GetPolarPoints(points, nullptr);
    // Cleared before the test for empty, so a plot without points does not read all blocks again
    // at each query. The previous ranges then stay in place.
    m_Rescale = false;
    if (points.empty())
        return;
    double zLo = DBL_MAX, zHi = -DBL_MAX, yLo = DBL_MAX, yHi = -DBL_MAX, tLo = DBL_MAX, tHi = -DBL_MAX;
    for (const NTrendPoint& p : points) {
        zLo = std::min(zLo, p.z), zHi = std::max(zHi, p.z);
        yLo = std::min(yLo, p.y), yHi = std::max(yHi, p.y);
        tLo = std::min(tLo, p.x), tHi = std::max(tHi, p.x);
    }
    m_X = CScale(zLo, zHi);
    m_Y = CScale(yLo, yHi);
    m_Time = CScale(tLo, tHi);
}

bool CProviderPolarByOrd::GetXRange(CScale& scale) {
    Rescale();
    scale = m_X;
    return true;
}

bool CProviderPolarByOrd::GetYRange(CScale& scale) {
    Rescale();
    scale = m_Y;
    return true;
}

bool CProviderPolarByOrd::GetRecordTimeRange(CScale& scale) {
    Rescale();
    scale = m_Time;
    return true;
}

QString CProviderPolarByOrd::GetUnitText() {
    if (m_Records.empty() || !m_Records.front())
        return QString();
    // The first record stands for all of them.
    return UnitToText(m_Records.front()->GetValueUnit());
}

QString CProviderPolarByOrd::GetInfoText() {
    if (m_Order <= 0)
        return QString();
    return FormatValueText(m_Order, 10) + QStringLiteral(" x ") + g_strCommon.Speed;
}

bool CProviderPolarByOrd::GetSensorAngles(double& a, double& b) {
    a = 0;
    b = 90;
    // The angles are the default right-angled pair; false tells the caller that they were not read
    // from sensors.
    return false;
}

bool CProviderPolarByOrd::SetOrder(double order) {
    std::vector<OrdAPolarPoint> block;
    for (CRecOrdA* record : m_Records) {
        if (!ReadPolarBlock(record, block))
            continue;
        // One record with the order is enough. The tolerance is the same as in GetPolarPoints, so
        // an accepted order is found there again. If no record has it, the former order stays.
        if (std::any_of(block.begin(), block.end(),
                        [&](const OrdAPolarPoint& p) { return NearlyEqual(p.Order, order, 2); })) {
            // Stores the requested value and not the one from the block; GetOrderLimit later
            // compares it exactly with the order of a limit pack.
            m_Order = order;
            m_Rescale = true;
            return true;
        }
    }
    return false;
}

void CProviderPolarByOrd::ReleaseRecordData() {
    // Frees the blocks but leaves the cached axis ranges valid, since the points themselves have
    // not changed.
    for (CRecOrdA* record : m_Records)
        if (auto* block = record ? dynamic_cast<IFreeAbleMemory*>(record->GetPolarProvider()) : nullptr)
            block->Release();
}

bool CProviderPolarByOrd::GetOrderLimit(double& x, double& y, std::vector<OrderLimitLevel>& levels) {
    levels.clear();
    CDataCell* cell = m_Records.empty() || !m_Records.front() ? nullptr : m_Records.front()->GetDataCell();
    if (!cell)
        return false;
    std::vector<LimitsPackPtr> packs;
    cell->GetLimitPacks(packs, true);
    const auto it = std::find_if(packs.begin(), packs.end(), [&](const LimitsPackPtr& p) {
        return p && p->type == 4 && p->ord_o == m_Order;
    });
    // No limit for this order is a normal result: true with an empty level list, and x and y
    // untouched.
    if (it == packs.end())
        return true;
    const LimitsPack& pack = **it;
    // Limits are stored for detection 1 and have to be scaled to the one displayed. Without a
    // buffer the conversion is from 1 to 1.
    const double k = GetDetectConversionFactor(1, m_pBuffer ? m_pBuffer->GetDetectType() : 1);
    I_Db* db = cell->GetDb();
    // Limit j belongs to alarm id j + 1, so the id list must be one entry longer for all limits to
    // count: 3 limits with 3 ids give at most 2 levels.
    for (int j = 0; j < pack.limits.GetCount() && j + 1 < pack.alarmId.GetCount(); ++j) {
        int32_t colour = 0;
        // A level without a limit value, an alarm id or a known colour is left out, so the levels
        // can be fewer than the limits.
        if (db && pack.limits[j] && pack.alarmId[j + 1] &&
            db->GetSeverityColor(pack.alarmId[j + 1]->iVal, colour))
            levels.push_back({COLORREF(colour), pack.limits[j]->dVal * k});
    }
    // The detection factor applies to the amplitude alone; the phase of the expected vector does
    // not depend on it.
    PolarToCartesian(pack.ord_a * k, pack.ord_p, x, y);
    return true;
}

// --- Filtered orbit ---------------------------------------------------------------------

CProviderOrdFOrbit::CProviderOrdFOrbit(CRecOrdA* a, CRecOrdA* b) : m_pA(a), m_pB(b) {
    // Amplitudes and phases are copied here, so later changes to the records' lines do not reach
    // the orbit by themselves.
    BuildComponents();
}

bool CProviderOrdFOrbit::BuildComponents() {
    // Cleared first, so each failure below leaves no components and therefore an orbit without
    // points.
    m_Components.clear();
    // The sequence is amplitude A, phase A, amplitude B, phase B; the indexes used further down
    // rely on it.
    IProviderOrdALine* lines[4] = {};
    if (!m_pA || !m_pB || !m_pA->GetOrCreateAmplitudeProvider(lines[0]) ||
        !m_pA->GetOrCreatePhaseProvider(lines[1]) || !m_pB->GetOrCreateAmplitudeProvider(lines[2]) ||
        !m_pB->GetOrCreatePhaseProvider(lines[3]))
        return false;
    auto* amplitudeA = dynamic_cast<CProvideOrdALine*>(lines[0]);
    auto* amplitudeB = dynamic_cast<CProvideOrdALine*>(lines[2]);
    const double speedA = amplitudeA ? amplitudeA->GetSpeedInUnit(k220::UnitHz) : m_pA->GetSpeed();
    const double speedB = amplitudeB ? amplitudeB->GetSpeedInUnit(k220::UnitHz) : m_pB->GetSpeed();
    // One orbit needs one speed, so the records may differ by at most 0.5 Hz: 50 and 50.4 are
    // combined, 50 and 50.6 are not. Two unset speeds of DBL_MAX also get through, and
    // ComputeOrbit then turns that frequency away.
    if (std::fabs(speedA - speedB) > 0.5)
        return false;
    // From here on the speed of A counts for both records.
    m_Frequency = speedA;
    std::vector<float> blocks[4];
    size_t counts[4] = {};
    for (int i = 0; i < 4; ++i)
        if (!ReadLine(lines[i], blocks[i], counts[i]))
            return false;
    // An order is used only if all four blocks have it: with 1, 2 and 3 in A and 1 and 3 in B,
    // components arise for 1 and 3.
    for (size_t i = 0; i < counts[0]; ++i) {
        const float order = blocks[0][i * 4];
        const float* p[4];
        bool all = true;
        for (int k = 0; k < 4; ++k)
            all = (p[k] = FindOrder(blocks[k], counts[k], order)) != nullptr && all;
        if (!all)
            continue;
        constexpr double kDeg = kTwoPi / 360.0;
        // Element 1 of a point is its value. Phases are stored in degrees and become radians for
        // the cosine, so 90 turns into about 1.571. The leading 1 makes the component enabled from
        // the start.
        m_Components.push_back({1, double(order), double(p[0][1]), double(p[1][1]) * kDeg, double(p[2][1]),
                                double(p[3][1]) * kDeg});
    }
    return !m_Components.empty();
}

void CProviderOrdFOrbit::ComputeOrbit() {
    m_Points.clear();
    const double f = m_Frequency;
    // The time step divides by the frequency, so 0 and negative speeds must stop here; the upper
    // bound also catches an unset speed of DBL_MAX.
    if (m_Components.empty() || f <= 0 || f >= 10000000)
        return;
    // These start values matter: ReadSensorAngles leaves them alone when a measuring point or
    // sensor is missing, and they then serve as the angles.
    double a = 0;
    double b = 90;
    GetSensorAngles(a, b);
    const double alpha = DegToRadNormalized(NormalizeAngle360(a));
    const double beta = DegToRadNormalized(NormalizeAngle360(b));
    const double s = std::sin(alpha - beta);
    double xMin = DBL_MAX, yMin = DBL_MAX, xMax = -DBL_MAX, yMax = -DBL_MAX;
    // There are 512 steps to a revolution, so the 1024 steps below cover two. At 50 Hz a step is
    // about 39 microseconds and the curve spans 40 milliseconds. The loop includes its end value,
    // which gives 1025 points.
    const double dt = 1.0 / (512.0 * f);
    m_Points.reserve(1025);
    for (int k = 0; k <= 1024; ++k) {
        const double t = k * dt;
        double sA = 0;
        double sB = 0;
        for (const Component& c : m_Components) {
            if (!c.enabled)
                continue;
            // An order is a multiple of the rotation frequency, so order 2 goes through two
            // periods in the 512 samples of one revolution.
            const double w = kTwoPi * f * c.order * t;
            sA += c.amplitudeA * std::cos(w + c.phaseA);
            sB += c.amplitudeB * std::cos(w + c.phaseB);
        }
        double x = sA;
        double y = sB;
        // The sensors need not stand at right angles, so the plane coordinates are solved from
        // both signals. Each signal equals minus (x times the sine plus y times the cosine) of its
        // sensor's angle. With alpha 0 and beta a quarter turn, s is -1, x is -sB and y is -sA.
        // For s = 0 there is no solution and the raw signals are drawn.
        if (s != 0) {
            x = (sB * std::cos(alpha) - sA * std::cos(beta)) / s;
            y = (sA * std::sin(beta) - sB * std::sin(alpha)) / s;
        }
        m_Points.emplace_back(x, y);
        xMin = std::min(xMin, x), xMax = std::max(xMax, x);
        yMin = std::min(yMin, y), yMax = std::max(yMax, y);
    }
    // A flat extent is opened by 1 on both sides before it is widened: 3 to 3 becomes 2 to 4 and
    // then 1.8 to 4.4.
    if (xMin == xMax)
        xMin -= 1, xMax += 1;
    if (yMin == yMax)
        yMin -= 1, yMax += 1;
    WidenOrbitRange(xMin, xMax);
    WidenOrbitRange(yMin, yMax);
    m_XMin = xMin, m_XMax = xMax, m_YMin = yMin, m_YMax = yMax;
}

void CProviderOrdFOrbit::EnsureComputed() {
    if (m_Computed)
        return;
    ComputeOrbit();
    // Set even if no point came out, so a failed computation is not repeated at each query.
    m_Computed = true;
    // Without a point the painters still get a usable range.
    if (m_Points.empty())
        m_XMin = -1, m_XMax = 1, m_YMin = -1, m_YMax = 1;
}

bool CProviderOrdFOrbit::GetPolarPoints(std::vector<NTrendPoint>& points, const CScale* timeRange) {
    (void)timeRange;
    points.clear();
    EnsureComputed();
    // Unlike the plot of one order, an orbit without points is reported as a failure.
    if (m_Points.empty())
        return false;
    try {
        points.assign(m_Points.size(), NTrendPoint{});
    } catch (const std::bad_alloc&) {
        points.clear();
        return false;
    }
    for (size_t i = 0; i < m_Points.size(); ++i) {
        points[i].z = m_Points[i].first;
        points[i].y = m_Points[i].second;
        // The severity member carries the sample number, the same numbering that GetMarkIndexes
        // uses.
        points[i].severity = int32_t(i);
    }
    return true;
}

bool CProviderOrdFOrbit::GetXRange(CScale& scale) {
    EnsureComputed();
    scale.SetRange(m_XMin, m_XMax);
    return false;
}

bool CProviderOrdFOrbit::GetYRange(CScale& scale) {
    EnsureComputed();
    scale.SetRange(m_YMin, m_YMax);
    return true;
}

QString CProviderOrdFOrbit::GetUnitText() {
    IProviderOrdALine* line = nullptr;
    // The unit text is the whole axis text of A's amplitude line, so it includes the detection in
    // brackets. The line pointer is used only after the call that fills it has succeeded.
    return m_pA && m_pA->GetOrCreateAmplitudeProvider(line) ? line->GetYAxisText() : QString();
}

QString CProviderOrdFOrbit::GetConfirmText() {
    IProviderOrdALine* line = nullptr;
    return m_pA && m_pA->GetOrCreateAmplitudeProvider(line) ? line->GetConfirmText() : QString();
}

QString CProviderOrdFOrbit::GetInfoText() {
    if (!m_pA || !m_pB)
        return QString();
    const k220::PhysicalUnit unit = ProgramSpeedUnit();
    double speedA = m_pA->GetSpeed();
    double speedB = m_pB->GetSpeed();
    ConvertUnitValue(speedA, k220::UnitHz, unit);
    ConvertUnitValue(speedB, k220::UnitHz, unit);
    const QString u = UnitToText(unit);
    const QString label = g_strUnits.SpeedShort;
    // The comparison is exact and made after the conversion. Speeds may differ by up to 0.5 Hz and
    // still form an orbit, and then both are shown.
    if (speedA == speedB)
        return label + QStringLiteral(" ") + FormatValueText(speedA, 4) + u;
    return label + QStringLiteral(" A:") + FormatValueText(speedA, 4) + u + QStringLiteral(" B:") +
           FormatValueText(speedB, 4) + u;
}

QString CProviderOrdFOrbit::GetCaptionText() {
    CDataCell* cellA = m_pA ? m_pA->GetDataCell() : nullptr;
    CDataCell* cellB = m_pB ? m_pB->GetDataCell() : nullptr;
    if (!cellA || !cellB)
        return QString();
    const QString tA = FormatFileTimeMs(m_pA->GetHeader().Header.Time);
    const QString tB = FormatFileTimeMs(m_pB->GetHeader().Header.Time);
    // Compares the formatted texts and not the raw times, so records whose times print alike get
    // the short form with a single time.
    if (tA != tB)
        return QStringLiteral("A: ") + cellA->GetName() + QStringLiteral("   ") + tA +
               QStringLiteral("   B: ") + cellB->GetName() + QStringLiteral("   ") + tB;
    return QStringLiteral("A: ") + cellA->GetName() + QStringLiteral(" B: ") + cellB->GetName() +
           QStringLiteral("   ") + tA;
}

bool CProviderOrdFOrbit::GetMarkIndexes(std::vector<int32_t>& marks, const CScale* timeRange) {
    (void)timeRange;
    // Samples 0 and 512 lie exactly one revolution apart, so the marks show the same shaft
    // position in both turns. They are appended to whatever the list already holds.
    marks.push_back(0);
    marks.push_back(512);
    return true;
}

bool CProviderOrdFOrbit::GetSensorAngles(double& a, double& b) {
    // DBL_MAX means that an angle has not been determined yet; afterwards the sensors are not
    // looked up again.
    if (m_AngleA != DBL_MAX && m_AngleB != DBL_MAX) {
        a = m_AngleA;
        b = m_AngleB;
        return true;
    }
    const bool found = ReadSensorAngles(a, b);
    m_AngleA = a;
    m_AngleB = b;
    return found;
}

namespace {

// The channel-sensor key of the cell's first channel, fitted to its point's kind.
int32_t FittedSensorKey(CDataCell* cell, CBranch* point, bool channelA) {
    // The key must suit the kind of the measuring point: 1 for one direction, 2 or 3 for two, 4 to
    // 6 for three. A fitting key is kept; otherwise A takes the first and B the second of the
    // group, so key 0 at a 2D point becomes 2 for A and 3 for B.
    const int32_t key = cell->GetChannelSensorKey(0);
    switch (point->GetType()) {
    case BRANCH_POINT_1D:
        return 1;
    case BRANCH_POINT_2D:
        return key == 2 || key == 3 ? key : (channelA ? 2 : 3);
    case BRANCH_POINT_3D:
        return key >= 4 && key <= 6 ? key : (channelA ? 4 : 5);
    default:
        return key;
    }
}

} // namespace

bool CProviderOrdFOrbit::ReadSensorAngles(double& a, double& b) {
    CDataCell* cellA = m_pA ? m_pA->GetDataCell() : nullptr;
    CDataCell* cellB = m_pB ? m_pB->GetDataCell() : nullptr;
    CBranch* pointA = cellA ? cellA->GetMeasPoint() : nullptr;
    CBranch* pointB = cellB ? cellB->GetMeasPoint() : nullptr;
    if (!pointA || !pointB)
        return false;
    const int32_t kA = FittedSensorKey(cellA, pointA, true);
    const int32_t kB = FittedSensorKey(cellB, pointB, false);
    // Points of another kind pass their key through unchanged, so it can be 0, which names no
    // sensor.
    if (kA == 0 || kB == 0)
        return false;
    ChannelSensorRec sa;
    ChannelSensorRec sb;
    if (!FindInheritedChannelSensor(pointA, uint32_t(kA), sa) ||
        !FindInheritedChannelSensor(pointB, uint32_t(kB), sb))
        return false;
    // Both angles must be set and must differ, because two sensors in the same direction cannot be
    // resolved into a plane. Otherwise the pair 0 and 90 is used and the answer is false.
    if (sa.Angle != sb.Angle && sa.Angle != DBL_MAX && sb.Angle != DBL_MAX) {
        a = DoubleToFloatSafe(sa.Angle);
        b = DoubleToFloatSafe(sb.Angle);
        return true;
    }
    a = 0;
    b = 90;
    return false;
}

bool CProviderOrdFOrbit::GetComponents(std::vector<Component>& components) {
    // The caller gets a copy, so switching orders on or off there has no effect on the orbit;
    // SetEnabledOrders does that.
    components = m_Components;
    return true;
}

void CProviderOrdFOrbit::SetEnabledOrders(std::vector<double> orders) {
    // Orders are compared exactly, so they should be passed as GetComponents returned them. An
    // empty list disables all components, and the curve then collapses to the origin with a range
    // of -1.1 to 1.1.
    for (Component& c : m_Components)
        c.enabled = std::find(orders.begin(), orders.end(), c.order) != orders.end() ? 1 : 0;
    m_Points.clear();
    // The next query recomputes the curve and its ranges; the frequency and the sensor angles are
    // kept.
    m_Computed = false;
}

// --- Factories --------------------------------------------------------------------------

OrdAProviderFactories MakeOrdAProviderFactories() {
    OrdAProviderFactories f;
    // The classes created for the lines add just their value kind to their bases, 1 for amplitude
    // and 2 for phase, which is passed on with the labels. The factories keep no pointer to what
    // they create.
    f.NewAmplitude = [](CRecOrdA* r) -> IProviderOrdALine* { return new CProviderOrdAAmplitude(r); };
    f.NewPhase = [](CRecOrdA* r) -> IProviderOrdALine* { return new CProviderOrdAPhase(r); };
    f.NewPolarData = [](CRecOrdA* r) -> IDataProvider* { return new CProviderOrdAPolar(r); };
    f.NewPolarByOrder = [](CBuffer_OrdA* buffer, const std::vector<CRecOrdA*>& records) -> IProviderPolar* {
        return new CProviderPolarByOrd(buffer, records);
    };
    f.SetPolarByOrderRecords = [](IProviderPolar* plot, const std::vector<CRecOrdA*>& records) {
        // A null plot or one of another class is left alone.
        if (auto* p = dynamic_cast<CProviderPolarByOrd*>(plot))
            p->SetRecords(records);
    };
    f.NewFilteredOrbit = [](CRecOrdA* a, CRecOrdA* b) -> IProviderPolar* {
        return new CProviderOrdFOrbit(a, b);
    };
    return f;
}
