// The analysers' route exchange files on folders of the test: routes packed for the route
// downloader, and the downloader's projects unpacked into a staging folder that becomes the
// drive of the Zemo4 Pro and of the Zemo3.
#include "instruments/analysers/project/ZemoProjects.h"
#include "instruments/analysers/zemo/ZemoModels.h"

#include "instruments/exchange/RoutePackage.h"
#include "tests/instruments/support/ScriptedInstrumentUi.h"
#include "tests/instruments/support/ZemoDrive.h"
#include "tests/instruments/support/ZemoScriptFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <memory>
#include <set>

using zemotest::Record;
using zemotest::Touch;

namespace {

// Every file and folder below the folder, "\" between folder names, as a package names them.
std::set<QString> Members(const QString& folder) {
    std::set<QString> names;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        names.insert(QDir(folder).relativeFilePath(it.next()).replace(u'/', u'\\'));
    return names;
}

std::set<QString> PackedMembers(BDL::Project* project) {
    std::set<QString> names;
    for (int i = 0; i < project->Items.GetCount(); ++i)
        names.insert(project->Items[i]->Name);
    return names;
}

QStringList ProjectNames(CZemo4ProInstrument& instrument) {
    QStringList names;
    for (const auto& project : *instrument.GetProjects())
        names << QStringLiteral("%1:%2").arg(project->GetProjectType()).arg(project->GetName());
    names.sort();
    return names;
}

class ZemoExchange : public zemotest::ZemoDriveTest {
protected:
    std::unique_ptr<CZemo4InstrumentRoute> NewRoute(const QString& name) {
        std::unique_ptr<CZemo4InstrumentRoute> route(
            static_cast<CZemo4InstrumentRoute*>(m_zemo4.CreateRouteProject(name)));
        route->referenceKind = 1;
        auto root = std::make_unique<CZemo4RouteItem>(name, nullptr, route.get(), ZEMO_ITEM_ROOT);
        root->AddChild(new CZemo4RouteItem(Record(k220::Machine, 1, 0, "M"), root.get(), route.get(), ZEMO_ITEM_MACHINE),
                       true);
        root->ChildItem(0)->ScriptData().paths = {QStringLiteral("Plant\\M")};
        route->SetRootItem(std::move(root));
        return route;
    }
    // A downloader's file: each project a folder of the test packed under its name and kind.
    QString DownloaderFile(const std::vector<std::pair<QString, int32_t>>& projects) {
        const QString path = m_temp.file(QStringLiteral("in.rdx"));
        RoutePackage package;
        EXPECT_TRUE(package.Create(path));
        int n = 0;
        for (const auto& [name, kind] : projects) {
            const QString source = m_temp.file(QStringLiteral("src%1").arg(++n));
            if (kind == 4) {
                Touch(source + QStringLiteral("/") + name + QStringLiteral(".bal"));
            } else {
                EXPECT_TRUE(zemotest::WriteScriptFile(source, {Record(k220::Root, 0, 0, "")}));
                Touch(source + QStringLiteral("/Data/Data_00001.bin"));
            }
            QString error;
            EXPECT_NE(package.AddProject(name, kind, source, nullptr, 0, 100, error), nullptr) << error.toStdString();
        }
        EXPECT_TRUE(package.Finish());
        return path;
    }

    k350test::ScriptedInstrumentUi m_ui;
};

TEST_F(ZemoExchange, RoutesArePackedAsTheFoldersTheWriterWrites) {
    auto a = NewRoute(QStringLiteral("Line A"));
    auto b = NewRoute(QStringLiteral("Line B"));
    const QString path = m_temp.file(QStringLiteral("out.rdi"));
    m_ui.chosenPaths.push_back(path);
    EXPECT_TRUE(m_zemo4.ExportRouteExchange({a.get(), b.get()}));
    EXPECT_TRUE(m_ui.Boxes().empty());
    // The same routes written onto the drive, for comparison.
    ASSERT_TRUE(m_zemo4.TransferRoute(a.get(), nullptr, 0, 100));
    const std::set<QString> written = Members(m_temp.path() + QStringLiteral("/Zemo4route/Line A"));
    EXPECT_EQ(written, std::set<QString>({"script", "script.orvex", "scriptex"}));

    RoutePackage package;
    ASSERT_TRUE(package.Open(path));
    BDL::ProjectList& list = package.GetProjectList();
    ASSERT_EQ(list.Projects.GetCount(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(list.Projects[i]->Type, 1);
        EXPECT_EQ(PackedMembers(list.Projects[i]), written);
    }
    EXPECT_EQ(list.Projects[0]->Name, QStringLiteral("Line A"));
    EXPECT_EQ(list.Projects[1]->Name, QStringLiteral("Line B"));

    // An empty selection: an empty project list.
    m_ui.chosenPaths.push_back(path);
    EXPECT_TRUE(m_zemo4.ExportRouteExchange({}));
    ASSERT_TRUE(package.Open(path));
    EXPECT_EQ(package.GetProjectList().Projects.GetCount(), 0);
    // Cancelled: nothing happens.
    EXPECT_FALSE(m_zemo4.ExportRouteExchange({a.get()}));
}

TEST_F(ZemoExchange, TwoRoutesOfOneNameLeaveThePreviousFile) {
    const QString path = m_temp.file(QStringLiteral("out.rdi"));
    auto first = NewRoute(QStringLiteral("Line"));
    m_ui.chosenPaths.push_back(path);
    ASSERT_TRUE(m_zemo4.ExportRouteExchange({first.get()}));
    QFile before(path);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray kept = before.readAll();
    before.close();

    auto second = NewRoute(QStringLiteral("Line"));
    m_ui.chosenPaths.push_back(path);
    EXPECT_FALSE(m_zemo4.ExportRouteExchange({first.get(), second.get()}));
    ASSERT_EQ(m_ui.Boxes().size(), 1u);
    EXPECT_EQ(m_ui.Boxes()[0].text, QStringLiteral("Error add route Line\r\n"));
    QFile after(path);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), kept);
}

TEST_F(ZemoExchange, DownloaderProjectsBecomeTheDriveOfEachModel) {
    const QString path = DownloaderFile({{QStringLiteral("Line 1.2/A"), 1},
                                         {QStringLiteral("Off"), 2},
                                         {QStringLiteral("Run"), 3},
                                         {QStringLiteral("b1"), 4},
                                         {QStringLiteral("b2"), 4}});
    struct {
        std::unique_ptr<CZemo4ProInstrument> instrument;
        QString route, analyser, runup, balancer;
        bool keepsNewRoute;
    } models[] = {
        {std::make_unique<CZemo4ProInstrument>(), "Zemo4route", "Zemo4analyser", "Zemo4runup", "Zemo4balancer", false},
        {std::make_unique<CZemo3Instrument>(), "route", "analyzer", "runup", "balancer", true},
    };
    for (const auto& m : models) {
        SCOPED_TRACE(m.route.toStdString());
        CZemo4ProInstrument& instrument = *m.instrument;
        instrument.GetProjects()->emplace_back(instrument.CreateRouteProject(QStringLiteral("unsent")));
        m_ui.chosenPaths.push_back(path);
        ASSERT_TRUE(instrument.ImportRouteExchange());
        const QString staging = instrument.GetImportFolder();
        ASSERT_FALSE(staging.isEmpty());
        EXPECT_EQ(instrument.GetDriveRoot(), staging + u'/');
        EXPECT_EQ(Members(staging + u'/' + m.route), std::set<QString>({"Line 1_2_A", "Line 1_2_A\\Data",
                                                                          "Line 1_2_A\\Data\\Data_00001.bin",
                                                                          "Line 1_2_A\\script"}));
        EXPECT_TRUE(QFileInfo::exists(staging + u'/' + m.analyser + QStringLiteral("/Off/script")));
        EXPECT_TRUE(QFileInfo::exists(staging + u'/' + m.runup + QStringLiteral("/Run/script")));
        EXPECT_EQ(Members(staging + u'/' + m.balancer), std::set<QString>({"b1.bal", "b2.bal"}));
        QStringList expected = {"0:Line 1_2_A", "1:Off", "2:Run", "3:b1.bal", "3:b2.bal"};
        if (m.keepsNewRoute)
            expected << "0:unsent";
        expected.sort();
        EXPECT_EQ(ProjectNames(instrument), expected);

        // The next import replaces the folder; the instrument removes the last one.
        m_ui.chosenPaths.push_back(path);
        ASSERT_TRUE(instrument.ImportRouteExchange());
        EXPECT_FALSE(QFileInfo::exists(staging));
        EXPECT_TRUE(QFileInfo::exists(instrument.GetImportFolder()));
    }
    const QString last = models[0].instrument->GetImportFolder();
    models[0].instrument.reset();
    EXPECT_FALSE(QFileInfo::exists(last));
}

TEST_F(ZemoExchange, AProjectOfAnotherKindIsReportedAndTheListStays) {
    const QString path = DownloaderFile({{QStringLiteral("Line"), 1}, {QStringLiteral("rec"), 5}, {QStringLiteral("b1"), 4}});
    m_zemo4.GetProjects()->emplace_back(m_zemo4.CreateRouteProject(QStringLiteral("kept")));
    m_ui.chosenPaths.push_back(path);
    EXPECT_FALSE(m_zemo4.ImportRouteExchange());
    ASSERT_EQ(m_ui.Boxes().size(), 1u);
    EXPECT_EQ(m_ui.Boxes()[0].text, QStringLiteral("Can't extract project type 'rec' - 5\r\n"));
    EXPECT_EQ(ProjectNames(m_zemo4), QStringList({"0:kept"}));
    // The others are unpacked, and the instrument points at them.
    const QString staging = m_zemo4.GetImportFolder();
    EXPECT_EQ(m_zemo4.GetDriveRoot(), staging + u'/');
    EXPECT_TRUE(QFileInfo::exists(staging + QStringLiteral("/Zemo4route/Line/script")));
    EXPECT_TRUE(QFileInfo::exists(staging + QStringLiteral("/Zemo4balancer/b1.bal")));

    // A file that is no package.
    Touch(m_temp.file(QStringLiteral("bad.rdx")));
    m_ui.chosenPaths.push_back(m_temp.file(QStringLiteral("bad.rdx")));
    EXPECT_FALSE(m_zemo4.ImportRouteExchange());
    EXPECT_EQ(m_ui.Boxes().back().text, QStringLiteral("Can't open file '%1'\r\n").arg(m_temp.file("bad.rdx")));
}

} // namespace
