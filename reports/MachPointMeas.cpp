/*
 * Gathers cells into a tree of machines, points and cells, then loads the stored readings for each
 * cell. AddCell builds the tree and takes the database and severity levels from the cells it is
 * given. LoadReadings comes after it, since it visits just the cells already filed.
 */
#include "reports/MachPointMeas.h"

#include "core/ProgramTime.h"
#include "database/I_Db.h"
#include "model/cells/DataCellBranches.h"
#include "model/tree/Branch.h"
#include "model/tree/TreePaths.h"

#include <algorithm>

namespace {

constexpr double kDayMs = 86'400'000.0;

// Finds the node whose member points to the item, or appends one, so nodes keep the order in which
// their items first came. A null item matches like any other: cells without a machine share one
// node. The nodes are held by unique_ptr, so the returned pointer stays valid when the vector
// grows.
template <class Node, class Item>
Node* FindOrAdd(std::vector<std::unique_ptr<Node>>& nodes, Item* item, Item* Node::*member) {
    for (const auto& node : nodes)
        if ((*node).*member == item)
            return node.get();
    nodes.push_back(std::make_unique<Node>(item));
    return nodes.back().get();
}

} // namespace

MachPointMeas::~MachPointMeas() = default;

void MachPointMeas::AddCell(CDataCell* cell) {
    if (!cell)
        return;
    if (!m_pDb)
        m_pDb = cell->GetDb();
    if (m_Severities.empty() && m_pDb) {
        const std::vector<SeverityRec> levels = m_pDb->GetSeverityLevels();
        // The middle index rounds down: 5 levels take index 2, 4 levels take index 1. With two or
        // fewer the list stays empty.
        if (levels.size() > 2)
            m_Severities = {levels.front(), levels[(levels.size() - 1) / 2], levels.back()};
    }
    Machine* machine = FindOrAdd(m_Machines, cell->GetMachine(), &Machine::m_pMachine);
    Point* point = FindOrAdd(machine->m_Points, cell->GetMeasPoint(), &Point::m_pPoint);
    FindOrAdd(point->m_Cells, cell, &Cell::m_pCell);
}

void MachPointMeas::LoadReadings(const DelvanReportFilter& filter) {
    for (const auto& machine : m_Machines)
        for (const auto& point : machine->m_Points)
            for (const auto& cell : point->m_Cells)
                cell->LoadReadings(filter);
}

void MachPointMeas::Cell::LoadReadings(const DelvanReportFilter& filter) {
    auto* cell = dynamic_cast<CDataCellDynamic*>(m_pCell);
    if (!cell)
        return;
    std::unique_ptr<DynRecordIndexEntry[]> entries;
    uint64_t count = 0;
    if (!cell->GetRecordIndexByTime(entries, count) || !entries || count == 0)
        return;
    // Also protects the cast below, where a negative limit would become a huge unsigned number and
    // let every record through.
    if (filter.maxReadings <= 0)
        return;
    // The limit counts index entries before the time test: with 500 entries and a limit of 100,
    // entries 400 to 499 are examined, and those outside the period are not replaced by older
    // ones.
    const uint64_t first = count > uint64_t(filter.maxReadings) ? count - uint64_t(filter.maxReadings) : 0;
    double from = -DBL_MAX;
    double to = DBL_MAX;
    // Kind 2 covers whole days: with lastDays 7, a call on the 10th at 15:00 reaches from the
    // start of the 3rd to the end of the 10th. Kind 3 takes its limits from the filter, and kind 1
    // has no time limits.
    if (filter.kind == 2) {
        const double now = GetLocalTimeMs();
        from = now - filter.lastDays * kDayMs;
        StartOfDayMs(from);
        to = now;
        EndOfDayMs(to);
    } else if (filter.kind == 3) {
        from = filter.from;
        to = filter.to;
    } else if (filter.kind != 1) {
        return;
    }
    for (uint64_t i = first; i < count; ++i) {
        const DynRecordIndexEntry& entry = entries[i];
        const double time = FileTimeToMs(entry.Header.Time);
        // Tested on the index entry, so records outside the period are never loaded. Both limits
        // are inclusive.
        if (filter.kind != 1 && (time < from || time > to))
            continue;
        DynRecordHeader header;
        auto result = std::make_unique<DelvanResults>();
        bool hasData = false;
        if (!cell->LoadDelvanRecord(entry.Id, header, *result, hasData) || !hasData)
            continue;
        DelvanReading reading;
        reading.time = filter.kind == 1 ? FileTimeToMs(header.Time) : time;
        reading.result = std::move(result);
        reading.speed = header.Speed;
        m_Readings.push_back(std::move(reading));
    }
}

QString MachPointMeas::Cell::GetPathText() const {
    return m_pCell ? m_pCell->GetRelativePath(m_pCell->GetMachine()) : QString();
}

QString MachPointMeas::Machine::GetHeading() const {
    if (!m_pMachine)
        return {};
    // The path ends with the machine's own name already.
    return GetTreeItemPath(m_pMachine, true);
}
