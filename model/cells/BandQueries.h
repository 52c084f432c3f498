#pragma once

// Operations on band definitions, limit packs and unit captions that the graph windows, the
// band and limit dialogs and the tree share. No state of their own; the defaults come from
// the program settings.
#include "core/k220/PhysicalUnit.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

class BandXml;
class I_TreeItem;
class LimitsPack;

// An entry of the pickers' lists: a text and its code.
struct NamedCode {
    QString text;
    int32_t code = 0;
};

// Both missing is equal, one missing is not; "guid" and "branchId" are not compared.
bool BandsEqual(const BandXml* a, const BandXml* b);
// Both missing is equal, one missing is not; "guid", the second level and the order
// parameters are not compared. The lists are read under their locks.
bool LimitsPacksEqual(const LimitsPack* a, const LimitsPack* b);
inline bool LimitsPackEquals(const LimitsPack* a, const LimitsPack* b) {
    return LimitsPacksEqual(a, b);
}

// A copy of the first band of that name on the item or up its parents (cells and branches);
// null for an empty name, or when the walk reaches the root or an item of another kind.
std::unique_ptr<BandXml> FindBandInherited(I_TreeItem* item, const QString& name);
std::unique_ptr<BandXml> FindBandUpTree(I_TreeItem* item, const QString& name);

// "Band " followed by one more than the largest number of the names that start with the
// prefix's characters, grouped as the region writes thousands; "Band 1" without such names.
QString NextDefaultBandName(const QStringList& names);
inline QString ProposeBandName(const QStringList& names) {
    return NextDefaultBandName(names);
}

// The display unit setting of the quantity; the undefined unit for a quantity without one.
k220::PhysicalUnit& GetUnitSettingForQuantity(k220::PhysicalUnit& out, int32_t quantity);
inline k220::PhysicalUnit& GetDisplayUnitOfQuantity(k220::PhysicalUnit& out, int32_t quantity) {
    return GetUnitSettingForQuantity(out, quantity);
}

// Appends the nine quantities (Acceleration 4 first, Frequency 7 last); the list is not
// emptied.
void FillQuantityChoices(std::vector<NamedCode>& list);

// "[u, d extra]" in bracket style, else "u (d extra)", or u alone without a detection type.
QString FormatUnitLabel(const k220::PhysicalUnit& unit, int32_t detectType, bool brackets,
                        const QString& extra = QString());

// The unit of amplitudes with the detection they are given in, as every graph axis and cursor bar
// shows it: "mm/s (RMS)"; the unit alone for a detection other than RMS, 0-P and P-P.
QString UnitWithDetectionText(const k220::PhysicalUnit& unit, int32_t detectType);

// The caption of a waterfall's depth axis by its kind: 1 time, 2 order, 3 speed with the
// speed unit setting; empty for any other kind.
QString GetWaterfallZAxisCaption(int32_t kind);
inline QString GetDepthAxisTitle(int32_t kind) {
    return GetWaterfallZAxisCaption(kind);
}
