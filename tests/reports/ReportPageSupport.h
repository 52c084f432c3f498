#pragma once

// The report page fixture: a graph pane on a host window over the plant copy, its report pages,
// the tab menu, and the report shown and printed as a person gets it.
#include "ReportTestSupport.h"
#include "graphs/GraphWndTestSupport.h"
#include "graphs/tabs/GraphPane.h"
#include "graphs/tabs/GraphTabCtrl.h"
#include "graphs/tabs/PageFactories.h"
#include "reports/HTMLEditor.h"
#include "reports/HTMLTab.h"
#include "support/ModalDriver.h"

#include <QApplication>
#include <QFileInfo>
#include <QMenu>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace reports_test {

using graphwnd_test::SpinUntil;

class Host : public QWidget, public graphwnd_test::RecordingHost {
public:
    Host() { resize(1000, 1400); }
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

class ReportPageTest : public PlantTest {
protected:
    void SetUp() override {
        PlantTest::SetUp();
        RegisterHtmlTabFactory();
        host = std::make_unique<Host>();
        pane = std::make_unique<CGraphPane>(host.get(), m_db.get(), host.get());
        pane->setGeometry(host->rect());
        host->show();
        QApplication::processEvents();
    }
    void TearDown() override {
        pane.reset();
        host.reset();
        SetHtmlPageFactory({});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        PlantTest::TearDown();
    }
    CGraphTabCtrl* Tabs() const { return pane->GetTabCtrl(); }
    HTMLTab* NewPage(const QString& title = QStringLiteral("Report")) {
        auto* page = dynamic_cast<HTMLTab*>(Tabs()->CreateHtmlPage(title));
        EXPECT_NE(page, nullptr);
        if (!page)
            return nullptr;
        Tabs()->ActivatePage(page);
        EXPECT_NE(page->GetEditor(), nullptr);
        EXPECT_TRUE(page->GetEditor()->WaitUntilReady(60));
        return page;
    }
    static QString Text(HTMLEditor* editor, const QString& script) {
        return editor->EvaluateScript(script).toString();
    }
    // Picks the entry of the tab's context menu, as a right click and a choice do.
    // done: the command's effect, awaited after the choice (the menu posts the command).
    void ChooseFromTabMenu(CTab* page, const QString& entry, const std::function<bool()>& done) {
        modaltest::MenuEntryChooser choice(entry);
        QTabBar* bar = Tabs()->GetTabBar();
        QTest::mouseClick(bar, Qt::RightButton, {}, bar->tabRect(Tabs()->GetPageIndex(page)).center());
        EXPECT_TRUE(SpinUntil([&] { return choice.chosen; }, 10000)) << entry.toStdString();
        EXPECT_TRUE(SpinUntil(done, 60000)) << entry.toStdString();
    }
    // A grab of the view that shows the pixel colour at the point, after the engine painted.
    static bool GrabShows(HTMLEditor* editor, QPoint at, QRgb colour, QImage* image = nullptr) {
        QImage grab;
        const bool ok = SpinUntil(
            [&] {
                grab = editor->grab().toImage();
                return grab.rect().contains(at) && QColor(grab.pixel(at)).rgb() == colour;
            },
            20000);
        if (image)
            *image = grab;
        return ok;
    }

    // The page at 1000 x 1400 pixels grabbed once its heading shows, then printed through the
    // tab menu: "<name>.png", "<name>.pdf" and the rendered sheets under the report pictures.
    // The PDF file's path, empty when the page did not show.
    QString GrabAndPrint(HTMLTab* page, const QString& name) {
        HTMLEditor* editor = page->GetEditor();
        host->resize(1000, 1400 + host->height() - page->height());
        pane->setGeometry(host->rect());
        EXPECT_TRUE(
            SpinUntil([&] { return page->size() == QSize(1000, 1400) && editor->size() == page->size(); }));
        const QVariantList at =
            editor
                ->EvaluateScript("(function(){var r=document.querySelector('.myH1').getBoundingClientRect();"
                                 "return [r.x+3,r.y+r.height/2];})()")
                .toList();
        EXPECT_EQ(at.size(), 2);
        if (at.size() != 2)
            return {};
        QImage grab;
        // The heading's first letter is dark on white.
        EXPECT_TRUE(SpinUntil(
            [&] {
                grab = page->grab().toImage();
                const QRect letter(QPoint(at[0].toInt() - 3, at[1].toInt() - 8), QSize(20, 16));
                for (int y = letter.top(); y <= letter.bottom(); ++y)
                    for (int x = letter.left(); x <= letter.right(); ++x)
                        if (grab.rect().contains(x, y) && qGray(grab.pixel(x, y)) < 60)
                            return true;
                return false;
            },
            20000));
        EXPECT_EQ(grab.size(), QSize(1000, 1400));
        grab.save(ArtefactPath(name + QStringLiteral(".png")));
        const QString pdf = ArtefactPath(name + QStringLiteral(".pdf"));
        QFile::remove(pdf);
        const PdfPrinterScope printer(pdf);
        ChooseFromTabMenu(page, QStringLiteral("Print"), [&] { return QFileInfo(pdf).size() > 0; });
        EXPECT_TRUE(QFile::exists(pdf));
        EXPECT_FALSE(RenderPdfSheets(pdf, 60).empty());
        return pdf;
    }
    // The report as a person gets it, on a new page of the heading's title; true when the first
    // printed sheet holds the heading.
    bool ShowAndPrint(const QString& html, const QString& name, const QString& heading) {
        HTMLTab* page = NewPage(heading);
        if (!page)
            return false;
        EXPECT_TRUE(page->AddReport(html));
        EXPECT_TRUE(page->GetEditor()->WaitUntilReady(60));
        const QString pdf = GrabAndPrint(page, name);
        return !pdf.isEmpty() && PdfText(pdf, 1).contains(heading);
    }

    std::unique_ptr<Host> host;
    std::unique_ptr<CGraphPane> pane;
};

} // namespace reports_test
