/*
 * Assembles a thermal file in memory as nested length-prefixed blocks and writes it in one go,
 * replacing an existing file.
 */
#include "tests/instruments/support/ThermalFile.h"

#include "analyser/project/ThermalImage.h"

#include <QByteArray>
#include <QFile>

#include <cstring>

namespace thermaltest {

namespace {

// Writes the value's bytes in the machine's own order; the argument's type sets the field width,
// so 0.95f takes 4 bytes and 273.15 takes 8.
template <class T> void Put(QByteArray& out, const T& value) {
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// A block: its length, which counts its own four bytes, then the content.
QByteArray Block(const QByteArray& content) {
    QByteArray out;
    Put(out, uint32_t(content.size() + 4));
    out.append(content);
    return out;
}

} // namespace

bool WriteThermalFile(const QString& path, const ThermalFile& file) {
    QByteArray header;
    Put(header, 0.95f);
    Put(header, int32_t(0));
    Put(header, k220::UnitCelsius);
    Put(header, uint8_t(1));
    Put(header, 273.15);
    Put(header, 373.15);
    Put(header, file.left);
    Put(header, file.top);
    Put(header, file.width);
    Put(header, file.height);
    QByteArray info;
    info.append(8, '\0');
    Put(info, file.pixelsPerRow);
    Put(info, int32_t(file.temperatures.size()));
    // The inner length covers only the 16 info bytes, giving 20. Pixels follow it and count in the
    // outer block alone: four of them make that length 20 + 16 + 4 = 40.
    QByteArray image = Block(info);
    for (float t : file.temperatures)
        Put(image, t);
    QByteArray bytes;
    Put(bytes, k220::ThermalImageKind);
    bytes.append(Block(Block(header) + Block(image)));
    QFile out(path);
    return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(bytes) == bytes.size();
}

} // namespace thermaltest
