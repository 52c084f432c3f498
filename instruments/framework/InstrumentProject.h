#pragma once

#include "core/FormatString.h"
#include "instruments/analysers/TransferMessage.h"
#include "instruments/framework/ProjectContentWindow.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

class CDataCell;
class CInstrument;
class CRoute;
class I_DB_TreeItem;
class I_Db;
class I_InfoWnd;
class I_TreeItem;
class ITreeWindowSink;
class QObject;

// Project kinds.
enum InstrumentProjectType : int {
    PROJECT_ROUTE = 0,
    PROJECT_ANALYSER = 1,
    PROJECT_RUNUP = 2,
    PROJECT_BALANCER = 3,
    PROJECT_RECORDER = 4,
};

// Project states: 1 filled and new, 4 on the instrument without measured data, 5 with it;
// 2 and 3 belong to the concrete instruments.
enum InstrumentProjectStatus : int {
    PROJECT_STATUS_NONE = 0,
    PROJECT_STATUS_NEW = 1,
    PROJECT_STATUS_SENT = 4,
    PROJECT_STATUS_MEASURED = 5,
};

// Result levels of a route's report lines.
enum RouteResultLevel : int32_t { ROUTE_RESULT_OK = 0, ROUTE_RESULT_WARNING = 1, ROUTE_RESULT_ERROR = 2 };

// Longest message or result text kept.
inline constexpr int kInstrumentTextMaxChars = 511;

// The values the route parameters dialog edits, with the meanings of the route's fields.
struct RouteParams {
    int32_t selection = 1;
    int32_t includeAlarmed = 0;
    int32_t referenceKind = 2;
};

// One project of an instrument: a route, an analyser's off-route measurements, a run-up ...
class CInstrumentProject {
public:
    CInstrumentProject(CInstrument* instrument, const QString& name);
    virtual ~CInstrumentProject();
    CInstrumentProject(const CInstrumentProject&) = delete;
    CInstrumentProject& operator=(const CInstrumentProject&) = delete;

    virtual QString GetName() const { return m_name; }
    // Program time; 0 or less means none.
    virtual double GetTime() const { return 0.0; }
    virtual int GetProjectType() const { return PROJECT_ROUTE; }
    virtual int GetStatus() const { return m_status; }
    virtual void SetStatus(int status) { m_status = status; }
    // Makes the content window under the parent unless it exists; true when there is one.
    virtual bool CreateContentWindow(QObject* parent) {
        (void)parent;
        return m_content != nullptr;
    }
    virtual bool HasMeasuredData() const { return false; }

    // Stores the project's content under the target item through its content window, which is
    // made first when needed.
    bool StoreContentToTree(ITreeWindowSink* tree, I_DB_TreeItem* target, QObject* parent);
    // Date and time in the user's pattern, empty without a time.
    QString GetTimeText() const;

    CInstrument* GetInstrument() const { return m_instrument; }
    IProjectContentWindow* GetContentWindow() const { return m_content.get(); }
    void SetName(const QString& name) { m_name = name; }

protected:
    // Asks the factory of the class for the window; false without one.
    bool MakeContentWindow(const QString& projectClass, QObject* parent);

    QString m_name;
    CInstrument* m_instrument; // not owned
    std::unique_ptr<IProjectContentWindow> m_content;
    int m_status = PROJECT_STATUS_NONE;
};

// A route project: measuring work from the database tree to the instrument and the data back.
// The cells of the items and all below them, each once, in the order first met; null items are
// passed over.
std::vector<CDataCell*> CollectDistinctCells(const std::vector<I_DB_TreeItem*>& items);

// Commits the database's open transaction. When that fails, what is left of the transaction is
// rolled back and failure says why (CommitFailureText).
bool CommitStoredWork(I_Db* db, QString& failure);
// Why the database's last commit failed: "cannot save: disk full" when the disk had no room.
QString CommitFailureText(I_Db* db);

class CInstrumentRoute : public CInstrumentProject {
public:
    using CInstrumentProject::CInstrumentProject;

    virtual void ClearResults() { m_results.clear(); }
    // Stores the measured data into the cells; every database written joins the set.
    virtual bool StoreToTree(I_InfoWnd* progress, double fromPercent, double toPercent, std::set<I_Db*>& written,
                             IProjectContentWindow* shown) {
        (void)progress;
        (void)fromPercent;
        (void)toPercent;
        (void)written;
        (void)shown;
        return false;
    }
    virtual void OnCellsAdded() {}
    // The cells at or below the dragged items, in drag order, each once.
    virtual void AddTreeItems(const std::vector<I_DB_TreeItem*>& items);
    virtual void AddRoute(CRoute* route);
    virtual bool ConfirmSend() { return true; }
    // Adds the cell in the instrument's own form; routeItem is the item made for it.
    virtual bool AddCell(CDataCell* cell, I_TreeItem*& routeItem, CRoute* route) {
        (void)cell;
        (void)routeItem;
        (void)route;
        return false;
    }
    // The selection rules, then AddCell for the cells that pass.
    virtual bool CheckAndAddCell(CDataCell* cell, I_TreeItem*& routeItem, CRoute* route);

    template <typename... Args> void AddResultOk(CDataCell* cell, const QString& format, const Args&... args) {
        AddResult(ROUTE_RESULT_OK, cell, FormatString(format, args...));
    }
    template <typename... Args> void AddResultWarning(CDataCell* cell, const QString& format, const Args&... args) {
        AddResult(ROUTE_RESULT_WARNING, cell, FormatString(format, args...));
    }
    template <typename... Args> void AddResultError(CDataCell* cell, const QString& format, const Args&... args) {
        AddResult(ROUTE_RESULT_ERROR, cell, FormatString(format, args...));
    }
    // Copies of this route's results, in order, in front of the list's.
    bool PrependResultsTo(TransferMessageList& list) const;
    int CountResultsAtLeast(int32_t level) const;
    const TransferMessageList& GetResults() const { return m_results; }

    bool overwriteConfirmed = false;
    // 1 every cell, 2 only those whose route interval has expired.
    int32_t selection = 1;
    // With selection 2, also cells in alarm.
    bool includeAlarmed = false;
    // 0 the instrument takes none, 1 none, 2 the last reading, 3 the cell's reference value.
    int32_t referenceKind = 2;

protected:
    void AddResult(int32_t level, CDataCell* cell, const QString& text);

    TransferMessageList m_results;
};
