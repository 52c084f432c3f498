#pragma once

// The pieces that the Ostrel tree build and its card readers share: the pauses of the
// progress texts, the branches and cells they make and the OPC lines that bind a cell to the
// server variables it reads.
#include "core/k220/PhysicalUnit.h"
#include "model/tree/TreeItem.h"

#include <QString>

#include <functional>
#include <vector>

class CBranch;
class CDataCell;
class COPCUA_Node_Folder;
class COPCUA_Unit;
class I_DB_TreeItem;
class I_InfoWnd;

// The sleep behind the pauses of the tree build (the real one for null). Tests put a counter
// in, so that they need not wait.
void SetOstrelPauseFunction(std::function<void(int ms)> pause);

namespace ostrel {

// Variables that most cells read.
inline const QString kChannelOK = QStringLiteral("ChannelOK");
inline const QString kRotationFrequency = QStringLiteral("RotationFrequency");
inline const QString kTimeData = QStringLiteral("TimeData");

// Waits the time through the pause function, only when a progress window is shown.
void Pause(I_InfoWnd* progress, int ms);

// A branch of the type under the parent, named, with the unit's GUID (points only), stored
// and filed among its siblings in sort order, then shown in the unit's tree window. A branch
// that cannot be stored is deleted and null is returned, so that nothing is made below it.
CBranch* MakeBranch(COPCUA_Unit* unit, I_DB_TreeItem* parent, int type, const QString& name);

// A new data cell of the class under the parent (not yet stored or filed), named.
template <class Cell> Cell* NewCell(I_DB_TreeItem* parent, const QString& name = {}) {
    auto* cell = new Cell(parent->GetDb(), parent);
    if (!name.isEmpty())
        cell->SetName(name);
    return cell;
}

// Appends an OPC line (the part of the measurement it gives, the variable's path).
void AddLine(CDataCell* cell, int type, const QString& line);
// The ten lines of the order components Na to Ne of the order folder (Peak, then Phase of
// each), typed from the first type on.
void AddOrderLines(CDataCell* cell, const COPCUA_Node_Folder* order, int firstType);
// The one line of component x (0 for Na to 4 for Ne): 3 its Peak, 4 its Phase.
void AddComponentLines(CDataCell* cell, const COPCUA_Node_Folder* order, int component);
// The name of order component x: "Na" to "Ne".
QString ComponentName(int component);
// The path of the folder, "\" and the name below it.
QString PathOf(const COPCUA_Node_Folder* folder, const QString& name);

// Stores the cell and files it under the parent; a cell that cannot be stored is deleted.
bool StoreAndFile(CDataCell* cell, I_DB_TreeItem* parent);
// Stores the cells in order and files them all only when every one was stored; otherwise
// the rows already stored are deleted again and every object goes.
bool StoreSet(const std::vector<CDataCell*>& cells, I_DB_TreeItem* parent);

// The text of the folder's "PointId", or the fallback when it cannot be read or is empty.
QString PointName(COPCUA_Node_Folder* folder, const QString& fallback);
// The folder's integer "Evaluation" as the signed code the tables use.
bool ReadEvaluation(COPCUA_Node_Folder* folder, int64_t& code);

// Quantity groups of an "Evaluation" code: 0 displacement, 1 velocity, 2 acceleration, -1 none.
// Wide: 0-4, 5-9, 10-15 (the orbit, order and shaft readers); narrow: 0-2, 5-7, 10-12 (the
// vibration channel).
int WideGroup(int64_t code);
int NarrowGroup(int64_t code);
// "Displ", "Vel" or "Acc" of the group and the suffix; empty for no group.
QString GroupName(int group, const char* suffix);
// The cell unit of a group: micrometre, mm/s, g.
k220::PhysicalUnit GroupUnit(int group);

} // namespace ostrel
