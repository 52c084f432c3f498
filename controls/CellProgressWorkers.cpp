/*
 * Runs the alarm update of one cell, or the speed assignment of a list of cells, as the body of a
 * progress job. Inputs arrive as untyped pointers in the job record, so the starter must store
 * exactly the pointer types they are cast to here. Without a cell to work on, both return at once.
 */
#include "controls/CellProgressWorkers.h"

#include "model/cells/DataCell.h"

#include <vector>

void RecalculateCellWorker(ProgressRunRecord* job) {
    auto* cell = static_cast<CDataCell*>(job->userData);
    if (!cell)
        return;
    auto* starter = static_cast<CProgress*>(job->arg);
    cell->ResetAlarms(starter ? starter->GetProgressWindow() : nullptr, 0, 10);
    cell->EvaluateAlarms(starter ? starter->GetProgressWindow() : nullptr, 10, 100);
}

void SetSpeedWorker(ProgressRunRecord* job) {
    auto* source = static_cast<ISetSpeedSource*>(job->arg);
    auto* cells = static_cast<std::vector<CDataCell*>*>(job->userData);
    if (!source || !cells || cells->empty())
        return;
    CProgress& progress = source->GetProgressBase();
    // With 4 cells the step is 25, so the third cell reports from 50 to 75.
    const double step = 100.0 / double(cells->size());
    double position = 0;
    for (size_t i = 0; i < cells->size(); ++i) {
        CDataCell* cell = (*cells)[i];
        progress.SetInfoText(cell->GetName());
        progress.SetProgress(position);
        const SpeedAssignment assignment = source->GetSpeedAssignment();
        cell->AssignSpeed(assignment, progress.GetProgressWindow(), position, position + step);
        // A running sum, so the last share ends where the additions lead.
        position += step;
    }
}
