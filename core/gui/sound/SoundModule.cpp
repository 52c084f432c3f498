// The sound output module: the only code that links Qt Multimedia.
#include "core/gui/SoundApi.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// The sound bytes read once, or round and round for a loop.
class PcmSource : public QIODevice {
public:
    PcmSource(QByteArray pcm, bool loop) : m_pcm(std::move(pcm)), m_bLoop(loop) {}

    bool isSequential() const override { return true; }
    // An endless loop has no real remainder, so the largest 32-bit value is reported. An empty
    // loop falls through to the true count instead, in line with readData, which gives 0 bytes for
    // it.
    qint64 bytesAvailable() const override {
        if (m_bLoop && !m_pcm.isEmpty())
            return std::numeric_limits<qint32>::max();
        return (m_pcm.size() - m_pos) + QIODevice::bytesAvailable();
    }
    bool atEnd() const override { return !m_bLoop && m_pos >= m_pcm.size(); }

protected:
    // Fills the request piece by piece, going back to the start as often as a loop needs. With 10
    // bytes held, position 8 and 14 wanted, a loop copies 2, 10 and 2 bytes and ends at position
    // 2; a single playback returns 2, then 0 on the next call.
    qint64 readData(char* data, qint64 maxSize) override {
        qint64 done = 0;
        // Without the test for an empty array a loop would spin here forever, copying 0 bytes each
        // round.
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

class Playback final : public sound::IPlayback {
public:
    Playback(const QAudioDevice& device, const QAudioFormat& format, sound::PcmRequest request)
        : m_source(std::move(request.pcm), request.loop), m_bLoop(request.loop),
          m_finished(std::move(request.finished)), m_sink(device, format) {
        m_source.open(QIODevice::ReadOnly);
        m_sink.setVolume(std::clamp(request.volume, 0.0f, 1.0f));
        // The sink is also the context object, so the handler, which holds a bare this, goes away
        // with the sink.
        QObject::connect(&m_sink, &QAudioSink::stateChanged, &m_sink, [this](QAudio::State state) {
            // Idle means the source ran dry: the end of a single playback.
            if (state == QAudio::IdleState && !m_bLoop && !m_bDone) {
                // Set before the sink stops and m_finished runs, so that IsActive already answers
                // false there and a further idle state cannot report the end twice.
                m_bDone = true;
                m_sink.stop();
                if (m_finished)
                    m_finished(); // may delete this playback
            }
        });
    }
    ~Playback() override { Stop(); }

    // Starting is kept apart from construction so that a refusal can be returned. The sink pulls
    // from m_source by itself, so the call does not wait for the sound.
    bool Begin() {
        m_sink.start(&m_source);
        return m_sink.error() == QAudio::NoError && m_sink.state() != QAudio::StoppedState;
    }

    bool IsActive() const override { return !m_bDone && m_sink.state() != QAudio::StoppedState; }
    int64_t ProcessedUSecs() const override { return m_sink.processedUSecs(); }
    bool SetVolume(float volume) override {
        m_sink.setVolume(std::clamp(volume, 0.0f, 1.0f));
        return m_sink.error() == QAudio::NoError;
    }
    // The handler is cut off before the sink stops, so stopping by hand does not call m_finished.
    // The destructor relies on this too.
    void Stop() override {
        m_sink.disconnect();
        m_sink.stop();
    }

private:
    PcmSource m_source;
    bool m_bLoop;
    bool m_bDone = false;
    std::function<void()> m_finished;
    // Declared last: it goes first, before the source it reads.
    QAudioSink m_sink;
};

class SoundOutput final : public sound::ISoundOutput {
public:
    int Version() const override { return sound::kInterfaceVersion; }

    bool HasOutputDevice() const override { return !QMediaDevices::defaultAudioOutput().isNull(); }

    std::unique_ptr<sound::IPlayback> Start(sound::PcmRequest request, QString& error) override {
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull()) {
            error = QStringLiteral("no audio output device");
            return nullptr;
        }
        QAudioFormat format;
        format.setSampleRate(request.sampleRate);
        format.setChannelCount(request.channels);
        format.setSampleFormat(QAudioFormat::Int16);
        if (!device.isFormatSupported(format)) {
            error = QStringLiteral("the audio output \"%1\" does not take %2 Hz, %3 channel(s), 16 bits")
                        .arg(device.description())
                        .arg(request.sampleRate)
                        .arg(request.channels);
            return nullptr;
        }
        // The request is moved away here, so its rate and channels must be used before this line.
        auto playback = std::make_unique<Playback>(device, format, std::move(request));
        if (!playback->Begin()) {
            error = QStringLiteral("the audio output \"%1\" did not start").arg(device.description());
            return nullptr;
        }
        return playback;
    }
};

} // namespace

// C linkage keeps the exported name unmangled, so it can be looked up by name. The object is a
// function-local static: the caller must not delete it.
extern "C" Q_DECL_EXPORT sound::ISoundOutput* orvex_sound_output() {
    static SoundOutput output;
    return &output;
}
