#pragma once

#include "graphs/data/BufferDyn.h"
#include "graphs/data/ISpectrumBufferOwner.h"
#include "graphs/data/SpecViewSettings.h"
#include "graphs/data/TrendGenerators.h"
#include "model/cells/DataCellBranches.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class CBufferNTrendGenData;
class CBuffer_Spec;
class CProvideSpecLineFlag;
class CProviderSpecAmplitude;
class CProviderSpecPhase;
class CRecSpec;
class CSpecRecVector;
class ICCursor;
class INTrendProvider;
struct MeasValue;

// The data buffer of a spectrum graph window: one record vector per spectrum cell of the
// graph, the records the display mode shows (thinned for large waterfalls), and trends of a
// spectral value over the records. Lock order: buffer lock, vector lock, record lock, cell
// lock.
class CBuffer_Spec : public ITrendGenerator,
                     public INTrendGenerator,
                     public CBuffer_Dyn<CRecSpec, CSpecRecVector, CDataCellSpecType, CBuffer_Spec> {
public:
    // stop: the window's cancel flag (may be null); cursor: the window's cursor (may be null);
    // owner: the window's machine frequencies (may be null); editRights: the user may edit
    // measured data.
    CBuffer_Spec(I_Db* db, GraphParams* params, std::atomic<int>* stop, ICCursor* cursor,
                 ISpectrumBufferOwner* owner, int editRights, QWidget* window = nullptr);
    ~CBuffer_Spec() override;

    // Both trend interfaces.
    int GetTrendCount() override;
    bool ReadTrendValues(int series, std::vector<MeasValue>& values, int kind) override;
    k220::PhysicalUnit GetTrendUnit(k220::PhysicalUnit& unit, INTrendProvider* asking) override;
    int GetTrendXAxisKind() override { return 1; }
    I_Db* GetTrendDatabase() override { return GetDb(); }
    QString GetTrendInfoText(QString& text) override;
    QString GetTrendText(QString& text) override;
    QString GetTrendUnitText(QString& text, INTrendProvider* asking) override;
    int GetTrendPhaseType() override;
    int GetTrendMainKind() override;

    // The record buffer template.
    bool BuildDisplayList() override;
    bool IsMultiRecordDisplay() override { return m_Decimated != 0; }
    bool IsAllRecordsView() override;
    void GetTitleTexts(QString& path, QString& time) override;
    QString GetWindowCaption() override;

    // Display mode 1 to 9.
    int GetViewType();
    // The vectors again from the graph's cell list; also after every reload.
    void CreateSpecRecordVectors();
    void ResortSpecRecordVectors();
    void RefreshAllAmplitudeProviders();
    // The first and last index of the stacked page; false when there is none.
    bool GetShownPage(int& first, int& last);

    bool GetShownAmplitudeProvider(int index, CProviderSpecAmplitude*& provider);
    bool GetShownAmplitudeBProvider(int index, CProviderSpecAmplitude*& provider);
    bool GetShownAmplitudeCProvider(int index, CProviderSpecAmplitude*& provider);
    bool GetActiveFlagProvider(CProvideSpecLineFlag*& provider);
    bool GetActivePhaseProvider(CProviderSpecPhase*& provider);
    bool ListShownAmplitudeProviders(std::vector<CProviderSpecAmplitude*>& providers);
    bool ListShownAmplitudeBProviders(std::vector<CProviderSpecAmplitude*>& providers);
    bool ListShownAmplitudeCProviders(std::vector<CProviderSpecAmplitude*>& providers);
    bool ListShownFlagProviders(std::vector<CProvideSpecLineFlag*>& providers);
    bool ListNTrendSeries(std::vector<INTrendProvider*>& series);

    bool HasSeveralRecords();
    bool HasActiveRecordSpeed();
    bool HasActiveRecordBands();
    bool IsCepstrumBuffer();
    bool HasActivePhase();
    int GetRecordOrderKind();

    void SetViewType(int type);
    void SetAxisXUnit(int unit);
    void SetBandViewType(int type);
    void SetAxisYType(int type);
    void SetRecordOrderDirection(int direction);
    void SetRecordOrderKind(int kind);

    // View settings of the window.
    int GetLabelDisplayMode();
    int GetSpecAxisXType();
    int GetSpecAxisYType();
    void SetSpecAxisXType(int type);

    // --- Record stepping of the window ---
    // The record nearest to the time becomes active (the first of equals), the other vectors
    // follow it; false when nothing was found.
    bool SelectRecordNearestTime(double time) { return SelectNearestTime(time); }
    // The active index by n within the vector (nothing for a thinned list).
    bool StepActiveRecord(int n);
    // The next (forward) or previous record: in a thinned list the listed neighbour, nothing at
    // its ends (false); else the active index by one.
    bool StepToNeighbourRecord(bool forward);
    // Every other vector's record nearest to the active one along "WaterfallAxeZ".
    bool AlignOtherLines();

    ICCursor* GetCursor() const { return m_pCursor; }
    ISpectrumBufferOwner* GetSpectrumOwner() const { return m_pSpecOwner; }
    int GetEditRights() const { return m_EditRights; }
    CBufferNTrendGenData* GetNTrendData() const { return m_pNTrend.get(); }

    // --- What the amplitude lines are converted for ---
    // The view's "AxeXUnit" when 1 to 6, else 5 for an order spectrum, 6 for a cepstrum, else
    // the code of the program's frequency unit.
    int GetXUnitCode();
    // 1 for a cepstrum, else the view's "ViewDetectTp" when 1 to 9, else the program's default
    // for the quantity of the shown unit; 1 for anything outside 1 to 9.
    int GetDetectionType();
    // The view's "BandViewType" when 1 to 3, else the program's.
    int GetBandViewType();
    // --- End of what the amplitude lines are converted for ---

protected:
    // Fills the point of a shown record that has an amplitude line; its time and value type are
    // set already.
    using TrendPointFill = std::function<void(CRecSpec*, CProviderSpecAmplitude*, MeasValue&)>;
    // One point per shown record, each read ahead and made with its defaults; false (no points)
    // when the collection or the window stopped it.
    bool CollectTrendPoints(std::vector<MeasValue>& values, int kind, const TrendPointFill& fill);
    bool ReadRecordTrendValues(int series, std::vector<MeasValue>& values, int kind);
    // The waterfall of one vector thinned to about limit records.
    bool ThinWaterfall(CSpecRecVector* vector, int64_t count, int limit);
    // Reads ahead the samples of the next ten shown records at shown index i.
    void PrefetchShown(size_t i);

    ICCursor* m_pCursor;
    ISpectrumBufferOwner* m_pSpecOwner;
    // Set by the worker as it builds the shown list, read by the GUI thread's captions.
    std::atomic<int> m_Decimated = 0;
    int m_EditRights;
    std::unique_ptr<CBufferNTrendGenData> m_pNTrend;
};
