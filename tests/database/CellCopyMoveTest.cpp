// Copying and moving stored data between cells of two real files, checked after reopening.
#include "CellDataFileSupport.h"

#include "core/Crc32.h"
#include "core/k220/PhysicalUnit.h"
#include "model/cells/CellCopyMove.h"
#include "model/cells/Labels.h"
#include "settings/UserGlobalSettings.h"
#include "support/FileLockHolder.h"
#include "support/SmallFileSystem.h"
#include "support/TestSupport.h"
#include "tests/model/CellTestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <cfloat>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace dbtest;

namespace {

// Sources live in m_A, and their targets mostly in m_B. A test stores data, runs CopyDataTo or
// MoveDataTo, notes the cell ids, reopens the files and compares what is stored there. Cell
// pointers taken before a Reopen of their file are not used after it.
class CellCopyMove : public CellDataFileTest {
protected:
    void SetUp() override {
        CellDataFileTest::SetUp();
        MakeFile(m_A, QStringLiteral("Plant"));
        MakeFile(m_B, QStringLiteral("Other"));
    }
    // A clone of the source stored under the other file's point.
    CDataCell* CloneToB(CDataCell* source) {
        // The plain clone brings settings but no measured data; the tests add that with
        // CopyDataTo. Data rows name their cell by id, so the clone is stored in its file before
        // data is copied to it.
        CDataCell* copy = source->CloneInto(m_B.db.get(), m_B.point, false);
        EXPECT_NE(copy, nullptr);
        m_B.point->InsertChildSorted(copy);
        EXPECT_TRUE(m_B.db->AddCell(copy));
        return copy;
    }
    // A recording stored from a folder with its data and header files.
    void StoreRecording(CDataCell* cell, double seconds, const QByteArray& data) {
        // The folder is gone when the helper returns, so the save must have taken the contents of
        // both files into the row by then. The header is the data with an H in front, so exchanged
        // columns would show in a comparison.
        testsupport::TempFolder folder;
        ASSERT_TRUE(testsupport::WriteBytes(folder.file(QStringLiteral("data")), data));
        ASSERT_TRUE(testsupport::WriteBytes(folder.file(QStringLiteral("header")), "H" + data));
        RecordingRec rec;
        rec.Id = 0;
        rec.Time = MsToSqlTimestamp(At(seconds));
        rec.Note = QStringLiteral("note %1").arg(seconds);
        rec.Instrument = 7;
        ASSERT_TRUE(cell->GetDb()->SaveRecordAndMark(cell, rec, folder.path(), nullptr, 0, 0));
    }
    void StoreItem(CDataCell* cell, double seconds, uint8_t byte) {
        CellBinaryRec item;
        item.DateTime = MsToSqlTimestamp(At(seconds));
        // The first byte identifies the item, and a test reads it back with substr(Data, 1, 1).
        // The second byte is the same in every item.
        item.Data.reset(new uint8_t[2]{byte, 0xEE});
        item.Size = 2;
        item.XmlInfo = QStringLiteral("<i>%1</i>").arg(byte);
        ASSERT_TRUE(cell->GetDb()->SaveCellBinaryItem(cell->GetId(), item));
    }
    // The query sorts by Time, so a caller whose table names that column differently has to supply
    // the alias itself, as in "DateTime AS Time".
    static QString Rows(const PlantFile& file, const QString& columns, const QString& table, int32_t cellId) {
        return file.Tool(QStringLiteral("SELECT %1 FROM %2 WHERE CellId = %3 ORDER BY Time, ID;")
                             .arg(columns, table)
                             .arg(cellId));
    }
    // Mode 0 selects by time range. The limits are seconds on the scale of At, the same scale on
    // which the helpers store their entries.
    static CopyDataSelection Range(double fromS, double toS, bool deleteFromSource = false) {
        CopyDataSelection s;
        s.Mode = 0;
        s.From = At(fromS);
        s.To = At(toS);
        s.DeleteFromSource = deleteFromSource;
        return s;
    }
    // Mode 1 of a copy takes the entry nearest to the given time. DeleteFromSource is not set
    // here; a test that wants the entry moved sets it on the result.
    static CopyDataSelection Near(double s) {
        CopyDataSelection sel;
        sel.Mode = 1;
        sel.NearTime = At(s);
        return sel;
    }
    // In a move, mode 1 means the last n entries and not the nearest one as in a copy, so mode
    // numbers cannot be carried over between the two selection types.
    static MoveDataSelection Last(int32_t n, bool deleteFromSource = false) {
        MoveDataSelection s;
        s.Mode = 1;
        s.LastCount = n;
        s.DeleteFromSource = deleteFromSource;
        return s;
    }

    // What the file holds of the cell, in time order: the line steps of its records, its main
    // values or the notes of its recordings.
    static QString Held(PlantFile& file, int32_t type, int32_t cellId) {
        // Static values are stored many to a block, so they cannot be listed with a plain column
        // query like the other two kinds and are read through MainValues.
        if (type == 1) {
            QStringList values;
            for (double v : MainValues(file, cellId))
                values << QString::number(v);
            return values.join(QLatin1Char(','));
        }
        // Types other than 1 and 16 are taken for dynamic ones. For a cell without rows
        // group_concat gives NULL, which arrives as empty text, and the tests compare with that.
        return type == 16 ? Rows(file, QStringLiteral("group_concat(Note, ',')"),
                                 QStringLiteral("Tbl_Records"), cellId)
                          : Rows(file, QStringLiteral("group_concat(DataStep, ',')"),
                                 QStringLiteral("Tbl_Cell_Dyns"), cellId);
    }

    PlantFile m_A;
    PlantFile m_B;
};

// One cell of each storage form goes through the same steps: type 7 in Tbl_Cell_Dyns, type 1 in
// Tbl_Cell_Stats, type 16 in Tbl_Records and type 19 in Tbl_Cell_Bin. Equal column text in both
// files then proves the copy.
TEST_F(CellCopyMove, ClonesWithTheirDataReproduceFourKindsOfCellInASecondFile) {
    auto* spec = AddCell<CDataCellDynamic>(m_A, 7, QStringLiteral("Spectrum"));
    auto* stat = AddCell<CDataCellStatic>(m_A, 1, QStringLiteral("Overall"));
    auto* rec = AddCell(m_A, 16, QStringLiteral("Recording"));
    auto* image = AddCell(m_A, 19, QStringLiteral("Image"));
    for (int i = 0; i < 3; ++i)
        StoreSpectrum(spec, i, 0.5 * (i + 1), float(i), 2.f * float(i));
    // Passed in as 0, it comes back with the id of the new record, which WriteLabels needs below
    // to attach the label.
    int32_t kind1 = 0;
    DynRecordHeader hdr;
    // Five seconds is later than the spectra at 0, 1 and 2, which makes this the last record. The
    // check after reopening relies on that when it asks for the last record id.
    hdr.Time = MsToFileTime(At(5));
    hdr.ItemCount = 2;
    hdr.DataStep = 1.25;
    PhaseSample phases[2] = {{3.f, 45.f, 0}, {4.f, -90.f, 1}};
    ASSERT_TRUE(m_A.db->SaveSpectrumRecordKind1(spec, kind1, hdr, phases));
    Labels labels;
    auto* label = new Label;
    label->guid = QStringLiteral("{L1}");
    label->text = QStringLiteral("peak");
    labels.vLabels.Add(label);
    ASSERT_TRUE(m_A.db->WriteLabels(spec, kind1, &labels));
    StoreValues(stat, {{0, 1.5}, {1, 2.5}, {2, 3.5}});
    StoreRecording(rec, 1, "abc");
    StoreRecording(rec, 2, "defg");
    StoreItem(image, 1, 0x11);
    StoreItem(image, 2, 0x22);
    const std::vector<int32_t> ids{spec->GetId(), stat->GetId(), rec->GetId(), image->GetId()};
    Reopen(m_A);

    std::vector<int32_t> copies;
    for (int32_t id : ids) {
        CDataCell* source = Find(m_A, id);
        CDataCell* copy = CloneToB(source);
        // A million seconds to either side of the zero point takes in everything the test has
        // stored.
        const CopyDataSelection all = Range(-1e6, 1e6);
        EXPECT_EQ(source->CopyDataTo(copy, &all, nullptr, 0, 100), 1) << source->GetName().toStdString();
        EXPECT_TRUE(copy->InsertIntoDb());
        copies.push_back(copy->GetId());
    }
    Reopen(m_B);

    const QString dynColumns =
        QStringLiteral("Time, Type, DataLength, DataStep, Speed_Hz, Instrument, hex(Data), Labels");
    EXPECT_EQ(Rows(m_B, dynColumns, QStringLiteral("Tbl_Cell_Dyns"), copies[0]),
              Rows(m_A, dynColumns, QStringLiteral("Tbl_Cell_Dyns"), ids[0]));
    // Four are the three plain spectra and the one with phases. The count is needed beside the
    // comparison above, because two empty results would also be equal.
    EXPECT_EQ(m_B.Count(QStringLiteral("Tbl_Cell_Dyns"), QStringLiteral("CellId = %1").arg(copies[0])), 4);
    std::vector<PhaseSample> read;
    DynRecordHeader back;
    int32_t lastId = 0;
    ASSERT_TRUE(Find<CDataCellDynamic>(m_B, copies[0])->GetLastRecordId(lastId));
    ASSERT_TRUE(m_B.db->ReadSpectrumRecordAsKind1(Find(m_B, copies[0]), lastId, back, read));
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(testsupport::Unpacked(read[1].amplitude), 4.f);
    EXPECT_EQ(testsupport::Unpacked(read[1].phase), -90.f);
    EXPECT_TRUE(m_B.Tool(QStringLiteral("SELECT Labels FROM Tbl_Cell_Dyns WHERE ID = %1;").arg(lastId))
                    .contains(QStringLiteral("peak")));

    EXPECT_EQ(MainValues(m_B, copies[1]), (std::vector<double>{1.5, 2.5, 3.5}));
    const QString recColumns = QStringLiteral("Time, Note, Instrument, hex(data), hex(header)");
    EXPECT_EQ(Rows(m_B, recColumns, QStringLiteral("Tbl_Records"), copies[2]),
              Rows(m_A, recColumns, QStringLiteral("Tbl_Records"), ids[2]));
    EXPECT_EQ(m_B.Count(QStringLiteral("Tbl_Records"), QStringLiteral("CellId = %1").arg(copies[2])), 2);
    // Tbl_Cell_Bin keeps its time in DateTime. The alias gives Rows the Time column it sorts by.
    const QString binColumns = QStringLiteral("DateTime AS Time, hex(Data), XmlInfo");
    EXPECT_EQ(Rows(m_B, binColumns, QStringLiteral("Tbl_Cell_Bin"), copies[3]),
              Rows(m_A, binColumns, QStringLiteral("Tbl_Cell_Bin"), ids[3]));
    EXPECT_EQ(m_B.Count(QStringLiteral("Tbl_Cell_Bin"), QStringLiteral("CellId = %1").arg(copies[3])), 2);
    // The mask picks out the lowest flag, so other flags in the column do not disturb the
    // comparison.
    for (int32_t id : copies)
        EXPECT_EQ(m_B.Tool(QStringLiteral("SELECT DbFlags & 1 FROM Tbl_Cell WHERE ID = %1;").arg(id)),
                  QStringLiteral("1"));
    // The copied records leave the destination's last measurement where the source's is.
    EXPECT_EQ(m_B.Tool(QStringLiteral("SELECT LastMeasured FROM Tbl_Cell WHERE ID = %1;").arg(copies[0])),
              m_A.Tool(QStringLiteral("SELECT LastMeasured FROM Tbl_Cell WHERE ID = %1;").arg(ids[0])));
}

// A whole copy keeps the stored bytes of the blocks that a rewrite would pack again value for
// value, and packs anew what it would store otherwise (here a block kept unpacked).
TEST_F(CellCopyMove, WholeStaticCopiesKeepTheStoredBlocksAndReadBackEqual) {
    struct Case {
        const char* name;
        int values;
        bool rawBlock; // one block of raw values written directly
    };
    const Case cases[] = {{"one block", 3, false}, {"three blocks", 25000, false}, {"raw block", 40, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* stat = AddCell<CDataCellStatic>(m_A, 1, QString::fromLatin1(c.name));
        std::vector<MeasValue> values;
        // Values lie half a second apart and rise by 0.25, for example 1.0, 1.25 and 1.5 at 0, 0.5
        // and 1 s. These steps are exact in binary, so a byte comparison later has no rounding to
        // allow for.
        for (int i = 0; i < c.values; ++i)
            values.push_back(Value(At(i * 0.5), 1.0 + i * 0.25));
        // The raw block goes past StoreStaticValues, which would pack it. Its header is therefore
        // built by hand and must agree with the values: for 40 of them TimeTo is at 39 * 0.5 =
        // 19.5 s, and Size is 40 times the size of one value.
        if (c.rawBlock) {
            StatBlockHeader hdr;
            hdr.TimeFrom = MsToSqlTimestamp(At(0));
            hdr.TimeTo = MsToSqlTimestamp(At((c.values - 1) * 0.5));
            hdr.Count = c.values;
            hdr.Size = int32_t(values.size() * sizeof(MeasValue));
            // The checksum covers the plain values. The copy is packed and still must show the
            // same CRC, so this column does not depend on the form in which the block is stored.
            hdr.CRC = Crc32SignExtended(values.data(), uint32_t(hdr.Size));
            hdr.Flags = 0;
            ASSERT_TRUE(m_A.db->WriteStatBlock(stat, hdr, reinterpret_cast<const uint8_t*>(values.data())));
        } else {
            // The call gets a vector of its own, so the values kept for the final comparison stay
            // as they were made, whatever storing does to its argument.
            std::vector<MeasValue> stored = values;
            ASSERT_TRUE(stat->StoreStaticValues(stored, nullptr, 0, 100));
        }
        const int32_t id = stat->GetId();
        Reopen(m_A);
        CDataCell* source = Find(m_A, id);
        CDataCell* copy = CloneToB(source);
        const CopyDataSelection all = Range(-1e6, 1e6);
        ASSERT_EQ(source->CopyDataTo(copy, &all, nullptr, 0, 100), 1);
        const int32_t copyId = copy->GetId();
        Reopen(m_B);

        const QString blocks = QStringLiteral("SELECT TimeFrom, TimeTo, Count, CRC, Flags, Size, hex(Data) "
                                              "FROM Tbl_Cell_Stats WHERE CellId = %1 "
                                              "ORDER BY TimeTo;");
        // This shorter list leaves out Flags, Size and Data, the columns that may differ once the
        // raw block has been packed. Times, count and checksum must still agree.
        const QString header = QStringLiteral(
            "SELECT TimeFrom, TimeTo, Count, CRC FROM Tbl_Cell_Stats WHERE CellId = %1 ORDER BY TimeTo;");
        if (c.rawBlock) {
            EXPECT_EQ(m_B.Tool(header.arg(copyId)), m_A.Tool(header.arg(id)));
            EXPECT_EQ(
                m_B.Tool(QStringLiteral("SELECT Flags FROM Tbl_Cell_Stats WHERE CellId = %1;").arg(copyId)),
                QStringLiteral("1"));
        } else {
            EXPECT_EQ(m_B.Tool(blocks.arg(copyId)), m_A.Tool(blocks.arg(id)));
        }
        std::vector<MeasValue> back;
        ASSERT_TRUE(m_B.db->ReadAllStatValues(Find(m_B, copyId), back));
        ASSERT_EQ(back.size(), values.size());
        // memcmp covers whole MeasValue entries, so time, value, severity and the remaining bytes
        // must all have come through unchanged.
        EXPECT_EQ(std::memcmp(back.data(), values.data(), values.size() * sizeof(MeasValue)), 0);
        EXPECT_EQ(m_B.Tool(QStringLiteral("SELECT DbFlags & 1 FROM Tbl_Cell WHERE ID = %1;").arg(copyId)),
                  QStringLiteral("1"));
        // The raw case is left out because its block was written directly, without the normal way
        // of storing values into the source cell.
        if (!c.rawBlock) {
            const QString last = QStringLiteral("SELECT LastMeasured FROM Tbl_Cell WHERE ID = %1;");
            EXPECT_EQ(m_B.Tool(last.arg(copyId)), m_A.Tool(last.arg(id)));
        }
    }
}

TEST_F(CellCopyMove, CopySelectionsByTimeAndNearness) {
    auto* spec = AddCell<CDataCellDynamic>(m_A, 7, QStringLiteral("Spectrum"));
    auto* stat = AddCell<CDataCellStatic>(m_A, 1, QStringLiteral("Overall"));
    auto* image = AddCell(m_A, 19, QStringLiteral("Image"));
    // Each kind gets entries at 10, 20 and 30 s, marked 1, 2 and 3, so the marks in the results
    // tell which times were taken.
    for (int i = 1; i <= 3; ++i) {
        StoreSpectrum(spec, i * 10, i);
        StoreItem(image, i * 10, uint8_t(i));
    }
    StoreValues(stat, {{10, 1}, {20, 2}, {30, 3}});
    struct Case {
        CopyDataSelection sel;
        const char* spectra; // DataStep of the copied records
        const char* values;
        const char* items;
    };
    // A static value exactly at From is left out, a record or item there is taken; between two
    // equally near entries records and items take the earlier, values the later.
    const Case cases[] = {
        {Range(10, 20), "1.0,2.0", "2", "01,02"},
        {Near(15), "1.0", "2", "01"},
        {Near(29), "3.0", "3", "03"},
    };
    // Near(15) is 5 s from both 10 and 20, the tie. Near(29) is 1 s from 30 and 9 s from 20, so
    // there all kinds agree on the third entry.
    for (const Case& c : cases) {
        // New clones for every case keep the results of one selection out of the next.
        CDataCell* copies[3] = {CloneToB(spec), CloneToB(stat), CloneToB(image)};
        // The destination's earlier values are replaced.
        StoreValues(static_cast<CDataCellStatic*>(copies[1]), {{500, 9}});
        EXPECT_EQ(spec->CopyDataTo(copies[0], &c.sel, nullptr, 0, 100), 1);
        EXPECT_EQ(stat->CopyDataTo(copies[1], &c.sel, nullptr, 0, 100), 1);
        EXPECT_EQ(image->CopyDataTo(copies[2], &c.sel, nullptr, 0, 100), 1);
        // Only m_B is reopened in the loop, so the source pointers into m_A stay usable for the
        // next case while the clones are known by id alone.
        const int32_t ids[3] = {copies[0]->GetId(), copies[1]->GetId(), copies[2]->GetId()};
        Reopen(m_B);
        EXPECT_EQ(
            Rows(m_B, QStringLiteral("group_concat(DataStep, ',')"), QStringLiteral("Tbl_Cell_Dyns"), ids[0]),
            QLatin1String(c.spectra));
        QStringList values;
        for (double v : MainValues(m_B, ids[1]))
            values << QString::number(v);
        EXPECT_EQ(values.join(QLatin1Char(',')), QLatin1String(c.values));
        // Only the first byte of an item tells it apart, so the list is built from that byte:
        // items 1 and 2 give 01,02.
        EXPECT_EQ(
            m_B.Tool(QStringLiteral("SELECT group_concat(hex(substr(Data, 1, 1)), ',') FROM Tbl_Cell_Bin "
                                    "WHERE CellId = %1;")
                         .arg(ids[2])),
            QLatin1String(c.items));
    }

    // Without data: binary cells fail, dynamic and recording cells succeed.
    auto* emptySpec = AddCell(m_A, 7, QStringLiteral("Empty spectrum"));
    auto* emptyRec = AddCell(m_A, 16, QStringLiteral("Empty recording"));
    auto* emptyImage = AddCell(m_A, 19, QStringLiteral("Empty image"));
    const CopyDataSelection all = Range(-1e6, 1e6);
    EXPECT_EQ(emptySpec->CopyDataTo(CloneToB(emptySpec), &all, nullptr, 0, 100), 1);
    EXPECT_EQ(emptyRec->CopyDataTo(CloneToB(emptyRec), &all, nullptr, 0, 100), 1);
    EXPECT_EQ(emptyImage->CopyDataTo(CloneToB(emptyImage), &all, nullptr, 0, 100), 0);
    // Another data type is refused.
    EXPECT_EQ(spec->CopyDataTo(CloneToB(stat), &all, nullptr, 0, 100), 0);
}

TEST_F(CellCopyMove, CopyingWithDeletionLeavesOnlyWhatWasNotCopied) {
    auto* spec = AddCell<CDataCellDynamic>(m_A, 7, QStringLiteral("Spectrum"));
    auto* stat = AddCell<CDataCellStatic>(m_A, 1, QStringLiteral("Overall"));
    auto* rec = AddCell(m_A, 16, QStringLiteral("Recording"));
    for (int i = 1; i <= 3; ++i) {
        StoreSpectrum(spec, i, i);
        StoreRecording(rec, i, QByteArray(i, 'r'));
    }
    StoreValues(stat, {{1, 1}, {2, 2}, {3, 3}});
    // From 1.5 to 3 covers the entries at 2 and 3, with the end itself included. The entry at 1
    // must stay, and this is the same for spectra, values and recordings.
    const CopyDataSelection sel = Range(1.5, 3, true);
    for (CDataCell* cell : std::initializer_list<CDataCell*>{spec, stat, rec})
        EXPECT_EQ(cell->CopyDataTo(CloneToB(cell), &sel, nullptr, 0, 100), 1);
    // After the range only the value at 1 is left in the static cell. Taking it as the nearest one
    // empties the cell, so its list of values is expected to be empty below.
    CopyDataSelection one = Near(1);
    one.DeleteFromSource = true;
    EXPECT_EQ(stat->CopyDataTo(CloneToB(stat), &one, nullptr, 0, 100), 1);
    const int32_t ids[3] = {spec->GetId(), stat->GetId(), rec->GetId()};
    Reopen(m_A);
    EXPECT_EQ(
        Rows(m_A, QStringLiteral("group_concat(DataStep, ',')"), QStringLiteral("Tbl_Cell_Dyns"), ids[0]),
        QStringLiteral("1.0"));
    EXPECT_TRUE(MainValues(m_A, ids[1]).empty());
    EXPECT_EQ(Rows(m_A, QStringLiteral("group_concat(Note, ',')"), QStringLiteral("Tbl_Records"), ids[2]),
              QStringLiteral("note 1"));
}

TEST_F(CellCopyMove, MoveRangesAndModes) {
    auto* stat = AddCell<CDataCellStatic>(m_A, 1, QStringLiteral("Overall"));
    StoreValues(stat, {{1, 1}, {2, 2}, {3, 3}});
    auto* dst = AddCell<CDataCellStatic>(m_A, 1, QStringLiteral("Target"));
    // The first three attempts must return 0 and leave the target empty: mode 0, which a move does
    // not carry out, a count of zero, and a time range in which no value lies.
    MoveDataSelection mode0;
    mode0.Mode = 0;
    EXPECT_EQ(stat->MoveDataTo(dst, &mode0, nullptr, 0, 100), 0);
    const MoveDataSelection none = Last(0);
    EXPECT_EQ(stat->MoveDataTo(dst, &none, nullptr, 0, 100), 0);
    MoveDataSelection empty;
    empty.Mode = 2;
    empty.From = At(10);
    empty.To = At(20);
    EXPECT_EQ(stat->MoveDataTo(dst, &empty, nullptr, 0, 100), 0);
    EXPECT_TRUE(MainValues(m_A, dst->GetId()).empty());
    // Asking for more than there is counts as success: of ten requested values the three existing
    // ones are moved.
    const MoveDataSelection many = Last(10);
    EXPECT_EQ(stat->MoveDataTo(dst, &many, nullptr, 0, 100), 1);
    const int32_t id = dst->GetId();
    Reopen(m_A);
    EXPECT_EQ(MainValues(m_A, id), (std::vector<double>{1, 2, 3}));
}

TEST_F(CellCopyMove, MovesConvertUnits) {
    // Static values by factor and offset, with the source rewritten without the moved range.
    auto* celsius = AddCell<CDataCellStatic>(m_A, 3, QStringLiteral("Manual C"));
    celsius->SetUnit(k220::UnitCelsius);
    ASSERT_TRUE(celsius->InsertIntoDb());
    auto* fahrenheit = AddCell<CDataCellStatic>(m_B, 3, QStringLiteral("Manual F"));
    fahrenheit->SetUnit(k220::UnitFahrenheit);
    ASSERT_TRUE(fahrenheit->InsertIntoDb());
    StoreValues(celsius, {{1, 0}, {2, 20}, {3, 100}});
    // This earlier value makes the difference to a copy visible. A move adds to what the target
    // holds, so two values are expected there, with the converted one second.
    StoreValues(fahrenheit, {{0, 1}});
    MoveDataSelection range;
    // The range from 1.5 to 2.5 s holds only the 20 degrees at 2 s. They become 20 * 1.8 + 32 = 68
    // in the target, and the source is left with 0 and 100.
    range.Mode = 2;
    range.From = At(1.5);
    range.To = At(2.5);
    range.DeleteFromSource = true;
    EXPECT_EQ(celsius->MoveDataTo(fahrenheit, &range, nullptr, 0, 100), 1);

    // Spectra of every sample type by the factor only, phases unchanged.
    auto* mm = AddCell<CDataCellDynamic>(m_A, 7, QStringLiteral("Spectrum mm/s"));
    mm->SetUnit(k220::UnitMmPerS);
    ASSERT_TRUE(mm->InsertIntoDb());
    auto* in = AddCell<CDataCellDynamic>(m_B, 7, QStringLiteral("Spectrum in/s"));
    in->SetUnit(k220::UnitIps);
    ASSERT_TRUE(in->InsertIntoDb());
    // Plain samples of 25.4 and 50.8 mm/s must arrive as 1 and 2 in/s. The two records after this
    // one have other sample types and are saved through calls of their own.
    StoreSpectrum(mm, 1, 1.0, 25.4f, 50.8f);
    int32_t id = 0;
    DynRecordHeader h;
    h.Time = MsToFileTime(At(2));
    h.ItemCount = 1;
    PhaseSample phase[1] = {{254.f, 30.f, 1}};
    ASSERT_TRUE(m_A.db->SaveSpectrumRecordKind1(mm, id, h, phase));
    // The id still belongs to the phase record. Set back to 0, it lets the next save create a
    // third record, and the target is expected to hold three.
    id = 0;
    h.Time = MsToFileTime(At(3));
    // Three amplitudes share one sample and all have to be scaled: 2.54, 25.4 and 254 become 0.1,
    // 1 and 10. The phase of 60 is an angle and stays.
    SpecTripleSample triple[1] = {{2.54f, 25.4f, 254.f, 60.f, 0}};
    ASSERT_TRUE(m_A.db->SaveSpectrumRecordKind2(mm, id, h, triple));
    const MoveDataSelection three = Last(3);
    EXPECT_EQ(mm->MoveDataTo(in, &three, nullptr, 0, 100), 1);

    // Incompatible units: nothing is copied.
    auto* dc = AddCell<CDataCellDynamic>(m_B, 7, QStringLiteral("Spectrum V"));
    dc->SetUnit(k220::UnitVolt);
    ASSERT_TRUE(dc->InsertIntoDb());
    // The move before this did not delete, so the source still has its three records to offer. The
    // refusal comes from the unit and not from an empty source.
    const MoveDataSelection all = Last(3);
    EXPECT_EQ(mm->MoveDataTo(dc, &all, nullptr, 0, 100), 0);

    const int32_t ids[] = {celsius->GetId(), fahrenheit->GetId(), in->GetId(), dc->GetId()};
    Reopen(m_A);
    Reopen(m_B);
    EXPECT_EQ(MainValues(m_A, ids[0]), (std::vector<double>{0, 100}));
    const std::vector<double> f = MainValues(m_B, ids[1]);
    ASSERT_EQ(f.size(), 2u);
    EXPECT_NEAR(f[1], 68.0, 1e-9);
    EXPECT_EQ(m_B.Count(QStringLiteral("Tbl_Cell_Dyns"), QStringLiteral("CellId = %1").arg(ids[3])), 0);

    auto* moved = Find<CDataCellDynamic>(m_B, ids[2]);
    std::unique_ptr<DynRecordIndexEntry[]> index;
    uint64_t count = 0;
    // The index is in time order. The records were stored at 1, 2 and 3 s, so entries 0, 1 and 2
    // are the plain, the phase and the triple record, each read with the call for its type.
    ASSERT_TRUE(moved->GetRecordIndexByTime(index, count));
    ASSERT_EQ(count, 3u);
    std::vector<DynSample> s0;
    ASSERT_TRUE(moved->LoadDynRecord(index[0].Id, h, s0));
    ASSERT_EQ(s0.size(), 2u);
    EXPECT_NEAR(s0[0].value, 1.f, 1e-6);
    EXPECT_NEAR(s0[1].value, 2.f, 1e-6);
    std::vector<PhaseSample> s1;
    ASSERT_TRUE(moved->LoadSpecPhaseRecord(index[1].Id, h, s1));
    EXPECT_EQ(h.DataKind, 1);
    // Near 10 neighbouring floats lie about 1e-6 apart, so the tolerance is wider here than for
    // the results near 1.
    EXPECT_NEAR(s1[0].amplitude, 10.f, 1e-5);
    EXPECT_EQ(s1[0].phase, 30.f);
    std::vector<SpecTripleSample> s2;
    ASSERT_TRUE(moved->LoadSpecTripleRecord(index[2].Id, h, s2));
    EXPECT_EQ(h.DataKind, 2);
    EXPECT_NEAR(s2[0].amplitude, 0.1f, 1e-6);
    EXPECT_NEAR(s2[0].amplitude2, 1.f, 1e-6);
    EXPECT_NEAR(s2[0].amplitude3, 10.f, 1e-5);
    EXPECT_EQ(s2[0].phase, 60.f);
}

TEST_F(CellCopyMove, MovedValuesAreEvaluatedUnderTheDestinationsLimits) {
    auto* source = AddCell<CDataCellStatic>(m_A, 1, QStringLiteral("Overall"));
    auto* target = AddCell<CDataCellStatic>(m_B, 1, QStringLiteral("Overall"));
    std::vector<std::unique_ptr<LimitsPack>> packs;
    // Two thresholds split the values into three levels: 1 lies below 5 and gets level 1, 7 lies
    // between 5 and 10 and gets level 2, 12 lies above 10 and gets level 3.
    packs.push_back(celltest::MakeLimitsPack(LIMIT_PACK_THRESHOLD, {5, 10}, {1, 2, 3}, target->GetUnit()));
    target->AdoptLimitPacks(packs);
    ASSERT_TRUE(target->InsertIntoDb());
    std::vector<MeasValue> values{Value(At(1), 1), Value(At(2), 7), Value(At(3), 12)};
    // The source's values carry level 4, which the target's pack does not give out. A level that
    // was merely carried along would therefore be noticed.
    for (MeasValue& v : values)
        SetMeasValueSeverity(v, 4);
    ASSERT_TRUE(source->StoreStaticValues(values, nullptr, 0, 100));
    const MoveDataSelection all = Last(3, true);
    // The cell takes the last value's level.
    const int32_t evalType = g_UserGlobalSettings.AlarmEvalType;
    g_UserGlobalSettings.AlarmEvalType = 2;
    EXPECT_EQ(source->MoveDataTo(target, &all, nullptr, 0, 100), 1);
    g_UserGlobalSettings.AlarmEvalType = evalType;
    const int32_t ids[] = {source->GetId(), target->GetId()};
    Reopen(m_A);
    Reopen(m_B);
    std::vector<MeasValue> moved;
    ASSERT_TRUE(m_B.db->ReadAllStatValues(Find(m_B, ids[1]), moved));
    ASSERT_EQ(moved.size(), 3u);
    EXPECT_EQ(moved[0].severity, 1);
    EXPECT_EQ(moved[1].severity, 2);
    EXPECT_EQ(moved[2].severity, 3);
    EXPECT_EQ(m_B.Tool(QStringLiteral("SELECT MaxSeverityId FROM Tbl_Cell WHERE ID = %1;").arg(ids[1])),
              QStringLiteral("3"));
    EXPECT_TRUE(MainValues(m_A, ids[0]).empty());
}

TEST_F(CellCopyMove, MovingOneEntryEndsItsProgressAtTheEnd) {
    auto* spec = AddCell<CDataCellDynamic>(m_A, 7, QStringLiteral("Spectrum"));
    auto* rec = AddCell(m_A, 16, QStringLiteral("Recording"));
    StoreSpectrum(spec, 1);
    StoreRecording(rec, 1, "x");
    // A single entry is moved for a dynamic cell and a recording cell, with 20 to 40 as the part
    // of the progress scale given to the move.
    const MoveDataSelection one = Last(1, true);
    for (CDataCell* cell : std::initializer_list<CDataCell*>{spec, rec}) {
        RecordingInfoWnd progress;
        CDataCell* dst = AddCell(m_B, cell->GetDataType(), cell->GetName());
        EXPECT_EQ(cell->MoveDataTo(dst, &one, &progress, 20, 40), 1);
        // The checks below read the first, last and largest entry, which an empty list does not
        // have, so the test must stop here if nothing was reported.
        ASSERT_FALSE(progress.values.isEmpty());
        EXPECT_EQ(progress.values.first(), 20.0);
        // The largest value is tested as well as the last, since a display that ran past 40 and
        // came back would still end correctly.
        EXPECT_EQ(*std::max_element(progress.values.begin(), progress.values.end()), 40.0);
        EXPECT_EQ(progress.values.last(), 40.0) << cell->GetName().toStdString();
    }
    const int32_t ids[] = {spec->GetId(), rec->GetId()};
    Reopen(m_A);
    EXPECT_EQ(m_A.Count(QStringLiteral("Tbl_Cell_Dyns"), QStringLiteral("CellId = %1").arg(ids[0])), 0);
    EXPECT_EQ(m_A.Count(QStringLiteral("Tbl_Records"), QStringLiteral("CellId = %1").arg(ids[1])), 0);
}

TEST_F(CellCopyMove, AStaticMoveIntoALockedFileLosesNothing) {
    auto* stat = AddCell<CDataCellStatic>(m_A, 1, QStringLiteral("Overall"));
    auto* dst = AddCell<CDataCellStatic>(m_B, 1, QStringLiteral("Target"));
    StoreValues(stat, {{1, 1}, {2, 2}, {3, 3}});
    StoreValues(dst, {{0, 5}});
    // The short timeout keeps the test from waiting long for a lock that will not be given up
    // during the move. The qualified name calls the base class's Execute itself, with no virtual
    // dispatch.
    m_B.db->CSqliteDb::Execute(QStringLiteral("PRAGMA busy_timeout = 100;"));
    QProcess holder;
    holder.start(QStringLiteral("sqlite3"), {m_B.path});
    ASSERT_TRUE(holder.waitForStarted());
    // The word is printed only after BEGIN EXCLUSIVE has been carried out. Reading it back proves
    // that the other process holds the lock before the move starts; without that wait the move
    // could get in first.
    holder.write("BEGIN EXCLUSIVE;\nSELECT 'locked';\n");
    ASSERT_TRUE(holder.waitForReadyRead(5000));
    ASSERT_TRUE(holder.readAll().contains("locked"));
    const MoveDataSelection all = Last(3, true);
    // The move was asked to delete from the source. It must report failure, and the checks after
    // reopening must find the source complete and the target with its old value 5.
    EXPECT_EQ(stat->MoveDataTo(dst, &all, nullptr, 0, 100), 0);
    // The lock is given up and the process ended before the files are reopened, so the final reads
    // do not run into it.
    holder.write("ROLLBACK;\n.quit\n");
    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(5000));
    const int32_t ids[] = {stat->GetId(), dst->GetId()};
    Reopen(m_A);
    Reopen(m_B);
    EXPECT_EQ(MainValues(m_A, ids[0]), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(MainValues(m_B, ids[1]), (std::vector<double>{5}));
}

// The records' move into a file on a disk that is full when the target commits, at the end or
// at the periodic commit every 500 records: the source keeps every record.
TEST_F(CellCopyMove, ADynamicMoveWhoseCommitFindsNoRoomLosesNothing) {
    struct Case {
        int records;
        int fillAfter; // the record whose progress fills the disk
    };
    // The target is closed before its file is copied to the small disk, so the copy is made from a
    // file that this connection no longer has open.
    ASSERT_TRUE(m_B.db->CloseDatabase());
    m_B.db.reset();
    const QString original = m_B.path;
    // With 20 records the periodic commit is never reached, and the disk fills at record 19,
    // before the commit at the end. With 520 it fills at record 498, shortly before the commit at
    // 500.
    for (const Case c : {Case{20, 19}, Case{520, 498}}) {
        SCOPED_TRACE(c.records);
        // The folder is declared before the disk mounted on it, so the disk object is destroyed
        // first and the folder after it.
        testsupport::TempFolder folder;
        testsupport::SmallFileSystem disk(folder.path(), "8m");
        if (!disk.mounted())
            GTEST_SKIP() << "mounting a tmpfs is not permitted here";
        // A copy of the target file on the small disk.
        const QString onDisk = folder.file(QStringLiteral("Other.vxb"));
        ASSERT_TRUE(QFile::copy(original, onDisk));
        m_B.path = onDisk;
        Reopen(m_B);
        auto* spec = AddCell<CDataCellDynamic>(m_A, 7, QStringLiteral("Spectrum %1").arg(c.records));
        // One transaction around the loop saves up to 520 separate commits when the source is
        // filled.
        ASSERT_TRUE(m_A.db->BeginTransaction());
        for (int i = 0; i < c.records; ++i)
            StoreSpectrum(spec, i, 1.0, float(i), 1.f);
        ASSERT_TRUE(m_A.db->CommitTransaction());
        CDataCell* dst = AddCell(m_B, 7, QStringLiteral("Target"));
        // An empty log: the commit has to grow it.
        m_B.db->CSqliteDb::Execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE);"));
        const QString filler = folder.file(QStringLiteral("filler"));
        // The progress calls are the point at which a test can act in the middle of a copy. This
        // one fills the disk at a chosen record and then passes the value on as usual.
        struct FillingProgress : RecordingInfoWnd {
            int SetInfoValue(double percent) override {
                // Comparing doubles for equality works because the progress range below runs from
                // 0 to the number of records. Record 498 of 520 is then reported as exactly 498.
                if (percent == fillAt)
                    full = testsupport::FillUp(file);
                return RecordingInfoWnd::SetInfoValue(percent);
            }
            double fillAt = 0;
            QString file;
            bool full = false;
        } progress;
        progress.fillAt = c.fillAfter;
        progress.file = filler;
        const CopyDataSelection all = Range(-1e6, 1e6, true);
        EXPECT_EQ(spec->CopyDataTo(dst, &all, &progress, 0, c.records), 0);
        // This shows that the chosen progress value was met and the disk was filled. Without it, a
        // copy that failed for some other reason could look like the expected case.
        EXPECT_TRUE(progress.full);
        EXPECT_TRUE(m_B.db->IsStorageFull());
        // A failed commit must not leave the transaction open, or later work on this connection
        // would still run inside it.
        EXPECT_FALSE(m_B.db->IsInTransaction());
        // The room is given back before reopening, so that the files can be opened and read again.
        ASSERT_TRUE(QFile::remove(filler));
        const int32_t ids[] = {spec->GetId(), dst->GetId()};
        Reopen(m_A);
        Reopen(m_B);
        EXPECT_EQ(m_A.Count(QStringLiteral("Tbl_Cell_Dyns"), QStringLiteral("CellId = %1").arg(ids[0])),
                  c.records);
        // No record may have arrived, in the long case either, since the commit at 500 was the
        // first one there. The source's full count above and the zero here belong together:
        // nothing lost and nothing doubled.
        EXPECT_EQ(m_B.Count(QStringLiteral("Tbl_Cell_Dyns"), QStringLiteral("CellId = %1").arg(ids[1])), 0);
        // No file on the small disk may stay open when the disk goes at the end of the round. The
        // path then points back to the original, from which the next round makes its copy.
        ASSERT_TRUE(m_B.db->CloseDatabase());
        m_B.db.reset();
        m_B.path = original;
    }
}

TEST_F(CellCopyMove, RecordingMovesUsePrivateFoldersOfTheirOwn) {
    testsupport::TempFolder tmp;
    // Temporary folders made through TMPDIR now land in a folder of the test, where anything left
    // behind can be counted at the end.
    testsupport::ScopedEnv env("TMPDIR", QFile::encodeName(tmp.path()));
    testsupport::TempFolder elsewhere;
    ASSERT_TRUE(testsupport::WriteBytes(elsewhere.file(QStringLiteral("data")), "victim"));
    // A link planted under the old fixed name.
    ASSERT_EQ(::symlink(QFile::encodeName(elsewhere.path()).constData(),
                        QFile::encodeName(tmp.file(QStringLiteral("orvex_temp_rec"))).constData()),
              0);
    CDataCell* sources[2];
    CDataCell* targets[2];
    for (int k = 0; k < 2; ++k) {
        sources[k] = AddCell(m_A, 16, QStringLiteral("Rec %1").arg(k));
        targets[k] = AddCell(m_B, 16, QStringLiteral("Rec %1").arg(k));
        // Contents differ by letter between the two cells and by length, from 64 to 67 bytes,
        // between recordings. Files mixed up between the two moves would show in the comparison.
        for (int i = 0; i < 4; ++i)
            StoreRecording(sources[k], i, QByteArray(64 + i, char('a' + k)));
    }
    // Both files are opened twice more, one object per thread.
    PlantFile a2{m_A.path, nullptr, nullptr, nullptr};
    PlantFile b2{m_B.path, nullptr, nullptr, nullptr};
    // Each thread gets its own connection to both files, so no database object or cell is shared
    // between the threads. The second thread's cells are the same stored ones, found by id in its
    // own trees.
    Open(a2);
    Open(b2);
    CDataCell* src2 = Find(a2, sources[1]->GetId());
    CDataCell* dst2 = Find(b2, targets[1]->GetId());
    ASSERT_NE(src2, nullptr);
    ASSERT_NE(dst2, nullptr);
    const MoveDataSelection all = Last(4);
    // A move returns 0 or 1 in these tests, so -1 would show a thread that never stored its
    // result. Each thread writes its own element, and the elements are read after both joins.
    int results[2] = {-1, -1};
    std::thread first([&] { results[0] = sources[0]->MoveDataTo(targets[0], &all, nullptr, 0, 100); });
    std::thread second([&] { results[1] = src2->MoveDataTo(dst2, &all, nullptr, 0, 100); });
    first.join();
    second.join();
    EXPECT_EQ(results[0], 1);
    EXPECT_EQ(results[1], 1);
    const int32_t ids[] = {targets[0]->GetId(), targets[1]->GetId(), sources[0]->GetId(),
                           sources[1]->GetId()};
    // The second pair of connections is closed before m_B is reopened for the final reads.
    a2.db.reset();
    b2.db.reset();
    Reopen(m_B);
    for (int k = 0; k < 2; ++k)
        EXPECT_EQ(Rows(m_B, QStringLiteral("hex(data)"), QStringLiteral("Tbl_Records"), ids[k]),
                  Rows(m_A, QStringLiteral("hex(data)"), QStringLiteral("Tbl_Records"), ids[2 + k]));
    // The file behind the link must be untouched: had a move used the fixed name, its recording
    // would have been written over this content.
    EXPECT_EQ(testsupport::ReadBytes(elsewhere.file(QStringLiteral("data"))), QByteArray("victim"));
    // Only the planted link is left.
    EXPECT_EQ(
        QDir(tmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
        QStringList{QStringLiteral("orvex_temp_rec")});
}

// A record the target refuses is not in the copy: the copy is not whole, the target holds the
// others, and a move leaves the refused record in the source.
TEST_F(CellCopyMove, RecordsTheTargetRefusesMakeTheCopyNotWholeAndStayInTheSource) {
    // Near leaves the deletion off, and the table of cases needs a nearest selection with it on.
    CopyDataSelection nearestMoved = Near(2);
    nearestMoved.DeleteFromSource = true;
    struct Case {
        const char* name;
        CopyDataSelection sel;
        const char* target; // line steps of the copied records
        const char* source;
    };
    const Case cases[] = {
        {"range", Range(0, 10), "1.0,3.0", "1.0,2.0,3.0"},
        {"range moved", Range(0, 10, true), "1.0,3.0", "2.0"},
        {"nearest", Near(2), "", "1.0,2.0,3.0"},
        {"nearest moved", nearestMoved, "", "1.0,2.0,3.0"},
    };
    std::vector<std::pair<int32_t, int32_t>> ids;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* spec = AddCell<CDataCellDynamic>(m_A, 7, QString::fromLatin1(c.name));
        int32_t second = 0;
        for (int i = 1; i <= 3; ++i) {
            const int32_t id = StoreSpectrum(spec, i, i);
            // The id of the middle record is kept, because its time is the one the target will
            // refuse.
            second = i == 2 ? id : second;
        }
        // The trigger is needed once, and ids is empty only in the first round. It must be in
        // place before the first copy, so it is made here and not after the loop.
        if (ids.empty()) {
            // Every source has its second record at the same time.
            const QString time =
                m_A.Tool(QStringLiteral("SELECT quote(Time) FROM Tbl_Cell_Dyns WHERE ID = %1;").arg(second));
            ASSERT_FALSE(time.isEmpty());
            // quote() returned the stored time as an SQL literal, so it fits into the trigger text
            // as it is. ABORT undoes the failing insert alone and leaves earlier ones in place,
            // which is how records 1 and 3 can stay in the target.
            m_B.Tool(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Tbl_Cell_Dyns WHEN NEW.Time = %1 "
                                    "BEGIN SELECT RAISE(ABORT, 'refused'); END;")
                         .arg(time));
        }
        CDataCell* copy = CloneToB(spec);
        // All four cases must report failure. For a range the other two records are still copied;
        // for the nearest selection the refused record is the only one chosen, so the target stays
        // empty.
        EXPECT_EQ(spec->CopyDataTo(copy, &c.sel, nullptr, 0, 100), 0);
        ids.emplace_back(spec->GetId(), copy->GetId());
    }
    Reopen(m_A);
    Reopen(m_B);
    for (size_t k = 0; k < ids.size(); ++k) {
        SCOPED_TRACE(cases[k].name);
        EXPECT_EQ(Held(m_B, 7, ids[k].second), QLatin1String(cases[k].target));
        EXPECT_EQ(Held(m_A, 7, ids[k].first), QLatin1String(cases[k].source));
    }
}

// Behind another program's lock on the target the first record waits the lock wait out; the
// records after it are not tried, each to wait again.
TEST_F(CellCopyMove, ACopyIntoALockedFileWaitsForTheLockOnce) {
    auto* spec = AddCell<CDataCellDynamic>(m_A, 7, QStringLiteral("Spectrum"));
    // The samples differ from record to record, so the data inside a statement tells which record
    // it belongs to.
    for (int i = 1; i <= 3; ++i)
        StoreSpectrum(spec, i, i, float(i), float(10 * i));
    const int32_t sourceId = spec->GetId();
    // The data of the earliest record serves as its mark in the traced statements below.
    const QString first = m_A.Tool(
        QStringLiteral("SELECT hex(Data) FROM Tbl_Cell_Dyns WHERE CellId = %1 ORDER BY Time LIMIT 1;")
            .arg(sourceId));
    ASSERT_FALSE(first.isEmpty());
    CDataCell* copy = CloneToB(spec);
    const int32_t copyId = copy->GetId();
    // The wait for a lock is bounded for this test and set back to 0 after the copy.
    ASSERT_TRUE(m_B.db->BoundLockWait(1));
    {
        // The holder lives in this block only, so the lock is gone before the files are reopened.
        testsupport::SqliteWriteHolder holder(m_B.path);
        ASSERT_TRUE(holder.held());
        m_B.db->StartTrace();
        const CopyDataSelection all = Range(0, 10, true);
        EXPECT_EQ(spec->CopyDataTo(copy, &all, nullptr, 0, 100), 0);
        m_B.db->StopTrace();
    }
    m_B.db->BoundLockWait(0);
    QStringList tried;
    // The traced statements have their bound values written in, with blobs as hex digits. Inserts
    // into the record table can therefore be searched for the data they carry.
    for (const QString& statement : m_B.db->expandedStatements)
        if (statement.trimmed().startsWith(QLatin1String("INSERT"), Qt::CaseInsensitive) &&
            statement.contains(QLatin1String("Tbl_Cell_Dyns")))
            tried << statement;
    // The loop below would pass without checking anything if no insert had been traced.
    ASSERT_FALSE(tried.isEmpty());
    // Repeated attempts at the first record are allowed; an insert with other data would mean that
    // a later record was tried. Upper or lower case of the hex digits must not matter, as hex()
    // and the trace may differ in it.
    for (const QString& statement : tried)
        EXPECT_TRUE(statement.contains(first, Qt::CaseInsensitive)) << statement.left(200).toStdString();
    Reopen(m_A);
    Reopen(m_B);
    EXPECT_EQ(Held(m_A, 7, sourceId), QStringLiteral("1.0,2.0,3.0"));
    EXPECT_EQ(Held(m_B, 7, copyId), QString());
}

// The source cannot be emptied after the copy: the move is not whole, the data is in both
// cells, and what the source holds still falls in the move's range.
TEST_F(CellCopyMove, AMoveWhoseSourceCannotBeEmptiedIsNotWhole) {
    // Takes the source's lock when the move comes to its source.
    struct LockingProgress : RecordingInfoWnd {
        // The step's text can arrive with or without a percentage, so both calls are watched. This
        // one has none and reports -1, which cannot match a case that waits for a certain
        // percentage.
        int SetInfoText(const QString& text) override {
            Reached(text, -1);
            return RecordingInfoWnd::SetInfoText(text);
        }
        int SetInfoTextAndValue(const QString& text, double percent) override {
            Reached(text, percent);
            return RecordingInfoWnd::SetInfoTextAndValue(text, percent);
        }
        // The lock is taken once, at the first text that ends with the wanted step. For static
        // cells it must also stand at 100, so the same text at a lower percentage does not set it
        // off.
        void Reached(const QString& text, double percent) {
            if (!holder && text.endsWith(step) && (atPercent < 0 || percent == atPercent))
                holder = std::make_unique<testsupport::SqliteWriteHolder>(path);
        }
        QString path;
        QString step;
        double atPercent = -1;
        std::unique_ptr<testsupport::SqliteWriteHolder> holder;
    };
    struct Case {
        int32_t type;
        const char* step;
        double atPercent; // the step's text is shown at this percentage (-1: at any)
        const char* held;
    };
    const Case cases[] = {
        {7, " [DeleteDynData]", -1, "1.0,2.0,3.0"},
        {1, " [PutStaticData]", 100, "1,2,3"},
        {16, " [DeleteFromSrc]", -1, "note 1,note 2,note 3"},
    };
    m_A.db->CSqliteDb::Execute(QStringLiteral("PRAGMA busy_timeout = 100;"));
    // The source is the locked file here, so the bound on waiting is set on m_A and taken back
    // after the loop.
    ASSERT_TRUE(m_A.db->BoundLockWait(1));
    const MoveDataSelection all = Last(3, true);
    // A range from 10 to 20 s lies behind the entries at 1, 2 and 3 s. It serves as the
    // counterexample for HoldsEntriesToMove.
    MoveDataSelection later;
    later.Mode = 2;
    later.From = At(10);
    later.To = At(20);
    std::vector<std::pair<int32_t, int32_t>> ids;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        CDataCell* source = AddCell(m_A, c.type, QStringLiteral("Source %1").arg(c.type));
        CDataCell* target = AddCell(m_B, c.type, QStringLiteral("Target %1").arg(c.type));
        for (int i = 1; i <= 3; ++i) {
            if (c.type == 7)
                StoreSpectrum(source->AsDynamic(), i, i);
            else if (c.type == 16)
                StoreRecording(source, i, QByteArray(i, 'r'));
        }
        if (c.type == 1)
            StoreValues(dynamic_cast<CDataCellStatic*>(source), {{1, 1}, {2, 2}, {3, 3}});
        LockingProgress progress;
        progress.path = m_A.path;
        progress.step = QString::fromLatin1(c.step);
        progress.atPercent = c.atPercent;
        EXPECT_EQ(source->MoveDataTo(target, &all, &progress, 0, 100), 0);
        // A result of 0 alone could have another cause. This confirms that the step was reached
        // and the lock really obtained.
        ASSERT_TRUE(progress.holder && progress.holder->held());
        // The lock must go before the next round, which stores new data in the same file.
        progress.holder.reset();
        EXPECT_TRUE(HoldsEntriesToMove(source, all));
        EXPECT_FALSE(HoldsEntriesToMove(source, later));
        ids.emplace_back(source->GetId(), target->GetId());
    }
    m_A.db->BoundLockWait(0);
    Reopen(m_A);
    Reopen(m_B);
    for (size_t k = 0; k < ids.size(); ++k) {
        SCOPED_TRACE(cases[k].step);
        // Both files are compared with the same text: the target has received everything and the
        // source has lost nothing, so the data is there twice.
        EXPECT_EQ(Held(m_A, cases[k].type, ids[k].first), QLatin1String(cases[k].held));
        EXPECT_EQ(Held(m_B, cases[k].type, ids[k].second), QLatin1String(cases[k].held));
    }
}

// A copy that takes its recordings from the source stops at the first the source keeps: the
// copy is not whole, and the source keeps every recording.
TEST_F(CellCopyMove, ARecordingCopyWhoseSourceKeepsARecordingIsNotWhole) {
    CDataCell* rec = AddCell(m_A, 16, QStringLiteral("Recording"));
    for (int i = 1; i <= 3; ++i)
        StoreRecording(rec, i, QByteArray(i, 'r'));
    // The trigger belongs to this cell's rows and lets every delete fail, while reading them still
    // works. The copy can therefore fetch a recording but not take it away.
    m_A.Tool(QStringLiteral("CREATE TRIGGER keep BEFORE DELETE ON Tbl_Records WHEN OLD.CellId = %1 "
                            "BEGIN SELECT RAISE(ABORT, 'kept'); END;")
                 .arg(rec->GetId()));
    CDataCell* copy = CloneToB(rec);
    const CopyDataSelection moved = Range(0, 10, true);
    EXPECT_EQ(rec->CopyDataTo(copy, &moved, nullptr, 0, 100), 0);
    const int32_t ids[] = {rec->GetId(), copy->GetId()};
    Reopen(m_A);
    Reopen(m_B);
    EXPECT_EQ(Held(m_A, 16, ids[0]), QStringLiteral("note 1,note 2,note 3"));
    // The first recording is stored in the target before its deletion from the source is tried.
    // That deletion fails and ends the copy, so the second and third never reach the target.
    EXPECT_EQ(Held(m_B, 16, ids[1]), QStringLiteral("note 1"));
}

} // namespace
