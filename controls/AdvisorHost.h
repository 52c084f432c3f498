#pragma once

#include <vector>

class I_Db;
class I_DB_TreeItem;
class QWidget;

// What the advisor asks of the database window that starts it: the advisor sits below the
// shell and reaches it only through this.
class IAdvisorHost {
public:
    virtual ~IAdvisorHost() = default;

    virtual I_Db* GetAdvisorDb() = 0;
    // The owner of the advisor's dialogs.
    virtual QWidget* GetAdvisorParent() = 0;
    // Exactly the items selected in the database tree.
    virtual void SelectTreeItems(const std::vector<I_DB_TreeItem*>& items) = 0;
    // Opens the properties of the items on their advisor limits, when the user may edit them.
    virtual void EditItemProperties(const std::vector<I_DB_TreeItem*>& items) = 0;
};
