#include "core/gui/PcmPlayback.h"

#include "core/ProgramLog.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>

#include <algorithm>
#include <cstring>
#include <limits>

// The sound bytes read once, or round and round for a loop.
class PcmSource : public QIODevice {
public:
    PcmSource(QByteArray pcm, bool loop) : m_pcm(std::move(pcm)), m_bLoop(loop) {}

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override {
        if (m_bLoop && !m_pcm.isEmpty())
            return std::numeric_limits<qint32>::max();
        return (m_pcm.size() - m_pos) + QIODevice::bytesAvailable();
    }
    bool atEnd() const override { return !m_bLoop && m_pos >= m_pcm.size(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        qint64 done = 0;
        while (done < maxSize && !m_pcm.isEmpty()) {
            if (m_pos >= m_pcm.size()) {
                if (!m_bLoop)
                    break;
                m_pos = 0;
            }
            const qint64 n = std::min(maxSize - done, qint64(m_pcm.size() - m_pos));
            std::memcpy(data + done, m_pcm.constData() + m_pos, size_t(n));
            done += n;
            m_pos += n;
        }
        return done;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_pcm;
    qsizetype m_pos = 0;
    bool m_bLoop;
};

PcmPlayback::PcmPlayback(QObject* parent) : QObject(parent) {}

PcmPlayback::~PcmPlayback() {
    Stop();
}

void PcmPlayback::Fail(const QString& reason) {
    m_lastError = reason;
    WriteLog(QStringLiteral("Sound: %s"), reason);
    Stop();
}

bool PcmPlayback::Start(const QByteArray& pcm, const WAVEFORMATEX& format, bool loop, float volume) {
    Stop();
    m_lastError.clear();
    if (pcm.isEmpty() || format.wFormatTag != WAVE_FORMAT_PCM || format.wBitsPerSample != 16 ||
        format.nChannels == 0 || format.nSamplesPerSec == 0) {
        Fail(QStringLiteral("nothing to play"));
        return false;
    }
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) {
        Fail(QStringLiteral("no audio output device"));
        return false;
    }
    QAudioFormat audioFormat;
    audioFormat.setSampleRate(int(format.nSamplesPerSec));
    audioFormat.setChannelCount(format.nChannels);
    audioFormat.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(audioFormat)) {
        Fail(QStringLiteral("the audio output \"%1\" does not take %2 Hz, %3 channel(s), 16 bits")
                 .arg(device.description())
                 .arg(format.nSamplesPerSec)
                 .arg(format.nChannels));
        return false;
    }
    m_bLoop = loop;
    m_bDone = false;
    m_source = std::make_unique<PcmSource>(pcm, loop);
    m_source->open(QIODevice::ReadOnly);
    m_sink = std::make_unique<QAudioSink>(device, audioFormat);
    m_sink->setVolume(std::clamp(volume, 0.0f, 1.0f));
    connect(m_sink.get(), &QAudioSink::stateChanged, this, [this](QAudio::State state) {
        // Idle means the source ran dry: the end of a single playback.
        if (state == QAudio::IdleState && m_sink && !m_bLoop && !m_bDone) {
            m_bDone = true;
            m_sink->stop();
            emit Finished();
        }
    });
    m_sink->start(m_source.get());
    if (m_sink->error() != QAudio::NoError || m_sink->state() == QAudio::StoppedState) {
        Fail(QStringLiteral("the audio output \"%1\" did not start").arg(device.description()));
        return false;
    }
    return true;
}

void PcmPlayback::Stop() {
    if (m_sink) {
        m_sink->disconnect(this);
        m_sink->stop();
    }
    m_sink.reset();
    m_source.reset();
    m_bDone = false;
}

bool PcmPlayback::IsActive() const {
    return m_sink && !m_bDone && m_sink->state() != QAudio::StoppedState;
}

int64_t PcmPlayback::ProcessedMs() const {
    return m_sink ? m_sink->processedUSecs() / 1000 : 0;
}

bool PcmPlayback::SetVolume(float volume) {
    if (!m_sink)
        return false;
    m_sink->setVolume(std::clamp(volume, 0.0f, 1.0f));
    return m_sink->error() == QAudio::NoError;
}
