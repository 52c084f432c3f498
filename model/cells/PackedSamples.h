#pragma once

#include "model/cells/Zds0Codec.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The sample items of dynamic records, stored byte for byte, and their packed form: the
// sample count, one ZDS0 column per float field and the raw flag bytes, joined as a piece
// blob. A packer sets the packed mark (bit 0 of the record's Flags word) only when it
// succeeds; an unpacker reads the packed form when the mark is set, the plain one otherwise.

#pragma pack(push, 1)
struct DynSample {
    float value;
    uint8_t flag;
};
struct PhaseSample {
    float amplitude;
    float phase; // degrees
    uint8_t flag;
};
struct SpecTripleSample {
    float amplitude;
    float amplitude2;
    float amplitude3;
    float phase; // degrees
    uint8_t flag;
};
struct OrbitSample {
    float x;
    float y;
    uint8_t flag;
};
struct FRespSample {
    float amplitude;
    float phase; // degrees
    float coherence;
    uint8_t flag;
};
// A line of an order analysis; the two middle floats are not converted.
struct OrderLineSample {
    float amplitude;
    float phase; // degrees
    float field2;
    float field3;
    float order; // multiple of the rotational frequency
    uint8_t flag;
};
#pragma pack(pop)
static_assert(sizeof(DynSample) == 5 && sizeof(PhaseSample) == 9 && sizeof(SpecTripleSample) == 17 &&
              sizeof(OrbitSample) == 9 && sizeof(FRespSample) == 13 && sizeof(OrderLineSample) == 21);

Zds0Result PackDynSamples(const DynSample* items, size_t count, int32_t& flags, std::vector<uint8_t>& blob);
Zds0Result UnpackDynSamples(const uint8_t* bytes, size_t length, int32_t flags,
                            std::vector<DynSample>& items);
// The exponent is 8 when the crest factor is above 0, else 1.
Zds0Result PackTimeSamples(const DynSample* items, size_t count, int32_t& flags, std::vector<uint8_t>& blob);
Zds0Result UnpackTimeSamples(const uint8_t* bytes, size_t length, int32_t flags,
                             std::vector<DynSample>& items);
Zds0Result PackSpecPhaseSamples(const PhaseSample* items, size_t count, int32_t& flags,
                                std::vector<uint8_t>& blob);
Zds0Result UnpackSpecPhaseSamples(const uint8_t* bytes, size_t length, int32_t flags,
                                  std::vector<PhaseSample>& items);
Zds0Result PackSpecTripleSamples(const SpecTripleSample* items, size_t count, int32_t& flags,
                                 std::vector<uint8_t>& blob);
Zds0Result UnpackSpecTripleSamples(const uint8_t* bytes, size_t length, int32_t flags,
                                   std::vector<SpecTripleSample>& items);
Zds0Result PackOrbitSamples(const OrbitSample* items, size_t count, int32_t& flags,
                            std::vector<uint8_t>& blob);
Zds0Result UnpackOrbitSamples(const uint8_t* bytes, size_t length, int32_t flags,
                              std::vector<OrbitSample>& items);
Zds0Result PackFRespSamples(const FRespSample* items, size_t count, int32_t& flags,
                            std::vector<uint8_t>& blob);
Zds0Result UnpackFRespSamples(const uint8_t* bytes, size_t length, int32_t flags,
                              std::vector<FRespSample>& items);

// The three packed spectrum forms by their storage form: 0 DynSample, 1 PhaseSample,
// 2 SpecTripleSample.
inline Zds0Result UnpackValueBlockForm0(const uint8_t* bytes, size_t length, std::vector<DynSample>& items) {
    return UnpackDynSamples(bytes, length, 1, items);
}
inline Zds0Result UnpackValueBlockForm1(const uint8_t* bytes, size_t length,
                                        std::vector<PhaseSample>& items) {
    return UnpackSpecPhaseSamples(bytes, length, 1, items);
}
inline Zds0Result UnpackValueBlockForm2(const uint8_t* bytes, size_t length,
                                        std::vector<SpecTripleSample>& items) {
    return UnpackSpecTripleSamples(bytes, length, 1, items);
}
