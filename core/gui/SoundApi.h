#pragma once

// The sound output lives in a module of its own (orvex_sound.so beside the program), loaded the
// first time a sound plays, so that a start and a program that plays nothing never load Qt
// Multimedia. The module sees the program through this header alone: Qt types and callbacks.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace sound {

// Raised whenever this header changes what the two sides exchange.
inline constexpr int kInterfaceVersion = 1;
// The module's file in the program's folder and its one exported function.
inline constexpr char kModuleFile[] = "orvex_sound.so";
inline constexpr char kEntryName[] = "orvex_sound_output";

// 16-bit PCM on the default audio output, once or in an endless loop.
struct PcmRequest {
    QByteArray pcm;
    int sampleRate = 0;
    int channels = 0;
    bool loop = false;
    float volume = 1.0f;
    // A single playback has played out; called once, last thing, from the event loop.
    std::function<void()> finished;
};

// A playback; deleting it stops it.
class IPlayback {
public:
    virtual ~IPlayback() = default;
    // Started and not yet at the end of a single playback.
    virtual bool IsActive() const = 0;
    // Microseconds of sound handed to the output since the start.
    virtual int64_t ProcessedUSecs() const = 0;
    // False when the output refused it.
    virtual bool SetVolume(float volume) = 0;
    virtual void Stop() = 0;
};

class ISoundOutput {
public:
    virtual int Version() const = 0;
    virtual bool HasOutputDevice() const = 0;
    // Null, with the reason in error, when there is no output or it takes neither the format
    // nor the start. Never waits for the sound.
    virtual std::unique_ptr<IPlayback> Start(PcmRequest request, QString& error) = 0;

protected:
    ~ISoundOutput() = default;
};

} // namespace sound
