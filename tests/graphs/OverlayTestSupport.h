#pragma once

// What the overlay tests share: the graph style pinned to one font and plain colours, the
// program settings the overlays read, an image with a context over it, pixel probes and an
// owner that counts its label stores.
#include "controls/DrawPrimitivesText.h"
#include "controls/GraphStyleSet.h"
#include "graphs/overlays/LabelOwner.h"
#include "platform/LogFont.h"
#include "platform/ui/Dc.h"
#include "settings/UserGlobalSettings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>

#include <memory>

namespace overlay_test {

constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kBlack = 0x000000;
constexpr COLORREF kLabelBlue = 0xFF0000;   // pure blue as a COLORREF
constexpr COLORREF kCursorGreen = 0x00C000; // the second cursor pen

inline LOGFONTW PinnedFont(int height = -12) {
    LOGFONTW font{};
    font.lfHeight = height;
    font.lfWeight = 400;
    platform::SetLogFontFaceName(font, QStringLiteral("Liberation Sans"));
    return font;
}

// The style set and settings pinned for the test, put back afterwards.
class OverlayFixture : public ::testing::Test {
protected:
    void SetUp() override {
        m_SavedSettings = g_UserGlobalSettings;
        m_SavedStyle = g_GraphStyleSet;
        g_GraphStyleSet.SetBackground(kWhite);
        g_GraphStyleSet.SetAxis(kBlack, PinnedFont());
        g_GraphStyleSet.SetLabel(kLabelBlue);
        g_GraphStyleSet.SetLabelFont(kBlack, PinnedFont());
        g_GraphStyleSet.SetCursorSecond(kCursorGreen);
        cUserGlobalSettings& s = g_UserGlobalSettings;
        s.LabelLinkSymb = 1;
        s.HarmonicCount = 8;
        s.LegendAlign = 4;
        s.LegendHideCoefH = 0.9f;
        s.LegendHideCoefV = 0.9f;
        s.ValPrec = 3;
    }
    // The style is put back too: later tests in the same process draw with the program's.
    void TearDown() override {
        g_UserGlobalSettings = m_SavedSettings;
        g_GraphStyleSet = m_SavedStyle;
    }

    cUserGlobalSettings m_SavedSettings;
    CGraphStyleSet m_SavedStyle;
};

// A white image with a context over it.
struct Canvas {
    explicit Canvas(int width, int height) : image(MakeOffscreenImage(width, height)) {
        image.fill(Qt::white);
        painter = std::make_unique<QPainter>(&image);
        dc = std::make_unique<platform::ui::Dc>(*painter);
    }
    // Ends the painting so the pixels can be read.
    const QImage& Done() {
        dc.reset();
        painter.reset();
        return image;
    }
    QImage image;
    std::unique_ptr<QPainter> painter;
    std::unique_ptr<platform::ui::Dc> dc;
};

inline bool IsWhite(const QImage& image, int x, int y) {
    return image.pixel(x, y) == 0xFFFFFFFFu;
}
// Whether any pixel of the rectangle (right and bottom included) differs from white.
inline bool AnyInk(const QImage& image, int left, int top, int right, int bottom) {
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            if (x >= 0 && y >= 0 && x < image.width() && y < image.height() && !IsWhite(image, x, y))
                return true;
    return false;
}
// Whether a pixel of the rectangle is mostly the colour (within a tolerance per channel).
inline bool AnyOfColor(const QImage& image, int left, int top, int right, int bottom, QColor color,
                       int tol = 60) {
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) {
            if (x < 0 || y < 0 || x >= image.width() || y >= image.height())
                continue;
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - color.red()) <= tol && std::abs(c.green() - color.green()) <= tol &&
                std::abs(c.blue() - color.blue()) <= tol)
                return true;
        }
    return false;
}

inline void SaveArtefact(const QImage& image, const char* name) {
    QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
    image.save(QStringLiteral(ORVEX_ARTEFACT_DIR "/") + QString::fromLatin1(name));
}

class RecordingOwner : public ILabelOwner {
public:
    int SaveLabels() override {
        ++saves;
        return 1;
    }
    int saves = 0;
};

} // namespace overlay_test
