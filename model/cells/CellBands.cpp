// The cell's own bands, the bands in force for it with their enabled limit packs, and its
// graph labels.
#include "model/cells/CellBands.h"

#include "model/cells/Labels.h"
#include "model/tree/TreeBands.h"
#include "model/tree/TreeXml.h"

#include <QMutexLocker>

void CDataCell::GetBands(std::vector<std::unique_ptr<BandXml>>& out, bool withIgnored) const {
    out.clear();
    CopyBandsOut(m_pCellBands.get(), -1, out, withIgnored);
}

// The caller owns the returned object and must delete it. It is never null: a cell without bands
// gives an empty list.
BandsXml* CDataCell::GetBandsCopy() const {
    auto* copy = new BandsXml;
    if (m_pCellBands)
        m_pCellBands->CopyTo(copy);
    return copy;
}

// Fills the existing list object in place, so whoever shares the pointer sees the new bands.
// SetBandsXml instead swaps in a new object, and holders of the old one keep the old bands.
void CDataCell::SetBands(const std::vector<std::unique_ptr<BandXml>>& bands) {
    if (!m_pCellBands)
        m_pCellBands = std::make_shared<BandsXml>();
    CopyBandsIn(*m_pCellBands, -1, bands);
}

void CDataCell::SetBandsXml(const BandsXml& bands) {
    auto replaced = std::make_shared<BandsXml>();
    bands.CopyTo(replaced.get());
    m_pCellBands = std::move(replaced);
}

std::unique_ptr<BandXml> CDataCell::FindBand(const QString& guid) const {
    if (!m_pCellBands)
        return nullptr;
    const auto& list = m_pCellBands->BandVect;
    // The lock covers both the search and the copy, so the band cannot change halfway; the caller
    // gets its own copy and needs no lock.
    QMutexLocker lock(&list.GetLock());
    for (int i = 0; i < list.GetCount(); ++i) {
        const BandXml* band = list.GetAt(i);
        if (band && band->guid == guid) {
            auto copy = std::make_unique<BandXml>();
            band->CopyTo(copy.get());
            return copy;
        }
    }
    return nullptr;
}

bool CDataCell::CollectEffectiveBands(std::vector<std::unique_ptr<BandXml>>& out) {
    return CollectInheritedBands(this, out, 1, 0) != 0;
}

// On return packs[i] belongs to bands[i]. True only says that bands are in force: both lists can
// still come back empty when none of them has an enabled pack.
bool CDataCell::GetBandsWithLimits(std::vector<std::unique_ptr<BandXml>>& bands,
                                   std::vector<std::vector<LimitsPackPtr>>& packs) {
    bands.clear();
    packs.clear();
    CollectEffectiveBands(bands);
    if (bands.empty())
        return false;
    // Walked from the back so that removing a band leaves the positions still to visit alone.
    for (size_t i = bands.size(); i-- > 0;) {
        std::vector<LimitsPackPtr> enabled;
        GetLimitPacksForBand(bands[i]->guid, enabled, false);
        if (enabled.empty())
            bands.erase(bands.begin() + std::ptrdiff_t(i));
        else
            packs.insert(packs.begin(), std::move(enabled));
    }
    return true;
}

std::unique_ptr<Labels> CDataCell::CloneLabels() const {
    auto copy = std::make_unique<Labels>();
    if (m_pLabels)
        m_pLabels->CopyTo(copy.get());
    return copy;
}

// Null labels are stored as an empty set, so m_pLabels is set after the first call.
void CDataCell::SetLabels(const Labels* labels) {
    auto replaced = std::make_shared<Labels>();
    if (labels)
        labels->CopyTo(replaced.get());
    m_pLabels = std::move(replaced);
}

int CDataCell::HasBands() {
    std::vector<std::unique_ptr<BandXml>> bands;
    CollectInheritedBands(this, bands, 0, 0);
    return bands.empty() ? 0 : 1;
}
