// Text files from outside read in every form the program reads them: whole, as lines in each
// encoding, and up to a limit.
#include "core/TextFiles.h"

#include "FuzzSupport.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString file = fuzz::WriteInput("input.txt", data, size);

    uint8_t* whole = nullptr;
    uint32_t length = 0;
    QString error;
    if (ReadWholeFile(file, whole, length, error, 1 << 20)) {
        if (length != size || std::memcmp(whole, data, size) != 0)
            fuzz::Fail("the whole file read differs from the file");
        std::free(whole);
    }

    std::vector<QString> lines;
    ReadTextFileLines(file, lines);
    lines.clear();
    ReadAnsiTextLines(file, lines);
    for (const QString& line : lines) {
        if (line.isEmpty() || line.contains(u'\r') || line.contains(u'\n'))
            fuzz::Fail("an 8-bit line is empty or holds a line end");
    }
    lines.clear();
    ReadUnicodeTextLines(file, lines);
    QString text;
    ReadUnicodeTextFile(file, text);
    // The limit from the first byte, so that short and long limits both occur.
    const uint32_t limit = size > 0 ? data[0] : 0;
    text.clear();
    ReadUtf8TextLimited(file, text, limit);
    text.clear();
    ReadAnsiTextLimited(file, text, limit);
    return 0;
}
