#pragma once

// One real database file for the mapping tests: written by the program's own operations,
// closed, changed by sqlite3, then opened and loaded by a fresh database object. The cells are
// found by name.
#include "analyser/MeasSetupSection2.h"
#include "database/sqlite/DB_SQLite.h"
#include "instruments/analysers/TransferMessage.h"
#include "model/cells/DataCell.h"
#include "model/tree/Branch.h"

#include <QString>

#include <memory>
#include <string>
#include <vector>

namespace mappingtest {

class Plant {
public:
    // Built on first use.
    static Plant& Get();

    CDataCell* Cell(const QString& name) const;
    CBranch* Branch(const QString& name) const;
    DB_SQLite& Db() const { return *m_Db; }
    const QString& Path() const { return m_Path; }
    int32_t LongNameSensorId() const { return m_LongNameId; }
    int32_t TwoByteNameSensorId() const { return m_TwoByteNameId; }
    // A sqlite3 query's output on the file.
    QString Sql(const QString& query) const;
    // The rows of the tables that the mapping must never change, as sqlite3 prints them.
    QString StoredRows() const;
    // StoredRows() once the file was opened, before any mapping ran.
    const QString& RowsBeforeMapping() const { return m_RowsBefore; }
    // A fresh object that opens and loads the file.
    static std::unique_ptr<DB_SQLite> OpenFile(const QString& path);

    // Settings as the callers prepare them.
    static k220::MeasSetupSection2 FreshSettings();

private:
    Plant();
    QString m_Path;
    std::unique_ptr<DB_SQLite> m_Db;
    QString m_RowsBefore;
    int32_t m_LongNameId = 0;
    int32_t m_TwoByteNameId = 0;
};

// "level|text|cell name" per message, to compare lists line by line.
std::vector<std::string> Lines(const TransferMessageList& messages);

} // namespace mappingtest
