#pragma once

#include "core/k220/PhysicalUnit.h"
#include "graphs/base/DistinctColorList.h"

#include <QString>

#include <cfloat>
#include <cstdint>
#include <memory>
#include <vector>

class CDataCell;
class IMovable;

// The harmonic families of one spectrum: each marks a frequency of interest (a running speed, a
// bearing defect, a gear mesh, a picked or found peak) with its harmonics and sidebands placed on
// real peaks of the spectrum. The set is a plain value that the amplitude provider and the family
// list window copy back and forth.

// One line of a family: a harmonic ("x2") or a sideband ("-1", "+1", ...).
struct FamilyLine {
    QString label;
    double frequency = 0.0; // in the set's frequency unit
};

// Where a family comes from; the list window shows it as the family's source.
enum FamilyKind : int32_t {
    FamilyKindBearing = 1,     // a bearing defect frequency
    FamilyKindGearMark = 2,    // a frequency mark of the gear group
    FamilyKindBladeMark = 3,   // a frequency mark of the blade group
    FamilyKindGeneralMark = 4, // a frequency mark of the general group
    FamilyKindFound = 5,       // the automatic search, or sidebands found around a user's family
    FamilyKindUser = 6,        // added by the user at a frequency
    FamilyKindSpeed = 7,       // the running speed or a shaft speed behind a gear stage
};

// One family. The defaults are those of a family the user is about to create in the list.
struct FamilyRecord {
    int32_t number = -1; // 1..n after Renumber; 0 or -1 not numbered and coloured yet
    QString name;
    int32_t kind = 0; // FamilyKind
    double frequency = 0.0;
    std::vector<FamilyLine> lines; // in the order found
    double amplitude = 0.0;        // in the set's amplitude unit and detection
    double share = 0.0;            // percent of the spectrum's total RMS
    int32_t colour = 255;          // COLORREF
    int32_t visible = 1;
    int32_t highlighted = 0;

    // Appends the fundamental's frequency, then every line's.
    void CollectFrequencies(std::vector<double>& out) const;
};

// A peak of the spectrum copy: frequency in Hz, amplitude in the spectrum's own unit.
struct FamilyPeak {
    double frequency = 0.0;
    double amplitude = 0.0;
};

namespace Family {

// The result of adding or checking a family.
enum eFamilyErrorVal : int32_t {
    FamErr_Undef = 0,
    FamErr_OK = 1,
    FamErr_NoPeak = 2,
    FamErr_UNoisTh = 3,
    FamErr_AlrdExs = 4,
};

class CHarmFamilies {
public:
    CHarmFamilies();
    // Copies are CopyFrom: a new copy starts with its own threshold cache empty, an assigned-to
    // set keeps its cache.
    CHarmFamilies(const CHarmFamilies& other);
    CHarmFamilies& operator=(const CHarmFamilies& other);
    virtual ~CHarmFamilies();

    // A deep copy of everything but the noise threshold cache; a copy into itself changes nothing.
    void CopyFrom(const CHarmFamilies& other);

    // ---- units ----
    // Converts every family into the new units and stores them. On failure nothing changes:
    // neither the records nor the units.
    bool SetUnits(int32_t frequencyUnit, const k220::PhysicalUnit& unit, int32_t detection, double speed);
    // Stores the units without converting (the records are in them already, or empty).
    void SetUnitsNoConvert(int32_t frequencyUnit, const k220::PhysicalUnit& unit, int32_t detection,
                           double speed);
    // The factor that turns Hz into the set's frequency unit.
    double GetXUnitsPerHz() const;
    k220::PhysicalUnit GetAmplitudeUnit() const { return m_AmplitudeUnit; }
    k220::PhysicalUnit GetXUnit() const;
    // The frequency-unit code (1 Hz, 2 RPM, 3 CPS, 4 CPM, 5 orders, 6 none).
    int32_t GetXUnitCode() const { return m_FrequencyUnit; }
    // 1 RMS, 2 peak, 3 peak-to-peak.
    int32_t GetDetectionType() const { return m_Detection; }
    double GetSpeed() const { return m_Speed; }

    // ---- the records ----
    uint64_t GetCount() const { return m_Families.size(); }
    // Throws std::out_of_range for an index not below the count.
    FamilyRecord& At(int32_t index);
    const FamilyRecord& At(int32_t index) const;
    const std::vector<FamilyRecord>& GetFamilies() const { return m_Families; }
    // The caller keeps the index in range.
    void RemoveAt(int32_t index);
    // Removes the records; units, spectrum and peaks stay.
    void Clear();
    void Renumber();
    void ClearHighlights();
    // The palette new families are coloured from.
    DistinctColorList& GetColorList() { return m_ColorList; }

    // ---- sorting ----
    // Keys 1 name, 2 frequency, 4 kind, 5 amplitude, 6 share; any other key changes nothing, not
    // even the stored key.
    void SortBy(int32_t key, int32_t ascending);
    void Resort();
    void SortByName(int32_t ascending) { SortBy(1, ascending); }
    void SortByFrequency(int32_t ascending) { SortBy(2, ascending); }
    void SortByKind(int32_t ascending) { SortBy(4, ascending); }
    void SortByAmplitude(int32_t ascending) { SortBy(5, ascending); }
    void SortByShare(int32_t ascending) { SortBy(6, ascending); }
    // 0 = never sorted.
    int32_t GetSortKey() const { return m_SortKey; }
    int32_t IsSortAscending() const { return m_SortAscending; }

    // ---- overlays ----
    // Replaces the owner's overlays by one per visible family; false for a null vector.
    bool BuildOverlays(std::vector<std::unique_ptr<IMovable>>* overlays) const;

    // ---- the spectrum and the search (the set's frequency unit is Hz meanwhile) ----
    // Replaces the spectrum copy and recomputes the total RMS, the statistic noise level and
    // the peak list. The noise threshold cache stays.
    void SetSpectrum(const float* amplitudes, int32_t count, double lineSpacing, double startFrequency,
                     double windowFactor);
    void SetNoiseThreshold(double threshold);
    // The cached threshold, else computed and cached; false when it cannot be computed.
    bool GetNoiseThreshold(double* threshold);
    // Adds one family at the peak nearest to the frequency (Hz) with its harmonics, sidebands
    // and amplitude; index gets the new family's index or -1.
    eFamilyErrorVal AddFamilyAt(double frequency, int32_t* index);
    // What AddFamilyAt would answer, adding nothing.
    eFamilyErrorVal CheckFrequency(double frequency);
    // Every peak not yet in a family becomes one; always true.
    bool SearchFamilies();

    const std::vector<float>& GetSpectrum() const { return m_Spectrum; }
    int32_t GetLineCount() const { return m_LineCount; }
    double GetLineSpacing() const { return m_LineSpacing; }
    double GetWindowFactor() const { return m_WindowFactor; }
    double GetStartFrequency() const { return m_StartFrequency; }
    const std::vector<FamilyPeak>& GetPeaks() const { return m_Peaks; }
    float GetTotalRms() const { return m_TotalRms; }
    float GetStatisticNoiseLevel() const { return m_StatisticNoiseLevel; }

    // The steps of the searches.
    void FindPeaks();
    // 0 a peak, 1 no peak, 2 below a threshold.
    int32_t TestPeak(int32_t line);
    // The climb to the local maximum from the frequency, then its estimated frequency and
    // amplitude; false for fewer than 3 lines.
    bool InterpolatePeak(double df, double f0, double frequency, double* peakFrequency,
                         double* peakAmplitude) const;
    // Moves the frequency to the nearest peak (unless SkipPeakJump is set). amplitude, when
    // given, gets the peak's estimated amplitude, or the amplitude of the frequency's line when
    // the frequency is kept as it is.
    bool SnapToPeak(double& frequency, double* amplitude = nullptr);
    // The fundamentals and lines of every family, ascending.
    void CollectUsedFrequencies(std::vector<double>& out) const;
    // Appends the harmonics found among the peaks.
    void FindHarmonics(FamilyRecord& family, const std::vector<FamilyPeak>& peaks) const;
    bool GetAbsoluteThreshold(double* threshold) const;
    bool GetRelativeThreshold(double* threshold) const;
    // The line index of a frequency in Hz.
    int32_t LineOfFrequency(double frequency) const;

    // ---- the machine's families ----
    // Speeds, bearings and marks of the cell's machine; false for a missing or non-spectrum cell
    // or one without parent.
    bool AddMachineFamilies(double speed, CDataCell* cell);
    // A speed family (kind 7) at the frequency snapped to a peak, unless the snap fails or a
    // family of that name (or, with byFrequency, of that snapped frequency) exists.
    void AddNamedFamily(double frequency, const QString& name, bool byFrequency);
    // Sidebands spaced by the speed families around the gear-mesh families.
    void AddGearMeshSidebands();

private:
    std::vector<FamilyRecord> m_Families;
    int32_t m_FrequencyUnit = 0;
    k220::PhysicalUnit m_AmplitudeUnit;
    int32_t m_Detection = 0;
    double m_Speed = 0.0;
    DistinctColorList m_ColorList;
    int32_t m_SortKey = 0;
    int32_t m_SortAscending = 1;
    std::vector<float> m_Spectrum;
    int32_t m_LineCount = 0;
    double m_LineSpacing = 0.0;
    double m_WindowFactor = 1.0;
    double m_StartFrequency = 0.0;
    std::vector<FamilyPeak> m_Peaks;
    float m_TotalRms = 0.0f;
    float m_StatisticNoiseLevel = 0.0f;
    double m_NoiseThreshold = DBL_MAX; // DBL_MAX: not computed yet
};

} // namespace Family

// The text of a result; values outside 0 to 4 give "#Value out of enum Family::eFamilyErrorVal".
QString GetFamilyErrorText(int32_t value);

// The amplitude (root of the sum of squares of the line-group RMS values at the fundamental and
// every line) and share of a family whose frequencies are in the unit that xUnitsPerHz turns Hz
// into; false, the family unchanged, when its fundamental's line group is empty.
bool ComputeFamilyAmplitude(const float* amplitudes, int32_t count, double lineSpacing, float windowFactor,
                            double totalRms, double startFrequency, FamilyRecord& family, double xUnitsPerHz);
// The RMS of the lines within the scheme's half-width of the centre line, in single precision;
// false (value 0) when no line of the group lies inside the spectrum.
bool LineGroupRms(const float* amplitudes, int32_t count, int32_t centre, float windowFactor, double* value);
// Erases the peaks within ±df of any used frequency; both lists ascending.
void RemoveUsedPeaks(std::vector<FamilyPeak>& peaks, const std::vector<double>& used, double df);
// The peak nearest to order k of the fundamental, within min(k, 5) line spacings (at most f).
bool FindHarmonicPeak(const std::vector<FamilyPeak>& peaks, double df, double fundamental, int32_t order,
                      FamilyPeak* peak);
// The first peak within min(|m|, 5) line spacings of centre + m x spacing.
bool FindSidebandPeak(const std::vector<FamilyPeak>& peaks, double df, double centre, double spacing,
                      int32_t order, FamilyPeak* peak);
// Sidebands around the centre frequency C whose first pair is no higher than P; they make the
// family one of kind 5 at C.
bool FindSidebands(const std::vector<FamilyPeak>& peaks, double df, double centre, double centreAmplitude,
                   FamilyRecord& family);
// The quantile of the statistic noise floor (0 or less: off).
float GetStatisticThresholdSetting();
// The label of a gear-mesh sideband of order m.
QString MakeSidebandLabel(int32_t order, const QString& speedName, const QString& lineName);
