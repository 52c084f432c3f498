#include "settings/LanguageFileTools.h"

#include "core/FileUtils.h"
#include "core/IniProfile.h"
#include "core/ProgramFolders.h"
#include "core/StrSection.h"
#include "core/TextFiles.h"
#include "platform/PrivateProfile.h"

#include <QStringList>

#include <cerrno>
#include <cstdio>
#include <vector>

namespace {

// The section in which a language file describes itself; it is never cleaned.
const QString kSelfSection = QStringLiteral("strGSettings");

// A UTF-8 text file with byte-order mark, its earlier content replaced; lines end in CR LF.
class Utf8Output {
public:
    // Creates the file first when it is missing, as the program's text files are made.
    bool Open(const QString& path) {
        if (!FileExists(path) && !CreateUnicodeTextFile(path))
            return false;
        return CreateUtf8TextFile(path, m_file, false);
    }
    void Line(const QString& text) { WriteUtf8Text(m_file, text + QStringLiteral("\r\n")); }
    ~Utf8Output() {
        if (m_file)
            std::fclose(m_file);
    }

private:
    FILE* m_file = nullptr;
};

} // namespace

bool CleanLanguageFile(const QString& languageFile) {
    if (!FileExists(languageFile))
        return false;
    Utf8Output log;
    if (!log.Open(GetLanguageFolder() + QStringLiteral("/cleanLngLog.txt")))
        return false;

    std::vector<QString> fileSections;
    GetIniSectionNames(languageFile, fileSections);
    std::vector<CStrSection*> registered;
    g_strManager.GetSections(registered);
    if (registered.empty())
        return true;

    for (const QString& name : fileSections) {
        if (name == kSelfSection)
            continue;
        bool known = false;
        for (const CStrSection* section : registered)
            known = known || section->GetName() == name;
        if (known)
            continue;
        if (platform::DeletePrivateProfileSection(name, languageFile))
            log.Line(QStringLiteral("Section %1 - has been deleted").arg(name));
        else
            log.Line(QStringLiteral("Section %1 - can't be deleted (%2)").arg(name, qt_error_string(errno)));
    }

    for (const CStrSection* section : registered) {
        const QString& name = section->GetName();
        if (name == kSelfSection)
            continue;
        QStringList keys;
        section->GetKeys(&keys);
        std::vector<QString> fileKeys;
        GetIniSectionKeys(name, fileKeys, languageFile);
        for (const QString& key : fileKeys) {
            if (keys.contains(key, Qt::CaseSensitive))
                continue;
            if (platform::DeletePrivateProfileKey(name, key, languageFile))
                log.Line(QStringLiteral("Section %1, Key %2 - has been deleted").arg(name, key));
            else
                log.Line(QStringLiteral("Section %1, Key %2 - can't be deleted (%3)")
                             .arg(name, key, qt_error_string(errno)));
        }
    }
    return true;
}

bool ExportLanguagePair(const QString& firstFile, const QString& secondFile, const QString& outputFile) {
    if (!FileExists(firstFile) || !FileExists(secondFile))
        return false;
    if (!FileExists(outputFile) && !CreateUnicodeTextFile(outputFile))
        return false;
    std::vector<QString> sections;
    GetIniSectionNames(firstFile, sections);
    Utf8Output out;
    if (!out.Open(outputFile))
        return false;
    for (const QString& section : sections) {
        std::vector<QString> keys;
        GetIniSectionKeys(section, keys, firstFile);
        for (const QString& key : keys) {
            QString first;
            QString second;
            ReadIniStringTo(section, key, firstFile, first);
            ReadIniStringTo(section, key, secondFile, second);
            out.Line(QStringLiteral("%1; %2; [%3]").arg(first, second, key));
        }
    }
    return true;
}
