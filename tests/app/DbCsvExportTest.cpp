// The database window's CSV export on the plant: the folders and files it writes, the settings
// dialog answered through its controls.
#include "BulkCommandTestSupport.h"

#include "core/texts/StrExpImp.h"
#include "model/cells/csv/CsvExportFrame.h"
#include "model/cells/csv/CsvExportNames.h"
#include "support/RecordingShellLauncher.h"

#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QRadioButton>

using namespace bulktest;
using namespace cmdtest;
using namespace modaltest;
using namespace treetest;

namespace {

// The export settings: all data of the kinds, into the folder.
Answerer::Step ExportAll(const QString& folder, bool statics, bool dynamics) {
    // Copies the folder and the flags, because the step runs when the dialog is open, long after
    // this function has returned.
    return [=](QWidget* modal) {
        Item<QRadioButton>(modal, 1265)->setChecked(true);
        Item<QCheckBox>(modal, 1847)->setChecked(statics);
        Item<QCheckBox>(modal, 1482)->setChecked(dynamics);
        Item<QLineEdit>(modal, 1703)->setText(folder);
        PressOk(modal);
    };
}

// Every file below the folder, relative to it, sorted.
QStringList FilesBelow(const QString& folder) {
    // QDirIterator promises no order, so the list is sorted to be comparable. Only files are
    // listed: a tree of empty folders gives an empty list.
    QStringList files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

// The folder name the tests expect for a tree item, such as "Exp (12)" for id 12. The name goes in
// unchanged, so this fits only items whose name is already a valid folder name.
QString Level(const I_DB_TreeItem* item) {
    return QStringLiteral("%1 (%2)").arg(item->GetName()).arg(item->GetId());
}

// Adds a point with three cells of which only Wide holds values, so a count of 1 shows that cells
// without data were passed over. Tests call Export and then look at the message boxes, the dialog
// count and the files below target.
class DbCsvExportTest : public TreeWindowTest<CommandChild> {
protected:
    void SetUp() override {
        TreeWindowTest<CommandChild>::SetUp();
        point = plant.AddBranch(plant.press, BRANCH_POINT_1D, QStringLiteral("Exp"));
        wide = plant.AddCell(point, 1, QStringLiteral("Wide"));
        plant.StoreValues(wide, 2);
        plant.AddCell(point, 7, QStringLiteral("EmptySpec"));
        plant.AddCell(point, 25, QStringLiteral("Text"));
        // The branch and cells were added behind the tree's back, so its rows are read again
        // before they are expanded and selected.
        tree->ReloadRows();
        ExpandAll();
        target = plant.folder.file(QStringLiteral("out"));
        QDir().mkpath(target);
    }
    // Results are copied to the members because the Answerer ends with this call; each export
    // overwrites those of the one before. When the command stops before its dialog, the step stays
    // unused and dialogs is 0.
    void Export(std::vector<I_DB_TreeItem*> items, bool statics = true, bool dynamics = true) {
        tree->SelectItems(items);
        Answerer answer({ExportAll(target, statics, dynamics)});
        tree->OnCommand(34161, 0);
        boxes = answer.boxes;
        dialogs = answer.dialogs;
    }
    // The plant's file closed and opened again in a new window: the export reads what the file
    // holds.
    void Reopen() {
        // The ids are taken while the old objects still exist; they are the only link from the old
        // items to those of the new connection.
        const int32_t pointId = point->GetId();
        const int32_t wideId = wide->GetId();
        CloseDiscardingPages(child);
        child = nullptr;
        // Carries out deletions queued with deleteLater now, so that a window waiting for one is
        // gone before its database is closed and replaced.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        plant.db->CloseDatabase();
        plant.db = TreePlant::Open(plant.path);
        ASSERT_TRUE(plant.db && plant.db->GetTreeRoot());
        // Only root, point and wide are renewed here. The plant's other item pointers still belong
        // to the old database, so a test that needs another item after this must find it by id, as
        // the spectrum test does.
        plant.root = dynamic_cast<CBranch*>(plant.db->GetTreeRoot());
        child = new CommandChild(plant.db.get());
        ASSERT_TRUE(frame.AddDatabaseWindow(child));
        tree = child->GetTree();
        point = dynamic_cast<CBranch*>(plant.root->FindItem(pointId, TREE_ITEM_BRANCH));
        wide = plant.db->FindCell(wideId);
        ASSERT_TRUE(point && wide);
        ExpandAll();
    }
    CBranch* point = nullptr;
    CDataCell* wide = nullptr;
    QString target;
    std::vector<QString> boxes;
    size_t dialogs = 0;
};

TEST_F(DbCsvExportTest, APointWritesOnlyItsCellWithDataIntoItsFolderAndTheFolderIsOpened) {
    // Stands ready before the export, so that the opening of the folder is recorded as a call that
    // can be checked.
    testsupport::RecordingShellLauncher launcher;
    Export({point});
    // The count and the folder are said.
    EXPECT_EQ(boxes, std::vector<QString>{QStringLiteral("1 data cell exported to ") + target});
    const QStringList files = FilesBelow(target);
    ASSERT_EQ(files.size(), 1) << files.join(u',').toStdString();
    EXPECT_TRUE(files[0].startsWith(Level(point) + QLatin1Char('/'))) << files[0].toStdString();
    EXPECT_TRUE(files[0].endsWith(QStringLiteral(".csv")));
    ASSERT_EQ(launcher.calls.size(), 1u);
    EXPECT_TRUE(launcher.calls[0].arguments.join(u' ').contains(target));
}

// With its folder blocked the cell is reported, not counted, and the export still ends with its
// usual message.
TEST_F(DbCsvExportTest, ACellWhoseFolderCannotBeMadeIsListed) {
    // A file stands where the point's folder goes.
    const QString blocked = target + QLatin1Char('/') + Level(point);
    ASSERT_TRUE(testsupport::WriteBytes(blocked, "not a folder"));
    testsupport::RecordingShellLauncher launcher;
    Export({point});
    EXPECT_EQ(boxes, std::vector<QString>{QStringLiteral("0 data cells exported to ") + target +
                                          QStringLiteral("\r\n\r\nNot exported, their folder could not be "
                                                         "made:\r\n") +
                                          blocked + QStringLiteral(" (Wide)")})
        << (boxes.empty() ? std::string() : boxes[0].toStdString());
    // Nothing was exported, so there is no folder worth opening.
    EXPECT_TRUE(launcher.calls.empty());
}

// A folder stands where a cell's file goes, in the file opened again: the cell is named as not
// written and not counted, and the target folder is opened only when another cell was written.
TEST_F(DbCsvExportTest, ACellWhoseFileCannotBeWrittenIsListedAndNotCounted) {
    CDataCell* spectrum = plant.AddCell(point, 7, QStringLiteral("Spec"));
    ASSERT_NO_FATAL_FAILURE(plant.StoreSpectrum(spectrum));
    // The pointer doesn't survive Reopen; the id does.
    const int32_t spectrumId = spectrum->GetId();
    // A failed ASSERT inside Reopen returns only from Reopen. The wrapper makes it end the test
    // too, before point and wide are used.
    ASSERT_NO_FATAL_FAILURE(Reopen());
    spectrum = plant.db->FindCell(spectrumId);
    ASSERT_NE(spectrum, nullptr);
    const QString pointFolder = target + QLatin1Char('/') + Level(point);
    struct Case {
        const char* name;
        bool wholePoint;
        // The file the folder stands at; the cell and its folder as the message names them.
        QString blocked;
        QString named;
        int exported;
    };
    // The paths come from the export's own naming functions and from the reopened items, so each
    // folder stands exactly where the file would go. In the second case Wide can still be written,
    // hence the count of 1.
    const Case cases[] = {
        {"the static cell alone", false, CsvCellFilePath(wide, target), target + QStringLiteral(" (Wide)"),
         0},
        {"a record of the point's spectrum", true,
         CsvRecordFilePath(spectrum, CsvJoinPath(pointFolder, DynamicCellExportName(spectrum)),
                           MsToFileTime(At(0))),
         pointFolder + QStringLiteral(" (Spec)"), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without the files of the previous one. Making the blocking folder also
        // makes target again, as one of its parents.
        QDir(target).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(c.blocked));
        testsupport::RecordingShellLauncher launcher;
        Export(c.wholePoint ? std::vector<I_DB_TreeItem*>{point} : std::vector<I_DB_TreeItem*>{wide});
        // The message uses the singular for 1 only; 0 takes the plural.
        const QString count = c.exported == 1 ? QStringLiteral("1 data cell exported to ")
                                              : QStringLiteral("%1 data cells exported to ").arg(c.exported);
        EXPECT_EQ(boxes,
                  std::vector<QString>{count + target + QStringLiteral("\r\n\r\n") +
                                       g_strExpImp.CsvExp_NotWritten + QStringLiteral("\r\n") + c.named})
            << (boxes.empty() ? std::string() : boxes[0].toStdString());
        // The export must leave the obstacle alone, not replace it with its file.
        EXPECT_TRUE(QFileInfo(c.blocked).isDir());
        // The count can stand for the number of calls because it is 0 or 1 here: the folder is
        // opened once per export, not once per cell.
        EXPECT_EQ(launcher.calls.size(), size_t(c.exported));
        // The static cell, written beside the spectrum, is there whole.
        if (c.wholePoint) {
            EXPECT_EQ(FilesBelow(target).filter(QStringLiteral(".csv")),
                      QStringList{QDir(target).relativeFilePath(CsvCellFilePath(wide, pointFolder))});
        }
    }
}

TEST_F(DbCsvExportTest, ACellGoesStraightIntoTheFolderAndAMachineWithItsPointWritesTwice) {
    testsupport::RecordingShellLauncher launcher;
    Export({wide});
    QStringList files = FilesBelow(target);
    ASSERT_EQ(files.size(), 1);
    // No slash in the relative path means that a cell selected by itself gets no folder for its
    // point.
    EXPECT_FALSE(files[0].contains(QLatin1Char('/')));
    // Empties the folder, so the two files counted below both come from the second export.
    QDir(target).removeRecursively();
    QDir().mkpath(target);

    // The point is selected itself and also lies below the selected machine. It is not merged: its
    // cell is written under the machine's folder and again under the point's own.
    Export({plant.press, point});
    files = FilesBelow(target);
    ASSERT_EQ(files.size(), 2) << files.join(u',').toStdString();
    EXPECT_TRUE(
        files.filter(Level(plant.press) + QLatin1Char('/') + Level(point) + QLatin1Char('/')).size() == 1);
    // Anchored at the start because the other path contains the point's folder too, further in.
    // The escape is needed for the round brackets around the id.
    EXPECT_TRUE(files.filter(QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(Level(point))))
                    .size() == 1);
}

TEST_F(DbCsvExportTest, StaticDataOfSpectraOnlyFindsNothingAndNamesBecomeValidFolders) {
    // A spectrum is dynamic data, so with static data alone ticked the dialog is accepted and
    // nothing remains to export.
    Export({plant.spec1H}, true, false);
    EXPECT_EQ(boxes, std::vector<QString>{g_strExpImp.msgNoExpData});
    EXPECT_TRUE(FilesBelow(target).isEmpty());
    // Nothing exportable at all: the message before the dialog.
    Export({itemstest::ChildNamed(point, QStringLiteral("Text"))});
    // Zero dialogs shows that this refusal comes from the selection, before any settings are asked
    // for.
    EXPECT_EQ(dialogs, 0u);
    EXPECT_EQ(boxes, std::vector<QString>{g_strExpImp.msgNoSelData});

    // The slash and the colon can't stand in a folder name; each becomes an underscore, so "a/b:c"
    // is expected as "a_b_c" followed by the id.
    CBranch* odd = plant.AddBranch(plant.south, BRANCH_MACHINE, QStringLiteral("a/b:c"));
    CBranch* oddPoint = plant.AddBranch(odd, BRANCH_POINT_1D, QStringLiteral("P"));
    plant.StoreValues(plant.AddCell(oddPoint, 1, QStringLiteral("V")), 1);
    tree->ReloadRows();
    ExpandAll();
    testsupport::RecordingShellLauncher launcher;
    Export({plant.south});
    EXPECT_TRUE(QFileInfo(target + QLatin1Char('/') + Level(plant.south) +
                          QStringLiteral("/a_b_c (%1)/P (%2)").arg(odd->GetId()).arg(oddPoint->GetId()))
                    .isDir());
}

} // namespace
