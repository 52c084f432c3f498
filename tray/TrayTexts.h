#pragma once

#include <QString>

#include <utility>
#include <vector>

// One language a file "lng/vg_*.lng" offers; the built-in one has no file.
struct LanguageInfo {
    QString fullName;
    QString shortName; // compared exactly, case and all
    QString file;
};

// The tray program's own small text table: each text has a key and an English default, and a
// language file's "MAIN" section replaces them by key. Texts are taken once, when the window is
// made, so a change of language restarts the program.
class CTrayTexts {
public:
    CTrayTexts();
    CTrayTexts(const CTrayTexts&) = delete;
    CTrayTexts& operator=(const CTrayTexts&) = delete;

    void SetDefaultTexts();
    // Sets the text to the default and remembers it under the key; nothing without a text.
    void RegisterText(const QString& key, const QString& defaultText, QString* text);
    // The languages of folder/lng; false when the folder does not exist.
    bool ListLanguages(const QString& folder);
    // The first listed language with that short name becomes the current one.
    bool SelectLanguage(const QString& folder, const QString& shortName);
    bool LoadLanguageFile(const QString& path);

    int GetLanguageCount() const { return int(m_languages.size()); }
    bool GetLanguage(int index, LanguageInfo& out) const;
    bool IsCurrentLanguage(const LanguageInfo& language) const;
    const LanguageInfo& GetCurrentLanguage() const { return m_current; }

    QString m_title;
    QString m_exit;
    QString m_showHide;
    QString m_database;
    QString m_state;
    QString m_deviceName;
    QString m_netId;
    QString m_lastDownload;
    QString m_loading;
    QString m_sec;
    QString m_downloadJson;
    QString m_addToStartup;
    QString m_removeFromStartup;
    QString m_openStartupFolder;
    QString m_runInTray;
    QString m_reallyClose;
    QString m_language;
    QString m_languageNotSaved;

private:
    std::vector<LanguageInfo> m_languages;
    LanguageInfo m_current;
    std::vector<std::pair<QString, QString*>> m_registrations;
};
