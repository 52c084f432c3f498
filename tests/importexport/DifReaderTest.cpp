// The DIF CSV readers and the spectrum combination on files written here.
#include "tests/importexport/DifRunTestSupport.h"

using diftest::Ms;

namespace {

// Writes the bytes unchanged, so line ends are tested as given, and expects the path to be noted
// in the list of files read. The map goes from time in milliseconds to value.
DifValueMap ReadFormat(const QByteArray& bytes, int format) {
    testsupport::TempFolder dir;
    const QString path = dir.file(QStringLiteral("v.csv"));
    EXPECT_TRUE(testsupport::WriteBytes(path, bytes));
    DifValueMap map;
    std::vector<QString> read;
    EXPECT_TRUE(ReadDifCsvFile(path, map, format, read));
    EXPECT_EQ(read, std::vector<QString>{path});
    return map;
}

TEST(DifReaderTest, FormatOneLines) {
    // Base moment in milliseconds; the third field of a line counts microseconds, so 250 adds
    // 0.25.
    const double ten = Ms(2021, 3, 15, 10, 0, 0);
    struct Case {
        const char* title;
        QByteArray bytes;
        DifValueMap expected;
    };
    // The range case allows 1 ms at either end, inclusive: 998000 microseconds after 09:59:59 is
    // ten - 2 and dropped, 999000 is ten - 1 and kept; after the end, ten + 1001 is kept and ten +
    // 1002 dropped.
    const std::vector<Case> cases = {
        {"microseconds", "2021-03-15;10:00:00;250;1.5\n", {{ten + 0.25, 1.5}}},
        {"empty field skipped", "2021-03-15;;10:00:00;250;1.5\n", {{ten + 0.25, 1.5}}},
        {"no leading zeros", "2021-3-15;10:0:0;0;1.5\n", {{ten, 1.5}}},
        {"CR LF", "2021-03-15;10:00:00;0;1\r\n2021-03-15;10:00:01;0;2\r\n", {{ten, 1}, {ten + 1000, 2}}},
        {"refused times", "2021-03-15;24:00:00;0;1\n2021-02-31;10:00:00;0;2\n2021-03-15;10:60:00;0;3\n", {}},
        {"later value wins", "2021-03-15;10:00:00;0;1\n2021-03-15;10:00:00;0;7\n", {{ten, 7}}},
        {"other lines", "x;y\n2021-03-15;10:00:00;1.5\n1999-03-15;10:00:00;0;1\n", {}},
        {"range",
         "Range begin;3/15/2021 10:00:00.000\nRange end;3/15/2021 10:00:01.000\n"
         "2021-03-15;09:59:59;998000;1\n2021-03-15;09:59:59;999000;2\n2021-03-15;10:00:01;1000;3\n"
         "2021-03-15;10:00:01;2000;4\n",
         {{ten - 1, 2}, {ten + 1001, 3}}},
        {"refused range keeps the range",
         "Range begin;2/31/2021 10:00:00.000\n2021-03-15;09:00:00;0;1\n",
         {{ten - 3600000, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(ReadFormat(c.bytes, 1), c.expected);
    }
}

TEST(DifReaderTest, FormatTwoLinesAndFailures) {
    const double ten = Ms(2021, 3, 15, 10, 0, 0);
    // Format two has a tab between time and value, and the fraction is a decimal one: .5 means 500
    // ms. The second line has no fraction and is skipped, yet the read still succeeds.
    EXPECT_EQ(ReadFormat("2021-03-15 10:00:00.5\t1.5\n2021-03-15 10:00:01\t2\n", 2),
              (DifValueMap{{ten + 500, 1.5}}));
    EXPECT_EQ(ReadFormat("2021-03-15 10:00:00.000250\t\t1.5\r\n", 2), (DifValueMap{{ten + 0.25, 1.5}}));

    testsupport::TempFolder dir;
    DifValueMap map;
    std::vector<QString> read;
    EXPECT_FALSE(ReadDifCsvFile(dir.file(QStringLiteral("none.csv")), map, 1, read));
    const QString path = dir.file(QStringLiteral("v.csv"));
    ASSERT_TRUE(testsupport::WriteBytes(path, "2021-03-15;10:00:00;0;1\n"));
    // The file exists and is well formed, so the unknown format 3 alone causes the failure.
    // Neither failed read adds a value or notes a path.
    EXPECT_FALSE(ReadDifCsvFile(path, map, 3, read));
    EXPECT_TRUE(read.empty());
    EXPECT_TRUE(map.empty());
}

TEST(DifReaderTest, CombineSpectrum) {
    double time = 0, first = 0, step = 0;
    std::vector<double> values;
    // Time keys pair the lines; sorted by frequency, the lowest frequency's time is the record's.
    const DifValueMap amps{{1000.4, 5}, {2000, 6}, {3000, 7}, {4000, 8}};
    const DifValueMap freqs{{1000.4, 20}, {2000, 10}, {3000, 30}};
    // The frequencies 20, 10, 30 sort to 10, 20, 30 and carry the values 6, 5, 7 along, with a
    // step of 10. The amplitude at 4000 has no frequency partner and is left out.
    ASSERT_TRUE(CombineDifSpectrum(amps, freqs, time, first, step, values));
    EXPECT_EQ(values, (std::vector<double>{6, 5, 7}));
    EXPECT_EQ(first, 10);
    EXPECT_EQ(step, 10);
    EXPECT_EQ(time, 2000);
    EXPECT_FALSE(CombineDifSpectrum({{1, 5}}, {{1, 10}}, time, first, step, values))
        << "one line has no spacing";
    // The times 1 and 2 do not match, so no pair is formed.
    EXPECT_FALSE(CombineDifSpectrum({{1, 5}}, {{2, 10}}, time, first, step, values));

    int16_t v = 7;
    // Both limits belong to the range: 24 is taken and 25 refused. A refused text leaves v alone,
    // so it still holds 24 at the end.
    EXPECT_TRUE(ParseShortInRange(QStringLiteral("24"), v, 0, 24));
    EXPECT_EQ(v, 24);
    EXPECT_FALSE(ParseShortInRange(QStringLiteral("25"), v, 0, 24));
    EXPECT_FALSE(ParseShortInRange(QStringLiteral("x"), v, 0, 24));
    EXPECT_EQ(v, 24);
}

} // namespace
