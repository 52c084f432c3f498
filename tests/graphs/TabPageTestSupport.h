#pragma once

// What the page layout, printing and stored-page tests share: a plain box window that a test
// places on a page and that records where it was printed, a clock the tests set, and a page
// of a given client size on the pane of the shared test host.
#include "GraphPaneTestSupport.h"
#include "controls/GraphStyleSet.h"
#include "core/TickSource.h"
#include "database/DbXmlBlobs.h"
#include "platform/ui/Dc.h"

#include <QPainter>

#include <atomic>

namespace tabpage_test {

// A window of the page that is not a graph: it fills what it is printed into with its colour
// and remembers the last target.
class TestBox : public QWidget, public ITabWnd {
public:
    TestBox(CTab* page, const QRect& rect, QColor color = Qt::red) : QWidget(page), color(color) {
        setGeometry(rect);
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, color);
        setPalette(p);
        show();
        SaveRelativeRect();
        page->AppendWindow(this);
    }
    bool IsGraphWindow() override { return false; }
    bool IsFrameWindow() override { return true; }
    std::unique_ptr<ProtocolItem> CreateProtocolItem() override { return NewProtocolItemWithRect(0); }
    bool PaintTo(platform::ui::Dc* dc, const platform::ui::RECT& target, const platform::ui::RECT&, QString&,
                 int) override {
        dc->FillSolidRect(target, color);
        printedInto.push_back(target.ToQRect());
        return true;
    }
    QWidget* GetTabWidget() override { return this; }

    QColor color;
    std::vector<QRect> printedInto;
};

// The tick source the relayout throttle reads.
inline std::atomic<uint64_t> g_now{1000000};
inline uint64_t TestClock() {
    return g_now.load();
}

// A pane over the test host whose clock moves only when a test moves it.
class TabPageTest : public graphpane_test::PaneTest {
protected:
    void SetUp() override {
        PaneTest::SetUp();
        SetTickSource(&TestClock);
        m_KeptBackground = g_GraphStyleSet.clrBackground;
        g_GraphStyleSet.SetBackground(0x00FFFFFF);
        host->resize(1400, 1000);
        MakePane();
    }
    void TearDown() override {
        PaneTest::TearDown();
        SetTickSource(nullptr);
        g_GraphStyleSet.SetBackground(m_KeptBackground);
    }
    // A new page of the format, active, whose client area (without a vertical bar of a report)
    // is the size; the clock moves past the throttle first.
    CTab* MakePage(int format, QSize client, int paperPages = 1) {
        CTab* page = Ctrl()->CreateNewPage(false, format);
        for (int i = 1; i < paperPages; ++i)
            page->AddPage();
        Resize(page, client);
        return page;
    }
    void Resize(CTab* page, QSize client) {
        g_now += 1000;
        const int bar = page->IsReportPage() ? platform::ui::GetSystemMetrics(platform::ui::SM_CXVSCROLL) : 0;
        page->setGeometry(0, 0, client.width() + bar, client.height());
        QApplication::processEvents();
    }
    static QRect RectOf(ITabWnd* window) { return window->GetTabWidget()->geometry(); }

    COLORREF m_KeptBackground = 0;
};

} // namespace tabpage_test
