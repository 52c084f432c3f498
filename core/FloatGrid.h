#pragma once

#include <cstdint>

// A rectangular grid of floats addressed by column and row; the spectrogram keeps one
// row per screen line. Values are not initialised by allocation.
class FloatGrid {
public:
    FloatGrid() = default;
    ~FloatGrid();
    FloatGrid(const FloatGrid&) = delete;
    FloatGrid& operator=(const FloatGrid&) = delete;

    // True and the values kept when the dimensions are already these; otherwise frees the
    // old rows and allocates anew (false, grid empty, for columns or rows below 1).
    bool Allocate(int32_t columns, int32_t rows);
    // Frees every row; the dimensions become -1.
    void Free();
    // False when nothing is allocated or the cell lies outside the grid.
    bool Get(int32_t column, int32_t row, float& value) const;
    // Copies count values into columns 0 .. count-1 of the rows firstRow .. lastRow (the
    // last row cut to the grid). False for no values, count above the columns, lastRow
    // below firstRow, or firstRow outside the grid.
    bool FillRows(const float* values, int32_t count, int32_t firstRow, int32_t lastRow);

    int32_t Columns() const { return m_columns; }
    int32_t RowCount() const { return m_rowCount; }

private:
    float** m_rows = nullptr;
    int32_t m_columns = -1;
    int32_t m_rowCount = -1;
};
