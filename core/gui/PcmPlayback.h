#pragma once

#include "core/gui/WaveFile.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

namespace sound {
class IPlayback;
}

// Plays 16-bit PCM from memory once or in an endless loop on the default audio output, through
// the sound module (SoundApi.h), which the first playback loads. Lives on the user-interface
// thread.
class PcmPlayback : public QObject {
    Q_OBJECT
public:
    explicit PcmPlayback(QObject* parent = nullptr);
    ~PcmPlayback() override;

    // False, with the reason logged and nothing started, when there is no audio output or
    // it takes neither the format nor the start. Never waits for the sound.
    bool Start(const QByteArray& pcm, const WAVEFORMATEX& format, bool loop, float volume);
    void Stop();
    // Started and not yet at the end of a single playback.
    bool IsActive() const;
    // Milliseconds of sound handed to the output since the start.
    int64_t ProcessedMs() const;
    // False when nothing plays or the output refused it.
    bool SetVolume(float volume);

    // A default audio output is there; loads the sound module. False without the module.
    static bool HasAudioOutput();

    // Why the last start failed.
    QString LastError() const { return m_lastError; }

signals:
    // A single playback has played out.
    void Finished();

private:
    void Fail(const QString& reason);

    std::unique_ptr<sound::IPlayback> m_playback;
    QString m_lastError;
};
