#pragma once

#include "core/k220/Stream.h"

#include <QString>

#include <bit>
#include <cstdint>
#include <type_traits>

// Every record of the analyser files is a block: a 32-bit little-endian length that counts its
// own 4 bytes, then the record's fields in fixed order. Readers start from the record's defaults
// and read a field only while the block has bytes left, then seek to the block's end, so older
// (shorter) and newer (longer) blocks both read.
namespace k220 {

// Fields are moved as their bytes in memory, which must then be the stored little-endian form.
static_assert(std::endian::native == std::endian::little, "the analyser files are little-endian");

// Reads one block; lives on the reader's stack.
class BlockReader {
public:
    // Takes the block start from the stream's position and reads the length.
    bool Begin(Stream& s);
    // Seeks to the block's end, skipping what the reader did not consume; a reader that went
    // past the end fails with error 20.
    bool End();

    // A plain field: left at its default when the block has ended; end of data inside the block
    // becomes error 20.
    bool ReadField(void* dest, uint32_t n);
    template <typename T> bool ReadField(T& dest) {
        static_assert(std::is_trivially_copyable_v<T> && !std::is_pointer_v<T>);
        // A field that a read-ahead holds in its buffer, without the calls of the general read:
        // the same bytes and position.
        if (ahead && ahead->Tell() < end && ahead->ReadBuffered(&dest, sizeof(T)))
            return true;
        return ReadField(&dest, sizeof(T));
    }
    // n one-byte fields at once: the bytes up to the block's end, the rest left as they were.
    bool ReadBytes(void* dest, uint32_t n);
    // One byte; a stored value above 1 reads as 1.
    bool ReadFlag(uint8_t& dest);
    // A nested record through its own reader (a callable taking the Stream&); not called when the
    // block has ended, so the nested record keeps its defaults.
    template <typename NestedReader> bool ReadNestedRecord(NestedReader&& reader);
    // A plain read with no end test, for arrays whose length the reader already knows.
    bool ReadRaw(void* dest, uint32_t n);
    // A 32-bit byte count and UTF-16LE code units; a count of 0 leaves `text` as it was.
    bool ReadWideText(QString& text);
    // A 32-bit byte count and at most `capacity` bytes into buffer, which holds capacity + 1
    // bytes and is NUL-terminated.
    bool ReadNarrowText(char* buffer, uint32_t capacity);
    // A 32-bit element count under the field rule (absent: 0). A count whose elements, at
    // `minElementSize` bytes each, cannot fit in the bytes left in the stream fails with error
    // 20 before anything is allocated for them.
    bool ReadCount(uint32_t& count, uint32_t minElementSize);
    // Passes over a nested block that the reader does not keep.
    bool SkipNestedBlock();

    Stream* stream = nullptr;
    StreamReadAhead* ahead = nullptr; // the stream, when it is a read-ahead
    int64_t end = 0;
    uint32_t length = 0;
};

// The 4-byte field of a block (trailing 32-bit fields of the records).
template <typename T> bool ReadOptional32(BlockReader& reader, T& dest) {
    static_assert(sizeof(T) == 4 && std::is_trivially_copyable_v<T>);
    return reader.ReadField(dest);
}

class BlockWriter;
// Sets the writer's stream to empty.
void InitBlockWriter(BlockWriter& writer);

// Writes one block whose length the writer declares up front.
class BlockWriter {
public:
    BlockWriter() { InitBlockWriter(*this); }

    // Writes the declared length (which counts its own 4 bytes).
    bool Begin(Stream& s, uint32_t blockLength);
    // Succeeds only when exactly the declared bytes were written; otherwise error 20.
    bool End();

    bool WriteField(const void* src, uint32_t n);
    template <typename T> bool WriteField(const T& src) {
        static_assert(std::is_trivially_copyable_v<T> && !std::is_pointer_v<T>);
        return WriteField(&src, sizeof(T));
    }
    // Byte count (2 x code units) and the code units, no terminator.
    bool WriteWideText(const QString& text);
    // Byte count and the bytes up to the first NUL, at most `capacity`.
    bool WriteNarrowText(const char* buffer, uint32_t capacity);
    // The empty nested block (the single value 4) in place of a record the writer does not fill.
    bool WriteEmptyNestedBlock();

    Stream* stream = nullptr;
    int64_t end = 0;
};

// Serialised sizes, for the declared lengths of records with texts.
uint32_t WideTextSize(const QString& text);
uint32_t WideCharArraySize(const char16_t* array, uint32_t capacity);
uint32_t NarrowTextSize(const char* buffer, uint32_t capacity);

template <typename NestedReader> bool BlockReader::ReadNestedRecord(NestedReader&& reader) {
    const int64_t position = stream->Tell();
    if (position < 0)
        return false;
    if (position >= end)
        return true;
    return reader(*stream);
}

} // namespace k220
