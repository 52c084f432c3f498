// A walked analyser route read back into the databases it came from: the route written from
// real cells onto a drive folder, the analyser's data files written by the analyser library,
// and the cells checked after reopening their database files.
#include "instruments/analysers/transfer/RouteReading.h"

#include "analyser/AnalyserPaths.h"
#include "core/JsonUtils.h"
#include "database/gui/PictureCodecQt.h"
#include "model/cells/CellBinaries.h"
#include "model/cells/DataCellBranches.h"
#include "model/cells/LimitPacks.h"
#include "model/tree/MeasValue.h"
#include "model/tree/TreeNote.h"
#include "settings/UserGlobalSettings.h"
#include "support/ScopedReadOnlyFile.h"
#include "tests/instruments/support/WalkedRoute.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

#include <cfloat>
#include <functional>

using walkedtest::RecordingSink;
using walkedtest::Texts;
using walkedtest::WalkedTicksAt;
using walkedtest::WalkedEntry;
using walkedtest::WalkedRoute;

namespace {

std::vector<MeasValue> StoredValues(const routetest::RoutePlant& plant, const CDataCell* cell) {
    auto db = plant.OpenAgain();
    std::vector<MeasValue> values;
    if (db)
        db->ReadAllStatValues(db->FindCell(cell->GetId()), values);
    return values;
}

// The cell's record headers by time, after reopening the file.
std::vector<DynRecordHeader> StoredRecordHeaders(const routetest::RoutePlant& plant, const CDataCell* cell) {
    auto db = plant.OpenAgain();
    std::vector<DynRecordHeader> headers;
    CDataCell* again = db ? db->FindCell(cell->GetId()) : nullptr;
    auto* dynamic = again ? again->AsDynamic() : nullptr;
    std::unique_ptr<DynRecordIndexEntry[]> index;
    uint64_t count = 0;
    if (dynamic && dynamic->GetRecordIndexByTime(index, count))
        for (uint64_t i = 0; i < count; ++i)
            headers.push_back(index[i].Header);
    return headers;
}

std::vector<uint64_t> StoredRecordTimes(const routetest::RoutePlant& plant, const CDataCell* cell) {
    std::vector<uint64_t> times;
    for (const DynRecordHeader& header : StoredRecordHeaders(plant, cell))
        times.push_back(header.Time);
    return times;
}

std::vector<double> StoredRecordSpeeds(const routetest::RoutePlant& plant, const CDataCell* cell) {
    std::vector<double> speeds;
    for (const DynRecordHeader& header : StoredRecordHeaders(plant, cell))
        speeds.push_back(header.Speed);
    return speeds;
}

// Sets the setting for the test's scope.
class ScopedJustSelected {
public:
    explicit ScopedJustSelected(int32_t on) : m_old(g_UserGlobalSettings.RouteStoreJustSelected) {
        g_UserGlobalSettings.RouteStoreJustSelected = on;
    }
    ~ScopedJustSelected() { g_UserGlobalSettings.RouteStoreJustSelected = m_old; }

private:
    int32_t m_old;
};

// A route tree window that answers a fixed selection.
class SelectionWindow : public IProjectContentWindow {
public:
    void AddTopRow(I_TreeItem*) override {}
    bool StoreItemsToTree(ITreeWindowSink*, I_DB_TreeItem*, int) override { return false; }
    bool GetSelectedItems(std::vector<I_TreeItem*>& items) const override {
        items = selected;
        return true;
    }
    std::vector<I_TreeItem*> selected;
};

// Pump with two points: DE with a velocity value and a spectrum, NDE with a velocity value.
class RouteReading : public ::testing::Test {
protected:
    void SetUp() override {
        machine = walk.Machine(QStringLiteral("Pump"));
        de = walk.Point(machine, QStringLiteral("DE"));
        nde = walk.Point(machine, QStringLiteral("NDE"));
        velocity = walk.Cell(de, 1, QStringLiteral("Velocity"), k220::UnitMmPerS);
        spectrum = walk.Cell(de, 7, QStringLiteral("Spectrum"), k220::UnitMmPerS);
        ndeVelocity = walk.Cell(nde, 1, QStringLiteral("Velocity NDE"), k220::UnitMmPerS);
        ASSERT_NE(spectrum, nullptr);
    }
    bool WalkAll() {
        return walk.WriteRoute(QStringLiteral("Weekly"), {velocity, spectrum, ndeVelocity}) && walk.WriteInfo() &&
               walk.Measure(velocity, {{0, 25.0, 0, 2.5}, {1000, 25.0, 0, 3.5}}) &&
               walk.Measure(spectrum, {{0, 25.0, 0, 0, {1, 2, 3, 4}, {10, 20, 30, 40}}}) &&
               walk.Measure(ndeVelocity, {{0, 25.0, 0, 1.5}});
    }
    int Read(CZemo4InstrumentRoute& project, I_InfoWnd* sink = nullptr, IProjectContentWindow* shown = nullptr) {
        touched.clear();
        return project.ReadMeasuredRoute(sink, 0, 100, touched, shown);
    }

    WalkedRoute walk;
    CBranch* machine = nullptr;
    CBranch* de = nullptr;
    CBranch* nde = nullptr;
    CDataCell* velocity = nullptr;
    CDataCell* spectrum = nullptr;
    CDataCell* ndeVelocity = nullptr;
    std::set<I_Db*> touched;
};

TEST_F(RouteReading, EveryCellHoldsItsDataAndASecondReadAddsNothing) {
    ASSERT_TRUE(WalkAll());
    auto project = walk.ReadProject();
    RecordingSink sink;
    EXPECT_NE(Read(*project, &sink), 0);
    EXPECT_TRUE(project->GetResults().empty()) << Texts(project->GetResults()).join(u'\n').toStdString();
    EXPECT_EQ(touched, std::set<I_Db*>({&walk.Plant().Db()}));
    EXPECT_FALSE(walk.Plant().Db().IsInTransaction());

    auto check = [&] {
        const std::vector<MeasValue> values = StoredValues(walk.Plant(), velocity);
        ASSERT_EQ(values.size(), 2u);
        EXPECT_DOUBLE_EQ(values[0].value1, 2.5);
        EXPECT_DOUBLE_EQ(values[1].value1, 3.5);
        EXPECT_EQ(values[1].time, WalkedTicksAt(1000));
        ASSERT_EQ(StoredValues(walk.Plant(), ndeVelocity).size(), 1u);
        EXPECT_EQ(StoredRecordTimes(walk.Plant(), spectrum), std::vector<uint64_t>({WalkedTicksAt(0)}));
    };
    check();
    // The progress names each cell with its path, then the alarm pass runs from 0 to 100.
    ASSERT_FALSE(sink.texts.empty());
    EXPECT_TRUE(sink.texts[0].endsWith(QStringLiteral("Plant\\Pump\\DE\\Velocity"))) << sink.texts[0].toStdString();
    EXPECT_TRUE(sink.texts[0].contains(QStringLiteral("% - "))) << sink.texts[0].toStdString();

    auto again = walk.ReadProject();
    EXPECT_NE(Read(*again), 0);
    check();
}

// A recording whose store failed leaves no row behind that the next read would take for stored.
TEST_F(RouteReading, ARecordingCutShortIsToldAndStoredOnceWhole) {
    CDataCell* recorder = walk.Cell(de, 16, QStringLiteral("Recording"), k220::UnitMmPerS);
    ASSERT_NE(recorder, nullptr);
    ASSERT_TRUE(walk.WriteRoute(QStringLiteral("Weekly"), {velocity, recorder}) && walk.WriteInfo() &&
                walk.Measure(velocity, {{0, 25.0, 0, 2.5}}));
    const QString name = QStringLiteral("2024_03_05_14_07_09_250");
    ASSERT_TRUE(walk.Record(recorder, {name}));
    const QString recording =
        k220::RecordsFolderPath(walk.RouteFolder(), int32_t(walk.ItemOf(recorder)->GetDataFileNumber())) +
        u'/' + name;
    const QString aside = walk.DataFile(QStringLiteral("aside"));
    ASSERT_TRUE(QDir().mkpath(aside));
    // The analyser's card gave the preview only.
    for (const char* file : {"header", "data"})
        ASSERT_TRUE(
            QFile::rename(recording + u'/' + QLatin1String(file), aside + u'/' + QLatin1String(file)));
    const auto stored = [&] {
        auto db = walk.Plant().OpenAgain();
        std::vector<RecordingRec> list;
        EXPECT_TRUE(db && db->GetRecordList(db->FindCell(recorder->GetId()), list));
        return list;
    };

    auto project = walk.ReadProject();
    Read(*project);
    EXPECT_EQ(Texts(project->GetResults()),
              QStringList({QStringLiteral("2|Copy Records : store record failed (%1)").arg(name)}));
    EXPECT_TRUE(stored().empty());
    ASSERT_EQ(StoredValues(walk.Plant(), velocity).size(), 1u);

    for (const char* file : {"header", "data"})
        ASSERT_TRUE(
            QFile::rename(aside + u'/' + QLatin1String(file), recording + u'/' + QLatin1String(file)));
    auto again = walk.ReadProject();
    EXPECT_NE(Read(*again), 0);
    EXPECT_TRUE(again->GetResults().empty()) << Texts(again->GetResults()).join(u'\n').toStdString();
    const std::vector<RecordingRec> list = stored();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].Time.fraction, 250000000u);
    auto db = walk.Plant().OpenAgain();
    const QString out = walk.DataFile(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(out));
    ASSERT_TRUE(db->ExportRecordFiles(db->FindCell(recorder->GetId()), list[0], out));
    for (const char* file : {"header", "data", "preview"})
        EXPECT_EQ(testsupport::ReadBytes(out + u'/' + QLatin1String(file)),
                  testsupport::ReadBytes(recording + u'/' + QLatin1String(file)))
            << file;
}

// A data file the analyser's card offers read-only (write-protected) is read like any other.
TEST_F(RouteReading, AReadOnlyDataFileIsStillStored) {
    ASSERT_TRUE(WalkAll());
    const int32_t number = int32_t(walk.ItemOf(velocity)->Setup().number);
    const QString file = k220::FormatDataFileName(walk.RouteFolder() + QStringLiteral("/Data"), number);
    const QByteArray before = testsupport::ReadBytes(file);
    ASSERT_FALSE(before.isEmpty());
    testsupport::ScopedReadOnlyFile readOnly(file);
    if (!readOnly.Effective())
        GTEST_SKIP() << "this user writes files without write permission";

    auto project = walk.ReadProject();
    EXPECT_NE(Read(*project), 0);
    EXPECT_TRUE(project->GetResults().empty()) << Texts(project->GetResults()).join(u'\n').toStdString();
    const std::vector<MeasValue> values = StoredValues(walk.Plant(), velocity);
    ASSERT_EQ(values.size(), 2u);
    EXPECT_DOUBLE_EQ(values[0].value1, 2.5);
    EXPECT_DOUBLE_EQ(values[1].value1, 3.5);
    EXPECT_EQ(StoredValues(walk.Plant(), ndeVelocity).size(), 1u);
    EXPECT_EQ(testsupport::ReadBytes(file), before);
}

// A waveform, two photos and a thermal camera shot with its photo, walked with the rest of the
// route: each reaches its cell, and a second read adds nothing.
TEST(RouteReadingPictures, WaveformsAndPicturesReachTheirCells) {
    WalkedRoute walk(walkedtest::Walker::Zemo5Pro);
    CBranch* de = walk.Point(walk.Machine(QStringLiteral("Pump")), QStringLiteral("DE"));
    CDataCell* velocity = walk.Cell(de, 1, QStringLiteral("Velocity"), k220::UnitMmPerS);
    std::set<I_Db*> touched;
    const auto Read = [&](CZemo4InstrumentRoute& project) { return project.ReadMeasuredRoute(nullptr, 0, 100, touched, nullptr); };
    CPictureCodecQt qt;
    IPictureCodec* const previous = GetPictureCodec();
    SetPictureCodec(&qt);
    const auto restore = qScopeGuard([previous] { SetPictureCodec(previous); });
    CDataCell* waveform = walk.Cell(de, 9, QStringLiteral("Waveform"), k220::UnitG);
    CDataCell* photos = walk.Cell(de, 19, QStringLiteral("Photos"), k220::UnitNone);
    CDataCell* thermal = walk.Cell(de, 31, QStringLiteral("Thermal"), k220::UnitNone);
    ASSERT_TRUE(waveform && photos && thermal);
    ASSERT_TRUE(walk.WriteRoute(QStringLiteral("Weekly"), {velocity, waveform, photos, thermal}) && walk.WriteInfo());
    const thermaltest::ThermalFile camera{2, 3, 20, 10, 2, {30.5f, 31.0f, 32.5f, 33.0f}};
    WalkedEntry wave{0, 25.0, 0, 0, {0.5, -0.25, 1.0}};
    WalkedEntry shots{0};
    shots.files = {walk.Picture(QStringLiteral("front.png"), 40, 30), walk.Picture(QStringLiteral("side.jpg"), 24, 16)};
    WalkedEntry heat{0};
    heat.files = {walk.ThermalPicture(QStringLiteral("IR_0001.THM"), camera),
                  walk.Picture(QStringLiteral("IR_0001.JPG"), 32, 24)};
    for (const WalkedEntry* e : {&shots, &heat})
        for (const QString& file : e->files)
            ASSERT_FALSE(file.isEmpty());
    ASSERT_TRUE(walk.Measure(velocity, {{0, 25.0, 0, 2.5}}) && walk.Measure(waveform, {wave}) &&
                walk.Measure(photos, {shots}) && walk.Measure(thermal, {heat}));

    const auto check = [&] {
        auto db = walk.Plant().OpenAgain();
        ASSERT_NE(db, nullptr);
        const auto records = walkedtest::StoredWaveforms(*db, waveform->GetId());
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].first.Time, WalkedTicksAt(0));
        ASSERT_EQ(records[0].second.size(), 3u);
        const float expected[] = {0.5f, -0.25f, 1.0f};
        for (size_t s = 0; s < 3; ++s)
            EXPECT_FLOAT_EQ(records[0].second[s].value, expected[s]) << s;

        std::vector<ImageItemInfo> images;
        ASSERT_TRUE(db->FindCell(photos->GetId())->LoadImageInfoList(images));
        ASSERT_EQ(images.size(), 2u);
        std::sort(images.begin(), images.end(), [](const auto& a, const auto& b) { return a.width > b.width; });
        EXPECT_TRUE(images[0].name.endsWith(QStringLiteral("/front.png"))) << images[0].name.toStdString();
        EXPECT_EQ(QSize(images[0].width, images[0].height), QSize(40, 30));
        EXPECT_EQ(QSize(images[1].width, images[1].height), QSize(24, 16));
        // The stored name is the file in the route's picture folder, which the buffer copied.
        EXPECT_TRUE(images[0].name.startsWith(walk.RouteFolder())) << images[0].name.toStdString();
        EXPECT_TRUE(QFileInfo::exists(images[0].name));

        CDataCell* again = db->FindCell(thermal->GetId());
        std::vector<ThermalItemInfo> items;
        ASSERT_TRUE(again->LoadBinaryItemList(items));
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0].note, QStringLiteral("ir_0001"));
        EXPECT_EQ(items[0].resx, 2);
        EXPECT_EQ(items[0].resy, 2);
        std::vector<ThermalLayer> layers;
        ASSERT_TRUE(again->LoadThermalLayers(items[0], layers));
        ASSERT_EQ(layers.size(), 1u);
        EXPECT_EQ(layers[0].temperatures, camera.temperatures);
        EXPECT_EQ(QImage::fromData(layers[0].picture).size(), QSize(32, 24));
    };
    auto project = walk.ReadProject();
    EXPECT_NE(Read(*project), 0);
    EXPECT_TRUE(project->GetResults().empty()) << Texts(project->GetResults()).join(u'\n').toStdString();
    check();
    auto again = walk.ReadProject();
    EXPECT_NE(Read(*again), 0);
    check();
}

TEST_F(RouteReading, JustTheSelectedPointWhenTheSettingAsks) {
    ASSERT_TRUE(WalkAll());
    auto project = walk.ReadProject();
    ASSERT_TRUE(project->ReadTree());
    CZemo4RouteItem* root = project->GetRootItem();
    CZemo4RouteItem* ndeItem = nullptr;
    std::vector<CZemo4RouteItem*> items;
    for (uint64_t i = 0; i < root->GetChildCount(); ++i)
        CollectRouteItems(root->ChildItem(size_t(i)), items, true);
    for (CZemo4RouteItem* item : items)
        if (item->GetName() == QStringLiteral("NDE"))
            ndeItem = item;
    ASSERT_NE(ndeItem, nullptr);
    SelectionWindow window;
    window.selected = {ndeItem};
    {
        // The setting off: everything.
        ScopedJustSelected off(0);
        auto whole = walk.ReadProject();
        ASSERT_TRUE(whole->ReadTree());
        SelectionWindow other;
        EXPECT_NE(Read(*whole, nullptr, &other), 0);
        EXPECT_EQ(StoredValues(walk.Plant(), velocity).size(), 2u);
    }
    // A fresh plant stands for the next walk: the selection reads only NDE.
    WalkedRoute second;
    CBranch* m = second.Machine(QStringLiteral("Pump"));
    CDataCell* a = second.Cell(second.Point(m, QStringLiteral("DE")), 1, QStringLiteral("A"), k220::UnitMmPerS);
    CDataCell* b = second.Cell(second.Point(m, QStringLiteral("NDE")), 1, QStringLiteral("B"), k220::UnitMmPerS);
    ASSERT_TRUE(second.WriteRoute(QStringLiteral("Weekly"), {a, b}) && second.WriteInfo() &&
                second.Measure(a, {{0, 25.0, 0, 2.0}}) && second.Measure(b, {{0, 25.0, 0, 3.0}}));
    auto narrowed = second.ReadProject();
    ASSERT_TRUE(narrowed->ReadTree());
    CZemo4RouteItem* bPoint = narrowed->GetRootItem()->ChildItem(0)->ChildItem(1);
    ASSERT_EQ(bPoint->GetName(), QStringLiteral("NDE"));
    SelectionWindow pick;
    pick.selected = {bPoint};
    // The root's and machine's database missing would report them; selected away, nothing.
    ScopedJustSelected on(1);
    touched.clear();
    EXPECT_NE(narrowed->ReadMeasuredRoute(nullptr, 0, 100, touched, &pick), 0);
    EXPECT_TRUE(narrowed->GetResults().empty());
    EXPECT_TRUE(StoredValues(second.Plant(), a).empty());
    EXPECT_EQ(StoredValues(second.Plant(), b).size(), 1u);
    // Without a selection, or without a window, everything.
    pick.selected.clear();
    auto all = second.ReadProject();
    touched.clear();
    EXPECT_NE(all->ReadMeasuredRoute(nullptr, 0, 100, touched, &pick), 0);
    EXPECT_EQ(StoredValues(second.Plant(), a).size(), 1u);
}

TEST_F(RouteReading, AnUnconfiguredDatabaseReportsEveryItemWithoutProgress) {
    ASSERT_TRUE(WalkAll());
    const uint32_t hash = walk.Plant().Db().GetNameHash();
    walk.List().Remove(&walk.Plant().Db());
    auto project = walk.ReadProject();
    RecordingSink sink;
    EXPECT_EQ(Read(*project, &sink), 0);
    const QStringList texts = Texts(project->GetResults());
    // Root, machine, two points, three measurements; the root's name gives the database name.
    ASSERT_EQ(texts.size(), 7) << texts.join(u'\n').toStdString();
    EXPECT_EQ(texts[0], QStringLiteral("2|tree 'Plant' was not found - Weekly 'Plant'"));
    EXPECT_TRUE(texts[2].startsWith(QStringLiteral("2|tree 'Plant' was not found - Weekly 'Plant'\\Pump\\DE")))
        << texts[2].toStdString();
    EXPECT_TRUE(sink.values.empty());
    EXPECT_TRUE(touched.empty());

    // A root name without one quoted part names the hash.
    project->GetRootItem()->SetName(QStringLiteral("Weekly"));
    EXPECT_EQ(Read(*project), 0);
    ASSERT_FALSE(project->GetResults().empty());
    EXPECT_EQ(project->GetResults()[0].text,
              QStringLiteral("tree %1 was not found - Weekly").arg(int32_t(hash)));
    walk.List().Add(&walk.Plant().Db());
}

TEST_F(RouteReading, TwoDatabasesBothCommittedAndHandedOn) {
    routetest::RoutePlant& other = walk.AddPlant(QStringLiteral("Other"));
    // The builder knows items by their ids: the second file's ids lie beyond the first's.
    CBranch* spare = walk.Point(walk.Machine(QStringLiteral("Spare"), 1), QStringLiteral("S"), BRANCH_POINT_1D, 1);
    for (int i = 0; i < 4; ++i)
        walk.Cell(spare, 1, QStringLiteral("S%1").arg(i), k220::UnitMmPerS, 1);
    CBranch* fan = walk.Machine(QStringLiteral("Fan"), 1);
    CDataCell* fanValue = walk.Cell(walk.Point(fan, QStringLiteral("F1"), BRANCH_POINT_1D, 1), 1,
                                    QStringLiteral("Fan velocity"), k220::UnitMmPerS, 1);
    ASSERT_TRUE(walk.WriteRoute(QStringLiteral("Both"), {velocity, fanValue}) && walk.WriteInfo() &&
                walk.Measure(velocity, {{0, 25.0, 0, 2.0}}) && walk.Measure(fanValue, {{0, 25.0, 0, 4.0}}));
    auto project = walk.ReadProject();
    EXPECT_NE(Read(*project), 0);
    EXPECT_EQ(touched, std::set<I_Db*>({&walk.Plant().Db(), &other.Db()}));
    EXPECT_EQ(StoredValues(walk.Plant(), velocity).size(), 1u);
    const std::vector<MeasValue> fanValues = StoredValues(other, fanValue);
    ASSERT_EQ(fanValues.size(), 1u);
    EXPECT_DOUBLE_EQ(fanValues[0].value1, 4.0);
    EXPECT_FALSE(other.Db().IsInTransaction());

    // The second database's file gone and closed: "can't open tree", the first one's values
    // committed.
    walk.Measure(velocity, {{5000, 25.0, 0, 6.0}});
    other.Db().Close();
    QFile::remove(other.Path());
    auto stopped = walk.ReadProject();
    EXPECT_EQ(Read(*stopped), 0);
    EXPECT_EQ(Texts(stopped->GetResults()), QStringList({"2|can't open tree"}));
    EXPECT_TRUE(touched.empty());
    EXPECT_EQ(StoredValues(walk.Plant(), velocity).size(), 2u);
    EXPECT_FALSE(walk.Plant().Db().IsInTransaction());
}

TEST_F(RouteReading, KindsWithoutTransferStoreNothingButAreEvaluated) {
    ASSERT_TRUE(WalkAll());
    auto project = walk.ReadProject();
    ASSERT_TRUE(project->ReadTree());
    std::vector<CZemo4RouteItem*> items;
    CollectRouteItems(project->GetRootItem(), items, true);
    for (CZemo4RouteItem* item : items)
        if (item->Setup().body.kind == k220::Measurement)
            item->Setup().body.measurement.params.SetDataType(5);
    RecordingSink sink;
    EXPECT_EQ(Read(*project, &sink), 0);
    EXPECT_TRUE(StoredValues(walk.Plant(), velocity).empty());
    // The alarm pass names the three cells.
    int named = 0;
    for (const QString& text : sink.texts)
        named += text.endsWith(QStringLiteral("\\Velocity")) || text.endsWith(QStringLiteral("\\Spectrum")) ||
                 text.endsWith(QStringLiteral("\\Velocity NDE"));
    EXPECT_GE(named, 6);

    // Code 35 with the second code 6 goes to the speed transfer (marked measured, its data file
    // gives no buffer of that kind); code 35 with 35 has none.
    for (const int32_t second : {6, 35}) {
        auto indirect = walk.ReadProject();
        ASSERT_TRUE(indirect->ReadTree());
        items.clear();
        CollectRouteItems(indirect->GetRootItem(), items, true);
        for (CZemo4RouteItem* item : items) {
            k220::MeasDefinition& definition = item->Setup().body.measurement.params;
            const bool indirectOne = item->Setup().treeItemId == velocity->GetId();
            definition.SetDataType(indirectOne ? 35 : 5);
            definition.SetInnerType(second);
            if (indirectOne)
                item->Setup().body.measurement.measOption = 3;
        }
        EXPECT_EQ(Read(*indirect), 0);
        EXPECT_EQ(Texts(indirect->GetResults()),
                  second == 6 ? QStringList({"2|Copy Speed : cannot create buffer"}) : QStringList())
            << second;
    }
}

// The analyser's own limits of a static measurement reach its cell when the route is read; a
// measurement without limits of its own leaves its cell without any.
TEST_F(RouteReading, TheScriptLimitsOfAStaticMeasurementReachItsCell) {
    ASSERT_TRUE(WalkAll());
    const QString path = walk.RouteFolder() + QStringLiteral("/scriptex");
    Json::Value scriptex;
    ASSERT_TRUE(ReadJsonFile(path, scriptex));
    Json::Value& limits = scriptex["limits"][std::to_string(walk.ItemOf(velocity)->Setup().number)];
    limits["type"] = "quelm";
    limits["coef"] = 1.75;
    ASSERT_TRUE(WriteJsonFile(path, scriptex));
    auto project = walk.ReadProject();
    EXPECT_NE(Read(*project), 0);
    EXPECT_TRUE(project->GetResults().empty()) << Texts(project->GetResults()).join(u'\n').toStdString();

    const struct {
        const CDataCell* cell;
        int32_t type;
        double factor;
    } cases[] = {{velocity, 3, 1.75}, {ndeVelocity, -1, 0.0}};
    auto db = walk.Plant().OpenAgain();
    ASSERT_NE(db, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cell->GetName().toStdString());
        CDataCell* again = db->FindCell(c.cell->GetId());
        ASSERT_NE(again, nullptr);
        const std::unique_ptr<LimPackVect> packs = again->CloneLimitPacks();
        const bool any = packs && packs->limVect.GetCount() > 0;
        EXPECT_EQ(any ? packs->limVect[0]->type : -1, c.type);
        if (any) {
            EXPECT_EQ(packs->limVect[0]->quelmlim_lvl, c.factor);
        }
    }
}

// At every measurement's progress line, how many of the cells' values another reader of the
// file sees.
class CommittedCounter : public I_InfoWnd {
public:
    CommittedCounter(const routetest::RoutePlant& plant, std::vector<CDataCell*> cells)
        : m_plant(plant), m_cells(std::move(cells)) {}
    int SetInfoText(const QString& text) override {
        if (!text.contains(QStringLiteral("% - ")))
            return 1;
        auto db = m_plant.OpenAgain();
        size_t count = 0;
        for (const CDataCell* cell : m_cells) {
            std::vector<MeasValue> values;
            if (db)
                db->ReadAllStatValues(db->FindCell(cell->GetId()), values);
            count += values.size();
        }
        seen.push_back(count);
        return 1;
    }
    std::vector<size_t> seen;

private:
    const routetest::RoutePlant& m_plant;
    std::vector<CDataCell*> m_cells;
};

TEST_F(RouteReading, EveryTenthItemCommits) {
    // Root, machine and point are items 0 to 2, the twelve measurements 3 to 14.
    std::vector<CDataCell*> cells;
    for (int i = 0; i < 12; ++i)
        cells.push_back(walk.Cell(nde, 1, QStringLiteral("V%1").arg(i, 2, 10, QLatin1Char('0')), k220::UnitMmPerS));
    ASSERT_TRUE(walk.WriteRoute(QStringLiteral("Long"), cells) && walk.WriteInfo());
    for (CDataCell* cell : cells)
        ASSERT_TRUE(walk.Measure(cell, {{0, 25.0, 0, 1.0}}));
    auto project = walk.ReadProject();
    CommittedCounter counter(walk.Plant(), cells);
    EXPECT_NE(Read(*project, &counter), 0);
    // Item 10's step commits the seven values of items 3 to 9 first.
    const std::vector<size_t> expected = {0, 0, 0, 0, 0, 0, 0, 7, 7, 7, 7, 7};
    EXPECT_EQ(counter.seen, expected);
    size_t total = 0;
    for (const CDataCell* cell : cells)
        total += StoredValues(walk.Plant(), cell).size();
    EXPECT_EQ(total, 12u);
}

// At the first progress line of one cell's item, another program renames a cell whose item
// came before.
class RenameElsewhere : public I_InfoWnd {
public:
    RenameElsewhere(const routetest::RoutePlant& plant, const CDataCell* cell, const QString& atItem)
        : m_plant(plant), m_cell(cell), m_atItem(atItem) {}
    int SetInfoText(const QString& text) override {
        if (m_done || !text.contains(QStringLiteral("% - ")) || !text.endsWith(u'\\' + m_atItem))
            return 1;
        m_done = true;
        changes =
            m_plant
                .Sql(QStringLiteral("UPDATE Tbl_Cell SET Name = 'Renamed', Modified = Modified + 3600000 "
                                    "WHERE ID = %1; SELECT changes();")
                         .arg(m_cell->GetId()))
                .trimmed();
        return 1;
    }
    QString changes;

private:
    const routetest::RoutePlant& m_plant;
    const CDataCell* m_cell;
    QString m_atItem;
    bool m_done = false;
};

// The alarm pass writes each cell's whole row: a change another program committed after the
// cell's copy is read back first, not written over.
TEST_F(RouteReading, ARowChangedElsewhereAfterItsCopyIsKept) {
    std::vector<CDataCell*> cells;
    for (int i = 0; i < 12; ++i)
        cells.push_back(
            walk.Cell(nde, 7, QStringLiteral("S%1").arg(i, 2, 10, QLatin1Char('0')), k220::UnitMmPerS));
    ASSERT_TRUE(walk.WriteRoute(QStringLiteral("Long"), cells) && walk.WriteInfo());
    for (CDataCell* cell : cells)
        ASSERT_TRUE(walk.Measure(cell, {{0, 25.0, 0, 0, {1, 2, 3, 4}, {10, 20, 30, 40}}}));
    // Items 3 to 14 are the measurements: item 10 (S07) commits the first seven before its step,
    // so the other program can commit then. S06 was copied just before that commit.
    for (const int renamed : {0, 6}) {
        SCOPED_TRACE(renamed);
        CDataCell* cell = cells[size_t(renamed)];
        cell->SetName(QStringLiteral("S%1").arg(renamed, 2, 10, QLatin1Char('0')));
        ASSERT_TRUE(walk.Plant().Db().AddCell(cell));
        auto project = walk.ReadProject();
        RenameElsewhere rename(walk.Plant(), cell, QStringLiteral("S07"));
        EXPECT_NE(Read(*project, &rename), 0);
        EXPECT_TRUE(project->GetResults().empty()) << Texts(project->GetResults()).join(u'\n').toStdString();
        EXPECT_EQ(rename.changes, QStringLiteral("1"));
        EXPECT_EQ(cell->GetName(), QStringLiteral("Renamed"));
        EXPECT_EQ(walk.Plant()
                      .Sql(QStringLiteral("SELECT Name FROM Tbl_Cell WHERE ID = %1;").arg(cell->GetId()))
                      .trimmed(),
                  QStringLiteral("Renamed"));
    }
}

// The tacho on NDE, DE's shaft geared up: the spectra of one point share a speed ratio within a
// read, each point has its own, and a gear changed between two reads reaches the second.
TEST_F(RouteReading, SpeedRatiosPerPointAndLookedUpAgainByTheNextRead) {
    CDataCell* spectrum2 = walk.Cell(de, 7, QStringLiteral("Spectrum 2"), k220::UnitMmPerS);
    CDataCell* ndeSpectrum = walk.Cell(nde, 7, QStringLiteral("Spectrum NDE"), k220::UnitMmPerS);
    ASSERT_NE(nde->GetParams(), nullptr);
    nde->GetParams()->TachoHere = 1;
    de->SetSpeedFactor(2.0);
    const std::vector<CDataCell*> spectra = {spectrum, spectrum2, ndeSpectrum};
    ASSERT_TRUE(walk.WriteRoute(QStringLiteral("Geared"), spectra) && walk.WriteInfo());
    const auto measureAt = [&](double ms) {
        for (CDataCell* cell : spectra)
            if (!walk.Measure(cell, {{ms, 25.0, 0, 0, {1, 2, 3, 4}, {10, 20, 30, 40}}}))
                return false;
        return true;
    };
    ASSERT_TRUE(measureAt(0));
    auto first = walk.ReadProject();
    EXPECT_NE(Read(*first), 0);
    EXPECT_TRUE(first->GetResults().empty()) << Texts(first->GetResults()).join(u'\n').toStdString();

    de->SetSpeedFactor(3.0);
    ASSERT_TRUE(measureAt(5000));
    auto second = walk.ReadProject();
    EXPECT_NE(Read(*second), 0);
    EXPECT_EQ(StoredRecordSpeeds(walk.Plant(), spectrum), std::vector<double>({50.0, 75.0}));
    EXPECT_EQ(StoredRecordSpeeds(walk.Plant(), spectrum2), std::vector<double>({50.0, 75.0}));
    EXPECT_EQ(StoredRecordSpeeds(walk.Plant(), ndeSpectrum), std::vector<double>({25.0, 25.0}));
}

TEST_F(RouteReading, TwoItemsOfOneCellPutItTwiceIntoTheAlarmPass) {
    ASSERT_TRUE(WalkAll());
    auto project = walk.ReadProject();
    ASSERT_TRUE(project->ReadTree());
    std::vector<CZemo4RouteItem*> items;
    CollectRouteItems(project->GetRootItem(), items, true);
    CZemo4RouteItem* first = nullptr;
    for (CZemo4RouteItem* item : items)
        if (item->Setup().body.kind == k220::Measurement && item->Setup().treeItemId == ndeVelocity->GetId())
            first = item;
    ASSERT_NE(first, nullptr);
    // A second measurement of the same cell on the same point, and a Vornic one whose data file
    // is missing.
    auto* parent = static_cast<CZemo4RouteItem*>(first->GetParent());
    auto* twin = new CZemo4RouteItem(first->Setup(), parent, project.get(), ZEMO_ITEM_READ);
    twin->Setup().positionKey += 1;
    parent->AddChild(twin, true);
    auto* vornic = new CZemo4RouteItem(first->Setup(), parent, project.get(), ZEMO_ITEM_READ);
    vornic->Setup().treeItemId = spectrum->GetId();
    vornic->Setup().positionKey += 2;
    vornic->Setup().body.measurement.params.SetDataType(7);
    vornic->Setup().body.measurement.measOption = 3;
    parent->AddChild(vornic, true);
    RecordingSink sink;
    EXPECT_NE(Read(*project, &sink), 0);
    EXPECT_TRUE(project->GetResults().empty()) << Texts(project->GetResults()).join(u'\n').toStdString();
    // The alarm pass: one text per found cell, the NDE cell twice.
    int nde = 0;
    for (const QString& text : sink.texts)
        nde += text == QStringLiteral("Plant\\Pump\\NDE\\Velocity NDE");
    EXPECT_EQ(nde, 2);
    // The twin found the value stored already.
    EXPECT_EQ(StoredValues(walk.Plant(), ndeVelocity).size(), 1u);
}

TEST_F(RouteReading, NoticesReachTheirPointByExactName) {
    ASSERT_TRUE(WalkAll());
    const int32_t deId = int32_t(walk.ItemOf(velocity)->Setup().parentNumber);
    const int32_t ndeId = int32_t(walk.ItemOf(ndeVelocity)->Setup().parentNumber);
    ASSERT_TRUE(walk.Notice(QString::asprintf("Notices_%05d.txt", deId), QStringLiteral("oil leak")));
    ASSERT_TRUE(walk.Notice(QString::asprintf("notices_%05d.txt", ndeId), QStringLiteral("case differs")));
    auto project = walk.ReadProject();
    EXPECT_NE(Read(*project), 0);
    auto db = walk.Plant().OpenAgain();
    auto* storedDe = dynamic_cast<CBranch*>(db->FindTreeItem(de->GetId()));
    auto* storedNde = dynamic_cast<CBranch*>(db->FindTreeItem(nde->GetId()));
    ASSERT_TRUE(storedDe && storedNde);
    std::vector<TreeNoteRec> notes;
    ASSERT_TRUE(storedDe->ReadOwnNotes(notes));
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].text, QStringLiteral("oil leak"));
    notes.clear();
    storedNde->ReadOwnNotes(notes);
    EXPECT_TRUE(notes.empty());
}

TEST_F(RouteReading, MissingRootFolderAndDrive) {
    // Never written: the tree cannot be read.
    auto missing = std::make_unique<CZemo4InstrumentRoute>(&walk.Instrument(), QStringLiteral("Nowhere"), false);
    EXPECT_EQ(Read(*missing), 0);
    ASSERT_EQ(missing->GetResults().size(), 1u);
    EXPECT_TRUE(missing->GetResults()[0].text.startsWith(QStringLiteral("route root not found (usb disconected?) - 0 - '")))
        << missing->GetResults()[0].text.toStdString();
    EXPECT_EQ(missing->GetResults()[0].level, 2);

    ASSERT_TRUE(WalkAll());
    // The tree read, then the folder gone.
    auto gone = walk.ReadProject();
    ASSERT_TRUE(gone->ReadTree());
    ASSERT_TRUE(QDir(walk.RouteFolder()).removeRecursively());
    EXPECT_EQ(Read(*gone), 0);
    EXPECT_EQ(Texts(gone->GetResults()),
              QStringList({QStringLiteral("2|path %1 not found. (usb disconected?)").arg(walk.RouteFolder())}));

    // The drive detached: no route folder can be built.
    CZemo4ProInstrument unplugged;
    auto detached = std::make_unique<CZemo4InstrumentRoute>(&unplugged, QStringLiteral("Weekly"), false);
    detached->SetRootItem(std::make_unique<CZemo4RouteItem>(QStringLiteral("Weekly"), nullptr, detached.get(),
                                                            ZEMO_ITEM_ROOT));
    EXPECT_EQ(Read(*detached), 0);
    EXPECT_EQ(Texts(detached->GetResults()), QStringList({"2|routepath not found"}));
}

// A progress sink that runs the test's step at every text it is shown.
class StepSink : public I_InfoWnd {
public:
    int SetInfoText(const QString& text) override {
        if (onText)
            onText(text);
        return 1;
    }
    std::function<void(const QString&)> onText;
};

// The databases on a small disk of their own that fills at a chosen progress line and is
// emptied at a later one: whatever a commit on the full disk held must not count as stored.
class RouteReadingDiskFull : public ::testing::Test {
protected:
    void SetUp() override {
        if (!walk.SmallDisk())
            GTEST_SKIP() << "mounting a tmpfs is not permitted here";
        point = walk.Point(walk.Machine(QStringLiteral("Pump")), QStringLiteral("DE"));
        filler = walk.DataFile(QStringLiteral("filler"));
    }
    void TearDown() override { QFile::remove(filler); }
    // Fills the disk at the fill-th text the test's filter passes and frees it at the free-th
    // (never with -1).
    void FillBetween(const std::function<bool(const QString&)>& filter, int fill, int free) {
        sink.onText = [this, filter, fill, free, seen = 0](const QString& text) mutable {
            if (!filter(text))
                return;
            ++seen;
            if (seen == fill) {
                ASSERT_TRUE(testsupport::FillUp(filler));
            }
            if (seen == free) {
                ASSERT_TRUE(QFile::remove(filler));
            }
        };
    }
    // A route of static cells of the point, each walked with that many values; empty when
    // the walk failed.
    std::vector<CDataCell*> WalkValues(int count, int values) {
        std::vector<CDataCell*> cells;
        for (int i = 0; i < count; ++i)
            cells.push_back(
                walk.Cell(point, 1, QStringLiteral("V%1").arg(i, 2, 10, QLatin1Char('0')), k220::UnitMmPerS));
        std::vector<WalkedEntry> entries;
        for (int i = 0; i < values; ++i)
            entries.push_back({double(i) * 1000.0, 25.0, 0, 1.0 + i});
        if (!walk.WriteRoute(QStringLiteral("Weekly"), cells) || !walk.WriteInfo())
            return {};
        for (CDataCell* cell : cells)
            if (!walk.Measure(cell, entries))
                return {};
        return cells;
    }
    // After the failed read: nothing is held open, and with room again a second read stores
    // every value the analyser still holds.
    void ExpectASecondReadStoresAll(const std::vector<CDataCell*>& cells, size_t each) {
        EXPECT_FALSE(walk.Plant().Db().IsInTransaction());
        sink.onText = nullptr;
        QFile::remove(filler);
        auto again = walk.ReadProject();
        EXPECT_NE(again->ReadMeasuredRoute(&sink, 0, 100, touched, nullptr), 0);
        EXPECT_TRUE(again->GetResults().empty()) << Texts(again->GetResults()).join(u'\n').toStdString();
        for (const CDataCell* cell : cells)
            EXPECT_EQ(StoredValues(walk.Plant(), cell).size(), each) << cell->GetName().toStdString();
    }

    WalkedRoute walk{walkedtest::Walker::Zemo4Pro, "8m"};
    CBranch* point = nullptr;
    QString filler;
    StepSink sink;
    std::set<I_Db*> touched;
};

// Full after every value was written, before the read's last commit: the alarm pass is the
// last step before it.
TEST_F(RouteReadingDiskFull, TheLastCommitWithoutRoomIsNoStoreAndSaysWhy) {
    const std::vector<CDataCell*> cells = WalkValues(3, 200);
    ASSERT_EQ(cells.size(), 3u);
    FillBetween([](const QString& text) { return !text.contains(QStringLiteral("% - ")); }, 1, -1);
    auto project = walk.ReadProject();
    EXPECT_EQ(project->ReadMeasuredRoute(&sink, 0, 100, touched, nullptr), 0);
    EXPECT_EQ(Texts(project->GetResults()), QStringList({"2|cannot save: disk full - 'Plant'"}));
    EXPECT_TRUE(touched.empty());
    for (const CDataCell* cell : cells)
        EXPECT_TRUE(StoredValues(walk.Plant(), cell).empty());
    EXPECT_EQ(walk.Plant().Sql(QStringLiteral("PRAGMA integrity_check;")).trimmed(), QStringLiteral("ok"));
    ExpectASecondReadStoresAll(cells, 200);
}

// Full before the commit of every tenth item and free again after it: the items before that
// commit are not in the file, so the read has failed although later commits work.
TEST_F(RouteReadingDiskFull, AFailedCommitOfTheTenthItemStopsTheRead) {
    const std::vector<CDataCell*> cells = WalkValues(12, 100);
    ASSERT_EQ(cells.size(), 12u);
    // Items 3 to 9 are the first seven measurements; item 10's line follows its commit.
    FillBetween([](const QString& text) { return text.contains(QStringLiteral("% - ")); }, 7, 8);
    auto project = walk.ReadProject();
    EXPECT_EQ(project->ReadMeasuredRoute(&sink, 0, 100, touched, nullptr), 0);
    EXPECT_EQ(Texts(project->GetResults()), QStringList({"2|cannot save: disk full - 'Plant'"}));
    EXPECT_TRUE(StoredValues(walk.Plant(), cells[0]).empty());
    ExpectASecondReadStoresAll(cells, 100);
}

// A spectrum copy commits the read's transaction every hundred records: full before the first
// of those commits and free again after it.
TEST_F(RouteReadingDiskFull, AFailedCommitWithinACopyStopsTheRead) {
    CDataCell* velocity = walk.Cell(point, 1, QStringLiteral("Velocity"), k220::UnitMmPerS);
    CDataCell* spectrum = walk.Cell(point, 7, QStringLiteral("Spectrum"), k220::UnitMmPerS);
    CDataCell* after = walk.Cell(point, 1, QStringLiteral("After"), k220::UnitMmPerS);
    ASSERT_TRUE(walk.WriteRoute(QStringLiteral("Weekly"), {velocity, spectrum, after}) && walk.WriteInfo());
    std::vector<WalkedEntry> spectra;
    for (int i = 0; i < 150; ++i)
        spectra.push_back({double(i) * 1000.0, 25.0, 0, 0, {1, 2, 3, 4}, {10, 20, 30, 40}});
    ASSERT_TRUE(walk.Measure(velocity, {{0, 25.0, 0, 2.5}}) && walk.Measure(spectrum, spectra) &&
                walk.Measure(after, {{0, 25.0, 0, 3.5}}));
    // The copy shows one line per record.
    FillBetween([](const QString& text) { return text.endsWith(QStringLiteral("\\Spectrum")); }, 50, 120);
    auto project = walk.ReadProject();
    EXPECT_EQ(project->ReadMeasuredRoute(&sink, 0, 100, touched, nullptr), 0);
    EXPECT_EQ(Texts(project->GetResults()), QStringList({"2|Copy SPEC : cannot save: disk full"}));
    EXPECT_TRUE(StoredValues(walk.Plant(), velocity).empty());
    EXPECT_TRUE(StoredValues(walk.Plant(), after).empty());
    EXPECT_FALSE(walk.Plant().Db().IsInTransaction());
    sink.onText = nullptr;
    QFile::remove(filler);
    auto again = walk.ReadProject();
    EXPECT_NE(again->ReadMeasuredRoute(nullptr, 0, 100, touched, nullptr), 0);
    EXPECT_TRUE(again->GetResults().empty()) << Texts(again->GetResults()).join(u'\n').toStdString();
    EXPECT_EQ(StoredRecordTimes(walk.Plant(), spectrum).size(), spectra.size());
    EXPECT_EQ(StoredValues(walk.Plant(), after).size(), 1u);
}

TEST(RouteRootName, OneQuotedPartAfterABlank) {
    const struct {
        const char* name;
        int result;
        const char* database;
    } cases[] = {
        {"Route 1 'Plant A'", 1, "Plant A"}, {"Route 1", 0, ""},         {"Route 'A' 'B'", 0, ""},
        {"Route'A'", 0, ""},                 {"'Plant'", 0, ""},         {"R 'x", 1, "x"},
    };
    for (const auto& c : cases) {
        QString out = QStringLiteral("stale");
        EXPECT_EQ(ParseRouteRootDatabaseName(QString::fromUtf8(c.name), out), c.result) << c.name;
        EXPECT_EQ(out, QString::fromUtf8(c.database)) << c.name;
    }
}

} // namespace
