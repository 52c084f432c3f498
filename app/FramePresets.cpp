/*
 * Builds a table of cell presets, each a menu command, a name and a byte block, and finds one by
 * its command. A block starts with a 32-bit type code, followed by parameter fields at fixed
 * offsets, all little-endian. Params lays out the fields over zeros or over a base preset, and the
 * add lambda then stamps the type code on a copy. The meaning of an offset depends on the type.
 */
#include "app/FramePresets.h"

#include "core/texts/StrDb.h"

#include <bit>
#include <initializer_list>

namespace {

// A 32-bit field at a byte offset after the type code: an integer, or a float stored as its
// IEEE bit pattern.
struct Field {
    // Counted from the end of the type code: offset 20 is byte 24 of the block.
    int offset;
    uint32_t bits;
};

constexpr Field I(int offset, uint32_t value) {
    return {offset, value};
}
// Keeps the float's bits rather than converting its value: 500 becomes 0x43FA0000, while I(20,
// 500) would store 0x000001F4.
constexpr Field F(int offset, float value) {
    return {offset, std::bit_cast<uint32_t>(value)};
}

using Block = std::array<uint8_t, CellPreset::kBlockSize>;

// Writes the low byte first on any host: 0x43FA0000 becomes 00 00 FA 43. There is no range check,
// so the block must reach past at + 3.
void Put32(Block& block, size_t at, uint32_t value) {
    for (size_t i = 0; i < 4; ++i)
        block[at + i] = uint8_t(value >> (8 * i));
}

// The parameters of a preset: the fields of a base preset (none when null), then these.
Block Params(const Block* base, std::initializer_list<Field> fields) {
    // Fields that are not listed stay 0, as do the four type bytes, which add fills in.
    Block block{};
    if (base)
        block = *base;
    // Runs after the base copy, so a listed field replaces the inherited one. The highest offset
    // in use, 72, fills bytes 76 to 79, so a block needs at least 80 bytes.
    for (const Field& field : fields)
        Put32(block, 4 + size_t(field.offset), field.bits);
    return block;
}

} // namespace

// Reads back what Put32 stored at 0. The casts come before the shifts so that a high top byte
// can't overflow a signed int.
uint32_t CellPreset::GetTypeCode() const {
    return uint32_t(block[0]) | uint32_t(block[1]) << 8 | uint32_t(block[2]) << 16 | uint32_t(block[3]) << 24;
}

// Takes the names from g_strDb at the time of the call, so the texts must be loaded first. The
// commands 34071 to 34089 occur once each, not in numeric order.
std::vector<CellPreset> BuildCellPresets() {
    std::vector<CellPreset> presets;
    presets.reserve(19);
    auto add = [&presets](int command, const QString& name, uint32_t type, const Block& params) {
        CellPreset preset;
        preset.command = command;
        preset.name = name;
        preset.block = params;
        Put32(preset.block, 0, type);
        presets.push_back(preset);
        // Returns the parameters without the type code, ready to serve another preset.
        return params;
    };
    const strDb& s = g_strDb;

    add(34088, s.Subtype_Delvan, 23, Params(nullptr, {}));
    const Block lbearing = Params(nullptr, {I(4, 2), I(12, 1), I(16, 1), F(20, 500), F(24, 16000), F(28, 1),
                                            I(32, 36), I(36, 8), I(40, 4), I(68, 1), I(72, 4)});
    add(34074, s.Subtype_LBEARING_0P, 1, lbearing);
    // Differs from its base only at offset 4, which goes from 2 to 1; the ISO and DISP variants
    // work the same way.
    add(34072, s.Subtype_LBEARING_RMS, 1, Params(&lbearing, {I(4, 1)}));
    add(34086, s.Subtype_DC, 4, Params(nullptr, {I(8, 1), I(12, 1), I(68, 1), I(72, 4)}));
    const Block demod = Params(nullptr, {I(4, 2), I(12, 1), I(16, 1), F(20, 500), F(24, 16000), F(28, 1),
                                         I(32, 36), I(36, 8), I(40, 4), I(72, 4)});
    add(34080, s.Subtype_DEMOD_0P, 2, demod);
    // Type 8 has its own layout: offset 20 is the integer 800 here but the float 500 in the type 1
    // block above.
    add(34082, s.Subtype_DEMOD_FFT, 8,
        Params(nullptr, {I(8, 1), I(12, 1), I(20, 800), F(24, 400), F(28, 500), F(32, 16000), I(36, 36),
                         I(40, 8), I(44, 4), I(72, 2)}));
    add(34079, s.Subtype_DEMOD_RMS, 2, Params(&demod, {I(4, 1), I(72, 2)}));
    add(34081, s.Subtype_DEMOD_TIME, 10,
        Params(nullptr, {F(8, 500), F(12, 16000), F(16, 2), I(20, 36), I(24, 8), I(28, 4), I(72, 2)}));
    const Block disp = Params(nullptr, {I(4, 2), I(12, 1), I(16, 1), F(20, 2), F(24, 100), F(28, 1),
                                        I(32, 36), I(36, 2), I(40, 6), I(68, 1), I(72, 4)});
    add(34084, s.Subtype_DISP_0P, 1, disp);
    add(34085, s.Subtype_DISP_PP, 1, Params(&disp, {I(4, 3)}));
    const Block dispRms = add(34083, s.Subtype_DISP_RMS, 1, Params(&disp, {I(4, 1)}));
    // Same parameters as the preset before it, under type 19 instead of 1.
    add(34089, s.Subtype_IMAGE, 19, dispRms);
    const Block iso = Params(nullptr, {I(4, 2), I(12, 1), I(16, 1), F(20, 10), F(24, 1000), F(28, 1),
                                       I(32, 36), I(36, 5), I(40, 5), I(68, 1), I(72, 4)});
    add(34073, s.Subtype_ISO_0P, 1, iso);
    add(34071, s.Subtype_ISO_RMS, 1, Params(&iso, {I(4, 1)}));
    add(34076, s.Subtype_ISO_SPEC, 7,
        Params(nullptr, {I(8, 1), I(12, 1), I(20, 800), F(24, 10), F(28, 1000), I(32, 36), I(36, 5), I(40, 5),
                         I(68, 2), I(72, 4)}));
    add(34075, s.Subtype_ISO_TIME, 9,
        Params(nullptr, {I(8, 1), F(12, 10), F(16, 1000), F(20, 0.8f), I(24, 36), I(28, 5), I(32, 5),
                         I(60, 1), I(64, 4), I(72, 4)}));
    // Offset 24 is left out and stays 0, where the other type 7 preset has 10.
    add(34078, s.Subtype_OVERALL_SPEC, 7,
        Params(nullptr, {I(8, 1), I(12, 1), I(20, 800), F(28, 16000), I(32, 36), I(36, 8), I(40, 4), I(68, 2),
                         I(72, 4)}));
    const Block overallTime = add(34077, s.Subtype_OVERALL_TIME, 9,
                                  Params(nullptr, {I(8, 1), F(16, 16000), F(20, 0.05f), I(24, 36), I(28, 8),
                                                   I(32, 4), I(60, 1), I(64, 4), I(72, 4)}));
    add(34087, s.Subtype_TEMPER, 24, overallTime);
    return presets;
}

// Returns null for an unknown command. The result points into the given vector, so it must not
// outlive that vector or a change to it; passing a temporary would leave it dangling.
const CellPreset* FindCellPreset(const std::vector<CellPreset>& presets, int command) {
    for (const CellPreset& preset : presets)
        if (preset.command == command)
            return &preset;
    return nullptr;
}
