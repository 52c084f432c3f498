#include "app/AboutDlg.h"
#include "app/ProgramIcon.h"
#include "core/ProgramVersion.h"
#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

// The About box shows the program icon and the version line, and OK ends it with IDOK.
TEST(AboutDlg, ShowsIconAndVersionAndEndsWithOk) {
    ASSERT_FALSE(GetProgramIcon().pixmap(32, 32).isNull()) << "the program icon did not load";

    CAboutDlg dialog;
    bool seen = false;
    QTimer::singleShot(0, [&] {
        QWidget* shown = QApplication::activeModalWidget();
        ASSERT_EQ(shown, &dialog);
        seen = true;
        EXPECT_EQ(dialog.windowTitle(), "About Pallix");
        QStringList texts;
        for (const QLabel* label : dialog.findChildren<QLabel*>())
            texts << label->text();
        EXPECT_TRUE(texts.contains("Orvex, Version " + GetProgramVersionText()))
            << texts.join('|').toStdString();
        dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    EXPECT_EQ(dialog.DoModal(), platform::ui::IDOK);
    EXPECT_TRUE(seen);
}
