// The database tree in a real database window of a real main frame, on the fixture plant:
// its place in the window, the drawing of its rows probed in grabs, deletion checked in the
// file after reopening, the copy and cut marks, and its mouse and keys.
#include "app/tree/DBTree.h"
#include "BoxAnswerer.h"
#include "ModalDriver.h"
#include "TreeTestSupport.h"
#include "app/DbChild.h"
#include "app/MainFrame.h"
#include "app/accounts/UserAccounts.h"
#include "app/dbwindow/DbLayout.h"
#include "app/tree/TreeClipboard.h"
#include "controls/GraphStyleSet.h"
#include "core/I_InfoWnd.h"
#include "core/gui/ImageUtils.h"
#include "core/texts/StrCommon.h"
#include "database/I_Db.h"
#include "database/Progress.h"
#include "model/cells/DataCell.h"
#include "settings/UserGlobalSettings.h"
#include "support/SmallFileSystem.h"

#include <QDir>
#include <QTest>
#include <QToolTip>

#include <thread>

namespace {

using treetest::CountRows;
using treetest::SaveArtefact;
using treetest::ScopedSetting;
using treetest::TreePlant;

// A window that counts what the tree asks of it.
class DbTreeCountingChild : public CDBChild {
public:
    using CDBChild::CDBChild;
    // Counts the call and still lets the window do its own work, unlike the two overrides below,
    // which only take note.
    void OnCellRemoved(CDataCell* cell) override {
        ++removed[cell];
        CDBChild::OnCellRemoved(cell);
    }
    void RemoveGraphsOfCell(CDataCell* cell) override { ++graphsRemoved[cell]; }
    void FocusGraphsOfCell(CDataCell* cell) override { focused.push_back(cell); }
    std::map<CDataCell*, int> removed, graphsRemoved;
    std::vector<CDataCell*> focused;
};

class DbTreeTest : public treetest::TreeWindowTest<DbTreeCountingChild> {
protected:
    // Pending events are handled first, so layout and updates asked for just before are part of
    // the picture.
    QImage Grab() {
        QCoreApplication::processEvents();
        return tree->viewport()->grab().toImage();
    }
    // The first column right of x in the row whose pixel is the colour (-1 for none).
    static int FirstColumnOf(const QImage& image, const QRect& row, int fromX,
                             const std::function<bool(QColor)>& is) {
        // The scan goes column by column, so the result is the leftmost match whatever its height
        // in the row. The column fromX is included, the row's last column is not.
        for (int x = fromX; x < row.right(); ++x) {
            for (int y = row.top(); y <= row.bottom(); ++y) {
                if (is(image.pixelColor(x, y)))
                    return x;
            }
        }
        return -1;
    }
    static bool IsDark(QColor c) { return c.red() < 100 && c.green() < 100 && c.blue() < 100; }
};

TEST_F(DbTreeTest, TreeSitsInTheTreePlaceAndTheWindowsServicesReachIt) {
    // The split, the window's tree place and the widget's parent must all name the same tree, and
    // the loop below shows that no empty placeholder stayed beside it.
    EXPECT_EQ(child->GetTreeSplit()->GetTree(), tree);
    EXPECT_EQ(child->GetTreePlace(), tree);
    EXPECT_EQ(tree->parentWidget(), child->GetTreeSplit());
    for (QWidget* w : child->GetTreeSplit()->findChildren<QWidget*>())
        EXPECT_EQ(dynamic_cast<CEmptyPlace*>(w), nullptr);
    // The fill from the root of the window's creation: the root and its two sites.
    ASSERT_EQ(tree->GetRowCount(), 3);
    EXPECT_EQ(tree->GetRowItem(0), plant.root);
    EXPECT_EQ(tree->GetRowItem(1), plant.north);
    EXPECT_EQ(tree->GetRowItem(2), plant.south);

    // The window's selection reveals the cell of a collapsed machine and leaves it alone.
    ASSERT_TRUE(child->SelectTreeItem(plant.orbit));
    std::vector<I_DB_TreeItem*> selected;
    child->GetSelectedTreeItems(selected);
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(selected[0], plant.orbit);
    EXPECT_EQ(child->GetCurrentTreeItem(), plant.orbit);
    // The orbit cell can only be shown with the branches above it open, so the point p2V must have
    // a row by now.
    EXPECT_GE(tree->RowOfItem(plant.p2V), 0);
    EXPECT_TRUE(child->CanTreeCopy());
}

TEST_F(DbTreeTest, RowsShowSeverityCircleIconsAndGreyTextWithoutData) {
    // The setting comes before the cache is cleared and the heights are computed, because both
    // have to follow the icon mode that the grab is to show.
    ScopedSetting icons(g_UserGlobalSettings.DisplayTreeIcons, 1);
    tree->ClearIconCache();
    tree->UpdateAllRowHeights();
    ExpandAll();
    const QImage image = Grab();
    SaveArtefact(tree, QStringLiteral("database-tree"));

    // The overall cell: icon (16 wide) at the content's left, then the circle of its level.
    const QRect row = RowRect(plant.overall);
    // A row's content starts 20 pixels per level plus 2 from the left, the level being kept in
    // AuxIntA: level 4 gives 20 * 4 + 2 = 82.
    const int left = 20 * plant.overall->GetAuxIntA() + 2;
    int32_t colour = 0;
    ASSERT_TRUE(plant.db->GetSeverityColor(plant.Level(1), colour));
    // Margin that centres a circle 10 pixels high, with halves rounded up: a row of 19 gives
    // floor(4.5 + 0.5) = 5, a row of 20 also 5.
    const int c = int(std::floor((row.height() - 10) / 2.0 + 0.5));
    const int boxLeft = left + 16 + 4;
    // QRect::bottom() is the last row of pixels inside the rectangle, so 1 is added to get the
    // edge before the margin is taken off.
    const int boxBottom = row.bottom() + 1 - c;
    const QColor centre = image.pixelColor(boxLeft + 5, boxBottom - 5);
    EXPECT_EQ(centre, platform::ui::ColorFromRef(COLORREF(colour)));
    // The fill is probed 5 pixels in from the left and bottom; this probe at the box's left edge
    // hits the dark outline.
    EXPECT_TRUE(IsDark(image.pixelColor(boxLeft, boxBottom - 5)))
        << image.pixelColor(boxLeft, boxBottom - 5).name().toStdString();
    // The icon's frame lies at the content's left edge.
    EXPECT_NE(image.pixelColor(left, row.center().y()), image.pixelColor(left - 1, row.center().y()));

    // A cell without severity and without data: no circle, grey text right behind the icon.
    const QRect waveRow = RowRect(plant.wave);
    // Without a circle the text starts after the icon's 16 pixels and the gap of 4. The 2 pixels
    // of play allow for the blank space a glyph may have on its left.
    const int textX = FirstColumnOf(image, waveRow, left + 16 + 1, [](QColor q) { return q != Qt::white; });
    EXPECT_GE(textX, left + 16 + 4);
    EXPECT_LE(textX, left + 16 + 6);
    const int greyX = FirstColumnOf(image, waveRow, left + 16 + 1, [](QColor q) {
        return q.red() == q.green() && q.green() == q.blue() && q.red() < 200 && q.red() > 60;
    });
    EXPECT_GE(greyX, 0);
    // No pixel here has all channels below 100. The band above admits greys from 61 to 199, so
    // together the two checks put the grey text at 100 or more.
    EXPECT_EQ(FirstColumnOf(image, waveRow, left + 16 + 1, IsDark), -1);
}

TEST_F(DbTreeTest, MarkerIconsLieInTableOrderAtTheirEdges) {
    ScopedSetting icons(g_UserGlobalSettings.DisplayTreeIcons, 1);
    // The severities are refreshed before the grab, since a circle moves all markers of its row to
    // the right and the positions below count on it.
    tree->RefreshSeverities();
    ExpandAll();
    const QImage image = Grab();
    // The row's picture of the marker: the icon over the row's background.
    const auto markerAt = [&](const I_DB_TreeItem* item, int x, int resource) {
        std::unique_ptr<QImage> icon;
        if (!LoadBitmapFromResource(resource, QStringLiteral("PNG"), icon))
            return false;
        const QRect row = RowRect(item);
        // Both heights are halved separately in whole numbers, and the order matters: a row of 19
        // and an icon of 12 give 9 - 6 = 3, so the icon starts 4 below the row's top.
        const int top = row.top() + 1 + row.height() / 2 - icon->height() / 2;
        QImage expected(icon->size(), QImage::Format_ARGB32);
        // The background is sampled 30 pixels from the row's right end, away from the icons and
        // the name.
        expected.fill(image.pixelColor(row.right() - 30, row.center().y()));
        // The painter is a temporary that ends with this statement, so the drawing is finished
        // before the pixels of expected are read.
        QPainter(&expected).drawImage(0, 0, *icon);
        for (int y = 0; y < icon->height(); ++y) {
            for (int dx = 0; dx < icon->width(); ++dx) {
                const QColor a = expected.pixelColor(dx, y), b = image.pixelColor(x + dx, top + y);
                // A difference of up to 3 per channel is accepted, as blending half-transparent
                // pixels may round differently on the way to the screen.
                if (std::abs(a.red() - b.red()) > 3 || std::abs(a.green() - b.green()) > 3 ||
                    std::abs(a.blue() - b.blue()) > 3)
                    return false;
            }
        }
        return true;
    };
    struct Case {
        I_DB_TreeItem* item;
        int iconWidth; // the item icon before the circle
        std::vector<int> markers;
    } cases[] = {
        {plant.pump, 0, {651, 670, 771}},
        {plant.hit, 0, {651, 670, 836}},
        {plant.wave, 16, {669}},
        {plant.spec1H, 16, {651}},
    };
    for (const Case& k : cases) {
        // Walks x along the row as the drawing does: 16 + 4 for a cell's icon, 14 for a circle
        // with its gap, 12 + 4 for each marker. A branch at level 2 without a circle has its
        // markers at 42, 58 and 74, and at 90 no further marker may follow.
        int x = 20 * k.item->GetAuxIntA() + 2;
        if (k.iconWidth)
            x += k.iconWidth + 4;
        int32_t colour = 0;
        // The circle takes room only if the item has a severity and the database knows a colour
        // for it; either one missing leaves x as it is.
        if (k.item->GetSeverityId() > 0 && plant.db->GetSeverityColor(k.item->GetSeverityId(), colour))
            x += 14;
        for (int resource : k.markers) {
            EXPECT_TRUE(markerAt(k.item, x, resource)) << k.item->GetName().toStdString() << " " << resource;
            x += 12 + 4;
        }
        // Nothing else follows but the name.
        for (int other : {651, 669, 670, 771, 836})
            EXPECT_FALSE(markerAt(k.item, x, other)) << k.item->GetName().toStdString() << " " << other;
    }
}

// Several types share a picture, such as 7 and 50 with 493 or 19 and 31 with 490. Types 0 and 51
// have none, and for these the icon must be null rather than an empty image.
TEST_F(DbTreeTest, CellTypeIconsFollowTheTable) {
    struct Case {
        int type;
        int resource;
        const char* suffix;
    } cases[] = {{0, 0, ""},          {1, 495, "_TREND"},   {7, 493, "_SPEC"},   {9, 494, "_TIME"},
                 {12, 491, "_ORBIT"}, {16, 549, "_RECORD"}, {19, 490, "_IMAGE"}, {21, 592, "_BALANCING"},
                 {22, 603, "_FRESP"}, {25, 643, "_TXT"},    {31, 490, "_IMAGE"}, {32, 693, "_IMAGE"},
                 {50, 493, "_SPEC"},  {51, 0, ""}};
    ScopedSetting icons(g_UserGlobalSettings.DisplayTreeIcons, 1);
    for (const Case& k : cases) {
        QString suffix;
        EXPECT_EQ(CDBTree::CellTypeIconResource(k.type, &suffix), k.resource) << k.type;
        if (k.resource) {
            EXPECT_EQ(suffix, QLatin1String(k.suffix)) << k.type;
            const QImage* icon = tree->GetCellTypeIcon(k.type);
            ASSERT_NE(icon, nullptr) << k.type;
            EXPECT_EQ(icon->size(), QSize(16, 16));
        } else {
            EXPECT_EQ(tree->GetCellTypeIcon(k.type), nullptr);
        }
    }
    // 31 and 32 drawn in either order keep their own pictures.
    tree->ClearIconCache();
    // The icons are copied by value, so the second request cannot change the first result. Types
    // 31 and 32 have the same suffix but resources 490 and 693: a cache that went by the suffix
    // alone would hand out one picture for both.
    const QImage second = *tree->GetCellTypeIcon(32);
    const QImage first = *tree->GetCellTypeIcon(31);
    EXPECT_NE(first, second);
}

TEST_F(DbTreeTest, BracketedInformationTexts) {
    ScopedSetting info(g_UserGlobalSettings.DisplayTreeExtInfo, 1);
    struct Case {
        CBranch* branch;
        QString text;
    } cases[] = {
        {plant.pump, QStringLiteral(" [M, Report, B]")},
        {plant.p1H, QStringLiteral(" [1D(Ch:1), G1]")},
        {plant.p2V, QStringLiteral(" [2D(Ch:1,2), G1]")},
        {plant.w1, QStringLiteral(" [1D(Wl:Y)]")},
        {plant.w3, QStringLiteral(" [3D(Wl)]")},
        // The inherited sensor gives the channel of the point's own record at the position.
        {plant.hit, QStringLiteral(" [1D(Ch:1), B, BT]")},
        {plant.pP1, QStringLiteral(" [1D, *]")},
    };
    for (const Case& k : cases) {
        QString text;
        // The text starts with a blank because it is appended to the name in the row; the parts in
        // the brackets are separated by commas.
        tree->BuildBranchInfoText(k.branch, text);
        EXPECT_EQ(text, k.text) << k.branch->GetName().toStdString();
    }
    QString none;
    // A site has nothing to tell: the call answers false and leaves no empty brackets.
    EXPECT_FALSE(tree->BuildBranchInfoText(plant.north, none));
    EXPECT_TRUE(none.isEmpty());
    {
        // With the id setting on, the same site does get a text. The cell's text is only searched
        // for its id, since other parts may stand beside it.
        ScopedSetting ids(g_UserGlobalSettings.DispTreeItemID, 1);
        QString text;
        tree->BuildBranchInfoText(plant.north, text);
        EXPECT_EQ(text, QStringLiteral(" [Id:%1]").arg(plant.north->GetId()));
        tree->BuildCellInfoText(plant.wave, text);
        EXPECT_TRUE(text.contains(QStringLiteral("Id:%1").arg(plant.wave->GetId()))) << text.toStdString();
    }
    {
        ScopedSetting off(g_UserGlobalSettings.DisplayTreeExtInfo, 0);
        // The text starts as "x" to show that the call empties it and does not merely leave it
        // alone. With the setting off the branch version answers false, whereas the cell version
        // answers true with an empty text.
        QString text = QStringLiteral("x");
        EXPECT_FALSE(tree->BuildBranchInfoText(plant.pump, text));
        EXPECT_TRUE(text.isEmpty());
        EXPECT_TRUE(tree->BuildCellInfoText(plant.overall, text));
        EXPECT_TRUE(text.isEmpty());
    }
}

TEST_F(DbTreeTest, RowHeightsFollowFontAndIcons) {
    // Icons are off so that the height depends on the font alone.
    ScopedSetting icons(g_UserGlobalSettings.DisplayTreeIcons, 0);
    const CFont savedFont = g_GraphStyleSet.fntTreeDtCell;
    tree->UpdateAllRowHeights();
    // The painter needs some device to measure text on; one pixel is enough, as nothing is drawn.
    QImage device(1, 1, QImage::Format_ARGB32);
    QPainter painter(&device);
    const int small = GetFontTextHeight(painter, g_GraphStyleSet.fntTreeDtCell);
    // Text lower than 10 counts as 10, and 4 are added: a height of 8 gives 14, a height of 13
    // gives 17.
    EXPECT_EQ(tree->GetRowHeight(plant.overall), small < 10 ? 14 : small + 4);

    // A negative lfHeight asks for the height of the characters without the internal leading. The
    // struct starts zeroed, so the face name copied below without its terminator still ends in a
    // zero.
    LOGFONTW big{};
    big.lfHeight = -30;
    const std::u16string face = u"Liberation Sans";
    std::copy(face.begin(), face.end(), big.lfFaceName);
    g_GraphStyleSet.fntTreeDtCell.DeleteObject();
    ASSERT_TRUE(g_GraphStyleSet.fntTreeDtCell.CreateFontIndirect(big));
    const int large = GetFontTextHeight(painter, g_GraphStyleSet.fntTreeDtCell);
    // Keeps the large font clear of the lower limit, so the next check is about the added 4 alone.
    ASSERT_GE(large, 10);
    tree->UpdateAllRowHeights();
    EXPECT_EQ(tree->GetRowHeight(plant.overall), large + 4);
    // The style set is shared by the whole program, so the saved font goes back in and the heights
    // are computed once more for it.
    g_GraphStyleSet.fntTreeDtCell.DeleteObject();
    CopyFont(g_GraphStyleSet.fntTreeDtCell, savedFont);
    tree->UpdateAllRowHeights();
}

// What a deletion of the waveform and of W3 starts from: the counts of the file and their ids.
struct WaveAndW3 {
    int cellsBefore = 0;
    int treeBefore = 0;
    int32_t waveId = 0;
    int32_t w3Id = 0;
};

// The waveform and W3 the only selected rows of the expanded tree.
WaveAndW3 SelectWaveAndW3(CDBTree* tree, TreePlant& plant) {
    // Rows exist only for items whose parents are open, so the tree is expanded before RowOfItem
    // is asked. Counts and ids are taken before anything is deleted, because the items cannot be
    // asked afterwards.
    tree->ExpandItemFully(plant.root);
    QCoreApplication::processEvents();
    WaveAndW3 start{CountRows(plant.path, QStringLiteral("Tbl_Cell")),
                    CountRows(plant.path, QStringLiteral("Tbl_Tree")), plant.wave->GetId(),
                    plant.w3->GetId()};
    tree->ClearSelection();
    tree->SetRowSelected(tree->RowOfItem(plant.wave), true);
    tree->SetRowSelected(tree->RowOfItem(plant.w3), true);
    return start;
}

TEST_F(DbTreeTest, DeletingAskedAndAnsweredYesRemovesRowsAndRecords) {
    const auto [cellsBefore, treeBefore, waveId, w3Id] = SelectWaveAndW3(tree, plant);
    ASSERT_GT(cellsBefore, 0);
    const int waveRow = tree->RowOfItem(plant.wave);

    // No: nothing changes in the tree or in the file.
    modaltest::BoxSeen seen;
    // The answer has to be arranged before DeleteSelection, which does not return while its
    // question is open.
    modaltest::AnswerNextBox(seen, nullptr, QMessageBox::No);
    tree->DeleteSelection();
    ASSERT_TRUE(seen.shown);
    EXPECT_TRUE(seen.text.contains(QStringLiteral("Plant\\North\\Pump\\1H\\Wave")))
        << seen.text.toStdString();
    // Two items are well under the eleven paths at which the question ends in dots.
    EXPECT_FALSE(seen.text.contains(QStringLiteral("...")));
    EXPECT_EQ(CountRows(plant.path, QStringLiteral("Tbl_Cell")), cellsBefore);
    EXPECT_EQ(tree->RowOfItem(plant.wave), waveRow);

    // Yes: the rows go, the window lets go of each cell once, the row above is selected.
    std::vector<CDataCell*> cells = {plant.wave, plant.photo, plant.balance};
    modaltest::BoxSeen yes;
    modaltest::AnswerNextBox(yes, nullptr, QMessageBox::Yes);
    tree->DeleteSelection();
    ASSERT_TRUE(yes.shown);
    // Three cells for two selected rows: the photo and the balance cell go along with W3. Their
    // pointers serve from here on as map keys only, since the objects are deleted. A cell that was
    // never reported would read as 0.
    for (CDataCell* cell : cells) {
        EXPECT_EQ(child->removed[cell], 1);
        EXPECT_EQ(child->graphsRemoved[cell], 1);
    }
    std::vector<int> rows;
    tree->GetSelectedRows(rows);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], waveRow - 1);
    // The search goes by the id kept from before, not by the dead pointer.
    EXPECT_EQ(tree->FindItemById(waveId, false), nullptr);
    EXPECT_TRUE(tree->RowIndexMatches());
    // The waveform and W3's two cells leave Tbl_Cell, and W3 itself leaves Tbl_Tree, where
    // branches are kept.
    EXPECT_EQ(CountRows(plant.path, QStringLiteral("Tbl_Cell")), cellsBefore - 3);
    EXPECT_EQ(CountRows(plant.path, QStringLiteral("Tbl_Tree")), treeBefore - 1);

    // After reopening the file they are gone.
    child->close();
    // The window is on its way out after close, so the fixture's pointer is dropped. The deferred
    // delete is then sent by hand, as no event loop is running that would do it before the file is
    // opened again.
    child = nullptr;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    std::unique_ptr<DB_SQLite> again = TreePlant::Open(plant.path);
    ASSERT_TRUE(again && again->GetTreeRoot());
    EXPECT_EQ(again->GetTreeRoot()->FindItem(waveId, TREE_ITEM_DATA_CELL), nullptr);
    EXPECT_EQ(again->GetTreeRoot()->FindItem(w3Id, TREE_ITEM_BRANCH), nullptr);
    again->CloseDatabase();
}

// A folder with a small disk of its own, mounted before anything is made there.
struct SmallDiskFolder {
    // The order of the members counts: the disk is mounted at the folder's path, so the folder is
    // made first and, in reverse, removed last.
    testsupport::TempFolder m_Dir;
    testsupport::SmallFileSystem m_Disk{m_Dir.path(), "8m"};
};

// The plant's file on the small disk.
class DbTreeOnASmallDisk : protected SmallDiskFolder, public treetest::TreeWindowTest<DbTreeCountingChild> {
protected:
    // The folder is a base class listed before the window test, so its path exists and the disk is
    // mounted by the time the plant is given that path.
    DbTreeOnASmallDisk() : TreeWindowTest(m_Dir.path()) {}
    void SetUp() override {
        // Without the disk the test is skipped before the base SetUp builds anything on the
        // ordinary file system.
        if (!m_Disk.mounted())
            GTEST_SKIP() << "mounting a tmpfs is not permitted here";
        TreeWindowTest::SetUp();
    }
    void TearDown() override {
        // The test's runner refers to its local variables, so it is taken out here too, in case a
        // failed ASSERT ended the test before its own reset.
        SetProgressRunner(nullptr);
        TreeWindowTest::TearDown();
    }
};

// The disk fills once the deletion is confirmed: the deletes still succeed, the first commit
// does not. The user is told, nothing is left open, the item not reached shows again, and the
// file keeps every item.
TEST_F(DbTreeOnASmallDisk, ADeletionWhoseCommitFindsNoRoomIsToldAndTheFileKeepsTheItems) {
    const auto [cellsBefore, treeBefore, waveId, w3Id] = SelectWaveAndW3(tree, plant);
    ASSERT_GT(cellsBefore, 0);
    // CountRows is given the table with a condition behind it, which makes it count these three
    // cells only. The ids are put in now, while the items still exist.
    const QString cellsKept = QStringLiteral("Tbl_Cell WHERE ID IN (%1, %2, %3)")
                                  .arg(waveId)
                                  .arg(plant.photo->GetId())
                                  .arg(plant.balance->GetId());

    // An empty log that the commit has to grow; the disk fills as the deletion's job starts.
    ASSERT_FALSE(plant.db->IsInTransaction());
    // The checkpoint moves the log's content into the database and cuts the log to zero length, so
    // the next commit must ask the disk for room. It cannot do so inside a transaction, hence the
    // check before it.
    plant.db->CSqliteDb::Execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE);"));
    const QString filler = m_Dir.file(QStringLiteral("filler"));
    bool full = false;
    // Replaces the progress window: the disk is filled first, then the job runs on a thread of its
    // own as it normally would. The join makes DeleteSelection return only when the job is over.
    SetProgressRunner([&](CProgress&, ProgressJob& job) {
        full = testsupport::FillUp(filler);
        std::thread worker(job.worker, &job);
        worker.join();
    });
    modaltest::BoxAnswerer boxes(QMessageBox::Yes);
    tree->DeleteSelection();
    SetProgressRunner(nullptr);
    // Had the disk not been filled, the deletion would have gone through and the checks below
    // would be about something else.
    ASSERT_TRUE(full);
    // The question, then the warning.
    ASSERT_FALSE(boxes.boxes.empty());
    EXPECT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes.back().text, g_strCommon.MsgActionFailed);
    EXPECT_EQ(boxes.boxes.back().caption, g_strCommon.Warning);
    EXPECT_EQ(boxes.boxes.back().icon, QMessageBox::Warning);
    // The failed commit must have been rolled back; a transaction left open would swallow later
    // changes.
    EXPECT_FALSE(plant.db->IsInTransaction());
    // The waveform, last of the deletion's order, was not reached: it is in the tree again.
    EXPECT_EQ(tree->FindItemById(waveId, false), plant.wave);
    ExpandAll();
    EXPECT_GE(tree->RowOfItem(plant.wave), 0);
    EXPECT_TRUE(tree->RowIndexMatches());

    // After reopening, the file holds every item.
    child->close();
    child = nullptr;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The counts below read the file by its path, so the database is closed first. The filler goes
    // as well, since opening and closing the file may need room for the log.
    plant.db->CloseDatabase();
    ASSERT_TRUE(QFile::remove(filler));
    EXPECT_EQ(CountRows(plant.path, QStringLiteral("Tbl_Cell")), cellsBefore);
    EXPECT_EQ(CountRows(plant.path, QStringLiteral("Tbl_Tree")), treeBefore);
    EXPECT_EQ(CountRows(plant.path, cellsKept), 3);
    EXPECT_EQ(CountRows(plant.path, QStringLiteral("Tbl_Tree WHERE ID = %1").arg(w3Id)), 1);
}

TEST_F(DbTreeTest, DeletingTheRootAloneAsksNothingAndClearsTheMarks) {
    // Something is marked first, so that the cleared clipboard at the end is an effect of the
    // deletion and not its starting state.
    tree->ClearSelection();
    tree->SetRowSelected(1, true);
    tree->CopySelection();
    ASSERT_EQ(g_TreeClipboard.mode, TreeClipboard::kCopy);
    tree->ClearSelection();
    tree->SetRowSelected(0, true);
    const int cells = CountRows(plant.path, QStringLiteral("Tbl_Cell"));
    modaltest::BoxSeen seen;
    // Should a box appear after all, it is noted and closed, so the test fails instead of hanging.
    // The QPointer becomes null if the timer has already deleted itself, so the delete below fits
    // both cases.
    QPointer<QTimer> poll = modaltest::WhenModal([&seen](QWidget* w) {
        seen.shown = true;
        w->close();
    });
    tree->DeleteSelection();
    // Gives a box that might open with a delay the time to be seen.
    QTest::qWait(30);
    delete poll;
    EXPECT_FALSE(seen.shown);
    EXPECT_EQ(g_TreeClipboard.mode, TreeClipboard::kNone);
    EXPECT_EQ(CountRows(plant.path, QStringLiteral("Tbl_Cell")), cells);
}

TEST_F(DbTreeTest, QuestionListsElevenPathsAtMost) {
    // Twelve, eleven and ten cells of one point.
    std::vector<CDataCell*> extra;
    for (int i = 0; i < 12; ++i)
        extra.push_back(plant.AddCell(plant.pP1, 1, QStringLiteral("C%1").arg(i, 2, 10, QLatin1Char('0'))));
    // The cells were added straight to the model, so the rows have to be built again before they
    // can be selected.
    tree->ReloadRows();
    ExpandAll();
    // Twelve cells list 11 paths and dots, eleven list all 11 and still end in dots, ten list 10
    // without dots. The answer No keeps the cells for the next round.
    for (int count : {12, 11, 10}) {
        tree->ClearSelection();
        for (int i = 0; i < count; ++i)
            tree->SetRowSelected(tree->RowOfItem(extra[size_t(i)]), true);
        modaltest::BoxSeen seen;
        modaltest::AnswerNextBox(seen, nullptr, QMessageBox::No);
        tree->DeleteSelection();
        ASSERT_TRUE(seen.shown);
        const QStringList lines = seen.text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        const int paths = int(lines.filter(QStringLiteral("Plant\\")).size());
        EXPECT_EQ(paths, std::min(count, 11)) << count;
        EXPECT_EQ(seen.text.endsWith(QStringLiteral("...")), count >= 11) << count;
    }
}

TEST_F(DbTreeTest, DeletionNeedsTheTreeRight) {
    // The built-in viewer may read the tree but not change it.
    g_UserAccounts.SetAccountsOn(true);
    UserAccount* viewer = g_UserAccounts.FindAccount(QStringLiteral("view"));
    ASSERT_NE(viewer, nullptr);
    g_UserAccounts.SetLoggedUser(viewer);
    ASSERT_FALSE(g_UserAccounts.CanEditTree());
    ExpandAll();
    tree->ClearSelection();
    tree->SetRowSelected(tree->RowOfItem(plant.wave), true);
    const int cells = CountRows(plant.path, QStringLiteral("Tbl_Cell"));
    modaltest::BoxSeen seen;
    modaltest::AnswerNextBox(seen, nullptr);
    tree->DeleteSelection();
    // The one box shown is the refusal, not the question, so the right is checked before the user
    // is asked anything.
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.text, QStringLiteral("Access denied! Insufficient access rights."));
    EXPECT_EQ(CountRows(plant.path, QStringLiteral("Tbl_Cell")), cells);
    EXPECT_GE(tree->RowOfItem(plant.wave), 0);
}

TEST_F(DbTreeTest, CopyRuleAndMarksInRed) {
    ExpandAll();
    struct Case {
        std::vector<I_DB_TreeItem*> items;
        bool cut;
        bool marked;
    } cases[] = {
        {{plant.pump, plant.overall}, false, false},
        {{plant.pump, plant.fan}, false, true},
        {{plant.pump, plant.overall}, true, true},
    };
    // A copy takes branches together but refuses a mix of a branch and a cell; a cut accepts the
    // same mix. Each case starts with empty marks, so a refusal must leave the mode at 0.
    for (const Case& k : cases) {
        g_TreeClipboard.Clear();
        tree->ClearSelection();
        for (I_DB_TreeItem* item : k.items)
            tree->SetRowSelected(tree->RowOfItem(item), true);
        modaltest::BoxSeen seen;
        // A box is awaited only where a refusal is due, so no answerer is left waiting for the
        // windows that follow.
        if (!k.marked)
            modaltest::AnswerNextBox(seen, nullptr);
        if (k.cut)
            tree->CutSelection();
        else
            tree->CopySelection();
        EXPECT_EQ(g_TreeClipboard.mode, k.marked ? (k.cut ? 2 : 1) : 0);
        EXPECT_EQ(seen.shown, !k.marked);
        if (!k.marked) {
            EXPECT_EQ(seen.text, QStringLiteral("Command unavailable"));
        }
    }
    // The marked machine's text is red; Escape clears the marks.
    tree->ClearSelection();
    // The picture for comparison is taken while the last case's marks still stand. The fan is not
    // among them, so its row has no red yet.
    const QImage image = Grab();
    const QRect row = RowRect(plant.fan);
    // Text is smoothed: its strongest pixels are pure red, its edges blend with the window.
    const auto isRed = [](QColor c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; };
    g_TreeClipboard.Mark(TreeClipboard::kCopy, tree, {plant.fan});
    const QImage marked = Grab();
    SaveArtefact(tree, QStringLiteral("db-tree-marked"));
    EXPECT_EQ(FirstColumnOf(image, row, 0, isRed), -1);
    EXPECT_GE(FirstColumnOf(marked, row, 0, isRed), 0);
    // Key presses go to the widget with the focus in real use, so the tree is given it before
    // Escape.
    tree->setFocus();
    QTest::keyClick(tree, Qt::Key_Escape);
    EXPECT_EQ(g_TreeClipboard.mode, TreeClipboard::kNone);
    EXPECT_EQ(FirstColumnOf(Grab(), row, 0, isRed), -1);
}

TEST_F(DbTreeTest, ClosingTheMarkingWindowClearsTheMarks) {
    tree->ClearSelection();
    tree->SetRowSelected(1, true);
    tree->CopySelection();
    // The tree must own the marks at this point; otherwise closing its window would have no reason
    // to clear them. Marks that outlived it would point to items of a closed database.
    ASSERT_EQ(g_TreeClipboard.owner, tree);
    child->close();
    child = nullptr;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(g_TreeClipboard.mode, TreeClipboard::kNone);
    EXPECT_TRUE(g_TreeClipboard.items.empty());
}

TEST_F(DbTreeTest, TabMovesToLikeItemsAndDoubleClickFocusesGraphs) {
    ExpandAll();
    struct Case {
        I_DB_TreeItem* from;
        bool back;
        I_DB_TreeItem* to;
    } cases[] = {
        // A data cell: the first compatible cell of the next or previous point that has one.
        {plant.spec1H, false, plant.spec2V}, {plant.spec2V, false, plant.specW1},
        {plant.specP1, true, plant.specW1},  {plant.pump, false, plant.fan},
        {plant.fan, true, plant.pump},       {plant.p1H, false, plant.p2V},
        {plant.p1H, true, plant.p1H},
    };
    tree->CollapseItem(plant.press, false);
    tree->setFocus();
    for (const Case& k : cases) {
        ASSERT_TRUE(tree->SelectItem(k.from));
        // Qt reports Shift+Tab as a key of its own, Key_Backtab. In the last case nothing like p1H
        // comes before it, so the selection stays.
        QTest::keyClick(tree, k.back ? Qt::Key_Backtab : Qt::Key_Tab);
        std::vector<I_DB_TreeItem*> selected;
        tree->GetSelectedDbItems(selected);
        ASSERT_EQ(selected.size(), 1u);
        EXPECT_EQ(selected[0], k.to) << k.from->GetName().toStdString();
        // Tab normally hands the focus to the next widget; the tree has to keep the key for
        // itself.
        EXPECT_TRUE(tree->hasFocus());
    }
    // A double click on a cell that is neither balancing nor a recording.
    ASSERT_TRUE(tree->SelectItem(plant.overall));
    const QRect row = RowRect(plant.overall);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, QPoint(row.left() + 120, row.center().y()));
    ASSERT_EQ(child->focused.size(), 1u);
    EXPECT_EQ(child->focused[0], plant.overall);
}

} // namespace

namespace {

class DbTreeSelectionTest : public treetest::TreeWindowTest<DbTreeCountingChild> {};

TEST_F(DbTreeSelectionTest, CollectedCellsOfAMachineAndOneOfItsCells) {
    ExpandAll();
    tree->ClearSelection();
    tree->SetRowSelected(tree->RowOfItem(plant.fan), true);
    tree->SetRowSelected(tree->RowOfItem(plant.env), true);
    std::vector<CDataCell*> cells;
    tree->CollectSelectedCells(cells);
    // A cell that is selected itself and also reached through its machine is expected once, and
    // the result follows the rows, not the order of selection.
    EXPECT_EQ(cells, (std::vector<CDataCell*>{plant.env, plant.specW1, plant.photo, plant.balance}));
    // A cell the tree does not show is left out, and kept by the other collection.
    plant.photo->SetAuxIntC(0);
    // The vector still holds the earlier result, so the comparison also shows that the collection
    // replaces the content instead of adding to it.
    tree->CollectSelectedCells(cells);
    EXPECT_EQ(cells, (std::vector<CDataCell*>{plant.env, plant.specW1, plant.balance}));
    tree->CollectAllSelectedCells(cells);
    EXPECT_EQ(cells.size(), 4u);
    // Restores the flag, so the cell counts as shown again.
    plant.photo->SetAuxIntC(1);
}

// A branch kind the deletion does not take.
class ForeignItem : public I_DB_TreeItem {
public:
    using I_DB_TreeItem::I_DB_TreeItem;
};

TEST_F(DbTreeSelectionTest, DeletableItemsOfAList) {
    // The item is made and deleted by the test. It is taken out of its parent at the end before
    // the delete, so the tree keeps no pointer to it.
    auto* foreign = new ForeignItem(plant.db.get());
    foreign->SetName(QStringLiteral("foreign"));
    plant.south->InsertChildSorted(foreign);
    struct Case {
        std::vector<I_DB_TreeItem*> items;
        std::vector<I_DB_TreeItem*> deletable;
    } cases[] = {
        // A branch of branches and cells is taken whole.
        {{plant.north}, {plant.north}},
        // One with an item of another kind stands for its deletable children.
        {{plant.south}, {plant.press}},
        {{plant.wave, plant.w3}, {plant.wave, plant.w3}},
        // The root never.
        {{plant.root}, {}},
        {{plant.root, plant.wave}, {plant.wave}},
    };
    for (const Case& k : cases) {
        std::vector<I_DB_TreeItem*> out;
        // The press is a child of the south site and can go, the foreign item cannot, so the site
        // itself is not offered for deletion.
        tree->CollectDeletableItems(k.items, out);
        EXPECT_EQ(out, k.deletable) << k.items.front()->GetName().toStdString();
    }
    plant.south->RemoveChild(foreign);
    delete foreign;
}

TEST_F(DbTreeSelectionTest, RevealingAndSelecting) {
    // No row yet for the orbit cell, so the selection below must open its parents first.
    ASSERT_LT(tree->RowOfItem(plant.orbit), 0);
    ASSERT_TRUE(tree->SelectItem(plant.orbit));
    EXPECT_EQ(Selected(), (std::vector<I_DB_TreeItem*>{plant.orbit}));

    tree->ReloadRows();
    ASSERT_EQ(tree->GetRowCount(), 3);
    // Both items are hidden after the reload. This call ends with the second one selected and
    // leaves the first without a row, whereas SelectItemsRevealed below opens and selects both.
    tree->SelectItemList({plant.env, plant.txt}, true);
    EXPECT_EQ(Selected(), (std::vector<I_DB_TreeItem*>{plant.txt}));
    EXPECT_LT(tree->RowOfItem(plant.env), 0);

    tree->ReloadRows();
    tree->SelectItemsRevealed({plant.env, plant.txt}, true);
    EXPECT_EQ(Selected(), (std::vector<I_DB_TreeItem*>{plant.env, plant.txt}));
    EXPECT_TRUE(tree->RowIndexMatches());
}

// A progress window that records the values it is shown.
class RecordingWindow : public I_InfoWnd {
public:
    int SetInfoText(const QString&) override { return 0; }
    // Called from the worker thread. The test reads the values only after the runner has joined
    // that thread, so no lock is needed.
    int SetInfoValue(double value) override {
        values.push_back(value);
        return 0;
    }
    int ShowMessageBox(const QString&, const QString&, uint32_t) override { return 1; }
    std::vector<double> values;
};

TEST_F(DbTreeSelectionTest, DeletionWorkerStepsFromTheLastItem) {
    RecordingWindow window;
    // The recording window is attached for the run of the job only and detached after the join, as
    // it belongs to the test.
    SetProgressRunner([&window](CProgress& owner, ProgressJob& job) {
        owner.SetProgressWindow(&window);
        std::thread worker(job.worker, &job);
        worker.join();
        owner.SetProgressWindow(nullptr);
    });
    ExpandAll();
    std::vector<CDataCell*> five = {plant.txt, plant.pic, plant.pic2, plant.specP1, plant.photo};
    std::vector<int32_t> ids;
    tree->ClearSelection();
    for (CDataCell* cell : five) {
        // The ids are noted before the deletion, since the cells no longer exist when they are
        // looked up.
        ids.push_back(cell->GetId());
        tree->SetRowSelected(tree->RowOfItem(cell), true);
    }
    modaltest::BoxSeen seen;
    modaltest::AnswerNextBox(seen, nullptr, QMessageBox::Yes);
    tree->DeleteSelection();
    SetProgressRunner(nullptr);
    ASSERT_TRUE(seen.shown);
    // Five items make steps of 100 / 5 = 20. The value is reported before each item, so it starts
    // at 0 and ends at 80.
    EXPECT_EQ(window.values, (std::vector<double>{0, 20, 40, 60, 80}));
    for (int32_t id : ids)
        EXPECT_EQ(tree->FindItemById(id, false), nullptr);
    // Each was committed on its own: the file no longer holds them.
    EXPECT_EQ(CountRows(plant.path, QStringLiteral("Tbl_Cell")),
              CountRows(plant.path, QStringLiteral("Tbl_Cell WHERE ID NOT IN (%1,%2,%3,%4,%5)")
                                        .arg(ids[0])
                                        .arg(ids[1])
                                        .arg(ids[2])
                                        .arg(ids[3])
                                        .arg(ids[4])));
}

// The flag tells the kind that is looked for, false for a cell and true for a branch. An id that
// nothing carries gives null for both.
TEST_F(DbTreeSelectionTest, FindItemByIdGivesLoadedItemsOnly) {
    EXPECT_EQ(tree->FindItemById(plant.env->GetId(), false), plant.env);
    EXPECT_EQ(tree->FindItemById(plant.fan->GetId(), true), plant.fan);
    EXPECT_EQ(tree->FindItemById(987654, false), nullptr);
    EXPECT_EQ(tree->FindItemById(987654, true), nullptr);
}

} // namespace
