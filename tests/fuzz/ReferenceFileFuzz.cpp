// A project's reference file from outside: the index is loaded and every reference found is
// read as a spectrum and as a value. A spectrum read holds the header's count of values, a
// failed one none; nothing is sized beyond the file.
#include "analyser/project/Reference.h"

#include "FuzzSupport.h"

using namespace k220;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20))
        return 0;
    const QString path = fuzz::WriteInput(QStringLiteral("references"), data, size);
    ReferenceFile file;
    if (!file.Open(path)) {
        if (!file.offsets.empty())
            fuzz::Fail("a failed open kept index entries");
        return 0;
    }
    const MeasParams caller = DefaultSpectrumDefinition();
    size_t visited = 0;
    for (const auto& [number, position] : file.offsets) {
        if (++visited > 64)
            break;
        Stream* in = nullptr;
        if (!file.Find(number, in))
            continue;
        ReferenceSpectrum spectrum;
        const bool read = spectrum.ReadFloats(*in, visited % 2 ? &caller : nullptr);
        if (!read && !spectrum.values.empty())
            fuzz::Fail("a failed read kept values");
        if (read && spectrum.values.size() != spectrum.header.sampleCount)
            fuzz::Fail("a spectrum of another length than its header says");
        if (spectrum.values.size() > size / 4)
            fuzz::Fail("more values than the file holds");
        if (file.Find(number, in)) {
            ReferenceValue value;
            value.Read(*in, &caller);
        }
    }
    return 0;
}
