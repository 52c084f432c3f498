// The page buttons of the ribbon on a copy of the sample plant, as the router enables and runs
// them: the boxes on a new report page without a graph window and its printing, the saving of a
// Data Viewer page, and the Data Viewer's Screenshot, grey without a Data Viewer page.
#include "DataViewerPlantWindow.h"
#include "NewCellsTestSupport.h"

#include "graphs/base/GraphWnd.h"
#include "graphs/tabs/GraphTabCtrl.h"
#include "graphs/tabs/Tab.h"
#include "graphs/tabs/TabImage.h"
#include "graphs/tabs/TabText.h"
#include "platform/ui/CmdRouter.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPrinter>
#include <QProcess>

namespace {

// The command ids under which the router knows the ribbon buttons. The tests dispatch these
// numbers directly instead of clicking the buttons.
constexpr uint32_t kTextBox = 33212, kTextBoxNew = 33864, kTimeBox = 33213, kImageBox = 33350;
constexpr uint32_t kSavePage = 33392, kScreenshot = 34351, kReportNew = 33381, kPrint = 33382;

// The text pdftotext reads from the file, its words joined by single spaces.
QString PdfWords(const QString& pdf) {
    // The "-" makes pdftotext write to its standard output. Since simplified() also swallows line
    // and page breaks, two prints can be compared by their words alone.
    QProcess tool;
    tool.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    EXPECT_TRUE(tool.waitForFinished(60000));
    return QString::fromUtf8(tool.readAllStandardOutput()).simplified();
}

// Answers at once in place of the picture chooser, so adding an image box does not wait for a
// user.
int NoPicture(I_Db*, int, QWidget*) {
    return -1;
}

class PageButtonsTest : public sampleplant::DataViewerPlantTest {
protected:
    void SetUp() override {
        // Set before the base class builds the window and taken off after it has torn it down, so
        // the replacement is in place for as long as the window exists.
        CTabImage::SetImageChooser(&NoPicture);
        DataViewerPlantTest::SetUp();
    }
    void TearDown() override {
        DataViewerPlantTest::TearDown();
        CTabImage::SetImageChooser(nullptr);
    }
    platform::ui::CmdRouter& Router() { return m_frame.GetRouter(); }
    CGraphTabCtrl* Tabs() const { return m_child->GetGraphTabCtrl(); }
    // Opens the board layout as a page and activates it, since the buttons under test follow the
    // active page. It returns null if the page could not be made, which the callers check.
    CTab* DataViewerPage() {
        const QString layout = WriteLayout(sampleplant::kBoardLayout);
        CTab* page = Tabs()->CreateLayoutPage(layout, -1, true);
        if (page)
            Tabs()->ActivatePage(page);
        return page;
    }
};

} // namespace

TEST_F(PageButtonsTest, TheBoxesAreOnAndAddTheirBoxToANewReportPage) {
    CTab* report = Tabs()->CreateNewPage(false, CTab::kFormatA4);
    ASSERT_NE(report, nullptr);
    ASSERT_EQ(Tabs()->GetActiveTab(), report);
    ASSERT_TRUE(report->GetWindows().empty());
    size_t boxes = 0;
    for (uint32_t id : {kTextBox, kTextBoxNew, kTimeBox, kImageBox}) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(Router().IsCommandEnabled(id));
        EXPECT_TRUE(Router().Dispatch(id));
        // The count rises by exactly one for each command, from 1 to 4. The later buttons are thus
        // also tested on a page that already holds boxes.
        EXPECT_EQ(report->GetWindows().size(), ++boxes);
    }
    // The "+" page takes none.
    Tabs()->ActivatePage(Tabs()->GetPlusTab());
    for (uint32_t id : {kTextBox, kTimeBox, kImageBox})
        EXPECT_FALSE(Router().IsCommandEnabled(id)) << id;
}

// A report page from Report -> New that holds only a text box: the ribbon's Print is on and prints
// the page as the tab menu's Print does.
TEST_F(PageButtonsTest, PrintIsOnForAPageOfBoxesAndPrintsWhatTheTabMenuPrints) {
    {
        // Report -> New opens a modal dialog inside Dispatch, so the press on OK has to be
        // arranged beforehand.
        modaltest::ModalSteps name({modaltest::PressOk});
        ASSERT_TRUE(Router().Dispatch(kReportNew));
    }
    CTab* report = Tabs()->GetActiveTab();
    ASSERT_NE(report, nullptr);
    ASSERT_TRUE(report->IsUserPage());
    ASSERT_TRUE(Router().Dispatch(kTextBox));
    ASSERT_EQ(report->GetWindows().size(), 1u);
    auto* box = dynamic_cast<CTabText*>(report->GetWindows().front());
    ASSERT_NE(box, nullptr);
    const QString sentence = QStringLiteral("Bearing wear on pump two");
    // The sentence has no braces or backslashes, so it can stand in the RTF text without escaping.
    box->SetText(QStringLiteral("{\\rtf1\\ansi %1}").arg(sentence));
    // With no active graph window, Print has to be enabled by the page itself.
    ASSERT_EQ(m_child->GetActiveGraphWindow(), nullptr);
    EXPECT_TRUE(Router().IsCommandEnabled(kPrint));
    treetest::SaveArtefact(&m_frame, QStringLiteral("page-buttons-report-of-boxes"));

    // Static, so that the provider lambda can return its address without capturing anything.
    static QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    IGraphWnd::SetPrinterProvider([](QWidget*) -> QPrinter* { return &printer; });
    // Sets the output file before printing and then waits up to ten seconds for the file to have
    // content, so the words are read from the print just made.
    const auto printed = [&](const QString& name, const std::function<void()>& print) {
        const QString pdf = m_folder.file(name);
        printer.setOutputFileName(pdf);
        print();
        EXPECT_WITHIN_MS(10000, QFileInfo(pdf).size() > 0) << name.toStdString();
        return PdfWords(pdf);
    };
    const QString ribbon =
        printed(QStringLiteral("ribbon.pdf"), [&] { EXPECT_TRUE(Router().Dispatch(kPrint)); });
    const QString menu = printed(QStringLiteral("tab-menu.pdf"), [&] {
        modaltest::MenuEntryChooser choice(QStringLiteral("Print"));
        QTabBar* bar = Tabs()->GetTabBar();
        // The right click opens the menu, which runs its own loop, so the chooser for "Print" is
        // created before it.
        QTest::mouseClick(bar, Qt::RightButton, {}, bar->tabRect(Tabs()->GetPageIndex(report)).center());
        EXPECT_TRUE(choice.chosen);
    });
    IGraphWnd::SetPrinterProvider(nullptr);
    // Checked on its own, because two prints that were both empty would also be equal.
    EXPECT_TRUE(ribbon.contains(sentence)) << ribbon.toStdString();
    EXPECT_EQ(ribbon.toStdString(), menu.toStdString());
}

TEST_F(PageButtonsTest, ADataViewerPageIsSavedFromTheRibbon) {
    ASSERT_NE(DataViewerPage(), nullptr);
    ASSERT_TRUE(Router().IsCommandEnabled(kSavePage));
    ASSERT_TRUE(Router().Dispatch(kSavePage));
    // The query goes to the plant's database file, so the test sees what was really stored:
    // exactly one template named Board.
    const QString path = m_folder.file(QStringLiteral("Orvex.vxb"));
    EXPECT_EQ(
        newcells::Sqlite(path, QStringLiteral("SELECT COUNT(*) FROM Tbl_TabTempl WHERE Name = 'Board' AND "
                                              "Params LIKE '%<ProtocolType>3</ProtocolType>%';")),
        QStringLiteral("1"));
}

TEST_F(PageButtonsTest, ScreenshotIsGreyWithoutADataViewerPageAndCopiesOne) {
    // Looks at the button in three states: before the test adds a page, with a graph page, and
    // with a Data Viewer page.
    EXPECT_FALSE(Router().IsCommandEnabled(kScreenshot));
    CTab* graphs = Tabs()->CreateNewPage(false, CTab::kFormatGraph);
    ASSERT_NE(graphs, nullptr);
    EXPECT_FALSE(Router().IsCommandEnabled(kScreenshot));

    CTab* board = DataViewerPage();
    ASSERT_NE(board, nullptr);
    // Emptied first, so that a picture left from earlier cannot pass for the screenshot. If
    // nothing were copied, the image would be null and its size would not match the page.
    QGuiApplication::clipboard()->clear();
    ASSERT_TRUE(Router().IsCommandEnabled(kScreenshot));
    ASSERT_TRUE(Router().Dispatch(kScreenshot));
    const QImage copied = QGuiApplication::clipboard()->image();
    EXPECT_EQ(copied.size(), board->size());
}
