// Statements with parameters: what reaches the server, and what is refused before it runs.
#include "odbc/OdbcTestSupport.h"

#include "core/JsonUtils.h"
#include "core/XmlNode.h"

#include <json/json.h>

#include <cfloat>
#include <cmath>
#include <limits>

using namespace odbctest;

namespace {

// The items are tied to the addresses of level and name, so values set after construction are the
// ones written, and reading XML back fills the same members. Their defaults are in place before
// the constructor body runs.
class ProbeNode : public XML_Node {
public:
    ProbeNode() : XML_Node(QStringLiteral("Probe")) {
        AddItem(QStringLiteral("Level"), &level, sizeof(level), XmlIntToText, XmlTextToInt);
        AddItem(QStringLiteral("Name"), &name, sizeof(name), XmlStringToText, XmlTextToString);
    }
    int32_t level = 0;
    QString name;
};

class OdbcPutDataTest : public OdbcServerTest {
protected:
    void SetUp() override {
        OdbcServerTest::SetUp();
        // The table can only be made when the base fixture has a server and a database; after a
        // skip or a fatal failure there it returns here as if nothing had happened.
        if (IsSkipped() || HasFatalFailure())
            return;
        Admin({QStringLiteral(
            "CREATE TABLE P (id INT AUTO_INCREMENT PRIMARY KEY, txt LONGTEXT, i INT, d DOUBLE, "
            "f DOUBLE, nan DOUBLE, pinf DOUBLE, ninf DOUBLE, ts DATETIME(3), b LONGBLOB, "
            "x LONGTEXT, j LONGTEXT)")});
    }
    // Counts through the connection under test. QueryInt starts from -12345 and records a failed
    // query, so a count that did not work does not pass for an empty table.
    int32_t Rows() { return QueryInt(QStringLiteral("SELECT COUNT(*) FROM P")); }
};

} // namespace

TEST_F(OdbcPutDataTest, OneRowOfEveryKindReachesTheServerAsGiven) {
    // Non-ASCII, outside the basic plane too: the column is utf8mb4.
    QString text = QStringLiteral("Lager Ø 3 – Schwingung ");
    // This one character takes two UTF-16 units and four UTF-8 bytes, so text.size() is one more
    // than the CHAR_LENGTH the server gives.
    text += QString::fromUcs4(U"\U0001F527");
    int32_t i = -123456;
    double d = 2.5e-3;
    // The 2008 version replaces this limit and the non-finite values below on the way out: FLT_MAX
    // becomes DBL_MAX, NaN becomes 0, and the infinities become plus and minus DBL_MAX.
    float f = FLT_MAX;
    double nan = std::numeric_limits<double>::quiet_NaN();
    double pinf = std::numeric_limits<double>::infinity();
    double ninf = -std::numeric_limits<double>::infinity();
    // The fraction counts nanoseconds: 250000000 is 0.25 s, which DATETIME(3) holds exactly and
    // MICROSECOND gives as 250000.
    SQL_TIMESTAMP_STRUCT ts{2024, 2, 29, 23, 59, 58, 250000000};
    // A blob of size 0 is stored as NULL although its address is valid. An empty text is treated
    // otherwise, see AnEmptyTextIsStoredEmptyNotNull.
    uint8_t noBytes[1] = {0};
    ProbeNode node;
    node.level = 17;
    // Angle brackets are markup in XML, so the name only survives if it is escaped when written
    // and unescaped when read.
    node.name = QStringLiteral("<motor>");
    Json::Value json;
    json["speed"] = 1480;
    json["unit"] = "rpm";

    // Bindings are matched to the question marks by position, eleven of each.
    ASSERT_EQ(db->SqlPutData(QStringLiteral("INSERT INTO P (txt, i, d, f, nan, pinf, ninf, ts, b, x, j) "
                                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                             {{&text, 0, COLTYPE_TEXT},
                              {&i, 4, COLTYPE_INT},
                              {&d, 8, COLTYPE_DOUBLE},
                              {&f, 4, COLTYPE_FLOAT},
                              {&nan, 8, COLTYPE_DOUBLE},
                              {&pinf, 8, COLTYPE_DOUBLE},
                              {&ninf, 8, COLTYPE_DOUBLE},
                              {&ts, sizeof(ts), COLTYPE_DATETIME},
                              {noBytes, 0, COLTYPE_BLOB},
                              {&node, 0, COLTYPE_XML},
                              {&json, 0, COLTYPE_JSON}}),
              1)
        << Reports();
    EXPECT_TRUE(sink.reports.empty()) << Reports();

    int32_t charLength = 0, gotI = 0, blobIsNull = 0, micro = 0;
    QString hex, gotText, gotX, gotJ;
    double gotD = 0, gotF = 0, gotNan = 1, gotPinf = 0, gotNinf = 0;
    SQL_TIMESTAMP_STRUCT gotTs{};
    ASSERT_EQ(
        db->QueryRow(QStringLiteral("SELECT CHAR_LENGTH(txt), HEX(txt), txt, i, d, f, nan, pinf, ninf, ts, "
                                    "b IS NULL, x, j, MICROSECOND(ts) FROM P"),
                     {{&charLength, 4, COLTYPE_INT},
                      {&hex, 0, COLTYPE_TEXT},
                      {&gotText, 0, COLTYPE_TEXT},
                      {&gotI, 4, COLTYPE_INT},
                      {&gotD, 8, COLTYPE_DOUBLE},
                      {&gotF, 8, COLTYPE_DOUBLE},
                      {&gotNan, 8, COLTYPE_DOUBLE},
                      {&gotPinf, 8, COLTYPE_DOUBLE},
                      {&gotNinf, 8, COLTYPE_DOUBLE},
                      {&gotTs, sizeof(gotTs), COLTYPE_DATETIME},
                      {&blobIsNull, 4, COLTYPE_INT},
                      {&gotX, 0, COLTYPE_TEXT},
                      {&gotJ, 0, COLTYPE_TEXT},
                      {&micro, 4, COLTYPE_INT}}),
        1)
        << Reports();
    // No terminating zero character was stored with the text.
    EXPECT_EQ(charLength, int32_t(text.toUcs4().size()));
    // HEX shows the stored bytes themselves, which catches a wrong encoding that writing and
    // reading would undo between them. It prints capitals, hence toUpper.
    EXPECT_EQ(hex.toStdString(), text.toUtf8().toHex().toUpper().toStdString());
    EXPECT_EQ(gotText, text);
    // Here the text stands inside the statement instead of in a parameter; both ways must give the
    // server the same characters.
    EXPECT_EQ(QueryInt(QStringLiteral("SELECT COUNT(*) FROM P WHERE txt = '%1'").arg(text)), 1);
    EXPECT_EQ(gotI, i);
    EXPECT_EQ(gotD, d);
    EXPECT_EQ(gotF, DBL_MAX) << "a float at its limit widens to the double's";
    EXPECT_EQ(gotNan, 0.0);
    EXPECT_EQ(gotPinf, DBL_MAX);
    EXPECT_EQ(gotNinf, -DBL_MAX);
    EXPECT_EQ(gotTs.year, 2024);
    EXPECT_EQ(gotTs.month, 2);
    EXPECT_EQ(gotTs.day, 29);
    EXPECT_EQ(gotTs.hour, 23);
    EXPECT_EQ(gotTs.minute, 59);
    EXPECT_EQ(gotTs.second, 58);
    EXPECT_EQ(gotTs.fraction, 250000000u);
    EXPECT_EQ(micro, 250000);
    EXPECT_EQ(blobIsNull, 1);
    EXPECT_EQ(gotX, node.ToText());
    QString compact;
    ASSERT_TRUE(JsonValueToText(json, compact, false));
    EXPECT_EQ(gotJ, compact);

    // The same columns read back into their own kinds.
    ProbeNode readNode;
    Json::Value readJson;
    ASSERT_EQ(db->QueryRow(QStringLiteral("SELECT x, j FROM P"),
                           {{&readNode, 0, COLTYPE_XML}, {&readJson, 0, COLTYPE_JSON}}),
              1);
    EXPECT_EQ(readNode.level, 17);
    EXPECT_EQ(readNode.name, node.name);
    EXPECT_EQ(readJson, json);
}

TEST_F(OdbcPutDataTest, AnEmptyTextIsStoredEmptyNotNull) {
    QString empty;
    int32_t i = 1;
    ASSERT_EQ(db->SqlPutData(QStringLiteral("INSERT INTO P (txt, i) VALUES (?, ?)"),
                             {{&empty, 0, COLTYPE_TEXT}, {&i, 4, COLTYPE_INT}}),
              1)
        << Reports();
    // NULL = '' is not true in SQL, so a text stored as NULL would count 0 here.
    EXPECT_EQ(QueryInt(QStringLiteral("SELECT COUNT(*) FROM P WHERE txt = '' AND i = 1")), 1);
}

TEST_F(OdbcPutDataTest, TheBaseVersionSendsNonFiniteValuesAsTheyAre) {
    // A second connection to the same database with the same sink, so Rows() on the fixture's
    // connection sees what this one inserts.
    BaseConnection base(&sink);
    ASSERT_EQ(base.Connect(ConnectionString(), nullptr, SQL_TXN_READ_UNCOMMITTED), 1) << Reports();
    double nan = std::numeric_limits<double>::quiet_NaN();
    const QString sql = QStringLiteral("INSERT INTO P (d) VALUES (?)");
    // NaN is passed on unchanged and the statement fails with 22003, numeric value out of range.
    // That is an error of the data, so the connection stays and no row is stored.
    EXPECT_EQ(base.SqlPutData(sql, {{&nan, 8, COLTYPE_DOUBLE}}), 0);
    ASSERT_EQ(sink.reports.size(), 1u) << Reports();
    EXPECT_TRUE(sink.reports[0].startsWith(QStringLiteral("Msg stmt 1 Status : <22003> "))) << Reports();
    EXPECT_TRUE(sink.reports[0].contains(
        QStringLiteral(" | Ln: 1230 | MyMsg: DBase : Put Data failed - SQL '") + sql + u'\''))
        << Reports();
    EXPECT_EQ(base.IsConnected(), 1);
    EXPECT_EQ(base.lostCalls, 0);
    EXPECT_EQ(Rows(), 0);
}

TEST_F(OdbcPutDataTest, ACodeZeroEndsTheListOnlyForThe2008Version) {
    int32_t i = 5;
    int32_t odd = 0;
    // The middle binding is value-initialised, so its type code is 0. The one question mark and
    // the one usable binding match only if the list is taken to end at this gap.
    const SqlBindingList bindings{{&i, 4, COLTYPE_INT}, {}, {&odd, 4, 12}};
    const QString sql = QStringLiteral("INSERT INTO P (i) VALUES (?)");

    // The base version still looks at the bindings after the gap.
    BaseConnection base(&sink);
    ASSERT_EQ(base.Connect(ConnectionString(), nullptr, SQL_TXN_READ_UNCOMMITTED), 1) << Reports();
    EXPECT_EQ(base.SqlPutData(sql, bindings), 0);
    ASSERT_EQ(sink.reports.size(), 1u) << Reports();
    EXPECT_EQ(sink.reports[0], QStringLiteral("DBase : Put Data - Unsupported data type SQL_C_... 12"));
    EXPECT_EQ(Rows(), 0);

    sink.reports.clear();
    // This version stops at the gap, does not look at code 12 and runs with the one parameter 5.
    EXPECT_EQ(db->SqlPutData(sql, bindings), 1) << Reports();
    EXPECT_EQ(QueryInt(QStringLiteral("SELECT i FROM P")), 5);
}

TEST_F(OdbcPutDataTest, AFirstCodeZeroRunsTheStatementWithoutParameters) {
    int32_t i = 5;
    // The list ends before its first parameter, so the 5 is not bound and the statement runs with
    // an open question mark. The failure therefore comes from the execution, not from the check of
    // the bindings.
    EXPECT_EQ(db->SqlPutData(QStringLiteral("INSERT INTO P (i) VALUES (?)"), {{}, {&i, 4, COLTYPE_INT}}), 0);
    ASSERT_EQ(sink.reports.size(), 1u) << Reports();
    EXPECT_TRUE(
        sink.reports[0].contains(QStringLiteral(" | Ln: 1564 | MyMsg: DBase : Put Data failed - SQL ")))
        << Reports();
    EXPECT_EQ(db->IsConnected(), 1);
    EXPECT_EQ(Rows(), 0);
}

TEST_F(OdbcPutDataTest, RefusedBindingsRunNothing) {
    int32_t i = 5;
    int32_t odd = 0;
    float f = 1.0f;
    struct Case {
        SqlBindingList bindings;
        QString report;
    };
    // In both cases the first binding is valid and the second is not: an unknown type code, then a
    // float of 2 bytes. The refusal must cover the whole call and not leave a row with only i.
    const Case cases[] = {
        {{{&i, 4, COLTYPE_INT}, {&odd, 4, 12}},
         QStringLiteral("DBase : Put Data - Unsupported data type SQL_C_... 12")},
        {{{&i, 4, COLTYPE_INT}, {&f, 2, COLTYPE_FLOAT}},
         QStringLiteral("DBase : Put Data - double/float mismatch")},
    };
    for (const Case& c : cases) {
        // The sink collects over the whole test, while each case expects exactly one report.
        sink.reports.clear();
        EXPECT_EQ(db->SqlPutData(QStringLiteral("INSERT INTO P (i, d) VALUES (?, ?)"), c.bindings), 0);
        ASSERT_EQ(sink.reports.size(), 1u) << Reports();
        EXPECT_EQ(sink.reports[0], c.report);
        EXPECT_EQ(Rows(), 0);
    }
}

TEST_F(OdbcPutDataTest, ABindingWithoutAddressStoresNullInThe2008Version) {
    int32_t i = 9;
    // The binding without an address still uses up the first question mark, so 9 lands in i.
    ASSERT_EQ(db->SqlPutData(QStringLiteral("INSERT INTO P (txt, i) VALUES (?, ?)"),
                             {{nullptr, 0, COLTYPE_TEXT}, {&i, 4, COLTYPE_INT}}),
              1)
        << Reports();
    EXPECT_EQ(QueryInt(QStringLiteral("SELECT COUNT(*) FROM P WHERE txt IS NULL AND i = 9")), 1);
}
