// Route exchange packages of the collectors and the diagnostics file.
#include "instruments/k350/K350Instrument.h"

#include "core/PrivateTempDir.h"
#include "core/ProgramFolders.h"
#include "core/TextFiles.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrK350Text.h"
#include "instruments/exchange/RoutePackage.h"
#include "instruments/framework/InstrumentUi.h"
#include "instruments/k350/K350Route.h"
#include "platform/FileVersionStamp.h"
#include "platform/ProgramPath.h"
#include "platform/ReplaceFile.h"
#include "platform/ShellLauncher.h"

#include <QDir>
#include <QFile>

#include <cstdlib>

// Takes exactly one selected route. The size is tested first because the later conditions read
// selected[0]; an empty or longer selection, a null entry or another project type returns false
// without a message here.
bool CK350Instrument::ExportRouteExchange(const std::vector<CInstrumentProject*>& selected) {
    if (selected.size() != 1 || !selected[0] || selected[0]->GetProjectType() != PROJECT_ROUTE)
        return false;
    // The project type alone does not prove the class: a route of another class becomes null here
    // and is refused before ConfirmSend is called.
    auto* route = dynamic_cast<CK350Route*>(selected[0]);
    if (!route || !route->ConfirmSend())
        return false;
    std::vector<uint8_t> image;
    uint32_t estimate = 0;
    route->BuildImage(image, estimate);
    QString path;
    // The target is chosen before this method makes a folder or file, so cancelling the dialog
    // leaves nothing to tidy up.
    if (!InstrumentChooseSaveFile(QStringLiteral("Tessaly Import (*.rvi)|*.rvi||"), QStringLiteral("*.rvi"), QString(),
                                  path))
        return false;
    // A private work folder: nobody else can plant a link or a file in it.
    PrivateTempDir work(QStringLiteral("bdlve"));
    if (!work.IsValid()) {
        AddMessage(QStringLiteral("Err creating directory %s"), GetTempFolder() + QStringLiteral("/bdlve"));
        return false;
    }
    const QString member = work.FilePath(QStringLiteral("route.bdl"));
    QFile file(member);
    // NewOnly makes the open fail when route.bdl already exists, so an existing file is never
    // overwritten.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        AddMessage(QStringLiteral("Can't open file %s"), member);
        return false;
    }
    // A small image only reaches the file at the flush: a full disk shows there.
    if (file.write(reinterpret_cast<const char*>(image.data()), qint64(image.size())) !=
            qint64(image.size()) ||
        !file.flush()) {
        AddMessage(QStringLiteral("Can't write into file %s"), member);
        return false;
    }
    // Closed first, so the image is no longer open for writing when AddProject is given the folder
    // that holds it.
    file.close();
    RoutePackage package;
    if (!package.Create(path)) {
        AddMessage(QStringLiteral("Can't create file %s"), path);
        return false;
    }
    QString error;
    // ImportRouteExchange compares this kind with its own, so both methods must choose it alike: a
    // package of one variant is refused by the other.
    const int32_t kind = IsSloamInstrument() ? BDL::kSloamRoute : BDL::kCorrinRoute;
    if (!package.AddProject(route->GetName(), kind, work.Path(), nullptr, 0, 100, error) || !package.Finish()) {
        AddMessage(QStringLiteral("Error saving route file"));
        return false;
    }
    // Removed before the message box, so the folder does not stay on disk while the box waits for
    // the user.
    work.Remove();
    InstrumentMessageBox(FormatString(g_strK350Text.RouteFileCreatedFmt, path), g_strCommon.Title,
                         instrui::kOk | instrui::kIconInformation);
    return true;
}

// The package must hold one project of the own route kind with two readable images. Until all that
// is established, a failure returns with the project list unchanged.
bool CK350Instrument::ImportRouteExchange() {
    QString path;
    if (!InstrumentChooseOpenFile(QStringLiteral("Tessaly Export (*.rvx)|*.rvx||"), QStringLiteral("*.rvx"), QString(),
                                  path))
        return false;
    PrivateTempDir work(QStringLiteral("bdlvi"));
    if (!work.IsValid()) {
        AddMessage(QStringLiteral("Can't create directory '%s'"), GetTempFolder() + QStringLiteral("/bdlvi"));
        return false;
    }
    RoutePackage package;
    if (!package.Open(path)) {
        AddMessage(QStringLiteral("Can't open file '%s'"), path);
        return false;
    }
    BDL::ProjectList& list = package.GetProjectList();
    const int count = list.Projects.GetCount();
    // No project is refused just like two or more, so Projects[0] exists below.
    if (count != 1) {
        AddMessage(QStringLiteral("'%s' - proj number %d != 1"), path, count);
        return false;
    }
    BDL::Project* project = list.Projects[0];
    const int32_t own = IsSloamInstrument() ? BDL::kSloamRoute : BDL::kCorrinRoute;
    if (project->Type != own) {
        // These branches only choose the message; a type other than the own one is refused in each
        // of them.
        if (IsSloamInstrument() && project->Type == BDL::kCorrinRoute)
            AddMessage(QStringLiteral("'Attempt to store Corrin route via Sloam instrument?"));
        else if (!IsSloamInstrument() && project->Type == BDL::kSloamRoute)
            AddMessage(QStringLiteral("'Attempt to store Sloam route via Corrin instrument?"));
        else
            AddMessage(QStringLiteral("'%s' - %s not a valid route(%d)?"), path, GetModelName(), project->Type);
        return false;
    }
    QString error;
    if (!package.ExtractProject(project, work.Path(), nullptr, 0, 100, error)) {
        AddMessage(QStringLiteral("Can't extract project '%s' - %s"), project->Name, error);
        return false;
    }
    // Frees both buffers on every way out, also when route.bdl was read and data.bdl then fails.
    // BuildProjects therefore has to be done with the bytes when it returns.
    struct Image {
        uint8_t* bytes = nullptr;
        uint32_t size = 0;
        ~Image() { std::free(bytes); }
    } route, data;
    // Both members are required here, although BuildProjects itself would accept a null image.
    for (auto [name, image] : {std::pair{QStringLiteral("route.bdl"), &route}, std::pair{QStringLiteral("data.bdl"), &data}}) {
        const QString member = work.FilePath(name);
        QString readError;
        if (!ReadWholeFile(member, image->bytes, image->size, readError, 100000000)) {
            AddMessage(QStringLiteral("Can't read file %s(%s)"), member, readError);
            return false;
        }
    }
    // The old analyser goes only now that both images are in memory. Routes stay in the list
    // unless BuildProjects finds one with the name of the new route.
    if (m_analyser)
        RemoveProject(m_analyser);
    return BuildProjects(route.bytes, route.size, data.bytes, data.size);
}

QString CK350Instrument::WriteDiagnosticsFile() {
    uint16_t numbers[4] = {0, 0, 0, 0};
    if (!platform::ReadFileVersionStamp(platform::GetProgramPath(), numbers))
        numbers[0] = numbers[1] = numbers[2] = numbers[3] = 0;
    const QString rule(23, u'=');
    QString text = rule + QStringLiteral("\r\n");
    text += FormatString("Corrin Diag %d.%d.%d.%d", numbers[0], numbers[1], numbers[2], numbers[3]);
    text += QStringLiteral("\r\n") + rule + QStringLiteral("\r\n");
    for (const QString& line : m_link.GetLogLines())
        text += line + QStringLiteral("\r\n");
    const QString folder = GetTempFolder();
    // The result of mkpath is not tested: without the folder the write below fails and the empty
    // path reports it.
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/InstrDiag.txt");
    // A new file renamed over the old one: never written through a link planted there.
    if (!platform::ReplaceFileContents(path, text.toLocal8Bit(), 0644))
        return {};
    return path;
}

// An empty path means that the file could not be written; then nothing is opened.
void CK350Instrument::SaveDiagnostics() {
    const QString path = WriteDiagnosticsFile();
    if (!path.isEmpty())
        platform::ShellOpen(path);
}
