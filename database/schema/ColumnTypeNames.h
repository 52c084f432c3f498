#pragma once

#include <QString>

// The SQL type names of a back-end's columns by column type (TblDef.h): texts, XML and JSON
// share one, doubles and floats another.
struct ColumnTypeNames {
    const char16_t* identity;
    const char16_t* text;
    const char16_t* integer;
    const char16_t* real;
    const char16_t* datetime;
    const char16_t* blob;

    // The name of a column type; empty for a type without one.
    QString Of(int colType) const;
};
