#pragma once

// A schema file with a tree stored through the back-end's own operations.
#include "TracedSqliteDb.h"

#include "model/cells/DataCell.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"

#include <gtest/gtest.h>

namespace dbtest {

class TreeFileTest : public SchemaFileTest {
protected:
    // Runs statements with the sqlite3 tool, as another program would.
    void Sql(const QString& sql) {
        ASSERT_EQ(Tool(sql + QStringLiteral(" SELECT 'ok';")), QStringLiteral("ok"));
    }
    // A new branch stored and linked under the parent (the root without one).
    CBranch* AddBranch(CBranch* parent, int32_t type, const QString& name) {
        auto* branch = new CBranch(&m_Db, parent, type);
        branch->SetName(name);
        if (!m_Db.StoreBranch(branch)) {
            ADD_FAILURE() << "StoreBranch " << name.toStdString();
            delete branch;
            return nullptr;
        }
        if (parent)
            parent->InsertChildSorted(branch);
        return branch;
    }
    CDataCell* AddCell(CBranch* parent, int32_t type, const QString& name) {
        CDataCell* cell = CreateNewDataCell(type, &m_Db, parent);
        cell->SetName(name);
        parent->InsertChildSorted(cell);
        if (!m_Db.AddCell(cell))
            ADD_FAILURE() << "AddCell " << name.toStdString();
        return cell;
    }
    int Count(const QString& table, const QString& where = QString()) const {
        return Tool(QStringLiteral("SELECT count(*) FROM ") + table +
                    (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where) + QLatin1Char(';'))
            .toInt();
    }
};

} // namespace dbtest
