// The orbit window's picture: how its five scales are fitted and bound to the painters, the
// fixed scales, the zoom dialog, the cursor and its bar, the user labels, the clipboard copy and
// the painters of the page printout.
#include "controls/GraphStyleSet.h"
#include "core/ValueText.h"
#include "core/texts/StrChannelSensors.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrGraphViewType.h"
#include "graphs/cursorbar/Cursorbar.h"
#include "graphs/data/BufferOrbit.h"
#include "graphs/data/OrbitProviders.h"
#include "graphs/dialogs/LabelAddOrEditDlg.h"
#include "graphs/overlays/MovableLabel.h"
#include "graphs/overlays/ZoomDlg.h"
#include "graphs/painters/GraphPolar.h"
#include "graphs/painters/GraphTime.h"
#include "graphs/windows/FixedValueRange.h"
#include "graphs/windows/GraphWnd_Orbit.h"
#include "graphs/windows/NTrendWindowOps.h"
#include "model/cells/CellDisplay.h"
#include "model/cells/GraphParams.h"
#include "platform/ui/Dc.h"
#include "settings/UserGlobalSettings.h"

#include <memory>
#include <mutex>

using namespace platform::ui;

namespace {

// The width of every value field of the bar, in digits.
constexpr int kValueDigits = 9;

QString WithColon(const QString& text) {
    return text + QStringLiteral(":");
}

// Values of the bar and the labels pass through here, so both follow the user's value precision.
QString ValueText(double value) {
    return FormatValueText(value, g_UserGlobalSettings.ValPrec);
}

// "Value A:" and "Value B:".
QString ChannelValueLabel(bool channelA) {
    return g_strCommon.Value + QStringLiteral(" ") +
           WithColon(channelA ? g_strChannelSensors.Channel_2D_A : g_strChannelSensors.Channel_2D_B);
}

} // namespace

// ======== Scales ========

int GraphWnd_Orbit::ApplyFixedScale(CScale& scale) {
    // Returns 1 only when the range has been set. Each 0 leaves the scale untouched, which tells
    // the caller to fit it to the data instead.
    if (!g_UserGlobalSettings.FixScaleYEnable || !buffer)
        return 0;
    CDataCell* cell = GetActiveDataCell();
    const k220::PhysicalUnit shown = buffer->GetRecordValueUnit();
    if (!cell || k220::IsUnitUndefined(shown))
        return 0;
    // The fixed range is meant for values shown in their quantity's standard unit.
    const k220::PhysicalUnit measured = cell->GetUnit();
    // If the records are shown in any other unit, the fixed range would not match the numbers on
    // the axis, so the fit to the data is used.
    if (!k220::UnitsEqual(shown, ResolveDisplayUnit(&measured, cell)))
        return 0;
    double top = 0;
    if (!GetFixedValueTop(*cell, shown, top))
        return 0;
    // The range is symmetric about zero: a top of 50 gives -50 to 50.
    scale.SetRange(-top, top);
    return 1;
}

// Without a provider both scales keep their ranges, so the zoom proposals would stay at their
// initial 0 to 1.
void GraphWnd_Orbit::FitOrbitScales(CProviderCellOrbit* orbit, CScale& x, CScale& y) {
    if (!orbit)
        return;
    double x0 = 0, y0 = 0;
    orbit->GetCentre(x0, y0);
    orbit->GetXRange(x);
    orbit->GetYRange(y);
    // With a bearing rectangle, or with the bearing shape not shown, the provider's ranges are
    // used as they are plus a margin factor of 0.1. Otherwise each axis is first extended around
    // the orbit's centre, and a factor of 0.01 is enough.
    if (orbit->HasBearingRect() || !orbit->ShowBearingShape()) {
        x.ExpandByFactor(0.1);
        y.ExpandByFactor(0.1);
        return;
    }
    x.ExtendToCenterOn(x0);
    x.ExpandByFactor(0.01);
    y.ExtendToCenterOn(y0);
    y.ExpandByFactor(0.01);
}

// The fixed range wins over the data. Otherwise the line's own range is taken and then centred on
// its offset value, so the signal swings evenly about the middle of the axis.
void GraphWnd_Orbit::FitAmplitudeScale(COrbitTimeLine* line, CScale& scale) {
    if (!ApplyFixedScale(scale) && line) {
        line->GetYRange(scale);
        double centre = 0;
        line->GetOffsetValue(centre);
        scale.CenterOnWithMargin(centre, 0.1);
    }
    // The flag is cleared on every path, which keeps later updates from overwriting the range,
    // including one the user has zoomed to.
    scale.SetAutoFit(0);
}

// Fits the scales still flagged for it and binds the painters of the current view. A result of 0
// means that the buffer, a painter or the expected data is missing, or that the update was
// aborted. The provider lock is held throughout, so no provider is exchanged between fitting and
// binding.
int GraphWnd_Orbit::AssignPainterData() {
    if (!buffer)
        return 0;
    std::lock_guard<QRecursiveMutex> guard(providerLock);
    GraphView* view = GetViewParams();
    const bool noData = !buffer->HasRecords();
    // A missing provider is fine only when the buffer has no records: the painter is then marked
    // as having no data and the result is 1. With records present the same gap counts as a failure
    // and gives 0.
    const auto missing = [noData](IGraph* painter) {
        if (painter)
            painter->SetNoData(noData);
        return noData ? 1 : 0;
    };
    // The painter is handed the addresses of the window's own scales, cursor and abort flag, so
    // these members must outlive the painters' use of them.
    const auto bindTime = [&](CGraphOrbitTime* painter, COrbitTimeLine* line, CScale* amplitude) {
        painter->SetNoData(false);
        painter->SetAbortFlag(&abortRequested);
        painter->SetProvider(line);
        painter->SetPainterScales(&timeScale, amplitude);
        painter->SetGraphView(view);
        painter->SetCursor(static_cast<CCursorDynamic*>(&cursor));
    };
    const auto timeView = [&](CGraphOrbitTime* painter, COrbitTimeLine* line, CScale& amplitude,
                              bool fitTime) {
        if (!line)
            return missing(painter);
        // Two conditions guard the time axis: the caller wants it fitted from this line, and the
        // axis is still flagged. Clearing the flag keeps it for the next line and the next update.
        if (fitTime && timeScale.IsAutoFit()) {
            line->GetXRange(timeScale);
            timeScale.SetAutoFit(0);
        }
        if (amplitude.IsAutoFit())
            FitAmplitudeScale(line, amplitude);
        bindTime(painter, line, &amplitude);
        return 1;
    };
    const auto orbitView = [&](bool fitTime) {
        if (!orbitProvider)
            return missing(orbitPainter);
        // The two axes are fitted as a pair even if just one is flagged. A fixed range is worked
        // out once for X and copied to Y, so both axes cover the same span.
        if (orbitXScale.IsAutoFit() || orbitYScale.IsAutoFit()) {
            if (ApplyFixedScale(orbitXScale))
                orbitYScale.CopyRange(orbitXScale);
            else
                FitOrbitScales(orbitProvider, orbitXScale, orbitYScale);
            orbitXScale.SetAutoFit(0);
            orbitYScale.SetAutoFit(0);
        }
        if (fitTime)
            FitTimeScaleToOrbit();
        BindOrbitPainter(view);
        return 1;
    };
    if (abortRequested.load())
        return 0;
    // View 3 has no case and ends in the default, which returns 1 without binding a painter.
    switch (GetView()) {
    case 1:
        return timePainterA ? timeView(timePainterA, timeLineA, amplitudeScaleA, true) : 0;
    case 2:
        return timePainterB ? timeView(timePainterB, timeLineB, amplitudeScaleB, true) : 0;
    case 4:
        return orbitPainter ? orbitView(true) : 0;
    case 5: {
        // In the combined view a failed part sets the result to 0 but does not stop the others
        // from being bound. An abort in between does end the work.
        int result = 1;
        if (timePainterA && !timeView(timePainterA, timeLineA, amplitudeScaleA, true))
            result = 0;
        // Line B shares the time axis line A fitted.
        if (timePainterB && !timeView(timePainterB, timeLineB, amplitudeScaleB, !timeLineA))
            result = 0;
        if (abortRequested.load())
            return 0;
        // The orbit is bound only when all three painters exist. It is told not to fit the time
        // axis, which belongs to the lines in this view.
        if (timePainterA && timePainterB && orbitPainter && !orbitView(false))
            result = 0;
        return result;
    }
    default:
        return 1;
    }
}

// No range is computed here. The scales are reset and an update is requested; AssignPainterData
// then fits the scales that are flagged for it. A view number outside 1 to 5 is ignored.
void GraphWnd_Orbit::AutoScale() {
    const int view = GetView();
    if (view < 1 || view > 5)
        return;
    ResetAllScales();
    TryRequestUpdate(3);
}

void GraphWnd_Orbit::ShowZoomDialog() {
    GraphView* view = GetViewParams();
    const int type = GetView();
    // Just a stored 2 is taken over. Any other value, or no view parameters, starts the dialog
    // with mode 1.
    unsigned mode = view && view->ScaleType == 2 ? 2 : 1;
    CZoomDlg dialog(this);
    CScale proposalA(0, 1), proposalB(0, 1), proposalTime(0, 1), proposalX(0, 1), proposalY(0, 1);
    // The providers are locked while the proposals are read from them and released before the
    // dialog opens, since the lock would otherwise be held for as long as the user keeps it open.
    std::unique_lock<QRecursiveMutex> guard(providerLock);
    // The proposal of a line's amplitude axis, symmetric about the centre given.
    const auto amplitudeProposal = [this](COrbitTimeLine* line, CScale& proposal, bool aboutCentre) {
        // With a fixed range in force the dialog proposes that range and does not look at the
        // line's values.
        if (ApplyFixedScale(proposal))
            return;
        line->GetYRange(proposal);
        double centre = 0;
        // When the centre is not asked for it stays 0, and the proposal is symmetric about zero.
        if (aboutCentre)
            line->GetOffsetValue(centre);
        proposal.CenterOnWithMargin(centre, 0.1);
    };
    const auto addXYPage = [&] {
        FitOrbitScales(orbitProvider, proposalX, proposalY);
        AddOrbitZoomPage(dialog, proposalX, proposalY, &mode);
    };
    bool pages = false;
    // Serves the two views with a single signal. The dialog gets pointers to the real scales and
    // to the proposals, which are locals of this method and so live until the dialog has closed.
    const auto timeViewPages = [&](COrbitTimeLine* line, CScale* amplitude) {
        amplitudeProposal(line, proposalA, false);
        line->GetXRange(proposalTime);
        dialog.AddScalePair(g_strGraphViewType.Amplitude, amplitude, &proposalA, line->GetYAxisText(),
                            nullptr, 0);
        dialog.AddScalePair(g_strCommon.XShort, &timeScale, &proposalTime, line->GetXUnitText(), nullptr, 0);
        pages = true;
    };
    switch (type) {
    case 1:
        if (timeLineA)
            timeViewPages(timeLineA, &amplitudeScaleA);
        break;
    case 2:
        if (timeLineB)
            timeViewPages(timeLineB, &amplitudeScaleB);
        break;
    case 4:
        if (orbitProvider && orbitPainter) {
            addXYPage();
            pages = true;
        }
        break;
    case 5:
        // The combined view needs both lines and the orbit. If one is missing no page is added and
        // the dialog does not open.
        if (timeLineA && timeLineB && orbitProvider && orbitPainter) {
            // Unlike the views with a single signal, this one proposes amplitude ranges about each
            // line's own offset value.
            amplitudeProposal(timeLineA, proposalA, true);
            amplitudeProposal(timeLineB, proposalB, true);
            dialog.AddScalePair(g_strCommon.Amplitude + QStringLiteral(" ") +
                                    g_strChannelSensors.Channel_2D_A,
                                &amplitudeScaleA, &proposalA, timeLineA->GetYAxisText(), nullptr, 0);
            dialog.AddScalePair(g_strCommon.Amplitude + QStringLiteral(" ") +
                                    g_strChannelSensors.Channel_2D_B,
                                &amplitudeScaleB, &proposalB, timeLineB->GetYAxisText(), nullptr, 0);
            addXYPage();
            // Line A supplies the time range, line B does if A has none, and the orbit is the last
            // resort.
            if (!timeLineA->GetXRange(proposalTime) && !timeLineB->GetXRange(proposalTime))
                orbitProvider->GetTimeRange(proposalTime);
            dialog.AddScalePair(g_strCommon.Time, &timeScale, &proposalTime, timeLineA->GetXUnitText(),
                                nullptr, 0);
            pages = true;
        }
        break;
    default:
        break;
    }
    guard.unlock();
    // Cancelling requests no update and stores no scale type. The focus goes back to the window in
    // either case.
    if (pages && dialog.DoModal() == IDOK) {
        // The mode belongs to the X/Y page, which only views 4 and 5 show, so the other views keep
        // their stored scale type.
        if ((type == 4 || type == 5) && view && (mode == 1 || mode == 2))
            view->ScaleType = int32_t(mode);
        TryRequestUpdate(4);
    }
    setFocus();
}

void GraphWnd_Orbit::OnDisplayUnitChanged() {
    SaveViewIfAllowed();
}

// ======== Cursor ========

int GraphWnd_Orbit::SetCursorModeAndBar(int mode) {
    // The window passes its own PlacePainters as a callback, so the shared code can lay the
    // painters out again when the mode changes the space they have.
    return NTrendWindowOps::ApplyCursorMode(this, cursor, mode, [this] { PlacePainters(); }) ? 1 : 0;
}

void GraphWnd_Orbit::SetCursorMode(int mode) {
    if (!SupportsCursorMode(mode))
        return;
    // Choosing the mode that is already on switches the cursor off: mode 1 chosen while in mode 1
    // gives 0.
    SetCursorModeAndBar(mode == cursor.GetMode() ? 0 : mode);
    if (g_UserGlobalSettings.LockCursor)
        AlignCursor();
}

int GraphWnd_Orbit::SetDynamicCursorPosition(double x, IGraphWnd* source) {
    // A position sent by another kind of window is refused with 0. A null source is accepted as a
    // direct call.
    if (source && !dynamic_cast<GraphWnd_Orbit*>(source))
        return 0;
    return FollowCursorPosition(x);
}

int GraphWnd_Orbit::FillCursorBar() {
    CCursorbar* bar = BeginCursorBarFill();
    // The bar has items only in mode 1; in every other mode the result is 0 and no item is added.
    if (!bar || cursor.GetMode() != 1)
        return 0;
    std::lock_guard<QRecursiveMutex> guard(providerLock);
    const QString timeLabel = WithColon(g_strCommon.TimeShort);
    const auto addTime = [&](const QString& unit) {
        // The cursor's time is formatted with the frequency precision setting, the channel values
        // with the value precision.
        const QString value = FormatValueText(cursor.GetPosition(), g_UserGlobalSettings.FreqPrec);
        bar->AddValXItem(&cursor, kValueDigits, &value, &timeLabel, &unit, 0);
    };
    const auto addLine = [&](COrbitTimeLine* line, bool channelA) {
        const QString label = ChannelValueLabel(channelA);
        // The value comes from the line at the cursor's marker, so the number in the bar belongs
        // to the sample marked in the picture.
        const QString value = ValueText(line->GetMarkerValue(&cursor));
        const QString unit = line->GetYAxisText();
        bar->AddValYItem(&cursor, line, kValueDigits, &value, &label, &unit, 1, 0, nullptr);
    };
    const auto addOrbit = [&] {
        std::pair<double, double> point{0, 0};
        orbitProvider->GetPointAtTime(cursor.GetPosition(), point);
        const QString unit = orbitProvider->GetUnitText();
        const QString xLabel = WithColon(g_strChannelSensors.Channel_3D_X);
        const QString yLabel = WithColon(g_strChannelSensors.Channel_3D_Y);
        const QString xText = ValueText(point.first);
        const QString yText = ValueText(point.second);
        // A successful add puts the new item at the end of the bar's list, so back() must be read
        // before anything else is added. If the add fails the pointer becomes null and no old item
        // is kept.
        orbitItemX = bar->AddOrbValXItem(&cursor, orbitProvider, kValueDigits, &xText, &xLabel, &unit, 1, 0)
                         ? bar->GetItems().back()
                         : nullptr;
        orbitItemY = bar->AddOrbValYItem(&cursor, orbitProvider, kValueDigits, &yText, &yLabel, &unit, 1, 0)
                         ? bar->GetItems().back()
                         : nullptr;
    };
    bool built = false;
    // The calls set the order of the items: time first, then the channel values, then the orbit's
    // X and Y. A view whose data is incomplete breaks out before its first item, so the bar is not
    // left half filled.
    switch (GetView()) {
    case 1:
    case 2: {
        COrbitTimeLine* line = GetView() == 1 ? timeLineA : timeLineB;
        if (!line)
            break;
        addTime(line->GetXUnitText());
        addLine(line, GetView() == 1);
        built = true;
        break;
    }
    case 4:
        if (!orbitProvider)
            break;
        addTime(orbitProvider->GetTimeUnitText());
        addOrbit();
        built = true;
        break;
    case 5:
        if (!orbitProvider || !timeLineA || !timeLineB)
            break;
        addTime(timeLineA->GetXUnitText());
        addLine(timeLineA, true);
        addLine(timeLineB, false);
        addOrbit();
        built = true;
        break;
    default:
        break;
    }
    return EndCursorBarFill(built);
}

// ======== User labels ========

bool GraphWnd_Orbit::GetShowMarks() const {
    return buffer && buffer->GetDisplayUserLabel() > 0;
}

void GraphWnd_Orbit::SetShowMarks(bool show) {
    if (!buffer)
        return;
    FinishPendingUpdate();
    // The old state is read before the new one is stored, since the labels need rebuilding only on
    // the change from hidden to shown.
    const bool wasShown = GetShowMarks();
    buffer->SetDisplayUserLabel(show ? 1 : 0);
    if (show && !wasShown) {
        // The providers read the stored labels they did not show.
        std::lock_guard<QRecursiveMutex> guard(providerLock);
        // Only the providers of the current view are rebuilt. View 3 counts as both lines without
        // the orbit, view 5 as all three.
        const int view = GetView();
        if ((view == 1 || view == 3 || view == 5) && timeLineA)
            timeLineA->RebuildLabels();
        if ((view == 2 || view == 3 || view == 5) && timeLineB)
            timeLineB->RebuildLabels();
        if ((view == 4 || view == 5) && orbitProvider)
            orbitProvider->RebuildLabels();
    }
    TryRequestUpdate(2);
}

// Gives two lines, X above Y, each with its name, value and unit. Both coordinates share the
// orbit's single unit.
QString GraphWnd_Orbit::OrbitLabelText(CProviderCellOrbit* orbit, double x, double y) {
    const QString unit = orbit->GetUnitText();
    return g_strChannelSensors.Channel_3D_X + QStringLiteral(": ") + ValueText(x) + QStringLiteral(" ") +
           unit + QStringLiteral("\r\n") + g_strChannelSensors.Channel_3D_Y + QStringLiteral(": ") +
           ValueText(y) + QStringLiteral(" ") + unit;
}

// The time with its unit comes first, then a semicolon and a line break, then the amplitude with
// its own unit.
QString GraphWnd_Orbit::TimeLabelText(COrbitTimeLine* line, double x, double y) {
    return ValueText(x) + QStringLiteral(" ") + line->GetXUnitText() + QStringLiteral("; ") +
           QStringLiteral("\r\n") + ValueText(y) + QStringLiteral(" ") + line->GetYAxisText();
}

bool GraphWnd_Orbit::RunLabelDialog(const CMovableLabel* label, const QString& proposed, QString& text,
                                    int& link) {
    // An existing label opens the dialog for editing; a null label opens it for adding, with the
    // proposed text filled in.
    std::unique_ptr<CLabelAddOrEditDlg> dialog = label ? std::make_unique<CLabelAddOrEditDlg>(label, this)
                                                       : std::make_unique<CLabelAddOrEditDlg>(proposed, this);
    if (dialog->DoModal() != IDOK)
        return false;
    // The outputs are written only after OK. Callers may therefore pass one string as both the
    // proposal and the result, as the methods for the cursor do.
    text = dialog->GetText();
    link = dialog->GetLink();
    return true;
}

namespace {

// Where a label stands for its point: the orbit's above it by a tenth of the Y span, a time
// line's a tenth below the top of its amplitude axis.
void PlaceOrbitLabel(const CScale& yScale, double y, double& at) {
    // On a Y axis with a span of 100, a point at 20 gets its label at 30.
    at = y + 0.1 * yScale.GetSpan();
}
void PlaceTimeLabel(const CScale& amplitude, double& at) {
    // The point's own value plays no part: an axis from -50 to 50 puts every label at 40.
    at = amplitude.GetMax() - 0.1 * amplitude.GetSpan();
}

} // namespace

// A result of 0 means that an argument is missing or the pixel has no value in the painter.
// Cancelling the dialog still returns 1.
int GraphWnd_Orbit::AddOrbitLabelAtPoint(CProviderCellOrbit* orbit, IGraph* painter, POINT point) {
    double x = 0, y = 0;
    if (!buffer || !orbit || !painter || !painter->PixelToValue(&point, &x, &y))
        return 0;
    QString text;
    int link = 0;
    if (RunLabelDialog(nullptr, OrbitLabelText(orbit, x, y), text, link)) {
        // Adding a label also turns the display of user labels on, otherwise the new one would not
        // be seen.
        if (!GetShowMarks())
            buffer->SetDisplayUserLabel(1);
        double at = 0;
        PlaceOrbitLabel(orbitYScale, y, at);
        // The worker reads the labels while it draws: the list changes between its updates.
        FinishPendingUpdate();
        // The label gets two places: the first pair is where its text stands, the last pair is the
        // point it refers to. They share x and differ in height.
        orbit->AddLabel(text, x, at, link, x, y);
        TryRequestUpdate(5);
    }
    return 1;
}

int GraphWnd_Orbit::AddTimeLabelAtPoint(COrbitTimeLine* line, IGraph* painter, POINT point) {
    double x = 0, y = 0;
    // The line must be one of the window's two current lines. Comparing the pointers first means a
    // line that belongs to neither is not used.
    if (!buffer || !line || !painter || (line != timeLineA && line != timeLineB) ||
        !painter->PixelToValue(&point, &x, &y))
        return 0;
    QString text;
    int link = 0;
    if (RunLabelDialog(nullptr, TimeLabelText(line, x, y), text, link)) {
        if (!GetShowMarks())
            buffer->SetDisplayUserLabel(1);
        double at = 0;
        // The label stands relative to the axis of its own channel. The test above has narrowed
        // the line to A or B, so not being A means B.
        PlaceTimeLabel(line == timeLineA ? amplitudeScaleA : amplitudeScaleB, at);
        FinishPendingUpdate();
        line->AddLabel(text, x, at, link, x, y);
        TryRequestUpdate(5);
    }
    return 1;
}

// Labels the orbit point at the cursor's time. Without asking, the generated text is used and the
// label is linked. Unlike the method for a clicked point, a cancelled dialog returns 0.
int GraphWnd_Orbit::AddOrbitLabelAtCursor(CProviderCellOrbit* orbit, bool ask) {
    std::pair<double, double> point{0, 0};
    if (!buffer || !orbit || !orbit->GetPointAtTime(cursor.GetPosition(), point))
        return 0;
    QString text = OrbitLabelText(orbit, point.first, point.second);
    int link = 1;
    if (ask && !RunLabelDialog(nullptr, text, text, link))
        return 0;
    if (!GetShowMarks())
        buffer->SetDisplayUserLabel(1);
    double at = 0;
    PlaceOrbitLabel(orbitYScale, point.second, at);
    FinishPendingUpdate();
    orbit->AddLabel(text, point.first, at, link, point.first, point.second);
    TryRequestUpdate(5);
    return 1;
}

int GraphWnd_Orbit::AddTimeLabelAtCursor(COrbitTimeLine* line, bool ask) {
    if (!buffer || !line || (line != timeLineA && line != timeLineB))
        return 0;
    const double x = cursor.GetPosition();
    // The amplitude is taken from the line at the cursor's time, so the label sits on the signal
    // and needs no pixel conversion.
    const double y = line->GetValueAt(x);
    QString text = TimeLabelText(line, x, y);
    int link = 1;
    if (ask && !RunLabelDialog(nullptr, text, text, link))
        return 0;
    if (!GetShowMarks())
        buffer->SetDisplayUserLabel(1);
    double at = 0;
    PlaceTimeLabel(line == timeLineA ? amplitudeScaleA : amplitudeScaleB, at);
    FinishPendingUpdate();
    line->AddLabel(text, x, at, link, x, y);
    TryRequestUpdate(5);
    return 1;
}

void GraphWnd_Orbit::AddCursorMarks() {
    if (!buffer)
        return;
    COrbitTimeLine *lineA = nullptr, *lineB = nullptr;
    CProviderCellOrbit* orbit = nullptr;
    {
        // The pointers are copied under the lock, which is released before any label is added,
        // because adding may open a modal dialog.
        std::lock_guard<QRecursiveMutex> guard(providerLock);
        lineA = timeLineA, lineB = timeLineB, orbit = orbitProvider;
    }
    // Views with one picture ask for the text. Views 3 and 5 label two or three places at once and
    // skip the dialog, so the user is not asked once for each.
    switch (GetView()) {
    case 1:
        AddTimeLabelAtCursor(lineA, true);
        break;
    case 2:
        AddTimeLabelAtCursor(lineB, true);
        break;
    case 3:
        AddTimeLabelAtCursor(lineA, false);
        AddTimeLabelAtCursor(lineB, false);
        break;
    case 4:
        AddOrbitLabelAtCursor(orbit, true);
        break;
    case 5:
        AddTimeLabelAtCursor(lineA, false);
        AddTimeLabelAtCursor(lineB, false);
        AddOrbitLabelAtCursor(orbit, false);
        break;
    default:
        break;
    }
}

// ======== Copy and printout ========

int GraphWnd_Orbit::OnCopyToClipboard() {
    if (!buffer)
        return 0;
    const int view = GetView();
    // The flag tells the shared copy code whether the window shows one of its own views, numbered
    // 1 to 5.
    return NTrendWindowOps::CopyImage(this, view >= 1 && view <= 5);
}

void GraphWnd_Orbit::RenderPainters(Dc* memory, const RECT& area) {
    // A painter that was not created is skipped, so a single view without one leaves its area
    // blank.
    const auto render = [memory](IGraph* painter, const RECT& r) {
        if (painter)
            painter->RenderToDC(memory, &r);
    };
    switch (GetView()) {
    case 1:
        render(timePainterA, area);
        break;
    case 2:
        render(timePainterB, area);
        break;
    case 4:
        render(orbitPainter, area);
        break;
    case 5:
        // "Orbit A B" is printed only whole.
        if (timePainterA && timePainterB && orbitPainter) {
            RECT a, b, o;
            // The page area is split by the same function that defines the three rectangles on
            // screen, which keeps the printed layout in line with the window.
            SplitOrbitAB(area, a, b, o);
            render(timePainterA, a);
            render(timePainterB, b);
            render(orbitPainter, o);
        }
        break;
    default:
        break;
    }
}
