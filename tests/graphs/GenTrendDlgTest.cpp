// Trend generation over a real spectrum cell of 50 records: the filter, the dialog driven
// through its controls, the cell it saves and the records it deletes, read back from the file.
#include "graphs/tools/GenTrendDlg.h"
#include "../app/ModalDriver.h"
#include "GraphDataFixture.h"
#include "GraphWndTestSupport.h"
#include "OverlayTestSupport.h"
#include "controls/DlgItemUtils.h"
#include "controls/GraphHost.h"
#include "controls/MyTree.h"
#include "core/ProgramTime.h"
#include "core/RegionalSettings.h"
#include "database/DbHelpers.h"
#include "graphs/tools/PrevGraph.h"
#include "graphs/tools/TrendPrevWrap.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>

#include <cfloat>
#include <cmath>
#include <optional>
#include <random>
#include <thread>

namespace {

using modaltest::Item;

// The three arguments are written after InitMeasValue, so its defaults cannot overwrite them. A
// speed of DBL_MAX stands for a value measured without a speed, and the time is given in
// milliseconds.
MeasValue GenTrendDlgValue(double v, double speed, double ms) {
    MeasValue m{};
    SetMeasValueType(m, 1);
    InitMeasValue(m);
    m.value1 = v;
    m.speed = speed;
    m.time = MsToFileTime(ms);
    return m;
}

std::vector<double> Mains(const std::vector<MeasValue>& values) {
    std::vector<double> out;
    for (const MeasValue& v : values)
        out.push_back(v.value1);
    return out;
}

// Criteria that let every value through: the bounds sit at the ends of the double range and no
// condition is enabled. A test then switches on just the conditions it is about. The units are
// those of the fixture's cell, mm/s and Hz.
TrendCriteria OpenCriteria() {
    TrendCriteria c;
    c.amplMin = -DBL_MAX;
    c.amplMax = DBL_MAX;
    c.speedMin = -DBL_MAX;
    c.speedMax = DBL_MAX;
    c.amplUnit = k220::UnitMmPerS;
    c.speedUnit = k220::UnitHz;
    return c;
}

TEST(FilterTrendValues, CriteriaTable) {
    const double t0 = 7.6e11;
    struct Case {
        const char* name;
        std::function<void(TrendCriteria&)> set;
        std::vector<MeasValue> values;
        std::vector<double> accepted;
    };
    // Five values one second apart, shared by the difference and date cases. The amplitudes tell
    // "last accepted" from "previous": with a minimum difference of 1 each neighbour is too close
    // (0.6, 0.6, 0.3, 0.8), yet 1.2 - 0 and 2.3 - 1.2 are enough.
    const std::vector<MeasValue> diffs{
        GenTrendDlgValue(0, 1, t0), GenTrendDlgValue(0.6, 1, t0 + 1000), GenTrendDlgValue(1.2, 1, t0 + 2000),
        GenTrendDlgValue(1.5, 1, t0 + 3000), GenTrendDlgValue(2.3, 1, t0 + 4000)};
    const Case cases[] = {
        {"no speed fails the speed interval",
         [](TrendCriteria& c) { c.speedEnabled = 1; },
         {GenTrendDlgValue(1, DBL_MAX, t0), GenTrendDlgValue(2, 5, t0)},
         {2}},
        {"no speed fails the speed difference",
         [](TrendCriteria& c) {
             // With a required difference of 0 any real speed passes, so the first value can only
             // fail for having no speed.
             c.speedDiffEnabled = 1;
             c.speedDiff = 0;
         },
         {GenTrendDlgValue(1, DBL_MAX, t0), GenTrendDlgValue(2, 5, t0)},
         {2}},
        {"no speed passes otherwise",
         [](TrendCriteria&) {},
         {GenTrendDlgValue(1, DBL_MAX, t0), GenTrendDlgValue(2, 5, t0)},
         {1, 2}},
        {"NaN passes the amplitude interval and difference",
         [](TrendCriteria& c) {
             // 3 fails the interval from 1 to 2. 1.5 has to pass although the value accepted
             // before it is NaN, from which no difference can be computed.
             c.amplEnabled = 1;
             c.amplMin = 1;
             c.amplMax = 2;
             c.amplDiffEnabled = 1;
             c.amplDiff = 0.5;
         },
         {GenTrendDlgValue(NAN, 1, t0), GenTrendDlgValue(3, 1, t0), GenTrendDlgValue(1.5, 1, t0)},
         {NAN, 1.5}},
        {"differences against the last accepted value",
         [](TrendCriteria& c) {
             c.amplDiffEnabled = 1;
             c.amplDiff = 1;
         },
         diffs,
         {0, 1.2, 2.3}},
        {"time difference 0 accepts all",
         [](TrendCriteria& c) {
             // All three values carry the same time, so their difference is exactly 0 and the
             // comparison has to include equality.
             c.timeDiffEnabled = 1;
             c.timeDiff = 0;
         },
         {GenTrendDlgValue(1, 1, t0), GenTrendDlgValue(2, 1, t0), GenTrendDlgValue(3, 1, t0)},
         {1, 2, 3}},
        {"time difference of 2 s",
         [](TrendCriteria& c) {
             // Two seconds lie exactly between t0, t0 + 2000 and t0 + 4000, so a difference equal
             // to the limit is enough. The values one second after an accepted one are dropped.
             c.timeDiffEnabled = 1;
             c.timeDiff = 2000;
         },
         diffs,
         {0, 1.2, 2.3}},
        {"the date bounds are inclusive",
         [t0](TrendCriteria& c) {
             c.dateEnabled = 1;
             c.dateFrom = t0 + 1000;
             c.dateTo = t0 + 3000;
         },
         diffs,
         {0.6, 1.2, 1.5}},
        {"RPM bounds are compared in Hz",
         [](TrendCriteria& c) {
             // The values' speeds are in Hz, as the filter is told by its last unit argument,
             // while the bounds are in RPM: 1500 / 60 = 25 and 1800 / 60 = 30. Both limits are
             // included; 24.9 and 30.1 fall just outside.
             c.speedEnabled = 1;
             c.speedUnit = k220::UnitRpm;
             c.speedMin = 1500; // 25 Hz
             c.speedMax = 1800; // 30 Hz
         },
         {GenTrendDlgValue(1, 24.9, t0), GenTrendDlgValue(2, 25, t0), GenTrendDlgValue(3, 30, t0),
          GenTrendDlgValue(4, 30.1, t0)},
         {2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TrendCriteria criteria = OpenCriteria();
        c.set(criteria);
        std::vector<MeasValue> accepted, rejected;
        FilterTrendValues(criteria, c.values, k220::UnitMmPerS, k220::UnitHz, accepted, &rejected);
        const std::vector<double> got = Mains(accepted);
        // An assertion and not an expectation: the loop below indexes both vectors with the same
        // i.
        ASSERT_EQ(got.size(), c.accepted.size());
        for (size_t i = 0; i < got.size(); ++i) {
            // NaN is unequal to itself, so an expected NaN needs its own check; comparing the
            // vectors as a whole would fail.
            if (std::isnan(c.accepted[i]))
                EXPECT_TRUE(std::isnan(got[i]));
            else
                EXPECT_EQ(got[i], c.accepted[i]) << i;
        }
        // Each value has to land in one of the two lists, so none is lost or counted twice.
        EXPECT_EQ(accepted.size() + rejected.size(), c.values.size());
    }
}

// The bound is given in m/s and the values in mm/s: 0.002 m/s becomes 2 mm/s, so 1 is dropped and
// 2, lying on the bound, is kept. The list of rejected values is left out here, as it is optional.
TEST(FilterTrendValues, AmplitudeBoundsConvertToTheValueUnit) {
    TrendCriteria c = OpenCriteria();
    c.amplEnabled = 1;
    c.amplMin = 0.002; // m/s
    // An open bound has to stay open through the conversion too; 3 would be lost if scaling
    // DBL_MAX gave a usable limit.
    c.amplMax = DBL_MAX;
    c.amplUnit = k220::UnitMPerS;
    std::vector<MeasValue> accepted;
    FilterTrendValues(c, {GenTrendDlgValue(1, 1, 0), GenTrendDlgValue(2, 1, 0), GenTrendDlgValue(3, 1, 0)},
                      k220::UnitMmPerS, k220::UnitHz, accepted);
    EXPECT_EQ(Mains(accepted), (std::vector<double>{2, 3}));
}

// The tree window of the test's database: its root is the file's root.
class TestTree : public CMyTree {
public:
    // Points into the tree of the fixture's database and is not owned here; SetUp sets it once the
    // database is open.
    I_DB_TreeItem* root = nullptr;
    I_DB_TreeItem* GetRootItem() const override { return root; }
};

// The database window as the finder gives it, with its tree.
class GenTrendDlgTestHost : public QObject, public graphwnd_test::RecordingHost {
public:
    CMyTree* GetTreeWindow() const override { return tree; }
    // Only notes the call, so that the delete test can count how often the graphs were asked to
    // reload.
    bool ReloadGraphs() override {
        log->Add("ReloadGraphs");
        return true;
    }
    CMyTree* tree = nullptr;
};

// Waits for each record at the cancel flag: a load that lasts until it is cancelled.
class SlowTrendDlg : public CGenTrendDlg {
public:
    using CGenTrendDlg::CGenTrendDlg;
    // Counted by the running load while the test's thread reads it, hence atomic.
    std::atomic<int> records{0};

protected:
    // Left alone, this runs for at least 4000 * 5 ms = 20 s, far longer than the test's limits, so
    // a quick end can only come from the flag. The flag is looked at before the count goes up:
    // once it is seen, the number stays still. False reports the cancelled load.
    bool ComputeBandTrend(std::vector<MeasValue>&) override {
        for (int i = 0; i < 4000; ++i) {
            if (m_Cancel.load())
                return false;
            ++records;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
};

class GenTrendDlgTest : public graphtest::GraphDbTest {
protected:
    static constexpr int kRecords = 50;

    // The base class comes first, as it provides the database and the point used below. The style,
    // the regional settings and the window finder are global to the program; TearDown puts each of
    // them back.
    void SetUp() override {
        GraphDbTest::SetUp();
        m_Style = g_GraphStyleSet;
        g_GraphStyleSet.SetAxis(overlay_test::kBlack, overlay_test::PinnedFont());
        // The expected texts depend on these separators: "3.45 mm/s" on the decimal point and
        // "resID:3,071" on the thousands comma. Without a fixed provider they would follow the
        // machine's locale.
        SetRegionalSettingsProvider([] {
            RegionalSettings r;
            r.decimalSeparator = QStringLiteral(".");
            r.thousandSeparator = QStringLiteral(",");
            r.shortDateFormat = QStringLiteral("dd.MM.yyyy");
            r.timeFormat = QStringLiteral("HH:mm:ss");
            r.localeName = QStringLiteral("en_US");
            return r;
        });
        CDataCell* cell = CreateNewDataCell(CDataCellSpec::kDataType, m_Db.get(), m_Point);
        cell->SetName(QStringLiteral("Envelope"));
        cell->SetUnit(k220::UnitMmPerS);
        m_Point->InsertChildSorted(cell);
        ASSERT_TRUE(m_Db->AddCell(cell));
        auto* dyn = dynamic_cast<CDataCellDynamic*>(cell);
        // Stored newest first, so that the load has to sort them by time. Record i: value
        // 1 + 0.1 i on line 12 (120 Hz), speed 20 + i Hz but none for every tenth.
        for (int i = kRecords - 1; i >= 0; --i) {
            std::vector<DynSample> lines(20, DynSample{0.01f, 0});
            lines[12].value = float(1.0 + 0.1 * i);
            // Records 9, 19, 29, 39 and 49 have no speed. They still count in every test here,
            // since none of these tests filters by speed.
            const double speed = i % 10 == 9 ? DBL_MAX : 20.0 + i;
            int32_t id = 0;
            ASSERT_TRUE(dyn->StoreDynRecordValues(id, MsToFileTime(At(3600.0 * i)), 20, 10.0, speed, 0, 1,
                                                  lines.data(), 0.f, 3, 0));
            // The store fills in the id. It is kept under i, the record's place in time, and not
            // under the order of storing, which runs the other way.
            m_Ids[i] = id;
        }
        // A second cell in the same unit but without records, for the test of an empty load.
        m_Empty = AddCell<CDataCellSpecType>(CDataCellSpec::kDataType, QStringLiteral("Empty"));
        m_Empty->SetUnit(k220::UnitMmPerS);
        m_Cell = cell;
        m_Tree.root = dynamic_cast<I_DB_TreeItem*>(m_Db->GetTreeRoot());
        m_Host.tree = &m_Tree;
        // The finder gives the test's host for any database. The lambda holds the fixture's this
        // pointer, so it must be taken out before the fixture goes.
        SetDbWindowFinder([this](I_Db*) -> QObject* { return &m_Host; });
    }
    void TearDown() override {
        // The dialog goes first, while the database, the cells and the host it works with still
        // exist.
        m_Dialog.reset();
        SetDbWindowFinder(nullptr);
        SetRegionalSettingsProvider({});
        g_GraphStyleSet = m_Style;
        GraphDbTest::TearDown();
    }
    // The band from 100 to 150 Hz of the main cell unless another is given. Mode 2 takes the
    // band's maximum and mode 1 its RMS, as the default names show.
    TrendSource Source(CDataCell* cell = nullptr, double width = 50.0) const {
        TrendSource s;
        s.cell = cell ? cell : m_Cell;
        s.freqUnit = k220::UnitHz;
        s.bandStart = 100.0;
        s.bandWidth = width;
        s.mode = 2;
        return s;
    }
    // The dialog shown modeless, once its values are loaded.
    CGenTrendDlg* Show(const TrendCriteria& criteria, CDataCell* cell = nullptr) {
        // The last argument is true for a dialog opened with Create and show, and false where a
        // test runs DoModal.
        m_Dialog = std::make_unique<CGenTrendDlg>(criteria, Source(cell), nullptr, false, true);
        EXPECT_TRUE(m_Dialog->Create(nullptr));
        m_Dialog->show();
        // The Save button is enabled when the load has ended, so it serves as the sign that the
        // values are there. Running out of the 5 s marks the test as failed but still returns the
        // dialog.
        auto* save = Item<QPushButton>(m_Dialog.get(), 1963);
        EXPECT_TRUE(QTest::qWaitFor([&] { return save->isEnabled(); }, 5000));
        return m_Dialog.get();
    }
    // Null without a dialog or a preview, so tests check it before using the graph.
    CPrevGraph* Preview() const {
        return m_Dialog && m_Dialog->GetPreview() ? m_Dialog->GetPreview()->GetGraph() : nullptr;
    }
    QString Label(int id) const { return Item<QLabel>(m_Dialog.get(), id)->text(); }
    // Serves check boxes and push buttons alike. Qt ignores click() on a disabled button, so a
    // control must be enabled before a test relies on this.
    void Click(int id) { Item<QAbstractButton>(m_Dialog.get(), id)->click(); }
    QLineEdit* Edit(int id) { return Item<QLineEdit>(m_Dialog.get(), id); }
    // Counts the rows in the file itself through a separate tool, so the number shows what was
    // really deleted and not what the objects in memory hold. It comes back as text.
    QString Records() {
        return graphtest::SqliteTool(m_Path, QStringLiteral("SELECT count(*) FROM Tbl_Cell_Dyns;"));
    }
    // Looks through the point's children in memory. The fixture's own two cells are not of this
    // type, so any hit was made by the dialog.
    std::vector<CDataCell*> DcCells() const {
        std::vector<CDataCell*> out;
        for (uint64_t i = 0; i < m_Point->GetChildCount(); ++i)
            if (auto* c = dynamic_cast<CDataCellDC*>(m_Point->GetChild(i)))
                out.push_back(c);
        return out;
    }
    // The DC cell of the id once the dialog is gone and the file reopened, or null.
    CDataCellDC* ReopenedDc(int32_t id) {
        // The dialog refers to cells of the database, so it is dropped before the file is closed,
        // and the worker is stopped before that too. Callers take the cell's id beforehand:
        // pointers from before the call, m_Cell among them, are not renewed.
        m_Dialog.reset();
        m_Db->StopCloudWorker();
        m_Db->CloseDatabase();
        GraphDbTest::Open();
        return dynamic_cast<CDataCellDC*>(m_Db->FindCell(id));
    }
    // Save As answered Yes and given the name; the dialogs answered.
    void SaveAsNamed(const QString& name) {
        // The steps must be in place before the click, because the click does not return until
        // both modal windows are answered. The count of 2 proves that both did appear.
        modaltest::ModalSteps steps({
            [&](QWidget* modal) { qobject_cast<QMessageBox*>(modal)->button(QMessageBox::Yes)->click(); },
            [&](QWidget* modal) {
                modal->findChild<QLineEdit*>()->setText(name);
                // The step gets a plain QWidget, so the dialog's accept slot is called by its
                // name.
                QMetaObject::invokeMethod(modal, "accept");
            },
        });
        Click(1963);
        EXPECT_EQ(steps.done, 2u);
    }

    CGraphStyleSet m_Style;
    CDataCell* m_Cell = nullptr;
    CDataCell* m_Empty = nullptr;
    // The database id of each record, indexed from the oldest (0) to the newest (49).
    int32_t m_Ids[kRecords] = {};
    TestTree m_Tree;
    GenTrendDlgTestHost m_Host;
    std::unique_ptr<CGenTrendDlg> m_Dialog;
};

TEST_F(GenTrendDlgTest, LoadsValuesByTimeWithStatisticsAndPreview) {
    CGenTrendDlg* dialog = Show(OpenCriteria());
    const std::vector<MeasValue>& values = dialog->GetValues();
    ASSERT_EQ(values.size(), size_t(kRecords));
    for (int i = 0; i < kRecords; ++i) {
        EXPECT_NEAR(values[size_t(i)].value1, 1.0 + 0.1 * i, 1e-6) << i;
        // The severity field of a loaded value carries the id of the record it came from.
        EXPECT_EQ(values[size_t(i)].severity, m_Ids[i]) << i;
        EXPECT_DOUBLE_EQ(FileTimeToMs(values[size_t(i)].time), At(3600.0 * i));
    }
    EXPECT_EQ(Label(1970), QStringLiteral("Count: 50"));
    // With 50 values the median is the mean of the two middle ones, 3.4 and 3.5.
    EXPECT_EQ(Label(1967), QStringLiteral("Median: 3.45 mm/s"));
    EXPECT_EQ(Label(1969), QStringLiteral("Min/Max: <1; 5.9> mm/s"));
    EXPECT_TRUE(Label(1968).startsWith(QStringLiteral("Var.(σ²) : ")));
    EXPECT_FALSE(Item<QLabel>(dialog, 1966)->isVisible());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Data Postprocessing"));
    EXPECT_EQ(Item<QCheckBox>(dialog, 1956)->text(), QStringLiteral("Amplitude Interval [mm/s]"));
    ASSERT_NE(Preview(), nullptr);
    EXPECT_EQ(Preview()->GetPoints().size(), size_t(kRecords));
    CTrendPrevWrap* wrap = dialog->GetPreview();
    EXPECT_EQ(wrap->windowTitle(), QStringLiteral("Trend Preview"));
    EXPECT_EQ(wrap->frameGeometry().x(), dialog->frameGeometry().x() + dialog->frameGeometry().width() + 10);
    // The preview has to keep its place, 10 pixels right of the dialog and level with its top,
    // when the dialog is moved.
    dialog->move(dialog->pos() + QPoint(30, 20));
    EXPECT_EQ(wrap->frameGeometry().x(), dialog->frameGeometry().x() + dialog->frameGeometry().width() + 10);
    EXPECT_EQ(wrap->frameGeometry().y(), dialog->frameGeometry().y());
    graphwnd_test::SaveArtefact(dialog->grab().toImage(), QStringLiteral("GenTrendDlg.png"));
    graphwnd_test::SaveArtefact(wrap->grab().toImage(), QStringLiteral("GenTrendDlg_preview.png"));
}

TEST_F(GenTrendDlgTest, PreviewFollowsOneAndAHalfSecondsAfterABurst) {
    CGenTrendDlg* dialog = Show(OpenCriteria());
    ASSERT_NE(Preview(), nullptr);
    QElapsedTimer clock;
    clock.start();
    // Three ticks: the amplitude interval itself, its lower bound and its upper bound. Together
    // with the edits that follow they make up the burst.
    Click(1956);
    Click(1945);
    Click(1482);
    Edit(1946)->setText(QStringLiteral("2"));
    Edit(1946)->setText(QStringLiteral("3"));
    QTest::qWait(700);
    // Still the old points while the burst goes on.
    EXPECT_EQ(Preview()->GetPoints().size(), size_t(kRecords));
    Edit(1947)->setText(QStringLiteral("4"));
    const qint64 last = clock.elapsed();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Preview()->GetPoints().size() != size_t(kRecords); }, 4000));
    // Timed from the last edit, with 100 ms of tolerance below the 1.5 s. A delay counted from the
    // first change would end about 800 ms after this edit and fail here.
    EXPECT_GE(clock.elapsed() - last, 1400);
    // 3 <= 1 + 0.1 i <= 4: i from 20 to 30.
    EXPECT_EQ(Preview()->GetPoints().size(), 11u);
    graphwnd_test::SaveArtefact(dialog->GetPreview()->grab().toImage(),
                                QStringLiteral("GenTrendDlg_filtered.png"));
    // A minimum above the maximum never reaches the graph.
    Edit(1947)->setText(QStringLiteral("2"));
    // The minimum is still 3 and the maximum now 2. The points are taken away and a text takes
    // their place, instead of the old trend staying on show.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Preview()->GetPoints().empty(); }, 4000));
    EXPECT_EQ(Preview()->GetText(), QStringLiteral("Invalid Parameter"));
}

TEST_F(GenTrendDlgTest, BoundBoxRestoresItsNumberAndPickersFollowTheBounds) {
    TrendCriteria c = OpenCriteria();
    c.amplEnabled = 1;
    c.amplMin = 2.5;
    Show(c);
    EXPECT_EQ(Edit(1946)->text(), QStringLiteral("2.5"));
    // Unticking the bound empties its box; ticking it again has to bring back 2.5, so the number
    // outlives the empty text.
    Click(1945);
    EXPECT_TRUE(Edit(1946)->text().isEmpty());
    Click(1945);
    EXPECT_EQ(Edit(1946)->text(), QStringLiteral("2.5"));
    m_Dialog.reset();

    const double day = 86400000.0;
    const double from = At(100.0), to = At(7200.5);
    const auto pickers = [&](int date, int time) {
        SYSTEMTIME st = GetDateTimeFromPickers(Item<QDateEdit>(m_Dialog.get(), date),
                                               Item<QTimeEdit>(m_Dialog.get(), time));
        return SystemTimeToMs(st);
    };
    struct Case {
        double from, to, lower, upper;
    };
    // With one bound given, the other pair of pickers is set a day away from it: a day later than
    // a lower bound, a day earlier than an upper one. The missing bound's check box stays clear,
    // so that proposed time is not yet a condition.
    for (const Case& k : {Case{from, DBL_MAX, from, from + day}, Case{-DBL_MAX, to, to - day, to}}) {
        TrendCriteria d = OpenCriteria();
        d.dateEnabled = 1;
        d.dateFrom = k.from;
        d.dateTo = k.to;
        Show(d);
        EXPECT_DOUBLE_EQ(pickers(1496, 1501), k.lower);
        EXPECT_DOUBLE_EQ(pickers(1497, 1499), k.upper);
        EXPECT_EQ(Item<QCheckBox>(m_Dialog.get(), 1601)->isChecked(), k.from > -DBL_MAX);
        EXPECT_EQ(Item<QCheckBox>(m_Dialog.get(), 1271)->isChecked(), k.to < DBL_MAX);
        m_Dialog.reset();
    }
    // Neither: the day ending now.
    const double before = GetLocalTimeMs();
    Show(OpenCriteria());
    const double upper = pickers(1497, 1499);
    EXPECT_GE(upper, before - 1000);
    EXPECT_LE(upper, GetLocalTimeMs() + 1000);
    EXPECT_NEAR(upper - pickers(1496, 1501), day, 1.0);
    // The upper bound read back takes in its last second.
    Click(1973);
    Click(1271);
    TrendCriteria read;
    m_Dialog->ReadCriteria(read);
    // The pickers show whole seconds, so the bound is moved to the last millisecond of the one
    // shown: 12:00:05 reads as 12:00:05.999, and a record made within that second is still
    // included.
    EXPECT_EQ(std::fmod(read.dateTo, 1000.0), 999.0);
    // The minimum time difference is edited as a time of day.
    Item<QTimeEdit>(m_Dialog.get(), 1747)->setTime(QTime(0, 1, 5));
    m_Dialog->ReadCriteria(read);
    // 1 min 5 s = 65 s = 65000 ms, read back although this test ticks no box for the time
    // difference.
    EXPECT_EQ(read.timeDiff, 65000.0);
}

TEST_F(GenTrendDlgTest, DefaultNames) {
    CDataCell* named = CreateNewDataCell(CDataCellSpec::kDataType, m_Db.get(), m_Point);
    // An id above 999, so that the name has to show the thousands separator.
    named->SetId(3071);
    TrendSource s = Source();
    s.cell = named;
    CGenTrendDlg band(OpenCriteria(), s, nullptr, false, false);
    EXPECT_EQ(band.MakeBandTrendName(), QStringLiteral("100 - 150 Hz MAX (resID:3,071)"));
    s.mode = 1;
    CGenTrendDlg rms(OpenCriteria(), s, nullptr, false, false);
    EXPECT_EQ(rms.MakeBandTrendName(), QStringLiteral("100 - 150 Hz RMS (resID:3,071)"));
    // The name of a line trend uses the start of the band alone and neither its width nor the
    // mode.
    EXPECT_EQ(rms.MakeLineTrendName(), QStringLiteral("100 Hz (resID:3,071)"));
    delete named;
}

TEST_F(GenTrendDlgTest, SaveAsCreatesTheDcCellWithTheAcceptedValues) {
    TrendCriteria c = OpenCriteria();
    c.amplEnabled = 1;
    c.amplMin = 5.0; // i from 40: ten values
    Show(c);
    QString info;
    modaltest::ModalSteps steps({
        [&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            info = box->text();
            box->button(QMessageBox::Yes)->click();
        },
        [&](QWidget* modal) {
            // The proposed name holds the id of the source cell. QString::arg writes the number
            // without separators, which matches as long as the id stays below 1000.
            EXPECT_EQ(modal->findChild<QLineEdit*>()->text(),
                      QStringLiteral("100 - 150 Hz MAX (resID:%1)").arg(m_Cell->GetId()));
            modal->findChild<QLineEdit*>()->setText(QStringLiteral("Band trend"));
            QMetaObject::invokeMethod(modal, "accept");
        },
    });
    Click(1963);
    EXPECT_EQ(steps.done, 2u);
    EXPECT_EQ(info,
              QStringLiteral(
                  "Will be created wideband data cell with 10/50 records. \n\nDo you want to continue?"));
    // Saving hides the dialog but does not destroy it, so its values can still be read below.
    EXPECT_FALSE(m_Dialog->isVisible());
    EXPECT_EQ(m_Host.log->Count("AddCellsToMatchingRoutes"), 1u);
    EXPECT_EQ(m_Host.log->Count("InvalidateTree"), 1u);
    ASSERT_EQ(DcCells().size(), 1u);
    // Taken now because the cell object does not survive the reopening.
    const int32_t id = DcCells().front()->GetId();
    // The dialog's own values keep their record ids.
    EXPECT_EQ(m_Dialog->GetValues().back().severity, m_Ids[kRecords - 1]);
    auto* dc = ReopenedDc(id);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(dc->GetName(), QStringLiteral("Band trend"));
    EXPECT_EQ(dc->GetToRoute(), 2);
    EXPECT_TRUE(k220::UnitsEqual(dc->GetUnit(), k220::UnitMmPerS));
    auto* point = dynamic_cast<CBranch*>(dc->GetParent());
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->GetName(), QStringLiteral("P1"));
    std::vector<MeasValue> stored;
    ASSERT_TRUE(dc->GetReportValues(stored));
    ASSERT_EQ(stored.size(), 10u);
    for (size_t i = 0; i < stored.size(); ++i) {
        // The stored values start at record 40, so the first is 5.0 and the last 5.9.
        EXPECT_NEAR(stored[i].value1, 1.0 + 0.1 * (40 + int(i)), 1e-6);
        // The link to the source record is not stored: the saved values have -1 where the dialog's
        // own copies keep the record's id.
        EXPECT_EQ(stored[i].severity, -1);
    }
}

TEST_F(GenTrendDlgTest, FailedStoreKeepsTheDialogOpen) {
    Show(OpenCriteria());
    // The file refuses every value block from now on; the cell's own row still goes in.
    graphtest::SqliteTool(m_Path,
                          QStringLiteral("CREATE TRIGGER refuse_values BEFORE INSERT ON Tbl_Cell_Stats "
                                         "BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    SaveAsNamed(QStringLiteral("Refused"));
    EXPECT_TRUE(m_Dialog->isVisible());
    // The cell made stays for the user to delete, and holds nothing.
    ASSERT_EQ(DcCells().size(), 1u);
    std::vector<MeasValue> stored;
    dynamic_cast<CDataCellDC*>(DcCells().front())->GetReportValues(stored);
    EXPECT_TRUE(stored.empty());
    // The tree is refreshed even though the values failed, since the new cell is in it.
    EXPECT_EQ(m_Host.log->Count("InvalidateTree"), 1u);
}

// The values are stored but the cell's row cannot be brought up to date after them: the dialog
// stays open as after a refused store, the database has said why, and the row keeps the unit
// the cell shows. The store's own write of the row (its has-data flag) still goes in.
TEST_F(GenTrendDlgTest, ARowNotRewrittenAfterTheValuesKeepsTheDialogOpen) {
    Show(OpenCriteria());
    // The name limits the trigger to the new cell. The flag is tested on the old row: the update
    // that sets bit 1 finds it at 0 and passes, and the next one finds it at 1 and is refused.
    graphtest::SqliteTool(m_Path, QStringLiteral("CREATE TRIGGER refuse_rewrite BEFORE UPDATE ON Tbl_Cell "
                                                 "WHEN NEW.Name = 'Rewrite' AND (OLD.DbFlags & 1) = 1 "
                                                 "BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    // Cleared so that the message found below can only come from this save.
    m_Sink.texts.clear();
    SaveAsNamed(QStringLiteral("Rewrite"));
    EXPECT_TRUE(m_Dialog->isVisible());
    EXPECT_TRUE(m_Sink.texts.join(QLatin1Char('\n')).contains(QStringLiteral("refused")))
        << m_Sink.texts.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(DcCells().size(), 1u);
    const int32_t id = DcCells().front()->GetId();
    auto* dc = ReopenedDc(id);
    ASSERT_NE(dc, nullptr);
    EXPECT_TRUE(k220::UnitsEqual(dc->GetUnit(), k220::UnitMmPerS));
    std::vector<MeasValue> stored;
    ASSERT_TRUE(dc->GetReportValues(stored));
    // All 50 values are in the file, although the dialog stayed open as after a failure.
    EXPECT_EQ(stored.size(), size_t(kRecords));
}

TEST_F(GenTrendDlgTest, DeleteAsksWithoutCriteriaAndDeletesTheMatchingRecords) {
    Show(OpenCriteria());
    modaltest::BoxSeen seen;
    // With no condition chosen every record would match, so the dialog asks first. Answering No
    // must leave all 50 rows and the dialog as they were.
    modaltest::AnswerNextBox(seen, m_Dialog.get(), QMessageBox::No);
    Click(1012);
    EXPECT_TRUE(seen.shown);
    EXPECT_TRUE(seen.text.startsWith(QStringLiteral("No conditions are selected")));
    EXPECT_EQ(seen.caption, QStringLiteral("Warning"));
    EXPECT_EQ(Records(), QStringLiteral("50"));
    EXPECT_TRUE(m_Dialog->isVisible());

    // Amplitude from 5: the ten newest.
    Click(1956);
    Click(1945);
    Edit(1946)->setText(QStringLiteral("5"));
    QString asked;
    modaltest::ModalSteps steps({[&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        asked = box->text();
        box->button(QMessageBox::Yes)->click();
    }});
    Click(1012);
    EXPECT_EQ(asked,
              QStringLiteral("10 readings from 50 are matching the specified conditions. \n\nDo you want to "
                             "delete them?"));
    EXPECT_FALSE(m_Dialog->isVisible());
    EXPECT_EQ(Records(), QStringLiteral("40"));
    QStringList expected;
    for (int i = 0; i < 40; ++i)
        expected << QString::number(m_Ids[i]);
    // Sorted as numbers to match the query's ORDER BY ID. The ids were given from the newest
    // record to the oldest, and as text "10" would come before "9".
    std::sort(expected.begin(), expected.end(),
              [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
    EXPECT_EQ(
        graphtest::SqliteTool(m_Path, QStringLiteral("SELECT group_concat(ID, ',') FROM (SELECT ID FROM "
                                                     "Tbl_Cell_Dyns ORDER BY ID);")),
        expected.join(QLatin1Char(',')));
    EXPECT_EQ(m_Host.log->Count("ReloadGraphs"), 1u);
    EXPECT_EQ(m_Host.log->Count("RefreshDataList"), 1u);
}

TEST_F(GenTrendDlgTest, ModalRunGivesIdokAfterADelete) {
    TrendCriteria c = OpenCriteria();
    c.amplEnabled = 1;
    // Halfway between 5.4 and 5.5, so rounding of the stored floats cannot move a record across
    // the bound.
    c.amplMin = 5.45; // the five newest
    CGenTrendDlg dialog(c, Source(), nullptr, false, false);
    modaltest::ModalSteps steps({
        [](QWidget* modal) {
            // Delete once the values are there.
            auto* poll = new QTimer(modal);
            // The first modal window is the dialog itself, whose Delete button stays disabled
            // while the values load. The timer looks every 10 ms, as waiting here would hold up
            // the dialog's own event loop.
            QObject::connect(poll, &QTimer::timeout, poll, [poll, modal] {
                auto* button = Item<QPushButton>(modal, 1012);
                if (!button->isEnabled())
                    return;
                // Stopped before the click, because the click opens the question in a nested event
                // loop in which the timer would fire again and press the button twice.
                poll->stop();
                button->click();
            });
            poll->start(10);
        },
        [](QWidget* modal) { qobject_cast<QMessageBox*>(modal)->button(QMessageBox::Yes)->click(); },
    });
    EXPECT_EQ(dialog.DoModal(), platform::ui::IDOK);
    EXPECT_EQ(steps.done, 2u);
    EXPECT_EQ(Records(), QStringLiteral("45"));
}

TEST_F(GenTrendDlgTest, CellWithoutRecords) {
    Show(OpenCriteria(), m_Empty);
    EXPECT_TRUE(m_Dialog->GetValues().empty());
    EXPECT_EQ(Label(1970), QStringLiteral("Count: 0"));
    EXPECT_EQ(Label(1967), QStringLiteral("Median: 0.0 mm/s"));
    // Without values the statistics read 0.0 and not the starting limits of a minimum or maximum
    // search.
    EXPECT_EQ(Label(1969), QStringLiteral("Min/Max: <0.0; 0.0> mm/s"));
    ASSERT_NE(Preview(), nullptr);
    EXPECT_TRUE(Preview()->GetPoints().empty());
    EXPECT_TRUE(Preview()->GetText().isEmpty()); // "No Data"
    modaltest::BoxSeen seen;
    modaltest::AnswerNextBox(seen, m_Dialog.get());
    Click(1963);
    EXPECT_EQ(seen.text, QStringLiteral("Not found corresponding records"));
    EXPECT_EQ(seen.caption, QStringLiteral("Info"));
    EXPECT_TRUE(m_Dialog->isVisible());
    EXPECT_TRUE(DcCells().empty());
}

TEST_F(GenTrendDlgTest, CancelDuringASlowLoadStopsItWithoutAsking) {
    auto* dialog = new SlowTrendDlg(OpenCriteria(), Source(), nullptr, false, true);
    // The fixture owns the dialog from here on, so it is destroyed even if an assertion ends the
    // test early; the plain pointer keeps access to the count.
    m_Dialog.reset(dialog);
    ASSERT_TRUE(dialog->Create(nullptr));
    dialog->show();
    // Cancelling makes sense only once the load is under way, so the test waits for a few records
    // first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->records.load() > 3; }, 3000));
    bool asked = false;
    QTimer poll;
    // Watches for a question during the click. Answering it with No keeps the test from hanging in
    // a modal box and still lets it fail through asked.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            asked = true;
            box->button(QMessageBox::No)->click();
        }
    });
    poll.start(5);
    QElapsedTimer clock;
    clock.start();
    Click(1460);
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_FALSE(asked);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(dialog->IsLoading());
    const int at = dialog->records.load();
    // 50 ms is ten of the load's 5 ms steps, so a load still running would have raised the count
    // by now.
    QTest::qWait(50);
    EXPECT_EQ(dialog->records.load(), at);
}

TEST_F(GenTrendDlgTest, WrongModeIsReportedAndCloses) {
    TrendSource s = Source();
    // The other tests use modes 1 and 2; this one is refused before the dialog can be used, and
    // DoModal returns as if cancelled.
    s.mode = 3;
    CGenTrendDlg dialog(OpenCriteria(), s, nullptr, false, false);
    modaltest::BoxSeen seen;
    modaltest::AnswerNextBox(seen, nullptr);
    EXPECT_EQ(dialog.DoModal(), platform::ui::IDCANCEL);
    EXPECT_EQ(seen.text, QStringLiteral("Error: wrong cell params."));
    EXPECT_EQ(seen.caption, QStringLiteral("Error"));
}

} // namespace
