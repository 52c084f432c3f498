#pragma once

#include "controls/DrawPrimitivesMarks.h"
#include "controls/Scale.h"
#include "core/k220/PhysicalUnit.h"
#include "platform/WinTime.h"

#include <QString>

#include <atomic>
#include <vector>

class CDataCell;
class CINTrendGen_MultiDC;
class CINTrendGen_StaticDC;
class CNTrendGen_GenData;
class GraphParams;
class GraphView;
class I_Db;
class INTrendData;
class INTrendGen;
class INTrendGenerator;
class INTrendProvider;
class IProviderPolar;
class QWidget;

// The N-trend buffer of a graph window over static cells: one static-cell generator per
// listed static cell and, when the window lists several cells, one multi-cell generator.
// The database and the graph parameters are the window's.
class CBufferNTrendCells {
public:
    // editable: the window's user may change measured data (limit overlay editing).
    CBufferNTrendCells(I_Db* db, GraphParams* params, const std::atomic<int>* cancel, int editable);
    virtual ~CBufferNTrendCells();
    CBufferNTrendCells(const CBufferNTrendCells&) = delete;
    CBufferNTrendCells& operator=(const CBufferNTrendCells&) = delete;

    void Rebuild();
    void Clear();
    void Reload();

    int GetCount() const { return int(m_Generators.size()); }
    CINTrendGen_StaticDC* GetGeneratorAt(int index) const;
    CINTrendGen_StaticDC* GetGenerator() const;
    INTrendProvider* GetGeneratorData() const;
    CDataCell* GetCurrentCell() const;
    int GetCurrentIndex() const { return m_Current; }
    CINTrendGen_MultiDC* GetMultiGenerator() const { return m_pMulti; }

    bool HasNext() const;
    bool HasPrevious() const;
    void SelectNext();
    void SelectPrevious();
    void PageForward();
    void PageBack();
    bool HasPreviousPair() const;
    bool HasNextPair() const;
    bool SelectPreviousPair();
    bool SelectNextPair();

    bool ContainsCell(const CDataCell* cell) const;
    bool MakeCellCurrent(const CDataCell* cell);
    // Makes the generator current when the buffer holds it; the generators call it.
    bool MakeGeneratorCurrent(const INTrendGen* generator);
    int GetTotalLineCount() const;
    bool GetMaxSeverity(int& severity) const;

    bool GetValueRangeForUnit(CScale& range, const k220::PhysicalUnit& unit) const;
    bool GetTimeRange(CScale& range) const;
    bool GetXRange(CScale& range) const;

    k220::PhysicalUnit GetAmplitudeUnit(k220::PhysicalUnit& unit, bool keepUndefined) const;
    k220::PhysicalUnit GetSpeedUnit(k220::PhysicalUnit& unit, bool keepUndefined) const;
    bool SetAmplitudeUnit(const k220::PhysicalUnit& unit);
    bool SetSpeedUnit(const k220::PhysicalUnit& unit);

    int GetDetectionType() const;
    void SetDetectionType(int type);
    int GetGridMode() const;
    void SetGridMode(int mode);
    int GetXAxisKind() const;
    void SetXAxisKind(int kind);
    int GetPhaseType() const;
    void SetPhaseType(int type);
    int GetLimitViewType() const;
    bool SetLimitViewType(int type);
    int GetDisplayMode() const;
    void SetDisplayMode(int mode);
    int GetBranchNotesMode() const;
    void SetBranchNotesMode(int mode);
    int GetLegendPosition() const;
    bool SetLegendPosition(int position);
    int GetBearingShape() const;
    void SetBearingShape(int shape);
    void AdjustLimitView();

    bool HasDistinctUnits() const;
    bool SelectValues(QWidget* parent);
    void GetCaption(QString& caption, QString& second) const;
    bool HasCellsChanged();
    bool SaveViewToCell();
    bool HasViewData();

    // Collectors: generator order, then line order. See the source for which empty the
    // vector first.
    void CollectAmplitudeProviders(std::vector<INTrendProvider*>& providers, int pageSize);
    void CollectPhaseProviders(std::vector<INTrendProvider*>& providers);
    void CollectSpeedProviders(std::vector<INTrendProvider*>& providers);
    void CollectCoherenceProviders(std::vector<INTrendProvider*>& providers);
    void CollectPolarProviders(std::vector<IProviderPolar*>& providers);
    void CollectSpeedAmplitudeProviders(std::vector<INTrendProvider*>& providers);
    void CollectSpeedPhaseProviders(std::vector<INTrendProvider*>& providers);
    void CollectGapAProviders(std::vector<INTrendProvider*>& providers);
    void CollectGapBProviders(std::vector<INTrendProvider*>& providers);
    void CollectCentreLineProviders(std::vector<IProviderPolar*>& providers);
    void CollectPairProviders(std::vector<INTrendProvider*>& providers);

    I_Db* GetDatabase() const { return m_pDb; }
    GraphParams* GetParams() const { return m_pParams; }
    // The window's graph view; null without parameters.
    GraphView* GetView() const;
    const std::atomic<int>* GetCancelFlag() const { return m_pCancel; }
    int GetEditable() const { return m_Editable; }
    // When not empty only the stored values at exactly these times are shown.
    std::vector<double>& GetSelectedTimes() { return m_SelectedTimes; }
    int GetFirstVisibleLine() const { return m_FirstVisible; }
    int GetPageSize() const { return m_PageSize; }

    // The relation view's horizontal cell: the cell becomes the current one, whose series gives
    // every pair its x; false when the buffer does not show it.
    bool SetXCell(const CDataCell* cell) { return MakeCellCurrent(cell); }
    // The stored-value selection of the only cell for its series; true when the user changed it.
    bool SelectSeriesData(INTrendProvider* series, QWidget* parent) { return series && SelectValues(parent); }

private:
    void ClampFirstVisible();
    void FollowCurrent();
    bool MovePair(int step);
    template <class Provider>
    void Collect(std::vector<Provider*>& providers, bool (INTrendData::*get)(int, Provider*&),
                 bool emptyFirst);

    std::vector<CINTrendGen_StaticDC*> m_Generators; // owned
    // The cells' modification times last seen, one a generator.
    std::vector<SYSTEMTIME> m_KnownModified;
    // The listed id of each generator's cell, to find the current one again after a reload.
    std::vector<int32_t> m_CellIds;
    int m_Current = -1;
    CINTrendGen_MultiDC* m_pMulti = nullptr; // owned
    I_Db* m_pDb;                             // borrowed
    GraphParams* m_pParams;                  // borrowed
    int m_FirstVisible = -1;
    int m_PageSize = -1;
    std::vector<double> m_SelectedTimes;
    int m_Editable;
    const std::atomic<int>* m_pCancel; // borrowed, may be null
};

// The N-trend buffer inside a record buffer: one generated-data generator per series the
// record buffer offers.
class CBufferNTrendGenData {
public:
    explicit CBufferNTrendGenData(INTrendGenerator* source);
    CBufferNTrendGenData();
    // Not virtual: nothing is deleted through a base pointer.
    ~CBufferNTrendGenData();
    CBufferNTrendGenData(const CBufferNTrendGenData&) = delete;
    CBufferNTrendGenData& operator=(const CBufferNTrendGenData&) = delete;

    virtual bool Rebuild();
    bool Clear();
    bool CollectAmplitudeProviders(std::vector<INTrendProvider*>& providers);
    bool CollectPhaseProviders(std::vector<INTrendProvider*>& providers);
    bool CollectSpeedAmplitudeProviders(std::vector<INTrendProvider*>& providers);
    bool SetCurrent(int index);

    // Names other parts of the program use.
    bool GetSeriesProviders(std::vector<INTrendProvider*>& providers) {
        return CollectAmplitudeProviders(providers);
    }
    bool SetCurrentSeries(int index) { return SetCurrent(index); }

    INTrendGenerator* GetSource() const { return m_pSource; }
    int GetCount() const { return int(m_Generators.size()); }
    CNTrendGen_GenData* GetGeneratorAt(int index) const;
    int GetCurrentIndex() const { return m_Current; }
    // The generator's position, -1 when the buffer does not hold it.
    int IndexOf(const INTrendGen* generator) const;

protected:
    INTrendGenerator* m_pSource = nullptr;         // borrowed
    std::vector<CNTrendGen_GenData*> m_Generators; // owned
    int m_Current = -1;

private:
    bool Collect(std::vector<INTrendProvider*>& providers, int kind);
};

// Appends each distinct unit of the providers' values in first-seen order; false only when
// a vector is missing.
bool CollectSeriesUnits(const std::vector<INTrendProvider*>* providers,
                        std::vector<k220::PhysicalUnit>* units);

// Shortens the backslash paths that begin the legend texts to what tells the series apart.
void ShortenLegendPaths(std::vector<LegendEntry>& entries);
