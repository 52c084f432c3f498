#pragma once

// The cells of a tree command whose changed settings did not store: the change goes back in
// memory, so that the views and the next save show what the file holds, and the cells are told
// together once the command is done.
#include "model/alarms/CellReevaluation.h"
#include "model/cells/LimitPacks.h"
#include "model/tree/TreeXml.h"

#include <memory>
#include <vector>

class CDataCell;
class QWidget;

// A cell's limit packs and bands as they were before a command changed them.
class CellLimitsBefore {
public:
    explicit CellLimitsBefore(const CDataCell* cell);
    void PutBack(CDataCell* cell) const;

private:
    std::unique_ptr<LimPackVect> m_packs;
    std::unique_ptr<BandsXml> m_bands;
};

// Stores the cell's row with its new limits; a row that does not store (a lock held elsewhere
// past its wait, a row deleted meanwhile) gets the limits before back.
bool StoreLimitsOrPutBack(CDataCell* cell, const CellLimitsBefore& before);

// The cells a command left as they were because what it needed could not be read: what they
// were to get from the source cell, or their own values.
struct CellsNotRead {
    std::vector<CDataCell*> source;
    std::vector<CDataCell*> values;
};

// One box that names the cells left as they were (not saved, or not read), those whose alarm
// state did not store and those that keep their reference because the source's unit does not
// convert into theirs, with the lock held elsewhere when a wait for it ran out; nothing for none.
void TellCellsNotChanged(QWidget* parent, const std::vector<CDataCell*>& cells, bool busy,
                         const EvaluatedNotStored& evaluated = {},
                         const std::vector<CDataCell*>& keptReference = {}, const CellsNotRead& notRead = {});
