/*
 * Converts setups of the spectrum report to and from JSON, an array of objects that each hold a
 * name and an array of column texts. A column text has three parts, name, definition and
 * detection, which ToText writes and Parse reads back. Both share the unit and detection tables
 * here, so a change to either table affects stored setups. Reading is lenient: entries that do not
 * fit are left out and the rest is kept.
 */
#include "reports/SpecAnalysisSetup.h"

#include "core/NumberText.h"
#include "core/k220/PhysicalUnit.h"
#include "core/texts/StrHTML_Protocol.h"

#include <json/reader.h>
#include <json/writer.h>

#include <QRegularExpression>

#include <memory>
#include <sstream>

namespace {

// The units of a column by code; 0 is the order of the running speed.
QString UnitText(int32_t code, const QString& orderText) {
    // Any code not listed gives the order text, not just 0.
    switch (code) {
    case 1:
        return k220::GetUnitDisplayText(k220::UnitHz);
    case 2:
        return k220::GetUnitDisplayText(k220::UnitRpm);
    case 3:
        return k220::GetUnitDisplayText(k220::UnitCps);
    case 4:
        return k220::GetUnitDisplayText(k220::UnitCpm);
    default:
        return orderText;
    }
}

// The index is the detection code, so the order must not change.
const char* const kDetections[] = {"RMS", "0P", "PP"};

// A stored column holds its numbers as ToText wrote them, "." before the decimals and no
// grouping; only a text in another form is read with the user's separators, so that a stored
// 1.5 is not taken for 15 where "." groups thousands.
bool ReadNumber(const QString& text, double& value) {
    static const QRegularExpression written(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    if (written.match(text).hasMatch()) {
        bool ok = false;
        value = text.toDouble(&ok);
        if (ok)
            return true;
    }
    return ParseDoubleText(text, value);
}

QString Quoted(const QString& message, const QString& text) {
    return message + QStringLiteral("- '") + text + QStringLiteral("'");
}

} // namespace

// Fills the members as it goes. After false, message holds the reason and the column may be half
// filled, so it should not be used.
bool SpecAnalysisColumn::Parse(const QString& text, QString& message) {
    const strHTML_Protocol& t = g_strHTML_Protocol;
    // Splits at a fixed semicolon, so the separator that ToText writes has to be the same. A
    // missing part reads as an empty string through value() and fails in a later check.
    const QStringList parts = text.split(QChar(u';'), Qt::SkipEmptyParts);
    name = parts.value(0);
    const QString definition = parts.value(1).trimmed();
    QString unit;
    if (!definition.startsWith(QChar(u'('))) {
        kind = 0;
        qsizetype end = 0;
        // The number runs up to the first character that is not a digit, point or comma; the rest
        // is the unit. For 1.5Hz these are 1.5 and Hz.
        while (end < definition.size() &&
               (definition[end].isDigit() || definition[end] == u'.' || definition[end] == u','))
            ++end;
        const QString number = definition.left(end).trimmed();
        unit = definition.mid(end).trimmed();
        if (number.isEmpty() || unit.isEmpty()) {
            message = Quoted(t.SB_ValueOrUnitIsInvalid, definition);
            return false;
        }
        if (!ReadNumber(number, value)) {
            message = Quoted(t.SB_ValueIsInvalid, number);
            return false;
        }
    } else {
        kind = 1;
        const qsizetype close = definition.indexOf(QChar(u')'));
        // For "(10, 1000)Hz" close is 9, inner is "10, 1000" and comma is 2. Without a closing
        // bracket inner stays empty and is refused below.
        const QString inner = close < 0 ? QString() : definition.mid(1, close - 1);
        const qsizetype comma = inner.indexOf(QChar(u','));
        if (inner.isEmpty() || comma < 0) {
            message = t.SB_ClosingParentheseWasNotFound;
            return false;
        }
        // The first comma parts the two ends, so the lower end needs a point for its decimals.
        const QString from = inner.left(comma).trimmed();
        const QString to = inner.mid(comma + 1).trimmed();
        if (!ReadNumber(from, bandFrom)) {
            message = Quoted(t.SB_ValueIsInvalid, from);
            return false;
        }
        if (!ReadNumber(to, bandTo)) {
            message = Quoted(t.SB_ValueIsInvalid, to);
            return false;
        }
        unit = definition.mid(close + 1);
    }
    const QString upper = unit.toUpper();
    // The first match wins. With 0 in front, the order text takes precedence over a unit spelled
    // the same apart from case.
    const int32_t codes[] = {0, 1, 2, 4, 3};
    unitCode = -1;
    for (int32_t code : codes)
        if (upper == UnitText(code, orderUnitText).toUpper()) {
            unitCode = code;
            break;
        }
    if (unitCode < 0) {
        // Puts a valid code back in place of the -1 that marked no match; detection is treated the
        // same way below.
        unitCode = 0;
        message = Quoted(t.SB_UnitIsInvalid, unit);
        return false;
    }
    const QString detectionText = parts.value(2);
    detection = -1;
    for (int32_t d = 0; d < 3; ++d)
        if (detectionText.toUpper() == QLatin1String(kDetections[d]))
            detection = d;
    if (detection < 0) {
        detection = 0;
        message = Quoted(t.SB_DetectTypeIsInvalid, detectionText);
        return false;
    }
    return true;
}

QString SpecAnalysisColumn::ToText() const {
    const QString definition =
        kind == 1 ? QString::asprintf("(%g, %g)", bandFrom, bandTo) : QString::asprintf("%g", value);
    // A detection outside the table is written as the first entry, which also keeps the index in
    // range.
    const int32_t d = detection >= 0 && detection < 3 ? detection : 0;
    return name + separator + definition + UnitText(unitCode, orderUnitText) + separator +
           QLatin1String(kDetections[d]);
}

// One band from 10 to 1000 Hz and one single value at the running speed. Members not set here,
// such as detection, keep their defaults.
SpecAnalysisSetup MakeExampleSpecAnalysisSetup() {
    SpecAnalysisSetup setup;
    setup.name = QStringLiteral("Example");
    SpecAnalysisColumn band;
    band.name = QStringLiteral("ISO");
    band.unitCode = 1;
    band.kind = 1;
    band.bandFrom = 10;
    band.bandTo = 1000;
    SpecAnalysisColumn speed;
    speed.name = QStringLiteral("1x");
    speed.unitCode = 0;
    speed.kind = 0;
    speed.value = 1;
    setup.columns = {band, speed};
    return setup;
}

bool ReadSpecAnalysisSetups(const QString& json, std::vector<SpecAnalysisSetup>& setups) {
    const std::string bytes = json.toStdString();
    Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string errors;
    // Text that is not JSON leaves the caller's setups untouched, whereas valid JSON without an
    // array at the top empties them. Both return false.
    if (!reader->parse(bytes.data(), bytes.data() + bytes.size(), &root, &errors))
        return false;
    setups.clear();
    if (!root.isArray())
        return false;
    for (const Json::Value& element : root) {
        if (!element.isObject())
            continue;
        SpecAnalysisSetup setup;
        // The element is const, so a missing key yields a null value and adds nothing. The name is
        // then empty and the setup is still read.
        const Json::Value& name = element[setup.nameKey.toStdString()];
        setup.name = name.isString() ? QString::fromStdString(name.asString()) : QString();
        const Json::Value& columns = element[setup.columnsKey.toStdString()];
        // A setup without a columns array is dropped whole.
        if (!columns.isArray())
            continue;
        for (const Json::Value& text : columns) {
            SpecAnalysisColumn column;
            QString message;
            // The type is tested first because asString throws on arrays and objects. A column
            // that fails to parse is dropped with its message, and the setup stays even if none is
            // left.
            if (text.isString() && column.Parse(QString::fromStdString(text.asString()), message))
                setup.columns.push_back(column);
        }
        setups.push_back(setup);
    }
    return true;
}

QString WriteSpecAnalysisSetups(const std::vector<SpecAnalysisSetup>& setups) {
    Json::Value root(Json::arrayValue);
    for (const SpecAnalysisSetup& setup : setups) {
        Json::Value element(Json::objectValue);
        element[setup.nameKey.toStdString()] = setup.name.toStdString();
        Json::Value columns(Json::arrayValue);
        for (const SpecAnalysisColumn& column : setup.columns)
            columns.append(column.ToText().toStdString());
        element[setup.columnsKey.toStdString()] = columns;
        root.append(element);
    }
    Json::StreamWriterBuilder builder;
    // No indentation puts the JSON on one line. With emitUTF8 other alphabets are written as they
    // are instead of as escapes, and fromStdString reads UTF-8.
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    return QString::fromStdString(Json::writeString(builder, root));
}
