#pragma once

#include "graphs/data/BandLabelSource.h"
#include "graphs/data/SpecLine.h"
#include "graphs/data/SpecLineMath.h"
#include "graphs/overlays/Movable.h"
#include "model/cells/PackedSamples.h"

#include <QString>

#include <cfloat>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class CBuffer_Spec;
class CDataCellDynamic;
class CMovableBand;
class CMovableLabel;
class CMovableObj;
class CRecSpec;
class ICCursor;
struct DynRecordHeader;

// The amplitude line of a spectrum record: the line amplitudes in the unit, detection and
// scale of the graph's view, the value queries at positions, markers, bands and speed
// harmonics, the axis and information texts, the peaks and the labels of each label display
// mode, and the rewrites of the stored record. The data block holds one float a line,
// converted once at load.
class CProviderAmplitude : public CProvideSpecLine {
public:
    explicit CProviderAmplitude(CRecSpec* record);
    ~CProviderAmplitude() override;

    bool GetYRange(CScale& scale) override;
    bool GetValues(std::vector<float>& values) override;
    QString GetYAxisText() override;
    QString GetInfoText() override { return GetInfoText(nullptr); }
    // The overall values over the shown x range (null: the whole record) before the base text.
    QString GetInfoText(const CScale* shown);
    double GetValueAt(double x) override;
    double GetMarkerValue(ICCursor* marker) override;
    double GetHarmonicValue(ICCursor* source) override;
    double GetHarmonicsTotal(ICCursor* source) override;
    double GetHigherHarmonicsTotal(ICCursor* source) override;
    double GetNonHarmonicResidue(ICCursor* source) override;
    bool IsPeakAt(double x) override;
    bool DeleteUserLabels() override;
    double GetWindowNoiseBandwidth() override;
    bool MarkLines(const std::vector<int32_t>& lines) override;
    bool ClearLineMarks() override;
    bool AddSyntheticPeaks(const std::vector<int32_t>& lines, const PeakEditParams& shape) override;
    bool ScalePeaks(const std::vector<int32_t>& lines, const std::vector<double>& factors) override;
    bool ReplaceLines(const std::vector<float>& values, double step) override;
    bool GetSmoothedLines(std::vector<DynSample>& items, DynRecordHeader& info, int halfWidth) override;
    bool GetHarmonicsScaledLines(std::vector<DynSample>& items, DynRecordHeader& info, ICCursor* source,
                                 float gain) override;
    bool BuildBearingLabels() override;
    bool RaiseActiveBearingLabels() override;
    // The buffer's cursor is the frequency source of the induction-motor labels.
    bool BuildModeLabels(int mode, int arg) override;

    // The operations the amplitude lines add, in this order.
    virtual bool GetBandsMaximum(double& maximum) {
        maximum = 0;
        return false;
    }
    virtual QString GetAmplitudeUnitText();
    virtual double GetBandValueByGuid(const QString& guid) {
        (void)guid;
        return DBL_MAX;
    }
    virtual double GetBandOverlayValue(CMovableBand* band) {
        (void)band;
        return DBL_MAX;
    }
    // --- Reference spectrum block: StoreAsReference and GetReferenceTolerances, in this order,
    // with the reference overrides (GetReferenceLimits, GetReferenceMaximum) ---
    // --- End of reference spectrum block ---
    virtual bool HasUserLabels();
    virtual bool SyncBandOverlays() { return false; }
    virtual CMovableBand* FindBandOverlay(const QString& guid) {
        (void)guid;
        return nullptr;
    }

    // Takes the converted lines of one load and what they were converted for; the display
    // minimum and maximum leave the first skipLines lines out (the DC lines of an envelope).
    bool FillConvertedLines(const float* values, int32_t count, int32_t detection, int32_t yAxisType,
                            int32_t skipLines);
    // The block matches the buffer's unit, detection and y axis and the record was not
    // rewritten since it was converted; the rewrite mark is cleared by the test.
    bool IsDisplayDataCurrent();
    // The record was rewritten: the next value request converts again.
    void MarkRecordChanged() { RecordChanged = 1; }
    bool GetMaximumBetween(double x1, double x2, double& maximum);
    bool GetRmsBetween(double x1, double x2, double& rms);
    // The record's first line in display units.
    double GetFirstLineX(CRecSpec* record);
    // Clears the N-trend series of the buffer that follow the spectrum view.
    bool ClearBufferTrendSeries(CBuffer_Spec* buffer);

    // The N highest peaks; by amplitude (descending) or in frequency order.
    bool FindPeaks(std::vector<PeakPoint>* peaks, int n, bool byAmplitude);
    // The labels of one label display mode; the cursor (may be null) gives the line frequency
    // of the induction motor when the machine asks for it.
    bool BuildModeLabels(int mode, ICCursor* cursor);
    // The bearing whose labels are drawn on top becomes the next one among the labels.
    bool SelectNextBearing();
    // The machine's named frequencies at the speed, from the window that owns the buffer.
    bool BuildMachineLabels(double speedHz);

    int32_t GetBearingSwitchCount() const { return BearingSwitchCount; }
    float GetDisplayMinimum() const { return DisplayMinimum; }
    float GetDisplayMaximum() const { return DisplayMaximum; }

protected:
    // The converted lines with their first position and step; false without them.
    bool GetCurrentLines(std::vector<float>& values, double& first, double& step);
    // The stored items of the record, through its dynamic spectrum cell.
    bool LoadStoredRecord(CDataCellDynamic*& cell, DynRecordHeader& header, std::vector<DynSample>& items);
    bool StoreRecord(CDataCellDynamic* cell, DynRecordHeader& header, const std::vector<DynSample>& items);
    int GetCurrentYAxisType();
    int GetCurrentDetection();
    bool IsCepstrum();
    bool RmsOfRange(const std::vector<float>& v, int32_t lo, int32_t hi, double& rms);
    void BuildSpeedLabel(double speedHz);
    void BuildInductionMotorLabels(double speedHz, ICCursor* cursor);
    void BuildMachineRowLabels(int mode, double speedHz);
    bool AddModeLabel(const QString& key, const QString& text, double x, int kind);

    float DisplayMinimum = FLT_MAX;
    float DisplayMaximum = -FLT_MAX;
    int32_t ConvertedDetection = 0;
    int32_t ConvertedYAxisType = 0;
    int32_t RecordChanged = 0;
    int32_t BearingSwitchCount = 0;
    // The harmonic families are kept with the family model; until it comes they stay stale
    // and empty.
    std::vector<std::unique_ptr<IMovable>> FamilyOverlays;
    int32_t FamiliesStale = 1;
    std::unique_ptr<IMovable> FamilyThresholdOverlay;
};

// The concrete amplitude line a spectrum record makes: one for every record, two more for
// records of three values a line. It adds the band overlays of the cell and hands the band
// cursor their names and lower edges.
class CProviderSpecAmplitude : public CProviderAmplitude, public IBandLabelSource {
public:
    explicit CProviderSpecAmplitude(CRecSpec* record) : CProviderAmplitude(record) {}
    ~CProviderSpecAmplitude() override;

    int GetValueKind() override { return 1; }

    std::vector<std::pair<double, QString>> GetBandLabels() override;
    bool GetBandLabel(const QString& text, double& position, double& value) override;

    // --- Frequency bands block: the band overrides (UpdateBandFromOverlay .. GetBandOverlays,
    // GetBandsMaximum, GetBandValueByGuid, GetBandOverlayValue, SyncBandOverlays,
    // FindBandOverlay) and the band overlay helpers ---
    // --- End of frequency bands block ---

    // --- Band levels in related quantities block ---
    // --- End of band levels in related quantities block ---

protected:
    // Owned; made for this provider and the buffer's graph view.
    std::vector<CMovableBand*> BandOverlays;
};

// The text of a number with the program's value precision.
QString FormatSpecValue(double value);
// Sorts labels by key text (UTF-16 code units) and, for equal key texts, by anchor x.
void SortLabelsByKeyAndX(std::vector<CMovableLabel*>& labels);
void SortLabelsByX(std::vector<CMovableLabel*>& labels);
