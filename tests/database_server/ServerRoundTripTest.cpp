// The same plant stored through the SQLite back-end and through the server back-end: read back
// on a fresh object, both give the same tree, cells, values, notes and units.
#include "ServerDbSupport.h"

#include "analyser/project/RecordHeader.h"
#include "core/ProgramTime.h"
#include "database/DbTestSupport.h"
#include "database/DbTransaction.h"
#include "database/DbXmlBlobs.h"
#include "database/RowCopy.h"
#include "database/SchemaUpgrade.h"
#include "database/SensorRows.h"
#include "database/schema/FieldList.h"
#include "database/schema/SchemaTables.h"
#include "database/sqlite/DB_SQLite.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/Labels.h"
#include "model/tree/Branch.h"
#include "model/tree/MeasValue.h"
#include "support/TestSupport.h"

#include <QFile>

#include <algorithm>
#include <cfloat>
#include <cstring>

using namespace servertest;

namespace {

// Stores the branch first and links it into the parent afterwards, so the branch already went
// through StoreBranch when the tree takes it. The check is an EXPECT because gtest's ASSERT macros
// return without a value and can't stand in a function that returns one; a failed store is
// recorded, and the branch is still linked and returned. Nothing here deletes the branch.
CBranch* AddBranch(I_Db& db, CBranch* parent, int32_t type, const QString& name) {
    auto* b = new CBranch(&db, parent, type);
    b->SetName(name);
    EXPECT_TRUE(db.StoreBranch(b));
    parent->InsertChildSorted(b);
    return b;
}

// Works in the opposite order to AddBranch: the cell is named and linked into its parent before
// AddCell writes it. A failed write is recorded as a test failure, but the cell is returned all
// the same, so a caller gets a pointer in either case.
CDataCell* AddCell(I_Db& db, CBranch* parent, int32_t type, const QString& name) {
    CDataCell* cell = CreateNewDataCell(type, &db, parent);
    cell->SetName(name);
    parent->InsertChildSorted(cell);
    EXPECT_TRUE(db.AddCell(cell));
    return cell;
}

// 25,000 values a second apart: more than two blocks.
std::vector<MeasValue> Values() {
    // Builds the list anew on each call, so a caller may shift, shorten or overwrite its copy
    // without touching what another caller holds. Two calls give equal lists, which is what lets a
    // test compare stored values with a list built separately.
    std::vector<MeasValue> values;
    for (int i = 0; i < 25000; ++i) {
        MeasValue v{};
        InitMeasValue(v);
        SetMeasValueType(v, 1);
        // The base is 8800 days in milliseconds and each step adds 1000. The last value, i =
        // 24999, lies 24,999 s or 6 h 56 min 39 s after the first, so the whole list covers less
        // than a day. The test that appends a list moved on by 86,400,000 ms relies on this to
        // avoid an overlap.
        SetRecordTimeMs(v, 86400000.0 * 8800 + 1000.0 * i);
        // Steps of a quarter are exact in binary, so the values can be compared with == after a
        // round trip. They run from -7.0 at i = 0 to 0.25 * 24999 - 7.0 = 6242.75 at the end.
        SetMeasValueMain(v, 0.25 * i - 7.0);
        values.push_back(v);
    }
    return values;
}

// The plant on a new database: the root InitNewDatabase made, a machine with a note, a point
// with a manual cell holding the values, and an online unit.
void BuildPlant(I_Db& db) {
    // A failed ASSERT leaves this function but not the test that called it. For that reason the
    // callers wrap BuildPlant in ASSERT_NO_FATAL_FAILURE; without it they would go on with half a
    // plant.
    ASSERT_TRUE(db.InitNewDatabase());
    int code = 1;
    ASSERT_TRUE(db.CheckAndLoad(&code, nullptr)) << code;
    auto* root = dynamic_cast<CBranch*>(db.GetTreeRoot());
    ASSERT_NE(root, nullptr);
    // The name mixes a sign from Latin-1, an en dash and an emoji. The emoji lies outside the
    // basic plane: two UTF-16 units, four bytes in UTF-8, which MySQL's three-byte utf8 character
    // set can't hold. BranchNamed is later asked for this same text, so a name that came back
    // altered would make those operations answer "items missing".
    CBranch* machine = AddBranch(db, root, BRANCH_MACHINE, QStringLiteral("Pump ½ – 😀"));
    TreeNoteRec note;
    InitTreeNoteRecord(note);
    // The fraction of an SQL_TIMESTAMP_STRUCT counts billionths of a second, so 250000000 is a
    // quarter of a second. A back-end that stored whole seconds would give a different time in the
    // dump.
    note.time = SqlTimestampToFileTime(SQL_TIMESTAMP_STRUCT{2024, 2, 10, 12, 30, 15, 250000000});
    // The text holds a semicolon, a single quote and double quotes, characters that have a meaning
    // in SQL, so the note comes back unchanged only if it's passed to the statement as data.
    note.text = QStringLiteral("Bearing noise; it's \"loud\"");
    ASSERT_TRUE(db.SaveTreeNote(machine, note));
    EXPECT_GT(note.id, 0);
    CBranch* point = AddBranch(db, machine, BRANCH_POINT_1D, QStringLiteral("P1"));
    // The cell types decide which part of DumpItem applies later: the values appended to this cell
    // are printed by its static part, and the records of the spectrum cell below by its dynamic
    // part.
    CDataCell* manual = AddCell(db, point, 3, QStringLiteral("Manual"));
    std::vector<MeasValue> values = Values();
    ASSERT_TRUE(db.AppendStatValues(manual, values));
    // Two spectra of 400 lines.
    CDataCell* spectrum = AddCell(db, point, 7, QStringLiteral("Spectrum"));
    // The two records differ in everything the dump shows: r = 0 has second 0 and speed 24.5, r =
    // 1 has second 1 and speed 25.5, and each sample of the second is higher by 1. A mix-up of
    // headers or data between them is therefore visible.
    for (int r = 0; r < 2; ++r) {
        DynRecordHeader hdr;
        hdr.Time =
            SqlTimestampToFileTime(SQL_TIMESTAMP_STRUCT{2024, 3, 1, 10, 0, SQLUSMALLINT(r), 500000000});
        hdr.Speed = 24.5 + r;
        hdr.DataStep = 0.25;
        hdr.ItemCount = 400;
        // Samples repeat every 37 lines and climb in steps of an eighth, from 0 to 36 * 0.125 =
        // 4.5, plus r. These are exact as floats, so storing them loses nothing to rounding.
        std::vector<DynSample> items;
        for (int i = 0; i < 400; ++i)
            items.push_back({float(i % 37) * 0.125f + float(r), 0});
        // The id goes in as 0 and must come back positive: the save call fills in the number of
        // the new row.
        int id = 0;
        ASSERT_TRUE(db.SaveSpectrumRecordKind0(spectrum, id, hdr, items.data()));
        EXPECT_GT(id, 0);
    }
    int unitId = 0;
    ASSERT_TRUE(db.SaveOnlineUnit(unitId, QStringLiteral("<Unit name='Gateway &amp; 1'/>")));
    EXPECT_GT(unitId, 0);
}

// Gives 0 when the cell has no parent or when the parent isn't a database item, so that the dump
// prints a line in those cases too and doesn't follow a null pointer.
int ParentOf(CDataCell* cell) {
    const I_TreeItem* parent = cell->GetParent();
    return parent && parent->AsDbItem() ? parent->AsDbItem()->GetId() : 0;
}

// Walks the tree depth first and appends lines to out: a cell's line is followed by what is read
// for it, a branch's line by its notes and then its children. The ids are part of the lines, so
// two dumps are equal only if both back-ends numbered the rows alike. Values, records and notes
// are read through db during the walk.
void DumpItem(I_Db& db, I_TreeItem* item, QStringList& out) {
    auto* dbItem = item->AsDbItem();
    if (auto* cell = dynamic_cast<CDataCell*>(item)) {
        out << QStringLiteral("cell %1 '%2' in %3 type %4")
                   .arg(cell->GetId())
                   .arg(cell->GetName())
                   .arg(dbItem ? ParentOf(cell) : -1)
                   .arg(cell->GetDataType());
        std::vector<MeasValue> values;
        // IsStatic and IsDynamic are asked one after the other and not as alternatives, so a cell
        // that answered yes to both would have both parts printed.
        if (cell->IsStatic()) {
            EXPECT_TRUE(db.ReadAllStatValues(cell, values));
            double sum = 0;
            for (const MeasValue& v : values) {
                double a = 0;
                GetMeasValueComponent(v, 0, a);
                // Weighting each value by its time ties the two together, which a plain total
                // would not. With values 1 and 2 at weights 3 and 5 the sum is 13, with the values
                // swapped it is 11. The remainder by 977 keeps the weights small, and the 17
                // digits printed below are enough to tell any two doubles apart.
                sum += a * double(v.time % 977);
            }
            out << QStringLiteral("  %1 values, first %2, last %3, sum %4")
                       .arg(values.size())
                       .arg(values.empty() ? 0 : values.front().time)
                       .arg(values.empty() ? 0 : values.back().time)
                       .arg(sum, 0, 'g', 17);
        }
        if (cell->IsDynamic()) {
            DynRecordIndexEntry* entries = nullptr;
            uint64_t count = 0;
            EXPECT_TRUE(db.ReadDynRecordHeaders(cell, entries, count, nullptr, 0, 0));
            // ReadDynRecordHeaders hands out a raw array, which the caller has to free; the
            // unique_ptr takes it at once, so it's released on each way out. If the read fails
            // with count still 0, the loop below does nothing and the EXPECT has recorded the
            // failure.
            std::unique_ptr<DynRecordIndexEntry[]> owned(entries);
            for (uint64_t i = 0; i < count; ++i) {
                DynRecordHeader hdr;
                std::vector<uint8_t> data;
                int flags = 0;
                EXPECT_TRUE(db.ReadDynRecordData(cell, entries[i].Id, hdr, data, flags));
                // The data bytes enter the line as a hash, which keeps it short. The dumps
                // compared with each other are made in the same process with the same default
                // seed, so equal bytes give equal numbers; the number has no meaning beyond that.
                out << QStringLiteral("  record %1 at %2 speed %3 items %4 max %5 data %6")
                           .arg(entries[i].Id)
                           .arg(hdr.Time)
                           .arg(hdr.Speed)
                           .arg(hdr.ItemCount)
                           .arg(double(hdr.Max1))
                           .arg(qHash(QByteArray(reinterpret_cast<const char*>(data.data()),
                                                 qsizetype(data.size()))));
            }
        }
        return;
    }
    auto* branch = dynamic_cast<CBranch*>(item);
    // An item that is neither a cell nor a CBranch ends here. The ASSERT leaves only this level of
    // the recursion, so the levels above go on with the next child while the test is already
    // marked as failed.
    ASSERT_NE(branch, nullptr);
    out << QStringLiteral("branch %1 '%2' type %3")
               .arg(branch->GetId())
               .arg(branch->GetName())
               .arg(branch->GetType());
    std::vector<TreeNoteRec> notes;
    EXPECT_TRUE(db.ReadTreeNotes(branch, notes));
    for (const TreeNoteRec& n : notes)
        out << QStringLiteral("  note %1 '%2' at %3").arg(n.id).arg(n.text).arg(n.time);
    for (uint64_t i = 0; i < item->GetChildCount(); ++i)
        DumpItem(db, item->GetChild(i), out);
}

// Describes the database as a list of lines. It calls CheckAndLoad itself, so a connected object
// is enough and no tree needs to be loaded beforehand. Without a tree it answers a single line; an
// equality check of two such answers would pass, which is why the tests also look for particular
// lines or a minimum count.
QStringList Dump(I_Db& db) {
    QStringList out;
    int code = 1;
    EXPECT_TRUE(db.CheckAndLoad(&code, nullptr)) << code;
    if (!db.GetTreeRoot())
        return {QStringLiteral("no tree")};
    DumpItem(db, db.GetTreeRoot(), out);
    std::vector<OnlineUnitRec> units;
    EXPECT_TRUE(db.ReadOnlineUnits(&units));
    for (const OnlineUnitRec& u : units)
        out << QStringLiteral("unit %1 %2").arg(u.Id).arg(u.Params);
    std::vector<SubTypeRec> subTypes = db.GetSubTypesCopy();
    // The data block of a subtype has a fixed size and is hashed over its whole length, so the
    // bytes behind the used part have to match as well.
    for (const SubTypeRec& s : subTypes)
        out << QStringLiteral("subtype %1 '%2' %3")
                   .arg(s.Id)
                   .arg(s.Name)
                   .arg(qHash(QByteArray(reinterpret_cast<const char*>(s.Data), SubTypeRec::kDataSize)));
    // ReadVersion fills three numbers, of which the first goes into the dump; a difference in the
    // other two does not show in a comparison.
    int version = 0, programVersion = 0, routeFormat = 0;
    EXPECT_TRUE(db.ReadVersion(version, programVersion, routeFormat));
    out << QStringLiteral("version %1").arg(version);
    return out;
}

// Every row of every table of the schema, field by field, as the row copy reads it.
QStringList TableRows(I_Db& db) {
    // Reads below the level of the tree: the schema gives the tables, each table its identity
    // values, and each id one row. Unlike Dump it needs no loaded model, so it also covers columns
    // that the model's reading calls don't show.
    QStringList out;
    std::vector<t_TblDef> tables;
    CollectSchemaTables(db, tables);
    for (const t_TblDef& table : tables) {
        std::vector<int32_t> ids;
        EXPECT_TRUE(db.ReadIdentityValues(table, ids)) << table.name.toStdString();
        // Sorting by id makes the list independent of the order in which a back-end returns its
        // rows. Otherwise two databases with the same rows could give different lists.
        std::sort(ids.begin(), ids.end());
        for (int32_t id : ids) {
            std::vector<t_ColDef> row;
            int key = id;
            EXPECT_TRUE(db.ReadColumnValue(table, &key, row)) << table.name.toStdString() << " " << id;
            QStringList fields;
            for (const t_ColDef& c : row) {
                // Entries without a type are unused places of the row and give no text.
                if (c.type == COLTYPE_NONE)
                    continue;
                QString text;
                // A size of -1 marks a NULL. It has to be tested first, before a branch below
                // reads through the value pointer, and it keeps a NULL apart from an empty text,
                // which prints nothing after the equals sign.
                if (c.size == -1)
                    text = QStringLiteral("NULL");
                else if (c.type == COLTYPE_TEXT)
                    text = *static_cast<QString*>(c.value);
                else if (c.type == COLTYPE_DATETIME) {
                    // Dividing the fraction by 1,000,000 turns billionths into milliseconds:
                    // 250000000 prints as 250. Differences smaller than a millisecond are
                    // therefore not seen by this comparison.
                    const auto* t = static_cast<const SQL_TIMESTAMP_STRUCT*>(c.value);
                    text = QStringLiteral("%1-%2-%3 %4:%5:%6.%7")
                               .arg(t->year)
                               .arg(t->month)
                               .arg(t->day)
                               .arg(t->hour)
                               .arg(t->minute)
                               .arg(t->second)
                               .arg(t->fraction / 1000000);
                } else if (c.type == COLTYPE_DOUBLE) {
                    // 17 significant digits for a double and 9 for a float are the counts at which
                    // different numbers give different texts, so a change in the last bit shows
                    // up.
                    text = QString::number(*static_cast<const double*>(c.value), 'g', 17);
                } else if (c.type == COLTYPE_FLOAT) {
                    text = QString::number(*static_cast<const float*>(c.value), 'g', 9);
                } else if (c.type == COLTYPE_BLOB) {
                    // A blob is printed whole as hex and not hashed, so a failed comparison shows
                    // which bytes differ. A null pointer with a size other than -1 prints as
                    // empty.
                    text = c.value ? QString::fromLatin1(
                                         QByteArray(static_cast<const char*>(c.value), c.size).toHex())
                                   : QString();
                } else {
                    // All remaining column types are read as a 32-bit integer. A new column type
                    // with another layout needs its own branch above.
                    text = QString::number(*static_cast<const int32_t*>(c.value));
                }
                fields << c.name + u'=' + text;
            }
            // The fields point at memory that belongs to the row, so the row is cleared only after
            // the texts have been built. It has to happen for each row, because the next turn
            // starts with a new empty list.
            ClearFieldValueList(row);
            out << table.name + u' ' + fields.join(u'|');
        }
    }
    return out;
}

} // namespace

// Takes the plant from file to server to a second file and compares the raw rows after each step
// with those of the first file. As both comparisons use the same original list, a loss on the way
// in and one on the way back are told apart.
TEST_F(ServerDbTest, ThePlantCopiedToTheServerAndRestoredToAFileKeepsEveryRow) {
    testsupport::TempFolder folder;
    const QString source = folder.file(QStringLiteral("plant.vxb"));
    DB_SQLite file(QStringLiteral("Plant"), &sink);
    ASSERT_TRUE(file.Create(source));
    ASSERT_TRUE(file.CreateNewSchema(nullptr));
    ASSERT_NO_FATAL_FAILURE(BuildPlant(file));
    const QStringList original = TableRows(file);
    // Two empty lists would be equal too, so the test first makes sure that there is something to
    // compare.
    ASSERT_GT(original.size(), 25);

    // File to server, measured data with it.
    auto target = CopyToServer(file);
    // CopyToServer returns an object and so can't pass on a fatal failure by itself. Failures
    // recorded inside it are looked for here, before target is dereferenced.
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(target->Connect(nullptr, nullptr));
    EXPECT_EQ(TableRows(*target), original) << Reports();
    // The copy opens as the file does.
    EXPECT_EQ(Dump(*target), Dump(file));

    // Server back into a fresh file.
    const QString back = folder.file(QStringLiteral("back.vxb"));
    // This file is created but gets no CreateNewSchema call, unlike the first one. What TableRows
    // finds in it afterwards was brought there by the restore.
    DB_SQLite restored(QStringLiteral("Back"), &sink);
    ASSERT_TRUE(restored.Create(back));
    I_Db::RestoreContext restore;
    // The context holds a plain pointer, so target must stay alive and connected until
    // RestoreTablesFrom returns.
    restore.source = target.get();
    ASSERT_TRUE(restored.RestoreTablesFrom(restore)) << Reports();
    EXPECT_TRUE(restore.done);
    EXPECT_EQ(TableRows(restored), original) << Reports();
}

// Each side is written in a scope of its own and read by a second object after the first has gone.
// What the dump shows was therefore loaded from the stored database and can't come from cells or
// notes still held in the writer's memory.
TEST_F(ServerDbTest, ThePlantReadsBackAsTheSqliteFileGivesIt) {
    testsupport::TempFolder folder;
    QStringList fromFile;
    {
        DB_SQLite file(QStringLiteral("Plant"), &sink);
        ASSERT_TRUE(file.Create(folder.file(QStringLiteral("plant.vxb"))));
        ASSERT_TRUE(file.CreateNewSchema(nullptr));
        ASSERT_NO_FATAL_FAILURE(BuildPlant(file));
    }
    {
        DB_SQLite reopened(QStringLiteral("Plant"), &sink);
        ASSERT_TRUE(reopened.SetDatabaseFile(folder.file(QStringLiteral("plant.vxb"))));
        ASSERT_TRUE(reopened.Connect(nullptr, nullptr));
        fromFile = Dump(reopened);
    }
    {
        auto db = NewDatabase();
        ASSERT_NO_FATAL_FAILURE(BuildPlant(*db)) << Reports();
    }
    auto db = NewObject();
    ASSERT_TRUE(db->Connect(nullptr, nullptr)) << Reports();
    const QStringList fromServer = Dump(*db);
    EXPECT_EQ(fromServer, fromFile) << "server:\n"
                                    << fromServer.join(u'\n').toStdString() << "\nfile:\n"
                                    << fromFile.join(u'\n').toStdString() << Reports();
    // These checks look at the content, because the equality above would hold for two dumps that
    // lack the same thing. They ask for the full count of values, both spectrum records and the
    // note with its quotes unchanged.
    EXPECT_GT(fromServer.size(), 20);
    EXPECT_TRUE(fromServer.join(u'\n').contains(QStringLiteral("  25000 values, first")));
    EXPECT_EQ(fromServer.filter(QStringLiteral("  record ")).size(), 2);
    EXPECT_TRUE(fromServer.join(u'\n').contains(QStringLiteral("Bearing noise; it's \"loud\"")));
}

// The block insert stays prepared between blocks: it must be prepared anew on a new connection
// and for another cell's blocks, and no block may go astray in between.
TEST_F(ServerDbTest, StaticBlocksOfSeveralCellsAndConnectionsReadBackWhole) {
    auto db = NewDatabase();
    ASSERT_TRUE(db->InitNewDatabase());
    int code = 1;
    ASSERT_TRUE(db->CheckAndLoad(&code, nullptr)) << code;
    auto* root = dynamic_cast<CBranch*>(db->GetTreeRoot());
    ASSERT_NE(root, nullptr);
    CBranch* point = AddBranch(*db, root, BRANCH_POINT_1D, QStringLiteral("P"));
    CDataCell* first = AddCell(*db, point, 3, QStringLiteral("First"));
    CDataCell* second = AddCell(*db, point, 3, QStringLiteral("Second"));
    // The cells found later belong to another object's tree, so the ids are what connects them
    // with these two.
    const int32_t firstId = first->GetId(), secondId = second->GetId();
    std::vector<MeasValue> values = Values();
    ASSERT_TRUE(db->AppendStatValues(first, values)) << Reports();
    // The second cell gets the same times but the constant 3.0. A block written to the wrong cell
    // is then noticed by its values, and not just by the number of rows.
    std::vector<MeasValue> shifted = Values();
    for (MeasValue& v : shifted)
        SetMeasValueMain(v, 3.0);
    ASSERT_TRUE(db->AppendStatValues(second, shifted)) << Reports();
    // A prepared statement belongs to the connection it was prepared on and ends with it. The
    // append after the reconnect therefore can't go through with the old one.
    ASSERT_TRUE(db->Disconnect());
    ASSERT_TRUE(db->Connect(nullptr, nullptr)) << Reports();
    // A later stretch of the first cell, on the new connection.
    std::vector<MeasValue> later = Values();
    // One day on is more than the 6 h 56 min 39 s the list covers, so the new stretch begins after
    // the old one has ended. Read in order of time, the cell gives values first and then later.
    for (MeasValue& v : later)
        SetRecordTimeMs(v, FileTimeToMs(v.time) + 86400000.0);
    ASSERT_TRUE(db->AppendStatValues(first, later)) << Reports();

    auto fresh = NewObject();
    ASSERT_TRUE(fresh->Connect(nullptr, nullptr)) << Reports();
    ASSERT_TRUE(fresh->CheckAndLoad(&code, nullptr)) << code;
    // The search result goes through dynamic_cast, which gives null both when no item has the id
    // and when the item is of another class. The two ASSERTs below rule that out before the
    // pointers are used.
    const auto cellOf = [&](int32_t id) {
        return dynamic_cast<CDataCell*>(fresh->GetTreeRoot()->FindById(id, TREE_ITEM_DATA_CELL));
    };
    ASSERT_NE(cellOf(firstId), nullptr);
    ASSERT_NE(cellOf(secondId), nullptr);
    std::vector<MeasValue> a, b;
    ASSERT_TRUE(fresh->ReadAllStatValues(cellOf(firstId), a));
    ASSERT_TRUE(fresh->ReadAllStatValues(cellOf(secondId), b));
    ASSERT_EQ(a.size(), 50000u);
    ASSERT_EQ(b.size(), 25000u);
    for (size_t i = 0; i < a.size(); ++i) {
        // The first 25,000 places belong to the first stretch and the rest to the second: i =
        // 24999 is compared with values[24999], i = 25000 with later[0].
        const MeasValue& expected = i < 25000 ? values[i] : later[i - 25000];
        ASSERT_EQ(a[i].time, expected.time) << i;
        double got = 0, want = 0;
        GetMeasValueComponent(a[i], 0, got);
        GetMeasValueComponent(expected, 0, want);
        // Compared for exact equality, with no tolerance. The ASSERT ends the test at the first
        // difference and names its index, where an EXPECT could print up to 50,000 messages.
        ASSERT_EQ(got, want) << i;
    }
    for (const MeasValue& v : b) {
        double got = 0;
        GetMeasValueComponent(v, 0, got);
        ASSERT_EQ(got, 3.0);
    }
}

namespace {

// The same operations on the plant in a SQLite file and on the server: what each run answered,
// and what a fresh object of each read back afterwards, compared side by side.
class ServerOpsTest : public ServerDbTest {
protected:
    using Operations = QStringList (*)(I_Db&);

    // What the write function and the read function answered on each side. Tests look for fixed
    // lines in one side only; since RunOnBoth has compared the sides, such a line then stands for
    // the other as well.
    struct Sides {
        QStringList fileWrites, fileReads, serverWrites, serverReads;
    };

    QString FilePath() const { return folder.file(QStringLiteral("plant.vxb")); }

    // Runs write on a newly built plant and read on a second object, first for the file and then
    // for the server, and compares the answers at the end. Both sides start from BuildPlant, so
    // the ids they hand out can be compared. The write function finds the tree loaded; the read
    // function gets an object that is merely connected and has to call CheckAndLoad itself. Both
    // are plain function pointers and can't capture anything from the test.
    void RunOnBoth(Operations write, Operations read, Sides& sides) {
        {
            DB_SQLite file(QStringLiteral("Plant"), &sink);
            ASSERT_TRUE(file.Create(FilePath()));
            ASSERT_TRUE(file.CreateNewSchema(nullptr));
            ASSERT_NO_FATAL_FAILURE(BuildPlant(file));
            sides.fileWrites = write(file);
        }
        {
            DB_SQLite reopened(QStringLiteral("Plant"), &sink);
            ASSERT_TRUE(reopened.SetDatabaseFile(FilePath()));
            ASSERT_TRUE(reopened.Connect(nullptr, nullptr));
            sides.fileReads = read(reopened);
        }
        {
            auto db = NewDatabase();
            ASSERT_NO_FATAL_FAILURE(BuildPlant(*db)) << Reports();
            sides.serverWrites = write(*db);
        }
        auto db = NewObject();
        ASSERT_TRUE(db->Connect(nullptr, nullptr)) << Reports();
        sides.serverReads = read(*db);
        // The comparison comes after all four runs and uses EXPECT, so a difference in the writes
        // doesn't hide one in the reads, and the calling test goes on with its own checks.
        ExpectSame(sides.serverWrites, sides.fileWrites);
        ExpectSame(sides.serverReads, sides.fileReads);
    }

    void ExpectSame(const QStringList& server, const QStringList& file) {
        // Joined into one text, the lists are compared as multi-line strings, for which gtest
        // prints the differing lines instead of both lists in full.
        EXPECT_EQ(server.join(u'\n').toStdString(), file.join(u'\n').toStdString()) << Reports();
    }

    // Lives as long as the test object and not just as long as RunOnBoth, so a test can still open
    // the file at FilePath() afterwards and look into its tables.
    testsupport::TempFolder folder;
};

// Gives Dump the role of the read function in RunOnBoth.
QStringList DumpAfterwards(I_Db& db) {
    return Dump(db);
}

} // namespace

namespace {

// Looks through the cells of the loaded tree and returns the first with this name, or null. On an
// object whose tree has not been loaded there is nothing to find, so the read functions call
// CheckAndLoad before it.
CDataCell* CellNamed(I_Db& db, const QString& name) {
    std::vector<CDataCell*> cells;
    db.CollectLoadedCells(cells);
    for (CDataCell* cell : cells)
        if (cell->GetName() == name)
            return cell;
    return nullptr;
}

// The index entries of a cell's records.
std::vector<DynRecordIndexEntry> Records(I_Db& db, CDataCell* cell) {
    DynRecordIndexEntry* raw = nullptr;
    uint64_t count = 0;
    EXPECT_TRUE(db.ReadDynRecordHeaders(cell, raw, count, nullptr, 0, 0));
    // Takes the raw array so that it's freed after the copy below. If the read gave nothing, the
    // pointer is null and the count 0, and the copy is simply empty.
    std::unique_ptr<DynRecordIndexEntry[]> owned(raw);
    return std::vector<DynRecordIndexEntry>(owned.get(), owned.get() + count);
}

// Puts the fields of a record header on one line. The doubles are printed with QString's default
// of six significant digits, so this is coarser than the 17 digits of the dump; the numbers the
// operations set, such as 49.75 or 0.125, fit into it without loss.
QString HeaderText(const DynRecordHeader& h) {
    return QStringLiteral("at %1 step %2 dc %3/%4 avg %5 win %6 speed %7 sev %8 instr %9 zoom %10 red %11")
        .arg(h.Time)
        .arg(h.DataStep)
        .arg(double(h.DC_A))
        .arg(double(h.DC_B))
        .arg(h.Avg)
        .arg(h.FFTWindow)
        .arg(h.Speed)
        .arg(h.MaxSeverityId)
        .arg(h.Instrument)
        .arg(double(h.Zoom))
        .arg(h.RedVal);
}

// The record updates, time ranges and batch read on the plant, then the deletes of a branch
// with a note and of a spectrum cell, each result a line.
QStringList RunRecordAndDeleteOperations(I_Db& db) {
    QStringList out;
    CDataCell* manual = CellNamed(db, QStringLiteral("Manual"));
    CDataCell* spectrum = CellNamed(db, QStringLiteral("Spectrum"));
    if (!manual || !spectrum)
        return {QStringLiteral("cells missing")};
    double first = 0, last = 0;
    // The time range call fills first and last, which are printed by the same chain of arg calls.
    // Since C++17 the call on the left is finished before the argument of the next one is
    // evaluated, so the new numbers are printed. Many lines below use the same pattern with other
    // calls.
    out << QStringLiteral("stat range %1 %2 %3")
               .arg(db.GetStatTimeRange(manual, first, last))
               .arg(first)
               .arg(last);
    out << QStringLiteral("dyn range %1 %2 %3")
               .arg(db.GetDynTimeRange(spectrum, first, last))
               .arg(first)
               .arg(last);
    const std::vector<DynRecordIndexEntry> entries = Records(db, spectrum);
    // The steps that follow use entries[0] and entries[1] without further checks. With another
    // number of records the function stops and reports the count as its last line.
    if (entries.size() != 2)
        return out << QStringLiteral("records %1").arg(entries.size());
    // Starts from the stored header, so the fields that are not assigned below, such as the number
    // of items, keep their values when the record is updated.
    DynRecordHeader changed = entries[0].Header;
    changed.Time = SqlTimestampToFileTime(SQL_TIMESTAMP_STRUCT{2024, 4, 2, 8, 15, 0, 125000000});
    changed.DataStep = 0.5;
    changed.DC_A = 1.25f;
    changed.DC_B = -2.5f;
    changed.Avg = 4;
    changed.FFTWindow = 2;
    changed.Speed = 49.75;
    changed.MaxSeverityId = 3;
    changed.Instrument = 7;
    changed.Zoom = 2.0f;
    changed.RedVal = 0.125;
    out << QStringLiteral("update %1").arg(db.UpdateDynRecord(spectrum, entries[0].Id, changed));
    // The id belongs to no record, and the test expects 0 here: an update that finds no row must
    // be reported as failed and not pass silently.
    out << QStringLiteral("update of no row %1").arg(db.UpdateDynRecord(spectrum, 999999, changed));
    out << QStringLiteral("reduction value %1").arg(db.UpdateDynXmlParams(spectrum, entries[1].Id, 0.75));
    out << QStringLiteral("severities %1")
               .arg(db.WriteDynSeverities(spectrum, {{entries[0].Id, 5}, {entries[1].Id, 6}}));
    // The update moved the first record from 1 March to 2 April 2024, behind the second one. Both
    // ends of the range have therefore changed: it now begins with the second record and ends with
    // the first. A range kept from before the update would differ from this.
    out << QStringLiteral("dyn range after %1 %2 %3")
               .arg(db.GetDynTimeRange(spectrum, first, last))
               .arg(first)
               .arg(last);
    std::map<int, DynRecordInfo> batch;
    // Indexing a std::map creates an empty entry. The keys tell the batch read which records are
    // wanted, and the call fills in the entries behind them.
    batch[entries[0].Id];
    batch[entries[1].Id];
    out << QStringLiteral("batch %1").arg(db.ReadDynDataByIds(spectrum, batch));
    for (const auto& [id, info] : batch)
        out << QStringLiteral("  %1 %2 flags %3 data %4")
                   .arg(id)
                   .arg(HeaderText(info.Header))
                   .arg(info.PackFlags)
                   .arg(info.Data ? qHash(QByteArray(reinterpret_cast<const char*>(info.Data.get()),
                                                     qsizetype(info.DataLength)))
                                  : 0);
    // One id exists and the other does not. The test expects 0 for the batch as a whole, so a
    // record that was found doesn't cover up for one that is missing.
    std::map<int, DynRecordInfo> missing;
    missing[entries[1].Id];
    missing[999999];
    out << QStringLiteral("batch with a missing id %1").arg(db.ReadDynDataByIds(spectrum, missing));
    std::map<CDataCell*, SYSTEMTIME> modified;
    out << QStringLiteral("modified %1").arg(db.ReadCellsModified(modified));
    QStringList cellsModified;
    // The map is ordered by the address of the cells, which differs from run to run; for that
    // reason the lines are collected and sorted by their text before they go out. The modification
    // times also differ between the two runs, so a line says whether the time read equals the
    // loaded one and leaves out the time itself.
    for (const auto& [cell, time] : modified)
        cellsModified << QStringLiteral("  %1 as loaded %2")
                             .arg(cell->GetName())
                             .arg(SystemTimeToMs(time) == SystemTimeToMs(cell->GetModified()));
    cellsModified.sort();
    out << cellsModified;

    // A branch with a cell, a sub-branch and a note, deleted whole; the spectrum cell deleted.
    auto* root = dynamic_cast<CBranch*>(db.GetTreeRoot());
    CBranch* doomed = AddBranch(db, root, BRANCH_MACHINE, QStringLiteral("Doomed"));
    CBranch* inner = AddBranch(db, doomed, BRANCH_POINT_1D, QStringLiteral("Inner"));
    CDataCell* innerCell = AddCell(db, inner, 3, QStringLiteral("Inner values"));
    std::vector<MeasValue> values = Values();
    // A short list is enough for a cell that is going to be deleted: the first 100 of the 25,000
    // values.
    values.resize(100);
    EXPECT_TRUE(db.AppendStatValues(innerCell, values));
    TreeNoteRec note;
    InitTreeNoteRecord(note);
    note.text = QStringLiteral("goes with its branch");
    EXPECT_TRUE(db.SaveTreeNote(doomed, note));
    // After this call doomed, inner and innerCell are not used again. The final dump and the notes
    // table show whether everything below the branch went with it.
    out << QStringLiteral("branch deleted %1").arg(db.RemoveBranch(doomed, nullptr, 0, 100));
    out << QStringLiteral("root deleted %1").arg(db.DeleteTreeItem(root, nullptr, 0, 100));
    // Printed while the cell still exists, because the next step deletes it. The test cuts the id
    // out of this very line to look for what the cell left behind, so the wording "spectrum " and
    // the position of the number matter.
    out << QStringLiteral("spectrum %1").arg(spectrum->GetId());
    out << QStringLiteral("cell deleted %1").arg(db.DeleteCell(spectrum));
    return out;
}

} // namespace

// Each operation through the server gives what it gives through a SQLite file, and what it
// wrote reads back the same on a fresh connection.
// The folder the recording stores below read their files from.
QString g_cutRecordingFolder;

// A recording whose header and data are missing, then the same recording whole.
QStringList RunRecordingStores(I_Db& db) {
    QStringList out;
    CDataCell* cell = CellNamed(db, QStringLiteral("Manual"));
    const QString& folder = g_cutRecordingFolder;
    // The function runs twice over the same folder, first for the file and then for the server.
    // The first run leaves header and data behind, so without these two removals the second run
    // would find the recording complete and have nothing to refuse.
    QFile::remove(folder + QStringLiteral("/header"));
    QFile::remove(folder + QStringLiteral("/data"));
    EXPECT_TRUE(testsupport::WriteBytes(folder + QStringLiteral("/preview"), QByteArray(100, 'p')));
    RecordingRec cut;
    cut.Time = SQL_TIMESTAMP_STRUCT{2024, 3, 5, 14, 7, 9, 250000000};
    const bool cutStored = db.SaveRecordAndMark(cell, cut, folder, nullptr, 0, 100);
    // Prints whether the refused store left an id in the record: below 1 counts as none. Printing
    // "none" or "kept" instead of the number keeps the line independent of the numbering.
    out << QStringLiteral("cut short %1 id %2")
               .arg(cutStored)
               .arg(cut.Id < 1 ? QStringLiteral("none") : QStringLiteral("kept"));
    EXPECT_TRUE(testsupport::WriteBytes(folder + QStringLiteral("/header"), QByteArray(8, 'h')));
    EXPECT_TRUE(testsupport::WriteBytes(folder + QStringLiteral("/data"), QByteArray(10, 'd')));
    // Copies the refused record with its time, and sets the id to 0 so that it is stored as a new
    // recording, whatever the failed attempt left there.
    RecordingRec whole = cut;
    whole.Id = 0;
    out << QStringLiteral("whole %1").arg(db.SaveRecordAndMark(cell, whole, folder, nullptr, 0, 100));
    return out;
}

// The recordings of the cell, each with its files' sizes.
QStringList RecordingsAfterwards(I_Db& db) {
    // Exports each recording of the cell and lists the sizes of its files in the order preview,
    // header, data. If the cell isn't found, the list stays empty and the EXPECT has recorded it.
    QStringList out;
    int code = 1;
    EXPECT_TRUE(db.CheckAndLoad(&code, nullptr)) << code;
    CDataCell* cell = CellNamed(db, QStringLiteral("Manual"));
    std::vector<RecordingRec> list;
    EXPECT_TRUE(cell && db.GetRecordList(cell, list));
    testsupport::TempFolder exported;
    for (const RecordingRec& rec : list) {
        // All recordings are exported to the same folder, so the sizes have to be read within the
        // same turn of the loop, before a next export could replace the files.
        EXPECT_TRUE(db.ExportRecordFiles(cell, rec, exported.path()));
        QStringList sizes;
        for (const char* name : {"preview", "header", "data"})
            sizes << QString::number(testsupport::ReadBytes(exported.file(QString::fromLatin1(name))).size());
        out << QStringLiteral("recording %1").arg(sizes.join(u' '));
    }
    return out;
}

// The first store lacks two files and must fail, the second has them all and must succeed. Reading
// back then has to find exactly one recording of 100, 8 and 10 bytes; a row left by the failed
// store would appear as a second line.
TEST_F(ServerOpsTest, ARecordingCutShortLeavesNoRowOnEither) {
    testsupport::TempFolder recording;
    // The operations are plain functions and can't be given the folder as an argument, so it must
    // be set before RunOnBoth starts them. The folder object lives to the end of the test and so
    // through both runs.
    g_cutRecordingFolder = recording.path();
    Sides sides;
    ASSERT_NO_FATAL_FAILURE(RunOnBoth(&RunRecordingStores, &RecordingsAfterwards, sides));
    EXPECT_EQ(sides.serverWrites, QStringList({"cut short 0 id none", "whole 1"}));
    EXPECT_EQ(sides.serverReads, QStringList({"recording 100 8 10"}));
}

// After comparing the two sides, this test looks directly into the tables. That finds rows or
// tables left over from the deletions that the loaded tree would not show.
TEST_F(ServerOpsTest, RecordUpdatesRangesBatchesAndDeletesGiveWhatSqliteGives) {
    Sides sides;
    ASSERT_NO_FATAL_FAILURE(RunOnBoth(&RunRecordAndDeleteOperations, &DumpAfterwards, sides));
    const QStringList& results = sides.fileWrites;
    EXPECT_TRUE(results.contains(QStringLiteral("update 1")));
    EXPECT_TRUE(results.contains(QStringLiteral("update of no row 0")));
    EXPECT_TRUE(results.contains(QStringLiteral("batch with a missing id 0")));
    EXPECT_TRUE(results.contains(QStringLiteral("branch deleted 1")));
    const QString after = sides.serverReads.join(u'\n');
    EXPECT_FALSE(after.contains(QStringLiteral("Doomed")));
    EXPECT_FALSE(after.contains(QStringLiteral("Spectrum")));
    // The deleted branch's note went with it.
    const QString notes = QStringLiteral("SELECT Text FROM Tbl_TreeNotes ORDER BY Id");
    EXPECT_EQ(Column(notes), dbtest::RawDb(FilePath()).Column(notes));
    // BuildPlant gave the machine one note and the operations gave the deleted branch another. One
    // row left means that the right number went; without this check, two databases that both kept
    // the note would pass.
    EXPECT_EQ(Column(notes).size(), 1);
    // The server keeps a table a cell (it makes no shared tables), the file shared ones.
    const QString spectrumId = results.filter(QStringLiteral("spectrum ")).value(0).mid(9);
    ASSERT_FALSE(spectrumId.isEmpty());
    EXPECT_EQ(
        Column(QStringLiteral("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = '%1' "
                              "AND table_name = 'Tbl_Cell_Dyn_%2'")
                   .arg(dbName, spectrumId)),
        QStringList{QStringLiteral("0")});
    // The file's records of all cells share one table, so here it's the number of rows with the
    // cell's id that has to be 0, while the table itself stays.
    EXPECT_EQ(
        dbtest::RawDb(FilePath())
            .Column(QStringLiteral("SELECT COUNT(*) FROM Tbl_Cell_Dyns WHERE CellId = %1").arg(spectrumId)),
        QStringList{QStringLiteral("0")});
}

namespace {

// The single columns of the manual cell's row and of the spectrum's records, written.
QStringList WriteSingleColumns(I_Db& db) {
    // Calls the functions that change a single column one after the other and notes what each
    // answered. ReadSingleColumns then reads the same columns from a fresh object, so the two
    // functions have to be changed together.
    QStringList out;
    CDataCell* manual = CellNamed(db, QStringLiteral("Manual"));
    CDataCell* spectrum = CellNamed(db, QStringLiteral("Spectrum"));
    if (!manual || !spectrum)
        return {QStringLiteral("cells missing")};
    const std::vector<DynRecordIndexEntry> entries = Records(db, spectrum);
    if (entries.size() != 2)
        return out << QStringLiteral("records %1").arg(entries.size());
    const int first = entries[0].Id, second = entries[1].Id;
    out << QStringLiteral("severity %1").arg(db.WriteCellSeverity(manual, 4));
    out << QStringLiteral("last value severity %1").arg(db.WriteCellLastValueSeverity(manual, 2));
    // The bytes go up by 7 and wrap at 256: i = 36 gives 252, i = 37 gives 259 - 256 = 3. The
    // first byte is 0, so a store that treated the data as a C string would lose everything.
    std::vector<uint8_t> reference(300);
    for (size_t i = 0; i < reference.size(); ++i)
        reference[i] = uint8_t(i * 7);
    out << QStringLiteral("reference %1").arg(db.WriteCellReference(manual, reference.data(), 300));
    out << QStringLiteral("graph view %1").arg(db.WriteCellGraphView(manual));
    Labels labels;
    labels.vLabels.Add(new Label);
    // The text contains <, >, & and a quote, characters that need escaping in XML or SQL. The test
    // expects it back exactly as written here.
    labels.vLabels[0]->text = QStringLiteral("peak <1x> & 'b'");
    out << QStringLiteral("labels %1").arg(db.WriteLabels(spectrum, first, &labels));
    out << QStringLiteral("labels of no row %1").arg(db.WriteLabels(spectrum, 999999, &labels));
    out << QStringLiteral("families %1")
               .arg(db.WriteDynFamilies(spectrum, second, QStringLiteral("bearing; gear")));
    // Sets both records to 12.5 and then scales them by 2.0; the test looks for the resulting 25.
    // The order counts, as scaling first would leave 12.5.
    out << QStringLiteral("speeds %1").arg(db.SetDynSpeeds(spectrum, 12.5, false));
    out << QStringLiteral("speeds scaled %1").arg(db.ScaleDynSpeeds(spectrum, 2.0, DBL_MAX));
    // Gives the records severities and then resets them, so the reset has something to undo.
    out << QStringLiteral("record severities %1")
               .arg(db.WriteDynSeverities(spectrum, {{first, 5}, {second, 6}}));
    out << QStringLiteral("record severities reset %1").arg(db.ResetDynSeverities(spectrum));
    // The spectrum gets 3 while the manual cell got 4 above. Reading both back shows whether each
    // value reached the right cell.
    out << QStringLiteral("cells' severity %1").arg(db.SetMaxSeverityForIds({spectrum}, 3));
    return out;
}

// What those writes left, read on a fresh connection.
QStringList ReadSingleColumns(I_Db& db) {
    QStringList out;
    int code = 1;
    EXPECT_TRUE(db.CheckAndLoad(&code, nullptr)) << code;
    CDataCell* manual = CellNamed(db, QStringLiteral("Manual"));
    CDataCell* spectrum = CellNamed(db, QStringLiteral("Spectrum"));
    if (!manual || !spectrum)
        return {QStringLiteral("cells missing")};
    const std::vector<DynRecordIndexEntry> entries = Records(db, spectrum);
    if (entries.size() != 2)
        return out << QStringLiteral("records %1").arg(entries.size());
    const int first = entries[0].Id, second = entries[1].Id;
    // One variable serves three reads. It's printed together with each call's result, so a read
    // that left it alone would repeat the number of the previous line.
    int severity = 0;
    out << QStringLiteral("severity %1 %2").arg(db.ReadCellMaxSeverity(manual, severity)).arg(severity);
    out << QStringLiteral("spectrum severity %1 %2")
               .arg(db.ReadCellMaxSeverity(spectrum, severity))
               .arg(severity);
    out << QStringLiteral("last value severity %1 %2")
               .arg(db.ReadCellLastValueSeverity(manual, severity))
               .arg(severity);
    uint8_t* reference = nullptr;
    int length = 0;
    out << QStringLiteral("reference %1 %2").arg(db.ReadCellReference(manual, reference, length)).arg(length);
    if (reference)
        out << QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(reference), length).toHex());
    // This buffer is released with free, unlike the arrays elsewhere that a unique_ptr deletes. A
    // null pointer is allowed here, so the case without a reference needs no extra branch.
    free(reference);
    Labels labels;
    out << QStringLiteral("labels %1 %2")
               .arg(db.ReadLabels(spectrum, first, &labels))
               .arg(labels.vLabels.GetCount() == 1 ? labels.vLabels[0]->text : QStringLiteral("none"));
    // The second record never got labels, so this shows what reading gives when there are none,
    // and that the first record's label didn't reach its neighbour.
    Labels none;
    out << QStringLiteral("labels of the other %1 %2")
               .arg(db.ReadLabels(spectrum, second, &none))
               .arg(none.vLabels.GetCount());
    // The word shows whether the call wrote to the string at all. For the record that doesn't
    // exist, the test expects success with "untouched" still in place: no row is not an error
    // there, and the caller's text is left alone.
    QString families = QStringLiteral("untouched");
    out << QStringLiteral("families %1 %2").arg(db.ReadDynFamilies(spectrum, second, families)).arg(families);
    families = QStringLiteral("untouched");
    out << QStringLiteral("families of no row %1 %2")
               .arg(db.ReadDynFamilies(spectrum, 999999, families))
               .arg(families);
    // The call shortens the list in place. Of the three ids only the first record has labels, so
    // one entry must remain; the second has none and 999999 has no row.
    std::vector<int> ids{first, second, 999999};
    out << QStringLiteral("labelled %1 %2")
               .arg(db.KeepLabelledRecords(spectrum, ids))
               .arg(ids.size() == 1 && ids[0] == first);
    out << QStringLiteral("rows %1 %2")
               .arg(db.RowExists(spectrum, second))
               .arg(db.RowExists(spectrum, 999999));
    // The speeds come from the headers read at the start of this function, that is from the fresh
    // object, and not from the calls that changed them.
    for (const DynRecordIndexEntry& e : entries)
        out << QStringLiteral("record speed %1").arg(e.Header.Speed);
    SQL_TIMESTAMP_STRUCT modified{};
    // The time itself depends on when the plant was built and differs between the two sides, so
    // only a plausible year is printed.
    out << QStringLiteral("branch modified %1 %2")
               .arg(db.ReadTreeItemModified(dynamic_cast<I_DB_TreeItem*>(manual->GetParent()), modified))
               .arg(modified.year > 2000);
    return out;
}

} // namespace

TEST_F(ServerOpsTest, SingleColumnsOfCellsAndRecordsReadBackAsOnTheFile) {
    Sides sides;
    ASSERT_NO_FATAL_FAILURE(RunOnBoth(&WriteSingleColumns, &ReadSingleColumns, sides));
    const QStringList& fileReads = sides.fileReads;
    const QStringList& fileWrites = sides.fileWrites;
    EXPECT_TRUE(fileReads.contains(QStringLiteral("severity 1 4")));
    EXPECT_TRUE(fileReads.contains(QStringLiteral("families of no row 1 untouched")));
    EXPECT_TRUE(fileReads.contains(QStringLiteral("record speed 25")));
    EXPECT_TRUE(fileReads.contains(QStringLiteral("labels 1 peak <1x> & 'b'")));
    EXPECT_TRUE(fileReads.contains(QStringLiteral("reference 1 300")));
    EXPECT_TRUE(fileReads.contains(QStringLiteral("labelled 1 1")));
    EXPECT_TRUE(fileWrites.contains(QStringLiteral("labels of no row 0")));
}

namespace {

// Searches the loaded tree with a stack of its own instead of recursion and returns the first
// branch with this name it meets, or null. Children are taken from the end of the stack, so the
// last child is visited first; with several branches of one name that decides which is returned.
// The root must be loaded before the call.
CBranch* BranchNamed(I_Db& db, const QString& name) {
    std::vector<I_TreeItem*> stack{db.GetTreeRoot()};
    while (!stack.empty()) {
        I_TreeItem* item = stack.back();
        stack.pop_back();
        if (auto* branch = dynamic_cast<CBranch*>(item); branch && branch->GetName() == name)
            return branch;
        for (uint64_t i = 0; i < item->GetChildCount(); ++i)
            stack.push_back(item->GetChild(i));
    }
    return nullptr;
}

// A graph mark row through the row copy's insert, as a copy writes it.
bool InsertGraphMark(I_Db& db, int32_t cellId, int32_t recordId, const QString& text, double x) {
    // The row has a fixed number of places. The columns below fill the first ones, and the others
    // keep their empty default.
    std::vector<t_ColDef> row(kRowCopyRecords);
    // The column entries hold pointers to these variables and not copies of their values, so all
    // of them, including the local copy of the text, must stay alive until InsertRow has returned.
    int32_t graph = 3, unitType = 2, oldType = 1, showLine = 1;
    double posX = 0.25, posY = 0.75, y = -1.5;
    QString t = text;
    const t_ColDef values[] = {{QStringLiteral("IDGraph"), COLTYPE_INT, 0, &graph, 4},
                               {QStringLiteral("IDData"), COLTYPE_INT, 0, &recordId, 4},
                               {QStringLiteral("IDDataCell"), COLTYPE_INT, 0, &cellId, 4},
                               {QStringLiteral("IDUnitType"), COLTYPE_INT, 0, &unitType, 4},
                               {QStringLiteral("TextPosX"), COLTYPE_DOUBLE, 0, &posX, 8},
                               {QStringLiteral("TextPosY"), COLTYPE_DOUBLE, 0, &posY, 8},
                               {QStringLiteral("Text"), COLTYPE_TEXT, 0, &t, 0},
                               {QStringLiteral("ValueX"), COLTYPE_DOUBLE, 0, &x, 8},
                               {QStringLiteral("ValueY"), COLTYPE_DOUBLE, 0, &y, 8},
                               {QStringLiteral("OldType"), COLTYPE_INT, 0, &oldType, 4},
                               {QStringLiteral("ShowLine"), COLTYPE_INT, 0, &showLine, 4}};
    std::copy(std::begin(values), std::end(values), row.begin());
    return db.InsertRow(Tbl_GraphMarks.name, row);
}

// Cell notes and tree marks saved, changed and deleted; two graph marks on the first record.
QStringList WriteNotesAndMarks(I_Db& db) {
    // Each kind of item is created, changed and deleted, and a change is also tried on an id that
    // has no row. The test expects that last case to answer 0 for notes and for marks.
    QStringList out;
    CDataCell* manual = CellNamed(db, QStringLiteral("Manual"));
    CDataCell* spectrum = CellNamed(db, QStringLiteral("Spectrum"));
    CBranch* machine = BranchNamed(db, QStringLiteral("Pump ½ – 😀"));
    if (!manual || !spectrum || !machine)
        return {QStringLiteral("items missing")};
    // One time has a fraction of 10,000,000 billionths, that is 10 ms, the other is exactly
    // midnight. Lost fractions and a dropped time of day would both show in the dump.
    const SQL_TIMESTAMP_STRUCT t1{2024, 5, 6, 7, 8, 9, 10000000}, t2{2024, 5, 7, 0, 0, 0, 0};
    // An id of 0 asks for a new note; further down the same call with an existing id changes the
    // note instead.
    out << QStringLiteral("note %1").arg(db.SaveCellNote(manual, 0, t1, QStringLiteral("Oil 'low' – ü")));
    out << QStringLiteral("note %1").arg(db.SaveCellNote(manual, 0, t2, QStringLiteral("second")));
    std::vector<TreeNoteRec> notes;
    out << QStringLiteral("notes %1 %2").arg(db.ReadCellNotes(manual, notes)).arg(notes.size());
    // Both notes are used by index below, one to be changed and one to be deleted, so the function
    // stops if there are not exactly two.
    if (notes.size() != 2)
        return out;
    out << QStringLiteral("note changed %1")
               .arg(db.SaveCellNote(manual, notes[0].id, t2, QStringLiteral("changed")));
    out << QStringLiteral("note of no row %1").arg(db.SaveCellNote(manual, 999999, t2, QStringLiteral("x")));
    out << QStringLiteral("note deleted %1").arg(db.DeleteCellNote(manual, &notes[1].id));
    out << QStringLiteral("notes of the spectrum %1")
               .arg(db.SaveCellNote(spectrum, 0, t1, QStringLiteral("gone")));
    // With a null pointer instead of an id the call deletes all notes of the cell. The note saved
    // just before makes sure there is one to delete.
    out << QStringLiteral("all notes of the spectrum deleted %1").arg(db.DeleteCellNote(spectrum, nullptr));

    TreeMarkRec a;
    a.Name = QStringLiteral("Alarm \"high\"");
    a.Value = 7.125;
    a.IdGroup = 2;
    a.Source = 1;
    a.SourceInfo = 9;
    // Copied before the first save, so b doesn't carry an id and is stored as a mark of its own.
    TreeMarkRec b = a;
    b.Name = QStringLiteral("Second");
    // The calls in the chain run from left to right, so a is saved before b. The next line relies
    // on it when it expects b to have the higher id.
    out << QStringLiteral("marks %1 %2").arg(db.SaveTreeMark(machine, a)).arg(db.SaveTreeMark(machine, b));
    out << QStringLiteral("mark ids %1").arg(a.Id > 0 && b.Id > a.Id);
    a.Value = -3.5;
    out << QStringLiteral("mark changed %1").arg(db.SaveTreeMark(machine, a));
    TreeMarkRec missing = a;
    missing.Id = 999999;
    out << QStringLiteral("mark of no row %1").arg(db.SaveTreeMark(machine, missing));
    out << QStringLiteral("mark deleted %1").arg(db.DeleteTreeMark(machine, b));

    const std::vector<DynRecordIndexEntry> entries = Records(db, spectrum);
    if (entries.size() != 2)
        return out << QStringLiteral("records %1").arg(entries.size());
    out << QStringLiteral("graph marks %1 %2")
               .arg(InsertGraphMark(db, spectrum->GetId(), entries[0].Id, QStringLiteral("1x"), 24.5))
               .arg(InsertGraphMark(db, spectrum->GetId(), entries[0].Id, QStringLiteral("2x <b>"), 49.0));
    return out;
}

QStringList ReadNotesAndMarks(I_Db& db) {
    QStringList out;
    int code = 1;
    EXPECT_TRUE(db.CheckAndLoad(&code, nullptr)) << code;
    CDataCell* manual = CellNamed(db, QStringLiteral("Manual"));
    CDataCell* spectrum = CellNamed(db, QStringLiteral("Spectrum"));
    CBranch* machine = BranchNamed(db, QStringLiteral("Pump ½ – 😀"));
    if (!manual || !spectrum || !machine)
        return {QStringLiteral("items missing")};
    // The spectrum's notes were all deleted, so its line should be followed by no entries. The
    // test checks this by looking for the text of the note that was removed.
    for (CDataCell* cell : {manual, spectrum}) {
        std::vector<TreeNoteRec> notes;
        out << QStringLiteral("notes of %1 %2").arg(cell->GetName()).arg(db.ReadCellNotes(cell, notes));
        for (const TreeNoteRec& n : notes)
            out << QStringLiteral("  %1 '%2' at %3 of %4").arg(n.id).arg(n.text).arg(n.time).arg(n.treeId);
    }
    std::vector<TreeMarkRec> marks;
    out << QStringLiteral("marks %1").arg(db.ReadTreeMarks(machine, marks));
    for (const TreeMarkRec& m : marks)
        out << QStringLiteral("  %1 '%2' %3 group %4 source %5/%6 unit %7")
                   .arg(m.Id)
                   .arg(m.Name)
                   .arg(m.Value)
                   .arg(m.IdGroup)
                   .arg(m.Source)
                   .arg(m.SourceInfo)
                   .arg(QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(&m.Unit), 36).toHex()));
    const std::vector<DynRecordIndexEntry> entries = Records(db, spectrum);
    // Both marks were put on the first record. Going through the second as well shows whether
    // reading is limited to the record asked for.
    for (size_t i = 0; i < entries.size(); ++i) {
        std::vector<GraphMarkRec> graphMarks;
        out << QStringLiteral("graph marks of %1 %2")
                   .arg(i)
                   .arg(db.ReadGraphMarks(spectrum, entries[i].Id, graphMarks));
        for (const GraphMarkRec& g : graphMarks)
            out << QStringLiteral("  '%1' graph %2 unit %3 at %4/%5 text %6/%7 old %8 line %9 record %10")
                       .arg(g.Text)
                       .arg(g.IDGraph)
                       .arg(g.IDUnitType)
                       .arg(g.ValueX)
                       .arg(g.ValueY)
                       .arg(g.TextPosX)
                       .arg(g.TextPosY)
                       .arg(g.OldType)
                       .arg(g.ShowLine)
                       .arg(g.IDData == entries[i].Id);
    }
    return out;
}

} // namespace

TEST_F(ServerOpsTest, CellNotesTreeMarksAndGraphMarksReadBackAsOnTheFile) {
    Sides sides;
    ASSERT_NO_FATAL_FAILURE(RunOnBoth(&WriteNotesAndMarks, &ReadNotesAndMarks, sides));
    const QString writes = sides.fileWrites.join(u'\n');
    EXPECT_TRUE(writes.contains(QStringLiteral("note of no row 0"))) << writes.toStdString();
    EXPECT_TRUE(writes.contains(QStringLiteral("mark of no row 0")));
    EXPECT_TRUE(writes.contains(QStringLiteral("mark ids 1")));
    EXPECT_TRUE(writes.contains(QStringLiteral("graph marks 1 1")));
    const QString reads = sides.fileReads.join(u'\n');
    EXPECT_TRUE(reads.contains(QStringLiteral("'changed'"))) << reads.toStdString();
    EXPECT_FALSE(reads.contains(QStringLiteral("'second'")));
    EXPECT_FALSE(reads.contains(QStringLiteral("'gone'")));
    EXPECT_TRUE(reads.contains(QStringLiteral("'Alarm \"high\"' -3.5 group 2 source 1/9")));
    EXPECT_FALSE(reads.contains(QStringLiteral("'Second'")));
    EXPECT_TRUE(reads.contains(
        QStringLiteral("'2x <b>' graph 3 unit 2 at 49/-1.5 text 0.25/0.75 old 1 line 1 record 1")));
}

namespace {

// Works like InsertGraphMark: the columns point at local variables that have to outlive the
// InsertRow call. itemId goes into the column CellId even when it's a branch's id, and isBranch
// tells the two apart.
bool InsertCellBand(I_Db& db, int32_t itemId, int32_t isBranch, const QString& name) {
    std::vector<t_ColDef> row(kRowCopyRecords);
    int32_t evalType = 2, unitType = 1;
    double fMin = 10.5, fMax = 99.25;
    QString n = name;
    const t_ColDef values[] = {{QStringLiteral("CellId"), COLTYPE_INT, 0, &itemId, 4},
                               {QStringLiteral("Name"), COLTYPE_TEXT, 0, &n, 0},
                               {QStringLiteral("EvalType"), COLTYPE_INT, 0, &evalType, 4},
                               {QStringLiteral("FMin"), COLTYPE_DOUBLE, 0, &fMin, 8},
                               {QStringLiteral("FMax"), COLTYPE_DOUBLE, 0, &fMax, 8},
                               {QStringLiteral("UnitType"), COLTYPE_INT, 0, &unitType, 4},
                               {QStringLiteral("IsBranch"), COLTYPE_INT, 0, &isBranch, 4}};
    std::copy(std::begin(values), std::end(values), row.begin());
    return db.InsertRow(Tbl_CellBands.name, row);
}

// Every catalogue saved, changed and partly deleted; a write undone by a savepoint.
QStringList WriteCatalogues(I_Db& db) {
    // Goes through the catalogues one by one. Records are usually saved, changed under the id they
    // got and partly deleted, so each of these steps depends on the save call having filled in the
    // id. ReadCatalogues prints what is left.
    QStringList out;
    CDataCell* manual = CellNamed(db, QStringLiteral("Manual"));
    CBranch* machine = BranchNamed(db, QStringLiteral("Pump ½ – 😀"));
    if (!manual || !machine)
        return {QStringLiteral("items missing")};
    SensorRec a;
    a.Name = QStringLiteral("Accel 100 mV/g");
    a.Type = 1;
    a.K = 0.1;
    a.Input = 2;
    // Made before either sensor is saved, so both are stored as new ones. After that a has its id,
    // and saving it again further down changes the row.
    SensorRec b = a;
    b.Name = QStringLiteral("Second");
    out << QStringLiteral("sensors %1 %2").arg(db.SaveSensor(a)).arg(db.SaveSensor(b));
    a.K2 = 4.5;
    out << QStringLiteral("sensor changed %1 deleted %2").arg(db.SaveSensor(a)).arg(db.DeleteSensor(b.Id));

    UserFailureRec f1{0, QStringLiteral("Loose foot"), QStringLiteral("<x/>")},
        f2{0, QStringLiteral("Gone"), {}};
    out << QStringLiteral("failures %1 %2").arg(db.SaveUserFailure(f1)).arg(db.SaveUserFailure(f2));
    f1.Name = QStringLiteral("Loose foot 'B'");
    UserFailureRec missing{999999, QStringLiteral("x"), {}};
    out << QStringLiteral("failure changed %1, of no row %2, deleted %3")
               .arg(db.SaveUserFailure(f1))
               .arg(db.SaveUserFailure(missing))
               .arg(db.DeleteUserFailure(f2.Id));

    uint8_t block[SubTypeRec::kDataSize] = {7};
    // Both ids go in as -1 for a new subtype and come back with the numbers used below: keep for
    // writing the parameters, drop for the deletion.
    int keep = -1, drop = -1;
    out << QStringLiteral("subtypes %1 %2")
               .arg(db.SaveSubType(keep, QStringLiteral("Kept"), block))
               .arg(db.SaveSubType(drop, QStringLiteral("Dropped"), block));
    const QString params = QStringLiteral("<P a='1'/>");
    out << QStringLiteral("subtype params %1, of no row %2, deleted %3")
               .arg(db.WriteSubTypeXmlParams(keep, &params))
               .arg(db.WriteSubTypeXmlParams(999999, &params))
               .arg(db.DeleteSubType(drop));

    RouteRec route;
    route.Id = -1;
    route.Name = QStringLiteral("Round 1");
    route.Guid = QStringLiteral("{A-B}");
    route.CellList = {manual->GetId(), 77};
    route.CellCount = 2;
    out << QStringLiteral("route %1").arg(db.SaveRoute(route));
    route.Params = QStringLiteral("<R/>");
    // The count is lowered to 1 while the list still has two entries. The read-back prints the
    // count and the list separately, so it shows which of them each back-end goes by.
    route.CellCount = 1;
    out << QStringLiteral("route changed %1").arg(db.SaveRoute(route));

    // Two bands for the cell and one for the branch are in the same table. Deleting the machine's
    // bands next must take the branch's band, and the read function lists both items to show the
    // result.
    out << QStringLiteral("bands %1 %2 %3")
               .arg(InsertCellBand(db, manual->GetId(), 0, QStringLiteral("1x")))
               .arg(InsertCellBand(db, machine->GetId(), 1, QStringLiteral("Branch band")))
               .arg(InsertCellBand(db, manual->GetId(), 0, QStringLiteral("2x")));
    out << QStringLiteral("bands of the machine deleted %1").arg(db.DeleteCellBands(machine));

    Protocol tmpl;
    tmpl.m_Name = QStringLiteral("Tab <1>");
    tmpl.bOpenOnStart = 1;
    out << QStringLiteral("tab template %1").arg(db.SaveTabTemplate(&tmpl));

    // Three cases: a selection with a given place, one with -1 for no place yet, and one without
    // items. The test expects "selections 1 1 0", so the empty one is refused, and it expects
    // Alpha to be read back with place 1 instead of -1.
    TreeSelection first{0, 2, QStringLiteral("Zeta"), {{manual->GetId(), false}, {machine->GetId(), true}}};
    TreeSelection unplaced{0, -1, QStringLiteral("Alpha"), {{machine->GetId(), true}}};
    TreeSelection empty{0, 1, QStringLiteral("Empty"), {}};
    out << QStringLiteral("selections %1 %2 %3")
               .arg(db.SaveTreeSelection(&first))
               .arg(db.SaveTreeSelection(&unplaced))
               .arg(db.SaveTreeSelection(&empty));

    TreeFilterRec filter;
    filter.Name = QStringLiteral("Bearings");
    filter.Params->csTreeItemText = QStringLiteral("brg & <x>");
    filter.Params->bKeepItem = 1;
    out << QStringLiteral("filter %1").arg(db.SaveTreeFilter(filter));

    // The list is handed to SaveSeverities and its ids are used afterwards for the limit levels,
    // so they're taken from the vector as the call left it. The size is checked before the two
    // entries are used.
    std::vector<SeverityRec> levels{{1, 0, QStringLiteral("Alert"), 255, 2},
                                    {1, 0, QStringLiteral("Danger"), 65535, 3}};
    out << QStringLiteral("severities %1").arg(db.SaveSeverities(levels));
    LimitGroupRec g1, g2;
    g1.DataCellId = g2.DataCellId = manual->GetId();
    g1.Name = QStringLiteral("Overall");
    g1.H1Val = 4.5;
    g1.LimitsValid = true;
    g1.LimitGType = 1;
    g2.Name = QStringLiteral("Other");
    g2.LimitGType = 2;
    out << QStringLiteral("limit groups %1 %2").arg(db.SaveLimitGroup(g1)).arg(db.SaveLimitGroup(g2));
    if (levels.size() == 2) {
        LimitLevelRec low, high;
        low.AlertType = levels[0].Id;
        low.L1ToH1 = 1;
        high.AlertType = levels[1].Id;
        high.H3Up = 1;
        // high is saved before low, in the opposite order to their severities. If reading sorts by
        // anything but the id, the order of the printed levels shows it.
        out << QStringLiteral("levels %1 %2")
                   .arg(db.SaveLimitLevel(high, g1.Id))
                   .arg(db.SaveLimitLevel(low, g1.Id));
        // The second save of high finds the id it got from the first, so it changes that level and
        // doesn't add a third.
        high.H2ToH3 = 1;
        out << QStringLiteral("level changed %1").arg(db.SaveLimitLevel(high, g1.Id));
    }
    out << QStringLiteral("limit group deleted %1").arg(db.DeleteLimitGroup(g2.Id));

    // The inner scope's write is undone, the outer one's kept.
    db.BeginTransaction();
    UserFailureRec kept{0, QStringLiteral("Kept in the transaction"), {}};
    db.SaveUserFailure(kept);
    {
        // Opened while the outer transaction is still running, so its rollback must go back to the
        // point where it began and not further. The braces end the object before the outer commit;
        // the test then expects 'Kept in the transaction' to be there and 'Undone' to be missing.
        CDbTransaction inner(&db);
        UserFailureRec undone{0, QStringLiteral("Undone"), {}};
        db.SaveUserFailure(undone);
        out << QStringLiteral("inner rolled back %1").arg(inner.Rollback());
    }
    out << QStringLiteral("outer committed %1").arg(db.CommitTransaction());
    return out;
}

QStringList ReadCatalogues(I_Db& db) {
    QStringList out;
    int code = 1;
    EXPECT_TRUE(db.CheckAndLoad(&code, nullptr)) << code;
    CDataCell* manual = CellNamed(db, QStringLiteral("Manual"));
    CBranch* machine = BranchNamed(db, QStringLiteral("Pump ½ – 😀"));
    if (!manual || !machine)
        return {QStringLiteral("items missing")};
    EXPECT_TRUE(db.ReadSensors());
    // Sensors are looked up by id, from 1 to 3, after ReadSensors has loaded them. An id without a
    // sensor gives null and no line.
    for (int id = 1; id <= 3; ++id)
        if (SensorRec* s = db.FindSensorById(id))
            out << QStringLiteral("sensor %1 '%2' type %3 k %4/%5 input %6")
                       .arg(s->Id)
                       .arg(s->Name)
                       .arg(s->Type)
                       .arg(s->K)
                       .arg(s->K2)
                       .arg(s->Input);
    std::vector<UserFailureRec> failures;
    out << QStringLiteral("failures %1").arg(db.ReadUserFailures(failures));
    for (const UserFailureRec& f : failures)
        out << QStringLiteral("  '%1' %2").arg(f.Name).arg(f.XmlInfo); // SQLite gives a freed id again
    for (const SubTypeRec& st : db.GetSubTypesCopy()) {
        // Stays "none" if the call writes nothing to it, so a subtype without parameters can be
        // told from one with an empty text.
        QString text = QStringLiteral("none");
        out << QStringLiteral("subtype '%1' params %2 %3")
                   .arg(st.Name)
                   .arg(db.ReadSubTypeXmlParams(st.Id, &text))
                   .arg(text);
    }
    RouteRec* routes = nullptr;
    uint64_t count = 0;
    out << QStringLiteral("routes %1").arg(db.ReadRoutes(routes, count));
    std::unique_ptr<RouteRec[]> owned(routes);
    for (uint64_t i = 0; i < count; ++i) {
        QStringList cells;
        for (int32_t c : owned[i].CellList)
            cells << QString::number(c);
        out << QStringLiteral("  %1 '%2' %3 %4 cells %5 [%6]")
                   .arg(owned[i].Id)
                   .arg(owned[i].Name)
                   .arg(owned[i].Guid)
                   .arg(owned[i].Params)
                   .arg(owned[i].CellCount)
                   .arg(cells.join(u','));
    }
    // Reads the bands of the cell and of the branch, each with its own flag, as an id by itself
    // doesn't say which kind of item is meant.
    for (auto [id, isBranch] : {std::pair{manual->GetId(), 0}, std::pair{machine->GetId(), 1}}) {
        std::vector<CellBandRec> bands;
        out << QStringLiteral("bands of %1 %2").arg(id).arg(db.ReadCellBands(id, isBranch, &bands));
        for (const CellBandRec& b : bands)
            out << QStringLiteral("  '%1' %2 %3-%4 unit %5")
                       .arg(b.Name)
                       .arg(b.EvalType)
                       .arg(b.FMin)
                       .arg(b.FMax)
                       .arg(b.UnitType);
    }
    EXPECT_TRUE(db.ReadTabTemplates());
    for (const auto& t : db.GetTabTemplates())
        out << QStringLiteral("tab template %1 '%2' open %3")
                   .arg(t->m_Id)
                   .arg(t->m_Name)
                   .arg(t->bOpenOnStart);
    // The selections come as raw pointers that belong to the caller. Each is deleted right after
    // its line has been written, so the vector must not be used after the loop.
    std::vector<TreeSelection*> selections;
    out << QStringLiteral("selections %1").arg(db.ReadTreeSelections(&selections));
    for (TreeSelection* sel : selections) {
        out << QStringLiteral("  %1 '%2' order %3 items %4")
                   .arg(sel->Id)
                   .arg(sel->Name)
                   .arg(sel->Order)
                   .arg(sel->Items.size());
        delete sel;
    }
    std::vector<TreeFilterRec> filters;
    out << QStringLiteral("filters %1").arg(db.ReadTreeFilters(filters));
    for (const TreeFilterRec& f : filters)
        out << QStringLiteral("  %1 '%2' %3 keep %4")
                   .arg(f.Id)
                   .arg(f.Name)
                   .arg(f.Params->csTreeItemText)
                   .arg(f.Params->bKeepItem);
    std::vector<LimitGroupRec> groups;
    out << QStringLiteral("limit groups %1").arg(db.ReadCellLimitGroups(manual->GetId(), 4, groups));
    for (const LimitGroupRec& g : groups) {
        out << QStringLiteral("  %1 '%2' h1 %3 valid %4 type %5")
                   .arg(g.Id)
                   .arg(g.Name)
                   .arg(g.H1Val)
                   .arg(g.LimitsValid)
                   .arg(g.LimitGType);
        std::vector<LimitLevelRec> levels;
        out << QStringLiteral("  levels %1").arg(db.ReadLimitLevels(g.Id, levels));
        for (const LimitLevelRec& l : levels)
            out << QStringLiteral("    %1 group %2 alert %3 l1h1 %4 h2h3 %5 h3 %6")
                       .arg(l.Id)
                       .arg(l.LimitGroupId)
                       .arg(l.AlertType)
                       .arg(l.L1ToH1)
                       .arg(l.H2ToH3)
                       .arg(l.H3Up);
    }
    return out;
}

} // namespace

// The checks look for the names that must be left and for those that must be gone. The deleted
// ones have names of their own, so that finding one in the text points to the step that failed.
TEST_F(ServerOpsTest, CataloguesAndSavepointsReadBackAsOnTheFile) {
    Sides sides;
    ASSERT_NO_FATAL_FAILURE(RunOnBoth(&WriteCatalogues, &ReadCatalogues, sides));
    const QString writes = sides.fileWrites.join(u'\n');
    EXPECT_TRUE(writes.contains(QStringLiteral("failure changed 1, of no row 0, deleted 1")))
        << writes.toStdString();
    EXPECT_TRUE(writes.contains(QStringLiteral("selections 1 1 0")));
    EXPECT_TRUE(writes.contains(QStringLiteral("inner rolled back 1")));
    const QString reads = sides.fileReads.join(u'\n');
    EXPECT_TRUE(reads.contains(QStringLiteral("'Kept in the transaction'"))) << reads.toStdString();
    EXPECT_FALSE(reads.contains(QStringLiteral("'Undone'")));
    EXPECT_FALSE(reads.contains(QStringLiteral("'Gone'")));
    EXPECT_FALSE(reads.contains(QStringLiteral("'Second'")));
    EXPECT_FALSE(reads.contains(QStringLiteral("Branch band")));
    EXPECT_TRUE(reads.contains(QStringLiteral("subtype 'Kept' params 1 <P a='1'/>")));
    EXPECT_TRUE(reads.contains(QStringLiteral("'Round 1' {A-B}")));
    EXPECT_TRUE(reads.contains(QStringLiteral("'Alpha' order 1 items 1")));
    EXPECT_TRUE(reads.contains(QStringLiteral("'Bearings' brg & <x> keep 1")));
}

namespace {

QString BearingText(const BearingRec& b) {
    return QStringLiteral("'%1' %2 %3 %4 %5 %6 %7 %8 %9 ver %10 fixed %11")
        .arg(b.Name)
        .arg(b.NB)
        .arg(b.BD)
        .arg(b.PD)
        .arg(b.CA)
        .arg(b.FTF)
        .arg(b.BSF)
        .arg(b.BPFO)
        .arg(b.BPFI)
        .arg(b.Ver)
        .arg(b.Fixed);
}

// The bearing library, the machine's bearings and the point's channel sensors written.
QStringList WriteBearingsAndSensors(I_Db& db) {
    QStringList out;
    CBranch* machine = BranchNamed(db, QStringLiteral("Pump ½ – 😀"));
    CBranch* point = BranchNamed(db, QStringLiteral("P1"));
    if (!machine || !point)
        return {QStringLiteral("items missing")};
    // The id is 0 for a new bearing. b is copied before a is saved and so starts with 0 as well.
    BearingRec a{0, 0, QStringLiteral("6205-2RS"), 9, 7.94, 39, 0, 0.4, 2.36, 3.58, 5.42, 0, 1};
    BearingRec b = a;
    b.Name = QStringLiteral("Dropped");
    out << QStringLiteral("library %1 %2").arg(db.SaveBearing(a)).arg(db.SaveBearing(b));
    a.CA = 15;
    out << QStringLiteral("library changed %1 deleted %2")
               .arg(db.SaveBearing(a))
               .arg(db.DeleteBearing(&b.Id));
    std::vector<BearingRec> own{a, b};
    // The copies still carry the ids from the library, one of which has been deleted. They are set
    // to 0 so that the machine's bearings are stored as new rows.
    own[0].Id = own[1].Id = 0;
    own[1].Name = QStringLiteral("Motor DE");
    own[1].Fixed = 0;
    out << QStringLiteral("tree bearings %1").arg(db.SaveTreeBearing(machine, own));
    own[0].BPFO = 3.6;
    // Saves the same list again. The ids from the first save are needed here and for the deletion
    // below; without them the change would be stored as two further bearings.
    out << QStringLiteral("tree bearings changed %1").arg(db.SaveTreeBearing(machine, own));
    std::vector<BearingRec> drop{own[1]};
    out << QStringLiteral("tree bearing deleted %1").arg(db.DeleteTreeBearing(machine, &drop[0].Id));

    std::array<ChannelSensorRec, kChannelSensorCount> block;
    // Brings all slots to their reset state first, so the ones not filled below go to the database
    // as empty.
    ResetChannelSensors6(block.data());
    // A reference into the block and not a copy: what is assigned to first and third is what
    // SaveTreeSensor gets. The change of K further down relies on this too. Slots are counted from
    // 1.
    ChannelSensorRec& first = *GetChannelSensorSlot(block.data(), 1);
    first.Channel = 1;
    first.SensorId = 0;
    first.Sensor.Type = 1;
    first.Sensor.K = 0.1;
    first.Pos = QStringLiteral("H – DE");
    first.Angle = 90;
    // Slot 2 is left empty on purpose of the check at the end: the test expects this sensor back
    // at position 3, so positions must be kept and not closed up.
    ChannelSensorRec& third = *GetChannelSensorSlot(block.data(), 3);
    third.Channel = 4;
    third.SensorId = kPlaceholderSensor;
    third.Sensor.Q = -0.5;
    out << QStringLiteral("sensors %1").arg(db.SaveTreeSensor(point, block.data()));
    first.Sensor.K = 0.25;
    out << QStringLiteral("sensors changed %1").arg(db.SaveTreeSensor(point, block.data()));
    // Comes after both saves. The test still expects the third slot with sensor -1 afterwards, so
    // detaching must not remove the slot's row.
    out << QStringLiteral("placeholder detached %1").arg(db.DetachSensorFromTree());
    return out;
}

QStringList ReadBearingsAndSensors(I_Db& db) {
    QStringList out;
    int code = 1;
    EXPECT_TRUE(db.CheckAndLoad(&code, nullptr)) << code;
    CBranch* machine = BranchNamed(db, QStringLiteral("Pump ½ – 😀"));
    CBranch* point = BranchNamed(db, QStringLiteral("P1"));
    if (!machine || !point)
        return {QStringLiteral("items missing")};
    out << QStringLiteral("library %1").arg(db.ReadBearings());
    for (const BearingRec& b : db.GetBearingLibrary())
        out << QStringLiteral("  ") + BearingText(b);
    std::vector<BearingRec> own;
    out << QStringLiteral("tree bearings %1").arg(db.ReadTreeBearings(machine, own));
    for (const BearingRec& b : own)
        out << QStringLiteral("  ") + BearingText(b);
    // The point never got bearings of its own. The test expects the read to answer 0 here, so for
    // this call an item without bearings counts as false.
    std::vector<BearingRec> none;
    out << QStringLiteral("bearings of the point %1").arg(db.ReadTreeBearings(point, none));
    std::array<ChannelSensorRec, kChannelSensorCount> block;
    out << QStringLiteral("sensors %1").arg(db.ReadTreeSensors(point, block.data()));
    for (int pos = 1; pos <= kChannelSensorCount; ++pos) {
        const ChannelSensorRec& r = *GetChannelSensorSlot(block.data(), uint32_t(pos));
        // An id above 0 marks a slot with a stored row; empty slots print nothing. The position is
        // printed with each line, so gaps between the sensors remain visible.
        if (r.ID > 0)
            out << QStringLiteral("  at %1 channel %2 sensor %3 type %4 k %5 q %6 '%7' angle %8")
                       .arg(r.TreePos)
                       .arg(r.Channel)
                       .arg(r.SensorId)
                       .arg(r.Sensor.Type)
                       .arg(r.Sensor.K)
                       .arg(r.Sensor.Q)
                       .arg(r.Pos)
                       .arg(r.Angle);
    }
    return out;
}

} // namespace

// The number 1.79769e+308 below is the largest double in six digits. The write function never sets
// Q for the first sensor, so this is its reset value, which has to survive the round trip as it
// is.
TEST_F(ServerOpsTest, BearingsAndChannelSensorsReadBackAsOnTheFile) {
    Sides sides;
    ASSERT_NO_FATAL_FAILURE(RunOnBoth(&WriteBearingsAndSensors, &ReadBearingsAndSensors, sides));
    const QString reads = sides.fileReads.join(u'\n');
    EXPECT_TRUE(reads.contains(QStringLiteral("'6205-2RS' 9 7.94 39 15 "))) << reads.toStdString();
    EXPECT_FALSE(reads.contains(QStringLiteral("'Dropped'")));
    EXPECT_FALSE(reads.contains(QStringLiteral("'Motor DE'")));
    EXPECT_TRUE(reads.contains(QStringLiteral("3.6 5.42 ver 0 fixed 1")));
    EXPECT_TRUE(reads.contains(QStringLiteral("bearings of the point 0")));
    EXPECT_TRUE(reads.contains(
        QStringLiteral("at 1 channel 1 sensor 0 type 1 k 0.25 q 1.79769e+308 'H – DE' angle 90")))
        << reads.toStdString();
    EXPECT_TRUE(reads.contains(QStringLiteral("at 3 channel 4 sensor -1 ")));
}

namespace {

// A whole 1 x 1 PNG file (one magenta pixel).
QByteArray PngBytes() {
    return QByteArray::fromHex("89504E470D0A1A0A0000000D49484452000000010000000108060000001F15C489"
                               "0000000D49444154789C63F8CFF0FF3F0006FE02FE0C7589DE0000000049454E44AE426082");
}

// Prints the size and the first eight bytes as hex, enough to see that the picture's data came
// back at the right start without printing all of it.
QString ImageText(const tImage& i) {
    return QStringLiteral("'%1' type %2/%3 '%4' %5 bytes %6")
        .arg(i.Name)
        .arg(i.Type)
        .arg(i.SubType)
        .arg(i.Note)
        .arg(i.ByteSize)
        .arg(QString::fromLatin1(i.Bytes.left(8).toHex()));
}

// Pictures saved, one changed, one deleted, and the look-ups on what stays.
QStringList WriteImages(I_Db& db) {
    QStringList out;
    const QByteArray png = PngBytes();
    // a and b share type 3 but differ in subtype, while c alone has type 4. So the deletion by
    // type can hit only c, and the look-up by subtype 6 has to find b and not a.
    tImage a{0, QStringLiteral("Pump 'A' ü"), 3, 5, QStringLiteral("front"), int32_t(png.size()), png};
    tImage b{0, QStringLiteral("Belt"), 3, 6, QString(), int32_t(png.size()), png};
    tImage c{0, QStringLiteral("Dropped"), 4, 0, QString(), int32_t(png.size()), png};
    out << QStringLiteral("saved %1 %2 %3").arg(db.SaveImage(&a)).arg(db.SaveImage(&b)).arg(db.SaveImage(&c));
    b.Note = QStringLiteral("changed");
    out << QStringLiteral("changed %1 deleted %2").arg(db.SaveImage(&b)).arg(db.DeleteImagesOfType(4));
    int id = 0;
    out << QStringLiteral("by name %1 %2")
               .arg(db.FindFirstImageByName(QStringLiteral("Pump 'A' ü"), id))
               .arg(id == a.Id);
    // The name contains quotes and an OR condition. Taken as plain text it matches no picture, and
    // 0 is expected; were it pasted into the statement, the condition would be true for every row.
    out << QStringLiteral("by a name that is none %1")
               .arg(db.FindFirstImageByName(QStringLiteral("x' OR '1'='1"), id));
    out << QStringLiteral("by subtype %1 %2").arg(db.FindFirstImageOfSubType(3, 6, id)).arg(id == b.Id);
    out << QStringLiteral("the same picture %1 %2").arg(db.FindImage(&a, id)).arg(id == a.Id);
    // Both remaining pictures have the same bytes, so this shows that a picture of the type is
    // found and read whole, but not which of the two it was.
    QByteArray first;
    out << QStringLiteral("first of type %1 %2")
               .arg(db.ReadFirstImageBitmapOfType(3, first))
               .arg(first == png);
    return out;
}

QStringList ReadImages(I_Db& db) {
    QStringList out;
    std::vector<tImage*> all, ofType;
    out << QStringLiteral("all %1").arg(db.ReadAllImages(&all));
    // The pictures are handed over as raw pointers and deleted here after printing; the second
    // list below is released the same way.
    for (tImage* i : all) {
        out << QStringLiteral("  ") + ImageText(*i);
        delete i;
    }
    out << QStringLiteral("of type 4 %1 %2").arg(db.ReadImagesOfType(&ofType, 4)).arg(ofType.size());
    for (tImage* i : ofType)
        delete i;
    return out;
}

} // namespace

TEST_F(ServerOpsTest, PicturesAndTheirLookUpsReadBackAsOnTheFile) {
    Sides sides;
    ASSERT_NO_FATAL_FAILURE(RunOnBoth(&WriteImages, &ReadImages, sides));
    const QString writes = sides.fileWrites.join(u'\n');
    EXPECT_TRUE(writes.contains(QStringLiteral("by name 1 1"))) << writes.toStdString();
    EXPECT_TRUE(writes.contains(QStringLiteral("by a name that is none 0")));
    EXPECT_TRUE(writes.contains(QStringLiteral("the same picture 1 1")));
    const QString reads = sides.fileReads.join(u'\n');
    EXPECT_TRUE(reads.contains(QStringLiteral("'Belt' type 3/6 'changed'"))) << reads.toStdString();
    EXPECT_FALSE(reads.contains(QStringLiteral("'Dropped'")));
    EXPECT_TRUE(reads.contains(QStringLiteral("89504e470d0a1a0a")));
}

namespace {

// Makes n bytes that follow from the position and the seed: with seed 0 the byte at i = 9 is 279 -
// 256 = 23. The array starts uninitialized, which is fine because the loop sets each byte.
// Different seeds give different contents, so swapped files are noticed.
QByteArray Bytes(int n, int seed) {
    QByteArray b(n, Qt::Uninitialized);
    for (int i = 0; i < n; ++i)
        b[i] = char((i * 31 + seed) & 0xFF);
    return b;
}

// A recording of four files saved, changed and exported; binary items of the manual cell.
QStringList WriteRecordingsAndBinaries(I_Db& db) {
    QStringList out;
    CDataCell* manual = CellNamed(db, QStringLiteral("Manual"));
    if (!manual)
        return {QStringLiteral("cells missing")};
    testsupport::TempFolder files;
    int seed = 0;
    for (const char* name : {"preview", "tail", "header", "data"}) {
        // The four files get 3000, 3100, 3200 and 3300 bytes with the seeds 0 to 3, so they differ
        // in length as well as in content.
        testsupport::WriteBytes(files.file(QLatin1String(name)), Bytes(3000 + 100 * seed, seed));
        ++seed;
    }
    RecordingRec first{-1, {2024, 6, 1, 8, 0, 0, 0}, QStringLiteral("Run-up 'A'"), 3};
    RecordingRec second{-1, {2024, 5, 1, 8, 0, 0, 0}, QStringLiteral("Without files"), 0};
    out << QStringLiteral("recordings %1 %2")
               .arg(db.SaveRecord(manual, first, files.path(), nullptr, 0, 100))
               .arg(db.SaveRecord(manual, second, QString(), nullptr, 0, 100));
    // Only the note is changed, and the folder is empty this time. The export further down still
    // has to give back the four files, so a change without a folder must leave the stored files
    // alone.
    first.Note = QStringLiteral("changed");
    out << QStringLiteral("recording changed %1")
               .arg(db.SaveRecord(manual, first, QString(), nullptr, 0, 100));
    RecordingRec missing{999999, {}, QString(), 0};
    out << QStringLiteral("recording of no row %1")
               .arg(db.SaveRecord(manual, missing, QString(), nullptr, 0, 100));
    testsupport::TempFolder exported;
    out << QStringLiteral("exported %1").arg(db.ExportRecordFiles(manual, first, exported.path()));
    // Compares each exported file with the one that was stored. The test refuses any "same 0", so
    // a single differing file is enough to fail it.
    for (const char* name : {"preview", "tail", "header", "data"})
        out << QStringLiteral("  %1 same %2")
                   .arg(QLatin1String(name))
                   .arg(testsupport::ReadBytes(exported.file(QString::fromLatin1(name))) ==
                        testsupport::ReadBytes(files.file(QLatin1String(name))));
    k220::RecordHeader header;
    // The stored header consists of pattern bytes. The answer isn't fixed by a literal in the
    // test; it just has to be the same on both sides.
    out << QStringLiteral("header of bytes that are none %1").arg(db.ReadRecordHeader(first.Id, header));

    CellBinaryRec a, b;
    // Both items get a buffer of 500 bytes that they own, filled with seeds 7 and 9, so that the
    // hash in the read function tells their data apart.
    for (CellBinaryRec* item : {&a, &b}) {
        item->Size = 500;
        item->Data.reset(new uint8_t[500]);
        const QByteArray bytes = Bytes(500, item == &a ? 7 : 9);
        std::memcpy(item->Data.get(), bytes.constData(), 500);
    }
    a.DateTime = {2024, 7, 1, 0, 0, 0, 0};
    a.XmlInfo = QStringLiteral("<Bin name='a'/>");
    b.DateTime = {2024, 6, 1, 0, 0, 0, 0};
    out << QStringLiteral("binaries %1 %2")
               .arg(db.SaveCellBinary(manual->GetId(), a))
               .arg(db.SaveCellBinary(manual->GetId(), b));
    a.XmlInfo = QStringLiteral("<Bin name='changed'/>");
    // Changes the XML text of the first item. The test looks for the new text followed by "data
    // 1", so the data must still be readable after the header was changed.
    out << QStringLiteral("binary header changed %1").arg(db.UpdateCellBinaryHeader(manual->GetId(), a));
    out << QStringLiteral("binary deleted %1").arg(db.DeleteCellBinary(b.Id));
    return out;
}

QStringList ReadRecordingsAndBinaries(I_Db& db) {
    QStringList out;
    int code = 1;
    EXPECT_TRUE(db.CheckAndLoad(&code, nullptr)) << code;
    CDataCell* manual = CellNamed(db, QStringLiteral("Manual"));
    if (!manual)
        return {QStringLiteral("cells missing")};
    RecordingRec* list = nullptr;
    int count = 0;
    out << QStringLiteral("recordings %1").arg(db.ReadRecordList(manual, list, count));
    std::unique_ptr<RecordingRec[]> owned(list);
    for (int i = 0; i < count; ++i)
        out << QStringLiteral("  '%1' %2-%3 instrument %4")
                   .arg(owned[i].Note)
                   .arg(owned[i].Time.year)
                   .arg(owned[i].Time.month)
                   .arg(owned[i].Instrument);
    uint64_t binaries = 0;
    out << QStringLiteral("binaries %1 %2")
               .arg(db.CountCellBinaries(manual->GetId(), binaries))
               .arg(binaries);
    CellBinaryRec* items = nullptr;
    int itemCount = 0;
    out << QStringLiteral("binary list %1").arg(db.ReadCellBinaryList(manual->GetId(), items, itemCount));
    std::unique_ptr<CellBinaryRec[]> ownedItems(items);
    // The list is used for the ids and headers, and the data of each item is fetched by a call of
    // its own. The buffer goes to a unique_ptr right away and is freed at the end of each turn; a
    // null buffer prints the hash as 0.
    for (int i = 0; i < itemCount; ++i) {
        uint8_t* data = nullptr;
        int size = 0;
        const bool read = db.ReadCellBinaryData(ownedItems[i].Id, data, size);
        std::unique_ptr<uint8_t[]> ownedData(data);
        out << QStringLiteral("  %1 %2 data %3 %4")
                   .arg(ownedItems[i].DateTime.month)
                   .arg(ownedItems[i].XmlInfo)
                   .arg(read)
                   .arg(data ? qHash(QByteArray(reinterpret_cast<const char*>(data), size)) : 0);
    }
    return out;
}

} // namespace

TEST_F(ServerOpsTest, RecordingsAndBinaryItemsReadBackAsOnTheFile) {
    Sides sides;
    ASSERT_NO_FATAL_FAILURE(RunOnBoth(&WriteRecordingsAndBinaries, &ReadRecordingsAndBinaries, sides));
    const QString writes = sides.fileWrites.join(u'\n');
    EXPECT_TRUE(writes.contains(QStringLiteral("recordings 1 1"))) << writes.toStdString();
    EXPECT_TRUE(writes.contains(QStringLiteral("recording of no row 0")));
    EXPECT_TRUE(writes.contains(QStringLiteral("exported 1")));
    EXPECT_FALSE(writes.contains(QStringLiteral("same 0")));
    const QString reads = sides.fileReads.join(u'\n');
    EXPECT_TRUE(reads.contains(QStringLiteral("'changed' 2024-6 instrument 3"))) << reads.toStdString();
    EXPECT_TRUE(reads.contains(QStringLiteral("binaries 1 1")));
    EXPECT_TRUE(reads.contains(QStringLiteral("<Bin name='changed'/> data 1")));
}

// The conversion as SQL Server runs it, on the MariaDB server: the statements are the same but
// for the quoting, and MySQL itself never converts.
class ConvertingDb : public DB_MySql {
public:
    using DB_MySql::DB_MySql;
    // Answers with the flag, so the test decides when the conversion is allowed. It starts as
    // false, which lets an object connect and read the unconverted database first.
    bool CanConvertToSharedTables() override { return convert; }
    bool convert = false;
};

// A database of a table a cell moved into the shared tables: it reads as before on a fresh
// connection, and the cells' own tables are gone.
TEST_F(ServerDbTest, ConversionToSharedTablesKeepsEveryValueAndRecord) {
    // The pattern asks for digits up to the end of the name: Tbl_Cell_Stat_12 is counted, a shared
    // table such as Tbl_Cell_Dyns is not. So the count can reach 0 while the shared tables exist.
    const QString ownTables =
        QStringLiteral("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = "
                       "'%1' AND table_name REGEXP '^Tbl_Cell_(Stat|Dyn)_[0-9]+$'")
            .arg(dbName);
    // Sets up a ConvertingDb by hand with the test server's address and user. It's called twice,
    // so the object that reads the result is not the one that converted.
    const auto object = [this] {
        auto db = std::make_unique<ConvertingDb>(QStringLiteral("Plant"), &sink);
        db->SetServer(QStringLiteral("127.0.0.1:%1").arg(server->Port()));
        db->SetServerDatabase(dbName);
        db->SetUser(QStringLiteral("root"));
        db->SetPassword(QString::fromLatin1(odbctest::MariaDbServer::kPassword));
        return db;
    };
    QStringList before;
    {
        auto db = NewDatabase();
        ASSERT_NO_FATAL_FAILURE(BuildPlant(*db)) << Reports();
        ASSERT_FALSE(db->UsesSharedTables());
    }
    {
        auto db = object();
        ASSERT_TRUE(db->Connect(nullptr, nullptr)) << Reports();
        // Taken before the flag is set, so this is the state in which each cell still has its own
        // tables.
        before = Dump(*db);
        // Makes sure there are such tables to begin with. Otherwise the check for 0 at the end
        // would pass even if the query matched nothing at all.
        EXPECT_NE(Column(ownTables), QStringList{QStringLiteral("0")});
        db->convert = true;
        db->ConvertToSharedTables(nullptr);
        EXPECT_TRUE(db->UsesSharedTables());
    }
    auto db = object();
    ASSERT_TRUE(db->Connect(nullptr, nullptr)) << Reports();
    const QStringList after = Dump(*db);
    // This object's convert flag is still false and it has converted nothing, so it must have
    // learned from the database that the tables are shared.
    EXPECT_TRUE(db->UsesSharedTables());
    EXPECT_EQ(after.join(u'\n').toStdString(), before.join(u'\n').toStdString()) << Reports();
    EXPECT_TRUE(after.join(u'\n').contains(QStringLiteral("  25000 values, first")));
    EXPECT_EQ(Column(ownTables), QStringList{QStringLiteral("0")});
}
