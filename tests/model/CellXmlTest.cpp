// The parameter, display, attachment and label records of cells as the XML core writes and
// reads them.
#include "model/cells/CellXml.h"
#include "model/cells/ImgInfoXml.h"
#include "model/cells/Labels.h"
#include "model/cells/LimitPacks.h"

#include <QMutexLocker>

#include <cfloat>

#include <gtest/gtest.h>

namespace {

// An undefined unit item: size 36, unit 0, prefix 4, then 24 zero bytes.
const std::string kUndefinedUnitText = "000000036240000000000000004000000" + std::string(48, '0');

// Spliced whole into kCellParamsText below, since the content of an element is the nested record's
// full text with its closing newline. Doubles are written as DX and their eight bytes in hex,
// lowest byte first: 10.0 is 0x4024000000000000, so Val_20ma ends in 2440.
const std::string kLoopText =
    "<XmlLoop><Name></Name>\n<LoopNumber>-1</LoopNumber>\n"
    "<Val_4ma>DX0000000000000000</Val_4ma>\n<Val_20ma>DX0000000000002440</Val_20ma>\n"
    "<Val_Lower>DX0000000000001040</Val_Lower>\n"
    "<Val_Higher>DX0000000000003640</Val_Higher>\n"
    "<Val_OverLoad>DX0000000000003840</Val_OverLoad>\n"
    "<Val_ICP>DX0000000000000C40</Val_ICP>\n</XmlLoop>\n";
const std::string kRelayText = "<XmlRelay><Name></Name>\n<RelayNumber>-1</RelayNumber>\n"
                               "<Val>DX000000000000F03F</Val>\n<LowerState>1</LowerState>\n<Latch>0</Latch>\n"
                               "<sec_ToAlarm>0</sec_ToAlarm>\n<sec_ToDealarm>0</sec_ToDealarm>\n"
                               "<LogicalFunction>0</LogicalFunction>\n</XmlRelay>\n";
// abs, rel and min are lists, and an empty list still writes its element with nothing between the
// tags. The text serves twice: alone for XmlRegulator and nested inside XmlCellParams.
const std::string kRegulatorText =
    "<XmlRegulator><allReadings>0</allReadings>\n<intervalOnly>0</intervalOnly>\n"
    "<saveIntervalSec>21600</saveIntervalSec>\n<abs></abs>\n<rel></rel>\n<min></min>\n"
    "<saveMinIntervalSec>0</saveMinIntervalSec>\n<QuantifierType>0</QuantifierType>\n"
    "<loglvl>0</loglvl>\n<logSummaryIntervalSec>3600</logSummaryIntervalSec>\n"
    "<specHipass>1</specHipass>\n</XmlRegulator>\n";

// Constants of one source file are initialized from top to bottom, so kLoopText, kRelayText and
// kRegulatorText must stay above this one, or it would be joined from strings that are not built
// yet. CtrlFrom and CtrlTo show the two ends of the double range: -DBL_MAX is written as bytes,
// but DBL_MAX as the word MAX.
const std::string kCellParamsText =
    "<XmlCellParams><ConfirmDtTm>DX0000000000000000</ConfirmDtTm>\n"
    "<ConfirmDtTm_Bckp>DX0000000000000000</ConfirmDtTm_Bckp>\n<EnableInOnline>1</EnableInOnline>\n"
    "<Loop>" +
    kLoopText + "</Loop>\n<Relay>" + kRelayText +
    "</Relay>\n<CtrlCellId>-1</CtrlCellId>\n<CtrlSaveType>2</CtrlSaveType>\n<CtrlAlarm>-1</CtrlAlarm>\n"
    "<CtrlFrom>DXFFFFFFFFFFFFEFFF</CtrlFrom>\n<CtrlTo>MAX</CtrlTo>\n<DstCellId>-1</DstCellId>\n"
    "<ButtonTrig>1</ButtonTrig>\n<OpcLines></OpcLines>\n<GapA>DX0000000000000000</GapA>\n"
    "<GapB>DX0000000000000000</GapB>\n<GapDt>DXFFFFFFFFFFFFEFFF</GapDt>\n<OPC_K>DX000000000000F03F</OPC_K>\n"
    "<OPC_Q>DX0000000000000000</OPC_Q>\n<CustomOpcName></CustomOpcName>\n<StatExport>0</StatExport>\n"
    "<CSVExport>1</CSVExport>\n<Cloud>1</Cloud>\n<Regulator>" +
    kRegulatorText +
    "</Regulator>\n<DurationSec>21600</DurationSec>\n<Dens_BandsPerInt>5</Dens_BandsPerInt>\n"
    "<Dens_Int>2</Dens_Int>\n<OPCDAFilter>1</OPCDAFilter>\n<OPCDAFilter_toutsec>0</OPCDAFilter_toutsec>\n"
    "<MachRunThld>0</MachRunThld>\n<ValMachRunThld>DX000000000000F0BF</ValMachRunThld>\n</XmlCellParams>\n";

// SpecYdBRange is INT_MAX in decimal, and a jSetup without a value is written as null. A view with
// no unit chosen still writes the whole undefined unit item, twice.
const std::string kGraphViewText =
    "<GraphView><ViewUnit>" + kUndefinedUnitText + "</ViewUnit>\n<ViewDetectTp>0</ViewDetectTp>\n" +
    "<ViewSpeedUnit>" + kUndefinedUnitText +
    "</ViewSpeedUnit>\n<ViewType>0</ViewType>\n<Grid>0</Grid>\n<PhaseType>0</PhaseType>\n"
    "<AxeXUnit>0</AxeXUnit>\n<ScaleType>0</ScaleType>\n<WaterfallAxeZ>0</WaterfallAxeZ>\n"
    "<OrderType>0</OrderType>\n<WaterfallAngle>DX000000000000F0BF</WaterfallAngle>\n"
    "<WaterfallOverlap>DX000000000000F0BF</WaterfallOverlap>\n<BandViewType>0</BandViewType>\n"
    "<LimitViewType>0</LimitViewType>\n<DisplayLabel>0</DisplayLabel>\n"
    "<DisplayUserLabel>-1</DisplayUserLabel>\n<DisplayBranchNotes>0</DisplayBranchNotes>\n"
    "<ActivBearingLbl></ActivBearingLbl>\n<LegendPos>0</LegendPos>\n<SpecAxeTypeX>0</SpecAxeTypeX>\n"
    "<SpecAxeTypeY>0</SpecAxeTypeY>\n<ViewOffset>0</ViewOffset>\n<ViewBS>0</ViewBS>\n<Cor>0</Cor>\n"
    "<SpecYdBRange>2147483647</SpecYdBRange>\n<Emissivity>MAX</Emissivity>\n<jSetup>null</jSetup>\n"
    "</GraphView>\n";

// Also used as a list item in ElementListsStopAtAForeignElement, where the whole record with its
// closing newline is placed between the tags of the list.
const std::string kLimitsPackText =
    "<LimitsPack><type>0</type>\n<quelmlim_lvl>DX000000000000F03F</quelmlim_lvl>\n"
    "<quelmlim_lvl_acc>DX000000000000F03F</quelmlim_lvl_acc>\n<guid></guid>\n<name></name>\n"
    "<bandGuid></bandGuid>\n<stateGuid></stateGuid>\n<unit>" +
    kUndefinedUnitText +
    "</unit>\n<detectTp>0</detectTp>\n<limits></limits>\n<alarmId></alarmId>\n<ignore>0</ignore>\n"
    "<ord_o>DX0000000000000000</ord_o>\n<ord_a>DX0000000000000000</ord_a>\n"
    "<ord_p>DX0000000000000000</ord_p>\n</LimitsPack>\n";

// itemId and recordId start at -1, not 0. The unit elements have unequal names, _unitX and unitY,
// and both spellings belong to the text that is read back.
const std::string kLabelText = "<Label><guid></guid>\n<graphType>0</graphType>\n<isBranch>0</isBranch>\n"
                               "<itemId>-1</itemId>\n<recordId>-1</recordId>\n<type>0</type>\n"
                               "<displayPart>0</displayPart>\n<text></text>\n"
                               "<text_posX>DX0000000000000000</text_posX>\n"
                               "<text_posY>DX0000000000000000</text_posY>\n"
                               "<link_posX>DX0000000000000000</link_posX>\n"
                               "<link_posY>DX0000000000000000</link_posY>\n<axeXUnit>0</axeXUnit>\n"
                               "<_unitX>" +
                               kUndefinedUnitText + "</_unitX>\n<unitY>" + kUndefinedUnitText +
                               "</unitY>\n<value>DX0000000000000000</value>\n</Label>\n";

// T() is a record straight from its constructor, so the text shows the defaults and the order in
// which ToText writes the elements.
template <class T> std::string CellXmlTextOf() {
    return T().ToText().toStdString();
}

// A record read from its own text writes the same text again.
template <class T> void ExpectReadsBack(const std::string& text) {
    // Comparing texts instead of fields covers whatever ToText writes, without a list of members
    // here. A value that FromText skipped would go unnoticed while the text holds its default, so
    // changed values have to be read back as well.
    T read;
    read.FromText(QString::fromStdString(text));
    EXPECT_EQ(read.ToText().toStdString(), text);
}

} // namespace

// The comparison is exact: a changed default, a renamed element, another order or a lost line
// break makes it fail. A field added to the text of one of these records must be added to the
// expected text too.
TEST(CellXml, NewRecordsWriteTheirExactTexts) {
    EXPECT_EQ(CellXmlTextOf<XmlCellParams>(), kCellParamsText);
    EXPECT_EQ(CellXmlTextOf<XmlRegulator>(), kRegulatorText);
    EXPECT_EQ(CellXmlTextOf<GraphView>(), kGraphViewText);
    EXPECT_EQ(CellXmlTextOf<LimitsPack>(), kLimitsPackText);
    EXPECT_EQ(CellXmlTextOf<Label>(), kLabelText);
    // As a double, 0.5 is 0x3FE0000000000000; written from the lowest byte up, it ends in E03F.
    EXPECT_EQ(SDS_DOUBLE(0.5).ToText().toStdString(),
              "<SDS_DOUBLE><dVal>DX000000000000E03F</dVal>\n</SDS_DOUBLE>\n");
    EXPECT_EQ(CellXmlTextOf<BalInfoXml>(),
              "<BalInfoXml><DataFmt>0</DataFmt>\n<Instr>0</Instr>\n<Note></Note>\n</BalInfoXml>\n");
    EXPECT_EQ(CellXmlTextOf<FileInfoXml>(), "<FileInfoXml><Name></Name>\n<Note></Note>\n</FileInfoXml>\n");
    EXPECT_EQ(CellXmlTextOf<ImgInfoXml>(),
              "<ImgInfoXml><name></name>\n<width>-1</width>\n<height>-1</height>\n</ImgInfoXml>\n");
    EXPECT_EQ(CellXmlTextOf<ThermalXml>(),
              "<ThermalXml><resx>0</resx>\n<resy>0</resy>\n<Note></Note>\n<JpgX>0</JpgX>\n"
              "<JpgY>0</JpgY>\n<JpgWidth>0</JpgWidth>\n<JpgHeight>0</JpgHeight>\n"
              "</ThermalXml>\n");
    EXPECT_EQ(CellXmlTextOf<LimPackVect>(), "<LimPackVect><limVect></limVect>\n</LimPackVect>\n");
    EXPECT_EQ(CellXmlTextOf<Labels>(), "<Labels><vLabels></vLabels>\n</Labels>\n");
}

TEST(CellXml, TextsReadBackUnchanged) {
    ExpectReadsBack<GraphView>(kGraphViewText);
    ExpectReadsBack<LimitsPack>(kLimitsPackText);
    ExpectReadsBack<Label>(kLabelText);
    // StatExport 1 stays 1 (0 would read as 2).
    std::string params = kCellParamsText;
    // The 13 characters replaced are the 12 of the opening tag and the digit 0, so the rest of the
    // text stays as it is.
    params.replace(params.find("<StatExport>0"), 13, "<StatExport>1");
    ExpectReadsBack<XmlCellParams>(params);

    // Values other than the defaults, lists and escapes.
    XmlCellParams changed;
    // The name holds both characters that delimit tags. Written raw, the b would look like an
    // element inside the value.
    changed.CustomOpcName = QStringLiteral("a<b>c");
    changed.Loop->Val_20ma = 25.5;
    changed.Relay->RelayNumber = 3;
    changed.OpcLines.Add(new XmlOpcLine);
    changed.OpcLines[0]->Line = QStringLiteral("Plant.Line1");
    // This puts one value into a list inside a nested record, so reading has to work through both
    // levels.
    SetRegulatorMin(*changed.Regulator, 0.5);
    changed.StatExport = 1;
    XmlCellParams read;
    read.FromText(changed.ToText());
    EXPECT_EQ(read.ToText(), changed.ToText());
    EXPECT_EQ(read.CustomOpcName, QStringLiteral("a<b>c"));
    // Equal texts and an equal name could also come from some other escape. This line pins the
    // exact one: < becomes &$&lt## and > becomes &$&gt##.
    EXPECT_TRUE(changed.ToText().contains(QStringLiteral("a&$&lt##b&$&gt##c")));

    Labels labels;
    labels.vLabels.Add(new Label);
    labels.vLabels[0]->text = QStringLiteral("peak");
    // Only unitY is set. That _unitX is still undefined after reading shows that the two units are
    // not mixed up.
    labels.vLabels[0]->unitY = k220::UnitMmPerS;
    Labels labelsRead;
    labelsRead.FromText(labels.ToText());
    ASSERT_EQ(labelsRead.vLabels.GetCount(), 1);
    EXPECT_EQ(labelsRead.vLabels[0]->text, QStringLiteral("peak"));
    EXPECT_TRUE(k220::UnitsEqual(labelsRead.vLabels[0]->unitY, k220::UnitMmPerS));
    EXPECT_EQ(labelsRead.vLabels[0]->itemId, -1);
    EXPECT_TRUE(k220::IsUnitUndefined(labelsRead.vLabels[0]->_unitX));
}

// An element that the text lacks leaves the constructor's value in place. StatExport is the
// exception: a new record holds 0, and both a missing element and a written 0 end as 2 after
// reading, while 1 and 3 are kept.
TEST(CellXml, ReadingKeepsDefaultsAndMendsStatExport) {
    struct Case {
        const char* text;
        int32_t statExport;
    };
    const Case cases[] = {
        {"<XmlCellParams></XmlCellParams>\n", 2},
        {"<XmlCellParams><StatExport>0</StatExport>\n</XmlCellParams>\n", 2},
        {"<XmlCellParams><StatExport>1</StatExport>\n</XmlCellParams>\n", 1},
        {"<XmlCellParams><StatExport>3</StatExport>\n</XmlCellParams>\n", 3},
    };
    for (const Case& c : cases) {
        XmlCellParams p;
        p.FromText(QString::fromLatin1(c.text));
        EXPECT_EQ(p.StatExport, c.statExport) << c.text;
        EXPECT_EQ(p.EnableInOnline, 1);
        // Loop, Relay and Regulator do not occur in these texts, yet the nested objects are there
        // after reading and hold their own defaults.
        EXPECT_EQ(p.Loop->LoopNumber, -1);
        EXPECT_EQ(p.Loop->Val_4ma, 0.0);
        EXPECT_EQ(p.Loop->Val_20ma, 10.0);
        EXPECT_EQ(p.Relay->RelayNumber, -1);
        EXPECT_EQ(p.Regulator->saveIntervalSec, 21600);
        EXPECT_EQ(p.Regulator->specHipass, 1);
        EXPECT_EQ(p.DurationSec, 21600);
        EXPECT_EQ(p.Dens_BandsPerInt, 5);
        EXPECT_EQ(p.Dens_Int, 2);
        EXPECT_EQ(p.CtrlFrom, -DBL_MAX);
        EXPECT_EQ(p.CtrlTo, DBL_MAX);
        EXPECT_EQ(p.ValMachRunThld, -1.0);
    }
    GraphView view;
    // Grid is the one element in the text, so the 3 comes from it and the other two values come
    // from the constructor.
    view.FromText(QStringLiteral("<GraphView><Grid>3</Grid>\n</GraphView>\n"));
    EXPECT_EQ(view.Grid, 3);
    EXPECT_EQ(view.ViewDetectTp, 0);
    EXPECT_EQ(view.SpecYdBRange, INT_MAX);
}

// A list reader takes items from the front and stops at the first element with another name, even
// if more items follow it. Line, line, other, line therefore gives 2, and other in front gives 0.
TEST(CellXml, ElementListsStopAtAForeignElement) {
    const QString line = QStringLiteral("<XmlOpcLine><Type>1</Type>\n<Line>a</Line>\n</XmlOpcLine>\n");
    const QString other = QStringLiteral("<Other><Type>2</Type>\n</Other>\n");
    struct Case {
        QString content;
        int count;
    };
    const Case cases[] = {{line + line + other + line, 2}, {other + line, 0}, {QString(), 0}, {line, 1}};
    for (const Case& c : cases) {
        XML_ItemVect<XmlOpcLine> list;
        // If the old item stayed, the counts would be one too high, for example 3 instead of 2 in
        // the first case.
        list.Add(new XmlOpcLine); // emptied first
        ReadOpcLineList(c.content, list);
        EXPECT_EQ(list.GetCount(), c.count) << c.content.toStdString();
        XmlCellParams p;
        // The same content now goes through the whole record, so FromText and the direct reader
        // must agree on where the list ends.
        p.FromText(QStringLiteral("<XmlCellParams><OpcLines>") + c.content +
                   QStringLiteral("</OpcLines>\n</XmlCellParams>\n"));
        EXPECT_EQ(p.OpcLines.GetCount(), c.count);
    }

    const QString pack = QString::fromStdString(kLimitsPackText);
    LimPackVect packs;
    // The pack behind the foreign element is complete and is still left out, which gives 1 and not
    // 2. Labels below follow the same rule.
    packs.FromText(QStringLiteral("<LimPackVect><limVect>") + pack + QStringLiteral("<Foreign></Foreign>\n") +
                   pack + QStringLiteral("</limVect>\n</LimPackVect>\n"));
    EXPECT_EQ(packs.limVect.GetCount(), 1);

    const QString label = QString::fromStdString(kLabelText);
    Labels labels;
    labels.FromText(QStringLiteral("<Labels><vLabels>") + label + QStringLiteral("<Other></Other>\n") +
                    label + QStringLiteral("</vLabels>\n</Labels>\n"));
    EXPECT_EQ(labels.vLabels.GetCount(), 1);
}

TEST(CellXml, JsonSetupEmptyOrHoldingAnObject) {
    GraphView empty;
    // A key is set first so that the result shows a reset: an empty jSetup element makes the value
    // null and does not keep the old object.
    empty.jSetup["x"] = 1;
    empty.FromText(QStringLiteral("<GraphView><jSetup></jSetup>\n</GraphView>\n"));
    EXPECT_TRUE(empty.jSetup.isNull());

    GraphView with;
    // Setting a key turns the null value into an object. One number and one string are used, so
    // both kinds have to survive the way through the text.
    with.jSetup["zoom"] = 2.5;
    with.jSetup["name"] = "a";
    GraphView read;
    read.FromText(with.ToText());
    ASSERT_TRUE(read.jSetup.isObject());
    EXPECT_EQ(read.jSetup, with.jSetup);
}

TEST(CellXml, DoubleListsAreReplacedByTheValues) {
    XmlRegulator reg;
    // Two old values go in first: a count of 3 instead of 5 shows that SetDoubleList replaces the
    // list and does not append.
    reg.abs.Add(new SDS_DOUBLE(7.0));
    reg.abs.Add(new SDS_DOUBLE(8.0));
    std::vector<double> values{1.5, 2.5, 3.5};
    SetDoubleList(reg.abs, values);
    // The vector passed in is emptied too, so a caller that still needs the numbers must copy them
    // before the call.
    EXPECT_TRUE(values.empty());
    ASSERT_EQ(reg.abs.GetCount(), 3);
    EXPECT_EQ(reg.abs[2]->dVal, 3.5);
    SetRegulatorAbs(reg, 0.5);
    SetRegulatorRel(reg, 0.3);
    // 0.0 counts as a value: the list then holds one item and is not left empty. Each of the three
    // setters leaves exactly one item, so abs shrinks from three to one.
    SetRegulatorMin(reg, 0.0);
    ASSERT_EQ(reg.abs.GetCount(), 1);
    EXPECT_EQ(reg.abs[0]->dVal, 0.5);
    ASSERT_EQ(reg.rel.GetCount(), 1);
    EXPECT_EQ(reg.rel[0]->dVal, 0.3);
    ASSERT_EQ(reg.min.GetCount(), 1);
    EXPECT_EQ(reg.min[0]->dVal, 0.0);
}

TEST(CellXml, BalancingFileInfoFromAnItemOrNone) {
    BalancingFileInfo none;
    // Old contents go in first, because a null item must overwrite them with zeros and an empty
    // note and not simply return.
    none.Id = 5;
    none.Note = QStringLiteral("x");
    MakeBalancingFileInfo(none, nullptr);
    EXPECT_EQ(none.Id, 0);
    EXPECT_EQ(none.Size, 0);
    EXPECT_EQ(none.Instrument, 0);
    EXPECT_EQ(none.DataFormat, 0);
    EXPECT_TRUE(none.Note.isEmpty());
    // There is no item to take a time from, yet the entry must carry a plausible date. Its exact
    // value is not fixed, so only a lower bound is tested.
    EXPECT_GE(none.Time.year, 2020);

    BalInfoXml description;
    // The two numbers differ so that a swap of instrument and format would show. They travel with
    // the note inside XmlInfo, while Id, DateTime and Size come from the item itself.
    description.Instr = 3;
    description.DataFmt = 2;
    description.Note = QStringLiteral("after <repair>");
    CellBinaryRec item;
    item.Id = 12;
    item.DateTime = {2024, 5, 6, 7, 8, 9, 0};
    item.Size = 300;
    item.XmlInfo = description.ToText();
    BalancingFileInfo info;
    MakeBalancingFileInfo(info, &item);
    EXPECT_EQ(info.Id, 12);
    EXPECT_EQ(info.Time.day, 6);
    EXPECT_EQ(info.Size, 300);
    EXPECT_EQ(info.Instrument, 3);
    EXPECT_EQ(info.DataFormat, 2);
    EXPECT_EQ(info.Note, QStringLiteral("after <repair>"));

    // A description that is no BalInfoXml, or a damaged one, still gives the entry.
    for (const char* text : {"", "<FileInfoXml><Note>n</Note>\n</FileInfoXml>\n"}) {
        // On the first pass info still holds instrument 3 and the repair note from the call above,
        // so 0 and an empty note prove a reset. The second text has a Note of its own, but under
        // another root element, and it must not be taken over.
        item.XmlInfo = QString::fromLatin1(text);
        MakeBalancingFileInfo(info, &item);
        EXPECT_EQ(info.Id, 12);
        EXPECT_EQ(info.Instrument, 0);
        EXPECT_TRUE(info.Note.isEmpty());
    }
}
