/*
 * Converts between a WAVEFORMATEX with its sound bytes and the little-endian RIFF/WAVE layout,
 * whatever the byte order of the machine. Building appends the header fields in file order;
 * parsing walks the chunks until it reaches the sound data. The Get helpers check no bounds, so
 * the parser makes sure of the sizes before it calls them.
 */
#include "core/gui/WaveFile.h"

#include <QFile>
#include <QtEndian>

namespace {

void Put16(QByteArray& out, uint16_t v) {
    char bytes[2];
    qToLittleEndian(v, bytes);
    out.append(bytes, 2);
}

void Put32(QByteArray& out, uint32_t v) {
    char bytes[4];
    qToLittleEndian(v, bytes);
    out.append(bytes, 4);
}

uint16_t Get16(const QByteArray& in, qsizetype at) {
    return qFromLittleEndian<uint16_t>(in.constData() + at);
}

uint32_t Get32(const QByteArray& in, qsizetype at) {
    return qFromLittleEndian<uint32_t>(in.constData() + at);
}

} // namespace

WAVEFORMATEX MakePcm16MonoFormat(uint32_t sampleRate) {
    WAVEFORMATEX format;
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 1;
    format.nSamplesPerSec = sampleRate;
    format.nBlockAlign = 2;
    format.nAvgBytesPerSec = 2 * sampleRate;
    format.wBitsPerSample = 16;
    return format;
}

QByteArray BuildWaveHeader(const WAVEFORMATEX& format, uint32_t dataBytes) {
    // Derived from channels and bits, not taken from nBlockAlign: one channel of 16 bits gives 2
    // bytes per frame.
    const uint32_t blockAlign = uint32_t(format.nChannels) * format.wBitsPerSample / 8;
    QByteArray header;
    header.reserve(kWaveHeaderSize);
    header.append("RIFF");
    // The RIFF size leaves out its own 8-byte chunk head: 4 bytes for WAVE, 24 for the fmt chunk
    // and 8 for the head of the data chunk make 36.
    Put32(header, dataBytes + 36);
    header.append("WAVE");
    header.append("fmt ");
    Put32(header, 16);
    Put16(header, format.wFormatTag);
    Put16(header, format.nChannels);
    Put32(header, format.nSamplesPerSec);
    Put32(header, format.nSamplesPerSec * blockAlign);
    Put16(header, uint16_t(blockAlign));
    Put16(header, format.wBitsPerSample);
    header.append("data");
    Put32(header, dataBytes);
    return header;
}

// The outputs are written as the chunks are met, so format may already be changed when the result
// is false. The RIFF size field isn't compared with the image.
bool ParseWaveImage(const QByteArray& image, WAVEFORMATEX& format, QByteArray& data) {
    if (image.size() < 12 || !image.startsWith("RIFF") || image.mid(8, 4) != "WAVE")
        return false;
    bool haveFormat = false;
    qsizetype at = 12;
    while (at + 8 <= image.size()) {
        const QByteArray id = image.mid(at, 4);
        const qsizetype size = qsizetype(Get32(image, at + 4));
        const qsizetype body = at + 8;
        // Compared with the bytes that remain, so every read and the step to the next chunk start
        // from a body that lies within the image.
        if (size > image.size() - body)
            return false;
        if (id == "fmt ") {
            if (size < 16)
                return false;
            // Resetting first leaves cbSize at 0; bytes of a longer fmt chunk beyond the first 16
            // are not read.
            format = WAVEFORMATEX();
            format.wFormatTag = Get16(image, body);
            format.nChannels = Get16(image, body + 2);
            format.nSamplesPerSec = Get32(image, body + 4);
            format.nAvgBytesPerSec = Get32(image, body + 8);
            format.nBlockAlign = Get16(image, body + 12);
            format.wBitsPerSample = Get16(image, body + 14);
            haveFormat = true;
        } else if (id == "data") {
            // Sound bytes mean nothing without their format, so a data chunk ahead of the fmt
            // chunk fails.
            if (!haveFormat)
                return false;
            // The first data chunk ends the walk; whatever follows it is ignored. For odd sizes
            // before it, a body of 5 bytes moves the position on by 6.
            data = image.mid(body, size);
            return true;
        }
        // Chunks are padded to an even size.
        at = body + size + (size & 1);
    }
    return false;
}

bool ReadWaveFile(const QString& path, WAVEFORMATEX& format, QByteArray& data) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return ParseWaveImage(file.readAll(), format, data);
}
