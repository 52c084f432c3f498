#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class CInstrumentProject;
class I_DB_TreeItem;
class I_TreeItem;
class ITreeWindowSink;
class QObject;

// A project's content window as the window-free code drives it: the GUI library makes it
// (through the factory it registers) and the project owns it.
class IProjectContentWindow {
public:
    virtual ~IProjectContentWindow() = default;
    // Adds a top row for the item (a machine or a point of the project's tree).
    virtual void AddTopRow(I_TreeItem* item) = 0;
    // Adds the item with everything below it, collapsed, under the rows there are.
    virtual void AddItemSubtree(I_TreeItem* item) { (void)item; }
    // Stores the window's items under the target item of the database tree.
    virtual bool StoreItemsToTree(ITreeWindowSink* tree, I_DB_TreeItem* target, int flags) = 0;
    // The items the user selected, as taken on the window's own thread before a worker asks;
    // false when the window keeps no selection.
    virtual bool GetSelectedItems(std::vector<I_TreeItem*>& items) const {
        (void)items;
        return false;
    }
};

// parent is read only by the factory (a widget of the instrument window).
using ProjectContentWindowFactory =
    std::function<std::unique_ptr<IProjectContentWindow>(CInstrumentProject& project, QObject* parent)>;

// Registers the factory of one project class ("K350Route", "K350Analyser"); an empty one
// removes it.
void SetProjectContentWindowFactory(const QString& projectClass, ProjectContentWindowFactory factory);
// Null without a factory for the class.
std::unique_ptr<IProjectContentWindow> CreateProjectContentWindow(const QString& projectClass,
                                                                  CInstrumentProject& project, QObject* parent);
