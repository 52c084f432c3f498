// The thermal image window on a test page over a real thermal image cell with two records
// (two images, and a photo only): the false colours and the colour bar, the emissivity with
// its dialog, the readout under the mouse, the keys, the cursor, the graph types and the
// image output, run through the update worker until idle.
#include "controls/ControlsTestSupport.h"
#include "controls/DialogDriving.h"
#include "core/DateTimeText.h"
#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrGraphViewType.h"
#include "core/texts/StrPageItems.h"
#include "graphs/cursorbar/Cursorbar.h"
#include "graphs/painters/GraphJpeg.h"
#include "graphs/windows/GraphWnd_Thermo.h"
#include "model/cells/CellXml.h"
#include "model/cells/DataCell.h"
#include "platform/ui/CmdRouter.h"
#include "platform/ui/Dc.h"
#include "platform/ui/VirtualKeys.h"
#include "tests/graphs/GraphDataFixture.h"
#include "tests/graphs/GraphWndTestSupport.h"

#include <QAction>
#include <QBuffer>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QTest>

#include <cmath>

using graphwnd_test::RecordingHost;
using graphwnd_test::TestTabPage;
using namespace platform::ui;

namespace {

// The thermal grid has 12 values in row order, so the value at (column, row) has the index row * 4
// + column: (3, 2) is index 11, the last.
constexpr int kWidth = 4;
constexpr int kHeight = 3;
constexpr int GRAPH_WND_THERMO_IDC_EDIT = 1023;

// PNG is lossless, so the fill colour comes back exactly and CountOf can find it again in the
// painted output.
QByteArray Png(const QColor& colour) {
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Kelvin rising along the rows from the top left: the last value is the hottest.
std::vector<float> Kelvin(float first, float step) {
    std::vector<float> values;
    // Kelvin(280, 2) runs from 280 to 302 and Kelvin(300, 1) from 300 to 311.
    for (int i = 0; i < kWidth * kHeight; ++i)
        values.push_back(first + step * float(i));
    return values;
}

// SetUp writes the records, MakeWindow reopens the file and builds the window over it, and the
// tests then drive that window through Key and Command, which return once it has settled. Expected
// values are worked out from the Kelvin ramps, so a change to the ramps or the record times in
// SetUp changes the numbers in the tests too.
class GraphWndThermoTest : public graphtest::GraphDbTest {
protected:
    void SetUp() override {
        GraphDbTest::SetUp();
        // The settings are global to the process; the copy is put back in TearDown so the values
        // set here don't reach other tests.
        m_Settings = g_UserGlobalSettings;
        // The program's default colour list and emissivity.
        g_UserGlobalSettings.GradZClrs = {MakeColorRef(255, 255, 255), MakeColorRef(255, 255, 0),
                                          MakeColorRef(255, 0, 0), MakeColorRef(0, 0, 255),
                                          MakeColorRef(0, 0, 0)};
        g_UserGlobalSettings.Emissivity = 0.95;
        // The readout test formats its expected texts with the same 4.
        g_UserGlobalSettings.ValPrec = 4;
        g_FixedGdiSet.Init();
        LOGFONTW font;
        FillDefaultLogFont(font);
        g_GraphStyleSet.SetAxis(0, font);
        m_Page = std::make_unique<TestTabPage>(&m_Host);
        m_Page->resize(900, 700);
        m_Page->show();

        auto* cell = AddCell<CDataCellIRImg>(CDataCellIRImg::kDataType, QStringLiteral("Motor IR"));
        ASSERT_NE(cell, nullptr);
        // Only the id is kept, because MakeWindow closes the database and has to look the cell up
        // again.
        m_Cell = cell->GetId();
        std::vector<ThermalLayer> two = {{QStringLiteral("IR 1"), Kelvin(280, 2), Png(Qt::green)},
                                         {QStringLiteral("IR 2"), Kelvin(300, 1), Png(Qt::magenta)}};
        ThermalItemInfo first;
        // The records lie at 0 and 600, so a cursor at 300 is equally far from both.
        first.time = At(0);
        first.resx = kWidth;
        first.resy = kHeight;
        ASSERT_TRUE(cell->SaveThermalImage(first, two));
        // An empty value list makes this layer a photo without temperatures, although the record
        // still carries the grid size.
        std::vector<ThermalLayer> photo = {{QStringLiteral("Photo"), {}, Png(Qt::blue)}};
        ThermalItemInfo second;
        second.time = At(600);
        second.resx = kWidth;
        second.resy = kHeight;
        ASSERT_TRUE(cell->SaveThermalImage(second, photo));
    }
    void TearDown() override {
        // Null when a test made no window, or when SetUp stopped early at a failed assertion.
        if (m_Window)
            m_Window->DestroyWindow();
        // No event loop runs here, so pending deferred deletions are carried out by hand, before
        // the page and then the database go.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_Page.reset();
        g_UserGlobalSettings = m_Settings;
        GraphDbTest::TearDown();
    }
    // The window over the reopened file, started and idle.
    void MakeWindow(int type = 1, double emissivity = DBL_MAX) {
        // The window thus reads what was really stored in the file. Cell pointers obtained before
        // this call must not be used after it. A window from an earlier call has to be destroyed
        // first, as it was given the database that is closed here.
        m_Db->StopCloudWorker();
        m_Db->CloseDatabase();
        Open();
        auto* params = new GraphParams;
        CDataCell* cell = m_Db->FindCell(m_Cell);
        params->AddCell(m_Cell, cell->GetName(), cell->GetDataType());
        params->ViewParams->ViewType = type;
        // DBL_MAX means that the view has no emissivity of its own.
        params->ViewParams->Emissivity = emissivity;
        m_Window = new GraphWnd_Thermo(params, m_Db.get());
        m_Window->Create(m_Page.get(), RECT{10, 10, 610, 460}, WS_CHILD | WS_VISIBLE, 1000);
        // The page learns of the window before StartGraph, in the same order as
        // PageFixture::AddWindow.
        m_Page->windows.push_back(m_Window);
        m_Window->StartGraph();
        Idle();
    }
    void Idle() {
        // Events handled after a worker run can ask for another run, so waiting and event handling
        // alternate; one round could return with a follow-up update still to come.
        for (int i = 0; i < 3; ++i) {
            m_Window->WaitUntilIdle();
            QApplication::processEvents();
        }
    }
    void Key(uint32_t key) {
        // The key goes straight to the window's handler and needs no keyboard focus. In the photo
        // type the painter passed here is null.
        m_Window->OnPainterKeyDown(key, 1, 0, m_Window->GetThermoPainter());
        Idle();
    }
    void Command(uint32_t id) {
        m_Window->SendMessage(WM_COMMAND, id, 0);
        Idle();
    }
    // The position on the screen's thermal painter of a picture cell's middle.
    QPoint CellPoint(int column, int row) {
        // The middle of column c lies at (2c + 1) / 8 of the picture's width and that of row r at
        // (2r + 1) / 6 of its height. In a picture 400 wide, column 3 gives left + 350. Staying in
        // the middle keeps the tests off the cell borders.
        const RECT r = m_Window->GetThermoPainter()->GetPictureRect();
        return QPoint(r.left + (2 * column + 1) * (r.right - r.left) / (2 * kWidth),
                      r.top + (2 * row + 1) * (r.bottom - r.top) / (2 * kHeight));
    }
    // The deep copy keeps its pixels when the painter draws again.
    QImage PainterImage(IGraph* painter) { return painter->GetDisplayImage().GetBitmap().copy(); }
    QImage Output() {
        const RECT client = m_Window->GetClientRect();
        QImage image(client.Width(), client.Height(), QImage::Format_RGB32);
        // Red marks what PaintTo leaves unpainted; the photo type test counts it and expects none.
        image.fill(Qt::red);
        QString caption;
        {
            // The inner block ends the Dc and then the painter before the image is returned, since
            // a QImage should not be handed on while a painter is active on it.
            QPainter painter(&image);
            Dc dc(painter);
            const RECT target{0, 0, image.width(), image.height()};
            EXPECT_TRUE(m_Window->PaintTo(&dc, target, target, caption, 0));
        }
        return image;
    }
    static int CountOf(const QImage& image, const QRect& area, const QColor& colour) {
        int count = 0;
        // QRect's bottom() and right() are the last row and column inside the area, hence <=. The
        // area must lie within the image.
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                count += image.pixelColor(x, y) == colour;
        return count;
    }

    cUserGlobalSettings m_Settings;
    // Declared before the page, which keeps a pointer to it, so the host is destroyed after the
    // page.
    RecordingHost m_Host;
    std::unique_ptr<TestTabPage> m_Page;
    // Clears itself when the window is deleted, whether through DestroyWindow or by its parent
    // page.
    QPointer<GraphWnd_Thermo> m_Window;
    int32_t m_Cell = 0;
};

TEST_F(GraphWndThermoTest, FalseColoursRunFromWhiteForTheHottestToBlackWithWhiteAtTheBarTop) {
    // Emissivity 1 leaves the Kelvin values as stored, so the first image rises evenly from 280 to
    // 302 and the colours can be worked out from the pixel index.
    MakeWindow(1, 1.0);
    // The last record (the photo) is current: step up to the two images.
    Key(VK_UP);
    ASSERT_EQ(m_Window->GetCurrentRecordIndex(), 0);
    ASSERT_EQ(m_Window->GetCurrentImageIndex(), 0);
    CGraphThermo* thermo = m_Window->GetThermoPainter();
    const QImage image = PainterImage(thermo);
    graphwnd_test::SaveArtefact(m_Window->grab().toImage(), QStringLiteral("graphs-thermo-type-1.png"));
    EXPECT_EQ(image.pixelColor(CellPoint(kWidth - 1, kHeight - 1)), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(CellPoint(0, 0)), QColor(Qt::black));
    // Between them, from hot to cold: yellow, red, blue at the quarters of the range (the
    // pixels 3, 6 and 9 of 12 lie nearest).
    const std::vector<uint32_t>& pixels = m_Window->GetThermalPixels();
    ASSERT_EQ(pixels.size(), size_t(kWidth * kHeight));
    // Drops the top byte, so only the colour is compared.
    const auto rgb = [](uint32_t p) { return p & 0xFFFFFFu; };
    EXPECT_EQ(rgb(pixels.back()), 0xFFFFFFu);
    EXPECT_EQ(rgb(pixels.front()), 0u);
    // 298 K lies 4/22 of the range below the hottest. Over the four steps between the five colours
    // that is 0.73 of the way from white to yellow, which leaves blue near 70.
    const QColor high = image.pixelColor(CellPoint(1, 2));   // index 9
    // 292 K lies 10/22 below the hottest, 1.82 steps down the list: most of the way from yellow to
    // red, with green near 46.
    const QColor middle = image.pixelColor(CellPoint(2, 1)); // index 6
    // 286 K lies 16/22 below the hottest, 2.91 steps down: almost blue, with red near 23.
    const QColor low = image.pixelColor(CellPoint(3, 0));    // index 3
    // Between white and yellow, between yellow and red, between red and blue.
    EXPECT_TRUE(high.red() > 200 && high.green() > 200 && high.blue() < 100) << high.name().toStdString();
    EXPECT_TRUE(middle.red() > 200 && middle.green() < 100 && middle.blue() < 50)
        << middle.name().toStdString();
    EXPECT_TRUE(low.blue() > 200 && low.red() < 60 && low.green() < 30) << low.name().toStdString();
    // The bar: white at the top, black at the bottom.
    const RECT bar = thermo->GetColorBarRect();
    const int cx = (bar.left + bar.right) / 2;
    const QColor top = image.pixelColor(cx, bar.top + 1);
    // Blue may be a little under 255 because this row is already one below the top. On a bar 200
    // rows high, white turns to yellow within 50 rows, about 5 a row.
    EXPECT_TRUE(top.red() == 255 && top.green() == 255 && top.blue() > 240) << top.name().toStdString();
    // The bottom edge is exclusive, so this is the last row but one. A dark blue counts half its
    // value as lightness, so a blue below about 20 still passes.
    EXPECT_LT(image.pixelColor(cx, bar.bottom - 2).lightness(), 10);
}

TEST_F(GraphWndThermoTest, EmissivityCorrectsKelvinBeforeTheConversion) {
    struct Case {
        double emissivity;
        double expected;
    };
    // At 0.5 the 280 K become 280 * 2^0.25 = 332.98 K, or 59.83 degrees Celsius. Applying the
    // factor after the conversion would give 6.85 * 1.19 = 8.15 instead, so the case tells the two
    // orders apart.
    for (const Case& c : {Case{1.0, 26.85}, Case{0.5, 280 * std::pow(2.0, 0.25) - 273.15}}) {
        SCOPED_TRACE(c.emissivity);
        // The second round has to remove the first window before MakeWindow closes the database
        // under it.
        if (m_Window)
            m_Window->DestroyWindow();
        MakeWindow(1, c.emissivity);
        Key(VK_UP);
        if (c.emissivity == 1.0) {
            // 300 K is the first value of the second image.
            Key(VK_DOWN);
            ASSERT_EQ(m_Window->GetCurrentImageIndex(), 1);
        }
        ASSERT_FALSE(m_Window->GetDisplayTemperatures().empty());
        // Floats near 300 are about 0.00003 apart, so an exact comparison with the double would be
        // too strict.
        EXPECT_NEAR(m_Window->GetDisplayTemperatures().front(), c.expected, 1e-4);
    }
}

TEST_F(GraphWndThermoTest, ViewWithoutEmissivityUsesAndStoresTheDefault) {
    MakeWindow(1, DBL_MAX);
    // The default is written into the view's parameters, not merely used for the calculation.
    EXPECT_DOUBLE_EQ(m_Window->GetViewParams()->Emissivity, 0.95);
    Key(VK_UP);
    // 280 K corrected with 0.95 gives 283.61 K, about 10.46 degrees Celsius.
    EXPECT_NEAR(m_Window->GetDisplayTemperatures().front(), 280 * std::pow(1 / 0.95, 0.25) - 273.15, 1e-4);
}

TEST_F(GraphWndThermoTest, EmissivityDialogRefusesValuesOutsideAboveZeroToOne) {
    MakeWindow(1, 0.8);
    std::vector<QString> shown;
    // Sized up front, because the steps fill these entries later and a growing vector would move
    // them.
    std::vector<modaltest::BoxSeen> boxes(3);
    std::vector<std::function<void(QWidget*)>> steps;
    // Zero is the excluded lower limit, 1.5 is too high, "warm" is no number, and 1 is the upper
    // limit, which is still allowed.
    const QStringList typed = {"0", "1.5", "warm", "1"};
    for (int i = 0; i < typed.size(); ++i) {
        // The index is captured by value because the step runs after the loop has ended.
        steps.push_back([&, i](QWidget* modal) {
            shown.push_back(modaltest::Item<QLineEdit>(modal, GRAPH_WND_THERMO_IDC_EDIT)->text());
            controlstest::TypeInto(modal, GRAPH_WND_THERMO_IDC_EDIT, typed[i]);
            controlstest::ClickButton(modal, IDOK);
        });
        // A refused value brings up a message box, so dialog and box steps alternate; the accepted
        // fourth value has no box step after it.
        if (i < 3)
            steps.push_back(controlstest::AnswerBox(boxes[size_t(i)]));
    }
    // Must exist before the command, as the dialog is modal and the steps are what answers it.
    controlstest::ModalSequence sequence(steps);
    Command(GraphWnd_Thermo::ID_EMISSIVITY);
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0], FormatValueText(0.8, 10));
    for (const modaltest::BoxSeen& box : boxes) {
        EXPECT_TRUE(box.shown);
        EXPECT_EQ(box.text, g_strCommon.msgInvalidVal);
        EXPECT_EQ(box.caption, g_strCommon.Emissivity);
        EXPECT_EQ(box.icon, QMessageBox::Warning);
    }
    EXPECT_DOUBLE_EQ(m_Window->GetViewParams()->Emissivity, 1.0);
}

TEST_F(GraphWndThermoTest, ReadoutFollowsTheMouseAndShowsDashesOutsideThePicture) {
    MakeWindow(1, 1.0);
    Key(VK_UP);
    CGraphThermo* thermo = m_Window->GetThermoPainter();
    auto* bar = m_Window->GetCursorbar();
    ASSERT_TRUE(bar->HasItems());
    const RECT r = thermo->GetPictureRect();
    // The right and bottom edges are exclusive, so this is the last pixel inside the picture and
    // belongs to the hottest value.
    QTest::mouseMove(thermo, QPoint(r.right - 1, r.bottom - 1));
    Idle();
    const float last = m_Window->GetDisplayTemperatures().back();
    EXPECT_EQ(m_Window->GetReadoutText(), FormatValueText(last, 4));
    QTest::mouseMove(thermo, CellPoint(0, 0));
    Idle();
    EXPECT_EQ(m_Window->GetReadoutText(), FormatValueText(m_Window->GetDisplayTemperatures().front(), 4));
    // The crosshair in the cursor pen through the mouse, across the picture.
    const QImage image = PainterImage(thermo);
    const QColor pen = g_GraphStyleSet.penCursor.Get().color();
    // With the mouse in cell (0, 0), this point lies on the horizontal line, the next on the
    // vertical one, and the third on neither.
    EXPECT_EQ(image.pixelColor(CellPoint(3, 0).x(), CellPoint(0, 0).y()), pen);
    EXPECT_EQ(image.pixelColor(CellPoint(0, 0).x(), CellPoint(3, 2).y()), pen);
    EXPECT_NE(image.pixelColor(CellPoint(3, 0).x(), CellPoint(3, 2).y()), pen);
    // Five pixels to the right of the picture, where no temperature belongs to the mouse position.
    QTest::mouseMove(thermo, QPoint(r.right + 5, r.top + 2));
    Idle();
    EXPECT_EQ(m_Window->GetReadoutText(), QStringLiteral("--"));
}

TEST_F(GraphWndThermoTest, KeysStopAtBothEndsAndCursorPicksTheEarlierOfTwoEquallyNear) {
    MakeWindow();
    EXPECT_EQ(m_Window->GetCurrentRecordIndex(), 1);
    Key(VK_DOWN); // the last image of the last record
    EXPECT_EQ(m_Window->GetCurrentRecordIndex(), 1);
    EXPECT_EQ(m_Window->GetCurrentImageIndex(), 0);
    Key(VK_UP);
    EXPECT_EQ(m_Window->GetCurrentRecordIndex(), 0);
    // Up from the photo lands on the first image of the earlier record, not on its last; Down
    // visits both images on the way back.
    EXPECT_EQ(m_Window->GetCurrentImageIndex(), 0);
    Key(VK_UP); // the first image of the first record
    EXPECT_EQ(m_Window->GetCurrentRecordIndex(), 0);
    EXPECT_EQ(m_Window->GetCurrentImageIndex(), 0);
    Key(VK_DOWN);
    EXPECT_EQ(m_Window->GetCurrentImageIndex(), 1);
    Key(VK_DOWN);
    EXPECT_EQ(m_Window->GetCurrentRecordIndex(), 1);
    EXPECT_EQ(m_Window->GetCurrentImageIndex(), 0);

    // The later record is current at this point, so the move to record 0 comes from the choice
    // between the two and not from standing still.
    m_Window->SetCursorValue(At(300));
    Idle();
    EXPECT_EQ(m_Window->GetCurrentRecordIndex(), 0);
    double time = 0;
    ASSERT_TRUE(m_Window->GetCursorValue(&time));
    // The cursor value is the time of the chosen record, not the 300 that was asked for.
    EXPECT_EQ(time, At(0));
    QString title, subtitle;
    m_Window->GetCaptionTexts(&title, &subtitle);
    EXPECT_EQ(subtitle, FormatMsTime(At(0), false));
}

TEST_F(GraphWndThermoTest, ColourBarWidthFollowsTheScaleArea) {
    struct Case {
        int width;
        int barWidth;
    };
    // The bar takes a quarter of the width, at most 100: 8 gives 2, 400 gives 100, and 1000 is
    // held at 100. A width of 7 would give 1 and yields no bar.
    for (const Case& c : {Case{7, 0}, Case{8, 2}, Case{400, 100}, Case{1000, 100}}) {
        const RECT bar = CGraphThermo::ComputeColorBar(RECT{100, 0, 100 + c.width, 400});
        EXPECT_EQ(bar.right - bar.left, c.barWidth) << c.width;
        // The bar covers the middle half of the height, 100 to 300 of 400, even when its width is
        // 0.
        EXPECT_EQ(bar.top, 100);
        EXPECT_EQ(bar.bottom, 300);
    }
}

TEST_F(GraphWndThermoTest, PhotoOnlyImageWritesADashInTheThermalPainter) {
    MakeWindow(3, 1.0);
    ASSERT_EQ(m_Window->GetCurrentRecordIndex(), 1);
    const QImage thermo = PainterImage(m_Window->GetThermoPainter());
    const QColor background = ColorFromRef(g_GraphStyleSet.clrBackground);
    // Only the dash at the top left differs from the background.
    int marks = 0;
    for (int y = 0; y < thermo.height(); ++y)
        for (int x = 0; x < thermo.width(); ++x)
            if (thermo.pixelColor(x, y) != background) {
                ++marks;
                EXPECT_LT(x, 20);
                EXPECT_LT(y, 25);
            }
    // Without this check a painter that draws nothing at all would pass the loop.
    EXPECT_GT(marks, 0);
    const QImage photo = PainterImage(m_Window->GetPhotoPainter());
    EXPECT_GT(CountOf(photo, photo.rect(), QColor(Qt::blue)), photo.width() * photo.height() / 4);
    graphwnd_test::SaveArtefact(m_Window->grab().toImage(), QStringLiteral("graphs-thermo-photo-only.png"));
}

TEST_F(GraphWndThermoTest, GraphTypesPlaceThePaintersAndImageOutputShowsThem) {
    MakeWindow(1, 1.0);
    Key(VK_UP);
    // The menu: the types with the current one checked, the emissivity, position and close.
    QStringList texts;
    QStringList typeTexts;
    bool firstChecked = false;
    // Set up before the menu is opened, since the handler both reads the entries and closes the
    // menu.
    controlstest::WhenPopupMenu([&](QMenu* popup) {
        for (QAction* a : popup->actions()) {
            texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
            if (a->menu())
                for (QAction* t : a->menu()->actions()) {
                    typeTexts << t->text();
                    firstChecked = firstChecked || (t->isChecked() && t->text() == g_strGraphViewType.Thermo);
                }
        }
        popup->close();
    });
    m_Window->OnPainterContextMenu(0, {20, 20}, m_Window->GetThermoPainter(), nullptr);
    QCoreApplication::processEvents();
    // Only the head and the end of the menu are fixed here; the position entry may stand anywhere
    // between them.
    EXPECT_EQ(texts.mid(0, 4), (QStringList{g_strCommon.GraphType, "-", g_strCommon.Emissivity, "-"}));
    EXPECT_EQ(texts.last(), g_strCommon.Close);
    EXPECT_TRUE(texts.contains(g_strPageItems.Position));
    EXPECT_TRUE(typeTexts.startsWith(g_strGraphViewType.Thermo));
    EXPECT_EQ(typeTexts.mid(0, 3), (QStringList{g_strGraphViewType.Thermo, g_strGraphViewType.Photo,
                                                g_strGraphViewType.ThermoPlusPhoto}));
    EXPECT_TRUE(firstChecked);

    // Type 2: the photo over the whole area, no readout item.
    Command(GraphWnd_Thermo::ID_VIEW_PHOTO);
    EXPECT_EQ(m_Window->GetViewParams()->ViewType, 2);
    // Changing the type can remove a painter, so painter pointers have to be fetched again after
    // such a command.
    EXPECT_EQ(m_Window->GetThermoPainter(), nullptr);
    ASSERT_NE(m_Window->GetPhotoPainter(), nullptr);
    EXPECT_FALSE(m_Window->GetCursorbar()->HasItems());
    graphwnd_test::SaveArtefact(m_Window->grab().toImage(), QStringLiteral("graphs-thermo-type-2.png"));
    QImage out = Output();
    // The halves are measured on this output and used again for type 3, which relies on the window
    // keeping its size. Both counts of the upper part leave out the top 30 rows.
    const QRect lower(0, out.height() / 2, out.width(), out.height() / 2 - 1);
    const QRect upper(0, 30, out.width(), out.height() / 2 - 30);
    // Green is the photo of the first image in record 0, the one reached with Up.
    EXPECT_GT(CountOf(out, QRect(0, 30, out.width(), out.height() - 31), QColor(Qt::green)), 1000);
    EXPECT_EQ(CountOf(out, out.rect(), QColor(Qt::red)), 0);

    // Type 3: the thermal picture above, the photo below, in the output as on the screen.
    Command(GraphWnd_Thermo::ID_VIEW_THERMO_PHOTO);
    ASSERT_NE(m_Window->GetThermoPainter(), nullptr);
    ASSERT_NE(m_Window->GetPhotoPainter(), nullptr);
    EXPECT_LT(m_Window->GetThermoPainter()->geometry().bottom(),
              m_Window->GetPhotoPainter()->geometry().top());
    EXPECT_TRUE(m_Window->GetCursorbar()->HasItems());
    graphwnd_test::SaveArtefact(m_Window->grab().toImage(), QStringLiteral("graphs-thermo-type-3.png"));
    out = Output();
    EXPECT_GT(CountOf(out, lower, QColor(Qt::green)), 500);
    EXPECT_EQ(CountOf(out, upper, QColor(Qt::green)), 0);
    // White and black are the ends of the false colour scale, which shows that the thermal picture
    // is in the upper half.
    EXPECT_GT(CountOf(out, upper, QColor(Qt::white)) + CountOf(out, upper, QColor(Qt::black)), 100);
}

TEST_F(GraphWndThermoTest, CellWithoutImagesShowsNoData) {
    auto* empty = AddCell<CDataCellIRImg>(CDataCellIRImg::kDataType, QStringLiteral("Empty IR"));
    // Replaces the id from SetUp, so MakeWindow opens this cell instead of the one with records.
    m_Cell = empty->GetId();
    MakeWindow();
    EXPECT_FALSE(m_Window->HasData());
    EXPECT_TRUE(m_Window->GetThermoPainter()->IsNoData());
    // The text set beforehand shows that the call empties the subtitle and does not just leave it
    // alone.
    QString title, subtitle = QStringLiteral("x");
    m_Window->GetCaptionTexts(&title, &subtitle);
    EXPECT_TRUE(subtitle.isEmpty());
}

} // namespace
