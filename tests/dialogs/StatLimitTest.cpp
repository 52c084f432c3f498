// The per-cell limit records: their conversion into the cell's display unit (the variance by
// the square of the factor) and the detail report, parsed back as HTML, with the desktop
// launcher replaced by one that records what it was asked to open.
#include "SpeedAndLimitsTestSupport.h"

#include "dialogs/StatLimitDetail.h"
#include "platform/ShellLauncher.h"

#include <QFile>
#include <QStringDecoder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <cstring>

using namespace speedtest;

namespace {

class RecordingLauncher : public platform::IShellLauncher {
public:
    bool StartDetached(const QString& program, const QStringList& arguments) override {
        started << program + u' ' + arguments.join(u' ');
        return true;
    }
    int Run(const QString&, const QStringList&, int) override { return 0; }
    QStringList started;
};

StatLimitDetail Record(CDataCell* cell, const k220::PhysicalUnit& unit) {
    StatLimitDetail d;
    d.cell = cell;
    d.warning = 4.5;
    d.danger = 6.75;
    d.range.SetRange(0.5, 7.1);
    d.median = 2.3;
    d.variance = 0.5;
    d.unit = unit;
    return d;
}

bool SameBits(const StatLimitDetail& a, const StatLimitDetail& b) {
    return a.cell == b.cell && std::memcmp(&a.warning, &b.warning, sizeof(double)) == 0 &&
           std::memcmp(&a.danger, &b.danger, sizeof(double)) == 0 && a.range.GetFrom() == b.range.GetFrom() &&
           a.range.GetMax() == b.range.GetMax() && std::memcmp(&a.median, &b.median, sizeof(double)) == 0 &&
           std::memcmp(&a.variance, &b.variance, sizeof(double)) == 0 &&
           std::memcmp(&a.unit, &b.unit, sizeof(a.unit)) == 0;
}

QString ReportText(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    auto decode = QStringDecoder(QStringDecoder::Utf16LE);
    return decode(file.readAll());
}

// The report's table cell texts, row by row, as a browser would lay them out.
std::vector<QStringList> ParsedTable(const QString& path) {
    QTextDocument document;
    document.setHtml(ReportText(path));
    std::vector<QStringList> rows;
    for (QTextFrame* frame : document.rootFrame()->childFrames()) {
        auto* table = qobject_cast<QTextTable*>(frame);
        if (!table)
            continue;
        for (int r = 0; r < table->rows(); ++r) {
            QStringList row;
            for (int c = 0; c < table->columns(); ++c) {
                const QTextTableCell cell = table->cellAt(r, c);
                QTextCursor cursor = cell.firstCursorPosition();
                cursor.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
                // The renderer's line break after each text ends the cell as a blank.
                row << cursor.selectedText().chopped(cursor.selectedText().endsWith(u' ') ? 1 : 0);
            }
            rows.push_back(row);
        }
    }
    return rows;
}

class StatLimitTest : public PlantFixture {
protected:
    void SetUp() override {
        PlantFixture::SetUp();
        m_Replaced = platform::SetShellLauncher(&m_Launcher);
        QFile::remove(GetStatLimitDetailReportPath());
    }
    void TearDown() override {
        platform::SetShellLauncher(m_Replaced);
        g_UserGlobalSettings.Velocity = k220::UnitMmPerS;
        PlantFixture::TearDown();
    }
    RecordingLauncher m_Launcher;
    platform::IShellLauncher* m_Replaced = nullptr;
    QWidget m_Window;
};

} // namespace

TEST_F(StatLimitTest, ConversionToTheDisplayUnitTakesTheVarianceBySquaredFactor) {
    CDataCell* cell = AddCell(m_Point, CDataCellWideband::kDataType, "Overall");
    cell->SetUnit(k220::UnitMmPerS);

    // Already in the display unit: nothing moves, not even a bit.
    StatLimitDetail same = Record(cell, k220::UnitMmPerS);
    const StatLimitDetail before = same;
    EXPECT_TRUE(same.ConvertToCellDisplayUnit());
    EXPECT_TRUE(SameBits(same, before));

    // No display unit, or no cell: false and nothing changed.
    g_UserGlobalSettings.Velocity = k220::UnitNone;
    StatLimitDetail undefined = Record(cell, k220::UnitMmPerS);
    EXPECT_FALSE(undefined.ConvertToCellDisplayUnit());
    EXPECT_TRUE(SameBits(undefined, before));
    StatLimitDetail orphan = Record(nullptr, k220::UnitMmPerS);
    EXPECT_FALSE(orphan.ConvertToCellDisplayUnit());
    EXPECT_EQ(orphan.warning, 4.5);

    g_UserGlobalSettings.Velocity = k220::UnitIps;
    StatLimitDetail inches = Record(cell, k220::UnitMmPerS);
    EXPECT_TRUE(inches.ConvertToCellDisplayUnit());
    EXPECT_TRUE(k220::UnitsEqual(inches.unit, k220::UnitIps));
    EXPECT_DOUBLE_EQ(inches.warning, 4.5 / 25.4);
    EXPECT_DOUBLE_EQ(inches.danger, 6.75 / 25.4);
    EXPECT_DOUBLE_EQ(inches.range.GetFrom(), 0.5 / 25.4);
    EXPECT_DOUBLE_EQ(inches.range.GetMax(), 7.1 / 25.4);
    EXPECT_DOUBLE_EQ(inches.median, 2.3 / 25.4);
    EXPECT_DOUBLE_EQ(inches.variance, 0.5 / (25.4 * 25.4));

    // Temperatures have an offset: the spread does not shift with it.
    g_UserGlobalSettings.Temperature = k220::UnitFahrenheit;
    CDataCell* warm = AddCell(m_Point, CDataCellWideband::kDataType, "Bearing temperature");
    warm->SetUnit(k220::UnitCelsius);
    StatLimitDetail degrees = Record(warm, k220::UnitCelsius);
    EXPECT_TRUE(degrees.ConvertToCellDisplayUnit());
    EXPECT_NEAR(degrees.warning, 4.5 * 1.8 + 32, 1e-9);
    EXPECT_DOUBLE_EQ(degrees.variance, 0.5 * 1.8 * 1.8);
}

TEST_F(StatLimitTest, AnEmptyListOrNoWindowWritesAndOpensNothing) {
    CDataCell* cell = AddCell(m_Point, CDataCellWideband::kDataType, "Overall");
    EXPECT_TRUE(WriteStatLimitDetailReport(&m_Window, {}));
    EXPECT_FALSE(WriteStatLimitDetailReport(nullptr, {Record(cell, k220::UnitMmPerS)}));
    EXPECT_FALSE(QFile::exists(GetStatLimitDetailReportPath()));
    EXPECT_TRUE(m_Launcher.started.isEmpty());
}

TEST_F(StatLimitTest, TheReportListsEachRecordUnderTheHeaderAndIsOpened) {
    CDataCell* cell = AddCell(m_Point, CDataCellWideband::kDataType, "Overall");
    CDataCell* odd = AddCell(m_Point2, CDataCellWideband::kDataType, "A<B & C");
    const QString path = GetStatLimitDetailReportPath();

    ASSERT_TRUE(
        WriteStatLimitDetailReport(&m_Window, {Record(cell, k220::UnitMmPerS), Record(odd, k220::UnitNone)}));
    const std::vector<QStringList> first = ParsedTable(path);
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first[0], (QStringList{"Data Cell", "Warning", "Danger", "Median", "Var.", "Min", "Max"}));
    EXPECT_EQ(first[1], (QStringList{"Plant\\Fan\\P1\\Overall", "4.5 mm/s", "6.75 mm/s", "2.3 mm/s",
                                     "0.5 mm/s", "0.5 mm/s", "7.1 mm/s"}));
    // The name shows as it is typed.
    EXPECT_EQ(first[2], (QStringList{"Plant\\Fan\\P2\\A<B & C", "4.5", "6.75", "2.3", "0.5", "0.5", "7.1"}));
    // An empty unit text leaves the number with its blank, a text of its own line.
    EXPECT_TRUE(ReportText(path).contains("<td>\r\n4.5 \r\n</td>")) << ReportText(path).toStdString();
    EXPECT_EQ(m_Launcher.started, QStringList{"xdg-open " + path});

    // The next report takes the file over.
    ASSERT_TRUE(WriteStatLimitDetailReport(&m_Window, {Record(odd, k220::UnitMmPerS)}));
    const std::vector<QStringList> second = ParsedTable(path);
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[1][0], "Plant\\Fan\\P2\\A<B & C");
    EXPECT_EQ(m_Launcher.started.size(), 2);
}
