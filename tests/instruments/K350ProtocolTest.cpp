// The collector protocol against the simulated collector on a pseudo-terminal.
#include "instruments/k350/K350Instrument.h"
#include "instruments/k350/K350Pause.h"
#include "instruments/k350/K350Values.h"

#include "tests/instruments/support/ScriptedInstrumentUi.h"
#include "tests/instruments/support/SimK350.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>

using k350test::RecordedPauses;
using k350test::ScriptedInstrumentUi;
using k350test::SimK350;

namespace {

// The bytes are copied by the string's length, so a zero byte in the text would not end the copy.
std::vector<uint8_t> ProtocolBytes(const std::string& text) {
    return {text.begin(), text.end()};
}

// Whole commands are compared, the ";" included, so a command with a size in it is not counted
// under its bare name.
size_t CountOf(const std::vector<std::string>& commands, const std::string& command) {
    return static_cast<size_t>(std::count(commands.begin(), commands.end(), command));
}

// Runs the real instrument classes against a simulated collector on a pseudo-terminal. The serial
// backend and the availability answer are shared by the whole program, so SetUp and TearDown put
// both in a known state around each test. A scripted answer serves one command; after it the
// collector answers by itself again.
class K350Protocol : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetSerialBackend(&pty);
        // The last availability answer outlives the instrument that asked, so without this a "not
        // found" from one test could be taken over by the next.
        CK350Instrument::ResetAvailabilityProbe();
    }
    // The program holds the address of a member, so it is taken back before the fixture is
    // destroyed.
    void TearDown() override { platform::SetSerialBackend(nullptr); }
    // A collector of that description, replacing the one made so far.
    SimK350& Collector(const std::string& description) {
        // The old collector goes before the new one is made; a plain assignment would build the
        // second while the first still sits on the same terminal. References returned by earlier
        // calls end here.
        sim.reset();
        sim = std::make_unique<SimK350>(pty, description);
        return *sim;
    }
    void Connect(CK350Instrument& k350) {
        ASSERT_TRUE(k350.Connect()) << ui.InfoTexts().join('\n').toStdString();
        ASSERT_TRUE(k350.IsConnected());
    }

    // Declared before the collector that is built on it, so it is destroyed after it.
    platform::PtySerialBackend pty;
    RecordedPauses pauses;
    ScriptedInstrumentUi ui;
    std::unique_ptr<SimK350> sim = std::make_unique<SimK350>(pty, "K350-III");
};

} // namespace

TEST(K350Values, TheValueWordsDecode) {
    struct Case {
        uint16_t word;
        float value;
    };
    // The top two bits choose the scale (0.001, 0.01, 0.1 or 1) and the lower 14 hold the count:
    // 0x4001 is 1 x 0.01, and 0x8000 | 10000 is 10000 x 0.1 = 1000. By that rule 0x0FFF would be
    // 4.095, but it is a special word and gives 0.
    const Case cases[] = {{0x0FFF, 0.0f}, {0xC3E8, 1000.0f}, {0x03E8, 1.0f}, {0x4001, 0.01f},
                          {0xC000 | 10001, 0.0f}, {0x8000 | 10000, 1000.0f}, {0x0000, 0.0f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(k350::K350DecodeValue(c.word), c.value) << std::hex << c.word;
    // A missing value decodes to 0 just as the word 0x0000 does, so the two can be told apart only
    // by this question.
    EXPECT_TRUE(k350::IsK350ValueMissing(0xC000 | 10001));
    uint8_t bytes[4];
    k350::WriteF32(bytes, INFINITY);
    EXPECT_EQ(k350::ReadF32(bytes), 0.0f);
    k350::WriteF32(bytes, -2.5f);
    EXPECT_EQ(k350::ReadF32(bytes), -2.5f);
    k350::WriteI32(bytes, -2);
    EXPECT_EQ(k350::ReadI32(bytes), -2);
    // The high byte comes first: -2 is FF FF FF FE.
    EXPECT_EQ(bytes[0], 0xFF);
}

TEST_F(K350Protocol, ConnectsWithTheHandshakeAndTheVersion) {
    CK350Instrument k350;
    Connect(k350);
    EXPECT_EQ(k350.GetVersion(), QStringLiteral("V2.10;"));
    EXPECT_EQ(k350.GetModelCode(), 1);
    EXPECT_EQ(sim->Commands(), (std::vector<std::string>{";", "COM;", "VER;"}));
    // Every command goes after the link's reset.
    const std::vector<std::string> calls = pty.Calls();
    // The two calls right in front of the first write are compared, so any call slipped in between
    // the purge, the reset and the write fails the test.
    const auto firstWrite = std::find(calls.begin(), calls.end(), "Write 1");
    ASSERT_NE(firstWrite, calls.end());
    EXPECT_EQ(*(firstWrite - 1), "ResetDevice");
    EXPECT_EQ(*(firstWrite - 2), "Purge 3");
    EXPECT_TRUE(ui.InfoTexts().contains(QStringLiteral("Connected - V2.10;")));
    EXPECT_TRUE(k350.Disconnect());
    // The collector may take the command in after Disconnect has returned, so the test waits for
    // it.
    ASSERT_TRUE(sim->WaitForCommand("STP;", 2000));
    EXPECT_FALSE(k350.IsConnected());
    EXPECT_FALSE(k350.GetLink().IsOpen());
}

TEST_F(K350Protocol, ConnectionFailuresTellTheReason) {
    // No collector on any of the descriptions.
    Collector("Another cable");
    {
        // The block ends this instrument before its collector is replaced below.
        CK350Instrument k350;
        EXPECT_FALSE(k350.Connect());
        EXPECT_EQ(ui.InfoTexts().last(), QStringLiteral("Error - (3) ..not found on USB"));
        const std::vector<uint32_t> taken = RecordedPauses::Taken();
        ASSERT_FALSE(taken.empty());
        EXPECT_EQ(taken.back(), 2000u);
        EXPECT_EQ(k350.GetInfoWindow(), nullptr); // closed
    }
    // A collector that does not answer the wake-up: the handshake fails.
    SimK350& silent = Collector("K350-III");
    silent.Script(";", k350test::Silence());
    {
        CK350Instrument k350;
        EXPECT_FALSE(k350.Connect());
        EXPECT_EQ(ui.InfoTexts().last(), QStringLiteral("Error - (2) ..not running"));
        EXPECT_EQ(RecordedPauses::Taken().back(), 2000u);
        // The connection stops at the unanswered ";" and does not go on to the next command.
        EXPECT_EQ(CountOf(silent.Commands(), "COM;"), 0u);
    }
}

TEST_F(K350Protocol, VersionsAreTriedFiveTimesThenTakenAsTheyCome) {
    // One answer for the first question and one for each of the five retries; with fewer, the
    // collector would give its own valid version.
    for (int i = 0; i < 6; ++i)
        sim->Script("VER;", k350test::Reply("X1;"));
    CK350Instrument k350;
    Connect(k350);
    EXPECT_EQ(CountOf(sim->Commands(), "VER;"), 6u);
    EXPECT_EQ(k350.GetVersion(), QStringLiteral("X1;"));
    const std::vector<uint32_t> taken = RecordedPauses::Taken();
    // 21 pauses of 100 ms: 5 between the six questions, 2 for the reset before each "VER;" and 2
    // for the resets before ";" and "COM;".
    EXPECT_EQ(std::count(taken.begin(), taken.end(), 100u), 5 + 2 * 6 + 2 * 2); // retries, link resets
}

TEST_F(K350Protocol, TheK350RefusesASloamCollectorAndTheK360TakesIt) {
    sim->SetVersion("V3ML;");
    {
        CK350Instrument k350;
        EXPECT_FALSE(k350.Connect());
        EXPECT_FALSE(k350.IsConnected());
        EXPECT_TRUE(ui.InfoTexts().contains(QStringLiteral("Sloam !!!")));
    }
    // The new collector starts with its default version, so the Sloam one has to be set again.
    Collector("K360").SetVersion("V3ML;");
    CK360Instrument k360;
    Connect(k360);
    EXPECT_EQ(k360.GetModelCode(), 5);
    EXPECT_EQ(k360.GetInstrumentType(), INSTRUMENT_K360);
    EXPECT_EQ(k360.GetModelName(), QStringLiteral("K360 Sloam"));
}

TEST_F(K350Protocol, RepliesAreTakenFromTheBytesReceivedOnly) {
    // A full 128-byte version without terminator.
    sim->Script("VER;", k350test::Reply(std::string(128, 'V')));
    CK350Instrument k350;
    Connect(k350);
    EXPECT_EQ(k350.GetVersion(), QString(128, u'V'));

    // A 16-byte block reply without ";": the number is read from those bytes alone.
    std::string image(0xA1, 'd');
    // The sixteen bytes end without a terminator, and the size is hexadecimal: A1 is 161 bytes.
    // The image is made of 'd', itself a hexadecimal digit, so a parser running on into the data
    // would read a larger size.
    sim->Script("TXD;", k350test::Serving("BLK:0000000000A1", image));
    std::vector<uint8_t> data;
    ASSERT_TRUE(k350.DownloadBlock("TXD;", data, "Reading data", 10, 80));
    EXPECT_EQ(data, ProtocolBytes(image));
}

TEST_F(K350Protocol, DownloadsOfEmptyShortAndHugeImages) {
    CK350Instrument k350;
    Connect(k350);
    // Old contents show that a download empties the vector even when nothing arrives.
    std::vector<uint8_t> data{1, 2, 3};
    // An empty image: success without "ACK;".
    EXPECT_TRUE(k350.DownloadBlock("TXR;", data, "Reading Route Info", 0, 10));
    EXPECT_TRUE(data.empty());
    EXPECT_EQ(CountOf(sim->Commands(), "ACK;"), 0u);

    // 4 GiB announced: refused before anything is reserved, and not asked for.
    sim->Script("TXD;", k350test::Reply("BLK:FFFFFFFF;"));
    EXPECT_FALSE(k350.DownloadBlock("TXD;", data, "Reading data", 10, 80));
    EXPECT_EQ(CountOf(sim->Commands(), "ACK;"), 0u);

    // "BLK:" alone.
    sim->Script("TXD;", k350test::Reply("BLK:"));
    EXPECT_FALSE(k350.DownloadBlock("TXD;", data, "Reading data", 10, 80));

    // Fewer bytes than announced, then silence.
    sim->Script("TXD;", k350test::Serving("BLK:100;", std::string(10, 'x')));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(k350.DownloadBlock("TXD;", data, "Reading data", 10, 80));
    // The missing bytes are really waited for; the bound lies a little under two seconds to leave
    // room for timer error.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1900));
    // The ten bytes that did arrive are not handed out as a partial image.
    EXPECT_TRUE(data.empty());

    // A whole image, its progress shown.
    const std::vector<uint8_t> image(3000, 0x5A);
    sim->SetDataMemory(image);
    EXPECT_TRUE(k350.DownloadBlock("TXD;", data, "Reading data", 10, 100));
    EXPECT_EQ(data, image);
    // The last two arguments are the range of the progress shown, so a whole download from 10 to
    // 100 ends at 100.0%.
    EXPECT_EQ(ui.InfoTexts().last(), QStringLiteral("Reading data 100.0%"));
}

TEST_F(K350Protocol, UploadsGoInTheCollectorsBlocks) {
    CK350Instrument k350;
    Connect(k350);
    // Nothing to send: announced as 0 and done after the reply.
    EXPECT_TRUE(k350.UploadBlocks("RXR", nullptr, 0, "Sending route"));
    EXPECT_EQ(sim->Commands().back(), "RXR:0;");

    std::vector<uint8_t> image(10000);
    // Neighbouring bytes differ, so a lost or shifted byte shows in the comparison.
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<uint8_t>(i * 7);
    // 10000 bytes go as 4096 + 4096 + 1808, so the last block is a short one.
    sim->SetBlockSize(0x1000);
    pty.ClearCalls();
    ASSERT_TRUE(k350.UploadBlocks("RXR", image.data(), static_cast<uint32_t>(image.size()), "Sending route"));
    EXPECT_EQ(sim->Commands().back(), "RXR:2710;");
    EXPECT_EQ(sim->RouteMemory(), image);

    // A block size of 0 for a route that has bytes fails at once.
    sim->Script("RXR", k350test::Reply("BLK:0;"));
    const auto start = std::chrono::steady_clock::now();
    // With a step of 0 a sending loop would not get any further, hence the bound on the time.
    EXPECT_FALSE(k350.UploadBlocks("RXR", image.data(), 100, "Sending route"));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(5000));

    // A block left unacknowledged.
    sim->DropBlockAck(1);
    EXPECT_FALSE(k350.UploadBlocks("RXR", image.data(), static_cast<uint32_t>(image.size()), "Sending route"));
}

TEST_F(K350Protocol, APulledCollectorEndsTheUpload) {
    CK350Instrument k350;
    Connect(k350);
    sim->SetBlockSize(0x10);
    sim->PullAtBlock(0);
    std::vector<uint8_t> image(64, 1);
    EXPECT_FALSE(k350.UploadBlocks("RXR", image.data(), static_cast<uint32_t>(image.size()), "Sending route"));
    EXPECT_TRUE(sim->IsPulled());
    // A lost device closes the link, unlike the time limit in the next test, which leaves it open.
    EXPECT_FALSE(k350.GetLink().IsOpen());
}

TEST_F(K350Protocol, TheAbortSequencesFillersStopAtTheirTimeLimit) {
    // The collector stalls in the first block, so that its write times out; then it
    // acknowledges and takes every filler without ever ending the sequence.
    struct Case {
        uint32_t setLimitMs; // 0: the real limit
        int expectedMs;
    };
    for (const Case c : {Case{0, 2000}, Case{700, 700}}) {
        SCOPED_TRACE(c.expectedMs);
        Collector("K350-III");
        CK350Instrument k350;
        Connect(k350);
        // The limit belongs to the program, not to the instrument. The call returns the former
        // setting, which is put back below; until then only EXPECT is used, since a failed ASSERT
        // would leave the function with the limit changed.
        const uint32_t before = SetK350FillerLimitMs(c.setLimitMs);
        EXPECT_EQ(K350FillerLimitMs(), uint32_t(c.expectedMs));
        // One block of 256 KiB is far more than a terminal buffers, so the write has to wait for
        // the stalled collector.
        sim->SetBlockSize(0x40000);
        sim->StallAtBlock(0, 300);
        std::vector<uint8_t> image(0x80000, 1);
        const auto start = std::chrono::steady_clock::now();
        const uint32_t size = static_cast<uint32_t>(image.size());
        EXPECT_FALSE(k350.UploadBlocks("RXR", image.data(), size, "Sending route"));
        const auto elapsed = std::chrono::steady_clock::now() - start;
        SetK350FillerLimitMs(before);
        // Shows that the abort sequence was reached; the elapsed time alone could also come from
        // the write.
        EXPECT_GT(sim->FillersTaken(), 0u);
        EXPECT_GE(elapsed, std::chrono::milliseconds(c.expectedMs));
        // The 1500 ms are room for the write's own time-out, which passes before the fillers
        // begin.
        EXPECT_LT(elapsed, std::chrono::milliseconds(c.expectedMs + 1500));
        // The limit ended it, not a failure of the link.
        EXPECT_TRUE(k350.GetLink().IsOpen());
    }
    EXPECT_EQ(K350FillerLimitMs(), 2000u);
}

TEST_F(K350Protocol, ErasingWaitsForABusyCollector) {
    CK350Instrument k350;
    Connect(k350);
    sim->Script("CLR;", k350test::ThenLater("BSY;", "ACK;", 1500));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(k350.EraseInstrument());
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1400));
    const std::vector<std::string> commands = sim->Commands();
    // The busy collector is waited for and not asked a second time.
    EXPECT_EQ(CountOf(commands, "CLR;"), 1u);
    EXPECT_EQ(CountOf(commands, "CLD;"), 1u);
    // A wrong reply fails.
    sim->Script("CLD;", k350test::Reply("ERR;"));
    EXPECT_FALSE(k350.EraseInstrument());
}

TEST_F(K350Protocol, TimeOutsRestartWithEveryByte) {
    // One byte every 500 ms against the version's 1000 ms time-out.
    sim->Script("VER;", k350test::Trickled("V2.10;", 500));
    CK350Instrument k350;
    Connect(k350);
    EXPECT_EQ(k350.GetVersion(), QStringLiteral("V2.10;"));
    EXPECT_EQ(CountOf(sim->Commands(), "VER;"), 1u);
}

TEST_F(K350Protocol, AvailabilityIsProbedOnceASecond) {
    Collector("Another cable");
    CK350Instrument k350;
    EXPECT_FALSE(k350.IsAvailable());
    // From here on any call to the serial port is recorded, so an empty list proves that the
    // answers were remembered ones.
    pty.ClearCalls();
    EXPECT_FALSE(k350.IsAvailable());
    // A second object shares the answer.
    CK350Instrument other;
    EXPECT_FALSE(other.IsAvailable());
    EXPECT_TRUE(pty.Calls().empty());
    // With the probe forgotten a collector is found and left open.
    Collector("K350-IV");
    // Without this the "not available" of a moment ago would still be given.
    CK350Instrument::ResetAvailabilityProbe();
    EXPECT_TRUE(k350.IsAvailable());
    EXPECT_TRUE(k350.GetLink().IsOpen());
    EXPECT_TRUE(k350.IsAvailable());
}
