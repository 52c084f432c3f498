// The small helpers the back-ends and the layers above share.
#include "database/DbHelpers.h"

#include "DbTestSupport.h"
#include "core/ProgramTime.h"
#include "database/I_Db.h"
#include "model/tree/MeasValue.h"

#include <QCoreApplication>
#include <QObject>

#include <cfloat>

#include <gtest/gtest.h>

namespace {

// Tests the shared helper functions: posting a close request to a database's window, timestamp
// text, cell speed and comparing value times. RecordingWindow stands in for a real window and
// stores the numbers of each DbWindowMessageEvent, so the first test can show that the request
// waits in Qt's queue until sendPostedEvents delivers it. The window finder is shared state
// outside the test and has to be cleared at its end.
class RecordingWindow : public QObject {
public:
    bool event(QEvent* e) override {
        if (e->type() != DbWindowMessageEvent::EventType())
            return QObject::event(e);
        const auto* m = static_cast<DbWindowMessageEvent*>(e);
        messages.push_back({m->message, m->wParam, m->lParam});
        return true;
    }
    struct Message {
        uint32_t message;
        uintptr_t wParam;
        intptr_t lParam;
    };
    std::vector<Message> messages;
};

} // namespace

TEST(DbHelpers, CloseDbWindowPostsACloseRequestToTheWindowOfTheDatabase) {
    I_Db db(QStringLiteral("Plant"), nullptr);
    I_Db other(QStringLiteral("Other"), nullptr);
    EXPECT_EQ(CloseDbWindow(&db), 0); // no finder registered

    RecordingWindow window;
    I_Db* asked = nullptr;
    // Holds references to locals of this test, so it must be replaced before they go out of scope.
    SetDbWindowFinder([&](I_Db* d) -> QObject* {
        asked = d;
        return d == &db ? &window : nullptr;
    });
    EXPECT_EQ(CloseDbWindow(&other), 0);
    EXPECT_EQ(asked, &other);
    EXPECT_EQ(CloseDbWindow(&db), 1);
    EXPECT_TRUE(window.messages.empty()); // posted, not sent
    QCoreApplication::sendPostedEvents(&window);
    ASSERT_EQ(window.messages.size(), 1u);
    EXPECT_EQ(window.messages[0].message, 0x0010u);
    EXPECT_EQ(window.messages[0].wParam, 0u);
    EXPECT_EQ(window.messages[0].lParam, 0);
    SetDbWindowFinder({});
    EXPECT_EQ(CloseDbWindow(&db), 0);
}

TEST(DbHelpers, TimestampText) {
    // The third field of SYSTEMTIME is the day of the week, so 6 is skipped and 2 is the day:
    // 20240302. Single digits are padded with zeros and the 987 ms dropped.
    SYSTEMTIME t{2024, 3, 6, 2, 9, 5, 3, 987};
    EXPECT_EQ(MakeTimestampText(t), QStringLiteral("20240302_090503"));
    t = {2024, 1, 3, 31, 23, 59, 59, 0};
    EXPECT_EQ(MakeTimestampText(t), QStringLiteral("20240131_235959"));

    SYSTEMTIME before{}, after{};
    // The clock is read before and after, as the second may change in between; the text must match
    // one of the two.
    platform::GetLocalTime(before);
    const QString now = MakeTimestampText();
    platform::GetLocalTime(after);
    EXPECT_TRUE(now == MakeTimestampText(before) || now == MakeTimestampText(after)) << now.toStdString();
}

TEST(DbHelpers, CellSpeedIsTheStoredOne) {
    EXPECT_EQ(GetCellSpeedValue(nullptr, 24.5), 24.5);
    EXPECT_EQ(GetCellSpeedValue(nullptr, DBL_MAX), DBL_MAX);
}

TEST(DbHelpers, ValueTimesCompareByWholeMilliseconds) {
    MeasValue a{}, b{};
    a.time = kProgramTimeEpochTicks + 5 * kFileTimeTicksPerMs;
    b.time = a.time + kFileTimeTicksPerMs - 1; // the same millisecond
    EXPECT_FALSE(IsValueTimeEarlier(a, b));
    EXPECT_FALSE(IsValueTimeEarlier(b, a));
    // One tick more than before moves b from millisecond 5 to 6, and a now counts as earlier.
    b.time = a.time + kFileTimeTicksPerMs;
    EXPECT_TRUE(IsValueTimeEarlier(a, b));
    EXPECT_FALSE(IsValueTimeEarlier(b, a));
    EXPECT_FALSE(IsValueTimeEarlier(a, a));
}
