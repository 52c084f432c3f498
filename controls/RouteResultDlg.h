#pragma once

#include "database/RouteResultItem.h"
#include "platform/ui/Dialog.h"

#include <QAbstractTableModel>

#include <vector>

class QCheckBox;
class QTableView;

// The result lines as a table whose texts are made when a row is shown.
class RouteResultModel : public QAbstractTableModel {
public:
    explicit RouteResultModel(const std::vector<RouteResultItem>& lines, QObject* parent = nullptr)
        : QAbstractTableModel(parent), m_Lines(lines) {}

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The text of a cell: the status, the item's path without the root, the description.
    QString CellText(int row, int column) const;
    // The row's background by its line's status.
    static QColor StatusColour(int status);

private:
    const std::vector<RouteResultItem>& m_Lines;
};

// The modal list of result lines, coloured by status. In mode 0 (after a route transfer) a
// check box shows and sets whether the dialog is shown after transfers; modes 1 and 2 hide it.
class CRouteResultDlg : public platform::ui::Dialog {
public:
    CRouteResultDlg(QWidget* parent, std::vector<RouteResultItem> lines, int mode);

    QTableView* GetList() const { return m_pList; }
    RouteResultModel* GetModel() const { return m_pModel; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    std::vector<RouteResultItem> m_Lines;
    int m_nMode;
    QTableView* m_pList = nullptr;
    RouteResultModel* m_pModel = nullptr;
    QCheckBox* m_pShowAgain = nullptr;
};
