/*
 * Loads small language files into a CStrManager and checks what the shared texts then give. The
 * manager fills the registered section g_strPellan, and each k220::shared entry reads its text
 * through a link to a field of that section, falling back to a built-in default. The section is
 * global, so a test that changes a field has to put the default back before it ends.
 */
#include "core/k220/SharedTexts.h"
#include "core/texts/StrPellan.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

bool SharedTextsWriteLanguageFile(const QString& path, const QString& text) {
    // The byte order mark of little-endian UTF-16. The length is given explicitly, and the text's
    // code units follow in memory order.
    QByteArray bytes("\xFF\xFE", 2);
    // size() counts UTF-16 units, not bytes: "ü" is one unit and adds two bytes.
    bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    return testsupport::WriteBytes(path, bytes);
}

const QString MachineAboveDanger =
    "Regarding mechanical faults, the machine's condition is above the danger limit.";

} // namespace

TEST(SharedTexts, LanguageFileReachesTheSharedTextThroughThePellanSection) {
    testsupport::TempFolder dir;
    CStrManager manager;
    manager.RegisterSection(&g_strPellan);

    // A missing file is a valid input here: the load leaves the texts at their defaults.
    manager.LoadLanguageFile(dir.file("missing.lng"));
    EXPECT_EQ(k220::shared::machineAboveDanger.Text(), MachineAboveDanger);

    const QString path = dir.file("de.lng");
    ASSERT_TRUE(SharedTextsWriteLanguageFile(path, "[Pellan]\r\nmachineAboveDanger=Maschine über der Gefahrengrenze.\r\n"
                                        "Unbalance=Unwucht\r\n"));
    manager.LoadLanguageFile(path);
    EXPECT_EQ(k220::shared::machineAboveDanger.Text(), "Maschine über der Gefahrengrenze.");
    EXPECT_EQ(k220::shared::Unbalance.Text(), "Unwucht");
    EXPECT_EQ(k220::shared::Looseness.Text(), "Looseness") << "untranslated texts keep the default";

    // A file without the section brings the defaults back.
    ASSERT_TRUE(SharedTextsWriteLanguageFile(path, "[Other]\r\nmachineAboveDanger=x\r\n"));
    manager.LoadLanguageFile(path);
    EXPECT_EQ(k220::shared::machineAboveDanger.Text(), MachineAboveDanger);
    EXPECT_EQ(k220::shared::Unbalance.Text(), "Unbalance");
}

TEST(SharedTexts, EverySharedEntryIsLinkedInTheSectionsOrder) {
    // The 70 shared texts follow the section's 30 own texts, each registered with its default.
    const std::vector<TextEntry>& entries = g_strPellan.GetEntries();
    ASSERT_EQ(entries.size(), 100u);
    // The section's own texts take the indexes 0 to 29, so the first shared one is at 30.
    int index = 30;
// Changing the section's field and reading the shared text shows a live link, not a copy made at
// registration. The last steps restore the default and move on to the next entry, so the list has
// to be in the order of registration.
#define CHECK_SHARED(name, text)                                                                             \
    EXPECT_EQ(entries[size_t(index)].key, QStringLiteral(#name));                                            \
    EXPECT_EQ(entries[size_t(index)].target, &g_strPellan.name);                                             \
    EXPECT_EQ(entries[size_t(index)].defaultText, QString::fromUtf16(k220::shared::name.DefaultText()));     \
    g_strPellan.name = QStringLiteral("changed " #name);                                                     \
    EXPECT_EQ(k220::shared::name.Text(), QStringLiteral("changed " #name));                                  \
    g_strPellan.name = entries[size_t(index)].defaultText;                                                   \
    ++index;
    K220_SHARED_TEXTS(CHECK_SHARED)
#undef CHECK_SHARED
    EXPECT_EQ(index, 100);
}

TEST(SharedTexts, UnlinkOnlyForgetsTheLinkedText) {
    // The static text outlives the local strings a and b, so the link to a has to be gone before
    // the test returns. Unlink takes the address it expects and does nothing when another text is
    // linked.
    constinit static k220::SharedText text{u"default", u"note"};
    EXPECT_EQ(text.Text(), "default");
    const QString a = "a", b = "b";
    text.Relink(&a);
    EXPECT_EQ(text.Text(), "a");
    text.Unlink(&b);
    EXPECT_EQ(text.Text(), "a") << "another text was not linked";
    text.Unlink(&a);
    EXPECT_EQ(text.Text(), "default");
}
