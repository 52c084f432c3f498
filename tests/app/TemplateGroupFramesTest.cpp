// Dialogs built from templates whose groups begin with a control close under the group's title:
// in each shown dialog's picture, every titled group's first control lies inside the frame the
// group draws, clear of its top line.
#include "app/dbtools/AlarmReportColsDlg.h"
#include "app/dbtools/PureDelvanFilterDlg.h"
#include "controls/DateIntervalDlgs.h"
#include "controls/ItemIdTAndTypeDlg.h"
#include "controls/NewDbMySqlDlg.h"
#include "controls/ReferenceDlgs.h"
#include "controls/Scale.h"
#include "controls/TmIntMeasTpDlg.h"
#include "dialogs/EditDelvanDataDlg.h"
#include "graphs/overlays/ZoomDlg.h"
#include "instruments/framework/InstrumentProject.h"
#include "instruments/gui/InstrumentRefValuesDlg.h"

#include "ModalDriver.h"
#include "support/GroupFramePicture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QGroupBox>

#include <cfloat>
#include <functional>
#include <ostream>

using namespace modaltest;

namespace {

using GroupFramesCheck = std::function<void(QWidget*)>;

// Holds a function rather than a ready dialog: the table is filled during static initialisation,
// before main, while the dialogs are to be built only when their test calls run.
struct GroupFramesCase {
    const char* name;
    // Runs the dialog with the check once it shows.
    std::function<void(const GroupFramesCheck&)> run;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// GroupFramesCase; without it a failing case would be reported by the struct's raw bytes.
void PrintTo(const GroupFramesCase& groupCase, std::ostream* os) {
    *os << groupCase.name;
}

template <class D> void RunGroupFramesDialog(D& dialog, const GroupFramesCheck& check) {
    // Registered before DoModal, which does not return until the dialog closes. Capturing check by
    // reference is sound because DoModal runs within this call.
    WhenModal([&](QWidget* modal) {
        check(modal);
        // Sent after the check, so that the picture is taken while the dialog still shows; the key
        // then lets DoModal return and the case end.
        Key(modal, Qt::Key_Escape);
    });
    dialog.DoModal();
}

// Each name serves twice, in the picture's file name and, without its hyphens, as the test's
// suffix. Names must therefore still differ once the hyphens are gone: "a-bc" and "ab-c" would
// collide.
const GroupFramesCase kGroupFramesCases[] = {
    {"alarm-report",
     [](const GroupFramesCheck& check) {
         CSelColRepAlarmDlg dialog({0, 1, 4, 6}, {0, 4, 6}, 5, 2);
         RunGroupFramesDialog(dialog, check);
     }},
    {"delvan-report",
     [](const GroupFramesCheck& check) {
         PureDelvanFilterDlg dialog{DelvanReportFilter{}};
         RunGroupFramesDialog(dialog, check);
     }},
    {"delete-data",
     [](const GroupFramesCheck& check) {
         TmIntMeasTpDlg dialog("Delete data", -DBL_MAX, DBL_MAX, 1, 0);
         RunGroupFramesDialog(dialog, check);
     }},
    {"edit-delvan-data",
     [](const GroupFramesCheck& check) {
         EditDelvanData_Dlg dialog(0, 12.5, DelvanResults{}, 0);
         RunGroupFramesDialog(dialog, check);
     }},
    {"item-by-id",
     [](const GroupFramesCheck& check) {
         ItemIdTAndTypeDlg dialog(12345, 0);
         RunGroupFramesDialog(dialog, check);
     }},
    {"new-database-mysql",
     [](const GroupFramesCheck& check) {
         CNewDbMySqlDlg dialog(true, "New Database (MySQL)", "Line 1", "line_1", "127.0.0.1", "root", "pw",
                               false, nullptr);
         RunGroupFramesDialog(dialog, check);
     }},
    {"date-freq-range",
     [](const GroupFramesCheck& check) {
         DateFreqIntDlg dialog("Range", -DBL_MAX, DBL_MAX, 12.5, 2500.0, "Hz");
         RunGroupFramesDialog(dialog, check);
     }},
    {"route-parameters",
     [](const GroupFramesCheck& check) {
         RouteParams params;
         CInstrumentRefValuesDlg dialog(params);
         RunGroupFramesDialog(dialog, check);
     }},
    {"set-reference",
     [](const GroupFramesCheck& check) {
         ReferenceSpecDlg dialog;
         RunGroupFramesDialog(dialog, check);
     }},
    {"zoom",
     [](const GroupFramesCheck& check) {
         // Both scales are passed by address, so they are declared ahead of the dialog and
         // destroyed after it.
         CScale target(10, 20);
         const CScale automatic(0, 100);
         CZoomDlg dialog;
         dialog.AddScalePair(QStringLiteral("Amplitude"), &target, &automatic, QStringLiteral("mm/s"),
                             nullptr, 0);
         RunGroupFramesDialog(dialog, check);
     }},
};

class TemplateGroupFramesTest : public ::testing::TestWithParam<GroupFramesCase> {};

TEST_P(TemplateGroupFramesTest, EachTitledGroupsFirstControlLiesInsideItsFrame) {
    // Set only by a group that was really examined. Without it a dialog that never showed, or
    // showed no titled group, would pass with nothing compared.
    bool checked = false;
    GetParam().run([&](QWidget* modal) {
        // One picture of the whole dialog serves all its groups, which is why the dialog is handed
        // on along with each box.
        const QImage picture = modal->grab().toImage();
        // QImage::save does not create missing directories.
        QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
        picture.save(QStringLiteral(ORVEX_ARTEFACT_DIR "/group-frames-%1.png").arg(GetParam().name));
        // The search is recursive, so groups nested in other widgets are found too.
        for (QGroupBox* box : modal->findChildren<QGroupBox*>()) {
            // A hidden group is not painted into the picture, and an untitled one has no title for
            // its control to clear.
            if (box->isVisible() && !box->title().isEmpty()) {
                grouptest::ExpectFirstControlInsideFrame(picture, modal, box);
                checked = true;
            }
        }
    });
    EXPECT_TRUE(checked) << "the dialog showed with a titled group";
}

INSTANTIATE_TEST_SUITE_P(Dialogs, TemplateGroupFramesTest, ::testing::ValuesIn(kGroupFramesCases),
                         [](const ::testing::TestParamInfo<GroupFramesCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores in a
                             // parameter's name: "date-freq-range" becomes "datefreqrange".
                             QString name = QString::fromLatin1(info.param.name);
                             name.remove(QLatin1Char('-'));
                             return name.toStdString();
                         });

} // namespace
