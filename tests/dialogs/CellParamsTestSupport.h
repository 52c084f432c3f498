/*
 * Gives each test a fresh database in a temporary folder and builds the parameters page over cells
 * taken from it. SetUp saves the global unit settings, sets known ones, creates and opens the file
 * and adds the branches; TearDown goes back in reverse, page first. A test adds or creates cells,
 * calls MakePage and may then call SaveAndReopen, after which only ids and the returned pointers
 * may be used. A BoxRecorder has to be alive around a call that may show a message box, since it
 * answers the box from a timer while that call is blocked.
 */
#pragma once

// The parameters page of the cell dialog on a real database file: a machine with points of
// one, two and three axes, stored cells of any type (saved, then read back after reopening)
// and new cells, the page built over a selection, and every message box it shows recorded.
#include "app/ModalDriver.h"
#include "core/ProgramFolders.h"
#include "database/IDbError.h"
#include "database/SchemaUpgrade.h"
#include "database/sqlite/DB_SQLite.h"
#include "dialogs/cell/DataCellParams.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"
#include "model/tree/MeasValue.h"
#include "settings/UserGlobalSettings.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QTimer>

#include <memory>
#include <vector>

namespace cellparams {

class NullDbSink : public IDbError {
public:
    void OutputText(const QString&) override {}
};

// Records and answers (first button) every message box shown while it lives.
class BoxRecorder {
public:
    BoxRecorder() {
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            // Modal widgets that are not message boxes fail the cast and are left open. A box that
            // is not visible yet is picked up at a later tick.
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            // Text and title are read before the click, because the click closes the box.
            texts << box->text();
            captions << box->windowTitle();
            box->buttons().front()->click();
        });
        // A modal box runs its own event loop, which keeps this timer firing. Without the click
        // the tested call would not return.
        m_poll.start(2);
    }
    QStringList texts;
    QStringList captions;

private:
    QTimer m_poll;
};

class ParamsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        SetSchemaPauseFunction([](int) {});
        QDir().mkpath(QFileInfo(GetDbIniPath()).path());
        QDir().mkpath(GetDataFolder());
        // Saved before the units are overwritten, so TearDown can restore them and a test that
        // changes a unit does not affect the next one.
        m_Saved = g_UserGlobalSettings;
        g_UserGlobalSettings.UnitsSystem = 0;
        g_UserGlobalSettings.Frequency = k220::UnitHz;
        g_UserGlobalSettings.Speed = k220::UnitHz;
        g_UserGlobalSettings.Acceleration = k220::UnitG;
        g_UserGlobalSettings.Velocity = k220::UnitMmPerS;
        g_UserGlobalSettings.Displacement = k220::UnitMicrometre;
        g_UserGlobalSettings.Voltage = k220::UnitVolt;
        g_UserGlobalSettings.Current = k220::UnitMilliampere;
        g_UserGlobalSettings.Press = k220::UnitKilopascal;
        g_UserGlobalSettings.Power = k220::UnitKilowatt;
        g_UserGlobalSettings.Temperature = k220::UnitCelsius;
        m_Path = m_Dir.file(QStringLiteral("params.vxb"));
        // This object is needed just to create the file, so it is deleted at once. Open then makes
        // the test's own database object on the same path.
        delete DB_SQLite::CreateDatabaseAt(QStringLiteral("Params"), m_Path);
        Open();
        auto* root = dynamic_cast<CBranch*>(m_Db->GetTreeRoot());
        ASSERT_NE(root, nullptr);
        m_Machine = AddBranch(root, BRANCH_MACHINE, QStringLiteral("Pump"));
        m_Point1 = AddBranch(m_Machine, BRANCH_POINT_1D, QStringLiteral("P1"));
        m_Point2 = AddBranch(m_Machine, BRANCH_POINT_2D, QStringLiteral("P2"));
        m_Point3 = AddBranch(m_Machine, BRANCH_POINT_3D, QStringLiteral("P3"));
    }
    void TearDown() override {
        // The page works on m_Cells and the cells in it, so it goes before the database is closed.
        m_Page.reset();
        Close();
        g_UserGlobalSettings = m_Saved;
        SetSchemaPauseFunction(nullptr);
    }
    void Open() {
        m_Db = std::make_unique<DB_SQLite>(QStringLiteral("Params"), &m_Sink);
        ASSERT_TRUE(m_Db->SetDatabaseFile(m_Path));
        int code = 1;
        ASSERT_TRUE(m_Db->OpenAndCheck(&code, nullptr, nullptr));
    }
    void Close() {
        // The check lets Close run when no database is open. The cloud worker is stopped first, so
        // that it does not work on a closed database.
        if (m_Db) {
            m_Db->StopCloudWorker();
            m_Db->CloseDatabase();
        }
        m_Db.reset();
    }
    CBranch* AddBranch(CBranch* parent, int32_t type, const QString& name) {
        auto* b = new CBranch(m_Db.get(), parent, type);
        b->SetName(name);
        EXPECT_TRUE(m_Db->StoreBranch(b));
        parent->InsertChildSorted(b);
        return b;
    }
    // A stored cell; `setUp` changes it before it is stored.
    template <class F = void (*)(CDataCell*)>
    CDataCell* AddCell(CBranch* parent, int32_t type, F setUp = [](CDataCell*) {}) {
        // The default type of F is needed because a template parameter cannot be deduced from a
        // default argument; with it, calls without a setup function compile.
        CDataCell* cell = CreateNewDataCell(type, m_Db.get(), parent);
        cell->SetName(QStringLiteral("Cell %1").arg(++m_Count));
        setUp(cell);
        parent->InsertChildSorted(cell);
        EXPECT_TRUE(m_Db->AddCell(cell));
        return cell;
    }
    // A cell not yet stored.
    CDataCell* NewCell(CBranch* parent, int32_t type) {
        // The cell is neither inserted under the parent nor stored, so m_New owns it.
        m_New.emplace_back(CreateNewDataCell(type, m_Db.get(), parent));
        return m_New.back().get();
    }
    // One static value, so the cell holds data.
    void AddValue(CDataCell* cell) {
        MeasValue v{};
        InitMeasValue(v);
        SetMeasValueType(v, 1);
        v.time = MsToFileTime(1.7e12);
        SetMeasValueMain(v, 1.5);
        std::vector<MeasValue> values{v};
        ASSERT_TRUE(cell->AppendStaticValues(values));
    }
    CDataCellParams& MakePage(const std::vector<CDataCell*>& cells) {
        // The page holds a pointer to m_Cells, so the old page must be gone before the vector
        // changes. The returned reference is good until the next MakePage, SaveAndReopen or
        // TearDown.
        m_Page.reset();
        m_Cells = cells;
        m_Page = std::make_unique<CDataCellParams>(nullptr, &m_Cells);
        return *m_Page;
    }
    // Stores the cells, reopens the file and gives the cells of the ids as read back.
    std::vector<CDataCell*> SaveAndReopen(const std::vector<CDataCell*>& cells) {
        std::vector<int32_t> ids;
        for (CDataCell* cell : cells) {
            EXPECT_TRUE(cell->InsertIntoDb());
            ids.push_back(cell->GetId());
        }
        // Page and cell pointers are dropped before Close, as they refer to the database about to
        // go; the ids gathered above are what survives.
        m_Page.reset();
        m_Cells.clear();
        Close();
        Open();
        std::vector<CDataCell*> read;
        for (int32_t id : ids) {
            // Results keep the order of the input. A cell that is not found is reported and stays
            // as null, so later positions do not shift.
            read.push_back(m_Db->FindCell(id));
            EXPECT_NE(read.back(), nullptr);
        }
        return read;
    }

    // Declared first and therefore destroyed last, after the objects that use files in the folder.
    testsupport::TempFolder m_Dir;
    QString m_Path;
    NullDbSink m_Sink;
    std::unique_ptr<DB_SQLite> m_Db;
    cUserGlobalSettings m_Saved;
    CBranch* m_Machine = nullptr;
    CBranch* m_Point1 = nullptr;
    CBranch* m_Point2 = nullptr;
    CBranch* m_Point3 = nullptr;
    std::vector<std::unique_ptr<CDataCell>> m_New;
    std::vector<CDataCell*> m_Cells;
    std::unique_ptr<CDataCellParams> m_Page;
    int m_Count = 0;
};

} // namespace cellparams
