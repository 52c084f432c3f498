// The Item Image tab of the tree-item dialog on a real plant file: choosing a picture through
// the file dialog, removing it, and what OK leaves in the images table and in the item's
// "MachTypeImageId" after reopening; the picture area probed in its pixels.
#include "tests/dialogs/TreeBandsTestSupport.h"

#include "core/gui/ImageUtils.h"
#include "dialogs/tree/TreeImage.h"

#include <QFile>
#include <QFileDialog>

#include <numeric>

using namespace treetest;
using modaltest::BoxSeen;

namespace {

// An images table whose store can be made to fail.
class ImageStoreDb : public PlantDb {
public:
    using PlantDb::PlantDb;
    // A failing store returns false without touching the table, as if the database had refused the
    // image; otherwise the real store runs.
    bool SaveImage(tImage* image) override { return failStore ? false : PlantDb::SaveImage(image); }
    bool failStore = false;
};

// Every test starts with Fan owning a stored cyan picture and with a database whose image store
// can be made to fail.
class TreeImageTest : public TreePagesFixture {
protected:
    void SetUp() override {
        TreePagesFixture::SetUp();
        // The longer side of a chosen picture is held to this limit, so the sizes expected below,
        // such as 1000 x 500 becoming 500 x 250, depend on it.
        g_UserGlobalSettings.RouteImages_MaxSize = 500;
        // Swaps in the ImageStoreDb before anything is stored, so the setup and the test work on
        // the same database object.
        Reopen();
        m_OldImage = StoreImage(7, Qt::cyan);
        ASSERT_NE(B("Fan"), nullptr);
        ASSERT_TRUE(B("Fan")->SetMachTypeImageId(m_OldImage));
        // Without storing the branch the id would exist only in memory and be lost at the first
        // reopening.
        ASSERT_TRUE(m_Db->StoreBranch(B("Fan")));
    }
    void Reopen() {
        Close();
        // The raw pointer is kept because ownership passes to m_Db in the call below. Each
        // reopening makes a new object, so failStore is false again afterwards and m_ImageDb
        // points to the current one.
        auto* db = new ImageStoreDb(&m_Sink);
        m_ImageDb = db;
        testdb::OpenFile(m_Db, std::unique_ptr<PlantDb>(db), m_Path);
    }
    CTreeImage* Page(CTreeDlg& dlg) {
        Show(dlg, QStringLiteral("Item Image"));
        return dlg.GetImagePage();
    }
    // A picture file of one colour in the test folder.
    QString PictureFile(const char* name, int w, int h, QColor colour = Qt::red) {
        QImage picture(w, h, QImage::Format_RGB32);
        picture.fill(colour);
        const QString path = m_Dir.filePath(QString::fromUtf8(name));
        // QImage picks the format from the file suffix, so new.jpg becomes a JPEG and the .png
        // files stay free of loss.
        EXPECT_TRUE(picture.save(path));
        return path;
    }
    // Clicks Select and answers the file dialog with the file (cancels for an empty path); with
    // a record, the message box that may follow is answered too.
    static void Select(CTreeImage* page, const QString& path, BoxSeen* box = nullptr) {
        QWidget* window = page->window();
        // The handler is set up before the click, which does not return until the file dialog has
        // closed.
        modaltest::WhenModal(
            [path, box, window](QWidget* shown) {
                auto* files = qobject_cast<QFileDialog*>(shown);
                if (!files)
                    return;
                if (path.isEmpty()) {
                    files->reject();
                    return;
                }
                files->setDirectory(QFileInfo(path).path());
                // fileNameEdit is the object name of the name field in Qt's own file dialog; the
                // folder was set before it, so the bare file name is enough.
                if (auto* edit = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                    edit->setText(QFileInfo(path).fileName());
                // accept() is protected in QFileDialog but public in QDialog. The call through the
                // base class is still virtual, so the file dialog's own handling runs.
                static_cast<QDialog*>(files)->accept();
                // The message can only follow the file dialog, so its answer is set up after the
                // accept.
                if (box)
                    modaltest::AnswerNextBox(*box, window);
            },
            window);
        QTest::mouseClick(modaltest::Item<QPushButton>(page, CTreeImage::IDC_SELECT), Qt::LeftButton);
        gridtest::Settle();
    }
    static void Remove(CTreeImage* page) {
        QTest::mouseClick(modaltest::Item<QPushButton>(page, CTreeImage::IDC_REMOVE), Qt::LeftButton);
        gridtest::Settle();
    }
    int32_t StoredId(const char* item) {
        // Starting at -1 keeps an id that was not read apart from 0, which means the item has no
        // picture.
        int32_t id = -1;
        B(item)->GetMachTypeImageId(id);
        return id;
    }
    bool ImageRowExists(int32_t id) {
        return SqliteTool(m_Path, QStringLiteral("SELECT COUNT(*) FROM Tbl_Images WHERE ID = %1;").arg(id)) ==
               "1";
    }
    int ImageRows() { return SqliteTool(m_Path, QStringLiteral("SELECT COUNT(*) FROM Tbl_Images;")).toInt(); }
    QString StoredNote(int32_t id) {
        return SqliteTool(m_Path, QStringLiteral("SELECT Note FROM Tbl_Images WHERE ID = %1;").arg(id));
    }

    int32_t m_OldImage = 0;
    // Used only to reach failStore; it must not be deleted.
    ImageStoreDb* m_ImageDb = nullptr; // owned by m_Db
};

TEST(FitBitmapToSize, ALandscapePictureTakesTheLimitInWidthAnyOtherInHeight) {
    const struct {
        int w, h, fittedW, fittedH;
    } cases[] = {{1000, 500, 500, 250}, {400, 300, 400, 300}, {300, 900, 166, 500}, {500, 500, 500, 500}};
    for (const auto& c : cases) {
        auto picture = std::make_unique<QImage>(c.w, c.h, QImage::Format_RGB32);
        picture->fill(Qt::blue);
        // The function works on the pointer it is given, so the fitted picture is read from the
        // same variable afterwards.
        EXPECT_TRUE(FitBitmapToSize(picture, 500));
        EXPECT_EQ(picture->size(), QSize(c.fittedW, c.fittedH)) << c.w << "x" << c.h;
        EXPECT_EQ(picture->format(), QImage::Format_RGB32);
    }
}

TEST_F(TreeImageTest, TheStoredPictureShowsAndOkUntouchedKeepsItAndItsId) {
    const int rows = ImageRows();
    Run({B("Fan")}, 0, [&](CTreeDlg& dlg) {
        CTreeImage* page = Page(dlg);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->GetStartImageId(), m_OldImage);
        ASSERT_NE(page->GetPicture(), nullptr);
        // The 16 x 16 picture is drawn as a centred square of the area's height.
        const QImage shown = page->GetArea()->grab().toImage();
        const QSize area = page->GetArea()->size();
        EXPECT_EQ(shown.pixelColor(area.width() / 2, area.height() / 2), QColor(Qt::cyan));
        // Two pixels from the left edge lies outside the centred square, so the white background
        // must show there.
        EXPECT_EQ(shown.pixelColor(2, area.height() / 2), QColor(Qt::white));
        SavePicture(&dlg, QStringLiteral("tree-image"), true);
        PressOk(dlg);
    });
    Reopen();
    EXPECT_EQ(StoredId("Fan"), m_OldImage);
    EXPECT_TRUE(ImageRowExists(m_OldImage));
    // An unchanged count together with the unchanged id shows that OK did not store the picture a
    // second time.
    EXPECT_EQ(ImageRows(), rows);
}

TEST_F(TreeImageTest, APictureOfTheAreasAspectFillsTheArea) {
    Run({B("Fan")}, 0, [&](CTreeDlg& dlg) {
        CTreeImage* page = Page(dlg);
        const QSize area = page->GetArea()->size();
        // The largest picture of exactly the area's aspect within the size limit.
        const int g = std::gcd(area.width(), area.height());
        // For an area of 300 x 200, g is 100, the reduced sides are 3 and 2, k is 500 / 3 = 166
        // and the picture is 498 x 332. Whole multiples keep the aspect exact, and the lower bound
        // of 1 keeps the size from becoming 0.
        const int k = std::max(1, 500 / (std::max(area.width(), area.height()) / g));
        const QSize size(area.width() / g * k, area.height() / g * k);
        Select(page, PictureFile("same.png", size.width(), size.height()));
        ASSERT_NE(page->GetPicture(), nullptr);
        EXPECT_EQ(page->GetPicture()->size(), size);
        EXPECT_EQ(CTreeImage::FittedRect(size, area), QRect(QPoint(0, 0), area));
        const QImage shown = page->GetArea()->grab().toImage();
        // All four corners are probed, so a border on one side only is found too. The exact colour
        // can be compared because the picture is a PNG.
        for (const QPoint corner : {QPoint(0, 0), QPoint(area.width() - 1, 0), QPoint(0, area.height() - 1),
                                    QPoint(area.width() - 1, area.height() - 1)})
            EXPECT_EQ(shown.pixelColor(corner), QColor(Qt::red)) << corner.x() << "," << corner.y();
        EXPECT_EQ(page->GetChosenPath(), m_Dir.filePath("same.png"));
        PressCancel(dlg);
    });
    // Cancel stores nothing.
    Reopen();
    EXPECT_EQ(StoredId("Fan"), m_OldImage);
}

TEST_F(TreeImageTest, RemoveAndOkDeleteTheImageAndClearTheId) {
    Run({B("Fan")}, 0, [&](CTreeDlg& dlg) {
        CTreeImage* page = Page(dlg);
        Remove(page);
        EXPECT_EQ(page->GetPicture(), nullptr);
        // The text is drawn black around the area's centre.
        const QImage shown = page->GetArea()->grab().toImage();
        // Grows into the bounding box of all dark pixels; joining the first pixel to the null
        // rectangle gives just that pixel.
        QRect ink;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                if (qGray(shown.pixel(x, y)) < 128)
                    ink |= QRect(x, y, 1, 1);
        ASSERT_FALSE(ink.isEmpty());
        // Three pixels of tolerance allow for the shape of the letters, which need not fill the
        // text's box evenly.
        EXPECT_NEAR(ink.center().x(), shown.width() / 2, 3);
        EXPECT_NEAR(ink.center().y(), shown.height() / 2, 3);
        // Asks for a width that text has, so that a few stray dark pixels in the middle would not
        // pass.
        EXPECT_GT(ink.width(), shown.width() / 4);
        SavePicture(page->GetArea(), QStringLiteral("tree-image-none"));
        PressOk(dlg);
    });
    Reopen();
    EXPECT_EQ(StoredId("Fan"), 0);
    // Remove alone only empties the page; the row goes with OK, along with the id on the item.
    EXPECT_FALSE(ImageRowExists(m_OldImage));
}

TEST_F(TreeImageTest, RemoveThenSelectStoresTheNewPictureAndDeletesTheOld) {
    const int rows = ImageRows();
    const QString path = PictureFile("new.jpg", 1000, 500, Qt::green);
    Run({B("Fan")}, 0, [&](CTreeDlg& dlg) {
        CTreeImage* page = Page(dlg);
        Remove(page);
        Select(page, path);
        ASSERT_NE(page->GetPicture(), nullptr);
        // The page already holds the reduced picture, so what is shown before OK has the size that
        // is stored.
        EXPECT_EQ(page->GetPicture()->size(), QSize(500, 250));
        PressOk(dlg);
    });
    Reopen();
    const int32_t id = StoredId("Fan");
    EXPECT_GT(id, 0);
    EXPECT_NE(id, m_OldImage);
    EXPECT_FALSE(ImageRowExists(m_OldImage));
    // One row came and one went, so the total is the same although the id is new.
    EXPECT_EQ(ImageRows(), rows);
    EXPECT_EQ(StoredNote(id), path);
    tImage stored;
    ASSERT_TRUE(m_Db->ReadImage(id, &stored));
    // The bytes are decoded again to show that the reduced picture was stored and not the 1000 x
    // 500 file. Only the size is compared, as JPEG may shift colours.
    EXPECT_EQ(QImage::fromData(stored.Bytes).size(), QSize(500, 250));
    // In SQL, joining with a NULL gives NULL, so this result also shows that none of the three
    // columns is NULL.
    EXPECT_EQ(
        SqliteTool(m_Path, QStringLiteral(
                               "SELECT Name || '|' || Type || '|' || SubType FROM Tbl_Images WHERE ID = %1;")
                               .arg(id)),
        "|0|0");
}

TEST_F(TreeImageTest, AnItemWithoutPictureGetsOneRowAndNothingIsDeleted) {
    const int rows = ImageRows();
    // Starts at -1 so that the 0 below is known to come from the item: it has no picture yet.
    int32_t pointId = -1;
    ASSERT_TRUE(B("P1")->GetMachTypeImageId(pointId));
    ASSERT_EQ(pointId, 0);
    Run({B("P1")}, 0, [&](CTreeDlg& dlg) {
        CTreeImage* page = Page(dlg);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->GetPicture(), nullptr);
        Select(page, PictureFile("point.png", 40, 30));
        PressOk(dlg);
    });
    Reopen();
    EXPECT_GT(StoredId("P1"), 0);
    // There was no old picture to delete, so the count grows by one, and the image of Fan must not
    // be taken for one.
    EXPECT_EQ(ImageRows(), rows + 1);
    EXPECT_TRUE(ImageRowExists(m_OldImage));
}

TEST_F(TreeImageTest, AFileThatDoesNotDecodeKeepsWhatThePageHeld) {
    const QString path = m_Dir.filePath("broken.png");
    {
        // The inner block closes the file, so its content is on disk before the dialog tries to
        // decode it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("no picture at all");
    }
    BoxSeen seen;
    Run({B("Fan")}, 0, [&](CTreeDlg& dlg) {
        CTreeImage* page = Page(dlg);
        Select(page, path, &seen);
        ASSERT_NE(page->GetPicture(), nullptr);
        // The cyan picture from the setup is still there, so a failed choice does not count as a
        // removal, and no path is kept from it either.
        EXPECT_EQ(page->GetPicture()->pixelColor(0, 0), QColor(Qt::cyan));
        EXPECT_EQ(page->GetChosenPath(), "");
        PressOk(dlg);
    });
    EXPECT_EQ(seen.text, "Image was not selected");
    EXPECT_EQ(seen.caption, "Warning");
    Reopen();
    EXPECT_EQ(StoredId("Fan"), m_OldImage);
    EXPECT_TRUE(ImageRowExists(m_OldImage));
}

TEST_F(TreeImageTest, AStoredPictureThatDidNotLoadIsDeletedOnlyAfterRemove) {
    // The row's picture data is gone: it reads back but decodes to nothing.
    SqliteTool(m_Path, QStringLiteral("UPDATE Tbl_Images SET ImgData = NULL WHERE ID = %1;").arg(m_OldImage));
    Reopen();
    // The order matters: the run without Remove must find the row still there, and the run with it
    // deletes the row for good.
    for (const bool remove : {false, true}) {
        Run({B("Fan")}, 0, [&](CTreeDlg& dlg) {
            CTreeImage* page = Page(dlg);
            EXPECT_EQ(page->GetPicture(), nullptr);
            if (remove)
                Remove(page);
            PressOk(dlg);
        });
        Reopen();
        // A missing picture on the page is not enough to delete the row, since it may just have
        // failed to decode; only Remove followed by OK does that.
        EXPECT_EQ(ImageRowExists(m_OldImage), !remove);
        EXPECT_EQ(StoredId("Fan"), remove ? 0 : m_OldImage);
    }
}

TEST_F(TreeImageTest, AFailedStoreLeavesTheOldPictureAndItsId) {
    const int rows = ImageRows();
    const QString path = PictureFile("new.png", 64, 48, Qt::green);
    // Set after the setup has stored its own picture; the reopening further down creates a
    // database with the flag off again.
    m_ImageDb->failStore = true;
    Run({B("Fan")}, 0, [&](CTreeDlg& dlg) {
        Select(Page(dlg), path);
        PressOk(dlg);
    });
    Reopen();
    // The old row and the item's id may be given up only once the new picture is stored; otherwise
    // a failure would leave Fan with no picture.
    EXPECT_EQ(StoredId("Fan"), m_OldImage);
    EXPECT_TRUE(ImageRowExists(m_OldImage));
    EXPECT_EQ(ImageRows(), rows);
}

TEST_F(TreeImageTest, ThePageIsATabOfASingleMachineOrPointOnly) {
    const struct {
        std::vector<const char*> items;
        bool tab;
    } cases[] = {{{"Fan"}, true}, {{"P2"}, true}, {{"Hall"}, false}, {{"Fan", "Pump"}, false}};
    for (const auto& c : cases) {
        std::vector<CBranch*> items;
        for (const char* name : c.items)
            items.push_back(B(name));
        Run(items, 0, [&](CTreeDlg& dlg) {
            // The page pointer is tested first because it may be null when the dialog offers no
            // image page.
            EXPECT_EQ(dlg.GetImagePage() && dlg.GetTabCtrl()->HasPage(dlg.GetImagePage()), c.tab)
                << c.items[0];
            PressCancel(dlg);
        });
    }
}

} // namespace
