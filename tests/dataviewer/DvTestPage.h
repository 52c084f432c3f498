#pragma once

// A stand-in for the tab page: a window whose one child element fills it, with relative
// paths taken from a folder of the test's; and the saving of a window's picture.
#include "dataviewer/layout/DVObject.h"
#include "dataviewer/layout/DvCellGetter.h"
#include "dataviewer/layout/DvElementFactory.h"

#include "controls/DrawPrimitivesFonts.h"
#include "core/JsonUtils.h"
#include "core/gui/FontUtils.h"
#include "platform/ui/Wnd.h"

#include <QDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace dvtest {

using platform::ui::RECT;

class TestPage : public platform::ui::Wnd<QWidget>, public DVObject {
public:
    TestPage(int w, int h) : DVObject(nullptr, DvPlacement{}) {
        Create(nullptr, RECT{0, 0, w, h}, 0x10000000, 0);
        resize(w, h);
    }
    ~TestPage() override { root.reset(); }
    int GetChildCount() const override { return 1; }
    DVObject* GetChild(int) const override { return root.get(); }
    bool GetChildRect(DVObject*, RECT& rect) override {
        rect = {0, 0, width(), height()};
        return true;
    }
    void ResolvePath(QString& path) override {
        if (path.startsWith(u'.'))
            path = folder + path.mid(1);
    }
    // As the tab, the chain ends with a default font: Arial, 12 pixels.
    const CFont* GetFont() const override {
        if (const CFont* own = DVObject::GetFont())
            return own;
        if (withoutFont)
            return nullptr;
        if (!defaultFont)
            CreateFontFromSpec(defaultFont, FontSpec{QStringLiteral("Arial"), 12, QStringLiteral("normal")});
        return defaultFont.get();
    }
    bool Build(const std::string& json) {
        Json::Value v;
        EXPECT_TRUE(JsonParseUtf8(json, &v)) << json;
        root.reset(CreateDvLayoutElement(v, this));
        return root && root->ReadJson(v);
    }
    std::unique_ptr<DVObject> root;
    QString folder;
    mutable std::unique_ptr<CFont> defaultFont;
    bool withoutFont = false; // a chain that ends without any font
};

// A leaf that takes the rectangle its layout gives it (registered as "test_box" by a test).
class TestBox : public platform::ui::Wnd<QWidget>, public DVObject {
public:
    TestBox(DVObject* parent, const DvPlacement& placement) : DVObject(parent, placement) {}
    bool IsGraph() const override { return true; }
    bool ReadJson(const Json::Value& element) override {
        RECT rect{};
        if (!GetParent()->GetChildRect(this, rect))
            return false;
        ReadStyle(element, true);
        if (!Create(GetParentWnd(), rect, 0x54000000, 0))
            return false;
        return MoveTo(rect);
    }
    bool MoveTo(const RECT& r) override {
        setGeometry(r.left, r.top, r.right - r.left, r.bottom - r.top);
        return true;
    }
};

// Adds a test's element class to the factory's table; a second call replaces the row alike.
template <class T> void RegisterTestClass(const std::string& className) {
    RegisterDvElementClass(className, [](DVObject* parent, const DvPlacement& placement) -> DVObject* {
        return new T(parent, placement);
    });
}

inline void SaveArtefact(QWidget* w, const QString& name) {
    const QString folder = QStringLiteral(ORVEX_ARTEFACT_DIR);
    QDir().mkpath(folder);
    w->grab().save(folder + QStringLiteral("/dataviewer-") + name + QStringLiteral(".png"));
}

// A page that finds the cells of the test's database by the ids the test gives them.
class CellPage : public TestPage, public DVICellGetter {
public:
    CellPage() : TestPage(240, 80) {}
    CDataCell* GetCellById(int32_t id) override {
        const auto it = cells.find(id);
        return it == cells.end() ? nullptr : it->second;
    }
    std::map<int32_t, CDataCell*> cells;
};

} // namespace dvtest
