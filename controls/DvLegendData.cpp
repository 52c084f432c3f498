/*
 * Holds the legend's columns, flags and colours as separate lists joined only by row number.
 * Setters check that the lists they are given match in length before storing them, and getters
 * answer any row number, so a caller need not test the range first.
 */
#include "controls/DvLegendData.h"

#include <utility>

namespace {

QString TextAt(const QStringList& column, int row) {
    return row >= 0 && row < column.size() ? column[row] : QString();
}

void CopyColumn(const QStringList& column, QStringList& out) {
    if (&out != &column)
        out = column;
}

} // namespace

void DVLegendData::Clear() {
    m_struck.clear();
    m_names.clear();
    m_second.clear();
}

// Clearing first leaves the second column empty against one name, so neither it nor a third column
// kept from before is shown.
bool DVLegendData::SetSingleName(const QString& name) {
    Clear();
    m_names.append(name);
    return true;
}

// Flags and a third column set earlier stay as they are.
bool DVLegendData::SetColumns2(const QStringList& names, const QStringList& second) {
    if (names.size() != second.size())
        return false;
    m_names = names;
    m_second = second;
    return true;
}

bool DVLegendData::SetColumns3(const QStringList& names, const QStringList& second,
                               const QStringList& third) {
    if (names.size() != second.size() || names.size() != third.size())
        return false;
    m_names = names;
    m_second = second;
    m_third = third;
    return true;
}

// The flags must match the names in number as well, or nothing is stored.
bool DVLegendData::SetColumns2AndFlags(const std::vector<bool>& struck, const QStringList& names,
                                       const QStringList& second) {
    if (names.size() != second.size() || size_t(names.size()) != struck.size())
        return false;
    m_struck = struck;
    m_names = names;
    m_second = second;
    return true;
}

bool DVLegendData::SetSingleColor(COLORREF color) {
    m_colors.assign(1, color);
    return true;
}

bool DVLegendData::SetColors(std::vector<COLORREF> colors) {
    m_colors = std::move(colors);
    return true;
}

// Falling back to the first colour lets one entry serve the whole legend: with a single colour,
// row 3 gets it too. A negative row also gets the first colour.
COLORREF DVLegendData::GetColor(int row) const {
    if (m_colors.empty())
        return 0;
    if (row < 0 || size_t(row) >= m_colors.size())
        return m_colors.front();
    return m_colors[size_t(row)];
}

// Rows without a flag count as not struck, so legends that set no flags need no list of false
// values.
bool DVLegendData::IsStruck(int row) const {
    return row >= 0 && size_t(row) < m_struck.size() && m_struck[size_t(row)];
}

QString DVLegendData::GetName(int row) const {
    return TextAt(m_names, row);
}

QString DVLegendData::GetSecond(int row) const {
    return TextAt(m_second, row);
}

QString DVLegendData::GetThird(int row) const {
    return TextAt(m_third, row);
}

void DVLegendData::CopyNames(QStringList& out) const {
    CopyColumn(m_names, out);
}

void DVLegendData::CopySeconds(QStringList& out) const {
    CopyColumn(m_second, out);
}

void DVLegendData::CopyThirds(QStringList& out) const {
    CopyColumn(m_third, out);
}
