// The "Images" page of image cells inside the real data cell dialog, and the image edit
// dialog: columns, the size limit, renaming, adding to several cells, deleting and exporting.
#include "CellItemPagesSupport.h"
#include "controls/DlgItemUtils.h"
#include "controls/ListSelection.h"
#include "core/ProgramTime.h"
#include "core/texts/StrCommon.h"
#include "dialogs/cell/CellImageDlg.h"
#include "dialogs/cell/EditImgDlg.h"

#include <QDateEdit>
#include <QImageReader>
#include <QTimeEdit>

#include <gtest/gtest.h>

using namespace cellitems_test;
using modaltest::BoxSeen;
using modaltest::ModalSteps;

namespace {

// Counts the rewrites of stored items' descriptions.
class CellImagePageCountingDb : public DB_SQLite {
public:
    using DB_SQLite::DB_SQLite;
    // The call is counted and then passed on, so the database behaves as usual and the stored
    // result can still be checked.
    bool UpdateCellBinaryItem(int cellId, const CellBinaryRec& item) override {
        ++updates;
        return DB_SQLite::UpdateCellBinaryItem(cellId, item);
    }
    // Tests set this back to zero right before the action whose writes they want to count.
    int updates = 0;
};

class CellImagePageTest : public CellItemsFixture {
protected:
    CellImageDlg* ImagePage() const { return Page<CellImageDlg>(CellPageKind::Image); }
    CellItemsList* List() const { return ImagePage()->GetList(); }
    QString MakePicture(const QString& name, int width, int height, QColor colour = Qt::darkCyan) {
        // The pixel format has no alpha channel, and save() chooses the file format from the
        // suffix of the name.
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = m_Dir.file(name);
        EXPECT_TRUE(image.save(path));
        return path;
    }
    // Stores a picture in the cell under the name; the item's id is read back.
    int32_t StorePicture(CDataCell* cell, const QString& name, int width = 64, int height = 48) {
        // The same file name is used for each stored picture, so the file is overwritten from call
        // to call. The name shown in the list comes from the info, not from this path.
        const QString path = MakePicture(QStringLiteral("stored.png"), width, height);
        ImageItemInfo info{cell->GetId(), -1, celldlg_test::kDataTime, name, width, height};
        EXPECT_TRUE(cell->AddImageFile(info, path, false));
        // The new id is taken from the last item of the list, which relies on the cell listing its
        // newest picture last. An empty list gives -1.
        std::vector<ImageItemInfo> all;
        EXPECT_TRUE(cell->LoadImageInfoList(all));
        return all.empty() ? -1 : all.back().itemId;
    }
    // This member hides another Stored inside the test bodies, so a call with a number, as on the
    // file page, does not compile here. Cells come from ImageCell instead. A null cell fails the
    // expectation and gives an empty list.
    std::vector<ImageItemInfo> Stored(CDataCell* cell) const {
        std::vector<ImageItemInfo> all;
        EXPECT_TRUE(cell && cell->LoadImageInfoList(all));
        return all;
    }
    // The stored picture's own size, decoded.
    QSize StoredSize(CDataCell* cell, int32_t itemId) {
        // The size is taken from the exported picture itself, so it can expose stored pixels that
        // do not match the width and height recorded in the item.
        const QString out = m_Dir.file(QStringLiteral("read-back.png"));
        EXPECT_TRUE(cell->ExportImageItem(itemId, out));
        return QImageReader(out).size();
    }
    void Add(const QStringList& names, std::vector<std::function<void(QWidget*)>> more = {}) {
        std::vector<std::function<void(QWidget*)>> steps{ChooseFiles(m_Dir.path(), names)};
        for (auto& step : more)
            steps.push_back(std::move(step));
        // The driver is set up before OnAdd, which blocks in its modal windows. A single chosen
        // file needs a further step for the edit dialog; several files are added without it.
        ModalSteps driver(steps);
        ImagePage()->OnAdd();
        QApplication::processEvents();
        EXPECT_EQ(driver.done, steps.size());
    }
    CDataCell* ImageCell(const QString& name) { return AddCell(P1(), 19, name); }
};

TEST_F(CellImagePageTest, ColumnsTakeTheirSharesOfTheListWidth) {
    CDataCell* first = ImageCell(QStringLiteral("I1"));
    CDataCell* second = ImageCell(QStringLiteral("I2"));
    StorePicture(first, QStringLiteral("front"));
    StorePicture(second, QStringLiteral("back"));

    ShowDialog({first});
    ASSERT_NE(ImagePage(), nullptr);
    // Twenty pixels are held back here, and the columns take fractions of the rest, cut to whole
    // pixels. With 500 left, the number column gets 40 and the other three 153 each.
    const int width = List()->width() - 20;
    const QStringList one{QStringLiteral("#"), g_strCommon.DateTime, g_strCommon.Name, g_strCommon.Size};
    ASSERT_EQ(List()->model()->columnCount(), 4);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(List()->model()->headerData(c, Qt::Horizontal).toString(), one[c]);
    EXPECT_EQ(List()->columnWidth(0), int(width * 0.08));
    for (int c = 1; c < 4; ++c) {
        EXPECT_NEAR(ImagePage()->Columns()[size_t(c)].share, 0.3067, 0.0001);
        EXPECT_EQ(List()->columnWidth(c), int(width * (0.92 / 3)));
    }
    EXPECT_EQ(Rows(List())[0][3], QStringLiteral("64x48 px"));

    ShowDialog({first, second});
    ASSERT_EQ(List()->model()->columnCount(), 5);
    EXPECT_EQ(List()->model()->headerData(2, Qt::Horizontal).toString(), g_strCommon.DataCell);
    // With a fifth column the 0.92 left beside the number column is split by four: 0.92 / 4 =
    // 0.23.
    for (int c = 1; c < 5; ++c)
        EXPECT_NEAR(ImagePage()->Columns()[size_t(c)].share, 0.23, 1e-9);
    const auto rows = Rows(List());
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1][0], QStringLiteral("2"));
    // The cell column shows the name with the id in brackets, which tells cells of the same name
    // apart.
    EXPECT_EQ(rows[1][2], QStringLiteral("I2 [%1]").arg(second->GetId()));
    EXPECT_EQ(rows[1][3], QStringLiteral("back"));
    SelectListRow(List(), 1);
    const QImage picture = SaveScreen(QStringLiteral("cell-images"));
    EXPECT_EQ(CellPixel(picture, List(), 0, 4), g_FixedGdiSet.clrLightYellow);
    // The highlight replaces the stripe colour in the selected row. The active palette group is
    // compared because the picture shows the dialog as the active window.
    EXPECT_EQ(CellPixel(picture, List(), 1, 4),
              List()->palette().color(QPalette::Active, QPalette::Highlight))
        << "the selected row is highlighted";
}

TEST_F(CellImagePageTest, LargePicturesAreStoredScaledIntoTheLimitsAndOthersAsTheyAre) {
    CDataCell* cell = ImageCell(QStringLiteral("I1"));
    const int32_t id = cell->GetId();
    // The height decides the scale: 1080 / 3000 = 0.36, and 4000 * 0.36 = 1440, so the proportions
    // stay. The second picture, at 1920x1080, still fits and must pass through unscaled.
    MakePicture(QStringLiteral("big.png"), 4000, 3000);
    MakePicture(QStringLiteral("hd.png"), 1920, 1080);
    ShowDialog({cell});
    Add({QStringLiteral("big.png"), QStringLiteral("hd.png")});
    const auto& entries = ImagePage()->Entries();
    ASSERT_EQ(entries.size(), 2u);
    // The suggested name is the file name without its suffix.
    EXPECT_EQ(entries[0].name, QStringLiteral("big"));
    EXPECT_EQ(QSize(entries[0].width, entries[0].height), QSize(1440, 1080));
    // The entry already gives the reduced size together with the resize flag, while the stored
    // pixels can be checked only after OK.
    EXPECT_EQ(entries[0].resize, 1);
    EXPECT_EQ(entries[1].resize, 0);
    PressOk();

    CDataCell* stored = ReopenWith({id}).front();
    const auto pictures = Stored(stored);
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_EQ(QSize(pictures[0].width, pictures[0].height), QSize(1440, 1080));
    // Both the recorded size and the decoded one are compared, since either could be right without
    // the other.
    EXPECT_EQ(StoredSize(stored, pictures[0].itemId), QSize(1440, 1080));
    EXPECT_EQ(StoredSize(stored, pictures[1].itemId), QSize(1920, 1080));
}

TEST_F(CellImagePageTest, OnlyTheRenamedStoredPictureIsWrittenAtSave) {
    CDataCell* cell = ImageCell(QStringLiteral("I1"));
    StorePicture(cell, QStringLiteral("first"));
    StorePicture(cell, QStringLiteral("second"));
    const int32_t id = cell->GetId();
    auto counting = std::make_unique<CellImagePageCountingDb>(QStringLiteral("Cells"), &m_Sink);
    // The plain pointer is taken before the move, which leaves counting empty. Ownership goes to
    // ReopenWith, so the counter is read before the next reopening in this test.
    CellImagePageCountingDb* db = counting.get();
    // The cell is replaced by the one from the counting database; a save through the earlier cell
    // would not reach the counter.
    cell = ReopenWith({id}, nullptr, std::move(counting)).front();

    ShowDialog({cell});
    SelectListRow(List(), 1);
    // The steps must be armed before OnDblClk, which does not return until the edit dialog is
    // closed. A failed ASSERT inside leaves only the lambda, not the test.
    ModalSteps steps({[](QWidget* shown) {
        auto* edit = dynamic_cast<EditImgDlg*>(shown);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->windowTitle(), g_strCommon.Edit);
        modaltest::Item<QLineEdit>(edit, EditImgDlg::IDC_NAME)->setText(QStringLiteral("renamed"));
        modaltest::PressOk(edit);
    }});
    ImagePage()->OnDblClk();
    // The list shows the new name at once, while the database is written at OK.
    EXPECT_EQ(Rows(List())[1][2], QStringLiteral("renamed"));
    db->updates = 0;
    PressOk();
    // One update for two stored pictures shows that the unchanged one is skipped.
    EXPECT_EQ(db->updates, 1);

    const auto pictures = Stored(ReopenWith({id}).front());
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_EQ(pictures[0].name, QStringLiteral("first"));
    EXPECT_EQ(pictures[1].name, QStringLiteral("renamed"));
}

TEST_F(CellImagePageTest, OnePictureAddedWithTwoCellsIsStoredInBoth) {
    CDataCell* first = ImageCell(QStringLiteral("I1"));
    CDataCell* second = ImageCell(QStringLiteral("I2"));
    const std::vector<int32_t> ids{first->GetId(), second->GetId()};
    MakePicture(QStringLiteral("photo.png"), 80, 60);
    // The offset is 12.345 seconds in milliseconds. The odd remainder would be lost if the time
    // were rounded to seconds anywhere between the pickers and the database.
    const double when = celldlg_test::kDataTime + 12345.0;
    ShowDialog({first, second});
    Add({QStringLiteral("photo.png")}, {[when](QWidget* shown) {
            auto* edit = dynamic_cast<EditImgDlg*>(shown);
            ASSERT_NE(edit, nullptr);
            EXPECT_EQ(edit->windowTitle(), g_strCommon.Add);
            EXPECT_EQ(modaltest::Item<QLineEdit>(edit, EditImgDlg::IDC_NAME)->text(),
                      QStringLiteral("photo"));
            SetDateTimePickers(modaltest::Item<QDateEdit>(edit, EditImgDlg::IDC_DATE),
                               modaltest::Item<QTimeEdit>(edit, EditImgDlg::IDC_TIME), when);
            modaltest::PressOk(edit);
        }});
    // The list holds one entry although two cells are shown; it is multiplied at the save.
    // Attached files behave differently: they go to the first cell alone.
    ASSERT_EQ(ImagePage()->Entries().size(), 1u);
    PressOk();

    for (CDataCell* cell : ReopenWith(ids)) {
        const auto pictures = Stored(cell);
        ASSERT_EQ(pictures.size(), 1u) << cell->GetName().toStdString();
        EXPECT_EQ(pictures[0].name, QStringLiteral("photo"));
        EXPECT_EQ(pictures[0].time, when);
        EXPECT_EQ(QSize(pictures[0].width, pictures[0].height), QSize(80, 60));
    }
}

TEST_F(CellImagePageTest, DeletingTheSelectedLastRowSelectsTheNewLastAndDeletesAtSave) {
    CDataCell* cell = ImageCell(QStringLiteral("I1"));
    for (const char* name : {"a", "b", "c"})
        StorePicture(cell, QString::fromLatin1(name));
    const int32_t id = cell->GetId();
    ShowDialog({cell});
    SelectListRow(List(), 2);
    QTest::keyClick(List(), Qt::Key_Delete);
    EXPECT_EQ(ImagePage()->Entries().size(), 2u);
    // Rows 0 and 1 remain after row 2 is deleted, so the selection moves to row 1 instead of being
    // lost, and Edit stays usable.
    EXPECT_EQ(List()->SelectedRows(), std::vector<int>{1});
    EXPECT_TRUE(ImagePage()->GetDlgItem(CellImageDlg::IDC_EDIT)->isEnabled());
    QTest::keyClick(List(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(List()->SelectedRows(), (std::vector<int>{0, 1}));
    // Edit works on a single picture, so selecting both rows disables it.
    EXPECT_FALSE(ImagePage()->GetDlgItem(CellImageDlg::IDC_EDIT)->isEnabled());
    PressOk();
    const auto pictures = Stored(ReopenWith({id}).front());
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_EQ(pictures[1].name, QStringLiteral("b"));
}

TEST_F(CellImagePageTest, EditDialogRefusesAnEmptyNameAndGivesBackTheTimeWithMilliseconds) {
    // The offset is 3,600,000 + 120,000 + 3,456 ms, that is 1 h 2 min 3.456 s. The milliseconds
    // must survive the dialog unchanged.
    const double time = celldlg_test::kDataTime + 3723456.0; // 11:02:03.456
    EditImgDlg dlg(QStringLiteral("old"), time, QStringLiteral("Edit Data"), nullptr);
    BoxSeen seen;
    bool stayedOpen = false;
    modaltest::RunModalSteps<EditImgDlg>(dlg, [&](EditImgDlg& shown) {
        EXPECT_EQ(shown.windowTitle(), QStringLiteral("Edit Data"));
        auto* name = modaltest::Item<QLineEdit>(&shown, EditImgDlg::IDC_NAME);
        // The old name is selected on opening, so typing replaces it.
        EXPECT_EQ(name->selectedText(), QStringLiteral("old"));
        name->setText(QString());
        // The answer to the warning is prepared before OK is pressed, because the box blocks
        // inside that press.
        modaltest::AnswerNextBox(seen, &shown);
        modaltest::PressOk(&shown);
        // The state is recorded between the two presses: the first, with an empty name, must leave
        // the dialog open, and the second closes it.
        stayedOpen = shown.isVisible();
        SaveScreen(QStringLiteral("edit-image"), &shown);
        name->setText(QStringLiteral("new name"));
        modaltest::PressOk(&shown);
    });
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(seen.text, QStringLiteral("Please enter name"));
    EXPECT_EQ(seen.caption, QStringLiteral("Warning"));
    EXPECT_EQ(seen.icon, QMessageBox::Warning);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(dlg.result(), platform::ui::IDOK);
    EXPECT_EQ(dlg.Name(), QStringLiteral("new name"));
    EXPECT_EQ(dlg.Time(), time);
}

// A picture whose name holds a folder separator fails alone; nothing is written for it.
TEST_F(CellImagePageTest, ExportOfSeveralPicturesRefusesANameThatLeavesTheFolder) {
    CDataCell* cell = ImageCell(QStringLiteral("I1"));
    for (const char* name : {"left", "a/b", "right"})
        StorePicture(cell, QString::fromLatin1(name));
    const QString folder = m_Dir.file(QStringLiteral("export"));
    // The subfolder "a" exists on purpose. Without it, writing "a/b.jpg" would fail by itself and
    // the test would not show that the name was refused.
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/a")));
    testsupport::RecordingShellLauncher launcher;
    ShowDialog({cell});
    // Row -1 clears the selection, and the export then covers the whole list.
    SelectListRow(List(), -1);
    BoxSeen seen;
    ModalSteps steps({[folder](QWidget* shown) {
                          auto* files = qobject_cast<QFileDialog*>(shown);
                          ASSERT_NE(files, nullptr);
                          files->setDirectory(folder);
                          // accept() is protected in QFileDialog but public in QDialog. The cast
                          // makes it callable, and as it is virtual the file dialog's own version
                          // still runs.
                          static_cast<QDialog*>(files)->accept();
                      },
                      RecordBox(seen)});
    ImagePage()->OnExport();
    QApplication::processEvents();
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(seen.text, QStringLiteral("An error occurred while exporting the images.."));
    EXPECT_EQ(seen.icon, QMessageBox::Warning);
    EXPECT_TRUE(launcher.calls.empty()) << "the folder is not opened";
    // The neighbours on both sides of the refused picture are written, so the failure does not end
    // the loop. Sorting by name gives the comparison a fixed order.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("left.jpg"), QStringLiteral("right.jpg")}));
    EXPECT_TRUE(QDir(folder + QStringLiteral("/a")).entryList(QDir::Files).isEmpty());
}

TEST_F(CellImagePageTest, AFileThatIsNoPictureIsReportedAloneAndSkippedAmongSeveral) {
    CDataCell* cell = ImageCell(QStringLiteral("I1"));
    // The suffix promises a picture but the content is text, so the refusal has to come from
    // decoding the file.
    const QString bad = MakeFile(QStringLiteral("bad.png"), 64, "not a picture ");
    MakePicture(QStringLiteral("good.png"), 30, 20);
    ShowDialog({cell});
    BoxSeen seen;
    // For a single file the edit dialog comes first and is accepted here; the failure box follows.
    Add({QStringLiteral("bad.png")}, {[](QWidget* shown) { modaltest::PressOk(shown); }, RecordBox(seen)});
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(seen.text, QStringLiteral("Failed to open file ") + bad);
    EXPECT_EQ(seen.caption, g_strCommon.Error);
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    EXPECT_TRUE(ImagePage()->Entries().empty());

    // Among several files the bad one is passed over without a box, so no step beyond the file
    // dialog is given.
    Add({QStringLiteral("bad.png"), QStringLiteral("good.png")});
    ASSERT_EQ(ImagePage()->Entries().size(), 1u);
    EXPECT_EQ(ImagePage()->Entries()[0].name, QStringLiteral("good"));
    EXPECT_EQ(Rows(List())[0][3], QStringLiteral("30x20 px"));
}

TEST_F(CellImagePageTest, ExportOfOnePictureWritesTheChosenFileAndShowsIt) {
    CDataCell* cell = ImageCell(QStringLiteral("I1"));
    StorePicture(cell, QStringLiteral("gear"), 40, 30);
    const QString folder = m_Dir.file(QStringLiteral("one"));
    ASSERT_TRUE(QDir().mkpath(folder));
    testsupport::RecordingShellLauncher launcher;
    ShowDialog({cell});
    SelectListRow(List(), 0);
    QString proposed;
    ModalSteps steps({[&](QWidget* shown) {
        auto* files = qobject_cast<QFileDialog*>(shown);
        ASSERT_NE(files, nullptr);
        // This is the object name of the name field in Qt's own file dialog. The proposed name is
        // read before the test replaces it.
        auto* edit = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        proposed = edit->text();
        files->setDirectory(folder);
        // The typed suffix picks the format. The reader checks below that the result really is a
        // PNG of the stored size.
        edit->setText(QStringLiteral("gear.png"));
        static_cast<QDialog*>(files)->accept();
    }});
    ImagePage()->OnExport();
    QApplication::processEvents();
    // Only the beginning is compared, so the proposed suffix is left open.
    EXPECT_TRUE(proposed.startsWith(QStringLiteral("gear"))) << proposed.toStdString();
    const QString written = folder + QStringLiteral("/gear.png");
    EXPECT_EQ(QImageReader(written).size(), QSize(40, 30));
    EXPECT_EQ(QImageReader(written).format(), QByteArray("png"));
    ASSERT_EQ(launcher.calls.size(), 1u);
    EXPECT_TRUE(launcher.calls[0].arguments.join(QLatin1Char(' ')).contains(QStringLiteral("gear.png")));
}

// The pictures stored in the cell, by name in their order.
std::vector<QString> PictureNames(const std::vector<ImageItemInfo>& pictures) {
    // The order of the list is kept, so comparing the result checks the sequence of the pictures
    // as well as their names.
    std::vector<QString> names;
    for (const ImageItemInfo& info : pictures)
        names.push_back(info.name);
    return names;
}

// A picture file gone before OK fails the save: the dialog stays open telling the changes were
// not saved, the file holds nothing of the save (the deletion neither), and OK with the picture
// back stores everything, a stored picture of each of the two cells left as it was.
TEST_F(CellImagePageTest, APictureFileGoneBeforeOkKeepsTheDialogOpenAndTheNextOkStoresAll) {
    CDataCell* first = ImageCell(QStringLiteral("I1"));
    CDataCell* second = ImageCell(QStringLiteral("I2"));
    StorePicture(first, QStringLiteral("a"));
    StorePicture(first, QStringLiteral("b"));
    StorePicture(second, QStringLiteral("c"));
    const std::vector<int32_t> ids{first->GetId(), second->GetId()};
    MakePicture(QStringLiteral("kept.png"), 40, 30);
    const QString gone = MakePicture(QStringLiteral("gone.png"), 50, 40);

    ShowDialog({first, second});
    // The rows are a, b and c, the first cell's pictures before the second's, so row 0 is "a".
    // After its deletion and two additions the list has 3 - 1 + 2 = 4 entries.
    SelectListRow(List(), 0);
    QTest::keyClick(List(), Qt::Key_Delete);
    Add({QStringLiteral("kept.png"), QStringLiteral("gone.png")});
    ASSERT_EQ(ImagePage()->Entries().size(), 4u);
    ASSERT_TRUE(QFile::remove(gone));

    // The cells with data but no evaluated state were evaluated again before the pictures failed.
    PressOkThatFails({first, second});
    // The page keeps what it holds for the next OK.
    SaveScreen(QStringLiteral("cell-images-not-saved"));
    QStringList shown;
    // With two cells shown the cell takes column 2 and the name moves to column 3.
    for (const QStringList& row : Rows(List()))
        shown << row[3];
    EXPECT_EQ(shown, QStringList({"b", "c", "kept", "gone"}));
    EXPECT_EQ(PictureNames(Stored(first)), (std::vector<QString>{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(PictureNames(Stored(second)), std::vector<QString>{QStringLiteral("c")});

    // The picture returns under the same path and with the same size as when it was added.
    MakePicture(QStringLiteral("gone.png"), 50, 40);
    PressOkThatSaves();
    const auto cells = ReopenWith(ids);
    // Both new pictures land in both cells, once each and after the stored ones. A remainder of
    // the failed save would show up here as a second "kept".
    EXPECT_EQ(PictureNames(Stored(cells[0])),
              (std::vector<QString>{QStringLiteral("b"), QStringLiteral("kept"), QStringLiteral("gone")}));
    EXPECT_EQ(PictureNames(Stored(cells[1])),
              (std::vector<QString>{QStringLiteral("c"), QStringLiteral("kept"), QStringLiteral("gone")}));
}

} // namespace
