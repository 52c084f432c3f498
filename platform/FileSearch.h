#pragma once

#include <QString>

#include <vector>

// Directory searches with the Windows matching rules, which stored masks and callers
// expect: "*" and "?" match without regard to case, "*.*" (any mask ending in ".*") also
// matches names without a dot, names beginning with "." are matched like any other, and
// a folder's own "." and ".." entries take part.
namespace platform {

struct SearchEntry {
    QString name;  // the entry's name, without folder
    bool isFolder; // a folder, or a link to one
};

enum class SearchStatus {
    Found,        // at least one entry matched
    NothingFound, // the folder exists and nothing in it matched
    Failed,       // the folder is missing or can't be read
};

// True when the name matches the wildcard mask by the rules above.
bool MatchesWildcard(const QString& name, const QString& mask);
// True when the mask holds "*" or "?".
bool HasWildcards(const QString& mask);

// The entries named by a search pattern: a folder, "/" and a mask ("/data/*.csv"; "\"
// counts as "/"; no folder means the current one). A mask without wildcards names one
// entry exactly. The entries come sorted by name, without regard to case first; unsorted,
// in the folder's own order, for callers that order or index them themselves.
SearchStatus FindEntries(const QString& pattern, std::vector<SearchEntry>& out, bool sorted = true);

} // namespace platform
