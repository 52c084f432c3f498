#pragma once

// The worker's timed data reduction: which online cells it thins out by the database's rules,
// within the time budget of a run, and the shrink of the file afterwards.
class IDbError;
struct ReductionRuleSet;

// At least one of the four rules is switched on.
bool AnyReductionRuleEnabled(const ReductionRuleSet& rules);
// The loop's test: a period is set, a rule is on and the period since the last run is over.
bool IsReductionDue();
// One run over the pending cells of CollectorDb (filled anew when empty); a run over its time
// budget leaves the rest pending and makes the next run due at once.
void ReduceData(IDbError* log);
