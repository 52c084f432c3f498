/*
 * Keeps the registered dialog provider in one process-wide pointer and adapts server labels to the
 * chosen server kind.
 */
#include "database/DbDialogs.h"

#include <atomic>

namespace {
// Atomic for the pointer alone: the object behind it must outlive any call made through it.
std::atomic<IDbDialogs*> g_pDbDialogs{nullptr};
}

void SetDbDialogs(IDbDialogs* dialogs) {
    g_pDbDialogs = dialogs;
}

QString LabelForServerKind(const QString& label, const QString& kind) {
    const QString generic = QStringLiteral("(SQL Server)");
    if (kind.isEmpty() || !label.contains(generic))
        return label;
    // replace() works in place, so it is given a copy of the const label.
    return QString(label).replace(generic, u'(' + kind + u')');
}

IDbDialogs* GetDbDialogs() {
    return g_pDbDialogs;
}
