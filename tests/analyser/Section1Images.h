/*
 * Builds by hand the bytes a measuring point section should have in a stream, without calling the
 * product's writer. The record builders each return one record that starts with a length word
 * counting itself, and Section1Image joins them in stored order inside an enclosing block. A test
 * changes a few members of Section1Variant and gets the default image with just those places
 * altered.
 */
#pragma once

#include "AnalyserTestSupport.h"

#include <cfloat>
#include <vector>

// Byte images of the measuring point section and its records, written out from their field
// tables (defaults unless a variant field says otherwise).
namespace analysertest {

// The 78 covers 54 bytes up to the name, the name's 4-byte count and 20 bytes after it; a
// three-character name gives 81. The name must not be null, because strlen reads it.
inline QByteArray DefaultChannelImage(const char* name = "") {
    return Bytes()
        .u32(78 + static_cast<uint32_t>(std::strlen(name)))
        .u32(0)
        .u8(1)
        .f32(100.0f)
        .f32(FLT_MAX)
        .unit(k220::UnitG)
        .u8(255)
        .narrow(name)
        .u32(0)
        .u32(0)
        .u32(0)
        .u32(0)
        .f32(1.0f)
        .b;
}

inline QByteArray DefaultDcImage(float gain = 1.0f) {
    return Bytes().u32(60).f32(gain).f32(0.0f).f32(FLT_MAX).unit(k220::UnitMillivolt).u32(0).u32(0).b;
}

inline QByteArray DefaultProcessingImage() {
    return Bytes().u32(40).f32(1.0f).i32(1).f64(1.0).f64(0.5).u32(0).f64(1.0).b;
}

inline QByteArray PointParamsImage(uint32_t param1 = 1) {
    return Bytes()
        .u32(55)
        .u32(param1)
        .u32(0)
        .u32(0)
        .f32(1.0f)
        .u8(0)
        .u32(3)
        .f32(1.0f)
        .f32(1.0f)
        .u32(0)
        .f32(1.0f)
        .u8(0)
        .f32(1.0f)
        .f32(0.0f)
        .f32(FLT_MAX)
        .u8(0)
        .b;
}

// The label takes a 4-byte count and two bytes per character, so a label of three gives 80 + 6 =
// 86.
inline QByteArray ExtraTextImage(const QString& label = QString(), uint32_t value1 = 0, uint32_t value2 = 0) {
    Bytes b;
    b.u32(80 + 2 * static_cast<uint32_t>(label.size())).u32(value1).wide(label);
    b.f64(1).f64(1).f64(1).f64(0).f64(0).f64(0).f64(0).f64(0).u32(value2);
    return b.b;
}

// The 86 is this record's own 4 + 1 + 1 bytes plus the 80 of the text record inside it.
inline QByteArray ExtraImage(const QString& label = QString(), uint32_t value1 = 0, uint32_t value2 = 0) {
    return Bytes()
        .u32(86 + 2 * static_cast<uint32_t>(label.size()))
        .u8(2)
        .u8(0)
        .raw(ExtraTextImage(label, value1, value2))
        .b;
}

// The digit in name1, gain2, flags3First, flags3Second and label0 is the index of the one record
// among four that takes the value; its three neighbours keep their defaults.
struct Section1Variant {
    const char* name1 = "";
    float gain2 = 1.0f;
    uint32_t param1 = 1;
    uint8_t flags3First = 0, flags3Second = 0;
    QString label0;
    uint32_t value1 = 0, value2 = 0;
    double setting1 = 0.0;
    uint32_t setting2 = 0;
    QByteArray speed = Bytes().u32(4).b;
    double pointValue = 0.0;
    k220::PhysicalUnit pointUnit = k220::UnitNone;
    uint32_t setting7 = 0;
    QByteArray next;     // the chained section's image, or empty
    QByteArray bumpTest; // the bump test's block, or empty
};

inline QByteArray Section1Image(const Section1Variant& v) {
    Bytes c;
    c.u32(4);
    for (int i = 0; i < 4; ++i)
        c.raw(DefaultChannelImage(i == 1 ? v.name1 : ""));
    c.u32(4);
    for (int i = 0; i < 4; ++i)
        c.raw(DefaultDcImage(i == 2 ? v.gain2 : 1.0f));
    c.u32(1).raw(DefaultProcessingImage()).raw(PointParamsImage(v.param1));
    for (int i = 0; i < 4; ++i)
        c.u32(6).u8(i == 3 ? v.flags3First : 0).u8(i == 3 ? v.flags3Second : 0);
    for (int i = 0; i < 4; ++i)
        c.raw(i == 0 ? ExtraImage(v.label0, v.value1, v.value2) : ExtraImage());
    c.f64(v.setting1).u32(v.setting2).raw(v.speed).u8(1).u8(0).u32(0).u32(10);
    c.u32(48).f64(v.pointValue).unit(v.pointUnit).u32(v.setting7);
    // An optional part is a word of 0 or 1 followed by its image; an empty image adds no bytes
    // after the 0.
    c.u32(v.next.isEmpty() ? 0 : 1).raw(v.next);
    c.u32(v.bumpTest.isEmpty() ? 0 : 1).raw(v.bumpTest);
    return Bytes().block(c.b).b;
}

} // namespace analysertest
