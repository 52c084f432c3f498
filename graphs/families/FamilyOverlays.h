#pragma once

#include "graphs/base/Movable.h"
#include "graphs/data/HarmFamilies.h"

#include <QHash>
#include <QSize>
#include <QString>

#include <cstdint>
#include <vector>

class CScale;
class IGraph;
class IProviderFlag;
class IProviderSpecLine;

namespace platform::ui {
class Dc;
}

// The harmonic families on a spectrum graph: one overlay a visible family with its label box,
// the leader down to the fundamental on the curve, the marker there and, for the selected
// family, a marker and a small label at each of its lines. The overlays belong to the amplitude
// provider; the spectrum painter lays their labels out and draws them on every paint through
// the family marks hook (InstallFamilyMarks), each time with a CFamPlace of its own. The layout
// result stays in the overlays, where the mouse's hit test reads it between paints.

// An empty member object every family overlay carries; nothing reads it.
struct CSpcRec {
    virtual ~CSpcRec();
};

// The overlay of one family. It is hit and selected with the mouse but never dragged.
class IFamily : public IMovable {
public:
    using Dc = platform::ui::Dc;
    // The message a released family sends its spectrum window, with the family's number.
    static constexpr uint32_t WM_SPEC_SELECT_FAMILY = 0x0400 + 406;

    IFamily() = default;
    ~IFamily() override;

    int GetType() const override { return kMovableFamily; }
    // ResetMouseState: the base's reset, then, on a spectrum painter of a spectrum window, that
    // window is told to select the family.
    void Release(Owner* owner) override;
    int DragTo(const ITransform*, const ITransform*, const RECT*, POINT) override { return 0; }
    // Inside the box grown by P + S, or within 10 pixels of the anchor.
    int HitTest(const ITransform* x, const ITransform* y, const RECT* plot, POINT point) override;
    int GetMouseCursorKind(const ITransform*, const ITransform*, const RECT*, POINT) override {
        return kCursorArrow;
    }

    virtual int HasNoLines() const { return 0; }
    // The label box; the leader, the anchor marker and the lines when asked.
    virtual void DrawPart(Dc* dc, const ITransform* x, const ITransform* y, IProviderSpecLine* line,
                          const CScale* xScale, int highlighted, int withLeader, int withMarker,
                          int withLines);
    // Everything, nothing highlighted.
    virtual void Draw(Dc* dc, const ITransform* x, const ITransform* y, IProviderSpecLine* line,
                      const CScale* xScale);
    virtual void DrawLines(Dc* dc, const ITransform* x, const ITransform* y, IProviderSpecLine* line,
                           const CScale* xScale, int highlighted);

    // Back to the state before any layout.
    void ResetLabel();
    void DrawLabelBox(Dc* dc, int highlighted);
    void DrawLeader(Dc* dc, int highlighted);
    // The box grown by the pixels on every side.
    RECT GrownBox(int by) const;
    bool HasBox() const { return m_Box.right > m_Box.left && m_Box.bottom > m_Box.top; }

    int32_t m_Number = -1;
    QString m_Name;
    double m_Frequency = 0.0; // in the display frequency unit
    int32_t m_Colour = 255;   // COLORREF
    int32_t m_Visible = 1;
    int32_t m_Highlighted = 0;
    QString m_LabelText;
    double m_LabelValue = -1.0; // the spectrum's amplitude at the frequency
    POINT m_Anchor{-1, -1};     // the fundamental on the curve
    POINT m_LeaderEnd{-1, -1};  // where the leader meets the box
    int32_t m_LeaderShown = 1;  // 0 when the leader would cross another label
    CSpcRec m_SpcRec;
    int32_t m_InnerMargin = 0; // P: between the text and the drawn box edge
    int32_t m_Spacing = 0;     // S: kept free around the drawn box
    RECT m_Box{};              // the text rectangle; empty: nothing to draw
    int32_t m_Mode = 0;        // 0 name and frequency, 1 name, 2 name with small margins
    int32_t m_Index = -1;      // place in the layout's sorted list
    // The measured sizes of this family's label texts in the font and resolution they were
    // measured in: every paint lays the labels out again with the same texts.
    QHash<QString, QSize> m_TextSizes;
    QString m_TextSizesFont;
    int m_TextSizesDpi = 0;
};

// A family overlay with the family's harmonics and sidebands.
class CFreqFamily : public IFamily {
public:
    ~CFreqFamily() override;

    int HasNoLines() const override { return m_Lines.empty() ? 1 : 0; }
    // A marker and the label above it at every line inside the x scale and the line's range.
    void DrawLines(Dc* dc, const ITransform* x, const ITransform* y, IProviderSpecLine* line,
                   const CScale* xScale, int highlighted) override;

    std::vector<FamilyLine> m_Lines; // frequencies in the display unit
};

// The layout and drawing of the family overlays for one call of the painter.
class CFamPlace {
public:
    using Dc = platform::ui::Dc;

    CFamPlace();
    virtual ~CFamPlace();

    // Lays out every family label in up to three passes; nothing when an argument is missing.
    void PlaceLabels(const std::vector<IMovable*>& overlays, IProviderSpecLine* line, IProviderFlag* mask,
                     const ITransform* x, const ITransform* y, const CScale* xScale, const CScale* yScale,
                     Dc* dc, const platform::ui::RECT* plot);
    // The threshold lines, then the families with the active one on top; nothing when an
    // argument is missing.
    void DrawFamilies(const std::vector<IMovable*>& overlays, Dc* dc, const ITransform* x,
                      const ITransform* y, const CScale* xScale, IProviderSpecLine* line, IGraph* painter,
                      const platform::ui::RECT* plot);

    // The steps of the layout.
    void CollectFamilies(const std::vector<IMovable*>& overlays);
    void MakeLabel(IFamily* family, int pass, IProviderSpecLine* line, const ITransform* x,
                   const ITransform* y, Dc* dc);
    void LiftLabel(IFamily* family, const ITransform* x, const ITransform* y);
    bool SeparateLabel(IFamily* family, const platform::ui::RECT& plot);
    void RouteLeader(IFamily* family);

    const std::vector<IFamily*>& GetFamilies() const { return m_Families; }

private:
    std::vector<IFamily*> m_Families; // not owned
    std::vector<float> m_Spectrum;    // empty: no copy taken
    int64_t m_Count = 0;
    double m_Step = 0.0; // display frequency unit per line
};

// Sets both slots of the painters' family marks hook: the layout in the spectrum pass and the
// drawing in the overlay pass. The program's start-up calls it once.
void InstallFamilyMarks();
