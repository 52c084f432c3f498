// The wav player driven through its controls on a real database: time records and recorder
// records, the speed steps, the remembered settings and the block decoding. Nothing here
// plays; the playing cases run in WavPlayerPlaybackTest's child process.
#include "tools/gui/WavPlayerDlg.h"

#include "GuiArtefacts.h"
#include "WavPlayerSupport.h"
#include "core/gui/PcmPlayback.h"
#include "support/ModalDriver.h"
#include "support/ScopedFileSizeLimit.h"
#include "tools/RecorderSamples.h"
#include "tools/gui/IconButtons.h"
#include "tools/gui/TimePreview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using namespace wavtest;

// The fixture forgets remembered settings before each test, so this dialog shows its own defaults.
// The spin position is the index into the speed list: 1x stands at index 3. The record holds 2000
// samples 1 ms apart, hence 2000 for the sample count and for the length in ms.
TEST_F(WavPlayerTest, ATimeRecordOpensWithItsDefaults) {
    auto dlg = Open(m_sineCell, m_sineId);
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Play"));
    auto* speed = Item<QComboBox>(dlg.get(), WavPlayerDlg::IDC_SPEED);
    QStringList texts;
    for (int i = 0; i < speed->count(); ++i)
        texts << speed->itemText(i);
    EXPECT_EQ(texts, QStringList({"0.1x", "0.25x", "0.5x", "1x", "2x", "5x", "10x"}));
    EXPECT_EQ(speed->currentText(), QStringLiteral("1x"));
    EXPECT_EQ(Spin(dlg.get())->GetPos(), 3);
    EXPECT_EQ(Item<QLabel>(dlg.get(), WavPlayerDlg::IDC_VOLUME_TEXT)->text(), QStringLiteral("80%"));
    EXPECT_EQ(Item<QLabel>(dlg.get(), WavPlayerDlg::IDC_POSITION)->text(), QStringLiteral("2000 ms"));
    EXPECT_EQ(dlg->TimerPeriodMs(), 25);
    EXPECT_EQ(dlg->Preview()->SampleCount(), 2000);
    EXPECT_EQ(dlg->Player().GetLengthMs(), 2000u);
    EXPECT_EQ(PlayButton(dlg.get())->IconId(), 819);
    EXPECT_EQ(PlayButton(dlg.get())->text(), QStringLiteral("Play"));
    EXPECT_EQ(Item<QCheckBox>(dlg.get(), WavPlayerDlg::IDC_REPEAT)->text(), QStringLiteral("Repeat"));
    EXPECT_TRUE(boxes.empty());
    // Only the picture follows the dialog's width.
    const int previewWidth = dlg->Preview()->width();
    // Both geometries are taken before the resize, so the later checks measure the change and do
    // not rest on a fixed pixel size that a style or font could alter.
    const QRect volume = Item<QSlider>(dlg.get(), WavPlayerDlg::IDC_VOLUME)->geometry();
    dlg->resize(dlg->width() + 100, dlg->height());
    QApplication::processEvents();
    EXPECT_EQ(dlg->Preview()->width(), previewWidth + 100);
    EXPECT_EQ(Item<QSlider>(dlg.get(), WavPlayerDlg::IDC_VOLUME)->geometry(), volume);
    GrabAndSave(dlg.get(), QStringLiteral("wav-player-stopped.png"));
}

// The spin starts at 3 (1x). Three clicks up reach the last index 6 (10x), the fourth wraps to 0
// (0.1x), and one click down from 0 wraps back to 6.
TEST_F(WavPlayerTest, TheSpinWrapsBothWays) {
    auto dlg = Open(m_sineCell, m_sineId);
    auto* speed = Item<QComboBox>(dlg.get(), WavPlayerDlg::IDC_SPEED);
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(Spin(dlg.get())->up, Qt::LeftButton);
    EXPECT_EQ(speed->currentText(), QStringLiteral("10x"));
    QTest::mouseClick(Spin(dlg.get())->up, Qt::LeftButton);
    EXPECT_EQ(speed->currentText(), QStringLiteral("0.1x"));
    EXPECT_EQ(Spin(dlg.get())->GetPos(), 0);
    EXPECT_EQ(dlg->Player().GetSpeed(), 0.1f);
    // At 10x the 2000 source samples shrink to 2000 / 10 = 200, which shows that the wrapped step
    // reaches the player and not just the combo box.
    QTest::mouseClick(Spin(dlg.get())->down, Qt::LeftButton);
    EXPECT_EQ(speed->currentText(), QStringLiteral("10x"));
    EXPECT_EQ(Spin(dlg.get())->GetPos(), 6);
    // The sound is the source at ten times the speed.
    EXPECT_EQ(dlg->Player().GetSamples().size(), 200u);
    EXPECT_TRUE(boxes.empty());
}

// Three dialogs follow one another in one process: the first changes the settings, the second
// finds them again and leaves the speed unselected, the third shows what comes of that. The inner
// scopes end each dialog before the next one opens.
TEST_F(WavPlayerTest, ClosingRemembersRepeatVolumeAndSpeed) {
    {
        auto dlg = Open(m_sineCell, m_sineId);
        ClickIndicator(Item<QCheckBox>(dlg.get(), WavPlayerDlg::IDC_REPEAT));
        Item<QSlider>(dlg.get(), WavPlayerDlg::IDC_VOLUME)->setValue(50);
        EXPECT_EQ(Item<QLabel>(dlg.get(), WavPlayerDlg::IDC_VOLUME_TEXT)->text(), QStringLiteral("50%"));
        QTest::mouseClick(Spin(dlg.get())->up, Qt::LeftButton);
        // Closed explicitly, because the settings are expected to be remembered on closing. The 2x
        // expected below is one step up from the default 1x.
        dlg->DestroyWindow();
    }
    {
        auto dlg = Open(m_sineCell, m_sineId);
        EXPECT_TRUE(Item<QCheckBox>(dlg.get(), WavPlayerDlg::IDC_REPEAT)->isChecked());
        EXPECT_EQ(Item<QSlider>(dlg.get(), WavPlayerDlg::IDC_VOLUME)->value(), 50);
        EXPECT_EQ(Item<QLabel>(dlg.get(), WavPlayerDlg::IDC_VOLUME_TEXT)->text(), QStringLiteral("50%"));
        EXPECT_EQ(Item<QComboBox>(dlg.get(), WavPlayerDlg::IDC_SPEED)->currentText(), QStringLiteral("2x"));
        // Index -1 leaves the combo box with no speed selected. Closing in this state must not
        // carry -1 into the next opening, which is expected to show index 0, 0.1x.
        Item<QComboBox>(dlg.get(), WavPlayerDlg::IDC_SPEED)->setCurrentIndex(-1);
        dlg->DestroyWindow();
    }
    auto dlg = Open(m_sineCell, m_sineId);
    EXPECT_EQ(Item<QComboBox>(dlg.get(), WavPlayerDlg::IDC_SPEED)->currentText(), QStringLiteral("0.1x"));
}

// The flat record holds 1.5 in all its samples. The message already comes while the dialog opens,
// before Play is clicked; Play then has nothing to start, so the button keeps the icon it has when
// stopped (819).
TEST_F(WavPlayerTest, ConstantValuesGiveNoSound) {
    auto dlg = Open(m_flatCell, m_flatId);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("Changing the speed failed (invalid format or speed)."));
    QTest::mouseClick(PlayButton(dlg.get()), Qt::LeftButton);
    EXPECT_FALSE(dlg->Player().IsPlaying());
    EXPECT_EQ(PlayButton(dlg.get())->IconId(), 819);
}

// Without an audio output Play says why, once for each opening of the player; later plays
// of the same window say nothing more, and nothing plays.
TEST_F(WavPlayerTest, PlayWithoutAnAudioOutputTellsTheUserOncePerWindow) {
    // The refusal can be seen just on a machine without an audio output, so the test skips itself
    // elsewhere.
    if (PcmPlayback::HasAudioOutput())
        GTEST_SKIP() << "an audio output answers here";
    bool iconDrawn = false;
    QWidget* owner = nullptr;
    // Clicks Play and answers OK if a message box comes up. The second callback runs while the box
    // is still open, the one time its owner and its drawn icon can be looked at; both results go
    // out through the captured variables.
    const auto play = [&](WavPlayerDlg* dlg) {
        return modaltest::AnswerBoxDuring(
            [&] { QTest::mouseClick(PlayButton(dlg), Qt::LeftButton); }, QMessageBox::Ok,
            [&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                owner = box->parentWidget();
                iconDrawn =
                    modaltest::IconIsDrawn(box, GrabAndSave(box, QStringLiteral("wav-player-no-output.png")));
            });
    };
    // Two openings tell "once per window" from "once per process": the second dialog has to show
    // the warning again.
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        auto dlg = Open(m_sineCell, m_sineId);
        // Cleared for each opening, since the callback writes them just when a box appears; values
        // left from the first opening would otherwise pass the checks of the second.
        owner = nullptr;
        iconDrawn = false;
        const modaltest::BoxSeen first = play(dlg.get());
        ASSERT_TRUE(first.shown);
        EXPECT_EQ(first.text, QStringLiteral("The sound cannot be played: no audio output device."));
        EXPECT_EQ(first.caption, QStringLiteral("Warning"));
        EXPECT_EQ(first.icon, QMessageBox::Warning);
        EXPECT_TRUE(iconDrawn);
        EXPECT_EQ(owner, dlg.get());
        EXPECT_FALSE(dlg->Player().IsPlaying());
        EXPECT_EQ(PlayButton(dlg.get())->IconId(), 819);
        // Once more, then in a loop: Repeat clicked as the user does.
        auto* repeat = Item<QCheckBox>(dlg.get(), WavPlayerDlg::IDC_REPEAT);
        // The first pass plays without Repeat, the second with it. The state is compared before
        // clicking, so the loop works whichever way Repeat stands on entry.
        for (bool loop : {false, true}) {
            if (repeat->isChecked() != loop)
                ClickIndicator(repeat);
            ASSERT_EQ(repeat->isChecked(), loop);
            EXPECT_FALSE(play(dlg.get()).shown) << "repeat " << loop;
            EXPECT_EQ(PlayButton(dlg.get())->IconId(), 819);
        }
        // The loop ends with Repeat on; it is clicked off again, so the picture below shows the
        // window as it was before the loop.
        if (repeat->isChecked())
            ClickIndicator(repeat);
        // The warning is a real message box, answered by the modal driver. It does not go through
        // the tool message hook, so nothing may have been collected here.
        EXPECT_TRUE(boxes.empty());
        GrabAndSave(dlg.get(), QStringLiteral("wav-player-after-refused-play.png"));
    }
}

// One click down from 1x gives 0.5x, so the 2000 source samples become 4000 in the file. The rate
// stays at 1000: the speed is carried by the number of samples and not by the rate in the header.
TEST_F(WavPlayerTest, SavingWritesTheSoundAtTheChosenSpeed) {
    auto dlg = Open(m_sineCell, m_sineId);
    QTest::mouseClick(Spin(dlg.get())->down, Qt::LeftButton); // 0.5x
    const QString path = m_folder.file(QStringLiteral("sound.wav"));
    SaveAs(dlg.get(), path);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("Action Done\n") + path);
    EXPECT_EQ(boxes[0].caption, QStringLiteral("Info"));
    const WavInfo wav = ReadWav(path);
    EXPECT_EQ(wav.rate, 1000u);
    EXPECT_EQ(wav.samples, 4000u);

    // The success message is dropped, so that the count of 1 below belongs to the failing save
    // alone.
    boxes.clear();
    {
        // A file that cannot be written (the tests may run as root, whom no folder stops).
        const testsupport::ScopedFileSizeLimit full(16);
        // The limit holds for this save alone. It is lifted at the end of the scope, before the
        // checks, whose own output could otherwise run into it.
        SaveAs(dlg.get(), m_folder.file(QStringLiteral("full.wav")));
    }
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("Action Failed!")) << boxes[0].text.toStdString();
    EXPECT_EQ(boxes[0].caption, QStringLiteral("Error"));
}

// Covers one, two and no recorded channels. ReferenceDecode takes the channel's zero-based place
// among the recorded ones, not its number: with channels 1 and 3 recorded, channel 3 has place 1
// of 2. The payload of a block is then (2 * 24 + 1) * 4 = 196 bytes, against 100 for one channel.
TEST_F(WavPlayerTest, RecorderChannelsAreChosen) {
    // One recorded channel: no question.
    const int32_t one = StoreRecorder({1, 0, 0, 0}, 1000, 4, 3);
    {
        auto dlg = Open(m_recorderCell, one);
        EXPECT_TRUE(boxes.empty());
        EXPECT_EQ(Loaded(dlg.get()),
                  ReferenceDecode(RecorderData({1, 0, 0, 0}, 4, 3), 0, 1, PayloadOf(1, 4)));
        // A rate of 1000 samples a second gives a spacing of 1000 / 1000 = 1 ms.
        EXPECT_DOUBLE_EQ(dlg->Preview()->Spacing(), 1.0);
    }
    // Channels 1 and 3: "1" is proposed, "2" is asked again, then "3" is taken.
    const int32_t two = StoreRecorder({1, 0, 1, 0}, 1000, 4, 3);
    // Collects the text that each question shows before it is answered. It is declared ahead of
    // the steps, which hold a reference to it.
    std::vector<QString> proposed;
    ModalSteps steps({[&](QWidget* modal) { Choose(modal, QStringLiteral("2"), proposed); },
                      [&](QWidget* modal) { Choose(modal, QStringLiteral("3"), proposed); }});
    {
        auto dlg = Open(m_recorderCell, two);
        EXPECT_EQ(steps.done, 2u);
        // The second question starts from "1" again and does not keep the refused "2".
        EXPECT_EQ(proposed, (std::vector<QString>{"1", "1"}));
        EXPECT_EQ(Loaded(dlg.get()),
                  ReferenceDecode(RecorderData({1, 0, 1, 0}, 4, 3), 1, 2, PayloadOf(2, 4)));
    }
    // Cancel loads nothing.
    ModalSteps cancel({[](QWidget* modal) { modal->findChild<QPushButton*>(QStringLiteral("2"))->click(); }});
    {
        // The step clicks the button named "2", where Choose clicks "1". The dialog still opens,
        // but with an empty preview.
        auto dlg = Open(m_recorderCell, two);
        EXPECT_EQ(cancel.done, 1u);
        EXPECT_EQ(dlg->Preview()->SampleCount(), 0);
    }
    // No recorded channel.
    const int32_t none = StoreRecorder({0, 0, 0, 0}, 1000, 4, 3);
    boxes.clear();
    {
        auto dlg = Open(m_recorderCell, none);
        // At least one box is asked for and the first is checked, so further messages about the
        // empty sound do not fail the test.
        ASSERT_GE(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, QStringLiteral("Record does not contain AC channels to play"));
        EXPECT_EQ(dlg->Preview()->SampleCount(), 0);
    }
    // Each dialog has been destroyed at the end of its scope, so a working folder found now would
    // be a leftover.
    EXPECT_TRUE(WorkingFolders().isEmpty()) << WorkingFolders().join(' ').toStdString();
}

// Each pass damages one header field and leaves the other sound: either the rate is 0, or there
// are no groups and the block header size is 10. Both must end in the same error with an empty
// preview, and no working folder may remain.
TEST_F(WavPlayerTest, DamagedHeadersLoadNothing) {
    for (const bool zeroRate : {false, true}) {
        SCOPED_TRACE(zeroRate ? "sample rate 0" : "block size 10");
        const int32_t id =
            zeroRate ? StoreRecorder({1, 0, 0, 0}, 0, 4, 3) : StoreRecorder({1, 0, 0, 0}, 1000, 0, 3, 10);
        // The list belongs to the fixture and outlives the loop pass; without clearing it the
        // second pass would check the message of the first.
        boxes.clear();
        auto dlg = Open(m_recorderCell, id);
        ASSERT_GE(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, QStringLiteral("Err reading record - code -1"));
        EXPECT_EQ(dlg->Preview()->SampleCount(), 0);
    }
    EXPECT_TRUE(WorkingFolders().isEmpty());
}

TEST(RecorderBlocks, SamplesLieAtTheirComputedPlaces) {
    // Two channels, two groups: sample k of channel 1 at 3 + 6k + k / 8.
    const uint64_t payload = (2 * 24 + 1) * 2;
    // The payload is 98 bytes. Places that belong to the other channel or to the extra bytes stay
    // 0, so a sample read from a wrong place differs from the expected one.
    std::vector<uint8_t> block(payload, 0);
    for (uint64_t k = 0; k < 16; ++k) {
        // The term k / 8 steps over the extra byte that ends each group of 8 frames: k = 7 lies at
        // 45, k = 8 at 3 + 48 + 1 = 52, not 51.
        const uint64_t at = 3 + 6 * k + k / 8;
        // The values run from -8000 to 7000, so the sign extension from 24 bits is tested too. For
        // k = 0 the bytes are C0 E0 FF, low byte first.
        const int32_t v = int32_t(k) * 1000 - 8000;
        block[at] = uint8_t(v), block[at + 1] = uint8_t(v >> 8), block[at + 2] = uint8_t(v >> 16);
    }
    std::vector<double> out;
    // The arguments 1 and 2 are the channel's zero-based place and the number of channels. Sample
    // 15 lies at 94 and 94 + 3 = 97 is below 98, so it is taken; with the size 97 used further
    // down it is not, which leaves 15. That second call also shows that the output is replaced and
    // not appended to.
    DecodeRecorderPayload(block.data(), payload, 1, 2, out);
    ASSERT_EQ(out.size(), 16u);
    for (size_t k = 0; k < out.size(); ++k)
        EXPECT_EQ(out[k], double(int32_t(k) * 1000 - 8000)) << k;
    // A sample whose position + 3 reaches the size is not taken.
    DecodeRecorderPayload(block.data(), 97, 1, 2, out);
    EXPECT_EQ(out.size(), 15u);
}

// Three blocks with a stray byte after the first: the expected sound is blocks 2 and 3. Each
// payload of 25 bytes gives 8 samples, the last at 21 since 21 + 3 < 25, so 16 are expected in
// all.
TEST(RecorderBlocks, BytesBetweenBlocksDropTheBlockBefore) {
    const uint64_t payload = 25; // one channel, one group
    // Builds a marker, 13 header bytes and the payload, header and payload filled with one value.
    // Different fills tell the blocks apart: samples of block 2 are 0x020202 = 131586.
    auto block = [&](uint8_t fill) {
        std::vector<uint8_t> b(kRecorderBlockMarker, kRecorderBlockMarker + 3);
        b.resize(16 + payload, fill);
        return b;
    };
    std::vector<uint8_t> data;
    for (uint8_t fill : {1, 2, 3}) {
        const auto b = block(fill);
        data.insert(data.end(), b.begin(), b.end());
        if (fill == 1)
            data.push_back(0x00); // a stray byte drops block 1
    }
    RecorderBlockDecoder decoder(0, 1, payload);
    decoder.Feed(data.data(), data.size());
    // Finish comes before Samples is read, because no marker follows block 3 to show that it is
    // complete.
    decoder.Finish();
    std::vector<double> one;
    const auto b2 = block(2), b3 = block(3);
    // The + 16 skips the marker's 3 bytes and the 13 header bytes; DecodeRecorderPayload expects
    // the payload alone.
    DecodeRecorderPayload(b2.data() + 16, payload, 0, 1, one);
    std::vector<double> expected = one;
    DecodeRecorderPayload(b3.data() + 16, payload, 0, 1, one);
    expected.insert(expected.end(), one.begin(), one.end()); // the last block is played
    EXPECT_EQ(decoder.Samples(), expected);
}

// The expected values come straight from the sample formula, not from ReferenceDecode, so a
// mistake shared by decoder and reference would show here.
TEST_F(WavPlayerTest, ARecorderDataFileLaidOutAsTheRecorderWritesItPlaysItsSamplesInOrder) {
    // One channel, two groups a block: "KQX", 13 more header bytes, then 8 frames of one 24-bit
    // sample, one extra byte, 8 frames, one extra byte.
    const auto sample = [](int block, int frame) {
        // The sign alternates and the block number sets the magnitude, so a lost, swapped or
        // shifted sample shows. Block 1 starts 100000, -100517; the largest magnitude, 400000 + 15
        // * 517 = 407755, fits in 24 signed bits.
        return (frame % 2 ? -1 : 1) * (block * 100000 + frame * 517);
    };
    const auto block = [&](int b) {
        QByteArray bytes("KQX");
        // Header and extra bytes are not zero, so reading one of them as part of a sample changes
        // its value.
        bytes.append(QByteArray(13, '\x7f'));
        for (int frame = 0; frame < 16; ++frame) {
            const int32_t v = sample(b, frame);
            bytes.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)).append(char((v >> 16) & 0xFF));
            if (frame % 8 == 7)
                bytes.append('\xee'); // the group's extra byte
        }
        return bytes;
    };
    // Bytes before the first marker, a marker's start among them, are skipped; a stray byte
    // between blocks drops the block before it.
    const QByteArray data =
        QByteArray("\x01\x02KQ!", 5) + block(1) + block(2) + QByteArray(1, '\0') + block(3) + block(4);
    // With data given, the block count 4 is not used to make bytes; the 2 groups still go into the
    // header and set the payload to 50 bytes.
    const int32_t id = StoreRecorder({1, 0, 0, 0}, 1000, 2, 4, 0, &data);
    auto dlg = Open(m_recorderCell, id);
    EXPECT_TRUE(boxes.empty());
    std::vector<double> expected;
    // Block 2 is missing because the zero byte follows it.
    for (int b : {1, 3, 4})
        for (int frame = 0; frame < 16; ++frame)
            expected.push_back(sample(b, frame));
    EXPECT_EQ(Loaded(dlg.get()), expected);
}

// A block takes 16 + 98000 bytes, which does not divide 1 MiB, so the pieces cut through blocks at
// changing places. The decoder has to carry its state across each cut to match the reference.
TEST_F(WavPlayerTest, ManyBlocksReadInPiecesMatchAByteByByteReading) {
    // Channels 2 and 4, 2000 groups a block: about 8.6 MB, many 1 MiB pieces.
    const int32_t id = StoreRecorder({0, 1, 0, 1}, 8000, 2000, 88);
    std::vector<QString> proposed;
    ModalSteps steps({[&](QWidget* modal) { Choose(modal, QStringLiteral("4"), proposed); }});
    auto dlg = Open(m_recorderCell, id);
    // RecorderData is seeded from its arguments, so this call yields the same bytes that
    // StoreRecorder wrote. Channel 4 is the second of the two recorded, hence place 1.
    const std::vector<double> expected =
        ReferenceDecode(RecorderData({0, 1, 0, 1}, 2000, 88), 1, 2, PayloadOf(2, 2000));
    // Guards against two empty results comparing equal: 88 blocks of 16000 samples make 1408000.
    EXPECT_GT(expected.size(), 1000000u);
    EXPECT_EQ(Loaded(dlg.get()), expected);
}

} // namespace
