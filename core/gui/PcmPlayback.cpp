#include "core/gui/PcmPlayback.h"

#include "core/ModuleLoader.h"
#include "core/ProgramLog.h"
#include "core/gui/SoundApi.h"

namespace {

// The sound output, loaded from the program's folder at the first call; null without it.
sound::ISoundOutput* GetSoundOutput() {
    static sound::ISoundOutput* const output = modules::Load<sound::ISoundOutput>(
        sound::kModuleFile, sound::kEntryName, sound::kInterfaceVersion, "sound");
    return output;
}

} // namespace

PcmPlayback::PcmPlayback(QObject* parent) : QObject(parent) {}

PcmPlayback::~PcmPlayback() {
    Stop();
}

bool PcmPlayback::HasAudioOutput() {
    sound::ISoundOutput* output = GetSoundOutput();
    return output && output->HasOutputDevice();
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
    sound::ISoundOutput* output = GetSoundOutput();
    if (!output) {
        Fail(QStringLiteral("the sound module cannot be loaded"));
        return false;
    }
    sound::PcmRequest request;
    request.pcm = pcm;
    request.sampleRate = int(format.nSamplesPerSec);
    request.channels = format.nChannels;
    request.loop = loop;
    request.volume = volume;
    request.finished = [this] { emit Finished(); };
    QString error;
    m_playback = output->Start(std::move(request), error);
    if (!m_playback) {
        Fail(error);
        return false;
    }
    return true;
}

void PcmPlayback::Stop() {
    m_playback.reset();
}

bool PcmPlayback::IsActive() const {
    return m_playback && m_playback->IsActive();
}

int64_t PcmPlayback::ProcessedMs() const {
    return m_playback ? m_playback->ProcessedUSecs() / 1000 : 0;
}

bool PcmPlayback::SetVolume(float volume) {
    return m_playback && m_playback->SetVolume(volume);
}
