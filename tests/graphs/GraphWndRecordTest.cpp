// The recording window over recorder records of a real file: its graphs per channel, their
// scales and pixels, stepping through records and cells, the menu and the virtual unit.
#include "tests/graphs/GraphWndRecordTestSupport.h"

#include "core/DateTimeText.h"
#include "graphs/tabs/GraphWindowFactory.h"
#include "support/RecordingShellLauncher.h"
#include "tests/graphs/PainterTestSupport.h"

#include <QDir>
#include <QPainter>

using namespace recordwnd_test;
using painter_test::AnyColorIn;
using painter_test::PixelOf;
using painter_test::ToQColor;

namespace {

// The tests share one record shape whose rows tell the graphs apart: speed rises from 20 to 24, DC
// stays flat, and AC 0 has its lowest and highest values in different rows, so a pixel check can
// pick a single row.
class GraphWndRecordTest : public RecordWndFixture {
protected:
    // Speed, DC 0 and AC 0 and 2: five rows of speed 20 + r, DC 3.0, AC 0 from -2 to 5 and
    // AC 2 within it.
    int32_t StoreFourChannels(int32_t cellId, double seconds) {
        // With 64 groups of 8 frames a block holds 512 frames, which at 25600 per second last 0.02
        // s. That is the distance between two rows on the time axis.
        const k220::RecordHeader header = MakeHeader({1, 0, 0, 0}, {1, 0, 1, 0}, 1, 64, 25600);
        std::vector<float> rows;
        // A row holds six floats in channel order: one for speed, one for DC, then a low and high
        // pair for each AC channel. Row 1 alone brings AC 0 down to -2 and row 3 alone takes it up
        // to 5.
        for (int r = 0; r < 5; ++r)
            rows.insert(rows.end(),
                        {float(20 + r), 3.f, r == 1 ? -2.f : -1.f, r == 3 ? 5.f : 1.f, -0.5f, 0.5f});
        return Store(cellId, seconds, header, QByteArray(32, 'd'), rows);
    }
};

} // namespace

TEST_F(GraphWndRecordTest, OneGraphPerChannelInKindOrderWithFittedScales) {
    StoreFourChannels(m_Cell, 10);
    MakeWindow({m_Cell});
    ASSERT_EQ(m_Window->speedPainters.size(), 1u);
    ASSERT_EQ(m_Window->dcPainters.size(), 1u);
    ASSERT_EQ(m_Window->acPainters.size(), 2u);
    const std::vector<IGraph*> all = m_Window->AllPainters();
    // Starts at 1 because each painter is compared with the one above it. Tops must strictly grow,
    // while left edge and width must match so that the time axes line up.
    for (size_t i = 1; i < all.size(); ++i) {
        EXPECT_GT(all[i]->geometry().top(), all[i - 1]->geometry().top()) << i;
        EXPECT_EQ(all[i]->geometry().left(), all[0]->geometry().left());
        EXPECT_EQ(all[i]->geometry().width(), all[0]->geometry().width());
    }
    EXPECT_EQ(m_Window->GetActivePainter(), all[0]);

    // AC: symmetric about 0 and past 5 by at least a tenth; DC of equal values: 3 +- 0.25.
    const CScale* ac = m_Window->acScales.FindScale(k220::UnitG);
    ASSERT_NE(ac, nullptr);
    // The largest magnitude of AC 0 is 5, from row 3, so with a tenth of margin the upper end is
    // at least 5.5, and the lower end mirrors it even though the data only goes down to -2.
    EXPECT_DOUBLE_EQ(ac->from, -ac->to);
    EXPECT_GE(ac->to, 5.5);
    const CScale* dc = m_Window->dcScales.FindScale(k220::UnitMillivolt);
    ASSERT_NE(dc, nullptr);
    EXPECT_DOUBLE_EQ(dc->from, 2.75);
    EXPECT_DOUBLE_EQ(dc->to, 3.25);
    EXPECT_DOUBLE_EQ(m_Window->timeScale.from, 0);
    // Five rows span four intervals, so the axis ends at 0.08, the start of the last row.
    EXPECT_DOUBLE_EQ(m_Window->timeScale.to, 4 * 0.02);

    // The DC curve lies at 3.0 across the plot; the AC range of row 3 reaches 5.
    IGraph* dcPainter = m_Window->dcPainters[0];
    const ITransform* tx = nullptr;
    const ITransform* ty = nullptr;
    ASSERT_EQ(dcPainter->GetTransforms(&tx, &ty), 1);
    const QImage dcImage = painter_test::DisplayImage(*dcPainter);
    const QColor signal = ToQColor(painter_test::kSignal);
    for (int r = 0; r < 5; ++r) {
        // The 3 by 3 square around the computed point allows the curve to be one pixel off through
        // rounding.
        const int px = PixelOf(tx, r * 0.02), py = PixelOf(ty, 3.0);
        EXPECT_TRUE(AnyColorIn(dcImage, QRect(px - 1, py - 1, 3, 3), signal, 60)) << r;
    }
    IGraph* acPainter = m_Window->acPainters[0];
    // The transforms belong to one painter, so they are fetched again before any AC value is
    // turned into a pixel.
    ASSERT_EQ(acPainter->GetTransforms(&tx, &ty), 1);
    const QImage acImage = painter_test::DisplayImage(*acPainter);
    const int px = PixelOf(tx, 3 * 0.02);
    // At row 3 the AC 0 range runs from -1 to 5, so 4.5 is covered and -1.5 is not. A signal at
    // -1.5 would mean that the -2 of row 1 had leaked into this column.
    EXPECT_TRUE(AnyColorIn(acImage, QRect(px - 1, PixelOf(ty, 4.5) - 1, 3, 3), signal, 60));
    EXPECT_FALSE(AnyColorIn(acImage, QRect(px - 1, PixelOf(ty, -1.5) - 1, 3, 3), signal, 60));

    QString title, subtitle;
    m_Window->GetCaptionTexts(&title, &subtitle);
    EXPECT_TRUE(title.endsWith(QStringLiteral("Recorder")));
    EXPECT_EQ(subtitle, FormatMsTime(At(10), true));
    graphwnd_test::SaveArtefact(m_Window->grab().toImage(), QStringLiteral("graphs-recording.png"));
}

TEST_F(GraphWndRecordTest, EmptyCellShowsOneEmptyGraphAndCountZeroNone) {
    MakeWindow({m_Cell});
    EXPECT_TRUE(m_Window->speedPainters.empty() && m_Window->dcPainters.empty());
    ASSERT_EQ(m_Window->acPainters.size(), 1u);
    // With no record to split by channel, the single graph fills the whole painter area.
    EXPECT_EQ(m_Window->acPainters[0]->geometry(),
              m_Window->ClientToWidget(m_Window->GetPainterArea().ToQRect()));
    EXPECT_FALSE(m_Window->HasData());
    CloseWindow();

    StoreFourChannels(m_Cell, 10);
    g_UserGlobalSettings.StackedGraphCnt = 0;
    MakeWindow({m_Cell});
    EXPECT_TRUE(m_Window->AllPainters().empty());
    // The override, when above 0, wins.
    g_UserGlobalSettings.StackedGraphCntOverride = 2;
    // The changed override is picked up by the reload. Its value 2 does not cap the graphs: the
    // record has four channels and gets four.
    m_Window->ReloadData(0, 1);
    Idle();
    EXPECT_EQ(m_Window->AllPainters().size(), 4u);
}

TEST_F(GraphWndRecordTest, UpDownStepRecordsAndShiftStepsCells) {
    StoreFourChannels(m_Cell, 10);
    StoreFourChannels(m_Cell, 20);
    StoreFourChannels(m_Cell, 30);
    StoreFourChannels(m_Other, 5);
    MakeWindow({m_Other, m_Cell});
    // The last cell of the list starts as the active one, on its earliest record.
    EXPECT_EQ(m_Window->GetActiveDataCell()->GetId(), m_Cell);
    EXPECT_EQ(Subtitle(), FormatMsTime(At(10), true));
    // Already at the first record, so the step is refused rather than wrapping round to the record
    // at 30.
    Key(Qt::Key_Up);
    EXPECT_EQ(Subtitle(), FormatMsTime(At(10), true));
    Key(Qt::Key_Down);
    Key(Qt::Key_Down);
    EXPECT_EQ(Subtitle(), FormatMsTime(At(30), true));
    Key(Qt::Key_Down);
    EXPECT_EQ(Subtitle(), FormatMsTime(At(30), true));
    double t = 0;
    ASSERT_TRUE(m_Window->GetCursorValue(&t));
    EXPECT_DOUBLE_EQ(t, At(30));
    int record = 0;
    double speed = 0;
    ASSERT_TRUE(m_Window->GetCursorRecordInfo(&record, &speed, &t));
    // The record has a speed channel, yet the cursor info reports DBL_MAX as its speed.
    EXPECT_EQ(speed, DBL_MAX);

    // No record lies at 19; the window goes from 30 to the record at 20, one second away.
    m_Window->SetCursorValue(At(19));
    Idle();
    EXPECT_EQ(Subtitle(), FormatMsTime(At(20), true));

    Key(Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(m_Window->GetActiveDataCell()->GetId(), m_Other);
    EXPECT_EQ(Subtitle(), FormatMsTime(At(5), true));
    // The other cell is first in the list, so a further step up keeps it active.
    Key(Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(m_Window->GetActiveDataCell()->GetId(), m_Other);
    Key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(m_Window->GetActiveDataCell()->GetId(), m_Cell);
    EXPECT_EQ(m_Window->AllPainters().size(), 4u);
}

TEST_F(GraphWndRecordTest, MenuAndAnalyzeOnlyForStoredRecords) {
    const int32_t id = StoreFourChannels(m_Cell, 10);
    MakeWindow({m_Cell});
    std::vector<statwnd_test::MenuEntry> entries;
    // Set up before the menu is opened, since the entries must be read while it is showing. The
    // handler then closes it.
    QPointer<QTimer> poll = controlstest::WhenPopupMenu([&](QMenu* menu) {
        entries = statwnd_test::ReadMenu(menu);
        menu->close();
    });
    m_Window->OnPainterContextMenu(0, {50, 50}, m_Window->AllPainters().front(), nullptr);
    // The QPointer is null if the timer has already gone, and deleting null does nothing.
    delete poll.data();
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(statwnd_test::Texts(entries),
              (QStringList{"Analyze", "Export / Print", "-", "Close", "Position"}));
    EXPECT_EQ(entries[0].id, 1260u);
    EXPECT_EQ(statwnd_test::Texts(entries[1].sub),
              (QStringList{"Copy to Clipboard", "Save as Image", "Print"}));
    EXPECT_EQ(entries[1].sub[0].id, 33569u);
    EXPECT_EQ(entries[1].sub[1].id, 33630u);
    EXPECT_EQ(entries[1].sub[2].id, 33632u);
    EXPECT_EQ(entries[3].id, 33581u);
    EXPECT_FALSE(entries[4].sub.empty());

    const QString vu = m_Dir.file(QStringLiteral("vu"));
    const QString data = m_Dir.file(QStringLiteral("vudata"));
    QDir().mkpath(vu + QStringLiteral("/bin"));
    QDir().mkpath(data + QStringLiteral("/Zemo4recorder"));
    g_UserGlobalSettings.VirtUnitZemo4Dir = vu;
    g_UserGlobalSettings.VirtUnitZemo4DataDir = data;
    testsupport::RecordingShellLauncher launcher;
    // Id 0 is no stored record: nothing starts.
    m_Window->buffer->GetActiveGroup()->SetCurrentRecordingId(0);
    // The command is sent straight to the window, so the check on the id is tested apart from the
    // menu.
    m_Window->SendMessage(platform::ui::WM_COMMAND, GraphWnd_Record::ID_ANALYZE, 0);
    EXPECT_TRUE(launcher.calls.empty());
    m_Window->buffer->GetActiveGroup()->SetCurrentRecordingId(id);
    m_Window->SendMessage(platform::ui::WM_COMMAND, GraphWnd_Record::ID_ANALYZE, 0);
    ASSERT_EQ(launcher.calls.size(), 1u);
    EXPECT_TRUE(launcher.calls[0].program.startsWith(vu));
    ASSERT_EQ(launcher.calls[0].arguments.size(), 1);
    EXPECT_TRUE(launcher.calls[0].arguments[0].startsWith(QStringLiteral("-record:")));
}

TEST_F(GraphWndRecordTest, PaintToDrawsThePaintersWithTheCaption) {
    StoreFourChannels(m_Cell, 10);
    MakeWindow({m_Cell});
    QImage image(300, 260, QImage::Format_RGB32);
    image.fill(Qt::white);
    QString caption;
    {
        // The painter lives in its own block so that it has finished with the image before the
        // pixels are read and saved.
        QPainter p(&image);
        platform::ui::Dc dc(p);
        ASSERT_TRUE(m_Window->PaintTo(&dc, platform::ui::RECT{0, 0, 300, 260},
                                      platform::ui::RECT{0, 0, 300, 260}, caption, 0));
    }
    EXPECT_EQ(caption, QStringLiteral("graphs\\Pump\\P1\\Recorder    ") + FormatMsTime(At(10), true));
    // The four graphs, stacked: each quarter of the picture holds the signal.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(AnyColorIn(image, QRect(0, i * 65, 300, 65), ToQColor(painter_test::kSignal), 60)) << i;
    graphwnd_test::SaveArtefact(image, QStringLiteral("graphs-recording-paint-to.png"));
    Idle();
}

TEST_F(GraphWndRecordTest, FactoryMakesTheWindowForRecordingCells) {
    // The window classes are registered before the factory is asked for one.
    RegisterGraphWindowClasses();
    auto params = std::make_unique<GraphParams>();
    IGraphWnd* window = MakeGraphWindow(GraphWndClassOfType(16), params, m_Db.get());
    EXPECT_NE(dynamic_cast<GraphWnd_Record*>(window), nullptr);
    // The null check lets a factory that returns nothing fail the expectations instead of
    // crashing. The window belongs to the test, which deletes it.
    EXPECT_EQ(window ? window->GetGraphWndKind() : 0, IGraphWnd::kGraphWndRecord);
    delete window;
}
