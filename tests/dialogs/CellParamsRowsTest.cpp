// The rows of the parameters page: which rows one cell of each data type gets, the texts of rows
// over several cells, the sampling-frequency choices and the duration text.
#include "CellParamsRowsSupport.h"

#include "core/texts/StrCommon.h"

#include <map>

using namespace paramstest;

namespace {

// The row labels of the row numbers, with the frequency unit Hz.
QStringList LabelsOf(const std::vector<int>& rows, int32_t dataType) {
    // Several row numbers share a label, such as 1, 2 and 3 for "Quantity" or 35, 36 and 37 for
    // "Averaging Type". A comparison by label therefore checks that such a row is there, but not
    // which of its variants it is. Row 48 is left out because it stands for several labels and is
    // expanded below.
    static const std::map<int, QString> labels = {
        {1, "Quantity"},
        {2, "Quantity"},
        {3, "Quantity"},
        {4, "Input"},
        {5, "Input A"},
        {6, "Input B"},
        {7, "Channel"},
        {8, "Pulses Per Rotation"},
        {9, "Tacho Trig Level[V]"},
        {10, "Trigger Control"},
        {11, "Triggers"},
        {12, "Length[s]"},
        {13, "Fmin[Hz]"},
        {14, "Fmax[Hz]"},
        {15, "FS[Hz]"},
        {16, "FMax"},
        {17, "Range[Hz]"},
        {18, "Delvan Vel Fmin[Hz]"},
        {19, "Delvan Acc Fmin[Hz]"},
        {20, "Lines"},
        {21, "Orders"},
        {22, "Window Type"},
        {23, "Window Type 2"},
        {24, "Result type"},
        {25, "Demod Fmin[Hz]"},
        {26, "Demod Fmax[Hz]"},
        {27, "VFD Fmin[Hz]"},
        {28, "VFD Fmax[Hz]"},
        {29, "VornicFs"},
        {30, "FS[Hz]"},
        {31, "Detect Type"},
        {32, "Detect Type"},
        {33, "Component"},
        {35, "Averaging Type"},
        {36, "Averaging Type"},
        {37, "Averaging Type"},
        {38, "Avg"},
        {39, "Frequency Weighting"},
        {40, "Freq. Range"},
        {41, "Resolution"},
        {42, "Overlap"},
        {43, "Orders"},
        {44, "Order/Frequency"},
        {45, "Value"},
        {46, "Resolution"},
        {47, "Bin. Input"},
        {49, "Estimated Measurement Time"},
        {50, "Export"},
        {52, "Interval"},
        {53, "Bands Per Interval"},
        {54, "Duration[HH:MM]"},
    };
    QStringList out;
    for (int row : rows) {
        // Row 48 becomes eight labels in the order AC1, DC1, AC2, DC2 and so on up to AC4, DC4.
        if (row == 48) {
            for (int ch = 1; ch <= 4; ++ch)
                out << QStringLiteral("AC%1").arg(ch) << QStringLiteral("DC%1").arg(ch);
        } else if (row == 22 && dataType == 22) {
            // Type 22 numbers its first window label. Type 50 also lists rows 22 and 23 but keeps
            // the plain "Window Type", so the choice depends on the data type and not on the
            // presence of row 23.
            out << "Window Type 1";
        } else {
            // A row number without an entry makes at() throw, so a wrong number in a table fails
            // the test instead of adding an empty label.
            out << labels.at(row);
        }
    }
    return out;
}

} // namespace

// Adds nothing to the base fixture; it gives the tests below their own suite name.
class CellParamsRowsTest : public ParamsDbFixture {};

// One stored cell of each data type under a three-axis point of an online database: every row
// its type can have (rows 10-12 with the trigger off, so the length row in seconds).
TEST_F(CellParamsRowsTest, TheRowsOfOneCellOfEachDataType) {
    // The online flag decides rows as well: speed cells list rows 8 and 9 here, while the two-cell
    // test below expects both to be absent outside an online database.
    m_Db->SetOnlineDatabase(1);
    // The key is the data type, the value its row numbers from top to bottom; order counts, as
    // whole label lists are compared. Type 6 with {2, 7, 8, 9, 36, 38, 50} must read Quantity,
    // Channel, Pulses Per Rotation, Tacho Trig Level[V], Averaging Type, Avg, Export. An empty
    // list means the page must show no row at all.
    const std::map<int32_t, std::vector<int>> table = {
        {1, {1, 4, 10, 12, 13, 14, 31, 36, 38, 50}},
        {2, {1, 4, 12, 25, 26, 32, 33, 36, 38, 50}},
        {3, {3, 31, 50}},
        {4, {3, 4, 36, 38, 50}},
        {5, {1, 5, 6, 10, 12, 14, 15, 36, 38, 50}},
        {6, {2, 7, 8, 9, 36, 38, 50}},
        {7, {1, 4, 13, 17, 20, 22, 35, 38, 42, 49}},
        {8, {1, 4, 17, 20, 22, 25, 26, 35, 38, 42, 49}},
        {9, {1, 4, 10, 12, 13, 14, 15, 38}},
        {10, {1, 4, 12, 25, 26}},
        {11, {1, 38, 50}},
        {12, {1, 5, 6, 10, 12, 14, 15, 38}},
        {13, {1, 4, 16, 35, 38, 43, 46}},
        {14, {1, 4, 16, 35, 38, 44, 45, 46, 50}},
        {15, {1, 4, 12, 13, 29}},
        {16, {12, 30, 48}},
        {17, {1, 5, 6, 38, 50}},
        {18, {5, 6, 16, 38, 44, 45, 46, 50}},
        {19, {}},
        {20, {47, 50}},
        {21, {}},
        {22, {5, 6, 17, 20, 22, 23, 24, 38, 42}},
        {23, {4, 18, 19}},
        {24, {50}},
        {25, {}},
        {26, {}},
        {27, {1, 5, 6, 16, 35, 38, 43}},
        {28, {1, 5, 6, 50}},
        {29, {1, 4, 14, 20, 21, 35, 38}},
        {30, {1, 37, 38, 39, 40, 41}},
        {31, {}},
        {32, {}},
        {33, {4, 37, 38, 39, 50}},
        {34, {1, 5, 6, 10, 12, 14, 15, 35, 38, 50}},
        {35, {1, 4, 10, 12, 13, 14, 31, 36, 38, 52, 53, 54}},
        {36, {1, 4, 13, 17, 20, 22, 54}},
        {37, {1, 4, 17, 20, 22, 25, 26, 54}},
        {38, {1, 4, 14, 20, 21, 54}},
        {39, {1, 4, 16, 43, 46, 54}},
        {40, {1, 4, 12, 25, 26, 32, 33, 36, 38, 52, 53, 54}},
        {41, {1, 7, 8, 9, 36, 38, 52, 53, 54}},
        {42, {1, 5, 6, 10, 12, 14, 36, 38, 52, 53, 54}},
        {43, {1, 4, 36, 38, 52, 53, 54}},
        {44, {1, 4, 12, 25, 29}},
        {45, {1, 4, 20, 22, 25, 29, 35, 38, 42}},
        {46, {1, 50}},
        {47, {1, 4, 13, 17, 20, 22, 38, 42}},
        {48, {1, 4, 27, 28, 36, 38, 50}},
        {49, {1, 4, 13, 17, 20, 22, 35, 38, 42}},
        {50, {1, 5, 6, 13, 17, 20, 22, 23, 35, 38, 42, 49}},
    };
    std::map<int32_t, int32_t> ids;
    // A type for which no cell comes back gets no id and drops out of the loop further down; the
    // size comparison at the end of the test turns that into a failure.
    for (const auto& [type, rows] : table)
        if (CDataCell* cell = AddCell(m_P3, type))
            ids[type] = cell->GetId();
    // The rows come from the stored cells, read back from the file.
    std::vector<int32_t> idList;
    // The map is walked in ascending data type here and again in the checking loop, so the cell at
    // position i belongs to the i-th entry of ids.
    for (const auto& [type, id] : ids)
        idList.push_back(id);
    const std::vector<CDataCell*> cells = Reopen(idList);
    ASSERT_TRUE(m_Db->IsOnlineDatabase());
    size_t i = 0;
    for (const auto& [type, id] : ids) {
        CDataCell* cell = cells[i++];
        // These two assertions end the whole test, since a null or shifted cell would make the
        // later comparisons meaningless. The label comparison is an EXPECT, so one wrong type does
        // not hide the others.
        ASSERT_NE(cell, nullptr) << type;
        ASSERT_EQ(cell->GetDataType(), type);
        Page({cell});
        EXPECT_EQ(RowLabels(List()), LabelsOf(table.at(type), type)) << "type " << type;
    }
    EXPECT_EQ(ids.size(), table.size());
}

namespace {

// Reads the whole parameter block, changes one switch and writes the block back, so the cell's
// other parameters keep their values. A failed ASSERT here leaves only this helper, and the
// calling test goes on.
void SetAc1(CDataCell* cell, bool on) {
    MeasParamBlock block{};
    ASSERT_TRUE(cell->GetMeasParamBlock(block));
    block[MEAS_PARAM_AT(RecordParams, channelSwitches)] = on ? 1 : 0;
    ASSERT_TRUE(cell->SetMeasParamBlock(block));
}

} // namespace

// Texts of rows over two stored cells read back from the file: the common value, or the
// marker where the cells differ.
TEST_F(CellParamsRowsTest, TwoCellsAgreeingOrDiffering) {
    const QString marker = g_strCommon.PrevValues;
    struct Case {
        const char* what;
        int32_t type;
        int point;                                 // the axes of the point
        std::function<void(CDataCell*, int)> edit; // the second argument: 0 or 1, which cell
        QString label;
        QString text;             // "*": any text
        QStringList choicesStart; // the first choices, when given
        QStringList absent;       // labels the page must not show
    };
    // The marker's place among the choices depends on the row: it comes first for AC1 and Detect
    // Type, but last for Trigger Control. When the trigger controls differ (1 in one cell, 2 in
    // the other), neither the length row nor the trigger count row may appear.
    const std::vector<Case> cases = {
        {"AC1 on in both", 16, 1, [](CDataCell* c, int) { SetAc1(c, true); }, "AC1", "On", {"Off", "On"}, {}},
        {"AC1 on in one",
         16,
         1,
         [](CDataCell* c, int i) { SetAc1(c, i == 0); },
         "AC1",
         marker,
         {marker, "Off", "On"},
         {}},
        {"trigger controls differ",
         1,
         2,
         [](CDataCell* c, int i) { c->SetTrigControl(i + 1); },
         "Trigger Control",
         marker,
         {"Off", "On", marker},
         {"Length[s]", "Triggers"}},
        {"trigger on in both",
         1,
         2,
         [](CDataCell* c, int i) {
             // Trigger control 2 is "On". With it on in both cells the Triggers row is shown and
             // the Length row is not.
             c->SetTrigControl(2);
             c->SetTrigCount(i == 0 ? 4 : 4);
         },
         "Triggers",
         "4",
         {"1", "2", "4"},
         {"Length[s]"}},
        {"manual values of differing detection",
         3,
         1,
         [](CDataCell* c, int i) { c->SetDetectType(i == 0 ? 1 : 3); },
         "Detect Type",
         marker,
         {marker, "< None >", "RMS"},
         {}},
        {"one-axis point", 1, 1, [](CDataCell*, int) {}, "Fmax[Hz]", "*", {}, {"Input"}},
        {"three-axis point",
         5,
         3,
         [](CDataCell* c, int) {
             // The first argument is the channel code, the second the input. Code 4 on input 0 is
             // what Input A shows as "X"; code 6 on input 1 is "Z".
             c->SetInput(4, 0);
             c->SetInput(6, 1);
         },
         "Input A",
         "X",
         {"X", "Y", "Z"},
         {"Input"}},
        {"speed cells outside an online database",
         6,
         1,
         [](CDataCell*, int) {},
         "Channel",
         "1",
         {"1", "2", "3", "4"},
         {"Pulses Per Rotation", "Tacho Trig Level[V]"}},
    };
    for (const Case& c : cases) {
        // The assertions are shared by all cases, so the trace is what names the failing one.
        SCOPED_TRACE(c.what);
        std::vector<int32_t> ids;
        for (int i = 0; i < 2; ++i)
            ids.push_back(
                AddCell(Point(c.point), c.type, [&](CDataCell* cell) { c.edit(cell, i); })->GetId());
        const std::vector<CDataCell*> cells = Reopen(ids);
        Reattach();
        Page(cells);
        // With "*" the text is not compared, but the row must still exist, as the check after this
        // one shows.
        if (c.text != "*") {
            EXPECT_EQ(Text(List(), c.label), c.text);
        }
        EXPECT_GE(RowOf(List(), c.label), 0);
        const QStringList choices = Choices(List(), c.label);
        // Compares just the leading choices, so longer lists pass. An empty choicesStart compares
        // two empty lists and checks nothing.
        EXPECT_EQ(choices.mid(0, c.choicesStart.size()), c.choicesStart);
        for (const QString& label : c.absent)
            EXPECT_EQ(RowOf(List(), label), -1) << label.toStdString();
    }
}

TEST_F(CellParamsRowsTest, SampleRateChoicesAndDurationTexts) {
    Page({AddCell(m_P1, 9)});
    const QString by = g_strCommon.FSByBandFmax;
    // A rate too close to Fmax is not offered. For 30000 the choice 65,536, about 2.18 times Fmax,
    // is left out, while 90,000, three times Fmax, stays. For 40000 even 90,000 is only 2.25 times
    // Fmax, which leaves the band entry alone.
    const std::vector<std::pair<float, QStringList>> rates = {
        {1000, {"4,096", "8,192", "16,384", "32,768", "65,536", "90,000", by}},
        {30000, {"90,000", by}},
        {40000, {by}},
    };
    for (const auto& [fmax, expected] : rates) {
        // The old entry must be gone afterwards: the function replaces the list and does not
        // append to it.
        QStringList choices = {"stale"};
        m_Page->BuildSampleRateChoices(choices, fmax);
        EXPECT_EQ(choices, expected) << fmax;
    }
    // Seconds are shown only when they are not zero: 3661 is 3600 + 60 + 1 and gives "01:01:01",
    // but 21600 gives "06:00". Hours run on past a day, so 360000 / 3600 gives "100:00". The value
    // -1 gives the marker for differing cells.
    const std::vector<std::pair<int32_t, QString>> durations = {
        {21600, "06:00"}, {3661, "01:01:01"}, {360000, "100:00"}, {-1, g_strCommon.PrevValues}, {0, "00:00"}};
    for (const auto& [seconds, text] : durations)
        EXPECT_EQ(CDataCellParams::FormatDurationText(seconds), text) << seconds;
}

// Spectra of different averages and overlaps show the marker in both rows, and OK after an
// edit of another row leaves each cell's own values in the file.
TEST_F(CellParamsRowsTest, DifferingAveragesAndOverlapsAreKept) {
    const QString marker = g_strCommon.PrevValues;
    std::vector<int32_t> ids;
    for (int i = 0; i < 2; ++i)
        ids.push_back(AddCell(m_P1, 7, [&](CDataCell* c) {
                          c->SetAveragesCount(i == 0 ? 4 : 8);
                          c->SetOverlap(i == 0 ? 25.f : 50.f);
                          c->SetLines(400);
                      })->GetId());
    Page(Reopen(ids));
    EXPECT_EQ(Text(List(), "Avg"), marker);
    EXPECT_EQ(Choices(List(), "Avg").front(), marker);
    EXPECT_EQ(Text(List(), "Overlap"), marker);
    // Editing a row on which both cells agree (400 lines) proves that applying writes something,
    // so the unchanged averages and overlaps are not just the result of nothing being stored.
    Type(List(), "Lines", "800");
    // Applying changes the cells in memory; the loop after it stores them. A row still showing the
    // marker must be skipped here, or both cells would end up with one value.
    m_Page->ApplyToCells();
    for (CDataCell* cell : m_Cells)
        ASSERT_TRUE(cell->InsertIntoDb());
    const std::vector<CDataCell*> read = Reopen(ids);
    EXPECT_EQ(read[0]->GetAveragesCount(), 4);
    EXPECT_EQ(read[1]->GetAveragesCount(), 8);
    EXPECT_EQ(read[0]->GetOverlap(), 25.f);
    EXPECT_EQ(read[1]->GetOverlap(), 50.f);
    EXPECT_EQ(read[0]->GetLines(), 800);
    EXPECT_EQ(read[1]->GetLines(), 800);
}

// A spectrum and a time waveform together: the rows both have, the first Quantity row among
// them; speed cells show their unit read-only, applied only while no cell holds data.
TEST_F(CellParamsRowsTest, MixedSelectionsAndTheSpeedUnit) {
    // By the table above, type 7 has rows 1, 4, 13, 17, 20, 22, 35, 38, 42, 49 and type 9 has 1,
    // 4, 10, 12, 13, 14, 15, 38. Common to both are 1, 4, 13 and 38, which are the four labels
    // expected.
    Page({AddCell(m_P2, 7), AddCell(m_P2, 9)});
    EXPECT_EQ(RowLabels(List()), (QStringList{"Quantity", "Input", "Fmin[Hz]", "Avg"}));
    EXPECT_TRUE(m_Page->HasRow(RowQuantity));

    CDataCell* speed = AddCell(m_P1, 6);
    Page({speed});
    EXPECT_FALSE(Enabled(List(), "Quantity"));
    EXPECT_TRUE(m_Page->HasRow(RowSpeedQuantity));
    // The id is taken before reopening, because the cell is looked up again by id and the old
    // pointer is not used afterwards.
    const int32_t id = speed->GetId();
    ASSERT_TRUE(speed->SetHasData(true));
    Page(Reopen({id}));
    EXPECT_FALSE(Enabled(List(), "Quantity"));
    // The row is still in the list, found by its label, yet the page no longer counts it as one it
    // applies. Being shown and being marked are thus two separate states.
    EXPECT_FALSE(m_Page->HasRow(RowSpeedQuantity));
}
