#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// The wave format description of the sound interfaces, and the 44-byte RIFF/WAVE header
// (one "fmt " chunk of 16 bytes, then "data") that the players build and save.
struct WAVEFORMATEX {
    uint16_t wFormatTag = 0;
    uint16_t nChannels = 0;
    uint32_t nSamplesPerSec = 0;
    uint32_t nAvgBytesPerSec = 0;
    uint16_t nBlockAlign = 0;
    uint16_t wBitsPerSample = 0;
    uint16_t cbSize = 0;
};

constexpr uint16_t WAVE_FORMAT_PCM = 1;
constexpr uint16_t WAVE_FORMAT_IEEE_FLOAT = 3;
constexpr int kWaveHeaderSize = 44;

// PCM, one channel, 16 bits at the rate.
WAVEFORMATEX MakePcm16MonoFormat(uint32_t sampleRate);

// The header for dataBytes of sound in the format: block align = channels x bits / 8,
// bytes per second = rate x block align, RIFF size = dataBytes + 36.
QByteArray BuildWaveHeader(const WAVEFORMATEX& format, uint32_t dataBytes);

// The format and the sound bytes of a RIFF/WAVE image; chunks other than "fmt " and "data"
// are skipped. False when the image is not one or is cut short.
bool ParseWaveImage(const QByteArray& image, WAVEFORMATEX& format, QByteArray& data);
bool ReadWaveFile(const QString& path, WAVEFORMATEX& format, QByteArray& data);
