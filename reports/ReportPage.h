#pragma once

#include <QString>

// The texts of a report page: its style, the empty page, the page around copied tables,
// and what stands between two reports on one page.

// The style element of report pages: the data folder's reportStyle.css when it can be read,
// else the built-in rules.
QString BuildReportStyleElement();
// The built-in style element.
QString BuiltInReportStyleElement();
// The empty report page with the style element.
QString BuildReportPageTemplate(const QString& styleElement);
inline QString BuildReportPageTemplate() {
    return BuildReportPageTemplate(BuildReportStyleElement());
}
// The rules alone (no style tags), from the file or built in.
QString GetReportStyleSheet();
inline QString LoadStyle() {
    return GetReportStyleSheet();
}
// The path of the user's style file.
QString ReportStyleFilePath();

// A style sheet and a body, as the clipboard copy and saved report files take them.
struct StylePage {
    QString styleSheet;
    QString body;
    void SetBody(const QString& text) { body = text; }
};
// A self-contained page, without line breaks between its parts.
QString BuildStandalonePage(const StylePage& page);
inline QString HtmlPage(const StylePage& page) {
    return BuildStandalonePage(page);
}

// From the first "<tag" to the end of the last "</tag>"; empty when either is missing.
QString ExtractElementSpan(const QString& html, const QString& tag);
inline QString ExtractHtmlElement(const QString& html, const QString& tag) {
    return ExtractElementSpan(html, tag);
}

// Put before every report but the first on one page: a new sheet in print, a rule on screen.
QString ReportFragmentSeparator();
