// Machine template files: reading, writing, paths, and two names that fold into one file name.
#include "model/tree/MachineReport.h"
#include "core/FileUtils.h"
#include "core/JsonUtils.h"
#include "core/ProgramFolders.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <json/json.h>

#include <map>

namespace {

// Each test starts with an empty template folder, which matters because ListMachineTemplates takes
// no folder and lists what it finds there. Nothing is cleaned up after a test; the next SetUp does
// that.
class MachineReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_Folder = GetMachineReportsFolder();
        QDir(m_Folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(m_Folder));
    }

    QString InFolder(const QString& name) const { return m_Folder + u'/' + name; }
    // The ASSERT macros return from the function they stand in, so this helper has to be void, and
    // a failed open ends only the helper, not the test. The destructor closes the file, so its
    // bytes are written out before a test reads them.
    void WriteText(const QString& name, const QByteArray& bytes) const {
        QFile file(InFolder(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // Uses the same t.json each time: a second Load overwrites the file of the first, while the
    // report read earlier keeps its data in memory.
    std::unique_ptr<MachineReport> Load(const QByteArray& json) const {
        WriteText(QStringLiteral("t.json"), json);
        return MachineReport::LoadFromFile(InFolder(QStringLiteral("t.json")));
    }
    // The picture copy of the tests: the bytes as they are, when the source exists.
    static bool CopyBytes(const QString& source, const QString& target) {
        // QFile::copy refuses to replace an existing file, so the old target goes first. A missing
        // source makes the copy return false.
        QFile::remove(target);
        return QFile::copy(source, target);
    }
    static Json::Value ReadBack(const QString& path) {
        Json::Value value;
        EXPECT_TRUE(ReadJsonFile(path, value));
        return value;
    }

    QString m_Folder;
};

TEST_F(MachineReportTest, AFileWithoutItemsHasNoPointsAndIsWrittenWithoutItems) {
    auto report = Load(R"({"Name":"Fan","Customer":"C","Company":"K","Image":"fan.png"})");
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->GetName(), QStringLiteral("Fan"));
    EXPECT_EQ(report->m_Customer, QStringLiteral("C"));
    EXPECT_EQ(report->m_Company, QStringLiteral("K"));
    EXPECT_EQ(report->m_FilePath, InFolder(QStringLiteral("t.json")));
    EXPECT_TRUE(report->m_Root.m_Children.empty());
    EXPECT_FALSE(report->m_Root.IsPoint());
    const Json::Value written = report->ToJson();
    EXPECT_FALSE(written.isMember("Items"));
    EXPECT_FALSE(written.isMember("OrvexId")) << "a root id of 0 is not written";
    for (const char* key : {"Name", "Image", "Customer", "Company"})
        EXPECT_TRUE(written[key].isString()) << key;
}

TEST_F(MachineReportTest, PositionsDecideBetweenPointsAndGroups) {
    struct Case {
        const char* item;
        bool point;
    };
    // An item is a point only with both coordinates above -1. A missing one counts like -1, so X
    // alone gives a group, while -0.99 with 0 is already a point. There is no upper bound at 1, as
    // 1.7 shows.
    const Case cases[] = {
        {R"({"Name":"n","X":0.5})", false},          {R"({"Name":"n","X":-1,"Y":0.5})", false},
        {R"({"Name":"n","X":0.5,"Y":-1.0})", false}, {R"({"Name":"n","X":-0.99,"Y":0})", true},
        {R"({"Name":"n","X":1.7,"Y":0.2})", true},
    };
    for (const Case& c : cases) {
        auto report = Load(QByteArray(R"({"Name":"T","Items":[)") + c.item + "]}");
        ASSERT_NE(report, nullptr) << c.item;
        ASSERT_EQ(report->m_Root.m_Children.size(), 1u) << c.item;
        EXPECT_EQ(report->m_Root.m_Children[0]->IsPoint(), c.point) << c.item;
        const Json::Value item = report->ToJson()["Items"][0];
        // A group is written with its name only; a point with its position and flags.
        EXPECT_EQ(item.isMember("X"), c.point) << c.item;
        EXPECT_EQ(item.isMember("TVelRMS"), c.point) << c.item;
        EXPECT_FALSE(item.isMember("Point")) << "the point flag itself is never written";
    }
}

// A number such as 5 or 7 reads as 1, and so does a missing key, so a point or one of its flags is
// off only where the file says 0 outright.
TEST_F(MachineReportTest, FlagsReadAsBooleansAndAreWrittenAsZeroOrOne) {
    // A non-zero number such as 5 or 7 reads as 1.
    auto report = Load(R"({"Name":"T","Items":[
        {"Name":"off","X":0.1,"Y":0.2,"Enabled":0,"TAccRMS":0,"Temp":7},
        {"Name":"five","X":0.3,"Y":0.4,"Enabled":5},
        {"Name":"bare","X":0.5,"Y":0.6}]})");
    ASSERT_NE(report, nullptr);
    const auto points = report->m_Root.CollectPoints();
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[0]->m_bEnabled, 0);
    EXPECT_EQ(points[0]->m_Flags[MachineReport::kAccRms], 0);
    EXPECT_EQ(points[0]->m_Flags[MachineReport::kTemp], 1);
    EXPECT_EQ(points[1]->m_bEnabled, 1);
    for (int flag = 0; flag < MachineReport::kFlagCount; ++flag)
        EXPECT_EQ(points[2]->m_Flags[flag], 1) << "a missing flag reads 1: " << MachineReport::FlagKey(flag);
    EXPECT_EQ(points[2]->m_bEnabled, 1);

    const Json::Value items = report->ToJson()["Items"];
    EXPECT_TRUE(items[1]["Enabled"].isInt());
    EXPECT_EQ(items[1]["Enabled"].asInt(), 1) << "5 is written back as 1";
    EXPECT_EQ(items[0]["Temp"].asInt(), 1);
    EXPECT_EQ(items[0]["TAccRMS"].asInt(), 0);
    EXPECT_EQ(items[0]["Enabled"].asInt(), 0);
}

TEST_F(MachineReportTest, IdsAreWrittenOnlyWhenSetAndAsIntegers) {
    // 0 stands for no id and has the same effect as a missing key, so it vanishes on writing at
    // the root and at the nested point, while the group's 12 stays.
    auto report = Load(R"({"Name":"T","OrvexId":0,"Items":[
        {"Name":"g","OrvexId":12,"Items":[{"Name":"p","X":0.25,"Y":0.75,"OrvexId":0}]}]})");
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->m_Root.m_DbId, 0);
    const Json::Value value = report->ToJson();
    EXPECT_FALSE(value.isMember("OrvexId"));
    ASSERT_TRUE(value["Items"][0]["OrvexId"].isInt());
    EXPECT_EQ(value["Items"][0]["OrvexId"].asInt(), 12);
    EXPECT_FALSE(value["Items"][0]["Items"][0].isMember("OrvexId"));
    report->m_Root.m_DbId = 40;
    EXPECT_EQ(report->ToJson()["OrvexId"].asInt(), 40);
}

TEST_F(MachineReportTest, TheTextFormRoundTripsNestedGroupsAtFullPrecision) {
    MachineReport report;
    report.SetName(QStringLiteral("Mühle"));
    report.m_Root.m_DbId = 3;
    auto group = std::make_unique<MachineReport::Item>();
    // A new item counts as a point, so a group must clear m_bPoint. Fields are set before
    // AddChild, because moving the pointer in leaves the local one null.
    group->m_bPoint = 0;
    group->m_Name = QStringLiteral("Drive");
    auto point = std::make_unique<MachineReport::Item>();
    point->m_Name = QStringLiteral("P1");
    // 0.1 + 0.2 is 0.30000000000000004 as a double and needs 17 significant digits in the text;
    // with fewer it would read back as 0.3 and fail the exact comparison below.
    point->m_X = 0.1 + 0.2;
    point->m_Y = 1.0 / 3.0;
    point->m_Flags[MachineReport::kDispPP] = 0;
    group->AddChild(std::move(point));
    report.m_Root.AddChild(std::move(group));

    const QString text = report.ToJsonText();
    EXPECT_TRUE(text.contains(u'\t')) << "tab indentation";
    auto back = MachineReport::FromJsonText(text);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->m_FilePath.isEmpty());
    EXPECT_EQ(back->GetName(), QStringLiteral("Mühle"));
    EXPECT_EQ(back->m_Root.m_DbId, 3);
    ASSERT_EQ(back->m_Root.m_Children.size(), 1u);
    EXPECT_FALSE(back->m_Root.m_Children[0]->IsPoint());
    const auto points = back->m_Root.CollectPoints();
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0]->m_X, 0.1 + 0.2);
    EXPECT_EQ(points[0]->m_Y, 1.0 / 3.0);
    EXPECT_EQ(points[0]->m_Flags[MachineReport::kDispPP], 0);
    EXPECT_EQ(MachineReport::FromJsonText(QStringLiteral("{\"Name\":")), nullptr);
}

TEST_F(MachineReportTest, AByteOrderMarkReadsLikeNone) {
    const QByteArray json = R"({"Name":"Bom","Items":[{"Name":"p","X":0.5,"Y":0.5}]})";
    auto plain = Load(json);
    // The three bytes are the UTF-8 byte order mark, which is not part of JSON syntax, so loading
    // has to skip them. Comparing the whole text form covers the items too.
    auto marked = Load("\xEF\xBB\xBF" + json);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(marked, nullptr);
    EXPECT_EQ(marked->ToJsonText(), plain->ToJsonText());
}

TEST_F(MachineReportTest, FilesThatDoNotReadAreLeftOutOfTheList) {
    WriteText(QStringLiteral("good.json"), R"({"Name":"Good"})");
    WriteText(QStringLiteral("broken.json"), R"({"Name":)");
    // One value of the wrong type, a string for X here or for a flag in the next file, drops the
    // entire template, not just the item. other.txt holds valid JSON but is passed over for its
    // extension.
    WriteText(QStringLiteral("typed.json"), R"({"Name":"Typed","Items":[{"Name":"p","X":"left","Y":0}]})");
    WriteText(QStringLiteral("flag.json"),
              R"({"Name":"Flag","Items":[{"Name":"p","X":0.1,"Y":0,"Temp":"yes"}]})");
    WriteText(QStringLiteral("other.txt"), R"({"Name":"Other"})");
    const auto reports = ListMachineTemplates();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0]->GetName(), QStringLiteral("Good"));
    EXPECT_EQ(reports[0]->m_FilePath, InFolder(QStringLiteral("good.json")));
}

TEST_F(MachineReportTest, ANameIsMadeAValidFileNameForTheFileAndItsPicture) {
    const QString picture = InFolder(QStringLiteral("source.png"));
    WriteText(QStringLiteral("source.png"), "picture bytes");
    MachineReport report;
    report.SetName(QStringLiteral("a/b:c"));
    report.m_Image = picture;
    // The empty list means there are no other templates to avoid. Save turns / and : into _ for
    // the file name only; the real name stays in the JSON. The picture is copied to the same base
    // name with .jpg, and m_Image then names the copy.
    ASSERT_TRUE(report.Save({}, CopyBytes));
    EXPECT_EQ(report.m_FilePath, InFolder(QStringLiteral("a_b_c.json")));
    EXPECT_EQ(report.m_Image, InFolder(QStringLiteral("a_b_c.jpg")));
    EXPECT_TRUE(QFileInfo::exists(InFolder(QStringLiteral("a_b_c.jpg"))));
    const Json::Value written = ReadBack(InFolder(QStringLiteral("a_b_c.json")));
    EXPECT_EQ(written["Name"].asString(), "a/b:c");
    EXPECT_EQ(QString::fromStdString(written["Image"].asString()), InFolder(QStringLiteral("a_b_c.jpg")));
}

TEST_F(MachineReportTest, APictureThatDoesNotLoadStillLeavesTheTemplateWritten) {
    MachineReport report;
    report.SetName(QStringLiteral("NoPicture"));
    report.m_Image = InFolder(QStringLiteral("missing.png"));
    // The copy fails for lack of a source, yet Save succeeds and m_Image already names the target,
    // so m_Image alone doesn't prove that there is a picture.
    ASSERT_TRUE(report.Save({}, CopyBytes));
    EXPECT_FALSE(QFileInfo::exists(InFolder(QStringLiteral("NoPicture.jpg"))));
    EXPECT_EQ(report.m_Image, InFolder(QStringLiteral("NoPicture.jpg")));
    EXPECT_TRUE(QFileInfo::exists(report.m_FilePath));
}

TEST_F(MachineReportTest, AFailedWriteKeepsTheFilePath) {
    MachineReport report;
    report.SetName(QStringLiteral("Blocked"));
    report.m_FilePath = InFolder(QStringLiteral("earlier.json"));
    // A folder in the file's place can't be replaced by the file.
    ASSERT_TRUE(QDir().mkpath(InFolder(QStringLiteral("Blocked.json/inner"))));
    // m_FilePath changes only after a successful write, so a failed Save leaves the report
    // pointing at its earlier file. The inner folder keeps Blocked.json from being an empty
    // folder.
    EXPECT_FALSE(report.Save({}, CopyBytes));
    EXPECT_EQ(report.m_FilePath, InFolder(QStringLiteral("earlier.json")));
}

TEST_F(MachineReportTest, ABareImageNameResolvesBesideTheTemplateFile) {
    WriteText(QStringLiteral("pump.jpg"), "jpeg bytes");
    auto report = Load(R"({"Name":"Pump","Image":"pump.jpg"})");
    ASSERT_NE(report, nullptr);
    // The bare name is joined to the folder of m_FilePath, so a picture kept beside its template
    // is found whatever the working directory is.
    EXPECT_EQ(report->GetImagePath(), InFolder(QStringLiteral("pump.jpg")));
    // Without a file path Image stays as it is; a file that exists is taken as named.
    MachineReport unsaved;
    unsaved.m_Image = QStringLiteral("pump.jpg");
    EXPECT_EQ(unsaved.GetImagePath(), QStringLiteral("pump.jpg"));
    report->m_Image = InFolder(QStringLiteral("pump.jpg"));
    EXPECT_EQ(report->GetImagePath(), InFolder(QStringLiteral("pump.jpg")));
}

TEST_F(MachineReportTest, TwoNamesOfOneFileNameAreKeptInTwoFiles) {
    const auto make = [](const char* name, const char* point) {
        auto report = std::make_unique<MachineReport>();
        report->SetName(QString::fromUtf8(name));
        auto item = std::make_unique<MachineReport::Item>();
        item->m_Name = QString::fromUtf8(point);
        item->m_X = 0.25;
        item->m_Y = 0.5;
        report->m_Root.AddChild(std::move(item));
        return report;
    };
    auto slash = make("a/b", "P-slash");
    auto under = make("a_b", "P-under");
    // Both names fold to a_b.json. under has no file yet, so slash takes the plain name; when
    // under is saved next, slash already holds it and a 2 is added. The order of the two calls
    // decides who gets which file.
    ASSERT_TRUE(slash->Save({under.get()}, CopyBytes));
    ASSERT_TRUE(under->Save({slash.get()}, CopyBytes));
    EXPECT_EQ(slash->m_FilePath, InFolder(QStringLiteral("a_b.json")));
    EXPECT_EQ(under->m_FilePath, InFolder(QStringLiteral("a_b_2.json")));
    EXPECT_EQ(under->m_Image, InFolder(QStringLiteral("a_b_2.jpg")));
    // Saved again, each keeps its own file.
    ASSERT_TRUE(under->Save({slash.get()}, CopyBytes));
    ASSERT_TRUE(slash->Save({under.get()}, CopyBytes));
    EXPECT_EQ(under->m_FilePath, InFolder(QStringLiteral("a_b_2.json")));
    EXPECT_EQ(slash->m_FilePath, InFolder(QStringLiteral("a_b.json")));

    const auto reports = ListMachineTemplates();
    ASSERT_EQ(reports.size(), 2u);
    // Keyed by name, so the test doesn't depend on the order of the list. The point found in each
    // file shows that neither save overwrote the other.
    std::map<QString, QString> pointOf;
    for (const auto& report : reports) {
        const auto points = report->m_Root.CollectPoints();
        ASSERT_EQ(points.size(), 1u);
        pointOf[report->GetName()] = points[0]->m_Name;
    }
    EXPECT_EQ(pointOf[QStringLiteral("a/b")], QStringLiteral("P-slash"));
    EXPECT_EQ(pointOf[QStringLiteral("a_b")], QStringLiteral("P-under"));

    // Renamed to the other's name (as a tree generation does), a template takes a third file.
    under->SetName(QStringLiteral("a:b"));
    auto third = make("x", "P-x");
    // This name folds to a_b as well, and with a_b.json and a_b_2.json taken the numbering goes on
    // to 3.
    third->SetName(QStringLiteral("a?b"));
    ASSERT_TRUE(third->Save({slash.get(), under.get()}, CopyBytes));
    EXPECT_EQ(third->m_FilePath, InFolder(QStringLiteral("a_b_3.json")));
}

TEST_F(MachineReportTest, PointsAreCollectedDepthFirstAndRemovedFromTheirGroup) {
    auto report = Load(R"({"Name":"T","Items":[
        {"Name":"p1","X":0.1,"Y":0.1,"Enabled":0},
        {"Name":"g","Items":[{"Name":"h","Items":[{"Name":"p2","X":0.2,"Y":0.2}]},{"Name":"p3","X":0.3,"Y":0.3}]},
        {"Name":"empty","Items":[]},
        {"Name":"p4","X":0.4,"Y":0.4}]})");
    ASSERT_NE(report, nullptr);
    // Children are visited in file order, and a group is searched to its end before its next
    // sibling, so p2, two levels down, comes before p3. The empty group adds nothing, and the
    // disabled p1 is still collected.
    auto points = report->m_Root.CollectPoints();
    ASSERT_EQ(points.size(), 4u);
    EXPECT_EQ(points[0]->m_Name, QStringLiteral("p1"));
    EXPECT_EQ(points[1]->m_Name, QStringLiteral("p2"));
    EXPECT_EQ(points[2]->m_Name, QStringLiteral("p3"));
    EXPECT_EQ(points[3]->m_Name, QStringLiteral("p4"));
    const auto& children = report->m_Root.m_Children;
    // The question can be put to a point as well as to a group. Group g says yes because of p2 and
    // p3, whose missing Enabled counts as 1; a group without points says no.
    EXPECT_FALSE(children[0]->HasEnabledPoint());
    EXPECT_TRUE(children[1]->HasEnabledPoint());
    EXPECT_FALSE(children[2]->HasEnabledPoint());

    // The call on the root reaches p2 through the groups g and h. The points are collected anew
    // afterwards, since the old list still holds the pointer to the removed one.
    EXPECT_TRUE(report->m_Root.RemovePoint(points[1]));
    const MachineReport::Item stranger;
    EXPECT_FALSE(report->m_Root.RemovePoint(&stranger));
    points = report->m_Root.CollectPoints();
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[1]->m_Name, QStringLiteral("p3"));
    // The nested group is kept, empty, and written as a group without items.
    const Json::Value group = report->ToJson()["Items"][1]["Items"][0];
    EXPECT_EQ(group["Name"].asString(), "h");
    EXPECT_FALSE(group.isMember("Items"));
}

} // namespace
