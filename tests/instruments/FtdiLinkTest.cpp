// The collector link over the serial back-ends: line set-up, pieces, failures and its log.
#include "instruments/k350/Ftdi.h"
#include "instruments/k350/K350Pause.h"

#include "core/TickSource.h"
#include "platform/FtdiSerialBackend.h"
#include "platform/PtySerialBackend.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace {

// A constant tick makes the start of a log line predictable, so the log test can compare whole
// lines such as "4242 - K350: FT_Close OK" for equality.
uint64_t FixedTick() {
    return 4242;
}
void NoPause(uint32_t) {}

// Keeps the calls that start with prefix and drops the others: rfind with position 0 can match
// only at the start, and a result other than 0 marks the call for removal. With "Write", the list
// "Purge 3", "Write 0" comes back as "Write 0".
std::vector<std::string> Without(std::vector<std::string> calls, const std::string& prefix) {
    calls.erase(std::remove_if(calls.begin(), calls.end(), [&](const std::string& c) { return c.rfind(prefix, 0) != 0; }),
                calls.end());
    return calls;
}

// A pseudo-terminal device "K350" in place of the USB library, with the pauses skipped and a
// reader that drains what the link writes.
class PtyLink : public ::testing::Test {
protected:
    void SetUp() override {
        // The descriptor of the device's end: the tests write to it what the link shall read, and
        // the drain thread reads from it what the link wrote.
        master = pty.AddDevice("K350");
        ASSERT_GE(master, 0);
        platform::SetSerialBackend(&pty);
        SetK350PauseFunction(NoPause);
    }
    void TearDown() override {
        // Comes first because the thread works on master. A std::thread that is still joinable
        // when the fixture is destroyed would end the program.
        StopDraining();
        platform::SetSerialBackend(nullptr);
        SetK350PauseFunction(nullptr);
        // Only the log test sets a tick source, but taking it back here also covers a test that
        // leaves early at a failed ASSERT.
        SetTickSource(nullptr);
    }
    // A pseudo-terminal buffers a limited number of bytes, so a large write could wait forever if
    // nobody read the other end. The bytes themselves are thrown away.
    void StartDraining() {
        m_drain = std::thread([this] {
            char buffer[4096];
            while (!m_stop) {
                pollfd p{master, POLLIN, 0};
                // The wait ends after 20 ms even without data, so the loop gets back to m_stop and
                // the join in StopDraining does not hang.
                if (::poll(&p, 1, 20) > 0 && ::read(master, buffer, sizeof buffer) > 0)
                    continue;
            }
        });
    }
    // Does nothing but set the flag when no thread was started. The flag is not cleared again, so
    // a later StartDraining in the same test would end at once.
    void StopDraining() {
        m_stop = true;
        if (m_drain.joinable())
            m_drain.join();
    }

    platform::PtySerialBackend pty;
    int master = -1;

private:
    std::thread m_drain;
    std::atomic<bool> m_stop{false};
};

} // namespace

TEST_F(PtyLink, SendWritesPiecesOfAtMost3968Bytes) {
    StartDraining();
    FTDI link;
    ASSERT_TRUE(link.OpenByDescription("K350", 115200));
    // The open has recorded its own calls; they must not count towards the send.
    pty.ClearCalls();
    std::vector<uint8_t> data(10000, 0x5A);
    EXPECT_TRUE(link.Send(data.data(), static_cast<uint32_t>(data.size())));
    // 10000 bytes make two full pieces, 2 * 3968 = 7936, and a rest of 2064.
    EXPECT_EQ(Without(pty.Calls(), "Write"), (std::vector<std::string>{"Write 3968", "Write 3968", "Write 2064"}));
    // Even an empty send makes one call.
    pty.ClearCalls();
    EXPECT_TRUE(link.Send(data.data(), 0));
    EXPECT_EQ(pty.Calls(), (std::vector<std::string>{"Write 0"}));
}

TEST_F(PtyLink, OpenSetsTheLineAndBaudRateZeroLeavesIt) {
    FTDI link;
    ASSERT_TRUE(link.OpenByDescription("K350", 115200));
    // Comparing the whole list fixes the order of the set-up too, with the purge last.
    EXPECT_EQ(pty.Calls(), (std::vector<std::string>{"Open K350", "SetTimeouts 100 100", "SetLatencyTimer 2",
                                                     "SetDataCharacteristics 8 0 0", "SetBaudRate 115200",
                                                     "Purge 3"}));
    pty.ClearCalls();
    ASSERT_TRUE(link.OpenByDescription("K350", 0));
    // Opening an open link closes it first. With baud rate 0 both the data characteristics and the
    // baud rate are left out, while time-outs, latency and purge stay.
    EXPECT_EQ(pty.Calls(), (std::vector<std::string>{"Close", "Open K350", "SetTimeouts 100 100",
                                                     "SetLatencyTimer 2", "Purge 3"}));
    // The failed open has still given up the connection of the open before it.
    EXPECT_FALSE(link.OpenByDescription(nullptr, 0));
    EXPECT_FALSE(link.IsOpen());
}

TEST_F(PtyLink, ReadWithNothingToReadIsTrueWithNoBytes) {
    FTDI link;
    ASSERT_TRUE(link.OpenByDescription("K350", 115200));
    uint8_t buffer[16];
    // Starts at a wrong count to show that Read itself sets it to 0.
    uint32_t received = 99;
    EXPECT_TRUE(link.Read(buffer, sizeof buffer, received));
    EXPECT_EQ(received, 0u);
    ASSERT_EQ(::write(master, "ACK;", 4), 4);
    EXPECT_TRUE(link.Read(buffer, 4, received));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), received), "ACK;");
}

TEST_F(PtyLink, APulledDeviceFailsTheReadAndClosesTheLink) {
    FTDI link;
    link.SetLogEnabled(1);
    ASSERT_TRUE(link.OpenByDescription("K350", 115200));
    pty.RemoveDevice("K350");
    uint8_t buffer[16];
    uint32_t received = 0;
    EXPECT_FALSE(link.Read(buffer, sizeof buffer, received));
    EXPECT_FALSE(link.IsOpen());
    // The close that follows the failed read went OK but does not overwrite the read's error.
    EXPECT_EQ(link.GetStatus(), platform::kSerialIoError);
    const QStringList log = link.GetLogLines();
    // The two lines are looked up from the end, so lines logged by the open do not matter.
    ASSERT_GE(log.size(), 2);
    EXPECT_TRUE(log[log.size() - 2].endsWith("K350: FTDI::Read ERROR (4)")) << log.join('\n').toStdString();
    EXPECT_TRUE(log.last().endsWith("K350: FT_Close OK"));
    // The failure also shows on open: no such device.
    EXPECT_FALSE(link.OpenByDescription("K350", 115200));
    EXPECT_TRUE(link.GetLogLines().last().endsWith("K350: ERROR FT_OpenEx (2)"));
}

TEST_F(PtyLink, LogLinesCarryTheTickAndTheBytesInHex) {
    SetTickSource(FixedTick);
    StartDraining();
    FTDI link;
    ASSERT_TRUE(link.OpenByDescription("K350", 115200));
    EXPECT_TRUE(link.GetLogLines().isEmpty()); // off by default
    link.SetLogEnabled(1);
    // Close with nothing open logs nothing.
    FTDI idle;
    idle.SetLogEnabled(1);
    EXPECT_TRUE(idle.Close());
    EXPECT_TRUE(idle.GetLogLines().isEmpty());

    const uint8_t command[] = {'C', 'O', 'M', ';', 0x00, 0xFF};
    ASSERT_TRUE(link.Send(command, sizeof command));
    ASSERT_TRUE(link.SendCommand(command, 4));
    // The zero byte does not end the dump: C, O, M, ; are 43 4F 4D 3B, followed by 00 and FF.
    // SendCommand logs its result only, without the bytes.
    EXPECT_EQ(link.GetLogLines(), (QStringList{"4242 - Write Byte Array size 6 -- 434F4D3B00FF",
                                               "4242 - K350: FTDI::Send OK (6 bytes) ",
                                               "4242 - K350: FTDI::SendCommand OK "}));
    link.ClearLog();
    EXPECT_TRUE(link.Close());
    EXPECT_EQ(link.GetLogLines(), QStringList{"4242 - K350: FT_Close OK"});
}

TEST(FtdiLinkLibrary, WithoutTheLibraryNothingOpens) {
    platform::SetFtdiLibraryForTesting("/nonexistent/libftdi1.so.2");
    {
        // The block destroys this link before the library path changes, so the second half starts
        // with a new one.
        FTDI link;
        link.SetLogEnabled(1);
        EXPECT_FALSE(FTDI::IsDriverLoaded());
        EXPECT_FALSE(link.OpenByDescription("K350", 115200));
        ASSERT_EQ(link.GetLogLines().size(), 1);
        EXPECT_TRUE(link.GetLogLines()[0].endsWith(" - FTDI::Open no DLL Loaded"));
    }
    // The next link finds a library that is there by then.
    platform::SetFtdiLibraryForTesting(ORVEX_FTDI_STUB);
    {
        FTDI link;
        EXPECT_TRUE(FTDI::IsDriverLoaded());
        EXPECT_FALSE(link.OpenByDescription("K350", 115200)); // the stand-in has no device yet
    }
    // Takes the test path back, so that it does not reach tests that run later in the same
    // process.
    platform::SetFtdiLibraryForTesting({});
}
