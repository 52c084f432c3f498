// The tray program's language files in the "lng" folder beside the program.
#include "tray/TrayTexts.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>

namespace {

// Creates "lng" on first use; mkpath also succeeds when the folder exists, so a test can write
// several files. The ASSERT returns from this helper only, so the calling test runs on after a
// failed write.
void WriteLanguage(const QString& folder, const char* name, const QByteArray& text) {
    QDir().mkpath(folder + QStringLiteral("/lng"));
    ASSERT_TRUE(testsupport::WriteBytes(folder + QStringLiteral("/lng/") + QString::fromUtf8(name), text));
}

// Asks by index from 0 up to the count, so the result keeps the order in which the languages were
// listed. GetLanguage must succeed for each index below the count.
QStringList Names(const CTrayTexts& texts) {
    QStringList names;
    for (int i = 0; i < texts.GetLanguageCount(); ++i) {
        LanguageInfo language;
        EXPECT_TRUE(texts.GetLanguage(i, language));
        names.append(language.fullName);
    }
    return names;
}

} // namespace

TEST(TrayTextsTest, BuiltInTextsStayWithoutAMatchingFile) {
    testsupport::TempFolder root;
    WriteLanguage(root.path(), "vg_deu.lng",
                  "[INFO]\nFullName=Deutsch\nShortName=deu\n[MAIN]\nExit=Beenden\n");
    CTrayTexts texts;
    // The return value tells only whether the wanted short name was found. The folder is searched
    // either way, so the German file is counted although "eng" has no match.
    EXPECT_FALSE(texts.SelectLanguage(root.path(), QStringLiteral("eng")));
    EXPECT_EQ(texts.GetLanguageCount(), 1);
    EXPECT_EQ(texts.m_exit, QStringLiteral("Exit"));
    EXPECT_EQ(texts.m_reallyClose, QStringLiteral("Do you really want to exit the Vigilo?"));
    // With no file selected, the current language is the built-in one, whose full name differs
    // from that of any file written here.
    EXPECT_EQ(texts.GetCurrentLanguage().fullName, QStringLiteral("English (InCode)"));
    // A missing program folder lists nothing.
    CTrayTexts none;
    // A fresh object, so that the count of 0 can't be mixed up with the list from the search
    // above.
    EXPECT_FALSE(none.SelectLanguage(root.file(QStringLiteral("missing")), QStringLiteral("deu")));
    EXPECT_EQ(none.GetLanguageCount(), 0);
}

TEST(TrayTextsTest, ListsInSearchOrderAndReplacesOnlyGivenTexts) {
    testsupport::TempFolder root;
    WriteLanguage(root.path(), "vg_eng.lng", "[INFO]\nFullName=English\nShortName=Eng\n");
    WriteLanguage(
        root.path(), "vg_deu.lng",
        "[INFO]\nFullName=Deutsch\nShortName=deu\n[MAIN]\nExit=Beenden\nVigilo=Waechter\nUnknown=x\n"
        "ShowHide=\n");
    // Matches the file mask but has no ShortName, so it must not be listed.
    WriteLanguage(root.path(), "vg_bad.lng", "[INFO]\nFullName=No short name\n");
    // Complete in its content, but the name lacks the "vg_" prefix, so it must be passed over.
    WriteLanguage(root.path(), "xx_fra.lng", "[INFO]\nFullName=Francais\nShortName=fra\n");
    CTrayTexts texts;
    // "Eng" is not "eng": the built-in texts stay.
    EXPECT_FALSE(texts.SelectLanguage(root.path(), QStringLiteral("eng")));
    // vg_deu.lng comes first although vg_eng.lng was written first: the order does not follow
    // creation.
    EXPECT_EQ(Names(texts), QStringList({QStringLiteral("Deutsch"), QStringLiteral("English")}));
    ASSERT_TRUE(texts.SelectLanguage(root.path(), QStringLiteral("deu")));
    EXPECT_EQ(texts.m_exit, QStringLiteral("Beenden"));
    EXPECT_EQ(texts.m_title, QStringLiteral("Waechter"));
    // "ShowHide=" is in the file with an empty value; that counts as not given and leaves the
    // built-in text.
    EXPECT_EQ(texts.m_showHide, QStringLiteral("Show/Hide"));
    // The file has no Database key at all, and its "Unknown" key does no harm.
    EXPECT_EQ(texts.m_database, QStringLiteral("Database"));
    LanguageInfo deutsch, english;
    texts.GetLanguage(0, deutsch);
    texts.GetLanguage(1, english);
    EXPECT_TRUE(texts.IsCurrentLanguage(deutsch));
    EXPECT_FALSE(texts.IsCurrentLanguage(english));
    // Two languages are listed, so index 2 is the first one past the end.
    EXPECT_FALSE(texts.GetLanguage(2, english));
}

TEST(TrayTextsTest, KeysDefaultsAndAFileSettingOnlyExit) {
    struct Row {
        const char* key;
        const char* text;
        // A pointer to member lets one row read the same text from three different objects with
        // ".*".
        QString CTrayTexts::*member;
    };
    const Row rows[] = {
        {"Vigilo", "Vigilo", &CTrayTexts::m_title},
        {"Exit", "Exit", &CTrayTexts::m_exit},
        {"ShowHide", "Show/Hide", &CTrayTexts::m_showHide},
        {"Database", "Database", &CTrayTexts::m_database},
        {"State", "State", &CTrayTexts::m_state},
        {"DeviceName", "Device Name", &CTrayTexts::m_deviceName},
        {"NetID", "Net ID", &CTrayTexts::m_netId},
        {"LastDownload", "Last Download", &CTrayTexts::m_lastDownload},
        {"Loading", "Loading", &CTrayTexts::m_loading},
        {"sec", "sec", &CTrayTexts::m_sec},
        {"DownloadJSON", "Download JSON", &CTrayTexts::m_downloadJson},
        {"AddToStup", "Add to Startup", &CTrayTexts::m_addToStartup},
        {"RemFromStup", "Remove from Startup", &CTrayTexts::m_removeFromStartup},
        {"OpenStupFldr", "Open Startup Folder", &CTrayTexts::m_openStartupFolder},
        {"runInTray", "is running in tray area", &CTrayTexts::m_runInTray},
        {"ReallyClose", "Do you really want to exit the Vigilo?", &CTrayTexts::m_reallyClose},
        {"Language", "Language", &CTrayTexts::m_language},
        {"LangNotSaved", "The language could not be saved in cfg.ini.", &CTrayTexts::m_languageNotSaved},
    };
    testsupport::TempFolder root;
    // Each value is "x " plus its key, such as "x Exit". It therefore differs from the built-in
    // text even where key and text are equal, and a key read into the wrong member shows up.
    QByteArray all = "[INFO]\nFullName=All\nShortName=all\n[MAIN]\n";
    for (const Row& row : rows)
        all += QByteArray(row.key) + "=x " + row.key + "\n";
    WriteLanguage(root.path(), "vg_all.lng", all);
    // A value counts up to 511 characters.
    WriteLanguage(root.path(), "vg_one.lng",
                  "[INFO]\nFullName=One\nShortName=one\n[MAIN]\nExit=" + QByteArray(600, 'e') + "\n");
    CTrayTexts every, one;
    ASSERT_TRUE(every.SelectLanguage(root.path(), QStringLiteral("all")));
    ASSERT_TRUE(one.SelectLanguage(root.path(), QStringLiteral("one")));
    // Never given a folder, so it shows the texts the constructor sets.
    const CTrayTexts defaults;
    for (const Row& row : rows) {
        EXPECT_EQ(defaults.*row.member, QString::fromUtf8(row.text)) << row.key;
        EXPECT_EQ(every.*row.member, QStringLiteral("x ") + QString::fromUtf8(row.key)) << row.key;
        // The 600 letters are cut to 511 rather than rejected, and the members without a key in
        // vg_one.lng keep their built-in texts.
        EXPECT_EQ(one.*row.member,
                  row.member == &CTrayTexts::m_exit ? QString(511, u'e') : QString::fromUtf8(row.text))
            << row.key;
    }
}
