// The server killed while values are being saved, then started again on the same port: the
// database's window is asked to close, nothing acknowledged is lost, and what failed is saved
// again once the connection is back.
#include "ServerDbSupport.h"

#include "database/DbHelpers.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"
#include "model/tree/MeasValue.h"

#include <QCoreApplication>
#include <QObject>

using namespace servertest;

namespace {

// The same number gives the same times and values, so a batch that failed can be built again and
// compared later. Values are a second apart and batches an hour apart: 500 seconds fit in the
// hour, so batches never overlap and their times rise with the number. Batch(2) at i = 7 is the
// value 2007, 2 h 0 min 7 s into day 8800.
std::vector<MeasValue> Batch(int batch) {
    std::vector<MeasValue> values;
    for (int i = 0; i < 500; ++i) {
        MeasValue v{};
        InitMeasValue(v);
        SetMeasValueType(v, 1);
        SetRecordTimeMs(v, 86400000.0 * 8800 + 3600000.0 * batch + 1000.0 * i);
        SetMeasValueMain(v, batch * 1000 + i);
        values.push_back(v);
    }
    return values;
}

} // namespace

TEST_F(ServerDbTest, AKilledServerClosesTheWindowAndLosesNothingAcknowledged) {
    auto db = NewDatabase();
    ASSERT_TRUE(db->InitNewDatabase()) << Reports();
    int code = 1;
    ASSERT_TRUE(db->CheckAndLoad(&code, nullptr)) << Reports();
    ASSERT_EQ(db->WriteOnlineLock(QStringLiteral("COLLECTOR-PC")), 1);
    CDataCell* cell = AddPointWithCell(*db, 3);
    ASSERT_NE(cell, nullptr);
    // The reader further down loads its own cells, so the id, not this pointer, finds the cell
    // there.
    const int cellId = cell->GetId();

    WindowDouble window;
    SetDbWindowFinder([&](I_Db* asked) -> QObject* { return asked == db.get() ? &window : nullptr; });
    // Declared after the window and the connection, so it is destroyed before them: the finder
    // refers to both, and a failed ASSERT leaves the test early.
    struct FinderReset {
        ~FinderReset() { SetDbWindowFinder(nullptr); }
    } reset;

    std::vector<int> acknowledged;
    for (int batch = 0; batch < 3; ++batch) {
        std::vector<MeasValue> values = Batch(batch);
        ASSERT_TRUE(db->AppendStatValues(cell, values)) << Reports();
        acknowledged.push_back(batch);
    }
    const int port = server->Port();
    server->Kill();
    std::vector<MeasValue> pending = Batch(3);
    EXPECT_FALSE(db->AppendStatValues(cell, pending));
    EXPECT_FALSE(db->IsConnected());
    // No event loop runs in the test, so what was posted to the window is delivered here, before
    // the requests are counted.
    QCoreApplication::sendPostedEvents(&window);
    EXPECT_EQ(window.closeRequests, 1) << Reports();
    bool reported = false;
    for (const QString& r : sink.reports)
        reported = reported || r.startsWith(QStringLiteral("Database lost connection"));
    EXPECT_TRUE(reported) << Reports();

    QString error;
    ASSERT_TRUE(server->Start(error)) << error.toStdString();
    ASSERT_EQ(server->Port(), port);
    // The next save pass: connect again, the lock is still ours, the failed values go again.
    ASSERT_TRUE(db->Connect(&code, nullptr)) << Reports();
    QString lock;
    ASSERT_TRUE(db->ReadOnlineLock(lock));
    EXPECT_EQ(lock, QStringLiteral("COLLECTOR-PC"));
    pending = Batch(3);
    ASSERT_TRUE(db->AppendStatValues(cell, pending)) << Reports();

    // A connection of its own reads what the server holds, not what the writing object remembers.
    auto reader = NewObject();
    ASSERT_TRUE(reader->Connect(nullptr, nullptr)) << Reports();
    ASSERT_TRUE(reader->CheckAndLoad(&code, nullptr)) << Reports();
    CDataCell* stored = reader->FindCell(cellId);
    ASSERT_NE(stored, nullptr);
    std::vector<MeasValue> back;
    ASSERT_TRUE(reader->ReadAllStatValues(stored, back));
    ASSERT_EQ(back.size(), 4u * 500u);
    // The check relies on values coming back in time order across the batches: i = 1503 is batch
    // 3, item 3, so 3003.
    for (size_t i = 0; i < back.size(); ++i) {
        double value = 0;
        GetMeasValueComponent(back[i], 0, value);
        EXPECT_EQ(value, double((i / 500) * 1000 + i % 500)) << i;
    }
}
