// The Delvan report's filter dialog driven through its controls, and the collection of the
// report's cells and readings on a real file: machines, points and cells filed once, the
// readings each filter kind takes, and the texts of the headings.
#include "reports/MachPointMeas.h"
#include "app/dbtools/PureDelvanFilterDlg.h"

#include "ModalDriver.h"
#include "core/LocaleTestSupport.h"
#include "database/CellDataFileSupport.h"
#include "model/tree/TreePaths.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QRadioButton>

using namespace platform::ui;
using namespace modaltest;
using namespace dbtest;

namespace {

constexpr int IDC_DAYS = 1833;
constexpr int IDC_FROM = 1601;
constexpr int IDC_TO = 1271;
constexpr int IDC_FROM_DATE = 1496;
constexpr int IDC_TO_DATE = 1497;
constexpr int kColumnBoxes[] = {1639, 2153, 2147, 2148, 2149, 2150, 2151, 2152, 1482};
constexpr double kDayMs = 86'400'000.0;

void DelvanReportSaveArtefact(QWidget* widget, const char* name) {
    QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
    widget->grab().save(QStringLiteral(ORVEX_ARTEFACT_DIR "/%1.png").arg(QLatin1String(name)));
}

// daysEnabled and the two picker states start as the opposite of what the first test expects, so a
// handler that never ran cannot pass for a correct dialog.
struct FilterSeen {
    bool from = false;
    bool to = false;
    bool daysEnabled = true;
    bool fromPickerEnabled = false;
    bool toPickerEnabled = true;
    QString caption;
};

// The handler is set before DoModal, which does not return until the dialog is closed. It fills
// seen before action runs, so seen holds the state the dialog opened with and not what the test
// did to it. The filter is read back only after OK.
DelvanReportFilter RunFilter(DelvanReportFilter filter, FilterSeen& seen,
                             const std::function<void(QWidget*)>& action = {}) {
    PureDelvanFilterDlg dialog(std::move(filter));
    WhenModal([&](QWidget* modal) {
        seen.caption = modal->windowTitle();
        seen.from = Item<QCheckBox>(modal, IDC_FROM)->isChecked();
        seen.to = Item<QCheckBox>(modal, IDC_TO)->isChecked();
        seen.daysEnabled = Item<QLineEdit>(modal, IDC_DAYS)->isEnabled();
        seen.fromPickerEnabled = Item<QDateEdit>(modal, IDC_FROM_DATE)->isEnabled();
        seen.toPickerEnabled = Item<QDateEdit>(modal, IDC_TO_DATE)->isEnabled();
        if (action)
            action(modal);
        QTest::mouseClick(Item<QPushButton>(modal, IDOK), Qt::LeftButton);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    return dialog.GetFilter();
}

TEST(DelvanFilterTest, FromWithoutToRoundTripsAndTheColumnsReadInBoxOrder) {
    ScopedRegionalSettings english(EnglishSettings());
    // The 123 ms are there to be lost: 776,000,000,123 goes in and 776,000,000,000 must come back,
    // a whole second.
    const double from = 776'000'000'000.0 + 123; // some moment of 2024, with milliseconds
    DelvanReportFilter filter;
    filter.kind = 3;
    filter.maxReadings = 1500;
    filter.from = from;
    // All nine columns are chosen, but out of order. The dialog does not keep this order: the
    // result follows its boxes, with 7 ahead of 6 and 2 at the end.
    filter.columns = {2, 8, 0, 1, 3, 4, 5, 6, 7};
    FilterSeen seen;
    QString readings;
    const DelvanReportFilter result = RunFilter(filter, seen, [&](QWidget* modal) {
        DelvanReportSaveArtefact(modal, "delvan-filter");
        readings = Item<QLineEdit>(modal, 1978)->text();
    });
    EXPECT_EQ(seen.caption, QStringLiteral("Delvan Report"));
    // The grouping comma comes from the English settings held by the scope object. It must be
    // understood on the way back too, as maxReadings returns as 1500.
    EXPECT_EQ(readings, QStringLiteral("1,500"));
    EXPECT_TRUE(seen.from);
    EXPECT_FALSE(seen.to);
    EXPECT_FALSE(seen.daysEnabled);
    EXPECT_TRUE(seen.fromPickerEnabled);
    EXPECT_FALSE(seen.toPickerEnabled);
    EXPECT_EQ(result.kind, 3);
    EXPECT_EQ(result.maxReadings, 1500);
    EXPECT_EQ(result.from, from - 123);
    EXPECT_EQ(result.to, DBL_MAX);
    EXPECT_EQ(result.columns, (std::vector<int32_t>{0, 1, 3, 4, 5, 7, 6, 8, 2}));

    FilterSeen again;
    // The second pass starts from a whole second, so nothing more may be cut off and the start of
    // the interval stays exactly the same.
    const DelvanReportFilter second = RunFilter(result, again);
    EXPECT_TRUE(again.from);
    EXPECT_FALSE(again.to);
    EXPECT_EQ(second.from, result.from);

    // The settings record carries the same filter.
    const DelvanReportFilter back = DelvanReportFilter::FromParams(result.ToParams());
    EXPECT_EQ(back.from, result.from);
    EXPECT_EQ(back.columns, result.columns);
}

TEST(DelvanFilterTest, ClearedBoxesLeaveTheFixedColumnsAndKindsSwitchTheControls) {
    FilterSeen seen;
    bool fixedEnabled = true;
    bool daysAfterClick = false;
    const DelvanReportFilter result = RunFilter(DelvanReportFilter{}, seen, [&](QWidget* modal) {
        // Joined by "or", and true beforehand, so the later check fails if either box can be
        // changed or if the handler never ran.
        fixedEnabled = Item<QCheckBox>(modal, 1639)->isEnabled() || Item<QCheckBox>(modal, 2153)->isEnabled();
        // One click clears each box, as a default filter opens with them checked. What remains is
        // {0, 1}, the columns of the two disabled boxes that the loop skips.
        for (int id : kColumnBoxes)
            if (Item<QCheckBox>(modal, id)->isEnabled())
                ClickIndicator(Item<QCheckBox>(modal, id));
        ClickIndicator(Item<QRadioButton>(modal, 1832));
        daysAfterClick = Item<QLineEdit>(modal, IDC_DAYS)->isEnabled();
        // Text that is no number does not hold up OK; it is read as 0 days.
        Item<QLineEdit>(modal, IDC_DAYS)->setText(QStringLiteral("abc"));
    });
    EXPECT_FALSE(fixedEnabled);
    EXPECT_FALSE(seen.daysEnabled);
    EXPECT_TRUE(daysAfterClick);
    EXPECT_EQ(result.columns, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(result.kind, 2);
    EXPECT_EQ(result.lastDays, 0);
}

class DelvanCollectionTest : public CellDataFileTest {
protected:
    // Each result gets the same value, so looking at one of them is enough later. ASSERT_TRUE
    // needs a function that returns void, and a failure ends this helper, not the calling test.
    static void Store(CDataCellDynamic* cell, double ms, double speed, double first = 0.5) {
        DelvanResults results{};
        for (double& r : results.results)
            r = first;
        DynRecordHeader header;
        header.Time = MsToFileTime(ms);
        header.Speed = speed;
        int32_t id = 0;
        ASSERT_TRUE(cell->StoreDelvanRecord(id, header, results));
    }
    static std::vector<double> Times(const MachPointMeas::Cell& cell) {
        std::vector<double> times;
        for (const DelvanReading& r : cell.m_Readings)
            times.push_back(r.time);
        return times;
    }
};

TEST_F(DelvanCollectionTest, CellsAreFiledByMachineAndPointAndReadingsFollowTheFilter) {
    PlantFile file;
    MakeFile(file, QStringLiteral("plant"));
    auto* first = AddCell<CDataCellDynamic>(file, 23, QStringLiteral("D1"));
    auto* second = AddCell<CDataCellDynamic>(file, 23, QStringLiteral("D2"));
    auto* root = dynamic_cast<CBranch*>(file.db->GetTreeRoot());
    // This point hangs directly under the root, so its cell is filed under a machine entry whose
    // pointer is null and whose heading is empty.
    CBranch* loose = AddBranch(*file.db, root, BRANCH_POINT_1D, QStringLiteral("Loose"));
    auto* outside = AddCell<CDataCellDynamic>(file, 23, QStringLiteral("D3"), loose);

    // Whole seconds of today's noon and days before it.
    double noon = GetLocalTimeMs();
    StartOfDayMs(noon);
    noon += kDayMs / 2;
    // No reading lies at -7, so the seven-day case asks only that -6 is in and -8 is out, not what
    // happens on the limit itself.
    const double days[] = {-10, -8, -6, -3, -1, 0};
    for (double d : days)
        Store(first, noon + d * kDayMs, 25 + d);
    Store(second, noon - kDayMs, 30);
    int32_t emptyId = -1;
    DynRecordHeader emptyHeader;
    emptyHeader.Time = MsToFileTime(noon);
    // A null buffer of size 0 stores a header without results, a day newer than D2's only real
    // reading.
    ASSERT_TRUE(file.db->SaveDynRecord(second, emptyId, emptyHeader, nullptr, 0, 0));

    MachPointMeas collection;
    collection.AddCell(nullptr);
    // The order mixes the machines and repeats D1. Pump comes first because D1 does, D2 joins it
    // although D3 lies between, and the second D1 must not make a third cell. The null cell before
    // them must add nothing.
    for (CDataCell* cell : std::vector<CDataCell*>{first, outside, second, first})
        collection.AddCell(cell);
    EXPECT_EQ(collection.m_pDb, file.db.get());
    ASSERT_EQ(collection.m_Machines.size(), 2u);
    const MachPointMeas::Machine& pump = *collection.m_Machines[0];
    EXPECT_EQ(pump.m_pMachine, file.machine);
    ASSERT_EQ(pump.m_Points.size(), 1u);
    EXPECT_EQ(pump.m_Points[0]->m_pPoint, file.point);
    ASSERT_EQ(pump.m_Points[0]->m_Cells.size(), 2u);
    EXPECT_EQ(collection.m_Machines[1]->m_pMachine, nullptr);
    EXPECT_EQ(collection.m_Machines[1]->GetHeading(), QString());
    // The machine's path, which ends with its name: the name once.
    EXPECT_EQ(pump.GetHeading(), GetTreeItemPath(file.machine, true));
    EXPECT_TRUE(pump.GetHeading().endsWith(QStringLiteral("\\Pump")));
    EXPECT_TRUE(pump.GetHeading().startsWith(root->GetName()));
    EXPECT_EQ(pump.m_Points[0]->m_Cells[0]->GetPathText(), QStringLiteral("P1\\D1"));
    const std::vector<SeverityRec> levels = file.db->GetSeverityLevels();
    if (levels.size() > 2) {
        ASSERT_EQ(collection.m_Severities.size(), 3u);
        // The middle entry is the level at (n - 1) / 2: index 1 of 3 or 4 levels, index 2 of 5.
        EXPECT_EQ(collection.m_Severities[1].Id, levels[(levels.size() - 1) / 2].Id);
    }

    MachPointMeas::Cell& d1 = *pump.m_Points[0]->m_Cells[0];
    MachPointMeas::Cell& d2 = *pump.m_Points[0]->m_Cells[1];
    struct Case {
        const char* name;
        int kind, maxReadings, lastDays;
        std::vector<double> d1Days;
    };
    // D1 has readings at -10, -8, -6, -3, -1 and 0. For kind 2 the newest five begin at -8, which
    // the seven days then drop, leaving four. For kind 3 both ends count, as -8 and -6 lie exactly
    // on the limits.
    const Case cases[] = {
        {"newest only", 1, 1, 7, {0}},
        {"newest five, of them the last seven days", 2, 5, 7, {-6, -3, -1, 0}},
        {"no readings for max 0", 1, 0, 7, {}},
        {"interval", 3, 100, 7, {-8, -6}},
        {"no kind", 0, 100, 7, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DelvanReportFilter filter;
        filter.kind = c.kind;
        filter.maxReadings = c.maxReadings;
        filter.lastDays = c.lastDays;
        // The interval is set for every case, yet kind 1 must return day 0, which lies outside it.
        filter.from = noon - 8 * kDayMs;
        filter.to = noon - 6 * kDayMs;
        d1.m_Readings.clear();
        d1.LoadReadings(filter);
        std::vector<double> expected;
        for (double d : c.d1Days)
            expected.push_back(noon + d * kDayMs);
        EXPECT_EQ(Times(d1), expected);
    }
    d1.m_Readings.clear();
    d1.LoadReadings(DelvanReportFilter{});
    ASSERT_EQ(d1.m_Readings.size(), 1u);
    EXPECT_EQ(d1.m_Readings.back().speed, 25);
    EXPECT_EQ(d1.m_Readings.back().result->results[0], 0.5);

    // The empty newest record of the second cell is passed over.
    DelvanReportFilter two;
    two.maxReadings = 2;
    // Loading through the collection reaches D2 and D3 as well. D2 gives its one real reading
    // though two were allowed, and D3, with nothing stored, stays empty.
    collection.LoadReadings(two);
    EXPECT_EQ(Times(d2), (std::vector<double>{noon - kDayMs}));
    EXPECT_EQ(d2.m_Readings[0].speed, 30);
    EXPECT_TRUE(collection.m_Machines[1]->m_Points[0]->m_Cells[0]->m_Readings.empty());
}

} // namespace
