#pragma once

// A real .vxb file with its default content, a machine with a measuring point that names a queue
// unit of the test, and data cells of the six kinds under it. The unit is a small class derived
// from ODQ_Unit, registered under its type code, and made by the database's own unit list.
#include "database/EvaluationFileSupport.h"

#include "core/ProgramTime.h"
#include "database/OnlineUnitList.h"
#include "model/cells/DataCellBranches.h"
#include "online/TestQueueUnit.h"
#include "online/units/OdqCell.h"
#include "online/units/OdqUnit.h"
#include "platform/WinTime.h"

#include <QStringList>

#include <atomic>
#include <functional>
#include <vector>

namespace onlinetest {

// The local wall-clock time of UTC ticks, as a unit hands a reading in.
inline SYSTEMTIME LocalOf(uint64_t utc) {
    FILETIME local;
    platform::FileTimeToLocalFileTime(platform::TicksToFileTime(utc), local);
    SYSTEMTIME st{};
    platform::FileTimeToSystemTime(local, st);
    return st;
}

// The marks of a queue in order, e.g. "S,M,N".
inline QString Marks(const std::vector<QueuedValue>& queue) {
    QStringList marks;
    for (const QueuedValue& v : queue)
        marks << v.mark;
    return marks.join(QLatin1Char(','));
}

class QueueFileTest : public dbtest::EvaluationFileTest {
protected:
    void SetUp() override {
        dbtest::EvaluationFileTest::SetUp();
        RegisterTestQueueUnits();
    }
    void TearDown() override {
        m_Unit = nullptr;
        dbtest::EvaluationFileTest::TearDown();
    }

    // The unit in the database's list, named by the measuring point.
    TestQueueUnit* AddUnit(int type = kQueueUnitType, const QString& name = QStringLiteral("Queue unit")) {
        COnlineUnitList* list = m_Db->GetOnlineUnitManager();
        EXPECT_NE(list, nullptr);
        const QString guid = QStringLiteral("4b1d6c7e-0000-4000-8000-00000000000%1").arg(type);
        EXPECT_TRUE(list->AddOrUpdateUnit(guid, name, type, QString(), 1, 0, QString(), 0, QString()));
        m_Unit = dynamic_cast<TestQueueUnit*>(list->FindUnit(guid));
        EXPECT_NE(m_Unit, nullptr);
        m_Point->SetOnlineInstrumentGuid(guid);
        EXPECT_TRUE(m_Point->InsertIntoDb());
        return m_Unit;
    }

    // A static cell whose regulator the test sets.
    CDataCellStatic* AddStatic(const QString& name) { return AddCell<CDataCellWideband>(name); }

    TestQueueUnit* m_Unit = nullptr; // owned by the database's unit list
};

} // namespace onlinetest
