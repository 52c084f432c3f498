#pragma once

#include "instruments/analysers/project/ZemoItems.h"
#include "instruments/analysers/zemo/Zemo4ProInstrument.h"
#include "instruments/framework/InstrumentProject.h"

#include <json/json.h>

#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

// What every project of an analyser drive answers besides the base.
class IZemo4Project {
public:
    virtual ~IZemo4Project() = default;
    // The project's folder (a balancing project: its file); false without a drive.
    virtual bool GetProjectFolder(QString& path) = 0;
    // The "scriptex" document as last read; null until one is read. Valid until the next tree read.
    virtual const Json::Value& GetScriptEx() const = 0;
    // The name is among the data files listed by the last tree read.
    virtual bool HasDataFileName(const QString& name) const = 0;
};

namespace k220 {
class ProjectAnalyser;
}
class CBranch;
class CDataCell;
class CRoute;
class I_DB_TreeItem;
class I_Db;
class I_InfoWnd;
class ITreeWindowSink;

// The content windows' class of every analyser project.
inline constexpr char kZemoContentWindowClass[] = "Zemo4ProRouteTree";

// A database item's key in a route: the name hash of its database and its id there, as a
// route holds cells of several databases whose ids repeat.
using ZemoRouteKey = std::pair<uint32_t, int32_t>;

// The records of an opened analyser project, breadth-first from its root.
std::vector<k220::MeasSetup*> CollectProjectItems(const k220::ProjectAnalyser& project);

// The projects of one kind folder of the drive, over the route or the plain project base.
template <class Base> class CZemo4InstrumentTreeProject : public Base, public IZemo4Project {
public:
    CZemo4InstrumentTreeProject(CZemo4ProInstrument* instrument, const QString& name)
        : Base(instrument, name), m_zemo(instrument) {
        Base::SetStatus(PROJECT_STATUS_NEW);
    }

    // The date in program time, only in state 5.
    double GetTime() const override;
    bool HasMeasuredData() const override { return m_hasMeasuredData; }
    // The drive root joined with the kind folder; without a drive false and state 3.
    virtual bool GetKindFolder(QString& path);
    // State, date and the measured-data flag from what the folder holds.
    virtual bool ReadStatus();
    // The date as the analyser's FILETIME, 0 when there is none.
    uint64_t GetDateFileTime() const { return m_date; }
    // Makes the content window once and shows the tree in it, read from the drive unless
    // the project is new or in error; false when no window could be made.
    bool CreateContentWindow(QObject* parent) override;
    // Rebuilds the item tree from the drive; the reason of a failure is the error text.
    virtual bool ReadTree();
    virtual void ClearTree() { m_root.reset(); }
    const Json::Value& GetScriptEx() const override { return m_scriptEx; }
    bool HasDataFileName(const QString& name) const override { return m_dataFiles.count(name) != 0; }
    CZemo4RouteItem* GetRootItem() const { return m_root.get(); }
    void SetRootItem(std::unique_ptr<CZemo4RouteItem> root) { m_root = std::move(root); }
    int32_t GetNextItemId() const { return m_nextItemId; }
    const QString& GetErrorText() const { return m_errorText; }

    // Names of the analyser's own vocabulary.
    int GetKind() const { return this->GetProjectType(); }
    int GetState() const { return Base::GetStatus(); }
    void SetState(int state) { Base::SetStatus(state); }
    double GetDate() const { return GetTime(); }

protected:
    virtual QString KindFolderName() const = 0;
    // Shared by the folder kinds: the kind folder, "/", the name.
    bool FolderOfKind(QString& path);
    // The same without touching the state.
    bool PathInKind(QString& path) const;

    // Root and record items of an analyser project folder, for the route and off-route kinds.
    bool ReadAnalyserTree();
    // The fixed tree of a balancing file or a recording: the kind's root and the project.
    template <class Item> bool ReadSingleItemTree(const QString& rootName, int32_t childRole);

    CZemo4ProInstrument* m_zemo;
    std::set<QString> m_dataFiles;
    std::unique_ptr<CZemo4RouteItem> m_root;
    int32_t m_nextItemId = 0;
    bool m_hasMeasuredData = false;
    uint64_t m_date = 0;
    Json::Value m_scriptEx;
    QString m_errorText;
};

class CZemo4InstrumentRoute : public CZemo4InstrumentTreeProject<CInstrumentRoute> {
public:
    // With readStatus the folder's state is read at once.
    CZemo4InstrumentRoute(CZemo4ProInstrument* instrument, const QString& name, bool readStatus);
    int GetProjectType() const override { return PROJECT_ROUTE; }
    bool GetProjectFolder(QString& path) override;
    // Also forgets the items the builder made.
    void ClearTree() override;
    // The items read are entered in the builder's look-ups, so that cells added later join
    // their machines and points.
    bool ReadTree() override;
    // Makes the items still missing from the root down to the cell; routeItem is the
    // measurement made for it. With an ordering of mode 1 the machines follow it.
    bool AddCell(CDataCell* cell, I_TreeItem*& routeItem, CRoute* route) override;
    bool AddCellToRoute(CDataCell* cell, I_TreeItem*& routeItem, CRoute* route) {
        return AddCell(cell, routeItem, route);
    }
    // Takes the item and its subtree out of the route and out of the indexes, and deletes it
    // (a root only loses its children); 1.
    int RemoveItem(CZemo4RouteItem* item);
    // The route items by database and id: machines and points, and measurements.
    const std::map<ZemoRouteKey, CZemo4RouteItem*>& GetBranchIndex() const { return m_items; }
    const std::map<ZemoRouteKey, CZemo4RouteItem*>& GetMeasurementIndex() const { return m_measurements; }
    // The key of a database tree item.
    static ZemoRouteKey KeyOf(const I_DB_TreeItem* item);

    // --- Reading the walked route back (transfer/RouteReading.cpp) ---
    // Copies every measured item into the cell it was made from, imports the notices, evaluates
    // the cells found and commits; the databases touched join the set. With the setting to store
    // just the selection, shown's selected items narrow the items read. Non-zero when at least
    // one transfer succeeded and every commit took; a failed commit stops the read. The report
    // lists what went wrong.
    int ReadMeasuredRoute(I_InfoWnd* progress, double from, double to, std::set<I_Db*>& touched,
                          IProjectContentWindow* shown);
    bool StoreToTree(I_InfoWnd* progress, double fromPercent, double toPercent, std::set<I_Db*>& written,
                     IProjectContentWindow* shown) override {
        return ReadMeasuredRoute(progress, fromPercent, toPercent, written, shown) != 0;
    }
    // The notices files of the route's machines and points into their database items' notes.
    void ImportNotices();
    // --- End of reading the walked route ---

protected:
    QString KindFolderName() const override;

private:
    CZemo4RouteItem* MakeRoot(CDataCell* cell);
    CZemo4RouteItem* MakeMachine(CDataCell* cell, CBranch* machine, CRoute* ordering);
    // The point, group or process item of the cell; null when the cell is refused.
    CZemo4RouteItem* PointItemOf(CDataCell* cell, CBranch* machine, CBranch* point, CZemo4RouteItem* machineItem);
    // The bump-test record of a new point or group item; false when the instrument has none.
    bool SetBumpTest(CDataCell* cell, CBranch* point, k220::MeasSetupSection1& setup);
    void UpdatePointSetup(CDataCell* cell, CBranch* machine, CBranch* point, CZemo4RouteItem* item);
    void SetLimits(CDataCell* cell, CBranch* machine, ZemoRouteLimits& limits);
    k220::MeasSetup NewSetup(uint32_t kind, uint32_t parent, CDataCell* cell);
    void Show(CZemo4RouteItem* item);
    // Enters the item and its subtree in the look-ups.
    void IndexItems(CZemo4RouteItem* item);

    // Machines and points by tree id (the root by its route id), measurements by cell id, each
    // with its database; point groups by their machine's item and the group's name.
    std::map<ZemoRouteKey, CZemo4RouteItem*> m_items;
    std::map<ZemoRouteKey, CZemo4RouteItem*> m_measurements;
    std::map<std::pair<const CZemo4RouteItem*, QString>, CZemo4RouteItem*> m_groups;
    std::vector<SeverityRec> m_levels;
};

class CZemo4InstrumentOffRoute : public CZemo4InstrumentTreeProject<CInstrumentProject> {
public:
    using CZemo4InstrumentTreeProject::CZemo4InstrumentTreeProject;
    int GetProjectType() const override { return PROJECT_ANALYSER; }
    bool GetProjectFolder(QString& path) override { return FolderOfKind(path); }

protected:
    QString KindFolderName() const override;
};

class CZemo4InstrumentRunup : public CZemo4InstrumentTreeProject<CInstrumentProject> {
public:
    using CZemo4InstrumentTreeProject::CZemo4InstrumentTreeProject;
    int GetProjectType() const override { return PROJECT_RUNUP; }
    bool GetProjectFolder(QString& path) override { return FolderOfKind(path); }
    // The run-up variant: never state 2, never the measured-data flag.
    bool ReadStatus() override;
    // A root of the project's name over the records of every sub-project.
    bool ReadTree() override;

protected:
    QString KindFolderName() const override;
};

// One file of the balancer folder; a recording is a folder of the recorder folder. Both are
// always measured; a missing drive leaves their state alone.
class CZemo4InstrumentBalancing : public CZemo4InstrumentTreeProject<CInstrumentProject> {
public:
    using CZemo4InstrumentTreeProject::CZemo4InstrumentTreeProject;
    int GetProjectType() const override { return PROJECT_BALANCER; }
    bool HasMeasuredData() const override { return true; }
    bool GetProjectFolder(QString& path) override;
    bool ReadTree() override;

    // A new balancing cell of the project's name below the parent, shown in the tree window,
    // holding the balancing file; a failure is shown in a box and leaves the empty cell
    // (transfer/ZemoTransfers.cpp).
    bool CreateBalancingCell(ITreeWindowSink* tree, I_DB_TreeItem* parent);

protected:
    QString KindFolderName() const override;
};

class CZemo4InstrumentRecord : public CZemo4InstrumentTreeProject<CInstrumentProject> {
public:
    using CZemo4InstrumentTreeProject::CZemo4InstrumentTreeProject;
    int GetProjectType() const override { return PROJECT_RECORDER; }
    bool HasMeasuredData() const override { return true; }
    bool GetProjectFolder(QString& path) override;
    bool ReadTree() override;

    // The project as a new recording of the cell (transfer/ZemoTransfers.cpp); 0 without cell
    // or tree window.
    int TransferToCell(ITreeWindowSink* tree, CDataCell* cell, I_InfoWnd* progress, double from, double to);
    // A new record cell of the project's name below the parent, shown in the tree window, with
    // the project as its recording; a single recording's header sets the cell's channels,
    // setting word and duration. The cell stays when the store fails.
    int CreateRecordCell(ITreeWindowSink* tree, I_DB_TreeItem* parent, I_InfoWnd* progress, double from, double to);

protected:
    QString KindFolderName() const override;
};

// Appends one project per project folder or file of the drive to the instrument's list.
void ReadAllProjects(CZemo4ProInstrument* instrument);
