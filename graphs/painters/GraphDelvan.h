#pragma once

#include "graphs/painters/GraphDynamic.h"
#include "platform/ColorRef.h"

#include <QString>

#include <vector>

class IProviderDelvan;
struct DelvanResults;

// The fault-source dashboard: the machine, bearing and speed boxes in a top row and the four
// share boxes (unbalance, looseness, misalignment, other) around a pie of how they divide the
// total. Each status box has an icon, a title and 21 level bars filled up to its percentage;
// the chosen part is highlighted, and a click on another box chooses it and tells the owner.
class CGraphDelvan : public IGraphDynamic {
public:
    // The chosen part's codes.
    enum Part : int {
        kPartNone = 0,
        kPartMachine = 1,
        kPartBearing = 2,
        kPartUnbalance = 3,
        kPartMisalignment = 4,
        kPartLooseness = 5,
        kPartOther = 6,
        kPartSpeed = 7,
    };
    // The last drawn boxes, in this order.
    enum Box : int {
        kBoxMachine = 0,
        kBoxBearing,
        kBoxSpeed,
        kBoxUnbalance,
        kBoxMisalignment,
        kBoxLooseness,
        kBoxOther,
        kBoxCount
    };
    static constexpr int kLevelBars = 21;
    static constexpr COLORREF kDashboardBackground = 0xF5F5F5;
    static constexpr COLORREF kHighlight = 0xF6B685;

    CGraphDelvan(IGraphWnd* owner, int painterCode);

    IProviderDelvan* GetDelvanProvider() const;
    // The window sets it for the painter whose area gets a line along its bottom.
    void SetBottomLine(int on) { m_BottomLine = on; }
    // A copy of the last drawn box (empty before the first drawing and after a resize).
    RECT GetBoxRect(int box);

    int Draw(Dc* target, const RECT* client) override;
    int DrawOverlays(Dc* target) override;
    int RedrawOverlays() override;
    void OnSize(uint32_t type, int cx, int cy) override;
    void OnLButtonDown(uint32_t flags, POINT point) override;
    void OnMButtonDown(uint32_t flags, POINT point) override;
    void OnMButtonUp(uint32_t flags, POINT point) override;
    void OnMouseMove(uint32_t flags, POINT point) override;

    int DrawDashboard(Dc* dc, const RECT& rect, const CAreaGraph* area);
    void DrawMachineBearing(Dc* dc, const RECT& machineBox, const RECT& bearingBox, double machineValue,
                            double machinePercent, const QString& machineTitle, double bearingValue,
                            double bearingPercent, const QString& bearingTitle,
                            const std::vector<COLORREF>& colours, int chosen, int digits);
    void DrawSpeedBox(Dc* dc, const RECT& box, int chosen);
    // The share boxes in the region; the pie's rectangle and the caption's come back.
    void DrawShares(Dc* dc, const RECT& region, int gap, double unbalance, double looseness,
                    double misalignment, double other, int boxWidth, const QString& caption, int chosen,
                    const std::vector<COLORREF>& colours, RECT* centre, RECT* captionRect);

    // The provider's level colours stretched onto the 21 bars; empty for an empty list.
    static std::vector<COLORREF> StretchLevelColours(const std::vector<COLORREF>& colours);

private:
    void SetBox(int box, const RECT& rect);

    int32_t m_BottomLine = 0;
    RECT m_Boxes[kBoxCount] = {};
};

// "0%" for p <= 0, "<1%" below 1, else the integer part with the thousands separator and "%".
QString FormatSharePercent(double p);
