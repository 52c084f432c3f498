#pragma once

// The database window's online commands on the plant of TreeTestSupport.h: a unit type of the
// tests that records the manual commands it gets and the starts and stops of its live-value
// thread, added to the database through its unit list as the unit dialogs add units.
#include "BoxAnswerer.h"
#include "TreeTestSupport.h"
#include "app/dbtools/ProgressDlg.h"

#include "core/ProgramTime.h"
#include "core/TickSource.h"
#include "database/IOnlineUnit.h"
#include "database/OnlineUnitList.h"
#include "online/units/OnlineUnitTypes.h"

#include <QPushButton>

#include <atomic>
#include <mutex>

namespace onlinecmdtest {

inline constexpr int kRecordingUnitType = 21;

struct UnitCall {
    QString op;
    std::vector<int32_t> ids;
    int seconds = 0;
    bool operator==(const UnitCall&) const = default;
};

class RecordingUnit : public IOnlineUnit {
public:
    RecordingUnit(const QString& xml, I_Db* db) : IOnlineUnit(xml, db) {}
    ~RecordingUnit() override { StopThreads(); }
    int GetUnitType() const override { return kRecordingUnitType; }
    // Counted for every unit of the type: a dialog's OK or Cancel loads the list's units anew.
    bool RestartCurrentValuesThread() override {
        ++Restarts();
        return true;
    }
    void StopCurrentValuesThread() override { ++Stops(); }
    static std::atomic<int>& Restarts() {
        static std::atomic<int> count{0};
        return count;
    }
    static std::atomic<int>& Stops() {
        static std::atomic<int> count{0};
        return count;
    }
    bool ManualOneValue(QString& m, const std::vector<int32_t>& ids) override {
        return Record("one", m, ids);
    }
    bool StartManualCollection(int s, QString& m, const std::vector<int32_t>& ids) override {
        return Record("interval", m, ids, s);
    }
    bool StopManualCollection(QString& m, const std::vector<int32_t>& ids) override {
        return Record("stop", m, ids);
    }
    bool AllDataOneValue(QString& m, const std::vector<int32_t>& ids) override {
        return Record("save one", m, ids);
    }
    bool SetAllDataInterval(int s, QString& m, const std::vector<int32_t>& ids) override {
        return Record("save interval", m, ids, s);
    }
    bool StopAllData(QString& m, const std::vector<int32_t>& ids) override {
        return Record("save stop", m, ids);
    }

    std::vector<UnitCall> Calls() {
        std::lock_guard guard(lock);
        return calls;
    }

    // The answer the unit gives: accepted or refused, with this text.
    std::atomic<bool> accepts{true};
    QString reply;

private:
    bool Record(const char* op, QString& message, const std::vector<int32_t>& ids, int seconds = 0) {
        std::lock_guard guard(lock);
        calls.push_back({QString::fromLatin1(op), ids, seconds});
        message = reply;
        return accepts;
    }
    std::mutex lock;
    std::vector<UnitCall> calls;
};

inline void RegisterUnitTypes() {
    static const bool done = [] {
        RegisterOnlineUnitType(kRecordingUnitType, [](const QString& xml, I_Db* db) -> IOnlineUnit* {
            return new RecordingUnit(xml, db);
        });
        RegisterOnlineUnitTypes();
        return true;
    }();
    (void)done;
}

// A unit of the type added to the database's list and stored; its object.
inline IOnlineUnit* AddUnit(I_Db* db, const QString& guid, const QString& name, int type, int enabled = 1,
                            const QString& netId = QString()) {
    RegisterUnitTypes();
    COnlineUnitList* list = db->GetOnlineUnitManager();
    EXPECT_TRUE(list->AddOrUpdateUnit(guid, name, type, netId, enabled, 1, QString(), 0, QString()));
    EXPECT_TRUE(list->SaveAll());
    return list->FindUnit(guid);
}

inline RecordingUnit* AddRecordingUnit(I_Db* db, const QString& guid, const QString& name, int enabled = 1) {
    return dynamic_cast<RecordingUnit*>(AddUnit(db, guid, name, kRecordingUnitType, enabled));
}

// The window with its online state settable as a refresh would have found it just now, and the
// manual refreshes of the frame counted.
class OnlineChild : public CDBChild {
public:
    using CDBChild::CDBChild;
    void SetOnlineState(bool running, bool locked, bool here, bool pending = false) {
        m_bOnlineRunning = running ? 1 : 0;
        m_bOnlineLocked = locked ? 1 : 0;
        m_bOnlineLockedHere = here ? 1 : 0;
        m_bOnlineStartPending = pending ? 1 : 0;
        m_bOnlineStopping = 0;
        m_dOnlineStateTime = double(GetTickCountMs());
    }
    void UpdateAllGraphs(int reload, int keepCursor) override {
        ++graphUpdates;
        CDBChild::UpdateAllGraphs(reload, keepCursor);
    }
    std::atomic<int> graphUpdates{0};
};

// Answers the message boxes with the preferred button (the first one when a box has none),
// recording each, and hands every other modal window but progress windows to onOther.
class Answerer : public modaltest::BoxAnswerer {
public:
    explicit Answerer(QMessageBox::StandardButton prefer = QMessageBox::No) : BoxAnswerer(prefer, true) {}
};

// The plant in such a window, whose waits run under the progress dialog as in the program.
class OnlineWindowTest : public treetest::TreeWindowTest<OnlineChild> {
protected:
    void SetUp() override {
        treetest::TreeWindowTest<OnlineChild>::SetUp();
        RegisterProgressDialogRunner();
    }
    void TearDown() override {
        SetProgressRunner(nullptr);
        treetest::TreeWindowTest<OnlineChild>::TearDown();
    }
};

// The button of the id clicked; the dialog closed with Escape when it has none.
inline void ClickButton(QWidget* modal, int id) {
    if (auto* button = modal->findChild<QPushButton*>(QString::number(id)))
        button->click();
    else
        QTest::keyClick(modal, Qt::Key_Escape);
}

} // namespace onlinecmdtest
