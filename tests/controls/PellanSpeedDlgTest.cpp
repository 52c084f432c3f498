// The speed choice dialog driven through its list and its in-place editor, and the spectrum
// picture read by pixels at computed places.
#include "controls/PellanSpeedDlg.h"

#include "DialogDriving.h"
#include "core/LocaleTestSupport.h"
#include "model/cells/DataCell.h"
#include "model/tree/Branch.h"
#include "settings/UserGlobalSettings.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>

#include <cfloat>

using namespace platform::ui;
using namespace controlstest;

namespace {

// The first tests run the dialog on a request that points into a small tree, press through its
// list and editor, and compare the texts, the result and the candidates the request holds
// afterwards. The dialog works on the caller's request, so a speed that is typed and accepted
// lands in the request's own list. The last test leaves the dialog out: it gives requests to the
// picture control alone, grabs it as an image and looks for red line pixels and other ink at
// places worked out from the control's size.
constexpr int IDC_SPEED_LIST = 1001;
constexpr int IDC_MACHINE_TEXT = 2009;
constexpr int IDC_POINT_TEXT = 2010;

// Root - machine - point - cell, without a database.
struct SpeedTree {
    // Members are built in the order they are declared, and each node takes its parent as an
    // argument, so the order must stay from root to cell.
    CBranch root{nullptr, nullptr, BRANCH_GENERAL};
    CBranch* machine = new CBranch(nullptr, &root, BRANCH_MACHINE);
    CBranch* point = new CBranch(nullptr, machine, BRANCH_POINT_1D);
    CDataCell* cell = new CDataCell(nullptr, point);
    SpeedTree() {
        root.SetName("Plant");
        machine->SetName("Fan");
        point->SetName("P1");
        cell->SetName("Overall");
        root.InsertChildSorted(machine);
        machine->InsertChildSorted(point);
        point->InsertChildSorted(cell);
    }
};

class PellanSpeedDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The settings are global and shared with other tests, so the old values are kept before
        // the unit and precision are changed.
        m_SavedSpeed = g_UserGlobalSettings.Speed;
        m_SavedPrec = g_UserGlobalSettings.ValPrec;
        g_UserGlobalSettings.Speed = k220::UnitHz;
        g_UserGlobalSettings.ValPrec = 4;
        // Two candidates put "User" in row 2 and "Unknown" in row 3, which the row numbers in the
        // tests rely on.
        m_Request.candidates = {24.5, 49.0};
        m_Request.machine = m_Tree.machine;
        m_Request.cell = m_Tree.cell;
        m_Request.spectrum = {0.1, 0.3, 2.5, 0.8, 0.4, 1.6, 0.3, 0.2, 0.6, 0.1};
        m_Request.lineStep = 10;
        m_Request.firstLine = 5;
        m_Request.topFrequency = 1000;
    }
    // Runs after a failed assertion as well, so a broken test does not pass its unit on to the
    // next one.
    void TearDown() override {
        g_UserGlobalSettings.Speed = m_SavedSpeed;
        g_UserGlobalSettings.ValPrec = m_SavedPrec;
    }
    static QString TextOf(QWidget* modal, int id) {
        return GetWindowTextOf(modal->findChild<QWidget*>(QString::number(id)));
    }
    static QListWidget* List(QWidget* modal) { return Item<QListWidget>(modal, IDC_SPEED_LIST); }
    static QStringList Entries(QWidget* modal) {
        QStringList texts;
        for (int i = 0; i < List(modal)->count(); ++i)
            texts << List(modal)->item(i)->text();
        return texts;
    }
    // Selects the "User" entry, presses OK to open the editor and types the text.
    static void TypeUserValue(CPellan_Speed& dialog, QWidget* modal, const QString& text) {
        // "User" is the last entry but one, however many candidates stand before it: with four
        // entries this is row 2.
        List(modal)->setCurrentRow(List(modal)->count() - 2);
        // On this entry OK does not close the dialog but opens the editor.
        ClickButton(modal, IDOK);
        // A fatal assertion leaves only this helper and not the test that called it. It also
        // requires the helper to return void.
        ASSERT_TRUE(dialog.IsEditing());
        QLineEdit* editor = dialog.GetEditor();
        editor->selectAll();
        QTest::keyClicks(editor, text);
    }

    ScopedRegionalSettings m_English{EnglishSettings()};
    // The request holds raw pointers into this tree, so the tree has to live as long as the
    // request is used.
    SpeedTree m_Tree;
    PellanSpeedRequest m_Request;
    k220::PhysicalUnit m_SavedSpeed;
    int32_t m_SavedPrec = 3;
};

TEST_F(PellanSpeedDlgTest, UnknownCancelAndTheTexts) {
    CPellan_Speed unknown(&m_Request);
    QString caption, machine, point;
    QStringList entries;
    EXPECT_EQ(RunDriven(unknown,
                        [&](QWidget* modal) {
                            caption = modal->windowTitle();
                            machine = GetWindowTextOf(
                                modal->findChild<QWidget*>(QString::number(IDC_MACHINE_TEXT)));
                            point = TextOf(modal, IDC_POINT_TEXT);
                            entries = Entries(modal);
                            EXPECT_EQ(List(modal)->currentRow(), 0);
                            SaveArtefact(modal, "speed-choice");
                            // Row 3 is "Unknown". OK closes the dialog on it at once, and the
                            // result is DBL_MAX.
                            List(modal)->setCurrentRow(3);
                            ClickButton(modal, IDOK);
                        }),
              IDOK);
    EXPECT_EQ(unknown.m_dResult, DBL_MAX);
    EXPECT_EQ(caption, "Speed Definition: Actual reading");
    EXPECT_EQ(machine, "Machine Name: Fan");
    EXPECT_EQ(point, "Meas. Point: P1");
    EXPECT_EQ(entries, QStringList({"24.5 Hz", "49 Hz", "User", "Unknown"}));

    // The reference reading's caption, no machine and no cell; closed without a choice.
    PellanSpeedRequest bare;
    // Mode 1 selects the caption of the reference reading; the request above left the mode at its
    // default and got "Actual reading".
    bare.mode = 1;
    CPellan_Speed cancelled(&bare);
    EXPECT_EQ(RunDriven(cancelled,
                        [&](QWidget* modal) {
                            caption = modal->windowTitle();
                            machine = GetWindowTextOf(
                                modal->findChild<QWidget*>(QString::number(IDC_MACHINE_TEXT)));
                            point = TextOf(modal, IDC_POINT_TEXT);
                        }),
              IDCANCEL);
    // Closing without a choice gives -1, which callers can tell from the DBL_MAX of a chosen
    // "Unknown".
    EXPECT_EQ(cancelled.m_dResult, -1);
    EXPECT_EQ(caption, "Speed Definition: Reference reading");
    EXPECT_EQ(machine, "Machine Name: ?");
    EXPECT_EQ(point, "Meas. Point: ?");

    // A cell without a measuring point.
    PellanSpeedRequest loose;
    // The cell has no parent, so there is no point whose name could be shown, although a machine
    // is given.
    CDataCell lonely(nullptr, nullptr);
    loose.cell = &lonely;
    loose.machine = m_Tree.machine;
    CPellan_Speed noPoint(&loose);
    RunDriven(noPoint, [&](QWidget* modal) { point = TextOf(modal, IDC_POINT_TEXT); });
    EXPECT_EQ(point, "Meas. Point: ?");
}

TEST_F(PellanSpeedDlgTest, ATypedSpeedIsAddedInHz) {
    // Only the display changes to RPM. The typed 25 is still taken as Hz, stored as 25.0 and
    // listed as 25 * 60 = 1,500 RPM.
    g_UserGlobalSettings.Speed = k220::UnitRpm;
    CPellan_Speed dialog(&m_Request);
    QStringList entries;
    QRect editorRect, entryRect;
    RunDriven(dialog, [&](QWidget* modal) {
        List(modal)->setCurrentRow(2);
        // The entry's rectangle is relative to the list's viewport, while the editor's geometry is
        // relative to its parent. Mapping the corner into the dialog makes the two comparable.
        const QRect item = List(modal)->visualItemRect(List(modal)->item(2));
        entryRect = QRect(List(modal)->viewport()->mapTo(modal, item.topLeft()), item.size());
        TypeUserValue(dialog, modal, "25");
        // Taken while the editor is still open, because Return hides it.
        editorRect = dialog.GetEditor()->geometry();
        QTest::keyClick(dialog.GetEditor(), Qt::Key_Return);
        EXPECT_FALSE(dialog.IsEditing());
        EXPECT_FALSE(dialog.GetEditor()->isVisible());
        entries = Entries(modal);
        // Row 2 was "User" before the addition and is now the new speed, since candidates are
        // listed ahead of the two fixed entries.
        EXPECT_EQ(List(modal)->currentRow(), 2) << "the remembered entry is selected again";
    });
    EXPECT_EQ(editorRect.topLeft(), entryRect.topLeft());
    const QFontMetrics metrics(dialog.GetEditor()->font());
    // The editor's height follows its font and not the list row, so only the top left corners are
    // compared above.
    EXPECT_EQ(editorRect.height(), metrics.height() + metrics.leading() + 6);
    EXPECT_EQ(m_Request.candidates, (std::vector<double>{24.5, 49.0, 25.0}));
    EXPECT_EQ(entries, QStringList({"1,470 RPM", "2,940 RPM", "1,500 RPM", "User", "Unknown"}));
}

TEST_F(PellanSpeedDlgTest, InvalidSpeedsAreRefused) {
    for (const char* typed : {"0", "-3", "abc"}) {
        SCOPED_TRACE(typed);
        CPellan_Speed dialog(&m_Request);
        BoxSeen box;
        QStringList entries;
        RunDriven(dialog, [&](QWidget* modal) {
            TypeUserValue(dialog, modal, QString::fromLatin1(typed));
            // The answer is armed before the key press, because the message box blocks inside
            // keyClick until it is closed.
            QPointer<QTimer> poll = modaltest::WhenModal(AnswerBox(box), modal);
            QTest::keyClick(dialog.GetEditor(), Qt::Key_Return);
            // If no box came up, the timer would go on waiting. The QPointer is null when the
            // timer has already gone, and deleting null does nothing.
            delete poll.data();
            entries = Entries(modal);
        });
        EXPECT_TRUE(box.shown);
        EXPECT_EQ(box.text, "Invalid value");
        EXPECT_EQ(box.caption, "Error");
        EXPECT_EQ(box.icon, QMessageBox::Critical);
        // The request is shared by all three passes, so a refused value that slipped in would also
        // show in the later ones.
        EXPECT_EQ(m_Request.candidates.size(), 2u);
        EXPECT_EQ(entries.size(), 4);
    }
}

// The picture ---------------------------------------------------------------------------------

struct PellanSpeedDlgPicture {
    // Declared before the control, which is given its address, so the request is destroyed after
    // it.
    PellanSpeedRequest request;
    CMyPictureCtrl control;
    QImage image;
    static constexpr int kW = 200, kH = 150;
    void Paint() {
        // Starts below zero: an empty spectrum hands over -1, while a spectrum of zeros hands over
        // 0, and the control has to draw these differently.
        double largest = -1;
        for (double a : request.spectrum)
            largest = std::max(largest, a);
        control.resize(kW, kH);
        control.SetRequest(&request, largest);
        // grab renders the widget without showing it, so the size must be set first.
        image = control.grab().toImage();
    }
    // Only pure red counts; a pixel blended with the background does not.
    bool Red(int x, int y) const { return image.pixelColor(x, y) == QColor(Qt::red); }
    // Red at the point or a pixel beside it (the rasteriser's rounding of a vertex).
    bool RedNear(int x, int y) const {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (Red(x + dx, y + dy))
                    return true;
        return false;
    }
    int RedCount() const {
        int n = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                n += Red(x, y);
        return n;
    }
    bool InkIn(const QRect& area) const {
        // QRect's bottom and right are the last row and column inside the rectangle, hence the
        // inclusive loops.
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (image.pixelColor(x, y) != QColor(Qt::white))
                    return true;
        return false;
    }
};

TEST_F(PellanSpeedDlgTest, TheSpectrumPicture) {
    // Five lines 0..4 Hz with the peak at 2 Hz; inner area 10..190 x 10..140.
    PellanSpeedDlgPicture p;
    p.request.spectrum = {0, 1, 4, 2, 0};
    p.request.lineStep = 1;
    p.request.firstLine = 0;
    p.request.topFrequency = 100;
    p.Paint();
    controlstest::SaveArtefact(&p.control, "speed-choice-picture");
    const int left = 10, top = 10, right = 190, bottom = 140;
    for (int i = 0; i <= 4; ++i) {
        // The five lines spread over the inner width and the largest value, 4, reaches the top.
        // For the peak, i = 2, x is 10 + 179 * 2 / 4 = 99.5, cut to 99, and y is 140 - 129 = 11.
        const int x = int(left + double(right - left - 1) * i / 4);
        const int y = int(bottom - double(bottom - top - 1) * p.request.spectrum[size_t(i)] / 4);
        EXPECT_TRUE(p.RedNear(x, y)) << "line " << i << " at " << x << "," << y;
    }
    // The bracket under the area, and the labels below the inner bottom.
    EXPECT_EQ(p.image.pixelColor(left, PellanSpeedDlgPicture::kH - 9), QColor(Qt::black));
    EXPECT_EQ(p.image.pixelColor(100, PellanSpeedDlgPicture::kH - 9), QColor(Qt::black));
    EXPECT_TRUE(p.InkIn(QRect(left + 2, bottom + 2, 12, 8))) << "the left label from inner left + 2";
    EXPECT_FALSE(p.InkIn(QRect(left - 9, bottom + 2, 9, 8))) << "nothing left of it";
    // Looks at columns 186 to 197, where the right label must leave ink; the check after it wants
    // columns 198 and 199 blank.
    EXPECT_TRUE(p.InkIn(QRect(PellanSpeedDlgPicture::kW - 2 - 12, bottom + 2, 12, 8))) << "the right label";
    EXPECT_FALSE(p.InkIn(QRect(PellanSpeedDlgPicture::kW - 2, bottom + 2, 2, 8))) << "ending 2 pixels in";

    // Without values: the white area and the bracket only.
    PellanSpeedDlgPicture empty;
    empty.Paint();
    EXPECT_EQ(empty.RedCount(), 0);
    // Covers rows 0 to 139, all above the bracket, which is looked for from row 141 on.
    EXPECT_FALSE(empty.InkIn(QRect(0, 0, PellanSpeedDlgPicture::kW, PellanSpeedDlgPicture::kH - 10)));
    EXPECT_TRUE(empty.InkIn(QRect(0, PellanSpeedDlgPicture::kH - 9, PellanSpeedDlgPicture::kW, 3)));
    EXPECT_FALSE(empty.InkIn(QRect(left + 2, bottom + 2, right - left - 4, 8))) << "no labels";

    // One value, a zero step: no line, but the labels; zeros: the line on the inner bottom.
    PellanSpeedDlgPicture one;
    one.request.spectrum = {3};
    one.request.lineStep = 1;
    one.request.topFrequency = 10;
    one.Paint();
    // A single value gives one point and no second one to draw to, yet the frequency labels still
    // appear.
    EXPECT_EQ(one.RedCount(), 0);
    EXPECT_TRUE(one.InkIn(QRect(left + 2, bottom + 2, 12, 8)));
    PellanSpeedDlgPicture flat;
    flat.request.spectrum = {1, 2, 3};
    // Three values with a zero step span no frequency range, so they cannot be spread over the
    // width and no line is drawn.
    flat.request.lineStep = 0;
    flat.request.topFrequency = 10;
    flat.Paint();
    EXPECT_EQ(flat.RedCount(), 0);
    PellanSpeedDlgPicture zeros;
    zeros.request.spectrum = {0, 0, 0};
    zeros.request.lineStep = 1;
    zeros.request.topFrequency = 10;
    zeros.Paint();
    // The largest value is 0, so the values cannot be scaled by it, but the line must still run
    // along the inner bottom. It crosses about 180 columns, and 100 red pixels is a loose lower
    // limit.
    EXPECT_GT(zeros.RedCount(), 100);
    for (int x : {left, 100, right - 1})
        EXPECT_TRUE(zeros.Red(x, bottom)) << x;
}

} // namespace
