// The parameter XML of the tree: exact texts of new nodes, list reading, the machine data
// view and the bearing lists of gearbox stages.
#include "model/tree/TreeXml.h"
#include "model/cells/GraphParams.h"

#include "core/JsonUtils.h"
#include "model/tree/MachParam.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

namespace {

// Both texts go into one call of arg, so a "%1" inside the value is not replaced in turn. The
// value is inserted as it is, without escaping.
QString Line(const char* key, const QString& value) {
    return QStringLiteral("<%1>%2</%1>\n").arg(QString::fromLatin1(key), value);
}

TEST(TreeXml, ANewParameterRecordWritesItsFortyOneItems) {
    const QString unit =
        QStringLiteral("000000036") + "24000000" + "02000000" + "06000000" + QString(40, u'0') + "00000000";
    // Compared character by character, so the order of the items, their spelling and the line
    // break after each are all part of the format. An item added to the record has to be added
    // here at the same place.
    const QString expected =
        "<XmlTreeParams>" + Line("OnlineInstrument_GUID", "") + Line("EnableInOnline", "1") +
        Line("TachoHere", "0") + Line("IsoGroup", "2") + Line("IsoFoundation", "3") + Line("ShortName", "") +
        Line("UseInRoutePath", "1") + Line("UserId", "") + Line("minSpdForMeasHz", "MAX") +
        Line("maxSpdForMeasHz", "MAX") + Line("MinSpeedHz", "DX000000000000E03F") + Line("BrgEnable", "0") +
        Line("BrgUnit", unit) + Line("BrgX", "DX0000000000000000") + Line("BrgY", "DX0000000000000000") +
        Line("BrgWid", "DX0000000000006940") + Line("BrgHei", "DX0000000000005940") + Line("DirRot", "1") +
        Line("DelaySecAfterMin_Online", "0") + Line("BeltLength", "MAX") + Line("PulleyDiam", "MAX") +
        Line("RollerDiam_mm", "MAX") + Line("Gearbox", "<XmlGearbox><Stages></Stages>\n</XmlGearbox>\n") +
        Line("PlanetGearbox", "<XmlPlanetGearbox><StagesPlanet></StagesPlanet>\n</XmlPlanetGearbox>\n") +
        Line("ContinualSaving", "0") + Line("MachTypeImageId", "0") + Line("MachineReportJson", "") +
        Line("ElMPoles", "0") + Line("ElMFlHz", "DX0000000000000000") + Line("Location", "0") +
        Line("Location_Stage", "0") + Line("AdvVelLims", "3") + Line("AdvVel_W", "DX000000000000F03F") +
        Line("AdvVel_D", "DX0000000000000040") + Line("AdvAccLims", "2") +
        Line("AdvAcc_W", "DX000000000000F03F") + Line("AdvAcc_D", "DX0000000000000040") +
        Line("BTPoint", "0") + Line("BTHits", "4") + Line("BTNAvg", "0") + Line("MachParam", "null") +
        "</XmlTreeParams>\n";
    XmlTreeParams params;
    EXPECT_EQ(params.ToText(), expected);
    // 41 items end with a line break and the closing tag adds one. The two gearbox values bring
    // two inner breaks each, which makes 46.
    EXPECT_EQ(params.ToText().count(u'\n'), 41 + 1 + 4); // each gearbox line carries its node's two

    // Copies keep the gearbox stages; the child nodes stay owned and never null.
    auto* stage = new XmlGearboxStage;
    stage->T_In = 20;
    stage->T_Out = 80;
    // The list takes a plain pointer and the test does not delete the stage afterwards, so it must
    // come from new and not from the stack.
    params.Gearbox->Stages.Add(stage);
    XmlTreeParams copy;
    params.CopyTo(&copy);
    // Checked with ASSERT because the next line reads the first entry, which a failed copy would
    // not have.
    ASSERT_EQ(copy.Gearbox->Stages.GetCount(), 1);
    EXPECT_EQ(copy.Gearbox->Stages[0]->T_Out, 80);
}

TEST(TreeXml, BandsGroupsAndTheirLists) {
    BandXml band;
    EXPECT_EQ(band.ToText(), "<BandXml>" + Line("guid", "") + Line("name", "") +
                                 Line("min", "DX0000000000001000") + Line("max", "MAX") + Line("unit", "0") +
                                 Line("detectTp", "0") + Line("ignore", "0") + Line("branchId", "-1") +
                                 "</BandXml>\n");

    // A list stops at an element of another name; what was read before stays.
    BandsXml bands;
    bands.FromText("<BandsXml><BandVect><BandXml><guid>a</guid>\n</BandXml>\n<GroupXml></GroupXml>\n"
                   "<BandXml><guid>b</guid>\n</BandXml>\n</BandVect>\n</BandsXml>\n");
    // Band b is well formed but stands behind the foreign element, so it is never reached.
    ASSERT_EQ(bands.BandVect.GetCount(), 1);
    EXPECT_EQ(bands.BandVect[0]->guid, QStringLiteral("a"));
    // An item missing from the text keeps the value that the constructor gave it.
    EXPECT_EQ(bands.BandVect[0]->branchId, -1); // no "branchId" line

    GroupsXml groups;
    auto* group = new GroupXml;
    group->GroupName = QStringLiteral("Motor <DE>");
    group->MPoints.Add(new SDS_INT(7));
    // The numbers are stored as nodes of their own, not as plain integers, and are read back
    // through iVal.
    group->MPoints.Add(new SDS_INT(9));
    groups.GroupVect.Add(group);
    GroupsXml back;
    back.FromText(groups.ToText());
    ASSERT_EQ(back.GroupVect.GetCount(), 1);
    EXPECT_EQ(back.GroupVect[0]->GroupName, QStringLiteral("Motor <DE>"));
    ASSERT_EQ(back.GroupVect[0]->MPoints.GetCount(), 2);
    EXPECT_EQ(back.GroupVect[0]->MPoints[1]->iVal, 9);
    // Angle brackets inside a value are written with the format's own escapes, not the usual XML
    // entities. Reading turns them back, as the comparison of the names above shows.
    EXPECT_TRUE(groups.ToText().contains(QStringLiteral("Motor &$&lt##DE&$&gt##")));

    SDSDCRec rec;
    EXPECT_EQ(rec.ToText(), "<SDSDCRec>" + Line("DataCellId", "0") + Line("DCType", "0") +
                                Line("ActiveRecZ", "DX0000000000000000") + Line("DCName", "") +
                                "</SDSDCRec>\n");
}

TEST(TreeXml, MachineData) {
    XmlTreeParams params;
    params.FromText("<XmlTreeParams><MachParam></MachParam>\n</XmlTreeParams>\n");
    // An empty element reads as JSON null, which the accessors below must treat as "nothing
    // stored".
    EXPECT_TRUE(params.MachParam.isNull());
    JMachParam empty(params);
    EXPECT_EQ(empty.GetManufacturer(), QString());
    // Absent numbers read as -1, with or without a unit; absent texts are empty and the absent
    // flag is false.
    EXPECT_EQ(empty.GetRatedPower(), -1.0);
    EXPECT_EQ(empty.GetRatedSpeed(k220::UnitHz), -1.0);
    EXPECT_FALSE(empty.GetVfd());

    // A view on params, not a copy: the setters change the record itself, so ToText below contains
    // the values without a separate store step.
    JMachParam m(params);
    m.SetManufacturer(QStringLiteral("Čerpadla"));
    m.SetModel(QStringLiteral("X1"));
    m.SetSerialNumber(QStringLiteral("42"));
    m.SetDescription(QStringLiteral("feed"));
    m.SetRatedPower(0.75);
    m.SetRatedSpeed(-1500);
    m.SetSupplyFrequency(50);
    m.SetVfd(true);
    XmlTreeParams back;
    back.FromText(params.ToText());
    JMachParam r(back);
    EXPECT_EQ(r.GetManufacturer(), QStringLiteral("Čerpadla"));
    EXPECT_EQ(r.GetModel(), QStringLiteral("X1"));
    EXPECT_EQ(r.GetSerialNumber(), QStringLiteral("42"));
    EXPECT_EQ(r.GetDescription(), QStringLiteral("feed"));
    // The stored figure is in kilowatts: 0.75 becomes 750 when watts are asked for.
    EXPECT_DOUBLE_EQ(r.GetRatedPower(k220::UnitWatt), 750.0);
    EXPECT_EQ(r.GetRatedPower(), 0.75);
    EXPECT_EQ(r.GetRatedSpeed(k220::UnitRpm), -1.0); // negative
    // Without a unit the stored number comes back unchecked. With a unit a negative value counts
    // as missing, so -1 from that call can mean absent, negative or not convertible.
    EXPECT_EQ(r.GetRatedSpeed(), -1500.0);
    EXPECT_DOUBLE_EQ(r.GetSupplyFrequency(k220::UnitHz), 50.0);
    EXPECT_EQ(r.GetSupplyFrequency(k220::UnitMetre), -1.0); // not convertible
    EXPECT_TRUE(r.GetVfd());

    // A member of another type, or machine data that is no object, reads as absent.
    back.MachParam = Json::Value(Json::arrayValue);
    // r was created before this replacement and still sees it, because it refers to the record.
    // The record therefore has to outlive the view.
    EXPECT_EQ(r.GetRatedPower(), -1.0);
    // Setting a member on something that is no object starts a new object, and whatever was there
    // is lost.
    r.SetModel(QStringLiteral("Y"));
    EXPECT_EQ(r.GetModel(), QStringLiteral("Y"));
    // Relies on the SetModel call above: JsonCpp allows access by name only on an object or null,
    // not on the array that was there before.
    back.MachParam["rp"] = "big";
    EXPECT_EQ(r.GetRatedPower(), -1.0);
}

TEST(TreeXml, BearingListsOfGearboxStages) {
    Json::Value list;
    // Nine entries, of which the first three are usable. The others fail one rule each: an order
    // missing, no name, no "fix", a count given as text, a name that is a number, and an entry
    // that is no object.
    ASSERT_TRUE(JsonParseText(QStringLiteral(R"({"brgs": [
        {"name": "6205", "nb": 9, "bd": 7.94, "pd": 39.04, "ca": 0, "fix": 1},
        {"name": "6205 loose", "nb": 9, "bd": 7.94, "pd": 39.04, "ca": 20, "fix": 0},
        {"name": "freq", "ftf": 0.4, "bsf": 2.3, "bpo": 3.6, "bpi": 5.4},
        {"name": "half", "ftf": 0.4, "bsf": 2.3, "bpo": 3.6},
        {"nb": 9, "bd": 7.94, "pd": 39.04, "ca": 0, "fix": 1},
        {"name": "no fix", "nb": 9, "bd": 7.94, "pd": 39.04, "ca": 0},
        {"name": "text nb", "nb": "9", "bd": 7.94, "pd": 39.04, "ca": 0, "fix": 1},
        {"name": 5, "ftf": 1, "bsf": 1, "bpo": 1, "bpi": 1},
        7
    ]})"),
                              &list));
    const std::vector<BearingRec> in = ReadBearingListJson(list, true);
    // Unusable entries are dropped one by one and do not stop the reading or reject the list.
    ASSERT_EQ(in.size(), 3u);
    // The contact angle of the first entry is 0, so its cosine is 1 and drops out: x is about
    // 0.203 and the cage order 0.5 * (1 - x) about 0.398.
    const double x = 7.94 / 39.04;
    EXPECT_EQ(in[0].Name, QStringLiteral("6205"));
    EXPECT_DOUBLE_EQ(in[0].FTF, 0.5 * (1 - x));
    EXPECT_DOUBLE_EQ(in[0].BSF, 39.04 / (2 * 7.94) * (1 - x * x));
    // 4.5 is half the number of balls, 9 / 2.
    EXPECT_DOUBLE_EQ(in[0].BPFO, 4.5 * (1 - x));
    EXPECT_DOUBLE_EQ(in[0].BPFI, 4.5 * (1 + x));
    // Ver is made of two bits. Bit 0 says that the orders were given directly, bit 1 that the
    // bearing is on the input side: 2 is geometry and input, 3 is orders and input.
    EXPECT_EQ(in[0].Ver, 2); // geometry, input side
    EXPECT_EQ(in[0].Fixed, 1);
    const double x20 = 7.94 / 39.04 * std::cos(20 * M_PI / 180);
    // With "fix" 0 the sign in the cage order turns to plus. The angle is given in degrees and has
    // to be converted for the cosine.
    EXPECT_DOUBLE_EQ(in[1].FTF, 0.5 * (1 + x20)); // fix 0
    EXPECT_EQ(in[1].Fixed, 0);
    EXPECT_EQ(in[2].Name, QStringLiteral("freq"));
    EXPECT_EQ(in[2].Ver, 3); // by frequencies
    EXPECT_EQ(in[2].BPFI, 5.4);

    const std::vector<BearingRec> out = ReadBearingListJson(list, false);
    ASSERT_EQ(out.size(), 3u);
    // The same list read for the output side: bit 1 is clear, so 2 becomes 0 and 3 becomes 1. The
    // side comes from the argument, not from the JSON.
    EXPECT_EQ(out[0].Ver, 0);
    EXPECT_EQ(out[2].Ver, 1);
    // A value that is no object, or an object without "brgs", gives an empty list and no error.
    EXPECT_TRUE(ReadBearingListJson(Json::Value("brgs"), true).empty());
    EXPECT_TRUE(ReadBearingListJson(Json::Value(Json::objectValue), true).empty());

    // Written back: frequencies for bit 0, geometry and "fix" otherwise; read again alike.
    const Json::Value written = WriteBearingListJson(in);
    ASSERT_EQ(written["brgs"].size(), 3u);
    EXPECT_FALSE(written["brgs"][0].isMember("ftf"));
    EXPECT_EQ(written["brgs"][1]["fix"].asInt(), 0);
    EXPECT_FALSE(written["brgs"][2].isMember("nb"));
    const std::vector<BearingRec> again = ReadBearingListJson(written, true);
    ASSERT_EQ(again.size(), 3u);
    // The orders of this bearing were not written, so they are computed again from the geometry.
    // That works only because angle and "fix" are written too.
    EXPECT_DOUBLE_EQ(again[1].FTF, in[1].FTF);
    EXPECT_EQ(again[2].BSF, 2.3);

    XmlGearboxStage stage;
    EXPECT_FALSE(GearboxStageHasBearings(stage));
    // The stage stores the whole object with its "brgs" member, not the bare array.
    stage.B_Out = written;
    EXPECT_TRUE(GearboxStageHasBearings(stage));
    XmlGearboxStage back;
    back.FromText(stage.ToText());
    EXPECT_EQ(ReadBearingListJson(back.B_Out, false).size(), 3u);
}

TEST(TreeXml, BearingOrdersFromTheGeometryAndTheFixedRing) {
    // Both functions accept null and do nothing.
    ComputeBearingFactors(nullptr);
    SetCageFactorForFixedRing(nullptr, true);

    BearingRec b;
    b.NB = 9;
    b.BD = 10;
    b.PD = 50;
    b.CA = 0;
    b.Fixed = 1;
    // With 10 / 50 = 0.2 and angle 0 the orders are 0.5 * 0.8 = 0.4, 50 / 20 * (1 - 0.04) = 2.4,
    // 4.5 * 0.8 = 3.6 and 4.5 * 1.2 = 5.4.
    ComputeBearingFactors(&b);
    EXPECT_DOUBLE_EQ(b.FTF, 0.4);
    EXPECT_DOUBLE_EQ(b.BSF, 2.4);
    EXPECT_DOUBLE_EQ(b.BPFO, 3.6);
    EXPECT_DOUBLE_EQ(b.BPFI, 5.4);
    // Only the cage order follows the ring.
    SetCageFactorForFixedRing(&b, true);
    // True selects the plus sign, 0.5 * 1.2, while Fixed = 1 gave the minus sign above. The
    // argument must not be mixed up with the value of Fixed.
    EXPECT_DOUBLE_EQ(b.FTF, 0.6);
    EXPECT_DOUBLE_EQ(b.BSF, 2.4);
    // The argument is used for this one calculation and is not stored in the record.
    EXPECT_EQ(b.Fixed, 1);
    b.CA = 60;
    SetCageFactorForFixedRing(&b, false);
    // The cosine of 60 degrees is 0.5, so the ratio 0.2 shrinks to 0.1 and the result is 0.45.
    EXPECT_DOUBLE_EQ(b.FTF, 0.5 * (1 - 0.2 * std::cos(M_PI / 3)));

    // Given by its orders: nothing changes.
    BearingRec given = b;
    // Bit 0 marks the orders as given, which makes both functions leave the record alone.
    given.Ver = 1;
    given.FTF = 0.45;
    ComputeBearingFactors(&given);
    SetCageFactorForFixedRing(&given, true);
    // A recalculation with the plus sign would have given 0.55.
    EXPECT_EQ(given.FTF, 0.45);
    // The value still stems from angle 0, since the cage function does not touch it. Computing it
    // anew at 60 degrees would give 4.5 * 1.1 = 4.95 instead of 5.4.
    EXPECT_EQ(given.BPFI, b.BPFI);
}

} // namespace
