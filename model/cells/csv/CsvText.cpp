#include "model/cells/csv/CsvText.h"

#include "core/FormatString.h"
#include "core/NumberText.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ProgramTime.h"
#include "core/ShellUtils.h"
#include "core/texts/StrCommon.h"

#include <cmath>

namespace {

// The catalogue's text of a detection code; looked up at each call, so a loaded language
// file takes effect in the next file written.
QString DetectionText(int detection) {
    switch (detection) {
    case 1:
        return g_strCommon.RMS;
    case 2:
        return g_strCommon.ZeroPeak;
    case 3:
        return g_strCommon.PeakPeak;
    case 4:
        return g_strCommon.Crest;
    case 5:
        return g_strCommon.Kurtosis;
    case 6:
        return g_strCommon.Averages;
    case 7:
        return g_strCommon.MAX;
    default:
        return QStringLiteral("-");
    }
}

} // namespace

QString CsvNumberText(double x) {
    if (!std::isfinite(x))
        return FormatString(u"%g", x);
    return FormatNumberLocaleOpt(x, 5, true, false, false, true);
}

QString CsvTimeText(uint64_t ticks) {
    const SYSTEMTIME st = MsToSystemTime(FileTimeToMs(ticks));
    return FormatString(u"%04d-%02d-%02d %02d:%02d:%02d.%03d", int(st.wYear), int(st.wMonth), int(st.wDay),
                        int(st.wHour), int(st.wMinute), int(st.wSecond), int(st.wMilliseconds));
}

QString CsvUserItem() {
    return QStringLiteral("user:") + GetComputerNameText();
}

QString CsvBracketItem(QString name, QString text) {
    return name + u'[' + text + u']';
}

QString CsvUnitColumn(QString name, const k220::PhysicalUnit& unit) {
    return CsvBracketItem(std::move(name), UnitToText(unit));
}

QString CsvUnitDetectColumn(QString name, const k220::PhysicalUnit& unit, int detection) {
    if (detection == 0)
        return CsvUnitColumn(std::move(name), unit);
    return CsvBracketItem(std::move(name), UnitToText(unit) + u' ' + DetectionText(detection));
}

QString CsvUnitRatioColumn(QString name, const k220::PhysicalUnit& a, const k220::PhysicalUnit& b) {
    return CsvBracketItem(std::move(name), UnitToText(a) + QStringLiteral("//") + UnitToText(b));
}

QString CsvNoUnitColumn(QString name) {
    return CsvBracketItem(std::move(name), QStringLiteral("-"));
}

QString CsvTextItem(QString key, QString text) {
    return key + u':' + text;
}

QString CsvIntItem(QString key, int32_t n) {
    return CsvTextItem(std::move(key), IntText(n));
}

QString CsvNumberItem(QString key, double x) {
    return CsvTextItem(std::move(key), CsvNumberText(x));
}

QString CsvNumberUnitItem(QString key, double x, const k220::PhysicalUnit& unit) {
    return CsvTextItem(std::move(key), CsvNumberText(x) + u' ' + UnitToText(unit));
}

QString CsvTimeItem(QString key, uint64_t ticks) {
    return CsvTextItem(std::move(key), CsvTimeText(ticks));
}

QString IntText(int32_t n) {
    return FormatString(u"%d", n);
}
