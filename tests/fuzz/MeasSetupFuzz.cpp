// Measurement setups from outside (the node blocks of an analyser project file): the input is
// read as a sequence of setups until one fails. A setup that reads writes a block that reads
// back and writes the same bytes again.
#include "analyser/MeasSetup.h"

#include "FuzzSupport.h"

#include <vector>

using namespace k220;

namespace {

std::vector<uint8_t> Written(const MeasSetup& setup) {
    std::vector<uint8_t> bytes(MeasSetupSize(setup));
    StreamMem out;
    if (!out.Attach(bytes.data(), static_cast<uint32_t>(bytes.size())) || !WriteMeasSetup(setup, out) ||
        out.Tell() != static_cast<int64_t>(bytes.size()))
        fuzz::Fail("a setup that was read cannot be written");
    return bytes;
}

void CheckStable(const MeasSetup& setup) {
    std::vector<uint8_t> first = Written(setup);
    MeasSetup back;
    StreamMem in;
    if (!in.Attach(first.data(), static_cast<uint32_t>(first.size())) || !ReadMeasSetup(back, in))
        fuzz::Fail("a written setup does not read");
    if (Written(back) != first)
        fuzz::Fail("a setup does not write the same bytes twice");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > (1u << 20))
        return 0;
    std::vector<uint8_t> bytes(data, data + size);
    StreamMem in;
    if (!in.Attach(bytes.data(), static_cast<uint32_t>(bytes.size())))
        return 0;
    MeasSetup setup;
    for (int i = 0; i < 64 && ReadMeasSetup(setup, in); ++i)
        CheckStable(setup);
    return 0;
}
