#include "core/IniFile.h"

#include "core/FileUtils.h"
#include "core/IniValueText.h"
#include "core/NumberText.h"
#include "platform/PrivateProfile.h"

namespace {

constexpr qsizetype kReadBuffer = 512;

} // namespace

IniFile::IniFile(const QString& path) : m_path(path) {}

IniFile::~IniFile() = default;

bool IniFile::GetString(QString section, QString key, QString& out) const {
    if (!PathExists(m_path))
        return false;
    const QString value = platform::GetPrivateProfileString(section, key, QString(), m_path, kReadBuffer);
    if (value.isEmpty())
        return false;
    out = value;
    return true;
}

bool IniFile::GetBool(QString section, QString key, bool& out) const {
    QString text;
    if (!GetString(std::move(section), std::move(key), text))
        return false;
    const int number = ParseIniInt(text);
    out = number != 0;
    return number == 0 || number == 1;
}

bool IniFile::GetDouble(QString section, QString key, double& out) const {
    QString text;
    return GetString(std::move(section), std::move(key), text) && ParseIniDouble(text, out);
}

bool IniFile::GetIntList(QString section, QString key, std::vector<int>& out) const {
    QString text;
    if (!GetString(std::move(section), std::move(key), text))
        return false;
    out = ParseIniIntList(text);
    return true;
}

bool IniFile::GetDateTime(QString section, QString key, SYSTEMTIME& out) const {
    QString text;
    return GetString(std::move(section), std::move(key), text) && ParseIniDateTime(text, out);
}

bool IniFile::GetSectionNames(std::vector<QString>& out) const {
    if (!PathExists(m_path))
        return false;
    out.clear();
    for (const QString& name : platform::GetPrivateProfileSectionNames(m_path))
        if (!name.isEmpty()) // "[]" gives no name
            out.push_back(name);
    return true;
}

bool IniFile::SetString(QString section, QString key, QString value) {
    return platform::WritePrivateProfileString(section, key, value, m_path);
}

bool IniFile::SetBool(QString section, QString key, bool value) {
    return SetString(std::move(section), std::move(key), value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::SetDouble(QString section, QString key, double value) {
    return SetString(std::move(section), std::move(key), FormatIniDouble(value));
}

bool IniFile::SetIntList(QString section, QString key, const std::vector<int>& value) {
    return SetString(std::move(section), std::move(key), FormatIniIntList(value));
}

bool IniFile::SetDateTime(QString section, QString key, const SYSTEMTIME& value) {
    return SetString(std::move(section), std::move(key), FormatIniDateTime(value));
}

// --- tray program's readers ---
bool IniFile::ReadInt(QString section, QString key, int& out) const {
    QString text;
    if (!GetString(std::move(section), std::move(key), text))
        return false;
    out = TextToInt(text);
    return true;
}
// --- end of the tray program's readers ---
