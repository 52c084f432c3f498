/*
 * Frames records as length-prefixed blocks on a Stream. BlockReader notes the block's end in
 * Begin, tests the stream position against it before optional fields, and in End moves there
 * whatever was consumed. BlockWriter states the length first, and its End accepts only the exact
 * position that length promised. Both borrow the stream that Begin receives, so Begin must come
 * first, and nested records move the same stream position. The size functions must count the same
 * bytes as the matching text writers, or a block's End fails.
 */
#include "core/k220/BlockFrame.h"

#include <cstring>
#include <new>

namespace k220 {

namespace {

// Bytes before the first NUL, at most capacity.
uint32_t NarrowLength(const char* buffer, uint32_t capacity) {
    return static_cast<uint32_t>(strnlen(buffer, capacity));
}

} // namespace

// ---- BlockReader ----

bool BlockReader::Begin(Stream& s) {
    stream = &s;
    ahead = s.AsReadAhead();
    const int64_t start = s.Tell();
    if (start < 0) {
        s.error = StreamErrorSeekRead;
        return false;
    }
    if (!s.Read(&length, 4))
        return false;
    // Counted from before the length field: a block at 100 with length 36 ends at 136. A length
    // below 4 puts the end before the current position, so fields keep their defaults and End
    // fails.
    end = start + static_cast<int64_t>(length);
    return true;
}

bool BlockReader::End() {
    const int64_t position = stream->Tell();
    if (position < 0) {
        stream->error = StreamErrorSeekRead;
        return false;
    }
    // The seek comes before the overrun test, so even a broken block leaves the stream at its
    // declared end if the seek works.
    const bool sought = stream->Seek(end);
    if (position > end) {
        stream->error = StreamErrorBlockBroken;
        return false;
    }
    return sought;
}

// Only the field's start is tested against the end. With the end at 136, a 4-byte field at 134 is
// read whole up to 138, and End then reports the overrun.
bool BlockReader::ReadField(void* dest, uint32_t n) {
    const int64_t position = stream->Tell();
    if (position < 0)
        return false;
    if (position >= end)
        return true;
    if (!stream->Read(dest, n)) {
        if (stream->error == StreamErrorEndOfData)
            stream->error = StreamErrorBlockBroken;
        return false;
    }
    return true;
}

// Unlike ReadField, this clips at the block's end: with 6 bytes left, a request for 20 reads 6 and
// leaves the other 14 of dest unchanged.
bool BlockReader::ReadBytes(void* dest, uint32_t n) {
    const int64_t position = stream->Tell();
    if (position < 0)
        return false;
    if (position >= end || n == 0)
        return true;
    // A block that ends inside them gives the bytes up to its end, as reading them one by one would.
    const uint32_t take = end - position < n ? static_cast<uint32_t>(end - position) : n;
    if (!stream->Read(dest, take)) {
        if (stream->error == StreamErrorEndOfData)
            stream->error = StreamErrorBlockBroken;
        return false;
    }
    return true;
}

bool BlockReader::ReadFlag(uint8_t& dest) {
    if (!ReadField(dest))
        return false;
    if (dest > 1)
        dest = 1;
    return true;
}

bool BlockReader::ReadRaw(void* dest, uint32_t n) {
    return stream->Read(dest, n);
}

bool BlockReader::ReadWideText(QString& text) {
    uint32_t count = 0;
    if (!ReadOptional32(*this, count))
        return false;
    if (count == 0)
        return true;
    // A damaged count must not allocate gigabytes for bytes the stream does not hold: such
    // a read fails at the end of the data anyway.
    const int64_t position = stream->Tell();
    // The limit is what the stream still holds, not the block's end; a text that runs past the
    // block is caught by End.
    if (position < 0 || static_cast<int64_t>(count) > stream->GetLength() - position) {
        stream->error = StreamErrorEndOfData;
        return false;
    }
    try {
        text.resize(static_cast<qsizetype>(count / 2));
    } catch (const std::bad_alloc&) {
        stream->error = StreamErrorSeekRead;
        return false;
    }
    // An odd count cannot come from a writer; its last byte is passed over, never stored
    // beyond the text.
    const uint32_t evenCount = count & ~1u;
    if (evenCount > 0 && !stream->Read(text.data(), evenCount))
        return false;
    return (count & 1u) == 0 || stream->Skip(1);
}

// An absent or zero count empties the buffer, whereas ReadWideText keeps the old text. The
// terminator goes in before the read. With capacity 8 and a stored count of 11, 8 bytes are read
// and 3 skipped.
bool BlockReader::ReadNarrowText(char* buffer, uint32_t capacity) {
    uint32_t count = 0;
    if (!ReadOptional32(*this, count))
        return false;
    const uint32_t n = count < capacity ? count : capacity;
    buffer[n] = 0;
    if (n > 0 && !stream->Read(buffer, n))
        return false;
    // Writers never store more than the capacity; when a file does, the rest is passed over so
    // that the next field reads from its place.
    return count == n || stream->Skip(static_cast<int64_t>(count - n));
}

bool BlockReader::ReadCount(uint32_t& count, uint32_t minElementSize) {
    count = 0;
    if (!ReadOptional32(*this, count))
        return false;
    if (count == 0)
        return true;
    const int64_t position = stream->Tell();
    if (position < 0)
        return false;
    const int64_t left = stream->GetLength() - position;
    // With 500 bytes left, a count of 1000 at 8 bytes each needs 8000 and is refused.
    if (static_cast<int64_t>(count) * static_cast<int64_t>(minElementSize) > left) {
        stream->error = StreamErrorBlockBroken;
        return false;
    }
    return true;
}

// Length 0 means an absent or empty record with nothing to pass over; 1 to 3 cannot even cover the
// length field and fail. The 4 bytes already read are taken off the skip.
bool BlockReader::SkipNestedBlock() {
    uint32_t nestedLength = 0;
    if (!ReadOptional32(*this, nestedLength) || (nestedLength > 0 && nestedLength < 4)) {
        stream->error = StreamErrorSeekRead;
        return false;
    }
    if (nestedLength == 0)
        return true;
    return stream->Skip(static_cast<int64_t>(nestedLength) - 4);
}

// ---- BlockWriter ----

void InitBlockWriter(BlockWriter& writer) {
    writer.stream = nullptr;
    writer.end = 0;
}

bool BlockWriter::Begin(Stream& s, uint32_t blockLength) {
    stream = &s;
    const int64_t position = s.Tell();
    if (position < 0) {
        s.error = StreamErrorWrite;
        return false;
    }
    end = position + static_cast<int64_t>(blockLength);
    return s.Write(&blockLength, 4);
}

bool BlockWriter::End() {
    const int64_t position = stream->Tell();
    if (position < 0) {
        stream->error = StreamErrorWrite;
        return false;
    }
    // Nothing is repaired here: a block declared as 36 bytes at 100 must leave the stream at
    // exactly 136.
    if (position != end) {
        stream->error = StreamErrorBlockBroken;
        return false;
    }
    return true;
}

bool BlockWriter::WriteField(const void* src, uint32_t n) {
    return stream->Write(src, n);
}

bool BlockWriter::WriteWideText(const QString& text) {
    const uint32_t count = static_cast<uint32_t>(text.size()) * 2;
    return WriteField(count) && (count == 0 || WriteField(text.utf16(), count));
}

bool BlockWriter::WriteNarrowText(const char* buffer, uint32_t capacity) {
    const uint32_t count = NarrowLength(buffer, capacity);
    return WriteField(count) && (count == 0 || WriteField(buffer, count));
}

bool BlockWriter::WriteEmptyNestedBlock() {
    const uint32_t emptyLength = 4;
    return WriteField(emptyLength);
}

// ---- sizes ----

uint32_t WideTextSize(const QString& text) {
    return 4 + 2 * static_cast<uint32_t>(text.size());
}

uint32_t WideCharArraySize(const char16_t* array, uint32_t capacity) {
    uint32_t units = 0;
    while (units < capacity && array[units] != 0)
        ++units;
    return 4 + 2 * units;
}

uint32_t NarrowTextSize(const char* buffer, uint32_t capacity) {
    return 4 + NarrowLength(buffer, capacity);
}

} // namespace k220
