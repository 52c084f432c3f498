// The wav player playing through a real sound server: a PulseAudio daemon with a null sink.
// The playing cases run in a child process of this executable pointed at the server.
#include "GuiArtefacts.h"
#include "WavPlayerSupport.h"
#include "core/gui/PcmPlayback.h"
#include "support/SoundServer.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using namespace wavtest;

constexpr char kChildVariable[] = "ORVEX_WAV_PLAYER_CHILD";

bool InChild() {
    return qEnvironmentVariableIsSet(kChildVariable);
}

void Wait(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
}

class WavPlayerPlaying : public WavPlayerTest {
protected:
    void SetUp() override {
        if (!InChild())
            GTEST_SKIP() << "runs in the child of WavPlayerSoundServer.PlaysThroughARealServer";
        ASSERT_TRUE(PcmPlayback::HasAudioOutput()) << "the test server's sink is not seen";
        WavPlayerTest::SetUp();
    }
    static uint32_t ShownPosition(WavPlayerDlg* dlg) {
        const QString text = Item<QLabel>(dlg, WavPlayerDlg::IDC_POSITION)->text();
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("^Position: (\\d+) ms / 2000 ms$")).match(text);
        EXPECT_TRUE(m.hasMatch()) << text.toStdString();
        return m.captured(1).toUInt();
    }
};

TEST_F(WavPlayerPlaying, PlaysWithTheMarkerAndEnds) {
    auto dlg = Open(m_sineCell, m_sineId);
    QTest::mouseClick(PlayButton(dlg.get()), Qt::LeftButton);
    ASSERT_TRUE(dlg->Player().IsPlaying());
    EXPECT_EQ(PlayButton(dlg.get())->IconId(), 820);
    EXPECT_EQ(PlayButton(dlg.get())->text(), QStringLiteral("Stop"));
    Wait(600);
    dlg->UpdatePosition();
    const uint32_t a = ShownPosition(dlg.get());
    EXPECT_GT(a, 0u);
    // Sample a / 1 ms of 2000 at its column of the picture's width.
    const int width = dlg->Preview()->width();
    EXPECT_EQ(dlg->Preview()->marker, int(std::min<uint32_t>(a, 1999) * width / 2000));
    // A repaint only when the marker's column changes.
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
        const int painted = dlg->Preview()->PaintCount();
        const int marker = dlg->Preview()->marker;
        dlg->UpdatePosition();
        QApplication::processEvents();
        EXPECT_EQ(dlg->Preview()->PaintCount() == painted, dlg->Preview()->marker == marker);
    }
    GrabAndSave(dlg.get(), QStringLiteral("wav-player.png"));
    // The end message (the server's clock may run behind the wall clock).
    QElapsedTimer clock;
    clock.start();
    while ((dlg->Player().IsPlaying() || PlayButton(dlg.get())->IconId() != 819) && clock.elapsed() < 15000)
        Wait(50);
    EXPECT_FALSE(dlg->Player().IsPlaying());
    EXPECT_EQ(PlayButton(dlg.get())->IconId(), 819);
    EXPECT_EQ(dlg->Preview()->marker, width);
}

TEST_F(WavPlayerPlaying, RepeatLoopsAndChangesRestart) {
    auto dlg = Open(m_sineCell, m_sineId);
    ClickIndicator(Item<QCheckBox>(dlg.get(), WavPlayerDlg::IDC_REPEAT));
    QTest::mouseClick(PlayButton(dlg.get()), Qt::LeftButton);
    // The shown position comes back to the start, and no end message comes.
    QElapsedTimer clock;
    clock.start();
    uint32_t previous = 0;
    bool wrapped = false;
    while (!wrapped && clock.elapsed() < 10000) {
        Wait(40);
        dlg->UpdatePosition();
        const uint32_t now = ShownPosition(dlg.get());
        wrapped = now < previous;
        previous = now;
    }
    EXPECT_TRUE(wrapped);
    Wait(300);
    ASSERT_TRUE(dlg->Player().IsPlaying());
    EXPECT_EQ(PlayButton(dlg.get())->IconId(), 820);
    // A repeat change while playing restarts the sound.
    Wait(500);
    ClickIndicator(Item<QCheckBox>(dlg.get(), WavPlayerDlg::IDC_REPEAT));
    EXPECT_TRUE(dlg->Player().IsPlaying());
    EXPECT_LT(dlg->Player().GetPositionMs(), 300u);
    // A speed change while playing stops and restarts it.
    Wait(500);
    QTest::mouseClick(Spin(dlg.get())->up, Qt::LeftButton);
    EXPECT_TRUE(dlg->Player().IsPlaying());
    EXPECT_EQ(dlg->Player().GetSpeed(), 2.0f);
    EXPECT_LT(dlg->Player().GetPositionMs(), 300u);
    // Closing while playing stops the sound.
    dlg->DestroyWindow();
    EXPECT_FALSE(dlg->Player().IsPlaying());
}

TEST(WavPlayerSoundServer, PlaysThroughARealServer) {
    if (InChild())
        GTEST_SKIP() << "the child runs the playing cases only";
    const testsupport::SoundServerChild child =
        testsupport::RunAgainstSoundServer(kChildVariable, QStringLiteral("WavPlayerPlaying.*"));
    if (child.serverMissing)
        GTEST_SKIP() << "pulseaudio is not installed";
    ASSERT_TRUE(child.finished) << child.output.toStdString();
    EXPECT_EQ(child.exitCode, 0) << child.output.toStdString();
    EXPECT_TRUE(child.output.contains("[  PASSED  ] 2 tests")) << child.output.toStdString();
}

} // namespace
