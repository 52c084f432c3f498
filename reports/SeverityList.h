#pragma once

#include "reports/HtmlWriters.h"
#include "reports/ReportData.h"

#include <QString>

#include <cstdint>
#include <vector>

class CDataCell;
class I_Db;
class LimitsPack;
struct SeverityRec;

// The database's alarm levels with the shortest prefix that tells their names apart (without
// case; "Ok" stays whole). False, and an empty list, without database or levels.
bool LoadSeverityList(std::vector<SeverityEntry>& list, I_Db* db);
// The short name of the first entry with the id; empty when there is none.
QString FindSeverityName(const std::vector<SeverityEntry>& list, int32_t id);
// "( name - short, ... )" as one paragraph into html; true.
bool FormatSeverityLegend(const std::vector<SeverityEntry>& list, QString& html);
// 1 when the pack's levels rise in severity (levels the database lacks are passed over), else 0.
int AreLimitSeveritiesAscending(const LimitsPack* pack, CDataCell* cell);
// True when the first n characters of the names differ pairwise, compared exactly.
bool AreNamePrefixesUnique(const std::vector<SeverityRec>* levels, int n);

// The colour a coloured report cell starts from: the first of the graph colours.
COLORREF SeverityStartColour();
// The level's colour, the start colour for an unknown level or without database.
COLORREF SeverityCellColour(I_Db* db, int32_t id);

inline bool BuildSeverityAbbreviations(std::vector<SeverityEntry>& list, I_Db* db) {
    return LoadSeverityList(list, db);
}
inline QString GetSeverityAbbreviation(const std::vector<SeverityEntry>& list, int32_t id) {
    return FindSeverityName(list, id);
}
inline bool WriteSeverityLegend(const std::vector<SeverityEntry>& list, QString& html) {
    return FormatSeverityLegend(list, html);
}
bool AreSeverityPrefixesUnique(const std::vector<SeverityRec>* levels, int n);
