/*
 * Shows one series of values as a table in a dialog and sends it to the CSV or HTML writer. A
 * constructor loads the rows, already converted to the wanted units, from a static data cell or a
 * trend series and records whether that worked; OnInitDialog then builds the list, the unit boxes
 * and the columns. The model keeps only a row count and the titles and asks the dialog for the
 * text of a cell when the view needs it. A change of unit rewrites the loaded rows in place, so
 * the exported documents carry the units on display.
 */
#include "importexport/gui/ExportDataDlg.h"

#include "controls/GraphStyleSet.h"
#include "controls/TrendPoint.h"
#include "core/CodeTexts.h"
#include "core/DateTimeText.h"
#include "core/FileUtils.h"
#include "core/FormatString.h"
#include "core/NumberText.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ProgramFolders.h"
#include "core/ProgramTime.h"
#include "core/ValueText.h"
#include "core/gui/FileDialogs.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrDataReduceDlg.h"
#include "core/texts/StrUnits.h"
#include "database/I_Db.h"
#include "graphs/data/ProviderPolar.h"
#include "model/cells/DataCellBranches.h"
#include "model/cells/UnitConversion.h"
#include "platform/ShellLauncher.h"
#include "settings/UserGlobalSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QStyle>

#include <algorithm>
#include <cfloat>

using namespace platform::ui;

namespace {

constexpr int IDC_EXPORT_LIST = 1455;
constexpr int IDC_EXPORT = 1528;
constexpr int IDC_CLOSE = 1529;
constexpr int IDC_UNIT_LABEL = 1498;
constexpr int IDC_DATA_UNIT = 1463;
constexpr int IDC_SPEED_LABEL = 1531;
constexpr int IDC_SPEED_UNIT = 1530;
constexpr int IDC_OPEN_FOLDER = 1270;

constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kTab = kShown | WS_TABSTOP;

// The list entry only holds the place and size for the ExportDataTable that OnInitDialog puts
// there. For a dialog with loaded data the English texts are replaced by those of the text
// catalogue.
constexpr DialogItem kItems550[] = {
    {IDC_EXPORT_LIST, ControlKind::Custom, kTab | WS_BORDER, 7, 53, 457, 220, ""},
    {IDC_EXPORT, ControlKind::PushButton, kTab, 414, 7, 50, 14, "Export"},
    {IDC_CLOSE, ControlKind::PushButton, kTab, 414, 25, 50, 14, "Close"},
    {IDC_UNIT_LABEL, ControlKind::Static, kShown | SS_LEFT, 7, 7, 65, 8, "Data Unit:"},
    {IDC_DATA_UNIT, ControlKind::ComboBox, kTab | CBS_DROPDOWNLIST | WS_VSCROLL, 7, 18, 58, 30, ""},
    {IDC_SPEED_LABEL, ControlKind::Static, kShown | SS_LEFT, 82, 7, 65, 8, "Speed Unit:"},
    {IDC_SPEED_UNIT, ControlKind::ComboBox, kTab | CBS_DROPDOWNLIST | WS_VSCROLL, 82, 18, 58, 30, ""},
    {IDC_OPEN_FOLDER, ControlKind::CheckBox, kTab | BS_AUTOCHECKBOX, 7, 36, 137, 10,
     "Open folder after export"},
};
constexpr DialogTemplate kTemplate550{"Export", 0, 471, 280, "MS Shell Dlg", 8, kItems550};

// Written as a negation so that NaN counts as none too: every comparison with NaN is false.
// DBL_MAX and positive infinity also give true.
bool IsNone(double x) {
    return !(x < DBL_MAX);
}

// Amplitude-and-phase cells and phase-shift cells carry a phase in their second component.
bool HasPhaseValue(const CDataCell* cell) {
    return cell->IsAPS() || cell->IsPhaseShift();
}

// Factor and offset between two units; 1 and 0 when they do not convert.
void ConversionOrIdentity(const k220::PhysicalUnit& from, const k220::PhysicalUnit& to, double& factor,
                          double& offset) {
    // Both results are set again after a failed call, so the callers never depend on what it left
    // in them.
    if (!k220::GetUnitConversion(from, to, factor, offset)) {
        factor = 1.0;
        offset = 0.0;
    }
}

} // namespace

// ---- the table model ----

int ExportDataModel::rowCount(const QModelIndex& parent) const {
    // A valid parent asks for the children of a cell, and a flat table has none.
    return parent.isValid() ? 0 : m_Rows;
}

int ExportDataModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_Titles.size());
}

QVariant ExportDataModel::data(const QModelIndex& index, int role) const {
    // Only the row is checked here; CellText checks the column again and returns an empty text for
    // a bad one.
    if (!index.isValid() || index.row() >= m_Rows)
        return {};
    if (role == Qt::DisplayRole)
        return m_Dialog.CellText(index.row(), index.column());
    // Even rows are yellow and odd ones white, counted from 0, so the first row is yellow.
    if (role == Qt::BackgroundRole)
        return index.row() % 2 == 0 ? g_FixedGdiSet.clrLightYellow : g_FixedGdiSet.clrWhite;
    return {};
}

QVariant ExportDataModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= m_Titles.size())
        return {};
    if (role == Qt::DisplayRole)
        return m_Titles[section];
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

// Changes one title without a model reset, which would drop the user's selection. RetitleColumns
// reaches it through SetColumnTitle after a change of unit.
bool ExportDataModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                                    int role) {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= m_Titles.size())
        return false;
    m_Titles[section] = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
}

// Both fields must change between the begin and end calls: the view then discards its old row and
// column counts together and does not ask for cells that no longer exist.
void ExportDataModel::Populate(int rows, const QStringList& titles) {
    beginResetModel();
    m_Rows = rows;
    m_Titles = titles;
    endResetModel();
}

// Tells the view that all texts may have changed while rows and columns stayed, as after a
// conversion of units. With 3 rows and 3 titles the range runs from (0,0) to (2,2); an empty table
// has no valid corner cells, hence the test.
void ExportDataModel::Redraw() {
    if (m_Rows > 0 && !m_Titles.isEmpty())
        emit dataChanged(index(0, 0), index(m_Rows - 1, int(m_Titles.size()) - 1), {Qt::DisplayRole});
}

void ExportDataTable::keyPressEvent(QKeyEvent* event) {
    // Only the Control bit is tested, so Ctrl+Shift+A selects everything as well. Other keys go to
    // the base class, which handles the moves through the table.
    if (event->key() == Qt::Key_A && (event->modifiers() & Qt::ControlModifier)) {
        clearSelection();
        selectAll();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

// ---- the dialog ----

ExportDataDlg::ExportDataDlg(QWidget* parent, CDataCell* cell, const k220::PhysicalUnit& unit)
    : Dialog(&kTemplate550, parent) {
    // Without a cell the dialog stays invalid: no rows, no columns and no database.
    if (!cell)
        return;
    m_pDb = cell->GetDb();
    // Both units must be set before the load, which converts every value into them.
    m_SpeedUnit = g_UserGlobalSettings.Speed;
    m_DataUnit = unit;
    m_bValid = LoadFromCell(cell) ? 1 : 0;
}

ExportDataDlg::ExportDataDlg(QWidget* parent, INTrendProvider* series, const k220::PhysicalUnit& unit)
    : Dialog(&kTemplate550, parent) {
    // A series brings no database, so m_pDb stays null and GetAlarmText returns "-" for any level.
    m_SpeedUnit = g_UserGlobalSettings.Speed;
    m_DataUnit = unit;
    m_bValid = LoadFromSeries(series) ? 1 : 0;
}

ExportDataDlg::~ExportDataDlg() = default;

BEGIN_MESSAGE_MAP(ExportDataDlg, Dialog)
ON_BN_CLICKED(IDC_EXPORT, OnExport)
ON_BN_CLICKED(IDC_CLOSE, OnClose)
ON_BN_CLICKED(IDC_OPEN_FOLDER, OnOpenFolderClicked)
ON_CBN_SELCHANGE(IDC_DATA_UNIT, OnDataUnitChanged)
ON_CBN_SELCHANGE(IDC_SPEED_UNIT, OnSpeedUnitChanged)
END_MESSAGE_MAP()

bool ExportDataDlg::LoadFromCell(CDataCell* cell) {
    m_bValid = 0;
    // Both units are targets of the conversions below, so an undefined one ends the load before
    // any row exists.
    if (k220::IsUnitUndefined(m_DataUnit) || k220::IsUnitUndefined(m_SpeedUnit) || !cell)
        return false;
    // Only a static cell can deliver the stored list of values; any other kind of cell leaves the
    // dialog invalid.
    auto* statics = dynamic_cast<CDataCellStatic*>(cell);
    if (!statics)
        return false;
    std::vector<MeasValue> values;
    if (!statics->GetStaticValues(values, 0))
        return false;
    // The pair a and b converts the cell's values, c and d the speeds, which are taken as Hz. A
    // value x becomes x * a + b, so 25 Hz with a factor of 60 and no offset is stored as 1500 rpm.
    double a = 1.0, b = 0.0, c = 1.0, d = 0.0;
    ConversionOrIdentity(cell->GetUnit(), m_DataUnit, a, b);
    ConversionOrIdentity(k220::UnitHz, m_SpeedUnit, c, d);
    const bool hasPhase = HasPhaseValue(cell);
    m_DetectType = cell->HasDetectType() ? cell->GetDetectType() : 0;

    bool speedPresent = false, alarmPresent = false, instrumentPresent = false;
    m_Rows.reserve(values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        const MeasValue& v = values[i];
        ExportDataRow row;
        row.index = int32_t(i);
        row.time = v.time;
        row.value = v.value1 * a + b;
        // DBL_MAX marks the phase as absent, which IsNone later turns into "-".
        row.phase = hasPhase ? v.value2 : DBL_MAX;
        // A speed of DBL_MAX is converted like the others. With a factor of 60 it overflows to
        // infinity, which the range test below and IsNone both treat as no speed.
        row.speed = v.speed * c + d;
        row.alarm = v.severity;
        row.instrument = v.instrType;
        // One row with a usable entry is enough to give all rows the column. Zero counts as a
        // speed, but not as an alarm or an instrument.
        speedPresent = speedPresent || (row.speed >= 0 && row.speed < DBL_MAX);
        alarmPresent = alarmPresent || row.alarm > 0;
        instrumentPresent = instrumentPresent || (row.instrument >= 1 && row.instrument <= 18);
        m_Rows.push_back(row);
    }
    // When the cell's own value is a speed, the value column already shows one, so no separate
    // speed column is added.
    speedPresent = speedPresent && !cell->IsSpeed();

    // The order here is the order on the screen. Titles and widths stay empty until CreateColumns
    // fills them, as they depend on the units and on the size of the list.
    if (m_Columns.empty()) {
        m_Columns.push_back({{}, ColRowNumber, 0, 0});
        m_Columns.push_back({{}, ColDateTime, 0, 0});
        m_Columns.push_back({{}, ColAmplitude, 0, 0});
        if (hasPhase)
            m_Columns.push_back({{}, ColPhase, 0, 0});
        if (speedPresent)
            m_Columns.push_back({{}, ColSpeed, 0, 0});
        if (alarmPresent)
            m_Columns.push_back({{}, ColAlarm, 0, 0});
        if (instrumentPresent)
            m_Columns.push_back({{}, ColInstrument, 0, 0});
    }
    return true;
}

bool ExportDataDlg::LoadFromSeries(INTrendProvider* series) {
    if (!series)
        return false;
    std::vector<NTrendPoint> points;
    if (!series->GetPointData(points, false, nullptr))
        return false;
    k220::PhysicalUnit seriesUnit;
    series->GetUnit(seriesUnit);
    // Starts from the identity and asks the series for its own unit, since the points come in that
    // unit and not in the one the dialog shows.
    double factor = 1.0, offset = 0.0;
    ConversionOrIdentity(seriesUnit, m_DataUnit, factor, offset);
    m_DetectType = 0;
    m_Rows.reserve(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        ExportDataRow row;
        row.index = int32_t(i);
        // The x of a point is a time in milliseconds, while the rows keep FILETIME ticks, as the
        // rows of a cell do.
        row.time = MsToFileTime(points[i].x);
        row.value = points[i].y * factor + offset;
        // A trend point has only a time and a value. The other fields get their "none" marks, and
        // only the three basic columns are made, so the documents leave the rest out as well.
        row.phase = DBL_MAX;
        row.speed = DBL_MAX;
        row.alarm = -1;
        row.instrument = 0;
        m_Rows.push_back(row);
    }
    if (m_Columns.empty()) {
        m_Columns.push_back({{}, ColRowNumber, 0, 0});
        m_Columns.push_back({{}, ColDateTime, 0, 0});
        m_Columns.push_back({{}, ColAmplitude, 0, 0});
    }
    return true;
}

void ExportDataDlg::SetItemText(int id, const QString& text) {
    if (QWidget* item = GetDlgItem(id))
        SetWindowTextOf(item, text);
}

bool ExportDataDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    m_pDataUnitCombo = qobject_cast<QComboBox*>(GetDlgItem(IDC_DATA_UNIT));
    m_pSpeedUnitCombo = qobject_cast<QComboBox*>(GetDlgItem(IDC_SPEED_UNIT));
    m_pOpenFolder = qobject_cast<QCheckBox*>(GetDlgItem(IDC_OPEN_FOLDER));
    // The list is built only once; a further call keeps the table and its model.
    if (!m_pList) {
        m_pList = ReplaceDialogControl(GetDlgItem(IDC_EXPORT_LIST), new ExportDataTable);
        if (m_pList) {
            // The list is the model's parent, so Qt deletes the model together with it. The model
            // also holds a reference to this dialog, which must outlive it.
            m_pModel = new ExportDataModel(*this, m_pList);
            m_pList->setModel(m_pModel);
            m_pList->setSelectionMode(QAbstractItemView::ExtendedSelection);
            // GetSelectedRows depends on this: selectedRows returns only rows that are selected
            // across all columns.
            m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
            m_pList->setEditTriggers(QAbstractItemView::NoEditTriggers);
            m_pList->setWordWrap(false);
            m_pList->setCornerButtonEnabled(false);
            m_pList->verticalHeader()->hide();
            // Rows of one height, so that only the shown rows are ever asked for.
            m_pList->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
            m_pList->verticalHeader()->setDefaultSectionSize(m_pList->fontMetrics().height() + 4);
            m_pList->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            m_pList->horizontalHeader()->setHighlightSections(false);
        }
    }
    // An invalid dialog still opens, but with the template's texts, empty unit boxes and an empty
    // table.
    if (!m_bValid)
        return true;

    SetWindowText(g_strCommon.Export);
    SetItemText(IDC_EXPORT, g_strCommon.Export);
    SetItemText(IDC_CLOSE, g_strCommon.Close);
    SetItemText(IDC_UNIT_LABEL, g_strCommon.Unit + QLatin1Char(':'));
    SetItemText(IDC_SPEED_LABEL, g_strUnits.Speed + QLatin1Char(':'));
    SetItemText(IDC_OPEN_FOLDER, g_strCommon.OpenDirAfExp);

    FillDataUnitCombo();
    // The speed unit can only change the speed column, so without that column its label and box
    // are hidden and the box is never filled.
    if (HasColumn(ColSpeed)) {
        FillSpeedUnitCombo();
    } else {
        if (QWidget* label = GetDlgItem(IDC_SPEED_LABEL))
            label->hide();
        if (m_pSpeedUnitCombo)
            m_pSpeedUnitCombo->hide();
    }
    if (m_pOpenFolder)
        m_pOpenFolder->setChecked(m_bOpenFolder != 0);
    if (!m_bTableReady && m_pList) {
        m_pList->setShowGrid(true);
        CreateColumns();
    }
    // Set only after the columns exist, because RetitleColumns does nothing until then.
    m_bTableReady = 1;
    return true;
}

namespace {

// Fills the combo box with the units' texts, the index as item data, and selects the last
// choice equal to `current` (the first when none is, when asked).
void FillUnitCombo(QComboBox* combo, const std::vector<k220::PhysicalUnit>& units,
                   const k220::PhysicalUnit& current, bool firstWhenNone) {
    if (!combo)
        return;
    combo->clear();
    // An index of -1 leaves the box without a choice.
    int selected = firstWhenNone && !units.empty() ? 0 : -1;
    for (size_t i = 0; i < units.size(); ++i) {
        // The item data is the position in the unit list. The change handlers read it back to find
        // the unit, so the list must not be reordered while the box is filled.
        combo->insertItem(int(i), UnitToText(units[i]), int(i));
        if (k220::UnitsEqual(units[i], current))
            selected = int(i);
    }
    combo->setCurrentIndex(selected);
}

} // namespace

void ExportDataDlg::FillDataUnitCombo() {
    m_DataUnits.clear();
    FillStandardUnitsOfQuantity(k220::GetUnitQuantity(m_DataUnit), m_DataUnits);
    // A quantity without standard units still offers the current unit, so the box is never empty.
    if (m_DataUnits.empty())
        m_DataUnits.push_back(m_DataUnit);
    FillUnitCombo(m_pDataUnitCombo, m_DataUnits, m_DataUnit, true);
}

void ExportDataDlg::FillSpeedUnitCombo() {
    // The rotation-frequency units.
    m_SpeedUnits = {k220::UnitHz, k220::UnitRpm, k220::PhysicalUnit{36, 15, 4, {}, 0}, k220::UnitCpm,
                    k220::UnitCps};
    // A speed unit outside this list leaves the box without a choice, while the rows keep their
    // unit until the user picks one.
    FillUnitCombo(m_pSpeedUnitCombo, m_SpeedUnits, m_SpeedUnit, false);
}

// Asks the list of columns fixed by the load, so that the table and the documents agree on the
// optional ones.
bool ExportDataDlg::HasColumn(int32_t kind) const {
    return std::any_of(m_Columns.begin(), m_Columns.end(),
                       [kind](const ExportDataColumn& c) { return c.kind == kind; });
}

QString ExportDataDlg::DetectionSuffix() const {
    // Types 1 to 9 have a text. Type 0, which the loads set when there is no detection, adds
    // nothing, and the title then ends with the unit.
    if (m_DetectType >= 1 && m_DetectType <= 9)
        return QLatin1Char(' ') + GetDetectionText(m_DetectType);
    return {};
}

QString ExportDataDlg::AmplitudeTitle() const {
    return g_strCommon.Amplitude + QLatin1Char('[') + UnitToText(m_DataUnit) + DetectionSuffix() +
           QLatin1Char(']');
}

QString ExportDataDlg::SpeedTitle() const {
    return g_strUnits.Speed + QLatin1Char('[') + UnitToText(m_SpeedUnit) + QLatin1Char(']');
}

QString ExportDataDlg::PhaseTitle() const {
    return g_strCommon.Phase + QLatin1Char('[') + UnitToText(k220::UnitDegree) + QLatin1Char(']');
}

void ExportDataDlg::CreateColumns() {
    // The width to share out: that of the list less the vertical scroll bar and a small margin.
    double w = m_pList->width() - m_pList->style()->pixelMetric(QStyle::PM_ScrollBarExtent) - 4;
    const size_t n = m_Columns.size();
    QStringList titles;
    for (size_t i = 0; i < n; ++i) {
        ExportDataColumn& column = m_Columns[i];
        // Each column gets an equal part of what the columns before it left over. With 650 pixels
        // and three columns, the row number takes 50, the time 600 / 2 = 300 and the amplitude the
        // last 300. A column widened to its minimum of 130 leaves less for those after it.
        const double share = w / double(n - i);
        switch (column.kind) {
        case ColRowNumber:
            column.title = QStringLiteral("#");
            column.width = 50;
            break;
        case ColDateTime:
            column.title = g_strCommon.DateTime;
            column.width = std::max(130.0, share);
            break;
        case ColAmplitude:
            column.title = AmplitudeTitle();
            column.width = std::max(130.0, share);
            break;
        case ColPhase:
            column.title = PhaseTitle();
            column.width = share;
            break;
        case ColSpeed:
            column.title = SpeedTitle();
            column.width = share;
            break;
        case ColAlarm:
            column.title = g_strCommon.Alarm;
            column.width = share;
            break;
        case ColInstrument:
            column.title = g_strCommon.Instrument;
            column.width = share;
            break;
        default:
            column.title = g_strCommon.Undefined;
            column.width = share;
            break;
        }
        column.format = 0;
        titles.append(column.title);
        w -= column.width;
    }
    // The model must have its columns before the widths are set, because the header ignores a
    // width for a column it does not know.
    m_pModel->Populate(int(m_Rows.size()), titles);
    for (size_t i = 0; i < n; ++i)
        m_pList->setColumnWidth(int(i), int(m_Columns[i].width));
}

void ExportDataDlg::SetColumnTitle(int column, const QString& title) {
    if (m_pModel)
        m_pModel->setHeaderData(column, Qt::Horizontal, title, Qt::DisplayRole);
}

void ExportDataDlg::RetitleColumns() {
    if (!m_bTableReady)
        return;
    // Columns are found by kind, as the optional ones shift the positions: the speed is at index 3
    // without a phase column and at 4 with one. The phase title is left alone because its unit is
    // always degrees.
    for (size_t i = 0; i < m_Columns.size(); ++i) {
        if (m_Columns[i].kind == ColAmplitude)
            SetColumnTitle(int(i), AmplitudeTitle());
        else if (m_Columns[i].kind == ColSpeed)
            SetColumnTitle(int(i), SpeedTitle());
    }
}

QString ExportDataDlg::NumberText(double x) const {
    return FormatValueText(x, g_UserGlobalSettings.ValPrec);
}

QString ExportDataDlg::CellText(int row, int column) const {
    // The model passes its indices on without a column check, so both limits are tested before the
    // vectors are read.
    if (row < 0 || size_t(row) >= m_Rows.size() || column < 0 || size_t(column) >= m_Columns.size())
        return {};
    const ExportDataRow& r = m_Rows[size_t(row)];
    switch (m_Columns[size_t(column)].kind) {
    case ColRowNumber:
        // The stored position starts at 0 and the shown number at 1.
        return FormatIntGrouped(r.index + 1);
    case ColDateTime:
        return FormatFileTimeMs(r.time);
    case ColAmplitude:
        return NumberText(r.value);
    case ColPhase:
        return IsNone(r.phase) ? QStringLiteral("-") : NumberText(r.phase);
    case ColSpeed:
        return IsNone(r.speed) ? QStringLiteral("-") : NumberText(r.speed);
    case ColAlarm:
        return GetAlarmText(r.alarm);
    case ColInstrument:
        return GetInstrumentTypeText(r.instrument);
    default:
        return {};
    }
}

QString ExportDataDlg::GetAlarmText(int32_t alarm) const {
    if (m_pDb && alarm > 0) {
        QString name;
        // The text is cleared after a failed lookup, so an unknown level gives an empty name,
        // unlike the "-" of a row without an alarm.
        if (!m_pDb->GetSeverityName(alarm, name))
            name.clear();
        return name;
    }
    return QStringLiteral("-");
}

void ExportDataDlg::GetSelectedRows(std::vector<int32_t>& rows) const {
    rows.clear();
    if (!m_pList || !m_pList->selectionModel())
        return;
    for (const QModelIndex& index : m_pList->selectionModel()->selectedRows())
        rows.push_back(index.row());
    // The selection can come in the order of the user's clicks. Sorted, a click on row 7 and then
    // on row 2 is still written as 2, 7, in the order of the source.
    std::sort(rows.begin(), rows.end());
}

void ExportDataDlg::OnDataUnitChanged() {
    if (!m_pDataUnitCombo)
        return;
    // A box without a choice has no item data; -1 then ends the handler below.
    const int i = m_pDataUnitCombo->currentData().isValid() ? m_pDataUnitCombo->currentData().toInt() : -1;
    if (i < 0 || size_t(i) >= m_DataUnits.size())
        return;
    const k220::PhysicalUnit& choice = m_DataUnits[size_t(i)];
    double factor = 1.0, offset = 0.0;
    // The conversion runs from the current unit to the chosen one and overwrites the rows. The
    // values and m_DataUnit must change together, as the next choice starts from both: 2 m becomes
    // 2000 with mm, and going back needs mm as the start. Without a conversion both stay as they
    // are.
    if (!k220::UnitsEqual(choice, m_DataUnit) &&
        k220::GetUnitConversion(m_DataUnit, choice, factor, offset)) {
        for (ExportDataRow& row : m_Rows)
            row.value = row.value * factor + offset;
        m_DataUnit = choice;
    }
    RetitleColumns();
    // The rows changed behind the model's back, so the view has to be told to fetch the texts
    // again.
    if (m_pModel)
        m_pModel->Redraw();
}

void ExportDataDlg::OnSpeedUnitChanged() {
    if (!m_pSpeedUnitCombo)
        return;
    const int i = m_pSpeedUnitCombo->currentData().isValid() ? m_pSpeedUnitCombo->currentData().toInt() : -1;
    if (i < 0 || size_t(i) >= m_SpeedUnits.size())
        return;
    const k220::PhysicalUnit& choice = m_SpeedUnits[size_t(i)];
    double factor = 1.0, offset = 0.0;
    if (!k220::UnitsEqual(choice, m_SpeedUnit) &&
        k220::GetUnitConversion(m_SpeedUnit, choice, factor, offset)) {
        for (ExportDataRow& row : m_Rows) {
            // Missing speeds must keep their mark: a factor of 1/60 would turn DBL_MAX into a
            // finite number that shows up as a real speed.
            if (row.speed > 0 && row.speed < DBL_MAX)
                row.speed = row.speed * factor + offset;
        }
        m_SpeedUnit = choice;
    }
    RetitleColumns();
    if (m_pModel)
        m_pModel->Redraw();
}

void ExportDataDlg::OnOpenFolderClicked() {
    // Without the check box the choice counts as off. ExportToPath reads this field and not the
    // box.
    m_bOpenFolder = m_pOpenFolder && m_pOpenFolder->isChecked() ? 1 : 0;
}

void ExportDataDlg::OnClose() {
    // Ends with IDOK whether or not a file was written.
    EndDialog(IDOK);
}

void ExportDataDlg::OnExport() {
    const QString name = g_strCommon.Export;
    QString folder;
    // The data folder is suggested when no documents folder can be found.
    if (!GetMyDocumentsFolder(folder) || folder.isEmpty())
        folder = GetDataFolder();
    // The file name is appended directly, so without the slash it would run into the name of the
    // last folder.
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    QString path;
    // A file dialog that yields no path ends the export quietly, without the error message below.
    if (!ShowSaveFileDialogForType(this, folder + name, QStringLiteral("csv"),
                                   QStringLiteral("CSV (*.csv)|*.csv|HTML5 (*.html)|*.html||"), path))
        return;
    // A refused name or a failed write leaves no file: the user is told which one is missing.
    if (!ExportToPath(path))
        ShowMessageBox(this, FormatString(g_strDataReduceDlg.Test_CannotWriteFileFmt, path),
                       g_strCommon.Error, MB_OK | MB_ICONERROR);
}

bool ExportDataDlg::ExportToPath(const QString& path) {
    QString drive, folderPart, title, extension;
    if (!SplitPath(path, drive, folderPart, title, extension))
        return false;
    const QString folder = drive + folderPart;
    // A missing folder is not created; the export fails before a writer starts.
    if (!PathExists(folder))
        return false;
    bool written = false;
    // The comparison is case-sensitive: a name ending in ".CSV" matches neither branch, nothing is
    // written and OnExport shows its message.
    if (extension == QLatin1String(".csv"))
        written = WriteCsv(path);
    else if (extension == QLatin1String(".html"))
        written = WriteHtml(path);
    // The folder opens only after a successful write, so a failure brings up the message alone.
    if (written && m_bOpenFolder && PathExists(folder))
        platform::ShellOpen(folder);
    return written;
}
