// The spectrum window's commands on what is drawn over the lines: user and generated labels,
// the label kind with the machine-label panel, frequency bands and the hiding of lines under
// the cursor; and the band edits started from the picture, which reach the other spectrum
// windows of the tab that show the same band.
#include "graphs/windows/spectrum/SpecLabelsBands.h"

#include <utility>

#include "controls/GraphHost.h"
#include "core/FormatString.h"
#include "core/NiceNumbers.h"
#include "core/texts/StrBands.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrLabel.h"
#include "graphs/base/DatabaseViews.h"
#include "graphs/base/Graph.h"
#include "graphs/base/GraphTabPage.h"
#include "graphs/cursorbar/Cursorbar.h"
#include "graphs/data/BufferSpec.h"
#include "graphs/data/SpecAmplitude.h"
#include "graphs/data/SpecPhaseFlag.h"
#include "graphs/data/SpecRecords.h"
#include "graphs/data/SpecViewSettings.h"
#include "graphs/dialogs/BandAddEdit.h"
#include "graphs/dialogs/LabelAddOrEditDlg.h"
#include "graphs/labels/ISpectrumLabelOwner.h"
#include "graphs/labels/MachLblDlg_Spec.h"
#include "graphs/overlays/MovableBand.h"
#include "graphs/overlays/MovableLabel.h"
#include "graphs/windows/GraphWnd_Spec.h"
#include "model/alarms/CellReevaluation.h"
#include "model/cells/BandQueries.h"
#include "model/cells/DataCell.h"
#include "model/tree/TreeBands.h"
#include "model/tree/TreeItem.h"
#include "model/tree/TreePaths.h"
#include "model/tree/TreeXml.h"
#include "platform/ui/GuiThread.h"
#include "platform/ui/MessageBox.h"
#include "settings/UserGlobalSettings.h"

#include <QApplication>
#include <QPointer>

#include <algorithm>
#include <cfloat>
#include <cmath>

using namespace platform::ui;

namespace {

constexpr int kLabelKindMarkedLines = 8;
constexpr int kLabelKindMachine = 9;

// The window as the machine-label panel sees it.
class SpecLabelPanelOwner : public ISpectrumLabelOwner {
public:
    // The window is held as a bare pointer and not owned. The window in turn owns this object
    // through labelPanelOwner.
    explicit SpecLabelPanelOwner(GraphWnd_Spec* window) : m_Window(window) {}
    // The panel is deleted here. If Qt has already destroyed it, the QPointer is null and the
    // delete does nothing.
    ~SpecLabelPanelOwner() { delete m_Panel.data(); }
    void RefreshLabels() override {
        if (m_Window)
            m_Window->RefreshRecordLabels();
    }
    QWidget* GetLabelOwnerWindow() override { return m_Window; }

    GraphWnd_Spec* m_Window;
    // Goes null by itself when the panel widget is destroyed elsewhere, so GetLabelPanel then
    // reports no panel and UpdateLabelPanel makes a new one.
    QPointer<CMachLblDlg_Spec> m_Panel;
};

// The cast is unchecked. It relies on the pointer holding what UpdateLabelPanel stores there;
// another ISpectrumLabelOwner class in its place would break it.
SpecLabelPanelOwner* PanelOwnerOf(const std::shared_ptr<ISpectrumLabelOwner>& owner) {
    return static_cast<SpecLabelPanelOwner*>(owner.get());
}

// The amplitude provider that drew the band; null for another overlay.
CProviderSpecAmplitude* BandProvider(IMovable* overlay) {
    // The type test must stay ahead of the static_cast below, which does not check what the
    // overlay really is.
    if (!overlay || overlay->GetType() != kMovableBand)
        return nullptr;
    return dynamic_cast<CProviderSpecAmplitude*>(static_cast<CMovableBand*>(overlay)->m_pProvider);
}

// The cells a change of the band affects, by the kind of its owner; the question for a band
// inherited from a branch comes first, and anything but OK (Yes) answers false.
bool CollectAffectedCells(GraphWnd_Spec* window, I_DB_TreeItem* owner, const QString& band, bool deleting,
                          std::vector<CDataCell*>& cells) {
    cells.clear();
    // A branch hands its bands down to the cells below it, so one change can reach many cells. The
    // user is shown the path of the branch before anything is touched.
    if (owner->GetItemKind() == TREE_ITEM_BRANCH) {
        const QString path = GetTreeItemPath(owner, true);
        if (deleting) {
            const QString text = FormatString(g_strBands.Msg_DelInherBand, path, path) +
                                 QStringLiteral("\n\n") + g_strCommon.msgReallyDelete;
            if (window->ShowMessageBox(text, g_strCommon.Info, MB_YESNO | MB_ICONQUESTION) != IDYES)
                return false;
        } else {
            const QString text = FormatString(g_strBands.Msg_EditInherBand, path, path);
            if (window->ShowMessageBox(text, g_strCommon.Info, MB_OKCANCEL | MB_ICONINFORMATION) != IDOK)
                return false;
        }
        owner->CollectCellsMatching(cells, band);
        return true;
    }
    // Editing a band that is not owned by a branch passes here without a question; only deleting
    // asks.
    if (deleting && window->ShowMessageBox(g_strCommon.msgReallyDelete, g_strCommon.Delete,
                                           MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    // An owner that is neither a branch nor a data cell leaves the list empty and still answers
    // true: the change goes ahead, with no cells to evaluate again.
    if (owner->GetItemKind() == TREE_ITEM_DATA_CELL)
        if (auto* cell = dynamic_cast<CDataCell*>(owner))
            cells.push_back(cell);
    return true;
}

// The band's overlays are made again from the cell's bands when next asked.
void DropBandCache(IProviderSpecLine* provider) {
    // The cast gives null both for a null provider and for one of another kind, so callers may
    // pass either.
    if (auto* amplitude = dynamic_cast<CProviderSpecAmplitude*>(provider))
        amplitude->DestroyBandOverlays();
}

} // namespace

namespace {
// The label kinds 2 (bearings) to 9 (machine) and the commands that choose them.
constexpr std::pair<int, int> kLabelKindCommands[] = {{2, 33652}, {3, 33643}, {4, 33645}, {5, 33653},
                                                      {6, 33779}, {7, 33978}, {8, 34022}, {9, 34551}};
} // namespace

// Gives 0 for a command that is not in the table, the same value ChooseLabelKind uses for no
// labels. For example, 33643 gives kind 3.
int LabelKindOfCommand(int command) {
    for (const auto& [kind, id] : kLabelKindCommands)
        if (id == command)
            return kind;
    return 0;
}

// The reverse lookup. Kinds outside the table, such as 0 or 1, have no command here and give 0.
int CommandOfLabelKind(int kind) {
    for (const auto& [k, id] : kLabelKindCommands)
        if (k == kind)
            return id;
    return 0;
}

// ======== Labels ========

bool GraphWnd_Spec::AddLabelAtClick() {
    IProviderSpecLine* provider = GetPainterProvider(activePainter);
    if (!activePainter || !provider)
        return false;
    double x = 0.0;
    double y0 = 0.0;
    if (!activePainter->PixelToValue(&clickPoint, &x, &y0))
        return false;
    // The label is tied to the curve and not to the height of the click: y is the provider's value
    // at x, and y0 is not used further.
    const double y = provider->GetValueAt(x);
    CLabelAddOrEditDlg dialog(LabelText(provider, x, y), this);
    if (dialog.DoModal() != IDOK)
        return false;
    CScale scale;
    activePainter->GetYScale(&scale);
    const bool added = provider->AddLabel(dialog.GetText(), x, scale.GetSpan(), dialog.GetLink(), x, y);
    ShowMarksAfterAdding();
    if (!added)
        return false;
    RequestUpdate(5);
    return true;
}

bool GraphWnd_Spec::AddLabelAtCursor() {
    // The worker rebuilds the providers and their labels, which the new box must stand clear of.
    WaitUntilIdle();
    IProviderSpecLine* provider = GetPainterProvider(activePainter);
    if (!activePainter || !provider)
        return false;
    return AddCursorLabel(activePainter, provider);
}

// Returns the label and, through the reference, the provider it is to be changed with. Both hold
// only until the next update rebuilds them, so a caller that opens a box in between must call this
// again. The provider may be set even when null is returned.
CMovableLabel* GraphWnd_Spec::ClickedLabel(IProviderSpecLine*& provider) {
    // The overlays are rebuilt by the worker: they are looked up once it is idle.
    WaitUntilIdle();
    provider = GetPainterProvider(activePainter);
    IMovable* overlay = clickedOverlay.Get();
    if (!provider || !overlay || overlay->GetType() != kMovableLabel)
        return nullptr;
    return static_cast<CMovableLabel*>(overlay);
}

bool GraphWnd_Spec::DeleteClickedLabel() {
    IProviderSpecLine* provider = nullptr;
    // Only tests that a label was clicked. The pointer is deliberately not kept across the
    // question below.
    if (!ClickedLabel(provider))
        return false;
    if (ShowMessageBox(g_strCommon.msgReallyDelete, g_strCommon.Delete, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    // The box let an update run: the label is looked up again.
    CMovableLabel* label = ClickedLabel(provider);
    // The label can be gone by now if the update that ran during the box did not bring it back.
    if (!label || !provider->DeleteLabel(label))
        return false;
    // The clicked overlay was the label just deleted, so a later command must not find it there.
    clickedOverlay.Reset();
    RequestUpdate(5);
    return true;
}

bool GraphWnd_Spec::EditClickedLabel() {
    IProviderSpecLine* provider = nullptr;
    CMovableLabel* label = ClickedLabel(provider);
    if (!label)
        return false;
    CLabelAddOrEditDlg dialog(label, this);
    if (dialog.DoModal() != IDOK)
        return false;
    // The modal dialog can let an update run as well, so label and provider are both fetched anew
    // before the text is stored.
    label = ClickedLabel(provider);
    if (!label || !provider->SetLabelText(label, dialog.GetText(), dialog.GetLink()))
        return false;
    RequestUpdate(5);
    return true;
}

bool GraphWnd_Spec::SaveLabelAsUser() {
    IProviderSpecLine* provider = nullptr;
    const CMovableLabel* label = ClickedLabel(provider);
    if (!label)
        return false;
    // Worked on as a copy, so the generated label keeps its own text. With the title "A" and the
    // text "B" the user label reads "A, B"; a text that already contains the title is left as it
    // is.
    QString text = label->m_Text;
    // A generated label carries its title (the bearing, the mark) apart from the text.
    if (label->m_LabelType == CMovableLabel::kPlacedLabel && !label->m_Identity.isEmpty() &&
        !text.contains(label->m_Identity))
        text = label->m_Identity + QStringLiteral(", ") + text;
    // The new label goes to the point the old one is linked to, not to where its box was placed.
    // The values are copied out before the provider is changed.
    const double x = label->m_LinkX;
    const double y = label->m_LinkY;
    CScale scale;
    activePainter->GetYScale(&scale);
    // The link argument is fixed at 1 here, since there is no dialog to take it from as in
    // AddLabelAtClick.
    const bool added = provider->AddLabel(text, x, scale.GetSpan(), 1, x, y);
    ShowMarksAfterAdding();
    if (!added)
        return false;
    RequestUpdate(5);
    return true;
}

void GraphWnd_Spec::ShowMarksAfterAdding() {
    // Only after the label is stored: showing the labels asks for an update that rebuilds the
    // providers on the worker, and the new ones read the stored label back.
    if (!GetShowMarks())
        SetShowMarks(true);
}

bool GraphWnd_Spec::DeleteAllUserLabels() {
    if (ShowMessageBox(g_strLabel.Msg_ReallyDelUsrLbl, g_strCommon.Delete, MB_OKCANCEL | MB_ICONQUESTION) !=
        IDOK)
        return false;
    // Fetched after the question, so that an update during the box cannot leave an outdated
    // provider in use.
    IProviderSpecLine* provider = GetPainterProvider(activePainter);
    if (!provider || !provider->DeleteUserLabels())
        return false;
    RequestUpdate(5);
    return true;
}

void GraphWnd_Spec::ChooseLabelKind(int kind) {
    GraphView* view = GetViewParams();
    if (!dataBuffer || !view)
        return;
    // The worker builds the labels from the kind, the providers and the panel changed here.
    FinishPendingUpdate();
    const int current = dataBuffer->GetLabelDisplayMode();
    // Leaving the marked lines undoes their zoom first, while the old kind is still the current
    // one.
    if (current == kLabelKindMarkedLines)
        ZoomToMarkedLines(0);
    // Choosing the kind already shown switches the labels off: with 4 current, choosing 4 gives 0
    // and choosing 5 gives 5.
    view->DisplayLabel = kind == current ? 0 : kind;
    // Tests the new value and not the argument. Choosing kind 8 while it is shown has just become
    // 0, so the zoom undone above is not set again.
    if (view->DisplayLabel == kLabelKindMarkedLines)
        ZoomToMarkedLines(1);
    // Has to follow the assignment, because the panel is shown or hidden by the kind now in force.
    UpdateLabelPanel();
    // Switching the labels off is kept too, as kind 0.
    if (g_UserGlobalSettings.KeepLabelType)
        GetKeptSpecViews().LabelModes[kSpecGraphKind] = view->DisplayLabel;
    RequestUpdate(2);
}

void GraphWnd_Spec::ToggleOnlySelectedBearing() {
    // A global setting and not one of this window. Any nonzero value becomes 0, and 0 becomes 1.
    g_UserGlobalSettings.OnlyActBearingLbl = g_UserGlobalSettings.OnlyActBearingLbl ? 0 : 1;
    RequestUpdate(2);
}

// Null before the panel is first made and also after Qt has destroyed it, so callers need to test
// the result.
CMachLblDlg_Spec* GraphWnd_Spec::GetLabelPanel() const {
    return labelPanelOwner ? PanelOwnerOf(labelPanelOwner)->m_Panel.data() : nullptr;
}

void GraphWnd_Spec::UpdateLabelPanel() {
    // For another label kind the panel is only hidden. It stays alive and is used again when the
    // machine kind returns.
    if (!dataBuffer || dataBuffer->GetLabelDisplayMode() != kLabelKindMachine) {
        if (CMachLblDlg_Spec* panel = GetLabelPanel()) {
            panel->hide();
            ApplyCursorMode(kCursorNone);
        }
        return;
    }
    // Showing the panel can take the keyboard focus, which is given back at the end. The QPointer
    // covers a widget that is destroyed in the meantime.
    QPointer<QWidget> focused = QApplication::focusWidget();
    if (!labelPanelOwner)
        labelPanelOwner = std::make_shared<SpecLabelPanelOwner>(this);
    SpecLabelPanelOwner* owner = PanelOwnerOf(labelPanelOwner);
    if (!owner->m_Panel) {
        auto* panel = new CMachLblDlg_Spec(owner);
        // After a failure nothing is stored in the owner, so the next call tries again from the
        // start.
        if (!panel->CreateDlg(owner)) {
            delete panel;
            return;
        }
        owner->m_Panel = panel;
    }
    // A second, non-owning pointer to the same panel. DestroyLabelPanel must clear it together
    // with the owner.
    labelPanel = owner->m_Panel.data();
    std::vector<CDataCell*> cells;
    CollectSpectrumCells(cells);
    // Filled on each pass, also when the panel is reused, so that it lists the cells the window
    // shows now.
    owner->m_Panel->Fill(std::move(cells), GetViewParams());
    owner->m_Panel->show();
    if (focused)
        focused->setFocus();
}

void GraphWnd_Spec::DestroyLabelPanel() {
    // The panel writes its selection into the view, which the base deletes.
    labelPanel = nullptr;
    // With the last reference gone, the owner's destructor deletes the panel while the view it
    // writes to still exists.
    labelPanelOwner.reset();
}

// ======== Bands ========

bool GraphWnd_Spec::AddBandAtPoint(IGraph* painter, POINT point) {
    IProviderSpecLine* provider = GetPainterProvider(painter);
    auto* amplitude = dynamic_cast<CProviderSpecAmplitude*>(provider);
    if (!dataBuffer || !painter || !amplitude)
        return false;
    // Types 2 and 3 are kept. Another type is changed to 2, and the update is waited for before
    // the scale is read and the dialog opens.
    const int bandView = dataBuffer->GetBandViewType();
    if (bandView != 2 && bandView != 3) {
        dataBuffer->SetBandViewType(2);
        RequestUpdate(4);
        WaitUntilIdle();
    }
    CScale scale;
    painter->GetXScale(&scale);
    double half = 0.0;
    // Half the width of the proposed band: 3 percent of the visible X span, rounded up to a nice
    // step. For a span of 1000 that is 30 before rounding. The absolute value keeps it positive on
    // a reversed scale.
    CeilToCoarseNiceStep(0.03 * std::fabs(scale.GetSpan()), half);

    // These limits are proposed when the cursor mode has no case below.
    double from = 0.0;
    double to = 1.0;
    const double position = cursor.GetPosition();
    switch (cursor.GetMode()) {
    case kCursorNone: {
        double x = 0.0;
        double y = 0.0;
        painter->PixelToValue(&point, &x, &y);
        // A point left of zero gives no usable centre, so the middle of the visible scale is
        // taken, without rounding.
        const double centre = x >= 0.0 ? RoundToStandardNiceStep(x) : scale.GetCenter();
        from = centre - half;
        to = centre + half;
        break;
    }
    case kCursorSingle:
    case kCursorHarmonic:
        from = position - half;
        to = position + half;
        break;
    case kCursorSideband:
        // The band reaches one spacing to each side: a cursor at 100 with a spacing of 5 proposes
        // 95 to 105.
        from = position - cursor.GetSpacing();
        to = position + cursor.GetSpacing();
        break;
    case kCursorDeltaRms:
    case kCursorDeltaMax:
        // Here the spacing is the width itself: 100 with a spacing of 5 proposes 100 to 105.
        from = position;
        to = position + cursor.GetSpacing();
        break;
    default:
        break;
    }
    // A band does not start below zero. With no cursor, a centre of 10 and a half width of 50, the
    // limits -40 to 60 become 0 to 100.
    if (from < 0.0) {
        from = 0.0;
        to = 2.0 * half;
    }
    // Reached with a negative spacing: from 100 to 95 is replaced by a band of the default width
    // starting at 100.
    if (to < from)
        to = from + 2.0 * half;

    std::vector<QString> names;
    amplitude->GetBandNames(names);
    QStringList list;
    for (const QString& name : names)
        list << name;
    CBandAddEdit dialog(NextDefaultBandName(list), from, to, dataBuffer->GetXUnitCode(), 1, this, 0);
    if (dialog.DoModal() != IDOK)
        return false;
    // Read again after the dialog. Types 1 to 3 are left alone, and another value becomes 2, so
    // the new band is drawn.
    const int shown = dataBuffer->GetBandViewType();
    if (shown < 1 || shown > 3)
        dataBuffer->SetBandViewType(2);
    if (!amplitude->AddBand(dialog.GetName(), dialog.GetLower(), dialog.GetUpper(), dialog.GetUnitCode(),
                            dialog.GetDetectCode()))
        return false;
    // Comes after the band is stored, since the overlays are matched to the stored bands.
    amplitude->SyncBandOverlays();
    // In the trend view with the band cursor the painters themselves are rebuilt; otherwise an
    // update is enough.
    if (cursor.GetMode() == kCursorBand && GetViewMode() == kViewAmplitudeTrend)
        RebuildPainters(1, 1);
    else
        RequestUpdate(2);
    return true;
}

bool GraphWnd_Spec::EditBand() {
    WaitUntilIdle();
    IMovable* overlay = clickedOverlay.Get();
    // With no overlay clicked there is no band to edit in the picture, so the bands page of the
    // cell's properties opens instead. The result is false because nothing was changed here.
    if (!activePainter || !overlay) {
        CDataCell* cell = GetActiveDataCell();
        IGraphHost* host = GetOwnerTab();
        if (cell && host)
            host->OpenCellPropertiesPage(cell, g_strBands.Bands);
        return false;
    }
    return EditBandFromPicture(activePainter, overlay);
}

bool GraphWnd_Spec::DeleteBand(IMovable* overlay) {
    CProviderSpecAmplitude* provider = BandProvider(overlay);
    if (!provider)
        return false;
    auto* band = static_cast<CMovableBand*>(overlay);
    // Despite its name this is the band's identifier: ShowsBand compares it with the guid. It is
    // copied because it is needed after the overlay is gone.
    const QString id = band->m_Name;
    FinishPendingUpdate();
    I_DB_TreeItem* owner = provider->FindBandOwner(id);
    I_Db* ownerDb = owner ? owner->GetDb() : nullptr;
    if (!ownerDb)
        return false;
    // The cells are gathered while the band still exists, and a refusal here leaves everything
    // unchanged.
    std::vector<CDataCell*> cells;
    if (!CollectAffectedCells(this, owner, id, true, cells))
        return false;
    // The windows must be listed before the deletion: ShowsBand searches the bands of the cells
    // and would no longer find this one afterwards. This window is not left out of the list.
    std::vector<GraphWnd_Spec*> showing;
    if (IGraphTabPage* page = GetParentTab()) {
        std::vector<IGraphWnd*> windows;
        page->GetGraphWindows(windows);
        for (IGraphWnd* window : windows)
            if (auto* spectrum = dynamic_cast<GraphWnd_Spec*>(window); spectrum && spectrum->ShowsBand(id))
                showing.push_back(spectrum);
    }
    // A band that could not be deleted stays as stored; nothing is evaluated again.
    if (!provider->DeleteBandFromOwner(band))
        return false;
    // The click pointed at the band that is now deleted.
    clickedOverlay.Reset();
    const QString notStored = EvaluateCellsAndStoreRows(ownerDb, cells);
    RefreshOwnerViews();
    RequestUpdate(2);
    for (GraphWnd_Spec* window : showing)
        window->RebuildPainters(1, 0);
    // Reported last, when the views and windows have already been refreshed.
    TellEvaluationNotStored(this, notStored);
    return true;
}

bool GraphWnd_Spec::EditBandFromPicture(IGraph* painter, IMovable* overlay) {
    CProviderSpecAmplitude* provider = BandProvider(overlay);
    if (!painter || !provider)
        return false;
    const QString id = static_cast<CMovableBand*>(overlay)->m_Name;
    I_DB_TreeItem* owner = provider->FindBandOwner(id);
    I_Db* ownerDb = owner ? owner->GetDb() : nullptr;
    if (!ownerDb)
        return false;
    std::vector<CDataCell*> cells;
    if (!CollectAffectedCells(this, owner, id, false, cells))
        return false;
    // The worker is finished before the band is read and changed, and only after the user has
    // agreed to the edit.
    FinishPendingUpdate();
    QString name;
    double from = 0.0;
    double to = 0.0;
    int unit = 0;
    int detection = 0;
    if (!provider->GetBand(id, name, from, to, unit, detection))
        return false;
    CBandAddEdit dialog(name, from, to, unit, detection, this, 1);
    if (dialog.DoModal() != IDOK)
        return false;
    // The band is found by its identifier, so the dialog may change the name freely.
    if (!provider->SetBand(id, dialog.GetName(), dialog.GetLower(), dialog.GetUpper(), dialog.GetUnitCode(),
                           dialog.GetDetectCode()))
        return false;
    provider->SyncBandOverlays();
    // Values worked out with the old limits no longer apply and must go before the update draws
    // the band again.
    provider->InvalidateBandValues();
    const QString notStored = EvaluateCellsAndStoreRows(ownerDb, cells);
    if (!cells.empty())
        RefreshOwnerViews();
    RequestUpdate(2);
    // This window is served by its own update above; the call reaches the others on the tab.
    RefreshWindowsShowingBand(id);
    TellEvaluationNotStored(this, notStored);
    return true;
}

// Goes by the bands that the shown cells own or inherit, not by what is drawn at the moment, so it
// does not depend on the overlays being built.
bool GraphWnd_Spec::ShowsBand(const QString& band) const {
    if (!dataBuffer)
        return false;
    for (CSpecRecVector* vector : dataBuffer->GetVectors()) {
        CDataCell* cell = vector ? vector->GetCell() : nullptr;
        if (!cell)
            continue;
        std::vector<std::unique_ptr<BandXml>> bands;
        CollectInheritedBands(cell, bands, 0, 0);
        for (const auto& item : bands)
            if (item && item->guid == band)
                return true;
    }
    return false;
}

void GraphWnd_Spec::RefreshWindowsShowingBand(const QString& band) {
    IGraphTabPage* page = GetParentTab();
    if (!page)
        return;
    std::vector<IGraphWnd*> windows;
    page->GetGraphWindows(windows);
    for (IGraphWnd* window : windows) {
        auto* other = dynamic_cast<GraphWnd_Spec*>(window);
        if (!other || other == this || !other->ShowsBand(band))
            continue;
        // The worker draws from the overlays: it is idle before they go, and the painters are
        // rebuilt before anything paints again.
        other->WaitForPendingUpdate();
        // In this state the overlays are brought up to date in place and the painters are kept.
        if (other->IsFamilyListShown()) {
            if (auto* amplitude = dynamic_cast<CProviderSpecAmplitude*>(other->ampProvider))
                amplitude->SyncBandOverlays();
            continue;
        }
        DropBandCache(other->ampProvider);
        {
            // The lock covers only the walk over the provider list and is released before the
            // painters are rebuilt.
            std::lock_guard<QRecursiveMutex> guard(other->providerLock);
            for (IProviderSpecLine* provider : other->recordAmpProviders)
                DropBandCache(provider);
        }
        other->RebuildPainters(1, 0);
    }
}

// ======== Limit values ========

void GraphWnd_Spec::PostLimitValueCommand(int command) {
    // The click context stays for the handler.
    switch (command) {
    // The commands are posted and not carried out here, so this function returns before their
    // handler runs.
    case spec_label_commands::kAddLimitValue:
        PostMessage(WM_SPEC_ADD_LIMIT_VALUE);
        break;
    case spec_label_commands::kEditLimitValue:
        PostMessage(WM_SPEC_EDIT_LIMIT_VALUE);
        break;
    case spec_label_commands::kDeleteLimitValue:
        PostMessage(WM_SPEC_DELETE_LIMIT_VALUE);
        break;
    default:
        break;
    }
}

// ======== Hidden lines ========

bool GraphWnd_Spec::CollectCursorLines(IProviderSpecLine* provider, std::vector<int>& lines) {
    lines.clear();
    const int mode = cursor.GetMode();
    double df = 0.0;
    // The line spacing divides below, so it must be a positive, finite number.
    if (mode == kCursorNone || !provider || !provider->GetXSpacing(df) || !(df > 0.0) || !std::isfinite(df))
        return false;
    auto* line = dynamic_cast<CProvideSpecLine*>(provider);
    // Without a line provider or a record the count is 0, and the delta modes then collect
    // nothing.
    CRecSpec* record = line ? line->GetRecord() : nullptr;
    const int64_t count = record ? std::max<int64_t>(0, record->GetHeader().Header.ItemCount) : 0;
    const auto k = [df](double f) { return std::llround(f / df); };
    const auto fiveAround = [&](double f) {
        const long long centre = k(f);
        for (long long i = centre - 2; i <= centre + 2; ++i)
            lines.push_back(int(std::clamp<long long>(i, INT32_MIN, INT32_MAX)));
    };
    const double position = cursor.GetPosition();
    switch (mode) {
    case kCursorSingle:
        fiveAround(position);
        return true;
    case kCursorHarmonic: {
        // A setting outside 1 to 500 counts as 500.
        const int n = g_UserGlobalSettings.HarmonicCount >= 1 && g_UserGlobalSettings.HarmonicCount <= 500
                          ? g_UserGlobalSettings.HarmonicCount
                          : 500;
        // The factor starts at 1, so the cursor's own line comes first: 25, 50, 75 and so on for a
        // position of 25.
        for (int i = 0; i <= n; ++i)
            fiveAround((i + 1) * position);
        return true;
    }
    case kCursorSideband: {
        const int n = g_UserGlobalSettings.SidebandCount >= 1 && g_UserGlobalSettings.SidebandCount <= 500
                          ? g_UserGlobalSettings.SidebandCount
                          : 500;
        // The middle pass, i = 0, is the cursor line itself. With a position of 100, a spacing of
        // 5 and n = 2 the centres are 90, 95, 100, 105 and 110.
        for (int i = -n; i <= n; ++i)
            fiveAround(position + i * cursor.GetSpacing());
        return true;
    }
    case kCursorDeltaRms:
    case kCursorDeltaMax: {
        // A width far beyond the spectrum would ask for millions of lines the record does not
        // have: only those inside it are collected, in the same order.
        const double width = cursor.GetSpacing() / df;
        // The width in lines. The clamp keeps llround within the range of long long; a width that
        // is not finite counts as 0, and a negative one yields no lines either.
        const long long n = std::isfinite(width) ? std::llround(std::clamp(width, -9e18, 9e18)) : 0;
        long long i = 0;
        if (position < 0.0)
            i = std::max<long long>(0, (long long)std::floor(-position / df) - 1);
        for (; i < n; ++i) {
            const long long index = std::llround((i * df + position) / df);
            // The index only grows with i, so the first one past the record ends the search.
            if (index >= count)
                break;
            if (index >= 0)
                lines.push_back(int(index));
        }
        // True even if no line fell inside the record; the caller tests the list for being empty
        // as well.
        return true;
    }
    default:
        return false;
    }
}

namespace {
// Spectrum and flag providers that belong to the same record. Neither is owned by the pair.
struct LinePair {
    IProviderSpecLine* amplitude;
    CProvideSpecLineFlag* flags;
};
} // namespace

// Changes the line flags of the shown spectra, then drops and reloads the records so that the
// picture is built from the new flags.
static void WorkOnCursorLines(GraphWnd_Spec* window, bool hide) {
    CBuffer_Spec* buffer = window->dataBuffer;
    if (!buffer)
        return;
    WaitCursor wait;
    std::vector<LinePair> pairs;
    switch (window->GetViewMode()) {
    case GraphWnd_Spec::kViewAmplitude:
    case GraphWnd_Spec::kViewAmplitudePhase:
    case GraphWnd_Spec::kViewAmplitudeTrend:
        if (window->ampProvider && window->lineFlagProvider)
            pairs.push_back({window->ampProvider, window->lineFlagProvider});
        break;
    case GraphWnd_Spec::kViewWaterfall:
    case GraphWnd_Spec::kViewAmplitudeStacked: {
        std::lock_guard<QRecursiveMutex> guard(window->providerLock);
        // The two lists are paired by index, so they must have the same length.
        if (window->recordAmpProviders.size() != window->recordFlagProviders.size())
            return;
        for (size_t i = 0; i < window->recordAmpProviders.size(); ++i)
            pairs.push_back({window->recordAmpProviders[i], window->recordFlagProviders[i]});
        break;
    }
    default:
        return;
    }
    if (pairs.empty())
        return;
    window->WaitForPendingUpdate();
    PrepareCursorBarForMode(window, window->cursorBar, window->cursor.GetMode());

    // The time is copied out now because the record itself does not outlast the release below. It
    // serves to select the same moment again after the reload.
    CRecSpec* active = buffer->GetActiveRecord();
    const bool hadTime = active != nullptr;
    const double time = active ? active->GetTime() : 0.0;
    for (const LinePair& pair : pairs) {
        if (!pair.amplitude || !pair.flags)
            return;
        if (hide) {
            std::vector<int> lines;
            if (!window->CollectCursorLines(pair.amplitude, lines) || lines.empty())
                return;
            pair.flags->AddLineMarks(std::vector<int32_t>(lines.begin(), lines.end()));
        } else {
            // Clears all flags of the provider, wherever the cursor stands.
            pair.flags->ClearAllFlags();
        }
    }
    // The order goes from user to used: the painters first, then the providers, then the records.
    // The painters are made again only when the records are reloaded and one is selected.
    window->DestroyPainters();
    window->ForgetProviders();
    buffer->ReleaseRecords();
    buffer->ReloadRecords();
    buffer->RebuildRecordList();
    if (hadTime)
        buffer->SelectRecordNearestTime(time);
    window->CreatePainters();
    window->RequestUpdate(2);
}

void GraphWnd_Spec::HideCursorLines() {
    WorkOnCursorLines(this, true);
}

void GraphWnd_Spec::ShowHiddenLines() {
    WorkOnCursorLines(this, false);
}
