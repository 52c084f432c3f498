/*
 * Feeds damaged images to the readers and checks that they either refuse them or yield a record
 * that can be stored again without further change. Codecs pairs the intact image of a record kind
 * with a function that reads it and writes the result back, and the first test cuts and flips that
 * image byte by byte. The second test plants a huge count in a valid image and runs the read in a
 * child process with limited address space, so an attempt to allocate for that count fails there
 * and not in the test program.
 */
#include "AnalyserTestSupport.h"
#include "Section1Images.h"
#include "Section2Images.h"

#include "analyser/MeasSetup.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <functional>

using namespace k220;
using namespace analysertest;

namespace {

using testsupport::AddressSpaceInUse;
using testsupport::SanitizerBuild;

// A reader and writer of one record kind, over byte images.
struct Codec {
    const char* what;
    QByteArray image;
    // Reads the image; on success writes the record back into `rewritten`.
    std::function<bool(const QByteArray&, QByteArray& rewritten)> roundTrip;
};

// Hides the record type R behind one signature so that all kinds fit in the same vector. Each call
// starts from a new R, so nothing is left over from an earlier read, and rewritten is set only
// after a successful one. The caller has to name R, as it can't be deduced from a plain function
// name.
template <typename R>
std::function<bool(const QByteArray&, QByteArray&)> RoundTrip(std::function<bool(R&, Stream&)> read,
                                                              std::function<bool(const R&, Stream&)> write) {
    return [read, write](const QByteArray& image, QByteArray& rewritten) {
        R record;
        MemReader in(image);
        if (!read(record, in.s))
            return false;
        rewritten = WriteToBytes([&](Stream& s) { return write(record, s); });
        return true;
    };
}

// The speed-source block inside an enclosing record block.
bool ReadSourceRecord(std::unique_ptr<SpeedSourceParam>& source, Stream& s) {
    BlockReader outer;
    return outer.Begin(s) && ReadSpeedSourceField(source, outer) && outer.End();
}

bool WriteSourceRecord(const std::unique_ptr<SpeedSourceParam>& source, Stream& s) {
    BlockWriter writer;
    // The announced size is the field plus 4 for the enclosing block's own length word.
    return writer.Begin(s, 4 + SpeedSourceFieldSize(source.get())) &&
           WriteSpeedSourceField(source.get(), s) && writer.End();
}

// A measurement point with many optional parts filled: a built-in sensor, a channel label, a speed
// source that owns another one, a chain, a bump test and a list. Cuts and flips then reach the
// bytes of those parts too.
MeasSetup RichPoint() {
    MeasSetup s;
    s.number = 3;
    std::strcpy(s.name, "1H");
    s.body.kind = MeasPoint;
    MeasSetupSection1& p = s.body.point;
    std::strcpy(p.channelSetups[0].name, "Acc");
    p.channelSetups[1].builtInSensor = 1;
    const QString label = QStringLiteral("Lbl");
    // Three UTF-16 units make 6 bytes; the terminator is not copied, and the rest of the label
    // keeps its initial content.
    std::memcpy(p.channelExtras[2].text.label, label.utf16(), 6);
    auto line = std::make_unique<SpeedSourceSpectrumWithLineFreqParam>();
    line->lineFreqSource = std::make_unique<SpeedSourceTachoParam>();
    p.speedSource = std::move(line);
    SetSection1ChainLength(p, 2);
    p.bumpTest = std::make_unique<BumpTestRecord>();
    s.hasList = 1;
    s.list.items.resize(2);
    return s;
}

// The counterpart of RichPoint for the other body kind, with settings items, an extension, a
// stamped record and a speed source.
MeasSetup RichMeasurement() {
    MeasSetup s;
    s.number = 4;
    s.body.kind = Measurement;
    MeasSetupSection2& m = s.body.measurement;
    m.settings.items = {1, 2};
    m.hasExtension = 1;
    m.extension.listB = {1.0, 2.0};
    m.optionFlag = 1;
    m.stampB = std::make_unique<StampedRecord>();
    m.stampB->flags = 3;
    m.speedSource = CreateSpeedSource(5);
    return s;
}

// The lambdas refer to local records. This works because image runs each of them at once and keeps
// only the bytes; the vector holds those and a RoundTrip made from plain functions, so nothing
// refers to the locals after the return.
std::vector<Codec> Codecs() {
    std::vector<Codec> c;
    auto image = [](auto write) { return WriteToBytes(write); };
    ChannelSetup channel;
    std::strcpy(channel.name, "Acc");
    channel.builtInSensor = 1;
    c.push_back({"channel setup", image([&](Stream& s) { return WriteChannelSetup(channel, s); }),
                 RoundTrip<ChannelSetup>(ReadChannelSetup, WriteChannelSetup)});
    c.push_back({"dc channel setup", DefaultDcImage(),
                 RoundTrip<DcChannelSetup>(ReadDcChannelSetup, WriteDcChannelSetup)});
    c.push_back({"processing options", DefaultProcessingImage(),
                 RoundTrip<ProcessingOptions>(ReadProcessingOptions, WriteProcessingOptions)});
    MeasSetupList list;
    list.items.resize(3);
    c.push_back({"setup list", image([&](Stream& s) { return WriteMeasSetupList(list, s); }),
                 RoundTrip<MeasSetupList>(ReadMeasSetupList, WriteMeasSetupList)});
    c.push_back({"averaging setup",
                 image([&](Stream& s) { return WriteAveragingSetup(AveragingSetup{}, s); }),
                 RoundTrip<AveragingSetup>(ReadAveragingSetup, WriteAveragingSetup)});
    c.push_back({"option pair", image([&](Stream& s) { return WriteOptionPair(OptionPair{}, s); }),
                 RoundTrip<OptionPair>(ReadOptionPair, WriteOptionPair)});
    NamedEntry entry;
    entry.name = QStringLiteral("entry");
    c.push_back({"named entry", image([&](Stream& s) { return WriteNamedEntry(entry, s); }),
                 RoundTrip<NamedEntry>(ReadNamedEntry, WriteNamedEntry)});
    c.push_back({"pair record", image([&](Stream& s) { return WritePairRecord(PairRecord{}, s); }),
                 RoundTrip<PairRecord>(ReadPairRecord, WritePairRecord)});
    // RichPoint returns a temporary that is gone at the end of this statement, so the source is
    // cloned to outlive it.
    std::unique_ptr<SpeedSourceParam> nested = RichPoint().body.point.speedSource->Clone();
    c.push_back({"speed source", image([&](Stream& s) { return WriteSourceRecord(nested, s); }),
                 RoundTrip<std::unique_ptr<SpeedSourceParam>>(ReadSourceRecord, WriteSourceRecord)});
    c.push_back({"channel extra", ExtraImage(QStringLiteral("ab"), 1, 2),
                 RoundTrip<ChannelExtra>(ReadChannelExtra, WriteChannelExtra)});
    c.push_back({"point params", PointParamsImage(),
                 RoundTrip<MeasPointParams>(ReadMeasPointParams, WriteMeasPointParams)});
    c.push_back({"settings block", SettingsImage({1, 2, 3}),
                 RoundTrip<MeasSettingsBlock>(ReadMeasSettingsBlock, WriteMeasSettingsBlock)});
    c.push_back({"stamped record", DefaultStampImage(),
                 RoundTrip<StampedRecord>(ReadStampedRecord, WriteStampedRecord)});
    MeasExtension extension;
    extension.listA = {1.0};
    extension.listC = {2.0, 3.0};
    c.push_back({"extension", image([&](Stream& s) { return WriteMeasExtension(extension, s); }),
                 RoundTrip<MeasExtension>(ReadMeasExtension, WriteMeasExtension)});
    c.push_back({"definition", DefinitionImage(DefaultMeasDefinition()),
                 RoundTrip<MeasDefinition>(ReadMeasParams, WriteMeasParams)});
    // The point is stored as bare section, as body and as whole setup, the measurement as section
    // and as whole setup, so damage to the enclosing levels is tried as well.
    const MeasSetup point = RichPoint();
    const MeasSetup measurement = RichMeasurement();
    c.push_back({"section 1", image([&](Stream& s) { return WriteMeasSetupSection1(point.body.point, s); }),
                 RoundTrip<MeasSetupSection1>(ReadMeasSetupSection1, WriteMeasSetupSection1)});
    c.push_back({"section 2",
                 image([&](Stream& s) { return WriteMeasSetupSection2(measurement.body.measurement, s); }),
                 RoundTrip<MeasSetupSection2>(ReadMeasSetupSection2, WriteMeasSetupSection2)});
    c.push_back({"body", image([&](Stream& s) { return WriteMeasSetupBody(point.body, s); }),
                 RoundTrip<MeasSetupBody>(ReadMeasSetupBody, WriteMeasSetupBody)});
    c.push_back({"point setup", image([&](Stream& s) { return WriteMeasSetup(point, s); }),
                 RoundTrip<MeasSetup>(ReadMeasSetup, WriteMeasSetup)});
    c.push_back({"measurement setup", image([&](Stream& s) { return WriteMeasSetup(measurement, s); }),
                 RoundTrip<MeasSetup>(ReadMeasSetup, WriteMeasSetup)});
    return c;
}

// A damaged image either fails or gives a record whose stored form is stable: written and read
// again, it writes the same bytes.
void ExpectStable(const Codec& codec, const QByteArray& damaged, const char* how, int at) {
    QByteArray first;
    if (!codec.roundTrip(damaged, first))
        return;
    ASSERT_FALSE(first.isNull()) << codec.what << " " << how << " " << at;
    QByteArray second;
    ASSERT_TRUE(codec.roundTrip(first, second)) << codec.what << " " << how << " " << at;
    // The second output is compared with the first and not with the damaged bytes, since a reader
    // may normalise: a channel setup reads a stored flag of 5 as 1, so its first rewrite already
    // differs from the damaged image.
    EXPECT_EQ(second, first) << codec.what << " " << how << " " << at;
}

} // namespace

TEST(DamagedInput, CutsAndFlipsAtEveryByte) {
    for (const Codec& codec : Codecs()) {
        ASSERT_FALSE(codec.image.isEmpty()) << codec.what;
        QByteArray intact;
        // An image that did not come through undamaged would make the cuts and flips below
        // meaningless.
        ASSERT_TRUE(codec.roundTrip(codec.image, intact)) << codec.what;
        EXPECT_EQ(intact, codec.image) << codec.what;
        // The cuts run from an empty image to one byte short of the whole. Each has to be refused
        // and not read as a shorter valid record.
        for (int cut = 0; cut < codec.image.size(); ++cut) {
            QByteArray rewritten;
            EXPECT_FALSE(codec.roundTrip(codec.image.left(cut), rewritten))
                << codec.what << " cut at " << cut;
        }
        for (int at = 0; at < codec.image.size(); ++at) {
            // The masks invert the whole byte, its lowest bit and its top bit: 0x05 becomes 0xFA,
            // 0x04 and 0x85. In a length or count this gives values that are far off as well as
            // just one off.
            for (const uint8_t mask : {0xFF, 0x01, 0x80}) {
                QByteArray flipped = codec.image;
                flipped[at] = static_cast<char>(flipped[at] ^ mask);
                ExpectStable(codec, flipped, "flip", at);
            }
        }
    }
}

namespace {

// Runs the read in a child whose address space may grow by at most 256 MiB; true when the
// child's read failed with error 20 and the child exited normally.
bool FailsWithinMemoryLimit(const QByteArray& image, const std::function<bool(Stream&)>& read) {
    // The limit is set in the child alone, so the test program keeps its own. The child also works
    // on its own copy of memory: records that the read fills by reference stay unchanged in the
    // parent.
    const pid_t pid = fork();
    if (pid == 0) {
        // The limit is counted from what is already mapped, since a fixed one could lie below the
        // use at the fork.
        const rlim_t limit = AddressSpaceInUse() + (rlim_t(256) << 20);
        const rlimit rl{limit, limit};
        setrlimit(RLIMIT_AS, &rl);
        MemReader in(image);
        const bool ok = read(in.s);
        // _exit skips the exit handlers and stream buffers inherited from the test program, which
        // would otherwise run or be flushed a second time. A read that succeeds, or fails with
        // another error, gives 1.
        _exit(!ok && in.s.error == StreamErrorBlockBroken ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal, for instance by abort after an uncaught bad_alloc, does not pass
    // WIFEXITED and so gives false.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Takes the image by value, so the caller's bytes stay intact. The word is copied in the machine's
// byte order, and at + 4 must not pass the end of the image.
QByteArray WithWord(QByteArray image, int at, uint32_t value) {
    std::memcpy(image.data() + at, &value, 4);
    return image;
}

} // namespace

TEST(DamagedInput, HugeCountsFailAtOnce) {
    if (SanitizerBuild)
        GTEST_SKIP() << "the address-space limit does not fit the sanitizers' shadow memory";
    // Even at one byte per element this count asks for nearly 4 GiB, about sixteen times the 256
    // MiB the child may add.
    const uint32_t huge = 0xFFFFFFFFu;
    const QByteArray settings = SettingsImage({});
    MeasExtension extension;
    const QByteArray extensionImage =
        WriteToBytes([&](Stream& s) { return WriteMeasExtension(extension, s); });
    const QByteArray list = WriteToBytes([&](Stream& s) { return WriteMeasSetupList(MeasSetupList{}, s); });
    const QByteArray section1 = Section1Image(Section1Variant{});
    // The settings block inside a whole measurement setup.
    MeasSetup measurement;
    measurement.body.kind = Measurement;
    const QByteArray setup = WriteToBytes([&](Stream& s) { return WriteMeasSetup(measurement, s); });
    // The offset comes to 704. The final 208 is the place of the item count within a settings
    // block, as in the first case below, and the 408 before it is the stored definition.
    const int settingsCountInSetup = 4 + 4 + 50 + 16 + 8 + 4 + 2 + 408 + 208;

    struct Case {
        const char* what;
        QByteArray image;
        std::function<bool(Stream&)> read;
    };
    MeasSettingsBlock block;
    MeasExtension ext;
    MeasSetupList setupList;
    MeasSetupSection1 point;
    MeasSetup whole;
    // The offsets hold for these empty records: the extension counts sit at 10, 14 and 18 with no
    // elements between them, and the chain count and bump test count are the last two words of
    // section 1. An element stored ahead of a count would move it.
    const Case cases[] = {
        {"settings items", WithWord(settings, 208, huge),
         [&](Stream& s) { return ReadMeasSettingsBlock(block, s); }},
        {"extension list A", WithWord(extensionImage, 10, huge),
         [&](Stream& s) { return ReadMeasExtension(ext, s); }},
        {"extension list B", WithWord(extensionImage, 14, huge),
         [&](Stream& s) { return ReadMeasExtension(ext, s); }},
        {"extension list C", WithWord(extensionImage, 18, huge),
         [&](Stream& s) { return ReadMeasExtension(ext, s); }},
        {"setup list items", WithWord(list, 4, huge),
         [&](Stream& s) { return ReadMeasSetupList(setupList, s); }},
        {"chain count", WithWord(section1, section1.size() - 8, huge),
         [&](Stream& s) { return ReadMeasSetupSection1(point, s); }},
        {"bump test count", WithWord(section1, section1.size() - 4, huge),
         [&](Stream& s) { return ReadMeasSetupSection1(point, s); }},
        {"settings items in a setup", WithWord(setup, settingsCountInSetup, huge),
         [&](Stream& s) { return ReadMeasSetup(whole, s); }},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(FailsWithinMemoryLimit(c.image, c.read)) << c.what;
}
