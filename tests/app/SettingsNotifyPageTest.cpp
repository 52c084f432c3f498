// The Email page of the settings dialog: the address and length checks as rows are typed,
// the password row kept only in its protected form, and the test mail sent to the test
// SMTP server on loopback.
#include "SettingsDlgTestSupport.h"

#include "app/settings/SettingsNotifiDlg.h"
#include "core/texts/StrGlobalSettings.h"
#include "settings/SmtpPassword.h"
#include "support/SmtpTestServer.h"

#include <QMessageBox>

using namespace settingstest;
using namespace platform::ui;

namespace {

constexpr int IDC_NEW = 1578;
constexpr int IDC_CONFIRM = 2061;

// Returned under its own class, because PasswordKeptProtected reaches m_strPasswordCode and
// OnPasswordEntered; the other tests get by with ISettingsDlg.
CSettingsNotifiDlg* NotifyPage(GlobalSettingsDlg& dlg) {
    return dynamic_cast<CSettingsNotifiDlg*>(ShowPage(dlg, SettingsPageId::Notify));
}

// A new password through the row's own dialog.
void EnterPassword(ISettingsDlg* page, const QString& password) {
    // A failed ASSERT leaves only this helper, so the calling test would run on without a password
    // entered.
    auto* row = page->FindRow<CPasswordProperty>("Password");
    ASSERT_NE(row, nullptr);
    // The handler has to be in place before the click, since a modal dialog holds up the lines
    // below until it is closed. The last argument is the widget that is modal now, before the
    // password dialog exists.
    modaltest::WhenModal(
        [password](QWidget* modal) {
            modaltest::Item<QLineEdit>(modal, IDC_NEW)->setText(password);
            modaltest::Item<QLineEdit>(modal, IDC_CONFIRM)->setText(password);
            // No password at all is asked about once more.
            if (password.isEmpty())
                AnswerBoxes({QMessageBox::Yes});
            // Return closes the dialog and can bring up the question about an empty password, so
            // the Yes for it is queued first.
            modaltest::Key(modal, Qt::Key_Return);
        },
        QApplication::activeModalWidget());
    ClickValue(page->m_pGrid, row);
    Settle();
}

} // namespace

TEST(SettingsNotifyPageTest, AddressCheck) {
    struct Case {
        const char* text;
        bool valid;
    };
    // The check is narrower than mail syntax in general: a hyphen is refused on either side of the
    // @, as are two dots in a row, a domain without a dot, letters outside ASCII and an empty
    // text. Several addresses may be joined by a semicolon.
    const Case cases[] = {
        {"jan.novak@example.com", true},   {"jan_novak@mail.example.org", true},
        {"a1@b2.cz;second@x.org", true},   {"jan@example", false},
        {"jan-novak@example.com", false},  {"jan..novak@example.com", false},
        {"jan@ex-ample.com", false},       {"no address", false},
        {"j\xC3\xA1n@example.com", false}, {"", false},
    };
    // The bytes C3 A1 are the UTF-8 form of one accented letter, so the text is decoded as UTF-8
    // and the check sees a single character.
    for (const Case& c : cases)
        EXPECT_EQ(IsValidEmailText(QString::fromUtf8(c.text)), c.valid) << c.text;
}

// A warning does not hold anything back: "Jo" and "us" are both warned about, yet stay in their
// rows and are written by OK.
TEST(SettingsNotifyPageTest, TypedTextsWarnAndAreKept) {
    SettingsFolder folder;
    RunDialog([&](GlobalSettingsDlg& dlg) {
        ISettingsDlg* page = NotifyPage(dlg);
        IPropertyGridCtrl* grid = page->m_pGrid;
        SaveGrab(page, QStringLiteral("settings-email.png"));
        struct Case {
            const char* label;
            const char* text;
            QString warning;
        };
        const Case cases[] = {
            {"Recipient", "jan@example", "Email address \"jan@example\" is not valid!"},
            {"Recipient", "jan@example.com;petr@x.org", ""},
            {"Sender", "sender@example.com", ""},
            {"Address", "smtp://a", "SMTP URL is too short. Please use longer text."},
            {"Address", "smtp://ab", ""},
            {"Subject", "ab", "The subject is too short. Please use longer text."},
            {"Subject", "abc", ""},
            {"Sender Name", "Jo", "The sender name is too short. Please use longer text."},
            {"User", "us", "SMTP user name is too short. Please use longer text."},
        };
        for (const Case& c : cases) {
            auto* row = page->FindRow<CEditTextProperty>(c.label);
            ASSERT_NE(row, nullptr) << c.label;
            EXPECT_EQ(WarningOf([&] { Type(grid, row, c.text); }), c.warning) << c.label << " " << c.text;
            EXPECT_EQ(row->GetText(), c.text);
        }
        ClickOk(dlg);
    });
    EXPECT_EQ(folder.Ini("Notify", "Recipient"), "jan@example.com;petr@x.org");
    EXPECT_EQ(folder.Ini("Notify", "SmtpUrl"), "smtp://ab");
    EXPECT_EQ(folder.Ini("Notify", "SenderName"), "Jo");
    EXPECT_EQ(folder.Ini("Notify", "SmtpUser"), "us");
}

// The three dialogs build on each other through the same settings: Cancel leaves "first secret",
// the second run replaces it with "second secret", and the third clears it.
TEST(SettingsNotifyPageTest, PasswordKeptProtected) {
    SettingsFolder folder;
    QString stored;
    ASSERT_TRUE(EncodeSmtpPassword("first secret", stored));
    QString code;
    // Three characters are too few, 64 are still accepted and 65 are too many.
    EXPECT_FALSE(EncodeSmtpPassword("abc", code));
    EXPECT_FALSE(EncodeSmtpPassword(QString(65, QLatin1Char('x')), code));
    EXPECT_TRUE(EncodeSmtpPassword(QString(64, QLatin1Char('x')), code));
    // Saved before the first dialog, so that the file already holds the text that Cancel must
    // leave alone.
    g_UserGlobalSettings.SmtpPswdHash = stored;
    g_UserGlobalSettings.Save();

    // A new password and Cancel: the stored one stays.
    RunDialog([&](GlobalSettingsDlg& dlg) {
        EnterPassword(NotifyPage(dlg), "second secret");
        ClickCancel(dlg);
    });
    EXPECT_EQ(folder.Ini("Notify", "SmtpPswdHash"), stored);

    // A password too short to protect is refused and the earlier one stays in force.
    RunDialog([&](GlobalSettingsDlg& dlg) {
        auto* page = dynamic_cast<CSettingsNotifiDlg*>(NotifyPage(dlg));
        EnterPassword(page, "second secret");
        // Kept to show further down that the refused password did not replace this one.
        const QString entered = page->m_strPasswordCode;
        QString clear;
        ASSERT_TRUE(DecodeSmtpPassword(entered, clear));
        EXPECT_EQ(clear, "second secret");
        EXPECT_FALSE(entered.contains("second"));
        auto* row = page->FindRow<CPasswordProperty>("Password");
        // The short text goes straight into the row and the page's handler is called by hand,
        // without the row's dialog, so the page itself meets the failed encoding. "abc" is the
        // text EncodeSmtpPassword refused above.
        row->m_newPassword = QStringLiteral("abc");
        modaltest::BoxSeen seen;
        modaltest::AnswerNextBox(seen, &dlg);
        page->OnPasswordEntered();
        Settle();
        EXPECT_EQ(seen.text, "Password encryption failed!");
        EXPECT_EQ(seen.caption, "Error");
        EXPECT_EQ(page->m_strPasswordCode, entered);
        ClickOk(dlg);
    });
    QString clear;
    ASSERT_TRUE(DecodeSmtpPassword(folder.Ini("Notify", "SmtpPswdHash"), clear));
    EXPECT_EQ(clear, "second secret");
    // Looks through the raw bytes rather than one key, so the clear text would be noticed under
    // any other key too.
    EXPECT_FALSE(folder.Bytes().contains("second secret"));

    // An empty new password stores none.
    RunDialog([&](GlobalSettingsDlg& dlg) {
        EnterPassword(NotifyPage(dlg), "");
        ClickOk(dlg);
    });
    EXPECT_EQ(folder.Ini("Notify", "SmtpPswdHash"), "");
}

// The hint stands between the number and the curl text for code 23 and is left out for code 7.
TEST(SettingsNotifyPageTest, FailureMessage) {
    const QString hint = g_strGlobalSettings.SndMailFailedMsg;
    EXPECT_EQ(TestMailFailureText(23, "write failed"),
              "ERROR [23]\n\n" + hint + "\n\nCURL ERROR - write failed");
    EXPECT_EQ(TestMailFailureText(7, "no connect"), "ERROR [7]\n\nCURL ERROR - no connect");
}

TEST(SettingsNotifyPageTest, TestMailToTheServerAndToAClosedPort) {
    testsupport::SmtpTestServer server;
    ASSERT_TRUE(server.ready());
    SettingsFolder folder({"[Notify]", "UseSsl=0", "SmtpUser=mailer", "NtfCurlAuth=PLAIN"});
    QString stored;
    ASSERT_TRUE(EncodeSmtpPassword("stored secret", stored));
    g_UserGlobalSettings.SmtpPswdHash = stored;
    // With no server listening on this port the connection fails, which gives the code 7 expected
    // at the end.
    const int closedPort = testsupport::ReserveLoopbackPort();
    RunDialog([&](GlobalSettingsDlg& dlg) {
        ISettingsDlg* page = NotifyPage(dlg);
        IPropertyGridCtrl* grid = page->m_pGrid;
        // The rows are filled but not yet applied by OK, so the mail can reach the test server
        // only if the button works from what the rows hold now.
        auto set = [&](const char* label, const QString& text) {
            page->FindRow<CEditTextProperty>(label)->SetText(text);
        };
        set("Recipient", "ops@example.com");
        set("Sender", "orvex@example.com");
        set("Sender Name", "Orvex");
        set("Address", server.url());
        // An empty new password: the test still uses the stored one.
        EnterPassword(page, "");
        auto* button = page->FindRow<CClickFncProperty>("Email");
        ASSERT_NE(button, nullptr);

        // The answers are used in order: Yes to the question whether to send, Ok to the result.
        auto boxes = AnswerBoxes({QMessageBox::Yes, QMessageBox::Ok});
        ClickValue(grid, button);
        Settle();
        ASSERT_EQ(boxes->size(), 2u);
        EXPECT_EQ(
            boxes->at(0).text,
            "The test email will be sent to the following addresses:\n ops@example.com.\n\n Do you wish "
            "to continue?");
        EXPECT_EQ(boxes->at(1).text, "Email was sent :)");
        const std::vector<testsupport::ReceivedMail> mails = server.Mails();
        ASSERT_EQ(mails.size(), 1u);
        EXPECT_TRUE(mails[0].message.contains("Subject: Email Test"));
        EXPECT_TRUE(mails[0].message.contains("text/html"));
        // The server receives the decoded password, although the row was just given an empty one.
        EXPECT_EQ(mails[0].authPassword, "stored secret");

        set("Address", QStringLiteral("smtp://127.0.0.1:%1").arg(closedPort));
        // A new list of boxes, so the checks below see the second attempt only.
        boxes = AnswerBoxes({QMessageBox::Yes, QMessageBox::Ok});
        ClickValue(grid, button);
        Settle();
        ASSERT_EQ(boxes->size(), 2u);
        // Only the start is compared, because the rest is the error text that curl supplies.
        EXPECT_TRUE(boxes->at(1).text.startsWith("ERROR [7]\n\nCURL ERROR - "))
            << boxes->at(1).text.toStdString();
        EXPECT_EQ(boxes->at(1).caption, "Error");
        ClickOk(dlg);
    });
    // The empty password entered before the test mail takes effect with OK, and "stored secret" is
    // gone from the settings.
    EXPECT_EQ(folder.Ini("Notify", "SmtpPswdHash"), "");
}
