/*
 * Moves the user labels of one graph line between the list stored with its record and the movable
 * labels on the line. Loading rebuilds the movable labels from that list. Saving and removing read
 * the whole list, change it in memory and write it back. A stored label belongs to the line by its
 * graphType and pairs with a movable one when its guid equals m_Identity. The loaded result of a
 * load is what the next save needs as labelsLoaded.
 */
#include "graphs/data/RecordLabels.h"

#include "database/I_Db.h"
#include "graphs/data/LabelConversions.h"
#include "graphs/overlays/MovableLabel.h"
#include "model/cells/DataCell.h"
#include "model/cells/Labels.h"

#include <QMutexLocker>

#include <algorithm>
#include <memory>

namespace {

// The line's own database goes before the cell's; null when the line has neither.
I_Db* DbOf(const RecordLabelLine& line) {
    if (line.Db)
        return line.Db;
    return line.Cell ? line.Cell->GetDb() : nullptr;
}

// A null list holds no identity, so a save with labelsLoaded and no movable list removes every
// stored label of the line's type.
bool HasIdentity(const std::vector<CMovableLabel*>* labels, const QString& guid) {
    if (!labels)
        return false;
    for (const CMovableLabel* label : *labels) {
        if (label && label->m_Identity == guid)
            return true;
    }
    return false;
}

// The stored label with the guid, searched from the last; null when none has it.
Label* FindStored(XML_ItemVect<Label>& list, const QString& guid) {
    for (int i = list.GetCount() - 1; i >= 0; --i) {
        if (list[i] && list[i]->guid == guid)
            return list[i];
    }
    return nullptr;
}

// Fills a stored label from a movable one, from the line's units into the given ones.
void FillStored(const RecordLabelLine& line, const CMovableLabel* m, Label* label, int32_t cellId,
                const k220::PhysicalUnit& yTo, int32_t xTo) {
    // The first flag that is set decides, so a line with both KeepX and TimeAxis is filled as a
    // time line. LoadRecordLabels tests the flags in the same order; keep the two alike, or labels
    // are read back by the wrong conversion.
    if (line.Orbit)
        FillPolarLabel(m, label, cellId, line.RecordId, line.DisplayYUnit, yTo, line.Orbit);
    else if (line.KeepX)
        FillTimeLineLabel(m, label, cellId, line.RecordId, line.DisplayYUnit, yTo);
    else if (line.TimeAxis)
        FillTimeLabelXml(m, label, cellId, line.RecordId, line.DisplayYUnit, yTo, line.DisplayXCode, xTo);
    else
        StoreMovableLabel(m, label, cellId, line.RecordId, line.DisplayYUnit, yTo, line.DisplayXCode, xTo,
                          line.SpeedHz, line.YAxisType);
}

} // namespace

bool LoadRecordLabels(const RecordLabelLine& line, bool showStored, bool& loaded) {
    loaded = false;
    // Done before the checks, so a load that fails still leaves the line with an empty list and no
    // deleted pointers in it.
    if (line.MovableLabels) {
        for (CMovableLabel* label : *line.MovableLabels)
            delete label;
        line.MovableLabels->clear();
    }
    I_Db* db = DbOf(line);
    if (!line.Cell || line.RecordId < 1 || !db || !line.MovableLabels)
        return false;
    Labels stored;
    // With showStored off nothing is read: the conversion below gets an empty list, and the result
    // is true with loaded false.
    if (showStored && !db->ReadLabels(line.Cell, line.RecordId, &stored))
        return false;
    if (line.Orbit)
        CreatePolarLabels(&stored, line.MovableLabels, line.Owner, line.DisplayYUnit, line.LineType,
                          line.Orbit);
    else if (line.KeepX)
        CreateTimeLineLabels(&stored, line.MovableLabels, line.Owner, line.DisplayYUnit, line.LineType);
    else if (line.TimeAxis)
        CreateTimeLabelsFromXml(&stored, line.MovableLabels, line.Owner, line.DisplayXCode, line.DisplayYUnit,
                                line.LineType);
    else
        CreateMovableLabels(&stored, line.MovableLabels, line.Owner, line.DisplayXCode, line.DisplayYUnit,
                            line.SpeedHz, line.LineType, line.YAxisType);
    loaded = showStored;
    return true;
}

bool SaveRecordLabels(const RecordLabelLine& line, bool labelsLoaded) {
    I_Db* db = DbOf(line);
    if (!line.Cell || line.RecordId < 1 || !db)
        return false;
    Labels stored;
    // Without the stored list a write would drop the labels of the record's other lines.
    if (!db->ReadLabels(line.Cell, line.RecordId, &stored))
        return false;
    XML_ItemVect<Label>& list = stored.vLabels;
    // Held until the function returns, the write included. Being declared after stored, the lock
    // is released before the list that owns the mutex is destroyed.
    QMutexLocker lock(&list.GetLock());
    const std::vector<CMovableLabel*>* movable = line.MovableLabels;

    // Only a line that showed the stored labels can tell which of them the user deleted.
    if (labelsLoaded) {
        // Runs backward, so that a removal does not shift the positions still to be visited.
        for (int i = list.GetCount() - 1; i >= 0; --i) {
            Label* label = list[i];
            if (label && label->graphType == line.LineType && !HasIdentity(movable, label->guid))
                list.RemoveAt(i);
        }
    }

    const int32_t cellId = line.Cell->GetId();
    if (movable) {
        for (const CMovableLabel* m : *movable) {
            if (!m || m->m_LabelType != CMovableLabel::kUserLabel)
                continue;
            if (Label* found = FindStored(list, m->m_Identity)) {
                // A label already stored keeps its own units, whatever the graph shows now. The
                // unit is copied first because the fill takes it by reference while writing into
                // the same label.
                const k220::PhysicalUnit ownUnit = found->unitY;
                FillStored(line, m, found, cellId, ownUnit, found->axeXUnit);
                continue;
            }
            auto added = std::make_unique<Label>();
            // A new label has no units yet and takes the displayed ones.
            FillStored(line, m, added.get(), cellId, line.DisplayYUnit, line.DisplayXCode);
            list.Add(added.release());
        }

        // The label being dragged goes last, so that it is made last, on top, at the next load.
        for (const CMovableLabel* m : *movable) {
            if (!m || !m->IsPressed())
                continue;
            if (Label* found = FindStored(list, m->m_Identity)) {
                // The copy is made while the old label still exists, then takes its place at the
                // end: A, B, C with B pressed becomes A, C, B.
                auto copy = std::make_unique<Label>();
                CopyLabelProperties(found, copy.get());
                LockedPtrArray::Remove(list, found);
                delete found;
                list.Add(copy.release());
            }
            // Stops at the first pressed label, even when it has no stored counterpart.
            break;
        }
    }
    return db->WriteLabels(line.Cell, line.RecordId, &stored);
}

bool RemoveStoredRecordLabels(const RecordLabelLine& line, const std::vector<QString>& titles) {
    I_Db* db = DbOf(line);
    if (titles.empty())
        return true;
    if (!line.Cell || line.RecordId < 1 || !db)
        return false;
    Labels stored;
    if (!db->ReadLabels(line.Cell, line.RecordId, &stored))
        return false;
    XML_ItemVect<Label>& list = stored.vLabels;
    bool removed = false;
    {
        // The block ends the lock before the list is written.
        QMutexLocker lock(&list.GetLock());
        for (int i = list.GetCount() - 1; i >= 0; --i) {
            const Label* l = list[i];
            // Titles are compared with the guid, and the type must match too: a line of type 2
            // leaves a label of type 1 in place even if its guid is listed.
            if (l && l->graphType == line.LineType &&
                std::find(titles.begin(), titles.end(), l->guid) != titles.end()) {
                list.RemoveAt(i);
                removed = true;
            }
        }
    }
    return !removed || db->WriteLabels(line.Cell, line.RecordId, &stored);
}
