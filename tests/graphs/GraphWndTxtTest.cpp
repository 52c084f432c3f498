// The text window on a test page over a real text cell: loading, the border, the keys kept
// from the frame, the store at close with its failure kept visible, and the image output.
#include "controls/GraphHost.h"
#include "core/ProgramTime.h"
#include "core/texts/StrCommon.h"
#include "graphs/windows/GraphWnd_Txt.h"
#include "model/cells/DataCell.h"
#include "model/tree/TreePaths.h"
#include "platform/ui/Dc.h"
#include "tests/graphs/GraphDataFixture.h"
#include "tests/graphs/GraphWndTestSupport.h"
#include "tests/support/ModalDriver.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPointer>
#include <QProcess>
#include <QTest>

using graphwnd_test::RecordingHost;
using graphwnd_test::SpinUntil;
using graphwnd_test::TestTabPage;
using namespace platform::ui;

namespace {

// Follows a note from the file into the edit control and back. MakeWindow reopens the file and
// loads the window, the tests type into it and end it by close, destruction or deletion of its
// page, and StoredItems reopens the file to see what was written. Cells are remembered by id,
// since each reopening replaces the tree and its pointers.
class GraphWndTxtTest : public graphtest::GraphDbTest {
protected:
    void SetUp() override {
        GraphDbTest::SetUp();
        m_Page = std::make_unique<TestTabPage>(&m_Host);
        m_Page->resize(700, 500);
        m_Page->show();
        m_Note = AddCell<CDataCellTxt>(CDataCellTxt::kDataType, QStringLiteral("Note"))->GetId();
    }
    // The order matters: a window that goes away stores its text, so window and page have to be
    // gone before the base class takes down the database. The QPointer is null when a test has
    // already got rid of the window.
    void TearDown() override {
        if (m_Window)
            m_Window->DestroyWindow();
        // Deferred deletions are sent explicitly, because they are otherwise carried out only when
        // control returns to a suitable event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_Page.reset();
        QDir(m_Path + QStringLiteral("-journal")).removeRecursively();
        GraphDbTest::TearDown();
    }
    void Reopen() {
        m_Db->StopCloudWorker();
        m_Db->CloseDatabase();
        Open();
    }
    // The window over the reopened file, started and idle.
    void MakeWindow(const std::vector<int32_t>& cells) {
        Reopen();
        auto* params = new GraphParams;
        for (int32_t id : cells)
            if (CDataCell* c = m_Db->FindCell(id))
                params->AddCell(id, c->GetName(), c->GetDataType());
        m_Window = new GraphWnd_Txt(params, m_Db.get());
        m_Window->Create(m_Page.get(), RECT{10, 10, 610, 410}, WS_CHILD | WS_VISIBLE, 1000);
        m_Page->windows.push_back(m_Window);
        m_Window->StartGraph();
        m_Window->WaitUntilIdle();
        QApplication::processEvents();
    }
    // A close as the close box asks for it; true when the window went.
    bool CloseByUser(int waitMs = 2000) {
        // A second guarded pointer watches the window, so its deletion can be noticed without
        // touching the object.
        QPointer<GraphWnd_Txt> window(m_Window.data());
        window->SendMessage(WM_CLOSE);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // False means that the window was still there when the time ran out, which is the expected
        // result when a store fails.
        return SpinUntil([&] { return window.isNull(); }, waitMs);
    }
    struct Item {
        int32_t id;
        double time;
        QString text;
    };
    // Reads the items of the note from the reopened file, so text that exists only in memory is
    // not found. Cell pointers fetched earlier are stale afterwards, and a window on the file
    // should be finished before the call.
    std::vector<Item> StoredItems() {
        Reopen();
        std::vector<Item> out;
        CDataCell* cell = m_Db->FindCell(m_Note);
        std::vector<BinaryItemTime> items;
        EXPECT_TRUE(cell && cell->ListBinaryItems(items));
        for (const BinaryItemTime& i : items) {
            QString text;
            EXPECT_TRUE(cell->ReadTextItem(i.itemId, text));
            out.push_back({i.itemId, i.time, text});
        }
        return out;
    }
    QImage Grab() { return m_Window->grab().toImage(); }

    RecordingHost m_Host;
    std::unique_ptr<TestTabPage> m_Page;
    QPointer<GraphWnd_Txt> m_Window;
    int32_t m_Note = 0;
};

TEST_F(GraphWndTxtTest, CellWithoutItemGetsAnEmptyItemAtCloseAndHoldsData) {
    MakeWindow({m_Note});
    EXPECT_TRUE(m_Window->GetEdit().toPlainText().isEmpty());
    EXPECT_FALSE(m_Window->GetEdit().isReadOnly());
    // Taken just before the close, because the new item gets its time when it is stored and not
    // when the window opens.
    const double before = GetLocalTimeMs();
    ASSERT_TRUE(CloseByUser());
    const std::vector<Item> items = StoredItems();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].text, QString());
    // Stored times keep whole seconds at least.
    EXPECT_NEAR(items[0].time, before, 2000.0);
    EXPECT_TRUE(m_Db->FindCell(m_Note)->HasData());
}

TEST_F(GraphWndTxtTest, OnlyTheFirstItemIsRewrittenKeepingItsIdAndTime) {
    CDataCell* cell = m_Db->FindCell(m_Note);
    ASSERT_TRUE(cell->SaveTextItem(QStringLiteral("Oil changed"), At(0)));
    ASSERT_TRUE(cell->SaveTextItem(QStringLiteral("Second note"), At(60)));
    // The cell pointer above is not used beyond this call, which reopens the file. The ids and
    // times noted here are compared with those after the close.
    const std::vector<Item> stored = StoredItems();
    ASSERT_EQ(stored.size(), 2u);

    MakeWindow({m_Note});
    CTxtREdit& edit = m_Window->GetEdit();
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("Oil changed"));
    // Nothing selected after loading.
    EXPECT_FALSE(edit.textCursor().hasSelection());
    // The control stays 10 pixels inside the client area.
    const QRect client(m_Window->GetClientOrigin(), m_Window->GetClientRect().ToQRect().size());
    EXPECT_EQ(edit.geometry(), client.adjusted(10, 10, -10, -10));

    // A shortcut of the page does not take the keys typed into the control.
    QAction shortcut(m_Page.get());
    shortcut.setShortcut(QKeySequence(Qt::Key_X));
    shortcut.setShortcutContext(Qt::WindowShortcut);
    m_Page->addAction(&shortcut);
    int triggered = 0;
    QObject::connect(&shortcut, &QAction::triggered, [&] { ++triggered; });
    edit.setFocus();
    edit.moveCursor(QTextCursor::End);
    // The typed text contains the shortcut's own key. Had the page taken it, the x would be
    // missing from the text and the counter would be 1.
    QTest::keyClicks(&edit, QStringLiteral(" x2"));
    EXPECT_EQ(triggered, 0);
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("Oil changed x2"));

    const QImage picture = Grab();
    graphwnd_test::SaveArtefact(picture, QStringLiteral("graphs-text-window.png"));
    // The border: white inside a 1-pixel black outline.
    const QPoint o = client.topLeft();
    EXPECT_EQ(picture.pixelColor(o), QColor(Qt::black));
    // Five pixels in lies between the outline and the control, which starts at ten, so this pixel
    // shows the border and not the edit's background.
    EXPECT_EQ(picture.pixelColor(o + QPoint(5, 5)), QColor(Qt::white));
    EXPECT_EQ(picture.pixelColor(o + QPoint(client.width() / 2, client.height() - 5)), QColor(Qt::white));
    EXPECT_EQ(picture.pixelColor(o + QPoint(client.width() - 1, client.height() - 1)), QColor(Qt::black));

    ASSERT_TRUE(CloseByUser());
    const std::vector<Item> after = StoredItems();
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0].id, stored[0].id);
    EXPECT_EQ(after[0].time, stored[0].time);
    EXPECT_EQ(after[0].text, QStringLiteral("Oil changed x2"));
    EXPECT_EQ(after[1].id, stored[1].id);
    EXPECT_EQ(after[1].text, QStringLiteral("Second note"));
}

TEST_F(GraphWndTxtTest, FailedStoreAtCloseIsShownAndKeepsWindowAndText) {
    MakeWindow({m_Note});
    QTest::keyClicks(&m_Window->GetEdit(), QStringLiteral("Bearing noise"));
    // Another program refuses every write of the cell's items, whatever the journal mode.
    const auto tool = [this](const QString& sql) {
        QProcess sqlite;
        sqlite.start(QStringLiteral("sqlite3"), {m_Path, sql});
        return sqlite.waitForFinished(10000) && sqlite.exitCode() == 0;
    };
    // Both triggers are needed: a note without an item is inserted, an existing one updated. They
    // are part of the file's schema, so they also bind the connection that the program holds open.
    ASSERT_TRUE(
        tool(QStringLiteral("CREATE TRIGGER refuse_insert BEFORE INSERT ON Tbl_Cell_Bin BEGIN SELECT "
                            "RAISE(ABORT, 'refused'); END; CREATE TRIGGER refuse_update BEFORE UPDATE "
                            "ON Tbl_Cell_Bin BEGIN SELECT RAISE(ABORT, 'refused'); END;")));

    modaltest::BoxSeen seen;
    // Has to be arranged before the close, since the message box is modal and CloseByUser would
    // not return until it is answered.
    modaltest::AnswerNextBox(seen, nullptr);
    // The window is expected to stay, so a short wait is enough.
    EXPECT_FALSE(CloseByUser(100));
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(seen.caption, g_strCommon.Error);
    EXPECT_EQ(seen.text, GetTreeItemPath(m_Window->GetCell(), true));
    ASSERT_TRUE(m_Window);
    EXPECT_TRUE(m_Window->isVisible());
    EXPECT_EQ(m_Window->GetEdit().toPlainText(), QStringLiteral("Bearing noise"));

    // With the triggers gone the same window can be closed again. Exactly one item must result, so
    // the refused attempt has left nothing behind.
    ASSERT_TRUE(tool(QStringLiteral("DROP TRIGGER refuse_insert; DROP TRIGGER refuse_update;")));
    ASSERT_TRUE(CloseByUser());
    const std::vector<Item> items = StoredItems();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].text, QStringLiteral("Bearing noise"));
}

TEST_F(GraphWndTxtTest, WindowDestroyedWithoutCloseStoresItsText) {
    MakeWindow({m_Note});
    QTest::keyClicks(&m_Window->GetEdit(), QStringLiteral("Checked"));
    // Skips the close message, so the text has to be stored on the way through destruction as
    // well.
    m_Window->DestroyWindow();
    const std::vector<Item> items = StoredItems();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].text, QStringLiteral("Checked"));
}

TEST_F(GraphWndTxtTest, WindowDeletedWithItsPageStoresItsText) {
    MakeWindow({m_Note});
    QTest::keyClicks(&m_Window->GetEdit(), QStringLiteral("Belt tensioned"));
    // The database window deletes its content, the pages and their windows with them, while
    // the file is still open: no window is destroyed first.
    m_Page.reset();
    ASSERT_TRUE(m_Window.isNull());
    const std::vector<Item> items = StoredItems();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].text, QStringLiteral("Belt tensioned"));
}

TEST_F(GraphWndTxtTest, WithoutTheDataRightNothingIsStored) {
    // The first query answers that there is no right to change data. The queries are global and
    // outlast the window.
    graph_rights::SetQueries([] { return false; }, nullptr);
    MakeWindow({m_Note});
    QTest::keyClicks(&m_Window->GetEdit(), QStringLiteral("Not mine"));
    // The result is kept and checked only after the queries are reset. A failing ASSERT leaves the
    // test at once and would otherwise hand the refusal on to later tests.
    const bool closed = CloseByUser();
    graph_rights::SetQueries(nullptr, nullptr);
    ASSERT_TRUE(closed);
    EXPECT_TRUE(StoredItems().empty());
}

TEST_F(GraphWndTxtTest, WithoutExactlyOneTextCellNothingIsEditedOrStored) {
    const int32_t other = AddCell<CDataCellTxt>(CDataCellTxt::kDataType, QStringLiteral("Other"))->GetId();
    const int32_t spectrum = AddSpectrumCell()->GetId();
    // Two text cells, one cell of another type and no cell at all. In each case the window has no
    // cell to edit, and the note stays without even an empty item.
    for (const std::vector<int32_t>& cells : {std::vector<int32_t>{m_Note, other}, {spectrum}, {}}) {
        MakeWindow(cells);
        EXPECT_EQ(m_Window->GetCell(), nullptr);
        EXPECT_TRUE(m_Window->GetEdit().isReadOnly());
        EXPECT_TRUE(m_Window->GetEdit().toPlainText().isEmpty());
        ASSERT_TRUE(CloseByUser());
        EXPECT_TRUE(StoredItems().empty());
    }
}

TEST_F(GraphWndTxtTest, ImageOutputShowsTheText) {
    ASSERT_TRUE(m_Db->FindCell(m_Note)->SaveTextItem(QStringLiteral("MMMMMMMM"), At(0)));
    MakeWindow({m_Note});
    QImage image(300, 200, QImage::Format_RGB32);
    // Red occurs in neither paper nor text, so a white pixel near the corner shows that the output
    // painted its own background.
    image.fill(Qt::red);
    QString caption;
    {
        QPainter painter(&image);
        Dc dc(painter);
        EXPECT_TRUE(m_Window->PaintTo(&dc, RECT{0, 0, 300, 200}, RECT{0, 0, 300, 200}, caption, 0));
    }
    EXPECT_EQ(caption, GetTreeItemPath(m_Window->GetCell(), true));
    EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::white));
    // Counts the dark pixels in the strip where the first line of text is expected; each true
    // comparison adds 1. The row of wide letters gives far more ink than a stray mark.
    int dark = 0;
    for (int y = 10; y < 40; ++y)
        for (int x = 10; x < 200; ++x)
            dark += image.pixelColor(x, y).lightness() < 128;
    EXPECT_GT(dark, 20);
}

} // namespace
