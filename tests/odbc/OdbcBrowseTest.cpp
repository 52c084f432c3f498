// The walk through a driver's browse answer, and browsing with a driver that does not browse.
#include "odbc/OdbcTestSupport.h"

#include "database/odbc/OdbcEnvironment.h"

using namespace odbctest;
using namespace Qt::Literals::StringLiterals;

TEST(OdbcBrowseWalk, AnswersGiveTheNamesBetweenTheBraces) {
    struct Case {
        const char16_t* answer;
        std::vector<QString> expected;
    };
    const Case cases[] = {
        {u"SERVER:Server={alpha,,beta};UID:Login ID=?;PWD:Password=?;", {u"alpha"_s, u"beta"_s}},
        // The blanks belong to the names.
        {u"SERVER:Server={ one , two}", {u" one "_s, u" two"_s}},
        // No closing brace: the last name is lost.
        {u"SERVER:Server={alpha,beta", {u"alpha"_s}},
        {u"SERVER:Server=alpha,beta;", {}},
        // No server attribute at all.
        {u"UID:Login ID=?;PWD:Password=?;", {}},
        {u"", {}},
        {u"{,}", {}},
    };
    for (const Case& c : cases) {
        std::vector<QString> servers{u"earlier"_s};
        AppendBrowsedServers(QStringView(c.answer), servers);
        std::vector<QString> expected{u"earlier"_s};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(servers, expected) << QString::fromUtf16(c.answer).toStdString();
    }
}

TEST_F(OdbcServerTest, BrowsingWithADriverThatDoesNotBrowseAppendsNothing) {
    std::vector<QString> servers{u"kept"_s};
    EXPECT_EQ(BrowseOdbcServers(servers, QStringLiteral("MariaDB Unicode")), 1);
    EXPECT_EQ(servers, std::vector<QString>{u"kept"_s});
    EXPECT_EQ(BrowseOdbcServers(servers, QStringLiteral("No Such Driver")), 1);
    EXPECT_EQ(servers, std::vector<QString>{u"kept"_s});
}
