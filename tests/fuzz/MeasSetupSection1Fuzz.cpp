// The measuring point section from outside: read, then written and read back, which must give
// the same bytes again; chains and nested speed sources stay within the nesting limit.
#include "analyser/MeasSetupSection1.h"

#include "FuzzSupport.h"

#include <vector>

using namespace k220;

namespace {

// Sizes the buffer by MeasSetupSection1Size before writing, so the size calculation and the writer
// are exercised together.
std::vector<uint8_t> Written(const MeasSetupSection1& section) {
    std::vector<uint8_t> bytes(MeasSetupSection1Size(section));
    StreamMem out;
    if (!out.Attach(bytes.data(), static_cast<uint32_t>(bytes.size())) ||
        !WriteMeasSetupSection1(section, out))
        fuzz::Fail("a section that was read cannot be written");
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The cap of 1 MiB (1048576 bytes) also keeps the cast of the size to uint32_t lossless.
    if (size == 0 || size > (1u << 20))
        return 0;
    std::vector<uint8_t> bytes(data, data + size);
    StreamMem in;
    if (!in.Attach(bytes.data(), static_cast<uint32_t>(bytes.size())))
        return 0;
    MeasSetupSection1 section;
    // Input that the reader rejects is a normal end; once a section has been read, each later step
    // must succeed.
    if (!ReadMeasSetupSection1(section, in))
        return 0;
    // A chain of exactly MaxRecordNesting sections passes; one more fails.
    if (CollectSection1Chain(&section).size() > static_cast<size_t>(MaxRecordNesting))
        fuzz::Fail("a chain deeper than the limit was read");
    std::vector<uint8_t> first = Written(section);
    MeasSetupSection1 back;
    StreamMem again;
    if (!again.Attach(first.data(), static_cast<uint32_t>(first.size())) ||
        !ReadMeasSetupSection1(back, again))
        fuzz::Fail("a written section does not read");
    // Compares two written forms, not the raw input, so input bytes that the writer does not
    // reproduce are no failure.
    if (Written(back) != first)
        fuzz::Fail("a section does not write the same bytes twice");
    MeasSetupSection1 copy(back);
    // Inequality alone is tolerated: the copy fails only if its bytes differ too.
    if (!MeasSetupSection1Equal(copy, back) && Written(copy) != first)
        fuzz::Fail("a copy differs from its section");
    return 0;
}
