#pragma once

#include "controls/DrawPrimitivesMarks.h"
#include "controls/Scale.h"
#include "graphs/overlays/MovableLegend.h"
#include "platform/ui/Wnd.h"

#include <QString>

#include <functional>
#include <vector>

class CBufferNTrendCells;
class CMovableLabel;
class CMovableLegend;
class CNUnitScales;
class CSimpleLabel;
class ICCursor;
class IGraph;
class IGraphWnd;
class IMovable;
class INTrendProvider;
class IProviderPolar;

// The bodies the N-trend windows (amplitude-phase, Smax, centre-line) share: the scale rules
// of their axes, the adding of a user label at the cursor or click point, and the overlays
// their painters draw. Each takes the window's buffer, lists and scales explicitly so that
// every window calls one body on its own members.
namespace NTrendWindowOps {

// The series lists and scales of a window, as the scale rules read them. Lists and scales
// that a window lacks stay null.
struct ScaleContext {
    CBufferNTrendCells* buffer = nullptr;
    int view = 0;
    const std::vector<INTrendProvider*>* amplitude = nullptr;        // over time
    const std::vector<INTrendProvider*>* phase = nullptr;            // over time
    const std::vector<INTrendProvider*>* speed = nullptr;            // over time
    const std::vector<INTrendProvider*>* amplitudeBySpeed = nullptr; // combined series
    const std::vector<INTrendProvider*>* phaseBySpeed = nullptr;     // combined series
    CScale* timeScale = nullptr;
    CScale* speedAxisScale = nullptr;
    CNUnitScales* amplitudeScales = nullptr;
    CNUnitScales* phaseScales = nullptr;
    CNUnitScales* speedScales = nullptr;
};

// v < 0 gives v .. |v|, v > 0 gives -v .. v, 0 gives -1 .. 1; then widened to a nice span.
void SymmetricScale(double v, CScale& scale);
// Both axes take the series' ranges with 0 at their centre and then one common span; 0
// without a series.
int FitSquarePolarScales(IProviderPolar* series, CScale& x, CScale& y);
// The union of the series' x (value) ranges, starting from DBL_MAX .. -DBL_MAX; the flag is
// cleared. 0 at the first null entry; FitSeriesXRange also 0 when no series gave a range.
int FitSeriesXRange(const std::vector<INTrendProvider*>& list, CScale& scale);
int FitSeriesValueRange(const std::vector<INTrendProvider*>& list, CScale& scale);
// The x axis of the trend views: amplitude over time (views 1, 2) or over speed (3, 4).
int FitXAxisScale(const ScaleContext& context, CScale& scale);
// "FixScaleYEnable": 0 .. the fixed value of the unit's quantity when it applies.
bool ApplyFixedAmplitudeScale(const ScaleContext& context, CScale& scale);
int FitAmplitudeScale(const ScaleContext& context, CScale& scale);
// Phase type 1: 0 .. 360, 2: -180 .. 180, 3: the list's values with margins (-360 .. 360
// without); another type 0.
int FitPhaseScale(int phaseType, const std::vector<INTrendProvider*>& list, CScale& scale);
int FitSpeedScale(const ScaleContext& context, CScale& scale);
int FitTimeAxisIfAuto(const ScaleContext& context);
int FitSpeedAxisIfAuto(const ScaleContext& context);
int FitAmplitudeUnitScale(const ScaleContext& context);
int FitPhaseUnitScale(const ScaleContext& context);
int FitSpeedUnitScale(const ScaleContext& context);
// Stores the scale for the unit of the list's first series while the set fits that unit.
int StoreUnitScale(CBufferNTrendCells* buffer, const std::vector<INTrendProvider*>* list,
                   CNUnitScales* scales, const CScale& scale);

// True when one non-null entry is its generator's active series.
bool AnySeriesActive(const std::vector<INTrendProvider*>& list);

// The label dialog: proposed text in, text and anchor option out; false on Cancel. The
// window runs it (tests answer it there).
using LabelDialogFn = std::function<bool(const QString& proposed, QString& text, int& link)>;

// What adding a user label at the cursor or the click point needs of a window.
struct LabelRequest {
    IGraphWnd* window = nullptr;
    CBufferNTrendCells* buffer = nullptr;
    IGraph* painter = nullptr; // the window's active painter
    // A trend painter gives its active series (else its first one).
    bool activeSeries = false;
    bool cursorOn = false;
    double cursorTime = 0;
    platform::ui::POINT click{0, 0};
    LabelDialogFn runDialog;
    std::function<void()> focusFirstPainter;
};

// The proposal of the label dialog for a point of the series on the painter; empty for a
// series of another kind.
QString MakeLabelProposal(INTrendProvider* series, IGraph* painter, double x, double y);
// Where a label for x goes on the painter's ranges: 2 % in from the left end, 10 % back from
// the right end; y 10 % below the top.
void PlaceLabel(const CScale& xRange, const CScale& yRange, double x, double& placeX, double& placeY);
// 0 when no point was found or the series refused the label, 1 otherwise (Cancel included).
int AddUserLabel(const LabelRequest& request);

// The clicked user label and the series that holds it, looked up anew each time it is asked
// for (between the worker's updates): a reload frees the labels of the series it replaces. A
// null label when the click's place holds no user label of the series any more.
struct HitLabel {
    CMovableLabel* label = nullptr;
    INTrendProvider* series = nullptr;
};
using HitLabelFn = std::function<HitLabel()>;
// The overlay as a label of the series' label list; null otherwise.
CMovableLabel* UserLabelOf(IMovable* hit, INTrendProvider* series);

// Edits the hit user label through the dialog (opened on the label): on OK the painters get
// the focus, the label is looked up again, and the new text and anchor are stored with the
// series' labels and level 5 is asked for. False when there is no such label (also once the
// dialog has closed) or on Cancel.
using LabelEditFn = std::function<bool(const CMovableLabel* label, QString& text, int& link)>;
bool EditUserLabel(IGraphWnd* window, const HitLabelFn& findLabel, const LabelEditFn& runDialog,
                   const std::function<void()>& focusFirstPainter);
// Deletes the hit user label after the question, looked up again once it is answered; false
// when there is no such label or the user declined.
bool DeleteUserLabel(IGraphWnd* window, const HitLabelFn& findLabel,
                     const std::function<void()>& focusFirstPainter);
// The window's picture to the clipboard, with the legend lines below it or plain; the windows
// that draw for the screen only are redrawn without their decorations around the copy. 1.
int CopyImage(IGraphWnd* window, bool withLegend);

// The cursor's time to the other windows of the page while it is on; the page's answer, 0
// without page or with the cursor off.
int AlignCursorTime(IGraphWnd* window, const ICCursor& cursor);
// Sets the mode after the pending update: the cursor bar made (or emptied) for an "on" mode
// and destroyed for 0, the painters placed anew when the bar came or went, the bar's items
// built, level 4 (placed) or 5 asked for. False without data or when the bar failed.
bool ApplyCursorMode(IGraphWnd* window, ICCursor& cursor, int mode,
                     const std::function<void()>& placePainters);

// The legend record handed to CMovableLegend::SetItems: its title and entries, released with it.
using LegendContent = LegendData;

// What the painters of an N-trend window draw with a provider.
struct OverlaySource {
    CBufferNTrendCells* buffer = nullptr;
    int view = 0;
    const std::vector<INTrendProvider*>* amplitude = nullptr;
    const std::vector<INTrendProvider*>* amplitudeBySpeed = nullptr;
    // Gives the legend, made on first need; null leaves it out.
    std::function<CMovableLegend*()> legend;
    const std::vector<CSimpleLabel*>* pointLabels = nullptr;
};
// The legend with two cells for an amplitude series, the provider's labels, and in view 6 the
// point labels; 0 without a buffer.
int CollectOverlays(const OverlaySource& source, INTrendProvider* provider, std::vector<IMovable*>& out);

} // namespace NTrendWindowOps
