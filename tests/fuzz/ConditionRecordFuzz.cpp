// Condition records from outside: a Ryvel result block as a data file or a byte-list carrier
// holds it. What reads writes back and reads again to the same record.
#include "analyser/analysis/ConditionRecord.h"
#include "core/k220/Stream.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > 1 << 16)
        return 0;
    std::vector<uint8_t> input(data, data + size);
    k220::StreamMem in;
    if (!in.Attach(input.data(), static_cast<uint32_t>(input.size())))
        return 0;
    SignalAnalysis::ConditionRecord record;
    if (!SignalAnalysis::ReadConditionRecord(record, in))
        return 0;

    std::vector<uint8_t> buffer(SignalAnalysis::ConditionRecordBlockLength());
    k220::StreamMem out;
    if (!out.Attach(buffer.data(), static_cast<uint32_t>(buffer.size())) ||
        !SignalAnalysis::WriteConditionRecord(record, out))
        std::abort();
    k220::StreamMem again;
    SignalAnalysis::ConditionRecord back;
    if (!again.Attach(buffer.data(), static_cast<uint32_t>(buffer.size())) ||
        !SignalAnalysis::ReadConditionRecord(back, again))
        std::abort();
    // Limits read from a block carry its size; limits that were absent are written as a block too.
    for (auto& indicator : record.indicators)
        indicator.limits.size = 40;
    if (std::memcmp(&record, &back, sizeof record) != 0)
        std::abort();
    return 0;
}
