// The sensor list of a database and the dialog of one sensor, driven through their buttons,
// lists and grid cells on a real database file and checked in the sensor table.
#include "dialogs/SensorsDlgG2.h"
#include "dialogs/SensorsMain.h"

#include "SensorFailureDbSupport.h"
#include "app/ModalDriver.h"
#include "controls/FloatingEditors.h"
#include "controls/GraphStyleSet.h"
#include "controls/PropertyGridCtrl.h"
#include "controls/PropertyItems.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ValueText.h"
#include "model/tree/SensorText.h"

#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QTabWidget>

#include <cfloat>
#include <functional>

using namespace platform::ui;
using namespace modaltest;

namespace {

// Item finds the dialogs' widgets by these ids. IDC_NAME belongs to the sensor dialog, the four
// above it to the sensor list.
constexpr int IDC_ADD = 1044;
constexpr int IDC_EDIT = 1220;
constexpr int IDC_REMOVE = 1012;
constexpr int IDC_CLOSE = 8;
constexpr int IDC_NAME = 1013;

// One round isn't enough, because handling an event may post another. processEvents alone doesn't
// carry out deleteLater when called outside an event loop's own turn, so the deferred deletes are
// sent by hand; otherwise a closed cell editor could still be found under the grid.
void SensorsDlgSettle() {
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Reads through the model, so the same helper serves the property grid and the sensor lists.
QStringList Headers(const QTreeView* view) {
    QStringList texts;
    for (int c = 0; c < view->model()->columnCount(); ++c)
        texts << view->model()->headerData(c, Qt::Horizontal).toString();
    return texts;
}

// Texts come in display order from the top, so a comparison checks the order of the rows as well
// as their content.
QStringList SensorsDlgColumn(const QTreeWidget* list, int column) {
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        texts << list->topLevelItem(i)->text(column);
    return texts;
}

// The darkest pixel of the rectangle (by lightness) in the picture.
int DarkestIn(const QImage& image, const QRect& rect) {
    // 255 is the highest lightness, so an empty rectangle gives 255. QRect's bottom() and right()
    // are the last pixels inside it, hence the <= in both loops.
    int darkest = 255;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            darkest = std::min(darkest, image.pixelColor(x, y).lightness());
    return darkest;
}

// The grid of the sensor dialog and its cells as the user reaches them.
struct Grid {
    // The cast is unchecked: the widget has to be a CSensorsDlgG2. GetGrid's result is just stored
    // here, so a Grid can also be made for a dialog that shows no grid, as long as the cell
    // helpers aren't used on it.
    explicit Grid(QWidget* modal) : dialog(static_cast<CSensorsDlgG2*>(modal)), grid(dialog->GetGrid()) {}

    // Column 0 is the property's label and the axes start at column 1. A missing row or a column
    // past the row's end gives null.
    IPropertyItem* Cell(int row, int column) const {
        PropertyGridRow* r = grid->GetRowItem(row);
        return r && column < int(r->m_cells.size()) ? r->m_cells[column] : nullptr;
    }
    QString Text(const char* name) const {
        auto* item = dynamic_cast<CStaticProperty*>(grid->FindItemByName(QLatin1String(name)));
        return item ? item->m_text : QStringLiteral("<none>");
    }
    // The rectangle is in viewport coordinates, so the click goes to the viewport and not to the
    // grid. A failed ASSERT leaves Click but not its caller; Type and Choose then stop at their
    // own check for an editor.
    void Click(int row, int column) const {
        RECT rect;
        ASSERT_TRUE(GetSubItemRectFromHeader(grid, row, column, rect));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          QPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2));
        SensorsDlgSettle();
    }
    // Hidden editors are skipped, since one from an earlier cell may still be a child of the
    // viewport. Null means that the click opened no editor of this kind.
    template <class T> T* Editor() const {
        for (T* editor : grid->viewport()->findChildren<T*>())
            if (editor->isVisible())
                return editor;
        return nullptr;
    }
    // Types into the cell's edit box and presses Enter.
    void Type(int row, int column, const QString& text) const {
        Click(row, column);
        auto* edit = Editor<CFloatingEditBox>();
        ASSERT_NE(edit, nullptr) << row << "/" << column;
        // With the old value selected, the typed text replaces it instead of being added to it.
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        SensorsDlgSettle();
    }
    // Picks the entry of the cell's combo by its text.
    void Choose(int row, int column, const QString& text) const {
        Click(row, column);
        auto* combo = Editor<CFloatingComboBox>();
        ASSERT_NE(combo, nullptr) << row << "/" << column;
        // findText wants the whole text in the same case and gives -1 if there is no such entry.
        const int entry = combo->findText(text);
        ASSERT_GE(entry, 0) << text.toStdString();
        if (combo->isEditable()) {
            // The entry's text typed, then Enter.
            combo->lineEdit()->selectAll();
            QTest::keyClicks(combo->lineEdit(), text);
            QTest::keyClick(combo, Qt::Key_Return);
            SensorsDlgSettle();
            return;
        }
        // As a click on the entry of the dropped list: the entry current, the list closed.
        if (!combo->view()->isVisible())
            combo->showPopup();
        combo->setCurrentIndex(entry);
        combo->hidePopup();
        SensorsDlgSettle();
    }

    // Must stay declared before grid: members are initialised in declaration order, and grid's
    // initialiser calls through dialog.
    CSensorsDlgG2* dialog;
    CPropertyGridMultiColCtrl* grid;
};

// Runs the sensor dialog on the sensor: the action drives it, then OK unless it closed.
SensorSettings RunSensorDialog(const SensorSettings& sensor, const std::function<void(Grid&)>& action,
                               int* result = nullptr) {
    // The dialog gets the caller's sensor by const reference, so edits are seen in the returned
    // sensor and not in the argument.
    CSensorsDlgG2 dialog(sensor);
    // Has to be set up before DoModal, which blocks until the dialog closes; the driver runs from
    // inside its event loop.
    WhenModal([&](QWidget* modal) {
        // Typed keys and the focus checks need an active window, so the action waits for that.
        modal->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(modal));
        Grid grid(modal);
        // A failed ASSERT in the action returns from the action alone. The OK below still follows,
        // so DoModal comes back and the test ends instead of hanging.
        action(grid);
        if (modal->isVisible())
            PressOk(modal);
    });
    const int r = dialog.DoModal();
    if (result)
        *result = r;
    return dialog.GetSensor();
}

// Fields not set here keep the defaults of SensorSettings. Dimension counts from zero: 0 is one
// axis, 1 gives the columns A and B, 2 gives X, Y and Z.
SensorSettings Wired(int32_t dimension, const char* name = "Probe") {
    SensorSettings s;
    s.Name = QString::fromUtf8(name);
    s.Dimension = dimension;
    return s;
}

// Sensitivity (row 0) has a value of its own for each axis, here 50 and 60. Rows 2 to 5 hold one
// setting for the whole sensor: editable under A, repeated under B as a disabled static text. With
// the values below the mirrors read "g", "Off", "DC" and "12".
TEST(SensorDialogTest, TwoAxesShowOneEditableSettingMirroredDisabled) {
    SensorSettings sensor = Wired(1);
    sensor.K = 50;
    sensor.K2 = 60;
    sensor.Powering = 0;
    sensor.Input = 2;
    sensor.Settling = 12;
    QStringList headers;
    QString labelSens, labelOffs, labelSettl, caption;
    struct Seen {
        int32_t enabledA, enabledB;
        QString textB;
    };
    std::vector<Seen> settings;
    double sensA = 0, sensB = 0;
    // Both start on the failing side of the checks below, so a picture that was never taken can't
    // pass.
    int darkestA = 255, darkestB = 0;
    RunSensorDialog(sensor, [&](Grid& g) {
        dlgtest::SaveArtefact(g.dialog, QStringLiteral("17115-sensor-2d"));
        // The ICP row: "Off" in the text colour under A, greyed under B.
        const QImage picture = g.grid->viewport()->grab().toImage();
        RECT a, b;
        ASSERT_TRUE(GetSubItemRectFromHeader(g.grid, 3, 1, a));
        ASSERT_TRUE(GetSubItemRectFromHeader(g.grid, 3, 2, b));
        // The inset of two pixels keeps a line drawn at the cell's edge from being taken for the
        // text.
        darkestA = DarkestIn(picture, a.ToQRect().adjusted(2, 2, -2, -2));
        darkestB = DarkestIn(picture, b.ToQRect().adjusted(2, 2, -2, -2));
        caption = g.dialog->windowTitle();
        headers = Headers(g.grid);
        labelSens = g.Text("ROW_SENS");
        labelOffs = g.Text("ROW_OFFS");
        labelSettl = g.Text("ROW_SETTL");
        sensA = dynamic_cast<CEditDblProperty*>(g.Cell(0, 1))->GetValue();
        sensB = dynamic_cast<CEditDblProperty*>(g.Cell(0, 2))->GetValue();
        for (int row = 2; row <= 5; ++row) {
            // A cell under B that isn't a static text is recorded as -1, which matches neither
            // enabled (1) nor disabled (0).
            auto* mirror = dynamic_cast<CStaticProperty*>(g.Cell(row, 2));
            settings.push_back({g.Cell(row, 1)->IsEnabled(), mirror ? mirror->IsEnabled() : -1,
                                mirror ? mirror->m_text : QString()});
        }
        // Two axes have no third column, so no cell may carry its name.
        EXPECT_EQ(g.grid->FindItemByName(QStringLiteral("COL_UNIT_3")), nullptr);
    });
    EXPECT_EQ(caption, QStringLiteral("Sensor"));
    EXPECT_EQ(headers, QStringList({"Property", "A", "B", " "}));
    EXPECT_EQ(labelSens, QStringLiteral("Sensitivity [mV/g]"));
    EXPECT_EQ(labelOffs, QStringLiteral("Offset [mV]"));
    EXPECT_EQ(labelSettl, QStringLiteral("Settling Prolongation [s]"));
    EXPECT_EQ(sensA, 50);
    EXPECT_EQ(sensB, 60);
    EXPECT_LT(darkestA, 60);
    // The two bounds together mean grey text: above 100 it isn't drawn in the dark text colour,
    // below 230 there is some text and not just background.
    EXPECT_GT(darkestB, 100);
    EXPECT_LT(darkestB, 230);
    // An ASSERT, because the loop uses the same index for the four entries of mirrors.
    ASSERT_EQ(settings.size(), 4u);
    const char* mirrors[] = {"g", "Off", "DC", "12"};
    for (size_t i = 0; i < settings.size(); ++i) {
        EXPECT_EQ(settings[i].enabledA, 1) << i;
        EXPECT_EQ(settings[i].enabledB, 0) << i;
        EXPECT_EQ(settings[i].textB, QString::fromUtf8(mirrors[i])) << i;
    }
}

// Edits made under X, Y and Z are checked in three places: in the row titles and mirror cells
// while the dialog is open, and in the sensor it returns. Unit, powering, input and settling are
// set under X alone and hold for the sensor; sensitivity and offset go to the axis of the edited
// column.
TEST(SensorDialogTest, EditingTheCellsChangesTheCopyAndItsMirrors) {
    SensorSettings sensor = Wired(2);
    // Starts at 0 so that DBL_MAX at the end can come only from choosing "< None >" under Y. Q3
    // isn't edited and keeps its DBL_MAX.
    sensor.Q2 = 0;
    QString before, after, offsetTitle, mirrorY, mirrorZ, settlingY;
    double refused = 0;
    BoxSeen range;
    const SensorSettings edited = RunSensorDialog(sensor, [&](Grid& g) {
        EXPECT_EQ(Headers(g.grid), QStringList({"Property", "X", "Y", "Z", " "}));
        before = g.Text("ROW_SENS");
        // The new unit must reach the sensitivity title and both mirrors, while the offset title
        // stays in mV.
        g.Choose(2, 1, QStringLiteral("mm/s"));
        after = g.Text("ROW_SENS");
        offsetTitle = g.Text("ROW_OFFS");
        mirrorY = g.Text("COL_UNIT_2");
        mirrorZ = g.Text("COL_UNIT_3");
        // 0 is no sensitivity: the cell goes back to the old one.
        g.Type(0, 1, QStringLiteral("0"));
        // Read before any other edit, so it shows the cell's own reaction to 0: back to 100, the
        // value the sensor came with.
        refused = dynamic_cast<CEditDblProperty*>(g.Cell(0, 1))->GetValue();
        g.Type(0, 3, QStringLiteral("250"));
        g.Choose(1, 2, QStringLiteral("< None >"));
        // The entry is looked up by its exact text, so that text is made with FormatValueText and
        // not written as a literal.
        g.Choose(1, 1, FormatValueText(0.0, 10));
        g.Choose(3, 1, QStringLiteral("Off"));
        g.Choose(4, 1, QStringLiteral("AC"));
        // The settling edit takes 0 to 60 only.
        AnswerNextBox(range, g.dialog);
        // The answer is prepared before typing, because the message box blocks inside the key
        // press. 61 brings up the box; 60, the upper end of the range, is accepted and also
        // appears in the mirror under Y.
        g.Type(5, 1, QStringLiteral("61"));
        g.Type(5, 1, QStringLiteral("60"));
        settlingY = g.Text("COL_SETTL_2");
        dlgtest::SaveArtefact(g.dialog, QStringLiteral("17115-sensor-3d-edited"));
    });
    EXPECT_EQ(before, QStringLiteral("Sensitivity [mV/g]"));
    EXPECT_EQ(after, QStringLiteral("Sensitivity [mV/mm/s]"));
    EXPECT_EQ(offsetTitle, QStringLiteral("Offset [mV]"));
    EXPECT_EQ(mirrorY, QStringLiteral("mm/s"));
    EXPECT_EQ(mirrorZ, QStringLiteral("mm/s"));
    EXPECT_EQ(UnitToText(edited.Unit), QStringLiteral("mm/s"));
    EXPECT_EQ(refused, 100.0);
    EXPECT_EQ(edited.K, 100.0);
    EXPECT_EQ(edited.K3, 250.0);
    EXPECT_EQ(edited.Q, 0.0);
    EXPECT_EQ(edited.Q2, DBL_MAX);
    EXPECT_EQ(edited.Q3, DBL_MAX);
    EXPECT_EQ(edited.Powering, 0);
    EXPECT_EQ(edited.Input, 1);
    EXPECT_TRUE(range.shown);
    EXPECT_EQ(edited.Settling, 60);
    EXPECT_EQ(settlingY, QStringLiteral("60"));
}

// A null item is turned down with 0 and leaves no empty cell behind: after both calls the row has
// one cell.
TEST(SensorDialogTest, ARowTakesOnlyRealItems) {
    PropertyGridRow row(0, QStringLiteral("ROW"), 0, 1);
    EXPECT_EQ(row.AddItem(nullptr), 0);
    EXPECT_EQ(row.AddItem(new CStaticProperty(nullptr, QStringLiteral("A"), QStringLiteral("a"), 0, 1)), 1);
    EXPECT_EQ(row.m_cells.size(), 1u);
}

// Takes two presses of OK. The first, inside the action, meets a name of nothing but spaces and a
// tab and is refused with a message; the second comes from RunSensorDialog after the name is
// filled in, and ends the dialog with IDOK.
TEST(SensorDialogTest, ABlankNameIsRefusedAndTheDialogStaysOpen) {
    BoxSeen box;
    bool open = false, focusInName = false;
    int result = 0;
    const SensorSettings edited = RunSensorDialog(
        Wired(0),
        [&](Grid& g) {
            auto* name = Item<QLineEdit>(g.dialog, IDC_NAME);
            name->setText(QStringLiteral(" \t "));
            // Must come before PressOk, which doesn't return until the message box has been
            // answered.
            AnswerNextBox(box, g.dialog);
            PressOk(g.dialog);
            open = g.dialog->isVisible();
            SensorsDlgSettle();
            // The refused text is also selected in full, so the user's next key press replaces it.
            focusInName = g.dialog->focusWidget() == name && name->selectedText() == name->text();
            name->setText(QStringLiteral("Velocity probe"));
        },
        &result);
    EXPECT_TRUE(box.shown);
    EXPECT_EQ(box.text, QStringLiteral("Empty sensor name!!"));
    EXPECT_EQ(box.caption, QStringLiteral("Error"));
    EXPECT_EQ(box.icon, QMessageBox::NoIcon);
    EXPECT_TRUE(open);
    EXPECT_TRUE(focusInName);
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(edited.Name, QStringLiteral("Velocity probe"));
}

// The other tests use types 0 and 1. For type 5 the dialog shows no grid, yet the name can be
// edited and the type comes back unchanged.
TEST(SensorDialogTest, AnUnknownTypeLeavesTheNameAlone) {
    SensorSettings sensor = Wired(0, "Odd");
    sensor.Type = 5;
    bool gridShown = true;
    const SensorSettings edited = RunSensorDialog(sensor, [&](Grid& g) {
        // No grid at all and a hidden grid both count as not shown.
        gridShown = g.grid && g.grid->isVisible();
        Item<QLineEdit>(g.dialog, IDC_NAME)->setText(QStringLiteral("Odd one"));
    });
    EXPECT_FALSE(gridShown);
    EXPECT_EQ(edited.Name, QStringLiteral("Odd one"));
    EXPECT_EQ(edited.Type, 5);
}

// --- the sensor list on a database file ---

class SensorListTest : public ::testing::Test {
protected:
    // The list colours, as the program sets them up at start.
    void SetUp() override { g_FixedGdiSet.Init(); }

    // Runs the list; the action drives it and ends it.
    void Run(const std::function<void(CSensorsMain*)>& action) {
        // The dialog lives only in this call, so its result and sensors are copied into the
        // fixture for checks after it has closed. Nothing here presses a button after the action,
        // so DoModal returns only once the action has closed the list.
        CSensorsMain dialog(m_File.db.get());
        WhenModal([&](QWidget* modal) { action(static_cast<CSensorsMain*>(modal)); });
        m_Result = dialog.DoModal();
        m_Sensors = dialog.GetSensors();
    }
    // If the button opens a modal dialog, this returns only after that dialog has closed, so
    // whatever drives the dialog must be set up before the click.
    static void Click(QWidget* modal, int id) {
        QTest::mouseClick(Item<QPushButton>(modal, id), Qt::LeftButton);
    }
    // The press opens the sensor dialog: its name is typed, the action runs, then OK. Any
    // further window that the list opens before the press returns is recorded and closed.
    static void InSensorDialog(CSensorsMain* list, const QString& name, const std::function<void()>& press,
                               const std::function<void(Grid&)>& action = {}, bool* extraWindow = nullptr) {
        // A QPointer turns null by itself if the timer is deleted elsewhere, so the delete at the
        // end can't hit a dead object.
        QPointer<QTimer> extra;
        WhenModal(
            [&](QWidget* modal) {
                modal->activateWindow();
                EXPECT_TRUE(QTest::qWaitForWindowActive(modal));
                Grid g(modal);
                // The name is set before the action runs, so an action may still change it.
                Item<QLineEdit>(modal, IDC_NAME)->setText(name);
                if (action)
                    action(g);
                PressOk(modal);
                // The moment matters. Set up before OK, the catcher could take the sensor dialog
                // itself for the extra window; set up after press() returns, it would miss a box
                // the list opens while it stores the sensor.
                if (extraWindow)
                    extra = CatchWindow(list, extraWindow);
            },
            list);
        press();
        SensorsDlgSettle();
        // Stops a catcher that is still waiting, so it can't close a window of a later step.
        // Deleting null does nothing.
        delete extra.data();
    }
    // Records a window other than the list and closes it.
    static QPointer<QTimer> CatchWindow(CSensorsMain* list, bool* seen) {
        // The timer keeps the bare pointer, so the flag must live until the timer has fired or
        // been deleted.
        return WhenModal(
            [seen](QWidget* modal) {
                *seen = true;
                // Without the close, the code that opened the window would stay blocked in it.
                modal->close();
            },
            list);
    }
    // A real click, so the list's own selection handling runs and updates the buttons.
    static void SelectRow(MyMFCListCtrlZebra* list, int row) {
        const QRect rect = list->visualItemRect(list->topLevelItem(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    }
    // The tool prints one line per row with | between the columns, such as "Node 7|1|0" for name,
    // type and dimension. Ordering by Id makes the result comparable as one string. The tool is a
    // separate process, so it sees just what has been committed to the file.
    QString Rows(const QString& columns) const {
        return m_File.Sql(QStringLiteral("SELECT %1 FROM Tbl_Sensors ORDER BY Id;").arg(columns));
    }

    // GoogleTest makes a new fixture object for each test, so each one starts with a new database.
    dlgtest::DbFile m_File{QStringLiteral("sensors")};
    std::vector<SensorSettings> m_Sensors;
    int m_Result = 0;
};

TEST_F(SensorListTest, AnEmptyDatabaseShowsFourEmptyTabsAndOnlyAddIsEnabled) {
    QStringList tabs, headers;
    // The count and the three flags start at values that fail the checks, so an action that never
    // ran can't pass for an empty list.
    int items = -1;
    bool add = false, edit = true, remove = true;
    int nameWidth = 0, settingsWidth = 0;
    QString caption;
    Run([&](CSensorsMain* main) {
        dlgtest::SaveArtefact(main, QStringLiteral("17116-sensors-empty"));
        caption = main->windowTitle();
        items = 0;
        for (int i = 0; i < 4; ++i) {
            tabs << main->GetTabs()->tabText(i);
            items += main->GetList(i)->topLevelItemCount();
        }
        headers = Headers(main->GetList(0));
        nameWidth = main->GetList(0)->columnWidth(0);
        settingsWidth = main->GetList(0)->columnWidth(1);
        add = Item<QPushButton>(main, IDC_ADD)->isEnabled();
        edit = Item<QPushButton>(main, IDC_EDIT)->isEnabled();
        remove = Item<QPushButton>(main, IDC_REMOVE)->isEnabled();
        Click(main, IDC_CLOSE);
    });
    EXPECT_EQ(caption, QStringLiteral("Sensors Setting"));
    EXPECT_EQ(tabs, QStringList({"1D", "2D", "3D", "Wireless"}));
    EXPECT_EQ(items, 0);
    EXPECT_EQ(headers, QStringList({"Name", "Settings"}));
    EXPECT_EQ(nameWidth, 110);
    EXPECT_EQ(settingsWidth, 150);
    EXPECT_TRUE(add);
    EXPECT_FALSE(edit);
    EXPECT_FALSE(remove);
    EXPECT_EQ(m_Result, IDOK);
}

// The current tab decides what Add creates: tab 2 a sensor with three axes, tab 3 a wireless one.
// The list puts the newest on top (Triax B, Triax A), while the table keeps the order of storing.
TEST_F(SensorListTest, AddedSensorsGoOnTopOfTheirTabAndIntoTheTable) {
    QStringList threeAxisGrid, wirelessRows, names3d, summaries3d, wireless;
    bool editAfter = true;
    QColor stripe;
    Run([&](CSensorsMain* main) {
        const auto add = [main] { Click(main, IDC_ADD); };
        main->GetTabs()->setCurrentIndex(2);
        InSensorDialog(main, QStringLiteral("Triax A"), add,
                       [&](Grid& g) { threeAxisGrid = Headers(g.grid); });
        InSensorDialog(main, QStringLiteral("Triax B"), add);
        names3d = SensorsDlgColumn(main->GetList(2), 0);
        summaries3d = SensorsDlgColumn(main->GetList(2), 1);
        // Adding leaves no row selected, so Edit is disabled although the tab now has sensors.
        editAfter = Item<QPushButton>(main, IDC_EDIT)->isEnabled();
        main->GetTabs()->setCurrentIndex(3);
        InSensorDialog(main, QStringLiteral("Node 7"), add, [&](Grid& g) {
            for (const PropertyGridRow* row : g.grid->Rows())
                wirelessRows << row->m_key;
            // Row 0 is the wireless id, which becomes the "ID 4711" in the settings column.
            g.Type(0, 1, QStringLiteral("4711"));
        });
        wireless = SensorsDlgColumn(main->GetList(3), 1);
        dlgtest::SaveArtefact(main, QStringLiteral("17116-sensors-wireless"));
        // The first row in the stripe colour, right of its settings text.
        MyMFCListCtrlZebra* list = main->GetList(3);
        const QRect row = list->visualItemRect(list->topLevelItem(0));
        // The settings column starts at columnWidth(0) and is 150 wide, so 140 further on is near
        // its right end, past the short "ID 4711", and the pixel shows the row's background.
        stripe = list->viewport()->grab().toImage().pixelColor(list->columnWidth(0) + 140, row.center().y());
        Click(main, IDC_CLOSE);
    });
    EXPECT_EQ(threeAxisGrid, QStringList({"Property", "X", "Y", "Z", " "}));
    EXPECT_EQ(names3d, QStringList({"Triax B", "Triax A"}));
    EXPECT_EQ(summaries3d.value(0), QStringLiteral("3D mV/g ICP"));
    EXPECT_FALSE(editAfter);
    EXPECT_EQ(wirelessRows,
              QStringList({"ROW_WLID", "ROW_COMMENT", "ROW_WLSENSX", "ROW_WLSENSY", "ROW_WLSENSZ"}));
    EXPECT_EQ(wireless, QStringList({"ID 4711"}));
    EXPECT_EQ(stripe, QColor(g_FixedGdiSet.clrLightYellow));

    // In the table, and in a fresh object's cached list after a reopen.
    EXPECT_EQ(Rows(QStringLiteral("Name, Type, Dimension")),
              QStringLiteral("Triax A|0|2\nTriax B|0|2\nNode 7|1|0"));
    // Everything after this is read from the file by a new object, so values that were only held
    // in memory would be missing.
    m_File.Reopen();
    const std::vector<SensorRec> stored = m_File.db->GetSensorsCopy();
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(GetSensorWirelessId(stored[2]), 4711u);
    EXPECT_TRUE(GetSensorSsFlag(stored[2]));
}

// The sample plant's sensors: each name is shown whole, its settings beside it, and both
// columns within the list.
TEST_F(SensorListTest, TheSamplePlantsSensorNamesAreShownWhole) {
    // These sensors keep the default dimension and type, so all five appear on the first tab.
    const char* const names[] = {"Accelerometer 100 mV/g", "Velocity sensor 4 mV/(mm/s)",
                                 "Proximity probe X 7.87 V/mm", "Proximity probe Y 7.87 V/mm",
                                 "Tachometer 1 pulse/rev"};
    for (const char* name : names) {
        SensorSettings sensor;
        sensor.Name = QString::fromLatin1(name);
        sensor.K = 100;
        sensor.Unit = k220::UnitG;
        ASSERT_TRUE(m_File.db->StoreSensor(sensor));
    }
    Run([&](CSensorsMain* main) {
        MyMFCListCtrlZebra* list = main->GetList(0);
        ASSERT_EQ(list->topLevelItemCount(), 5);
        dlgtest::SaveArtefact(main, QStringLiteral("17116-sensors-sample-names"));
        const QImage picture = list->viewport()->grab().toImage();
        const QFontMetrics font(list->font());
        EXPECT_LE(list->columnWidth(0) + list->columnWidth(1), list->viewport()->width());
        for (int row = 0; row < list->topLevelItemCount(); ++row) {
            QTreeWidgetItem* item = list->topLevelItem(row);
            SCOPED_TRACE(item->text(0).toStdString());
            for (int column = 0; column < 2; ++column) {
                const int width = font.horizontalAdvance(item->text(column));
                EXPECT_GE(list->columnWidth(column), width + 6);
                // The text's ink spans its measured width: no dots in place of its end.
                const QRect cell = list->visualRect(list->model()->index(row, column));
                // -1 means that no ink has been found yet.
                int left = -1, right = -1;
                // Goes through the cell one pixel column at a time. The first column with a dark
                // pixel fixes left, each later one moves right along, and the break skips the rest
                // of a column already known to have ink. The cell's edges are left out.
                for (int x = cell.left(); x < cell.right() - 1; ++x)
                    for (int y = cell.top() + 1; y < cell.bottom() - 1; ++y)
                        if (picture.pixelColor(x, y).lightness() < 100) {
                            left = left < 0 ? x : left;
                            right = x;
                            break;
                        }
                ASSERT_GE(left, 0);
                // Ink and advance width differ by the small gaps beside the first and last letter,
                // hence the tolerance: a text measured at 120 may span 117 to 123 pixels. A
                // shortened text with dots would normally fall outside that.
                EXPECT_NEAR(right - left + 1, width, 3) << column;
            }
        }
        Click(main, IDC_CLOSE);
    });
}

TEST_F(SensorListTest, RemoveDeletesAtOnceAndAStoredDimensionOfSevenIsOneAxis) {
    SensorRec odd = Wired(0, "Odd dimension");
    SensorRec gone = Wired(0, "Old probe");
    ASSERT_TRUE(m_File.db->StoreSensor(odd));
    ASSERT_TRUE(m_File.db->StoreSensor(gone));
    // Written to the table by the tool and not through db, so the Reopen has to follow before the
    // list can show it.
    m_File.Sql(QStringLiteral("UPDATE Tbl_Sensors SET Dimension = 7 WHERE Name = 'Odd dimension';"));
    m_File.Reopen();

    QStringList oneAxis, afterRemove;
    bool removeEnabled = false, extraWindow = false;
    Run([&](CSensorsMain* main) {
        oneAxis = SensorsDlgColumn(main->GetList(0), 0);
        SelectRow(main->GetList(0), 0); // the newest: "Old probe"
        removeEnabled = Item<QPushButton>(main, IDC_REMOVE)->isEnabled();
        // No question may come up.
        QPointer<QTimer> extra = CatchWindow(main, &extraWindow);
        // A question box would block this click, which is why the catcher is set up first.
        Click(main, IDC_REMOVE);
        SensorsDlgSettle();
        delete extra.data();
        afterRemove = SensorsDlgColumn(main->GetList(0), 0);
        Click(main, IDC_CLOSE);
    });
    EXPECT_TRUE(removeEnabled);
    EXPECT_FALSE(extraWindow);
    EXPECT_EQ(oneAxis, QStringList({"Old probe", "Odd dimension"}));
    EXPECT_EQ(afterRemove, QStringList({"Odd dimension"}));
    // The sensor appears on the 1D tab, but showing it there must not rewrite the stored 7.
    EXPECT_EQ(Rows(QStringLiteral("Name, Dimension")), QStringLiteral("Odd dimension|7"));
}

// The sensor is stored with 40, 41 and 42 but without the flag that GetSensorSsFlag reads. The
// dialog then shows 1.0 on all three axes, and OK stores what was shown: with 2.5 typed for Y, the
// table holds 1.0, 2.5 and 1.0 and the flag is set.
TEST_F(SensorListTest, AWirelessSensorWithoutSsIsStoredAsTheDialogShowedIt) {
    SensorRec node;
    node.Name = QStringLiteral("Node 3");
    node.Type = 1;
    node.K = 40;
    node.K2 = 41;
    node.K3 = 42;
    ASSERT_TRUE(m_File.db->StoreSensor(node));
    m_File.Reopen();

    std::vector<double> shown;
    Run([&](CSensorsMain* main) {
        main->GetTabs()->setCurrentIndex(3);
        MyMFCListCtrlZebra* list = main->GetList(3);
        // Worked out while the list is idle; the double click on this point then opens the sensor
        // dialog for the row, with no use of the Edit button.
        const QPoint at = list->visualItemRect(list->topLevelItem(0)).center();
        InSensorDialog(
            main, QStringLiteral("Node 3"),
            [&] { QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at); },
            [&](Grid& g) {
                // Rows 0 and 1 are the id and the comment, so rows 2 to 4 are the sensitivities of
                // X, Y and Z, and row 3 below is Y.
                for (int row = 2; row <= 4; ++row)
                    shown.push_back(dynamic_cast<CEditDblProperty*>(g.Cell(row, 1))->GetValue());
                g.Type(3, 1, QStringLiteral("2.5"));
                dlgtest::SaveArtefact(g.dialog, QStringLiteral("17115-sensor-wireless"));
            });
        Click(main, IDC_CLOSE);
    });
    EXPECT_EQ(shown, (std::vector<double>{1.0, 1.0, 1.0}));
    EXPECT_EQ(Rows(QStringLiteral("K, K2, K3")), QStringLiteral("1.0|2.5|1.0"));
    m_File.Reopen();
    const std::vector<SensorRec> stored = m_File.db->GetSensorsCopy();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_TRUE(GetSensorSsFlag(stored[0]));
}

// The new sensor must be missing from all three places: the list on screen, the table and the
// sensors the dialog hands back. No window may report the refusal.
TEST_F(SensorListTest, ARefusedStoreLeavesTheListAsItWasWithoutAMessage) {
    SensorRec kept = Wired(0, "Kept");
    ASSERT_TRUE(m_File.db->StoreSensor(kept));
    m_File.Reopen();
    // The database refuses every new sensor from now on.
    m_File.Sql(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Tbl_Sensors "
                              "BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    QStringList names;
    bool extraWindow = false;
    Run([&](CSensorsMain* main) {
        InSensorDialog(
            main, QStringLiteral("Refused"), [&] { Click(main, IDC_ADD); }, {}, &extraWindow);
        names = SensorsDlgColumn(main->GetList(0), 0);
        Click(main, IDC_CLOSE);
    });
    EXPECT_FALSE(extraWindow);
    EXPECT_EQ(names, QStringList({"Kept"}));
    EXPECT_EQ(Rows(QStringLiteral("Name")), QStringLiteral("Kept"));
    EXPECT_EQ(m_Sensors.size(), 1u);
}

} // namespace
