/*
 * Keeps, compares and streams one node of the project tree. A stored node is nested blocks: the
 * node's own, inside it the body's, inside that the block of the node's kind, then an optional
 * list. Each writer puts a block's length before its contents, so the size functions have to count
 * the bytes that the writers then store. The readers start from defaults and note which nested
 * reader ran, so that the large sections are reset once and nothing older survives. The copy
 * functions differ in what happens to the owner and in what a failed copy leaves behind.
 */
#include "analyser/MeasSetup.h"

#include "core/k220/BlockFrame.h"

#include <cstring>

namespace k220 {

namespace {

// Put into stream.error when a body's kind is none of the four, on reading as on writing.
constexpr uint32_t StreamErrorBadKind = 6;

// Differs from a plain MeasSetup in its size stamps: the body's, the root's and the machine's are
// 0 here instead of 3728, 4 and 8.
MeasSetup BuildDefaultSetup() {
    MeasSetup setup;
    setup.body.recordSize = 0;
    setup.body.kind = Root;
    setup.body.root.recordSize = 0;
    setup.body.machine.recordSize = 0;
    return setup;
}

// Built at the first call and shared from then on, so callers copy from it.
const MeasSetup& DefaultSetup() {
    static const MeasSetup setup = BuildDefaultSetup();
    return setup;
}

// Keeps the struct's own size stamps (3728, 4, 8), unlike DefaultSetup().body. ReadMeasSetupBody
// starts from this one.
const MeasSetupBody& DefaultBody() {
    static const MeasSetupBody body;
    return body;
}

// The fields besides the owner and the body.
void AssignPlainFields(MeasSetup& target, const MeasSetup& source) {
    target.recordSize = source.recordSize;
    target.number = source.number;
    // All 50 bytes, those after the terminator too. memcpy needs two different setups, which
    // CopyMeasSetupInPlace ensures with its self check.
    std::memcpy(target.name, source.name, sizeof target.name);
    target.parentNumber = source.parentNumber;
    target.databaseHash = source.databaseHash;
    target.treeItemId = source.treeItemId;
    target.positionKey = source.positionKey;
    target.codePage = source.codePage;
    target.hasList = source.hasList;
    target.list = source.list;
}

// The body's fields besides its two sections.
void AssignBodyHead(MeasSetupBody& target, const MeasSetupBody& source) {
    target.recordSize = source.recordSize;
    target.kind = source.kind;
    target.root = source.root;
    target.machine = source.machine;
}

// What assigning `defaults` leaves in the body, for a `defaults` whose sections are default ones:
// those are reset in place instead of copied through temporaries.
void ResetBodyTo(MeasSetupBody& body, const MeasSetupBody& defaults) {
    // Only the head comes from `defaults`; its sections are not looked at.
    AssignBodyHead(body, defaults);
    ResetMeasSetupSection1(body.point);
    ResetMeasSetupSection2(body.measurement);
}

// Stops at the first NUL, so bytes left behind it do not count, and after 50 bytes at the latest,
// so a name without a NUL is not overrun.
bool NamesEqual(const char* a, const char* b) {
    return std::strncmp(a, b, MeasSetupNameSize) == 0;
}

// Stored sizes, not the recordSize stamps. A root is its 4-byte length alone; a machine adds one
// byte for its code, 4 + 1 = 5.
uint32_t KindBlockSize(const MeasSetupBody& body) {
    switch (body.kind) {
    case Root:
        return 4;
    case Machine:
        return 5;
    case MeasPoint:
        return MeasSetupSection1Size(body.point);
    case Measurement:
        return MeasSetupSection2Size(body.measurement);
    default:
        // WriteMeasSetupBody refuses such a kind before it asks for a size.
        return 0;
    }
}

bool ReadEmptyBlock(Stream& stream) {
    BlockReader reader;
    return reader.Begin(stream) && reader.End();
}

bool ReadMachineRecord(MachineRecord& machine, Stream& stream) {
    BlockReader reader;
    return reader.Begin(stream) && reader.ReadField(machine.machineCode) && reader.End();
}

// The 5 has to agree with KindBlockSize, which the enclosing block's length is made from.
bool WriteMachineRecord(const MachineRecord& machine, Stream& stream) {
    BlockWriter writer;
    return writer.Begin(stream, 5) && writer.WriteField(machine.machineCode) && writer.End();
}

} // namespace

MeasSetup& InitMeasSetup(MeasSetup& setup) {
    FreeMeasSetup(setup);
    // Only forgotten, not deleted: the node does not own the document.
    setup.owner = nullptr;
    setup.recordSize = 0;
    setup.number = 0;
    std::memset(setup.name, 0, sizeof setup.name);
    setup.parentNumber = 0;
    setup.databaseHash = 0;
    setup.treeItemId = 0;
    setup.positionKey = 0;
    InitMeasSetupSection1(setup.body.point);
    InitMeasSetupSection2(setup.body.measurement);
    setup.codePage = 0;
    setup.hasList = 0;
    InitMeasSetupList(setup.list);
    return setup;
}

// Releases owned parts only. The number, name, kind and hasList keep their values, so a freed
// setup is not a default one.
void FreeMeasSetup(MeasSetup& setup) {
    FreeMeasSetupList(setup.list);
    FreeMeasSetupSection2(setup.body.measurement);
    FreeMeasSetupSection1(setup.body.point);
}

// Assigns member by member, the point section before the measurement. If the second one throws,
// the first has already been replaced.
MeasSetupBody& AssignMeasSetupBody(MeasSetupBody& target, const MeasSetupBody& source) {
    if (&target != &source)
        target = source;
    return target;
}

MeasSetup& AssignMeasSetup(MeasSetup& target, const MeasSetup& source) {
    if (&target == &source)
        return target;
    // The assignment copies the raw pointer like any other member, so the target's own is put back
    // afterwards.
    Json::Value* owner = target.owner;
    target = source;
    target.owner = owner;
    return target;
}

// The kind stays too: a Measurement node remains one, with its section's owned parts gone.
void FreeMeasSetupSections(MeasSetup& setup) {
    FreeMeasSetupSection2(setup.body.measurement);
    FreeMeasSetupSection1(setup.body.point);
}

MeasSetup& CopyMeasSetup(MeasSetup& target, const MeasSetup& source) {
    if (&target != &source) {
        // Copied aside first, so that a failed section copy leaves no half-owned target.
        MeasSetup copy(source);
        // The move takes the owner along, so the target ends with source.owner, unlike after
        // AssignMeasSetup.
        target = std::move(copy);
    }
    return target;
}

MeasSetup& CopyMeasSetupInPlace(MeasSetup& target, const MeasSetup& source) {
    if (&target == &source)
        return target;
    target.owner = source.owner;
    AssignPlainFields(target, source);
    // Name, list and kind are in place before the sections, so after a throw below the target
    // already names a kind whose record may be incomplete.
    AssignBodyHead(target.body, source.body);
    // The sections' own deep copies, without the temporaries of their assignments.
    CopyMeasSetupSection1(target.body.point, source.body.point);
    CopyMeasSetupSection2(target.body.measurement, source.body.measurement);
    return target;
}

bool MeasSetupEqual(const MeasSetup& a, const MeasSetup& b) {
    if (a.number != b.number || !NamesEqual(a.name, b.name) || a.parentNumber != b.parentNumber ||
        a.databaseHash != b.databaseHash || a.treeItemId != b.treeItemId || a.positionKey != b.positionKey ||
        a.body.kind != b.body.kind)
        return false;
    switch (a.body.kind) {
    case Machine:
        if (a.body.machine.machineCode != b.body.machine.machineCode)
            return false;
        break;
    case MeasPoint:
        if (!MeasSetupSection1Equal(a.body.point, b.body.point))
            return false;
        break;
    case Measurement:
        if (!MeasSetupSection2Equal(a.body.measurement, b.body.measurement))
            return false;
        break;
    // A root has nothing to compare. Two setups with the same unknown kind are also judged by
    // their other fields alone.
    default:
        break;
    }
    // hasList is compared as a byte: 1 and 2 are unequal though both mean that a list follows.
    // With 0 on both sides the lists are ignored.
    return a.codePage == b.codePage && a.hasList == b.hasList &&
           (a.hasList == 0 || MeasSetupListEquals(a.list, b.list));
}

// 4 bytes of length and 4 of kind come before the kind's block: 12 in all for a root, 13 for a
// machine.
uint32_t MeasSetupBodySize(const MeasSetupBody& body) {
    return 8 + KindBlockSize(body);
}

// 79 is the length 4, number 4, name 50, four 4-byte fields from parentNumber to positionKey,
// codePage 4 and hasList 1. A root without a list takes 79 + 12 = 91 bytes.
uint64_t MeasSetupSize(const MeasSetup& setup) {
    return 79 + uint64_t{MeasSetupBodySize(setup.body)} +
           (setup.hasList != 0 ? MeasSetupListBlockLength(setup.list) : 0);
}

namespace {

// The body's block into a body whose head is the default; pointRead and measurementRead tell
// whether a section's reader ran, which starts from the default section.
bool ReadBodyBlock(MeasSetupBody& body, Stream& stream, bool& pointRead, bool& measurementRead) {
    BlockReader reader;
    if (!reader.Begin(stream) || !reader.ReadField(body.kind))
        return false;
    bool ok = true;
    switch (body.kind) {
    case Root:
        body.root = RootRecord{};
        ok = reader.ReadNestedRecord(ReadEmptyBlock);
        break;
    case Machine:
        body.machine = MachineRecord{};
        ok = reader.ReadNestedRecord([&](Stream& s) { return ReadMachineRecord(body.machine, s); });
        break;
    case MeasPoint:
        ok = reader.ReadNestedRecord([&](Stream& s) {
            // Set inside the callback, so it stays false when the nested block fails before the
            // section's reader is called; ReadMeasSetupBody then does the reset.
            pointRead = true;
            return ReadMeasSetupSection1(body.point, s);
        });
        break;
    case Measurement:
        ok = reader.ReadNestedRecord([&](Stream& s) {
            measurementRead = true;
            return ReadMeasSetupSection2(body.measurement, s);
        });
        break;
    default:
        // The unknown value stays in body.kind, so the caller can still see which kind was met.
        stream.error = StreamErrorBadKind;
        return false;
    }
    return ok && reader.End();
}

} // namespace

bool ReadMeasSetupBody(MeasSetupBody& body, Stream& stream) {
    AssignBodyHead(body, DefaultBody());
    // A section that its reader reset and read is not reset again: the other one is, afterwards,
    // as the reads touch nothing else.
    bool pointRead = false;
    bool measurementRead = false;
    const bool ok = ReadBodyBlock(body, stream, pointRead, measurementRead);
    if (!pointRead)
        ResetMeasSetupSection1(body.point);
    if (!measurementRead)
        ResetMeasSetupSection2(body.measurement);
    // After a failure too the body holds only defaults and what was read up to then, nothing of
    // its earlier contents.
    return ok;
}

bool WriteMeasSetupBody(const MeasSetupBody& body, Stream& stream) {
    // Checked before this block is begun. Within WriteMeasSetup the node's block has been started
    // by then, so its output is incomplete after the failure.
    if (body.kind > Measurement) {
        stream.error = StreamErrorBadKind;
        return false;
    }
    BlockWriter writer;
    if (!writer.Begin(stream, MeasSetupBodySize(body)) || !writer.WriteField(body.kind))
        return false;
    bool ok = true;
    switch (body.kind) {
    case Root:
        ok = writer.WriteEmptyNestedBlock();
        break;
    case Machine:
        ok = WriteMachineRecord(body.machine, stream);
        break;
    case MeasPoint:
        ok = WriteMeasSetupSection1(body.point, stream);
        break;
    // Only Measurement gets here, as larger kinds were turned away above.
    default:
        ok = WriteMeasSetupSection2(body.measurement, stream);
        break;
    }
    return ok && writer.End();
}

namespace {

// The setup's block into a setup whose other fields are the default's; bodyRead tells whether
// the body's reader ran, which starts from the default body.
bool ReadSetupBlock(MeasSetup& setup, Stream& stream, bool& bodyRead) {
    BlockReader reader;
    if (!reader.Begin(stream) || !reader.ReadField(setup.number))
        return false;
    // As single bytes, so that a block ending inside the name leaves the rest 0.
    if (!reader.ReadBytes(setup.name, sizeof setup.name) || !reader.ReadField(setup.parentNumber) ||
        !reader.ReadField(setup.databaseHash) || !reader.ReadField(setup.treeItemId) ||
        !reader.ReadField(setup.positionKey) || !reader.ReadNestedRecord([&](Stream& s) {
            // False as long as a failure comes before the body, which tells ReadMeasSetup to reset
            // it.
            bodyRead = true;
            return ReadMeasSetupBody(setup.body, s);
        }) ||
        !reader.ReadField(setup.codePage))
        return false;
    setup.hasList = 0;
    if (!reader.ReadFlag(setup.hasList))
        return false;
    if (setup.hasList != 0 &&
        !reader.ReadNestedRecord([&](Stream& s) { return ReadMeasSetupList(setup.list, s); }))
        return false;
    return reader.End();
}

} // namespace

bool ReadMeasSetup(MeasSetup& setup, Stream& stream) {
    // The owner is neither stored nor touched, so the setup keeps the one it had.
    AssignPlainFields(setup, DefaultSetup());
    // The body is the default setup's unless its reader, which resets it, ran.
    bool bodyRead = false;
    const bool ok = ReadSetupBlock(setup, stream, bodyRead);
    // Here the body gets size stamps of 0, whereas a body whose reader ran starts from DefaultBody
    // with 3728.
    if (!bodyRead)
        ResetBodyTo(setup.body, DefaultSetup().body);
    return ok;
}

// The field order is the stored format and has to stay that of ReadSetupBlock; a field added here
// also changes the 79 in MeasSetupSize.
bool WriteMeasSetup(const MeasSetup& setup, Stream& stream) {
    BlockWriter writer;
    return writer.Begin(stream, static_cast<uint32_t>(MeasSetupSize(setup))) &&
           writer.WriteField(setup.number) && writer.WriteField(setup.name) &&
           writer.WriteField(setup.parentNumber) && writer.WriteField(setup.databaseHash) &&
           writer.WriteField(setup.treeItemId) && writer.WriteField(setup.positionKey) &&
           WriteMeasSetupBody(setup.body, stream) && writer.WriteField(setup.codePage) &&
           writer.WriteField(setup.hasList) &&
           (setup.hasList == 0 || WriteMeasSetupList(setup.list, stream)) && writer.End();
}

void InitMeasurementNode(MeasSetup& setup) {
    // Leaves the owner alone and makes the kind Root with size stamps of 0, so the kind has to be
    // set after it.
    AssignMeasSetup(setup, DefaultSetup());
    setup.body.kind = Measurement;
    MeasSetupSection2 fresh;
    MoveMeasSetupSection2(setup.body.measurement, fresh);
    // Set after the move, which brings in the fresh section's contents. The definition is the
    // overall-value one, data type 1.
    setup.body.measurement.params = DefaultMeasDefinition();
    setup.body.measurement.settings = MeasSettingsBlock{};
    setup.body.measurement.keepWithoutData = 1;
}

} // namespace k220
