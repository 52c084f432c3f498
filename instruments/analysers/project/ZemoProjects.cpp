/*
 * Finds the projects on an analyser's drive, works out their state and builds their item trees.
 * ReadAllProjects goes through the five kind folders and creates the projects with a status but no
 * tree; the tree is read when the content window is created. The template holds the steps for
 * script-based projects, and the derived classes supply the folder and, where the layout differs,
 * their own ReadStatus or ReadTree. Path lookups depend on an attached instrument, and most of
 * them set status 3 when there is none.
 */
#include "instruments/analysers/project/ZemoProjects.h"

#include "analyser/project/BalancingRecords.h"
#include "analyser/project/ProjectAnalyser.h"
#include "core/FileUtils.h"
#include "core/FormatString.h"
#include "core/JsonUtils.h"
#include "core/ProgramTime.h"
#include "core/k220/Stream.h"
#include "core/texts/StrInstr.h"
#include "platform/CodePage.h"
#include "platform/WinTime.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <thread>

namespace {

bool Holds(const std::vector<QString>& names, const QString& name) {
    // The comparison is case-sensitive, so "Script" does not count as "script".
    return std::find(names.begin(), names.end(), name) != names.end();
}

uint64_t Ticks(const FILETIME& ft) {
    return (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

bool YearInRange(uint64_t ticks) {
    SYSTEMTIME st;
    FileTimeToSystemTimeValue(ticks, st);
    // Rejects times that cannot be a measurement date: zero ticks, for example, are the year 1601.
    // The callers then use another source or no date.
    return st.wYear >= 2011 && st.wYear <= 2039;
}

// A UTC time of the years the analysers write, as local time; 0 otherwise.
uint64_t LocalDateOf(const FILETIME& utc) {
    if (!YearInRange(Ticks(utc)))
        return 0;
    FILETIME local;
    return platform::FileTimeToLocalFileTime(utc, local) ? Ticks(local) : 0;
}

// "INFO", version 1, then the information record.
bool ReadInfoFile(const QString& path, k220::ProjectInfoRecord& info) {
    k220::StreamFile file;
    if (!file.OpenRead(path))
        return false;
    char magic[4] = {};
    uint32_t version = 0;
    // The && chain keeps the reading order, as each read moves the stream on: four bytes of mark,
    // four of version, then the record. A short file or another version stops it before the record
    // is read.
    return file.Read(magic, 4) && std::equal(magic, magic + 4, "INFO") && file.Read(&version, 4) && version == 1 &&
           k220::ReadProjectInfo(info, file);
}

} // namespace

template <class Base> double CZemo4InstrumentTreeProject<Base>::GetTime() const {
    // No date stays 0, not the first day of the file-time epoch.
    return Base::GetStatus() == 5 && m_date != 0 ? FileTimeToMs(m_date) : 0.0;
}

// On failure path is left unchanged and the project falls to status 3; PathInKind builds its path
// without that side effect.
template <class Base> bool CZemo4InstrumentTreeProject<Base>::GetKindFolder(QString& path) {
    if (!m_zemo || !m_zemo->IsAttached()) {
        Base::SetStatus(3);
        return false;
    }
    path = m_zemo->GetDriveRoot() + KindFolderName();
    return true;
}

template <class Base> bool CZemo4InstrumentTreeProject<Base>::PathInKind(QString& path) const {
    if (!m_zemo || !m_zemo->IsAttached())
        return false;
    // The same path as FolderOfKind gives, but const: a missing drive leaves the status as it was.
    path = m_zemo->GetDriveRoot() + KindFolderName() + u'/' + Base::GetName();
    return true;
}

template <class Base> bool CZemo4InstrumentTreeProject<Base>::FolderOfKind(QString& path) {
    QString kind;
    if (!GetKindFolder(kind))
        return false;
    path = kind + u'/' + Base::GetName();
    return true;
}

// Starts from status 3, so the early false returns leave the project marked as unreadable. Status
// 4 stands for a script without info or without data. A finished project gets 5, or 2 while
// script.zemo4 is in the folder. With script and info but neither data files nor record folders
// the result is 4; one file in Data makes it 5.
template <class Base> bool CZemo4InstrumentTreeProject<Base>::ReadStatus() {
    m_hasMeasuredData = false;
    Base::SetStatus(3);
    QString folder;
    if (!GetProjectFolder(folder))
        return false;
    std::vector<QString> files;
    if (!ListFilesInFolder(folder, QStringLiteral("*.*"), files))
        return false;
    const int finished = FileExists(folder + QStringLiteral("/script.zemo4")) ? 2 : 5;
    // Without a script the project counts as finished, but m_hasMeasuredData stays false.
    if (!Holds(files, QStringLiteral("script"))) {
        Base::SetStatus(finished);
        return true;
    }
    if (!Holds(files, QStringLiteral("info"))) {
        Base::SetStatus(4);
        return true;
    }
    const QString infoPath = folder + QStringLiteral("/info");
    k220::ProjectInfoRecord info;
    if (!ReadInfoFile(infoPath, info))
        return false;
    FILETIME written;
    m_date = 0;
    // The write time of the info file comes first and is converted from UTC. The time inside the
    // record is the fallback when the file time is outside the accepted years, and is taken as it
    // is.
    if (GetFileLastWriteTime(infoPath, written) && YearInRange(Ticks(written)))
        m_date = LocalDateOf(written);
    else if (YearInRange(info.time))
        m_date = info.time;
    std::vector<QString> data;
    std::vector<QString> records;
    // The analyser writes "Data"; copies made on other systems may give "data".
    if (!ListFilesInFolder(folder + QStringLiteral("/Data"), QStringLiteral("*.*"), data))
        ListFilesInFolder(folder + QStringLiteral("/data"), QStringLiteral("*.*"), data);
    // Recordings lie in sub-folders here, so a project can have data although its Data folder is
    // empty.
    ListSubfolders(folder + QStringLiteral("/records"), records);
    if (data.empty() && records.empty()) {
        Base::SetStatus(4);
        return true;
    }
    m_hasMeasuredData = true;
    Base::SetStatus(finished);
    return true;
}

// Walks the tree breadth first, so a parent stands before its children: root 0 with children 1 and
// 2, and 3 below 1, gives 0, 1, 2, 3. The tree readers need this order to find a parent's item
// already made. The pointers still belong to the project.
std::vector<k220::MeasSetup*> CollectProjectItems(const k220::ProjectAnalyser& project) {
    std::vector<k220::MeasSetup*> items;
    std::deque<k220::MeasSetup*> queue;
    if (k220::MeasSetup* root = project.GetRoot())
        queue.push_back(root);
    while (!queue.empty()) {
        k220::MeasSetup* record = queue.front();
        queue.pop_front();
        items.push_back(record);
        for (k220::MeasSetup* child : project.GetChildren(record->number))
            queue.push_back(child);
    }
    return items;
}

template <class Base> bool CZemo4InstrumentTreeProject<Base>::CreateContentWindow(QObject* parent) {
    // A second call keeps the window and its rows; the tree is not read again.
    if (Base::m_content)
        return true;
    if (!Base::MakeContentWindow(QString::fromLatin1(kZemoContentWindowClass), parent))
        return false;
    const int state = Base::GetStatus();
    // In these two states there is no tree to read from the drive. If the reading fails, the
    // window still opens, without rows.
    if (state != PROJECT_STATUS_NEW && state != 3)
        ReadTree();
    if (m_root) {
        Base::m_content->AddTopRow(m_root.get());
        m_root->SetAuxIntB(1);
        for (uint64_t i = 0; i < m_root->GetChildCount(); ++i)
            Base::m_content->AddItemSubtree(m_root->GetChild(i));
    }
    return true;
}

// The reading for script-based projects; the run-up, balancing and recorder classes have their
// own.
template <class Base> bool CZemo4InstrumentTreeProject<Base>::ReadTree() {
    return ReadAnalyserTree();
}

template <class Base> bool CZemo4InstrumentTreeProject<Base>::ReadAnalyserTree() {
    m_errorText = QStringLiteral("noerr");
    QString kindFolder;
    if (!GetKindFolder(kindFolder)) {
        m_errorText = FormatString(QStringLiteral("err-gps : '%s'"), kindFolder);
        Base::SetStatus(3);
        return false;
    }
    QString folder;
    if (!GetProjectFolder(folder)) {
        m_errorText = FormatString(QStringLiteral("err-gp : '%s'"), folder);
        return false;
    }
    // Cleared only after both folders were found, so a lookup that fails above leaves the old tree
    // in place. The failures below leave the project without one.
    ClearTree();
    const QString errorFile = folder + QStringLiteral("/script.error");
    if (FileExists(errorFile)) {
        m_errorText = FormatString(QStringLiteral("err-script : '%s'"), errorFile);
        Base::SetStatus(3);
        return false;
    }
    // Set before the project is opened, because the error branch uses status 2 to tell a project
    // that is not exported yet from a broken one, which gets 3.
    if (FileExists(folder + QStringLiteral("/script.zemo4")))
        Base::SetStatus(2);
    // The items take the nodes; "scriptex" is read below, once.
    k220::ProjectAnalyser project;
    const int32_t code = project.Open(kindFolder, Base::GetName(), false, false);
    if (code != 0) {
        if (Base::GetStatus() == 2) {
            m_errorText = QStringLiteral("Not exported");
        } else {
            m_errorText =
                FormatString(QStringLiteral("err-open : %d - '%s-%s'"), code, kindFolder, Base::GetName());
            Base::SetStatus(3);
        }
        return false;
    }
    m_nextItemId = 0;
    std::map<uint32_t, CZemo4RouteItem*> byId;
    const std::vector<k220::MeasSetup*> records = CollectProjectItems(project);
    // A damaged tree can list a node twice: then every item copies its node, as no node may go
    // before the walk ends.
    std::vector<const k220::MeasSetup*> sorted(records.begin(), records.end());
    // Sorting the pointers brings equal ones side by side, where adjacent_find sees them. The
    // records vector keeps the walk order for the loop below.
    std::sort(sorted.begin(), sorted.end());
    const bool takeNodes = std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end();
    for (size_t i = 0; i < records.size() && records[i]; ++i) {
        // Both numbers are read before the node is released, since its parts move into the item
        // and it is freed at the end of the pass.
        const uint32_t number = records[i]->number;
        const uint32_t parentNumber = records[i]->parentNumber;
        m_nextItemId = std::max(m_nextItemId, static_cast<int32_t>(number));
        // The map is empty for the first record, which therefore becomes the root even if its
        // parent number equals its own number. Later records find their parent here because of the
        // breadth-first order.
        const auto parentAt = byId.find(parentNumber);
        CZemo4RouteItem* parent = parentAt == byId.end() ? nullptr : parentAt->second;
        // The project is closed after this: the item takes its node's parts, and the node's
        // memory goes back at once for the items still to come.
        std::unique_ptr<k220::MeasSetup> node = takeNodes ? project.ReleaseNode(records[i]) : nullptr;
        // If no node was released, the item gets a copy and the project keeps its node until
        // Close.
        auto* item = new CZemo4RouteItem(node ? std::move(*node) : k220::MeasSetup(*records[i]), parent, this,
                                         ZEMO_ITEM_READ);
        // A root without a readable name shows the project's name, shortened to what the record's
        // field holds.
        if (i == 0 && item->GetName().isEmpty())
            item->SetName(Base::GetName());
        if (parent)
            parent->AddChild(item, false);
        else
            m_root.reset(item);
        byId[number] = item;
    }
    project.Close();
    // Both spellings of the folder are tried, the second only when the first gives no files.
    CollectFileNames(folder + QStringLiteral("/data"), QStringLiteral("*.bin"), m_dataFiles);
    if (m_dataFiles.empty())
        CollectFileNames(folder + QStringLiteral("/Data"), QStringLiteral("*.bin"), m_dataFiles);
    // Now one above the highest number in the tree: with records 0 to 7 the next item id is 8.
    ++m_nextItemId;
    const QString extras = folder + QStringLiteral("/scriptex");
    // The extra script is optional: neither a missing nor an unreadable one makes the tree reading
    // fail.
    if (FileExists(extras))
        ReadJsonFile(extras, m_scriptEx);
    return true;
}

// Builds a tree of two levels for projects without a script: a root with the kind's name and one
// child with the project's name. As a member template it is not covered by the class
// instantiations below, so it can be used only from this file.
template <class Base>
template <class Item>
bool CZemo4InstrumentTreeProject<Base>::ReadSingleItemTree(const QString& rootName, int32_t childRole) {
    ClearTree();
    QString path;
    if (!GetProjectFolder(path))
        return false;
    auto root = std::make_unique<Item>(rootName, nullptr, this, ZEMO_ITEM_ROOT);
    // The child has no setup record from the drive, so its place is decided by the sort id alone.
    root->AddChild(new Item(Base::GetName(), root.get(), this, childRole), true);
    root->SetAuxIntB(1);
    m_root = std::move(root);
    return true;
}

// The template's members are defined in this file, so they exist for other files only with these
// two bases. A further base needs its own line here.
template class CZemo4InstrumentTreeProject<CInstrumentRoute>;
template class CZemo4InstrumentTreeProject<CInstrumentProject>;

CZemo4InstrumentRoute::CZemo4InstrumentRoute(CZemo4ProInstrument* instrument, const QString& name, bool readStatus)
    : CZemo4InstrumentTreeProject(instrument, name) {
    // A virtual call made in a constructor does not reach overrides of derived classes. A derived
    // class with its own folder or status rules must call ReadStatus after construction.
    if (readStatus)
        ReadStatus();
}

bool CZemo4InstrumentRoute::GetProjectFolder(QString& path) {
    // The instrument builds the path of a route, instead of the kind folder and project name used
    // elsewhere; without a path the status falls to 3.
    if (m_zemo && m_zemo->BuildRouteProjectPath(this, path))
        return true;
    SetStatus(3);
    return false;
}

QString CZemo4InstrumentRoute::KindFolderName() const {
    // m_zemo is used unchecked here and in the other KindFolderName methods: GetKindFolder and
    // PathInKind test it first, and a new caller must do the same.
    return m_zemo->GetRouteFolder();
}

QString CZemo4InstrumentOffRoute::KindFolderName() const {
    return m_zemo->GetAnalyserFolder();
}

QString CZemo4InstrumentRunup::KindFolderName() const {
    return m_zemo->GetRunupFolder();
}

// A run-up project is either one script project or a folder of sub-projects. With a script, a
// missing info gives 4 and a readable one 5. Without a script, at least one sub-folder is needed
// for 5, and none gives 4. An unreadable folder or info keeps the 3 set at the start.
bool CZemo4InstrumentRunup::ReadStatus() {
    m_hasMeasuredData = false;
    SetStatus(3);
    QString folder;
    if (!GetProjectFolder(folder))
        return false;
    std::vector<QString> files;
    if (!ListFilesInFolder(folder, QStringLiteral("*.*"), files))
        return false;
    m_date = 0;
    if (Holds(files, QStringLiteral("script"))) {
        if (!Holds(files, QStringLiteral("info"))) {
            SetStatus(4);
            return true;
        }
        k220::ProjectInfoRecord info;
        if (!ReadInfoFile(folder + QStringLiteral("/info"), info))
            return false;
        // A time outside the accepted years becomes 0, which GetTime reports as no date.
        m_date = YearInRange(info.time) ? info.time : 0;
        SetStatus(5);
        return true;
    }
    std::vector<QString> subfolders;
    ListSubfolders(folder, subfolders);
    if (subfolders.empty()) {
        SetStatus(4);
        return true;
    }
    FILETIME written;
    // Sub-projects have no common info file, so the folder's own write time serves as the date.
    if (GetFileLastWriteTime(folder, written))
        m_date = LocalDateOf(written);
    SetStatus(5);
    return true;
}

bool CZemo4InstrumentRunup::ReadTree() {
    ClearTree();
    QString kindFolder;
    if (!GetKindFolder(kindFolder)) {
        SetStatus(3);
        return false;
    }
    QString folder;
    if (!GetProjectFolder(folder))
        return false;
    std::vector<QString> subfolders;
    if (!ListSubfolders(folder, subfolders))
        return false;
    // No record on the drive stands for the whole run-up, so the root is made here. It gets number
    // 0, the parent number under which the sub-projects' top records are looked up.
    k220::MeasSetup rootRecord;
    k220::InitMeasSetup(rootRecord);
    rootRecord.recordSize = 3896;
    rootRecord.codePage = platform::GetAnsiCodePage();
    const QByteArray name = EncodeCutToBytes(rootRecord.codePage, GetName(), k220::MeasSetupNameSize - 1);
    std::copy(name.begin(), name.end(), rootRecord.name);
    rootRecord.number = 0;
    auto root = std::make_unique<CZemo4RunupItem>(rootRecord, nullptr, this, QString(), rootRecord);
    for (const QString& sub : subfolders) {
        // Holds recordings, not a sub-project.
        if (sub == QStringLiteral("records"))
            continue;
        k220::ProjectAnalyser project;
        // A sub-project that cannot be opened is left out, and the others are still shown.
        if (project.Open(folder, sub, false) != 0)
            continue;
        // A new map for each sub-project, because record numbers can repeat between them. It
        // starts with 0 leading to the common root. If the sub-project's first record is itself
        // number 0, it is hung below that root and then replaces the entry, so its children go
        // under it and not beside it.
        std::map<uint32_t, CZemo4RouteItem*> byId{{0u, root.get()}};
        const std::vector<k220::MeasSetup*> records = CollectProjectItems(project);
        for (size_t i = 0; i < records.size() && records[i]; ++i) {
            const k220::MeasSetup& record = *records[i];
            const auto parentAt = byId.find(record.parentNumber);
            // A record whose parent is unknown goes to the common root, so it is not lost.
            CZemo4RouteItem* parent = parentAt == byId.end() ? root.get() : parentAt->second;
            // The item copies the record twice, as its own and as its data record. The nodes stay
            // with the project, which may therefore be closed after the loop.
            auto* item = new CZemo4RunupItem(record, parent, this, sub, record);
            if (i == 0 && item->GetName().isEmpty())
                item->SetName(sub);
            parent->AddChild(item, false);
            byId[record.number] = item;
        }
        project.Close();
    }
    // Assigned last, so m_root never points to a half-built tree.
    m_root = std::move(root);
    return true;
}

bool CZemo4InstrumentBalancing::ReadTree() {
    return ReadSingleItemTree<CZemo4BalItem>(g_strInstr.Balancer, ZEMO_ITEM_BALANCING);
}

bool CZemo4InstrumentRecord::ReadTree() {
    return ReadSingleItemTree<CZemo4RecordItem>(g_strInstr.Recorder, ZEMO_ITEM_RECORDING);
}

QString CZemo4InstrumentBalancing::KindFolderName() const {
    return m_zemo->GetBalancerFolder();
}

QString CZemo4InstrumentRecord::KindFolderName() const {
    return m_zemo->GetRecorderFolder();
}

// These two keep their state without a drive.
bool CZemo4InstrumentBalancing::GetProjectFolder(QString& path) {
    return PathInKind(path);
}

bool CZemo4InstrumentRecord::GetProjectFolder(QString& path) {
    return PathInKind(path);
}

namespace {

// One phase of the drive reading: its text, then one step per project.
template <class Make>
void ReadKind(CZemo4ProInstrument* instrument, const std::vector<QString>& names, const QString& text, bool withName,
              Make make) {
    instrument->SetInfoText(text);
    const int count = static_cast<int>(names.size());
    // The counter runs over the names, not the projects: when make returns null for the second of
    // three names, the text goes from 1/3 to 3/3.
    for (int i = 0; i < count; ++i) {
        std::unique_ptr<CInstrumentProject> project = make(names[i]);
        if (!project)
            continue;
        instrument->GetProjects()->push_back(std::move(project));
        if (withName)
            instrument->SetInfoTextF(QStringLiteral("%s - %d/%d - %s"), text, i + 1, count, names[i]);
        else
            instrument->SetInfoTextF(QStringLiteral("%s - %d/%d"), text, i + 1, count);
    }
}

void NextPhase(CZemo4ProInstrument* instrument, double percent) {
    instrument->SetProgress(percent);
    // Blocks the calling thread; the five calls add at least half a second to one reading of a
    // drive.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

} // namespace

// Appends to the instrument's project list without emptying it, so a caller that reads the drive
// again must clear the list first, or the projects appear twice. The phases run in a fixed order
// and share one names vector.
void ReadAllProjects(CZemo4ProInstrument* instrument) {
    if (!instrument)
        return;
    const QString root = instrument->GetDriveRoot();
    std::vector<QString> names;
    ListSubfolders(root + instrument->GetRouteFolder(), names);
    // The constructor's last argument makes it read the status itself; the next two kinds do this
    // in a separate call.
    ReadKind(instrument, names, g_strInstr.Route, false, [&](const QString& name) {
        return std::make_unique<CZemo4InstrumentRoute>(instrument, name, true);
    });
    NextPhase(instrument, 20);
    // Emptied before each listing, so a missing folder cannot bring up the names of the previous
    // kind again.
    names.clear();
    ListSubfolders(root + instrument->GetAnalyserFolder(), names);
    ReadKind(instrument, names, g_strInstr.OffRoute, true, [&](const QString& name) {
        auto project = std::make_unique<CZemo4InstrumentOffRoute>(instrument, name);
        project->ReadStatus();
        return project;
    });
    NextPhase(instrument, 40);
    names.clear();
    ListSubfolders(root + instrument->GetRunupFolder(), names);
    ReadKind(instrument, names, g_strInstr.Runup, true, [&](const QString& name) {
        auto project = std::make_unique<CZemo4InstrumentRunup>(instrument, name);
        project->ReadStatus();
        return project;
    });
    NextPhase(instrument, 60);
    names.clear();
    // Files only: the search also matches the sub-folders.
    const QString balancer = root + instrument->GetBalancerFolder();
    ListFilesInFolder(balancer, QStringLiteral("*.*"), names);
    // A balancing project is a single file, while the other kinds are folders.
    names.erase(std::remove_if(names.begin(), names.end(),
                               [&](const QString& name) { return !FileExists(balancer + u'/' + name); }),
                names.end());
    ReadKind(instrument, names, g_strInstr.Balancer, true, [&](const QString& name) {
        auto project = std::make_unique<CZemo4InstrumentBalancing>(instrument, name);
        // Status 5 is set without opening the file, as there is no script or info to judge it by.
        project->SetStatus(5);
        return project;
    });
    NextPhase(instrument, 80);
    names.clear();
    const QString recorder = root + instrument->GetRecorderFolder();
    ListSubfolders(recorder, names);
    ReadKind(instrument, names, g_strInstr.Recorder, true, [&](const QString& name) {
        std::unique_ptr<CZemo4InstrumentRecord> project;
        // A recording with an error file beside it is left out of the list: the null returned here
        // makes ReadKind skip the name.
        if (!FileExists(recorder + u'/' + name + QStringLiteral("/error.zemo4"))) {
            project = std::make_unique<CZemo4InstrumentRecord>(instrument, name);
            project->SetStatus(5);
        }
        return project;
    });
    NextPhase(instrument, 100);
}
