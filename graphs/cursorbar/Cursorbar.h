#pragma once

#include "controls/PropertyItem.h"
#include "graphs/base/CursorBar.h"
#include "platform/ColorRef.h"
#include "platform/ui/Dc.h"
#include "platform/ui/Wnd.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CCursorbar;
class CCursorDynamic;
class CCursorStatic;
class ICCursor;
class ICursorPolar;
class IGraphWnd;
class INTrendProvider;
class IProviderLine;
class IProviderPolar;
class IProviderTrend;
class QMouseEvent;
class QPaintEvent;

namespace k220 {
struct PhysicalUnit;
}

// The strip along the top of a graph window's client area that lists the values read at the
// window's cursors as a row of small labelled boxes, with optional check boxes for display
// options. The window fills it through the adding operations and refreshes it after every
// cursor move; a click on a box opens an in-place editor.

// One item of the bar: a child window of it.
class ICurbarItem : public platform::ui::Wnd<QWidget>, public ICallBack {
public:
    using RECT = platform::ui::RECT;
    using POINT = platform::ui::POINT;

    // Lays the item out from cell's left edge, draws it and sets cell's right edge to the
    // item's; nonzero when drawn.
    virtual int Paint(platform::ui::Dc* dc, RECT* cell, int forExport) = 0;
    // Reads the source again and sets the value text; nonzero on success.
    virtual int UpdateValue() { return 0; }
    virtual int IsValueHighlighted() { return 0; }

    // The in-place editor hands its text over here.
    void SetValueText(const QString& text) override { OnTextEdited(text); }
    virtual void OnTextEdited(const QString& text) { (void)text; }

    // Only the second kind of check box calls it.
    std::function<void(ICurbarItem*)> onToggle;

protected:
    // WM_LBUTTONDOWN, in client coordinates.
    virtual void OnLButtonDown(uint32_t flags, POINT point);
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};

// The owner-drawn value item, base of every value kind: a caption, a value box and a unit.
class CCurbarEditItemOD : public ICurbarItem {
public:
    CCurbarEditItemOD();
    ~CCurbarEditItemOD() override;

    // label, unit and mark may be null. 0 without bar or value text, or when set up already.
    int Setup(CCursorbar* bar, int digits, int x, const QString* value, const QString* label,
              const QString* unit, int readOnly, const COLORREF* mark, int highlight);

    int Paint(platform::ui::Dc* dc, RECT* cell, int forExport) override;
    void OnTextEdited(const QString& text) override;

    QString label;
    RECT labelRect;
    QString unitText;
    RECT unitRect;
    QString valueText;
    RECT valueRect;
    QString digitsTemplate = QStringLiteral("000");
    int32_t created = 0;
    int32_t readOnly = 0;
    int32_t highlightEnabled = 0;
    CCursorbar* bar = nullptr;
    int32_t hasMark = 0;
    COLORREF markColour;

protected:
    void OnLButtonDown(uint32_t flags, POINT point) override;
    // The new text is shown at once.
    void SetValueAndRedraw(const QString& text);
    // Gives the keyboard focus back to the owner graph window.
    void FocusOwner();
    // After a typed position or spacing was applied: the bar reads again and the owner is told.
    void AfterCursorEdit(ICCursor* cursor);

private:
    struct Layout {
        RECT label, value, unit;
        int halfH = 0;
    };
    Layout LayOut(platform::ui::Dc* dc, const RECT& cell) const;

    // The editor's link back to the item; it tells an open editor when the item goes.
    class EditLink : public IPropertyItem {
    public:
        explicit EditLink(ICallBack* item) : IPropertyItem(nullptr, QString()), m_item(item) {}
        void SetValueText(const QString& text) override { m_item->SetValueText(text); }

    private:
        ICallBack* m_item;
    };
    std::unique_ptr<EditLink> m_link;
};

// A labelled check box bound to an integer flag of the graph window.
class CCurbarCheckBox : public ICurbarItem {
public:
    // 0 without bar or flag, or when set up already.
    int Setup(CCursorbar* bar, int x, const QString* label, int32_t* flag);
    int Paint(platform::ui::Dc* dc, RECT* cell, int forExport) override;

    QString label;
    RECT labelRect;
    int32_t* flag = nullptr;
    RECT boxRect;
    int32_t created = 0;
    CCursorbar* bar = nullptr;

protected:
    void OnLButtonDown(uint32_t flags, POINT point) override;
    // What a toggle tells: the owner, with no cursor, and an update from level 2.
    virtual void OnToggled();

private:
    RECT LayOut(platform::ui::Dc* dc, const RECT& cell, RECT* labelOut, int* halfH) const;
};

// The check box that calls its onToggle instead of the owner.
class CCurbarCheckBox2 : public CCurbarCheckBox {
protected:
    void OnToggled() override;
};

// The bar.
class CCursorbar : public platform::ui::Wnd<QWidget>, public ICursorBar {
public:
    using RECT = platform::ui::RECT;
    using Dc = platform::ui::Dc;
    // Posted to the owner after each refresh while "KeepCursor" is on.
    static constexpr uint32_t WM_KEEP_SPEC_CURSOR = platform::ui::WM_USER + 623;

    CCursorbar() = default;
    ~CCursorbar() override;

    // Nonzero when made; 0 when it exists already or without owner. dc (may be null) measures.
    int Create(IGraphWnd* owner, Dc* dc);
    // ICursorBar: the parent must be the graph window; the bar takes its own height.
    bool Create(QWidget* parent, const RECT& rect) override;
    int Destroy() override;
    bool Exists() const override { return created != 0; }
    bool HasItems() const override { return !items.empty(); }
    void RemoveAllItems() override;
    int UpdateItems() override;
    void FitToParentWidth() override;
    int GetHeight() const override;
    int GetClientHeight() const;
    int PaintBackground(Dc* dc, const RECT& rect, int forExport) override;

    // --- The adding operations: 1 when the item was added at the right end, else 0 ---
    int AddValXItem(ICCursor* cursor, int digits, const QString* value, const QString* label,
                    const QString* unit, int readOnly);
    int AddValXUniItem(ICCursor* cursor, const k220::PhysicalUnit& cursorUnit,
                       const k220::PhysicalUnit& displayUnit, int digits, const QString* value,
                       const QString* label, const QString* unit, int readOnly);
    int AddDateTimeItem(ICCursor* cursor, int digits, const QString* value, const QString* label,
                        const QString* unit, int readOnly);
    int AddValYItem(ICCursor* cursor, IProviderLine* data, int digits, const QString* value,
                    const QString* label, const QString* unit, int readOnly, int highlight,
                    const COLORREF* mark);
    int AddDeltaItem(ICCursor* cursor, IProviderLine* data, int digits, const QString* value,
                     const QString* label, const QString* unit, int readOnly);
    int AddHarmDeltaItem(ICCursor* cursor, IProviderLine* data, int digits, const QString* value,
                         const QString* label, const QString* unit, int readOnly);
    int AddFreqItem(ICCursor* cursor, IProviderLine* data, int digits, const QString* value,
                    const QString* label, const QString* unit, int readOnly, int highlight);
    int AddTmCurOrdItem(ICCursor* cursor, IProviderLine* data, int digits, const QString* value,
                        const QString* label, const QString* unit, int readOnly, int highlight);
    int AddOrdCursItem(ICCursor* cursor, IProviderLine* data, int digits, const QString* value,
                       const QString* label, const QString* unit, int readOnly, int highlight);
    int AddOrdDeltaCursItem(ICCursor* cursor, IProviderLine* data, int digits, const QString* value,
                            const QString* label, const QString* unit, int readOnly, int highlight);
    int AddXCursUnitItem(ICCursor* cursor, IProviderLine* data, int digits, const QString* value,
                         const k220::PhysicalUnit& displayUnit);
    int AddXDeltaCursUnitItem(ICCursor* cursor, IProviderLine* data, int digits, const QString* value,
                              const QString* label, const k220::PhysicalUnit& displayUnit);
    int AddPeakItem(ICCursor* cursor, IProviderLine* data, int digits, const QString* value,
                    const QString* label, const QString* unit, int readOnly, int highlight,
                    const COLORREF* mark);
    int AddPeakHarmonicsItem(ICCursor* cursor, IProviderLine* data, int digits, const QString* value,
                             const QString* label, const QString* unit, int readOnly, int highlight,
                             const COLORREF* mark);
    int AddPeakHarmonicsNoFundItem(ICCursor* cursor, IProviderLine* data, int digits, const QString* value,
                                   const QString* label, const QString* unit, int readOnly, int highlight,
                                   const COLORREF* mark);
    int AddPeakNonHarmonicItem(ICCursor* cursor, IProviderLine* data, int digits, const QString* value,
                               const QString* label, const QString* unit, int readOnly, int highlight,
                               const COLORREF* mark);
    int AddBandMinItem(ICCursor* cursor, IProviderLine* data, int digits, const QString* value,
                       const QString* label, const QString* unit, int readOnly);
    int AddBandMaxItem(ICCursor* cursor, IProviderLine* data, int digits, const QString* value,
                       const QString* label, const QString* unit, int readOnly);
    int AddBandValItem(ICCursor* cursor, IProviderLine* data, int digits, const QString* value,
                       const QString* label, const QString* unit, int readOnly, int highlight);
    int AddOctCursItem(ICCursor* cursor, IProviderLine* data, int digits, const QString* value,
                       const QString* label, const QString* unit, int readOnly, int highlight);
    int AddOrdAMinItem(ICCursor* cursor, IProviderLine* data, int digits, const QString* value,
                       const QString* label, const QString* unit, int readOnly, int highlight,
                       const COLORREF* mark);
    int AddOrdAMaxItem(ICCursor* cursor, IProviderLine* data, int digits, const QString* value,
                       const QString* label, const QString* unit, int readOnly, int highlight,
                       const COLORREF* mark);
    int AddDensityCountItem(ICCursor* cursor, IProviderLine* data, int digits, const QString* value,
                            const QString* label, const QString* unit, int readOnly, int highlight,
                            const COLORREF* mark);
    int AddDensityPctSumItem(ICCursor* cursor, IProviderLine* data, int digits, const QString* value,
                             const QString* label, const QString* unit, int readOnly, int highlight,
                             const COLORREF* mark);
    int AddDensityRangeItem(ICCursor* cursor, IProviderLine* data, int digits, const QString* value,
                            const QString* label, const QString* unit, int readOnly);
    int AddNTrendValXItem(ICCursor* cursor, INTrendProvider* data, int digits, const QString* value,
                          const QString* label, const QString* unit, int readOnly, const COLORREF* mark);
    int AddNTrendValYItem(ICCursor* cursor, INTrendProvider* data, int digits, const QString* value,
                          const QString* label, const QString* unit, int readOnly, const COLORREF* mark,
                          int highlight);
    int AddNTrendValYDeltaItem(ICCursor* cursor, INTrendProvider* data, int digits, const QString* value,
                               const QString* label, const QString* unit, int readOnly, const COLORREF* mark,
                               int highlight);
    int AddNPhaseItem(ICCursor* cursor, INTrendProvider* data, int digits, const QString* value);
    int AddOrbValXItem(ICCursor* cursor, IProviderPolar* data, int digits, const QString* value,
                       const QString* label, const QString* unit, int readOnly, int highlight);
    int AddOrbValYItem(ICCursor* cursor, IProviderPolar* data, int digits, const QString* value,
                       const QString* label, const QString* unit, int readOnly, int highlight);
    int AddPolXYItem(ICursorPolar* cursor, IProviderPolar* data, int digits, const QString* value,
                     const QString* label, const QString* unit, int readOnly);
    int AddStatValYItem(CCursorStatic* cursor, IProviderTrend* data, int digits, const QString* value,
                        const QString* label, const QString* unit, int readOnly, const COLORREF* mark);
    int AddNTrendDateItem(ICCursor* cursor, int digits, const QString* value, const QString* label,
                          const QString* unit, int readOnly);
    int AddNTrendDateDeltaItem(ICCursor* cursor, int digits, const QString* value, const QString* label,
                               const QString* unit, int readOnly);
    // text: owned by the window; unit may be null.
    int AddStaticItem(const QString* text, const k220::PhysicalUnit* unit);
    int AddCheckBoxItem(int32_t* flag, const QString* label);
    int AddCheckBox2Item(int32_t* flag, const QString* label, std::function<void(ICurbarItem*)> onToggle);

    IGraphWnd* GetOwner() const { return owner; }
    const std::vector<ICurbarItem*>& GetItems() const { return items; }

    int32_t created = 0;
    std::vector<ICurbarItem*> items; // owned
    int32_t charWidth = 0;
    // The height of one row of items, the bar's height when it was made.
    int32_t rowHeight = 0;
    IGraphWnd* owner = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    // The items in rows of the bar's width, left to right; the bar as high as its rows.
    void FlowItemsIntoRows();

private:
    // Where the next item starts, in the bar's client coordinates.
    int NextItemX() const;
    // Sets the value item up at the right end and keeps it; 0 (item released) on failure.
    int AddValueItem(std::unique_ptr<CCurbarEditItemOD> item, int digits, const QString* value,
                     const QString* label, const QString* unit, int readOnly, const COLORREF* mark,
                     int highlight);
};

// The bar of a window's cursor mode: for a mode other than 0 an existing bar is emptied, else
// one is made over the owner's width; for 0 the bar is destroyed. False when making or
// destroying it fails.
bool PrepareCursorBarForMode(QWidget* owner, std::unique_ptr<ICursorBar>& bar, int mode);
