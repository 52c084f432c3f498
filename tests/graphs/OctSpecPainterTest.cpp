// The octave painter drawing the provider of the octave buffer over a real file: the bars
// stand at the stored levels and the alarm-limit line of the cell's pack crosses them.
#include "PainterTestSupport.h"

#include "database/SchemaUpgrade.h"
#include "database/sqlite/DB_SQLite.h"
#include "graphs/data/BufferOctSpec.h"
#include "graphs/painters/GraphOctSpec.h"
#include "model/cells/CellIsoLimits.h"
#include "model/tree/Branch.h"
#include "support/TestSupport.h"
#include "tests/graphs/GraphDataFixture.h"

#include <cstring>

using namespace painter_test;

namespace {

// Builds a database file holding a machine, a point, an octave cell with one limit pack and a
// single six-band record, then closes it and reads it again through a new database object. From
// the first session only the cell's id and the expected line colour are kept.
class OctSpecPainterTest : public PainterFixture {
protected:
    void SetUp() override {
        PainterFixture::SetUp();
        // The replacement pause returns at once. TearDown passes nullptr, because the function is
        // set outside the fixture and would outlive the test.
        SetSchemaPauseFunction([](int) {});
        m_Path = m_Dir.file(QStringLiteral("octave.vxb"));
        std::unique_ptr<DB_SQLite> made(DB_SQLite::CreateDatabaseAt(QStringLiteral("octave"), m_Path));
        ASSERT_NE(made, nullptr);
        // The creating object is dropped before Open, so two objects never hold the file together.
        made.reset();
        Open();
        auto* root = dynamic_cast<CBranch*>(m_Db->GetTreeRoot());
        auto* machine = new CBranch(m_Db.get(), root, BRANCH_MACHINE);
        machine->SetName(QStringLiteral("Fan"));
        ASSERT_TRUE(m_Db->StoreBranch(machine));
        root->InsertChildSorted(machine);
        auto* point = new CBranch(m_Db.get(), machine, BRANCH_POINT_1D);
        point->SetName(QStringLiteral("P1"));
        ASSERT_TRUE(m_Db->StoreBranch(point));
        machine->InsertChildSorted(point);
        CDataCell* cell = CreateNewDataCell(CDataCellOctaveSpec::kDataType, m_Db.get(), point);
        cell->SetName(QStringLiteral("Octave"));
        cell->SetUnit(k220::UnitMmPerS);
        point->InsertChildSorted(cell);
        ASSERT_TRUE(m_Db->AddCell(cell));
        const std::vector<SeverityRec> levels = m_Db->GetSeverityLevels();
        // Both levels[0] and levels[1] are used below, so two severity levels are the least the
        // test can work with.
        ASSERT_GE(levels.size(), 2u);
        m_LineColor = COLORREF(levels[1].Color);
        std::unique_ptr<LimitsPack> pack;
        // One limit separates two zones, so there is one limit value and two severity ids. The
        // line at 5.5 is expected in the colour of the second level, the one above the limit.
        ASSERT_TRUE(BuildLimitsPack(pack, QStringLiteral("Zones"), QString(), QString(), k220::UnitMmPerS, 1,
                                    {5.5}, {levels[0].Id, levels[1].Id}, 0));
        pack->type = LIMIT_PACK_THRESHOLD;
        std::vector<std::unique_ptr<LimitsPack>> packs;
        packs.push_back(std::move(pack));
        // The pack has to be on the cell before InsertIntoDb, because the drawing later sees only
        // what the file holds.
        cell->AdoptLimitPacks(packs);
        ASSERT_TRUE(cell->InsertIntoDb());
        // A band takes 17 bytes without padding: the level at 0, the frequency at 8 and a last
        // byte that stays 0 here. Band 2 therefore starts at 34 and its frequency at 42, which is
        // why the doubles are copied with memcpy.
        std::vector<uint8_t> bytes(kLevels.size() * 17);
        for (size_t i = 0; i < kLevels.size(); ++i) {
            // The frequency doubles from band to band: 31.5, 63, 126 and so on up to 1008.
            const double f = 31.5 * double(1 << i);
            std::memcpy(bytes.data() + i * 17, &kLevels[i], 8);
            std::memcpy(bytes.data() + i * 17 + 8, &f, 8);
        }
        DynRecordHeader header;
        header.Time = MsToFileTime(1.7e12);
        // The count is in bands, not bytes: 6 for a block of 102 bytes.
        header.ItemCount = int32_t(kLevels.size());
        int32_t id = 0;
        ASSERT_TRUE(dynamic_cast<CDataCellOctaveSpec*>(cell)->StoreOctaveRecord(id, header, bytes.data(), 9.0,
                                                                                8.0, 1));
        // The id outlasts the reopening; the cell pointer belongs to the database object that Open
        // replaces.
        m_CellId = cell->GetId();
        // Reopened: the buffer reads what the file holds.
        m_Db->StopCloudWorker();
        m_Db->CloseDatabase();
        Open();
        // The view unit is the unit the cell was stored with, so drawn heights compare directly
        // with kLevels.
        m_Params.ViewParams->ViewUnit = k220::UnitMmPerS;
        m_Params.ViewParams->ViewDetectTp = 1;
        m_Params.ViewParams->SpecAxeTypeY = 1;
        m_Params.AddCell(m_CellId, QStringLiteral("Octave"), CDataCellOctaveSpec::kDataType);
        m_Buffer = std::make_unique<CBuffer_OctSpec>(m_Db.get(), &m_Params, nullptr, nullptr);
    }
    // GoogleTest runs this after a failed SetUp too, so m_Db may still be null. The buffer goes
    // first, since it was given a pointer to the database.
    void TearDown() override {
        m_Buffer.reset();
        if (m_Db) {
            m_Db->StopCloudWorker();
            m_Db->CloseDatabase();
        }
        SetSchemaPauseFunction(nullptr);
        PainterFixture::TearDown();
    }
    void Open() {
        m_Db = std::make_unique<DB_SQLite>(QStringLiteral("Test"), &m_Sink);
        ASSERT_TRUE(m_Db->SetDatabaseFile(m_Path));
        int code = 1;
        ASSERT_TRUE(m_Db->OpenAndCheck(&code, nullptr, nullptr));
    }

    // Three levels (7, 9, 6) rise above the limit of 5.5 and three stay below it. The order is
    // neither rising nor falling, so exchanged bands would show.
    const std::vector<double> kLevels = {2, 7, 4, 9, 1, 6};
    testsupport::TempFolder m_Dir;
    QString m_Path;
    graphtest::NullDbSink m_Sink;
    std::unique_ptr<DB_SQLite> m_Db;
    GraphParams m_Params;
    int32_t m_CellId = 0;
    COLORREF m_LineColor = 0;
    std::unique_ptr<CBuffer_OctSpec> m_Buffer;
};

} // namespace

TEST_F(OctSpecPainterTest, BarsOfTheStoredRecordAndTheLimitLine) {
    std::vector<IDataProvider*> providers;
    ASSERT_TRUE(m_Buffer->GetProviders(providers));
    ASSERT_EQ(providers.size(), 1u);
    auto* provider = dynamic_cast<CProviderOctSpec*>(providers.front());
    ASSERT_NE(provider, nullptr);
    CScale xs, ys;
    ASSERT_TRUE(provider->GetXRange(xs));
    ASSERT_TRUE(provider->GetYRange(ys));
    // The provider's ranges are adjusted: 10 leaves room above the highest bar of 9, and 0.5 to
    // 6.5 gives each of the six bands a unit-wide slot centred on 1 to 6.
    ys.to = 10;
    xs.from = 0.5;
    xs.to = double(kLevels.size()) + 0.5;
    auto* painter = MakePainter<CGraphOctSpec>();
    painter->SetProvider(providers.front());
    painter->SetGraphView(m_Params.ViewParams);
    painter->SetPainterScales(&xs, &ys);
    ASSERT_EQ(painter->DrawContent(), 1);
    ASSERT_EQ(painter->RedrawOverlays(), 1);
    const QImage image = DisplayImage(*painter);
    SavePicture(image, "octave-buffer");
    const ITransform* tx = nullptr;
    const ITransform* ty = nullptr;
    // Positions come from the painter's own transforms after drawing, so no plot size is assumed.
    painter->GetTransforms(&tx, &ty);
    ASSERT_TRUE(tx && ty);
    const QRect plot = painter->GetArea().GetGraphRect();
    const QColor signal = ToQColor(kSignal);
    const int zero = PixelOf(ty, 0.0);
    for (size_t i = 0; i < kLevels.size(); ++i) {
        SCOPED_TRACE(i);
        const int px = PixelOf(tx, double(i + 1));
        const int top = PixelOf(ty, kLevels[i]);
        // Halfway up, even the bar of 9 is probed at 4.5 on a linear axis, so the limit line at
        // 5.5 doesn't disturb the colour test.
        EXPECT_TRUE(IsColorAt(image, px, (top + zero) / 2, signal, 30));
        // Rows count downwards, so top - 4 lies just above the bar; a bar drawn too high fails
        // here.
        EXPECT_FALSE(IsColorAt(image, px, top - 4, signal, 30));
    }
    const int line = PixelOf(ty, 5.5);
    // Over half the plot's width must have the line's colour, so a few matching pixels are not
    // enough.
    EXPECT_GT(CountInRow(image, line, plot.left(), plot.right(), ToQColor(m_LineColor), 40),
              plot.width() / 2);
}
