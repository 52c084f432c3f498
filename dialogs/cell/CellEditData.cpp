/*
 * Lists the stored values of the selected cells as rows and edits them in memory. OnInitDialog
 * first builds the controls and, when called again, loads the rows through a worker. The rows
 * vector is the shared state: the model turns it into text by index, the buttons change it and
 * SortAgain reorders it. After a change in the number or order of rows the model must be reset,
 * since it answers with cached counts. Edits are marked in the row and deleted stored rows are set
 * aside in deletedRows, while reference choices go straight into the dialog's members.
 */
#include "dialogs/cell/CellEditData.h"

#include "controls/ListSelection.h"
#include "controls/ZebraList.h"
#include "core/CodeTexts.h"
#include "core/DateTimeText.h"
#include "core/FormatString.h"
#include "core/NumberText.h"
#include "core/NumericUtils.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ProgramTime.h"
#include "core/ValueText.h"
#include "core/gui/ClipboardUtils.h"
#include "core/gui/KeyState.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrUnits.h"
#include "database/DbRecords.h"
#include "database/I_Db.h"
#include "dialogs/EditValueDlg.h"
#include "dialogs/SystemTimeClipboard.h"
#include "dialogs/cell/DataCellDlg.h"
#include "model/cells/CellDisplay.h"
#include "model/cells/DataCell.h"
#include "model/cells/DataCellBranches.h"
#include "model/cells/RefSpec.h"
#include "model/tree/TreePaths.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/GuiThread.h"
#include "platform/ui/MessageBox.h"
#include "settings/UserGlobalSettings.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>

#include <algorithm>
#include <cfloat>

using namespace platform::ui;

namespace {

constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
// Reference and GAP share the corner at 7,131. Reference starts without WS_VISIBLE, and
// SetUpAndLoad decides what is shown there once the cells are known.
constexpr DialogItem kItems515[] = {
    {CellEditData::IDC_LIST, ControlKind::Custom, kShown | WS_BORDER, 7, 7, 392, 119, ""},
    {CellEditData::IDC_DELETE, ControlKind::PushButton, kShown, 349, 131, 50, 14, "Delete"},
    {CellEditData::IDC_EDIT, ControlKind::PushButton, kShown, 295, 131, 50, 14, "Edit"},
    {CellEditData::IDC_NEW, ControlKind::PushButton, kShown, 239, 131, 50, 14, "New"},
    {CellEditData::IDC_ANALYSE, ControlKind::PushButton, kShown, 184, 131, 50, 14, "Analyze"},
    {CellEditData::IDC_REFERENCE, ControlKind::PushButton, WS_CHILD | WS_TABSTOP, 7, 131, 87, 14,
     "Reference"},
    {CellEditData::IDC_GAP, ControlKind::PushButton, kShown, 7, 131, 66, 14, "GAP"},
};
constexpr DialogTemplate kTemplate515{"", WS_CHILD, 406, 152, "MS Shell Dlg", 8, kItems515};

// Column ids.
enum : int { kColNumber, kColTime, kColCell, kColValue, kColSpeed, kColInstrument };

// Holds the one handler for all pages. It is empty until SetRecordAnalysisHandler is called, so
// callers test it before use.
RecordAnalysisHandler& AnalysisHandler() {
    static RecordAnalysisHandler handler;
    return handler;
}

bool CanHaveRefValue(const CDataCell* cell) {
    return cell && cell->IsSingleValue();
}

bool CanHaveRefSpectrum(const CDataCell* cell) {
    return cell && cell->IsSpecType() && cell->GetDataType() != 47;
}

// Cells whose values the editor can change.
bool IsEditableKind(const CDataCell* cell) {
    return cell && (cell->IsStatic() || cell->IsDynamic()) && !cell->IsCenterLine() &&
           !cell->IsPhaseShift() && !cell->IsDelvan();
}

// Sort key of the value column: component 0 for value types 1 to 4, and 0 for other types, which
// therefore sort together.
double MainValue(const MeasValue& v) {
    const int type = GetMeasValueType(v);
    double out = 0;
    if (type >= 1 && type <= 4)
        GetMeasValueComponent(v, 0, out);
    return out;
}

double Component(const MeasValue& v, int code) {
    // Starts at 0 so that a component the call does not fill reads as 0 instead of an undefined
    // number.
    double out = 0;
    GetMeasValueComponent(v, code, out);
    return out;
}

SYSTEMTIME ToSystemTime(uint64_t ticks) {
    SYSTEMTIME st{};
    return FileTimeToSystemTimeValue(ticks, st);
}

} // namespace

// Replaces the previous handler; passing an empty one makes OnAnalyse do nothing.
void SetRecordAnalysisHandler(RecordAnalysisHandler handler) {
    AnalysisHandler() = std::move(handler);
}

// --- Model ---

void StoredValuesModel::Reset() {
    beginResetModel();
    // The counts are copied rather than read live, so the view keeps a consistent size while a
    // worker adds or erases rows. New rows or columns stay unknown to the list until this runs.
    m_count = int(m_page->rows.size());
    m_columns = int(m_page->columns.size());
    endResetModel();
}

int StoredValuesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_count;
}

int StoredValuesModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_columns;
}

QVariant StoredValuesModel::data(const QModelIndex& index, int role) const {
    // While working is set a worker may be changing the rows vector, so the list gets blank texts
    // instead of reading it.
    if (role != Qt::DisplayRole || !index.isValid() || m_page->working)
        return {};
    return m_page->GetDisplayText(index.row(), index.column());
}

QVariant StoredValuesModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns)
        return {};
    if (role == Qt::DisplayRole)
        return m_page->columns[size_t(section)].title;
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

// --- List ---

StoredValuesList::StoredValuesList(CellEditData* page) : m_page(page) {
    SetUpStripedReportView(this, true);
    // The page sorts the rows itself, so the arrow stays hidden until OnColumnClick places it.
    header()->setSortIndicatorShown(false);
}

void StoredValuesList::keyPressEvent(QKeyEvent* event) {
    const bool ctrl = IsCtrlKeyDown();
    if (event->key() == Qt::Key_C && ctrl) {
        // Posted rather than called, so the message box at the end of CopyDateTime opens after
        // this key event has finished.
        PostMsg(HandleOf(m_page), WM_COPY, 0, 0);
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Delete) {
        m_page->OnDelete();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_A && ctrl) {
        m_page->OnSelectAll();
        event->accept();
        return;
    }
    Wnd<QTreeView>::keyPressEvent(event);
}

void StoredValuesList::mouseDoubleClickEvent(QMouseEvent* event) {
    // The view handles the click first, so its selection is up to date before the page reads it
    // and perhaps opens a modal editor.
    Wnd<QTreeView>::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        m_page->OnDoubleClick();
}

// --- Page ---

BEGIN_MESSAGE_MAP(CellEditData, platform::ui::Dialog)
ON_MESSAGE(WM_COPY, OnCopyMsg)
ON_BN_CLICKED(IDC_DELETE, OnDelete)
ON_BN_CLICKED(IDC_EDIT, OnEdit)
ON_BN_CLICKED(IDC_NEW, OnNew)
ON_BN_CLICKED(IDC_ANALYSE, OnAnalyse)
ON_BN_CLICKED(IDC_REFERENCE, OnReference)
ON_BN_CLICKED(IDC_GAP, OnGapReference)
END_MESSAGE_MAP()

CellEditData::CellEditData(const std::vector<CDataCell*>& selected, CDataCellDlg* owner)
    : Dialog(&kTemplate515, nullptr), cells(selected), dialog(owner) {}

CellEditData::~CellEditData() {
    // The list and its model read the rows: they go before the rows do.
    delete list;
    // Deleting a QObject also takes it off its parent's list of children, so the base destructor
    // does not free it a second time.
    delete model;
}

// Cancel on this child page closes the whole data cell dialog, not just the page. Without an owner
// it does nothing.
void CellEditData::OnCancel() {
    if (dialog)
        dialog->EndDialog(IDCANCEL);
}

bool CellEditData::OnInitDialog() {
    Dialog::OnInitDialog();
    // Works in two stages: the first call creates and connects the controls, the second loads the
    // rows, and later calls just set the focus and refresh the buttons. Loading needs the list and
    // model from the first stage.
    if (!captionsSet) {
        deleteButton = qobject_cast<QPushButton*>(GetDlgItem(IDC_DELETE));
        editButton = qobject_cast<QPushButton*>(GetDlgItem(IDC_EDIT));
        newButton = qobject_cast<QPushButton*>(GetDlgItem(IDC_NEW));
        analyseButton = qobject_cast<QPushButton*>(GetDlgItem(IDC_ANALYSE));
        referenceButton = qobject_cast<QPushButton*>(GetDlgItem(IDC_REFERENCE));
        gapButton = qobject_cast<QPushButton*>(GetDlgItem(IDC_GAP));
        list = ReplaceDialogControl(GetDlgItem(IDC_LIST), new StoredValuesList(this));
        model = new StoredValuesModel(this);
        list->setModel(model);
        connect(list->header(), &QHeaderView::sectionClicked, this,
                [this](int index) { OnColumnClick(index); });
        // The selection model comes into being with setModel, so this connection has to follow it
        // and would be lost if the list were given another model.
        connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                [this] { UpdateButtons(); });
        // GAP is left out here: it keeps its template text until UpdateButtons picks a caption for
        // a single selected row.
        deleteButton->setText(g_strCommon.Delete);
        newButton->setText(g_strCommon.New);
        editButton->setText(g_strCommon.Edit);
        analyseButton->setText(g_strCommon.Analyze);
        referenceButton->setText(g_strCommon.SetReference);
        captionsSet = true;
    } else if (!loaded) {
        SetUpAndLoad();
        loaded = true;
    }
    if (list)
        list->setFocus();
    UpdateButtons();
    return true;
}

void CellEditData::BuildColumns() {
    // A column's position depends on the selection, so code must go through its id. One static
    // cell gives number, time, value, speed, instrument, which puts kColValue (3) at position 2;
    // two dynamic cells put kColCell (2) there instead.
    columns.clear();
    if (cells.empty())
        return;
    // A single cell that is null or not static is enough to drop the value column.
    const bool allStatic =
        std::all_of(cells.begin(), cells.end(), [](CDataCell* c) { return c && c->IsStatic(); });
    columns.push_back({kColNumber, QStringLiteral("#")});
    columns.push_back({kColTime, g_strCommon.DateTime});
    if (cells.size() > 1)
        columns.push_back({kColCell, g_strCommon.DataCell});
    if (allStatic)
        columns.push_back({kColValue, g_strCommon.Value});
    columns.push_back({kColSpeed, g_strUnits.Speed});
    columns.push_back({kColInstrument, g_strCommon.Instrument});
}

void CellEditData::SetUpAndLoad() {
    // Painting stays off from here until the model has been reset and the columns sized, so the
    // list is not drawn half built.
    list->setUpdatesEnabled(false);
    BuildColumns();
    rows.clear();
    loadedBlocks.clear();
    loadedValues.clear();
    // Display units are looked up again after each load: the per-cell conversions are emptied, and
    // a speedFactor of 0 tells SpeedText to work out its factor anew.
    conversions.clear();
    speedFactor = 0;
    if (!cells.empty()) {
        // Set around the worker so that the model returns no texts and UpdateButtons leaves the
        // rows alone in the meantime.
        working = true;
        Run(&CellEditData::LoadWorker, this, g_strCommon.LoadingData, nullptr, false);
        working = false;
        // The worker filled rows only; the list learns them now.
        if (sortColumn >= 0 && size_t(sortColumn) < columns.size())
            SortRows(columns[size_t(sortColumn)].id, sortDirection);
    }
    model->Reset();
    SizeColumns();
    SelectRow(0);
    list->setUpdatesEnabled(true);
    list->viewport()->update();

    // Tested first in the conditions below, so front() is not called on an empty list.
    const bool one = cells.size() == 1;
    analyseButton->setVisible(one && cells.front() && cells.front()->IsRecord());
    referenceButton->setVisible(one && (CanHaveRefValue(cells.front()) || CanHaveRefSpectrum(cells.front())));
    // GAP belongs to centre-line cells: one other or null cell in the selection hides it.
    const bool allCenterLine =
        std::all_of(cells.begin(), cells.end(), [](CDataCell* c) { return c && c->IsCenterLine(); });
    if (!allCenterLine)
        gapButton->setVisible(false);
}

void CellEditData::LoadWorker(ProgressJob* job) {
    auto* page = static_cast<CellEditData*>(job->arg);
    const size_t n = page->cells.size();
    for (size_t i = 0; i < n; ++i) {
        CDataCell* cell = page->cells[i];
        // Shows the share of cells already finished, so the third of four cells starts at 100 * 2
        // / 4 = 50. The division holds because SetUpAndLoad starts the worker only with at least
        // one cell.
        page->SetProgress(100.0 * double(i) / double(n));
        page->SetInfoText(cell ? GetTreeItemPath(cell, false) : QString());
        if (cell)
            page->LoadCell(cell);
        // Position 1 is the time column in every layout BuildColumns makes. SetUpAndLoad sorts by
        // these two members after the worker is done.
        page->sortColumn = 1; // "Date/Time", newest first
        page->sortDirection = 1;
    }
}

void CellEditData::LoadCell(CDataCell* cell) {
    // Static, dynamic and recording cells are read in different ways but end as the same kind of
    // row. Another kind of cell, or a failed read, adds no rows and leaves the other cells' rows
    // in place.
    if (cell->IsStatic()) {
        auto* source = dynamic_cast<IReportStaticDataIf*>(cell);
        std::vector<MeasValue> values;
        std::vector<StatBlockHeader> blocks;
        // A failed header read does not stop the rows from being listed. It only means that
        // neither the blocks nor the original values are kept for this cell.
        const bool haveBlocks = ReadBlockHeaders(cell, blocks);
        if (!source || !source->GetStaticValues(values, 0))
            return;
        rows.reserve(rows.size() + values.size());
        // The id of a static row is its position among the stored values, so it starts at 0 for
        // each cell and still leads to the same entry of loadedValues after sorting.
        for (size_t p = 0; p < values.size(); ++p)
            rows.push_back({cell, int32_t(p), 0, values[p].time, values[p]});
        if (haveBlocks) {
            loadedBlocks[cell] = std::move(blocks);
            // Moved last, because the rows above are copied from values, which is left without
            // usable content afterwards.
            loadedValues[cell] = std::move(values);
        }
    } else if (cell->IsDynamic()) {
        auto* dyn = cell->AsDynamic();
        std::unique_ptr<DynRecordIndexEntry[]> entries;
        uint64_t count = 0;
        // Only the index with its headers is read here. The samples of a record are loaded later,
        // in OnReference, when a spectrum becomes the reference.
        if (!dyn || !dyn->GetRecordIndex(entries, count, nullptr, 0, 0))
            return;
        const bool dc = cell->IsTimeType() || cell->IsOrbit();
        for (uint64_t i = 0; i < count; ++i) {
            const DynRecordHeader& hdr = entries[i].Header;
            MeasValue v{};
            InitMeasValue(v);
            v.time = hdr.Time;
            SetMeasValueSpeed(v, hdr.Speed);
            SetMeasValueUnitCode(v, hdr.Instrument);
            // Time and orbit records carry two DC values in their header, shown as main and second
            // value of type 3. Other records get type 1 and no value from the header.
            if (dc) {
                SetMeasValueType(v, 3);
                SetMeasValueMain(v, hdr.DC_A);
                SetMeasValueSecond(v, hdr.DC_B);
            } else {
                SetMeasValueType(v, 1);
            }
            rows.push_back({cell, entries[i].Id, 0, v.time, v});
        }
    } else if (cell->IsRecord()) {
        std::vector<RecordingRec> records;
        if (!cell->GetDb() || !cell->GetDb()->GetRecordList(cell, records))
            return;
        for (const RecordingRec& rec : records) {
            MeasValue v{};
            InitMeasValue(v);
            // Converted to file time, the unit the other branches store, so that rows of different
            // cell kinds can be sorted together by time.
            v.time = SqlTimestampToFileTime(rec.Time);
            SetMeasValueUnitCode(v, rec.Instrument);
            rows.push_back({cell, rec.Id, 0, v.time, v});
        }
    }
}

void CellEditData::SizeColumns() {
    const int n = int(columns.size());
    if (n == 0)
        return;
    QHeaderView* head = list->header();
    int used = 0;
    // Columns before the last get the wider of their texts and header; what remains of the
    // viewport is worked out from their sum.
    for (int c = 0; c + 1 < n; ++c) {
        const int width = std::max(list->ContentWidth(c), head->sectionSizeHint(c));
        list->setColumnWidth(c, width);
        used += width;
    }
    const int last = n - 1;
    const int textFit = list->ContentWidth(last);
    const int headerFit = std::max(head->sectionSizeHint(last), list->viewport()->width() - used);
    // The last column's texts already fill the remaining width or more, so there is nothing to
    // share out.
    if (textFit >= headerFit) {
        list->setColumnWidth(last, textFit);
        return;
    }
    list->setColumnWidth(last, textFit);
    // Spreads the free width over all columns. With a viewport of 800, 500 used, five columns and
    // a last text of 60, headerFit is 300 and share is 240 / 5 = 48; the last column ends at 108
    // and the total at 800. Integer division may leave a few pixels over.
    const int share = (headerFit - textFit) / n;
    for (int c = 0; c < n; ++c)
        list->setColumnWidth(c, list->columnWidth(c) + share);
}

void CellEditData::SelectRow(int row) {
    // Rows outside the range are ignored, so callers can pass the -1 of FindRow or 0 for an empty
    // list.
    if (list && row >= 0 && size_t(row) < rows.size())
        SelectListRow(list, row);
}

std::vector<int> CellEditData::Selected() const {
    std::vector<int> out;
    if (list)
        GetSelectedRows(list, out);
    return out;
}

int CellEditData::FindRow(int32_t id, const CDataCell* cell) const {
    // Gives the row's present position, which changes with each sort. Ids of different cells can
    // be equal, and a null cell accepts the first row with the id whatever its cell.
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].id == id && (!cell || rows[i].cell == cell))
            return int(i);
    return -1;
}

// --- Texts ---

bool CellEditData::IsReferenceRow(const StoredValueRow& row) const {
    // Recognises the reference by cell and time, not by m_statRefId. Flag 7 must be set too,
    // because OnReference leaves the value in place and only clears that flag when the reference
    // is removed.
    return dialog && row.cell && row.cell == dialog->m_statRefCell &&
           CompareFileTimes(row.value.time, dialog->m_statRef.time) == 0 &&
           GetMeasValueFlag7(dialog->m_statRef);
}

const CellEditData::DisplayConversion& CellEditData::ConversionOf(CDataCell* cell) const {
    // Asked for with every value text that is painted, so factor, offset and unit text are worked
    // out once per cell and kept until the next load. The cell must not be null; GetDisplayText
    // checks that.
    auto it = conversions.find(cell);
    if (it != conversions.end())
        return it->second;
    DisplayConversion conv;
    const k220::PhysicalUnit unit = cell->GetUnit();
    const k220::PhysicalUnit display = ResolveDisplayUnit(&unit, cell);
    if (!k220::GetUnitConversion(unit, display, conv.factor, conv.offset)) {
        conv.factor = 1;
        conv.offset = 0;
    }
    conv.unitText = UnitToText(display);
    return conversions.emplace(cell, conv).first->second;
}

QString CellEditData::ValueText(const StoredValueRow& row) const {
    const DisplayConversion& conv = ConversionOf(row.cell);
    const MeasValue& v = row.value;
    // Only amplitudes are converted to the display unit; phases are angles and stay as stored.
    // With factor 1000 and offset 0 a stored 0.005 is formatted as 5.
    auto amp = [&conv](double x) { return FormatValueText(conv.factor * x + conv.offset, 4); };
    auto phase = [](double x) { return FormatValueText(x, 3); };
    // Both components of a centre-line value are amplitudes. This comes before the pair test,
    // which would format the second one as an angle.
    if (row.cell->IsCenterLine())
        return FormatString(u"%s/%s [%s]", amp(Component(v, 0)), amp(Component(v, 1)), conv.unitText);
    const bool range = HasMeasValueRange(v);
    // The combined case goes first, since a value that is both a range and a pair would also
    // satisfy either of the single tests below.
    if (range && IsMeasValuePairType(v))
        return FormatString(u"%s - %s/%s° - %s° [%s]", amp(Component(v, 10)), amp(Component(v, 11)),
                            phase(Component(v, 12)), phase(Component(v, 13)), conv.unitText);
    if (range)
        return FormatString(u"%s - %s [%s]", amp(Component(v, 10)), amp(Component(v, 11)), conv.unitText);
    if (IsMeasValuePairType(v))
        return FormatString(u"%s/%s° [%s]", amp(Component(v, 0)), phase(Component(v, 1)), conv.unitText);
    return FormatString(u"%s [%s]", amp(Component(v, 0)), conv.unitText);
}

QString CellEditData::SpeedText(const MeasValue& value) const {
    // DBL_MAX marks a value without a speed.
    if (value.speed == DBL_MAX)
        return QStringLiteral("-");
    // Worked out on the first speed shown and then reused for all rows. Speeds are stored in Hz,
    // so with a per-minute unit the factor is 60 and 25 Hz reads 1500. If no conversion exists,
    // the number is shown unscaled.
    if (speedFactor == 0) {
        double offset = 0;
        if (!k220::GetUnitConversion(k220::UnitHz, g_UserGlobalSettings.Speed, speedFactor, offset))
            speedFactor = 1;
        speedUnitText = UnitToText(g_UserGlobalSettings.Speed);
    }
    return FormatValueText(value.speed * speedFactor, 4) + QStringLiteral(" [") + speedUnitText +
           QStringLiteral("]");
}

QString CellEditData::GetDisplayText(int row, int column) const {
    // The view asks with the counts of the last Reset, so an index is checked against the vectors
    // as they are now.
    if (row < 0 || size_t(row) >= rows.size() || column < 0 || size_t(column) >= columns.size())
        return {};
    const StoredValueRow& line = rows[size_t(row)];
    switch (columns[size_t(column)].id) {
    case kColNumber: {
        // The number is the place in the current order, not an id: after sorting, the same value
        // can carry another number.
        QString text = FormatIntGrouped(row + 1);
        if (IsReferenceRow(line))
            text += QStringLiteral(" (R)");
        // Flag 5 is the mark that OnGapReference switches, so a row can show both (R) and (GR).
        if (GetMeasValueFlag5(line.value))
            text += QStringLiteral(" (GR)");
        return text;
    }
    case kColTime:
        if (HasMeasValueRange(line.value))
            return FormatFileTimeMs(line.value.time) + QStringLiteral(" - ") +
                   FormatFileTimeMs(line.value.secondTime);
        return FormatFileTimeMs(line.value.time);
    case kColCell:
        return line.cell ? line.cell->GetName() : QString();
    case kColValue:
        return line.cell ? ValueText(line) : QString();
    case kColSpeed:
        return SpeedText(line.value);
    case kColInstrument:
        return GetInstrumentTypeText(GetMeasValueUnitCode(line.value));
    default:
        return {};
    }
}

// --- Sorting ---

void CellEditData::SortRows(int columnId, int direction) {
    // Direction 1 sorts downwards and 2 upwards; other directions and unknown ids leave the order
    // as it is.
    if (columnId < 0 || columnId > 5 || (direction != 1 && direction != 2))
        return;
    const bool down = direction == 1;
    // The number column has no key of its own and sorts by time. Rows with equal times come out in
    // no fixed order, as std::sort is not stable.
    if (columnId == kColNumber || columnId == kColTime) {
        std::sort(rows.begin(), rows.end(), [down](const StoredValueRow& a, const StoredValueRow& b) {
            return down ? a.value.time > b.value.time : a.value.time < b.value.time;
        });
        return;
    }
    // Equal keys go oldest first in both directions.
    auto ordered = [down](const auto& ka, const auto& kb, const StoredValueRow& a, const StoredValueRow& b) {
        if (ka != kb)
            return down ? kb < ka : ka < kb;
        return a.value.time < b.value.time;
    };
    switch (columnId) {
    case kColCell:
        std::sort(rows.begin(), rows.end(), [&](const StoredValueRow& a, const StoredValueRow& b) {
            const QString na = a.cell ? a.cell->GetName() : QString();
            const QString nb = b.cell ? b.cell->GetName() : QString();
            const int c = QString::compare(na, nb, Qt::CaseSensitive);
            // The comparison result is ordered against 0, which gives the same answer as comparing
            // the names. For "A" against "B" c is negative, so A goes first upwards and last
            // downwards.
            return ordered(c, 0, a, b);
        });
        break;
    case kColValue:
        std::sort(rows.begin(), rows.end(), [&](const StoredValueRow& a, const StoredValueRow& b) {
            // Compares the stored numbers, before any conversion to a display unit.
            return ordered(MainValue(a.value), MainValue(b.value), a, b);
        });
        break;
    case kColSpeed:
        std::sort(rows.begin(), rows.end(), [&](const StoredValueRow& a, const StoredValueRow& b) {
            // Rows without a speed count as 0; the raw field would let DBL_MAX rank above every
            // real speed.
            const double sa = HasMeasValueSpeed(a.value) ? a.value.speed : 0;
            const double sb = HasMeasValueSpeed(b.value) ? b.value.speed : 0;
            return ordered(sa, sb, a, b);
        });
        break;
    case kColInstrument:
        std::sort(rows.begin(), rows.end(), [&](const StoredValueRow& a, const StoredValueRow& b) {
            return ordered(GetMeasValueUnitCode(a.value), GetMeasValueUnitCode(b.value), a, b);
        });
        break;
    default:
        break;
    }
}

void CellEditData::OnColumnClick(int index) {
    if (index < 0 || size_t(index) >= columns.size())
        return;
    // The header flips its own indicator on a click before it reports it: the arrow shown
    // before the click is the page's record.
    const bool showsDown = arrowSection == index && arrowDown;
    // A click on a column without a downward arrow sorts downwards, the next click on it upwards
    // and the one after that downwards again. Changing to another column starts downwards.
    sortDirection = showsDown ? 2 : 1;
    arrowSection = index;
    arrowDown = sortDirection == 1;
    QHeaderView* head = list->header();
    // Sets the arrow explicitly from the page's record, overriding the flip the header has already
    // made.
    head->setSortIndicator(index, arrowDown ? Qt::DescendingOrder : Qt::AscendingOrder);
    head->setSortIndicatorShown(true);
    sortColumn = index;
    {
        WaitCursor wait;
        SortRows(columns[size_t(index)].id, sortDirection);
    }
    model->Reset();
}

// Restores the chosen order after rows were edited or added. It changes the vector alone, so the
// caller still has to reset the model and find its row again.
void CellEditData::SortAgain() {
    if (sortColumn < 0 || size_t(sortColumn) >= columns.size())
        return;
    WaitCursor wait;
    SortRows(columns[size_t(sortColumn)].id, sortDirection);
}

// --- Buttons ---

void CellEditData::UpdateButtons() {
    // Before captionsSet the button pointers are not filled in yet, and while working a worker
    // owns the rows.
    if (!captionsSet || working)
        return;
    const std::vector<int> selected = Selected();
    const size_t s = selected.size();
    const StoredValueRow* first =
        s > 0 && size_t(selected.front()) < rows.size() ? &rows[size_t(selected.front())] : nullptr;
    // With several rows selected the first one decides, whereas New depends on the page's cell and
    // needs exactly one.
    editButton->setEnabled(first && IsEditableKind(first->cell));
    const bool one = cells.size() == 1;
    newButton->setEnabled(one && cells.front() && cells.front()->IsStatic() && IsEditableKind(cells.front()));
    deleteButton->setEnabled(s >= 1);
    const bool single = s == 1 && first;
    analyseButton->setEnabled(single);
    referenceButton->setEnabled(single);
    gapButton->setEnabled(single);
    // The captions of Reference and GAP follow the state of the one selected row, so each button
    // offers to set or to remove. Otherwise the last caption stays on the disabled button.
    if (single) {
        referenceButton->setText(IsReferenceRow(*first) ? g_strCommon.RemoveReference
                                                        : g_strCommon.SetReference);
        gapButton->setText(GetMeasValueFlag5(first->value) ? g_strCommon.RemoveGAP : g_strCommon.SetGAP);
    }
}

void CellEditData::OnSelectAll() {
    SelectListRow(list, -1);
    // Takes away the current row as well; NoUpdate keeps the selection that was just made.
    list->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    UpdateButtons();
}

void CellEditData::OnDoubleClick() {
    const std::vector<int> selected = Selected();
    if (selected.size() != 1 || size_t(selected.front()) >= rows.size())
        return;
    const CDataCell* cell = rows[size_t(selected.front())].cell;
    if (cell && (cell->IsStatic() || cell->IsDynamic()) && !cell->IsCenterLine() && !cell->IsDelvan())
        OnEdit();
}

// --- Delete ---

void CellEditData::DeleteWorker(ProgressJob* job) {
    auto* page = static_cast<CellEditData*>(job->arg);
    const std::vector<int>& indexes = page->pendingDelete;
    const int n = int(indexes.size());
    for (int k = 1; k <= n; ++k) {
        // Works from the last selected index to the first, so that erasing a row does not shift
        // those still to come: 2, 5, 7 are erased as 7, 5, 2. This relies on the indexes being in
        // ascending order.
        const int index = indexes[size_t(n - k)];
        page->SetInfoText(FormatString(u"%d/%d", k, n));
        page->SetProgress(double(100 * k / n));
        if (index < 0 || size_t(index) >= page->rows.size())
            continue;
        // Rows with an id of 0 or more were loaded from storage and are remembered as deleted.
        // Rows added by OnNew have negative ids and simply disappear.
        if (page->rows[size_t(index)].id >= 0)
            page->deletedRows.push_back(page->rows[size_t(index)]);
        page->rows.erase(page->rows.begin() + index);
    }
}

void CellEditData::OnDelete() {
    // The worker receives nothing but the page pointer, so the indexes travel in this member.
    pendingDelete = Selected();
    if (pendingDelete.empty())
        return;
    const int first = pendingDelete.front();
    working = true;
    Run(&CellEditData::DeleteWorker, this, QStringLiteral("..."), nullptr, false);
    working = false;
    pendingDelete.clear();
    model->Reset();
    // Selects the row that moved into the first gap, or the last one left. Deleting rows 8 and 9
    // of ten gives min(8, 7) = 7; with no rows left the result is 0, which SelectRow ignores.
    SelectRow(std::max(0, std::min(first, int(rows.size()) - 1)));
    list->setFocus();
    // A model reset does not emit selectionChanged, so when the list has become empty it is this
    // call that disables the buttons.
    UpdateButtons();
}

// --- Edit and New ---

void CellEditData::OnEdit() {
    const std::vector<int> selected = Selected();
    if (selected.empty() || size_t(selected.front()) >= rows.size())
        return;
    // A copy, because the sort further down moves the rows and a reference would then point at
    // another value.
    const StoredValueRow first = rows[size_t(selected.front())];
    EditValueDlg editor(g_strCommon.EditData, 2, this);
    bool confirmed = false;
    // Several rows can share only a new speed. The editor starts from DBL_MAX, that is without a
    // speed, and nothing is written unless the user changed it.
    if (selected.size() >= 2) {
        const k220::PhysicalUnit speedUnit = g_UserGlobalSettings.Speed;
        if (!editor.SetupSpeed(DBL_MAX, speedUnit, true))
            return;
        double speed = DBL_MAX;
        bool changed = false;
        if (editor.DoModal() == IDOK && editor.GetSpeed(speed, changed) && changed) {
            // The speed was entered in the user's unit and rows hold Hz. DBL_MAX is left
            // unconverted, because scaling it would destroy its meaning of no speed.
            if (IsValidNonNegative(speed) && speed != DBL_MAX)
                ConvertUnitValue(speed, speedUnit, k220::UnitHz);
            for (int index : selected) {
                if (size_t(index) >= rows.size())
                    continue;
                rows[size_t(index)].value.speed = speed;
                rows[size_t(index)].modified = 1;
            }
            confirmed = true;
        }
    } else {
        if (!editor.SetupMeasValue(first.value, first.cell))
            return;
        MeasValue edited = first.value;
        bool changed = false;
        if (editor.DoModal() == IDOK && editor.GetMeasValue(edited, first.cell, changed) && changed) {
            rows[size_t(selected.front())].value = edited;
            rows[size_t(selected.front())].modified = 1;
            confirmed = true;
        }
    }
    list->setFocus();
    if (!confirmed)
        return;
    // Sort first, then reset, then select: the edit may have moved the row, the reset drops the
    // selection, and the id finds the row at its new place.
    SortAgain();
    model->Reset();
    SelectRow(FindRow(first.id, nullptr));
    UpdateButtons();
    update();
}

void CellEditData::OnNew() {
    if (cells.empty() || !cells.front())
        return;
    const std::vector<int> selected = Selected();
    StoredValueRow line;
    // A selected row serves as the template for the new one; without a selection the row starts
    // from an initialised value with the present local time.
    if (!selected.empty() && size_t(selected.front()) < rows.size()) {
        line = rows[size_t(selected.front())];
    } else {
        line.cell = cells.front();
        InitMeasValue(line.value);
        line.value.time = GetLocalFileTime();
    }
    // Counting down gives each new row an id of its own, apart from the ids of stored rows, which
    // DeleteWorker recognises by being 0 or more.
    line.id = --nextNewId;
    line.loadedTime = 0;
    // The speed of the template row is not taken over.
    line.value.speed = DBL_MAX;
    SetMeasValueType(line.value, line.cell && line.cell->IsAPS() ? 2 : 1);
    SYSTEMTIME copied{};
    // A time stamp on the clipboard, such as one put there by CopyDateTime, replaces the
    // template's or the present time. It has to be applied before the editor is set up so that the
    // user sees it.
    if (GetSystemTimeFromClipboard(copied))
        SetMeasValueTimeFromSystemTime(line.value, copied);
    EditValueDlg editor(g_strCommon.AddData, 2, this);
    if (!editor.SetupMeasValue(line.value, line.cell))
        return;
    bool changed = false;
    // Unlike in OnEdit, changed is not tested: confirming the proposed values untouched still adds
    // the row.
    if (editor.DoModal() != IDOK || !editor.GetMeasValue(line.value, line.cell, changed)) {
        list->setFocus();
        return;
    }
    line.modified = 1;
    rows.push_back(line);
    SortAgain();
    model->Reset();
    list->setFocus();
    // The new row was appended, but sorting may have placed it anywhere, so it is looked up by id
    // and cell.
    SelectRow(FindRow(line.id, line.cell));
    UpdateButtons();
    update();
}

// --- Reference, gap reference, analysis ---

void CellEditData::OnReference() {
    const std::vector<int> selected = Selected();
    if (selected.size() != 1 || size_t(selected.front()) >= rows.size() || !dialog)
        return;
    const StoredValueRow& line = rows[size_t(selected.front())];
    // Must be read before the lines below overwrite m_statRef, since IsReferenceRow compares
    // against it.
    const bool wasReference = IsReferenceRow(line);
    dialog->m_statRefCell = line.cell;
    dialog->m_statRefId = line.id;
    dialog->m_statRef = line.value;
    dialog->m_statRefModified = line.modified;
    CDataCell* first = cells.empty() ? nullptr : cells.front();
    // The reference spectrum is touched only if the first cell can have one and the dialog
    // supplies the object.
    const bool spectrum = CanHaveRefSpectrum(first) && dialog->m_refSpec;
    if (wasReference) {
        // Removing the reference keeps the value and clears only its flag, while a reference
        // spectrum is marked undefined and loses its lines.
        SetMeasValueFlag7(dialog->m_statRef, false);
        if (spectrum) {
            dialog->m_refSpec->Defined = 0;
            dialog->m_refSpec->lines.RemoveAll();
        }
    } else {
        SetMeasValueFlag7(dialog->m_statRef, true);
        CDataCellDynamic* dyn = spectrum ? first->AsDynamic() : nullptr;
        DynRecordHeader hdr{};
        std::vector<DynSample> samples;
        // For dynamic rows the id is the record's id from the index, so it can be used directly to
        // load the samples. If loading fails, m_refSpec stays as it was.
        if (dyn && dyn->LoadDynRecord(line.id, hdr, samples)) {
            RefSpec& ref = *dialog->m_refSpec;
            ref.Defined = 1;
            ref.StepHz = hdr.DataStep;
            ref.FirstLineHz = hdr.Zoom;
            ref.Time = hdr.Time;
            ref.SpeedHz = hdr.Speed;
            // The old lines go first; otherwise the new samples would be appended to the previous
            // reference.
            ref.lines.RemoveAll();
            for (const DynSample& s : samples)
                ref.lines.Add(new SDS_FLOAT(s.value));
        }
    }
    UpdateButtons();
    // Only the (R) mark moves between rows and neither count nor order changes, so a repaint is
    // enough and the selection survives.
    list->viewport()->update();
}

void CellEditData::OnGapReference() {
    const std::vector<int> selected = Selected();
    if (selected.size() != 1 || size_t(selected.front()) >= rows.size())
        return;
    StoredValueRow& line = rows[size_t(selected.front())];
    const bool wasSet = GetMeasValueFlag5(line.value);
    // Switches this row alone; gap marks on other rows stay. The row counts as modified whether
    // the mark is set or removed.
    SetMeasValueFlag5(line.value, !wasSet);
    line.modified = 1;
    UpdateButtons();
    list->setFocus();
    list->viewport()->update();
    // Setting the mark also hands the value to the dialog, with the cell's own unit and the time
    // in milliseconds. Removing it computes nothing.
    if (!wasSet && line.cell && dialog)
        dialog->ComputeCenterLinePosition(line.value, line.cell->GetUnit(), FileTimeToMs(line.value.time));
}

void CellEditData::OnAnalyse() {
    const std::vector<int> selected = Selected();
    if (selected.size() != 1 || size_t(selected.front()) >= rows.size())
        return;
    const StoredValueRow& line = rows[size_t(selected.front())];
    // Reaches the handler only for a recording whose cell has a database. The id passed on is the
    // one LoadCell took from the recording list.
    if (line.cell && line.cell->GetDb() && line.cell->IsRecord() && AnalysisHandler())
        AnalysisHandler()(line.cell, line.id);
}

// --- Copying a time stamp ---

intptr_t CellEditData::OnCopyMsg(uintptr_t, intptr_t) {
    CopyDateTime();
    return 0;
}

void CellEditData::CopyDateTime() {
    const std::vector<int> selected = Selected();
    if (selected.size() != 1 || size_t(selected.front()) >= rows.size())
        return;
    const SYSTEMTIME st = ToSystemTime(rows[size_t(selected.front())].value.time);
    const QString text = FormatSystemTime(st, false);
    // The time goes to the clipboard as a time value, which OnNew can pick up, and as text. The
    // text is not tried if the first step fails, and the message appears only after both
    // succeeded.
    if (!CopySystemTimeToClipboard(st, true) || !CopyTextToClipboard(text, false))
        return;
    ShowMessageBox(this, FormatString(g_strCommon.msgCopyDateTime, text), g_strCommon.Info,
                   MB_OK | MB_ICONINFORMATION);
}

// The page works on its own copy of the list of cells, but the cells themselves are shared with
// the dialog and must outlive the page. The kind is not needed, as this creator is registered for
// one kind only.
std::unique_ptr<ICellDlgPage> CreateCellEditDataPage(CDataCellDlg& dialog, CellPageKind kind) {
    (void)kind;
    std::vector<CDataCell*> cells;
    dialog.GetCellsCopy(cells);
    return std::make_unique<CellEditData>(cells, &dialog);
}
