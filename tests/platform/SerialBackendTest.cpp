// The serial back-ends: the libftdi one over stand-in libraries that the build makes, and the
// pseudo-terminal one that the collector tests use.
#include "platform/FtdiSerialBackend.h"
#include "platform/PtySerialBackend.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace platform;

namespace {

using StubScript = int (*)(const char*, const unsigned char*, int, char*, int);

// Loads the scripted stand-in as the back-end's library and gives access to its script.
class FtdiStub : public ::testing::Test {
protected:
    void SetUp() override {
        SetFtdiLibraryForTesting(ORVEX_FTDI_STUB);
        ASSERT_TRUE(backend.Load());
        m_module = dlopen(ORVEX_FTDI_STUB, RTLD_NOW | RTLD_NOLOAD);
        ASSERT_NE(m_module, nullptr);
        m_script = reinterpret_cast<StubScript>(dlsym(m_module, "orvex_ftdi_stub"));
        ASSERT_NE(m_script, nullptr);
        Script("reset");
    }
    void TearDown() override {
        if (m_module)
            dlclose(m_module);
        SetFtdiLibraryForTesting({});
    }
    void Script(const std::string& command, const std::string& data = {}) {
        ASSERT_EQ(m_script(command.c_str(), reinterpret_cast<const unsigned char*>(data.data()),
                           static_cast<int>(data.size()), nullptr, 0),
                  0);
    }
    std::string Calls() {
        std::vector<char> out(1 << 16);
        m_script("calls", nullptr, 0, out.data(), static_cast<int>(out.size()));
        return out.data();
    }
    std::unique_ptr<ISerialDevice> OpenK350() {
        Script("device Other Cable");
        Script("device K350");
        std::unique_ptr<ISerialDevice> device;
        EXPECT_EQ(backend.OpenByDescription("K350", device), kSerialOk);
        return device;
    }

    FtdiSerialBackend backend;
    void* m_module = nullptr;
    StubScript m_script = nullptr;
};

} // namespace

TEST_F(FtdiStub, OpensTheDeviceWhoseProductMatchesNotTheFirst) {
    std::unique_ptr<ISerialDevice> device = OpenK350();
    ASSERT_TRUE(device);
    const std::string calls = Calls();
    EXPECT_NE(calls.find("ftdi_usb_find_all 0 0\n"), std::string::npos) << calls;
    EXPECT_NE(calls.find("ftdi_usb_open_dev K350\n"), std::string::npos) << calls;
    EXPECT_EQ(calls.find("ftdi_usb_open_dev Other"), std::string::npos) << calls;

    std::unique_ptr<ISerialDevice> none;
    EXPECT_EQ(backend.OpenByDescription("K36", none), kSerialDeviceNotFound);
    EXPECT_FALSE(none);
    Script("fail ftdi_usb_open_dev");
    EXPECT_EQ(backend.OpenByDescription("K350", none), kSerialDeviceNotOpened);
    EXPECT_EQ(device->Close(), kSerialOk);
}

TEST_F(FtdiStub, LineSettingsReachTheLibrary) {
    std::unique_ptr<ISerialDevice> device = OpenK350();
    ASSERT_TRUE(device);
    EXPECT_EQ(device->SetLatencyTimer(2), kSerialOk);
    EXPECT_EQ(device->SetDataCharacteristics(kSerialBits8, kSerialStopBits1, kSerialParityNone), kSerialOk);
    EXPECT_EQ(device->SetBaudRate(115200), kSerialOk);
    EXPECT_EQ(device->SetBaudRate(0), kSerialInvalidParameter);
    EXPECT_EQ(device->SetDataCharacteristics(9, 0, 0), kSerialInvalidParameter);
    EXPECT_EQ(device->Purge(kSerialPurgeRx | kSerialPurgeTx), kSerialOk);
    EXPECT_EQ(device->ResetDevice(), kSerialOk);
    const std::string calls = Calls();
    for (const char* expected : {"ftdi_set_latency_timer 2\n", "ftdi_set_line_property 8 0 0\n",
                                 "ftdi_set_baudrate 115200\n", "ftdi_tcioflush\n", "ftdi_usb_reset\n"})
        EXPECT_NE(calls.find(expected), std::string::npos) << expected << " in " << calls;
}

TEST_F(FtdiStub, ReadGathersPiecesUntilTheCountOrTheTimeOut) {
    std::unique_ptr<ISerialDevice> device = OpenK350();
    ASSERT_TRUE(device);
    ASSERT_EQ(device->SetTimeouts(300, 300), kSerialOk);

    std::string hundred;
    for (int i = 0; i < 100; ++i)
        hundred += static_cast<char>('a' + i % 26);
    Script("feed 7", hundred);
    std::vector<unsigned char> buffer(200);
    uint32_t received = 0;
    EXPECT_EQ(device->Read(buffer.data(), 100, received), kSerialOk);
    EXPECT_EQ(received, 100u);
    EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + 100), hundred);
    const std::string calls = Calls();
    size_t pieces = 0;
    for (size_t at = calls.find("ftdi_read_data 7\n"); at != std::string::npos;
         at = calls.find("ftdi_read_data 7\n", at + 1))
        ++pieces;
    EXPECT_EQ(pieces, 14u) << calls; // 14 pieces of 7 and one of 2
    EXPECT_NE(calls.find("ftdi_read_data 2\n"), std::string::npos);

    // 30 bytes, then nothing: the read waits out its time-out and gives the 30.
    Script("feed 7", hundred.substr(0, 30));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(device->Read(buffer.data(), 100, received), kSerialOk);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(received, 30u);
    EXPECT_GE(waited, std::chrono::milliseconds(290));
}

TEST_F(FtdiStub, AFailingWriteIsAnIoError) {
    std::unique_ptr<ISerialDevice> device = OpenK350();
    ASSERT_TRUE(device);
    uint32_t written = 0;
    EXPECT_EQ(device->Write("COM;", 4, written), kSerialOk);
    EXPECT_EQ(written, 4u);
    Script("fail ftdi_write_data");
    EXPECT_EQ(device->Write("COM;", 4, written), kSerialIoError);
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(device->Close(), kSerialOk);
    EXPECT_NE(Calls().find("ftdi_usb_close\n"), std::string::npos);
}

TEST(FtdiLibrary, OneLackingAFunctionIsReleasedAndCountsAsAbsent) {
    FtdiSerialBackend backend;
    SetFtdiLibraryForTesting(ORVEX_FTDI_STUB_PARTIAL);
    EXPECT_FALSE(backend.Load());
    EXPECT_FALSE(backend.IsLoaded());
    // Released again: the process no longer holds it.
    EXPECT_EQ(dlopen(ORVEX_FTDI_STUB_PARTIAL, RTLD_NOW | RTLD_NOLOAD), nullptr);
    std::unique_ptr<ISerialDevice> device;
    EXPECT_EQ(backend.OpenByDescription("K350", device), kSerialDeviceNotFound);

    // A missing file likewise; the next load tries again and finds the full one.
    SetFtdiLibraryForTesting("/nonexistent/libftdi1.so.2");
    EXPECT_FALSE(backend.Load());
    SetFtdiLibraryForTesting(ORVEX_FTDI_STUB);
    EXPECT_TRUE(backend.Load());
    EXPECT_TRUE(backend.IsLoaded());
    SetFtdiLibraryForTesting({});
}

TEST(SerialBackendChoice, TheSetBackendIsUsedUntilRestored) {
    PtySerialBackend pty;
    ISerialBackend* before = SetSerialBackend(&pty);
    EXPECT_EQ(before, nullptr);
    EXPECT_EQ(&GetSerialBackend(), &pty);
    EXPECT_EQ(SetSerialBackend(nullptr), &pty);
    EXPECT_EQ(&GetSerialBackend(), &GetFtdiSerialBackend());
}

TEST(PtySerial, BytesPassBothWaysAndEveryCallIsRecorded) {
    PtySerialBackend pty;
    const int master = pty.AddDevice("K350");
    ASSERT_GE(master, 0);
    std::unique_ptr<ISerialDevice> device;
    std::unique_ptr<ISerialDevice> none;
    EXPECT_EQ(pty.OpenByDescription("K36", none), kSerialDeviceNotFound);
    ASSERT_EQ(pty.OpenByDescription("K350", device), kSerialOk);
    EXPECT_EQ(device->SetTimeouts(200, 200), kSerialOk);
    EXPECT_EQ(device->SetBaudRate(115200), kSerialOk);

    uint32_t written = 0;
    // Bytes a terminal would translate or act on pass unchanged: the line is raw.
    const std::string command("VER;\r\n\x03\x11\0", 9);
    EXPECT_EQ(device->Write(command.data(), 9, written), kSerialOk);
    EXPECT_EQ(written, 9u);
    char got[16] = {};
    size_t have = 0;
    while (have < 9) {
        const ssize_t n = ::read(master, got + have, sizeof got - have);
        ASSERT_GT(n, 0);
        have += static_cast<size_t>(n);
    }
    EXPECT_EQ(std::string(got, 9), command);

    ASSERT_EQ(::write(master, "V2.10;", 6), 6);
    char reply[32] = {};
    uint32_t received = 0;
    EXPECT_EQ(device->Read(reply, 6, received), kSerialOk);
    EXPECT_EQ(std::string(reply, received), "V2.10;");
    // Nothing to read: the time-out ends the read with none.
    EXPECT_EQ(device->Read(reply, 6, received), kSerialOk);
    EXPECT_EQ(received, 0u);

    EXPECT_EQ(pty.Calls(), (std::vector<std::string>{"Open K36", "Open K350", "SetTimeouts 200 200",
                                                     "SetBaudRate 115200", "Write 9", "Read 6", "Read 6"}));
    EXPECT_EQ(device->Close(), kSerialOk);
}

TEST(PtySerial, APulledDeviceFailsTheNextRead) {
    PtySerialBackend pty;
    ASSERT_GE(pty.AddDevice("K350"), 0);
    std::unique_ptr<ISerialDevice> device;
    ASSERT_EQ(pty.OpenByDescription("K350", device), kSerialOk);
    device->SetTimeouts(2000, 2000);
    // A read already waiting sees the cable go too.
    std::thread puller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        pty.RemoveDevice("K350");
    });
    char buffer[8];
    uint32_t received = 0;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(device->Read(buffer, sizeof buffer, received), kSerialIoError);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
    puller.join();
    EXPECT_EQ(device->Read(buffer, sizeof buffer, received), kSerialIoError);
    std::unique_ptr<ISerialDevice> again;
    EXPECT_EQ(pty.OpenByDescription("K350", again), kSerialDeviceNotFound);
}
