#include "app/dbwindow/DataListModel.h"

#include "core/CodeTexts.h"
#include "core/DateTimeText.h"
#include "core/NumberText.h"
#include "core/ValueText.h"
#include "settings/UserGlobalSettings.h"

#include <algorithm>

namespace {

// The key of a non-time column; speeds below 0 (none) and DBL_MAX count as 0.
double NumericKey(const DataListRow& row, DataListColumnKind kind) {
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

// Whether the row holds t: its time, or anywhere within a range.
bool RowMatches(const DataListRow& row, double t) {
    return row.time == t || (row.isRange && row.time <= t && t <= row.timeEnd);
}

} // namespace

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
    while (hi >= lo) {
        if (lo >= hi)
            return lo < n ? lo : -1;
        const int mid = lo + (hi - lo) / 2;
        const DataListRow& row = rows[size_t(mid)];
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
    m_Columns = std::move(columns);
    endResetModel();
}

void CDataListModel::ResetRows() {
    beginResetModel();
    m_nItemCount = int(m_Rows.size());
    endResetModel();
}

void CDataListModel::RowsReordered() {
    if (m_nItemCount > 0 && !m_Columns.empty())
        emit dataChanged(index(0, 0), index(m_nItemCount - 1, int(m_Columns.size()) - 1));
}

QString CDataListModel::CellText(int row, int column) const {
    if (row < 0 || row >= int(m_Rows.size()) || column < 0 || column >= int(m_Columns.size()))
        return {};
    const DataListRow& r = m_Rows[size_t(row)];
    const int digits = g_UserGlobalSettings.ValPrec;
    switch (m_Columns[size_t(column)].kind) {
    case DLC_Number: {
        QString text = FormatIntGrouped(row + 1);
        if (r.flags & 1u)
            text += QStringLiteral(" (GR)");
        return text;
    }
    case DLC_DateTime:
        if (r.isRange)
            return FormatMsTime(r.time, true) + QStringLiteral(" - ") + FormatMsTime(r.timeEnd, true);
        return FormatMsTime(r.time, true);
    case DLC_Value:
        if (r.isRange)
            return FormatValueText(r.value1, digits) + QStringLiteral(" - ") +
                   FormatValueText(r.value2, digits);
        if (r.value2 != DBL_MAX)
            return FormatValueText(r.value1, digits) + u'/' + FormatValueText(r.value2, digits);
        return FormatValueText(r.value1, digits);
    case DLC_Speed:
        return r.speed >= 0 ? FormatValueText(r.speed, digits) : QStringLiteral("-");
    case DLC_Alarm:
        return r.HasAlarmState() ? QString() : QStringLiteral("-");
    case DLC_Instrument:
        return GetInstrumentTypeText(r.instrument);
    case DLC_Name:
        return RowName(r);
    }
    return {};
}

int CDataListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_nItemCount;
}

int CDataListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_Columns.size());
}

QVariant CDataListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole)
        return CellText(index.row(), index.column());
    if (role == Qt::TextAlignmentRole && index.column() < int(m_Columns.size()))
        return int((m_Columns[size_t(index.column())].align == 0 ? Qt::AlignLeft : Qt::AlignHCenter) |
                   Qt::AlignVCenter);
    return {};
}

QVariant CDataListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= int(m_Columns.size()))
        return {};
    if (role == Qt::DisplayRole)
        return m_Columns[size_t(section)].header;
    if (role == Qt::TextAlignmentRole)
        return int((m_Columns[size_t(section)].align == 0 ? Qt::AlignLeft : Qt::AlignHCenter) |
                   Qt::AlignVCenter);
    return {};
}
