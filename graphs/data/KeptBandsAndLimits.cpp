/*
 * Copies an item's band and limit settings at construction and writes them back in Restore, which
 * Save calls when InsertIntoDb reports failure.
 */
#include "graphs/data/KeptBandsAndLimits.h"

#include "model/cells/DataCell.h"
#include "model/cells/LimitPacks.h"
#include "model/tree/TreeItem.h"
#include "model/tree/TreeXml.h"

// A null item also gives a null cell, so nothing is kept, Save returns false and Restore does
// nothing.
CKeptBandsAndLimits::CKeptBandsAndLimits(I_DB_TreeItem* item)
    : m_pItem(item), m_pCell(dynamic_cast<CDataCell*>(item)) {
    if (!m_pItem)
        return;
    m_pBands.reset(m_pItem->GetBandsCopy());
    m_Ignored = m_pItem->GetIgnoredInheritedBands();
    if (m_pCell)
        m_pPacks = m_pCell->CloneLimitPacks();
}

CKeptBandsAndLimits::~CKeptBandsAndLimits() = default;

bool CKeptBandsAndLimits::Save() {
    if (!m_pItem)
        return false;
    if (m_pItem->InsertIntoDb())
        return true;
    Restore();
    return false;
}

void CKeptBandsAndLimits::Restore() {
    if (!m_pItem)
        return;
    if (m_pBands)
        m_pItem->SetBandsXml(*m_pBands);
    m_pItem->SetIgnoredInheritedBands(m_Ignored);
    if (m_pCell && m_pPacks)
        m_pCell->SetLimitPacks(*m_pPacks);
}
