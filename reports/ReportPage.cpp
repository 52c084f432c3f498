/*
 * Builds the HTML and CSS texts that reports are put together from. The style comes from the
 * user's style file when that can be read and otherwise from two rule tables below. The file is
 * read again at every request, so a changed file counts from the next page on. The other functions
 * only join or cut strings and keep no state.
 */
#include "reports/ReportPage.h"

#include "core/ProgramFolders.h"
#include "core/TextFiles.h"

#include <QFileInfo>

namespace {

// The style file is read up to this many bytes of lines (the line that passes it included).
constexpr uint32_t kStyleFileLimit = 5042;

// Pairs of selector and declarations, written in this order. Order counts: table appears several
// times, and among equal selectors the later rule wins, so its margin ends as 0 0 5px 0. The body
// rule has to stay first, because GetReportStyleSheet cuts off whatever stands before it.
const char* const kRules[][2] = {
    {"body", "font-family:\"Helvetica Neue\", Arial, sans-serif; font-size: 16px;"},
    {"table", "border: 1px solid black;border-collapse:collapse; margin: 0px 0px 0px 0px;"},
    {"th,td", "border: 1px solid black;"},
    {"th", "background: #E9E9E9;"},
    {"td", "padding-left: 3px;"},
    {".myH1 ", "font-size: 30px; margin: 20px 0px 0px 0px;"},
    {".myH2 ", "font-size: 25px; margin: 17px 0px 0px 0px;"},
    {".myH3 ", "font-size: 15px; margin: 10px 0px 0px 0px; font-weight: bold;"},
    {"p", "margin: 5px 0px 0px 0px;"},
    {"table, li, ul", "font-size: 16px;"},
    {"table", "margin: 0px 0px 5px 0px;"},
    {"thead", "display: table-header-group;"},
};

// Whole rules for the print block. The noprint class hides the line that ReportFragmentSeparator
// draws on screen.
const char* const kPrintRules[] = {
    "table { page-break-after:auto;}",
    "tr { page-break-inside:avoid; page-break-after:auto }",
    "td { page-break-inside:avoid; page-break-after:auto }",
    "thead { display:table-header-group }",
    "tfoot { display:table-footer-group }",
    ".noprint {display: none;}",
};

const QString kTabs4 = QStringLiteral("\t\t\t\t");
const QString kTabs3 = QStringLiteral("\t\t\t");

// The rules as the built-in style element holds them, tabs and line feeds included.
QString BuiltInRuleLines() {
    QString text;
    for (const auto& rule : kRules)
        text += kTabs4 + QLatin1String(rule[0]) + QLatin1Char('{') + QLatin1String(rule[1]) +
                QLatin1String("}\n");
    text += QLatin1String("@media print") + kTabs4 + QLatin1Char('{');
    for (const char* rule : kPrintRules)
        text += kTabs4 + QLatin1String(rule);
    text += QLatin1Char(' ') + kTabs3 + QLatin1Char('}') + kTabs3 + QLatin1Char('\n');
    return text;
}

bool ReadStyleFile(QString& text) {
    const QString path = ReportStyleFilePath();
    if (!QFileInfo(path).isFile())
        return false;
    // A false result from here sends both callers to the built-in rules.
    text.clear();
    return ReadAnsiTextLimited(path, text, kStyleFileLimit);
}

} // namespace

QString ReportStyleFilePath() {
    return GetDataFolder() + QStringLiteral("/reportStyle.css");
}

QString BuiltInReportStyleElement() {
    return QStringLiteral("\n<style type=\"text/css\">\n") + BuiltInRuleLines() + QStringLiteral("</style>");
}

QString BuildReportStyleElement() {
    QString text;
    if (ReadStyleFile(text))
        return QStringLiteral("\n<style type=\"text/css\">\n") + text + QStringLiteral("</style>\n");
    return BuiltInReportStyleElement();
}

QString BuildReportPageTemplate(const QString& styleElement) {
    // The style element goes in without a line feed of its own. The text after it begins with one,
    // so the meta tag starts a new line whether or not the element ended with one.
    return QStringLiteral(
               "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n<html>\n<head>") +
           styleElement +
           QStringLiteral("\n<meta http-equiv=\"content-type\" content=\"text/html; charset=UTF-8\">\n"
                          "<title>\n</title>\n</head>\n<body>\n</body>\n</html>");
}

QString GetReportStyleSheet() {
    QString text;
    if (ReadStyleFile(text))
        return text;
    const QString lines = BuiltInRuleLines();
    // Strips the tabs around the rules: the text starts with four tabs, so first is 4, and the
    // last brace is the one that closes the print block.
    const qsizetype first = lines.indexOf(QLatin1String("body{"));
    const qsizetype last = lines.lastIndexOf(QLatin1Char('}'));
    return lines.mid(first, last - first + 1);
}

QString BuildStandalonePage(const StylePage& page) {
    return QStringLiteral("<!DOCTYPE html><html><head><style type=\"text/css\">") + page.styleSheet +
           QStringLiteral("</style></head><body>") + page.body + QStringLiteral("</body></html>");
}

QString ExtractElementSpan(const QString& html, const QString& tag) {
    const qsizetype start = html.indexOf(QLatin1Char('<') + tag);
    if (start < 0)
        return {};
    // Taking the last closing tag keeps everything between the first and last element. For
    // "<p>a</p><p>b</p>" and p, start is 0 and last is 12, so 16 characters are returned.
    const QString closing = QLatin1String("</") + tag + QLatin1Char('>');
    const qsizetype last = html.lastIndexOf(closing);
    if (last < 0 || last < start)
        return {};
    return html.mid(start, last + closing.size() - start);
}

QString ReportFragmentSeparator() {
    return QStringLiteral(
        "\n<div style=\"page-break-before: always;\"></div>\n"
        "<hr width=\"50%\" align=\"center\" style=\"margin-top:30px\" class=\"noprint\" />");
}
