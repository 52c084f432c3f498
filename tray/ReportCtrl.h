#pragma once

#include <QAbstractTableModel>
#include <QIcon>
#include <QStringList>
#include <QTableView>

#include <vector>

struct ReportRow {
    QString key; // never empty
    int image = 0;
    QStringList cells;
};

// The rows of a report list: the list asks for texts, images and backgrounds, it stores no
// items of its own.
class ReportModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void AddColumn(const QString& title);
    void SetRows(std::vector<ReportRow> rows);
    void AppendRow(ReportRow row);
    const std::vector<ReportRow>& Rows() const { return m_rows; }
    void SetIcons(std::vector<QIcon> icons) { m_icons = std::move(icons); }

private:
    QStringList m_titles;
    std::vector<ReportRow> m_rows;
    std::vector<QIcon> m_icons;
};

// A report list over a placeholder of a dialog: one selected row kept by its key across
// refills, light yellow and white rows, and the selection change told to the parent by a
// queued signal carrying the control's id.
class CReportCtrl : public QTableView {
    Q_OBJECT
public:
    // Over the parent's placeholder of that id, which stays hidden; null when it is missing.
    static CReportCtrl* Create(QWidget* parent, int id);

    bool AddColumn(const QString& title, int width);
    // Only with one cell a column and a key.
    bool AddRow(const QString& key, const QStringList& cells, int image);
    void ClearRows();
    bool RestoreSelection();
    bool SelectByKey(const QString& key);
    QString GetSelectedKey() const;
    int GetWidth() const { return width(); }
    void SetIcons(const std::vector<QIcon>& icons);
    int GetRowCount() const { return int(m_model->Rows().size()); }
    void BeginUpdate();
    void EndUpdate();

    int GetId() const { return m_id; }
    const QString& GetRememberedKey() const { return m_rememberedKey; }
    ReportModel* GetModel() const { return m_model; }

signals:
    // WM_USER+2000: the selection changed to a row; delivered queued.
    void selectionChangedTo(int id);
    // A right click anywhere on the list.
    void rightClicked(int id);
    // A double click on a row.
    void rowDoubleClicked(int id, int row);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    CReportCtrl(QWidget* parent, int id);
    void OnSelectionChanged();

    int m_id = 0;
    ReportModel* m_model = nullptr;
    QString m_rememberedKey;
    int m_columns = 0;
};
