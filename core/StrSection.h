#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

namespace platform {
class PrivateProfileReader;
}

// The text catalogue: every text shown to users is a member of a global section object,
// holding its built-in English text until a language file replaces it. Keys serve only
// the language file; code reads the members directly.

// Count of section objects constructed since the program started. Sections are global
// objects built during static initialisation, so the count is constant-initialised.
extern constinit int32_t g_strSectionCount;

// One text of a section: its language-file key, the member that receives the text and
// the built-in text.
struct TextEntry {
    QString key;
    QString* target = nullptr;
    QString defaultText;
};

class CStrSection {
public:
    // The same count under the name the section base gives it.
    static constexpr int32_t& ConstructedCount = g_strSectionCount;

    explicit CStrSection(const QString& name);
    virtual ~CStrSection();
    CStrSection(const CStrSection&) = delete;
    CStrSection& operator=(const CStrSection&) = delete;

    const QString& GetName() const { return m_name; }
    const std::vector<TextEntry>& GetEntries() const { return m_entries; }

    // Appends (key, target, default) and gives the target its default text, unless the
    // section already has the key (compared exactly): then nothing changes.
    void AddText(const QString& key, QString* target, const QString& defaultText);

    // Sets every target from the file's section, decoding <CR>, <LF>, "**NoText" and the
    // "??"/"##" markers; a text whose "%" count differs from the default's is refused.
    void LoadFromFile(const QString& path);
    // The same from a file already read for every section.
    void LoadFromProfile(const platform::PrivateProfileReader& file);

    // Writes every target's current text under its key, marking keys the file lacked.
    void SaveToFile(const QString& path);

    // Null does nothing; otherwise the list receives every key in entry order.
    void GetKeys(QStringList* out) const;

protected:
    QString m_name;
    std::vector<TextEntry> m_entries;
    // The entries' keys: the sections' thousands of texts are added while the program's
    // globals are made, before main, where a scan of the entries for each key would cost.
    QSet<QString> m_keys;
};

// A text in the language-file form: line breaks as <CR> and <LF>, an empty text as
// "**NoText".
QString EncodeLanguageFileText(QString text);

// Where the catalogue's own messages go (caption, text). The main program shows them in
// a message box; without a sink they are written to the program's standard error.
using StrMessageSink = std::function<void(const QString& caption, const QString& text)>;
void SetStrMessageSink(StrMessageSink sink);
void ShowStrMessage(const QString& caption, const QString& text);

class CStrManager {
public:
    CStrManager() = default;
    virtual ~CStrManager();
    CStrManager(const CStrManager&) = delete;
    CStrManager& operator=(const CStrManager&) = delete;

    // Appends the section; a name already registered is reported once for each equal name
    // ("TEXTS - 2nd reg section %s") and the section is registered all the same.
    void RegisterSection(CStrSection* section);

    // Registers every section object of the program in its fixed order, then checks the
    // count against the sections constructed.
    void RegisterAllSections();

    // Loads the file into every registered section; a missing file gives the decoded
    // default texts and an empty m_languageFile.
    void LoadLanguageFile(const QString& path);

    // Creates the file (UTF-16LE with BOM) when missing, then saves every section into it.
    void SaveLanguageFile(const QString& path);

    void GetSections(std::vector<CStrSection*>& out) const;

    const QString& GetLanguageFile() const { return m_languageFile; }

    // Forgets every registered section and the loaded path (tests start again from empty).
    void Reset();

protected:
    std::vector<CStrSection*> m_sections;
    QString m_languageFile;
};

extern CStrManager g_strManager;

// Member and AddText lines of a section's text table: a table is a macro
// TABLE(X) listing X(Key, "Default text") in registration order.
#define ORVEX_STR_MEMBER(key, text) QString key;
#define ORVEX_STR_ADD(key, text) AddText(QStringLiteral(#key), &key, QStringLiteral(text));
