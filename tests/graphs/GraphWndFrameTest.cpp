// The graph window's drawn frame and its image outputs, on a window whose PaintTo draws a known
// pattern and records where it was asked to draw: frame and close-box colours probed in grabs,
// the caption's shortening, the caption's mouse handling, the standard size, "Save As Image"
// into good and failing places, and "Print" on a PDF printer of a fixed page.
#include "graphs/base/GraphWnd.h"

#include "GraphTestPainter.h"
#include "GraphWndTestSupport.h"
#include "app/ModalDriver.h"
#include "controls/GraphStyleSet.h"
#include "core/texts/StrCommon.h"
#include "graphs/base/GraphClipboard.h"
#include "platform/KnownFolders.h"
#include "platform/ui/Dc.h"
#include "settings/UserGlobalSettings.h"
#include "support/ScopedFileSizeLimit.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include <unistd.h>

using namespace std::chrono_literals;
using platform::ui::RECT;

namespace {

// The two frame colours differ by 88 in red (133 against 221), far above the default tolerance of
// GraphWndFrameNear, so a probe cannot take one for the other.
const QColor kFocused(133, 182, 246);
const QColor kGraphWndFrameOther(221, 231, 245);
const QColor kCloseBox(199, 81, 81);
// What the window's PaintTo draws: a blue field with a yellow square at its centre.
const QColor kPatternField(0, 0, 200);
const QColor kPatternMark(255, 255, 0);

// Needs no data: the stages the worker runs return 1 at once, and PaintTo draws a pattern that
// scales with its target. What the tests see beyond that pattern comes from IGraphWnd itself.
class FrameWindow : public IGraphWnd {
public:
    FrameWindow() : IGraphWnd(nullptr, nullptr) {}

    QString title;
    QString subtitle;
    // One entry per PaintTo call, in call order. A test that counts them clears the list just
    // before the action it checks.
    std::vector<RECT> paintTargets;
    // The value of screenOutput at the moment of each PaintTo call. Saving and printing are
    // expected to draw with 0 and to have put back 1 when they return.
    std::vector<int> paintScreenOutputs;
    // DrawPainters waits here while held.
    std::atomic<bool> holdDraw{false};
    // Set before DrawPainters starts to wait, so a test that sees it true knows the worker is
    // inside the stage. It is atomic because the worker writes it while the test's thread polls
    // it.
    std::atomic<bool> drawing{false};

    void GetCaptionTexts(QString* t, QString* s) override {
        *t = title;
        *s = subtitle;
    }
    // The source rectangle, the text and the last argument are ignored; only the target decides
    // where the pattern lands. That lets a test work out the probe points from the size of the
    // output alone.
    bool PaintTo(platform::ui::Dc* dc, const RECT& target, const RECT&, QString&, int) override {
        paintTargets.push_back(target);
        paintScreenOutputs.push_back(screenOutput);
        QPainter& p = dc->Painter();
        const QRect field = target.ToQRect();
        p.fillRect(field, kPatternField);
        // The mark is a quarter of the field in each direction. For a field of 320 by 180 the
        // centre is (159, 89), so the mark starts at (119, 67) and covers 80 by 45 pixels.
        p.fillRect(QRect(field.center() - QPoint(field.width() / 8, field.height() / 8),
                         QSize(field.width() / 4, field.height() / 4)),
                   kPatternMark);
        return true;
    }

protected:
    int LoadGraphData() override { return 1; }
    int PrepareGraphData() override { return 1; }
    int AssignPainterData() override { return 1; }
    // The wait looks only at holdDraw, not at an abort request. Whoever sets holdDraw must clear
    // it again from another thread before anything waits for the worker, or both stand still.
    int DrawPainters() override {
        drawing = true;
        while (holdDraw)
            std::this_thread::sleep_for(100us);
        drawing = false;
        return 1;
    }
};

// The tolerance applies to each channel separately and is inclusive: with 8, a red of 141 still
// matches 133 and 142 does not.
bool GraphWndFrameNear(const QColor& a, const QColor& b, int tolerance = 8) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// Whether any pixel of the rectangle is far from the colour.
bool AnyInkOtherThan(const QImage& image, const QRect& area, const QColor& background) {
    // QRect's bottom() and right() are the last row and column inside it, hence the inclusive
    // loops. An empty rectangle has no pixels to visit and gives false. The tolerance of 40 lets
    // slight shading pass as background.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (!GraphWndFrameNear(image.pixelColor(x, y), background, 40))
                return true;
    return false;
}

// For looking at by eye only. The results of mkpath and save are not checked, so a picture that
// cannot be written does not fail the test.
void GraphWndFrameSaveArtefact(const QImage& image, const char* name) {
    QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
    image.save(QStringLiteral(ORVEX_ARTEFACT_DIR "/") + QString::fromLatin1(name));
}

class GraphWndFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A copy of the whole global settings, put back in TearDown, because tests here change the
        // standard size and the flag that asks for it.
        m_settings = g_UserGlobalSettings;
        // The fonts of the title band that saved and printed pictures carry.
        if (g_GraphStyleSet.fntAxis.IsNull())
            g_GraphStyleSet.Load();
        top.resize(900, 700);
        // A sibling that can take the focus away from the graph window. It lies in the lower right
        // corner, clear of the window's starting place.
        other = new QLineEdit(&top);
        other->setGeometry(800, 650, 90, 30);
        window = new FrameWindow;
        // Qt clears a QPointer when its widget is deleted, so TearDown can tell whether the window
        // still exists and can check that it is really gone at the end.
        guard = window;
        window->Create(&top, RECT{20, 20, 340, 240}, platform::ui::WS_CHILD | platform::ui::WS_VISIBLE, 100);
        top.show();
        top.activateWindow();
        // Qt gives a widget the keyboard focus only inside the active window, so every test that
        // depends on the focus needs this wait.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&top));
    }
    void TearDown() override {
        // Lets go a worker that a test which ended early left waiting in DrawPainters; destroying
        // the window could otherwise wait for it forever.
        window->holdDraw = false;
        if (guard)
            window->DestroyWindow();
        // No event loop runs between the test's end and this point, so a deletion put off with
        // deleteLater has to be carried out by hand before the guard is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(guard.isNull());
        g_UserGlobalSettings = m_settings;
    }
    // The window made so its client area has the size.
    void SetClientSize(int cx, int cy) {
        // The client origin already holds the left border and, above, the caption. Only the right
        // and the bottom border are still to be added, one border width each.
        const QPoint origin = window->GetClientOrigin();
        const int b = window->GetBorderWidth();
        window->resize(cx + origin.x() + b, cy + origin.y() + b);
        // An ASSERT in a helper leaves only the helper. The test goes on after it, though it is
        // already marked as failed.
        ASSERT_EQ(window->GetClientRect().right, cx);
        ASSERT_EQ(window->GetClientRect().bottom, cy);
    }
    // Format_RGB32 has no alpha channel, so pixel values from different grabs can be compared
    // directly.
    QImage Grab() { return window->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    QPoint CloseBoxCentre() { return window->GetCloseBoxRect().center(); }

    QWidget top;
    QLineEdit* other = nullptr;
    FrameWindow* window = nullptr;
    QPointer<QWidget> guard;
    cUserGlobalSettings m_settings;
};

// Grabs the window once with the focus and once without, and probes the same spots in both. The
// close box must keep its colour while the frame around it changes.
TEST_F(GraphWndFrameTest, FrameColoursFollowTheFocusAndTheCloseBoxIsDrawnOverAnEmptyCaption) {
    const int b = window->GetBorderWidth();
    const QRect box = window->GetCloseBoxRect();
    const QRect text = window->GetCaptionTextRect();
    ASSERT_GT(b, 1);
    ASSERT_EQ(box.width(), IGraphWnd::kCloseBoxWidth);
    // right() is the last column inside the box, so the box ends directly against the right
    // border. In the same way its bottom ends one border width above the client area.
    ASSERT_EQ(box.right(), window->width() - b - 1);
    ASSERT_EQ(box.top(), 0);
    ASSERT_EQ(box.bottom(), window->GetClientOrigin().y() - b - 1);

    window->setFocus();
    ASSERT_TRUE(window->HasFocus());
    const QImage focused = Grab();
    // Border (inside its outline), the caption band left of the close box, the bottom border.
    for (const QPoint p : {QPoint(b / 2 + 1, window->height() / 2), QPoint(box.left() - 10, box.center().y()),
                           QPoint(window->width() / 2, window->height() - b / 2 - 1)})
        EXPECT_TRUE(GraphWndFrameNear(focused.pixelColor(p), kFocused)) << p.x() << "," << p.y();
    // The box inside its outline, away from the cross; the cross through the centre.
    EXPECT_TRUE(GraphWndFrameNear(focused.pixelColor(box.left() + 3, box.top() + 3), kCloseBox));
    EXPECT_TRUE(GraphWndFrameNear(focused.pixelColor(box.right() - 3, box.bottom() - 3), kCloseBox));
    // Rounds towards the lower right for an even size. With a left of 10 and a right of 29 it
    // gives 20, where QRect::center() would give 19.
    const QPoint c((box.left() + box.right() + 1) / 2, (box.top() + box.bottom() + 1) / 2);
    // The wide tolerance of 60 asks for a pixel clearly of the cross, not just a slightly blended
    // shade of the box.
    EXPECT_FALSE(GraphWndFrameNear(focused.pixelColor(c), kCloseBox, 60));
    // No caption text: the text rectangle holds only the frame colour.
    EXPECT_FALSE(
        AnyInkOtherThan(focused, text.intersected(QRect(0, 0, box.left(), window->height())), kFocused));
    // The client area is not the frame's.
    const QPoint inside = window->ClientToWidget(QPoint(10, 10));
    EXPECT_FALSE(GraphWndFrameNear(focused.pixelColor(inside), kFocused, 30));

    // The focus has to go to a widget of the same top window, and the events are processed so that
    // the graph window has learnt of the loss before the second grab.
    other->setFocus();
    QCoreApplication::processEvents();
    ASSERT_FALSE(window->HasFocus());
    const QImage unfocused = Grab();
    EXPECT_TRUE(
        GraphWndFrameNear(unfocused.pixelColor(b / 2 + 1, window->height() / 2), kGraphWndFrameOther));
    EXPECT_TRUE(
        GraphWndFrameNear(unfocused.pixelColor(box.left() - 10, box.center().y()), kGraphWndFrameOther));
    EXPECT_TRUE(GraphWndFrameNear(unfocused.pixelColor(box.left() + 3, box.top() + 3), kCloseBox));

    // Both grabs side by side with a white gap of 10 pixels between them.
    QImage both(focused.width() * 2 + 10, focused.height(), QImage::Format_RGB32);
    both.fill(Qt::white);
    QPainter painter(&both);
    painter.drawImage(0, 0, focused);
    painter.drawImage(focused.width() + 10, 0, unfocused);
    painter.end();
    GraphWndFrameSaveArtefact(both, "graphs-window-frame-empty-caption.png");
}

// Checks FitCaptionText as a plain function first, with real font widths, and then the drawn
// caption of a window too small for its title.
TEST_F(GraphWndFrameTest, CaptionTextIsShortenedFromTheFrontOfTheTitle) {
    const QFontMetrics metrics(window->GetCaptionFont());
    const auto measure = [&metrics](const QString& t) { return metrics.horizontalAdvance(t); };
    const QString title = QStringLiteral("Pump 4 / Motor drive end / Velocity spectrum");
    const QString subtitle = QStringLiteral("12.03.2026 10:15");
    const QString both = title + QStringLiteral("     ") + subtitle;
    // Three widths that select the three outcomes: room for the title, five spaces and the
    // subtitle; room for the title alone; and room for "..." with the last 12 characters of the
    // title, "ity spectrum".
    const int wide = measure(both) + 10;
    const int titleOnly = measure(title) + 2;
    const int narrow = measure(QStringLiteral("...") + title.right(12));

    struct Case {
        const char* what;
        QString user;
        int width;
        QString expected; // null: "..." and the longest fitting end of the title
    };
    // The order of preference the cases pin down: a user caption that fits wins; one that is too
    // wide is dropped whole, not shortened; then comes title with subtitle, then the title alone,
    // then the title's end behind "...".
    const Case cases[] = {
        {"title and subtitle fit", {}, wide, both},
        {"the title alone fits", {}, titleOnly, title},
        {"the title is shortened", {}, narrow, QString()},
        {"too small for four characters", {}, measure(QStringLiteral("...")) + 1, QStringLiteral("...")},
        {"a user caption that fits", QStringLiteral("My graph"), titleOnly, QStringLiteral("My graph")},
        {"a user caption too wide shows the title", QString(400, QLatin1Char('W')), titleOnly, title},
        {"a user caption too wide, title shortened", QString(400, QLatin1Char('W')), narrow, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString shown = IGraphWnd::FitCaptionText(title, subtitle, c.user, c.width, measure);
        // isNull() and not isEmpty(): a default QString marks the cases whose exact text depends
        // on the font and is checked by its properties below.
        if (!c.expected.isNull()) {
            EXPECT_EQ(shown, c.expected);
            continue;
        }
        ASSERT_TRUE(shown.startsWith(QStringLiteral("...")));
        EXPECT_TRUE(title.endsWith(shown.mid(3)));
        EXPECT_LE(measure(shown), c.width);
        // One character more would not fit.
        EXPECT_GT(measure(QStringLiteral("...") + title.right(shown.size() - 2)), c.width);
    }
    // Without a title nothing is shown, not even a subtitle that would have plenty of room.
    EXPECT_EQ(IGraphWnd::FitCaptionText({}, {}, {}, 10, measure), QString());
    EXPECT_EQ(IGraphWnd::FitCaptionText({}, subtitle, {}, 1000, measure), QString());

    // Drawn: ink in the text rectangle, none in the caption band between it and the close box.
    window->titleText = QString(60, QLatin1Char('M')) + QStringLiteral(" end");
    window->resize(260, 200);
    const QImage image = Grab();
    const QRect text = window->GetCaptionTextRect();
    const QRect box = window->GetCloseBoxRect();
    // Nothing here sets the focus, so the expected frame colour is taken from the state the window
    // is in.
    const QColor frame = window->HasFocus() ? kFocused : kGraphWndFrameOther;
    EXPECT_TRUE(AnyInkOtherThan(image, text, frame));
    // A strip 4 pixels high that starts two columns right of the text rectangle and ends at column
    // box.left() - 2, so the outline of the close box is not taken for text.
    EXPECT_FALSE(
        AnyInkOtherThan(image, QRect(text.right() + 2, text.top(), box.left() - text.right() - 3, 4), frame));
}

// The click must ask the worker to stop, wait until it has left DrawPainters and only then return,
// with the window handle gone and the thread joined.
TEST_F(GraphWndFrameTest, AClickOnTheCloseBoxClosesWhileTheWorkerDraws) {
    // The first run goes through with holdDraw still false. The hold is set only when the worker
    // is idle, so it is the run requested next that gets stuck.
    window->StartGraph();
    window->WaitUntilIdle();
    window->holdDraw = true;
    window->RequestUpdate(4);
    // Without this wait the click could come before the worker has entered DrawPainters, and the
    // test would not cover a close during a draw.
    while (!window->drawing)
        std::this_thread::sleep_for(100us);
    // The click keeps the test's thread busy until the worker is done, so another thread must open
    // the hold. It waits for the abort request and then 5 ms more, so that the close is already
    // waiting when the draw ends.
    std::thread release([this] {
        while (!window->abortRequested)
            std::this_thread::sleep_for(100us);
        std::this_thread::sleep_for(5ms);
        window->holdDraw = false;
    });
    QTest::mouseClick(window, Qt::LeftButton, {}, CloseBoxCentre());
    release.join();
    // The window object can still be read here although it is closed, since its deletion is
    // deferred until TearDown sends the DeferredDelete events.
    EXPECT_FALSE(window->GetSafeHwnd());
    EXPECT_FALSE(window->workerThread.joinable());
    EXPECT_FALSE(window->isVisible());
}

TEST_F(GraphWndFrameTest, TheCaptionDragsTheWindowAndTheBorderResizesIt) {
    const int b = window->GetBorderWidth();
    const QRect start = window->geometry();
    const QPoint caption(60, window->GetCaptionBandRect().center().y());
    // Puts the sibling on top first, so the check after the press can only succeed if the press
    // itself raised the window.
    other->raise();
    QTest::mousePress(window, Qt::LeftButton, {}, caption);
    // Brought to the top of its siblings, with the focus.
    EXPECT_EQ(top.findChildren<QWidget*>(Qt::FindDirectChildrenOnly).last(), window);
    EXPECT_TRUE(window->HasFocus());
    QTest::mouseMove(window, caption + QPoint(35, 25));
    // The position is relative to the window, which has moved by now, so on the screen this point
    // lies a further (35, 25) away. The geometry must come from the move alone and not change on
    // the release.
    QTest::mouseRelease(window, Qt::LeftButton, {}, caption + QPoint(35, 25));
    EXPECT_EQ(window->geometry(), start.translated(35, 25));

    const QRect moved = window->geometry();
    // A point in the middle of the right border at half height, well away from the corners, where
    // a drag would change the height too.
    const QPoint rightEdge(window->width() - b / 2 - 1, window->height() / 2);
    QTest::mousePress(window, Qt::LeftButton, {}, rightEdge);
    EXPECT_EQ(window->cursor().shape(), Qt::SizeHorCursor);
    QTest::mouseMove(window, rightEdge + QPoint(40, 0));
    QTest::mouseRelease(window, Qt::LeftButton, {}, rightEdge + QPoint(40, 0));
    // Only the right edge follows the mouse; the left, top and bottom edges stay.
    EXPECT_EQ(window->geometry(), moved.adjusted(0, 0, 40, 0));

    // The bottom-left corner: never below the smallest size.
    const QRect sized = window->geometry();
    const QPoint corner(b / 2, window->height() - b / 2 - 1);
    QTest::mousePress(window, Qt::LeftButton, {}, corner);
    // Drags the left edge 400 to the right and the bottom edge 400 up, more than the window has in
    // either direction, so both smallest sizes take effect.
    QTest::mouseMove(window, corner + QPoint(400, -400));
    QTest::mouseRelease(window, Qt::LeftButton, {}, corner + QPoint(400, -400));
    // The right and top edges stay fixed while the size is limited. right() is the last column
    // inside, so with right() at 414 the new left edge is 415 minus the smallest width.
    EXPECT_EQ(window->geometry(), QRect(sized.right() + 1 - IGraphWnd::kMinTrackWidth, sized.top(),
                                        IGraphWnd::kMinTrackWidth, IGraphWnd::kMinTrackHeight));

    // A double click on the caption fills the parent and a second one puts it back.
    const QRect normal = window->geometry();
    QTest::mouseDClick(window, Qt::LeftButton, {}, QPoint(30, 4));
    EXPECT_TRUE(window->IsMaximizedInPage());
    EXPECT_EQ(window->geometry(), top.rect());
    QTest::mouseDClick(window, Qt::LeftButton, {}, QPoint(30, b + 4));
    EXPECT_FALSE(window->IsMaximizedInPage());
    EXPECT_EQ(window->geometry(), normal);
}

// The size dialog: types the width and height, ticks "Dont ask again" when asked, and presses
// OK, answering the message box that may follow.
std::function<void(QWidget*)> AnswerSize(int width, int height, bool dontAsk, bool* shown,
                                         modaltest::BoxSeen* box = nullptr) {
    // Everything is captured by value, the pointers included, because the function runs later,
    // when the dialog is up. What shown and box point to must live until then.
    return [=](QWidget* modal) {
        *shown = true;
        const auto type = [modal](int id, int value) {
            auto* edit = modaltest::Item<QLineEdit>(modal, id);
            edit->selectAll();
            edit->setText(QString::number(value));
        };
        type(2208, width);
        type(2209, height);
        // The check box may be missing and is then skipped, while both edits and the OK button are
        // used without a test and have to exist.
        if (auto* check = modaltest::Item<QCheckBox>(modal, 2210))
            check->setChecked(dontAsk);
        // Has to be arranged before OK is pressed: the message box opens inside click(), which
        // does not return until the box has been answered.
        if (box)
            modaltest::AnswerNextBox(*box, modal);
        modaltest::Item<QPushButton>(modal, 1)->click();
    };
}

// Goes through three right clicks: an entry that is refused, one that is accepted together with
// "Dont ask again", and one that no longer asks.
TEST_F(GraphWndFrameTest, RightClickOnTheCaptionSetsTheStandardSize) {
    cUserGlobalSettings& s = g_UserGlobalSettings;
    s.ShowGrpReszWndDlg = 1;
    s.GrpReszWndWidth = 800;
    s.GrpReszWndHeight = 600;
    const QPoint caption(60, 5);
    const QSize before = window->size();

    bool dialogShown = false;
    modaltest::BoxSeen box;
    // Arranged before the click, since the modal dialog runs inside it. A width of 99 is refused
    // while 100 is accepted further down, so this pair marks the limit.
    modaltest::WhenModal(AnswerSize(99, 300, false, &dialogShown, &box));
    QTest::mouseClick(window, Qt::RightButton, {}, caption);
    EXPECT_TRUE(dialogShown);
    EXPECT_TRUE(box.shown);
    EXPECT_EQ(box.text, QStringLiteral("Too small"));
    EXPECT_EQ(box.caption, g_strCommon.Warning);
    // A refused entry leaves everything as it was: the window's size, the stored size and the flag
    // that asks.
    EXPECT_EQ(window->size(), before);
    EXPECT_EQ(s.GrpReszWndWidth, 800);
    EXPECT_EQ(s.ShowGrpReszWndDlg, 1);

    dialogShown = false;
    modaltest::WhenModal(AnswerSize(100, 100, true, &dialogShown));
    QTest::mouseClick(window, Qt::RightButton, {}, caption);
    EXPECT_TRUE(dialogShown);
    // Stored as entered; the window keeps its smallest width.
    EXPECT_EQ(s.GrpReszWndWidth, 100);
    EXPECT_EQ(s.GrpReszWndHeight, 100);
    EXPECT_EQ(s.ShowGrpReszWndDlg, 0);
    // The width of 100 is raised to the window's smallest width, while the height of 100 is kept
    // as entered.
    EXPECT_EQ(window->size(), QSize(IGraphWnd::kMinTrackWidth, 100));

    // Not asked again: the stored size at once.
    s.GrpReszWndWidth = 420;
    s.GrpReszWndHeight = 310;
    // No answer is arranged for this click, as no dialog may open.
    QTest::mouseClick(window, Qt::RightButton, {}, caption);
    EXPECT_EQ(window->size(), QSize(420, 310));
}

// Answers the save dialog with a path (an empty one cancels), recording the proposed name and
// what a message box after it shows.
void AnswerSaveDialog(const QString& path, QString* proposed, modaltest::BoxSeen* box = nullptr,
                      QString* startFolder = nullptr) {
    // The box of the case before may still be closing when this dialog comes.
    modaltest::WhenModalOf<QFileDialog>([=](QFileDialog* files) {
        // "fileNameEdit" is the object name of the name field in Qt's own file dialog. Without
        // that field nothing is recorded or answered.
        auto* edit = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!edit)
            return;
        *proposed = edit->text();
        // The canonical path has symbolic links resolved, so it can be compared with the canonical
        // path of an expected folder.
        if (startFolder)
            *startFolder = files->directory().canonicalPath();
        if (path.isEmpty()) {
            files->reject();
            return;
        }
        // Arranged before done(), because the box appears once the dialog has closed and the
        // saving has gone wrong.
        if (box)
            modaltest::AnswerNextBox(*box, files);
        // Typed, and OK without the dialog's own checks, which would keep it open on a folder
        // that cannot be written.
        edit->setText(path);
        // done() is protected in QFileDialog but public in QDialog, hence the cast. The checks on
        // the typed name sit in accept(), which is not called here.
        static_cast<QDialog*>(files)->done(QDialog::Accepted);
    });
}

TEST_F(GraphWndFrameTest, SaveAsImageProposesTheTitleAndWritesTheClientArea) {
    SetClientSize(320, 180);
    // 151 characters with a backslash. The name expected below is an underscore followed by the
    // last 100 of them, 69 "a", the separator and 30 "b", with the backslash turned into an
    // underscore.
    window->title = QString(120, QLatin1Char('a')) + QStringLiteral("\\") + QString(30, QLatin1Char('b'));
    QString proposed;
    AnswerSaveDialog(QString(), &proposed);
    // Cancelling the dialog is not a failure: the result is true, and false is kept for a write
    // that went wrong.
    EXPECT_TRUE(window->SaveImageAs());
    EXPECT_EQ(proposed, QLatin1Char('_') + QString(69, QLatin1Char('a')) + QLatin1Char('_') +
                            QString(30, QLatin1Char('b')));

    testsupport::TempFolder folder;
    const QString path = folder.file(QStringLiteral("graph.png"));
    window->paintScreenOutputs.clear();
    AnswerSaveDialog(path, &proposed);
    EXPECT_TRUE(window->SaveImageAs());
    const QImage saved(path);
    ASSERT_FALSE(saved.isNull());
    // The caption's title in a band above the client area, as the clipboard copy has it.
    const int band = GraphPictureTitleBand(GraphPictureTitle(*window), &g_GraphStyleSet.fntAxis);
    ASSERT_GT(band, 8);
    EXPECT_EQ(saved.size(), QSize(320, 180 + band));
    // Counts the pixels in the band that differ from the background. An empty band of the right
    // height would pass the size check, but not this one.
    int ink = 0;
    for (int y = 0; y < band; ++y)
        for (int x = 0; x < 320; ++x)
            ink += saved.pixel(x, y) != platform::ui::ColorFromRef(g_GraphStyleSet.clrBackground).rgb();
    EXPECT_GT(ink, 20) << "the title's text in the band";
    // The title, wider than the picture, is not cut at the picture's edges.
    const QColor background = platform::ui::ColorFromRef(g_GraphStyleSet.clrBackground);
    // The first two and the last two columns of the band must be plain background, which shows
    // that the text begins and ends inside the picture.
    EXPECT_FALSE(AnyInkOtherThan(saved, QRect(0, 0, 2, band), background));
    EXPECT_FALSE(AnyInkOtherThan(saved, QRect(318, 0, 2, band), background));
    GraphWndFrameSaveArtefact(saved, "graphs-frame-save-as-image-long-title.png");
    EXPECT_TRUE(GraphWndFrameNear(saved.pixelColor(5, band + 5), kPatternField));
    // Seen from the top of the client area, (160, 90) lies in the yellow mark, which covers
    // columns 119 to 198 and rows 67 to 111. Only the band is added to the row.
    EXPECT_TRUE(GraphWndFrameNear(saved.pixelColor(160, band + 90), kPatternMark));
    // Exactly one drawing, made with screenOutput at 0; the line after it checks that the value is
    // back at 1.
    EXPECT_EQ(window->paintScreenOutputs, std::vector<int>{0});
    EXPECT_EQ(window->screenOutput, 1);
}

// Both cases must end the same way: the result is false, an error box names the path, and no file
// is left behind.
TEST_F(GraphWndFrameTest, SaveAsImageReportsAFailedWrite) {
    testsupport::TempFolder folder;
    // Root writes into any read-only folder of its own, so there the "folder" is a plain file,
    // under which no file can be made either. (The file dialog would stall listing /proc.)
    const QString readOnly = folder.file(QStringLiteral("ro"));
    if (geteuid() != 0) {
        QDir(folder.path()).mkdir(QStringLiteral("ro"));
        // The owner may read and enter the folder but not write in it, so the dialog can still
        // deal with it while creating the file fails.
        QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    } else {
        ASSERT_TRUE(testsupport::WriteBytes(readOnly, "not a folder"));
    }
    struct Case {
        const char* what;
        QString path;
        bool fullDisk;
    };
    const Case cases[] = {
        {"a read-only folder", readOnly + QStringLiteral("/graph.png"), false},
        {"a full disk", folder.file(QStringLiteral("full.png")), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QString proposed;
        modaltest::BoxSeen box;
        AnswerSaveDialog(c.path, &proposed, &box);
        // Starts as true, so the false expected below can only have come from SaveImageAs.
        bool result = true;
        {
            // Held in an optional so that only the full-disk case sets the limit. The inner block
            // ends it right after the save, before the expectations run and the test may have to
            // write output of its own.
            std::optional<testsupport::ScopedFileSizeLimit> limit;
            if (c.fullDisk)
                limit.emplace(0);
            result = window->SaveImageAs();
        }
        EXPECT_FALSE(result);
        EXPECT_TRUE(box.shown);
        EXPECT_EQ(box.text, c.path);
        EXPECT_EQ(box.caption, g_strCommon.Error);
        EXPECT_FALSE(QFileInfo::exists(c.path));
    }
}

// A PDF printer of a fixed page and resolution, so no dialog runs.
QPrinter* g_testPrinter = nullptr;
// A plain function cannot capture the test's printer, so the pointer goes through g_testPrinter.
// It refers to a local of the loop below and is set anew in each round.
QPrinter* TestPrinter(QWidget*) {
    return g_testPrinter;
}

TEST_F(GraphWndFrameTest, PrintFillsThePageWidthKeepingTheProportions) {
    testsupport::TempFolder folder;
    struct Case {
        const char* what;
        int dpi;
        QPageSize page;
        RECT expected;
    };
    // 496 points at 720 dpi are 4960 pixels; A4 at 72 dpi is 595.
    const Case cases[] = {
        {"a page wider than the window", 720,
         QPageSize(QSize(496, 702), QStringLiteral("wide"), QPageSize::ExactMatch), RECT{0, 0, 4960, 2480}},
        {"a page narrower than the window", 72, QPageSize(QPageSize::A4), RECT{0, 0, 595, 297}},
    };
    // Twice as wide as high, so the expected height is half the page width: 4960 gives 2480, and
    // 595 gives 297 with the half pixel dropped.
    SetClientSize(1000, 500);
    window->title = QStringLiteral("Printed title");
    IGraphWnd::SetPrinterProvider(&TestPrinter);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setResolution(c.dpi);
        printer.setPageSize(c.page);
        // With the full page the coordinates start at the paper's corner and no margins are taken
        // off, so the expected target can start at 0 and span the whole width.
        printer.setFullPage(true);
        const QString path = folder.file(QString::number(c.dpi) + QStringLiteral(".pdf"));
        printer.setOutputFileName(path);
        g_testPrinter = &printer;
        window->paintTargets.clear();
        window->paintScreenOutputs.clear();
        EXPECT_EQ(window->PrintGraph(), 1);
        ASSERT_EQ(window->paintTargets.size(), 1u);
        const RECT& target = window->paintTargets[0];
        EXPECT_EQ(target.left, c.expected.left);
        EXPECT_EQ(target.top, c.expected.top);
        EXPECT_EQ(target.right, c.expected.right);
        EXPECT_EQ(target.bottom, c.expected.bottom);
        EXPECT_EQ(window->paintScreenOutputs, std::vector<int>{0});
        EXPECT_EQ(window->screenOutput, 1);
        EXPECT_EQ(printer.docName(), g_strCommon.Graph);
        EXPECT_TRUE(testsupport::ReadBytes(path).startsWith("%PDF"));
        // The caption's title printed above the graph.
        QProcess text;
        // The external program pdftotext must be installed. Given "-" as output it writes the text
        // to standard output, where it is read back.
        text.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
        ASSERT_TRUE(text.waitForFinished(10000));
        EXPECT_TRUE(
            QString::fromUtf8(text.readAllStandardOutput()).contains(QStringLiteral("Printed title")));
    }
    // Without a printer nothing is drawn.
    g_testPrinter = nullptr;
    window->paintTargets.clear();
    // The result is 1 without a printer as well, so only the empty list of targets shows that
    // nothing was drawn.
    EXPECT_EQ(window->PrintGraph(), 1);
    EXPECT_TRUE(window->paintTargets.empty());
    // Removes the provider so that windows of later tests do not get the one from here.
    IGraphWnd::SetPrinterProvider(nullptr);
}

// "Save As Image" as the window's menu sends it: the dialog starts in the user's documents, never
// in the working folder, and the next one in the folder chosen last.
TEST_F(GraphWndFrameTest, SaveAsImageStartsInTheDocumentsThenInTheFolderChosenLast) {
    // Sends the command as a message, so the window's command handling is covered too and not only
    // SaveImageAs.
    const auto Command = [this](uint32_t id) {
        platform::ui::SendMsg(window->GetSafeHwnd(), platform::ui::WM_COMMAND,
                              platform::ui::MAKEWPARAM(int(id), 0), 0);
    };
    SetClientSize(320, 180);
    window->title = QStringLiteral("Pump DE H\\Envelope spectrum");
    const QString documents = platform::GetDocumentsLocation();
    // The folder may not exist on the machine that runs the tests, and canonicalPath() of a
    // missing folder is empty, which would spoil the comparison.
    ASSERT_TRUE(QDir().mkpath(documents));
    testsupport::TempFolder folder;
    QString proposed, started;
    AnswerSaveDialog(folder.file(QStringLiteral("first.png")), &proposed, nullptr, &started);
    Command(IGraphWnd::ID_SAVE_AS_IMAGE);
    EXPECT_EQ(started, QDir(documents).canonicalPath());
    EXPECT_TRUE(QFileInfo::exists(folder.file(QStringLiteral("first.png"))));
    AnswerSaveDialog(folder.file(QStringLiteral("second.png")), &proposed, nullptr, &started);
    Command(IGraphWnd::ID_SAVE_AS_IMAGE);
    // The first save went into the temporary folder, so the second dialog must open there and no
    // longer in the documents.
    EXPECT_EQ(started, QDir(folder.path()).canonicalPath());
    EXPECT_TRUE(QFileInfo::exists(folder.file(QStringLiteral("second.png"))));
}

// The shared test window with the base's image outputs, drawing its painters through
// RenderToDC into the target, and noting whether the worker was busy meanwhile.
class RenderingWindow : public graphwnd_test::TestGraphWnd {
public:
    using TestGraphWnd::TestGraphWnd;
    // Goes past the override in TestGraphWnd straight to the base, so the real dialog and the real
    // writing run.
    bool SaveImageAs() override { return IGraphWnd::SaveImageAs(); }
    bool PaintTo(platform::ui::Dc* dc, const RECT& target, const RECT&, QString&, int) override {
        // Once true it stays true, so one drawing during the worker's run is enough to be noticed
        // afterwards.
        paintedWhileBusy = paintedWhileBusy || pendingLevel > 1;
        const RECT client = GetClientRect();
        for (IGraph* painter : painters) {
            // The painter's geometry is relative to the whole window. Taking off the client origin
            // makes it relative to the client area, which the target stands for.
            const QRect r = painter->geometry().translated(-GetClientOrigin());
            // Each edge is scaled, not the size, so neighbouring painters still share their edge
            // after rounding. Multiplying first keeps the integer division exact enough: in a
            // client area 300 wide and a target 600 wide from 0, a painter at 10 with width 100
            // spans 20 to 220.
            const RECT scaled{target.left + r.left() * target.Width() / client.Width(),
                              target.top + r.top() * target.Height() / client.Height(),
                              target.left + (r.left() + r.width()) * target.Width() / client.Width(),
                              target.top + (r.top() + r.height()) * target.Height() / client.Height()};
            painter->RenderToDC(dc, &scaled);
        }
        return true;
    }
    bool paintedWhileBusy = false;
};

// A shown page with one RenderingWindow that has completed its first run when the constructor
// returns, so a test can use the painter and its image at once.
struct FramedPainterWindow {
    FramedPainterWindow() {
        fixture.page->show();
        fixture.page->activateWindow();
        (void)QTest::qWaitForWindowActive(fixture.page.get());
        window = new RenderingWindow(nullptr, nullptr, fixture.log);
        // Set before the graph is started, so that the window gets test painters. Painter() relies
        // on this when it casts without a check.
        window->painterFactory = [](graphwnd_test::TestGraphWnd* owner, int i) {
            return new graph_test::CGraphTestPainter(owner, i);
        };
        window->Create(fixture.page.get(), RECT{30, 30, 330, 230},
                       platform::ui::WS_CHILD | platform::ui::WS_VISIBLE, 1000);
        fixture.page->windows.push_back(window);
        window->StartGraph();
        window->WaitUntilIdle();
    }
    graph_test::CGraphTestPainter* Painter() {
        return static_cast<graph_test::CGraphTestPainter*>(window->painters.at(0));
    }
    // Takes the painter's lock, since the worker may be changing the image. copy() makes a deep
    // copy, so the result stays valid and unchanged after the lock is released.
    QImage DisplayImage() {
        QMutexLocker guard(&Painter()->GetLock());
        return Painter()->GetDisplayImage().GetBitmap().copy();
    }
    graphwnd_test::PageFixture fixture;
    RenderingWindow* window = nullptr;
};

TEST(GraphWndFramePainter, TheFramedWindowShowsItsPainterInsideTheFrame) {
    FramedPainterWindow f;
    RenderingWindow* window = f.window;
    window->captionTitle = QStringLiteral("Pump 4 / Motor drive end");
    window->RefreshCaption();
    // The grabs below show what the painter has put on the screen, so at least one paint must have
    // happened first.
    ASSERT_TRUE(graphwnd_test::SpinUntil([&] { return f.Painter()->paints > 0; }));
    const RECT client = window->GetClientRect();
    const QRect pattern = graph_test::CGraphTestPainter::PatternRect(RECT{0, 0, client.right, client.bottom});

    // The focus goes to the painter, a child, and the window around it must still count as focused
    // and draw its frame that way.
    f.Painter()->setFocus();
    ASSERT_TRUE(graphwnd_test::SpinUntil([&] { return window->HasFocus(); }));
    const QImage focused = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    f.fixture.page->setFocus();
    ASSERT_TRUE(graphwnd_test::SpinUntil([&] { return !window->HasFocus(); }));
    const QImage unfocused = window->grab().toImage().convertToFormat(QImage::Format_RGB32);

    const int b = window->GetBorderWidth();
    const QPoint middle = window->ClientToWidget(pattern.center());
    const QPoint beside = window->ClientToWidget(QPoint(pattern.left() - 5, pattern.center().y()));
    // The same probes run on both grabs with only the frame colour changing, so the focus may
    // alter neither the close box nor the painter's picture.
    for (const auto& [image, frame] :
         {std::pair{focused, kFocused}, std::pair{unfocused, kGraphWndFrameOther}}) {
        EXPECT_TRUE(GraphWndFrameNear(image.pixelColor(b / 2 + 1, window->height() / 2), frame));
        EXPECT_TRUE(GraphWndFrameNear(image.pixelColor(window->GetCloseBoxRect().topLeft() + QPoint(3, 3)),
                                      kCloseBox));
        // Compared exactly and without tolerance, unlike the frame: on the screen the pattern is
        // shown pixel for pixel.
        EXPECT_EQ(image.pixel(middle), graph_test::kPatternBlue);
        EXPECT_TRUE(GraphWndFrameNear(image.pixelColor(beside), Qt::white));
        EXPECT_TRUE(AnyInkOtherThan(image, window->GetCaptionTextRect(), frame));
    }
    QImage both(focused.width() * 2 + 10, focused.height(), QImage::Format_RGB32);
    both.fill(Qt::white);
    QPainter painter(&both);
    painter.drawImage(0, 0, focused);
    painter.drawImage(focused.width() + 10, 0, unfocused);
    painter.end();
    GraphWndFrameSaveArtefact(both, "graphs-window-frame.png");
}

// Opens the painter's held Draw once the GUI thread asks the worker to abort (or after 2 s).
class ReleaseDrawOnAbort {
public:
    // The wait has to run on its own thread, since the calling thread goes on into SaveImageAs and
    // stays there until the draw ends. Window and painter are held by reference and must outlive
    // this object.
    ReleaseDrawOnAbort(IGraphWnd& window, graph_test::CGraphTestPainter& painter)
        : m_thread([&window, &painter, this] {
              // The wait ends at the abort; a loaded machine can take seconds to reach it.
              const auto until = std::chrono::steady_clock::now() + 20s;
              // The deadline keeps a missing abort from hanging the test; the draw is then
              // released all the same and sawAbort stays false.
              while (!window.abortRequested && !painter.heldUntilAbort &&
                     std::chrono::steady_clock::now() < until)
                  std::this_thread::sleep_for(20us);
              // Stored before the draw is released. A call that waits for the draw can therefore
              // return only after the value is set, and the test may read it before the thread is
              // joined.
              sawAbort = window.abortRequested != 0 || painter.heldUntilAbort;
              painter.ReleaseDraw();
          }) {}
    ~ReleaseDrawOnAbort() { m_thread.join(); }
    std::atomic<bool> sawAbort{false};

private:
    // Declared last on purpose: members are initialised in order of declaration, so sawAbort
    // exists before the thread that writes it starts.
    std::thread m_thread;
};

TEST(GraphWndFramePainter, SaveAsImageDuringADrawWaitsForItAndKeepsTheScreenImage) {
    FramedPainterWindow f;
    RenderingWindow* window = f.window;
    const QImage before = f.DisplayImage();
    ASSERT_FALSE(before.isNull());
    const RECT client = window->GetClientRect();
    const QRect pattern = graph_test::CGraphTestPainter::PatternRect(RECT{0, 0, client.right, client.bottom});
    ASSERT_EQ(before.pixel(pattern.center()), graph_test::kPatternBlue);

    // Set before the update is requested, so the worker cannot slip through its draw before the
    // hold is in place.
    f.Painter()->HoldDraw();
    window->RequestUpdate(4);
    ASSERT_TRUE(f.Painter()->WaitUntilHeld());
    testsupport::TempFolder folder;
    const QString path = folder.file(QStringLiteral("held.png"));
    QString proposed;
    AnswerSaveDialog(path, &proposed);
    bool saved = false;
    {
        // Must exist before SaveImageAs is called, and the block ends its life right after: the
        // destructor joins the thread before the results are checked.
        ReleaseDrawOnAbort release(*window, *f.Painter());
        saved = window->SaveImageAs();
        EXPECT_TRUE(release.sawAbort);
    }
    EXPECT_TRUE(saved);
    // The picture was drawn only after the worker had come to rest, not beside its running draw.
    EXPECT_FALSE(window->paintedWhileBusy);
    const QImage png(path);
    // Below the title band of the window's caption.
    const int band = GraphPictureTitleBand(GraphPictureTitle(*window), &g_GraphStyleSet.fntAxis);
    ASSERT_EQ(png.size(), QSize(client.right, client.bottom + band));
    const QPoint down(0, band);
    // The picture has the size of the client area plus the band, so the pattern is unscaled and
    // sits at its screen position moved down by the band.
    EXPECT_EQ(png.pixel(pattern.center() + down), graph_test::kPatternBlue);
    EXPECT_EQ(png.pixel(pattern.topLeft() + down), graph_test::kPatternBlue);
    // Two pixels outside the pattern's corner the background begins, which shows that the pattern
    // was neither moved nor stretched.
    EXPECT_EQ(png.pixel(pattern.topLeft() - QPoint(2, 2) + down),
              platform::ui::ColorFromRef(g_GraphStyleSet.clrBackground).rgb());
    // Drawing for the file must not have touched the image the painter keeps for the screen.
    EXPECT_EQ(f.DisplayImage(), before);
}

} // namespace
