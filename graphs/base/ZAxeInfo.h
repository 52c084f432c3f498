#pragma once

#include "core/MemoryLimiter.h"
#include "platform/ui/WinTypes.h"

#include <QRect>
#include <QSize>

#include <cstdint>

class IGraphWnd;
class WaterfallLayerRecord;

namespace platform::ui {
class Dc;
}

// An object drawn over a graph that the mouse can point at and click: hit-tested against its
// anchor, highlighted while pointed at, activated by a click.
class IInfoObject {
public:
    using POINT = platform::ui::POINT;

    virtual ~IInfoObject() = default;
    virtual bool HitTest(POINT point) const = 0;
    virtual int GetHitState() const = 0;
    // Stores the hit test of the point; true when that changed the state.
    virtual bool UpdateHitState(POINT point) = 0;
    virtual bool Draw(platform::ui::Dc* dc, bool visible, bool highlighted, bool markerStyle) = 0;
    virtual bool Activate(uint32_t flags, POINT point) = 0;
    virtual POINT GetAnchor() const = 0;
};

// The Z-axis note of one waterfall layer: a marker or a tick with the layer's text at an anchor
// point; clicking it selects the layer's record in the owner window. The painters make one per
// laid-out layer and hand them to the delayed release when they lay out again.
class CZAxeInfo : public IInfoObject, public IReleaseObj {
public:
    // The pointing distance |dx| + |dy| in pixels.
    static constexpr int kHitDistance = 20;

    // Neither the record nor the window is owned.
    CZAxeInfo(WaterfallLayerRecord* record, POINT anchor, IGraphWnd* owner);

    bool HitTest(POINT point) const override;
    int GetHitState() const override { return m_HitState; }
    bool UpdateHitState(POINT point) override;
    // False without a context or a record, or when not visible.
    bool Draw(platform::ui::Dc* dc, bool visible, bool highlighted, bool markerStyle) override;
    // The record's activation with the arguments, then the owner window's tab notice and
    // refresh, and its cursor alignment when "AlignTime" is on. False without a record.
    bool Activate(uint32_t flags, POINT point) override;
    POINT GetAnchor() const override { return m_Anchor; }

    // The box the short text needs in the graph font: text width + 2 x text height by
    // 1.4 x text height; 0 x 0 for an empty text. False (size untouched) without a context or a
    // record.
    bool GetBoxSize(platform::ui::Dc* dc, QSize* size) const;
    // Where Draw puts the long text beside the anchor (the plain style); empty without a
    // context or a record.
    QRect GetTextRect(platform::ui::Dc* dc) const;

    int m_InUse = 1;
    POINT m_Anchor;
    IGraphWnd* m_pOwner = nullptr;
    WaterfallLayerRecord* m_pRecord = nullptr;
    int m_HitState = 0;
};
