/*
 * Measures text and shortens it to a width, on the caller's context or on one shared context.
 * Calls without a context go through RunOnMeasuringContext, which holds the lock while the
 * function runs; calls with one take no lock.
 */
#include "controls/DrawPrimitivesText.h"

#include "controls/DrawPrimitives.h"
#include "core/gui/FontUtils.h"

#include <QPainter>

#include <mutex>

using platform::ui::Dc;
using platform::ui::RECT;

namespace {

struct MeasuringContext {
    MeasuringContext() : image(MakeOffscreenImage(1, 1)), painter(&image), dc(painter) {}
    // The order matters: the painter opens on the image and the context wraps the painter.
    QImage image;
    QPainter painter;
    Dc dc;
};

// Not recursive: a function run under it must not measure without a context again, or it blocks
// itself.
std::mutex g_MeasuringLock;

// Made under the lock on first use and kept for the whole run (never destroyed, so no
// painter ends after the application object).
MeasuringContext& GetMeasuringContext() {
    static MeasuringContext* context = nullptr;
    if (!context)
        context = new MeasuringContext;
    return *context;
}

// The text's width in the font, on the context or on the measuring context.
int MeasureWidth(Dc* dc, const QFont& font, const QString& text) {
    QSize size;
    if (dc) {
        MeasureTextExtent(dc, &font, text, size);
    } else {
        RunOnMeasuringContext([&](Dc& context) { MeasureTextExtent(&context, &font, text, size); });
    }
    return size.width();
}

} // namespace

QImage MakeOffscreenImage(int width, int height) {
    QImage image(width, height, kOffscreenImageFormat);
    // Point-sized fonts scale with the image's resolution, so fixing it keeps text sizes
    // independent of the screen.
    image.setDotsPerMeterX(kOffscreenDotsPerMeter);
    image.setDotsPerMeterY(kOffscreenDotsPerMeter);
    image.setDevicePixelRatio(1);
    return image;
}

void RunOnMeasuringContext(const std::function<void(Dc&)>& fn) {
    std::lock_guard<std::mutex> lock(g_MeasuringLock);
    fn(GetMeasuringContext().dc);
}

int MeasureTextRect(Dc* dc, const CFont* font, const QString& text, RECT* rect) {
    if (!font || text.isEmpty() || !rect)
        return 0;
    if (!dc)
        return CalcTextRect(font, text, rect);
    const QFont qfont = font->GetQFont();
    QSize size;
    MeasureTextExtent(dc, &qfont, text, size);
    // Left and top are read, so the caller must set them first.
    rect->right = rect->left + size.width();
    rect->bottom = rect->top + size.height();
    return 1;
}

int CalcTextRect(const CFont* font, const QString& text, RECT* rect) {
    int result = 0;
    RunOnMeasuringContext([&](Dc& context) {
        if (!font || text.isEmpty() || !rect)
            return;
        const QFont old = context.SelectFont(font->GetQFont());
        context.DrawText(text, *rect, platform::ui::DT_CALCRECT);
        // Later callers share this context, so the old font goes back.
        context.SelectFont(old);
        result = 1;
    });
    return result;
}

bool ShortenTextFromFront(QString& text, Dc* dc, const CFont* font, int width, double factor, int step) {
    if (!font)
        return false;
    const QFont qfont = font->GetQFont();
    int measured = MeasureWidth(dc, qfont, text);
    // With factor 0.5 and width 100, a text 200 wide is given up untouched, one 150 wide is
    // shortened.
    if (factor * measured >= width)
        return false;
    if (measured <= width)
        return true;
    const qsizetype length = text.size();
    for (qsizetype n = 1;; ++n) {
        qsizetype dots = 0;
        while (dots < text.size() && text[dots] == QLatin1Char('.'))
            ++dots;
        // Takes off the previous step's dots so they neither pile up nor count as step: with step
        // 2, "ABCDEF" becomes "..CDEF", then "..EF".
        text.remove(0, dots);
        text.remove(0, std::min<qsizetype>(std::max(step, 0), text.size()));
        text.prepend(QStringLiteral(".."));
        measured = MeasureWidth(dc, qfont, text);
        // Bounds the loop even for step 0, where the text stops shrinking. The shortened text is
        // not restored on this false.
        if (n == length + 1)
            return false;
        if (measured <= width)
            return true;
    }
}
