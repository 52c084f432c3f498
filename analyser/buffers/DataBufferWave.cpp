/*
 * Keeps records with many samples (spectra, waveforms, cepstra, octave bands and orbits) in memory
 * and moves them between the data block in the file, the packed carrier and the arrays.
 * AllocateSamples sizes the arrays and publishes their raw pointers in lists such as
 * primaryArrays, so those lists must be refreshed whenever storage moves. Apart from one waveform
 * layout, reading does not allocate: it takes at most the allocated capacity, so AllocateSamples
 * has to run first. UpdateDerivedValues comes after the samples are in place. ReadRecordData
 * returns true even when the block cannot be reached, and the samples then keep their earlier
 * contents.
 */
#include "analyser/buffers/DataBufferWave.h"

#include "analyser/DefinitionValues.h"
#include "analyser/ValueFunctions.h"

#include <sys/uio.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <initializer_list>

namespace k220 {

namespace {

// A zero-filled array of n entries.
template <typename T> std::unique_ptr<T[]> ZeroedArray(uint64_t n) {
    // The empty parentheses zero the entries; plain new T[n] would leave numbers uninitialised.
    return std::unique_ptr<T[]>(new T[n]());
}

// The samples of a count that the arrays hold.
uint32_t Held(uint32_t count, int32_t capacity) {
    // A negative capacity counts as 0, since a direct cast would turn it into a huge unsigned
    // number. With count 1000 and capacity 800 the result is 800, so loops and copies stay inside
    // the arrays.
    return std::min<uint32_t>(count, static_cast<uint32_t>(std::max(capacity, 0)));
}

// A count of 0 never grows anything, so a buffer first asked for 0 samples keeps its null arrays.
bool Grows(uint32_t count, int32_t capacity) {
    return count > static_cast<uint32_t>(std::max(capacity, 0));
}

// The FFT block that the definition's line setting gives; 0 without one.
int32_t FftBlockOf(const MeasDefinition& definition) {
    // Both a definition without a layout and a layout without a line setting give 0, which makes
    // AllocateSamples leave the work array alone.
    const MeasDefinitionLayout* layout = GetEffectiveLayout(definition);
    if (layout == nullptr || !layout->lines.present())
        return 0;
    return GetFftSize(static_cast<int32_t>(GetDefFieldValue(definition, layout->lines)));
}

// The cepstrum-like classes: the definition's type, or the inner type of 34 and 35.
bool IsOrderSpectrum(const MeasDefinition& definition) {
    const int32_t type = definition.DataType();
    if (type == DataTypeDensity || type == DataTypeMinMax)
        return definition.InnerType() == 29;
    return type == 29;
}

// One part of a record's data block.
struct BlockPart {
    void* data;
    uint64_t bytes;
};

// Reads the parts one after the other from the entry's data block, in one system call where
// the block allows; false when the block cannot be reached. A short block fills what it holds
// and leaves the rest as it was.
bool BlockReachable(const DataBuffer& buffer, uint32_t index) {
    // The descriptor must be open even when the block could be copied from the file image, because
    // this test comes before the image is looked at.
    return buffer.records.entries[index].dataOffset >= 0 && buffer.stream.fd >= 0;
}

// Tries the in-memory image first and falls back to positioned reads on the descriptor. The parts
// must be listed in the order in which they lie in the file, and at most four may be non-empty,
// the size of the vector array.
bool ReadBlock(DataBuffer& buffer, uint32_t index, std::initializer_list<BlockPart> parts) {
    int64_t offset = buffer.records.entries[index].dataOffset;
    if (!BlockReachable(buffer, index))
        return false;
    uint64_t total = 0;
    for (const BlockPart& part : parts)
        total += part.bytes;
    const ReadBuffer& image = buffer.fileImage;
    // The room left is found by subtraction after the offset is known to lie within the image, so
    // a large offset plus total cannot wrap round. A block that is only partly in the image goes
    // to the file read instead.
    if (static_cast<uint64_t>(offset) <= image.size() &&
        total <= image.size() - static_cast<uint64_t>(offset)) {
        const uint8_t* from = image.data() + offset;
        for (const BlockPart& part : parts) {
            // An empty part may carry a null pointer, for example from an empty extra column, and
            // memcpy must not be given null even for zero bytes.
            if (part.bytes > 0)
                std::memcpy(part.data, from, static_cast<size_t>(part.bytes));
            from += part.bytes;
        }
        return true;
    }
    std::array<iovec, 4> vectors{};
    size_t count = 0;
    for (const BlockPart& part : parts)
        if (part.bytes > 0 && count < vectors.size())
            vectors[count++] = {part.data, static_cast<size_t>(part.bytes)};
    iovec* next = vectors.data();
    while (count > 0) {
        // preadv takes its own offset and leaves the descriptor's file position unchanged, so
        // reading a record does not disturb sequential reads or writes on the same stream.
        const ssize_t got = ::preadv(buffer.stream.fd, next, static_cast<int>(count), offset);
        if (got < 0 && errno == EINTR)
            continue;
        // An error after some bytes have arrived still counts as reached, as offset has then moved
        // on from the start of the block. Only an error on the first successful attempt's place,
        // with nothing read, gives false.
        if (got < 0)
            return offset != buffer.records.entries[index].dataOffset; // nothing reached
        if (got == 0)
            break; // the file ends inside the block
        offset += got;
        size_t left = static_cast<size_t>(got);
        // Skips the parts that this read completed and trims the one it stopped in. With two parts
        // of 16 bytes and 20 bytes read, the first is dropped, left becomes 4, and the second
        // continues 4 bytes in with 12 to go.
        while (count > 0 && left >= next->iov_len) {
            left -= next->iov_len;
            ++next;
            --count;
        }
        if (count > 0) {
            next->iov_base = static_cast<uint8_t*>(next->iov_base) + left;
            next->iov_len -= left;
        }
    }
    return true;
}

// n items of (flag byte, f64) from the arrays.
void PackFlagged(std::vector<uint8_t>& payload, size_t at, const double* values, const uint8_t* flags,
                 size_t n) {
    // The position is counted in items of 9 bytes, not in bytes: at = 100 starts at byte 900. The
    // caller must have sized the payload for at + n items.
    uint8_t* out = payload.data() + at * 9;
    for (size_t i = 0; i < n; ++i, out += 9) {
        out[0] = flags[i];
        std::memcpy(out + 1, &values[i], 8);
    }
}

// Up to n items of (flag byte, f64) into the arrays; missing items give 0.
void UnpackFlagged(const std::vector<uint8_t>& payload, size_t at, double* values, uint8_t* flags, size_t n) {
    // The division drops an incomplete item at the end: a payload of 25 bytes holds 2 items, and
    // its last 7 bytes are ignored.
    const size_t items = payload.size() / 9;
    for (size_t i = 0; i < n; ++i) {
        const size_t item = at + i;
        if (item < items) {
            flags[i] = payload[item * 9];
            std::memcpy(&values[i], payload.data() + item * 9 + 1, 8);
        } else {
            flags[i] = 0;
            values[i] = 0.0;
        }
    }
}

// Gives 0 for both limits when there are no samples, where the array may still be null.
void MinMaxOf(const double* values, uint32_t n, double& minimum, double& maximum) {
    if (n == 0) {
        minimum = maximum = 0.0; // no sample to read
        return;
    }
    ArrayMinMax(values, n, minimum, maximum);
}

} // namespace

// ---- spectrum ----

DataBufferSpec::DataBufferSpec() {
    dataClass = 2;
    allocatesSamples = true;
    signalKinds.insert(signalKinds.end(), {6, 9, 20, 21});
    RebuildArrayLists();
}

// Close runs here and not only in the base class because the arrays still exist at this point and
// virtual calls still reach this class's overrides.
DataBufferSpec::~DataBufferSpec() {
    Close();
}

// The order is fixed as amplitudes, phases, then the extra columns that are present. The list
// holds raw pointers, so this must run after anything that reallocates, resizes or clears one of
// these arrays.
void DataBufferSpec::RebuildArrayLists() {
    primaryArrays.clear();
    primaryArrays.push_back(amplitudes.get());
    primaryArrays.push_back(phases.get());
    if (!thirdColumn.empty())
        primaryArrays.push_back(thirdColumn.data());
    if (!fourthColumn.empty())
        primaryArrays.push_back(fourthColumn.data());
}

// Storage only grows, and growing discards the old samples: the new arrays start at zero.
// lineCount follows the requested count even when the arrays are longer. Needs currentDefinition
// to be set, as the block size and the kind of spectrum come from it.
void DataBufferSpec::AllocateSamples(uint32_t count) {
    blockSize = FftBlockOf(*currentDefinition);
    lineCount = static_cast<int32_t>(count);
    if (Grows(count, capacity)) {
        amplitudes.reset();
        phases.reset();
        amplitudes = ZeroedArray<double>(count);
        phases = ZeroedArray<double>(count);
        capacity = static_cast<int32_t>(count);
    }
    // An extra column of another length is never written and must not be filled row by row.
    if (!thirdColumn.empty() && thirdColumn.size() != count)
        thirdColumn.clear();
    if (!fourthColumn.empty() && fourthColumn.size() != count)
        fourthColumn.clear();
    RebuildArrayLists();
    // Order spectra publish an empty view, so a reader of arrayViews finds no amplitudes for them;
    // other spectra expose exactly count entries and not the full capacity.
    if (IsOrderSpectrum(*currentDefinition))
        arrayViews[0] = {nullptr, 0};
    else
        arrayViews[0] = {amplitudes.get(), count};
    // The work array has its own capacity because the FFT block size changes independently of the
    // number of lines. A smaller block keeps the larger array.
    if (blockSize > workCapacity) {
        work.reset();
        work = ZeroedArray<double>(static_cast<uint32_t>(blockSize));
        workCapacity = blockSize;
    }
}

uint32_t DataBufferSpec::GetDataSize(uint32_t count) {
    // Two f64 columns take 16 bytes a line, and an extra column counts only when its length
    // matches. For 400 lines with a third column this gives 6400 + 3200 = 9600 bytes, the same
    // test that WriteData uses when it writes.
    uint32_t size = 16 * count;
    if (thirdColumn.size() == count)
        size += 8 * count;
    if (fourthColumn.size() == count)
        size += 8 * count;
    return size;
}

void DataBufferSpec::GetValues(DataBufferOld& out) {
    const uint32_t n = Held(currentHeader->sampleCount, capacity);
    // The carrier takes the amplitudes only; phases and extra columns are not passed on this way.
    PackDoubles(out, n, amplitudes.get(), n);
}

void DataBufferSpec::SetValues(const DataBufferOld& in) {
    header.sampleCount = in.itemCount;
    AllocateSamples(in.itemCount);
    UnpackDoubles(in, amplitudes.get(), in.itemCount);
}

// Drops the optional columns but keeps amplitudes and phases. The pointer list is rebuilt because
// it would otherwise still point into the cleared columns.
void DataBufferSpec::ClearValues() {
    thirdColumn.clear();
    fourthColumn.clear();
    std::fill(std::begin(spare), std::end(spare), 0.0);
    RebuildArrayLists();
}

uint32_t DataBufferSpec::WriteData(Stream& out) {
    const uint32_t n = header.sampleCount;
    // Ensures that the arrays hold n entries and drops extra columns of another length before the
    // sizes are compared below. The columns then go out one after the other, in the order in which
    // ReadRecordData expects them.
    AllocateSamples(n);
    const uint64_t bytes = uint64_t(8) * n;
    bool ok = WriteArray(out, amplitudes.get(), bytes) && WriteArray(out, phases.get(), bytes);
    if (ok && thirdColumn.size() == n)
        ok = WriteArray(out, thirdColumn.data(), bytes);
    if (ok && fourthColumn.size() == n)
        ok = WriteArray(out, fourthColumn.data(), bytes);
    return ok ? GetDataSize(n) : 0;
}

bool DataBufferSpec::ReadRecordData(uint32_t index) {
    const RecordEntry& entry = records.entries[index];
    const uint32_t n = Held(entry.header.sampleCount, capacity);
    const uint64_t s = entry.header.dataLength;
    const uint64_t bytes = uint64_t(8) * n;
    // Leaves before the extra columns are resized or the phases zeroed, so an unreachable block
    // changes no values.
    if (!BlockReachable(*this, index)) {
        RebuildArrayLists();
        return true;
    }
    // A block shorter than two columns has no phases; the extra columns need their full length.
    const bool withPhases = s >= 2 * bytes;
    // The stored length decides which columns exist. For 100 lines a column is 800 bytes: 1599
    // bytes give amplitudes only, 1600 add the phases, 2400 the third column and 3200 the fourth.
    if (!withPhases || s < 3 * bytes)
        thirdColumn.clear();
    else
        thirdColumn.resize(n);
    if (!withPhases || s < 4 * bytes)
        fourthColumn.clear();
    else
        fourthColumn.resize(n);
    // The phase array may still hold those of an earlier record, so it is zeroed when this block
    // brings none.
    if (!withPhases)
        std::fill(phases.get(), phases.get() + n, 0.0);
    ReadBlock(*this, index,
              {{amplitudes.get(), bytes},
               {phases.get(), withPhases ? bytes : 0},
               {thirdColumn.data(), uint64_t(8) * thirdColumn.size()},
               {fourthColumn.data(), uint64_t(8) * fourthColumn.size()}});
    // resize and clear above may have moved or emptied the extra columns, which makes the old
    // pointers in the list stale.
    RebuildArrayLists();
    return true;
}

void DataBufferSpec::CopySettingsFrom(const DataBuffer* other) {
    DataBuffer::CopySettingsFrom(other);
    // The cast gives null for a buffer of another class, and only a spectrum of the same data type
    // passes on its window setting.
    const auto* spectrum = dynamic_cast<const DataBufferSpec*>(other);
    if (spectrum != nullptr && spectrum->currentDefinition->DataType() == currentDefinition->DataType())
        secondWindow = spectrum->secondWindow;
}

std::pair<double, double> DataBufferSpec::GetRecordLevel() {
    const double level = currentHeader->recordLevel; // packed: by value
    return {level, 0.0};
}

bool DataBufferSpec::SetReference(Stream& referenceStream, bool fromProject) {
    // Reads into a new object and installs it only on success. A failed read also removes the
    // previous reference, so the buffer never keeps one that does not belong to the last request.
    auto spectrum = std::make_unique<ReferenceSpectrum>();
    const bool ok = fromProject ? spectrum->ReadFromProject(referenceStream, &OwnDefinition())
                                : spectrum->ReadFromFile(referenceStream, &OwnDefinition());
    if (!ok) {
        reference.reset();
        return false;
    }
    reference = std::move(spectrum);
    return true;
}

// ---- time waveform ----

DataBufferTime::DataBufferTime() {
    dataClass = 1;
    allocatesSamples = true;
    signalKinds.push_back(3);
    // Null placeholders give the lists their one entry before the first allocation;
    // AllocateSamples replaces them.
    primaryArrays.push_back(nullptr);
    flagArrays.push_back(nullptr);
}

DataBufferTime::~DataBufferTime() {
    Close();
}

// Samples and flags share one capacity and so must grow together. When the capacity suffices,
// nothing is touched and the old contents stay.
void DataBufferTime::AllocateSamples(uint32_t count) {
    if (!Grows(count, capacity))
        return;
    samples.reset();
    flags.reset();
    samples = ZeroedArray<double>(count);
    flags = ZeroedArray<uint8_t>(count);
    capacity = static_cast<int32_t>(count);
    primaryArrays.assign(1, samples.get());
    flagArrays.assign(1, flags.get());
}

uint32_t DataBufferTime::GetDataSize(uint32_t count) {
    // In the file the f64 samples come first and the flag bytes follow, so 1000 samples take 9000
    // bytes with the flags from byte 8000. The carrier has the same size but puts each flag
    // directly before its value.
    return 9 * count;
}

void DataBufferTime::GetValues(DataBufferOld& out) {
    const uint32_t n = Held(currentHeader->sampleCount, capacity);
    out.itemCount = n;
    out.payload.resize(size_t(9) * n);
    PackFlagged(out.payload, 0, samples.get(), flags.get(), n);
}

void DataBufferTime::SetValues(const DataBufferOld& in) {
    header.sampleCount = in.itemCount;
    AllocateSamples(in.itemCount);
    UnpackFlagged(in.payload, 0, samples.get(), flags.get(), in.itemCount);
}

void DataBufferTime::UpdateDerivedValues() {
    MinMaxOf(samples.get(), Held(currentHeader->sampleCount, capacity), minimum, maximum);
}

uint32_t DataBufferTime::WriteData(Stream& out) {
    const uint32_t n = header.sampleCount;
    AllocateSamples(n);
    const bool ok = WriteArray(out, samples.get(), uint64_t(8) * n) && WriteArray(out, flags.get(), n);
    return ok ? GetDataSize(n) : 0;
}

bool DataBufferTime::ReadRecordData(uint32_t index) {
    const uint32_t n = Held(records.entries[index].header.sampleCount, capacity);
    ReadBlock(*this, index, {{samples.get(), uint64_t(8) * n}, {flags.get(), n}});
    return true;
}

bool DataBufferTime::LoadReference(const QString&) {
    reference.reset();
    return true;
}

DataBufferVornicNew::~DataBufferVornicNew() {
    Close();
}

// Layout 1 is read as a plain waveform. Other layouts store two half-signals of full length plus
// flags, which are merged here by taking samples alternately from one and the other.
bool DataBufferVornicNew::ReadRecordData(uint32_t index) {
    const RecordEntry& entry = records.entries[index];
    if (entry.header.layout == 1)
        return DataBufferTime::ReadRecordData(index);
    // Allocates for itself, unlike the plain waveform read, as the flags are read straight into
    // the buffer and the merge writes into samples.
    AllocateSamples(entry.header.sampleCount);
    const uint32_t n = Held(entry.header.sampleCount, capacity);
    // Starting from zeros means that a short block leaves zeros in the halves instead of values
    // from an earlier record.
    firstHalf.assign(n, 0.0);
    secondHalf.assign(n, 0.0);
    const uint64_t bytes = uint64_t(8) * n;
    // The test for n == 0 must come before the first elements are read below. When the block
    // cannot be reached, the old samples stay.
    if (!ReadBlock(*this, index, {{firstHalf.data(), bytes}, {secondHalf.data(), bytes}, {flags.get(), n}}) ||
        n == 0)
        return true;
    // The half-signal with the larger first sample gives the even samples.
    const bool firstLarger = std::fabs(firstHalf[0]) > std::fabs(secondHalf[0]);
    // If the first samples are 0.2 and -3, the second half is larger in magnitude: samples[0] is
    // secondHalf[0], samples[1] is firstHalf[1], and so on. On a tie the second half also supplies
    // the even positions.
    for (uint32_t i = 0; i < n; ++i)
        samples[i] = ((i % 2 == 0) == firstLarger) ? firstHalf[i] : secondHalf[i];
    return true;
}

// ---- cepstrum ----

DataBufferCeps::DataBufferCeps() {
    dataClass = 5;
    allocatesSamples = true;
    signalKinds.push_back(17);
    primaryArrays.push_back(nullptr);
}

DataBufferCeps::~DataBufferCeps() {
    Close();
}

void DataBufferCeps::AllocateSamples(uint32_t count) {
    if (!Grows(count, capacity))
        return;
    samples.reset();
    samples = ZeroedArray<double>(count);
    capacity = static_cast<int32_t>(count);
    // The list must get the new pointer at once, as the old array has been freed.
    primaryArrays.assign(1, samples.get());
}

uint32_t DataBufferCeps::GetDataSize(uint32_t count) {
    return 8 * count;
}

void DataBufferCeps::GetValues(DataBufferOld& out) {
    const uint32_t n = Held(currentHeader->sampleCount, capacity);
    PackDoubles(out, n, samples.get(), n);
}

void DataBufferCeps::SetValues(const DataBufferOld& in) {
    header.sampleCount = in.itemCount;
    AllocateSamples(in.itemCount);
    UnpackDoubles(in, samples.get(), in.itemCount);
}

void DataBufferCeps::UpdateDerivedValues() {
    MinMaxOf(samples.get(), Held(currentHeader->sampleCount, capacity), minimum, maximum);
}

uint32_t DataBufferCeps::WriteData(Stream& out) {
    const uint32_t n = header.sampleCount;
    AllocateSamples(n);
    return WriteArray(out, samples.get(), uint64_t(8) * n) ? GetDataSize(n) : 0;
}

bool DataBufferCeps::ReadRecordData(uint32_t index) {
    const uint32_t n = Held(records.entries[index].header.sampleCount, capacity);
    ReadBlock(*this, index, {{samples.get(), uint64_t(8) * n}});
    return true;
}

bool DataBufferCeps::LoadReference(const QString&) {
    reference.reset();
    return true;
}

// ---- octave bands ----

DataBufferOctave::DataBufferOctave() {
    dataClass = 4;
    allocatesSamples = true;
    signalKinds.push_back(6);
    primaryArrays.push_back(nullptr);
}

DataBufferOctave::~DataBufferOctave() {
    Close();
}

void DataBufferOctave::AllocateSamples(uint32_t count) {
    extraRows = 3; // a text export starts with the three leading values
    // The test for block matters for a count of 0: nothing grows then, but the three leading
    // values still need storage.
    if (!Grows(count, capacity) && block)
        return;
    block.reset();
    // One array holds the three leading values followed by the bands, so a record can be read,
    // written and packed in one piece. capacity counts the bands alone.
    block = ZeroedArray<double>(uint64_t(count) + 3);
    capacity = static_cast<int32_t>(count);
    // bands and leading point into block and own nothing; they must be set again after each
    // reallocation.
    bands = block.get() + 3;
    for (int i = 0; i < 3; ++i)
        leading[i] = block.get() + i;
    primaryArrays.assign(1, block.get());
}

uint32_t DataBufferOctave::GetDataSize(uint32_t count) {
    // The 24 bytes are the three leading f64, so a record with no bands still has a size other
    // than 0.
    return 8 * count + 24;
}

void DataBufferOctave::GetValues(DataBufferOld& out) {
    // Creates the block if there is none yet and otherwise changes no values, so that the three
    // leading values can be packed.
    AllocateSamples(0);
    const uint32_t n = Held(currentHeader->sampleCount, capacity);
    // The item count names the bands only, while the payload carries three more values in front;
    // SetValues unpacks by the same rule.
    PackDoubles(out, n, block.get(), size_t(n) + 3);
}

void DataBufferOctave::SetValues(const DataBufferOld& in) {
    header.sampleCount = in.itemCount;
    AllocateSamples(in.itemCount);
    UnpackDoubles(in, block.get(), size_t(in.itemCount) + 3);
}

uint32_t DataBufferOctave::WriteData(Stream& out) {
    const uint32_t n = header.sampleCount;
    AllocateSamples(n);
    return WriteArray(out, block.get(), uint64_t(8) * (uint64_t(n) + 3)) ? GetDataSize(n) : 0;
}

bool DataBufferOctave::ReadRecordData(uint32_t index) {
    const RecordEntry& entry = records.entries[index];
    const uint64_t n = uint64_t(Held(entry.header.sampleCount, capacity)) + 3;
    // Returning here also skips the conversion below, which would otherwise be applied to values
    // left from an earlier read.
    if (!ReadBlock(*this, index, {{block.get(), 8 * n}}))
        return true;
    // Levels in dB become linear values, the three leading ones included. With a reference of
    // 0.001, a stored 40 gives 0.001 * 10^(40/20) = 0.1. Without a unit the reference is 0 and so
    // are the results.
    if (entry.header.linear == 0) {
        PhysicalUnit unit;
        const double reference =
            GetDefinitionUnit(entry.parameters.get(), unit) ? GetUnitReferenceValue(unit) : 0.0;
        for (uint64_t i = 0; i < n; ++i)
            block[i] = reference * std::pow(10.0, block[i] / 20.0);
    }
    return true;
}

void DataBufferOctave::CopySettingsFrom(const DataBuffer* other) {
    DataBuffer::CopySettingsFrom(other);
    const auto* octave = dynamic_cast<const DataBufferOctave*>(other);
    if (octave != nullptr && octave->currentDefinition->DataType() == currentDefinition->DataType()) {
        viewSetting = octave->viewSetting;
        viewMode = octave->viewMode;
    }
}

bool DataBufferOctave::LoadReference(const QString&) {
    reference.reset();
    return true;
}

// ---- orbit ----

DataBufferOrbit::DataBufferOrbit() {
    dataClass = 1;
    allocatesSamples = true;
    signalKinds.insert(signalKinds.end(), {4, 5, 2, 3});
    primaryArrays.assign(2, nullptr);
    secondaryArrays.assign(2, nullptr);
    flagArrays.push_back(nullptr);
}

DataBufferOrbit::~DataBufferOrbit() {
    Close();
}

void DataBufferOrbit::AllocateSamples(uint32_t count) {
    // The five arrays share one capacity, so they are replaced together and the pointer lists are
    // set again afterwards.
    if (!Grows(count, capacity))
        return;
    x.reset();
    y.reset();
    X.reset();
    Y.reset();
    flags.reset();
    x = ZeroedArray<double>(count);
    y = ZeroedArray<double>(count);
    X = ZeroedArray<double>(count);
    Y = ZeroedArray<double>(count);
    flags = ZeroedArray<uint8_t>(count);
    capacity = static_cast<int32_t>(count);
    primaryArrays = {x.get(), y.get()};
    secondaryArrays = {X.get(), Y.get()};
    flagArrays.assign(1, flags.get());
}

uint32_t DataBufferOrbit::GetDataSize(uint32_t count) {
    // Two f64 and one flag byte a sample: X and Y are not stored, since UpdateDerivedValues
    // computes them from x and y.
    return 17 * count;
}

void DataBufferOrbit::GetValues(DataBufferOld& out) {
    const uint32_t n = Held(currentHeader->sampleCount, capacity);
    out.itemCount = n;
    // The carrier repeats the flags: n items for x are followed by n items for y. With 100 samples
    // the payload has 1800 bytes and the y items start at byte 900.
    out.payload.resize(size_t(18) * n);
    PackFlagged(out.payload, 0, x.get(), flags.get(), n);
    PackFlagged(out.payload, n, y.get(), flags.get(), n);
}

void DataBufferOrbit::SetValues(const DataBufferOld& in) {
    const uint32_t n = in.itemCount;
    header.sampleCount = n;
    AllocateSamples(n);
    UnpackFlagged(in.payload, 0, x.get(), flags.get(), n);
    // The y items carry the same flags again.
    std::vector<uint8_t> yFlags(n);
    // The flags from the x items are the ones kept; these go into a temporary array and are
    // dropped.
    UnpackFlagged(in.payload, n, y.get(), yFlags.data(), n);
}

void DataBufferOrbit::UpdateDerivedValues() {
    // The angle of a default channel setup stands in for a missing channel, so a record with fewer
    // than two channels goes through the same validity check.
    const double invalid = static_cast<double>(GetChannelAngle(ChannelSetup{}));
    const std::vector<ChannelSetup>& channels = *currentChannelSetups;
    SensorPairGeometry geometry;
    geometry.SetAngles(channels.size() > 0 ? static_cast<double>(GetChannelAngle(channels[0])) : invalid,
                       channels.size() > 1 ? static_cast<double>(GetChannelAngle(channels[1])) : invalid);
    minimum = DBL_MAX;
    maximum = -DBL_MAX;
    const uint32_t n = Held(currentHeader->sampleCount, capacity);
    for (uint32_t i = 0; i < n; ++i) {
        // The validity check also guards the divisions by sinAB below.
        if (!IsValue(x[i]) || !IsValue(y[i]) || !geometry.Valid()) {
            X[i] = Y[i] = BufferNoValue;
        } else {
            // Solves the two sensor equations for the shared axes. With sensors at 90 and 0
            // degrees, cosA and sinB are 0 and sinAB is 1, so readings of 2 and 3 give X = -2 and
            // Y = -3.
            X[i] = (y[i] * geometry.cosA - x[i] * geometry.cosB) / geometry.sinAB;
            Y[i] = (x[i] * geometry.sinB - y[i] * geometry.sinA) / geometry.sinAB;
        }
        // The limits cover raw readings and computed axes together, giving one range for both
        // views. Without samples they keep their starting values, the minimum above the maximum.
        for (const double v : {x[i], y[i], X[i], Y[i]}) {
            maximum = std::max(maximum, v);
            minimum = std::min(minimum, v);
        }
    }
}

uint32_t DataBufferOrbit::WriteData(Stream& out) {
    const uint32_t n = header.sampleCount;
    AllocateSamples(n);
    const uint64_t bytes = uint64_t(8) * n;
    const bool ok =
        WriteArray(out, x.get(), bytes) && WriteArray(out, y.get(), bytes) && WriteArray(out, flags.get(), n);
    return ok ? GetDataSize(n) : 0;
}

bool DataBufferOrbit::ReadRecordData(uint32_t index) {
    const uint32_t n = Held(records.entries[index].header.sampleCount, capacity);
    const uint64_t bytes = uint64_t(8) * n;
    // Fills only the raw readings and flags, so X, Y and the limits still belong to the earlier
    // data until UpdateDerivedValues runs.
    ReadBlock(*this, index, {{x.get(), bytes}, {y.get(), bytes}, {flags.get(), n}});
    return true;
}

bool DataBufferOrbit::LoadReference(const QString&) {
    reference.reset();
    return true;
}

} // namespace k220
