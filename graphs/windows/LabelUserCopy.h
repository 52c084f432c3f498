#pragma once

#include <functional>

class CMovableLabel;
class IProviderLine;

// A user label of the label's text and places added to the line; `settle` runs between taking
// them and adding (an update it finishes may free the label). False without either or when
// the line refuses it.
bool AddUserCopyOfLabel(const CMovableLabel* label, IProviderLine* line, const std::function<void()>& settle);
