// The report data functions on a copy of the sample plant: sensor positions, group names,
// the measured points of machines, the latest value of a cell and the statistics of a cell.
#include "ReportTestSupport.h"
#include "core/PhysicalUnitUtils.h"
#include "database/I_Db.h"
#include "model/cells/CellDisplay.h"
#include "model/tree/MeasValue.h"
#include "model/tree/SensorSettings.h"
#include "model/tree/TreeXml.h"
#include "reports/HTMLReport.h"

#include <algorithm>
#include <cfloat>
#include <numeric>

namespace {

using reports_test::PlantTest;

class ReportDataTest : public PlantTest {
protected:
    // The six records of the point with position texts "P1" to "P6".
    static void SetPositions(CBranch* point) {
        ChannelSensorRec block[kChannelSensorCount];
        ResetChannelSensors6(block);
        ASSERT_TRUE(point->GetChannelSensors(block, false));
        for (int i = 0; i < kChannelSensorCount; ++i)
            block[i].Pos = QStringLiteral("P%1").arg(i + 1);
        ASSERT_TRUE(point->SetChannelSensors(block, false));
    }
    std::vector<MeasValue> Stored(CDataCell* cell) {
        std::vector<MeasValue> values;
        EXPECT_TRUE(m_db->ReadAllStatValues(cell, values));
        return values;
    }
};

TEST_F(ReportDataTest, SensorPositionsOfOneAndThreeAxisPoints) {
    CBranch* oneAxis = Branch({"Pump station", "Pump P1", "Motor NDE H"});
    CBranch* threeAxis = Branch({"Pump station", "Pump P1", "Motor DE H"});
    CBranch* twoAxis = Branch({"Air handling", "Compressor C1", "Journal DE"});
    ASSERT_TRUE(oneAxis && threeAxis && twoAxis);
    SetPositions(oneAxis);
    threeAxis->SetType(BRANCH_POINT_3D);
    SetPositions(threeAxis);
    SetPositions(twoAxis);
    CDataCell* onFive = FirstCell(threeAxis);
    onFive->SetChannelPosition(5, 0);

    QString text = QStringLiteral("unchanged");
    EXPECT_TRUE(GetPointSensorPosition(oneAxis, text));
    EXPECT_EQ(text, QStringLiteral("P1"));
    EXPECT_TRUE(GetCellSensorPosition(FirstCell(oneAxis), text));
    EXPECT_EQ(text, QStringLiteral("P1"));
    EXPECT_TRUE(GetCellSensorPosition(onFive, text));
    EXPECT_EQ(text, QStringLiteral("P5"));

    text = QStringLiteral("unchanged");
    EXPECT_FALSE(GetPointSensorPosition(twoAxis, text));
    EXPECT_FALSE(GetPointSensorPosition(threeAxis, text));
    EXPECT_FALSE(GetCellSensorPosition(FirstCell(twoAxis), text));
    EXPECT_FALSE(GetPointSensorPosition(FirstCell(oneAxis), text));
    EXPECT_FALSE(GetCellSensorPosition(nullptr, text));
    EXPECT_EQ(text, QStringLiteral("unchanged"));
}

TEST_F(ReportDataTest, GroupNamesRunFromTheTopWithoutTheRoot) {
    QStringList names{QStringLiteral("kept")};
    CollectGroupNames(FirstCell(Item({"Pump station", "Pump P1", "Motor NDE H"})), &names);
    EXPECT_EQ(names.join('|'), QStringLiteral("Pump station|Pump P1|Motor NDE H|kept"));
    QStringList none;
    CollectGroupNames(Root(), &none);
    EXPECT_TRUE(none.isEmpty());
    CollectGroupNames(nullptr, &none);
    CollectGroupNames(Root(), nullptr);
    EXPECT_TRUE(none.isEmpty());
}

TEST_F(ReportDataTest, MeasuredPointsAndLastMeasuredRows) {
    CBranch* p1 = Branch({"Pump station", "Pump P1"});
    CBranch* fan = Branch({"Air handling", "Fan F1"});
    ASSERT_TRUE(p1 && fan);
    int32_t points = -1, measured = -1;
    double latest = -1;
    EXPECT_TRUE(GetMachinePointStats(p1, -DBL_MAX, DBL_MAX, points, measured, latest));
    EXPECT_EQ(points, 9);
    EXPECT_EQ(measured, 9);
    std::vector<CDataCell*> cells;
    p1->CollectCells(cells);
    double newest = 0;
    for (CDataCell* cell : cells)
        newest = std::max(newest, cell->GetLastMeasuredMs());
    EXPECT_EQ(latest, newest);

    // 2001: before every reading of the plant.
    const double start = 3.15576e10, end = 6.3e10;
    EXPECT_FALSE(GetMachinePointStats(p1, start, end, points, measured, latest));
    EXPECT_EQ(points, 9);
    EXPECT_EQ(measured, 0);
    EXPECT_EQ(latest, 0);
    EXPECT_FALSE(GetMachinePointStats(p1, end, start, points, measured, latest));

    CLastMeasMachReport report;
    report.SetItems({p1, fan});
    report.SetInterval(start, end);
    EXPECT_FALSE(report.CollectMachineRows());
    EXPECT_EQ(report.m_MachinesExamined, 2);
    EXPECT_EQ(report.m_MachinesListed, 0);
    EXPECT_EQ(report.m_PointsExamined, 9 + 5);

    CLastMeasMachReport all;
    all.SetItems({p1, fan});
    p1->GetParams()->UserId = QStringLiteral("U-17");
    fan->GetParams()->UserId = QStringLiteral("U-18");
    EXPECT_TRUE(all.CollectMachineRows());
    ASSERT_EQ(all.m_Rows.size(), 2u);
    EXPECT_EQ(all.m_Rows[0].userId, QStringLiteral("U-17"));
    EXPECT_EQ(all.m_Rows[0].label, QStringLiteral("Orvex sample plant\\Pump station\\Pump P1"));
    EXPECT_EQ(all.m_Rows[0].points, 9);
    EXPECT_EQ(all.m_Rows[0].measuredPoints, 9);
    EXPECT_EQ(all.m_Rows[0].latest, newest);
    EXPECT_EQ(all.m_MachinesListed, 2);
    EXPECT_EQ(all.m_PointsMeasured, 14);
    g_UserGlobalSettings.ReportReducePath = 1;
    CLastMeasMachReport reduced;
    reduced.SetItems({p1});
    EXPECT_TRUE(reduced.CollectMachineRows());
    EXPECT_EQ(reduced.m_Rows[0].label, QStringLiteral("Pump P1"));
    g_UserGlobalSettings.ReportReducePath = 0;
}

TEST_F(ReportDataTest, LatestCellValueInTheDisplayUnit) {
    CDataCell* cell = FirstCell(Item({"Pump station", "Pump P1", "Motor NDE H"}));
    const std::vector<MeasValue> values = Stored(cell);
    ASSERT_GE(values.size(), 3u);
    const k220::PhysicalUnit cellUnit = cell->GetUnit();
    const k220::PhysicalUnit display = ResolveDisplayUnit(&cellUnit, cell);
    auto shown = [&](const MeasValue& v) {
        double x = v.value1;
        EXPECT_TRUE(ConvertUnitValue(x, cellUnit, display));
        return x;
    };

    TimeWindowSelection last;
    last.mode = 1;
    last.unit = 5; // values
    last.count = 1;
    double value = 0, time = 0;
    k220::PhysicalUnit unit{};
    ASSERT_FALSE(k220::IsUnitUndefined(display));
    ASSERT_TRUE(GetLatestCellValue(cell, value, unit, time, last));
    EXPECT_DOUBLE_EQ(value, shown(values.back()));
    EXPECT_EQ(time, GetRecordTimeMs(values.back()));
    EXPECT_TRUE(k220::UnitsEqual(unit, display));

    TimeWindowSelection until;
    until.mode = 2;
    until.endGiven = 1;
    until.endTime = GetRecordTimeMs(values[values.size() - 2]);
    ASSERT_TRUE(GetLatestCellValue(cell, value, unit, time, until));
    EXPECT_DOUBLE_EQ(value, shown(values[values.size() - 2]));
    EXPECT_EQ(time, until.endTime);

    TimeWindowSelection other;
    other.mode = 3;
    value = 123;
    EXPECT_FALSE(GetLatestCellValue(cell, value, unit, time, other));
    EXPECT_FALSE(GetLatestCellValue(nullptr, value, unit, time, last));
    EXPECT_EQ(value, 123);
}

TEST_F(ReportDataTest, StatisticsOfAPlantCellAgreeWithItsStoredValues) {
    CDataCell* cell = FirstCell(Item({"Pump station", "Pump P1", "Pump DE H"}));
    std::vector<MeasValue> values = Stored(cell);
    ASSERT_GE(values.size(), 10u);
    // The last 30 days of the plant.
    const double end = GetRecordTimeMs(values.back());
    const double start = end - 30 * 86400000.0;
    std::vector<double> x;
    for (const MeasValue& v : values)
        if (GetRecordTimeMs(v) >= start && GetRecordTimeMs(v) <= end)
            x.push_back(v.value1);
    ASSERT_GE(x.size(), 2u);

    CStatisticReport report(start, end);
    report.SetItems({cell, cell});
    ASSERT_EQ(report.m_Groups.size(), 1u);
    ASSERT_EQ(report.m_Groups[0].points[0].rows.size(), 1u);
    report.ComputeStatistics();
    const CStatisticReport::Row& row = report.m_Groups[0].points[0].rows[0];
    EXPECT_EQ(row.count, int32_t(x.size()));
    EXPECT_DOUBLE_EQ(row.minimum, *std::min_element(x.begin(), x.end()));
    EXPECT_DOUBLE_EQ(row.maximum, *std::max_element(x.begin(), x.end()));
    EXPECT_NEAR(row.mean, std::accumulate(x.begin(), x.end(), 0.0) / double(x.size()), 1e-12);
    std::sort(x.begin(), x.end());
    const size_t n = x.size();
    EXPECT_DOUBLE_EQ(row.median, n % 2 ? x[n / 2] : (x[n / 2 - 1] + x[n / 2]) / 2);
    EXPECT_TRUE(k220::UnitsEqual(row.unit, cell->GetUnit()));

    // Every value outside the interval: the row stays, with nothing known.
    CStatisticReport outside(start, end);
    outside.SetItems({cell});
    outside.m_Start = end + 1;
    outside.m_End = end + 2;
    outside.ComputeStatistics();
    const CStatisticReport::Row& empty = outside.m_Groups[0].points[0].rows[0];
    EXPECT_EQ(empty.count, 0);
    EXPECT_EQ(empty.mean, DBL_MAX);
    EXPECT_EQ(empty.minimum, DBL_MAX);
    EXPECT_EQ(empty.median, DBL_MAX);
    EXPECT_EQ(empty.weightedMean, DBL_MAX);
}

TEST_F(ReportDataTest, MinMaxLevelsComeFromTheFirstExtremes) {
    const std::vector<SeverityRec> levels = m_db->GetSeverityLevels();
    ASSERT_GE(levels.size(), 3u);
    CDataCell* cell = FirstCell(Item({"Pump station", "Pump P1", "Pump DE H"}));
    auto value = [](double x, int32_t severity) {
        MeasValue v{};
        v.value1 = x;
        v.severity = severity;
        return v;
    };
    const std::vector<MeasValue> values{value(2, levels[0].Id), value(1, levels[1].Id),
                                        value(1, levels[0].Id), value(9, levels[2].Id),
                                        value(9, levels[0].Id)};
    CStatisticReport::Row row;
    row.cell = cell;
    EXPECT_EQ(SetStatMinMaxLevels(values, &row), 1);
    EXPECT_EQ(row.minSeverity.Id, levels[1].Id);
    EXPECT_EQ(row.minSeverity.Name, levels[1].Name);
    EXPECT_EQ(row.minSeverity.Color, levels[1].Color);
    EXPECT_EQ(row.maxSeverity.Id, levels[2].Id);
    EXPECT_EQ(row.maxSeverity.Severity, levels[2].Severity);

    CStatisticReport::Row unevaluated;
    unevaluated.cell = cell;
    EXPECT_EQ(SetStatMinMaxLevels({value(1, -1), value(2, 0)}, &unevaluated), 1);
    EXPECT_EQ(unevaluated.minSeverity.Id, -INT_MAX);
    CStatisticReport::Row noCell;
    EXPECT_EQ(SetStatMinMaxLevels(values, &noCell), 0);
    EXPECT_EQ(SetStatMinMaxLevels(values, nullptr), 0);
}

} // namespace
