// The record sizes and default records of the cell types.
#include "model/cells/MeasParamBlock.h"

#include "model/cells/CellUnits.h"
#include "model/cells/MeasParamRecords.h"

#include <cstring>

namespace {

// Carries a record type as an empty value, so that a generic lambda can recover it with decltype
// without a record being built.
template <class R> struct RecordTag { using Type = R; };

// Calls f with the tag of the type's record layout; answers `none` outside 1 to 50.
template <class Result, class F> Result WithRecordLayout(int32_t dataType, Result none, F f) {
    // Types in one group share a stored layout. A new type needs a case here and a higher
    // kLastDataType, or it gets size 0 and the zero block.
    switch (dataType) {
    case 1:
    case 35:
        return f(RecordTag<WidebandParams>{});
    case 2:
    case 40:
        return f(RecordTag<EnvWidebandParams>{});
    case 3:
        return f(RecordTag<ManualParams>{});
    case 4:
    case 11:
    case 43:
        return f(RecordTag<DcParams>{});
    case 5:
    case 34:
    case 42:
        return f(RecordTag<SmaxParams>{});
    case 6:
    case 41:
        return f(RecordTag<SpeedParams>{});
    case 7:
    case 47:
    case 49:
        return f(RecordTag<SpecParams>{});
    case 8:
        return f(RecordTag<EnvSpecParams>{});
    case 9:
        return f(RecordTag<TimeParams>{});
    case 10:
        return f(RecordTag<EnvTimeParams>{});
    case 12:
        return f(RecordTag<OrbitParams>{});
    case 13:
        return f(RecordTag<OrderParams>{});
    case 14:
        return f(RecordTag<ApsParams>{});
    case 15:
        return f(RecordTag<VornicParams>{});
    case 16:
        return f(RecordTag<RecordParams>{});
    case 17:
        return f(RecordTag<CenterLineParams>{});
    case 18:
        return f(RecordTag<PhaseShiftParams>{});
    case 19:
    case 24:
    case 26:
    case 31:
    case 32:
        return f(RecordTag<ByteSettingParams>{});
    case 20:
        return f(RecordTag<BinInputParams>{});
    case 21:
    case 25:
    case 46:
        return f(RecordTag<ReservedParams>{});
    case 22:
        return f(RecordTag<FRespParams>{});
    case 23:
        return f(RecordTag<DelvanParams>{});
    case 27:
        return f(RecordTag<FilteredOrbitParams>{});
    case 28:
        return f(RecordTag<EccentricityParams>{});
    case 29:
        return f(RecordTag<OrderSpecParams>{});
    case 30:
        return f(RecordTag<OctaveSpecParams>{});
    case 33:
        return f(RecordTag<SoundLevelParams>{});
    case 36:
        return f(RecordTag<MinMaxSpecParams>{});
    case 37:
        return f(RecordTag<MinMaxEnvSpecParams>{});
    case 38:
        return f(RecordTag<MinMaxOrderSpecParams>{});
    case 39:
        return f(RecordTag<MinMaxOrderParams>{});
    case 44:
        return f(RecordTag<EnvVornicTimeParams>{});
    case 45:
        return f(RecordTag<EnvVornicSpecParams>{});
    case 48:
        return f(RecordTag<VfdBearingParams>{});
    case 50:
        return f(RecordTag<FullSpecParams>{});
    default:
        return none;
    }
}

constexpr int32_t kLastDataType = 50;

// Builds the block from the record's member initialisers. For type 3 the code fills bytes 0 to 3,
// the 40-byte record bytes 4 to 43, and the rest stays zero.
MeasParamBlock MakeDefaultBlock(int32_t dataType) {
    MeasParamBlock block{};
    const bool known = WithRecordLayout(dataType, false, [&](auto tag) {
        typename decltype(tag)::Type record;
        // Some layouts, such as BinInputParams, have no unit; the check drops the assignment for
        // them at compile time.
        if constexpr (requires { record.unit; })
            record.unit = GetDefaultCellUnit(dataType);
        std::memcpy(block.data() + 4, &record, sizeof record);
        return true;
    });
    // The code is written only with a record behind it, so an unknown type leaves the block all
    // zero.
    if (known)
        std::memcpy(block.data(), &dataType, sizeof dataType);
    return block;
}

// One ready block per type code, indexed by the code. Entry 0 is never filled and serves as the
// answer for codes out of range.
struct DefaultBlocks {
    std::array<MeasParamBlock, kLastDataType + 1> blocks{};
    DefaultBlocks() {
        for (int32_t type = 1; type <= kLastDataType; ++type)
            blocks[type] = MakeDefaultBlock(type);
    }
};

} // namespace

int32_t GetMeasParamRecordSize(int32_t dataType) {
    // The size comes from sizeof of the layout, so it follows the structs and needs no table of
    // its own.
    return WithRecordLayout(dataType, int32_t(0),
                            [](auto tag) { return int32_t(sizeof(typename decltype(tag)::Type)); });
}

const MeasParamBlock& GetDefaultMeasParamBlock(int32_t dataType) {
    // Built on first use; the initialisation of a local static is thread-safe.
    static const DefaultBlocks defaults;
    if (dataType < 1 || dataType > kLastDataType)
        return defaults.blocks[0];
    return defaults.blocks[dataType];
}

void CopyMeasParamRecord(MeasParamBlock& to, const MeasParamBlock& from, int32_t dataType) {
    // Clearing the target would wipe the source when both are the same block, so the record is
    // taken from a copy. The second call sees two different blocks and goes straight on.
    if (&to == &from) {
        MeasParamBlock copy = from;
        CopyMeasParamRecord(to, copy, dataType);
        return;
    }
    to.fill(0);
    // For an unknown type the target stays all zero, without even the type code.
    const int32_t n = GetMeasParamRecordSize(dataType);
    if (n == 0)
        return;
    std::memcpy(to.data(), &dataType, sizeof dataType);
    std::memcpy(to.data() + 4, from.data() + 4, size_t(n));
}

// Doubles from 8 until the size reaches x: 1000 gives 1024, 1024 gives 1024, and zero or a
// negative x gives 8. A NaN fails each comparison and ends in -1. The last doubling reaches 2^25,
// which still fits in int32_t.
int32_t NextPowerOfTwoSize(double x) {
    for (int32_t size = 8; size <= (1 << 24); size *= 2)
        if (size >= x)
            return size;
    return -1;
}
