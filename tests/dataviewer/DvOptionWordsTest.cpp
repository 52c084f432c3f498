// The option word readers of the layout files and the text colour on a background.
#include "dataviewer/layout/DvKeys.h"
#include "dataviewer/layout/DvOptionWords.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Reader and forwarder cases share one table, each row pairing a callable with a text and the code
// it must return. Matching is exact: another case, a leading blank or another spelling of the same
// number ("1.0" for "1") gives 0. Words belong to their reader, so "center" is 2 for halign and 0
// for valign.
TEST(DvOptionWords, WordsGiveTheirCodesExactly) {
    struct Case {
        const char* reader;
        std::function<int(QStringView)> read;
        QString text;
        // 0 means no match. A whole order n from 1 to 10 has the code n + 2, so "5" gives 7 and
        // "10" gives 12.
        int code;
    };
    const Case cases[] = {
        {"halign", ReadHAlign, "left", 1},
        {"halign", ReadHAlign, "center", 2},
        {"halign", ReadHAlign, "right", 3},
        {"halign", ReadHAlign, "Left", 0},
        {"halign", ReadHAlign, " left", 0},
        {"halign", ReadHAlign, "", 0},
        {"valign", ReadVAlign, "top", 1},
        {"valign", ReadVAlign, "middle", 2},
        {"valign", ReadVAlign, "bottom", 3},
        {"valign", ReadVAlign, "center", 0},
        {"rotation", ReadRotationDir, "cw", 1},
        {"rotation", ReadRotationDir, "ccw", 2},
        {"rotation", ReadRotationDir, "CW", 0},
        {"scale mode", ReadScaleMode, "auto", 1},
        {"scale mode", ReadScaleMode, "fix", 2},
        {"scale mode", ReadScaleMode, "semi", 3},
        {"scale mode", ReadScaleMode, "fixed", 0},
        {"phase", ReadPhaseScale, "auto", 1},
        {"phase", ReadPhaseScale, "180", 2},
        {"phase", ReadPhaseScale, "360", 3},
        {"phase", ReadPhaseScale, "90", 0},
        {"order", ReadOrderCode, "sum", 1},
        {"order", ReadOrderCode, "0.5", 2},
        {"order", ReadOrderCode, "1", 3},
        {"order", ReadOrderCode, "5", 7},
        {"order", ReadOrderCode, "10", 12},
        {"order", ReadOrderCode, "..", 13},
        {"order", ReadOrderCode, "all", 14},
        {"order", ReadOrderCode, "11", 0},
        {"order", ReadOrderCode, "1.0", 0},
        // The forwarders read as the readers do.
        {"halign forwarder", ParseHAlignText, "right", 3},
        {"valign forwarder", ParseVAlignText, "bottom", 3},
        {"scale forwarder", ParseScaleModeText, "semi", 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.read(c.text), c.code) << c.reader << " \"" << c.text.toStdString() << '"';
}

TEST(DvOptionWords, TheWordsAreTheKeyTexts) {
    // These checks tie the key constants to the words the readers accept, so a change on one side
    // alone fails here.
    EXPECT_EQ(ReadHAlign(QString::fromLatin1(dvkey::kLeft)), 1);
    EXPECT_EQ(ReadVAlign(QString::fromLatin1(dvkey::kBottom)), 3);
    EXPECT_EQ(ReadRotationDir(QString::fromLatin1(dvkey::kCcw)), 2);
    // EXPECT_STREQ compares the characters; EXPECT_EQ on two char pointers would compare
    // addresses.
    EXPECT_STREQ(dvkey::kCellId, "cell_id");
    EXPECT_STREQ(dvkey::kRtRldIntDynSec, "rt_rld_int_dyn_sec");
}

// Measured orders give the same codes as the words, so 2 becomes 4. The cases put the limit
// between 0.04 and 0.06 from the nominal order: 1.04 is still order 1, 1.06 is none. Zero and
// negative orders give 0.
TEST(DvOptionWords, HarmonicOrdersWithinTheirTolerance) {
    const std::pair<double, int> cases[] = {
        {1.04, 3}, {1.06, 0}, {0.46, 2}, {0.5, 2}, {0.56, 0}, {2, 4}, {9.96, 12}, {10.1, 0}, {0, 0}, {-1, 0},
    };
    for (auto [order, code] : cases)
        EXPECT_EQ(OrderValueToCode(order), code) << order;
}

TEST(DvOptionWords, IndexOfAnInteger) {
    // With duplicates the first position counts: 1, not 2.
    EXPECT_EQ(FindIntIndex({4, 7, 7, 1}, 7), 1);
    EXPECT_EQ(FindIntIndex({4, 7, 7, 1}, 4), 0);
    EXPECT_EQ(FindIntIndex({4, 7}, 9), -1);
    EXPECT_EQ(FindIntIndex({}, 0), -1);
}

TEST(DvOptionWords, ContrastOnLightAndDarkBackgrounds) {
    constexpr COLORREF kBlack = 0;
    constexpr COLORREF kWhite = 0xFFFFFF;
    // A COLORREF keeps red in its lowest byte. Black text is expected where 1 - (0.299 R + 0.587 G
    // + 0.114 B) / 255 is below one half: pure green gives 0.413, so black; pure red gives 0.701,
    // so white.
    const std::pair<COLORREF, COLORREF> cases[] = {
        {0xFFFFFF, kBlack},
        {0x000000, kWhite},
        {0x808080, kBlack}, // 1 - 128/255 lies just below one half
        {0x7F7F7F, kWhite},
        {static_cast<COLORREF>(-1), kBlack},
        {0x0000FF, kWhite},   // red weighs 0.299
        {0x00FF00, kBlack},   // green 0.587
        {0xFF0000, kWhite},   // blue 0.114
        {0x00FFFF, kBlack},   // yellow
    };
    for (auto [background, text] : cases) {
        EXPECT_EQ(ContrastColor(background), text) << std::hex << background;
        EXPECT_EQ(ContrastTextColor(background), text) << std::hex << background;
    }
}

} // namespace
