// The tree's view kept for the next start: the expanded branches and the selected items of
// one database, by their ids, in the application's profile.
#include "app/DbChild.h"
#include "app/tree/DBTree.h"
#include "database/I_Db.h"
#include "platform/ui/App.h"

#include <QCryptographicHash>
#include <QSet>

namespace {

const QString kTreeStateSection = QStringLiteral("TreeState");

// An item as "B<id>" for a branch and "C<id>" for a data cell; empty for one not stored.
QString ItemToken(const I_DB_TreeItem* item) {
    if (!item || item->GetId() < 1)
        return {};
    return (item->GetItemKind() == TREE_ITEM_DATA_CELL ? QLatin1Char('C') : QLatin1Char('B')) +
           QString::number(item->GetId());
}

// The stored branches below the item (the item left out) that are expanded, parents first.
void CollectExpanded(const I_TreeItem* item, QStringList& out) {
    for (uint64_t i = 0; i < item->GetChildCount(); ++i) {
        const I_TreeItem* child = item->GetChild(i);
        if (!child || !child->HasChildren() || !child->GetAuxIntB())
            continue;
        if (const QString token = ItemToken(child->AsDbItem()); !token.isEmpty())
            out << token;
        CollectExpanded(child, out);
    }
}

// The profile's entries of one database: its kind and where it lies, never shown.
QString DatabaseKey(I_Db* db) {
    const QByteArray identity = (db->GetTypeKey() + QLatin1Char('|') + db->GetLocationText()).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(identity, QCryptographicHash::Sha1).toHex());
}

} // namespace

CDBTree::ViewState CDBTree::GetViewState() const {
    ViewState state;
    if (m_pRoot)
        CollectExpanded(m_pRoot, state.expanded);
    std::vector<I_DB_TreeItem*> items;
    GetSelectedDbItems(items);
    for (const I_DB_TreeItem* item : items)
        if (const QString token = ItemToken(item); !token.isEmpty())
            state.selected << token;
    return state;
}

I_DB_TreeItem* CDBTree::FindItemByToken(const QString& token) const {
    bool ok = false;
    const int32_t id = token.mid(1).toInt(&ok);
    if (!ok || id < 1 || (!token.startsWith('B') && !token.startsWith('C')))
        return nullptr;
    return FindItemById(id, token.startsWith('B'));
}

void CDBTree::ApplyViewState(const ViewState& state) {
    if (!m_pRoot)
        return;
    // Parents come first in the list, so each branch has its row when its turn comes; a
    // branch gone since, or below a collapsed one, is passed over.
    const QSet<QString> expanded(state.expanded.begin(), state.expanded.end());
    std::vector<I_TreeItem*> pending{m_pRoot};
    setUpdatesEnabled(false);
    while (!pending.empty()) {
        I_TreeItem* item = pending.back();
        pending.pop_back();
        for (uint64_t i = item->GetChildCount(); i-- > 0;) {
            I_TreeItem* child = item->GetChild(i);
            if (!child || !child->HasChildren() || !expanded.contains(ItemToken(child->AsDbItem())))
                continue;
            if (!child->GetAuxIntB() && RowOfItem(child) >= 0)
                ExpandItem(child, false, false);
            if (child->GetAuxIntB())
                pending.push_back(child);
        }
    }
    setUpdatesEnabled(true);
    std::vector<I_DB_TreeItem*> items;
    for (const QString& token : state.selected)
        if (I_DB_TreeItem* item = FindItemByToken(token))
            items.push_back(item);
    if (!items.empty())
        SelectItemsRevealed(items, true);
    viewport()->update();
}

void CDBChild::StoreTreeViewState() {
    platform::ui::App* app = platform::ui::App::Instance();
    if (!app || !m_pTree || !m_pDb)
        return;
    const CDBTree::ViewState state = m_pTree->GetViewState();
    const QString key = DatabaseKey(m_pDb);
    app->WriteProfileString(kTreeStateSection, key + QStringLiteral("Expanded"), state.expanded.join(','));
    app->WriteProfileString(kTreeStateSection, key + QStringLiteral("Selected"), state.selected.join(','));
}

void CDBChild::RestoreTreeViewState() {
    platform::ui::App* app = platform::ui::App::Instance();
    if (!app || !m_pTree || !m_pDb)
        return;
    const QString key = DatabaseKey(m_pDb);
    CDBTree::ViewState state;
    state.expanded = app->GetProfileString(kTreeStateSection, key + QStringLiteral("Expanded"), {})
                         .split(',', Qt::SkipEmptyParts);
    state.selected = app->GetProfileString(kTreeStateSection, key + QStringLiteral("Selected"), {})
                         .split(',', Qt::SkipEmptyParts);
    m_pTree->ApplyViewState(state);
}
