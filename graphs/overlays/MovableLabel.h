#pragma once

#include "graphs/base/Movable.h"

#include <QString>

#include <cfloat>

class CAreaGraph;
class ILabelOwner;

namespace platform::ui {
class Dc;
}

// A text box over a graph marking one point of it: the box sits at the text position, the
// marked point is the link position, and a link line with a marker joins them. Only user
// labels (type 1) can be dragged, the box or the link point; the owning provider stores them
// when the drag ends. Positions are value coordinates, turned into pixels through the
// painter's transforms.
class CMovableLabel : public IMovable {
public:
    // Label types.
    static constexpr int kUserLabel = 1;
    static constexpr int kPlacedLabel = 2;
    static constexpr int kTopPinnedLabel = 10;
    // Display parts: box, link line and marker; box only.
    static constexpr int kShowAll = 1;
    static constexpr int kShowBox = 2;
    // Grabbed parts.
    static constexpr int kGrabNone = 0;
    static constexpr int kGrabBox = 2;
    static constexpr int kGrabLink = 3;

    CMovableLabel() = default;

    // Stores everything, lets go of any part and measures the box.
    void Setup(const QString& identity, const QString& text, double textX, double textY, double linkX,
               double linkY, int displayPart, int labelType, int graphType);
    void SetText(const QString& text, int displayPart);

    int GetType() const override { return kMovableLabel; }
    int HitTest(const ITransform* x, const ITransform* y, const RECT* plot, POINT point) override;
    void OnPress(const ITransform* x, const ITransform* y, const RECT* plot, POINT point) override;
    int DragTo(const ITransform* x, const ITransform* y, const RECT* plot, POINT point) override;
    int GetMouseCursorKind(const ITransform* x, const ITransform* y, const RECT* plot, POINT point) override;
    // The label itself stores nothing; the drag state and grabbed part stay.
    void Release(Owner* owner) override;
    // 1 when drawn; 0 without context or transforms, for an empty box or plot.
    virtual int Draw(platform::ui::Dc* dc, const ITransform* x, const ITransform* y, const RECT* plot);

    bool m_bInactive = false;
    QString m_Identity;
    int m_GraphType = 0;
    int m_LabelType = 0;
    QString m_Text;
    double m_TextX = DBL_MAX;
    double m_TextY = DBL_MAX;
    double m_LinkX = DBL_MAX;
    double m_LinkY = DBL_MAX;
    int m_DisplayPart = kShowAll;
    int m_GrabbedPart = kGrabNone;
    int m_BoxWidth = 0;
    int m_BoxHeight = 0;
    // Where the row arrangement of floating labels put it: its guid group and its row.
    int m_GroupIndex = 0;
    int m_RowIndex = 0;

protected:
    // The box's top-left and the link point in pixels. Given the plot, a user's box is moved
    // into it, where it is drawn whole; its stored place stays.
    POINT BoxCorner(const ITransform& x, const ITransform& y, const RECT* plot = nullptr) const;
    POINT LinkPoint(const ITransform& x, const ITransform& y) const;
    // The hover and press tests; the press leaves the right and bottom edge out.
    int TestParts(const ITransform* x, const ITransform* y, POINT point, bool pressing,
                  const RECT* plot = nullptr);
    // Calls the owner's label store (if any) and lets go of the press.
    void ReleaseToOwner(ILabelOwner* owner);

private:
    void MeasureBox();
};

// Labels of the providers: stored through the owner on release.
class CMovableLabelDyn : public CMovableLabel {
public:
    explicit CMovableLabelDyn(ILabelOwner* owner) : m_pOwner(owner) {}
    void Release(Owner*) override { ReleaseToOwner(m_pOwner); }
    ILabelOwner* m_pOwner = nullptr;
};

// A machine-frequency label: while hovered it also ticks the harmonics of its frequency.
class CMovableLabelDynMachine : public CMovableLabelDyn {
public:
    using CMovableLabelDyn::CMovableLabelDyn;
    int Draw(platform::ui::Dc* dc, const ITransform* x, const ITransform* y, const RECT* plot) override;
};

class CMovableLabelNStat : public CMovableLabel {
public:
    explicit CMovableLabelNStat(ILabelOwner* owner) : m_pOwner(owner) {}
    void Release(Owner*) override { ReleaseToOwner(m_pOwner); }
    ILabelOwner* m_pOwner = nullptr;
};

class CMovableLabelPolar : public CMovableLabel {
public:
    explicit CMovableLabelPolar(ILabelOwner* owner) : m_pOwner(owner) {}
    void Release(Owner*) override { ReleaseToOwner(m_pOwner); }
    ILabelOwner* m_pOwner = nullptr;
};

class CMovableLabelStat : public CMovableLabel {
public:
    explicit CMovableLabelStat(ILabelOwner* owner) : m_pOwner(owner) {}
    void Release(Owner*) override { ReleaseToOwner(m_pOwner); }
    ILabelOwner* m_pOwner = nullptr;
};

// A fixed marker with a text beside it; never hit, never dragged.
class CSimpleLabel : public IMovable {
public:
    CSimpleLabel(double x, double y, const QString& text) : m_X(x), m_Y(y), m_Text(text) {}

    int GetType() const override { return kMovableSimpleLabel; }
    // Nothing when any argument is null; the area is only required.
    void Draw(platform::ui::Dc* dc, const CAreaGraph* area, const ITransform* x, const ITransform* y) const;
    // The distance in value units from its point.
    double DistanceTo(double x, double y) const;

    double m_X = 0;
    double m_Y = 0;
    QString m_Text;
};
