#pragma once

#include "controls/TrendPoint.h"
#include "core/MemoryLimiter.h"
#include "core/k220/PhysicalUnit.h"
#include "graphs/common/OrbitProbeTransform.h"
#include "graphs/data/ProviderLine.h"
#include "graphs/data/ProviderPolar.h"
#include "graphs/data/RecordLabels.h"

#include <QString>

#include <cfloat>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

class CBuffer_Orbit;
class CDataCell;
class CMovableLabel;
class CRecOrbit;
class ICCursor;
class IMovable;
class ITransform;

// The record's probe axes for the stored labels of the orbit.
class COrbitRecordProbes : public OrbitProbeTransform {
public:
    explicit COrbitRecordProbes(CRecOrbit* record) : m_pRecord(record) {}
    void ConvertAbToXy(double a, double b, double& x, double& y) override;
    void ConvertXyToAb(double x, double y, double& a, double& b) override;

private:
    CRecOrbit* m_pRecord; // not owned
};

// What both orbit providers keep of a record's computation: the block (freeable by the memory
// limiter and computed again on the next access), its ranges and its offset or centre, and
// the provider's movable labels, stored with the record.
class COrbitSeriesHolder : public IFreeAbleMemory {
public:
    explicit COrbitSeriesHolder(CRecOrbit* record) : m_pRecord(record), m_Probes(record) {}
    ~COrbitSeriesHolder() override;

    // Computes the record again.
    bool LoadData() override;
    // The block present and current; computes the record when not.
    bool EnsureData();

    // Set by the record's computation with the block.
    void SetRanges(double xMin, double xMax, double yMin, double yMax) {
        std::lock_guard<std::mutex> lock(m_RangeLock);
        m_XMin = xMin, m_XMax = xMax, m_YMin = yMin, m_YMax = yMax;
    }
    bool GetXBounds(double& lo, double& hi);
    bool GetYBounds(double& lo, double& hi);
    CRecOrbit* GetRecord() const { return m_pRecord; }
    CBuffer_Orbit* GetOrbitBuffer() const;

protected:
    // The labels: every one deleted; a user label (kind 1) held; the first one titled as the
    // given label deleted (false when none is).
    void DeleteAllLabels();
    bool HoldsUserLabel() const;
    bool DeleteLabelTitled(const QString& title);
    // The line of the labels for the shared load and save: graph type, owner and the form
    // their positions take.
    RecordLabelLine DescribeLabels(int32_t graphType, ILabelOwner* owner, bool orbit);
    // Rebuilds the labels from the record's stored ones when they are shown; false without a
    // record, buffer or cell, or when the stored ones cannot be read.
    bool RebuildOwnLabels(int32_t graphType, ILabelOwner* owner, bool orbit);
    // Writes the user labels; false without a record, buffer or cell, or when the stored
    // labels cannot be read (then nothing is written).
    bool SaveOwnLabels(int32_t graphType, ILabelOwner* owner, bool orbit);
    // Removes the stored copies of deleted labels when the stored ones were never read.
    void ForgetStoredLabels(int32_t graphType, ILabelOwner* owner, bool orbit,
                            const std::vector<QString>& titles);

    CRecOrbit* m_pRecord; // not owned
    COrbitRecordProbes m_Probes;
    std::mutex m_RangeLock;
    double m_XMin = -DBL_MAX, m_XMax = DBL_MAX, m_YMin = -DBL_MAX, m_YMax = DBL_MAX;
    std::vector<CMovableLabel*> m_Labels;
    // The stored labels were read onto the provider by its last rebuild; a save without that
    // must not remove stored labels it never showed.
    bool m_LabelsLoaded = false;
};

// One time line of an orbit record: channel 2 X, 3 Y, 4 probe A, 5 probe B. Its x values are
// milliseconds from the record's first sample.
class COrbitTimeLine : public IProviderTimeLine, public COrbitSeriesHolder {
public:
    COrbitTimeLine(CRecOrbit* record, int channel) : COrbitSeriesHolder(record), m_Channel(channel) {}

    int GetChannel() const { return m_Channel; }

    int GetKind() override { return 1; }
    bool GetXRange(CScale& scale) override;
    bool GetYRange(CScale& scale) override;
    bool SnapX(const CScale& scale, double& x) override;
    bool GetXSpacing(double& step) override;
    bool GetXStart(double& x) override;
    // For a mode-9 cursor: the minimum, then the maximum of the band from its position to
    // position + spacing (0 and 0 for an empty band).
    bool GetRangeMinMax(ICCursor* cursor, std::vector<float>& list) override;
    // A copy of the samples; false without data.
    bool GetValues(std::vector<float>& values) override;
    QString GetXUnitText() override { return QStringLiteral("ms"); }
    QString GetYAxisText() override;
    QString GetInfoText() override { return GetInfoText(nullptr); }
    // The info bar's text; shown is the visible x range, or null.
    QString GetInfoText(const CScale* shown);
    bool GetZValue(double& z) override;
    // The line's name ("Time A", "Time B", "Time X", "Time Y"); empty for another channel.
    QString GetTimeText() override;
    // The sample at x (ms), interpolated between samples; 0 outside them or for a zero step.
    double GetValueAt(double x) override;
    // The cursor's measure: modes 1 and 7 the value at its position; over its band mode 4 the
    // RMS, 8 the signed peak, 9 the peak-to-peak value; 0 otherwise.
    double GetMarkerValue(ICCursor* cursor) override;
    CDataCell* GetDataCell() override;
    bool IsActiveRecord() override;
    int GetValueKind() override { return m_Channel; }
    bool MakeActiveRecord() override;
    bool AddLabel(const QString& text, double p1, double p2, int userAnchor, double p3, double p4) override;
    bool DeleteLabel(CMovableLabel* label) override;
    bool DeleteUserLabels() override;
    int SaveLabels() override;

    // The DC value the line holds (0 with the view offset off).
    bool GetOffsetValue(double& offset) override;
    bool GetAnalysisSamples(std::vector<float>& samples, double& spacingMs) override;
    bool GetKeyphasorMarks(std::vector<int32_t>& marks) override;
    int GetSampleCount() override;
    bool RebuildLabels() override;
    std::vector<CMovableLabel*>* GetLabelList() override { return &m_Labels; }
    bool HasUserLabels() override { return HoldsUserLabel(); }

    // The RMS of the samples of [x1, x2] (ms); false for a zero step or without values.
    virtual bool GetRangeRms(double x1, double x2, double& rms);
    // Deletes every label; nothing is saved.
    virtual void ClearLabels() { DeleteAllLabels(); }

    void SetOffset(double offset) { m_Offset = offset; }
    bool GetOffset(double& offset) { return GetOffsetValue(offset); }

private:
    int m_Channel;
    double m_Offset = 0;
};

// The orbit of a record: one point per sample (z = X, y = Y), the DC centre, the time range,
// the bearing rectangle of the measuring point and the labels of the orbit graph.
class CProviderCellOrbit : public IProviderOrbit, public COrbitSeriesHolder {
public:
    explicit CProviderCellOrbit(CRecOrbit* record) : COrbitSeriesHolder(record) {}

    void SetCentre(double x, double y) { m_CentreX = x, m_CentreY = y; }
    void SetTimeRange(double lo, double hi) { m_TimeLo = lo, m_TimeHi = hi; }

    // A copy of all points.
    bool GetPoints(std::vector<NTrendPoint>& points);
    // The points of the time range (ms), or all without one; false for a zero step.
    bool GetPolarPoints(std::vector<NTrendPoint>& points, const CScale* timeRange) override;
    // The point of the sample at t (ms).
    bool GetPointAtTime(double t, std::pair<double, double>& zy) override;
    // The time of the point nearest on the screen among the samples of the range: each point
    // mapped by the two transforms, the screen point's two integers as doubles; the earlier
    // point on a tie.
    bool FindNearestOnScreen(const CScale* range, ITransform* xTransform, ITransform* yTransform, int x,
                             int y, double& t) override;
    // The same by value.
    bool FindNearestByValue(const CScale* range, double x, double y, double& t) override;
    bool GetCentre(double& x, double& y) override;

    bool GetXRange(CScale& scale) override;
    bool GetYRange(CScale& scale) override;
    bool GetTimeRange(CScale& scale) override;
    bool RebuildLabels() override;
    QString GetUnitText() override;
    // "Speed", the value and the unit text; empty without a valid speed.
    QString GetInfoText() override;
    bool GetSensorAngles(double& a, double& b) override;
    // The keyphasor marks, counted from the range's first sample with one.
    bool GetMarkIndexes(std::vector<int32_t>& marks, const CScale* timeRange) override;
    int SaveLabels() override;
    bool GetBearingRect(double& x, double& y, double& width, double& height) override;
    bool HasBearingRect() override;
    bool ShowBearingShape() override;
    int GetRotationDirection() override;

    bool GetDataStep(double& step) override;
    QString GetTimeUnitText() override { return QStringLiteral("ms"); }
    bool IsActiveRecord() override;
    bool AddLabel(const QString& text, double p1, double p2, int userAnchor, double p3, double p4) override;
    bool ClearLabels() override {
        DeleteAllLabels();
        return true;
    }
    std::vector<CMovableLabel*>* GetLabelList() override { return &m_Labels; }
    bool DeleteLabel(CMovableObj* label) override;
    // The movable object must be one of the labels' kind.
    bool DeleteLabel(IMovable* label) override;
    bool DeleteUserLabels() override;
    bool HasUserLabels() const { return HoldsUserLabel(); }

    // The graph type under which the orbit's labels are stored.
    virtual int GetLabelGraphType() { return 1; }
    virtual bool GetConfirmTime(double& ms);
    virtual bool GetBearingBounds(double& left, double& top, double& right, double& bottom);
    // Reads the point's bearing rectangle in the record's value unit; called when the record is
    // shown. False without a point, with an undefined unit or a failed read.
    virtual bool LoadBearingRect();

    // Computes the record again, then reads the bearing rectangle.
    bool LoadData() override;

private:
    // The x (or y) range of the points, widened to the bearing bounds when they are shown.
    bool GetRangeWithBearing(CScale& scale, bool x);
    // The candidate samples of the range and the first one nearest by the distance.
    bool FindNearest(const CScale* range, double& t,
                     const std::function<double(const NTrendPoint&)>& distance);

    double m_CentreX = 0, m_CentreY = 0;
    double m_TimeLo = 0, m_TimeHi = 0;
    int32_t m_BrgEnable = 0;
    double m_BrgX = DBL_MAX, m_BrgY = DBL_MAX, m_BrgWidth = DBL_MAX, m_BrgHeight = DBL_MAX;
    k220::PhysicalUnit m_BrgUnit{};
};
