// The new password dialog driven through its two boxes: which pairs OK takes, the message of
// each refusal (the dialog staying open with both entries), the "no password" question and
// the padlock picture.
#include "controls/NewPasswdDlg.h"

#include "DialogDriving.h"
#include "core/texts/StrCommon.h"

#include <gtest/gtest.h>

#include <QLabel>

using namespace platform::ui;
using namespace controlstest;

namespace {

constexpr int IDC_NEW = 1578;
constexpr int IDC_CONFIRM = 2061;

} // namespace

// The callback clicks OK once and does not cancel. After a refusal it leaves the dialog open, and
// RunDriven is expected to end it with IDCANCEL, which is how a refused row is told from an
// accepted one.
TEST(NewPasswdDlgTest, TakesOnlyMatchingPasswordsWithinTheLimits) {
    struct Case {
        const char* name;
        bool allowEmpty;
        int32_t maxLength;
        const char* password;
        const char* confirmation;
        // The button pressed in the message box. It has no effect in rows where no box appears.
        QMessageBox::StandardButton answer;
        const char* message; // empty: OK closes at once
        QMessageBox::Icon icon;
        bool taken;
    };
    // The limits, traced: the minimum is 5, and a maximum below it is raised to 5. With maxLength
    // 3, "abcde" is therefore accepted, while "abcdef" is refused with a message that names 5 and
    // not 3. Two empty boxes are a case of their own: without the flag they get a request to fill
    // them in rather than the "too short" message, and with it the answer to the question decides.
    const Case cases[] = {
        {"4 characters", false, 20, "abcd", "abcd", QMessageBox::Ok,
         "The password is too short. The minimum length is 5.", QMessageBox::Warning, false},
        {"5 characters", false, 20, "abcde", "abcde", QMessageBox::Ok, "", QMessageBox::NoIcon, true},
        {"maximum 3 becomes 5: 5 pass", false, 3, "abcde", "abcde", QMessageBox::Ok, "", QMessageBox::NoIcon,
         true},
        {"maximum 3 becomes 5: 6 refused", false, 3, "abcdef", "abcdef", QMessageBox::Ok,
         "The password is too long. The maximum length is 5.", QMessageBox::Warning, false},
        {"differ in case", false, 20, "Secret1", "secret1", QMessageBox::Ok, "Passwords do not match!",
         QMessageBox::Warning, false},
        {"9 with maximum 8", false, 8, "abcdefghi", "abcdefghi", QMessageBox::Ok,
         "The password is too long. The maximum length is 8.", QMessageBox::Warning, false},
        {"both empty, no flag", false, 8, "", "", QMessageBox::Ok,
         "Please, enter the password in both text fileds.", QMessageBox::Warning, false},
        {"both empty, flag, Yes", true, 8, "", "", QMessageBox::Yes,
         "Both text fields are empty. do you wish to save the \"no password\" option?", QMessageBox::Question,
         true},
        {"both empty, flag, No", true, 8, "", "", QMessageBox::No,
         "Both text fields are empty. do you wish to save the \"no password\" option?", QMessageBox::Question,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewPasswdDlg dialog(c.allowEmpty, c.maxLength);
        BoxSeen seen;
        bool stayed = false;
        QString keptNew, keptConfirm;
        const int result = RunDriven(dialog, [&](QWidget* modal) {
            TypeInto(modal, IDC_NEW, QString::fromUtf8(c.password));
            TypeInto(modal, IDC_CONFIRM, QString::fromUtf8(c.confirmation));
            // seen.shown stays false if OK raised no box, which is what the rows with an empty
            // message expect.
            seen = ClickAnswering(modal, IDOK, c.answer);
            stayed = modal->isVisible();
            keptNew = Item<QLineEdit>(modal, IDC_NEW)->text();
            keptConfirm = Item<QLineEdit>(modal, IDC_CONFIRM)->text();
        });
        EXPECT_EQ(seen.shown, *c.message != 0);
        EXPECT_EQ(seen.text, QString::fromUtf8(c.message));
        if (seen.shown) {
            EXPECT_EQ(seen.icon, c.icon);
            // Just two captions occur, and the icon tells which one is due. They are compared with
            // g_strCommon, so the test follows changes to the shared texts.
            EXPECT_EQ(seen.caption,
                      c.icon == QMessageBox::Question ? g_strCommon.Question : g_strCommon.Warning);
        }
        EXPECT_EQ(stayed, !c.taken);
        EXPECT_EQ(result, c.taken ? IDOK : IDCANCEL);
        if (c.taken) {
            // In the row answered with Yes this compares two empty strings. There the result IDOK
            // is what separates a deliberate empty password from a refusal.
            EXPECT_EQ(dialog.GetPassword(), QString::fromUtf8(c.password));
        } else {
            // The refusal left both entries in place and no password taken.
            EXPECT_EQ(keptNew, QString::fromUtf8(c.password));
            EXPECT_EQ(keptConfirm, QString::fromUtf8(c.confirmation));
            EXPECT_TRUE(dialog.GetPassword().isEmpty());
        }
    }
}

TEST(NewPasswdDlgTest, OpensWithHiddenEntriesAndThePadlock) {
    NewPasswdDlg dialog(false, 16);
    QImage picture;
    QRect padlock;
    bool hidden = false;
    QString caption;
    RunDriven(dialog, [&](QWidget* modal) {
        caption = modal->windowTitle();
        hidden = Item<QLineEdit>(modal, IDC_NEW)->echoMode() == QLineEdit::Password &&
                 Item<QLineEdit>(modal, IDC_CONFIRM)->echoMode() == QLineEdit::Password;
        // The label is found by its object name. Its geometry is relative to its parent and is
        // used below as a position in the picture of the whole dialog, so the label has to be a
        // direct child of the dialog.
        padlock = modal->findChild<QLabel*>(QStringLiteral("737"))->geometry();
        picture = SaveArtefact(modal, QStringLiteral("NewPasswdDlg"));
    });
    EXPECT_EQ(caption, "Enter New Password");
    EXPECT_TRUE(hidden);
    // An assertion and not an expectation, because reading a pixel from a null image would give no
    // usable colour.
    ASSERT_FALSE(picture.isNull());
    // The lock's golden body fills the lower half of the picture's square, left of the keyhole.
    const QColor body = picture.pixelColor(padlock.left() + padlock.width() * 3 / 10,
                                           padlock.top() + padlock.height() * 3 / 4);
    // The bounds are wide so that shading and scaling do not matter, yet they still demand a
    // golden tone: (230, 180, 60) passes, while a light grey of (200, 200, 200) fails on blue.
    EXPECT_GT(body.red(), 180);
    EXPECT_GT(body.green(), 120);
    EXPECT_LT(body.blue(), 120);
}
