#include "core/IniValueText.h"

#include "core/CLocaleNumbers.h"
#include "core/FormatString.h"
#include "core/HmsValue.h"

#include <QRegularExpression>

bool ParseIniDouble(QString text, double& out) {
    const CNumberRead r = CLocaleStrtod(text);
    if (r.used == 0 || r.rangeError)
        return false;
    out = r.value;
    return true;
}

int ParseIniInt(QString text) {
    int32_t value = 0;
    return TextToIntChecked(text, value) ? value : 0;
}

std::vector<int> ParseIniIntList(QString text) {
    std::vector<int> values;
    const qsizetype nul = text.indexOf(QChar(0));
    for (const QStringView piece :
         QStringView(text).left(nul < 0 ? text.size() : nul).split(u',', Qt::SkipEmptyParts)) {
        int32_t value = 0;
        if (!TextToIntChecked(piece, value))
            break;
        values.push_back(value);
    }
    return values;
}

bool ParseIniDateTime(QString text, SYSTEMTIME& out) {
    static const QRegularExpression kSingle(
        QStringLiteral(R"((\d{4})/(\d{1,2})/(\d{1,2}) (\d{1,2}):(\d{1,2}):(\d{1,2}))"));
    static const QRegularExpression kDoubled(
        QStringLiteral(R"((\d{4})//(\d{1,2})//(\d{1,2}) (\d{1,2}):(\d{1,2}):(\d{1,2}))"));
    const qsizetype nul = text.indexOf(QChar(0));
    if (nul >= 0)
        text.truncate(nul);
    QRegularExpressionMatch m = kSingle.match(text);
    if (!m.hasMatch())
        m = kDoubled.match(text);
    if (!m.hasMatch())
        return false;
    const auto field = [&m](int i) { return static_cast<uint16_t>(m.capturedView(i).toUInt()); };
    out.wYear = field(1);
    out.wMonth = field(2);
    out.wDay = field(3);
    out.wHour = field(4);
    out.wMinute = field(5);
    out.wSecond = field(6);
    out.wMilliseconds = 0;
    return true;
}

QString FormatIniDouble(double value) {
    return FormatString(u"%f", value);
}

QString FormatIniIntList(const std::vector<int>& values) {
    QString text;
    for (const int v : values)
        text += FormatString(u"%d, ", v);
    while (text.endsWith(u',') || text.endsWith(u' '))
        text.chop(1);
    return text;
}

QString FormatIniDateTime(const SYSTEMTIME& time) {
    if (time.wYear <= 1601)
        return {};
    return FormatString(u"%d/%02d/%02d %02d:%02d:%02d", time.wYear, time.wMonth, time.wDay, time.wHour,
                        time.wMinute, time.wSecond);
}
