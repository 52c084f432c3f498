#pragma once

#include <QString>

#include <cstdint>
#include <vector>

// One column of the frequency band report: a band or a single line, in orders of the running
// speed or in a frequency unit, with the detection applied there.
struct SpecAnalysisColumn {
    QString name;
    int32_t unitCode = 0;  // 0 orders ("X"), 1 Hz, 2 RPM, 3 CPS, 4 CPM
    int32_t kind = 1;      // 0 a single value, 1 a band
    int32_t detection = 0; // 0 RMS, 1 0-P, 2 P-P
    double value = 1.0;    // the order or frequency of a single value
    double bandFrom = 10.0;
    double bandTo = 1000.0;
    QString separator = QStringLiteral(";");
    QString orderUnitText = QStringLiteral("X");

    // The column from its text form "name;definition;detection"; false with the message set.
    bool Parse(const QString& text, QString& message);
    // The text form, numbers written with "%g".
    QString ToText() const;
};

// A named list of columns, copied whole into the report.
struct SpecAnalysisSetup {
    std::vector<SpecAnalysisColumn> columns; // in the order of the text lines
    QString name;
    QString nameKey = QStringLiteral("name");
    QString columnsKey = QStringLiteral("cols");
};

// The setup offered when none is stored: a band of 10 to 1000 Hz and the running speed.
SpecAnalysisSetup MakeExampleSpecAnalysisSetup();
// The list from its JSON text: false, the list unchanged, for a text that is not JSON; false,
// the list emptied, when the root is not an array. Columns that do not parse are dropped.
bool ReadSpecAnalysisSetups(const QString& json, std::vector<SpecAnalysisSetup>& setups);
// The list as compact JSON, members in name order.
QString WriteSpecAnalysisSetups(const std::vector<SpecAnalysisSetup>& setups);
