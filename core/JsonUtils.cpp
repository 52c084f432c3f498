#include "core/JsonUtils.h"

#include "core/StringUtils.h"
#include "platform/PathSeparators.h"

#include <QFile>
#include <QSaveFile>

#include <functional>
#include <memory>
#include <sstream>

namespace {

// out = convert(member) when the member exists and passes the kind test.
template <typename T, typename IsKind, typename Convert>
bool GetMemberTo(const Json::Value& value, const std::string& key, T& out, IsKind isKind, Convert convert) {
    const Json::Value& member = JsonMemberUtf8(value, key);
    if (member.isNull() || !std::invoke(isKind, member))
        return false;
    out = std::invoke(convert, member);
    return true;
}

const Json::Value* ArrayMember(const Json::Value& value, const QString& key) {
    const Json::Value& member = JsonMember(value, key);
    return member.isArray() ? &member : nullptr;
}

bool ParseWithReader(const std::string& text, Json::Value* out) {
    if (text.empty())
        return false;
    // One reader per thread: building it costs more than reading most texts.
    thread_local std::unique_ptr<Json::CharReader> reader;
    if (!reader)
        reader.reset(Json::CharReaderBuilder().newCharReader());
    // Input nested deeper than the library allows makes it throw instead of answering; the
    // reader left in the middle of a text starts afresh.
    try {
        return reader->parse(text.data(), text.data() + text.size(), out, nullptr);
    } catch (const Json::Exception&) {
        reader.reset();
        return false;
    }
}

// Throws what the library throws.
std::string WriteValue(const Json::Value& value, bool styled) {
    // What the writer gives for an empty value, without building a writer and its stream.
    if (value.isNull())
        return "null";
    // One writer and stream per thread and form: building them costs more than most writes.
    struct Writer {
        std::unique_ptr<Json::StreamWriter> writer;
        std::ostringstream stream;
    };
    thread_local Writer forms[2];
    Writer& w = forms[styled ? 1 : 0];
    if (!w.writer) {
        Json::StreamWriterBuilder builder;
        if (!styled)
            builder["indentation"] = "";
        w.writer.reset(builder.newStreamWriter());
    }
    w.stream.str(std::string());
    w.stream.clear();
    try {
        w.writer->write(value, &w.stream);
    } catch (...) {
        // A writer left in the middle of a value starts afresh.
        w.writer.reset();
        throw;
    }
    return w.stream.str();
}

// One "%u" of the C scanner: white space, an optional sign, then at least one digit; the
// value wraps as an unsigned 32-bit number.
bool ScanUnsigned(const QString& text, qsizetype& pos, uint32_t& out) {
    while (pos < text.size() && text[pos].isSpace())
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == u'+' || text[pos] == u'-'))
        negative = text[pos++] == u'-';
    const qsizetype start = pos;
    uint32_t value = 0;
    while (pos < text.size() && text[pos] >= u'0' && text[pos] <= u'9')
        value = value * 10u + static_cast<uint32_t>(text[pos++].unicode() - u'0');
    if (pos == start)
        return false;
    out = negative ? 0u - value : value;
    return true;
}

bool ScanLiteral(const QString& text, qsizetype& pos, const QString& literal) {
    if (!QStringView(text).mid(pos).startsWith(literal))
        return false;
    pos += literal.size();
    return true;
}

} // namespace

const Json::Value& JsonMember(const Json::Value& value, const QString& key) {
    return JsonMemberUtf8(value, CStringToUtf8(key));
}

const Json::Value& JsonMemberUtf8(const Json::Value& value, const std::string& key) {
    // The const lookup throws the library's logic error for a value that is no object or null.
    return value[key];
}

// --- Getters with a result ---

bool JsonGetBoolTo(const Json::Value& value, const QString& key, bool& out) {
    return GetMemberTo(value, CStringToUtf8(key), out, &Json::Value::isBool, &Json::Value::asBool);
}

bool JsonGetStringTo(const Json::Value& value, const QString& key, QString& out) {
    return JsonGetStringTo(value, CStringToUtf8(key), out);
}

bool JsonGetStringTo(const Json::Value& value, const std::string& key, QString& out) {
    std::string text;
    if (!JsonGetStringTo(value, key, text))
        return false;
    out = Utf8ToCString(text);
    return true;
}

bool JsonGetStringTo(const Json::Value& value, const std::string& key, std::string& out) {
    return GetMemberTo(value, key, out, &Json::Value::isString, &Json::Value::asString);
}

bool JsonGetDoubleTo(const Json::Value& value, const QString& key, double& out) {
    return JsonGetDoubleTo(value, CStringToUtf8(key), out);
}

bool JsonGetDoubleTo(const Json::Value& value, const std::string& key, double& out) {
    return GetMemberTo(value, key, out, &Json::Value::isNumeric, &Json::Value::asDouble);
}

bool JsonGetIntTo(const Json::Value& value, const QString& key, int32_t& out) {
    return JsonGetIntTo(value, CStringToUtf8(key), out);
}

bool JsonGetIntTo(const Json::Value& value, const std::string& key, int32_t& out) {
    return GetMemberTo(value, key, out, &Json::Value::isInt, &Json::Value::asInt);
}

bool JsonGetUIntTo(const Json::Value& value, const QString& key, uint32_t& out) {
    return JsonGetUIntTo(value, CStringToUtf8(key), out);
}

bool JsonGetUIntTo(const Json::Value& value, const std::string& key, uint32_t& out) {
    return GetMemberTo(value, key, out, &Json::Value::isUInt, &Json::Value::asUInt);
}

bool JsonGetColorTo(const Json::Value& value, const QString& key, COLORREF& out) {
    QString text;
    return JsonGetStringTo(value, key, text) && ParseRgbText(text, out);
}

// --- Getters with a default ---

bool JsonGetBool(const Json::Value& value, const QString& key, bool defaultValue) {
    return value.get(CStringToUtf8(key), Json::Value(defaultValue)).asBool();
}

double JsonGetDouble(const Json::Value& value, const QString& key, double defaultValue) {
    return value.get(CStringToUtf8(key), Json::Value(defaultValue)).asDouble();
}

QString JsonGetString(const Json::Value& value, const QString& key, const QString& defaultValue) {
    QString out = defaultValue;
    JsonGetStringTo(value, key, out);
    return out;
}

int32_t JsonGetInt(const Json::Value& value, const QString& key, int32_t defaultValue) {
    int32_t out = defaultValue;
    JsonGetIntTo(value, key, out);
    return out;
}

uint32_t JsonGetUInt(const Json::Value& value, const QString& key, uint32_t defaultValue) {
    uint32_t out = defaultValue;
    JsonGetUIntTo(value, key, out);
    return out;
}

COLORREF JsonGetColor(const Json::Value& value, const QString& key, COLORREF defaultValue) {
    COLORREF out = defaultValue;
    ParseRgbText(JsonGetString(value, key, QString()), out);
    return out;
}

// --- Arrays ---

std::vector<QString> JsonGetStringArray(const Json::Value& value, const QString& key,
                                        const std::vector<QString>& defaultValue) {
    const Json::Value* array = ArrayMember(value, key);
    if (!array)
        return defaultValue;
    std::vector<QString> out;
    out.reserve(array->size());
    for (const Json::Value& element : *array)
        out.push_back(element.isString() ? Utf8ToCString(element.asString()) : QString());
    return out;
}

std::vector<int32_t> JsonGetIntArray(const Json::Value& value, const QString& key,
                                     const std::vector<int32_t>& defaultValue) {
    const Json::Value* array = ArrayMember(value, key);
    if (!array)
        return defaultValue;
    std::vector<int32_t> out;
    out.reserve(array->size());
    for (const Json::Value& element : *array) {
        if (!element.isInt())
            return defaultValue;
        out.push_back(element.asInt());
    }
    return out;
}

bool JsonGetColorArray(const Json::Value& value, const QString& key, std::vector<COLORREF>& out) {
    const Json::Value* array = ArrayMember(value, key);
    if (!array)
        return false;
    for (const Json::Value& element : *array) {
        if (!element.isString())
            continue;
        const QString text = Utf8ToCString(element.asString());
        COLORREF color = 0xFFFFFF;
        if (text.size() > 9 && ParseRgbText(text, color))
            out.push_back(color);
    }
    return true;
}

std::vector<COLORREF> JsonGetColorArray(const Json::Value& value, const QString& key) {
    std::vector<COLORREF> out;
    JsonGetColorArray(value, key, out);
    return out;
}

void JsonSetString(Json::Value& value, const QString& key, const QString& text) {
    value[CStringToUtf8(key)] = CStringToUtf8(text);
}

// --- Texts ---

bool JsonParseText(const QString& text, Json::Value* out) {
    if (!out)
        return false;
    // The library's clear() throws for a plain value (an int, a text): such an output is
    // reset to null instead.
    if (out->isNull() || out->isArray() || out->isObject())
        out->clear();
    else
        *out = Json::Value();
    return ParseWithReader(WideToUtf8A(text).toStdString(), out);
}

bool JsonParseUtf8(const std::string& text, Json::Value* out) {
    return out && ParseWithReader(text, out);
}

QString JsonValueToStyledText(const Json::Value& value) {
    QString text;
    return JsonValueToText(value, text, true) ? text : QStringLiteral("Json err");
}

bool JsonValueToText(const Json::Value& value, QString& out, bool styled) {
    try {
        out = Utf8ToCString(WriteValue(value, styled));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

std::string JsonValueToUtf8(const Json::Value& value, bool styled) {
    try {
        return WriteValue(value, styled);
    } catch (const std::exception&) {
        return "Json err";
    }
}

// --- Files ---

bool ReadJsonFile(const QString& path, Json::Value& out) {
    // Read whole and parsed in place, as reading through a stream would copy the text twice;
    // a file that can't be read parses as empty, and a failure throws as the stream's reading.
    QFile file(platform::NormalizeSeparators(path));
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    const qsizetype skip = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    const std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    Json::String errors;
    if (!reader->parse(bytes.constData() + skip, bytes.constData() + bytes.size(), &out, &errors))
        Json::throwRuntimeError(errors);
    return true;
}

bool WriteJsonFile(const QString& path, const Json::Value& value) {
    std::ostringstream text;
    text << value;
    const std::string bytes = text.str();
    // Written beside and renamed over the old file: a write cut short (a full disk) is a
    // failure that leaves the old file whole, never a cut one in its place.
    QSaveFile file(platform::NormalizeSeparators(path));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()) || !file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// --- Colour texts ---

bool ParseRgbText(const QString& text, COLORREF& out) {
    if (text.isEmpty())
        return false;
    QString compact = text;
    compact.remove(u' ');
    // As the C scanner reads "RGB(%u,%u,%u)": what follows the third number is not looked at.
    qsizetype pos = 0;
    uint32_t red = 0, green = 0, blue = 0;
    if (!ScanLiteral(compact, pos, QStringLiteral("RGB(")) || !ScanUnsigned(compact, pos, red) ||
        !ScanLiteral(compact, pos, QStringLiteral(",")) || !ScanUnsigned(compact, pos, green) ||
        !ScanLiteral(compact, pos, QStringLiteral(",")) || !ScanUnsigned(compact, pos, blue))
        return false;
    out = (red & 0xFFu) | (green & 0xFFu) << 8 | (blue & 0xFFu) << 16;
    return true;
}
