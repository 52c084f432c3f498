// The DIF import run on a real database file, CSV files and configurations written here; what
// it stored is read back after reopening the file.
#include "tests/importexport/DifRunTestSupport.h"

#include "importexport/DifConfig.h"
#include "model/cells/LimitPacks.h"
#include "model/tree/TreeXml.h"
#include "support/ScopedFileSizeLimit.h"
#include "support/ScopedReadOnlyFile.h"
#include "support/SmallFileSystem.h"
#include "tests/model/CellTestSupport.h"

#include <cfloat>
#include <cmath>

using diftest::DifRunTest;
using diftest::Ms;

namespace {

// Makes CSV lines of the form date;time;microseconds;value for samples 1 ms apart. The start is in
// program milliseconds, so adding i moves one millisecond on, and the value is the index i itself,
// which lets a test work out any stored sample by hand.
QByteArray FormatOneLines(int count, double start) {
    QByteArray out;
    for (int i = 0; i < count; ++i) {
        const SYSTEMTIME st = MsToSystemTime(start + i);
        // Nothing is padded with zeros: sample 1 from 10:00:00 reads "2021-3-15;10:0:0;1000;1".
        // The import has to take this form as well as the padded one the other tests write.
        out += QStringLiteral("%1-%2-%3;%4:%5:%6;%7;%8\n")
                   .arg(st.wYear)
                   .arg(st.wMonth)
                   .arg(st.wDay)
                   .arg(st.wHour)
                   .arg(st.wMinute)
                   .arg(st.wSecond)
                   .arg(st.wMilliseconds * 1000)
                   .arg(i)
                   .toLatin1();
    }
    return out;
}

// Runs the same configuration twice and then reads the file back. [Wave] has id -1 and must get a
// cell once, whose id is written to the configuration; [One] has no id, which loads as 0, and must
// get a new cell at both runs.
TEST_F(DifRunTest, TimeSectionCreatesItsCellOnceAndStoresTheHeader) {
    WriteCsv(QStringLiteral("t.csv"), FormatOneLines(1001, Ms(2021, 3, 15, 10, 0, 0)));
    WriteCsv(QStringLiteral("one.csv"), FormatOneLines(1, Ms(2021, 3, 15, 11, 0, 0)));
    WriteCfg(QStringLiteral("[Wave]\nid=-1\ntype=time\nunit=mm/s\nk=2\nq=1\ny=t.csv\n"
                            "[One]\ntype=time\nunit=g\ny=one.csv\n"));
    EXPECT_EQ(Run(), (QStringList{QStringLiteral("0|[Wave] - time record stored 2021/03/15-10:00:00"),
                                  QStringLiteral("0|[One] - time record stored 2021/03/15-11:00:00")}));
    EXPECT_EQ(m_Progress.texts,
              (QStringList{QStringLiteral("Reading the configuration file"), QStringLiteral("Section: Wave"),
                           QStringLiteral("Section: One")}));
    // Progress is told as a section starts: 0 of 2 sections done gives 0, 1 of 2 gives 50.
    EXPECT_EQ(m_Progress.values, (QList<double>{0, 50}));
    CDataCell* wave = CellNamed(QStringLiteral("Wave"));
    ASSERT_NE(wave, nullptr);
    const int32_t waveId = wave->GetId();
    ASSERT_EQ(m_Tree.added.size(), 2u);
    EXPECT_EQ(m_Tree.added[0], wave);
    EXPECT_EQ(m_Messages[0].item, wave);
    // The switch reads false after the run, yet the second run below skips a record already
    // stored. The import therefore turns skipping on for itself and puts the old value back.
    EXPECT_EQ(m_Db->GetSkipExistingRecords(), false);

    // The id went into the file; "One" (id 0) is made again at every run.
    std::vector<RouteResultItem> messages;
    // A separate DIFCfg reads the configuration from disk again, so the ids compared below come
    // from the file and not from anything the run held in memory.
    DIFCfg cfg(m_Cfg, &messages);
    ASSERT_TRUE(cfg.Load());
    EXPECT_EQ(cfg.Sections()[0].id, waveId);
    EXPECT_EQ(cfg.Sections()[1].id, 0);
    // The sink collects over all runs of a test. Without clearing it here, the two cells of the
    // first run would be counted with the one of the second.
    m_Tree.added.clear();
    Run();
    EXPECT_EQ(m_Tree.added.size(), 1u) << "only the id-0 section makes a new cell";

    // Reopen closes the database object and loads a new tree, so the pointer in wave must be
    // looked up again before it is used.
    Reopen();
    wave = CellNamed(QStringLiteral("Wave"));
    ASSERT_NE(wave, nullptr);
    EXPECT_EQ(wave->GetId(), waveId);
    EXPECT_TRUE(wave->IsTimeType());
    const auto records = Records(wave);
    ASSERT_EQ(records.size(), 1u) << "the second run's record at the same time is skipped";
    const DynRecordHeader& h = records[0].header;
    EXPECT_EQ(FileTimeToMs(testsupport::Unpacked(h.Time)), Ms(2021, 3, 15, 10, 0, 0));
    EXPECT_EQ(testsupport::Unpacked(h.ItemCount), 1001);
    EXPECT_DOUBLE_EQ(testsupport::Unpacked(h.DataStep), 1.0) << "1001 samples 1 ms apart span 1000 steps";
    EXPECT_EQ(testsupport::Unpacked(h.Avg), 1);
    EXPECT_EQ(testsupport::Unpacked(h.Instrument), 12);
    // Neither the CSV nor the configuration gives a speed; the header then holds FLT_MAX or more,
    // not zero.
    EXPECT_GE(testsupport::Unpacked(h.Speed), FLT_MAX);
    // k=2 and q=1 turn sample i into 2 * i + 1: sample 0 becomes 1 and sample 10 becomes 21.
    EXPECT_FLOAT_EQ(records[0].values[0], 1.0f);
    EXPECT_FLOAT_EQ(records[0].values[10], 21.0f);

    // CellNamed would stop at the first "One", so the children are walked here to count both
    // cells, one from each run, and to check that both hold a single record.
    int ones = 0;
    I_DB_TreeItem* root = m_Db->GetTreeRoot();
    for (uint64_t i = 0; i < root->GetChildCount(); ++i)
        if (root->GetChild(i)->GetName() == QStringLiteral("One")) {
            ++ones;
            const auto one = Records(dynamic_cast<CDataCell*>(root->GetChild(i)));
            ASSERT_EQ(one.size(), 1u);
            // A single sample spans 0 steps, so no step can be worked out from its times; the
            // stored step is 1.0 instead.
            EXPECT_DOUBLE_EQ(testsupport::Unpacked(one[0].header.DataStep), 1.0);
        }
    EXPECT_EQ(ones, 2);
}

// Three sections share the amplitudes of a.csv. [WithX] takes its frequencies from a second file,
// [PeakPeak] takes a fixed step from dx_hz, and [OneLine] has too few frequencies to make a
// spectrum.
TEST_F(DifRunTest, SpectrumSectionsCombineScaleAndStore) {
    const double t = Ms(2021, 3, 15, 10, 0, 0);
    // Four amplitudes, three frequencies: the line at t + 3 has none.
    WriteCsv(QStringLiteral("a.csv"), "2021-03-15;10:00:00;0;1\n2021-03-15;10:00:00;1000;2\n"
                                      "2021-03-15;10:00:00;2000;3\n2021-03-15;10:00:00;3000;4\n");
    WriteCsv(QStringLiteral("f.csv"), "2021-03-15;10:00:00;0;10\n2021-03-15;10:00:00;1000;20\n"
                                      "2021-03-15;10:00:00;2000;30\n");
    // This file shares just the first time with a.csv, so a single pair is left after combining.
    // [OneLine] must end in an error for it and store nothing.
    WriteCsv(QStringLiteral("f1.csv"), "2021-03-15;10:00:00;0;10\n");
    WriteCfg(QStringLiteral("[WithX]\ntype=spec\nunit=mg\ny=a.csv\nx=f.csv\nwindow=rectangular\ndetect=rms\n"
                            "[PeakPeak]\ntype=spec\nunit=g\ny=a.csv\ndx_hz=2.5\nwindow=hanning\ndetect=p-p\n"
                            "cancel_x_offset=true\n"
                            "[OneLine]\ntype=spec\nunit=g\ny=a.csv\nx=f1.csv\nwindow=hanning\ndetect=rms\n"));
    const QString a = CsvPath(QStringLiteral("a.csv"));
    // Different row counts are a warning (status 1) and the section still goes on to store; a
    // failed combination is an error (status 2). Both messages name the frequency file first and
    // the amplitude file second.
    EXPECT_EQ(Run(),
              (QStringList{
                  QStringLiteral("1|[WithX] - files %1 and %2 have different row counts (combined by date)")
                      .arg(CsvPath(QStringLiteral("f.csv")), a),
                  QStringLiteral("0|[WithX] - spectrum stored 2021/03/15-10:00:00"),
                  QStringLiteral("0|[PeakPeak] - spectrum stored 2021/03/15-10:00:00"),
                  QStringLiteral("2|[OneLine] - could not combine files %1 and %2")
                      .arg(CsvPath(QStringLiteral("f1.csv")), a),
              }));
    Reopen();
    const auto withX = Records(CellNamed(QStringLiteral("WithX")));
    ASSERT_EQ(withX.size(), 1u);
    const DynRecordHeader& h = withX[0].header;
    EXPECT_EQ(FileTimeToMs(testsupport::Unpacked(h.Time)), t);
    // Lines are paired by time, so the fourth amplitude, 3000 microseconds after the second, falls
    // out for want of a frequency.
    EXPECT_EQ(testsupport::Unpacked(h.ItemCount), 3);
    // The step comes from the frequencies 10, 20 and 30: a span of 20 over 2 steps is 10.
    EXPECT_DOUBLE_EQ(testsupport::Unpacked(h.DataStep), 10.0);
    EXPECT_EQ(testsupport::Unpacked(h.FFTWindow), 1);
    EXPECT_EQ(testsupport::Unpacked(h.Avg), 1);
    EXPECT_EQ(testsupport::Unpacked(h.Instrument), 12);
    EXPECT_FLOAT_EQ(testsupport::Unpacked(h.Zoom), 10.0f) << "the first frequency";
    EXPECT_GE(testsupport::Unpacked(h.Speed), FLT_MAX);
    ASSERT_EQ(withX[0].values.size(), 3u);
    EXPECT_FLOAT_EQ(withX[0].values[0], 0.001f) << "mg values stored in g";
    EXPECT_FLOAT_EQ(withX[0].values[2], 0.003f);

    // With dx_hz in place of a frequency file nothing has to be paired: all four amplitudes are
    // stored, the first line lies at 0 and the step is the configured 2.5.
    const auto pp = Records(CellNamed(QStringLiteral("PeakPeak")));
    ASSERT_EQ(pp.size(), 1u);
    EXPECT_EQ(testsupport::Unpacked(pp[0].header.ItemCount), 4);
    EXPECT_DOUBLE_EQ(testsupport::Unpacked(pp[0].header.DataStep), 2.5);
    EXPECT_EQ(testsupport::Unpacked(pp[0].header.FFTWindow), 2);
    EXPECT_FLOAT_EQ(testsupport::Unpacked(pp[0].header.Zoom), 0.0f);
    // Peak-to-peak input is stored as rms, that is divided by 2 * sqrt(2): the last amplitude, 4,
    // becomes about 1.414.
    EXPECT_FLOAT_EQ(pp[0].values[3], static_cast<float>(4 / (2 * std::sqrt(2.0))));
}

// Five sections fail at five different checks, and one failure must not stop the sections after
// it. The cell made here is a time cell, so that [Kind] can ask for the wrong type and [Unit] for
// the wrong unit.
TEST_F(DifRunTest, CellFailuresAreSectionMessages) {
    auto* time = new CDataCellTime(m_Db.get(), m_Db->GetTreeRoot());
    time->SetName(QStringLiteral("T"));
    // The messages expected below print this unit as mm/s. [Kind] and [NoFile] name the same unit,
    // so they get past the unit check and fail for their own reason.
    time->SetUnit(k220::PhysicalUnit{36, 5, 5, {}, 0});
    ASSERT_TRUE(time->InsertIntoDb());
    m_Db->GetTreeRoot()->InsertChildSorted(time);
    WriteCsv(QStringLiteral("t.csv"), "2021-03-15;10:00:00;0;1\n");
    // One arg() call fills all three %1 places, since QString::arg replaces each occurrence of the
    // lowest marker. The sections [Kind], [Unit] and [NoFile] thus point at the same cell.
    WriteCfg(QStringLiteral("[Missing]\nid=99999\ntype=spec\nunit=g\ny=t.csv\ndx_hz=1\n"
                            "[MissingT]\nid=99999\ntype=time\nunit=g\ny=t.csv\n"
                            "[Kind]\nid=%1\ntype=spec\nunit=mm/s\ny=t.csv\ndx_hz=1\n"
                            "[Unit]\nid=%1\ntype=time\nunit=g\ny=t.csv\n"
                            "[NoFile]\nid=%1\ntype=time\nunit=mm/s\ny=none.csv\n")
                 .arg(time->GetId()));
    // The notes about window and detect come first, even that of the third section, because the
    // whole configuration is loaded before the first section is run. Time sections get no such
    // notes.
    EXPECT_EQ(Run(),
              (QStringList{
                  QStringLiteral("0|Section [Missing] spec: window not set ('hanning'/'rectangular'), "
                                 "using hanning"),
                  QStringLiteral("0|Section [Missing] spec: detect not set ('rms'/'0-p'/'p-p'), using rms"),
                  QStringLiteral("0|Section [Kind] spec: window not set ('hanning'/'rectangular'), "
                                 "using hanning"),
                  QStringLiteral("0|Section [Kind] spec: detect not set ('rms'/'0-p'/'p-p'), using rms"),
                  QStringLiteral("2|[Missing] - spectrum data cell with id 99999 not found"),
                  QStringLiteral("2|[MissingT] - time data cell with id 99999 not found"),
                  QStringLiteral("2|[Kind] - the data cell is not of the spectrum type (9)"),
                  QStringLiteral(
                      "2|[Unit] - the unit of the data cell [mm/s] differs from the configuration's [g]"),
                  QStringLiteral("2|[NoFile] - cannot read file %1").arg(CsvPath(QStringLiteral("none.csv"))),
              }));
    // An id that is not found is an error and does not lead to a new cell, unlike the ids -1 and
    // 0.
    EXPECT_TRUE(m_Tree.added.empty());
}

// First both sections store their records and the shared file goes; then a record fails to be
// stored and its file must stay.
TEST_F(DifRunTest, DeletionRemovesOnlyFilesWhoseRecordsWereStored) {
    WriteCsv(QStringLiteral("a.csv"), "2021-03-15;10:00:00;0;1\n2021-03-15;10:00:01;0;2\n");
    // Two hours after the record of a.csv, since this file is later imported into the cell of [A].
    // At the same time it would count as already stored, and the failing write would not be
    // reached.
    WriteCsv(QStringLiteral("kept.csv"), FormatOneLines(50, Ms(2021, 3, 15, 12, 0, 0)));
    WriteCfg(QStringLiteral("[setup]\ndeleteafterimport=1\n"
                            "[A]\ntype=time\nunit=g\ny=a.csv\n[B]\ntype=time\nunit=g\ny=a.csv\n"));
    const QString a = CsvPath(QStringLiteral("a.csv"));
    // Files are deleted after the last section has run, so [B] can still read a.csv after [A] has
    // stored it. The file is then tried once for each section: the first try deletes it, and the
    // second finds it gone, which is told with status 0.
    EXPECT_EQ(Run(), (QStringList{QStringLiteral("0|Deleting of imported data is on"),
                                  QStringLiteral("0|[A] - time record stored 2021/03/15-10:00:00"),
                                  QStringLiteral("0|[B] - time record stored 2021/03/15-10:00:00"),
                                  QStringLiteral("0|File deleted: %1").arg(a),
                                  QStringLiteral("0|File %1 could not be deleted").arg(a)}));
    EXPECT_FALSE(QFile::exists(a));

    // A record that cannot be stored keeps its only copy.
    WriteCfg(QStringLiteral("[setup]\ndeleteafterimport=1\n[Big]\nid=%1\ntype=time\nunit=g\ny=kept.csv\n")
                 .arg(CellNamed(QStringLiteral("A"))->GetId()));
    QStringList messages;
    {
        // Every write beyond the first kilobyte of a file fails, as on a full disk. The file goes
        // to a rollback journal first: a write-ahead log reuses the room it holds.
        m_Db->Execute(QStringLiteral("PRAGMA journal_mode=DELETE"));
        // SQLite can keep the old journal mode without raising an error, so the mode is read back
        // before the test relies on it.
        ASSERT_EQ(m_Db->GetJournalMode(), QStringLiteral("delete"));
        // The limit is lifted at the end of the block, before the checks and TearDown. [Big] names
        // a cell that exists, so the run has no new cell to insert and no id to write back before
        // it comes to the record.
        testsupport::ScopedFileSizeLimit limit(1024);
        messages = Run();
    }
    // Two messages are the notice that deleting is on and the failed record. A third would mean
    // that a deletion was tried.
    ASSERT_EQ(messages.size(), 2) << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(messages[1],
              QStringLiteral("2|[Big] - the time record could not be stored!!! 2021/03/15-12:00:00"));
    EXPECT_TRUE(QFile::exists(CsvPath(QStringLiteral("kept.csv"))));
}

// SetUp names the configuration file but does not write it, so both runs here end at loading. Both
// values of the switch are tried, because a run that left a fixed value behind would pass with one
// of them.
TEST_F(DifRunTest, SkipSwitchIsRestoredAfterAFailedLoad) {
    m_Db->SetSkipExistingRecords(false);
    EXPECT_EQ(Run(), QStringList{QStringLiteral("2|Ini file not found")});
    EXPECT_FALSE(m_Db->GetSkipExistingRecords());
    m_Db->SetSkipExistingRecords(true);
    Run();
    EXPECT_TRUE(m_Db->GetSkipExistingRecords());
}

} // namespace

namespace {

// A spectrum whose commit finds the disk full is not stored: its only copy, the CSV file, stays.
TEST_F(DifRunTest, ASpectrumWhoseCommitFindsNoRoomKeepsItsFile) {
    // Locals go in reverse order, so the small file system is taken down before the folder it is
    // mounted on.
    testsupport::TempFolder folder;
    testsupport::SmallFileSystem disk(folder.path(), "8m");
    if (!disk.mounted())
        GTEST_SKIP() << "mounting a tmpfs is not permitted here";
    // The database is closed before its file is copied: SQLite moves the content of the
    // write-ahead log into the main file when the last connection closes, and the copy takes the
    // main file alone.
    m_Db.reset();
    const QString onDisk = folder.file(QStringLiteral("plant.vxb"));
    ASSERT_TRUE(QFile::copy(m_Path, onDisk));
    // From here on Open and Reopen work on the copy. The CSV folder and the configuration stay in
    // m_Dir, outside the small disk, so filling it does not touch them.
    m_Path = onDisk;
    Open();
    auto* cell = new CDataCellSpec(m_Db.get(), m_Db->GetTreeRoot());
    cell->SetName(QStringLiteral("S"));
    cell->SetUnit(k220::PhysicalUnit{36, 8, 4, {}, 0});
    m_Db->GetTreeRoot()->InsertChildSorted(cell);
    // The cell is stored while there is still room, and its id goes into the configuration, so the
    // run has nothing but the record to write.
    ASSERT_TRUE(cell->InsertIntoDb());
    const int32_t id = cell->GetId();
    QByteArray lines;
    for (int i = 0; i < 8; ++i)
        lines += QStringLiteral("2021-03-15;10:00:00;%1;20\n").arg(i * 1000).toLatin1();
    WriteCsv(QStringLiteral("s.csv"), lines);
    WriteCfg(QStringLiteral("[setup]\ndeleteafterimport=1\n"
                            "[S]\nid=%1\ntype=spec\nunit=g\ny=s.csv\ndx_hz=10\nwindow=hanning\ndetect=rms\n")
                 .arg(id));
    // An empty log: the commit has to grow it.
    m_Db->Execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE);"));
    const QString filler = folder.file(QStringLiteral("filler"));
    // The disk is filled last, after the cell is stored and the log is cut to nothing; the commit
    // of the record is then the write that finds no room.
    ASSERT_TRUE(testsupport::FillUp(filler));
    EXPECT_EQ(Run(), (QStringList{
                         QStringLiteral("0|Deleting of imported data is on"),
                         QStringLiteral("2|[S] - the spectrum could not be stored!!! 2021/03/15-10:00:00")}));
    EXPECT_TRUE(m_Db->IsStorageFull());
    EXPECT_TRUE(QFile::exists(CsvPath(QStringLiteral("s.csv"))));
    // The cell in memory must not claim a record that the failed commit did not store.
    EXPECT_FALSE(cell->HasData());
    // Room is given back before reopening, so that what is found afterwards tells of the failed
    // commit and not of a disk that is still full.
    ASSERT_TRUE(QFile::remove(filler));
    Reopen();
    CDataCell* again = m_Db->FindCell(id);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(Records(again).empty());
    // m_Db is a member and would outlive the local disk, so the database is closed here while its
    // file system is still mounted. TearDown would come too late.
    m_Db.reset();
}

// Imports the same file twice into a cell with limits, and checks the severity both in the
// reopened cell and in the table row.
TEST_F(DifRunTest, AStoredSpectrumRaisesTheCellsSeverityAndTheSameFileTwiceStoresOnce) {
    // Band 0 to 100 Hz: below 1 level 1, from 1 level 2, from 10 level 3 (Alert).
    auto* cell = new CDataCellSpec(m_Db.get(), m_Db->GetTreeRoot());
    cell->SetName(QStringLiteral("S"));
    cell->SetUnit(k220::PhysicalUnit{36, 8, 4, {}, 0});
    m_Db->GetTreeRoot()->InsertChildSorted(cell);
    ASSERT_TRUE(cell->InsertIntoDb());
    std::vector<std::unique_ptr<BandXml>> bands;
    auto band = std::make_unique<BandXml>();
    // The limits pack below names its band by this same text, which ties the thresholds to the
    // band.
    band->guid = band->name = QStringLiteral("all");
    band->min = 0;
    band->max = 100;
    band->unit = 1;
    band->detectTp = 1;
    bands.push_back(std::move(band));
    cell->SetBands(bands);
    std::vector<std::unique_ptr<LimitsPack>> packs;
    // Two thresholds split the values into three ranges, hence three levels for the two numbers 1
    // and 10.
    packs.push_back(celltest::MakeLimitsPack(LIMIT_PACK_THRESHOLD, {1, 10}, {1, 2, 3}, cell->GetUnit(), 1,
                                             QStringLiteral("all")));
    cell->AdoptLimitPacks(packs);
    // The cell starts at level 1, so the 3 found at the end can come only from the import.
    cell->SetSeverityId(1);
    // InsertIntoDb is called again now that the bands, the limits and the severity are set, so
    // that they are in the file before the import.
    ASSERT_TRUE(cell->InsertIntoDb());
    const int32_t id = cell->GetId();

    QByteArray lines;
    // Eight amplitudes of 20, which dx_hz=10 places at 0, 10 and so on up to 70 Hz. All lie inside
    // the band and above the threshold of 10, which gives level 3.
    for (int i = 0; i < 8; ++i)
        lines += QStringLiteral("2021-03-15;10:00:00;%1;20\n").arg(i * 1000).toLatin1();
    WriteCsv(QStringLiteral("s.csv"), lines);
    WriteCfg(QStringLiteral("[S]\nid=%1\ntype=spec\nunit=g\ny=s.csv\ndx_hz=10\nwindow=hanning\ndetect=rms\n")
                 .arg(id));
    const QStringList stored{QStringLiteral("0|[S] - spectrum stored 2021/03/15-10:00:00")};
    EXPECT_EQ(Run(), stored);
    EXPECT_EQ(Run(), stored) << "a record at a stored time counts as stored";
    Reopen();
    CDataCell* again = m_Db->FindCell(id);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Records(again).size(), 1u);
    EXPECT_EQ(again->GetSeverityId(), 3);
    // The table is read by SQL, past the cell classes. group_concat joins the values of all rows,
    // so "3" also proves that there is one row: two would give "3,3".
    EXPECT_EQ(
        dbtest::SqliteTool(m_Path, QStringLiteral("SELECT group_concat(MaxSeverityId) FROM Tbl_Cell_Dyns "
                                                  "WHERE CellId = %1;")
                                       .arg(id)),
        QStringLiteral("3"));
}

} // namespace

namespace {

// A configuration that cannot be written keeps no id of the cell a run made: each run makes
// another cell, and says so.
TEST_F(DifRunTest, ANewCellsIdThatCannotBeWrittenBackIsTold) {
    WriteCsv(QStringLiteral("t.csv"), FormatOneLines(10, Ms(2021, 3, 15, 10, 0, 0)));
    WriteCfg(QStringLiteral("[Wave]\nid=-1\ntype=time\nunit=mm/s\ny=t.csv\n"));
    // Kept to show at the end that neither run changed a byte of the configuration.
    const QByteArray cfg = testsupport::ReadBytes(m_Cfg);
    std::vector<int32_t> ids;
    {
        testsupport::ScopedReadOnlyFile readOnly(m_Cfg);
        // Read-only permissions may not hold back a privileged user; the runs would then write the
        // id and test something else.
        ASSERT_TRUE(readOnly.Effective());
        // The second run shows what the warning foretells: the file still says -1, so another cell
        // is made.
        for (int run = 0; run < 2; ++run) {
            SCOPED_TRACE(run);
            const QStringList messages = Run();
            ASSERT_EQ(messages.size(), 2) << messages.join(QLatin1Char('\n')).toStdString();
            // The warning carries the new cell as its item, which is how the test learns the id
            // that did not reach the file.
            auto* cell = dynamic_cast<CDataCell*>(m_Messages[0].item);
            ASSERT_NE(cell, nullptr);
            ids.push_back(cell->GetId());
            EXPECT_EQ(messages[0],
                      QStringLiteral("1|[Wave] - the id %1 of the new data cell could not be written "
                                     "to the configuration file: the next run creates another "
                                     "data cell")
                          .arg(cell->GetId()));
            // The failed write of the id is a warning; the record is stored all the same.
            EXPECT_EQ(messages[1], QStringLiteral("0|[Wave] - time record stored 2021/03/15-10:00:00"));
        }
    }
    EXPECT_EQ(testsupport::ReadBytes(m_Cfg), cfg);
    EXPECT_NE(ids[0], ids[1]);
    Reopen();
    for (int32_t id : ids) {
        CDataCell* cell = m_Db->FindCell(id);
        ASSERT_NE(cell, nullptr) << id;
        EXPECT_EQ(cell->GetName(), QStringLiteral("Wave"));
        // The second record has the same time as the first but lies in another cell, so it is not
        // skipped as a duplicate.
        EXPECT_EQ(Records(cell).size(), 1u);
    }
}

} // namespace
