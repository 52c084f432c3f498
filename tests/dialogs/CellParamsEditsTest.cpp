// What the parameters page re-derives after a row was edited through its editor: the averages
// text, the estimated time, resolution lists and speed values, the component row and the
// duration text; and which edits end the template.
#include "CellParamsApplySupport.h"
#include "CellParamsRowsSupport.h"

#include "core/texts/StrCommon.h"

using namespace paramstest;

class CellParamsEditsTest : public ParamsDbFixture {};

TEST_F(CellParamsEditsTest, AveragesAndTheEstimatedTime) {
    Page({AddCell(m_P1, 7)});
    const struct {
        const char* typed;
        const char* shown;
    } averages[] = {{"4", "4"}, {"1", "Off"}, {"0", "Off"}, {"x", "Off"}, {"1000", "1,000"}};
    for (const auto& a : averages) {
        m_Page->templateId = 7;
        Type(List(), "Avg", a.typed);
        EXPECT_EQ(Text(List(), "Avg"), a.shown) << a.typed;
        EXPECT_EQ(m_Page->templateId, 0);
    }
    // 400 lines over 1000 Hz: 0.4 s a block; four half-overlapping blocks take 1 s.
    Type(List(), "Lines", "400");
    Type(List(), "Range[Hz]", "1000");
    Type(List(), "Avg", "4");
    Type(List(), "Overlap", "50%");
    EXPECT_EQ(Text(List(), "Estimated Measurement Time"), "1 s");
    Type(List(), "Avg", "Off");
    EXPECT_EQ(Text(List(), "Estimated Measurement Time"), "0.4 s");
    // Without a range a block takes as many seconds as it has lines.
    Type(List(), "Range[Hz]", "0");
    EXPECT_EQ(Text(List(), "Estimated Measurement Time"), "400 s");
}

TEST_F(CellParamsEditsTest, OrderRangesChooseTheResolutions) {
    Page({AddCell(m_P1, 13)});
    QStringList eights, fours;
    for (int n = 8; n <= 65536; n *= 2)
        eights << QStringLiteral("Speed / %1").arg(FormatIntGrouped(n));
    fours << "Speed / 4" << eights;
    Type(List(), "Orders", "1/2, 1-10");
    EXPECT_EQ(Choices(List(), "Resolution"), eights);
    EXPECT_EQ(Text(List(), "Resolution"), "Speed / 8");
    Type(List(), "Orders", "1-5");
    EXPECT_EQ(Choices(List(), "Resolution"), fours);
    EXPECT_EQ(Text(List(), "Resolution"), "Speed / 4");
    // A typed count below the least of the range becomes that least count.
    Type(List(), "Orders", "1/2, 1-5");
    Type(List(), "Resolution", "Speed / 2");
    EXPECT_EQ(Text(List(), "Resolution"), "Speed / 8");
    EXPECT_EQ(CDataCellParams::ResolutionCounts(0.2), (std::vector<int32_t>{20, 40, 100, 200, 2000}));
}

TEST_F(CellParamsEditsTest, SpeedValuesSnapToTheResolution) {
    Page({AddCell(m_P1, 14)});
    Type(List(), "Order/Frequency", "Speed");
    EXPECT_EQ(Text(List(), "Value"), "1");
    EXPECT_EQ(Choices(List(), "Value"),
              (QStringList{"0.2", "0.25", "0.3333", "0.5", "1", "2", "3", "4", "5"}));
    EXPECT_EQ(Text(List(), "Resolution"), "Speed / 20");
    Type(List(), "Value", "0.33");
    Type(List(), "Resolution", "Speed / 20");
    EXPECT_EQ(Text(List(), "Value"), "0.35");
    m_Page->speedValueValue = "-1";
    Type(List(), "Resolution", "Speed / 20");
    EXPECT_EQ(Text(List(), "Value"), "1");
    // Too fine a count is put back to four, the value left.
    Type(List(), "Resolution", "Speed / 2");
    EXPECT_EQ(Text(List(), "Resolution"), "Speed / 4");

    Type(List(), "Order/Frequency", "Frequency [Hz]");
    EXPECT_EQ(Text(List(), "Value"), "25");
    EXPECT_EQ(Choices(List(), "Value"), (QStringList{"25", "30", "50", "60"}));
    EXPECT_EQ(Text(List(), "Resolution"), "Frequency / 4");
    Type(List(), "Resolution", "Frequency / 2");
    EXPECT_EQ(Text(List(), "Resolution"), "Frequency / 4");
    Type(List(), "Resolution", "Frequency / 400");
    EXPECT_EQ(Text(List(), "Resolution"), "Frequency / 400");
}

TEST_F(CellParamsEditsTest, TheSecondDetectionSwitchesTheComponent) {
    Page({AddCell(m_P1, 2)});
    Type(List(), "Detect Type", "True 0-P");
    EXPECT_FALSE(Enabled(List(), "Component"));
    Type(List(), "Detect Type", "RMS");
    EXPECT_TRUE(Enabled(List(), "Component"));

    // A cell holding data keeps both rows locked, whatever the detection text.
    CDataCell* measured = AddCell(m_P1, 2);
    ASSERT_TRUE(measured->SetHasData(true));
    const int32_t id = measured->GetId();
    CDataCell* reread = Reopen({id}).front();
    ASSERT_TRUE(reread->HasData());
    Page({reread});
    EXPECT_FALSE(Enabled(List(), "Component"));
    m_Page->detectValueTrue = "RMS";
    m_Page->OnDetectionEdited();
    EXPECT_FALSE(Enabled(List(), "Component"));
}

TEST_F(CellParamsEditsTest, TheDurationRow) {
    BoxRecorder boxes;
    Page({AddCell(m_P1, 35)});
    m_Page->templateId = 3;
    Type(List(), "Duration[HH:MM]", "1:00");
    EXPECT_EQ(Text(List(), "Duration[HH:MM]"), "01:00");
    Type(List(), "Duration[HH:MM]", "2:30:15");
    EXPECT_EQ(Text(List(), "Duration[HH:MM]"), "02:30:15");
    EXPECT_TRUE(boxes.texts.isEmpty());
    Type(List(), "Duration[HH:MM]", "x");
    EXPECT_EQ(boxes.texts, QStringList{"'x' is not a valid input"});
    EXPECT_EQ(Text(List(), "Duration[HH:MM]"), "06:00");
    EXPECT_EQ(m_Page->templateId, 3);
}

// Cells of different durations: leaving the row with "< Various >" is refused, and the default
// it gets instead is what OK writes into every cell.
TEST_F(CellParamsEditsTest, VariousDurationsBecomeTheDefault) {
    BoxRecorder boxes;
    std::vector<int32_t> ids;
    for (int32_t seconds : {3600, 7200})
        ids.push_back(AddCell(m_P1, 35, [&](CDataCell* c) { c->SetAccumDuration(seconds); })->GetId());
    Page(Reopen(ids));
    EXPECT_EQ(Text(List(), "Duration[HH:MM]"), "< Various >");
    Type(List(), "Duration[HH:MM]", "< Various >");
    EXPECT_EQ(boxes.texts, QStringList{"'< Various >' is not a valid input"});
    EXPECT_EQ(Text(List(), "Duration[HH:MM]"), "06:00");
    m_Page->ApplyToCells();
    for (CDataCell* cell : m_Cells)
        ASSERT_TRUE(cell->InsertIntoDb());
    for (CDataCell* cell : Reopen(ids))
        EXPECT_EQ(cell->GetAccumDuration(), 21600);
}

// Rows with a handler of their own end the template; FMax and Bin. Input change only their text.
TEST_F(CellParamsEditsTest, WhichEditsEndTheTemplate) {
    const struct {
        int32_t type;
        const char* label;
        const char* typed;
        bool ends;
    } cases[] = {
        {29, "Orders", "200", true},          {7, "Lines", "800", true},
        {13, "FMax", "800", false},           {20, "Bin. Input", "3", false},
        {7, "Window Type", "Flat Top", true}, {9, "FS[Hz]", "By Band Fmax", false},
    };
    for (const auto& c : cases) {
        Page({AddCell(m_P1, c.type)});
        m_Page->templateId = 12;
        Type(List(), c.label, c.typed);
        EXPECT_EQ(Text(List(), c.label), c.typed) << c.label;
        EXPECT_EQ(m_Page->templateId, c.ends ? 0 : 12) << c.label;
    }
}
