/*
 * Holds the rows, names and columns of the record list and turns them into cell texts for the view
 * and the delegate. The rows are filled from outside and become visible to the view through
 * ResetRows; sorting them in place is announced with RowsReordered. Number columns share one count
 * of decimals, cached until the rows, columns or number settings change. The free functions sort
 * the rows and find the row for a time; the fast search needs rows in ascending time.
 */
#include "app/dbwindow/DataListModel.h"

#include "core/CodeTexts.h"
#include "core/DateTimeText.h"
#include "core/NumberText.h"
#include "core/ValueText.h"
#include "settings/UserGlobalSettings.h"

#include <algorithm>
#include <cmath>

namespace {

// The key of a non-time column; speeds below 0 (none) and DBL_MAX count as 0.
double NumericKey(const DataListRow& row, DataListColumnKind kind) {
    // A pair or a range sorts by its first number only, because value2 is not part of the key.
    switch (kind) {
    case DLC_Value:
        return row.value1;
    case DLC_Speed:
        return row.speed < 0 || row.speed == DBL_MAX ? 0.0 : row.speed;
    case DLC_Alarm:
        return row.severityLevel;
    case DLC_Instrument:
        return row.instrument;
    default:
        return row.SortTime();
    }
}

// The decimals that a value shows at the precision in significant digits (trailing zeros
// dropped; a zero shows one); -1 for a value that shows in the exponent form or is no number.
int DecimalsShown(double x, int digits, bool smallExponent) {
    if (!std::isfinite(x) || x == DBL_MAX)
        return -1;
    // Zero has no significant digit to count from, so it is settled before the general
    // calculation.
    if (x == 0)
        return 1;
    return SignificantDecimalsShown(x, digits, smallExponent);
}

// Whether the row holds t: its time, or anywhere within a range.
bool RowMatches(const DataListRow& row, double t) {
    return row.time == t || (row.isRange && row.time <= t && t <= row.timeEnd);
}

} // namespace

// Sorts in place, ascending unless order is 1. For names and numbers, equal keys fall back to
// ascending time in both directions, which keeps the result predictable although std::sort is not
// stable.
void SortDataListRows(std::vector<DataListRow>& rows, DataListColumnKind kind, int order,
                      const std::vector<QString>& names) {
    const bool descending = order == 1;
    if (kind == DLC_Number || kind == DLC_DateTime) {
        std::sort(rows.begin(), rows.end(), [descending](const DataListRow& a, const DataListRow& b) {
            return descending ? a.SortTime() > b.SortTime() : a.SortTime() < b.SortTime();
        });
        return;
    }
    if (kind == DLC_Name) {
        const auto name = [&names](const DataListRow& row) {
            // A row without a usable name index compares as an empty text, so it comes first in
            // ascending order.
            return row.nameIndex >= 0 && size_t(row.nameIndex) < names.size() ? names[size_t(row.nameIndex)]
                                                                              : QString();
        };
        std::sort(rows.begin(), rows.end(), [descending, &name](const DataListRow& a, const DataListRow& b) {
            const int c = QString::compare(name(a), name(b), Qt::CaseSensitive);
            if (c != 0)
                return descending ? c > 0 : c < 0;
            return a.SortTime() < b.SortTime();
        });
        return;
    }
    std::sort(rows.begin(), rows.end(), [kind, descending](const DataListRow& a, const DataListRow& b) {
        const double ka = NumericKey(a, kind), kb = NumericKey(b, kind);
        if (ka != kb)
            return descending ? ka > kb : ka < kb;
        return a.SortTime() < b.SortTime();
    });
}

// Returns the index of the row or -1. In loading order the rows ascend in time and can be halved;
// after any other sort each row is tested in turn and only a real match counts.
int FindDataListRow(const std::vector<DataListRow>& rows, double t, bool loadingOrder) {
    const int n = int(rows.size());
    if (!loadingOrder) {
        for (int i = 0; i < n; ++i) {
            if (RowMatches(rows[size_t(i)], t))
                return i;
        }
        return -1;
    }
    // The halving ends on a row even when that row does not hold the time: a time between
    // two rows selects the row it ends on.
    int lo = 0, hi = n;
    // For row times 10, 20, 30 a search for 15 narrows to lo = hi = 0 and gives row 0. A search
    // for 35 moves lo up to 3, past the last row, and gives -1. For 25, hi falls below lo, which
    // also ends in -1.
    while (hi >= lo) {
        if (lo >= hi)
            return lo < n ? lo : -1;
        const int mid = lo + (hi - lo) / 2;
        const DataListRow& row = rows[size_t(mid)];
        // A range is passed only when t lies beyond its end, so a range from 10 to 30 is neither
        // too early nor too late for 20 and is returned as the match.
        if ((row.isRange && t > row.timeEnd) || (!row.isRange && t > row.time))
            lo = mid + 1;
        else if (t < row.time)
            hi = mid - 1;
        else
            return mid;
    }
    return -1;
}

void CDataListModel::Clear() {
    beginResetModel();
    // No precision setting is -1, so this forces ColumnDecimals to count again at its next call.
    m_nDecimalsDigits = -1;
    m_Rows.clear();
    m_Names.clear();
    m_Columns.clear();
    m_nItemCount = 0;
    endResetModel();
}

QString CDataListModel::RowName(const DataListRow& row) const {
    return row.nameIndex >= 0 && size_t(row.nameIndex) < m_Names.size() ? m_Names[size_t(row.nameIndex)]
                                                                        : QString();
}

void CDataListModel::SetColumns(std::vector<DataListColumn> columns) {
    beginResetModel();
    // The cache check compares only the number of columns, so new columns of other kinds but equal
    // number need this explicit invalidation.
    m_nDecimalsDigits = -1;
    m_Columns = std::move(columns);
    endResetModel();
}

// To be called after the rows were changed from outside: rowCount reports m_nItemCount, so the
// view does not see added or removed rows before this.
void CDataListModel::ResetRows() {
    beginResetModel();
    m_nDecimalsDigits = -1;
    m_nItemCount = int(m_Rows.size());
    endResetModel();
}

void CDataListModel::RowsReordered() {
    // A reorder keeps the row count and the decimals, so repainting the cells is enough. An empty
    // table has no last cell to name and sends nothing.
    if (m_nItemCount > 0 && !m_Columns.empty())
        emit dataChanged(index(0, 0), index(m_nItemCount - 1, int(m_Columns.size()) - 1));
}

// Counts over all rows on the first call and after a change of settings, then answers from the
// cache. The widest value decides for the column, and columns other than value and speed stay at
// -1.
int CDataListModel::ColumnDecimals(int column) const {
    const int digits = g_UserGlobalSettings.ValPrec;
    const bool small = IsSmallValuesFormat();
    if (m_nDecimalsDigits != digits || m_bDecimalsSmall != small || m_Decimals.size() != m_Columns.size()) {
        m_Decimals.assign(m_Columns.size(), -1);
        for (size_t c = 0; c < m_Columns.size(); ++c) {
            const DataListColumnKind kind = m_Columns[c].kind;
            if (kind != DLC_Value && kind != DLC_Speed)
                continue;
            for (const DataListRow& r : m_Rows) {
                // A missing speed or second value is passed as DBL_MAX, for which DecimalsShown
                // gives -1, so it cannot raise the column's count.
                const double values[] = {kind == DLC_Speed ? (r.speed >= 0 ? r.speed : DBL_MAX) : r.value1,
                                         kind == DLC_Value && (r.isRange || r.value2 != DBL_MAX) ? r.value2
                                                                                                 : DBL_MAX};
                for (double v : values) {
                    // A value of 1 or more shows at most digits - 1 decimals: once the column
                    // has those, such values need no count.
                    const int most = std::max(std::fabs(v) >= 1 ? digits - 1 : digits, 1);
                    if (m_Decimals[c] < most)
                        m_Decimals[c] = std::max(m_Decimals[c], DecimalsShown(v, digits, small));
                }
            }
        }
        m_nDecimalsDigits = digits;
        m_bDecimalsSmall = small;
    }
    return column >= 0 && size_t(column) < m_Decimals.size() ? m_Decimals[size_t(column)] : -1;
}

QString CDataListModel::ColumnNumber(double value, int column) const {
    // Must come first, since this call also brings m_bDecimalsSmall up to date for the test below.
    const int decimals = ColumnDecimals(column);
    const int digits = g_UserGlobalSettings.ValPrec;
    // Values in exponent form, or a column made up of them, cannot take fixed decimals and are
    // formatted on their own.
    if (decimals < 0 || DecimalsShown(value, digits, m_bDecimalsSmall) < 0)
        return FormatValueText(value, digits);
    return FormatFixedLocale(value, decimals);
}

QString CDataListModel::CellText(int row, int column) const {
    if (row < 0 || row >= int(m_Rows.size()) || column < 0 || column >= int(m_Columns.size()))
        return {};
    const DataListRow& r = m_Rows[size_t(row)];
    switch (m_Columns[size_t(column)].kind) {
    case DLC_Number: {
        // The number is the position in the current order, so it stays with the place and not with
        // the record when the list is sorted.
        QString text = FormatIntGrouped(row + 1);
        // LoadStaticRows sets this bit for values with the gap reference flag.
        if (r.flags & 1u)
            text += QStringLiteral(" (GR)");
        return text;
    }
    case DLC_DateTime:
        if (r.isRange)
            return FormatMsTime(r.time, true) + QStringLiteral(" - ") + FormatMsTime(r.timeEnd, true);
        return FormatMsTime(r.time, true);
    case DLC_Value:
        // Ranges are tested before pairs because they fill value2 too; the other order would join
        // their ends with a slash.
        if (r.isRange)
            return ColumnNumber(r.value1, column) + QStringLiteral(" - ") + ColumnNumber(r.value2, column);
        if (r.value2 != DBL_MAX)
            return ColumnNumber(r.value1, column) + u'/' + ColumnNumber(r.value2, column);
        return ColumnNumber(r.value1, column);
    case DLC_Speed:
        return r.speed >= 0 ? ColumnNumber(r.speed, column) : QStringLiteral("-");
    case DLC_Alarm:
        // The empty text leaves the cell free for the circle that the delegate draws.
        return r.HasAlarmState() ? QString() : QStringLiteral("-");
    case DLC_Instrument:
        return GetInstrumentTypeText(r.instrument);
    case DLC_Name:
        return RowName(r);
    }
    return {};
}

int CDataListModel::rowCount(const QModelIndex& parent) const {
    // The list is flat: only the invalid root index has rows, and an item has no children.
    return parent.isValid() ? 0 : m_nItemCount;
}

int CDataListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_Columns.size());
}

QVariant CDataListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    // Colours are not offered as roles, because the delegate chooses them itself when painting.
    if (role == Qt::DisplayRole)
        return CellText(index.row(), index.column());
    if (role == Qt::TextAlignmentRole && index.column() < int(m_Columns.size()))
        return int((m_Columns[size_t(index.column())].align == 0 ? Qt::AlignLeft : Qt::AlignHCenter) |
                   Qt::AlignVCenter);
    return {};
}

QVariant CDataListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // There are no row headers, and the section is checked before it is used as an index.
    if (orientation != Qt::Horizontal || section < 0 || section >= int(m_Columns.size()))
        return {};
    if (role == Qt::DisplayRole)
        return m_Columns[size_t(section)].header;
    if (role == Qt::TextAlignmentRole)
        return int((m_Columns[size_t(section)].align == 0 ? Qt::AlignLeft : Qt::AlignHCenter) |
                   Qt::AlignVCenter);
    return {};
}
