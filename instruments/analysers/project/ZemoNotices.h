#pragma once

#include <QString>

class I_DB_TreeItem;
struct SYSTEMTIME;

// The notices an analyser keeps with a point, as notes of the database item: a notice whose
// time an existing note of the item has is not imported again. Stops at the first note that
// cannot be saved.
void ImportAnalyserNotices(I_DB_TreeItem* item, const QString& path);
// One notice as an unconfirmed note of the item, saved through the notes cache.
bool AddAnalyserNotice(I_DB_TreeItem* item, const SYSTEMTIME& time, const QString& text);
