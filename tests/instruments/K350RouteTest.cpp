// The K350 route: filling it from cells, its memory image, the send check and the send itself.
#include "instruments/k350/K350Instrument.h"
#include "instruments/k350/K350MeasTypes.h"
#include "instruments/k350/K350Route.h"

#include "core/ProgramFolders.h"
#include "core/ProgramTime.h"
#include "database/DbList.h"
#include "database/DbRecords.h"
#include "database/I_Db.h"
#include "model/tree/MeasValue.h"
#include "platform/PrivateProfile.h"
#include "support/SmallFileSystem.h"
#include "tests/instruments/support/K350Images.h"
#include "tests/instruments/support/RoutePlant.h"
#include "tests/instruments/support/ScriptedInstrumentUi.h"
#include "tests/instruments/support/SimK350.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>

#include <gtest/gtest.h>

using k350test::Be16;
using k350test::Be32;
using k350test::DecodeImage;
using k350test::ImageRecord;
using routetest::RoutePlant;

namespace {

// The types in the order of the image, so that a test can compare the whole layout at once.
std::vector<uint8_t> TypesOf(const std::vector<ImageRecord>& records) {
    std::vector<uint8_t> types;
    for (const ImageRecord& r : records)
        types.push_back(r.type);
    return types;
}

// A text field may fill its whole width, so the search for the ending zero stops after n bytes.
std::string Text(const uint8_t* bytes, size_t n) {
    return std::string(reinterpret_cast<const char*>(bytes), strnlen(reinterpret_cast<const char*>(bytes), n));
}

// A plant with a machine of two points and their cells, a K350 and its route.
class K350RouteTest : public ::testing::Test {
protected:
    // Builds the smallest plant the tests need: one machine, a point with an overall and a
    // spectrum cell, and a second point left without cells. The database list is a setting of the
    // whole program through which routes find their cells again, so it has to be in place before a
    // route is made.
    void SetUp() override {
        ASSERT_TRUE(plant.IsOpen());
        plant.GiveTo(list);
        SetProgramDbList(&list);
        machine = plant.AddMachine(QStringLiteral("Pump 3"));
        p1 = plant.AddPoint(machine, QStringLiteral("Drive end"));
        p2 = plant.AddPoint(machine, QStringLiteral("Free end"));
        // Unit, band and detection together decide which of the collector's measurements the cell
        // becomes; here it is Vel_RMS. Another cell with the same settings falls on the same
        // measurement.
        vel = plant.AddCell(p1, 1, QStringLiteral("Vel"), [](CDataCell* c) {
            c->SetUnit(k220::UnitMmPerS);
            c->SetFreqMin(10);
            c->SetFreqMax(1000);
            c->SetDetectType(1);
        });
        spec = plant.AddCell(p1, 7, QStringLiteral("Spectrum"), [](CDataCell* c) {
            c->SetUnit(k220::UnitG);
            c->SetLines(800);
        });
    }
    // The list is a member, so the program's pointer to it is cleared before the fixture is
    // destroyed.
    void TearDown() override { SetProgramDbList(nullptr); }
    // The route of the first point's two cells and its image.
    void ImageOfBothCells(CK350Route& route, std::vector<uint8_t>& image, uint32_t& estimate) {
        I_TreeItem* item = nullptr;
        ASSERT_TRUE(route.AddCell(vel, item, nullptr));
        ASSERT_TRUE(route.AddCell(spec, item, nullptr));
        route.BuildImage(image, estimate);
    }
    // The first point's two cells in the route, each with one measured value at the time: an
    // overall of 4.5 and a spectrum of 800 lines.
    void MeasureBothCells(CK350Route& route, const FILETIME& at) {
        I_TreeItem* item = nullptr;
        ASSERT_TRUE(route.AddCell(vel, item, nullptr));
        auto* overall = new CK350StaticValue;
        overall->value = 4.5;
        overall->time = at;
        // AddCell leaves the measurement it made in item, so each value has to be added before the
        // next AddCell moves item on.
        static_cast<CK350Meas*>(item)->AddValue(overall);
        ASSERT_TRUE(route.AddCell(spec, item, nullptr));
        auto* spectrum = new CK350SpecValue;
        spectrum->df = 1.0f;
        spectrum->time = at;
        // As many lines as the cell was set up for.
        spectrum->lines.assign(800, LineRecord{2.0f, 10.0f, 0});
        static_cast<CK350Meas*>(item)->AddValue(spectrum);
    }

    // The order of the members matters: the plant keeps its file in the folder, so the folder is
    // made before it and removed after it.
    testsupport::TempFolder folder;
    RoutePlant plant{folder.path()};
    CDbList list{nullptr};
    // No test of this fixture connects it; a route needs an instrument to be made for.
    CK350Instrument k350;
    CBranch* machine = nullptr;
    CBranch* p1 = nullptr;
    CBranch* p2 = nullptr;
    CDataCell* vel = nullptr;
    CDataCell* spec = nullptr;
};

} // namespace

TEST_F(K350RouteTest, CellsOfOnePointMakeOneMachineAndOnePoint) {
    CK350Route route(&k350, false, QString());
    EXPECT_EQ(route.GetName(), QStringLiteral("Route"));
    I_TreeItem* item = nullptr;
    ASSERT_TRUE(route.AddCell(vel, item, nullptr)) << route.GetResults().size();
    ASSERT_TRUE(route.AddCell(spec, item, nullptr));
    ASSERT_EQ(route.machines.size(), 1u);
    ASSERT_EQ(route.machines[0]->points.size(), 1u);
    CK350MeasPoint& point = *route.machines[0]->points[0];
    ASSERT_EQ(point.active.size(), 2u);
    // The second cell joins the machine and the point made for the first, and item is left at the
    // measurement added last.
    EXPECT_EQ(point.active[1].get(), item);
    EXPECT_EQ(point.active[0]->dbCellId, vel->GetId());
    // The key is the hash of the database's name. Storing uses it to find the database in the
    // program's list, so a key that matches none makes the store fail.
    EXPECT_EQ(point.active[0]->dbKey, static_cast<int32_t>(plant.Db().GetNameHash()));
    EXPECT_EQ(route.machines[0]->GetLink(), machine);
    EXPECT_EQ(point.GetName(), QStringLiteral("Drive end"));

    // The same type again.
    CDataCell* vel2 = plant.AddCell(p1, 1, QStringLiteral("Vel 2"), [](CDataCell* c) {
        c->SetUnit(k220::UnitMmPerS);
        c->SetFreqMin(10);
        c->SetFreqMax(1000);
        c->SetDetectType(1);
    });
    EXPECT_FALSE(route.AddCell(vel2, item, nullptr));
    ASSERT_EQ(route.GetResults().size(), 1u);
    EXPECT_EQ(route.GetResults()[0].text, QStringLiteral("meas type Vel is measured already"));
    EXPECT_EQ(route.GetResults()[0].level, ROUTE_RESULT_ERROR);
    // The refused cell leaves the point as it was.
    EXPECT_EQ(point.active.size(), 2u);

    // A cell the collector cannot take, on a new point: the point is not kept.
    CDataCell* text = plant.AddCell(p2, 25, QStringLiteral("Notes"));
    EXPECT_FALSE(route.AddCell(text, item, nullptr));
    EXPECT_EQ(route.GetResults().back().text, QStringLiteral("not valid K350 Corrin M measurement"));
    // The point was needed only for the refused cell, so it is taken out again and does not go
    // into the image empty.
    EXPECT_EQ(route.machines[0]->points.size(), 1u);
    // Speed is never taken in a route.
    CDataCell* speed = plant.AddCell(p2, 6, QStringLiteral("Speed"), [](CDataCell* c) { c->SetUnit(k220::UnitHz); });
    EXPECT_FALSE(route.AddCell(speed, item, nullptr));
    EXPECT_EQ(route.GetResults().back().text, QStringLiteral("can't use measurement in K350 Corrin M route"));
}

TEST_F(K350RouteTest, StoppedMachinesAndLongNames) {
    CBranch* stopped = plant.AddMachine(QStringLiteral("Stopped"));
    // A stopped machine is refused like a wrong cell, but it is reported as a warning and not as
    // an error.
    stopped->SetRunning(false);
    CDataCell* cell = plant.AddCell(plant.AddPoint(stopped, QStringLiteral("P")), 24, QStringLiteral("T"),
                                    [](CDataCell* c) { c->SetUnit(k220::UnitCelsius); });
    CK350Route route(&k350, false, QStringLiteral("R"));
    I_TreeItem* item = nullptr;
    EXPECT_FALSE(route.AddCell(cell, item, nullptr));
    ASSERT_EQ(route.GetResults().size(), 1u);
    EXPECT_EQ(route.GetResults()[0].level, ROUTE_RESULT_WARNING);
    EXPECT_EQ(route.GetResults()[0].text, QStringLiteral("machine not running"));

    // 60 characters, more than the 48-byte name field holds, with a "/" that the folding widens to
    // " / ".
    const QString longName = QString(30, u'M') + QStringLiteral("/") + QString(29, u'N');
    CBranch* big = plant.AddMachine(longName);
    CDataCell* t = plant.AddCell(plant.AddPoint(big, QString(20, u'P')), 24, QStringLiteral("T"),
                                 [](CDataCell* c) { c->SetUnit(k220::UnitCelsius); });
    ASSERT_TRUE(route.AddCell(t, item, nullptr));
    // The path is limited to 47 characters and then folded into a field of 48, whose last byte is
    // the ending zero. The machine keeps the folded text, so its name is the same before sending
    // and after reading back.
    const QString expected = K350TextRoundTrip(BuildRoutePathText(big, plant.Root(), 47), 48);
    EXPECT_EQ(route.machines[0]->name, expected);
    EXPECT_EQ(route.machines[0]->name.size(), 47);
    // A point's field has 16 bytes: of 20 characters 15 are kept.
    EXPECT_EQ(route.machines[0]->points[0]->GetName(), QString(15, u'P'));
}

TEST(K350Text, NamesFoldIntoTheCollectorsCharacters) {
    struct Case {
        QString text;
        int width;
        std::string expected;
    };
    // The width counts the ending zero, so 16 leaves 15 characters. In "ab/cd" the slash grows to
    // " / ", which makes seven characters, and a width of 6 keeps the first five.
    const Case cases[] = {
        {QStringLiteral("a/b"), 16, "a / b"},
        {QString(QChar(0x00C8)) + QChar(0x017D) + QChar(0x017E) + QChar(0x010C), 16, "CZz_"},
        {QStringLiteral("ab/cd"), 6, "ab / "}, // the cut comes after the replacement
        {QString(20, u'x'), 16, std::string(15, 'x')},
        {QStringLiteral("\u00e1\u00e9\u00ed\u0161"), 16, "aeis"},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> field = K350FoldText(c.text, c.width);
        // The field has its full width however short the text is, because records are made of
        // fixed fields.
        ASSERT_EQ(field.size(), size_t(c.width));
        EXPECT_EQ(Text(field.data(), field.size()), c.expected);
        EXPECT_EQ(field.back(), 0);
        EXPECT_EQ(K350TextRoundTrip(c.text, c.width), QString::fromStdString(c.expected));
    }
    // 47 characters fill the field to its last usable byte; none may be lost to an early cut.
    const std::vector<uint8_t> full = K350FoldText(QString(47, u'm'), 48);
    EXPECT_EQ(Text(full.data(), 48), std::string(47, 'm'));
}

TEST_F(K350RouteTest, OneMachineAndPointFillOnePage) {
    CK350Route route(&k350, false, QStringLiteral("Weekly"));
    std::vector<uint8_t> image;
    uint32_t estimate = 0;
    ASSERT_NO_FATAL_FAILURE(ImageOfBothCells(route, image, estimate));
    // The image grows by whole pages of 16 records of 32 bytes, so six records still take 512
    // bytes.
    ASSERT_EQ(image.size(), 512u);
    const std::vector<ImageRecord> records = DecodeImage(image);
    // The page header and the route come first, then the machine with its name, then the point
    // with its mask. A machine and a point take two records each.
    EXPECT_EQ(TypesOf(records), (std::vector<uint8_t>{0x10, 0x78, 0x88, 0xC8, 0x89, 0xC9}));
    // Byte 6 of a page header counts the records used in that page, the header included.
    EXPECT_EQ(image[6], 6);
    EXPECT_EQ(Be32(image.data()), 0);
    EXPECT_EQ(Text(records[1].bytes + 2, 30), "Weekly");
    const uint8_t* m = records[2].bytes;
    // The links to the machines before and after are distances in records, and 0 means there is
    // none.
    EXPECT_EQ(Be16(m + 4), 0);
    EXPECT_EQ(Be16(m + 6), 0);
    EXPECT_EQ(Be32(m + 8), static_cast<int32_t>(plant.Db().GetNameHash()));
    EXPECT_EQ(Be32(m + 12), machine->GetId());
    EXPECT_EQ(Text(m + 16, 16), "Pump 3");
    const uint8_t* p = records[4].bytes;
    EXPECT_EQ(p[0], 1);
    // The way back to the machine, also in records: the point is record 4 and its machine record
    // 2.
    EXPECT_EQ(Be16(p + 2), -2);
    EXPECT_EQ(Be32(p + 8), p1->GetId());
    EXPECT_EQ(Text(p + 16, 16), "Drive end");
    // The mask: Vel_RMS byte 0 bit 1, Acc_FFT of 800 lines byte 3 with 34.
    const uint8_t* mask = records[5].bytes;
    EXPECT_EQ(mask[0], 1);
    EXPECT_EQ(mask[3], 34);
    // Codes 0 and 4 of one point: 160 + 4224, plus the 480/32 correction.
    const uint32_t e = 160 + 4224;
    // The division drops the remainder: e is 4384, 4384 / 480 gives 9, and 9 x 32 = 288 makes
    // 4672.
    EXPECT_EQ(estimate, e + (e / 480) * 32);
}

TEST_F(K350RouteTest, RecordSixteenStartsPageOneAndMachinesPointAtEachOther) {
    CK350Route route(&k350, false, QStringLiteral("R"));
    for (int i = 0; i < 2; ++i) {
        auto m = std::make_unique<CK350Machine>(&k350);
        m->name = QStringLiteral("M%1").arg(i);
        // The point keeps a plain pointer to its machine. It stays valid when the unique_ptr is
        // moved into the route, because the machine itself does not move.
        for (int j = 0; j < 4; ++j)
            m->points.push_back(std::make_unique<CK350MeasPoint>(QStringLiteral("P%1").arg(j), m.get(), 1));
        route.machines.push_back(std::move(m));
    }
    std::vector<uint8_t> image;
    uint32_t estimate = 0;
    route.BuildImage(image, estimate);
    // No point has an active measurement, so no data are expected however large the route is.
    EXPECT_EQ(estimate, 0u);
    // A page header, the route and two machines of 10 records make 22; the header of page 1 makes
    // 23, or 736 bytes, which are rounded up to two pages.
    ASSERT_EQ(image.size(), 1024u);
    const std::vector<ImageRecord> records = DecodeImage(image);
    // 0 page, 1 route, 2 machine, 3 name, 4..11 points, 12 machine, 13 name, 14,15 point, 16 page 1.
    ASSERT_GE(records.size(), 17u);
    EXPECT_EQ(records[16].type, 0x10);
    EXPECT_EQ(records[16].bytes, image.data() + 512);
    EXPECT_EQ(Be32(records[16].bytes), 1);
    EXPECT_EQ(Be16(records[2].bytes + 4), 0);
    // The first machine is record 2 and the second record 12, so the link forward is 10 and the
    // link back -10.
    EXPECT_EQ(Be16(records[2].bytes + 6), 10);
    EXPECT_EQ(Be16(records[12].bytes + 4), -10);
    EXPECT_EQ(Be16(records[12].bytes + 6), 0);
    // The last point of the first machine has no next point; the first of the second none before.
    EXPECT_EQ(Be16(records[10].bytes + 6), 0);
    EXPECT_EQ(Be16(records[14].bytes + 4), 0);
    EXPECT_EQ(Be16(records[14].bytes + 2), -2);
    // The second machine's points straddle the page: the one after the page header is 3 records on.
    EXPECT_EQ(Be16(records[14].bytes + 6), 3);

    // Read back: names, ids and order; no signature, no machines.
    CK350Route back(&k350, true, QString());
    EXPECT_TRUE(ReadRouteImage(back, image.data(), image.size()));
    EXPECT_EQ(back.GetName(), QStringLiteral("R"));
    ASSERT_EQ(back.machines.size(), 2u);
    EXPECT_EQ(back.machines[1]->name, QStringLiteral("M1"));
    EXPECT_EQ(back.machines[1]->points.size(), 4u);
    std::vector<uint8_t> unsigned_ = image;
    // Byte 24 belongs to the signature in the first page header. An image without it counts as
    // read, with an empty route as its result, whereas no image at all is a failure.
    unsigned_[24] = 'X';
    CK350Route none(&k350, true, QString());
    EXPECT_TRUE(ReadRouteImage(none, unsigned_.data(), unsigned_.size()));
    EXPECT_TRUE(none.machines.empty());
    EXPECT_FALSE(ReadRouteImage(none, nullptr, 0));
    // A page header claiming 255 records is read as 16.
    std::vector<uint8_t> bad = image;
    bad[6] = 255;
    CK350Route clamped(&k350, true, QString());
    // Only the first page is passed. Both machines begin on it, at records 2 and 12, so both are
    // found.
    EXPECT_TRUE(ReadRouteImage(clamped, bad.data(), 512));
    EXPECT_EQ(clamped.machines.size(), 2u);
}

TEST_F(K350RouteTest, ReadBackPointsTakeTheirCellsMeasurements) {
    CK350Route route(&k350, false, QStringLiteral("R"));
    std::vector<uint8_t> image;
    uint32_t estimate = 0;
    ASSERT_NO_FATAL_FAILURE(ImageOfBothCells(route, image, estimate));
    CK350Route back(&k350, true, QString());
    ASSERT_TRUE(ReadRouteImage(back, image.data(), image.size()));
    ASSERT_EQ(back.machines.size(), 1u);
    // The machine was looked up again in the program's database list by the key and id from its
    // record.
    ASSERT_NE(back.machines[0]->GetLink(), nullptr);
    CK350MeasPoint* point = back.FindPointByDbId(p1->GetId());
    ASSERT_NE(point, nullptr);
    ASSERT_EQ(point->active.size(), 2u);
    // An id above 0 shows that the measurement was tied to a cell of the tree again.
    EXPECT_GT(point->active[0]->dbCellId, 0);
    std::vector<uint8_t> again;
    back.BuildImage(again, estimate);
    // Equal to the last byte: reading loses nothing that writing needs, names and ids included.
    EXPECT_EQ(again, image);
}

// The plant's file, held by another program, is listed as a database on a shared drive that is
// not open yet: the read back of a route of one machine and three points meets the wait of that
// open once, not once for the machine and again for each point.
TEST_F(K350RouteTest, ADatabaseThatWillNotOpenIsWaitedForOnceByTheReadBack) {
    CDataCell* second =
        plant.AddCell(p2, 1, QStringLiteral("Vel 2"), [](CDataCell* c) { c->SetUnit(k220::UnitMmPerS); });
    CBranch* p3 = plant.AddPoint(machine, QStringLiteral("Gearbox"));
    CDataCell* third =
        plant.AddCell(p3, 1, QStringLiteral("Vel 3"), [](CDataCell* c) { c->SetUnit(k220::UnitMmPerS); });
    ASSERT_TRUE(second && third);
    CK350Route route(&k350, false, QStringLiteral("R"));
    I_TreeItem* item = nullptr;
    // One point already has a cell from the fixture; with the two new ones the machine has three
    // points, each with something to look up.
    for (CDataCell* cell : {vel, second, third})
        ASSERT_TRUE(route.AddCell(cell, item, nullptr));
    std::vector<uint8_t> image;
    uint32_t estimate = 0;
    route.BuildImage(image, estimate);

    // The file in the rollback journal, where a holder of its exclusive lock keeps readers out.
    const QString name = plant.Db().GetName();
    // SQLite cannot change the journal mode while another connection has the file open.
    ASSERT_TRUE(plant.Db().Disconnect());
    // The statement answers with the mode now in force, so "delete" proves that the change took
    // place.
    ASSERT_EQ(plant.Sql(QStringLiteral("PRAGMA journal_mode=DELETE;")).trimmed(), QStringLiteral("delete"));
    ASSERT_TRUE(QDir().mkpath(GetDataFolder()));
    const auto iniRemoval = qScopeGuard([] { QFile::remove(GetDbIniPath()); });
    for (const auto& [key, value] : {std::pair{"Type", QStringLiteral("SQLite")},
                                     {"Dbase", name},
                                     {"DbFile", plant.Path()},
                                     {"SharedLocation", QStringLiteral("1")}})
        ASSERT_TRUE(platform::WritePrivateProfileString(name, QString::fromLatin1(key), value, GetDbIniPath(),
                                                        platform::ProfileEncoding::Utf16LE));
    CDbList shared{nullptr};
    auto* db = new DB_SQLite(name, nullptr);
    shared.Add(db);
    ASSERT_TRUE(db->LoadConfig());
    ASSERT_TRUE(db->IsSharedLocation());
    SetProgramDbList(&shared);
    // Guards run in reverse order: first the holder lets go of the file, then the fixture's list
    // is put back while the local one still exists, and last the settings file is removed.
    const auto listBack = qScopeGuard([this] { SetProgramDbList(&list); });
    QProcess holder;
    holder.start(QStringLiteral("sqlite3"), {plant.Path()});
    ASSERT_TRUE(holder.waitForStarted());
    const auto release = qScopeGuard([&holder] {
        holder.write(".quit\n");
        holder.closeWriteChannel();
        holder.waitForFinished(10000);
    });
    // The SELECT comes after the lock statement, so its output tells the test that the statement
    // before it has been dealt with.
    holder.write("BEGIN EXCLUSIVE;\nSELECT 'held';\n");
    QByteArray said;
    // The output may come in pieces. The loop ends when the word is complete or when nothing has
    // come for ten seconds.
    while (!said.contains("held") && holder.waitForReadyRead(10000))
        said += holder.readAllStandardOutput();
    ASSERT_EQ(said.trimmed(), QByteArray("held"));

    // What one open that will not succeed waits.
    QElapsedTimer clock;
    clock.start();
    I_Db* listed = db;
    // The wait is measured on this machine and not assumed, so the bound below follows its speed.
    ASSERT_FALSE(listed->Open(nullptr));
    const qint64 oneOpen = clock.elapsed();
    // If the open failed at once, the comparison of times below would prove nothing.
    ASSERT_GT(oneOpen, 1000);
    // Puts the database back to not open, so that the read back has to meet the wait itself.
    listed->Disconnect();

    clock.restart();
    CK350Route back(&k350, true, QString());
    ASSERT_TRUE(ReadRouteImage(back, image.data(), image.size()));
    const qint64 readBack = clock.elapsed();
    ASSERT_EQ(back.machines.size(), 1u);
    EXPECT_EQ(back.machines[0]->points.size(), 3u);
    // The route is read whole from the image; only the ties to the tree are missing.
    EXPECT_EQ(back.machines[0]->GetLink(), nullptr);
    EXPECT_FALSE(listed->IsReady());
    // Four opens (the machine and three points) before; one now, whatever the machine's load.
    EXPECT_LT(readBack, 2 * oneOpen) << "one open: " << oneOpen << " ms";
}

TEST_F(K350RouteTest, TheSendCheckAsksThroughTheUi) {
    k350test::ScriptedInstrumentUi ui;
    CK350Route empty(&k350, false, QStringLiteral("E"));
    EXPECT_FALSE(empty.ConfirmSend());
    ASSERT_EQ(ui.Boxes().size(), 1u);
    EXPECT_EQ(ui.Boxes()[0].text, QStringLiteral("Route is empty"));
    EXPECT_EQ(ui.Boxes()[0].caption, QStringLiteral("Error"));

    // A route too big for the route memory: 132 pages.
    CK350Route big(&k350, false, QStringLiteral("B"));
    auto m = std::make_unique<CK350Machine>(&k350);
    // 1000 points of two records, the machine's two and the route's one are 2003 records. A page
    // takes 15 besides its header, so 134 pages are needed: 68608 bytes, against 67584 allowed.
    for (int j = 0; j < 1000; ++j) {
        auto* point = new CK350MeasPoint(QStringLiteral("P"), m.get(), 1);
        point->ActivateMeas(point->pool[0].get());
        point->active[0]->dbCellId = 1;
        m->points.emplace_back(point);
    }
    big.machines.push_back(std::move(m));
    EXPECT_FALSE(big.ConfirmSend());
    EXPECT_EQ(ui.Boxes().back().text, QStringLiteral("Route exceeds Corrin memory reserved for route (68608/67584 bytes)"));

    // Data above the collector's memory: asked, and the answer decides.
    CK350Route full(&k350, false, QStringLiteral("F"));
    auto fm = std::make_unique<CK350Machine>(&k350);
    // 980 points make 1963 records, or 131 pages and 67072 bytes, just within the route memory. So
    // the check passes that step and comes to the size of the data.
    for (int j = 0; j < 980; ++j) {
        auto* point = new CK350MeasPoint(QStringLiteral("P"), fm.get(), 1);
        CK350Meas* demod = nullptr;
        for (const auto& meas : point->pool)
            if (meas->GetMeasCode() == 3 && meas->IsSpectrumType())
                demod = meas.get();
        point->ActivateMeas(demod);
        point->active[0]->dbCellId = 1;
        fm->points.emplace_back(point);
    }
    full.machines.push_back(std::move(fm));
    // The answers are used in turn: the first check gets No and refuses, the second gets Yes and
    // lets the same route through.
    ui.boxAnswers = {instrui::kIdNo, instrui::kIdYes};
    EXPECT_FALSE(full.ConfirmSend());
    EXPECT_EQ(ui.Boxes().back().caption, QStringLiteral("Warning"));
    EXPECT_EQ(ui.Boxes().back().style & instrui::kButtonsMask, instrui::kYesNo);
    // 4288 bytes each and the correction: 4,482,368 bytes, 108.6 %.
    EXPECT_TRUE(ui.Boxes().back().text.startsWith(
        QStringLiteral("Measuring all data in this route will probably exceed Corrin memory size (108.6%)")))
        << ui.Boxes().back().text.toStdString();
    EXPECT_TRUE(full.ConfirmSend());
}

// The disk fills after the values were written and before the store's commit (the alarm pass
// lies between): the route is not stored, which the report says, so the collector's memory is
// not taken for saved; with room again the same values are stored whole.
TEST(K350RouteDiskFull, ACommitWithoutRoomIsNoStore) {
    testsupport::TempFolder folder;
    // The small file system is mounted over the folder before the plant makes its file there, so
    // that file shares the 8 MB with the filler.
    testsupport::SmallFileSystem disk(folder.path(), "8m");
    if (!disk.mounted())
        GTEST_SKIP() << "mounting a tmpfs is not permitted here";
    RoutePlant plant{folder.path()};
    CDbList list{nullptr};
    plant.GiveTo(list);
    SetProgramDbList(&list);
    // Declared after the list, so it runs before the list is destroyed.
    const auto unset = qScopeGuard([] { SetProgramDbList(nullptr); });
    CBranch* point = plant.AddPoint(plant.AddMachine(QStringLiteral("Pump")), QStringLiteral("DE"));
    CDataCell* spec = plant.AddCell(point, 7, QStringLiteral("Spectrum"), [](CDataCell* c) {
        c->SetUnit(k220::UnitG);
        c->SetLines(800);
    });
    CK350Instrument k350;
    CK350Route route(&k350, false, QStringLiteral("R"));
    I_TreeItem* item = nullptr;
    ASSERT_TRUE(route.AddCell(spec, item, nullptr));
    auto* value = new CK350SpecValue;
    value->df = 1.0f;
    const uint64_t ticks = MsToFileTime(1000.0);
    // A FILETIME holds the 64-bit time as two halves, the low one first.
    value->time = FILETIME{uint32_t(ticks), uint32_t(ticks >> 32)};
    value->lines.assign(800, LineRecord{2.0f, 10.0f, 0});
    static_cast<CK350Meas*>(item)->AddValue(value);

    const QString filler = folder.file(QStringLiteral("filler"));
    // StoreToTree reports its progress as texts, which lets the test act in the middle of a store.
    // The first text without a percent sign comes when the values are written and the commit is
    // still to come, and at that moment the disk is filled. The flag keeps it from being filled
    // twice.
    struct FillAtAlarmPass : I_InfoWnd {
        int SetInfoText(const QString& text) override {
            if (!text.contains(u'%') && !full)
                full = testsupport::FillUp(file);
            return 1;
        }
        QString file;
        bool full = false;
    } sink;
    sink.file = filler;
    std::set<I_Db*> written;
    EXPECT_FALSE(route.StoreToTree(&sink, 0, 100, written, nullptr));
    EXPECT_TRUE(sink.full);
    ASSERT_FALSE(route.GetResults().empty());
    EXPECT_EQ(route.GetResults().back().text, QStringLiteral("cannot save: disk full - 'Plant'"));
    // The set names the databases that really took the route, so a failed commit adds none.
    EXPECT_TRUE(written.empty());
    EXPECT_FALSE(plant.Db().IsInTransaction());
    // The records a fresh reader of the file finds.
    const auto stored = [&] {
        auto reopened = plant.OpenAgain();
        DynRecordIndexEntry* raw = nullptr;
        uint64_t count = 0;
        if (!reopened ||
            !reopened->ReadDynRecordHeaders(reopened->FindCell(spec->GetId()), raw, count, nullptr, 0, 0))
            return -1;
        // The header array comes from new[] and belongs to the caller.
        delete[] raw;
        return int(count);
    };
    EXPECT_EQ(stored(), 0);

    ASSERT_TRUE(QFile::remove(filler));
    // With the flag set the sink leaves the disk alone during the second store.
    sink.full = true;
    // Messages pile up until they are cleared, so the failure would still stand in the report of
    // the retry.
    route.ClearResults();
    // The same route object is stored again: the failed attempt has left its values in place.
    EXPECT_TRUE(route.StoreToTree(&sink, 0, 100, written, nullptr));
    EXPECT_EQ(written.size(), 1u);
    EXPECT_EQ(stored(), 1);
}

TEST_F(K350RouteTest, StoringWithoutValuesOrWithAnUnknownDatabase) {
    CK350Route route(&k350, false, QStringLiteral("R"));
    I_TreeItem* item = nullptr;
    ASSERT_TRUE(route.AddCell(vel, item, nullptr));
    std::set<I_Db*> written;
    // A route without values has nothing to store, which counts as success and touches no
    // database.
    EXPECT_TRUE(route.StoreToTree(nullptr, 0, 100, written, nullptr));
    EXPECT_TRUE(written.empty());
    // No listed database has this key. The store fails although there is no value to write, so the
    // key is looked up first.
    route.machines[0]->dbKey = 12345;
    EXPECT_FALSE(route.StoreToTree(nullptr, 0, 100, written, nullptr));
    EXPECT_EQ(route.GetResults().back().text, QStringLiteral("tree 12345 was not found"));
}

// The file refuses the values of one of the route's two cells: the route is not stored, the
// report names the cell, and what the other cell stored is gone too, so that the retry with the
// file accepting again stores every value once.
TEST_F(K350RouteTest, AValueTheFileRefusesStoresNoneOfTheRoute) {
    // Triggers make the file itself refuse. RAISE(ABORT) fails just the one statement and leaves
    // the transaction open, so undoing what the other cell stored is up to the store. Overall
    // values are refused on insert as well as on update, so either way of writing them fails.
    const struct {
        const char* name;
        QString refuse;
        QString accept;
        CDataCell* refused;
    } cases[] = {
        {"overall values",
         QStringLiteral(
             "CREATE TRIGGER refuse_si BEFORE INSERT ON Tbl_Cell_Stats BEGIN SELECT RAISE(ABORT, 'x'); END;"
             "CREATE TRIGGER refuse_su BEFORE UPDATE ON Tbl_Cell_Stats BEGIN SELECT RAISE(ABORT, 'x'); END;"),
         QStringLiteral("DROP TRIGGER refuse_si; DROP TRIGGER refuse_su;"), vel},
        {"spectra",
         QStringLiteral(
             "CREATE TRIGGER refuse_di BEFORE INSERT ON Tbl_Cell_Dyns BEGIN SELECT RAISE(ABORT, 'x'); END;"),
         QStringLiteral("DROP TRIGGER refuse_di;"), spec},
    };
    // What a fresh reader of the file finds: the overall values and the spectra's times.
    const auto stored = [&] {
        std::pair<std::vector<double>, std::vector<uint64_t>> found;
        auto reopened = plant.OpenAgain();
        if (!reopened)
            return found;
        std::vector<MeasValue> values;
        EXPECT_TRUE(reopened->ReadAllStatValues(reopened->FindCell(vel->GetId()), values));
        for (const MeasValue& v : values)
            found.first.push_back(v.value1);
        DynRecordIndexEntry* raw = nullptr;
        uint64_t count = 0;
        EXPECT_TRUE(
            reopened->ReadDynRecordHeaders(reopened->FindCell(spec->GetId()), raw, count, nullptr, 0, 0));
        // Takes over the new[] array, so it is freed on every way out.
        std::unique_ptr<DynRecordIndexEntry[]> entries(raw);
        for (uint64_t i = 0; i < count; ++i)
            found.second.push_back(entries[i].Header.Time);
        return found;
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++round;
        // Each round has its own time, 1000 ms and then 2000 ms, so its values are new ones beside
        // those the round before has stored.
        const uint64_t ticks = MsToFileTime(1000.0 * round);
        const FILETIME at{uint32_t(ticks), uint32_t(ticks >> 32)};
        CK350Route route(&k350, false, QStringLiteral("R"));
        ASSERT_NO_FATAL_FAILURE(MeasureBothCells(route, at));
        // The second round starts from what the first one stored, so the state is compared with
        // this and not with an empty file.
        const auto before = stored();

        plant.Sql(c.refuse);
        std::set<I_Db*> written;
        EXPECT_FALSE(route.StoreToTree(nullptr, 0, 100, written, nullptr));
        const TransferMessageList& results = route.GetResults();
        ASSERT_FALSE(results.empty());
        EXPECT_EQ(results.back().level, ROUTE_RESULT_ERROR);
        EXPECT_EQ(results.back().cell, c.refused);
        EXPECT_EQ(results.back().text, QStringLiteral("cannot save - 'Plant'"));
        EXPECT_TRUE(written.empty());
        EXPECT_FALSE(plant.Db().IsInTransaction());
        // Both the transaction and the storing mark must be ended after a failure; otherwise the
        // retry would start inside the old store.
        EXPECT_FALSE(plant.Db().IsStoringRoute());
        // In the second round the overall value goes in before the spectrum is refused, so an
        // unchanged file shows that it was rolled back.
        EXPECT_EQ(stored(), before);

        plant.Sql(c.accept);
        route.ClearResults();
        EXPECT_TRUE(route.StoreToTree(nullptr, 0, 100, written, nullptr));
        EXPECT_TRUE(route.GetResults().empty());
        // The expected state is the old one with one value of each kind added; a leftover from the
        // failed try would show as a second one.
        auto after = before;
        after.first.push_back(4.5);
        after.second.push_back(ticks);
        const auto now = stored();
        // ASSERT and not EXPECT, as the loop below indexes both lists by the same number.
        ASSERT_EQ(now.first.size(), after.first.size());
        for (size_t i = 0; i < now.first.size(); ++i)
            EXPECT_NEAR(now.first[i], after.first[i], 1e-6);
        EXPECT_EQ(now.second, after.second);
    }
}

// A cell changed since the route was made (a unit its values do not convert to) is passed
// over as before; it is no refusal of the database, so the other cells are stored.
TEST_F(K350RouteTest, ACellWhoseUnitNoLongerTakesItsValuesIsPassedOver) {
    const uint64_t ticks = MsToFileTime(7000.0);
    const FILETIME at{uint32_t(ticks), uint32_t(ticks >> 32)};
    CK350Route route(&k350, false, QStringLiteral("R"));
    ASSERT_NO_FATAL_FAILURE(MeasureBothCells(route, at));
    // The values were measured in mm/s when the route was made, and a velocity cannot be converted
    // to a temperature.
    vel->SetUnit(k220::UnitCelsius);
    ASSERT_TRUE(vel->InsertIntoDb());

    std::set<I_Db*> written;
    EXPECT_TRUE(route.StoreToTree(nullptr, 0, 100, written, nullptr));
    // Passing the cell over leaves no message, unlike a refusal by the file, which fails the whole
    // route.
    EXPECT_TRUE(route.GetResults().empty());
    auto reopened = plant.OpenAgain();
    ASSERT_TRUE(reopened);
    std::vector<MeasValue> values;
    EXPECT_TRUE(reopened->ReadAllStatValues(reopened->FindCell(vel->GetId()), values));
    EXPECT_TRUE(values.empty());
    DynRecordIndexEntry* raw = nullptr;
    uint64_t count = 0;
    EXPECT_TRUE(reopened->ReadDynRecordHeaders(reopened->FindCell(spec->GetId()), raw, count, nullptr, 0, 0));
    std::unique_ptr<DynRecordIndexEntry[]> entries(raw);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(entries[0].Header.Time, ticks);
}

namespace {

// The route sent to the simulated collector.
class K350SendTest : public K350RouteTest {
protected:
    void SetUp() override {
        // The base class has to be set up first: the tests build their routes from its machine and
        // cells.
        K350RouteTest::SetUp();
        platform::SetSerialBackend(&pty);
        CK350Instrument::ResetAvailabilityProbe();
    }
    void TearDown() override {
        platform::SetSerialBackend(nullptr);
        K350RouteTest::TearDown();
    }
    platform::PtySerialBackend pty;
    k350test::RecordedPauses pauses;
    k350test::ScriptedInstrumentUi ui;
    k350test::SimK350 sim{pty, "K350-III"};
};

} // namespace

TEST_F(K350SendTest, ARouteFromTreeItemsIsSent) {
    CK350Instrument instrument;
    std::unique_ptr<CInstrumentRoute> route(
        instrument.CreateRouteWithParams(QStringLiteral("Weekly"), RouteParams{1, 0, 2}));
    // Adding the machine takes in the cells below it, so they need not be given one by one.
    route->AddTreeItems({machine});
    EXPECT_EQ(route->GetStatus(), PROJECT_STATUS_NEW);
    ASSERT_TRUE(route->ConfirmSend());
    ASSERT_TRUE(instrument.TransferRoute(route.get(), nullptr, 0, 100)) << ui.InfoTexts().join('\n').toStdString();
    EXPECT_EQ(route->GetStatus(), PROJECT_STATUS_SENT);
    const std::vector<std::string> commands = sim.Commands();
    std::vector<uint8_t> image;
    uint32_t estimate = 0;
    // Building the image again from the same route gives the same bytes, so it can stand for what
    // was sent.
    static_cast<CK350Route*>(route.get())->BuildImage(image, estimate);
    EXPECT_NE(std::find(commands.begin(), commands.end(), "CLR;"), commands.end());
    EXPECT_NE(std::find(commands.begin(), commands.end(), "CLD;"), commands.end());
    char rxr[32];
    // The size goes out in hexadecimal capitals: one page of 512 bytes is "RXR:200;".
    std::snprintf(rxr, sizeof rxr, "RXR:%X;", unsigned(image.size()));
    EXPECT_NE(std::find(commands.begin(), commands.end(), rxr), commands.end());
    EXPECT_EQ(sim.RouteMemory(), image);
    EXPECT_EQ(ui.InfoTexts().last(), QStringLiteral("OK"));
}

TEST_F(K350SendTest, FailedErasingAndUploadingTellWhichStepFailed) {
    CK350Instrument instrument;
    std::unique_ptr<CInstrumentRoute> route(instrument.CreateRouteProject(QStringLiteral("R")));
    route->AddTreeItems({machine});
    sim.Script("CLR;", k350test::Reply("ERR;"));
    EXPECT_FALSE(instrument.TransferRoute(route.get(), nullptr, 0, 100));
    // The number in the text is the step that failed: 1 for erasing, 2 for the upload.
    EXPECT_EQ(ui.InfoTexts().last(), QStringLiteral("Route err:1"));
    EXPECT_EQ(k350test::RecordedPauses::Taken().back(), 2000u);
    // The scripted error is used up, so erasing works this time and the transfer gets as far as
    // the first block, which is not acknowledged.
    sim.DropBlockAck(0);
    EXPECT_FALSE(instrument.TransferRoute(route.get(), nullptr, 0, 100));
    EXPECT_EQ(ui.InfoTexts().last(), QStringLiteral("Route err:2"));
    EXPECT_NE(route->GetStatus(), PROJECT_STATUS_SENT);
}

TEST_F(K350SendTest, ARouteReadBackWithValuesIsStoredIntoItsCells) {
    CK350Instrument instrument;
    std::unique_ptr<CInstrumentRoute> sent(instrument.CreateRouteProject(QStringLiteral("Weekly")));
    sent->AddTreeItems({machine});
    ASSERT_TRUE(instrument.TransferRoute(sent.get(), nullptr, 0, 100));
    // The sent route is kept in the instrument's list, as the read back is to replace it and not
    // add a second one.
    instrument.GetProjects()->push_back(std::move(sent));
    // ReadProjects therefore starts without a connection and has to make its own.
    ASSERT_TRUE(instrument.Disconnect());

    // The collector measured the route's point: a velocity value and a spectrum.
    k350test::DataImageWriter writer;
    // 0x8000 | 45 is 45 x 0.1 = 4.5, the value looked for in the database below. The point's id
    // ties the value to the route.
    writer.Value(0, 0, 0x01, 0, 0x8000 | 45, {}, p1->GetId());
    std::vector<int16_t> lines(800);
    for (size_t i = 0; i < lines.size(); ++i)
        lines[i] = int16_t(i % 100);
    // The 800 lines and the step of 20.0 come back below as the item count and data step of the
    // stored spectrum.
    writer.Dynamic(0, 2, 0x03, 4, {}, 9, 0.01f, lines, 20.0f, 0, 0, p1->GetId());
    const std::vector<uint8_t> data = writer.Image();
    sim.SetDataMemory(data);

    ASSERT_TRUE(instrument.ReadProjects()) << ui.InfoTexts().join('\n').toStdString();
    InstrumentProjectList& projects = *instrument.GetProjects();
    ASSERT_EQ(projects.size(), 1u); // the sent route replaced; no off-route values, no analyser
    auto* route = dynamic_cast<CK350Route*>(projects[0].get());
    ASSERT_NE(route, nullptr);
    EXPECT_EQ(route->GetName(), QStringLiteral("Weekly"));
    EXPECT_EQ(route->GetStatus(), PROJECT_STATUS_MEASURED);
    EXPECT_EQ(instrument.GetAnalyser(), nullptr);
    EXPECT_GT(route->GetTime(), 0.0);

    std::set<I_Db*> written;
    ASSERT_TRUE(route->StoreToTree(nullptr, 0, 100, written, nullptr));
    EXPECT_EQ(written.size(), 1u);
    EXPECT_FALSE(plant.Db().IsStoringRoute());
    // A fresh reader sees what was committed to the file, independent of the connection that
    // stored it.
    auto reopened = plant.OpenAgain();
    ASSERT_TRUE(reopened);
    std::vector<MeasValue> values;
    ASSERT_TRUE(reopened->ReadAllStatValues(reopened->FindCell(vel->GetId()), values));
    ASSERT_EQ(values.size(), 1u);
    EXPECT_NEAR(values[0].value1, 4.5, 1e-6);
    EXPECT_EQ(values[0].instrType, 1);
    EXPECT_GE(values[0].severity, -1);
    DynRecordIndexEntry* raw = nullptr;
    uint64_t count = 0;
    ASSERT_TRUE(reopened->ReadDynRecordHeaders(reopened->FindCell(spec->GetId()), raw, count, nullptr, 0, 0));
    std::unique_ptr<DynRecordIndexEntry[]> entries(raw);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(entries[0].Header.ItemCount, 800);
    EXPECT_DOUBLE_EQ(entries[0].Header.DataStep, 20.0);
}

TEST_F(K350SendTest, AMemoryFileGivesOnlyTheAnalyser) {
    k350test::DataImageWriter writer;
    // The value is written without the id of a point, so it belongs to no route and goes to the
    // analyser.
    writer.Value(2, 0, 0x01, 0, 0x8000 | 45, {});
    const QString path = folder.file(QStringLiteral("dump.mem"));
    const std::vector<uint8_t> image = writer.Image();
    ASSERT_TRUE(testsupport::WriteBytes(path, QByteArray(reinterpret_cast<const char*>(image.data()), int(image.size()))));
    CK350Instrument instrument;
    // The scripted answer to the file selection that Find opens.
    ui.chosenPaths = {path};
    ASSERT_TRUE(instrument.Find());
    EXPECT_EQ(ui.ChoiceTitles().last(), QStringLiteral("Select mem file"));
    // An opened memory file counts as a connection, so the calls that follow work as they do with
    // a collector.
    EXPECT_TRUE(instrument.IsConnected());
    EXPECT_TRUE(instrument.IsAvailable());
    ASSERT_TRUE(instrument.ReadProjects());
    InstrumentProjectList& projects = *instrument.GetProjects();
    ASSERT_EQ(projects.size(), 2u);
    EXPECT_EQ(projects[0]->GetProjectType(), PROJECT_ANALYSER);
    EXPECT_EQ(projects[0]->GetStatus(), PROJECT_STATUS_MEASURED);
    EXPECT_EQ(projects[1]->GetStatus(), PROJECT_STATUS_SENT); // the empty route
    EXPECT_TRUE(instrument.Disconnect());
    // A collector is there on the serial port all the time, yet nothing was sent to it: everything
    // came from the file.
    EXPECT_TRUE(sim.Commands().empty());
}
