#pragma once

// A report as a person gets it: shown in a report tab of a graph pane, grabbed, printed through
// the tab's Print into a PDF and its sheets rendered, all kept under the artefacts' reports
// folder as "<name>.png", "<name>.pdf" and "<name>-sheet-N.png".
#include "ReportTestSupport.h"
#include "ScalarReportSupport.h"
#include "database/I_Db.h"
#include "graphs/GraphWndTestSupport.h"
#include "graphs/tabs/GraphPane.h"
#include "graphs/tabs/GraphTabCtrl.h"
#include "graphs/tabs/PageFactories.h"
#include "reports/HTMLEditor.h"
#include "reports/HTMLTab.h"

#include <QApplication>
#include <QColor>
#include <QFileInfo>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <memory>

namespace reports_test {

class ReportHost : public QWidget, public graphwnd_test::RecordingHost {
public:
    ReportHost() { resize(1000, 1400); }
    void RefreshCellViews(CDataCell*) override {}
    bool FindSelectedCellForRecord(GraphParams*, int, CDataCell*& out) override {
        out = nullptr;
        return false;
    }
    void UpdateGraphsForSelection(int) override {}
    void UpdateRecordListForActiveGraph() override {}
    void RemoveShownCellOf(IDbGraphWnd*) override {}
    void GetViewToggles(bool& fast, bool& summary) override { fast = summary = false; }
};

struct ShownReport {
    QImage grab;
    std::vector<QImage> sheets;
    QString firstSheetText;
};

// Whether a pixel of the picture lies within the tolerance of the colour.
inline bool HasPixelNear(const QImage& image, QColor colour, int tolerance = 12) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c(image.pixel(x, y));
            if (std::abs(c.red() - colour.red()) <= tolerance && std::abs(c.green() - colour.green()) <= tolerance &&
                std::abs(c.blue() - colour.blue()) <= tolerance)
                return true;
        }
    return false;
}
// A stored colour (red in the low byte) as a colour.
inline QColor StoredColour(int32_t colour) {
    const uint32_t c = uint32_t(colour);
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// Whether a picture holds pixels of each of the levels' stored colours.
inline std::function<bool(const QImage&)> ShowsLevelColours(I_Db* db, std::vector<int32_t> levels) {
    std::vector<QColor> colours;
    for (int32_t level : levels) {
        int32_t colour = 0;
        EXPECT_TRUE(db->GetSeverityColor(level, colour)) << level;
        colours.push_back(StoredColour(colour));
    }
    return [colours](const QImage& image) {
        return std::all_of(colours.begin(), colours.end(), [&](QColor c) { return HasPixelNear(image, c); });
    };
}

// Shows the report, grabs it once the picture shows what the test awaits (shown: true for the
// whole painted page), and prints it.
inline ShownReport ShowReport(I_Db* db, const QString& html, const QString& name,
                              const std::function<bool(const QImage&)>& shows) {
    ShownReport shown;
    RegisterHtmlTabFactory();
    ReportHost host;
    {
        CGraphPane pane(&host, db, &host);
        pane.setGeometry(host.rect());
        host.show();
        QApplication::processEvents();
        auto* page = dynamic_cast<HTMLTab*>(pane.GetTabCtrl()->CreateHtmlPage(name));
        EXPECT_NE(page, nullptr);
        if (!page)
            return shown;
        pane.GetTabCtrl()->ActivatePage(page);
        HTMLEditor* editor = page->GetEditor();
        EXPECT_TRUE(editor->WaitUntilReady(60));
        EXPECT_TRUE(page->AddReport(html));
        EXPECT_TRUE(editor->WaitUntilReady(60));
        // The engine paints after the load, in pieces.
        EXPECT_TRUE(graphwnd_test::SpinUntil(
            [&] {
                shown.grab = editor->grab().toImage();
                return HasPixelNear(shown.grab, Qt::black, 60) && shows(shown.grab);
            },
            30000))
            << name.toStdString();
        shown.grab.save(ArtefactPath(name + QStringLiteral(".png")));
        const QString pdf = ArtefactPath(name + QStringLiteral(".pdf"));
        QFile::remove(pdf);
        {
            const PdfPrinterScope printer(pdf);
            EXPECT_TRUE(page->Print());
            EXPECT_TRUE(graphwnd_test::SpinUntil([&] { return QFileInfo(pdf).size() > 0; }, 60000));
        }
        shown.sheets = RenderPdfSheets(pdf, 60);
        shown.firstSheetText = PdfText(pdf, 1);
    }
    SetHtmlPageFactory({});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return shown;
}

// The texts of the report's cells under the headers with the titles, in its first table.
inline QStringList ColumnTexts(const QString& html, const QStringList& titles) {
    const QJsonArray rows = TableRows(ParseReport(html));
    if (rows.isEmpty())
        return {};
    const QJsonArray header = rows[0].toArray();
    std::vector<int> columns;
    for (int c = 0; c < header.size(); ++c)
        if (titles.contains(Field(header[c], "text")))
            columns.push_back(c);
    QStringList texts;
    for (int r = 1; r < rows.size(); ++r) {
        const QJsonArray row = rows[r].toArray();
        if (row.size() != header.size())
            continue;
        for (int c : columns)
            if (!Field(row[c], "text").isEmpty() && !texts.contains(Field(row[c], "text")))
                texts << Field(row[c], "text");
    }
    return texts;
}

// The texts that no line of the printed text holds whole.
inline QStringList TextsNotOnOneLine(const QStringList& texts, const QString& printed) {
    const QStringList lines = printed.split(QLatin1Char('\n'));
    QStringList broken;
    for (const QString& text : texts)
        if (std::none_of(lines.begin(), lines.end(),
                         [&](const QString& line) { return line.contains(text); }))
            broken << text;
    return broken;
}

// Prints the report on A4 as "<name>.pdf": each text under the titled date columns stands whole
// on one line of the sheets, and every word of the header's titles is there too.
inline void ExpectPrintedDatesOnOneLine(I_Db* db, const QString& html, const QStringList& dateTitles,
                                        const QString& name) {
    const QStringList dates = ColumnTexts(html, dateTitles);
    ASSERT_FALSE(dates.isEmpty());
    const ShownReport shown = ShowReport(db, html, name, [](const QImage&) { return true; });
    ASSERT_FALSE(shown.sheets.empty());
    const QString printed = PdfText(ArtefactPath(name + QStringLiteral(".pdf")));
    EXPECT_EQ(TextsNotOnOneLine(dates, printed), QStringList()) << printed.toStdString();
    for (const QJsonValue& cell : TableRows(ParseReport(html))[0].toArray())
        for (const QString& word : Field(cell, "text").split(u' ', Qt::SkipEmptyParts))
            EXPECT_TRUE(printed.contains(word)) << word.toStdString();
}

} // namespace reports_test
