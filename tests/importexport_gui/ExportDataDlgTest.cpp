// The data export dialog on real cells of a database file and on a stand-in trend series:
// its columns, texts, unit switches and selection, the CSV and HTML5 documents compared byte
// for byte, the export path rules with the folder opened in a recording launcher, and the
// mends (a failed write keeps the previous file and is told, texts are escaped in the page).
#include "importexport/gui/ExportDataDlg.h"

#include "../app/ModalDriver.h"
#include "controls/GraphStyleSet.h"
#include "controls/TrendPoint.h"
#include "core/CodeTexts.h"
#include "core/DateTimeText.h"
#include "core/FileUtils.h"
#include "core/FormatString.h"
#include "core/NumberText.h"
#include "core/ProgramFolders.h"
#include "core/ProgramTime.h"
#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrDataReduceDlg.h"
#include "database/SchemaUpgrade.h"
#include "database/sqlite/DB_SQLite.h"
#include "graphs/data/ProviderPolar.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/csv/CsvText.h"
#include "model/tree/Branch.h"
#include "model/tree/MeasValue.h"
#include "platform/ShellLauncher.h"
#include "settings/UserGlobalSettings.h"
#include "tests/support/ScopedFileSizeLimit.h"
#include "tests/support/ScopedReadOnlyFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QImage>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <memory>
#include <optional>

namespace {

// 2024-03-05 14:07:09.250 plus the given milliseconds, as FILETIME ticks.
uint64_t Ticks(double plusMs = 0) {
    SYSTEMTIME st{};
    st.wYear = 2024;
    st.wMonth = 3;
    st.wDay = 5;
    st.wHour = 14;
    st.wMinute = 7;
    st.wSecond = 9;
    st.wMilliseconds = 250;
    // The offset is added in milliseconds before the conversion to ticks, so it can also take away
    // the base's 250 ms: Ticks(-245) is 14:07:09.005 and Ticks(3600000.0 - 250) is 15:07:09.000.
    return MsToFileTime(SystemTimeToMs(st) + plusMs);
}

// Speed is given in Hz whatever unit the dialog shows. DBL_MAX as phase or speed stands for no
// value and is shown as "-", while 0 is a real value. Severity -1 means no alarm; otherwise it is
// the id of a stored level.
MeasValue Value(uint64_t time, double main, double phase, double speedHz, int32_t severity,
                uint8_t instrument) {
    MeasValue v{};
    InitMeasValue(v);
    SetMeasValueType(v, 2);
    v.time = time;
    v.value1 = main;
    v.value2 = phase;
    v.speed = speedHz;
    v.severity = severity;
    v.instrType = instrument;
    return v;
}

// The file is opened without text translation, so "\r\n" and single bytes such as 0xB0 arrive as
// written. A file that cannot be opened reads as empty, just like an empty file.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Starts nothing: it notes the program and its arguments as one string and reports success. The
// arguments come last, so a test can check the opened folder at the end of the string.
class RecordingLauncher : public platform::IShellLauncher {
public:
    bool StartDetached(const QString& program, const QStringList& arguments) override {
        started.append(program + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')));
        return true;
    }
    int Run(const QString&, const QStringList&, int) override { return 0; }
    QStringList started;
};

// A trend series of points 10 s apart, in m/s.
class SeriesStandIn : public INTrendProvider {
public:
    // The unit goes out both through the parameter and as the result.
    k220::PhysicalUnit GetUnit(k220::PhysicalUnit& unit) override {
        unit = k220::UnitMPerS;
        return unit;
    }
    // Times are in milliseconds and values run 0.001, 0.002, 0.003 m/s, which makes 1, 2 and 3 in
    // mm/s. Speed is DBL_MAX in all three points, so a dialog on this series has no speed column.
    bool GetPointData(std::vector<NTrendPoint>& points, bool, const CScale*) override {
        points.clear();
        for (int i = 0; i < 3; ++i) {
            NTrendPoint p{};
            p.x = FileTimeToMs(Ticks()) + 10000.0 * i;
            p.y = 0.001 * (i + 1);
            p.speed = DBL_MAX;
            points.push_back(p);
        }
        return true;
    }
};

// One database file per test with a machine of four cells: "Aps" (mm/s, 20 values with
// phase, speeds, alarms and instruments), "Two" (the Part's two example values), "Empty" and
// "Rpm" (a speed cell with speeds).
class ExportDataDlgTest : public ::testing::Test {
protected:
    // The user settings are saved and changed before the first ASSERT. If a later step fails, the
    // test body is skipped but TearDown still runs, and it then has real values to put back.
    void SetUp() override {
        SetSchemaPauseFunction([](int) {});
        QDir().mkpath(QFileInfo(GetDbIniPath()).path());
        QDir().mkpath(GetDataFolder());
        m_SavedSpeed = g_UserGlobalSettings.Speed;
        m_SavedPrec = g_UserGlobalSettings.ValPrec;
        g_UserGlobalSettings.Speed = k220::UnitRpm;
        g_UserGlobalSettings.ValPrec = 3;
        m_SavedSystem = g_UserGlobalSettings.UnitsSystem;
        g_UserGlobalSettings.UnitsSystem = 2; // metric and imperial units offered
        g_FixedGdiSet.Init();
        const QString path = m_Dir.filePath("plant.vxb");
        // Only the file on disk is wanted here: the object that created it is deleted at once, and
        // a second one opens the same path.
        delete DB_SQLite::CreateDatabaseAt("Plant", path);
        m_Db = std::make_unique<DB_SQLite>("Plant", nullptr);
        int code = 1;
        ASSERT_TRUE(m_Db->SetDatabaseFile(path));
        ASSERT_TRUE(m_Db->OpenAndCheck(&code, nullptr, nullptr));

        std::vector<SeverityRec> levels(2);
        levels[0].Name = QStringLiteral("Danger");
        // The colour holds red in its lowest byte, so 0x000000FF is pure red and the page shows it
        // as rgb(255,0,0).
        levels[0].Color = 0x000000FF;
        levels[0].Severity = 3;
        // A name that is itself markup: the list and the CSV must show it as it stands, the page
        // must write it as &lt;b&gt;.
        levels[1].Name = QStringLiteral("<b>");
        // Read from the lowest byte up this is red 0x00, green 0x80, blue 0xFF, hence
        // rgb(0,128,255) in the page. Swapped channels would show up here, as all three differ.
        levels[1].Color = 0x00FF8000;
        levels[1].Severity = 2;
        ASSERT_TRUE(m_Db->StoreSeverities(levels));
        m_Db->ReadSeverities();
        // Storing fills in the ids of the records passed to it, so they can be read only after
        // StoreSeverities. The test values refer to the levels by these ids, not by their Severity
        // numbers.
        m_Danger = levels[0].Id;
        m_Bold = levels[1].Id;
        ASSERT_GT(m_Danger, 0);

        auto* root = dynamic_cast<CBranch*>(m_Db->GetTreeRoot());
        ASSERT_TRUE(root);
        auto* machine = new CBranch(m_Db.get(), root, 2);
        machine->SetName("Fan");
        ASSERT_TRUE(m_Db->StoreBranch(machine));
        root->InsertChildSorted(machine);
        // Name and unit are set before the cell enters the tree and the database, and values are
        // appended only once the cell is stored. An empty list skips the append. The checks are
        // EXPECT because ASSERT cannot be used in a function that returns a value.
        auto add = [&](CDataCell* cell, const char* name, std::vector<MeasValue> values) {
            cell->SetName(name);
            cell->SetUnit(k220::UnitMmPerS);
            machine->InsertChildSorted(cell);
            EXPECT_TRUE(m_Db->AddCell(cell));
            if (!values.empty()) {
                EXPECT_TRUE(cell->AppendStaticValues(values));
            }
            return cell;
        };
        std::vector<MeasValue> many;
        // Values are an hour apart. Every third one, starting with the first, has no speed, rows 2
        // and 4 carry the two alarm levels, and the instrument cycles through 0 to 3. One cell
        // thus fills all optional columns and still has gaps in them.
        for (int i = 0; i < 20; ++i)
            many.push_back(Value(Ticks(3600000.0 * i), 1 + i * 0.25, 10.0 * i, i % 3 == 0 ? DBL_MAX : 20 + i,
                                 i == 2 ? m_Danger : (i == 4 ? m_Bold : -1), uint8_t(i % 4)));
        m_Aps = add(new CDataCellAPS(m_Db.get(), machine), "Aps", many);
        // The first speed is 1480 RPM expressed in Hz. The second time takes off the base's 250
        // ms, which gives a full second, so the CSV has to write ".000" rather than drop the
        // fraction.
        m_Two = add(new CDataCellAPS(m_Db.get(), machine), "Two",
                    {Value(Ticks(), 1.23456, 45.5, 1480.0 / 60, -1, 0),
                     Value(Ticks(3600000.0 - 250), 1.3, 44.8, DBL_MAX, -1, 0)});
        m_Empty = add(new CDataCellAPS(m_Db.get(), machine), "Empty", {});
        std::vector<MeasValue> speeds;
        for (int i = 0; i < 3; ++i)
            speeds.push_back(Value(Ticks(1000.0 * i), 1480 + i, 0, 24.0 + i, -1, 0));
        m_Rpm = add(new CDataCellSpeed(m_Db.get(), machine), "Rpm", speeds);
        // The helper gave this cell mm/s like the others; the speed unit replaces it afterwards.
        m_Rpm->SetUnit(k220::UnitRpm);
    }
    void TearDown() override {
        // The launcher a test installs is a local of its body and is already destroyed here, so
        // the global pointer is cleared before anything else.
        platform::SetShellLauncher(nullptr);
        g_UserGlobalSettings.Speed = m_SavedSpeed;
        g_UserGlobalSettings.ValPrec = m_SavedPrec;
        g_UserGlobalSettings.UnitsSystem = m_SavedSystem;
        if (m_Db) {
            // The worker is stopped first, so that it is not running while the database closes.
            // The check for null covers a SetUp that failed before the database object existed.
            m_Db->StopCloudWorker();
            m_Db->CloseDatabase();
        }
    }

    // The dialog shown modelessly, as its modal run would show it.
    static void Show(ExportDataDlg& dialog) {
        // The window has to be created before it can be shown. ASSERT leaves only this helper, not
        // the calling test, and it needs a function returning void.
        ASSERT_TRUE(dialog.Create());
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    }
    // Setting the index from code does not make a combo box send activated, which Qt reserves for
    // a choice by the user. The signal is therefore emitted by hand, and that also happens when
    // the index stays the same.
    static void Choose(QComboBox* combo, const QString& text) {
        ASSERT_TRUE(combo);
        const int i = combo->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        combo->setCurrentIndex(i);
        emit combo->activated(i);
    }
    static void Save(ExportDataDlg& dialog, const char* name) {
        QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
        dialog.grab().save(QStringLiteral(ORVEX_ARTEFACT_DIR "/") + QLatin1String(name));
    }
    QString Target(const QString& name) const { return m_Dir.filePath(name); }

    // Members are destroyed in reverse order, so the database object goes before the temporary
    // folder that holds its file is removed.
    QTemporaryDir m_Dir;
    std::unique_ptr<DB_SQLite> m_Db;
    CDataCell* m_Aps = nullptr;
    CDataCell* m_Two = nullptr;
    CDataCell* m_Empty = nullptr;
    CDataCell* m_Rpm = nullptr;
    int32_t m_Danger = 0;
    int32_t m_Bold = 0;
    k220::PhysicalUnit m_SavedSpeed;
    int32_t m_SavedPrec = 3;
    int32_t m_SavedSystem = 0;
};

TEST_F(ExportDataDlgTest, StaticCellGivesTheSevenColumnsWithTheirTitlesWidthsAndTexts) {
    ExportDataDlg dialog(nullptr, m_Aps, k220::UnitMmPerS);
    Show(dialog);
    ASSERT_TRUE(dialog.IsValid());
    QTableView* list = dialog.GetList();
    ASSERT_TRUE(list);
    EXPECT_EQ(dialog.windowTitle(), g_strCommon.Export);
    EXPECT_EQ(list->model()->rowCount(), 20);

    const QStringList titles{"#",          "Date/Time", "Amplitude[mm/s]", "Phase[°]",
                             "Speed[RPM]", "Alarm",     "Instrument"};
    ASSERT_EQ(dialog.GetColumns().size(), 7u);
    // Each column gets an equal share of the width still left: the first is fixed at 50, and the
    // next two get at least 130. With 600 to share out: 50, then 550 / 6 = 91.7 raised to 130,
    // then 420 / 5 = 84 raised to 130, and the remaining 290 gives 72.5 to each of the last four.
    double w = list->width() - list->style()->pixelMetric(QStyle::PM_ScrollBarExtent) - 4;
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        const double share = w / (7 - i);
        const double width = i == 0 ? 50 : (i <= 2 ? std::max(130.0, share) : share);
        EXPECT_EQ(dialog.GetColumns()[size_t(i)].kind, i + 1);
        EXPECT_EQ(dialog.GetColumns()[size_t(i)].title, titles[i]);
        EXPECT_DOUBLE_EQ(dialog.GetColumns()[size_t(i)].width, width);
        EXPECT_EQ(list->model()->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString(), titles[i]);
        // The stored width keeps its fraction; the list takes it cut to a whole pixel.
        EXPECT_EQ(list->columnWidth(i), int(width));
        w -= width;
    }
    // Row 2 carries the danger level, row 3 no speed, row 4 the level named "<b>".
    EXPECT_EQ(dialog.CellText(2, 0), FormatIntGrouped(3));
    EXPECT_EQ(dialog.CellText(2, 1), FormatFileTimeMs(Ticks(7200000.0)));
    EXPECT_EQ(dialog.CellText(2, 2), "1.5");
    EXPECT_EQ(dialog.CellText(2, 3), FormatValueText(20, 3));
    // Row 2 was built with i = 2: its speed is 20 + 2 = 22 Hz, which is 1320 in the RPM set by the
    // fixture. Its amplitude is 1 + 2 * 0.25 = 1.5.
    EXPECT_EQ(dialog.CellText(2, 4), FormatValueText(1320, 3));
    EXPECT_EQ(dialog.CellText(3, 4), "-");
    EXPECT_EQ(dialog.CellText(2, 5), "Danger");
    EXPECT_EQ(dialog.CellText(0, 5), "-");
    EXPECT_EQ(dialog.CellText(4, 5), "<b>");
    EXPECT_EQ(dialog.CellText(2, 6), GetInstrumentTypeText(2));
    EXPECT_EQ(list->model()->data(list->model()->index(1, 0), Qt::DisplayRole).toString(), "2");
    EXPECT_NE(list->model()->data(list->model()->index(0, 0), Qt::BackgroundRole),
              list->model()->data(list->model()->index(1, 0), Qt::BackgroundRole));
    // The speed controls are shown; Ctrl+A selects every row.
    EXPECT_TRUE(dialog.findChild<QComboBox*>("1530")->isVisible());
    QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
    std::vector<int32_t> selected;
    dialog.GetSelectedRows(selected);
    EXPECT_EQ(selected.size(), 20u);
    // The selection is cleared and the event loop given time to repaint, as the highlight would
    // otherwise cover the stripes that are compared next.
    list->clearSelection();
    QTest::qWait(20);
    // The stripes in the picture: row 0 light yellow, row 1 white, at the right end of a cell.
    const QImage picture = list->viewport()->grab().toImage();
    for (int row : {0, 1}) {
        const QRect cell = list->visualRect(list->model()->index(row, 3));
        // The pixel is taken three in from the right edge at half height, so that it shows the
        // background and not the text. The colours are compared exactly.
        const QColor seen = picture.pixelColor(cell.right() - 3, cell.center().y());
        EXPECT_EQ(seen, row == 0 ? QColor(255, 250, 205) : QColor(255, 255, 255)) << row;
    }
    Save(dialog, "importexport-export-dialog-20-rows.png");
}

TEST_F(ExportDataDlgTest, EmptyCellSpeedCellAndTrendSeries) {
    {
        ExportDataDlg dialog(nullptr, m_Empty, k220::UnitMmPerS);
        Show(dialog);
        ASSERT_TRUE(dialog.IsValid());
        EXPECT_EQ(dialog.GetList()->model()->rowCount(), 0);
        EXPECT_EQ(dialog.GetColumns().size(), 4u); // phase without values
        ASSERT_TRUE(dialog.WriteCsv(Target("empty.csv")));
        // The row number column is left out of the file, so three of the four columns appear. The
        // degree sign is the single byte 0xB0 here but the UTF-8 pair 0xC2 0xB0 in the page, and
        // each field, the last one too, is followed by "; ".
        EXPECT_EQ(ReadAll(Target("empty.csv")),
                  "date[YYYY-MM-DD hh:mm:ss.ms]; amplitude[mm/s]; phase[\xB0]; \r\n");
        ASSERT_TRUE(dialog.WriteHtml(Target("empty.html")));
        const QByteArray page = ReadAll(Target("empty.html"));
        EXPECT_TRUE(page.contains(
            "<tr>\r\n<th>Date/Time</th>\r\n<th>Amplitude[mm/s]</th>\r\n<th>Phase[\xC2\xB0]</th>\r\n"
            "</tr>\r\n</table>"));
    }
    {
        // The values of this cell are speeds themselves. Its rows also carry a speed, yet no
        // separate column is made for it, and the controls for the speed unit are hidden.
        ExportDataDlg dialog(nullptr, m_Rpm, k220::UnitRpm);
        Show(dialog);
        ASSERT_EQ(dialog.GetColumns().size(), 3u);
        EXPECT_FALSE(dialog.HasColumn(ColSpeed));
        EXPECT_FALSE(dialog.findChild<QComboBox*>("1530")->isVisible());
        EXPECT_FALSE(dialog.findChild<QWidget*>("1531")->isVisible());
    }
    {
        // Declared before the dialog, so that it outlives it: the dialog gets only a pointer.
        SeriesStandIn series;
        ExportDataDlg dialog(nullptr, &series, k220::UnitMmPerS);
        Show(dialog);
        ASSERT_TRUE(dialog.IsValid());
        ASSERT_EQ(dialog.GetColumns().size(), 3u);
        EXPECT_EQ(dialog.GetList()->model()->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(),
                  "Amplitude[mm/s]");
        ASSERT_EQ(dialog.GetRows().size(), 3u);
        EXPECT_DOUBLE_EQ(dialog.GetRows()[1].value, 2.0); // 0.002 m/s
        // The series gives its times in milliseconds; turned back into ticks they must match
        // exactly, with no tolerance.
        EXPECT_EQ(dialog.GetRows()[1].time, Ticks(10000));
        EXPECT_EQ(dialog.GetAlarmText(dialog.GetRows()[1].alarm), "-");
        EXPECT_EQ(dialog.GetAlarmText(m_Danger), "-"); // no database
    }
    {
        // The cast chooses the cell constructor; a bare nullptr would fit the one for a series
        // just as well. A dialog without a source can still be shown, but it is not valid and
        // writes no file.
        ExportDataDlg dialog(nullptr, static_cast<CDataCell*>(nullptr), k220::UnitMmPerS);
        Show(dialog);
        EXPECT_FALSE(dialog.IsValid());
        EXPECT_EQ(dialog.windowTitle(), "Export");
        EXPECT_FALSE(dialog.WriteCsv(Target("none.csv")));
        EXPECT_FALSE(QFile::exists(Target("none.csv")));
    }
}

TEST_F(ExportDataDlgTest, UnitSwitchesConvertTheHeldRowsAndRetitle) {
    ExportDataDlg dialog(nullptr, m_Aps, k220::UnitMmPerS);
    Show(dialog);
    auto* dataUnit = dialog.findChild<QComboBox*>("1463");
    auto* speedUnit = dialog.findChild<QComboBox*>("1530");
    ASSERT_TRUE(dataUnit && speedUnit);
    EXPECT_EQ(dataUnit->currentText(), "mm/s");
    EXPECT_EQ(speedUnit->currentText(), "RPM");
    // A copy, because each unit switch converts the rows held by the dialog in place.
    const std::vector<ExportDataRow> before = dialog.GetRows();
    QHeaderView* header = dialog.GetList()->horizontalHeader();
    auto title = [&](int column) { return header->model()->headerData(column, Qt::Horizontal).toString(); };

    Choose(dataUnit, "ips");
    // Row 1 holds 1.25 mm/s, so it becomes 1.25 / 25.4 = 0.0492 ips.
    EXPECT_NEAR(dialog.GetRows()[1].value, before[1].value / 25.4, 1e-12);
    EXPECT_EQ(title(2), "Amplitude[ips]");
    EXPECT_EQ(dialog.GetColumns()[2].title, "Amplitude[mm/s]"); // the stored titles stay
    // Switching back converts the already converted numbers again instead of reading the source
    // anew, so the rows are compared with a small tolerance.
    Choose(dataUnit, "mm/s");
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_NEAR(dialog.GetRows()[i].value, before[i].value, 1e-12);
    EXPECT_EQ(title(2), "Amplitude[mm/s]");

    // Speeds: none stays none; RPM to Hz and back.
    Choose(speedUnit, "Hz");
    EXPECT_NEAR(dialog.GetRows()[1].speed, 21.0, 1e-9);
    // The mark for no speed must not be converted: DBL_MAX / 60 is an ordinary number below
    // DBL_MAX and would then be shown as a speed.
    EXPECT_FALSE(dialog.GetRows()[0].speed < DBL_MAX);
    EXPECT_EQ(title(4), "Speed[Hz]");
    Choose(speedUnit, "RPM");
    EXPECT_NEAR(dialog.GetRows()[1].speed, 21.0 * 60, 1e-9);
    EXPECT_EQ(title(4), "Speed[RPM]");
    for (const char* unit : {"RPS", "CPM", "CPS", "Hz"})
        EXPECT_GE(speedUnit->findText(unit), 0) << unit;

    // The metric system offers no imperial unit.
    g_UserGlobalSettings.UnitsSystem = 0;
    // The changed setting is checked on a newly built dialog, since the unit list of the first one
    // was filled under the old setting. TearDown puts the setting back.
    ExportDataDlg metric(nullptr, m_Aps, k220::UnitMmPerS);
    Show(metric);
    auto* metricUnits = metric.findChild<QComboBox*>("1463");
    EXPECT_EQ(metricUnits->findText("ips"), -1);
    EXPECT_EQ(metricUnits->currentText(), "mm/s");
}

TEST_F(ExportDataDlgTest, ZeroSpeedStaysZeroAndAnUnconvertibleUnitLeavesRows) {
    // A machine at rest has speed 0, which must count as a value: it brings the speed column, and
    // converting it there and back must not turn it into "-".
    std::vector<MeasValue> zero{Value(Ticks(), 2, 0, 0.0, -1, 0)};
    ASSERT_TRUE(m_Empty->AppendStaticValues(zero));
    ExportDataDlg dialog(nullptr, m_Empty, k220::UnitMmPerS);
    Show(dialog);
    ASSERT_TRUE(dialog.HasColumn(ColSpeed));
    auto* speedUnit = dialog.findChild<QComboBox*>("1530");
    EXPECT_EQ(dialog.GetRows()[0].speed, 0.0);
    Choose(speedUnit, "Hz");
    Choose(speedUnit, "RPM");
    EXPECT_EQ(dialog.GetRows()[0].speed, 0.0);
    EXPECT_EQ(dialog.CellText(0, 4), "0.0");

    // A free-text unit offers itself alone: choosing it changes nothing.
    k220::PhysicalUnit text = k220::UnitUser;
    // Just the five characters are copied, without a terminating zero; the rest of the field stays
    // as UnitUser has it.
    std::memcpy(text.text, "bar/x", 5);
    ExportDataDlg freeText(nullptr, m_Empty, text);
    Show(freeText);
    auto* dataUnit = freeText.findChild<QComboBox*>("1463");
    ASSERT_EQ(dataUnit->count(), 1);
    const double value = freeText.GetRows()[0].value;
    // The unit chosen is the one already set, but the helper still emits the signal, so the
    // dialog's handling runs and has to leave the rows untouched.
    Choose(dataUnit, "bar/x");
    EXPECT_EQ(freeText.GetRows()[0].value, value);
    EXPECT_EQ(freeText.GetList()->model()->headerData(2, Qt::Horizontal).toString(), "Amplitude[bar/x]");
}

TEST_F(ExportDataDlgTest, CsvDocumentIsTheExampleByteForByte) {
    ExportDataDlg dialog(nullptr, m_Two, k220::UnitMmPerS);
    Show(dialog);
    // 1.23456 is written rounded as 1.2346, 1.3 without added zeros, and 1480 / 60 Hz comes back
    // as a plain 1480. The second row has no speed but still gets the field, filled with "-",
    // because the first row brings the column.
    ASSERT_TRUE(dialog.WriteCsv(Target("two.csv")));
    EXPECT_EQ(ReadAll(Target("two.csv")),
              QByteArray("date[YYYY-MM-DD hh:mm:ss.ms]; amplitude[mm/s]; phase[\xB0]; speed[RPM]; \r\n"
                         "2024-03-05 14:07:09.250; 1.2346; 45.5; 1480; \r\n"
                         "2024-03-05 15:07:09.000; 1.3; 44.8; -; \r\n"));

    // With a detection the CSV carries it after the bracket, the page inside.
    auto* machine = dynamic_cast<CBranch*>(m_Two->GetParent());
    ASSERT_TRUE(machine);
    auto* overall = new CDataCellWideband(m_Db.get(), machine);
    machine->InsertChildSorted(overall);
    overall->SetUnit(k220::UnitMmPerS);
    ASSERT_TRUE(overall->HasDetectType());
    // The detection is set before the cell is stored, so the dialog opens on a cell that already
    // has it. Type 1 appears as RMS in the headings.
    overall->SetDetectType(1);
    ASSERT_TRUE(m_Db->AddCell(overall));
    std::vector<MeasValue> one{Value(Ticks(), 1, 0, DBL_MAX, -1, 0)};
    ASSERT_TRUE(overall->AppendStaticValues(one));
    ExportDataDlg rms(nullptr, overall, k220::UnitMmPerS);
    Show(rms);
    ASSERT_EQ(rms.GetDetectionType(), 1);
    ASSERT_TRUE(rms.WriteCsv(Target("rms.csv")));
    EXPECT_TRUE(ReadAll(Target("rms.csv")).startsWith("date[YYYY-MM-DD hh:mm:ss.ms]; amplitude[mm/s] RMS; "));
    ASSERT_TRUE(rms.WriteHtml(Target("rms.html")));
    EXPECT_TRUE(ReadAll(Target("rms.html")).contains("<th>Amplitude[mm/s RMS]</th>\r\n"));
}

TEST_F(ExportDataDlgTest, SelectedRowsAreWrittenInAscendingOrder) {
    ExportDataDlg dialog(nullptr, m_Aps, k220::UnitMmPerS);
    Show(dialog);
    // With nothing selected the whole list is written. This file then serves as the reference for
    // the partial export below.
    ASSERT_TRUE(dialog.WriteCsv(Target("all.csv")));
    // Splitting at '\n' leaves the '\r' at the end of each line, which is why the endings checked
    // below include it.
    const QList<QByteArray> all = ReadAll(Target("all.csv")).split('\n');
    ASSERT_EQ(all.size(), 22); // header, 20 rows, the empty rest after the last line end
    QItemSelectionModel* selection = dialog.GetList()->selectionModel();
    const auto rows = QItemSelectionModel::Select | QItemSelectionModel::Rows;
    // Row 3 is selected before row 1, so the order of selection differs from the order expected.
    // The flags add to the selection without clearing it.
    selection->select(dialog.GetList()->model()->index(3, 0), rows);
    selection->select(dialog.GetList()->model()->index(1, 0), rows);
    std::vector<int32_t> selected;
    dialog.GetSelectedRows(selected);
    EXPECT_EQ(selected, (std::vector<int32_t>{1, 3}));
    ASSERT_TRUE(dialog.WriteCsv(Target("some.csv")));
    const QList<QByteArray> some = ReadAll(Target("some.csv")).split('\n');
    ASSERT_EQ(some.size(), 4);
    EXPECT_EQ(some[0], all[0]);
    EXPECT_EQ(some[1], all[2]);
    EXPECT_EQ(some[2], all[4]);
    // The alarm and instrument titles end the header; a line ends with both texts.
    EXPECT_TRUE(all[0].endsWith("; Alarm[-]; Instrument[-]; \r"));
    EXPECT_TRUE(all[3].endsWith("; Danger; " + GetInstrumentTypeText(2).toLatin1() + "; \r"));
}

TEST_F(ExportDataDlgTest, HtmlDocumentIsTheExpectedPageWithEscapedTexts) {
    // Rows 2 (danger), 4 (the level "<b>") and 5 (a level the database does not know).
    std::vector<MeasValue> values{Value(Ticks(), 1.5, 20, 22, m_Danger, 1),
                                  Value(Ticks(5), 2.5, 30, DBL_MAX, m_Bold, 2),
                                  Value(Ticks(10), 3.5, DBL_MAX, 24, 999, 0)};
    // The cell that starts without values is used, so the page holds just these three rows and can
    // be compared as a whole.
    ASSERT_TRUE(m_Empty->AppendStaticValues(values));
    ExportDataDlg dialog(nullptr, m_Empty, k220::UnitMmPerS);
    Show(dialog);
    ASSERT_TRUE(dialog.WriteHtml(Target("page.html")));
    // The expected page is put together with "\n" and turned into "\r\n" in one step before the
    // comparison, so a "\r" written in any of these pieces would be doubled.
    auto td = [](const QString& text) { return "<td>" + text + "</td>\n"; };
    auto alarm = [](const QString& name, const QString& colour) {
        QString cell = "<td>\n" + name + "&nbsp;\n";
        // The coloured circle is drawn only for a known level. Without one the cell keeps its
        // non-breaking space and stays empty otherwise.
        if (!colour.isEmpty())
            cell += "<svg width=\"15\" height=\"15\" style=\"vertical-align: middle;\">\n"
                    "<circle cx=\"7\" cy=\"7\" r=\"6\" stroke=\"black\" stroke-width=\"1\" fill=\"" +
                    colour + "\" />\n</svg>\n";
        return cell + "</td>\n";
    };
    QString expected =
        "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"UTF-8\">\n<title>Export</title>\n</head>\n\n"
        "<body>\n<table border=\"1\" width=\"100%\" style=\"border-collapse: collapse; font-family: "
        "Trebuchet MS, Helvetica, sans-serif;\">\n<tr>\n<th>Date/Time</th>\n<th>Amplitude[mm/s]</th>\n"
        "<th>Phase[°]</th>\n<th>Speed[RPM]</th>\n<th>Alarm</th>\n<th>Instrument</th>\n</tr>\n";
    expected += "<tr>\n" + td(FormatFileTimeMs(Ticks())) + td("1.5") + td(FormatValueText(20, 3)) +
                td(FormatValueText(1320, 3)) + alarm("Danger", "rgb(255,0,0)") +
                td(GetInstrumentTypeText(1).toHtmlEscaped()) + "</tr>\n";
    expected += "<tr>\n" + td(FormatFileTimeMs(Ticks(5))) + td("2.5") + td(FormatValueText(30, 3)) + td("-") +
                alarm("&lt;b&gt;", "rgb(0,128,255)") + td(GetInstrumentTypeText(2).toHtmlEscaped()) +
                "</tr>\n";
    // The id 999 matches no stored level, so the row has neither name nor circle but is still
    // written. Its phase is DBL_MAX and reads "-", and 24 Hz gives 1440 RPM.
    expected += "<tr>\n" + td(FormatFileTimeMs(Ticks(10))) + td("3.5") + td("-") +
                td(FormatValueText(1440, 3)) + alarm("", "") + td(GetInstrumentTypeText(0).toHtmlEscaped()) +
                "</tr>\n";
    expected += "</table>\n</body>\n</html>\n";
    expected.replace("\n", "\r\n");
    // Compared as std::string, so that a difference is printed as readable text.
    EXPECT_EQ(QString::fromUtf8(ReadAll(Target("page.html"))).toStdString(), expected.toStdString());

    // The CSV of the same rows: the unknown level is an empty field, 5 ms is ".005".
    ASSERT_TRUE(dialog.WriteCsv(Target("page.csv")));
    const QList<QByteArray> lines = ReadAll(Target("page.csv")).split('\n');
    ASSERT_EQ(lines.size(), 5);
    // The time is the base's 250 ms plus 5. The level name stands here as "<b>", since the
    // escaping belongs to the page alone.
    EXPECT_TRUE(lines[2].startsWith("2024-03-05 14:07:09.255; 2.5; 30; -; <b>; "));
    EXPECT_TRUE(lines[3].startsWith("2024-03-05 14:07:09.260; 3.5; -; 1440; ; "));
    EXPECT_TRUE(CsvTimeText(Ticks(-245)).endsWith(".005"));
}

TEST_F(ExportDataDlgTest, ExportPathRulesAndTheOpenedFolder) {
    RecordingLauncher launcher;
    // The launcher is set for the whole program and stays in force until TearDown clears it. It is
    // declared before the dialog so that it is still there for every export made in this test.
    platform::SetShellLauncher(&launcher);
    ExportDataDlg dialog(nullptr, m_Two, k220::UnitMmPerS);
    Show(dialog);
    auto* openFolder = dialog.findChild<QCheckBox*>("1270");
    ASSERT_TRUE(openFolder);
    EXPECT_TRUE(openFolder->isChecked());

    // The extension is compared with its case: ".CSV" is refused where ".csv" is accepted.
    EXPECT_FALSE(dialog.ExportToPath(Target("data.CSV")));
    EXPECT_FALSE(QFile::exists(Target("data.CSV")));
    // An export into a folder that does not exist is refused, and the folder is not created along
    // the way.
    EXPECT_FALSE(dialog.ExportToPath(Target("missing/data.csv")));
    EXPECT_FALSE(QFileInfo::exists(Target("missing")));
    EXPECT_FALSE(dialog.ExportToPath(Target("data.txt")));
    // None of the three refused paths may open a folder.
    EXPECT_TRUE(launcher.started.isEmpty());

    EXPECT_TRUE(dialog.ExportToPath(Target("data.csv")));
    ASSERT_EQ(launcher.started.size(), 1);
    // The folder may be passed with or without a slash at its end.
    EXPECT_TRUE(launcher.started[0].endsWith(QFileInfo(m_Dir.path()).absoluteFilePath() + "/") ||
                launcher.started[0].endsWith(QFileInfo(m_Dir.path()).absoluteFilePath()))
        << launcher.started[0].toStdString();

    modaltest::ClickIndicator(openFolder);
    EXPECT_FALSE(openFolder->isChecked());
    EXPECT_TRUE(dialog.ExportToPath(Target("data.html")));
    EXPECT_TRUE(QFile::exists(Target("data.html")));
    // Still the one start from the CSV: with the box unchecked the page is written without opening
    // the folder.
    EXPECT_EQ(launcher.started.size(), 1);
    // No temporary file is left beside the documents.
    EXPECT_EQ(QDir(m_Dir.path()).entryList(QDir::Files | QDir::Hidden).filter(".data").size(), 0);
}

TEST_F(ExportDataDlgTest, FailedWriteAnswersFalseAndKeepsThePreviousFile) {
    ExportDataDlg dialog(nullptr, m_Aps, k220::UnitMmPerS);
    Show(dialog);
    QFile previous(Target("kept.csv"));
    ASSERT_TRUE(previous.open(QIODevice::WriteOnly));
    previous.write("previous export\r\n");
    previous.close();
    // The page gets its previous content by copying kept.csv, which works only because the failed
    // CSV export before it left that file intact.
    for (const char* name : {"kept.csv", "kept.html"}) {
        SCOPED_TRACE(name);
        if (QString(name).endsWith("html"))
            QFile::copy(Target("kept.csv"), Target(name));
        {
            // Twenty rows need far more than 100 bytes, so the write breaks off partway. The limit
            // ends with this block, before the file is read back. That the old text survives shows
            // that the target is not emptied before the new content is complete.
            testsupport::ScopedFileSizeLimit limit(100);
            EXPECT_FALSE(QString(name).endsWith("csv") ? dialog.WriteCsv(Target(name))
                                                       : dialog.WriteHtml(Target(name)));
        }
        EXPECT_EQ(ReadAll(Target(name)), "previous export\r\n");
    }
    EXPECT_EQ(QDir(m_Dir.path()).entryList({".kept*"}, QDir::Files | QDir::Hidden).size(), 0);
}

} // namespace

namespace {

// The export button asks for the file with the two types and the proposed name, writes the
// chosen HTML5 file and leaves the dialog open; Close ends it with OK.
TEST_F(ExportDataDlgTest, ExportButtonAsksForTheFileAndCloseEndsWithOk) {
    RecordingLauncher launcher;
    platform::SetShellLauncher(&launcher);
    QString documents;
    ASSERT_TRUE(GetMyDocumentsFolder(documents));
    // The folder has to exist for the check below: canonicalPath is empty for a missing folder, so
    // two missing ones would compare equal.
    QDir().mkpath(documents);
    ExportDataDlg dialog(nullptr, m_Two, k220::UnitMmPerS);
    QStringList filters;
    QString proposed;
    QString folder;
    bool stillOpen = false;
    // Notes what the file dialog offers, then cancels it if the path is empty or enters the path
    // and accepts. Both calls write to the same variables, so the checks at the end see the second
    // dialog, opened after a cancelled one.
    auto chooseFile = [&](QWidget* modal, const QString& path) {
        auto* files = qobject_cast<QFileDialog*>(modal);
        ASSERT_TRUE(files);
        filters = files->nameFilters();
        auto* edit = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_TRUE(edit);
        proposed = edit->text();
        folder = files->directory().absolutePath();
        if (path.isEmpty()) {
            files->reject();
            return;
        }
        edit->setText(path);
        // QFileDialog makes accept protected while QDialog has it public. The call is virtual, so
        // the file dialog's own handling still runs.
        static_cast<QDialog*>(files)->accept();
    };
    // DoModal returns only when the dialog closes, so the steps have to be arranged beforehand.
    // The same holds inside: each answer to the file dialog is set up before the click that opens
    // it, since that click does not return until the file dialog is done.
    modaltest::WhenModal([&](QWidget* window) {
        modaltest::WhenModal([&](QWidget* modal) { chooseFile(modal, {}); }, window);
        QTest::mouseClick(modaltest::Item<QPushButton>(window, 1528), Qt::LeftButton);
        modaltest::WhenModal([&](QWidget* modal) { chooseFile(modal, Target("chosen.html")); }, window);
        QTest::mouseClick(modaltest::Item<QPushButton>(window, 1528), Qt::LeftButton);
        stillOpen = window->isVisible();
        QTest::mouseClick(modaltest::Item<QPushButton>(window, 1529), Qt::LeftButton);
    });
    EXPECT_EQ(dialog.DoModal(), platform::ui::IDOK);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(filters, QStringList({"CSV (*.csv)", "HTML5 (*.html)"}));
    EXPECT_EQ(proposed, "Export");
    EXPECT_EQ(QDir(folder).canonicalPath(), QDir(documents).canonicalPath());
    EXPECT_TRUE(ReadAll(Target("chosen.html")).startsWith("<!DOCTYPE html>\r\n"));
    EXPECT_EQ(launcher.started.size(), 1); // once, for the written file only
}

// A file the export cannot write is named in an error box; no file is left at the path and the
// dialog stays open for another try.
TEST_F(ExportDataDlgTest, ExportButtonTellsTheFileThatWasNotWritten) {
    const QString readOnly = Target("ro");
    ASSERT_TRUE(QDir().mkpath(readOnly));
    // One failing export: the path to enter and which of the two obstacles is in force during the
    // click. The refused extension needs neither.
    struct Case {
        const char* what;
        QString path;
        bool readOnlyFolder;
        bool fullDisk;
    };
    const Case cases[] = {
        {"a read-only folder", readOnly + "/data.csv", true, false},
        {"a refused extension", Target("data.txt"), false, false},
        {"a full disk", Target("full.html"), false, true},
    };
    ExportDataDlg dialog(nullptr, m_Aps, k220::UnitMmPerS);
    // Sized for all cases in advance, as the callbacks write to their own place by index while the
    // dialog runs. What they store is checked after it has closed.
    std::vector<modaltest::BoxSeen> boxes(std::size(cases));
    std::vector<bool> stillOpen(std::size(cases));
    std::vector<bool> iconDrawn(std::size(cases));
    // Saved after the dialog: under the full disk's size limit the picture would be cut too.
    std::vector<QImage> pictures(std::size(cases));
    modaltest::WhenModal([&](QWidget* window) {
        for (size_t i = 0; i < std::size(cases); ++i) {
            const Case& c = cases[i];
            modaltest::WhenModal(
                [&](QWidget* modal) {
                    auto* files = qobject_cast<QFileDialog*>(modal);
                    ASSERT_TRUE(files);
                    auto* edit = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                    ASSERT_TRUE(edit);
                    edit->setText(c.path);
                    static_cast<QDialog*>(files)->accept();
                },
                window);
            // The index is captured by value because the box appears later, during the click. The
            // QPointer becomes null if the timer is deleted in the meantime.
            QPointer<QTimer> boxPoll = modaltest::WhenModalOf<QMessageBox>([&, i](QMessageBox* box) {
                boxes[i] = {true, box->text(), box->windowTitle(), box->icon()};
                const QImage picture = box->grab().toImage();
                iconDrawn[i] = modaltest::IconIsDrawn(box, picture);
                pictures[i] = picture;
                // The box is photographed before this click, which closes it and lets the export
                // click below return.
                box->buttons().front()->click();
            });
            {
                // The obstacles last only for this block: they take effect before the click and
                // are lifted before the state is looked at and the next case begins.
                std::optional<testsupport::ScopedReadOnlyFolder> folder;
                std::optional<testsupport::ScopedFileSizeLimit> limit;
                if (c.readOnlyFolder) {
                    folder.emplace(readOnly);
                    // The case means something only if the folder really refuses new files, so
                    // this is checked first.
                    EXPECT_TRUE(folder->Effective());
                }
                if (c.fullDisk)
                    limit.emplace(100);
                QTest::mouseClick(modaltest::Item<QPushButton>(window, 1528), Qt::LeftButton);
            }
            // If no box appeared, the timer would still be waiting and could answer the box of the
            // next case. If it is already gone, the pointer is null and the delete does nothing.
            delete boxPoll.data();
            stillOpen[i] = window->isVisible();
        }
        QTest::mouseClick(modaltest::Item<QPushButton>(window, 1529), Qt::LeftButton);
    });
    EXPECT_EQ(dialog.DoModal(), platform::ui::IDOK);
    QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_TRUE(pictures[i].save(QStringLiteral(ORVEX_ARTEFACT_DIR "/export_not_written_%1.png").arg(i)));
        EXPECT_TRUE(boxes[i].shown);
        EXPECT_EQ(boxes[i].text, FormatString(g_strDataReduceDlg.Test_CannotWriteFileFmt, cases[i].path));
        EXPECT_EQ(boxes[i].caption, g_strCommon.Error);
        EXPECT_EQ(boxes[i].icon, QMessageBox::Critical);
        EXPECT_TRUE(iconDrawn[i]);
        // Unlike the test with a previous file, nothing stood at these paths before, so a failed
        // export must not leave even a partial file.
        EXPECT_FALSE(QFileInfo::exists(cases[i].path));
        EXPECT_TRUE(stillOpen[i]);
    }
}

} // namespace
