// The projects of an analyser drive that is a folder of the test: the state, date and
// measured-data flag each folder content gives, and the projects read from every kind folder.
#include "instruments/analysers/project/ZemoProjects.h"

#include "core/ProgramTime.h"
#include "support/ScopedMountedVolumes.h"
#include "support/TestSupport.h"
#include "tests/instruments/support/ZemoDrive.h"
#include "tests/instruments/support/ZemoInfoFile.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

using zemotest::Touch;

// Adds nothing to the base fixture, which supplies the analyser object, the drive folder and the
// path helper; it only names the group of tests.
class ZemoProjects : public zemotest::ZemoDriveTest {};

TEST_F(ZemoProjects, TheFolderContentGivesStateDateAndMeasuredData) {
    const uint64_t record2012 = zemotest::FileTimeOf(2012, 5, 1);
    const struct {
        const char* name;
        std::vector<const char*> files; // "info" is written as a valid information file
        // The table's rule: "script.zemo4" gives 2 whatever else is there. Otherwise a folder with
        // a script needs both "info" and some data or recording for 5 and stays at 4 without them,
        // while a folder with no script gives 5.
        int state;
        // Data counts only beside an information file: "script with data but no info" has a data
        // file and still expects false.
        bool measured;
        bool dated;
    } cases[] = {
        {"script only", {"script"}, 4, false, false},
        {"script with data but no info", {"script", "Data/Data_00001.bin"}, 4, false, false},
        {"script, info, no data", {"script", "info"}, 4, false, true},
        {"script, info, data", {"script", "info", "Data/Data_00001.bin"}, 5, true, true},
        {"script, info, lower-case data", {"script", "info", "data/Data_00001.bin"}, 5, true, true},
        {"script, info, a recording", {"script", "info", "records/rec1/x"}, 5, true, true},
        {"measured and exported", {"script", "info", "Data/Data_00001.bin", "script.zemo4"}, 2, true, true},
        {"no script", {"other"}, 5, false, false},
        {"no script, exported", {"script.zemo4"}, 2, false, false},
        {"empty", {}, 5, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The case name is also the folder name, so each name must be unique and valid in a path.
        const QString folder = KindFolder(QStringLiteral("Zemo4route"), QString::fromUtf8(c.name));
        // Needed for the "empty" case, which writes no file; without it the folder would be
        // missing and give state 3 instead of 5.
        QDir().mkpath(folder);
        for (const char* file : c.files) {
            const QString path = folder + u'/' + QString::fromUtf8(file);
            if (QString::fromUtf8(file) == QStringLiteral("info")) {
                ASSERT_TRUE(zemotest::WriteInfoFile(path, record2012));
                // Must follow the writing of the file, which would otherwise leave its own, newer
                // date on it.
                ASSERT_TRUE(zemotest::SetLastWrite(path, 2010, 3, 1)); // outside: the record's date counts
            } else {
                Touch(path);
            }
        }
        CZemo4InstrumentRoute route(&m_zemo4, QString::fromUtf8(c.name), true);
        EXPECT_EQ(route.GetStatus(), c.state);
        EXPECT_EQ(route.HasMeasuredData(), c.measured);
        EXPECT_EQ(route.GetDateFileTime(), c.dated ? record2012 : 0u);
        // The time in milliseconds is given in state 5 only. "measured and exported" has a date,
        // so GetDateFileTime returns it, but its state is 2 and GetTime stays 0.
        EXPECT_EQ(route.GetTime(), c.state == 5 && c.dated ? FileTimeToMs(record2012) : 0.0);
    }
    // A route folder that is missing.
    CZemo4InstrumentRoute missing(&m_zemo4, QStringLiteral("nowhere"), true);
    EXPECT_FALSE(missing.ReadStatus());
    EXPECT_EQ(missing.GetStatus(), 3);
    // An unreadable "info" file and a wrong version.
    for (const uint32_t version : {0u, 2u}) {
        const QString folder = KindFolder(QStringLiteral("Zemo4analyser"), QStringLiteral("bad%1").arg(version));
        Touch(folder + QStringLiteral("/script"));
        // Only the version argument differs from the calls that give a readable file, so the
        // version alone makes the reading fail. A refused "info" gives state 3, whereas a route
        // with no "info" at all gives 4.
        ASSERT_TRUE(zemotest::WriteInfoFile(folder + QStringLiteral("/info"), record2012, version));
        CZemo4InstrumentOffRoute offRoute(&m_zemo4, QStringLiteral("bad%1").arg(version));
        EXPECT_FALSE(offRoute.ReadStatus());
        EXPECT_EQ(offRoute.GetStatus(), 3);
    }
    // Without a drive: state 3 for the folder kinds, unchanged for a balancing file.
    CZemo4ProInstrument detached;
    CZemo4InstrumentRoute noDrive(&detached, QStringLiteral("x"), true);
    EXPECT_EQ(noDrive.GetStatus(), 3);
    // With no drive the folder cannot be named, but the state stays at 1, the one a newly created
    // project has too.
    CZemo4InstrumentBalancing balancing(&detached, QStringLiteral("x"));
    QString path;
    EXPECT_FALSE(balancing.GetProjectFolder(path));
    EXPECT_EQ(balancing.GetStatus(), 1);
}

TEST_F(ZemoProjects, DatesFromTheFileOrTheRecordWithinTheAnalysersYears) {
    const QString folder = KindFolder(QStringLiteral("Zemo4route"), QStringLiteral("dated"));
    Touch(folder + QStringLiteral("/script"));
    // With script, data and "info" the state is 5 in both halves of the test, so the zero time at
    // the end comes from the missing date and not from the state.
    Touch(folder + QStringLiteral("/Data/Data_00001.bin"));
    const QString info = folder + QStringLiteral("/info");
    // The file's own date, in the years the analysers write, wins (as local time).
    ASSERT_TRUE(zemotest::WriteInfoFile(info, zemotest::FileTimeOf(2012, 1, 1)));
    ASSERT_TRUE(zemotest::SetLastWrite(info, 2020, 6, 1));
    CZemo4InstrumentRoute fileDate(&m_zemo4, QStringLiteral("dated"), true);
    EXPECT_EQ(fileDate.GetStatus(), 5);
    // FILETIME counts steps of 100 ns, so an hour is 3600 * 10,000,000 = 36,000,000,000 of them.
    // The casts to signed keep a negative difference from wrapping round: two hours early gives
    // -2.
    const int64_t hours = (static_cast<int64_t>(fileDate.GetDateFileTime()) -
                           static_cast<int64_t>(zemotest::FileTimeOf(2020, 6, 1))) / 36000000000LL;
    // The record's date, 1 January 2012, would be 73,776 hours away, so the bound also proves that
    // the file's date was taken.
    EXPECT_LE(std::abs(hours), 14); // the local zone's offset at most
    // Both outside 2011 to 2039: no date.
    ASSERT_TRUE(zemotest::WriteInfoFile(info, zemotest::FileTimeOf(2040, 1, 1)));
    // 2010 and 2040 each lie one year beyond an end of the accepted range, so neither date can
    // stand in for the other.
    ASSERT_TRUE(zemotest::SetLastWrite(info, 2010, 6, 1));
    CZemo4InstrumentRoute none(&m_zemo4, QStringLiteral("dated"), true);
    EXPECT_EQ(none.GetStatus(), 5);
    EXPECT_EQ(none.GetDateFileTime(), 0u);
    EXPECT_EQ(none.GetTime(), 0.0);
}

TEST_F(ZemoProjects, RunUpFoldersNeverGiveStateTwoNorMeasuredData) {
    const QString withScript = KindFolder(QStringLiteral("Zemo4runup"), QStringLiteral("a"));
    Touch(withScript + QStringLiteral("/script"));
    // For a route this file means state 2; a run-up must ignore it and give 5.
    Touch(withScript + QStringLiteral("/script.zemo4"));
    // No last write date is set afterwards, and the date expected below is the record's, to the
    // tick.
    ASSERT_TRUE(zemotest::WriteInfoFile(withScript + QStringLiteral("/info"), zemotest::FileTimeOf(2015, 2, 2)));
    CZemo4InstrumentRunup a(&m_zemo4, QStringLiteral("a"));
    EXPECT_TRUE(a.ReadStatus());
    EXPECT_EQ(a.GetStatus(), 5);
    EXPECT_FALSE(a.HasMeasuredData());
    EXPECT_EQ(a.GetDateFileTime(), zemotest::FileTimeOf(2015, 2, 2));

    QDir().mkpath(KindFolder(QStringLiteral("Zemo4runup"), QStringLiteral("b")));
    CZemo4InstrumentRunup b(&m_zemo4, QStringLiteral("b"));
    EXPECT_TRUE(b.ReadStatus());
    EXPECT_EQ(b.GetStatus(), 4); // no sub-folders

    // The sub-folder is the only difference from "b" and lifts the state from 4 to 5, with no
    // script or "info" needed.
    QDir().mkpath(KindFolder(QStringLiteral("Zemo4runup"), QStringLiteral("c/run1")));
    CZemo4InstrumentRunup c(&m_zemo4, QStringLiteral("c"));
    EXPECT_TRUE(c.ReadStatus());
    EXPECT_EQ(c.GetStatus(), 5);
    EXPECT_NE(c.GetDateFileTime(), 0u); // the folder's date, made now
}

TEST_F(ZemoProjects, EveryKindFolderGivesItsProjectsAndNewRoutesStay) {
    QDir().mkpath(KindFolder(QStringLiteral("Zemo4route"), QStringLiteral("R1")));
    QDir().mkpath(KindFolder(QStringLiteral("Zemo4analyser"), QStringLiteral("A1")));
    QDir().mkpath(KindFolder(QStringLiteral("Zemo4runup"), QStringLiteral("U1")));
    // Balancing projects are files, with or without an extension, and keep the full file name; the
    // sub-folder "sub" must not be listed.
    Touch(KindFolder(QStringLiteral("Zemo4balancer"), QStringLiteral("fan.bal")));
    Touch(KindFolder(QStringLiteral("Zemo4balancer"), QStringLiteral("noext")));
    QDir().mkpath(KindFolder(QStringLiteral("Zemo4balancer"), QStringLiteral("sub")));
    // A file named error.zemo4 excludes its recording. In "kept" the same name belongs to a
    // folder, which does not count, so that project is listed.
    Touch(KindFolder(QStringLiteral("Zemo4recorder"), QStringLiteral("broken/error.zemo4")));
    QDir().mkpath(KindFolder(QStringLiteral("Zemo4recorder"), QStringLiteral("kept/error.zemo4")));

    std::unique_ptr<CInstrumentRoute> created(m_zemo4.CreateRouteProject(QStringLiteral("  new route  ")));
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->GetName(), QStringLiteral("new route"));
    EXPECT_EQ(created->GetStatus(), 1);
    // The list takes over the project and leaves the pointer empty, so name and state are checked
    // before this line.
    m_zemo4.GetProjects()->push_back(std::move(created));

    ASSERT_TRUE(m_zemo4.ReceiveProjects());
    // Six projects are found on the drive. If the second call did not drop the first six, the list
    // would hold 13 instead of 7.
    ASSERT_TRUE(m_zemo4.ReceiveProjects()); // the projects read before are dropped, the new route stays
    std::vector<std::pair<int, QString>> got;
    for (const auto& project : *m_zemo4.GetProjects())
        got.emplace_back(project->GetProjectType(), project->GetName());
    // The comparison includes the order: the new route keeps its place at the front, then the
    // kinds follow by type number, 0 to 4.
    const std::vector<std::pair<int, QString>> expected{
        {0, QStringLiteral("new route")}, {0, QStringLiteral("R1")},     {1, QStringLiteral("A1")},
        {2, QStringLiteral("U1")},        {3, QStringLiteral("fan.bal")}, {3, QStringLiteral("noext")},
        {4, QStringLiteral("kept")},
    };
    EXPECT_EQ(got, expected);
    for (const auto& project : *m_zemo4.GetProjects())
        if (project->GetProjectType() >= 3) {
            EXPECT_EQ(project->GetStatus(), 5);
            EXPECT_TRUE(project->HasMeasuredData());
        }

    // A drive that is gone: nothing read, only the new route left.
    m_volumes.Clear();
    QDir(m_temp.path()).removeRecursively();
    // A failed call still drops the six projects read earlier, so the list never shows projects of
    // a drive that is gone.
    EXPECT_FALSE(m_zemo4.ReceiveProjects());
    ASSERT_EQ(m_zemo4.GetProjects()->size(), 1u);
    EXPECT_EQ(m_zemo4.GetProjects()->front()->GetName(), QStringLiteral("new route"));
}

} // namespace
