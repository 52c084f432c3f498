/*
 * Exercises the reporting calls of a database error sink through a recording one: formatted
 * reports get a local time prefix and a length limit, plain ones pass through unchanged.
 */
#include "database/IDbError.h"

#include "DbTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QDateTime>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

TEST(IDbError, ReportFormatPutsTheLocalTimeBeforeTheFormattedText) {
    dbtest::RecordingSink sink;
    const QDateTime before = QDateTime::currentDateTime();
    sink.ReportFormat(QStringLiteral("Table %s has %d rows"), QStringLiteral("Tbl_Cell"), 12);
    sink.ReportFormat(QStringLiteral("%s"), QStringLiteral("100% literal %d"));
    sink.ReportText(QStringLiteral("plain %s"));
    const QStringList texts = sink.Texts();
    ASSERT_EQ(texts.size(), 3);

    static const QRegularExpression re(QStringLiteral(
        "^(\\d{4}/\\d{2}/\\d{2}-\\d{2}:\\d{2}:\\d{2})\\((\\d{3})\\) - Table Tbl_Cell has 12 rows$"));
    const QRegularExpressionMatch m = re.match(texts[0]);
    ASSERT_TRUE(m.hasMatch()) << texts[0].toStdString();
    const QDateTime stamped = QDateTime::fromString(m.captured(1), QStringLiteral("yyyy/MM/dd-HH:mm:ss"))
                                  .addMSecs(m.captured(2).toInt());
    // The stamp is taken after before and has its own milliseconds, so both directions count and
    // five seconds absorb a slow run.
    EXPECT_LE(std::abs(stamped.msecsTo(before)), 5000);

    // The percent signs come from an argument and are not expanded again.
    EXPECT_TRUE(texts[1].endsWith(QStringLiteral(") - 100% literal %d")));
    EXPECT_EQ(texts[2], QStringLiteral("plain %s"));
}

TEST(IDbError, AReportIsCutToTheFormattingBuffer) {
    dbtest::RecordingSink sink;
    sink.ReportFormat(QStringLiteral("%s"), QString(2000000, QLatin1Char('x')));
    const QStringList texts = sink.Texts();
    ASSERT_EQ(texts.size(), 1);
    // The limit of 1024 * 1024 - 1 characters covers the whole text, time prefix included.
    EXPECT_EQ(texts[0].size(), 1048575);
}

} // namespace
