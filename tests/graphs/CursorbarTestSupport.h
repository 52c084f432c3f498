#pragma once

// What the cursor bar tests share: a graph window on a test page that records what the bar
// tells it, the bar made on it, and the graph style pinned (the bar font, a strip colour and a
// graph background told apart from white).
#include "GraphWndTestSupport.h"

#include "controls/DrawPrimitivesText.h"
#include "controls/GraphStyleSet.h"
#include "controls/Scale.h"
#include "graphs/cursorbar/Cursorbar.h"
#include "graphs/cursorbar/CursorbarItems.h"
#include "graphs/data/Cursor.h"
#include "graphs/data/ProviderLine.h"
#include "settings/UserGlobalSettings.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cfloat>

#include <memory>
#include <string>

namespace cursorbar_test {

constexpr COLORREF kGraphBg = MakeColorRef(200, 220, 255);
constexpr COLORREF kStripBg = MakeColorRef(240, 240, 240);

// A line whose answers the test sets.
class ScriptLine : public IProviderSpecLine {
public:
    bool GetXRange(CScale& scale) override {
        scale.SetRange(xFrom, xTo);
        return hasRange;
    }
    k220::PhysicalUnit GetXUnit(k220::PhysicalUnit& unit) override {
        unit = xUnit;
        return unit;
    }
    double GetMarkerValue(ICCursor* cursor) override { return cursor->GetPosition() * factor; }
    double GetHarmonicValue(ICCursor*) override { return peaks[0]; }
    double GetHarmonicsTotal(ICCursor*) override { return peaks[1]; }
    double GetHigherHarmonicsTotal(ICCursor*) override { return peaks[2]; }
    double GetNonHarmonicResidue(ICCursor*) override { return peaks[3]; }
    bool IsActiveRecord() override { return active; }
    bool GetOrderAtMarker(ICCursor* cursor, double& order) override {
        order = cursor->GetPosition() / speedHz;
        return speedHz > 0 && speedHz < DBL_MAX;
    }
    bool MarkerToFrequency(ICCursor* cursor, double& hz) override {
        hz = cursor->GetPosition();
        return hasHz;
    }
    bool WidthToFrequency(ICCursor* cursor, double& hz) override {
        auto* dynamic = dynamic_cast<CCursorDynamic*>(cursor);
        hz = dynamic ? dynamic->GetSpacing() : 0;
        return hasHz;
    }
    double GetSpeedInUnit(const k220::PhysicalUnit&) override { return speedHz; }

    bool hasRange = true;
    double xFrom = 0, xTo = 1000;
    k220::PhysicalUnit xUnit = k220::UnitHz;
    double factor = 0.1;
    double peaks[4] = {0.734, 1.25, 0.5, 0.125};
    bool active = false;
    double speedHz = 25;
    bool hasHz = true;
};

// The window: what the bar asks of it goes to the log; update requests are noted, not run.
class BarWnd : public graphwnd_test::TestGraphWnd {
    DECLARE_MESSAGE_MAP()
public:
    using TestGraphWnd::TestGraphWnd;

    void OnCursorChanged(ICCursor* cursor) override {
        log->Add(cursor ? "OnCursorChanged cursor" : "OnCursorChanged null");
        changedCursor = cursor;
    }
    void MarkDirtyAndCompose() override { log->Add("MarkDirtyAndCompose"); }
    int TryRequestUpdate(int level) override {
        log->Add("TryRequestUpdate " + std::to_string(level));
        return 1;
    }
    intptr_t OnKeepCursorMsg(uintptr_t wParam, intptr_t lParam) {
        log->Add("1647 " + std::to_string(wParam) + " " + std::to_string(lParam));
        return 0;
    }

    ICCursor* changedCursor = nullptr;
};

// Its message map (1647 to OnKeepCursorMsg) is in CursorbarTest.cpp.

// A bar made on a test window on a shown page, with the bar's style pinned; any fixture can
// hold one.
class BarOnWindow {
public:
    BarOnWindow() {
        m_savedStyle = g_GraphStyleSet;
        m_savedSettings = g_UserGlobalSettings;
        g_FixedGdiSet.Init();
        LOGFONTW font{};
        FillDefaultLogFont(font);
        g_GraphStyleSet.fntControls.DeleteObject();
        g_GraphStyleSet.fntControls.CreateFontIndirect(font);
        font.lfWeight = 700;
        g_GraphStyleSet.fntControlsBold.DeleteObject();
        g_GraphStyleSet.fntControlsBold.CreateFontIndirect(font);
        g_GraphStyleSet.clrCursorBarBg = kStripBg;
        g_GraphStyleSet.brCursorBarBg.Create(QBrush(platform::ui::ColorFromRef(kStripBg)));
        g_GraphStyleSet.clrBackground = kGraphBg;
        g_GraphStyleSet.brBackground.Create(QBrush(platform::ui::ColorFromRef(kGraphBg)));
        g_GraphStyleSet.clrCursorBarText = 0;
        g_UserGlobalSettings.ValPrec = 3;
        g_UserGlobalSettings.FreqPrec = 5;
        g_UserGlobalSettings.KeepCursor = 0;

        page = std::make_unique<graphwnd_test::TestTabPage>(&host, log);
        window = new BarWnd(nullptr, nullptr, log);
        window->Create(page.get(), platform::ui::RECT{10, 10, 710, 310},
                       platform::ui::WS_CHILD | platform::ui::WS_VISIBLE, 1000);
        page->windows.push_back(window);
        page->show();
        bar = new CCursorbar;
        window->cursorBar.reset(bar);
        bar->Create(window, nullptr);
    }
    ~BarOnWindow() {
        window->DestroyWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        page.reset();
        g_GraphStyleSet = m_savedStyle;
        g_UserGlobalSettings = m_savedSettings;
    }
    BarOnWindow(const BarOnWindow&) = delete;
    BarOnWindow& operator=(const BarOnWindow&) = delete;

    std::shared_ptr<graphwnd_test::EventLog> log = std::make_shared<graphwnd_test::EventLog>();
    graphwnd_test::RecordingHost host{log};
    std::unique_ptr<graphwnd_test::TestTabPage> page;
    BarWnd* window = nullptr;
    CCursorbar* bar = nullptr;

private:
    CGraphStyleSet m_savedStyle;
    cUserGlobalSettings m_savedSettings;
};

class CursorbarFixture : public ::testing::Test {
protected:
    void SetUp() override {
        m_onWindow = std::make_unique<BarOnWindow>();
        log = m_onWindow->log;
        window = m_onWindow->window;
        bar = m_onWindow->bar;
        ASSERT_TRUE(bar->Exists());
    }
    void TearDown() override { m_onWindow.reset(); }

    // Width and height of the text in the bar font, as the bar measures it without a context.
    static QSize Measure(const QString& text, const CFont* font = &g_GraphStyleSet.fntControls) {
        platform::ui::RECT r{};
        CalcTextRect(font, text, &r);
        return {r.Width(), r.Height()};
    }
    static int HalfH() { return Measure(QStringLiteral("H")).width() / 2; }

    CCurbarEditItemOD* Item(size_t i) const { return dynamic_cast<CCurbarEditItemOD*>(bar->items.at(i)); }
    // The bar drawn by its own windows.
    QImage Grab() const { return bar->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    // The bar exported into an image of its size.
    QImage Export() const {
        QImage image = MakeOffscreenImage(bar->width(), bar->height());
        image.fill(Qt::black);
        QPainter painter(&image);
        platform::ui::Dc dc(painter);
        bar->PaintBackground(&dc, platform::ui::RECT{0, 0, bar->width(), bar->height()}, 1);
        painter.end();
        return image.convertToFormat(QImage::Format_RGB32);
    }
    static QRgb Rgb(COLORREF c) { return platform::ui::ColorFromRef(c).rgb(); }

    std::shared_ptr<graphwnd_test::EventLog> log;
    BarWnd* window = nullptr;
    CCursorbar* bar = nullptr;

private:
    std::unique_ptr<BarOnWindow> m_onWindow;
};

} // namespace cursorbar_test
