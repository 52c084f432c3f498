/*
 * Turns option words from the layout into small integer codes and offers a few lookups for lists
 * and colors. The Read functions share WordCode, which numbers the words from 1 in the order
 * listed, so 0 stands for an unknown or empty text. Reordering a list changes the codes that
 * callers receive.
 */
#include "dataviewer/layout/DvOptionWords.h"

#include "dataviewer/layout/DvKeys.h"

#include <QLatin1StringView>

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {

// The 1-based place of text among the words; 0 when none matches exactly.
int WordCode(QStringView text, std::initializer_list<const char*> words) {
    // Every word has letters: a missing member's empty text is none of them.
    if (text.isEmpty())
        return 0;
    int code = 1;
    for (const char* word : words) {
        if (text == QLatin1StringView(word))
            return code;
        ++code;
    }
    return 0;
}

} // namespace

int ReadHAlign(QStringView text) { return WordCode(text, {dvkey::kLeft, dvkey::kCenter, dvkey::kRight}); }

int ReadVAlign(QStringView text) { return WordCode(text, {dvkey::kTop, dvkey::kMiddle, dvkey::kBottom}); }

int ReadRotationDir(QStringView text) { return WordCode(text, {dvkey::kCw, dvkey::kCcw}); }

int ReadScaleMode(QStringView text) { return WordCode(text, {"auto", "fix", "semi"}); }

int ReadPhaseScale(QStringView text) { return WordCode(text, {"auto", "180", "360"}); }

// "sum" is 1, "0.5" is 2, "1" is 3, "10" is 12, ".." is 13 and "all" is 14; OrderValueToCode
// relies on these places.
int ReadOrderCode(QStringView text) {
    return WordCode(text, {"sum", "0.5", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "..", "all"});
}

// Gives the code ReadOrderCode has for the same order, with a tolerance of 0.05: 1.04 is taken as
// 1 and gives 3, while 1.2 matches nothing and gives 0.
int OrderValueToCode(double order) {
    constexpr double kOrders[] = {0.5, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    for (int i = 0; i < static_cast<int>(std::size(kOrders)); ++i)
        if (std::fabs(order - kOrders[i]) <= 0.05)
            return i + 2;
    return 0;
}

int FindIntIndex(const std::vector<int>& list, int value) {
    const auto it = std::find(list.begin(), list.end(), value);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

COLORREF ContrastColor(COLORREF background) {
    constexpr COLORREF kBlack = 0;
    constexpr COLORREF kWhite = 0xFFFFFF;
    if (background == static_cast<COLORREF>(-1))
        return kBlack;
    // Red is in the lowest byte: 0x0000FF has luminance 76, so 1 - 0.299 = 0.701 gives white,
    // while green 0x00FF00 gives 0.413 and black.
    const double r = background & 0xFF;
    const double g = (background >> 8) & 0xFF;
    const double b = (background >> 16) & 0xFF;
    const double luminance = 0.299 * r + 0.587 * g + 0.114 * b;
    return 1 - luminance / 255 < 0.5 ? kBlack : kWhite;
}
