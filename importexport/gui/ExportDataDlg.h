#pragma once

#include "core/k220/PhysicalUnit.h"
#include "platform/ui/Dialog.h"

#include <QAbstractTableModel>
#include <QString>
#include <QTableView>

#include <cstdint>
#include <vector>

class CDataCell;
class I_Db;
class INTrendProvider;
class QCheckBox;
class QComboBox;
class ExportDataDlg;

// What a column of the table and of the written documents holds.
enum ExportColumnKind : int32_t {
    ColRowNumber = 1,
    ColDateTime = 2,
    ColAmplitude = 3,
    ColPhase = 4,
    ColSpeed = 5,
    ColAlarm = 6,
    ColInstrument = 7,
};

// One row: a value of the source in the dialog's current units.
struct ExportDataRow {
    int32_t index = 0;  // position of the value in its source
    uint64_t time = 0;  // FILETIME ticks, local time as stored
    double value = 0.0; // in the data unit
    double phase = 0.0; // degrees; DBL_MAX = none
    double speed = 0.0; // in the speed unit; DBL_MAX (or its conversion) = none
    int32_t alarm = 0;  // severity level id; 0 or less = none
    int32_t instrument = 0;
};

struct ExportDataColumn {
    QString title;
    int32_t kind = 0;
    double width = 0.0;
    int32_t format = 0; // always left-aligned
};

// The rows as a table whose texts are formatted when a cell is shown, so that no item exists
// per cell and series of many thousands of values show at once.
class ExportDataModel : public QAbstractTableModel {
public:
    explicit ExportDataModel(const ExportDataDlg& dialog, QObject* parent = nullptr)
        : QAbstractTableModel(parent), m_Dialog(dialog) {}

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) override;

    // The list's columns and item count, set once when the table is made.
    void Populate(int rows, const QStringList& titles);
    void Redraw();

private:
    const ExportDataDlg& m_Dialog;
    int m_Rows = 0;
    QStringList m_Titles;
};

// The table view of the rows; Ctrl+A selects every row.
class ExportDataTable : public QTableView {
public:
    using QTableView::QTableView;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// One series of scalar values as a table, written into a CSV or an HTML5 file: every stored
// value of a static data cell, or the points of a trend series.
class ExportDataDlg : public platform::ui::Dialog {
public:
    ExportDataDlg(QWidget* parent, CDataCell* cell, const k220::PhysicalUnit& unit);
    ExportDataDlg(QWidget* parent, INTrendProvider* series, const k220::PhysicalUnit& unit);
    ~ExportDataDlg() override;

    // The selected rows in ascending order; empty when none is selected.
    void GetSelectedRows(std::vector<int32_t>& rows) const;
    // The severity level's name (empty for a level the database does not know), "-" without
    // a database or level.
    QString GetAlarmText(int32_t alarm) const;
    // The documents (ExportDocuments.cpp): written into a temporary file beside the target
    // and renamed over it only when everything was written, so a failed export leaves the
    // previous file as it was.
    bool WriteCsv(const QString& path);
    bool WriteHtml(const QString& path);

    // The text of a table cell, as the list shows it.
    QString CellText(int row, int column) const;
    // The export into a chosen path: nothing for a missing folder or an extension other than
    // exactly ".csv" or ".html"; the folder is opened after a written file when asked.
    bool ExportToPath(const QString& path);

    bool IsValid() const { return m_bValid != 0; }
    const std::vector<ExportDataRow>& GetRows() const { return m_Rows; }
    const std::vector<ExportDataColumn>& GetColumns() const { return m_Columns; }
    const k220::PhysicalUnit& GetDataUnit() const { return m_DataUnit; }
    const k220::PhysicalUnit& GetSpeedUnit() const { return m_SpeedUnit; }
    int32_t GetDetectionType() const { return m_DetectType; }
    I_Db* GetDatabase() const { return m_pDb; }
    ExportDataTable* GetList() const { return m_pList; }
    ExportDataModel* GetModel() const { return m_pModel; }

    // The titles the table and the documents build from the current units.
    QString AmplitudeTitle() const; // "Amplitude[U D]"
    QString SpeedTitle() const;     // "Speed[S]"
    QString PhaseTitle() const;     // "Phase[°]"
    bool HasColumn(int32_t kind) const;

protected:
    bool OnInitDialog() override;

    void OnExport();
    void OnClose();
    void OnOpenFolderClicked();
    void OnDataUnitChanged();
    void OnSpeedUnitChanged();

    DECLARE_MESSAGE_MAP()

private:
    bool LoadFromCell(CDataCell* cell);
    bool LoadFromSeries(INTrendProvider* series);
    void FillDataUnitCombo();
    void FillSpeedUnitCombo();
    void CreateColumns();
    void RetitleColumns();
    void SetColumnTitle(int column, const QString& title);
    void SetItemText(int id, const QString& text);
    QString DetectionSuffix() const; // " " + detection text, or empty
    QString NumberText(double x) const;

    std::vector<ExportDataRow> m_Rows;
    k220::PhysicalUnit m_DataUnit;
    k220::PhysicalUnit m_SpeedUnit;
    int32_t m_DetectType = 0;
    std::vector<k220::PhysicalUnit> m_DataUnits;
    std::vector<k220::PhysicalUnit> m_SpeedUnits;
    std::vector<ExportDataColumn> m_Columns;
    ExportDataTable* m_pList = nullptr;
    ExportDataModel* m_pModel = nullptr;
    QComboBox* m_pDataUnitCombo = nullptr;
    QComboBox* m_pSpeedUnitCombo = nullptr;
    QCheckBox* m_pOpenFolder = nullptr;
    I_Db* m_pDb = nullptr;
    int32_t m_bValid = 0;
    int32_t m_bOpenFolder = 1;
    int32_t m_bTableReady = 0;
};
