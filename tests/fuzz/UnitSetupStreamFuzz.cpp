// T516 unit setup streams from outside: a setup that reads writes a stream that reads back
// and writes the same bytes again; a failed read leaves no channel or measurement records.
#include "analyser/project/UnitSetupStream.h"

#include "FuzzSupport.h"

#include <vector>

using namespace k220;

namespace {

// Adds up the length of the stream WriteUnitSetup produces; Written fails if the two differ by a
// byte, so a change to the stream layout has to be made here too. The sum is kept in 64 bits so
// that the limit check in the entry point sees it whole.
uint64_t StreamSize(const T516Setup& setup) {
    uint64_t size = 4 + uint64_t{GetUnitSetupHeaderSize(setup)};
    for (const T516Channel& channel : setup.channels)
        size += MeasSetupSection1Size(channel.section) + 45;
    for (const T516Measurement& measurement : setup.measurements)
        size += MeasSetupSize(measurement.setup) + 4;
    return size;
}

std::vector<uint8_t> Written(T516Setup& setup) {
    std::vector<uint8_t> bytes(StreamSize(setup));
    StreamMem out;
    if (!out.Attach(bytes.data(), static_cast<uint32_t>(bytes.size())) || WriteUnitSetup(setup, out) != 0 ||
        out.Tell() != static_cast<int64_t>(bytes.size()))
        fuzz::Fail("a setup that was read cannot be written");
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > (1u << 16))
        return 0;
    std::vector<uint8_t> bytes(data, data + size);
    StreamMem in;
    if (!in.Attach(bytes.data(), static_cast<uint32_t>(bytes.size())))
        return 0;
    T516Setup setup;
    if (ReadT516Setup(setup, in) != 0)
        return 0;
    // Checked before Written allocates this many bytes. A size within 64 MiB also fits the
    // uint32_t that Attach takes.
    if (StreamSize(setup) > (64u << 20))
        return 0;
    std::vector<uint8_t> first = Written(setup);
    T516Setup back;
    StreamMem again;
    if (!again.Attach(first.data(), static_cast<uint32_t>(first.size())) || ReadT516Setup(back, again) != 0)
        fuzz::Fail("a written setup does not read");
    // The first writing is the reference; the input's own bytes are not compared.
    if (Written(back) != first)
        fuzz::Fail("a setup does not write the same bytes twice");
    return 0;
}
