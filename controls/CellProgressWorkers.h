#pragma once

#include "database/Progress.h"
#include "model/cells/CellEvaluation.h"

// Workers that CProgress::Run runs on its thread: each hands the cells' own operations the
// running progress window (read afresh before each call; null is allowed) and a share of the
// bar. Neither can be cancelled, and neither looks at what the cells answer.

using ProgressRunRecord = ProgressJob;

// What the set-speed dialog gives SetSpeedWorker: the progress base that runs it and the
// speed with the values it goes to.
class ISetSpeedSource {
public:
    virtual ~ISetSpeedSource() = default;
    virtual CProgress& GetProgressBase() = 0;
    virtual SpeedAssignment GetSpeedAssignment() const = 0;
};

// Brings the alarm states of one cell up to date: clears them (0 to 10 %), then evaluates
// them again (10 to 100 %). Argument: the starter's CProgress; user data: the CDataCell, or
// null for nothing to do.
void RecalculateCellWorker(ProgressRunRecord* job);
// Name other parts of the program use.
inline void EvaluateCellWorker(ProgressRunRecord* job) {
    RecalculateCellWorker(job);
}

// Gives the speed to the cells one after the other, each in an equal share of the bar, with
// its name shown. Argument: the ISetSpeedSource; user data: the std::vector<CDataCell*>.
void SetSpeedWorker(ProgressRunRecord* job);
