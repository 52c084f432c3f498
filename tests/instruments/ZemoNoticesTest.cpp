// The analyser's notices of a point imported as notes of the database point, read back from
// the reopened file.
#include "instruments/analysers/project/ZemoNotices.h"

#include "core/ProgramTime.h"
#include "model/tree/Branch.h"
#include "model/tree/TreeNote.h"
#include "platform/WinTime.h"
#include "support/TestSupport.h"
#include "tests/instruments/support/RoutePlant.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Value initialisation leaves the fields not set here at zero, minutes and seconds among them, so
// NoticeAt(9) is the same moment as "2024-05-17-09-00-00" in the JSON.
SYSTEMTIME NoticeAt(int hour) {
    SYSTEMTIME time{};
    time.wYear = 2024;
    time.wMonth = 5;
    time.wDay = 17;
    time.wHour = static_cast<uint16_t>(hour);
    return time;
}

TEST(ZemoNotices, NoticesBecomeUnconfirmedNotesOnceEach) {
    testsupport::TempFolder temp;
    routetest::RoutePlant plant(temp.path());
    ASSERT_TRUE(plant.IsOpen());
    CBranch* point = plant.AddPoint(plant.AddMachine(QStringLiteral("Pump")), QStringLiteral("DE"));
    // This note is in place before the import. The first JSON entry has its time, 08:00, and must
    // be dropped although its text differs.
    ASSERT_TRUE(AddAnalyserNotice(point, NoticeAt(8), QStringLiteral("already there")));
    const QString path = temp.file(QStringLiteral("notes.json"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"notes": [{"time": "2024-05-17-08-00-00", "text": "same time as a note"},
                            {"time": "2024-05-17-09-00-00", "text": "oil leak"},
                            {"time": "2024-05-17-09-00-00", "text": "guard loose \u010d"}]})");
    // Closing writes out the buffered text before the import opens the same path.
    file.close();
    ImportAnalyserNotices(point, path);
    // A null point and a missing file must add nothing; the count of three below covers both
    // calls.
    ImportAnalyserNotices(nullptr, path);
    ImportAnalyserNotices(point, temp.file(QStringLiteral("missing.json")));

    std::unique_ptr<DB_SQLite> db = plant.OpenAgain();
    auto* stored = dynamic_cast<CBranch*>(routetest::FindByName(db->GetTreeRoot(), QStringLiteral("DE")));
    ASSERT_NE(stored, nullptr);
    std::vector<TreeNoteRec> notes;
    ASSERT_TRUE(stored->ReadOwnNotes(notes));
    // Two notes share 09:00, so only the text gives a fixed order.
    std::sort(notes.begin(), notes.end(), [](const TreeNoteRec& a, const TreeNoteRec& b) { return a.text < b.text; });
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_EQ(notes[0].text, QStringLiteral("already there"));
    EXPECT_EQ(notes[1].text, QString::fromUtf8("guard loose \u010d"));
    EXPECT_EQ(notes[2].text, QStringLiteral("oil leak"));
    for (const TreeNoteRec& note : notes) {
        EXPECT_EQ(note.confirm, 0);
        EXPECT_EQ(note.type, 3);
        EXPECT_EQ(note.confirmTime, note.time);
    }
    EXPECT_EQ(notes[1].time, SystemTimeToFileTimeValue(NoticeAt(9)));
}

} // namespace
