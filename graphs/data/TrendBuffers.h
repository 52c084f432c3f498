#pragma once

#include "core/k220/PhysicalUnit.h"
#include "graphs/data/CellConfirmTime.h"
#include "graphs/overlays/TrendLimitOwner.h"
#include "platform/WinTime.h"

#include <QString>

#include <cfloat>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class CAPTrend;
class CDataCell;
class CMovableTrendLimit;
class GraphParams;
class GraphView;
class I_Db;
class IOrdAOlderTrendData;
class IProviderTrend;
class IProviderTrendAmpl;
class IProviderTrendPhase;
class ITrendGenerator;
struct MeasValue;

// The trends of a static trend graph: which exist (made on first demand), which is current,
// which page is shown, and the window's display settings kept in its graph view.
class CBufferTrend {
public:
    CBufferTrend();
    virtual ~CBufferTrend();
    CBufferTrend(const CBufferTrend&) = delete;
    CBufferTrend& operator=(const CBufferTrend&) = delete;

    virtual bool CreateTrend(int index, CAPTrend*& trend);
    virtual int GetCount() { return 0; }
    virtual bool HasCellsChanged() { return false; }
    virtual GraphView* GetGraphView() { return nullptr; }
    virtual int GetViewType();
    virtual bool GetDisplayUnit(k220::PhysicalUnit& unit, IProviderTrend* provider);
    virtual bool SetDisplayUnit(const k220::PhysicalUnit& unit, IProviderTrend* provider);
    virtual QString GetCaption(QString& text);
    virtual bool GetLegendText(IProviderTrend* provider, QString& text);
    virtual int GetXAxisKind() { return 0; }
    virtual int GetDisplayMode() { return 0; }
    virtual void SetDisplayMode(int mode) { (void)mode; }
    virtual bool SaveViewToCell() { return false; }
    virtual bool ExceedsStackedCount();
    virtual int GetLegendPosition();
    virtual bool SetLegendPosition(int position);

    bool GetTrend(int index, CAPTrend*& trend);
    void Clear();
    // A reload from the update worker while the GUI thread may still read the old trends: the
    // worker sets them aside (the buffer makes new ones on demand), releases them once the GUI
    // has been handed the new set, and the GUI thread frees what was released.
    void RetireTrends();
    void ReleaseRetiredTrends();
    void FreeReleasedTrends();
    bool CollectAmplitudeProviders(std::vector<IProviderTrend*>& providers);
    bool CollectPhaseProviders(std::vector<IProviderTrend*>& providers);
    int GetShownCount();
    bool SetCurrent(int index);
    void SelectNext();
    void SelectPrevious();
    void PageForward();
    void PageBack();
    CDataCell* GetCurrentCell();
    bool ContainsCell(const CDataCell* cell);
    bool HasAnyPoints();
    bool HasSeveralTrends() { return GetCount() > 1; }
    bool GetMaxSeverity(int& severity);
    bool AllOnOneMachine();
    bool AllUnderOneBranch();
    bool AllShareDisplayUnit();
    bool SetViewType(int type);
    int GetGridMode();
    bool SetGridMode(int mode);
    int GetLimitViewType();
    bool SetLimitViewType(int type);

    int GetCurrentIndex() const { return m_Current; }
    void SetCurrentIndex(int index) { m_Current = index; }
    int GetFirstShown() const { return m_FirstShown; }

protected:
    // The cell of the trend at the index when it is a cell trend with a cell.
    CDataCell* CellAt(int index);
    void Step(int step);

    std::map<int, std::unique_ptr<CAPTrend>> m_Trends;
    std::vector<std::unique_ptr<CAPTrend>> m_Retiring;
    std::vector<std::unique_ptr<CAPTrend>> m_Released;
    std::recursive_mutex m_Lock;
    int m_Current = -1;
    int m_FirstShown = -1;
};

// The trends of the static cells a static trend window lists; a trend by list position.
class CBufferTrendCells : public CBufferTrend {
public:
    CBufferTrendCells(I_Db* db, GraphParams* params);
    ~CBufferTrendCells() override;

    bool CreateTrend(int index, CAPTrend*& trend) override;
    int GetCount() override;
    bool HasCellsChanged() override;
    GraphView* GetGraphView() override;
    bool GetDisplayUnit(k220::PhysicalUnit& unit, IProviderTrend* provider) override;
    bool SetDisplayUnit(const k220::PhysicalUnit& unit, IProviderTrend* provider) override;
    QString GetCaption(QString& text) override;
    bool GetLegendText(IProviderTrend* provider, QString& text) override;
    int GetXAxisKind() override;
    int GetDisplayMode() override;
    void SetDisplayMode(int mode) override;
    bool SaveViewToCell() override;

    I_Db* GetDatabase() const { return m_pDb; }

private:
    I_Db* m_pDb;            // borrowed
    GraphParams* m_pParams; // borrowed
};

// The trends of the series a record buffer derives from its records.
class CBufferTrendGenData : public CBufferTrend {
public:
    explicit CBufferTrendGenData(ITrendGenerator* source);
    ~CBufferTrendGenData() override;

    bool CreateTrend(int index, CAPTrend*& trend) override;
    int GetCount() override;
    int GetViewType() override { return 1; }
    bool GetDisplayUnit(k220::PhysicalUnit& unit, IProviderTrend* provider) override;
    int GetLegendPosition() override { return 1; }
    bool SetLegendPosition(int position) override {
        (void)position;
        return false;
    }

    ITrendGenerator* GetSource() const { return m_pSource; }

private:
    ITrendGenerator* m_pSource; // borrowed, may be null
};

// One trend: where its values come from and its two series.
class CAPTrend {
public:
    explicit CAPTrend(CBufferTrend* buffer);
    virtual ~CAPTrend();
    CAPTrend(const CAPTrend&) = delete;
    CAPTrend& operator=(const CAPTrend&) = delete;

    virtual bool HasPhase() { return false; }
    virtual IProviderTrendAmpl* GetAmplitudeProvider();
    // Loaded again at each call; null unless the trend has a phase.
    virtual IProviderTrendPhase* GetPhaseProvider();
    virtual k220::PhysicalUnit GetUnit(k220::PhysicalUnit& unit);
    virtual CBufferTrend* GetBuffer() { return m_pBuffer; }
    virtual bool LoadValues(std::vector<MeasValue>& values);
    virtual I_Db* GetDatabase() { return nullptr; }
    virtual QString GetLegendText(QString& text);
    virtual QString GetUnitTextPrefix(QString& text, IProviderTrend* provider);
    // The detection the amplitudes are given in (1 RMS, 2 0-P, 3 P-P); 0 for none.
    virtual int GetAmplitudeDetection() { return 0; }

protected:
    ITrendGenerator* SourceOfBuffer() const;

    CBufferTrend* m_pBuffer; // borrowed
    // Members destroyed before these (a cell trend's overlay) go first.
    std::unique_ptr<IProviderTrendAmpl> m_pAmplitude;
    std::unique_ptr<IProviderTrendPhase> m_pPhase;
};

// The trend of one static cell, with its limit overlay.
class CAPTrendCell : public CAPTrend, public ITrendLimitOwner {
public:
    CAPTrendCell(CBufferTrend* buffer, CDataCell* cell);
    ~CAPTrendCell() override;

    bool HasPhase() override;
    k220::PhysicalUnit GetUnit(k220::PhysicalUnit& unit) override;
    bool LoadValues(std::vector<MeasValue>& values) override;
    I_Db* GetDatabase() override;
    // The overall value's detection: the trend shows the values as stored.
    int GetAmplitudeDetection() override;
    // The cell's confirmation time, asked once; the validity as the result.
    int GetConfirmTime(double& ms);

    // The overlay of the enabled packs in the unit (a lone machine-group pack: the machine's
    // zones, read only); null when there is none.
    CMovableTrendLimit* BuildLimitOverlay(const k220::PhysicalUnit& unit);
    // Writes the overlay's thresholds into the cell's only enabled pack; the overlay keeps its
    // own unit, the pack gets converted copies.
    bool SaveLimitOverlay();
    CMovableTrendLimit* GetLimitOverlay() const { return m_pLimit.get(); }

    int StoreTrendLimits() override { return SaveLimitOverlay() ? 1 : 0; }
    CDataCell* GetCell() const override { return m_pCell; }
    SYSTEMTIME GetRecordedModified() const { return m_Modified; }
    void SetRecordedModified(const SYSTEMTIME& time) { m_Modified = time; }

private:
    CDataCell* m_pCell; // borrowed
    std::unique_ptr<CMovableTrendLimit> m_pLimit;
    SYSTEMTIME m_Modified{};
    CellConfirmTimeCache m_Confirm;
};

// The trend of one series of a record buffer.
class CAPTrendAnyData : public CAPTrend {
public:
    CAPTrendAnyData(CBufferTrend* buffer, int series) : CAPTrend(buffer), m_Series(series) {}

    k220::PhysicalUnit GetUnit(k220::PhysicalUnit& unit) override;
    bool LoadValues(std::vector<MeasValue>& values) override;
    I_Db* GetDatabase() override;
    QString GetUnitTextPrefix(QString& text, IProviderTrend* provider) override;
    int GetSeries() const { return m_Series; }

private:
    int m_Series;
};

// The older static trends of an order-analysis buffer: a CBufferTrendGenData over its series.
std::unique_ptr<IOrdAOlderTrendData> MakeOrdAOlderTrendData(ITrendGenerator* source);
