// The spectrum window's phase-trend export and the band-trend request, over records stored in a
// real file.
#include "core/DateTimeText.h"
#include "core/PhysicalUnitUtils.h"
#include "core/RegionalSettings.h"
#include "core/ValueText.h"
#include "graphs/tools/GenTrendDlg.h"
#include "model/tree/MeasValue.h"
#include "support/ModalDriver.h"
#include "support/RecordingShellLauncher.h"
#include "support/ScopedFileSizeLimit.h"
#include "support/TestSupport.h"
#include "tests/graphs/GraphWndSpecTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>

#include <cfloat>

namespace {

using specwnd_test::SpecWndTest;

// Checks two things the spectrum window derives from its cursor: the phase over time written to a
// CSV file, and the request that opens the band-trend dialog. Tests that show a window add their
// cells first, because making the window reopens the file; cells are then looked up again by id.
// The cursor's mode and position are set next, since they decide what is collected. Handlers for
// dialogs and boxes are armed before the call that opens them, as that call returns only after the
// dialog is closed.
class SpecTrendsTest : public SpecWndTest {
protected:
    // File names and times are compared as text, so separators and date formats are fixed here
    // instead of coming from the machine. ValPrec is changed after the base SetUp has saved the
    // global settings, so the base TearDown restores it.
    void SetUp() override {
        SpecWndTest::SetUp();
        SetRegionalSettingsProvider([] {
            RegionalSettings r;
            r.decimalSeparator = QStringLiteral(".");
            r.thousandSeparator = QStringLiteral(",");
            r.shortDateFormat = QStringLiteral("dd.MM.yyyy");
            r.timeFormat = QStringLiteral("HH:mm:ss");
            r.localeName = QStringLiteral("en_US");
            return r;
        });
        g_UserGlobalSettings.ValPrec = 3;
    }
    // The provider is process-wide, so it is removed here to keep these formats out of tests that
    // run later.
    void TearDown() override {
        SetRegionalSettingsProvider({});
        SpecWndTest::TearDown();
    }
    // Records at 0.5 Hz: kind 1 of 64 lines (minute 0), kind 0 of 64 (minute 1), kind 2 of 64
    // (minute 2) and kind 1 of 16 lines, ending below 10.9 Hz (minute 3).
    int32_t PhaseCell() {
        CDataCellSpec* cell = AddSpec(QStringLiteral("Pump 1"));
        EXPECT_NE(cell, nullptr);
        spectest::SpecShape half;
        half.stepHz = 0.5;
        StoreInto(cell->GetId(), 1, 0, spectest::RampLines(64), half);
        StoreInto(cell->GetId(), 0, 1, spectest::RampLines(64), half);
        StoreInto(cell->GetId(), 2, 2, spectest::RampLines(64), half);
        StoreInto(cell->GetId(), 1, 3, spectest::RampLines(16), half);
        return cell->GetId();
    }
    // Arms a handler for the next file dialog and returns at once, so it must run before the
    // export. The lambda copies the folder and name because it runs after this call has ended; the
    // string behind proposed must still be alive then.
    void SaveAs(const QString& folder, const QString& name, QString* proposed = nullptr) {
        modaltest::WhenModal([=](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            if (!dialog)
                return;
            // Without this an existing file would bring up a second modal question that no handler
            // answers.
            dialog->setOption(QFileDialog::DontConfirmOverwrite);
            auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            // The proposal has to be read before setText replaces it.
            if (proposed)
                *proposed = edit->text();
            dialog->setDirectory(folder);
            edit->setText(name);
            // QFileDialog's own accept is protected; called through QDialog it is public, and the
            // virtual call still reaches the file dialog's version.
            static_cast<QDialog*>(dialog)->accept();
        });
    }
};

TEST_F(SpecTrendsTest, ProposedName) {
    // The frequency is cut, not rounded: 2718.9 gives 2,718, with the thousand separator set in
    // SetUp.
    EXPECT_EQ(GraphWnd_Spec::ProposePhaseTrendFileName(QStringLiteral("Pump 1"), 2718.9),
              QStringLiteral("Pump_1_[phase_on_2,718Hz]"));
    // Dot, colon and minus each become an underscore, while the pair -> gives a single one.
    EXPECT_EQ(GraphWnd_Spec::ProposePhaseTrendFileName(QStringLiteral("A.b:c->d-e"), 5.0),
              QStringLiteral("A_b_c_d_e_[phase_on_5Hz]"));
}

TEST_F(SpecTrendsTest, PhaseTrendFileBytes) {
    const int32_t id = PhaseCell();
    MakeWindow({id});
    auto* cell = dynamic_cast<CDataCellSpecType*>(m_Db->FindCell(id));
    ASSERT_NE(cell, nullptr);
    // 10.9 Hz at 0.5 Hz reads line 21 (phase 210): the records of kinds 1 and 2 that reach it.
    std::vector<MeasValue> entries;
    // The result is a success flag, not a count: it is 1 although two entries are collected.
    ASSERT_EQ(m_Window->CollectPhaseTrend(cell, 10.9, entries), 1);
    ASSERT_EQ(entries.size(), 2u);
    for (const MeasValue& v : entries) {
        double phase = 0;
        GetMeasValueComponent(v, 0, phase);
        EXPECT_EQ(phase, 210.0);
        EXPECT_EQ(v.valueType, 1);
    }
    EXPECT_EQ(entries[0].time, MsToFileTime(At(0.0)));
    EXPECT_EQ(entries[1].time, MsToFileTime(At(120.0)));
    EXPECT_EQ(m_Window->CollectPhaseTrend(nullptr, 10.9, entries), 0);

    m_Window->cursor.SetMode(1);
    m_Window->cursor.SetPosition(10.9, false);
    testsupport::TempFolder dir;
    QString proposed;
    SaveAs(dir.path(), QStringLiteral("phase"), &proposed);
    // Must exist before the export so that its list holds the launch that follows a successful
    // write.
    testsupport::RecordingShellLauncher shell;
    ASSERT_TRUE(m_Window->ExportPhaseTrend());
    EXPECT_EQ(proposed, QStringLiteral("Pump_1_[phase_on_10Hz]"));
    QFile file(dir.file(QStringLiteral("phase.csv")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The whole content is compared byte for byte, so a byte order mark, a bare line feed or a
    // missing last semicolon would fail.
    QByteArray expected = "Date/Time;Phase;\r\n";
    for (double minute : {0.0, 2.0})
        expected += (FormatMsTime(At(60.0 * minute), true) + QStringLiteral(";210;\r\n")).toLatin1();
    EXPECT_EQ(file.readAll().toStdString(), expected.toStdString());
    ASSERT_FALSE(shell.calls.empty());
    EXPECT_TRUE(shell.calls.back().arguments.join(' ').contains(QStringLiteral("phase.csv")));

    // The cursor off: nothing asked, nothing written.
    m_Window->cursor.SetMode(0);
    // No handler is armed here, so a file dialog opening in mode 0 would be left without an
    // answer.
    EXPECT_FALSE(m_Window->ExportPhaseTrend());
}

TEST_F(SpecTrendsTest, ExportThatCannotBeWrittenLeavesNoFile) {
    const int32_t id = PhaseCell();
    MakeWindow({id});
    m_Window->cursor.SetMode(1);
    m_Window->cursor.SetPosition(10.9, false);
    testsupport::TempFolder dir;
    SaveAs(dir.path(), QStringLiteral("cut"));
    testsupport::RecordingShellLauncher shell;
    // Starts as true so that the later check can only pass on the export's own answer.
    bool result = true;
    {
        // The header takes 18 of the 30 bytes, and each of the two rows needs at least 7 for ;210;
        // and the line end, so the limit is hit among the rows. The block ends the limit before
        // anything else is written.
        testsupport::ScopedFileSizeLimit limit(30);
        result = m_Window->ExportPhaseTrend();
    }
    EXPECT_FALSE(result);
    EXPECT_TRUE(shell.calls.empty());
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(SpecTrendsTest, BandTrendRequest) {
    const int32_t id = AddSpecCell(QStringLiteral("Band"), 0, 2, 64);
    MakeWindow({id});
    struct Case {
        int mode;
        double position, spacing;
        bool opens;
        double width;
        int kind;
    };
    // Modes 1 and 2 ask for a single frequency, so the width is 0; modes 3, 4 and 5 take the
    // sideband spacing as the width, unhalved. Only mode 5 gives kind 2. Modes 0 and 6 open
    // nothing, even though mode 6 has both a position and a spacing.
    const Case cases[] = {
        {0, 20.0, 0.0, false, 0, 0},  {1, 20.0, 0.0, true, 0.0, 1}, {2, 20.0, 0.0, true, 0.0, 1},
        {3, 20.0, 5.0, true, 5.0, 1}, {4, 20.0, 5.0, true, 5.0, 1}, {5, 20.0, 7.5, true, 7.5, 2},
        {6, 20.0, 5.0, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        m_Window->cursor.SetMode(c.mode);
        m_Window->cursor.SetPosition(c.position, false);
        m_Window->cursor.SetSidebandSpacing(c.spacing, false);
        TrendCriteria criteria;
        TrendSource source;
        ASSERT_EQ(m_Window->PrepareBandTrend(criteria, source), c.opens);
        if (!c.opens)
            continue;
        EXPECT_EQ(source.cell, m_Window->GetActiveDataCell());
        EXPECT_NEAR(source.bandStart, 20.0, 1e-9);
        EXPECT_NEAR(source.bandWidth, c.width, 1e-9);
        EXPECT_EQ(source.mode, c.kind);
        EXPECT_TRUE(k220::UnitsEqual(source.freqUnit, k220::UnitHz));
        // The display parameters in their order.
        EXPECT_EQ(criteria.detection, 1);
        EXPECT_TRUE(k220::UnitsEqual(criteria.amplUnit, m_Window->GetDisplayUnit()));
        EXPECT_LT(criteria.amplMin, criteria.amplMax);
        EXPECT_EQ(criteria.speedEnabled, 0);
        EXPECT_EQ(criteria.speedMin, 0.0);
        double speed = 25.0;
        // The upper speed is 25 Hz expressed in the user's speed unit, for example 1500 in
        // revolutions per minute. The second condition accepts a user unit that is already Hz,
        // where speed stays 25.
        ASSERT_TRUE(ConvertUnitValue(speed, k220::UnitHz, g_UserGlobalSettings.Speed) ||
                    k220::UnitsEqual(g_UserGlobalSettings.Speed, k220::UnitHz));
        EXPECT_NEAR(criteria.speedMax, speed, 1e-6);
        EXPECT_EQ(criteria.amplDiffEnabled + criteria.speedDiffEnabled + criteria.timeDiffEnabled, 0);
        EXPECT_EQ(criteria.amplDiff + criteria.speedDiff, 0.0);
        EXPECT_EQ(criteria.timeDiff, 1000.0);
        EXPECT_EQ(criteria.dateEnabled, 0);
        // Outside the trend view the date range is left open at both ends.
        EXPECT_EQ(criteria.dateFrom, -DBL_MAX);
        EXPECT_EQ(criteria.dateTo, DBL_MAX);
    }

    // The dialog opens with that request; Cancel answers false.
    m_Window->cursor.SetMode(5);
    TrendSource seenSource;
    bool opened = false;
    modaltest::WhenModal([&](QWidget* modal) {
        auto* dialog = dynamic_cast<CGenTrendDlg*>(modal);
        ASSERT_NE(dialog, nullptr);
        opened = true;
        EXPECT_EQ(dialog->GetCriteria().timeDiff, 1000.0);
        // Called by name through the meta-object, which works whatever access the dialog class
        // gives the slot.
        QMetaObject::invokeMethod(dialog, "reject");
    });
    EXPECT_FALSE(m_Window->ShowBandTrendDialog());
    // Tells a cancelled dialog from a request that was refused before any dialog, as both answer
    // false.
    EXPECT_TRUE(opened);
}

TEST_F(SpecTrendsTest, BandTrendInTheTrendViewTakesTheTrendsRanges) {
    const int32_t id = AddSpecCell(QStringLiteral("Trend"), 0, 3, 64);
    // The callback runs before the window is made and replaces the view type that MakeWindow sets
    // by default.
    MakeWindow({id}, [](GraphView* v) { v->ViewType = GraphWnd_Spec::kViewAmplitudeTrend; });
    ASSERT_EQ(m_Window->GetViewMode(), GraphWnd_Spec::kViewAmplitudeTrend);
    m_Window->cursor.SetMode(1);
    m_Window->cursor.SetPosition(20.0, false);
    TrendCriteria criteria;
    TrendSource source;
    ASSERT_TRUE(m_Window->PrepareBandTrend(criteria, source));
    // The trend's horizontal range, not the open one of the other views.
    EXPECT_EQ(criteria.dateFrom, m_Window->trendScale.GetFrom());
    EXPECT_EQ(criteria.dateTo, m_Window->trendScale.GetMax());
    // Equality with the scale alone would also hold if the scale itself were unbounded.
    EXPECT_GT(criteria.dateFrom, -DBL_MAX);
    // The value range from 0 up.
    EXPECT_EQ(criteria.amplMin, 0.0);
    EXPECT_GT(criteria.amplMax, 0.0);
}

TEST_F(SpecTrendsTest, BandTrendWithoutDataSaysSo) {
    CDataCellSpec* empty = AddSpec(QStringLiteral("Empty"));
    ASSERT_NE(empty, nullptr);
    MakeWindow({empty->GetId()});
    // Mode 1 would open the dialog for a cell with records, so the refusal below comes from the
    // missing data and not from the cursor.
    m_Window->cursor.SetMode(1);
    modaltest::BoxSeen box;
    modaltest::AnswerNextBox(box, nullptr);
    EXPECT_FALSE(m_Window->ShowBandTrendDialog());
    ASSERT_TRUE(box.shown);
    EXPECT_EQ(box.text, QStringLiteral("Data cell does not contain data"));
    EXPECT_EQ(box.caption, QStringLiteral("Info"));
    EXPECT_EQ(box.icon, QMessageBox::Information);
}

} // namespace
