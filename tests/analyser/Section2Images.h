/*
 * Builds the expected bytes of a measurement section by hand, with the definition block copied
 * straight from memory. Section2Image takes the records held in a Section2Variant, adds the fixed
 * fields between them and wraps the whole in one block whose length counts itself. Members of the
 * variant that are byte arrays go in unchanged, so a test can put in a record of any shape.
 */
#pragma once

#include "AnalyserTestSupport.h"

#include "analyser/MeasDefinition.h"

#include <limits>
#include <vector>

// Byte images of the measurement section and its records, from their field tables.
namespace analysertest {

// The fixed part is 212 bytes including the length word and the item count, and each item adds 4,
// so three items give 224.
inline QByteArray SettingsImage(const std::vector<uint32_t>& items = {}, uint8_t f1 = 0, uint32_t s8 = 0) {
    Bytes b;
    b.u32(212 + 4 * static_cast<uint32_t>(items.size())).u8(1).u32(3).u32(0).u32(0).u32(0).u32(0);
    b.f64(1.0).f64(1.0).u32(0).u32(0).u8(f1).u32(s8).f64(100.0).u8(0).u8(0).u32(0).u32(0).u8(0);
    b.u32(0).u32(0).u8(0).u8(0).f64(120.0).zeros(6).zeros(28);
    for (int i = 0; i < 11; ++i)
        b.u8(1);
    b.unit(k220::UnitNone).u32(0).u32(0).f64(1.0).f64(1.0).u32(0).u32(2).u32(0);
    b.u32(static_cast<uint32_t>(items.size()));
    for (uint32_t item : items)
        b.u32(item);
    return b.b;
}

// The length is 4 + 1 + 8 + 4 x 8 + 4 = 49.
inline QByteArray StampImage(uint8_t flags, uint64_t ticks, double v1, double v2, double v3, double v4,
                             uint32_t tag) {
    return Bytes().u32(49).u8(flags).put(ticks).f64(v1).f64(v2).f64(v3).f64(v4).u32(tag).b;
}

inline QByteArray DefaultStampImage() {
    return StampImage(1, 0, 0, 0, 0, 0, 0);
}

inline QByteArray DefinitionImage(const k220::MeasDefinition& d) {
    return QByteArray(reinterpret_cast<const char*>(d.bytes), 408);
}

struct Section2Variant {
    uint8_t measOption = 0;
    k220::MeasDefinition params = k220::DefaultMeasDefinition();
    std::vector<uint32_t> items;
    uint32_t word1 = 0;
    QByteArray stamp = DefaultStampImage();
    QByteArray option = Bytes().u32(5).u8(0).b;
    QByteArray extension; // present when not empty
    // A block of length 4 is only its length word and so has no content.
    QByteArray stampA = Bytes().u32(4).b;
    QByteArray stampB = Bytes().u32(4).b;
    QByteArray speed = Bytes().u32(4).b;
    double tailValue2 = 1.0;
};

inline QByteArray Section2Image(const Section2Variant& v) {
    Bytes c;
    c.u8(1).u8(v.measOption).raw(DefinitionImage(v.params)).raw(SettingsImage(v.items));
    // The extension is announced by a single byte, not by a word as the optional parts of section
    // 1 are.
    c.u32(v.word1)
        .u32(0)
        .raw(v.stamp)
        .raw(v.option)
        .u32(0)
        .u8(v.extension.isEmpty() ? 0 : 1)
        .raw(v.extension);
    c.raw(v.stampA).raw(v.stampB).raw(v.speed);
    c.f64(-std::numeric_limits<double>::infinity()).u32(0).u8(1).u32(0).u32(0).u32(0);
    c.f64(v.tailValue2).f64(0.0).f64(std::numeric_limits<double>::infinity()).u32(1);
    return Bytes().block(c.b).b;
}

} // namespace analysertest
