/*
 * Drives the route parameter dialog through real modal runs and checks what it writes back. Values
 * enter through a RouteParams record; OK puts the choices into that record, the global settings
 * and the ini file, while Cancel leaves the three as they were. The fixture sets known settings
 * and removes the ini file before each case, and restores the settings afterwards. Each action
 * runs while the dialog is open and has to end it, or the modal call would not return. Layout,
 * position and the rules between the controls are checked from inside those actions.
 */
#include "core/ProgramFolders.h"
#include "instruments/framework/InstrumentProject.h"
#include "instruments/gui/InstrumentRefValuesDlg.h"
#include "platform/PrivateProfile.h"
#include "settings/UserGlobalSettings.h"

#include "support/ModalDriver.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

#include <functional>

using modaltest::ClickIndicator;
using modaltest::Item;
using Dlg = CInstrumentRefValuesDlg;
using platform::ui::IDCANCEL;
using platform::ui::IDOK;

namespace {

// Each case starts from the settings' defaults and a cfg.ini of its own.
class RouteParamsDlgTest : public ::testing::Test {
protected:
    // The folder is made first so that the dialog can write into it, and a left-over ini file is
    // removed so that a value found later was written by this case.
    void SetUp() override {
        QDir().mkpath(GetDataFolder());
        QFile::remove(GetCfgIniPath());
        m_saved[0] = g_UserGlobalSettings.DispRouteParDlg;
        m_saved[1] = g_UserGlobalSettings.SendExp;
        m_saved[2] = g_UserGlobalSettings.SendRef;
        m_saved[3] = g_UserGlobalSettings.SendAlarmed;
        g_UserGlobalSettings.DispRouteParDlg = 1;
        g_UserGlobalSettings.SendExp = 1;
        g_UserGlobalSettings.SendRef = 2;
        g_UserGlobalSettings.SendAlarmed = 0;
    }
    // Restores in the same index order in which SetUp saved, and removes the ini file for whatever
    // runs next.
    void TearDown() override {
        g_UserGlobalSettings.DispRouteParDlg = m_saved[0];
        g_UserGlobalSettings.SendExp = m_saved[1];
        g_UserGlobalSettings.SendRef = m_saved[2];
        g_UserGlobalSettings.SendAlarmed = m_saved[3];
        QFile::remove(GetCfgIniPath());
    }

    // Runs the dialog modally; the action works it and ends it.
    int Run(RouteParams& params, std::function<void(QWidget*)> action) {
        Dlg dialog(params);
        // The action has to be registered before DoModal, which blocks until the dialog is closed.
        // The dialog takes its starting values from the record when it is built.
        modaltest::WhenModal(std::move(action));
        return dialog.DoModal();
    }

    static int Stored(const char* key) {
        // The default of -1 tells a missing key from a stored 0, which is a value some cases
        // expect.
        return platform::GetPrivateProfileInt(QStringLiteral("Other_v2"), QString::fromLatin1(key), -1,
                                              GetCfgIniPath());
    }

    static void Grab(QWidget* dialog, const char* name) {
        QDir().mkpath(ORVEX_ARTEFACT_DIR);
        dialog->grab().save(QStringLiteral(ORVEX_ARTEFACT_DIR "/") + name);
    }

    // Every shown control lies inside the dialog and overlaps no other, except the controls that
    // sit inside their group box.
    static void ExpectTidyLayout(QWidget* dialog) {
        std::vector<QWidget*> shown;
        // Only named direct children count. The radio buttons are siblings of their group box and
        // not its children, which is why the overlap check has to allow for the box.
        for (QWidget* w : dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (w->isVisible() && !w->objectName().isEmpty())
                shown.push_back(w);
        // Guards against an empty pass: with no controls found, the loops below would check
        // nothing.
        ASSERT_GE(shown.size(), 6u);
        const QRect inside = dialog->rect();
        for (QWidget* w : shown) {
            EXPECT_TRUE(inside.contains(w->geometry())) << w->objectName().toStdString();
            for (QWidget* other : shown) {
                if (other == w || !w->geometry().intersects(other->geometry()))
                    continue;
                // An overlap is accepted when one of the two is a group box that holds the other
                // completely. A control that sticks out of its box still fails.
                const bool grouped =
                    (qobject_cast<QGroupBox*>(w) && w->geometry().contains(other->geometry())) ||
                    (qobject_cast<QGroupBox*>(other) && other->geometry().contains(w->geometry()));
                EXPECT_TRUE(grouped) << w->objectName().toStdString() << " overlaps "
                                     << other->objectName().toStdString();
            }
        }
    }

    // Holds, in order, DispRouteParDlg, SendExp, SendRef and SendAlarmed.
    int m_saved[4] = {};
};

} // namespace

TEST_F(RouteParamsDlgTest, WithoutReferenceValuesTheGroupGoesAndOkStoresNoneAsReference) {
    // The first run just measures the full dialog and is cancelled, so the settings are unchanged
    // when the second one starts.
    RouteParams full;
    int fullHeight = 0;
    int fullOkY = 0;
    int fullCheckY = 0;
    int boxHeight = 0;
    ASSERT_EQ(Run(full,
                  [&](QWidget* dialog) {
                      fullHeight = dialog->height();
                      fullOkY = Item<QPushButton>(dialog, IDOK)->y();
                      fullCheckY = Item<QCheckBox>(dialog, Dlg::IDC_DONT_ASK_AGAIN)->y();
                      boxHeight = Item<QGroupBox>(dialog, Dlg::IDC_REFER_BOX)->height();
                      EXPECT_TRUE(Item<QRadioButton>(dialog, Dlg::IDC_REFER_LAST)->isChecked());
                      ExpectTidyLayout(dialog);
                      Grab(dialog, "route-params.png");
                      Item<QPushButton>(dialog, IDCANCEL)->click();
                  }),
              IDCANCEL);
    // With a box height of 0 the shifted positions below would equal the full ones and prove
    // nothing.
    ASSERT_GT(boxHeight, 0);

    RouteParams params;
    // A kind of 0 stands for no reference values at all and makes the dialog hide the group.
    params.referenceKind = 0;
    ASSERT_EQ(Run(params,
                  [&](QWidget* dialog) {
                      for (int id :
                           {Dlg::IDC_REFER_BOX, Dlg::IDC_REFER_NONE, Dlg::IDC_REFER_LAST, Dlg::IDC_REFER_VAL})
                          EXPECT_FALSE(dialog->findChild<QWidget*>(QString::number(id))->isVisible()) << id;
                      // The dialog shrinks by the height of the box and the controls below move up
                      // by as much: with a height of 300 and a box of 80 it is 220 high.
                      EXPECT_EQ(dialog->height(), fullHeight - boxHeight);
                      EXPECT_EQ(Item<QPushButton>(dialog, IDOK)->y(), fullOkY - boxHeight);
                      EXPECT_EQ(Item<QPushButton>(dialog, IDCANCEL)->y(), fullOkY - boxHeight);
                      EXPECT_EQ(Item<QCheckBox>(dialog, Dlg::IDC_DONT_ASK_AGAIN)->y(),
                                fullCheckY - boxHeight);
                      ExpectTidyLayout(dialog);
                      Grab(dialog, "route-params-no-reference.png");
                      Item<QPushButton>(dialog, IDOK)->click();
                  }),
              IDOK);
    // The 0 passed in comes back as 1, the choice of none. SetUp had put SendRef at 2, so the 1 in
    // the settings must come from this OK.
    EXPECT_EQ(params.referenceKind, 1);
    EXPECT_EQ(g_UserGlobalSettings.SendRef, 1);
    EXPECT_EQ(Stored("SendRef"), 1);
}

// The collectors' dialog, without the reference group, shows where the analysers' does: over the
// window it is asked from, not in a corner of the screen.
TEST_F(RouteParamsDlgTest, WithOrWithoutTheReferenceGroupTheDialogShowsCentredOverItsWindow) {
    QWidget owner;
    owner.setGeometry(60, 50, 680, 480);
    owner.show();
    const QPoint ownerCentre = owner.geometry().center();
    for (const int32_t kind : {2, 0}) {
        SCOPED_TRACE(kind);
        RouteParams params;
        params.referenceKind = kind;
        QRect shownAt;
        Dlg dialog(params, &owner);
        modaltest::WhenModal([&](QWidget* shown) {
            // Read while the dialog is still shown, before the click ends it.
            shownAt = shown->geometry();
            Grab(shown, kind ? "route-params-over-window.png" : "route-params-no-reference-over-window.png");
            Item<QPushButton>(shown, IDCANCEL)->click();
        });
        ASSERT_EQ(dialog.DoModal(), IDCANCEL);
        // The rectangle stays empty if the action never ran, so this comes before the comparison
        // of the centres.
        ASSERT_FALSE(shownAt.isEmpty());
        // The distance is the sum of both offsets: 2 across and 2 down still pass, 3 and 2 do not.
        EXPECT_LE((shownAt.center() - ownerCentre).manhattanLength(), 4)
            << shownAt.x() << "," << shownAt.y() << " " << shownAt.width() << "x" << shownAt.height();
    }
}

TEST_F(RouteParamsDlgTest, AddAllAlarmedCountsOnlyWithExpired) {
    // The record's choices come in; the box follows the selection; OK stores what it says.
    struct Case {
        const char* name;
        int selection;
        int includeAlarmed;
        bool clickExpired;
        bool clickAll;
        int wantSelection;
        int wantAlarmed;
    };
    // The record starts with the alarmed box ticked in each case. In "expired then all" the
    // selection goes from 2 to 1; the box is disabled and 0 is stored. In "all then expired" it
    // goes from 1 to 2, the box is enabled again and its tick counts as 1.
    const Case cases[] = {
        {"all, box ticked but disabled", 1, 1, false, false, 1, 0},
        {"expired with the box", 2, 1, false, false, 2, 1},
        {"expired then all", 2, 1, false, true, 1, 0},
        {"all then expired", 1, 1, true, false, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RouteParams params;
        params.selection = c.selection;
        params.includeAlarmed = c.includeAlarmed;
        params.referenceKind = 3;
        ASSERT_EQ(Run(params,
                      [&](QWidget* dialog) {
                          auto* alarmed = Item<QCheckBox>(dialog, Dlg::IDC_INCLUDE_ALARMED);
                          EXPECT_TRUE(alarmed->isChecked());
                          EXPECT_EQ(alarmed->isEnabled(), c.selection == 2);
                          EXPECT_TRUE(Item<QRadioButton>(dialog, Dlg::IDC_REFER_VAL)->isChecked());
                          if (c.clickExpired)
                              ClickIndicator(Item<QRadioButton>(dialog, Dlg::IDC_EXPIRED_ONLY));
                          if (c.clickAll)
                              ClickIndicator(Item<QRadioButton>(dialog, Dlg::IDC_EXPIRE_ALL));
                          // Checked again after the clicks, since the box has to follow the
                          // selection at once and not just when the dialog opens.
                          EXPECT_EQ(alarmed->isEnabled(), c.wantSelection == 2);
                          Item<QPushButton>(dialog, IDOK)->click();
                      }),
                  IDOK);
        EXPECT_EQ(params.selection, c.wantSelection);
        EXPECT_EQ(params.includeAlarmed, c.wantAlarmed);
        EXPECT_EQ(params.referenceKind, 3);
        EXPECT_EQ(Stored("SendExp"), c.wantSelection);
        EXPECT_EQ(Stored("SendAlarmed"), c.wantAlarmed);
        EXPECT_EQ(Stored("SendRef"), 3);
    }
}

TEST_F(RouteParamsDlgTest, TheDontShowBoxOnlyEverSwitchesTheDialogOff) {
    RouteParams params;
    // Builds the action for one run. The tick is captured by value because the inner lambda is
    // called after this outer one has returned.
    const auto ok = [](bool tick) {
        return [tick](QWidget* dialog) {
            auto* box = Item<QCheckBox>(dialog, Dlg::IDC_DONT_ASK_AGAIN);
            // The box starts empty in each run, even in the third, where the setting is already 0.
            // It does not mirror the setting.
            EXPECT_FALSE(box->isChecked());
            if (tick)
                ClickIndicator(box);
            Item<QPushButton>(dialog, IDOK)->click();
        };
    };
    ASSERT_EQ(Run(params, ok(false)), IDOK);
    EXPECT_EQ(g_UserGlobalSettings.DispRouteParDlg, 1);
    ASSERT_EQ(Run(params, ok(true)), IDOK);
    EXPECT_EQ(g_UserGlobalSettings.DispRouteParDlg, 0);
    EXPECT_EQ(Stored("DispRouteParDlg"), 0);
    // Left empty, the box does not bring the dialog back.
    ASSERT_EQ(Run(params, ok(false)), IDOK);
    EXPECT_EQ(g_UserGlobalSettings.DispRouteParDlg, 0);
    EXPECT_EQ(Stored("DispRouteParDlg"), 0);
}

TEST_F(RouteParamsDlgTest, CancelAfterChangingEveryControlChangesNothing) {
    RouteParams params;
    params.selection = 1;
    params.includeAlarmed = 0;
    params.referenceKind = 2;
    ASSERT_EQ(Run(params,
                  [](QWidget* dialog) {
                      // Expired comes first because the alarmed box is disabled while the
                      // selection is 1, and a click on it would then do nothing.
                      ClickIndicator(Item<QRadioButton>(dialog, Dlg::IDC_EXPIRED_ONLY));
                      ClickIndicator(Item<QCheckBox>(dialog, Dlg::IDC_INCLUDE_ALARMED));
                      ClickIndicator(Item<QRadioButton>(dialog, Dlg::IDC_REFER_VAL));
                      ClickIndicator(Item<QCheckBox>(dialog, Dlg::IDC_DONT_ASK_AGAIN));
                      // Shows that the clicks took effect; otherwise unchanged values after Cancel
                      // would say nothing.
                      EXPECT_TRUE(Item<QCheckBox>(dialog, Dlg::IDC_INCLUDE_ALARMED)->isChecked());
                      EXPECT_TRUE(Item<QRadioButton>(dialog, Dlg::IDC_REFER_VAL)->isChecked());
                      Item<QPushButton>(dialog, IDCANCEL)->click();
                  }),
              IDCANCEL);
    EXPECT_EQ(params.selection, 1);
    EXPECT_EQ(params.includeAlarmed, 0);
    EXPECT_EQ(params.referenceKind, 2);
    EXPECT_EQ(g_UserGlobalSettings.DispRouteParDlg, 1);
    EXPECT_EQ(g_UserGlobalSettings.SendExp, 1);
    EXPECT_EQ(g_UserGlobalSettings.SendRef, 2);
    // SetUp removed the file, so its absence shows that Cancel wrote no key at all.
    EXPECT_FALSE(QFile::exists(GetCfgIniPath()));
}
