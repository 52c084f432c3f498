// A number-only edit box of a template: typed digits are taken, typed letters and signs are
// not, while pasted text and text set by code stay as given.
#include "platform/ui/DialogTemplate.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLineEdit>
#include <QTest>

using namespace platform::ui;

namespace {

constexpr DialogItem kNumberOnlyTypingItems[] = {
    {100, ControlKind::Edit, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_NUMBER, 7, 7, 80, 14, ""},
};
constexpr DialogTemplate kNumberOnlyTypingTemplate{"Number", 0, 100, 30, "MS Shell Dlg", 8, kNumberOnlyTypingItems};

} // namespace

TEST(NumberOnlyTypingTest, OnlyTypedCharactersAreFiltered) {
    QDialog dialog;
    BuildDialogTemplate(&dialog, kNumberOnlyTypingTemplate);
    dialog.show();
    auto* edit = dialog.findChild<QLineEdit*>("100");
    ASSERT_TRUE(edit);
    edit->setText("2,500,000");
    EXPECT_EQ(edit->text(), "2,500,000") << "set by code";
    edit->end(false);
    QTest::keyClicks(edit, "1a-. 2");
    EXPECT_EQ(edit->text(), "2,500,00012");
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), "2,500,0001");

    QApplication::clipboard()->setText("12x");
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), "12x") << "pasted";
}
