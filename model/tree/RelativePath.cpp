#include "model/tree/TreeItem.h"

#include <QStringList>

QString I_DB_TreeItem::GetRelativePath(const I_TreeItem* ancestor) const {
    // Walked upward rather than recursively, so that a deep tree costs no stack.
    QStringList names{GetName()};
    for (const I_TreeItem* p = GetParent(); p && p != ancestor; p = p->GetParent())
        names.prepend(p->GetName());
    return names.join(u'\\');
}
