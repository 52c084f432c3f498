// The references and last values sent with an analyser route built from a real database
// file: the two forms, the walk past cells without one, resampled spectra, the fallback from
// a failed container, the last value in the measurement's unit and the tacho warning.
#include "instruments/analysers/project/ZemoProjects.h"
#include "instruments/analysers/route/RouteScript.h"

#include "analyser/DefinitionValues.h"
#include "analyser/MeasDefinition.h"
#include "analyser/project/ProjectAnalyser.h"
#include "analyser/project/Reference.h"
#include "core/ProgramTime.h"
#include "core/texts/StrInstr.h"
#include "database/gui/PictureCodecQt.h"
#include "model/cells/DataCellBranches.h"
#include "model/cells/PackedSamples.h"
#include "model/tree/MeasValue.h"
#include "settings/UserGlobalSettings.h"
#include "support/ScopedFileSizeLimit.h"
#include "support/ScopedMountedVolumes.h"
#include "support/TestSupport.h"
#include "tests/instruments/support/RoutePlant.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Writes analyser routes from cells of a real database file into a temporary folder and reads the
// result back with the analyser library, so that references, last values and machine pictures are
// checked as they stand on the drive. A test makes cells, turns them into a route with Route(),
// writes it with Write() and finds the id of a measurement through ItemOf(). The form of the
// output depends on process-wide settings that are read while the route is written, so a test sets
// them before that step and the fixture restores two of them afterwards.
class ZemoReferences : public ::testing::Test {
protected:
    // The sensor is stored before the channel block is filled, because the block refers to it by
    // the id the record holds after storing.
    void SetUp() override {
        ASSERT_TRUE(m_plant.IsOpen());
        m_saved = {g_UserGlobalSettings.RouteRefVer, g_UserGlobalSettings.RouteSendLast};
        SensorRec sensor;
        sensor.Name = QStringLiteral("Accelerometer");
        m_plant.Db().StoreSensor(sensor);
        m_machine = m_plant.AddMachine(QStringLiteral("Pump"));
        m_point = m_plant.AddPoint(m_machine, QStringLiteral("DE"));
        ChannelSensorRec block[kChannelSensorCount];
        // The block is read first and written back whole, so the entries other than channel 0 keep
        // what the point already had.
        m_point->GetChannelSensors(block, false);
        block[0].Channel = 0;
        block[0].SensorId = sensor.Id;
        m_point->SetChannelSensors(block, false);
        // The temporary folder doubles as the analyser's drive: after Connect() a transferred
        // route lands below it, in Zemo4route/Refs.
        m_volume.Add(m_temp.path(), QStringLiteral("Zemo4_T"), true);
    }
    // The settings are global to the process; left changed, they would alter the routes of tests
    // that run later.
    void TearDown() override {
        g_UserGlobalSettings.RouteRefVer = m_saved.first;
        g_UserGlobalSettings.RouteSendLast = m_saved.second;
    }
    // A static cell with the main values, one a minute.
    CDataCell* Overall(const QString& name, const std::vector<double>& mains) {
        // Stored in mm/s, measured by the analyser in m/s.
        CDataCell* cell = m_plant.AddCell(m_point, 1, name, [](CDataCell* c) {
            c->SetUnit(k220::UnitMmPerS);
            c->SetViewUnit(k220::UnitMPerS);
        });
        std::vector<MeasValue> values;
        for (double main : mains) {
            MeasValue m{};
            InitMeasValue(m);
            SetMeasValueType(m, 1);
            // The time comes from the number of values collected so far: the first gets 1.7e12 ms,
            // the second 60000 ms more. The last entry of the list is therefore also the newest
            // one.
            SetRecordTimeMs(m, 1.7e12 + 60000.0 * static_cast<double>(values.size()));
            SetMeasValueMain(m, main);
            // A fixed speed, so that the last-value test can recognise it in the written route.
            SetMeasValueSpeed(m, 24.5);
            values.push_back(m);
        }
        // An empty list leaves the cell without any value, which is how a test gets a cell that
        // has nothing to offer as a reference.
        if (!values.empty()) {
            EXPECT_TRUE(static_cast<CDataCellStatic*>(cell)->StoreStaticValues(values, nullptr, 0, 0));
        }
        return cell;
    }
    // Builds a route with one measurement per cell, in the order given. A choice of 1 leads to no
    // references, 2 to references from the last stored values. A refused cell marks the test as
    // failed but does not stop it.
    std::unique_ptr<CZemo4InstrumentRoute> Route(const std::vector<CDataCell*>& cells, int32_t choice) {
        auto route = std::make_unique<CZemo4InstrumentRoute>(&m_zemo4, QStringLiteral("Refs"), false);
        route->referenceKind = choice;
        for (CDataCell* cell : cells) {
            I_TreeItem* item = nullptr;
            EXPECT_TRUE(route->AddCell(cell, item, nullptr)) << cell->GetName().toStdString();
        }
        return route;
    }
    // Takes the first point of the first machine, so it fits routes whose cells sit below one
    // point. The index follows the order in which the cells were given to Route(); the item's id
    // is then read from its Setup().
    CZemo4RouteItem* ItemOf(CZemo4InstrumentRoute& route, size_t index) {
        return route.GetRootItem()->ChildItem(0)->ChildItem(0)->ChildItem(index);
    }
    // Uses the same folder for each call, so a second write replaces the first. Tests rely on this
    // to see that files of the other form are gone. A result of 1 means the route was written.
    QString Write(CZemo4InstrumentRoute& route) {
        const QString folder = m_temp.file(QStringLiteral("out"));
        EXPECT_EQ(WriteRouteScript(&m_zemo4, &route, folder, nullptr, 0, 100), 1);
        return folder;
    }

    // The order of the members matters: the folder must exist before the plant puts its database
    // file there, and as destruction runs backwards the plant is gone before the folder is
    // removed.
    testsupport::TempFolder m_temp;
    routetest::RoutePlant m_plant{m_temp.path()};
    testsupport::ScopedMountedVolumes m_volume;
    CZemo4ProInstrument m_zemo4;
    CBranch* m_machine = nullptr;
    CBranch* m_point = nullptr;
    std::pair<int32_t, int32_t> m_saved;
};

TEST_F(ZemoReferences, StaticReferencesInBothFormsAndNoneWithoutAChoice) {
    CDataCell* empty = Overall(QStringLiteral("Empty"), {});
    CDataCell* measured = Overall(QStringLiteral("Measured"), {1.0, 4.5});
    auto none = Route({empty, measured}, 1);
    QString folder = Write(*none);
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/references")));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/ref")));

    // The container: the cell without values is passed over, the other one found by its id.
    g_UserGlobalSettings.RouteRefVer = 1;
    CDataCell* second = Overall(QStringLiteral("Second"), {7.0});
    auto last = Route({empty, measured, second}, 2);
    folder = Write(*last);
    // Index 0 is the cell without values, so the measured cell is index 1. Its id names its entry
    // in the container and its single file.
    const uint32_t measuredId = ItemOf(*last, 1)->Setup().number;
    k220::ReferenceFile container;
    ASSERT_TRUE(container.Open(folder + QStringLiteral("/references")));
    // The directory, read back in ascending id order.
    std::vector<uint32_t> ids;
    for (const auto& entry : container.offsets)
        ids.push_back(entry.first);
    EXPECT_EQ(ids, std::vector<uint32_t>({measuredId, ItemOf(*last, 2)->Setup().number}));
    // The newest value counts, not the first: of 1.0 and 4.5 mm/s the 4.5 is sent, divided by 1000
    // for the analyser's m/s, which gives 0.0045. The 7.0 mm/s of the second cell gives 0.007.
    for (const auto& [index, expected] : {std::pair{1, 0.0045}, std::pair{2, 0.007}}) {
        k220::Stream* stream = nullptr;
        ASSERT_TRUE(container.Find(ItemOf(*last, size_t(index))->Setup().number, stream));
        k220::ReferenceValue value;
        // The value is read with the parameters of the same measurement it was written for, so the
        // item's own setup is handed in.
        ASSERT_TRUE(value.Read(*stream, &ItemOf(*last, size_t(index))->Setup().body.measurement.params));
        EXPECT_DOUBLE_EQ(value.value, expected);
    }
    container.Close();
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/ref")));

    // The single files.
    g_UserGlobalSettings.RouteRefVer = 0;
    // The same route object is written again without being rebuilt, which shows that the form is
    // chosen at writing time and not when the cells are added.
    folder = Write(*last);
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/references")));
    // The names carry the id padded to five digits, so an id of 4 would give Ref_00004.bin. The
    // cell without values has no file here either.
    EXPECT_EQ(QDir(folder + QStringLiteral("/ref")).entryList(QDir::Files, QDir::Name),
              QStringList({QString::asprintf("Ref_%05u.bin", measuredId),
                           QString::asprintf("Ref_%05u.bin", ItemOf(*last, 2)->Setup().number)}));
    k220::StreamFileBuffered file;
    ASSERT_TRUE(file.OpenRead(folder + QString::asprintf("/ref/Ref_%05u.bin", measuredId)));
    k220::ReferenceValue single;
    ASSERT_TRUE(single.Read(file, &ItemOf(*last, 1)->Setup().body.measurement.params));
    EXPECT_DOUBLE_EQ(single.value, 0.0045);
}

TEST_F(ZemoReferences, AFailedContainerGivesTheSingleFiles) {
    g_UserGlobalSettings.RouteRefVer = 1;
    auto route = Route({Overall(QStringLiteral("A"), {2.0}), Overall(QStringLiteral("B"), {3.0})}, 2);
    // Two measurements of one id: the container refuses the second.
    ItemOf(*route, 1)->Setup().number = ItemOf(*route, 0)->Setup().number;
    const QString folder = Write(*route);
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/references")));
    // Both measurements now share one id and so one file name; the second reference replaces the
    // first and a single file remains.
    EXPECT_EQ(QDir(folder + QStringLiteral("/ref")).entryList(QDir::Files).size(), 1);
    // The fallback is no failure of the route: the finished script is still there.
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/script.orvex")));
}

TEST_F(ZemoReferences, SpectraAreResampledToTheMeasurementsLines) {
    CDataCell* spectrum = m_plant.AddCell(m_point, 7, QStringLiteral("Spectrum"), [](CDataCell* c) {
        c->SetUnit(k220::UnitMmPerS);
        c->SetViewUnit(k220::UnitMmPerS);
    });
    // This route serves to learn the measurement's parameters and is not written. The expected
    // line count and spacing come from it, so the test holds no fixed numbers for them.
    auto probe = Route({spectrum}, 2);
    const k220::MeasParams params = ItemOf(*probe, 0)->Setup().body.measurement.params;
    int32_t lines = 0;
    ASSERT_TRUE(k220::GetSetupLines(params, lines));
    const double spacing = k220::GetAbscissaStepOf(params).first;
    ASSERT_GT(spacing, 0.0);
    // Guards the second case, which halves the line count and needs enough lines on both sides of
    // the cut.
    ASSERT_GT(lines, 8);
    auto* dynamic = static_cast<CDataCellDynamic*>(spectrum);
    const struct {
        double sourceStep;
        int sourceCount;
        int step;   // source values per measurement line
        int filled; // lines that get a source value
    } cases[] = {
        {spacing / 2.0, 4 * lines, 2, lines + 1},
        {spacing, lines / 2, 1, lines / 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        // Each sample holds its own index as its value, so a value read back tells which source
        // sample was picked for the line.
        std::vector<DynSample> samples(static_cast<size_t>(c.sourceCount));
        for (int i = 0; i < c.sourceCount; ++i)
            samples[static_cast<size_t>(i)] = {static_cast<float>(i), 0};
        int32_t id = 0;
        ASSERT_TRUE(dynamic->StoreDynRecordValues(id, MsToFileTime(1.7e12 + c.step), c.sourceCount, c.sourceStep,
                                                  25.0, 0, 1, samples.data(), 1.0f, 2, 0));
        // The same record is sent in both forms, because they differ in more than the file layout:
        // the container is read back as floats, the single file as doubles.
        for (int32_t form : {1, 0}) {
            g_UserGlobalSettings.RouteRefVer = form;
            auto route = Route({spectrum}, 2);
            const QString folder = Write(*route);
            const uint32_t itemId = ItemOf(*route, 0)->Setup().number;
            k220::ReferenceSpectrum reference;
            if (form == 1) {
                k220::ReferenceFile container;
                ASSERT_TRUE(container.Open(folder + QStringLiteral("/references")));
                k220::Stream* stream = nullptr;
                ASSERT_TRUE(container.Find(itemId, stream));
                ASSERT_TRUE(reference.ReadFloats(*stream, &params));
            } else {
                k220::StreamFileBuffered file;
                ASSERT_TRUE(file.OpenRead(folder + QString::asprintf("/ref/Ref_%05u.bin", itemId)));
                ASSERT_TRUE(reference.ReadDoubles(file, &params));
            }
            // The library keeps one value per line.
            ASSERT_EQ(reference.values.size(), k220::ReferenceValueCount(params));
            for (int i = 0; i < static_cast<int>(reference.values.size()); ++i) {
                const double expected = i < c.filled ? double(i * c.step) : 0.0;
                ASSERT_EQ(reference.values[static_cast<size_t>(i)], expected) << "line " << i << " form " << form;
            }
        }
    }
}

TEST_F(ZemoReferences, AReferenceTheDriveDoesNotTakeFailsTheRoute) {
    CDataCell* spectrum = m_plant.AddCell(m_point, 7, QStringLiteral("Spectrum"), [](CDataCell* c) {
        c->SetUnit(k220::UnitMmPerS);
        c->SetViewUnit(k220::UnitMmPerS);
    });
    auto* dynamic = static_cast<CDataCellDynamic*>(spectrum);
    std::vector<DynSample> samples(4000, DynSample{1.0f, 0});
    int32_t id = 0;
    ASSERT_TRUE(dynamic->StoreDynRecordValues(id, MsToFileTime(1.7e12), static_cast<int32_t>(samples.size()),
                                              0.25, 25.0, 0, 1, samples.data(), 1.0f, 2, 0));
    // TransferRoute() writes to the connected drive, unlike the direct script writing in the other
    // tests, so the instrument has to find the volume first.
    ASSERT_TRUE(m_zemo4.Connect());
    for (int32_t form : {1, 0}) {
        SCOPED_TRACE(form);
        g_UserGlobalSettings.RouteRefVer = form;
        auto route = Route({spectrum}, 2);
        route->SetStatus(PROJECT_STATUS_NEW);
        const QString folder = m_temp.path() + QStringLiteral("/Zemo4route/Refs");
        // Needed in both passes: even when the container was asked for, the error message names
        // the single file that was tried last.
        const QString single =
            folder + QString::asprintf("/ref/Ref_%05u.bin", ItemOf(*route, 0)->Setup().number);
        // Written whole once, for the sizes of the script and of the reference.
        ASSERT_TRUE(m_zemo4.TransferRoute(route.get(), nullptr, 0, 100));
        const qint64 script = QFileInfo(folder + QStringLiteral("/script")).size();
        const qint64 reference =
            QFileInfo(form == 1 ? folder + QStringLiteral("/references") : single).size();
        // The limit set below is the script's size plus 256. With at least 512 bytes between the
        // two, the script fits with room to spare and the reference cannot: a script of 3000 bytes
        // gives a limit of 3256, and the reference is larger than 3512.
        ASSERT_LT(script + 512, reference);

        // The successful transfer moved the status on, so it is set back; otherwise the check
        // after the failed transfer could not tell whether the status was left alone.
        route->SetStatus(PROJECT_STATUS_NEW);
        m_zemo4.ClearMessages();
        {
            // The limit holds for this block, so the later transfer can write the full size again.
            testsupport::ScopedFileSizeLimit limit(static_cast<rlim_t>(script + 256));
            EXPECT_FALSE(m_zemo4.TransferRoute(route.get(), nullptr, 0, 100));
        }
        EXPECT_EQ(route->GetStatus(), PROJECT_STATUS_NEW);
        // The container gave way to the single files, which failed as well.
        EXPECT_EQ(m_zemo4.GetMessages(),
                  QStringList({QStringLiteral("route ! write error\r\n%1").arg(single)}));
        EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/references")));
        // Without this file the route does not count as finished, so a failed transfer must not
        // leave it behind.
        EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/script.orvex")));

        // With room again the route goes whole.
        m_zemo4.ClearMessages();
        // The status was not touched by the failure, so the same route can be sent again without
        // further preparation.
        EXPECT_TRUE(m_zemo4.TransferRoute(route.get(), nullptr, 0, 100));
        EXPECT_EQ(route->GetStatus(), PROJECT_STATUS_SENT);
        EXPECT_EQ(QFileInfo(form == 1 ? folder + QStringLiteral("/references") : single).size(), reference);
        EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/script.orvex")));
    }
}

TEST_F(ZemoReferences, TheLastValueTravelsInTheMeasurementsUnit) {
    CDataCell* cell = Overall(QStringLiteral("Velocity"), {1.0, 6.25});
    g_UserGlobalSettings.RouteSendLast = 1;
    auto route = Route({cell}, 1);
    const QString folder = Write(*route);
    k220::ProjectAnalyser project;
    // The library wants the parent folder and the route's name apart, hence the split of the path;
    // 0 means opened.
    ASSERT_EQ(project.Open(QFileInfo(folder).path(), QFileInfo(folder).fileName(), false), 0);
    const k220::MeasSetup* written = nullptr;
    for (const k220::MeasSetup* node : project.nodes) {
        if (node->body.kind == k220::Measurement)
            written = node;
    }
    ASSERT_NE(written, nullptr);
    ASSERT_TRUE(written->body.measurement.stampA);
    // The main value is converted and the speed is not: 6.25 mm/s becomes 0.00625 m/s, while 24.5
    // arrives as stored.
    EXPECT_DOUBLE_EQ(written->body.measurement.stampA->values[1], 0.00625);
    EXPECT_EQ(written->body.measurement.stampA->values[0], 24.5);
    // The folder is written again below, so the project is closed first. The pointer found above
    // refers to its nodes and is not used past this line.
    project.Close();

    g_UserGlobalSettings.RouteSendLast = 0;
    Write(*route);
    ASSERT_EQ(project.Open(QFileInfo(folder).path(), QFileInfo(folder).fileName(), false), 0);
    for (const k220::MeasSetup* node : project.nodes)
        EXPECT_FALSE(node->body.measurement.stampA) << node->number;
}

TEST_F(ZemoReferences, AGearedMachineWithoutTachoGivesOneWarning) {
    CBranch* gear = m_plant.AddPoint(m_machine, QStringLiteral("Gear"));
    gear->SetSpeedFactor(3.0);
    auto route = Route({Overall(QStringLiteral("a"), {}), m_plant.AddCell(gear, 1, QStringLiteral("g1")),
                        m_plant.AddCell(gear, 1, QStringLiteral("g2"))},
                       1);
    // Leaves out whatever the adding of cells reported, so the count below belongs to the writing.
    route->ClearResults();
    Write(*route);
    // Two cells hang below the geared point, yet the missing tacho is reported once for the
    // machine and not per measurement.
    ASSERT_EQ(route->GetResults().size(), 1u);
    EXPECT_EQ(route->GetResults()[0].text, g_strInstr.MachineTachoPositionIsNotDefined);
    EXPECT_EQ(route->GetResults()[0].level, ROUTE_RESULT_WARNING);
}

TEST_F(ZemoReferences, MachineImagesAreShrunkToTheLimitAsJpeg) {
    // 1000 x 400: red left half, blue right half.
    QImage picture(1000, 400, QImage::Format_RGB32);
    picture.fill(Qt::red);
    for (int y = 0; y < 400; ++y)
        for (int x = 500; x < 1000; ++x)
            picture.setPixelColor(x, y, Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(picture.save(&buffer, "PNG"));
    tImage image;
    image.Name = QStringLiteral("Pump type");
    image.Bytes = png;
    image.ByteSize = static_cast<int32_t>(png.size());
    ASSERT_TRUE(m_plant.Db().SaveImage(&image));
    // The id is set by the saving and is what links the picture to the machine in the next step.
    ASSERT_GT(image.Id, 0);
    ASSERT_TRUE(m_machine->SetMachTypeImageId(image.Id));

    CPictureCodecQt codec;
    // The codec is registered by address and lives on this test's stack, so it has to be
    // unregistered before the function ends.
    SetPictureCodec(&codec);
    const auto savedImages = std::make_pair(g_UserGlobalSettings.RouteImages, g_UserGlobalSettings.RouteImages_MaxSize);
    g_UserGlobalSettings.RouteImages = 1;
    // The longer side decides: 1000 x 400 with a limit of 500 is halved to 500 x 200, keeping the
    // proportions.
    g_UserGlobalSettings.RouteImages_MaxSize = 500;
    auto route = Route({Overall(QStringLiteral("v"), {})}, 1);
    QString folder = Write(*route);
    const QString picture0 = QStringLiteral("%1/notices/images/%2/img.jpg")
                                 .arg(folder)
                                 .arg(route->GetRootItem()->ChildItem(0)->Setup().number);
    const qint64 pictureSize = QFileInfo(picture0).size();
    const qint64 scriptSize = QFileInfo(folder + QStringLiteral("/script")).size();
    // As in the drive test above, the gap guarantees a file size limit that lets the script
    // through and stops the picture.
    ASSERT_LT(scriptSize + 512, pictureSize);
    // A picture the drive does not take is no part of the measuring: skipped, told, removed.
    m_zemo4.ClearMessages();
    {
        testsupport::ScopedFileSizeLimit limit(static_cast<rlim_t>(scriptSize + 256));
        EXPECT_EQ(WriteRouteScript(&m_zemo4, route.get(), folder, nullptr, 0, 100), 1);
    }
    EXPECT_EQ(m_zemo4.GetMessages(),
              QStringList({QStringLiteral("route ! write error\r\n%1").arg(picture0)}));
    EXPECT_FALSE(QFileInfo::exists(picture0));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/script.orvex")));
    // Written once more without the limit, because the picture was removed after the failed
    // attempt and the checks below need it.
    folder = Write(*route);
    SetPictureCodec(nullptr);
    g_UserGlobalSettings.RouteImages = savedImages.first;
    g_UserGlobalSettings.RouteImages_MaxSize = savedImages.second;

    const uint32_t machineId = route->GetRootItem()->ChildItem(0)->Setup().number;
    const QString images = folder + QStringLiteral("/notices/images");
    EXPECT_EQ(QDir(images).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList({QString::number(machineId)}));
    const QString jpeg = images + QStringLiteral("/%1/img.jpg").arg(machineId);
    QImageReader reader(jpeg);
    EXPECT_EQ(reader.format(), QByteArray("jpeg"));
    const QImage shrunk = reader.read();
    ASSERT_FALSE(shrunk.isNull());
    EXPECT_EQ(shrunk.size(), QSize(500, 200));
    // Colours at a quarter and three quarters of the width, away from the JPEG's edge blur.
    const QColor left = shrunk.pixelColor(125, 100);
    const QColor right = shrunk.pixelColor(375, 100);
    // The bounds are loose because JPEG does not keep pure colours exactly.
    EXPECT_GT(left.red(), 200);
    EXPECT_LT(left.blue(), 60);
    EXPECT_GT(right.blue(), 200);
    EXPECT_LT(right.red(), 60);

    // Without a codec the images are skipped.
    Write(*route);
    // The same folder held the picture a moment ago, so this also shows that a new write clears
    // old images away.
    EXPECT_FALSE(QFileInfo::exists(images));
}

} // namespace
