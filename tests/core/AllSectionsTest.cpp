// The registration of every text section and a language file of all of them. The
// count of constructed sections never goes down, and other tests construct sections of
// their own, so the checks run in a child process of this test program that runs only
// them.
#include "core/StrSection.h"
#include "core/texts/StrCommon.h"
#include "platform/PrivateProfile.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QSet>

#include <map>
#include <utility>
#include <vector>

namespace {

// Set only in the environment of the child that the parent test starts. Its presence alone decides
// the role; the value is never read.
constexpr char kChildVariable[] = "ORVEX_ALL_SECTIONS_CHILD";

// One row of the expected registration. The position in kSections is the position the section must
// have in the manager, and the name is compared exactly, so the blank at the end of "strTreePage "
// counts.
struct SectionCount {
    const char* name;
    size_t texts;
};

// Every section in registration order, with its number of texts.
const SectionCount kSections[] = {
    {"Common", 740},
    {"CellDlg", 109},
    {"strBearings", 53},
    {"strOrdaTexts", 4},
    {"strNotes", 9},
    {"Cursors", 23},
    {"GridType", 4},
    {"DataType", 100},
    {"InstrumentType", 17},
    {"BearingsDlg", 23},
    {"Database", 123},
    {"Menu", 184},
    {"NewDbSQLiteDlg", 8},
    {"AttacheDbSQLiteDlg", 3},
    {"OpenDbDlg", 23},
    {"Ribbon", 42},
    {"Route", 16},
    {"SensorDlg", 23},
    {"Tab", 28},
    {"Online", 37},
    {"strTreePage ", 10},
    {"TreeDlg", 31},
    {"TreeNotesDlg", 24},
    {"TreeMarksDlg", 26},
    {"TreeGroupsDlg", 3},
    {"TreeSensorsDlg", 35},
    {"FreqFamily", 5},
    {"TreePopup", 31},
    {"RouteName", 4},
    {"TreeSpeedDlg", 24},
    {"Instr", 42},
    {"ChannelSensors", 10},
    {"TreeCopy", 16},
    {"TreeAction", 26},
    {"ConfirmVal", 5},
    {"ActReference", 2},
    {"History", 7},
    {"K350", 48},
    {"IconsDlg", 23},
    {"AlertsDlg", 14},
    {"TreeFilterDlg", 73},
    {"AboutDlg", 2},
    {"strTabImage", 3},
    {"HTML_Protocol", 125},
    {"PageItems", 9},
    {"TreeAdditInfo", 25},
    {"Bands", 28},
    {"Units", 20},
    {"LimitsPack", 15},
    {"GlobalSettings", 188},
    {"OneParamDlg", 8},
    {"GraphViewType", 38},
    {"Labels", 24},
    {"ImportDlg", 15},
    {"RouteParamsDlg", 14},
    {"RouteReport", 16},
    {"T516InstrDlg", 53},
    {"OrvexKxCom", 37},
    {"OrvexDb", 8},
    {"strSyncDlg", 11},
    {"GearDefDlg", 20},
    {"GearDefPlanetDlg", 27},
    {"SpecRefDlg", 6},
    {"RouteResultDlg", 9},
    {"Limits", 20},
    {"Delvan", 13},
    {"Online_ViewActual", 17},
    {"Update", 14},
    {"ExpImp", 94},
    {"strTimeIntervalExportDlg", 10},
    {"DataReduceDlg", 38},
    {"strSetSpeedDlg", 8},
    {"Reference", 5},
    {"Properties", 33},
    {"OnStartup", 8},
    {"DataViewer", 10},
    {"SmallDialogs", 3},
    {"ReadableStaticsDlg", 4},
    {"DbPartitioningDlg", 3},
    {"strTremory", 43},
    {"MachineReport", 23},
    {"CommonDb", 5},
    {"CTCInstrDlg", 22},
    {"MachLblDlg", 29},
    {"Pellan", 100},
    {"TreeAdVisorDlg", 6},
    {"NimbetDlg", 14},
    {"Cloud", 21},
    {"strGSettings", 1},
    {"TreeMachine", 9},
};

// Tells the two roles apart. In an ordinary run the AllSectionsChild tests skip themselves,
// because sections constructed by other tests would upset the count they rely on.
bool IsChild() {
    return qEnvironmentVariableIsSet(kChildVariable);
}

// Gathers the notices of the string managers as pairs of caption and text, in the order they come,
// for as long as the object lives. There is one sink for all managers, so only one such object
// should exist at a time.
class Messages {
public:
    Messages() {
        // The lambda holds this object's address, so the sink must not stay set longer than the
        // object lives.
        SetStrMessageSink(
            [this](const QString& caption, const QString& text) { m_list.emplace_back(caption, text); });
    }
    // Leaves an empty sink, not the one that was set before.
    ~Messages() { SetStrMessageSink({}); }
    const std::vector<std::pair<QString, QString>>& list() const { return m_list; }
    void clear() { m_list.clear(); }

private:
    std::vector<std::pair<QString, QString>> m_list;
};

} // namespace

// Runs the checks below in a fresh process.
TEST(AllSections, ChecksRunInAFreshProcess) {
    // The child's filter does not match this test; the skip also keeps a run with the variable set
    // by hand from starting further processes.
    if (IsChild())
        GTEST_SKIP() << "this is the child";
    // The filter picks the four tests of AllSectionsChild and nothing else, so no other test of
    // the program constructs a section in that process.
    const testsupport::ChildRun child = testsupport::RunTestProgram(
        QStringLiteral("AllSectionsChild.*"), {{QString::fromLatin1(kChildVariable), QStringLiteral("1")}});
    ASSERT_TRUE(child.finished);
    EXPECT_EQ(child.exitCode, 0) << child.output.toStdString();
    // An exit code of 0 is not enough: a run in which the tests are skipped, or in which the
    // filter matches nothing, also ends with 0. The number in the text has to follow the number of
    // AllSectionsChild tests.
    EXPECT_TRUE(child.output.contains("[  PASSED  ] 4 tests")) << child.output.toStdString();
}

TEST(AllSectionsChild, EverySectionIsRegisteredOnceInOrder) {
    if (!IsChild())
        GTEST_SKIP() << "runs in the child process";
    // Checked before anything is registered: the count is of constructed section objects, and a
    // wrong one would make the manager's own count check below report an error.
    ASSERT_EQ(g_strSectionCount, 90) << "a section object is constructed that is not one of the program's";

    // Set before the registration, so that a notice given during it is caught.
    Messages messages;
    CStrManager manager;
    manager.RegisterAllSections();
    EXPECT_TRUE(messages.list().empty());

    std::vector<CStrSection*> sections;
    manager.GetSections(sections);
    // The loop indexes kSections with the manager's positions, so a different size has to stop the
    // test here.
    ASSERT_EQ(sections.size(), std::size(kSections));
    QSet<QString> folded;
    for (size_t i = 0; i < sections.size(); ++i) {
        SCOPED_TRACE(kSections[i].name);
        EXPECT_EQ(sections[i]->GetName(), QString::fromLatin1(kSections[i].name));
        EXPECT_EQ(sections[i]->GetEntries().size(), kSections[i].texts);
        // Two names that differ only in case would fall together in the set and leave it with
        // fewer than 90 members.
        folded.insert(sections[i]->GetName().toLower());
    }
    EXPECT_EQ(folded.size(), 90) << "no two section names are equal, also without regard to case";
}

// The section constructed here raises the count to 91 for the rest of the process, so this test
// has to run after the one that asserts 90. The two tests after it also register all sections, but
// look at no messages.
TEST(AllSectionsChild, ASectionLeftOutOrRegisteredTwiceIsReported) {
    if (!IsChild())
        GTEST_SKIP() << "runs in the child process";
    Messages messages;
    {
        CStrManager twice;
        twice.RegisterAllSections();
        // Drops whatever the first registration reported, so that only the notices of the second
        // one are counted: 90 repeated names and 1 count check make 91.
        messages.clear();
        twice.RegisterAllSections();
        // One notice for each repeated name, then the count check.
        ASSERT_EQ(messages.list().size(), 91u);
        // The captions differ in case: "ERROR" belongs to a repeated name, "Error" to the count
        // check. Common is the first section registered, so its notice is the first.
        EXPECT_EQ(messages.list().front().first, QStringLiteral("ERROR"));
        EXPECT_EQ(messages.list().front().second, QStringLiteral("TEXTS - 2nd reg section Common"));
        EXPECT_EQ(messages.list().back().first, QStringLiteral("Error"));
        EXPECT_EQ(messages.list().back().second,
                  QStringLiteral("Wrong count of registered text sections!!!!"));
    }
    messages.clear();
    {
        // A section constructed but not in the list.
        CStrSection forgotten(QStringLiteral("Forgotten"));
        CStrManager manager;
        manager.RegisterAllSections();
        // Here 91 sections are constructed and 90 registered, each once, so the count check is the
        // only one to report.
        ASSERT_EQ(messages.list().size(), 1u);
        EXPECT_EQ(messages.list()[0].first, QStringLiteral("Error"));
    }
}

// Saves the defaults to a path with no file yet and reads the result back through the profile
// functions, not through the manager, so the file is checked independently of the loader.
TEST(AllSectionsChild, ANewLanguageFileHoldsEverySectionInOrder) {
    if (!IsChild())
        GTEST_SKIP() << "runs in the child process";
    testsupport::TempFolder dir;
    const QString path = dir.file(QStringLiteral("all.lng"));
    CStrManager manager;
    manager.RegisterAllSections();
    manager.SaveLanguageFile(path);

    // FF FE is the byte order mark of UTF-16 little endian.
    ASSERT_TRUE(testsupport::ReadBytes(path).startsWith(QByteArray("\xFF\xFE", 2)));
    const QStringList names = platform::GetPrivateProfileSectionNames(path);
    // The loop below uses the file's positions as indexes into kSections, hence the assertion.
    ASSERT_EQ(names.size(), 90);
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ(names[i], QString::fromLatin1(kSections[i].name));

    std::vector<CStrSection*> sections;
    manager.GetSections(sections);
    for (CStrSection* s : sections) {
        SCOPED_TRACE(s->GetName().toStdString());
        // Keys that differ only in case share one line of the file.
        QSet<QString> folded;
        // The expected number of lines is that of the distinct folded keys: "MAX" and "Max" are
        // two entries but count once.
        for (const TextEntry& e : s->GetEntries())
            folded.insert(e.key.toCaseFolded());
        EXPECT_EQ(platform::GetPrivateProfileKeyNames(s->GetName(), path).size(), folded.size());
        for (const TextEntry& e : s->GetEntries())
            EXPECT_TRUE(platform::GetPrivateProfileString(s->GetName(), e.key, {}, path).startsWith(u"??"))
                << e.key.toStdString();
    }
}

TEST(AllSectionsChild, LoadingTheFileBackChangesOnlyTheKnownTexts) {
    if (!IsChild())
        GTEST_SKIP() << "runs in the child process";
    testsupport::TempFolder dir;
    const QString path = dir.file(QStringLiteral("back.lng"));
    CStrManager manager;
    manager.RegisterAllSections();
    // Decode the literal "<LF>" of the defaults first, as start-up does.
    manager.LoadLanguageFile(dir.file(QStringLiteral("missing.lng")));
    std::vector<CStrSection*> sections;
    manager.GetSections(sections);
    // The section name is part of the map's key because a text key is unique only within its
    // section. The texts are copied, since loading overwrites the strings that the entries point
    // to.
    std::map<std::pair<QString, QString>, QString> before;
    for (CStrSection* s : sections)
        for (const TextEntry& e : s->GetEntries())
            before[{s->GetName(), e.key}] = *e.target;

    manager.SaveLanguageFile(path);
    manager.LoadLanguageFile(path);
    EXPECT_EQ(manager.GetLanguageFile(), path);

    std::map<std::pair<QString, QString>, QString> changed;
    // Only differences are recorded, so the one comparison at the end proves both that the
    // expected texts change and that no other text does.
    for (CStrSection* s : sections)
        for (const TextEntry& e : s->GetEntries())
            if (*e.target != before[{s->GetName(), e.key}])
                changed[{s->GetName(), e.key}] = *e.target;

    // What the file's rules change: an empty text comes back as the "**NoText" that its
    // marker hides from the empty-text test;
    // keys that differ only in case share a line, which the later key wrote ("MAX" and
    // "Max" have the same text, so only "Copy" shows it).
    const std::map<std::pair<QString, QString>, QString> expected = {
        {{"Common", "PrevValues"}, "**NoText"},
        {{"CellDlg", "Online_Saving_SpecHiPass_Tooltip"}, "**NoText"},
        {{"Common", "Copy"}, "copy"},
    };
    EXPECT_EQ(changed, expected);
}
