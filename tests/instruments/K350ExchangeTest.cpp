// Route exchange packages and the diagnostics file of the collectors.
#include "instruments/exchange/RoutePackage.h"
#include "instruments/k350/K350Instrument.h"
#include "instruments/k350/K350Route.h"

#include "core/CompressedBlock.h"
#include "core/ProgramFolders.h"
#include "tests/instruments/support/K350Images.h"
#include "tests/instruments/support/ScriptedInstrumentUi.h"
#include "tests/support/RecordingShellLauncher.h"
#include "tests/support/ScopedFileSizeLimit.h"
#include "tests/support/SmallFileSystem.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QtEndian>

#include <unistd.h>

namespace {

// One file inside a package. WritePackage stores a compressed block for kind 1 only; another kind
// would get a directory entry with a packed size of 0.
struct Member {
    QString name;
    QByteArray bytes;
    int kind = 1;
};

// A package as the tests write it: blocks, the directory in UTF-16LE, its offset.
QByteArray WritePackage(const std::vector<std::vector<Member>>& projects, int kindOfRoute = 1, int ver = 1) {
    QByteArray file;
    QString dir = QStringLiteral("<ProjectList><Ver>%1</Ver>\n<Projects>").arg(ver);
    int n = 0;
    for (const auto& members : projects) {
        // The numbered names, "Tessaly 1" and so on, show up again in the messages about a failed
        // extraction.
        dir += QStringLiteral("<Project><Name>Tessaly %1</Name>\n<Type>%2</Type>\n<Items>").arg(++n).arg(kindOfRoute);
        for (const Member& m : members) {
            // Taken before the block is appended, so it is the place where this member's block
            // begins; the first member starts at 0.
            qint64 offset = file.size(), packed = 0;
            if (m.kind == 1) {
                std::vector<uint8_t> block(CompressBlockBound(uint64_t(m.bytes.size())));
                // Goes in as the room in the buffer and comes back as the length of the block,
                // which is all that is appended.
                uint32_t size = uint32_t(block.size());
                CompressBlock(m.bytes.constData(), uint64_t(m.bytes.size()), block.data(), size);
                file.append(reinterpret_cast<const char*>(block.data()), size);
                packed = size;
            }
            dir += QStringLiteral("<Item><Name>%1</Name>\n<Kind>%2</Kind>\n<Offset>%3</Offset>\n<Size>%4</Size>\n"
                                  "<PackedSize>%5</PackedSize>\n</Item>\n")
                       .arg(m.name)
                       .arg(m.kind)
                       .arg(offset)
                       .arg(m.bytes.size())
                       .arg(packed);
        }
        dir += QStringLiteral("</Items>\n</Project>\n");
    }
    dir += QStringLiteral("</Projects>\n</ProjectList>\n");
    // The directory begins where the blocks end. This position goes into the last 8 bytes of the
    // file, from which a reader finds the directory.
    const qint64 offset = file.size();
    QByteArray text(dir.size() * 2, Qt::Uninitialized);
    // Two bytes for each character, low byte first, whatever the byte order of the machine.
    qToLittleEndian<uint16_t>(dir.utf16(), dir.size(), text.data());
    file += text;
    char trailer[8];
    qToLittleEndian<uint64_t>(uint64_t(offset), trailer);
    file.append(trailer, 8);
    return file;
}

QByteArray Bytes(const std::vector<uint8_t>& v) {
    return QByteArray(reinterpret_cast<const char*>(v.data()), qsizetype(v.size()));
}

// The folders of that prefix in the temporary folder.
QStringList WorkFolders(const QString& prefix) {
    // Looks where TMPDIR points, since tempPath follows it on Unix; the fixture below gives each
    // test a folder of its own for that. An empty list means that no work folder was left behind.
    return QDir(QDir::tempPath()).entryList({prefix + u'*'}, QDir::Dirs | QDir::NoDotAndDotDot);
}

class K350Exchange : public ::testing::Test {
protected:
    // The temporary folder of the work folders, this test's own: tests beside it make theirs.
    testsupport::TempFolder tmp;
    // Must stand after tmp, whose path it takes, and is therefore undone before that folder is
    // removed.
    testsupport::ScopedEnv tmpdir{"TMPDIR", QFile::encodeName(tmp.path())};
    // A route of one point with one measurement that has a cell.
    static void FillRoute(CK350Route& route, CK350Instrument& k350) {
        auto machine = std::make_unique<CK350Machine>(&k350);
        machine->name = QStringLiteral("Pump");
        auto* point = new CK350MeasPoint(QStringLiteral("DE"), machine.get(), k350.GetInstrumentType());
        // The data image of the import test uses this id to address the point.
        point->dbItemId = 7;
        // A measurement has to be activated from the pool before it appears in active, where the
        // next line gives it its cell.
        point->ActivateMeas(point->pool[0].get());
        point->active[0]->dbCellId = 11;
        machine->points.emplace_back(point);
        route.machines.push_back(std::move(machine));
    }
    testsupport::TempFolder folder;
    k350test::ScriptedInstrumentUi ui;
};

} // namespace

TEST_F(K350Exchange, AnExportedRouteReadsBackAsOneProject) {
    // Runs once for each kind of collector; the kind shows in the type of the project, 5 for the
    // CK360Instrument and 1 for the CK350Instrument.
    for (bool sloam : {false, true}) {
        std::unique_ptr<CK350Instrument> k350 = sloam ? std::make_unique<CK360Instrument>() : std::make_unique<CK350Instrument>();
        CK350Route route(k350.get(), false, QStringLiteral("Weekly"));
        FillRoute(route, *k350);
        const QString path = folder.file(sloam ? QStringLiteral("k360.rvi") : QStringLiteral("k350.rvi"));
        // The answer the scripted user interface gives when the export asks for a file, so it has
        // to be set before each export or import.
        ui.chosenPaths = {path};
        ASSERT_TRUE(k350->ExportRouteExchange({&route})) << k350->GetMessagesText().toStdString();
        EXPECT_EQ(ui.Boxes().back().text, QStringLiteral("Tessaly file '%1' was created").arg(path));
        RoutePackage package;
        ASSERT_TRUE(package.Open(path));
        ASSERT_EQ(package.GetProjectList().Projects.GetCount(), 1);
        BDL::Project* project = package.GetProjectList().Projects[0];
        EXPECT_EQ(project->Name, QStringLiteral("Weekly"));
        EXPECT_EQ(project->Type, sloam ? 5 : 1);
        testsupport::TempFolder out;
        QString error;
        ASSERT_TRUE(package.ExtractProject(project, out.path(), nullptr, 0, 100, error)) << error.toStdString();
        std::vector<uint8_t> image;
        uint32_t estimate = 0;
        // Building the image again from the unchanged route must give the same bytes as the member
        // in the package, which shows that packing and extracting lose nothing.
        route.BuildImage(image, estimate);
        EXPECT_EQ(testsupport::ReadBytes(out.file(QStringLiteral("route.bdl"))), Bytes(image));
    }
    // The work folders are gone.
    EXPECT_TRUE(WorkFolders(QStringLiteral("bdlve")).isEmpty());
}

TEST_F(K350Exchange, OnlyOneNonEmptyRouteIsExported) {
    CK350Instrument k350;
    CK350Route a(&k350, false, QStringLiteral("A")), b(&k350, false, QStringLiteral("B"));
    FillRoute(a, k350);
    FillRoute(b, k350);
    CK350Analyser analyser(&k350);
    ui.chosenPaths = {folder.file(QStringLiteral("x.rvi"))};
    // Two routes at once and a project that is no route are refused silently. Only the empty route
    // below brings up a box.
    EXPECT_FALSE(k350.ExportRouteExchange({&a, &b}));
    EXPECT_FALSE(k350.ExportRouteExchange({&analyser}));
    EXPECT_TRUE(ui.Boxes().empty());
    CK350Route empty(&k350, false, QStringLiteral("E"));
    EXPECT_FALSE(k350.ExportRouteExchange({&empty}));
    ASSERT_EQ(ui.Boxes().size(), 1u);
    EXPECT_EQ(ui.Boxes()[0].text, QStringLiteral("Route is empty"));
    // A path was chosen, so the missing file shows that each refusal came before anything was
    // written there.
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("x.rvi"))));
}

TEST_F(K350Exchange, AnExportFileImportsAsTheRouteAndTheAnalyser) {
    CK350Instrument k350;
    CK350Route source(&k350, false, QStringLiteral("From Tessaly"));
    FillRoute(source, k350);
    std::vector<uint8_t> routeImage;
    uint32_t estimate = 0;
    source.BuildImage(routeImage, estimate);
    k350test::DataImageWriter data;
    // 0x8000 sets one decimal, so the word reads as 4.5. The last argument is the id of the point
    // from FillRoute; the next record has none and goes to the analyser.
    data.Value(0, 0, 0x01, 0, 0x8000 | 45, {}, 7);    // the route's point
    data.Value(4, 0, 0x01, 0, 0x8000 | 12, {});       // off route
    const QString path = folder.file(QStringLiteral("in.rvx"));
    ASSERT_TRUE(testsupport::WriteBytes(
        path, WritePackage({{{QStringLiteral("route.bdl"), Bytes(routeImage)}, {QStringLiteral("data.bdl"), Bytes(data.Image())}}})));
    // The same file is imported twice. The list must still hold two projects afterwards, so the
    // second import does not add its own beside the first.
    for (int round = 0; round < 2; ++round) {
        ui.chosenPaths = {path};
        ASSERT_TRUE(k350.ImportRouteExchange()) << k350.GetMessagesText().toStdString();
    }
    InstrumentProjectList& projects = *k350.GetProjects();
    ASSERT_EQ(projects.size(), 2u);
    EXPECT_EQ(projects[0]->GetProjectType(), PROJECT_ANALYSER);
    // The name comes from the route image; the package calls its project "Tessaly 1".
    EXPECT_EQ(projects[1]->GetName(), QStringLiteral("From Tessaly"));
    // Measured, because the data image brought a value for a point of this route.
    EXPECT_EQ(projects[1]->GetStatus(), PROJECT_STATUS_MEASURED);
    EXPECT_TRUE(WorkFolders(QStringLiteral("bdlvi")).isEmpty());
}

TEST_F(K350Exchange, ImportsThatDoNotFitAreRefused) {
    struct Case {
        QByteArray file;
        QString message;
    };
    const QString path = folder.file(QStringLiteral("bad.rvx"));
    // The first three cases share this member and differ only in the route type, the number of
    // projects and the version.
    const Member route{QStringLiteral("route.bdl"), QByteArray(512, 0)};
    // The last two cases have member names that lead out of the work folder, one step up or
    // through an absolute path. Extraction has to stop there with an error that names the member.
    const std::vector<Case> cases{
        {WritePackage({{route}}, 5), QStringLiteral("'Attempt to store Sloam route via Corrin instrument?")},
        {WritePackage({{route}, {route}}), QStringLiteral("'%1' - proj number 2 != 1").arg(path)},
        {WritePackage({{route}}, 1, 2), QStringLiteral("Can't open file '%1'").arg(path)},
        {QByteArray("short"), QStringLiteral("Can't open file '%1'").arg(path)},
        {WritePackage({{{QStringLiteral("..\\escape.bdl"), QByteArray("x")}}}),
         QStringLiteral("Can't extract project 'Tessaly 1' - Err creating file ..\\escape.bdl")},
        {WritePackage({{{QStringLiteral("/tmp/absolute.bdl"), QByteArray("x")}}}),
         QStringLiteral("Can't extract project 'Tessaly 1' - Err creating file /tmp/absolute.bdl")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        ASSERT_TRUE(testsupport::WriteBytes(path, c.file));
        // A new instrument for each case, so that the messages and the project list hold nothing
        // from the case before.
        CK350Instrument k350;
        ui.chosenPaths = {path};
        EXPECT_FALSE(k350.ImportRouteExchange());
        EXPECT_EQ(k350.GetMessagesText(), c.message + u';');
        EXPECT_TRUE(k350.GetProjects()->empty());
    }
    // The work folder lies directly in the temporary folder, so one step up from it would have put
    // the file here.
    EXPECT_FALSE(QFile::exists(QDir::tempPath() + QStringLiteral("/escape.bdl")));
    EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/absolute.bdl")));
}

TEST_F(K350Exchange, AFailedWriteLeavesTheOlderPackage) {
    CK350Instrument k350;
    CK350Route route(&k350, false, QStringLiteral("Old"));
    FillRoute(route, k350);
    const QString path = folder.file(QStringLiteral("kept.rvi"));
    ui.chosenPaths = {path};
    ASSERT_TRUE(k350.ExportRouteExchange({&route}));
    // The bytes of the good package: they give the size for the limit below and are compared after
    // the failed export.
    const QByteArray before = testsupport::ReadBytes(path);
    // A route too big for the file size limit.
    CK350Route big(&k350, false, QStringLiteral("New"));
    FillRoute(big, k350);
    // 900 more points, each with an active measurement and a cell, are meant to make the package
    // outgrow the older one by more than the 256 bytes the limit leaves.
    for (int i = 0; i < 900; ++i) {
        auto* p = new CK350MeasPoint(QStringLiteral("P%1").arg(i), big.machines[0].get(), 1);
        p->ActivateMeas(p->pool[0].get());
        p->active[0]->dbCellId = 1;
        big.machines[0]->points.emplace_back(p);
    }
    {
        // The limit holds for this block only, so the checks that follow run without it.
        testsupport::ScopedFileSizeLimit limit(before.size() + 256);
        ui.chosenPaths = {path};
        EXPECT_FALSE(k350.ExportRouteExchange({&big}));
    }
    EXPECT_EQ(testsupport::ReadBytes(path), before);
    RoutePackage package;
    ASSERT_TRUE(package.Open(path));
    EXPECT_EQ(package.GetProjectList().Projects[0]->Name, QStringLiteral("Old"));
    // No half-written file remains beside the kept package.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("kept.rvi")});
}

// The work folder's disk is full: the route's member file cannot be written, so no package is
// made and none is told created.
TEST_F(K350Exchange, AWorkFolderWithoutRoomMakesNoPackage) {
    // Mounted over the temporary folder, where the export makes its work folder. The chosen target
    // lies in another folder, so only the work files run out of room.
    testsupport::SmallFileSystem disk(tmp.path(), "64k");
    // Mounting needs rights that not every machine gives; without them the test is skipped and not
    // failed.
    if (!disk.mounted())
        GTEST_SKIP() << "mounting a tmpfs is not permitted here";
    ASSERT_TRUE(testsupport::FillUp(tmp.file(QStringLiteral("filler"))));
    CK350Instrument k350;
    CK350Route route(&k350, false, QStringLiteral("Weekly"));
    FillRoute(route, k350);
    const QString path = folder.file(QStringLiteral("full.rvi"));
    ui.chosenPaths = {path};
    EXPECT_FALSE(k350.ExportRouteExchange({&route}));
    EXPECT_TRUE(k350.GetMessagesText().contains(QStringLiteral("Can't write into file")))
        << k350.GetMessagesText().toStdString();
    EXPECT_FALSE(QFile::exists(path));
    const QString created = QStringLiteral("Tessaly file '%1' was created").arg(path);
    // Other boxes may appear; just the message of success must not be among them.
    for (const auto& box : ui.Boxes())
        EXPECT_NE(box.text.toStdString(), created.toStdString());
}

TEST_F(K350Exchange, TheDiagnosticsFileHoldsTheLinksLog) {
    // Records the request to show the file, so that no program is started by the test.
    testsupport::RecordingShellLauncher launcher;
    CK350Instrument k350;
    EXPECT_EQ(k350.GetLink().GetLogEnabled(), 0); // off by default
    // A link planted under the file's name is replaced, its target left alone.
    QDir().mkpath(GetTempFolder());
    const QString path = GetTempFolder() + QStringLiteral("/InstrDiag.txt");
    const QString victim = folder.file(QStringLiteral("victim.txt"));
    ASSERT_TRUE(testsupport::WriteBytes(victim, "keep"));
    // Creating the link fails if the name is already taken, for instance by an earlier run.
    QFile::remove(path);
    ASSERT_EQ(::symlink(QFile::encodeName(victim).constData(), QFile::encodeName(path).constData()), 0);
    k350.SaveDiagnostics();
    EXPECT_EQ(testsupport::ReadBytes(victim), QByteArray("keep"));
    EXPECT_FALSE(QFileInfo(path).isSymLink());
    const QString rule(23, u'=');
    const QString header = rule + QStringLiteral("\r\nCorrin Diag ");
    QString text = QString::fromLocal8Bit(testsupport::ReadBytes(path));
    EXPECT_TRUE(text.startsWith(header));
    // With the log off the file has three lines: the rule, the line with the program's name and
    // the rule again.
    EXPECT_EQ(text.count(QStringLiteral("\r\n")), 3);
    EXPECT_TRUE(text.endsWith(rule + QStringLiteral("\r\n")));
    ASSERT_EQ(launcher.calls.size(), 1u);
    EXPECT_EQ(launcher.calls[0].arguments, QStringList{path});

    k350.GetLink().SetLogEnabled(1);
    k350.GetLink().LogLine(QStringLiteral("first"));
    k350.GetLink().LogLine(QStringLiteral("second"));
    k350.SaveDiagnostics();
    text = QString::fromLocal8Bit(testsupport::ReadBytes(path));
    // The text ends with a line break, so the split gives an empty last piece: 3 + 2 + 1 = 6.
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 6); // three header lines, two log lines, the end
    // Compared from the end because each log line begins with its tick, which is not fixed in this
    // test.
    EXPECT_TRUE(lines[3].endsWith(QStringLiteral(" - first")));
    EXPECT_TRUE(lines[4].endsWith(QStringLiteral(" - second")));
}
