/*
 * Builds the trend series from measured values and supplies the lookups that the series share. A
 * lookup opens a PointView, which validates and loads the series and then reads its points under
 * the series' lock. Validate compares the settings recorded by the last Build with the current
 * ones and clears the points on a difference; EnsurePoints then has the generator load the line,
 * which builds them again. The locks must be recursive, because clearing and lending lock again
 * inside methods that already hold the lock.
 */
#include "graphs/data/NTrendProviders.h"

#include "controls/GraphStyleSet.h"
#include "core/NumericUtils.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrUnits.h"
#include "database/I_Db.h"
#include "graphs/data/Cursor.h"
#include "graphs/data/NTrendBuffers.h"
#include "graphs/data/NTrendGenerators.h"
#include "model/cells/BandQueries.h"
#include "model/cells/CellQueries.h"
#include "model/cells/CellXml.h"
#include "model/cells/DataCell.h"
#include "model/cells/DataCellBranches.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/GraphParams.h"
#include "model/tree/MeasValue.h"
#include "model/tree/TreePaths.h"
#include "settings/UserGlobalSettings.h"

#include <cfloat>
#include <cmath>
#include <numbers>

namespace {

// The points a lookup reads: the lent array under the series' lock, else a copy.
class PointView {
public:
    explicit PointView(INTrendProvider& series) : m_Lock(series.GetPointLock()) {
        // Validating and loading run before the lock: they reach other series' locks, and a
        // lookup holds no more than its own.
        std::vector<NTrendPoint> copy;
        // Borrowing tells a series with its own array not to copy it. A series that lends nothing
        // can fill the vector instead, which is used further down.
        const bool loaded = series.GetPointData(copy, true, nullptr);
        if (m_Lock)
            m_Lock->lock();
        if (!loaded)
            return;
        // Another thread may have cleared the points between loading and locking. The series then
        // lends nothing and the view is empty, which callers must test before indexing.
        m_Points = series.LendPoints(m_Count);
        if (!m_Points && !copy.empty()) {
            m_Copy = std::move(copy);
            m_Points = m_Copy.data();
            m_Count = int(m_Copy.size());
        }
    }
    ~PointView() {
        if (m_Lock)
            m_Lock->unlock();
    }
    // A copied view would unlock the mutex twice, and its pointer could refer to the other view's
    // vector.
    PointView(const PointView&) = delete;
    PointView& operator=(const PointView&) = delete;

    bool Empty() const { return !m_Points || m_Count <= 0; }
    int Count() const { return m_Count; }
    // There is no bounds check; an index has to lie within 0 and Count() - 1.
    const NTrendPoint& operator[](int i) const { return m_Points[i]; }

private:
    // May be null for a series without a lock. It is recursive because LendPoints locks it again
    // while the view holds it.
    std::recursive_mutex* m_Lock;
    std::vector<NTrendPoint> m_Copy;
    const NTrendPoint* m_Points = nullptr;
    int m_Count = 0;
};

// The walk of the nearest-time lookups: the best point by |x first - time|, stopping when the
// distance exceeds the best; -1 when there is none.
int NearestByTimeWalk(const PointView& points, double time) {
    // Relies on points in time order. Equal distances neither replace the best nor stop the walk,
    // so the first of them wins: for times 10, 20, 20, 30 and the time 21 the distances are 11, 1,
    // 1, 9, and index 1 is returned.
    int best = -1;
    double bestD = 0;
    for (int i = 0; i < points.Count(); ++i) {
        const double d = std::fabs(points[i].x - time);
        if (best < 0 || d < bestD) {
            best = i;
            bestD = d;
        } else if (d > bestD) {
            break;
        }
    }
    return best;
}

CINTrendGen_StaticDC* StaticGen(INTrendGen* generator) {
    return dynamic_cast<CINTrendGen_StaticDC*>(generator);
}

bool IsPhaseShiftCell(INTrendGen* generator) {
    CINTrendGen_StaticDC* gen = StaticGen(generator);
    return gen && dynamic_cast<CDataCellPhaseShift*>(gen->GetCell());
}

// Factor and offset from Hz into the unit.
bool HzInto(const k220::PhysicalUnit& unit, double& f, double& o) {
    f = 1;
    o = 0;
    return k220::GetUnitConversion(k220::UnitHz, unit, f, o);
}

double Component(const MeasValue& rec, int code) {
    double v = 0;
    // A component that the record lacks reads as 0, so callers cannot tell it from a measured
    // zero.
    if (!GetMeasValueComponent(rec, code, v))
        return 0;
    return v;
}

void ResetEmpty(CScale& scale) {
    // The ends are inverted so that the first widened value replaces both of them.
    scale.SetRange(DBL_MAX, -DBL_MAX);
}

void Widen(CScale& scale, double v) {
    if (v < scale.from)
        scale.from = v;
    if (v > scale.to)
        scale.to = v;
}

k220::PhysicalUnit AmplitudeUnitOf(INTrendGen* generator, INTrendProvider* asking) {
    k220::PhysicalUnit unit;
    if (generator)
        generator->GetAmplitudeUnit(unit, false, asking);
    return unit;
}

} // namespace

// --- the defaults of every N-trend series ---

bool INTrendProvider::GetPolarPoints(std::vector<NTrendPoint>& points, const CScale* timeRange) {
    (void)timeRange;
    points.clear();
    return GetPointData(points, false, nullptr);
}

bool INTrendProvider::FindPointAtTime(double time, NTrendPoint& point) {
    int index = -1;
    // The index is needed by the cursor steps but not here, so it is dropped.
    return FindPointByTime(time, point, index);
}

bool INTrendProvider::GetPointAtTime(double time, std::pair<double, double>& zy) {
    PointView points(*this);
    if (points.Empty())
        return false;
    int best = 0;
    double bestD = std::fabs(points[0].x - time);
    // Goes through the whole array without stopping early, so it does not depend on time order; of
    // equally near points the first is kept.
    for (int i = 1; i < points.Count(); ++i) {
        const double d = std::fabs(points[i].x - time);
        if (d < bestD) {
            best = i;
            bestD = d;
        }
    }
    zy = {points[best].z, points[best].y};
    return true;
}

bool INTrendProvider::FindNearestOnScreen(const CScale* range, ITransform* xTransform, ITransform* yTransform,
                                          int x, int y, double& time) {
    (void)range;
    if (!xTransform || !yTransform)
        return false;
    PointView points(*this);
    if (points.Empty())
        return false;
    int best = -1;
    double bestD = 0;
    for (int i = 0; i < points.Count(); ++i) {
        const double sx = xTransform->Transform(points[i].GetZPart(NTrendPoint::kMeanPart));
        const double sy = yTransform->Transform(points[i].GetYPart(NTrendPoint::kMeanPart));
        // The distance is taken after the transforms, on the screen, so the zoom of the two axes
        // decides which point is nearest.
        const double d = std::sqrt((x - sx) * (x - sx) + (y - sy) * (y - sy));
        // With equal distances the later point wins, unlike in the time and value lookups that
        // compare with less-than.
        if (best < 0 || d <= bestD) {
            best = i;
            bestD = d;
        }
    }
    time = points[best].GetXPart(NTrendPoint::kMeanPart);
    return true;
}

bool INTrendProvider::FindNearestByValue(const CScale* range, double z, double y, double& time) {
    (void)range;
    PointView points(*this);
    if (points.Empty())
        return false;
    int best = 0;
    auto dist = [&](int i) {
        // Squared distances are enough for a comparison, so no root is taken. The two axes weigh
        // the same, whatever their units are.
        return (points[i].z - z) * (points[i].z - z) + (points[i].y - y) * (points[i].y - y);
    };
    double bestD = dist(0);
    for (int i = 1; i < points.Count(); ++i) {
        const double d = dist(i);
        if (d < bestD) {
            best = i;
            bestD = d;
        }
    }
    time = points[best].x;
    return true;
}

bool INTrendProvider::GetPointAt(int index, NTrendPoint& point) {
    PointView points(*this);
    // An index outside the array is refused, which the cursor steps use to stop at either end.
    if (points.Empty() || index < 0 || index >= points.Count())
        return false;
    point = points[index];
    return true;
}

bool INTrendProvider::FindPointByTime(double time, NTrendPoint& point, int& index) {
    PointView points(*this);
    if (points.Empty())
        return false;
    // The last point is the answer when the distance never grows, that is, when the time lies at
    // or beyond the end.
    int found = points.Count() - 1;
    double previous = std::fabs(points[0].GetXPart(NTrendPoint::kMeanPart) - time);
    for (int i = 1; i < points.Count(); ++i) {
        const double d = std::fabs(points[i].GetXPart(NTrendPoint::kMeanPart) - time);
        // Equal distances let the walk go on, so the last of them is taken: times 10, 20, 20, 30
        // and the time 21 give index 2, where NearestByTimeWalk gives 1. Like that walk, it needs
        // points in time order.
        if (d > previous) {
            found = i - 1;
            break;
        }
        previous = d;
    }
    point = points[found];
    index = found;
    return true;
}

bool INTrendProvider::GetNearestValues(double time, double& z, double& y, double& foundTime) {
    PointView points(*this);
    if (points.Empty())
        return false;
    const int best = NearestByTimeWalk(points, time);
    z = points[best].z;
    y = points[best].y;
    foundTime = points[best].x;
    return true;
}

bool INTrendProvider::GetNearestIndex(double time, double& z, double& y, int* index) {
    // Set before the lookup, so that a failure does not leave an old index with the caller.
    if (index)
        *index = -1;
    PointView points(*this);
    if (points.Empty())
        return false;
    const int best = NearestByTimeWalk(points, time);
    z = points[best].z;
    y = points[best].y;
    if (index)
        *index = best;
    return true;
}

bool INTrendProvider::GetValuesAt(int index, double& z, double& y, double* time) {
    PointView points(*this);
    if (points.Empty())
        return false;
    // An index outside the array is moved to the first or last point, whereas GetPointAt refuses
    // it.
    index = std::clamp(index, 0, points.Count() - 1);
    z = points[index].z;
    y = points[index].y;
    if (time)
        *time = points[index].x;
    return true;
}

bool INTrendProvider::GetIndexAtCursor(ICCursor* cursor, int& index) {
    double z = 0, y = 0;
    return cursor && GetNearestIndex(cursor->GetPosition(), z, y, &index);
}

bool INTrendProvider::GetValuesAtCursor(ICCursor* cursor, double& z, double& y) {
    return cursor && GetNearestIndex(cursor->GetPosition(), z, y, nullptr);
}

bool INTrendProvider::GetEventMarkAtCursor(ICCursor* cursor, bool& mark) {
    NTrendPoint point{};
    // Looks up through the virtual method, so a series that finds no point by time has no event
    // marks at the cursor either.
    if (!cursor || !FindPointAtTime(cursor->GetPosition(), point))
        return false;
    mark = point.GetMark11() != 0;
    return true;
}

namespace {
bool MoveCursorBy(INTrendProvider& series, ICCursor* cursor, int step) {
    NTrendPoint point{};
    int index = -1;
    if (!cursor || !series.FindPointByTime(cursor->GetPosition(), point, index))
        return false;
    NTrendPoint next{};
    // At either end there is no next point: the cursor stays where it is and the call still
    // succeeds. False means that there was no cursor or no point to start from.
    if (series.GetPointAt(index + step, next))
        cursor->SetPosition(next.GetXPart(NTrendPoint::kMeanPart), 1);
    return true;
}
} // namespace

bool INTrendProvider::MoveCursorToNext(ICCursor* cursor) {
    return MoveCursorBy(*this, cursor, 1);
}

bool INTrendProvider::MoveCursorToPrevious(ICCursor* cursor) {
    return MoveCursorBy(*this, cursor, -1);
}

int INTrendProvider::GetConfirmTime(double& ms) {
    if (CINTrendGen_StaticDC* gen = StaticGen(m_pGenerator))
        return gen->GetConfirmTime(ms);
    // For generated data the source's number is returned and ms is left untouched.
    if (auto* gen = dynamic_cast<CNTrendGen_GenData*>(m_pGenerator)) {
        INTrendGenerator* source = gen->GetSource();
        return source ? source->GetTrendAux() : 0;
    }
    return 0;
}

QString INTrendProvider::GetCursorInfoText(QString& text, ICCursor* cursor) {
    text.clear();
    NTrendPoint p{};
    if (!m_pGenerator || !cursor || cursor->GetMode() != 1 || !FindPointAtTime(cursor->GetPosition(), p))
        return text;
    // A point without a speed carries DBL_MAX, which the upper bound filters out. The speed is
    // already in the user's unit and is not converted again; a speed of zero passes this test.
    if (p.speed >= 0 && p.speed < 1e9)
        text = g_strUnits.SpeedShort + ' ' + FormatValueText(p.speed, 4) + ' ' +
               UnitToText(g_UserGlobalSettings.Speed);
    double linear = p.surfaceSpeed;
    // The surface speed is kept in metres per second and converted for display here. Zero, DBL_MAX
    // and a failed conversion leave this part out.
    if (linear > 0 && linear < 1e9 &&
        ConvertUnitValue(linear, k220::UnitMPerS, g_UserGlobalSettings.LinSpeed)) {
        if (!text.isEmpty())
            text += QStringLiteral("; ");
        text += g_strUnits.LinearSpeedShort + ' ' + FormatValueText(linear, g_UserGlobalSettings.ValPrec) +
                ' ' + UnitToText(g_UserGlobalSettings.LinSpeed);
    }
    return text;
}

QString INTrendProvider::GetCellPathText(QString& text) {
    text.clear();
    CINTrendGen_StaticDC* gen = StaticGen(m_pGenerator);
    if (!gen || !gen->GetCell() || !gen->GetBuffer() || !gen->GetBuffer()->GetParams())
        return text;
    const GraphView* view = gen->GetBuffer()->GetParams()->ViewParams;
    // Views of other types get no path, nor does a generator without view parameters.
    if (view && view->ViewType == 3)
        text = GetTreeItemPath(gen->GetCell(), true);
    return text;
}

// --- the series built from measured values ---

CNTrendProvider::CNTrendProvider(INTrendGen* generator, int line) : INTrendProvider(generator, line) {}

CNTrendProvider::~CNTrendProvider() {
    std::lock_guard lock(m_Lock);
    m_Points.clear();
}

bool CNTrendProvider::EnsurePoints() {
    {
        std::lock_guard lock(m_Lock);
        // The lock is held for this test alone and released before loading.
        if (!m_Points.empty())
            return true;
    }
    // Loading builds every series of the line, each under its own lock.
    if (!m_pGenerator || !m_pGenerator->LoadLine(m_Line, nullptr))
        return false;
    std::lock_guard lock(m_Lock);
    // Loading can succeed without giving values, so the array is tested once more; an empty one
    // counts as failure here.
    return !m_Points.empty();
}

bool CNTrendProvider::GetPointData(std::vector<NTrendPoint>& points, bool borrow, const CScale* timeRange) {
    (void)timeRange;
    // The result is not needed: when validation has cleared the points, EnsurePoints finds the
    // array empty and loads it again.
    Validate();
    if (!EnsurePoints())
        return false;
    std::lock_guard lock(m_Lock);
    // Borrowers read the array through LendPoints under the lock.
    if (!borrow)
        points = m_Points;
    return true;
}

// The lock taken here ends with the call. The pointer is good only while the caller holds the
// series' lock itself, since a clear or a build replaces the array.
const NTrendPoint* CNTrendProvider::LendPoints(int& count) {
    std::lock_guard lock(m_Lock);
    count = int(m_Points.size());
    return m_Points.empty() ? nullptr : m_Points.data();
}

int CNTrendProvider::GetPointCount() {
    // Outdated points are dropped first, so that the count is not that of an old unit or
    // detection. A failed load returns -1.
    Validate();
    {
        std::lock_guard lock(m_Lock);
        if (!m_Points.empty())
            return int(m_Points.size());
    }
    // A line that loads without values has no points, which is not a failure.
    if (!m_pGenerator || !m_pGenerator->LoadLine(m_Line, nullptr))
        return -1;
    std::lock_guard lock(m_Lock);
    return int(m_Points.size());
}

void CNTrendProvider::ClearPoints() {
    // Locks again when called from Validate or StartBuild, which run under the same lock.
    std::lock_guard lock(m_Lock);
    m_Points.clear();
    m_Points.shrink_to_fit();
    m_XRange.SetAutoFit(1);
    m_YRange.SetAutoFit(1);
    m_TimeRange.SetAutoFit(1);
}

int CNTrendProvider::GetXAxisKind() {
    return m_pGenerator ? m_pGenerator->GetXAxisKind() : 0;
}

// The range is a reference to a member, which loading may change, so it is read after EnsurePoints
// and under the lock. On failure the caller's scale stays untouched.
bool CNTrendProvider::CopyRange(const CScale& range, CScale& out) {
    Validate();
    if (!EnsurePoints())
        return false;
    std::lock_guard lock(m_Lock);
    out.SetRange(range.from, range.to);
    out.SetAutoFit(range.autoFit);
    return true;
}

bool CNTrendProvider::GetXRange(CScale& scale) {
    return CopyRange(m_XRange, scale);
}

bool CNTrendProvider::GetYRange(CScale& scale) {
    return CopyRange(m_YRange, scale);
}

bool CNTrendProvider::GetTimeRange(CScale& scale) {
    return CopyRange(m_TimeRange, scale);
}

bool CNTrendProvider::Build(const std::vector<MeasValue>& records) {
    (void)records;
    // A series that does not override this cannot be built from records.
    return false;
}

int CNTrendProvider::BuildAxisKind() {
    const int k = m_pGenerator ? m_pGenerator->GetXAxisKind() : 1;
    // Kinds outside 1 to 4 fall back to 1, the time axis. In the builds below 3 places records by
    // their number and 4 by speed.
    return k >= 1 && k <= 4 ? k : 1;
}

void CNTrendProvider::StartBuild(size_t n) {
    // Clearing first also puts the three ranges back to automatic fitting; the builds then fill
    // exactly n default points by index.
    ClearPoints();
    m_Points.assign(n, NTrendPoint{});
}

void CNTrendProvider::ClearDependents() {
    // Points derived from this series are outdated together with it. Validate calls this while
    // holding its own lock, so a source's lock is taken before that of its dependent.
    for (INTrendProvider* dependent : m_Dependents)
        if (dependent)
            dependent->ClearPoints();
}

// --- amplitude ---

CNTrendProvider_Ampl::CNTrendProvider_Ampl(INTrendGen* generator, int line)
    : CNTrendProvider(generator, line) {
    m_RecordedUnit = AmplitudeUnitOf(generator, nullptr);
}

bool CNTrendProvider_Ampl::SetPointColours(const std::vector<COLORREF>& colours) {
    std::lock_guard lock(m_Lock);
    // One colour per point is required; with another count nothing is coloured. The colours are
    // kept in the points and last until the next build.
    if (!colours.empty() && colours.size() == m_Points.size())
        for (size_t i = 0; i < colours.size(); ++i) {
            m_Points[i].colour = colours[i];
            m_Points[i].severity = INT_MAX;
        }
    return false;
}

bool CNTrendProvider_Ampl::GetReferenceValues(std::vector<double>& values) {
    CINTrendGen_StaticDC* gen = StaticGen(m_pGenerator);
    auto* cell = gen ? dynamic_cast<CDataCellStatic*>(gen->GetCell()) : nullptr;
    // Only an empty list is filled, so references already collected are neither doubled nor mixed
    // with another unit.
    if (!cell || !values.empty())
        return false;
    std::vector<MeasValue> refs;
    if (!cell->LoadRefValues(refs))
        return false;
    k220::PhysicalUnit unit;
    GetUnit(unit);
    // Records without the flag are passed over. Kept values are converted from the cell's unit to
    // the one the series is drawn in, so that they fit its axis.
    for (const MeasValue& rec : refs)
        if (GetMeasValueFlag7(rec)) {
            double v = Component(rec, 0);
            ConvertUnitValue(v, cell->GetUnit(), unit);
            values.push_back(v);
        }
    return true;
}

bool CNTrendProvider_Ampl::Validate() {
    if (!m_pGenerator)
        return true;
    // The generator asks its buffer, whose lock comes before the series' own: asked first.
    const int detection = m_pGenerator->GetDetectionType();
    k220::PhysicalUnit current;
    GetUnit(current);
    // When naming this series gives no unit, the generator is asked again without it, so that an
    // undefined unit does not by itself clear the points.
    if (k220::IsUnitUndefined(current))
        current = AmplitudeUnitOf(m_pGenerator, nullptr);
    std::lock_guard lock(m_Lock);
    if (detection != m_RecordedDetection) {
        // The recorded settings are left alone here; Build alone renews them, so validation keeps
        // failing until the line has been built again.
        ClearPoints();
        return false;
    }
    if (!k220::UnitsEqual(m_RecordedUnit, current)) {
        // The dependents hold values taken from this series in the old unit and must go with them.
        ClearDependents();
        ClearPoints();
        return false;
    }
    return true;
}

k220::PhysicalUnit CNTrendProvider_Ampl::GetUnit(k220::PhysicalUnit& unit) {
    // Naming itself lets the generator answer for this particular series.
    unit = AmplitudeUnitOf(m_pGenerator, this);
    return unit;
}

k220::PhysicalUnit CNTrendProvider_Ampl::GetRecordedUnit(k220::PhysicalUnit& unit) {
    // The unit the points were built in, which can differ from the current one until the next
    // validation.
    std::lock_guard lock(m_Lock);
    unit = m_RecordedUnit;
    return unit;
}

QString CNTrendProvider_Ampl::GetUnitText(QString& text) {
    if (CINTrendGen_StaticDC* gen = StaticGen(m_pGenerator)) {
        const int detect = gen->GetCellDetectType();
        // Detection 4 is shown without any unit, and 5 by the name of the quantity instead of a
        // unit.
        if (detect == 4) {
            text.clear();
            return text;
        }
        if (detect == 5) {
            k220::PhysicalUnit recorded;
            NamedCode name;
            text = GetQuantityName(GetRecordedUnit(recorded), name) ? name.text : QString();
            return text;
        }
    }
    if (auto* genData = dynamic_cast<CNTrendGen_GenData*>(m_pGenerator))
        if (INTrendGenerator* source = genData->GetSource();
            source && !source->GetTrendUnitText(text, this).isEmpty())
            return text;
    return INTrendProvider::GetUnitText(text);
}

QString CNTrendProvider_Ampl::GetAxisUnitText(QString& text) {
    CINTrendGen_StaticDC* gen = StaticGen(m_pGenerator);
    CDataCell* cell = gen ? gen->GetCell() : nullptr;
    const int detect = gen ? gen->GetCellDetectType() : 0;
    if (!cell || detect == 4 || detect == 5)
        return GetUnitText(text);
    // A cell's amplitudes: the 1x values in the detection shown, the overall values as stored.
    k220::PhysicalUnit unit;
    GetUnit(unit);
    text = k220::IsUnitUndefined(unit)
               ? QString()
               : UnitWithDetectionText(unit, cell->IsAPS() ? gen->GetDetectionType()
                                                           : cell->GetOverallDetectType());
    return text;
}

QString CNTrendProvider_Ampl::GetInfoText(QString& text) {
    if (IsPhaseShiftCell(m_pGenerator)) {
        text = g_strCommon.AmplFrac;
        return text;
    }
    return INTrendProvider::GetInfoText(text);
}

bool CNTrendProvider_Ampl::Build(const std::vector<MeasValue>& records) {
    // All that the generator and its buffer tell is asked before the series' lock is taken.
    CINTrendGen_StaticDC* gen = StaticGen(m_pGenerator);
    k220::PhysicalUnit unit;
    GetUnit(unit);
    if (gen)
        gen->BuildLimitOverlay(unit);
    const k220::PhysicalUnit recorded = AmplitudeUnitOf(m_pGenerator, this);
    const int detection = m_pGenerator ? m_pGenerator->GetDetectionType() : 0;
    int kind = BuildAxisKind();
    I_Db* db = nullptr;
    if (gen)
        db = gen->GetDatabase();
    else if (auto* genData = dynamic_cast<CNTrendGen_GenData*>(m_pGenerator)) {
        db = genData->GetDatabase();
        INTrendGenerator* source = genData->GetSource();
        // The source's kind replaces the generator's and is not limited to 1 to 4; the branches
        // below treat whatever is not 3 or 4 as time.
        kind = source ? source->GetTrendXAxisKind() : 0;
    }
    double f = 1, o = 0;
    // Record speeds are in hertz. For a user unit of revolutions per minute f is 60 and o is 0, so
    // 25 Hz is shown as 1500.
    HzInto(g_UserGlobalSettings.Speed, f, o);
    double roller = 0;
    // A missing, zero or implausibly large diameter means that no surface speed is calculated.
    const bool hasRoller =
        m_pGenerator && m_pGenerator->GetRollerDiameter(roller) && roller > 0 && roller < 1e7;
    std::lock_guard lock(m_Lock);
    StartBuild(records.size());
    ResetEmpty(m_XRange);
    ResetEmpty(m_YRange);
    ResetEmpty(m_TimeRange);
    // The flag is needed because a first record of severity 0 would otherwise match the initial
    // value and skip its lookup.
    bool colourKnown = false;
    int32_t colourSeverity = 0;
    COLORREF colourOfSeverity = g_GraphStyleSet.clrBackground;
    for (size_t i = 0; i < records.size(); ++i) {
        const MeasValue& r = records[i];
        NTrendPoint& p = m_Points[i];
        const bool range = HasMeasValueRange(r);
        if (range) {
            p.SetPair(true);
            // A range record spans two times and two values. Both ends are kept in the point and
            // both widen the axes, so their order does not matter for the ranges.
            p.SetXPair(FileTimeToMs(r.time), FileTimeToMs(GetMeasValueUtcTime(r)));
            if (kind == 3)
                p.SetZPair(double(i + 1), double(i + 1));
            else if (kind == 4)
                p.z = r.speed;
            else
                p.SetZPair(p.x, p.xSecond);
            p.SetYPair(GetMeasValueRangeEnd(r), GetMeasValueRangeStart(r));
            Widen(m_YRange, p.y);
            Widen(m_YRange, p.ySecond);
            Widen(m_TimeRange, p.x);
            Widen(m_TimeRange, p.xSecond);
            Widen(m_XRange, p.z);
            Widen(m_XRange, p.zSecond);
        } else {
            p.x = GetRecordTimeMs(r);
            // On the speed axis a record without a speed has no place: it is left out, not
            // drawn at speed 0.
            const bool placed = kind != 4 || HasMeasValueSpeed(r);
            if (kind == 3)
                p.z = double(i + 1);
            else if (kind == 4)
                p.z = placed ? f * r.speed + o : DBL_MAX;
            else
                p.z = p.x;
            double v = DBL_MAX;
            // A record without this component counts as 0, not as a missing value.
            if (!GetMeasValueComponent(r, 0, v))
                v = 0;
            p.SetY(placed ? v : DBL_MAX);
            // The value axis stays that of the values, whichever records the axis places.
            Widen(m_YRange, v == DBL_MAX ? 0 : v);
            Widen(m_TimeRange, p.x);
            // The mark DBL_MAX in z must not reach the range, or the axis would stretch to the
            // largest double.
            if (placed)
                Widen(m_XRange, p.z);
        }
        // DBL_MAX means "not known". A recorded speed of zero also leaves both fields so, as the
        // test below asks for more than zero.
        p.speed = DBL_MAX;
        p.surfaceSpeed = DBL_MAX;
        if (HasMeasValueSpeed(r) && r.speed > 0) {
            p.speed = f * r.speed + o;
            // Diameter in millimetres, speed in turns per second, result in metres per second: 500
            // mm at 10 Hz gives 0.5 * 3.14 * 10, about 15.7.
            if (!range && hasRoller)
                p.surfaceSpeed = roller / 1000 * std::numbers::pi * r.speed;
        }
        // Without a database there is no severity to colour by, so the point keeps -1 and the
        // background colour.
        p.severity = -1;
        p.colour = g_GraphStyleSet.clrBackground;
        if (db) {
            p.severity = r.severity;
            // Neighbouring values mostly share their severity: its colour is looked up once.
            if (!colourKnown || r.severity != colourSeverity) {
                int32_t colour = int32_t(g_GraphStyleSet.clrBackground);
                colourOfSeverity = db->GetSeverityColor(r.severity, colour) ? COLORREF(colour)
                                                                            : g_GraphStyleSet.clrBackground;
                colourSeverity = r.severity;
                colourKnown = true;
            }
            p.colour = colourOfSeverity;
        }
    }
    // These were read before the lock was taken and are not asked again. A setting changed during
    // the build therefore differs from the record, and the next validation clears the points.
    m_RecordedUnit = recorded;
    m_RecordedDetection = detection;
    return true;
}

// --- phase ---

bool CNTrendProvider_Phase::Validate() {
    if (!m_pGenerator)
        return true;
    const int phaseType = m_pGenerator->GetPhaseType(false);
    std::lock_guard lock(m_Lock);
    // The stored angles depend on the phase type, so another type needs a new build and not just
    // another axis.
    if (phaseType == m_RecordedPhaseType)
        return true;
    ClearPoints();
    return false;
}

k220::PhysicalUnit CNTrendProvider_Phase::GetUnit(k220::PhysicalUnit& unit) {
    unit = k220::UnitDegree;
    return unit;
}

bool CNTrendProvider_Phase::GetYRange(CScale& scale) {
    CScale points;
    // The points are loaded even for the fixed axes, so that a phase without values gives no range
    // at all.
    if (!CopyRange(m_YRange, points))
        return false;
    const int type = m_pGenerator ? m_pGenerator->GetPhaseType(false) : 0;
    // Type 2 shows a fixed half circle to each side, type 3 the range of its continuous values,
    // which may leave the circle, and the rest 0 to 360.
    if (type == 2)
        scale.SetRange(-180, 180);
    else if (type == 3)
        scale.SetRange(points.from, points.to);
    else
        scale.SetRange(0, 360);
    return true;
}

QString CNTrendProvider_Phase::GetInfoText(QString& text) {
    if (IsPhaseShiftCell(m_pGenerator)) {
        text = g_strCommon.PhaseDiff;
        return text;
    }
    return INTrendProvider::GetInfoText(text);
}

bool CNTrendProvider_Phase::Build(const std::vector<MeasValue>& records) {
    const int type = m_pGenerator ? m_pGenerator->GetPhaseType(false) : 0;
    const int kind = BuildAxisKind();
    k220::PhysicalUnit speedUnit;
    if (m_pGenerator)
        m_pGenerator->GetSpeedUnit(speedUnit, false);
    std::lock_guard lock(m_Lock);
    StartBuild(records.size());
    double f = 1, o = 0;
    if (!HzInto(speedUnit, f, o))
        return false;
    // StartBuild has already filled default points; they are removed, so that none of them is
    // taken for a measured phase.
    if (type < 1 || type > 3) {
        ClearPoints();
        return false;
    }
    ResetEmpty(m_YRange);
    // Record numbers run from 1 to n, so the axis is known beforehand and is not widened in the
    // loop.
    if (kind == 3)
        m_XRange.SetRange(1, double(records.size()));
    else
        ResetEmpty(m_XRange);
    // The last continuous phase; DBL_MAX until the first valid value. Records without a phase
    // leave it alone, so the curve carries on across a gap.
    double e = DBL_MAX;
    for (size_t i = 0; i < records.size(); ++i) {
        const MeasValue& r = records[i];
        NTrendPoint& p = m_Points[i];
        p.x = GetRecordTimeMs(r);
        p.speed = HasMeasValueSpeed(r) ? f * r.speed + o : DBL_MAX;
        p.z = kind == 3 ? double(i + 1) : kind == 4 ? p.speed : p.x;
        p.SetMark11((r.flags2 & 0x04) != 0);
        // Only a valid record of the pair type has a phase; for others the value is missing, not
        // 0.
        const double v = IsMeasValuePairType(r) && IsMeasValueValid(r) ? Component(r, 1) : DBL_MAX;
        double y = DBL_MAX;
        if (type == 1)
            y = v == DBL_MAX ? DBL_MAX : NormalizeAngle360(v);
        else if (type == 2)
            y = v == DBL_MAX ? DBL_MAX : NormalizeAngle180(v);
        else if (v != DBL_MAX) {
            double w = NormalizeAngle180(v);
            if (w == DBL_MAX)
                w = 0;
            if (e == DBL_MAX)
                e = w;
            // The shortest turn from the last value, between -180 and 180. After 170 a reading of
            // -170 gives -160, normalised 200, so d = 20 and the curve goes on to 190 instead of
            // dropping by 340.
            const double d = NormalizeAngle360(w - e + 180) - 180;
            y = e + d;
            // A turn of more than 100 degrees is taken as a real jump and the curve returns to the
            // basic range. After 190 a reading of -60 gives d = 110 and y = 300, which is brought
            // back to -60.
            if (std::fabs(d) > 100)
                y = NormalizeAngle180(y);
            e = y;
        }
        p.SetY(y);
        if (!p.yMissing)
            Widen(m_YRange, p.y);
        // A record without a speed does not stretch the speed axis to the largest double.
        if (kind != 3 && p.z != DBL_MAX)
            Widen(m_XRange, p.z);
    }
    m_RecordedPhaseType = type;
    return true;
}

// --- speed ---

CNTrendProvider_Speed::CNTrendProvider_Speed(INTrendGen* generator, int line)
    : CNTrendProvider(generator, line) {
    // Recorded at once, so that a first validation compares with a real unit.
    if (generator)
        generator->GetSpeedUnit(m_RecordedSpeedUnit, false);
}

bool CNTrendProvider_Speed::Validate() {
    k220::PhysicalUnit unit;
    GetUnit(unit);
    std::lock_guard lock(m_Lock);
    if (k220::UnitsEqual(m_RecordedSpeedUnit, unit))
        return true;
    ClearPoints();
    // Series built from this one hold the old speed values and are cleared as well.
    ClearDependents();
    return false;
}

k220::PhysicalUnit CNTrendProvider_Speed::GetUnit(k220::PhysicalUnit& unit) {
    unit = k220::PhysicalUnit{};
    if (m_pGenerator)
        m_pGenerator->GetSpeedUnit(unit, false);
    return unit;
}

bool CNTrendProvider_Speed::Build(const std::vector<MeasValue>& records) {
    k220::PhysicalUnit unit;
    GetUnit(unit);
    const int kind = BuildAxisKind();
    std::lock_guard lock(m_Lock);
    double f = 1, o = 0;
    // An inconvertible unit ends the build before StartBuild, so existing points are not touched.
    if (!HzInto(unit, f, o))
        return false;
    const bool generated = dynamic_cast<CNTrendGen_GenData*>(m_pGenerator) != nullptr;
    StartBuild(records.size());
    ResetEmpty(m_XRange);
    ResetEmpty(m_YRange);
    ResetEmpty(m_TimeRange);
    for (size_t i = 0; i < records.size(); ++i) {
        const MeasValue& r = records[i];
        NTrendPoint& p = m_Points[i];
        p.x = GetRecordTimeMs(r);
        // Generated values are the speed itself and are stored without conversion. Their
        // horizontal axis is time, whatever the axis kind, so its range copies the time range.
        if (generated) {
            p.z = p.x;
            p.SetY(Component(r, 0));
            // The value is the reading's speed, in the program's speed unit.
            p.speed = p.y;
            Widen(m_TimeRange, p.z);
            m_XRange.SetRange(m_TimeRange.from, m_TimeRange.to);
            Widen(m_YRange, p.y);
            continue;
        }
        // A record without a speed is drawn at 0 in this series, while the amplitude series leaves
        // it off its speed axis.
        const double speed = HasMeasValueSpeed(r) ? f * r.speed + o : 0;
        if (kind == 1)
            p.z = p.x;
        else if (kind == 3)
            p.z = double(i + 1);
        else if (kind == 4)
            p.z = speed;
        p.SetY(speed);
        p.speed = speed;
        Widen(m_XRange, p.z);
        Widen(m_TimeRange, p.x);
        Widen(m_YRange, p.y);
    }
    m_RecordedSpeedUnit = unit;
    return true;
}

// --- gaps and coherence ---

CNTrendProvider_DC_A::CNTrendProvider_DC_A(INTrendGen* generator, int line)
    : CNTrendProvider(generator, line) {
    // Recorded at once so that the first validation has a unit to compare with.
    m_RecordedValueUnit = AmplitudeUnitOf(generator, nullptr);
}

bool CNTrendProvider_DC_A::Validate() {
    k220::PhysicalUnit unit;
    GetUnit(unit);
    std::lock_guard lock(m_Lock);
    // Both units matter: the values are in the one, while the point speeds and the speed axis are
    // in the other. A change of either rebuilds the series.
    if (k220::UnitsEqual(m_RecordedValueUnit, unit) &&
        k220::UnitsEqual(m_RecordedSpeedUnit, g_UserGlobalSettings.Speed))
        return true;
    ClearPoints();
    ClearDependents();
    return false;
}

k220::PhysicalUnit CNTrendProvider_DC_A::GetUnit(k220::PhysicalUnit& unit) {
    unit = AmplitudeUnitOf(m_pGenerator, nullptr);
    return unit;
}

k220::PhysicalUnit CNTrendProvider_DC_A::GetSpeedUnit(k220::PhysicalUnit& unit) {
    std::lock_guard lock(m_Lock);
    // Returns the unit the stored speeds were built in, not the current user setting.
    unit = m_RecordedSpeedUnit;
    return unit;
}

bool CNTrendProvider_DC_A::Build(const std::vector<MeasValue>& records) {
    std::lock_guard lock(m_Lock);
    StartBuild(records.size());
    const int kind = BuildAxisKind();
    double f = 1, o = 0;
    HzInto(g_UserGlobalSettings.Speed, f, o);
    ResetEmpty(m_YRange);
    if (kind == 3)
        m_XRange.SetRange(1, double(records.size()));
    else
        ResetEmpty(m_XRange);
    // The member picks which value of a record this series shows. It hides the free function of
    // the same name, which therefore has to be called with :: in the loop.
    const int component = Component();
    for (size_t i = 0; i < records.size(); ++i) {
        const MeasValue& r = records[i];
        NTrendPoint& p = m_Points[i];
        p.x = GetRecordTimeMs(r);
        const bool hasSpeed = HasMeasValueSpeed(r);
        // On the speed axis a record without a speed stands at 0, while its speed field below
        // keeps DBL_MAX for "not known".
        p.z = kind == 3 ? double(i + 1) : kind == 4 ? (hasSpeed ? f * r.speed + o : 0) : p.x;
        p.SetY(::Component(r, component));
        p.speed = hasSpeed ? f * r.speed + o : DBL_MAX;
        // The mark sets a new reference position: the centre line's build moves its origin to a
        // point that carries it.
        p.SetFlags(NTrendPoint::kMark8, GetMeasValueFlag5(r));
        Widen(m_YRange, p.y);
        // For record numbers the axis was already set to 1 to n above.
        if (kind != 3)
            Widen(m_XRange, p.z);
    }
    // Both units are recorded at the end of the build, as Validate compares the two of them.
    m_RecordedValueUnit = AmplitudeUnitOf(m_pGenerator, nullptr);
    m_RecordedSpeedUnit = g_UserGlobalSettings.Speed;
    return true;
}

k220::PhysicalUnit CNTrendProvider_Coherence::GetUnit(k220::PhysicalUnit& unit) {
    // A default unit is returned and the generator is not asked, so the amplitude's unit does not
    // appear on this series.
    unit = k220::PhysicalUnit{};
    return unit;
}

QString CNTrendProvider_Coherence::GetInfoText(QString& text) {
    text.clear();
    return text;
}
