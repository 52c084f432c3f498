// The server database dialog against a database list of test databases: the checks of OK in
// their order and with their messages, the name key made free with a blank, and the two
// modes with and without partitioning.
#include "controls/NewDbMySqlDlg.h"

#include "ControlsTestSupport.h"
#include "DialogDriving.h"
#include "core/ProgramFolders.h"
#include "core/StringUtils.h"
#include "database/DbList.h"
#include "database/sqlite/DB_SQLite.h"
#include "odbc/OdbcTestSupport.h"
#include "platform/PrivateProfile.h"
#include "settings/UserGlobalSettings.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

using namespace platform::ui;
using namespace modaltest;
using controlstest::ClickButton;
using controlstest::TypeInto;

namespace {

// Each control carries its id as decimal text in its Qt object name. The first test relies on this
// when it turns the name of the focused widget back into a number with toInt() and compares it
// with these constants, so an id changed in the dialog has to be changed here too.
constexpr int IDC_LIST_NAME = 1609;
constexpr int IDC_DB_NAME = 1844;
constexpr int IDC_SERVER = 1023;
constexpr int IDC_USER = 1621;
constexpr int IDC_PASSWORD = 1578;
constexpr int IDC_OPEN_LAST = 2142;
constexpr int IDC_TYPE = 1611;
constexpr int IDC_ROUTE = 1265;
constexpr int IDC_ONLINE = 1266;

// The flag goes into the ini file named by GetCfgIniPath(), so it outlives the dialog and the test
// that set it. The tests call this before they build the dialog. A failed ASSERT_TRUE ends just
// this helper: the calling test is marked as failed but runs on.
void SetPartitioning(bool on) {
    g_UserGlobalSettings.EnsureSettingsFile();
    ASSERT_TRUE(platform::WritePrivateProfileString("Online", "Part", on ? "1" : "0", GetCfgIniPath()));
}

// "A12345678B" and "B12345678A" share a name key: the first and the tenth character shift
// alike.
class NewDbMySqlDlgTest : public ::testing::Test {
protected:
    // The names are picked for the key checks. "A12345678B" is listed both with and without a
    // trailing blank, so for a name with the same key the variant with a blank is taken as well.
    // "C12345678D" has no such twin, so there the blank gives a free key. "plant" serves the
    // comparison of whole names. The fixture keeps no pointers of its own to these objects and
    // reaches them through m_List.
    void SetUp() override {
        for (const char* name : {"plant", "A12345678B", "A12345678B ", "C12345678D"})
            m_List.Add(new DB_SQLite(QString::fromLatin1(name), &m_Sink));
    }
    // Runs even after a failed ASSERT has cut a test short, so a partitioning flag left on does
    // not leak into the next test through the ini file.
    void TearDown() override { SetPartitioning(false); }

    // The returned pointer is owned by m_Dialog and is valid until the next Make() or the end of
    // the test. The preset texts pass all checks of OK as they stand, so a test has to change just
    // the field it is about.
    CNewDbMySqlDlg* Make(bool creation, bool online = false) {
        m_Dialog = std::make_unique<CNewDbMySqlDlg>(creation, "New Database (MySQL)", "Line 1", "line_1",
                                                    "127.0.0.1", "root", "pw", online, &m_List);
        // This text shows up in brackets in the message about an unsafe server database name,
        // where the list name has "Orvex" instead.
        m_Dialog->m_ServerKind = QStringLiteral("MySQL Server");
        return m_Dialog.get();
    }

    // The order of these members matters. m_List is built with the address of m_Sink, and the
    // dialog gets the address of m_List. Members are destroyed in reverse order, so the dialog
    // goes first and the sink last; reordering them would leave pointers to destroyed objects.
    odbctest::RecordingSink m_Sink;
    CDbList m_List{&m_Sink};
    std::unique_ptr<CNewDbMySqlDlg> m_Dialog;
};

} // namespace

// Each row gets a new dialog, one refused OK and then Cancel. What the refusal left behind is
// recorded inside the callback and compared after DoModal() has returned.
TEST_F(NewDbMySqlDlgTest, NamesAreCheckedInOrderAndARefusalKeepsTheDialogOpen) {
    // The list of characters is taken from GetUnsafeCharsText(), so the expected text follows that
    // function when the set changes.
    const QString unsafe = QStringLiteral("Database name (Orvex) include unsafe characters, like: ") +
                           GetUnsafeCharsText() + QStringLiteral(". \nPlease replace this characters.");
    struct Case {
        const char* name;
        const char* listName;
        const char* dbName;
        QString text;
        const char* caption;
        QMessageBox::Icon icon;
        int focused; // 0: not checked
    };
    // The key row, traced: "B12345678A" has the key of "A12345678B", and with a blank added it has
    // the key of "A12345678B ". Both are listed, so the blank does not help and OK refuses.
    // "PLANT" differs from the listed "plant" in case alone and must be reported as the same name,
    // not as a key clash.
    const Case cases[] = {
        {"one-character list name", "p", "line_1", "Please enter database name (Orvex).", "Warning",
         QMessageBox::Warning, 0},
        {"one-character server name", "Line 1", "d", "Please enter database name (Orvex).", "Warning",
         QMessageBox::Warning, 0},
        {"brackets", "plant[1]", "line_1", unsafe, "Warning", QMessageBox::Warning, IDC_LIST_NAME},
        {"unsafe server name", "Line 1", "line'1",
         QStringLiteral("Database name (MySQL Server) include unsafe characters, like: ") +
             GetUnsafeCharsText() + QStringLiteral(". \nPlease replace this characters."),
         "Warning", QMessageBox::Warning, IDC_DB_NAME},
        {"key and key with blank taken", "B12345678A", "line_1",
         "A database with the same HASH (generated from the database name) already exist in the database "
         "list. "
         "Edit the database name a bit (e.g. add a space to the end of the database name)",
         "Warning", QMessageBox::Warning, IDC_LIST_NAME},
        {"same name", "PLANT", "line_1", "Database with this name already exists!", "Error",
         QMessageBox::Information, IDC_LIST_NAME},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CNewDbMySqlDlg* dialog = Make(true);
        BoxSeen box;
        bool stayed = false;
        int focused = 0;
        QString kept;
        // The callback has to be registered before DoModal(), which blocks until the dialog
        // closes. It may capture the locals by reference because DoModal() returns within the same
        // pass of the loop.
        WhenModal([&](QWidget* modal) {
            TypeInto(modal, IDC_LIST_NAME, c.listName);
            TypeInto(modal, IDC_DB_NAME, c.dbName);
            // The answer must be prepared before the click. The message box runs a modal loop of
            // its own, so the click on OK does not return until something closes the box.
            AnswerNextBox(box, modal);
            ClickButton(modal, IDOK);
            // Visibility, text and focus have to be read before the Cancel below, which closes the
            // dialog and would make every row look as if OK had closed it.
            stayed = modal->isVisible();
            kept = Item<QLineEdit>(modal, IDC_LIST_NAME)->text();
            // Without a focused widget the value stays 0, which is none of the ids, so a row that
            // expects a certain field fails.
            if (QWidget* f = modal->focusWidget())
                focused = f->objectName().toInt();
            // A refused OK leaves the modal loop running; this Cancel is what lets DoModal()
            // return, and it gives the IDCANCEL expected below.
            ClickButton(modal, IDCANCEL);
        });
        EXPECT_EQ(dialog->DoModal(), IDCANCEL);
        EXPECT_TRUE(stayed);
        EXPECT_EQ(box.text, c.text);
        EXPECT_EQ(box.caption, c.caption);
        EXPECT_EQ(box.icon, c.icon);
        // For the key row this also shows that trying the name with a blank does not alter the
        // text in the box.
        EXPECT_EQ(kept, c.listName);
        if (c.focused) {
            EXPECT_EQ(focused, c.focused);
        }
    }
    // The percent sign must appear once in the message. A doubled one, as a format string would
    // need it, would give 2.
    EXPECT_EQ(unsafe.count('%'), 1);
}

// "D12345678C" is "C12345678D" with the first and tenth characters swapped, so both have the same
// key. The variant with a trailing blank is not in the list, so OK accepts it without a message
// and returns the changed name in m_ListName.
TEST_F(NewDbMySqlDlgTest, ACollidingNameKeyIsMadeFreeWithABlank) {
    CNewDbMySqlDlg* dialog = Make(true);
    QString shown;
    WhenModal([&](QWidget* modal) {
        TypeInto(modal, IDC_LIST_NAME, "D12345678C");
        ClickButton(modal, IDOK);
        // The box is read after OK on purpose: the blank goes into the result, not into the field.
        shown = Item<QLineEdit>(modal, IDC_LIST_NAME)->text();
    });
    ASSERT_EQ(dialog->DoModal(), IDOK);
    EXPECT_EQ(dialog->m_ListName, "D12345678C ");
    EXPECT_EQ(shown, "D12345678C") << "the box keeps the name as typed";
}

TEST_F(NewDbMySqlDlgTest, EveryEmptyServerFieldIsAskedForInOrder) {
    CNewDbMySqlDlg* dialog = Make(true);
    QStringList messages;
    WhenModal([&](QWidget* modal) {
        // All three fields are emptied before the first OK, so each message shows which check
        // comes first among those still failing.
        for (int id : {IDC_SERVER, IDC_USER, IDC_PASSWORD})
            Item<QLineEdit>(modal, id)->clear();
        // Each pair names the field that the next message should ask for and the text that then
        // satisfies it. The first OK asks for the server; with "db-host" filled in, the second
        // asks for the user, and the third for the password.
        for (auto [id, text] : {std::pair{IDC_SERVER, "db-host"}, std::pair{IDC_USER, "orvex"},
                                std::pair{IDC_PASSWORD, "s3cret"}}) {
            BoxSeen box;
            AnswerNextBox(box, modal);
            ClickButton(modal, IDOK);
            messages << box.text + " | " + box.caption;
            TypeInto(modal, id, text);
        }
        // No answer is prepared for this click, since with all three fields filled OK must close
        // the dialog without a message.
        ClickButton(modal, IDOK);
    });
    ASSERT_EQ(dialog->DoModal(), IDOK);
    EXPECT_EQ(messages,
              (QStringList{"Please enter server name. | Warning", "Please enter server user name. | Warning",
                           "Please enter server password. | Warning"}));
    EXPECT_EQ(dialog->m_Server, "db-host");
    EXPECT_EQ(dialog->m_User, "orvex");
    EXPECT_EQ(dialog->m_Password, "s3cret");
    EXPECT_EQ(dialog->m_ListName, "Line 1");
    EXPECT_EQ(dialog->m_ServerDbName, "line_1");
}

TEST_F(NewDbMySqlDlgTest, CreationModeAsksTheKindAndPreselectsOnline) {
    for (const bool online : {true, false}) {
        SCOPED_TRACE(online);
        CNewDbMySqlDlg* dialog = Make(true, online);
        // The start values are chosen against the expected ones: typeShown must become true and
        // openLastShown false. If the callback did not run, the test would fail instead of passing
        // on defaults.
        bool onlineChecked = false, routeChecked = false, typeShown = false, openLastShown = true;
        QString caption, selected, passwordMode;
        WhenModal([&](QWidget* modal) {
            if (online)
                controlstest::SaveArtefact(modal, "CNewDbMySqlDlg");
            caption = modal->windowTitle();
            onlineChecked = Item<QRadioButton>(modal, IDC_ONLINE)->isChecked();
            routeChecked = Item<QRadioButton>(modal, IDC_ROUTE)->isChecked();
            typeShown = Item<QGroupBox>(modal, IDC_TYPE)->isVisible();
            openLastShown = Item<QCheckBox>(modal, IDC_OPEN_LAST)->isVisible();
            // The preset list name must be fully selected at opening, so that the first key typed
            // replaces it.
            selected = Item<QLineEdit>(modal, IDC_LIST_NAME)->selectedText();
            passwordMode =
                Item<QLineEdit>(modal, IDC_PASSWORD)->echoMode() == QLineEdit::Password ? "masked" : "";
            ClickButton(modal, IDOK);
        });
        ASSERT_EQ(dialog->DoModal(), IDOK);
        EXPECT_EQ(caption, "New Database (MySQL)");
        EXPECT_EQ(onlineChecked, online);
        EXPECT_EQ(routeChecked, !online);
        EXPECT_TRUE(typeShown);
        EXPECT_FALSE(openLastShown);
        EXPECT_EQ(selected, "Line 1");
        EXPECT_EQ(passwordMode, "masked");
        EXPECT_EQ(dialog->m_Online, online);
        // The check box is hidden in this mode, so the result must stay false whichever of the two
        // kinds is chosen.
        EXPECT_FALSE(dialog->m_OpenLast);
    }
}

TEST_F(NewDbMySqlDlgTest, AttachModeOffersOpenLastOnlyWithPartitioningAndMovesTheButtonsUp) {
    // The height of the creation dialog is measured first, as the yardstick for the shorter attach
    // dialog in the loop below.
    int creationHeight = 0;
    {
        CNewDbMySqlDlg* dialog = Make(true);
        WhenModal([&](QWidget* modal) {
            creationHeight = modal->height();
            ClickButton(modal, IDCANCEL);
        });
        dialog->DoModal();
    }
    for (const bool partitioning : {false, true}) {
        SCOPED_TRACE(partitioning);
        SetPartitioning(partitioning);
        CNewDbMySqlDlg* dialog = Make(false, true);
        // Again set against the expected values, so a callback that did not run cannot pass for a
        // hidden group or an unticked box.
        bool typeShown = true, openLastShown = false, openLastChecked = true;
        int okTop = 0, routeTop = 0, height = 0, cancelBottom = 0;
        WhenModal([&](QWidget* modal) {
            if (!partitioning)
                controlstest::SaveArtefact(modal, "CNewDbMySqlDlg_attach");
            // The radio button is asked separately from the group box, because hiding a group box
            // does not hide buttons that merely lie on top of it as siblings.
            typeShown = Item<QGroupBox>(modal, IDC_TYPE)->isVisible() ||
                        Item<QRadioButton>(modal, IDC_ROUTE)->isVisible();
            auto* openLast = Item<QCheckBox>(modal, IDC_OPEN_LAST);
            openLastShown = openLast->isVisible();
            openLastChecked = openLast->isChecked();
            okTop = Item<QPushButton>(modal, IDOK)->y();
            // A hidden widget keeps its geometry, so the invisible radio button still marks the
            // place the buttons are measured against.
            routeTop = Item<QRadioButton>(modal, IDC_ROUTE)->y();
            // QRect::bottom() is the last row inside the rectangle, hence the + 1 to get the edge
            // itself. A button at y 100 with height 23 gives 122 + 1 = 123.
            cancelBottom = Item<QPushButton>(modal, IDCANCEL)->geometry().bottom() + 1;
            height = modal->height();
            // The box is ticked just where it is shown, so m_OpenLast must come out equal to the
            // partitioning flag in both passes.
            if (openLastShown)
                ClickIndicator(openLast);
            ClickButton(modal, IDOK);
        });
        ASSERT_EQ(dialog->DoModal(), IDOK);
        EXPECT_FALSE(typeShown);
        EXPECT_EQ(openLastShown, partitioning);
        EXPECT_FALSE(openLastChecked) << "starts unticked";
        EXPECT_EQ(dialog->m_OpenLast, partitioning);
        // OK sits 20 pixels below the top of the hidden radio button, and the dialog ends 8 pixels
        // below Cancel. Changing the layout of the attach mode means changing both numbers.
        EXPECT_EQ(okTop, routeTop + 20);
        EXPECT_EQ(height, cancelBottom + 8);
        EXPECT_LT(height, creationHeight);
    }
}

// The captions the server databases give the dialog, wider than its template: each is whole in
// the title bar beside the icon and the three buttons; the fields span the wider dialog and the
// buttons stay inside it in their order.
TEST_F(NewDbMySqlDlgTest, TheTitleIsWholeAndTheFieldsKeepTheRightMargin) {
    const struct {
        const char* caption;
        bool creation;
    } cases[] = {{"New Database (MySQL Server)", true}, {"Add Database (MySQL Server)", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        // Built directly and not through Make(), which has a fixed caption. m_ServerKind is not
        // set here; the test just opens the dialog and cancels it.
        m_Dialog = std::make_unique<CNewDbMySqlDlg>(c.creation, QString::fromLatin1(c.caption), "Line 1",
                                                    "line_1", "127.0.0.1", "root", "pw", true, &m_List);
        int width = 0, serverRight = 0, cancelRight = 0, okRight = 0, cancelLeft = 0, need = 0;
        WhenModal([&](QWidget* modal) {
            QFont titleFont = QApplication::font();
            titleFont.setBold(true);
            const int bar = modal->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, modal);
            // The width needed is the caption in bold plus four squares of the title bar's height,
            // one for the icon and three for the buttons. With a bar of 30 pixels that is the text
            // plus 120.
            need = QFontMetrics(titleFont).horizontalAdvance(modal->windowTitle()) + 4 * bar;
            if (c.creation)
                controlstest::SaveArtefact(modal, "CNewDbMySqlDlg_title");
            width = modal->width();
            serverRight = Item<QLineEdit>(modal, IDC_SERVER)->geometry().right() + 1;
            cancelRight = Item<QPushButton>(modal, IDCANCEL)->geometry().right() + 1;
            cancelLeft = Item<QPushButton>(modal, IDCANCEL)->x();
            okRight = Item<QPushButton>(modal, IDOK)->geometry().right() + 1;
            ClickButton(modal, IDCANCEL);
        });
        m_Dialog->DoModal();
        EXPECT_GE(width, need) << "the title beside the title bar's icon and three buttons";
        // Together with the next check this keeps the right edge of the field between 4 and 13
        // pixels from the dialog's edge. For a width of 300 it must lie from 287 to 296. A field
        // left at its template width in a widened dialog would fall short of that.
        EXPECT_GT(serverRight, width - 14) << "the edit spans to the right margin";
        EXPECT_LE(serverRight, width - 4);
        EXPECT_LE(cancelRight, width - 4);
        EXPECT_LT(okRight, cancelLeft) << "OK stays left of Cancel";
    }
}
