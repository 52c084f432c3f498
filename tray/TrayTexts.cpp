/*
 * Holds the display texts, first in English and then as a chosen language file has them. Each
 * registration pairs a key with a pointer to the member holding the text, so loading a file writes
 * straight into the members the window reads. The constructor registers the texts, ListLanguages
 * collects the files on offer, and SelectLanguage loads one and marks it as current.
 */
#include "tray/TrayTexts.h"

#include "core/IniFile.h"
#include "tray/TrayUtils.h"

#include <QStringList>

CTrayTexts::CTrayTexts() {
    m_current = {QStringLiteral("English (InCode)"), QStringLiteral("eng"), QString()};
    SetDefaultTexts();
}

// Puts the members back to English but leaves the current language and the list of languages as
// they are.
void CTrayTexts::SetDefaultTexts() {
    struct Row {
        const char16_t* key;
        const char16_t* text;
        QString* member;
    };
    const Row rows[] = {
        {u"Vigilo", u"Vigilo", &m_title},
        {u"Exit", u"Exit", &m_exit},
        {u"ShowHide", u"Show/Hide", &m_showHide},
        {u"Database", u"Database", &m_database},
        {u"State", u"State", &m_state},
        {u"DeviceName", u"Device Name", &m_deviceName},
        {u"NetID", u"Net ID", &m_netId},
        {u"LastDownload", u"Last Download", &m_lastDownload},
        {u"Loading", u"Loading", &m_loading},
        {u"sec", u"sec", &m_sec},
        {u"DownloadJSON", u"Download JSON", &m_downloadJson},
        {u"AddToStup", u"Add to Startup", &m_addToStartup},
        {u"RemFromStup", u"Remove from Startup", &m_removeFromStartup},
        {u"OpenStupFldr", u"Open Startup Folder", &m_openStartupFolder},
        {u"runInTray", u"is running in tray area", &m_runInTray},
        {u"ReallyClose", u"Do you really want to exit the Vigilo?", &m_reallyClose},
        {u"Language", u"Language", &m_language},
        {u"LangNotSaved", u"The language could not be saved in cfg.ini.", &m_languageNotSaved},
    };
    for (const Row& row : rows)
        RegisterText(QString::fromUtf16(row.key), QString::fromUtf16(row.text), row.member);
}

void CTrayTexts::RegisterText(const QString& key, const QString& defaultText, QString* text) {
    if (!text)
        return;
    *text = defaultText;
    // The address is kept, so the target has to live as long as this table. It is also why the
    // class cannot be copied: a copy's pointers would still lead into the first object.
    m_registrations.emplace_back(key, text);
}

// The former list is dropped even when the folder is missing. True does not promise a language: a
// folder without usable files gives true and a count of 0.
bool CTrayTexts::ListLanguages(const QString& folder) {
    m_languages.clear();
    if (!PathExistsAttr(folder))
        return false;
    QStringList files;
    ListFilesByMask(CombinePath(folder, QStringLiteral("lng")), QStringLiteral("vg_*.lng"), files);
    for (const QString& file : files) {
        const IniFile ini(file);
        QString fullName, shortName;
        // A file lacking either name is passed over.
        if (ini.GetString(QStringLiteral("INFO"), QStringLiteral("FullName"), fullName) &&
            ini.GetString(QStringLiteral("INFO"), QStringLiteral("ShortName"), shortName))
            m_languages.push_back({fullName, shortName, file});
    }
    return true;
}

bool CTrayTexts::SelectLanguage(const QString& folder, const QString& shortName) {
    // The folder is read on first use, and again at each call for as long as the list is empty.
    if (m_languages.empty() && !ListLanguages(folder))
        return false;
    for (const LanguageInfo& language : m_languages) {
        if (language.shortName != shortName)
            continue;
        // The current language changes only after its file has loaded, so a failed choice leaves
        // the former one marked.
        if (!LoadLanguageFile(language.file))
            return false;
        m_current = language;
        return true;
    }
    return false;
}

bool CTrayTexts::LoadLanguageFile(const QString& path) {
    if (!PathExistsAttr(path))
        return false;
    const IniFile ini(path);
    // The result of each read is not checked: a text missing from the file does not fail the load.
    for (const auto& [key, text] : m_registrations)
        if (!key.isEmpty())
            ini.GetString(QStringLiteral("MAIN"), key, *text);
    return true;
}

bool CTrayTexts::GetLanguage(int index, LanguageInfo& out) const {
    if (index < 0 || index >= GetLanguageCount())
        return false;
    out = m_languages[size_t(index)];
    return true;
}

// The built-in language has an empty file, so a listed "eng" does not count as current until it
// has been loaded itself.
bool CTrayTexts::IsCurrentLanguage(const LanguageInfo& language) const {
    return language.fullName == m_current.fullName && language.shortName == m_current.shortName &&
           language.file == m_current.file;
}
