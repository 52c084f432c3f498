/*
 * Stores and reloads reference records: a raw header, the parameter block, skipped channel setups,
 * then one double or a list of values kept as floats or doubles. Readers and writers work at the
 * stream's current position, and the writers take the header's value count and the amount of data
 * from the same parameters. ReferenceFile keeps many records behind one stream: Create reserves
 * the first 8 bytes, Add notes where a record starts, and Finish appends the index and fills those
 * bytes in. Open loads that index, and Find seeks to a record for a reader.
 */
#include "analyser/project/Reference.h"

#include "analyser/ChannelSetup.h"

#include <cstdio>
#include <cstring>

namespace k220 {

namespace {

// The data of `count` values of `width` bytes must lie in the stream before anything is sized
// from a stored count.
bool DataFits(Stream& stream, uint64_t count, uint32_t width) {
    const int64_t position = stream.Tell();
    const int64_t length = stream.GetLength();
    if (position < 0 || length < position)
        return false;
    // Dividing the remaining bytes avoids a product that could overflow: with 100 bytes left and a
    // width of 8, 12 values fit and 13 do not.
    return count <= static_cast<uint64_t>(length - position) / width;
}

bool ReadSpectrum(ReferenceSpectrum& spectrum, Stream& stream, const MeasParams* callerParams, bool floats) {
    spectrum.Clear();
    if (!ReadReferenceHeader(spectrum, stream, callerParams)) {
        // Clear empties only the values; header and params keep whatever was read before the
        // failure.
        spectrum.Clear();
        return false;
    }
    const uint32_t count = spectrum.header.sampleCount;
    const uint32_t width = floats ? 4 : 8;
    if (!DataFits(stream, count, width)) {
        if (stream.error == 0)
            stream.error = StreamErrorEndOfData;
        spectrum.Clear();
        return false;
    }
    bool ok = true;
    if (count > 0) {
        spectrum.values.resize(count);
        if (floats) {
            // Floats are read in one piece and widened one by one, because the values are held as
            // doubles whatever the file stores.
            std::vector<float> scratch(count);
            ok = stream.Read(scratch.data(), count * 4);
            for (uint32_t i = 0; ok && i < count; ++i)
                spectrum.values[i] = scratch[i];
        } else {
            ok = stream.Read(spectrum.values.data(), count * 8);
        }
    }
    if (!ok) {
        spectrum.Clear();
        return false;
    }
    return true;
}

bool WriteSpectrum(Stream& stream, const std::vector<double>& values, const FILETIME& timeStamp,
                   double headerValue, const MeasParams* params, bool floats) {
    if (!params)
        return false;
    const uint32_t count = ReferenceValueCount(*params);
    // Checked before the header goes out, so a short list leaves the stream untouched. A longer
    // list is accepted, and only its first count values are written.
    if (values.size() < count)
        return false;
    if (!WriteReferenceHeader(stream, timeStamp, headerValue, params))
        return false;
    if (count == 0)
        return true;
    if (!floats)
        return stream.Write(values.data(), count * 8);
    std::vector<float> scratch(count);
    for (uint32_t i = 0; i < count; ++i)
        scratch[i] = static_cast<float>(values[i]);
    return stream.Write(scratch.data(), count * 4);
}

} // namespace

Reference::Reference() {
    InitDataHeader(header);
}

Reference::~Reference() = default;

void Reference::Clear() {}

void ReferenceSpectrum::Clear() {
    values.clear();
    values.shrink_to_fit();
}

bool ReferenceSpectrum::ReadDoubles(Stream& stream, const MeasParams* callerParams) {
    return ReadSpectrum(*this, stream, callerParams, false);
}

bool ReferenceSpectrum::ReadFloats(Stream& stream, const MeasParams* callerParams) {
    return ReadSpectrum(*this, stream, callerParams, true);
}

bool ReferenceValue::Read(Stream& stream, const MeasParams* callerParams) {
    Clear();
    return ReadReferenceHeader(*this, stream, callerParams) && stream.Read(&value, 8);
}

bool ReadReferenceHeader(Reference& reference, Stream& stream, const MeasParams* callerParams) {
    DataHeader local;
    if (!stream.Read(&local, sizeof local))
        return false;
    CopyDataHeader(reference.header, local);
    if (local.parametersPresent == 0) {
        if (!callerParams)
            return false;
        reference.params = *callerParams;
    } else if (!ReadMeasParams(reference.params, stream)) {
        return false;
    }
    // The setups are parsed into scratch objects and dropped, only to move the stream on to the
    // data. The parameters decide the layout, so they must be in place first; a flagged setup for
    // any other type fails, as its length is unknown here.
    for (const uint8_t present : {local.channel1Present, local.channel2Present}) {
        if (present == 0)
            continue;
        if (ReadsDynamicChannel(reference.params)) {
            ChannelSetup scratch;
            InitChannelSetup(scratch);
            if (!ReadChannelSetup(scratch, stream))
                return false;
        } else if (ReadsDcChannel(reference.params)) {
            DcChannelSetup scratch;
            InitDcChannelSetup(scratch);
            if (!ReadDcChannelSetup(scratch, stream))
                return false;
        } else {
            return false;
        }
    }
    return true;
}

uint32_t ReferenceValueCount(const MeasParams& params) {
    if (const uint32_t listed = MeasParamsValueCount(params))
        return listed;
    // count is signed, so the test for above 0 also keeps a negative result from turning into a
    // huge unsigned count.
    int32_t count = 0;
    if (GetSetupLines(params, count) && count > 0)
        return static_cast<uint32_t>(count);
    if (GetSetupSampleCount(params, count) && count > 0)
        return static_cast<uint32_t>(count);
    return 0;
}

bool WriteReferenceHeader(Stream& stream, const FILETIME& timeStamp, double headerValue,
                          const MeasParams* params) {
    if (!params)
        return false;
    DataHeader header;
    InitDataHeader(header);
    header.parametersPresent = 1;
    header.sampleCount = ReferenceValueCount(*params);
    header.recordTime = timeStamp;
    header.secondTime = timeStamp;
    header.speed = headerValue;
    return stream.Write(&header, sizeof header) && WriteMeasParams(*params, stream);
}

bool WriteReferenceSpectrumDoubles(Stream& stream, const std::vector<double>& values,
                                   const FILETIME& timeStamp, double headerValue, const MeasParams* params) {
    return WriteSpectrum(stream, values, timeStamp, headerValue, params, false);
}

bool WriteReferenceSpectrumFloats(Stream& stream, const std::vector<double>& values,
                                  const FILETIME& timeStamp, double headerValue, const MeasParams* params) {
    return WriteSpectrum(stream, values, timeStamp, headerValue, params, true);
}

bool WriteReferenceValue(Stream& stream, double value, const FILETIME& timeStamp, double headerValue,
                         const MeasParams* params) {
    return WriteReferenceHeader(stream, timeStamp, headerValue, params) && stream.Write(&value, 8);
}

ReferenceFile::~ReferenceFile() {
    Close();
}

bool ReferenceFile::Create(const QString& path) {
    offsets.clear();
    if (!stream.OpenWrite(path) || !UseLargeBuffer())
        return false;
    const int64_t placeholder = 0;
    // The first record then starts at offset 8; Finish replaces the placeholder with the index
    // position.
    return stream.Seek(0) && stream.Write(&placeholder, 8);
}

bool ReferenceFile::Add(uint32_t number, Stream*& out) {
    if (!IsOpen() || offsets.count(number) != 0)
        return false;
    const int64_t position = stream.Tell();
    if (position < 0)
        return false;
    // The offset is noted before the caller writes, so one complete record must be written before
    // the next Add or Finish, which take the stream's position as it is.
    offsets[number] = position;
    out = &stream;
    return true;
}

bool ReferenceFile::Finish() {
    const int64_t indexPosition = stream.Tell();
    if (indexPosition < 0)
        return false;
    // Each entry is packed into 12 bytes, 4 for the number and 8 for the position, without the
    // padding a struct could bring: three records give a 36-byte index.
    for (const auto& [number, position] : offsets) {
        uint8_t entry[12];
        std::memcpy(entry, &number, 4);
        std::memcpy(entry + 4, &position, 8);
        if (!stream.Write(entry, sizeof entry))
            return false;
    }
    if (!stream.Seek(0) || !stream.Write(&indexPosition, 8))
        return false;
    // A failed flush is a failed write too.
    if (std::fflush(stream.file) != 0) {
        stream.error = StreamErrorWrite;
        return false;
    }
    Close();
    return true;
}

bool ReferenceFile::Open(const QString& path) {
    offsets.clear();
    if (!stream.OpenRead(path) || !UseLargeBuffer())
        return false;
    int64_t indexPosition = 0;
    if (!stream.Seek(0) || !stream.Read(&indexPosition, 8) || !stream.Seek(indexPosition))
        return false;
    const int64_t length = stream.GetLength();
    // An index that starts at the end of the file has no entries, which is accepted as a file
    // without records.
    if (indexPosition >= length)
        return true;
    for (;;) {
        uint8_t entry[12];
        // The index must end exactly on an entry: 30 bytes give two entries, then the third read
        // finds only 6 bytes and the whole index is dropped.
        if (!stream.Read(entry, sizeof entry)) {
            offsets.clear();
            return false;
        }
        uint32_t number = 0;
        int64_t position = 0;
        std::memcpy(&number, entry, 4);
        std::memcpy(&position, entry + 4, 8);
        offsets[number] = position;
        if (stream.Tell() >= length)
            return true;
    }
}

bool ReferenceFile::Find(uint32_t number, Stream*& out) {
    if (!IsOpen())
        return false;
    const auto found = offsets.find(number);
    // The seek moves the one shared stream, so a record has to be read before the next Find. On
    // failure out is left as it was.
    if (found == offsets.end() || !stream.Seek(found->second))
        return false;
    out = &stream;
    return true;
}

void ReferenceFile::Close() {
    stream.Close();
}

bool ReferenceFile::UseLargeBuffer() {
    constexpr size_t BufferSize = 256 * 1024;
    // Allocated once and kept for later opens. setvbuf has to run after the file is opened and
    // before any other operation on it, so Create and Open call this ahead of their first seek.
    if (!buffer)
        buffer = std::make_unique<char[]>(BufferSize);
    if (std::setvbuf(stream.file, buffer.get(), _IOFBF, BufferSize) != 0) {
        stream.Close();
        stream.error = StreamErrorOpen;
        return false;
    }
    return true;
}

} // namespace k220
