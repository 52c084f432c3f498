// The measurement section from outside: read, then written and read back, which must give the
// same bytes again. Damaged counts must fail before anything large is reserved.
#include "analyser/MeasSetupSection2.h"

#include "FuzzSupport.h"

#include <vector>

using namespace k220;

namespace {

std::vector<uint8_t> Written(const MeasSetupSection2& section) {
    std::vector<uint8_t> bytes(MeasSetupSection2Size(section));
    StreamMem out;
    if (!out.Attach(bytes.data(), static_cast<uint32_t>(bytes.size())) ||
        !WriteMeasSetupSection2(section, out))
        fuzz::Fail("a section that was read cannot be written");
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > (1u << 20))
        return 0;
    std::vector<uint8_t> bytes(data, data + size);
    StreamMem in;
    if (!in.Attach(bytes.data(), static_cast<uint32_t>(bytes.size())))
        return 0;
    MeasSetupSection2 section;
    if (!ReadMeasSetupSection2(section, in))
        return 0;
    if (section.attachment)
        fuzz::Fail("an attachment was read");
    std::vector<uint8_t> first = Written(section);
    MeasSetupSection2 back;
    StreamMem again;
    if (!again.Attach(first.data(), static_cast<uint32_t>(first.size())) ||
        !ReadMeasSetupSection2(back, again))
        fuzz::Fail("a written section does not read");
    if (Written(back) != first)
        fuzz::Fail("a section does not write the same bytes twice");
    return 0;
}
