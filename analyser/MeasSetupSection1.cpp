/*
 * Handles the lifetime, comparison and stored form of a measuring point's section: a struct of
 * plain values plus three owned parts, the speed source, the bump test and the next section of a
 * chain. Freeing, copying and comparing walk the chain in loops, while reading, writing and sizing
 * call themselves for each link, reading only down to MaxRecordNesting. Plain values are assigned
 * through the base struct, since the section's own assignment operators are built on these
 * functions. Each writer states its block's length first, so MeasSetupSection1Size has to count
 * what WriteMeasSetupSection1 stores. Reading resets the section first and then fills it in stored
 * order.
 */
#include "analyser/MeasSetupSection1.h"

#include "analyser/ValueFunctions.h"
#include "core/k220/BlockFrame.h"

#include <utility>

namespace k220 {

namespace {

// The 4-byte length and the fifteen parameters, 51 bytes together. It changes with the fields that
// WriteMeasPointParams stores.
constexpr uint32_t PointParamsBlockLength = 55;
// The 4-byte length and two flags of one byte each.
constexpr uint32_t PairFlagsBlockLength = 6;

// Owns no speed source, chain or bump test, which is why ResetMeasSetupSection1 may copy its
// values alone.
const MeasSetupSection1& DefaultSection1() {
    static const MeasSetupSection1 section;
    return section;
}

// The section's own values and owned parts, without the chain.
void CopyOwnParts(MeasSetupSection1& target, const MeasSetupSection1& source) {
    // The cast picks the base's assignment. The section's own operator= copies through
    // CopyMeasSetupSection1 and so through this function again, without end.
    static_cast<MeasSetupSection1Values&>(target) = source;
    // Both parts are cloned, so target and source share no memory and either can be freed first.
    target.speedSource = CloneSpeedSource(source.speedSource.get());
    target.bumpTest = source.bumpTest ? std::make_unique<BumpTestRecord>(*source.bumpTest) : nullptr;
}

// Frees a chain one section after the other, so that a long chain cannot exhaust the stack.
void FreeChain(std::unique_ptr<MeasSetupSection1>& next) {
    std::unique_ptr<MeasSetupSection1> p = std::move(next);
    while (p) {
        // The rest is taken off before p is destroyed, so the destructor finds an empty chain and
        // goes no deeper. For B and C behind a section, B is deleted alone, then C.
        std::unique_ptr<MeasSetupSection1> after = std::move(p->next);
        p.reset();
        p = std::move(after);
    }
}

// UTF-16 units before the terminator, at most the capacity; a label filled to the capacity needs
// no NUL to stop the count.
uint32_t LabelUnits(const char16_t* label) {
    uint32_t n = 0;
    while (n < ChannelLabelCapacity && label[n] != 0)
        ++n;
    return n;
}

bool LabelsEqual(const char16_t* a, const char16_t* b) {
    // Runs through the terminator's place, index ChannelLabelCapacity. "AB" and "ABC" part at
    // index 2, where a NUL meets the C; what lies behind a common NUL does not count.
    for (uint32_t i = 0; i <= ChannelLabelCapacity; ++i) {
        if (a[i] != b[i])
            return false;
        if (a[i] == 0)
            return true;
    }
    return true;
}

bool ReadPairFlags(ChannelPairFlags& flags, Stream& stream) {
    // Cleared first, so that nothing of the earlier flags is left when the read fails.
    flags = ChannelPairFlags{};
    BlockReader reader;
    return reader.Begin(stream) && reader.ReadField(flags.first) && reader.ReadField(flags.second) &&
           reader.End();
}

bool WritePairFlags(const ChannelPairFlags& flags, Stream& stream) {
    BlockWriter writer;
    return writer.Begin(stream, PairFlagsBlockLength) && writer.WriteField(flags.first) &&
           writer.WriteField(flags.second) && writer.End();
}

// 4 bytes of length, one each for mode and option, then the text's own block: 6 + 80 = 86 with an
// empty label.
uint32_t ChannelExtraSize(const ChannelExtra& extra) {
    return 6 + ChannelExtraTextSize(extra.text);
}

bool ReadSection1(MeasSetupSection1& section, Stream& stream, int32_t depth);

bool ReadChain(MeasSetupSection1& section, BlockReader& reader, int32_t depth) {
    FreeChain(section.next);
    uint32_t count = 0;
    if (!reader.ReadCount(count, 4))
        return false;
    // Writers store 0 or 1; of a larger count only the last item stays.
    for (uint32_t i = 0; i < count; ++i) {
        // Each round replaces the link of the round before. With a count of 2, the second section
        // read is the one that stays.
        FreeChain(section.next);
        section.next = std::make_unique<MeasSetupSection1>();
        // The nested section is one level deeper, so a chain that goes on too long in the data is
        // stopped by the depth check in ReadSection1.
        if (!reader.ReadNestedRecord([&](Stream& s) { return ReadSection1(*section.next, s, depth + 1); })) {
            // A link read only in part is dropped, so after a failure the section has no chain at
            // all, even if an earlier item was read in full.
            FreeChain(section.next);
            return false;
        }
    }
    return true;
}

// Works like ReadChain: the last record of several stays, and a failed one leaves the section
// without a bump test.
bool ReadBumpTest(MeasSetupSection1& section, BlockReader& reader) {
    section.bumpTest.reset();
    uint32_t count = 0;
    if (!reader.ReadCount(count, 4))
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        section.bumpTest = std::make_unique<BumpTestRecord>();
        if (!reader.ReadNestedRecord([&](Stream& s) { return ReadBumpTestRecord(*section.bumpTest, s); })) {
            section.bumpTest.reset();
            return false;
        }
    }
    return true;
}

// depth is 1 for the section the caller passed and grows by one per link. The function and
// ReadChain call each other, so this limit bounds the stack that the data can make them use.
bool ReadSection1(MeasSetupSection1& section, Stream& stream, int32_t depth) {
    if (depth > MaxRecordNesting) {
        stream.error = StreamErrorBlockBroken;
        return false;
    }
    // Frees the old parts and sets the defaults before anything is read. A later failure leaves
    // the values read so far over defaults.
    ResetMeasSetupSection1(section);
    BlockReader reader;
    if (!reader.Begin(stream) || !reader.ReadField(section.channelSetupCount))
        return false;
    // The stored counts are kept, but the section always holds 4, 4 and 1 records.
    for (ChannelSetup& setup : section.channelSetups) {
        if (!reader.ReadNestedRecord([&](Stream& s) { return ReadChannelSetup(setup, s); }))
            return false;
    }
    if (!reader.ReadField(section.dcChannelSetupCount))
        return false;
    for (DcChannelSetup& setup : section.dcChannelSetups) {
        if (!reader.ReadNestedRecord([&](Stream& s) { return ReadDcChannelSetup(setup, s); }))
            return false;
    }
    if (!ReadOptional32(reader, section.processingOptionsCount) || !reader.ReadNestedRecord([&](Stream& s) {
            return ReadProcessingOptions(section.processingOptions, s);
        }) ||
        !reader.ReadNestedRecord([&](Stream& s) { return ReadMeasPointParams(section.pointParams, s); }))
        return false;
    for (ChannelPairFlags& flags : section.channelPairFlags) {
        if (!reader.ReadNestedRecord([&](Stream& s) { return ReadPairFlags(flags, s); }))
            return false;
    }
    for (ChannelExtra& extra : section.channelExtras) {
        if (!reader.ReadNestedRecord([&](Stream& s) { return ReadChannelExtra(extra, s); }))
            return false;
    }
    // The order is that of WriteMeasSetupSection1: the whole block of the next section lies before
    // the bump test of this one. A field moved here has to move there as well.
    return reader.ReadField(section.setting1) && reader.ReadField(section.setting2) &&
           ReadSpeedSourceField(section.speedSource, reader) && reader.ReadFlag(section.setting3) &&
           reader.ReadField(section.setting4) && reader.ReadField(section.setting5) &&
           reader.ReadField(section.setting6) &&
           reader.ReadNestedRecord([&](Stream& s) { return ReadUnitValue(section.pointValue, s); }) &&
           ReadOptional32(reader, section.setting7) && ReadChain(section, reader, depth) &&
           ReadBumpTest(section, reader) && reader.End();
}

// Compares one section without its chain and bump test, which MeasSetupSection1Equal handles. The
// stored record counts, param9 and param10 take no part, so sections that differ only in those are
// equal.
bool SectionOwnValuesEqual(const MeasSetupSection1& a, const MeasSetupSection1& b) {
    for (int i = 0; i < 4; ++i) {
        if (!ChannelSetupEquals(a.channelSetups[i], b.channelSetups[i]))
            return false;
    }
    for (int i = 0; i < 4; ++i) {
        if (!DcChannelSetupEquals(a.dcChannelSetups[i], b.dcChannelSetups[i]))
            return false;
    }
    if (!ProcessingOptionsEquals(a.processingOptions, b.processingOptions))
        return false;
    const MeasPointParams& p = a.pointParams;
    const MeasPointParams& q = b.pointParams;
    if (p.param1 != q.param1 || p.param2 != q.param2 || p.param3 != q.param3 || p.param4 != q.param4 ||
        p.param5 != q.param5 || p.param6 != q.param6 || p.param7 != q.param7 || p.param8 != q.param8 ||
        p.param11 != q.param11 || p.param12 != q.param12 || p.param13 != q.param13 ||
        p.param14 != q.param14 || p.param15 != q.param15)
        return false;
    for (int i = 0; i < 4; ++i) {
        if (a.channelPairFlags[i].first != b.channelPairFlags[i].first ||
            a.channelPairFlags[i].second != b.channelPairFlags[i].second)
            return false;
    }
    for (int i = 0; i < 4; ++i) {
        // The label is compared up to its terminator and the eight coefficients go through
        // DoublesEqual; the other members are compared exactly.
        const ChannelExtra& x = a.channelExtras[i];
        const ChannelExtra& y = b.channelExtras[i];
        if (x.mode != y.mode || x.option != y.option || x.text.value1 != y.text.value1 ||
            !LabelsEqual(x.text.label, y.text.label))
            return false;
        for (int c = 0; c < 8; ++c) {
            if (!DoublesEqual(x.text.coefficients[c], y.text.coefficients[c]))
                return false;
        }
        if (x.text.value2 != y.text.value2)
            return false;
    }
    if (!DoublesEqual(a.setting1, b.setting1) || a.setting2 != b.setting2 ||
        !SpeedSourcesEqual(a.speedSource.get(), b.speedSource.get()) || a.setting3 != b.setting3 ||
        a.setting4 != b.setting4 || a.setting5 != b.setting5 || a.setting6 != b.setting6 ||
        !UnitValuesEqual(a.pointValue, b.pointValue) || a.setting7 != b.setting7)
        return false;
    return true;
}

} // namespace

// ---- lifetime ----

MeasSetupSection1::MeasSetupSection1(const MeasSetupSection1& other) : MeasSetupSection1Values() {
    // The values and the three owned parts start out empty, so the copy function has nothing to
    // free here and fills them in, chain included.
    CopyMeasSetupSection1(*this, other);
}

MeasSetupSection1& MeasSetupSection1::operator=(const MeasSetupSection1& other) {
    if (this != &other) {
        // All that can throw happens in `copy`, before this section is touched. After the swap the
        // old contents go with the temporary, so even a link of this section's own chain can be
        // assigned to it.
        MeasSetupSection1 copy(other);
        SwapMeasSetupSection1(*this, copy);
    }
    return *this;
}

MeasSetupSection1& MeasSetupSection1::operator=(MeasSetupSection1&& other) noexcept {
    if (this != &other) {
        // Frees this section's parts first, so `other` is left with the old plain values and no
        // parts. `other` must not be a link of this section's own chain, which is gone before the
        // swap.
        FreeMeasSetupSection1(*this);
        SwapMeasSetupSection1(*this, other);
    }
    return *this;
}

MeasSetupSection1::~MeasSetupSection1() {
    // Left to the member's own destructor, each link would destroy the next from within its own
    // destruction. The speed source and the bump test need no such care.
    FreeChain(next);
}

MeasSetupSection1& InitMeasSetupSection1(MeasSetupSection1& section) {
    // The values assignment below does not reach the owned pointers, so they are released here.
    FreeMeasSetupSection1(section);
    static_cast<MeasSetupSection1Values&>(section) = MeasSetupSection1Values{};
    return section;
}

void ResetMeasSetupSection1(MeasSetupSection1& section) {
    // The values alone: a default section owns no parts, and a copy of it through a temporary
    // would move the large values three times more.
    FreeMeasSetupSection1(section);
    static_cast<MeasSetupSection1Values&>(section) = DefaultSection1();
}

// Leaves the three pointers null, so a second call does nothing. The plain values stay as they
// were.
void FreeMeasSetupSection1(MeasSetupSection1& section) {
    section.bumpTest.reset();
    FreeChain(section.next);
    section.speedSource.reset();
}

MeasSetupSection1& CopyMeasSetupSection1(MeasSetupSection1& target, const MeasSetupSection1& source) {
    if (&target == &source)
        return target;
    // The target's parts go before the source is read, so the source must not be a link of the
    // target's chain. The copy assignment operator has no such limit.
    FreeMeasSetupSection1(target);
    CopyOwnParts(target, source);
    // The chain is copied section by section, without recursion.
    MeasSetupSection1* to = &target;
    for (const MeasSetupSection1* from = source.next.get(); from != nullptr; from = from->next.get()) {
        // A link is attached before it is filled, so if an allocation throws, the target still
        // owns all that was made and frees it as usual. For a source with two links, `to` moves
        // from the target to its first new link, then to the second.
        to->next = std::make_unique<MeasSetupSection1>();
        to = to->next.get();
        CopyOwnParts(*to, *from);
    }
    return target;
}

// Exchanges pointers for the owned parts, so whole chains change sides without a copy or an
// allocation. The casts keep std::swap on the plain values: for whole sections it would use the
// move assignment, which calls this function.
void SwapMeasSetupSection1(MeasSetupSection1& a, MeasSetupSection1& b) {
    std::swap(static_cast<MeasSetupSection1Values&>(a), static_cast<MeasSetupSection1Values&>(b));
    a.speedSource.swap(b.speedSource);
    a.next.swap(b.next);
    a.bumpTest.swap(b.bumpTest);
}

// The source ends with the target's former plain values and no owned parts. The two must be
// different sections, since the free at the end would otherwise strip the one just kept.
MeasSetupSection1& MoveMeasSetupSection1(MeasSetupSection1& target, MeasSetupSection1& source) {
    SwapMeasSetupSection1(target, source);
    FreeMeasSetupSection1(source);
    return target;
}

bool MeasSetupSection1Equal(const MeasSetupSection1& a, const MeasSetupSection1& b) {
    const MeasSetupSection1* x = &a;
    const MeasSetupSection1* y = &b;
    while (true) {
        // This loop settles the plain values and the chain's length. Chains of two and three
        // sections part at the second, where only one side has a next.
        if (!SectionOwnValuesEqual(*x, *y))
            return false;
        // The bump test is compared after the chain, as the chain's own comparison would.
        if ((x->next == nullptr) != (y->next == nullptr))
            return false;
        if (x->next == nullptr)
            break;
        x = x->next.get();
        y = y->next.get();
    }
    // y needs no null check of its own, because the loop above has shown both chains to be equally
    // long.
    for (x = &a, y = &b; x != nullptr; x = x->next.get(), y = y->next.get()) {
        if ((x->bumpTest == nullptr) != (y->bumpTest == nullptr))
            return false;
        // Both records exist here, as the line before has ruled out that only one does.
        if (x->bumpTest && !BumpTestRecordEqual(*x->bumpTest, *y->bumpTest))
            return false;
    }
    return true;
}

// ---- blocks ----

bool ReadMeasPointParams(MeasPointParams& params, Stream& stream) {
    params = MeasPointParams{};
    BlockReader reader;
    return reader.Begin(stream) && reader.ReadField(params.param1) && reader.ReadField(params.param2) &&
           reader.ReadField(params.param3) && reader.ReadField(params.param4) &&
           reader.ReadField(params.param5) && reader.ReadField(params.param6) &&
           reader.ReadField(params.param7) && reader.ReadField(params.param8) &&
           reader.ReadField(params.param9) && reader.ReadField(params.param10) &&
           reader.ReadFlag(params.param11) && reader.ReadField(params.param12) &&
           reader.ReadField(params.param13) && reader.ReadField(params.param14) &&
           reader.ReadFlag(params.param15) && reader.End();
}

bool WriteMeasPointParams(const MeasPointParams& params, Stream& stream) {
    // The length is a constant, so the fields have to be written whatever they hold; leaving one
    // out would break the block.
    BlockWriter writer;
    return writer.Begin(stream, PointParamsBlockLength) && writer.WriteField(params.param1) &&
           writer.WriteField(params.param2) && writer.WriteField(params.param3) &&
           writer.WriteField(params.param4) && writer.WriteField(params.param5) &&
           writer.WriteField(params.param6) && writer.WriteField(params.param7) &&
           writer.WriteField(params.param8) && writer.WriteField(params.param9) &&
           writer.WriteField(params.param10) && writer.WriteField(params.param11) &&
           writer.WriteField(params.param12) && writer.WriteField(params.param13) &&
           writer.WriteField(params.param14) && writer.WriteField(params.param15) && writer.End();
}

// 4 bytes of length, 4 of label byte count, 64 for the eight coefficients and 8 for value1 and
// value2 together make 80. Each label unit adds 2 and the terminator is not stored: a label of
// three units gives 86.
uint32_t ChannelExtraTextSize(const ChannelExtraText& text) {
    return 80 + 2 * LabelUnits(text.label);
}

bool ReadChannelExtraText(ChannelExtraText& text, Stream& stream) {
    text = ChannelExtraText{};
    BlockReader reader;
    uint32_t count = 0;
    if (!reader.Begin(stream) || !reader.ReadField(text.value1) || !ReadOptional32(reader, count))
        return false;
    // The stored count is in bytes. An odd count such as 7 gives 3 units, and its last byte falls
    // to the skip below.
    uint32_t n = count / 2;
    if (n > ChannelLabelCapacity)
        n = ChannelLabelCapacity;
    // n is at most the capacity, so the terminator's place is always inside the array. An empty
    // label needs no read at all.
    text.label[n] = 0;
    if (n > 0 && !reader.ReadField(text.label, n * 2))
        return false;
    // A longer text than a writer stores is cut; its excess bytes are passed over so that the
    // coefficients read from their place.
    const int64_t position = stream.Tell();
    if (position < 0)
        return false;
    // The difference is what the label did not take: 1 for a count of 7, 10 for a count 10 bytes
    // above what fits. Nothing is skipped once the stream stands at the block's end.
    if (count > n * 2 && position < reader.end && !stream.Skip(static_cast<int64_t>(count - n * 2)))
        return false;
    for (double& c : text.coefficients) {
        if (!reader.ReadField(c))
            return false;
    }
    return reader.ReadField(text.value2) && reader.End();
}

bool WriteChannelExtraText(const ChannelExtraText& text, Stream& stream) {
    const uint32_t n = LabelUnits(text.label);
    // Bytes, as the reader halves it again: three units are stored as 6. The size passed to Begin
    // comes from the same label, so length and contents agree.
    const uint32_t count = 2 * n;
    BlockWriter writer;
    if (!writer.Begin(stream, ChannelExtraTextSize(text)) || !writer.WriteField(text.value1) ||
        !writer.WriteField(count) || (n > 0 && !writer.WriteField(text.label, count)))
        return false;
    for (const double c : text.coefficients) {
        if (!writer.WriteField(c))
            return false;
    }
    return writer.WriteField(text.value2) && writer.End();
}

bool ReadChannelExtra(ChannelExtra& extra, Stream& stream) {
    extra = ChannelExtra{};
    BlockReader reader;
    return reader.Begin(stream) && reader.ReadField(extra.mode) && reader.ReadField(extra.option) &&
           reader.ReadNestedRecord([&](Stream& s) { return ReadChannelExtraText(extra.text, s); }) &&
           reader.End();
}

bool WriteChannelExtra(const ChannelExtra& extra, Stream& stream) {
    BlockWriter writer;
    // The text's block goes straight to the stream between this writer's fields; ChannelExtraSize
    // has already counted it.
    return writer.Begin(stream, ChannelExtraSize(extra)) && writer.WriteField(extra.mode) &&
           writer.WriteField(extra.option) && WriteChannelExtraText(extra.text, stream) && writer.End();
}

uint32_t MeasSetupSection1Size(const MeasSetupSection1& section) {
    // The four 4s are the block's length and the counts of channel setups, DC setups and
    // processing options. The four pair-flag blocks add 4 * 6 = 24.
    uint32_t size =
        4 + 4 + 4 + 4 + ProcessingOptionsBlockLength() + PointParamsBlockLength + 4 * PairFlagsBlockLength;
    for (const ChannelSetup& setup : section.channelSetups)
        size += ChannelSetupBlockLength(setup);
    for (const DcChannelSetup& setup : section.dcChannelSetups)
        size += DcChannelSetupBlockLength(setup);
    for (const ChannelExtra& extra : section.channelExtras)
        size += ChannelExtraSize(extra);
    // In stored order: setting1 takes 8, setting2 4, then the speed source, setting3 and setting4
    // 1 each, setting5 and setting6 4 each, the unit value and setting7 4.
    size +=
        8 + 4 + SpeedSourceFieldSize(section.speedSource.get()) + 1 + 1 + 4 + 4 + GetUnitValueBlockSize() + 4;
    // The 4 is the count that is stored even without a next section. The call goes on down the
    // chain, so the result covers all later sections as well.
    size += 4 + (section.next ? MeasSetupSection1Size(*section.next) : 0);
    // Again a count, then the record if there is one; the size has to match what
    // WriteBumpTestRecord stores.
    size += 4 + (section.bumpTest ? GetPairRecordSize() : 0);
    return size;
}

bool ReadMeasSetupSection1(MeasSetupSection1& section, Stream& stream) {
    // The section itself is level 1, its first link 2.
    return ReadSection1(section, stream, 1);
}

bool WriteMeasSetupSection1(const MeasSetupSection1& section, Stream& stream) {
    // Fixed, as the section always holds this many records. The counts kept from reading are not
    // written back, so a section read with another count is stored with 4, 4 and 1.
    const uint32_t channelCount = 4, dcCount = 4, optionsCount = 1;
    BlockWriter writer;
    // The size is worked out anew for each link, over the rest of the chain: with three sections
    // the last one is measured three times.
    if (!writer.Begin(stream, MeasSetupSection1Size(section)) || !writer.WriteField(channelCount))
        return false;
    for (const ChannelSetup& setup : section.channelSetups) {
        if (!WriteChannelSetup(setup, stream))
            return false;
    }
    if (!writer.WriteField(dcCount))
        return false;
    for (const DcChannelSetup& setup : section.dcChannelSetups) {
        if (!WriteDcChannelSetup(setup, stream))
            return false;
    }
    if (!writer.WriteField(optionsCount) || !WriteProcessingOptions(section.processingOptions, stream) ||
        !WriteMeasPointParams(section.pointParams, stream))
        return false;
    for (const ChannelPairFlags& flags : section.channelPairFlags) {
        if (!WritePairFlags(flags, stream))
            return false;
    }
    for (const ChannelExtra& extra : section.channelExtras) {
        if (!WriteChannelExtra(extra, stream))
            return false;
    }
    // The chain is stored as nesting: a count of 0 or 1, and with 1 the next section's whole
    // block, which holds its own next. ReadChain expects this shape.
    const uint32_t chainCount = section.next ? 1 : 0;
    const uint32_t bumpCount = section.bumpTest ? 1 : 0;
    return writer.WriteField(section.setting1) && writer.WriteField(section.setting2) &&
           WriteSpeedSourceField(section.speedSource.get(), stream) && writer.WriteField(section.setting3) &&
           writer.WriteField(section.setting4) && writer.WriteField(section.setting5) &&
           writer.WriteField(section.setting6) && WriteUnitValue(section.pointValue, stream) &&
           writer.WriteField(section.setting7) && writer.WriteField(chainCount) &&
           (!section.next || WriteMeasSetupSection1(*section.next, stream)) && writer.WriteField(bumpCount) &&
           (!section.bumpTest || WriteBumpTestRecord(*section.bumpTest, stream)) && writer.End();
}

// ---- the chain ----

std::vector<MeasSetupSection1*> CollectSection1Chain(MeasSetupSection1* section) {
    // The section itself comes first, then its links; null gives an empty list. The pointers own
    // nothing and hold only until the chain is cut or replaced.
    std::vector<MeasSetupSection1*> chain;
    for (; section != nullptr; section = section->next.get())
        chain.push_back(section);
    return chain;
}

// 0 gives the section itself and 1 its first link. A number past the end gives null, as does a
// null section.
MeasSetupSection1* GetChainedSection1(MeasSetupSection1* section, uint32_t n) {
    for (uint32_t i = 0; i < n && section != nullptr; ++i)
        section = section->next.get();
    return section;
}

// n counts the section itself, so 0 and 1 both leave it without links. Sections that already exist
// keep their contents, and missing ones are added with default values.
void SetSection1ChainLength(MeasSetupSection1& section, uint32_t n) {
    MeasSetupSection1* last = &section;
    for (uint32_t i = 1; i < n; ++i) {
        if (!last->next)
            last->next = std::make_unique<MeasSetupSection1>();
        last = last->next.get();
    }
    // `last` is now the final section to keep, and all behind it goes. With four sections and n =
    // 2 it is the second, so the third and fourth are freed.
    FreeChain(last->next);
}

} // namespace k220
