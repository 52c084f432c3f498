/*
 * Compares band and limit definitions, finds bands by name up the tree, proposes new band names
 * and builds the unit captions of graphs. The functions work on their arguments, and only the
 * display units and caption texts come from the global settings and text tables.
 * UnitWithDetectionText narrows the detection type and leaves the layout to FormatUnitLabel.
 */
#include "model/cells/BandQueries.h"

#include "core/CodeTexts.h"
#include "core/NumberText.h"
#include "core/PhysicalUnitUtils.h"
#include "core/texts/StrBands.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrUnits.h"
#include "model/cells/LimitPacks.h"
#include "model/tree/TreeItem.h"
#include "model/tree/TreeXml.h"
#include "settings/UserGlobalSettings.h"

#include <algorithm>

bool BandsEqual(const BandXml* a, const BandXml* b) {
    if (!a || !b)
        return !a && !b;
    return a->name == b->name && a->min == b->min && a->max == b->max && a->unit == b->unit &&
           a->detectTp == b->detectTp && a->ignore == b->ignore;
}

bool LimitsPacksEqual(const LimitsPack* a, const LimitsPack* b) {
    if (!a || !b)
        return !a && !b;
    // The plain fields are compared first, so packs that already differ there return without
    // taking a list lock.
    if (a->type != b->type || a->name != b->name || a->bandGuid != b->bandGuid ||
        a->stateGuid != b->stateGuid || !k220::UnitsEqual(a->unit, b->unit) || a->detectTp != b->detectTp ||
        a->quelmlim_lvl != b->quelmlim_lvl || a->ignore != b->ignore)
        return false;
    // Each list is read out under its own lock; a pack compared with itself reads twice.
    return GetPackLimits(*a) == GetPackLimits(*b) && GetPackAlarmIds(*a) == GetPackAlarmIds(*b);
}

std::unique_ptr<BandXml> FindBandInherited(I_TreeItem* item, const QString& name) {
    if (name.isEmpty())
        return nullptr;
    // The walk goes from the item towards the root, so a band on the cell itself hides one of the
    // same name on a branch above it.
    for (I_TreeItem* at = item; at; at = at->GetParent()) {
        I_DB_TreeItem* dbItem = at->AsDbItem();
        if (!dbItem)
            return nullptr;
        const int32_t kind = dbItem->GetItemKind();
        if (kind != TREE_ITEM_BRANCH && kind != TREE_ITEM_DATA_CELL)
            return nullptr;
        std::vector<std::unique_ptr<BandXml>> bands;
        // Passing true includes ignored bands, so an ignored band also ends the search.
        dbItem->GetBands(bands, true);
        for (auto& band : bands) {
            if (band && band->name == name)
                return std::move(band);
        }
    }
    return nullptr;
}

std::unique_ptr<BandXml> FindBandUpTree(I_TreeItem* item, const QString& name) {
    return FindBandInherited(item, name);
}

QString NextDefaultBandName(const QStringList& names) {
    const QString prefix = g_strBands.Band + QLatin1Char(' ');
    int32_t highest = 0;
    for (const QString& name : names) {
        qsizetype stripped = 0;
        // Strips leading characters that occur anywhere in the prefix, in whatever order, not the
        // prefix as a whole. With the prefix "Band ", "Band 12" loses five characters and leaves
        // "12"; a name such as "12" loses none and is skipped. Names with 1 and 4 therefore give
        // "Band 5".
        while (stripped < name.size() && prefix.contains(name.at(stripped)))
            ++stripped;
        if (stripped == 0)
            continue;
        highest = std::max(highest, TextToInt(name.mid(stripped)));
    }
    return prefix + FormatIntGrouped(highest + 1);
}

k220::PhysicalUnit& GetUnitSettingForQuantity(k220::PhysicalUnit& out, int32_t quantity) {
    const cUserGlobalSettings& s = g_UserGlobalSettings;
    // These quantity codes must agree with those FillQuantityChoices puts into the pickers; code 7
    // selects the Speed setting.
    switch (quantity) {
    case 2:
        out = s.Displacement;
        break;
    case 3:
        out = s.Velocity;
        break;
    case 4:
        out = s.Acceleration;
        break;
    case 5:
        out = s.Temperature;
        break;
    case 6:
        out = s.Voltage;
        break;
    case 7:
        out = s.Speed;
        break;
    case 10:
        out = s.Press;
        break;
    case 12:
        out = s.Power;
        break;
    case 13:
        out = s.Current;
        break;
    default:
        out = k220::UnitNone;
        break;
    }
    return out;
}

void FillQuantityChoices(std::vector<NamedCode>& list) {
    const strCommon& t = g_strCommon;
    // Entries are added at the end, so filling the same list twice shows each quantity twice.
    list.insert(list.end(), {{t.Acc, 4},
                             {t.Vel, 3},
                             {t.Disp, 2},
                             {t.Volt, 6},
                             {t.Curr, 13},
                             {t.Pow, 12},
                             {t.Press, 10},
                             {t.Temp, 5},
                             {t.Freq, 7}});
}

// With unit mm/s and detection RMS, the bracket style gives "[mm/s, RMS]" and the other "mm/s
// (RMS)". Without a detection type the extra text still appears inside the brackets, but the plain
// style drops it together with the parentheses.
QString FormatUnitLabel(const k220::PhysicalUnit& unit, int32_t detectType, bool brackets,
                        const QString& extra) {
    const QString u = UnitToText(unit);
    const QString d = detectType != 0 ? GetDetectionText(detectType) : QString();
    const QString tail = extra.isEmpty() ? QString() : QLatin1Char(' ') + extra;
    if (brackets)
        return QLatin1Char('[') + u + (d.isEmpty() ? QString() : QStringLiteral(", ") + d) + tail +
               QLatin1Char(']');
    if (d.isEmpty())
        return u;
    return u + QStringLiteral(" (") + d + tail + QLatin1Char(')');
}

QString UnitWithDetectionText(const k220::PhysicalUnit& unit, int32_t detectType) {
    return FormatUnitLabel(unit, detectType >= 1 && detectType <= 3 ? detectType : 0, false);
}

QString GetWaterfallZAxisCaption(int32_t kind) {
    switch (kind) {
    case 1:
        return g_strCommon.DateTime;
    case 2:
        return g_strUnits.Order;
    case 3:
        return g_strUnits.Speed + QStringLiteral(" [") + UnitToText(g_UserGlobalSettings.Speed) +
               QLatin1Char(']');
    default:
        return QString();
    }
}
