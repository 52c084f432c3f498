// The frequency bands of a spectrum: overlays of the bands in force, their values, band edits,
// local copies of inherited bands and the band limit packs, each change read back from the file.
#include "OverlayTestSupport.h"
#include "SpecRecordTestSupport.h"

#include "controls/AxisTransform.h"
#include "controls/GraphStyleSet.h"

#include "graphs/data/SpecAmplitude.h"
#include "graphs/overlays/MovableBand.h"
#include "model/cells/XmlRegulator.h"
#include "model/tree/TreeBands.h"
#include "settings/UserGlobalSettings.h"

#include <cmath>

namespace spectest {
namespace {

// Runs the band operations of an amplitude line against cells stored in a real file. A test gives
// a cell its bands and limit packs, stores a spectrum for it, builds a buffer and takes the line
// from its first record with Line(). It then edits or draws the line's overlays. Tests that check
// storage leave the block holding the buffer, call Reopen() and look the cell up again by id,
// because what they compare has to come from the file and not from objects still in memory.
class SpecBandsTest : public SpecRecordTest {
protected:
    // The global settings are shared by the whole process, so they are copied before the base
    // set-up and before the change below. A test may then alter them freely.
    void SetUp() override {
        m_SavedSettings = g_UserGlobalSettings;
        SpecRecordTest::SetUp();
        // Unit 1 shows the axis in Hz. The expected overlay edges rely on this: a band kept in RPM
        // or in orders appears on the overlay converted to Hz.
        View().AxeXUnit = 1;
        View().ViewUnit = k220::UnitMmPerS;
        View().ViewDetectTp = 1;
        // The tests need type 2 to get overlays at all; with type 1 GetBandOverlays() returns
        // null.
        View().BandViewType = 2;
        View().SpecAxeTypeY = 1;
        // This is one of two conditions for editing limits on an overlay. The other is the edit
        // right passed to MakeSpecBuffer; if either is 0, m_LimitEdit is 0.
        g_UserGlobalSettings.EditLimByMouse = 1;
    }
    // The order mirrors SetUp: the base is torn down while the test's settings still hold, and the
    // saved ones come back last.
    void TearDown() override {
        SpecRecordTest::TearDown();
        g_UserGlobalSettings = m_SavedSettings;
    }
    cUserGlobalSettings m_SavedSettings;
    // Returns the amplitude line of record 0 in the active vector, or null as soon as one step
    // fails. The tests use the pointer only while the buffer it came from is in scope.
    CProviderSpecAmplitude* Line(CBuffer_Spec& buffer) {
        CRecSpec* rec = nullptr;
        CProviderSpecAmplitude* line = nullptr;
        if (!buffer.GetActiveVector() || !buffer.GetActiveVector()->GetRecord(0, rec) ||
            !rec->GetAmplitudeProvider(line))
            return nullptr;
        return line;
    }
    // A band of the machine, inherited by every cell below it.
    void AddMachineBand(std::unique_ptr<BandXml> band) {
        // The machine's present bands are read first and the new one is appended, because SetBands
        // is given the whole list; passing only the new band would leave the others out.
        std::vector<std::unique_ptr<BandXml>> bands;
        m_Machine->GetBands(bands, true);
        // The branch id names the tree item that owns the band. A cell's own band carries -1
        // instead, as the local copy test checks.
        band->branchId = m_Machine->GetId();
        bands.push_back(std::move(band));
        m_Machine->SetBands(bands);
        // A failed ASSERT only leaves this helper. The calling test is marked as failed but
        // carries on.
        ASSERT_TRUE(m_Machine->InsertIntoDb());
    }
    static std::vector<QString> Names(CDataCell* cell) {
        std::vector<std::unique_ptr<BandXml>> bands;
        cell->GetBands(bands, true);
        std::vector<QString> names;
        for (auto& b : bands)
            names.push_back(b->name);
        return names;
    }
    // (band guid, thresholds, ids) of each of the cell's packs, read from the cell.
    struct PackRow {
        QString band;
        std::vector<double> limits;
        std::vector<int32_t> ids;
        bool operator==(const PackRow&) const = default;
    };
    // Flattens the cell's packs into plain rows that can be compared after the clones are gone.
    // Unit and detection are not part of a row, so a test on conversion has to check the threshold
    // numbers.
    static std::vector<PackRow> Packs(CDataCell* cell) {
        std::vector<PackRow> rows;
        std::unique_ptr<LimPackVect> packs = cell->CloneLimitPacks();
        // A null result from CloneLimitPacks ends the loop at once and gives an empty list, the
        // same as a cell with no packs.
        for (int i = 0; packs && i < packs->limVect.GetCount(); ++i) {
            const LimitsPack* p = packs->limVect[i];
            PackRow row{p->bandGuid, {}, {}};
            for (int j = 0; j < p->limits.GetCount(); ++j)
                row.limits.push_back(p->limits[j]->dVal);
            // Thresholds and ids are copied in separate loops because their counts differ: n
            // thresholds divide the values into n + 1 levels, for example {2, 4} with ids {1, 2,
            // 4}.
            for (int j = 0; j < p->alarmId.GetCount(); ++j)
                row.ids.push_back(p->alarmId[j]->iVal);
            rows.push_back(row);
        }
        return rows;
    }
};

// Lines a = 1 + i at 1.25 Hz: RMS and maximum in the band; a band from >= to has no value.
TEST_F(SpecBandsTest, BandValuesAndTheirMaximum) {
    std::vector<std::unique_ptr<BandXml>> bands;
    // The first three bands share their edges and differ only in the last argument, the detection:
    // 1 gives the RMS, 7 the maximum and 3 no value.
    bands.push_back(Band(QStringLiteral("rms"), QStringLiteral("R"), 2.5, 5.0, 1, 1));
    bands.push_back(Band(QStringLiteral("max"), QStringLiteral("M"), 2.5, 5.0, 1, 7));
    bands.push_back(Band(QStringLiteral("none"), QStringLiteral("N"), 2.5, 5.0, 1, 3));
    // The record's default edges: from the smallest double to DBL_MAX, every line.
    bands.push_back(Band(QStringLiteral("all"), QStringLiteral("A"), DBL_MIN, DBL_MAX, 1, 7));
    auto* cell = AddSpec(QStringLiteral("S"), k220::UnitMmPerS, std::move(bands));
    StoreSpectrum(cell, 0, At(0), RampLines(16));
    auto buffer = MakeSpecBuffer({cell});
    CProviderSpecAmplitude* line = Line(*buffer);
    ASSERT_NE(line, nullptr);
    std::vector<CMovableBand*>* overlays = line->GetBandOverlays();
    ASSERT_NE(overlays, nullptr);
    ASSERT_EQ(overlays->size(), 4u);
    EXPECT_DOUBLE_EQ(line->GetBandValueByGuid(QStringLiteral("all")), 16.0);
    double rms = 0;
    // The line's own RMS over the same range serves as the reference, so the test need not know
    // the window factor.
    ASSERT_TRUE(line->GetRmsBetween(2.5, 5.0, rms));
    EXPECT_DOUBLE_EQ(line->GetBandValueByGuid(QStringLiteral("rms")), rms);
    EXPECT_DOUBLE_EQ(line->GetBandOverlayValue(line->FindBandOverlay(QStringLiteral("rms"))), rms);
    EXPECT_DOUBLE_EQ(line->GetBandValueByGuid(QStringLiteral("max")), 5.0);
    // DBL_MAX means "no value", both for a detection that yields none and for an unknown guid. A
    // caller must test for it before comparing, since it would exceed every real amplitude.
    EXPECT_EQ(line->GetBandValueByGuid(QStringLiteral("none")), DBL_MAX);
    EXPECT_EQ(line->GetBandValueByGuid(QStringLiteral("missing")), DBL_MAX);
    // One band without a value makes the maximum fail.
    double maximum = 0;
    EXPECT_FALSE(line->GetBandsMaximum(maximum));
    // Deleting the band also takes it out of the maximum, which now succeeds over the three that
    // remain.
    ASSERT_TRUE(line->DeleteBand(QStringLiteral("none")));
    ASSERT_TRUE(line->GetBandsMaximum(maximum));
    EXPECT_DOUBLE_EQ(maximum, 16.0);
    // from >= to: no value, no maximum.
    CMovableBand* band = line->FindBandOverlay(QStringLiteral("max"));
    ASSERT_NE(band, nullptr);
    // Equal edges, reversed edges and NaN. NaN compares false with everything, so a plain "low >=
    // high" test would let it through; the range has to be accepted only when low < high holds.
    for (double to : {2.5, 1.0, std::nan("")}) {
        // Only the overlay is changed, not the cell's band. The value follows the overlay's
        // current edges, which is what a drag relies on.
        band->m_High = to;
        EXPECT_EQ(line->GetBandOverlayValue(band), DBL_MAX);
        EXPECT_FALSE(line->GetBandsMaximum(maximum));
    }
    // Band view type 1: no overlays.
    View().BandViewType = 1;
    // The view type is looked at on each call: the same line that has just returned overlays now
    // returns null, without a new buffer.
    EXPECT_EQ(line->GetBandOverlays(), nullptr);
    EXPECT_EQ(line->FindBandOverlay(QStringLiteral("rms")), nullptr);
}

// An order band needs a speed; the limit edit follows the setting and the edit rights.
TEST_F(SpecBandsTest, OverlaysFollowSpeedSettingAndEditRights) {
    std::vector<std::unique_ptr<BandXml>> bands;
    // Unit 5 counts in multiples of the running speed, so these edges have no place on a Hz axis
    // until the speed is known.
    bands.push_back(Band(QStringLiteral("ord"), QStringLiteral("1x"), 0.5, 1.5, 5, 1));
    bands.push_back(Band(QStringLiteral("hz"), QStringLiteral("Hz"), 2.5, 5.0, 1, 1));
    auto* withSpeed = AddSpec(QStringLiteral("S"), k220::UnitMmPerS);
    // The list is passed without a move, since the same bands go to the second cell below.
    withSpeed->SetBands(bands);
    ASSERT_TRUE(withSpeed->InsertIntoDb());
    auto* noSpeed = AddSpec(QStringLiteral("N"), k220::UnitMmPerS);
    noSpeed->SetBands(bands);
    ASSERT_TRUE(noSpeed->InsertIntoDb());
    StoreSpectrum(withSpeed, 0, At(0), RampLines(16));
    SpecShape none;
    // DBL_MAX stands for "no speed". The order band of this cell then gets no overlay and only the
    // Hz band is left.
    none.speedHz = DBL_MAX;
    StoreSpectrum(noSpeed, 0, At(0), RampLines(16), none);

    struct Case {
        CDataCell* cell;
        int editRights, setting;
        size_t overlays;
        int limitEdit;
    };
    // The number of overlays depends on the speed alone, 2 with it and 1 without. The limit edit
    // is 1 only where both the right and the setting are 1.
    const Case cases[] = {
        {withSpeed, 1, 1, 2, 1}, {withSpeed, 0, 1, 2, 0}, {withSpeed, 1, 0, 2, 0}, {noSpeed, 1, 1, 1, 1}};
    for (const Case& c : cases) {
        // The setting is put in place before the buffer is built, so the overlays of this case are
        // made under it.
        g_UserGlobalSettings.EditLimByMouse = c.setting;
        auto buffer = MakeSpecBuffer({c.cell}, 0, nullptr, nullptr, c.editRights);
        CProviderSpecAmplitude* line = Line(*buffer);
        std::vector<CMovableBand*>* overlays = line->GetBandOverlays();
        ASSERT_NE(overlays, nullptr);
        ASSERT_EQ(overlays->size(), c.overlays) << c.cell->GetName().toStdString();
        for (CMovableBand* o : *overlays)
            EXPECT_EQ(o->m_LimitEdit, c.limitEdit);
    }
    // With the speed the order band is shown in Hz at 25 Hz.
    auto buffer = MakeSpecBuffer({withSpeed});
    CMovableBand* ord = Line(*buffer)->FindBandOverlay(QStringLiteral("ord"));
    ASSERT_NE(ord, nullptr);
    // 0.5 x 25 Hz = 12.5 Hz, and below 1.5 x 25 Hz = 37.5 Hz.
    EXPECT_DOUBLE_EQ(ord->m_Low, 12.5);
    EXPECT_DOUBLE_EQ(ord->m_High, 37.5);
    // A band that went from the cell loses its overlay at the next sync.
    withSpeed->SetBands({});
    ASSERT_TRUE(Line(*buffer)->SyncBandOverlays());
    // The list is empty but not null; null is the answer when the view shows no overlays.
    EXPECT_TRUE(Line(*buffer)->GetBandOverlays()->empty());
}

// Add, change, read, drag and list bands; every change is in the file after reopening.
TEST_F(SpecBandsTest, BandEditsAreStored) {
    auto* cell = AddSpec(QStringLiteral("S"));
    StoreSpectrum(cell, 0, At(0), RampLines(16));
    // Only the id outlives Reopen(); the cell has to be looked up again with it.
    const int32_t cellId = cell->GetId();
    {
        auto buffer = MakeSpecBuffer({cell});
        CProviderSpecAmplitude* line = Line(*buffer);
        // The arguments after the name are from, to, unit and detection.
        ASSERT_TRUE(line->AddBand(QStringLiteral("B1"), 2.0, 4.0, 1, 1));
        ASSERT_TRUE(line->AddBand(QStringLiteral("B2"), 1.0, 2.0, 5, 7));
        std::vector<QString> names;
        ASSERT_TRUE(line->GetBandNames(names));
        ASSERT_EQ(names, (std::vector<QString>{QStringLiteral("B1"), QStringLiteral("B2")}));
        std::vector<std::unique_ptr<BandXml>> bands;
        // AddBand reports only success, so the new guids are read from the cell, in the order the
        // bands were added.
        cell->GetBands(bands, true);
        const QString id = bands[0]->guid;
        EXPECT_FALSE(id.isEmpty());
        EXPECT_NE(id, bands[1]->guid);
        // The unit changes from Hz to RPM along with the edges, so 3 to 6 now means revolutions
        // per minute.
        ASSERT_TRUE(line->SetBand(id, QStringLiteral("B1'"), 3.0, 6.0, 2, 7));
        // An unknown guid is refused and creates nothing: after reopening there are still two
        // bands.
        EXPECT_FALSE(line->SetBand(QStringLiteral("missing"), QStringLiteral("x"), 1, 2, 1, 1));
        QString name;
        double from = 0, to = 0;
        int unit = 0, detection = 0;
        ASSERT_TRUE(line->GetBand(id, name, from, to, unit, detection));
        EXPECT_EQ(name, QStringLiteral("B1'"));
        EXPECT_EQ(from, 3.0);
        EXPECT_EQ(to, 6.0);
        EXPECT_EQ(unit, 2);
        EXPECT_EQ(detection, 7);
        // A drag of the overlay in Hz goes back into the band's RPM.
        CMovableBand* overlay = line->FindBandOverlay(id);
        ASSERT_NE(overlay, nullptr);
        // 3 RPM / 60 = 0.05 Hz.
        EXPECT_DOUBLE_EQ(overlay->m_Low, 0.05);
        overlay->m_Low = 1.0;
        overlay->m_High = 2.0;
        // The edges are converted back into the band's own unit before storing: 1 and 2 Hz become
        // 60 and 120 RPM, the numbers read after reopening.
        ASSERT_TRUE(line->UpdateBandFromOverlay(overlay));
    }
    Reopen();
    CDataCell* reopened = m_Db->FindCell(cellId);
    ASSERT_NE(reopened, nullptr);
    std::vector<std::unique_ptr<BandXml>> bands;
    reopened->GetBands(bands, true);
    ASSERT_EQ(bands.size(), 2u);
    EXPECT_EQ(bands[0]->name, QStringLiteral("B1'"));
    EXPECT_DOUBLE_EQ(bands[0]->min, 60.0);
    EXPECT_DOUBLE_EQ(bands[0]->max, 120.0);
    // The second band shows that edits to the first leave its neighbour as it was.
    EXPECT_EQ(bands[1]->unit, 5);
    EXPECT_EQ(bands[1]->detectTp, 7);
}

// The inherited band becomes the cell's own copy: its packs move, and the cell alone ignores
// the inherited band.
TEST_F(SpecBandsTest, LocalCopyMovesThePacksAndHidesTheInheritedBandInThisCellOnly) {
    AddMachineBand(Band(QStringLiteral("inh"), QStringLiteral("Gear"), 2.5, 5.0, 1, 1));
    std::vector<std::unique_ptr<LimitsPack>> packs;
    packs.push_back(Pack(QStringLiteral("inh")));
    packs.push_back(Pack(QStringLiteral("inh")));
    // An ignored pack belongs to the band all the same and must move to the copy with the other
    // one. The pack of "other" must stay where it is.
    packs.back()->ignore = 1;
    packs.push_back(Pack(QStringLiteral("other")));
    auto* cell = AddSpec(QStringLiteral("S"), k220::UnitMmPerS, {}, std::move(packs));
    auto* sibling = AddSpec(QStringLiteral("T"));
    StoreSpectrum(cell, 0, At(0), RampLines(16));
    const int32_t cellId = cell->GetId(), siblingId = sibling->GetId();
    QString copyId;
    {
        auto buffer = MakeSpecBuffer({cell});
        CProviderSpecAmplitude* line = Line(*buffer);
        CMovableBand* overlay = line->FindBandOverlay(QStringLiteral("inh"));
        ASSERT_NE(overlay, nullptr);
        // A branch is found only for an inherited band; it is the source MakeBandLocalCopy copies
        // from.
        EXPECT_NE(line->FindBandBranch(QStringLiteral("inh")), nullptr);
        EXPECT_TRUE(line->BandHasLimitPacks(overlay));
        // The overlay is moved before copying, so the copy must take 3.75 from the overlay as its
        // lower edge, not the 2.5 of the machine's band.
        overlay->m_Low = 3.75;
        ASSERT_TRUE(line->MakeBandLocalCopy(overlay, copyId));
        // A band of the cell itself has no branch to copy from.
        ASSERT_TRUE(line->SyncBandOverlays());
        CMovableBand* copy = line->FindBandOverlay(copyId);
        ASSERT_NE(copy, nullptr);
        QString again;
        EXPECT_FALSE(line->MakeBandLocalCopy(copy, again));
        EXPECT_EQ(line->FindBandOverlay(QStringLiteral("inh")), nullptr);
    }
    Reopen();
    CDataCell* reopened = m_Db->FindCell(cellId);
    std::vector<std::unique_ptr<BandXml>> own;
    reopened->GetBands(own, true);
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(own[0]->guid, copyId);
    EXPECT_EQ(own[0]->name, QStringLiteral("Gear (copy)"));
    EXPECT_EQ(own[0]->branchId, -1);
    EXPECT_DOUBLE_EQ(own[0]->min, 3.75);
    EXPECT_DOUBLE_EQ(own[0]->max, 5.0);
    // The cell records the guid of the hidden band, followed by a semicolon. The machine's band
    // itself is not touched, which is why the sibling still has it.
    EXPECT_EQ(reopened->GetIgnoredInheritedBands(), QStringLiteral("inh;"));
    // The packs keep their number and order; only the guid of the first two changes.
    const std::vector<PackRow> rows = Packs(reopened);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].band, copyId);
    EXPECT_EQ(rows[1].band, copyId);
    EXPECT_EQ(rows[2].band, QStringLiteral("other"));
    // In force on the cell: the copy only; on the sibling the inherited band stays.
    auto inForce = [](CDataCell* c) {
        // CollectInheritedBands yields the bands in force: the cell's own plus those from above,
        // less the ones the cell ignores.
        std::vector<std::unique_ptr<BandXml>> list;
        CollectInheritedBands(c, list, 0, 0);
        std::vector<QString> ids;
        for (auto& b : list)
            ids.push_back(b->guid);
        return ids;
    };
    EXPECT_EQ(inForce(reopened), (std::vector<QString>{copyId}));
    EXPECT_EQ(inForce(m_Db->FindCell(siblingId)), (std::vector<QString>{QStringLiteral("inh")}));
}

// A band that exists only as an overlay still goes; the cell's band goes with its packs.
TEST_F(SpecBandsTest, DeletingBands) {
    std::vector<std::unique_ptr<BandXml>> bands;
    bands.push_back(Band(QStringLiteral("own"), QStringLiteral("Own"), 2.5, 5.0));
    std::vector<std::unique_ptr<LimitsPack>> packs;
    packs.push_back(Pack(QStringLiteral("own")));
    // No band "keep" exists in the cell. Its pack must survive, because deleting a band takes only
    // the packs with that band's guid.
    packs.push_back(Pack(QStringLiteral("keep")));
    auto* cell = AddSpec(QStringLiteral("S"), k220::UnitMmPerS, std::move(bands), std::move(packs));
    StoreSpectrum(cell, 0, At(0), RampLines(16));
    const int32_t cellId = cell->GetId();
    {
        auto buffer = MakeSpecBuffer({cell});
        CProviderSpecAmplitude* line = Line(*buffer);
        ASSERT_EQ(line->GetBandOverlays()->size(), 1u);
        // An overlay whose band is in no list.
        auto* lone = new CMovableBand(line, &View());
        // The overlay's m_Name is what the lookups match against the guid they are given; setting
        // it alone is enough for DeleteBand to find this overlay.
        lone->m_Name = QStringLiteral("lone");
        // GetBandOverlays() hands out the line's own list, not a copy, so the overlay pushed here
        // is one the line knows.
        line->GetBandOverlays()->push_back(lone);
        EXPECT_TRUE(line->DeleteBand(QStringLiteral("lone")));
        EXPECT_EQ(line->GetBandOverlays()->size(), 1u);
        EXPECT_EQ(line->FindBandOverlay(QStringLiteral("lone")), nullptr);
        EXPECT_FALSE(line->DeleteBand(QStringLiteral("nothing")));
        ASSERT_TRUE(line->DeleteBand(QStringLiteral("own")));
        EXPECT_TRUE(line->GetBandOverlays()->empty());
    }
    Reopen();
    CDataCell* reopened = m_Db->FindCell(cellId);
    EXPECT_TRUE(Names(reopened).empty());
    const std::vector<PackRow> rows = Packs(reopened);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].band, QStringLiteral("keep"));
}

// The inherited band deleted from its owner takes the packs of every cell below it.
TEST_F(SpecBandsTest, DeletingAnInheritedBandFromItsOwner) {
    AddMachineBand(Band(QStringLiteral("inh"), QStringLiteral("Gear"), 2.5, 5.0));
    std::vector<std::unique_ptr<LimitsPack>> packs;
    packs.push_back(Pack(QStringLiteral("inh")));
    auto* cell = AddSpec(QStringLiteral("S"), k220::UnitMmPerS, {}, std::move(packs));
    // The vector was moved from for the first cell, so a fresh pack is added for the second.
    packs.push_back(Pack(QStringLiteral("inh")));
    auto* other = AddSpec(QStringLiteral("T"), k220::UnitMmPerS, {}, std::move(packs));
    StoreSpectrum(cell, 0, At(0), RampLines(16));
    const int32_t machineId = m_Machine->GetId(), otherId = other->GetId();
    {
        auto buffer = MakeSpecBuffer({cell});
        CProviderSpecAmplitude* line = Line(*buffer);
        CMovableBand* overlay = line->FindBandOverlay(QStringLiteral("inh"));
        ASSERT_NE(overlay, nullptr);
        EXPECT_TRUE(line->BandHasLimitPacks(QStringLiteral("inh")));
        // Unlike DeleteBand, this removes the band from the tree item that owns it, here the
        // machine, so it disappears for all cells below.
        EXPECT_TRUE(line->DeleteBandFromOwner(overlay));
    }
    Reopen();
    // The second cell was never in the buffer. Its pack can only have gone because the deletion
    // walks the cells under the owner.
    EXPECT_TRUE(Packs(m_Db->FindCell(otherId)).empty());
    std::vector<std::unique_ptr<BandXml>> machineBands;
    m_Db->FindTreeItem(machineId)->GetBands(machineBands, true);
    EXPECT_TRUE(machineBands.empty());
}

// Levels edited on the overlay in mm/s RMS go into the pack's in/s 0-P; no levels, no pack.
TEST_F(SpecBandsTest, StoredLimitLevelsConvertUnitAndDetection) {
    std::vector<std::unique_ptr<BandXml>> bands;
    bands.push_back(Band(QStringLiteral("b"), QStringLiteral("B"), 2.5, 5.0));
    bands.push_back(Band(QStringLiteral("c"), QStringLiteral("C"), 6.0, 9.0));
    std::vector<std::unique_ptr<LimitsPack>> packs;
    packs.push_back(Pack(QStringLiteral("b"), k220::UnitIps, 2));
    packs.push_back(Pack(QStringLiteral("c")));
    auto* cell = AddSpec(QStringLiteral("S"), k220::UnitMmPerS, std::move(bands), std::move(packs));
    StoreSpectrum(cell, 0, At(0), RampLines(16));
    const int32_t cellId = cell->GetId();
    double k = 0, d = 0;
    // The conversion is linear, target = k x source + d, with k = 1 / 25.4, about 0.03937, from
    // mm/s to in/s.
    ASSERT_TRUE(k220::GetUnitConversion(k220::UnitMmPerS, k220::UnitIps, k, d));
    {
        auto buffer = MakeSpecBuffer({cell});
        CProviderSpecAmplitude* line = Line(*buffer);
        CMovableBand* b = line->FindBandOverlay(QStringLiteral("b"));
        CMovableBand* c = line->FindBandOverlay(QStringLiteral("c"));
        ASSERT_TRUE(b && c);
        // The pack's levels in the shown unit and detection.
        ASSERT_TRUE(line->GetBandLimitThresholds(b));
        ASSERT_EQ(b->GetLevels().thresholds.size(), 2u);
        // The way back from the pack: 2 in/s is 50.8 mm/s zero to peak, and divided by √2 about
        // 35.92 mm/s RMS.
        EXPECT_NEAR(b->GetLevels().thresholds[0], (2.0 - d) / k / 1.4142135623730951, 1e-9);
        // Three levels now.
        b->GetLevels().thresholds = {1.0, 2.0, 3.0};
        // There must be one id more than thresholds: the first applies below the lowest threshold
        // and the last above the highest.
        b->GetLevels().levelIds = {1, 2, 3, 4};
        ASSERT_TRUE(line->StoreBandLimitLevels(b));
        // Both lists are emptied together, which keeps them consistent. Storing an overlay without
        // levels deletes the pack instead of writing an empty one.
        c->GetLevels().thresholds.clear();
        c->GetLevels().levelIds.clear();
        ASSERT_TRUE(line->StoreBandLimitLevels(c));
        EXPECT_FALSE(line->BandHasLimitPacks(QStringLiteral("c")));
    }
    Reopen();
    const std::vector<PackRow> rows = Packs(m_Db->FindCell(cellId));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].band, QStringLiteral("b"));
    ASSERT_EQ(rows[0].limits.size(), 3u);
    // Each level runs the other way here: 1 mm/s RMS x 0.03937 x √2 gives about 0.0557 in/s zero
    // to peak.
    for (size_t j = 0; j < 3; ++j)
        EXPECT_NEAR(rows[0].limits[j], (k * double(j + 1) + d) * 1.4142135623730951, 1e-9) << j;
    EXPECT_EQ(rows[0].ids, (std::vector<int32_t>{1, 2, 3, 4}));
}

// The overlays of the provider drawn as boxes (view type 2) in the severity colour of the band's
// value against the cell's pack: 5 in the band above the limit 4, 1 in the band below 2.
TEST_F(SpecBandsTest, OverlaysAreDrawnInTheSeverityOfTheirValues) {
    g_GraphStyleSet.SetBackground(overlay_test::kWhite);
    g_GraphStyleSet.SetAxis(overlay_test::kBlack, overlay_test::PinnedFont());
    g_GraphStyleSet.SetBand(MakeColorRef(102, 204, 0));
    std::vector<std::unique_ptr<BandXml>> bands;
    bands.push_back(Band(QStringLiteral("high"), QStringLiteral("High"), 2.5, 5.0, 1, 7));
    bands.push_back(Band(QStringLiteral("low"), QStringLiteral("Low"), 0.0, 1.0, 1, 7));
    std::vector<std::unique_ptr<LimitsPack>> packs;
    for (const char* id : {"high", "low"})
        packs.push_back(celltest::MakeLimitsPack(LIMIT_PACK_THRESHOLD, {2.0, 4.0}, {1, 2, 4},
                                                 k220::UnitMmPerS, 1, QString::fromLatin1(id), 0));
    auto* cell = AddSpec(QStringLiteral("S"), k220::UnitMmPerS, std::move(bands), std::move(packs));
    StoreSpectrum(cell, 0, At(0), RampLines(16));
    auto buffer = MakeSpecBuffer({cell});
    CProviderSpecAmplitude* line = Line(*buffer);
    std::vector<CMovableBand*>* overlays = line->GetBandOverlays();
    ASSERT_NE(overlays, nullptr);
    ASSERT_EQ(overlays->size(), 2u);

    // 0 .. 20 Hz on 50 .. 850 (40 pixels a hertz), 0 .. 10 on 420 .. 20 (40 pixels a unit).
    CLinearTransform x(0, 20, 50, 850);
    // Pixel rows grow downwards, so the value 0 is mapped to the bottom row 420 and 10 to the top
    // row 20.
    CLinearTransform y(0, 10, 420, 20);
    const platform::ui::RECT plot{50, 20, 850, 420};
    overlay_test::Canvas canvas(900, 440);
    for (CMovableBand* band : *overlays)
        EXPECT_EQ(band->Draw(canvas.dc.get(), &x, &y, &plot, true, false), 1);
    // Drawing is finished with Done() before any pixel is read.
    const QImage& image = canvas.Done();
    overlay_test::SaveArtefact(image, "spec-band-overlays.png");

    SeverityRec ok, danger;
    ASSERT_TRUE(m_Db->FindSeverityLevel(1, ok));
    ASSERT_TRUE(m_Db->FindSeverityLevel(4, danger));
    // A stored colour keeps red in the lowest byte, then green, then blue.
    auto colour = [](int32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); };
    // High: 150 .. 250 wide, from row 220 (value 5) down; low: 50 .. 90, from row 380 (value 1).
    EXPECT_EQ(image.pixelColor(200, 320), colour(danger.Color));
    EXPECT_EQ(image.pixelColor(200, 240), colour(danger.Color));
    // Row 190 is the value 5.75, over the box top at 5.
    EXPECT_TRUE(overlay_test::IsWhite(image, 200, 190)) << "above the value";
    // Column 70 is 0.5 Hz and row 405 the value 0.375, inside the low box; row 350 below is 1.75,
    // over its top at 1.
    EXPECT_EQ(image.pixelColor(70, 405), colour(ok.Color));
    EXPECT_TRUE(overlay_test::IsWhite(image, 70, 350)) << "above the value";
    // Column 400 is 8.75 Hz, which neither band covers.
    EXPECT_TRUE(overlay_test::IsWhite(image, 400, 320)) << "between the bands";
}

} // namespace
} // namespace spectest
