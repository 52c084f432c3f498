#pragma once

#include "controls/PropertyItem.h"
#include "graphs/dialogs/ValueMarker.h"
#include "platform/ui/Wnd.h"

#include <QImage>
#include <QPainter>

#include <memory>
#include <vector>

class I_Db;
class LimitsPack;

// The graphical editor of one limit pack's values and zone states. n ascending values make
// n + 1 zones of equal width side by side: a state box per zone in the lower half, a value
// marker on each boundary. Clicking the surface or the keypad's + adds a value, Delete removes
// the selected markers; every change but an addition reaches the parent as WM_LIMTOOL_CHANGED.
class CLimitsTool2 : public platform::ui::Wnd<QWidget>, public ICallBack, public ILimTool {
    DECLARE_MESSAGE_MAP()
public:
    // The editor over the rectangle (parent's client coordinates), built from the pack, which
    // it changes only in SaveToPack.
    CLimitsTool2(const platform::ui::RECT& rect, LimitsPack* pack, I_Db* db, QWidget* parent);
    ~CLimitsTool2() override;

    // Writes the values and zone states into the bound pack; false without one.
    bool SaveToPack();

    // Zone i of n in the editor's client coordinates; false outside 0 <= i < n.
    bool GetZoneRect(int i, int n, platform::ui::RECT& rect) const;
    // Asks for a value and inserts it by the order of the values.
    void AddValue();
    void DeleteSelectedValues();
    void LayOut();

    const std::vector<CPositionEdit*>& GetMarkers() const { return m_Markers; }
    const std::vector<CColorCombo_v2*>& GetStateBoxes() const { return m_Boxes; }
    QColor GetBackground() const { return m_Background; }

    platform::ui::Dc* GetDC() override;
    void ReleaseDC(platform::ui::Dc* dc) override;
    QWidget* GetWnd() override { return this; }
    void RemoveValue(CPositionEdit* marker) override;
    bool CanPlaceValue(CPositionEdit* marker, double value) override;

protected:
    // An empty editor (no pack).
    CLimitsTool2(const platform::ui::RECT& rect, I_Db* db, QWidget* parent);

    bool SaveInto(LimitsPack* pack) const;
    void BuildFromPack(const LimitsPack& pack);
    void DestroyAll();

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool OnCommand(int id, int code) override;

    intptr_t NotifyParent(uintptr_t wParam, intptr_t lParam);

    QWidget* m_pParent;
    I_Db* m_pDb;
    LimitsPack* m_pPack = nullptr;
    std::vector<CColorCombo_v2*> m_Boxes;
    std::vector<CPositionEdit*> m_Markers;
    QColor m_Background;

private:
    platform::ui::POINT MarkerAnchor(int i, int n) const;
    CColorCombo_v2* NewStateBox(const platform::ui::RECT& rect);
    void RemoveAt(size_t marker);
    void AfterRemoval();

    struct MeasureContext {
        QImage image;
        QPainter painter;
        platform::ui::Dc dc;
        MeasureContext();
    };
    std::unique_ptr<MeasureContext> m_pMeasure;
};

// The same editor, started empty: its owner loads a pack and saves into a pack of its choice.
class CLimitsTool3 : public CLimitsTool2 {
public:
    CLimitsTool3(const platform::ui::RECT& rect, I_Db* db, QWidget* parent);

    // False without a pack or a database; else shows the pack's values and states instead.
    bool LoadFromPack(const LimitsPack* pack);
    bool SaveToPack(LimitsPack* pack) const;
};
