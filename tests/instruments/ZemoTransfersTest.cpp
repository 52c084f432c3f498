// The per-kind transfers of a walked route's items, the recordings of an item, recorder
// projects as new record cells and balancing files as new balancing cells, on real folders and
// database files read back after reopening.
#include "instruments/analysers/transfer/ZemoTransfers.h"

#include "analyser/buffers/DataBufferWave.h"
#include "analyser/project/ProjectBalancer.h"
#include "database/I_Db.h"
#include "tests/analyser/BalancingImages.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/MeasParamRecords.h"
#include "model/tree/ITreeWindowSink.h"
#include "model/tree/SensorSettings.h"
#include "tests/instruments/support/ScriptedInstrumentUi.h"
#include "tests/instruments/support/WalkedRoute.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <atomic>
#include <cfloat>
#include <cstring>
#include <thread>

using walkedtest::RecordingSink;
using walkedtest::Texts;
using walkedtest::WalkedRoute;

namespace {

// What the tree window was told.
class RecordingTreeSink : public ITreeWindowSink {
public:
    // Stores the pointer in call order and takes no ownership. Tests read the size of the list to
    // tell whether a cell was shown at all.
    void AddItemAndRedraw(I_DB_TreeItem* item) override { added.push_back(item); }
    void ExpandItem(I_DB_TreeItem* item) override { expanded.push_back(item); }
    std::vector<I_DB_TreeItem*> added;
    std::vector<I_DB_TreeItem*> expanded;
};

// Builds a plant with one machine, one point and two cells, puts both cells on a route and reads
// that route back as the instrument's project. Every test starts from this state with nothing
// measured yet. A test that needs a measurement or another route writes it itself and then works
// on items looked up in the project.
class ZemoTransfers : public ::testing::Test {
protected:
    // The order matters: the cells must exist before the route that names them is written, and the
    // route must be on the drive before the project is read. A failed assertion here stops the
    // test body from running.
    void SetUp() override {
        machine = walk.Machine(QStringLiteral("Pump"));
        point = walk.Point(machine, QStringLiteral("DE"));
        velocity = walk.Cell(point, 1, QStringLiteral("Velocity"), k220::UnitMmPerS);
        spectrum = walk.Cell(point, 7, QStringLiteral("Spectrum"), k220::UnitMmPerS);
        ASSERT_TRUE(walk.WriteRoute(QStringLiteral("Weekly"), {velocity, spectrum}) && walk.WriteInfo());
        project = walk.ReadProject();
        ASSERT_TRUE(project->ReadTree());
    }
    // The item of the cell in the project read from the drive.
    CZemo4RouteItem* Item(const CDataCell* cell) const {
        // Walks the tree depth first with an explicit stack, so the order of siblings is not the
        // order of the route. That does not matter, as the first measurement that carries the
        // cell's id is returned.
        std::vector<CZemo4RouteItem*> pending{project->GetRootItem()};
        while (!pending.empty()) {
            CZemo4RouteItem* item = pending.back();
            pending.pop_back();
            // The kind is tested first, so that a node which is not a measurement is passed over
            // even if its treeItemId equals the cell's id.
            if (item->Setup().body.kind == k220::Measurement && item->Setup().treeItemId == cell->GetId())
                return item;
            for (uint64_t i = 0; i < item->GetChildCount(); ++i)
                pending.push_back(item->ChildItem(size_t(i)));
        }
        // Reached when no measurement of the current project refers to the cell, for example an
        // orbit cell looked up while the project still holds the route from SetUp.
        return nullptr;
    }
    // Opens the database file again rather than asking the cell in memory, so a recording counts
    // only if it reached the file. If the file cannot be opened the list stays empty, and a test
    // that expects records fails on its size.
    std::vector<RecordingRec> Recordings(const CDataCell* cell) {
        auto db = walk.Plant().OpenAgain();
        std::vector<RecordingRec> list;
        if (db)
            db->GetRecordList(db->FindCell(cell->GetId()), list);
        return list;
    }

    WalkedRoute walk;
    CBranch* machine = nullptr;
    CBranch* point = nullptr;
    CDataCell* velocity = nullptr;
    CDataCell* spectrum = nullptr;
    // Replaced whenever a test needs a fresh read. Item pointers come from the project they were
    // looked up in, so they have to be fetched again with Item after each replacement.
    std::unique_ptr<CZemo4InstrumentRoute> project;
    // Transfers add to this list and do not empty it. A test clears it between calls so that each
    // check sees the messages of one transfer.
    TransferMessageList messages;
};

TEST_F(ZemoTransfers, AMissingDataFileByKind) {
    CZemo4ProInstrument& zemo = walk.Instrument();
    CZemo4RouteItem* spec = Item(spectrum);
    CZemo4RouteItem* value = Item(velocity);
    ASSERT_TRUE(spec && value);
    // Nothing measured at all: 1 and no message, whatever the kind.
    EXPECT_EQ(zemo.TransferStatic(value, velocity, messages, nullptr, 0, 100), 1);
    // The result 1 with no message means that there was nothing to do, so a caller cannot take 1
    // as proof that a record was stored.
    EXPECT_EQ(zemo.TransferSpec(spec, spectrum, messages, nullptr, 0, 100), 1);
    EXPECT_TRUE(messages.empty());

    // Marked measured, but the data file is missing (the item keeps what it found: a fresh read).
    project = walk.ReadProject();
    ASSERT_TRUE(project->ReadTree());
    spec = Item(spectrum);
    value = Item(velocity);
    // Sets the mark in the setup held in memory; nothing on the drive changes. Returning the item
    // lets the call be written inside the argument list.
    auto measured = [&](CZemo4RouteItem* item) {
        item->Setup().body.measurement.measOption = 3;
        return item;
    };
    // The same missing file is treated differently by kind: a spectrum still gives 1 and stays
    // silent, while the static value and the centre line below give 0 and one message.
    EXPECT_EQ(zemo.TransferSpec(measured(spec), spectrum, messages, nullptr, 0, 100), 1);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(zemo.TransferStatic(measured(value), velocity, messages, nullptr, 0, 100), 0);
    EXPECT_EQ(Texts(messages), QStringList({"2|Copy Static : cannot create buffer"}));
    messages.clear();
    // The value needs no second marking, because the mark from the static transfer above stays in
    // the item's setup.
    EXPECT_EQ(zemo.TransferCenterLine(value, velocity, messages, nullptr, 0, 100), 0);
    EXPECT_EQ(Texts(messages), QStringList({"2|Copy CL : cannot create buffer"}));
}

TEST_F(ZemoTransfers, CopiesRefusedByTheCellStillGiveOneWhereTheKindSaysSo) {
    // Stores one static entry at time 0. The project was read before this, but no item has been
    // asked for its data yet, so the transfers below find the new file without another read.
    ASSERT_TRUE(walk.Measure(velocity, {{0, 25.0, 0, 2.0}}));
    CZemo4RouteItem* value = Item(velocity);
    ASSERT_NE(value, nullptr);
    CZemo4ProInstrument& zemo = walk.Instrument();
    // The amplitude-phase copy refuses a static value's data; the transfer still succeeds.
    EXPECT_EQ(zemo.TransferAps(value, velocity, messages, nullptr, 0, 100), 1);
    // Only the presence of a message is checked here. The list must then be cleared, or the exact
    // counts below would include it.
    EXPECT_FALSE(messages.empty());
    messages.clear();
    // A waveform and a density histogram copy refuse a static value's buffer: the waveform's
    // transfer succeeds as its kind does, the density's gives the copy's result.
    EXPECT_EQ(zemo.TransferTime(value, spectrum, messages, nullptr, 0, 100), 1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(Texts(messages)[0].startsWith(QStringLiteral("2|Copy Time : "))) << Texts(messages)[0].toStdString();
    messages.clear();
    // The refusal is of the same sort as for the waveform, with one message, but here the result
    // is 0. Making the two kinds return alike would break one of these checks.
    EXPECT_EQ(zemo.TransferDensity(value, spectrum, messages, nullptr, 0, 100), 0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(Texts(messages)[0].startsWith(QStringLiteral("2|Copy Density : ")))
        << Texts(messages)[0].toStdString();
    messages.clear();
    // The static transfer stores the value.
    EXPECT_EQ(zemo.TransferStatic(value, velocity, messages, nullptr, 0, 100), 1);
    EXPECT_TRUE(messages.empty()) << Texts(messages).join(u'\n').toStdString();
}

// Runs the transfer of a recorder's folder three ways: without the folder, with two recordings and
// a stray sub-folder, and a second time over the same folder. The time in a sub-folder's name
// becomes the time of its record, and that is what the stored records are checked by.
TEST_F(ZemoTransfers, RecordingFoldersBecomeRecordsOnce) {
    CDataCell* recorder = walk.Cell(point, 16, QStringLiteral("Recording"), k220::UnitMmPerS);
    ASSERT_NE(recorder, nullptr);
    // A recording item of the recorder's folder, data file number 7.
    k220::MeasSetup setup = Item(velocity)->Setup();
    // The number picks the folder, padded to five digits: 7 gives Records_00007, the name built
    // below.
    setup.number = 7;
    // The item is made by hand because the route from SetUp has no recorder on it. The setup is
    // borrowed from the velocity item, and the last argument makes it a recording.
    CZemo4RecordItem item(setup, project->GetRootItem(), project.get(), ZEMO_ITEM_RECORDING);
    CZemo4ProInstrument& zemo = walk.Instrument();
    // No recordings folder yet.
    EXPECT_EQ(zemo.TransferRecords(&item, recorder, messages, nullptr, 0, 100), 0);
    const QString folder = walk.RouteFolder() + QStringLiteral("/records/Records_00007");
    ASSERT_TRUE(walkedtest::WriteRecording(folder + QStringLiteral("/2024_03_05_14_07_09_250"), 0.5f));
    ASSERT_TRUE(walkedtest::WriteRecording(folder + QStringLiteral("/2024_03_05_14_09_11_000"), 0.5f));
    // This folder holds a readable recording, but its name is no time stamp. It gives no record,
    // yet it still counts as one of the three progress steps.
    ASSERT_TRUE(walkedtest::WriteRecording(folder + QStringLiteral("/Backup"), 0.5f));
    QString recordsFolder;
    ASSERT_TRUE(item.GetRecordsFolder(recordsFolder));
    EXPECT_EQ(recordsFolder, folder);

    RecordingSink sink;
    // The last two numbers are the start and the end of the progress range, not a start and a
    // length: three folders from 10 to 40 take (40 - 10) / 3 = 10 each.
    EXPECT_EQ(zemo.TransferRecords(&item, recorder, messages, &sink, 10, 40), 1);
    EXPECT_TRUE(messages.empty());
    std::vector<RecordingRec> stored = Recordings(recorder);
    ASSERT_EQ(stored.size(), 2u);
    // Sorted by time here so that the checks do not depend on the order in which the database
    // lists the records.
    std::sort(stored.begin(), stored.end(), [](const RecordingRec& a, const RecordingRec& b) {
        return CompareSqlTimestamps(a.Time, b.Time) < 0;
    });
    EXPECT_EQ(stored[0].Time.minute, 7);
    EXPECT_EQ(stored[0].Time.second, 9);
    // The fraction is in billionths of a second, so the 250 milliseconds at the end of the folder
    // name become 250 * 1000000 = 250000000.
    EXPECT_EQ(stored[0].Time.fraction, 250000000u);
    EXPECT_EQ(stored[1].Time.minute, 9);
    EXPECT_EQ(stored[1].Time.second, 11);
    EXPECT_EQ(stored[1].Instrument, INSTRUMENT_ZEMO4PRO);
    // Three sub-folders: the sink moves in three equal steps from 10 (the store moves it too).
    ASSERT_GE(sink.values.size(), 3u);
    EXPECT_DOUBLE_EQ(sink.values.front(), 10.0);
    std::vector<double> steps;
    // Picks the starts of the folders, 10, 20 and 30, out of the values that the store reports in
    // between. Exact comparison works because these whole numbers have no rounding error.
    for (double v : sink.values)
        if (v == 10.0 || v == 20.0 || v == 30.0)
            steps.push_back(v);
    EXPECT_NE(std::find(steps.begin(), steps.end(), 20.0), steps.end());
    EXPECT_NE(std::find(steps.begin(), steps.end(), 30.0), steps.end());
    for (double v : sink.values)
        EXPECT_TRUE(v >= 10.0 && v <= 40.0) << v;

    // Again: nothing new.
    EXPECT_EQ(zemo.TransferRecords(&item, recorder, messages, nullptr, 0, 100), 1);
    // The result is 1 again although nothing was added: recordings already in the cell are
    // skipped, not refused, so a transfer can be repeated without doubling records.
    EXPECT_EQ(Recordings(recorder).size(), 2u);
    // A measurement of another kind is no recording.
    CZemo4RouteItem* value = Item(velocity);
    // Marked as measured so that the item is not passed over merely for having no measurement. The
    // count must stay at 2.
    value->Setup().body.measurement.measOption = 3;
    EXPECT_EQ(zemo.TransferRecords(value, recorder, messages, nullptr, 0, 100), 1);
    EXPECT_EQ(Recordings(recorder).size(), 2u);
}

// Checks the new cell three times over: in what the window was told, among the point's children in
// memory, and in the reopened database with its parameters and its one recording. The end of the
// test covers the refusals, where neither the window nor the point may change.
TEST_F(ZemoTransfers, ARecorderProjectBecomesANewRecordCell) {
    const struct {
        // Length written to the recording in minutes, against the duration in seconds expected in
        // the cell. 0.1 minutes is 6 seconds but the cell gets 20, while 0.5 minutes is 30 seconds
        // and is kept as it is.
        float minutes;
        float duration;
    } cases[] = {{0.1f, 20.0f}, {0.5f, 30.0f}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.minutes);
        // A new number for each case gives each its own folder and cell name, so the second pass
        // does not meet the first one's recording.
        const QString name = QStringLiteral("Run %1").arg(++n);
        ASSERT_TRUE(walkedtest::WriteRecording(walk.DrivePath() + QStringLiteral("/Zemo4recorder/") + name, c.minutes));
        CZemo4InstrumentRecord recording(&walk.Instrument(), name);
        RecordingTreeSink tree;
        // With 0 the point has to be expanded to show the new cell, which is why the sink expects
        // exactly one call for it. The balancing test below sets 1 and expects none.
        point->SetAuxIntB(0); // collapsed in the window
        EXPECT_EQ(recording.CreateRecordCell(&tree, point, nullptr, 0, 100), 1);
        ASSERT_EQ(tree.added.size(), 1u);
        auto* cell = dynamic_cast<CDataCellRecord*>(tree.added[0]);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(tree.expanded, std::vector<I_DB_TreeItem*>({point}));
        EXPECT_EQ(cell->GetParent(), point);
        // The parent pointer alone does not prove that the point lists the cell, so the children
        // are searched as well.
        bool child = false;
        for (uint64_t i = 0; i < point->GetChildCount(); ++i)
            child = child || point->GetChild(i) == cell;
        EXPECT_TRUE(child);

        auto db = walk.Plant().OpenAgain();
        CDataCell* stored = db->FindCell(cell->GetId());
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(stored->GetName(), name);
        MeasParamBlock block{};
        ASSERT_TRUE(stored->GetMeasParamBlock(block));
        RecordParams params;
        // The recorder's parameters lie inside the general block at a fixed offset. Copying the
        // bytes out avoids reading the structure through a pointer that may not be aligned for it.
        std::memcpy(&params, block.data() + kRecordParamsOffset, sizeof params);
        EXPECT_FLOAT_EQ(params.duration, c.duration);
        EXPECT_EQ(params.recordFs, 32768);
        const uint8_t channels[8] = {1, 0, 1, 0, 0, 1, 0, 0};
        EXPECT_EQ(std::memcmp(params.channelSwitches, channels, 8), 0);
        std::vector<RecordingRec> records;
        ASSERT_TRUE(db->GetRecordList(stored, records));
        EXPECT_EQ(records.size(), 1u);
    }
    // Without a window, nothing is made.
    CZemo4InstrumentRecord recording(&walk.Instrument(), QStringLiteral("Run 1"));
    // The folder of Run 1 is still on the drive from the loop above, so the result 0 comes from
    // the missing window and not from a missing recording.
    EXPECT_EQ(recording.CreateRecordCell(nullptr, point, nullptr, 0, 100), 0);
    EXPECT_EQ(recording.TransferToCell(nullptr, velocity, nullptr, 0, 100), 0);
    // A database that refuses the new cell: nothing is shown, and the point keeps its children.
    const uint64_t children = point->GetChildCount();
    // Closing the database makes the store of a new cell fail. This has to stay at the end of the
    // test, since nothing after it can use the open plant.
    walk.Plant().Db().Close();
    RecordingTreeSink refused;
    EXPECT_EQ(recording.CreateRecordCell(&refused, point, nullptr, 0, 100), 0);
    CZemo4InstrumentBalancing balancing(&walk.Instrument(), QStringLiteral("rotor.bal"));
    // A balancing cell is shown even when its file cannot be read, as the next test checks. An
    // empty list here therefore shows that the refusal came from storing the cell, before the
    // window was told.
    EXPECT_FALSE(balancing.CreateBalancingCell(&refused, point));
    EXPECT_TRUE(refused.added.empty());
    EXPECT_EQ(point->GetChildCount(), children);
}

// Fixes the order of work: the cell is stored and shown first and the file is opened afterwards. A
// file that cannot be opened gives false and an error box, but the cell made for it stays, without
// files.
TEST_F(ZemoTransfers, BalancingFilesThatCannotBeReadLeaveTheEmptyCell) {
    // Takes the place of the user interface and collects the message boxes, so it has to exist
    // before the call that raises one.
    k350test::ScriptedInstrumentUi ui;
    const QString balancer = walk.DrivePath() + QStringLiteral("/Zemo4balancer");
    QDir().mkpath(balancer);
    // Version 9 is refused by the balancing library with code 3.
    {
        // The inner block closes the file, so its bytes are on the drive before the balancing
        // library opens it.
        QFile file(balancer + QStringLiteral("/rotor.bal"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const uint32_t version = 9;
        file.write(reinterpret_cast<const char*>(&version), 4);
        file.write(QByteArray(400, '\0'));
    }
    CZemo4InstrumentBalancing refused(&walk.Instrument(), QStringLiteral("rotor.bal"));
    RecordingTreeSink tree;
    EXPECT_FALSE(refused.CreateBalancingCell(&tree, point));
    const auto boxes = ui.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text,
              QStringLiteral("Eror opening file %1 (3)").arg(balancer + QStringLiteral("/rotor.bal")));
    EXPECT_EQ(boxes[0].caption, QStringLiteral("Error"));
    // One cell was added although the call returned false: the result speaks for the file, not for
    // the cell.
    ASSERT_EQ(tree.added.size(), 1u);
    auto db = walk.Plant().OpenAgain();
    CDataCell* stored = db->FindCell(dynamic_cast<CDataCell*>(tree.added[0])->GetId());
    ASSERT_NE(stored, nullptr);
    EXPECT_TRUE(stored->IsBalancing());
    EXPECT_EQ(stored->GetName(), QStringLiteral("rotor.bal"));
    std::vector<BalancingFileInfo> files;
    dynamic_cast<CDataCellBalancing*>(stored)->GetBalancingFiles(files);
    EXPECT_TRUE(files.empty());
    // Without a window nothing is made.
    EXPECT_FALSE(refused.CreateBalancingCell(nullptr, point));
}

// Uses two files that the balancing library can both open. The short one must come back from the
// database byte for byte. The long one passes the opening and fails when it is read for storing,
// which gives another message than a refused version does.
TEST_F(ZemoTransfers, ABalancingFileIsStoredWholeUnlessItIsTooLong) {
    k350test::ScriptedInstrumentUi ui;
    const QString balancer = walk.DrivePath() + QStringLiteral("/Zemo4balancer");
    QDir().mkpath(balancer);
    // A one-plane project of version 5 as the balancer writes it.
    k220::BalancingData data;
    data.bal5 = 25.0;
    analysertest::Bytes image;
    image.u32(5).raw(analysertest::BalancingDataBlock(data)).u32(5).u8(0);
    for (int i = 0; i < 2; ++i)
        image.raw(analysertest::BalancingRunBlock(k220::BalancingRun{}));
    // The same project whose last run's block reaches over a sparse tail beyond the reading limit.
    constexpr qint64 kLong = 100000001;
    QByteArray longImage = image.b;
    QByteArray lastRun = analysertest::BalancingRunBlock(k220::BalancingRun{});
    // The length counts from the start of the block, so it must be taken before the block is
    // appended. If the image had 1000 bytes, the length would be 100000001 - 1000 = 99999001, and
    // the block would end exactly at the end of the file.
    const uint32_t lastLength = uint32_t(kLong - longImage.size());
    // The block begins with its own length in four bytes, and only these are replaced.
    std::memcpy(lastRun.data(), &lastLength, 4);
    longImage += lastRun;
    for (const auto& [name, bytes] : {std::pair{"good.bal", image.b}, std::pair{"long.bal", longImage}}) {
        QFile file(balancer + u'/' + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // Extends the file to its full length without writing a hundred million bytes. It comes after
    // the loop has closed the file, so the written part is complete.
    ASSERT_TRUE(QFile::resize(balancer + QStringLiteral("/long.bal"), kLong));
    {
        // Proves that the library itself accepts the long file. Without this check the failure
        // below could be a refused opening and not the reading limit.
        k220::ProjectBalancer loads;
        ASSERT_EQ(loads.Open(balancer, QStringLiteral("long.bal")), 0);
    }

    CZemo4InstrumentBalancing good(&walk.Instrument(), QStringLiteral("good.bal"));
    RecordingTreeSink tree;
    point->SetAuxIntB(1); // expanded: the cell is only added
    ASSERT_TRUE(good.CreateBalancingCell(&tree, point));
    EXPECT_TRUE(ui.Boxes().empty());
    EXPECT_TRUE(tree.expanded.empty());
    ASSERT_EQ(tree.added.size(), 1u);
    auto db = walk.Plant().OpenAgain();
    auto* stored = dynamic_cast<CDataCellBalancing*>(db->FindCell(dynamic_cast<CDataCell*>(tree.added[0])->GetId()));
    ASSERT_NE(stored, nullptr);
    std::vector<BalancingFileInfo> files;
    ASSERT_TRUE(stored->GetBalancingFiles(files));
    ASSERT_EQ(files.size(), 1u);
    uint8_t* bytes = nullptr;
    int size = 0;
    // Hands over an array made with new[], which the caller has to release with delete[] once the
    // bytes are compared.
    ASSERT_TRUE(stored->ReadBalancingFile(files[0].Id, bytes, size));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(bytes), size), image.b);
    delete[] bytes;

    CZemo4InstrumentBalancing tooLong(&walk.Instrument(), QStringLiteral("long.bal"));
    EXPECT_FALSE(tooLong.CreateBalancingCell(&tree, point));
    const auto boxes = ui.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    const QString prefix =
        QStringLiteral("Eror reading file %1 (").arg(balancer + QStringLiteral("/long.bal"));
    // The code between the brackets is not fixed, only that there is one: a one-character code
    // makes the text two characters longer than the prefix, while empty brackets would make it one
    // longer and fail.
    EXPECT_TRUE(boxes[0].text.startsWith(prefix) && boxes[0].text.endsWith(u')') &&
                boxes[0].text.size() > prefix.size() + 1)
        << boxes[0].text.toStdString();
    // The first cell is from the good file and the second from the long one, which was added
    // before its file failed.
    EXPECT_EQ(tree.added.size(), 2u);
}

// An orbit's point of two channels takes its two sensors from the measurement's channel records
// when neither is chosen yet; any other point, or a second transfer, leaves the sensors alone.
TEST_F(ZemoTransfers, AnOrbitGivesATwoChannelPointItsSensorsOnce) {
    // The orbit's inputs at positions 2 and 3, with no sensor chosen there.
    const auto freePositions = [&](CBranch* p, int first) {
        // Reads the whole block, changes the entries from index 1 on and writes it back, so the
        // entry at index 0 keeps what it had. With first = 1, index 1 gets channel 1 and index 2
        // gets channel 2.
        ChannelSensorRec block[kChannelSensorCount];
        ASSERT_TRUE(p->GetChannelSensors(block, false));
        for (int k = 1; k < kChannelSensorCount; ++k) {
            block[k].Channel = first + k - 1;
            block[k].SensorId = 0;
        }
        ASSERT_TRUE(p->SetChannelSensors(block, false));
    };
    const auto orbitCell = [&](CBranch* p, const QString& name, int position) {
        return walk.Plant().AddCell(p, 12, name, [&](CDataCell* c) {
            c->SetUnit(k220::UnitMicrometre);
            c->SetViewUnit(k220::UnitMicrometre);
            MeasParamBlock block{};
            // The block is read first so that writing it back changes the two positions and
            // nothing else.
            c->GetMeasParamBlock(block);
            // Two neighbouring positions, stored as 32-bit numbers from byte 4: position 2 gives 2
            // and 3.
            const int32_t positions[2] = {position, position + 1};
            std::memcpy(block.data() + 4, positions, sizeof positions);
            c->SetMeasParamBlock(block);
        });
    };
    // The shaft is the one point here of the two-channel kind. The housing and the plain point get
    // orbit cells too, so that the test can show that they receive the record but no sensors.
    CBranch* shaft = walk.Point(machine, QStringLiteral("Shaft"), BRANCH_POINT_2D);
    CBranch* housing = walk.Point(machine, QStringLiteral("Housing"), BRANCH_POINT_3D);
    for (CBranch* p : {shaft, housing, point})
        freePositions(p, 1);
    CDataCell* orbit = orbitCell(shaft, QStringLiteral("Orbit"), 2);
    CDataCell* spatial = orbitCell(housing, QStringLiteral("Spatial"), 4);
    CDataCell* flat = orbitCell(point, QStringLiteral("Flat"), 1);
    ASSERT_TRUE(orbit && spatial && flat);
    // Only the shaft's cell is on the route. The other two cells are later given the same item
    // directly, so all three transfers work from one data file.
    ASSERT_TRUE(walk.WriteRoute(QStringLiteral("Orbits"), {orbit}) && walk.WriteInfo());

    // Each channel record of the entry: sensitivity, mounting angle (its range) and unit.
    struct Channel {
        float sensitivity, range;
        k220::PhysicalUnit unit;
    };
    // Writes one orbit entry of three samples at the given time, with one channel record for each
    // element of the list. The callback gives false if the writer is not an orbit buffer.
    const auto measure = [&](double ms, const std::vector<Channel>& channels) {
        return walk.Measure(orbit, {{ms, 25.0}}, [&](k220::DataBuffer& writer, const walkedtest::WalkedEntry&,
                                                      uint32_t& count) {
            auto* buffer = dynamic_cast<k220::DataBufferOrbit*>(&writer);
            if (!buffer)
                return false;
            // The count goes back to the caller through the reference and also sizes the sample
            // arrays, so it is set before the samples are allocated and filled.
            count = 3;
            buffer->AllocateSamples(count);
            for (uint32_t s = 0; s < count; ++s) {
                buffer->x[s] = double(s);
                buffer->y[s] = -double(s);
                buffer->flags[s] = 0;
            }
            writer.unitLists.channelSetups.resize(channels.size());
            for (size_t c = 0; c < channels.size(); ++c) {
                writer.unitLists.channelSetups[c].sensitivity = channels[c].sensitivity;
                writer.unitLists.channelSetups[c].range = channels[c].range;
                writer.unitLists.channelSetups[c].unit = channels[c].unit;
            }
            return true;
        });
    };
    ASSERT_TRUE(measure(0, {{8.0f, 45.0f, k220::UnitMicrometre}, {7.5f, 135.0f, k220::UnitMPerS}}));
    // The project from SetUp was read from the other route and has no item for the orbit, so the
    // new route has to be read before the lookup.
    project = walk.ReadProject();
    ASSERT_TRUE(project->ReadTree());
    CZemo4RouteItem* item = Item(orbit);
    ASSERT_NE(item, nullptr);
    uint8_t inputs[2] = {};
    ASSERT_TRUE(k220::GetSetupInputChannel(item->Setup().body.measurement.params, inputs[0]));
    ASSERT_TRUE(k220::GetSetupSecondInputChannel(item->Setup().body.measurement.params, inputs[1]));
    // The two inputs have to differ, or the checks below could not tell whether the sensors were
    // written in the wrong order.
    ASSERT_NE(inputs[0], inputs[1]);

    CZemo4ProInstrument& zemo = walk.Instrument();
    EXPECT_EQ(zemo.TransferOrbit(item, orbit, messages, nullptr, 0, 100), 1);
    EXPECT_TRUE(messages.empty()) << Texts(messages).join(u'\n').toStdString();
    // The other points' cells take the same records, not the sensors.
    EXPECT_EQ(zemo.TransferOrbit(item, spatial, messages, nullptr, 0, 100), 1);
    EXPECT_EQ(zemo.TransferOrbit(item, flat, messages, nullptr, 0, 100), 1);
    EXPECT_TRUE(messages.empty()) << Texts(messages).join(u'\n').toStdString();

    // The sensors of a branch and the record count of a cell, read from the reopened file.
    const auto sensors = [&](const CBranch* p) {
        // An empty result means that the file, the branch or its sensors could not be read;
        // callers catch this by checking the size first. The branch is found by name, because
        // reopening gives new objects.
        std::vector<ChannelSensorRec> out(kChannelSensorCount);
        auto db = walk.Plant().OpenAgain();
        auto* again = db ? dynamic_cast<CBranch*>(routetest::FindByName(db->GetTreeRoot(), p->GetName())) : nullptr;
        if (!again || !again->GetChannelSensors(out.data(), true))
            out.clear();
        return out;
    };
    // Gives -1 when the cell or its index cannot be read, so that a failure is not mistaken for a
    // cell with no records.
    const auto recordCount = [&](const CDataCell* cell) {
        auto db = walk.Plant().OpenAgain();
        CDataCell* again = db ? db->FindCell(cell->GetId()) : nullptr;
        std::unique_ptr<DynRecordIndexEntry[]> index;
        uint64_t count = 0;
        if (!again || !again->AsDynamic() || !again->AsDynamic()->GetRecordIndexByTime(index, count))
            return -1;
        return int(count);
    };
    const auto expectWritten = [&](const std::vector<ChannelSensorRec>& block) {
        ASSERT_EQ(block.size(), size_t(kChannelSensorCount));
        const struct {
            int position;
            uint8_t input;
            double sensitivity, angle;
            k220::PhysicalUnit unit;
        } expected[] = {{2, inputs[0], 8.0, 45.0, k220::UnitMicrometre}, {3, inputs[1], 7.5, 135.0, k220::UnitMPerS}};
        for (const auto& e : expected) {
            // Positions count from 1 and the array from 0, so position 2 is at index 1 and
            // position 3 at index 2.
            const ChannelSensorRec& s = block[size_t(e.position - 1)];
            EXPECT_EQ(s.Channel, e.input) << e.position;
            // The free positions had 0 here. The transfer writes -1 together with the values taken
            // from the channel record.
            EXPECT_EQ(s.SensorId, -1) << e.position;
            // Exact comparison is possible because 8.0, 7.5 and the angles have no rounding error
            // when a float becomes a double.
            EXPECT_DOUBLE_EQ(s.Sensor.K, e.sensitivity) << e.position;
            EXPECT_EQ(s.Sensor.Q, DBL_MAX) << e.position;
            EXPECT_DOUBLE_EQ(s.Angle, e.angle) << e.position;
            EXPECT_EQ(std::memcmp(&s.Sensor.Unit, &e.unit, sizeof e.unit), 0) << e.position;
        }
    };
    expectWritten(sensors(shaft));
    // These points took the same data file, so unchanged ids and angles show that the kind of the
    // point decides, not the measurement.
    for (const CBranch* p : {housing, point}) {
        const auto block = sensors(p);
        ASSERT_EQ(block.size(), size_t(kChannelSensorCount));
        for (int k = 1; k < kChannelSensorCount; ++k) {
            EXPECT_EQ(block[size_t(k)].SensorId, 0) << p->GetName().toStdString() << k;
            EXPECT_EQ(block[size_t(k)].Angle, DBL_MAX) << p->GetName().toStdString() << k;
        }
    }
    for (const CDataCell* cell : {orbit, spatial, flat})
        EXPECT_EQ(recordCount(cell), 1) << cell->GetName().toStdString();

    // A later orbit with other channel records: its record is stored, the sensors stay.
    ASSERT_TRUE(measure(1000, {{2.0f, 90.0f, k220::UnitG}, {3.0f, 180.0f, k220::UnitG}}));
    project = walk.ReadProject();
    ASSERT_TRUE(project->ReadTree());
    EXPECT_EQ(zemo.TransferOrbit(Item(orbit), orbit, messages, nullptr, 0, 100), 1);
    // The file now holds the entries at 0 and 1000. A count of 2, not 3, shows that the first
    // entry was not stored again.
    EXPECT_EQ(recordCount(orbit), 2);
    // Still expects 8.0 and 7.5, not the 2.0 and 3.0 of the later measurement: positions that are
    // already filled are left alone.
    expectWritten(sensors(shaft));
}

// The data file that the has-data test loaded serves the copy of the same step only: outside
// the step every load reads the file as it is then.
TEST_F(ZemoTransfers, AProbedDataFileIsKeptForItsStepOnly) {
    ASSERT_TRUE(walk.Measure(velocity, {{0, 25.0, 0, 2.0}}));
    // Takes ownership of the loaded buffer and frees it after counting, so each load in this test
    // gets a buffer of its own. A null buffer gives -1.
    const auto records = [](k220::DataBuffer* loaded) {
        const std::unique_ptr<k220::DataBuffer> buffer(loaded);
        return buffer ? int(buffer->RecordCount()) : -1;
    };
    CZemo4RouteItem* item = Item(velocity);
    ASSERT_NE(item, nullptr);
    // Opens the step. From here the has-data test keeps the buffer it loads, and the next load
    // hands that buffer out.
    item->KeepProbedBuffer(true);
    ASSERT_TRUE(item->HasMeasuredData());
    // A later entry does not reach the buffer already loaded.
    ASSERT_TRUE(walk.Measure(velocity, {{1000, 25.0, 0, 3.0}}));
    EXPECT_EQ(records(item->LoadDataBuffer()), 1);
    // The kept buffer serves one load. This second load is still inside the step but reads the
    // file again and finds both entries.
    EXPECT_EQ(records(item->LoadDataBuffer()), 2);
    item->KeepProbedBuffer(false);

    // Dropped when the step ends without a load, and never kept outside a step.
    project = walk.ReadProject();
    ASSERT_TRUE(project->ReadTree());
    item = Item(velocity);
    item->KeepProbedBuffer(true);
    ASSERT_TRUE(item->HasMeasuredData());
    // Ending the step drops the buffer that no load has fetched. Otherwise the load below would
    // give the 2 entries of the probe and not the 3 now in the file.
    item->KeepProbedBuffer(false);
    ASSERT_TRUE(walk.Measure(velocity, {{2000, 25.0, 0, 4.0}}));
    EXPECT_EQ(records(item->LoadDataBuffer()), 3);
    project = walk.ReadProject();
    ASSERT_TRUE(project->ReadTree());
    item = Item(velocity);
    ASSERT_TRUE(item->HasMeasuredData());
    ASSERT_TRUE(walk.Measure(velocity, {{3000, 25.0, 0, 5.0}}));
    // No step was opened for this item, so the has-data test kept no buffer, and the load sees all
    // four entries, from 0 to 3000.
    EXPECT_EQ(records(item->LoadDataBuffer()), 4);
}

// The route window paints its rows by the has-data test on the GUI thread while a store or a
// download step asks the same items on its worker: both get the answer, and the buffer that the
// worker's step probed stays the worker's.
TEST_F(ZemoTransfers, TheHasDataTestAndTheProbedBufferHoldAcrossThreads) {
    ASSERT_TRUE(walk.Measure(velocity, {{0, 25.0, 0, 2.0}}));
    int disagreed = 0;
    // A fresh project for each round, since an item keeps what it found and only its first
    // question does the real work. Many rounds give the two threads many chances to meet in it.
    for (int round = 0; round < 200; ++round) {
        project = walk.ReadProject();
        ASSERT_TRUE(project->ReadTree());
        CZemo4RouteItem* item = Item(velocity);
        ASSERT_NE(item, nullptr);
        // A small starting gate: each thread takes one off and spins until the count is 0, so both
        // ask at nearly the same moment.
        std::atomic<int> waiting{2};
        bool answers[2] = {false, false};
        const auto ask = [&](int k) {
            --waiting;
            while (waiting.load() > 0) {
            }
            // Each thread writes its own element, and the results are read only after the join, so
            // they need no lock.
            answers[k] = item->HasMeasuredData();
        };
        std::thread other(ask, 1);
        ask(0);
        other.join();
        disagreed += answers[0] && answers[1] ? 0 : 1;
    }
    EXPECT_EQ(disagreed, 0);

    const auto records = [](k220::DataBuffer* loaded) {
        const std::unique_ptr<k220::DataBuffer> buffer(loaded);
        return buffer ? int(buffer->RecordCount()) : -1;
    };
    project = walk.ReadProject();
    ASSERT_TRUE(project->ReadTree());
    CZemo4RouteItem* item = Item(velocity);
    ASSERT_NE(item, nullptr);
    int workerRecords = -1;
    // The two flags fix the order: the worker probes, the main thread adds an entry and loads, and
    // only then does the worker load.
    std::atomic<bool> probed{false}, measured{false};
    std::thread worker([&] {
        // The step is opened, used and closed on the worker, because the kept buffer belongs to
        // the thread that probed it.
        item->KeepProbedBuffer(true);
        item->HasMeasuredData();
        probed = true;
        while (!measured.load()) {
        }
        workerRecords = records(item->LoadDataBuffer());
        item->KeepProbedBuffer(false);
    });
    while (!probed.load()) {
    }
    // A later entry: the other thread reads the file as it is now, the worker's step its probe.
    ASSERT_TRUE(walk.Measure(velocity, {{1000, 25.0, 0, 3.0}}));
    // This load runs while the worker's step is still open. It must read the file with both
    // entries and leave the worker's buffer where it is.
    EXPECT_EQ(records(item->LoadDataBuffer()), 2);
    measured = true;
    worker.join();
    // Read after the join, so a plain int is enough. The worker gets the buffer from its probe,
    // taken when the file had one entry.
    EXPECT_EQ(workerRecords, 1);
}

} // namespace
