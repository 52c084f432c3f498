// Analyser records from outside: a sequence of reads and seeks that the input chooses runs
// over the rest of it, through a memory stream or one of the file streams. A unit value that reads writes and
// reads back the same.
#include "core/k220/BlockFrame.h"
#include "core/k220/PhysicalUnit.h"
#include "core/k220/Stream.h"

#include "FuzzSupport.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <vector>

using namespace k220;

namespace {

// A record of every field kind the frame reads, nesting itself to a small depth.
bool ReadRecord(Stream& s, int depth) {
    BlockReader reader;
    if (!reader.Begin(s))
        return false;
    int32_t number = 0;
    uint8_t flag = 0;
    QString wide;
    char narrow[17] = {};
    double values[3] = {};
    UnitValue unit;
    // The && chain fixes the order of the reads and stops at the first that fails, so End() runs
    // only after every field succeeded. The second nested record recurses with depth - 1 and at
    // depth 0 accepts without reading, which bounds the recursion. The first number read also
    // picks the layout: a negative one leaves out the 24 raw bytes of values.
    return reader.ReadField(number) && reader.ReadFlag(flag) && reader.ReadWideText(wide) &&
           reader.ReadNarrowText(narrow, 16) &&
           reader.ReadNestedRecord([&](Stream& n) { return ReadUnitValue(unit, n); }) &&
           reader.ReadNestedRecord([&](Stream& n) { return depth > 0 ? ReadRecord(n, depth - 1) : true; }) &&
           reader.SkipNestedBlock() && (number < 0 || reader.ReadRaw(values, sizeof values)) &&
           ReadOptional32(reader, number) && reader.End();
}

void RoundTrip(const UnitValue& v) {
    // Both streams get all 256 bytes, so the reader is not told how many of them were written.
    uint8_t buffer[256] = {};
    StreamMem out;
    if (!out.Attach(buffer, sizeof buffer) || !WriteUnitValue(v, out))
        fuzz::Fail("a unit value that was read cannot be written");
    StreamMem in;
    UnitValue back;
    if (!in.Attach(buffer, sizeof buffer) || !ReadUnitValue(back, in) || !UnitValuesEqual(v, back))
        fuzz::Fail("a unit value does not read back as written");
}

void Run(Stream& s, const std::vector<uint8_t>& ops) {
    for (const uint8_t op : ops) {
        // The low three bits of an op pick the action and op / 8, from 0 to 31, is its argument.
        // Op 42 gives 42 % 8 = 2 and 42 / 8 % 4 = 1: a record that may nest once.
        switch (op % 8) {
        case 0: {
            UnitValue v;
            if (ReadUnitValue(v, s) && s.error == 0)
                RoundTrip(v);
            break;
        }
        case 1: {
            PhysicalUnit u;
            ReadPhysicalUnit(u, s);
            break;
        }
        case 2:
            ReadRecord(s, op / 8 % 4);
            break;
        case 3:
            s.Seek(op / 8);
            break;
        case 4:
            // The distance runs from -16 (op 4) to 15 (op 252), so skips go backwards too.
            s.Skip(int64_t(op / 8) - 16);
            break;
        case 5:
            s.SeekFromEnd(-int64_t(op / 8));
            break;
        case 6:
            s.Rewind();
            s.error = 0;
            break;
        default:
            s.GetLength();
            s.Tell();
            break;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider provider(data, size);
    const uint8_t kind = provider.ConsumeIntegral<uint8_t>();
    // The length is drawn first, then that many bytes. With a short input ops gets what is left,
    // perhaps nothing, and Run then does nothing.
    std::vector<uint8_t> ops = provider.ConsumeBytes<uint8_t>(provider.ConsumeIntegralInRange<size_t>(1, 16));
    std::vector<uint8_t> bytes = provider.ConsumeRemainingBytes<uint8_t>();
    switch (kind % 3) {
    case 0: {
        StreamMem s;
        if (s.Attach(bytes.empty() ? nullptr : bytes.data(), uint32_t(bytes.size())))
            Run(s, ops);
        break;
    }
    case 1: {
        StreamFile s;
        if (s.OpenRead(fuzz::WriteInput("input.k220", bytes.data(), bytes.size())))
            Run(s, ops);
        break;
    }
    default: {
        StreamFileBuffered s;
        if (s.OpenRead(fuzz::WriteInput("input.k220", bytes.data(), bytes.size())))
            Run(s, ops);
        break;
    }
    }
    return 0;
}
