#pragma once

// Recorder records with a chosen preview: written as recorder projects, stored through the
// record rows, the preview blob then replaced by the bytes given.
#include "analyser/project/RecordHeader.h"
#include "database/schema/SchemaTables.h"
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

// Stores a record of the header and data, then its preview blob; gives its id.
inline int32_t StoreRecordWithPreview(RecordPlant& plant, CDataCell* cell, const SYSTEMTIME& time,
                                      const k220::RecordHeader& header, const QByteArray& data,
                                      const QByteArray& preview) {
    const int32_t id = plant.StoreRecord(cell, time, header, data);
    const QString file = plant.folder.file(QStringLiteral("preview-%1").arg(id));
    EXPECT_TRUE(testsupport::WriteBytes(file, preview));
    EXPECT_TRUE(plant.db->WriteBlobFromFile(Tbl_Records.name, QStringLiteral("Preview"),
                                            QStringLiteral("ID=%1").arg(id), file, nullptr, 0, 0));
    return id;
}

} // namespace recordtest
