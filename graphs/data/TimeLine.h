#pragma once

#include "core/MemoryLimiter.h"
#include "core/k220/PhysicalUnit.h"
#include "graphs/data/DataProvider.h"
#include "graphs/data/ProviderLine.h"
#include "graphs/data/RecordLabels.h"

#include <QString>
#include <QStringList>

#include <cfloat>
#include <cstdint>
#include <vector>

class CBuffer_Time;
class CDataCell;
class CMovableLabel;
class CRecTime;
class CSpecLineCalc;
class GraphView;
class ICCursor;

// The arithmetic of a time signal on plain sample arrays: x positions in the time-axis unit
// at x0 + i x dx. Every position is turned into a sample index in double first and clamped
// to -2 .. count + 1 before it becomes an int, so that an unbounded or default position
// (DBL_MAX) lands outside the samples instead of overflowing.

// The lower bound index of t: its integer part (toward zero), plus 1 past a fraction of 0.05.
int32_t TimeLowerIndex(double t, int32_t count);
// The upper bound index of t: its integer part, plus 1 past a fraction of 0.95.
int32_t TimeUpperIndex(double t, int32_t count);
// The value at t (in samples): within 0.05 of a sample that sample, else interpolated; 0
// when an index falls outside the samples or t is not a number.
double TimeSampleAt(const float* samples, int32_t count, double t);
// x rounded to a multiple of dx (halves away from zero) and clamped into [from, to]; x
// unchanged for a zero step.
double SnapTimeX(double x, double dx, double from, double to);
// The measures of a band between the sample positions a and b (swapped when reversed).
enum class TimeBandMeasure { Rms, Peak, PeakToPeak };
bool TimeBandValue(const float* samples, int32_t count, double a, double b, TimeBandMeasure measure,
                   double& value);
// The samples of a band marker for analysis: first = integer part of start clamped to the
// samples, last = integer part of start plus integer part of width (both in samples),
// clamped; the k = last - first samples from first on, only when k > 4.
bool CutAnalysisBand(const std::vector<float>& samples, double start, double width, std::vector<float>& band);
// The decaying peak hold of a low-speed bearing signal (time constant 4.7 ms).
void ApplyDecayingPeakHold(std::vector<float>& samples, double spacingMs);
// The x unit code of a time axis: 1 milliseconds, 2 seconds, 0 any other unit.
int32_t TimeXUnitCode(const k220::PhysicalUnit& unit);

// The time-signal line of a time record: the samples over time in the display unit of the
// graph, the texts of painters and windows, the movable labels stored with the record, the
// samples for analysis and the spectrum computed from them. The converted samples are a
// block the memory limiter may free; it is reloaded on demand.
class CTimeRecLine : public IProviderTimeLine, public IFreeAbleMemory, public IRecUser {
public:
    explicit CTimeRecLine(CRecTime* record);
    ~CTimeRecLine() override;

    int GetKind() override { return 1; }
    bool GetXRange(CScale& scale) override;
    bool GetYRange(CScale& scale) override;
    bool SnapX(const CScale& scale, double& x) override;
    bool GetXSpacing(double& spacing) override;
    bool GetXStart(double& start) override;
    bool GetRangeMinMax(ICCursor* marker, std::vector<float>& minMax) override;
    bool GetValues(std::vector<float>& values) override;
    QString GetXUnitText() override;
    QString GetYAxisText() override;
    QString GetInfoText() override { return GetInfoText(nullptr); }
    // The info bar's text; shown is the visible x range, or null.
    QString GetInfoText(const CScale* shown);
    QString GetLegendText(bool noMilliseconds) override;
    QString GetTimeText() override;
    k220::PhysicalUnit GetXUnit(k220::PhysicalUnit& unit) override;
    double GetValueAt(double x) override;
    double GetMarkerValue(ICCursor* marker) override;
    bool GetZValue(double& z) override;
    CDataCell* GetDataCell() override;
    bool IsActiveRecord() override;
    bool MakeActiveRecord() override;
    bool GetConfirmTime(double& ms) override;
    int GetValueKind() override;
    bool AddLabel(const QString& text, double dx, double dy, int userAnchor, double x, double y) override;
    bool DeleteLabel(CMovableLabel* label) override;
    bool DeleteUserLabels() override;
    int SaveLabels() override;

    bool GetOffsetValue(double& offset) override;
    bool GetAnalysisSamples(std::vector<float>& samples, double& spacingMs) override;
    bool GetKeyphasorMarks(std::vector<int32_t>& marks) override;
    double GetSpeedInUnit(const k220::PhysicalUnit& unit) override;
    int GetSampleCount() override;
    bool RebuildLabels() override;
    std::vector<CMovableLabel*>* GetLabelList() override;
    bool HasUserLabels() override;
    bool GetSpectrumProvider(IProviderSpecLine*& provider) override;

    virtual CDataCell* GetDataCellOfRecord();
    virtual CBuffer_Time* GetBuffer();
    virtual bool GetRawStep(double& stepMs);
    virtual bool GetRawStart(double& startMs);
    virtual bool GetOverallRms(double& value);
    virtual bool GetRangeRms(double from, double to, double& value);
    virtual bool GetRangePeak(double from, double to, double& value);
    // Deletes every label of the line; nothing is stored.
    virtual void ClearLabels();

    // Reloads a freed block: resets the spectrum, then loads the record's samples again.
    bool LoadData() override;
    // Resets the computed spectrum when the line has one; makes none.
    void ResetSpectrum();
    bool HasSpectrum() const { return Spectrum != nullptr; }

    CRecTime* GetRecord() const { return Record; }

protected:
    GraphView* GetView() const;
    bool ShowsStoredLabels() const;
    RecordLabelLine DescribeLabelLine();
    // Removes the stored copies of labels deleted from a line that never read the stored ones.
    void RemoveStoredLabels(const std::vector<QString>& titles);

    std::vector<CMovableLabel*> Labels;
    // The record's stored labels were read onto the line by the last rebuild; without that a
    // save must not remove stored labels the line never showed.
    bool LabelsLoaded = false;
    CRecTime* Record; // not owned
    CSpecLineCalc* Spectrum = nullptr;
};
