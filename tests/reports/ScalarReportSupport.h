#pragma once

// What the reports of stored scalar values share in their tests: a cell that reports the values
// a test gives it, stored values made by hand, the plant's values read the independent way and
// the colour text of a level.
#include "ReportTestSupport.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ProgramTime.h"
#include "database/I_Db.h"
#include "model/cells/CellDisplay.h"
#include "model/cells/CellFactory.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/MeasValue.h"
#include "reports/ReportData.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cfloat>
#include <ostream>
#include <vector>

// Readable texts in the failure messages.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace reports_test {

// A cell whose stored values are the test's: an overall velocity, or a manual entry that has
// no frequency range and no averaging.
template <class Base> class GivenValues : public Base {
public:
    using Base::Base;
    bool GetReportValues(std::vector<MeasValue>& values) override {
        values = m_Values;
        return true;
    }
    std::vector<MeasValue> m_Values;
};
using GivenValuesCell = GivenValues<CDataCellWideband>;
using BareValuesCell = GivenValues<CDataCellManual>;

inline MeasValue MakeValue(double ms, double value, int32_t severity) {
    MeasValue v{};
    v.time = MsToFileTime(ms);
    v.value1 = value;
    v.value2 = v.value3 = v.value4 = 0;
    v.speed = DBL_MAX;
    v.severity = severity;
    v.valueType = 1;
    return v;
}

// A new overall-value cell under the parent with its own stored values.
inline CDataCell* AddStoredCell(I_Db* db, I_DB_TreeItem* parent, const QString& name, k220::PhysicalUnit unit,
                                std::vector<MeasValue> values) {
    CDataCell* cell = CreateCellOfType(1, db, parent);
    EXPECT_NE(cell, nullptr);
    if (!cell)
        return nullptr;
    cell->SetName(name);
    cell->SetUnit(unit);
    EXPECT_TRUE(cell->InsertIntoDb());
    parent->InsertChildSorted(cell);
    EXPECT_TRUE(cell->AppendStaticValues(values));
    return cell;
}

// A day at noon of the plant's last month, as program time.
inline double DayMs(int day) {
    SYSTEMTIME st{2026, 11, 0, uint16_t(day), 12, 0, 0, 0};
    return SystemTimeToMs(st);
}

// "#RRGGBB" of a stored colour.
inline QString ColourText(int32_t colour) {
    const uint32_t c = uint32_t(colour);
    return QString::asprintf("#%02X%02X%02X", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}
inline QString LevelColour(I_Db* db, int32_t id) {
    int32_t colour = 0;
    EXPECT_TRUE(db->GetSeverityColor(id, colour)) << id;
    return ColourText(colour);
}

// The cell's stored values as the database gives them, converted into its display unit.
struct StoredValues {
    std::vector<MeasValue> records;
    std::vector<double> values;
    k220::PhysicalUnit unit{};
};
inline StoredValues ReadStored(CDataCell* cell) {
    StoredValues out;
    EXPECT_TRUE(cell->GetDb()->ReadAllStatValues(cell, out.records));
    // The cell's own display unit, the program's for its quantity where it has none.
    out.unit = cell->GetViewUnit(true);
    for (const MeasValue& r : out.records) {
        double v = r.value1;
        EXPECT_TRUE(ConvertUnitValue(v, cell->GetUnit(), out.unit));
        out.values.push_back(v);
    }
    return out;
}

// One row of a parsed table: the texts of its cells.
inline QStringList CellTexts(const QJsonArray& row) {
    QStringList texts;
    for (const QJsonValue& cell : row)
        texts << cell.toObject().value(QStringLiteral("text")).toString();
    return texts;
}
inline QJsonArray TableRows(const QJsonObject& parsed, int table = 0) {
    return parsed.value(QStringLiteral("tables")).toArray().at(table).toObject().value(QStringLiteral("rows")).toArray();
}
// The one row of a table built around the markup.
inline QJsonArray ParseRow(const QString& rowHtml, int index = 0) {
    return TableRows(ParseReport(QStringLiteral("<table>") + rowHtml + QStringLiteral("</table>"))).at(index).toArray();
}
inline QString Field(const QJsonValue& cell, const char* key) {
    return cell.toObject().value(QLatin1String(key)).toString();
}

} // namespace reports_test
