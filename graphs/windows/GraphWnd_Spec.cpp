/*
 * Runs a spectrum window around one data buffer, which holds a record vector per cell, the active
 * record and the view mode; most methods ask the buffer and give a neutral answer while there is
 * none. Changes to the data follow one path: the pending update is awaited, the vector is changed,
 * the record list and trend data are rebuilt, and then a reload is started. A worker shares the
 * line providers with the window, so they are read under providerLock where the two can meet. On
 * closing, the worker has to end before painters and buffer are deleted.
 */
#include "graphs/windows/GraphWnd_Spec.h"

#include "controls/GraphHost.h"
#include "controls/GraphStyleSet.h"
#include "controls/ReferenceDlgs.h"
#include "core/ProgramTime.h"
#include "core/texts/StrGraphViewType.h"
#include "graphs/cursorbar/Cursorbar.h"
#include "graphs/data/BufferSpec.h"
#include "graphs/data/NTrendBuffers.h"
#include "graphs/data/SpecAmplitude.h"
#include "graphs/data/SpecLine.h"
#include "graphs/data/SpecRecords.h"
#include "graphs/overlays/MovableLegend.h"
#include "graphs/painters/GraphSpec.h"
#include "graphs/base/GraphTabPage.h"
#include "model/cells/CellXml.h"
#include "model/cells/GraphParams.h"
#include "model/cells/UnitConversion.h"
#include "settings/UserGlobalSettings.h"

#include <QApplication>

#include <algorithm>
#include <cfloat>

using namespace platform::ui;

BEGIN_MESSAGE_MAP(GraphWnd_Spec, IGraphWnd)
ON_MESSAGE(GraphWnd_Spec::WM_SPEC_ADD_BAND, OnMsgAddBand)
ON_MESSAGE(GraphWnd_Spec::WM_SPEC_EDIT_BAND, OnMsgEditBand)
ON_MESSAGE(GraphWnd_Spec::WM_SPEC_DELETE_BAND, OnMsgDeleteBand)
ON_MESSAGE(GraphWnd_Spec::WM_SPEC_ADD_LIMIT_VALUE, OnMsgAddLimitValue)
ON_MESSAGE(GraphWnd_Spec::WM_SPEC_EDIT_LIMIT_VALUE, OnMsgEditLimitValue)
ON_MESSAGE(GraphWnd_Spec::WM_SPEC_DELETE_LIMIT_VALUE, OnMsgDeleteLimitValue)
ON_MESSAGE(GraphWnd_Spec::WM_SPEC_SELECT_FAMILY, OnMsgSelectFamily)
ON_MESSAGE(GraphWnd_Spec::WM_SPEC_KEEP_CURSOR, OnMsgKeepCursor)
ON_MESSAGE(GraphWnd_Spec::WM_SPEC_FIRST_UPDATE_DONE, OnFirstUpdateDoneMsg)
END_MESSAGE_MAP()

GraphWnd_Spec::GraphWnd_Spec(GraphParams* graphParams, I_Db* database) : IGraphWnd(graphParams, database) {
    // The scales, the painter of the last mouse action and the cursor colour are set only for
    // a window that shows a cell of a database.
    const bool hasCell = graphParams && graphParams->Cells.GetCount() > 0 && database;
    if (hasCell) {
        // Auto fit starts switched on, so 0 to 1 is only a valid placeholder until the axes are
        // fitted to data.
        for (CScale* scale : {&xScale, &yScale, &phaseScale, &zScale, &trendScale}) {
            scale->SetRange(0.0, 1.0);
            scale->SetAutoFit(1);
        }
        activePainter = nullptr;
        const ColorList& colours = g_UserGlobalSettings.SpecCursorColors;
        // An empty colour list in the settings falls back to the style's cursor colour, as front()
        // on an empty list is undefined.
        cursor.SetColor(colours.empty() ? g_GraphStyleSet.clrCursor : colours.front());
    }
    cursorBar = std::make_unique<CCursorbar>();
}

GraphWnd_Spec::~GraphWnd_Spec() {
    // The worker reads the buffer and the painters: it ends before they go.
    EndWorker();
    DestroyPainters();
    DeleteDataBuffer();
    delete legend;
    legend = nullptr;
    // Both cursors are members and are destroyed after this body has run, so they must not keep a
    // pointer to the window that is going away.
    cursor.SetOwner(nullptr);
    trendCursor.SetOwner(nullptr);
}

int GraphWnd_Spec::OnCreate() {
    const int result = IGraphWnd::OnCreate();
    SetWindowText(QString());
    cursor.SetOwner(this);
    trendCursor.SetOwner(this);
    UpdateLabelPanel();
    return result;
}

// ======== Buffer ========

void* GraphWnd_Spec::CreateDataBuffer() {
    // Built once: later calls return the same buffer, and the window stays its owner. The buffer
    // is given the addresses of the window's abort flag and cursor, so it must not outlive the
    // window.
    if (!dataBuffer)
        dataBuffer = new CBuffer_Spec(db, params, &abortRequested, &cursor, this,
                                      graph_rights::CanEditData() ? 1 : 0, this);
    return dataBuffer;
}

void GraphWnd_Spec::DeleteDataBuffer() {
    delete dataBuffer;
    // The null lets CreateDataBuffer build a new buffer, and it is what the other methods test
    // for.
    dataBuffer = nullptr;
}

CDataCell* GraphWnd_Spec::GetActiveDataCell() const {
    if (!dataBuffer || !dataBuffer->GetActiveVector())
        return nullptr;
    return dataBuffer->GetActiveVector()->GetCell();
}

bool GraphWnd_Spec::UsesDataCell(CDataCell* cell) const {
    if (!dataBuffer || !cell)
        return false;
    for (CSpecRecVector* vector : dataBuffer->GetVectors())
        if (vector->GetCell() == cell)
            return true;
    return false;
}

bool GraphWnd_Spec::GetMaxSeverity(int* out) {
    // Set to -1 first, so a buffer whose vectors have no cells still returns true, with -1 as the
    // answer. Cells with severities 2 and 5 give 5.
    if (out)
        *out = -1;
    if (!dataBuffer || !out)
        return false;
    for (CSpecRecVector* vector : dataBuffer->GetVectors())
        if (vector->GetCell())
            *out = std::max(*out, int(vector->GetCell()->GetSeverityId()));
    return true;
}

bool GraphWnd_Spec::HasData() const {
    return dataBuffer && dataBuffer->HasAnyRecords();
}

GraphView* GraphWnd_Spec::GetViewParams() {
    return dataBuffer ? dataBuffer->GetGraphView() : nullptr;
}

// ======== View modes ========

int GraphWnd_Spec::GetViewMode() const {
    return dataBuffer ? dataBuffer->GetViewType() : 1;
}

bool GraphWnd_Spec::HasSeveralSpectra() const {
    return dataBuffer && dataBuffer->HasSeveralRecords();
}

bool GraphWnd_Spec::ActiveRecordHasPhase() const {
    return dataBuffer && dataBuffer->HasActivePhase();
}

int GraphWnd_Spec::GetShownCellCount() const {
    return dataBuffer ? int(dataBuffer->GetVectorCount()) : 0;
}

bool GraphWnd_Spec::IsCepstrum() const {
    return dataBuffer && dataBuffer->IsCepstrumBuffer();
}

void GraphWnd_Spec::GetViewTypeItems(std::vector<GraphViewTypeItem>& items) {
    items.clear();
    // Two independent conditions shape the list. One cell with several spectra is offered
    // everything, the phase view only if the active record has a phase. Two cells with a single
    // spectrum each get the amplitude and the overlay, plus the phase on the same condition.
    const bool several = HasSeveralSpectra();
    const bool oneCell = GetShownCellCount() == 1;
    const auto& t = g_strGraphViewType;
    items.push_back({t.Amplitude, kViewAmplitude, ID_VIEW_AMPLITUDE, 29});
    if (ActiveRecordHasPhase())
        items.push_back({t.AmplitudePhase, kViewAmplitudePhase, ID_VIEW_AMPLITUDE_PHASE, 29});
    if (several && oneCell) {
        items.push_back({t.AmplitudeTrend, kViewAmplitudeTrend, ID_VIEW_AMPLITUDE_TREND, 29});
        items.push_back({t.AmplitudeTrendAmplSpd, kViewAmplitudeTrendAmplSpd, ID_VIEW_AMPLITUDE_TREND_SPEED, 29});
    }
    if (several) {
        items.push_back({t.AmplitudeStacked, kViewAmplitudeStacked, ID_VIEW_AMPLITUDE_STACKED, 29});
        items.push_back({t.Waterfall, kViewWaterfall, ID_VIEW_WATERFALL, 29});
    }
    if (several && oneCell)
        items.push_back({t.Spectrograph, kViewSpectrograph, ID_VIEW_SPECTROGRAPH, 29});
    if (GetShownCellCount() > 1 || several)
        items.push_back({t.Overlay, kViewOverlay, ID_VIEW_OVERLAY, 29});
}

int GraphWnd_Spec::ValidateViewMode() {
    if (!dataBuffer)
        return 0;
    const int mode = GetViewMode();
    // Only the stacked, waterfall and phase views are replaced when their data is lacking; any
    // other mode passes unchanged. The 1 returned means that a buffer exists, not that the mode
    // was altered.
    if (((mode == kViewWaterfall || mode == kViewAmplitudeStacked) && !HasSeveralSpectra()) ||
        (mode == kViewAmplitudePhase && !ActiveRecordHasPhase()))
        dataBuffer->SetViewType(kViewAmplitude);
    return 1;
}

// ======== Records and times ========

int GraphWnd_Spec::CheckForNewData(int flag) {
    if (!dataBuffer)
        return 0;
    for (CSpecRecVector* vector : dataBuffer->GetVectors()) {
        CDataCell* cell = vector->GetCell();
        if (!cell)
            continue;
        int changed = 0;
        cell->RefreshIfModifiedInDb(changed, 1);
        const SYSTEMTIME modified = cell->GetModified();
        // The comparison of modification times decides, not the changed flag: the vector remembers
        // the time of its cell as last seen here.
        if (CompareSystemTimes(modified, vector->GetCellModified()) != 0) {
            // Stored before the reload, or the next check would find the same difference and
            // reload again. The method leaves at the first changed cell, and the remaining ones
            // are looked at on later calls.
            vector->SetCellModified(modified);
            ReloadData(flag, 1);
            return 1;
        }
    }
    return 0;
}

int GraphWnd_Spec::AlignTime() {
    CRecSpec* record = dataBuffer ? dataBuffer->GetActiveRecord() : nullptr;
    IGraphTabPage* page = GetParentTab();
    if (!record || !page)
        return 0;
    return page->SetCursorValueInOthers(this, record->GetTime());
}

bool GraphWnd_Spec::GetCursorValue(double* out) const {
    CRecSpec* record = dataBuffer ? dataBuffer->GetActiveRecord() : nullptr;
    // Without an active record the value is 0, which could also be a real time, so callers have to
    // go by the return value.
    if (out)
        *out = record ? record->GetTime() : 0.0;
    return record != nullptr;
}

bool GraphWnd_Spec::GetCursorRecordInfo(int* record, double* speed, double* time) {
    CRecSpec* active = dataBuffer ? dataBuffer->GetActiveRecord() : nullptr;
    if (!active)
        return false;
    if (record)
        *record = active->GetId();
    if (speed)
        *speed = active->GetSpeed();
    if (time)
        *time = active->GetTime();
    return true;
}

void GraphWnd_Spec::SelectData() {
    if (!dataBuffer)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    WaitForPendingUpdate();
    CSpecRecVector* vector = dataBuffer->GetActiveVector();
    const bool chosen = vector && vector->SelectWithDialog();
    QApplication::restoreOverrideCursor();
    // The record list is rebuilt first, then the trend data, and only then is the reload started.
    // After a cancelled dialog or a failed rebuild just an update is requested.
    if (chosen && dataBuffer->RebuildRecordList()) {
        if (dataBuffer->GetNTrendData())
            dataBuffer->GetNTrendData()->Rebuild();
        ReloadData(0, 1);
        // The list on screen is refreshed only when the reload has finished, so that it shows the
        // new records.
        WaitUntilIdle();
        RefreshRecordList();
    } else {
        RequestUpdate(4);
    }
    setFocus();
}

bool GraphWnd_Spec::ApplyRecordSelection(const std::vector<int>& records) {
    if (!dataBuffer || !dataBuffer->GetActiveVector())
        return false;
    WaitForPendingUpdate();
    CSpecRecVector* vector = dataBuffer->GetActiveVector();
    bool ok = true;
    // No id or a single one does not narrow the vector: it is loaded in the ordinary way by the
    // other branch.
    if (records.size() >= 2) {
        // The ids become times through the whole index: the vector keeps records by time.
        ok = vector->LoadAll();
        std::vector<double> times;
        // Ids that the index does not know are dropped without an error: asking for 3, 7 and 99
        // when 99 is unknown leaves two times to keep.
        if (ok)
            for (const RecordIndexEntry& e : vector->CopyEntries())
                if (std::find(records.begin(), records.end(), e.Header.Id) != records.end())
                    times.push_back(GetRecordTimeMs(e.Header.Header));
        // The times are collected in index order whatever the order of the ids, and are sorted so
        // that KeepTimes gets them ascending.
        std::sort(times.begin(), times.end());
        // KeepTimes is not called after a failed LoadAll, because the list of times would then be
        // empty.
        ok = ok && vector->KeepTimes(times);
    } else {
        vector->Load();
    }
    // Neither the trend data nor the view is reloaded on failure; the update is requested because
    // the pending one was waited for above.
    if (!ok || !dataBuffer->RebuildRecordList()) {
        RequestUpdate(4);
        setFocus();
        return false;
    }
    if (dataBuffer->GetNTrendData())
        dataBuffer->GetNTrendData()->Rebuild();
    ReloadData(0, 1);
    WaitUntilIdle();
    setFocus();
    return true;
}

bool GraphWnd_Spec::IsRecordSelected(int* selected, int* total) {
    CSpecRecVector* vector = dataBuffer ? dataBuffer->GetActiveVector() : nullptr;
    if (!vector)
        return false;
    // The method answers with counts: true only means that there is an active vector. The caller
    // sees a selection by comparing the two, for instance 12 shown out of 40 stored.
    int64_t shown = 0;
    uint64_t stored = 0;
    vector->GetCounts(shown, stored);
    if (selected)
        *selected = int(shown);
    if (total)
        *total = int(stored);
    return true;
}

int GraphWnd_Spec::GetCurrentRecords(std::vector<int>& records) {
    records.clear();
    CSpecRecVector* vector = dataBuffer ? dataBuffer->GetActiveVector() : nullptr;
    if (!vector)
        return 0;
    for (const RecordIndexEntry& e : vector->CopyEntries())
        records.push_back(e.Header.Id);
    return 1;
}

int GraphWnd_Spec::WriteGraphParams() {
    if (!dataBuffer)
        return 0;
    // A window without data has nothing worth saving, which counts as success and leaves the cell
    // untouched.
    if (!HasData())
        return 1;
    // The view settings are saved with one cell, so a window showing several has no single place
    // to put them and returns 0.
    if (dataBuffer->GetVectorCount() != 1 || !params || !params->ViewParams)
        return 0;
    CDataCell* cell = dataBuffer->GetVectors().front()->GetCell();
    if (!cell || !cell->GetGraphView())
        return 0;
    params->ViewParams->CopyTo(cell->GetGraphView());
    return cell->SaveGraphView() ? 1 : 0;
}

// ======== Reference spectrum ========

bool GraphWnd_Spec::CanSetAsReference() const {
    return !dataBuffer || !IsCepstrum();
}

int GraphWnd_Spec::SetAsReference() {
    if (!dataBuffer)
        return 0;
    auto* provider = dynamic_cast<CProviderAmplitude*>(ampProvider);
    if (!provider)
        return 0;
    double horizontalHz = 5.0;
    double vertical = 110.0;
    // Tolerances kept by the provider come first; the program settings are used only when it has
    // none.
    if (!provider->GetReferenceTolerances(horizontalHz, vertical)) {
        horizontalHz = g_UserGlobalSettings.SpecRefHorHz;
        vertical = g_UserGlobalSettings.SpecRefVerPer;
    }
    if (g_UserGlobalSettings.SpecRefDispDlg) {
        const int code = dataBuffer->GetXUnitCode();
        CRecSpec* record = dataBuffer->GetActiveRecord();
        const double speedHz = record ? record->GetSpeed() : DBL_MAX;
        const k220::PhysicalUnit unit = SpecXUnitOfCode(code);
        // The tolerance is held in Hz, unit code 1, and converted to the axis unit for the dialog
        // only. The way back uses the same speed, so an unchanged entry returns to the same value
        // apart from rounding.
        double shown = horizontalHz;
        if (k220::IsUnitUndefined(unit) || !ConvertValueBetweenUnits(&shown, 1, code, speedHz))
            return 0;
        ReferenceSpecDlg dialog(this);
        dialog.SetValues(shown, unit, vertical, k220::UnitPercent, 0);
        // Cancelling returns 1 like a success, although no reference is stored and the settings
        // stay as they were.
        if (dialog.DoModal() != IDOK) {
            FocusFirstPainter();
            return 1;
        }
        int stopAsking = 0;
        dialog.GetValues(shown, vertical, stopAsking);
        // A value that cannot be converted back ends the method here, before any setting is
        // overwritten.
        if (!ConvertValueBetweenUnits(&shown, code, 1, speedHz))
            return 0;
        horizontalHz = shown;
        g_UserGlobalSettings.SpecRefHorHz = horizontalHz;
        g_UserGlobalSettings.SpecRefVerPer = vertical;
        // Once the user asks not to be asked again, later calls skip the dialog and store the
        // reference with the tolerances found above.
        g_UserGlobalSettings.SpecRefDispDlg = stopAsking ? 0 : 1;
    }
    const bool stored = provider->StoreAsReference(horizontalHz, vertical);
    if (stored) {
        // The y axis is set to fit itself again, as the range fitted before did not take the new
        // reference into account.
        yScale.SetAutoFit(1);
        RequestUpdate(2);
        FocusFirstPainter();
    }
    return stored ? 1 : 0;
}

// ======== User labels ========

bool GraphWnd_Spec::GetShowMarks() const {
    return dataBuffer && dataBuffer->GetDisplayUserLabel() != 0;
}

void GraphWnd_Spec::SetShowMarks(bool show) {
    if (!dataBuffer)
        return;
    dataBuffer->SetDisplayUserLabel(show ? 1 : 0);
    RequestUpdate(2);
}

void* GraphWnd_Spec::GetMarks() {
    // The ribbon asks while the worker may be changing the providers.
    std::lock_guard<QRecursiveMutex> guard(providerLock);
    auto* provider = dynamic_cast<CProviderAmplitude*>(ampProvider);
    // The pointer serves as a yes or no: it is the amplitude line when that line has user labels,
    // and null otherwise.
    return provider && provider->HasUserLabels() ? provider : nullptr;
}

void GraphWnd_Spec::DeleteAllMarks() {
    if (!ampProvider)
        return;
    // The line answers whether its save went through, not whether a label went.
    auto* amplitude = dynamic_cast<CProviderAmplitude*>(ampProvider);
    // Asked before the deletion, since afterwards there would be no labels left to find. A line of
    // another type cannot be asked and is taken to have had some, so its update is not lost.
    const bool had = !amplitude || amplitude->HasUserLabels();
    if (ampProvider->DeleteUserLabels() && had)
        RequestUpdate(5);
}

// ======== Harmonic services ========

IProviderSpecLine* GraphWnd_Spec::GetActiveAmplitudeProvider() {
    if (!dataBuffer)
        return nullptr;
    const int mode = GetViewMode();
    if (mode < 1 || mode > 9)
        return nullptr;
    // The worker's reload sets the providers anew under the lock.
    std::lock_guard<QRecursiveMutex> guard(providerLock);
    // These four views draw one amplitude line, which is the answer even when it is null. The
    // other views have a line per record, so the one of the active record is searched for, with
    // null if none matches.
    if (mode == kViewAmplitude || mode == kViewAmplitudePhase || mode == kViewAmplitudeTrend ||
        mode == kViewAmplitudeTrendAmplSpd)
        return ampProvider;
    for (IProviderSpecLine* provider : recordAmpProviders)
        if (provider && provider->IsActiveRecord())
            return provider;
    return nullptr;
}

void GraphWnd_Spec::CollectSpectrumCells(std::vector<CDataCell*>& cells) {
    cells.clear();
    if (!params || !db)
        return;
    // Held for the whole loop, so the count and the entries read by index stay consistent.
    std::lock_guard<QRecursiveMutex> lock(params->Cells.GetLock());
    for (int i = 0; i < params->Cells.GetCount(); ++i) {
        SDSDCRec* rec = params->Cells[i];
        if (!rec)
            continue;
        // An id the database does not find and a cell of another type both end as null in the cast
        // and are skipped, so the result can be shorter than the window's own cell list.
        if (auto* cell = dynamic_cast<CDataCellSpecType*>(db->FindCell(rec->DataCellId)))
            cells.push_back(cell);
    }
}
