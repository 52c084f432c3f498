#pragma once

// What the tests of the database window's cell commands share: the plant's file opened a
// second time to read back what was stored, a graph window of the tests, and a database
// window that counts the refreshes it is asked for and can stand a graph window in.
#include "TreeTestSupport.h"

#include "ModalDriver.h"
#include "controls/DbGraphWnd.h"
#include "database/I_Db.h"
#include "model/tree/MeasValue.h"
#include "settings/UserGlobalSettings.h"
#include "support/ShortLockWait.h"

#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QWidget>

#include <memory>
#include <vector>

namespace cmdtest {

// The plant's connection waits a second for another program's lock: a base class before the
// window test.
using testsupport::ShortLockWait;

// The statement run on the plant's file by the sqlite3 tool, as another program would.
inline bool RunOnFile(const QString& file, const QString& sql) {
    QProcess tool;
    tool.start(QStringLiteral("sqlite3"), {file, sql});
    return tool.waitForFinished(30000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

// Settings that give velocity and acceleration one display unit (none), for the lifetime of the
// object: the copies of cell properties then take cells of both quantities as compatible.
struct OneDisplayUnit {
    OneDisplayUnit() { g_UserGlobalSettings.Acceleration = g_UserGlobalSettings.Velocity = k220::UnitNone; }
    ~OneDisplayUnit() {
        g_UserGlobalSettings.Acceleration = kept[0];
        g_UserGlobalSettings.Velocity = kept[1];
    }
    const k220::PhysicalUnit kept[2] = {g_UserGlobalSettings.Acceleration, g_UserGlobalSettings.Velocity};
};

// The plant's file in a second connection, as another opening sees it.
class Reopened {
public:
    explicit Reopened(const QString& path) : db(treetest::TreePlant::Open(path)) {}
    template <class T = CDataCell> T* Item(const I_DB_TreeItem* original) const {
        if (!db || !original)
            return nullptr;
        auto* root = dynamic_cast<I_DB_TreeItem*>(db->GetTreeRoot());
        return root ? dynamic_cast<T*>(root->FindItem(original->GetId(), original->GetItemKind())) : nullptr;
    }
    std::vector<double> MainValues(const CDataCell* original) const {
        std::vector<double> mains;
        std::vector<MeasValue> values;
        CDataCell* cell = Item(original);
        if (cell && db->ReadStaticValues(cell, values))
            for (const MeasValue& v : values) {
                double main = 0;
                GetMeasValueComponent(v, 0, main);
                mains.push_back(main);
            }
        return mains;
    }
    std::unique_ptr<DB_SQLite> db;
};

// A graph window of the tests: its kind, cell, cursor and shown record are set by the test.
class TestGraph : public QWidget, public IDbGraphWnd {
public:
    int GetGraphKind() const override { return kind; }
    CDataCell* GetActiveDataCell() const override { return cell; }
    bool GetCursorValue(double* value) const override {
        if (!hasCursor || !value)
            return false;
        *value = cursorTime;
        return true;
    }
    bool GetCurrentRecordInfo(int& id, double& speedHz, double& time) const override {
        if (!hasRecord)
            return false;
        id = recordId;
        speedHz = recordSpeed;
        time = recordTime;
        return true;
    }
    int kind = kTimeGraph;
    CDataCell* cell = nullptr;
    bool hasCursor = false;
    double cursorTime = 0;
    bool hasRecord = false;
    int recordId = -1;
    double recordSpeed = 0;
    double recordTime = 0;
};

// The database window with its refreshes counted and a test graph window standing in.
class CommandChild : public CDBChild {
public:
    using CDBChild::CDBChild;
    IDbGraphWnd* GetActiveGraphWindow() const override {
        return graph ? graph : CDBChild::GetActiveGraphWindow();
    }
    void UpdateAllGraphs(int reload, int keepCursor) override {
        ++allGraphUpdates;
        CDBChild::UpdateAllGraphs(reload, keepCursor);
    }
    void ReloadGraphsOfCell(CDataCell* cell) override {
        reloadedCells.push_back(cell);
        CDBChild::ReloadGraphsOfCell(cell);
    }
    void RefreshDataList() override {
        ++listRefreshes;
        CDBChild::RefreshDataList();
    }
    void UpdateActiveTabGraphs() override {
        ++activePageReloads;
        CDBChild::UpdateActiveTabGraphs();
    }
    TestGraph* graph = nullptr;
    int allGraphUpdates = 0;
    int listRefreshes = 0;
    int activePageReloads = 0;
    std::vector<CDataCell*> reloadedCells;
};

using Steps = std::vector<std::function<void(QWidget*)>>;

// The dialog's one text box filled, then OK.
inline std::function<void(QWidget*)> TypeAndOk(const QString& text) {
    return [text](QWidget* modal) {
        auto* edit = modal->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        edit->setText(text);
        modaltest::PressOk(modal);
    };
}

inline void Cancel(QWidget* modal) {
    QTest::mouseClick(modaltest::Item<QPushButton>(modal, platform::ui::IDCANCEL), Qt::LeftButton);
}

} // namespace cmdtest
