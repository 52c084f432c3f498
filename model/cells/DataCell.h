#pragma once

#include "core/k220/PhysicalUnit.h"
#include "database/DbRecords.h"
#include "model/alarms/LimitThresholds.h"
#include "model/cells/CellBinaries.h"
#include "model/cells/CellXml.h"
#include "model/cells/CurrentValueCache.h"
#include "model/cells/LimitPacks.h"
#include "model/cells/MeasParamBlock.h"
#include "model/tree/TreeItem.h"
#include "platform/WinTime.h"

#include <QByteArray>
#include <QString>

#include <json/value.h>

#include <atomic>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class BandsXml;
class CBranch;
class IOnlineUnit;
class Labels;
class RefSpec;
class XML_Node;
struct GraphMarkRec;
struct RecordPreview;
struct RecordingRec;
struct TreeNoteRec;
namespace k220 {
struct RecordHeader;
}
class XmlRegulator;
struct AdvisorRecordSelection;
class CDataCellDynamic;
struct DelvanResults;
class IActionProgressObj;
struct CsvExportRange;
struct CopyDataSelection;
struct MoveDataSelection;
struct LimitThresholdSet;
struct MeasValue;
struct SpeedRequest;

// A SYSTEMTIME in one word, so that a cell's modified time can be shared between threads.
constexpr uint64_t PackSystemTime(const SYSTEMTIME& t) {
    return uint64_t(t.wYear) << 48 | uint64_t(t.wMonth & 0x1f) << 43 | uint64_t(t.wDayOfWeek & 0x7) << 40 |
           uint64_t(t.wDay & 0x3f) << 34 | uint64_t(t.wHour & 0x3f) << 28 | uint64_t(t.wMinute & 0x7f) << 21 |
           uint64_t(t.wSecond & 0x7f) << 14 | uint64_t(t.wMilliseconds & 0x3fff);
}
constexpr SYSTEMTIME UnpackSystemTime(uint64_t v) {
    SYSTEMTIME t;
    t.wYear = uint16_t(v >> 48);
    t.wMonth = uint16_t(v >> 43 & 0x1f);
    t.wDayOfWeek = uint16_t(v >> 40 & 0x7);
    t.wDay = uint16_t(v >> 34 & 0x3f);
    t.wHour = uint16_t(v >> 28 & 0x3f);
    t.wMinute = uint16_t(v >> 21 & 0x7f);
    t.wSecond = uint16_t(v >> 14 & 0x7f);
    t.wMilliseconds = uint16_t(v & 0x3fff);
    return t;
}

// A failure a cell operation hands to its caller: a code and a text.
class OrvexException : public std::exception {
public:
    OrvexException(int64_t code, QString text)
        : m_Code(code), m_Text(std::move(text)), m_Utf8(m_Text.toUtf8()) {}
    const char* what() const noexcept override { return m_Utf8.constData(); }
    int64_t GetCode() const { return m_Code; }
    const QString& GetText() const { return m_Text; }

private:
    int64_t m_Code;
    QString m_Text;
    QByteArray m_Utf8;
};

// The base of the data cells, the leaves of the machine tree. A leaf class fixes the type code
// and its parameter record; the branches answer for their kind of stored data.
class CDataCell : public I_DB_TreeItem {
public:
    // A new cell under the parent (not yet among its children and not stored): id -1, sort id
    // after the parent's last child, the program's defaults for interval and route.
    CDataCell(I_Db* db, I_TreeItem* parent);
    // A cell from its stored row; the leaf then takes its parameter record from the row.
    CDataCell(I_Db* db, const CellRec& row);
    ~CDataCell() override;

    // --- Tree item ---
    int32_t GetItemKind() const override { return TREE_ITEM_DATA_CELL; }
    bool GetShortName(QString& out) const override;
    QString GetIgnoredInheritedBands() const override { return m_IgnrInhBands; }
    void SetIgnoredInheritedBands(const QString& text) override { m_IgnrInhBands = text; }
    // The cell's own bands (branch id -1).
    void GetBands(std::vector<std::unique_ptr<BandXml>>& out, bool withIgnored) const override;
    BandsXml* GetBandsCopy() const override;
    void SetBands(const std::vector<std::unique_ptr<BandXml>>& bands) override;
    void SetBandsXml(const BandsXml& bands) override;
    // Writes the cell row through the database.
    bool InsertIntoDb() override;
    // Deletes the row and all data of the cell through the database; the object is gone on
    // success.
    bool DeleteFromDb(I_InfoWnd* progress, double from, double to) override;
    // Bit 0 of the flags; false for a cell that is not stored.
    bool TestFlagRecursive() override;

    // Applies a stored row: the common columns, the XML columns and the parameter record.
    virtual void LoadFromDbRow(const CellRec& row);
    // The row as it is stored from the cell.
    void FillDbRow(CellRec& row) const;

    // A new copy of the cell's saving regulator, owned by the caller; null when the cell has
    // no parameter set or no regulator.
    virtual XmlRegulator* CloneRegulatorParams() { return CloneOwnRegulator(); }

    // --- Type and kind ---
    virtual int32_t GetDataType() const { return 0; }
    // Whether a route collector can measure the cell: the concrete measurement kinds; the
    // bases (type 0) and the kinds that hold no measurement answer false.
    virtual bool IsRouteMeasurable() const { return GetDataType() != 0; }
    // Whether the cell's limits can travel with an analyser route: the overall and single
    // value kinds, ultrasound and every spectrum kind.
    bool SupportsRouteLimits() const;
    virtual bool IsStatic() const { return false; }
    virtual bool IsSingleValue() const { return false; }
    virtual bool IsDynamic() const { return false; }
    virtual bool IsSpecType() const { return false; }
    virtual bool IsTimeType() const { return false; }
    virtual bool IsOrbit() const { return false; }
    // The measurement takes two channels, A and B.
    virtual bool IsTwoChannel() const;
    virtual bool IsOrderType() const { return false; }
    virtual bool IsFilteredOrbit() const { return false; }
    virtual bool IsAPS() const { return false; }
    virtual bool IsSMAX() const { return false; }
    virtual bool IsSMAXComplex() const { return false; }
    virtual bool IsVornic() const { return false; }
    virtual bool IsSpeed() const { return false; }
    virtual bool IsDC() const { return false; }
    virtual bool IsRecord() const { return false; }
    virtual bool IsCenterLine() const { return false; }
    virtual bool IsPhaseShift() const { return false; }
    virtual bool IsEnvelope() const { return false; }
    virtual bool IsDelvan() const { return false; }
    virtual bool IsBinType() const { return false; }
    virtual bool IsImage() const { return false; }
    virtual bool IsThermalImage() const { return false; }
    virtual bool IsBalancing() const { return false; }
    virtual bool IsText() const { return false; }
    virtual bool IsUltrasound() const { return false; }
    virtual bool IsEccentricity() const { return false; }
    virtual bool IsOctaveSpec() const { return false; }
    virtual bool IsBinaryInput() const { return false; }
    virtual bool IsDensityBranch() const { return false; }
    virtual bool IsDensity() const { return false; }
    virtual bool IsFreqResponse() const { return false; }
    // The cell as a dynamic cell; null for the other kinds.
    virtual CDataCellDynamic* AsDynamic() { return nullptr; }

    // --- Copies and merging ---
    // A new empty cell of the same leaf class under the parent, with the type's defaults; not
    // stored and not linked in. Null for the base and the branches, and when memory runs out.
    virtual CDataCell* CloneEmpty(I_Db* db, I_TreeItem* parent) const {
        (void)db;
        (void)parent;
        return nullptr;
    }
    // A copy of the cell for the parent in the database (not stored): the settings, with the
    // severity, labels and confirmation times only for a full copy; null when CloneEmpty fails.
    virtual CDataCell* CloneInto(I_Db* db, I_TreeItem* parent, bool withData);
    // A min-max record into the cell's database, id 0 or below for a new one (CellMinMax.cpp).
    bool StoreMinMaxRecord(int32_t& id, DynRecordHeader& hdr, const struct MinMaxLine* lines);
    // The settings of the type that a copy takes over from the source.
    virtual void CopySpecificSettingsFrom(CDataCell* source, bool withData) {
        (void)source;
        (void)withData;
    }
    virtual bool CanMergeData() const { return false; }
    // Called on the source: copies into the target the stored items of this cell that the target
    // lacks; with countOnly it only counts them. The base and the binary cells answer false with
    // count 0 (CellMerge.cpp).
    virtual bool MergeDataFrom(CDataCell* target, bool countOnly, int& count);
    // Copies into the target the notes of this cell that the target lacks.
    virtual bool MergeNotesFrom(CDataCell* target);

    // --- Descriptions ---
    // What the cell measures, for the condition advisor; always true.
    virtual bool GetMeasurementInfoJson(Json::Value& out);
    // The cell's data for the advisor, {"amplitude": []} for the leaves without a form of their
    // own; always true.
    virtual bool GetRecordJson(Json::Value& out, const AdvisorRecordSelection& selection);
    // A cloud measurement: it can describe itself and its "Cloud" switch is on (2).
    virtual bool IsCloudMeasurement() const;
    // Only the overall, demodulated overall, DC, speed, amplitude-and-phase and VFD bearing
    // values describe themselves to the cloud.
    virtual bool CanDescribeMeasurement() const { return false; }
    // The cloud measurement node: kind, acquisition parameters and alarm limits; always true.
    virtual bool GetMeasurementJson(Json::Value& out);
    // The readings of a cloud type, oldest first, at most maxCount; true when there is one.
    // Other cells answer false and leave the value as it was.
    virtual bool GetValuesJson(int32_t maxCount, Json::Value& out);
    virtual bool GetParametersJson(Json::Value& out);
    // An empty object for the leaves that are not static.
    virtual bool GetLimitsJson(Json::Value& out);
    // Always an empty object.
    virtual bool GetSavingConditionsJson(Json::Value& out);

    // --- Stored data ---
    virtual bool GetDataCount(uint64_t& count) {
        count = 0;
        return false;
    }
    // Due once the interval has passed since the last measurement; never for image, thermal
    // image and file cells.
    virtual bool IsMeasurementDue();
    // The cell holds stored data in the time range; the stored-data layer answers it.
    virtual bool HasDataInRange(const FILETIME& from, const FILETIME& to) {
        (void)from;
        (void)to;
        return false;
    }
    virtual bool HasDataInRangeEx(const FILETIME& from, const FILETIME& to) {
        (void)from;
        (void)to;
        return false;
    }
    // Each branch deletes in its own storage; non-zero on success, 0 from the base.
    virtual int DeleteAllData() { return 0; }
    // Every entry with from <= time <= to (program time).
    virtual int DeleteDataInRange(double from, double to) {
        (void)from;
        (void)to;
        return 0;
    }
    // Deletes the entries at positions 0, n, 2n ... of the branch's list order.
    virtual int DecimateData(uint32_t n) {
        (void)n;
        return 0;
    }
    virtual bool IsDataIndexCurrent() const { return false; }
    virtual bool LoadDataIndex(I_InfoWnd* progress, double from, double to) {
        (void)progress;
        (void)from;
        (void)to;
        return false;
    }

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
    // Kept in the parameter XML. The accumulation duration (seconds) of the density cells and
    // the min/max cells 36 to 39; -1 for the others.
    virtual bool HasAccumDuration() const;
    virtual int32_t GetAccumDuration() const;
    virtual void SetAccumDuration(int32_t seconds);
    // Bands per interval of the density cells; 5 for the others.
    virtual bool HasDensBands() const;
    virtual int32_t GetDensBandsPerInterval() const;
    virtual void SetDensBandsPerInterval(int32_t bands);
    // Interval ratio of the density cells (2 octaves, 10 decades); 2 for the others.
    virtual bool HasDensInterval() const;
    virtual int32_t GetDensInterval() const;
    virtual void SetDensInterval(int32_t ratio);
    // Types 1 to 8, 11, 24, 26, 28, 29, 33, 34, 36 to 38 and 45 to 50.
    virtual bool HasMeasurementOptions() const;
    // The export switches of the parameter XML: 2 on, any other value off; 0 without it.
    virtual int32_t GetStatExport() const;
    virtual void SetStatExport(int32_t value);
    virtual int32_t GetCsvExport() const;
    virtual void SetCsvExport(int32_t value);
    virtual int32_t GetCloudExport() const;
    virtual void SetCloudExport(int32_t value);

    // The cell whose measurement this one takes ("DstCellId"; a positive id); false without a
    // parameter XML.
    bool GetDstCellId(int32_t& id) const;
    // Presets the display unit of the cell's graph; nothing without display parameters.
    void SetViewUnit(const k220::PhysicalUnit& unit);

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
    // The channel-sensor position key of channel 0 or 1; 0 for other channels or none stored.
    int32_t GetChannelSensorKey(int32_t channel) const {
        return channel == 0 || channel == 1 ? GetInput(channel) : 0;
    }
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
    // Each column is read into a new record; a text the serialiser gives up on leaves that
    // record with what it read before the fault and reports one line to the error sink.
    void ApplyXmlColumnsFromRow(const CellRec& row);
    // Writes the cell's XML texts into the row's XML columns.
    void FillXmlColumnsOfRow(CellRec& row) const;
    // The same on the five texts.
    void ApplyXmlTexts(const CellXmlTexts& texts);
    // Without withGraphView the display record's text is left empty (the cell row's writers
    // do not store it).
    CellXmlTexts GetXmlTexts(bool withGraphView = true) const;

    // The cell's records; each exists from the construction on.
    XmlCellParams* GetParams() const { return m_pParams.get(); }
    GraphView* GetGraphView() const { return m_pGraphView.get(); }
    Labels* GetLabels() const { return m_pLabels.get(); }
    BandsXml* GetCellBands() const { return m_pCellBands.get(); }

    // Over the cell parameters.
    int32_t GetLoopNumber() const;
    int32_t GetRelayNumber() const;
    // False without parameters; else the threshold from the regulator's first minimum
    // (MachRunThld set) or ValMachRunThld, valid when there is one above 0.
    bool GetMachineRunThreshold(bool& valid, double& value) const;
    // A copy of the regulator the caller owns; null without one.
    XmlRegulator* CloneOwnRegulator() const;
    // 1 without a regulator.
    int32_t GetRegulatorSpecHighPass() const;
    // The default regulator of the cell's unit, then the cell is saved; answers the save.
    // False and nothing changed without a regulator.
    bool ResetRegulatorToDefault();
    // Makes another static cell the control of this cell's saving; the cell is not saved.
    bool SetSavingControlCell(CDataCell* control);
    int32_t GetViewDetectType(bool askDefault) const { return GetViewType(askDefault); }

    // The stored balancing files in time order, described by their BalInfoXml.
    bool ListBalancingFiles(std::vector<BalancingFileInfo>& files) const;
    // The bytes of one stored file; the caller frees them with delete[].
    bool ReadBalancingFileData(int itemId, uint8_t*& data, int& size) const;

    // --- Limit packs: every operation holds the limit lock for its whole run. Packs handed
    // out stay alive and unchanged after any replacement; changes publish a new list. ---
    void GetLimitPacks(std::vector<LimitsPackPtr>& out, bool all) const;
    void GetLimitPacksForBand(const QString& bandGuid, std::vector<LimitsPackPtr>& out, bool all) const;
    std::unique_ptr<LimPackVect> CloneLimitPacks() const;
    void CloneLimitPacksForBand(const QString& bandGuid, std::vector<std::unique_ptr<LimitsPack>>& out,
                                bool all) const;
    void SetLimitPacks(const LimPackVect& packs);
    // The cell takes the list's packs; the list is left empty without deleting them.
    void ReplaceLimitPacks(LimPackVect& packs);
    // Copies of the non-null packs.
    void SetLimitPacksFromList(const std::vector<const LimitsPack*>& packs);
    // The cell takes the non-null packs; the vector is left empty.
    void AdoptLimitPacks(std::vector<std::unique_ptr<LimitsPack>>& packs);
    // Drops the band's packs (with all false only its enabled ones), then copies the given.
    void ReplaceBandLimitPacks(const QString& bandGuid, const std::vector<const LimitsPack*>& packs,
                               bool all);
    bool HasActiveLimits() const;
    bool HasLimitPackForBand(const QString& bandGuid) const;
    bool HasLimitPackOfType(int32_t type) const;
    // The consecutive value bands of the cell's one threshold pack, bounds in RMS, each with
    // its severity level; empty unless the cell has exactly one pack, of the threshold type,
    // with one level more than limits. A band whose level the database lacks is left out.
    void GetLimitSeverityBands(std::vector<LimitSeverityBand>& out) const;
    // The level factor of the one pack; with none or several, the program's default factors
    // are stored and the default answered.
    double ReadPackLevelFactor(bool acc);
    // Into the one pack, or a new pack when there is none.
    void StorePackLevelFactor(double factor, bool acc);
    void SetLimitLevel(double factor) { StorePackLevelFactor(factor, false); }
    void SetLimitLevelAcc(double factor) { StorePackLevelFactor(factor, true); }
    // The zones of the one threshold pack, in r.m.s.; false when none came out.
    bool GetLimitZones(std::vector<LimitZone>& zones) const;
    // The thresholds of the enabled packs in the cell's unit; true when they fit their ids.
    bool BuildOwnLimitThresholds(LimitThresholdSet& out) const;
    bool GetActiveLimitLevels(LimitThresholdSet& out) const { return BuildOwnLimitThresholds(out); }
    // One evaluator per threshold pack that gives one; always true.
    bool BuildPackEvaluators(std::vector<PackEvaluator>& out) const;
    // Both level factors of a Delvan source cell.
    void CopyLevelFactorsFrom(CDataCell* source);
    std::recursive_mutex& GetLimitLock() const { return m_LimitLock; }

    // --- Bands, labels, machine-group limits and subtypes (CellBands.cpp, CellIsoLimits.cpp,
    // CellSubType.cpp) ---
    // A copy of the cell's own band with exactly that guid (letter case counts); null when none.
    std::unique_ptr<BandXml> FindBand(const QString& guid) const;
    // 1 when a band of the cell's own or one inherited from its branches is in force (the
    // inherited ones the cell ignores left out).
    int HasBands();
    // The bands in force: the ancestors' (the root's first), then the cell's own, without the
    // switched-off ones and those that the cell or a branch ignores.
    bool CollectEffectiveBands(std::vector<std::unique_ptr<BandXml>>& out);
    // The bands in force that have enabled packs, each with those packs at the same position;
    // a band without any is left out. False only when no band is in force at all.
    bool GetBandsWithLimits(std::vector<std::unique_ptr<BandXml>>& bands,
                            std::vector<std::vector<LimitsPackPtr>>& packs);
    bool BuildBandLimits(std::vector<std::unique_ptr<BandXml>>& bands,
                         std::vector<std::vector<LimitsPackPtr>>& packs) {
        return GetBandsWithLimits(bands, packs);
    }
    std::unique_ptr<Labels> CloneLabels() const;
    // A copy of the labels, or an empty list for null.
    void SetLabels(const Labels* labels);

    // The zone boundaries of the machine's ISO group and foundation with the alarm ids of the
    // four least severe levels, in the cell's unit as r.m.s.; false when the cell has no
    // machine, no usable group or unit, or fewer than four levels.
    bool GetMachineGroupLimits(LimitThresholdSet& out) const;
    // The same in the display unit and the display detection type.
    bool GetMachineGroupLimitsForView(LimitThresholdSet& out) const;
    // The least severe, the middle and the most severe level; false with fewer than three.
    bool GetDefaultAlarmStates(std::vector<SeverityRec>& out) const;
    static bool GetDefaultAlarmStatesOfDb(I_Db* db, std::vector<SeverityRec>& out);
    // An overall velocity cell measured 10 to 1000 Hz r.m.s. gets the machine-group pack as its
    // only pack; the cell is not saved.
    bool CreateIsoLimitPack();
    bool ApplyIso20816Limits() { return CreateIsoLimitPack(); }
    // The subtype's packs and bands with new guids, its route settings and online use; the
    // loop and relay stay. False, nothing changed, when the subtype cannot be read.
    bool ApplySubtype(int32_t subtypeId);
    // --- End of bands, labels, machine-group limits and subtypes ---

    // --- Position and display units (CellPosition.cpp, CellDisplay.cpp) ---
    // The cell's parent item.
    I_TreeItem* GetParentItem() const { return GetParent(); }
    // The nearest machine (branch type 2) above the cell; null when there is none.
    CBranch* GetMachine() const;
    // The nearest measuring point (branch type 3 to 5) above the cell; null when there is none.
    CBranch* GetMeasPoint() const;
    // The root of the cell's database tree; null without a database.
    I_DB_TreeItem* GetDbRootItem() const;
    // The online unit named by the nearest measuring point; null without such a point or unit.
    IOnlineUnit* GetPointSensor() const;
    // The product of the speed factors from the parent up to the machine; 1 when not reached.
    double GetSpeedFactorToMachine() const;
    // Shaft speed at the cell over the machine's reference speed; 1 when it cannot be formed.
    double GetSpeedRatioToMachine() const;
    // The same for the cell's machine (GetMachine) and that machine's tacho branch
    // (GetTachoBranchOfMachine) when the caller has them already.
    double GetSpeedRatioToMachine(CBranch* machine, CBranch* tacho) const;
    // The shaft speed at the cell in Hz: 0 for a speed of 0 or less, the parent's tree speed for
    // the no-speed value, else the machine speed times the ratio.
    double MachineSpeedToCellSpeed(double machineHz) const;
    // The first cell below the machine, in CollectCells order, with a machine-run threshold.
    CDataCell* FindMachineRunCell() const;
    // MachRunThld 0, ValMachRunThld the value or minus infinity; false without parameters.
    bool SetMachineRunThreshold(bool enabled, double value);

    // The display unit: ViewUnit, or with derive the preferred unit for the measured one.
    k220::PhysicalUnit GetViewUnit(bool derive) const;
    // ViewSpeedUnit, or with useDefault the preferred speed unit of the settings.
    k220::PhysicalUnit GetViewSpeedUnit(bool useDefault) const;
    // ViewDetectTp when set; otherwise 1 with askDefault and 0 without.
    virtual int32_t GetViewType(bool askDefault) const;
    // The display detection of the spectrum and order kinds (their GetDisplayDetectType; the
    // filtered orbit by the spectrum rule); 0 for the other kinds.
    int32_t GetAmplitudeDetection() const;
    // The detection type of an overall value cell (types 1, 2 and 3); 0 for the others.
    int32_t GetOverallDetectType() const;
    // The same for the tables that compare the detections of wide-band, manual and envelope cells.
    int32_t GetWidebandDetectType() const { return GetOverallDetectType(); }
    // The band of a static cell converted from Hz; a value that does not convert stays in Hz.
    bool GetFrequencyRangeIn(float& low, float& high, const k220::PhysicalUnit& unit) const;
    // The limit below the alarm id in the first pack, converted into the unit.
    bool GetAlarmLimitIn(int32_t alarmId, const k220::PhysicalUnit& unit, double& value) const;
    // The limit at which the level begins under the cell's alarm: the machine's zone boundary
    // for a machine-group pack, else that of the first pack; converted into the unit.
    bool GetLimitValue(int32_t severityId, const k220::PhysicalUnit& unit, double& value) const;
    // --- End of position and display units ---

    // --- Captions and parameter texts (CellTexts.cpp) ---
    // Built once for every leaf from the parameters its type has, in the catalogue's words and
    // with frequencies in the display unit; each answers true.
    // The parameter text of the tree and the tool tips.
    virtual bool GetParamsText(QString& text);
    // The short parameter text of the order analyses.
    virtual bool GetShortParamsText(QString& text);
    // The caption of graph windows and lists.
    virtual bool GetCaption(QString& text);
    // --- End of captions and parameter texts ---

    // --- New cells: default name, channel positions, templates (CellFactory.cpp) ---
    // The type's display text in upper case, each "+" a blank: OVERALL, AMPLITUDE PHASE.
    void SetDefaultName();
    // The input of the measuring point that channel 0 or 1 measures: 1 on a one-axis point,
    // 2 and 3 (A, B) on a two-axis point, 4 to 6 (X, Y, Z) on a three-axis point. Cells
    // without that channel answer 0 and ignore the setter.
    int32_t GetChannelPosition(int32_t index) const;
    void SetChannelPosition(int32_t position, int32_t index);
    bool HasChannel(int32_t index) const;
    // The template's parameter XML: limit packs, bands, route settings and online use; false,
    // nothing changed, when the template has none.
    bool ApplySubtypeParams(int32_t templateId);
    // --- End of new cells ---

    // --- Refresh and stored data as a whole (CellRefresh.cpp, CellStoredData.cpp) ---
    // Re-reads the row when another program changed it: 1 when the check ran or was skipped
    // (within 2000 ms of the last one, unless forced), 0 when a read failed.
    int RefreshIfModifiedInDb(int& changed, int force);
    // The same data type and exactly the same name.
    int IsSameCell(const CDataCell* other) const;
    // Drops the cached data, re-reads the row, keeps the given time, restarts the check tick
    // and refreshes the parent chain's severity; false when the row cannot be read.
    bool ReloadFromDb(const SYSTEMTIME& modified);
    bool ApplyModifiedFromDb(const SYSTEMTIME& modified) { return ReloadFromDb(modified); }
    // More than 2000 ms since the last check.
    bool IsRefreshDue() const;
    bool IsModifiedCheckDue() const { return IsRefreshDue(); }
    // The range tests in program time; the largest double and its negative are open ends.
    virtual bool HasDataInRangeMs(double from, double to, bool refresh) {
        (void)from;
        (void)to;
        (void)refresh;
        return false;
    }
    // 0 when the last-measured time is not set.
    double GetLastMeasuredMs() const;
    bool IsDueForRoute();
    bool ReadModifiedMs(double& ms);
    // Moves the confirmation into the backup and saves the row; false without parameters.
    virtual bool SetConfirmTime(double t);
    // The confirmation note (0 < t < DBL_MAX) or the removal note on the parent item.
    virtual bool WriteConfirmationNote(double t);
    virtual bool GetLastRecordId(int& id) {
        id = 0;
        return false;
    }
    bool GetStatTimeRange(double& firstMs, double& lastMs);
    bool GetDynTimeRange(double& firstMs, double& lastMs);
    bool GetLastDynRecordId(int& id);
    bool ReadDynDataBatch(std::map<int, DynRecordInfo>& batch);
    // Another cell given, of the same data type and with an equal unit.
    virtual bool IsDataCompatible(const CDataCell* other) const;
    // Whether the cell's graph window may show other cells beside it: not for fault-source,
    // orbit, recording, image, file, text and balancing cells.
    virtual bool CanShareGraph() const;
    // --- End of refresh and stored data as a whole ---

    // --- Static values, binary items, reference data and legacy data (CellStatics.cpp,
    // CellBinaries.cpp, CellReference.cpp, LegacyData.cpp) ---
    // Values by kind (1 days, 2 weeks, 3 months, 4 years, 5 count, 6 hours, 7 minutes) and n,
    // back from now (reference 1) or from the end of the stored data; false for a cell not
    // stored. The vector is emptied first.
    bool SelectStaticValues(std::vector<MeasValue>& values, uint32_t kind, int32_t n, int32_t reference);

    // Binary items. Each answers false without a database; lists are empty and true without items.
    bool LoadBinaryItemTimes(std::vector<BinaryItemTime>& out);
    bool LoadFileInfoList(std::vector<FileItemInfo>& out);
    bool LoadBinaryItemList(std::vector<ThermalItemInfo>& out);
    bool LoadImageInfoList(std::vector<ImageItemInfo>& out);
    bool LoadImageInfo(int32_t itemId, ImageItemInfo& out);
    bool LoadFirstImageInfo(ImageItemInfo& out);
    // The layers that have a picture or temperatures; false (no layers) for a malformed item.
    bool LoadThermalLayers(const ThermalItemInfo& info, std::vector<ThermalLayer>& out);
    // The first item's bytes as UTF-16LE; true with the text unchanged without items.
    bool LoadTextItem(QString& text);
    // Text items: the text as a new item at the time (UTF-16LE, no terminator).
    bool SaveTextItem(const QString& text, double timeMs);
    // Reads the whole file (at most 100000000 bytes); read errors go to the error sink.
    bool AddFileItem(FileItemInfo& info, const QString& path);
    // Needs the registered picture codec; the new id is not handed back.
    bool AddImageFile(const ImageItemInfo& info, const QString& path, bool resize);
    // Consumes the layers; an empty list stores nothing and is true.
    bool SaveThermalImage(ThermalItemInfo& info, std::vector<ThermalLayer>& layers);
    bool SaveItemDataToFile(int32_t itemId, const QString& path);
    // The extension must be "png", "jpg" or "bmp" exactly; needs the registered picture codec.
    bool ExportImageItem(int32_t itemId, const QString& path);
    bool UpdateImageInfo(const ImageItemInfo& info);
    bool UpdateFileInfo(const FileItemInfo& info);
    // The items of the text and thermal image windows.
    bool ListBinaryItems(std::vector<BinaryItemTime>& out) { return LoadBinaryItemTimes(out); }
    // The item's bytes as UTF-16LE; false when it cannot be read.
    bool ReadTextItem(int32_t itemId, QString& text);
    // The text into the item, keeping its id and time (item id -1: a new item of the cell),
    // then the has-data flag from the number of items. False for a cell id below 1.
    bool SaveTextItem(const BinaryItemTime& item, const QString& text);
    // The layers of a thermal item: name, kelvin temperatures row by row (kept only when
    // there are width x height of them) and the picture bytes.
    bool LoadThermalImages(const ThermalItemInfo& info, std::vector<ThermalLayer>& out) {
        return LoadThermalLayers(info, out);
    }

    // Reference data and other row data.
    // Only a blob of whole 64-byte records gives values. none, when given, is set when the row
    // holds no reference: a false answer without it is a reference that could not be read.
    bool LoadRefValues(std::vector<MeasValue>& values, bool* none = nullptr);
    bool SaveRefValues(const std::vector<MeasValue>& values);
    // False and no node for a cell not stored, an empty blob, or a blob that does not inflate
    // to a "RefSpec" element; missing items keep their defaults. none as for LoadRefValues.
    bool LoadRefSpec(std::unique_ptr<RefSpec>& out, bool* none = nullptr);
    bool SaveRefXml(const XML_Node& node);
    bool SaveGraphView();
    bool WriteLastValueSeverity(int32_t severityId);
    bool ReadNotes(std::vector<TreeNoteRec>& notes);
    bool SaveNote(int32_t noteId, const SYSTEMTIME& time, const QString& text);
    bool ReadSignalRecordHeader(int32_t recordId, k220::RecordHeader& header);
    bool ReadSignalRecordPreview(int32_t recordId, RecordPreview& preview);
    bool GetSignalRecordList(std::vector<RecordingRec>& list);

    // Legacy data of older databases; each answers non-zero on success.
    virtual int ConvertGraphMarksToLabels();
    int ConvertMarksToUserLabels() { return ConvertGraphMarksToLabels(); }
    // The reference blob as legacy records, rewritten as values; a short blob is success.
    int ConvertLegacyRefValues();
    // Band map: legacy band id to the guid of the band that replaced it. The converted packs
    // are added to the cell's packs and the cell is saved.
    int ConvertLegacyLimitGroups(const std::map<int32_t, QString>* bandMap);
    // The used thresholds and one alarm id per interval between them; non-zero on success.
    int BuildPackFromLimitGroup(I_Db* db, const LimitGroupRec* group,
                                const std::vector<LimitLevelRec>* levels, std::vector<double>* limits,
                                std::vector<int32_t>* alarmIds);
    // --- End of static values, binary items, reference data and legacy data ---

    // --- Advisor and cloud descriptions (CellAdvisorJson.cpp, CellCloudJson.cpp) ---
    // The cell's node of the advisor's tree: "name", "tree_item_type", "params", "data".
    void ToAdvisorJson(Json::Value& out, const AdvisorRecordSelection& selection);
    // The members "type" to "limits" of the cloud measurement node.
    void WriteMeasurementNodeJson(Json::Value& node);
    // --- End of advisor and cloud descriptions ---

    // --- Online settings and the current value (CellOnline.cpp, CurrentValueCacheCell.cpp) ---
    // Online settings. "The four kinds" are the cells for which IsSingleValue, IsDelvan, IsAPS
    // or IsOrderType holds; "the unit" is the online unit of the cell's measuring point.
    // For a cell of the four kinds with parameters and a unit: name = CustomOpcName; true only
    // under a T516 or T600 unit, whose tags carry the custom name.
    bool GetCustomOpcName(QString& name) const;
    // Under a T516 or T600 unit only; false and nothing changed otherwise.
    bool SetCustomOpcName(const QString& name);
    // "%03d_%s" of the id and the custom name, for a cell of the four kinds with parameters, a
    // unit of any type and a custom name; false and empty otherwise.
    bool GetOpcTagName(QString& name) const;
    // OPC_K and OPC_Q, with exactly one OPC line.
    bool GetOpcScale(double& factor, double& offset) const;
    // The line's text, with exactly one OPC line and that of type 1.
    bool GetSingleOpcLineName(QString& line) const;
    // Under an OPC DA unit (types 5 and 6), or an OPC UA unit (types 2 and 7) while
    // "OPCPeakRemoveOnUA" is on.
    bool GetOpcPeakFilter(bool& enabled, int32_t& timeoutSec) const;
    // The same rule: the stored filter code (1 none, 2 remove peak) and its time-out.
    bool GetOpcDaFilter(int32_t& filter, int32_t& timeoutSec) const;
    // Saving controlled by another cell; false without parameters.
    bool GetSavingControl(int32_t& controlCellId, double& from, double& to, int32_t& saveType,
                          int32_t& alarm) const;
    bool GetControlSettings(int32_t& controlCellId, double& from, double& to, int32_t& saveType,
                            int32_t& alarm) const {
        return GetSavingControl(controlCellId, from, to, saveType, alarm);
    }
    bool GetDestinationCellId(int32_t& id) const { return GetDstCellId(id); }
    bool GetOpcTag(QString& line) const { return GetSingleOpcLineName(line); }
    CDataCell* FindMachineRunControlCell() const { return FindMachineRunCell(); }
    bool HasQuantifierType() const { return HasQuantifier(); }
    int32_t GetQuantifierType() const { return GetRegulatorQuantifierType(); }
    // The relay element's settings.
    int32_t GetRelayToAlarmDelay() const;
    int32_t GetRelayToDealarmDelay() const;
    bool IsRelayLatched() const;
    int32_t GetRelayLogicalFunction() const;
    bool IsRelayLowerStateZero() const;
    // Only the octave spectrum saves its readings through a quantifier.
    virtual bool HasQuantifier() const { return false; }
    virtual int32_t GetDefaultQuantifierType() const { return 0; }
    // The regulator's quantifier, its default when 0; 0 for a cell without a quantifier.
    virtual int32_t GetRegulatorQuantifierType() const;
    // The quantifier codes a cell offers: 1 and 2 for a cell with a quantifier, none else.
    void GetQuantifierTypes(std::vector<int32_t>& types) const;
    // The "Cloud" switch (1 or 2) of a cell that can describe itself to the cloud, 5 for one
    // that cannot; 0 when the switch is off or there are no parameters.
    int32_t GetCloudExportState() const;

    // The current value an online unit delivered and the measure-now waiters.
    // A record (header and sample items, or a static cell's MeasValue); wakes and removes the
    // waiters. False (status 11, no data, the waiters kept) when it cannot be kept.
    bool SetCurrentRecord(int32_t status, const DynRecordHeader& hdr, const k220::PhysicalUnit& unit,
                          const uint8_t* samples, int32_t length);
    // A status with its text, stamped now; a status other than 0 wakes and removes the waiters.
    void SetCurrentStatus(int32_t status, const QString& text, const k220::PhysicalUnit& unit);
    void ClearCurrentValue();
    // A copy of the current value; false while there is none.
    bool GetCurrentValue(CellCurrentValue& copy) const;
    static void ReleaseCurrentValueCopy(CellCurrentValue& copy) { ::ReleaseCurrentValueCopy(copy); }
    // The time of the last status in program time; false while there is no value.
    bool GetCurrentValueTime(double& ms) const;
    // When the cell's data last changed, in program time, as the database keeps it; false
    // when the database gives none.
    bool ReadModifiedTime(double& ms);
    // Registers the callback while the cell's unit is enabled and connected; false, and the
    // callback dropped, otherwise. Each waiter is called once, after the locks are released.
    bool AddMeasureNowWaiter(MeasureNowCallback callback, uint64_t& waiterId);
    // Nothing when another cell holds the id.
    void RemoveMeasureNowWaiter(uint64_t waiterId);
    bool HasMeasureNowWaiters() const;

    // The names the database layer and the views know these by.
    bool AddMeasureNowListener(MeasureNowCallback callback, uint64_t& handle) {
        return AddMeasureNowWaiter(std::move(callback), handle);
    }
    void RemoveMeasureNowListener(uint64_t handle) { RemoveMeasureNowWaiter(handle); }
    bool HasMeasureNowListeners() const { return HasMeasureNowWaiters(); }
    bool SetMeasureNowResult(int32_t status, const DynRecordHeader& hdr, const k220::PhysicalUnit& unit,
                             const uint8_t* payload, int32_t size) {
        return SetCurrentRecord(status, hdr, unit, payload, size);
    }
    bool SetLastMeasurement(int32_t status, const DynRecordHeader& hdr, const k220::PhysicalUnit& unit,
                            const uint8_t* payload, int32_t size) {
        return SetCurrentRecord(status, hdr, unit, payload, size);
    }
    bool GetMeasureNowState(CellCurrentValue& copy) const { return GetCurrentValue(copy); }
    void ClearMeasureNowResult() { ClearCurrentValue(); }

private:
    CCurrentValueCache m_CurrentValue;

public:
    // --- End of online settings and the current value ---

    // --- Filling gaps (CellGapFill.cpp) ---
    // Wherever two consecutive stored readings lie more than interval × (1 + tolerance) apart
    // (program time, ms), generated readings are stored at steps of the interval, for as long
    // as the last one added lies at least that far from the next stored one. The third
    // argument is not used. True when the data were processed; false when the cell has no such
    // data, fewer than two readings, or a write failed (what was stored before stays). The
    // base answers false and changes nothing.
    virtual bool FillDataGaps(double intervalMs, double tolerance, int reserved);
    // --- End of filling gaps ---

    // --- Cloning, pasting settings and deleting binary items (CellClone.cpp, CellDelete.cpp) ---
    // Limit packs of a static cell of the same display unit and data type; non-zero when copied.
    int CopyLimitPacksFrom(CDataCell* source);
    // The reference spectrum of the source, converted into the receiver's unit, written as the
    // receiver's reference: 1 when written, -1 when the write failed, kRefSourceNotRead when the
    // source's reference could not be read (or is no reference), 0 when nothing was to be copied,
    // kRefUnitNotConverted when the source's measured unit does not convert into the receiver's.
    // A source without a reference, or of another display unit or data type, gives 0; every
    // answer but 1 leaves the receiver's reference as it was.
    int CopyRefSpecFrom(CDataCell* source);
    static constexpr int kRefUnitNotConverted = -2;
    static constexpr int kRefSourceNotRead = -3;
    // The reference values of a static source, converted into the receiver's unit: 1 when
    // written, -1 when the write failed, kRefSourceNotRead when the source's reference could not
    // be read, 0 for a source without reference values, kRefUnitNotConverted when the source's
    // measured unit does not convert into the receiver's.
    int CopyRefValuesFrom(CDataCell* source);
    // Removes the cell's own bands with that guid; 0 only for an empty text.
    int RemoveBandByGuid(const QString& guid);
    // Removes the packs of the band and saves the row when any went; 0 when a removal failed.
    int RemoveLimitPacksOfBand(const QString& guid);
    // Deletes one binary item of a stored cell, then sets the has-data flag from the count left.
    int DeleteBinaryItem(int32_t itemId);
    int DeleteBinaryItem(const int32_t* itemId) { return itemId ? DeleteBinaryItem(*itemId) : 0; }
    // --- End of cloning, pasting settings and deleting binary items ---

    // --- Evaluation of stored data (CellEvaluation.cpp) ---
    // Puts a speed into stored records or values and evaluates them again; the recording and
    // binary cells do nothing and answer true, the base answers false.
    virtual bool SetStoredSpeeds(const SpeedRequest& request, I_InfoWnd* progress, double from, double to);
    bool SetStoredSpeed(const SpeedRequest& r, I_InfoWnd* p, double from, double to) {
        return SetStoredSpeeds(r, p, from, to);
    }
    bool AssignSpeed(const SpeedRequest& r, I_InfoWnd* p, double from, double to) {
        return SetStoredSpeeds(r, p, from, to);
    }
    bool AssignSpeedToStoredValues(const SpeedRequest& r, I_InfoWnd* p, double from, double to) {
        return SetStoredSpeeds(r, p, from, to);
    }
    // Clears the severities of the stored data before a new evaluation. The base: the cell's
    // severity -1, progress to `to`, false.
    virtual bool ResetStoredSeverities(I_InfoWnd* progress, double from, double to);
    bool ResetAlarmStates(I_InfoWnd* p, double from, double to) { return ResetStoredSeverities(p, from, to); }
    bool ResetSeverities(I_InfoWnd* p, double from, double to) { return ResetStoredSeverities(p, from, to); }
    bool ResetAlarms(I_InfoWnd* p, double from, double to) { return ResetStoredSeverities(p, from, to); }
    bool ResetStoredValueStates(I_InfoWnd* p, double from, double to) {
        return ResetStoredSeverities(p, from, to);
    }
    // The row's MaxSeverityId into id and the cell's severity; false without database or read.
    bool ReadMaxSeverity(int32_t& id);
    // Writes the id into the row and, on success, makes it the cell's severity.
    bool WriteMaxSeverity(int32_t id);
    bool ReadLastValueSeverity(int32_t& id);
    // The severity level of the main component of a value of type 1, 2 or 4 under the set;
    // non-zero when the alarm id and its level were both found.
    int FindValueSeverity(const LimitThresholdSet& set, const MeasValue& value, SeverityRec& out);
    // When the parent is a branch, its severity and its ancestors' follow the children's.
    void RefreshParentSeverity();
    // --- End of evaluation of stored data ---

    // --- The database window's commands on cells (CellCommandOps.cpp) ---
    // The cell's confirmation note (or removal note for t 0) on its parent.
    bool WriteConfirmNote(double t) override { return WriteConfirmationNote(t); }
    // Makes the control cell condition this cell's collection, in memory: false, nothing
    // changed, when the control cell is this cell (same id), is no static cell, or either
    // cell has no parameter XML.
    bool SetMachineCondition(CDataCell* control);
    // --- End of the database window's commands on cells ---

protected:
    static std::shared_ptr<XmlCellParams> NewCellParams();
    static std::shared_ptr<GraphView> NewGraphView();
    static std::shared_ptr<Labels> NewLabels();
    static std::shared_ptr<BandsXml> NewCellBands();
    static std::shared_ptr<const LimPackVect> NewLimitPacks();
    // Publishes a new pack list; under the limit lock.
    void PublishLimitPacks(std::shared_ptr<const LimPackVect> packs);

    std::shared_ptr<XmlCellParams> m_pParams = NewCellParams();
    std::shared_ptr<GraphView> m_pGraphView = NewGraphView();
    std::shared_ptr<Labels> m_pLabels = NewLabels();
    std::shared_ptr<BandsXml> m_pCellBands = NewCellBands();
    std::shared_ptr<const LimPackVect> m_pLimits = NewLimitPacks(); // replaced whole, never changed
    mutable std::recursive_mutex m_LimitLock;

public:
    // --- End of parameter XML ---

    // --- Evaluation, copies and small queries ---
    // Copies the selected stored data into a stored cell of the same data type; the progress
    // runs from `from` to `to`. Non-zero on success; 0 from the base.
    virtual int CopyDataTo(CDataCell* target, const CopyDataSelection* selection, I_InfoWnd* progress,
                           double from, double to) {
        (void)target;
        (void)selection;
        (void)progress;
        (void)from;
        (void)to;
        return 0;
    }
    // Evaluates all stored data, stores the severities of records and values, sets the cell's
    // severity, refreshes the parent branch and saves the row. The base (binary cells,
    // recordings and the dynamic types without alarms): severity -1, progress to `to`, the row
    // saved, false.
    virtual bool EvaluateAlarms(I_InfoWnd* progress, double from, double to);
    // EvaluateStoredData, the parent branch refreshed, the row saved, progress to `to`; true.
    virtual bool EvaluateAndSave(I_InfoWnd* progress, double from, double to);
    // The unit is neither undefined nor a free text.
    virtual bool HasConvertibleUnit() const;
    // Nothing is cached by the base.
    virtual void ResetDataCache(int mask) { (void)mask; }
    SYSTEMTIME GetModified() const { return UnpackSystemTime(m_Modified.load()); }
    void SetModified(const SYSTEMTIME& t) { m_Modified.store(PackSystemTime(t)); }
    virtual bool EvaluateStoredData(I_InfoWnd* progress, double from, double to) {
        (void)progress;
        (void)from;
        (void)to;
        return false;
    }
    // Online units may measure the cell.
    virtual bool SupportsOnline() const { return true; }
    virtual bool IsNotAccumulating() const { return !HasAccumDuration(); }
    // The default regulator of the cell's unit, then the cell is saved; answers the save.
    virtual bool SetDefaultRegulator() { return ResetRegulatorToDefault(); }
    virtual void GetOctaveBandList(std::vector<int32_t>& bands) const { bands.clear(); }
    // The estimated stored bytes of one record; false for a cell whose records cannot be sized.
    virtual bool EstimateRecordSize(int64_t& bytes, bool packed) {
        (void)packed;
        bytes = 0;
        return false;
    }
    virtual bool ImportCsv(const QString& path) {
        (void)path;
        return false;
    }
    // Writes the cell's values or records in the range as CSV files under the folder; 1 or 0
    // (model/cells/csv). `count` gets the number of values or records selected. Cells that
    // cannot be exported write nothing and answer 0.
    virtual int ExportCsv(QString folder, const CsvExportRange& range, IActionProgressObj* progress,
                          float progressFrom, float progressTo, uint32_t& count) {
        (void)folder;
        (void)range;
        (void)progress;
        (void)progressFrom;
        (void)progressTo;
        count = 0;
        return 0;
    }
    // The confirmation times of the cell parameters; 0 without them.
    double GetConfirmTime() const override;
    virtual double GetConfirmTimeBackup() const;
    // The cell takes part in online collection; 0 without parameters, where setting fails.
    virtual int32_t GetEnableInOnline() const;
    virtual bool SetEnableInOnline(int32_t enable);
    // Trigger by button; 1 without parameters, where setting does nothing.
    virtual int32_t GetButtonTrig() const;
    virtual void SetButtonTrig(int32_t trigger);
    virtual bool CanExportCsv() const { return false; }
    // Moves (copies, converting units) the selected data into a cell of the same branch and data
    // type; non-zero on success, 0 from the base.
    virtual int MoveDataTo(CDataCell* target, const MoveDataSelection* selection, I_InfoWnd* progress,
                           double from, double to) {
        (void)target;
        (void)selection;
        (void)progress;
        (void)from;
        (void)to;
        return 0;
    }

    // --- Values the database layer asks of every cell ---
    // The level factors of the one limit pack; with none or several the program's default
    // factors are stored in the packs and the default answered.
    virtual double GetLimitLevel() { return ReadPackLevelFactor(false); }
    virtual double GetLimitLevelAcc() { return ReadPackLevelFactor(true); }
    // Sets the severities of the values by the cell's first limit pack (machine group, own
    // thresholds or the speed curve); other packs and no pack change nothing. 1.
    virtual int AssignValueSeverities(std::vector<MeasValue>& values);
    int EvaluateValueSeverities(std::vector<MeasValue>& values) { return AssignValueSeverities(values); }
    // The thresholds of the enabled packs in the cell's unit; static and ultrasound cells only.
    virtual bool GetLimitThresholds(LimitThresholdSet& out) const {
        (void)out;
        return false;
    }
    bool GetOwnThresholds(LimitThresholdSet& out) const { return GetLimitThresholds(out); }
    bool GetRouteLimitValues(LimitThresholdSet& out) const { return GetLimitThresholds(out); }

    // --- Row members ---
    int32_t GetSubType() const { return m_SubType; }
    void SetSubType(int32_t subType) { m_SubType = subType; }
    int32_t GetIntervalType() const { return m_IntervalType; }
    void SetIntervalType(int32_t type) { m_IntervalType = type; }
    int32_t GetInterval() const { return m_Interval; }
    void SetInterval(int32_t interval) { m_Interval = interval; }
    int32_t GetToRoute() const { return m_ToRoute; }
    void SetToRoute(int32_t toRoute) { m_ToRoute = toRoute; }
    int32_t GetRouteEntry() const { return m_RouteEntry; }
    void SetRouteEntry(int32_t entry) { m_RouteEntry = entry; }
    uint32_t GetLastCheckTick() const { return m_LastCheckTick; }
    void SetLastCheckTick(uint32_t tick) { m_LastCheckTick = tick; }
    // A cell is stored once its id is above 0.
    bool IsStored() const { return m_Id > 0; }

    // --- Measurement times ---
    // An unset time becomes 2000-01-01 00:00 and is kept.
    SYSTEMTIME GetLastMeasured();
    // Moves the time forward only: -1 moved, 1 the cell's time was later (kept), 0 equal.
    int SetLastMeasuredIfNewer(const SYSTEMTIME& t);
    // Sets it back to a time read before (a save whose commit failed).
    void SetLastMeasured(const SYSTEMTIME& t) { m_LastMeasured = t; }
    // Bit 0 of the cell's flags. A change saves the row (InsertIntoDb) and gives its answer;
    // no change saves nothing and answers true.
    bool SetHasData(bool hasData);
    bool HasData() const { return (m_DbFlags & 1) != 0; }
    int32_t GetDbFlags() const { return m_DbFlags; }
    void SetDbFlags(int32_t flags) { m_DbFlags = flags; }

    // --- Small operations of every cell ---
    // Adds the values to the stored static values; true only when the database answers 1.
    bool AppendStaticValues(std::vector<MeasValue>& values);
    // Stores a balancing file as a binary item of the cell and marks the cell as holding data.
    bool SaveBalancingFile(const SYSTEMTIME& time, const QString& note, int32_t instrument,
                           int32_t dataFormat, const uint8_t* data, int32_t size);
    // The speed step of one stored static value: the speed (and for speed cells the main value
    // in the cell's unit) is set; the state of the main value under the thresholds replaces the
    // value's severity where the database knows it, and then the changed flag is set.
    void ApplyStaticValueSpeed(MeasValue& value, double speedHz, double speedInUnit,
                               const LimitThresholdSet* thresholds, I_Db* db, bool& changed);
    void ApplySpeedToValue(MeasValue& value, double speedHz, double speedInUnit,
                           const LimitThresholdSet* thresholds, I_Db* db, bool& changed) {
        ApplyStaticValueSpeed(value, speedHz, speedInUnit, thresholds, db, changed);
    }

    // --- Items the record list edits (CellListItems.cpp) ---
    // One image item's time and name by its id; false without a database or the item.
    bool ReadImageItem(int32_t itemId, ImageItemInfo& out) { return LoadImageInfo(itemId, out); }
    bool UpdateImageItem(const ImageItemInfo& info) { return UpdateImageInfo(info); }
    // A fault-source record of a dynamic cell; an id of -1 stores a new one and receives its id.
    bool InsertDelvanRecord(int32_t& id, DynRecordHeader& hdr, const DelvanResults& results);
    // --- End of items the record list edits ---

protected:
    // The record of the type from the block: the code, then N bytes after offset 4, zeros.
    void TakeParamRecord(int32_t dataType, const MeasParamBlock& block);

    MeasParamBlock m_MeasParams{};
    int32_t m_SubType = 0;
    SYSTEMTIME m_LastMeasured{};
    int32_t m_IntervalType = 0;
    int32_t m_Interval = 0;
    int32_t m_ToRoute = 0;
    int32_t m_RouteEntry = 2;
    QString m_IgnrInhBands;
    int32_t m_DbFlags = 0;
    // Shared between threads without a lock: a lost update costs one more check, never a torn
    // value.
    std::atomic<uint32_t> m_LastCheckTick{0};
    std::atomic<uint64_t> m_Modified{0};
};

// For one step over one cell on this thread (a measured item's copy, the cell's alarm pass): the
// first forced check of its row reads it, the later ones trust that read instead of asking the
// file again. A change by another program shows at the next step's first check. Nests.
// `rowKnown`: the caller vouches that the row is as the cell holds it (no other connection can
// have committed since an earlier scope's read of it), so no check of the scope reads it.
class CCellRowCheckScope {
public:
    explicit CCellRowCheckScope(const CDataCell* cell, bool rowKnown = false);
    ~CCellRowCheckScope();
    // Whether a check of this scope read the row (or the scope began with it known); asked of
    // the innermost scope.
    bool RowChecked() const;
    CCellRowCheckScope(const CCellRowCheckScope&) = delete;
    CCellRowCheckScope& operator=(const CCellRowCheckScope&) = delete;

private:
    const CDataCell* m_previousCell;
    bool m_previousChecked;
};

// Appends ", " and the text when the target is not empty, else the text alone.
void JoinTexts(QString& target, const QString& text);

// Every data cell below the item, in CollectCells order; nothing for a null list.
void CollectTreeCells(I_DB_TreeItem* item, std::vector<CDataCell*>* list);
