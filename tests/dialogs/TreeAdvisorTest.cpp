// The Advisor tab of the tree-item dialog: the velocity and acceleration limit pairs of the
// edited branches, merged, checked on OK and written back; the types it offers and how they
// follow the Machine box and the ISO page.
#include "tests/dialogs/TreeIsoTestSupport.h"

#include "core/PhysicalUnitUtils.h"
#include "core/ValueText.h"
#include "core/texts/StrTreeDlg.h"
#include "model/alarms/LimitThresholds.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/TreePaths.h"

#include <cfloat>

using namespace isotest;

namespace {

// The tests set limit pairs by type code and read the stored fields back through P. For velocity 0
// is Undefined, 1 User, 2 ISO 20816 with its pair stored, and 3 takes the pair from elsewhere:
// from the machine above, or on a machine from its own ISO group. Acceleration has a shorter list,
// where 1 is User and 2 already means Inherited, so a code must not be carried over from one to
// the other.
class TreeAdvisorTest : public IsoPagesFixture {
protected:
    void SetVel(const char* name, int32_t type, double warning, double danger) {
        Edit(name, [&](CBranch* b) { b->SetAdvVelLimits(type, warning, danger); });
    }
    void SetAcc(const char* name, int32_t type, double warning, double danger) {
        Edit(name, [&](CBranch* b) { b->SetAdvAccLimits(type, warning, danger); });
    }
    XmlTreeParams& P(const char* name) { return Params(name); }
};

// Brings the Advisor tab to the front and then takes its grid. Tests that read the page while its
// tab is behind another, or not shown, go to GetAdvisorPage directly.
CPropertyGridMultiColCtrl* AdvisorGrid(CTreeDlg& dlg) {
    ShowTab(dlg, QStringLiteral("Advisor"));
    return dlg.GetAdvisorPage()->GetGrid();
}

TEST_F(TreeAdvisorTest, DifferentVelocityTypesShowVariousAndKeepEachType) {
    // One point with its own pair and one that inherits, so the types differ and there is no
    // common pair to show.
    SetVel("P1", 1, 2, 4);
    SetVel("P2", 3, 0, 0);
    QString type;
    // Start as true, the opposite of what is expected, so the checks fail if the drive never gets
    // to read the rows.
    bool warningRow = true, dangerRow = true;
    QStringList options;
    Run({B("P1"), B("P2")}, 0, [&](CTreeDlg& dlg) {
        CPropertyGridMultiColCtrl* grid = AdvisorGrid(dlg);
        type = Shown(grid, "PROPTYPEVEL");
        // "Various" stands in the list because the types differ. ISO 20816 is not offered to these
        // two points.
        options = OptionTexts(grid, "PROPTYPEVEL");
        warningRow = RowEnabled(grid, "VEL_W");
        dangerRow = RowEnabled(grid, "VEL_D");
        SavePicture(&dlg, QStringLiteral("tree-advisor"), true);
        PressOk(dlg);
    });
    EXPECT_EQ(type, QStringLiteral("Various"));
    EXPECT_EQ(options, QStringList({"Undefined", "User", "Inherited", "Various"}));
    EXPECT_FALSE(warningRow);
    EXPECT_FALSE(dangerRow);
    Reopen();
    // The merged "Various" is no type of its own: OK leaves 1 and 3 where they were, and the first
    // point's warning of 2 with them.
    EXPECT_EQ(P("P1").AdvVelLims, 1);
    EXPECT_EQ(P("P2").AdvVelLims, 3);
    EXPECT_DOUBLE_EQ(P("P1").AdvVel_W, 2);
}

TEST_F(TreeAdvisorTest, DifferentWarningsShowVariousAndOkWritesOnlyTheCommonDanger) {
    // Same type and same danger, different warnings: just the warning row has nothing common to
    // show.
    SetVel("Fan", 1, 2.8, 9);
    SetVel("Pump", 1, 4.5, 9);
    QString warning, danger;
    bool warningRow = false;
    const int result = Run({B("Fan"), B("Pump")}, 0, [&](CTreeDlg& dlg) {
        CPropertyGridMultiColCtrl* grid = AdvisorGrid(dlg);
        warning = Shown(grid, "VEL_W");
        danger = Shown(grid, "VEL_D");
        warningRow = RowEnabled(grid, "VEL_W");
        // 12 lies above both hidden warnings, 2.8 and 4.5, so the pair of either machine stays in
        // order.
        ASSERT_TRUE(TypeText(grid, "VEL_D", "12"));
        PressOk(dlg);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(warning, QStringLiteral("Various"));
    EXPECT_EQ(danger, QStringLiteral("9"));
    // Differing values leave the row open for typing, whereas differing types close it.
    EXPECT_TRUE(warningRow);
    Reopen();
    // The row that still said "Various" is skipped on writing, so the machines keep their own
    // warnings while both take the new danger.
    EXPECT_DOUBLE_EQ(P("Fan").AdvVel_W, 2.8);
    EXPECT_DOUBLE_EQ(P("Pump").AdvVel_W, 4.5);
    EXPECT_DOUBLE_EQ(P("Fan").AdvVel_D, 12);
    EXPECT_DOUBLE_EQ(P("Pump").AdvVel_D, 12);
}

TEST_F(TreeAdvisorTest, OkChecksTheUserPairBeforeAnythingIsApplied) {
    struct Case {
        const char* warning;
        const char* danger;
        bool accepted;
        QString message; // the sentence after the label
    };
    // The sentence names the permitted range of the warning, 0.001 to 10000, with numbers
    // formatted at precision 10.
    const QString range =
        FormatString(g_strCommon.ValidValueRange_Fmt, FormatValueText(0.001, 10), FormatValueText(10000, 10));
    // Both ends of the range are accepted: 0.001 and 10000 pass, 0.0005 and 10000.5 do not. The
    // upper end holds for the warning; a danger of 20000 goes through. For 5 / 5 the message
    // starts at 5, as the danger has to lie above the warning. "--" means no value, and a pair
    // with one such side is not compared.
    const Case cases[] = {
        {"--", "5", true, {}},
        {"0.0005", "20000", false, range},
        {"10000.5", "20000", false, range},
        {"0.001", "20000", true, {}},
        {"10000", "20000", true, {}},
        {"5", "5", false,
         FormatString(g_strCommon.ValidValueRange_Fmt, QStringLiteral("5"), FormatValueText(10000, 10))},
        {"5", "--", true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.warning << " / " << c.danger);
        Reopen();
        // A known pair of 1 and 2 before each case, so a refused one can be told by the warning
        // still being 1.
        SetVel("Fan", 1, 1, 2);
        BoxSeen box;
        QString current;
        const int result = Run({B("Fan")}, 0, [&](CTreeDlg& dlg) {
            CPropertyGridMultiColCtrl* grid = AdvisorGrid(dlg);
            ASSERT_TRUE(TypeText(grid, "VEL_D", QString::fromLatin1(c.danger)));
            ASSERT_TRUE(TypeText(grid, "VEL_W", QString::fromLatin1(c.warning)));
            // Leaves the Advisor tab on purpose: a refusal has to bring it back to the front,
            // which could not be seen if it had stayed there.
            ShowTab(dlg, QStringLiteral("Other"));
            // Arranged before OK, because the box would otherwise block with no one to answer it.
            modaltest::AnswerNextBox(box, &dlg);
            PressOk(dlg);
            QTest::qWait(30);
            current = dlg.GetTabCtrl()->GetCurrentPageTitle();
            // After a refusal the dialog is still open and has to be cancelled, which is why those
            // cases end with IDCANCEL. An accepted OK has closed it already.
            if (dlg.isVisible())
                PressCancel(dlg);
        });
        EXPECT_EQ(result, c.accepted ? IDOK : IDCANCEL);
        EXPECT_EQ(box.shown, !c.accepted);
        if (!c.accepted) {
            // The text is the label of the row at fault, a line break and a blank, then the
            // sentence; only the part after the label is compared here.
            EXPECT_TRUE(box.text.endsWith(QStringLiteral("\r\n ") + c.message)) << box.text.toStdString();
            EXPECT_EQ(box.caption, QStringLiteral("Advisor"));
            EXPECT_EQ(box.icon, QMessageBox::Critical);
            EXPECT_EQ(current, QStringLiteral("Advisor"));
        }
        Reopen();
        double warning = 0;
        // The typed text is turned into a number by the advisor's own parser, so for "--" the
        // check expects whatever value stands for none.
        ParseAdvisorValue(QString::fromLatin1(c.warning), warning);
        EXPECT_DOUBLE_EQ(P("Fan").AdvVel_W, c.accepted ? warning : 1.0);
    }
}

TEST_F(TreeAdvisorTest, LettersInAValueRowAreRefusedAndThePreviousValueReturns) {
    SetVel("Fan", 1, 3, 6);
    BoxSeen box;
    QString after;
    Run({B("Fan")}, 0, [&](CTreeDlg& dlg) {
        CPropertyGridMultiColCtrl* grid = AdvisorGrid(dlg);
        // The complaint comes while the value is being entered and not at OK, so the answer is
        // arranged before the typing.
        modaltest::AnswerNextBox(box, &dlg);
        ASSERT_TRUE(TypeText(grid, "VEL_W", "abc"));
        QTest::qWait(30);
        after = Shown(grid, "VEL_W");
        PressCancel(dlg);
    });
    EXPECT_TRUE(box.shown);
    EXPECT_EQ(box.text, QStringLiteral("Invalid value 'abc'"));
    EXPECT_EQ(box.caption, QStringLiteral("Error"));
    // The row goes back to the 3 it had, so the letters do not stay behind for OK to find.
    EXPECT_EQ(after, QStringLiteral("3"));
}

TEST_F(TreeAdvisorTest, InchesPerSecondAreShownAndMillimetresWritten) {
    // Changes the display unit alone; the pair below is still given, and stored, in mm/s.
    g_UserGlobalSettings.Velocity = k220::UnitIps;
    SetVel("Fan", 1, 4.5, 9);
    SetIso("Fan", 3, 3);
    QString warning, label, isoWarning;
    Run({B("Fan")}, 0, [&](CTreeDlg& dlg) {
        CPropertyGridMultiColCtrl* grid = AdvisorGrid(dlg);
        warning = Shown(grid, "VEL_W");
        // The label is a static row of its own, found by name, and carries the unit text behind
        // the words.
        label = dynamic_cast<CStaticProperty*>(grid->FindItemByName("velW"))->m_text;
        PressOk(dlg);
    });
    double ips = 4.5;
    ConvertUnitValue(ips, k220::UnitMmPerS, k220::UnitIps);
    EXPECT_EQ(warning, FormatValueText(ips, 3));
    EXPECT_EQ(label, QStringLiteral("Velocity Warning ") + UnitToText(k220::UnitIps));
    Reopen();
    // 4.5 mm/s is about 0.17717 ips and is shown with three digits. Writing back the shown 0.177
    // would give 4.4958, so the narrow tolerance proves that OK does not store the rounded text.
    EXPECT_NEAR(P("Fan").AdvVel_W, 4.5, 1e-9);
    // The computed ISO pair in ips too: 2.3 mm/s.
    SetVel("Fan", 3, 0, 0);
    Run({B("Fan")}, 0, [&](CTreeDlg& dlg) {
        isoWarning = Shown(AdvisorGrid(dlg), "VEL_W");
        PressCancel(dlg);
    });
    // Type 3 on a machine with an ISO group: the pair is computed in mm/s and then converted for
    // display, 2.3 becoming about 0.0906 ips.
    double isoIps = 2.3;
    ConvertUnitValue(isoIps, k220::UnitMmPerS, k220::UnitIps);
    EXPECT_EQ(isoWarning, FormatValueText(isoIps, 3));
}

TEST_F(TreeAdvisorTest, InheritedIsOfferedOnlyWithAMachineAmongTheAncestors) {
    struct Case {
        std::vector<const char*> items;
        bool inherited;
    };
    // The machine must be above the item, so Fan, a machine itself, does not qualify. One item
    // without such an ancestor is enough to withdraw the choice for the whole selection, as Fan
    // together with P1 shows.
    const Case cases[] = {
        {{"P1"}, true}, {{"Deep", "Q1"}, true}, {{"Fan"}, false}, {{"Fan", "P1"}, false}, {{"Hall"}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.items.front());
        std::vector<CBranch*> items;
        for (const char* name : c.items)
            items.push_back(B(name));
        QStringList velocity, acceleration;
        Run(items, 0, [&](CTreeDlg& dlg) {
            // Taken from the page without showing its tab, since the tab is not there for a plain
            // branch such as Hall.
            CPropertyGridMultiColCtrl* grid = dlg.GetAdvisorPage()->GetGrid();
            velocity = OptionTexts(grid, "PROPTYPEVEL");
            acceleration = OptionTexts(grid, "PROPTYPEACC");
            PressCancel(dlg);
        });
        EXPECT_EQ(velocity.contains(QStringLiteral("Inherited")), c.inherited);
        EXPECT_EQ(acceleration.contains(QStringLiteral("Inherited")), c.inherited);
    }
}

TEST_F(TreeAdvisorTest, AnInheritedBranchShowsItsAncestorsPairOrDashes) {
    SetVel("P1", 3, 0, 0);
    SetAcc("P1", 2, 0, 0);
    for (bool fanHasPair : {true, false}) {
        SCOPED_TRACE(fanHasPair);
        // In the second round the machine has type 0 while 3 and 6 are still passed in. The type
        // decides, so the point below must show dashes and not these leftovers.
        SetVel("Fan", fanHasPair ? 1 : 0, 3, 6);
        SetAcc("Fan", 1, 0.5, 0.75);
        // Site gets no pair either, so there is none further up to stand in for the machine's.
        SetVel("Site", 0, 0, 0);
        QString type, warning, danger, accWarning;
        Run({B("P1")}, 0, [&](CTreeDlg& dlg) {
            CPropertyGridMultiColCtrl* grid = AdvisorGrid(dlg);
            type = Shown(grid, "PROPTYPEVEL");
            warning = Shown(grid, "VEL_W");
            danger = Shown(grid, "VEL_D");
            accWarning = Shown(grid, "ACC_W");
            PressCancel(dlg);
        });
        EXPECT_EQ(type, QStringLiteral("Inherited"));
        EXPECT_EQ(warning, fanHasPair ? QStringLiteral("3") : QStringLiteral("--"));
        EXPECT_EQ(danger, fanHasPair ? QStringLiteral("6") : QStringLiteral("--"));
        // Velocity and acceleration are inherited separately: the 0.5 shows in both rounds, also
        // when there is no velocity pair to take over.
        EXPECT_EQ(accWarning, QStringLiteral("0.5"));
    }
}

TEST_F(TreeAdvisorTest, TheMachineBoxTurnsInheritedAndIsoTypes) {
    // Checked on a plain branch: Inherited velocity becomes Undefined, Inherited acceleration
    // User 1 g / 2 g.
    SetVel("Hall", 3, 0, 0);
    // DBL_MAX on both sides means no pair is stored, so the 1 and 2 expected below cannot come
    // from here.
    SetAcc("Hall", 2, DBL_MAX, DBL_MAX);
    QString vel, acc, accW, accD;
    bool shown = false;
    Run({B("Hall")}, 0, [&](CTreeDlg& dlg) {
        // Makes Hall a machine. It has no machine above it, so neither type can go on inheriting.
        dlg.OnMachineClicked();
        sensortest::Settle();
        CPropertyGridMultiColCtrl* grid = AdvisorGrid(dlg);
        // The Advisor tab has to appear with the switch; the page is then read like that of any
        // other machine.
        shown = TabTitles(dlg).contains(QStringLiteral("Advisor"));
        vel = Shown(grid, "PROPTYPEVEL");
        acc = Shown(grid, "PROPTYPEACC");
        accW = Shown(grid, "ACC_W");
        accD = Shown(grid, "ACC_D");
        PressOk(dlg);
    });
    EXPECT_TRUE(shown);
    EXPECT_EQ(vel, QStringLiteral("Undefined"));
    EXPECT_EQ(acc, QStringLiteral("User"));
    EXPECT_EQ(accW, QStringLiteral("1"));
    EXPECT_EQ(accD, QStringLiteral("2"));
    Reopen();
    // The replacement types are stored by OK, and the User pair of 1 and 2 with them.
    EXPECT_EQ(P("Hall").AdvVelLims, 0);
    EXPECT_EQ(P("Hall").AdvAccLims, 1);
    EXPECT_DOUBLE_EQ(P("Hall").AdvAcc_D, 2);
    // Unchecked on a machine: ISO 20816 becomes Undefined.
    SetIso("Pump", 4, 3);
    // Type 2 needs the ISO group of a machine; once Pump is no longer one, the type has nothing to
    // rest on.
    SetVel("Pump", 2, 0, 0);
    QString before, after;
    Run({B("Pump")}, 0, [&](CTreeDlg& dlg) {
        CPropertyGridMultiColCtrl* grid = AdvisorGrid(dlg);
        before = Shown(grid, "PROPTYPEVEL");
        dlg.OnMachineClicked();
        // The grid is fetched again after the switch instead of using the pointer from before it.
        after = Shown(dlg.GetAdvisorPage()->GetGrid(), "PROPTYPEVEL");
        PressCancel(dlg);
    });
    EXPECT_EQ(before, QStringLiteral("ISO 20816"));
    EXPECT_EQ(after, QStringLiteral("Undefined"));
}

TEST_F(TreeAdvisorTest, NewBranchesGetInheritedBelowAMachineAndDefaultsElsewhere) {
    struct Case {
        const char* parent;
        int32_t vel, acc;
        double accW, accD;
    };
    // Below Fan both types inherit (3 and 2) and the acceleration pair stays 0. Below Hall there
    // is no machine, so velocity is Undefined and acceleration is User with 1 and 2.
    const Case cases[] = {{"Fan", 3, 2, 0, 0}, {"Hall", 0, 1, 1, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parent);
        auto* fresh = new CBranch(m_Db.get(), B(c.parent), BRANCH_GENERAL);
        fresh->SetName(QStringLiteral("Fresh"));
        // Put under its parent before the dialog opens, because the defaults depend on the
        // ancestors.
        B(c.parent)->InsertChildSorted(fresh);
        QString vel, acc;
        Run({fresh}, 0, [&](CTreeDlg& dlg) {
            CPropertyGridMultiColCtrl* grid = dlg.GetAdvisorPage()->GetGrid();
            vel = Shown(grid, "PROPTYPEVEL");
            acc = Shown(grid, "PROPTYPEACC");
            PressCancel(dlg);
        });
        // The type rows have no text for such a branch, so the defaults are checked in its
        // parameters instead.
        EXPECT_EQ(vel, QString());
        EXPECT_EQ(acc, QString());
        XmlTreeParams& p = *fresh->GetParams();
        // The dialog was cancelled, yet the defaults are there: they do not wait for OK.
        EXPECT_EQ(p.AdvVelLims, c.vel);
        EXPECT_EQ(p.AdvAccLims, c.acc);
        EXPECT_DOUBLE_EQ(p.AdvAcc_W, c.accW);
        EXPECT_DOUBLE_EQ(p.AdvAcc_D, c.accD);
    }
}

TEST_F(TreeAdvisorTest, TheIsoPagesGroupChangesTheShownPairAtOnce) {
    SetIso("Fan", 3, 3);
    // With type 3 the machine's pair is computed from its ISO group, so the zeros passed here are
    // not what the page shows.
    SetVel("Fan", 3, 0, 0);
    QString first, second, none;
    Run({B("Fan")}, 0, [&](CTreeDlg& dlg) {
        first = Shown(AdvisorGrid(dlg), "VEL_W");
        ShowTab(dlg, QStringLiteral("ISO 20816"));
        ASSERT_TRUE(Pick(dlg.GetIsoPage()->GetGroupList(), QStringLiteral("Group 2")));
        // Read without going back to the Advisor tab: the change of group must reach the page at
        // once, not when it is next shown.
        second = Shown(dlg.GetAdvisorPage()->GetGrid(), "VEL_W");
        ASSERT_TRUE(Pick(dlg.GetIsoPage()->GetGroupList(), QStringLiteral("< None >")));
        // With no group there is nothing to compute from, and the type itself drops to Undefined.
        none = Shown(dlg.GetAdvisorPage()->GetGrid(), "PROPTYPEVEL");
        PressCancel(dlg);
    });
    EXPECT_EQ(first, QStringLiteral("2.3"));
    EXPECT_EQ(second, QStringLiteral("1.4"));
    EXPECT_EQ(none, QStringLiteral("Undefined"));
}

// A machine that takes its limits from its ISO group (the type a new machine has, 3): the page
// shows the pair the advisor uses, which is where the machine-group limits of an overall velocity
// put the reports' warning and danger levels, and OK without a change leaves what the advisor
// reads as it was, also in the reopened file. A machine that stores its pair with the ISO type
// (2, as earlier builds wrote the B/C and C/D boundaries) is judged at that stored pair: the page
// shows it, not the computed one, and OK keeps it and the type.
TEST_F(TreeAdvisorTest, TheIsoPairIsTheAdvisorsAndOkWithoutAChangeKeepsIt) {
    struct Case {
        int32_t group, foundation;
        int32_t storedMode;
        double storedWarning, storedDanger;
        const char *warning, *danger;
    };
    // The stored pairs are chosen so that the warning gives them away: group 3 computes 2.3 but
    // stores 4.5, group 6 computes 1.4 but stores 2.8. The dangers are the same either way.
    for (const Case& c : {Case{3, 3, 3, 0, 0, "2.3", "7.1"}, Case{4, 4, 3, 0, 0, "2.3", "7.1"},
                          Case{6, 3, 3, 0, 0, "1.4", "4.5"}, Case{3, 3, 2, 4.5, 7.1, "4.5", "7.1"},
                          Case{6, 3, 2, 2.8, 4.5, "2.8", "4.5"}}) {
        SCOPED_TRACE(testing::Message() << c.group << "/" << c.foundation << " stored as " << c.storedMode);
        SetIso("Fan", c.group, c.foundation);
        SetVel("Fan", c.storedMode, c.storedWarning, c.storedDanger);
        int32_t mode = 0;
        double warning = 0, danger = 0;
        ASSERT_TRUE(B("Fan")->GetAdvVelLimits(mode, warning, danger));
        // The branch reports mode 2 for both stored types: a machine of type 3 with an ISO group
        // is resolved to the ISO pair before it is handed out.
        ASSERT_EQ(mode, 2);
        if (c.storedMode == 2) {
            ASSERT_DOUBLE_EQ(warning, c.storedWarning);
            ASSERT_DOUBLE_EQ(danger, c.storedDanger);
        } else {
            // The reports' levels of an overall velocity below the machine: the second (warning)
            // begins at the advisor's warning, the last (danger) at its danger.
            CDataCellWideband overall(m_Db.get(), B("P1"));
            // The thresholds are compared directly with the advisor's pair, which is in mm/s, so
            // the cell has to use that unit.
            overall.SetUnit(k220::UnitMmPerS);
            LimitThresholdSet set;
            ASSERT_TRUE(overall.GetMachineGroupLimits(set));
            const std::vector<SeverityRec> levels = m_Db->GetSeverityLevels();
            ASSERT_EQ(set.levelIds.size(), 4u);
            // The first level has no threshold at which it begins, so the first threshold belongs
            // to the second level id.
            EXPECT_EQ(set.levelIds[1], levels[1].Id);
            EXPECT_DOUBLE_EQ(set.thresholds.front(), warning);
            EXPECT_EQ(set.levelIds.back(), levels.back().Id);
            EXPECT_DOUBLE_EQ(set.thresholds.back(), danger);
        }

        QString type, shownWarning, shownDanger;
        Run({B("Fan")}, 0, [&](CTreeDlg& dlg) {
            CPropertyGridMultiColCtrl* grid = AdvisorGrid(dlg);
            type = Shown(grid, "PROPTYPEVEL");
            shownWarning = Shown(grid, "VEL_W");
            shownDanger = Shown(grid, "VEL_D");
            // Group 3 occurs once for each stored type, and the two pictures have different names,
            // so neither replaces the other.
            if (c.group == 3)
                SavePicture(&dlg,
                            c.storedMode == 2 ? QStringLiteral("tree-advisor-iso-stored")
                                              : QStringLiteral("tree-advisor-iso"),
                            true);
            PressOk(dlg);
        });
        EXPECT_EQ(type, QStringLiteral("ISO 20816"));
        EXPECT_EQ(shownWarning, QLatin1String(c.warning));
        EXPECT_EQ(shownDanger, QLatin1String(c.danger));
        Reopen();
        // The point below the machine is asked too: it inherits, so it must arrive at the same
        // pair after the reopening.
        for (const char* name : {"Fan", "P1"}) {
            SCOPED_TRACE(name);
            int32_t modeAfter = 0;
            double warningAfter = 0, dangerAfter = 0;
            ASSERT_TRUE(B(name)->GetAdvVelLimits(modeAfter, warningAfter, dangerAfter));
            EXPECT_DOUBLE_EQ(warningAfter, warning);
            EXPECT_DOUBLE_EQ(dangerAfter, danger);
        }
        // The raw fields this time. For type 3 they went in as zeros, and OK has filled them with
        // the computed pair, such as 2.3 and 7.1.
        EXPECT_DOUBLE_EQ(P("Fan").AdvVel_W, warning);
        EXPECT_DOUBLE_EQ(P("Fan").AdvVel_D, danger);
        // The stored type too: a machine left to inherit, its own ISO pair beneath, still does.
        EXPECT_EQ(P("Fan").AdvVelLims, c.storedMode);
    }
}

// A stored ISO pair gives way to the computed one when the user chooses the ISO type on the page
// (from another type) or another group on the ISO page; OK then stores the computed pair.
TEST_F(TreeAdvisorTest, ChoosingTheIsoComputationReplacesAStoredPair) {
    struct Case {
        const char* how;
        const char *warning, *danger;
    };
    for (const Case& c : {Case{"type", "2.3", "7.1"}, Case{"group", "1.4", "4.5"}}) {
        SCOPED_TRACE(c.how);
        SetIso("Fan", 3, 3);
        // The stored warning of 4.5 differs from the 2.3 that the group computes, so it shows
        // which of the two is in use.
        SetVel("Fan", 2, 4.5, 7.1);
        QString warning, danger;
        Run({B("Fan")}, 0, [&](CTreeDlg& dlg) {
            CPropertyGridMultiColCtrl* grid = AdvisorGrid(dlg);
            if (QString::fromLatin1(c.how) == QStringLiteral("type")) {
                // The type is ISO 20816 already, and choosing it again would be no change. The
                // detour over User makes it a choice from another type.
                ASSERT_TRUE(sensortest::Choose(grid, "PROPTYPEVEL", QStringLiteral("User")));
                ASSERT_TRUE(sensortest::Choose(dlg.GetAdvisorPage()->GetGrid(), "PROPTYPEVEL",
                                               QStringLiteral("ISO 20816")));
            } else {
                ShowTab(dlg, QStringLiteral("ISO 20816"));
                // Group 2 computes 1.4 and 4.5, so neither number can be left over from the stored
                // pair.
                ASSERT_TRUE(Pick(dlg.GetIsoPage()->GetGroupList(), QStringLiteral("Group 2")));
                ShowTab(dlg, QStringLiteral("Advisor"));
            }
            warning = Shown(dlg.GetAdvisorPage()->GetGrid(), "VEL_W");
            danger = Shown(dlg.GetAdvisorPage()->GetGrid(), "VEL_D");
            PressOk(dlg);
        });
        EXPECT_EQ(warning, QLatin1String(c.warning));
        EXPECT_EQ(danger, QLatin1String(c.danger));
        Reopen();
        // The type remains 2 by either way; it is the pair beneath it that has been replaced.
        EXPECT_EQ(P("Fan").AdvVelLims, 2);
        // Compared as texts of three digits, the form in which the page showed the computed
        // values.
        EXPECT_EQ(FormatValueText(P("Fan").AdvVel_W, 3), QLatin1String(c.warning));
        EXPECT_EQ(FormatValueText(P("Fan").AdvVel_D, 3), QLatin1String(c.danger));
    }
}

TEST_F(TreeAdvisorTest, SelectorTwoOpensOnTheAdvisorWhereItIsShown) {
    // The third argument of the run, 2, asks for the Advisor. P1 has that page; for Hall, a plain
    // branch, the dialog must open on another one.
    for (const char* name : {"P1", "Hall"}) {
        SCOPED_TRACE(name);
        QString current;
        Run({B(name)}, 2, [&](CTreeDlg& dlg) {
            current = dlg.GetTabCtrl()->GetCurrentPageTitle();
            PressCancel(dlg);
        });
        // Compares two truths: for P1 both sides are true, for Hall both are false.
        EXPECT_EQ(current == QStringLiteral("Advisor"), QString::fromLatin1(name) == QStringLiteral("P1"));
    }
}

// A refused advisor leaves every item as it was: no name, kind or sensor applied.
TEST_F(TreeAdvisorTest, ARefusedAdvisorAppliesNothing) {
    // A pair with equal sides, which OK refuses. It is set on the branches directly, so nothing
    // needs typing, and it is the same for both items, so the page shows numbers and not
    // "Various".
    SetVel("P1", 1, 5, 5);
    SetVel("Q1", 1, 5, 5);
    ChannelSensorRec block[kChannelSensorCount];
    // The sensors as they were before the dialog, to be compared with those in the reopened file.
    ASSERT_TRUE(B("P1")->GetChannelSensors(block, true));
    const QString sensorBefore = block[0].Sensor.Name;
    BoxSeen box;
    QString current, nameInMemory;
    int32_t kindInMemory = 0;
    const int result = Run({B("P1"), B("Q1")}, 0, [&](CTreeDlg& dlg) {
        // A change on another page that would be valid by itself; it must not get through when the
        // advisor refuses.
        modaltest::Item<QLineEdit>(&dlg, 1013)->setText(QStringLiteral("Renamed"));
        modaltest::AnswerNextBox(box, &dlg);
        PressOk(dlg);
        QTest::qWait(30);
        current = dlg.GetTabCtrl()->GetCurrentPageTitle();
        // Read while the dialog is still open, right after the refusal: a name applied in memory
        // would show here even if it was never stored.
        nameInMemory = B("P1")->GetName();
        kindInMemory = B("Q1")->GetType();
        PressCancel(dlg);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(box.shown);
    // Of two equal values the danger is the one blamed, so its label heads the message.
    EXPECT_TRUE(box.text.startsWith(QStringLiteral("Velocity Danger\r\n "))) << box.text.toStdString();
    EXPECT_EQ(current, QStringLiteral("Advisor"));
    EXPECT_EQ(nameInMemory, QStringLiteral("P1"));
    EXPECT_EQ(kindInMemory, BRANCH_POINT_1D);
    EXPECT_EQ(B("Q1")->GetName(), QStringLiteral("Q1"));
    // The same checks again on the file, after those on the branches in memory.
    Reopen();
    EXPECT_EQ(B("P1")->GetName(), QStringLiteral("P1"));
    EXPECT_EQ(B("Q1")->GetName(), QStringLiteral("Q1"));
    ASSERT_TRUE(B("P1")->GetChannelSensors(block, true));
    EXPECT_EQ(block[0].Sensor.Name, sensorBefore);
    // The refused pair itself also stays as it was stored; the page does not put it right.
    EXPECT_DOUBLE_EQ(P("P1").AdvVel_W, 5);
}

} // namespace
