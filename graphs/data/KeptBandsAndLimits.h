#pragma once

#include <QString>

#include <memory>

class BandsXml;
class CDataCell;
class I_DB_TreeItem;
class LimPackVect;

// What a band or limit edit changes in a tree item, taken before the edit: its own bands, the
// inherited bands it ignores and, for a cell, its limit packs. When the item's row cannot be
// saved they are put back, so that the item holds what its file holds.
class CKeptBandsAndLimits {
public:
    explicit CKeptBandsAndLimits(I_DB_TreeItem* item);
    ~CKeptBandsAndLimits();
    CKeptBandsAndLimits(const CKeptBandsAndLimits&) = delete;
    CKeptBandsAndLimits& operator=(const CKeptBandsAndLimits&) = delete;

    // Saves the item's row; a failed save puts back what was kept and gives false.
    bool Save();
    void Restore();

private:
    I_DB_TreeItem* m_pItem = nullptr;
    CDataCell* m_pCell = nullptr;
    std::unique_ptr<BandsXml> m_pBands;
    QString m_Ignored;
    std::unique_ptr<LimPackVect> m_pPacks;
};
