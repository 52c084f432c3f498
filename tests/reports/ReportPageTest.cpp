// The report page texts: the empty page, its style from the program or the user's file, the
// page around copied tables and the table extraction.
#include "reports/ReportPage.h"
#include "core/ProgramFolders.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

const char* const kTemplate =
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n"
    "<html>\n"
    "<head>\n"
    "<style type=\"text/css\">\n"
    "\t\t\t\tbody{font-family:\"Helvetica Neue\", Arial, sans-serif; font-size: 16px;}\n"
    "\t\t\t\ttable{border: 1px solid black;border-collapse:collapse; margin: 0px 0px 0px 0px;}\n"
    "\t\t\t\tth,td{border: 1px solid black;}\n"
    "\t\t\t\tth{background: #E9E9E9;}\n"
    "\t\t\t\ttd{padding-left: 3px;}\n"
    "\t\t\t\t.myH1 {font-size: 30px; margin: 20px 0px 0px 0px;}\n"
    "\t\t\t\t.myH2 {font-size: 25px; margin: 17px 0px 0px 0px;}\n"
    "\t\t\t\t.myH3 {font-size: 15px; margin: 10px 0px 0px 0px; font-weight: bold;}\n"
    "\t\t\t\tp{margin: 5px 0px 0px 0px;}\n"
    "\t\t\t\ttable, li, ul{font-size: 16px;}\n"
    "\t\t\t\ttable{margin: 0px 0px 5px 0px;}\n"
    "\t\t\t\tthead{display: table-header-group;}\n"
    "@media print\t\t\t\t{"
    "\t\t\t\ttable { page-break-after:auto;}"
    "\t\t\t\ttr { page-break-inside:avoid; page-break-after:auto }"
    "\t\t\t\ttd { page-break-inside:avoid; page-break-after:auto }"
    "\t\t\t\tthead { display:table-header-group }"
    "\t\t\t\ttfoot { display:table-footer-group }"
    "\t\t\t\t.noprint {display: none;} \t\t\t}\t\t\t\n"
    "</style>\n"
    "<meta http-equiv=\"content-type\" content=\"text/html; charset=UTF-8\">\n"
    "<title>\n"
    "</title>\n"
    "</head>\n"
    "<body>\n"
    "</body>\n"
    "</html>";

// The user's style file in the data folder for the scope of a test.
class StyleFile {
public:
    explicit StyleFile(const QByteArray& bytes) : m_path(ReportStyleFilePath()) {
        QDir().mkpath(GetDataFolder());
        QFile file(m_path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    ~StyleFile() { QFile::remove(m_path); }

private:
    QString m_path;
};

TEST(ReportPageTest, BuiltInTemplateIsTheExactPage) {
    EXPECT_EQ(BuildReportPageTemplate().toStdString(), std::string(kTemplate));
    EXPECT_EQ(BuildReportPageTemplate(BuiltInReportStyleElement()), QString::fromUtf8(kTemplate));
}

TEST(ReportPageTest, StyleSheetIsTheRulesWithoutTags) {
    const QString sheet = GetReportStyleSheet();
    EXPECT_TRUE(sheet.startsWith(QStringLiteral("body{font-family:")));
    EXPECT_TRUE(sheet.endsWith(QStringLiteral(".noprint {display: none;} \t\t\t}")));
    EXPECT_FALSE(sheet.contains(QStringLiteral("<style")));
    EXPECT_TRUE(QString::fromUtf8(kTemplate).contains(sheet));

    StylePage page;
    page.styleSheet = QStringLiteral("td{color:red;}");
    page.SetBody(QStringLiteral("<table><tr><td>1</td></tr></table>"));
    EXPECT_EQ(
        BuildStandalonePage(page),
        QStringLiteral("<!DOCTYPE html><html><head><style type=\"text/css\">td{color:red;}</style></head>"
                       "<body><table><tr><td>1</td></tr></table></body></html>"));
}

TEST(ReportPageTest, UserStyleFileReplacesTheBuiltInRules) {
    {
        const StyleFile file("td{color:blue;}\r\np{margin:0}\n");
        EXPECT_EQ(BuildReportStyleElement(),
                  QStringLiteral("\n<style type=\"text/css\">\ntd{color:blue;}\np{margin:0}\n</style>\n"));
        EXPECT_EQ(GetReportStyleSheet(), QStringLiteral("td{color:blue;}\np{margin:0}\n"));
        EXPECT_TRUE(BuildReportPageTemplate().contains(QStringLiteral(
            "<head>\n<style type=\"text/css\">\ntd{color:blue;}\np{margin:0}\n</style>\n\n<meta")));
    }
    {
        // 60 lines of 100 bytes: the 51st line passes 5,042 bytes and is the last one taken.
        QByteArray bytes;
        for (int i = 0; i < 60; ++i)
            bytes += QByteArray::number(i).rightJustified(99, 'x') + '\n';
        const StyleFile file(bytes);
        const QString sheet = GetReportStyleSheet();
        EXPECT_EQ(sheet.count(QLatin1Char('\n')), 51);
        EXPECT_TRUE(
            sheet.endsWith(QString::fromLatin1(QByteArray::number(50).rightJustified(99, 'x')) + "\n"));
    }
    EXPECT_TRUE(GetReportStyleSheet().startsWith(QStringLiteral("body{")));
}

TEST(ReportPageTest, ExtractElementSpanTakesFirstOpeningToLastClosing) {
    const QString html = QStringLiteral("<div>x</div><table a=1><tr><td>1</td></tr></table> between "
                                        "<table><tr><td>2</td></tr></table><p>after</p>");
    EXPECT_EQ(
        ExtractElementSpan(html, QStringLiteral("table")),
        QStringLiteral("<table a=1><tr><td>1</td></tr></table> between <table><tr><td>2</td></tr></table>"));
    EXPECT_EQ(ExtractElementSpan(QStringLiteral("<ul><li>a</li></ul>"), QStringLiteral("ul")),
              QStringLiteral("<ul><li>a</li></ul>"));
    EXPECT_TRUE(ExtractElementSpan(QStringLiteral("<p>no table</p>"), QStringLiteral("table")).isEmpty());
    EXPECT_TRUE(ExtractElementSpan(QStringLiteral("<table>open"), QStringLiteral("table")).isEmpty());
}

TEST(ReportPageTest, SeparatorBreaksThePageThenDrawsAScreenOnlyRule) {
    EXPECT_EQ(
        ReportFragmentSeparator(),
        QStringLiteral("\n<div style=\"page-break-before: always;\"></div>\n"
                       "<hr width=\"50%\" align=\"center\" style=\"margin-top:30px\" class=\"noprint\" />"));
}

} // namespace
