#pragma once

#include "dataviewer/layout/DvStyleValues.h"

#include "core/gui/FontUtils.h"
#include "platform/ColorRef.h"

#include <QString>

#include <json/json.h>

#include <memory>
#include <optional>
#include <variant>
#include <vector>

// The optional style values a node of a dashboard carries. Each is absent until a read sets
// it; a node that has none asks its parent (see DVObject). The two groups: the layout group
// serves layouts and the tab page, the graph group serves widgets and the subtrees below
// layouts.
struct DvStyleBlock {
    // Layout group.
    std::optional<int> layoutBorderSize;
    std::optional<COLORREF> layoutBorderColor;
    std::optional<COLORREF> layoutBackgroundColor;
    std::optional<int> layoutMargin;
    std::optional<int> layoutSpacing;
    // Graph group.
    std::optional<QString> title;
    std::optional<COLORREF> titleColor;
    std::optional<COLORREF> titleBgColor;
    std::unique_ptr<CFont> titleFont;
    std::optional<int> titleAlign;
    std::optional<int> numberPrecision;
    std::optional<bool> smallVal;
    std::optional<int> margin;
    std::optional<int> spacing;
    std::optional<int> borderSize;
    std::optional<COLORREF> borderColor;
    std::optional<COLORREF> color;
    std::optional<int> lineSize;
    std::optional<COLORREF> backgroundColor;
    std::optional<COLORREF> hdrBgColor;
    std::optional<double> hdrHeightCoef;
    std::optional<double> rowHeightCoef;
    std::optional<COLORREF> plotBackgroundColor;
    std::optional<COLORREF> plotColor;
    std::optional<COLORREF> plotFillColor;
    std::optional<int> plotLineSize;
    std::unique_ptr<CFont> plotFont;
    std::unique_ptr<CFont> smallPlotFont; // made from the plot font, never read
    std::optional<COLORREF> gridClr;
    std::optional<int> gridLineSize;
    std::optional<bool> dispGrid;
    std::optional<std::vector<COLORREF>> colorPalette;
    std::unique_ptr<CFont> font;
    std::optional<DvTimeInterval> timeInterval;
    std::optional<int> dataSource;
    std::optional<int> unitSource;
    std::optional<bool> dispAlarmColor;
    std::optional<bool> dispLimitValue;
    std::optional<bool> dispLegend;
    std::optional<QString> legendDispBtn;
    std::optional<bool> dispDataSource;
    std::optional<bool> dispDbgInf;
    std::optional<int> rtRldIntDynSec;
    std::optional<bool> compact;
    std::optional<int> align;
    std::optional<int> valign;
    std::optional<int> scaleMode;
    std::optional<bool> dispAutoSclBtn;
    std::optional<bool> alwaysDispZeroX;
    std::optional<bool> alwaysDispMinmaxX;
    std::optional<bool> clickable;

    // Every value absent, fonts freed.
    void Clear();
    // Sets every value of the group whose key the object holds with a valid value; the
    // others stay. Nothing for an absent or null object.
    void ReadLayoutGroup(const Json::Value& object);
    void ReadGraphGroup(const Json::Value& object);
};

// How the value of a key is read from the file.
enum class DvStyleKind {
    Int,
    Double,
    Bool,
    Text,
    Color,
    ColorList,
    HAlign,
    VAlign,
    ScaleMode,
    Font,
    TimeInterval,
    DataSource,
    UnitSource,
};
enum class DvStyleGroup { Layout, Graph };

using DvStyleMember =
    std::variant<std::optional<int> DvStyleBlock::*, std::optional<double> DvStyleBlock::*,
                 std::optional<bool> DvStyleBlock::*, std::optional<QString> DvStyleBlock::*,
                 std::optional<COLORREF> DvStyleBlock::*, std::optional<std::vector<COLORREF>> DvStyleBlock::*,
                 std::unique_ptr<CFont> DvStyleBlock::*, std::optional<DvTimeInterval> DvStyleBlock::*>;

// One style value: its key, how it is read, its group and where the block holds it.
struct DvStyleRow {
    const char* key;
    DvStyleKind kind;
    DvStyleGroup group;
    DvStyleMember member;
};

// The rows of both groups in block order (the small plot font has none: it follows the plot
// font).
const std::vector<DvStyleRow>& DvStyleTable();

// The font of a font object: "name" (Arial), "size" in pixels (12), "bold" a weight name
// ("normal"); null when it can't be made.
std::unique_ptr<CFont> ReadDvFont(const Json::Value& object);
