#pragma once

// Recorder records with a chosen preview: written as recorder projects, stored through the
// record rows, the preview blob then replaced by the bytes given.
#include "analyser/project/RecordHeader.h"
#include "tools/RecordPlant.h"

#include <cstring>
#include <initializer_list>
#include <vector>

namespace recordtest {

// A header with the analog (DC) channels, pair (AC) channels and speed flag given, the block
// and rate values of the preview interval.
inline k220::RecordHeader MakeHeader(std::initializer_list<uint8_t> analog,
                                     std::initializer_list<uint8_t> pair, uint8_t speed,
                                     uint32_t groupsPerBlock = 1024, uint32_t rate = 51200) {
    k220::RecordHeader header;
    k220::InitRecordHeader(header);
    k220::RecordAcquisition& a = header.channelSetup.acquisition;
    int i = 0;
    for (uint8_t f : analog)
        a.dcEnabled[i++] = f;
    i = 0;
    for (uint8_t f : pair)
        a.dynamicEnabled[i++] = f;
    a.speedGroupEnabled = speed;
    a.sampleRate = rate;
    header.channelSetup.groupsPerBlock = groupsPerBlock;
    header.acquisition = a;
    return header;
}

inline QByteArray FloatBytes(const std::vector<float>& floats) {
    QByteArray bytes(qsizetype(floats.size() * 4), '\0');
    std::memcpy(bytes.data(), floats.data(), size_t(bytes.size()));
    return bytes;
}

// Writes a recorder project (header, data, preview, tail) below `folder` with the project
// writer and stores it as a record of the cell at the time; gives its id (0 on failure).
inline int32_t StoreRecorderRecord(I_Db& db, const QString& folder, CDataCell* cell, const SYSTEMTIME& time,
                                   const k220::RecordHeader& header, const QByteArray& data,
                                   const QByteArray& preview) {
    static int count = 0;
    const QString name = QStringLiteral("recorder%1").arg(++count);
    k220::ProjectRecorder project;
    project.folder = folder;
    project.name = name;
    project.header = header;
    if (project.SaveHeader() != 0) {
        ADD_FAILURE() << "header not written";
        return 0;
    }
    const QString dir = folder + QLatin1Char('/') + name;
    EXPECT_TRUE(testsupport::WriteBytes(dir + QStringLiteral("/data"), data));
    EXPECT_TRUE(testsupport::WriteBytes(dir + QStringLiteral("/preview"), preview));
    EXPECT_TRUE(testsupport::WriteBytes(dir + QStringLiteral("/tail"), QByteArray(25, '\0')));
    RecordingRec rec;
    rec.Time = SystemTimeToSqlTimestamp(time);
    rec.Note = name;
    if (!db.SaveRecord(cell, rec, dir, nullptr, 0, 0)) {
        ADD_FAILURE() << "record not stored";
        return 0;
    }
    return rec.Id;
}

inline int32_t StoreRecordWithPreview(RecordPlant& plant, CDataCell* cell, const SYSTEMTIME& time,
                                      const k220::RecordHeader& header, const QByteArray& data,
                                      const QByteArray& preview) {
    return StoreRecorderRecord(*plant.db, plant.folder.path(), cell, time, header, data, preview);
}

} // namespace recordtest
