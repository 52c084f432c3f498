#pragma once

// A database file with recorder-record cells, their records written as recorder projects
// and stored through the data layer, for the tests of the record tools.
#include "analyser/project/ProjectRecorder.h"
#include "core/ProgramTime.h"
#include "database/sqlite/DB_SQLite.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <memory>

namespace recordtest {

constexpr int32_t kRecordCell = 16;

// Root "Plant" / machine "Line A" / point "Pump 1" / record cell "Motor DE"; the record cell
// "Gear-Box" lies directly below the machine.
class RecordPlant {
public:
    RecordPlant() {
        path = folder.file(QStringLiteral("plant.vxb"));
        db.reset(DB_SQLite::CreateDatabaseAt(QStringLiteral("Plant"), path));
        int code = 0;
        if (!db || !db->Connect(&code, nullptr) || !db->CheckAndLoad(&code, nullptr)) {
            ADD_FAILURE() << "no database";
            return;
        }
        root = dynamic_cast<CBranch*>(db->GetTreeRoot());
        machine = AddBranch(root, BRANCH_MACHINE, QStringLiteral("Line A"));
        point = AddBranch(machine, BRANCH_POINT_1D, QStringLiteral("Pump 1"));
        cell = AddCell(point, QStringLiteral("Motor DE"));
        machineCell = AddCell(machine, QStringLiteral("Gear-Box"));
    }
    CBranch* AddBranch(CBranch* parent, int32_t type, const QString& name) {
        auto* b = new CBranch(db.get(), parent, type);
        b->SetName(name);
        EXPECT_TRUE(db->StoreBranch(b));
        parent->InsertChildSorted(b);
        return b;
    }
    CDataCell* AddCell(CBranch* parent, const QString& name, int32_t type = kRecordCell) {
        CDataCell* c = CreateNewDataCell(type, db.get(), parent);
        c->SetName(name);
        parent->InsertChildSorted(c);
        EXPECT_TRUE(db->AddCell(c));
        return c;
    }
    // A recorder project with the header given and the data bytes, stored as a record of
    // the cell at the time; gives its id (0 on failure).
    int32_t StoreRecord(CDataCell* target, const SYSTEMTIME& time, const k220::RecordHeader& header,
                        const QByteArray& data) {
        const QString name = QStringLiteral("rec%1").arg(++m_count);
        k220::ProjectRecorder project;
        project.folder = folder.path();
        project.name = name;
        project.header = header;
        if (project.SaveHeader() != 0) {
            ADD_FAILURE() << "header not written";
            return 0;
        }
        const QString dir = folder.file(name);
        testsupport::WriteBytes(dir + QStringLiteral("/data"), data);
        testsupport::WriteBytes(dir + QStringLiteral("/preview"), QByteArray(16, 'p'));
        testsupport::WriteBytes(dir + QStringLiteral("/tail"), QByteArray(25, '\0'));
        RecordingRec rec;
        rec.Time = SystemTimeToSqlTimestamp(time);
        rec.Note = name;
        if (!db->SaveRecord(target, rec, dir, nullptr, 0, 0)) {
            ADD_FAILURE() << "record not stored";
            return 0;
        }
        return rec.Id;
    }
    int32_t StoreRecord(CDataCell* target, const SYSTEMTIME& time) {
        k220::RecordHeader header;
        k220::InitRecordHeader(header);
        return StoreRecord(target, time, header, QByteArray(64, 'd'));
    }

    testsupport::TempFolder folder;
    QString path;
    std::unique_ptr<DB_SQLite> db;
    CBranch* root = nullptr;
    CBranch *machine = nullptr, *point = nullptr;
    CDataCell *cell = nullptr, *machineCell = nullptr;

private:
    int m_count = 0;
};

inline SYSTEMTIME Time(int y, int mo, int d, int h, int mi, int s, int ms) {
    SYSTEMTIME t{};
    t.wYear = uint16_t(y);
    t.wMonth = uint16_t(mo);
    t.wDay = uint16_t(d);
    t.wHour = uint16_t(h);
    t.wMinute = uint16_t(mi);
    t.wSecond = uint16_t(s);
    t.wMilliseconds = uint16_t(ms);
    return t;
}

} // namespace recordtest
