/*
 * Reads and writes typed values (numbers, colours, fonts, dates, units, lists) as text under a
 * section and key of the ini file that GetIniPath names. The Read and Write methods turn values
 * into text and back, through the converters here or the core's text functions, and end in Get and
 * Set. Those two go to the file for the single key or, while the calling thread runs an edit of
 * the same object, to that edit's editor. RunAsOneEdit and RunOnUnwrittenCopy set up this session,
 * which is kept per thread, so calls from another thread do not join it.
 */
#include "settings/IniRW.h"

#include "core/Base64Text.h"
#include "core/FormatString.h"
#include "core/NumberText.h"
#include "core/ProgramTime.h"
#include "core/StringUtils.h"
#include "core/ValueText.h"
#include "platform/PrivateProfile.h"
#include "settings/UserGlobalSettings.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// The edit that the calling thread runs for one object, if any.
struct EditSession {
    const cIniRW* owner = nullptr;
    platform::PrivateProfileEditor* editor = nullptr;
};
// Get, Set and DeleteKey compare the owner with this, so during an edit of one object the calls on
// another object still go straight to the file.
thread_local EditSession t_session;

// The editor is the calling thread's session of owner for the scope, the one before it after.
class SessionScope {
public:
    // m_saved copies the running session before the new one replaces it, so scopes nest: when the
    // inner one ends, even by an exception, the outer edit is current again.
    SessionScope(const cIniRW* owner, platform::PrivateProfileEditor& editor) : m_saved(t_session) {
        t_session = EditSession{owner, &editor};
    }
    ~SessionScope() { t_session = m_saved; }
    // A copy would restore the saved session a second time, possibly after its editor has gone.
    SessionScope(const SessionScope&) = delete;
    SessionScope& operator=(const SessionScope&) = delete;

private:
    EditSession m_saved;
};

// Words for the limits of whichever type is read: the same MAX gives DBL_MAX in ReadDouble and
// FLT_MAX in ReadFloat. The comparison is exact, so case matters.
const QString kMax = QStringLiteral("MAX");
const QString kMinusMax = QStringLiteral("-MAX");

// Decimals of the stored reals: the program's value precision, at least 1.
int StoredDecimals() {
    // With a ValPrec of 0 a real still gets one decimal, so 2.5 does not lose its fraction on the
    // way to the file.
    return std::max(g_UserGlobalSettings.ValPrec, 1);
}

// The -1 for any other character is what tells ScanHex where the number ends.
int HexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// As sscanf's "%<width>X": blanks skipped, an optional sign and "0x", then hex digits, all
// within the width; false when no digit is read.
bool ScanHex(QStringView text, int width, uint32_t& out) {
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    // Leading blanks do not count towards the width, but a sign and the 0x do: with width 8,
    // "0x123456789" reads as 0x123456.
    const qsizetype end = std::min(text.size(), i + width);
    bool negative = false;
    if (i < end && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    // The prefix is skipped only if a hex digit follows it within the width. Otherwise the 0 is
    // itself the number and the x ends it, so "0x" succeeds with 0.
    if (i + 1 < end && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X') && i + 2 < end &&
        HexDigit(text[i + 2]) >= 0)
        i += 2;
    uint32_t value = 0;
    qsizetype digits = 0;
    for (; i < end && HexDigit(text[i]) >= 0; ++i, ++digits)
        value = value * 16u + uint32_t(HexDigit(text[i]));
    if (digits == 0)
        return false;
    // A minus wraps as unsigned arithmetic does: "-1" gives 0xFFFFFFFF.
    out = negative ? 0u - value : value;
    return true;
}

// The position in the array is the pen style's number, from 0 for PS_SOLID to 6 for
// PS_INSIDEFRAME, and the names are what the file holds. Reordering or renaming them changes what
// stored settings mean.
constexpr std::array<const char16_t*, 7> kPenStyles = {
    u"PS_SOLID", u"PS_DASH", u"PS_DOT", u"PS_DASHDOT", u"PS_DASHDOTDOT", u"PS_NULL", u"PS_INSIDEFRAME"};

// Keeps the low byte instead of clamping: 256 becomes 0 and -1 becomes 255.
uint8_t Low8(int32_t v) {
    return static_cast<uint8_t>(v & 0xFF);
}

} // namespace

// --- converters -------------------------------------------------------------------------

QString FormatColor(COLORREF color) {
    // Red is in the lowest byte, then green, then blue: 0x0080FF is written as RGB(255,128,0).
    return FormatString(u"RGB(%d,%d,%d)", color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

// Blanks, "RGB(" and the closing bracket are dropped wherever they stand, so "255, 128, 0" reads
// like "RGB(255,128,0)"; both give 0x0080FF. The colour is set in any case: a missing part counts
// as 255, and fewer than three parts make the result false. Parts beyond the third are ignored.
bool ParseColor(const QString& text, COLORREF& color) {
    QString rest = text;
    rest.remove(u' ');
    rest.remove(QStringLiteral("RGB("));
    rest.remove(u')');
    std::vector<QString> tokens;
    TokenizeToVector(rest, QStringLiteral(","), tokens);
    std::array<uint32_t, 3> parts = {255, 255, 255};
    for (size_t i = 0; i < tokens.size() && i < parts.size(); ++i)
        parts[i] = Low8(TextToInt(tokens[i]));
    color = parts[0] | (parts[1] << 8) | (parts[2] << 16);
    return tokens.size() >= 3;
}

QString FormatFont(const LOGFONTW& f) {
    // ParseFont takes these 14 fields by index, the face name last, so a field added or moved here
    // needs the same change there and in its field count.
    return FormatString(u"%d, %d, %d, %d, %d, %d, %d, %d, %d, %d, %d, %d, %d, %s", f.lfHeight, f.lfWidth,
                        f.lfEscapement, f.lfOrientation, f.lfWeight, unsigned(f.lfItalic),
                        unsigned(f.lfUnderline), unsigned(f.lfStrikeOut), unsigned(f.lfCharSet),
                        unsigned(f.lfOutPrecision), unsigned(f.lfClipPrecision), unsigned(f.lfQuality),
                        unsigned(f.lfPitchAndFamily), platform::GetLogFontFaceName(f));
}

bool ParseFont(const QString& text, LOGFONTW& font) {
    std::vector<QString> fields;
    // Checked before the first assignment, so a text with another number of fields leaves the font
    // untouched.
    if (text.isEmpty() || !SplitFields(text, fields, QStringLiteral(",")) || fields.size() != 14)
        return false;
    font.lfHeight = TextToInt(fields[0]);
    font.lfWidth = TextToInt(fields[1]);
    font.lfEscapement = TextToInt(fields[2]);
    font.lfOrientation = TextToInt(fields[3]);
    font.lfWeight = TextToInt(fields[4]);
    font.lfItalic = Low8(TextToInt(fields[5]));
    font.lfUnderline = Low8(TextToInt(fields[6]));
    font.lfStrikeOut = Low8(TextToInt(fields[7]));
    font.lfCharSet = Low8(TextToInt(fields[8]));
    font.lfOutPrecision = Low8(TextToInt(fields[9]));
    font.lfClipPrecision = Low8(TextToInt(fields[10]));
    font.lfQuality = Low8(TextToInt(fields[11]));
    font.lfPitchAndFamily = Low8(TextToInt(fields[12]));
    platform::SetLogFontFaceName(font, fields[13]);
    return true;
}

QString FormatDateTime(const SYSTEMTIME& t) {
    // Numbers are not padded, and the last one is a count of milliseconds, not a fraction: 5 March
    // 2024, 14:07:09 and 50 ms gives "5.3.2024 14:7:9.50".
    return FormatString(u"%d.%d.%d %d:%d:%d.%d", t.wDay, t.wMonth, t.wYear, t.wHour, t.wMinute, t.wSecond,
                        t.wMilliseconds);
}

bool ParseDateTime(const QString& text, SYSTEMTIME& time) {
    // Each part ends at its separator; a missing separator fails the whole text.
    qsizetype pos = 0;
    const auto next = [&](QChar separator, QString& part) {
        const qsizetype at = text.indexOf(separator, pos);
        if (at < 0)
            return false;
        part = text.mid(pos, at - pos);
        pos = at + 1;
        return true;
    };
    QString day, month, year, hour, minute, second;
    if (!next(u'.', day) || !next(u'.', month))
        return false;
    // The parts go into a copy, so a failure further down leaves the caller's time as it was. The
    // weekday is not in the text; in the form with a time it keeps the caller's value.
    SYSTEMTIME t = time;
    t.wDay = static_cast<uint16_t>(TextToInt(day));
    t.wMonth = static_cast<uint16_t>(TextToInt(month));
    // No blank after the month's dot means a date alone: "5.3.2024" becomes midnight at the start
    // of that day.
    if (text.indexOf(u' ', pos) < 0) {
        t.wYear = static_cast<uint16_t>(TextToInt(text.mid(pos)));
        if (t.wYear == 0)
            return false;
        t.wHour = t.wMinute = t.wSecond = t.wMilliseconds = 0;
        t.wDayOfWeek = 0;
        time = t;
        return true;
    }
    if (!next(u' ', year) || !next(u':', hour) || !next(u':', minute) || !next(u'.', second))
        return false;
    t.wYear = static_cast<uint16_t>(TextToInt(year));
    t.wHour = static_cast<uint16_t>(TextToInt(hour));
    t.wMinute = static_cast<uint16_t>(TextToInt(minute));
    t.wSecond = static_cast<uint16_t>(TextToInt(second));
    t.wMilliseconds = static_cast<uint16_t>(TextToInt(text.mid(pos)));
    time = t;
    return true;
}

QString FormatUnit(const k220::PhysicalUnit& unit) {
    // One byte longer than unit.text, which may fill its array without a terminator; the zero left
    // at the end closes the string in that case.
    char text[sizeof unit.text + 1] = {};
    std::memcpy(text, unit.text, sizeof unit.text);
    QString wide = CodePageToWide(text, static_cast<uint32_t>(unit.codePage));
    // A question mark, the usual substitute of a code page conversion for a character it cannot
    // map, empties the whole text. ParseUnit applies the same rule.
    if (wide.contains(u'?'))
        wide.clear();
    return FormatString(u"%d, %d, %s, %u", unit.unit, unit.prefix, wide,
                        static_cast<uint32_t>(unit.codePage));
}

bool ParseUnit(const QString& text, k220::PhysicalUnit& unit) {
    std::vector<QString> fields;
    if (text.isEmpty() || !SplitFields(text, fields, QStringLiteral(",")) || fields.size() != 4)
        return false;
    unit.unit = TextToInt(fields[0]);
    unit.prefix = TextToInt(fields[1]);
    // Taken ahead of the text, although it is the last field, because the text is converted with
    // it below.
    unit.codePage = static_cast<int32_t>(TextToUInt(fields[3]));
    QString wide = fields[2];
    if (wide.contains(u'?'))
        wide.clear();
    const QByteArray narrow = WideToCodePage(wide, static_cast<uint32_t>(unit.codePage));
    // Zeroing first keeps the array terminated after a short text. A text that would leave no room
    // for the closing zero is not copied: the unit then has an empty text, and the result is still
    // true.
    std::memset(unit.text, 0, sizeof unit.text);
    if (narrow.size() < qsizetype(sizeof unit.text))
        std::memcpy(unit.text, narrow.constData(), size_t(narrow.size()));
    return true;
}

QString SensorPoweringText(int32_t powering) {
    return powering == 1 ? QStringLiteral("ICP") : QStringLiteral("---");
}

// --- engine access ----------------------------------------------------------------------

QString cIniRW::Get(const QString& section, const QString& key) {
    // What the running edit has changed so far is with the editor and not yet in the file, so a
    // read within the edit has to ask the editor.
    if (t_session.owner == this)
        return t_session.editor->Get(section, key, QString());
    // Read whole: a value cut at a buffer size turns a long path into another path.
    return platform::GetPrivateProfileString(section, key, QString(), GetIniPath());
}

bool cIniRW::Set(const QString& section, const QString& key, const QString& value) {
    if (t_session.owner == this) {
        // True says only that the editor has taken the value; whether the file could be written is
        // the result of RunAsOneEdit.
        t_session.editor->Set(section, key, value);
        return true;
    }
    // The first callback repeats this call for use inside an edit of this object, where it ends in
    // the branch above; run outside one, it would come back here again. The second writes the one
    // key straight to the file.
    return WriteKeyOutsideEdit([&] { Set(section, key, value); },
                               [&] {
                                   return platform::WritePrivateProfileString(
                                       section, key, value, GetIniPath(), platform::ProfileEncoding::Utf16LE);
                               });
}

// Takes the direct way: the callback meant for use inside an edit is ignored here.
bool cIniRW::WriteKeyOutsideEdit(const std::function<void()>&, const std::function<bool()>& alone) {
    return alone();
}

bool cIniRW::RunAsOneEdit(const std::function<void()>& fn, QStringList* refusedKeys) {
    // A nested call joins the running edit: its changes go to the same editor, its true says
    // nothing about the file, and refusedKeys is not filled.
    const EditSession outer = t_session;
    if (outer.owner == this) { // already inside an edit of this object
        fn();
        return true;
    }
    const bool ok = platform::EditPrivateProfile(
        GetIniPath(), platform::ProfileEncoding::Utf16LE,
        [&](platform::PrivateProfileEditor& editor) {
            // Must stand before fn, since only then do the Get and Set calls made in it reach this
            // editor. It ends with the lambda, so no session outlives the use of the editor.
            const SessionScope session(this, editor);
            fn();
        },
        refusedKeys);
    return ok;
}

// Sets up the same kind of session as RunAsOneEdit but does not join a running one: a session of
// this thread, even one of this object, is set aside until fn returns.
void cIniRW::RunOnUnwrittenCopy(const std::function<void()>& fn) {
    platform::EditPrivateProfileCopy(GetIniPath(), [&](platform::PrivateProfileEditor& editor) {
        const SessionScope session(this, editor);
        fn();
    });
}

int32_t cIniRW::GetCloudMaxCount() {
    return g_UserGlobalSettings.GetCloudDeleteMaxCount();
}

bool cIniRW::DeleteKey(const QString& section, const QString& key) {
    // Inside an edit the file is the editor's until it ends.
    if (t_session.owner == this) {
        t_session.editor->Delete(section, key);
        return true;
    }
    return WriteKeyOutsideEdit([&] { DeleteKey(section, key); },
                               [&] { return platform::DeletePrivateProfileKey(section, key, GetIniPath()); });
}

// --- kinds ------------------------------------------------------------------------------

bool cIniRW::ReadString(const QString& section, const QString& key, QString& value, const QString& def) {
    const QString text = Get(section, key);
    // Get asks with an empty default, so a missing key and a key with an empty value look alike:
    // both give def and false. The readers of the other kinds start from this method, so the same
    // holds for them.
    if (text.isEmpty()) {
        value = def;
        return false;
    }
    value = text;
    return true;
}

bool cIniRW::WriteString(const QString& section, const QString& key, const QString& value) {
    return Set(section, key, value);
}

bool cIniRW::ReadInt(const QString& section, const QString& key, int32_t& value, int32_t def) {
    QString text;
    if (!ReadString(section, key, text, QString())) {
        value = def;
        return false;
    }
    // From here on def plays no part: value and result are those of ParseIntText.
    return ParseIntText(text, value);
}

bool cIniRW::WriteInt(const QString& section, const QString& key, int32_t value) {
    return Set(section, key, FormatString(u"%d", value));
}

bool cIniRW::ReadBool(const QString& section, const QString& key, int32_t& value, int32_t def) {
    int32_t n = 0;
    // A missing key and a text that ParseIntText refuses both end here, and the caller gets def
    // exactly as passed, not reduced to 0 or 1.
    if (!ReadInt(section, key, n, def != 0 ? 1 : 0)) {
        value = def;
        return false;
    }
    // Only 1 counts as true: a stored 2 reads as 0, whereas WriteBool turns a 2 into 1 before
    // storing it.
    value = n == 1 ? 1 : 0;
    return true;
}

bool cIniRW::WriteBool(const QString& section, const QString& key, int32_t value) {
    return WriteInt(section, key, value != 0 ? 1 : 0);
}

bool cIniRW::ReadDouble(const QString& section, const QString& key, double& value, double def) {
    QString text;
    if (!ReadString(section, key, text, QString())) {
        value = def;
        return false;
    }
    // The two words are tested first because they are not numbers. Other text is read in the plain
    // form that WriteDouble stores; ReadDoubleLocale is the partner of WriteDoubleLocale.
    if (text == kMax)
        value = DBL_MAX;
    else if (text == kMinusMax)
        value = -DBL_MAX;
    else
        PlainTextToDouble(text, value);
    return true;
}

bool cIniRW::WriteDouble(const QString& section, const QString& key, double value) {
    // Written out in decimals, DBL_MAX would take 309 digits; the word is short and gives back the
    // exact limit.
    if (value == DBL_MAX)
        return Set(section, key, kMax);
    if (value == -DBL_MAX)
        return Set(section, key, kMinusMax);
    // The text has a limited number of decimals, so the value read back can differ slightly.
    // WriteHex8 is the form that keeps the exact value.
    return Set(section, key, FormatDecimalsTrimmed(value, StoredDecimals()));
}

bool cIniRW::ReadFloat(const QString& section, const QString& key, float& value, float def) {
    QString text;
    if (!ReadString(section, key, text, QString())) {
        value = def;
        return false;
    }
    // The word means the limit of float here, so a key that WriteDouble stored for DBL_MAX reads
    // as FLT_MAX instead of overflowing.
    if (text == kMax)
        value = FLT_MAX;
    else if (text == kMinusMax)
        value = -FLT_MAX;
    else
        PlainTextToFloat(text, value);
    return true;
}

bool cIniRW::WriteFloat(const QString& section, const QString& key, float value) {
    if (value == FLT_MAX)
        return Set(section, key, kMax);
    if (value == -FLT_MAX)
        return Set(section, key, kMinusMax);
    return Set(section, key, FormatFloatDecimalsTrimmed(value, StoredDecimals()));
}

bool cIniRW::ReadDoubleLocale(const QString& section, const QString& key, double& value, double def) {
    QString text;
    if (!ReadString(section, key, text, QString())) {
        value = def;
        return false;
    }
    if (text == kMax) {
        value = DBL_MAX;
        return true;
    }
    if (text == kMinusMax) {
        value = -DBL_MAX;
        return true;
    }
    // A text that ParseDoubleText refuses is treated like a missing key: def and false.
    if (!ParseDoubleText(text, value)) {
        value = def;
        return false;
    }
    return true;
}

bool cIniRW::WriteDoubleLocale(const QString& section, const QString& key, double value) {
    if (value == DBL_MAX)
        return Set(section, key, kMax);
    if (value == -DBL_MAX)
        return Set(section, key, kMinusMax);
    // Passes ValPrec as it is, without the minimum of 1 that WriteDouble gets from StoredDecimals.
    return Set(section, key, FormatValueText(value, g_UserGlobalSettings.ValPrec));
}

bool cIniRW::ReadFloatLocale(const QString& section, const QString& key, float& value, float def) {
    QString text;
    if (!ReadString(section, key, text, QString()) || !ParseFloatText(text, value)) {
        value = def;
        return false;
    }
    return true;
}

bool cIniRW::ReadHex32(const QString& section, const QString& key, uint32_t& value, uint32_t def) {
    QString text;
    uint32_t scanned = 0;
    // Eight hex digits fill 32 bits, so the scan cannot overflow; characters after the width are
    // ignored. WriteHex32 pads to that length: 255 is stored as 000000FF.
    if (!ReadString(section, key, text, QString()) || !ScanHex(text, 8, scanned)) {
        value = def;
        return false;
    }
    value = scanned;
    return true;
}

bool cIniRW::WriteHex32(const QString& section, const QString& key, uint32_t value) {
    return Set(section, key, FormatString(u"%08X", value));
}

bool cIniRW::ReadHex8(const QString& section, const QString& key, double& value, double def) {
    QString text;
    // Two digits for each of the double's eight bytes are required; a text of another length is
    // treated like a missing key.
    if (!ReadString(section, key, text, QString()) || text.size() != 16) {
        value = def;
        return false;
    }
    uint8_t bytes[8] = {};
    for (int i = 0; i < 8; ++i) {
        uint32_t b = 0;
        // The pairs stand in memory order: on a little-endian machine 1.0 is "000000000000F03F". A
        // pair in which ScanHex finds no digit becomes a zero byte and does not fail the read.
        bytes[i] = ScanHex(QStringView(text).mid(2 * i, 2), 2, b) ? static_cast<uint8_t>(b) : 0;
    }
    std::memcpy(&value, bytes, sizeof value);
    return true;
}

bool cIniRW::WriteHex8(const QString& section, const QString& key, double value) {
    uint8_t bytes[8];
    // Copying the bytes keeps every bit of the value, without rounding, but ties the text to the
    // byte order of the machine.
    std::memcpy(bytes, &value, sizeof bytes);
    QString text;
    for (uint8_t b : bytes)
        text += FormatString(u"%02X", b);
    return Set(section, key, text);
}

bool cIniRW::ReadColor(const QString& section, const QString& key, COLORREF& value, COLORREF def) {
    QString text;
    if (!ReadString(section, key, text, QString())) {
        value = def;
        return false;
    }
    return ParseColor(text, value);
}

bool cIniRW::WriteColor(const QString& section, const QString& key, COLORREF value) {
    return Set(section, key, FormatColor(value));
}

bool cIniRW::ReadColorList(const QString& section, const QString& key, ColorList& value,
                           const ColorList& def) {
    QString text;
    std::vector<QString> fields;
    if (!ReadString(section, key, text, QString()) || !SplitFields(text, fields, QStringLiteral(";")) ||
        fields.empty()) {
        value = def;
        return false;
    }
    bool ok = true;
    ColorList colors;
    colors.reserve(fields.size());
    for (const QString& field : fields) {
        COLORREF c = 0;
        // ParseColor stands on the left so that it runs for each field. Behind ok it would be
        // skipped after the first bad field, and the later colours would stay 0.
        ok = ParseColor(field, c) && ok;
        colors.push_back(c);
    }
    // The list is handed over even if a field was bad, with false as the result; def is used only
    // when the key is missing or gives no fields.
    value = std::move(colors);
    return ok;
}

bool cIniRW::WriteColorList(const QString& section, const QString& key, const ColorList& value) {
    QString text;
    for (COLORREF c : value)
        text += FormatColor(c) + u';';
    // The loop ends each colour with a separator, and the last one separates nothing. An empty
    // list becomes an empty text, which ReadColorList answers with def.
    while (text.endsWith(u';'))
        text.chop(1);
    return Set(section, key, text);
}

bool cIniRW::ReadIntList(const QString& section, const QString& key, IntList& value, const IntList& def) {
    // Stays in place if the key is missing; otherwise the numbers are collected apart and replace
    // it as a whole.
    value = def;
    QString text;
    std::vector<QString> fields;
    if (!ReadString(section, key, text, QString()))
        return false;
    SplitFields(text, fields, QStringLiteral(";"));
    IntList numbers;
    numbers.reserve(fields.size());
    for (const QString& field : fields)
        numbers.push_back(TextToInt(field));
    value = std::move(numbers);
    return true;
}

bool cIniRW::WriteIntList(const QString& section, const QString& key, const IntList& value) {
    QString text;
    for (size_t i = 0; i < value.size(); ++i) {
        if (i > 0)
            text += u';';
        text += FormatIntGrouped(value[i]);
    }
    return Set(section, key, text);
}

bool cIniRW::ReadDateRange(const QString& section, const QString& key, DateRange& value,
                           const DateRange& def) {
    return ReadDateRange(section, key, value.start, value.end, def.start, def.end);
}

bool cIniRW::ReadDateRange(const QString& section, const QString& key, double& start, double& end,
                           double defStart, double defEnd) {
    // Both ends start from the defaults, which remain when the key is missing or does not hold
    // exactly two fields.
    start = defStart;
    end = defEnd;
    QString text;
    std::vector<QString> fields;
    if (!ReadString(section, key, text, QString()) || !SplitFields(text, fields, QStringLiteral(";")) ||
        fields.size() != 2)
        return false;
    SYSTEMTIME t{};
    // A lone dash is an open side, -DBL_MAX for the start and DBL_MAX for the end: "-;5.3.2024"
    // covers everything up to midnight at the start of 5 March 2024.
    if (fields[0] == u"-")
        start = -DBL_MAX;
    else if (ParseDateTime(fields[0], t))
        start = SystemTimeToMs(t);
    else
        return false;
    if (fields[1] == u"-")
        end = DBL_MAX;
    else if (ParseDateTime(fields[1], t))
        end = SystemTimeToMs(t);
    else
        return false;
    return true;
}

bool cIniRW::WriteDateRange(const QString& section, const QString& key, const DateRange& value) {
    return WriteDateRange(section, key, value.start, value.end);
}

bool cIniRW::WriteDateRange(const QString& section, const QString& key, double start, double end) {
    // A bound at or beyond the limit, infinity included, is written as the dash and never reaches
    // MsToSystemTime, which would have no calendar date for it.
    const QString from = start <= -DBL_MAX ? QStringLiteral("-") : FormatDateTime(MsToSystemTime(start));
    const QString to = end >= DBL_MAX ? QStringLiteral("-") : FormatDateTime(MsToSystemTime(end));
    return Set(section, key, from + u';' + to);
}

bool cIniRW::ReadTextPair(const QString& section, const QString& key, TextPair& value, const TextPair& def) {
    QString text;
    if (!ReadString(section, key, text, QString())) {
        value = def;
        return false;
    }
    std::vector<QString> tokens;
    // The first two tokens are the pair and further ones are ignored. A half without a token stays
    // as the caller passed it, since def serves only a missing key.
    TokenizeToVector(text, QStringLiteral(";"), tokens);
    if (tokens.size() > 0)
        value.first = tokens[0];
    if (tokens.size() > 1)
        value.second = tokens[1];
    return true;
}

bool cIniRW::WriteTextPair(const QString& section, const QString& key, const TextPair& value) {
    return Set(section, key, value.first + u';' + value.second);
}

bool cIniRW::ReadPenStyle(const QString& section, const QString& key, int32_t& value, int32_t def) {
    QString text;
    if (!ReadString(section, key, text, QString())) {
        value = def;
        return false;
    }
    // A name that is not in the table, UNDEF included, leaves this 0, which is PS_SOLID, and the
    // result is still true.
    value = 0;
    for (size_t i = 0; i < kPenStyles.size(); ++i)
        if (text == QStringView(kPenStyles[i]))
            value = static_cast<int32_t>(i);
    return true;
}

bool cIniRW::WritePenStyle(const QString& section, const QString& key, int32_t value) {
    // Guards the array index: a number outside 0 to 6 is stored as UNDEF, which ReadPenStyle turns
    // into 0.
    const bool known = value >= 0 && value < static_cast<int32_t>(kPenStyles.size());
    return Set(section, key, known ? QString::fromUtf16(kPenStyles[size_t(value)]) : QStringLiteral("UNDEF"));
}

bool cIniRW::ReadFont(const QString& section, const QString& key, LOGFONTW& value, const LOGFONTW& def) {
    QString text;
    if (!ReadString(section, key, text, QString())) {
        value = def;
        return false;
    }
    // A text that ParseFont refuses gives false and leaves value as the caller had it; def is for
    // a missing key.
    return ParseFont(text, value);
}

bool cIniRW::WriteFont(const QString& section, const QString& key, const LOGFONTW& value) {
    return Set(section, key, FormatFont(value));
}

bool cIniRW::ReadUnit(const QString& section, const QString& key, k220::PhysicalUnit& value,
                      const k220::PhysicalUnit& def) {
    // Goes in first because ParseUnit changes the unit only after its check for four fields, so a
    // text that fails the check leaves def in place.
    value = def;
    QString text;
    if (!ReadString(section, key, text, QString()))
        return false;
    return ParseUnit(text, value);
}

bool cIniRW::WriteUnit(const QString& section, const QString& key, const k220::PhysicalUnit& value) {
    return Set(section, key, FormatUnit(value));
}

bool cIniRW::ReadReductionRule(const QString& section, const QString& key, ReductionRule& value) {
    QString text;
    // There is no default to fall back on: with the key missing, the rule keeps what the caller
    // put into it.
    if (!ReadString(section, key, text, QString()))
        return false;
    ParseReductionRule(text, value);
    return true;
}

bool cIniRW::WriteReductionRule(const QString& section, const QString& key, const ReductionRule& value) {
    return Set(section, key, FormatReductionRule(value));
}

bool cIniRW::ReadBase64Text(const QString& section, const QString& key, QString& value, const QString& def) {
    QString text;
    if (!ReadString(section, key, text, QString())) {
        value = def;
        return false;
    }
    value = Base64Utf8ToText(text);
    return true;
}

bool cIniRW::WriteBase64Text(const QString& section, const QString& key, const QString& value) {
    // Line breaks and separators in the text reach the file only in encoded form. Such a key has
    // to be read with ReadBase64Text, as ReadString would return the encoded text.
    return Set(section, key, TextToBase64Utf8(value));
}
