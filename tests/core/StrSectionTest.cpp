#include "core/StrSection.h"
#include "core/texts/StrGSettings.h"

#include "tests/core/TextSectionTestSupport.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// A section of the test's own, built like the program's sections.
#define TEST_SECTION_TEXTS(X)                                                                                \
    X(Hello, "Hello")                                                                                        \
    X(Files, "%d files")                                                                                     \
    X(Percent, "%d%%")                                                                                       \
    X(Lines, "Line<LF>Next")                                                                                 \
    X(Empty, "")                                                                                             \
    X(Copy, "Copy")                                                                                          \
    X(copy, "copy")

class strTestSection : public CStrSection {
public:
    explicit strTestSection(const QString& name = QStringLiteral("TestSection"))
        : CStrSection(name){TEST_SECTION_TEXTS(ORVEX_STR_ADD)} TEST_SECTION_TEXTS(ORVEX_STR_MEMBER)
};

class StrCatalogue : public ::testing::Test {
protected:
    void SetUp() override {
        SetStrMessageSink(
            [this](const QString& caption, const QString& text) { messages.emplace_back(caption, text); });
    }
    void TearDown() override { SetStrMessageSink({}); }

    testsupport::TempFolder dir;
    std::vector<std::pair<QString, QString>> messages;
};

} // namespace

TEST_F(StrCatalogue, ConstructionCountsAndGivesUndecodedDefaults) {
    const int32_t before = g_strSectionCount;
    strTestSection s;
    EXPECT_EQ(g_strSectionCount, before + 1);
    EXPECT_EQ(&CStrSection::ConstructedCount, &g_strSectionCount);
    EXPECT_EQ(s.Lines, QStringLiteral("Line<LF>Next")); // decoded only by a load
    EXPECT_EQ(s.Files, QStringLiteral("%d files"));

    QStringList keys;
    s.GetKeys(&keys);
    EXPECT_EQ(keys, (QStringList{"Hello", "Files", "Percent", "Lines", "Empty", "Copy", "copy"}));
    s.GetKeys(nullptr); // does nothing

    // A key added twice changes nothing.
    QString other;
    s.AddText(QStringLiteral("Hello"), &other, QStringLiteral("Again"));
    EXPECT_TRUE(other.isEmpty());
    EXPECT_EQ(s.GetEntries().size(), 7u);
    EXPECT_EQ(s.Hello, QStringLiteral("Hello"));
}

TEST_F(StrCatalogue, LoadDecodesValuesByTheLanguageFileRules) {
    struct Case {
        const char* value;  // the value in the file, or nullptr for no line
        const char* member; // which member is checked
        QString expected;
    };
    const std::vector<Case> cases = {
        {"Hallo", "Hello", "Hallo"},
        {"", "Hello", "Hello"},      // empty value: the default
        {nullptr, "Hello", "Hello"}, // missing key: the default
        {"??Hallo", "Hello", "Hallo"},
        {"##Hallo", "Hello", "Hallo"},
        {"????Hallo", "Hello", "??Hallo"}, // one marker only
        {"??##Hallo", "Hello", "##Hallo"},
        {"??", "Hello", ""},
        {"?Hallo", "Hello", "?Hallo"},
        {"??**NoText", "Hello", "**NoText"}, // the empty-text test comes first
        {"**NoText", "Hello", ""},
        {"**NoText", "Files", "%d files"}, // the empty text lacks the "%"
        {"Dateien", "Files", "%d files"},  // placeholder dropped: refused
        {"%d Dateien", "Files", "%d Dateien"},
        {"%d %%", "Percent", "%d %%"}, // three "%" like the default
        {"%d%", "Percent", "%d%%"},    // two: refused
        {"A<CR><LF>B", "Hello", "A\r\nB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(missing)");
        strTestSection s;
        const QString path = dir.file("lang.lng");
        QString text = QStringLiteral("[TestSection]\r\nOther=x\r\n");
        if (c.value)
            text += QStringLiteral("%1=%2\r\n").arg(QLatin1String(c.member), QString::fromUtf8(c.value));
        text += QStringLiteral("Unknown=ignored\r\n[OtherSection]\r\nHello=wrong section\r\n");
        ASSERT_TRUE(WriteLanguageFile(path, text));
        s.LoadFromFile(path);
        const QString& got = QLatin1String(c.member) == QLatin1String("Hello")   ? s.Hello
                             : QLatin1String(c.member) == QLatin1String("Files") ? s.Files
                                                                                 : s.Percent;
        EXPECT_EQ(got, c.expected);
    }
}

TEST_F(StrCatalogue, MissingFileGivesDecodedDefaultsAndNoPath) {
    strTestSection s;
    g_strManager.Reset();
    g_strManager.RegisterSection(&s);
    g_strManager.LoadLanguageFile(dir.file("missing.lng"));
    EXPECT_TRUE(g_strManager.GetLanguageFile().isEmpty());
    EXPECT_EQ(s.Lines, QStringLiteral("Line\nNext"));
    EXPECT_TRUE(messages.empty());
    g_strManager.Reset();
}

TEST_F(StrCatalogue, SaveWritesMarkedFileThatLoadsBack) {
    strTestSection s;
    strGSettings settings; // the global's texts stay as they are
    CStrManager manager;
    manager.RegisterSection(&settings);
    manager.RegisterSection(&s);
    const QString path = dir.file("new.lng");

    s.Hello = QStringLiteral("Hi\r\nthere");
    manager.SaveLanguageFile(path);
    const QString written = ReadLanguageFile(path);
    ASSERT_FALSE(written.isEmpty()) << "a new file is UTF-16LE with BOM";
    // Sections in registration order, keys in AddText order, every new key marked "??";
    // "Copy" and "copy" share one line of the file, which the later key wrote last.
    EXPECT_TRUE(written.startsWith(QStringLiteral("[strGSettings]\r\nThisLang=??##Enter Language Name\r\n")));
    EXPECT_NE(
        written.indexOf(QStringLiteral("[TestSection]\r\nHello=??Hi<CR><LF>there\r\nFiles=??%d files\r\n"
                                       "Percent=??%d%%\r\nLines=??Line<LF>Next\r\nEmpty=??**NoText\r\n"
                                       "Copy=??copy\r\n")),
        -1)
        << written.toStdString();
    EXPECT_EQ(written.count(QStringLiteral("opy=")), 1);

    strTestSection back(QStringLiteral("TestSection"));
    manager.RegisterSection(&back);
    manager.LoadLanguageFile(path);
    EXPECT_EQ(manager.GetLanguageFile(), path);
    EXPECT_EQ(back.Hello, QStringLiteral("Hi\r\nthere"));
    EXPECT_EQ(back.Files, QStringLiteral("%d files"));
    // The marker hides "**NoText" from the empty-text test, so an empty text comes back
    // as that word once it has been saved into a new file.
    EXPECT_EQ(back.Empty, QStringLiteral("**NoText"));
    EXPECT_EQ(back.Lines, QStringLiteral("Line\nNext")); // the literal "<LF>" of the default is decoded
    EXPECT_EQ(back.Copy, QStringLiteral("copy"));        // both take the one line they share
    EXPECT_EQ(back.copy, QStringLiteral("copy"));
    EXPECT_EQ(settings.ThisLang, QStringLiteral("##Enter Language Name")); // one marker is removed
}

TEST_F(StrCatalogue, SaveKeepsOrSetsMarkersOnExistingKeys) {
    strTestSection s;
    const QString path = dir.file("old.lng");
    ASSERT_TRUE(WriteLanguageFile(
        path, QStringLiteral("[TestSection]\r\nHello=Hallo\r\nFiles=##%d Dateien\r\nCopy=??Kopie\r\n")));
    s.LoadFromFile(path);
    s.SaveToFile(path);
    const QString written = ReadLanguageFile(path);
    EXPECT_NE(written.indexOf(QStringLiteral("Hello=Hallo\r\n")), -1);
    EXPECT_NE(written.indexOf(QStringLiteral("Files=??%d Dateien\r\n")), -1);
    EXPECT_NE(written.indexOf(QStringLiteral("Copy=??Kopie\r\n")), -1);
    EXPECT_NE(written.indexOf(QStringLiteral("Percent=??%d%%\r\n")),
              -1); // appended at the end of its section
}

TEST_F(StrCatalogue, SecondRegistrationOfANameIsReportedAndKept) {
    strTestSection a(QStringLiteral("Twice")), b(QStringLiteral("Twice")), c(QStringLiteral("Twice"));
    CStrManager manager;
    manager.RegisterSection(&a);
    manager.RegisterSection(&b);
    manager.RegisterSection(&c);
    std::vector<CStrSection*> sections;
    manager.GetSections(sections);
    EXPECT_EQ(sections.size(), 3u);
    ASSERT_EQ(messages.size(), 3u); // once for b, twice for c
    EXPECT_EQ(messages[0].first, QStringLiteral("ERROR"));
    EXPECT_EQ(messages[0].second, QStringLiteral("TEXTS - 2nd reg section Twice"));
}
