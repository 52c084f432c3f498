#pragma once

#include "platform/WinTime.h"

#include <gtest/gtest.h>

#include "core/k220/PhysicalUnit.h"
#include "core/k220/Stream.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstring>
#include <functional>

namespace analysertest {

// The FILETIME of a calendar time, without zone.
inline FILETIME FromCalendar(uint16_t y, uint16_t mo, uint16_t d, uint16_t h, uint16_t mi, uint16_t s,
                             uint16_t ms) {
    SYSTEMTIME st{};
    st.wYear = y, st.wMonth = mo, st.wDay = d, st.wHour = h, st.wMinute = mi, st.wSecond = s,
    st.wMilliseconds = ms;
    FILETIME ft;
    EXPECT_TRUE(platform::SystemTimeToFileTime(st, ft));
    return ft;
}

// Little-endian byte image builder for the expected stored forms.
struct Bytes {
    QByteArray b;
    template <typename T> Bytes& put(T v) {
        b.append(reinterpret_cast<const char*>(&v), sizeof v);
        return *this;
    }
    Bytes& u8(uint8_t v) { return put(v); }
    Bytes& u16(uint16_t v) { return put(v); }
    Bytes& u32(uint32_t v) { return put(v); }
    Bytes& i32(int32_t v) { return put(v); }
    Bytes& f32(float v) { return put(v); }
    Bytes& f64(double v) { return put(v); }
    Bytes& raw(const QByteArray& r) {
        b.append(r);
        return *this;
    }
    Bytes& zeros(int n) {
        b.append(QByteArray(n, '\0'));
        return *this;
    }
    // A block: its length (counting itself) and the content.
    Bytes& block(const QByteArray& content) {
        u32(static_cast<uint32_t>(content.size() + 4));
        return raw(content);
    }
    // The 36-byte PhysicalUnit block.
    Bytes& unit(const k220::PhysicalUnit& u) {
        u32(36).i32(u.unit).i32(u.prefix);
        b.append(u.text, 20);
        return i32(u.codePage);
    }
    // A 32-bit byte count and the 8-bit text.
    Bytes& narrow(const char* text) {
        const uint32_t n = static_cast<uint32_t>(std::strlen(text));
        u32(n);
        b.append(text, static_cast<int>(n));
        return *this;
    }
    // A 32-bit byte count and UTF-16LE code units.
    Bytes& wide(const QString& text) {
        u32(static_cast<uint32_t>(text.size() * 2));
        b.append(reinterpret_cast<const char*>(text.utf16()), static_cast<int>(text.size() * 2));
        return *this;
    }
    int size() const { return static_cast<int>(b.size()); }
};

// A memory stream over a private copy of the bytes.
struct MemReader {
    QByteArray bytes;
    k220::StreamMem s;
    // An empty image leaves the stream without a block, so that every read fails.
    explicit MemReader(const QByteArray& b) : bytes(b) {
        if (!bytes.isEmpty())
            s.Attach(bytes.data(), static_cast<uint32_t>(bytes.size()));
    }
};

// Writes through `write` into a memory stream of `capacity` bytes; the bytes written, or a
// null array when the writer failed.
inline QByteArray WriteToBytes(const std::function<bool(k220::Stream&)>& write, int capacity = 1 << 20) {
    QByteArray block(capacity, '\0');
    k220::StreamMem out;
    out.Attach(block.data(), static_cast<uint32_t>(block.size()));
    if (!write(out))
        return QByteArray();
    return block.left(static_cast<int>(out.Tell()));
}

// Reads the whole image through `read`; false when the read failed or did not end at the
// image's end. The error is handed back.
inline bool ReadAll(const QByteArray& image, const std::function<bool(k220::Stream&)>& read,
                    int32_t* error = nullptr) {
    MemReader in(image);
    const bool ok = read(in.s);
    if (error != nullptr)
        *error = in.s.error;
    return ok && in.s.Tell() == image.size();
}

} // namespace analysertest
