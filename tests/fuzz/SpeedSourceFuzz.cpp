// The speed-source block from outside, inside an enclosing record block as the sections hold
// it: a source that reads writes a block that reads back equal and writes the same bytes.
// The JSON form of the source read is written and read back equal too.
#include "analyser/SpeedSource.h"

#include "FuzzSupport.h"

#include <json/json.h>

#include <vector>

using namespace k220;

namespace {

bool ReadInRecord(std::vector<uint8_t>& bytes, std::unique_ptr<SpeedSourceParam>& source) {
    StreamMem in;
    BlockReader outer;
    return in.Attach(bytes.data(), static_cast<uint32_t>(bytes.size())) && outer.Begin(in) &&
           ReadSpeedSourceField(source, outer) && outer.End();
}

std::vector<uint8_t> Written(const SpeedSourceParam* source) {
    std::vector<uint8_t> bytes(4 + SpeedSourceFieldSize(source));
    StreamMem out;
    BlockWriter writer;
    if (!out.Attach(bytes.data(), static_cast<uint32_t>(bytes.size())) ||
        !writer.Begin(out, static_cast<uint32_t>(bytes.size())) || !WriteSpeedSourceField(source, out) ||
        !writer.End())
        fuzz::Fail("a speed source that was read cannot be written");
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > (1u << 20))
        return 0;
    std::vector<uint8_t> bytes(data, data + size);
    std::unique_ptr<SpeedSourceParam> source;
    if (!ReadInRecord(bytes, source))
        return 0;
    std::vector<uint8_t> first = Written(source.get());
    std::unique_ptr<SpeedSourceParam> back;
    if (!ReadInRecord(first, back))
        fuzz::Fail("a written speed source does not read");
    if (Written(back.get()) != first)
        fuzz::Fail("a speed source does not write the same bytes twice");
    if (source) {
        Json::Value json;
        WriteSpeedSourceJson(json, source.get());
        std::unique_ptr<SpeedSourceParam> fromJson;
        if (!ReadSpeedSourceJson(json, fromJson) || Written(fromJson.get()) != first)
            fuzz::Fail("the JSON form of a speed source reads back as another");
    }
    return 0;
}
