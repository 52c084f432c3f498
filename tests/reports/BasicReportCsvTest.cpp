// The basic report's CSV file of the plant's copy: its header, one line per value checked
// against the stored values, short paths, the empty interval, and a full disk.
#include "ScalarReportSupport.h"
#include "core/DateTimeText.h"
#include "core/RegionalSettings.h"
#include "core/ValueText.h"
#include "reports/HTMLReport.h"
#include "reports/ReportData.h"
#include "support/ScopedFileSizeLimit.h"

#include <QDir>
#include <QFile>

namespace {

using namespace reports_test;

// The UTF-8 byte order mark, three bytes ahead of the header; tests that cut the file into lines
// have to skip it too.
const QByteArray kBom("\xEF\xBB\xBF");
// Nine fields, the first three for the path. The last one is closed by a semicolon as well, and
// the value lines follow the same pattern.
const QByteArray
    kHeader("Tree Level 1;Tree Level 2;Tree Level 3;Measurement;Reading;Unit;Date;Time;Alarm;\r\n");

// The tests build a report with Report, export it into the temporary folder and compare the bytes
// from Read with lines that ExpectedLines works out from the database, independently of the
// exporter.
class BasicReportCsvTest : public PlantTest {
protected:
    // The November values of the selection.
    CBasicReport Report(std::vector<I_TreeItem*> items) {
        CBasicReport report;
        report.m_Settings.mode = 3;
        report.m_Settings.from = DayMs(1);
        // A day has 86,400,000 ms; adding it moves the end past the 30th, so that day counts
        // whole.
        report.m_Settings.to = DayMs(30) + 86400000.0;
        report.SetItems(items);
        return report;
    }
    // Opens without the text flag, so "\r\n" reaches the comparison unchanged. A file that cannot
    // be opened records a failure and gives empty bytes.
    static QByteArray Read(const QString& file) {
        QFile in(file);
        EXPECT_TRUE(in.open(QIODevice::ReadOnly)) << file.toStdString();
        return in.readAll();
    }
    // The lines the file must hold for the cell below the path fields.
    static QList<QByteArray> ExpectedLines(CDataCell* cell, const QStringList& path, double from, double to) {
        QList<QByteArray> lines;
        std::vector<MeasValue> values;
        // Takes the stored values straight from the database, in the order in which the file has
        // to list them.
        EXPECT_TRUE(cell->GetDb()->ReadAllStatValues(cell, values));
        for (const MeasValue& v : values) {
            const double t = GetRecordTimeMs(v);
            // Both ends belong to the interval: a value exactly at from or to is kept.
            if (t < from || t > to)
                continue;
            SeverityRec level;
            // A severity without a level in the database is written as "-", so the alarm field is
            // not left empty.
            const QString levelName = cell->GetDb()->FindSeverityLevel(v.severity, level) ? level.Name : "-";
            k220::PhysicalUnit unit{};
            double factor = 1, offset = 0;
            // Gives the unit shown on the page and the conversion to it; the reading is value1 *
            // factor + offset.
            GetReportDisplayUnit(cell, unit, factor, offset);
            QStringList fields = path;
            fields << cell->GetName()
                   << FormatReportFileValue(v.value1 * factor + offset, g_UserGlobalSettings.ValPrec)
                   << UnitToText(unit) << FormatMsDate(t) << FormatMsTimeOfDay(t, false) << levelName;
            // join puts semicolons between the fields only; the added one closes the last field,
            // as in the header.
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
    // Walks the report's own groups in their order. The files are compared whole, so the order of
    // machines, points and cells counts as much as the values.
    for (const CBasicReport::MachineGroup& machine : report.m_Groups)
        for (const CBasicReport::PointGroup& point : machine.points)
            for (CDataCell* cell : point.cells) {
                // Cells of other types have no lines in the file and are left out of the
                // expectation.
                if (!dynamic_cast<CDataCellStatic*>(cell))
                    continue;
                // The path is read upwards from the point: grandparent, parent, then the point
                // itself, to fill the three tree levels from left to right.
                const QStringList path{point.point->GetParent()->GetParent()->GetName(),
                                       point.point->GetParent()->GetName(), point.point->GetName()};
                for (const QByteArray& line : ExpectedLines(cell, path, DayMs(1), DayMs(30) + 86400000.0))
                    expected += line;
                ++cells;
            }
    // Keeps the comparison below from passing on a plant with few or no cells to export.
    EXPECT_GT(cells, 20);
    EXPECT_EQ(bytes, expected);
    // P2's danger and F1's warning are among the levels written.
    EXPECT_TRUE(bytes.contains(";Danger;\r\n"));
    EXPECT_TRUE(bytes.contains(";Warning;\r\n"));
}

// A spreadsheet reads the numbers back as they are stored, whatever the separators of the
// locale: no thousands separator, the locale's decimal separator, the page's unit.
TEST_F(BasicReportCsvTest, NumbersParseBackToTheStoredValuesInEveryLocale) {
    struct Separators {
        const char* decimal;
        const char* thousand;
    };
    // The third pair groups thousands with a no-break space, which is two bytes in UTF-8; hence
    // the fromUtf8 below.
    for (const Separators& locale : {Separators{".", ","}, Separators{",", "."}, Separators{",", "\u00A0"}}) {
        SCOPED_TRACE(locale.decimal + std::string(" ") + locale.thousand);
        // The lambda holds its own copy of the separators, as the provider is called later, during
        // the export. It starts from the system's settings and changes nothing but the two
        // separators.
        SetRegionalSettingsProvider([locale] {
            RegionalSettings settings = SystemRegionalSettings();
            settings.decimalSeparator = QString::fromUtf8(locale.decimal);
            settings.thousandSeparator = QString::fromUtf8(locale.thousand);
            return settings;
        });
        CBasicReport report = Report({Root()});
        const QString file = m_folder.file(QStringLiteral("numbers.csv"));
        ASSERT_TRUE(report.ExportCsv(file));
        // Splitting at '\n' leaves the '\r' in a last field behind the closing semicolon, where no
        // check looks, and an empty piece after the final line, which the loop skips.
        const QList<QByteArray> lines = Read(file).mid(kBom.size() + kHeader.size()).split('\n');
        // Each cell's lines in value order; the fields after the three path fields.
        std::map<QString, std::vector<QStringList>> byCell;
        // The key is the path and the cell name. The stored fields begin at the name, so index 1
        // is the reading and index 2 the unit.
        for (const QByteArray& line : lines)
            if (!line.isEmpty())
                byCell[QString::fromUtf8(line).split(u';').mid(0, 4).join(u'/')].push_back(
                    QString::fromUtf8(line).split(u';').mid(3));
        int checked = 0;
        bool large = false;
        for (const CBasicReport::MachineGroup& machine : report.m_Groups)
            for (const CBasicReport::PointGroup& point : machine.points)
                for (CDataCell* cell : point.cells) {
                    if (!dynamic_cast<CDataCellStatic*>(cell))
                        continue;
                    const QString key = point.point->GetParent()->GetParent()->GetName() + "/" +
                                        point.point->GetParent()->GetName() + "/" + point.point->GetName() +
                                        "/" + cell->GetName();
                    std::vector<MeasValue> values;
                    ASSERT_TRUE(cell->GetDb()->ReadAllStatValues(cell, values));
                    // Drops what the report's interval leaves out, so that row i and value i
                    // belong together.
                    std::erase_if(values, [this](const MeasValue& v) {
                        return GetRecordTimeMs(v) < DayMs(1) || GetRecordTimeMs(v) > DayMs(30) + 86400000.0;
                    });
                    const std::vector<QStringList>& rows = byCell[key];
                    // A key that the file lacks gives an empty list here, so the size has to be
                    // checked before rows[i] is used.
                    ASSERT_EQ(rows.size(), values.size()) << key.toStdString();
                    k220::PhysicalUnit unit{};
                    double factor = 1, offset = 0;
                    GetReportDisplayUnit(cell, unit, factor, offset);
                    for (size_t i = 0; i < values.size(); ++i) {
                        QString text = rows[i][1];
                        text.replace(QString::fromUtf8(locale.decimal), QStringLiteral("."));
                        bool ok = false;
                        const double read = text.toDouble(&ok);
                        ASSERT_TRUE(ok) << key.toStdString() << ": " << rows[i][1].toStdString();
                        const double stored = values[i].value1 * factor + offset;
                        // Within half of the last digit written.
                        const qsizetype point = text.indexOf(u'.');
                        // "12.34" has its point at index 2 of 5 characters, so 5 - 2 - 1 = 2
                        // decimals and a tolerance of 0.005; the 1e-9 absorbs floating-point
                        // error.
                        const int decimals = point < 0 ? 0 : int(text.size() - point - 1);
                        EXPECT_NEAR(read, stored, 0.5 * std::pow(10.0, -decimals) + 1e-9)
                            << key.toStdString();
                        EXPECT_EQ(rows[i][2], UnitToText(unit)) << key.toStdString();
                        // A thousands separator can show up from 1000 on, so the test needs at
                        // least one such value to prove anything about it.
                        large = large || std::fabs(stored) >= 1000;
                        ++checked;
                    }
                }
        EXPECT_GT(checked, 100);
        EXPECT_TRUE(large) << "the plant holds values of four digits (the speeds in RPM)";
    }
    // Replaces the last provider with an empty one, so its separators do not stay in force for
    // later tests.
    SetRegionalSettingsProvider({});
}

TEST_F(BasicReportCsvTest, ShorterPathLeavesAnEmptyFieldBeforeTheName) {
    I_DB_TreeItem* point = Item({"Pump station", "Pump P2", "Pump DE H"});
    I_DB_TreeItem* site = Item({"Pump station"});
    ASSERT_NE(point, nullptr);
    // Directly below the site the point has just two levels above its values, so the third path
    // field has nothing to hold.
    MoveUnder(point, site);
    CBasicReport report = Report({Item({"Pump station", "Pump P1"}), point});
    const QString file = m_folder.file(QStringLiteral("short.csv"));
    ASSERT_TRUE(report.ExportCsv(file));
    const QByteArray bytes = Read(file);
    ASSERT_TRUE(bytes.startsWith(kBom + kHeader));
    for (const QByteArray& line :
         ExpectedLines(FirstCell(point), {"Pump station", "Pump DE H", ""}, DayMs(1), DayMs(30) + 86400000.0))
        EXPECT_TRUE(bytes.contains(line)) << line.toStdString();
    // Guards the loop above, which would pass without a check if the cell had no values in the
    // interval.
    EXPECT_TRUE(bytes.contains("Pump station;Pump DE H;;Overall velocity;"));
}

TEST_F(BasicReportCsvTest, EmptyIntervalWritesTheHeaderOnly) {
    CBasicReport report = Report({Root()});
    // The interval is changed after SetItems and still takes effect, so it is read at export time.
    // No value of the plant falls into these days of March 2024, which is a success and not an
    // error.
    report.m_Settings.from = SystemTimeToMs(SYSTEMTIME{2024, 3, 0, 3, 0, 0, 0, 0});
    report.m_Settings.to = SystemTimeToMs(SYSTEMTIME{2024, 3, 0, 10, 0, 0, 0, 0});
    const QString file = m_folder.file(QStringLiteral("empty.csv"));
    ASSERT_TRUE(report.ExportCsv(file));
    EXPECT_EQ(Read(file), kBom + kHeader);
}

TEST_F(BasicReportCsvTest, CellsOfTheRootAloneMakeNoFile) {
    auto* cell = new GivenValuesCell(m_db.get(), Root());
    cell->SetName(QStringLiteral("Loose"));
    // The value lies inside the interval, so the refusal below comes from the cell's place in the
    // tree and not from a lack of values.
    cell->m_Values = {MakeValue(DayMs(3), 1.0, 1)};
    Root()->InsertChildSorted(cell);
    CBasicReport report = Report({});
    // The group is put in by hand with neither machine nor point, so the exporter meets null
    // pointers where it normally takes the path from.
    report.m_Groups.push_back({nullptr, {{nullptr, {cell}}}});
    const QString file = m_folder.file(QStringLiteral("root.csv"));
    EXPECT_FALSE(report.ExportCsv(file));
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(BasicReportCsvTest, FullDiskRemovesTheCutFile) {
    CBasicReport report = Report({Root()});
    const QString file = m_folder.file(QStringLiteral("full.csv"));
    {
        // The mark and the header take 85 bytes, so a limit of 200 cuts the file among the value
        // lines. The limit ends with the block, before the folder is looked at.
        const testsupport::ScopedFileSizeLimit limit(200);
        EXPECT_FALSE(report.ExportCsv(file));
    }
    EXPECT_FALSE(QFile::exists(file));
    // A folder that does not exist cannot take the file.
    EXPECT_FALSE(report.ExportCsv(m_folder.file(QStringLiteral("no/such/folder.csv"))));
}

TEST_F(BasicReportCsvTest, FailedExportKeepsTheFileItWasToReplace) {
    CBasicReport report = Report({Root()});
    const QString file = m_folder.file(QStringLiteral("basic.csv"));
    const QByteArray earlier("an earlier report;\r\n");
    {
        // The inner block closes the file, so its bytes are on disk before the export tries to
        // replace it.
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_EQ(out.write(earlier), earlier.size());
    }
    // Hidden files are listed too, so a temporary file left behind by the export would show up in
    // the comparisons below.
    const QStringList before = QDir(m_folder.path()).entryList(QDir::Files | QDir::Hidden);
    {
        const testsupport::ScopedFileSizeLimit limit(200);
        EXPECT_FALSE(report.ExportCsv(file));
    }
    // The failed export must leave the old content byte for byte, which rules out writing into the
    // target file directly.
    EXPECT_EQ(Read(file), earlier);
    EXPECT_EQ(QDir(m_folder.path()).entryList(QDir::Files | QDir::Hidden), before);
    // With room the new report takes the file's place whole.
    ASSERT_TRUE(report.ExportCsv(file));
    const QByteArray bytes = Read(file);
    EXPECT_TRUE(bytes.startsWith(kBom + kHeader));
    EXPECT_FALSE(bytes.contains(earlier));
    // The list of names is the same after the success: the new report took over the existing name
    // and left nothing beside it.
    EXPECT_EQ(QDir(m_folder.path()).entryList(QDir::Files | QDir::Hidden), before);
}

} // namespace
