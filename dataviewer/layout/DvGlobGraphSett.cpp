/*
 * Fills the settings from one JSON value by resetting the members and then reading them key by
 * key.
 */
#include "dataviewer/layout/DvGlobGraphSett.h"

#include "controls/DrawPrimitivesFonts.h"
#include "dataviewer/layout/DvKeys.h"
#include "dataviewer/layout/DvStyleValues.h"

bool GlobGraphSett::Read(const Json::Value& value) {
    if (value.isNull())
        return false;
    // The font, its color and size, and the palette are not written on every path below; without
    // the reset a second read would keep the old ones.
    Reset();
    borderColor = DvJsonGetColor(value, dvkey::kBorderColor, 0xFFFFFF);
    // The fallbacks here differ from the member defaults: without the key the size is 2, not 1,
    // and the precision below is 5, not 2.
    borderSize = DvReadInt(value, dvkey::kBorderSize).value_or(2);
    color = DvJsonGetColor(value, dvkey::kColor, 0xFFFFFF);
    backgroundColor = DvJsonGetColor(value, dvkey::kBackgroundColor, 0xFFFFFF);
    const Json::Value& fontValue = DvMember(value, dvkey::kFont);
    if (fontValue.isString() && fontValue.asString() == "auto") {
        // No font is made here: font stays null.
        fontSize = -1;
    } else if (fontValue.isObject()) {
        FontSpec spec;
        spec.face = DvReadText(fontValue, dvkey::kName).value_or(QString());
        spec.size = DvReadInt(fontValue, dvkey::kSize).value_or(0);
        spec.weight = DvReadText(fontValue, dvkey::kBold).value_or(QString());
        fontColor = DvJsonGetColor(fontValue, dvkey::kColor, 0xFFFFFF);
        fontSize = spec.size;
        CreateFontFromSpec(font, spec);
    }
    numberPrecision = DvReadInt(value, dvkey::kNumberPrecision).value_or(5);
    if (auto palette = DvReadColorList(value, dvkey::kColorPalette))
        colorPalette = std::move(*palette);
    return true;
}
