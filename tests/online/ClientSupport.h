#pragma once

#include "online/SimUnit.h"
#include "online/t516/T500Client.h"

#include "analyser/MeasSetup.h"
#include "core/k220/Stream.h"

#include <gtest/gtest.h>

#include <QtEndian>

#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

inline QByteArray FromHex(const char* hex) {
    return QByteArray::fromHex(QByteArray(hex).replace(' ', ""));
}

inline std::string ToHex(const QByteArray& bytes) {
    return bytes.toHex(' ').toStdString();
}

// A zero-terminated text in a zero-filled field of size bytes.
inline QByteArray Field(const QByteArray& text, qsizetype size) {
    QByteArray field(size, '\0');
    std::memcpy(field.data(), text.constData(), size_t(text.size()));
    return field;
}

inline QByteArray Utf16(const char16_t* text) {
    QByteArray out;
    for (; *text != 0; ++text) {
        out.append(char(*text & 0xFF));
        out.append(char(*text >> 8));
    }
    return out;
}

// A setup record as the unit lists it, written by the analyser library's writer.
inline QByteArray SetupRecord(const char* name) {
    k220::MeasSetup setup;
    k220::InitMeasurementNode(setup);
    std::strncpy(setup.name, name, sizeof setup.name - 1);
    QByteArray bytes(qsizetype(k220::MeasSetupSize(setup)), '\0');
    k220::StreamMem stream;
    stream.Attach(bytes.data(), uint32_t(bytes.size()));
    EXPECT_TRUE(k220::WriteMeasSetup(setup, stream));
    bytes.truncate(qsizetype(stream.Tell()));
    return bytes;
}

// A value block with the status word and the data bytes, the rest of the header zero.
inline QByteArray ValueBlock(int32_t status, const QByteArray& data) {
    QByteArray header(131, '\0');
    qToLittleEndian<uint32_t>(uint32_t(status), header.data() + 61);
    QByteArray block;
    char n[4];
    qToLittleEndian<int32_t>(131, n);
    block.append(n, 4);
    block += header;
    qToLittleEndian<int32_t>(int32_t(data.size()), n);
    block.append(n, 4);
    return block + data;
}

// A value block of a T516 queue item: the status, the local time (FILETIME ticks) and the
// element count.
inline QByteArray T516ItemResult(uint32_t status, uint64_t localTicks, const QByteArray& data,
                                 int32_t count = 1) {
    QByteArray block = ValueBlock(int32_t(status), data);
    qToLittleEndian<uint64_t>(localTicks, block.data() + 4 + 12);
    qToLittleEndian<int32_t>(count, block.data() + 4 + 53);
    return block;
}

// One item of a T516 unit's queue: length, the 128-byte name and the result.
inline QByteArray T516QueueItem(const QByteArray& name, const QByteArray& result) {
    QByteArray item(4, '\0');
    qToLittleEndian<int32_t>(int32_t(128 + result.size()), item.data());
    return item + Field(name, 128) + result;
}

// A simulated unit and a client of it.
class SimClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(unit.IsListening());
        client = std::make_unique<CT500_Client>(unit.Address());
    }

    // The single framed request of a call.
    sim::FrameRequest OnlyRequest() {
        const auto requests = unit.Requests();
        EXPECT_EQ(requests.size(), 1u);
        return requests.empty() ? sim::FrameRequest{-1, {}} : requests.back();
    }

    sim::SimUnit unit;
    std::unique_ptr<CT500_Client> client;
};

class Client : public SimClientTest {};
class Packets : public SimClientTest {};
