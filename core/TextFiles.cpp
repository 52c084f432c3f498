#include "core/TextFiles.h"

#include "core/FileUtils.h"
#include "core/FormatString.h"
#include "core/StringUtils.h"
#include "platform/PathSeparators.h"
#include "platform/Utf16Le.h"

#include <QFile>
#include <QSaveFile>
#include <QtEndian>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

FILE* OpenFile(const QString& path, const char* mode) {
    return std::fopen(QFile::encodeName(platform::NormalizeSeparators(path)).constData(), mode);
}

bool WriteBytes(FILE* f, const void* data, size_t n) {
    return n == 0 || std::fwrite(data, 1, n, f) == n;
}

// Closes and tells whether everything written reached the file.
bool CloseFile(File& f) {
    return std::fclose(f.release()) == 0;
}

// The whole content of an open file; false when reading fails.
bool ReadAll(FILE* f, QByteArray& bytes) {
    bytes.clear();
    char chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        bytes.append(chunk, qsizetype(n));
    return !std::ferror(f);
}

bool ReadFileBytes(const QString& path, QByteArray& bytes) {
    if (!FileExists(path))
        return false;
    File f(OpenFile(path, "rb"));
    return f && ReadAll(f.get(), bytes);
}

// The text as UTF-16LE bytes, every LF written as CR LF (the C runtime's Unicode text mode).
QByteArray Utf16LeWithCrLf(const QString& text) {
    QByteArray out;
    out.reserve(text.size() * 2 + 16);
    for (QChar c : text) {
        if (c == u'\n')
            out.append("\r\0", 2);
        char16_t u = qToLittleEndian(c.unicode());
        out.append(reinterpret_cast<const char*>(&u), 2);
    }
    return out;
}

// The non-empty lines of 8-bit text, CR and LF both ending one.
void AppendAnsiLines(const QByteArray& bytes, std::vector<QString>& lines) {
    qsizetype start = 0;
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i <= n; ++i) {
        if (i == n || bytes[i] == '\r' || bytes[i] == '\n') {
            if (i > start)
                lines.push_back(QString::fromLatin1(bytes.constData() + start, i - start));
            start = i + 1;
        }
    }
}

// The LF-ended lines of UTF-16LE text, after its mark when it has one.
void AppendUnicodeLines(const QByteArray& bytes, std::vector<QString>& lines) {
    const qsizetype skip = bytes.startsWith(platform::kUtf16LeBom) ? 2 : 0;
    const QString text = platform::FromUtf16Le(bytes.constData() + skip, bytes.size() - skip);
    qsizetype start = 0;
    for (;;) {
        const qsizetype lf = text.indexOf(u'\n', start);
        if (lf < 0) {
            if (start < text.size())
                lines.push_back(text.mid(start));
            return;
        }
        lines.push_back(text.mid(start, lf - start));
        start = lf + 1;
    }
}

// Reads LF-ended 8-bit lines until the line bytes read exceed the limit.
template <class Convert>
bool ReadLimited(const QString& path, QString& text, uint32_t limit, Convert convert) {
    if (!FileExists(path))
        return false;
    File f(OpenFile(path, "rb"));
    if (!f)
        return false;
    char* line = nullptr;
    size_t room = 0;
    uint64_t total = 0;
    ssize_t n;
    while ((n = getline(&line, &room, f.get())) > 0) {
        std::string bytes(line, size_t(n));
        if (!bytes.empty() && bytes.back() == '\n') {
            bytes.pop_back();
            // As a text stream reads it: CR LF is one line end.
            if (!bytes.empty() && bytes.back() == '\r')
                bytes.pop_back();
        }
        text += convert(bytes);
        text += u'\n';
        total += bytes.size();
        if (total > limit)
            break;
    }
    std::free(line);
    return true;
}

} // namespace

bool ReadWholeFile(const QString& path, uint8_t*& buffer, uint32_t& size, QString& error, int32_t limit) {
    error.clear();
    buffer = nullptr;
    size = 0;
    File f(OpenFile(path, "rb"));
    if (!f) {
        error = FormatString("Can't open file %s - %d", path, errno);
        return false;
    }
    uint64_t fileSize = 0;
    if (!GetFileSize64(path, fileSize)) {
        error = FormatString("Can't get file size %s %d", path, errno);
        return false;
    }
    if (fileSize > uint64_t(int64_t(limit))) {
        error = FormatString("File %s too big (%d, %lld)", path, limit, int64_t(fileSize));
        return false;
    }
    auto* block = static_cast<uint8_t*>(std::malloc(fileSize ? size_t(fileSize) : 1));
    errno = 0;
    if (block && std::fread(block, size_t(fileSize), 1, f.get()) == 1) {
        buffer = block;
        size = uint32_t(fileSize);
        return true;
    }
    error = FormatString("Err reading file %s - %d", path, block ? errno : ENOMEM);
    std::free(block);
    return false;
}

bool CreateUnicodeTextFile(const QString& path) {
    if (!EnsureFileExists(path))
        return false;
    File f(OpenFile(path, "wb"));
    return f && WriteBytes(f.get(), platform::kUtf16LeBom.data(), 2) && CloseFile(f);
}

bool CreateUtf8TextFile(const QString& path, FILE*& file, bool close) {
    if (!EnsureFileExists(path))
        return false;
    File f(OpenFile(path, "wb"));
    if (!f || !WriteBytes(f.get(), kUtf8Bom, 3))
        return false;
    if (close) {
        file = nullptr;
        return CloseFile(f);
    }
    file = f.release();
    return true;
}

void WriteUtf8Text(FILE* file, const QString& text) {
    const QByteArray bytes = WideToUtf8A(text);
    if (file && !bytes.isEmpty())
        WriteBytes(file, bytes.constData(), size_t(bytes.size()));
}

bool WriteUnicodeTextFile(const QString& path, const QString& text, bool append) {
    File f(OpenFile(path, append ? "ab" : "wb"));
    if (!f)
        return false;
    // Appending to a file that holds something continues it; otherwise it starts anew.
    const bool fresh = !append || (std::fseek(f.get(), 0, SEEK_END) == 0 && std::ftell(f.get()) == 0);
    const QByteArray bytes = Utf16LeWithCrLf(text);
    return (!fresh || WriteBytes(f.get(), platform::kUtf16LeBom.data(), 2)) &&
           WriteBytes(f.get(), bytes.constData(), size_t(bytes.size())) && CloseFile(f);
}

bool WriteNewPrivateUnicodeTextFile(const QString& path, const QString& text) {
    const QByteArray native = QFile::encodeName(platform::NormalizeSeparators(path));
    ::unlink(native.constData());
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    File f(::fdopen(fd, "wb"));
    if (!f) {
        ::close(fd);
        return false;
    }
    const QByteArray bytes = Utf16LeWithCrLf(text);
    return WriteBytes(f.get(), platform::kUtf16LeBom.data(), 2) &&
           WriteBytes(f.get(), bytes.constData(), size_t(bytes.size())) && CloseFile(f);
}

bool WriteUnicodeTextLines(const QString& path, const std::vector<QString>& lines) {
    File f(OpenFile(path, "wb"));
    if (!f || !WriteBytes(f.get(), platform::kUtf16LeBom.data(), 2))
        return false;
    for (const QString& line : lines) {
        const QByteArray bytes = Utf16LeWithCrLf(line + u'\n');
        if (!WriteBytes(f.get(), bytes.constData(), size_t(bytes.size())))
            return false;
    }
    return CloseFile(f);
}

bool WriteNarrowTextFile(const QString& path, const QByteArray& text) {
    if (!EnsureFileExists(path))
        return false;
    File f(OpenFile(path, "wb"));
    return f && WriteBytes(f.get(), text.constData(), size_t(text.size())) && CloseFile(f);
}

bool SaveNarrowTextFile(const QString& path, const QByteArray& text) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    if (file.write(text) != text.size() || !file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool ReadTextFileLines(const QString& path, std::vector<QString>& lines) {
    QByteArray bytes;
    if (!ReadFileBytes(path, bytes))
        return false;
    if (bytes.startsWith(platform::kUtf16LeBom))
        AppendUnicodeLines(bytes, lines);
    else
        AppendAnsiLines(bytes, lines);
    return true;
}

bool ReadTextFileLinesAnyEncoding(const QString& path, std::vector<QString>& lines) {
    return ReadTextFileLines(path, lines);
}

bool ReadAnsiTextLines(const QString& path, std::vector<QString>& lines) {
    QByteArray bytes;
    if (!ReadFileBytes(path, bytes))
        return false;
    AppendAnsiLines(bytes, lines);
    return true;
}

bool ReadUnicodeTextLines(const QString& path, std::vector<QString>& lines) {
    QByteArray bytes;
    if (!ReadFileBytes(path, bytes))
        return false;
    AppendUnicodeLines(bytes, lines);
    return true;
}

bool ReadUnicodeTextFile(const QString& path, QString& text) {
    text.clear();
    QByteArray bytes;
    if (!ReadFileBytes(path, bytes) || bytes.size() < 2)
        return false;
    text = platform::FromUtf16Le(bytes.constData() + 2, bytes.size() - 2);
    return true;
}

bool ReadUtf8TextLimited(const QString& path, QString& text, uint32_t limit) {
    return ReadLimited(path, text, limit, [](const std::string& line) { return Utf8ToWString(line); });
}

bool ReadAnsiTextLimited(const QString& path, QString& text, uint32_t limit) {
    return ReadLimited(path, text, limit,
                       [](const std::string& line) { return CodePageToWide(line.c_str(), CP_ACP); });
}
