#include "tests/instruments/support/ZemoInfoFile.h"

#include <QDateTime>
#include <QFile>
#include <QTimeZone>
#include <QtEndian>

namespace zemotest {

namespace {

template <typename T> void Append(QByteArray& bytes, T value) {
    const T le = qToLittleEndian(value);
    bytes.append(reinterpret_cast<const char*>(&le), sizeof(T));
}

QDateTime UtcDate(int year, int month, int day) {
    return QDateTime(QDate(year, month, day), QTime(12, 0), QTimeZone::utc());
}

} // namespace

bool WriteInfoFile(const QString& path, uint64_t recordTime, uint32_t version) {
    QByteArray bytes("INFO");
    Append<uint32_t>(bytes, version);
    Append<uint32_t>(bytes, 17); // the record's length, itself included
    Append<uint8_t>(bytes, 1);
    Append<uint32_t>(bytes, 0);
    Append<uint64_t>(bytes, recordTime);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

uint64_t FileTimeOf(int year, int month, int day) {
    constexpr int64_t kSecondsFrom1601To1970 = 11644473600LL;
    return static_cast<uint64_t>(UtcDate(year, month, day).toSecsSinceEpoch() + kSecondsFrom1601To1970) *
           10000000ULL;
}

bool SetLastWrite(const QString& path, int year, int month, int day) {
    QFile file(path);
    return file.open(QIODevice::ReadWrite) &&
           file.setFileTime(UtcDate(year, month, day), QFileDevice::FileModificationTime);
}

} // namespace zemotest
