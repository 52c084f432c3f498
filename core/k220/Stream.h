#pragma once

#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace k220 {

// Error numbers kept in Stream::error and returned by the loaders.
enum StreamError : int32_t {
    StreamErrorNone = 0,
    StreamErrorEndOfData = 2, // a read or write reached the end, or a position outside a block
    StreamErrorWrongFileKind = 3,
    StreamErrorBlockBroken = 20, // block structure broken (see BlockFrame.h)
    StreamErrorWrite = 24,       // write failure, or a memory stream without a block
    StreamErrorSeekRead = 25,    // seek, tell or read failure of the operating system
    StreamErrorOpen = 26,        // file cannot be opened, or no block to attach
};

// Leaves the elements a container grows by uninitialised: for buffers that a read fills next.
template <typename T> struct DefaultInitAllocator : std::allocator<T> {
    template <typename U> struct rebind { using other = DefaultInitAllocator<U>; };
    DefaultInitAllocator() = default;
    template <typename U> DefaultInitAllocator(const DefaultInitAllocator<U>&) noexcept {}
    template <typename U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
    template <typename U, typename... Args> void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

// The bytes of a file read whole.
using ReadBuffer = std::vector<uint8_t, DefaultInitAllocator<uint8_t>>;

class StreamReadAhead;

// Abstract byte stream with a position and a sticky error number: operations set `error` when
// they fail and never clear it. The base does nothing and fails.
class Stream {
public:
    Stream() = default;
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;
    virtual ~Stream();

    // Moves all n bytes at the position and advances it.
    virtual bool Write(const void* data, uint32_t n);
    virtual bool Read(void* buffer, uint32_t n);
    virtual int64_t GetLength();
    virtual bool Seek(int64_t position);
    // Relative to the current position.
    virtual bool Skip(int64_t offset);
    // Relative to the end.
    virtual bool SeekFromEnd(int64_t offset);
    virtual bool Rewind();
    // The current position, negative on failure.
    virtual int64_t Tell();
    virtual bool SetLength(int64_t length);
    // The stream as a read-ahead, whose buffered fields the block readers take without a call;
    // null for the others.
    virtual StreamReadAhead* AsReadAhead() { return nullptr; }

    int32_t error = 0;
};

// A stream on an operating-system file descriptor, shared with other readers and writers.
class StreamFile : public Stream {
public:
    StreamFile() = default;
    ~StreamFile() override;

    bool OpenRead(const QString& path);
    bool OpenReadWrite(const QString& path);
    // Creates the file or truncates it, opened for reading and writing.
    bool Create(const QString& path);
    bool Close();

    bool Write(const void* data, uint32_t n) override;
    bool Read(void* buffer, uint32_t n) override;
    // 0 when no file is open.
    int64_t GetLength() override;
    bool Seek(int64_t position) override;
    bool Skip(int64_t offset) override;
    bool SeekFromEnd(int64_t offset) override;
    bool Rewind() override;
    int64_t Tell() override;
    bool SetLength(int64_t length) override;

    int32_t fd = -1;

private:
    bool Open(const QString& path, int flags);
    bool SeekTo(int64_t offset, int whence);
};

// A stream on a buffered C runtime file.
class StreamFileBuffered : public Stream {
public:
    StreamFileBuffered() = default;
    ~StreamFileBuffered() override;

    bool OpenRead(const QString& path);
    // Every write goes to the end of the file.
    bool OpenAppend(const QString& path);
    // Creates or truncates.
    bool OpenWrite(const QString& path);
    bool Close();

    bool Write(const void* data, uint32_t n) override;
    bool Read(void* buffer, uint32_t n) override;
    // The length of the file itself: bytes still in the write buffer are not counted.
    int64_t GetLength() override;
    bool Seek(int64_t position) override;
    bool Skip(int64_t offset) override;
    bool SeekFromEnd(int64_t offset) override;
    bool Rewind() override;
    int64_t Tell() override;
    bool SetLength(int64_t length) override;

    FILE* file = nullptr;

private:
    bool Open(const QString& path, const char* mode);
    bool SeekTo(int64_t offset, int whence);

    // The position as the stream's own moves left it, so that Tell asks the C runtime (a
    // system call) only after a move it cannot follow; -1 when not known. Appended writes go
    // to the end, wherever the position was: it is never kept then.
    int64_t m_position = -1;
    bool m_append = false;
};

// A read-ahead over another stream, for readers of many small fields that the file streams
// would move one system call or C runtime call each. Reads only, in the file's way: the length
// is the source's at the start, and a position may lie past it. Finish sets the source to the
// reader's position (and error).
class StreamReadAhead final : public Stream {
public:
    explicit StreamReadAhead(Stream& source);

    StreamReadAhead* AsReadAhead() override { return this; }
    // What Read does for n bytes the buffer holds from the position; false, with nothing done,
    // for any other read.
    bool ReadBuffered(void* buffer, uint32_t n) {
        const int64_t offset = position - bufferStart;
        if (offset < 0 || static_cast<uint64_t>(offset) > buffered.size() ||
            n > buffered.size() - static_cast<uint64_t>(offset))
            return false;
        std::memcpy(buffer, buffered.data() + offset, n);
        position += n;
        return true;
    }

    bool Read(void* buffer, uint32_t n) override;
    int64_t GetLength() override { return length; }
    bool Seek(int64_t target) override;
    bool Skip(int64_t offset) override;
    bool SeekFromEnd(int64_t offset) override { return Seek(length + offset); }
    bool Rewind() override { return Seek(0); }
    int64_t Tell() override { return position; }

    // The bytes read, when one fill from the start held the whole stream; otherwise empty.
    void TakeWhole(ReadBuffer& out);
    void Finish();

private:
    bool Fill(int64_t chunk);

    static constexpr int64_t ChunkSize = 256 * 1024;
    // Past large blocks skipped over only the heads are read: the blocks stay on disk.
    static constexpr int64_t SparseGap = 16 * 1024;
    static constexpr int64_t SparseChunkSize = 4096;
    Stream& source;
    ReadBuffer buffered;
    int64_t bufferStart = 0;
    int64_t length = 0;
    int64_t position = 0;
    // The source's own position as far as known, -1 when not: a seek there would be a system
    // call that moves nothing.
    int64_t sourceAt = -1;
};

// A stream on a memory block that it does not own; the block never grows.
class StreamMem : public Stream {
public:
    StreamMem() = default;
    ~StreamMem() override;

    // Detaches, then attaches the block at position 0; a null block or size 0 fails with error 26.
    bool Attach(void* block, uint32_t blockSize);
    // Forgets the block without freeing it.
    bool Detach();

    bool Write(const void* source, uint32_t n) override;
    bool Read(void* buffer, uint32_t n) override;
    int64_t GetLength() override;
    bool Seek(int64_t target) override;
    bool Skip(int64_t offset) override;
    bool SeekFromEnd(int64_t offset) override;
    bool Rewind() override;
    int64_t Tell() override;
    // The block keeps its size; only a position beyond the new length moves back.
    bool SetLength(int64_t length) override;

    uint8_t* data = nullptr;
    uint32_t size = 0;
    uint32_t position = 0;

private:
    // count = the bytes that can move at the position; false (with the error set) when not all n.
    bool Available(uint32_t n, uint32_t& count);
    bool MoveTo(int64_t target);
    // base + offset, or -1 when the sum overflows.
    static int64_t Target(uint32_t base, int64_t offset);
};

} // namespace k220
