#pragma once

#include "core/StrSection.h"
#include "platform/PrivateProfile.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <initializer_list>
#include <utility>
#include <vector>

// What a table test expects of one section: its name in the language file, its number of
// texts and its first and last entries. Where the members or the object's size are given,
// the first and last entries must fill those members and every member lie inside the object.
struct SectionCase {
    CStrSection* section;
    const char* name;
    size_t count;
    QString firstKey, firstText, lastKey, lastText;
    const QString* firstMember = nullptr;
    const QString* lastMember = nullptr;
    size_t objectSize = 0;
};

// What some tables ask beyond the case.
struct SectionRules {
    bool keysDifferInAnyCase = false; // a language file matches keys without regard to case
    bool defaultsNotEmpty = false;
};

// The case's checks, and that keys and members are distinct and each member holds its
// default text as written ("<LF>" included), as it does before any load.
void CheckSection(const SectionCase& c, SectionRules rules = {});

// Each case's section stands exactly once in the registered list, in the order of the cases.
void CheckRegisteredOnceInOrder(const std::vector<CStrSection*>& registered,
                                const std::vector<SectionCase>& cases);

// A member and the text it must hold.
struct MemberText {
    const QString& member;
    QString expected;
};
void CheckTexts(const std::vector<MemberText>& texts);

// Language files as a translator's tool saves them: UTF-16LE with byte-order mark.
bool WriteLanguageFile(const QString& path, const QString& text);
// The text after the mark; empty when the file is missing or has no mark.
QString ReadLanguageFile(const QString& path);
// A default text as a load gives it back: "<CR>" and "<LF>" decoded.
QString Decoded(QString text);

void RegisterSections(CStrManager& manager, const std::vector<SectionCase>& cases);

// Sets every member to "changed", loads the file and expects every member to hold its
// default text, passed through asLoaded where given.
void CheckReloadGivesDefaults(CStrManager& manager, const QString& path,
                              const std::vector<SectionCase>& cases, QString (*asLoaded)(QString) = nullptr);

// A test of language files: a temporary folder for them, and the catalogue's messages
// collected as "caption: text".
class LanguageFileTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    testsupport::TempFolder dir;
    QStringList messages;
};

// Tests in one process share the global sections: a test that loads a language file
// keeps this guard, which puts every text of the given sections back when it ends.
class SectionTextsGuard {
public:
    SectionTextsGuard(std::initializer_list<CStrSection*> sections);
    explicit SectionTextsGuard(const std::vector<SectionCase>& cases);
    ~SectionTextsGuard();
    SectionTextsGuard(const SectionTextsGuard&) = delete;
    SectionTextsGuard& operator=(const SectionTextsGuard&) = delete;

private:
    void Save(const CStrSection& section);

    std::vector<std::pair<QString*, QString>> m_saved;
};

// Writes one key of a UTF-16LE language file, creating the file when missing.
inline void WriteLanguageText(const QString& path, const QString& section, const QString& key,
                              const QString& value) {
    ASSERT_TRUE(
        platform::WritePrivateProfileString(section, key, value, path, platform::ProfileEncoding::Utf16LE));
}
