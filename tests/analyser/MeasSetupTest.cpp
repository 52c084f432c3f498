/*
 * Tests whole setup nodes: their stored form for the four kinds, the reading of short or odd
 * blocks, equality, and the ways to copy, reset and free them. Node builds an object and NodeImage
 * the bytes of the same node, so both must follow a change to the layout. A node holds records for
 * the other kinds besides its own, but the stored form and the comparison take in the current
 * kind's record alone. Copies are deep, so the tests change or free one side and then look at the
 * other.
 */
#include "AnalyserTestSupport.h"
#include "MeasSetupCompare.h"
#include "Section1Images.h"
#include "Section2Images.h"

#include "analyser/MeasSetup.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <cstring>

using namespace k220;
using namespace analysertest;

namespace {

QByteArray NameBytes(const char* name) {
    QByteArray b(50, '\0');
    // The array starts as zeros, so a short name is padded to 50 bytes. The name must not be
    // longer than that.
    std::memcpy(b.data(), name, std::strlen(name));
    return b;
}

QByteArray ListImage() {
    Bytes b;
    // 57 bytes: length 4, item count 4, one item of 13 and a tail of 36. The item holds its own
    // length, code 42 and five flag bytes, of which the first and third are set.
    b.u32(57).u32(1).u32(13).u32(42).u8(1).u8(0).u8(1).u8(0).u8(0);
    b.u32(36).f64(1.0).f64(2.0).f64(3.0).f64(4.0);
    return b.b;
}

MeasSetupList OneItemList() {
    MeasSetupList list;
    MeasSetupListItem item;
    item.code = 42;
    item.flag1 = item.flag3 = 1;
    list.items.push_back(item);
    // The leading 40 does not appear in ListImage; the stored tail has its own length, 36.
    list.tail = {40, 1.0, 2.0, 3.0, 4.0};
    return list;
}

MeasSetup Node(uint32_t kind, uint32_t number, const char* name) {
    MeasSetup s;
    InitMeasSetup(s);
    // The size stamps, here and in the body, are not stored: NodeImage has no place for them.
    // Values other than 0 here let the tests show that equality does without them.
    s.recordSize = 3896;
    s.number = number;
    std::strcpy(s.name, name);
    s.parentNumber = 1;
    s.databaseHash = 0xCAFEBABE;
    s.treeItemId = -5;
    s.positionKey = 12;
    s.body.recordSize = 3728;
    s.body.kind = kind;
    s.codePage = 1252;
    return s;
}

QByteArray NodeImage(uint32_t kind, uint32_t number, const char* name, const QByteArray& kindBlock,
                     const QByteArray& list = QByteArray()) {
    // 8 bytes for the body's length and kind, then the kind's own block, which begins with a
    // length of its own.
    const QByteArray body =
        Bytes().u32(8 + static_cast<uint32_t>(kindBlock.size())).u32(kind).raw(kindBlock).b;
    Bytes c;
    c.u32(number).raw(NameBytes(name)).u32(1).u32(0xCAFEBABE).i32(-5).i32(12).raw(body).u32(1252);
    // The flag byte is stored even without a list; the list block follows only when there is one.
    c.u8(list.isEmpty() ? 0 : 1).raw(list);
    return Bytes().block(c.b).b;
}

} // namespace

TEST(MeasSetup, ImagesOfEveryKind) {
    struct Case {
        const char* what;
        MeasSetup setup;
        QByteArray image;
    };
    MeasSetup root = Node(Root, 1, "root");
    MeasSetup machine = Node(Machine, 2, "Fan 1");
    machine.body.machine.machineCode = 2;
    MeasSetup point = Node(MeasPoint, 3, "1H");
    MeasSetup measurement = Node(Measurement, 4, "Velocity");
    MeasSetup withList = Node(Measurement, 5, "Listed");
    withList.hasList = 1;
    withList.list = OneItemList();
    MeasSetup rootWithList = Node(Root, 7, "r");
    rootWithList.hasList = 1;
    rootWithList.list = OneItemList();
    MeasSetup machineWithList = Node(Machine, 8, "m");
    machineWithList.hasList = 1;
    machineWithList.list = OneItemList();
    MeasSetup pointWithList = Node(MeasPoint, 6, "2V");
    pointWithList.hasList = 1;
    pointWithList.list = OneItemList();
    // A root has an empty kind block of 4 bytes. A machine's block has 5, the length and the code,
    // which is 0 where the test leaves it unset.
    const Case cases[] = {
        {"root", root, NodeImage(Root, 1, "root", Bytes().u32(4).b)},
        {"machine", machine, NodeImage(Machine, 2, "Fan 1", Bytes().u32(5).u8(2).b)},
        {"point", point, NodeImage(MeasPoint, 3, "1H", Section1Image(Section1Variant{}))},
        {"measurement", measurement, NodeImage(Measurement, 4, "Velocity", Section2Image(Section2Variant{}))},
        {"measurement with list", withList,
         NodeImage(Measurement, 5, "Listed", Section2Image(Section2Variant{}), ListImage())},
        {"root with list", rootWithList, NodeImage(Root, 7, "r", Bytes().u32(4).b, ListImage())},
        {"machine with list", machineWithList,
         NodeImage(Machine, 8, "m", Bytes().u32(5).u8(0).b, ListImage())},
        {"point with list", pointWithList,
         NodeImage(MeasPoint, 6, "2V", Section1Image(Section1Variant{}), ListImage())},
    };
    // 91 bytes: length 4, number 4, name 50, four numbers 16, body 12, code page 4 and list flag
    // 1. The machine code adds one more.
    EXPECT_EQ(cases[0].image.size(), 91);
    EXPECT_EQ(cases[1].image.size(), 92);
    for (const Case& c : cases) {
        // Size, writer and reader are each held against the same image, so a layout change made in
        // one of them alone fails here.
        EXPECT_EQ(MeasSetupSize(c.setup), static_cast<uint64_t>(c.image.size())) << c.what;
        EXPECT_EQ(WriteToBytes([&](Stream& s) { return WriteMeasSetup(c.setup, s); }), c.image) << c.what;
        MeasSetup back;
        ASSERT_TRUE(ReadAll(c.image, [&](Stream& s) { return ReadMeasSetup(back, s); })) << c.what;
        // The stamps differ from the written record's, which equality ignores.
        EXPECT_EQ(back.recordSize, 0u) << c.what;
        EXPECT_TRUE(MeasSetupEqual(back, c.setup)) << c.what;
        EXPECT_EQ(back.body.kind, c.setup.body.kind) << c.what;
    }
    EXPECT_EQ(WriteToBytes([&](Stream& s) { return WriteMeasSetupBody(machine.body, s); }),
              Bytes().u32(13).u32(1).u32(5).u8(2).b);
    MeasSetupBody body;
    ASSERT_TRUE(ReadAll(Bytes().u32(13).u32(1).u32(5).u8(9).b,
                        [&](Stream& s) { return ReadMeasSetupBody(body, s); }));
    EXPECT_EQ(body.machine.machineCode, 9); // not clamped
    // The body read by itself carries the stamp 3728 although the image holds no such number; a
    // node whose block ends before the body gets 0 there instead.
    EXPECT_EQ(body.recordSize, 3728u);
}

TEST(MeasSetup, OlderBlocksAndOddKinds) {
    // A block that ends after the name.
    MeasSetup s = Node(Machine, 9, "x");
    // 58 = 4 + 4 + 50, so nothing is stored behind the name. The target was a machine node with
    // other values, which must fall back to 0 and to kind Root.
    ASSERT_TRUE(ReadAll(Bytes().u32(58).u32(7).raw(NameBytes("Pump")).b,
                        [&](Stream& st) { return ReadMeasSetup(s, st); }));
    EXPECT_EQ(s.number, 7u);
    EXPECT_STREQ(s.name, "Pump");
    EXPECT_EQ(s.parentNumber, 0u);
    EXPECT_EQ(s.databaseHash, 0u);
    EXPECT_EQ(s.treeItemId, 0);
    EXPECT_EQ(s.positionKey, 0);
    EXPECT_EQ(s.codePage, 0u);
    EXPECT_EQ(s.body.kind, static_cast<uint32_t>(Root));
    EXPECT_EQ(s.body.recordSize, 0u);
    EXPECT_EQ(s.hasList, 0);

    // A block that ends inside the name keeps the rest of it 0.
    ASSERT_TRUE(ReadAll(Bytes().u32(11).u32(7).raw(QByteArray("Pum")).b,
                        [&](Stream& st) { return ReadMeasSetup(s, st); }));
    // Length 11 leaves 3 bytes for the name. The read before this one put "Pump" here, so its last
    // letter has to be cleared as well.
    EXPECT_STREQ(s.name, "Pum");
    for (int i = 3; i < 50; ++i)
        EXPECT_EQ(s.name[i], 0);

    // A body of kind 2 without its block reads the initial point section.
    MeasSetupBody body;
    // A leftover value: a missing kind block must reset the section and not just be skipped, which
    // brings setting6 back to 10.
    body.point.setting6 = 3;
    ASSERT_TRUE(ReadAll(Bytes().u32(8).u32(2).b, [&](Stream& st) { return ReadMeasSetupBody(body, st); }));
    EXPECT_EQ(body.kind, static_cast<uint32_t>(MeasPoint));
    EXPECT_EQ(body.point.setting6, 10u);
    // Kind 4 fails with error 6, on reading and on writing.
    int32_t error = 0;
    EXPECT_FALSE(ReadAll(
        Bytes().u32(12).u32(4).u32(4).b, [&](Stream& st) { return ReadMeasSetupBody(body, st); }, &error));
    EXPECT_EQ(error, 6);
    body.kind = 4;
    k220::StreamMem out;
    QByteArray space(64, '\0');
    // 64 bytes are more than a length and a kind need, so error 6 comes from the kind and not from
    // a full buffer.
    out.Attach(space.data(), 64);
    EXPECT_FALSE(WriteMeasSetupBody(body, out));
    EXPECT_EQ(out.error, 6);
    ASSERT_TRUE(
        ReadAll(Bytes().u32(12).u32(0).u32(4).b, [&](Stream& st) { return ReadMeasSetupBody(body, st); }));
    EXPECT_EQ(body.kind, static_cast<uint32_t>(Root));

    // A stored hasList of 2 reads as 1, and the list follows.
    QByteArray listed = NodeImage(Root, 1, "r", Bytes().u32(4).b, ListImage());
    // Position 90 is the list flag, behind the length, number, name, four numbers, the 12-byte
    // root body and the code page.
    listed[4 + 4 + 50 + 16 + 12 + 4] = 2;
    ASSERT_TRUE(ReadAll(listed, [&](Stream& st) { return ReadMeasSetup(s, st); }));
    EXPECT_EQ(s.hasList, 1);
    EXPECT_TRUE(MeasSetupListEquals(s.list, OneItemList()));
}

TEST(MeasSetup, EqualityCopiesAndTheMeasurementNode) {
    // Records of the kinds other than the current one take no part.
    MeasSetup a = Node(MeasPoint, 3, "p");
    MeasSetup b = a;
    b.body.measurement.word1 = 5;
    b.body.machine.machineCode = 1;
    b.recordSize = 1;
    EXPECT_TRUE(MeasSetupEqual(a, b));
    b.body.point.setting2 = 1;
    EXPECT_FALSE(MeasSetupEqual(a, b));
    b = a;
    b.name[1] = 'q'; // after the NUL in a, before it in b
    EXPECT_FALSE(MeasSetupEqual(a, b));
    b = a;
    std::memset(b.name + 2, 'z', 48); // bytes after the NUL take no part
    EXPECT_TRUE(MeasSetupEqual(a, b));
    b = a;
    b.list.items.resize(3); // the list counts only when present
    EXPECT_TRUE(MeasSetupEqual(a, b));
    b.hasList = 1;
    EXPECT_FALSE(MeasSetupEqual(a, b));

    MeasSetup owned = Node(MeasPoint, 3, "p");
    owned.body.point.speedSource = CreateSpeedSource(7);
    SetSection1ChainLength(owned.body.point, 2);
    MeasSetup target;
    // The pointer serves as a recognisable address and is not followed here. AssignMeasSetup must
    // leave the target's owner in place while the contents change.
    Json::Value* document = reinterpret_cast<Json::Value*>(&target);
    target.owner = document;
    AssignMeasSetup(target, owned);
    EXPECT_EQ(target.owner, document);
    EXPECT_TRUE(MeasSetupEqual(target, owned));
    target.body.point.next->setting2 = 9;
    EXPECT_EQ(owned.body.point.next->setting2, 0u);
    MeasSetup copy;
    CopyMeasSetup(copy, owned);
    EXPECT_TRUE(MeasSetupEqual(copy, owned));
    FreeMeasSetup(copy);
    EXPECT_FALSE(copy.body.point.next);
    EXPECT_FALSE(copy.body.point.speedSource);

    MeasSetup node = Node(Machine, 8, "m");
    // The opposite of the value a measurement node starts with, so that InitMeasurementNode has
    // something to restore.
    node.body.measurement.keepWithoutData = 0;
    InitMeasurementNode(node);
    EXPECT_EQ(node.body.kind, static_cast<uint32_t>(Measurement));
    EXPECT_EQ(node.number, 0u);
    EXPECT_EQ(node.body.measurement.keepWithoutData, 1);
    EXPECT_TRUE(MeasParamsEqual(node.body.measurement.params, DefaultMeasDefinition()));
    // Starts from a root and not from a machine, yet ends equal to node: what the setup was before
    // leaves no trace in the compared parts.
    MeasSetup viaAlias = Node(Root, 1, "r");
    InitDefaultMeasSetup(viaAlias);
    EXPECT_TRUE(MeasSetupEqual(viaAlias, node));
}

TEST(MeasSetup, ProjectFileOfSetupsReadsUntilItsEnd) {
    testsupport::TempFolder folder;
    const QString path = folder.file(QStringLiteral("setups.bin"));
    std::vector<MeasSetup> nodes;
    nodes.push_back(Node(Root, 1, "root"));
    nodes.push_back(Node(Machine, 2, "Fan"));
    nodes.push_back(Node(MeasPoint, 3, "1H"));
    SetSection1ChainLength(nodes.back().body.point, 2);
    nodes.push_back(Node(Measurement, 4, "Velocity"));
    nodes.back().body.measurement.settings.items = {4, 5};
    {
        // The writing stream is closed and gone before the file is opened for reading. Nodes go
        // one after another with no count in front, so the reader has to find the end itself.
        StreamFile file;
        ASSERT_TRUE(file.Create(path));
        for (const MeasSetup& node : nodes)
            ASSERT_TRUE(WriteMeasSetup(node, file));
        ASSERT_TRUE(file.Close());
    }
    StreamFile file;
    ASSERT_TRUE(file.OpenRead(path));
    std::vector<MeasSetup> read;
    MeasSetup next;
    // next is reused, so each read must replace what the node before it left, such as the point's
    // chain, and push_back has to store a deep copy.
    while (ReadMeasSetup(next, file))
        read.push_back(next);
    ASSERT_EQ(read.size(), nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i)
        EXPECT_TRUE(MeasSetupEqual(read[i], nodes[i])) << i;
    // A broken record would end the loop too, so the position has to show that it stopped at the
    // end of the file.
    EXPECT_EQ(file.Tell(), file.GetLength());
}

TEST(MeasSetup, DeepCopySharesNothingAndSectionsFreeWithoutTheList) {
    MeasSetup source = Node(MeasPoint, 3, "p");
    source.body.point.speedSource = CreateSpeedSource(7);
    SetSection1ChainLength(source.body.point, 3);
    // Measurement parts in a point node: equality passes over them, so they are checked by pointer
    // below.
    source.body.measurement.stampA = std::make_unique<StampedRecord>();
    source.body.measurement.speedSource = CreateSpeedSource(7);
    source.hasList = 1;
    source.list.items.resize(2);
    MeasSetup copy = Node(Machine, 9, "old");
    CopyMeasSetup(copy, source);
    EXPECT_TRUE(MeasSetupEqual(copy, source));
    // Every owned part is a part of its own.
    EXPECT_NE(copy.body.point.speedSource.get(), source.body.point.speedSource.get());
    ASSERT_TRUE(copy.body.point.next && copy.body.point.next->next);
    EXPECT_NE(copy.body.point.next.get(), source.body.point.next.get());
    EXPECT_NE(copy.body.point.next->next.get(), source.body.point.next->next.get());
    EXPECT_NE(copy.body.measurement.stampA.get(), source.body.measurement.stampA.get());
    EXPECT_NE(copy.body.measurement.speedSource.get(), source.body.measurement.speedSource.get());
    EXPECT_NE(copy.list.items.data(), source.list.items.data());
    // Freeing the copy leaves the source whole.
    FreeMeasSetup(copy);
    EXPECT_TRUE(source.body.point.next && source.body.measurement.stampA);
    EXPECT_EQ(source.list.items.size(), 2u);

    CopyMeasSetup(copy, source);
    // The copy was freed and filled again, this time to release just what its sections own.
    FreeMeasSetupSections(copy);
    EXPECT_FALSE(copy.body.point.next);
    EXPECT_FALSE(copy.body.point.speedSource);
    EXPECT_FALSE(copy.body.measurement.stampA);
    EXPECT_EQ(copy.list.items.size(), 2u); // the trailing list stays
}

// The copy made in place against the copy made aside, from sources with and without parts into
// targets with and without parts of their own; and a default-constructed setup is what
// InitMeasSetup leaves (a new data buffer relies on it).
TEST(MeasSetup, CopyInPlaceAsCopyAside) {
    Json::Value document;
    MeasSetup rich = Node(MeasPoint, 3, "p");
    rich.owner = &document;
    rich.body.point.speedSource = CreateSpeedSource(7);
    SetSection1ChainLength(rich.body.point, 3);
    rich.body.point.bumpTest = std::make_unique<BumpTestRecord>();
    rich.body.measurement.stampA = std::make_unique<StampedRecord>();
    rich.body.measurement.speedSource = CreateSpeedSource(7);
    rich.body.measurement.attachment = std::make_unique<AttachmentRecord>();
    rich.body.measurement.settings.items = {1, 2, 3};
    // optionFlag stays clear, so this value would not be stored; a copy has to carry it over all
    // the same.
    rich.body.measurement.optionValue = 5;
    rich.hasList = 1;
    rich.list.items.resize(2);
    MeasSetup machine = Node(Machine, 9, "old");
    machine.body.machine.machineCode = 4;
    MeasSetup plain;
    const MeasSetup* sources[] = {&rich, &machine, &plain};
    for (size_t from = 0; from < 3; ++from) {
        for (size_t to = 0; to < 3; ++to) {
            const std::string where = std::to_string(from) + " into " + std::to_string(to);
            MeasSetup aside;
            MeasSetup inPlace;
            // Both targets first get the same content, parts included, and then the same source by
            // the two routes, so a difference comes from the second copy. The nine pairs include a
            // source copied onto a target with equal contents.
            CopyMeasSetup(aside, *sources[to]);
            CopyMeasSetup(inPlace, *sources[to]);
            CopyMeasSetup(aside, *sources[from]);
            CopyMeasSetupInPlace(inPlace, *sources[from]);
            ExpectSameSetups(inPlace, aside, where);
            EXPECT_EQ(inPlace.owner, aside.owner) << where;
            EXPECT_EQ(!inPlace.body.measurement.attachment, !aside.body.measurement.attachment) << where;
            EXPECT_EQ(!inPlace.body.point.speedSource, !aside.body.point.speedSource) << where;
            if (sources[from]->body.point.speedSource) {
                // Of the three sources only rich has a speed source. Equal contents are not enough
                // here: taking over the source's pointer would give the object two owners.
                EXPECT_NE(inPlace.body.point.speedSource.get(), sources[from]->body.point.speedSource.get());
            }
        }
    }
    MeasSetup initialised;
    InitMeasSetup(initialised);
    // Also covers what MeasSetupEqual leaves out, such as the size stamps and the records of the
    // other kinds.
    ExpectSameSetups(MeasSetup(), initialised, "init");
}
