#pragma once

// Data files of the measurement classes, written byte by byte by the tests: the 131-byte record
// header, the definition and channel-setup blocks of the first record, then each record's data.
#include "../AnalyserTestSupport.h"

#include "analyser/AnalyserPaths.h"
#include "analyser/ChannelSetup.h"
#include "analyser/MeasDefinition.h"
#include "analyser/MeasSetup.h"
#include "analyser/buffers/DataBuffer.h"
#include "analyser/buffers/DataBufferFactory.h"
#include "analyser/project/ProjectAnalyser.h"
#include "analyser/project/RecordIndex.h"
#include "analyser/project/Reference.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace classfiles {

inline constexpr uint32_t FileNumber = 7;

// One record: the header fields the classes read, its data block and, for the first record,
// the channel setups to carry (the definition always goes with the first).
struct Record {
    int64_t ticks = 1000;
    uint32_t sampleCount = 0;
    int32_t status = 0;
    int32_t linear = 1;
    uint8_t layout = 0;
    double speed = 25.0;
    double level = 0.0;
    QByteArray data;
    // Stored length when it is not the data's size.
    int64_t dataLength = -1;
};

inline void PutAt(QByteArray& b, int at, const void* v, int n) {
    std::memcpy(b.data() + at, v, static_cast<size_t>(n));
}
template <typename T> void PutAt(QByteArray& b, int at, T v) {
    PutAt(b, at, &v, sizeof v);
}

inline QByteArray DoublesBytes(const std::vector<double>& values) {
    return QByteArray(reinterpret_cast<const char*>(values.data()), static_cast<int>(values.size() * 8));
}

// The 131-byte header at the offsets of the stored form.
inline QByteArray HeaderBytes(const Record& r, bool first, int channels, int32_t number = FileNumber) {
    QByteArray h(131, '\0');
    PutAt(h, 0, number);
    PutAt(h, 4, static_cast<uint64_t>(r.ticks));
    PutAt(h, 12, static_cast<uint64_t>(r.ticks));
    PutAt(h, 24, uint8_t{1});
    PutAt(h, 29, uint8_t{first ? uint8_t(1) : uint8_t(0)});
    PutAt(h, 30, uint8_t{first && channels > 0 ? uint8_t(1) : uint8_t(0)});
    PutAt(h, 31, uint8_t{first && channels > 1 ? uint8_t(1) : uint8_t(0)});
    PutAt(h, 41, r.speed);
    PutAt(h, 53, r.sampleCount);
    PutAt(h, 57, static_cast<uint32_t>(r.dataLength >= 0 ? r.dataLength : r.data.size()));
    PutAt(h, 61, r.status);
    PutAt(h, 73, r.level);
    PutAt(h, 86, r.layout);
    PutAt(h, 87, int32_t{1});
    PutAt(h, 127, r.linear);
    return h;
}

inline QByteArray DefinitionBytes(const k220::MeasDefinition& d) {
    return analysertest::WriteToBytes([&](k220::Stream& s) { return k220::WriteMeasParams(d, s); });
}

// A file of the records; the first carries the definition and the channel setups the
// definition has (of the kind it reads), with the angles given (0 for the others).
inline QByteArray FileBytes(const k220::MeasDefinition& d, const std::vector<Record>& records,
                            std::vector<float> angles = {}, int32_t number = FileNumber) {
    QByteArray out;
    const bool dc = k220::ReadsDcChannel(d);
    const int channels = k220::RecordChannelCount(d);
    angles.resize(static_cast<size_t>(channels), 0.0f);
    for (size_t i = 0; i < records.size(); ++i) {
        out += HeaderBytes(records[i], i == 0, channels, number);
        if (i == 0) {
            out += DefinitionBytes(d);
            for (float angle : angles) {
                if (dc) {
                    k220::DcChannelSetup c;
                    c.range = angle;
                    out += analysertest::WriteToBytes(
                        [&](k220::Stream& s) { return k220::WriteDcChannelSetup(c, s); });
                } else {
                    k220::ChannelSetup c;
                    c.range = angle;
                    out += analysertest::WriteToBytes(
                        [&](k220::Stream& s) { return k220::WriteChannelSetup(c, s); });
                }
            }
        }
        out += records[i].data;
    }
    return out;
}

// A definition of the type from the default one, with the count or lines field set.
inline k220::MeasDefinition Definition(int32_t type, int32_t countField = -1, int32_t count = 0) {
    k220::MeasDefinition d = k220::DefaultMeasDefinition();
    if (type == 4)
        d = k220::DefaultSpectrumDefinition();
    d.SetDataType(type);
    if (countField >= 0)
        d.Set(static_cast<uint32_t>(countField), count);
    return d;
}

inline void SetupOf(k220::MeasSetup& setup, const k220::MeasDefinition& d) {
    k220::InitMeasSetup(setup);
    k220::InitDefaultMeasSetup(setup);
    setup.number = FileNumber;
    setup.body.measurement.params = d;
}

// The factory's buffer for the definition, opened over the folder's data file.
inline std::unique_ptr<k220::DataBuffer> OpenBuffer(const testsupport::TempFolder& dir,
                                                    const k220::MeasDefinition& d) {
    k220::MeasSetup setup;
    SetupOf(setup, d);
    std::unique_ptr<k220::DataBuffer> buffer(k220::CreateDataBufferForSetup(&setup, nullptr));
    k220::FreeMeasSetup(setup);
    if (buffer)
        buffer->Open(dir.path(), dir.path());
    return buffer;
}

inline std::unique_ptr<k220::DataBuffer> OpenFile(const testsupport::TempFolder& dir,
                                                  const k220::MeasDefinition& d, const QByteArray& image) {
    EXPECT_TRUE(testsupport::WriteBytes(k220::FormatDataFileName(dir.path(), FileNumber), image));
    return OpenBuffer(dir, d);
}

// A project folder "Route" below `folder` whose script holds the measurement FileNumber (of
// the definition) under a point, with the reference written by `reference` when given.
inline void WriteProject(const QString& folder, const k220::MeasDefinition& d,
                         const std::function<bool(k220::Stream&, const k220::MeasParams*)>& reference = {}) {
    using namespace k220;
    const QString project = folder + "/Route";
    ASSERT_TRUE(QDir().mkpath(project));
    const auto node = [](uint32_t kind, uint32_t number, uint32_t parent) {
        MeasSetup s;
        InitMeasSetup(s);
        s.recordSize = 3896;
        s.number = number;
        s.parentNumber = parent;
        s.body.recordSize = 3728;
        s.body.kind = kind;
        return s;
    };
    QByteArray script(8, '\0');
    script[0] = 5;
    MeasSetup measurement = node(Measurement, FileNumber, 3);
    measurement.body.measurement.params = d;
    for (const MeasSetup& s : {node(Root, 1, 1), node(Machine, 2, 1), node(MeasPoint, 3, 2), measurement}) {
        script += analysertest::WriteToBytes([&](Stream& out) { return WriteMeasSetup(s, out); });
    }
    ASSERT_TRUE(testsupport::WriteBytes(project + "/script", script));
    if (reference) {
        ReferenceFile file;
        ASSERT_TRUE(file.Create(project + "/references"));
        Stream* out = nullptr;
        ASSERT_TRUE(file.Add(FileNumber, out));
        ASSERT_TRUE(reference(*out, &d));
        ASSERT_TRUE(file.Finish());
    }
}

// The buffer's setup shaped as the project's node, so that updates reach it.
inline void JoinProject(k220::DataBuffer& buffer, k220::ProjectAnalyser& project) {
    buffer.project = &project;
    buffer.setup.recordSize = 3896;
    buffer.setup.parentNumber = 3;
    buffer.setup.body.recordSize = 3728;
}

// Current and trend tables of `rows` rows for 10 samples, given to the buffer.
inline void GiveTables(k220::DataBuffer& buffer, uint32_t rows) {
    auto current = std::make_unique<k220::TrendTable>();
    k220::AllocateTrendStore(*current, 10, rows, 5, false);
    buffer.SetCurrentTable(std::move(current));
    auto trend = std::make_unique<k220::TrendTable>();
    k220::AllocateTrendStore(*trend, 10, rows, 5, false);
    buffer.SetTrendTable(std::move(trend));
}

// Opens every cut and every single-byte flip of the image and selects each record; `largest`
// answers the largest sample count the buffer's arrays were sized for, which must stay within
// the file.
inline void WalkDamaged(const k220::MeasDefinition& d, const QByteArray& image,
                        const std::function<uint64_t(k220::DataBuffer&)>& largest) {
    testsupport::TempFolder dir;
    auto buffer = OpenBuffer(dir, d);
    ASSERT_TRUE(buffer);
    const auto walk = [&](const QByteArray& bytes, const char* what, int at) {
        ASSERT_TRUE(testsupport::WriteBytes(k220::FormatDataFileName(dir.path(), FileNumber), bytes));
        buffer->Open(dir.path(), dir.path());
        for (uint32_t i = 0; i <= buffer->RecordCount(); ++i)
            buffer->SelectRecord(i);
        EXPECT_LE(largest(*buffer), static_cast<uint64_t>(std::max<int64_t>(bytes.size(), 64)))
            << what << " " << at;
        buffer->Close();
    };
    for (int cut = 0; cut < image.size(); ++cut)
        walk(image.left(cut), "cut", cut);
    for (int at = 0; at < image.size(); ++at) {
        QByteArray flipped = image;
        flipped[at] = static_cast<char>(flipped[at] ^ 0xFF);
        walk(flipped, "flip", at);
    }
}

} // namespace classfiles
