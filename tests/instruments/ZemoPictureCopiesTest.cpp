// The picture copies: image files and thermal camera files of measured entries, written into
// the picture folders by the analyser library, stored as the cell's images and thermal images
// and read back after reopening the database file.
#include "instruments/analysers/copies/PictureCopies.h"

#include "analyser/buffers/DataBufferRecordImage.h"
#include "core/DateTimeText.h"
#include "core/ProgramTime.h"
#include "database/gui/PictureCodecQt.h"
#include "model/cells/CellBinaries.h"
#include "tests/instruments/support/CopyFixture.h"
#include "tests/instruments/support/ThermalFile.h"

#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <cmath>

using namespace copytest;

namespace {

// The Qt codec registered for the test's scope, or none.
class ScopedCodec {
public:
    explicit ScopedCodec(IPictureCodec* codec) : m_old(GetPictureCodec()) { SetPictureCodec(codec); }
    ~ScopedCodec() { SetPictureCodec(m_old); }

private:
    IPictureCodec* m_old;
};

class PictureCopies : public CopyFrame {
protected:
    // A picture file of the size, filled with one colour.
    QString Picture(const QString& name, int width, int height, const char* format) {
        const QString path = Source(name);
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(QColor(200, 40, 10));
        EXPECT_TRUE(image.save(path, format)) << name.toStdString();
        return path;
    }
    QString Text(const QString& name) {
        const QString path = Source(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a picture\n");
        return path;
    }
    QString Thermal(const QString& name, const thermaltest::ThermalFile& content) {
        const QString path = Source(name);
        EXPECT_TRUE(thermaltest::WriteThermalFile(path, content));
        return path;
    }
    // One entry per list of files, a second apart, as the analyser leaves them.
    std::unique_ptr<k220::DataBuffer> Entries(int32_t dataType,
                                              const std::vector<std::vector<QString>>& files) {
        const k220::MeasSetup setup = Setup(dataType, k220::UnitNone);
        return WriteAndOpen(setup, files.size(), [&](k220::DataBuffer& writer, size_t i, Written& w) {
            auto* images = dynamic_cast<k220::DataBufferImage*>(&writer);
            if (!images)
                return false;
            images->imageFiles = files[i];
            w = Written{double(i) * 1000.0, 25.0, 0, false, 0};
            return true;
        });
    }
    std::vector<ImageItemInfo> StoredImages(const CDataCell* cell) {
        auto db = plant.OpenAgain();
        std::vector<ImageItemInfo> out;
        if (CDataCell* again = db ? db->FindCell(cell->GetId()) : nullptr)
            again->LoadImageInfoList(out);
        return out;
    }
    std::vector<std::pair<ThermalItemInfo, std::vector<ThermalLayer>>> StoredThermal(const CDataCell* cell) {
        auto db = plant.OpenAgain();
        std::vector<std::pair<ThermalItemInfo, std::vector<ThermalLayer>>> out;
        CDataCell* again = db ? db->FindCell(cell->GetId()) : nullptr;
        std::vector<ThermalItemInfo> items;
        if (!again || !again->LoadBinaryItemList(items))
            return out;
        for (const ThermalItemInfo& item : items) {
            std::vector<ThermalLayer> layers;
            again->LoadThermalLayers(item, layers);
            out.emplace_back(item, std::move(layers));
        }
        return out;
    }
    // Every file a test makes lies in a folder of its own, apart from the route.
    QString Source(const QString& name) {
        QDir().mkpath(folder.path() + QStringLiteral("/camera"));
        return folder.path() + QStringLiteral("/camera/") + name;
    }
    static double EntryMs(int i) { return FileTimeToMs(TicksAt(i * 1000.0)); }

    CPictureCodecQt qt;
};

TEST_F(PictureCopies, EveryImageFileOfAnEntryOnceWithItsSize) {
    ScopedCodec codec(&qt);
    const QString a = Picture(QStringLiteral("a.png"), 40, 30, "PNG");
    const QString b = Picture(QStringLiteral("b.jpg"), 64, 48, "JPEG");
    const QString c = Picture(QStringLiteral("c.png"), 8, 6, "PNG");
    const QString notes = Text(QStringLiteral("d.png"));
    auto buffer = Entries(31, {{a, b, notes, c}, {a}});
    ASSERT_NE(buffer, nullptr);
    CDataCell* cell = Cell(19, k220::UnitNone);
    const k220::MeasSetup setup = Setup(31, k220::UnitNone);
    ASSERT_EQ(CopyImage(&setup, buffer.get(), cell, 2, messages, nullptr, 0, 100), 1);
    EXPECT_TRUE(messages.empty());
    std::vector<ImageItemInfo> images = StoredImages(cell);
    ASSERT_EQ(images.size(), 4u); // the text file is skipped
    std::sort(images.begin(), images.end(), [](const auto& x, const auto& y) { return x.time < y.time; });
    // The files of the first entry in their folder's order: a, b, c, d (d is no picture).
    const struct {
        QString name;
        int width, height;
        double ms;
    } expected[] = {{QStringLiteral("a.png"), 40, 30, EntryMs(0)},
                    {QStringLiteral("b.jpg"), 64, 48, EntryMs(0) + 1},
                    {QStringLiteral("c.png"), 8, 6, EntryMs(0) + 2},
                    {QStringLiteral("a.png"), 40, 30, EntryMs(1)}};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(images[i].name.endsWith(QStringLiteral("/") + expected[i].name))
            << images[i].name.toStdString();
        EXPECT_TRUE(QFileInfo::exists(images[i].name));
        EXPECT_EQ(images[i].width, expected[i].width);
        EXPECT_EQ(images[i].height, expected[i].height);
        EXPECT_NEAR(images[i].time, expected[i].ms, 0.5);
    }

    // The same route again stores nothing.
    ASSERT_EQ(CopyImage(&setup, buffer.get(), cell, 2, messages, nullptr, 0, 100), 1);
    EXPECT_EQ(StoredImages(cell).size(), 4u);
    EXPECT_TRUE(messages.empty());

    // Without a codec no file is a picture.
    CDataCell* blind = Cell(19, k220::UnitNone);
    {
        ScopedCodec none(nullptr);
        ASSERT_EQ(CopyImage(&setup, buffer.get(), blind, 2, messages, nullptr, 0, 100), 1);
    }
    EXPECT_TRUE(StoredImages(blind).empty());

    EXPECT_EQ(CopyImage(&setup, buffer.get(), Cell(7, k220::UnitMmPerS), 2, messages, nullptr, 0, 100), 0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, QStringLiteral("Copy Image : data type mismatch (31 - 7)"));
}

TEST_F(PictureCopies, ThermalFilesPairedWithTheirPhotos) {
    ScopedCodec codec(&qt);
    thermaltest::ThermalFile camera{5,  6, 40,
                                    30, 4, {20.5f, 21.0f, 22.5f, 23.0f, 24.5f, 25.0f, 26.5f, 27.0f}};
    const QString thm = Thermal(QStringLiteral("IR_0001.THM"), camera);
    const QString jpg = Picture(QStringLiteral("IR_0001.JPG"), 32, 24, "JPEG");
    const QString notes = Text(QStringLiteral("notes.txt"));
    const QString photoOnly = Picture(QStringLiteral("IR_0002.JPG"), 16, 12, "JPEG");
    thermaltest::ThermalFile empty{0, 0, 0, 0, 0, {}};
    const QString flat = Thermal(QStringLiteral("ir_0003.thm"), empty);
    const QString broken = Text(QStringLiteral("ir_0004.thm"));
    auto buffer = Entries(30, {{thm, jpg, notes}, {photoOnly, flat, broken}});
    ASSERT_NE(buffer, nullptr);
    CDataCell* cell = Cell(31, k220::UnitNone);
    const k220::MeasSetup setup = Setup(30, k220::UnitNone);
    ASSERT_EQ(CopyThermo(&setup, buffer.get(), cell, 2, messages, nullptr, 0, 100), 1);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].level, 1);
    EXPECT_EQ(messages[0].text, QStringLiteral("Copy Thermo : img ir_0003 cx <= 0 ?"));
    EXPECT_TRUE(messages[1].text.startsWith(QStringLiteral("Copy Thermo : err loading termo img 2 - ")))
        << messages[1].text.toStdString();
    EXPECT_TRUE(messages[1].text.endsWith(QStringLiteral("/ir_0004.thm")));
    messages.clear();

    auto stored = StoredThermal(cell);
    ASSERT_EQ(stored.size(), 2u);
    std::sort(stored.begin(), stored.end(),
              [](const auto& x, const auto& y) { return x.first.time < y.first.time; });
    // The first entry: one pair of both files, the text file dropped.
    const ThermalItemInfo& first = stored[0].first;
    EXPECT_EQ(first.note, QStringLiteral("ir_0001"));
    EXPECT_NEAR(first.time, EntryMs(0), 0.5);
    EXPECT_EQ(first.resx, 4);
    EXPECT_EQ(first.resy, 2);
    EXPECT_EQ(first.placement.left, 5);
    EXPECT_EQ(first.placement.top, 6);
    EXPECT_EQ(first.placement.right, 45);
    EXPECT_EQ(first.placement.bottom, 36);
    ASSERT_EQ(stored[0].second.size(), 1u);
    const ThermalLayer& layer = stored[0].second[0];
    EXPECT_EQ(layer.name, QStringLiteral("ir_0001") + FormatFileTime(TicksAt(0)));
    EXPECT_EQ(layer.temperatures, camera.temperatures);
    const QImage photo = QImage::fromData(layer.picture, "PNG");
    EXPECT_EQ(photo.size(), QSize(32, 24));
    // The second entry: the photo alone (the other two pairs were refused).
    const ThermalItemInfo& second = stored[1].first;
    EXPECT_EQ(second.resx, 0);
    EXPECT_EQ(second.placement.right, 0);
    ASSERT_EQ(stored[1].second.size(), 1u);
    EXPECT_TRUE(stored[1].second[0].temperatures.empty());
    EXPECT_EQ(QImage::fromData(stored[1].second[0].picture, "PNG").size(), QSize(16, 12));

    // The second entry's record bears the title of its last pair, one that was refused: a
    // second copy still finds both entries stored, and says nothing.
    EXPECT_EQ(stored[1].first.note, QStringLiteral("ir_0004"));
    ASSERT_EQ(CopyThermo(&setup, buffer.get(), cell, 2, messages, nullptr, 0, 100), 1);
    EXPECT_EQ(StoredThermal(cell).size(), 2u);
    EXPECT_TRUE(messages.empty());

    // Without a codec the photos cannot be decoded.
    CDataCell* blind = Cell(31, k220::UnitNone);
    auto photos = Entries(30, {{photoOnly}});
    ASSERT_NE(photos, nullptr);
    {
        ScopedCodec none(nullptr);
        ASSERT_EQ(CopyThermo(&setup, photos.get(), blind, 2, messages, nullptr, 0, 100), 1);
    }
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].text.startsWith(QStringLiteral("Copy Thermo : err loading termo jpg 0 - ")));
    EXPECT_TRUE(StoredThermal(blind).empty());
}

// A photo is read whole: one past 64 MiB (a good picture with a long tail, as a damaged card
// may leave it) is refused with its message, and the thermal file of the pair is kept.
TEST_F(PictureCopies, APhotoAbove64MiBIsRefused) {
    ScopedCodec codec(&qt);
    thermaltest::ThermalFile camera{5, 6, 40, 30, 2, {20.5f, 21.0f, 22.5f, 23.0f}};
    const QString thm = Thermal(QStringLiteral("IR_0007.THM"), camera);
    const QString jpg = Picture(QStringLiteral("IR_0007.JPG"), 32, 24, "JPEG");
    QFile photo(jpg);
    ASSERT_TRUE(photo.resize((int64_t(64) << 20) + 1)); // sparse: no disk taken
    auto buffer = Entries(30, {{thm, jpg}});
    ASSERT_NE(buffer, nullptr);
    CDataCell* cell = Cell(31, k220::UnitNone);
    const k220::MeasSetup setup = Setup(30, k220::UnitNone);
    ASSERT_EQ(CopyThermo(&setup, buffer.get(), cell, 2, messages, nullptr, 0, 100), 1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].level, 1);
    EXPECT_TRUE(messages[0].text.startsWith(QStringLiteral("Copy Thermo : termo jpg 0 above 64 MB - ")))
        << messages[0].text.toStdString();
    EXPECT_TRUE(messages[0].text.endsWith(QStringLiteral("/ir_0007.jpg"), Qt::CaseInsensitive));
    // Nothing of the refused pair is stored.
    EXPECT_TRUE(StoredThermal(cell).empty());
}

TEST(ThermoFilePairs, ByTitleInTheOrderTheyCome) {
    testsupport::TempFolder dir;
    const auto make = [&](const QString& name) {
        QFile file(dir.path() + QStringLiteral("/") + name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return file.fileName();
    };
    const QString thm1 = make(QStringLiteral("IR_0001.THM")), jpg1 = make(QStringLiteral("IR_0001.JPG"));
    const QString txt = make(QStringLiteral("notes.txt")), jpg2 = make(QStringLiteral("Ir_0002.jpg"));
    const QString thm3 = make(QStringLiteral("ir_0003.thm")), bare = make(QStringLiteral("README"));
    const QString gone = dir.path() + QStringLiteral("/IR_0004.JPG");
    QStringList paths{jpg2, thm1, txt, gone, bare, thm3, jpg1};
    std::vector<ThermoFilePair> pairs;
    PairThermoFiles(paths, pairs);
    EXPECT_TRUE(paths.isEmpty());
    ASSERT_EQ(pairs.size(), 3u);
    EXPECT_EQ(pairs[0].title, QStringLiteral("ir_0002"));
    EXPECT_EQ(pairs[0].thermalPath, QString());
    EXPECT_EQ(pairs[0].photoPath, jpg2);
    EXPECT_EQ(pairs[1].title, QStringLiteral("ir_0001"));
    EXPECT_EQ(pairs[1].thermalPath, thm1); // as the file system names it
    EXPECT_EQ(pairs[1].photoPath, jpg1);
    EXPECT_EQ(pairs[2].title, QStringLiteral("ir_0003"));
    EXPECT_EQ(pairs[2].thermalPath, thm3);
    EXPECT_EQ(pairs[2].photoPath, QString());
    EXPECT_EQ(FindFileByTitleAndExtension({txt, jpg1}, QStringLiteral("IR_0001"), QStringLiteral("JPG")), 1);
    EXPECT_EQ(FindFileByTitleAndExtension({txt, jpg1}, QStringLiteral("ir_0001"), QStringLiteral("thm")), -1);
}

} // namespace
