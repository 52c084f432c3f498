#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>

class PcmPlayback;

// Plays the time waveform of a graph once or in a loop, from a WAV image built in memory;
// the smallest value becomes the lowest and the largest the highest 16-bit sample.
class CSoundMgr {
public:
    CSoundMgr();
    virtual ~CSoundMgr();

    // Replaces the current sound. False, with the reason logged, when the image can't be
    // built or there is no audio output; it never waits for the sound.
    bool Play(const float* samples, int count, int sampleRate, bool loop);
    void Stop();
    // Playing, and looping or not yet past the duration.
    bool IsPlaying() const;
    // The WAV image of the samples, each written as trunc(s x k + o) with
    // k = 65535 / (max - min) and o = -32768 - min x k; false for no samples or all equal.
    bool BuildWave(const float* samples, int count, int sampleRate);

    // The image of the current sound; empty when none.
    const QByteArray& GetWaveImage() const { return m_waveImage; }
    // Why the audio output refused the sounds since the last call (the last reason), cleared
    // by the call; empty when none was refused.
    QString TakeOutputError();

private:
    bool MayStillPlay() const;

    bool m_bPlaying = false;
    uint64_t m_nStart = 0;
    uint64_t m_nDuration = 0;
    QByteArray m_waveImage;
    QString m_outputError;
    bool m_bLoop = false;
    std::unique_ptr<PcmPlayback> m_playback;
};

// The program's one sound manager.
CSoundMgr& GetSoundMgr();
