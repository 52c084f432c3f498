// The shared small operations and the graph parameters node.
#include "model/cells/ModelUtils.h"
#include "core/ProgramTime.h"
#include "model/cells/CellXml.h"
#include "model/cells/GraphParams.h"
#include "model/tree/SdsInt.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

DynRecordIndexEntry Entry(int32_t id, double ms) {
    DynRecordIndexEntry e;
    e.Id = id;
    e.Header.Time = MsToFileTime(ms);
    return e;
}

TEST(ModelUtils, RecordHeadersNearAndAroundATime) {
    const double base = 800000000000.0;
    const std::vector<DynRecordIndexEntry> headers = {Entry(7, base + 51), Entry(8, base - 50),
                                                      Entry(9, base)};
    struct Case {
        double time;
        uint32_t tolerance;
        bool found;
        int32_t id;
    };
    const Case cases[] = {
        {base, 50, true, 8},         // 50 ms away is within
        {base + 102, 50, false, -1}, // 51 ms past the latest
        {base - 101, 50, false, -1}, // 51 ms before the earliest
        {base + 102, 51, true, 7},
    };
    for (const Case& c : cases) {
        int32_t id = -1;
        EXPECT_EQ(FindRecordNearTime(headers.data(), headers.size(), MsToFileTime(c.time), id, c.tolerance),
                  c.found)
            << c.time - base;
        EXPECT_EQ(id, c.id);
    }

    struct Place {
        double time;
        int32_t order;
    };
    const Place places[] = {{base - 100, -1}, {base + 100, 1}, {base + 20, 0}, {base + 51, 1}};
    for (const Place& p : places) {
        int32_t order = 99;
        EXPECT_TRUE(PlaceTimeAmongRecords(headers.data(), headers.size(), MsToFileTime(p.time), order));
        EXPECT_EQ(order, p.order) << p.time - base;
    }
    int32_t order = 99;
    EXPECT_TRUE(PlaceTimeAmongRecords(nullptr, 0, MsToFileTime(base), order));
    EXPECT_EQ(order, 1);
}

TEST(ModelUtils, DurationsAndUnitCodes) {
    struct Duration {
        int32_t code;
        int64_t count;
        bool ok;
        int64_t ms;
    };
    const Duration durations[] = {
        {1, 2, true, 172800000}, {2, 1, true, 604800000}, {3, 1, true, 2592000000}, {4, 1, true, 31536000000},
        {6, 2, true, 7200000},   {7, 3, true, 180000},    {8, 5, true, 5000},       {5, 1, false, -7},
        {0, 1, false, -7},       {9, 1, false, -7},
    };
    for (const Duration& d : durations) {
        int64_t ms = -7;
        EXPECT_EQ(DurationToMs(d.code, d.count, ms), d.ok) << d.code;
        EXPECT_EQ(ms, d.ms) << d.code;
    }

    k220::PhysicalUnit kiloHz = k220::UnitHz;
    kiloHz.prefix = 3;
    struct Unit {
        k220::PhysicalUnit unit;
        int32_t frequency;
        int32_t time;
    };
    const Unit units[] = {
        {k220::UnitHz, 1, 0},  {k220::UnitRpm, 2, 0},         {k220::UnitCps, 3, 0},
        {k220::UnitCpm, 4, 0}, {k220::UnitMillisecond, 6, 1}, {k220::UnitSecond, 5, 2},
        {kiloHz, 5, 0},        {k220::UnitMmPerS, 5, 0},
    };
    for (const Unit& u : units) {
        EXPECT_EQ(GetFrequencyAxisUnitCode(u.unit), u.frequency) << u.unit.unit << "/" << u.unit.prefix;
        EXPECT_EQ(GetTimeAxisUnitCode(u.unit), u.time) << u.unit.unit << "/" << u.unit.prefix;
    }
    EXPECT_EQ(JoinTextsWithSpace({QStringLiteral("Point"), QStringLiteral("A")}), QStringLiteral("Point A"));
}

TEST(ModelUtils, BlocksListsAndRecords) {
    uint8_t bytes[43];
    for (int i = 0; i < 43; ++i)
        bytes[i] = uint8_t(i);
    std::unique_ptr<uint8_t[]> copy;
    ASSERT_TRUE(CopyRecordBlock21(bytes, 42, copy));
    EXPECT_EQ(std::memcmp(copy.get(), bytes, 42), 0);
    copy.reset();
    EXPECT_FALSE(CopyRecordBlock21(bytes, 43, copy));
    EXPECT_EQ(copy, nullptr);

    XML_ItemVect<SDS_INT> list;
    for (int v : {3, 5, 8})
        list.Add(new SDS_INT(v));
    EXPECT_TRUE(XmlIntListContains(list, 5));
    EXPECT_FALSE(XmlIntListContains(list, 4));
    EXPECT_FALSE(XmlIntListContains(XML_ItemVect<SDS_INT>(), 0));

    // The objects go through their virtual destructors (the leak checker sees the rest).
    std::vector<XML_Node*> owned = {new SDS_INT(1), new GraphView()};
    owned.reserve(8);
    ClearOwnedObjectVector(owned);
    EXPECT_TRUE(owned.empty());
    EXPECT_GE(owned.capacity(), 8u);
    std::vector<NamedObjectRec<XML_Node>> named = {{1, QStringLiteral("a"), new SDS_INT(2)},
                                                   {2, QStringLiteral("b"), nullptr}};
    ClearNamedObjectVector(named);
    EXPECT_TRUE(named.empty());

    TreeMarkRec source;
    source.Id = 4;
    source.Name = QStringLiteral("Oil");
    source.Value = 2.5;
    source.Unit = k220::UnitMmPerS;
    source.IdGroup = 6;
    source.Source = 7;
    source.SourceInfo = 8;
    TreeMarkRec target;
    CopyTreeMarkRecord(target, source);
    EXPECT_EQ(target.Id, 4);
    EXPECT_EQ(target.Name, source.Name);
    EXPECT_EQ(target.Value, 2.5);
    EXPECT_TRUE(k220::UnitsEqual(target.Unit, k220::UnitMmPerS));
    EXPECT_EQ(target.IdGroup, 6);
    EXPECT_EQ(target.Source, 7);
    EXPECT_EQ(target.SourceInfo, 8);
}

TEST(ModelUtils, ValueBlocksOfTheThreeSampleTypes) {
    const std::vector<DynSample> plain = {{1.5f, 1}, {2.5f, 0}, {-3.0f, 2}};
    const std::vector<PhaseSample> phase = {{1.5f, 90.0f, 1}, {2.5f, 0.0f, 0}, {-3.0f, 180.0f, 2}};
    const std::vector<SpecTripleSample> triple = {
        {1.5f, 7.0f, 8.0f, 90.0f, 1}, {2.5f, 7.0f, 8.0f, 0.0f, 0}, {-3.0f, 7.0f, 8.0f, 180.0f, 2}};
    std::vector<uint8_t> blocks[3];
    int32_t flags = 0;
    ASSERT_EQ(PackDynSamples(plain.data(), plain.size(), flags, blocks[0]), Zds0Result::Ok);
    ASSERT_EQ(PackSpecPhaseSamples(phase.data(), phase.size(), flags, blocks[1]), Zds0Result::Ok);
    ASSERT_EQ(PackSpecTripleSamples(triple.data(), triple.size(), flags, blocks[2]), Zds0Result::Ok);
    for (int type = 0; type < 3; ++type) {
        std::vector<DynSample> out;
        ASSERT_TRUE(DecodeValueBlock(type, 4, blocks[type].data(), blocks[type].size(), 0, out)) << type;
        ASSERT_EQ(out.size(), 4u);
        for (size_t i = 0; i < 3; ++i) {
            // The packed form is lossy.
            EXPECT_NEAR(out[i].value, plain[i].value, 0.05) << type << "/" << i;
            EXPECT_EQ(out[i].flag, plain[i].flag) << type << "/" << i;
        }
        // Room for the count, zeroed past what the block holds.
        EXPECT_EQ(float(out[3].value), 0.0f); // a packed member: compared as a copy
        EXPECT_EQ(out[3].flag, 0);
    }
    std::vector<DynSample> out = {{9.0f, 9}};
    EXPECT_FALSE(DecodeValueBlock(3, 3, blocks[0].data(), blocks[0].size(), 0, out));
    // A damaged block (cut short) is refused and leaves the array alone.
    EXPECT_FALSE(DecodeValueBlock(0, 3, blocks[0].data(), 6, 0, out));
    EXPECT_FALSE(DecodeValueBlock(0, -1, blocks[0].data(), blocks[0].size(), 0, out));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].flag, 9);
}

TEST(GraphParamsXml, DefaultsCellsAndDataLength) {
    GraphParams params;
    const QString text = params.ToText();
    EXPECT_TRUE(text.startsWith(QStringLiteral("<GraphParams><ActiveCell>0</ActiveCell>\n<Cells></Cells>\n"
                                               "<dataType>300</dataType>\n<dataLen>0</dataLen>\n"
                                               "<hipass>MAX</hipass>\n<lopass>MAX</lopass>\n"
                                               "<EnvFmax>MAX</EnvFmax>\n<EnvFmin>MAX</EnvFmin>\n"
                                               "<lines>0</lines>\n<detect>0</detect>\n")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("<ViewParams><GraphView>")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("<altcaption></altcaption>\n</GraphParams>\n")));
    EXPECT_EQ(params.unit.recordSize, 36);
    EXPECT_EQ(params.unit.unit, 0);
    EXPECT_EQ(params.unit.prefix, 4);
    ASSERT_NE(params.ViewParams, nullptr);

    params.dataLen = 1.0f;
    params.AddCell(12, QStringLiteral("Spectrum <A>"), 301);
    params.AddDataCellRecord(13, QStringLiteral("Time"), 300);
    params.Cells.GetAt(1)->ActiveRecZ = 2.5;
    params.ViewParams->Grid = 3;
    params.altcaption = QStringLiteral("Alt");
    const QString written = params.ToText();
    EXPECT_TRUE(written.contains(QStringLiteral("<dataLen>1065353216</dataLen>")));
    EXPECT_TRUE(
        written.contains(QStringLiteral("<SDSDCRec><DataCellId>12</DataCellId>\n<DCType>301</DCType>\n"
                                        "<ActiveRecZ>")))
        << written.toStdString();

    GraphParams back;
    back.FromText(written);
    EXPECT_EQ(back.dataLen, 1.0f);
    ASSERT_EQ(back.Cells.GetCount(), 2);
    EXPECT_EQ(back.Cells.GetAt(0)->DataCellId, 12);
    EXPECT_EQ(back.Cells.GetAt(0)->DCName, QStringLiteral("Spectrum <A>"));
    EXPECT_EQ(back.Cells.GetAt(0)->DCType, 301);
    EXPECT_EQ(back.Cells.GetAt(1)->ActiveRecZ, 2.5);
    EXPECT_EQ(back.ViewParams->Grid, 3);
    EXPECT_EQ(back.altcaption, QStringLiteral("Alt"));
    EXPECT_EQ(back.ToText(), written);

    // A list with an element of another name is read up to it.
    QString mixed = written;
    const qsizetype second =
        mixed.indexOf(QStringLiteral("<SDSDCRec>"), mixed.indexOf(QStringLiteral("</SDSDCRec>")));
    mixed.insert(second, QStringLiteral("<Other><x>1</x>\n</Other>\n"));
    GraphParams partial;
    partial.FromText(mixed);
    ASSERT_EQ(partial.Cells.GetCount(), 1);
    EXPECT_EQ(partial.Cells.GetAt(0)->DataCellId, 12);
}

} // namespace
