#pragma once

#include "controls/Scale.h"
#include "controls/TrendPoint.h"
#include "core/k220/PhysicalUnit.h"
#include "graphs/data/DataProvider.h"
#include "graphs/overlays/LabelOwner.h"
#include "platform/ColorRef.h"

#include <QString>

#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

class CMovableLabel;
class CMovableObj;
class ICCursor;
class IMovable;
class INTrendGen;
class ITransform;
class QWidget;

// Point series shared by the N-trend series and the polar providers: z is the x axis value,
// y the value, x the time. Copies that an operation hands out are owned containers.
class IProviderPolarData : public IDataProvider {
public:
    // A copy of the points, only those inside the time range when one is given.
    virtual bool GetPolarPoints(std::vector<NTrendPoint>& points, const CScale* timeRange) {
        (void)points;
        (void)timeRange;
        return false;
    }
    virtual bool FindPointAtTime(double time, NTrendPoint& point) {
        (void)time;
        (void)point;
        return false;
    }
    // The (z, y) pair at the time.
    virtual bool GetPointAtTime(double time, std::pair<double, double>& zy) {
        (void)time;
        (void)zy;
        return false;
    }
    virtual bool FindNearestOnScreen(const CScale* range, ITransform* xTransform, ITransform* yTransform,
                                     int x, int y, double& time) {
        (void)range;
        (void)xTransform;
        (void)yTransform;
        (void)x;
        (void)y;
        (void)time;
        return false;
    }
    virtual bool FindNearestByValue(const CScale* range, double z, double y, double& time) {
        (void)range;
        (void)z;
        (void)y;
        (void)time;
        return false;
    }
    virtual bool GetCentre(double& x, double& y) {
        x = 0;
        y = 0;
        return true;
    }
    // How the stored-value selection shows a stored value of this provider's cell.
    enum class StoredValueForm { None, First, FirstSlashSecond };
    virtual StoredValueForm GetStoredValueForm() { return StoredValueForm::None; }
};

// The polar providers (orbits, polar plots).
class IProviderPolar : public IProviderPolarData, public ILabelOwner {
public:
    virtual bool GetXRange(CScale& scale) {
        (void)scale;
        return false;
    }
    virtual bool GetYRange(CScale& scale) {
        (void)scale;
        return false;
    }
    virtual bool GetTimeRange(CScale& scale) {
        (void)scale;
        return false;
    }
    virtual bool RebuildLabels() { return true; }
    virtual QString GetUnitText() { return QString(); }
    virtual QString GetTimeUnitText() { return QString(); }
    virtual QString GetInfoText() { return QString(); }
    virtual QString GetConfirmText() { return QString(); }
    virtual QString GetLegendText() { return QString(); }
    virtual bool GetSensorAngles(double& a, double& b) {
        (void)a;
        (void)b;
        return false;
    }
    // The point whose plotted (z, y) is nearest to (x, y); the later one on equal distance.
    virtual bool FindNearestPoint(double x, double y, NTrendPoint& point);
    // The keyphasor marks, shifted to the points of the time range when one is given.
    virtual bool GetMarkIndexes(std::vector<int32_t>& marks, const CScale* timeRange) {
        (void)marks;
        (void)timeRange;
        return false;
    }
    virtual QString GetCaptionText() { return QString(); }
    int SaveLabels() override { return 1; }
    virtual bool GetBearingRect(double& x, double& y, double& width, double& height) {
        (void)x;
        (void)y;
        (void)width;
        (void)height;
        return false;
    }
    virtual bool HasBearingRect() { return false; }
    virtual bool ShowBearingShape() { return true; }
    virtual bool GetOrderLimit(double& limit) {
        (void)limit;
        return false;
    }
    // One level of an order limit: the severity colour and its threshold.
    struct OrderLimitLevel {
        COLORREF colour;
        double value;
    };
    // The reference point (x, y) of the order limit and its levels.
    virtual bool GetOrderLimit(double& x, double& y, std::vector<OrderLimitLevel>& levels) {
        (void)x;
        (void)y;
        (void)levels;
        return false;
    }
    virtual int GetRotationDirection() { return 1; }

    // Names other parts of the program use.
    bool GetOrbitPoints(std::vector<NTrendPoint>& points, const CScale* keyRange) {
        return GetPolarPoints(points, keyRange);
    }
    bool GetPointAt(double key, NTrendPoint& point) { return FindPointAtTime(key, point); }
    bool GetPointNearTime(double key, std::pair<double, double>& zy) { return GetPointAtTime(key, zy); }
    bool FindNearestKeyByPixel(const CScale* keyRange, ITransform* x, ITransform* y, int px, int py,
                               double& key) {
        return FindNearestOnScreen(keyRange, x, y, px, py, key);
    }
    bool FindNearestKeyByValue(const CScale* keyRange, double z, double y, double& key) {
        return FindNearestByValue(keyRange, z, y, key);
    }
    bool GetPolarDefaults(double& x, double& y) { return GetCentre(x, y); }
    bool NearestPoint(double x, double y, NTrendPoint& point) { return FindNearestPoint(x, y, point); }
    // The polar painter's names.
    bool GetPoints(std::vector<NTrendPoint>& points, const CScale* parameterRange) {
        return GetPolarPoints(points, parameterRange);
    }
    QString GetCaption() { return GetCaptionText(); }
    // The information text does not depend on the shown x range.
    QString GetInfoText(const CScale* xRange) {
        (void)xRange;
        return GetInfoText();
    }
    QString GetExtraText() { return GetLegendText(); }
    bool GetTachoIndices(std::vector<int32_t>& indices, const CScale* parameterRange) {
        return GetMarkIndexes(indices, parameterRange);
    }
    // Centre, width and height of the limit box.
    bool GetLimitBox(double& cx, double& cy, double& width, double& height) {
        return GetBearingRect(cx, cy, width, height);
    }
    // Rings about (cx, cy): each level's colour and its value as the radius.
    bool GetRings(double& cx, double& cy, std::vector<OrderLimitLevel>& rings) {
        return GetOrderLimit(cx, cy, rings);
    }
    int GetLegendKind() { return GetRotationDirection(); }
};

// The orbits (kind 5).
class IProviderOrbit : public IProviderPolar {
public:
    int GetKind() override { return 5; }
    virtual bool GetDataStep(double& step) {
        (void)step;
        return false;
    }
    bool GetSampleInterval(double& step) { return GetDataStep(step); }
    QString GetTimeUnitText() override { return QString(); }
    virtual bool IsActiveRecord() { return false; }
    virtual bool AddLabel(const QString& text, double p1, double p2, int userAnchor, double p3, double p4) {
        (void)text;
        (void)p1;
        (void)p2;
        (void)userAnchor;
        (void)p3;
        (void)p4;
        return false;
    }
    virtual bool ClearLabels() { return false; }
    virtual std::vector<CMovableLabel*>* GetLabelList() { return nullptr; }
    virtual bool DeleteLabel(CMovableObj* label) {
        (void)label;
        return false;
    }
    // The same for the movable objects the graphs hold; the object must be one of the labels.
    virtual bool DeleteLabel(IMovable* label) {
        (void)label;
        return false;
    }
    virtual bool DeleteUserLabels() { return false; }
};

// One N-trend series of a generator. Without a generator the forwarded operations give 0,
// false or an empty text.
class INTrendProvider : public IProviderPolarData {
public:
    INTrendProvider(INTrendGen* generator = nullptr, int line = 0) : m_pGenerator(generator), m_Line(line) {}

    // The points; with borrow set a series may lend its own array through `points` instead.
    virtual bool GetPointData(std::vector<NTrendPoint>& points, bool borrow, const CScale* timeRange) {
        (void)points;
        (void)borrow;
        (void)timeRange;
        return false;
    }
    virtual int GetPointCount() { return 0; }
    virtual bool SetPointColours(const std::vector<COLORREF>& colours) {
        (void)colours;
        return false;
    }
    virtual void ClearPoints() {}
    // The lent points: the series' own array, valid until its next clear or build; a caller
    // holds GetPointLock() while it reads them. Null (count 0) for a series that only copies.
    virtual const NTrendPoint* LendPoints(int& count) {
        count = 0;
        return nullptr;
    }
    // The series' own lock over its points; null for a series without one.
    virtual std::recursive_mutex* GetPointLock() { return nullptr; }
    // The lookups over the points; they hold the series' lock while they read.
    bool GetPolarPoints(std::vector<NTrendPoint>& points, const CScale* timeRange) override;
    bool FindPointAtTime(double time, NTrendPoint& point) override;
    bool GetPointAtTime(double time, std::pair<double, double>& zy) override;
    bool FindNearestOnScreen(const CScale* range, ITransform* xTransform, ITransform* yTransform, int x,
                             int y, double& time) override;
    bool FindNearestByValue(const CScale* range, double z, double y, double& time) override;
    virtual bool GetPointAt(int index, NTrendPoint& point);
    virtual bool FindPointByTime(double time, NTrendPoint& point, int& index);
    virtual bool GetNearestValues(double time, double& z, double& y, double& foundTime);
    // index (may be null) gets -1 when nothing is found.
    virtual bool GetNearestIndex(double time, double& z, double& y, int* index);
    virtual bool GetValuesAt(int index, double& z, double& y, double* time);
    virtual bool GetIndexAtCursor(ICCursor* cursor, int& index);
    virtual bool GetValuesAtCursor(ICCursor* cursor, double& z, double& y);
    virtual bool GetEventMarkAtCursor(ICCursor* cursor, bool& mark);
    virtual bool MoveCursorToNext(ICCursor* cursor);
    virtual bool MoveCursorToPrevious(ICCursor* cursor);
    virtual bool GetReferenceValues(std::vector<double>& values) {
        (void)values;
        return false;
    }
    virtual bool GetLineColor(COLORREF& colour);
    virtual bool Validate() { return false; }
    // Every series gives its own unit.
    virtual k220::PhysicalUnit GetUnit(k220::PhysicalUnit& unit) = 0;
    virtual int GetXAxisKind() { return 0; }
    virtual k220::PhysicalUnit GetSpeedUnit(k220::PhysicalUnit& unit) {
        unit = k220::PhysicalUnit{};
        return unit;
    }
    virtual bool GetXRange(CScale& scale) {
        (void)scale;
        return false;
    }
    virtual bool GetYRange(CScale& scale) {
        (void)scale;
        return false;
    }
    virtual bool GetTimeRange(CScale& scale) {
        (void)scale;
        return false;
    }
    virtual int GetConfirmTime(double& ms);
    virtual QString GetXUnitText(QString& text) {
        text.clear();
        return text;
    }
    // The text of GetUnit; empty for an undefined unit.
    virtual QString GetUnitText(QString& text);
    // The unit text as the value axis and the cursor bar show it (with the amplitudes' detection).
    virtual QString GetAxisUnitText(QString& text) { return GetUnitText(text); }
    virtual QString GetInfoText(QString& text);
    virtual QString GetValueAxisText(QString& text, QWidget* window);
    virtual QString GetCursorInfoText(QString& text, ICCursor* cursor);
    virtual QString GetCellPathText(QString& text);
    virtual QString GetLegendText(QString& text, QWidget* window);
    virtual bool SaveLabels(int a, int b);
    virtual std::vector<CMovableLabel*>* GetLabelList(int a, int b);
    // A label on this series and its deletion by name, through the generator (false without).
    bool AddLabel(const QString& text, double x, double y, int anchored, double x2, double y2);
    bool DeleteLabel(const QString& name);

    // The series is its generator's current main series.
    bool IsActiveSeries();
    // Makes the series its generator's main one and the generator current.
    void MakeActiveSeries();
    // Names other parts of the program use.
    bool IsActive() { return IsActiveSeries(); }
    void NotifyBufferReleased() { MakeActiveSeries(); }

    INTrendGen* GetGenerator() const { return m_pGenerator; }
    int GetLineIndex() const { return m_Line; }
    // The combined series built on this one.
    std::vector<INTrendProvider*>& GetDependents() { return m_Dependents; }

protected:
    INTrendGen* m_pGenerator; // borrowed
    int m_Line;
    std::vector<INTrendProvider*> m_Dependents; // borrowed
};
