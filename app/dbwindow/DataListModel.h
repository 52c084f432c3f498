#pragma once

#include "controls/DataListRow.h"

#include <QAbstractTableModel>
#include <QString>

#include <cfloat>
#include <cstdint>
#include <type_traits>
#include <vector>

// The rows and columns of the record list, and the table model that shows them. The model
// keeps no text: every cell's text is made from its row when the view asks for it.

enum DataListColumnKind : int32_t {
    DLC_Number = 1,
    DLC_DateTime = 2,
    DLC_Value = 3,
    DLC_Speed = 4,
    DLC_Alarm = 5,
    DLC_Instrument = 6,
    DLC_Name = 7,
};

// The colour of a row without an alarm state: any bit of the top byte marks it.
constexpr uint32_t kDataListNoAlarm = 0xFF000000u;

static_assert(std::is_trivially_destructible_v<DataListRow>);

struct DataListColumn {
    QString header;
    DataListColumnKind kind = DLC_Number;
    double unused = -1.0;
    int align = 2; // 0 left, 2 centred
};

// Orders the rows by the column kind: order 1 descending, 2 ascending; ties (but of the time
// columns) in ascending sort time. Names compare by UTF-16 code units.
void SortDataListRows(std::vector<DataListRow>& rows, DataListColumnKind kind, int order,
                      const std::vector<QString>& names);

// The row of the time: while the rows are in loading order (ascending time) the row at which
// a halving search ends, else the first row that matches; -1 for none.
int FindDataListRow(const std::vector<DataListRow>& rows, double t, bool loadingOrder);

class CDataListModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    std::vector<DataListRow>& Rows() { return m_Rows; }
    const std::vector<DataListRow>& Rows() const { return m_Rows; }
    std::vector<QString>& Names() { return m_Names; }
    const std::vector<QString>& Names() const { return m_Names; }
    // The row's name; empty for none.
    QString RowName(const DataListRow& row) const;
    const std::vector<DataListColumn>& Columns() const { return m_Columns; }

    // Everything gone, columns included.
    void Clear();
    void SetColumns(std::vector<DataListColumn> columns);
    // The item count: the view takes the rows as they stand now.
    void ResetRows();
    // The rows were reordered in place.
    void RowsReordered();

    // The text of a cell; empty for a row or column beyond the list. The numbers of a column
    // take one number of decimals, the most that any of its values shows at the precision.
    QString CellText(int row, int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<DataListRow> m_Rows;
    std::vector<QString> m_Names;
    std::vector<DataListColumn> m_Columns;
    // The item count the view was last given.
    int m_nItemCount = 0;
    // The decimals of each column's numbers, for the precision they were found at (-1: to find).
    mutable std::vector<int> m_Decimals;
    mutable int m_nDecimalsDigits = -1;
    mutable bool m_bDecimalsSmall = false;

    int ColumnDecimals(int column) const;
    QString ColumnNumber(double value, int column) const;
};
