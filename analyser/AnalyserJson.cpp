/*
 * Reads JSON and note files into memory and fills JSON values from plain C++ ones. Both file
 * readers load the whole file first and then share one parse routine that turns library exceptions
 * into a false result. Notes come in two forms, told apart by the first two bytes: UTF-16LE text
 * whose date lines start new notes, or a JSON object with a list of notes. A small scanner with
 * stream-like rules reads the numbers in both kinds of date.
 */
#include "analyser/AnalyserJson.h"

#include "analyser/AnalyserPaths.h"
#include "core/k220/TextHelpers.h"
#include "platform/FdIo.h"
#include "platform/PathSeparators.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace k220 {

namespace {

QByteArray Native(const QString& path) {
    return QFile::encodeName(platform::NormalizeSeparators(path));
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Reads like a C++ input stream in the "C" locale: white space is skipped before every item, and
// the first item that does not read fails the rest.
class LineScanner {
public:
    // Keeps a reference, so the text must outlive the scanner; callers pass a named string, not a
    // temporary.
    explicit LineScanner(const std::string& text) : m_text(text) {}

    bool ok() const { return m_ok; }

    // Writes out only on success, so a failed item leaves the caller's value alone.
    LineScanner& Int(int32_t& out) {
        if (!m_ok)
            return *this;
        SkipSpace();
        size_t p = m_pos;
        bool negative = false;
        if (p < m_text.size() && (m_text[p] == '+' || m_text[p] == '-'))
            negative = m_text[p++] == '-';
        const size_t digits = p;
        int64_t value = 0;
        bool overflow = false;
        while (p < m_text.size() && m_text[p] >= '0' && m_text[p] <= '9') {
            value = value * 10 + (m_text[p++] - '0');
            // Capped at 2147483648, one above the int32_t maximum, so that long digit runs cannot
            // overflow the 64-bit value. That one extra step lets "-2147483648" pass, while the
            // same digits without the minus fail the range check below.
            if (value > int64_t(std::numeric_limits<int32_t>::max()) + 1)
                overflow = true, value = int64_t(std::numeric_limits<int32_t>::max()) + 1;
        }
        if (p == digits)
            return Fail();
        if (negative)
            value = -value;
        if (overflow || value > std::numeric_limits<int32_t>::max() ||
            value < std::numeric_limits<int32_t>::min())
            return Fail();
        out = static_cast<int32_t>(value);
        m_pos = p;
        return *this;
    }

    LineScanner& Literal(char c) {
        if (!m_ok)
            return *this;
        SkipSpace();
        if (m_pos >= m_text.size() || m_text[m_pos] != c)
            return Fail();
        ++m_pos;
        return *this;
    }

    LineScanner& Word(std::string& out) {
        if (!m_ok)
            return *this;
        SkipSpace();
        const size_t start = m_pos;
        while (m_pos < m_text.size() && !IsSpace(m_text[m_pos]))
            ++m_pos;
        if (m_pos == start)
            return Fail();
        out.assign(m_text, start, m_pos - start);
        return *this;
    }

private:
    void SkipSpace() {
        while (m_pos < m_text.size() && IsSpace(m_text[m_pos]))
            ++m_pos;
    }
    LineScanner& Fail() {
        m_ok = false;
        return *this;
    }

    const std::string& m_text;
    size_t m_pos = 0;
    bool m_ok = true;
};

// The whole file, or false when it cannot be opened or read.
bool ReadWholeFile(const QString& path, QByteArray& bytes, bool& opened) {
    // Tells the two failures apart: it stays false when the path cannot be opened or is a
    // directory, and is true when only reading or closing failed.
    opened = false;
    platform::UniqueFd fd(::open(Native(path).constData(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        return false;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || S_ISDIR(st.st_mode))
        return false;
    opened = true;
    return platform::ReadFully(fd.get(), bytes) && fd.Close();
}

std::string MemberText(const Json::Value& object, const char* key) {
    // find neither adds a missing key nor throws for one; a missing member or one that is not a
    // string reads as empty text.
    const Json::Value* member = object.find(key, key + std::char_traits<char>::length(key));
    return member && member->isString() ? member->asString() : std::string();
}

void AppendTextNotes(const QByteArray& bytes, std::vector<Note>& notes) {
    // UTF-16LE after the mark, up to the first NUL code unit (an odd last byte pairs with a 0).
    QString text;
    // Starts behind the two mark bytes and takes the low byte first: 41 00 gives U+0041. The
    // unsigned casts keep bytes above 0x7F from sign-extending into the other half.
    for (qsizetype i = 2; i < bytes.size(); i += 2) {
        const uint8_t low = static_cast<uint8_t>(bytes[i]);
        const uint8_t high = i + 1 < bytes.size() ? static_cast<uint8_t>(bytes[i + 1]) : 0;
        const char16_t unit = static_cast<char16_t>(low | (high << 8));
        if (unit == 0)
            break;
        text.append(QChar(unit));
    }
    // Converted as a whole, so that the two halves of a surrogate pair become one character.
    const QByteArray utf8 = text.toUtf8();

    Note current;
    size_t start = 0;
    const size_t size = static_cast<size_t>(utf8.size());
    // Lines as a stream reads them: a last LF ends the last line and starts none.
    while (start < size) {
        size_t end = start;
        while (end < size && utf8[end] != '\n')
            ++end;
        std::string line(utf8.constData() + start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        NoteTime date;
        // A date line closes the note before it and opens the next. A note without text is
        // dropped, so of two date lines in a row only the second counts; text ahead of the first
        // date becomes a note with the default time.
        if (ParseNoteDateLine(line, date)) {
            if (!current.text.empty())
                notes.push_back(std::move(current));
            current = Note{date, {}};
        } else {
            // The break is added only once there is text, so blank lines at the start vanish while
            // inner ones stay: "a", "", "b" gives "a\n\nb".
            if (!current.text.empty())
                current.text += '\n';
            current.text += line;
        }
        start = end + 1;
    }
    if (!current.text.empty())
        notes.push_back(std::move(current));
}

} // namespace

// Null gives an empty string, not a JSON null. Without a code page the text is taken as UTF-8 and
// stored unchanged.
void WriteJsonText(const char* text, std::optional<uint32_t> codePage, Json::Value& value) {
    if (!text) {
        value = "";
        return;
    }
    if (!codePage || *codePage == CodePageUtf8) {
        value = text;
        return;
    }
    std::string utf8;
    // A failed conversion stores an empty string rather than a partly converted one.
    if (!ConvertCodePage(text, *codePage, utf8, CodePageUtf8))
        utf8.clear();
    value = utf8;
}

void SetJsonUInt(uint32_t number, Json::Value& value) {
    value = Json::UInt(number);
}

void SetJsonDouble(double number, Json::Value& value) {
    value = number;
}

bool ParseJsonText(std::string& errors, const char* begin, const char* end, Json::Value& root) {
    Json::CharReaderBuilder builder;
    // Lets NaN and the infinities be read as numbers, which strict JSON forbids.
    builder["allowSpecialFloats"] = true;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    errors.clear();
    // Input nested deeper than the library allows makes it throw instead of answering.
    try {
        return reader->parse(begin, end, &root, &errors);
    } catch (const Json::Exception& e) {
        errors = e.what();
        return false;
    }
}

// Returns 0 on success, 26 when the file cannot be opened, 25 when reading it fails and 27 when it
// does not parse. An absent optional file also gives 0 and leaves root untouched, so values set
// beforehand remain. Only parsing writes to errors.
int32_t LoadJsonFile(std::string& errors, const QString& path, Json::Value& root, bool mustExist) {
    if (!mustExist && !PathExists(path))
        return 0;
    QByteArray bytes;
    bool opened = false;
    const bool read = ReadWholeFile(path, bytes, opened);
    if (!opened)
        return 26;
    if (!read)
        return 25;
    // Text mode: CR LF reads as LF; and 0xFF never occurs in UTF-8 text, so it ends the text.
    std::string text;
    text.reserve(static_cast<size_t>(bytes.size()));
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (static_cast<uint8_t>(c) == 0xFF)
            break;
        // Only a CR directly before an LF is dropped; a lone CR stays in the text.
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            continue;
        text += c;
    }
    return ParseJsonText(errors, text.data(), text.data() + text.size(), root) ? 0 : 27;
}

// Appends to notes without clearing it, and sets status on every path. Valid JSON without a
// "notes" array counts as read and adds nothing.
bool ReadNotesFile(int32_t& status, const QString& path, std::vector<Note>& notes) {
    QByteArray bytes;
    bool opened = false;
    if (!ReadWholeFile(path, bytes, opened)) {
        status = NotesUnreadable;
        return false;
    }
    if (bytes.size() > 1 && static_cast<uint8_t>(bytes[0]) == 0xFF &&
        static_cast<uint8_t>(bytes[1]) == 0xFE) {
        AppendTextNotes(bytes, notes);
        status = NotesRead;
        return true;
    }
    Json::Value root;
    std::string errors;
    if (!ParseJsonText(errors, bytes.data(), bytes.data() + bytes.size(), root)) {
        status = NotesUnparsable;
        return false;
    }
    // A document of another shape holds no notes.
    static constexpr char NotesKey[] = "notes";
    // The object test comes first because find is meant for objects; the length leaves out the
    // terminating NUL.
    const Json::Value* list = root.isObject() ? root.find(NotesKey, NotesKey + sizeof NotesKey - 1) : nullptr;
    if (list && list->isArray()) {
        for (const Json::Value& element : *list) {
            if (!element.isObject())
                continue;
            notes.push_back(Note{ParseNoteTime(MemberText(element, "time")), MemberText(element, "text")});
        }
    }
    status = NotesRead;
    return true;
}

// Reads up to six numbers separated by "-", from year to second. "2021-03-05" sets year, month and
// day, then stops because no text is left; the other fields keep their defaults. A part that does
// not start with a number also ends the reading.
NoteTime ParseNoteTime(const std::string& text) {
    NoteTime t;
    int32_t* fields[] = {&t.year, &t.month, &t.day, &t.hour, &t.minute, &t.second};
    size_t start = 0;
    for (int32_t* field : fields) {
        if (start > text.size())
            break;
        size_t end = text.find('-', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string part = text.substr(start, end - start);
        LineScanner scan(part);
        int32_t value = 0;
        if (!scan.Int(value).ok())
            break;
        *field = value;
        start = end + 1;
    }
    return t;
}

// Tries three layouts in turn. A failed try may leave some fields of date changed, but a
// successful one writes all six, so date is meaningful only when the result is true. The first two
// ignore whatever follows the seconds.
bool ParseNoteDateLine(const std::string& line, NoteTime& date) {
    const std::string text = line + ' ';
    {
        LineScanner s(text);
        s.Int(date.day).Literal('.').Int(date.month).Literal('.').Int(date.year);
        s.Int(date.hour).Literal(':').Int(date.minute).Literal(':').Int(date.second);
        if (s.ok())
            return true;
    }
    {
        LineScanner s(text);
        s.Int(date.year).Literal('/').Int(date.month).Literal('/').Int(date.day);
        s.Int(date.hour).Literal(':').Int(date.minute).Literal(':').Int(date.second);
        // The year test separates the two slash layouts: "3/5/2021 2:07:09 p.m." also scans here,
        // as year 3 and day 2021, and must fall through to the month-first form.
        if (s.ok() && date.year > 1600)
            return true;
    }
    LineScanner s(text);
    std::string word;
    s.Int(date.month).Literal('/').Int(date.day).Literal('/').Int(date.year);
    // This layout needs a word after the time, so a month-first line without one is ordinary note
    // text. With "p.m.", 2:07:09 becomes hour 14.
    s.Int(date.hour).Literal(':').Int(date.minute).Literal(':').Int(date.second).Word(word);
    if (!s.ok() || date.year <= 1600)
        return false;
    if (word == "p.m.")
        date.hour += 12;
    return true;
}

} // namespace k220
