#pragma once

// Reduce Data by the four rules, and the min-max summary spectra of spectrum cells.
#include "core/DurationText.h"

#include <vector>

class I_DB_TreeItem;

// The block of the Reduce Data worker. The cells are copied out on the window's thread
// before the worker starts, so that the worker never reads the tree window.
struct ReduceDataParams {
    bool selectionOnly = false;
    double dateLimit = 0;
    ReductionRuleSet rules;
    std::vector<I_DB_TreeItem*> cells;
};

// The rules, option flag and date of the last Reduce Data, all zero at the first run.
struct ReduceDataChoices {
    ReductionRuleSet rules;
    bool option = false;
    double date = 0;
    ReduceDataChoices();
};
ReduceDataChoices& LastReduceDataChoices();
