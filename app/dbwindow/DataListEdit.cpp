// The record list's Edit command: values, records, images and file items of the list's cell.
#include "app/DbChild.h"
#include "app/accounts/UserAccounts.h"
#include "app/dbwindow/DataListCommandSteps.h"
#include "app/dbwindow/LBDataList.h"
#include "controls/ListSelection.h"
#include "controls/OpenWrittenFile.h"
#include "core/ProgramFolders.h"
#include "core/ProgramTime.h"
#include "core/texts/StrCommon.h"
#include "database/DbTransaction.h"
#include "dialogs/EditValueDlg.h"
#include "dialogs/cell/EditImgDlg.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/MeasValue.h"
#include "platform/ui/GuiThread.h"
#include "settings/UserGlobalSettings.h"

#include <QDir>

#include <algorithm>
#include <cfloat>

using namespace platform::ui;

namespace {

// The file-name part of a stored name, whichever separator it was stored with; empty when
// the name names no file of its own.
QString SafeFileName(const QString& stored) {
    // The later of the two separators wins: "a\b/c.pdf" is cut at the slash and gives "c.pdf".
    // With no separator both searches return -1, so the whole name is kept.
    const qsizetype cut = std::max(stored.lastIndexOf(u'/'), stored.lastIndexOf(u'\\'));
    const QString name = stored.mid(cut + 1);
    // A name ending in a separator leaves nothing, and "." or ".." would point at a folder instead
    // of a file in it.
    if (name.isEmpty() || name == u"." || name == u"..")
        return {};
    return name;
}

} // namespace

// Gives true only when the dialog was accepted and the speed was changed; otherwise hz keeps the
// caller's value. The dialog works in the display unit, and the result is turned back into Hz
// here.
bool CLBDataList::AskSelectionSpeed(double shownHz, double& hz) {
    EditValueDlg dlg(g_strCommon.EditData, 2, this);
    if (!dlg.SetSpeedOnly(shownHz, g_UserGlobalSettings.Speed, true) || dlg.DoModal() != IDOK)
        return false;
    double speed = DBL_MAX;
    bool changed = false;
    if (!dlg.GetSpeed(speed, changed) || !changed)
        return false;
    hz = DisplaySpeedToHz(speed);
    return true;
}

// Reads all values of the cell, changes the selected ones in that copy and stores the whole vector
// again. A row's id is its index in this vector, as LoadStaticRows assigned it from the same
// GetStaticValues call.
bool CLBDataList::EditStaticValues(CDataCell* cell) {
    const k220::PhysicalUnit speedUnit = g_UserGlobalSettings.Speed;
    auto* stat = dynamic_cast<CDataCellStatic*>(cell);
    std::vector<MeasValue> values;
    if (!stat || k220::IsUnitUndefined(speedUnit) || !stat->GetStaticValues(values, 0))
        return false;
    const std::vector<int> rows = SelectedListRows();
    if (rows.empty())
        return false;
    // The ids date from the last fill of the list, while the values were read just now, so each id
    // is checked before it is used as an index.
    const auto inside = [&values](int32_t id) { return id >= 0 && size_t(id) < values.size(); };
    const int32_t firstId = m_pModel->Rows()[size_t(rows.front())].id;
    if (rows.size() == 1) {
        if (!inside(firstId))
            return false;
        MeasValue value = values[size_t(firstId)];
        EditValueDlg dlg(g_strCommon.EditData, 2, this);
        if (!dlg.SetValue(value, cell) || dlg.DoModal() != IDOK)
            return false;
        bool changed = false;
        // An accepted dialog without a change counts as not edited, so nothing is stored and
        // EditSelected skips its refresh.
        if (!dlg.GetValue(value, cell, changed) || !changed)
            return false;
        values[size_t(firstId)] = value;
    } else {
        double hz = DBL_MAX;
        if (!AskSelectionSpeed(inside(firstId) ? values[size_t(firstId)].speed : DBL_MAX, hz))
            return false;
        // With several rows selected only the speed is set; each value keeps its other fields.
        for (int row : rows) {
            const int32_t id = m_pModel->Rows()[size_t(row)].id;
            if (inside(id))
                SetMeasValueSpeed(values[size_t(id)], hz);
        }
    }
    return stat->StoreStaticValues(values, GetProgressWindow(), 0, 100);
}

// Several rows get one common speed, while a single row opens the dialog for the whole record. The
// rows hold speeds in the display unit, so they are converted back to Hz before they are stored.
bool CLBDataList::EditDynamicRecords(CDataCell* cell) {
    CDataCellDynamic* dynamic = cell->AsDynamic();
    const std::vector<int> rows = SelectedListRows();
    if (!dynamic || rows.empty())
        return false;
    const k220::PhysicalUnit speedUnit = g_UserGlobalSettings.Speed;
    if (rows.size() > 1) {
        const DataListRow& first = m_pModel->Rows()[size_t(rows.front())];
        double hz = DBL_MAX;
        // A negative row speed means that the record has none, and DBL_MAX takes its place before
        // the conversion.
        if (!AskSelectionSpeed(DisplaySpeedToHz(first.speed < 0 ? DBL_MAX : first.speed), hz))
            return false;
        for (int row : rows) {
            const int32_t id = m_pModel->Rows()[size_t(row)].id;
            DynRecordHeader hdr{};
            // UpdateDynRecordInfo takes all these fields together, so the stored header is read
            // first and everything but the speed is passed back as it was.
            if (dynamic->ReadRecordInfo(id, hdr))
                dynamic->UpdateDynRecordInfo(id, hz, hdr.DC_A, hdr.DC_B, hdr.Instrument, hdr.Flags);
        }
        return true;
    }
    DataListRow row = m_pModel->Rows()[size_t(rows.front())];
    EditValueDlg dlg(g_strCommon.EditData, 2, this);
    if (!dlg.SetRecordRow(row, cell, speedUnit) || dlg.DoModal() != IDOK)
        return false;
    bool changed = false;
    if (!dlg.GetRecordRow(row, cell, changed) || !changed)
        return false;
    // Opened ahead of the first write, so that the time and the record info are written within its
    // lifetime.
    CDbTransaction transaction(cell->GetDb());
    if (!dynamic->SetDynRecordTimeMs(row.id, row.time))
        return false;
    // Instrument and flags come from the stored header and not from the edited row, so this edit
    // leaves them as they are.
    DynRecordHeader hdr{};
    if (!dynamic->ReadRecordInfo(row.id, hdr))
        return false;
    // A speed of -1, 0 or DBL_MAX is written as DBL_MAX, the mark for no speed; only positive
    // speeds are converted.
    const double hz = row.speed > 0 && row.speed != DBL_MAX ? DisplaySpeedToHz(row.speed) : DBL_MAX;
    return dynamic->UpdateDynRecordInfo(row.id, hz, float(row.dcA), float(row.dcB), hdr.Instrument,
                                        hdr.Flags);
}

bool CLBDataList::EditImageItem(CDataCell* cell) {
    const std::vector<int> rows = SelectedListRows();
    if (rows.size() != 1)
        return false;
    // The stored item is read in full first, because the dialog supplies only the name and the
    // time and the rest of info has to go back unchanged.
    ImageItemInfo info;
    if (!cell->ReadImageItem(m_pModel->Rows()[size_t(rows.front())].id, info))
        return false;
    EditImgDlg dlg(info.name, info.time, g_strCommon.EditData, this);
    if (dlg.DoModal() != IDOK)
        return false;
    info.name = dlg.Name();
    info.time = dlg.Time();
    return cell->UpdateImageItem(info);
}

bool CLBDataList::OpenFileItem(CDataCell* cell) {
    auto* file = dynamic_cast<CDataCellFile*>(cell);
    const std::vector<int> rows = SelectedListRows();
    if (!file || rows.size() != 1)
        return false;
    const DataListRow& row = m_pModel->Rows()[size_t(rows.front())];
    // The stored name comes from outside: only its file name is used, inside our folder.
    const QString name = SafeFileName(m_pModel->RowName(row));
    if (name.isEmpty())
        return false;
    const QString folder = GetTempFolder();
    const QString path = folder + u'/' + name;
    // mkpath also succeeds when the folder already exists. The file must be fully exported before
    // it is opened.
    if (!QDir().mkpath(folder) || !file->ExportFileItem(row.id, path))
        return false;
    OpenWrittenFile(this, path);
    return true;
}

// Runs the edit that fits the cell kind and, if something was changed or opened, refreshes tree,
// graphs and list. An empty selection is reported as handled, while a missing cell or a cancelled
// edit gives false.
bool CLBDataList::EditSelected() {
    std::vector<int> rows;
    CDataCell* cell = PrepareRowCommand(rows);
    if (!cell)
        return false;
    if (rows.empty())
        return true;
    // The first selected row is remembered now, because the refresh below rebuilds what the list
    // shows.
    int c = rows.front();
    bool ok = false;
    {
        WaitCursor wait;
        // An eccentricity cell and a Delvan cell are kept out of the first two branches and go on
        // to the later tests. When no branch fits, ok stays false and nothing is refreshed.
        if (cell->IsStatic() && !cell->IsEccentricity())
            ok = EditStaticValues(cell);
        else if (cell->IsDynamic() && !cell->IsDelvan())
            ok = EditDynamicRecords(cell);
        else if (cell->IsImage())
            ok = EditImageItem(cell);
        else if (cell->GetDataType() == CDataCellFile::kDataType)
            ok = OpenFileItem(cell);
    }
    if (!ok)
        return false;
    c = std::min(c, int(m_pModel->Rows().size()) - 1);
    EvaluateAlarmsIfLimits();
    InvalidateTree();
    // The selected time is taken before the graphs are reloaded and given to the cursor
    // afterwards; it is DBL_MAX unless GetFirstSelectedTime sets it.
    double x = DBL_MAX;
    GetFirstSelectedTime(x);
    ReloadCellGraphs();
    MoveGraphCursor(x);
    Refresh();
    if (m_pOwner)
        m_pOwner->UpdateTabSeverityIcons();
    // An empty list makes c -1 in the clamp above, and the lower bound turns that into row 0.
    SelectListRow(this, std::max(c, 0));
    setFocus();
    return true;
}
