// The balancing page inside the data cell dialog: the stored balancer files of the selected
// cells, adding a file through the file dialog, deleting entries, and what the save thread
// writes (read back after reopening, database calls counted).
#include "dialogs/cell/CellBalanceDlg.h"
#include "../analyser/BalancingImages.h"
#include "CellSaveTestSupport.h"
#include "analyser/project/ProjectBalancer.h"
#include "controls/GraphStyleSet.h"
#include "controls/ZebraList.h"
#include "core/DateTimeText.h"
#include "core/FileUtils.h"
#include "core/texts/StrDb.h"
#include "model/cells/DataCellTypes.h"
#include "platform/WinTime.h"
#include "support/ScopedFileSizeLimit.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTreeWidget>

namespace {

using namespace celldlg_test;
using namespace cellsave_test;

// The database with its binary-item calls counted.
class CountingDb : public DB_SQLite {
public:
    using DB_SQLite::DB_SQLite;
    // The call is counted before it is passed on, so a save that fails counts as well.
    bool SaveCellBinaryItem(int cellId, CellBinaryRec& item) override {
        ++saves;
        return DB_SQLite::SaveCellBinaryItem(cellId, item);
    }
    bool DeleteCellBinaryItem(int itemId) override {
        ++deletes;
        return DB_SQLite::DeleteCellBinaryItem(itemId);
    }
    // Atomic because the saving runs on another thread than the test that reads the counters.
    std::atomic<int> saves{0};
    std::atomic<int> deletes{0};
};

// A one-plane balancing project of the version (3 to 5 load; 6 is refused with 3).
QByteArray ProjectImage(uint32_t version) {
    // The version fills the first four bytes and nothing else depends on it, so images 5 and 6
    // differ only there and a refusal of 6 rests on the version alone.
    k220::BalancingData data;
    data.planeConfig = 0;
    data.bal5 = 25.0;
    analysertest::Bytes b;
    b.u32(version).raw(analysertest::BalancingDataBlock(data));
    b.u32(5).u8(0);
    k220::BalancingRun run;
    run.values[0] = 2.0;
    run.values[2] = 1500.0;
    b.raw(analysertest::BalancingRunBlock(run));
    return b.b;
}

// The base fixture opens a plain database; this one opens the same file again as a CountingDb.
// Tests then store files, show the dialog, work the page and press OK, and reopen the file to see
// what was really written.
class CellBalanceDlgTest : public CellDlgFixture {
protected:
    void SetUp() override {
        CellDlgFixture::SetUp();
        g_FixedGdiSet.Init(); // the stripes' colours, as the program sets them at start
        // Registered before any dialog is shown, so that the dialog can make the real balancing
        // page.
        RegisterCellDlgPage(CellPageKind::Balance, CreateCellBalancePage);
        OpenCounting();
    }
    void OpenCounting() {
        Close();
        // The unique_ptr below hands the database to m_Db, and counting is just a second pointer
        // to it. It is good only until that database is closed, so tests read the counters before
        // Reopen.
        auto* db = new CountingDb(QStringLiteral("Cells"), &m_Sink);
        counting = db;
        testdb::OpenFile(m_Db, std::unique_ptr<DB_SQLite>(db), m_Path);
    }
    CDataCellBalancing* Balancing(const QString& name) {
        // Gives null if the cell made is of another class.
        return dynamic_cast<CDataCellBalancing*>(AddCell(P1(), 21, name));
    }
    static void StoreFile(CDataCell* cell, const QString& note, int day) {
        // The day is the only part of the time that differs, which gives each stored file its own
        // time.
        SYSTEMTIME st{};
        st.wYear = 2024;
        st.wMonth = 5;
        st.wDay = WORD(day);
        st.wHour = 8;
        // Three bytes are no balancing project. Tests that only list or delete stored files do not
        // need one, and the cell stores the bytes without the page's check.
        const uint8_t bytes[] = {1, 2, 3};
        ASSERT_TRUE(cell->SaveBalancingFile(st, note, 2, 1, bytes, 3));
    }
    static std::vector<BalancingFileInfo> Files(CDataCell* cell) {
        std::vector<BalancingFileInfo> files;
        EXPECT_TRUE(cell->ListBalancingFiles(files));
        return files;
    }
    CellBalanceDlg* Page(CDataCellDlg& dlg) {
        // Null when the dialog has no such page, so each test asserts the result first.
        return dynamic_cast<CellBalanceDlg*>(dlg.GetPage(CellPageKind::Balance));
    }
    static QStringList Rows(CellBalanceDlg* page) {
        QStringList rows;
        QTreeWidget* list = page->GetList();
        // A row reads "time | note", which lets tests compare both columns as one text.
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            rows << list->topLevelItem(i)->text(0) + " | " + list->topLevelItem(i)->text(1);
        return rows;
    }
    QString WriteFile(const QString& name, const QByteArray& bytes) {
        const QString path = m_Dir.file(name);
        // The file is closed when this object goes out of scope on return, so the bytes are
        // written out before the caller uses the path.
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // Add with the file dialog answered by the path; the message box after it, when asked.
    static void AddThroughDialog(CellBalanceDlg* page, const QString& path,
                                 modaltest::BoxSeen* box = nullptr) {
        // OnAdd waits inside the file dialog, so the answer must be set up before it is called.
        modaltest::WhenModal([path, box](QWidget* shown) {
            auto* files = qobject_cast<QFileDialog*>(shown);
            if (!files)
                return;
            files->setDirectory(QFileInfo(path).absolutePath());
            // The name goes in through the line edit of Qt's own file dialog, found by its object
            // name; a native dialog would have no such child.
            files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QFileInfo(path).fileName());
            // Set up before accepting, because the page shows its message from within OnAdd as
            // soon as the file dialog has closed.
            if (box)
                modaltest::AnswerNextBox(*box, files);
            // QFileDialog::accept is protected. The call through the public base still reaches it,
            // as the function is virtual.
            static_cast<QDialog*>(files)->accept();
        });
        page->OnAdd();
        QApplication::processEvents();
    }
    static QString TimeText(const QString& path) {
        FILETIME ft{};
        EXPECT_TRUE(GetFileLastWriteTime(path, ft));
        // The file's time goes to the SQL form and back before formatting, so it loses the same
        // precision as a time that was stored.
        return FormatFileTime(SqlTimestampToFileTime(FileTimeToSqlTimestamp(platform::FileTimeToTicks(ft))));
    }

    CountingDb* counting = nullptr;
    RecordingPages pages{log, {CellPageKind::Balance}};
    PumpingRunner runner;
};

TEST_F(CellBalanceDlgTest, TwoCellsListBothAndNoCommandIsShown) {
    CDataCellBalancing* a = Balancing("BalA");
    CDataCellBalancing* b = Balancing("BalB");
    StoreFile(a, "first.bal", 2);
    StoreFile(a, "second.bal", 3);
    StoreFile(b, "third.bal", 4);
    auto dlg = Show({a, b});
    CellBalanceDlg* page = Page(*dlg);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Tabs(*dlg).front(), "Balancing");
    // The rows follow the order of the cells: two files of the first, then one of the second.
    const QStringList rows = Rows(page);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_TRUE(rows[0].endsWith(" | first.bal"));
    EXPECT_TRUE(rows[2].endsWith(" | third.bal"));
    EXPECT_EQ(page->GetList()->topLevelItem(0)->text(0),
              FormatFileTime(SqlTimestampToFileTime(Files(a).front().Time)));
    // With two cells selected neither command is offered, and selecting a row below does not bring
    // Delete back.
    EXPECT_FALSE(page->AddButton()->isVisible());
    EXPECT_FALSE(page->DeleteButton()->isVisible());
    page->GetList()->topLevelItem(1)->setSelected(true);
    QApplication::processEvents();
    EXPECT_FALSE(page->DeleteButton()->isVisible());

    const QImage picture = dlg->grab().toImage();
    graphwnd_test::SaveArtefact(picture, QStringLiteral("cell-balancing.png"));
    // Striped rows: the first and the third in the light stripe; the selected second not.
    QTreeWidget* list = page->GetList();
    const QPoint origin = list->viewport()->mapTo(dlg.get(), QPoint(0, 0));
    const auto rowColour = [&](int row) {
        // The item's rectangle counts from the list's viewport and the picture from the dialog's
        // corner, hence the origin in the next line.
        const QRect r = list->visualItemRect(list->topLevelItem(row));
        return picture.pixelColor(origin + QPoint(r.left() + 240, r.center().y()));
    };
    EXPECT_EQ(rowColour(0).rgb(), QColor(g_FixedGdiSet.clrLightYellow).rgb());
    EXPECT_EQ(rowColour(2).rgb(), QColor(g_FixedGdiSet.clrLightYellow).rgb());
    EXPECT_NE(rowColour(1).rgb(), rowColour(0).rgb()); // selected
}

TEST_F(CellBalanceDlgTest, CellWithoutItemsShowsAnEmptyListAndSavesOne) {
    CDataCellBalancing* a = Balancing("BalA");
    auto dlg = Show({a});
    CellBalanceDlg* page = Page(*dlg);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(Rows(page).isEmpty());
    // Save is called directly, without OK. With nothing added or deleted it reports success as 1
    // and makes no binary-item call to the database.
    EXPECT_EQ(page->Save(), 1);
    EXPECT_EQ(counting->saves + counting->deletes, 0);
}

TEST_F(CellBalanceDlgTest, AddRefusesOtherFilesAndListsBalancerFiles) {
    CDataCellBalancing* a = Balancing("BalA");
    const int32_t id = a->GetId();
    // Version 6 is one above the newest that loads and version 5 is that newest, so the pair tests
    // both sides of the limit.
    const QString wrong = WriteFile("newer.bal", ProjectImage(6));
    const QString good = WriteFile("rotor.bal", ProjectImage(5));
    auto dlg = Show({a});
    CellBalanceDlg* page = Page(*dlg);
    ASSERT_NE(page, nullptr);

    modaltest::BoxSeen seen;
    AddThroughDialog(page, wrong, &seen);
    QApplication::processEvents();
    EXPECT_TRUE(seen.shown);
    // The message has two lines, the path between "## " and a blank, then the reason ending in the
    // error code.
    const QStringList lines = seen.text.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], "## " + wrong + " ");
    EXPECT_TRUE(lines[1].endsWith("(err:3)")) << lines[1].toStdString();
    EXPECT_EQ(seen.caption, "Error");
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    // A refused file leaves no row behind, so the next addition is the only one listed.
    EXPECT_TRUE(Rows(page).isEmpty());

    AddThroughDialog(page, good);
    EXPECT_EQ(Rows(page), QStringList{TimeText(good) + " | rotor.bal"});
    ASSERT_EQ(page->AddedEntries().size(), 1u);
    // The size is that of the whole file as read from disk.
    EXPECT_EQ(page->AddedEntries().front().info.Size, ProjectImage(5).size());

    PressOk(*dlg);
    // The dialog goes before Reopen, which closes the database its cells came from. From here on
    // the cell is looked up by id, because the old pointer is no longer good.
    dlg.reset();
    Reopen();
    CDataCell* back = Db()->FindCell(id);
    ASSERT_NE(back, nullptr);
    const auto files = Files(back);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].Note, "rotor.bal");
    EXPECT_EQ(files[0].Instrument, 2);
    EXPECT_EQ(files[0].DataFormat, 1);
    // The stored time is the file's last write time, not the moment it was added.
    EXPECT_EQ(FormatFileTime(SqlTimestampToFileTime(files[0].Time)), TimeText(good));
}

TEST_F(CellBalanceDlgTest, DeletingAnAddedEntryCallsNoDatabaseAndStoredOnesAreDeleted) {
    CDataCellBalancing* a = Balancing("BalA");
    const int32_t id = a->GetId();
    StoreFile(a, "old.bal", 2);
    StoreFile(a, "kept.bal", 3);
    const QString good = WriteFile("rotor.bal", ProjectImage(5));
    auto dlg = Show({a});
    CellBalanceDlg* page = Page(*dlg);
    ASSERT_NE(page, nullptr);
    AddThroughDialog(page, good);
    ASSERT_EQ(Rows(page).size(), 3);
    // The added row and the first stored one.
    page->GetList()->topLevelItem(2)->setSelected(true);
    // Row 0 is stored and row 2 only added, so one OnDelete has to handle both kinds together.
    page->GetList()->topLevelItem(0)->setSelected(true);
    page->OnDelete();
    EXPECT_EQ(Rows(page).size(), 1);
    EXPECT_TRUE(page->GetList()->selectedItems().isEmpty());
    EXPECT_FALSE(page->DeleteButton()->isEnabled());
    // The added entry is simply forgotten; only the stored one is left for OK to delete.
    EXPECT_TRUE(page->AddedEntries().empty());
    // Set to zero here so that storing the two files above does not count.
    counting->saves = 0;
    counting->deletes = 0;
    PressOk(*dlg);
    // The added file was dropped before OK, so nothing is saved, and the one stored file costs one
    // deletion.
    EXPECT_EQ(counting->saves, 0);
    EXPECT_EQ(counting->deletes, 1);
    dlg.reset();
    Reopen();
    const auto files = Files(Db()->FindCell(id));
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].Note, "kept.bal");
}

TEST_F(CellBalanceDlgTest, AnAdditionWhoseFileWentShowsTheReadingErrorAndTheOthersAreStored) {
    CDataCellBalancing* a = Balancing("BalA");
    const int32_t id = a->GetId();
    const QString gone = WriteFile("gone.bal", ProjectImage(5));
    // Version 4, an older one that loads as well.
    const QString good = WriteFile("rotor.bal", ProjectImage(4));
    auto dlg = Show({a});
    CellBalanceDlg* page = Page(*dlg);
    ASSERT_NE(page, nullptr);
    AddThroughDialog(page, gone);
    AddThroughDialog(page, good);
    ASSERT_EQ(Rows(page).size(), 2);
    // Both files passed the check when they were added. Removing one now shows that OK reads the
    // files again instead of keeping their bytes from then.
    ASSERT_TRUE(QFile::remove(gone));
    modaltest::BoxSeen seen;
    modaltest::AnswerNextBox(seen, dlg.get());
    PressOk(*dlg);
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(seen.text, "Eror reading file " + gone);
    EXPECT_EQ(seen.caption, "Error");
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    dlg.reset();
    Reopen();
    const auto files = Files(Db()->FindCell(id));
    // The failed file does not stop the save: the one listed after it is stored all the same.
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].Note, "rotor.bal");
}

// A deletion the file refuses (the disk is full) keeps the dialog open with the entry still to be
// deleted; OK with room again deletes it.
TEST_F(CellBalanceDlgTest, ADeletionTheFileRefusesStaysListedForTheNextOk) {
    CDataCellBalancing* a = Balancing("BalA");
    const int32_t id = a->GetId();
    StoreFile(a, "old.bal", 2);
    StoreFile(a, "kept.bal", 3);
    auto dlg = Show({a});
    CellBalanceDlg* page = Page(*dlg);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(Rows(page).size(), 2);
    page->GetList()->topLevelItem(0)->setSelected(true);
    // Nothing is deleted in the database yet; the entry waits in DeletedEntries for OK.
    page->OnDelete();
    modaltest::BoxSeen box;
    {
        // The limit makes the database's writes fail and lasts only to the end of this block, so
        // the second OK below can write again.
        testsupport::ScopedFileSizeLimit full(1024);
        modaltest::AnswerNextBox(box, dlg.get());
        PressOk(*dlg);
    }
    EXPECT_TRUE(box.shown);
    EXPECT_EQ(box.text, QString(g_strDb.ChangesNotSaved));
    EXPECT_TRUE(dlg->isVisible());
    // After the failure the entry is still waiting, so the next OK tries it again without the user
    // selecting it anew.
    ASSERT_EQ(page->DeletedEntries().size(), 1u);
    EXPECT_EQ(page->DeletedEntries()[0].info.Note, "old.bal");
    PressOk(*dlg);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), platform::ui::IDOK);
    dlg.reset();
    Reopen();
    // Read from the reopened file: the second OK removed the one entry and left the other alone.
    const auto files = Files(Db()->FindCell(id));
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].Note, "kept.bal");
}

} // namespace
