/*
 * Opens project folders built in a temporary directory and checks the result code, the node list
 * and the files left on disk. ProjectAnalyserNode makes one node, ScriptImage turns a list of them
 * into the bytes of a script, and ProjectFolder puts it beside companions such as lock,
 * script.backup, scriptex and references, where Open looks for them. Several tests reopen one
 * project object in one folder, so each step starts from what the step before it left behind. The
 * first test works below the project and compares two ways of reading nodes from the same bytes.
 */
#include "AnalyserTestSupport.h"
#include "MeasSetupCompare.h"

#include "analyser/AnalyserPaths.h"
#include "analyser/project/ProjectAnalyser.h"

#include "support/TestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace k220;
using namespace analysertest;
using testsupport::ReadBytes;
using testsupport::TempFolder;
using testsupport::WriteBytes;

namespace {

// The same arguments give the same content each time. UpdateNodeChecks relies on this: a node
// built here a second time must count as equal to the one read back from the script. A root is
// passed its own number as its parent.
MeasSetup ProjectAnalyserNode(uint32_t kind, uint32_t number, uint32_t parent) {
    MeasSetup s;
    InitMeasSetup(s);
    s.recordSize = 3896;
    s.number = number;
    std::snprintf(s.name, sizeof s.name, "node %u", number);
    s.parentNumber = parent;
    s.body.recordSize = 3728;
    s.body.kind = kind;
    s.codePage = 1252;
    return s;
}

// Gives the block exactly as it stands in a script. Its size is also used to work out where each
// block starts and ends, and its first four bytes hold the block's length.
QByteArray NodeBytes(const MeasSetup& node) {
    return WriteToBytes([&](Stream& s) { return WriteMeasSetup(node, s); });
}

// The "script" file: version, the reserved word, the node blocks.
QByteArray ScriptImage(const std::vector<MeasSetup>& nodes, uint32_t version = 5) {
    Bytes b;
    // These two words take 8 bytes, so the first node block starts at offset 8; the cuts in the
    // read-ahead test count from there.
    b.u32(version).u32(0);
    for (const MeasSetup& node : nodes)
        b.raw(NodeBytes(node));
    return b.b;
}

// Root 1; machine 2 with points 3 and 4, measurement 7 under 3; machine 5 with point 6.
std::vector<MeasSetup> Tree() {
    // The nodes are listed in tree order, each parent followed by its whole branch: 1, 2, 3, 7, 4,
    // 5, 6. Tests address them by position, so nodes[3] is measurement 7 and nodes[2] is point 3;
    // changing the order here breaks those tests.
    return {ProjectAnalyserNode(Root, 1, 1),      ProjectAnalyserNode(Machine, 2, 1), ProjectAnalyserNode(MeasPoint, 3, 2), ProjectAnalyserNode(Measurement, 7, 3),
            ProjectAnalyserNode(MeasPoint, 4, 2), ProjectAnalyserNode(Machine, 5, 1), ProjectAnalyserNode(MeasPoint, 6, 5)};
}

// Each pointer is dereferenced, so the list must hold no empty slot. After ReleaseNode the
// project's own list does hold one and cannot be passed here.
std::vector<uint32_t> Numbers(const std::vector<MeasSetup*>& nodes) {
    std::vector<uint32_t> numbers;
    for (const MeasSetup* node : nodes)
        numbers.push_back(node->number);
    return numbers;
}

// Open takes the parent directory and the project name separately, which is why both are kept.
// They are initialised before the constructor body, which needs them to create the project folder.
struct ProjectFolder {
    TempFolder dir;
    QString name = QStringLiteral("Route A");
    QString path() const { return dir.file(name); }
    QString file(const char* fileName) const { return path() + "/" + QString::fromUtf8(fileName); }
    ProjectFolder() { QDir().mkpath(path()); }
    // ASSERT_TRUE returns from this function alone: a failed write marks the test as failed, but
    // the test goes on to its next line.
    void Write(const char* fileName, const QByteArray& bytes) const {
        ASSERT_TRUE(WriteBytes(file(fileName), bytes));
    }
};

} // namespace

// The script's nodes come through a read-ahead into one reused node: against the buffered file
// stream and a fresh node each, for whole, cut and damaged scripts the same header answer and
// the same nodes up to the same first failure.
TEST(ProjectAnalyser, ScriptNodesReadAheadAsFromTheBufferedFile) {
    std::vector<MeasSetup> nodes = Tree();
    // The name is filled up to its last character, with one byte left for the terminator. The
    // lines after it put values into point 3 and measurement 7, including a list of two items, so
    // that a field lost in reading shows up as a difference.
    std::memset(nodes[1].name, 'M', sizeof nodes[1].name - 1);
    nodes[2].body.point.setting1 = 2.5;
    std::strcpy(nodes[2].body.point.pointValue.unit.text, "rpm");
    nodes[3].body.measurement.keepWithoutData = 1;
    nodes[3].body.measurement.word1 = 9;
    std::strcpy(nodes[3].body.measurement.settings.unit.text, "mm/s");
    nodes[3].hasList = 1;
    nodes[3].list.items.resize(2);
    const QByteArray whole = ScriptImage(nodes);
    std::vector<QByteArray> images;
    // Cuts 0 to 7 end inside the two header words, cut 8 leaves a header without nodes, and 9 to
    // 15 end within the first bytes of the first block.
    for (int cut = 0; cut < 16; ++cut)
        images.push_back(whole.left(cut));
    int at = 8;
    for (const MeasSetup& node : nodes) {
        const int end = at + int(NodeBytes(node).size());
        // Cuts fall just after the length word, a little further in, and one byte before, at and
        // after the block's end. For the first block, which starts at 8, the early ones are 12, 18
        // and 68. The last block's end + 1 lies beyond the image, hence the limit.
        for (int cut : {at + 4, at + 10, at + 60, end - 1, end, end + 1})
            images.push_back(whole.left(std::min(cut, int(whole.size()))));
        // Between those points the block is sampled every 97 bytes, up to the last byte but one.
        for (int cut = at + 61; cut < end - 1; cut += 97)
            images.push_back(whole.left(cut));
        at = end;
    }
    // The last node's block reaching past the end of the file, and a block ending in the name.
    QByteArray longer = whole;
    // The last block starts its own size before the end of the image. Raising its length by 100
    // makes it claim bytes that the file does not have.
    const int last = whole.size() - int(NodeBytes(nodes.back()).size());
    uint32_t length = 0;
    std::memcpy(&length, longer.constData() + last, 4);
    length += 100;
    std::memcpy(longer.data() + last, &length, 4);
    images.push_back(longer);
    QByteArray inName = whole;
    // Offset 8 is the length word of the first block. With 18 written there the block ends early
    // although the file goes on.
    const uint32_t shortLength = 4 + 4 + 10;
    std::memcpy(inName.data() + 8, &shortLength, 4);
    images.push_back(inName);

    TempFolder dir;
    const QString path = dir.file(QStringLiteral("script"));
    // This node is read into again and again, across all images, and starts with contents the
    // script's nodes lack: a stamp, a bump test and an option value of 77. Whatever a read fails
    // to replace or clear makes it differ from the fresh node.
    MeasSetup reused = nodes[3];
    reused.body.measurement.stampA = std::make_unique<StampedRecord>();
    reused.body.point.bumpTest = std::make_unique<BumpTestRecord>();
    reused.body.measurement.optionValue = 77;
    for (size_t c = 0; c < images.size(); ++c) {
        const std::string where = "image " + std::to_string(c) + " of " + std::to_string(images[c].size());
        ASSERT_TRUE(WriteBytes(path, images[c]));
        StreamFileBuffered buffered;
        ASSERT_TRUE(buffered.OpenRead(path));
        StreamFile file;
        ASSERT_TRUE(file.OpenRead(path));
        StreamReadAhead ahead(file);
        uint32_t words[2] = {};
        // The second word is read only if the first succeeded, on both streams alike, so they stop
        // at the same place and their errors can be compared.
        const bool header = buffered.Read(&words[0], 4) && buffered.Read(&words[1], 4);
        ASSERT_EQ(ahead.Read(&words[0], 4) && ahead.Read(&words[1], 4), header) << where;
        if (!header) {
            EXPECT_EQ(ahead.error, buffered.error) << where;
            continue;
        }
        // The loop has no count of its own and ends at the first node that cannot be read. Both
        // readers must fail at the same node, and the assertion leaves the test as soon as their
        // answers differ.
        for (size_t n = 0;; ++n) {
            MeasSetup fresh;
            const bool ok = ReadMeasSetup(fresh, buffered);
            ASSERT_EQ(ReadMeasSetup(reused, ahead), ok) << where << " node " << n;
            if (!ok)
                break;
            ExpectSameSetups(reused, fresh, where + " node " + std::to_string(n));
        }
    }
}

// An empty file named lock is enough to refuse the open, and passing true as the last argument
// opens the project all the same. A refused open leaves no folder set in the project.
TEST(ProjectAnalyser, LockAndVersions) {
    ProjectFolder folder;
    folder.Write("script", ScriptImage(Tree()));
    folder.Write("lock", QByteArray());
    ProjectAnalyser project;
    EXPECT_EQ(project.Open(folder.dir.path(), folder.name, false), ProjectLocked);
    EXPECT_FALSE(project.isOpen);
    EXPECT_TRUE(project.folder.isEmpty());
    ASSERT_EQ(project.Open(folder.dir.path(), folder.name, true), 0);
    EXPECT_TRUE(project.isOpen);
    EXPECT_FALSE(project.listModified);
    EXPECT_EQ(project.nodes.size(), 7u);

    // Version 5 opens; 3 and 4 give result 4, while 0 and 7 give result 3. A version that is
    // refused does not count as damage: the script keeps its bytes and no script.damaged appears.
    // The first round also shows that a failed open closes the project that was open before.
    for (const auto& [version, result] : {std::pair{4u, 4}, {3u, 4}, {7u, 3}, {0u, 3}}) {
        const QByteArray image = ScriptImage(Tree(), version);
        folder.Write("script", image);
        EXPECT_EQ(project.Open(folder.dir.path(), folder.name, true), result) << version;
        EXPECT_FALSE(project.isOpen) << version;
        EXPECT_EQ(ReadBytes(folder.file("script")), image) << version;
        EXPECT_FALSE(QFile::exists(folder.file("script.damaged"))) << version;
    }
    project.Reset();
    EXPECT_TRUE(project.nodes.empty());
    EXPECT_TRUE(project.name.isEmpty());
}

TEST(ProjectAnalyser, DamagedScriptFallsBackOnTheBackup) {
    ProjectFolder folder;
    // Both nodes are roots, each its own parent. The bytes can be read without trouble, but a tree
    // with two roots is refused with result 9.
    const QByteArray twoRoots = ScriptImage({ProjectAnalyserNode(Root, 1, 1), ProjectAnalyserNode(Root, 2, 2)});
    ProjectAnalyser project;

    // Without a backup the damaged list is set aside and the error stays.
    folder.Write("script", twoRoots);
    // Called directly, the reader reports the error and leaves the file in place; setting it aside
    // is part of Open. The list is cleared afterwards so that Open starts without nodes from this
    // call.
    EXPECT_EQ(project.ReadScriptFile(folder.file("script")), 9);
    project.ClearNodes();
    EXPECT_EQ(project.Open(folder.dir.path(), folder.name, false), 9);
    EXPECT_EQ(ReadBytes(folder.file("script.damaged")), twoRoots);
    EXPECT_FALSE(QFile::exists(folder.file("script")));

    const std::vector<MeasSetup> backupNodes = {ProjectAnalyserNode(Root, 1, 1), ProjectAnalyserNode(Machine, 2, 1)};
    const QByteArray backup = ScriptImage(backupNodes);
    // An older script.damaged gives way to the newly damaged script. The backup then becomes the
    // script and is gone under its own name, and the list counts as unmodified because it matches
    // the file on disk.
    folder.Write("script", twoRoots);
    folder.Write("script.damaged", "older");
    folder.Write("script.backup", backup);
    ASSERT_EQ(project.Open(folder.dir.path(), folder.name, false), 0);
    EXPECT_EQ(ReadBytes(folder.file("script.damaged")), twoRoots);
    EXPECT_EQ(ReadBytes(folder.file("script")), backup);
    EXPECT_FALSE(QFile::exists(folder.file("script.backup")));
    EXPECT_EQ(Numbers(project.nodes), (std::vector<uint32_t>{1, 2}));
    EXPECT_FALSE(project.listModified);

    // A backup that is damaged too closes the project.
    folder.Write("script", twoRoots);
    folder.Write("script.backup", twoRoots);
    EXPECT_EQ(project.Open(folder.dir.path(), folder.name, false), 9);
    EXPECT_FALSE(project.isOpen);
    EXPECT_TRUE(project.nodes.empty());
    EXPECT_TRUE(project.folder.isEmpty());
}

TEST(ProjectAnalyser, MissingOrShortScript) {
    ProjectFolder folder;
    ProjectAnalyser project;
    EXPECT_EQ(project.Open(folder.dir.path(), folder.name, false), StreamErrorOpen);
    // Four bytes hold the version but not the reserved word. A header cut short counts as damage,
    // so the file is set aside, unlike a script that ends inside a later node.
    folder.Write("script", Bytes().u32(5).b);
    EXPECT_EQ(project.Open(folder.dir.path(), folder.name, false), StreamErrorEndOfData);
    EXPECT_EQ(ReadBytes(folder.file("script.damaged")), Bytes().u32(5).b);

    const QByteArray backup = ScriptImage(Tree());
    // No new script is written for this step: the backup alone has to bring the list back, and it
    // ends up as the script, even with a script.damaged from the previous open in the folder.
    folder.Write("script.backup", backup);
    ASSERT_EQ(project.Open(folder.dir.path(), folder.name, false), 0);
    EXPECT_EQ(ReadBytes(folder.file("script")), backup);
    EXPECT_EQ(project.nodes.size(), 7u);
}

TEST(ProjectAnalyser, MeasurementsWithoutDataAreDropped) {
    ProjectFolder folder;
    std::vector<MeasSetup> nodes = {ProjectAnalyserNode(Root, 1, 1), ProjectAnalyserNode(Machine, 2, 1), ProjectAnalyserNode(MeasPoint, 3, 2),
                                    ProjectAnalyserNode(Measurement, 7, 3), ProjectAnalyserNode(Measurement, 8, 3)};
    // Node 7 now depends on having data. Node 8 keeps the initial setting and stays in the list
    // through every open, though it never has any.
    nodes[3].body.measurement.keepWithoutData = 0;
    folder.Write("script", ScriptImage(nodes));
    const QString data = ProjectDataFilePath(folder.path(), 7);
    ASSERT_TRUE(QDir().mkpath(ParentPath(data)));
    ProjectAnalyser project;

    ASSERT_TRUE(WriteBytes(data, "x"));
    ASSERT_EQ(project.Open(folder.dir.path(), folder.name, false), 0);
    EXPECT_EQ(Numbers(project.nodes), (std::vector<uint32_t>{1, 2, 3, 7, 8}));
    EXPECT_TRUE(project.HasNodeData(7, false));

    // An empty data file counts as no data, so node 7 is dropped from the list. The script on disk
    // still contains it, which is why the next open can find it again.
    ASSERT_TRUE(WriteBytes(data, QByteArray()));
    ASSERT_EQ(project.Open(folder.dir.path(), folder.name, false), 0);
    EXPECT_EQ(Numbers(project.nodes), (std::vector<uint32_t>{1, 2, 3, 8}));

    // A records folder is enough to keep the measurement. HasNodeData counts that folder only when
    // its second argument is true, whereas an image folder counts even with false.
    ASSERT_TRUE(QDir().mkpath(RecordsFolderPath(folder.path(), 7)));
    ASSERT_EQ(project.Open(folder.dir.path(), folder.name, false), 0);
    EXPECT_EQ(project.nodes.size(), 5u);
    EXPECT_FALSE(project.HasNodeData(7, false));
    EXPECT_TRUE(project.HasNodeData(7, true));
    ASSERT_TRUE(QDir().mkpath(ImageFolderPath(folder.path(), 7)));
    EXPECT_TRUE(project.HasNodeData(7, false));
}

// A script that stops partway through a node still opens with the complete nodes before it. The
// cut node is left out, and the file is not treated as damaged.
TEST(ProjectAnalyser, ScriptEndingInsideTheThirdNode) {
    ProjectFolder folder;
    const std::vector<MeasSetup> nodes = {ProjectAnalyserNode(Root, 1, 1), ProjectAnalyserNode(Machine, 2, 1), ProjectAnalyserNode(MeasPoint, 3, 2)};
    const QByteArray whole = ScriptImage(nodes);
    folder.Write("script", whole.left(whole.size() - 10));
    ProjectAnalyser project;
    ASSERT_EQ(project.Open(folder.dir.path(), folder.name, false), 0);
    EXPECT_EQ(Numbers(project.nodes), (std::vector<uint32_t>{1, 2}));
    EXPECT_FALSE(QFile::exists(folder.file("script.damaged")));
}

TEST(ProjectAnalyser, TreeWalkExtensionAndReferences) {
    ProjectFolder folder;
    // Stored out of order: the list is brought into tree order.
    std::vector<MeasSetup> stored = Tree();
    // Now point 6 comes first and root 1 last, so children stand before their parents. Reading has
    // to collect the nodes before it can put them in order.
    std::swap(stored[0], stored[6]);
    folder.Write("script", ScriptImage(stored));
    folder.Write("scriptex", R"({"route": "A", "count": 3})");
    const MeasParams params = DefaultMeasDefinition();
    {
        // The steps are bound to this order: create the file, add an entry for node 7, write
        // through the stream that Add hands back, then finish. The inner block destroys the writer
        // before the project opens the same file.
        ReferenceFile file;
        ASSERT_TRUE(file.Create(folder.file("references")));
        Stream* out = nullptr;
        ASSERT_TRUE(file.Add(7, out));
        ASSERT_TRUE(WriteReferenceValue(*out, 4.25, FILETIME{}, 0.0, &params));
        ASSERT_TRUE(file.Finish());
    }
    ProjectAnalyser project;
    ASSERT_EQ(project.Open(folder.dir.path(), folder.name, false), 0);
    EXPECT_EQ(Numbers(project.nodes), (std::vector<uint32_t>{1, 2, 3, 7, 4, 5, 6}));
    EXPECT_EQ(project.GetRootNode()->number, 1u);
    EXPECT_EQ(project.GetRoot(), project.nodes.front());
    EXPECT_EQ(Numbers(project.GetChildren(1)), (std::vector<uint32_t>{2, 5}));
    EXPECT_EQ(Numbers(project.GetChildren(2)), (std::vector<uint32_t>{3, 4}));
    EXPECT_EQ(Numbers(project.GetChildren(3)), (std::vector<uint32_t>{7}));
    EXPECT_EQ(Numbers(project.GetChildren(5)), (std::vector<uint32_t>{6}));
    // A node without children and a number that does not exist give the same answer, an empty
    // list.
    EXPECT_TRUE(project.GetChildren(6).empty());
    EXPECT_TRUE(project.GetChildren(99).empty());
    EXPECT_FALSE(ProjectAnalyser::Enumerator().IsValid());

    EXPECT_EQ(project.extension["route"].asString(), "A");
    // Nodes point to the extension held by the project and do not own a copy, so the pointer is
    // good only as long as the project object exists.
    for (const MeasSetup* node : project.nodes)
        EXPECT_EQ(node->owner, &project.extension);

    Stream* in = nullptr;
    ASSERT_TRUE(project.FindReference(7, in));
    ReferenceValue value;
    ASSERT_TRUE(value.Read(*in, nullptr));
    EXPECT_EQ(value.value, 4.25);
    // A reference belongs to one node number; point 3 has none, although its child 7 does.
    EXPECT_FALSE(project.GetReferenceStream(3, in));

    // A broken extension does not fail the open; it is then null.
    folder.Write("scriptex", "{ broken");
    ASSERT_EQ(project.Open(folder.dir.path(), folder.name, false), 0);
    EXPECT_TRUE(project.extension.isNull());
    project.Close();
    // The references file is still on disk, but a closed project no longer finds anything in it.
    EXPECT_FALSE(project.FindReference(7, in));
}

// A released node is the caller's: out of the list, no longer the project's to free, found
// again by neither pointer nor number; of two nodes of one number, the one asked for.
TEST(ProjectAnalyser, ReleasedNodesBecomeTheCallers) {
    ProjectFolder folder;
    folder.Write("script", ScriptImage(Tree()));
    ProjectAnalyser project;
    ASSERT_EQ(project.Open(folder.dir.path(), folder.name, false), 0);
    const std::vector<MeasSetup*> children = project.GetChildren(2);
    ASSERT_EQ(Numbers(children), (std::vector<uint32_t>{3, 4}));
    // The slot of the released node becomes null instead of being removed, so the positions of the
    // other nodes do not shift. A second release of the same pointer finds nothing.
    std::unique_ptr<MeasSetup> point = project.ReleaseNode(children[0]);
    ASSERT_EQ(point.get(), children[0]);
    EXPECT_EQ(point->owner, nullptr);
    EXPECT_EQ(project.nodes[2], nullptr);
    EXPECT_EQ(project.ReleaseNode(children[0]), nullptr);
    // The copy carries number 4, like a node in the list, but a release goes by address and not by
    // number.
    const MeasSetup copy = *children[1];
    EXPECT_EQ(project.ReleaseNode(&copy), nullptr);
    EXPECT_EQ(project.ReleaseNode(nullptr), nullptr);

    // The raw pointer is kept because the project takes ownership in AddNode, and it is the only
    // way to tell the two nodes numbered 9 apart.
    MeasSetup* first = new MeasSetup(ProjectAnalyserNode(MeasPoint, 9, 5));
    project.AddNode(std::unique_ptr<MeasSetup>(first));
    project.AddNode(std::make_unique<MeasSetup>(ProjectAnalyserNode(MeasPoint, 9, 5)));
    std::unique_ptr<MeasSetup> taken = project.ReleaseNode(first);
    EXPECT_EQ(taken.get(), first);
    // Seven nodes plus two added make nine: AddNode appends at the end and does not reuse the
    // empty slot 2. The released node leaves slot 7 null, and its twin stays in slot 8.
    ASSERT_EQ(project.nodes.size(), 9u);
    EXPECT_EQ(project.nodes[7], nullptr);
    ASSERT_NE(project.nodes[8], nullptr);
    EXPECT_EQ(project.nodes[8]->number, 9u);
    // Closing frees what the list still holds; the two nodes released earlier must remain readable
    // through their own pointers.
    project.Close();
    EXPECT_TRUE(project.nodes.empty());
    EXPECT_EQ(point->number, 3u);
    EXPECT_EQ(taken->number, 9u);
}

TEST(ProjectAnalyser, UpdateNodeChecks) {
    ProjectFolder folder;
    folder.Write("script", ScriptImage(Tree()));
    ProjectAnalyser project;
    ASSERT_EQ(project.Open(folder.dir.path(), folder.name, false), 0);

    // An equal node changes nothing.
    MeasSetup same = ProjectAnalyserNode(Measurement, 7, 3);
    EXPECT_EQ(project.UpdateNode(same, false), 0);
    EXPECT_FALSE(project.nodesModified);
    EXPECT_FALSE(project.listModified);

    struct Case {
        const char* what;
        MeasSetup node;
        int32_t result;
    };
    // Number, kind and parent are those of node 7; the data type is the one difference, so the
    // answer depends on whether data exists.
    MeasSetup spectrum = ProjectAnalyserNode(Measurement, 7, 3);
    spectrum.body.measurement.params = DefaultSpectrumDefinition();
    Case refused[] = {
        {"unknown number", ProjectAnalyserNode(Measurement, 70, 3), ProjectNoSuchNode},
        {"another kind", ProjectAnalyserNode(MeasPoint, 7, 3), ProjectKindChanged},
        {"another parent", ProjectAnalyserNode(Measurement, 7, 4), ProjectParentChanged},
    };
    // Each refusal must leave node 7, at position 3, as it was, hence the check of its parent and
    // of the flag after every case.
    for (const Case& c : refused) {
        EXPECT_EQ(project.UpdateNode(c.node, false), c.result) << c.what;
        EXPECT_EQ(project.nodes[3]->parentNumber, 3u) << c.what;
        EXPECT_FALSE(project.nodesModified) << c.what;
    }

    // With measured data a change of type is refused; without, it is taken.
    const QString data = ProjectDataFilePath(folder.path(), 7);
    ASSERT_TRUE(QDir().mkpath(ParentPath(data)));
    ASSERT_TRUE(WriteBytes(data, "data"));
    EXPECT_EQ(project.UpdateMeasurement(spectrum, false), ProjectIncompatibleChange);
    EXPECT_FALSE(project.nodesModified);
    ASSERT_TRUE(QFile::remove(data));
    // With the data file gone the same node is accepted. Passing false sets nodesModified but not
    // listModified, and the stored node keeps the project's extension as its owner.
    ASSERT_EQ(project.UpdateNode(spectrum, false), 0);
    EXPECT_TRUE(project.nodesModified);
    EXPECT_FALSE(project.listModified);
    EXPECT_EQ(project.nodes[3]->body.measurement.params.DataType(), 4);
    EXPECT_EQ(project.nodes[3]->owner, &project.extension);

    // A compatible change with data present, marking the list.
    ASSERT_TRUE(WriteBytes(data, "data"));
    MeasSetup renamed = spectrum;
    std::strcpy(renamed.name, "renamed");
    ASSERT_EQ(project.UpdateNode(renamed, true), 0);
    EXPECT_TRUE(project.listModified);
    EXPECT_STREQ(project.nodes[3]->name, "renamed");

    // The owner takes no part: another owner is still the same node.
    project.listModified = project.nodesModified = 0;
    Json::Value other;
    renamed.owner = &other;
    ASSERT_EQ(project.UpdateNode(renamed, false), 0);
    EXPECT_FALSE(project.nodesModified);
    EXPECT_EQ(project.nodes[3]->owner, &project.extension);
}
