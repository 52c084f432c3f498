/*
 * Scales float samples to a 16-bit mono WAV image and plays the part after its header. Play stops
 * the old sound, builds the image, starts the output and then notes start time and duration, from
 * which MayStillPlay tells whether a sound is still running. Stop and IsPlaying rely on that clock
 * reckoning, not on the state of the output. One PcmPlayback is created at the first sound and
 * reused until the application quits.
 */
#include "core/gui/SoundMgr.h"

#include "core/NumericUtils.h"
#include "core/gui/PcmPlayback.h"
#include "core/gui/WaveFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <utility>

namespace {

// Milliseconds of a steady clock, as the tick count.
uint64_t TickCount() {
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return uint64_t(clock.elapsed());
}

} // namespace

CSoundMgr::CSoundMgr() = default;

CSoundMgr::~CSoundMgr() {
    // The audio output must not outlive the application object: after it, the output is
    // left to the end of the process.
    if (!QCoreApplication::instance())
        (void)m_playback.release();
    Stop();
}

bool CSoundMgr::MayStillPlay() const {
    return m_bPlaying && (m_bLoop || TickCount() - m_nStart < m_nDuration);
}

bool CSoundMgr::Play(const float* samples, int count, int sampleRate, bool loop) {
    Stop();
    // Stop returns early for a sound past its duration and then leaves its image, so the image and
    // the flag are cleared here too.
    m_waveImage.clear();
    m_bPlaying = false;
    if (!BuildWave(samples, count, sampleRate))
        return false;
    m_bLoop = loop;
    if (!m_playback) {
        m_playback = std::make_unique<PcmPlayback>();
        // The playback goes while the application object still exists. It is also the context of
        // the connection, so the lambda can't run once it is deleted.
        if (QCoreApplication* app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, m_playback.get(), [this] {
                Stop();
                m_playback.release()->deleteLater();
            });
    }
    const WAVEFORMATEX format = MakePcm16MonoFormat(uint32_t(sampleRate));
    if (!m_playback->Start(m_waveImage.mid(kWaveHeaderSize), format, loop, 1.0f)) {
        m_outputError = m_playback->LastError();
        m_waveImage.clear();
        return false;
    }
    m_bPlaying = true;
    m_nStart = TickCount();
    // In milliseconds: 22050 samples at 44100 Hz give 500.
    m_nDuration = uint64_t(count) * 1000 / uint64_t(sampleRate);
    return true;
}

QString CSoundMgr::TakeOutputError() {
    return std::exchange(m_outputError, QString());
}

void CSoundMgr::Stop() {
    if (!MayStillPlay())
        return;
    if (m_playback)
        m_playback->Stop();
    m_waveImage.clear();
    m_bPlaying = false;
}

bool CSoundMgr::IsPlaying() const {
    return MayStillPlay();
}

bool CSoundMgr::BuildWave(const float* samples, int count, int sampleRate) {
    if (!samples || count <= 0 || sampleRate <= 0)
        return false;
    const auto [lo, hi] = std::minmax_element(samples, samples + count);
    const double min = *lo;
    const double max = *hi;
    // Equal values would make the division below one by zero; the negated test also turns away NaN
    // limits.
    if (!(max > min))
        return false;
    // Samples from -1 to 1 give k = 32767.5 and o = -0.5, so -1 becomes -32768, 0 becomes 0 and 1
    // becomes 32767.
    const double k = 65535.0 / (max - min);
    const double o = -32768.0 - min * k;
    QByteArray image = BuildWaveHeader(MakePcm16MonoFormat(uint32_t(sampleRate)), uint32_t(count) * 2);
    image.resize(kWaveHeaderSize + qsizetype(count) * 2);
    char* out = image.data() + kWaveHeaderSize;
    for (int i = 0; i < count; ++i) {
        const int v = std::clamp(TruncToInt(samples[i] * k + o), -32768, 32767);
        out[2 * i] = char(uint8_t(v));
        out[2 * i + 1] = char(uint8_t(unsigned(v) >> 8));
    }
    m_waveImage = std::move(image);
    return true;
}

CSoundMgr& GetSoundMgr() {
    static CSoundMgr manager;
    return manager;
}
