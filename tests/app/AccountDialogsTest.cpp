// The login and user-accounts dialogs driven modally over real accounts files in a temporary
// data folder: which account the login list opens on, the "view" account, a wrong password,
// an empty list, the password rules and the automatic login of "admin" when accounts are
// switched on, logging out when they are switched off, and Cancel. The picture button is
// grabbed: fitted, centred, magenta transparent.
#include "app/accounts/LogInDlg.h"
#include "app/accounts/UserAccounts.h"
#include "app/accounts/UserAccountsDlg.h"
#include "controls/ImageButton.h"

#include "ModalDriver.h"
#include "platform/Utf16Le.h"
#include "platform/ui/DialogTemplate.h"
#include "settings/UserGlobalSettings.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>

using namespace platform::ui;
using namespace modaltest;
using testsupport::ReadBytes;
using testsupport::TempFolder;
using testsupport::WriteBytes;

namespace {

constexpr int IDC_ACCOUNT = 1577;
constexpr int IDC_PASSWORD = 1578;
constexpr int IDC_PICTURE = 1579;
constexpr int IDC_LOGIN = 1580;
constexpr int IDC_ENABLE = 1270;
constexpr int IDC_ADMIN_NAME = 1577, IDC_ADMIN_PASSWORD = 1576;
constexpr int IDC_POWER_NAME = 1574, IDC_POWER_PASSWORD = 1575;
constexpr int IDC_ROUTE_NAME = 1579, IDC_ROUTE_PASSWORD = 1578;

QByteArray AccountDialogsScrambled(const QString& text) {
    QByteArray body = platform::ToUtf16Le(text);
    for (char& c : body)
        c = char(uint8_t(c) ^ CUserAccounts::kScrambleByte);
    return QByteArray(1, char(1)) + body;
}

QString AccountDialogsBlock(const QString& name, const QString& password, int admin = 0) {
    return QStringLiteral("{name=%1;password=%2;fullName=Full %1;isAdmin=%3;"
                          "[ACCNT#2;DTBASE#4;DATA#4;TREE#4;ROUTE#4;ONLINE#4;]};")
        .arg(name, password)
        .arg(admin);
}

class DialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_UserAccounts = CUserAccounts();
        g_UserGlobalSettings.LastLoggedUser.clear();
        SetLoggedUserChangedHook([this] { ++m_titleRefreshes; });
    }
    void TearDown() override {
        SetLoggedUserChangedHook(nullptr);
        g_UserAccounts = CUserAccounts();
        g_UserGlobalSettings.LastLoggedUser.clear();
    }

    QString FilePath() const { return m_dir.file(QStringLiteral("uaccap.rem")); }
    // Loads the accounts from a file of this text; a null text loads the built-in ones.
    void LoadAccounts(const QString& text) {
        if (!text.isNull()) {
            ASSERT_TRUE(WriteBytes(FilePath(), AccountDialogsScrambled(text)));
        }
        ASSERT_TRUE(g_UserAccounts.Load(m_dir.path()));
    }

    TempFolder m_dir;
    int m_titleRefreshes = 0;
};

void AccountDialogsType(QWidget* modal, int id, const QString& text) {
    auto* edit = Item<QLineEdit>(modal, id);
    edit->clear();
    QTest::keyClicks(edit, text);
}

void AccountDialogsClick(QWidget* modal, int id) {
    QTest::mouseClick(Item<QPushButton>(modal, id), Qt::LeftButton);
}

} // namespace

TEST_F(DialogsTest, LogInListOpensOnTheLastLoggedUser) {
    // "op" twice: the last of them is chosen.
    LoadAccounts("enableAcc=1;" + AccountDialogsBlock("admin", "", 1) + AccountDialogsBlock("op", "") + AccountDialogsBlock("view", "") +
                 AccountDialogsBlock("op", ""));
    struct Case {
        const char* last;
        int selected;
        bool passwordEnabled;
    };
    const Case cases[] = {{"", 0, true}, {"nobody", 0, true}, {"op", 3, true}, {"view", 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.last);
        g_UserGlobalSettings.LastLoggedUser = QString::fromUtf8(c.last);
        LogInDlg dlg;
        QStringList texts;
        int selected = -1;
        bool enabled = false, focused = false;
        CImageButton* picture = nullptr;
        QRect pictureRect;
        WhenModal([&](QWidget* modal) {
            auto* list = Item<QComboBox>(modal, IDC_ACCOUNT);
            for (int i = 0; i < list->count(); ++i)
                texts << list->itemText(i);
            selected = list->currentIndex();
            enabled = Item<QLineEdit>(modal, IDC_PASSWORD)->isEnabled();
            focused = modal->focusWidget() == Item<QLineEdit>(modal, IDC_PASSWORD);
            picture = Item<CImageButton>(modal, IDC_PICTURE);
            pictureRect = picture ? picture->geometry() : QRect();
            QTest::keyClick(modal, Qt::Key_Escape);
        });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_EQ(texts, (QStringList{"Admin", "Full op", "View", "Full op"}));
        EXPECT_EQ(selected, c.selected);
        EXPECT_EQ(enabled, c.passwordEnabled);
        EXPECT_EQ(focused, c.passwordEnabled);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(pictureRect, DialogUnitsToPixels(QRect(7, 7, 56, 56), dlg.GetBaseUnits()));
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("User Permissions"));
        EXPECT_EQ(g_UserAccounts.GetLoggedUser(), nullptr);
    }
}

TEST_F(DialogsTest, ViewLogsInWithTheEmptyPassword) {
    LoadAccounts("enableAcc=1;" + AccountDialogsBlock("admin", "8906", 1) + AccountDialogsBlock("op", "") + AccountDialogsBlock("view", ""));
    LogInDlg dlg;
    QString passwordAfter;
    bool enabledAfter = true;
    QString buttonText;
    WhenModal([&](QWidget* modal) {
        buttonText = Item<QPushButton>(modal, IDC_LOGIN)->text();
        AccountDialogsType(modal, IDC_PASSWORD, QStringLiteral("typed"));
        auto* list = Item<QComboBox>(modal, IDC_ACCOUNT);
        QTest::keyClick(list, Qt::Key_Down); // "op"
        QTest::keyClick(list, Qt::Key_Down); // "view"
        passwordAfter = Item<QLineEdit>(modal, IDC_PASSWORD)->text();
        enabledAfter = Item<QLineEdit>(modal, IDC_PASSWORD)->isEnabled();
        AccountDialogsClick(modal, IDC_LOGIN);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(buttonText, QStringLiteral("Log in"));
    EXPECT_EQ(passwordAfter, QString());
    EXPECT_FALSE(enabledAfter);
    ASSERT_NE(g_UserAccounts.GetLoggedUser(), nullptr);
    EXPECT_EQ(g_UserAccounts.GetLoggedUser()->m_UserName, QStringLiteral("view"));
    EXPECT_EQ(g_UserGlobalSettings.LastLoggedUser, QStringLiteral("view"));
}

TEST_F(DialogsTest, WrongPasswordKeepsTheDialogOpen) {
    LoadAccounts("enableAcc=1;" + AccountDialogsBlock("admin", "8906", 1) + AccountDialogsBlock("view", ""));
    LogInDlg dlg;
    BoxSeen seen;
    bool stayed = false;
    QString kept;
    UserAccount* loggedMeanwhile = reinterpret_cast<UserAccount*>(1);
    WhenModal([&](QWidget* modal) {
        AccountDialogsType(modal, IDC_PASSWORD, QStringLiteral("8907"));
        AnswerNextBox(seen, modal);
        Key(modal, Qt::Key_Return);
        stayed = modal->isVisible();
        kept = Item<QLineEdit>(modal, IDC_PASSWORD)->text();
        loggedMeanwhile = g_UserAccounts.GetLoggedUser();
        AccountDialogsType(modal, IDC_PASSWORD, QStringLiteral("8906"));
        Key(modal, Qt::Key_Return); // Enter logs in as the button does
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(seen.text, QStringLiteral("Incorrect password"));
    EXPECT_EQ(seen.caption, QStringLiteral("Error"));
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(kept, QStringLiteral("8907"));
    EXPECT_EQ(loggedMeanwhile, nullptr);
    ASSERT_NE(g_UserAccounts.GetLoggedUser(), nullptr);
    EXPECT_EQ(g_UserAccounts.GetLoggedUser()->m_UserName, QStringLiteral("admin"));
    EXPECT_EQ(g_UserGlobalSettings.LastLoggedUser, QStringLiteral("admin"));
}

TEST_F(DialogsTest, EmptyListEndsWithOkAndNobodyLoggedIn) {
    LoadAccounts("enableAcc=1;");
    LogInDlg dlg;
    BoxSeen seen;
    WhenModal([&](QWidget* modal) {
        AnswerNextBox(seen, modal);
        AccountDialogsClick(modal, IDC_LOGIN);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(seen.text, QStringLiteral("Log in failed error #noSelPtr"));
    EXPECT_EQ(seen.caption, QStringLiteral("Error"));
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    EXPECT_EQ(g_UserAccounts.GetLoggedUser(), nullptr);
    EXPECT_TRUE(g_UserGlobalSettings.LastLoggedUser.isEmpty());
}

// The dialog is as wide as its title beside the title bar's icon and buttons, and as its
// texts at the default font; the controls that span it grow with it.
TEST_F(DialogsTest, UserPermissionsTakesTheWidthOfItsTexts) {
    LoadAccounts(QString());
    UserAccountsDlg dlg;
    WhenModal([&](QWidget* modal) {
        QFont titleFont = QApplication::font();
        titleFont.setBold(true);
        const int bar = modal->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, modal);
        EXPECT_GE(modal->width(), QFontMetrics(titleFont).horizontalAdvance(modal->windowTitle()) + 4 * bar);
        for (int id : {IDC_ENABLE, IDC_ADMIN_NAME, IDC_ADMIN_PASSWORD, IDC_POWER_NAME, IDC_ROUTE_NAME}) {
            QWidget* control = Item<QWidget>(modal, id);
            EXPECT_GE(control->width(), control->sizeHint().width()) << id;
            EXPECT_LE(control->geometry().right(), modal->width() - control->x()) << id;
        }
        QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
        modal->grab().save(QStringLiteral(ORVEX_ARTEFACT_DIR "/user-permissions-dialog.png"));
        AccountDialogsClick(modal, IDCANCEL);
    });
    dlg.DoModal();
}

TEST_F(DialogsTest, SwitchingAccountsOnLogsInAdmin) {
    LoadAccounts(QString()); // the built-in accounts, accounts off
    UserAccountsDlg dlg;
    struct Shown {
        bool checked = true;
        bool enabledBefore = true;
        bool enabledAfter = false;
        QStringList labels;
        QStringList boxes;
        QString switchText;
    } shown;
    BoxSeen seen;
    WhenModal([&](QWidget* modal) {
        auto* enable = Item<QCheckBox>(modal, IDC_ENABLE);
        shown.checked = enable->isChecked();
        shown.switchText = enable->text();
        shown.enabledBefore = Item<QLineEdit>(modal, IDC_ADMIN_PASSWORD)->isEnabled() ||
                              Item<QLabel>(modal, IDC_ROUTE_NAME)->isEnabled();
        for (int id : {IDC_ADMIN_NAME, IDC_POWER_NAME, IDC_ROUTE_NAME})
            shown.labels << Item<QLabel>(modal, id)->text();
        for (int id : {IDC_ADMIN_PASSWORD, IDC_POWER_PASSWORD, IDC_ROUTE_PASSWORD})
            shown.boxes << Item<QLineEdit>(modal, id)->text();
        ClickIndicator(enable);
        shown.enabledAfter = Item<QLineEdit>(modal, IDC_ADMIN_PASSWORD)->isEnabled() &&
                             Item<QLabel>(modal, IDC_ROUTE_NAME)->isEnabled();
        AnswerNextBox(seen, modal);
        AccountDialogsClick(modal, IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_FALSE(shown.checked);
    EXPECT_EQ(shown.switchText, QStringLiteral("User Permissions On"));
    EXPECT_FALSE(shown.enabledBefore);
    EXPECT_TRUE(shown.enabledAfter);
    EXPECT_EQ(shown.labels, (QStringList{"Admin", "Power", "Route"}));
    EXPECT_EQ(shown.boxes, (QStringList{"", "", ""}));
    EXPECT_EQ(seen.text, QStringLiteral("You are logged as admin"));
    EXPECT_EQ(seen.caption, QStringLiteral("Info"));
    EXPECT_EQ(seen.icon, QMessageBox::Information);
    EXPECT_TRUE(g_UserAccounts.IsAccountsOn());
    ASSERT_NE(g_UserAccounts.GetLoggedUser(), nullptr);
    EXPECT_EQ(g_UserAccounts.GetLoggedUser()->m_UserName, QStringLiteral("admin"));
    EXPECT_EQ(m_titleRefreshes, 1);
    EXPECT_EQ(g_UserGlobalSettings.LastLoggedUser, QStringLiteral("admin"));

    // Written: read back, the accounts are on and the passwords unchanged.
    CUserAccounts reread;
    reread.Load(m_dir.path());
    EXPECT_TRUE(reread.IsAccountsOn());
    EXPECT_TRUE(reread.LogIn(QStringLiteral("poweruser"), QStringLiteral("8906")));
}

TEST_F(DialogsTest, PasswordRulesWhenSwitchingOn) {
    const QString withoutRoute = "enableAcc=0;" + AccountDialogsBlock("admin", "8906", 1) + AccountDialogsBlock("poweruser", "8906");
    const QString routeWithout = withoutRoute + AccountDialogsBlock("route", "");
    struct Case {
        const char* name;
        QString accounts; // null: the built-in ones
        QString boxes[3];
        bool accepted;
    };
    const Case cases[] = {
        {"three characters", QString(), {"", "abc", ""}, false},
        {"empty boxes of accounts with passwords", QString(), {"", "", ""}, true},
        {"four characters set the password", QString(), {"", "abcd", ""}, true},
        {"empty box of an account without a password", routeWithout, {"", "", ""}, false},
        {"empty box of a missing account", withoutRoute, {"", "", ""}, false},
        {"four characters for a missing account", withoutRoute, {"", "", "wxyz"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_UserAccounts = CUserAccounts();
        QFile::remove(FilePath());
        LoadAccounts(c.accounts);
        const QByteArray before = ReadBytes(FilePath());
        UserAccountsDlg dlg;
        BoxSeen seen;
        bool stayed = false;
        WhenModal([&](QWidget* modal) {
            ClickIndicator(Item<QCheckBox>(modal, IDC_ENABLE));
            const int boxes[] = {IDC_ADMIN_PASSWORD, IDC_POWER_PASSWORD, IDC_ROUTE_PASSWORD};
            for (int i = 0; i < 3; ++i)
                AccountDialogsType(modal, boxes[i], c.boxes[i]);
            AnswerNextBox(seen, modal);
            AccountDialogsClick(modal, IDOK);
            stayed = modal->isVisible();
            if (stayed)
                AccountDialogsClick(modal, IDCANCEL);
        });
        const int result = dlg.DoModal();
        if (c.accepted) {
            EXPECT_EQ(result, IDOK);
            EXPECT_FALSE(stayed);
            EXPECT_EQ(seen.text, QStringLiteral("You are logged as admin"));
            EXPECT_TRUE(g_UserAccounts.IsAccountsOn());
            // Written: a filled box set its password, an empty one kept the old.
            CUserAccounts reread;
            reread.Load(m_dir.path());
            const QString power = c.boxes[1].isEmpty() ? QStringLiteral("8906") : c.boxes[1];
            EXPECT_TRUE(reread.LogIn(QStringLiteral("poweruser"), power));
            EXPECT_TRUE(reread.LogIn(QStringLiteral("admin"), QStringLiteral("8906")));
        } else {
            EXPECT_EQ(result, IDCANCEL);
            EXPECT_TRUE(stayed);
            EXPECT_EQ(seen.text, QStringLiteral("All accounts must have a password. The password must be at "
                                                "least 4 characters long."));
            EXPECT_EQ(seen.caption, QStringLiteral("Warning"));
            EXPECT_EQ(seen.icon, QMessageBox::Warning);
            EXPECT_FALSE(g_UserAccounts.IsAccountsOn());
            EXPECT_EQ(g_UserAccounts.GetLoggedUser(), nullptr);
            EXPECT_EQ(ReadBytes(FilePath()), before);
        }
    }
}

TEST_F(DialogsTest, SwitchingOffLogsOut) {
    LoadAccounts("enableAcc=1;" + AccountDialogsBlock("admin", "8906", 1) + AccountDialogsBlock("poweruser", "8906") +
                 AccountDialogsBlock("route", "8906"));
    ASSERT_TRUE(g_UserAccounts.LogIn(QStringLiteral("poweruser"), QStringLiteral("8906")));
    UserAccountsDlg dlg;
    bool checked = false;
    WhenModal([&](QWidget* modal) {
        checked = Item<QCheckBox>(modal, IDC_ENABLE)->isChecked();
        ClickIndicator(Item<QCheckBox>(modal, IDC_ENABLE));
        Key(modal, Qt::Key_Return);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(checked);
    EXPECT_FALSE(g_UserAccounts.IsAccountsOn());
    EXPECT_EQ(g_UserAccounts.GetLoggedUser(), nullptr);
    EXPECT_EQ(m_titleRefreshes, 1);
    CUserAccounts reread;
    reread.Load(m_dir.path());
    EXPECT_FALSE(reread.IsAccountsOn());
}

TEST_F(DialogsTest, CancelChangesNothing) {
    LoadAccounts("enableAcc=1;" + AccountDialogsBlock("admin", "8906", 1) + AccountDialogsBlock("poweruser", "8906") +
                 AccountDialogsBlock("route", "8906"));
    ASSERT_TRUE(g_UserAccounts.LogIn(QStringLiteral("route"), QStringLiteral("8906")));
    UserAccount* logged = g_UserAccounts.GetLoggedUser();
    const QByteArray before = ReadBytes(FilePath());
    UserAccountsDlg dlg;
    WhenModal([&](QWidget* modal) {
        ClickIndicator(Item<QCheckBox>(modal, IDC_ENABLE));
        AccountDialogsType(modal, IDC_ADMIN_PASSWORD, QStringLiteral("zzzz"));
        AccountDialogsClick(modal, IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(g_UserAccounts.IsAccountsOn());
    EXPECT_EQ(g_UserAccounts.GetLoggedUser(), logged);
    EXPECT_TRUE(g_UserAccounts.FindAccount(QStringLiteral("admin"))->MatchesPassword(QStringLiteral("8906")));
    EXPECT_EQ(ReadBytes(FilePath()), before);
    EXPECT_EQ(m_titleRefreshes, 0);

    // The login dialog's Esc, likewise.
    LogInDlg login;
    WhenModal([&](QWidget* modal) {
        AccountDialogsType(modal, IDC_PASSWORD, QStringLiteral("8906"));
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    EXPECT_EQ(login.DoModal(), IDCANCEL);
    EXPECT_EQ(g_UserAccounts.GetLoggedUser(), logged);
}

TEST(DialogsImageButton, PictureIsFittedCentredAndKeyed) {
    const QColor background(0, 128, 0);
    QImage source(QStringLiteral(":/PNG/582"));
    ASSERT_EQ(source.size(), QSize(128, 128));
    source = source.convertToFormat(QImage::Format_RGB32);
    // The source's drawn area (everything that is not magenta).
    QRect drawn;
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
            if (source.pixel(x, y) != qRgb(255, 0, 255))
                drawn |= QRect(x, y, 1, 1);
    ASSERT_FALSE(drawn.isEmpty());

    struct Case {
        QSize size;
        QRect fitted;
    };
    const Case cases[] = {
        {{100, 60}, {20, 0, 60, 60}},   // wider than high: full height, centred across
        {{60, 101}, {0, 20, 60, 60}},   // taller than wide: full width, centred down (101 / 2 - 30)
        {{128, 128}, {0, 0, 128, 128}}, // its own size
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size.width() * 1000 + c.size.height());
        QWidget parent;
        parent.setAutoFillBackground(true);
        QPalette palette = parent.palette();
        palette.setColor(QPalette::Window, background);
        parent.setPalette(palette);
        parent.resize(c.size);
        CImageButton button(&parent);
        button.setGeometry(QRect(QPoint(0, 0), c.size));
        ASSERT_TRUE(button.LoadImage(582, QStringLiteral("PNG")));
        EXPECT_FALSE(button.LoadImage(582, QStringLiteral("PNG"))) << "a second picture";
        button.setDown(true); // the pressed state draws the same
        const QImage grab = parent.grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(grab.size(), c.size);
        QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
        grab.save(QStringLiteral(ORVEX_ARTEFACT_DIR "/image-button-%1x%2.png")
                      .arg(c.size.width())
                      .arg(c.size.height()));

        QRect painted;
        int magenta = 0;
        for (int y = 0; y < grab.height(); ++y) {
            for (int x = 0; x < grab.width(); ++x) {
                const QColor p = grab.pixelColor(x, y);
                if (p.red() > 200 && p.green() < 60 && p.blue() > 200)
                    ++magenta;
                if (p != background)
                    painted |= QRect(x, y, 1, 1);
            }
        }
        EXPECT_EQ(magenta, 0);
        // The drawn area lands where the fitted picture puts it (a pixel of smoothing aside).
        const double scale = c.fitted.width() / 128.0;
        const double edges[4][2] = {
            {double(painted.left()), c.fitted.x() + drawn.left() * scale},
            {double(painted.top()), c.fitted.y() + drawn.top() * scale},
            {painted.right() + 1.0, c.fitted.x() + (drawn.right() + 1) * scale},
            {painted.bottom() + 1.0, c.fitted.y() + (drawn.bottom() + 1) * scale},
        };
        for (const auto& [got, want] : edges)
            EXPECT_NEAR(got, want, 1.0);
        // Inside the picture: the head's colour at its centre, the background in its corner.
        const QPoint head(c.fitted.x() + int(54 * scale), c.fitted.y() + int(40 * scale));
        const QColor h = grab.pixelColor(head);
        const QColor s = source.pixelColor(54, 40);
        EXPECT_LE(std::abs(h.red() - s.red()) + std::abs(h.green() - s.green()) +
                      std::abs(h.blue() - s.blue()),
                  12);
        EXPECT_EQ(grab.pixelColor(c.fitted.topLeft() + QPoint(1, 1)), background);
    }

    // No resource, no picture; an empty button draws nothing.
    CImageButton empty;
    EXPECT_FALSE(empty.LoadImage(999, QStringLiteral("PNG")));
}
