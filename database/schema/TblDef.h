#pragma once

#include <QString>

#include <cstdint>
#include <vector>

// Column type codes of the schema and of the statement bindings. 0 to 7 declare columns;
// 8 (an XML object) and 9 (a JSON value) occur only in bindings and row copies.
enum ColType : int32_t {
    COLTYPE_NONE = 0,
    COLTYPE_IDENTITY = 1, // 32-bit key assigned by the database on insert
    COLTYPE_TEXT = 2,
    COLTYPE_INT = 3, // 32-bit signed
    COLTYPE_DOUBLE = 4,
    COLTYPE_FLOAT = 5,    // a float kept in a double column
    COLTYPE_DATETIME = 6, // 16-byte timestamp record
    COLTYPE_BLOB = 7,
    COLTYPE_XML = 8,
    COLTYPE_JSON = 9,
};

// One column of a table, or one value of a row copy. The schema objects leave value null and
// size 0; a row copy points value at storage it owns.
struct t_ColDef {
    QString name;
    int32_t type = COLTYPE_NONE;
    int32_t indexed = 0; // non-zero: part of the table's index
    void* value = nullptr;
    int32_t size = 0;
};

// One table: its name and its columns in schema order. Copying copies every column record.
struct t_TblDef {
    QString name;
    std::vector<t_ColDef> cols;
};

// A row copy and every statement binds at most this many values.
constexpr int MAX_TABLE_COLUMNS = 23;
