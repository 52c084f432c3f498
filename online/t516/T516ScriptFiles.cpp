/*
 * Turns the built measurement script and its limit and OPC-name lists into files beside a local
 * script or on the connected unit, and collects OPC tag names per cell. Export, sending and
 * collecting all start with BuildMeasurementScript, which fills the script bytes and both lists,
 * and stop if it fails. The lists then become JSON arrays, next QString text and finally UTF-16LE
 * bytes. Sending and collecting hold m_UnitLock throughout.
 */
#include "online/t516/T516ScriptFiles.h"

#include "core/PhysicalUnitUtils.h"
#include "model/cells/DataCell.h"
#include "online/t516/T516Script.h"

#include <json/writer.h>

#include <QFile>
#include <QFileInfo>

#include <cstring>

namespace {

// The 8-bit measurement name as the unit knows it, passed through as bytes.
std::string SetupNameBytes(const k220::MeasSetup& setup) {
    // strnlen stops at the array's end, so a name that fills the whole field needs no terminator.
    return std::string(setup.name, strnlen(setup.name, sizeof setup.name));
}

// Only the last extension is dropped: "D:/jobs/run.v2.scr" with "_lim.json" gives
// "D:/jobs/run.v2_lim.json". The slash test matters for a root folder, whose path already ends in
// one.
QString PathBeside(const QString& scriptPath, const char* suffix) {
    const QFileInfo info(scriptPath);
    QString folder = info.path();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + info.completeBaseName() + QLatin1String(suffix);
}

// Created or overwritten; a file that cannot be opened is skipped.
void WriteBeside(const QString& path, const QString& text) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    file.write(TextToUtf16Bytes(text));
}

} // namespace

void JsonToText(const Json::Value& value, QString& text) {
    Json::StreamWriterBuilder builder;
    text = QString::fromUtf8(Json::writeString(builder, value));
}

// Limits keep their list order, one object each, and an empty list gives an empty array.
QString BuildLimitsJson(const std::vector<T516LimitRecord>& limits) {
    Json::Value root(Json::arrayValue);
    for (const T516LimitRecord& record : limits) {
        Json::Value item(Json::objectValue);
        item["LINE"] = SetupNameBytes(record.entry.setup);
        item["LIM"] = record.value;
        item["UNIT"] = UnitToText(record.unit).toStdString();
        root.append(item);
    }
    QString text;
    JsonToText(root, text);
    return text;
}

QString BuildOpcNamesJson(const std::vector<T516OpcNameRecord>& names) {
    Json::Value root(Json::arrayValue);
    for (const T516OpcNameRecord& record : names) {
        Json::Value item(Json::objectValue);
        item["ORIG"] = SetupNameBytes(record.entry.setup);
        item["NEW"] = record.name.toStdString();
        root.append(item);
    }
    QString text;
    JsonToText(root, text);
    return text;
}

// Splitting by shifts keeps the low byte first on any host: U+20AC becomes AC 20. A character
// outside the basic plane is two QChars and so takes four bytes.
QByteArray TextToUtf16Bytes(const QString& text) {
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        bytes.append(char(unit & 0xff));
        bytes.append(char(unit >> 8));
    }
    return bytes;
}

QString LimitsPathBeside(const QString& scriptPath) {
    return PathBeside(scriptPath, "_lim.json");
}

QString OpcNamesPathBeside(const QString& scriptPath) {
    return PathBeside(scriptPath, "_opcnames.json");
}

bool CT516_Unit::ExportScript(const QString& path) {
    QByteArray script;
    std::vector<UnitReportMessage> report;
    std::vector<T516LimitRecord> limits;
    std::vector<T516OpcNameRecord> names;
    if (!BuildMeasurementScript(script, report, limits, names))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // A short write counts as failure, and the companion documents are then not written.
    if (file.write(script) != script.size())
        return false;
    file.close();
    if (!limits.empty())
        WriteBeside(LimitsPathBeside(path), BuildLimitsJson(limits));
    if (!names.empty())
        WriteBeside(OpcNamesPathBeside(path), BuildOpcNamesJson(names));
    return true;
}

bool CT516_Unit::SendConfiguration() {
    std::lock_guard lock(m_UnitLock);
    if (!m_pClient && !Connect())
        return false;
    QByteArray script;
    std::vector<UnitReportMessage> report;
    std::vector<T516LimitRecord> limits;
    std::vector<T516OpcNameRecord> names;
    if (!BuildMeasurementScript(script, report, limits, names) || !m_pClient)
        return false;
    // The old document is deleted even when there is nothing to send, so limits or names from an
    // earlier configuration don't stay on the unit beside a script that has none.
    auto replace = [this](const QString& unitPath, bool send, const QString& text) {
        if (m_pClient->UnitFileExists(unitPath))
            m_pClient->DeleteUnitFile(unitPath);
        if (send)
            m_pClient->WriteUnitFileData(unitPath, TextToUtf16Bytes(text));
    };
    replace(QString::fromLatin1(kT516LimitsPath), !limits.empty(),
            limits.empty() ? QString() : BuildLimitsJson(limits));
    replace(QString::fromLatin1(kT516OpcNamesPath), !names.empty(),
            names.empty() ? QString() : BuildOpcNamesJson(names));
    // Reset before the send, so it is 0 even if SendSetup fails.
    m_NamesRead = 0;
    int32_t status = 0;
    if (!m_pClient->SendSetup(script, status))
        return false;
    // Reached only once the unit has accepted the setup; both documents are already in place by
    // then.
    m_pClient->StartMeasEngine();
    return true;
}

// Both maps are keyed by value cell id and stay unchanged if the build fails. emplace keeps an
// existing entry, so the first name for a cell wins, including one the caller put there.
void CT516_Unit::CollectOpcTagNames(std::map<int32_t, QString>& defaultNames,
                                    std::map<int32_t, QString>& newNames) {
    std::lock_guard lock(m_UnitLock);
    QByteArray script;
    std::vector<UnitReportMessage> report;
    std::vector<T516LimitRecord> limits;
    std::vector<T516OpcNameRecord> names;
    if (!BuildMeasurementScript(script, report, limits, names))
        return;
    for (const T516OpcNameRecord& record : names) {
        CDataCell* cell = record.entry.valueCell;
        if (cell)
            newNames.emplace(cell->GetId(), record.name);
    }
    // Covers all assignments with a value cell, renamed or not: a setup named "T1" gives
    // "T1-value".
    for (const auto& entry : m_Assignments) {
        if (entry->valueCell)
            defaultNames.emplace(entry->valueCell->GetId(),
                                 GetMeasSetupNameW(entry->setup) + QStringLiteral("-value"));
    }
}
