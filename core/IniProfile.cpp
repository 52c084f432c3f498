#include "core/IniProfile.h"

#include "core/FileUtils.h"
#include "core/FormatString.h"
#include "core/NumberText.h"
#include "platform/PrivateProfile.h"

namespace {

// The buffer that every text read here goes through.
constexpr qsizetype kValueBuffer = 4096;

} // namespace

bool ReadIniStringTo(const QString& section, const QString& key, const QString& file, QString& out) {
    const QString value = platform::GetPrivateProfileString(section, key, QString(), file, kValueBuffer);
    if (value.isEmpty())
        return false;
    out = value;
    return true;
}

bool ReadIniString(const QString& file, const QString& section, const QString& key,
                   const QString& defaultText, QString& out) {
    const QString value = platform::GetPrivateProfileString(section, key, defaultText, file, kValueBuffer);
    if (value.isEmpty()) {
        out = defaultText;
        return false;
    }
    out = value;
    return true;
}

bool ReadIniString(const platform::PrivateProfileReader& file, const QString& section, const QString& key,
                   const QString& defaultText, QString& out) {
    const QString value = file.Get(section, key, defaultText, kValueBuffer);
    if (value.isEmpty()) {
        out = defaultText;
        return false;
    }
    out = value;
    return true;
}

QString GetIniString(const QString& file, const QString& section, const QString& key,
                     const QString& defaultText) {
    return platform::GetPrivateProfileString(section, key, defaultText, file, kValueBuffer);
}

bool ReadIniInt(const QString& file, const QString& section, const QString& key, int defaultValue, int& out) {
    out = platform::GetPrivateProfileInt(section, key, defaultValue, file);
    return true;
}

int GetIniInt(const QString& file, const QString& section, const QString& key, int defaultValue) {
    return platform::GetPrivateProfileInt(section, key, defaultValue, file);
}

bool ReadIniDouble(const QString& file, const QString& section, const QString& key, double defaultValue,
                   double& out) {
    QString text;
    double value = 0;
    if (ReadIniString(file, section, key, FormatNumberLocale(defaultValue, 10, true, true), text) &&
        ParseDoubleText(text, value)) {
        out = value;
        return true;
    }
    out = defaultValue;
    return false;
}

bool WriteIniInt(const QString& file, const QString& section, const QString& key, int value) {
    return platform::WritePrivateProfileString(section, key, FormatString(u"%d", value), file);
}

void GetIniSectionNames(const QString& file, std::vector<QString>& out) {
    out.clear();
    for (const QString& name : platform::GetPrivateProfileSectionNames(file))
        if (!name.isEmpty()) // "[]" gives no name
            out.push_back(name);
}

void GetIniSectionKeys(const QString& section, std::vector<QString>& out, const QString& file) {
    out.clear();
    for (const QString& entry : platform::GetPrivateProfileSection(section, file)) {
        const qsizetype eq = entry.indexOf(u'=');
        out.push_back(eq < 0 ? QString() : entry.left(eq));
    }
}

bool RemoveIniSection(const QString& section, const QString& file) {
    return !FileExists(file) || platform::DeletePrivateProfileSection(section, file);
}

bool DeleteIniSection(const QString& section, const QString& file, bool onlyIfEmpty) {
    if (!FileExists(file))
        return false;
    if (onlyIfEmpty && !platform::GetPrivateProfileSection(section, file).isEmpty())
        return false;
    return platform::DeletePrivateProfileSection(section, file);
}
