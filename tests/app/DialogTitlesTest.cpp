// The dialogs whose titles ran longer than their templates: each opens as wide as its title
// beside the title bar's icon and three buttons, its controls inside it.
#include "support/ModalDriver.h"
#include "support/TestSupport.h"

#include "app/accounts/LogInDlg.h"
#include "app/dbtools/ReadableStaticsDlg.h"
#include "controls/ListColourSet.h"
#include "controls/OneParamComboDlg.h"
#include "core/texts/StrCommon.h"
#include "dialogs/tree/BearingImportDlg.h"
#include "graphs/dialogs/ChangeUnitDlg.h"
#include "platform/ui/Dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QScopeGuard>
#include <QStyle>
#include <QStyleOptionComboBox>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Each dialog is given as a function that makes it, so it is constructed inside the loop, after
// the larger application font is set. picture names both the trace and the saved image.
struct TitleCase {
    const char* picture;
    std::function<std::unique_ptr<platform::ui::Dialog>()> make;
};

// The title bar writes in a larger font than the dialogs' own, as desktops do at 1024 x 768.
TEST(DialogTitlesTest, EachDialogIsAsWideAsItsTitle) {
    const QFont kept = QApplication::font();
    QFont larger = kept;
    larger.setPointSizeF(kept.pointSizeF() * 1.5);
    QApplication::setFont(larger);
    // The application font is shared by the whole process, so it is put back however this test
    // ends.
    const auto restore = qScopeGuard([&] { QApplication::setFont(kept); });
    // The chooser gets the address of this list, which must therefore outlive the dialog; each
    // dialog is destroyed at the end of its loop pass.
    const std::vector<StrIntPair> units{{QStringLiteral("Hz"), 1}, {QStringLiteral("RPM"), 2}};
    const TitleCase cases[] = {
        {"dialog-title-user-permissions", [] { return std::make_unique<LogInDlg>(); }},
        {"dialog-title-change-unit-y",
         [] {
             return std::make_unique<CChangeUnitDlg>(k220::UnitMmPerS, k220::UnitMmPerS, false, false,
                                                     nullptr, 0);
         }},
        {"dialog-title-change-unit-x",
         [&] {
             return std::make_unique<OneParamComboStrIntDlg>(
                 g_strCommon.ChangeUnitX, g_strCommon.XAxisUnit + QStringLiteral(":"), &units, 1);
         }},
        {"dialog-title-export-static-data", [] { return std::make_unique<CReadableStaticsDlg>(nullptr); }},
    };
    for (const TitleCase& c : cases) {
        SCOPED_TRACE(c.picture);
        std::unique_ptr<platform::ui::Dialog> dialog = c.make();
        int width = 0;
        int need = 0;
        QString title;
        QRect controls;
        // The handler is set before DoModal, which blocks until the dialog is closed. All
        // measuring happens in here, while the dialog is open.
        modaltest::WhenModal([&](QWidget* modal) {
            title = modal->windowTitle();
            width = modal->width();
            need = platform::ui::ClientWidthForTitle(modal);
            // Only direct children are joined, because geometry() is relative to the parent and a
            // nested control would be in another coordinate system. Child windows are left out for
            // the same reason, as theirs is in screen coordinates, and hidden controls take no
            // room.
            for (QWidget* child : modal->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (!child->isWindow() && child->isVisible())
                    controls |= child->geometry();
            const QString folder = QStringLiteral(ORVEX_ARTEFACT_DIR);
            QDir().mkpath(folder);
            modal->grab().toImage().save(folder + QStringLiteral("/") + QLatin1String(c.picture) +
                                         QStringLiteral(".png"));
            modal->close();
        });
        dialog->DoModal();
        // An empty title also shows that the handler never ran; width and need would then both be
        // 0 and pass the next check.
        EXPECT_FALSE(title.isEmpty());
        EXPECT_GE(width, need) << title.toStdString();
        EXPECT_LE(controls.right(), width) << title.toStdString();
    }
}

} // namespace

// The relation view's chooser of its horizontal cell: the box, and the dialog with it, widen to
// the longest cell name, each read whole.
TEST(DialogTitlesTest, TheCellChooserShowsEachNameWhole) {
    const std::vector<QString> cells{QStringLiteral("[mm/s] Overall velocity"),
                                     QStringLiteral("[°C] Bearing temperature of the motor's drive end")};
    OneParamComboDlg dialog(QStringLiteral("Y Unit Relation"), g_strCommon.XAxisUnit + QStringLiteral(":"),
                            &cells);
    // -1 stands for nothing measured, so a chooser without entries fails the check at the end.
    int spare = -1;
    int right = 0;
    int width = 0;
    modaltest::WhenModal([&](QWidget* modal) {
        auto* combo = modal->findChild<QComboBox*>();
        ASSERT_NE(combo, nullptr);
        QStyleOptionComboBox option;
        // initFrom passes on the box's rectangle and state, from which the style works out the
        // field for the text, without the arrow beside it.
        option.initFrom(combo);
        const QRect field =
            combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
        for (int i = 0; i < combo->count(); ++i) {
            // What the name leaves free in the field: a field of 200 pixels and a name of 180
            // leave 20, and a name that would be cut gives a negative number.
            const int left = field.width() - combo->fontMetrics().horizontalAdvance(combo->itemText(i));
            spare = spare < 0 ? left : std::min(spare, left);
        }
        right = combo->geometry().right();
        width = modal->width();
        const QString folder = QStringLiteral(ORVEX_ARTEFACT_DIR);
        modal->grab().toImage().save(folder + QStringLiteral("/dialog-cell-chooser.png"));
        modal->close();
    });
    dialog.DoModal();
    EXPECT_GE(spare, 0) << "the longest name fits the box's field";
    // right() is the last pixel column of the box, so it must be below the width: a dialog 300
    // wide has columns 0 to 299.
    EXPECT_LT(right, width);
}

// The bearing pick list shows each library bearing's name whole (and in its tooltip).
TEST(DialogTitlesTest, TheBearingPickListShowsEachNameWhole) {
    std::vector<BearingRec> library;
    for (const char* name : {"Motor bearing 62-series", "Pump bearing 63-series", "Fan bearing 22-series",
                             "Gearbox input bearing"}) {
        BearingRec b;
        b.Name = QString::fromLatin1(name);
        b.NB = 9;
        b.BD = 7.94;
        b.PD = 38.5;
        library.push_back(b);
    }
    BearingImportDlg dialog(QString(), QStringLiteral("Bearings"), nullptr, nullptr, false, library);
    int need = 0;
    int column = 0;
    QStringList tips;
    modaltest::WhenModal([&](QWidget* modal) {
        // The modal widget is the dialog object itself; the cast gives access to its list.
        auto* chooser = dynamic_cast<BearingImportDlg*>(modal);
        ASSERT_NE(chooser, nullptr);
        CListColourSetCtrl* list = chooser->GetList();
        column = list->columnWidth(0);
        for (int row = 0; row < list->topLevelItemCount(); ++row) {
            tips << list->topLevelItem(row)->toolTip(0);
            // The text and the cell's margins at both sides.
            need =
                std::max(need, list->fontMetrics().horizontalAdvance(list->topLevelItem(row)->text(0)) + 6);
        }
        const QString folder = QStringLiteral(ORVEX_ARTEFACT_DIR);
        modal->grab().toImage().save(folder + QStringLiteral("/dialog-bearing-pick-list.png"));
        modal->close();
    });
    dialog.DoModal();
    EXPECT_GE(column, need);
    // The names come in the library's order, with Pump ahead of Fan, and not sorted. This check
    // also catches an empty list, for which need stays 0 and the width check passes.
    EXPECT_EQ(tips, (QStringList{"Motor bearing 62-series", "Pump bearing 63-series", "Fan bearing 22-series",
                                 "Gearbox input bearing"}));
}
