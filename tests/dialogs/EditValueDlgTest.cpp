/*
 * Drives the value editor through real widgets and key presses, and checks the clipboard form of a
 * date and time. A typical test fills an EditValueDlg from a record, runs it modally with an
 * action that edits and closes it, then reads the items back into a copy of the record. The fill
 * comes first because it decides which items exist, and reading back comes last because OK is what
 * moves the controls' contents into the items. The tests share one SQLite database file, one point
 * and one wideband cell, found again by id after a reopen. Units are global settings, reset before
 * each test.
 */
#include "dialogs/EditValueDlg.h"

#include "controls/ControlsTestSupport.h"
#include "controls/DataListRow.h"
#include "controls/DlgItemUtils.h"
#include "core/DateTimeText.h"
#include "core/FormatString.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ProgramTime.h"
#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "database/IDbError.h"
#include "database/SchemaUpgrade.h"
#include "database/sqlite/DB_SQLite.h"
#include "dialogs/SystemTimeClipboard.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"
#include "model/tree/MeasValue.h"
#include "settings/UserGlobalSettings.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QDateEdit>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QTimeEdit>

#include <cfloat>
#include <functional>
#include <memory>

using namespace modaltest;
using platform::ui::RECT;

namespace {

// Sets seven fields and leaves wDayOfWeek alone, so a test that compares the weekday has to set it
// itself.
SYSTEMTIME Time(uint16_t y, uint16_t mo, uint16_t d, uint16_t h, uint16_t mi, uint16_t s, uint16_t ms) {
    SYSTEMTIME t;
    t.wYear = y;
    t.wMonth = mo;
    t.wDay = d;
    t.wHour = h;
    t.wMinute = mi;
    t.wSecond = s;
    t.wMilliseconds = ms;
    return t;
}

// A null block puts text alone on the clipboard, the state another program's copy would leave. The
// clipboard takes ownership of the QMimeData, so it is not deleted here.
void PutOnClipboard(const QString& text, const QByteArray* block) {
    auto* data = new QMimeData;
    data->setText(text);
    if (block)
        data->setData(QString::fromLatin1(kSystemTimeMimeType), *block);
    QGuiApplication::clipboard()->setMimeData(data);
}

// Discards the text the database reports. The sink is passed by address, so it has to live as long
// as the database object; a static member of the fixture does.
class EditValueDlgNullSink : public IDbError {
public:
    void OutputText(const QString& text) override { (void)text; }
};

// One database file for the suite: a machine, a point and the cells the editor is filled
// from; the values the tests store go through the cells.
class EditValueDlgTest : public ::testing::Test {
protected:
    // The pause hook is replaced before any database work so that schema steps do not wait. The
    // ASSERTs only leave this function, so a failure here still lets the tests start.
    static void SetUpTestSuite() {
        SetSchemaPauseFunction([](int) {});
        s_Dir = std::make_unique<testsupport::TempFolder>();
        s_Path = s_Dir->file(QStringLiteral("values.vxb"));
        std::unique_ptr<DB_SQLite> made(DB_SQLite::CreateDatabaseAt(QStringLiteral("values"), s_Path));
        ASSERT_NE(made, nullptr);
        // The object that created the file is dropped before Open makes its own on the same path,
        // so the tests work on one that has opened an existing file.
        made.reset();
        Open();
    }
    // The database is closed before the folder holding its file is released. The pause hook goes
    // last, when no database work is left that could call it.
    static void TearDownTestSuite() {
        Close();
        s_Dir.reset();
        SetSchemaPauseFunction(nullptr);
    }
    // Also called in the middle of a test after Close, to get objects read from the file instead
    // of those still in memory.
    static void Open() {
        s_Db = std::make_unique<DB_SQLite>(QStringLiteral("Values"), &s_Sink);
        ASSERT_TRUE(s_Db->SetDatabaseFile(s_Path));
        int code = 1;
        ASSERT_TRUE(s_Db->OpenAndCheck(&code, nullptr, nullptr));
    }
    // Does nothing without a database, so it can follow a failed setup. The worker is stopped
    // before the database is closed, and the object is destroyed last.
    static void Close() {
        if (!s_Db)
            return;
        s_Db->StopCloudWorker();
        s_Db->CloseDatabase();
        s_Db.reset();
    }
    // Labels and conversions depend on these globals. One test switches Velocity to inches per
    // second; without this reset the tests after it would see other labels and numbers.
    void SetUp() override {
        g_UserGlobalSettings.Speed = k220::UnitHz;
        g_UserGlobalSettings.Velocity = k220::UnitMmPerS;
        g_UserGlobalSettings.Displacement = k220::UnitMicrometre;
        g_UserGlobalSettings.Acceleration = k220::UnitG;
        g_UserGlobalSettings.ValPrec = 3;
    }
    // Finds the point by its id or builds it under a new machine on first use. The lookup runs on
    // each call because pointers into the tree do not outlive Close, while the id stays valid in
    // the file.
    static CBranch* Point() {
        auto* root = dynamic_cast<CBranch*>(s_Db->GetTreeRoot());
        if (auto* point = dynamic_cast<CBranch*>(s_Db->FindTreeItem(s_PointId)))
            return point;
        auto* machine = new CBranch(s_Db.get(), root, BRANCH_MACHINE);
        machine->SetName(QStringLiteral("Pump"));
        EXPECT_TRUE(s_Db->StoreBranch(machine));
        root->InsertChildSorted(machine);
        auto* point = new CBranch(s_Db.get(), machine, BRANCH_POINT_1D);
        point->SetName(QStringLiteral("P1"));
        EXPECT_TRUE(s_Db->StoreBranch(point));
        machine->InsertChildSorted(point);
        // Read after StoreBranch has succeeded in writing the branch, so the id is the one a later
        // FindTreeItem can use.
        s_PointId = point->GetId();
        return point;
    }
    // Name and unit are set before AddCell writes the cell, so the stored record already carries
    // them. The cell type is the number passed to CreateNewDataCell.
    static CDataCell* AddCell(int32_t type, const QString& name, const k220::PhysicalUnit& unit) {
        CBranch* point = Point();
        CDataCell* cell = CreateNewDataCell(type, s_Db.get(), point);
        cell->SetName(name);
        cell->SetUnit(unit);
        point->InsertChildSorted(cell);
        EXPECT_TRUE(s_Db->AddCell(cell));
        return cell;
    }
    // A wideband cell in mm/s, made once.
    static CDataCellStatic* Wideband() {
        // With no cell made yet the id is -1, the lookup gives null and the cell is created. Later
        // calls return the same cell, also after a reopen, when its address has changed.
        if (auto* cell = dynamic_cast<CDataCellStatic*>(s_Db->FindCell(s_WidebandId)))
            return cell;
        CDataCell* cell = AddCell(1, QStringLiteral("Velocity"), k220::UnitMmPerS);
        s_WidebandId = cell->GetId();
        return dynamic_cast<CDataCellStatic*>(cell);
    }
    // Type 1 has a single component, so second is ignored for it. A speedHz of DBL_MAX stands for
    // no speed and shows up in the editor as an unchecked speed box.
    static MeasValue Value(const SYSTEMTIME& at, int type, double main, double second, double speedHz) {
        MeasValue v{};
        InitMeasValue(v);
        SetMeasValueType(v, type);
        SetMeasValueTimeFromSystemTime(v, at);
        SetMeasValueComponent(v, 0, main);
        if (type != 1)
            SetMeasValueComponent(v, 1, second);
        SetMeasValueSpeed(v, speedHz);
        return v;
    }
    // A range uses the ordinary value slots for its start and maximum: the start is the record
    // time and the maximum is component 0. The end goes into the UTC time slot and the minimum
    // into its own field. The second component starts at 0, so a test that needs phases sets them
    // afterwards.
    static MeasValue Range(const SYSTEMTIME& from, const SYSTEMTIME& to, int type, double minimum,
                           double maximum) {
        MeasValue v = Value(from, type, maximum, 0, DBL_MAX);
        SetMeasValueUtcTimeFromSystemTime(v, to);
        SetMeasValueRangeMin(v, minimum);
        SetMeasValueRangeMax(v, maximum);
        return v;
    }

    // Runs the dialog; the action runs once it is up (it ends the dialog itself or leaves that
    // to the test's later steps).
    static int Run(EditValueDlg& dlg, std::function<void(QWidget*)> action) {
        // The action has to be registered first: DoModal does not return until the dialog has
        // ended.
        WhenModal(std::move(action));
        return dlg.DoModal();
    }
    static QLineEdit* Edit(QWidget* dlg, int id) { return Item<QLineEdit>(dlg, id); }
    // Clears the field and sends key events instead of calling setText, so the dialog sees what it
    // would see from a user. An empty text just leaves the field empty.
    static void Type(QLineEdit* edit, const QString& text) {
        ASSERT_NE(edit, nullptr);
        edit->selectAll();
        edit->del();
        QTest::keyClicks(edit, text);
    }

    static inline std::unique_ptr<testsupport::TempFolder> s_Dir;
    static inline QString s_Path;
    static inline EditValueDlgNullSink s_Sink;
    static inline std::unique_ptr<DB_SQLite> s_Db;
    // -1 means not made yet. Ids are kept here instead of pointers because Close destroys the
    // objects behind the pointers.
    static inline int32_t s_PointId = -1;
    static inline int32_t s_WidebandId = -1;
};

// A flat copy of one dialog item for comparing with a table. The kinds in the tables are 1 for a
// date, 2 for a time, 3 for a value and 4 for a value behind a check box.
struct ItemSeen {
    int kind;
    QString label;
    QString text; // value text; a check-value item's text after its state digit and ":"
};

// Reads the items without showing the dialog. A checked speed of 50 becomes "1:50", and an
// unchecked one without a speed becomes "0:". Date and time items are expected to leave the text
// empty.
std::vector<ItemSeen> ItemsOf(const EditValueDlg& dlg) {
    std::vector<ItemSeen> seen;
    for (const auto& item : dlg.Items()) {
        QString text;
        int state = 0;
        if (item->GetCheckValue(text, state))
            text = QString::number(state) + QLatin1Char(':') + text;
        else
            item->GetValueText(text);
        seen.push_back({item->GetKind(), item->m_Label, text});
    }
    return seen;
}

} // namespace

TEST(SystemTimeClipboardTest, BlockIsEightLittleEndianFieldsAndKeepsTheTextBeside) {
    SYSTEMTIME time = Time(2024, 3, 17, 9, 5, 59, 0);
    // Time() does not set the weekday, but the block contains it. 17 March 2024 is a Sunday, which
    // SYSTEMTIME counts as 0.
    time.wDayOfWeek = 0;
    PutOnClipboard(QStringLiteral("17.03.2024 09:05:59"), nullptr);
    ASSERT_TRUE(CopySystemTimeToClipboard(time, false));

    const QMimeData* held = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->text(), QStringLiteral("17.03.2024 09:05:59"));
    // Eight fields of two bytes make 16. The length must be given because the literal contains
    // zero bytes; without it the array would end at the first one.
    const QByteArray expected("\xe8\x07\x03\x00\x00\x00\x11\x00\x09\x00\x05\x00\x3b\x00\x00\x00", 16);
    EXPECT_EQ(held->data(QString::fromLatin1(kSystemTimeMimeType)), expected);

    SYSTEMTIME read;
    ASSERT_TRUE(GetSystemTimeFromClipboard(read));
    EXPECT_EQ(read, time);

    // Emptying first drops the text.
    ASSERT_TRUE(CopySystemTimeToClipboard(time, true));
    EXPECT_FALSE(QGuiApplication::clipboard()->mimeData()->hasText());
}

TEST(SystemTimeClipboardTest, TextOnlyOrAShortBlockGivesNoTime) {
    // A recognisable time to start from: after both failed reads the output must still hold it, so
    // a caller's value survives a clipboard without a usable block.
    const SYSTEMTIME before = Time(2001, 2, 3, 4, 5, 6, 7);
    SYSTEMTIME read = before;
    PutOnClipboard(QStringLiteral("03.02.2001 04:05:06"), nullptr);
    EXPECT_FALSE(GetSystemTimeFromClipboard(read));
    // Ten bytes instead of 16, none of them zero, so a partial copy into the output would change
    // it and be noticed.
    const QByteArray shortBlock(10, '\x01');
    PutOnClipboard(QStringLiteral("x"), &shortBlock);
    EXPECT_FALSE(GetSystemTimeFromClipboard(read));
    EXPECT_EQ(read, before);
}

// A static value of type 1: two rows of two items, the buttons under the grid and the window
// fitted around them; then an edit goes through the cell into the file and back.
TEST_F(EditValueDlgTest, StaticValueLaysOutTwoRowsAndItsEditIsStored) {
    CDataCellStatic* cell = Wideband();
    ASSERT_NE(cell, nullptr);
    std::vector<MeasValue> values{Value(Time(2024, 3, 17, 9, 5, 59, 250), 1, 4.5, 0, 25.0)};
    ASSERT_TRUE(cell->StoreStaticValues(values, nullptr, 0, 100));

    EditValueDlg dlg(g_strCommon.EditData, 2);
    ASSERT_TRUE(dlg.FillFromMeasValue(values[0], cell));
    const int result = Run(dlg, [&](QWidget* w) {
        struct Expect {
            int id;
            const char* className;
            QString text;
        };
        // Control ids run from 115 in pairs, in item order: item i has its label at 115 + 2i and
        // its editor at 116 + 2i. Speed is item 3, hence 121 and 122, and its label is the check
        // box itself. The same rule gives the ids used in the other tests, such as 124 for a
        // range's minimum, item 4.
        const Expect expected[] = {
            {115, "QLabel", QStringLiteral("Date")},
            {116, "QDateEdit", QString()},
            {117, "QLabel", QStringLiteral("Time")},
            {118, "QTimeEdit", QString()},
            {119, "QLabel", QStringLiteral("Amplitude [mm/s]")},
            {120, "QLineEdit", QStringLiteral("4.5")},
            {121, "QCheckBox", QStringLiteral("Speed [Hz]")},
            {122, "QLineEdit", QStringLiteral("25")},
        };
        for (const Expect& e : expected) {
            QWidget* control = w->findChild<QWidget*>(QString::number(e.id));
            ASSERT_NE(control, nullptr) << e.id;
            EXPECT_TRUE(control->inherits(e.className)) << e.id;
            // An empty expected text means the text is not compared; the two pickers are checked
            // only for their class.
            if (!e.text.isEmpty()) {
                EXPECT_EQ(platform::ui::GetWindowTextOf(control), e.text) << e.id;
            }
        }
        // The grid from the prototypes: column pitch L.width + m, row pitch E.bottom - L.top + m.
        RECT L;
        RECT E;
        ASSERT_TRUE(GetDialogItemRect(w, 1855, L));
        ASSERT_TRUE(GetDialogItemRect(w, 1220, E));
        // The prototype label's top edge serves as the margin, and the spacing below is derived
        // from it in pixels.
        const int m = L.top;
        const int rowPitch = E.bottom - L.top + m;
        // Left edge of the second column. Speed is the fourth item, so it stands in the second
        // column of the second row, one row pitch below the prototypes.
        const int left1 = L.left + L.Width() + m;
        RECT speedLabel;
        RECT speedEdit;
        ASSERT_TRUE(GetDialogItemRect(w, 121, speedLabel));
        ASSERT_TRUE(GetDialogItemRect(w, 122, speedEdit));
        EXPECT_EQ(speedLabel, (RECT{left1, L.top + rowPitch, left1 + L.Width(), L.bottom + rowPitch}));
        EXPECT_EQ(speedEdit, (RECT{left1, E.top + rowPitch, left1 + E.Width(), E.bottom + rowPitch}));
        // Speed is the last item in both directions, so its edges bound the whole grid and the
        // buttons are placed from them.
        const int R = std::max(speedLabel.right, speedEdit.right);
        const int B = speedEdit.bottom;
        RECT ok;
        RECT cancel;
        ASSERT_TRUE(GetDialogItemRect(w, platform::ui::IDOK, ok));
        ASSERT_TRUE(GetDialogItemRect(w, platform::ui::IDCANCEL, cancel));
        // Cancel ends one pixel right of the grid, and OK stands to its left with a gap of m - 2.
        // With m = 10, for example, the buttons start 19 pixels below the last edit and are 8
        // pixels apart.
        EXPECT_EQ(cancel.right, R + 1);
        EXPECT_EQ(cancel.top, B + 2 * m - 1);
        EXPECT_EQ(ok.left, cancel.left - cancel.Width() - m + 2);
        EXPECT_EQ(ok.top, cancel.top);
        EXPECT_EQ(w->width(), cancel.right + m);
        EXPECT_EQ(w->height(), cancel.bottom + m);
        // The amplitude has the focus, all of it selected; under load the focus comes a moment
        // after the window shows.
        (void)QTest::qWaitFor([&] { return QApplication::focusWidget() == Edit(w, 120); }, 2000);
        // The result of the wait is dropped on purpose: if the focus never arrives, this check
        // fails and reports it.
        EXPECT_EQ(QApplication::focusWidget(), Edit(w, 120));
        EXPECT_EQ(Edit(w, 120)->selectedText(), QStringLiteral("4.5"));

        // Taken before anything is typed, so the picture shows the dialog as it was filled.
        const QImage picture = controlstest::SaveArtefact(w, QStringLiteral("676-static-value"));
        // Cancel's frame ends at its right edge: darker there than the face one pixel in and the
        // dialog one pixel out.
        const int y = (cancel.top + cancel.bottom) / 2;
        // The right edge of a RECT is exclusive, so right - 1 is the last pixel inside the button.
        // Half height keeps the sample away from the corners.
        EXPECT_LT(qGray(picture.pixel(cancel.right - 1, y)), qGray(picture.pixel(cancel.right + 1, y)));
        EXPECT_LT(qGray(picture.pixel(cancel.right - 1, y)), qGray(picture.pixel(cancel.right - 4, y)));

        Type(Edit(w, 120), QStringLiteral("6.25"));
        Type(Edit(w, 122), QStringLiteral("30"));
        PressOk(w);
    });
    ASSERT_EQ(result, platform::ui::IDOK);

    // The read-back works on a copy of the original record, which is how parts the user did not
    // touch, such as the milliseconds, come through.
    MeasValue edited = values[0];
    bool changed = false;
    ASSERT_TRUE(dlg.ReadBackMeasValue(edited, cell, changed));
    EXPECT_TRUE(changed);
    values[0] = edited;
    ASSERT_TRUE(cell->StoreStaticValues(values, nullptr, 0, 100));

    // The id is taken while the cell still exists; after Close the cell pointer must not be used.
    // Reopening proves that the edit reached the file and not just the objects in memory.
    const int32_t id = cell->GetId();
    Close();
    Open();
    auto* reopened = dynamic_cast<CDataCellStatic*>(s_Db->FindCell(id));
    ASSERT_NE(reopened, nullptr);
    std::vector<MeasValue> stored;
    ASSERT_TRUE(reopened->GetReportValues(stored));
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_DOUBLE_EQ(stored[0].value1, 6.25);
    EXPECT_DOUBLE_EQ(stored[0].speed, 30.0);
    // The time was not touched: its milliseconds stay.
    EXPECT_EQ(GetRecordSystemTime(stored[0]).wMilliseconds, 250);
}

// One item: the buttons keep the template's own span and stand below the prototype edit.
TEST_F(EditValueDlgTest, SelectionSpeedPlacesTheButtonsFromTheTemplateSpan) {
    // A title shorter than the dialog: one that needs more room widens the dialog afterwards and
    // spreads the buttons with it.
    EditValueDlg dlg(QStringLiteral("E"), 2);
    // The last argument makes the box start indeterminate, as for a selection whose records need
    // not agree on a speed.
    ASSERT_TRUE(dlg.FillSpeedForSelection(20.0, k220::UnitHz, true));
    Run(dlg, [&](QWidget* w) {
        RECT L;
        RECT E;
        ASSERT_TRUE(GetDialogItemRect(w, 1855, L));
        ASSERT_TRUE(GetDialogItemRect(w, 1220, E));
        const int m = L.top;
        // The template's OK left (62) to Cancel right (116 + 50), in pixels.
        const auto base = static_cast<platform::ui::Dialog*>(w)->GetBaseUnits();
        // In dialog units the span is 62 to 166. Both buttons are converted separately and then
        // subtracted because conversion rounds; converting 104 units in one go could differ by a
        // pixel.
        const QRect okUnits = platform::ui::DialogUnitsToPixels(QRect(62, 120, 50, 14), base);
        const QRect cancelUnits = platform::ui::DialogUnitsToPixels(QRect(116, 120, 50, 14), base);
        const int span = cancelUnits.x() + cancelUnits.width() - okUnits.x();
        RECT cancel;
        ASSERT_TRUE(GetDialogItemRect(w, platform::ui::IDCANCEL, cancel));
        // With a single item the width comes from the template's two buttons, not from the grid:
        // the span is laid off from the prototype label's left edge. The single row ends at the
        // prototype edit, so E.bottom takes the place of the grid's bottom.
        EXPECT_EQ(cancel.right, L.left + span + 1);
        EXPECT_EQ(cancel.top, E.bottom + 2 * m - 1);
        EXPECT_EQ(w->width(), cancel.right + m);
        auto* box = Item<QCheckBox>(w, 115);
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isTristate());
        // Indeterminate counts as not checked for the edit, which therefore stays disabled until
        // the box is checked.
        EXPECT_EQ(box->checkState(), Qt::PartiallyChecked);
        EXPECT_FALSE(Edit(w, 116)->isEnabled());
        controlstest::SaveArtefact(w, QStringLiteral("676-selection-speed"));
        static_cast<QDialog*>(w)->reject();
    });
}

// Checks the items right after the fill, without running the dialog, so a wrong order or label is
// found independently of the layout. The order matters beyond display: control ids and
// ReadValueItem indices follow from it.
TEST_F(EditValueDlgTest, FillsGiveTheItemTablesOfTheirLayouts) {
    CDataCell* orbit = AddCell(12, QStringLiteral("Orbit"), k220::UnitMicrometre);
    CDataCell* timeCell = AddCell(9, QStringLiteral("Time"), k220::UnitG);
    CDataCell* spectrum = AddCell(7, QStringLiteral("Spectrum"), k220::UnitMmPerS);
    const SYSTEMTIME at = Time(2024, 5, 2, 8, 0, 0, 0);
    const QString mm = QStringLiteral(" [mm/s]");
    const QString um = QStringLiteral(" [") + UnitToText(k220::UnitMicrometre) + QLatin1Char(']');
    const QString g = QStringLiteral(" [") + UnitToText(k220::UnitG) + QLatin1Char(']');
    const QString deg = QStringLiteral("Phase [") + UnitToText(k220::UnitDegree) + QLatin1Char(']');

    // Type 2 pairs an amplitude with a phase, so this range gets two phases besides its two
    // amplitudes.
    MeasValue range = Range(at, Time(2024, 5, 2, 9, 0, 0, 0), 2, 1.5, 7.25);
    range.value2 = 40.0; // the maximum's phase
    range.value4 = 10.0; // the minimum's phase
    DataListRow orbitRow;
    orbitRow.time = SystemTimeToMs(at);
    orbitRow.dcA = 1.5;
    // An orbit row may lack its second channel. DBL_MAX here must appear as a formatted 0, not as
    // a huge number.
    orbitRow.dcB = DBL_MAX;
    // A negative speed in a row means none, so the box is expected unchecked with an empty text.
    orbitRow.speed = -1;
    DataListRow timeRow;
    timeRow.time = SystemTimeToMs(at);
    timeRow.dcA = 0.25;
    timeRow.speed = 12.5;

    struct Case {
        const char* name;
        std::function<bool(EditValueDlg&)> fill;
        std::vector<ItemSeen> items;
    };
    // The range lists the minimum before the maximum for amplitudes and phases alike, so value4
    // (10) comes before value2 (40). The dynamic cell has no amplitude item at all, although its
    // record holds 3.0.
    const std::vector<Case> cases{
        {"range of the pair type",
         [&](EditValueDlg& d) { return d.FillFromMeasValue(range, Wideband()); },
         {{1, "Date From", ""},
          {2, "Time From", ""},
          {1, "Date To", ""},
          {2, "Time To", ""},
          {3, "Ampl. Min" + mm, "1.5"},
          {3, "Ampl. Max" + mm, "7.25"},
          {3, deg, "10"},
          {3, deg, "40"},
          {4, "Speed [Hz]", "0:"}}},
        {"value type 3",
         [&](EditValueDlg& d) { return d.FillFromMeasValue(Value(at, 3, 0.5, -0.75, 50.0), Wideband()); },
         {{1, "Date", ""},
          {2, "Time", ""},
          {3, "DC A" + mm, "0.5"},
          {3, "DC B" + mm, "-0.75"},
          {4, "Speed [Hz]", "1:50"}}},
        {"dynamic cell",
         [&](EditValueDlg& d) { return d.FillFromMeasValue(Value(at, 1, 3.0, 0, 10.0), spectrum); },
         {{1, "Date", ""}, {2, "Time", ""}, {4, "Speed [Hz]", "1:10"}}},
        {"two-channel orbit row",
         [&](EditValueDlg& d) { return d.FillFromRecordRow(orbitRow, orbit, k220::UnitRpm); },
         {{1, "Date", ""},
          {2, "Time", ""},
          {3, "DC A" + um, "1.5"},
          {3, "DC B" + um, FormatValueText(0, 3)},
          {4, "Speed [" + UnitToText(k220::UnitRpm) + "]", "0:"}}},
        {"time cell row",
         [&](EditValueDlg& d) { return d.FillFromRecordRow(timeRow, timeCell, k220::UnitHz); },
         {{1, "Date", ""}, {2, "Time", ""}, {3, "DC" + g, "0.25"}, {4, "Speed [Hz]", "1:12.5"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditValueDlg dlg(g_strCommon.EditData, 2);
        ASSERT_TRUE(c.fill(dlg));
        const std::vector<ItemSeen> items = ItemsOf(dlg);
        // Fatal, because the loop below indexes both lists with the same i.
        ASSERT_EQ(items.size(), c.items.size());
        for (size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(items[i].kind, c.items[i].kind) << i;
            EXPECT_EQ(items[i].label, c.items[i].label) << i;
            EXPECT_EQ(items[i].text, c.items[i].text) << i;
        }
    }
    // The record list's fill refuses an undefined speed unit, and every fill refuses no cell.
    EditValueDlg refused(g_strCommon.EditData, 2);
    EXPECT_FALSE(refused.FillFromRecordRow(timeRow, timeCell, k220::UnitNone));
    EXPECT_FALSE(refused.FillFromMeasValue(range, nullptr));
    EXPECT_FALSE(refused.FillSpeedForSelection(1.0, k220::UnitNone, false));
    // The three refused fills share one dialog, so an item left behind by any of them would show
    // here. A refused fill must leave nothing to display.
    EXPECT_TRUE(refused.Items().empty());
}

// What the user changes in a range and a single value, read back into the record.
TEST_F(EditValueDlgTest, ReadBackSwapsRangesKeepsUntouchedTimesAndConvertsUnits) {
    const SYSTEMTIME from = Time(2024, 5, 2, 10, 0, 0, 0);
    const SYSTEMTIME to = Time(2024, 5, 2, 11, 0, 0, 0);
    struct Case {
        const char* name;
        MeasValue value;
        std::function<void(QWidget*)> edit;
        std::function<void(const MeasValue&)> check;
    };
    const std::vector<Case> cases{
        {"end before start swaps the times", Range(from, to, 1, 1.0, 5.0),
         [](QWidget* w) { Item<QTimeEdit>(w, 122)->setTime(QTime(9, 0, 0)); },
         [&](const MeasValue& v) {
             // The end is set from 11:00 to 9:00, before the start at 10:00. The two times are
             // exchanged, so the record starts at 9 and ends at 10.
             EXPECT_EQ(GetRecordSystemTime(v).wHour, 9);
             SYSTEMTIME end{};
             FileTimeToSystemTimeValue(GetMeasValueUtcTime(v), end);
             EXPECT_EQ(end.wHour, 10);
             EXPECT_TRUE(HasMeasValueRange(v));
         }},
        {"minimum above the maximum swaps the values", Range(from, to, 1, 1.0, 5.0),
         [](QWidget* w) { Type(Edit(w, 124), QStringLiteral("7")); },
         [](const MeasValue& v) {
             // The minimum is typed as 7 while the maximum is still 5, so the pair is stored as 5
             // and 7.
             EXPECT_DOUBLE_EQ(GetMeasValueRangeMin(v), 5.0);
             EXPECT_DOUBLE_EQ(GetMeasValueRangeMax(v), 7.0);
         }},
        {"untouched time keeps its milliseconds", Value(Time(2024, 5, 2, 10, 0, 0, 321), 1, 2.0, 0, DBL_MAX),
         [](QWidget*) {}, [](const MeasValue& v) { EXPECT_EQ(GetRecordSystemTime(v).wMilliseconds, 321); }},
        {"a changed time stores 0 ms", Value(Time(2024, 5, 2, 10, 0, 0, 321), 1, 2.0, 0, DBL_MAX),
         [](QWidget* w) { Item<QTimeEdit>(w, 118)->setTime(QTime(10, 0, 30)); },
         [](const MeasValue& v) {
             // The pickers work in whole seconds. A time the user changed is taken from them and
             // gets 0 ms, while an untouched one keeps the record's 321.
             const SYSTEMTIME st = GetRecordSystemTime(v);
             EXPECT_EQ(st.wSecond, 30);
             EXPECT_EQ(st.wMilliseconds, 0);
         }},
        {"a changed date stores 0 ms", Value(Time(2024, 5, 2, 10, 0, 0, 321), 1, 2.0, 0, DBL_MAX),
         [](QWidget* w) { Item<QDateEdit>(w, 116)->setDate(QDate(2024, 5, 3)); },
         [](const MeasValue& v) {
             // Changing only the date still rebuilds the whole time: the hour is kept, but the
             // milliseconds are lost just as with a changed time.
             const SYSTEMTIME st = GetRecordSystemTime(v);
             EXPECT_EQ(st.wDay, 3);
             EXPECT_EQ(st.wHour, 10);
             EXPECT_EQ(st.wMilliseconds, 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditValueDlg dlg(g_strCommon.EditData, 2);
        ASSERT_TRUE(dlg.FillFromMeasValue(c.value, Wideband()));
        ASSERT_EQ(Run(dlg,
                      [&](QWidget* w) {
                          c.edit(w);
                          PressOk(w);
                      }),
                  platform::ui::IDOK);
        // The dialog has ended by now; the read-back uses what OK stored in the items.
        MeasValue v = c.value;
        bool changed = false;
        ASSERT_TRUE(dlg.ReadBackMeasValue(v, Wideband(), changed));
        c.check(v);
    }
}

// The amplitude is shown in the display unit and stored in the cell's; the phase stays degrees.
TEST_F(EditValueDlgTest, AmplitudeInTheDisplayUnitPhaseInDegrees) {
    // One inch per second is 25.4 mm/s, so the stored 25.4 is shown as 1, and the 2 typed below
    // must be stored as 50.8. SetUp puts the unit back for the next test.
    g_UserGlobalSettings.Velocity = k220::UnitIps;
    MeasValue value = Value(Time(2024, 5, 2, 10, 0, 0, 0), 2, 25.4, 30.0, DBL_MAX);
    EditValueDlg dlg(g_strCommon.EditData, 2);
    ASSERT_TRUE(dlg.FillFromMeasValue(value, Wideband()));
    ASSERT_EQ(Run(dlg,
                  [&](QWidget* w) {
                      EXPECT_EQ(Item<QLabel>(w, 119)->text(),
                                "Amplitude [" + UnitToText(k220::UnitIps) + "]");
                      EXPECT_EQ(Edit(w, 120)->text(), QStringLiteral("1"));
                      EXPECT_EQ(Edit(w, 122)->text(), QStringLiteral("30"));
                      controlstest::SaveArtefact(w, QStringLiteral("676-amplitude-phase"));
                      Type(Edit(w, 120), QStringLiteral("2"));
                      Type(Edit(w, 122), QStringLiteral("45"));
                      // The value edits are one-line edits: Enter presses OK.
                      QTest::keyClick(Edit(w, 122), Qt::Key_Return);
                  }),
              platform::ui::IDOK);
    bool changed = false;
    ASSERT_TRUE(dlg.ReadBackMeasValue(value, Wideband(), changed));
    EXPECT_TRUE(changed);
    // A tolerance is needed because the amplitude passes through a unit conversion. The phase is
    // not converted and is compared more strictly below.
    EXPECT_NEAR(value.value1, 50.8, 1e-9);
    EXPECT_DOUBLE_EQ(value.value2, 45.0);
    EXPECT_FALSE(value.flags & MEAS_FLAG_INVALID);
}

TEST_F(EditValueDlgTest, SpeedBoxAndText) {
    const SYSTEMTIME at = Time(2024, 5, 2, 10, 0, 0, 0);
    struct Case {
        const char* name;
        double speed;
        std::function<void(QWidget*)> edit;
        double stored;
    };
    // A missing speed is stored as DBL_MAX, whether the box is cleared or the number is zero or
    // negative; neither 0 nor -5 may reach the record.
    const std::vector<Case> cases{
        {"unchecked gives no speed", 25.0, [](QWidget* w) { ClickIndicator(Item<QCheckBox>(w, 121)); },
         DBL_MAX},
        {"zero gives no speed", 25.0, [](QWidget* w) { Type(Edit(w, 122), QStringLiteral("0")); }, DBL_MAX},
        {"negative gives no speed", 25.0, [](QWidget* w) { Type(Edit(w, 122), QStringLiteral("-5")); },
         DBL_MAX},
        {"checked and typed", DBL_MAX,
         [](QWidget* w) {
             // The record has no speed, so the box starts unchecked and the edit disabled. The
             // click has to come first, or there would be no enabled field to type into.
             ClickIndicator(Item<QCheckBox>(w, 121));
             EXPECT_TRUE(Edit(w, 122)->isEnabled());
             Type(Edit(w, 122), QStringLiteral("12.5"));
         },
         12.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeasValue value = Value(at, 1, 2.0, 0, c.speed);
        EditValueDlg dlg(g_strCommon.EditData, 2);
        ASSERT_TRUE(dlg.FillFromMeasValue(value, Wideband()));
        ASSERT_EQ(Run(dlg,
                      [&](QWidget* w) {
                          c.edit(w);
                          PressOk(w);
                      }),
                  platform::ui::IDOK);
        bool changed = false;
        ASSERT_TRUE(dlg.ReadBackMeasValue(value, Wideband(), changed));
        EXPECT_TRUE(changed);
        // Exact comparison is fine: DBL_MAX is a marker and 12.5 has an exact binary form.
        EXPECT_EQ(value.speed, c.stored);
    }
}

// OK refuses an empty speed behind a checked box and a value text that is no number, with the
// item's label; the dialog stays open and the items keep what they held.
TEST_F(EditValueDlgTest, OkRefusesEmptySpeedAndTextThatIsNoNumber) {
    struct Case {
        const char* name;
        double speed;
        std::function<void(QWidget*)> edit;
        QString message;
    };
    // In the first case the record has no speed, so checking the box leaves an empty edit behind
    // it. The other two hold valid numbers that are overwritten with text; "12x" shows that a
    // leading number is not enough.
    const std::vector<Case> cases{
        {"checked speed left empty", DBL_MAX, [](QWidget* w) { ClickIndicator(Item<QCheckBox>(w, 121)); },
         QStringLiteral("Invalid value Speed [Hz]")},
        {"letters as amplitude", 25.0, [](QWidget* w) { Type(Edit(w, 120), QStringLiteral("abc")); },
         QStringLiteral("Invalid value Amplitude [mm/s]")},
        {"letters as speed", 25.0, [](QWidget* w) { Type(Edit(w, 122), QStringLiteral("12x")); },
         QStringLiteral("Invalid value Speed [Hz]")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MeasValue value = Value(Time(2024, 5, 2, 10, 0, 0, 0), 1, 2.0, 0, c.speed);
        EditValueDlg dlg(g_strCommon.EditData, 2);
        ASSERT_TRUE(dlg.FillFromMeasValue(value, Wideband()));
        BoxSeen seen;
        bool stayedOpen = false;
        const int result = Run(dlg, [&](QWidget* w) {
            c.edit(w);
            // The answer must be arranged before OK is pressed, because the warning is modal and
            // PressOk does not return until it has been closed.
            AnswerNextBox(seen, w);
            PressOk(w);
            // Noted inside the action, while the widget still exists. OK was refused, so the
            // reject below is what ends the dialog and lets Run return.
            stayedOpen = w->isVisible();
            if (QString(c.name) == QLatin1String("letters as amplitude"))
                controlstest::SaveArtefact(w, QStringLiteral("676-refused-amplitude"));
            static_cast<QDialog*>(w)->reject();
        });
        EXPECT_EQ(result, platform::ui::IDCANCEL);
        EXPECT_TRUE(stayedOpen);
        EXPECT_TRUE(seen.shown);
        EXPECT_EQ(seen.text, c.message);
        EXPECT_EQ(seen.caption, QStringLiteral("Warning"));
        EXPECT_EQ(seen.icon, QMessageBox::Warning);
        // Nothing was stored from the controls.
        double amplitude = 0;
        bool changed = true;
        // Index 2 is the amplitude, after the date at 0 and the time at 1. changed starts as true
        // so that a false afterwards must have been written by the call.
        ASSERT_TRUE(dlg.ReadValueItem(2, amplitude, changed));
        EXPECT_FALSE(changed);
        EXPECT_DOUBLE_EQ(amplitude, 2.0);
    }
}

// The selection's speed: left indeterminate it reads back unchanged, unchecked it clears.
TEST_F(EditValueDlgTest, SelectionSpeedIndeterminateUncheckedOrTyped) {
    struct Case {
        const char* name;
        int clicks;
        QString typed;
        bool changed;
        double speed;
    };
    // From indeterminate, the first click unchecks the box and the second checks it. Only the last
    // state enables the edit, so a text is typed in that case alone.
    const Case cases[] = {
        {"left indeterminate", 0, QString(), false, DBL_MAX},
        {"unchecked", 1, QString(), true, DBL_MAX},
        {"checked and typed", 2, QStringLiteral("1500"), true, 1500.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditValueDlg dlg(g_strCommon.EditData, 2);
        ASSERT_TRUE(dlg.FillSpeedForSelection(25.0, k220::UnitRpm, true));
        ASSERT_EQ(Run(dlg,
                      [&](QWidget* w) {
                          // The speed is passed in Hz and shown in the chosen unit: 25 Hz times 60
                          // is 1500 rpm.
                          EXPECT_EQ(Edit(w, 116)->text(), FormatValueText(1500, 3));
                          for (int i = 0; i < c.clicks; ++i)
                              ClickIndicator(Item<QCheckBox>(w, 115));
                          if (!c.typed.isEmpty())
                              Type(Edit(w, 116), c.typed);
                          PressOk(w);
                      }),
                  platform::ui::IDOK);
        double speed = 0;
        // Starts as the opposite of the expected value, so a call that left it alone would fail in
        // both directions.
        bool changed = !c.changed;
        ASSERT_TRUE(dlg.ReadBackSpeedForSelection(speed, changed));
        EXPECT_EQ(changed, c.changed);
        // The speed comes back in the display unit: 1500 typed as rpm is returned as 1500, not as
        // 25 Hz. Untouched and unchecked both give DBL_MAX, so a caller must look at changed to
        // tell "leave the records alone" from "clear their speed".
        EXPECT_EQ(speed, c.speed);
    }
}

// Ctrl+C on the time picker copies what the editor was filled with, not what the pickers show.
TEST_F(EditValueDlgTest, CtrlCOnTheTimePickerCopiesTheFilledDateAndTime) {
    const SYSTEMTIME filled = Time(2024, 3, 17, 9, 5, 59, 250);
    const MeasValue value = Value(filled, 1, 2.0, 0, DBL_MAX);
    SYSTEMTIME expected = GetRecordSystemTime(value);
    // The copy carries whole seconds only, so the 250 ms are dropped from the expected text and
    // block alike.
    expected.wMilliseconds = 0;
    const QString text = FormatSystemTime(expected, false);
    // Old content, so that a copy that never happened cannot pass for a successful one.
    PutOnClipboard(QStringLiteral("old"), nullptr);

    EditValueDlg dlg(g_strCommon.EditData, 2);
    ASSERT_TRUE(dlg.FillFromMeasValue(value, Wideband()));
    BoxSeen seen;
    // The steps follow the modal windows in turn: the dialog, the message box that the key press
    // opens on top of it, then the dialog again to close it.
    ModalSteps steps({
        [&](QWidget* w) {
            // Both pickers are moved away from the filled values, so the clipboard reveals which
            // of the two was copied.
            Item<QDateEdit>(w, 116)->setDate(QDate(2025, 1, 1));
            auto* time = Item<QTimeEdit>(w, 118);
            time->setTime(QTime(13, 14, 15));
            time->setFocus();
            QTest::keyClick(time, Qt::Key_C, Qt::ControlModifier);
        },
        [&](QWidget* box) {
            auto* message = qobject_cast<QMessageBox*>(box);
            ASSERT_NE(message, nullptr);
            seen.shown = true;
            seen.text = message->text();
            seen.caption = message->windowTitle();
            seen.icon = message->icon();
            // Closing the box lets the key press in the first step return; until then the dialog
            // behind it is blocked.
            message->buttons().front()->click();
        },
        [&](QWidget* w) { static_cast<QDialog*>(w)->reject(); },
    });
    dlg.DoModal();
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.text, FormatString(g_strCommon.msgCopyDateTime, text));
    EXPECT_EQ(seen.caption, QStringLiteral("Info"));
    EXPECT_EQ(seen.icon, QMessageBox::Information);

    const QMimeData* held = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->text(), text);
    // Neither the date nor the time contains these digits, so finding them would mean that the
    // milliseconds got into the text.
    EXPECT_FALSE(text.contains(QStringLiteral("250")));
    // Text and block are written by the same copy, so another program can paste the text while the
    // editor reads the exact fields.
    EXPECT_EQ(held->data(QString::fromLatin1(kSystemTimeMimeType)), EncodeSystemTime(expected));
    SYSTEMTIME read;
    ASSERT_TRUE(GetSystemTimeFromClipboard(read));
    EXPECT_EQ(read, expected);
}

// A typed number too large for a double reads as no value: the record must not be stored.
TEST_F(EditValueDlgTest, AnAmplitudeThatOverflowsIsNotReadBack) {
    // "1e999" has the form of a number, so OK accepts it, unlike "abc", but a double ends near
    // 1.8e308. The failure appears only in the return value of the read-back, which a caller must
    // check before storing the record.
    const MeasValue value = Value(Time(2024, 5, 2, 10, 0, 0, 0), 1, 2.0, 0, DBL_MAX);
    EditValueDlg dlg(g_strCommon.EditData, 2);
    ASSERT_TRUE(dlg.FillFromMeasValue(value, Wideband()));
    ASSERT_EQ(Run(dlg,
                  [](QWidget* w) {
                      Type(Edit(w, 120), QStringLiteral("1e999"));
                      PressOk(w);
                  }),
              platform::ui::IDOK);
    MeasValue read = value;
    bool changed = false;
    EXPECT_FALSE(dlg.ReadBackMeasValue(read, Wideband(), changed));
}
