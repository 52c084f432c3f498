#pragma once

#include <cfloat>
#include <cstddef>
#include <vector>

// Rows of floats, one value a cell: the spectrogram keeps in it what each pixel of its plot
// shows, so that the mouse readout reads the raster instead of the providers. Both counts are
// -1 while the raster is empty.
class FloatRaster {
public:
    // What a cell holds after a resize until a row is stored into it.
    static constexpr float kUnset = -FLT_MAX;

    // Keeps the storage and its contents when the size is unchanged; else every cell starts
    // unset. False (and an empty raster) when either count is below 1.
    bool Resize(int columns, int rows) {
        if (columns < 1 || rows < 1) {
            Clear();
            return false;
        }
        if (columns == m_columns && rows == m_rows)
            return true;
        m_cells.assign(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows), kUnset);
        m_columns = columns;
        m_rows = rows;
        return true;
    }
    // The count values into every row from first to min(last, rows - 1); false without values,
    // for more values than columns, when last < first, first < 0 or first >= rows.
    bool Store(const float* values, int count, int first, int last) {
        if (!values || count < 0 || count > m_columns || last < first || first < 0 || first >= m_rows)
            return false;
        const int end = last < m_rows - 1 ? last : m_rows - 1;
        for (int row = first; row <= end; ++row) {
            float* cells = &m_cells[static_cast<std::size_t>(row) * static_cast<std::size_t>(m_columns)];
            for (int i = 0; i < count; ++i)
                cells[i] = values[i];
        }
        return true;
    }
    // False outside the raster and while it is empty.
    bool Read(int column, int row, float* out) const {
        if (!out || column < 0 || row < 0 || column >= m_columns || row >= m_rows)
            return false;
        *out = m_cells[static_cast<std::size_t>(row) * static_cast<std::size_t>(m_columns) +
                       static_cast<std::size_t>(column)];
        return true;
    }
    void Clear() {
        m_cells.clear();
        m_cells.shrink_to_fit();
        m_columns = -1;
        m_rows = -1;
    }
    int GetColumns() const { return m_columns; }
    int GetRows() const { return m_rows; }
    bool IsEmpty() const { return m_columns < 1; }

private:
    std::vector<float> m_cells;
    int m_columns = -1;
    int m_rows = -1;
};
