// The "Files" page of file cells inside the real data cell dialog: its columns, attaching with
// the size limit, removing, opening in the folder, and the save that tries every entry.
#include "CellItemPagesSupport.h"
#include "controls/ListSelection.h"
#include "core/DateTimeText.h"
#include "core/ProgramFolders.h"
#include "core/texts/StrCommon.h"
#include "dialogs/cell/CellFileDlg.h"
#include "model/tree/TreePaths.h"

#include <QHeaderView>
#include <QUrl>

#include <gtest/gtest.h>

using namespace cellitems_test;
using modaltest::BoxSeen;
using modaltest::ModalSteps;

namespace {

// Collects what the database reports, as its log would.
class RecordingSink : public IDbError {
public:
    void OutputText(const QString& text) override { texts << text; }
    QStringList texts;
};

class CellFilePageTest : public CellItemsFixture {
protected:
    CellFileDlg* FilePage() const { return Page<CellFileDlg>(CellPageKind::File); }
    CellItemsList* List() const { return FilePage()->GetList(); }
    // Stores a file item named `name` with the bytes in the cell; its id.
    int32_t StoreFile(CDataCell* cell, const QString& name, const QByteArray& bytes) {
        // The size passed is the length of the bytes themselves, so the source file holds exactly
        // them and a test can later compare the content read back.
        const QString source = MakeFile(QStringLiteral("source.bin"), bytes.size(), bytes);
        FileItemInfo info;
        info.itemId = 0;
        // The shared test time goes in here so that the date column can be checked against a known
        // value.
        info.time = celldlg_test::kDataTime;
        info.name = name;
        // AddFileItem writes the id of the new row back into info. That is why info is not const
        // and why its itemId is read after this call, not before.
        EXPECT_TRUE(cell->AddFileItem(info, source));
        // With the source gone, whatever a test reads later must come from the database. The next
        // call also writes source.bin afresh.
        QFile::remove(source);
        return info.itemId;
    }
    std::vector<FileItemInfo> StoredFiles(CDataCell* cell) const {
        std::vector<FileItemInfo> files;
        // A null cell fails the expectation here instead of being dereferenced, and the caller
        // gets an empty list.
        EXPECT_TRUE(cell && cell->LoadFileInfoList(files));
        return files;
    }
    // Chooses the files of the test's folder through the page's Add, answering what shows.
    void Add(const QStringList& names, std::vector<std::function<void(QWidget*)>> more = {}) {
        // The steps run in the order in which the windows appear: first the file dialog, then what
        // the caller expects after it, such as an error box.
        std::vector<std::function<void(QWidget*)>> steps{ChooseFiles(m_Dir.path(), names)};
        for (auto& step : more)
            steps.push_back(std::move(step));
        // The driver must exist before OnAdd, because OnAdd returns only after its modal windows
        // have been answered.
        ModalSteps driver(steps);
        FilePage()->OnAdd();
        QApplication::processEvents();
        // A window that was expected but did not show leaves done below the number of steps, so a
        // missing box fails the test too.
        EXPECT_EQ(driver.done, steps.size());
    }
    void SelectAll() {
        // The shortcut is meant for the list, so the list gets the focus before the key is sent.
        List()->setFocus();
        QTest::keyClick(List(), Qt::Key_A, Qt::ControlModifier);
    }
};

TEST_F(CellFilePageTest, ColumnsShareTheListWidthByTheNumberOfCells) {
    CDataCell* first = Stored(32);
    CDataCell* second = AddCell(P1(), 32, QStringLiteral("F2"));
    StoreFile(first, QStringLiteral("a.txt"), "alpha");
    StoreFile(second, QStringLiteral("b.txt"), "beta");

    ShowDialog({first});
    ASSERT_NE(FilePage(), nullptr);
    const int width = List()->width();
    ASSERT_EQ(List()->model()->columnCount(), 2);
    // Ten pixels are held back and the rest is divided as integers. A list 410 wide gives 200 to
    // both columns here and 133 to the three columns of the second dialog below.
    EXPECT_EQ(List()->columnWidth(0), (width - 10) / 2);
    EXPECT_EQ(List()->columnWidth(1), (width - 10) / 2);
    EXPECT_EQ(List()->model()->headerData(0, Qt::Horizontal).toString(), g_strCommon.DateTime);
    EXPECT_TRUE(FilePage()->GetDlgItem(CellFileDlg::IDC_EXPORT)->isHidden());
    EXPECT_EQ(FilePage()->GetDlgItem(CellFileDlg::IDC_OPEN)->property("text").toString(),
              QStringLiteral("Open"));

    // A second cell brings in a third column with the path of the owning cell. The width measured
    // in the first dialog is used again below, so the list must be equally wide in both.
    ShowDialog({first, second});
    ASSERT_EQ(List()->model()->columnCount(), 3);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(List()->columnWidth(c), (width - 10) / 3);
    const auto rows = Rows(List());
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][1], QStringLiteral("a.txt"));
    EXPECT_EQ(rows[0][2], GetTreeItemPath(first, false));
    EXPECT_EQ(rows[1][2], GetTreeItemPath(second, false));
    EXPECT_EQ(rows[0][0], FormatMsDate(celldlg_test::kDataTime));
    const QImage picture = SaveScreen(QStringLiteral("cell-files"));
    // Striped rows: the first in the alternate-row colour, the second in the background.
    EXPECT_EQ(CellPixel(picture, List(), 0, 1), g_FixedGdiSet.clrLightYellow);
    EXPECT_EQ(CellPixel(picture, List(), 1, 1), g_FixedGdiSet.clrWhite);
}

TEST_F(CellFilePageTest, AFileOfOneHundredMillionBytesIsAttachedAndOneByteMoreRefused) {
    // The limit is decimal and inclusive: 100,000,000 bytes pass and 100,000,001 do not, so the
    // "100 MB" of the message counts 1,000,000 bytes to the megabyte, not 1,048,576.
    MakeFile(QStringLiteral("limit.bin"), 100000000);
    MakeFile(QStringLiteral("over.bin"), 100000001);
    ShowDialog({Stored(32)});
    BoxSeen seen;
    // The acceptable file comes first and the refused one second. One box is expected, and
    // refusing over.bin must not drop limit.bin.
    Add({QStringLiteral("limit.bin"), QStringLiteral("over.bin")}, {RecordBox(seen)});
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.text, QStringLiteral("File 'over.bin' is too big maximum size is 100 MB"));
    EXPECT_EQ(seen.caption, g_strCommon.Error);
    EXPECT_EQ(seen.icon, QMessageBox::NoIcon);
    ASSERT_EQ(FilePage()->Entries().size(), 1u);
    EXPECT_EQ(FilePage()->Entries()[0].info.name, QStringLiteral("limit.bin"));
    // A file attached in the dialog is marked with changed = 1 before anything has been saved.
    EXPECT_EQ(FilePage()->Entries()[0].changed, 1);
}

TEST_F(CellFilePageTest, ThreeFilesGoToTheFirstCellAndOnlyTheRemovedStoredOneIsDeleted) {
    CDataCell* first = Stored(32);
    CDataCell* second = AddCell(P1(), 32, QStringLiteral("F2"));
    // Both stored files belong to the second cell. The attachments going to the first cell
    // therefore cannot be explained by the cell that already has files.
    const int32_t kept = StoreFile(second, QStringLiteral("kept.txt"), "kept");
    const int32_t gone = StoreFile(second, QStringLiteral("gone.txt"), "gone");
    ASSERT_GT(gone, 0);
    for (const char* name : {"1.txt", "2.txt", "3.txt", "dropped.txt"})
        MakeFile(QString::fromLatin1(name), 10, name);
    // Ids are kept instead of pointers, since after the reopening the cells are the new ones that
    // ReopenWith returns.
    const std::vector<int32_t> ids{first->GetId(), second->GetId()};

    ShowDialog({first, second});
    Add({QStringLiteral("1.txt"), QStringLiteral("2.txt"), QStringLiteral("3.txt")});
    Add({QStringLiteral("dropped.txt")});
    // This is a copy, so the checks below read the state before the removal. Entries 0 and 1 are
    // kept.txt and gone.txt, 2 to 4 are 1.txt to 3.txt, and 5 is dropped.txt.
    auto entries = FilePage()->Entries();
    ASSERT_EQ(entries.size(), 6u);
    for (size_t i = 2; i < 6; ++i)
        EXPECT_EQ(entries[i].cell, first) << i;
    EXPECT_EQ(entries[2].info.name, QStringLiteral("1.txt"));
    EXPECT_EQ(entries[4].info.name, QStringLiteral("3.txt"));

    // The stored "gone.txt" (row 1) and the attached "dropped.txt" (row 5) are removed.
    SelectListRow(List(), 1);
    // SelectListItem adds row 5 to the selection that SelectListRow made. With two rows selected
    // Delete is available, but Open is not.
    SelectListItem(List(), 5);
    EXPECT_TRUE(FilePage()->GetDlgItem(CellFileDlg::IDC_DELETE)->isEnabled());
    EXPECT_FALSE(FilePage()->GetDlgItem(CellFileDlg::IDC_OPEN)->isEnabled());
    QTest::keyClick(List(), Qt::Key_Delete);
    ASSERT_EQ(FilePage()->Entries().size(), 4u);
    // Six entries minus two leave four, yet one deletion is queued: dropped.txt was not in the
    // database, so leaving the list is enough for it.
    ASSERT_EQ(FilePage()->DeleteList().size(), 1u);
    EXPECT_EQ(FilePage()->DeleteList()[0].info.itemId, gone);
    PressOk();

    const auto cells = ReopenWith(ids);
    std::vector<QString> names;
    for (const FileItemInfo& info : StoredFiles(cells[0]))
        names.push_back(info.name);
    EXPECT_EQ(names, (std::vector<QString>{QStringLiteral("1.txt"), QStringLiteral("2.txt"),
                                           QStringLiteral("3.txt")}));
    const auto others = StoredFiles(cells[1]);
    ASSERT_EQ(others.size(), 1u);
    // The same id shows that the untouched file kept its row and was not stored anew by the save.
    EXPECT_EQ(others[0].itemId, kept);
}

TEST_F(CellFilePageTest, CtrlAAndDeleteEmptyTheList) {
    CDataCell* cell = Stored(32);
    StoreFile(cell, QStringLiteral("a.txt"), "a");
    StoreFile(cell, QStringLiteral("b.txt"), "b");
    ShowDialog({cell});
    ASSERT_EQ(FilePage()->Entries().size(), 2u);
    SelectAll();
    // Both rows must be selected before the key is sent, or an emptied list would say nothing
    // about deleting several at once.
    EXPECT_EQ(List()->SelectedRows(), (std::vector<int>{0, 1}));
    QTest::keyClick(List(), Qt::Key_Delete);
    EXPECT_TRUE(FilePage()->Entries().empty());
    EXPECT_EQ(List()->model()->rowCount(), 0);
    // An empty list has no selection to act on, so the button goes back to disabled.
    EXPECT_FALSE(FilePage()->GetDlgItem(CellFileDlg::IDC_DELETE)->isEnabled());
}

TEST_F(CellFilePageTest, OpenWritesAStoredFileIntoTheTemporaryFolderAndShowsItSelected) {
    CDataCell* cell = Stored(32);
    StoreFile(cell, QStringLiteral("report.txt"), "stored bytes");
    const QString target = QDir(GetTempFolder()).filePath(QStringLiteral("report.txt"));
    QDir().mkpath(GetTempFolder());
    {
        // The old file is 41 bytes long and the stored one 12. If opening wrote over it without
        // truncating, 29 old bytes would remain and the comparison below would fail. The block
        // closes the file, which flushes it, before the page writes there.
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an older and longer file of the same name");
    }
    // The launcher must be in place before OnOpen, since its recorded calls are what the test
    // examines.
    testsupport::RecordingShellLauncher launcher;
    ShowDialog({cell});
    SelectListRow(List(), 0);
    EXPECT_TRUE(FilePage()->GetDlgItem(CellFileDlg::IDC_OPEN)->isEnabled());
    FilePage()->OnOpen();

    QFile written(target);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("stored bytes"));
    // The path is compared in its encoded form, in which a space becomes %20. Joining the
    // arguments keeps the check independent of which one carries the address.
    const QString uri =
        QString::fromUtf8(QUrl::fromLocalFile(QFileInfo(target).absoluteFilePath()).toEncoded());
    // This has to be an ASSERT: front() of an empty container is undefined.
    ASSERT_FALSE(launcher.calls.empty());
    EXPECT_TRUE(launcher.calls.front().arguments.join(QLatin1Char(' ')).contains(uri))
        << launcher.calls.front().arguments.join(QLatin1Char(' ')).toStdString();
}

// A name from the database is used only by its file-name part.
TEST_F(CellFilePageTest, OpenKeepsAStoredNameWithFoldersInsideTheTemporaryFolder) {
    CDataCell* cell = Stored(32);
    StoreFile(cell, QStringLiteral("../x.txt"), "escaped?");
    StoreFile(cell, QStringLiteral("sub/.."), "nothing");
    const QString temp = GetTempFolder();
    QDir().mkpath(temp);
    const QString outside = QDir(temp).absoluteFilePath(QStringLiteral("../x.txt"));
    // Leftovers of an earlier run would falsify both existence checks below, so the two possible
    // targets are cleared first.
    QFile::remove(outside);
    QFile::remove(QDir(temp).filePath(QStringLiteral("x.txt")));

    testsupport::RecordingShellLauncher launcher;
    ShowDialog({cell});
    SelectListRow(List(), 0);
    FilePage()->OnOpen();
    EXPECT_TRUE(QFile::exists(QDir(temp).filePath(QStringLiteral("x.txt"))));
    EXPECT_FALSE(QFile::exists(outside));
    EXPECT_EQ(launcher.calls.size(), 1u);

    // The last part of "sub/.." is "..", which SafeItemFileName turns into an empty string. OnOpen
    // then stops before the launcher, and the count stays at the one call from the first row.
    SelectListRow(List(), 1);
    FilePage()->OnOpen();
    EXPECT_EQ(launcher.calls.size(), 1u) << "a name without a file-name part opens nothing";

    // Backslashes separate folders here as well, whatever the platform, so a name with Windows
    // separators is reduced to its last part.
    EXPECT_EQ(SafeItemFileName(QStringLiteral("a\\b\\c.txt")), QStringLiteral("c.txt"));
    EXPECT_EQ(SafeItemFileName(QStringLiteral("..")), QString());
    EXPECT_EQ(SafeItemFileName(QStringLiteral("dir/")), QString());
}

// A file gone since it was chosen fails alone: the other attachments are still stored.
TEST_F(CellFilePageTest, SaveTriesEveryAttachmentAndReportsTheMissingFile) {
    RecordingSink sink;
    // The database is opened again with the sink attached so that its reports land there, and the
    // cell in use is the one of that database.
    CDataCell* cell = ReopenWith({Stored(32)->GetId()}, &sink).front();
    for (const char* name : {"one.txt", "two.txt", "three.txt"})
        MakeFile(QString::fromLatin1(name), 5, name);
    ShowDialog({cell});
    Add({QStringLiteral("one.txt"), QStringLiteral("two.txt"), QStringLiteral("three.txt")});
    const QString missing = m_Dir.file(QStringLiteral("two.txt"));
    // The file disappears after it was attached, so the page still lists it and the failure comes
    // up during Save.
    ASSERT_TRUE(QFile::remove(missing));

    // Zero means that something failed, not that nothing was stored: called directly on the page,
    // Save leaves one.txt and three.txt in the database. When the same failure happens through OK,
    // as in the next test, nothing of the save remains.
    EXPECT_EQ(FilePage()->Save(), 0);
    EXPECT_TRUE(sink.texts.join(QLatin1Char('\n')).contains(missing))
        << sink.texts.join(QLatin1Char('\n')).toStdString();
    std::vector<QString> names;
    for (const FileItemInfo& info : StoredFiles(cell))
        names.push_back(info.name);
    EXPECT_EQ(names, (std::vector<QString>{QStringLiteral("one.txt"), QStringLiteral("three.txt")}));
}

// A file gone before OK fails the save: the dialog stays open telling the changes were not
// saved, the database holds nothing of the save (the removal neither), and OK with the file back
// attaches each file once and removes the stored one.
TEST_F(CellFilePageTest, AFileGoneBeforeOkKeepsTheDialogOpenAndTheNextOkAttachesEachOnce) {
    CDataCell* cell = Stored(32);
    const int32_t id = cell->GetId();
    StoreFile(cell, QStringLiteral("stored.txt"), "stored");
    MakeFile(QStringLiteral("one.txt"), 3, "one");
    const QString gone = MakeFile(QStringLiteral("two.txt"), 3, "two");
    ShowDialog({cell});
    SelectListRow(List(), 0);
    // The deletion is only queued at this point; the check after the failed OK still finds
    // stored.txt in the database.
    QTest::keyClick(List(), Qt::Key_Delete);
    Add({QStringLiteral("one.txt"), QStringLiteral("two.txt")});
    ASSERT_TRUE(QFile::remove(gone));

    // The cell with data but no evaluated state was evaluated again before the files failed.
    PressOkThatFails({cell});
    // The page keeps what it holds for the next OK.
    SaveScreen(QStringLiteral("cell-files-not-saved"));
    QStringList shown;
    for (const QStringList& row : Rows(List()))
        shown << row[1];
    EXPECT_EQ(shown, QStringList({"one.txt", "two.txt"}));
    std::vector<QString> names;
    for (const FileItemInfo& info : StoredFiles(cell))
        names.push_back(info.name);
    EXPECT_EQ(names, std::vector<QString>{QStringLiteral("stored.txt")});

    // The file returns under the same path, which is what the waiting entry refers to.
    MakeFile(QStringLiteral("two.txt"), 3, "two");
    PressOkThatSaves();
    names.clear();
    for (const FileItemInfo& info : StoredFiles(ReopenWith({id}).front()))
        names.push_back(info.name);
    // Had the failed save left one.txt behind, it would appear twice here.
    EXPECT_EQ(names, (std::vector<QString>{QStringLiteral("one.txt"), QStringLiteral("two.txt")}));
}

} // namespace
