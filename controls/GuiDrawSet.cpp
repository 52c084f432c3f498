/*
 * Builds one shared set of pens, colours and a font from the application palette and hands it out
 * by reference. The first request fills the set and puts an event filter on the application
 * object; after that a palette change overwrites the same object in place, so references already
 * held see the new values.
 */
#include "controls/GuiDrawSet.h"

#include "platform/ui/DialogTemplate.h"

#include <QApplication>
#include <QEvent>
#include <QObject>

namespace {

QPen OnePixelPen(const QColor& color) {
    QPen pen(color);
    pen.setWidth(1);
    return pen;
}

// Halfway to white.
QColor Lightened(const QColor& color) {
    // Integer division rounds down: a channel of 0 becomes 127, 120 becomes 187 and 255 stays 255.
    return QColor((color.red() + 255) / 2, (color.green() + 255) / 2, (color.blue() + 255) / 2);
}

GuiDrawSet g_GuiDrawSet;
bool g_Built = false;

// Rebuilds the set when the application's palette changes (a new look).
class PaletteWatcher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange)
            g_GuiDrawSet = GuiDrawSet::FromPalette(QApplication::palette());
        // False lets the event travel on to its normal handling; the filter only observes it.
        return false;
    }
};

} // namespace

GuiDrawSet GuiDrawSet::FromPalette(const QPalette& palette) {
    GuiDrawSet set;
    set.fntGui = platform::ui::DialogFont(QStringLiteral("MS Shell Dlg"), 8);
    set.clrText = palette.color(QPalette::Active, QPalette::WindowText);
    set.clrTextDisabled = palette.color(QPalette::Disabled, QPalette::WindowText);
    const QColor highlight = palette.color(QPalette::Active, QPalette::Highlight);
    set.penAccent = OnePixelPen(highlight);
    set.penHover = OnePixelPen(Lightened(highlight));
    set.penInnerFrame = OnePixelPen(Qt::white);
    set.penDisabledFrame = OnePixelPen(palette.color(QPalette::Active, QPalette::Mid));
    return set;
}

const GuiDrawSet& GetGuiDrawSet() {
    if (!g_Built) {
        g_Built = true;
        g_GuiDrawSet = GuiDrawSet::FromPalette(QApplication::palette());
        if (qApp)
            qApp->installEventFilter(new PaletteWatcher(qApp));
    }
    return g_GuiDrawSet;
}
