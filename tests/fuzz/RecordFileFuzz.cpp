// A multi-record data file from outside, scanned as the buffers scan it. The first byte picks
// the measurement kind (data kept in the file, value lists, the single byte, DC channels). No
// entry may point at data beyond the file, and a scan that succeeds leaves rising times.
#include "analyser/project/RecordIndex.h"

#include "FuzzSupport.h"

using namespace k220;

namespace {

MeasParams Kind(uint8_t pick) {
    MeasParams params = DefaultMeasDefinition();
    switch (pick % 5) {
    case 0:
        return DefaultSpectrumDefinition();
    case 1:
        return params;
    case 2:
        return DefaultPhaseShiftDefinition();
    case 3:
        params.SetDataType(18);
        return params;
    default:
        params.SetDataType(15);
        return params;
    }
}

uint64_t Ticks(const FILETIME& t) {
    return (uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > (1u << 20))
        return 0;
    const MeasParams params = Kind(data[0]);
    const QString path = fuzz::WriteInput(QStringLiteral("Data_00001.bin"), data + 1, size - 1);
    StreamFile file;
    if (!file.OpenRead(path))
        fuzz::Fail("cannot open the input");
    RecordIndex index;
    const bool ok = ScanRecordFile(index, file, params, {ChannelSetup{}}, {DcChannelSetup{}}, 1);
    const int64_t length = static_cast<int64_t>(size - 1);
    for (size_t i = 0; i < index.entries.size(); ++i) {
        const RecordIndexEntry& e = index.entries[i];
        if (e.recordOffset < 0 || e.recordOffset + 131 > length)
            fuzz::Fail("an entry whose header lies beyond the file");
        if (e.dataOffset != 0 && e.dataOffset + int64_t(e.header.dataLength) > length)
            fuzz::Fail("an entry whose data lies beyond the file");
        if (e.values.size() != MeasParamsValueCount(e.parameters))
            fuzz::Fail("a value list of another length");
        if (ok && i > 0 && Ticks(e.header.recordTime) <= Ticks(index.entries[i - 1].header.recordTime))
            fuzz::Fail("times that do not rise");
    }
    return 0;
}
