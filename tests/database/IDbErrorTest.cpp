#include "database/IDbError.h"

#include "tests/support/TestSupport.h"

#include <QDateTime>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

class Sink : public IDbError {
public:
    void OutputText(const QString& text) override { texts << text; }
    QStringList texts;
};

TEST(IDbError, ReportFormatPutsTheLocalTimeBeforeTheFormattedText) {
    Sink sink;
    const QDateTime before = QDateTime::currentDateTime();
    sink.ReportFormat(QStringLiteral("Table %s has %d rows"), QStringLiteral("Tbl_Cell"), 12);
    sink.ReportFormat(QStringLiteral("%s"), QStringLiteral("100% literal %d"));
    sink.ReportText(QStringLiteral("plain %s"));
    ASSERT_EQ(sink.texts.size(), 3);

    static const QRegularExpression re(QStringLiteral(
        "^(\\d{4}/\\d{2}/\\d{2}-\\d{2}:\\d{2}:\\d{2})\\((\\d{3})\\) - Table Tbl_Cell has 12 rows$"));
    const QRegularExpressionMatch m = re.match(sink.texts[0]);
    ASSERT_TRUE(m.hasMatch()) << sink.texts[0].toStdString();
    const QDateTime stamped = QDateTime::fromString(m.captured(1), QStringLiteral("yyyy/MM/dd-HH:mm:ss"))
                                  .addMSecs(m.captured(2).toInt());
    EXPECT_LE(std::abs(stamped.msecsTo(before)), 5000);

    EXPECT_TRUE(sink.texts[1].endsWith(QStringLiteral(") - 100% literal %d")));
    EXPECT_EQ(sink.texts[2], QStringLiteral("plain %s"));
}

TEST(IDbError, AReportIsCutToTheFormattingBuffer) {
    Sink sink;
    sink.ReportFormat(QStringLiteral("%s"), QString(2000000, QLatin1Char('x')));
    ASSERT_EQ(sink.texts.size(), 1);
    EXPECT_EQ(sink.texts[0].size(), 1048575);
}

} // namespace
