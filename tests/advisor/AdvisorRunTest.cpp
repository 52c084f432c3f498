// The run over real plants: the analysis day of each date mode, the machine limits and remarks
// of the check, the decisions and what the analysis writes, with the pending machines left for
// the next start.
#include "AdvisorPlant.h"

#include "advisor/AdvisorPending.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrPellan.h"

namespace advisortest {
namespace {

// Takes the time by value because EndOfDayMs changes its argument in place, so a caller can pass a
// temporary such as At(9).
double EndOf(double ms) {
    EndOfDayMs(ms);
    return ms;
}

// Adds an empty machine "Fan" to the plant and starts each test without pending machines. Tests
// that need other machines add their own beside it.
class AdvisorRunTest : public AdvisorPlantTest {
protected:
    // The base SetUp has to run first: it opens the database and finds the root that AddMachine
    // hangs the machine on. The pending list is kept by database name, and each test's plant has
    // the same name, so a list left by an earlier test is cleared here.
    void SetUp() override {
        AdvisorPlantTest::SetUp();
        ctx.settings.loglevel = 1;
        AdvisorPending::Clear(m_Db->GetName());
        m_Machine = AddMachine(QStringLiteral("Fan"));
    }
    // A point with full limits, a velocity and an acceleration cell, readings on day 8 and 10
    // and reference spectra, so that the check has nothing to remark.
    CBranch* ReadyPoint(CBranch* machine, const QString& name, float amplitude = 0.5f) {
        CBranch* p = AddPoint(machine, name);
        SetLimits(p, 2.8, 7.1, 1.0, 2.0);
        std::vector<float> lines(1600, 0.02f);
        for (int k = 1; k <= 3; ++k)
            lines[size_t(25 * k)] = amplitude / float(k);
        // Both cells get the same lines, read at 09:00 on day 8 and day 10, with a reference from
        // day 1. The 25.0 is the speed in all three calls, though StoreReference takes speed
        // before step and Store takes it after.
        for (CDataCellSpec* c : {Vel(p), Acc(p)}) {
            Store(c, At(9, 8), lines, 1.0, 25.0);
            Store(c, At(9), lines, 1.0, 25.0);
            StoreReference(c, At(3, 1), std::vector<float>(lines.begin(), lines.end()), 25.0);
        }
        return p;
    }
    // The arguments are in the opposite order to At: Day(10, 8) is 08:00 on day 10, while At(10,
    // 8) is 10:00 on day 8.
    SYSTEMTIME Day(int day, int hour = 0) { return MsToSystemTime(At(hour, day)); }
    CBranch* m_Machine = nullptr;
};

// Readings exist at 09:00 on day 8 and day 10. Whichever mode picks the day, the analysis time is
// the end of that day, not the time of the reading or of the chosen date.
TEST_F(AdvisorRunTest, DateModesFixTheAnalysisDay) {
    CBranch* p = ReadyPoint(m_Machine, QStringLiteral("P1"));
    (void)p;
    struct Case {
        const char* name;
        int mode;
        SYSTEMTIME date;
        int expectCode; // 0 no data
        double expectTime;
    };
    SYSTEMTIME y2000{};
    y2000.wYear = 2000;
    y2000.wMonth = 1;
    y2000.wDay = 1;
    SYSTEMTIME early{};
    early.wYear = 2020;
    early.wMonth = 3;
    early.wDay = 4;
    // Day(9) is midnight, so mode 1 goes back to the reading of day 8. With no record before the
    // date it falls to the end of 1 January 2000 and still reports ready. Mode 2 minds the hour:
    // 10:00 finds the 09:00 reading of day 10, 08:00 finds nothing, although a reading follows an
    // hour later.
    const std::vector<Case> cases = {
        {"last reading", 0, {}, kCheckReady, EndOf(At(9))},
        {"before a date between the readings", 1, Day(9), kCheckReady, EndOf(At(9, 8))},
        {"before a date before every record", 1, early, kCheckReady, EndOf(SystemTimeToMs(y2000))},
        {"exact date after the day's reading", 2, Day(10, 10), kCheckReady, At(10) + 0},
        {"exact date before the day's reading", 2, Day(10, 8), kCheckNoData, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ctx.dateChoice.mode = c.mode;
        ctx.dateChoice.date = c.date;
        // The context is shared by all cases, and the report below is compared as a whole, so
        // texts of the case before must go.
        ctx.texts.clear();
        int code = -1;
        auto m = Checked(m_Machine, &code);
        EXPECT_EQ(code, c.expectCode) << ctx.Report().toStdString();
        // For an exact date the table's time is not compared: the chosen 10:00 must also be moved
        // to the end of day 10.
        if (c.mode == 2 && c.expectCode != kCheckNoData) {
            EXPECT_DOUBLE_EQ(m->analysisTime, EndOf(At(10)));
        } else if (c.expectCode != kCheckNoData) {
            EXPECT_DOUBLE_EQ(m->analysisTime, c.expectTime);
        }
        if (c.expectCode == kCheckNoData) {
            EXPECT_EQ(ctx.Report(),
                      QStringLiteral("\r\n") + g_strPellan.MachineName + QStringLiteral(": Fan\r\n") +
                          g_strPellan.NoDataWereFoundMachineWontBeAnalysed + QStringLiteral("\r\n"));
            EXPECT_TRUE(m->points.empty());
        }
        // Only the 2020 case gets here. The check let the machine through, so it is the analysis
        // that has to report that no data lies before the day.
        if (c.date.wYear == 2020) {
            ctx.texts.clear();
            bool hint = false;
            AnalyseMachineData(*m, ctx, hint);
            EXPECT_TRUE(ctx.Report().contains(g_strPellan.NoDataWereFoundMachineWontBeAnalysed));
        }
    }
}

TEST_F(AdvisorRunTest, LimitsOfTheMachineComeFromItsPoints) {
    struct PointLimits {
        double velW, velD, accW, accD;
    };
    struct Case {
        const char* name;
        std::vector<PointLimits> points;
        int expectCode;
        bool expectWarningLine;
        // Filled by the limits lambda below; its other fields keep their defaults and are not
        // looked at.
        AdvisorCheckResult expectMachine; // only the four limits are compared
        std::vector<PointLimits> expectPoints;
    };
    auto limits = [](double velW, double velD, double accW, double accD) {
        AdvisorCheckResult r;
        r.velWarning = velW;
        r.velDanger = velD;
        r.accWarning = accW;
        r.accDanger = accD;
        return r;
    };
    // Equal dangers of 7 keep the first point's warning of 2, not 3. The line about high limits
    // needs danger strictly above 5 x warning: 5 against 1 passes, 5.01 does not. In the fourth
    // case 9 is within 5 x 2, but 6 against 0 is not; that point loses its own 6 and 1.5 and gets
    // 2/9 and 1/2. Without any limits, 2.8/4.5 and 1/2 stand in for the machine and both points.
    const std::vector<Case> cases = {
        {"equal velocity danger: the first point",
         {{2, 7, 1, 2}, {3, 7, 1, 2}},
         kCheckReady,
         false,
         limits(2, 7, 1, 2),
         {{2, 7, 1, 2}, {3, 7, 1, 2}}},
        {"danger exactly 5 x warning",
         {{1, 5, 1, 5}},
         kCheckReady,
         false,
         limits(1, 5, 1, 5),
         {{1, 5, 1, 5}}},
        {"danger above 5 x warning",
         {{1, 5.01, 1, 2}},
         kCheckRemarks,
         true,
         limits(1, 5.01, 1, 2),
         {{1, 5.01, 1, 2}}},
        // A danger limit above 5 x a warning of 0 is also too high.
        {"a danger limit without warning takes the machine's",
         {{2, 9, 1, 2}, {0, 6, 0, 1.5}},
         kCheckRemarks,
         true,
         limits(2, 9, 1, 2),
         {{2, 9, 1, 2}, {2, 9, 1, 2}}},
        {"no limits at all",
         {{0, 0, 0, 0}, {0, 0, 0, 0}},
         kCheckLimitsMissing,
         false,
         limits(2.8, 4.5, 1, 2),
         {{2.8, 4.5, 1, 2}, {2.8, 4.5, 1, 2}}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new machine for each case, since points of earlier cases stay in the tree and would
        // take part in the machine's limits. The number in its name is looked for in the report
        // below.
        CBranch* machine = AddMachine(QStringLiteral("M%1").arg(++n));
        int i = 0;
        for (const PointLimits& l : c.points) {
            CBranch* p = ReadyPoint(machine, QStringLiteral("P%1").arg(++i));
            // Replaces the full limits that ReadyPoint has set. A pair of zeros also switches that
            // kind of limit off.
            SetLimits(p, l.velW, l.velD, l.accW, l.accD);
        }
        ctx.texts.clear();
        // Checked() is not used here because it drops the AdvisorCheckResult, which carries the
        // machine limits compared below.
        auto m = std::make_unique<AdvisorMachine>();
        m->machine = machine;
        AdvisorCheckResult result;
        const int code = CheckMachine(*m, ctx, result);
        const QString report = ctx.Report();
        EXPECT_EQ(code, c.expectCode) << report.toStdString();
        EXPECT_EQ(report.contains(g_strPellan.LimitsWarning + QStringLiteral("\r\n")), c.expectWarningLine);
        EXPECT_EQ(result.velWarning, c.expectMachine.velWarning);
        EXPECT_EQ(result.velDanger, c.expectMachine.velDanger);
        EXPECT_EQ(result.accWarning, c.expectMachine.accWarning);
        EXPECT_EQ(result.accDanger, c.expectMachine.accDanger);
        // Stops the test on a different number of points, as the loop indexes both lists with the
        // same k.
        ASSERT_EQ(m->points.size(), c.expectPoints.size());
        for (size_t k = 0; k < m->points.size(); ++k) {
            EXPECT_EQ(m->points[k].velWarning, c.expectPoints[k].velW);
            EXPECT_EQ(m->points[k].velDanger, c.expectPoints[k].velD);
            EXPECT_EQ(m->points[k].accWarning, c.expectPoints[k].accW);
            EXPECT_EQ(m->points[k].accDanger, c.expectPoints[k].accD);
        }
        if (c.expectCode == kCheckLimitsMissing) {
            EXPECT_TRUE(
                report.contains(QStringLiteral(": M%1\r\n").arg(n) + g_strPellan.NoLimitsWereDefined2))
                << report.toStdString();
        }
    }
}

TEST_F(AdvisorRunTest, RemarksNameEveryPointOfTheirSet) {
    // P1: a short velocity spectrum only: short velocity, no acceleration, no reference.
    // P2: the same, with an undefined direction.
    for (const char* dir : {"radial", "undef"}) {
        // The directions are compared as std::string because == on two const char pointers would
        // compare addresses.
        CBranch* p =
            AddPoint(m_Machine, QString::fromLatin1(std::string(dir) == "radial" ? "P1" : "P2"), dir);
        SetLimits(p, 2.8, 7.1, 1.0, 2.0);
        // The range of 500 is half of what Vel() gives by default and is what makes the spectrum
        // too short. No acceleration cell and no reference are stored, which brings the other two
        // remarks.
        Store(Vel(p, QStringLiteral("V"), 500), At(9), Lines(64));
    }
    // The replacement text has no {pointlist} mark, so the points must appear in brackets behind
    // it. The text is global: it is put back right after the check, before anything is compared,
    // so that later tests see the original.
    const QString kept = g_strPellan.VelSpecRequirementsWereNotMet2;
    g_strPellan.VelSpecRequirementsWereNotMet2 = QStringLiteral("Short velocity spectra");
    int code = -1;
    auto m = Checked(m_Machine, &code);
    g_strPellan.VelSpecRequirementsWereNotMet2 = kept;
    EXPECT_EQ(code, kCheckRemarks);
    // Order matters, as the whole report is compared: direction, reference, acceleration,
    // velocity, with one line end between remarks. Only P2 is listed for the direction; the other
    // sets name both points.
    const QString remarks = QString(g_strPellan.DirectionNotDefinedAdvise2)
                                .replace(QStringLiteral("{pointlist}"), QStringLiteral("P2")) +
                            QStringLiteral("\r\n") +
                            QString(g_strPellan.ReferenceSpectrumWasNotDefinedUsingOldOne2)
                                .replace(QStringLiteral("{pointlist}"), QStringLiteral("P1, P2")) +
                            QStringLiteral("\r\n") +
                            QString(g_strPellan.NoAccSpecFoundBearingAnalysisNotAvailable2)
                                .replace(QStringLiteral("{pointlist}"), QStringLiteral("P1, P2")) +
                            QStringLiteral("\r\nShort velocity spectra(P1, P2)");
    EXPECT_EQ(ctx.Report().toStdString(), (QStringLiteral("\r\n") + g_strPellan.MachineName +
                                           QStringLiteral(": Fan\r\n") + remarks + QStringLiteral("\r\n"))
                                              .toStdString());
}

// One row of the decision table: which machine is run, the scripted answer, and what must be seen
// afterwards in the requests, the pending list and missingLimits.
struct DecisionCase {
    const char* name;
    bool limitsMissing;
    int decision;
    bool analyses;
    bool endsDialog;
    bool keepsPending;
    bool keepsMissing;
};

TEST_F(AdvisorRunTest, DecisionsChooseBetweenAnalysisAndTheEnd) {
    // Close differs by state: after remarks it requests the end of the dialog, with limits missing
    // it does not, and both leave the machine pending. Edit requests the end too and is the one
    // answer that hands the machine over in missingLimits.
    const std::vector<DecisionCase> cases = {
        {"remarks, Continue", false, kDecisionContinue, true, false, false, false},
        {"remarks, Close", false, kDecisionClose, false, true, true, false},
        {"limits missing, Continue", true, kDecisionContinue, true, false, false, false},
        {"limits missing, Close", true, kDecisionClose, false, false, true, false},
        {"limits missing, Edit", true, kDecisionEdit, false, true, true, true},
    };
    CBranch* withRemarks = AddMachine(QStringLiteral("Remarks"));
    CBranch* p = ReadyPoint(withRemarks, QStringLiteral("P1"));
    SetLimits(p, 1, 9, 1, 2); // danger too high: a remark
    CBranch* noLimits = AddMachine(QStringLiteral("NoLimits"));
    SetLimits(ReadyPoint(noLimits, QStringLiteral("P1")), 0, 0, 0, 0);
    // Both machines and the pending list outlive a row. The second row leaves "Remarks" pending,
    // for example, and the third must still end with an empty list.
    for (const DecisionCase& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingContext run;
        run.db = m_Db.get();
        run.settings.loglevel = 1;
        CBranch* machine = c.limitsMissing ? noLimits : withRemarks;
        run.machines = {machine};
        // One answer is enough for each run; a further wait would be answered with Close by the
        // empty script.
        run.decisions = {c.decision};
        RunAdvisor(run);
        const QStringList& r = run.requests;
        // The report is cleared when the analysis begins, so this request tells whether it was
        // reached. Control 6 is shown only when limits are missing.
        EXPECT_EQ(r.contains(QStringLiteral("clear")), c.analyses) << r.join(' ').toStdString();
        EXPECT_EQ(r.contains(QStringLiteral("end")), c.endsDialog);
        EXPECT_EQ(r.contains(QStringLiteral("show 6 1")), c.limitsMissing);
        EXPECT_TRUE(r.contains(QStringLiteral("text 2 ") + g_strCommon.Cancel));
        EXPECT_TRUE(r.contains(QStringLiteral("text 1 ") + g_strPellan.Continue));
        const std::vector<int32_t> pending = AdvisorPending::Get(m_Db->GetName());
        EXPECT_EQ(pending, c.keepsPending ? std::vector<int32_t>{machine->GetId()} : std::vector<int32_t>{});
        EXPECT_EQ(run.missingLimits,
                  c.keepsMissing ? std::vector<I_DB_TreeItem*>{machine} : std::vector<I_DB_TreeItem*>{});
        if (c.analyses) {
            EXPECT_TRUE(
                run.ReportAfterClear().startsWith(g_strPellan.Advisor_Analysis + QStringLiteral("\r\n\r\n")));
            // The analysis must end by hiding control 1 and leaving control 2 enabled, its text
            // changed from Cancel to Close.
            EXPECT_EQ(r.mid(r.size() - 4), QStringList({"busy 0", "show 1 0", "enable 2 1",
                                                        QStringLiteral("text 2 ") + g_strPellan.Close}));
        }
    }
}

// A machine without points. The complete request list is compared, so order counts: control 1 is
// enabled and then hidden before the wait. The script is empty, so the wait returns Close; no
// "end" follows and the machine stays pending.
TEST_F(AdvisorRunTest, NothingToAnalyseOffersOnlyClose) {
    RecordingContext run;
    run.db = m_Db.get();
    run.machines = {AddMachine(QStringLiteral("Empty"))};
    RunAdvisor(run);
    EXPECT_EQ(
        run.requests,
        QStringList({"busy 1", "enable 1 0", "enable 2 0", "show 6 0", "busy 0", "enable 1 1", "enable 2 1",
                     QStringLiteral("text 2 ") + g_strCommon.Cancel, "show 1 0", "wait"}));
    EXPECT_TRUE(run.Report().startsWith(g_strPellan.Advisor_CheckingParameters + QStringLiteral("\r\n\r\n")));
    EXPECT_EQ(AdvisorPending::Get(m_Db->GetName()), std::vector<int32_t>{run.machines[0]->GetId()});
}

// The quiet machine peaks at 0.2, well under its limits; the loud one at 40, far above the danger
// limits of 7.1 and 2.0. Neither has anything to remark, so the run must go on to the analysis
// without waiting for a decision.
TEST_F(AdvisorRunTest, AnalysisWritesEveryMachineAndTheHint) {
    ReadyPoint(m_Machine, QStringLiteral("P1"), 0.2f);
    CBranch* loud = AddMachine(QStringLiteral("Loud"));
    ReadyPoint(loud, QStringLiteral("P1"), 40.f);
    RecordingContext run;
    run.db = m_Db.get();
    run.machines = {m_Machine, loud};
    RunAdvisor(run);
    EXPECT_FALSE(run.requests.contains(QStringLiteral("wait"))) << run.requests.join(' ').toStdString();
    const QStringList after = run.texts.mid(run.cleared);
    // Six is the least that fits: the heading, two line ends for each of the two machines, and the
    // hint.
    ASSERT_GE(after.size(), 6);
    EXPECT_EQ(after.front(), g_strPellan.Advisor_Analysis + QStringLiteral("\r\n"));
    // Each machine: its empty line, its report, one line end.
    EXPECT_EQ(after.count(QStringLiteral("\r\n")), 4) << after.join('|').toStdString();
    // The hint comes once, after the last machine, not behind the report of the loud one.
    EXPECT_EQ(after.back(), QStringLiteral("\r\n") + g_strPellan.UsePellanAIAdvise + QStringLiteral("\r\n"));
    EXPECT_TRUE(AdvisorPending::Get(m_Db->GetName()).empty());
}

// The missing limits force a wait, and closing starts during it. The context looks at closing
// after the callback, so the run gets Close although Continue is queued, and must neither clear
// the report nor ask for a speed.
TEST_F(AdvisorRunTest, ClosingStopsTheRunBeforeTheNextMachine) {
    CBranch* p = ReadyPoint(m_Machine, QStringLiteral("P1"));
    SetLimits(p, 0, 0, 0, 0);
    RecordingContext run;
    run.db = m_Db.get();
    run.machines = {m_Machine};
    run.decisions = {kDecisionContinue};
    run.onDecision = [&run] { run.StartClosing(); };
    RunAdvisor(run);
    EXPECT_FALSE(run.requests.contains(QStringLiteral("clear")));
    EXPECT_TRUE(run.speedRequests.empty());
}

} // namespace
} // namespace advisortest
