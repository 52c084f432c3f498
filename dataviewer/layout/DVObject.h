#pragma once

#include "dataviewer/layout/DvStyle.h"

#include "platform/ColorRef.h"
#include "platform/ui/WinTypes.h"

#include <QString>

#include <json/json.h>

#include <cstdint>
#include <vector>

class CFont;
class QWidget;

// Where a parent layout puts an element. Kinds: 0 automatic (no value), 1 pixels, 2 per cent
// of the parent's available size.
struct DvPlacementValue {
    int kind = 0;
    double value = 0;
};
struct DvPlacement {
    DvPlacementValue width;
    DvPlacementValue height;
    DvPlacementValue x;
    DvPlacementValue y;
    int halign = 0; // 0 none, 1 left, 2 centre, 3 right
    int valign = 0; // 0 none, 1 top, 2 middle, 3 bottom
};

// The rectangle moved in by the margin on every side.
platform::ui::RECT ShrinkRect(platform::ui::RECT rect, int margin);
// Within Qt's limit on a widget's position and size (16,777,215 pixels), never negative in size.
platform::ui::RECT ClampToWidgetLimit(platform::ui::RECT rect);

// The alarm a node shows; the empty record has no colour (-1) and no rank (-1).
struct DVAlarmState {
    int64_t value = 0;
    COLORREF color = static_cast<COLORREF>(-1);
    QString text;
    int rank = -1;
};

// A node of a dashboard: the tab page, a layout or a widget. It links to its parent, holds
// the placement its parent reads and the style values its subtree inherits. The windows
// derive from it beside their window class.
class DVObject;
// The node's own window, or else its nearest ancestor's; null for none. The window an element
// is made in.
QWidget* DvWindowOf(DVObject* node);

class DVObject {
public:
    DVObject(DVObject* parent, const DvPlacement& placement);
    virtual ~DVObject();
    DVObject(const DVObject&) = delete;
    DVObject& operator=(const DVObject&) = delete;

    // Builds the node's window and content from its element; false by default.
    virtual bool ReadJson(const Json::Value& element);
    virtual DVObject* GetParent() const { return m_pParent; }
    // The nearest ancestor that is a window.
    virtual QWidget* GetParentWnd() const;
    // The node itself as a window, null for a node that is none: what a cast across the
    // classes finds, which the windows give without the cast.
    virtual QWidget* OwnWindow();
    // The topmost node: the tab page from any element.
    virtual DVObject* GetRoot();
    // True while the whole page waits to be repainted: a window's own update adds nothing then.
    virtual bool IsPageRepaintPending() const { return false; }
    // The parent, then its ancestors.
    virtual void CollectAncestors(std::vector<DVObject*>& out);
    virtual QWidget* GetFirstWnd() { return nullptr; }
    virtual void Refresh() {}
    // Relative file names of the layout file; the tab page resolves them.
    virtual void ResolvePath(QString& path);
    // The most severe state of the children; among equal ranks the later child's.
    virtual void GetAlarmState(DVAlarmState& out);
    // Slots, empty ones included.
    virtual int GetChildCount() const { return 0; }
    virtual DVObject* GetChild(int index) const;
    // Depth-first, pre-order; empty slots skipped.
    virtual void CollectDescendants(std::vector<DVObject*>& out);
    virtual bool IsLayout() const { return false; }
    virtual bool IsGraph() const { return false; }
    virtual void GetAreaRect(platform::ui::RECT& rect);
    virtual bool GetChildRect(DVObject* child, platform::ui::RECT& rect);
    virtual void Arrange() {}
    // The least height, margins included, the node stays of use in; 0 for any height.
    virtual int GetMinimumHeight() { return 0; }
    // The least width, margins included, its title and value need; 0 for any width.
    virtual int GetMinimumWidth() { return 0; }
    virtual bool MoveTo(const platform::ui::RECT& rect);
    // Forwarded to every child in order.
    virtual void OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags);
    virtual void OnKeyUp(uint32_t key, uint32_t repeat, uint32_t flags);
    virtual void ReadStyle(const Json::Value& element, bool clearFirst);
    // The border sizes a layout needs before it arranges a new child.
    virtual void ReadBorderSizes(const Json::Value& element);
    // The nearest "font" up the chain; null when nobody sets one.
    virtual const CFont* GetFont() const;

    DvPlacement GetPlacement() const { return m_Placement; }
    // Re-places the node and its subtree after a size change; false when any node can't be.
    bool UpdatePlacement();
    // A widget whose least width grew past its width asks for room: the root gives it, at once
    // here, after the tick on the tab page.
    virtual void RequestRoom(DVObject* node);
    // The node's lowest ancestor whose width holds its least width, or the topmost element: the
    // one to place again so that the node gets its least width.
    DVObject* RoomGiver();

    DvStyleBlock& GetStyleBlock() { return m_Style; }
    const DvStyleBlock& GetStyleBlock() const { return m_Style; }

    // --- Style values, looked up along the chain, with their defaults ---
    QString GetStyleTitle() const;
    // On the given title background, or the node's own when -1.
    COLORREF GetStyleTitleColor(COLORREF background = static_cast<COLORREF>(-1)) const;
    COLORREF GetStyleTitleBgColor() const;
    const CFont* GetStyleTitleFont() const;
    int GetStyleTitleAlign() const;
    int GetStyleNumberPrecision() const;
    bool GetStyleSmallVal() const;
    int GetStyleMargin() const;
    int GetStyleSpacing() const;
    int GetStyleBorderSize() const;
    COLORREF GetStyleBorderColor() const;
    COLORREF GetStyleColor() const;
    COLORREF GetStyleBackgroundColor() const;
    COLORREF GetStyleHdrBgColor(COLORREF def = 0xFFFFFF) const;
    double GetStyleHdrHeightCoef() const;
    double GetStyleRowHeightCoef() const;
    COLORREF GetStylePlotBackgroundColor() const;
    COLORREF GetStylePlotColor() const;
    COLORREF GetStylePlotFillColor() const;
    int GetStylePlotLineSize() const;
    const CFont* GetStylePlotFont() const;
    const CFont* GetStyleSmallPlotFont() const;
    COLORREF GetStyleGridClr() const;
    int GetStyleGridLineSize() const;
    bool GetStyleDispGrid() const;
    std::vector<COLORREF> GetStyleColorPalette() const;
    const CFont* GetStyleFont() const { return GetFont(); }
    DvTimeInterval GetStyleTimeInterval() const;
    int GetStyleDataSource() const;
    int GetStyleUnitSource() const;
    bool GetStyleDispAlarmColor() const;
    bool GetStyleDispLimitValue() const;
    bool GetStyleDispLegend() const;
    QString GetStyleLegendDispBtn() const;
    bool GetStyleDispDataSource() const;
    bool GetStyleDispDbgInf() const;
    int GetStyleRtRldIntDynSec() const;
    bool GetStyleCompact() const;
    int GetStyleAlign() const;
    int GetStyleValign() const;
    int GetStyleScaleMode() const;
    bool GetStyleDispAutoSclBtn() const;
    bool GetStyleAlwaysDispZeroX() const;
    bool GetStyleAlwaysDispMinmaxX() const;
    bool GetStyleClickable() const;
    // The layout group: sizes are the node's own, colours inherited.
    int GetLayoutBorderSize() const;
    COLORREF GetLayoutBorderColor() const;
    COLORREF GetLayoutBackgroundColor() const;
    int GetLayoutMargin() const;
    int GetLayoutSpacing() const;
    // By kind: a widget's graph values, a layout's layout values, white and 0 for others.
    COLORREF GetNodeBackgroundColor() const;
    COLORREF GetNodeBorderColor() const;
    int GetNodeBorderSize() const;
    int GetNodeMargin() const;
    int GetNodeSpacing() const;

private:
    // The nearest value up the chain, null when no node has it.
    template <class T> const std::optional<T>* Find(std::optional<T> DvStyleBlock::* member) const;
    template <class T> T Lookup(std::optional<T> DvStyleBlock::* member, T def) const;
    const CFont* FindFont(std::unique_ptr<CFont> DvStyleBlock::* member) const;
    const DVObject* Topmost() const;

    DVObject* m_pParent;
    DvPlacement m_Placement;
    DvStyleBlock m_Style;
};
