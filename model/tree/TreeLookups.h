#pragma once

#include <QString>

#include <cstdint>
#include <vector>

class CBranch;
class I_Db;
class I_DB_TreeItem;
class I_InfoWnd;
class I_TreeItem;

// Look-ups and conversions over a loaded machine tree that the database window's commands use.

// The measuring points at or below the item whose online unit id equals the text, appended in
// tree order; a measuring point is compared and not searched below.
void FindPointsByOnlineUnitId(I_TreeItem* item, const QString& unitId, std::vector<CBranch*>& out);
// The next measuring point after the item in tree order (its children first, then the
// following siblings and those of the ancestors; no wrap) that the tree filter shows and whose
// online unit id equals the text; null when none is left or the id is empty.
CBranch* FindNextPointOfUnit(I_TreeItem* item, const QString& unitId);
// The database id of the first data cell depth first at or below the item; -1 when none.
int32_t FindFirstCellId(I_TreeItem* item);
// The direction texts of the branch's six channel sensors become direction codes and are
// stored; once stored, the same for each child branch. False when the branch's store failed.
bool ConvertChannelDirectionsToCodes(I_Db* db, CBranch* branch, I_InfoWnd* progress = nullptr);
// The id of the database's default icon of the branch type (2 machine, 3 to 5 points); 0 for
// other types, -1 when the database has none.
int32_t GetDefaultBranchIcon(I_Db* db, int32_t branchType);
