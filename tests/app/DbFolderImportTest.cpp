// The database window's import of measurement folders: export files written by the test, the
// tree, cells, values and records read back after reopening the plant's file.
#include "BulkCommandTestSupport.h"
#include "NewCellsTestSupport.h"

#include "app/dbwindow/DbFolderImport.h"
#include "core/texts/StrDb.h"
#include "model/cells/DataCellTypes.h"
#include "support/FileLockHolder.h"

#include <QDir>

#include <optional>

using namespace bulktest;
using namespace cmdtest;
using namespace treetest;

namespace {

// Nothing is quoted or escaped here, so a field that itself holds ';' would reach the reader as
// two fields.
QByteArray Joined(const QList<QByteArray>& fields) {
    return fields.join(';');
}

// A data row: path, date, three unread fields, N, value, speed, `unread` more, then `count`
// samples 1, 2, 3...
QByteArray DataRow(const QByteArray& path, const QByteArray& dts, const QByteArray& n,
                   const QByteArray& value, int unread, int count) {
    // Eight fields are fixed, so a row has 8 + unread + count fields. The time rows pass 2 for
    // unread and their samples start at index 10; the spectra rows pass 4 and theirs start at
    // index 12. Both match the number of header columns in front of the samples.
    QList<QByteArray> fields{path, dts, "a", "b", "c", n, value, "12,5"};
    for (int i = 0; i < unread; ++i)
        fields << "x";
    // The samples count up from 1, so a reader that starts one field too early or too late gets
    // visibly wrong values.
    for (int i = 1; i <= count; ++i)
        fields << QByteArray::number(i);
    return Joined(fields) + "\r\n";
}

TEST(SKFCsvTest, RowsFollowTheByteRules) {
    testsupport::TempFolder folder;
    const QString path = folder.file(QStringLiteral("r.csv"));
    // The input mixes both line ends and has a ';' inside quotes. The quotes do not protect it:
    // "q;r" splits into two fields that each keep their single quote, while "C" and "" are
    // enclosed on both sides and lose theirs.
    ASSERT_TRUE(testsupport::WriteBytes(path, "A;B;A;\"C\"\r\n;x;\"q;r\";\"\";3,75\n\"a\"b;\n\nlater"));
    SKFCsv csv;
    ASSERT_TRUE(csv.Open(path));
    EXPECT_TRUE(csv.HasColumn("C"));
    SKFCsv::Row row;
    ASSERT_TRUE(csv.ReadRow(row));
    // The first empty field is dropped; quotes go from a field's ends only.
    EXPECT_EQ(row, (SKFCsv::Row{"x", "\"q", "r\"", "", "3,75"}));
    QByteArray a;
    // Dropping the empty first field moves the others one column to the left: x stands under the
    // first A, "q under B and r" under the second A.
    ASSERT_TRUE(csv.GetField(row, "A", a)); // the later "A" wins
    EXPECT_EQ(a, "r\"");
    float v = 0;
    // The row has five fields under four columns, so 3,75 can be reached by its index only. The
    // decimal sign is a comma.
    EXPECT_TRUE(csv.GetFloatAt(row, 4, v));
    EXPECT_FLOAT_EQ(v, 3.75f);
    EXPECT_FALSE(csv.GetFloatAt(row, 0, v));
    EXPECT_FALSE(csv.GetField(row, "Z", a));
    ASSERT_TRUE(csv.ReadRow(row));
    // Only a leading empty field is dropped; the empty one after the last ';' stays.
    EXPECT_EQ(row, (SKFCsv::Row{"\"a\"b", ""}));
    EXPECT_FALSE(csv.ReadRow(row)) << "an empty line ends the reading";

    // Unlike a row's fields, the pieces of a path lose a trailing empty one, while the empty piece
    // between two separators is kept.
    EXPECT_EQ(SplitString("a\\\\b\\", '\\'), (std::vector<QByteArray>{"a", "", "b"}));
    EXPECT_TRUE(SplitString("", '\\').empty());

    SYSTEMTIME t{};
    SKFCsv dates;
    // The exports write dates with or without blanks after the dots; both spellings must be read.
    ASSERT_TRUE(testsupport::WriteBytes(path, "DTS\n5. 3. 2023 14:07:09\n5.3.2023 14:07:33\n"));
    ASSERT_TRUE(dates.Open(path));
    ASSERT_TRUE(dates.ReadRow(row));
    ASSERT_TRUE(dates.GetDateTimeSec(row, "DTS", t));
    EXPECT_EQ(std::vector<int>({t.wDay, t.wMonth, t.wYear, t.wHour, t.wMinute, t.wSecond}),
              std::vector<int>({5, 3, 2023, 14, 7, 9}));
    ASSERT_TRUE(dates.ReadRow(row));
    // The minute reader accepts a text with seconds but sets them to zero: 14:07:33 becomes
    // 14:07:00.
    ASSERT_TRUE(dates.GetDateTimeMin(row, "DTS", t));
    EXPECT_EQ(std::vector<int>({t.wDay, t.wMonth, t.wYear, t.wHour, t.wMinute, t.wSecond}),
              std::vector<int>({5, 3, 2023, 14, 7, 0}));
}

class DbFolderImportTest : public TreeWindowTest<CommandChild> {
protected:
    void SetUp() override {
        TreeWindowTest<CommandChild>::SetUp();
        // The exports get a subfolder of their own, so a folder that a test makes beside it stays
        // out of the search.
        root = exports.file(QStringLiteral("exports"));
        QDir().mkpath(root + QStringLiteral("/site"));
        // The order of the rows matters. Hall comes first as Set and then as Machine, to show that
        // the first type stays. New is named only as the parent of Sub. The three 1A rows share
        // one point, and aB, 1b and 1 are names that give no point. Ghost has no row of its own,
        // and the last row stands behind an empty line.
        const QByteArray hierarchy = "Type;Path;Name\r\n"
                                     "Hierarchy;Plant2;x\r\n"
                                     "Set;Plant2\\Hall;x\r\n"
                                     "Machine;Plant2\\Hall;x\r\n"
                                     "Machine;Plant2\\Hall\\M1;x\r\n"
                                     "Machine;New\\Sub;x\r\n"
                                     "POINT;Plant2\\Hall\\M1\\P-1A;1A\r\n"
                                     "POINT;Plant2\\Hall\\M1\\P-1A Env;1A Env\r\n"
                                     "POINT;Plant2\\Hall\\M1\\P-1A 100;1A SPEC 100\r\n"
                                     "POINT;Plant2\\Hall\\M1\\bad1;aB\r\n"
                                     "POINT;Plant2\\Hall\\M1\\bad2;1b\r\n"
                                     "POINT;Plant2\\Hall\\M1\\bad3;1\r\n"
                                     "POINT;Plant2\\Hall\\Ghost\\P-2B;2B\r\n"
                                     "\r\n"
                                     "Machine;AfterTheGap;x\r\n";
        ASSERT_TRUE(testsupport::WriteBytes(root + QStringLiteral("/site/XYZHierarchy.csv"), hierarchy));
        // Two of the four rows can be stored. Elsewhere matches no point of the hierarchy, and the
        // last row has no readable date.
        ASSERT_TRUE(testsupport::WriteBytes(root + QStringLiteral("/site/XYZOverall.csv"),
                                            "Point Path;DTS;Value\r\n"
                                            "Plant2\\Hall\\M1\\P-1A;5. 3. 2023 14:07:09;3,75\r\n"
                                            "Plant2\\Hall\\M1\\P-1A;5.3.2023 14:08:00;4\r\n"
                                            "Elsewhere;5. 3. 2023 14:07:09;1\r\n"
                                            "Plant2\\Hall\\M1\\P-1A;no date;1\r\n"));
        QByteArray time = "Point Path;DTS;A;B;C;N;Len;Speed;D;E\r\n";
        // The four rows probe the check of N against the fields present: 4 samples in 14 fields
        // fit, 2048 in 2058 fit exactly, and 2047 samples for an N of 2048 are one short. The last
        // N is the largest 32-bit integer, so adding the 10 leading fields to it would overflow.
        time += DataRow("Plant2\\Hall\\M1\\P-1A", "5.3.2023 14:07:33", "4", "2", 2, 4);
        time += DataRow("Plant2\\Hall\\M1\\P-1A", "6.3.2023 10:00", "2048", "1", 2, 2048);
        time += DataRow("Plant2\\Hall\\M1\\P-1A", "7.3.2023 10:00", "2048", "1", 2, 2047);
        time += DataRow("Plant2\\Hall\\M1\\P-1A", "8.3.2023 10:00", "2147483647", "1", 2, 4);
        ASSERT_TRUE(testsupport::WriteBytes(root + QStringLiteral("/site/XYZTime.csv"), time));
        QByteArray spectra = "Point Path;DTS;A;B;C;N;Top;Speed;D;E;F;G\r\n";
        // With 12 leading fields the first row fits its N of 4 with 16 fields, the second is one
        // short with 15, and the third has the N that overflows. One record remains.
        spectra += DataRow("Plant2\\Hall\\M1\\P-1A 100", "5.3.2023 14:07", "4", "100", 4, 4);
        spectra += DataRow("Plant2\\Hall\\M1\\P-1A 100", "5.3.2023 15:07", "4", "100", 4, 3);
        spectra += DataRow("Plant2\\Hall\\M1\\P-1A 100", "5.3.2023 16:07", "2147483647", "100", 4, 3);
        ASSERT_TRUE(testsupport::WriteBytes(root + QStringLiteral("/site/XYZSpectra.csv"), spectra));
        // Another letter case is found, but its data files are not.
        QDir().mkpath(root + QStringLiteral("/other"));
        ASSERT_TRUE(
            testsupport::WriteBytes(root + QStringLiteral("/other/ahierarchy.CSV"), "Type;Path;Name\n"));
        // A link back up is not followed.
        ASSERT_TRUE(QFile::link(root, root + QStringLiteral("/site/loop")));
    }
    // The result is null both when no child has the name and when the child is not a branch, so
    // one check of it covers both.
    static CBranch* Branch(I_TreeItem* parent, const QString& name) {
        return dynamic_cast<CBranch*>(itemstest::ChildNamed(parent, name));
    }
    testsupport::TempFolder exports;
    QString root;
};

TEST_F(DbFolderImportTest, TheFilesAreFoundByTheirEndingInAnyCaseWithoutFollowingLinks) {
    std::vector<QString> files;
    FindHierarchyFiles(root, files);
    // The order is part of the check: other comes before site. A search that followed the link
    // would also list the same files again below site/loop.
    EXPECT_EQ(files, (std::vector<QString>{root + QStringLiteral("/other/ahierarchy.CSV"),
                                           root + QStringLiteral("/site/XYZHierarchy.csv")}));
    // An empty folder still ends with "#Done".
    Answerer answer({TypeAndOk(exports.file(QStringLiteral("nothing")))});
    // The answer above holds the path as text only; the folder has to exist by the time the import
    // runs.
    QDir().mkpath(exports.file(QStringLiteral("nothing")));
    child->ImportMeasurementFolders();
    EXPECT_EQ(answer.boxes, std::vector<QString>{QStringLiteral("Done")});
}

TEST_F(DbFolderImportTest, AnExportBuildsItsTreeCellsValuesAndRecords) {
    Answerer answer({TypeAndOk(root)});
    child->ImportMeasurementFolders();
    const QString other = root + QStringLiteral("/other/ahierarchy.CSV");
    // The data files' names come from replacing the hierarchy file's ending, which is matched by
    // letter case here. For ahierarchy.CSV nothing is cut off, so the names in the boxes are the
    // whole file name with Overall.csv and the others appended.
    EXPECT_EQ(answer.boxes, (std::vector<QString>{QStringLiteral("Error time file ") + other + "Overall.csv",
                                                  QStringLiteral("Error time file ") + other + "Time.csv",
                                                  QStringLiteral("Error spec file ") + other + "Spectra.csv",
                                                  QStringLiteral("Done")}));
    ExpandAll();
    SaveArtefact(&frame, QStringLiteral("DbFolderImport_tree"));
    // Importing the export again gives the point a second trio.
    child->ImportHierarchyFile(root + QStringLiteral("/site/XYZHierarchy.csv"));

    // A second opening of the file is read from here on, so the checks see what was stored and not
    // what the window holds in memory.
    Reopened again(plant.path);
    I_TreeItem* top = again.db->GetTreeRoot();
    CBranch* plant2 = Branch(top, QStringLiteral("Plant2"));
    ASSERT_NE(plant2, nullptr);
    CBranch* hall = Branch(plant2, QStringLiteral("Hall"));
    ASSERT_NE(hall, nullptr);
    // Hierarchy and Set rows give type 1, Machine rows type 2 and POINT rows type 3.
    EXPECT_EQ(plant2->GetType(), 1);
    EXPECT_EQ(hall->GetType(), 1) << "an existing branch keeps its type";
    CBranch* m1 = Branch(hall, QStringLiteral("M1"));
    ASSERT_NE(m1, nullptr);
    EXPECT_EQ(m1->GetType(), 2);
    CBranch* fresh = Branch(top, QStringLiteral("New"));
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->GetType(), 2);
    // One row creates both levels, and the missing parent gets the row's type as well.
    EXPECT_EQ(Branch(fresh, QStringLiteral("Sub"))->GetType(), 2);
    EXPECT_EQ(Branch(top, QStringLiteral("AfterTheGap")), nullptr) << "an empty line ends the pass";
    ASSERT_NE(Branch(hall, QStringLiteral("2B")), nullptr) << "under the deepest present branch";
    EXPECT_EQ(Branch(hall, QStringLiteral("2B"))->GetType(), 3);
    ASSERT_EQ(m1->GetChildCount(), 1u) << "one point, the bad names give nothing";
    CBranch* point = Branch(m1, QStringLiteral("1A"));
    ASSERT_NE(point, nullptr);
    // Three point rows with three cells each make nine, and the second import adds the same nine
    // again.
    ASSERT_EQ(point->GetChildCount(), 18u);
    std::map<QString, int> names;
    for (uint64_t i = 0; i < point->GetChildCount(); ++i)
        ++names[point->GetChild(i)->GetName()];
    for (const char* name : {"Overall_mm/s", "Time_mm/s", "Spec_mm/s", "Env_g", "EnvTime_g", "EnvSpec_g",
                             "Overall_100_mm/s", "Time_100_mm/s", "Spec_100_mm/s"})
        EXPECT_EQ(names[QString::fromUtf8(name)], 2) << name;

    // The values and records went into the cells of the first import.
    const auto first = [&](const char* name, auto* type) {
        using T = std::remove_pointer_t<decltype(type)>;
        // Both imports left cells of the same names, so the search goes by child order and takes
        // the first that matches in type and name. The pointer argument is never read; it only
        // carries the type.
        for (uint64_t i = 0; i < point->GetChildCount(); ++i)
            if (auto* cell = dynamic_cast<T*>(point->GetChild(i)); cell && cell->GetName() == name)
                return cell;
        // Both returns must have the same type for the lambda's result to be deduced, hence the
        // cast.
        return static_cast<T*>(nullptr);
    };
    auto* overall = first("Overall_mm/s", static_cast<CDataCellWideband*>(nullptr));
    ASSERT_NE(overall, nullptr);
    std::vector<MeasValue> values;
    ASSERT_TRUE(again.db->ReadStaticValues(overall, values));
    ASSERT_EQ(values.size(), 2u);
    double main = 0;
    GetMeasValueComponent(values[0], 0, main);
    EXPECT_FLOAT_EQ(float(main), 3.75f);
    // Overall values keep the seconds of their date, unlike the records below.
    SYSTEMTIME at = GetRecordSystemTime(values[0]);
    EXPECT_EQ(std::vector<int>({at.wDay, at.wMonth, at.wYear, at.wHour, at.wMinute, at.wSecond}),
              std::vector<int>({5, 3, 2023, 14, 7, 9}));

    auto* time = first("Time_mm/s", static_cast<CDataCellTime*>(nullptr));
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(UnitToText(time->GetUnit()), QStringLiteral("mm/s"));
    std::vector<DynRecordIndexEntry> index;
    ASSERT_TRUE(time->CopyRecordIndex(index));
    ASSERT_EQ(index.size(), 2u) << "2048 samples need 2058 fields; a huge N is skipped";
    EXPECT_EQ(index[0].Header.ItemCount, 4);
    // The step is the length divided by N, times 1000: 2 / 4 * 1000 = 500.
    EXPECT_DOUBLE_EQ(index[0].Header.DataStep, 500.0);
    EXPECT_EQ(index[0].Header.Speed, 12.5);
    at = GetRecordSystemTime(index[0].Header);
    // The row says 14:07:33; records are dated to the minute.
    EXPECT_EQ(std::vector<int>({at.wHour, at.wMinute, at.wSecond}), std::vector<int>({14, 7, 0}));
    EXPECT_EQ(index[1].Header.ItemCount, 2048);
    DynRecordHeader hdr{};
    std::vector<DynSample> samples;
    ASSERT_TRUE(time->ReadTimeRecord(index[0].Id, hdr, samples));
    ASSERT_EQ(samples.size(), 4u);
    // The last of the samples 1 to 4 shows that reading began at the right field.
    EXPECT_EQ(samples[3].value, 4.f);

    auto* spectrum = first("Spec_100_mm/s", static_cast<CDataCellSpec*>(nullptr));
    ASSERT_NE(spectrum, nullptr);
    // This is the cell's own setting and does not follow the record, whose row has an N of 4.
    EXPECT_EQ(spectrum->GetLines(), 1600);
    // The vector still holds the two time entries; a size of 1 afterwards shows that they are
    // replaced and not added to.
    ASSERT_TRUE(spectrum->CopyRecordIndex(index));
    ASSERT_EQ(index.size(), 1u);
    // The top frequency divided by N: 100 / 4 = 25.
    EXPECT_DOUBLE_EQ(index[0].Header.DataStep, 25.0);
    EXPECT_EQ(index[0].Header.FFTWindow, 2);
    EXPECT_EQ(index[0].Header.Speed, 12.5);
    auto* env = first("Env_g", static_cast<CDataCellEnvWideband*>(nullptr));
    ASSERT_NE(env, nullptr);
}

// Bases are constructed in the order listed and destroyed in reverse, so the short lock wait is in
// place before the fixture is built and outlasts it.
class DbFolderImportStoreTest : private ShortLockWait, public DbFolderImportTest {};

// An import whose tree items do not store shows no item the file does not hold and hangs
// nothing under one, and is told as incomplete instead of "Done".
TEST_F(DbFolderImportStoreTest, ATreeItemThatDoesNotStoreEndsItsFilesTreeAndIsTold) {
    const QString other = root + QStringLiteral("/other/ahierarchy.CSV");
    const std::vector<QString> otherBoxes{QStringLiteral("Error time file ") + other + "Overall.csv",
                                          QStringLiteral("Error time file ") + other + "Time.csv",
                                          QStringLiteral("Error spec file ") + other + "Spectra.csv"};
    // The count is 1 in both cases because the file's tree ends at the first item that fails; the
    // later rows are not tried and not counted.
    const QString incomplete =
        QStringLiteral("The import is incomplete: 1 tree items could not be saved, and "
                       "what their hierarchy files list after them was not imported.");
    struct Case {
        const char* name;
        // Names the branch the file refuses; empty: another program holds the write lock.
        QString refused;
        // The first branch of the export's tree that stays.
        bool plant2Kept;
        QString told;
    };
    // The locked case must come first: it leaves the file without Plant2, while the second case
    // leaves both Plant2 and the trigger behind.
    const Case cases[] = {
        {"another program holds the write lock", QString(), false,
         incomplete + QStringLiteral("\n\n") + g_strDb.DataBusy},
        {"the file refuses the second branch", QStringLiteral("Hall"), true, incomplete},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.refused.isEmpty()) {
            // The trigger makes SQLite fail the insert of this one name only, so Plant2, inserted
            // before it, stays. An empty answer means the statement ran without an error.
            ASSERT_EQ(newcells::Sqlite(plant.path,
                                       QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Tbl_Tree WHEN "
                                                      "NEW.Name = '%1' BEGIN SELECT RAISE(ABORT, 'refused'); "
                                                      "END;")
                                           .arg(c.refused)),
                      QString());
        }
        Answerer answer({TypeAndOk(root)});
        {
            // The lock ends with this block, so the file is free again when it is reopened below.
            std::optional<testsupport::SqliteWriteHolder> lock;
            if (c.refused.isEmpty()) {
                lock.emplace(plant.path);
                ASSERT_TRUE(lock->held());
            }
            child->ImportMeasurementFolders();
        }
        std::vector<QString> boxes = otherBoxes;
        boxes.push_back(c.told);
        EXPECT_EQ(answer.boxes, boxes);
        // In memory and in the file: the branches that stored, nothing under the refused one,
        // none of the rows after it.
        Reopened again(plant.path);
        // The open window's tree and the tree read from the file must agree.
        for (I_TreeItem* top :
             {static_cast<I_TreeItem*>(plant.root), static_cast<I_TreeItem*>(again.db->GetTreeRoot())}) {
            CBranch* plant2 = Branch(top, QStringLiteral("Plant2"));
            EXPECT_EQ(plant2 != nullptr, c.plant2Kept);
            if (plant2) {
                EXPECT_EQ(plant2->GetChildCount(), 0u);
            }
            // New hangs from the root and not from the refused branch; its absence shows that the
            // rest of the file is given up, not just the part below Hall.
            EXPECT_EQ(Branch(top, QStringLiteral("New")), nullptr);
        }
        // Counts the rows without a valid parent: tree rows other than the root, taken as the one
        // with the lowest ID, and cells. An item hung under a branch that never got its ID would
        // show up here.
        EXPECT_EQ(newcells::Sqlite(
                      plant.path, QStringLiteral("SELECT (SELECT COUNT(*) FROM Tbl_Tree WHERE Parent < 1 AND "
                                                 "ID <> (SELECT MIN(ID) FROM Tbl_Tree)) + (SELECT COUNT(*) "
                                                 "FROM Tbl_Cell WHERE Parent < 1);")),
                  QStringLiteral("0"));
    }
}

} // namespace
