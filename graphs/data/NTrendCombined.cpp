#include "graphs/data/NTrendCombined.h"

#include "controls/GraphStyleSet.h"
#include "core/PhysicalUnitUtils.h"
#include "graphs/data/NTrendGenerators.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>

namespace {

// Nothing in the program chooses a direction, so it starts at the one that pairs both series.
std::atomic<int> g_InterpolationDirection{1};

constexpr double kPairTolerance = 500;

void ResetEmpty(CScale& scale) {
    scale.SetRange(DBL_MAX, -DBL_MAX);
}

void Widen(CScale& scale, double v) {
    if (v < scale.from)
        scale.from = v;
    if (v > scale.to)
        scale.to = v;
}

double ValueOf(const NTrendPoint& p) {
    return p.IsPair() ? p.ySecond : p.y;
}

bool InTimeOrder(std::span<const NTrendPoint> points) {
    return std::is_sorted(points.begin(), points.end(),
                          [](const NTrendPoint& a, const NTrendPoint& b) { return a.x < b.x; });
}

// The series with a point added, at every time of the other that lies strictly between two of
// its neighbouring times, interpolated linearly between them; in time order.
std::vector<NTrendPoint> WithInterpolated(std::span<const NTrendPoint> own,
                                          std::span<const NTrendPoint> other) {
    // The other series is in time order, so the added points are too.
    std::vector<NTrendPoint> added;
    size_t j = 0;
    for (const NTrendPoint& q : other) {
        const double t = q.x;
        while (j + 1 < own.size() && own[j + 1].x <= t)
            ++j;
        if (j + 1 >= own.size() || !(own[j].x < t && t < own[j + 1].x))
            continue;
        const NTrendPoint& lo = own[j];
        const NTrendPoint& hi = own[j + 1];
        NTrendPoint p = MakeEmptyNTrendPoint();
        p.x = t;
        p.z = t;
        p.SetY(lo.y + (hi.y - lo.y) * (t - lo.x) / (hi.x - lo.x));
        added.push_back(p);
    }
    // Merged in time order; an own point goes before an added one at the same time.
    std::vector<NTrendPoint> out;
    out.reserve(own.size() + added.size());
    size_t i = 0, k = 0;
    while (i < own.size() || k < added.size()) {
        if (k >= added.size() || (i < own.size() && own[i].x <= added[k].x))
            out.push_back(own[i++]);
        else
            out.push_back(added[k++]);
    }
    return out;
}

// The reading's speed of a pair: the one its points agree on or the one only one of them
// knows; none (DBL_MAX) when they differ, never a speed neither had.
double PairSpeed(double a, double b) {
    if (a == b)
        return a;
    const bool knowsA = a >= 0 && a < DBL_MAX;
    const bool knowsB = b >= 0 && b < DBL_MAX;
    if (knowsA != knowsB)
        return knowsA ? a : b;
    return DBL_MAX;
}

} // namespace

int GetNTrendInterpolationDirection() {
    return g_InterpolationDirection.load();
}

void SetNTrendInterpolationDirection(int direction) {
    g_InterpolationDirection.store(direction);
}

NTrendPoint MakeEmptyNTrendPoint() {
    NTrendPoint p{};
    p.speed = DBL_MAX;
    p.surfaceSpeed = DBL_MAX;
    p.severity = -1;
    p.colour = MakeColorRef(255, 255, 255);
    return p;
}

CNTrendProvider_Combined::CNTrendProvider_Combined(INTrendGen* generator, INTrendProvider* a,
                                                   INTrendProvider* b, int mode)
    : INTrendProvider(generator, 0), m_pA(a), m_pB(b), m_Mode(mode), m_TimeRange(0, 1) {
    if (a)
        a->GetDependents().push_back(this);
    if (b)
        b->GetDependents().push_back(this);
}

bool CNTrendProvider_Combined::EnsurePoints() {
    {
        std::lock_guard lock(m_Lock);
        if (!m_Points.empty())
            return true;
    }
    return Build();
}

bool CNTrendProvider_Combined::CopyPoints(std::vector<NTrendPoint>& out, const CScale* timeRange) {
    out.clear();
    if (!timeRange) {
        out = m_Points;
        return true;
    }
    if (timeRange->from > timeRange->to)
        return false;
    // Room for all at once: a path of many points grown step by step copied it again and again
    // into fresh memory.
    out.reserve(m_Points.size());
    for (const NTrendPoint& p : m_Points)
        if (timeRange->Contains(p.x))
            out.push_back(p);
    return true;
}

bool CNTrendProvider_Combined::GetPointData(std::vector<NTrendPoint>& points, bool borrow,
                                            const CScale* timeRange) {
    Validate();
    if (!EnsurePoints())
        return false;
    std::lock_guard lock(m_Lock);
    if (m_Points.empty())
        return false;
    // Borrowers read the array through LendPoints under the lock.
    return borrow || CopyPoints(points, timeRange);
}

const NTrendPoint* CNTrendProvider_Combined::LendPoints(int& count) {
    std::lock_guard lock(m_Lock);
    count = int(m_Points.size());
    return m_Points.empty() ? nullptr : m_Points.data();
}

int CNTrendProvider_Combined::GetPointCount() {
    Validate();
    if (!EnsurePoints())
        return -1;
    std::lock_guard lock(m_Lock);
    return int(m_Points.size());
}

void CNTrendProvider_Combined::ClearPoints() {
    std::lock_guard lock(m_Lock);
    m_Points.clear();
    m_Points.shrink_to_fit();
}

bool CNTrendProvider_Combined::Validate() {
    // Both are asked, so that each drops what no longer fits.
    const bool a = m_pA && m_pA->Validate();
    const bool b = m_pB && m_pB->Validate();
    if (a && b)
        return true;
    ClearPoints();
    return false;
}

k220::PhysicalUnit CNTrendProvider_Combined::GetUnit(k220::PhysicalUnit& unit) {
    unit = k220::PhysicalUnit{};
    if (m_pB)
        m_pB->GetUnit(unit);
    return unit;
}

k220::PhysicalUnit CNTrendProvider_Combined::GetFirstUnit(k220::PhysicalUnit& unit) {
    unit = k220::PhysicalUnit{};
    if (m_pA)
        m_pA->GetUnit(unit);
    return unit;
}

k220::PhysicalUnit CNTrendProvider_Combined::GetSpeedUnit(k220::PhysicalUnit& unit) {
    unit = k220::PhysicalUnit{};
    if (!m_pA || !m_pB)
        return unit;
    k220::PhysicalUnit a, b;
    m_pA->GetSpeedUnit(a);
    m_pB->GetSpeedUnit(b);
    if (k220::UnitsEqual(a, b))
        unit = a;
    return unit;
}

bool CNTrendProvider_Combined::CopyRange(const CScale& range, CScale& out) {
    Validate();
    if (!EnsurePoints())
        return false;
    std::lock_guard lock(m_Lock);
    out.SetRange(range.from, range.to);
    out.SetAutoFit(range.autoFit);
    return true;
}

bool CNTrendProvider_Combined::GetXRange(CScale& scale) {
    return CopyRange(m_XRange, scale);
}

bool CNTrendProvider_Combined::GetYRange(CScale& scale) {
    return CopyRange(m_YRange, scale);
}

bool CNTrendProvider_Combined::GetTimeRange(CScale& scale) {
    return CopyRange(m_TimeRange, scale);
}

QString CNTrendProvider_Combined::GetXUnitText(QString& text) {
    k220::PhysicalUnit unit;
    text = UnitToText(GetFirstUnit(unit));
    return text;
}

CDataCell* CNTrendProvider_Combined::GetDataCell() {
    if (!m_pA || !m_pB || m_pA->GetGenerator() != m_pB->GetGenerator())
        return nullptr;
    auto* gen = dynamic_cast<CINTrendGen_StaticDC*>(m_pA->GetGenerator());
    return gen ? gen->GetCell() : nullptr;
}

bool CNTrendProvider_Combined::Build() {
    std::lock_guard build(m_BuildLock);
    if (!m_pA || !m_pB) {
        std::lock_guard lock(m_Lock);
        m_Points.clear();
        return false;
    }
    // A's and B's points are read in place under their own locks (a copy of each, for a path
    // of many points, was most of the build's time and memory). Both are loaded first, outside
    // every lock, as the series' own lookups do: a load builds every series of the line, each
    // under its own lock, and takes this series' to clear it. Their locks are then taken A
    // before B and before this series' own, and what they lend is used as it stands; a series
    // that lends nothing (cleared meanwhile, or one that only copies) gives the copies instead.
    std::vector<NTrendPoint> unused;
    std::recursive_mutex* lockA = m_pA->GetPointLock();
    std::recursive_mutex* lockB = m_pB->GetPointLock();
    if (!lockA || !lockB || !m_pA->GetPointData(unused, true, nullptr) ||
        !m_pB->GetPointData(unused, true, nullptr))
        return BuildFromCopies();
    std::unique_lock heldA(*lockA);
    std::unique_lock heldB(*lockB);
    int countA = 0, countB = 0;
    const NTrendPoint* a = m_pA->LendPoints(countA);
    const NTrendPoint* b = m_pB->LendPoints(countB);
    if (!a || !b || countA <= 0 || countB <= 0) {
        heldB.unlock();
        heldA.unlock();
        return BuildFromCopies();
    }
    const std::span<const NTrendPoint> spanA(a, size_t(countA));
    const std::span<const NTrendPoint> spanB(b, size_t(countB));
    std::lock_guard lock(m_Lock);
    ResetEmpty(m_XRange);
    ResetEmpty(m_YRange);
    ResetEmpty(m_TimeRange);
    m_Points.clear();
    return m_Mode == kInterpolating ? BuildInterpolated(spanA, spanB) : BuildPairs(spanA, spanB);
}

bool CNTrendProvider_Combined::BuildFromCopies() {
    std::vector<NTrendPoint> a, b;
    const bool copied = m_pA->GetPointData(a, false, nullptr) && m_pB->GetPointData(b, false, nullptr);
    std::lock_guard lock(m_Lock);
    ResetEmpty(m_XRange);
    ResetEmpty(m_YRange);
    ResetEmpty(m_TimeRange);
    m_Points.clear();
    if (!copied)
        return false;
    return m_Mode == kInterpolating ? BuildInterpolated(a, b) : BuildPairs(a, b);
}

bool CNTrendProvider_Combined::BuildPairs(std::span<const NTrendPoint> a, std::span<const NTrendPoint> b) {
    size_t i = 0, j = 0;
    m_Points.reserve(std::max(a.size(), b.size()));
    while (i < a.size() && j < b.size()) {
        const double za = a[i].GetZPart(NTrendPoint::kMeanPart);
        const double zb = b[j].GetZPart(NTrendPoint::kMeanPart);
        if (za == zb || std::fabs(za - zb) <= kPairTolerance) {
            const double ya = ValueOf(a[i]);
            const double yb = ValueOf(b[j]);
            if (ya < DBL_MAX && yb < DBL_MAX && b[j].GetXPart(NTrendPoint::kMeanPart) > 0) {
                NTrendPoint p{};
                p.z = ya;
                p.y = yb;
                p.x = zb;
                p.speed = PairSpeed(a[i].speed, b[j].speed);
                p.SetFlags(NTrendPoint::kMark8,
                           a[i].HasFlags(NTrendPoint::kMark8) && b[j].HasFlags(NTrendPoint::kMark8));
                Widen(m_XRange, p.z);
                Widen(m_YRange, p.y);
                Widen(m_TimeRange, p.x);
                m_Points.push_back(p);
            }
            ++i;
            ++j;
        } else if (za < zb) {
            ++i;
        } else {
            ++j;
        }
    }
    if (m_XRange.from == m_XRange.to && std::max(a.size(), b.size()) != 1)
        m_XRange.to = m_XRange.from + 1;
    return !m_Points.empty();
}

bool CNTrendProvider_Combined::BuildInterpolated(std::span<const NTrendPoint> a,
                                                 std::span<const NTrendPoint> b) {
    if (!InTimeOrder(a) || !InTimeOrder(b))
        return false;
    const int direction = GetNTrendInterpolationDirection();
    const bool aLonger = a.size() > b.size();
    bool fillA = false, fillB = false;
    if (direction == 1)
        fillA = fillB = true;
    else if (direction == 2)
        (aLonger ? fillA : fillB) = true;
    else if (direction == 3)
        (aLonger ? fillB : fillA) = true;
    else
        return false;
    const std::vector<NTrendPoint> ma =
        fillA ? WithInterpolated(a, b) : std::vector<NTrendPoint>(a.begin(), a.end());
    const std::vector<NTrendPoint> mb =
        fillB ? WithInterpolated(b, a) : std::vector<NTrendPoint>(b.begin(), b.end());
    size_t i = 0, j = 0;
    for (size_t step = 0; step < ma.size() && i < ma.size() && j < mb.size(); ++step) {
        const double ta = ma[i].GetXPart(NTrendPoint::kMeanPart);
        const double tb = mb[j].GetXPart(NTrendPoint::kMeanPart);
        if (ta == tb) {
            NTrendPoint p = ma[i];
            p.z = ma[i].GetYPart(NTrendPoint::kMeanPart);
            p.SetY(mb[j].GetYPart(NTrendPoint::kMeanPart));
            if (m_Points.empty()) {
                m_XRange.SetRange(p.z, p.z);
                m_YRange.SetRange(p.y, p.y);
                m_TimeRange.SetRange(p.x, p.x);
            }
            Widen(m_XRange, p.z);
            Widen(m_YRange, p.y);
            Widen(m_TimeRange, p.x);
            m_Points.push_back(p);
            ++i;
            ++j;
        } else if (ta < tb) {
            ++i;
        } else {
            ++j;
        }
    }
    return !m_Points.empty();
}
