// The band overlay over a recording amplitude provider on a real file: its hit parts and
// drags on the two display kinds, the severity of its value, the release of a changed range
// (the inherited band's question with the collected cells' states in the reopened file) and
// of a changed level (stored and evaluated inside one transaction), and its drawing.
#include "LevelOverlaySupport.h"

#include "graphs/overlays/BandOwner.h"
#include "graphs/overlays/MovableBand.h"
#include "model/cells/CellXml.h"
#include "model/tree/TreeBands.h"
#include "model/tree/TreeXml.h"
#include "platform/ui/TaskDialog.h"
#include "platform/ui/Wnd.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace leveltest;
using platform::ui::POINT;

namespace {

const QString kBandGuid = QStringLiteral("{band-1}");

// A provider that answers from what the test set, finds band definitions in the tree as the
// real one does, and writes stored levels into its cell's limit pack.
class RecordingBandOwner : public IBandOwner {
public:
    RecordingBandOwner(CDataCell* cell, I_Db* db) : m_pCell(cell), m_pDb(db) {}

    double ComputeBandValue(CMovableBand*) override {
        calls << QStringLiteral("value");
        return value;
    }
    void ComputeBandLevels(CMovableBand* band) override {
        calls << QStringLiteral("levels");
        band->GetLevels() = levels;
    }
    void GetBandItems(const QString& name, std::vector<LegendEntry>& out) override {
        calls << QStringLiteral("items ") + name;
        out = items;
    }
    int ApplyBandRange(CMovableBand* band) override {
        calls << QStringLiteral("apply %1 %2").arg(band->m_Low).arg(band->m_High);
        return 1;
    }
    int CopyBandToCell(CMovableBand* band, const QString& name) override {
        calls << QStringLiteral("copy %1 %2 %3").arg(name).arg(band->m_Low).arg(band->m_High);
        return 1;
    }
    I_DB_TreeItem* FindBandOwner(const QString& name) override {
        calls << QStringLiteral("find ") + name;
        std::unique_ptr<BandXml> band;
        I_DB_TreeItem* holder = nullptr;
        TakeBandByGuid(m_pCell, name, band, holder);
        return holder;
    }
    int CellOwnsBand(CMovableBand* band) override {
        calls << QStringLiteral("owns");
        std::unique_ptr<BandXml> found;
        I_DB_TreeItem* holder = nullptr;
        return TakeBandByGuid(m_pCell, band->m_Name, found, holder) && holder == m_pCell ? 1 : 0;
    }
    int StoreBandLevels(CMovableBand* band) override {
        calls << QStringLiteral("store");
        storedInTransaction = m_pDb->IsInTransaction();
        stored = band->m_Levels;
        std::vector<std::unique_ptr<LimitsPack>> packs;
        packs.push_back(celltest::MakeLimitsPack(LIMIT_PACK_THRESHOLD, stored.thresholds, stored.levelIds,
                                                 m_pCell->GetUnit()));
        m_pCell->AdoptLimitPacks(packs);
        return m_pCell->InsertIntoDb() ? 1 : 0;
    }
    CDataCell* GetCell() const override { return m_pCell; }
    I_Db* GetDb() const override { return m_pDb; }

    CDataCell* m_pCell;
    I_Db* m_pDb;
    double value = 5;
    LevelList levels;
    std::vector<LegendEntry> items;
    QStringList calls;
    LevelList stored;
    bool storedInTransaction = false;
};

// Runs the action on the task dialog once it is up.
void WhenTaskDialogShows(std::function<void(platform::ui::TaskDialog*)> action) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, action] {
        auto* dialog = dynamic_cast<platform::ui::TaskDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        action(dialog);
    });
    poll->start(10);
}

class BandOverlayTest : public LevelOverlayTest {
protected:
    void SetUp() override {
        LevelOverlayTest::SetUp();
        m_View.BandViewType = 2;
    }
    // A band of 160 .. 320 Hz (pixels 210 .. 370) whose value 5 lies on row 220.
    void Place(CMovableBand& band, double low = 160, double high = 320) {
        band.m_Name = kBandGuid;
        band.m_Title = QStringLiteral("1x");
        band.m_Low = low;
        band.m_High = high;
        band.GetValue();
    }
    // Hover, press at the point and drag to the other, as the painter does.
    void Drag(CMovableBand& band, POINT from, POINT to, const platform::ui::RECT* plot = nullptr) {
        if (!plot)
            plot = &axes.plot;
        int hit = 0;
        band.UpdateHit(&axes.x, &axes.y, plot, from, &hit);
        band.SetHitState(hit);
        band.Press(&axes.x, &axes.y, plot, from);
        band.DragTo(&axes.x, &axes.y, plot, to);
    }
    void GiveBandTo(I_DB_TreeItem* item, CBranch* branch) {
        std::vector<std::unique_ptr<BandXml>> bands;
        auto band = std::make_unique<BandXml>();
        band->guid = kBandGuid;
        band->name = QStringLiteral("1x");
        band->min = 100;
        band->max = 300;
        bands.push_back(std::move(band));
        item->SetBands(bands);
        if (branch)
            ASSERT_TRUE(m_Db->StoreBranch(branch));
        else
            ASSERT_TRUE(static_cast<CDataCell*>(item)->InsertIntoDb());
    }

    GraphView m_View;
    platform::ui::Wnd<QWidget> m_Painter;
};

TEST_F(BandOverlayTest, HitPartsOfBothDisplayKinds) {
    RecordingBandOwner owner(m_Spectrum, m_Db.get());
    owner.levels.thresholds = {3, 7}; // rows 300 and 140
    owner.levels.levelIds = {kOk, kWarning, kDanger};
    CMovableBand band(&owner, &m_View);
    Place(band);
    struct Case {
        int kind;
        POINT point;
        int part;
        int level;
    };
    // Edges at 210 and 370 grab 10 pixels either side (right edge left out); kind 2 from the
    // value's row 220 down to row 420 (left out), kind 3 over the whole plot; a level within
    // 10 rows and strictly between 222 and 358.
    const Case cases[] = {
        {2, {290, 300}, 1, -1}, {2, {220, 300}, 1, -1}, {2, {219, 300}, 2, -1}, {2, {200, 300}, 2, -1},
        {2, {199, 300}, 0, -1}, {2, {360, 300}, 3, -1}, {2, {379, 300}, 3, -1}, {2, {380, 300}, 0, -1},
        {2, {290, 220}, 1, -1}, {2, {290, 219}, 0, -1}, {2, {290, 419}, 1, -1}, {2, {290, 10}, 0, -1},
        {3, {290, 300}, 4, 0},  {3, {290, 310}, 4, 0},  {3, {290, 290}, 4, 0},  {3, {290, 311}, 1, -1},
        {3, {290, 289}, 1, -1}, {3, {290, 150}, 4, 1},  {3, {223, 300}, 4, 0},  {3, {222, 300}, 1, -1},
        {3, {357, 300}, 4, 0},  {3, {358, 300}, 1, -1}, {3, {215, 300}, 2, -1}, {3, {290, 30}, 1, -1},
        {3, {205, 30}, 2, -1},  {3, {375, 30}, 3, -1},  {3, {290, 420}, 0, -1}, {1, {290, 300}, 0, -1},
    };
    for (const Case& c : cases) {
        m_View.BandViewType = c.kind;
        band.SetHitState(0);
        int hit = -1;
        band.UpdateHit(&axes.x, &axes.y, &axes.plot, c.point, &hit);
        band.SetHitState(hit);
        const QString where = QStringLiteral("kind %1 at (%2, %3)").arg(c.kind).arg(c.point.x).arg(c.point.y);
        EXPECT_EQ(band.m_HitPart, c.part) << where.toStdString();
        EXPECT_EQ(hit, c.part ? 1 : 0) << where.toStdString();
        EXPECT_EQ(band.HitTest(&axes.x, &axes.y, &axes.plot, c.point), c.part ? 1 : 0) << where.toStdString();
        int index = 99;
        double value = 0;
        int below = 0;
        int above = 0;
        EXPECT_EQ(band.GetSelectedLevel(&value, &below, &above, &index), c.level >= 0 ? 1 : 0)
            << where.toStdString();
        EXPECT_EQ(index, c.level) << where.toStdString();
        if (c.level == 1) {
            EXPECT_EQ(value, 7);
            EXPECT_EQ(below, kWarning);
            EXPECT_EQ(above, kDanger);
        }
    }
    // Without display parameters nothing is hit.
    CMovableBand bare(&owner, nullptr);
    Place(bare);
    EXPECT_EQ(bare.HitTest(&axes.x, &axes.y, &axes.plot, POINT{290, 300}), 0);
}

TEST_F(BandOverlayTest, AHoverChangeIsReportedForANewPartOnly) {
    RecordingBandOwner owner(m_Spectrum, m_Db.get());
    CMovableBand band(&owner, &m_View);
    Place(band);
    int hit = 0;
    EXPECT_EQ(band.UpdateHit(&axes.x, &axes.y, &axes.plot, POINT{290, 300}, &hit), 1);
    band.SetHitState(hit);
    EXPECT_EQ(band.UpdateHit(&axes.x, &axes.y, &axes.plot, POINT{300, 300}, &hit), 0) << "same part";
    EXPECT_EQ(band.UpdateHit(&axes.x, &axes.y, &axes.plot, POINT{212, 300}, &hit), 1) << "edge";
    EXPECT_EQ(band.UpdateHit(&axes.x, &axes.y, &axes.plot, POINT{100, 300}, &hit), 1);
    EXPECT_EQ(hit, 0);
}

TEST_F(BandOverlayTest, EdgesWholeBandAndLevelsDragWithinTheirLimits) {
    RecordingBandOwner owner(m_Spectrum, m_Db.get());
    owner.levels.thresholds = {3, 7};
    owner.levels.levelIds = {kOk, kWarning, kDanger};
    CMovableBand band(&owner, &m_View);

    // The low edge stops 1 below the high edge (320 Hz at pixel 370).
    Place(band);
    Drag(band, POINT{210, 300}, POINT{369, 300});
    EXPECT_EQ(band.GetDragState(), CMovableBand::kDragLow);
    EXPECT_EQ(band.m_Low, 319);
    band.DragTo(&axes.x, &axes.y, &axes.plot, POINT{370, 300});
    EXPECT_EQ(band.m_Low, 319);
    band.DragTo(&axes.x, &axes.y, &axes.plot, POINT{500, 300});
    EXPECT_EQ(band.m_Low, 319);
    band.CancelPress(nullptr);
    // And the high edge 1 above the low one.
    Place(band);
    Drag(band, POINT{370, 300}, POINT{211, 300});
    EXPECT_EQ(band.GetDragState(), CMovableBand::kDragHigh);
    EXPECT_EQ(band.m_High, 161);
    band.DragTo(&axes.x, &axes.y, &axes.plot, POINT{210, 300});
    EXPECT_EQ(band.m_High, 161);
    band.CancelPress(nullptr);

    // With "MoveBand" off the body starts no drag and shows the arrow.
    Place(band);
    Drag(band, POINT{290, 300}, POINT{100, 300});
    EXPECT_EQ(band.GetDragState(), 0);
    EXPECT_EQ(band.GetMouseCursorKind(&axes.x, &axes.y, &axes.plot, POINT{290, 300}), kCursorArrow);
    band.CancelPress(nullptr);
    EXPECT_EQ(band.m_Low, 160);
    // With it on the whole band stops at 0 and keeps its width.
    g_UserGlobalSettings.MoveBand = 1;
    EXPECT_EQ(band.GetMouseCursorKind(&axes.x, &axes.y, &axes.plot, POINT{290, 300}), kCursorOpenHand);
    Drag(band, POINT{290, 300}, POINT{450, 300});
    EXPECT_EQ(band.GetDragState(), CMovableBand::kDragBand);
    EXPECT_EQ(band.m_Low, 320);
    EXPECT_EQ(band.m_High, 480);
    band.DragTo(&axes.x, &axes.y, &axes.plot, POINT{60, 300});
    EXPECT_EQ(band.m_Low, 0);
    EXPECT_EQ(band.m_High, 160);
    band.CancelPress(nullptr);

    // A level dragged to 0 or below keeps its value (this plot reaches below the value 0).
    m_View.BandViewType = 3;
    Place(band);
    const platform::ui::RECT tall{50, 20, 850, 440};
    Drag(band, POINT{290, 300}, POINT{290, 419}, &tall);
    EXPECT_EQ(band.GetDragState(), CMovableBand::kDragLevel);
    EXPECT_NEAR(band.m_Levels.thresholds[0], 0.025, 1e-9);
    band.DragTo(&axes.x, &axes.y, &tall, POINT{290, 340});
    EXPECT_DOUBLE_EQ(band.m_Levels.thresholds[0], 2);
    band.DragTo(&axes.x, &axes.y, &tall, POINT{290, 420});
    band.DragTo(&axes.x, &axes.y, &tall, POINT{290, 430});
    EXPECT_DOUBLE_EQ(band.m_Levels.thresholds[0], 2);
    band.DragTo(&axes.x, &axes.y, &tall, POINT{290, 450}); // outside the plot
    EXPECT_DOUBLE_EQ(band.m_Levels.thresholds[0], 2);
    band.CancelPress(nullptr);

    // The cursor kinds: edges horizontal, levels vertical; an inert band only the arrow.
    EXPECT_EQ(band.GetMouseCursorKind(&axes.x, &axes.y, &axes.plot, POINT{212, 100}), kCursorMoveHorizontal);
    EXPECT_EQ(band.GetMouseCursorKind(&axes.x, &axes.y, &axes.plot, POINT{290, 145}), kCursorMoveVertical);
    band.m_Movable = 0;
    EXPECT_EQ(band.GetMouseCursorKind(&axes.x, &axes.y, &axes.plot, POINT{212, 100}), kCursorArrow);
    Drag(band, POINT{212, 100}, POINT{250, 100});
    EXPECT_EQ(band.GetDragState(), 0);
}

TEST_F(BandOverlayTest, TheValueSeverityFollowsTheZones) {
    struct Case {
        std::vector<double> thresholds;
        std::vector<int32_t> ids;
        double value;
        int id;
        int level;
    };
    const Case cases[] = {
        {{}, {}, 5, -1, -1},
        {{}, {kAlert}, 5, kAlert, kAlert},
        {{}, {99}, 5, 99, 0},
        {{3, 7}, {kOk, kWarning, kDanger}, 5, kWarning, kWarning},
        {{3, 7}, {kOk, kWarning, kDanger}, 7, kDanger, kDanger},
        {{3, 7}, {kOk, kWarning, kDanger}, 2.9, kOk, kOk},
        {{3, 7}, {kOk, 99, kDanger}, 5, 0, 0},
        // Ids that are not one more than the thresholds are not evaluated.
        {{3, 7}, {kOk, kWarning}, 5, -1, -1},
        {{3}, {kOk}, 5, -1, -1},
    };
    for (const Case& c : cases) {
        RecordingBandOwner owner(m_Spectrum, m_Db.get());
        owner.value = c.value;
        owner.levels.thresholds = c.thresholds;
        owner.levels.levelIds = c.ids;
        CMovableBand band(&owner, &m_View);
        Place(band);
        EXPECT_EQ(band.GetValueSeverityId(), c.id) << c.value << " " << c.ids.size();
        EXPECT_EQ(band.GetValueSeverityLevel(), c.level) << c.value << " " << c.ids.size();
    }
    // Without the provider's cell there is none; without a provider no value either.
    RecordingBandOwner cellLess(nullptr, m_Db.get());
    cellLess.levels.levelIds = {kAlert};
    CMovableBand band(&cellLess, &m_View);
    Place(band);
    EXPECT_EQ(band.GetValueSeverityId(), -1);
    CMovableBand orphan(nullptr, &m_View);
    EXPECT_EQ(orphan.GetValue(), DBL_MAX);
    EXPECT_EQ(orphan.GetValueSeverityId(), -1);
}

TEST_F(BandOverlayTest, TheValueIsCachedExceptWhilePressed) {
    RecordingBandOwner owner(m_Spectrum, m_Db.get());
    owner.items = {{QStringLiteral("Alarm"), kDangerColour, 0}};
    CMovableBand band(&owner, &m_View);
    band.m_Name = kBandGuid;
    EXPECT_EQ(band.GetValue(), 5);
    EXPECT_EQ(owner.calls, QStringList({"value", "levels", "items {band-1}"}));
    ASSERT_EQ(band.m_Items.size(), 1u);
    owner.value = 6;
    EXPECT_EQ(band.GetValue(), 5);
    band.SetPressed();
    EXPECT_EQ(band.GetValue(), 6);
    EXPECT_EQ(owner.calls.size(), 4);
}

// The range release of a band inherited from the machine: each answer of the question, with
// the collected cells' states as a second connection and the reopened file see them.
TEST_F(BandOverlayTest, AnInheritedBandAsksWhereToChange) {
    GiveBandTo(m_Machine, m_Machine);
    CDataCell* first =
        AddStaticCell(QStringLiteral("S1"), {5, 10}, {kOk, kWarning, kDanger}, {1, 3}, kBandGuid);
    CDataCell* second =
        AddStaticCell(QStringLiteral("S2"), {5, 10}, {kOk, kWarning, kDanger}, {1, 12}, kBandGuid);
    AddStaticCell(QStringLiteral("S3"), {5, 10}, {kOk, kWarning, kDanger}, {1, 12});
    const std::vector<int32_t> ids{first->GetId(), second->GetId()};
    const std::vector<CDataCell*> collected{first, second};
    ASSERT_EQ(CellStates(ids), QStringLiteral("0,0"));

    std::vector<std::string> inOriginal = kViewRefresh;
    inOriginal.push_back("RefreshBandInOtherWindows {band-1}");
    struct Case {
        const char* button;
        QStringList calls;
        bool evaluated;
        std::vector<std::string> refreshed;
    };
    const Case cases[] = {
        {"1001", {"find {band-1}", "apply 200 320"}, true, inOriginal},
        {"1002", {"find {band-1}", "copy {band-1} 200 320"}, true, kViewRefresh},
        {"2", {"find {band-1}"}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        runs.clear();
        WindowOnPage shown;
        RecordingBandOwner owner(m_Spectrum, m_Db.get());
        CMovableBand band(&owner, &m_View);
        band.SetGraphWindow(shown.window);
        Place(band);
        owner.calls.clear();
        Drag(band, POINT{210, 300}, POINT{250, 300});
        QStringList seen;
        WhenTaskDialogShows([&](platform::ui::TaskDialog* dialog) {
            seen << dialog->windowTitle();
            seen << dialog->findChild<QLabel*>(QStringLiteral("MainInstruction"))->text();
            seen << dialog->findChild<QLabel*>(QStringLiteral("Content"))->text();
            for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
                seen << button->objectName() + QLatin1Char(' ') + button->text();
            QTest::mouseClick(dialog->findChild<QAbstractButton*>(QString::fromLatin1(c.button)),
                              Qt::LeftButton);
        });
        band.Release(&m_Painter);
        EXPECT_EQ(seen.join(QLatin1Char('|')).toStdString(),
                  "Info|Make changes in the inherited band?|This band is inherited from graphs\\Pump. If you "
                  "change it in original location, it may affect for items under graphs\\Pump.|1001 In "
                  "original location|1002 Make local copy|2 Cancel");
        EXPECT_EQ(owner.calls, c.calls);
        EXPECT_EQ(shown.Events(), c.refreshed);
        EXPECT_EQ(band.IsPressed(), 0);
        EXPECT_EQ(band.GetDragState(), CMovableBand::kDragLow) << "the drag state stays";
        if (!c.evaluated) {
            EXPECT_TRUE(runs.empty());
            EXPECT_EQ(CellStates(ids), QStringLiteral("0,0"));
            continue;
        }
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0].title, QStringLiteral("Evaluating"));
        EXPECT_EQ(runs[0].cells, collected);
        EXPECT_EQ(CellStates(ids), QStringLiteral("1,4"));
        // Back to no states for the next answer.
        for (CDataCell* cell : collected)
            ASSERT_TRUE(cell->ResetStoredValueStates(nullptr, 0, 100));
        ASSERT_TRUE(m_Db->UpdateCellSeverity(first, 0));
        ASSERT_TRUE(m_Db->UpdateCellSeverity(second, 0));
        ASSERT_EQ(CellStates(ids), QStringLiteral("0,0"));
    }
}

TEST_F(BandOverlayTest, TheCellsOwnBandIsWrittenAndItsCellEvaluated) {
    CDataCell* cell =
        AddStaticCell(QStringLiteral("S1"), {5, 10}, {kOk, kWarning, kDanger}, {1, 12}, kBandGuid);
    GiveBandTo(cell, nullptr);
    RecordingBandOwner owner(cell, m_Db.get());
    WindowOnPage shown;
    CMovableBand band(&owner, &m_View);
    band.SetGraphWindow(shown.window);
    Place(band);
    owner.calls.clear();
    Drag(band, POINT{370, 300}, POINT{400, 300});
    band.Release(&m_Painter);
    EXPECT_EQ(owner.calls, QStringList({"find {band-1}", "owns", "apply 160 350"}));
    EXPECT_EQ(shown.Events(), kViewRefresh);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].cells, std::vector<CDataCell*>{cell});
    EXPECT_EQ(CellStates({cell->GetId()}), QStringLiteral("4"));

    // No window to release into, or no amplitude provider: nothing is stored, the change stays.
    owner.calls.clear();
    Drag(band, POINT{400, 300}, POINT{420, 300});
    band.Release(nullptr);
    EXPECT_TRUE(owner.calls.isEmpty());
    EXPECT_EQ(band.m_High, 370);
    EXPECT_EQ(band.IsPressed(), 0);
    CMovableBand orphan(nullptr, &m_View);
    Place(orphan);
    orphan.SetPressed();
    orphan.Release(&m_Painter);
    EXPECT_EQ(orphan.IsPressed(), 0);
    EXPECT_EQ(runs.size(), 1u);
}

// A level release: sorted, stored and evaluated inside one transaction, committed after it.
TEST_F(BandOverlayTest, ALevelReleaseStoresAndEvaluatesInOneTransaction) {
    CDataCell* cell = AddStaticCell(QStringLiteral("S1"), {5, 10}, {kOk, kWarning, kDanger}, {1, 3});
    const int32_t id = cell->GetId();
    RecordingBandOwner owner(cell, m_Db.get());
    owner.levels.thresholds = {5, 10}; // rows 220 and 20
    owner.levels.levelIds = {kOk, kWarning, kDanger};
    m_View.BandViewType = 3;
    WindowOnPage shown;
    CMovableBand band(&owner, &m_View);
    band.SetGraphWindow(shown.window);
    Place(band);
    Drag(band, POINT{290, 225}, POINT{290, 340});
    band.Release(&m_Painter);
    EXPECT_EQ(shown.Events(), kViewRefresh);
    EXPECT_TRUE(owner.storedInTransaction);
    EXPECT_EQ(owner.stored.thresholds, (std::vector<double>{2, 10}));
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].title, QStringLiteral("Evaluating"));
    EXPECT_EQ(runs[0].userData, cell);
    EXPECT_TRUE(runs[0].inTransaction);
    EXPECT_FALSE(m_Db->IsInTransaction());
    EXPECT_EQ(CellStates({id}), QStringLiteral("2")) << "committed";

    // A level set by value is sorted in before it is stored; the hovered one can be deleted.
    EXPECT_EQ(band.SetLevel(12, kOk, kDanger, 2, &m_Painter), 0) << "no such level";
    EXPECT_EQ(band.SetLevel(12, kWarning, kDanger, 0, &m_Painter), 1);
    EXPECT_EQ(owner.stored.thresholds, (std::vector<double>{10, 12}));
    EXPECT_EQ(owner.stored.levelIds, (std::vector<int32_t>{kWarning, kDanger, kDanger}));
    EXPECT_EQ(runs.size(), 2u);
    band.SetHitState(0);
    EXPECT_EQ(band.DeleteSelectedLevel(&m_Painter), 0) << "nothing hovered";
    int hit = 0;
    band.UpdateHit(&axes.x, &axes.y, &axes.plot, POINT{290, Axes::Row(10) + 3}, &hit);
    band.SetHitState(hit);
    EXPECT_EQ(band.DeleteSelectedLevel(&m_Painter), 1);
    EXPECT_EQ(owner.stored.thresholds, (std::vector<double>{12}));
    EXPECT_EQ(owner.stored.levelIds, (std::vector<int32_t>{kWarning, kDanger}));
    EXPECT_EQ(CellStates({id}), QStringLiteral("2"));

    Reopen();
    EXPECT_EQ(StoredValueStates(id), (std::vector<int32_t>{kWarning, kWarning}));
}

// Kind 2 left, kind 3 right: the box in the severity colour of the value, the zones in theirs
// under the hatched value box, the band's side lines up to the plot's top.
TEST_F(BandOverlayTest, BothDisplayKindsDrawnInTheirColours) {
    RecordingBandOwner owner(m_Spectrum, m_Db.get());
    owner.levels.thresholds = {3, 7}; // rows 300 and 140
    owner.levels.levelIds = {kOk, kWarning, kDanger};
    GraphView boxView;
    boxView.BandViewType = 2;
    GraphView hatchedView;
    hatchedView.BandViewType = 3;
    CMovableBand box(&owner, &boxView);
    CMovableBand hatched(&owner, &hatchedView);
    Place(box, 100, 250);     // pixels 150 .. 300
    Place(hatched, 450, 650); // pixels 500 .. 700
    overlay_test::Canvas canvas(900, 440);
    EXPECT_EQ(box.Draw(canvas.dc.get(), &axes.x, &axes.y, &axes.plot, true, false), 1);
    EXPECT_EQ(hatched.Draw(canvas.dc.get(), &axes.x, &axes.y, &axes.plot, true, true), 1);
    EXPECT_EQ(box.Draw(nullptr, &axes.x, &axes.y, &axes.plot, true, false), 0);
    EXPECT_EQ(box.Draw(canvas.dc.get(), &axes.x, nullptr, &axes.plot, true, false), 0);
    const QImage& image = canvas.Done();
    overlay_test::SaveArtefact(image, "graphs-bands.png");

    const QColor warning = ToQColor(kWarningColour);
    // The box from row 220 (value 5, zone 1) to row 420.
    EXPECT_EQ(image.pixelColor(225, 320), warning);
    EXPECT_EQ(image.pixelColor(225, 230), warning);
    EXPECT_TRUE(overlay_test::IsWhite(image, 225, 200));
    EXPECT_TRUE(overlay_test::AnyOfColor(image, 150, 320, 150, 320, QColor(102, 204, 0), 10)) << "outline";
    // Above the value box the zones show plain: yellow to row 140, red above it.
    EXPECT_EQ(image.pixelColor(600, 180), warning);
    EXPECT_EQ(image.pixelColor(600, 80), ToQColor(kDangerColour));
    EXPECT_EQ(image.pixelColor(600, 30), ToQColor(kDangerColour));
    EXPECT_TRUE(overlay_test::IsWhite(image, 600, 10)) << "the zones end at the plot's top";
    // Inside it the green zone under the hatch.
    EXPECT_TRUE(overlay_test::AnyOfColor(image, 590, 350, 610, 370, ToQColor(kOkColour), 10));
    EXPECT_TRUE(overlay_test::AnyOfColor(image, 590, 350, 610, 370, QColor(102, 204, 0), 10)) << "hatch";
    EXPECT_TRUE(overlay_test::AnyOfColor(image, 499, 60, 501, 60, QColor(102, 204, 0), 10)) << "side line";
    EXPECT_TRUE(overlay_test::IsWhite(image, 450, 300));
}

} // namespace
