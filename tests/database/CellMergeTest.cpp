// Merging the records, values, recordings and notes of one cell into a cell of another file:
// what the target lacks is copied, what it has stays; every file is reopened by a fresh
// object and checked with the sqlite3 tool.
#include "CellDataFileSupport.h"

#include "core/FileUtils.h"
#include "model/cells/Labels.h"
#include "model/tree/TreeNote.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace dbtest;

namespace {

// 2024-03-01 12:00:00.000 plus the milliseconds.
double NoonMs(double plusMs = 0) {
    // The zeroed minute, second and millisecond fields make the base exactly noon, so an offset
    // passed in is the whole distance between two records.
    SYSTEMTIME st{};
    st.wYear = 2024;
    st.wMonth = 3;
    st.wDay = 1;
    st.wHour = 12;
    return SystemTimeToMs(st) + plusMs;
}

// Each test works on two files, one for the source cell and one for the target, so the helpers are
// static and take the file or cell they act on.
class CellMerge : public CellDataFileTest {
protected:
    // A cell of the type and unit below the file's point, stored.
    template <class Cell = CDataCell>
    static Cell* AddCellIn(PlantFile& file, int32_t type, const QString& name,
                           k220::PhysicalUnit unit = k220::UnitMmPerS) {
        // Name and unit are set before AddCell so that they are already there when the cell is
        // stored.
        CDataCell* cell = CreateNewDataCell(type, file.db.get(), file.point);
        cell->SetName(name);
        // Cells without a unit skip this; where there is one, the unit decides whether two cells
        // of the same type can merge.
        if (cell->HasUnit())
            cell->SetUnit(unit);
        file.point->InsertChildSorted(cell);
        EXPECT_TRUE(file.db->AddCell(cell));
        // The cast gives null if the cell created for this type is not a Cell, so the type number
        // and the template argument must fit together, such as 7 with CDataCellSpec or 1 with
        // CDataCellStatic.
        return dynamic_cast<Cell*>(cell);
    }
    // A spectrum record of three lines at the time.
    static int StoreSpectrum(CDataCellDynamic* cell, double ms, float scale = 1.f) {
        // The id goes in as 0 and is returned as the storing call leaves it; callers use it as the
        // key for WriteLabels.
        int32_t id = 0;
        // The scale tells records apart by content: scale 2 gives the values 2, 4, 6 where the
        // default gives 1, 2, 3. Only the middle line carries flag 1.
        DynSample lines[3] = {{1.f * scale, 0}, {2.f * scale, 1}, {3.f * scale, 0}};
        EXPECT_TRUE(cell->StoreDynRecordValues(id, MsToFileTime(ms), 3, 1.25, 25.0, 1, 1, lines, 0.f, 0, 0));
        return id;
    }
    // Counts the cell's rows in the file's table instead of asking the cell object, so it shows
    // what was really written.
    static int Rows(const PlantFile& file, const QString& table, int cellId) {
        return file.Count(table, QStringLiteral("CellId = %1").arg(cellId));
    }
    // Builds a value of type 1. InitMeasValue runs before the setters so that it cannot overwrite
    // the type, time and main value they put in.
    static MeasValue ValueAt(double ms, double main) {
        MeasValue v{};
        InitMeasValue(v);
        SetMeasValueType(v, 1);
        SetRecordTimeMs(v, ms);
        SetMeasValueMain(v, main);
        return v;
    }
};

TEST_F(CellMerge, ARecordWithinFiftyMillisecondsIsPresentAndOneFurtherIsCopiedWithItsLabels) {
    // The offset is the target record's distance from the source's noon record; copied is both the
    // expected count and the number of added rows.
    struct Case {
        double targetOffsetMs;
        int copied;
    };
    // The limit holds in both directions and includes its edge: at 50 ms the record counts as
    // present, at 60 ms it is copied.
    const Case cases[] = {{40, 0}, {-40, 0}, {50, 0}, {60, 1}, {-60, 1}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.targetOffsetMs);
        PlantFile a;
        // Both files of a case share one number, a0 with b0 and then a1 with b1, because n is only
        // raised when the second name is built.
        MakeFile(a, QStringLiteral("a%1").arg(n));
        PlantFile b;
        MakeFile(b, QStringLiteral("b%1").arg(n++));
        auto* source = AddCellIn<CDataCellSpec>(a, 7, QStringLiteral("Spec"));
        auto* target = AddCellIn<CDataCellSpec>(b, 7, QStringLiteral("Spec"));
        // The source is stored at scale 2 and the target at scale 1, so a copied record can be
        // told from the target's own by its values.
        const int sourceId = StoreSpectrum(source, NoonMs(), 2.f);
        StoreSpectrum(target, NoonMs(c.targetOffsetMs));
        Labels labels;
        auto* label = new Label;
        label->text = QStringLiteral("bearing tone");
        labels.vLabels.Add(label);
        // The label is stored with the source record only, so label text found in the target later
        // can only have come through the merge.
        ASSERT_TRUE(a.db->WriteLabels(source, sourceId, &labels));

        // Starting from -1 shows that the merge sets the count itself, also when the result is 0.
        int count = -1;
        // With true as the second argument the merge only counts. The later call with false does
        // the copying and must report the same number.
        ASSERT_TRUE(source->MergeDataFrom(target, true, count));
        EXPECT_EQ(count, c.copied);
        EXPECT_EQ(Rows(b, QStringLiteral("Tbl_Cell_Dyns"), target->GetId()),
                  1); // counting wrote nothing
        count = -1;
        ASSERT_TRUE(source->MergeDataFrom(target, false, count));
        EXPECT_EQ(count, c.copied);

        // The id is taken before Reopen because the file then gets a fresh object; from there on
        // the cell is looked up by id and the old pointer is not used.
        const int targetId = target->GetId();
        Reopen(b);
        EXPECT_EQ(Rows(b, QStringLiteral("Tbl_Cell_Dyns"), targetId), 1 + c.copied);
        // Finds the label in the stored text of the target's records, so a record copied without
        // its labels would give 0 here although the row count above is right.
        EXPECT_EQ(b.Tool(QStringLiteral("SELECT count(*) FROM Tbl_Cell_Dyns WHERE CellId = %1 AND Labels "
                                        "LIKE '%bearing tone%';")
                             .arg(targetId))
                      .toInt(),
                  c.copied);
        // Without a copy the target holds just its own record, and the row count has already shown
        // that.
        if (c.copied) {
            // The copy holds the source's lines at the source's time.
            auto* reread = Find<CDataCellSpec>(b, targetId);
            ASSERT_NE(reread, nullptr);
            std::unique_ptr<DynRecordIndexEntry[]> entries;
            uint64_t total = 0;
            ASSERT_TRUE(reread->GetRecordIndexByTime(entries, total));
            ASSERT_EQ(total, 2u);
            // The entries come in time order. With the target at +60 ms the copy at noon is first;
            // with the target at -60 ms the copy is second.
            const DynRecordIndexEntry& copy = c.targetOffsetMs > 0 ? entries[0] : entries[1];
            EXPECT_EQ(testsupport::Unpacked(copy.Header.Time), MsToFileTime(NoonMs()));
            DynRecordHeader hdr;
            std::vector<DynSample> lines;
            ASSERT_TRUE(reread->LoadDynRecord(copy.Id, hdr, lines));
            ASSERT_EQ(lines.size(), 3u);
            // The third source line is 3 times the scale 2, which is 6; the target's own record
            // would read 3 here.
            EXPECT_EQ(testsupport::Unpacked(lines[2].value), 6.f);
            EXPECT_EQ(lines[1].flag, 1);
        }
    }
}

TEST_F(CellMerge, AnEmptyTargetTakesEveryRecordAndOtherUnitsNone) {
    PlantFile a;
    MakeFile(a, QStringLiteral("a"));
    PlantFile b;
    MakeFile(b, QStringLiteral("b"));
    auto* source = AddCellIn<CDataCellSpec>(a, 7, QStringLiteral("Spec"));
    auto* target = AddCellIn<CDataCellSpec>(b, 7, QStringLiteral("Spec"));
    // This cell has the source's type but another unit, while the next one has another type.
    // Either difference alone must make the merge refuse.
    auto* inches = AddCellIn<CDataCellSpec>(b, 7, QStringLiteral("Spec in/s"), k220::UnitIps);
    auto* overall = AddCellIn<CDataCellStatic>(b, 1, QStringLiteral("Overall"));
    // The records lie a second apart, far beyond the 50 ms within which two records count as the
    // same.
    for (int i = 0; i < 4; ++i)
        StoreSpectrum(source, NoonMs(i * 1000.0));

    // A refused merge returns false and still sets the count to 0, so a caller never sees the -1
    // it started with.
    int count = -1;
    EXPECT_FALSE(source->MergeDataFrom(inches, false, count));
    EXPECT_EQ(count, 0);
    count = -1;
    EXPECT_FALSE(source->MergeDataFrom(overall, false, count));
    EXPECT_EQ(count, 0);
    ASSERT_TRUE(source->MergeDataFrom(target, false, count));
    EXPECT_EQ(count, 4);

    const int targetId = target->GetId();
    const int inchesId = inches->GetId();
    Reopen(b);
    EXPECT_EQ(Rows(b, QStringLiteral("Tbl_Cell_Dyns"), targetId), 4);
    // The refused merge was a real one, not a count, so this checks that it wrote no row before
    // refusing.
    EXPECT_EQ(Rows(b, QStringLiteral("Tbl_Cell_Dyns"), inchesId), 0);
    // After copying, the lowest bit of DbFlags must be set in the target's cell row, read here
    // from the file itself.
    EXPECT_EQ(b.Tool(QStringLiteral("SELECT DbFlags & 1 FROM Tbl_Cell WHERE ID = %1;").arg(targetId)),
              QStringLiteral("1"));
    // A second merge finds nothing missing.
    auto* again = Find<CDataCellSpec>(b, targetId);
    // Only b was reopened, so the source pointer still holds, while the target has to be the cell
    // found anew. The count is 4 from the merge before, so reading 0 shows that it was set again.
    ASSERT_TRUE(source->MergeDataFrom(again, false, count));
    EXPECT_EQ(count, 0);
}

TEST_F(CellMerge, ARecordTheTargetRefusesEndsTheMergeAsNotWholeAndCountsOnlyTheCopies) {
    struct Case {
        const char* name;
        const char* refusal; // a rule of the target's file, refusing from its second record on
        int copied;          // a record refused its labels is taken back with them
    };
    // The triggers see the rows already in the target's table. In the first case records one and
    // two go in at counts 0 and 1 and the third is refused, which leaves 2. In the second case the
    // first record gets its labels at count 1, the second is in the table when its labels are
    // refused at count 2, and it is removed again, which leaves 1.
    const Case cases[] = {
        {"record", "BEFORE INSERT ON Tbl_Cell_Dyns WHEN (SELECT count(*) FROM Tbl_Cell_Dyns) >= 2", 2},
        {"labels", "BEFORE UPDATE OF Labels ON Tbl_Cell_Dyns WHEN (SELECT count(*) FROM Tbl_Cell_Dyns) >= 2",
         1},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlantFile a;
        MakeFile(a, QStringLiteral("a%1").arg(n));
        PlantFile b;
        MakeFile(b, QStringLiteral("b%1").arg(n++));
        auto* source = AddCellIn<CDataCellSpec>(a, 7, QStringLiteral("Spec"));
        auto* target = AddCellIn<CDataCellSpec>(b, 7, QStringLiteral("Spec"));
        for (int i = 0; i < 4; ++i) {
            Labels labels;
            auto* label = new Label;
            label->text = QStringLiteral("tone %1").arg(i);
            labels.vLabels.Add(label);
            // StoreSpectrum runs as an argument and hands the new record's id straight to
            // WriteLabels, so each source record has its own label.
            ASSERT_TRUE(a.db->WriteLabels(source, StoreSpectrum(source, NoonMs(i * 1000.0)), &labels));
        }
        // The trigger comes after the target cell is stored and before the merge. ABORT undoes
        // only the refused statement in SQLite, so records copied earlier can stay.
        b.Tool(QStringLiteral("CREATE TRIGGER refuse %1 BEGIN SELECT RAISE(ABORT, 'refused'); END;")
                   .arg(QLatin1String(c.refusal)));

        int count = -1;
        // False means the merge is not whole, yet the count still tells how many records stayed in
        // the target.
        EXPECT_FALSE(source->MergeDataFrom(target, false, count));
        EXPECT_EQ(count, c.copied);
        const int targetId = target->GetId();
        Reopen(b);
        // Gives the number of records and the number of labelled ones as one text. SQLite's
        // total() returns a real number, hence the .0: two records with labels read 2:2.0.
        const QString copies =
            QStringLiteral("SELECT count(*) || ':' || total(ifnull(Labels, '') LIKE '%tone%') "
                           "FROM Tbl_Cell_Dyns WHERE CellId = %1;")
                .arg(targetId);
        // Both places take the same number, so every record that stayed must have its label; a
        // record left without one would make the second number smaller.
        EXPECT_EQ(b.Tool(copies), QStringLiteral("%1:%1.0").arg(c.copied));

        // Once the target takes them, the next merge brings every record over with its labels.
        b.Tool(QStringLiteral("DROP TRIGGER refuse;"));
        // Records from the first attempt now count as present, so only the rest is copied: 2 in
        // the first case and 3 in the second. The target is found anew because b was reopened.
        ASSERT_TRUE(source->MergeDataFrom(Find<CDataCellSpec>(b, targetId), false, count));
        EXPECT_EQ(count, 4 - c.copied);
        Reopen(b);
        EXPECT_EQ(b.Tool(copies), QStringLiteral("4:4.0"));
    }
}

TEST_F(CellMerge, StaticValuesMergeOnePerMillisecondAndOutOfRangeYearsAreDropped) {
    PlantFile a;
    MakeFile(a, QStringLiteral("a"));
    PlantFile b;
    MakeFile(b, QStringLiteral("b"));
    auto* source = AddCellIn<CDataCellStatic>(a, 1, QStringLiteral("Overall"));
    auto* target = AddCellIn<CDataCellStatic>(b, 1, QStringLiteral("Overall"));
    // Source and target share only the millisecond at +1000, with the different main values 2 and
    // 20, so the result shows whose value was kept.
    std::vector<MeasValue> own{ValueAt(NoonMs(0), 1), ValueAt(NoonMs(1000), 2), ValueAt(NoonMs(2000), 3)};
    std::vector<MeasValue> present{ValueAt(NoonMs(1000), 20), ValueAt(NoonMs(5000), 50)};
    ASSERT_TRUE(source->StoreStaticValues(own, nullptr, 0, 100));
    ASSERT_TRUE(target->StoreStaticValues(present, nullptr, 0, 100));

    int count = -1;
    ASSERT_TRUE(source->MergeDataFrom(target, true, count));
    // Of the source's three values the one at +1000 is already in the target, which leaves the two
    // at 0 and +2000.
    EXPECT_EQ(count, 2);
    ASSERT_TRUE(source->MergeDataFrom(target, false, count));
    EXPECT_EQ(count, 2);
    const int targetId = target->GetId();
    Reopen(b);
    std::vector<MeasValue> merged;
    ASSERT_TRUE(Find<CDataCellStatic>(b, targetId)->GetReportValues(merged));
    // Two values of the target and two copied ones make four; the shared millisecond must not
    // appear twice.
    ASSERT_EQ(merged.size(), 4u);
    // The target's value of the shared millisecond stays.
    const double expected[] = {1, 20, 3, 50};
    for (size_t i = 0; i < merged.size(); ++i)
        EXPECT_EQ(merged[i].value1, expected[i]) << i;
}

TEST_F(CellMerge, ValuesDatedBeforeNinetyNinetyLeaveBothListsAndTheCountMayBeNegative) {
    PlantFile a;
    MakeFile(a, QStringLiteral("a"));
    PlantFile b;
    MakeFile(b, QStringLiteral("b"));
    auto* source = AddCellIn<CDataCellStatic>(a, 1, QStringLiteral("Overall"));
    auto* target = AddCellIn<CDataCellStatic>(b, 1, QStringLiteral("Overall"));
    // A time in 1985 lies before the earliest year the value lists keep.
    SYSTEMTIME old{};
    old.wYear = 1985;
    old.wMonth = 6;
    old.wDay = 1;
    const double oldMs = SystemTimeToMs(old);
    std::vector<MeasValue> own{ValueAt(oldMs, 7), ValueAt(NoonMs(0), 1)};
    // Storing succeeds although one of the two values is dropped on the way, so the return value
    // alone does not tell that everything was kept.
    ASSERT_TRUE(source->StoreStaticValues(own, nullptr, 0, 100));
    std::vector<MeasValue> stored;
    ASSERT_TRUE(source->GetReportValues(stored));
    EXPECT_EQ(stored.size(), 1u); // the storage kept only the value of 2024

    // An older program left the target three values of 1985 and one of 2024, in one raw block.
    std::vector<MeasValue> legacy{ValueAt(oldMs, 1), ValueAt(oldMs + 1, 2), ValueAt(oldMs + 2, 3),
                                  ValueAt(NoonMs(0), 9)};
    // The block is the memory of the MeasValue array as it stands, so this depends on the layout
    // of the struct in the running program.
    const QByteArray bytes(reinterpret_cast<const char*>(legacy.data()),
                           int(legacy.size() * sizeof(MeasValue)));
    // The row is written by the tool because the storing call would drop the old values. The
    // number 4 in the SQL must match the length of the list, and the final SELECT gives an output
    // that shows the insert went through.
    ASSERT_EQ(b.Tool(QStringLiteral("INSERT INTO Tbl_Cell_Stats(CellId, TimeFrom, TimeTo, Data, Size, "
                                    "Count, CRC, Flags) VALUES(%1, %2, %3, X'%4', %5, 4, 0, 0); "
                                    "SELECT 'ok';")
                         .arg(target->GetId())
                         .arg(oldMs, 0, 'f', 0)
                         .arg(NoonMs(0), 0, 'f', 0)
                         .arg(QString::fromLatin1(bytes.toHex()))
                         .arg(bytes.size())),
              QStringLiteral("ok"));

    int count = 0;
    ASSERT_TRUE(source->MergeDataFrom(target, true, count));
    // The target starts with four values. The three of 1985 leave its list and the source adds
    // none, since its noon value is already present, so the list goes from 4 to 1 and the count is
    // -3.
    EXPECT_EQ(count, -3);
    ASSERT_TRUE(source->MergeDataFrom(target, false, count));
    EXPECT_EQ(count, -3);
    const int targetId = target->GetId();
    Reopen(b);
    std::vector<MeasValue> merged;
    ASSERT_TRUE(Find<CDataCellStatic>(b, targetId)->GetReportValues(merged));
    ASSERT_EQ(merged.size(), 1u);
    // The value at noon is the target's 9 and not the source's 1, so the target also wins when old
    // values are removed.
    EXPECT_EQ(merged[0].value1, 9);
}

TEST_F(CellMerge, RecordingsAreCountedWithoutAFolderAndCopiedThroughAPrivateOne) {
    testsupport::TempFolder temp;
    // TMPDIR points to a folder of this test alone, so the listings below show exactly what a
    // merge leaves behind there.
    testsupport::ScopedEnv tmpdir("TMPDIR", temp.path().toUtf8());
    // A link under the old fixed name, as another user could plant it, must never be followed.
    testsupport::TempFolder victim;
    // The file behind the link has known contents, so a write through the link would show at the
    // end.
    ASSERT_TRUE(testsupport::WriteBytes(victim.file(QStringLiteral("keep")), "mine"));
    ASSERT_EQ(::symlink(victim.path().toUtf8().constData(),
                        (temp.path() + QStringLiteral("/orvex_temp_rec")).toUtf8().constData()),
              0);

    PlantFile a;
    MakeFile(a, QStringLiteral("a"));
    PlantFile b;
    MakeFile(b, QStringLiteral("b"));
    auto* source = AddCellIn(a, 16, QStringLiteral("Recording"));
    auto* target = AddCellIn(b, 16, QStringLiteral("Recording"));
    testsupport::TempFolder files;
    for (int i = 0; i < 4; ++i) {
        // Length and letter differ for each recording, from 100 bytes of a to 103 bytes of d, so
        // the stored length tells which one a row came from.
        ASSERT_TRUE(
            testsupport::WriteBytes(files.file(QStringLiteral("data")), QByteArray(100 + i, char('a' + i))));
        ASSERT_TRUE(testsupport::WriteBytes(files.file(QStringLiteral("header")),
                                            QByteArray("head") + char('0' + i)));
        // Only the first recording has a preview.
        if (i == 0)
            ASSERT_TRUE(testsupport::WriteBytes(files.file(QStringLiteral("preview")), "picture"));
        else
            QFile::remove(files.file(QStringLiteral("preview")));
        // The recordings are one minute apart, with the notes run 0 to run 3. All are saved from
        // the same folder, whose files are rewritten in each pass.
        RecordingRec rec;
        rec.Time = MsToSqlTimestamp(NoonMs(i * 60000.0));
        rec.Note = QStringLiteral("run %1").arg(i);
        ASSERT_TRUE(a.db->SaveRecordFromFolder(source, rec, files.path(), nullptr, 0, 100));
    }
    // The target has the third recording already, 1 ms off.
    RecordingRec present;
    present.Time = MsToSqlTimestamp(NoonMs(2 * 60000.0 + 1));
    present.Note = QStringLiteral("present");
    // The folder still holds the files of the last pass, so this recording is stored with 103
    // bytes and the header head3 although its time belongs to the third one.
    ASSERT_TRUE(b.db->SaveRecordFromFolder(target, present, files.path(), nullptr, 0, 100));

    int count = 0;
    ASSERT_TRUE(source->MergeDataFrom(target, true, count));
    // Four recordings less the one that the target has within 1 ms leaves three.
    EXPECT_EQ(count, 3);
    // Counting must not create a working folder, so the link is still the only entry.
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
              QStringList{QStringLiteral("orvex_temp_rec")});
    EXPECT_EQ(Rows(b, QStringLiteral("Tbl_Records"), target->GetId()), 1);

    ASSERT_TRUE(source->MergeDataFrom(target, false, count));
    EXPECT_EQ(count, 3);
    // The working folder is gone, the planted link and what it points at are untouched.
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
              QStringList{QStringLiteral("orvex_temp_rec")});
    // The entry must still be a link and not a folder that took its place under the same name.
    EXPECT_TRUE(QFileInfo(temp.path() + QStringLiteral("/orvex_temp_rec")).isSymLink());
    EXPECT_EQ(testsupport::ReadBytes(victim.file(QStringLiteral("keep"))), QByteArray("mine"));

    const int targetId = target->GetId();
    Reopen(b);
    // In time order the target's own recording stands where run 2 would be. The 7 is the length of
    // the word picture, and ifnull turns a missing preview into 0.
    EXPECT_EQ(b.Tool(QStringLiteral("SELECT Note || ':' || length(Data) || ':' || hex(Header) || ':' || "
                                    "ifnull(length(Preview), 0) FROM Tbl_Records WHERE CellId = %1 "
                                    "ORDER BY Time;")
                         .arg(targetId)),
              QStringLiteral("run 0:100:6865616430:7\nrun 1:101:6865616431:0\npresent:103:6865616433:0\nrun "
                             "3:103:6865616433:0"));
    EXPECT_EQ(b.Tool(QStringLiteral("SELECT DbFlags & 1 FROM Tbl_Cell WHERE ID = %1;").arg(targetId)),
              QStringLiteral("1"));
}

TEST_F(CellMerge, NotesWithinAHundredthOfAMillisecondAreTheSame) {
    PlantFile a;
    MakeFile(a, QStringLiteral("a"));
    PlantFile b;
    MakeFile(b, QStringLiteral("b"));
    auto* source = AddCellIn(a, 1, QStringLiteral("Overall"));
    auto* target = AddCellIn(b, 1, QStringLiteral("Overall"));
    // Written by another program with fractions of a millisecond.
    const QString noon = QString::number(NoonMs(), 'f', 0);
    // The source has one note at noon and one a second later; only the later one is missing in the
    // target.
    ASSERT_EQ(a.Tool(QStringLiteral("INSERT INTO Tbl_CellNotes(CellId, Time, Text) VALUES(%1, %2, 'same'),"
                                    "(%1, %2 + 1000, 'new'); SELECT 'ok';")
                         .arg(source->GetId())
                         .arg(noon)),
              QStringLiteral("ok"));
    // The target's note is 0.005 ms after noon, inside the hundredth of a millisecond, so the
    // source's note at noon counts as the same and is not copied.
    ASSERT_EQ(b.Tool(QStringLiteral("INSERT INTO Tbl_CellNotes(CellId, Time, Text) VALUES(%1, %2 + "
                                    "0.005, 'kept'); SELECT 'ok';")
                         .arg(target->GetId())
                         .arg(noon)),
              QStringLiteral("ok"));
    ASSERT_TRUE(source->MergeNotesFrom(target));
    const int targetId = target->GetId();
    Reopen(b);
    // The cast cuts the difference of 0.005 down to 0, so the kept note reads 0 and the copied one
    // 1000.
    EXPECT_EQ(b.Tool(QStringLiteral("SELECT Text || ':' || CAST(Time - %2 AS INTEGER) FROM Tbl_CellNotes "
                                    "WHERE CellId = %1 ORDER BY Time;")
                         .arg(targetId)
                         .arg(noon)),
              QStringLiteral("kept:0\nnew:1000"));
}

TEST_F(CellMerge, ImageCellsAndTheBaseMergeNothing) {
    PlantFile a;
    MakeFile(a, QStringLiteral("a"));
    auto* image = AddCellIn(a, 19, QStringLiteral("Photo"));
    auto* other = AddCellIn(a, 19, QStringLiteral("Photo 2"));
    // CanMergeData lets a caller ask beforehand; the merge itself must still refuse when it is
    // called anyway.
    EXPECT_FALSE(image->CanMergeData());
    // The count starts at 5 to show that the refusal resets it to 0.
    int count = 5;
    EXPECT_FALSE(image->MergeDataFrom(other, true, count));
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(AddCellIn(a, 16, QStringLiteral("Rec"))->CanMergeData());
    EXPECT_TRUE(AddCellIn(a, 9, QStringLiteral("Time"))->CanMergeData());
}

} // namespace
