#pragma once

#include "controls/Scale.h"
#include "controls/TrendPoint.h"
#include "core/MemoryLimiter.h"
#include "core/k220/PhysicalUnit.h"
#include "graphs/data/DataProvider.h"
#include "graphs/overlays/LabelOwner.h"

#include <QString>

#include <vector>

class CAPTrend;
class CBufferTrend;
class CMovableLabel;
class ICCursor;

// One series of a static trend graph: the points of its trend in a display unit, their time
// and value ranges, the cursor answers, the texts and the user's labels of the series. The
// points are a block the memory limiter may free; the next use loads them again. Without an
// owner it is a series without data.
class IProviderTrend : public IFreeAbleMemory, public IDataProvider, public ILabelOwner {
public:
    explicit IProviderTrend(CAPTrend* owner = nullptr);
    ~IProviderTrend() override;

    // A copy of the points, loaded when they were freed; 0 when no block can be had.
    virtual int GetPoints(std::vector<NTrendPoint>& points);
    // Index clamped to the points; outputs may be null. False without points.
    virtual bool GetValuesAt(int index, double* time, double* value);
    virtual bool GetPairAtCursor(ICCursor* cursor, double& time, double& value);
    virtual bool GetValueAtCursor(ICCursor* cursor, double& value);
    // The point nearest the time (the earlier on a tie); outputs may be null.
    virtual bool FindNearest(double time, double* nearest, double* value, int* index);
    // The event-mark bit of the point nearest the cursor.
    virtual bool GetEventMarkAtCursor(ICCursor* cursor, uint8_t& flag);
    virtual int GetConfirmTime(double& ms);
    virtual QString GetUnitText(QString& text);
    // The unit text as the value axis and the cursor bar show it: with the amplitudes' detection.
    virtual QString GetAxisUnitText(QString& text);
    virtual QString GetLegendText(QString& text);
    virtual QString GetCellPathText(QString& text);
    virtual bool GetTimeRange(CScale& scale);
    virtual bool GetValueRange(CScale& scale);
    virtual k220::PhysicalUnit GetStoredUnit(k220::PhysicalUnit& unit);
    virtual CAPTrend* GetOwner() { return m_pOwner; }
    virtual CBufferTrend* GetBuffer();
    virtual int IsAmplitude() { return 0; }
    virtual int IsPhase() { return 0; }
    // The unit of the values before conversion.
    virtual k220::PhysicalUnit GetUnit();
    virtual bool IsCurrent();
    virtual void MakeCurrent();

    // The "graphType" of the series' stored labels: 1 amplitude, 2 phase, 0 otherwise.
    int GetLabelKind() { return IsAmplitude() ? 1 : IsPhase() ? 2 : 0; }

    // Labels: x, y the text, x2, y2 the marked point; anchored shows box, link and marker.
    bool AddLabel(const QString& text, double x, double y, int anchored, double x2, double y2);
    bool DeleteLabel(const QString& name);
    bool DeleteAllLabels();
    void ClearLabels();
    // Makes the cell's stored labels of this kind those of the list. While the list was not
    // built from the cell (the user's labels not shown) nothing stored is removed but what the
    // user deleted here.
    int SaveLabels() override;
    bool ReloadLabels();
    std::vector<CMovableLabel*>* GetLabelList() { return &m_Labels; }

    // Names the painters use.
    virtual int GetConfirmationTime(double* out) { return out ? GetConfirmTime(*out) : 0; }
    virtual QString GetInfoText() {
        QString text;
        return GetLegendText(text);
    }
    virtual QString GetSourceText() {
        QString text;
        return GetCellPathText(text);
    }
    virtual QString GetYCaption() {
        QString text;
        return GetAxisUnitText(text);
    }
    // Non-zero when this series is its buffer's current one.
    virtual int IsActive() { return IsCurrent() ? 1 : 0; }
    virtual void SetActive() { MakeCurrent(); }

protected:
    // Builds the labels of the cell's copy; false without a cell trend, buffer or copy.
    bool BuildLabelsFromCell();
    // The save with an explicit rule for the stored labels missing from the list.
    bool WriteLabels(bool removeMissing, const QString& removed);

    CAPTrend* m_pOwner; // borrowed; the owner deletes the provider
    CScale m_TimeRange{0, 1};
    CScale m_ValueRange{0, 1};
    k220::PhysicalUnit m_StoredUnit{};
    std::vector<CMovableLabel*> m_Labels; // owned
    bool m_LabelsFromCell = false;
};

class IProviderTrendAmpl : public IProviderTrend {
public:
    using IProviderTrend::IProviderTrend;
    bool LoadData() override;
    int IsAmplitude() override { return 1; }
};

class IProviderTrendPhase : public IProviderTrend {
public:
    using IProviderTrend::IProviderTrend;
    bool LoadData() override;
    int IsPhase() override { return 1; }
};

// Sorts by time (z) unless already in order.
void SortPointsByTime(std::vector<NTrendPoint>& points);
