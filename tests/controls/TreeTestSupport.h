#pragma once

// Tree items that keep their aux fields, sort id and shown flag, and a tree control that
// records every hook it is called with.
#include "controls/MyTree.h"
#include "model/tree/TreeItem.h"

#include <QBrush>
#include <QStringList>

#include <memory>
#include <vector>

namespace treetest {

class TestItem : public I_TreeItem {
public:
    TestItem(QString name, int32_t sortId, TestItem* parent = nullptr)
        : m_name(std::move(name)), m_sort(sortId) {
        if (parent) {
            m_parent = parent;
            parent->m_children.emplace_back(this);
        }
    }
    QString GetName() const override { return m_name; }
    I_TreeItem* GetParent() const override { return m_parent; }
    uint64_t GetChildCount() const override { return m_children.size(); }
    I_TreeItem* GetChild(uint64_t index) const override {
        return index < m_children.size() ? m_children[index].get() : nullptr;
    }
    bool HasChildren() const override { return !m_children.empty(); }
    int32_t GetSortId() const override { return m_sort; }
    int32_t GetAuxIntA() const override { return m_a; }
    void SetAuxIntA(int32_t v) override { m_a = v; }
    int32_t GetAuxIntB() const override { return m_b; }
    void SetAuxIntB(int32_t v) override { m_b = v; }
    int32_t GetAuxIntC() const override { return m_c; }
    void SetAuxIntC(int32_t v) override { m_c = v; }

private:
    QString m_name;
    int32_t m_sort;
    TestItem* m_parent = nullptr;
    std::vector<std::unique_ptr<TestItem>> m_children;
    int32_t m_a = 0, m_b = 0, m_c = 1;
};

// A forest owned by the test, its items found by name.
class Forest {
public:
    TestItem* Root(const QString& name, int32_t sortId) {
        m_roots.push_back(std::make_unique<TestItem>(name, sortId));
        return Keep(m_roots.back().get());
    }
    TestItem* Child(TestItem* parent, const QString& name, int32_t sortId) {
        return Keep(new TestItem(name, sortId, parent));
    }
    TestItem* operator[](const QString& name) const {
        for (TestItem* item : m_all) {
            if (item->GetName() == name)
                return item;
        }
        return nullptr;
    }

private:
    TestItem* Keep(TestItem* item) {
        m_all.push_back(item);
        return item;
    }
    std::vector<std::unique_ptr<TestItem>> m_roots;
    std::vector<TestItem*> m_all;
};

constexpr int kRowHeight = 18;

class RecordingTree : public CMyTree {
public:
    using CMyTree::CMyTree;

    QStringList calls;
    std::vector<std::pair<QString, platform::ui::RECT>> contentRects;
    const I_TreeItem* brushItem = nullptr;
    QBrush brush{QColor(0, 200, 0)};
    // The drag the test lets start: BeginDrag marks it running.
    bool markDragRunning = true;
    // Pixels a letter of the name takes as the row's content width (0: no horizontal scroll),
    // and how often a row was measured.
    int widthPerLetter = 0;
    int widthCalls = 0;

    using CMyTree::OnKeyDown;

protected:
    void DeleteSelection() override { calls << "delete"; }
    void CopySelection() override { calls << "copy"; }
    void CutSelection() override { calls << "cut"; }
    void PasteSelection() override { calls << "paste"; }
    void OnRowMouseDown(uint32_t, platform::ui::POINT) override { calls << "down"; }
    void OnRowMouseUp(uint32_t, platform::ui::POINT) override { calls << "up"; }
    void ShowContextMenu(uint32_t, platform::ui::POINT) override { calls << "menu"; }
    void OnRowDoubleClick(uint32_t, platform::ui::POINT) override { calls << "dblclick"; }
    void OnKeyChar(uint32_t key) override { calls << QStringLiteral("key:%1").arg(key); }
    void DrawRowContent(platform::ui::Dc& dc, const platform::ui::RECT& rect, I_TreeItem* item) override {
        contentRects.emplace_back(item->GetName(), rect);
        platform::ui::RECT text = rect;
        dc.DrawText(item->GetName(), text, platform::ui::DT_SINGLELINE | platform::ui::DT_VCENTER);
    }
    int GetRowHeight(I_TreeItem*) override { return kRowHeight; }
    int GetRowContentWidth(I_TreeItem* item) override {
        ++widthCalls;
        return widthPerLetter * int(item->GetName().size());
    }
    const QBrush* GetRowBrush(I_TreeItem* item) override { return item == brushItem ? &brush : nullptr; }
    void BeginDrag() override {
        calls << "drag";
        if (markDragRunning)
            SetDragRunning();
    }
};

// The names of the rows, space-separated.
inline QString RowNames(const CMyTree& tree) {
    QStringList names;
    for (int i = 0; i < tree.GetRowCount(); ++i)
        names << tree.GetRowItem(i)->GetName();
    return names.join(' ');
}

inline std::vector<int> SelectedRows(const CMyTree& tree) {
    std::vector<int> rows;
    tree.GetSelectedRows(rows);
    return rows;
}

// What the rows must always be: rows array, model rows and row map agree; a non-root row
// has its parent's row above it, expanded; depths follow the parents; each shown subtree
// is one block right below its item. Empty when all hold.
inline QString BrokenInvariant(const CMyTree& tree) {
    if (!tree.RowIndexMatches())
        return "row map or model differs from the rows";
    const auto below = [](const I_TreeItem* item, const I_TreeItem* ancestor) {
        for (const I_TreeItem* p = item->GetParent(); p; p = p->GetParent()) {
            if (p == ancestor)
                return true;
        }
        return false;
    };
    const int n = tree.GetRowCount();
    for (int i = 0; i < n; ++i) {
        const I_TreeItem* item = tree.GetRowItem(i);
        const I_TreeItem* parent = item->GetParent();
        if (!parent) {
            if (item->GetAuxIntA() != 0)
                return item->GetName() + " is a root of depth " + QString::number(item->GetAuxIntA());
        } else {
            const int parentRow = tree.RowOfItem(parent);
            if (parentRow < 0 || parentRow >= i || !parent->GetAuxIntB())
                return item->GetName() + " shown without its parent shown and expanded above";
            if (item->GetAuxIntA() != parent->GetAuxIntA() + 1)
                return item->GetName() + " has the wrong depth";
        }
        if (item->GetAuxIntC() == 0)
            return item->GetName() + " is shown against its flag";
        int end = i + 1;
        while (end < n && below(tree.GetRowItem(end), item))
            ++end;
        for (int j = end; j < n; ++j) {
            if (below(tree.GetRowItem(j), item))
                return item->GetName() + "'s rows are not one block";
        }
    }
    return {};
}

} // namespace treetest
