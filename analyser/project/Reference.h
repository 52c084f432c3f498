#pragma once

#include "analyser/DataHeader.h"
#include "analyser/MeasDefinition.h"
#include "core/k220/Stream.h"
#include "platform/WinTime.h"

#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

// The stored baseline of one measurement node: a spectrum or a single value with the
// measurement's parameters, in the project's indexed reference file (spectra as floats) or in a
// file of its own (spectra as doubles). A record is the raw 131-byte header, the parameter block
// when the header says so, the announced channel setups (skipped) and the data.
namespace k220 {

class Reference {
public:
    Reference();
    virtual ~Reference();
    virtual void Clear();

    DataHeader header;
    MeasParams params = DefaultMeasDefinition();
};

class ReferenceSpectrum : public Reference {
public:
    void Clear() override;

    // Spectra of a separate reference file.
    bool ReadDoubles(Stream& stream, const MeasParams* callerParams);
    // Spectra of the project's reference file.
    bool ReadFloats(Stream& stream, const MeasParams* callerParams);
    bool ReadFromFile(Stream& stream, const MeasParams* callerParams) {
        return ReadDoubles(stream, callerParams);
    }
    bool ReadFromProject(Stream& stream, const MeasParams* callerParams) {
        return ReadFloats(stream, callerParams);
    }

    std::vector<double> values;
};

class ReferenceValue : public Reference {
public:
    bool Read(Stream& stream, const MeasParams* callerParams);

    double value = 0.0;
};

// The header and what follows it up to the data. A header without parameters reads only with
// the caller's.
bool ReadReferenceHeader(Reference& reference, Stream& stream, const MeasParams* callerParams);

// The number of values a reference of these parameters holds: the value-list count, else the
// spectral lines, else the samples; 0 when the type has none of them.
uint32_t ReferenceValueCount(const MeasParams& params);

// Writers at the stream's position; the header always carries the parameters.
bool WriteReferenceHeader(Stream& stream, const FILETIME& timeStamp, double headerValue,
                          const MeasParams* params);
// Fail when `values` holds fewer than ReferenceValueCount(params) values.
bool WriteReferenceSpectrumDoubles(Stream& stream, const std::vector<double>& values,
                                   const FILETIME& timeStamp, double headerValue, const MeasParams* params);
bool WriteReferenceSpectrumFloats(Stream& stream, const std::vector<double>& values,
                                  const FILETIME& timeStamp, double headerValue, const MeasParams* params);
bool WriteReferenceValue(Stream& stream, double value, const FILETIME& timeStamp, double headerValue,
                         const MeasParams* params);

// The project's "references": an 8-byte index position, the records, then the index of
// (number, position) pairs in ascending number order up to the end of the file.
class ReferenceFile {
public:
    ReferenceFile() = default;
    ReferenceFile(const ReferenceFile&) = delete;
    ReferenceFile& operator=(const ReferenceFile&) = delete;
    ~ReferenceFile();

    // Writing: Create, then per node Add and one writer, then Finish.
    bool Create(const QString& path);
    // Hands out the stream positioned where the node's record goes; a known number is refused.
    bool Add(uint32_t number, Stream*& out);
    bool Finish();

    // Reading: Open, then per node Find and a reader.
    bool Open(const QString& path);
    bool Find(uint32_t number, Stream*& out);
    // The offsets stay until the next Create or Open.
    void Close();
    bool IsOpen() const { return stream.file != nullptr; }

private:
    // The stream's buffer: references are large, and the runtime's default buffer would move
    // them in page-sized pieces. Declared before the stream, which must close first.
    std::unique_ptr<char[]> buffer;
    bool UseLargeBuffer();

public:
    StreamFileBuffered stream;
    std::map<uint32_t, int64_t> offsets;
};

} // namespace k220
