// The basic report's CSV file of the plant's copy: its header, one line per value checked
// against the stored values, short paths, the empty interval, and a full disk.
#include "ScalarReportSupport.h"
#include "core/DateTimeText.h"
#include "core/ValueText.h"
#include "reports/HTMLReport.h"
#include "support/ScopedFileSizeLimit.h"

#include <QFile>

namespace {

using namespace reports_test;

const QByteArray kBom("\xEF\xBB\xBF");
const QByteArray kHeader("Tree Level 1;Tree Level 2;Tree Level 3;Measurement;Reading;Unit;Date;Time;Alarm;\r\n");

class BasicReportCsvTest : public PlantTest {
protected:
    // The November values of the selection.
    CBasicReport Report(std::vector<I_TreeItem*> items) {
        CBasicReport report;
        report.m_Settings.mode = 3;
        report.m_Settings.from = DayMs(1);
        report.m_Settings.to = DayMs(30) + 86400000.0;
        report.SetItems(items);
        return report;
    }
    static QByteArray Read(const QString& file) {
        QFile in(file);
        EXPECT_TRUE(in.open(QIODevice::ReadOnly)) << file.toStdString();
        return in.readAll();
    }
    // The lines the file must hold for the cell below the path fields.
    static QList<QByteArray> ExpectedLines(CDataCell* cell, const QStringList& path, double from, double to) {
        QList<QByteArray> lines;
        std::vector<MeasValue> values;
        EXPECT_TRUE(cell->GetDb()->ReadAllStatValues(cell, values));
        for (const MeasValue& v : values) {
            const double t = GetRecordTimeMs(v);
            if (t < from || t > to)
                continue;
            SeverityRec level;
            const QString levelName = cell->GetDb()->FindSeverityLevel(v.severity, level) ? level.Name : "-";
            QStringList fields = path;
            fields << cell->GetName() << FormatValueText(v.value1, g_UserGlobalSettings.ValPrec)
                   << UnitToText(cell->GetUnit()) << FormatMsDate(t) << FormatMsTimeOfDay(t, false) << levelName;
            lines << (fields.join(u';') + QStringLiteral(";\r\n")).toUtf8();
        }
        return lines;
    }
};

TEST_F(BasicReportCsvTest, PlantExportHoldsEveryValueOfTheInterval) {
    CBasicReport report = Report({Root()});
    const QString file = m_folder.file(QStringLiteral("basic.csv"));
    ASSERT_TRUE(report.ExportCsv(file));
    const QByteArray bytes = Read(file);
    ASSERT_TRUE(bytes.startsWith(kBom + kHeader));
    QByteArray expected = kBom + kHeader;
    int cells = 0;
    for (const CBasicReport::MachineGroup& machine : report.m_Groups)
        for (const CBasicReport::PointGroup& point : machine.points)
            for (CDataCell* cell : point.cells) {
                if (!dynamic_cast<CDataCellStatic*>(cell))
                    continue;
                const QStringList path{point.point->GetParent()->GetParent()->GetName(),
                                       point.point->GetParent()->GetName(), point.point->GetName()};
                for (const QByteArray& line : ExpectedLines(cell, path, DayMs(1), DayMs(30) + 86400000.0))
                    expected += line;
                ++cells;
            }
    EXPECT_GT(cells, 20);
    EXPECT_EQ(bytes, expected);
    // P2's danger and F1's warning are among the levels written.
    EXPECT_TRUE(bytes.contains(";Danger;\r\n"));
    EXPECT_TRUE(bytes.contains(";Warning;\r\n"));
}

TEST_F(BasicReportCsvTest, ShorterPathLeavesAnEmptyFieldBeforeTheName) {
    I_DB_TreeItem* point = Item({"Pump station", "Pump P2", "Pump DE H"});
    I_DB_TreeItem* site = Item({"Pump station"});
    ASSERT_NE(point, nullptr);
    MoveUnder(point, site);
    CBasicReport report = Report({Item({"Pump station", "Pump P1"}), point});
    const QString file = m_folder.file(QStringLiteral("short.csv"));
    ASSERT_TRUE(report.ExportCsv(file));
    const QByteArray bytes = Read(file);
    ASSERT_TRUE(bytes.startsWith(kBom + kHeader));
    for (const QByteArray& line : ExpectedLines(FirstCell(point), {"Pump station", "Pump DE H", ""}, DayMs(1),
                                                DayMs(30) + 86400000.0))
        EXPECT_TRUE(bytes.contains(line)) << line.toStdString();
    EXPECT_TRUE(bytes.contains("Pump station;Pump DE H;;Overall velocity;"));
}

TEST_F(BasicReportCsvTest, EmptyIntervalWritesTheHeaderOnly) {
    CBasicReport report = Report({Root()});
    report.m_Settings.from = SystemTimeToMs(SYSTEMTIME{2024, 3, 0, 3, 0, 0, 0, 0});
    report.m_Settings.to = SystemTimeToMs(SYSTEMTIME{2024, 3, 0, 10, 0, 0, 0, 0});
    const QString file = m_folder.file(QStringLiteral("empty.csv"));
    ASSERT_TRUE(report.ExportCsv(file));
    EXPECT_EQ(Read(file), kBom + kHeader);
}

TEST_F(BasicReportCsvTest, CellsOfTheRootAloneMakeNoFile) {
    auto* cell = new GivenValuesCell(m_db.get(), Root());
    cell->SetName(QStringLiteral("Loose"));
    cell->m_Values = {MakeValue(DayMs(3), 1.0, 1)};
    Root()->InsertChildSorted(cell);
    CBasicReport report = Report({});
    report.m_Groups.push_back({nullptr, {{nullptr, {cell}}}});
    const QString file = m_folder.file(QStringLiteral("root.csv"));
    EXPECT_FALSE(report.ExportCsv(file));
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(BasicReportCsvTest, FullDiskRemovesTheCutFile) {
    CBasicReport report = Report({Root()});
    const QString file = m_folder.file(QStringLiteral("full.csv"));
    {
        const testsupport::ScopedFileSizeLimit limit(200);
        EXPECT_FALSE(report.ExportCsv(file));
    }
    EXPECT_FALSE(QFile::exists(file));
    // A folder that does not exist cannot take the file.
    EXPECT_FALSE(report.ExportCsv(m_folder.file(QStringLiteral("no/such/folder.csv"))));
}

} // namespace
