// The database window's advanced delete on the plant: the configuration file's template and
// criteria, and the two passes with their messages, the values read back after reopening.
#include "BulkCommandTestSupport.h"

#include "app/dbwindow/DbAdvancedDelete.h"
#include "core/FormatString.h"
#include "core/NumberText.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ProgramFolders.h"
#include "core/texts/StrDb.h"
#include "model/cells/CellEvaluation.h"
#include "support/RecordingShellLauncher.h"
#include "support/ScopedFileSizeLimit.h"
#include "tests/model/CellTestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>

using namespace bulktest;
using namespace cmdtest;
using namespace treetest;

namespace {

QString ReadUtf16(const QString& path, QByteArray* raw = nullptr) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    if (raw)
        *raw = bytes;
    if (bytes.size() < 2)
        return {};
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2),
                              (bytes.size() - 2) / 2);
}

// A configuration file of plain text.
QString WriteConfig(const testsupport::TempFolder& folder, const QString& name, const QByteArray& text) {
    const QString path = folder.file(name);
    EXPECT_TRUE(testsupport::WriteBytes(path, text));
    return path;
}

QString ConfigError(const QString& path) {
    try {
        ReadAdvDelConfig(path);
    } catch (const OrvexException& e) {
        return e.GetText();
    }
    return {};
}

const QByteArray kAll = "[All]\nDateTimeFrom=2024/03/01 00:00:00\nDateTimeTo=2024/3/1 01:00:00\n";

TEST(AdvDelConfigTest, TheCriteriaFollowTheFileAndItsFailuresNameTheirKey) {
    testsupport::TempFolder folder;
    // "All" after the groups still applies; a disabled group with bad keys is passed over;
    // the list ends at its first piece that is no number.
    const QString path =
        WriteConfig(folder, QStringLiteral("a.cfg"),
                    "[G1]\nEnable=1\nCellIds=5, x, 7\nValueMin=1.5\nValueMax=2\nValueUnit=mm/s\n"
                    "[Off]\nEnable=0\nValueMin=abc\n"
                    "[G2]\nEnable=1\nCellIds=8, 8\nValueMin=-1\nValueMax=-1\n"
                    "ValueUnit=orm\nValueUnitIsUser=1\n" +
                        kAll);
    const std::vector<AdvDelCriterion> criteria = ReadAdvDelConfig(path);
    ASSERT_EQ(criteria.size(), 2u);
    EXPECT_EQ(criteria[0].cellIds, (std::vector<int32_t>{5}));
    EXPECT_EQ(criteria[0].minimum, 1.5);
    EXPECT_EQ(UnitToText(criteria[0].unit), QStringLiteral("mm/s"));
    EXPECT_EQ(criteria[0].from, At(0));
    EXPECT_EQ(criteria[0].to, At(3600));
    EXPECT_EQ(criteria[1].cellIds, (std::vector<int32_t>{8, 8}));
    EXPECT_EQ(UnitToText(criteria[1].unit), QStringLiteral("orm"));
    EXPECT_EQ(criteria[1].from, At(0));

    struct Case {
        QByteArray text;
        QString error;
    };
    const Case cases[] = {
        {"[G]\nEnable=1\nCellIds=1\nValueMin=0\nValueMax=1\n",
         QStringLiteral("Failed to read key DateTimeFrom in section All")},
        {kAll + "[G]\nEnable=2\n", QStringLiteral("Failed to read key Enable in section G")},
        {kAll + "[G]\nEnable=1\nValueMin=x\nValueMax=1\nCellIds=1\n",
         QStringLiteral("Failed to read key ValueMin in section G")},
        {kAll + "[G]\nEnable=1\nValueMin=0\nValueMax=1\n",
         QStringLiteral("Failed to read key CellIds in section G")},
        {kAll + "[G]\nEnable=1\nValueMin=2\nValueMax=1\nCellIds=1\n",
         QStringLiteral("In section G, the min value (ValueMin) is greater than the max (ValueMax) value.")},
        {"[All]\nDateTimeFrom=2024/03/02 00:00:00\nDateTimeTo=2024/03/01 00:00:00\n",
         QStringLiteral(
             "In section All, the min value (DateTimeFrom) is greater than the max (DateTimeTo) value.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(ConfigError(WriteConfig(folder, QStringLiteral("b.cfg"), c.text)), c.error);
    }
}

class DbAdvancedDeleteTest : public TreeWindowTest<CommandChild> {
protected:
    void SetUp() override {
        TreeWindowTest<CommandChild>::SetUp();
        QDir().mkpath(GetDataFolder());
        QFile::remove(AdvDelConfigPath());
        overall2 = plant.AddCell(plant.p2V, 1, QStringLiteral("Overall2"));
        plant.StoreValues(overall2, 2); // 1 and 2 at 0 and 60 s
        tree->ReloadRows();
        ExpandAll();
    }
    void TearDown() override {
        QFile::remove(AdvDelConfigPath());
        TreeWindowTest<CommandChild>::TearDown();
    }
    AdvDelCriterion Criterion(std::vector<int32_t> ids, double from, double to, double minimum,
                              double maximum) {
        AdvDelCriterion c;
        c.cellIds = std::move(ids);
        c.from = At(from);
        c.to = At(to);
        c.minimum = minimum;
        c.maximum = maximum;
        c.unit = plant.overall->GetUnit();
        return c;
    }
    // Overall at danger from its value 3, overall2 one level lower from its 2, both stored.
    void PutCellsOverTheirLimits() {
        for (CDataCell* cell : {plant.overall, overall2}) {
            std::vector<std::unique_ptr<LimitsPack>> packs;
            packs.push_back(celltest::MakeLimitsPack(
                LIMIT_PACK_THRESHOLD, {1.5, 2.5}, {plant.Level(0), plant.Level(1), plant.severityIds.back()},
                cell->GetUnit()));
            cell->AdoptLimitPacks(packs);
            ASSERT_TRUE(cell->HasActiveLimits());
            ASSERT_TRUE(cell->InsertIntoDb());
            ASSERT_TRUE(cell->EvaluateAlarms(nullptr, 0, 100));
            ASSERT_GT(cell->GetSeverityId(), 0);
        }
    }
    // The configuration file of one group over the cells, every value of the hour.
    void WriteConfigOf(std::initializer_list<const CDataCell*> cells) {
        QByteArray ids;
        for (const CDataCell* cell : cells)
            ids += (ids.isEmpty() ? "" : ", ") + QByteArray::number(cell->GetId());
        ASSERT_TRUE(testsupport::WriteBytes(
            AdvDelConfigPath(), "[G]\nEnable=1\nCellIds=" + ids + "\nValueMin=0\nValueMax=9\nValueUnit=" +
                                    UnitToText(plant.overall->GetUnit()).toUtf8() + "\n" + kAll));
    }
    CDataCell* overall2 = nullptr;
};

TEST_F(DbAdvancedDeleteTest, CreateWritesTheTemplateAndOverwritesOnlyAfterYes) {
    testsupport::RecordingShellLauncher launcher;
    {
        Answerer answer({ClickLink(100)});
        child->OnAdvancedDelete();
    }
    QByteArray raw;
    const QString text = ReadUtf16(AdvDelConfigPath(), &raw);
    ASSERT_GE(raw.size(), 2);
    EXPECT_EQ(raw.left(2), QByteArray("\xff\xfe"));
    for (const char* line :
         {"[All]", "Comment=All values in the specified time interval and value interval, will be deleted.",
          "[MY_SECTION_A]", "Enable=1", "CellIds=512, 1024, 2048, 4096, 8192", "ValueMin=0.500000",
          "ValueMax=30.500000", "ValueUnit=mm/s", "[MY_SECTION_B]", "Enable=0", "ValueMin=-1000.000000",
          "ValueUnit=orm", "ValueUnitIsUser=0", "UnitsHint=", "DateTimeFrom=20"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(line))) << line;
    EXPECT_LT(text.indexOf(QStringLiteral("[All]")), text.indexOf(QStringLiteral("[MY_SECTION_A]")));
    ASSERT_EQ(launcher.calls.size(), 1u);
    EXPECT_TRUE(launcher.calls[0].arguments.contains(AdvDelConfigPath()) ||
                launcher.calls[0].program == AdvDelConfigPath());
    // The template itself reads: one enabled group.
    EXPECT_EQ(ReadAdvDelConfig(AdvDelConfigPath()).size(), 1u);

    ASSERT_TRUE(testsupport::WriteBytes(AdvDelConfigPath(), "mine"));
    {
        Answerer answer({ClickLink(100)}, {QMessageBox::No});
        child->OnAdvancedDelete();
        ASSERT_EQ(answer.boxes.size(), 1u);
        EXPECT_EQ(answer.boxes[0],
                  QStringLiteral("The configuration file already exists. Do you wish to overwrite it?"));
    }
    QFile mine(AdvDelConfigPath());
    ASSERT_TRUE(mine.open(QIODevice::ReadOnly));
    EXPECT_EQ(mine.readAll(), QByteArray("mine"));
    mine.close();
    {
        Answerer answer({ClickLink(100)}, {QMessageBox::Yes});
        child->OnAdvancedDelete();
    }
    EXPECT_TRUE(ReadUtf16(AdvDelConfigPath()).contains(QStringLiteral("[MY_SECTION_A]")));
}

// Where no program opens the new file, the user is told where it was written.
TEST_F(DbAdvancedDeleteTest, CreateSaysWhereTheFileIsWhenNoProgramOpensIt) {
    testsupport::RecordingShellLauncher launcher;
    launcher.startResult = false;
    launcher.runExitCode = 1;
    Answerer answer({ClickLink(100)});
    child->OnAdvancedDelete();
    EXPECT_TRUE(ReadUtf16(AdvDelConfigPath()).contains(QStringLiteral("[MY_SECTION_A]")));
    ASSERT_EQ(answer.boxes.size(), 1u);
    EXPECT_TRUE(answer.boxes[0].contains(AdvDelConfigPath())) << answer.boxes[0].toStdString();
}

TEST_F(DbAdvancedDeleteTest, TheTwoPassesCountAgainAndRemoveWhatTheQuestionNamed) {
    // Overall holds 1, 2, 3 at 0, 60, 120 s. The first group takes 1 and 2, the second, on the
    // same cell and overall2, everything up to 3: the analysis counts 2 + 3 + 2, the deletion
    // 2 + 1 + 2, since the second group sees what the first left.
    std::vector<AdvDelCriterion> criteria{
        Criterion({plant.overall->GetId()}, 0, 3600, 1, 2),
        Criterion({plant.overall->GetId(), overall2->GetId()}, 0, 3600, 0, 3)};
    Answerer answer;
    child->RunAdvancedDelete(criteria);
    ASSERT_EQ(answer.boxes.size(), 2u);
    EXPECT_EQ(answer.boxes[0], QStringLiteral("Do you wish to delete 7 values from 3 data cells?"));
    EXPECT_EQ(answer.boxes[1],
              QStringLiteral("The deletion was successful. Removed 5 values from 3 data cells."));
    Reopened again(plant.path);
    EXPECT_TRUE(again.MainValues(plant.overall).empty());
    EXPECT_TRUE(again.MainValues(overall2).empty());
    EXPECT_EQ(again.MainValues(plant.env), (std::vector<double>{1.0, 2.0}));
    EXPECT_EQ(std::count(child->reloadedCells.begin(), child->reloadedCells.end(), plant.overall), 2);
}

TEST_F(DbAdvancedDeleteTest, AnIntervalOfOneSecondAndTheRefusals) {
    struct Case {
        std::vector<AdvDelCriterion> criteria;
        std::vector<QString> boxes;
    };
    AdvDelCriterion noUnit = Criterion({plant.overall->GetId()}, 0, 3600, 0, 10);
    noUnit.unit = k220::PhysicalUnit{};
    const Case cases[] = {
        {{}, {QStringLiteral("No values were found to delete according to the specified parameters.")}},
        {{Criterion({999999}, 0, 3600, 0, 10)},
         {QStringLiteral("Tree item with ID %1 was not found.").arg(FormatIntGrouped(999999))}},
        {{Criterion({plant.spec1H->GetId()}, 0, 3600, 0, 10)},
         {QStringLiteral("Tree item with ID %1 is not a static data cell.").arg(plant.spec1H->GetId())}},
        {{noUnit},
         {QStringLiteral("Cannot convert unit  to data cell (id: %1) unit %2.")
              .arg(plant.overall->GetId())
              .arg(UnitToText(plant.overall->GetUnit()))}},
        // Start equal to end: only the value of that second.
        {{Criterion({plant.overall->GetId()}, 60, 60, 0, 10)},
         {QStringLiteral("Do you wish to delete 1 values from 1 data cells?"),
          QStringLiteral("The deletion was successful. Removed 1 values from 1 data cells.")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.boxes.front().toStdString());
        Answerer answer;
        child->RunAdvancedDelete(c.criteria);
        EXPECT_EQ(answer.boxes, c.boxes);
    }
    Reopened again(plant.path);
    EXPECT_EQ(again.MainValues(plant.overall), (std::vector<double>{1.0, 3.0}));
}

TEST_F(DbAdvancedDeleteTest, RunReadsTheDefaultFileAndEditOpensIt) {
    testsupport::RecordingShellLauncher launcher;
    // No file: Edit asks for another one, No ends it.
    {
        Answerer answer({ClickLink(101)}, {QMessageBox::No});
        child->OnAdvancedDelete();
        ASSERT_EQ(answer.boxes.size(), 1u);
        EXPECT_TRUE(answer.boxes[0].startsWith(
            QStringLiteral("The configuration file was not found in the default location (") +
            AdvDelConfigPath()));
    }
    EXPECT_TRUE(launcher.calls.empty());
    // "All" after its group still gives the interval; values 2 and 3 of overall go.
    const QByteArray id = QByteArray::number(plant.overall->GetId());
    ASSERT_TRUE(testsupport::WriteBytes(
        AdvDelConfigPath(), "[G]\nEnable=1\nCellIds=" + id + "\nValueMin=2\nValueMax=9\nValueUnit=" +
                                UnitToText(plant.overall->GetUnit()).toUtf8() + "\n" + kAll));
    {
        Answerer answer({ClickLink(102)});
        child->OnAdvancedDelete();
        EXPECT_EQ(
            answer.boxes,
            (std::vector<QString>{QStringLiteral("Do you wish to delete 2 values from 1 data cells?"),
                                  QStringLiteral("The deletion was successful. Removed 2 values from 1 data "
                                                 "cells.")}));
    }
    EXPECT_EQ(Reopened(plant.path).MainValues(plant.overall), (std::vector<double>{1.0}));
    {
        Answerer answer({ClickLink(101)});
        child->OnAdvancedDelete();
    }
    ASSERT_EQ(launcher.calls.size(), 1u);
}

// A progress object whose user cancels at the given poll.
class CancellingProgress : public IActionProgressObj {
public:
    explicit CancellingProgress(int at) : m_at(at) {}
    bool IsCancelled() override { return ++m_polls >= m_at; }
    void SetPosition(float position) override { last = position; }
    float last = 0;

private:
    int m_at;
    int m_polls = 0;
};

TEST_F(DbAdvancedDeleteTest, ACancelStopsThePassWithoutAnErrorAndKeepsWhatWasDone) {
    for (const int at : {1, 2, 3}) {
        SCOPED_TRACE(at);
        CAdvDelAction action(child, {Criterion({plant.overall->GetId(), overall2->GetId()}, 0, 3600, 0, 10)},
                             true);
        CancellingProgress progress(at);
        action.Run(&progress);
        EXPECT_FALSE(action.HasError());
        EXPECT_EQ(action.GetErrorText(), QStringLiteral("Deletion was aborted by the user!"));
        EXPECT_EQ(progress.last, 100.f);
        EXPECT_EQ(action.GetTotal(), at == 3 ? 3 : 0);
    }
    CAdvDelAction none(nullptr, {}, true);
    IActionProgressObj quiet;
    none.Run(&quiet);
    EXPECT_TRUE(none.HasError());
    EXPECT_EQ(none.GetErrorText(), QStringLiteral("DBChild is NULL"));
}

// Another program's write transaction on the plant's file, held until released.
class ForeignWriteLock {
public:
    explicit ForeignWriteLock(const QString& path) {
        m_sqlite.start(QStringLiteral("sqlite3"), {path});
        EXPECT_TRUE(m_sqlite.waitForStarted());
        m_sqlite.write("BEGIN IMMEDIATE;\nSELECT 'locked';\n");
        while (!m_sqlite.readAllStandardOutput().contains("locked"))
            EXPECT_TRUE(m_sqlite.waitForReadyRead(5000));
    }
    ~ForeignWriteLock() {
        Release();
        m_sqlite.write(".quit\n");
        m_sqlite.closeWriteChannel();
        m_sqlite.waitForFinished(5000);
    }
    void Release() {
        if (m_released)
            return;
        m_released = true;
        m_sqlite.write("ROLLBACK;\n");
        m_sqlite.waitForBytesWritten(1000);
    }

private:
    QProcess m_sqlite;
    bool m_released = false;
};

// Escape on the deletion's progress while the first cell waits for another program's write lock:
// what the cell keeps and the severity it stores agree, and the tree shows that severity.
TEST_F(DbAdvancedDeleteTest, ACancelInACellsWorkLeavesEverySeverityTrueToTheValuesKept) {
    ScopedSetting icons(g_UserGlobalSettings.DisplayTreeIcons, 1);
    // The cell's state: its most severe value.
    ScopedSetting mostSevere(g_UserGlobalSettings.AlarmEvalType, 1);
    ASSERT_NO_FATAL_FAILURE(PutCellsOverTheirLimits());
    // The point's other cell at no level: the point shows what overall holds.
    plant.spec1H->SetSeverityId(-1);
    child->RecomputeTreeSeverity();
    int32_t colour = 0;
    ASSERT_TRUE(plant.db->GetSeverityColor(plant.severityIds.back(), colour));
    const QColor dangerColour = platform::ui::ColorFromRef(COLORREF(colour));
    // The centre of the severity circle of the item's row: behind a cell's icon, a branch's
    // expander.
    const auto markAt = [this](const I_TreeItem* item) {
        QCoreApplication::processEvents();
        const QImage image = tree->viewport()->grab().toImage();
        const QRect row = RowRect(item);
        const int left = 20 * item->GetAuxIntA() + 2;
        const int c = int(std::floor((row.height() - 10) / 2.0 + 0.5));
        const int icon = dynamic_cast<const CDataCell*>(item) ? 16 + 4 : 0;
        return image.pixelColor(left + icon + 5, row.bottom() + 1 - c - 5);
    };
    ASSERT_EQ(markAt(plant.overall), dangerColour);
    ASSERT_EQ(markAt(plant.p1H), dangerColour);
    const int32_t keptSeverity = overall2->GetSeverityId();
    ASSERT_NO_FATAL_FAILURE(WriteConfigOf({plant.overall, overall2}));
    {
        ForeignWriteLock lock(plant.path);
        // The deletion's dialog, once its first cell is under way and waits for the lock: Escape,
        // then the lock goes.
        QElapsedTimer sinceStep, sinceStart;
        sinceStart.start();
        bool escaped = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            // Never found: the lock goes, and the test fails below without waiting out the wait.
            if (sinceStart.elapsed() > 5000)
                lock.Release();
            auto* dialog = dynamic_cast<ActionProgressDlgBase*>(QApplication::activeModalWidget());
            if (!dialog || escaped || dialog->GetPercentage() <= 0)
                return;
            const QList<QLabel*> labels = dialog->findChildren<QLabel*>();
            if (std::none_of(labels.begin(), labels.end(),
                             [](QLabel* l) { return l->text().startsWith(QStringLiteral("Delete..")); }))
                return;
            if (!sinceStep.isValid())
                sinceStep.start();
            if (sinceStep.elapsed() < 150)
                return;
            QTest::keyClick(dialog, Qt::Key_Escape);
            escaped = true;
            lock.Release();
        });
        poll.start(5);
        Answerer answer({ClickLink(102)});
        child->OnAdvancedDelete();
        EXPECT_TRUE(escaped);
        ASSERT_EQ(answer.boxes.size(), 2u);
        EXPECT_EQ(answer.boxes[1], QStringLiteral("The operation was aborted by the user."));
    }
    Reopened again(plant.path);
    for (CDataCell* original : {plant.overall, overall2}) {
        SCOPED_TRACE(original->GetName().toStdString());
        CDataCell* cell = again.Item(original);
        ASSERT_NE(cell, nullptr);
        const int32_t stored = cell->GetSeverityId();
        EXPECT_EQ(original->GetSeverityId(), stored);
        ASSERT_TRUE(cell->EvaluateAlarms(nullptr, 0, 100));
        EXPECT_EQ(cell->GetSeverityId(), stored);
    }
    // The cell under way finished its work, the next one was not begun.
    EXPECT_TRUE(again.MainValues(plant.overall).empty());
    EXPECT_EQ(again.MainValues(overall2), (std::vector<double>{1.0, 2.0}));
    EXPECT_EQ(overall2->GetSeverityId(), keptSeverity);
    // Its graphs show what it kept.
    EXPECT_NE(std::find(child->reloadedCells.begin(), child->reloadedCells.end(), plant.overall),
              child->reloadedCells.end());
    // The tree shows what is stored: no danger mark at the emptied cell nor at its point.
    EXPECT_NE(markAt(plant.overall), dangerColour);
    EXPECT_NE(markAt(plant.p1H), dangerColour);
    SaveArtefact(tree, QStringLiteral("advanced-delete-cancelled"));
}

// A deletion whose file cannot grow, as on a full disk, keeps every value and is told as failed,
// with what it kept; the tree keeps the severities the file holds.
TEST_F(DbAdvancedDeleteTest, ADeletionTheDiskCannotTakeKeepsTheValuesAndIsToldAsFailed) {
    ScopedSetting mostSevere(g_UserGlobalSettings.AlarmEvalType, 1);
    ASSERT_NO_FATAL_FAILURE(PutCellsOverTheirLimits());
    ASSERT_NO_FATAL_FAILURE(WriteConfigOf({plant.overall, overall2}));
    const qint64 size = QFileInfo(plant.path).size();
    ASSERT_GT(size, 4096);
    Answerer answer({ClickLink(102)});
    {
        testsupport::ScopedFileSizeLimit full(rlim_t(size / 2));
        child->OnAdvancedDelete();
    }
    ASSERT_FALSE(answer.boxes.empty());
    EXPECT_EQ(answer.boxes.front(), QStringLiteral("Do you wish to delete 5 values from 2 data cells?"));
    for (const QString& box : answer.boxes)
        EXPECT_FALSE(box.startsWith(QStringLiteral("The deletion was successful"))) << box.toStdString();
    EXPECT_EQ(answer.boxes.back(), QStringLiteral("The following error occurred during the operation: ") +
                                       FormatString(g_strDb.LongWorkCellsDone, 0, 2));
    Reopened again(plant.path);
    EXPECT_EQ(again.MainValues(plant.overall), (std::vector<double>{1.0, 2.0, 3.0}));
    EXPECT_EQ(again.MainValues(overall2), (std::vector<double>{1.0, 2.0}));
    for (CDataCell* original : {plant.overall, overall2}) {
        SCOPED_TRACE(original->GetName().toStdString());
        ASSERT_NE(again.Item(original), nullptr);
        EXPECT_EQ(original->GetSeverityId(), again.Item(original)->GetSeverityId());
    }
    // No graph was reloaded for values that stay.
    EXPECT_TRUE(child->reloadedCells.empty());
}

} // namespace
