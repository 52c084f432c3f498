#pragma once

#include <QString>

#include <functional>

class IOnlineUnit;

// Where a unit's saving progress text goes: the collector installs a hook at its start,
// before any unit works (its status keeps the latest text per unit name). Without a hook, as
// in the main program, the text is dropped.
using SaveProgressHook = std::function<void(const QString& unitName, const QString& text)>;
void SetSaveProgressHook(SaveProgressHook hook);
void SetSaveProgressText(const IOnlineUnit* unit, const QString& text);
