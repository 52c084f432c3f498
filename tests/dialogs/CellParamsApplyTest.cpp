// The parameters page written into a template's block and into the cells (read back from the
// reopened file), and a template's block shown in the rows.
#include "CellDlgTestSupport.h"
#include "CellParamsApplySupport.h"
#include "CellSaveTestSupport.h"

#include "core/FormatString.h"
#include "core/texts/StrCommon.h"
#include "dialogs/cell/DataCellDlg.h"
#include "model/cells/CellSelection.h"
#include "model/cells/ParamBlockAccess.h"

#include <QComboBox>
#include <QPushButton>

#include <cstring>
#include <functional>

using namespace paramstest;

namespace {

// Checks the parameters page in both directions: its texts go through FillParamBlock into a
// template block and through ApplyToCells into cells, and ApplyTemplate brings a block back into
// the rows. Model builds a page without a window, where tests set the text fields themselves; Page
// shows the rows and Type edits them. Values applied to cells are read after SaveAndReopen, whose
// returned pointers replace the ones passed in. The tests on the second fixture run the same page
// inside the cell dialog, where its unit also reaches the limits page and OK or Cancel decides
// what is stored.
class CellParamsApplyTest : public ParamsModelFixture {
protected:
    // rec.Data must have room for block.size() bytes, since the block is copied byte for byte.
    SubTypeRec Template(int32_t id, const MeasParamBlock& block) {
        SubTypeRec rec;
        rec.Id = id;
        rec.Name = QStringLiteral("T%1").arg(id);
        std::memcpy(rec.Data, block.data(), block.size());
        return rec;
    }
};

TEST_F(CellParamsApplyTest, TemplateBlockFromTheTexts) {
    // Texts are read in the display unit, so the setting is made before the page is built: "6,000"
    // CPM divided by 60 is the 100 Hz expected below, with the comma as a group separator.
    // TearDown puts the saved units back.
    g_UserGlobalSettings.Frequency = k220::UnitCpm;
    CDataCell* spec = AddCell(m_P1, CDataCellSpec::kDataType);
    CDataCellParams& specPage = Model({spec});
    specPage.rangeValue = QStringLiteral("6,000");
    specPage.linesValue = QStringLiteral("800");
    specPage.overlapValue = QStringLiteral("75%");
    MeasParamBlock block = GetDefaultMeasParamBlock(CDataCellSpec::kDataType);
    ASSERT_TRUE(specPage.FillParamBlock(block));
    int32_t type = 0;
    std::memcpy(&type, block.data(), sizeof type);
    EXPECT_EQ(type, CDataCellSpec::kDataType);
    EXPECT_FLOAT_EQ(GetParamBandRange(block), 100);
    EXPECT_EQ(GetParamLines(block), 800);
    EXPECT_FLOAT_EQ(GetParamOverlap(block), 75);

    CDataCell* overall = AddCell(m_P1, CDataCellWideband::kDataType);
    // Model destroys the page it built before, so specPage dangles from here on and must not be
    // touched again.
    CDataCellParams& page = Model({overall});
    // What the four texts become in the block: 6,000 CPM is 100 Hz, "< None >" is a lower limit of
    // 0, "True P-P" is detect type 3, and averaging "Off" is a count of 1, not 0.
    page.fmaxValue = QStringLiteral("6,000");
    page.fminValue = QStringLiteral("< None >");
    page.detectValueFull = QStringLiteral("True P-P");
    page.averagesValue = QStringLiteral("Off");
    MeasParamBlock overallBlock = GetDefaultMeasParamBlock(CDataCellWideband::kDataType);
    ASSERT_TRUE(page.FillParamBlock(overallBlock));
    EXPECT_FLOAT_EQ(GetParamFreqMax(overallBlock), 100);
    EXPECT_FLOAT_EQ(GetParamFreqMin(overallBlock), 0);
    EXPECT_EQ(GetParamDetectType(overallBlock), 3);
    EXPECT_EQ(GetParamAveragesCount(overallBlock), 1);

    // Cells of different types give a block of no type.
    CDataCellParams& mixed = Model({spec, overall});
    // The block starts out zeroed, so the -1 read from it can only have been written by
    // FillParamBlock.
    MeasParamBlock mixedBlock{};
    ASSERT_TRUE(mixed.FillParamBlock(mixedBlock));
    std::memcpy(&type, mixedBlock.data(), sizeof type);
    EXPECT_EQ(type, -1);
}

// "On" writes the length row as the record length, the control 2 and, from 2 to 99, the count.
TEST_F(CellParamsApplyTest, TemplateBlockOfTheTrigger) {
    CDataCell* overall = AddCell(m_P1, CDataCellWideband::kDataType);
    // The length serves as duration in each case, but as trigger count only within 2 to 99. "On"
    // with "1" or "100" falls outside, so the duration becomes 1 or 100 and the count keeps the
    // preset 7; "On" with "2" sets both to 2. "Off" writes control 1 and leaves the count at 7.
    struct Case {
        QString control, length;
        int32_t control2, count;
        float duration;
    } cases[] = {{"On", "1", 2, 7, 1},
                 {"On", "100", 2, 7, 100},
                 {"On", "2", 2, 2, 2},
                 {"On", "99", 2, 99, 99},
                 {"Off", "0.5", 1, 7, 0.5f}};
    for (const Case& c : cases) {
        CDataCellParams& page = Model({overall});
        page.triggerControlValue = c.control;
        page.lengthValue = c.length;
        MeasParamBlock block = GetDefaultMeasParamBlock(CDataCellWideband::kDataType);
        // Control 1 is preset so that an "On" must change it to 2, and 7 matches none of the
        // lengths, so a count that was left alone can be told from one that was written.
        SetParamTrigControl(block, 1);
        SetParamTrigCount(block, 7);
        ASSERT_TRUE(page.FillParamBlock(block));
        std::unique_ptr<CDataCell> read(CreateNewDataCell(CDataCellWideband::kDataType, m_Db.get(), m_P1));
        ASSERT_TRUE(read->SetMeasParamBlock(block));
        EXPECT_EQ(read->GetTrigControl(), c.control2) << c.length.toStdString();
        EXPECT_EQ(read->GetTrigCount(), c.count) << c.length.toStdString();
        EXPECT_FLOAT_EQ(read->GetDuration(), c.duration) << c.length.toStdString();
    }
}

TEST_F(CellParamsApplyTest, TemplateBlockOfBadNumbers) {
    CDataCell* spec = AddCell(m_P1, CDataCellSpec::kDataType);
    CDataCellParams& page = Model({spec});
    // "1.5" is a number, but lines are whole, so it is refused with the same message as a word.
    page.linesValue = QStringLiteral("1.5");
    page.rangeValue = QStringLiteral("wide");
    // The recorder has to live before FillParamBlock runs: a modal box holds up that call until a
    // button is clicked, and the recorder's 2 ms timer does the clicking from within the box's own
    // event loop.
    BoxRecorder boxes;
    MeasParamBlock block = GetDefaultMeasParamBlock(CDataCellSpec::kDataType);
    ASSERT_TRUE(page.FillParamBlock(block));
    EXPECT_EQ(GetParamLines(block), 25600);
    EXPECT_FLOAT_EQ(GetParamBandRange(block), 25600);
    EXPECT_EQ(boxes.texts, QStringList({FormatString(g_strCommon.NotNumberFmt, QStringLiteral("1.5")),
                                        FormatString(g_strCommon.NotNumberFmt, QStringLiteral("wide"))}));

    // A length that is no number is told once and stored as 1 s.
    CDataCell* overall =
        AddCell(m_P1, CDataCellWideband::kDataType, [](CDataCell* c) { c->SetDuration(0.5f); });
    CDataCellParams& overallPage = Model({overall});
    overallPage.triggerControlValue = QStringLiteral("Off");
    overallPage.lengthValue = QStringLiteral("long");
    boxes.texts.clear();
    MeasParamBlock overallBlock = GetDefaultMeasParamBlock(CDataCellWideband::kDataType);
    ASSERT_TRUE(overallPage.FillParamBlock(overallBlock));
    EXPECT_EQ(boxes.texts, QStringList(FormatString(g_strCommon.NotNumberFmt, QStringLiteral("long"))));
    std::unique_ptr<CDataCell> read(CreateNewDataCell(CDataCellWideband::kDataType, m_Db.get(), m_P1));
    ASSERT_TRUE(read->SetMeasParamBlock(overallBlock));
    EXPECT_FLOAT_EQ(read->GetDuration(), 1);
}

// The rows a user leaves alone are not written; what is typed goes into every cell.
TEST_F(CellParamsApplyTest, RowsWrittenIntoEveryCell) {
    auto fmin = [](float hz) { return [hz](CDataCell* c) { c->SetFreqMin(hz), c->SetFreqMax(1000); }; };
    CDataCell* a = AddCell(m_P1, CDataCellWideband::kDataType, fmin(10));
    CDataCell* b = AddCell(m_P1, CDataCellWideband::kDataType, fmin(20));
    Page({a, b});
    EXPECT_EQ(Text(List(), QStringLiteral("Fmin[Hz]")), QString()) << "the cells differ";
    m_Page->ApplyToCells();
    std::vector<CDataCell*> read = SaveAndReopen({a, b});
    EXPECT_FLOAT_EQ(read[0]->GetFreqMin(), 10);
    EXPECT_FLOAT_EQ(read[1]->GetFreqMin(), 20);

    Page(read);
    Type(List(), QStringLiteral("Fmin[Hz]"), QStringLiteral("15"));
    m_Page->ApplyToCells();
    read = SaveAndReopen(read);
    EXPECT_FLOAT_EQ(read[0]->GetFreqMin(), 15);
    EXPECT_FLOAT_EQ(read[1]->GetFreqMin(), 15);
    EXPECT_FLOAT_EQ(read[0]->GetFreqMax(), 1000);

    // An emptied row is the marker and is not written; an emptied Fmin reads "< None >" and
    // writes 0.
    Page(read);
    Type(List(), QStringLiteral("Fmin[Hz]"), QString());
    EXPECT_EQ(m_Page->fminValue, g_strCommon.None);
    m_Page->ApplyToCells();
    // The new cell goes under the point of a cell just read back, because m_P1 was obtained before
    // the file was reopened.
    CDataCell* spec = AddCell(read[0]->GetMeasPoint(), CDataCellSpec::kDataType,
                              [](CDataCell* c) { c->SetBandRange(800); });
    Page({spec});
    Type(List(), QStringLiteral("Range[Hz]"), QString());
    EXPECT_EQ(m_Page->rangeValue, QString());
    m_Page->ApplyToCells();
    read = SaveAndReopen({read[0], spec});
    // Emptying had opposite effects: Fmin went from 15 to 0, because empty means no lower limit
    // there, while the range kept its 800.
    EXPECT_FLOAT_EQ(read[0]->GetFreqMin(), 0);
    EXPECT_FLOAT_EQ(read[0]->GetFreqMax(), 1000);
    EXPECT_FLOAT_EQ(read[1]->GetBandRange(), 800);
}

TEST_F(CellParamsApplyTest, RowsTheCellsKeep) {
    // No "Lines" row over a spectrum and an overall value: no lines written.
    CDataCell* spec = AddCell(m_P1, CDataCellSpec::kDataType, [](CDataCell* c) { c->SetLines(400); });
    CDataCell* overall = AddCell(m_P1, CDataCellWideband::kDataType);
    Page({spec, overall});
    EXPECT_EQ(Text(List(), QStringLiteral("Lines")), QStringLiteral("<no row>"));
    // The field is set without going through a row, so a usable text is present. The missing row
    // alone must keep it from the spectrum, which is read back with 400 lines.
    m_Page->linesValue = QStringLiteral("800");
    m_Page->ApplyToCells();

    // Trigger "Off" over different lengths writes the control and keeps the lengths.
    auto off = [](float s) { return [s](CDataCell* c) { c->SetTrigControl(1), c->SetDuration(s); }; };
    CDataCell* t1 = AddCell(m_P1, CDataCellWideband::kDataType, off(0.5f));
    CDataCell* t2 = AddCell(m_P1, CDataCellWideband::kDataType, off(1));
    Page({t1, t2});
    EXPECT_EQ(Text(List(), QStringLiteral("Trigger Control")), QStringLiteral("Off"));
    EXPECT_EQ(Text(List(), QStringLiteral("Length[s]")), QString());
    m_Page->ApplyToCells();

    // "Bin. Input" over different inputs keeps them.
    CDataCell* bin1 = AddCell(m_P1, CDataCellBinInput::kDataType, [](CDataCell* c) { c->SetBinaryInput(0); });
    CDataCell* bin2 = AddCell(m_P1, CDataCellBinInput::kDataType, [](CDataCell* c) { c->SetBinaryInput(3); });
    Page({bin1, bin2});
    EXPECT_EQ(Text(List(), QStringLiteral("Bin. Input")), QString());
    m_Page->ApplyToCells();

    // Out of bounds: channel 10, orders 6401, Delvan velocity Fmin 12 Hz.
    CDataCell* speed = AddCell(m_P1, CDataCellSpeed::kDataType, [](CDataCell* c) { c->SetSpeedChannel(2); });
    CDataCellParams& speedPage = Model({speed});
    // This page has no rows to type into, so the row is marked by hand and the text set directly.
    // The cell starts with channel 2, and the refused 10 must leave it there.
    speedPage.MarkRow(RowChannel);
    speedPage.channelValue = QStringLiteral("10");
    speedPage.ApplyToCells();
    CDataCell* orders = AddCell(m_P1, CDataCellOrderSpec::kDataType, [](CDataCell* c) { c->SetOrders(100); });
    CDataCellParams& ordersPage = Model({orders});
    ordersPage.MarkRow(RowOrders);
    ordersPage.ordersValue = QStringLiteral("6401");
    ordersPage.ApplyToCells();
    CDataCell* delvan =
        AddCell(m_P1, CDataCellDelvan::kDataType, [](CDataCell* c) { c->SetDelvanVelFmin(2); });
    CDataCellParams& delvanPage = Model({delvan});
    delvanPage.MarkRow(RowDelvanVelFmin);
    delvanPage.delvanVelFminValue = QStringLiteral("12");
    delvanPage.ApplyToCells();

    // Stored once, at the end, since the cells made above are replaced by those of the reopened
    // file. The indices below follow this list: 0 is the spectrum, 1 and 2 the trigger cells, 3
    // and 4 the binary inputs, then speed, orders and Delvan.
    const std::vector<CDataCell*> read = SaveAndReopen({spec, t1, t2, bin1, bin2, speed, orders, delvan});
    EXPECT_EQ(read[0]->GetLines(), 400);
    EXPECT_EQ(read[1]->GetTrigControl(), 1);
    EXPECT_FLOAT_EQ(read[1]->GetDuration(), 0.5f);
    EXPECT_FLOAT_EQ(read[2]->GetDuration(), 1);
    EXPECT_EQ(read[3]->GetBinaryInput(), 0);
    EXPECT_EQ(read[4]->GetBinaryInput(), 3);
    EXPECT_EQ(read[5]->GetSpeedChannel(), 2);
    EXPECT_EQ(read[6]->GetOrders(), 100);
    EXPECT_FLOAT_EQ(read[7]->GetDelvanVelFmin(), 2);
}

// A text that is no number, or 0, in "Lines", "Range" or "VornicFs" leaves the cell's value;
// a cell with no lines, range or sampling frequency could not be measured.
TEST_F(CellParamsApplyTest, LinesRangeAndVornicFsOnlyAboveZero) {
    // One text goes into all three rows. "abc" and "0" must leave 400 lines, 1000 Hz and 256,
    // while "800" differs from all of these, so a write shows in each.
    struct Case {
        QString typed;
        int32_t lines;
        float range, vornic;
    } cases[] = {{"abc", 400, 1000, 256}, {"0", 400, 1000, 256}, {"800", 800, 800, 800}};
    for (const Case& c : cases) {
        CDataCell* spec = AddCell(m_P1, CDataCellSpec::kDataType, [](CDataCell* cell) {
            cell->SetLines(400);
            cell->SetBandRange(1000);
        });
        CDataCell* vornic =
            AddCell(m_P1, CDataCellVornic::kDataType, [](CDataCell* cell) { cell->SetVornicFs(256); });
        BoxRecorder boxes;
        Page({spec});
        Type(List(), QStringLiteral("Lines"), c.typed);
        Type(List(), QStringLiteral("Range[Hz]"), c.typed);
        m_Page->ApplyToCells();
        Page({vornic});
        Type(List(), QStringLiteral("VornicFs"), c.typed);
        // The field keeps even "abc" or "0" as typed, so the refusal happens in ApplyToCells and
        // not while typing.
        EXPECT_EQ(m_Page->vornicFsValue, c.typed);
        m_Page->ApplyToCells();
        const std::vector<CDataCell*> read = SaveAndReopen({spec, vornic});
        EXPECT_EQ(read[0]->GetLines(), c.lines) << c.typed.toStdString();
        EXPECT_FLOAT_EQ(read[0]->GetBandRange(), c.range) << c.typed.toStdString();
        EXPECT_FLOAT_EQ(read[1]->GetVornicFs(), c.vornic) << c.typed.toStdString();
        // The next pass adds its cells under m_P1, which must therefore be the point in the tree
        // of the reopened file.
        m_P1 = dynamic_cast<CBranch*>(read[0]->GetMeasPoint());
    }
}

// Each kind of row typed by the user reaches its parameter in the file (in each case the rows
// typed into come before those picked from a list).
TEST_F(CellParamsApplyTest, TypedRowsReachTheirParameters) {
    using Check = std::function<bool(CDataCell*)>;
    // A case names the cell type, the texts in the order they are typed, and a check run on the
    // cell read back. twoAxis picks m_P2 instead of m_P1 as the point. setUp is optional and
    // prepares the cell before the page is shown, as when the sampling frequency starts at 8192 so
    // that "By Band Fmax" has to bring it to 0.
    struct Case {
        int32_t type;
        bool twoAxis;
        std::vector<std::pair<QString, QString>> typed;
        Check check;
        std::function<void(CDataCell*)> setUp = nullptr;
    } cases[] = {
        {CDataCellOctaveSpec::kDataType,
         false,
         {{"Frequency Weighting", "C"},
          {"Freq. Range", "1 - 63"},
          {"Resolution", "1/12"},
          {"Averaging Type", "Peak hold"}},
         [](CDataCell* c) {
             return c->GetFreqWeighting() == 3 && c->GetOctaveRange() == 9 && c->GetOctaveResolution() == 3 &&
                    c->GetOctaveAverageType() == 2;
         }},
        {CDataCellDensity_WB::kDataType,
         false,
         {{"Bands Per Interval", "12"}, {"Duration[HH:MM]", "1:30"}, {"Interval", "Decade"}},
         [](CDataCell* c) {
             // "1:30" is one hour and thirty minutes, or 90 * 60 = 5400 seconds. The 12 bands were
             // typed before the interval was picked, so they also have to survive that pick.
             return c->GetDensInterval() == 10 && c->GetDensBandsPerInterval() == 12 &&
                    c->GetAccumDuration() == 5400;
         }},
        {CDataCellWideband::kDataType,
         false,
         {{"Avg", "8"}, {"Export", "No"}, {"Detect Type", "True P-P"}, {"Averaging Type", "Max"}},
         [](CDataCell* c) {
             return c->GetStatExport() == 1 && c->GetDetectType() == 3 && c->GetAveragesCount() == 8 &&
                    c->GetValueAverageType() == 4;
         }},
        {CDataCellEnvWideband::kDataType,
         false,
         {{"Demod Fmin[Hz]", "500"}, {"Component", "DC"}},
         [](CDataCell* c) { return c->GetEnvFreqMin() == 500 && c->GetSignalComponent() == 2; }},
        {CDataCellSpec::kDataType,
         false,
         {{"Window Type", "Flat Top"}, {"Overlap", "25%"}},
         [](CDataCell* c) { return c->GetWindowType(0) == 5 && c->GetOverlap() == 25; }},
        {CDataCellSMAX::kDataType,
         true,
         {{"Input A", "B"}, {"Input B", "A"}},
         [](CDataCell* c) { return c->GetSensorPosition(0) == 3 && c->GetSensorPosition(1) == 2; }},
        {CDataCellTime::kDataType,
         false,
         {{"FS[Hz]", "By Band Fmax"}},
         [](CDataCell* c) { return c->GetSamplingFreq() == 0; },
         [](CDataCell* c) { c->SetFreqMax(1000), c->SetSamplingFreq(8192); }},
        {CDataCellVFDBearing::kDataType,
         false,
         {{"VFD Fmin[Hz]", "100"}},
         [](CDataCell* c) { return c->GetVfdFreqMin() == 100; }},
        {CDataCellRecord::kDataType,
         false,
         {{"AC1", "On"}, {"DC2", "On"}},
         [](CDataCell* c) {
             // The second argument is the channel counted from 0 and the third is 1 for AC, 0 for
             // DC, so AC1 is 0, 1 and DC2 is 1, 0. A flag of 1 means on and 2 off: DC1, which was
             // not typed, has to give 2. Starting from 0 keeps an unset result from passing.
             int32_t ac = 0, dc = 0, dc1 = 0;
             return CommonRecordChannelFlag({c}, 0, 1, ac) && ac == 1 &&
                    CommonRecordChannelFlag({c}, 1, 0, dc) && dc == 1 &&
                    CommonRecordChannelFlag({c}, 0, 0, dc1) && dc1 == 2;
         }},
    };
    // Each reopening replaces the tree and its points, so the ids and the kind are taken once, up
    // front, and used to find both points again after every pass.
    const std::pair<int32_t, int32_t> ids{m_P1->GetId(), m_P2->GetId()};
    const int32_t kind = m_P1->GetItemKind();
    for (const Case& c : cases) {
        CDataCell* cell = AddCell(c.twoAxis ? m_P2 : m_P1, c.type, [&c](CDataCell* made) {
            if (c.setUp)
                c.setUp(made);
        });
        Page({cell});
        for (const auto& [label, text] : c.typed)
            Type(List(), label, text);
        m_Page->ApplyToCells();
        const std::vector<CDataCell*> read = SaveAndReopen({cell});
        EXPECT_TRUE(c.check(read[0])) << "type " << c.type;
        I_DB_TreeItem* root = m_Db->GetTreeRoot();
        m_P1 = dynamic_cast<CBranch*>(root->FindItem(ids.first, kind));
        m_P2 = dynamic_cast<CBranch*>(root->FindItem(ids.second, kind));
    }
}

// The subtype follows the template until a row is edited; an unchanged common value is
// written again.
TEST_F(CellParamsApplyTest, SubtypeAndValuesWrittenAgain) {
    // Average type 6 is the code behind "Time Synchro". Subtype 3 is a value that no later step
    // writes, so both 15 and 0 further down are real changes.
    CDataCell* spec = AddCell(m_P1, CDataCellSpec::kDataType, [](CDataCell* c) {
        c->SetSpecAverageType(6);
        c->SetSubType(3);
    });
    Page({spec});
    EXPECT_EQ(Text(List(), QStringLiteral("Averaging Type")), QStringLiteral("Time Synchro"));
    MeasParamBlock block = GetDefaultMeasParamBlock(CDataCellSpec::kDataType);
    SetParamAverageType(block, 6);
    const SubTypeRec rec = Template(15, block);
    ASSERT_TRUE(m_Page->ApplyTemplate(&rec));
    m_Page->ApplyToCells();
    std::vector<CDataCell*> read = SaveAndReopen({spec});
    EXPECT_EQ(read[0]->GetSubType(), 15);
    EXPECT_EQ(read[0]->GetSpecAverageType(), 6);

    Page(read);
    ASSERT_TRUE(m_Page->ApplyTemplate(&rec));
    // A single edit after the template separates the values from it: templateId drops to 0, and
    // applying writes that 0 over the stored 15.
    Type(List(), QStringLiteral("Avg"), QStringLiteral("4"));
    EXPECT_EQ(m_Page->templateId, 0);
    m_Page->ApplyToCells();
    read = SaveAndReopen(read);
    EXPECT_EQ(read[0]->GetSubType(), 0);
    EXPECT_EQ(read[0]->GetAveragesCount(), 4);

    Page(read);
    EXPECT_FALSE(m_Page->ApplyTemplate(nullptr));
    EXPECT_EQ(m_Page->templateId, 0);
}

// A template's values replace the texts of the rows the cells have; the unit its Quantity row
// shows becomes the unit OK writes.
TEST_F(CellParamsApplyTest, TemplateFillsTheRows) {
    CDataCell* spec =
        AddCell(m_P1, CDataCellSpec::kDataType, [](CDataCell* c) { c->SetUnit(k220::UnitMPerS); });
    MeasParamBlock block = GetDefaultMeasParamBlock(CDataCellSpec::kDataType);
    // The block holds m/s2, but the fixture's display unit for acceleration is g. The row
    // therefore reads "Acceleration [g]", and g, not m/s2, is what the cell is stored with.
    SetParamUnit(block, k220::UnitMPerS2);
    SetParamLines(block, 1600);
    SetParamBandRange(block, 400);
    SetParamFreqMin(block, 2);
    SetParamOverlap(block, 25);
    SetParamAverageType(block, 2);
    SetParamAveragesCount(block, 8);
    SetParamWindowType(block, 5, 0);
    SetParamSensorPosition(block, 1, 0);
    const SubTypeRec rec = Template(21, block);
    Page({spec});
    ASSERT_TRUE(m_Page->ApplyTemplate(&rec));
    const CPropLB* list = List();
    EXPECT_EQ(Text(list, QStringLiteral("Quantity")), QStringLiteral("Acceleration [g]"));
    EXPECT_EQ(Text(list, QStringLiteral("Lines")), QStringLiteral("1,600"));
    EXPECT_EQ(Text(list, QStringLiteral("Range[Hz]")), QStringLiteral("400"));
    EXPECT_EQ(Text(list, QStringLiteral("Fmin[Hz]")), QStringLiteral("2"));
    EXPECT_EQ(Text(list, QStringLiteral("Overlap")), QStringLiteral("25%"));
    EXPECT_EQ(Text(list, QStringLiteral("Averaging Type")), QStringLiteral("Peak hold"));
    EXPECT_EQ(Text(list, QStringLiteral("Avg")), QStringLiteral("8"));
    EXPECT_EQ(Text(list, QStringLiteral("Window Type")), QStringLiteral("Flat Top"));
    EXPECT_EQ(m_Page->templateId, 21);
    // The unit shown: acceleration in its display unit.
    EXPECT_TRUE(k220::UnitsEqual(m_Page->currentUnit, k220::UnitG));
    EXPECT_TRUE(k220::UnitsEqual(m_Page->GetCurrentUnit(), k220::UnitG));
    m_Page->ApplyToCells();
    const std::vector<CDataCell*> read = SaveAndReopen({spec});
    EXPECT_TRUE(k220::UnitsEqual(read[0]->GetUnit(), k220::UnitG));
    EXPECT_EQ(read[0]->GetLines(), 1600);
    EXPECT_FLOAT_EQ(read[0]->GetBandRange(), 400);
    EXPECT_FLOAT_EQ(read[0]->GetOverlap(), 25);
    EXPECT_EQ(read[0]->GetSpecAverageType(), 2);
    EXPECT_EQ(read[0]->GetAveragesCount(), 8);
    EXPECT_EQ(read[0]->GetWindowType(0), 5);
    EXPECT_EQ(read[0]->GetSubType(), 21);
}

} // namespace

namespace {

// Runs the page inside the cell dialog, with recording pages in place of others, to follow what
// passes between them and what OK and Cancel leave in the file.
class CellParamsInDialogTest : public celldlg_test::CellDlgFixture {};

// A template with another unit: the page shows it, the limits page is told it, and OK writes it.
TEST_F(CellParamsInDialogTest, TemplateUnitIsWrittenAndHandedToTheOtherPages) {
    // Registration comes first and RecordingPages after it, with Params as the kind left real:
    // below, the dialog's parameters page is a CDataCellParams and its limits page a
    // RecordingPage.
    RegisterCellDlgPages();
    celldlg_test::RecordingPages pages(log, {CellPageKind::Params});
    cellsave_test::PumpingRunner runner;
    CDataCell* cell = AddCell(P1(), CDataCellWideband::kDataType, QStringLiteral("Overall"));
    cell->SetUnit(k220::UnitMPerS);
    ASSERT_TRUE(cell->InsertIntoDb());
    const int32_t id = cell->GetId();
    MeasParamBlock block = GetDefaultMeasParamBlock(CDataCellWideband::kDataType);
    SetParamUnit(block, k220::UnitMPerS2);
    // Starts at -1 and receives the id of the new template from StoreSubType; that id is the item
    // data searched for in the box and the subtype expected in the file.
    int templateId = -1;
    ASSERT_TRUE(Db()->StoreSubType(templateId, QStringLiteral("Acceleration"), block.data()));

    auto dlg = Show({cell});
    auto* params = dynamic_cast<CDataCellParams*>(dlg->GetPage(CellPageKind::Params));
    ASSERT_NE(params, nullptr);
    celldlg_test::RecordingPage* limits = pages.Page(CellPageKind::StatLimits);
    ASSERT_NE(limits, nullptr);
    auto* box = Item<QComboBox>(*dlg, CDataCellDlg::IDC_TEMPLATE);
    const int index = box->findData(templateId);
    ASSERT_GT(index, 0);
    modaltest::BoxSeen seen;
    // Armed before the choice is made, because the question box opens while the activated signal
    // is handled and waits there until it is answered.
    modaltest::AnswerNextBox(seen, dlg.get(), QMessageBox::Yes);
    box->setCurrentIndex(index);
    // setCurrentIndex doesn't send activated, which Qt reserves for a choice by the user, so it is
    // emitted by hand.
    emit box->activated(index);
    QApplication::processEvents();
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(paramstest::Text(params->propList, QStringLiteral("Quantity")),
              CDataCellParams::UnitToRowText(k220::UnitMPerS2));
    EXPECT_TRUE(k220::UnitsEqual(dlg->GetCurrentUnit(), k220::UnitMPerS2));
    // Only the last unit is compared, as earlier notices may have been recorded before the
    // template was chosen. The assertion keeps back() off an empty list.
    ASSERT_FALSE(limits->units.empty());
    EXPECT_TRUE(k220::UnitsEqual(limits->units.back(), k220::UnitMPerS2));

    QTest::mouseClick(Item<QPushButton>(*dlg, platform::ui::IDOK), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(runner.runs, 1);
    // The dialog goes before the file is reopened, as it works on the cells of the old tree. From
    // then on the cell is found again by its id.
    dlg.reset();
    Reopen();
    CDataCell* read = Db()->FindCell(id);
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(k220::UnitsEqual(read->GetUnit(), k220::UnitMPerS2));
    EXPECT_EQ(read->GetSubType(), templateId);
}

// Speed cells of which one holds data name no unit: the dialog and its limits page get the
// undefined unit, never a free-text unit without a name.
TEST_F(CellParamsInDialogTest, SpeedCellsWithDataGiveTheUndefinedUnit) {
    RegisterCellDlgPages();
    celldlg_test::RecordingPages pages(log, {CellPageKind::Params});
    CDataCell* first = AddCell(P1(), CDataCellSpeed::kDataType, QStringLiteral("S1"));
    CDataCell* second = AddCell(P1(), CDataCellSpeed::kDataType, QStringLiteral("S2"));
    GiveData(second);
    auto dlg = Show({first, second});
    auto* params = dynamic_cast<CDataCellParams*>(dlg->GetPage(CellPageKind::Params));
    ASSERT_NE(params, nullptr);
    EXPECT_TRUE(k220::IsUnitUndefined(params->GetCurrentUnit()));
    EXPECT_TRUE(k220::IsUnitUndefined(dlg->GetCurrentUnit()));
    celldlg_test::RecordingPage* limits = pages.Page(CellPageKind::StatLimits);
    ASSERT_NE(limits, nullptr);
    dlg->NotifyUnitChanged();
    ASSERT_FALSE(limits->units.empty());
    // All recorded units are checked and not just the last, so a wrong unit handed over at an
    // earlier moment also fails the test. The assertion above keeps an empty list from passing.
    for (const k220::PhysicalUnit& unit : limits->units) {
        EXPECT_TRUE(k220::IsUnitUndefined(unit));
        EXPECT_FALSE(k220::IsFreeTextUnit(unit));
    }
}

// Enter inside the page does nothing; Escape, or the page's own cancel, ends the dialog with
// Cancel and writes nothing.
TEST_F(CellParamsInDialogTest, EnterDoesNothingAndCancelEndsTheDialog) {
    RegisterCellDlgPages();
    celldlg_test::RecordingPages pages(log, {CellPageKind::Params});
    cellsave_test::PumpingRunner runner;
    CDataCell* cell = AddCell(P1(), CDataCellSpec::kDataType, QStringLiteral("Spectrum"));
    cell->SetLines(400);
    ASSERT_TRUE(cell->InsertIntoDb());
    const int32_t id = cell->GetId();
    for (bool escape : {true, false}) {
        CDataCellDlg dlg(nullptr, {cell}, host.get());
        bool enterKeptIt = false;
        modaltest::ModalSteps steps({[&](QWidget*) {
            auto* params = dynamic_cast<CDataCellParams*>(dlg.GetPage(CellPageKind::Params));
            ASSERT_NE(params, nullptr);
            params->linesValue = QStringLiteral("800");
            QTest::keyClick(params, Qt::Key_Return);
            // Taken right after Enter, while the dialog is still up, because once DoModal has
            // returned its visibility says nothing about the key.
            enterKeptIt = dlg.isVisible() && runner.runs == 0;
            if (escape)
                QTest::keyClick(params->propList, Qt::Key_Escape);
            else
                params->reject();
        }});
        EXPECT_EQ(dlg.DoModal(), platform::ui::IDCANCEL);
        EXPECT_TRUE(enterKeptIt);
    }
    EXPECT_EQ(runner.runs, 0);
    Reopen();
    EXPECT_EQ(Db()->FindCell(id)->GetLines(), 400);
}

} // namespace
