// The tree filter's search: criteria texts, matching rules and their effect on the tree window.
#include "app/tree/TreeFilter.h"

#include "app/DbChild.h"
#include "app/MainFrame.h"
#include "app/tree/DBTree.h"
#include "controls/ColorPickerCB.h"
#include "controls/DlgItemUtils.h"
#include "controls/InfoWindow.h"
#include "core/NumberText.h"
#include "core/ProgramTime.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrDataType.h"
#include "core/texts/StrTreeFilterDlg.h"
#include "database/I_Db.h"
#include "database/Route.h"
#include "model/cells/DataCell.h"
#include "model/tree/Branch.h"
#include "model/tree/TreePrefetch.h"
#include "model/tree/TreeWalk.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QTimeEdit>

#include <algorithm>
#include <unordered_set>

// Turns the criteria of the tree filter into marks on tree items and shows the outcome in the tree
// window. RunSearch splits the texts into tokens, folds their case unless this setting is on, and
// passes them to MarkMatches, which tests the items under the search root and writes nFilterMark.
// The marks are the shared state: ApplyMarks turns them into display flags that hide what doesn't
// match, while select mode picks the marked rows and hides nothing. ResetFilter clears both marks
// and flags. A search without texts, types or severity, limited to machines or points, takes a
// shorter path that just marks and selects those branches.
int g_bFilterCaseSensitive = 0;
// The search takes no account of this setting; UpdateFilterRibbon passes it on to the frame's
// menu.
int g_bKeepItem = 0;
// On, so that the first empty search shows its box until "Don't show again" is ticked.
int g_bShowNothingFoundBox = 1;

namespace {

constexpr char16_t kQuote = u'"';
const QString kPathSeparator = QStringLiteral("\\");

// The item kind is checked before the static_cast, so callers may pass null or an item of another
// kind and get null back. The tree walks below rely on this to skip such items without a test of
// their own.
CBranch* BranchOf(I_TreeItem* item) {
    I_DB_TreeItem* db = item ? item->AsDbItem() : nullptr;
    return db && db->GetItemKind() == TREE_ITEM_BRANCH ? static_cast<CBranch*>(db) : nullptr;
}

CDataCell* CellOf(I_TreeItem* item) {
    I_DB_TreeItem* db = item ? item->AsDbItem() : nullptr;
    return db && db->GetItemKind() == TREE_ITEM_DATA_CELL ? static_cast<CDataCell*>(db) : nullptr;
}

bool IsSeparator(QChar c, const QString& separators) {
    return separators.contains(c);
}

// Removes characters of the set from the front (or the back) of the text.
void TrimFront(QString& text, const QString& set) {
    qsizetype n = 0;
    while (n < text.size() && set.contains(text[n]))
        ++n;
    text.remove(0, n);
}

void TrimBack(QString& text, const QString& set) {
    qsizetype n = text.size();
    while (n > 0 && set.contains(text[n - 1]))
        --n;
    text.truncate(n);
}

// Kept as a character set for TrimFront and TrimBack, so it trims spaces but not tabs or other
// white space.
const QString& Blank() {
    static const QString blank = QStringLiteral(" ");
    return blank;
}

// The name compared as the case setting asks.
QString Folded(const QString& text) {
    return g_bFilterCaseSensitive ? text : TreeFilter::FoldCase(text);
}

// Quote marks survive the folding, so IsQuoted still works on the result. Folding a token a second
// time, as MatchPathPrefix does, changes nothing.
QStringList FoldedTokens(const QStringList& tokens) {
    QStringList out;
    out.reserve(tokens.size());
    for (const QString& token : tokens)
        out.append(Folded(token));
    return out;
}

// A quoted token equals the whole name, another one occurs in it.
bool TokenMatchesName(const QString& foldedToken, bool quoted, const QString& foldedName) {
    return quoted ? foldedName == TreeFilter::Unquote(foldedToken) : foldedName.contains(foldedToken);
}

// One component of a path text with its character offset.
struct PathComponent {
    qsizetype offset;
    QString text;
};

// The path text split at "\" as the criteria are split, each component with where it starts.
std::vector<PathComponent> SplitPath(const QString& path) {
    std::vector<PathComponent> out;
    qsizetype start = 0;
    // The last component has no separator behind it, so its end is the text size; start then
    // becomes size + 1 and ends the loop.
    while (start <= path.size()) {
        qsizetype end = path.indexOf(kPathSeparator, start);
        if (end < 0)
            end = path.size();
        if (end > start) {
            QString text = path.mid(start, end - start);
            qsizetype lead = 0;
            while (lead < text.size() && text[lead] == u' ')
                ++lead;
            out.push_back({start + lead, text.mid(lead).trimmed()});
        }
        start = end + 1;
    }
    return out;
}

bool IsFastviewOn(CDBTree* tree) {
    CDBChild* owner = tree ? tree->GetOwner() : nullptr;
    CMainFrame* frame = owner ? owner->GetMainFrame() : nullptr;
    return frame && frame->GetViewFollowModes()[0];
}

} // namespace

// --- References and date ranges ---

void TreeFilterItemRef::Set(CDBTree* tree, I_DB_TreeItem* item) {
    owner = tree;
    id = item ? item->GetId() : -1;
    branch = item && item->GetItemKind() == TREE_ITEM_BRANCH;
}

// The id goes together with the branch flag, because the tree's lookup asks for both.
I_DB_TreeItem* TreeFilterItemRef::Resolve() const {
    return owner ? owner->FindItemById(id, branch != 0) : nullptr;
}

TreeFilter::DateRange TreeFilter::DateRange::Default() {
    DateRange range;
    range.from = MsToSystemTime(DefaultRangeStartMs());
    range.to = MsToSystemTime(DefaultRangeEndMs());
    return range;
}

// --- Construction and the type list ---

TreeFilter::TreeFilter(CDBTree* tree, QWidget* parent)
    : Dialog(&FilterTemplate(), parent), m_pTree(tree), m_DateRange(DateRange::Default()) {
    BuildTypeList();
}

TreeFilter::~TreeFilter() = default;

// Fills the list that links the type texts a user can choose to the type codes of data cells. The
// texts are copied from the string tables, so a later change there reaches the list only when it
// is built again.
void TreeFilter::BuildTypeList() {
    const strTreeFilterDlg& t = g_strTreeFilterDlg;
    const strDataType& d = g_strDataType;
    struct Row {
        const QString* key;
        int32_t type;
        const QString* name;
    };
    // The code -1 in the first row stands for all types and is treated specially in MarkMatches.
    // That row has no name, so its key alone is displayed; the others read "name (key)".
    const Row rows[] = {
        {&t.DCellType_all, -1, nullptr},
        {&t.DCellType_wb, 1, &d.Wideband},
        {&t.DCellType_wb_dmd, 2, &d.Env_Wideband},
        {&t.DCellType_time, 9, &d.Time},
        {&t.DCellType_time_dmd, 10, &d.Env_Time},
        {&t.DCellType_spec, 7, &d.Spec},
        {&t.DCellType_spec_dmd, 8, &d.Env_Spec},
        {&t.DCellType_spec_oct, 30, &d.OctaveSpec},
        {&t.DCellType_speed, 6, &d.Speed},
        {&t.DCellType_dc, 4, &d.DC},
        {&t.DCellType_order, 13, &d.Order},
        {&t.DCellType_vornic, 15, &d.Vornic},
        {&t.DCellType_ap, 14, &d.APS},
        {&t.DCellType_smax, 5, &d.SMAX},
        {&t.DCellType_smaxcplx, 34, &d.SMAXComplex},
        {&t.DCellType_orbit, 12, &d.Orbit},
        {&t.DCellType_cl, 17, &d.Centerline},
        {&t.DCellType_ps, 18, &d.PhaseShift},
        {&t.DCellType_fresp, 22, &d.FResp},
        {&t.DCellType_image, 19, &d.Image},
        {&t.DCellType_record, 16, &d.Record},
        {&t.DCellType_balancing, 21, &d.Balancing},
        {&t.DCellType_delvan, 23, &d.Delvan},
        {&t.DCellType_man, 3, &d.Manual},
    };
    // Emptied first, so that a second call doesn't double the entries.
    m_TypeList.clear();
    for (const Row& row : rows) {
        CellTypeEntry entry;
        entry.key = *row.key;
        entry.display =
            row.name ? *row.name + QStringLiteral(" (") + *row.key + QStringLiteral(")") : *row.key;
        entry.type = row.type;
        m_TypeList.push_back(std::move(entry));
    }
    // "+" separates alternatives in a criterion, so no entry may carry one.
    for (CellTypeEntry& entry : m_TypeList)
        entry.display.replace(u'+', u'&');
}

// --- Texts ---

QStringList TreeFilter::SplitCriteria(const QString& text, const QString& separators) {
    QStringList tokens;
    if (text.isEmpty())
        return tokens;
    QString copy = text;
    TrimFront(copy, separators);
    TrimBack(copy, separators);
    // Blanks are trimmed after the separators, so a text of nothing but blanks also ends up empty
    // and yields no token.
    TrimFront(copy, Blank());
    TrimBack(copy, Blank());
    while (!copy.isEmpty()) {
        qsizetype p = -1;
        for (qsizetype i = 0; i < copy.size(); ++i) {
            if (IsSeparator(copy[i], separators)) {
                p = i;
                break;
            }
        }
        // A separator in front makes the rest one token, which the cleaning then strips.
        const qsizetype n = p < 1 ? copy.size() : p + 1;
        QString token = copy.left(n);
        copy.remove(0, n);
        TrimFront(token, Blank());
        TrimBack(token, Blank());
        TrimBack(token, separators);
        TrimFront(token, separators);
        TrimFront(token, Blank());
        TrimBack(token, Blank());
        tokens.append(token);
    }
    return tokens;
}

// Lowers A to Z and a fixed set of accented capitals; other characters stay as they are. One
// character is replaced by one, so the length and the character offsets used in MatchPathPrefix
// don't change.
QString TreeFilter::FoldCase(const QString& text) {
    QString out = text;
    // The non-const data() detaches the copy from the shared buffer, so writing through the
    // pointer leaves the caller's text alone.
    char16_t* p = reinterpret_cast<char16_t*>(out.data());
    const qsizetype n = out.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i];
        if (c < 0x80) {
            if (c >= u'A' && c <= u'Z')
                p[i] = char16_t(c + 0x20);
            continue;
        }
        switch (c) {
        case 0x00C1:
        case 0x00C8:
        case 0x00C9:
        case 0x00CC:
        case 0x00CD:
        case 0x00D8:
        case 0x00D9:
        case 0x00DA:
        case 0x00DD:
            // These capitals lie 0x20 below their small letters, as in ASCII: 0x00C1 becomes
            // 0x00E1.
            p[i] = char16_t(c + 0x20);
            break;
        case 0x0160:
        case 0x017D:
            // Here capital and small letter are neighbours: 0x0160 becomes 0x0161.
            p[i] = char16_t(c + 1);
            break;
        default:
            break;
        }
    }
    return out;
}

// More than two characters are required, so a pair of quote marks with nothing between them counts
// as plain text and not as a request for an empty name.
bool TreeFilter::IsQuoted(const QString& token) {
    return token.size() > 2 && token.front() == kQuote && token.back() == kQuote;
}

// Strips whole runs of quote marks at both ends, not just one from each. A text made only of quote
// marks gives an empty result, since begin stops at end.
QString TreeFilter::Unquote(const QString& token) {
    qsizetype begin = 0, end = token.size();
    while (begin < end && token[begin] == kQuote)
        ++begin;
    while (end > begin && token[end - 1] == kQuote)
        --end;
    return token.mid(begin, end - begin);
}

// --- Matching ---

bool TreeFilter::MatchBranchText(I_DB_TreeItem* item, const QStringList& treeTokens) const {
    CBranch* branch = BranchOf(item);
    if (!branch || treeTokens.isEmpty())
        return false;
    const QString& parentSeparator = g_strTreeFilterDlg.ParentSeparator;
    const QString name = Folded(branch->GetName());
    for (const QString& token : treeTokens) {
        const bool quoted = IsQuoted(token);
        if (!token.contains(parentSeparator)) {
            if (TokenMatchesName(token, quoted, name))
                return true;
            continue;
        }
        // A token with a parent separator is a path: its last component must occur in this
        // branch's name, and the components before it are checked against the path of the parent.
        // A branch without a parent can't satisfy it.
        QStringList components = SplitCriteria(token, parentSeparator);
        if (components.size() < 2 || !name.contains(components.back()) || !branch->GetParent())
            continue;
        components.removeLast();
        if (MatchPathPrefix(GetSearchRoot(), branch->GetParent(), components.join(parentSeparator)))
            return true;
    }
    return false;
}

// Checks that the components of the prefix occur in the item's path in the given order. Levels may
// be left out: for the path "plant\hall 1\pump" the prefix "plant\pump" is found at 0 and 13 and
// matches, while "pump\plant" fails because 0 isn't behind 13.
bool TreeFilter::MatchPathPrefix(I_DB_TreeItem* root, I_TreeItem* item, const QString& prefix) const {
    I_DB_TreeItem* dbItem = item ? item->AsDbItem() : nullptr;
    if (!root || !dbItem || prefix.isEmpty())
        return false;
    // The root's own name is put in front so that a criterion can name it too, since the relative
    // path starts from the root.
    const QString path = Folded(root->GetName() + kPathSeparator + dbItem->GetRelativePath(root));
    const QStringList prefixComponents = SplitCriteria(prefix, g_strTreeFilterDlg.ParentSeparator);
    std::vector<PathComponent> pathComponents;
    bool split = false;
    // Starts below any valid offset, so a first component found at 0 is accepted.
    qsizetype position = -2;
    for (const QString& raw : prefixComponents) {
        const QString component = Folded(raw);
        qsizetype found = -1;
        if (IsQuoted(component)) {
            // The path is split only when the first quoted component needs it, and then once for
            // all of them.
            if (!split) {
                pathComponents = SplitPath(path);
                split = true;
            }
            // A quoted component must equal a whole path component, so "pump" in quotes doesn't
            // hit "pump 2". Without quotes a part of a name is enough.
            const QString whole = Unquote(component);
            for (const PathComponent& c : pathComponents) {
                if (c.text == whole) {
                    found = c.offset;
                    break;
                }
            }
        } else {
            found = path.indexOf(component);
        }
        // Offsets must grow strictly. An equal offset is refused as well, so two components can't
        // both be satisfied by the same spot.
        if (found < 0 || found <= position)
            return false;
        position = found;
    }
    return position >= 0;
}

// A cell passes when one cell token fits its name and one tree token fits its location. A list
// that is empty asks for nothing, but with both empty the answer is false.
bool TreeFilter::MatchCellText(I_DB_TreeItem* item, const QStringList& cellTokens,
                               const QStringList& treeTokens, int nodeType) const {
    CDataCell* cell = CellOf(item);
    if (!cell || (cellTokens.isEmpty() && treeTokens.isEmpty()))
        return false;
    I_DB_TreeItem* root = GetSearchRoot();
    auto locationMatches = [&] {
        for (const QString& token : treeTokens)
            if (MatchCellLocation(root, cell->GetParent(), token, nodeType))
                return true;
        return false;
    };
    if (cellTokens.isEmpty())
        return locationMatches();
    const QString name = Folded(cell->GetName());
    for (const QString& token : cellTokens) {
        if (!TokenMatchesName(token, IsQuoted(token), name))
            continue;
        if (treeTokens.isEmpty() || locationMatches())
            return true;
    }
    return false;
}

// For all nodes the token is matched against the path of the parent. For machines or points it is
// matched against the names of single ancestors of that kind, so one ancestor must contain all the
// components, in whatever order they stand.
bool TreeFilter::MatchCellLocation(I_DB_TreeItem* root, I_TreeItem* parent, const QString& token,
                                   int nodeType) const {
    if (!root || !parent || token.isEmpty())
        return false;
    if (nodeType == kNodeAll)
        return MatchPathPrefix(root, parent, token);
    if (nodeType != kNodeMachines && nodeType != kNodePoints)
        return false;
    const QStringList components = SplitCriteria(token, g_strTreeFilterDlg.ParentSeparator);
    if (components.isEmpty())
        return true;
    // The walk starts at the parent itself and goes up to the top, passing over branches of the
    // wrong kind.
    for (I_TreeItem* it = parent; it; it = it->GetParent()) {
        CBranch* branch = BranchOf(it);
        if (!branch || (nodeType == kNodeMachines ? !branch->IsMachine() : !branch->IsMeasPoint()))
            continue;
        const QString name = Folded(branch->GetName());
        if (std::all_of(components.begin(), components.end(),
                        [&](const QString& c) { return name.contains(c); }))
            return true;
    }
    return false;
}

// --- Severities ---

int TreeFilter::GetSeverityRank(int32_t severityId) const {
    I_DB_TreeItem* root = m_pTree ? m_pTree->GetRootItem() : GetSearchRoot();
    I_Db* db = root ? root->GetDb() : nullptr;
    if (!db)
        return -1;
    for (const SeverityRec& level : db->GetSeverityLevels())
        if (level.Id == severityId)
            return level.Severity;
    return -1;
}

// --- The search ---

bool TreeFilter::RunSearch(I_DB_TreeItem* root, bool selectMode) {
    m_nFoundCount = 0;
    const QString& orSeparator = g_strTreeFilterDlg.OperatornOr;
    const QStringList treeTokens = SplitCriteria(m_strTreeItemText, orSeparator);
    const QStringList cellTokens = SplitCriteria(m_strDataCellText, orSeparator);
    const QStringList typeTokens = SplitCriteria(m_strTypeText, orSeparator);
    std::vector<int32_t> typeCodes;
    for (const QString& token : typeTokens) {
        // An unknown type text still adds its code, so the type criterion stays on and finds
        // nothing, instead of being dropped and letting all types through.
        int32_t code = 0; // a code that no data cell has
        for (const CellTypeEntry& entry : m_TypeList) {
            // The user may enter the displayed text or the bare key. The comparison is exact,
            // whatever the case setting.
            if (entry.display == token || entry.key == token) {
                code = entry.type;
                break;
            }
        }
        typeCodes.push_back(code);
    }
    const int lowestRank = m_nSeverityId < 0 ? -1 : GetSeverityRank(m_nSeverityId);
    const bool noCriteria =
        treeTokens.isEmpty() && cellTokens.isEmpty() && typeTokens.isEmpty() && lowestRank < 0;
    if (noCriteria && (m_nNodeType == kNodePoints || m_nNodeType == kNodeMachines)) {
        // The quick selection: rows are selected in both modes and nothing is hidden.
        if (m_nNodeType == kNodePoints)
            MarkMeasPoints(root);
        else
            MarkMachines(root);
        SelectMarkedItems(root);
        return true;
    }
    // The tokens are folded here once, not again for every item they are matched against.
    return MarkMatches(root, FoldedTokens(treeTokens), FoldedTokens(cellTokens), m_nItemScope, m_nNodeType,
                       typeCodes, lowestRank, selectMode, GetSearchDateRange());
}

std::unique_ptr<I_InfoWnd> TreeFilter::OpenProgressWindow(const QString& title, const QString& text) {
    return std::make_unique<CInfoWindow>(title, text);
}

// The criteria are joined by "and": an item starts as a match and each active criterion may reject
// it. With none active, all candidates are marked.
bool TreeFilter::MarkMatches(I_DB_TreeItem* root, const QStringList& treeTokens,
                             const QStringList& cellTokens, int itemScope, int nodeType,
                             const std::vector<int32_t>& typeCodes, int lowestRank, bool selectMode,
                             const DateRange& range) {
    if (!root)
        return false;
    std::unique_ptr<I_InfoWnd> progress = OpenProgressWindow(g_strCommon.Search, QStringLiteral("0%"));
    std::vector<I_DB_TreeItem*> candidates;
    root->CollectDbChildren(candidates, 0);
    // ApplyMarks starts at the root, and a mark left there from earlier would make it show the
    // whole tree.
    root->nFilterMark = 0;

    // What the criteria need, worked out once.
    const bool anyType = std::find(typeCodes.begin(), typeCodes.end(), -1) != typeCodes.end();
    std::vector<std::pair<int32_t, int32_t>> ranks; // severity id, rank
    if (lowestRank >= 0 && root->GetDb())
        for (const SeverityRec& level : root->GetDb()->GetSeverityLevels())
            ranks.emplace_back(level.Id, level.Severity);
    std::unordered_set<const I_TreeItem*> routeMachines;
    bool routeOn = false;
    const int32_t routeId = GetSearchRouteId();
    // An id below 1, or one that no route carries, leaves routeOn false and the route is ignored.
    // A route that is found but yields no machine rejects every item instead.
    if (routeId >= 1 && root->GetDb()) {
        for (const auto& route : root->GetDb()->GetRoutes()) {
            if (!route || route->GetDbId() != routeId)
                continue;
            routeOn = true;
            std::vector<CBranch*> points;
            route->GetMeasPoints(points);
            // Points are replaced by their machines, so everything on a machine of the route
            // passes, including points that the route doesn't visit.
            for (CBranch* point : points)
                if (CBranch* machine = FindMachineBranch(point))
                    routeMachines.insert(machine);
            break;
        }
    }
    const bool textOn = !treeTokens.isEmpty() || !cellTokens.isEmpty();
    const bool datesOn = range.IsActive();

    const int64_t n = int64_t(candidates.size());
    // Gives about twenty progress steps. With 1000 items the step is 51, and the first update
    // comes at item 102 with 10 percent; up to 101 items the window stays at 0%.
    const int64_t step = 1 + n / 20;
    bool result = false;
    for (int64_t j = 0; j < n; ++j) {
        if (j > 100 && j % step == 0) {
            const int percent = int(double(j) / double(n) * 100.0);
            progress->SetInfoTextAndValue(FormatIntGrouped(percent) + QStringLiteral("%"), percent);
        }
        if (j + 8 < n)
            PrefetchTreeItem(candidates[size_t(j + 8)]);
        I_DB_TreeItem* item = candidates[size_t(j)];
        const int32_t kind = item->GetItemKind();
        CBranch* branch = kind == TREE_ITEM_BRANCH ? static_cast<CBranch*>(item) : nullptr;
        CDataCell* cell = kind == TREE_ITEM_DATA_CELL ? static_cast<CDataCell*>(item) : nullptr;
        bool ok = true;
        if (textOn) {
            if (branch) {
                // Branches are refused when data cells are searched, and machines or points when
                // the other kind is asked for. The cheap tests stand first, so the name is matched
                // only if they pass.
                ok = itemScope != kScopeDataCells && !(branch->IsMachine() && nodeType == kNodePoints) &&
                     !(branch->IsMeasPoint() && nodeType == kNodeMachines) &&
                     MatchBranchText(item, treeTokens);
            } else if (cell) {
                ok = itemScope == kScopeDataCells && MatchCellText(item, cellTokens, treeTokens, nodeType);
            } else {
                ok = false;
            }
        }
        if (ok && !typeCodes.empty())
            ok = cell && (anyType || std::find(typeCodes.begin(), typeCodes.end(), cell->GetDataType()) !=
                                         typeCodes.end());
        if (ok && lowestRank >= 0) {
            ok = false;
            if (cell) {
                const int32_t id = cell->GetSeverityId();
                for (const auto& [levelId, rank] : ranks)
                    if (levelId == id) {
                        // The chosen severity is a lower limit: with a lowest rank of 2, cells of
                        // rank 2 and 3 pass and rank 1 fails. A cell whose id isn't among the
                        // levels fails too.
                        ok = rank >= lowestRank;
                        break;
                    }
            }
        }
        if (ok && routeOn) {
            ok = false;
            // The item itself is included in the walk up, so a machine on the route matches as
            // well as what lies below it. Folders above the machine don't.
            for (const I_TreeItem* it = item; it; it = it->GetParent())
                if (routeMachines.count(it)) {
                    ok = true;
                    break;
                }
        }
        if (ok && datesOn)
            ok = cell && cell->HasDataInRangeMs(range.fromTime, range.toTime, true);
        // Written for misses too, so the marks of an earlier search don't survive among the
        // candidates.
        item->nFilterMark = ok ? 1 : 0;
        if (ok) {
            ++m_nFoundCount;
            result = true;
        }
    }

    if (m_pTree) {
        progress->SetInfoTextAndValue(QStringLiteral("99%"), 99);
        // Painting is held back while many rows change. It must be on again before the viewport
        // update, which Qt ignores while updates are disabled.
        m_pTree->setUpdatesEnabled(false);
        if (selectMode) {
            for (I_DB_TreeItem* item : candidates)
                if (item->nFilterMark == 1)
                    SelectTreeItem(item);
        } else {
            ApplyMarks(root);
        }
        m_pTree->setUpdatesEnabled(true);
        m_pTree->viewport()->update();
        // The graphs follow the selection once, after the last row, rather than for each selected
        // item.
        if (selectMode && IsFastviewOn(m_pTree)) {
            m_pTree->UpdateGraphsForSelection(true);
            m_pTree->RefreshNotesTab();
        }
    }
    return result;
}

namespace {

// The first branches of the kind on every path down from the item, the item included.
void MarkFirstBranchesOfKind(I_TreeItem* item, bool (CBranch::*isKind)() const) {
    // Descent stops at the first branch of the kind, so one nested below another isn't marked.
    // Marks elsewhere are left untouched.
    CBranch* branch = BranchOf(item);
    if (!branch)
        return;
    if ((branch->*isKind)()) {
        branch->nFilterMark = 1;
        return;
    }
    for (uint64_t i = 0; i < branch->GetChildCount(); ++i)
        MarkFirstBranchesOfKind(branch->GetChild(i), isKind);
}

} // namespace

void TreeFilter::MarkMeasPoints(I_TreeItem* item) {
    MarkFirstBranchesOfKind(item, &CBranch::IsMeasPoint);
}

void TreeFilter::MarkMachines(I_TreeItem* item) {
    MarkFirstBranchesOfKind(item, &CBranch::IsMachine);
}

// --- The result in the tree window ---

bool TreeFilter::ApplyMarks(I_TreeItem* item) {
    I_DB_TreeItem* dbItem = item ? item->AsDbItem() : nullptr;
    if (!dbItem)
        return false;
    if (dbItem->GetItemKind() == TREE_ITEM_DATA_CELL) {
        const int shown = dbItem->nFilterMark == 1 ? 1 : 0;
        dbItem->SetAuxIntC(shown);
        return shown != 0;
    }
    if (dbItem->GetItemKind() != TREE_ITEM_BRANCH)
        return false;
    if (dbItem->nFilterMark == 1) {
        // Everything below is shown; the branch's own flag is already 1.
        for (uint64_t i = 0; i < dbItem->GetChildCount(); ++i)
            SetShownRecursive(dbItem->GetChild(i), 1);
        return true;
    }
    bool any = false;
    // The loop doesn't stop at the first shown child, because the remaining children still need
    // their own flags set.
    for (uint64_t i = 0; i < dbItem->GetChildCount(); ++i)
        if (ApplyMarks(dbItem->GetChild(i)))
            any = true;
    dbItem->SetAuxIntC(any ? 1 : 0);
    return any;
}

namespace {

// The display flag of the item and its subtree, with unmark their filter marks cleared too. A
// large tree is mostly cache misses, so the walk loads a few siblings ahead.
void SetShownBelow(I_TreeItem* item, int value, bool unmark) {
    item->SetAuxIntC(value);
    if (I_DB_TreeItem* db = unmark ? item->AsDbItem() : nullptr)
        db->nFilterMark = 0;
    const uint64_t count = item->GetChildCount();
    // Loads the first few children before the loop; inside it, each step then requests one more
    // child at a fixed distance ahead.
    for (uint64_t i = 0; i < std::min(count, kTreePrefetchAhead); ++i)
        PrefetchTreeItem(item->GetChild(i));
    for (uint64_t i = 0; i < count; ++i) {
        if (i + kTreePrefetchAhead < count)
            PrefetchTreeItem(item->GetChild(i + kTreePrefetchAhead));
        if (I_TreeItem* child = item->GetChild(i))
            SetShownBelow(child, value, unmark);
    }
}

} // namespace

void TreeFilter::SetShownRecursive(I_TreeItem* item, int value) {
    if (item)
        SetShownBelow(item, value, false);
}

namespace {

// The item passed in keeps its own mark; only what lies below it is written. A child that isn't a
// database item has no mark, but its subtree is still visited.
void SetMarksBelow(const I_TreeItem* item, int value) {
    const uint64_t count = item->GetChildCount();
    for (uint64_t i = 0; i < count; ++i) {
        I_TreeItem* child = item->GetChild(i);
        if (!child)
            continue;
        if (I_DB_TreeItem* db = child->AsDbItem())
            db->nFilterMark = value;
        SetMarksBelow(child, value);
    }
}

} // namespace

void TreeFilter::ClearMarks(int value) {
    if (I_DB_TreeItem* root = GetSearchRoot())
        SetMarksBelow(root, value);
}

void TreeFilter::ShowAllAndClearMarks(I_TreeItem* top) {
    // Each walk over a large tree costs about as much as the search: one does both.
    if (top)
        SetShownBelow(top, 1, true);
    const I_DB_TreeItem* root = GetSearchRoot();
    // The second walk is needed only if the first didn't cover the search root: it is skipped when
    // the root is top itself or lies below it, and made when there is no top.
    if (root && root != top && !(top && root->IsDescendantOf(top)))
        ClearMarks(0);
}

bool TreeFilter::SelectTreeItem(I_DB_TreeItem* item) {
    if (!m_pTree || !item)
        return false;
    // A negative row means the item isn't among the rows of the window, so the branches above it
    // have to be opened first.
    int row = m_pTree->RowOfItem(item);
    if (row < 0) {
        // Collected upwards until the first ancestor that has a row, then expanded in reverse. If
        // A is visible and the item lies in A\B, the list is B, A and the expansion goes A, then
        // B, so that B has its row by the time it is opened.
        std::vector<I_TreeItem*> ancestors;
        for (I_TreeItem* it = item->GetParent(); it; it = it->GetParent()) {
            ancestors.push_back(it);
            if (m_pTree->RowOfItem(it) >= 0)
                break;
        }
        for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it)
            if ((*it)->HasChildren())
                m_pTree->ExpandItem(*it, true, false);
        // Expanding adds rows, so the position is looked up anew. If there is still none, the item
        // is given up and the caller gets false.
        row = m_pTree->RowOfItem(item);
        if (row < 0)
            return false;
    }
    SelectTreeRow(row, true);
    return true;
}

// A negative row stands for all rows: they are all selected, or the selection is cleared. The tree
// gets the focus in either case.
void TreeFilter::SelectTreeRow(int row, bool select) {
    if (!m_pTree)
        return;
    if (row >= 0) {
        m_pTree->SetRowSelectedAndFocus(row, select);
        return;
    }
    if (select) {
        for (int i = 0; i < m_pTree->GetRowCount(); ++i)
            m_pTree->SetRowSelected(i, true);
    } else {
        m_pTree->ClearSelection();
    }
    m_pTree->setFocus();
}

void TreeFilter::SelectMarkedItems(I_DB_TreeItem* item) {
    if (!item)
        return;
    // Collected before anything is selected, since SelectTreeItem may expand branches along the
    // way.
    std::vector<I_DB_TreeItem*> subtree;
    item->CollectSubtree(subtree);
    for (I_DB_TreeItem* it : subtree)
        if (it->nFilterMark == 1)
            SelectTreeItem(it);
    if (!m_pTree)
        return;
    m_pTree->setUpdatesEnabled(true);
    m_pTree->viewport()->update();
    if (IsFastviewOn(m_pTree)) {
        m_pTree->UpdateGraphsForSelection(true);
        m_pTree->RefreshNotesTab();
    }
}

// --- Reset and what the search reads of the window ---

bool TreeFilter::ResetFilter() {
    m_nItemScope = kScopeNone;
    m_nNodeType = kNodeAll;
    m_strTreeItemText.clear();
    m_strDataCellText.clear();
    m_strTypeText.clear();
    m_nSeverityId = -1;
    m_bFilterOn = 0;
    I_DB_TreeItem* root = m_pTree ? m_pTree->GetRootItem() : nullptr;
    if (!root)
        return false;
    // The display flags are restored before the rows are synchronised with them, and the repaint
    // comes after both.
    ShowAllAndClearMarks(root);
    m_pTree->SyncFilterRows(root);
    m_pTree->viewport()->update();
    if (m_bModeless)
        UpdateFilterRibbon();
    return true;
}

void TreeFilter::UpdateFilterRibbon() {
    CDBChild* owner = m_pTree ? m_pTree->GetOwner() : nullptr;
    if (CMainFrame* frame = owner ? owner->GetMainFrame() : nullptr)
        frame->RebuildFilterMenu(g_bKeepItem != 0, IsFilterOn());
}

// While the window exists with all its date controls, their current contents count; otherwise the
// stored times do. This lets a search run without an open window.
TreeFilter::DateRange TreeFilter::GetSearchDateRange() const {
    DateRange range;
    if (GetSafeHwnd() && m_chkFrom && m_chkTo && m_dtFromDate && m_dtFromTime && m_dtToDate && m_dtToTime) {
        range.fromOn = m_chkFrom->isChecked();
        range.toOn = m_chkTo->isChecked();
        range.from = GetDateTimeFromPickers(m_dtFromDate, m_dtFromTime);
        range.to = GetDateTimeFromPickers(m_dtToDate, m_dtToTime);
        // An end that isn't ticked becomes the lowest or highest double, so the range is open on
        // that side and the comparison needs no special case. With only the start ticked, toTime
        // is DBL_MAX.
        range.fromTime = range.fromOn ? GetDateTimePickersMs(m_dtFromDate, m_dtFromTime) : -DBL_MAX;
        range.toTime = range.toOn ? GetDateTimePickersMs(m_dtToDate, m_dtToTime) : DBL_MAX;
        return range;
    }
    // The stored times use the same extremes for an open end, so the on flags are derived from
    // them.
    range.fromOn = m_dFromTime > -DBL_MAX;
    range.toOn = m_dToTime < DBL_MAX;
    range.fromTime = m_dFromTime;
    range.toTime = m_dToTime;
    if (range.fromOn)
        range.from = MsToSystemTime(m_dFromTime);
    if (range.toOn)
        range.to = MsToSystemTime(m_dToTime);
    return range;
}

// Follows the same rule as the dates: the route chosen in the window goes before the stored one.
int32_t TreeFilter::GetSearchRouteId() const {
    if (GetSafeHwnd() && m_cbRoute)
        return GetChosenRouteId();
    return m_nRouteId;
}
