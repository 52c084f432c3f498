/*
 * Serves tree model tests with rows held in maps keyed by tree id, images by image id, which a
 * test can fill directly or make fail through the flags. InsertTreeItem gives a new branch its id,
 * writes its row, then takes sensors and bearings out of the branch and stores them under that id;
 * the read calls hand copies back. Tree items, sensors and bearings draw their new ids from one
 * shared counter. DeleteTreeItem first sends each child through its own DeleteFromDb and drops the
 * branch's rows last, so a failure below leaves them in place.
 */
#pragma once

// A database object that keeps tree, sensor, bearing, note, mark and image rows in memory
// and counts every call, as a back-end would be reached by the tree model.
#include "database/I_Db.h"
#include "model/cells/DataCell.h"
#include "model/tree/Branch.h"
#include "model/tree/SensorSettings.h"
#include "model/tree/TreeNote.h"
#include "model/tree/TreeXml.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <climits>
#include <map>
#include <vector>

class TreeDbDouble : public I_Db {
public:
    TreeDbDouble() : I_Db(QStringLiteral("Double"), nullptr) {}
    // Releases the tree while the maps and overrides still exist. Left to the base destructor, a
    // virtual call made by a dying branch could no longer reach this class.
    ~TreeDbDouble() override { m_pTreeRoot.reset(); }

    // Every call by name, in order.
    QStringList calls;
    // Counts exact matches. Calls made from inside are logged too, such as SaveTreeSensor from
    // InsertTreeItem, and so are calls that a fail flag rejects; IsConnected leaves no entry.
    int Count(const QString& name) const { return int(calls.count(name)); }

    bool connected = true;
    bool failSensorRead = false;
    bool failSensorWrite = false;
    bool failBearingDelete = false;
    bool failBearingWrite = false;
    bool failInsert = false;
    int32_t nextId = 100;

    struct TreeRow {
        int32_t parent = 0;
        QString name;
        QString groups;
        QString params;
    };
    std::map<int32_t, TreeRow> treeRows;
    std::map<int32_t, std::vector<ChannelSensorRec>> sensorRows; // by tree id, TreePos order
    std::map<int32_t, std::vector<BearingRec>> bearingRows;      // by tree id
    std::map<int32_t, std::vector<NoteRowRec>> noteRows;         // by tree id
    std::map<int32_t, QStringList> markRows;                     // mark names by tree id
    std::map<int32_t, tImage> imageRows;                         // by image id

    // Takes ownership and destroys the root held before.
    void SetRoot(CBranch* root) { m_pTreeRoot.reset(root); }
    // Files the cell under the id it has now, so set the id first; a later change does not move
    // the entry.
    void MapCell(CDataCell* cell) { m_Cells[cell->GetId()] = cell; }

    bool IsConnected() override { return connected; }

    // The list is emptied either way. No entry for the item gives false, while an entry with no
    // rows gives true and an empty list.
    bool ReadTreeNotes(I_DB_TreeItem* item, std::vector<TreeNoteRec>& notes) override {
        calls << "ReadTreeNotes";
        notes.clear();
        auto it = noteRows.find(item->GetId());
        if (it == noteRows.end())
            return false;
        for (const NoteRowRec& row : it->second) {
            TreeNoteRec note;
            TreeNoteFromDbRow(note, &row);
            notes.push_back(note);
        }
        return true;
    }
    // A mark's id is its tree's: deleting one deletes the marks of that tree.
    bool ReadTreeMarks(I_DB_TreeItem* item, std::vector<TreeMarkRec>& marks) override {
        calls << "ReadTreeMarks";
        marks.clear();
        auto it = markRows.find(item->GetId());
        // Unlike with notes, having no entry is a success with an empty list.
        if (it == markRows.end())
            return true;
        for (const QString& name : it->second) {
            TreeMarkRec mark;
            mark.Id = item->GetId();
            mark.Name = name;
            marks.push_back(mark);
        }
        return true;
    }
    bool DeleteTreeMarkById(int markId) override {
        calls << "DeleteTreeMarkById";
        return markRows.erase(markId) > 0;
    }
    bool DeleteTreeMarksOfItem(I_DB_TreeItem* item) override {
        calls << "DeleteTreeMarksOfItem";
        markRows.erase(item->GetId());
        return true;
    }
    bool DeleteImage(int id) override {
        calls << "DeleteImage";
        return imageRows.erase(id) > 0;
    }
    bool ReadImage(int id, tImage* image) override {
        calls << "ReadImage";
        auto it = imageRows.find(id);
        if (it == imageRows.end())
            return false;
        *image = it->second;
        return true;
    }

    bool ReadTreeSensors(I_DB_TreeItem* item, ChannelSensorRec* block) override {
        calls << "ReadTreeSensors";
        ResetChannelSensors6(block);
        auto it = sensorRows.find(item->GetId());
        if (failSensorRead || it == sensorRows.end() || it->second.empty())
            return false;
        // Rows are placed by their TreePos, not by their index. The block was reset above, so a
        // slot without a row keeps the reset values rather than the caller's old ones.
        for (const ChannelSensorRec& row : it->second)
            if (ChannelSensorRec* slot = GetChannelSensorSlot(block, uint32_t(row.TreePos)))
                *slot = row;
        return true;
    }
    bool SaveTreeSensor(I_DB_TreeItem* item, ChannelSensorRec* block) override {
        calls << "SaveTreeSensor";
        if (failSensorWrite)
            return false;
        std::vector<ChannelSensorRec>& rows = sensorRows[item->GetId()];
        // From here rows[i] must be the row of position i + 1, so rows entered by hand before a
        // save need that order.
        rows.resize(kChannelSensorCount);
        for (int i = 0; i < kChannelSensorCount; ++i) {
            // INT_MAX marks an unused slot; a row stored earlier at that place is kept, not
            // deleted.
            if (block[i].SensorId == INT_MAX)
                continue;
            // The stored row's id wins over the one in the block. A first save of block[2] takes
            // nextId and gets TreePos 3; a second save keeps that id.
            if (rows[size_t(i)].ID <= 0)
                block[i].ID = nextId++;
            else
                block[i].ID = rows[size_t(i)].ID;
            rows[size_t(i)] = block[i];
            rows[size_t(i)].TreePos = i + 1; // the place in the block counts
        }
        // As the back-ends do: the new ids go back while the branch's sensor lock is held.
        if (auto* branch = dynamic_cast<CBranch*>(item))
            branch->SetChannelSensors(block, true);
        return true;
    }

    bool ReadTreeBearings(I_DB_TreeItem* item, std::vector<BearingRec>& list) override {
        calls << "ReadTreeBearings";
        auto it = bearingRows.find(item->GetId());
        if (it == bearingRows.end() || it->second.empty())
            return false;
        list = it->second;
        std::sort(list.begin(), list.end(),
                  [](const BearingRec& a, const BearingRec& b) { return a.Name < b.Name; });
        return true;
    }
    bool SaveTreeBearing(I_DB_TreeItem* item, std::vector<BearingRec>& list) override {
        calls << "SaveTreeBearing";
        if (failBearingWrite)
            return false;
        std::vector<BearingRec>& rows = bearingRows[item->GetId()];
        // New ids are written into the caller's list. A positive id replaces the row with the same
        // id in this tree and adds nothing if there is none.
        for (BearingRec& b : list) {
            if (b.Id <= 0) {
                b.Id = nextId++;
                b.TreeId = item->GetId();
                rows.push_back(b);
            } else {
                for (BearingRec& r : rows)
                    if (r.Id == b.Id)
                        r = b;
            }
        }
        return true;
    }
    bool DeleteTreeBearing(I_DB_TreeItem*, const int* id) override {
        calls << "DeleteTreeBearing";
        if (failBearingDelete)
            return false;
        // The item is not used: the id is looked for under every tree, and finding none is still a
        // success.
        for (auto& [treeId, rows] : bearingRows)
            std::erase_if(rows, [id](const BearingRec& b) { return b.Id == *id; });
        return true;
    }

    // As the back-ends: a new row gets an id and its sensors and bearings are written; a
    // failed insert destroys the object.
    bool InsertTreeItem(CBranch* item) override {
        calls << "InsertTreeItem";
        auto* parent = dynamic_cast<CBranch*>(item->GetParent());
        if (item->GetId() <= 0) {
            // An item without a parent can only become the first root; with a root already held it
            // is refused.
            if (failInsert || (!parent && m_pTreeRoot)) {
                delete item;
                return false;
            }
            // The id must be set before the rows are written, because they are keyed by it.
            item->SetId(nextId++);
            if (!parent)
                m_pTreeRoot.reset(item);
            WriteRow(item);
            std::vector<ChannelSensorRec> block(kChannelSensorCount);
            if (item->GetChannelSensors(block.data(), false))
                SaveTreeSensor(item, block.data());
            std::vector<BearingRec> bearings;
            if (item->GetBearings(bearings))
                item->SetBearings(bearings);
            return true;
        }
        // An item that already has an id gets only its tree row rewritten; failInsert, sensors and
        // bearings play no part.
        WriteRow(item);
        return true;
    }
    bool DeleteTreeItem(CBranch* item, I_InfoWnd* progress, double from, double to) override {
        calls << "DeleteTreeItem";
        if (item == m_pTreeRoot.get())
            return false;
        const uint64_t n = item->GetChildCount();
        // Taken before the loop because the child count shrinks. From 0 to 100 with four children
        // each gets 25, so the second reports 25 to 50; zero children would divide by zero.
        const double share = n ? (to - from) / double(n) : 0;
        // Always takes the first child, so a successful DeleteFromDb must also remove the child
        // from this list, or the loop would not end.
        while (item->GetChildCount() > 0) {
            auto* child = dynamic_cast<I_DB_TreeItem*>(item->GetChild(0));
            if (!child || !child->DeleteFromDb(progress, from, from + share))
                return false;
            from += share;
        }
        const int32_t id = item->GetId();
        treeRows.erase(id);
        sensorRows.erase(id);
        noteRows.erase(id);
        bearingRows.erase(id);
        return true;
    }

private:
    void WriteRow(CBranch* item) {
        auto* parent = dynamic_cast<CBranch*>(item->GetParent());
        TreeRow& row = treeRows[item->GetId()];
        row.parent = parent ? parent->GetId() : 0;
        row.name = item->GetName();
        row.groups = item->GetGroupsCopy()->ToText();
        row.params = item->GetParams() ? item->GetParams()->ToText() : QString();
    }
};
