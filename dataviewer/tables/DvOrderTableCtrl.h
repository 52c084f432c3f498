#pragma once

#include "dataviewer/tables/DvOrderTable.h"

#include <vector>

// A row of buttons, one per configured order of the tab's order tables: a click, or the keypad
// digit of a button's index, selects that order in every order table at once; the button of
// the order all tables have selected is highlighted.
class DVGraphOrdTblCtrl : public DVIGraph {
public:
    using DVIGraph::DVIGraph;

    bool ReadJson(const Json::Value& element) override;
    // Finds the order tables once, at the first refresh.
    int UpdateData(bool force) override;
    int DrawContent(platform::ui::Dc* dc, const platform::ui::RECT* area) override;
    // The margins, the title bar and the buttons' row whole.
    int GetMinimumHeight() override;
    void OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) override;
    void SelectOrderInTables(int code);

    const std::vector<DVOrderDef>& GetOrders() const { return m_Orders; }
    int GetSelectedCode() const { return m_SelectedCode; }
    bool DefinitionsDiffer() const { return m_DefinitionsDiffer; }
    const std::vector<platform::ui::RECT>& GetButtonRects() const { return m_ButtonRects; }
    const std::vector<DVGraphOrdTbl*>& GetTables() const { return m_Tables; }
    // The label of button i.
    QString GetButtonLabel(size_t i) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    // The button at the left of the rectangle; false without a context or font.
    bool DrawOrderButton(platform::ui::Dc* dc, const platform::ui::RECT& r, const QString& label,
                         COLORREF background, COLORREF textColor, platform::ui::RECT& button) const;
    void Select(int code);

    std::vector<DVOrderDef> m_Orders;
    int m_SelectedCode = 0;
    bool m_Scanned = false;
    bool m_DefinitionsDiffer = false;
    std::vector<platform::ui::RECT> m_ButtonRects;
    COLORREF m_SelectColor = 0;
    COLORREF m_ButtonBackground = 0;
    COLORREF m_SelectedBackground = 0;
    COLORREF m_BorderColor = 0;
    int m_BorderWidth = 0;
    std::vector<DVGraphOrdTbl*> m_Tables;
};
