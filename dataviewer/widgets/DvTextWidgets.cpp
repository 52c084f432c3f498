/*
 * Two widgets whose texts come straight from the layout's JSON, so a refresh has nothing to fetch.
 * ReadJson has to run first: it stores the texts and, for the two-line widget, builds the fonts
 * and alignments. UpdateData then just reports the graph ready, and DrawContent works from the
 * stored members alone.
 */
#include "dataviewer/widgets/DvTextWidgets.h"

#include "controls/DrawPrimitivesFonts.h"
#include "controls/DrawPrimitivesTextCache.h"
#include "controls/DrawPrimitivesTextOut.h"
#include "controls/DrawPrimitivesToolkitText.h"
#include "dataviewer/layout/DvKeys.h"
#include "dataviewer/layout/DvOptionWords.h"
#include "dataviewer/layout/DvStyleValues.h"
#include "platform/LogFont.h"
#include "platform/ui/Dc.h"

#include <QPainter>

using platform::ui::RECT;

namespace {

// Nothing to read: ready at once.
int ReadyAtOnce(DVIGraph& graph) {
    graph.SetReadState(DVIGraph::kReady);
    return 1;
}

// The LOGFONTW is taken by value, so the caller can build several sizes from one description
// without its height changing in between.
std::unique_ptr<CFont> FontOfHeight(LOGFONTW logFont, int height) {
    logFont.lfHeight = height;
    auto font = std::make_unique<CFont>();
    font->CreateFontIndirect(logFont);
    return font;
}

} // namespace

bool DVGraphEmpty::ReadJson(const Json::Value& element) {
    if (!BeginReadJson(element))
        return false;
    m_Text = DvReadText(element, dvkey::kText).value_or(QString());
    return true;
}

int DVGraphEmpty::UpdateData(bool) { return ReadyAtOnce(*this); }

int DVGraphEmpty::DrawContent(platform::ui::Dc* dc, const RECT* area) {
    if (dc && area && !m_Text.isEmpty())
        DrawTextCentredInRect(dc, m_Text, *area, GetStyleColor(), GetFont(), 0);
    return 1;
}

bool DVGraphText::ReadJson(const Json::Value& element) {
    if (!BeginReadJson(element))
        return false;
    using namespace dvkey;
    const auto [text, subtext, textSizeValue, subtextSize, innerAlign, innerValign] =
        DvMembers(element, {kText, kSubtext, kTextSize, kSubtextSize, kInnerAlign, kInnerValign});
    m_Text = DvTextValue(*text).value_or(QString());
    m_Subtext = DvTextValue(*subtext).value_or(QString());
    // The old fonts go before the new ones are built. When the base has no usable font, both stay
    // null and DrawContent returns 0 without drawing.
    m_pTextFont.reset();
    m_pSubtextFont.reset();
    LOGFONTW logFont{};
    if (const CFont* font = GetFont(); font && font->GetLogFont(logFont)) {
        // A missing size falls back in steps: the text takes the base font's height, the second
        // line takes the text's size. With a text size of 20 and no subtext size, both fonts get
        // 20.
        const int textSize = DvIntValue(*textSizeValue).value_or(logFont.lfHeight);
        m_pTextFont = FontOfHeight(logFont, textSize);
        m_pSubtextFont = FontOfHeight(logFont, DvIntValue(*subtextSize).value_or(textSize));
    }
    // An alignment read as 0 becomes 2, which the drawing code treats as centred.
    m_InnerAlign = ReadHAlign(DvTextValue(*innerAlign).value_or(QString()));
    if (m_InnerAlign == 0)
        m_InnerAlign = 2;
    m_InnerVAlign = ReadVAlign(DvTextValue(*innerValign).value_or(QString()));
    if (m_InnerVAlign == 0)
        m_InnerVAlign = 2;
    return true;
}

int DVGraphText::UpdateData(bool) { return ReadyAtOnce(*this); }

int DVGraphText::DrawContent(platform::ui::Dc* dc, const RECT* area) {
    if (!dc || !area || !m_pTextFont || !m_pSubtextFont)
        return 0;
    const MeasuredTextClip clip(
        *dc, QRect(area->left, area->top, area->right - area->left, area->bottom - area->top));
    const int g = GetFontBodyHeight(dc, m_pTextFont.get());
    const int tw = MeasureTextWidth(dc, m_pTextFont.get(), m_Text, 0);
    // The second line is measured only when there is one.
    const bool sub = !m_Subtext.isEmpty();
    const int e = sub ? GetFontBodyHeight(dc, m_pSubtextFont.get()) : 0;
    const int sw = sub ? MeasureTextWidth(dc, m_pSubtextFont.get(), m_Subtext, 0) : 0;
    // The gap between the lines is half the first line's body height, rounded down. With g = 15
    // and e = 10, h is 15 + 7 + 10 = 32; centred between 0 and 100 the block starts at 34 and the
    // second line at 56.
    const int h = sub ? g + int(0.5 * g) + e : g;
    int y = area->top;
    if (m_InnerVAlign == 2)
        y = int((area->top + area->bottom) / 2 - 0.5 * h);
    else if (m_InnerVAlign == 3)
        y = area->bottom - h;
    // Each line is placed by its own width, so a short second line is centred or right-aligned
    // independently of the first.
    const auto left = [&](int w) {
        if (m_InnerAlign == 2)
            return int((area->left + area->right) / 2 - 0.5 * w);
        return m_InnerAlign == 3 ? area->right - w : area->left;
    };
    const COLORREF color = GetStyleColor();
    DrawTextAligned(dc, m_Text, {left(tw), y}, color, m_pTextFont.get(), 1, 1, true, nullptr);
    if (sub)
        DrawTextAligned(dc, m_Subtext, {left(sw), y + g + int(0.5 * g)}, color, m_pSubtextFont.get(), 1, 1, true,
                        nullptr);
    return 1;
}
