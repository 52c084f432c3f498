/*
 * Moves the records of one measurement between memory and its data file, one record's values at a
 * time. Open indexes the file and SelectRecord points the current header, definition and channel
 * lists at one entry before its values are read. New records enter through AddRecord, which stores
 * them in the open stream or, without one, marks them unsaved for SaveToFolder. The base versions
 * of the virtual operations mostly give neutral answers, and the shared code calls them to size,
 * read, write and summarise the values a subclass holds. A failed write is cut off again so that
 * the file ends on a whole record.
 */
#include "analyser/buffers/DataBuffer.h"

#include "analyser/AnalyserPaths.h"
#include "analyser/AnalyserTime.h"
#include "analyser/DefinitionValues.h"
#include "analyser/buffers/TextExport.h"
#include "analyser/project/ProjectAnalyser.h"

#include <algorithm>
#include <cfloat>

namespace k220 {

void InitStaticValueRecord(StaticValueRecord& out, const FILETIME& time, double speed, double value1,
                           double value2, double value3, uint32_t status) {
    FillStampedRecord(out, time, speed, value1, value2, value3, status);
}

float GetChannelAngle(const ChannelSetup& channel) {
    return channel.range;
}
float GetChannelAngle(const DcChannelSetup& channel) {
    return channel.range;
}

DataBuffer::DataBuffer() {
    // The setup is default-constructed: what InitMeasSetup would leave, without building and
    // copying default sections again.
    InitRecordHeader(header);
    // The current pointers must be set before ResetSignalUnitLists, which follows them.
    // ClearValues, called by ResetRecordState, resolves to the empty base version here because no
    // subclass part exists yet during construction.
    UseOwnRecord();
    ResetRecordState();
    ResetSignalUnitLists();
}

// A borrowed descriptor must stay open for its owner, so it is replaced by -1 before Close reaches
// the stream.
DataBuffer::~DataBuffer() {
    if (streamBorrowed)
        stream.fd = -1;
    Close();
}

void DataBuffer::UseOwnRecord() {
    currentHeader = &header;
    currentDefinition = &OwnDefinition();
    currentChannelSetups = &unitLists.channelSetups;
    currentDcChannelSetups = &unitLists.dcChannelSetups;
    header.sampleCount = GetDefinitionSampleCount(OwnDefinition());
}

// ---- base behaviour of the virtual operations ----

bool DataBuffer::IsFrequencyResponse() const {
    return false;
}
std::vector<std::shared_ptr<Signal>> DataBuffer::GetSignals() {
    return {};
}
std::vector<std::shared_ptr<Signal>> DataBuffer::GetDisplaySignals() {
    return {};
}
bool DataBuffer::IsBinary() const {
    return false;
}
std::vector<double*> DataBuffer::GetValueArrays() {
    return primaryArrays;
}
uint32_t DataBuffer::GetExtraDataSize() {
    return 0;
}
void DataBuffer::WriteExtraData(Stream&) {}
bool DataBuffer::GetUnits(int32_t, PhysicalUnit& unit) {
    return GetDefinitionUnit(*currentDefinition, unit);
}

// Fills missing channels with the last given value: {2, 5} for four channels becomes {2, 5, 5, 5}.
// An empty list, or one that is already long enough, comes back unchanged and is never shortened.
std::vector<double> DataBuffer::ExpandToChannels(const std::vector<double>& values) {
    std::vector<double> result = values;
    const size_t n = channelList.size();
    if (result.empty() || result.size() >= n)
        return result;
    const double last = result.back();
    result.resize(n, last);
    return result;
}

void DataBuffer::AllocateSamples(uint32_t) {}
uint32_t DataBuffer::GetDataSize(uint32_t) {
    return 0;
}
void DataBuffer::GetValues(DataBufferOld&) {}
void DataBuffer::SetValues(const DataBufferOld&) {}
uint32_t DataBuffer::QueryItemSize(DataBufferOld& item) {
    return static_cast<uint32_t>(item.payload.size());
}
double* DataBuffer::GetData() {
    return nullptr;
}
void DataBuffer::UpdateDerivedValues() {}
void DataBuffer::ClearValues() {}
uint32_t DataBuffer::WriteData(Stream&) {
    return 0;
}
bool DataBuffer::ReadRecordData(uint32_t) {
    return false;
}

// The sample window carries over only between buffers whose current definitions have the same data
// type; a null source changes nothing.
void DataBuffer::CopySettingsFrom(const DataBuffer* other) {
    if (other != nullptr && other->currentDefinition->DataType() == currentDefinition->DataType())
        sampleWindow = other->sampleWindow;
}

void DataBuffer::BuildSignalUnits() {}
void DataBuffer::BuildDisplayUnits() {}
bool DataBuffer::UsesDataFile() const {
    return true;
}
uint32_t DataBuffer::GetCharacteristicCount() {
    return 0;
}
void DataBuffer::FillCharacteristics() {}
// Goes through the virtual characteristic count, so a subclass that overrides only that one
// changes both answers.
uint32_t DataBuffer::GetValueCount() {
    return GetCharacteristicCount();
}
void DataBuffer::FillTrendCharacteristics() {}

// The project's stream is tried first, and the file in the folder is used when the project has
// none or its content cannot be read. The result is true even when neither gives a reference, so
// callers have to look at the reference member to know whether one was loaded.
bool DataBuffer::LoadReference(const QString& referenceFolder) {
    reference.reset();
    Stream* projectStream = nullptr;
    if (project != nullptr && project->GetReferenceStream(setup.number, projectStream) &&
        projectStream != nullptr && SetReference(*projectStream, true))
        return true;
    StreamFileBuffered file;
    if (file.OpenRead(FormatReferenceFileName(referenceFolder, static_cast<int32_t>(setup.number)))) {
        SetReference(file, false);
        file.Close();
    }
    return true;
}

// Reads into a new object, so a half-read reference never becomes visible. A failed read also
// drops the previous reference. The own definition is passed to the reader, not that of a selected
// record.
bool DataBuffer::SetReference(Stream& referenceStream, bool) {
    auto value = std::make_unique<ReferenceValue>();
    if (!value->Read(referenceStream, &OwnDefinition())) {
        reference.reset();
        return false;
    }
    reference = std::move(value);
    return true;
}

std::shared_ptr<Signal> DataBuffer::GetMainSignal() {
    return nullptr;
}
bool DataBuffer::SetLimits(const LimitCondition*) {
    return false;
}
bool DataBuffer::CheckLimits(bool, bool, uint32_t&) {
    return true;
}

namespace {

// These bits are or-ed into the caller's flags to tell why a limit test failed: no record loaded,
// a remaining status bit, or the value itself. Bits already set by the caller are kept.
constexpr uint32_t FlagNoRecord = 0x2000;
constexpr uint32_t FlagStatus = 0x400000;
constexpr uint32_t FlagLimit = 0x40000;

} // namespace

// The record-state part of the limit test, under the lock; true when the value is to be tested.
bool DataBuffer::LimitStateAllows(bool ignoreA, bool ignoreB, uint32_t& flags) {
    if (!recordLoaded) {
        flags |= FlagNoRecord;
        return false;
    }
    // Bits 17 to 22 are always disregarded, while the two switches drop bits 2, 3, 5 and bits 0,
    // 1, 4. With ignoreA a status of 0x24 becomes 0 and passes, but 0x25 leaves 0x01 and refuses
    // the value.
    uint32_t status = static_cast<uint32_t>(currentHeader->status);
    if (ignoreA)
        status &= ~0x2Cu;
    if (ignoreB)
        status &= ~0x13u;
    status &= 0xFF81FFFFu;
    if (status != 0) {
        flags |= FlagStatus;
        return false;
    }
    return true;
}

// Without limits, or with mode 0, the test passes before the record state is looked at, so even a
// buffer with no record passes. Otherwise the state is tested first and a refused state never
// reaches the value comparison. NaN fails as well, since it does not compare less than DBL_MAX.
bool DataBuffer::CheckValueLimits(bool ignoreA, bool ignoreB, uint32_t& flags, double value) {
    if (limits == nullptr || limits->mode == 0)
        return true;
    std::lock_guard<std::mutex> guard(lock);
    if (!LimitStateAllows(ignoreA, ignoreB, flags))
        return false;
    // The no-value marker never passes.
    const bool pass = value < DBL_MAX && CheckValueCondition(*limits, value);
    if (!pass)
        flags |= FlagLimit;
    return pass;
}

// Same order as the test of a double, but a byte has no no-value marker to exclude.
bool DataBuffer::CheckByteLimits(bool ignoreA, bool ignoreB, uint32_t& flags, uint8_t value) {
    if (limits == nullptr || limits->mode == 0)
        return true;
    std::lock_guard<std::mutex> guard(lock);
    if (!LimitStateAllows(ignoreA, ignoreB, flags))
        return false;
    const bool pass = CheckByteCondition(*limits, value);
    if (!pass)
        flags |= FlagLimit;
    return pass;
}

void DataBuffer::GetStaticValueOf(StaticValueRecord& out, const RecordEntry& entry) {
    InitStaticValueRecord(out, entry.header.recordTime, entry.header.speed, DBL_MAX, DBL_MAX, DBL_MAX,
                          static_cast<uint32_t>(entry.header.status));
}

// Takes time, speed and status from the buffer's own header, not from a selected entry. The three
// values stay at the DBL_MAX marker unless a subclass overrides this.
void DataBuffer::GetCurrentStaticValue(StaticValueRecord& out) {
    InitStaticValueRecord(out, header.recordTime, header.speed, DBL_MAX, DBL_MAX, DBL_MAX,
                          static_cast<uint32_t>(header.status));
}

double* DataBuffer::GetLineData() {
    return nullptr;
}
uint32_t DataBuffer::GetLineCount() {
    return 0;
}
bool DataBuffer::IsDynamic() const {
    return false;
}
uint32_t DataBuffer::GetSampleCount() {
    return 0;
}
std::pair<double, double> DataBuffer::GetAbscissaStep() {
    return GetAbscissaStepOf(*currentDefinition);
}
std::pair<double, double> DataBuffer::GetRecordLevel() {
    return {0.0, 0.0};
}
bool DataBuffer::HasTextExport() const {
    return false;
}
void DataBuffer::WriteTextExport(QTextStream&) {}
void DataBuffer::ImportTextFolder(const QString& targetFolder, const QString& sourceFolder) {
    ImportTextExportFolder(*this, targetFolder, sourceFolder);
}
void DataBuffer::ParseTextExport(const QString& targetFolder, const QString& sourceFolder,
                                 const QString& fileName) {
    ParseTextExportFile(*this, targetFolder, sourceFolder, fileName);
}
bool DataBuffer::IsScalar() const {
    return false;
}
uint32_t DataBuffer::GetTrendPointCount() {
    return trendTable ? trendTable->count : 0;
}
// The pointer belongs to the trend table and is valid only until that table is replaced or its
// time list changes; it is null without a table.
const double* DataBuffer::GetTrendTimes() {
    return trendTable ? trendTable->seconds.data() : nullptr;
}
bool DataBuffer::IsTimeSignal() const {
    return false;
}
std::pair<double, double> DataBuffer::GetMinimum() {
    return {0.0, 0.0};
}
std::pair<double, double> DataBuffer::GetMaximum() {
    return {0.0, 0.0};
}
std::pair<double, double> DataBuffer::GetMeasurementDuration() {
    return GetMeasurementDurationOf(*currentDefinition);
}
// Only the averaging mode is taken from the item, with 0 when it has no layout. The time itself
// comes from the current definition through the virtual GetAcquisitionTime.
double DataBuffer::GetAcquisitionTimeFor(const MeasDefinition& item) {
    const MeasDefinitionLayout* layout = GetEffectiveLayout(item);
    const int32_t mode = layout ? static_cast<int32_t>(GetDefFieldValue(item, layout->averaging)) : 0;
    return GetAcquisitionTime(mode);
}
double DataBuffer::GetAcquisitionTime(int32_t averagingMode) {
    return GetAcquisitionTimeOf(*currentDefinition, averagingMode);
}
double DataBuffer::GetAverageStep(int32_t averagingMode) {
    return GetAverageStepOf(*currentDefinition, averagingMode);
}
bool DataBuffer::IsPolar() const {
    return false;
}

// ---- the common operations ----

void DataBuffer::ResetRecordState() {
    // Clearing savePending discards a record that is still waiting to be written, so one that must
    // be kept has to be saved first. Only the buffer's own header is reset; the current pointers
    // stay where they are.
    recordLoaded = 0;
    recordUnsaved = 0;
    savePending = 0;
    reservedFlag = 1;
    valuesValid = 0;
    header.averageCount = 0;
    header.status = 0;
    header.elapsedSeconds = 0;
    if (tableResetByte && currentTable)
        currentTable->Clear();
    ClearValues();
}

void DataBuffer::ResetSignalUnitLists() {
    const MeasDefinition& definition = *currentDefinition;
    // Lists grow but never shrink, and only the first n entries are reset: with four entries and n
    // = 2, the last two keep their content. A negative channel count is treated as 0. Only the
    // list matching the definition's channel kind is touched.
    const size_t n = static_cast<size_t>(std::max(GetSetupChannelCount(definition), 0));
    if (ReadsDcChannel(definition)) {
        if (currentDcChannelSetups->size() < n)
            currentDcChannelSetups->resize(n);
        for (size_t i = 0; i < n; ++i)
            (*currentDcChannelSetups)[i] = DcChannelSetup{};
    } else {
        if (currentChannelSetups->size() < n)
            currentChannelSetups->resize(n);
        for (size_t i = 0; i < n; ++i)
            (*currentChannelSetups)[i] = ChannelSetup{};
    }
}

bool DataBuffer::Open(const QString& dataFolder, const QString& baseFolder, bool keepFileImage) {
    ClearRecordIndex(records);
    Close();
    UseOwnRecord();
    folder = baseFolder;
    // The file name is built from the setup's number, so the setup has to be filled in before the
    // file is opened.
    const QString path = FormatDataFileName(dataFolder, static_cast<int32_t>(setup.number));
    // A file that cannot be written (a write-protected card, no write permission) still gives
    // its records; a write through the stream then fails like any failed write.
    if (!stream.OpenReadWrite(path) && !stream.OpenRead(path))
        return true; // no records yet
    return ReadRecordIndex(records, stream, OwnDefinition(), unitLists.channelSetups,
                           unitLists.dcChannelSetups, static_cast<int32_t>(setup.number),
                           keepFileImage ? &fileImage : nullptr);
}

bool DataBuffer::Close() {
    // The pending record goes out first, while the stream is still open and definitionWritten
    // still tells whether a full head is needed. The flags are cleared on the way, so a second
    // call neither writes nor reports again.
    if (savePending) {
        SaveRecord(true);
        savePending = 0;
    }
    // SaveRecord sets this flag after storing a full head, so the setup and project are updated
    // only if something was stored. Clearing it makes the next save begin with a full head again.
    if (definitionWritten) {
        UpdateSetupState();
        if (project != nullptr)
            project->UpdateMeasurement(setup, false);
        definitionWritten = 0;
    }
    if (streamBorrowed) {
        stream.fd = -1;
        streamBorrowed = 0;
    }
    stream.Close();
    fileImage = {};
    return true;
}

bool DataBuffer::SelectRecord(uint32_t index) {
    if (index >= records.entries.size()) {
        recordLoaded = 0;
        return false;
    }
    RecordEntry& entry = records.entries[index];
    // For example, 1000 samples with a data length of 400 bytes are refused here, before
    // AllocateSamples can act on the count.
    if (allocatesSamples && entry.header.sampleCount > entry.header.dataLength) {
        recordLoaded = 0;
        return false;
    }
    // From here on the current pointers aim into records.entries, so that list must not change
    // while the record is in use. They are set before the hooks below, which can then rely on the
    // selected header and definition while they size, read and derive the values.
    currentHeader = &entry.header;
    currentDefinition = &entry.parameters.get();
    // The lists may be reset in place: the entry gets copies of its own first, so entries that
    // shared them keep theirs.
    currentChannelSetups = &entry.channelSetups.Edit();
    currentDcChannelSetups = &entry.dcChannelSetups.Edit();
    AllocateSamples(currentHeader->sampleCount);
    ReadRecordData(index);
    UpdateDerivedValues();
    recordLoaded = 1;
    return true;
}

bool DataBuffer::SaveRecord(bool now) {
    // Postponing stores nothing but a flag, and the buffer holds just one record. Several
    // postponed records therefore replace each other, and only the last is written, by a later
    // immediate save or by Close.
    if (!now) {
        savePending = 1;
        return true;
    }
    // The length is part of the header, so it has to be set before the header is written.
    header.dataLength = GetDataSize(header.sampleCount);
    // Records go at the end, wherever reading left the position. A failed write must not leave
    // part of a record: the next one would land out of step.
    stream.SeekFromEnd(0);
    const int64_t start = stream.Tell();
    bool ok;
    // The first record after opening carries the definition and channel lists; those that follow
    // are a bare header and data. A WriteData result of 0 counts as failure, so the base version,
    // which writes nothing, cannot be saved this way.
    if (definitionWritten) {
        ok = stream.Write(&header, sizeof(DataHeader)) && WriteData(stream) != 0;
    } else {
        ok = WriteRecordHead(stream, header, OwnDefinition(), unitLists.channelSetups,
                             unitLists.dcChannelSetups, nullptr) != 0 &&
             WriteData(stream) != 0;
        if (ok)
            definitionWritten = 1;
    }
    if (!ok) {
        if (start >= 0 && stream.Seek(start))
            stream.SetLength(start);
        return false;
    }
    savePending = 0;
    return true;
}

bool DataBuffer::AddRecord(const DataHeader& newHeader, bool valid, bool atLeastOneAverage) {
    CopyRecordHeader(header, newHeader);
    if (atLeastOneAverage && header.averageCount == 0)
        header.averageCount = 1;
    const int32_t averages = header.averageCount; // packed: by value
    // The count is squeezed into a byte by saturation instead of wrapping: 300 becomes 255 and a
    // negative count becomes 0.
    header.averageCount8 = static_cast<uint8_t>(averages <= 0 ? 0 : std::min(averages, 255));
    recordLoaded = 1;
    reservedFlag = 1;
    valuesValid = valid ? 1 : 0;
    ++recordsAdded;
    // Listeners run synchronously, after the header and flags are updated but before the trend
    // table is filled and the record is stored. A listener must not add another one from inside
    // the call, since that can reallocate the list being walked.
    for (const Listener& listener : listeners)
        listener(*this);
    // With tableResetByte set, a record with a non-zero status empties the table instead of being
    // added, so the table restarts after it. Without that flag, valid records are added whatever
    // their status.
    if (currentTable && valid) {
        if (tableResetByte && header.status != 0)
            currentTable->Clear();
        else
            FillCharacteristics();
    }
    // Without an open file the record only stays in memory, which still counts as success;
    // SaveToFolder looks for this mark later.
    if (stream.fd < 0) {
        recordUnsaved = 1;
        return true;
    }
    stream.SeekFromEnd(0);
    const int64_t start = stream.Tell();
    // A record that is not yet valid is only marked as pending, so intermediate results do not
    // pile up in the file.
    if (SaveRecord(valid))
        return true;
    if (start >= 0 && stream.Seek(start))
        stream.SetLength(start);
    return false;
}

bool DataBuffer::SaveToFolder(const QString& dataFolder, const FILETIME& time, const QString& baseFolder) {
    folder = baseFolder;
    // Having nothing to store is a success: the setup does not ask for it, the record is already
    // stored, or none is loaded.
    if (!setup.body.measurement.keepWithoutData || !recordUnsaved || !recordLoaded)
        return true;
    StreamFileBuffered file;
    // A file that cannot be opened stores nothing: the record stays unsaved for a retry.
    if (!file.OpenAppend(FormatDataFileName(dataFolder, static_cast<int32_t>(setup.number))))
        return false;
    header.dataLength = GetDataSize(header.sampleCount);
    header.recordTime = time;
    // An existing second time is kept; only a zero one takes the save time, whereas recordTime is
    // overwritten in either case.
    if (TimeIsZero(header.secondTime))
        header.secondTime = time;
    // The length before the append is the point to return to if any later step fails.
    const int64_t start = file.GetLength();
    bool ok = WriteRecordHead(file, header, OwnDefinition(), unitLists.channelSetups,
                              unitLists.dcChannelSetups, nullptr) != 0;
    if (ok) {
        // A short write counts as failure: 4096 bytes written of 8000 due leaves ok false and
        // leads to the truncation below.
        const uint32_t written = WriteData(file);
        // A class without a data block (the images) answers any non-zero count on success.
        ok = anyWriteCountSaves && header.dataLength == 0 ? written != 0 : written == header.dataLength;
    }
    // A record that fits the buffer reaches the file only here: a full disk shows at the close.
    if (ok)
        ok = file.Close();
    if (ok) {
        UpdateSetupState();
        recordUnsaved = 0;
    }
    if (project != nullptr)
        project->UpdateMeasurement(setup, false);
    if (!ok) {
        // Closing comes before truncating, because buffered bytes flushed afterwards would land
        // behind the cut. The record keeps its unsaved mark, so the call can be repeated.
        file.Close();
        StreamFile truncate;
        if (start >= 0 &&
            truncate.OpenReadWrite(FormatDataFileName(dataFolder, static_cast<int32_t>(setup.number))))
            truncate.SetLength(start);
        return false;
    }
    return true;
}

// Changes only the setup held in this buffer; passing it on to the project is left to the callers.
// Without a loaded record the previous state stays.
void DataBuffer::UpdateSetupState() {
    if (!recordLoaded)
        return;
    MeasSetupSection2& section = setup.body.measurement;
    // The option becomes 3 when the current record has any status bit set and 1 when it has none.
    section.measOption = currentHeader->status != 0 ? 3 : 1;
    StaticValueRecord last;
    GetCurrentStaticValue(last);
    SetStampA(section, last);
}

} // namespace k220
