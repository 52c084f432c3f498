// The colour list dialog driven modally (its buttons' states, adding, deleting and editing
// with a chooser that answers at once, OK and Cancel), the cells and picture of its strip,
// and the drawing of the colour combo's entries.
#include "controls/ColorListDlg.h"

#include "DialogDriving.h"
#include "PropertyGridTestSupport.h"
#include "controls/ColorCombo.h"
#include "controls/GraphStyleSet.h"

#include <gtest/gtest.h>

#include <QPushButton>

using namespace platform::ui;
using namespace gridtest;

namespace {

std::vector<COLORREF> Colours(int n) {
    std::vector<COLORREF> colours;
    // Red rises and green falls by 10 per step, so the colours differ from each other: index 1 is
    // (10, 245, 100). The largest list here has 17 entries and ends at (160, 95, 100), still
    // within a byte per channel.
    for (int i = 0; i < n; ++i)
        colours.push_back(MakeColorRef(10 * i, 255 - 10 * i, 100));
    return colours;
}

// The chooser of the tests: records where it started and answers with the next colour.
struct Chooser {
    // Static, because Choose is a static function without an object to keep its state in.
    static inline std::vector<COLORREF> started;
    static inline COLORREF answer = 0;
    static inline bool ok = true;
    static bool Choose(COLORREF& colour, QWidget*) {
        // Noted before the colour is overwritten, as the parameter carries the start colour in and
        // the answer out.
        started.push_back(colour);
        colour = answer;
        return ok;
    }
};

// Installs the test chooser for one test. The member initialiser saves the previous one before the
// constructor body replaces it, and the destructor puts it back even when an ASSERT leaves the
// test early. The answer is not reset, so a test sets its own.
struct ChooserScope {
    decltype(CColorListDlg::s_chooseColour) saved = CColorListDlg::s_chooseColour;
    ChooserScope() {
        Chooser::started.clear();
        Chooser::ok = true;
        CColorListDlg::s_chooseColour = &Chooser::Choose;
    }
    ~ChooserScope() { CColorListDlg::s_chooseColour = saved; }
};

bool Enabled(QWidget* modal, int id) {
    return modaltest::Item<QPushButton>(modal, id)->isEnabled();
}

void ColorListDlgClick(QWidget* modal, int id) {
    QTest::mouseClick(modaltest::Item<QPushButton>(modal, id), Qt::LeftButton);
    Settle();
}

CColorArray* StripOf(QWidget* modal) {
    // The cast to a reference throws if the modal widget is some other dialog, so a test cannot go
    // on with a wrong strip.
    return dynamic_cast<CColorListDlg&>(*modal).Strip();
}

// Runs the dialog over the colours with the drive; the result and the list after it.
int RunList(const std::vector<COLORREF>& colours, int minimum, int maximum,
            const std::function<void(QWidget*)>& drive, std::vector<COLORREF>* result = nullptr) {
    CColorListDlg dialog("Colours", minimum, maximum, nullptr);
    dialog.SetColors(colours);
    // Registered before DoModal, which does not return until the dialog is closed; the drive runs
    // inside that call.
    modaltest::WhenModal([&](QWidget* modal) {
        Settle();
        drive(modal);
        // A drive that only looks at the dialog leaves it open. Cancelling here lets DoModal
        // return, and the check keeps a dialog that was already closed from being clicked again.
        if (modal->isVisible())
            ColorListDlgClick(modal, CColorListDlg::IDC_CANCEL);
    });
    const int code = dialog.DoModal();
    if (result)
        dialog.GetColors(*result);
    return code;
}

} // namespace

TEST(ColorListDlgTest, ButtonsFollowTheCountAndTheSelection) {
    struct Case {
        int count, minimum, maximum;
        bool add, edit, del;
    };
    // With limits 3 and 16, deleting is off at 3 and on from 4, while adding is still on at 16 and
    // off at 17. An empty list has no selection, so editing and deleting are both off.
    const Case cases[] = {
        {3, 3, 16, true, true, false},  {4, 3, 16, true, true, true},   {16, 3, 16, true, true, true},
        {17, 3, 16, false, true, true}, {0, 3, 16, true, false, false},
    };
    for (const Case& c : cases) {
        // Copied out during the run, because the dialog and its buttons are gone when RunList
        // returns.
        bool add = false, edit = false, del = false;
        RunList(Colours(c.count), c.minimum, c.maximum, [&](QWidget* modal) {
            add = Enabled(modal, CColorListDlg::IDC_ADD);
            edit = Enabled(modal, CColorListDlg::IDC_EDIT);
            del = Enabled(modal, CColorListDlg::IDC_DELETE);
        });
        EXPECT_EQ(add, c.add) << c.count;
        EXPECT_EQ(edit, c.edit) << c.count;
        EXPECT_EQ(del, c.del) << c.count;
    }
}

TEST(ColorListDlgTest, AddingDeletingAndEditing) {
    ChooserScope scope;
    Chooser::answer = MakeColorRef(1, 2, 3);
    std::vector<COLORREF> result;
    // Nothing selected: the chooser starts at red, the colour is appended, nothing selected.
    EXPECT_EQ(RunList(
                  {}, 0, 16,
                  [&](QWidget* modal) {
                      ColorListDlgClick(modal, CColorListDlg::IDC_ADD);
                      ColorListDlgClick(modal, CColorListDlg::IDC_ADD);
                      EXPECT_EQ(StripOf(modal)->m_selected, -1);
                      EXPECT_TRUE(Enabled(modal, CColorListDlg::IDC_ADD));
                      EXPECT_FALSE(Enabled(modal, CColorListDlg::IDC_EDIT));
                      ColorListDlgClick(modal, CColorListDlg::IDC_OK);
                  },
                  &result),
              IDOK);
    // The second start is red again: the first added colour was not selected, so it does not
    // become the next starting point.
    EXPECT_EQ(Chooser::started, (std::vector<COLORREF>{MakeColorRef(255, 0, 0), MakeColorRef(255, 0, 0)}));
    EXPECT_EQ(result, (std::vector<COLORREF>{MakeColorRef(1, 2, 3), MakeColorRef(1, 2, 3)}));

    // With the last selected: inserted behind it and selected; deleting the last selects the
    // new last; deleting the only one leaves none.
    Chooser::started.clear();
    const std::vector<COLORREF> two{MakeColorRef(9, 9, 9), MakeColorRef(8, 8, 8)};
    RunList(
        two, 0, 16,
        [&](QWidget* modal) {
            CColorArray* strip = StripOf(modal);
            // SetColors leaves the last colour selected, here index 1 of two.
            EXPECT_EQ(strip->m_selected, 1);
            ColorListDlgClick(modal, CColorListDlg::IDC_ADD);
            EXPECT_EQ(strip->m_colors.size(), 3u);
            EXPECT_EQ(strip->m_selected, 2);
            // The minimum of 0 allows deleting down to nothing. The selection goes from 2 to 1,
            // then to 0 and, with the last colour gone, to -1.
            ColorListDlgClick(modal, CColorListDlg::IDC_DELETE);
            EXPECT_EQ(strip->m_selected, 1);
            ColorListDlgClick(modal, CColorListDlg::IDC_DELETE);
            ColorListDlgClick(modal, CColorListDlg::IDC_DELETE);
            EXPECT_TRUE(strip->m_colors.empty());
            EXPECT_EQ(strip->m_selected, -1);
            EXPECT_FALSE(Enabled(modal, CColorListDlg::IDC_DELETE));
            ColorListDlgClick(modal, CColorListDlg::IDC_CANCEL);
        },
        &result);
    EXPECT_EQ(Chooser::started, std::vector<COLORREF>{MakeColorRef(8, 8, 8)});
    // The strip was empty when Cancel was pressed, yet the dialog still returns the two colours it
    // was given: edits count only after OK.
    EXPECT_EQ(result, two);

    // A double click edits that cell; the edit button the selected one; a cancelled chooser
    // changes nothing.
    Chooser::started.clear();
    Chooser::answer = MakeColorRef(200, 0, 200);
    EXPECT_EQ(RunList(
                  Colours(3), 3, 16,
                  [&](QWidget* modal) {
                      CColorArray* strip = StripOf(modal);
                      RECT cell;
                      ASSERT_TRUE(strip->GetCellRect(0, cell));
                      const QPoint at((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
                      QTest::mouseClick(strip, Qt::LeftButton, {}, at);
                      QTest::mouseDClick(strip, Qt::LeftButton, {}, at);
                      Settle();
                      EXPECT_EQ(strip->m_selected, 0);
                      // Switched only after the double click has been answered, so the first edit
                      // is accepted and the one from the button is refused.
                      Chooser::ok = false;
                      ColorListDlgClick(modal, CColorListDlg::IDC_EDIT);
                      ColorListDlgClick(modal, CColorListDlg::IDC_OK);
                  },
                  &result),
              IDOK);
    // The edit button starts from (200, 0, 200), the colour that the double click had just put
    // into the selected cell.
    EXPECT_EQ(Chooser::started, (std::vector<COLORREF>{Colours(3)[0], MakeColorRef(200, 0, 200)}));
    EXPECT_EQ(result[0], MakeColorRef(200, 0, 200));
    EXPECT_EQ(result[1], Colours(3)[1]);
}

TEST(ColorListDlgTest, CellsAndThePictureOfTheStrip) {
    GridDialog dialog;
    CColorArray* strip = CreateColorArray(&dialog, {10, 10, 210, 40});
    ASSERT_NE(strip, nullptr);
    // 200 x 30: the reduced client rectangle is (0, 0, 199, 29).
    struct Case {
        int count;
        std::vector<std::pair<int, int>> cells;
    };
    // The borders lie at i * 199 / count, rounded to the nearest pixel. For three cells 66.3 gives
    // 66 and 132.7 gives 133. Each cell begins where the one before it ends, so there is no gap
    // and the last one ends at 199.
    const Case cases[] = {
        {3, {{0, 66}, {66, 133}, {133, 199}}},
        {7, {{0, 28}, {28, 57}, {57, 85}, {85, 114}, {114, 142}, {142, 171}, {171, 199}}},
    };
    for (const Case& c : cases) {
        strip->m_colors = Colours(c.count);
        for (int i = 0; i < c.count; ++i) {
            RECT cell;
            ASSERT_TRUE(strip->GetCellRect(i, cell));
            EXPECT_EQ(std::make_pair(cell.left, cell.right), c.cells[i]) << c.count << ":" << i;
            EXPECT_EQ(cell.top, 0);
            EXPECT_EQ(cell.bottom, 29);
        }
        RECT none;
        EXPECT_FALSE(strip->GetCellRect(c.count, none));
        EXPECT_FALSE(strip->GetCellRect(-1, none));
    }
    strip->m_colors = {MakeColorRef(255, 0, 0), MakeColorRef(0, 0, 255), MakeColorRef(0, 128, 0)};
    EXPECT_EQ(strip->SelectColor(1), 1);
    // An index past the end answers -1 but keeps the earlier selection, as the next line checks.
    EXPECT_EQ(strip->SelectColor(3), -1);
    EXPECT_EQ(strip->m_selected, 1);
    // Must come before the grab: the picture is expected to show this lighter green in the last
    // cell.
    EXPECT_TRUE(strip->SetColorAt(2, MakeColorRef(0, 255, 0)));
    EXPECT_FALSE(strip->SetColorAt(3, 0));
    const QImage picture = strip->grab().toImage();
    controlstest::SaveArtefact(&dialog, "ColorArray");
    RECT cell;
    strip->GetCellRect(1, cell);
    EXPECT_EQ(picture.pixelColor(cell.left + 5, 15), QColor(0, 0, 255));
    RECT last;
    strip->GetCellRect(2, last);
    // The last cell spans 133 to 199. Column 199 is the black frame, and the fill reaches from 134
    // up to 198.
    EXPECT_EQ(picture.pixelColor(last.right, 15), QColor(0, 0, 0));
    EXPECT_EQ(picture.pixelColor(last.right - 1, 15), QColor(0, 255, 0));
    EXPECT_EQ(picture.pixelColor(last.left + 1, 15), QColor(0, 255, 0));
    // The dotted white outline of the selected cell: white and black alternate along its top.
    int white = 0, black = 0;
    // Each match adds 1. The cell runs from 66 to 133, so 66 pixels are looked at. Asking for more
    // than 10 of each colour leaves the phase of the dots open but fails on a solid line.
    for (int x = cell.left + 1; x < cell.right; ++x) {
        white += picture.pixelColor(x, 0) == QColor(255, 255, 255);
        black += picture.pixelColor(x, 0) == QColor(0, 0, 0);
    }
    EXPECT_GT(white, 10);
    EXPECT_GT(black, 10);
    RECT first;
    strip->GetCellRect(0, first);
    // The first cell is not selected, so its top edge is the plain black frame.
    EXPECT_EQ(picture.pixelColor((first.left + first.right) / 2, 0), QColor(0, 0, 0));
    EXPECT_EQ(picture.pixelColor(0, 15), QColor(0, 0, 0));
}

TEST(ColorListDlgTest, TheDialogsPicture) {
    CColorListDlg dialog("Color List", 3, 16, nullptr);
    dialog.SetColors({MakeColorRef(255, 0, 0), MakeColorRef(255, 200, 0), MakeColorRef(0, 160, 0),
                      MakeColorRef(0, 0, 255), MakeColorRef(160, 0, 160)});
    QString caption, addText;
    QRect strip, placeholder;
    controlstest::RunDriven(dialog, [&](QWidget* modal) {
        Settle();
        controlstest::SaveArtefact(modal, "ColorListDlg");
        caption = modal->windowTitle();
        addText = modaltest::Item<QPushButton>(modal, CColorListDlg::IDC_ADD)->text();
        strip = StripOf(modal)->geometry();
        // The strip must take exactly the place of this placeholder widget from the dialog's
        // layout.
        placeholder = modal->findChild<QWidget*>("1820")->geometry();
    });
    EXPECT_EQ(caption, "Color List");
    EXPECT_EQ(addText, "Add");
    EXPECT_EQ(strip, placeholder);
}

TEST(ColorComboTest, EntriesWithAndWithoutASwatch) {
    GridDialog dialog;
    ColorCombo combo(&dialog);
    combo.Create(&dialog, {10, 10, 210, 34}, WS_CHILD | WS_VISIBLE, 0);
    combo.AddItem(1, "Plain", -1);
    // A COLORREF keeps red in its lowest byte, so 0x0000FF is drawn as QColor(255, 0, 0). The -1
    // of the entry above means no swatch.
    combo.AddItem(2, "Red", 0x0000FF);
    const int h = QFontMetrics(dialog.font()).height();
    // An entry 4 pixels higher than the text: the slack d is 4.
    const int height = h + 4, d = 4, middle = height / 2;
    QImage image(200, height, QImage::Format_RGB32);
    const QRect rect(0, 0, 200, height);
    for (int index : {0, 1}) {
        // Wipes the previous entry, so that each check sees only its own drawing.
        image.fill(Qt::white);
        QPainter painter(&image);
        combo.DrawItem(painter, rect, index, false);
        painter.end();
        const QColor base = combo.palette().color(QPalette::Base);
        if (index == 0) {
            // Text only, from d pixels in: nothing left of it.
            for (int x = 0; x < d; ++x)
                for (int y = 0; y < height; ++y)
                    ASSERT_EQ(image.pixelColor(x, y), base) << x << "," << y;
        } else {
            // The swatch is 1.5 text heights wide and starts d pixels in. With h = 16 it would
            // take columns 4 to 27: text-coloured frame at 4 and 27, the fill between, and plain
            // background from 28 on.
            const int right = d + int(1.5 * h);
            EXPECT_EQ(image.pixelColor((d + right) / 2, middle), QColor(255, 0, 0));
            EXPECT_EQ(image.pixelColor(d, middle), combo.palette().color(QPalette::Text));
            EXPECT_EQ(image.pixelColor(right - 1, middle), combo.palette().color(QPalette::Text));
            EXPECT_EQ(image.pixelColor(right, middle), base);
            EXPECT_EQ(image.pixelColor((d + right) / 2, d - 1), base);
        }
    }
    image.fill(Qt::white);
    QPainter painter(&image);
    // There is no entry 5. The row is still filled with the highlight colour when drawn as
    // selected.
    combo.DrawItem(painter, rect, 5, true);
    painter.end();
    EXPECT_EQ(image.pixelColor(100, middle), ColorFromRef(GetSysColor(COLOR_HIGHLIGHT)));
}
