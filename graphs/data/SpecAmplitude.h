#pragma once

#include "graphs/base/Movable.h"
#include "graphs/data/BandLabelSource.h"
#include "graphs/data/HarmFamilies.h"
#include "graphs/data/SpecLine.h"
#include "graphs/data/SpecLineMath.h"
#include "graphs/overlays/BandOwner.h"
#include "graphs/overlays/ThresholdOwner.h"
#include "model/cells/PackedSamples.h"

#include <QString>

#include <atomic>
#include <cfloat>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class CBuffer_Spec;
class CDataCellDynamic;
class CMovableBand;
class CMovableLabel;
class CMovableObj;
class CMovableThold;
class CRecSpec;
class I_DB_TreeItem;
class LimitsPack;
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
    // GetValueAt interpolates between two lines at x.
    bool IsValueInterpolatedAt(double x);
    // The value of the line nearest x, never an interpolation.
    double GetNearestLineValue(double x);
    // The value the marker reads is an interpolation between lines.
    bool IsMarkerValueInterpolated(ICCursor* marker);
    double GetMarkerValue(ICCursor* marker) override;
    // The peak climbed to from x on the lines shown, when it lies within a line of x; on a decibel
    // axis estimated on the lines' linear values and given in decibels. The line's value at x
    // otherwise.
    double GetLocatedPeakValue(double x, double found) override;
    double GetHarmonicValue(ICCursor* source) override;
    double GetHarmonicsTotal(ICCursor* source) override;
    double GetHigherHarmonicsTotal(ICCursor* source) override;
    double GetNonHarmonicResidue(ICCursor* source) override;
    bool IsPeakAt(double x) override;
    bool DeleteUserLabels() override;
    double GetWindowNoiseBandwidth() override;
    // The harmonic families of the spectrum (SpecAmplitudeFamilies.cpp).
    std::vector<std::unique_ptr<IMovable>>* GetFamilyOverlays() override;
    void InvalidateFamilies() override;
    Family::CHarmFamilies* GetHarmonicFamilies() override;
    bool SetHarmonicFamilies(Family::CHarmFamilies* families) override;
    bool AddHarmonicFamily(const QString& name, int colour, ICCursor* source,
                           Family::CHarmFamilies* families) override;
    int TestHarmonicFamilyAt(ICCursor* source) override;
    bool DetectFamiliesWithMachine() override;
    bool DetectFamilies() override;
    bool GetFamilyThreshold(double& threshold) override;
    void SetFamilyThreshold(double threshold) override;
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
    // The amplitudes' unit with their detection, as the value axis says it (decibels on a
    // decibel axis), for the cursor bar and the labels.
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
    // The record becomes the cell's reference spectrum with the horizontal tolerance (Hz) and
    // the upper tolerance (percent); the lower tolerance keeps its stored value.
    virtual bool StoreAsReference(double toleranceHz, double upperPercent);
    // The stored reference's horizontal and upper tolerance; false without a reference.
    virtual bool GetReferenceTolerances(double& toleranceHz, double& upperPercent);
    // The lower and upper tolerance curves in the display unit and detection, with the line
    // step and first position in the x display unit; true with no curves for a reference that
    // is not defined. None on a decibel axis.
    bool GetReferenceLimits(std::vector<float>& lower, std::vector<float>& upper, double& step,
                            double& first) override;
    // The largest upper tolerance value in the display unit and detection.
    bool GetReferenceMaximum(float& maximum) override;
    // Every band overlay of the line takes the flag as its mouse-edit state of the levels.
    void SetBandOverlaysEditable(int flag);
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

    // The families against the current lines: amplitudes and shares.
    bool EvaluateFamilies();
    // The families converted into the display state; false when a conversion fails.
    bool RefreshFamilies();
    // A new search of the machine's families into an empty set.
    bool RecomputeFamilies();
    // Bit 0 of the stored lines: set on the lines of hidden families, cleared on the others
    // and on those of shown families.
    bool MarkFamilyLines();

    int32_t GetBearingSwitchCount() const { return BearingSwitchCount; }
    float GetDisplayMinimum() const { return DisplayMinimum; }
    float GetDisplayMaximum() const { return DisplayMaximum; }

protected:
    // The converted lines with their first position and step; false without them.
    bool GetCurrentLines(std::vector<float>& values, double& first, double& step);
    using LineReader = double (*)(const float* values, int32_t count, double x, double first, double step);
    // The reading at x over the current lines; 0 without them.
    double CurrentLinesValueAt(double x, LineReader read);
    // The harmonic total at a mode-2 marker from the harmonic given on; the value at the
    // marker for other markers.
    double HarmonicsTotalFrom(ICCursor* source, int firstHarmonic);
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
    // The families current and in the display state, recomputed when stale.
    void EnsureFamilies();
    // The set's state, nothing converted: Hz, the record's unit, the detection shown and the
    // record's speed in Hz.
    void SetFamilyStateHz();
    // The families converted into the x unit, the record's unit, the detection shown and the
    // record's speed; an empty set only takes the units.
    bool ConvertFamiliesTo(int32_t xUnitCode);
    // Colours the families not numbered yet from the palette index first on, renumbers them
    // and builds their overlays.
    void FinishFamilies(uint64_t first);

    float DisplayMinimum = FLT_MAX;
    float DisplayMaximum = -FLT_MAX;
    int32_t ConvertedDetection = 0;
    int32_t ConvertedYAxisType = 0;
    // Counts the loads of converted lines, on either thread: values derived from the lines
    // (the band values) are stale once it moved on.
    std::atomic<uint32_t> ConvertedLoads{0};
    // Set by a record rewritten on either thread, taken by the next read on either.
    std::atomic<int32_t> RecordChanged{0};
    int32_t BearingSwitchCount = 0;
    // The harmonic families, in the display state between calls; recomputed when stale. Used
    // on the user-interface thread only: their operations read the buffer's settings, whose
    // lock goes before the record's.
    Family::CHarmFamilies Families;
    std::vector<std::unique_ptr<IMovable>> FamilyOverlays;
    int32_t FamiliesStale = 1;
    std::unique_ptr<IMovable> FamilyThresholdOverlay;
};

// The concrete amplitude line a spectrum record makes: one for every record, two more for
// records of three values a line. It adds the band overlays of the cell and hands the band
// cursor their names and lower edges.
class CProviderSpecAmplitude : public CProviderAmplitude,
                               public IBandLabelSource,
                               public IBandOwner,
                               public IThresholdOwner {
public:
    explicit CProviderSpecAmplitude(CRecSpec* record) : CProviderAmplitude(record) {}
    ~CProviderSpecAmplitude() override;

    int GetValueKind() override { return 1; }

    std::vector<std::pair<double, QString>> GetBandLabels() override;
    bool GetBandLabel(const QString& text, double& position, double& value) override;

    // --- Frequency bands block: the band overrides (UpdateBandFromOverlay .. GetBandOverlays,
    // GetBandsMaximum, GetBandValueByGuid, GetBandOverlayValue, SyncBandOverlays,
    // FindBandOverlay) and the band overlay helpers ---
    bool UpdateBandFromOverlay(CMovableBand* overlay) override;
    bool AddBand(const QString& name, double from, double to, int unit, int detection) override;
    bool SetBand(const QString& id, const QString& name, double from, double to, int unit,
                 int detection) override;
    bool GetBand(const QString& id, QString& name, double& from, double& to, int& unit,
                 int& detection) override;
    // The cell's pack list takes the pack over.
    bool AddLimitPack(LimitsPack* pack) override;
    // Removes the band, its overlay and the cell's packs of it; true when anything went.
    bool DeleteBand(const QString& id) override;
    bool GetBandNames(std::vector<QString>& names) override;
    // Null with band view type 1 (the overlays are then destroyed); made on first demand.
    std::vector<CMovableBand*>* GetBandOverlays() override;
    // The largest band value; false without overlays or when one has no value.
    bool GetBandsMaximum(double& maximum) override;
    // DBL_MAX when there is no value.
    double GetBandValueByGuid(const QString& id) override;
    double GetBandOverlayValue(CMovableBand* overlay) override;
    // The overlays follow the bands in force on the cell.
    bool SyncBandOverlays() override;
    CMovableBand* FindBandOverlay(const QString& id) override;

    bool BandHasLimitPacks(const QString& id);
    bool BandHasLimitPacks(CMovableBand* overlay);
    // The overlay's edited levels become the band's one enabled pack (none when emptied).
    bool StoreBandLimitLevels(CMovableBand* overlay);
    // The overlay's levels from the band's enabled packs in the shown unit and detection.
    bool GetBandLimitThresholds(CMovableBand* overlay);
    // The inherited band becomes a band of the cell, with its packs; id: the copy's.
    bool MakeBandLocalCopy(CMovableBand* overlay, QString& id);
    bool DeleteBandLimitPacks(CMovableBand* overlay);
    bool DeleteBandFromOwner(CMovableBand* overlay);
    // The item holding the band: the cell or the tree item it is inherited from; null when none.
    I_DB_TreeItem* FindBandOwner(const QString& id) override;
    // The same, null when the band is the cell's own.
    I_DB_TreeItem* FindBandBranch(const QString& id);
    void DestroyBandOverlays();
    // The record's speed in Hz for the band edges; DBL_MAX without a record.
    double BandSpeedHz();

    // What the overlays ask of their provider.
    double ComputeBandValue(CMovableBand* band) override { return GetBandOverlayValue(band); }
    void ComputeBandLevels(CMovableBand* band) override { GetBandLimitThresholds(band); }
    void GetBandItems(const QString& name, std::vector<LegendEntry>& items) override;
    int ApplyBandRange(CMovableBand* band) override { return UpdateBandFromOverlay(band) ? 1 : 0; }
    int CopyBandToCell(CMovableBand* band, const QString& name) override;
    int CellOwnsBand(CMovableBand* band) override;
    int StoreBandLevels(CMovableBand* band) override { return StoreBandLimitLevels(band) ? 1 : 0; }
    CDataCell* GetCell() const override;
    I_Db* GetDb() const override;
    // --- End of frequency bands block ---

    // --- Band levels in related quantities block ---
    // One level a band reaches in a related quantity: the severity id, the quantity's name and
    // the colour of that severity.
    struct BandLevelItem {
        int32_t LevelId = 0;
        QString Quantity;
        int32_t Colour = 0;
    };
    // The band's alarm levels in every related quantity of the cell but the record's own; false
    // without a buffer, a cell, a database or a band of that identifier.
    bool CollectBandLevelsInOtherUnits(const QString& bandId, std::vector<BandLevelItem>& items);
    // The RMS (or largest line) of the lines from..to (x-axis units) converted into the unit
    // and detection type; false, value -1, when it cannot be formed.
    bool GetBandRmsInUnit(double from, double to, int32_t detection, const k220::PhysicalUnit& unit,
                          double& value);
    bool GetBandPeakInUnit(double from, double to, int32_t detection, const k220::PhysicalUnit& unit,
                           double& value);
    // The threshold line of the harmonic families; null while they give no level.
    CMovableThold* GetFamilyThresholdOverlay();
    // The dragged threshold line's level becomes the families' threshold.
    void SetThreshold(double value) override { SetFamilyThreshold(value); }
    // Every band overlay computes its value again when next asked.
    void InvalidateBandValues();
    // --- End of band levels in related quantities block ---

protected:
    // Owned; made for this provider and the buffer's graph view.
    std::vector<CMovableBand*> BandOverlays;
    // The load of converted lines the overlays' cached values were taken from.
    uint32_t BandValuesLoad = 0;
};

// The text of a number with the program's value precision.
QString FormatSpecValue(double value);
// Sorts labels by key text (UTF-16 code units) and, for equal key texts, by anchor x.
void SortLabelsByKeyAndX(std::vector<CMovableLabel*>& labels);
void SortLabelsByX(std::vector<CMovableLabel*>& labels);

// Reads the record's stored lines in their own layout, lets edit change the amplitudes (the
// first value of a line) and the flags, and stores them again in that layout, so that phases
// and the other values of a line stay. False when the record can't be read; else the store
// result.
bool RewriteStoredLines(CRecSpec* record, const std::function<void(std::vector<DynSample>&)>& edit);
