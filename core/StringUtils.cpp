#include "core/StringUtils.h"

#include "core/RegionalSettings.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <sstream>

namespace {

// The characters not allowed in names, as the messages list them; the percent sign is doubled
// for the catalogue's formatting.
constexpr char16_t kForbiddenNameChars[] = u"/\\:*?!<>\"'|%%[]";

// The part of a text before its first NUL.
QStringView UpToNul(QStringView text) {
    const qsizetype nul = text.indexOf(QChar(0));
    return nul < 0 ? text : text.left(nul);
}

QByteArrayView UpToNul(QByteArrayView bytes) {
    const qsizetype nul = bytes.indexOf('\0');
    return nul < 0 ? bytes : bytes.first(nul);
}

QString DecodeUtf8UpToNul(QByteArrayView bytes) {
    QString text;
    platform::DecodeCodePage(CP_UTF8, UpToNul(bytes), text);
    return text;
}

QByteArray EncodeUtf8UpToNul(QStringView text) {
    QByteArray bytes;
    platform::EncodeCodePage(CP_UTF8, UpToNul(text), bytes);
    return bytes;
}

void TrimLeftChars(QString& text, QStringView set) {
    qsizetype n = 0;
    while (n < text.size() && set.contains(text[n])) {
        ++n;
    }
    text.remove(0, n);
}

void TrimRightChars(QString& text, QStringView set) {
    qsizetype n = text.size();
    while (n > 0 && set.contains(text[n - 1])) {
        --n;
    }
    text.truncate(n);
}

// The locale whose order names are sorted in. The "C" locale would compare code points
// ("Zebra" before "apple"), which no user expects of a name list: it sorts as English does.
QLocale SortLocale() {
    const QLocale system = QLocale::system();
    return system.language() == QLocale::C ? QLocale(QLocale::English, QLocale::UnitedStates) : system;
}

// Upper or lower case character by character, as the Windows text classes map case: the
// length never changes ("ß" stays "ß").
QString MapCase(const QString& text, bool upper) {
    QString result(text);
    for (qsizetype i = 0; i < result.size(); ++i) {
        const QChar c = result[i];
        if (c.isHighSurrogate() && i + 1 < result.size() && result[i + 1].isLowSurrogate()) {
            const char32_t code = QChar::surrogateToUcs4(c, result[i + 1]);
            const char32_t mapped = upper ? QChar::toUpper(code) : QChar::toLower(code);
            result[i] = QChar(QChar::highSurrogate(mapped));
            result[++i] = QChar(QChar::lowSurrogate(mapped));
        } else {
            result[i] = upper ? c.toUpper() : c.toLower();
        }
    }
    return result;
}

} // namespace

QString CodePageToWide(const char* pszText, uint32_t codePage) {
    QString text;
    CodePageToWideInto(pszText, codePage, text);
    return text;
}

bool CodePageToWideInto(const char* pszText, uint32_t codePage, QString& text) {
    if (pszText == nullptr) {
        return false;
    }
    const QByteArrayView bytes(pszText, static_cast<qsizetype>(strlen(pszText)));
    return platform::DecodeCodePage(codePage, bytes, text) || platform::DecodeCodePage(CP_ACP, bytes, text);
}

QByteArray WideToCodePage(const char16_t* pszText, uint32_t codePage) {
    QByteArray text;
    WideToCodePageInto(pszText, codePage, text);
    return text;
}

QByteArray WideToCodePage(const QString& text, uint32_t codePage) {
    return WideToCodePage(reinterpret_cast<const char16_t*>(text.utf16()), codePage);
}

bool WideToCodePageInto(const char16_t* pszText, uint32_t codePage, QByteArray& text) {
    if (pszText == nullptr) {
        return false;
    }
    const QStringView wide(pszText, static_cast<qsizetype>(std::char_traits<char16_t>::length(pszText)));
    return platform::EncodeCodePage(codePage, wide, text) || platform::EncodeCodePage(CP_ACP, wide, text);
}

QByteArray WideToUtf8A(const QString& text) {
    return EncodeUtf8UpToNul(text);
}

std::string CStringToUtf8(const QString& text) {
    return EncodeUtf8UpToNul(text).toStdString();
}

QString Utf8AToCString(const QByteArray& text) {
    return DecodeUtf8UpToNul(text);
}

QString Utf8ToCString(const std::string& text) {
    return DecodeUtf8UpToNul(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
}

QString Utf8ToWString(const std::string& text) {
    return Utf8ToCString(text);
}

std::string WStringToUtf8(const QString& text) {
    return CStringToUtf8(text);
}

QString ToStdWString(const QString& text) {
    return UpToNul(text).toString();
}

bool TextFromUtf16Bytes(const uint8_t* pBytes, size_t byteCount, QString& text) {
    text.clear();
    if (pBytes == nullptr || byteCount == 0) {
        return false;
    }
    const qsizetype units = static_cast<qsizetype>(byteCount / 2);
    text.resize(units);
    memcpy(text.data(), pBytes, static_cast<size_t>(units) * 2);
    return true;
}

bool TextToUtf16Bytes(const QString& text, uint8_t*& pBuffer, size_t& byteCount) {
    if (pBuffer != nullptr || byteCount != 0) {
        return false;
    }
    if (text.isEmpty()) {
        return true;
    }
    const size_t size = static_cast<size_t>(text.size()) * 2;
    auto* block = static_cast<uint8_t*>(malloc(size));
    if (block == nullptr) {
        return false;
    }
    memcpy(block, text.utf16(), size);
    pBuffer = block;
    byteCount = size;
    return true;
}

int ReverseFind(const QString& text, const QString& search) {
    if (search.isEmpty()) {
        return -1;
    }
    return static_cast<int>(text.lastIndexOf(search));
}

int FindLastIndexOf(const QString& text, const QString& search) {
    if (search.isEmpty()) {
        return static_cast<int>(text.size());
    }
    return static_cast<int>(text.lastIndexOf(search));
}

int CompareTextsForSort(const QString& a, const QString& b) {
    // A collator is not to be shared between threads; each keeps one of the system locale.
    thread_local const QCollator t_collator(SortLocale());
    const int result = t_collator.compare(a, b);
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

int CompareTextLocale(const QString& a, const QString& b) {
    // One collator a thread, made again when the regional settings were replaced.
    thread_local uint64_t t_generation = 0;
    thread_local std::unique_ptr<QCollator> t_collator;
    const uint64_t generation = RegionalSettingsGeneration() + 1;
    if (!t_collator || t_generation != generation) {
        const QString name = CurrentRegionalSettings()->localeName;
        t_collator = std::make_unique<QCollator>(name.isEmpty() ? SortLocale() : QLocale(name));
        t_collator->setCaseSensitivity(Qt::CaseSensitive);
        t_generation = generation;
    }
    const int result = t_collator->compare(a, b);
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

bool VectorContainsString(const std::vector<QString>& texts, const QString& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

bool IsBlankText(const QString& text) {
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; });
}

bool EndsWithText(const QString& text, const QString& ending) {
    return text.endsWith(ending, Qt::CaseSensitive);
}

bool SplitFields(QString text, std::vector<QString>& fields, const QString& separators) {
    if (text.isEmpty()) {
        return false;
    }
    fields.clear();
    const QStringView space(u" ");
    TrimLeftChars(text, space);
    TrimRightChars(text, space);
    while (!text.isEmpty()) {
        qsizetype end = 0;
        while (end < text.size() && !separators.contains(text[end])) {
            ++end;
        }
        QString field = text.left(end + 1);
        text.remove(0, end + 1);
        TrimLeftChars(field, space);
        TrimRightChars(field, space);
        TrimRightChars(field, separators);
        TrimLeftChars(field, separators);
        TrimLeftChars(field, space);
        TrimRightChars(field, space);
        fields.push_back(field);
    }
    return true;
}

void TokenizeToVector(const QString& text, const QString& separators, std::vector<QString>& tokens) {
    qsizetype pos = 0;
    const qsizetype n = text.size();
    while (pos < n) {
        while (pos < n && separators.contains(text[pos])) {
            ++pos;
        }
        const qsizetype begin = pos;
        while (pos < n && !separators.contains(text[pos])) {
            ++pos;
        }
        if (pos > begin) {
            tokens.push_back(text.mid(begin, pos - begin));
        }
    }
}

void SplitBySemicolon(const std::string& text, std::vector<std::string>& pieces) {
    std::istringstream stream(text);
    std::string piece;
    while (std::getline(stream, piece, ';')) {
        std::cout << piece << '\n';
        pieces.push_back(piece);
    }
}

bool SplitAtSeparator(const QString& text, const QString& separator, QString& left, QString& right) {
    const qsizetype at = separator.isEmpty() ? -1 : text.indexOf(separator);
    if (at < 0) {
        return false;
    }
    left = text.left(at);
    right = text.mid(at + 1);
    return true;
}

bool SplitAtFirst(const QString& text, const QString& separator, QString& left, QString& right) {
    const qsizetype at = separator.isEmpty() ? -1 : text.indexOf(separator);
    if (at < 0)
        return false;
    // Either out text may be the text itself.
    QString before = text.left(at);
    right = text.mid(at + separator.size());
    left = std::move(before);
    return true;
}

QString JoinTexts(const std::vector<QString>& texts, const QString& separator, QString& result) {
    result.clear();
    for (const QString& text : texts) {
        result += text;
        result += separator;
    }
    TrimRightChars(result, separator);
    return result;
}

void AppendWideStringsToTexts(const std::vector<QString>& wideStrings, std::vector<QString>& texts) {
    texts.insert(texts.end(), wideStrings.begin(), wideStrings.end());
}

void ReplaceAll(QString& text, const QString& search, const QString& replacement) {
    if (search.isEmpty()) {
        return;
    }
    text.replace(search, replacement, Qt::CaseSensitive);
}

QString MakeValidFileName(QString name, bool spaces, bool dashes, bool dots) {
    if (name.size() > 125) {
        name = name.left(123) + QStringLiteral("..");
    }
    for (const char16_t c : u"\\/:*?!\"<>|") {
        if (c != 0) {
            name.replace(QChar(c), QChar(u'_'));
        }
    }
    if (spaces) {
        name.replace(QChar(u' '), QChar(u'_'));
    }
    if (dashes) {
        name.replace(QChar(u'-'), QChar(u'_'));
    }
    if (dots) {
        name.replace(QChar(u'.'), QChar(u'_'));
    }
    name.replace(QStringLiteral("____"), QStringLiteral("_"));
    name.replace(QStringLiteral("___"), QStringLiteral("_"));
    name.replace(QStringLiteral("__"), QStringLiteral("_"));
    TrimLeftChars(name, u" ");
    TrimRightChars(name, u" ");
    return name;
}

QString MakeLowerCaseFileName(QString& name) {
    name = MakeValidFileName(MapCase(name, false), false, false, false);
    name.replace(QChar(u'-'), QChar(u'_'));
    return name;
}

QString UpperCaseCopy(const QString& text) {
    return MapCase(text, true);
}

bool IsValidNameText(const QString& text) {
    const QStringView forbidden(kForbiddenNameChars);
    return std::none_of(forbidden.begin(), forbidden.end(), [&text](QChar c) { return text.contains(c); });
}

QString GetForbiddenNameCharsText() {
    QString text = QString::fromUtf16(kForbiddenNameChars);
    text.replace(QStringLiteral("%%"), QStringLiteral("%"));
    return text;
}

int FindTagValue(const QString& text, const QString& tag, QString& value, int start) {
    if (tag.isEmpty() || start < 0 || start > text.size()) {
        return -1;
    }
    const QString openTag = QLatin1Char('<') + tag + QLatin1Char('>');
    const QString closeTag = QStringLiteral("</") + tag + QLatin1Char('>');
    const qsizetype open = text.indexOf(openTag, start);
    if (open < 0) {
        return -1;
    }
    const qsizetype from = open + openTag.size();
    const qsizetype close = text.indexOf(closeTag, from);
    if (close < 0) {
        return -1;
    }
    value = text.mid(from, close - from);
    return static_cast<int>(close - 1);
}

bool GetAllTagValues(const QString* pText, const QString& tag, std::vector<QString>* pValues) {
    if (pText == nullptr || pValues == nullptr) {
        return false;
    }
    QString value;
    int pos = 0;
    while ((pos = FindTagValue(*pText, tag, value, pos)) >= 0) {
        TrimRightChars(value, u" ");
        TrimRightChars(value, u"\n");
        pValues->push_back(value);
    }
    return true;
}

bool ExtractBetweenMarkers(const QString& text, const QString& key, QString& value, const QString& openMarker,
                           const QString& closeMarker) {
    const qsizetype keyAt = text.indexOf(key);
    if (keyAt < 0) {
        return false;
    }
    const qsizetype open = text.indexOf(openMarker, keyAt);
    if (open < 0) {
        return false;
    }
    const qsizetype close = text.indexOf(closeMarker, open + 1);
    if (close < 0 || close == open + 1) {
        return false;
    }
    value = text.mid(open + 1, close - open - 1);
    return true;
}

bool GetKeyValueFromText(const QString& text, const QString& key, QString& value) {
    return ExtractBetweenMarkers(text, key, value, QStringLiteral(":"), QStringLiteral(";"));
}

namespace {
constexpr const char* kBlanksTabsCrLf = " \t\r\n";
} // namespace

std::string TrimLeftWhitespace(const std::string& text) {
    const size_t first = text.find_first_not_of(kBlanksTabsCrLf);
    return first == std::string::npos ? std::string() : text.substr(first);
}

std::string TrimRightWhitespace(const std::string& text) {
    const size_t last = text.find_last_not_of(kBlanksTabsCrLf);
    return last == std::string::npos ? std::string() : text.substr(0, last + 1);
}
