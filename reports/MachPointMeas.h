#pragma once

#include "reports/DelvanReportFilter.h"
#include "database/DbRecords.h"
#include "model/tree/MeasValue.h"

#include <QString>

#include <memory>
#include <vector>

class CBranch;
class CDataCell;
class I_Db;

// One stored fault-source reading of a cell: its time, its result block and its speed.
struct DelvanReading {
    double time = 0;
    std::unique_ptr<DelvanResults> result;
    double speed = 0; // Hz
};

// The Delvan cells of a report gathered by machine and measuring point, with the readings
// that pass the report's filter.
class MachPointMeas {
public:
    class Cell {
    public:
        explicit Cell(CDataCell* cell) : m_pCell(cell) {}
        // Appends the readings of the cell that pass the filter, oldest first.
        void LoadReadings(const DelvanReportFilter& filter);
        // The cell's path below its machine.
        QString GetPathText() const;

        CDataCell* m_pCell = nullptr; // not owned
        std::vector<DelvanReading> m_Readings;
    };
    class Point {
    public:
        explicit Point(CBranch* point) : m_pPoint(point) {}
        CBranch* m_pPoint = nullptr; // may be null
        std::vector<std::unique_ptr<Cell>> m_Cells;
    };
    class Machine {
    public:
        explicit Machine(CBranch* machine) : m_pMachine(machine) {}
        // The machine's path from the root, "/", then its name.
        QString GetHeading() const;
        CBranch* m_pMachine = nullptr; // null for cells outside any machine
        std::vector<std::unique_ptr<Point>> m_Points;
    };

    virtual ~MachPointMeas();

    // Files the cell under its machine and point; null is ignored and a cell is listed once.
    void AddCell(CDataCell* cell);
    void LoadReadings(const DelvanReportFilter& filter);

    std::vector<std::unique_ptr<Machine>> m_Machines;
    std::vector<SeverityRec> m_Severities; // lowest, middle and highest, when there are more than two
    I_Db* m_pDb = nullptr;                 // not owned
};
