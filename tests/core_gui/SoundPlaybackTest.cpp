// Playback through a real sound server: a PulseAudio daemon with a null sink that the test
// starts in a temporary folder. Qt Multimedia connects to the sound server once per
// process, so the playing cases run in a child process of this test executable that is
// pointed at the server; the parent test starts both and checks the child's result.
#include "core/gui/PostedMessage.h"
#include "core/gui/PcmPlayback.h"
#include "core/gui/SoundMgr.h"
#include "core/gui/WavePlayer.h"

#include "support/SoundServer.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <cmath>
#include <vector>

namespace {

constexpr char kChildVariable[] = "ORVEX_SOUND_SERVER_CHILD";

bool InChild() {
    return qEnvironmentVariableIsSet(kChildVariable);
}

// Runs the event loop for the time (the audio output reports through it).
void Spin(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
}

// Receives the posted messages as a window does.
class MessageWindow : public QObject {
public:
    std::vector<uint32_t> messages;

protected:
    bool event(QEvent* e) override {
        if (e->type() == PostedMessageEvent::EventType()) {
            auto* m = static_cast<PostedMessageEvent*>(e);
            EXPECT_EQ(m->wParam(), 0u);
            EXPECT_EQ(m->lParam(), 0);
            messages.push_back(m->message());
            return true;
        }
        return QObject::event(e);
    }
};

std::vector<double> Tone(size_t count) {
    std::vector<double> values(count);
    for (size_t i = 0; i < count; ++i)
        values[i] = std::sin(double(i) * 0.2);
    return values;
}

class PlaybackChild : public ::testing::Test {
protected:
    void SetUp() override {
        if (!InChild())
            GTEST_SKIP() << "runs in the child of SoundServer.PlaysThroughARealServer";
        ASSERT_TRUE(PcmPlayback::HasAudioOutput()) << "the test server's sink is not seen";
    }
};

TEST_F(PlaybackChild, SoundMgrEndsBySingleDurationAndLoopsUntilStopped) {
    CSoundMgr manager;
    std::vector<float> samples(1600); // 200 ms at 8000 Hz
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = float(std::sin(double(i) * 0.3));
    ASSERT_TRUE(manager.Play(samples.data(), int(samples.size()), 8000, false));
    EXPECT_TRUE(manager.IsPlaying());
    Spin(400);
    EXPECT_FALSE(manager.IsPlaying());

    ASSERT_TRUE(manager.Play(samples.data(), int(samples.size()), 8000, true));
    Spin(500);
    EXPECT_TRUE(manager.IsPlaying());
    manager.Stop();
    EXPECT_FALSE(manager.IsPlaying());
    EXPECT_TRUE(manager.GetWaveImage().isEmpty());
}

TEST_F(PlaybackChild, WavePlayerTellsTheWindowWhenASinglePlaybackEnds) {
    MessageWindow window;
    WavePlayer player;
    player.SetNotifyWindow(&window);
    const std::vector<double> values = Tone(2000);
    ASSERT_TRUE(player.Load(values.data(), values.size(), 0.125)); // 8000 Hz, 250 ms
    ASSERT_EQ(player.GetDurationMs(), 250u);
    ASSERT_TRUE(player.Play());
    EXPECT_TRUE(player.IsPlaying());
    EXPECT_FALSE(player.SetSpeed(2.0f));
    EXPECT_TRUE(player.SetVolume(0.5f));
    QElapsedTimer clock;
    clock.start();
    while (window.messages.empty() && clock.elapsed() < 5000)
        Spin(10);
    ASSERT_EQ(window.messages, std::vector<uint32_t>({WM_WAVEPLAYER_DONE}));
    EXPECT_GE(clock.elapsed(), 150);
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_TRUE(player.SetSpeed(2.0f));

    // Stopped before its end: no message.
    window.messages.clear();
    ASSERT_TRUE(player.Play());
    Spin(20);
    player.Stop();
    Spin(400);
    EXPECT_TRUE(window.messages.empty());

    // A window that is gone gets nothing, and nothing breaks.
    {
        MessageWindow gone;
        player.SetNotifyWindow(&gone);
    }
    ASSERT_TRUE(player.Play());
    Spin(400);
}

TEST_F(PlaybackChild, WavePlayerLoopsWithoutEndMessages) {
    MessageWindow window;
    WavePlayer player;
    player.SetNotifyWindow(&window);
    const std::vector<double> values = Tone(1600);
    ASSERT_TRUE(player.Load(values.data(), values.size(), 0.125)); // 200 ms
    player.SetLoop(true);
    ASSERT_TRUE(player.Play());
    Spin(500); // two and a half durations
    EXPECT_TRUE(player.IsPlaying());
    EXPECT_LT(player.GetPositionMs(), player.GetDurationMs());
    player.Stop();
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_EQ(player.GetPositionMs(), 0u);
    Spin(100);
    EXPECT_TRUE(window.messages.empty());
}

TEST(SoundServer, PlaysThroughARealServer) {
    if (InChild())
        GTEST_SKIP() << "the child runs the playing cases only";
    const testsupport::SoundServerChild child =
        testsupport::RunAgainstSoundServer(kChildVariable, QStringLiteral("PlaybackChild.*"));
    if (child.serverMissing)
        GTEST_SKIP() << "pulseaudio is not installed";
    ASSERT_TRUE(child.finished) << child.output.toStdString();
    EXPECT_EQ(child.exitCode, 0) << child.output.toStdString();
    EXPECT_TRUE(child.output.contains("[  PASSED  ] 3 tests")) << child.output.toStdString();
}

} // namespace
