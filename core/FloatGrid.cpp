/*
 * Keeps the cells as a table of separately allocated rows, where a null table means that there is
 * no grid. Allocate builds the whole table in a local variable and stores it in the members last,
 * so Get and FillRows meet either a complete grid or none.
 */
#include "core/FloatGrid.h"

#include <algorithm>
#include <new>

FloatGrid::~FloatGrid() {
    Free();
}

bool FloatGrid::Allocate(int32_t columns, int32_t rows) {
    if (m_rows && columns == m_columns && rows == m_rowCount)
        return true;
    Free();
    if (columns < 1 || rows < 1)
        return false;
    // A grid too large for memory is refused like a bad size, never left half made.
    float** table = new (std::nothrow) float*[rows]();
    if (!table)
        return false;
    for (int32_t row = 0; row < rows; ++row) {
        table[row] = new (std::nothrow) float[columns];
        if (!table[row]) {
            // Only the rows before this one exist, and the members still describe an empty grid,
            // so Free could not release them.
            for (int32_t done = 0; done < row; ++done)
                delete[] table[done];
            delete[] table;
            return false;
        }
    }
    m_rows = table;
    m_columns = columns;
    m_rowCount = rows;
    return true;
}

void FloatGrid::Free() {
    if (m_rows) {
        for (int32_t row = 0; row < m_rowCount; ++row)
            delete[] m_rows[row];
        delete[] m_rows;
    }
    m_rows = nullptr;
    m_columns = -1;
    m_rowCount = -1;
}

bool FloatGrid::Get(int32_t column, int32_t row, float& value) const {
    if (!m_rows || column < 0 || column >= m_columns || row < 0 || row >= m_rowCount)
        return false;
    value = m_rows[row][column];
    return true;
}

bool FloatGrid::FillRows(const float* values, int32_t count, int32_t firstRow, int32_t lastRow) {
    if (!values || !m_rows || count > m_columns || lastRow < firstRow || firstRow < 0 ||
        firstRow >= m_rowCount)
        return false;
    // With 10 rows, firstRow 8 and lastRow 20 fill rows 8 and 9. A negative count copies nothing
    // but still returns true.
    const int32_t last = std::min(lastRow, m_rowCount - 1);
    const int32_t n = std::max(count, 0);
    for (int32_t row = firstRow; row <= last; ++row)
        std::copy(values, values + n, m_rows[row]);
    return true;
}
