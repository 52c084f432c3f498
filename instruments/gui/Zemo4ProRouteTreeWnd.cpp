/*
 * Shows a project's items as a tree and moves measurements both ways between that tree and
 * database cells. Cells dropped from a database tree are added to the route. A store goes the
 * other way: StoreContent gathers the items, Run hands them to a worker as a RouteStoreJob, and
 * RunRouteStoreJob fills fitting cells or creates new ones, then commits.
 * IsRouteItemCompatibleWithCell decides what fits, both for a drop on a cell and for the store.
 * The selection is mirrored into a locked copy for the workers, and the job's messages are shown
 * after Run returns.
 */
#include "instruments/gui/Zemo4ProRouteTreeWnd.h"

#include "analyser/StatusWord.h"
#include "controls/DragFormats.h"
#include "controls/EditInput.h"
#include "controls/GraphStyleSet.h"
#include "controls/RouteResultDlg.h"
#include "core/DateTimeText.h"
#include "core/NumberText.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ValueText.h"
#include "core/gui/FontUtils.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrDb.h"
#include "database/DbTransaction.h"
#include "database/I_Db.h"
#include "instruments/analysers/cells/RouteItemCells.h"
#include "instruments/analysers/copies/CopyFrame.h"
#include "instruments/analysers/mapping/MeasSetupMapping.h"
#include "instruments/analysers/project/ZemoProjects.h"
#include "instruments/analysers/zemo/Zemo4ProInstrument.h"
#include "instruments/framework/Instrument.h"
#include "instruments/framework/RecordsSuppressed.h"
#include "instruments/gui/ProjectList.h"
#include "model/cells/DataCell.h"
#include "model/tree/Branch.h"
#include "model/tree/ITreeWindowSink.h"
#include "platform/ui/MessageBox.h"
#include "settings/UserGlobalSettings.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cfloat>
#include <optional>
#include <set>

using namespace platform::ui;

namespace {

// Cells and definitions number their types separately: a recording is 16 as a cell and 25 as a
// definition, which is the row {25, 16} of kCompatRules.
constexpr int32_t kRecordingCellType = 16;
constexpr int32_t kRecordingDataType = 25;
constexpr int kResultColumn = 200;
constexpr int kResultGap = 10;
constexpr int kChannelChars = 50;
constexpr uint32_t kEnvSignalComponentOffset = 92;

// An item of another class, or null, counts as Root and so is taken neither for a measurement nor
// for a point.
uint32_t NodeKind(const I_TreeItem* item) {
    const auto* zemo = dynamic_cast<const CZemo4RouteItem*>(item);
    return zemo ? zemo->Setup().body.kind : uint32_t(k220::Root);
}

bool IsMeasurement(const I_TreeItem* item) {
    return NodeKind(item) == k220::Measurement;
}

// The transfer that fills an existing cell of the definition's data type; none for the types
// whose cells are only ever made new.
std::optional<CellTransferGroup> CopyGroupOf(int32_t dataType) {
    using G = CellTransferGroup;
    // Each data type in kCompatRules needs a group here. The store counts a fitting cell as filled
    // without looking at the copy's result, so a type with a rule but no group would leave the
    // cell without its data and create no new one.
    switch (dataType) {
    case 1:
    case 12:
    case 15:
    case 17:
    case 53:
        return G::StaticValues;
    case 2:
    case 7:
    case 14:
    case 47:
        return G::TimeRecords;
    case 3:
        return G::Orbit;
    case 4:
    case 13:
    case 29:
    case 49:
    case 54:
        return G::SpectrumRecords;
    case 6:
        return G::Speed;
    case 9:
        return G::OrderAnalysis;
    case 10:
        return G::AmplitudePhase;
    case 11:
        return G::FrequencyResponse;
    case 16:
        return G::CentreLine;
    case 19:
        return G::OctaveSpectrum;
    case 23:
        return G::FaultSourceValues;
    case 24:
        return G::PhaseShift;
    case 25:
        return G::Recordings;
    case 26:
        return G::Temperature;
    case 30:
        return G::ThermalImage;
    case 31:
        return G::Image;
    case 33:
        return G::ComplexSmax;
    default:
        return std::nullopt;
    }
}

// What a data type asks of a cell beyond its type code.
struct CompatRule {
    int32_t dataType;
    int32_t cellType;
    // A second cell type that is accepted as well.
    int32_t otherCellType; // 0 none
    // The units must pass UnitsFit.
    bool units;
    // The input channels must match, unless the caller waives that test.
    bool channels;
};

// A data type without a row fits no cell. The row {4, 7, 50, true, true} lets a definition of type
// 4 fill a cell of type 7 or 50, provided that units and channels fit.
constexpr CompatRule kCompatRules[] = {
    {1, 1, 0, true, true},     {2, 9, 0, true, true},     {3, 12, 0, true, true},    {4, 7, 50, true, true},
    {6, 6, 0, true, false},    {7, 15, 0, true, true},    {9, 13, 0, true, true},    {10, 14, 0, true, true},
    {11, 22, 0, false, false}, {12, 2, 0, true, true},    {13, 8, 0, true, true},    {14, 10, 0, true, true},
    {15, 4, 0, true, false},   {16, 17, 0, true, true},   {19, 30, 0, true, true},   {23, 23, 0, false, true},
    {24, 18, 0, true, true},   {25, 16, 0, false, false}, {26, 24, 0, false, false}, {29, 29, 0, true, true},
    {30, 31, 0, false, false}, {31, 19, 0, false, false}, {47, 44, 0, true, true},   {49, 45, 0, true, true},
    {53, 48, 0, false, true},  {54, 49, 0, false, true},
};

// Codes 0 to 2 pass unchanged; for others the result is false and out is left untouched.
bool MapCellSignalComponent(int32_t code, int32_t& out) {
    if (code < 0 || code > 2)
        return false;
    out = code;
    return true;
}

bool UnitsFit(CDataCell* cell, const k220::MeasDefinition& definition) {
    // UnitNone stands for a missing unit on both sides. The starting value matters because the
    // result of GetSetupUnit is not looked at.
    k220::PhysicalUnit setupUnit = k220::UnitNone;
    k220::GetSetupUnit(definition, setupUnit);
    const k220::PhysicalUnit cellUnit = cell->HasUnit() ? cell->GetUnit() : k220::UnitNone;
    return k220::AreUnitsCompatible(&setupUnit, &cellUnit, false, false);
}

// The low limits are compared exactly, with no tolerance, and a definition without one fits no
// cell.
bool LowBandFits(CDataCell* cell, const k220::MeasDefinition& definition) {
    float low = 0;
    return k220::GetSetupFreqLow(definition, low) && cell->GetFreqMin() == low;
}

// The cell's detection (mapped to the analyser's code) is the definition's; the common code.
std::optional<int32_t> CommonDetectCode(int32_t cellDetectType, const k220::MeasDefinition& definition) {
    int32_t cellCode = 0;
    int32_t setupCode = 0;
    // A failed mapping gives no code, just as two different codes do. Callers must test whether
    // there is a value, not the value itself, since 0 is a valid common code.
    if (!MapCellDetectCode(cellDetectType, cellCode) || !k220::GetSetupDetectCode(definition, setupCode) ||
        cellCode != setupCode)
        return std::nullopt;
    return cellCode;
}

QWidget* WidgetOfWindowHandle(uint64_t handle) {
    WndBase* window = FromHandle(HWnd(uintptr_t(handle)));
    return window ? window->GetWidget() : nullptr;
}

// The dialog is modal, so callers open it only once their items have been added or stored.
void ShowMessages(QWidget* parent, const TransferMessageList& messages) {
    std::vector<RouteResultItem> lines;
    for (const TransferMessage& m : messages)
        lines.push_back(RouteResultItem{m.level, m.text, m.cell});
    CRouteResultDlg dialog(parent, std::move(lines), 0);
    dialog.DoModal();
}

// Relies on the result levels rising with severity: a warning and anything above it counts.
bool HoldsProblems(const TransferMessageList& messages) {
    return std::any_of(messages.begin(), messages.end(),
                       [](const TransferMessage& m) { return m.level >= ROUTE_RESULT_WARNING; });
}

} // namespace

// Builds the text drawn behind a measurement's name: the time, then either one status word or the
// values and the unit. A value v in unit u reads "  ( time v [u] )", an ICP fault "  ( time ICP)".
// Items that are no measurement or have no complete stamp give an empty text, and the row then
// shows the name alone.
QString FormatZemoLastResult(const CZemo4RouteItem& item) {
    const k220::MeasSetup& setup = item.Setup();
    if (setup.body.kind != k220::Measurement)
        return {};
    const k220::StampedRecord& result = setup.body.measurement.stamp;
    // Both low bits must be set: flags of 3 or 7 pass, 1 or 2 alone do not.
    if ((result.flags & 3) != 3)
        return {};
    // Joins the two 32-bit halves of the FILETIME. The high half is widened before the shift,
    // since shifting a 32-bit value by 32 is undefined.
    const uint64_t ticks = (uint64_t(result.time.dwHighDateTime) << 32) | result.time.dwLowDateTime;
    QString text = QStringLiteral("  ( ") + FormatFileTime(ticks) + u' ';
    const uint32_t status = result.tag;
    // The first status that applies wins, so one word appears even if several would fit, and
    // values are printed only when none does.
    if (k220::IsIcpFault(status))
        text += QStringLiteral("ICP");
    else if (k220::IsOverload(status))
        text += QStringLiteral("Overload");
    else if (k220::IsLowSpeed(status))
        text += QStringLiteral("Lospeed");
    else if (k220::IsHighSpeed(status))
        text += QStringLiteral("Hispeed");
    else {
        // DBL_MAX marks a missing value. The second value is looked at only when the first is
        // present.
        if (result.values[0] != DBL_MAX) {
            text += FormatValueText(result.values[0], 5);
            if (result.values[1] != DBL_MAX)
                text += QStringLiteral(", ") + FormatValueText(result.values[1], 5);
            text += u' ';
        }
        k220::PhysicalUnit unit;
        if (k220::GetSetupUnit(setup.body.measurement.params, unit))
            text += u'[' + UnitToText(unit) + QStringLiteral("] ");
    }
    return text + u')';
}

// Lives on the stack of StoreContent while Run works on it. StoreContent fills in the target and
// the items; the worker adds the messages and clears saved on a failure. The pointers are not
// owned.
struct CZemo4ProRouteTreeWnd::RouteStoreJob {
    // May be null: StoreContent tests it before the repaint.
    ITreeWindowSink* treeWnd = nullptr;
    I_DB_TreeItem* target = nullptr;
    std::vector<I_TreeItem*> items;
    TransferMessageList messages;
    // Every commit of the job took, and no lock held elsewhere kept items out.
    bool saved = true;
};

CZemo4ProRouteTreeWnd::CZemo4ProRouteTreeWnd(CInstrumentProject* project, QWidget* parent)
    : CProjectContentWnd(project, parent) {}

CZemo4ProRouteTreeWnd::~CZemo4ProRouteTreeWnd() = default;

// A window without a project counts as a route, the one kind that allows deleting rows and
// dropping cells.
int CZemo4ProRouteTreeWnd::ProjectKind() const {
    return m_project ? m_project->GetProjectType() : PROJECT_ROUTE;
}

CZemo4ProInstrument* CZemo4ProRouteTreeWnd::Instrument() const {
    return m_project ? dynamic_cast<CZemo4ProInstrument*>(m_project->GetInstrument()) : nullptr;
}

int CZemo4ProRouteTreeWnd::OnTreeCreated() {
    // A tree that is created again keeps its first drop registration.
    if (!IsDropTargetRegistered()) {
        RegisterDropTarget(viewport());
        AddDropFormat(QStringLiteral("TreeLB"));
    }
    // The workers read the selection from this copy, never from the view.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { KeepSelectionCopy(); });
    connect(model(), &QAbstractItemModel::rowsRemoved, this, [this] { KeepSelectionCopy(); });
    // A reset clears Qt's selection model without a selectionChanged signal, so without this the
    // copy would keep items of the old rows.
    connect(model(), &QAbstractItemModel::modelReset, this, [this] { KeepSelectionCopy(); });
    return 0;
}

void CZemo4ProRouteTreeWnd::KeepSelectionCopy() {
    std::vector<I_TreeItem*> items;
    // The qualified call reads the view. The plain name would run the override below, which
    // returns the copy that is being replaced.
    CMyTree::GetSelectedItems(items);
    // Locked only after the view has been read, so a worker waits no longer than the move takes.
    std::lock_guard lock(m_selectionLock);
    m_selectionCopy = std::move(items);
}

// Workers may call this, as it never touches the view. The lock covers the list, not the items it
// points to, and an empty selection also returns true.
bool CZemo4ProRouteTreeWnd::GetSelectedItems(std::vector<I_TreeItem*>& items) const {
    std::lock_guard lock(m_selectionLock);
    items = m_selectionCopy;
    return true;
}

void CZemo4ProRouteTreeWnd::DrawRowContent(Dc& dc, const RECT& rect, I_TreeItem* item) {
    auto* zemo = dynamic_cast<CZemo4RouteItem*>(item);
    if (!zemo)
        return;
    const bool measurement = IsMeasurement(zemo);
    const QFont oldFont = dc.SelectFont(measurement ? g_GraphStyleSet.fntTreeDtCell.GetQFont()
                                                    : g_GraphStyleSet.fntTreeBranch.GetQFont());
    QColor colour;
    // Selection comes before data: a selected row is white whether or not it has been measured,
    // and grey is left for unselected rows without data.
    if (IsItemSelected(zemo))
        colour = g_FixedGdiSet.clrWhite;
    else if (zemo->HasMeasuredData())
        colour = ColorFromRef(measurement ? g_GraphStyleSet.clrTreeDtCell : g_GraphStyleSet.clrTreeBranch);
    else
        colour = g_FixedGdiSet.clrGray128;
    const QColor oldColour = dc.SetTextColor(colour);
    const QString name = zemo->GetName();
    dc.TextOut(rect.left, rect.top, name);
    if (measurement)
        if (const QString result = FormatZemoLastResult(*zemo); !result.isEmpty()) {
            // Results line up at x 200 as long as the name ends before it. With the row starting
            // at 40, a name 100 wide ends at 140 and the result goes to 200; a name 180 wide ends
            // at 220 and the result moves to 230.
            const int nameWidth = dc.GetTextExtent(name).width();
            const int x =
                rect.left + nameWidth < kResultColumn ? kResultColumn : rect.left + nameWidth + kResultGap;
            dc.TextOut(x, rect.top, result);
        }
    dc.SetTextColor(oldColour);
    dc.SelectFont(oldFont);
}

int CZemo4ProRouteTreeWnd::GetRowHeight(I_TreeItem* item) {
    const CFont& font =
        item && IsMeasurement(item) ? g_GraphStyleSet.fntTreeDtCell : g_GraphStyleSet.fntTreeBranch;
    // Measured on a device of its own (the window's is only at hand while it paints), once
    // per font: a large route asks for every row.
    const QFont key = font.GetQFont();
    // The cache is keyed by the font itself, so a changed style font is measured afresh and needs
    // no explicit clearing.
    for (const auto& [known, height] : m_rowHeights)
        if (known == key)
            return height;
    QImage device(1, 1, QImage::Format_ARGB32);
    QPainter painter(&device);
    const int height = GetFontTextHeight(painter, font);
    m_rowHeights.emplace_back(key, height);
    return height;
}

// The payload carries this window's handle and not the dragged items. CanDropOnCell, and
// CopyRouteItemIntoCell when it is given no item, read the selection at the time they are called.
void CZemo4ProRouteTreeWnd::BeginDrag() {
    BeginOleDrag(*this, QStringLiteral("Zemo4Tree"), DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK,
                 EncodeWindowPayload(HandleOf(this).value()));
}

// For another kind of project nothing is removed and that kind's code is returned; 0 means that
// the route was handled.
int CZemo4ProRouteTreeWnd::DeleteSelectedRows() {
    if (const int kind = ProjectKind(); kind != PROJECT_ROUTE)
        return kind;
    auto* route = dynamic_cast<CZemo4InstrumentRoute*>(m_project);
    std::vector<I_TreeItem*> selected;
    CMyTree::GetSelectedItems(selected);
    // A selected row below another selected row goes with it.
    for (I_TreeItem* item : selected) {
        if (RowOfItem(item) < 0)
            continue;
        // The rows go first, so the view never holds a row for an item that the route has already
        // removed.
        RemoveItemRows(item);
        if (route)
            route->RemoveItem(dynamic_cast<CZemo4RouteItem*>(item));
    }
    KeepSelectionCopy();
    viewport()->update();
    return 0;
}

void CZemo4ProRouteTreeWnd::ShowContextMenu(uint32_t flags, POINT point) {
    (void)flags, (void)point;
    AskInputChannel();
}

// Asks until the entry is a whole number from 1 to 4 or the prompt is cancelled. The channel is
// stored counting from zero, so an entry of 3 sets 2 on each selected route item.
void CZemo4ProRouteTreeWnd::AskInputChannel() {
    std::vector<I_TreeItem*> selected;
    CMyTree::GetSelectedItems(selected);
    if (selected.empty())
        return;
    QString text = QStringLiteral("1");
    for (;;) {
        if (!PromptForText(this, g_strCommon.Channel, text, kChannelChars))
            return;
        int32_t channel = 0;
        if (ParseIntText(text, channel) && channel >= 1 && channel <= 4) {
            for (I_TreeItem* item : selected)
                if (auto* zemo = dynamic_cast<CZemo4RouteItem*>(item))
                    zemo->SetInputChannel(uint8_t(channel - 1));
            return;
        }
        ShowMessageBox(this, g_strCommon.msgInvalidVal, g_strCommon.Error, MB_OK | MB_ICONERROR);
        text = QStringLiteral("1");
    }
}

// Leads a drag payload back to cells: the window handle in it gives the source's database, and the
// dragged ids are looked up there. An unreadable payload and a source without a database both give
// an empty list, which CanDrop and Drop refuse.
std::vector<CDataCell*> CZemo4ProRouteTreeWnd::DraggedCells(const QByteArray& data) const {
    std::vector<CDataCell*> cells;
    TreeLBPayload payload;
    if (!DecodeTreeLB(data, payload))
        return cells;
    I_Db* db = FindDragSourceDb(WidgetOfWindowHandle(payload.sourceTree));
    if (!db)
        return cells;
    std::vector<I_DB_TreeItem*> items;
    // The kind selects the lookup: 1 is a cell id, anything else a tree item id. Both casts are
    // needed to give the two branches one common type.
    for (const TreeDragItem& dragged : payload.items)
        items.push_back(dragged.kind == 1 ? static_cast<I_DB_TreeItem*>(db->FindCell(dragged.treeId))
                                          : static_cast<I_DB_TreeItem*>(db->FindTreeItem(dragged.treeId)));
    return CollectDistinctCells(items);
}

uint32_t CZemo4ProRouteTreeWnd::CanDrop(const QString& format, const QByteArray& data, uint32_t keyState,
                                        POINT point) {
    (void)keyState, (void)point;
    if (ProjectKind() != PROJECT_ROUTE || format != QLatin1String("TreeLB"))
        return DROPEFFECT_NONE;
    // The window comes forward before the payload is examined, so a drag that is then refused
    // raises it too.
    if (QWidget* frame = window()) {
        frame->raise();
        frame->activateWindow();
    }
    return DraggedCells(data).empty() ? DROPEFFECT_NONE : DROPEFFECT_COPY;
}

bool CZemo4ProRouteTreeWnd::Drop(const QString& format, const QByteArray& data, uint32_t effect,
                                 POINT point) {
    (void)effect, (void)point;
    if (ProjectKind() != PROJECT_ROUTE || format != QLatin1String("TreeLB"))
        return false;
    const std::vector<CDataCell*> cells = DraggedCells(data);
    auto* route = dynamic_cast<CZemo4InstrumentRoute*>(m_project);
    if (cells.empty() || !route)
        return false;
    // Cleared first, so that the count and the report below cover this drop alone.
    route->ClearResults();
    for (CDataCell* cell : cells) {
        I_TreeItem* added = nullptr;
        route->CheckAndAddCell(cell, added, nullptr);
    }
    if (g_UserGlobalSettings.ShowRouteReport && route->CountResultsAtLeast(ROUTE_RESULT_WARNING) > 0) {
        TransferMessageList results;
        route->PrependResultsTo(results);
        ShowMessages(this, results);
    }
    viewport()->repaint();
    return true;
}

// Returns 1 unless the channels contradict each other. A cell without a measuring point, or a
// definition that names no channel, counts as a match; a cell at a point whose channel cannot be
// read does not. A two-channel cell on 0 and 1 fails against a definition with 0 and 2, but passes
// when the definition has no second channel.
int CZemo4ProRouteTreeWnd::MeasChannelsMatchCell(CDataCell* cell, const k220::MeasDefinition& definition) {
    if (!cell || !cell->GetMeasPoint())
        return 1;
    // This is only a test, so messages from the channel lookup are dropped.
    TransferMessageList scratch;
    uint8_t cellFirst = 0;
    if (!GetCellInputChannel(cell, cellFirst, 0, INSTRUMENT_ZEMO4PRO, scratch))
        return 0;
    uint8_t setupFirst = 0;
    if (!k220::GetSetupInputChannel(definition, setupFirst))
        return 1;
    if (!cell->IsTwoChannel())
        return cellFirst == setupFirst ? 1 : 0;
    if (cellFirst != setupFirst)
        return 0;
    uint8_t cellSecond = 0;
    if (!GetCellInputChannel(cell, cellSecond, 1, INSTRUMENT_ZEMO4PRO, scratch))
        return 0;
    uint8_t setupSecond = 0;
    if (!k220::GetSetupSecondInputChannel(definition, setupSecond))
        return 1;
    return cellSecond == setupSecond ? 1 : 0;
}

int CZemo4ProRouteTreeWnd::IsRouteItemCompatibleWithCell(CDataCell* cell, I_TreeItem* item,
                                                         bool checkChannels) const {
    if (!cell || !item)
        return 0;
    // An item that is no measurement fits in one case only: a recording onto a recording cell.
    if (!IsMeasurement(item))
        return dynamic_cast<CZemo4RecordItem*>(item) && cell->GetDataType() == kRecordingCellType ? 1 : 0;
    const k220::MeasDefinition& definition =
        static_cast<CZemo4RouteItem*>(item)->Setup().body.measurement.params;
    const int32_t dataType = definition.DataType();
    const auto rule = std::find_if(std::begin(kCompatRules), std::end(kCompatRules),
                                   [dataType](const CompatRule& r) { return r.dataType == dataType; });
    if (rule == std::end(kCompatRules))
        return 0;
    const int32_t cellType = cell->GetDataType();
    // The test for 0 comes first, so that an unused second type is never compared with the cell's.
    if (cellType != rule->cellType && (rule->otherCellType == 0 || cellType != rule->otherCellType))
        return 0;
    if (rule->units && !UnitsFit(cell, definition))
        return 0;
    if (rule->channels && checkChannels && !MeasChannelsMatchCell(cell, definition))
        return 0;
    // The tests above are enough for most data types. Types 1 and 2 also need the same low band
    // limit, and types 1 and 12 the same detection.
    switch (dataType) {
    case 1:
        return LowBandFits(cell, definition) && CommonDetectCode(cell->GetDetectType(), definition) ? 1 : 0;
    case 2:
        return LowBandFits(cell, definition) ? 1 : 0;
    case 12: {
        const std::optional<int32_t> code = CommonDetectCode(cell->GetEnvDetectType(), definition);
        if (!code)
            return 0;
        // For a common code other than 0 the detection alone decides. For code 0 the signal
        // component must agree too: 2 in the cell fits 2 in the definition, while 3 in the cell is
        // refused by the mapping.
        if (*code != 0)
            return 1;
        int32_t component = 0;
        return MapCellSignalComponent(cell->GetSignalComponent(), component) &&
                       component == definition.Get<int32_t>(kEnvSignalComponentOffset)
                   ? 1
                   : 0;
    }
    default:
        return 1;
    }
}

// Exactly one selected item is required, because CopyRouteItemIntoCell falls back on that same
// single selection. The channels are always checked here.
int CZemo4ProRouteTreeWnd::CanDropOnCell(CDataCell* cell) {
    std::vector<I_TreeItem*> selected;
    CMyTree::GetSelectedItems(selected);
    return selected.size() == 1 && IsRouteItemCompatibleWithCell(cell, selected.front(), true) ? 1 : 0;
}

// Fills one existing cell from the item, or from the single selected one when item is null. That
// fallback reads the view, so a worker must pass its item. The range from and to is the share of
// the progress given to this copy. A measurement is not checked for compatibility here; that is up
// to the caller.
int CZemo4ProRouteTreeWnd::CopyRouteItemIntoCell(ITreeWindowSink* treeWnd, CDataCell* cell, I_InfoWnd* sink,
                                                 double from, double to, I_TreeItem* item) {
    if (!item) {
        std::vector<I_TreeItem*> selected;
        CMyTree::GetSelectedItems(selected);
        if (selected.size() != 1)
            return 0;
        item = selected.front();
    }
    if (!cell || !item)
        return 0;
    // Recordings are transferred by the project that holds them and leave here before the skip
    // setting is touched.
    if (auto* recording = dynamic_cast<CZemo4RecordItem*>(item)) {
        auto* folder = dynamic_cast<CZemo4InstrumentRecord*>(recording->GetProject());
        if (folder && cell->GetDataType() == kRecordingCellType)
            return folder->TransferToCell(treeWnd, cell, sink, from, to);
        return 0;
    }
    if (!IsMeasurement(item))
        return 0;
    auto* measurement = static_cast<CZemo4RouteItem*>(item);
    I_Db* db = cell->GetDb();
    // The database's setting is changed for this copy alone and put back below, so an early return
    // added in between would leave it switched on.
    const bool skipping = db && db->GetSkipExistingRecords();
    if (db)
        db->SetSkipExistingRecords(true);
    const int32_t dataType = measurement->Setup().body.measurement.params.DataType();
    int result = 0;
    // A type without a group, or a recording type while records are suppressed, transfers nothing
    // and gives 0. The alarms are evaluated all the same.
    if (const std::optional<CellTransferGroup> group = CopyGroupOf(dataType);
        group && !(dataType == kRecordingDataType && RecordsSuppressed())) {
        TransferMessageList scratch;
        result = TransferRouteItemData(*group, Instrument(), measurement, cell, scratch, sink, from, to);
    }
    cell->EvaluateAlarms(nullptr, 0, 100);
    if (db)
        db->SetSkipExistingRecords(skipping);
    return result;
}

// Returns false when there is nothing to store or no target, and otherwise whether the work was
// saved.
bool CZemo4ProRouteTreeWnd::StoreContent(ITreeWindowSink* treeWnd, I_DB_TreeItem* target, bool selectedOnly) {
    RouteStoreJob job;
    job.treeWnd = treeWnd;
    job.target = target;
    // The items are read from the view before the worker starts. Without selectedOnly each row is
    // taken, parents and children alike; RunRouteStoreJob sorts out items that lie below others.
    if (selectedOnly)
        CMyTree::GetSelectedItems(job.items);
    else
        for (int row = 0; row < GetRowCount(); ++row)
            job.items.push_back(GetRowItem(row));
    if (job.items.empty() || !target)
        return false;
    // The job is a local variable, so this relies on Run returning only when the worker has
    // finished.
    Run(&CZemo4ProRouteTreeWnd::RouteStoreWorker, this, QString(), &job, false);
    if (treeWnd)
        treeWnd->Repaint();
    // A store that did not reach the file is shown whatever the setting.
    if ((g_UserGlobalSettings.ShowRouteReport || !job.saved) && HoldsProblems(job.messages))
        ShowMessages(this, job.messages);
    return job.saved;
}

void CZemo4ProRouteTreeWnd::RouteStoreWorker(ProgressJob* job) {
    auto* window = static_cast<CZemo4ProRouteTreeWnd*>(job->arg);
    window->RunRouteStoreJob(*static_cast<RouteStoreJob*>(job->userData));
}

// Works in one of two ways. When the target is a measuring point and the items are one route point
// or nothing but measurements, fitting cells are filled first and new ones are created only for
// the rest. In any other case the topmost items are created below the target. Both ways end in the
// same commit and the same error messages.
void CZemo4ProRouteTreeWnd::RunRouteStoreJob(RouteStoreJob& job) {
    I_Db* db = job.target->GetDb();
    if (!db)
        return;
    // A lock held elsewhere is waited for once by the whole job: after the wait ran out, the
    // items left give up at once.
    const SaveWaitBound lockWait(db);
    // The job commits only a transaction it has opened itself; one that is already running is left
    // to whoever began it.
    const bool own = !db->IsInTransaction() && db->BeginTransaction();
    const CCommitWatch copyCommits;
    I_InfoWnd* sink = GetProgressWindow();
    CZemo4ProInstrument* instrument = Instrument();
    // One record for the whole job, handed to each creation, so that a later call sees what
    // earlier ones noted.
    CreatedRouteItems created;
    const auto create = [&](I_TreeItem* item, double from, double to) {
        // Other threads read the tree under its lock while the new items join it.
        auto lock = db->LockTree();
        CreateCellsFromRouteItem(m_project, instrument, job.treeWnd, dynamic_cast<CZemo4RouteItem*>(item),
                                 job.target, created, job.messages, sink, from, to);
    };

    const auto* point = dynamic_cast<const CBranch*>(job.target);
    const bool onePoint = job.items.size() == 1 && NodeKind(job.items.front()) == k220::MeasPoint;
    const bool allMeasurements =
        std::all_of(job.items.begin(), job.items.end(), [](I_TreeItem* item) { return IsMeasurement(item); });
    if (point && point->IsMeasPoint() && (onePoint || allMeasurements)) {
        std::vector<CDataCell*> candidates;
        job.target->CollectCells(candidates);
        std::vector<I_TreeItem*> measurements;
        uint64_t count = 0;
        if (onePoint) {
            I_TreeItem* routePoint = job.items.front();
            count = routePoint->GetChildCount();
            for (uint64_t i = 0; i < count; ++i)
                if (IsMeasurement(routePoint->GetChild(i)))
                    measurements.push_back(routePoint->GetChild(i));
        } else {
            measurements = job.items;
            count = job.items.size();
        }
        // Each step's share of the progress: with 4 measurements a step is 25, and the third runs
        // from 50 to 75. A route point's other children are counted as well, so 4 measurements
        // among 5 children end at 80. The test avoids a division by zero for a point without
        // children.
        const double h = count ? 100.0 / double(count) : 100.0;
        // The setting waives the channel test only from point to point; measurements picked one by
        // one must always match.
        const bool checkChannels = onePoint ? !g_UserGlobalSettings.IgnrChnlPt2Pt : true;
        std::vector<CDataCell*> matched;
        std::vector<I_TreeItem*> unmatched;
        for (I_TreeItem* measurement : measurements) {
            // Measurements not reached yet go into neither list, so no new cells are created for
            // them.
            if (lockWait.RanOut())
                break;
            // The first fitting cell wins, so the outcome depends on the order in which the
            // target's cells were collected.
            const auto found = std::find_if(candidates.begin(), candidates.end(), [&](CDataCell* cell) {
                return IsRouteItemCompatibleWithCell(cell, measurement, checkChannels);
            });
            if (found == candidates.end()) {
                unmatched.push_back(measurement);
                continue;
            }
            CDataCell* cell = *found;
            // A cell takes at most one measurement: of two equal ones, the second needs another
            // cell or becomes a new one. The pointer is read beforehand because erasing
            // invalidates the iterator.
            candidates.erase(found);
            const double k = double(matched.size());
            {
                // Held for one copy at a time, so other threads can reach the tree in between.
                auto lock = db->LockTree();
                CopyRouteItemIntoCell(job.treeWnd, cell, sink, k * h, (k + 1) * h, measurement);
            }
            matched.push_back(cell);
        }
        const double m = double(matched.size());
        // A second pass over the filled cells, with its own progress from 0 to 100. When nothing
        // matched the body does not run, so m is never a zero divisor.
        for (size_t i = 0; i < matched.size(); ++i)
            matched[i]->EvaluateAlarms(sink, 100.0 * double(i) / m, 100.0 * double(i + 1) / m);
        // New cells continue the step count of the copies: with 3 of 4 measurements matched, the
        // remaining one runs from 75 to 100.
        const double c = m;
        for (size_t j = 0; j < unmatched.size(); ++j)
            create(unmatched[j], (c + double(j)) * h, (c + double(j) + 1) * h);
    } else {
        // An item below another one in the list is left to its ancestor's call, or it would be
        // handled twice. For A, its child B and a separate C the roots are A and C, with half of
        // the progress each.
        std::vector<I_TreeItem*> roots;
        for (I_TreeItem* item : job.items)
            if (std::none_of(job.items.begin(), job.items.end(), [item](I_TreeItem* other) {
                    return other != item && item->IsDescendantOf(other);
                }))
                roots.push_back(item);
        const double n = double(roots.size());
        for (size_t i = 0; i < roots.size(); ++i)
            create(roots[i], double(i) * 100.0 / n, double(i + 1) * 100.0 / n);
    }
    QString failure;
    // Without a transaction of its own the job counts as committed here. The commit is also tried
    // after the lock wait has run out, for the items finished by then.
    const bool committed = !own || CommitStoredWork(db, failure);
    if (lockWait.RanOut()) {
        // Once for every item it kept out.
        job.saved = false;
        job.messages.push_back(TransferMessage{
            ROUTE_RESULT_ERROR,
            FormatString(QStringLiteral("%s - '%s'"), QString(g_strDb.DataBusy), db->GetName()), nullptr});
    }
    // One message covers both cases: the text of the job's own failed commit comes first, and that
    // of the copies is used only when the job's commit took. It can follow the lock message above.
    if (copyCommits.Failed() || !committed) {
        job.saved = false;
        job.messages.push_back(
            TransferMessage{ROUTE_RESULT_ERROR,
                            FormatString(QStringLiteral("%s - '%s'"),
                                         committed ? copyCommits.Failure() : failure, db->GetName()),
                            nullptr});
    }
}
