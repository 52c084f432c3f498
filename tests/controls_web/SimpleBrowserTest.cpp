// The browser window on real pages: pages from a temporary folder, and a form posted to a
// loopback HTTP server of the test. Every step waits on the events the browser sends its
// parent, never on time.
#include "controls/web/SimpleBrowser.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <functional>

using namespace platform::ui;

namespace {

// An upper limit for one wait, not a delay: qWaitFor returns as soon as its condition holds.
constexpr int kWaitMs = 30000;

// A copy of one notification as the parent saw it.
struct Seen {
    // No notification checked here has code -1, so an unfilled record cannot pass for one of them.
    int code = -1;
    uintptr_t from = 0, id = 0;
    QString url, frame, headers, text;
    // Only the address is copied, not the bytes behind it. The tests compare it with null and must
    // not read through it later.
    const uint8_t* postData = nullptr;
    int32_t postDataSize = 0;
    int32_t progress = 0, progressMax = 0;
};

// A parent window that records every notification; its answer to code 0 comes from refuse.
class BrowserParent : public Wnd<QWidget> {
public:
    std::vector<Seen> seen;
    // While this is empty, no navigation is refused.
    std::function<bool(const QString&)> refuse;

    // The window is created at once, so a browser made afterwards finds a parent that can already
    // receive messages.
    BrowserParent() { WndBase::Create(nullptr, RECT{0, 0, 640, 480}, 0, 0); }

    intptr_t DefWindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam) override {
        if (message != WM_NOTIFY)
            return Wnd<QWidget>::DefWindowProc(message, wParam, lParam);
        // For WM_NOTIFY, lParam carries the address of the notification. Its fields are copied
        // into seen because the tests look at them long after this call has returned.
        const auto& n = *reinterpret_cast<const SimpleBrowserNotification*>(lParam);
        seen.push_back({n.hdr.code, n.hdr.hwndFrom, wParam, n.url, n.frame, n.headers, n.text, n.post_data,
                        n.post_data_size, n.progress, n.progress_max});
        // 1 refuses the navigation and 0 lets it go on. Codes other than 0 get 0, whatever refuse
        // would say.
        return n.hdr.code == 0 && refuse && refuse(n.url) ? 1 : 0;
    }

    // Runs the event loop until a matching entry is in seen. An older entry counts too, so a test
    // that waits for the same event twice must clear seen in between.
    bool WaitFor(int code, const QString& url) {
        return QTest::qWaitFor([&] { return Has(code, url); }, kWaitMs);
    }
    bool Has(int code, const QString& url) const {
        return std::any_of(seen.begin(), seen.end(),
                           [&](const Seen& s) { return s.code == code && s.url == url; });
    }
    std::vector<Seen> OfCode(int code) const {
        std::vector<Seen> found;
        // Keeps the order of arrival, so front() is the earliest and back() the latest
        // notification of that code.
        std::copy_if(seen.begin(), seen.end(), std::back_inserter(found),
                     [code](const Seen& s) { return s.code == code; });
        return found;
    }
};

class SimpleBrowserTest : public ::testing::Test {
protected:
    QString Page(const QString& name, const QString& html) {
        QFile file(m_pages.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(html.toUtf8());
        // The tests compare this string with the addresses in the notifications, so it must be the
        // full file URL. The file is closed, and with that written out, when the function returns.
        return QUrl::fromLocalFile(file.fileName()).toString();
    }

    // Deletes the folder with its pages when the fixture is destroyed, after the test body and its
    // browser are gone.
    QTemporaryDir m_pages;
};

TEST_F(SimpleBrowserTest, CreateShowsTheBlankPageAndNavigateBeforeCreateDoesNothing) {
    BrowserParent parent;
    SimpleBrowser browser;
    // There is no view yet, so this address must be dropped and not kept for later; the search for
    // "early" further down proves it.
    browser.Navigate(Page("early.html", "<title>Early</title>"));
    EXPECT_EQ(browser.GetView(), nullptr);
    ASSERT_TRUE(browser.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 400, 300}, &parent, 77));
    // A second Create on a browser that already has its window must fail and leave the first view
    // in use.
    EXPECT_FALSE(browser.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 400, 300}, &parent, 77));
    parent.show();
    ASSERT_TRUE(parent.WaitFor(1, "about:blank"));
    EXPECT_EQ(browser.GetView()->url().toString(), "about:blank");
    // The view is named by its number in decimal: 0xE900 gives "59648".
    EXPECT_EQ(browser.GetView()->objectName(), QString::number(0xE900));
    EXPECT_EQ(browser.GetView()->geometry(), QRect(0, 0, 400, 300));
    const Seen done = parent.OfCode(1).front();
    EXPECT_EQ(done.id, 77u);
    EXPECT_EQ(done.from, browser.GetSafeHwnd().value());
    EXPECT_FALSE(std::any_of(parent.seen.begin(), parent.seen.end(),
                             [](const Seen& s) { return s.url.contains("early"); }));

    // Resizing fits the view; the height stops at 5000.
    browser.resize(520, 360);
    EXPECT_EQ(browser.GetView()->geometry(), QRect(0, 0, 520, 360));
    browser.resize(520, 6000);
    EXPECT_EQ(browser.height(), 5000);
    EXPECT_EQ(browser.GetView()->height(), 5000);

    browser.DestroyWindow();
    EXPECT_EQ(browser.GetView(), nullptr);
    // Nothing is expected here except that the call returns although the view is gone.
    browser.Navigate("about:blank");
}

TEST_F(SimpleBrowserTest, ParentRefusingTheNavigationKeepsThePage) {
    const QString first = Page("first.html", "<title>First</title><p>first</p>");
    const QString second = Page("second.html", "<title>Second</title>");
    const QString third = Page("third.html", "<title>Third</title>");
    // Declared before the browser and so destroyed after it: the parent outlives everything that
    // notifies it.
    BrowserParent parent;
    parent.refuse = [](const QString& url) { return url.endsWith("second.html"); };
    SimpleBrowser browser;
    ASSERT_TRUE(browser.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 300, 200}, &parent, 5));
    browser.Navigate(first);
    ASSERT_TRUE(parent.WaitFor(1, first));
    browser.Navigate(second);
    ASSERT_TRUE(parent.WaitFor(0, second));
    EXPECT_EQ(browser.GetView()->title(), "First");
    // That second.html sends nothing more cannot be waited for. A complete third page marks a
    // point by which its codes 5 and 1 would have come, and only then are they checked.
    browser.Navigate(third);
    ASSERT_TRUE(parent.WaitFor(1, third));
    EXPECT_FALSE(parent.Has(5, second));
    EXPECT_FALSE(parent.Has(1, second));
    EXPECT_TRUE(parent.Has(5, first));
    EXPECT_TRUE(parent.Has(5, third));
}

TEST_F(SimpleBrowserTest, WithoutAParentWindowTheNavigationGoesOn) {
    const QString page = Page("alone.html", "<title>Alone</title>");
    // A plain QWidget records no notifications, so this test polls the address and title of the
    // view.
    QWidget plain;
    SimpleBrowser browser;
    ASSERT_TRUE(browser.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 300, 200}, &plain, 6));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return browser.GetView()->url().toString() == "about:blank"; }, kWaitMs));
    browser.Navigate(page);
    ASSERT_TRUE(QTest::qWaitFor([&] { return browser.GetView()->title() == "Alone"; }, kWaitMs));
    EXPECT_EQ(browser.GetView()->url().toString(), page);
}

TEST_F(SimpleBrowserTest, FramesReportOnlyTheMainFrameWhereTheEventsAreFiltered) {
    const QString inner = Page("inner.html", "<title>Inner</title><body style='margin:0'>"
                                             "<a href='elsewhere.html' style='display:block;width:200px;"
                                             "height:80px;background:#00c000'>inner link</a></body>");
    const QString main =
        Page("main.html", "<title>Main page</title><body style='margin:0'>"
                          "<iframe src='inner.html' style='border:0;width:240px;height:100px'>"
                          "</iframe><div style='width:120px;height:40px;background:#c00000'>"
                          "</div></body>");
    BrowserParent parent;
    SimpleBrowser browser;
    ASSERT_TRUE(browser.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 400, 260}, &parent, 9));
    parent.show();
    ASSERT_TRUE(parent.WaitFor(1, "about:blank"));
    // The blank page has already reported code 1; clearing the list leaves only this navigation
    // for the counts below.
    parent.seen.clear();
    browser.Navigate(main);
    ASSERT_TRUE(parent.WaitFor(1, main));
    // Code 1 for the page does not say that code 4 has arrived, so it gets a wait of its own.
    ASSERT_TRUE(QTest::qWaitFor([&] { return parent.OfCode(4).size() >= 1; }, kWaitMs));

    // Two documents load, but each of these codes must come exactly once and with the main
    // address; an entry for inner.html would make the count 2.
    for (int code : {0, 1, 5}) {
        SCOPED_TRACE(code);
        const std::vector<Seen> found = parent.OfCode(code);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].url, main);
    }
    EXPECT_FALSE(parent.OfCode(2).empty());
    const std::vector<Seen> progress = parent.OfCode(3);
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back().progress, 100);
    EXPECT_TRUE(
        std::all_of(progress.begin(), progress.end(), [](const Seen& s) { return s.progressMax == 100; }));
    const std::vector<Seen> titles = parent.OfCode(7);
    ASSERT_FALSE(titles.empty());
    EXPECT_EQ(titles.back().text, "Main page");

    // The page's own paint: wait until the red block is on the screen, then the picture.
    QImage grab;
    // Painting can lag behind the load, so the picture is taken again until the block shows. The
    // point (60, 120) lies below the frame, which is 100 high, and inside the block, 120 wide and
    // 40 high. The device pixel ratio turns it into picture pixels.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            grab = browser.grab().toImage();
            return grab.pixelColor(QPoint(60, 120) * grab.devicePixelRatio()) == QColor(0xc0, 0, 0);
        },
        kWaitMs));
    // QImage::save creates no folders, so the path has to exist first.
    QDir().mkpath(ORVEX_ARTEFACT_DIR);
    grab.save(ORVEX_ARTEFACT_DIR "/web_browser.png");
    EXPECT_EQ(grab.pixelColor(QPoint(100, 40) * grab.devicePixelRatio()), QColor(0, 0xc0, 0));

    // The link of the inner frame gives its status text all the same.
    QWidget* surface = browser.GetView()->focusProxy();
    ASSERT_NE(surface, nullptr);
    // The relative link is resolved against the inner page. The target was never written, which
    // does no harm because the link is only pointed at, not followed.
    const QString target = QUrl(inner).resolved(QUrl("elsewhere.html")).toString();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The x position runs from 50 to 56 with the number of notifications, so the pointer
            // shifts as they arrive and stays on the link, which is 200 wide and 80 high.
            QTest::mouseMove(surface, QPoint(50 + int(parent.seen.size() % 7), 30));
            return !parent.OfCode(6).empty() && parent.OfCode(6).back().text == target;
        },
        kWaitMs));
}

TEST_F(SimpleBrowserTest, PrintAskedByThePageIsAnnouncedAndEnded) {
    const QString page = Page("print.html", "<title>Print</title><script>window.print()</script>");
    BrowserParent parent;
    SimpleBrowser browser;
    ASSERT_TRUE(browser.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 300, 200}, &parent, 3));
    parent.show();
    browser.Navigate(page);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !parent.OfCode(9).empty(); }, kWaitMs));
    std::vector<int> order;
    // The other codes mix with these two, so only 8 and 9 are kept. The result must be one 8
    // followed by one 9.
    for (const Seen& s : parent.seen)
        if (s.code == 8 || s.code == 9)
            order.push_back(s.code);
    EXPECT_EQ(order, (std::vector<int>{8, 9}));
}

// Serves the form page and takes its post; records the post's request.
class FormServer {
public:
    FormServer() {
        // Without a port given, the system picks a free one. Listening starts in the constructor,
        // so Address already has the real port.
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            // One signal can stand for several waiting connections, so the loop takes them until
            // none is left.
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                // A request may arrive in pieces. Each connection collects its own in this buffer,
                // which the lambda keeps alive as long as the socket is connected to it.
                auto buffer = std::make_shared<QByteArray>();
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                    buffer->append(socket->readAll());
                    Answer(socket, *buffer);
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    QString Address(const QString& path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }
    QByteArray posted;

private:
    void Answer(QTcpSocket* socket, const QByteArray& request) {
        const int headerEnd = request.indexOf("\r\n\r\n");
        // Until the blank line that ends the headers has arrived, nothing is answered; the next
        // piece calls Answer again with the longer buffer.
        if (headerEnd < 0)
            return;
        QByteArray body;
        if (request.startsWith("POST")) {
            const int at = request.toLower().indexOf("content-length:");
            // 15 is the length of "content-length:". From "Content-Length: 4" this cuts " 4",
            // which gives 4 after trimming. The search runs on a lower-case copy, whose positions
            // match the request.
            const int length = request.mid(at + 15, request.indexOf("\r\n", at) - at - 15).trimmed().toInt();
            // The 4 skips the blank line's two CR LF pairs. For the body "v=42" the request is
            // complete at headerEnd + 4 + 4 bytes.
            if (request.size() < headerEnd + 4 + length)
                return;
            posted = request.mid(headerEnd + 4, length);
            body = "<title>Posted</title>";
        } else {
            // Every request that is not a POST gets the form, which submits itself, so the test
            // needs no click.
            body = "<title>Form</title><form id='f' method='post' action='/submit'>"
                   "<input name='v' value='42'></form><script>document.getElementById('f').submit()</script>";
        }
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\nContent-Length: " +
                      QByteArray::number(body.size()) + "\r\n\r\n" + body);
        // Closes only after the bytes still waiting have been written, so the answer is not cut
        // off.
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
};

TEST_F(SimpleBrowserTest, FormPostGivesTheAddressWithoutPostData) {
    FormServer server;
    BrowserParent parent;
    SimpleBrowser browser;
    ASSERT_TRUE(browser.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 300, 200}, &parent, 4));
    browser.Navigate(server.Address("/form"));
    const QString submit = server.Address("/submit");
    // The server lives in this same thread and answers while the wait runs the event loop. Code 1
    // for the submit address follows that answer, so posted is filled by now.
    ASSERT_TRUE(parent.WaitFor(1, submit));
    EXPECT_EQ(server.posted, "v=42");
    std::vector<Seen> before;
    for (const Seen& s : parent.OfCode(0))
        if (s.url == submit)
            before.push_back(s);
    ASSERT_EQ(before.size(), 1u);
    // The body did reach the server, yet the notification of code 0 carries only the address: null
    // data, size 0, no headers and no frame name.
    EXPECT_EQ(before[0].postData, nullptr);
    EXPECT_EQ(before[0].postDataSize, 0);
    EXPECT_TRUE(before[0].headers.isEmpty());
    EXPECT_TRUE(before[0].frame.isEmpty());
}

} // namespace
