#pragma once

#include "core/k220/PhysicalUnit.h"

#include <QString>

#include <cstddef>
#include <cstdint>

// The texts of the CSV files written from data cells. Every line is a run of items, each
// followed by the separator (the last one too), then a line feed: a comment line of
// key:value items, a column line of name[unit] items, then the data lines. Nothing here
// depends on the user's locale: "." is the decimal mark and numbers carry no grouping.

inline const QString CsvSeparator = QStringLiteral("; ");
inline const QString CsvCommentPrefix = QStringLiteral("// ");
inline const QString CsvHeaderPrefix; // the column line starts with nothing
inline const QString CsvNameSample = QStringLiteral("sample");
inline const QString CsvNameDate = QStringLiteral("date");
inline const QString CsvTimePattern = QStringLiteral("YYYY-MM-DD hh:mm:ss.ms");
inline const QString CsvNameTime = QStringLiteral("time");
inline const QString CsvNameFrequency = QStringLiteral("frequency");
inline const QString CsvNameOrder = QStringLiteral("order");
inline const QString CsvNameAmplitude = QStringLiteral("amplitude");
inline const QString CsvNameAmplitude2 = QStringLiteral("amplitude2");
inline const QString CsvNameAmplitude3 = QStringLiteral("amplitude3");
inline const QString CsvNamePhase = QStringLiteral("phase");
inline const QString CsvNameCoherence = QStringLiteral("coherence");
inline const QString CsvNameReal = QStringLiteral("real");
inline const QString CsvNameImag = QStringLiteral("imag");
inline const QString CsvNameSpeed = QStringLiteral("speed");
inline const QString CsvNameSpeedHz = QStringLiteral("speedHz");
inline const QString CsvNameX = QStringLiteral("x");
inline const QString CsvNameY = QStringLiteral("y");
inline const QString CsvNameA = QStringLiteral("a");
inline const QString CsvNameB = QStringLiteral("b");
inline const QString CsvNameMin = QStringLiteral("min");
inline const QString CsvNameMax = QStringLiteral("max");

// Five significant digits, trailing zeros trimmed, an engineering exponent from 1e7 on,
// at most five decimals below 1 and "0.0" for zero; NaN and infinities as "%g" prints them.
QString CsvNumberText(double x);
// The same text into a buffer of kCsvNumberChars bytes, without the QString; 0 (nothing
// written) for NaN and the infinities.
inline constexpr size_t kCsvNumberChars = 64;
size_t CsvNumberChars(double x, char* out);
// FILETIME ticks as "YYYY-MM-DD hh:mm:ss.mmm", the time as stored (no zone change).
QString CsvTimeText(uint64_t ticks);
// "user:" and the computer name.
QString CsvUserItem();
QString CsvBracketItem(QString name, QString text); // name[text]
QString CsvUnitColumn(QString name, const k220::PhysicalUnit& unit);
// The unit text and, for a code other than 0, a blank and the detection text of the code
// (the catalogue's texts; "-" for codes outside 0 to 7).
QString CsvUnitDetectColumn(QString name, const k220::PhysicalUnit& unit, int detection);
QString CsvUnitRatioColumn(QString name, const k220::PhysicalUnit& a, const k220::PhysicalUnit& b);
QString CsvNoUnitColumn(QString name); // name[-]
QString CsvTextItem(QString key, QString text);
QString CsvIntItem(QString key, int32_t n);
QString CsvNumberItem(QString key, double x);
QString CsvNumberUnitItem(QString key, double x, const k220::PhysicalUnit& unit);
QString CsvTimeItem(QString key, uint64_t ticks);
QString IntText(int32_t n);

// The same helpers under the names the cell exports use.
inline QString FormatCsvNumber(double x) {
    return CsvNumberText(x);
}
inline QString FormatCsvTime(uint64_t ticks) {
    return CsvTimeText(ticks);
}
inline QString FormatCsvInt(int32_t n) {
    return IntText(n);
}
inline QString GetCsvUserText() {
    return CsvUserItem();
}
inline QString FormatCsvNameTime(QString name, uint64_t ticks) {
    return CsvTimeItem(std::move(name), ticks);
}
// The count is printed as "%d" prints it.
inline QString FormatCsvNameCount(QString name, uint32_t count) {
    return CsvIntItem(std::move(name), int32_t(count));
}
inline QString FormatCsvNameValue(QString name, QString text) {
    return CsvTextItem(std::move(name), std::move(text));
}
inline QString FormatCsvNameNumber(QString name, double x) {
    return CsvNumberItem(std::move(name), x);
}
inline QString FormatCsvNameNumberUnit(QString name, double x, const k220::PhysicalUnit& unit) {
    return CsvNumberUnitItem(std::move(name), x, unit);
}
inline QString FormatCsvColumnName(QString name, QString unitText) {
    return CsvBracketItem(std::move(name), std::move(unitText));
}
inline QString FormatCsvColumnNameNoUnit(QString name) {
    return CsvNoUnitColumn(std::move(name));
}
inline QString FormatCsvColumnNameUnit(QString name, const k220::PhysicalUnit& unit) {
    return CsvUnitColumn(std::move(name), unit);
}
inline QString FormatCsvColumnNameRatio(QString name, const k220::PhysicalUnit& numerator,
                                        const k220::PhysicalUnit& denominator) {
    return CsvUnitRatioColumn(std::move(name), numerator, denominator);
}
inline QString FormatCsvColumnNameDetect(QString name, const k220::PhysicalUnit& unit, int detection) {
    return CsvUnitDetectColumn(std::move(name), unit, detection);
}
