// Reading results: the three call forms, NULLs, long texts, floats and progress.
#include "odbc/OdbcTestSupport.h"

#include "core/I_InfoWnd.h"

#include <json/json.h>

#include <atomic>
#include <cfloat>
#include <thread>

using namespace odbctest;

namespace {

// Each test starts from the same eight rows, because the base fixture gives it a fresh database
// before the table is made. ts and j are NULL in these rows, since the INSERT leaves them out.
class OdbcGetDataTest : public OdbcServerTest {
protected:
    void SetUp() override {
        OdbcServerTest::SetUp();
        // GTEST_SKIP and ASSERT_TRUE only leave the base SetUp, not this one. Without the check,
        // Admin would go on with a server pointer that is null when the server could not be
        // started.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Rows 1..8 with i = 10 x id and t = "r<id>".
        Admin({QStringLiteral(
                   "CREATE TABLE G (id INT PRIMARY KEY, i INT, d DOUBLE, t LONGTEXT, ts DATETIME(3), "
                   "j LONGTEXT)"),
               QStringLiteral("INSERT INTO G (id, i, d, t) SELECT seq, seq * 10, seq / 4, CONCAT('r', seq) "
                              "FROM seq_1_to_8")});
    }
};

// The defaults mark records that no row was read into: no row of G has id -1 or the text
// "untouched".
struct Record {
    int32_t id = -1;
    double d = -1;
    QString t = QStringLiteral("untouched");
};

class ProgressRecorder : public I_InfoWnd {
public:
    int SetInfoText(const QString& text) override {
        texts.push_back(text);
        return 0;
    }
    int SetInfoValue(double percent) override {
        values.push_back(percent);
        return 0;
    }
    std::vector<QString> texts;
    std::vector<double> values;
};

} // namespace

// Two threads on one connection, as a collector's save and a unit that loads its sensors: each
// statement is made, run and freed under the connection's lock.
TEST_F(OdbcGetDataTest, TwoThreadsShareOneConnection) {
    constexpr int kRounds = 100;
    std::atomic<int> read{0};
    // The reader's row 3 is not touched by the writer, which changes row 5, so i must be 30 in
    // each round. The thread only counts its successes; the check comes after the join.
    std::thread reader([&] {
        for (int k = 0; k < kRounds; ++k) {
            int32_t i = 0;
            if (db->QueryRow(QStringLiteral("SELECT i FROM G WHERE id = 3"), {{&i, 4, COLTYPE_INT}}) == 1 &&
                i == 30)
                ++read;
        }
    });
    int written = 0;
    // k runs from 0 to 99, so the value left in row 5 is kRounds - 1 = 99.
    for (int k = 0; k < kRounds; ++k)
        written += db->SqlExecute(QStringLiteral("UPDATE G SET i = %1 WHERE id = 5").arg(k));
    reader.join();
    EXPECT_EQ(read.load(), kRounds);
    EXPECT_EQ(written, kRounds);
    EXPECT_EQ(QueryInt(QStringLiteral("SELECT i FROM G WHERE id = 5")), kRounds - 1);
    EXPECT_TRUE(sink.reports.empty()) << Reports();
}

TEST_F(OdbcGetDataTest, QueryRowReadsTheFirstRowOrLeavesTheVariables) {
    int32_t i = 77;
    QString t = QStringLiteral("kept");
    // An empty result is no error: QueryRow gives 0, reports nothing and leaves the bound
    // variables alone. A row with NULLs is another matter and clears them.
    EXPECT_EQ(db->QueryRow(QStringLiteral("SELECT i, t FROM G WHERE id > 100"),
                           {{&i, 4, COLTYPE_INT}, {&t, 0, COLTYPE_TEXT}}),
              0);
    EXPECT_EQ(i, 77);
    EXPECT_EQ(t, QStringLiteral("kept"));
    EXPECT_EQ(db->QueryRow(QStringLiteral("SELECT i, t FROM G ORDER BY id DESC"),
                           {{&i, 4, COLTYPE_INT}, {&t, 0, COLTYPE_TEXT}}),
              1);
    EXPECT_EQ(i, 80);
    EXPECT_EQ(t, QStringLiteral("r8"));
    EXPECT_TRUE(sink.reports.empty()) << Reports();
}

TEST_F(OdbcGetDataTest, QueryArraysFillsColumnArraysAndReadsNothingForZero) {
    int32_t ids[8] = {};
    int32_t is[8] = {};
    std::fill(std::begin(ids), std::end(ids), -1);
    EXPECT_EQ(db->QueryArrays(QStringLiteral("SELECT id, i FROM G ORDER BY id"), 0, nullptr, QString(), 0, 0,
                              {{ids, 4, COLTYPE_INT}, {is, 4, COLTYPE_INT}}),
              0);
    EXPECT_EQ(ids[0], -1);
    // Six of the eight rows are asked for, so ids[6] must keep its -1.
    EXPECT_EQ(db->QueryArrays(QStringLiteral("SELECT id, i FROM G ORDER BY id"), 6, nullptr, QString(), 0, 0,
                              {{ids, 4, COLTYPE_INT}, {is, 4, COLTYPE_INT}}),
              6);
    EXPECT_EQ(ids[5], 6);
    EXPECT_EQ(is[5], 60);
    EXPECT_EQ(ids[6], -1);
}

TEST_F(OdbcGetDataTest, QueryRecordsReadsAtMostTheRowsAskedIntoStridedRecords) {
    struct Case {
        QString where;
        uint64_t asked;
        uint64_t read;
    };
    // rows goes in as the limit and comes back as the number read: 3 matching rows with 5 asked
    // give 3, 8 matching with 5 asked give 5.
    for (const Case& c : {Case{QStringLiteral("id <= 3"), 5, 3}, Case{QStringLiteral("id <= 8"), 5, 5}}) {
        Record recs[6];
        uint64_t rows = c.asked;
        // The addresses are those of the first record's members; sizeof(Record) is the step from
        // one row's members to the next.
        ASSERT_EQ(db->QueryRecords(QStringLiteral("SELECT id, d, t FROM G WHERE %1 ORDER BY id").arg(c.where),
                                   &rows, sizeof(Record), nullptr, QString(), 0, 0,
                                   {{&recs[0].id, 4, COLTYPE_INT},
                                    {&recs[0].d, 8, COLTYPE_DOUBLE},
                                    {&recs[0].t, 0, COLTYPE_TEXT}}),
                  1)
            << Reports();
        EXPECT_EQ(rows, c.read);
        for (uint64_t r = 0; r < c.read; ++r) {
            EXPECT_EQ(recs[r].id, int32_t(r + 1));
            EXPECT_EQ(recs[r].d, double(r + 1) / 4);
            EXPECT_EQ(recs[r].t, QStringLiteral("r%1").arg(r + 1));
        }
        // At most five of the six records are read, so recs[c.read] lies inside the array and must
        // be untouched.
        EXPECT_EQ(recs[c.read].id, -1);
        EXPECT_EQ(recs[c.read].t, QStringLiteral("untouched"));
    }
}

TEST_F(OdbcGetDataTest, NullColumnsReadAsZeroEmptyOrNullValue) {
    Admin({QStringLiteral("INSERT INTO G (id) VALUES (100)")});
    int32_t i = 55;
    double d = 5.5;
    SQL_TIMESTAMP_STRUCT ts{2020, 1, 2, 3, 4, 5, 6};
    QString t = QStringLiteral("x");
    Json::Value j = Json::Value(3);
    ASSERT_EQ(db->QueryRow(QStringLiteral("SELECT i, d, ts, t, j FROM G WHERE id = 100"),
                           {{&i, 4, COLTYPE_INT},
                            {&d, 8, COLTYPE_DOUBLE},
                            {&ts, sizeof(ts), COLTYPE_DATETIME},
                            {&t, 0, COLTYPE_TEXT},
                            {&j, 0, COLTYPE_JSON}}),
              1);
    EXPECT_EQ(i, 0);
    EXPECT_EQ(d, 0.0);
    const SQL_TIMESTAMP_STRUCT zero{};
    // Six 16-bit fields and a 32-bit fraction leave no padding in this struct, so memcmp compares
    // field values only.
    EXPECT_EQ(std::memcmp(&ts, &zero, sizeof(ts)), 0);
    EXPECT_TRUE(t.isEmpty());
    EXPECT_TRUE(j.isNull());
}

TEST_F(OdbcGetDataTest, ALongTextIsReadWholeThroughSeveralPieces) {
    QString longText;
    // Characters of one, two and three UTF-8 bytes, and pairs of UTF-16 units.
    while (longText.size() < 5000)
        longText += QString::fromUcs4(U"abcäöü–€\U0001F527xyz");
    // The pattern has 13 UTF-16 units. 385 copies make 5005, and the cut at 5000 keeps 384 whole
    // copies (4992) plus the 8 units up to the euro sign. It falls just before the surrogate pair,
    // so no pair is split.
    longText.truncate(5000);
    ASSERT_EQ(
        db->SqlPutData(QStringLiteral("UPDATE G SET t = ? WHERE id = 1"), {{&longText, 0, COLTYPE_TEXT}}), 1)
        << Reports();
    QString read;
    ASSERT_EQ(db->QueryRow(QStringLiteral("SELECT t FROM G WHERE id = 1"), {{&read, 0, COLTYPE_TEXT}}), 1);
    EXPECT_EQ(read.size(), 5000);
    EXPECT_EQ(read, longText);
}

TEST_F(OdbcGetDataTest, FloatingColumnsFollowTheBindingSize) {
    Admin({QStringLiteral("UPDATE G SET d = 1.7976931348623157e308 WHERE id = 1"),
           QStringLiteral("UPDATE G SET d = 1e-300 WHERE id = 2")});
    float f[3] = {-1, -1, -1};
    uint32_t rows = 3;
    // A binding size of 4 makes the results floats, stored one after another. The largest double
    // is limited to FLT_MAX instead of becoming infinite, 1e-300 is too small for a float and
    // becomes 0, and 3 / 4 arrives as 0.75.
    ASSERT_EQ(db->SqlGetData(QStringLiteral("SELECT d FROM G WHERE id <= 3 ORDER BY id"), &rows, 0, nullptr,
                             QString(), 0, 0, {{f, 4, COLTYPE_DOUBLE}}),
              1);
    EXPECT_EQ(f[0], FLT_MAX);
    EXPECT_EQ(f[1], 0.0f);
    EXPECT_EQ(f[2], 0.75f);

    int16_t small = 0;
    rows = 3;
    // Size 2 fits neither a float nor a double. The call is refused with one report, and rows
    // keeps the 3 it came in with.
    EXPECT_EQ(db->SqlGetData(QStringLiteral("SELECT d FROM G"), &rows, 0, nullptr, QString(), 0, 0,
                             {{&small, 2, COLTYPE_DOUBLE}}),
              0);
    EXPECT_EQ(rows, 3u);
    ASSERT_EQ(sink.reports.size(), 1u) << Reports();
    EXPECT_EQ(sink.reports[0], QStringLiteral("DBase : float/double mismatch"));
}

TEST_F(OdbcGetDataTest, ANullAddressSkipsItsColumnOnly) {
    int32_t a = 0, c = 0;
    // The skipped column still takes its place: c gets the third value, 3, not the second.
    ASSERT_EQ(db->QueryRow(QStringLiteral("SELECT 1, 2, 3"),
                           {{&a, 4, COLTYPE_INT}, {nullptr, 4, COLTYPE_INT}, {&c, 4, COLTYPE_INT}}),
              1);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(c, 3);
}

TEST_F(OdbcGetDataTest, ProgressIsShownEveryTwentyRows) {
    std::vector<int32_t> ids(100, 0);
    ProgressRecorder progress;
    uint32_t rows = 100;
    // Progress is measured against the 100 rows asked for, not the 45 that exist: 20 of 100 is 20
    // percent, where 20 of 45 would give about 44. The text is set once, and no closing value
    // follows row 45.
    ASSERT_EQ(db->SqlGetData(QStringLiteral("SELECT seq FROM seq_1_to_45"), &rows, 0, &progress,
                             QStringLiteral("Reading"), 0.0, 100.0, {{ids.data(), 4, COLTYPE_INT}}),
              1);
    EXPECT_EQ(rows, 45u);
    EXPECT_EQ(ids[44], 45);
    EXPECT_EQ(progress.texts, std::vector<QString>{QStringLiteral("Reading")});
    EXPECT_EQ(progress.values, (std::vector<double>{0.0, 20.0, 40.0}));
}

TEST_F(OdbcGetDataTest, ADeleteOfNoRowRunsButGivesNoResultToRead) {
    const QString sql = QStringLiteral("DELETE FROM G WHERE id = 999");
    EXPECT_EQ(db->SqlExecute(sql), 1);
    EXPECT_TRUE(sink.reports.empty()) << Reports();
    int32_t i = 0;
    uint32_t rows = 1;
    EXPECT_EQ(db->SqlGetData(sql, &rows, 0, nullptr, QString(), 0, 0, {{&i, 4, COLTYPE_INT}}), 0);
    ASSERT_EQ(sink.reports.size(), 1u) << Reports();
    // This driver answers the DELETE with success and refuses the fetch, so the failure is
    // the fetch's (a driver that answers "no data" fails at the execution, site 716).
    EXPECT_TRUE(sink.reports[0].startsWith(QStringLiteral("Msg stmt 1 Status : <24000> "))) << Reports();
    EXPECT_TRUE(
        sink.reports[0].endsWith(QStringLiteral("| Ln: 914 | MyMsg: DBase : error getting data : ") + sql))
        << Reports();
    // The statement did run here, so rows is set to 0, unlike the refused binding size in
    // FloatingColumnsFollowTheBindingSize, where it stays as it was.
    EXPECT_EQ(rows, 0u);
    EXPECT_EQ(db->IsConnected(), 1);
}
