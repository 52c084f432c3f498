#pragma once

#include "core/gui/FontUtils.h"
#include "platform/ui/Dc.h"
#include "platform/ui/DcGuards.h"

#include <QFontMetrics>
#include <QRect>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>

// Measures the toolkit takes again and again of the same fonts and texts, kept per thread and
// keyed on the font as the painter resolved it and on the device's resolution, so that a text
// is laid out once for its measure however often it is drawn.

// dc.GetTextMetrics in the context's font.
void CachedTextMetrics(platform::ui::Dc& dc, platform::ui::TEXTMETRICW& metrics);
// dc.DrawText(text, rect, format | DT_CALCRECT) in the context's font: the rectangle keeps its
// left and top and takes the text's width and height; gives the height.
int CachedCalcRect(platform::ui::Dc& dc, const QString& text, platform::ui::RECT& rect, uint32_t format);
// dc.DrawText(text, rect, format) without the measure it does first, whose result the caller
// has from CachedCalcRect. Only the background mode TRANSPARENT and the formats DT_CENTER,
// DT_RIGHT, DT_SINGLELINE and DT_WORDBREAK take the short way; others go through dc.DrawText.
// On the short way a plain text is drawn from its lines as laid out the last time it was drawn
// in the same font and box.
void DrawMeasuredText(platform::ui::Dc& dc, const QString& text, const platform::ui::RECT& rect,
                      uint32_t format);
// DrawMeasuredText with the clip to the rectangle always set, where DrawMeasuredText leaves it
// out for a text whose glyphs all fall inside the rectangle.
void DrawMeasuredTextClipped(platform::ui::Dc& dc, const QString& text, const platform::ui::RECT& rect,
                             uint32_t format);
// While on, DrawMeasuredText on this thread always sets the clip, as DrawMeasuredTextClipped,
// and a MeasuredTextClip sets its clip at once: for comparing whole pictures drawn both ways.
void SetMeasuredTextAlwaysClipped(bool on);

// While it lives, the texts DrawMeasuredText draws on the context are clipped to the rectangle as
// though the painter's clip had been set to it (QPainter::setClipRect(rect)) and the painter's
// state kept around them, but the clip is set only where a text's glyphs may fall outside it:
// most texts drawn in an area fit it, and setting a clip has a cost of its own. Nothing else may
// draw on the context while it lives, unless Apply() is called first.
class MeasuredTextClip {
public:
    MeasuredTextClip(platform::ui::Dc& dc, const QRect& rect);
    ~MeasuredTextClip();
    MeasuredTextClip(const MeasuredTextClip&) = delete;
    MeasuredTextClip& operator=(const MeasuredTextClip&) = delete;

    // The painter's state saved and its clip set to the rectangle, as for any other drawing.
    void Apply();
    const QRect& Rect() const { return m_rect; }
    // The innermost one alive on this thread for the context's painter, unless its clip is set
    // already.
    static MeasuredTextClip* PendingOn(platform::ui::Dc& dc);

private:
    platform::ui::Dc& m_dc;
    QRect m_rect;
    platform::ui::DcMembers m_members;
    bool m_applied = false;
    MeasuredTextClip* m_outer = nullptr;
};
// dc.GetTextMetrics with the font selected into the context and the context's font put back,
// without either selection: kept per description, application font and the font the painter
// resolves a selected font against (its widget's, on a widget). False for an empty font.
bool CachedSelectedTextMetrics(platform::ui::Dc& dc, const CFont& font, platform::ui::TEXTMETRICW& metrics);
// A font as a painter holds it once it is selected into the context (dc.SelectFont(CachedQFont(font))),
// with its metrics: found once per description, application font, the font the painter resolves it
// against and the device's resolution, so that a text measured and drawn in it needs neither the
// selection nor look-ups keyed on the whole font. Null for an empty font.
struct SelectedFont;
std::shared_ptr<const SelectedFont> FindSelectedFont(platform::ui::Dc& dc, const CFont& font);
// While it lives, FindSelectedFont on the context's painter gives a font it found for the same
// description before in the scope without asking again for the application's font, the device's
// resolution and the font the painter resolves against: none of them changes while one paint
// draws. For the drawing of a paint event on its own painter; a look-up on another painter, in the
// scope or not, goes the usual way.
class SelectedFontsOfPaint {
public:
    explicit SelectedFontsOfPaint(platform::ui::Dc& dc);
    ~SelectedFontsOfPaint();
    SelectedFontsOfPaint(const SelectedFontsOfPaint&) = delete;
    SelectedFontsOfPaint& operator=(const SelectedFontsOfPaint&) = delete;

    // The innermost one alive on this thread for the painter; null without one.
    static SelectedFontsOfPaint* On(const QPainter& painter);
    // The font found for the description in the scope; null where none was.
    std::shared_ptr<const SelectedFont> Find(const LOGFONTW& logFont) const;
    void Keep(const LOGFONTW& logFont, const std::shared_ptr<const SelectedFont>& found);

private:
    struct Kept {
        LOGFONTW logFont;
        std::shared_ptr<const SelectedFont> found;
    };
    // A paint draws in a few fonts; past them the oldest gives way.
    static constexpr size_t kKept = 4;
    const QPainter* m_painter;
    std::array<Kept, kKept> m_kept{};
    size_t m_next = 0;
    SelectedFontsOfPaint* m_outer = nullptr;
};
// What CachedSelectedTextMetrics gives for the font.
const platform::ui::TEXTMETRICW& SelectedFontMetrics(const SelectedFont& font);
// CachedCalcRect and DrawMeasuredText as with the font selected into the context; the context's
// font stays as it is.
int SelectedFontCalcRect(platform::ui::Dc& dc, const SelectedFont& font, const QString& text,
                         platform::ui::RECT& rect, uint32_t format);
void DrawSelectedFontText(platform::ui::Dc& dc, const SelectedFont& font, const QString& text,
                          const platform::ui::RECT& rect, uint32_t format);
// font.GetQFont(), made once per description and application font rather than on every call.
QFont CachedQFont(const CFont& font);
// The metrics of the font as a painter on the device resolves it, made once per font and
// resolution: a text measured with them is as wide as it is drawn there.
QFontMetrics CachedFontMetrics(const QFont& font, const QPaintDevice* device);
