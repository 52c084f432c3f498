#pragma once

#include "app/controls/TrendPoint.h"
#include "core/MemoryLimiter.h"
#include "core/k220/PhysicalUnit.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

class CRecOrbit;
class ICCursor;
class ITransform;

// What both orbit providers keep of a record's computation: the block (freeable by the memory
// limiter and computed again on the next access), its ranges and its offset or centre.
class COrbitSeriesHolder : public IFreeAbleMemory {
public:
    explicit COrbitSeriesHolder(CRecOrbit* record) : m_pRecord(record) {}

    // Computes the record again.
    bool LoadData() override;
    // The block present and current; computes the record when not.
    bool EnsureData();

    // Set by the record's computation with the block.
    void SetRanges(double xMin, double xMax, double yMin, double yMax) {
        std::lock_guard<std::mutex> lock(m_RangeLock);
        m_XMin = xMin, m_XMax = xMax, m_YMin = yMin, m_YMax = yMax;
    }
    bool GetXRange(double& lo, double& hi);
    bool GetYRange(double& lo, double& hi);
    CRecOrbit* GetRecord() const { return m_pRecord; }

protected:
    CRecOrbit* m_pRecord; // not owned
    std::mutex m_RangeLock;
    double m_XMin = 0, m_XMax = 0, m_YMin = 0, m_YMax = 0;
};

// One time line of an orbit record: channel 2 X, 3 Y, 4 probe A, 5 probe B.
class COrbitTimeLine : public COrbitSeriesHolder {
public:
    COrbitTimeLine(CRecOrbit* record, int channel) : COrbitSeriesHolder(record), m_Channel(channel) {}

    int GetChannel() const { return m_Channel; }
    // The line's name ("Time A", "Time B", "Time X", "Time Y"); empty for another channel.
    QString GetTimeText() const;
    // The RMS of the samples of [x1, x2] (ms); false for a zero step or without values.
    bool GetRangeRms(double x1, double x2, double& rms);
    // For a mode-9 cursor: the minimum, then the maximum of the band from its position to
    // position + spacing (0 and 0 for an empty band).
    bool GetRangeMinMax(ICCursor* cursor, std::vector<float>& list);
    // The cursor's measure: modes 1 and 7 the value at its position; over its band mode 4 the
    // RMS, 8 the signed peak, 9 the peak-to-peak value; 0 otherwise.
    double GetMarkerValue(ICCursor* cursor);
    void SetOffset(double offset) { m_Offset = offset; }
    // The DC value the line holds (0 with the view offset off).
    bool GetOffset(double& offset);
    // A copy of the samples; false without data.
    bool GetValues(std::vector<float>& values);
    // The sample at x (ms), interpolated between samples; 0 outside them or for a zero step.
    double GetValueAt(double x);

private:
    int m_Channel;
    double m_Offset = 0;
};

// The orbit of a record: one point per sample (z = X, y = Y), the DC centre and the time range.
class CProviderCellOrbit : public COrbitSeriesHolder {
public:
    explicit CProviderCellOrbit(CRecOrbit* record) : COrbitSeriesHolder(record) {}

    void SetCentre(double x, double y) { m_CentreX = x, m_CentreY = y; }
    void SetTimeRange(double lo, double hi) { m_TimeLo = lo, m_TimeHi = hi; }
    bool GetCentre(double& x, double& y);
    bool GetTimeRange(double& lo, double& hi);
    bool GetPoints(std::vector<NTrendPoint>& points);
    // The points of the time range [from, to] (ms), or all without one; false for a zero step.
    bool GetPolarPoints(std::vector<NTrendPoint>& points, const double* from, const double* to);
    // The keyphasor marks, counted from the range's first sample with one.
    bool GetMarkIndexes(std::vector<int32_t>& marks, const double* from, const double* to);
    // The time of the point nearest (x, y) among the samples of [from, to]; the earlier point on
    // a tie.
    bool FindNearestByValue(double from, double to, double x, double y, double& t);
    // The same on the screen: each point mapped by the two transforms, the screen point's two
    // integers as doubles.
    bool FindNearestOnScreen(double from, double to, const ITransform* tx, const ITransform* ty, int sx,
                             int sy, double& t);
    // Reads the point's bearing rectangle in the record's value unit; called when the record is
    // shown. False without a point, with an undefined unit or a failed read.
    bool LoadBearingRect();
    // The last rectangle read: enable flag, centre, width and height.
    bool GetBearingRect(int32_t& enable, double& x, double& y, double& width, double& height) const;

private:
    // The candidate samples of [from, to] and the first one nearest by the distance.
    bool FindNearest(double from, double to, double& t,
                     const std::function<double(const NTrendPoint&)>& distance);

    double m_CentreX = 0, m_CentreY = 0;
    double m_TimeLo = 0, m_TimeHi = 0;
    bool m_HasBearing = false;
    int32_t m_BrgEnable = 0;
    double m_BrgX = 0, m_BrgY = 0, m_BrgWidth = 0, m_BrgHeight = 0;
    k220::PhysicalUnit m_BrgUnit{};
};
