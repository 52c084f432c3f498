/*
 * Checks how sampled values become 16-bit mono sound, first at the level of the WAV bytes and then
 * through the two classes that build, resample, save and play it. Input values are stretched so
 * that their minimum and maximum fill the 16-bit range, and a WAV header of 44 bytes goes in front
 * when an image or file is made. The helpers decode raw bytes themselves, so the header checks do
 * not lean on the parser. Cases about a refused playback hold only without an audio output and are
 * skipped where one answers, after the checks that are valid on either kind of machine.
 */
#include "core/ProgramLog.h"
#include "core/gui/PcmPlayback.h"
#include "core/gui/SoundMgr.h"
#include "core/gui/WaveFile.h"
#include "core/gui/WavePlayer.h"

#include "platform/Utf16Le.h"
#include "support/ScopedFileSizeLimit.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QtEndian>

#include <cmath>
#include <vector>

namespace {

using testsupport::TempFolder;

// Reads through a byte pointer, so the offset needs no alignment. There is no range check: the
// caller makes sure that four bytes lie at the offset.
uint32_t U32(const QByteArray& b, int at) {
    return qFromLittleEndian<uint32_t>(b.constData() + at);
}

uint16_t U16(const QByteArray& b, int at) {
    return qFromLittleEndian<uint16_t>(b.constData() + at);
}

// Decodes explicitly as little-endian, so the comparisons hold whatever the host's byte order. The
// halved size ignores an odd last byte.
std::vector<int16_t> Samples(const QByteArray& data) {
    std::vector<int16_t> samples(size_t(data.size() / 2));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = qFromLittleEndian<int16_t>(data.constData() + 2 * i);
    return samples;
}

// The machines the tests run on have no sound card; where one answers, the cases that need
// its absence are skipped.
bool HasAudioOutput() {
    return PcmPlayback::HasAudioOutput();
}

TEST(WaveFileTest, HeaderFieldsAndReadingBack) {
    const QByteArray header = BuildWaveHeader(MakePcm16MonoFormat(8000), 6);
    ASSERT_EQ(header.size(), kWaveHeaderSize);
    EXPECT_EQ(header.left(4), "RIFF");
    // The RIFF size leaves out its own tag and size field: 44 + 6 - 8 = 42.
    EXPECT_EQ(U32(header, 4), 42u);
    EXPECT_EQ(header.mid(8, 8), "WAVEfmt ");
    EXPECT_EQ(U32(header, 16), 16u);
    EXPECT_EQ(U16(header, 20), 1);
    EXPECT_EQ(U16(header, 22), 1);
    EXPECT_EQ(U32(header, 24), 8000u);
    // One channel of two bytes gives a block of 2, and 8000 blocks a second give 16000 bytes.
    EXPECT_EQ(U32(header, 28), 16000u);
    EXPECT_EQ(U16(header, 32), 2);
    EXPECT_EQ(U16(header, 34), 16);
    EXPECT_EQ(header.mid(36, 4), "data");
    EXPECT_EQ(U32(header, 40), 6u);

    // Block align and bytes per second follow channels, bits and rate.
    WAVEFORMATEX stereo;
    stereo.wFormatTag = WAVE_FORMAT_IEEE_FLOAT;
    stereo.nChannels = 2;
    stereo.nSamplesPerSec = 1000;
    stereo.wBitsPerSample = 32;
    const QByteArray floats = BuildWaveHeader(stereo, 16);
    // Two channels of 4 bytes make a block of 8, and 1000 blocks a second make 8000 bytes. The
    // test sets neither value in the format, so the header has to derive both.
    EXPECT_EQ(U32(floats, 28), 8000u);
    EXPECT_EQ(U16(floats, 32), 8);

    // The length is passed because the data contains zero bytes, where a plain C string would end.
    // The samples are 1, -1 and -32768.
    const QByteArray samples("\x01\x00\xff\xff\x00\x80", 6);
    WAVEFORMATEX format;
    QByteArray data;
    ASSERT_TRUE(ParseWaveImage(header + samples, format, data));
    EXPECT_EQ(format.nSamplesPerSec, 8000u);
    EXPECT_EQ(format.nAvgBytesPerSec, 16000u);
    EXPECT_EQ(format.wBitsPerSample, 16);
    EXPECT_EQ(data, samples);

    // A chunk of another kind (odd-sized, so padded) between "fmt " and "data" is skipped.
    QByteArray withList = header.left(36) +
                          QByteArray("LIST\x03\x00\x00\x00"
                                     "abc\0",
                                     12) +
                          header.mid(36) + samples;
    // The inserted chunk takes 8 + 3 + 1 = 12 bytes; stepping over only 11 would miss the "data"
    // tag by one. The RIFF size still says 42 although the image has grown by 12, and the parse
    // has to succeed all the same.
    ASSERT_TRUE(ParseWaveImage(withList, format, data));
    EXPECT_EQ(data, samples);

    // The header announces 6 data bytes and 4 follow, so the image is refused instead of yielding
    // shorter data. The next two have a wrong leading tag and an end inside the "fmt " chunk.
    EXPECT_FALSE(ParseWaveImage(header + samples.left(4), format, data));
    EXPECT_FALSE(ParseWaveImage(QByteArray("RIFX") + header.mid(4), format, data));
    EXPECT_FALSE(ParseWaveImage(header.left(20), format, data));
}

TEST(SoundMgrTest, BuildWaveScalesTheRangeToSixteenBits) {
    CSoundMgr manager;
    const float constant[] = {0.25f, 0.25f, 0.25f};
    // Equal values have no range to stretch, and dividing by maximum minus minimum would divide by
    // zero. A refused build leaves the image empty.
    EXPECT_FALSE(manager.BuildWave(constant, 3, 1000));
    EXPECT_FALSE(manager.BuildWave(constant, 0, 1000));
    EXPECT_TRUE(manager.GetWaveImage().isEmpty());

    const float extremes[] = {-1.0f, 1.0f, 0.0f};
    ASSERT_TRUE(manager.BuildWave(extremes, 3, 22050));
    WAVEFORMATEX format;
    QByteArray data;
    ASSERT_TRUE(ParseWaveImage(manager.GetWaveImage(), format, data));
    EXPECT_EQ(manager.GetWaveImage().size(), 44 + 6);
    EXPECT_EQ(U32(manager.GetWaveImage(), 4), 2u * 3 + 36);
    EXPECT_EQ(format.nSamplesPerSec, 22050u);
    EXPECT_EQ(format.nAvgBytesPerSec, 44100u);
    // 0 lies at -0.5 on the scale and is truncated toward zero.
    EXPECT_EQ(Samples(data), std::vector<int16_t>({-32768, 32767, 0}));

    // Whatever the unit: 1000 to 3000 spans the same samples.
    const float volts[] = {1000.0f, 3000.0f};
    // Building again on the same manager replaces the earlier image, so no trace of the three
    // samples above may remain.
    ASSERT_TRUE(manager.BuildWave(volts, 2, 100));
    ASSERT_TRUE(ParseWaveImage(manager.GetWaveImage(), format, data));
    EXPECT_EQ(Samples(data), std::vector<int16_t>({-32768, 32767}));
}

TEST(SoundMgrTest, PlayingWithoutAnAudioDeviceAnswersFalseAtOnce) {
    CSoundMgr manager;
    const float constant[] = {1.0f, 1.0f};
    // This fails while the sound is being built, before any output matters, so it is checked ahead
    // of the skip.
    EXPECT_FALSE(manager.Play(constant, 2, 1000, false));
    EXPECT_FALSE(manager.IsPlaying());
    if (HasAudioOutput())
        GTEST_SKIP() << "an audio output answers here";
    std::vector<float> tone(8000);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = float(std::sin(double(i) * 0.3));
    QElapsedTimer clock;
    clock.start();
    // Looping is asked for on purpose: a loop that started without a device would never end by
    // itself. The time limit catches a call that waits for an output instead of answering.
    EXPECT_FALSE(manager.Play(tone.data(), int(tone.size()), 8000, true));
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_FALSE(manager.IsPlaying());
    // Stopping after a refused start has to be harmless, since nothing was opened.
    manager.Stop();
    EXPECT_FALSE(manager.IsPlaying());
}

TEST(SoundMgrTest, TheReasonIsLoggedAndKeptForTheCaller) {
    if (HasAudioOutput())
        GTEST_SKIP() << "an audio output answers here";
    // The log must be open before the refusal happens and closed before the file is read back, so
    // that the message is in it.
    InitLog();
    const float tone[] = {0.0f, 1.0f, -1.0f};
    CSoundMgr manager;
    EXPECT_FALSE(manager.Play(tone, 3, 8000, false));
    // Taken once; a sound that cannot be built is no refusal of the output.
    EXPECT_EQ(manager.TakeOutputError(), QStringLiteral("no audio output device"));
    EXPECT_EQ(manager.TakeOutputError(), QString());
    const float constant[] = {1.0f, 1.0f};
    EXPECT_FALSE(manager.Play(constant, 2, 8000, false));
    EXPECT_EQ(manager.TakeOutputError(), QString());
    CloseLog();
    const QByteArray bytes = testsupport::ReadBytes(GetLogFilePath());
    const QString log = platform::FromUtf16Le(bytes.constData(), bytes.size());
    EXPECT_TRUE(log.contains(QStringLiteral("Sound: no audio output device"))) << log.toStdString();
}

TEST(WavePlayerTest, LoadTakesTheRateFromTheInterval) {
    WavePlayer player;
    const double values[] = {0.0, 5.0, 10.0};
    // The interval is in milliseconds: 1000 / 0.1 = 10000 samples a second. The middle value 5
    // lands on -0.5 of the 16-bit scale and becomes 0.
    ASSERT_TRUE(player.Load(values, 3, 0.1));
    EXPECT_EQ(player.GetFormat().wFormatTag, WAVE_FORMAT_PCM);
    EXPECT_EQ(player.GetFormat().nChannels, 1);
    EXPECT_EQ(player.GetFormat().nSamplesPerSec, 10000u);
    EXPECT_EQ(player.GetFormat().nAvgBytesPerSec, 20000u);
    EXPECT_EQ(player.GetFormat().nBlockAlign, 2);
    EXPECT_EQ(player.GetFormat().wBitsPerSample, 16);
    EXPECT_EQ(player.GetSamples(), std::vector<int16_t>({-32768, 0, 32767}));
    EXPECT_EQ(player.GetSpeed(), 1.0f);

    // 1000 / 0.3 = 3333.3 and 1000 / 0.16 = 6250 exactly; 1000 / 0.4 = 2500.
    ASSERT_TRUE(player.Load(values, 3, 0.3));
    EXPECT_EQ(player.GetFormat().nSamplesPerSec, 3333u);
    ASSERT_TRUE(player.Load(values, 3, 0.16));
    EXPECT_EQ(player.GetFormat().nSamplesPerSec, 6250u);

    const double constant[] = {2.0, 2.0};
    // Each refusal has its own cause: no range, no samples, an interval of zero or below that
    // gives no usable rate, and no array.
    EXPECT_FALSE(player.Load(constant, 2, 1.0));
    EXPECT_FALSE(player.Load(values, 0, 1.0));
    EXPECT_FALSE(player.Load(values, 3, 0.0));
    EXPECT_FALSE(player.Load(values, 3, -1.0));
    EXPECT_FALSE(player.Load(nullptr, 3, 1.0));
}

TEST(WavePlayerTest, SpeedResamplesTheSourceAtTheSameRate) {
    WavePlayer player;
    std::vector<double> ramp(1000);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = double(i);
    ASSERT_TRUE(player.Load(ramp.data(), ramp.size(), 0.1));
    // A copy, because each change of speed replaces the player's samples and the later checks
    // compare with the ones first loaded.
    const std::vector<int16_t> source = player.GetSamples();
    EXPECT_EQ(player.GetDurationMs(), 100u);

    ASSERT_TRUE(player.SetSpeed(2.0f));
    // Speed changes the number of samples, not the rate: 1000 / 2 = 500 samples at an unchanged
    // 10000 Hz last 50 ms.
    EXPECT_EQ(player.GetSamples().size(), 500u);
    EXPECT_EQ(player.GetSamples()[10], source[20]);
    EXPECT_EQ(player.GetFormat().nSamplesPerSec, 10000u);
    EXPECT_EQ(player.GetDurationMs(), 50u);
    EXPECT_EQ(player.GetSpeed(), 2.0f);

    // Always from the source, never from the last result.
    ASSERT_TRUE(player.SetSpeed(0.5f));
    const std::vector<int16_t>& slow = player.GetSamples();
    // 1000 / 0.5 = 2000. Resampling the 500 samples of the previous speed would give only 1000.
    ASSERT_EQ(slow.size(), 2000u);
    // The output index times the speed is the source position: 4 * 0.5 = 2 hits a sample, 5 * 0.5
    // = 2.5 falls between two, and 1999 * 0.5 = 999.5 lies beyond the last index, 999.
    EXPECT_EQ(slow[4], source[2]);
    // Half-way between two source samples, rounded halves away from zero.
    const double between = source[2] + (source[3] - source[2]) * 0.5;
    EXPECT_EQ(slow[5], int16_t(between < 0 ? -std::floor(-between + 0.5) : std::floor(between + 0.5)));
    // Past the last source index: the last sample.
    EXPECT_EQ(slow.back(), source.back());
    EXPECT_EQ(player.GetDurationMs(), 200u);

    // A refused speed leaves the present samples as they are.
    EXPECT_FALSE(player.SetSpeed(0.0f));
    EXPECT_FALSE(player.SetSpeed(-1.0f));
    EXPECT_EQ(slow.size(), 2000u);

    // A huge factor still leaves one sample.
    ASSERT_TRUE(player.SetSpeed(5000.0f));
    // 1000 / 5000 is 0.2, which would leave no samples at all without a lower bound of one.
    EXPECT_EQ(player.GetSamples(), std::vector<int16_t>({source[0]}));

    WavePlayer empty;
    EXPECT_FALSE(empty.SetSpeed(2.0f));
}

TEST(WavePlayerTest, VolumeIsClampedAndNeedsNoDevice) {
    WavePlayer player;
    EXPECT_TRUE(player.SetVolume(1.5f));
    EXPECT_EQ(player.GetVolume(), 1.0f);
    EXPECT_TRUE(player.SetVolume(-0.5f));
    EXPECT_EQ(player.GetVolume(), 0.0f);
    EXPECT_TRUE(player.SetVolume(0.25f));
    EXPECT_EQ(player.GetVolume(), 0.25f);
}

TEST(WavePlayerTest, SavesWhatItPlaysAsAWavFile) {
    TempFolder folder;
    WavePlayer player;
    // Nothing is loaded yet, so there is nothing to write.
    EXPECT_FALSE(player.SaveWav(folder.file("nothing.wav")));

    const double values[] = {-3.0, 0.0, 3.0, 1.5};
    ASSERT_TRUE(player.Load(values, 4, 0.5));
    ASSERT_TRUE(player.SaveWav(folder.file("sound.wav")));
    const QByteArray file = testsupport::ReadBytes(folder.file("sound.wav"));
    ASSERT_EQ(file.size(), 44 + 8);
    EXPECT_EQ(U32(file, 4), 8u + 36);
    WAVEFORMATEX format;
    QByteArray data;
    ASSERT_TRUE(ReadWaveFile(folder.file("sound.wav"), format, data));
    EXPECT_EQ(format.wFormatTag, WAVE_FORMAT_PCM);
    EXPECT_EQ(format.nSamplesPerSec, 2000u);
    EXPECT_EQ(format.nAvgBytesPerSec, 4000u);
    EXPECT_EQ(format.nBlockAlign, 2);
    EXPECT_EQ(Samples(data), player.GetSamples());
    // 1.5 lies at 4.5 / 6 of the range: 0.75 * 65535 - 32768 = 16383.25, truncated to 16383.
    EXPECT_EQ(Samples(data), std::vector<int16_t>({-32768, 0, 32767, 16383}));

    EXPECT_FALSE(player.SaveWav(folder.file("missing/sound.wav")));
    {
        // A disk that fills up after the header.
        testsupport::ScopedFileSizeLimit limit(50);
        // The complete file needs 44 + 8 = 52 bytes, so a limit of 50 is reached within the
        // samples.
        EXPECT_FALSE(player.SaveWav(folder.file("short.wav")));
    }
}

// A save either completes or leaves the path as it was: absent if there was no file, and with its
// old bytes if there was one. Here 44 + 8000 bytes run into a limit of 1024.
TEST(WavePlayerTest, AFailedSaveLeavesNoCutFile) {
    TempFolder folder;
    std::vector<double> values(4000);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = std::sin(double(i) / 10);
    WavePlayer player;
    ASSERT_TRUE(player.Load(values.data(), values.size(), 0.5));
    struct Case {
        const char* name;
        QByteArray before; // empty: no file there before
    };
    const Case cases[] = {{"new.wav", {}}, {"kept.wav", QByteArray("RIFF an older recording")}};
    for (const Case& c : cases) {
        const QString path = folder.file(QString::fromLatin1(c.name));
        if (!c.before.isEmpty()) {
            ASSERT_TRUE(testsupport::WriteBytes(path, c.before));
        }
        {
            // A disk that fills up after the header.
            testsupport::ScopedFileSizeLimit limit(1024);
            EXPECT_FALSE(player.SaveWav(path)) << c.name;
        }
        // The size limit has ended with its block, so it cannot disturb these checks or the
        // preparation of the next case.
        EXPECT_EQ(QFileInfo::exists(path), !c.before.isEmpty()) << c.name;
        if (!c.before.isEmpty()) {
            EXPECT_EQ(testsupport::ReadBytes(path), c.before) << c.name;
        }
    }
    // Nothing of the failed writes is left beside them.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("kept.wav")});
}

TEST(WavePlayerTest, PlayingWithoutAnAudioDeviceAnswersFalseAtOnce) {
    WavePlayer player;
    // Without loaded samples the answer is false on any machine, so this comes before the skip.
    EXPECT_FALSE(player.Play());
    if (HasAudioOutput())
        GTEST_SKIP() << "an audio output answers here";
    const double values[] = {0.0, 1.0, 0.0, -1.0};
    ASSERT_TRUE(player.Load(values, 4, 0.125));
    // Both modes are tried, since a loop and a single playback must be refused alike and leave the
    // position at 0.
    for (bool loop : {false, true}) {
        player.SetLoop(loop);
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(player.Play());
        EXPECT_LT(clock.elapsed(), 2000);
        EXPECT_FALSE(player.IsPlaying());
        EXPECT_EQ(player.GetPositionMs(), 0u);
    }
    // The refused playback must not lock the player. A speed change is turned down while a sound
    // plays, so its success here also shows that no playing state was left behind.
    EXPECT_TRUE(player.SetVolume(0.5f));
    EXPECT_TRUE(player.SetSpeed(2.0f));
    TempFolder folder;
    EXPECT_TRUE(player.SaveWav(folder.file("still.wav")));
}

} // namespace
