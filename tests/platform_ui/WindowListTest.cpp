// The window list: the children by title, top of the z-order first, several selectable;
// Activate, Close Window(s) and OK, and no help button.
#include "platform/ui/Mdi.h"
#include "platform/ui/WindowListDlg.h"

#include <gtest/gtest.h>

#include <QListWidget>
#include <QMdiArea>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace platform::ui;

namespace {

// A child that refuses to close while veto is set, so one window can survive a close request that
// others obey.
class VetoChild : public MdiChild {
public:
    bool veto = false;

protected:
    bool CanClose() override { return !veto; }
};

// A shown frame with three shown children. The list keeps creation order whatever the z-order
// does: 0 is Alpha, 1 is Beta and 2 is Gamma.
struct WindowListFrame {
    MdiFrame frame;
    QList<VetoChild*> children;

    WindowListFrame() {
        frame.resize(800, 600);
        for (const char* title : {"Alpha", "Beta", "Gamma"}) {
            auto* child = new VetoChild;
            child->setWidget(new QWidget);
            child->setWindowTitle(title);
            frame.AddChild(child);
            child->show();
            children.append(child);
        }
        frame.show();
    }
};

QStringList Titles(const QListWidget* list) {
    QStringList titles;
    for (int row = 0; row < list->count(); ++row)
        titles << list->item(row)->text();
    return titles;
}

// Gives null when the dialog has no button of that name, which the test asserts against before it
// clicks.
QPushButton* WindowListButton(WindowListDlg& dialog, const char* name) {
    return dialog.findChild<QPushButton*>(name);
}

} // namespace

TEST(WindowListTest, ListsByZOrderAndClosesAndActivatesTheSelection) {
    WindowListFrame f;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.frame));
    // The last child activated ends on top. Alpha, Gamma, Beta in this order gives the list Beta,
    // Gamma, Alpha.
    f.frame.MDIActivate(f.children[0]);
    f.frame.MDIActivate(f.children[2]);
    f.frame.MDIActivate(f.children[1]);

    WindowListDlg dialog(f.frame);
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowContextHelpButtonHint);
    QListWidget* list = dialog.GetList();
    EXPECT_EQ(Titles(list), (QStringList{"Beta", "Gamma", "Alpha"}));
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::ExtendedSelection);
    ASSERT_TRUE(WindowListButton(dialog, "activate") && WindowListButton(dialog, "closeWindows") && WindowListButton(dialog, "ok"));
    EXPECT_EQ(WindowListButton(dialog, "closeWindows")->text(), "&Close Window(s)");

    // Two selected: Activate needs exactly one.
    list->clearSelection();
    // Rows 0 and 2 are Beta and Alpha, one that will close and one that will refuse.
    list->item(0)->setSelected(true);
    list->item(2)->setSelected(true);
    EXPECT_FALSE(WindowListButton(dialog, "activate")->isEnabled());
    EXPECT_TRUE(WindowListButton(dialog, "closeWindows")->isEnabled());

    // Alpha refuses to close; Beta closes.
    f.children[0]->veto = true;
    QTest::mouseClick(WindowListButton(dialog, "closeWindows"), Qt::LeftButton);
    // The dialog stays open and its list is refreshed: Beta has gone, while Alpha keeps its row
    // because its CanClose returned false.
    EXPECT_EQ(Titles(list), (QStringList{"Gamma", "Alpha"}));
    // The closed child is only hidden at this point, so its pointer can still be read.
    EXPECT_TRUE(f.children[1]->isHidden());
    EXPECT_FALSE(f.children[0]->isHidden());

    list->clearSelection();
    // Row 1 is Alpha now that the list has two rows, and a single selection enables Activate
    // again.
    list->item(1)->setSelected(true);
    ASSERT_TRUE(WindowListButton(dialog, "activate")->isEnabled());
    QTest::mouseClick(WindowListButton(dialog, "activate"), Qt::LeftButton);
    EXPECT_EQ(f.frame.MDIGetActive(), f.children[0]);
    // Activate also ends the dialog, with the same result as OK gives in the next test.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(WindowListTest, ShowWindowListRunsModallyAndOkCloses) {
    WindowListFrame f;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.frame));
    f.frame.MDIActivate(f.children[2]);
    QStringList seen;
    // ShowWindowList does not return until the dialog ends, so the zero timer is queued first and
    // fires inside the modal loop.
    QTimer::singleShot(0, [&] {
        auto* dialog = f.frame.findChild<WindowListDlg*>();
        ASSERT_NE(dialog, nullptr);
        seen = Titles(dialog->GetList());
        QTest::mouseClick(dialog->findChild<QPushButton*>("ok"), Qt::LeftButton);
    });
    EXPECT_EQ(ShowWindowList(f.frame), QDialog::Accepted);
    // value(0) gives an empty string for an empty list, so the check fails cleanly if the timer
    // never filled it.
    EXPECT_EQ(seen.value(0), "Gamma");
    EXPECT_EQ(seen.size(), 3);
    // OK closes the dialog without changing the active child.
    EXPECT_EQ(f.frame.MDIGetActive(), f.children[2]);
}
