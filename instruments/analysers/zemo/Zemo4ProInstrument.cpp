#include "instruments/analysers/zemo/Zemo4ProInstrument.h"

#include "core/FileUtils.h"
#include "core/FormatString.h"
#include "core/PrivateTempDir.h"
#include "core/VolumeEject.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrInstr.h"
#include "instruments/analysers/project/ZemoProjects.h"
#include "instruments/analysers/route/RouteScript.h"
#include "instruments/framework/InstrumentUi.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <mutex>

namespace {

// Program-wide: the Zemo3's folder and the one of every other analyser.
std::mutex g_pickedLock;
QString g_pickedZemo3Folder;
QString g_pickedFolder;

std::vector<DriveInfo> DrivesInOrder() {
    std::vector<DriveInfo> drives;
    ListDrives(drives);
    std::stable_sort(drives.begin(), drives.end(),
                     [](const DriveInfo& a, const DriveInfo& b) { return a.root < b.root; });
    return drives;
}

// A mount point with the "/" the roots end with.
QString RootOfMountPoint(const QString& mountPoint) {
    return mountPoint.endsWith(u'/') ? mountPoint : mountPoint + u'/';
}

} // namespace

// The projects go first: they point at the instrument.
CZemo4ProInstrument::~CZemo4ProInstrument() {
    m_projects.clear();
}

QString CZemo4ProInstrument::GetImportFolder() const {
    return m_importStaging ? m_importStaging->Path() : QString();
}

CInstrumentRoute* CZemo4ProInstrument::CreateRouteProject(const QString& name) {
    qsizetype begin = 0;
    qsizetype end = name.size();
    while (begin < end && name[begin] == u' ')
        ++begin;
    while (end > begin && name[end - 1] == u' ')
        --end;
    return new CZemo4InstrumentRoute(this, name.mid(begin, end - begin), false);
}

bool CZemo4ProInstrument::ReadProjects() {
    m_projects.erase(std::remove_if(m_projects.begin(), m_projects.end(),
                                    [](const std::unique_ptr<CInstrumentProject>& project) {
                                        return project->GetStatus() != PROJECT_STATUS_NEW;
                                    }),
                     m_projects.end());
    if (!CheckConnection())
        return false;
    Run([](ProgressJob* job) { ReadAllProjects(static_cast<CZemo4ProInstrument*>(job->arg)); }, this,
        QString(), nullptr, false);
    return true;
}

bool CZemo4ProInstrument::FindVolumeByLabel(const QString& prefix, QString& root) {
    for (const DriveInfo& drive : DrivesInOrder()) {
        if (drive.label.startsWith(prefix, Qt::CaseSensitive)) {
            root = RootOfMountPoint(drive.root);
            return true;
        }
    }
    return false;
}

bool CZemo4ProInstrument::FindDrive(QString& root) {
    return FindVolumeByLabel(GetVolumeLabelPrefix(), root);
}

QString CZemo4ProInstrument::ConnectFailureText() {
    return FormatString(g_strInstr.NoVolumeFoundFmt, GetVolumeLabelPrefix(), g_strInstr.Find);
}

bool CZemo4ProInstrument::CheckConnection() {
    if (!m_attached)
        return false;
    m_attached = PathExists(m_driveRoot);
    return m_attached;
}

bool CZemo4ProInstrument::Connect() {
    m_attached = FindDrive(m_driveRoot);
    if (m_attached)
        m_attached = CheckConnection();
    return m_attached;
}

bool CZemo4ProInstrument::IsRemovableRoot() {
    const auto cached = m_removableCache.find(m_driveRoot);
    if (cached != m_removableCache.end())
        return cached->second;
    // The volume that holds the root: the longest mount point that is a whole-folder prefix.
    const DriveInfo* holder = nullptr;
    std::vector<DriveInfo> drives = DrivesInOrder();
    for (const DriveInfo& drive : drives) {
        const QString mountRoot = RootOfMountPoint(drive.root);
        if (!m_driveRoot.startsWith(mountRoot) && m_driveRoot != drive.root)
            continue;
        if (!holder || drive.root.size() > holder->root.size())
            holder = &drive;
    }
    const bool removable = holder && holder->removable;
    m_removableCache.emplace(m_driveRoot, removable);
    return removable;
}

bool CZemo4ProInstrument::IsConnected() {
    return m_attached && IsRemovableRoot();
}

bool CZemo4ProInstrument::Disconnect() {
    if (!IsConnected() || m_driveRoot.isEmpty() || !PathExists(m_driveRoot))
        return true;
    // The volume of the root, as the removable test found it.
    QString mountPoint;
    for (const DriveInfo& drive : DrivesInOrder()) {
        const QString mountRoot = RootOfMountPoint(drive.root);
        if ((m_driveRoot.startsWith(mountRoot) || m_driveRoot == drive.root) &&
            drive.root.size() > mountPoint.size())
            mountPoint = drive.root;
    }
    QString error;
    if (EjectVolume(mountPoint, error))
        return true;
    InstrumentMessageBox(g_strInstr.SafeRemoveFailed + QStringLiteral("\r\n\r\n") + error, g_strCommon.Error,
                         instrui::kOk | instrui::kIconError);
    return false;
}

bool CZemo4ProInstrument::Find() {
    QString& remembered = GetInstrumentType() == INSTRUMENT_ZEMO3 ? g_pickedZemo3Folder : g_pickedFolder;
    QString folder;
    {
        std::lock_guard<std::mutex> lock(g_pickedLock);
        folder = remembered;
    }
    if (!InstrumentChooseFolder(QString(), folder))
        return false;
    m_attached = true;
    m_driveRoot = RootOfMountPoint(folder);
    if (!CheckConnection())
        return false;
    // A fresh drive stays attached, so routes can be sent to it; the user learns why Receive
    // stays grey.
    if (!HoldsAnalyserFolders())
        InstrumentMessageBox(NothingToReceiveText(), g_strCommon.Info,
                             instrui::kOk | instrui::kIconInformation);
    std::lock_guard<std::mutex> lock(g_pickedLock);
    remembered = folder;
    return true;
}

QString CZemo4ProInstrument::NothingToReceiveText() {
    QString folder = m_driveRoot;
    if (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    return FormatString(g_strInstr.NoAnalyserDataFmt, QDir::toNativeSeparators(folder), GetModelName());
}

bool CZemo4ProInstrument::HoldsAnalyserFolders() const {
    for (const QString& kind :
         {GetRouteFolder(), GetAnalyserFolder(), GetRunupFolder(), GetBalancerFolder(), GetRecorderFolder()})
        if (QFileInfo(m_driveRoot + kind).isDir())
            return true;
    return false;
}

bool CZemo4ProInstrument::AttachToFolder(const QString& folder) {
    m_attached = true;
    m_driveRoot = folder + u'/';
    return CheckConnection();
}

bool CZemo4ProInstrument::BuildRouteProjectPath(const CInstrumentProject* route, QString& path) const {
    if (!m_attached || !route)
        return false;
    path = m_driveRoot + GetRouteFolder() + u'/' + route->GetName();
    return true;
}

bool CZemo4ProInstrument::RouteExistsOnInstrument(CInstrumentRoute* route) {
    QString path;
    if (!BuildRouteProjectPath(route, path))
        return false;
    if (PathExists(path))
        return true;
    // The send writes into the folder of the name made safe and empties it first: measured data
    // of another route may lie there.
    const QString folderName = RouteFolderName(route->GetName());
    return !folderName.isEmpty() && PathExists(m_driveRoot + GetRouteFolder() + u'/' + folderName);
}

QString CZemo4ProInstrument::RouteFolderName(const QString& routeName) {
    QString name = routeName;
    for (QChar& c : name) {
        if (QStringView(u"!$%*/:?\\`~").contains(c))
            c = u' ';
    }
    while (name.endsWith(u' '))
        name.chop(1);
    // These would make the route folder itself, or the drive root, the target that the
    // writer empties.
    if (name.isEmpty() || name == QStringLiteral(".") || name == QStringLiteral(".."))
        return {};
    return name;
}

bool CZemo4ProInstrument::TransferRoute(CInstrumentRoute* route, I_InfoWnd* progress, double fromPercent,
                                        double toPercent) {
    auto* zemoRoute = dynamic_cast<CZemo4InstrumentRoute*>(route);
    if (!zemoRoute) {
        AddMessage(QStringLiteral("route == null"));
        return false;
    }
    if (!zemoRoute->GetRootItem()) {
        AddMessage(QStringLiteral("route ! root (no data cells?)"));
        if (!zemoRoute->ReadTree()) {
            AddMessage(QStringLiteral("route ! readfrom instr"));
            return false;
        }
    }
    if (!CheckConnection()) {
        AddMessage(QStringLiteral("route ! check connection"));
        return false;
    }
    const QString folderName = RouteFolderName(route->GetName());
    if (folderName.isEmpty()) {
        AddMessage(QStringLiteral("route ! bad folder name '%s'"), route->GetName());
        return false;
    }
    const QString routeFolder = m_driveRoot + GetRouteFolder();
    if (!PathExists(routeFolder))
        CreateFolderForEveryone(routeFolder);
    return WriteRouteScript(this, zemoRoute, routeFolder + u'/' + folderName, progress, fromPercent,
                            toPercent) != 0;
}

QString GetInstrumentModelName(CInstrument* instrument) {
    auto* zemo = dynamic_cast<CZemo4ProInstrument*>(instrument);
    return zemo ? zemo->GetModelName() : QString();
}
