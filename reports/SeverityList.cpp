/*
 * Gives alarm levels short names and colours for reports, and checks that the levels of a limit
 * pack rise. LoadSeverityList must run first, since the lookup by id and the legend work on the
 * list it fills. The short names are prefixes of one common length, found by trying longer ones
 * until all differ.
 */
#include "reports/SeverityList.h"

#include "database/DbRecords.h"
#include "database/I_Db.h"
#include "model/cells/DataCell.h"
#include "model/cells/LimitPacks.h"
#include "settings/UserGlobalSettings.h"

#include <QMutexLocker>

#include <climits>

namespace {

// Ends the search when two names are equal apart from case, which no length can tell apart. The
// length then stops at 1002, and shorter names are kept whole.
constexpr int kMaxPrefixTries = 1001;

QString Prefix(const QString& name, int n) {
    return name.left(n);
}

} // namespace

bool AreNamePrefixesUnique(const std::vector<SeverityRec>* levels, int n) {
    if (!levels || levels->empty())
        return true;
    // QString::left returns the whole string for a negative count, so negative values become 0. At
    // 0 all prefixes are empty, and two or more levels count as not unique.
    n = std::max(n, 0);
    for (size_t i = 0; i < levels->size(); ++i)
        for (size_t j = 0; j < levels->size(); ++j)
            if (i != j && Prefix((*levels)[i].Name, n) == Prefix((*levels)[j].Name, n))
                return false;
    return true;
}

bool AreSeverityPrefixesUnique(const std::vector<SeverityRec>* levels, int n) {
    if (!levels)
        return true;
    // Works on a copy, so the caller's names keep their case.
    std::vector<SeverityRec> upper = *levels;
    for (SeverityRec& level : upper)
        level.Name = level.Name.toUpper();
    return AreNamePrefixesUnique(&upper, n);
}

bool LoadSeverityList(std::vector<SeverityEntry>& list, I_Db* db) {
    list.clear();
    if (!db)
        return false;
    const std::vector<SeverityRec> levels = db->GetSeverityLevels();
    if (levels.empty())
        return false;
    // Ok, Warning and Danger differ at length 1 and become Ok, W and D. Alert and Alarm need
    // length 3 and become Ale and Ala.
    int length = 1;
    while (length <= kMaxPrefixTries && !AreSeverityPrefixesUnique(&levels, length))
        ++length;
    for (const SeverityRec& level : levels) {
        const QString shortName =
            level.Name == QStringLiteral("Ok") ? level.Name : Prefix(level.Name, length);
        list.push_back(SeverityEntry{level.Id, level.Name, shortName});
    }
    return true;
}

QString FindSeverityName(const std::vector<SeverityEntry>& list, int32_t id) {
    for (const SeverityEntry& entry : list)
        if (entry.id == id)
            return entry.shortName;
    return {};
}

bool FormatSeverityLegend(const std::vector<SeverityEntry>& list, QString& html) {
    QStringList parts;
    for (const SeverityEntry& entry : list)
        parts << EscapeHtmlText(entry.name) + QStringLiteral(" - ") + EscapeHtmlText(entry.shortName);
    // An empty list still gives a paragraph with the two brackets.
    html = HtmlParagraph(QStringLiteral("( ") + parts.join(QStringLiteral(", ")) + QStringLiteral(" )"));
    return true;
}

int AreLimitSeveritiesAscending(const LimitsPack* pack, CDataCell* cell) {
    if (!pack || !cell || !cell->GetDb())
        return 0;
    I_Db* db = cell->GetDb();
    int32_t previous = INT_MIN;
    // Held over the whole loop, database lookups included, so that the count and the entries
    // belong together.
    QMutexLocker lock(&pack->alarmId.GetLock());
    for (int i = 0; i < pack->alarmId.GetCount(); ++i) {
        if (!pack->alarmId[i])
            continue;
        SeverityRec level;
        if (!db->FindSeverityLevel(pack->alarmId[i]->iVal, level))
            continue;
        // Equal severities fail too: 1, 3, 3 gives 0 at the third. A pack without any known level
        // passes.
        if (level.Severity <= previous)
            return 0;
        previous = level.Severity;
    }
    return 1;
}

COLORREF SeverityStartColour() {
    return g_UserGlobalSettings.BaseColors.empty() ? COLORREF(0xFFFFFF)
                                                   : g_UserGlobalSettings.BaseColors.front();
}

COLORREF SeverityCellColour(I_Db* db, int32_t id) {
    // Set before the lookup, so the start colour remains unless the database writes another.
    int32_t colour = int32_t(SeverityStartColour());
    if (db)
        db->GetSeverityColor(id, colour);
    return COLORREF(colour);
}
