/*
 * Moves bytes through one interface over a raw descriptor, a C runtime FILE, a read-ahead buffer
 * on another stream, or a caller's memory block. Success is the returned bool; `error` keeps its
 * number through later successes and even through opening another file, so it describes a whole
 * run of calls, not the last one. Opening or attaching first lets go of what was held before. A
 * read-ahead moves its source as it fills, so the source's own position means nothing to others
 * until Finish, the last call, sets it to the reader's.
 */
#include "core/k220/Stream.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace k220 {

namespace {

// The size of the open file, 0 when there is none.
int64_t DescriptorLength(int fd) {
    struct stat st;
    // fstat leaves the file offset alone, unlike measuring by a seek to the end. A failing fstat
    // gives 0 too, so 0 does not prove an empty file.
    if (fd < 0 || ::fstat(fd, &st) != 0)
        return 0;
    return st.st_size;
}

} // namespace

// ---- Stream: the base does nothing ----

Stream::~Stream() = default;

// StreamReadAhead overrides neither Write nor SetLength, so both end in this base: they return
// false, with `error` unchanged and the source untouched.
bool Stream::Write(const void*, uint32_t) {
    return false;
}

bool Stream::Read(void*, uint32_t) {
    return false;
}

int64_t Stream::GetLength() {
    return 0;
}

bool Stream::Seek(int64_t) {
    return false;
}

bool Stream::Skip(int64_t) {
    return false;
}

bool Stream::SeekFromEnd(int64_t) {
    return false;
}

bool Stream::Rewind() {
    return false;
}

int64_t Stream::Tell() {
    return 0;
}

bool Stream::SetLength(int64_t) {
    return false;
}

// ---- StreamFile ----

StreamFile::~StreamFile() {
    Close();
}

bool StreamFile::Open(const QString& path, int flags) {
    Close();
    const QByteArray name = QFile::encodeName(path);
    int result;
    do {
        // A signal can interrupt open, so EINTR means try again. O_CLOEXEC keeps the descriptor
        // out of programs started later; 0666 counts only with O_CREAT and is narrowed by the
        // umask.
        result = ::open(name.constData(), flags | O_CLOEXEC, 0666);
    } while (result < 0 && errno == EINTR);
    if (result < 0) {
        error = StreamErrorOpen;
        return false;
    }
    fd = result;
    return true;
}

bool StreamFile::OpenRead(const QString& path) {
    return Open(path, O_RDONLY);
}

bool StreamFile::OpenReadWrite(const QString& path) {
    return Open(path, O_RDWR);
}

bool StreamFile::Create(const QString& path) {
    return Open(path, O_RDWR | O_CREAT | O_TRUNC);
}

bool StreamFile::Close() {
    if (fd >= 0) {
        ::close(fd);
        // With -1 a second Close, such as the destructor's, does nothing; the old number may by
        // then belong to another file.
        fd = -1;
    }
    return true;
}

bool StreamFile::Write(const void* data, uint32_t n) {
    const char* p = static_cast<const char*>(data);
    uint32_t done = 0;
    // write may take fewer bytes than asked, so the loop goes on from `done`: 100 bytes can go as
    // 60 and 40. After a failure the part already written stays in the file.
    while (done < n) {
        const ssize_t r = ::write(fd, p + done, n - done);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0) {
            error = StreamErrorWrite;
            return false;
        }
        done += static_cast<uint32_t>(r);
    }
    return true;
}

bool StreamFile::Read(void* buffer, uint32_t n) {
    char* p = static_cast<char*>(buffer);
    uint32_t done = 0;
    while (done < n) {
        const ssize_t r = ::read(fd, p + done, n - done);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0) {
            error = StreamErrorSeekRead;
            return false;
        }
        // 0 from read is the end of the file, not a system failure. With 10 bytes left and n = 16,
        // those 10 are in the buffer and the position has moved past them, though the result is
        // false.
        if (r == 0) {
            error = StreamErrorEndOfData;
            return false;
        }
        done += static_cast<uint32_t>(r);
    }
    return true;
}

int64_t StreamFile::GetLength() {
    return DescriptorLength(fd);
}

bool StreamFile::Seek(int64_t position) {
    // lseek's own failure value -1 must not pass as a seek to -1.
    if (position < 0 || ::lseek(fd, position, SEEK_SET) != position) {
        error = StreamErrorSeekRead;
        return false;
    }
    return true;
}

// lseek accepts a target past the end; only a later read there finds no data. A target before the
// start fails and leaves the position as it was.
bool StreamFile::SeekTo(int64_t offset, int whence) {
    if (::lseek(fd, offset, whence) < 0) {
        error = StreamErrorSeekRead;
        return false;
    }
    return true;
}

bool StreamFile::Skip(int64_t offset) {
    return SeekTo(offset, SEEK_CUR);
}

bool StreamFile::SeekFromEnd(int64_t offset) {
    return SeekTo(offset, SEEK_END);
}

bool StreamFile::Rewind() {
    return Seek(0);
}

int64_t StreamFile::Tell() {
    return ::lseek(fd, 0, SEEK_CUR);
}

// ftruncate does not move the offset: after shortening, the position can lie past the end. A
// failure leaves `error` as it was.
bool StreamFile::SetLength(int64_t length) {
    return fd >= 0 && ::ftruncate(fd, length) == 0;
}

// ---- StreamFileBuffered ----

StreamFileBuffered::~StreamFileBuffered() {
    // The result is lost here: a writer that must know whether its last bytes reached the file
    // calls Close itself.
    Close();
}

bool StreamFileBuffered::Open(const QString& path, const char* mode) {
    Close();
    // "e": the descriptor is not inherited by started processes.
    char fullMode[8];
    std::snprintf(fullMode, sizeof fullMode, "%se", mode);
    file = std::fopen(QFile::encodeName(path).constData(), fullMode);
    if (!file) {
        error = StreamErrorOpen;
        return false;
    }
    m_append = mode[0] == 'a';
    // Under append -1 stays for good, so the shortcut in SeekTo never matches.
    m_position = m_append ? -1 : 0;
    return true;
}

bool StreamFileBuffered::OpenRead(const QString& path) {
    return Open(path, "rb");
}

bool StreamFileBuffered::OpenAppend(const QString& path) {
    return Open(path, "ab");
}

bool StreamFileBuffered::OpenWrite(const QString& path) {
    return Open(path, "wb");
}

bool StreamFileBuffered::Close() {
    m_position = -1;
    if (!file)
        return true;
    // The buffered bytes go out here: a full disk shows only now.
    const bool flushed = std::fclose(file) == 0;
    // fclose ends the FILE even when its flush fails, so the pointer is dropped either way.
    file = nullptr;
    if (!flushed)
        error = StreamErrorWrite;
    return flushed;
}

bool StreamFileBuffered::Write(const void* data, uint32_t n) {
    if (!file || std::fwrite(data, 1, n, file) != n) {
        // After a short fwrite the place reached is unknown, so the next Tell has to ask.
        m_position = -1;
        error = StreamErrorWrite;
        return false;
    }
    if (m_position >= 0 && !m_append)
        m_position += n;
    return true;
}

namespace {
// The longest read taken byte by byte: 8 bytes go through getc_unlocked, 9 through fread_unlocked.
constexpr uint32_t kSmallRead = 8;
} // namespace

bool StreamFileBuffered::Read(void* buffer, uint32_t n) {
    if (!file) {
        error = StreamErrorSeekRead;
        return false;
    }
    // The stream is one thread's at a time: the records' many small fields skip the C runtime's
    // lock, and the smallest its call as well.
    bool read = true;
    if (n <= kSmallRead) {
        auto* bytes = static_cast<unsigned char*>(buffer);
        for (uint32_t i = 0; i < n; ++i) {
            const int c = getc_unlocked(file);
            if (c == EOF) {
                read = false;
                break;
            }
            bytes[i] = static_cast<unsigned char>(c);
        }
    } else {
        read = ::fread_unlocked(buffer, 1, n, file) == n;
    }
    if (!read) {
        // Forgetting the position also makes the next Seek a real fseeko, which clears the
        // end-of-file mark that the shortcut would leave set.
        m_position = -1;
        error = std::feof(file) ? StreamErrorEndOfData : StreamErrorSeekRead;
        return false;
    }
    if (m_position >= 0)
        m_position += n;
    return true;
}

int64_t StreamFileBuffered::GetLength() {
    return file ? DescriptorLength(::fileno(file)) : 0;
}

bool StreamFileBuffered::SeekTo(int64_t offset, int whence) {
    // Already there: the C runtime would throw its buffer away and ask the system again, which
    // a block reader's end of every block pays for.
    if (file && whence == SEEK_SET && m_position >= 0 && offset == m_position)
        return true;
    // Forgotten before the move, so a failed fseeko leaves no stale value. Only an absolute move
    // tells the new position; after Skip or SeekFromEnd it stays -1 until Tell fetches it.
    m_position = -1;
    if (!file || ::fseeko(file, offset, whence) != 0) {
        error = StreamErrorSeekRead;
        return false;
    }
    if (whence == SEEK_SET && !m_append)
        m_position = offset;
    return true;
}

bool StreamFileBuffered::Seek(int64_t position) {
    return SeekTo(position, SEEK_SET);
}

bool StreamFileBuffered::Skip(int64_t offset) {
    return SeekTo(offset, SEEK_CUR);
}

bool StreamFileBuffered::SeekFromEnd(int64_t offset) {
    return SeekTo(offset, SEEK_END);
}

bool StreamFileBuffered::Rewind() {
    return Seek(0);
}

int64_t StreamFileBuffered::Tell() {
    if (!file)
        return -1;
    if (m_position >= 0)
        return m_position;
    const int64_t position = ::ftello(file);
    if (!m_append)
        m_position = position;
    return position;
}

bool StreamFileBuffered::SetLength(int64_t length) {
    return file && ::ftruncate(::fileno(file), length) == 0;
}

// ---- StreamReadAhead ----

StreamReadAhead::StreamReadAhead(Stream& source) : source(source) {
    // Reading begins where the source stands, not at 0. If Tell fails, sourceAt stays -1 and the
    // first Fill seeks explicitly.
    length = source.GetLength();
    position = source.Tell();
    if (position < 0) {
        error = source.error;
        position = 0;
    } else {
        sourceAt = position;
    }
}

bool StreamReadAhead::Read(void* buffer, uint32_t n) {
    // All or nothing against the length: at 90 of 100 bytes a read of 20 fails without copying.
    // Subtracting, after the test for a position past the length, avoids an overflowing sum.
    if (position < 0 || position > length || static_cast<uint64_t>(length - position) < n) {
        error = StreamErrorEndOfData;
        return false;
    }
    uint8_t* out = static_cast<uint8_t*>(buffer);
    while (n > 0) {
        const int64_t bufferEnd = bufferStart + static_cast<int64_t>(buffered.size());
        if (position < bufferStart || position >= bufferEnd) {
            // Example: the buffer ends at 262144. A read at 270000 fills a full chunk, one at
            // 300000 lies beyond 262144 + 16384 and fills only 4096 bytes.
            const bool sparse = !buffered.empty() && position > bufferEnd + SparseGap;
            if (!Fill(sparse ? SparseChunkSize : ChunkSize))
                return false;
        }
        const size_t offset = static_cast<size_t>(position - bufferStart);
        const uint32_t take = static_cast<uint32_t>(std::min<size_t>(n, buffered.size() - offset));
        std::memcpy(out, buffered.data() + offset, take);
        out += take;
        n -= take;
        position += take;
    }
    return true;
}

bool StreamReadAhead::Seek(int64_t target) {
    if (target < 0) {
        error = StreamErrorSeekRead;
        return false;
    }
    // Only the number changes; the source moves when a Read misses the buffer, so going back
    // within the buffer costs no call.
    position = target;
    return true;
}

bool StreamReadAhead::Skip(int64_t offset) {
    // Tested before adding, since signed overflow is undefined. The position is never negative, so
    // a negative offset cannot overflow the second sum.
    if ((offset > 0 && position > INT64_MAX - offset) || position + offset < 0) {
        error = StreamErrorSeekRead;
        return false;
    }
    position += offset;
    return true;
}

void StreamReadAhead::TakeWhole(ReadBuffer& out) {
    out.clear();
    // Each fill replaces the one before, so start 0 and the full size prove that one fill holds
    // everything. The swap copies nothing and leaves the buffer empty; a later Read fills again.
    if (error == 0 && bufferStart == 0 && static_cast<int64_t>(buffered.size()) == length)
        out.swap(buffered);
}

void StreamReadAhead::Finish() {
    if (error != 0)
        source.error = error;
    // The source usually stands at the end of the last chunk: with 100 bytes used of a 4096-byte
    // fill from 0, it goes back from 4096 to 100.
    if (sourceAt != position)
        source.Seek(position);
}

bool StreamReadAhead::Fill(int64_t chunk) {
    const int64_t left = length - position;
    const size_t want = static_cast<size_t>(std::min<int64_t>(left, chunk));
    buffered.resize(want);
    if ((sourceAt != position && !source.Seek(position)) ||
        !source.Read(buffered.data(), static_cast<uint32_t>(want))) {
        // A source may fail without a number, as the base does, and one is still needed here. The
        // empty buffer and the -1 make the next Read seek and fill anew.
        error = source.error != 0 ? source.error : StreamErrorSeekRead;
        buffered.clear();
        sourceAt = -1;
        return false;
    }
    bufferStart = position;
    sourceAt = position + static_cast<int64_t>(want);
    return true;
}

// ---- StreamMem ----

StreamMem::~StreamMem() {
    Detach();
}

bool StreamMem::Attach(void* block, uint32_t blockSize) {
    Detach();
    if (!block || blockSize == 0) {
        error = StreamErrorOpen;
        return false;
    }
    data = static_cast<uint8_t*>(block);
    size = blockSize;
    return true;
}

bool StreamMem::Detach() {
    data = nullptr;
    size = 0;
    position = 0;
    return true;
}

bool StreamMem::Available(uint32_t n, uint32_t& count) {
    count = 0;
    if (!data) {
        error = StreamErrorWrite;
        return false;
    }
    if (position >= size) {
        error = StreamErrorEndOfData;
        return false;
    }
    // A partial count is still moved by Write and Read: with size 10, position 8 and n = 4, two
    // bytes are copied, the position becomes 10 and the result is false.
    count = n <= size - position ? n : size - position;
    if (count < n) {
        error = StreamErrorEndOfData;
        return false;
    }
    return true;
}

bool StreamMem::Write(const void* source, uint32_t n) {
    uint32_t count;
    const bool whole = Available(n, count);
    if (count > 0)
        std::memcpy(data + position, source, count);
    position += count;
    return whole;
}

bool StreamMem::Read(void* buffer, uint32_t n) {
    uint32_t count;
    const bool whole = Available(n, count);
    if (count > 0)
        std::memcpy(buffer, data + position, count);
    position += count;
    return whole;
}

int64_t StreamMem::GetLength() {
    return size;
}

int64_t StreamMem::Target(uint32_t base, int64_t offset) {
    // An offset read from a damaged file can be near the int64 limits: a target that
    // overflows is outside the block like any other.
    int64_t target;
    if (__builtin_add_overflow(static_cast<int64_t>(base), offset, &target))
        return -1;
    return target;
}

bool StreamMem::MoveTo(int64_t target) {
    // A target equal to the size is allowed. A miss goes to the end, unlike in the file streams,
    // so a following read fails too and does not repeat old bytes.
    if (target < 0 || target > size) {
        position = size;
        error = StreamErrorEndOfData;
        return false;
    }
    position = static_cast<uint32_t>(target);
    return true;
}

bool StreamMem::Seek(int64_t target) {
    return MoveTo(target);
}

bool StreamMem::Skip(int64_t offset) {
    return MoveTo(Target(position, offset));
}

bool StreamMem::SeekFromEnd(int64_t offset) {
    return MoveTo(Target(size, offset));
}

bool StreamMem::Rewind() {
    position = 0;
    return true;
}

int64_t StreamMem::Tell() {
    return position;
}

bool StreamMem::SetLength(int64_t length) {
    // The cast cannot lose bits: a length below a 32-bit position fits, and a negative one becomes
    // 0.
    if (position > length)
        position = length < 0 ? 0 : static_cast<uint32_t>(length);
    return true;
}

} // namespace k220
