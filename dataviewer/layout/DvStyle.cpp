/*
 * Fills the optional values of a DvStyleBlock from a JSON object, driven by one table that ties a
 * key to a kind of value, a group and a block member. A group read walks the object's own members,
 * looks each name up among the rows of that group and lets ReadRow pick the reader for the row's
 * kind. A reader that finds no usable value leaves the member alone, so objects read one after
 * another into the same block override one another key by key. A graph read ends by deriving the
 * small plot font from the plot font then in the block.
 */
#include "dataviewer/layout/DvStyle.h"

#include "controls/DrawPrimitivesFonts.h"
#include "dataviewer/layout/DvKeys.h"
#include "dataviewer/layout/DvOptionWords.h"

#include <string>
#include <string_view>
#include <unordered_map>

namespace {

using B = DvStyleBlock;
using K = DvStyleKind;
using G = DvStyleGroup;

// A non-empty text through one of the word readers (a word outside the list gives 0).
std::optional<int> ReadWord(const Json::Value& object, const char* key, int (*reader)(QStringView)) {
    // An empty text leaves the member as it was, but an unknown word counts as a value: "middle"
    // read with ReadHAlign stores 0 over an earlier 1.
    const std::optional<QString> text = DvReadText(object, key);
    if (!text || text->isEmpty())
        return std::nullopt;
    return reader(*text);
}

// For parsers that answer nullopt themselves: here an unknown word keeps the member's earlier
// value, where ReadWord would store 0.
std::optional<int> ReadSourceWord(const Json::Value& object, const char* key,
                                  std::optional<int> (*parse)(const QString&)) {
    const std::optional<QString> text = DvReadText(object, key);
    return text ? parse(*text) : std::nullopt;
}

// Does nothing for an absent value rather than clearing the target; this is what lets a second
// read add to or override the first.
template <class T> void SetIf(std::optional<T>& target, std::optional<T> value) {
    if (value)
        target = std::move(value);
}

// The row's kind and the type its member pointer holds must agree: std::get throws
// std::bad_variant_access when, say, a K::Int row points at a bool member. The word and source
// kinds share the optional int members with K::Int. A new kind needs a case here, since the switch
// has no default.
void ReadRow(DvStyleBlock& block, const DvStyleRow& row, const Json::Value& object) {
    const char* key = row.key;
    switch (row.kind) {
    case K::Int: SetIf(block.*std::get<std::optional<int> B::*>(row.member), DvReadInt(object, key)); break;
    case K::Double:
        SetIf(block.*std::get<std::optional<double> B::*>(row.member), DvReadDouble(object, key));
        break;
    case K::Bool: SetIf(block.*std::get<std::optional<bool> B::*>(row.member), DvReadBool(object, key)); break;
    case K::Text:
        SetIf(block.*std::get<std::optional<QString> B::*>(row.member), DvReadText(object, key));
        break;
    case K::Color:
        SetIf(block.*std::get<std::optional<COLORREF> B::*>(row.member), DvReadColor(object, key));
        break;
    case K::ColorList:
        SetIf(block.*std::get<std::optional<std::vector<COLORREF>> B::*>(row.member),
              DvReadColorList(object, key));
        break;
    case K::HAlign:
        SetIf(block.*std::get<std::optional<int> B::*>(row.member), ReadWord(object, key, ReadHAlign));
        break;
    case K::VAlign:
        SetIf(block.*std::get<std::optional<int> B::*>(row.member), ReadWord(object, key, ReadVAlign));
        break;
    case K::ScaleMode:
        SetIf(block.*std::get<std::optional<int> B::*>(row.member), ReadWord(object, key, ReadScaleMode));
        break;
    case K::DataSource:
        SetIf(block.*std::get<std::optional<int> B::*>(row.member),
              ReadSourceWord(object, key, ParseDataSource));
        break;
    case K::UnitSource:
        SetIf(block.*std::get<std::optional<int> B::*>(row.member),
              ReadSourceWord(object, key, ParseUnitSource));
        break;
    // Two steps can fail, the text and its parsing; after either one the earlier interval stays.
    case K::TimeInterval: {
        const std::optional<QString> text = DvReadText(object, key);
        if (text)
            SetIf(block.*std::get<std::optional<DvTimeInterval> B::*>(row.member), ParseTimeInterval(*text));
        break;
    }
    // Fonts are held by unique_ptr, so they bypass SetIf. A JSON object replaces the earlier font
    // even when ReadDvFont can't make one, which leaves the member null; a value of another type
    // leaves the font in place.
    case K::Font: {
        const Json::Value& found = DvMember(object, key);
        if (found.isObject())
            block.*std::get<std::unique_ptr<CFont> B::*>(row.member) = ReadDvFont(found);
        break;
    }
    }
}

// The rows of a group by key. An element names a few of the many keys: its own members are
// looked up in the table rather than every row in the element.
const std::unordered_multimap<std::string_view, const DvStyleRow*>& RowsByKey(G group) {
    // The index holds views of the keys and pointers to the rows, not copies. They stay valid
    // because DvStyleTable returns a reference to a static vector that doesn't change once built.
    static const auto build = [](G wanted) {
        std::unordered_multimap<std::string_view, const DvStyleRow*> rows;
        for (const DvStyleRow& row : DvStyleTable())
            if (row.group == wanted)
                rows.emplace(row.key, &row);
        return rows;
    };
    // The groups need an index each because they share keys: "margin" must reach layoutMargin in
    // one and margin in the other. Both are built on the first call, whichever group it asks for.
    static const std::unordered_multimap<std::string_view, const DvStyleRow*> layout = build(G::Layout);
    static const std::unordered_multimap<std::string_view, const DvStyleRow*> graph = build(G::Graph);
    return group == G::Layout ? layout : graph;
}

void ReadGroup(DvStyleBlock& block, G group, const Json::Value& object) {
    const auto& rows = RowsByKey(group);
    // A name without a row in this group gives an empty range and is passed over. The member's
    // value isn't used here, as ReadRow finds it again by the row's key.
    DvForEachMember(object, [&](std::string_view name, const Json::Value&) {
        const auto [first, last] = rows.equal_range(name);
        for (auto row = first; row != last; ++row)
            ReadRow(block, *row->second, object);
    });
}

} // namespace

// A new style value takes a member in DvStyleBlock and a row here; the index and ReadGroup then
// pick it up by themselves. The five keys of the layout group stand in the graph group too, with
// members of their own.
const std::vector<DvStyleRow>& DvStyleTable() {
    using namespace dvkey;
    static const std::vector<DvStyleRow> kRows{
        {kBorderSize, K::Int, G::Layout, &B::layoutBorderSize},
        {kBorderColor, K::Color, G::Layout, &B::layoutBorderColor},
        {kBackgroundColor, K::Color, G::Layout, &B::layoutBackgroundColor},
        {kMargin, K::Int, G::Layout, &B::layoutMargin},
        {kSpacing, K::Int, G::Layout, &B::layoutSpacing},
        {kTitle, K::Text, G::Graph, &B::title},
        {kTitleColor, K::Color, G::Graph, &B::titleColor},
        {kTitleBgColor, K::Color, G::Graph, &B::titleBgColor},
        {kTitleFont, K::Font, G::Graph, &B::titleFont},
        {kTitleAlign, K::HAlign, G::Graph, &B::titleAlign},
        {kNumberPrecision, K::Int, G::Graph, &B::numberPrecision},
        {kSmallVal, K::Bool, G::Graph, &B::smallVal},
        {kMargin, K::Int, G::Graph, &B::margin},
        {kSpacing, K::Int, G::Graph, &B::spacing},
        {kBorderSize, K::Int, G::Graph, &B::borderSize},
        {kBorderColor, K::Color, G::Graph, &B::borderColor},
        {kColor, K::Color, G::Graph, &B::color},
        {kLineSize, K::Int, G::Graph, &B::lineSize},
        {kBackgroundColor, K::Color, G::Graph, &B::backgroundColor},
        {kHdrBgColor, K::Color, G::Graph, &B::hdrBgColor},
        {kHdrHeightCoef, K::Double, G::Graph, &B::hdrHeightCoef},
        {kRowHeightCoef, K::Double, G::Graph, &B::rowHeightCoef},
        {kPlotBackgroundColor, K::Color, G::Graph, &B::plotBackgroundColor},
        {kPlotColor, K::Color, G::Graph, &B::plotColor},
        {kPlotFillColor, K::Color, G::Graph, &B::plotFillColor},
        {kPlotLineSize, K::Int, G::Graph, &B::plotLineSize},
        {kPlotFont, K::Font, G::Graph, &B::plotFont},
        {kGridClr, K::Color, G::Graph, &B::gridClr},
        {kGridLineSize, K::Int, G::Graph, &B::gridLineSize},
        {kDispGrid, K::Bool, G::Graph, &B::dispGrid},
        {kColorPalette, K::ColorList, G::Graph, &B::colorPalette},
        {kFont, K::Font, G::Graph, &B::font},
        {kTimeInterval, K::TimeInterval, G::Graph, &B::timeInterval},
        {kDataSource, K::DataSource, G::Graph, &B::dataSource},
        {kUnitSource, K::UnitSource, G::Graph, &B::unitSource},
        {kDispAlarmColor, K::Bool, G::Graph, &B::dispAlarmColor},
        {kDispLimitValue, K::Bool, G::Graph, &B::dispLimitValue},
        {kDispLegend, K::Bool, G::Graph, &B::dispLegend},
        {kLegendDispBtn, K::Text, G::Graph, &B::legendDispBtn},
        {kDispDataSource, K::Bool, G::Graph, &B::dispDataSource},
        {kDispDbgInf, K::Bool, G::Graph, &B::dispDbgInf},
        {kRtRldIntDynSec, K::Int, G::Graph, &B::rtRldIntDynSec},
        {kCompact, K::Bool, G::Graph, &B::compact},
        {kAlign, K::HAlign, G::Graph, &B::align},
        {kValign, K::VAlign, G::Graph, &B::valign},
        {kScaleMode, K::ScaleMode, G::Graph, &B::scaleMode},
        {kDispAutoSclBtn, K::Bool, G::Graph, &B::dispAutoSclBtn},
        {kAlwaysDispZeroX, K::Bool, G::Graph, &B::alwaysDispZeroX},
        {kAlwaysDispMinmaxX, K::Bool, G::Graph, &B::alwaysDispMinmaxX},
        {kClickable, K::Bool, G::Graph, &B::clickable},
    };
    return kRows;
}

// Each part falls back on its own, so an object that gives a size alone still yields a font. A
// size that isn't a whole number counts as absent: 9.5 gives 12.
std::unique_ptr<CFont> ReadDvFont(const Json::Value& object) {
    FontSpec spec;
    spec.face = DvReadText(object, dvkey::kName).value_or(QStringLiteral("Arial"));
    spec.size = DvReadInt(object, dvkey::kSize).value_or(12);
    spec.weight = DvReadText(object, dvkey::kBold).value_or(QStringLiteral("normal"));
    std::unique_ptr<CFont> font;
    // A font object that was made but holds no font is dropped too, so callers have just the null
    // pointer to test.
    if (!CreateFontFromSpec(font, spec) || (font && font->IsNull()))
        font.reset();
    return font;
}

// Assigning a fresh block covers members added later without a change here. Pointers taken earlier
// to the block's fonts dangle afterwards.
void DvStyleBlock::Clear() { *this = DvStyleBlock{}; }

void DvStyleBlock::ReadLayoutGroup(const Json::Value& object) { ReadGroup(*this, G::Layout, object); }

// The small font is rebuilt on every read, even when this object names no plot font: the one from
// an earlier read is then its source. Without a plot font it ends up null.
void DvStyleBlock::ReadGraphGroup(const Json::Value& object) {
    ReadGroup(*this, G::Graph, object);
    // The small plot font follows the plot font at half its height.
    smallPlotFont.reset();
    LOGFONTW logFont{};
    if (plotFont && plotFont->GetLogFont(logFont)) {
        // Integer division keeps the sign and drops the fraction, so a height of -13 becomes -6.
        // The other attributes, such as face and weight, are carried over.
        logFont.lfHeight /= 2;
        smallPlotFont = std::make_unique<CFont>();
        smallPlotFont->CreateFontIndirect(logFont);
    }
}
