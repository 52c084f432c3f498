#pragma once

class I_DB_TreeItem;
class I_InfoWnd;
class LimPackVect;

// State 0 on every item of the subtree (and with alsoData on the stored values and records of
// its static and spectrum cells); each item's row is written.
void ResetSubtreeStates(I_DB_TreeItem* item, bool alsoData);
// Clears the subtree's states, then resets and evaluates every cell below the item from
// scratch; with onlyWithLimits the cells without active limits are left at state 0.
void EvaluateSubtreeAlarms(I_DB_TreeItem* item, I_InfoWnd* progress, double from, double to,
                           bool onlyWithLimits);
// The evaluation of EvaluateSubtreeAlarms without its clearing: for a subtree whose items hold
// state 0 already, as new copies written that way do.
void EvaluateSubtreeCells(I_DB_TreeItem* item, I_InfoWnd* progress, double from, double to,
                          bool onlyWithLimits);
// Turns the limit packs of every static cell below the item into the one-pack form; false when
// any conversion or store failed, the other cells still converted.
bool ConvertStaticLimitPacks(I_DB_TreeItem* item);
// Keeps the first pack only: threshold pack (4), or no limits (1) when it was disabled.
bool ConvertLegacyLimitPack(LimPackVect* packs, bool& changed);
