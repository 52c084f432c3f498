// The SQL Server database dialog on its own: its checks against the program's database list,
// Windows authentication, the two modes' controls and places, and the server list filled once.
#include "app/dbtools/NewDbMsSqlDlg.h"
#include "ModalDriver.h"
#include "app/PallixApp.h"
#include "controls/DialogDriving.h"
#include "core/ProgramFolders.h"
#include "core/StringUtils.h"
#include "database/sqlite/DB_SQLite.h"
#include "platform/PrivateProfile.h"
#include "platform/ui/DialogTemplate.h"
#include "settings/UserGlobalSettings.h"
#include "support/GroupFramePicture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyle>

using namespace platform::ui;
using namespace modaltest;
using controlstest::ClickButton;
using controlstest::TypeInto;

namespace {

// Control ids the tests use to reach into the open dialog; they must equal the ids the dialog
// gives its controls, or the lookups miss.
constexpr int IDC_NAME = 1609;
constexpr int IDC_DB_NAME = 1843;
constexpr int IDC_SERVER = 1017;
constexpr int IDC_ENCRYPT = 1483;
constexpr int IDC_TRUSTED = 1482;
constexpr int IDC_USER = 1006;
constexpr int NEW_DB_MS_SQL_DLG_IDC_PASSWORD = 1007;
constexpr int IDC_TYPE = 1611;
constexpr int IDC_ROUTE = 1265;
constexpr int IDC_ONLINE = 1266;
// Shown in attach mode while partitioning is on. The layout test also measures from its position
// when it is hidden.
constexpr int IDC_OPEN_LAST = 2142;

// Writes the setting to the ini file, so it outlives the dialog and the test that set it. A failed
// ASSERT leaves just this function and the calling test runs on.
void SetPartitioning(bool on) {
    g_UserGlobalSettings.EnsureSettingsFile();
    ASSERT_TRUE(platform::WritePrivateProfileString("Online", "Part", on ? "1" : "0", GetCfgIniPath()));
}

// The server list of a driver that browses, counted.
class BrowsingDlg : public CNewDbMsSqlDlg {
public:
    using CNewDbMsSqlDlg::CNewDbMsSqlDlg;
    // Calls of ListServers on this dialog, which tell a list filled once from one filled at each
    // drop-down.
    int listed = 0;

protected:
    // The names are out of alphabetical order, so comparing the combo's items with them also shows
    // that the order given here is kept.
    void ListServers(std::vector<QString>& servers) override {
        ++listed;
        servers = {"srv-b", "srv-a"};
    }
};

// "A12345678B" and "B12345678A" share a name key.
class NewDbMsSqlDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(GetDataFolder()));
        // The old list goes first, so that entries left by an earlier test cannot clash with the
        // names typed here. The two databases must exist before LoadDatabaseList runs, as the
        // duplicate and name key checks are made against the loaded list.
        QFile::remove(GetDbIniPath());
        for (const char* name : {"plant", "A12345678B"})
            delete DB_SQLite::CreateDatabaseAt(name, m_folder.file(QString::fromLatin1(name) + ".vxb"));
        m_app = std::make_unique<CPallixApp>();
        m_app->LoadDatabaseList();
    }
    // Runs after a failed ASSERT as well, so a test that stops with partitioning on does not hand
    // it to the next one.
    void TearDown() override {
        SetPartitioning(false);
        m_app.reset();
        QFile::remove(GetDbIniPath());
    }

    // Fills the boxes, presses OK and answers a warning; whether the dialog stayed open.
    static bool FillAndOk(QWidget* modal, const QString& name, const QString& dbName, const QString& server,
                          const QString& user, const QString& password, BoxSeen& box) {
        TypeInto(modal, IDC_NAME, name);
        TypeInto(modal, IDC_DB_NAME, dbName);
        // Sets the text without opening the drop-down, so filling the boxes does not ask for the
        // server list.
        Item<QComboBox>(modal, IDC_SERVER)->setEditText(server);
        TypeInto(modal, IDC_USER, user);
        TypeInto(modal, NEW_DB_MS_SQL_DLG_IDC_PASSWORD, password);
        // Arranged before OK is pressed, because a warning comes up while the click is still being
        // handled and would wait there for its answer.
        AnswerNextBox(box, modal);
        ClickButton(modal, IDOK);
        // Still visible means the dialog refused the input; an accepted OK has closed it by now.
        return modal->isVisible();
    }

    testsupport::TempFolder m_folder;
    std::unique_ptr<CPallixApp> m_app;
};

} // namespace

TEST_F(NewDbMsSqlDlgTest, RefusalsComeInOrderWithTheirWarnings) {
    const QString unsafe = QStringLiteral("Database name (Orvex) include unsafe characters, like: ") +
                           GetUnsafeNameCharsText() + QStringLiteral(". \nPlease replace this characters.");
    struct Case {
        const char *name, *dbName, *server, *user, *password;
        QString text;
    };
    // Each row spoils one field of an otherwise good set. One character is too short for a name,
    // server, user or password, while the two of "sa" and "pw" are enough. "PLANT" meets the
    // "plant" made in SetUp, so names are compared without regard to case.
    const Case cases[] = {
        {"p", "line_1", "srv", "sa", "pw", "Please enter database name (Orvex)."},
        {"Line 1", "d", "srv", "sa", "pw", "Please enter database name (Orvex)."},
        {"Line:1", "line_1", "srv", "sa", "pw", unsafe},
        {"Line 1", "line%1", "srv", "sa", "pw",
         QStringLiteral("Database name (SQL Server) include unsafe characters, like: ") +
             GetUnsafeNameCharsText() + QStringLiteral(". \nPlease replace this characters.")},
        {"Line 1", "line_1", "s", "sa", "pw", "Please enter server name."},
        {"Line 1", "line_1", "srv", "s", "pw", "Please enter server user name."},
        {"Line 1", "line_1", "srv", "sa", "p", "Please enter server password."},
        {"PLANT", "line_1", "srv", "sa", "pw", "Database with this name already exists!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        CNewDbMsSqlDlg dialog("SQL Server", "New Database - SQL Server", 1, 0, 1);
        BoxSeen box;
        bool stayed = false;
        // Set up before DoModal, which does not return until the dialog closes; the steps run from
        // inside that call.
        WhenModal([&](QWidget* modal) {
            stayed = FillAndOk(modal, c.name, c.dbName, c.server, c.user, c.password, box);
            // A refused OK leaves the dialog open, so without this Cancel DoModal would never
            // return. Had the input been accepted, DoModal would give IDOK and fail the check
            // below.
            ClickButton(modal, IDCANCEL);
        });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_TRUE(stayed);
        EXPECT_EQ(box.text, c.text);
        EXPECT_EQ(box.caption, "Warning");
        EXPECT_EQ(box.icon, QMessageBox::Warning);
    }
    // The box text was compared with this string above, so a single percent sign here means the
    // warning shows it once, neither doubled nor swallowed by formatting.
    EXPECT_EQ(unsafe.count('%'), 1);
}

TEST_F(NewDbMsSqlDlgTest, WindowsAuthenticationNeedsNoSignInAndForcesRoute) {
    // The last three arguments are create mode, Online chosen at opening, and whether the
    // connection options can be used; the last one at 0 greys the encryption box.
    CNewDbMsSqlDlg dialog("SQL Server", "New Database - SQL Server", 1, 1, 0);
    bool onlineFirst = false, onlineEnabled = true, encryptEnabled = true;
    WhenModal([&](QWidget* modal) {
        onlineFirst = Item<QRadioButton>(modal, IDC_ONLINE)->isChecked();
        encryptEnabled = Item<QCheckBox>(modal, IDC_ENCRYPT)->isEnabled();
        // The Online state is read before this tick and its enabled state after it, as the tick is
        // what takes the choice away.
        ClickIndicator(Item<QCheckBox>(modal, IDC_TRUSTED));
        onlineEnabled = Item<QRadioButton>(modal, IDC_ONLINE)->isEnabled();
        BoxSeen box;
        // Empty user and password would be refused under server sign-in, so the absence of a box
        // shows that those two checks are skipped.
        FillAndOk(modal, "Line 1", "line_1", "srv", "", "", box);
        EXPECT_FALSE(box.shown) << box.text.toStdString();
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(onlineFirst);
    EXPECT_FALSE(encryptEnabled) << "connection options not available";
    EXPECT_FALSE(onlineEnabled);
    // Online was chosen at opening and nobody clicked Route, so the 0 comes from ticking Windows
    // authentication.
    EXPECT_EQ(dialog.m_OnlineWanted, 0);
    EXPECT_EQ(dialog.m_TrustedConnection, 1);
    EXPECT_TRUE(dialog.m_User.isEmpty() && dialog.m_Password.isEmpty());
    EXPECT_EQ(dialog.m_Server, "srv");
}

TEST_F(NewDbMsSqlDlgTest, ACollidingNameKeyTakesABlank) {
    CNewDbMsSqlDlg dialog("SQL Server", "Add Database - SQL Server", 0, 0, 1);
    WhenModal([&](QWidget* modal) {
        BoxSeen box;
        FillAndOk(modal, "B12345678A", "line_1", "srv", "sa", "pw", box);
        EXPECT_FALSE(box.shown) << box.text.toStdString();
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    // The name differs from "A12345678B", so it is no duplicate, but the keys clash. The dialog
    // settles this without a box by adding one blank, turning 10 characters into 11.
    EXPECT_EQ(dialog.m_Name, "B12345678A ");
}

// The database-name label names the server kind the dialog was opened for.
TEST_F(NewDbMsSqlDlgTest, TheDatabaseNameLabelNamesTheServerKind) {
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("MS SQL Server 2012"), QStringLiteral("Database Name (MS SQL Server 2012):")},
        {QStringLiteral("Dameng DM8"), QStringLiteral("Database Name (Dameng DM8):")},
        {QString(), QStringLiteral("Database Name (SQL Server):")}};
    for (const auto& [kind, label] : cases) {
        CNewDbMsSqlDlg dialog("SQL Server", "New Database", 1, 0, 1);
        // Must be set before DoModal, since the label is read as soon as the dialog is up. An
        // empty kind falls back to "SQL Server".
        dialog.m_ServerKind = kind;
        QString shown;
        WhenModal([&](QWidget* modal) {
            shown = Item<QLabel>(modal, 1842)->text();
            ClickButton(modal, IDCANCEL);
        });
        dialog.DoModal();
        EXPECT_EQ(shown, label);
    }
}

TEST_F(NewDbMsSqlDlgTest, AttachModeHidesTheTypeAndPutsTheButtonsBelowOpenLast) {
    struct Seen {
        QRect ok, cancel, openLast;
        int clientHeight = 0;
        bool typeShown = false, routeShown = false, onlineShown = false, openLastShown = false;
    };
    auto look = [](int create) {
        Seen seen;
        CNewDbMsSqlDlg dialog("SQL Server", "Database", create, 0, 1);
        WhenModal([&](QWidget* modal) {
            // Positions are mapped to the dialog, so controls with different parents can be
            // compared.
            auto rect = [modal](int id) {
                QWidget* w = Item<QWidget>(modal, id);
                return QRect(w->mapTo(modal, QPoint(0, 0)), w->size());
            };
            // Filled by position, so the values must stay in the order of Seen's members.
            seen = {rect(IDOK),
                    rect(IDCANCEL),
                    rect(IDC_OPEN_LAST),
                    modal->height(),
                    Item<QWidget>(modal, IDC_TYPE)->isVisible(),
                    Item<QWidget>(modal, IDC_ROUTE)->isVisible(),
                    Item<QWidget>(modal, IDC_ONLINE)->isVisible(),
                    Item<QWidget>(modal, IDC_OPEN_LAST)->isVisible()};
            ClickButton(modal, IDCANCEL);
        });
        dialog.DoModal();
        return seen;
    };
    // The setting has to be written before the dialogs it concerns are opened; the third look
    // repeats attach mode with it off.
    SetPartitioning(true);
    const Seen create = look(1);
    const Seen attach = look(0);
    SetPartitioning(false);
    const Seen attachNoParts = look(0);

    EXPECT_TRUE(create.typeShown && create.routeShown && create.onlineShown);
    EXPECT_FALSE(create.openLastShown);
    EXPECT_FALSE(attach.typeShown || attach.routeShown || attach.onlineShown);
    EXPECT_TRUE(attach.openLastShown);
    EXPECT_FALSE(attachNoParts.openLastShown);
    for (const Seen& s : {attach, attachNoParts}) {
        // The buttons keep this place even when Open Last is hidden. With its top at 100, OK and
        // Cancel start at 130, and a Cancel 23 high makes the dialog 130 + 23 + 8 = 161 high.
        EXPECT_EQ(s.ok.top(), s.openLast.top() + 30);
        EXPECT_EQ(s.cancel.top(), s.openLast.top() + 30);
        EXPECT_EQ(s.ok.left(), create.ok.left());
        EXPECT_EQ(s.cancel.left(), create.cancel.left());
        EXPECT_EQ(s.clientHeight, s.cancel.top() + s.cancel.height() + 8);
    }
    EXPECT_LT(attach.clientHeight, create.clientHeight);
}

TEST_F(NewDbMsSqlDlgTest, TheServerListIsFilledOnceOnItsFirstDropDown) {
    BrowsingDlg dialog("SQL Server", "Database", 1, 0, 1);
    QStringList items;
    WhenModal([&](QWidget* modal) {
        auto* combo = Item<QComboBox>(modal, IDC_SERVER);
        // Qt selects the first item added to an empty combo box, which would replace this text;
        // the check after the drop-downs shows that it survives the filling.
        combo->setEditText("typed");
        EXPECT_EQ(dialog.listed, 0);
        combo->showPopup();
        combo->hidePopup();
        // A second drop-down that filled the list again would bring the count to 2 and could
        // double the items.
        combo->showPopup();
        combo->hidePopup();
        for (int i = 0; i < combo->count(); ++i)
            items.append(combo->itemText(i));
        EXPECT_EQ(combo->currentText(), "typed");
        ClickButton(modal, IDCANCEL);
    });
    dialog.DoModal();
    EXPECT_EQ(dialog.listed, 1);
    EXPECT_EQ(items, QStringList({"srv-b", "srv-a"}));
}

TEST_F(NewDbMsSqlDlgTest, TheTypesButtonsSitInsideItsFrameAtTheLayoutsMargins) {
    CNewDbMsSqlDlg dialog("SQL Server", "Database", 1, 0, 1);
    WhenModal([&](QWidget* modal) {
        const QImage picture = controlstest::SaveArtefact(modal, "new-database-type");
        auto rect = [modal](int id) {
            QWidget* w = Item<QWidget>(modal, id);
            return QRect(w->mapTo(modal, QPoint(0, 0)), w->size());
        };
        auto* box = Item<QGroupBox>(modal, IDC_TYPE);
        QStyle* style = box->style();
        // The frame's inside as the style draws it, in the dialog's coordinates.
        const QRect inside = box->contentsRect().translated(rect(IDC_TYPE).topLeft());
        const QRect route = rect(IDC_ROUTE);
        const QRect online = rect(IDC_ONLINE);
        const int top = style->pixelMetric(QStyle::PM_LayoutTopMargin, nullptr, box);
        EXPECT_EQ(route.left(),
                  inside.left() + style->pixelMetric(QStyle::PM_LayoutLeftMargin, nullptr, box));
        EXPECT_EQ(route.top(), inside.top() + top);
        EXPECT_EQ(online.left(), route.left());
        EXPECT_GE(inside.bottom() - online.bottom(),
                  style->pixelMetric(QStyle::PM_LayoutBottomMargin, nullptr, box));

        // The template's distances otherwise: Online below Route, OK below the box, the
        // dialog's bottom below the buttons.
        const BaseUnits base = GetDialogBaseUnits(modal->font());
        auto units = [base](int x, int y, int cx, int cy) {
            return DialogUnitsToPixels(QRect(x, y, cx, cy), base);
        };
        // Both positions are converted and then subtracted, because converting the distance of 14
        // can round differently. With a vertical base of 13, 231 units are 375.375 pixels and 217
        // are 352.625, while 14 are 22.75.
        EXPECT_EQ(online.top() - route.top(), units(0, 231, 0, 0).top() - units(0, 217, 0, 0).top());
        const QRect templateBox = units(7, 205, 139, 40);
        const QRect templateOk = units(41, 259, 50, 14);
        // QRect's bottom is the last row inside, one less than top plus height. Both sides use it,
        // so the odd pixel cancels out, as it does in the check of the dialog's height.
        EXPECT_EQ(rect(IDOK).top() - rect(IDC_TYPE).bottom(), templateOk.top() - templateBox.bottom());
        EXPECT_EQ(rect(IDCANCEL).top(), rect(IDOK).top());
        EXPECT_EQ(modal->height() - rect(IDCANCEL).bottom(),
                  units(0, 0, 0, 280).height() - units(96, 259, 50, 14).bottom());

        // In the picture: the button inside the frame, and nothing drawn between the top of the
        // contents and the button.
        const int x = route.left() + route.height() / 2;
        grouptest::ExpectFirstControlInsideFrame(picture, modal, box);
        // qGray runs from 0 for black to 255 for white, so a frame line or title text crossing
        // this column would fall below the limit. The check relies on a light background.
        for (int y = inside.top() + 1; y < route.top(); ++y)
            EXPECT_GT(qGray(picture.pixel(x, y)), 200) << "row " << y;
        ClickButton(modal, IDCANCEL);
    });
    dialog.DoModal();
}
