/*
 * Turns one stored orbit recording into the series that the graph providers show. The record
 * creates one orbit provider and four time lines and deletes them with itself. ComputeSeries loads
 * the raw probe samples, converts them to the buffer's value unit, rotates each A/B pair into X/Y
 * by the sensor angles, and hands blocks, ranges and offsets to the providers. It also remembers
 * the unit and view offset it used, which IsDataCurrent later compares with the buffer's present
 * ones. The two Convert methods apply the same rotation and its inverse to single positions.
 */
#include "graphs/data/BufferOrbit.h"
#include "graphs/data/OrbitProviders.h"

#include "core/NumericUtils.h"
#include "model/cells/PackedSamples.h"
#include "model/tree/Branch.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {
// The probe angles (degrees) folded and in radians, with s = sin(alpha - beta).
struct ProbeFrame {
    double ca, sa, cb, sb, s;
    ProbeFrame(double alphaDeg, double betaDeg) {
        const double alpha = DegToRadNormalized(alphaDeg);
        const double beta = DegToRadNormalized(betaDeg);
        ca = std::cos(alpha), sa = std::sin(alpha), cb = std::cos(beta), sb = std::sin(beta);
        s = std::sin(alpha - beta);
    }
    // With probes at 0 and 90 degrees s is -1, so a = 3, b = 5 give X = -5 and Y = -3, up to
    // rounding. The divisor is passed in so that the caller can deal with s = 0 first.
    double X(double a, double b, double div) const { return (b * ca - a * cb) / div; }
    double Y(double a, double b, double div) const { return (a * sb - b * sa) / div; }
};

template <class T> T* AllocBlock(size_t n) {
    // An empty record still asks for one byte, so a null result means failed allocation and not
    // zero samples.
    return static_cast<T*>(std::malloc(n ? n * sizeof(T) : 1));
}
} // namespace

CRecOrbit::CRecOrbit(CRecOrbitVector* vector, int64_t position, const DynRecordIndexEntry& header)
    : CDynRec(header, vector ? vector->GetCell() : nullptr), m_pVector(vector), m_Position(position),
      m_AngleA(DBL_MAX), m_AngleB(DBL_MAX) {
    // Without a vector the buffer stays null, and ComputeSeries and IsDataCurrent then return
    // false.
    m_pBuffer = vector ? vector->GetBuffer() : nullptr;
    if (m_pBuffer)
        m_ValueUnit = m_pBuffer->GetActiveCellUnit();
    // The providers keep a bare pointer back to this record, so they must not outlive it.
    m_pOrbit = new CProviderCellOrbit(this);
    m_pLineA = new COrbitTimeLine(this, 4);
    m_pLineB = new COrbitTimeLine(this, 5);
    m_pLineX = new COrbitTimeLine(this, 2);
    m_pLineY = new COrbitTimeLine(this, 3);
}

CRecOrbit::~CRecOrbit() {
    delete m_pOrbit;
    delete m_pLineA;
    delete m_pLineB;
    delete m_pLineX;
    delete m_pLineY;
}

CDataCellOrbit* CRecOrbit::GetOrbitCell() const {
    return dynamic_cast<CDataCellOrbit*>(m_pDataCell);
}

bool CRecOrbit::IsDataCurrent() {
    if (!m_pBuffer)
        return false;
    return k220::UnitsEqual(m_pBuffer->GetRecordValueUnit(), m_ValueUnit) &&
           m_pBuffer->GetViewOffset() == m_ViewOffset;
}

bool CRecOrbit::GetSensorAngles(double& a, double& b) {
    // The outputs get 0 and 90 before any check, so a caller that ignores a false result still has
    // perpendicular probes to work with.
    a = 0;
    b = 90;
    CDataCell* cell = GetDataCell();
    if (!cell)
        return false;
    CBranch* point = cell->GetMeasPoint();
    if (!point)
        return false;
    ChannelSensorRec first;
    ChannelSensorRec second;
    if (!FindInheritedChannelSensor(point, uint32_t(cell->GetChannelSensorKey(0)), first) ||
        !FindInheritedChannelSensor(point, uint32_t(cell->GetChannelSensorKey(1)), second))
        return false;
    const double c = first.Angle;
    const double d = second.Angle;
    // Equal angles cannot span a plane and DBL_MAX stands for an undefined angle; either one
    // leaves the defaults in place.
    if (c == d || c == DBL_MAX || d == DBL_MAX)
        return false;
    a = DoubleToFloatSafe(c);
    b = DoubleToFloatSafe(d);
    return true;
}

bool CRecOrbit::GetCachedSensorAngles(double& a, double& b) {
    if (m_AngleA != DBL_MAX && m_AngleB != DBL_MAX) {
        a = m_AngleA;
        b = m_AngleB;
        return true;
    }
    const bool found = GetSensorAngles(a, b);
    // The result is stored even when the lookup failed, so the next call answers with 0 and 90
    // without searching again.
    m_AngleA = a;
    m_AngleB = b;
    return found;
}

void CRecOrbit::ConvertAbToXy(double a, double b, double& x, double& y) {
    double alpha = 0, beta = 0;
    GetCachedSensorAngles(alpha, beta);
    const ProbeFrame frame(alpha, beta);
    if (frame.s == 0) {
        x = a;
        y = b;
        return;
    }
    x = frame.X(a, b, frame.s);
    y = frame.Y(a, b, frame.s);
}

void CRecOrbit::ConvertXyToAb(double x, double y, double& a, double& b) {
    double alpha = 0, beta = 0;
    GetCachedSensorAngles(alpha, beta);
    const ProbeFrame frame(alpha, beta);
    // This is the negative of the frame's s. When it is zero there is no inverse, and a and b keep
    // whatever the caller had in them.
    const double r = frame.ca * frame.sb - frame.cb * frame.sa;
    if (r == 0)
        return;
    // Putting X and Y of the frame into x * sa + y * ca cancels the b terms and leaves -a, hence
    // the sign and no division. For probes at 0 and 90 degrees, (-5, -3) returns to a = 3, b = 5.
    a = -(x * frame.sa + y * frame.ca);
    b = -(x * frame.sb + y * frame.cb);
}

bool CRecOrbit::GetZValue(double& value) {
    const GraphView* view = m_pBuffer ? m_pBuffer->GetGraphView() : nullptr;
    // Position and speed are used for kinds 2 and 3 only; any other kind, or a missing buffer or
    // view, falls back to the time.
    const int kind = view ? view->WaterfallAxeZ : 0;
    if (kind == 2)
        value = double(m_Position);
    else if (kind == 3)
        value = GetSpeed();
    else
        value = GetTime();
    return true;
}

// Every failure returns before the marks or providers are touched, so a failed run leaves the
// earlier results as they were.
bool CRecOrbit::ComputeSeries() {
    CDataCellOrbit* cell = GetOrbitCell();
    if (!m_pBuffer || !cell)
        return false;
    const k220::PhysicalUnit u = m_pBuffer->GetRecordValueUnit();
    const k220::PhysicalUnit cu = cell->GetUnit();
    const int m = m_pBuffer->GetViewOffset();
    double f = 1, o = 0;
    int32_t order = 0;
    if (!k220::GetUnitConversionWithIntegration(cu, u, f, o, order))
        return false;
    DynRecordHeader hdr;
    std::vector<OrbitSample> samples;
    if (!cell->LoadOrbitRecord(GetId(), hdr, samples))
        return false;
    // A record that decodes to fewer samples than its length is damaged.
    const size_t n = size_t(std::max<int32_t>(hdr.ItemCount, 0));
    if (samples.size() < n)
        return false;

    float* A = AllocBlock<float>(n);
    float* B = AllocBlock<float>(n);
    float* X = AllocBlock<float>(n);
    float* Y = AllocBlock<float>(n);
    NTrendPoint* points = AllocBlock<NTrendPoint>(n);
    if (!A || !B || !X || !Y || !points) {
        // Some of the blocks may have been allocated; free accepts null for the others.
        for (void* p : {static_cast<void*>(A), static_cast<void*>(B), static_cast<void*>(X),
                        static_cast<void*>(Y), static_cast<void*>(points)})
            std::free(p);
        return false;
    }
    double alpha = 0, beta = 0;
    GetSensorAngles(alpha, beta);
    const ProbeFrame frame(alpha, beta);
    const double div = frame.s == 0 ? 1.0 : frame.s;

    m_Marks.clear();
    double minA = DBL_MAX, maxA = -DBL_MAX, minB = DBL_MAX, maxB = -DBL_MAX;
    double minX = DBL_MAX, maxX = -DBL_MAX, minY = DBL_MAX, maxY = -DBL_MAX;
    for (size_t i = 0; i < n; ++i) {
        float a = samples[i].x;
        float b = samples[i].y;
        // The DC part is added in the cell's unit, before scaling. With f = 2, o = 1, DC 10 and a
        // sample of 3, the value is 2 * 13 + 1 = 27.
        if (m == 2) {
            a = a + hdr.DC_A;
            b = b + hdr.DC_B;
        }
        const double a2 = f * a + o;
        const double b2 = f * b + o;
        A[i] = DoubleToFloatSafe(a2);
        B[i] = DoubleToFloatSafe(b2);
        X[i] = DoubleToFloatSafe(frame.X(a2, b2, div));
        Y[i] = DoubleToFloatSafe(frame.Y(a2, b2, div));
        NTrendPoint& p = points[i];
        std::memset(static_cast<void*>(&p), 0, sizeof p);
        p.speed = DBL_MAX;
        p.surfaceSpeed = DBL_MAX;
        p.severity = -1;
        p.colour = 0x00FFFFFFu; // white
        p.SetZ(X[i]);
        p.SetY(Y[i]);
        // With no samples these limits stay inverted, the low one at DBL_MAX and the high one at
        // -DBL_MAX, and are passed on like that.
        minA = std::min(minA, a2), maxA = std::max(maxA, a2);
        minB = std::min(minB, b2), maxB = std::max(maxB, b2);
        minX = std::min(minX, double(X[i])), maxX = std::max(maxX, double(X[i]));
        minY = std::min(minY, double(Y[i])), maxY = std::max(maxY, double(Y[i]));
        // Bit 0 of the flag marks the sample; its index is kept, so the marks are in ascending
        // order.
        if (samples[i].flag & 1)
            m_Marks.push_back(int32_t(i));
    }
    // n samples span n - 1 steps: 5 samples at a step of 0.5 end at 2. The test for zero keeps the
    // unsigned n - 1 from wrapping round.
    const double T = n ? double(n - 1) * GetDataStep() : 0.0;
    double dA = 0, dB = 0;
    if (m == 2) {
        // The DC goes through the same conversion as the samples, so it lies on their scale: 21
        // for the DC of 10 above.
        dA = f * hdr.DC_A + o;
        dB = f * hdr.DC_B + o;
    }
    const double dX = DoubleToFloatSafe(frame.X(dA, dB, div));
    const double dY = DoubleToFloatSafe(frame.Y(dA, dB, div));

    struct Line {
        COrbitTimeLine* line;
        float* block;
        double lo, hi, offset;
    };
    for (const Line& l : {Line{m_pLineA, A, minA, maxA, dA}, Line{m_pLineB, B, minB, maxB, dB},
                          Line{m_pLineX, X, minX, maxX, dX}, Line{m_pLineY, Y, minY, maxY, dY}}) {
        l.line->SetRanges(0, T, l.lo, l.hi);
        l.line->SetOffset(l.offset);
        // The blocks are handed over here, and this method must not free them afterwards.
        l.line->SetData(l.block, n * sizeof(float));
    }
    m_pOrbit->SetRanges(minX, maxX, minY, maxY);
    m_pOrbit->SetCentre(dX, dY);
    m_pOrbit->SetTimeRange(0, T);
    m_pOrbit->SetData(points, n * sizeof(NTrendPoint));
    // Stores the settings read at the start, not the present ones, so a change made during the
    // computation still shows up as a difference in IsDataCurrent.
    m_ValueUnit = u;
    m_ViewOffset = m;
    return true;
}
