/*
 * Plays, resamples and saves a waveform held as 16-bit mono samples. Load scales the values and
 * keeps a second, untouched copy as the source; SetSpeed computes the playing samples anew from
 * that source, and Play, the duration and SaveWav use the result. Each Play makes a new output
 * device and Stop destroys it. When a single playback runs out, the device's signal leads to a
 * message posted to the notify window.
 */
#include "core/gui/WavePlayer.h"

#include "core/NumericUtils.h"
#include "core/gui/PcmPlayback.h"
#include "core/gui/PostedMessage.h"

#include <QSaveFile>

#include <algorithm>
#include <cmath>

// The samples go to the output and to files as they lie in memory: little-endian.
static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN);

WavePlayer::WavePlayer() = default;

WavePlayer::~WavePlayer() {
    Stop();
}

// A failed load still stops the sound but keeps the samples loaded before.
bool WavePlayer::Load(const double* values, size_t count, double intervalMs) {
    Stop();
    if (!values || count == 0 || !(intervalMs > 0))
        return false;
    const auto [lo, hi] = std::minmax_element(values, values + count);
    const double min = *lo;
    const double max = *hi;
    if (!(max > min))
        return false;
    // An interval of 0.125 ms gives 8000 Hz; one of 2500 ms gives 0.4, which rounds to 0 and is
    // refused.
    const int rate = RoundToInt(1000.0 / intervalMs);
    if (rate <= 0)
        return false;
    m_format = MakePcm16MonoFormat(uint32_t(rate));
    const double k = 65535.0 / (max - min);
    m_samples.resize(count);
    for (size_t i = 0; i < count; ++i)
        m_samples[i] = int16_t(std::clamp(TruncToInt((values[i] - min) * k - 32768), -32768, 32767));
    std::lock_guard<std::mutex> guard(m_lock);
    // SetSpeed reads this copy, so m_samples may be replaced by a faster or slower version without
    // loss of the source.
    m_srcSamples = m_samples;
    m_srcFormat = m_format;
    m_fSrcSpeed = 1.0f;
    m_fSpeed = 1.0f;
    return true;
}

bool WavePlayer::Play() {
    Stop();
    // Stop has just set the flag; it must be cleared before the start, or the end of this playback
    // would not be reported.
    m_bStopping = false;
    m_playError.clear();
    if (m_samples.empty())
        return false;
    m_device = std::make_unique<PcmPlayback>();
    // The output's own volume control.
    m_bVolumeSupported = true;
    m_bPlaybackRateSupported = false;
    QObject::connect(m_device.get(), &PcmPlayback::Finished, m_device.get(), [this] { WaveOutCallback(); });
    // This constructor copies the bytes, so the playback doesn't depend on m_samples staying as it
    // is.
    const QByteArray pcm(reinterpret_cast<const char*>(m_samples.data()), qsizetype(m_samples.size() * 2));
    // Kept for the position, which must follow the mode this playback was started with even if
    // m_bLoop changes meanwhile.
    m_bPlayingLoop = m_bLoop;
    if (!m_device->Start(pcm, m_format, m_bLoop, m_fVolume)) {
        // The reason has to be fetched before the device that holds it is destroyed.
        m_playError = m_device->LastError();
        m_device.reset();
        return false;
    }
    return true;
}

void WavePlayer::Stop() {
    // Set before the device goes, so that a finish signal arriving during the teardown posts no
    // message.
    m_bStopping = true;
    m_device.reset();
}

bool WavePlayer::IsPlaying() const {
    return m_device && m_device->IsActive();
}

uint32_t WavePlayer::GetDurationMs() const {
    if (m_samples.empty() || m_format.nAvgBytesPerSec == 0)
        return 0;
    // 8000 samples at 16000 bytes per second last 1000 ms. The product is formed in 64 bits
    // because it would soon overflow 32.
    return uint32_t(uint64_t(m_samples.size()) * 2 * 1000 / m_format.nAvgBytesPerSec);
}

uint32_t WavePlayer::GetPositionMs() const {
    const uint32_t duration = GetDurationMs();
    if (!m_device || duration == 0)
        return 0;
    const uint64_t position = uint64_t(std::max<int64_t>(0, m_device->ProcessedMs()));
    // The output counts on through the rounds of a loop: with a duration of 1000 ms, 2300 ms
    // processed is position 300.
    return uint32_t(m_bPlayingLoop ? position % duration : position);
}

// Needs a device; SetVolume checks for one before calling.
bool WavePlayer::ApplyVolume() {
    // The level the output gets is the one both channels of a 16-bit control would hold.
    const uint32_t level = uint32_t(m_fVolume * 65535.0f + 0.5f);
    return m_device->SetVolume(float(level) / 65535.0f);
}

bool WavePlayer::SetVolume(float volume) {
    m_fVolume = std::clamp(volume, 0.0f, 1.0f);
    // Without a device the value is just kept, and the next Play hands it to the output.
    if (!m_device)
        return true;
    if (!m_bVolumeSupported)
        return false;
    return ApplyVolume();
}

// The sample rate stays the same and the number of samples changes, so the pitch moves with the
// speed. The factor always applies to the loaded sound: 2 and then 0.5 gives half speed, not the
// original. It is refused during playback.
bool WavePlayer::SetSpeed(float factor) {
    if (!(factor > 0) || IsPlaying())
        return false;
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_srcSamples.empty() || m_srcFormat.wFormatTag != WAVE_FORMAT_PCM || m_srcFormat.nChannels != 1 ||
        m_srcFormat.wBitsPerSample != 16)
        return false;
    const size_t srcCount = m_srcSamples.size();
    // A factor of 2 turns 1000 samples into 500 and 0.5 makes 2000; a very large factor still
    // leaves one.
    const size_t n = std::max<size_t>(1, size_t(std::floor(double(srcCount) / factor)));
    std::vector<int16_t> out(n);
    const size_t last = srcCount - 1;
    for (size_t i = 0; i < n; ++i) {
        const double p = double(i) * factor;
        const size_t k = size_t(p);
        // Interpolates between two neighbours: at factor 0.5, output 1 lies at p = 0.5, halfway
        // between source samples 0 and 1. From the last source sample on there is no right
        // neighbour, so that sample is repeated.
        if (k < last) {
            const double a = m_srcSamples[k];
            const double b = m_srcSamples[k + 1];
            out[i] = int16_t(std::clamp(RoundToInt(a + (b - a) * (p - double(k))), -32768, 32767));
        } else {
            out[i] = m_srcSamples[last];
        }
    }
    m_samples = std::move(out);
    m_format = m_srcFormat;
    m_fSrcSpeed = factor;
    m_fSpeed = factor;
    return true;
}

// Writes the samples as SetSpeed left them, so a changed speed is part of the file.
bool WavePlayer::SaveWav(const QString& path) const {
    if (m_samples.empty())
        return false;
    const WAVEFORMATEX& f = m_format;
    if ((f.wFormatTag != WAVE_FORMAT_PCM && f.wFormatTag != WAVE_FORMAT_IEEE_FLOAT) || f.nChannels == 0 ||
        f.nSamplesPerSec == 0 || f.wBitsPerSample == 0)
        return false;
    // Written beside and renamed over the path: a disk that fills up leaves no cut sound file,
    // and an older file of the name as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const qsizetype dataBytes = qsizetype(m_samples.size() * 2);
    const QByteArray header = BuildWaveHeader(f, uint32_t(dataBytes));
    if (file.write(header) != header.size() ||
        file.write(reinterpret_cast<const char*>(m_samples.data()), dataBytes) != dataBytes ||
        !file.flush()) {
        file.cancelWriting();
        return false;
    }
    // Only the commit puts the file under its name, so its result decides whether the save
    // succeeded.
    return file.commit();
}

// Posts the message instead of acting on the device, which is still inside its own signal here.
void WavePlayer::WaveOutCallback() {
    if (m_bStopping || m_bLoop || !m_notifyWnd)
        return;
    PostMessageTo(m_notifyWnd.data(), WM_WAVEPLAYER_DONE, 0, 0);
}
