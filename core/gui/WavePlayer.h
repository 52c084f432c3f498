#pragma once

#include "core/gui/WaveFile.h"

#include <QPointer>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class PcmPlayback;
class QObject;

// The message posted to the notify window when a single playback has ended.
constexpr uint32_t WM_WAVEPLAYER_DONE = 34129; // 0x8551

// The player of the wav player dialog: a signal as 16-bit PCM, played once or in an endless
// loop, with position, duration, volume and speed, saved as a WAV file.
class WavePlayer {
public:
    WavePlayer();
    ~WavePlayer();
    WavePlayer(const WavePlayer&) = delete;
    WavePlayer& operator=(const WavePlayer&) = delete;

    // Stops playback and takes the values, one every intervalMs, as the sound: the rate is
    // 1000 / interval rounded, each sample trunc((v - min) x k - 32768), k = 65535 / (max - min).
    // False for no values, an interval not above 0, or all values equal.
    bool Load(const double* values, size_t count, double intervalMs);
    // Starts the sound on the default output; false, with the reason logged, when there is
    // nothing loaded or no output takes it. Never waits for the sound.
    bool Play();
    // Why the output refused the last Play; empty when it took it or nothing was loaded.
    const QString& GetPlayError() const { return m_playError; }
    void Stop();
    bool IsPlaying() const;
    uint32_t GetDurationMs() const;
    // Where the playback is; in a loop, modulo the duration.
    uint32_t GetPositionMs() const;
    void SetLoop(bool loop) { m_bLoop = loop; }
    // Kept within 0..1; true when no output is open.
    bool SetVolume(float volume);
    float GetVolume() const { return m_fVolume; }
    // The source resampled by linear interpolation to floor(samples / factor) samples at the
    // same rate; false for a factor not above 0, while playing, or without a 16-bit mono source.
    bool SetSpeed(float factor);
    float GetSpeed() const { return m_fSpeed; }
    // The sound as a WAV file, replacing an older one only once written whole; false, nothing
    // changed, when there is none or a write fails.
    bool SaveWav(const QString& path) const;

    // The window that receives WM_WAVEPLAYER_DONE.
    void SetNotifyWindow(QObject* window) { m_notifyWnd = window; }

    // What is played.
    const WAVEFORMATEX& GetFormat() const { return m_format; }
    const std::vector<int16_t>& GetSamples() const { return m_samples; }

private:
    // The end of a single playback, as the output reports it.
    void WaveOutCallback();
    bool ApplyVolume();

    WAVEFORMATEX m_srcFormat;
    std::vector<int16_t> m_srcSamples;
    float m_fSrcSpeed = 1.0f;
    std::mutex m_lock;
    std::unique_ptr<PcmPlayback> m_device;
    WAVEFORMATEX m_format;
    std::vector<int16_t> m_samples;
    bool m_bLoop = false;
    bool m_bPlayingLoop = false;
    std::atomic<bool> m_bStopping{false};
    QPointer<QObject> m_notifyWnd;
    float m_fVolume = 1.0f;
    bool m_bVolumeSupported = false;
    bool m_bPlaybackRateSupported = false;
    float m_fSpeed = 1.0f;
    QString m_playError;
};
