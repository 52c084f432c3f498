#pragma once

#include <QString>

class I_TreeItem;

// One line of the result of a long operation over tree items (a route sent to or read back
// from an instrument, an import, the set-up of online units).
struct RouteResultItem {
    static constexpr int kOk = 0;
    static constexpr int kWarning = 1;
    static constexpr int kError = 2;

    int status = kOk;           // any other value shows no status
    QString description;        // what happened to the item
    I_TreeItem* item = nullptr; // the tree item the line is about; may be null
};
