// The route exchange files of the analysers: "*.rdi" packs routes for the route downloader,
// "*.rdx" brings its projects back and is unpacked into a folder the instrument then reads as
// its drive.
#include "instruments/analysers/zemo/Zemo4ProInstrument.h"

#include "core/FileUtils.h"
#include "core/PrivateTempDir.h"
#include "core/ProgramFolders.h"
#include "instruments/analysers/project/ZemoProjects.h"
#include "instruments/analysers/route/RouteScript.h"
#include "instruments/exchange/RoutePackage.h"
#include "instruments/framework/InstrumentUi.h"

#include <chrono>
#include <thread>

namespace {

// Package kinds: the project kind plus one.
constexpr int32_t kPackedRoute = PROJECT_ROUTE + 1;
constexpr int32_t kPackedBalancer = PROJECT_BALANCER + 1;

// Blocks the calling thread. The loops reach it only after a project was packed or unpacked, so
// ten such projects add one second in total.
void PauseBetweenProjects() {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

// Carries the arguments of PackRoutes through the untyped userData pointer. It only points to the
// caller's selection, so the vector must stay alive until the job has run.
struct PackJob {
    CZemo4ProInstrument* instrument;
    const std::vector<CInstrumentProject*>* selected;
    QString staging;
    QString path;
};

} // namespace

// The user's choice of a path comes first, so cancelling leaves no staging folder behind and gives
// no message. After the run the result depends on the messages alone: PackRoutes returns nothing
// and reports its failures through AddMessage.
bool CZemo4ProInstrument::WriteRouteExchangeFile(const std::vector<CInstrumentProject*>& selected) {
    QString path;
    if (!InstrumentChooseSaveFile(QStringLiteral("Tessaly Import (*.rdi)|*.rdi||"), QStringLiteral("rdi"), QString(),
                                  path))
        return false;
    // Made anew for this export only, and private: nothing of another program can be in it.
    PrivateTempDir staging(QStringLiteral("bdle"));
    if (!staging.IsValid()) {
        AddMessage(QStringLiteral("Error creating directory %s"), GetTempFolder() + QStringLiteral("/bdle"));
        ShowMessages();
        return false;
    }
    PackJob job{this, &selected, staging.Path(), path};
    // The callback captures nothing and reaches its data through userData. The job is a local
    // variable and the staging folder belongs to this scope, so both must outlast the work done in
    // Run.
    Run(
        [](ProgressJob* progressJob) {
            auto* pack = static_cast<PackJob*>(progressJob->userData);
            pack->instrument->PackRoutes(*pack->selected, pack->staging, pack->path);
        },
        this, QString(), &job, false);
    return !ShowMessages();
}

// Writes each route as a script into its own staging subfolder and adds that folder to the
// package. The first route that can't be written or added ends the packing, and Finish is then not
// reached.
void CZemo4ProInstrument::PackRoutes(const std::vector<CInstrumentProject*>& selected, const QString& staging,
                                     const QString& path) {
    RoutePackage package;
    if (!package.Create(path)) {
        AddMessage(QStringLiteral("Can't create file %s"), path);
        return;
    }
    // Each project gets an equal share of the progress range: with four selected, the second runs
    // from 25 to 50. An empty selection gets 0 instead of a division by zero.
    const double step = selected.empty() ? 0.0 : 100.0 / static_cast<double>(selected.size());
    double start = 0.0;
    for (CInstrumentProject* project : selected) {
        // The cast gives null for a project of another class. Skipped projects still use up their
        // share, so the progress ends at 100.
        auto* route = dynamic_cast<CZemo4InstrumentRoute*>(project);
        // Only routes travel to the downloader; the window offers the command for them alone.
        if (!route || route->GetProjectType() != PROJECT_ROUTE) {
            start += step;
            continue;
        }
        // The route's name, made safe: "..", "/" and the like must not lead out of the staging folder.
        const QString folder = staging + u'/' + MakeSafeFileName(route->GetName());
        // A return value of 0 means that the script was not written; the folder must be complete
        // before AddProject packs it.
        if (WriteRouteScript(this, route, folder, nullptr, 0, 100) == 0) {
            AddMessage(QStringLiteral("Error saving route %s into %s"), route->GetName(), folder);
            return;
        }
        QString error;
        if (!package.AddProject(route->GetName(), kPackedRoute, folder, GetProgressWindow(), start, start + step,
                                error)) {
            AddMessage(QStringLiteral("Error add route %s"), route->GetName());
            return;
        }
        PauseBetweenProjects();
        start += step;
    }
    if (!package.Finish())
        AddMessage(QStringLiteral("Can't create file %s"), path);
}

// Unpacks the chosen file into a new staging folder and then lets ReadProjects read it like an
// instrument's drive. The loaded projects are dropped only after the unpacking ended without
// messages, so a failed import leaves the list as it was.
bool CZemo4ProInstrument::ReadRouteExchangeFile() {
    ClearMessages();
    QString path;
    if (!InstrumentChooseOpenFile(QStringLiteral("Tessaly Export (*.rdx)|*.rdx||"), QStringLiteral("rdx"), QString(),
                                  path))
        return false;
    struct UnpackJob {
        CZemo4ProInstrument* instrument;
        QString path;
    } job{this, path};
    Run(
        [](ProgressJob* progressJob) {
            auto* unpack = static_cast<UnpackJob*>(progressJob->userData);
            unpack->instrument->UnpackProjects(unpack->path);
        },
        this, QString(), &job, false);
    if (ShowMessages())
        return false;
    if (!KeepsNewProjectsOnImport())
        m_projects.clear();
    return ReadProjects();
}

// Builds the folder for one packed project below the current drive root. Route, analyser and
// run-up projects each get a subfolder with their cleaned name, while balancer projects share one
// folder whatever their name. An empty result means an unknown kind, which UnpackProjects reports
// and skips.
QString CZemo4ProInstrument::ImportTarget(int32_t kind, const QString& name) const {
    const QString safe = MakeSafeFileName(name);
    switch (kind) {
    case PROJECT_ROUTE + 1:
        return m_driveRoot + GetRouteFolder() + u'/' + safe;
    case PROJECT_ANALYSER + 1:
        return m_driveRoot + GetAnalyserFolder() + u'/' + safe;
    case PROJECT_RUNUP + 1:
        return m_driveRoot + GetRunupFolder() + u'/' + safe;
    case kPackedBalancer:
        return m_driveRoot + GetBalancerFolder();
    default:
        return {};
    }
}

void CZemo4ProInstrument::UnpackProjects(const QString& path) {
    // The previous import's folder goes; a new private one takes its place as the drive.
    m_importStaging.reset();
    m_importStaging = std::make_unique<PrivateTempDir>(QStringLiteral("bdli"));
    if (!m_importStaging->IsValid()) {
        AddMessage(QStringLiteral("Can't create directory '%s'"), GetTempFolder() + QStringLiteral("/bdli"));
        return;
    }
    // The root must be switched before the loop, since ImportTarget builds its paths on it. It
    // ends with a slash because the folder names are appended to it directly.
    m_attached = true;
    m_driveRoot = m_importStaging->Path() + u'/';
    RoutePackage package;
    if (!package.Open(path)) {
        AddMessage(QStringLiteral("Can't open file '%s'"), path);
        return;
    }
    BDL::ProjectList& list = package.GetProjectList();
    const int count = list.Projects.GetCount();
    const double step = count > 0 ? 100.0 / count : 0.0;
    double start = 0.0;
    for (int i = 0; i < count; ++i) {
        BDL::Project* project = list.Projects[i];
        const QString target = ImportTarget(project->Type, project->Name);
        // An unknown kind doesn't stop the loop, so the remaining projects are still unpacked. Its
        // message does count in ReadRouteExchangeFile, which then doesn't go on to read the
        // projects.
        if (target.isEmpty()) {
            AddMessage(QStringLiteral("Can't extract project type '%s' - %d"), project->Name, project->Type);
            start += step;
            continue;
        }
        if (!CreateFolderPath(target)) {
            AddMessage(QStringLiteral("Can't create directory '%s'"), target);
            continue;
        }
        QString error;
        if (!package.ExtractProject(project, target, GetProgressWindow(), start, start + step, error)) {
            AddMessage(QStringLiteral("Can't extract project '%s' - %s"), project->Name, error);
            continue;
        }
        PauseBetweenProjects();
        start += step;
    }
}
