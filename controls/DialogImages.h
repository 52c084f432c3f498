#pragma once

#include "database/DbRecords.h"

#include <QImage>
#include <QStringList>

#include <memory>
#include <vector>

class I_Db;
class IIconTreeWindow;

// One image of a dialog's own copy: the record (its stored bytes kept as read) and the
// decoded picture.
struct DlgImage {
    tImage rec;
    QImage bitmap;
};

// The images of one type that an icon or picture dialog works on until it saves: added
// ones get the ids -1, -2, ... and are encoded only when stored.
class DialogImages {
public:
    DialogImages(I_Db* db, IIconTreeWindow* treeWindow, int type, int largestSide);

    // The images of the type, ordered by name; false (and what was read kept) on a failed read.
    bool Load();
    // Adds every path that decodes, in order; the names of those that do not come back.
    QStringList AddFiles(const QStringList& paths);
    // Removes the images at the list rows, remembering the ids for the database.
    void DeleteRows(std::vector<int> rows);
    // The stored images of the type differ from the list (a failed read counts as a change).
    bool HasChanges() const;
    // Deletes the removed ids, clears them from the tree's branches and stores every image.
    void Save();
    // A sub-type 1 to 4 is held by one image only.
    void SetSubType(int row, int subType);

    std::vector<std::unique_ptr<DlgImage>>& Images() { return m_images; }
    DlgImage* At(int row) const;
    int Count() const { return int(m_images.size()); }
    int RowOfId(int32_t id) const;

private:
    void ClearDeletedIcons(const std::vector<int32_t>& deleted);

    I_Db* m_db;
    IIconTreeWindow* m_treeWindow;
    int m_type;
    int m_largestSide;
    std::vector<std::unique_ptr<DlgImage>> m_images;
    std::vector<int32_t> m_deleted;
    int32_t m_newIds = 0;
};
