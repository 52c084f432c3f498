#include "app/AboutDlg.h"
#include "app/ProgramIcon.h"
#include "controls/ControlsTestSupport.h"
#include "core/ProgramVersion.h"
#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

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

// The version text stands off the picture by the layout's margin, as the picture stands off the
// dialog's edge; read from the geometry and from the picture.
TEST(AboutDlg, TheVersionTextStandsOffThePictureByTheLayoutsMargin) {
    CAboutDlg dialog;
    bool seen = false;
    QTimer::singleShot(0, [&] {
        seen = true;
        const QImage picture = controlstest::SaveArtefact(&dialog, "about-box");
        const int margin = dialog.layout()->contentsMargins().left();
        QLabel* icon = nullptr;
        QLabel* version = nullptr;
        for (QLabel* label : dialog.findChildren<QLabel*>())
            (label->pixmap().isNull() ? version : icon) = label;
        ASSERT_TRUE(icon && version);
        EXPECT_EQ(icon->geometry().left(), margin);
        EXPECT_EQ(version->geometry().left() - icon->geometry().right() - 1, margin);

        const QRgb background = picture.pixel(1, 1);
        int iconRight = -1;
        for (int y = icon->y(); y <= icon->geometry().bottom(); ++y)
            for (int x = icon->x(); x <= icon->geometry().right(); ++x)
                if (picture.pixel(x, y) != background)
                    iconRight = std::max(iconRight, x);
        int textLeft = picture.width();
        for (int y = version->y(); y <= version->geometry().bottom(); ++y)
            for (int x = version->x(); x <= version->geometry().right(); ++x)
                if (qGray(picture.pixel(x, y)) < 128)
                    textLeft = std::min(textLeft, x);
        ASSERT_GE(iconRight, 0);
        EXPECT_GE(textLeft - iconRight - 1, margin);
        dialog.accept();
    });
    EXPECT_EQ(dialog.DoModal(), platform::ui::IDOK);
    EXPECT_TRUE(seen);
}
