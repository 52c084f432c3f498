#pragma once

#include "core/k220/PhysicalUnit.h"
#include "database/DbRecords.h"
#include "model/cells/MeasParamBlock.h"
#include "model/tree/TreeItem.h"
#include "platform/WinTime.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

class XmlRegulator;
struct MeasValue;

// The base of the data cells, the leaves of the machine tree: here only what the database
// object needs of every cell (its id and kind); the cell classes build on it.
class CDataCell : public I_DB_TreeItem {
public:
    explicit CDataCell(I_Db* db) : I_DB_TreeItem(db) {}

    int32_t GetItemKind() const override { return TREE_ITEM_DATA_CELL; }

    // A new copy of the cell's saving regulator, owned by the caller; null when the cell has
    // no parameter set or no regulator.
    virtual XmlRegulator* CloneRegulatorParams() { return nullptr; }

    // --- Kind and measurement queries: the answers of a cell without a leaf type ---
    virtual bool IsStatic() const { return false; }
    virtual bool IsDynamic() const { return false; }
    virtual bool IsVornic() const { return false; }
    virtual int32_t GetDataType() const { return 0; }
    virtual int32_t GetStatExport() const { return 0; }
    virtual double GetLimitLevel() const { return 1.0; }
    virtual double GetLimitLevelAcc() const { return 1.0; }
    // The cell holds stored data in the time range; the stored-data layer answers it.
    virtual bool HasDataInRange(const FILETIME& from, const FILETIME& to) {
        (void)from;
        (void)to;
        return false;
    }
    // Sets the severities of the values by the cell's limits; 1.
    virtual int AssignValueSeverities(std::vector<MeasValue>& values) {
        (void)values;
        return 1;
    }

    // --- Measurement times ---
    // An unset time becomes 2000-01-01 00:00 and is kept.
    SYSTEMTIME GetLastMeasured();
    // Moves the time forward only: -1 moved, 1 the cell's time was later (kept), 0 equal.
    int SetLastMeasuredIfNewer(const SYSTEMTIME& t);
    SYSTEMTIME GetModified() const { return m_Modified; }
    void SetModified(const SYSTEMTIME& t) { m_Modified = t; }
    // Bit 0 of the cell's flags. A change saves the row (InsertIntoDb) and gives its answer;
    // no change saves nothing and answers true.
    bool SetHasData(bool hasData);
    bool HasData() const { return (m_DbFlags & 1) != 0; }
    int32_t GetDbFlags() const { return m_DbFlags; }
    void SetDbFlags(int32_t flags) { m_DbFlags = flags; }

    // --- The record index: record id to index entry, read on demand ---
    // True at once when loaded; otherwise reads the cell's record headers.
    bool LoadDataIndex(I_InfoWnd* progress, double from, double to);
    bool IsDataIndexLoaded() const { return m_bIndexLoaded; }
    void ResetDataCache(int mask);
    // Inserts or replaces the entry while the index is loaded; false when it is not.
    bool AddIndexEntry(int32_t recordId, const DynRecordHeader& hdr);
    // Loads the index when needed; true when a record lies within 10 ms of the time (ticks).
    bool HasRecordAtTime(uint64_t fileTime);
    std::recursive_mutex& GetRecordLock() { return m_RecordLock; }
    // Under the record lock only.
    const std::map<int32_t, DynRecordIndexEntry>& GetRecordIndex() const { return m_RecordIndex; }

    // --- Acquisition parameters (DataCellParams.cpp) ---
    // The leaf's parameter record lives in m_MeasParams at offset 4 in its stored layout; every
    // accessor chooses the field by GetDataType(), so the base and the abstract branches (type 0)
    // answer false and the neutral values, and their setters change nothing.

    // Fills the block: all zero, GetDataType() at offset 0, the record at 4. False (the block
    // untouched) for the base and the abstract branches.
    virtual bool GetMeasParamBlock(MeasParamBlock& block) const;
    // Clears the record and takes its N bytes from offset 4; the block's type code is not
    // compared with the cell's. False (nothing changed) for the base and the abstract branches.
    virtual bool SetMeasParamBlock(const MeasParamBlock& block);

    // Types 24 (°C), 28 and 46 (µm) and 44 (g) have a fixed unit that SetUnit leaves alone.
    virtual bool HasUnit() const;
    virtual k220::PhysicalUnit GetUnit() const;
    virtual void SetUnit(const k220::PhysicalUnit& unit);
    virtual bool IsUnitEditable() const;
    // 1 off (a stored 0 reads 1), 2 on: the length counts trigger events.
    virtual bool HasTrigger() const;
    virtual int32_t GetTrigControl() const;
    virtual void SetTrigControl(int32_t control);
    virtual bool HasTrigCount() const;
    virtual int32_t GetTrigCount() const;
    virtual void SetTrigCount(int32_t count);
    virtual bool HasDuration() const;
    virtual float GetDuration() const;
    virtual void SetDuration(float seconds);
    // The number of orders an order spectrum spans.
    virtual bool HasOrders() const;
    virtual int32_t GetOrders() const;
    virtual void SetOrders(int32_t orders);
    virtual bool HasFreqMin() const;
    virtual float GetFreqMin() const;
    virtual void SetFreqMin(float hz);
    virtual bool HasFreqMax() const;
    virtual float GetFreqMax() const;
    virtual void SetFreqMax(float hz);
    virtual bool HasTrackFreqMax() const;
    virtual float GetTrackFreqMax() const;
    virtual void SetTrackFreqMax(float hz);
    // 0 derives the sampling frequency from the upper frequency.
    virtual bool HasSamplingFreq() const;
    virtual float GetSamplingFreq() const;
    virtual void SetSamplingFreq(float hz);
    // Lower edge of the velocity band of the fault-source analysis: 0 or less reads 10; only 1 to
    // 10 is stored.
    virtual bool HasDelvanVelFmin() const;
    virtual float GetDelvanVelFmin() const;
    virtual void SetDelvanVelFmin(float hz);
    // Lower edge of its acceleration band: 0 or less reads 0; outside 0 to 12800 stores 500.
    virtual bool HasDelvanAccFmin() const;
    virtual float GetDelvanAccFmin() const;
    virtual void SetDelvanAccFmin(float hz);
    virtual bool HasLines() const;
    virtual int32_t GetLines() const;
    virtual void SetLines(int32_t lines);
    virtual bool HasBandRange() const;
    virtual float GetBandRange() const;
    virtual void SetBandRange(float hz);
    virtual bool HasSpeedChannel() const;
    virtual int32_t GetSpeedChannel() const;
    virtual void SetSpeedChannel(int32_t channel);
    // 0 or less reads 1; a negative value is stored as 0.
    virtual bool HasPulsesPerRev() const;
    virtual double GetPulsesPerRev() const;
    virtual void SetPulsesPerRev(double pulses);
    // A set flag and a level in volts: the level while set and not negative, else 1. A level of 0
    // or less clears the flag and keeps the level.
    virtual bool HasTachoTrigLevel() const;
    virtual float GetTachoTrigLevel() const;
    virtual void SetTachoTrigLevel(float volts);
    virtual bool HasBinaryInput() const;
    virtual int32_t GetBinaryInput() const;
    virtual void SetBinaryInput(int32_t input);
    // No type has a second detection type.
    virtual bool HasAuxDetectType() const;
    virtual int32_t GetAuxDetectType() const;
    virtual void SetAuxDetectType(int32_t type);
    virtual bool HasDetectType() const;
    virtual int32_t GetDetectType() const;
    virtual void SetDetectType(int32_t type);
    virtual bool HasEnvDetectType() const;
    virtual int32_t GetEnvDetectType() const;
    virtual void SetEnvDetectType(int32_t type);
    virtual bool HasSignalComponent() const;
    virtual int32_t GetSignalComponent() const;
    virtual void SetSignalComponent(int32_t component);
    // Window 0, and window 1 of the two-channel types 22 and 50.
    virtual bool HasWindowType(int32_t index) const;
    virtual int32_t GetWindowType(int32_t index) const;
    virtual void SetWindowType(int32_t type, int32_t index);
    virtual bool HasAveraging() const;
    virtual int32_t GetAveragesCount() const;
    virtual void SetAveragesCount(int32_t count);
    virtual bool HasValueAverageType() const;
    virtual int32_t GetValueAverageType() const;
    virtual void SetValueAverageType(int32_t type);
    virtual bool HasSpecAverageType() const;
    virtual int32_t GetSpecAverageType() const;
    virtual void SetSpecAverageType(int32_t type);
    virtual bool HasOverlap() const;
    virtual float GetOverlap() const;
    virtual void SetOverlap(float percent);
    virtual bool HasEnvFreqMax() const;
    virtual float GetEnvFreqMax() const;
    virtual void SetEnvFreqMax(float hz);
    virtual bool HasEnvFreqMin() const;
    virtual float GetEnvFreqMin() const;
    virtual void SetEnvFreqMin(float hz);
    virtual bool HasVfdFreqMin() const;
    virtual float GetVfdFreqMin() const;
    virtual void SetVfdFreqMin(float hz);
    virtual bool HasVfdFreqMax() const;
    virtual float GetVfdFreqMax() const;
    virtual void SetVfdFreqMax(float hz);
    // Input codes: 0 none, 1 to 6 the sensors of the measuring point, 7 and above a plain
    // channel number. Channel 0 is input A, channel 1 input B of the two-input types.
    virtual bool HasInput() const;
    virtual bool HasInputPair() const;
    virtual int32_t GetInput(int32_t channel) const;
    virtual void SetInput(int32_t input, int32_t channel);
    // 1 a fixed frequency, 2 an order. An unset selector is first stored as order 1.
    virtual bool HasFrequencyType() const;
    virtual int32_t GetFrequencyType();
    virtual bool HasResolution() const;
    virtual int32_t GetResolutionCode() const;
    virtual int32_t GetResolutionFactor() const;
    virtual void SetResolutionFactor(int32_t factor);
    virtual bool HasOrderSet() const;
    virtual int32_t GetOrderSet() const;
    virtual void SetOrderSet(int32_t orderSet);
    // Sampling frequency of the low-speed bearing method.
    virtual bool HasVornicFs() const;
    virtual float GetVornicFs() const;
    virtual void SetVornicFs(float hz);
    virtual bool HasRecordFs() const;
    virtual int32_t GetRecordFs() const;
    virtual void SetRecordFs(int32_t hz);
    // Types 7, 8, 29, 36, 37, 38, 49 and 50.
    virtual bool HasSpectrumOptions() const;
    // A signed selector: above 0 a frequency in Hz, below 0 the order of its magnitude; unset
    // reads -1 (order 1).
    virtual bool HasFrequencyValue() const;
    virtual double GetFrequencyValue() const;
    virtual void SetFrequencyValue(double selector);
    virtual bool HasFrfResultType() const;
    virtual int32_t GetFrfResultType() const;
    virtual void SetFrfResultType(int32_t type);
    virtual bool HasFreqWeighting() const;
    virtual int32_t GetFreqWeighting() const;
    virtual void SetFreqWeighting(int32_t weighting);
    virtual bool HasOctaveRange() const;
    virtual int32_t GetOctaveRange() const;
    virtual void SetOctaveRange(int32_t range);
    virtual bool HasOctaveResolution() const;
    virtual int32_t GetOctaveResolution() const;
    virtual void SetOctaveResolution(int32_t resolution);
    // Only 1 (linear) and 2 (peak hold) are stored.
    virtual bool HasOctaveAverageType() const;
    virtual int32_t GetOctaveAverageType() const;
    virtual void SetOctaveAverageType(int32_t type);
    virtual bool IsDensityCell() const;
    // Types 1 to 8, 11, 24, 26, 28, 29, 33, 34, 36 to 38 and 45 to 50.
    virtual bool HasMeasurementOptions() const;

    // The names the rest of the program knows these parameters by.
    bool HasOrderCount() const { return HasOrders(); }
    int32_t GetOrderCount() const { return GetOrders(); }
    void SetOrderCount(int32_t orders) { SetOrders(orders); }
    bool HasExtraFreq() const { return HasSamplingFreq(); }
    float GetExtraFreq() const { return GetSamplingFreq(); }
    void SetExtraFreq(float hz) { SetSamplingFreq(hz); }
    bool HasDelvanFreqLow() const { return HasDelvanVelFmin(); }
    float GetDelvanFreqLow() const { return GetDelvanVelFmin(); }
    void SetDelvanFreqLow(float hz) { SetDelvanVelFmin(hz); }
    bool HasDelvanFreqHigh() const { return HasDelvanAccFmin(); }
    float GetDelvanFreqHigh() const { return GetDelvanAccFmin(); }
    void SetDelvanFreqHigh(float hz) { SetDelvanAccFmin(hz); }
    bool HasTrigThreshold() const { return HasTachoTrigLevel(); }
    float GetTrigThreshold() const { return GetTachoTrigLevel(); }
    void SetTrigThreshold(float volts) { SetTachoTrigLevel(volts); }
    bool HasInputChannel() const { return HasBinaryInput(); }
    int32_t GetInputChannel() const { return GetBinaryInput(); }
    void SetInputChannel(int32_t input) { SetBinaryInput(input); }
    bool HasDetectType2() const { return HasAuxDetectType(); }
    int32_t GetDetectType2() const { return GetAuxDetectType(); }
    void SetDetectType2(int32_t type) { SetAuxDetectType(type); }
    bool HasBearingFreqMin() const { return HasVfdFreqMin(); }
    float GetBearingFreqMin() const { return GetVfdFreqMin(); }
    void SetBearingFreqMin(float hz) { SetVfdFreqMin(hz); }
    bool HasBearingFreqMax() const { return HasVfdFreqMax(); }
    float GetBearingFreqMax() const { return GetVfdFreqMax(); }
    void SetBearingFreqMax(float hz) { SetVfdFreqMax(hz); }
    bool HasOneSensorPosition() const { return HasInput(); }
    bool HasTwoSensorPositions() const { return HasInputPair(); }
    int32_t GetSensorPosition(int32_t channel) const { return GetInput(channel); }
    void SetSensorPosition(int32_t input, int32_t channel) { SetInput(input, channel); }
    bool HasResolutionMode() const { return HasResolution(); }
    int32_t GetResolutionMode() const { return GetResolutionCode(); }
    bool HasOrderSetting() const { return HasOrderSet(); }
    int32_t GetOrderSetting() const { return GetOrderSet(); }
    void SetOrderSetting(int32_t orderSet) { SetOrderSet(orderSet); }
    bool HasVornicFreq() const { return HasVornicFs(); }
    float GetVornicFreq() const { return GetVornicFs(); }
    void SetVornicFreq(float hz) { SetVornicFs(hz); }
    bool HasSampleRate() const { return HasRecordFs(); }
    int32_t GetSampleRate() const { return GetRecordFs(); }
    void SetSampleRate(int32_t hz) { SetRecordFs(hz); }
    bool HasFRespSetting() const { return HasFrfResultType(); }
    int32_t GetFRespSetting() const { return GetFrfResultType(); }
    void SetFRespSetting(int32_t type) { SetFrfResultType(type); }
    bool HasLevelSettingA() const { return HasFreqWeighting(); }
    int32_t GetLevelSettingA() const { return GetFreqWeighting(); }
    void SetLevelSettingA(int32_t weighting) { SetFreqWeighting(weighting); }
    bool HasLevelSettingB() const { return HasOctaveRange(); }
    int32_t GetLevelSettingB() const { return GetOctaveRange(); }
    void SetLevelSettingB(int32_t range) { SetOctaveRange(range); }
    bool HasLevelSettingC() const { return HasOctaveResolution(); }
    int32_t GetLevelSettingC() const { return GetOctaveResolution(); }
    void SetLevelSettingC(int32_t resolution) { SetOctaveResolution(resolution); }
    bool HasLevelSettingD() const { return HasOctaveAverageType(); }
    int32_t GetLevelSettingD() const { return GetOctaveAverageType(); }
    void SetLevelSettingD(int32_t type) { SetOctaveAverageType(type); }

    // The AC (which 1) or DC (which 0) switch of recording channel 0 to 3 of a recording cell;
    // false and nothing changed for another channel or another cell.
    static bool SetChannelFlag(CDataCell* cell, int32_t channel, int32_t which, bool on);
    // --- End of acquisition parameters ---

    // --- Parameter XML, display and attachment XML, limit packs (DataCellXml.cpp) ---
    // Applies the XML columns of a stored row (GraphView, Labels, Bands, Limits, XmlParams).
    void ApplyXmlColumnsFromRow(const CellRec& row);
    // Writes the cell's XML texts into the row's XML columns.
    void FillXmlColumnsOfRow(CellRec& row) const;
    // --- End of parameter XML ---

protected:
    MeasParamBlock m_MeasParams{};
    SYSTEMTIME m_LastMeasured{};
    SYSTEMTIME m_Modified{};
    int32_t m_DbFlags = 0;
    std::map<int32_t, DynRecordIndexEntry> m_RecordIndex;
    bool m_bIndexLoaded = false;
    std::recursive_mutex m_RecordLock;
};
