// The actual-value window on a test page over real static cells whose point names a unit the
// test's database knows: the texts of the status table, the value layout with its shrinking
// fonts and alarm marker, and the timer's redraw after the cell's current value changed.
#include "controls/GraphStyleSet.h"
#include "core/DateTimeText.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ValueText.h"
#include "core/texts/StrOnline_ViewActual.h"
#include "database/DbRecords.h"
#include "database/IOnlineUnit.h"
#include "graphs/windows/GraphWnd_Static_Actual.h"
#include "model/CellTestSupport.h"
#include "model/cells/DataCell.h"
#include "model/cells/LimitPacks.h"
#include "model/tree/MeasValue.h"
#include "platform/ui/Dc.h"
#include "tests/graphs/GraphDataFixture.h"
#include "tests/graphs/GraphWndTestSupport.h"

#include <QPainter>
#include <QPointer>

using graphwnd_test::RecordingHost;
using graphwnd_test::TestTabPage;
using namespace platform::ui;

namespace {

// Ties three places together: the fake unit reports this guid, the database looks it up, and SetUp
// stores it in m_Point. The point behind m_Unplugged never gets it, so that cell has no unit to
// find.
const QString kUnitGuid = QStringLiteral("unit-guid-1");

class FakeUnit : public IOnlineUnit {
public:
    // The threads stop here, while the overrides below still exist. Once the base destructor runs,
    // virtual calls no longer reach this class.
    ~FakeUnit() override { StopThreads(); }
    bool IsConnected() const override { return connected; }
    QString GetGuid() const override { return kUnitGuid; }
    // Tests flip this through m_Unit after Reopen. Each new database brings a new unit that starts
    // out connected.
    bool connected = true;
};

// The database with the one unit the points may name.
class UnitDb : public DB_SQLite {
public:
    using DB_SQLite::DB_SQLite;
    // Hands out the address of a member, so the pointer is good just as long as this database
    // object lives.
    IOnlineUnit* FindOnlineUnit(const QString& guid) override { return guid == kUnitGuid ? &unit : nullptr; }
    FakeUnit unit;
};

// Input for Deliver. It is an aggregate, so field order matters: {8, 2} means status 8 and type 2,
// and fields left out keep the defaults, a valid 2.5 in mm/s.
struct Reading {
    int status;
    int type = 1;       // value type
    double main = 2.5;  // in the reading's unit
    double second = 30; // phase or second value
    // Goes into the measured value itself, whereas unit below is passed separately to
    // SetCurrentRecord. The overload row with code 0 relies on setting one without the other.
    int unitCode = 3;
    bool valid = true;
    k220::PhysicalUnit unit = k220::UnitMmPerS;
};

// Each test follows the same order: Reopen for fresh cells if needed, Deliver or SetCurrentStatus
// to set the state, MakeWindow to draw it, then ReadActualView or Picture to inspect it.
// Delivering first matters, because a window already standing shows a new reading after a timer
// tick.
class GraphWndActualTest : public graphtest::GraphDbTest {
protected:
    void SetUp() override {
        GraphDbTest::SetUp();
        // Both globals are copied before anything below changes them, so that TearDown can put
        // them back for other tests.
        m_Settings = g_UserGlobalSettings;
        m_FixedGdi = g_FixedGdiSet;
        // The expected texts are built with FormatValueText(x, 3), so the window has to format
        // with the same precision.
        g_UserGlobalSettings.ValPrec = 3;
        g_FixedGdiSet.Init();
        LOGFONTW font;
        FillDefaultLogFont(font);
        g_GraphStyleSet.SetAxis(0, font);
        m_Page = std::make_unique<TestTabPage>(&m_Host);
        m_Page->resize(700, 500);
        m_Page->show();
        m_Velocity = AddStatic<CDataCellWideband>(QStringLiteral("Velocity"), k220::UnitMmPerS);
        m_Crest = AddStatic<CDataCellWideband>(QStringLiteral("Crest"), k220::UnitMmPerS, 4);
        m_Binary = AddStatic<CDataCellBinInput>(QStringLiteral("Switch"), kUndefinedUnit);
        m_Loose = AddStatic<CDataCellWideband>(QStringLiteral("Loose"), k220::UnitMmPerS);
        // The guid has to be stored, not just set: Reopen opens the file with a new database
        // object, which knows nothing of changes left in memory.
        m_Point->SetOnlineInstrumentGuid(kUnitGuid);
        ASSERT_TRUE(m_Db->StoreBranch(m_Point));
        // A cell under a point without a unit.
        m_Other = AddBranch(m_Machine, BRANCH_POINT_1D, QStringLiteral("P2"));
        // New cells go under m_Point, so it is swapped for one AddStatic call and then restored
        // for the tests.
        CBranch* keep = m_Point;
        m_Point = m_Other;
        m_Unplugged = AddStatic<CDataCellWideband>(QStringLiteral("Elsewhere"), k220::UnitMmPerS);
        m_Point = keep;
        // From here on m_Db is a UnitDb that can resolve the guid, in place of the database the
        // base fixture opened.
        Reopen();
    }
    // Tears down from the user inwards: the window, then the page that hosts it, then the globals,
    // and last the base fixture with its database.
    void TearDown() override {
        CloseWindow();
        m_Page.reset();
        g_UserGlobalSettings = m_Settings;
        g_FixedGdiSet = m_FixedGdi;
        GraphDbTest::TearDown();
    }
    // Creates a cell, stores it and returns its id, which still finds the cell after Reopen. A
    // detect value of 0 leaves the cell's own detect type untouched.
    template <class Cell>
    int32_t AddStatic(const QString& name, const k220::PhysicalUnit& unit, int detect = 0) {
        Cell* cell = AddCell<Cell>(Cell::kDataType, name);
        EXPECT_NE(cell, nullptr);
        cell->SetUnit(unit);
        if (detect)
            cell->SetDetectType(detect);
        EXPECT_TRUE(cell->InsertIntoDb());
        return cell->GetId();
    }
    void CloseWindow() {
        if (m_Window)
            m_Window->DestroyWindow();
        // Carries out deletions that were merely posted, instead of leaving them for the next
        // event loop run, when the database may already have been replaced.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The windows go first: they hold the database.
    void Reopen() {
        CloseWindow();
        m_Db->StopCloudWorker();
        m_Db->CloseDatabase();
        auto db = std::make_unique<UnitDb>(QStringLiteral("Test"), &m_Sink);
        ASSERT_TRUE(db->SetDatabaseFile(m_Path));
        int code = 1;
        ASSERT_TRUE(db->OpenAndCheck(&code, nullptr, nullptr));
        // Moving the unique_ptr below transfers ownership but leaves the object where it is, so
        // this address stays valid until the next Reopen.
        m_Unit = &db->unit;
        m_Db = std::move(db);
    }
    // Looks the cell up anew on each call. Tests keep ids across Reopen, because cell pointers
    // come from a database object that Reopen replaces.
    CDataCell* Cell(int32_t id) { return m_Db->FindCell(id); }
    // The reading as the unit delivers it.
    void Deliver(int32_t cell, const Reading& r) {
        MeasValue v{};
        InitMeasValue(v);
        // A fixed time, the same one the status table expects back in view.time.
        SetRecordTimeMs(v, At(3600));
        SetMeasValueMain(v, r.main);
        SetMeasValueType(v, r.type);
        v.value1 = r.main;
        if (r.type != 1)
            v.value2 = r.second;
        SetMeasValueUnitCode(v, r.unitCode);
        SetMeasValueValid(v, r.valid);
        // One record with one item: the header repeats the value's time, and the value is passed
        // as raw bytes with its size.
        DynRecordHeader hdr{};
        hdr.Time = v.time;
        hdr.ItemCount = 1;
        ASSERT_TRUE(Cell(cell)->SetCurrentRecord(r.status, hdr, r.unit, reinterpret_cast<const uint8_t*>(&v),
                                                 int32_t(sizeof v)));
    }
    // Replaces the window with one over the given cells, using the current m_Db. An empty list is
    // allowed and gives a window without a cell.
    void MakeWindow(const std::vector<int32_t>& cells, const QRect& rect = QRect(10, 10, 500, 300)) {
        CloseWindow();
        auto* params = new GraphParams;
        for (int32_t id : cells)
            params->AddCell(id, Cell(id)->GetName(), Cell(id)->GetDataType());
        m_Window = new GraphWnd_Static_Actual(params, m_Db.get());
        m_Window->Create(m_Page.get(), RECT::FromQRect(rect), WS_CHILD | WS_VISIBLE, 1000);
        m_Page->windows.push_back(m_Window);
        m_Window->StartGraph();
        // Waits for the drawing started above and then lets pending events run, so that a picture
        // taken right afterwards shows the finished state.
        m_Window->WaitUntilIdle();
        QApplication::processEvents();
    }
    // A deep copy, so an image kept by a test does not change when the window redraws or is
    // destroyed.
    QImage Picture() { return m_Window->GetPicture().GetBitmap().copy(); }
    // The columns of the picture's dark pixels in the rows, as (first, last); (-1, -1) for none.
    struct Span {
        int first = -1;
        int last = -1;
    };
    // Rows run from top up to but not including bottom and are clamped to the image. Lightness
    // goes from 0 to 255, so white background and pale edge pixels do not count as dark.
    static Span DarkColumns(const QImage& image, int top, int bottom) {
        int first = -1, last = -1;
        for (int y = std::max(0, top); y < std::min(image.height(), bottom); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y).lightness() < 100) {
                    // The scan goes row by row, so a later row can still move the left edge; -1
                    // marks that nothing has been found yet.
                    first = first < 0 ? x : std::min(first, x);
                    last = std::max(last, x);
                }
        return Span{first, last};
    }

    cUserGlobalSettings m_Settings;
    CFixedGdiSet m_FixedGdi;
    RecordingHost m_Host;
    std::unique_ptr<TestTabPage> m_Page;
    // Turns null when the window is deleted, which lets CloseWindow run before the first window
    // exists or several times in a row.
    QPointer<GraphWnd_Static_Actual> m_Window;
    // Not owned: points into the current UnitDb and is renewed by Reopen.
    FakeUnit* m_Unit = nullptr;
    CBranch* m_Other = nullptr;
    int32_t m_Velocity = 0, m_Crest = 0, m_Binary = 0, m_Loose = 0, m_Unplugged = 0;
};

TEST_F(GraphWndActualTest, StatusRowsShowTheirTexts) {
    const strOnline_ViewActual& s = g_strOnline_ViewActual;
    const QString value = FormatValueText(2.5, 3);
    using View = GraphWnd_Static_Actual::ActualView;
    struct Case {
        const char* name;
        std::function<void()> prepare;
        int32_t cell;
        int kind;
        QString text;
    };
    // The lambdas run after Reopen and read m_Unit through the fixture, so they reach the new
    // unit. The cell ids are copied right here, which works because Reopen opens the same file
    // again.
    const std::vector<Case> cases = {
        {"not connected", [&] { m_Unit->connected = false; }, m_Velocity, View::kStateText,
         s.UnitNotConnected},
        {"no unit", [] {}, m_Unplugged, View::kStateText, s.NotAvailable},
        {"nothing delivered", [] {}, m_Velocity, View::kStateText, s.Initialization},
        {"status 0", [&] { Deliver(m_Velocity, {0}); }, m_Velocity, View::kStateText, s.Initialization},
        {"status 1 with detail", [&] { Cell(m_Velocity)->SetCurrentStatus(1, "cable", k220::UnitMmPerS); },
         m_Velocity, View::kStateText, s.UnitNotConnected + " cable"},
        {"status 9", [&] { Cell(m_Velocity)->SetCurrentStatus(9, "", k220::UnitMmPerS); }, m_Velocity,
         View::kValueLayout, QStringLiteral("Tacho")},
        {"status 10", [&] { Cell(m_Velocity)->SetCurrentStatus(10, "", k220::UnitMmPerS); }, m_Velocity,
         View::kValueLayout, QStringLiteral("Tacho")},
        {"status 6", [&] { Deliver(m_Velocity, {6}); }, m_Velocity, View::kStateText, QStringLiteral("? 6")},
        {"unknown code", [&] { Deliver(m_Velocity, {42}); }, m_Velocity, View::kStateText,
         QStringLiteral("? 42")},
        {"status 8 with value", [&] { Deliver(m_Velocity, {8}); }, m_Velocity, View::kValueLayout,
         s.Overload + " (" + value + " " + UnitToText(k220::UnitMmPerS) + ")"},
        {"status 8 of type 2",
         [&] {
             // With type 2 the expected text drops the value in brackets that the type 1 row above
             // shows.
             Deliver(m_Velocity, {8, 2});
         },
         m_Velocity, View::kValueLayout, s.Overload},
        {"status 8 without unit code", [&] { Deliver(m_Velocity, {.status = 8, .unitCode = 0}); }, m_Velocity,
         View::kValueLayout, s.Overload},
        {"status 7", [&] { Deliver(m_Velocity, {7}); }, m_Velocity, View::kValueLayout, s.NotAvailable},
        {"status 2", [&] { Cell(m_Velocity)->SetCurrentStatus(2, "range", k220::UnitMmPerS); }, m_Velocity,
         View::kValueLayout, s.InvalidValue + " range"},
        {"value", [&] { Deliver(m_Velocity, {5}); }, m_Velocity, View::kValueLayout,
         value + " " + UnitToText(k220::UnitMmPerS)},
        {"value of a crest factor", [&] { Deliver(m_Crest, {5}); }, m_Crest, View::kValueLayout, value},
        {"binary 1", [&] { Deliver(m_Binary, {.status = 5, .main = 1, .unit = kUndefinedUnit}); }, m_Binary,
         View::kValueLayout, QStringLiteral("1")},
        {"binary 0", [&] { Deliver(m_Binary, {.status = 5, .main = 0, .unit = kUndefinedUnit}); }, m_Binary,
         View::kValueLayout, QStringLiteral("0")},
        {"binary 0.5", [&] { Deliver(m_Binary, {.status = 5, .main = 0.5, .unit = kUndefinedUnit}); },
         m_Binary, View::kValueLayout, FormatValueText(0.5, 3)},
        {"invalid phase", [&] { Deliver(m_Velocity, {.status = 5, .type = 2, .valid = false}); }, m_Velocity,
         View::kValueLayout, value + " " + UnitToText(k220::UnitMmPerS) + "    Invalid Phase"},
        {"phase", [&] { Deliver(m_Velocity, {.status = 5, .type = 2}); }, m_Velocity, View::kValueLayout,
         value + " " + UnitToText(k220::UnitMmPerS) + "   " + FormatValueText(30, 3) + "°"},
        {"missing main value", [&] { Deliver(m_Velocity, {.status = 5, .main = DBL_MAX}); }, m_Velocity,
         View::kValueLayout, FormatValueText(0, 3) + " " + UnitToText(k220::UnitMmPerS)},
        {"invalid second value", [&] { Deliver(m_Velocity, {.status = 5, .type = 3, .second = DBL_MAX}); },
         m_Velocity, View::kValueLayout, s.InvalidValue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Discards what the previous row delivered. The rows "no unit" and "nothing delivered"
        // prepare nothing and depend on this.
        Reopen();
        c.prepare();
        MakeWindow({c.cell});
        const GraphWnd_Static_Actual::ActualView view = m_Window->ReadActualView();
        EXPECT_EQ(view.kind, c.kind);
        EXPECT_EQ(view.text, c.text);
        // Matches the rows "value" and "value of a crest factor", both filled by Deliver, which
        // stamps the time compared here.
        if (view.kind == View::kValueLayout && QString(c.name).startsWith("value")) {
            EXPECT_EQ(view.time, FormatFileTime(MsToFileTime(At(3600))));
        }
    }
}

TEST_F(GraphWndActualTest, StateAndValueRowsAreDrawnWhereTheLayoutPutsThem) {
    // One grab per state row, side by side in the picture saved.
    const std::vector<std::function<void()>> rows = {
        [&] { m_Unit->connected = false; },
        [] {},
        [&] { Cell(m_Velocity)->SetCurrentStatus(9, "", k220::UnitMmPerS); },
        [&] { Deliver(m_Velocity, {8}); },
        [&] { Deliver(m_Velocity, {5}); },
        [&] { Deliver(m_Velocity, {.status = 5, .type = 2, .valid = false}); },
    };
    // One band of 300 pixels per row, matching the default window size of 500 by 300; six rows
    // make a sheet 1800 high.
    QImage sheet(500, 300 * int(rows.size()), QImage::Format_RGB32);
    {
        // The inner scope ends this painter before the sheet is saved.
        QPainter sheetPainter(&sheet);
        for (size_t i = 0; i < rows.size(); ++i) {
            Reopen();
            rows[i]();
            MakeWindow({m_Velocity});
            const QImage grab = m_Window->grab().toImage();
            sheetPainter.drawImage(0, 300 * int(i), grab);
            const QImage picture = Picture();
            const GraphWnd_Static_Actual::ActualView view = m_Window->ReadActualView();
            if (view.kind == GraphWnd_Static_Actual::ActualView::kStateText) {
                // The text stands on the vertical centre, in the graph background.
                const Span text = DarkColumns(picture, 0, picture.height() / 2);
                // Also fails when nothing was drawn, since DarkColumns then returns -1. Together
                // with the next check it shows that the text is not cut off at either side.
                EXPECT_GT(text.first, 0);
                EXPECT_LT(text.last, picture.width() - 1);
                EXPECT_TRUE(DarkColumns(picture, picture.height() / 2 + 2, picture.height()).first < 0);
            } else {
                // The value text from the top of the layout, the time below the centre.
                const auto value = DarkColumns(picture, 0, picture.height() / 2);
                const auto time = DarkColumns(picture, picture.height() / 2 + 5, picture.height());
                EXPECT_GE(value.first, 0);
                EXPECT_GE(time.first, 0);
                // Compares the middle of the dark pixels with the middle of the picture: at a
                // width of 500 it may lie between 244 and 256. No limits are set here, so no
                // marker shifts the text.
                EXPECT_NEAR((value.first + value.last) / 2.0, picture.width() / 2.0, 6.0);
                EXPECT_NEAR((time.first + time.last) / 2.0, picture.width() / 2.0, 6.0);
            }
        }
    }
    graphwnd_test::SaveArtefact(sheet, QStringLiteral("graphs-actual-value.png"));
}

TEST_F(GraphWndActualTest, LayoutShrinksToTheSmallestFontsAndEmptyTextsDrawNothing) {
    // The image serves for measuring text, so its size does not matter; the rectangle passed to
    // ComputeValueLayout sets the available space.
    QImage image(10, 10, QImage::Format_RGB32);
    QPainter painter(&image);
    Dc dc(painter);
    using W = GraphWnd_Static_Actual;
    const W::ValueLayout roomy = W::ComputeValueLayout(
        &dc, QStringLiteral("2.50 mm/s"), QStringLiteral("01.03.2024 01:00:00"), RECT{0, 0, 2000, 1000});
    // With ample room the layout stays at its largest step, where the gap is half the time line's
    // height, cut to a whole number: a cy2 of 15 gives 7.
    EXPECT_EQ(roomy.n, 8);
    EXPECT_EQ(roomy.a, 3);
    EXPECT_EQ(roomy.gap, int(roomy.cy2 * 0.5));
    EXPECT_EQ(roomy.height, roomy.gap + roomy.cy1 + roomy.cy2);
    // The wider of the two lines counts. With cx1 100, marker 20 and gap 7 the value line needs
    // 134.
    EXPECT_EQ(roomy.width, std::max(roomy.cx2, roomy.cx1 + roomy.marker + 2 * roomy.gap));
    const W::ValueLayout tiny = W::ComputeValueLayout(&dc, QStringLiteral("2.50 mm/s"),
                                                      QStringLiteral("01.03.2024"), RECT{0, 0, 20, 20});
    // The texts cannot fit into 20 by 20, so the shrinking ends at 1 for both steps, and the gap
    // factor drops to 0.3.
    EXPECT_EQ(tiny.n, 1);
    EXPECT_EQ(tiny.a, 1);
    EXPECT_EQ(tiny.gap, int(tiny.cy2 * 0.3));
    // Empty texts must bring the marker and gap to zero as well, or the sums would not come out as
    // 0.
    const W::ValueLayout empty = W::ComputeValueLayout(&dc, QString(), QString(), RECT{0, 0, 20, 20});
    EXPECT_EQ(empty.height, 0);
    EXPECT_EQ(empty.width, 0);

    // A tiny window still draws with the smallest fonts.
    Deliver(m_Velocity, {5});
    MakeWindow({m_Velocity}, QRect(10, 10, 90, 70));
    const QImage picture = Picture();
    EXPECT_GE(DarkColumns(picture, 0, picture.height()).first, 0);
}

// Draws the same reading with and without limits, so differences in the value line come from the
// marker. There is no Reopen in between, as that would lose both delivered readings.
TEST_F(GraphWndActualTest, AlarmMarkerStandsLeftOfTheShiftedValue) {
    // The loose cell has no limits: no marker. The velocity cell's pack puts 2.5 in warning.
    CDataCell* cell = Cell(m_Velocity);
    std::vector<std::unique_ptr<LimitsPack>> packs;
    // The limits 1 and 10 split the range into three bands with levels 1, 2 and 4. The reading 2.5
    // lies between them, so level 2 applies, the one looked up below for its colour.
    packs.push_back(celltest::MakeLimitsPack(LIMIT_PACK_THRESHOLD, {1, 10}, {1, 2, 4}, cell->GetUnit(), 1));
    cell->AdoptLimitPacks(packs);
    ASSERT_TRUE(cell->InsertIntoDb());
    Deliver(m_Velocity, {5});
    Deliver(m_Loose, {5});
    SeverityRec warning;
    ASSERT_TRUE(m_Db->FindSeverityLevel(2, warning));

    MakeWindow({m_Loose});
    EXPECT_FALSE(m_Window->ReadActualView().hasMarker);
    const QImage plain = Picture();
    MakeWindow({m_Velocity});
    const GraphWnd_Static_Actual::ActualView view = m_Window->ReadActualView();
    ASSERT_TRUE(view.hasMarker);
    EXPECT_EQ(view.markerColor, COLORREF(warning.Color));
    const QImage marked = Picture();

    QImage scratch(10, 10, QImage::Format_RGB32);
    QPainter painter(&scratch);
    Dc dc(painter);
    const RECT rect{0, 0, marked.width(), marked.height()};
    const auto l = GraphWnd_Static_Actual::ComputeValueLayout(&dc, view.text, view.time, rect);
    // The value moves right by half the room the marker takes, which keeps marker and text centred
    // as a group. With marker 20 and gap 7 that is 34 / 2 = 17.
    const int shift = int((l.marker + 2 * l.gap) * 0.5);
    const int cx = rect.right / 2;
    const int top = rect.bottom / 2 - int(l.height * 0.5);
    const auto before = DarkColumns(plain, top, top + l.cy1);
    const auto after = DarkColumns(marked, top, top + l.cy1);
    ASSERT_GE(before.first, 0);
    // Compares right edges because the marker stands to the left and, if its colour is dark, would
    // count as the first column.
    EXPECT_EQ(after.last - before.last, shift);
    // The filled circle's centre in the level's colour.
    const int x = int((cx + shift) - l.cx1 * 0.5 - (l.marker * 0.5 + 2 * l.gap));
    const int y = int(top + l.cy1 * 0.5);
    EXPECT_EQ(marked.pixelColor(x, y), ColorFromRef(COLORREF(warning.Color)));
    // The same pixel without limits is background, so the colour found above comes from the
    // marker.
    EXPECT_EQ(plain.pixelColor(x, y), QColor(Qt::white));
}

TEST_F(GraphWndActualTest, TimerTickRedrawsAfterTheValueChanged) {
    Deliver(m_Velocity, {.status = 5, .main = 1});
    MakeWindow({m_Velocity});
    const QImage first = Picture();
    Deliver(m_Velocity, {.status = 5, .main = 77.7});
    // A delivered value alone must leave the picture as it is; the redraw belongs to the timer.
    EXPECT_EQ(Picture(), first);
    // Sends the tick directly instead of waiting for the timer. The picture is read right after,
    // so the redraw has to be complete when the call returns.
    m_Window->SendMessage(WM_TIMER, GraphWnd_Static_Actual::kRefreshTimer, 0);
    EXPECT_NE(Picture(), first);
    EXPECT_EQ(m_Window->ReadActualView().text, FormatValueText(77.7, 3) + " " + UnitToText(k220::UnitMmPerS));
}

TEST_F(GraphWndActualTest, WindowWithoutCellShowsOnlyTheBackground) {
    MakeWindow({});
    EXPECT_EQ(m_Window->GetCell(), nullptr);
    const QImage picture = Picture();
    ASSERT_FALSE(picture.isNull());
    // Samples each seventh pixel in both directions, which is enough to notice text or a frame
    // area without testing the whole picture.
    for (int y = 0; y < picture.height(); y += 7)
        for (int x = 0; x < picture.width(); x += 7)
            ASSERT_EQ(picture.pixelColor(x, y), QColor(Qt::white)) << x << "," << y;
    // A tick must also cope with the missing cell and leave the view at kNothing.
    m_Window->SendMessage(WM_TIMER, GraphWnd_Static_Actual::kRefreshTimer, 0);
    EXPECT_EQ(m_Window->ReadActualView().kind, GraphWnd_Static_Actual::ActualView::kNothing);
}

} // namespace
