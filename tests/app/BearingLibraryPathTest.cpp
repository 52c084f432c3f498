// The bearing library from end to end on a copy of the sample plant: a bearing added in Tools ->
// Bearings, edited and deleted there, assigned to a point of fan F1 through the bearing page's
// Add, read back after reopening, and its defect frequencies among the point's spectrum
// families as pump P2's library bearing is among its point's. The last bearings deleted leave
// none, on a file and on a server database.
#include "ModalDriver.h"
#include "NewCellsTestSupport.h"
#include "SamplePlantWindow.h"

#include "app/dbwindow/BearingUserDlg.h"
#include "controls/ListColourSet.h"
#include "controls/MyTabCtrl.h"
#include "database_server/ServerDbSupport.h"
#include "dialogs/tree/BearingImportDlg.h"
#include "dialogs/tree/TreeBearings.h"
#include "dialogs/tree/TreeDlg.h"
#include "graphs/data/HarmFamilies.h"
#include "support/TestSupport.h"
#include "tests/graphs/FamilyTestSupport.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTableWidget>
#include <QTreeWidget>

#include <atomic>
#include <cmath>

#include <unistd.h>

namespace {

using newcells::Sqlite;
using sampleplant::FindByPath;

// Drives the bearing dialogs with simulated clicks and keys, then checks the dialog tables, the
// database and the harmonic families computed from it. A modal dialog holds up the call that opens
// it, so each step inside one is queued first with WhenModal, and the click or command that opens
// the dialog comes after. The first fixture takes one plant through add, edit, delete, assign and
// reopen in a single test, each stage needing the rows the one before left. The second runs
// against two kinds of database and compares what the library dialog lists with what the chooser
// offers, before and after the last bearing is deleted.
void Click(QWidget* window, int id) {
    auto* button = modaltest::Item<QPushButton>(window, id);
    ASSERT_NE(button, nullptr) << id;
    QTest::mouseClick(button, Qt::LeftButton);
}

// Types the bearing into the editor once it shows and presses OK: NB, BD, PD, CA of its
// geometry, or FTF, BSF, BPFO, BPFI when it is given by its orders.
void TypeBearing(QWidget* after, const QString& name, bool byOrders, const std::vector<QString>& numbers) {
    // The handler runs after this function has returned, so it captures by value; references to
    // the name or to the temporary list of numbers would dangle by then.
    modaltest::WhenModal(
        [=](QWidget* modal) {
            auto* edit = dynamic_cast<BearingEditDlg*>(modal);
            ASSERT_NE(edit, nullptr);
            auto* coef = modaltest::Item<QCheckBox>(edit, BearingEditDlg::IDC_COEF);
            // A click toggles the box, so it is clicked only when its state differs from the
            // wanted one; an unconditional click would turn off a box that already fits.
            if (coef->isChecked() != byOrders)
                modaltest::ClickIndicator(coef);
            QLineEdit* nameField = edit->Field(BearingEditDlg::IDC_NAME);
            // Selected so that the typed keys replace a name already there, as when Spare is
            // edited into Spare 2.
            nameField->selectAll();
            QTest::keyClicks(nameField, name);
            const int first = byOrders ? BearingEditDlg::IDC_FTF : BearingEditDlg::IDC_NB;
            for (size_t i = 0; i < numbers.size(); ++i) {
                // The ids of a group are taken to be consecutive and in the order of the numbers:
                // given by orders, numbers[2] goes to IDC_FTF + 2, the BPFO field.
                QLineEdit* field = edit->Field(first + int(i));
                field->selectAll();
                QTest::keyClicks(field, numbers[i]);
            }
            treetest::SaveArtefact(edit, QStringLiteral("bearing-edit-") + name);
            Click(edit, BearingEditDlg::IDC_OK);
        },
        after);
}

// Finds the row by the name in column 1. Without a match the selection stays as it was.
void SelectRowNamed(QTableWidget* table, const QString& name) {
    for (int r = 0; r < table->rowCount(); ++r)
        if (table->item(r, 1)->text() == name)
            table->selectRow(r);
}

class BearingLibraryPathTest : public sampleplant::SamplePlantWindowTest {
protected:
    QString File() const { return m_folder.file(QStringLiteral("Orvex.vxb")); }
};

// The handlers capture locals by reference, which holds because each dialog opens and closes
// inside the call that follows its handler. An ASSERT in a handler leaves that handler alone, not
// the test, so the names gathered inside are compared again outside, where a handler that stopped
// early shows up as a short list.
TEST_F(BearingLibraryPathTest, LibraryBearingAddedInToolsReachesAFanPointsSpectrum) {
    const QString name = QStringLiteral("Fan bearing 6310");
    // Tools -> Bearings: a bearing by its geometry, another by its orders, edited and deleted.
    QStringList tableNames;
    modaltest::WhenModal([&](QWidget* modal) {
        auto* lib = dynamic_cast<BearingUserDlg_New*>(modal);
        ASSERT_NE(lib, nullptr);
        // Queued just before the button that opens the editor, since the click comes back only
        // when the editor has closed.
        TypeBearing(lib, name, false, {"8", "17.46", "80", "0"});
        Click(lib, BearingUserDlg_New::IDC_ADD);
        TypeBearing(lib, QStringLiteral("Spare"), true, {"0.4", "2.1", "3.1", "4.9"});
        Click(lib, BearingUserDlg_New::IDC_ADD);
        // Edit works on the selected row, so the row is chosen by its old name; after the edit it
        // has to be looked up as Spare 2.
        SelectRowNamed(lib->GetTable(), QStringLiteral("Spare"));
        TypeBearing(lib, QStringLiteral("Spare 2"), true, {"0.41", "2.2", "3.2", "5"});
        Click(lib, BearingUserDlg_New::IDC_EDIT);
        treetest::SaveArtefact(lib, QStringLiteral("bearing-library-edited"));
        // How each is given and its fixed ring read as words, not as the stored codes.
        QTableWidget* table = lib->GetTable();
        for (int r = 0; r < table->rowCount(); ++r) {
            const QString given = table->item(r, 10)->text(), ring = table->item(r, 11)->text();
            // The sample's own bearings must pass this too; the two added here also pin which word
            // belongs to which way of entry.
            EXPECT_TRUE(given == "Sizes" || given == "Coefficients") << given.toStdString();
            EXPECT_TRUE(ring == "Outer" || ring == "Inner") << ring.toStdString();
            if (table->item(r, 1)->text() == name) {
                EXPECT_EQ(given, "Sizes");
            }
            if (table->item(r, 1)->text() == "Spare 2") {
                EXPECT_EQ(given, "Coefficients");
            }
        }
        EXPECT_EQ(table->horizontalHeaderItem(10)->text(), "Given by");
        EXPECT_EQ(table->horizontalHeaderItem(11)->text(), "Fixed ring");
        SelectRowNamed(lib->GetTable(), QStringLiteral("Spare 2"));
        modaltest::BoxSeen box;
        // The answer is prepared before Delete is clicked, because the question blocks the click
        // until it is answered.
        modaltest::AnswerNextBox(box, lib, QMessageBox::Yes);
        Click(lib, BearingUserDlg_New::IDC_DELETE);
        // Without a box the recorded text would be empty, so this also proves that the question
        // was asked.
        EXPECT_EQ(box.text, QStringLiteral("Do you want to delete selected bearings?"));
        // Read after the deletion and in table order, so the comparison outside covers both the
        // missing Spare 2 and the place of the new bearing.
        for (int r = 0; r < lib->GetTable()->rowCount(); ++r)
            tableNames << lib->GetTable()->item(r, 1)->text();
        Click(lib, BearingUserDlg_New::IDC_CLOSE);
    });
    m_child->RunCmdHandler(32907, 0);
    EXPECT_EQ(tableNames, (QStringList{"Motor bearing 62-series", "Pump bearing 63-series",
                                       "Fan bearing 22-series", "Gearbox input bearing", name}));
    // The geometry and the orders computed from it (outer ring fixed), as the file holds them.
    EXPECT_EQ(
        Sqlite(File(),
               QStringLiteral("SELECT Name, NB, BD, PD, CA, round(BPFO, 4), round(BPFI, 4), Ver "
                              "FROM Tbl_Bearings WHERE Name LIKE 'Spare%' OR Name LIKE 'Fan bearing 6%';")),
        QStringLiteral("Fan bearing 6310|8.0|17.46|80.0|0.0|3.127|4.873|0"));

    // A machine point's Properties -> Bearings -> Add offers the library and takes the bearing.
    auto* point =
        dynamic_cast<I_DB_TreeItem*>(FindByPath(m_db->GetTreeRoot(), {"Air handling", "Fan F1", "Fan DE H"}));
    // Null either when the path leads nowhere or when the item found is of another type; both end
    // the test here.
    ASSERT_NE(point, nullptr);
    QStringList offered;
    modaltest::WhenModal([&](QWidget* modal) {
        auto* dlg = dynamic_cast<CTreeDlg*>(modal);
        ASSERT_NE(dlg, nullptr);
        dlg->GetTabCtrl()->SelectPageByTitle(QStringLiteral("Bearings"));
        CTreeBearings* page = dlg->GetBearingsPage();
        ASSERT_NE(page, nullptr);
        // The chooser opens on top of the properties dialog, so its handler is queued from inside
        // this one, with dlg named as the window already showing.
        modaltest::WhenModal(
            [&](QWidget* shown) {
                auto* chooser = dynamic_cast<BearingImportDlg*>(shown);
                ASSERT_NE(chooser, nullptr);
                QTreeWidget* list = chooser->GetList();
                for (int row = 0; row < list->topLevelItemCount(); ++row) {
                    offered << list->topLevelItem(row)->text(0);
                    // The other rows are set to unselected as well, so a selection the chooser
                    // opened with cannot bring in a second bearing.
                    list->topLevelItem(row)->setSelected(offered.back() == name);
                }
                treetest::SaveArtefact(chooser, QStringLiteral("bearing-chooser"));
                Click(chooser, platform::ui::IDOK);
                // A chooser that OK did not close is rejected, so that the test goes on to fail at
                // its checks instead of hanging in the modal loop.
                if (chooser->isVisible())
                    chooser->reject();
            },
            dlg);
        Click(page, CTreeBearings::IDC_ADD);
        treetest::SaveArtefact(dlg, QStringLiteral("bearing-page-added"));
        Click(dlg, platform::ui::IDOK);
        // The same way out for the properties dialog, without which EditItemProperties would not
        // return.
        if (dlg->isVisible())
            dlg->reject();
    });
    m_child->EditItemProperties({point});
    EXPECT_EQ(offered, (QStringList{"Motor bearing 62-series", "Pump bearing 63-series",
                                    "Fan bearing 22-series", "Gearbox input bearing", name}));
    // The bearing assigned to the point has a row of its own with its orders; the join by TreeId
    // shows that the row belongs to the chosen point.
    EXPECT_EQ(Sqlite(File(), QStringLiteral(
                                 "SELECT t.Name, round(b.BPFO, 4) FROM Tbl_Tree_Bearings b JOIN Tbl_Tree t "
                                 "ON t.ID = b.TreeId WHERE b.Name = 'Fan bearing 6310';")),
              QStringLiteral("Fan DE H|3.127"));

    // Reopened: the library holds the bearing, and its defect frequencies are families of the
    // point's envelope spectrum at the machine's speed, as P2's library bearing is on its point.
    std::unique_ptr<DB_SQLite> reopened = treetest::TreePlant::Open(File());
    // This second database object reads the file itself, so nothing held in the window's memory
    // can satisfy the checks. The library is loaded by ReadBearings before it is looked through.
    ASSERT_TRUE(reopened && reopened->ReadBearings());
    BearingRec library;
    for (const BearingRec& b : reopened->GetBearingLibrary())
        if (b.Name == name)
            library = b;
    EXPECT_EQ(library.NB, 8.0);
    // With contact angle 0 and BD / PD = 17.46 / 80 = 0.21825, BPFO is 8 / 2 * (1 - 0.21825) =
    // 3.127 and BPFI is 8 / 2 * (1 + 0.21825) = 4.873; together they make 8, the number of balls.
    EXPECT_NEAR(library.BPFO, 3.127, 1e-3);
    // One spectrum to check: the path of its cell, the bearing expected on it and the bearing's
    // four orders, which are multiples of the machine's speed.
    struct Case {
        QStringList cell;
        QString bearing;
        double ftf, bsf, bpfo, bpfi;
    };
    // The fan's orders come from the library just reread, which ties the families to the stored
    // values. The pump's are written out and serve as the reference for a bearing the sample plant
    // already had.
    const Case cases[] = {{{"Air handling", "Fan F1", "Fan DE H", "Envelope spectrum"},
                           name,
                           library.FTF,
                           library.BSF,
                           library.BPFO,
                           library.BPFI},
                          {{"Pump station", "Pump P2", "Pump DE H", "Envelope spectrum"},
                           "Pump bearing 63-series",
                           0.398,
                           2.36,
                           3.58,
                           5.42}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bearing.toStdString());
        auto* cell = dynamic_cast<CDataCell*>(FindByPath(reopened->GetTreeRoot(), c.cell));
        ASSERT_NE(cell, nullptr);
        // The first two names of the path, such as Air handling and Fan F1, lead to the machine
        // whose speed turns orders into hertz.
        auto* machine = dynamic_cast<CBranch*>(FindByPath(reopened->GetTreeRoot(), c.cell.mid(0, 2)));
        ASSERT_NE(machine, nullptr);
        const double speed = machine->GetSpeedHz();
        const double orders[] = {c.ftf, c.bsf, c.bpfo, c.bpfi};
        // The spectrum is made here, not read from the cell, with a peak of equal height at each
        // defect frequency. At 20 Hz, for example, order 3.127 would put a peak at 62.54 Hz.
        familytest::TestSpectrum spectrum(2400, 0.5);
        for (double order : orders)
            spectrum.AddPeakAtHz(order * speed, 1.0);
        Family::CHarmFamilies set;
        familytest::LoadSpectrum(set, spectrum);
        // No bearing name or order is passed in, just the speed and the cell, so the bearing names
        // found below have to come from what the database holds for the cell's point.
        ASSERT_TRUE(set.AddMachineFamilies(speed, cell));
        std::map<QString, double> found;
        for (const FamilyRecord& f : set.GetFamilies())
            found[f.name] = f.frequency;
        const char* kinds[] = {"FTF", "BSF", "BPFO", "BPFI"};
        for (int k = 0; k < 4; ++k) {
            // kinds and orders run in the same sequence, so k pairs a name with its order. The
            // family name looks like BPFO[Fan bearing 6310].
            const QString family = QStringLiteral("%1[%2]").arg(QLatin1String(kinds[k]), c.bearing);
            // Asserted before found is indexed, because operator[] of a map would insert a zero
            // frequency for a missing name.
            ASSERT_TRUE(found.count(family)) << family.toStdString();
            EXPECT_NEAR(found[family], orders[k] * speed, 0.5) << family.toStdString();
        }
    }
}

} // namespace

namespace {

// The last bearings of the library deleted in Tools -> Bearings: the dialog opened again and a
// bearing page's Add offer none of them, on a database file and on a server database (a private
// MariaDB server).
enum class Backend { File, Server };

// SetUp leaves an I_Db in m_db for either backend, so the helpers and the test need not know which
// one they work on. The server is shared; the database on it belongs to one test.
class BearingLibraryEmptyTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        if (GetParam() == Backend::File) {
            m_db = treetest::TreePlant::Open(m_folder.file(QStringLiteral("plant.vxb")));
            ASSERT_NE(m_db, nullptr);
            return;
        }
        QString error;
        m_server = odbctest::SharedServer(error);
        // The skip leaves m_db and m_server null and the test body unrun, but TearDown still runs
        // and must cope with both.
        if (!m_server)
            GTEST_SKIP() << "MariaDB server could not be started: " << error.toStdString();
        // Process id and counter keep names apart between test processes on one server and between
        // tests of one process: process 4711 uses brg_4711_0, then brg_4711_1.
        static std::atomic<int> counter{0};
        m_dbName = QStringLiteral("brg_%1_%2").arg(::getpid()).arg(counter++);
        auto db = servertest::ServerDbObject(m_server->Port(), m_dbName, nullptr);
        // The database must exist before its schema, and the schema before the initial content. A
        // step that fails ends SetUp with m_db still null, and the test body does not run.
        ASSERT_TRUE(db->CreateOnServer());
        ASSERT_TRUE(db->CreateNewSchema(nullptr));
        ASSERT_TRUE(db->InitNewDatabase());
        m_db = std::move(db);
    }
    void TearDown() override {
        // The connection is closed before its database is dropped. For a file there is no server
        // and nothing to drop.
        m_db.reset();
        if (m_server && !m_dbName.isEmpty())
            m_server->Admin({QStringLiteral("DROP DATABASE IF EXISTS %1").arg(m_dbName)});
    }

    // The names Tools -> Bearings lists when it opens.
    QStringList Listed() {
        // A new dialog is built for each call and read without being shown, so the names are those
        // its constructor loads, not rows left from an earlier dialog.
        BearingUserDlg_New dlg(m_db.get());
        QStringList names;
        for (int r = 0; r < dlg.GetTable()->rowCount(); ++r)
            names << dlg.GetTable()->item(r, 1)->text();
        return names;
    }

    // The names a bearing page's Add offers from the database's library.
    QStringList Offered() {
        QStringList names;
        modaltest::BoxSeen box;
        // Either window is handled: a chooser has its names read and is rejected, while a message
        // box is closed with its first button and leaves the list of names empty.
        QPointer<QTimer> poll = modaltest::WhenModal([&](QWidget* modal) {
            if (auto* chooser = dynamic_cast<BearingImportDlg*>(modal)) {
                QTreeWidget* list = chooser->GetList();
                for (int row = 0; row < list->topLevelItemCount(); ++row)
                    names << list->topLevelItem(row)->text(0);
                chooser->reject();
            } else if (auto* shown = qobject_cast<QMessageBox*>(modal)) {
                box.text = shown->text();
                shown->buttons().front()->click();
            }
        });
        std::vector<BearingRec> chosen;
        ChooseLibraryBearings(nullptr, m_db.get(), nullptr, false, chosen);
        // If no window came, the timer would live on and run a handler whose captured locals are
        // gone. The QPointer is null when the timer has already been deleted, and deleting null
        // does nothing.
        delete poll.data();
        return names;
    }

    // Declared before m_db and so destroyed after it, which keeps the folder in place while a
    // database file in it may be open.
    testsupport::TempFolder m_folder;
    // Stays null in the file case; the server is shared and not deleted here.
    odbctest::MariaDbServer* m_server = nullptr;
    QString m_dbName;
    std::unique_ptr<I_Db> m_db;
};

TEST_P(BearingLibraryEmptyTest, DeletingTheLastBearingsLeavesNoneInTheDialogOrTheAddList) {
    // Two bearings, so that both the step from two to one and the step from one to none are
    // exercised.
    for (const char* name : {"Drive end 6310", "Fan end 6205"}) {
        BearingRec b;
        b.Name = QString::fromUtf8(name);
        b.NB = 8;
        b.BD = 17.46;
        b.PD = 80;
        ASSERT_TRUE(m_db->SaveBearing(b));
    }
    // Both views must show the bearings first; otherwise a view that was empty from the start
    // would pass the checks after the deletion.
    ASSERT_EQ(Listed(), (QStringList{"Drive end 6310", "Fan end 6205"}));
    ASSERT_TRUE(Offered().contains(QStringLiteral("Fan end 6205")));

    // Both deleted in the dialog, one at a time, each confirmed.
    {
        BearingUserDlg_New dlg(m_db.get());
        dlg.show();
        QTableWidget* table = dlg.GetTable();
        // The count has to go 2, 1, 0. The asserts inside also end the loop: a deletion that
        // removed nothing would otherwise repeat for ever.
        while (table->rowCount() > 0) {
            const int before = table->rowCount();
            table->selectRow(0);
            modaltest::BoxSeen box;
            modaltest::AnswerNextBox(box, &dlg, QMessageBox::Yes);
            QTest::mouseClick(modaltest::Item<QPushButton>(&dlg, BearingUserDlg_New::IDC_DELETE),
                              Qt::LeftButton);
            ASSERT_TRUE(box.shown);
            ASSERT_EQ(table->rowCount(), before - 1);
        }
    }

    EXPECT_EQ(Listed(), QStringList());
    const QStringList offered = Offered();
    EXPECT_FALSE(offered.contains(QStringLiteral("Drive end 6310"))) << offered.join(u',').toStdString();
    EXPECT_FALSE(offered.contains(QStringLiteral("Fan end 6205"))) << offered.join(u',').toStdString();
    // Goes past the dialogs: the library is read again from the database, and a read that finds no
    // bearings must still succeed and leave the list empty.
    ASSERT_TRUE(m_db->ReadBearings());
    EXPECT_TRUE(m_db->GetBearingLibrary().empty());
}

// Names the two runs File and Server in the test output instead of 0 and 1.
INSTANTIATE_TEST_SUITE_P(Backends, BearingLibraryEmptyTest, ::testing::Values(Backend::File, Backend::Server),
                         [](const auto& info) {
                             return std::string(info.param == Backend::File ? "File" : "Server");
                         });

} // namespace
