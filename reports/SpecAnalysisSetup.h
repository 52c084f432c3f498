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
};

// A named list of columns, copied whole into the report.
struct SpecAnalysisSetup {
    std::vector<SpecAnalysisColumn> columns; // in the order of the text lines
    QString name;
    QString nameKey = QStringLiteral("name");
    QString columnsKey = QStringLiteral("cols");
};
