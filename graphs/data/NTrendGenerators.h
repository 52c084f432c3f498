#pragma once

#include "graphs/data/CellConfirmTime.h"
#include "graphs/data/TrendGenerators.h"
#include "graphs/overlays/LabelOwner.h"
#include "platform/WinTime.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

class CBufferNTrendCells;
class CBufferNTrendGenData;
class CDataCell;
class CDataCellStatic;
class CMovableTrendLimit;
class CNTrendProvider;
class CNTrendProvider_Ampl;
class CNTrendProvider_Combined;
class CAPNTrendPolarProvider;
class CCLNTrendPolarProvider;
class Labels;

// Stands in for the stored-value selection dialog the generator runs (tests answer it here);
// without one the dialog itself runs. Arguments: the parent, the records, the buffer's selected
// times (edited in place). True on OK.
using StoredValueSelectionHook = std::function<bool(QWidget* parent, const std::vector<MeasValue>& records,
                                                    std::vector<double>& selectedTimes)>;
void SetStoredValueSelectionHook(StoredValueSelectionHook hook);
const StoredValueSelectionHook& GetStoredValueSelectionHook();

// Reads a static cell's stored values the way the N-trends show them: the program's display
// window when "DispTimeIntType" is 1 to 8, otherwise every stored value, stopping when the flag
// (may be null) turns non-zero.
bool ReadNTrendCellValues(CDataCell* cell, std::vector<MeasValue>& values, const std::atomic<int>* cancel);

// The N-trend generator of one static cell: one line, the cell, and the series its type offers.
class CINTrendGen_StaticDC : public INTrendGen {
public:
    // The labelled series kinds, in the order the lists are held.
    static constexpr int kLabelKinds = 9;

    CINTrendGen_StaticDC(CBufferNTrendCells* buffer, CDataCell* cell);
    ~CINTrendGen_StaticDC() override;
    CINTrendGen_StaticDC(const CINTrendGen_StaticDC&) = delete;
    CINTrendGen_StaticDC& operator=(const CINTrendGen_StaticDC&) = delete;

    // INTrendData
    int GetLineCount() override { return 1; }
    bool HasPhase() override;
    bool HasSpeed() override;
    bool HasCentreLine() override;
    bool GetAmplitudeProvider(int line, INTrendProvider*& provider) override;
    bool GetPhaseProvider(int line, INTrendProvider*& provider) override;
    bool GetSpeedProvider(int line, INTrendProvider*& provider) override;
    bool GetCoherenceProvider(int line, INTrendProvider*& provider) override;
    bool GetPolarProvider(int line, IProviderPolar*& provider) override;
    bool GetSpeedAmplitudeProvider(int line, INTrendProvider*& provider) override;
    bool GetSpeedPhaseProvider(int line, INTrendProvider*& provider) override;
    bool GetGapAProvider(int line, INTrendProvider*& provider) override;
    bool GetGapBProvider(int line, INTrendProvider*& provider) override;
    bool GetCentreLineProvider(int line, IProviderPolar*& provider) override;
    bool IsActive(INTrendProvider* series) override;
    bool GetTimeRange(CScale& scale) override;
    bool GetXRange(CScale& scale) override;
    bool GetAmplitudeRange(CScale& scale) override;
    bool GetPhaseRange(CScale& scale) override;
    bool GetSpeedRange(CScale& scale) override;

    // INTrendGen
    k220::PhysicalUnit GetDefaultAmplitudeUnit(k220::PhysicalUnit& unit, bool flag) override;
    int GetDefaultPhaseType() override;
    k220::PhysicalUnit GetDefaultSpeedUnit(k220::PhysicalUnit& unit, bool flag) override;
    int GetDefaultDetectionType(bool flag) override;
    bool SetAmplitudeUnit(const k220::PhysicalUnit& unit) override;
    bool SetPhaseType(int type) override;
    bool SetSpeedUnit(const k220::PhysicalUnit& unit) override;
    bool SetDetectionType(int type) override;
    k220::PhysicalUnit GetAmplitudeUnit(k220::PhysicalUnit& unit, bool keepUndefined,
                                        INTrendProvider* asking) override;
    k220::PhysicalUnit GetSpeedUnit(k220::PhysicalUnit& unit, bool keepUndefined) override;
    int GetPhaseType(bool keepZero) override;
    int GetDetectionType() override;
    bool ReadValues(int line, std::vector<MeasValue>& values, int kind) override;
    bool LoadLine(int line, const std::atomic<int>* cancel) override;
    bool TestCellFlag() override;
    bool GetRollerDiameter(double& mm) override;
    INTrendProvider* GetMainProvider() override;
    void ActivateProvider(INTrendProvider* provider) override;
    void MakeCurrent() override;
    QString GetLegendText(QString& text, INTrendProvider* asking, QWidget* window) override;
    QString GetValueAxisText(QString& text, INTrendProvider* asking, QWidget* window) override;
    int GetXAxisKind() override;
    bool SelectValues(QWidget* parent) override;
    std::vector<CMovableLabel*>* GetLabelList(INTrendProvider* provider, int a, int b) override;
    bool SaveLabels(INTrendProvider* provider, int a, int b) override;
    // A label pinned where it points (anchored).
    bool AddLabel(INTrendProvider* provider, const QString& text, double x, double y) override;
    bool DeleteLabel(INTrendProvider* provider, const QString& name) override;

    bool HasCoherence();
    CDataCell* GetCell() const { return m_pCell; }
    I_Db* GetDatabase() const;
    CBufferNTrendCells* GetBuffer() const { return m_pBuffer; }
    int GetCellDetectType() const;
    // The cell's confirmation time, asked once; the validity is the answer.
    int GetConfirmTime(double& ms);
    bool SetLimitEditable(bool editable);
    bool SetLimitEditByMouse(bool editable) { return SetLimitEditable(editable); }
    SYSTEMTIME GetCellModified() const { return m_CellModified; }
    CMovableTrendLimit* GetLimitOverlay() const { return m_pLimit.get(); }
    void SetLimitOverlay(std::unique_ptr<CMovableTrendLimit> overlay);
    // The limit overlay from the cell's limits in the amplitude series' unit (also kept as the
    // generator's overlay; null when there is none), and its write-back after a limit moved.
    // Their bodies live with the overlay.
    CMovableTrendLimit* BuildLimitOverlay(const k220::PhysicalUnit& unit);
    bool SaveLimitOverlay(QWidget* window, int a, int b);

    // Labels of the series: text at (x, y), pointing at (x2, y2); anchored: box, link and marker.
    bool AddLabel(INTrendProvider* provider, const QString& text, double x, double y, int anchored, double x2,
                  double y2) override;
    bool BuildLabels();
    bool RebuildLabels() { return BuildLabels(); }
    bool SaveAllLabels();
    bool DeleteAllLabels();
    void ClearLabelLists();
    // The kind (1..9) of a series of this generator; 0 for none.
    int LabelKindOf(INTrendProvider* provider) const;

private:
    struct KindUnits {
        k220::PhysicalUnit yShown, yStored, xShown, xStored;
    };
    KindUnits UnitsOfKind(int kind);
    INTrendProvider* SeriesOfKind(int kind) const;
    bool CollectRange(CScale& scale, bool xAxis);
    bool ValueRange(INTrendProvider* series, CScale& scale);
    void AddNoteLabels();

    // Stores a kind's list into the cell when one of its labels was let go.
    struct KindLabelOwner : ILabelOwner {
        CINTrendGen_StaticDC* generator = nullptr;
        int kind = 0;
        int SaveLabels() override;
    };
    // Writes the kind's list into the cell. A stored label of the kind the list does not hold
    // is removed only when the list was built from the cell (or everything goes), and the one
    // named `removed` always.
    bool WriteKind(int kind, bool removeAll, const QString& removed);

    CDataCell* m_pCell;                 // borrowed
    INTrendProvider* m_pMain = nullptr; // one of the series below
    std::unique_ptr<CNTrendProvider> m_pAmpl;
    std::unique_ptr<CNTrendProvider> m_pPhase;
    std::unique_ptr<CAPNTrendPolarProvider> m_pPolar;
    std::unique_ptr<CNTrendProvider> m_pSpeed;
    std::unique_ptr<CNTrendProvider> m_pCoherence;
    std::unique_ptr<CNTrendProvider_Combined> m_pSpeedAmpl;
    std::unique_ptr<CNTrendProvider_Combined> m_pSpeedPhase;
    std::unique_ptr<CNTrendProvider> m_pGapA;
    std::unique_ptr<CNTrendProvider> m_pGapB;
    std::unique_ptr<CCLNTrendPolarProvider> m_pCentreLine;
    CBufferNTrendCells* m_pBuffer; // borrowed, may be null
    SYSTEMTIME m_CellModified{};
    std::array<std::vector<CMovableLabel*>, kLabelKinds> m_Labels; // owned labels
    // Set per kind while its list holds what the cell stores.
    std::array<bool, kLabelKinds> m_LabelsFromCell{};
    std::array<KindLabelOwner, kLabelKinds> m_LabelOwners;
    std::unique_ptr<CMovableTrendLimit> m_pLimit;
    CellConfirmTimeCache m_Confirm;
    k220::PhysicalUnit m_AmplUnit{};
    k220::PhysicalUnit m_SpeedUnit{};
    int m_PhaseType = 0;
};

// The X-Y view of several static cells: the current cell's values against each other cell's.
class CINTrendGen_MultiDC : public INTrendGen {
public:
    // Takes the cells over (the vector is emptied).
    CINTrendGen_MultiDC(CBufferNTrendCells* buffer, std::vector<CDataCellStatic*>& cells);
    ~CINTrendGen_MultiDC() override;
    CINTrendGen_MultiDC(const CINTrendGen_MultiDC&) = delete;
    CINTrendGen_MultiDC& operator=(const CINTrendGen_MultiDC&) = delete;

    int GetLineCount() override;
    bool IsActive(INTrendProvider* series) override;
    bool GetTimeRange(CScale& scale) override;
    bool GetXRange(CScale& scale) override;

    k220::PhysicalUnit GetDefaultAmplitudeUnit(k220::PhysicalUnit& unit, bool flag) override;
    int GetDefaultPhaseType() override { return 1; }
    k220::PhysicalUnit GetDefaultSpeedUnit(k220::PhysicalUnit& unit, bool flag) override;
    int GetDefaultDetectionType(bool) override { return 1; }
    bool SetAmplitudeUnit(const k220::PhysicalUnit&) override { return true; }
    bool SetPhaseType(int) override { return true; }
    bool SetSpeedUnit(const k220::PhysicalUnit&) override { return true; }
    bool SetDetectionType(int) override { return true; }
    k220::PhysicalUnit GetAmplitudeUnit(k220::PhysicalUnit& unit, bool keepUndefined,
                                        INTrendProvider* asking) override;
    k220::PhysicalUnit GetSpeedUnit(k220::PhysicalUnit& unit, bool keepUndefined) override;
    int GetPhaseType(bool) override { return 1; }
    int GetDetectionType() override { return 1; }
    bool ReadValues(int line, std::vector<MeasValue>& values, int kind) override;
    bool LoadLine(int line, const std::atomic<int>* cancel) override;
    bool TestCellFlag() override;
    INTrendProvider* GetMainProvider() override;
    int GetXAxisKind() override;

    int GetViewKind() const { return 1; }
    I_Db* GetDatabase() const;
    CBufferNTrendCells* GetBuffer() const { return m_pBuffer; }
    bool IsPairView() const { return true; }
    bool PreparePairs();
    const std::vector<CDataCellStatic*>& GetCells() const { return m_Cells; }
    int GetCurrentPair() const { return m_CurrentPair; }
    void SetCurrentPair(int index) { m_CurrentPair = index; }
    int GetPairCount() const { return static_cast<int>(m_Pairs.size()); }
    CNTrendProvider_Combined* GetPair(int index) const;
    CNTrendProvider_Ampl* GetCellSeries(int index) const;

private:
    CBufferNTrendCells* m_pBuffer;         // borrowed
    std::vector<CDataCellStatic*> m_Cells; // borrowed
    std::vector<std::unique_ptr<CNTrendProvider_Ampl>> m_Ampl;
    std::vector<std::unique_ptr<CNTrendProvider_Combined>> m_Pairs;
    int m_CurrentPair = -1;
};

// One series of a record buffer as N-trend series: amplitude, phase, speed, amplitude over speed.
class CNTrendGen_GenData : public INTrendGen {
public:
    CNTrendGen_GenData(CBufferNTrendGenData* buffer, INTrendGenerator* source, int series);
    ~CNTrendGen_GenData() override;
    CNTrendGen_GenData(const CNTrendGen_GenData&) = delete;
    CNTrendGen_GenData& operator=(const CNTrendGen_GenData&) = delete;

    int GetLineCount() override;
    bool GetAmplitudeProvider(int line, INTrendProvider*& provider) override;
    bool GetPhaseProvider(int line, INTrendProvider*& provider) override;
    bool GetSpeedProvider(int line, INTrendProvider*& provider) override;
    bool GetSpeedAmplitudeProvider(int line, INTrendProvider*& provider) override;
    bool IsActive(INTrendProvider* series) override;
    bool GetTimeRange(CScale& scale) override;
    bool GetXRange(CScale& scale) override;
    bool GetAmplitudeRange(CScale& scale) override;
    bool GetPhaseRange(CScale& scale) override;
    bool GetSpeedRange(CScale& scale) override;

    k220::PhysicalUnit GetDefaultAmplitudeUnit(k220::PhysicalUnit& unit, bool flag) override;
    k220::PhysicalUnit GetDefaultSpeedUnit(k220::PhysicalUnit& unit, bool flag) override;
    k220::PhysicalUnit GetAmplitudeUnit(k220::PhysicalUnit& unit, bool keepUndefined,
                                        INTrendProvider* asking) override;
    k220::PhysicalUnit GetSpeedUnit(k220::PhysicalUnit& unit, bool keepUndefined) override;
    int GetPhaseType(bool keepZero) override;
    bool ReadValues(int line, std::vector<MeasValue>& values, int kind) override;
    bool LoadLine(int line, const std::atomic<int>* cancel) override;
    INTrendProvider* GetMainProvider() override;
    void ActivateProvider(INTrendProvider* provider) override;
    void MakeCurrent() override;
    QString GetLegendText(QString& text, INTrendProvider* asking, QWidget* window) override;
    QString GetValueAxisText(QString& text, INTrendProvider* asking, QWidget* window) override;
    int GetXAxisKind() override;
    bool GetLineColor(int line, COLORREF& colour, INTrendProvider* asking) override;

    CBufferNTrendGenData* GetBuffer() const { return m_pBuffer; }
    I_Db* GetDatabase() const;
    int GetSeriesIndex() const { return m_Series; }
    INTrendGenerator* GetSource() const { return m_pSource; }

private:
    CBufferNTrendGenData* m_pBuffer; // borrowed
    int m_Series;
    std::unique_ptr<CNTrendProvider_Ampl> m_pAmpl;
    std::unique_ptr<CNTrendProvider> m_pPhase;
    std::unique_ptr<CNTrendProvider> m_pSpeed;
    std::unique_ptr<CNTrendProvider_Combined> m_pSpeedAmpl;
    INTrendGenerator* m_pSource; // borrowed, may be null
};
