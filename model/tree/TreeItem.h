#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class I_Db;
class I_InfoWnd;
class CDataCell;
class CBranch;
class I_DB_TreeItem;
struct FILETIME;
class BandXml;
class BandsXml;
struct tImage;

// Item kinds of the machine tree.
enum TreeItemKind : int32_t {
    TREE_ITEM_NONE = 0,
    TREE_ITEM_BRANCH = 1,
    TREE_ITEM_DATA_CELL = 2,
};

// A node of any tree the tree controls walk: the database tree, the route trees of the
// instruments. The bodies here are the neutral answers of an item with no children.
class I_TreeItem {
public:
    I_TreeItem() = default;
    virtual ~I_TreeItem() = default;
    I_TreeItem(const I_TreeItem&) = delete;
    I_TreeItem& operator=(const I_TreeItem&) = delete;

    virtual QString GetName() const { return {}; }
    // A linked item shows the text of the item it stands for.
    virtual QString GetDisplayText(bool preferShortName) const;
    virtual bool IsExcludedFromRoutePath() const { return false; }
    virtual int32_t GetAuxIntA() const { return 0; }
    virtual void SetAuxIntA(int32_t value) { (void)value; }
    virtual I_TreeItem* GetParent() const { return nullptr; }
    virtual uint64_t GetChildCount() const { return 0; }
    virtual I_TreeItem* GetChild(uint64_t index) const {
        (void)index;
        return nullptr;
    }
    virtual void SetChild(uint64_t index, I_TreeItem* item) {
        (void)index;
        (void)item;
    }
    // Unlinks the child without destroying it.
    virtual bool RemoveChild(I_TreeItem* item) {
        (void)item;
        return false;
    }
    virtual int32_t GetSortId() const { return 0; }
    virtual void SetSortId(int32_t sortId) { (void)sortId; }
    virtual bool HasChildren() const { return false; }
    virtual int32_t GetAuxIntB() const { return 0; }
    virtual void SetAuxIntB(int32_t value) { (void)value; }
    virtual int32_t GetAuxIntC() const { return 1; }
    virtual void SetAuxIntC(int32_t value) { (void)value; }
    virtual int32_t GetReservedIntA() const { return 0; }
    virtual QString GetNotesText() const { return {}; }

    // --- Confirmation notes (TreeConfirmNotes.cpp) ---
    // A note of a branch dated now: "Confirmed value ..." carrying t as its confirmation time
    // for 0 < t < DBL_MAX, else "Confirmation was removed". False for an item that is no
    // branch, without database, or when the note was not stored.
    virtual bool WriteConfirmNote(double t);
    // The note "Undo Confirmation" of a branch, dated now; false as above.
    virtual bool WriteUnconfirmUndoNote();
    // --- End of confirmation notes ---

    I_TreeItem* GetLink() const { return m_pLink; }
    void SetLink(I_TreeItem* link) { m_pLink = link; }
    int32_t GetTreeFlag() const { return m_TreeFlag; }
    void SetTreeFlag(int32_t flag) { m_TreeFlag = flag; }

    // --- Position in the tree ---
    // The sort id below the ancestor (or at the top), else the parent's key times 10 plus
    // the sort id, in 32-bit two's complement.
    int32_t GetPositionKey(const I_TreeItem* ancestor) const;
    // True when the other item is a strict ancestor.
    bool IsDescendantOf(const I_TreeItem* other) const;
    // The highest sort id among the children; 0 without children.
    int32_t GetMaxChildSortId() const;
    // The tacho branch of a machine branch; null for any other item.
    I_TreeItem* FindTachoItem() const;
    // A picture of the item's database by its id; false for an item that is no branch.
    bool ReadImage(int32_t id, tImage* image) const;

    // --- Search (TreeSearch.cpp) ---
    // The item as a database item, without the cost of a cast; null for other items.
    virtual I_DB_TreeItem* AsDbItem() { return nullptr; }
    virtual const I_DB_TreeItem* AsDbItem() const { return nullptr; }
    // Every database descendant of the kind (0 any), through all levels, in document order.
    void CollectDbDescendants(std::vector<I_DB_TreeItem*>& list, int32_t kind) const;
    void CollectDbChildren(std::vector<I_DB_TreeItem*>& list, int32_t kind) const {
        CollectDbDescendants(list, kind);
    }
    // -1 when the item is no child of this one.
    int64_t IndexOfChild(const I_TreeItem* child) const;
    // Null out of range or for a child that is not a database item.
    I_DB_TreeItem* GetDbChild(uint64_t index) const;
    // The first child branch with exactly that name.
    I_DB_TreeItem* FindChildBranchByName(const QString& name) const;

    // --- Route entry location texts (TreePathsOps.cpp) ---
    // Appends the item's location text, then those of its ancestors up to below stop. A branch
    // takes part when force is set or its "UseInRoutePath" is 1; a cell gives its name alone.
    void CollectRoutePathTexts(QStringList& texts, const I_TreeItem* stop, bool force) const;

protected:
    I_TreeItem* m_pLink = nullptr; // not owned
    int32_t m_TreeFlag = 1;        // kept for the route tree, never read by the model
};

// A tree item stored in a database: the branches and the data cells. It owns its children.
class I_DB_TreeItem : public I_TreeItem {
public:
    // Severity ids above this are never kept.
    static constexpr int32_t kMaxSeverityId = 10000;

    explicit I_DB_TreeItem(I_Db* db);
    ~I_DB_TreeItem() override;

    QString GetName() const override { return m_Name; }
    QString GetDisplayText(bool preferShortName) const override;
    bool IsExcludedFromRoutePath() const override { return false; }
    int32_t GetAuxIntA() const override { return m_AuxIntA; }
    void SetAuxIntA(int32_t value) override { m_AuxIntA = value; }
    I_TreeItem* GetParent() const override { return m_pParent; }
    uint64_t GetChildCount() const override { return m_Children.size(); }
    I_TreeItem* GetChild(uint64_t index) const override;
    void SetChild(uint64_t index, I_TreeItem* item) override;
    bool RemoveChild(I_TreeItem* item) override;
    int32_t GetSortId() const override { return m_SortId; }
    void SetSortId(int32_t sortId) override { m_SortId = sortId; }
    bool HasChildren() const override { return !m_Children.empty(); }
    int32_t GetAuxIntB() const override { return m_AuxIntB; }
    void SetAuxIntB(int32_t value) override { m_AuxIntB = value; }
    int32_t GetAuxIntC() const override { return m_AuxIntC; }
    void SetAuxIntC(int32_t value) override { m_AuxIntC = value; }
    int32_t GetReservedIntA() const override { return 0; }
    QString GetNotesText() const override { return {}; }

    // 1 when the tree filter's last search matched the item; the filter alone reads and writes it.
    int32_t nFilterMark = 0;

    I_DB_TreeItem* AsDbItem() override { return this; }
    const I_DB_TreeItem* AsDbItem() const override { return this; }
    // 1 branch, 2 data cell.
    virtual int32_t GetItemKind() const { return TREE_ITEM_NONE; }
    // Deletes the item and what it owns from the database, then unlinks and destroys it.
    virtual bool DeleteFromDb(I_InfoWnd* progress, double from, double to);
    virtual bool GetShortName(QString& out) const;
    virtual bool TestFlagRecursive() { return false; }
    virtual bool InsertIntoDb() { return false; }
    // The severity id; a stored value above 10000 is reset to -1 first.
    virtual int32_t GetSeverityId();
    // Keeps the id, or -1 for one above 10000; gives what is kept.
    virtual int32_t SetSeverityId(int32_t severityId);
    // A data cell's confirmation time, when it is above 0 and not the no-value marker.
    virtual bool GetCellPositiveValue(double& out);
    // Raises the time to the latest confirmation time of a confirmed note of this branch or
    // of an ancestor; true when raised.
    virtual bool GetLatestNoteTime(double& time);

    // --- Placement, structure and saving (TreePathsOps.cpp) ---
    // Every item may be dropped below this one: none is null, this item, its parent or an
    // ancestor of it, and each passes CheckPlacement.
    bool CanTakeItems(const std::vector<I_TreeItem*>& items);
    // 1 when both subtrees match: cells by type code and name, branches child by child.
    int HasSameStructure(const I_DB_TreeItem* other) const;
    // Stores every descendant in document order.
    void SaveSubtree();
    // The ancestors, the descendants and the item in one transaction; 0 without a database.
    int SaveWithAncestorsAndSubtree();
    int SaveSubtreeInTransaction() { return SaveWithAncestorsAndSubtree(); }
    int StoreSubtreeAndAncestors() { return SaveWithAncestorsAndSubtree(); }
    virtual int32_t GetReservedIntB() const { return 0; }
    // Appends copies of the item's bands (with withIgnored also those marked ignored).
    virtual void GetBands(std::vector<std::unique_ptr<BandXml>>& out, bool withIgnored) const;
    // A new copy the caller releases, or null.
    virtual BandsXml* GetBandsCopy() const { return nullptr; }
    // Takes copies of the non-null bands.
    virtual void SetBands(const std::vector<std::unique_ptr<BandXml>>& bands);
    virtual void SetBandsXml(const BandsXml& bands);
    virtual QString GetIgnoredInheritedBands() const { return {}; }
    virtual void SetIgnoredInheritedBands(const QString& text) { (void)text; }
    // The confirmation time of a data cell; the cell classes give it, 0 elsewhere.
    virtual double GetConfirmTime() const { return 0.0; }

    // Links the child in by sort id (after the children with an equal id), under the lock,
    // and makes it one level deeper than this item.
    void InsertChildSorted(I_DB_TreeItem* child);
    // In memory only.
    void SetName(QString name) { m_Name = std::move(name); }

    I_Db* GetDb() const { return m_pDb; }
    int32_t GetId() const { return m_Id; }
    void SetId(int32_t id) { m_Id = id; }
    void SetParent(I_TreeItem* parent) { m_pParent = parent; }
    int32_t GetIconId() const { return m_IconId; }
    void SetIconId(int32_t iconId) { m_IconId = iconId; }
    // The item itself first, then its children depth first: the item of the kind (1 branch,
    // 2 data cell) with the database id; null when absent or for any other kind (TreeLookups.cpp).
    I_DB_TreeItem* FindById(int32_t id, int32_t kind);

    // --- Collectors and look-ups (TreeSearch.cpp); they append and never empty the list ---
    // A cell itself (unless already listed); a branch itself, then its children's.
    void CollectSubtree(std::vector<I_DB_TreeItem*>& list);
    // The data cells below, in document order; a cell already listed is not added again.
    void CollectCells(std::vector<CDataCell*>& list);
    // As CollectCells, served from the last collection within 100 ms unless a child was
    // removed from the item or an item below it since.
    void GetCellsCached(std::vector<CDataCell*>& list);
    void CollectDirectDbChildren(std::vector<I_DB_TreeItem*>& list) const;
    // The branch itself when it is a measuring point, else the points below it.
    void CollectMeasuringPoints(std::vector<I_DB_TreeItem*>& list);
    // The points below the branch, not the branch itself.
    void CollectMeasuringPointsBelow(std::vector<I_DB_TreeItem*>& list);
    void CollectMachines(std::vector<CBranch*>& list);
    // The first item in document order, this one included, of that kind and id.
    I_DB_TreeItem* FindItem(int32_t id, int32_t kind);
    // Some data cell below answers HasDataInRange.
    bool AnyCellHasDataInRange(const FILETIME& from, const FILETIME& to);
    bool HasCellDataInRange(const FILETIME& from, const FILETIME& to) {
        return AnyCellHasDataInRange(from, to);
    }

    // The data cells below the item as last collected, with the tick of that collection.
    std::vector<CDataCell*>& GetCellCache() { return m_CellCache; }
    uint32_t GetCellCacheStamp() const { return m_CellCacheStamp; }
    void SetCellCacheStamp(uint32_t tick) { m_CellCacheStamp = tick; }

    // --- Severity roll-up and cell matching (TreeSeverity.cpp, TreeWalk.cpp) ---
    // The worst level among the direct children's current ids (unknown ids passed over),
    // then the same for each ancestor branch up to the root; this item's new id.
    int32_t RefreshSeverityUpward();
    // Appends every data cell below with a limit pack for the band; false for an empty guid.
    bool CollectCellsMatching(std::vector<CDataCell*>& list, const QString& bandGuid);
    // The upgrade of the old band rows and limit groups below this item (TreeWalk.cpp).
    bool ConvertBandsOfSubtree();
    // --- End of severity roll-up and cell matching ---

    // --- Relative path (RelativePath.cpp) ---
    // The names from below the ancestor down to the item, joined by "\"; the item's name alone
    // directly below it. An ancestor that is not above the item gives the path from the root.
    QString GetRelativePath(const I_TreeItem* ancestor) const;

protected:
    I_Db* m_pDb = nullptr; // not owned
    QString m_Name;
    int32_t m_Id = -1;
    I_TreeItem* m_pParent = nullptr; // not owned
    int32_t m_SortId = 0;
    int32_t m_SeverityId = 0;
    int32_t m_IconId = -1;
    std::vector<I_TreeItem*> m_Children; // owned
    int32_t m_AuxIntC = 1;
    std::mutex m_ChildLock;
    uint32_t m_CellCacheStamp = 0;
    std::vector<CDataCell*> m_CellCache; // not owned
    bool m_CellCacheDropped = false;     // a child was removed since the last collection
    int32_t m_AuxIntB = 0;
    int32_t m_AuxIntA = 0; // depth below the root
};
