// Page printing: the sheets of a report, windows across a sheet boundary, the margins of a
// printer that cannot print to the edge, the fitted caption, cancelling, and the graph windows
// drawn again afterwards.
#include "TabPageTestSupport.h"

#include "graphs/base/GraphWnd.h"
#include "platform/ui/Dc.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>

namespace {

using tabpage_test::TabPageTest;
using tabpage_test::TestBox;

QPrinter* g_printer = nullptr;
QPrinter* TabPrintingTestPrinter(QWidget*) {
    return g_printer;
}

// A PDF printer of 150 dpi on portrait A4 that can print to the paper's edge.
std::unique_ptr<QPrinter> PdfPrinter(const QString& path, int dpi = 150) {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(path);
    printer->setResolution(dpi);
    printer->setPageLayout(
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    return printer;
}

int PdfPageCount(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = file.readAll();
    int count = 0;
    for (qsizetype at = bytes.indexOf("/Type /Page"); at >= 0; at = bytes.indexOf("/Type /Page", at + 1))
        if (bytes.mid(at + 11, 1) != "s")
            ++count;
    return count;
}

// A graph window that prints a filled body and gives a long caption back.
class CaptionGraphWnd : public graphpane_test::SeverityGraphWnd {
public:
    using SeverityGraphWnd::SeverityGraphWnd;
    bool PaintTo(platform::ui::Dc* dc, const platform::ui::RECT& target, const platform::ui::RECT&,
                 QString& caption, int) override {
        dc->FillSolidRect(target, QColor(0, 160, 0));
        caption = QStringLiteral("Pump P1 spectrum with a caption longer than most");
        return true;
    }
};

class TabPrintingTest : public TabPageTest {
protected:
    void SetUp() override {
        TabPageTest::SetUp();
        IGraphWnd::SetPrinterProvider(&TabPrintingTestPrinter);
    }
    void TearDown() override {
        IGraphWnd::SetPrinterProvider(nullptr);
        g_printer = nullptr;
        TabPageTest::TearDown();
    }
    testsupport::TempFolder dir;
};

TEST_F(TabPrintingTest, ReportOfTwoPapersPrintsTwoSheetsAndAPlotPageOne) {
    for (const auto& [format, papers, sheets] :
         {std::tuple{CTab::kFormatA4, 2, 2}, std::tuple{CTab::kFormatGraph, 1, 1}}) {
        CTab* page = MakePage(format, {1000, 700}, papers);
        new TestBox(page, QRect(100, 100, 200, 200));
        const QString path = dir.file(QStringLiteral("page%1.pdf").arg(format));
        auto printer = PdfPrinter(path);
        g_printer = printer.get();
        Ctrl()->PrintActivePage();
        EXPECT_EQ(PdfPageCount(path), sheets) << "format " << format;
        EXPECT_EQ(printer->docName(), page->GetTitle());
    }
}

TEST_F(TabPrintingTest, WindowAcrossTheSheetBoundaryIsPrintedOnBothSheets) {
    CTab* page = MakePage(CTab::kFormatA4, {1000, 700}, 2);
    // The boundary lies 1414 below the content top; the box spans 1314 to 1514.
    auto* box = new TestBox(page, QRect(200, 1314, 400, 200), Qt::red);
    const platform::ui::RECT target{0, 0, 500, 707};
    for (int sheet = 0; sheet < 2; ++sheet) {
        QImage image(500, 707, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            platform::ui::Dc dc(painter);
            page->PrintPage(&dc, sheet, target);
        }
        // Each sheet maps its own 1414 pixels of content onto 707: half the size.
        ASSERT_EQ(box->printedInto.size(), size_t(sheet + 1));
        const QRect printed = box->printedInto.back();
        EXPECT_EQ(printed.left(), 100);
        EXPECT_EQ(printed.width(), 200);
        EXPECT_EQ(printed.top(), sheet == 0 ? 657 : -50);
        EXPECT_EQ(printed.height(), 100);
        const int inside = sheet == 0 ? 690 : 20;
        const int outside = sheet == 0 ? 600 : 80;
        EXPECT_EQ(QColor(image.pixel(200, inside)), QColor(Qt::red)) << "sheet " << sheet;
        EXPECT_EQ(QColor(image.pixel(200, outside)), QColor(Qt::white)) << "sheet " << sheet;
    }
}

TEST_F(TabPrintingTest, PrinterWithoutPhysicalOffsetGetsMarginsLongerAlongTheLongSide) {
    // One A4 paper in the content: the box covering it is printed into the print rectangle.
    CTab* page = MakePage(CTab::kFormatA4, {1000, 700});
    ASSERT_EQ(page->GetVertScroll().maximum, 1414);
    auto* box = new TestBox(page, QRect(0, 0, 1000, 1414));
    const int dpi = 300;
    auto printer = PdfPrinter(dir.file(QStringLiteral("margins.pdf")), dpi);
    g_printer = printer.get();
    Ctrl()->PrintActivePage();
    ASSERT_EQ(box->printedInto.size(), 1u);
    const QRect print = box->printedInto.front();
    const QRect paper = printer->pageLayout().fullRectPixels(dpi);
    const double mmPerPixel = 25.4 / dpi;
    EXPECT_NEAR(print.left() * mmPerPixel, 10.0, 0.1);
    EXPECT_NEAR((paper.width() - print.right() - 1) * mmPerPixel, 10.0, 0.1);
    EXPECT_NEAR(print.top() * mmPerPixel, 14.1, 0.1);
    EXPECT_NEAR((paper.height() - print.bottom() - 1) * mmPerPixel, 14.1, 0.1);
}

TEST_F(TabPrintingTest, GraphCaptionIsFittedIntoItsBandAndTheWindowDrawsAgainAfterwards) {
    CTab* page = MakePage(CTab::kFormatGraph, {800, 600});
    auto log = std::make_shared<graphwnd_test::EventLog>();
    auto* graph = new CaptionGraphWnd(nullptr, page->GetDatabase(), log);
    graph->Create(page, platform::ui::RECT{0, 0, 400, 300}, platform::ui::WS_CHILD | platform::ui::WS_VISIBLE,
                  0);
    graph->SaveRelativeRect();
    page->AppendWindow(graph);
    graph->StartGraph();
    ASSERT_TRUE(graphwnd_test::SpinUntil([&] { return log->IndexOf("L4 DrawPainters") >= 0; }));
    graph->WaitUntilIdle();
    log->Clear();

    // The page maps 800 x 600 onto 800 x 600: the caption band keeps the window's own height.
    QImage image(800, 600, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        platform::ui::Dc dc(painter);
        page->PrintPage(&dc, 0, platform::ui::RECT{0, 0, 800, 600});
    }
    graphwnd_test::SaveArtefact(image, QStringLiteral("graph-page-printed.png"));
    const int c = graph->GetClientOrigin().y() - 1;
    EXPECT_EQ(QColor(image.pixel(200, 150)), QColor(0, 160, 0));
    // The caption's ink lies in the band, inset, and reaches across most of it.
    QRect ink;
    for (int y = 1; y < c; ++y)
        for (int x = 1; x < 399; ++x)
            if (qGray(image.pixel(x, y)) < 100)
                ink |= QRect(x, y, 1, 1);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GT(ink.top(), 1);
    EXPECT_LT(ink.bottom(), c - 1);
    EXPECT_LT(ink.right(), 399);
    EXPECT_GT(ink.width(), 200);
    ASSERT_TRUE(graphwnd_test::SpinUntil([&] { return log->IndexOf("L4 DrawPainters") >= 0; }));
    EXPECT_LT(log->IndexOf("L2 LoadGraphData"), 0);
    EXPECT_TRUE(graph->QWidget::updatesEnabled());
}

TEST_F(TabPrintingTest, CancellingThePrintDialogPrintsNothing) {
    CTab* page = MakePage(CTab::kFormatA4, {1000, 700}, 2);
    auto* box = new TestBox(page, QRect(0, 0, 300, 300));
    g_printer = nullptr;
    Ctrl()->PrintActivePage();
    EXPECT_TRUE(box->printedInto.empty());
}

} // namespace
