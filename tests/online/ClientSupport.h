#pragma once

#include "online/SimUnit.h"
#include "online/t516/T500Client.h"

#include <gtest/gtest.h>

#include <QtEndian>

#include <chrono>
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
