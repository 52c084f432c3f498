/*
 * Serves the data of one orbit record to graphs in two shapes: a polar orbit of points and time
 * lines of samples, each with ranges, lookups and movable labels. Data requests go through
 * EnsureData, which has the record compute its series when they are stale or not loaded, and then
 * work on a private copy of the stored block. A sample's time is its index times the record's data
 * step, and the orbit methods check that the step is not 0 before they divide by it. Labels live
 * in the holder's m_Labels; m_LabelsLoaded travels between loading, saving and forgetting them, so
 * a rebuild comes before the edits that depend on it.
 */
#include "graphs/data/OrbitProviders.h"

#include "controls/AxisTransform.h"
#include "core/NumericUtils.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrGraphViewType.h"
#include "graphs/data/BufferOrbit.h"
#include "graphs/data/Cursor.h"
#include "graphs/data/RecordLineCommon.h"
#include "graphs/data/SpecLineMath.h"
#include "graphs/data/TimeLine.h"
#include "graphs/overlays/MovableLabel.h"
#include "model/tree/Branch.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include <cstdlib>
#include <cstring>

namespace {
// A copy of the holder's block as n items of T.
template <class T> bool CopyBlock(IFreeAbleMemory& holder, std::vector<T>& out) {
    // Cleared first, so a failed read leaves an empty vector and not the caller's old items.
    out.clear();
    void* block = nullptr;
    uint64_t size = 0;
    if (!holder.GetData(block, size))
        return false;
    // Bytes that do not fill a whole item are dropped: a block of 10 bytes read as float gives 2
    // items.
    out.resize(size_t(size / sizeof(T)));
    if (!out.empty())
        std::memcpy(static_cast<void*>(out.data()), block, out.size() * sizeof(T));
    // The block that GetData hands out belongs to the caller and comes from the C heap, so every
    // path after a successful read must reach this free.
    std::free(block);
    return true;
}

// trunc(v) within [lo, hi], clamped in double first: an unbounded or NaN time cannot overflow.
int64_t TruncClamped(double v, int64_t lo, int64_t hi) {
    // std::clamp passes a NaN through, because both of its comparisons are false, and converting a
    // NaN to an integer is undefined behaviour.
    if (std::isnan(v))
        return lo;
    return int64_t(std::trunc(std::clamp(v, double(lo), double(hi))));
}
} // namespace

// Without a record both conversions leave their outputs untouched, so the caller must have set x
// and y, or a and b, beforehand.
void COrbitRecordProbes::ConvertAbToXy(double a, double b, double& x, double& y) {
    if (m_pRecord)
        m_pRecord->ConvertAbToXy(a, b, x, y);
}

void COrbitRecordProbes::ConvertXyToAb(double x, double y, double& a, double& b) {
    if (m_pRecord)
        m_pRecord->ConvertXyToAb(x, y, a, b);
}

COrbitSeriesHolder::~COrbitSeriesHolder() {
    DeleteAllLabels();
}

CBuffer_Orbit* COrbitSeriesHolder::GetOrbitBuffer() const {
    return m_pRecord ? m_pRecord->GetBuffer() : nullptr;
}

bool COrbitSeriesHolder::LoadData() {
    return m_pRecord && m_pRecord->ComputeSeries();
}

// Stale data is recomputed first. When that fails, whatever the series still holds is served, and
// the result is false only if it holds nothing. Data that is current but not yet loaded takes the
// second path through LoadData.
bool COrbitSeriesHolder::EnsureData() {
    if (!m_pRecord)
        return false;
    if (!m_pRecord->IsDataCurrent() && !m_pRecord->ComputeSeries())
        return IsLoaded();
    return IsLoaded() || LoadData();
}

// On failure lo and hi keep the caller's values; the range methods rely on this by presetting
// -1..1. The data is ensured before m_RangeLock is taken: it is a plain mutex, so code that locks
// it while loading would deadlock if this thread already held it.
bool COrbitSeriesHolder::GetXBounds(double& lo, double& hi) {
    if (!EnsureData())
        return false;
    std::lock_guard<std::mutex> lock(m_RangeLock);
    lo = m_XMin, hi = m_XMax;
    return true;
}

bool COrbitSeriesHolder::GetYBounds(double& lo, double& hi) {
    if (!EnsureData())
        return false;
    std::lock_guard<std::mutex> lock(m_RangeLock);
    lo = m_YMin, hi = m_YMax;
    return true;
}

bool COrbitTimeLine::GetOffsetValue(double& offset) {
    if (!EnsureData())
        return false;
    offset = m_Offset;
    return true;
}

bool COrbitTimeLine::GetValues(std::vector<float>& values) {
    return EnsureData() && CopyBlock(*this, values);
}

bool CProviderCellOrbit::GetCentre(double& x, double& y) {
    x = y = 0;
    if (!EnsureData())
        return false;
    x = m_CentreX, y = m_CentreY;
    return true;
}

// Always succeeds: without data the caller gets the placeholder range -1..1 and cannot tell it
// from a real one by the result.
bool CProviderCellOrbit::GetTimeRange(CScale& scale) {
    scale.from = -1, scale.to = 1;
    if (!EnsureData())
        return true;
    scale.from = m_TimeLo, scale.to = m_TimeHi;
    return true;
}

bool CProviderCellOrbit::GetPoints(std::vector<NTrendPoint>& points) {
    return EnsureData() && CopyBlock(*this, points);
}

// Each call copies the whole line to read one value, so a loop over many positions should take
// GetValues once instead.
double COrbitTimeLine::GetValueAt(double x) {
    std::vector<float> v;
    if (!m_pRecord || !GetValues(v))
        return 0;
    return LineValueAt(v.data(), int32_t(v.size()), x, 0.0, m_pRecord->GetDataStep());
}

bool CProviderCellOrbit::GetPolarPoints(std::vector<NTrendPoint>& points, const CScale* timeRange) {
    if (!GetPoints(points))
        return false;
    if (!timeRange)
        return true;
    const double step = m_pRecord->GetDataStep();
    const int64_t n = int64_t(points.size());
    // An empty orbit is a valid, empty answer, while a step of 0 is a failure because times cannot
    // be turned into indexes. The check also keeps n - 1 below from becoming -1.
    if (step == 0 || n == 0) {
        points.clear();
        return step != 0;
    }
    // Both ends are clamped to existing points, so a range wholly past the end still yields the
    // last point, and one wholly before the start yields the first. Only a reversed range can make
    // last smaller than first.
    const int64_t first = TruncClamped(timeRange->from / step, 0, n - 1);
    const int64_t last = TruncClamped(timeRange->to / step, 0, n - 1);
    if (last < first) {
        points.clear();
        return true;
    }
    // The tail goes first: erasing the front would shift the points and make the index last wrong.
    points.erase(points.begin() + last + 1, points.end());
    points.erase(points.begin(), points.begin() + first);
    return true;
}

bool CProviderCellOrbit::GetPointAtTime(double t, std::pair<double, double>& zy) {
    std::vector<NTrendPoint> points;
    double step = 0;
    if (!GetPolarPoints(points, nullptr) || points.empty() || !GetDataStep(step) || step == 0)
        return false;
    // The index is truncated, not rounded: t = 1.9 with a step of 0.5 gives 3.8 and so point 3.
    // Times before the start or past the end give the first or the last point. The pair holds the
    // Z part first, then the Y part.
    const NTrendPoint& p = points[size_t(TruncClamped(t / step, 0, int64_t(points.size()) - 1))];
    zy = {p.GetZPart(NTrendPoint::kMeanPart), p.GetYPart(NTrendPoint::kMeanPart)};
    return true;
}

// With a time range the marks are made relative to its first index, to match points cut by
// GetPolarPoints. Marks outside the range stay in the list, so the caller must expect indexes
// below 0 or past the last point.
bool CProviderCellOrbit::GetMarkIndexes(std::vector<int32_t>& marks, const CScale* timeRange) {
    marks.clear();
    if (!m_pRecord)
        return false;
    // The result is not checked: the marks come from the record itself and are handed out even
    // when the series could not be loaded.
    EnsureData();
    marks = m_pRecord->GetMarks();
    if (!timeRange)
        return true;
    const double step = m_pRecord->GetDataStep();
    if (step == 0)
        return false;
    // With a step of 0.5 and a range from 2.0, k is 4, so the marks 3 and 10 become -1 and 6.
    const int64_t k = TruncClamped(timeRange->from / step, 0, INT32_MAX);
    for (int32_t& m : marks)
        m = int32_t(m - k);
    return true;
}

// Shared search of both FindNearest variants, which differ only in the distance they pass in. It
// scans the points of the range and returns the time of the closest one, the earliest when several
// are equally close.
bool CProviderCellOrbit::FindNearest(const CScale* range, double& t,
                                     const std::function<double(const NTrendPoint&)>& distance) {
    if (!range)
        return false;
    t = 0;
    const double from = range->from, to = range->to;
    std::vector<NTrendPoint> points;
    if (!GetPolarPoints(points, nullptr) || points.empty())
        return false;
    const double step = m_pRecord->GetDataStep();
    if (step == 0)
        return false;
    const int64_t n = int64_t(points.size());
    // The window is one step wider on each side, so rounding at the ends loses no point: with a
    // step of 0.5, the range 2 to 3 searches indexes 3 to 7. The limits -1 and n lie just outside
    // the orbit, so a range far beyond either end leaves the loop empty and the search fails
    // instead of returning an end point.
    const int64_t a = TruncClamped(from / step - 1, -1, n);
    const int64_t b = TruncClamped(to / step + 1, -1, n);
    const int64_t lo = std::max<int64_t>(0, std::min(a, b));
    const int64_t hi = std::min<int64_t>(b, n - 1);
    double best = DBL_MAX;
    int64_t found = -1;
    for (int64_t i = lo; i <= hi; ++i) {
        const double d = distance(points[size_t(i)]);
        if (found < 0 || d < best)
            best = d, found = i;
    }
    if (found < 0)
        return false;
    t = double(found) * step;
    return true;
}

bool CProviderCellOrbit::FindNearestByValue(const CScale* range, double x, double y, double& t) {
    return FindNearest(range, t, [x, y](const NTrendPoint& p) {
        return std::hypot(x - p.GetZPart(NTrendPoint::kMeanPart), y - p.GetYPart(NTrendPoint::kMeanPart));
    });
}

// Measures after both axis transforms, in the units of sx and sy, so the point found is the
// closest one as drawn even when the two axes are scaled differently.
bool CProviderCellOrbit::FindNearestOnScreen(const CScale* range, ITransform* tx, ITransform* ty, int sx,
                                             int sy, double& t) {
    if (!tx || !ty)
        return false;
    const double px = double(sx), py = double(sy);
    return FindNearest(range, t, [=](const NTrendPoint& p) {
        return std::hypot(px - tx->Transform(p.GetZPart(NTrendPoint::kMeanPart)),
                          py - ty->Transform(p.GetYPart(NTrendPoint::kMeanPart)));
    });
}

QString COrbitTimeLine::GetTimeText() {
    switch (m_Channel) {
    case 4:
        return g_strGraphViewType.SignalA;
    case 5:
        return g_strGraphViewType.SignalB;
    case 2:
        return g_strGraphViewType.SignalX;
    case 3:
        return g_strGraphViewType.SignalY;
    default:
        return QString();
    }
}

// rms is 0 on every failure, so the result must be checked to tell a silent range from one that
// could not be measured.
bool COrbitTimeLine::GetRangeRms(double x1, double x2, double& rms) {
    rms = 0;
    if (!m_pRecord || m_pRecord->GetDataStep() == 0)
        return false;
    std::vector<float> v;
    if (!GetValues(v))
        return false;
    int32_t first = 0, last = 0;
    if (!LineRangeBetween(x1, x2, 0.0, m_pRecord->GetDataStep(), int32_t(v.size()), first, last))
        return false;
    float value = 0;
    if (!RmsOfRange(v.data(), int32_t(v.size()), first, last, value))
        return false;
    rms = value;
    return true;
}

// The members are written only after every lookup has succeeded, so a failure leaves the previous
// rectangle in place together with its matching unit.
bool CProviderCellOrbit::LoadBearingRect() {
    CDataCell* cell = m_pRecord ? m_pRecord->GetDataCell() : nullptr;
    CBranch* point = cell ? cell->GetMeasPoint() : nullptr;
    if (!point)
        return false;
    const k220::PhysicalUnit unit = m_pRecord->GetValueUnit();
    if (k220::IsUnitUndefined(unit))
        return false;
    int32_t enable = 0;
    double x = 0, y = 0, w = 0, h = 0;
    if (!point->GetBrgRect(unit, enable, x, y, w, h))
        return false;
    m_BrgEnable = enable, m_BrgX = x, m_BrgY = y, m_BrgWidth = w, m_BrgHeight = h;
    m_BrgUnit = unit;
    return true;
}

bool CProviderCellOrbit::LoadData() {
    const bool computed = COrbitSeriesHolder::LoadData();
    // The bearing rectangle is optional: its result is dropped, and an orbit without one still
    // counts as loaded.
    LoadBearingRect();
    return computed;
}

// DBL_MAX in any of the four values means that value is missing, and then the whole rectangle is
// treated as absent.
bool CProviderCellOrbit::HasBearingRect() {
    return m_BrgEnable != 0 && !k220::IsUnitUndefined(m_BrgUnit) && m_BrgX != DBL_MAX && m_BrgY != DBL_MAX &&
           m_BrgWidth != DBL_MAX && m_BrgHeight != DBL_MAX;
}

// The mode of the record's buffer decides when there is one; the user's stored setting is read
// only for a record without a buffer.
bool CProviderCellOrbit::ShowBearingShape() {
    if (m_BrgEnable == 0)
        return false;
    CBuffer_Orbit* buffer = GetOrbitBuffer();
    if (buffer)
        return buffer->GetBearingShapeMode() == 2;
    return g_UserGlobalSettings.GetBearingShape(QStringLiteral("Dyn_Graph_v2"), QStringLiteral("Orbit")) != 0;
}

bool CProviderCellOrbit::GetBearingRect(double& x, double& y, double& width, double& height) {
    if (!HasBearingRect() || !ShowBearingShape())
        return false;
    x = m_BrgX, y = m_BrgY, width = m_BrgWidth, height = m_BrgHeight;
    return true;
}

// The rectangle is stored by its centre and turned into edges here: x = 10 with a width of 4 gives
// 8 and 12. top is the smaller Y value: y = 0 with a height of 6 gives top -3 and bottom 3.
bool CProviderCellOrbit::GetBearingBounds(double& left, double& top, double& right, double& bottom) {
    double x = 0, y = 0, w = 0, h = 0;
    if (!GetBearingRect(x, y, w, h))
        return false;
    left = x - w * 0.5;
    right = left + w;
    top = y - h * 0.5;
    bottom = top + h;
    return true;
}

bool CProviderCellOrbit::GetXRange(CScale& scale) {
    return GetRangeWithBearing(scale, true);
}

bool CProviderCellOrbit::GetYRange(CScale& scale) {
    return GetRangeWithBearing(scale, false);
}

// The bearing edges are added only to a range that comes from real data. Without data the
// placeholder -1..1 is returned unchanged, even if a rectangle is known.
bool CProviderCellOrbit::GetRangeWithBearing(CScale& scale, bool x) {
    scale.from = -1, scale.to = 1;
    if (!(x ? GetXBounds(scale.from, scale.to) : GetYBounds(scale.from, scale.to)))
        return true;
    double left = 0, top = 0, right = 0, bottom = 0;
    if (GetBearingBounds(left, top, right, bottom)) {
        scale.ExtendTo(x ? left : top);
        scale.ExtendTo(x ? right : bottom);
    }
    return true;
}

QString CProviderCellOrbit::GetUnitText() {
    return m_pRecord ? UnitToText(m_pRecord->GetValueUnit()) : QString();
}

QString CProviderCellOrbit::GetInfoText() {
    return SpeedItemText(m_pRecord ? m_pRecord->GetSpeed() : DBL_MAX);
}

bool CProviderCellOrbit::GetSensorAngles(double& a, double& b) {
    return m_pRecord && m_pRecord->GetCachedSensorAngles(a, b);
}

int CProviderCellOrbit::GetRotationDirection() {
    CDataCell* cell = m_pRecord ? m_pRecord->GetDataCell() : nullptr;
    CBranch* point = cell ? cell->GetMeasPoint() : nullptr;
    int32_t direction = 1;
    // Direction 1 is the default for a missing cell, a missing point or a failed read; whatever a
    // failed read left in the variable is not used.
    if (!point || !point->GetDirRot(direction))
        return 1;
    return direction;
}

// True only says that there is a record; the step may still be 0, which callers that divide must
// check for themselves.
bool CProviderCellOrbit::GetDataStep(double& step) {
    if (!m_pRecord)
        return false;
    step = m_pRecord->GetDataStep();
    return true;
}

bool CProviderCellOrbit::IsActiveRecord() {
    CBuffer_Orbit* buffer = GetOrbitBuffer();
    return buffer && m_pRecord && buffer->GetActiveRecord() == m_pRecord;
}

bool CProviderCellOrbit::GetConfirmTime(double& ms) {
    return RecordCellConfirmTime(GetOrbitBuffer() != nullptr, m_pRecord ? m_pRecord->GetDataCell() : nullptr,
                                 ms);
}

// --- labels ---

void COrbitSeriesHolder::DeleteAllLabels() {
    // m_Labels owns its raw pointers, so each label must be in one list only. Clearing the list
    // afterwards makes a repeated call harmless, as when a rebuild is followed by the destructor.
    for (CMovableLabel* label : m_Labels)
        delete label;
    m_Labels.clear();
}

bool COrbitSeriesHolder::HoldsUserLabel() const {
    return std::any_of(m_Labels.begin(), m_Labels.end(), [](const CMovableLabel* l) {
        return l && l->m_LabelType == CMovableLabel::kUserLabel;
    });
}

// Matches by identity and not by pointer, so the label the caller holds need not be the object
// freed here. The entry leaves the list before the delete, so the list never holds a dangling
// pointer.
bool COrbitSeriesHolder::DeleteLabelTitled(const QString& title) {
    auto it = std::find_if(m_Labels.begin(), m_Labels.end(),
                           [&](const CMovableLabel* l) { return l && l->m_Identity == title; });
    if (it == m_Labels.end())
        return false;
    CMovableLabel* found = *it;
    m_Labels.erase(it);
    delete found;
    return true;
}

// For an orbit the description carries a pointer to this holder's m_Probes, so it must not outlive
// the holder. It is built anew for each load, save or removal, and so follows the current record
// and buffer.
RecordLabelLine COrbitSeriesHolder::DescribeLabels(int32_t graphType, ILabelOwner* owner, bool orbit) {
    CBuffer_Orbit* buffer = GetOrbitBuffer();
    RecordLabelLine line = DescribeRecordLabelLine(
        m_pRecord ? m_pRecord->GetDataCell() : nullptr, m_pRecord ? m_pRecord->GetId() : 0, graphType,
        &m_Labels, owner, buffer ? buffer->GetRecordValueUnit() : k220::PhysicalUnit{});
    line.KeepX = !orbit;
    line.Orbit = orbit ? &m_Probes : nullptr;
    return line;
}

bool COrbitSeriesHolder::RebuildOwnLabels(int32_t graphType, ILabelOwner* owner, bool orbit) {
    DeleteAllLabels();
    // Reset before the early returns, so that a rebuild which reads nothing leaves the flag false
    // and ForgetStoredLabels then removes deleted labels from the store by title.
    m_LabelsLoaded = false;
    CBuffer_Orbit* buffer = GetOrbitBuffer();
    if (!m_pRecord || !buffer || !m_pRecord->GetDataCell())
        return false;
    // Hidden stored labels are not read; a later save then keeps them.
    if (!ShowsStoredUserLabels(buffer->GetGraphView()))
        return true;
    return LoadRecordLabels(DescribeLabels(graphType, owner, orbit), true, m_LabelsLoaded);
}

bool COrbitSeriesHolder::SaveOwnLabels(int32_t graphType, ILabelOwner* owner, bool orbit) {
    if (!m_pRecord || !GetOrbitBuffer() || !m_pRecord->GetDataCell())
        return false;
    return SaveRecordLabels(DescribeLabels(graphType, owner, orbit), m_LabelsLoaded);
}

void COrbitSeriesHolder::ForgetStoredLabels(int32_t graphType, ILabelOwner* owner, bool orbit,
                                            const std::vector<QString>& titles) {
    // A provider that showed the stored labels removes them in its save; one that did not
    // must still drop the labels the user deleted from it, and only those.
    if (!m_LabelsLoaded && m_pRecord && GetOrbitBuffer())
        RemoveStoredRecordLabels(DescribeLabels(graphType, owner, orbit), titles);
}

namespace {
// A new user label of the owner set up from the four position values in order.
template <class L>
CMovableLabel* NewUserLabel(ILabelOwner* owner, const QString& text, double p1, double p2, int userAnchor,
                            double p3, double p4, int id) {
    // The caller takes ownership; both AddLabel methods put the result straight into m_Labels.
    // userAnchor comes before p3 and p4 here but after them in Setup, where nonzero becomes 1 and
    // zero becomes 2.
    auto* label = new L(owner);
    label->Setup(CreateGuidString(), text, p1, p2, p3, p4, userAnchor ? 1 : 2, CMovableLabel::kUserLabel, id);
    return label;
}

// The titles of the user labels, which are then deleted from the last to the first.
std::vector<QString> TakeUserLabels(std::vector<CMovableLabel*>& labels) {
    std::vector<QString> titles;
    // Going backwards keeps the indexes still to be visited valid after an erase, and the test
    // before the decrement copes with an empty list. The titles come out in reverse order.
    for (size_t i = labels.size(); i-- > 0;) {
        CMovableLabel* l = labels[i];
        if (l && l->m_LabelType == CMovableLabel::kUserLabel) {
            // The title is copied out before the delete, since the label's own string dies with
            // it.
            titles.push_back(l->m_Identity);
            delete l;
            labels.erase(labels.begin() + std::ptrdiff_t(i));
        }
    }
    return titles;
}
} // namespace

bool CProviderCellOrbit::RebuildLabels() {
    return RebuildOwnLabels(GetLabelGraphType(), this, true);
}

int CProviderCellOrbit::SaveLabels() {
    return SaveOwnLabels(GetLabelGraphType(), this, true) ? 1 : 0;
}

// The label stays in the list even when the save fails, so false means "not stored", not "not
// added".
bool CProviderCellOrbit::AddLabel(const QString& text, double p1, double p2, int userAnchor, double p3,
                                  double p4) {
    m_Labels.push_back(
        NewUserLabel<CMovableLabelPolar>(this, text, p1, p2, userAnchor, p3, p4, GetLabelGraphType()));
    return SaveLabels() != 0;
}

bool CProviderCellOrbit::DeleteLabel(CMovableObj* label) {
    // No object of that kind is one of the orbit's labels.
    (void)label;
    return false;
}

bool CProviderCellOrbit::DeleteLabel(IMovable* label) {
    auto* movable = dynamic_cast<CMovableLabel*>(label);
    if (!movable)
        return false;
    // Must be a copy: the label may be the very object that DeleteLabelTitled frees, and the title
    // is still needed to remove it from the store.
    const QString title = movable->m_Identity;
    if (!DeleteLabelTitled(title))
        return false;
    ForgetStoredLabels(GetLabelGraphType(), this, true, {title});
    SaveLabels();
    return true;
}

bool CProviderCellOrbit::DeleteUserLabels() {
    // The argument is evaluated first, so the user labels are already gone from m_Labels when the
    // store is adjusted and then saved. The method reports true whether or not there were labels
    // to delete or the save worked.
    ForgetStoredLabels(GetLabelGraphType(), this, true, TakeUserLabels(m_Labels));
    SaveLabels();
    return true;
}

// A time line files its labels under its channel number where the orbit uses GetLabelGraphType, so
// lines of the same record keep separate sets.
bool COrbitTimeLine::RebuildLabels() {
    return RebuildOwnLabels(m_Channel, this, false);
}

int COrbitTimeLine::SaveLabels() {
    return SaveOwnLabels(m_Channel, this, false) ? 1 : 0;
}

bool COrbitTimeLine::AddLabel(const QString& text, double p1, double p2, int userAnchor, double p3,
                              double p4) {
    m_Labels.push_back(NewUserLabel<CMovableLabelDyn>(this, text, p1, p2, userAnchor, p3, p4, m_Channel));
    return SaveLabels() != 0;
}

bool COrbitTimeLine::DeleteLabel(CMovableLabel* label) {
    if (!label)
        return false;
    const QString title = label->m_Identity;
    if (!DeleteLabelTitled(title))
        return false;
    ForgetStoredLabels(m_Channel, this, false, {title});
    SaveLabels();
    return true;
}

bool COrbitTimeLine::DeleteUserLabels() {
    ForgetStoredLabels(m_Channel, this, false, TakeUserLabels(m_Labels));
    SaveLabels();
    return true;
}

// --- the time lines ---

bool COrbitTimeLine::GetXRange(CScale& scale) {
    scale.from = -1, scale.to = 1;
    // The result can be ignored because a failed lookup leaves the preset -1..1 as it is.
    GetXBounds(scale.from, scale.to);
    return true;
}

bool COrbitTimeLine::GetYRange(CScale& scale) {
    scale.from = -1, scale.to = 1;
    GetYBounds(scale.from, scale.to);
    return true;
}

bool COrbitTimeLine::GetXSpacing(double& step) {
    step = m_pRecord ? m_pRecord->GetDataStep() : 0.0;
    return true;
}

bool COrbitTimeLine::GetXStart(double& x) {
    x = m_pRecord ? m_pRecord->GetZoom() : 0.0;
    return true;
}

bool COrbitTimeLine::SnapX(const CScale& scale, double& x) {
    double step = 0;
    GetXSpacing(step);
    x = SnapTimeX(x, step, scale.from, scale.to);
    return true;
}

QString COrbitTimeLine::GetYAxisText() {
    return m_pRecord ? UnitToText(m_pRecord->GetValueUnit()) : QString();
}

// Joins up to three items: the RMS of the shown part, the RMS of the whole line and the speed. For
// a line of 0 to 100 shown from 20 to 40 both RMS items appear; shown in full, only the total
// does. An RMS that cannot be computed is left out, and without a shown range only the speed
// remains.
QString COrbitTimeLine::GetInfoText(const CScale* shown) {
    QStringList items;
    const QString unit = GetYAxisText();
    auto rmsItem = [&](const QString& label, double rms) {
        items << label + QStringLiteral(" ") + FormatValueText(rms, 4) + QStringLiteral(" ") + unit;
    };
    if (shown) {
        CScale full;
        GetXRange(full);
        double rms = 0;
        if ((shown->from != full.from || shown->to != full.to) && GetRangeRms(shown->from, shown->to, rms))
            rmsItem(g_strCommon.ZOOMTOT, rms);
        if (GetRangeRms(full.from, full.to, rms))
            rmsItem(g_strCommon.TOT, rms);
    }
    if (const QString speed = SpeedItemText(m_pRecord ? m_pRecord->GetSpeed() : DBL_MAX); !speed.isEmpty())
        items << speed;
    return items.join(QStringLiteral("; "));
}

bool COrbitTimeLine::GetZValue(double& z) {
    z = 0;
    CBuffer_Orbit* buffer = GetOrbitBuffer();
    if (!m_pRecord)
        return false;
    // With several vectors in the buffer z is the position of the vector's cell; otherwise the
    // record supplies its own. The outcome of that second lookup is not reported, so true means
    // only that a record exists.
    if (buffer && buffer->GetVectorCount() > 1 && m_pRecord->GetVector())
        z = m_pRecord->GetVector()->GetCellPosition();
    else
        m_pRecord->GetZValue(z);
    return true;
}

CDataCell* COrbitTimeLine::GetDataCell() {
    return m_pRecord ? m_pRecord->GetDataCell() : nullptr;
}

bool COrbitTimeLine::IsActiveRecord() {
    CBuffer_Orbit* buffer = GetOrbitBuffer();
    return buffer && m_pRecord && buffer->GetActiveRecord() == m_pRecord;
}

bool COrbitTimeLine::MakeActiveRecord() {
    CRecOrbitVector* vector = m_pRecord ? m_pRecord->GetVector() : nullptr;
    // The order matters: the vector is used only after ActivateRecordVector has accepted it, and
    // this relies on that call refusing a null vector.
    return ActivateRecordVector(GetOrbitBuffer(), vector) && vector->SetCurrentByRecord(m_pRecord);
}

bool COrbitTimeLine::GetAnalysisSamples(std::vector<float>& samples, double& spacingMs) {
    samples.clear();
    return GetXSpacing(spacingMs) && GetValues(samples);
}

bool COrbitTimeLine::GetKeyphasorMarks(std::vector<int32_t>& marks) {
    marks.clear();
    if (!m_pRecord)
        return false;
    // As for the orbit, marks are returned even when loading fails. They index the whole line, so
    // no shift is applied.
    EnsureData();
    marks = m_pRecord->GetMarks();
    return true;
}

// Reads the length from the record without loading the series; -1 means no record, as distinct
// from a length of 0.
int COrbitTimeLine::GetSampleCount() {
    return m_pRecord ? m_pRecord->GetDataLength() : -1;
}

// Answers only for a cursor in mode 9 and then always gives two values, minimum before maximum.
bool COrbitTimeLine::GetRangeMinMax(ICCursor* cursor, std::vector<float>& list) {
    list.clear();
    if (!cursor || !m_pRecord)
        return false;
    std::vector<float> v;
    if (!GetValues(v) || cursor->GetMode() != 9)
        return false;
    const auto* dynamic = dynamic_cast<const CCursorDynamic*>(cursor);
    const double p = cursor->GetPosition();
    const double spacing = dynamic ? dynamic->GetSpacing() : 0.0;
    int32_t first = 0, last = 0;
    float lo = 0, hi = 0;
    // The window runs from the cursor position over its spacing, which is 0 for a cursor that is
    // not a CCursorDynamic. If it covers no usable samples, both values are reset to 0 and the
    // call still succeeds.
    if (!LineRangeBetween(p, p + spacing, 0.0, m_pRecord->GetDataStep(), int32_t(v.size()), first, last) ||
        !FloatRangeMinMax(v.data(), int32_t(v.size()), first, last, lo, hi))
        lo = hi = 0;
    list.push_back(lo);
    list.push_back(hi);
    return true;
}

// Modes 1 and 7 read the single value at the cursor; modes 4, 8 and 9 give the RMS, peak and span
// of the window that starts there. Other modes and every failure give 0, which the caller cannot
// tell from a measured 0.
double COrbitTimeLine::GetMarkerValue(ICCursor* cursor) {
    if (!cursor || !m_pRecord)
        return 0;
    const int mode = cursor->GetMode();
    const double p = cursor->GetPosition();
    if (mode == 1 || mode == 7)
        return GetValueAt(p);
    // Tested before the samples are fetched, so a cursor in another mode does not cost a copy of
    // the line.
    if (mode != 4 && mode != 8 && mode != 9)
        return 0;
    std::vector<float> v;
    if (!GetValues(v))
        return 0;
    const auto* dynamic = dynamic_cast<const CCursorDynamic*>(cursor);
    const double spacing = dynamic ? dynamic->GetSpacing() : 0.0;
    int32_t first = 0, last = 0;
    if (!LineRangeBetween(p, p + spacing, 0.0, m_pRecord->GetDataStep(), int32_t(v.size()), first, last))
        return 0;
    float value = 0;
    const int n = int(v.size());
    const bool ok = mode == 4   ? RmsOfRange(v.data(), n, first, last, value)
                    : mode == 8 ? FloatRangePeak(v.data(), n, first, last, value)
                                : FloatRangeSpan(v.data(), n, first, last, value);
    return ok ? double(value) : 0.0;
}
