#pragma once

#include "controls/DragDrop.h"
#include "database/Progress.h"
#include "instruments/framework/Instrument.h"
#include "platform/ui/Wnd.h"

#include <QAbstractTableModel>
#include <QPixmap>
#include <QPoint>
#include <QStyledItemDelegate>
#include <QTableView>

#include <array>
#include <set>
#include <vector>

class CProjectsWnd;
class CDataCell;
class I_Db;
class IProjectContentWindow;

// The rows of the list: the instrument's projects, in its list's order.
class CProjectListModel : public QAbstractTableModel {
public:
    explicit CProjectListModel(CInstrument* instrument, QObject* parent = nullptr)
        : QAbstractTableModel(parent), m_instrument(instrument) {}

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    CInstrumentProject* ProjectAt(int row) const;
    // Takes the rows from the instrument's list again.
    void Reset();
    // No rows, whatever the list holds.
    void Clear();

private:
    CInstrument* m_instrument; // not owned
    // The rows shown, taken at the last reset, so that an edit of the instrument's list shows
    // only after the next refill.
    std::vector<CInstrumentProject*> m_rows;
};

// Paints a row as the list draws it: the background by selection and row parity, the name,
// the type text, the status icon centred in its cell and the date.
class CProjectRowDelegate : public QStyledItemDelegate {
public:
    explicit CProjectRowDelegate(QObject* parent = nullptr) : QStyledItemDelegate(parent) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

// The report list of the instrument's projects: where routes are made by dropping tree items
// or database routes, the source of project drags onto the database tree, and the home of the
// send and store workers.
class CProjectList : public platform::ui::Wnd<QTableView>,
                     public IDragTarget,
                     public IDragSource,
                     public CProgress {
public:
    enum Column { kColName = 0, kColType = 1, kColStatus = 2, kColDate = 3 };

    CProjectList(CProjectsWnd* projectsWnd, CInstrument* instrument, QWidget* parent = nullptr);
    ~CProjectList() override;

    void Refill();
    std::vector<CInstrumentProject*> GetSelectedProjects() const;
    CInstrumentRoute* FindRouteByName(const QString& name) const;
    void RemoveProjectFromList(CInstrumentProject* project);
    int SelectRowByName(const QString& name);
    void SendSelectedRoutes();
    void StoreSelectedRoutes(IProjectContentWindow* shown);
    void DeleteSelectedProjects();
    // Sorts the instrument's list by the column, as a click on its heading does.
    void SortByColumn(int column);

    uint32_t CanDrop(const QString& format, const QByteArray& data, uint32_t keyState,
                     platform::ui::POINT point) override;
    bool Drop(const QString& format, const QByteArray& data, uint32_t effect,
              platform::ui::POINT point) override;

    // The four columns' widths for the list's width, measured with its font.
    void LayoutColumns();
    static QPixmap StatusIcon(int status);
    // The process-wide column of the last sort (-1 none).
    static int LastSortColumn();
    static void ResetLastSortColumn();

    CProjectListModel* GetModel() const { return m_model; }
    CInstrument* GetInstrument() const { return m_instrument; }

    // The send worker's names, filled on its thread.
    QString m_sentNames;
    QString m_failedNames;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void OnSelectionChanged();
    bool DropTreeItems(const QByteArray& data);
    bool DropRoutes(const QByteArray& data);
    RouteParams PresetRouteParams() const;
    // The route parameters dialog when the setting asks for it; false on Cancel.
    bool AskRouteParams(RouteParams& params);
    void ShowResults(const TransferMessageList& results, bool onlyProblems);
    bool ConfirmSingleRouteSend(CInstrumentRoute* route);
    void Post(const QString& text, const QString& caption, uint32_t type);

    static void SendWorker(ProgressJob* job);
    static void StoreWorker(ProgressJob* job);

    CProjectsWnd* m_projectsWnd; // not owned
    CInstrument* m_instrument;   // not owned
    CProjectListModel* m_model;
    QPoint m_pressPoint;
    int m_typeWidth = -1;
    // The store worker's routes and their content windows, and what it found.
    std::vector<std::pair<CInstrumentRoute*, IProjectContentWindow*>> m_storeRoutes;
    std::vector<CInstrumentRoute*> m_sendRoutes;
    std::vector<CInstrumentRoute*> m_storedRoutes;
    std::vector<CInstrumentRoute*> m_failedRoutes;
    std::set<I_Db*> m_touchedDbs;
    TransferMessageList m_storeResults;
};

// The database behind a drag source's widget: the first parent that hosts a database window's
// graphs gives it; null when there is none.
I_Db* FindDragSourceDb(QWidget* source);
