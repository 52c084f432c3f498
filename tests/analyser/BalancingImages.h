/*
 * Builds the byte images that the balancing tests feed to the record readers. The functions ending
 * in Content chain the fields in stored order without padding, and those ending in Block put the
 * length in front; tests use the bare content to cut fields off the end.
 */
#pragma once

#include "AnalyserTestSupport.h"

#include "analyser/project/BalancingRecords.h"

#include <QByteArray>

// The stored images of the balancing records, field by field from their block layouts.
namespace analysertest {

inline QByteArray BalancingDataContent(const k220::BalancingData& d) {
    Bytes b;
    b.u32(d.planeConfig).i32(d.bal1).i32(d.bal2).u32(d.bal3).u32(d.characteristic).u8(d.bal4).f64(d.bal5);
    b.u8(d.bal6).u8(d.legacyMode).unit(d.vibrationUnit).unit(d.speedUnit).unit(d.weightUnit);
    b.f64(d.bal7).f64(d.bal8).u8(d.bal9).f64(d.bal10).u8(d.bal11).f64(d.bal12).u8(d.bal13).f64(d.bal14);
    b.unit(d.rotorMassUnit).unit(d.radiusUnit).u8(d.f1).f64(d.bal15).unit(d.unbalanceUnit).u8(d.f2);
    b.u32(d.mode).u32(d.bal16).u32(d.bal17);
    return b.b;
}

inline QByteArray BalancingDataBlock(const k220::BalancingData& d) {
    return Bytes().block(BalancingDataContent(d)).b;
}

inline QByteArray BalancingVectorBlock(const k220::BalancingVector& v) {
    Bytes c;
    c.f64(v.amplitude).f64(v.phase).unit(v.unit).u32(v.characteristic);
    // 60 bytes: 4 for the length, 8 and 8 for the doubles, 36 for the unit and 4 for the
    // characteristic.
    return Bytes().block(c.b).b;
}

inline QByteArray BalancingRunContent(const k220::BalancingRun& r) {
    Bytes b;
    b.u8(r.disabled)
        .u8(r.run1)
        .u8(r.f1)
        .f64(r.run0)
        .u32(r.run2)
        .u32(r.run3)
        .u32(r.run4)
        .u8(r.run5)
        .u8(r.run6);
    b.unit(r.vibrationUnit).unit(r.speedUnit).unit(r.weightUnit);
    for (double v : r.values)
        b.f64(v);
    b.raw(BalancingVectorBlock(r.vector)).f64(r.w1).f64(r.w2).u8(r.run7).u8(r.run8);
    // The count comes first, then 8 bytes per sample, so an empty list is stored as a zero count.
    b.u32(static_cast<uint32_t>(r.samples.size()));
    for (double s : r.samples)
        b.f64(s);
    return b.b;
}

inline QByteArray BalancingRunBlock(const k220::BalancingRun& r) {
    return Bytes().block(BalancingRunContent(r)).b;
}

} // namespace analysertest
