#pragma once

#include "core/k220/PhysicalUnit.h"
#include "database/DbRecords.h"
#include "database/Progress.h"
#include "model/cells/CellXml.h"
#include "reports/BasicReportSettings.h"
#include "reports/DelvanReportFilter.h"
#include "reports/FailureReportData.h"
#include "reports/MachPointMeas.h"
#include "reports/ReportData.h"
#include "reports/SpecAnalysisSetup.h"

#include <QString>

#include <cfloat>
#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CBranch;
class CDataCell;
class CDataCellStatic;
class CGraphTabCtrl;
class I_Db;
class I_InfoWnd;
class I_TreeItem;
struct MeasValue;

// "name" for a first page of that name, else "name (n + 1)" with the user's grouping.
QString FormatNumberedTitle(const QString& name, int n);

// A report of the database window: it takes the selected tree items, writes its HTML
// fragment and names its page.
class HTMLReport {
public:
    virtual ~HTMLReport() = default;
    // The fragment into html; false when there is nothing to report.
    virtual bool Generate(QString& html);
    virtual void SetItems(const std::vector<I_TreeItem*>& selection);
    virtual QString GetName() const = 0;
    // The title of the new page; the common "None" without a tab control.
    virtual QString GetTabTitle(const CGraphTabCtrl* tabs) const;

    void SetSelection(const std::vector<I_TreeItem*>& selection) { SetItems(selection); }
    QString GetReportName() const { return GetName(); }
    QString GetTitle() const { return GetName(); }
    QString GetTabName(const CGraphTabCtrl* tabs) const { return GetTabTitle(tabs); }
};

// The database of the first selected item that belongs to one; null when none does.
I_Db* GetFirstItemDatabase(const std::vector<I_TreeItem*>& items);

// The documented tree: the selected items with their ancestors and marked descendants.
class CStructureReport : public HTMLReport {
public:
    bool Generate(QString& html) override;
    void SetItems(const std::vector<I_TreeItem*>& selection) override;
    QString GetName() const override;
    virtual int GetReportKind() const { return 5; }
    // Each selected item followed by its marked subtree and preceded by its marked ancestors.
    void ExpandItems();
    void CompleteSelection() { ExpandItems(); }

    std::vector<I_TreeItem*> m_Items; // not owned
};

class CAlarmReport : public HTMLReport {
public:
    void SetItems(const std::vector<I_TreeItem*>& selection) override;
    QString GetName() const override;
    virtual int GetReportKind() const { return 4; }
    // Once each; null is ignored.
    void AddMachine(CBranch* machine);
    void AddMachinesOf(I_TreeItem* item);
    I_Db* GetDatabase() const { return GetFirstItemDatabase(m_Selection); }

    // --- The report itself (AlarmReport.cpp) ---
    struct AlarmGroup {
        CBranch* point = nullptr; // may be null
        std::vector<CDataCell*> cells;
    };
    // The cells in alarm of the machines in alarm: layout 1 with the last n values side by
    // side, layout 2 with a row per value; true when a group was written.
    bool GenerateAlarmTable(QString& html, std::vector<int32_t> columns, int n, int layout);
    bool GenerateAlarmTableLayoutTwo(QString& html, std::vector<int32_t> columns, int n);
    // The machine's cells above level 1 with stored values, by point in the order first met.
    static bool CollectAlarmCells(CBranch* machine, std::vector<AlarmGroup>& groups);
    bool GenerateWithColumns(QString& html, std::vector<int32_t> columns, int n, int layout) {
        return GenerateAlarmTable(html, std::move(columns), n, layout);
    }
    bool GenerateHtml(QString& html, std::vector<int32_t> columns, int n, int layout) {
        return GenerateAlarmTable(html, std::move(columns), n, layout);
    }
    bool WritePerValueLayout(QString& html, std::vector<int32_t> columns, int n) {
        return GenerateAlarmTableLayoutTwo(html, std::move(columns), n);
    }
    static bool GroupAlarmCellsByPoint(std::vector<AlarmGroup>& groups, CBranch* machine) {
        return CollectAlarmCells(machine, groups);
    }

    std::vector<I_TreeItem*> m_Selection; // not owned
    std::vector<CBranch*> m_Machines;     // not owned
    std::vector<SeverityEntry> m_Severities;

private:
    using CellWriter = std::function<void(CDataCell* cell, CBranch* machine, CBranch* point)>;
    QString FormatHeading();
    // The spacer and label rows of each machine in alarm, then its cells; true when a group was met.
    bool WriteMachines(QString& text, int columns, const CellWriter& write);
};

// The limit of the cell's one limit pack for the level, in the unit (for an ISO pack, of the
// machine's zones); false without it.
bool GetCellAlarmLimit(CDataCell* cell, int32_t severityId, double& value, const k220::PhysicalUnit& unit);
inline bool GetExceededLimit(CDataCell* cell, int32_t severityId, double& value, const k220::PhysicalUnit& unit) {
    return GetCellAlarmLimit(cell, severityId, value, unit);
}

class CBasicReport : public HTMLReport {
public:
    struct PointGroup {
        CBranch* point = nullptr; // may be null
        std::vector<CDataCell*> cells;
    };
    struct MachineGroup {
        CBranch* machine = nullptr; // may be null
        std::vector<PointGroup> points;
    };

    CBasicReport() = default;
    explicit CBasicReport(const BasicReportSettings& settings) : m_Settings(settings) {}
    void SetItems(const std::vector<I_TreeItem*>& selection) override;
    QString GetName() const override;
    virtual int GetReportKind() const { return 6; }
    void AddItem(I_TreeItem* item);
    // The header cells of the columns in list order; count gets their number.
    static QString BuildHeaderCells(const std::vector<int32_t>* columns, int& count,
                                    const std::vector<SeverityEntry>& abbreviations, int n);
    // Static cells with data only, each once under its machine and point.
    void AddCell(CDataCell* cell);
    I_Db* GetDatabase() const { return GetFirstItemDatabase(m_Selection); }

    // --- The report itself (BasicReport.cpp) ---
    // The layout of the settings into html; true when a cell wrote a value row.
    bool GenerateByLayout(QString& html);
    bool GenerateLayoutOne(QString& html);
    // A line feed, the legend and a break; empty without items or levels.
    QString GetSeverityLegendText();
    // The cell's stored values in the report interval, oldest first.
    void SelectIntervalValues(CDataCell* cell, std::vector<MeasValue>& values) const;
    // One row with the last n values side by side; hadValues is set when the cell has one.
    QString FormatCellRowsLayoutOne(CDataCell* cell, bool& hadValues, int n,
                                    const std::vector<SeverityEntry>& severities, bool colour);
    // One row per value, oldest first.
    QString FormatCellRowsLayoutTwo(CDataCell* cell, bool& hadValues, const std::vector<SeverityEntry>& severities);
    // "<tr>" with the header cells and "</tr>"; count gets the number of cells.
    static QString FormatHeaderRow(const std::vector<int32_t>& columns, int n,
                                   const std::vector<SeverityEntry>& severities, int& count);
    QString GenerateHtml() {
        QString html;
        GenerateByLayout(html);
        return html;
    }
    // One stored value of the CSV file, in the cell's own unit.
    struct ValueRow {
        QString name;
        double value = 0;
        k220::PhysicalUnit unit{};
        double time = 0; // program time
        int32_t colour = 0xFFFFFF;
        int32_t levelId = -1;
        QString levelName = QStringLiteral("-");
    };
    // The values of the interval as a CSV file (BasicReportCsv.cpp); false, and no file,
    // without a cell below the root or when a write fails.
    bool ExportCsv(const QString& path);
    // Appends the cell's value rows of the interval; false without cell or database.
    bool CollectValueRows(CDataCell* cell, std::vector<ValueRow>& rows) const;
    bool WriteTextFile(const QString& path) { return ExportCsv(path); }

    BasicReportSettings m_Settings;
    std::vector<I_TreeItem*> m_Selection; // not owned
    std::vector<MachineGroup> m_Groups;
    std::vector<SeverityEntry> m_Severities;
    std::vector<int32_t> m_Columns; // the chosen codes in display order

private:
    struct CellFacts;
    bool PrepareCell(CDataCell* cell, bool& hadValues, CellFacts& facts) const;
    QString FormatMachineRow(CBranch* machine, int n) const;
    QString FormatFixedCell(const CellFacts& facts, int32_t code, const std::vector<SeverityEntry>& severities) const;
    QString FormatMachineImage() const;
    bool WriteLayout(QString& html, int layout);
};

// The stored balancing run of a balancing cell: its summary and the tables of its readings and
// masses.
class CBalancingReport : public HTMLReport {
public:
    CBalancingReport() = default;
    CBalancingReport(const void* data, QString runText) : m_pData(data), m_RunText(std::move(runText)) {}
    CBalancingReport(CDataCell* cell, const BalancingFileInfo& record) : m_pCell(cell), m_Record(record) {}
    QString GetName() const override;
    // The heading, then the sections of a record of data format 1; always true.
    bool Generate(QString& html) override;
    // Appends the summary and the tables, or the line of what failed.
    void WriteBalancingSections(QString& html) const;

    const void* m_pData = nullptr; // not owned
    QString m_RunText;
    CDataCell* m_pCell = nullptr; // not owned
    BalancingFileInfo m_Record;
};

// The failures of the chosen branches: the worst fault-source findings per machine and the
// notes that pass the failure filter (FailuresReport.cpp).
class CDelvanReport : public HTMLReport {
public:
    // Records the database; once a filter is set, gathers the rows of its sources.
    void SetItems(const std::vector<I_TreeItem*>& selection) override;
    QString GetName() const override;
    virtual int GetReportKind() const { return 13; }
    // Keeps the filter and starts the report's data empty.
    void SetFilter(const FailureFilter& filter);
    void SetSelectionBySources(const std::vector<I_TreeItem*>& items) { SetItems(items); }
    // The date lines and a table per source with rows; false, and nothing written, without rows.
    bool Generate(QString& html) override;

    I_Db* m_pDb = nullptr; // not owned
    FailureFilter m_Filter;
    std::unique_ptr<FailureReportData> m_pData;
};

class CLastMeasMachReport : public HTMLReport {
public:
    struct Row {
        QString userId;
        QString label;
        int32_t points = 0;
        int32_t measuredPoints = 0;
        double latest = 0; // program time
    };

    void SetItems(const std::vector<I_TreeItem*>& selection) override;
    QString GetName() const override;
    virtual int GetReportKind() const { return 14; }
    // The monitored machines of the interval and the totals; false, and nothing written, without a row.
    bool Generate(QString& html) override;
    void SetInterval(double start, double end) {
        m_Start = start;
        m_End = end;
    }
    void SetRange(double start, double end) { SetInterval(start, end); }
    // True when at least one row was made.
    bool CollectMachineRows();
    bool CollectRows() { return CollectMachineRows(); }

    std::vector<CBranch*> m_Machines; // not owned
    double m_Start = -DBL_MAX;
    double m_End = DBL_MAX;
    std::vector<Row> m_Rows;
    int32_t m_MachinesExamined = 0;
    int32_t m_MachinesListed = 0;
    // Machines measured in the interval but left out for want of a user id.
    int32_t m_MachinesWithoutUserId = 0;
    int32_t m_PointsExamined = 0;
    int32_t m_PointsMeasured = 0;
};

class CMachTemplateReport : public HTMLReport {
public:
    void SetItems(const std::vector<I_TreeItem*>& selection) override;
    QString GetName() const override;
    // The machines' names in list order, joined by one blank.
    QString GetMachineNames() const;
    using HTMLReport::GetTabTitle;
    QString GetTabTitle() const { return GetMachineNames(); }
    QString GetPageName() const { return GetMachineNames(); }
    virtual int GetReportKind() const { return 19; }
    // A sheet per machine with a readable template (MachTemplateReport.cpp); true.
    bool Generate(QString& html) override;

    std::vector<CBranch*> m_Machines; // not owned, each once
};

struct ConfigRow;
struct OnlineConfigSource;

// How the chosen cells are measured and how their online readings are saved; its command
// writes the table and shows it on a new page.
class COnlineConfigReport : public HTMLReport {
public:
    QString GetName() const override;
    virtual int GetReportKind() const { return 17; }
    // One row per cell, in the given order; always true.
    static bool CollectRows(const std::vector<CDataCell*>& cells, std::vector<ConfigRow>& rows);
    // Appends the report of the source's cells to html; always true.
    static bool WriteConfigTable(const OnlineConfigSource& source, QString& html);
    static bool GenerateHtml(const OnlineConfigSource& source, QString& html) {
        return WriteConfigTable(source, html);
    }
};

class CPureDelvanReport : public HTMLReport {
public:
    CPureDelvanReport() = default;
    explicit CPureDelvanReport(const DelvanReportFilter& filter) : m_Filter(filter) {}
    void SetItems(const std::vector<I_TreeItem*>& selection) override;
    QString GetName() const override;
    virtual int GetReportKind() const { return 16; }
    // The heading, the date lines and the table of the chosen columns (DelvanReport.cpp); true.
    bool Generate(QString& html) override;
    void CollectCells(const std::vector<I_TreeItem*>& items);
    // The filter's readings of every gathered cell.
    void ApplyFilter();
    void LoadReadings() { ApplyFilter(); }

    I_Db* m_pDb = nullptr; // not owned
    std::vector<SeverityRec> m_DefaultAlarmStates;
    DelvanReportFilter m_Filter;
    MachPointMeas m_Cells;
};

struct SpecPeakTable;

// The largest peak of three spectra measured together, at each common moment; its command
// checks and pairs the spectra, then writes the table.
class CSpecPeakReport : public HTMLReport {
public:
    QString GetName() const override;
    virtual int GetReportKind() const { return 15; }
    // Appends the page of the table to html; always true.
    static bool WritePeakTable(const SpecPeakTable& table, QString& html);
    static bool GenerateHtml(const SpecPeakTable& table, QString& html) {
        return WritePeakTable(table, html);
    }
    static bool CheckCells(const std::vector<I_TreeItem*>& selection, std::vector<CDataCell*>& spectra,
                           QString& message);
    bool ReadPeaks(CDataCell* const spectra[3], double start, double end, double fromHz, double toHz,
                   SpecPeakTable& table, QString& message, I_InfoWnd* progress);
};

class CStatisticReport : public HTMLReport {
public:
    struct Row {
        CDataCell* cell = nullptr;
        k220::PhysicalUnit unit{};
        int32_t count = -1;
        double minimum = DBL_MAX;
        double maximum = -DBL_MAX;
        double sum = DBL_MAX;
        double mean = DBL_MAX;
        double weightedMean = DBL_MAX;
        double variance = DBL_MAX;
        double relVariation = DBL_MAX;
        double median = DBL_MAX;
        double stdDev = DBL_MAX;
        double meanAbsDev = DBL_MAX;
        double relMeanAbsDev = DBL_MAX;
        SeverityRec minSeverity{0, -INT_MAX, {}, 0, -INT_MAX};
        SeverityRec maxSeverity{0, -INT_MAX, {}, 0, -INT_MAX};
    };
    struct PointGroup {
        I_TreeItem* point = nullptr;
        std::vector<Row> rows;
    };
    struct MachineGroup {
        I_TreeItem* machine = nullptr;
        std::vector<PointGroup> points;
    };

    CStatisticReport(double start = -DBL_MAX, double end = DBL_MAX) : m_Start(start), m_End(end) {}
    void SetItems(const std::vector<I_TreeItem*>& selection) override;
    QString GetName() const override;
    virtual int GetReportKind() const { return 9; }
    // The statistics of every row by machine and point; false without machine group.
    bool Generate(QString& html) override;
    // Wideband, envelope wideband, manual and infrared temperature cells with data only.
    void AddCell(CDataCell* cell);
    void ComputeStatistics();
    // The values of one row; true when the mean, the spread and the weighted mean were set.
    static bool ComputeRowStatistics(const std::vector<MeasValue>& values, Row& row);
    static bool ComputeWeightedMean(const std::vector<MeasValue>& values, Row& row);
    bool IsAllValues() const { return m_Start <= -DBL_MAX && m_End >= DBL_MAX; }

    std::vector<MachineGroup> m_Groups;
    double m_Start;
    double m_End;
};

// The levels of the first smallest and the first largest value into the row: 1 when done, 0
// without row, cell or database.
int SetStatMinMaxLevels(const std::vector<MeasValue>& values, CStatisticReport::Row* row);
inline int FindMinMaxSeverity(const std::vector<MeasValue>& values, CStatisticReport::Row* row) {
    return SetStatMinMaxLevels(values, row);
}

class ChnMachineReport : public HTMLReport {
public:
    QString GetName() const override;
    virtual int GetReportKind() const { return 18; }
    // The one-page record of the machine (MachineReport.cpp); false, and nothing written,
    // without its database.
    static bool WriteMachineReport(QString& html, CBranch* machine, const IntervalChoice& interval);
    static bool GenerateHtml(QString& html, CBranch* machine, const IntervalChoice& interval) {
        return WriteMachineReport(html, machine, interval);
    }
};

// Shows its progress while it writes its bands.
class CSpecAnalysisReport : public HTMLReport, public CProgress {
public:
    struct PointCells {
        CBranch* point = nullptr;
        std::vector<CDataCell*> cells;
    };
    struct MachinePoints {
        CBranch* machine = nullptr; // null: the cells outside every machine
        std::vector<PointCells> points;
    };

    CSpecAnalysisReport() = default;
    explicit CSpecAnalysisReport(const SpecAnalysisSetup& setup) : m_Setup(setup) {}
    void SetItems(const std::vector<I_TreeItem*>& selection) override;
    QString GetName() const override;
    virtual int GetReportKind() const { return 20; }
    // The heading, then the band tables written on a worker under the progress window; the
    // bold "Canceled" instead of them when the run was cancelled or could not start.
    bool Generate(QString& html) override;
    // Under its machine and point in the order first met; a cell without point is dropped.
    void AddCell(CDataCell* cell);
    // Velocity spectra with stored data only.
    static bool IsBandCell(CDataCell* cell);
    // One heading and table per machine into m_Text, from the last record of every cell; stops
    // between rows once cancelled. Holds the tree lock of the cells' database while it reads.
    void GenerateBandTables();
    void WriteBands() { GenerateBandTables(); }

    SpecAnalysisSetup m_Setup;
    std::vector<MachinePoints> m_Machines;
    QString m_Text; // the worker's output
};
