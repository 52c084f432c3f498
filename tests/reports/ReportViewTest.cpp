// The report view and the report page on the web engine, offscreen: what the page shows, the
// keys, the separators between reports, printing to PDF, and the browser dialog.
#include "ReportPageSupport.h"
#include "controls/web/SimpleBrowser.h"
#include "controls/web/WebBrowserDlg.h"
#include "graphs/GraphWndTestSupport.h"
#include "graphs/tabs/GraphPane.h"
#include "graphs/tabs/GraphTabCtrl.h"
#include "graphs/tabs/PageFactories.h"
#include "reports/HTMLEditor.h"
#include "reports/HTMLReport.h"
#include "reports/HTMLTab.h"
#include "reports/HtmlWriters.h"
#include "reports/ReportPage.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QMenu>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>

#include <functional>

namespace {

using graphwnd_test::SpinUntil;
using reports_test::ArtefactPath;
using reports_test::ParseReport;
using reports_test::PdfPrinterScope;
using reports_test::PdfText;
using reports_test::PlantTest;
using reports_test::RenderPdfSheets;

// Records the keys that get past the view's own filter.
class KeyRecorder : public QObject {
public:
    // Returning false lets each event travel on, so the recorder watches without changing
    // anything. Qt runs the filter installed last first, so a key shows up here only if no filter
    // in front of this one consumed it.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // QTest::keyClick sends a press of the modifier key itself ahead of the key it
            // modifies. Without this test, Ctrl+A would leave a Key_Control entry in the list even
            // when the A was consumed.
            if (key != Qt::Key_Control && key != Qt::Key_Shift)
                keys << key;
        }
        return false;
    }
    // Key codes in order of arrival, without their modifiers.
    QList<int> keys;
};

using ReportViewTest = reports_test::ReportPageTest;

TEST_F(ReportViewTest, NewPageShowsTheEmptyTemplate) {
    HTMLTab* page = NewPage();
    ASSERT_NE(page, nullptr);
    HTMLEditor* editor = page->GetEditor();
    EXPECT_TRUE(page->IsHtmlPage());
    EXPECT_FALSE(page->IsReportPage());
    EXPECT_TRUE(editor->IsPageEmpty());
    // The kept text is compared with the template character for character, while the scripts after
    // it ask the loaded document. The two can differ, because the engine builds its own tree from
    // the text.
    QString kept;
    EXPECT_EQ(editor->GetDocumentHTML(kept), htmldoc::S_OK);
    EXPECT_EQ(kept, BuildReportPageTemplate());
    EXPECT_EQ(Text(editor, "document.body.innerHTML.trim()"), QString());
    EXPECT_EQ(Text(editor, "document.characterSet"), QStringLiteral("UTF-8"));
    EXPECT_EQ(Text(editor, "getComputedStyle(document.body).fontSize"), QStringLiteral("16px"));
    // A limit of zero gives false even here, after the page has answered the scripts above.
    EXPECT_FALSE(editor->WaitUntilReady(0));
    EXPECT_EQ(editor->geometry(), page->rect());
    // No event loop turn lies between the resize and the check, so the editor has to follow the
    // page's size at once.
    page->resize(640, 480);
    EXPECT_EQ(editor->geometry(), QRect(0, 0, 640, 480));
    // The page takes no tree items: the offered effect is 0, and a drop that comes anyway is
    // turned down.
    EXPECT_EQ(page->CanDrop(QStringLiteral("TreeLB"), QByteArray("1"), 0, {5, 5}), 0u);
    EXPECT_FALSE(page->Drop(QStringLiteral("TreeLB"), QByteArray("1"), 1, {5, 5}));

    // The context menu: copy and select all, nothing that would change or leave the page.
    QStringList entries;
    // The timer has to run before the click. Should the menu open in an event loop of its own, the
    // click would not return until the menu closes, and this timer, which still fires inside such
    // a loop, is what closes it.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* action : menu->actions())
                entries << action->text();
            menu->close();
        }
    });
    poll.start(5);
    // The focus proxy is the child widget that takes the input for the web page. It is missing
    // until the engine has made it, and a click sent to the view itself would not reach the page.
    ASSERT_TRUE(SpinUntil([&] { return editor->focusProxy() != nullptr; }, 20000));
    QTest::mouseClick(editor->focusProxy(), Qt::RightButton, {}, QPoint(20, 20));
    EXPECT_TRUE(SpinUntil([&] { return !entries.isEmpty(); }, 20000));
    poll.stop();
    // The whole list is compared, so an additional entry, a separator (its text is empty) or
    // another order fails too. The expected texts come from the engine's own actions and so hold
    // in any language.
    EXPECT_EQ(entries, (QStringList{editor->page()->action(QWebEnginePage::Copy)->text(),
                                    editor->page()->action(QWebEnginePage::SelectAll)->text()}));

    // An editor that was only constructed answers with an error code instead of crashing, and its
    // wait reports failure.
    HTMLEditor unmade;
    EXPECT_EQ(unmade.SetDocumentHTML(QStringLiteral("<p>x</p>")), htmldoc::E_NOINTERFACE);
    EXPECT_EQ(unmade.ExecIfEnabled(HTMLEditor::kCmdCopy, 3, 0), htmldoc::E_NOINTERFACE);
    EXPECT_FALSE(unmade.WaitUntilReady(5));
}

TEST_F(ReportViewTest, FragmentsKeepTheirCharactersAndSeparators) {
    HTMLTab* page = NewPage();
    ASSERT_NE(page, nullptr);
    HTMLEditor* editor = page->GetEditor();
    // The sample mixes characters that take one, two and three bytes in UTF-8, such as "C", U+010C
    // and U+6E29. A step that reads the bytes in another encoding would garble at least one of
    // them.
    const QString words = QStringLiteral("\u010Cerpadlo \u017E \u6E29\u5EA6 \u00B0");
    EXPECT_TRUE(page->AddReport(QStringLiteral("<p id=\"one\">1: ") + words + QStringLiteral("</p>")));
    // AddReport returns while the load is still running, so each script or further report here
    // waits first. Otherwise the query could meet the previous document.
    EXPECT_TRUE(editor->WaitUntilReady(60));
    EXPECT_TRUE(page->AddReport(QStringLiteral("<p id=\"two\">2: ") + words + QStringLiteral("</p>")));
    EXPECT_TRUE(editor->WaitUntilReady(60));
    EXPECT_EQ(Text(editor, "document.getElementById('one').textContent"), "1: " + words);
    EXPECT_EQ(Text(editor, "document.getElementById('two').textContent"), "2: " + words);
    EXPECT_EQ(Text(editor, "document.querySelector('meta').getAttribute('content')"),
              QStringLiteral("text/html; charset=UTF-8"));

    QString kept;
    ASSERT_EQ(editor->GetDocumentHTML(kept), htmldoc::S_OK);
    // indexOf gives -1 for a missing text. The chain below needs no separate check for that: first
    // must be above 0 and each later position above the one before, so none of the four can be -1.
    const qsizetype first = kept.indexOf("<p id=\"one\">");
    const qsizetype second = kept.indexOf("<p id=\"two\">");
    const qsizetype pageBreak = kept.indexOf("page-break-before: always;\"></div>");
    const qsizetype rule = kept.indexOf("<hr width=\"50%\"");
    EXPECT_TRUE(first > 0 && first < pageBreak && pageBreak < rule && rule < second);
    // Two reports share one separator, which stands between them and not after each.
    EXPECT_EQ(kept.count(ReportFragmentSeparator()), 1);
    // 7 is the length of "<body>\n" and 12 that of the paragraph's opening tag, so the first
    // report must start right behind the body tag with nothing in front of it.
    EXPECT_EQ(kept.mid(kept.indexOf("<body>\n") + 7, 12), QStringLiteral("<p id=\"one\">"));

    // An empty text adds no separator; after the tab menu's Clear the next report has none.
    EXPECT_TRUE(page->AddReport(QString()));
    EXPECT_TRUE(editor->WaitUntilReady(60));
    ASSERT_EQ(editor->GetDocumentHTML(kept), htmldoc::S_OK);
    EXPECT_EQ(kept.count(ReportFragmentSeparator()), 1);
    ChooseFromTabMenu(page, QStringLiteral("Clear"), [&] { return editor->IsPageEmpty(); });
    EXPECT_TRUE(editor->WaitUntilReady(60));
    EXPECT_TRUE(editor->IsPageEmpty());
    // Clear has to empty both sides: the kept text, which decides whether the next report gets a
    // separator, and the document on screen.
    EXPECT_EQ(Text(editor, "document.body.innerHTML.trim()"), QString());
    EXPECT_TRUE(page->AddReport(QStringLiteral("<p id=\"three\">3</p>")));
    EXPECT_TRUE(editor->WaitUntilReady(60));
    ASSERT_EQ(editor->GetDocumentHTML(kept), htmldoc::S_OK);
    EXPECT_FALSE(kept.contains(ReportFragmentSeparator()));
    EXPECT_EQ(Text(editor, "document.getElementById('three').textContent"), QStringLiteral("3"));

    // "Close All Reports" closes the page.
    ChooseFromTabMenu(page, QStringLiteral("Close All Reports"),
                      [&] { return Tabs()->CountPagesTitled(QStringLiteral("Report")) == 0; });
    // The count is asked of the tab control, since the page pointer must not be used once its tab
    // is closed.
    EXPECT_EQ(Tabs()->CountPagesTitled(QStringLiteral("Report")), 0);
}

TEST_F(ReportViewTest, LargeFragmentLoadsFromItsFile) {
    HTMLTab* page = NewPage();
    ASSERT_NE(page, nullptr);
    QString rows;
    // The loop runs until the rows alone hold 3 * 1024 * 1024 characters. That is beyond the 2 MB
    // up to which QWebEngineView::setHtml can show a text, so a load by that route would fail
    // here.
    for (int i = 0; rows.size() < 3 * 1024 * 1024; ++i)
        rows += QStringLiteral("<tr><td>row %1</td><td>%2</td></tr>").arg(i).arg(i * 7);
    // Rows count from 0, so the last number is one less than their count: three rows end with "row
    // 2".
    const int last = rows.count(QStringLiteral("<tr>")) - 1;
    ASSERT_TRUE(page->AddReport(QStringLiteral("<table id=\"big\">") + rows + QStringLiteral("</table>")));
    ASSERT_TRUE(page->GetEditor()->WaitUntilReady(60));
    // querySelector returns the first match, which is the "row N" cell and not the product beside
    // it. A document cut short anywhere would end with a smaller number.
    EXPECT_EQ(Text(page->GetEditor(), "document.querySelector('#big tr:last-child td').textContent"),
              QStringLiteral("row %1").arg(last));
}

TEST_F(ReportViewTest, PageRunsNoScriptAndFollowsNoLink) {
    HTMLTab* page = NewPage();
    ASSERT_NE(page, nullptr);
    HTMLEditor* editor = page->GetEditor();
    // The script would leave two traces if it ran: a title, and an empty body without the "kept"
    // paragraph. The checks look for both. The host's own EvaluateScript still works on the same
    // page.
    ASSERT_TRUE(page->AddReport(QStringLiteral(
        "<p id=\"p\">kept</p><script>document.title = 'ran'; document.body.innerHTML = '';</script>"
        "<a id=\"link\" href=\"other.html\" "
        "style=\"display:block;width:300px;height:60px;background:#00F\">go</a>"
        "<form action=\"other.html\"><input id=\"send\" type=\"submit\" value=\"send\"></form>")));
    ASSERT_TRUE(editor->WaitUntilReady(60));
    EXPECT_EQ(Text(editor, "document.title"), QString());
    EXPECT_EQ(Text(editor, "document.getElementById('p').textContent"), QStringLiteral("kept"));

    const QUrl shown = editor->url();
    // A point 20 pixels inside the link's top left corner, well within its 300 by 60 block. The
    // script's coordinates count from the visible area's corner and are used unchanged as widget
    // coordinates.
    const QVariantList box =
        editor
            ->EvaluateScript(
                "(function(){var r=document.getElementById('link').getBoundingClientRect();return "
                "[r.x+20,r.y+20];})()")
            .toList();
    // A script that fails gives no list, and indexing the empty result would then be out of range.
    ASSERT_EQ(box.size(), 2);
    const QPoint at(box[0].toInt(), box[1].toInt());
    // Waiting for the link's blue makes sure the page is painted where the click will land. A
    // click on a view that shows nothing yet would hit no link.
    ASSERT_TRUE(GrabShows(editor, at, qRgb(0, 0, 255)));
    // The counter may already be above zero from loading, so only its rise counts as the answer to
    // this click.
    const int refused = editor->GetRefusedNavigationCount();
    QWidget* target = editor->focusProxy() ? editor->focusProxy() : editor;
    QTest::mouseClick(target, Qt::LeftButton, {}, at);
    // The refusal is awaited before the address is compared. An unchanged address right after the
    // click would prove nothing, as the navigation might not have begun.
    EXPECT_TRUE(SpinUntil([&] { return editor->GetRefusedNavigationCount() > refused; }, 20000));
    EXPECT_EQ(editor->url(), shown);
    EXPECT_EQ(Text(editor, "document.getElementById('p').textContent"), QStringLiteral("kept"));
}

TEST_F(ReportViewTest, EditingKeysGoToThePageCommands) {
    HTMLTab* page = NewPage();
    ASSERT_NE(page, nullptr);
    HTMLEditor* editor = page->GetEditor();
    ASSERT_TRUE(page->AddReport(QStringLiteral("<p>Pump P1 overall 2.5 mm/s</p>")));
    ASSERT_TRUE(editor->WaitUntilReady(60));
    ASSERT_TRUE(SpinUntil([&] { return editor->focusProxy() != nullptr; }, 20000));
    QWidget* keys = editor->focusProxy();
    KeyRecorder recorder;
    // At this moment the recorder is the newest filter and would see each key first. The second
    // report is therefore part of the setup: without its load, the keys the view consumes would be
    // recorded as well.
    keys->installEventFilter(&recorder);
    // A new load puts the view's filter in front again.
    ASSERT_TRUE(page->AddReport(QStringLiteral("<p>second</p>")));
    ASSERT_TRUE(editor->WaitUntilReady(60));
    // If the load had replaced the proxy, the recorder would sit on a widget that gets no keys,
    // and its empty list would mean nothing.
    ASSERT_EQ(editor->focusProxy(), keys);
    QWebEnginePage* webPage = editor->page();
    auto selection = [&] { return Text(editor, "window.getSelection().toString()"); };
    QClipboard* clipboard = QApplication::clipboard();

    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::function<bool()> done; // the command's effect, polled
    };
    // A marker text, so that the pump's name can reach the clipboard only through the copy
    // command.
    clipboard->setText(QStringLiteral("before"));
    // The user's click into the page gives it the keyboard.
    QApplication::setActiveWindow(host.get());
    editor->setFocus();
    // hasFocus() is true only inside the active window, which is why the host is activated first.
    // The focus set on the editor passes on to its proxy.
    ASSERT_TRUE(SpinUntil([&] { return keys->hasFocus(); }, 20000));
    // The order matters: Ctrl+A makes the selection that both copy commands need, and Escape
    // removes it at the end. Ctrl+A also waits for hasSelection(), so the copies start only when
    // the view's side knows of the selection, not just the script's.
    const Case commands[] = {
        {"Ctrl+A selects all", Qt::Key_A, Qt::ControlModifier,
         [&] { return selection().contains("Pump P1") && webPage->hasSelection(); }},
        {"Ctrl+C copies", Qt::Key_C, Qt::ControlModifier,
         [&] { return clipboard->text().contains("Pump P1 overall"); }},
        {"Ctrl+Insert copies", Qt::Key_Insert, Qt::ControlModifier,
         [&] { return clipboard->text().contains("Pump P1 overall"); }},
        {"Escape unselects", Qt::Key_Escape, Qt::NoModifier, [&] { return selection().isEmpty(); }},
    };
    for (const Case& c : commands) {
        // Ctrl+C has already put the same text there. Without the marker, the check for
        // Ctrl+Insert would pass at once, even if that key did nothing.
        if (std::string(c.name) == "Ctrl+Insert copies")
            clipboard->setText(QStringLiteral("before"));
        QTest::keyClick(keys, c.key, c.modifiers);
        // The page lives in another process, so the effect comes some time after the key and has
        // to be polled.
        EXPECT_TRUE(SpinUntil(c.done, 20000)) << c.name;
    }
    // All four keys had their effect, yet none got as far as the recorder: the view's filter
    // turned them into commands.
    EXPECT_TRUE(recorder.keys.isEmpty());

    // The keys that would change the page do nothing, and the engine never sees them.
    const QString before = Text(editor, "document.body.innerHTML");
    // The text is selected again so that Delete and Ctrl+X would have something to remove. The
    // clipboard still holds the copied text, so a paste would have something to insert.
    QTest::keyClick(keys, Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(SpinUntil([&] { return !selection().isEmpty(); }, 20000));
    const Case consumed[] = {
        {"Delete", Qt::Key_Delete, Qt::NoModifier, {}},
        {"Shift+Delete", Qt::Key_Delete, Qt::ShiftModifier, {}},
        {"Ctrl+X", Qt::Key_X, Qt::ControlModifier, {}},
        {"Ctrl+V", Qt::Key_V, Qt::ControlModifier, {}},
        {"Shift+Insert", Qt::Key_Insert, Qt::ShiftModifier, {}},
    };
    // These cases carry an empty function in done, which must not be called. What they have to
    // show is checked once, after the loop.
    for (const Case& c : consumed)
        QTest::keyClick(keys, c.key, c.modifiers);
    EXPECT_TRUE(recorder.keys.isEmpty());
    EXPECT_EQ(Text(editor, "document.body.innerHTML"), before);
    // A known command that is refused and an unknown number give the same E_FAIL. E_NOINTERFACE is
    // what the editor without a page gives.
    EXPECT_EQ(editor->ExecIfEnabled(HTMLEditor::kCmdDelete, 3, 0), htmldoc::E_FAIL);
    EXPECT_EQ(editor->ExecIfEnabled(12345, 3, 0), htmldoc::E_FAIL);
    // Any other key reaches the engine.
    QTest::keyClick(keys, Qt::Key_K);
    // This also shows that the recorder works. Without a key that does arrive, the empty lists
    // above could just as well come from a filter that never ran.
    EXPECT_EQ(recorder.keys, QList<int>{Qt::Key_K});
    keys->removeEventFilter(&recorder);
}

TEST_F(ReportViewTest, PrintsThroughTheTabMenuOnASheetPerReport) {
    HTMLTab* page = NewPage();
    ASSERT_NE(page, nullptr);
    HTMLEditor* editor = page->GetEditor();
    const QString pdf = ArtefactPath(QStringLiteral("two-reports.pdf"));
    // A file left by an earlier run would satisfy the size check after the Print command before
    // anything was printed.
    QFile::remove(pdf);
    const PdfPrinterScope printer(pdf);
    ASSERT_TRUE(
        page->AddReport(HtmlHeading(1, QStringLiteral("First heading")) + QStringLiteral("<p>one</p>")));
    ASSERT_TRUE(editor->WaitUntilReady(60));
    ASSERT_TRUE(
        page->AddReport(HtmlHeading(1, QStringLiteral("Second heading")) + QStringLiteral("<p>two</p>")));
    // Still loading: nothing to print yet.
    EXPECT_TRUE(editor->IsLoadPending());
    // No event loop turn may come between AddReport and this call, or the load could finish and
    // Print would have a document.
    EXPECT_FALSE(page->Print());
    ASSERT_TRUE(editor->WaitUntilReady(60));

    // The rule between them shows on screen.
    const QVariantList rule =
        editor
            ->EvaluateScript("(function(){var r=document.querySelector('hr').getBoundingClientRect();return "
                             "[r.x+r.width/2,r.y+r.height/2];})()")
            .toList();
    ASSERT_EQ(rule.size(), 2);
    const QPoint ruleAt(rule[0].toInt(), rule[1].toInt());
    // The grab is repeated because the load can be finished before the page is painted. White
    // paper has a grey value of 255, so anything below 240 is something drawn, and the bounds
    // check keeps pixel() inside the image.
    EXPECT_TRUE(SpinUntil(
        [&] {
            const QImage screen = editor->grab().toImage();
            return screen.rect().contains(ruleAt) && qGray(screen.pixel(ruleAt)) < 240;
        },
        20000));

    ChooseFromTabMenu(page, QStringLiteral("Print"), [&] { return QFileInfo(pdf).size() > 0; });
    ASSERT_TRUE(QFile::exists(pdf));
    EXPECT_EQ(reports_test::PdfPageCount(pdf), 2);
    EXPECT_TRUE(PdfText(pdf, 1).contains(QStringLiteral("First heading")));
    EXPECT_FALSE(PdfText(pdf, 1).contains(QStringLiteral("Second heading")));
    // startsWith also catches a remainder of the first report, or text of the separator, at the
    // top of the second sheet.
    EXPECT_TRUE(PdfText(pdf, 2).trimmed().startsWith(QStringLiteral("Second heading")));
    // No sheet holds a row of the rule's grey.
    const std::vector<QImage> sheets = RenderPdfSheets(pdf, 50);
    ASSERT_EQ(sheets.size(), 2u);
    for (const QImage& sheet : sheets) {
        for (int y = 0; y < sheet.height(); ++y) {
            // The rule is half as wide as the body, so a row through it would count far more than
            // a quarter of the sheet. On a sheet 400 pixels wide the limit is 100, while the rule
            // would give nearly 200 after the margins. The smoothed edges of letters stay below
            // that.
            int grey = 0;
            for (int x = 0; x < sheet.width(); ++x) {
                const QColor c(sheet.pixel(x, y));
                // Equal channels mean a pure grey. The bounds leave out black text and white
                // paper.
                if (c.red() == c.green() && c.green() == c.blue() && c.red() > 100 && c.red() < 240)
                    ++grey;
            }
            EXPECT_LT(grey, sheet.width() / 4) << "row " << y;
        }
    }
}

TEST_F(ReportViewTest, PrintsThroughTheEngineAndShowsCellColours) {
    HTMLTab* page = NewPage();
    ASSERT_NE(page, nullptr);
    HTMLEditor* editor = page->GetEditor();
    // The stored colour has red in its lowest byte, so 0x000000FF must come out as red and not as
    // blue.
    ASSERT_TRUE(page->AddReport(HtmlHeading(1, QStringLiteral("Colours")) +
                                QStringLiteral("\n<table width = \"99%\">") +
                                HtmlRow(HtmlCell(QStringLiteral("name")) +
                                            HtmlCellColor(QStringLiteral("&nbsp;alarm&nbsp;"), 0x000000FFu),
                                        QString()) +
                                QStringLiteral("\n</table>")));
    ASSERT_TRUE(editor->WaitUntilReady(60));
    // The point lies 6 pixels from the cell's right edge at half its height, where the background
    // shows and no letter gets in the way.
    const QVariantList cell =
        editor
            ->EvaluateScript(
                "(function(){var r=document.querySelector('td[bgcolor]').getBoundingClientRect();"
                "return [r.x+r.width-6,r.y+r.height/2];})()")
            .toList();
    ASSERT_EQ(cell.size(), 2);
    QImage grab;
    // The last argument receives the picture, which is then saved as an artefact for a look by
    // eye.
    EXPECT_TRUE(GrabShows(editor, QPoint(cell[0].toInt(), cell[1].toInt()), qRgb(255, 0, 0), &grab));
    grab.save(ArtefactPath(QStringLiteral("cell-colour.png")));

    const QString pdf = ArtefactPath(QStringLiteral("engine-print.pdf"));
    QFile::remove(pdf);
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setResolution(100);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setPageSize(QPageSize(QPageSize::A4));
    // This goes straight to the engine with the test's own printer, not through the tab menu as in
    // the test before.
    EXPECT_TRUE(editor->PrintThroughEngine(&printer));
    const std::vector<QImage> sheets = RenderPdfSheets(pdf, 50);
    ASSERT_FALSE(sheets.empty());
    // Red is counted with tolerance because rendering the sheet may shift colours slightly. More
    // than 20 pixels rules out a few stray ones without depending on the cell's exact size.
    int red = 0;
    for (int y = 0; y < sheets[0].height(); ++y)
        for (int x = 0; x < sheets[0].width(); ++x) {
            const QColor c(sheets[0].pixel(x, y));
            if (c.red() > 200 && c.green() < 60 && c.blue() < 60)
                ++red;
        }
    EXPECT_GT(red, 20);
}

TEST_F(ReportViewTest, StructureReportOfThePlantOnItsPage) {
    g_UserGlobalSettings.ReportPrec = 1;
    CStructureReport report;
    report.SetItems({Root()});
    QString html;
    ASSERT_TRUE(report.Generate(html));
    // The title is asked twice. Before the page exists the plain title is free; once NewPage has
    // taken it, the same call has to answer with "(2)".
    const QString title = report.GetTabTitle(Tabs());
    EXPECT_EQ(title, QStringLiteral("Structure Report"));
    HTMLTab* page = NewPage(title);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(report.GetTabTitle(Tabs()), QStringLiteral("Structure Report (2)"));
    HTMLEditor* editor = page->GetEditor();
    ASSERT_TRUE(page->AddReport(html));
    ASSERT_TRUE(editor->WaitUntilReady(60));
    // The engine's count of list items is compared with the one parsed from the report's own
    // markup, so an item lost or added while loading shows up. The count is read once as text and
    // once as a number.
    EXPECT_EQ(Text(editor, "document.querySelectorAll('li').length").toInt(),
              ParseReport(html)["items"].toArray().size());
    EXPECT_EQ(editor->EvaluateScript("document.querySelectorAll('li').length").toInt(),
              ParseReport(html)["items"].toArray().size());

    const QString pdf = GrabAndPrint(page, QStringLiteral("structure"));
    // An empty path means that grabbing or printing failed, so there is no file to read.
    ASSERT_FALSE(pdf.isEmpty());
    const QString text = PdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Structure Report")));
    EXPECT_TRUE(text.contains(QStringLiteral("Pump P1")));
    EXPECT_TRUE(text.contains(QStringLiteral("Compressor C1")));
}

TEST_F(ReportViewTest, EscapedNamesMakeNoElements) {
    // The rename comes first, and the path in the next lookup therefore uses the new name.
    Branch({"Pump station", "Pump P1"})->SetName(QStringLiteral("<b>A&B</b>"));
    CDataCell* cell = FirstCell(Item({"Pump station", "<b>A&B</b>", "Motor NDE H"}));
    cell->SetName(QStringLiteral("x<script>y"));
    CStructureReport report;
    report.SetItems({cell});
    QString html;
    ASSERT_TRUE(report.Generate(html));
    HTMLTab* page = NewPage();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->AddReport(html));
    ASSERT_TRUE(page->GetEditor()->WaitUntilReady(60));
    HTMLEditor* editor = page->GetEditor();
    // A script that failed would give 0 here too. The two text checks after it prove that the
    // names did arrive, as characters and not as elements.
    EXPECT_EQ(editor->EvaluateScript("document.querySelectorAll('body b, body script').length").toInt(), 0);
    EXPECT_TRUE(Text(editor, "document.body.innerText").contains(QStringLiteral("<b>A&B</b>")));
    EXPECT_TRUE(Text(editor, "document.body.innerText").contains(QStringLiteral("x<script>y")));
}

TEST_F(ReportViewTest, BrowserDialogShowsALocalPage) {
    const QString file = m_folder.file(QStringLiteral("help.html"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("<html><head><title>Local help</title></head><body><p>help</p></body></html>");
    // Closing writes the buffered text out, so the browser finds the whole file.
    out.close();
    WebBrowserDlg dialog(file, QStringLiteral("Help \u00B0"), host.get());
    QString title;
    bool checked = false;
    // DoModal blocks, so the checks are queued and run inside the dialog's own event loop. An
    // ASSERT in here leaves only the lambda, and checked then stays false for the test to notice.
    QTimer::singleShot(0, &dialog, [&] {
        SimpleBrowser* browser = dialog.GetBrowser();
        ASSERT_NE(browser, nullptr);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Help \u00B0"));
        EXPECT_EQ(browser->objectName(), QStringLiteral("1"));
        EXPECT_EQ(browser->geometry(), dialog.rect());
        QObject::connect(browser->GetView(), &QWebEngineView::titleChanged, &dialog, [&](const QString& t) {
            title = t;
            // The title can change more than once during a load, for instance to the address
            // first. Only the page's own title ends the dialog.
            if (t == QStringLiteral("Local help"))
                dialog.EndDialog(platform::ui::IDOK);
        });
        checked = true;
    });
    // If the title never comes, the guard ends the dialog after 60 seconds with IDCANCEL, and the
    // test fails on DoModal's result instead of hanging.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &dialog, [&] { dialog.EndDialog(platform::ui::IDCANCEL); });
    guard.start(60000);
    EXPECT_EQ(dialog.DoModal(), platform::ui::IDOK);
    EXPECT_TRUE(checked);
    EXPECT_EQ(title, QStringLiteral("Local help"));
}

} // namespace
