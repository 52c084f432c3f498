#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

// A data-cell preset of the "Add Data Cell" commands 34071 to 34089: its command, the name the
// new cell gets, and the measurement parameter block the cell is given (the 32-bit cell type
// code, then 2048 bytes of parameters, little-endian).
struct CellPreset {
    static constexpr size_t kBlockSize = 2052;
    int command = 0;
    QString name;
    std::array<uint8_t, kBlockSize> block{};

    uint32_t GetTypeCode() const;
};

// The 19 presets in the order the menu and the tree's context menu show them; the names are
// read from the text catalogue now.
std::vector<CellPreset> BuildCellPresets();
// The preset of a command, null when the command has none.
const CellPreset* FindCellPreset(const std::vector<CellPreset>& presets, int command);
