/*
 * Shared helpers for tests of text sections: they compare a section's entries with expected
 * values, write and read language files as raw bytes, and put member texts back. They reach the
 * texts through GetEntries(), whose entries carry a key, a default text and a pointer to the
 * QString that holds the current text. A write through that pointer changes the section object
 * itself, so a test on shared sections must create its SectionTextsGuard before the first load.
 */
#include "tests/core/TextSectionTestSupport.h"

#include <QSet>

#include <algorithm>

void CheckSection(const SectionCase& c, SectionRules rules) {
    SCOPED_TRACE(c.name);
    const std::vector<TextEntry>& entries = c.section->GetEntries();
    EXPECT_EQ(c.section->GetName(), QString::fromUtf8(c.name));
    // A wrong count ends the function here; front() and back() below need an entry, so a case must
    // expect at least one.
    ASSERT_EQ(entries.size(), c.count);
    EXPECT_EQ(entries.front().key, c.firstKey);
    EXPECT_EQ(entries.front().defaultText, c.firstText);
    EXPECT_EQ(entries.back().key, c.lastKey);
    EXPECT_EQ(entries.back().defaultText, c.lastText);
    if (c.firstMember) {
        EXPECT_EQ(entries.front().target, c.firstMember);
    }
    if (c.lastMember) {
        EXPECT_EQ(entries.back().target, c.lastMember);
    }

    const auto* object = reinterpret_cast<const char*>(c.section);
    QSet<QString> keys;
    QSet<const QString*> members;
    for (const TextEntry& e : entries) {
        const std::string key = e.key.toStdString();
        // With the rule set, "Copy" and "copy" both become "copy" and the second is reported;
        // without it they count as two keys.
        const QString match = rules.keysDifferInAnyCase ? e.key.toLower() : e.key;
        EXPECT_FALSE(keys.contains(match)) << key;
        keys.insert(match);
        EXPECT_FALSE(members.contains(e.target)) << key << ": every key has its own member";
        members.insert(e.target);
        EXPECT_EQ(*e.target, e.defaultText) << key;
        if (rules.defaultsNotEmpty) {
            EXPECT_FALSE(e.defaultText.isEmpty()) << key;
        }
        if (c.objectSize) {
            const auto* member = reinterpret_cast<const char*>(e.target);
            // The end of the QString is compared too, so a member that starts inside the object
            // but runs past it fails.
            EXPECT_TRUE(member >= object && member + sizeof(QString) <= object + c.objectSize) << key;
        }
    }
}

void CheckRegisteredOnceInOrder(const std::vector<CStrSection*>& registered,
                                const std::vector<SectionCase>& cases) {
    auto from = registered.begin();
    for (const SectionCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(std::count(registered.begin(), registered.end(), c.section), 1);
        // The search goes on behind the previous match: with A, B, C registered, the cases A, C
        // pass, while C, A fail at A.
        const auto found = std::find(from, registered.end(), c.section);
        ASSERT_NE(found, registered.end()) << "missing or out of order";
        from = found + 1;
    }
}

void CheckTexts(const std::vector<MemberText>& texts) {
    for (size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(texts[i].member, texts[i].expected) << "case " << i;
}

bool WriteLanguageFile(const QString& path, const QString& text) {
    QByteArray bytes("\xFF\xFE", 2);
    bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    return testsupport::WriteBytes(path, bytes);
}

QString ReadLanguageFile(const QString& path) {
    const QByteArray bytes = testsupport::ReadBytes(path);
    if (!bytes.startsWith(QByteArray("\xFF\xFE", 2)))
        return {};
    // Two bytes of mark are skipped and the rest counted in 16-bit units: 10 bytes give (10 - 2) /
    // 2 = 4.
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2),
                              (bytes.size() - 2) / 2);
}

QString Decoded(QString text) {
    text.replace(QStringLiteral("<CR>"), QStringLiteral("\r"));
    text.replace(QStringLiteral("<LF>"), QStringLiteral("\n"));
    return text;
}

void RegisterSections(CStrManager& manager, const std::vector<SectionCase>& cases) {
    for (const SectionCase& c : cases)
        manager.RegisterSection(c.section);
}

void CheckReloadGivesDefaults(CStrManager& manager, const QString& path,
                              const std::vector<SectionCase>& cases, QString (*asLoaded)(QString)) {
    // A member that the load leaves alone still reads "changed" afterwards and fails.
    for (const SectionCase& c : cases) {
        for (const TextEntry& e : c.section->GetEntries())
            *e.target = QStringLiteral("changed");
    }
    manager.LoadLanguageFile(path);
    for (const SectionCase& c : cases) {
        for (const TextEntry& e : c.section->GetEntries())
            EXPECT_EQ(*e.target, asLoaded ? asLoaded(e.defaultText) : e.defaultText)
                << c.name << "/" << e.key.toStdString();
    }
}

void LanguageFileTest::SetUp() {
    // The sink captures this, so TearDown must remove it before the fixture is destroyed.
    SetStrMessageSink(
        [this](const QString& caption, const QString& text) { messages << caption + ": " + text; });
}

void LanguageFileTest::TearDown() {
    SetStrMessageSink({});
}

SectionTextsGuard::SectionTextsGuard(std::initializer_list<CStrSection*> sections) {
    for (const CStrSection* s : sections)
        Save(*s);
}

SectionTextsGuard::SectionTextsGuard(const std::vector<SectionCase>& cases) {
    for (const SectionCase& c : cases)
        Save(*c.section);
}

SectionTextsGuard::~SectionTextsGuard() {
    // The saved pointers lead into the sections, which must therefore outlive the guard.
    for (auto& [target, text] : m_saved)
        *target = text;
}

void SectionTextsGuard::Save(const CStrSection& section) {
    for (const TextEntry& e : section.GetEntries())
        m_saved.emplace_back(e.target, *e.target);
}
