/*
 * A pattern is cut at its last slash into a folder and a mask. A mask without wildcards is looked
 * up directly as one entry; otherwise the folder is read and each name goes through
 * MatchesWildcard. Wildcards in the folder part are not expanded.
 */
#include "platform/FileSearch.h"

#include "platform/PathSeparators.h"

#include <QFile>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

namespace platform {

namespace {

// For "abcb" and "a*b" the star first takes nothing and "b" matches, but "c" is left over; the
// star then takes "b", then "bc", and the last "b" ends both.
bool Glob(const QString& name, const QString& mask) {
    // Greedy matching that returns to the last "*" on a mismatch: linear in practice,
    // never exponential.
    qsizetype n = 0, m = 0, starMask = -1, starName = 0;
    while (n < name.size()) {
        // Tested before the literal comparison, so that a "*" in the name cannot use up the mask's
        // star as a plain character.
        if (m < mask.size() && mask[m] == u'*') {
            starMask = m++;
            starName = n;
        } else if (m < mask.size() && (mask[m] == u'?' || mask[m].toCaseFolded() == name[n].toCaseFolded())) {
            ++m;
            ++n;
        } else if (starMask >= 0) {
            m = starMask + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == u'*')
        ++m;
    return m == mask.size();
}

bool IsFolderAt(int dirFd, const char* name) {
    struct stat st {};
    return ::fstatat(dirFd, name, &st, 0) == 0 && S_ISDIR(st.st_mode);
}

bool FolderExists(const QString& folder) {
    struct stat st {};
    return ::stat(QFile::encodeName(folder).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

bool MatchesWildcard(const QString& name, const QString& mask) {
    if (Glob(name, mask))
        return true;
    // Lets "*.*" match "Makefile" and "readme.*" match "readme", names without a dot.
    return mask.endsWith(QStringLiteral(".*")) && Glob(name, mask.chopped(2));
}

bool HasWildcards(const QString& mask) {
    return mask.contains(u'*') || mask.contains(u'?');
}

SearchStatus FindEntries(const QString& pattern, std::vector<SearchEntry>& out, bool sorted) {
    out.clear();
    const QString path = NormalizeSeparators(pattern);
    const qsizetype slash = path.lastIndexOf(u'/');
    // The slash stays on the folder, so "/x*" searches "/" and not an empty path.
    const QString folder = slash < 0 ? QStringLiteral(".") : path.left(slash + 1);
    const QString mask = path.mid(slash + 1);

    if (!HasWildcards(mask)) {
        if (mask.isEmpty())
            return FolderExists(folder) ? SearchStatus::NothingFound : SearchStatus::Failed;
        struct stat st {};
        const QByteArray native = QFile::encodeName(path);
        // lstat finds a link even when its target is gone; the stat below follows it to tell
        // whether it leads to a folder.
        if (::lstat(native.constData(), &st) != 0)
            return FolderExists(folder) ? SearchStatus::NothingFound : SearchStatus::Failed;
        struct stat target {};
        const bool isFolder = ::stat(native.constData(), &target) == 0 && S_ISDIR(target.st_mode);
        out.push_back({mask, isFolder});
        return SearchStatus::Found;
    }

    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return SearchStatus::Failed;
    const int dirFd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (!MatchesWildcard(name, mask))
            continue;
        bool isFolder = entry->d_type == DT_DIR;
        // Only links and entries of unknown type cost an extra stat.
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN)
            isFolder = IsFolderAt(dirFd, entry->d_name);
        out.push_back({name, isFolder});
    }
    ::closedir(dir);

    if (sorted) {
        std::sort(out.begin(), out.end(), [](const SearchEntry& a, const SearchEntry& b) {
            const int noCase = a.name.compare(b.name, Qt::CaseInsensitive);
            // Names differing only in case get a fixed order.
            return noCase != 0 ? noCase < 0 : a.name < b.name;
        });
    }
    return out.empty() ? SearchStatus::NothingFound : SearchStatus::Found;
}

} // namespace platform
