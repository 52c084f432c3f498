/*
 * Turns pairs of trend series into X-Y points, for the amplitude-phase polar plot and for the
 * shaft centre line. The combined base pairs the two series; the Build methods here then overwrite
 * the paired values in place with plot coordinates and grow the ranges again. The centre line
 * subtracts a reference gap, resolves the two probe directions and loads the bearing rectangle, by
 * which its range getters widen the axes. A build takes m_BuildLock before m_Lock and holds it
 * across pairing and conversion.
 */
#include "graphs/data/NTrendPolar.h"

#include "core/NumericUtils.h"
#include "core/PhysicalUnitUtils.h"
#include "database/DbRecords.h"
#include "graphs/data/NTrendBuffers.h"
#include "graphs/data/NTrendGenerators.h"
#include "model/cells/CellXml.h"
#include "model/cells/DataCell.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/GraphParams.h"
#include "model/tree/Branch.h"
#include "settings/UserGlobalSettings.h"

#include <cfloat>
#include <cmath>

namespace {

// An inverted range stands for "no values yet": the first widened value becomes both ends.
void ResetXY(CScale& x, CScale& y) {
    x.SetRange(DBL_MAX, -DBL_MAX);
    y.SetRange(DBL_MAX, -DBL_MAX);
}

// The two tests are independent, because the first value after a reset has to set both from and
// to.
void Widen(CScale& scale, double v) {
    if (v < scale.from)
        scale.from = v;
    if (v > scale.to)
        scale.to = v;
}

// Null for a missing series and for one whose generator is not a static-cell one, so callers need
// a single check.
CINTrendGen_StaticDC* StaticGenOf(INTrendProvider* series) {
    return series ? dynamic_cast<CINTrendGen_StaticDC*>(series->GetGenerator()) : nullptr;
}

} // namespace

// --- amplitude-phase polar ---

CAPNTrendPolarProvider::CAPNTrendPolarProvider(INTrendGen* generator, INTrendProvider* amplitude,
                                               INTrendProvider* phase)
    : CNTrendProvider_Combined(generator, amplitude, phase, kPairing) {}

CAPNTrendPolarProvider::~CAPNTrendPolarProvider() = default;

bool CAPNTrendPolarProvider::GetPolarPoints(std::vector<NTrendPoint>& points, const CScale* timeRange) {
    Validate();
    // Validating and loading come before the point lock, which covers just the copying. A series
    // that loads without points counts as a failure here.
    if (!EnsurePoints())
        return false;
    std::lock_guard lock(m_Lock);
    return !m_Points.empty() && CopyPoints(points, timeRange);
}

bool CAPNTrendPolarProvider::FindPointAtTime(double time, NTrendPoint& point) {
    (void)time;
    (void)point;
    // The shared cursor functions for event marks and speed text look points up through this
    // method, so they find nothing on a polar series.
    return false;
}

bool CAPNTrendPolarProvider::GetPointAtTime(double time, std::pair<double, double>& zy) {
    // The qualified call goes straight to the default lookup, which scans the whole array for the
    // nearest time.
    return INTrendProvider::GetPointAtTime(time, zy);
}

bool CAPNTrendPolarProvider::FindNearestOnScreen(const CScale* range, ITransform* xTransform,
                                                 ITransform* yTransform, int x, int y, double& time) {
    return INTrendProvider::FindNearestOnScreen(range, xTransform, yTransform, x, y, time);
}

bool CAPNTrendPolarProvider::FindNearestByValue(const CScale* range, double z, double y, double& time) {
    // After Build the points hold plot coordinates, so z and y are compared as X and Y here, not
    // as amplitude and phase.
    return INTrendProvider::FindNearestByValue(range, z, y, time);
}

bool CAPNTrendPolarProvider::GetCentre(double& x, double& y) {
    x = 0;
    y = 0;
    return true;
}

bool CAPNTrendPolarProvider::GetXRange(CScale& scale) {
    return CNTrendProvider_Combined::GetXRange(scale);
}

bool CAPNTrendPolarProvider::GetYRange(CScale& scale) {
    return CNTrendProvider_Combined::GetYRange(scale);
}

bool CAPNTrendPolarProvider::GetTimeRange(CScale& scale) {
    return CNTrendProvider_Combined::GetTimeRange(scale);
}

QString CAPNTrendPolarProvider::GetCellPathText(QString& text) {
    text.clear();
    return text;
}

QString CAPNTrendPolarProvider::GetLegendText(QString& text, QWidget* window) {
    (void)window;
    text.clear();
    // The name comes from the generator of the first series, not from this object's own generator.
    CINTrendGen_StaticDC* gen = StaticGenOf(m_pA);
    if (gen && gen->GetCell())
        text = gen->GetCell()->GetName();
    return text;
}

QString CAPNTrendPolarProvider::GetLegendText() {
    QString text;
    return GetLegendText(text, nullptr);
}

QString CAPNTrendPolarProvider::GetUnitText(QString& text) {
    k220::PhysicalUnit unit;
    // The plot is labelled with the unit of its first series, the amplitude; the phase unit is not
    // shown.
    text = UnitToText(GetFirstUnit(unit));
    return text;
}

QString CAPNTrendPolarProvider::GetUnitText() {
    QString text;
    return GetUnitText(text);
}

QString CAPNTrendPolarProvider::GetInfoText(QString& text) {
    return CNTrendProvider_Combined::GetInfoText(text);
}

bool CAPNTrendPolarProvider::GetMarkIndexes(std::vector<int32_t>& marks, const CScale* timeRange) {
    (void)marks;
    (void)timeRange;
    return false;
}

int CAPNTrendPolarProvider::SaveLabels() {
    return CNTrendProvider_Combined::SaveLabels(0, 0) ? 1 : 0;
}

bool CAPNTrendPolarProvider::SaveLabels(int a, int b) {
    return CNTrendProvider_Combined::SaveLabels(a, b);
}

bool CAPNTrendPolarProvider::GetOrderLimit(double& limit) {
    (void)limit;
    return false;
}

bool CAPNTrendPolarProvider::Build() {
    std::lock_guard build(m_BuildLock);
    if (!CNTrendProvider_Combined::Build())
        return false;
    std::lock_guard lock(m_Lock);
    // The ranges must start empty again, since the points change from amplitude and phase to X and
    // Y.
    ResetXY(m_XRange, m_YRange);
    const bool smax = dynamic_cast<CDataCellSMAX*>(GetDataCell()) != nullptr;
    for (NTrendPoint& p : m_Points) {
        double c = 0, s = 0;
        PolarToCartesian(p.z, p.y, c, s);
        // SMAX cells swap the two axes. Amplitude 10 at 90 degrees lands near (0, 10) for other
        // cells and near (10, 0) for an SMAX cell.
        p.z = smax ? s : c;
        p.SetY(smax ? c : s);
        Widen(m_XRange, p.z);
        Widen(m_YRange, p.y);
    }
    return true;
}

// --- centre line ---

CCLNTrendPolarProvider::CCLNTrendPolarProvider(INTrendGen* generator, INTrendProvider* gapA,
                                               INTrendProvider* gapB)
    : CAPNTrendPolarProvider(generator, gapA, gapB), m_AngleA(DBL_MAX), m_AngleB(DBL_MAX),
      m_BearingX(DBL_MAX), m_BearingY(DBL_MAX), m_BearingWidth(DBL_MAX), m_BearingHeight(DBL_MAX) {}

bool CCLNTrendPolarProvider::GetXRange(CScale& scale) {
    if (!CNTrendProvider_Combined::GetXRange(scale))
        return false;
    double l, b, r, t;
    // The bearing widens the caller's scale and not the stored range, so showing or hiding the
    // shape needs no rebuild of the points.
    if (GetBearingBounds(l, b, r, t)) {
        scale.ExtendTo(l);
        scale.ExtendTo(r);
    }
    return true;
}

bool CCLNTrendPolarProvider::GetYRange(CScale& scale) {
    if (!CNTrendProvider_Combined::GetYRange(scale))
        return false;
    double l, b, r, t;
    if (GetBearingBounds(l, b, r, t)) {
        scale.ExtendTo(b);
        scale.ExtendTo(t);
    }
    return true;
}

bool CCLNTrendPolarProvider::Build() {
    std::lock_guard build(m_BuildLock);
    // The combined build is called directly, past the polar parent, which would take the two gaps
    // for an amplitude and a phase.
    if (!CNTrendProvider_Combined::Build())
        return false;
    std::lock_guard lock(m_Lock);
    ResetXY(m_XRange, m_YRange);
    double x0 = 0, y0 = 0;
    // Without reference gaps the path is measured from zero until a marked point sets an origin.
    if (!GetOrigin(x0, y0))
        x0 = y0 = 0;
    // The angles' sines and cosines once for the path, not five times a point.
    const ProbeAxes axes = GetProbeAxes();
    for (NTrendPoint& p : m_Points) {
        const double u = p.z;
        const double v = p.y;
        // A marked point becomes the new origin: it lands on (0, 0) itself and the following
        // points are measured from it. After a mark at gaps (6, 5), the gaps (6.5, 5) count as the
        // changes (0.5, 0).
        if (p.HasFlags(NTrendPoint::kMark8)) {
            x0 = u;
            y0 = v;
        }
        double X = 0, Y = 0;
        axes.ToXY(u - x0, v - y0, X, Y);
        p.z = X;
        p.SetY(Y);
        Widen(m_XRange, p.z);
        Widen(m_YRange, p.y);
    }
    // The result is ignored on purpose of the path: a centre line without a bearing rectangle is
    // still complete.
    LoadBearingRect();
    return true;
}

bool CCLNTrendPolarProvider::GetOrigin(double& x, double& y) {
    x = 0;
    y = 0;
    CINTrendGen_StaticDC* gen = StaticGenOf(m_pB);
    CDataCell* cell = gen ? gen->GetCell() : nullptr;
    if (!cell || !cell->GetParams())
        return false;
    k220::PhysicalUnit unit;
    // m_pB cannot be null here, as the generator and cell were reached through it. The reference
    // gaps are stored in the cell's unit and must be converted before they can be subtracted from
    // the series' values.
    m_pB->GetUnit(unit);
    x = cell->GetParams()->GapA;
    y = cell->GetParams()->GapB;
    ConvertUnitValue(x, cell->GetUnit(), unit);
    ConvertUnitValue(y, cell->GetUnit(), unit);
    return true;
}

CCLNTrendPolarProvider::ProbeAxes CCLNTrendPolarProvider::GetProbeAxes() {
    double alpha = 0, beta = 90;
    // The lookup may have written to its arguments before failing, so the defaults are set again.
    if (!GetSensorAngles(alpha, beta)) {
        alpha = 0;
        beta = 90;
    }
    const double ra = DegToRadNormalized(alpha);
    const double rb = DegToRadNormalized(beta);
    return {std::cos(ra), std::cos(rb), std::sin(ra), std::sin(rb), std::sin(ra - rb)};
}

void CCLNTrendPolarProvider::ProbeAxes::ToXY(double a, double b, double& x, double& y) const {
    // Equal angles leave the equations without a single solution; the gaps are then passed through
    // instead of dividing by zero.
    if (sinDifference == 0) {
        x = a;
        y = b;
        return;
    }
    x = (b * cosA - a * cosB) / sinDifference;
    y = (a * sinB - b * sinA) / sinDifference;
}

void CCLNTrendPolarProvider::ProbesToXY(double a, double b, double& x, double& y) {
    GetProbeAxes().ToXY(a, b, x, y);
}

bool CCLNTrendPolarProvider::GetBearingBounds(double& left, double& bottom, double& right, double& top) {
    double x, y, w, h;
    if (!GetBearingRect(x, y, w, h))
        return false;
    // The rectangle is given by its centre: x = 0 and width 200 give the edges -100 and 100.
    left = x - w / 2;
    right = left + w;
    bottom = y - h / 2;
    top = bottom + h;
    return true;
}

bool CCLNTrendPolarProvider::LoadBearingRect() {
    if (!m_pA)
        return false;
    k220::PhysicalUnit unit;
    m_pA->GetUnit(unit);
    // The unit is the cache key: the rectangle is read again when the gap unit changes, and a
    // failed read leaves the stored one as it was.
    if (k220::UnitsEqual(unit, m_BearingUnit))
        return true;
    CDataCell* cell = GetDataCell();
    CBranch* point = cell ? cell->GetMeasPoint() : nullptr;
    int32_t enable = 0;
    double x, y, w, h;
    if (!point || !point->GetBrgRect(unit, enable, x, y, w, h))
        return false;
    m_BearingEnabled = enable;
    m_BearingX = x;
    m_BearingY = y;
    m_BearingWidth = w;
    m_BearingHeight = h;
    m_BearingUnit = unit;
    return true;
}

bool CCLNTrendPolarProvider::GetSensorAngles(double& a, double& b) {
    // Angles that were set from outside or found earlier win over the sensor lookup.
    if (m_AngleA < DBL_MAX && m_AngleB < DBL_MAX) {
        a = m_AngleA;
        b = m_AngleB;
        return true;
    }
    auto* gen = dynamic_cast<CINTrendGen_StaticDC*>(m_pGenerator);
    if (!gen)
        return false;
    a = 0;
    b = 90;
    CDataCell* cell = gen->GetCell();
    CBranch* point = cell ? cell->GetMeasPoint() : nullptr;
    if (!point)
        return false;
    ChannelSensorRec sa, sb;
    if (!FindInheritedChannelSensor(point, uint32_t(cell->GetInput(0)), sa) ||
        !FindInheritedChannelSensor(point, uint32_t(cell->GetInput(1)), sb))
        return false;
    const double c = sa.Angle;
    const double d = sb.Angle;
    // Two equal angles cannot fix a position in the plane, so they are treated like unknown ones.
    if (c != d && c != DBL_MAX && d != DBL_MAX) {
        m_AngleA = a = double(DoubleToFloatSafe(c));
        m_AngleB = b = double(DoubleToFloatSafe(d));
        return true;
    }
    // The fallback is stored too, so later calls return 0 and 90 from the cache. A missing point
    // or sensor returns earlier and is looked up again next time.
    m_AngleA = a = 0;
    m_AngleB = b = 90;
    return false;
}

bool CCLNTrendPolarProvider::GetBearingRect(double& x, double& y, double& width, double& height) {
    if (!HasBearingRect() || !ShowBearingShape())
        return false;
    x = m_BearingX;
    y = m_BearingY;
    width = m_BearingWidth;
    height = m_BearingHeight;
    return true;
}

bool CCLNTrendPolarProvider::HasBearingRect() {
    return m_BearingEnabled != 0 && !k220::IsUnitUndefined(m_BearingUnit) && m_BearingX < DBL_MAX &&
           m_BearingY < DBL_MAX && m_BearingWidth < DBL_MAX && m_BearingHeight < DBL_MAX;
}

bool CCLNTrendPolarProvider::ShowBearingShape() {
    auto* gen = dynamic_cast<CINTrendGen_StaticDC*>(m_pGenerator);
    if (!gen)
        return m_BearingEnabled != 0;
    if (!gen->GetBuffer() || !gen->GetBuffer()->GetParams() || !gen->GetBuffer()->GetParams()->ViewParams)
        return true;
    const int view = gen->GetBuffer()->GetParams()->ViewParams->ViewBS;
    // The view's own choice comes first: 1 hides the shape, 2 shows it, and other values leave it
    // to the user setting.
    if (view == 1)
        return false;
    if (view == 2)
        return true;
    return g_UserGlobalSettings.GetBearingShape(QStringLiteral("Trend_Graph_v2"), QStringLiteral("CL")) != 0;
}

int CCLNTrendPolarProvider::GetRotationDirection() {
    auto* gen = dynamic_cast<CINTrendGen_StaticDC*>(m_pGenerator);
    CDataCell* cell = gen ? gen->GetCell() : nullptr;
    CBranch* point = cell ? cell->GetMeasPoint() : nullptr;
    int32_t dir = 1;
    // Direction 1 also stands in when there is no cell, no measuring point or no stored direction.
    if (!point || !point->GetDirRot(dir))
        return 1;
    return dir;
}
