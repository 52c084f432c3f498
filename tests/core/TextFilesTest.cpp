#include "core/TextFiles.h"

#include "platform/CodePage.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cstdlib>
#include <unistd.h>

using testsupport::ReadBytes;
using testsupport::TempFolder;
using testsupport::WriteBytes;

namespace {

QByteArray TextFilesUtf16Le(const QString& s) {
    QByteArray b;
    for (QChar c : s) {
        b.append(char(c.unicode() & 0xFF));
        b.append(char(c.unicode() >> 8));
    }
    return b;
}

std::vector<QString> TextFilesLines(std::initializer_list<const char*> list) {
    std::vector<QString> v;
    for (const char* s : list)
        v.push_back(QString::fromUtf8(s));
    return v;
}

bool ReadWhole(const QString& path, QByteArray& data, QString& error, int32_t limit) {
    uint8_t* buffer = reinterpret_cast<uint8_t*>(8);
    uint32_t size = 77;
    const bool ok = ReadWholeFile(path, buffer, size, error, limit);
    if (ok)
        data = QByteArray(reinterpret_cast<const char*>(buffer), qsizetype(size));
    else {
        EXPECT_EQ(buffer, nullptr);
        EXPECT_EQ(size, 0u);
    }
    std::free(ok ? buffer : nullptr);
    return ok;
}

} // namespace

TEST(TextFiles, ReadWholeFileAndItsErrors) {
    TempFolder dir;
    QByteArray data;
    QString error;

    const QByteArray content("\x00\x01binary\xFF", 9);
    ASSERT_TRUE(WriteBytes(dir.file("a.bin"), content));
    EXPECT_TRUE(ReadWhole(dir.file("a.bin"), data, error, 100));
    EXPECT_EQ(data, content);
    EXPECT_TRUE(error.isEmpty());

    EXPECT_FALSE(ReadWhole(dir.file("missing.bin"), data, error, 100));
    EXPECT_EQ(error, "Can't open file " + dir.file("missing.bin") + " - 2");

    ASSERT_TRUE(WriteBytes(dir.file("empty.bin"), QByteArray()));
    EXPECT_FALSE(ReadWhole(dir.file("empty.bin"), data, error, 100));
    EXPECT_TRUE(error.startsWith("Err reading file " + dir.file("empty.bin") + " - ")) << error.toStdString();
}

TEST(TextFiles, ReadWholeFileSizeLimit) {
    // Sparse files of exactly the limit and one byte more.
    TempFolder dir;
    const int32_t limit = 100000000;
    QByteArray data;
    QString error;
    for (int64_t size : {int64_t(limit), int64_t(limit) + 1}) {
        const QString path = dir.file(QString::number(size));
        ASSERT_TRUE(WriteBytes(path, QByteArray()));
        ASSERT_EQ(truncate(QFile::encodeName(path).constData(), off_t(size)), 0);
        const bool ok = ReadWhole(path, data, error, limit);
        if (size == limit) {
            EXPECT_TRUE(ok) << error.toStdString();
            EXPECT_EQ(data.size(), limit);
        } else {
            EXPECT_FALSE(ok);
            EXPECT_EQ(error, "File " + path + " too big (100000000, 100000001)");
        }
        data.clear();
    }
}

TEST(TextFiles, UnicodeFilesWrittenAndRead) {
    TempFolder dir;
    const QString path = dir.file("u.txt");

    ASSERT_TRUE(CreateUnicodeTextFile(path));
    EXPECT_EQ(ReadBytes(path), QByteArray("\xFF\xFE"));
    // Appending to it adds no second byte-order mark; LF is written as CR LF.
    ASSERT_TRUE(WriteUnicodeTextFile(path, QString::fromUtf8("a\u010d\nb"), true));
    ASSERT_TRUE(WriteUnicodeTextFile(path, "c\n", true));
    EXPECT_EQ(ReadBytes(path), QByteArray("\xFF\xFE") + TextFilesUtf16Le(QString::fromUtf8("a\u010d\r\nbc\r\n")));

    std::vector<QString> lines;
    ASSERT_TRUE(ReadTextFileLines(path, lines));
    EXPECT_EQ(lines, TextFilesLines({"a\u010d\r", "bc\r"}));

    QString text;
    ASSERT_TRUE(ReadUnicodeTextFile(path, text));
    EXPECT_EQ(text, QString::fromUtf8("a\u010d\r\nbc\r\n"));

    // Writing anew, and appending to a file that does not exist yet, both start with a mark.
    ASSERT_TRUE(WriteUnicodeTextFile(path, "x", false));
    EXPECT_EQ(ReadBytes(path), QByteArray("\xFF\xFE") + TextFilesUtf16Le("x"));
    ASSERT_TRUE(WriteUnicodeTextFile(dir.file("new.txt"), "y", true));
    EXPECT_EQ(ReadBytes(dir.file("new.txt")), QByteArray("\xFF\xFE") + TextFilesUtf16Le("y"));

    ASSERT_TRUE(WriteUnicodeTextLines(dir.file("l.txt"), TextFilesLines({"one", "", "t\u00e9\nx"})));
    EXPECT_EQ(ReadBytes(dir.file("l.txt")),
              QByteArray("\xFF\xFE") + TextFilesUtf16Le(QString::fromUtf8("one\r\n\r\nt\u00e9\r\nx\r\n")));
    lines.clear();
    ASSERT_TRUE(ReadUnicodeTextLines(dir.file("l.txt"), lines));
    EXPECT_EQ(lines, TextFilesLines({"one\r", "\r", "t\u00e9\r", "x\r"}));

    EXPECT_FALSE(WriteUnicodeTextFile(dir.file("no/such/folder.txt"), "x", false));
}

TEST(TextFiles, UnicodeReadingEdges) {
    TempFolder dir;
    QString text = "stale";
    ASSERT_TRUE(WriteBytes(dir.file("two"), "\xFF\xFE"));
    EXPECT_TRUE(ReadUnicodeTextFile(dir.file("two"), text));
    EXPECT_TRUE(text.isEmpty());
    ASSERT_TRUE(WriteBytes(dir.file("one"), "\xFF"));
    EXPECT_FALSE(ReadUnicodeTextFile(dir.file("one"), text));
    EXPECT_FALSE(ReadUnicodeTextFile(dir.file("missing"), text));
    // The first two bytes are dropped whatever they are; an odd last byte too.
    ASSERT_TRUE(WriteBytes(dir.file("odd"), QByteArray("ab") + TextFilesUtf16Le("hi") + "z"));
    EXPECT_TRUE(ReadUnicodeTextFile(dir.file("odd"), text));
    EXPECT_EQ(text, "hi");

    // TextFilesLines: a last line without LF is kept, nothing follows a final LF.
    std::vector<QString> lines;
    ASSERT_TRUE(WriteBytes(dir.file("u"), QByteArray("\xFF\xFE") + TextFilesUtf16Le("a\n\nb")));
    ASSERT_TRUE(ReadTextFileLines(dir.file("u"), lines));
    EXPECT_EQ(lines, TextFilesLines({"a", "", "b"}));
}

TEST(TextFiles, EightBitLines) {
    TempFolder dir;
    std::vector<QString> lines;
    ASSERT_TRUE(WriteBytes(dir.file("a"), "a\r\n\r\nb"));
    ASSERT_TRUE(ReadAnsiTextLines(dir.file("a"), lines));
    EXPECT_EQ(lines, TextFilesLines({"a", "b"}));

    // Bytes are characters of the same code; a UTF-8 mark is three characters of line one.
    lines.clear();
    ASSERT_TRUE(WriteBytes(dir.file("u8"), "\xEF\xBB\xBFx\xE9\ny"));
    ASSERT_TRUE(ReadTextFileLines(dir.file("u8"), lines));
    EXPECT_EQ(lines, (std::vector<QString>{QString::fromLatin1("\xEF\xBB\xBFx\xE9"), "y"}));

    // A one-byte file, even FF, is 8-bit text.
    lines.clear();
    ASSERT_TRUE(WriteBytes(dir.file("ff"), "\xFF"));
    ASSERT_TRUE(ReadTextFileLines(dir.file("ff"), lines));
    EXPECT_EQ(lines, (std::vector<QString>{QString(QChar(0xFF))}));

    EXPECT_FALSE(ReadTextFileLines(dir.file("missing"), lines));
    EXPECT_FALSE(ReadAnsiTextLines(dir.path(), lines)); // a folder is no file

    ASSERT_TRUE(WriteNarrowTextFile(dir.file("n"), QByteArray("raw\r\n\x80")));
    EXPECT_EQ(ReadBytes(dir.file("n")), QByteArray("raw\r\n\x80"));
}

TEST(TextFiles, Utf8FilesWrittenAndRead) {
    TempFolder dir;
    const QString path = dir.file("u8.txt");
    FILE* f = nullptr;
    ASSERT_TRUE(CreateUtf8TextFile(path, f, false));
    ASSERT_NE(f, nullptr);
    WriteUtf8Text(f, QString::fromUtf8("\u010d\u00e9\u4e2d\n"));
    WriteUtf8Text(f, QString());
    WriteUtf8Text(f, QString::fromUtf8("line two\r\nthree"));
    std::fclose(f);
    EXPECT_EQ(ReadBytes(path), QByteArray("\xEF\xBB\xBF") +
                                   QString::fromUtf8("\u010d\u00e9\u4e2d\nline two\r\nthree").toUtf8());

    QString text;
    ASSERT_TRUE(ReadUtf8TextLimited(path, text, 1000));
    // The mark is read as the character it encodes.
    EXPECT_EQ(text, QChar(0xFEFF) + QString::fromUtf8("\u010d\u00e9\u4e2d\nline two\nthree\n"));

    // Limit 0 stops after the first line that is not empty.
    ASSERT_TRUE(WriteBytes(dir.file("l"), "\n\nfirst\nsecond\n"));
    text.clear();
    ASSERT_TRUE(ReadUtf8TextLimited(dir.file("l"), text, 0));
    EXPECT_EQ(text, "\n\nfirst\n");
    text = "kept:";
    ASSERT_TRUE(ReadUtf8TextLimited(dir.file("l"), text, 5));
    EXPECT_EQ(text, "kept:\n\nfirst\nsecond\n");
    text.clear();
    EXPECT_FALSE(ReadUtf8TextLimited(dir.file("empty"), text, 0));
    ASSERT_TRUE(WriteBytes(dir.file("empty"), ""));
    EXPECT_TRUE(ReadUtf8TextLimited(dir.file("empty"), text, 0));
    EXPECT_TRUE(text.isEmpty());

    ASSERT_TRUE(CreateUtf8TextFile(path, f, true));
    EXPECT_EQ(f, nullptr);
    EXPECT_EQ(ReadBytes(path), QByteArray("\xEF\xBB\xBF"));
}

TEST(TextFiles, AnsiTextUsesTheAnsiCodePage) {
    TempFolder dir;
    ASSERT_TRUE(WriteBytes(dir.file("a"), "\x8A\xE8\r\n\x80"));
    QString text;
    ASSERT_TRUE(ReadAnsiTextLimited(dir.file("a"), text, 100));
    ASSERT_EQ(platform::GetAnsiCodePage(), 1252u);
    EXPECT_EQ(text, QString::fromUtf8("\u0160\u00e8\n\u20ac\n"));
    ASSERT_TRUE(platform::SetAnsiCodePage(1250));
    text.clear();
    ASSERT_TRUE(ReadAnsiTextLimited(dir.file("a"), text, 100));
    platform::SetAnsiCodePage(1252);
    EXPECT_EQ(text, QString::fromUtf8("\u0160\u010d\n\u20ac\n"));
}
