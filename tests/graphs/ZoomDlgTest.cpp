// The zoom dialog driven through its controls by id: what each page writes into its targets
// after OK, what an invalid page refuses, "Auto" on and off, the x/y rules, and the layout.
#include "controls/DialogDriving.h"
#include "controls/TimeTestSupport.h"

#include "controls/DlgItemUtils.h"
#include "core/ValueText.h"
#include "graphs/overlays/ZoomDlg.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimeEdit>

#include <cfloat>

using namespace platform::ui;
using controlstest::ClickAnswering;
using controlstest::ClickButton;
using controlstest::ProgramMs;
using controlstest::RunDriven;
using controlstest::TypeInto;
using modaltest::BoxSeen;
using modaltest::ClickIndicator;
using modaltest::Item;

namespace {

constexpr int ZOOM_DLG_IDC_OK = 1459;
// Pages are scripted by control id, and RunDriven's result is compared with IDOK or IDCANCEL,
// which are separate values from these two button ids.
constexpr int ZOOM_DLG_IDC_CANCEL = 1460;
constexpr int IDC_AUTO = 1270;
// Number page.
constexpr int IDC_FROM = 1494;
constexpr int IDC_TO = 1495;
// Date page.
constexpr int IDC_FROM_DATE = 1496;
// Ids are unique within one page but not in the dialog: 1501 is the from time here and the y end
// on the x/y page, 1497 is the to date here and the y start there, and 1496 is the from date here
// and the "To:" label on the number page. A lookup therefore starts from the page, not from the
// dialog.
constexpr int IDC_FROM_TIME = 1501;
constexpr int IDC_TO_DATE = 1497;
constexpr int IDC_TO_TIME = 1499;
// X/y page.
constexpr int IDC_MASTER_X = 1265;
constexpr int IDC_MASTER_Y = 1266;
constexpr int IDC_X_FROM = 1804;
constexpr int IDC_X_TO = 1806;
constexpr int IDC_Y_FROM = 1497;
constexpr int IDC_Y_TO = 1501;

// Pages carry the object name zoomPage0, zoomPage1 and so on, in the order they were added.
// findChild gives null when there is no such page, and the callers that pass the result straight
// on to Item do not check for that.
QWidget* Page(QWidget* dialog, int index) {
    return dialog->findChild<QWidget*>(QStringLiteral("zoomPage%1").arg(index));
}

QString ZoomDlgText(QWidget* page, int id) {
    return Item<QLineEdit>(page, id)->text();
}

// The time editor gets hours, minutes and seconds only, so a fraction of a second in ms is lost.
// Tests that compare the pickers exactly use whole seconds for this reason.
void SetPickers(QWidget* page, int dateId, int timeId, double ms) {
    const SYSTEMTIME st = MsToSystemTime(ms);
    Item<QDateEdit>(page, dateId)->setDate(QDate(st.wYear, st.wMonth, st.wDay));
    Item<QTimeEdit>(page, timeId)->setTime(QTime(st.wHour, st.wMinute, st.wSecond));
}

// Joins a date editor and a time editor back into one millisecond value, the reverse of SetPickers
// for whole seconds.
double PickersMs(QWidget* page, int dateId, int timeId) {
    return GetDateTimePickersMs(Item<QDateEdit>(page, dateId), Item<QTimeEdit>(page, timeId));
}

// Compares exactly, with no tolerance. GetMax gives the second bound as stored, not the larger
// one: the any-order case 3 .. 2 expects GetFrom 3 and GetMax 2.
void ZoomDlgExpectRange(const CScale& range, double from, double to) {
    EXPECT_EQ(range.GetFrom(), from);
    EXPECT_EQ(range.GetMax(), to);
}

// With any order 0 the first bound must be strictly below the second, so 2 .. 2 and 3 .. 2 are
// refused; with 1 both are taken as typed. The infinite and DBL_MAX cases are chosen so that order
// cannot be the cause: -infinity lies below 2, and the other two rows allow either order.
TEST(ZoomDlgTest, NumberPageBoundsDecideWhetherOkIsTaken) {
    struct Case {
        int anyOrder;
        const char* from;
        const char* to;
        bool valid;
        // Read only for valid rows; the zeros in refused rows are fillers, since those expect the
        // target's starting range.
        double writtenFrom, writtenTo;
    } const cases[] = {
        {0, "1", "2", true, 1, 2},
        {0, "2", "2", false, 0, 0},
        {0, "3", "2", false, 0, 0},
        {1, "3", "2", true, 3, 2}, // either order
        {1, "2", "2", true, 2, 2},
        {0, "-1e400", "2", false, 0, 0},                 // reads as -infinity
        {1, "1", "1.7976931348623157e308", false, 0, 0}, // DBL_MAX itself
        {1, "1e309", "1", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " .. " << c.to << " any order " << c.anyOrder);
        // The start range differs from the automatic one, so "Auto" is off and the boxes can be
        // typed into at once. It is also the range that must still be there after a refusal.
        CScale target(10, 20);
        const CScale automatic(0, 100);
        unsigned flag = 0;
        CZoomDlg dialog;
        // The result is 1 for an added page, not a running count: the layout test adds three pages
        // and gets 1 each time.
        ASSERT_EQ(dialog.AddScalePair(QStringLiteral("Amplitude"), &target, &automatic,
                                      QStringLiteral("mm/s"), &flag, c.anyOrder),
                  1);
        BoxSeen seen;
        // Taken inside the script, because by the time RunDriven returns the dialog has ended
        // either way and its visibility would tell nothing.
        bool openAfterOk = false;
        const int result = RunDriven(dialog, [&](QWidget* modal) {
            QWidget* page = Page(modal, 0);
            TypeInto(page, IDC_FROM, QString::fromUtf8(c.from));
            TypeInto(page, IDC_TO, QString::fromUtf8(c.to));
            // An invalid page raises a message box on OK, which has to be answered before the
            // script can go on. For a valid page no box comes and seen.shown stays false.
            seen = ClickAnswering(modal, ZOOM_DLG_IDC_OK);
            openAfterOk = modal->isVisible();
        });
        EXPECT_EQ(seen.shown, !c.valid);
        EXPECT_EQ(openAfterOk, !c.valid);
        if (c.valid) {
            EXPECT_EQ(result, IDOK);
            ZoomDlgExpectRange(target, c.writtenFrom, c.writtenTo);
            // OK writes 2 to the flag for a typed range and 1 when "Auto" is on.
            EXPECT_EQ(flag, 2u);
        } else {
            EXPECT_EQ(seen.text, u"Scale Amplitude is invalid");
            EXPECT_EQ(seen.caption, u"Warning");
            EXPECT_EQ(seen.icon, QMessageBox::Warning);
            // The refused OK leaves the dialog open, and the script then ends without another
            // button, so the run finishes as cancelled.
            EXPECT_EQ(result, IDCANCEL);
            ZoomDlgExpectRange(target, 10, 20);
        }
    }
}

// The bad page is the last one on purpose. If OK wrote each page as soon as it was checked, the
// two pages before it would already have changed their targets; checking them all first keeps
// every target as it was.
TEST(ZoomDlgTest, AnInvalidPageKeepsEveryTargetUnwritten) {
    CScale valid(10, 20);
    CScale invalid(10, 20);
    CScale time(ProgramMs(2024, 5, 17), ProgramMs(2024, 5, 18));
    CZoomDlg dialog;
    // The target doubles as its own automatic range, so the page opens with "Auto" on and the
    // script must switch it off before typing.
    dialog.AddScalePair(QStringLiteral("Valid"), &valid, &valid, QString(), nullptr, 0);
    dialog.AddScale(QStringLiteral("Time"), &time, &time, 0);
    dialog.AddScalePair(QStringLiteral("Speed"), &invalid, &invalid, QString(), nullptr, 0);
    BoxSeen seen;
    RunDriven(dialog, [&](QWidget* modal) {
        ClickIndicator(Item<QCheckBox>(Page(modal, 0), IDC_AUTO)); // "Auto" off: the boxes are typed
        TypeInto(Page(modal, 0), IDC_FROM, QStringLiteral("1"));
        ClickIndicator(Item<QCheckBox>(Page(modal, 1), IDC_AUTO));
        // The earlier pages are left valid and changed, 1 .. 20 on the first and 1 January .. 18
        // May on this one, so an early write would show in their targets.
        SetPickers(Page(modal, 1), IDC_FROM_DATE, IDC_FROM_TIME, ProgramMs(2024, 1, 1));
        ClickIndicator(Item<QCheckBox>(Page(modal, 2), IDC_AUTO));
        TypeInto(Page(modal, 2), IDC_FROM, QStringLiteral("5"));
        // Equal bounds with any order 0 make this page the invalid one, and the warning names it
        // by its title, Speed.
        TypeInto(Page(modal, 2), IDC_TO, QStringLiteral("5"));
        seen = ClickAnswering(modal, ZOOM_DLG_IDC_OK);
    });
    EXPECT_EQ(seen.text, u"Scale Speed is invalid");
    ZoomDlgExpectRange(valid, 10, 20);
    ZoomDlgExpectRange(invalid, 10, 20);
    ZoomDlgExpectRange(time, ProgramMs(2024, 5, 17), ProgramMs(2024, 5, 18));
}

// Switching "Auto" on overwrites the boxes with 0 .. 100, so the page has to keep the typed 3 .. 7
// aside to put it back when "Auto" goes off. Three dialogs in a row share target and flag, so each
// starts from what the one before left there.
TEST(ZoomDlgTest, AutoOnAndOffRestoresTheTypedNumbers) {
    CScale target(0, 10);
    const CScale automatic(0, 100);
    unsigned flag = 0;
    CZoomDlg dialog;
    dialog.AddScalePair(QStringLiteral("Y"), &target, &automatic, QStringLiteral("g"), &flag, 0);
    const int result = RunDriven(dialog, [&](QWidget* modal) {
        QWidget* page = Page(modal, 0);
        auto* autoBox = Item<QCheckBox>(page, IDC_AUTO);
        EXPECT_FALSE(autoBox->isChecked()); // the range is not the automatic one
        EXPECT_EQ(ZoomDlgText(page, IDC_FROM), FormatValueText(0, 3));
        EXPECT_EQ(ZoomDlgText(page, IDC_TO), u"10");
        TypeInto(page, IDC_FROM, QStringLiteral("3"));
        TypeInto(page, IDC_TO, QStringLiteral("7"));
        ClickIndicator(autoBox);
        EXPECT_EQ(ZoomDlgText(page, IDC_TO), u"100");
        EXPECT_FALSE(Item<QLineEdit>(page, IDC_FROM)->isEnabled());
        ClickIndicator(autoBox);
        EXPECT_EQ(ZoomDlgText(page, IDC_FROM), u"3");
        EXPECT_EQ(ZoomDlgText(page, IDC_TO), u"7");
        EXPECT_TRUE(Item<QLineEdit>(page, IDC_TO)->isEnabled());
        ClickButton(modal, ZOOM_DLG_IDC_OK);
    });
    EXPECT_EQ(result, IDOK);
    ZoomDlgExpectRange(target, 3, 7);
    EXPECT_EQ(flag, 2u);

    // "Auto" chosen at OK: the automatic range, and the flag says so.
    CZoomDlg again;
    // The range is now 3 .. 7 and the flag 2 from the first run, so this page opens with "Auto"
    // off and one click turns it on.
    again.AddScalePair(QStringLiteral("Y"), &target, &automatic, QStringLiteral("g"), &flag, 0);
    RunDriven(again, [&](QWidget* modal) {
        ClickIndicator(Item<QCheckBox>(Page(modal, 0), IDC_AUTO));
        ClickButton(modal, ZOOM_DLG_IDC_OK);
    });
    ZoomDlgExpectRange(target, 0, 100);
    EXPECT_EQ(flag, 1u);

    // The out flag 2 keeps "Auto" off even for the automatic range.
    CZoomDlg third;
    third.AddScalePair(QStringLiteral("Y"), &target, &automatic, QStringLiteral("g"), &flag, 0);
    // Set after the page was added, where the flag still held 1, and before the run. The page must
    // therefore read the flag through the pointer when the window is built; a copy taken while
    // adding would miss the 2.
    flag = 2;
    RunDriven(third, [&](QWidget* modal) {
        // The target is 0 .. 100 here, equal to the automatic range, so without the flag the box
        // would be checked.
        EXPECT_FALSE(Item<QCheckBox>(Page(modal, 0), IDC_AUTO)->isChecked());
        EXPECT_TRUE(Item<QLineEdit>(Page(modal, 0), IDC_FROM)->isEnabled());
    });
}

// Date pages keep typed values across "Auto" as number pages do, but differ in the check: the
// number page refuses 2 .. 2 with a last argument of 0, while here the same moment in both picker
// pairs is accepted.
TEST(ZoomDlgTest, DatePageAutoRestoresThePickersAndEqualBoundsAreValid) {
    const double from = ProgramMs(2024, 5, 17, 8, 30, 15);
    const double to = ProgramMs(2024, 5, 18, 9, 0, 0);
    const CScale automatic(ProgramMs(2024, 1, 1), ProgramMs(2024, 12, 31, 23, 59, 59));
    CScale target(from, to);
    // The odd 5 seconds would reveal pickers that drop the seconds, and there are no milliseconds
    // because SetPickers could not carry them.
    const double typed = ProgramMs(2024, 6, 1, 12, 0, 5);
    CZoomDlg dialog;
    dialog.AddScale(QStringLiteral("Time"), &target, &automatic, 0);
    const int result = RunDriven(dialog, [&](QWidget* modal) {
        QWidget* page = Page(modal, 0);
        auto* autoBox = Item<QCheckBox>(page, IDC_AUTO);
        EXPECT_FALSE(autoBox->isChecked());
        EXPECT_EQ(PickersMs(page, IDC_FROM_DATE, IDC_FROM_TIME), from);
        EXPECT_EQ(PickersMs(page, IDC_TO_DATE, IDC_TO_TIME), to);
        SetPickers(page, IDC_FROM_DATE, IDC_FROM_TIME, typed);
        SetPickers(page, IDC_TO_DATE, IDC_TO_TIME, typed);
        ClickIndicator(autoBox);
        EXPECT_EQ(PickersMs(page, IDC_FROM_DATE, IDC_FROM_TIME), automatic.GetFrom());
        EXPECT_EQ(PickersMs(page, IDC_TO_DATE, IDC_TO_TIME), automatic.GetMax());
        EXPECT_FALSE(Item<QDateEdit>(page, IDC_FROM_DATE)->isEnabled());
        EXPECT_FALSE(Item<QTimeEdit>(page, IDC_TO_TIME)->isEnabled());
        ClickIndicator(autoBox);
        EXPECT_EQ(PickersMs(page, IDC_FROM_DATE, IDC_FROM_TIME), typed);
        EXPECT_EQ(PickersMs(page, IDC_TO_DATE, IDC_TO_TIME), typed);
        EXPECT_TRUE(Item<QTimeEdit>(page, IDC_FROM_TIME)->isEnabled());
        ClickButton(modal, ZOOM_DLG_IDC_OK); // equal bounds are valid on a date page
    });
    EXPECT_EQ(result, IDOK);
    ZoomDlgExpectRange(target, typed, typed);

    // "Auto" at OK writes the automatic range; it is checked when the range is the automatic one.
    CScale automaticTarget = automatic;
    CZoomDlg again;
    again.AddScale(QStringLiteral("Time"), &automaticTarget, &automatic, 0);
    RunDriven(again, [&](QWidget* modal) {
        EXPECT_TRUE(Item<QCheckBox>(Page(modal, 0), IDC_AUTO)->isChecked());
        ClickButton(modal, ZOOM_DLG_IDC_OK);
    });
    ZoomDlgExpectRange(automaticTarget, automatic.GetFrom(), automatic.GetMax());
}

TEST(ZoomDlgTest, DatePickersShowNoValueForATimeTheyCannotHold) {
    // This lies about 3169 years before the zero of the millisecond scale. Only the lower bound is
    // out of reach, so the test also shows that the two picker pairs are handled apart.
    CScale target(-1e14, ProgramMs(2024, 5, 17)); // before 1601: no calendar date
    CZoomDlg dialog;
    dialog.AddScale(QStringLiteral("Time"), &target, &target, 0);
    RunDriven(dialog, [&](QWidget* modal) {
        auto* fromDate = Item<QDateEdit>(Page(modal, 0), IDC_FROM_DATE);
        auto* fromTime = Item<QTimeEdit>(Page(modal, 0), IDC_FROM_TIME);
        // Qt shows the special text of such an editor in place of its value when the value equals
        // the minimum. Both the text and the minimum date are needed for the "no value" display,
        // so both are checked.
        EXPECT_EQ(fromDate->specialValueText(), kNoDateTimeValueText);
        EXPECT_EQ(fromDate->date(), fromDate->minimumDate());
        EXPECT_EQ(fromTime->specialValueText(), kNoDateTimeValueText);
        auto* toDate = Item<QDateEdit>(Page(modal, 0), IDC_TO_DATE);
        EXPECT_EQ(toDate->date(), QDate(2024, 5, 17));
        EXPECT_NE(toDate->specialValueText(), kNoDateTimeValueText);
    });
}

// One axis is the master and is typed; the other is disabled and worked out from it by the rule.
// The second dialog swaps the roles and continues with the ranges and flag written by the first.
TEST(ZoomDlgTest, XyPageFillsTheOtherAxisByTheRuleAroundItsCentre) {
    CScale x(0, 10);
    CScale y(100, 200); // centre 150
    const CScale autoX(0, 50);
    const CScale autoY(0, 500);
    unsigned flag = 0;
    // The other axis gets twice the master's span about its own centre.
    const ZoomScaleRule twice = [](const CScale& master, CScale* other) {
        // Typing x as 2 .. 6 gives a span of 4, so y gets a span of 8 about its centre 150, which
        // is 146 .. 154.
        other->SetSpanKeepCenter(master.GetSpan() * 2);
    };
    CZoomDlg dialog;
    dialog.AddXYScalePage(QStringLiteral("Orbit"), QStringLiteral("µm"), &x, &y, &autoX, &autoY, twice, twice,
                          &flag, 0);
    const int result = RunDriven(dialog, [&](QWidget* modal) {
        QWidget* page = Page(modal, 0);
        EXPECT_EQ(Item<QCheckBox>(page, IDC_AUTO)->text(), u"Orbit (Auto)");
        EXPECT_FALSE(Item<QCheckBox>(page, IDC_AUTO)->isChecked());
        EXPECT_TRUE(Item<QRadioButton>(page, IDC_MASTER_X)->isChecked());
        EXPECT_TRUE(Item<QLineEdit>(page, IDC_X_FROM)->isEnabled());
        EXPECT_FALSE(Item<QLineEdit>(page, IDC_Y_FROM)->isEnabled()); // the dependent axis
        TypeInto(page, IDC_X_FROM, QStringLiteral("2"));
        TypeInto(page, IDC_X_TO, QStringLiteral("6"));
        // Read before OK, so the rule has to run while the master's boxes are being edited, not
        // only when the dialog closes.
        EXPECT_EQ(ZoomDlgText(page, IDC_Y_FROM), u"146");
        EXPECT_EQ(ZoomDlgText(page, IDC_Y_TO), u"154");
        ClickButton(modal, ZOOM_DLG_IDC_OK);
    });
    EXPECT_EQ(result, IDOK);
    ZoomDlgExpectRange(x, 2, 6);
    ZoomDlgExpectRange(y, 146, 154);
    EXPECT_EQ(flag, 2u);

    // Y as master: x follows about the centre x had when y was chosen.
    CZoomDlg again;
    again.AddXYScales(QStringLiteral("Orbit"), QStringLiteral("µm"), &x, &y, &autoX, &autoY, twice, twice,
                      &flag, 0);
    RunDriven(again, [&](QWidget* modal) {
        QWidget* page = Page(modal, 0);
        // x holds 2 .. 6 from the first run, so its centre is 4. A y of 150 .. 151 has span 1,
        // giving x a span of 2 about 4: 3 .. 5.
        ClickIndicator(Item<QRadioButton>(page, IDC_MASTER_Y));
        EXPECT_FALSE(Item<QLineEdit>(page, IDC_X_TO)->isEnabled());
        EXPECT_TRUE(Item<QLineEdit>(page, IDC_Y_TO)->isEnabled());
        // Typing the start first keeps y in order at each step: 146 .. 154 becomes 150 .. 154 and
        // then 150 .. 151. The dependent x may change its span on the way, but its centre must
        // stay at 4.
        TypeInto(page, IDC_Y_FROM, QStringLiteral("150"));
        TypeInto(page, IDC_Y_TO, QStringLiteral("151"));
        EXPECT_EQ(ZoomDlgText(page, IDC_X_FROM), u"3");
        EXPECT_EQ(ZoomDlgText(page, IDC_X_TO), u"5");
        ClickButton(modal, ZOOM_DLG_IDC_OK);
    });
    ZoomDlgExpectRange(y, 150, 151);
    ZoomDlgExpectRange(x, 3, 5);
}

TEST(ZoomDlgTest, CancelWritesNothing) {
    CScale number(1, 2);
    CScale time(ProgramMs(2024, 5, 17), ProgramMs(2024, 5, 18));
    CScale x(0, 10);
    CScale y(0, 10);
    // 7 is neither of the values OK writes, 1 or 2, so any write to a flag would be noticed.
    unsigned numberFlag = 7;
    unsigned xyFlag = 7;
    CZoomDlg dialog;
    dialog.AddScalePair(QStringLiteral("N"), &number, &number, QString(), &numberFlag, 0);
    dialog.AddScale(QStringLiteral("T"), &time, &time, 0);
    // Both rules may be null; the page is still added.
    dialog.AddXYScales(QStringLiteral("XY"), QString(), &x, &y, &x, &y, nullptr, nullptr, &xyFlag, 0);
    const int result = RunDriven(dialog, [&](QWidget* modal) {
        ClickIndicator(Item<QCheckBox>(Page(modal, 0), IDC_AUTO));
        // This makes the page 5 .. 2, which OK would refuse. Cancel is clicked without an answer
        // for a message box, since it ends the run with no check of the pages.
        TypeInto(Page(modal, 0), IDC_FROM, QStringLiteral("5"));
        ClickIndicator(Item<QCheckBox>(Page(modal, 1), IDC_AUTO));
        SetPickers(Page(modal, 1), IDC_FROM_DATE, IDC_FROM_TIME, ProgramMs(2020, 1, 1));
        ClickIndicator(Item<QCheckBox>(Page(modal, 2), IDC_AUTO));
        TypeInto(Page(modal, 2), IDC_X_FROM, QStringLiteral("4"));
        ClickButton(modal, ZOOM_DLG_IDC_CANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    ZoomDlgExpectRange(number, 1, 2);
    ZoomDlgExpectRange(time, ProgramMs(2024, 5, 17), ProgramMs(2024, 5, 18));
    ZoomDlgExpectRange(x, 0, 10);
    ZoomDlgExpectRange(y, 0, 10);
    EXPECT_EQ(numberFlag, 7u);
    EXPECT_EQ(xyFlag, 7u);
}

TEST(ZoomDlgTest, PagesStackUnderEachOtherWithTheButtonsBelow) {
    CScale number(0, 10);
    CScale time(ProgramMs(2024, 5, 17, 6), ProgramMs(2024, 5, 17, 18));
    CScale x(-5, 5);
    CScale y(0, 20);
    CZoomDlg dialog;
    // A refused add returns 0 and leaves no page behind: the pages added afterwards still get the
    // numbers 0 to 2. For an x/y page one missing target out of the two is enough to refuse it.
    EXPECT_EQ(dialog.AddScale(QStringLiteral("Time"), nullptr, nullptr, 0), 0);
    EXPECT_EQ(dialog.AddScalePair(QStringLiteral("N"), nullptr, nullptr, QString(), nullptr, 0), 0);
    EXPECT_EQ(dialog.AddXYScales(QStringLiteral("XY"), QString(), &x, nullptr, &x, &y, nullptr, nullptr,
                                 nullptr, 0),
              0);
    ASSERT_EQ(dialog.AddScalePair(QStringLiteral("Amplitude"), &number, &number, QStringLiteral("mm/s"),
                                  nullptr, 0),
              1);
    ASSERT_EQ(dialog.AddScale(QStringLiteral("Time"), &time, &time, 0), 1);
    ASSERT_EQ(dialog.AddXYScales(QStringLiteral("Orbit"), QStringLiteral("µm"), &x, &y, &x, &y, nullptr,
                                 nullptr, nullptr, 0),
              1);
    RunDriven(dialog, [&](QWidget* modal) {
        // The target is a real one, so the refusal comes from the running window and not from a
        // null pointer as above.
        EXPECT_EQ(dialog.AddScale(QStringLiteral("Late"), &number, &number, 0), 0); // the window exists
        EXPECT_EQ(modal->windowTitle(), u"Zoom");
        QWidget* pages[] = {Page(modal, 0), Page(modal, 1), Page(modal, 2)};
        // From here on y is a pixel position and hides the scale y of the test. After the loop it
        // holds the sum of the page heights, which is where the button row starts, and width holds
        // the widest page.
        int y = 0;
        int width = 0;
        for (QWidget* page : pages) {
            // A failed ASSERT inside the lambda returns from the lambda only; the test function
            // itself goes on.
            ASSERT_NE(page, nullptr);
            EXPECT_TRUE(page->isVisible());
            EXPECT_EQ(page->pos(), QPoint(0, y));
            y += page->height();
            width = std::max(width, page->width());
        }
        // The pages' templates: 313 dialog units wide, 36, 56 and 74 high.
        const BaseUnits base = GetDialogBaseUnits(DialogFont(QStringLiteral("MS Shell Dlg"), 8));
        // The size of a dialog unit in pixels depends on the font, so the expected sizes are
        // converted with the base units of the dialog font instead of being fixed pixel numbers.
        const int heights[] = {36, 56, 74};
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(pages[i]->size(), DialogUnitsToPixels(QRect(0, 0, 313, heights[i]), base).size());
        auto* ok = Item<QPushButton>(modal, ZOOM_DLG_IDC_OK);
        auto* cancel = Item<QPushButton>(modal, ZOOM_DLG_IDC_CANCEL);
        EXPECT_TRUE(ok->isVisible());
        EXPECT_TRUE(cancel->isVisible());
        EXPECT_EQ(ok->text(), u"OK");
        EXPECT_EQ(cancel->text(), u"Cancel");
        // The margins are 8 pixels, not dialog units. With a width of 500 and buttons 75 wide,
        // Cancel starts at 417 and OK at 334, which leaves 8 between them and 8 at the right edge.
        EXPECT_EQ(cancel->pos(), QPoint(width - cancel->width() - 8, y));
        EXPECT_EQ(ok->pos(), QPoint(width - cancel->width() - ok->width() - 16, y));
        // The buttons touch the last page with no gap above, and 8 pixels remain below them.
        EXPECT_EQ(modal->size(), QSize(width, y + cancel->height() + 8));

        EXPECT_EQ(Item<QGroupBox>(pages[0], 1500)->title(), u"Amplitude");
        EXPECT_EQ(Item<QLabel>(pages[0], 1493)->text(), u"From:");
        EXPECT_EQ(Item<QLabel>(pages[0], 1496)->text(), u"To:");
        EXPECT_EQ(Item<QLabel>(pages[0], 1498)->text(), u"mm/s");
        EXPECT_EQ(Item<QCheckBox>(pages[0], IDC_AUTO)->text(), u"Auto");
        EXPECT_TRUE(Item<QCheckBox>(pages[0], IDC_AUTO)->isChecked());
        EXPECT_EQ(Item<QRadioButton>(pages[2], IDC_MASTER_X)->text(), u"X");
        EXPECT_EQ(Item<QRadioButton>(pages[2], IDC_MASTER_Y)->text(), u"Y");
        EXPECT_EQ(Item<QLabel>(pages[2], 1807)->text(), u"µm");

        const QImage picture = controlstest::SaveArtefact(modal, QStringLiteral("graphs-zoom-dialog"));
        // The pages' group frames: a line darker than the dialog's background (seen left of
        // the buttons' row) crosses the left edge of each group box at its middle.
        const QRgb background = picture.pixel(2, y + 2);
        for (QWidget* page : pages) {
            // The group box is placed relative to its page, so the page's position is added to get
            // the coordinates of the dialog's picture.
            const QRect frame = Item<QGroupBox>(page, 1500)->geometry().translated(page->pos());
            bool line = false;
            // Four columns around the edge are tried because the style may draw the line slightly
            // inside or outside it. The line must be more than 8 grey levels darker than the
            // background: below 232 for a background of 240.
            for (int dx = -1; dx <= 2; ++dx)
                line |= qGray(picture.pixel(frame.left() + dx, frame.center().y())) < qGray(background) - 8;
            EXPECT_TRUE(line) << page->objectName().toStdString();
        }
        const QRect okRect = ok->geometry();
        // A pixel just inside the button's left edge must differ from the background, which shows
        // that the button is painted and not merely placed.
        EXPECT_NE(picture.pixel(okRect.left() + 2, okRect.center().y()), background);
    });
}

// The key follows the typing directly, with no click elsewhere, so the text of the box still being
// edited must already count: the 4 has to reach the target.
TEST(ZoomDlgTest, EnterInAPageRunsTheDialogsOk) {
    CScale target(0, 10);
    CZoomDlg dialog;
    dialog.AddScalePair(QStringLiteral("N"), &target, &target, QString(), nullptr, 0);
    const int result = RunDriven(dialog, [](QWidget* modal) {
        ClickIndicator(Item<QCheckBox>(Page(modal, 0), IDC_AUTO));
        TypeInto(Page(modal, 0), IDC_TO, QStringLiteral("4"));
        modaltest::Key(modal, Qt::Key_Return);
    });
    EXPECT_EQ(result, IDOK);
    ZoomDlgExpectRange(target, 0, 4);
}

TEST(ZoomDlgTest, OkWithoutPagesEndsAsCancelled) {
    // Without pages the dialog has no width to show: its OK handler runs from inside the run.
    CZoomDlg dialog;
    // There is no button to click, so the handler is called directly. The timer fires only once
    // events are processed, which here happens inside DoModal, and using the dialog as context
    // drops the call if the dialog is gone.
    QTimer::singleShot(20, &dialog, [&dialog] { dialog.OnOKButton(); });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

} // namespace
