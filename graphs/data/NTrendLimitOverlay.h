#pragma once

#include "core/k220/PhysicalUnit.h"
#include "graphs/overlays/MovableTrendLimit.h"
#include "graphs/overlays/TrendLimitOwner.h"

#include <memory>

class CDataCell;
class CINTrendGen_StaticDC;
class INTrendProvider;
class I_Db;

// The limit overlay of a static-cell N-trend: a release goes to its generator, which saves
// it; the write-back reaches its own list.
class CNTrendLimitOverlay : public INTrendLimitSource, public CMovableTrendLimit {
public:
    // generator may be null: the overlay then saves nothing.
    CNTrendLimitOverlay(CINTrendGen_StaticDC* generator, int32_t id, I_Db* db, const LevelList& limits,
                        int editable);
    LevelList& Limits() { return m_Limits; }
    bool IsEditable() const { return m_Editable != 0; }
    int StoreNTrendLimits(platform::ui::WndBase* window, int force, int32_t* cellId) override;

private:
    CINTrendGen_StaticDC* m_pGenerator; // borrowed, may be null
};

// What the limit overlay of a static-cell N-trend is built from.
struct NTrendLimitSetup {
    CINTrendGen_StaticDC* generator = nullptr; // saves the overlay on a release; may be null
    CDataCell* cell = nullptr;
    I_Db* db = nullptr;
    bool bufferHasGenerator = false; // the generator's buffer exists and holds a generator
    bool bufferEditable = false;     // the buffer lets its limits be edited
};

// The overlay of the cell's enabled limit packs in the unit; null when the cell has none that
// can be shown (no pack, one pack of type 3 or of an unknown type, no buffer or database).
std::unique_ptr<CMovableTrendLimit> BuildNTrendLimitOverlay(const NTrendLimitSetup& setup,
                                                            const k220::PhysicalUnit& unit);

// Writes the overlay's thresholds (in the amplitude series' unit) and level ids into the
// cell's only enabled pack and stores the cell. The overlay keeps its own unit, sorted; the
// pack gets the converted copies. False, and nothing changed, when the lists, the packs or the
// units do not fit.
bool SaveNTrendLimitOverlay(const NTrendLimitSetup& setup, CMovableTrendLimit* overlay,
                            INTrendProvider* amplitude);
