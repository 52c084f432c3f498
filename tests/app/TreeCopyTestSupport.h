#pragma once

// The fixture of the copy and move tests: the plant in one database window and a second
// database file, opened through a back-end that counts its commits and can refuse one branch
// name, in a second window of the same frame.
#include "TreeTestSupport.h"
#include "app/DbChild.h"
#include "app/dbtools/ProgressDlg.h"
#include "app/tree/TreeClipboard.h"
#include "app/tree/TreeCopyEngine.h"
#include "core/I_InfoWnd.h"
#include "database/sqlite/DB_SQLite.h"
#include "model/cells/DataCell.h"
#include "model/tree/Branch.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace copytest {

// A window that counts the route services the moves call, per cell.
class RouteCountingChild : public CDBChild {
public:
    using CDBChild::CDBChild;
    void AddCellsToMatchingRoutes(const std::vector<CDataCell*>& cells) override {
        for (CDataCell* cell : cells)
            ++added[cell];
    }
    void RemoveCellsFromRoutes(const std::vector<CDataCell*>& cells) override {
        for (CDataCell* cell : cells)
            ++removed[cell];
    }
    std::map<CDataCell*, int> added, removed;
};

// The target back-end: counts CommitTransaction and refuses to insert a branch of one name.
class TargetDb : public DB_SQLite {
public:
    explicit TargetDb(const QString& name) : DB_SQLite(name, nullptr) {}
    bool CommitTransaction() override {
        ++commits;
        if (onCommit)
            onCommit();
        return DB_SQLite::CommitTransaction();
    }
    bool InsertTreeItem(CBranch* item) override {
        if (onInsertBranch)
            onInsertBranch(item);
        if (!refusedName.isEmpty() && item && item->GetName() == refusedName && item->GetId() <= 0)
            return false;
        return DB_SQLite::InsertTreeItem(item);
    }
    int commits = 0;
    QString refusedName;
    std::function<void()> onCommit;
    std::function<void(CBranch*)> onInsertBranch;

    // The file with the default content made when missing, connected and loaded.
    static std::unique_ptr<TargetDb> Open(const QString& file) {
        if (!QFile::exists(file))
            std::unique_ptr<DB_SQLite>(DB_SQLite::CreateDatabaseAt(QStringLiteral("Target"), file)).reset();
        auto db = std::make_unique<TargetDb>(QStringLiteral("Target"));
        db->SetDatabaseFile(file);
        int code = 0;
        if (!db->Connect(&code, nullptr) || !db->CheckAndLoad(&code, nullptr))
            return nullptr;
        return db;
    }
};

// The texts and positions a task reported.
class RecordingProgress : public I_InfoWnd {
public:
    int SetInfoText(const QString& text) override {
        texts.push_back(text);
        return 0;
    }
    int SetInfoValue(double percent) override {
        values.push_back(percent);
        return 0;
    }
    bool Saw(const QString& text) const { return std::find(texts.begin(), texts.end(), text) != texts.end(); }
    std::vector<QString> texts;
    std::vector<double> values;
};

// Answers every message box that shows while it lives with the button, recording the texts;
// other modal windows (the progress window) are left alone.
class BoxAnswerer {
public:
    explicit BoxAnswerer(QMessageBox::StandardButton button) : m_button(button) {
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || box == m_last)
                return;
            m_last = box;
            texts.push_back(box->text());
            if (QAbstractButton* b = box->button(m_button))
                b->click();
            else
                box->buttons().front()->click();
        });
        m_poll.start(5);
    }
    std::vector<QString> texts;

private:
    QMessageBox::StandardButton m_button;
    QTimer m_poll;
    QPointer<QMessageBox> m_last;
};

class CopyFixture : public treetest::TreeWindowTest<RouteCountingChild> {
protected:
    void SetUp() override {
        treetest::TreeWindowTest<RouteCountingChild>::SetUp();
        RegisterProgressDialogRunner();
        g_TreeClipboard.Clear();
        targetPath = plant.folder.file(QStringLiteral("target.vxb"));
        target = TargetDb::Open(targetPath);
        ASSERT_TRUE(target && target->GetTreeRoot());
        targetRoot = dynamic_cast<CBranch*>(target->GetTreeRoot());
    }
    void TearDown() override {
        g_TreeClipboard.Clear();
        if (targetChild)
            targetChild->close();
        treetest::TreeWindowTest<RouteCountingChild>::TearDown();
    }
    // A site of the target, which gives the window's root its children (and so its rows).
    CBranch* AddTargetSite(const QString& name) {
        auto* site = new CBranch(target.get(), targetRoot, BRANCH_GENERAL);
        site->SetName(name);
        EXPECT_TRUE(target->StoreBranch(site));
        targetRoot->InsertChildSorted(site);
        return site;
    }
    // The target database in a window of its own.
    CDBTree* OpenTargetWindow() {
        targetChild = new RouteCountingChild(target.get());
        EXPECT_TRUE(frame.AddDatabaseWindow(targetChild));
        targetTree = targetChild->GetTree();
        return targetTree;
    }
    // Both windows closed and the target file opened again.
    std::unique_ptr<DB_SQLite> ReopenTarget() {
        if (targetChild) {
            targetChild->close();
            targetChild = nullptr;
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (target)
            target->CloseDatabase();
        targetRoot = nullptr;
        return treetest::TreePlant::Open(targetPath);
    }
    std::unique_ptr<DB_SQLite> ReopenPlant() {
        if (child) {
            child->close();
            child = nullptr;
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        plant.db->CloseDatabase();
        return treetest::TreePlant::Open(plant.path);
    }

    QString targetPath;
    std::unique_ptr<TargetDb> target;
    CBranch* targetRoot = nullptr;
    RouteCountingChild* targetChild = nullptr;
    CDBTree* targetTree = nullptr;
};

// The child of the item with the name, or null.
inline I_DB_TreeItem* Child(I_TreeItem* item, const QString& name) {
    for (uint64_t i = 0; item && i < item->GetChildCount(); ++i) {
        if (I_DB_TreeItem* c = item->GetDbChild(i); c && c->GetName() == name)
            return c;
    }
    return nullptr;
}

// The item at the path of names below the item, or null.
inline I_DB_TreeItem* At(I_TreeItem* item, std::initializer_list<const char*> names) {
    I_DB_TreeItem* current = item ? item->AsDbItem() : nullptr;
    for (const char* name : names)
        current = Child(current, QString::fromUtf8(name));
    return current;
}

inline QStringList ChildNames(const I_TreeItem* item) {
    QStringList names;
    for (uint64_t i = 0; item && i < item->GetChildCount(); ++i)
        names << item->GetChild(i)->GetName();
    return names;
}

inline CDataCell* CellAt(I_TreeItem* root, std::initializer_list<const char*> path) {
    return dynamic_cast<CDataCell*>(At(root, path));
}

// The stored values of a static cell, the records of any other.
inline uint64_t DataCount(CDataCell* cell) {
    if (auto* statics = dynamic_cast<CDataCellStatic*>(cell)) {
        std::vector<MeasValue> values;
        return statics->GetReportValues(values) ? values.size() : 0;
    }
    uint64_t count = 0;
    if (!cell || !cell->GetDataCount(count))
        return 0;
    return count;
}

} // namespace copytest
