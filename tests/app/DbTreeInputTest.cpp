// The database tree's mouse, focus, tool tips and window services through real events, and
// the rows' states that follow the database: the online information, a severity without a
// level, branch pictures and a record stored by another connection.
#include "ModalDriver.h"
#include "TreeTestSupport.h"
#include "app/DbChild.h"
#include "app/MainFrame.h"
#include "app/accounts/UserAccounts.h"
#include "app/ribbon/MyRibbonBar.h"
#include "app/tree/DBTree.h"
#include "controls/GraphStyleSet.h"
#include "database/I_Db.h"
#include "database/TracedSqliteDb.h"
#include "model/cells/CellXml.h"
#include "model/cells/DataCell.h"
#include "settings/UserGlobalSettings.h"

#include <QBuffer>
#include <QDir>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>
#include <QToolTip>

#include <atomic>

namespace {

using treetest::ScopedSetting;
using treetest::TreePlant;

// Each selection change is counted before the base handler runs, so the tree behaves as usual
// while a test reads how many changes one press or release caused.
class CountingTree : public CDBTree {
public:
    using CDBTree::CDBTree;
    void OnSelectionChanged() override {
        ++changes;
        CDBTree::OnSelectionChanged();
    }
    int changes = 0;
};

// A window whose tree counts its selection changes and repaints.
class TreeChild : public CDBChild {
public:
    using CDBChild::CDBChild;
    // The count goes up before the base repaint. The tests compare it with an earlier reading,
    // because opening the window may already have repainted the tree.
    void RepaintTree() override {
        ++repaints;
        CDBChild::RepaintTree();
    }
    int repaints = 0;
};

// The tick source that reads this is a lambda without captures, so the value lives at namespace
// scope. A test moves the database's time on by adding to it, without waiting.
std::atomic<uint64_t> g_tick{100000};

class DbTreeInputTest : public treetest::TreeWindowTest<TreeChild> {
protected:
    // A fatal assertion in the base SetUp returns only from that function, so this one still runs
    // afterwards. The null check keeps ExpandAll from using a tree that was not made.
    void SetUp() override {
        treetest::TreeWindowTest<TreeChild>::SetUp();
        if (tree)
            ExpandAll();
    }
};

// A standalone tree of the plant, for counting its own hooks.
struct CountingTreeWindow {
    // Rows are loaded before they are expanded, and the pending show and resize events are handled
    // last, so that row rectangles are settled when a test asks for a click point.
    explicit CountingTreeWindow(TreePlant& plant) : tree(plant.root, nullptr) {
        tree.resize(400, 600);
        tree.show();
        tree.ReloadRows();
        tree.ExpandItemFully(plant.root);
        QCoreApplication::processEvents();
    }
    // The x position is 20 pixels for each level plus 40, so an item at level 3 is hit at x = 100;
    // y is the middle of its row. The item must have a row, because RowOfItem gives a negative
    // index for one without.
    QPoint TextPoint(const I_TreeItem* item) const {
        const platform::ui::RECT r = tree.GetItemRect(tree.RowOfItem(item));
        return QPoint(20 * item->GetAuxIntA() + 40, (r.top + r.bottom) / 2);
    }
    CountingTree tree;
};

// The click on the first spectrum must also select the one at the machine's other point. The two
// cells added here differ from it in one property each, the type (1 instead of 7) or the letter
// case, so the exact list of two shows that both properties are compared.
TEST_F(DbTreeInputTest, CtrlShiftClickSelectsLikeNamedCellsOfTheMachineOnce) {
    ScopedSetting preview(g_UserGlobalSettings.PreviewType, 2);
    CountingTreeWindow w(plant);
    // A cell of the same name but another type, and one of another letter case.
    CDataCell* sameNameOtherType = plant.AddCell(plant.p2V, 1, QStringLiteral("Spectrum"));
    CDataCell* otherCase = plant.AddCell(plant.hit, 7, QStringLiteral("SPECTRUM"));
    w.tree.AddItem(sameNameOtherType);
    w.tree.AddItem(otherCase);
    w.tree.ClearSelection();
    const QPoint at = w.TextPoint(plant.spec1H);
    QTest::mousePress(w.tree.viewport(), Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier, at);
    // How many changes the press makes is left open, as long as there is at least one. The reading
    // is kept so that the release can be shown to add none.
    const int afterPress = w.tree.changes;
    EXPECT_GE(afterPress, 1);
    QTest::mouseRelease(w.tree.viewport(), Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier, at);
    std::vector<I_DB_TreeItem*> items;
    w.tree.GetSelectedDbItems(items);
    EXPECT_EQ(items, (std::vector<I_DB_TreeItem*>{plant.spec1H, plant.spec2V}));
    // The release that follows does not run the selection change again.
    EXPECT_EQ(w.tree.changes, afterPress);
}

// The counter is followed through three clicks: 1 after the first press, 2 after the Ctrl-press
// and 3 after the plain press. The first two releases leave it unchanged.
TEST_F(DbTreeInputTest, PressRunsSelectionChangeAndReleaseOnlyWhenPreviewChanged) {
    ScopedSetting preview(g_UserGlobalSettings.PreviewType, 2);
    CountingTreeWindow w(plant);
    const QPoint p = w.TextPoint(plant.overall);
    QTest::mousePress(w.tree.viewport(), Qt::LeftButton, {}, p);
    EXPECT_EQ(w.tree.changes, 1);
    QTest::mouseRelease(w.tree.viewport(), Qt::LeftButton, {}, p);
    EXPECT_EQ(w.tree.changes, 1);
    // Ctrl-click a second cell: the base reduces nothing, the preview list grows at the press.
    QTest::mousePress(w.tree.viewport(), Qt::LeftButton, Qt::ControlModifier, w.TextPoint(plant.wave));
    EXPECT_EQ(w.tree.changes, 2);
    QTest::mouseRelease(w.tree.viewport(), Qt::LeftButton, Qt::ControlModifier, w.TextPoint(plant.wave));
    EXPECT_EQ(w.tree.changes, 2);
    // A plain press on a selected row keeps the selection until the release reduces it.
    QTest::mousePress(w.tree.viewport(), Qt::LeftButton, {}, w.TextPoint(plant.wave));
    const int afterPress = w.tree.changes;
    QTest::mouseRelease(w.tree.viewport(), Qt::LeftButton, {}, w.TextPoint(plant.wave));
    std::vector<I_DB_TreeItem*> items;
    w.tree.GetSelectedDbItems(items);
    EXPECT_EQ(afterPress, 3);
    // The last release may or may not reduce the two selected cells to one. Both are accepted, but
    // the count must agree with the selection: 4 when one item is left, otherwise 3.
    EXPECT_EQ(w.tree.changes, items.size() == 1 ? 4 : 3);
}

TEST_F(DbTreeInputTest, DigitKeysKeepTheFocusInTheTree) {
    tree->setFocus();
    QTest::keyClick(tree, Qt::Key_3, Qt::ControlModifier);
    EXPECT_TRUE(tree->hasFocus());
    QTest::keyClick(tree, Qt::Key_5);
    EXPECT_TRUE(tree->hasFocus());
}

TEST_F(DbTreeInputTest, FocusInShowsTheTreeTabWhenAsked) {
    const auto treeTabActive = [this] {
        return frame.GetRibbonBar()->GetActiveCategory() == frame.GetRibbonPointers().tree;
    };
    ScopedSetting autoSwitch(g_UserGlobalSettings.AutoSwitchRibbTab, 1);
    // Another tab is made active first, and the assertion proves it; otherwise the later check
    // would also pass if the focus did nothing.
    frame.ActivateToolsCategory();
    ASSERT_FALSE(treeTabActive());
    // Qt sends no focus-in event to a widget that already has the focus, so the tree has to lose
    // it before it can gain it again.
    tree->clearFocus();
    tree->setFocus();
    QCoreApplication::processEvents();
    EXPECT_TRUE(treeTabActive());
    // Off: the tab stays.
    ScopedSetting off(g_UserGlobalSettings.AutoSwitchRibbTab, 0);
    frame.ActivateToolsCategory();
    tree->clearFocus();
    tree->setFocus();
    QCoreApplication::processEvents();
    EXPECT_FALSE(treeTabActive());
}

TEST_F(DbTreeInputTest, ToolTipShowsTheNotesOfAnItemThatHasThem) {
    TreeNoteRec note;
    note.text = QStringLiteral("Bearing noise since May");
    ASSERT_TRUE(plant.db->SaveTreeNoteCached(plant.fan, note));
    const QPoint at = TextPoint(plant.fan);
    // TextPoint gives viewport coordinates, but the event goes to the tree itself. The local
    // position is therefore mapped to the tree, and the global one is taken from the viewport.
    QHelpEvent help(QEvent::ToolTip, tree->viewport()->mapTo(tree, at), tree->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(tree, &help);
    ASSERT_TRUE(plant.fan->GetNotesText().contains(note.text));
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), plant.fan->GetNotesText());

    const QPoint none = TextPoint(plant.press);
    QHelpEvent other(QEvent::ToolTip, tree->viewport()->mapTo(tree, none),
                     tree->viewport()->mapToGlobal(none));
    QCoreApplication::sendEvent(tree, &other);
    // Qt can hide a tip with a short delay, so the test polls for up to 100 times 10 ms, about one
    // second, and stops as soon as the tip is gone.
    for (int i = 0; i < 100 && QToolTip::isVisible(); ++i)
        QTest::qWait(10);
    EXPECT_FALSE(QToolTip::isVisible());
}

TEST_F(DbTreeInputTest, WindowServicesReachTheTree) {
    // The data-changed message repaints the tree.
    const int before = child->repaints;
    child->SendMessage(CDBChild::WM_DATA_CHANGED);
    EXPECT_GT(child->repaints, before);

    // Go to a cell by its id, typed into the window's dialog.
    const int32_t id = plant.env->GetId();
    // The answer is set up before GoToCellById is called, because the dialog blocks that call
    // until it is closed. The id is captured by value, so the callback doesn't depend on when it
    // runs.
    modaltest::WhenModal([id](QWidget* dialog) {
        auto* edit = dialog->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        edit->setText(QString::number(id));
        modaltest::Key(dialog, Qt::Key_Return);
    });
    tree->ClearSelection();
    child->GoToCellById();
    EXPECT_EQ(Selected(), (std::vector<I_DB_TreeItem*>{plant.env}));
}

TEST_F(DbTreeInputTest, OnlineCellsShowTheirIdAndRelay) {
    ScopedSetting info(g_UserGlobalSettings.DisplayTreeExtInfo, 1);
    ScopedSetting ids(g_UserGlobalSettings.DispTreeItemID, 0);
    QString text;
    tree->BuildCellInfoText(plant.overall, text);
    QString params;
    ASSERT_TRUE(plant.overall->GetParamsText(params));
    // The parameter text alone, without what trails it.
    params.remove(QRegularExpression(QStringLiteral("[, ]+$")));
    EXPECT_EQ(text, QStringLiteral(" [%1]").arg(params));
    // With the database online, the id is expected in the text although DispTreeItemID is 0. Relay
    // number 0 is expected as "Rel:1", so the text counts relays from one.
    plant.db->SetOnlineDatabase(1);
    plant.overall->GetParams()->Relay->RelayNumber = 0;
    tree->BuildCellInfoText(plant.overall, text);
    EXPECT_EQ(text,
              QStringLiteral(" [%1, Id:%2, Rel:1]").arg(params, QString::number(plant.overall->GetId())));
    plant.db->SetOnlineDatabase(0);
}

TEST_F(DbTreeInputTest, SeverityWithoutLevelDrawsNoCircle) {
    QImage with = tree->viewport()->grab().toImage();
    plant.overall->SetSeverityId(9999);
    tree->viewport()->repaint();
    QImage without = tree->viewport()->grab().toImage();
    const QRect row = RowRect(plant.overall);
    const int left = 20 * plant.overall->GetAuxIntA() + 2;
    // The scan goes column by column from the left, so it returns the x of the leftmost dark pixel
    // at whatever height it lies. Dark means all three channels below 100. Without such a pixel
    // the result is -1, which fails the checks against left.
    const auto firstDark = [&](const QImage& image) {
        for (int x = left; x < row.right(); ++x) {
            for (int y = row.top(); y <= row.bottom(); ++y) {
                const QColor c = image.pixelColor(x, y);
                if (c.red() < 100 && c.green() < 100 && c.blue() < 100)
                    return x;
            }
        }
        return -1;
    };
    // With the circle the first dark pixel is its outline at the left edge; without it the text
    // starts where the circle would.
    EXPECT_EQ(firstDark(with), left);
    EXPECT_GE(firstDark(without), left);
    EXPECT_LE(firstDark(without), left + 2);
}

TEST_F(DbTreeInputTest, BranchPictureIsScaledAndReadOnce) {
    ScopedSetting icons(g_UserGlobalSettings.DisplayTreeIcons, 1);
    ScopedSetting size(g_UserGlobalSettings.MaxTreeIcoSize, 128);
    QImage picture(300, 150, QImage::Format_RGB32);
    picture.fill(QColor(40, 120, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(picture.save(&buffer, "PNG"));
    tImage image;
    image.Name = QStringLiteral("press.png");
    image.Bytes = bytes;
    image.ByteSize = int32_t(bytes.size());
    ASSERT_TRUE(plant.db->SaveImage(&image));
    ASSERT_GT(image.Id, 0);
    plant.press->SetIconId(image.Id);
    // The icon cache is emptied after the new icon id is set, then the heights are computed and
    // the rows painted, so both steps work with the new picture.
    tree->ClearIconCache();
    tree->UpdateAllRowHeights();
    tree->viewport()->repaint();
    const QImage* icon = tree->GetItemIcon(plant.press);
    ASSERT_NE(icon, nullptr);
    // The longer side is limited to 128, so 300 x 150 becomes 128 x 64, because 150 * 128 / 300 =
    // 64. The row is 2 pixels higher than the picture, which gives 66.
    EXPECT_EQ(icon->size(), QSize(128, 64));
    EXPECT_EQ(tree->GetRowHeight(plant.press), 66);
    // The height pass, the paint and GetItemIcon have all run by now, so a count of 1 means they
    // shared one read. A further paint adds nothing; only clearing the cache causes one more.
    const int reads = tree->m_nBranchPicturesRead;
    EXPECT_EQ(reads, 1);
    tree->viewport()->repaint();
    EXPECT_EQ(tree->m_nBranchPicturesRead, reads);
    tree->ClearIconCache();
    tree->viewport()->repaint();
    EXPECT_EQ(tree->m_nBranchPicturesRead, reads + 1);
    QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
    tree->grab().save(QStringLiteral(ORVEX_ARTEFACT_DIR "/db-tree-picture.png"));
}

TEST_F(DbTreeInputTest, RecordStoredElsewhereTurnsTheRowToTheDataColour) {
    // The database's own tick source paces the cells' checks.
    static_cast<I_Db*>(plant.db.get())->SetTickSource([] { return g_tick.load(); });
    const QColor dataColour = platform::ui::ColorFromRef(g_GraphStyleSet.clrTreeDtCell);
    // Grey means equal channels between 101 and 179, which leaves out a white background and black
    // lines. The row passes only if it has such a pixel and none of exactly the data colour.
    const auto textIsGrey = [&] {
        tree->viewport()->repaint();
        const QImage image = tree->viewport()->grab().toImage();
        const QRect row = RowRect(plant.wave);
        bool grey = false, data = false;
        for (int x = 20 * plant.wave->GetAuxIntA() + 2; x < row.right(); ++x) {
            for (int y = row.top(); y <= row.bottom(); ++y) {
                const QColor c = image.pixelColor(x, y);
                grey =
                    grey || (c.red() == c.green() && c.green() == c.blue() && c.red() > 100 && c.red() < 180);
                data = data || c == dataColour;
            }
        }
        return grey && !data;
    };
    EXPECT_TRUE(textIsGrey());
    // The stored row's time moves on by more than the half second the check allows.
    QTest::qWait(1100);
    {
        // The second connection loads its own objects, so the cell is looked up by its id there.
        // The object in the window's tree is not touched and can learn of the record only from the
        // file.
        std::unique_ptr<DB_SQLite> second = TreePlant::Open(plant.path);
        ASSERT_TRUE(second && second->GetTreeRoot());
        auto* cell = dynamic_cast<CDataCell*>(
            second->GetTreeRoot()->FindItem(plant.wave->GetId(), TREE_ITEM_DATA_CELL));
        ASSERT_NE(cell, nullptr);
        auto* dynamic = dynamic_cast<CDataCellDynamic*>(cell);
        ASSERT_NE(dynamic, nullptr);
        int32_t id = 0;
        DynSample s[2] = {{1.f, 0}, {2.f, 1}};
        ASSERT_TRUE(dynamic->StoreDynRecordValues(id, MsToFileTime(treetest::At(0)), 2, 1.0, DBL_MAX, 0, 0, s,
                                                  1.f, 0, 0));
        second->CloseDatabase();
    }
    // After 500 ticks the row is still grey although the file has changed, because the next check
    // is not due. Another 2000 make it 2500, and the repaint then finds the record.
    g_tick += 500;
    EXPECT_TRUE(textIsGrey());
    g_tick += 2000;
    EXPECT_FALSE(textIsGrey());
    static_cast<I_Db*>(plant.db.get())->SetTickSource(nullptr);
}

TEST(DbTreeRowsTest, PaintingCellRowsReadsNoCellRowWhileNoOtherConnectionCommitted) {
    // This test doesn't use the window fixture, so the drawing objects are set up here before a
    // tree is painted.
    g_FixedGdiSet.Init();
    TreePlant plant;
    ASSERT_TRUE(plant.root);
    // The plant's file through a second connection whose statements are recorded.
    dbtest::TracedSqliteDb traced(nullptr);
    uint64_t tick = 100000;
    static_cast<I_Db&>(traced).SetTickSource([&tick] { return tick; });
    traced.SetFilePath(plant.path);
    int code = 0;
    ASSERT_TRUE(traced.Connect(&code, nullptr));
    ASSERT_TRUE(traced.CheckAndLoad(&code, nullptr));
    ASSERT_NE(traced.GetTreeRoot(), nullptr);
    CDBTree view(traced.GetTreeRoot(), nullptr);
    view.resize(400, 900);
    view.show();
    view.ReloadRows();
    view.ExpandItemFully(traced.GetTreeRoot());
    QCoreApplication::processEvents();
    std::vector<CDataCell*> cells;
    traced.CollectLoadedCells(cells);
    const auto withoutData =
        std::count_if(cells.begin(), cells.end(), [](CDataCell* cell) { return !cell->HasData(); });
    // Enough cells without data must be loaded, or the absence of reads during the paint would
    // prove little.
    ASSERT_GT(withoutData, 5);
    // Every cell's check is due again, at the first paint and after the throttle.
    for (int pass = 0; pass < 2; ++pass) {
        // The first pass paints at tick 102001 and the second at 104002, so each is more than 2000
        // ticks after the one before.
        tick += 2001;
        // The trace covers the repaint alone; the statements that loaded the tree are not counted.
        traced.StartTrace();
        view.viewport()->repaint();
        traced.StopTrace();
        QStringList cellReads;
        for (const QString& sql : traced.StatementsStartingWith(QStringLiteral("SELECT")))
            if (sql.contains(QLatin1String("FROM Tbl_Cell ")))
                cellReads << sql;
        EXPECT_TRUE(cellReads.isEmpty()) << pass << ": " << cellReads.join(u'\n').toStdString();
    }
    // The lambda refers to the local tick, which is destroyed before the database because it was
    // declared after it. Removing the source here keeps the database from calling it after that.
    static_cast<I_Db&>(traced).SetTickSource(nullptr);
}

} // namespace
