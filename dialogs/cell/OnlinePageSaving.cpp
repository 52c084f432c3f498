// The "Saving" group of the online page: the cells' saving regulators merged into one value
// per row, and the interval texts the group and its checks share.
#include "dialogs/cell/OnlinePage.h"

#include "controls/PropertyGridCtrl.h"

#include "core/CodeTexts.h"
#include "core/FormatString.h"
#include "core/NumberText.h"
#include "core/PhysicalUnitUtils.h"
#include "core/StringUtils.h"
#include "core/ValueText.h"
#include "core/texts/StrCellDlg.h"
#include "core/texts/StrCommon.h"
#include "database/I_Db.h"
#include "model/cells/CellXml.h"
#include "model/cells/DataCell.h"
#include "model/cells/RegulatorSettings.h"
#include "model/cells/XmlRegulator.h"
#include "settings/UserGlobalSettings.h"

#include <QMutexLocker>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace {

// Upper end of the interval range and also the stored form of "no limit". FormatIntervalText shows
// it with the same text as 0, so the text alone does not tell the two apart.
constexpr int32_t kNoLimitSec = std::numeric_limits<int32_t>::max();
// The page's property holding the machine threshold it last showed or was told.
constexpr const char* kLastThresholdProperty = "onlineLastThreshold";

// The machine-threshold states of AddMachineThresholdRow.
constexpr int32_t kThresholdNone = 0;
// The only state in which AddMachineThresholdRow uses its threshold argument; otherwise the row
// shows the undefined choice.
constexpr int32_t kThresholdOwn = 1;
// The only state in which the holder's id is used; it leads to a plain text row instead of a
// threshold choice.
constexpr int32_t kThresholdOther = 2;

// Shown for mixed values and also compared against by ParseIntervalText, so the option lists and
// the parser have to take the text from here.
QString VariousText() {
    return QStringLiteral("< ") + g_strCommon.Various + QStringLiteral(" >");
}

// The first item of a regulator list, read under the list's lock.
bool FirstItem(const XML_ItemVect<SDS_DOUBLE>& list, double& value) {
    // The count, the null check and the read share one lock, so the item found is still the item
    // read.
    QMutexLocker lock(&list.GetLock());
    // An empty list and a null first item both count as "no value", and the caller's variable
    // stays as it was.
    if (list.GetCount() < 1 || !list.GetAt(0))
        return false;
    value = list.GetAt(0)->dVal;
    return true;
}

// Integers of the regulator the group merges, in the order of its table.
struct RegulatorInts {
    int32_t allReadings = 0;
    int32_t intervalOnly = 0;
    int32_t saveIntervalSec = 21600;
    int32_t saveMinIntervalSec = 0;
    int32_t loglvl = 0;
    int32_t logSummaryIntervalSec = 3600;
    int32_t specHipass = 1;

    // Read and Merge have to cover the same fields: one missing in Merge would show the first
    // cell's value as if all cells agreed.
    void Read(const XmlRegulator& r) {
        allReadings = r.allReadings;
        intervalOnly = r.intervalOnly;
        saveIntervalSec = r.saveIntervalSec;
        saveMinIntervalSec = r.saveMinIntervalSec;
        loglvl = r.loglvl;
        logSummaryIntervalSec = r.logSummaryIntervalSec;
        specHipass = r.specHipass;
    }
    // Every value that differs from the other's becomes the mixed marker for good.
    void Merge(const RegulatorInts& o) {
        // The marker sticks without an extra flag, because an ordinary value differs from it as
        // well. With 3600, 7200, 3600 the second cell sets the marker and the third leaves it in
        // place.
        auto merge = [](int32_t& merged, int32_t value) {
            if (merged != value)
                merged = kOnlineMixedInt;
        };
        merge(allReadings, o.allReadings);
        merge(intervalOnly, o.intervalOnly);
        merge(saveIntervalSec, o.saveIntervalSec);
        merge(saveMinIntervalSec, o.saveMinIntervalSec);
        merge(loglvl, o.loglvl);
        merge(logSummaryIntervalSec, o.logSummaryIntervalSec);
        merge(specHipass, o.specHipass);
    }
};

// Values of two cells that are the same setting in two units differ by the conversion's
// rounding only.
bool SameValue(double a, double b) {
    // The exact test comes first because it settles two zeros and two equal infinities, whose
    // difference would be NaN. The tolerance is relative: around 1000 a gap of up to 1e-6 passes,
    // while 0 against a tiny nonzero value still counts as different.
    return a == b || std::fabs(a - b) <= 1e-9 * std::max(std::fabs(a), std::fabs(b));
}

// The mixed choice is listed only when the cells disagree, so that the row's value then has an
// entry to match.
std::vector<TextDataOption> NoYesOptions(bool mixed) {
    std::vector<TextDataOption> options{{g_strCommon.No, 0}, {g_strCommon.Yes, 1}};
    if (mixed)
        options.push_back({VariousText(), kOnlineMixedInt});
    return options;
}

QStringList TextOptions(std::initializer_list<const char*> texts) {
    QStringList options;
    for (const char* text : texts)
        options.push_back(QString::fromLatin1(text));
    return options;
}

// Rows 44 to 46: made with the merged list, or given it when they exist.
void AddListRow(CPropertyGridCtrl* grid, int32_t id, const UnitValueList& values) {
    // An existing row is refilled in place, which is how a unit change reaches the lists. The two
    // row classes have separate SetValues methods, so the item's actual type decides which one is
    // called.
    if (IPropertyItem* item = grid->FindItemById(id)) {
        if (auto* rel = dynamic_cast<CRelUnitValuesProperty*>(item))
            rel->SetValues(values);
        else if (auto* abs = dynamic_cast<CUnitValuesProperty*>(item))
            abs->SetValues(values);
        return;
    }
    constexpr double kMax = 10000000.0;
    if (id == OnlineRowRelChange) {
        grid->AddItemWithId(
            new CRelUnitValuesProperty(grid, g_strCellDlg.Online_Saving_Rel, values, 0.0, kMax), id, 1,
            g_strCellDlg.Online_Saving_Rel_ToolTip);
        return;
    }
    // Any id other than the relative and absolute rows gets the interest threshold texts, so
    // callers must pass one of the three list row ids.
    const bool abs = id == OnlineRowAbsChange;
    grid->AddItemWithId(
        new CUnitValuesProperty(
            grid, abs ? g_strCellDlg.Online_Saving_Abs : g_strCellDlg.Online_Saving_InterestThld, values, 0.0,
            kMax),
        id, 1,
        abs ? g_strCellDlg.Online_Saving_Abs_ToolTip : g_strCellDlg.Online_Saving_InterestThld_ToolTip);
}

// The machine threshold of a single cell: its own, another cell's, or none.
void BuildMachineThresholdRow(CellOnline2& page, CDataCell& cell, const k220::PhysicalUnit* imposed) {
    // An imposed unit that is undefined cannot label the row, so the cell's view unit takes its
    // place.
    const k220::PhysicalUnit rowUnit =
        imposed && !k220::IsUnitUndefined(*imposed) ? *imposed : cell.GetViewUnit(true);
    CDataCell* holder = cell.FindMachineRunCell();
    int32_t state = kThresholdNone;
    double threshold = -std::numeric_limits<double>::infinity();
    if (holder == &cell) {
        bool valid = false;
        double value = 0;
        // Failing to read the threshold adds no row at all. A successful read without a valid
        // value keeps kThresholdNone, and the row appears with the undefined choice.
        if (!cell.GetMachineRunThreshold(valid, value))
            return;
        if (valid) {
            // The threshold is held in the cell's own unit, whereas the row is labelled with
            // rowUnit, so the number has to move to that unit first.
            ConvertUnitValue(value, cell.GetUnit(), rowUnit);
            threshold = value;
            state = kThresholdOwn;
        }
    } else if (holder) {
        state = kThresholdOther;
    }
    page.AddMachineThresholdRow(state, threshold, holder ? holder->GetId() : 0, rowUnit);
}

} // namespace

// --- Interval texts ---

QString FormatIntervalText(int32_t seconds, bool forceMinutes) {
    // These special values are handled before the division below, because none of them is a
    // duration to be split into hours and minutes.
    if (seconds == 0 || seconds == kNoLimitSec)
        return g_strCommon.NoneM;
    if (seconds == kOnlineMixedInt)
        return VariousText();
    const int32_t h = seconds / 3600;
    const int32_t m = seconds % 3600 / 60;
    const int32_t r = seconds % 60;
    // The shortest form that loses nothing is chosen: 5405 gives "1:30:05", 5400 gives "1:30" and
    // 7200 gives "2". With forceMinutes, 7200 becomes "2:00".
    if (r > 0)
        return QString::asprintf("%d:%02d:%02d", h, m, r);
    if (m > 0 || forceMinutes)
        return QString::asprintf("%d:%02d", h, m);
    return QString::asprintf("%d", h);
}

// Reads back what FormatIntervalText writes. The first piece is always hours and missing pieces
// count as zero, so "2" and "2:00" both give 7200 and "0:01" gives 60. On failure the caller's
// seconds stay untouched.
bool ParseIntervalText(const QString& text, int32_t& seconds, bool noneIsZero) {
    if (text == VariousText()) {
        seconds = kOnlineMixedInt;
        return true;
    }
    if (text == g_strCommon.NoneM) {
        // The same text stands for 0 and for kNoLimitSec, so the caller has to say which one its
        // setting uses.
        seconds = noneIsZero ? 0 : kNoLimitSec;
        return true;
    }
    std::vector<QString> pieces;
    TokenizeToVector(text, QStringLiteral(":"), pieces);
    if (pieces.empty() || pieces.size() > 3)
        return false;
    int32_t parts[3] = {0, 0, 0};
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (!ParseIntText(pieces[i], parts[i]))
            return false;
        // Minutes and seconds must stay below 60, so "0:90" is refused. Hours have no such bound
        // here; the total is checked below.
        if (parts[i] < 0 || (i > 0 && parts[i] > 59))
            return false;
    }
    // Computed in 64 bits so that large hour counts are refused instead of wrapping: 600000 hours
    // are 2160000000 seconds, above the 32-bit limit of 2147483647.
    const int64_t total = (int64_t(parts[0]) * 60 + parts[1]) * 60 + parts[2];
    if (total > kNoLimitSec)
        return false;
    seconds = int32_t(total);
    return true;
}

// --- Merged per-unit lists ---

void MergeUnitValue(UnitValueList& list, const k220::PhysicalUnit& unit, double value,
                    const k220::PhysicalUnit& displayUnit) {
    // The marker is no quantity: it is recognised before any conversion and stored as it is, never
    // as a converted number.
    const bool mixed = value == kOnlineMixedDbl;
    for (UnitValue& entry : list) {
        double converted = value;
        // The list keeps one entry per group of convertible units. An entry that cannot take the
        // incoming unit is passed over, and the value may end up as an entry of its own.
        if (!ConvertUnitValue(converted, unit, entry.unit) || !CanConvertUnits(unit, entry.unit))
            continue;
        // The comparison happens in the entry's unit: 1 kg meeting an entry of 1000 g leaves it
        // alone, 2 kg turns it mixed. An entry that is already mixed stays so in either case.
        if (mixed || !SameValue(entry.value, converted))
            entry.value = kOnlineMixedDbl;
        return;
    }
    double shown = value;
    // The first value of a group sets the unit its entry is shown in: the display unit if the
    // value converts to it, otherwise the value's own unit.
    if (!mixed && CanConvertUnits(unit, displayUnit) && ConvertUnitValue(shown, unit, displayUnit))
        list.push_back({displayUnit, shown});
    else
        list.push_back({mixed ? displayUnit : unit, value});
}

// Relative values are not converted, as a ratio does not depend on the unit. Units only decide
// which entry a value belongs to, and with no conversion rounding involved an exact comparison is
// enough.
void MergeRelUnitValue(UnitValueList& list, const k220::PhysicalUnit& unit, double value) {
    for (UnitValue& entry : list) {
        if (!CanConvertUnits(unit, entry.unit))
            continue;
        if (entry.value != value)
            entry.value = kOnlineMixedDbl;
        return;
    }
    list.push_back({unit, value});
}

// --- The group ---

void CellOnline2::OnUnitChanged(const k220::PhysicalUnit& unit) {
    // Running the whole build again is fine for existing rows: most Add methods return when their
    // row is present, while the list rows and the machine threshold row take the new unit's
    // values.
    BuildSavingRows(&unit);
}

// Works in two passes: all cells are merged first, then the rows are added. A null imposed unit
// shows the cells' stored settings; a given one stands for a newly chosen unit and brings in the
// user's defaults for it.
void CellOnline2::BuildSavingRows(const k220::PhysicalUnit* imposed) {
    if (!m_grid || !m_cells || m_cells->empty())
        return;
    CDataCell* first = m_cells->front();
    if (!first || (first->GetDb() && first->GetDb()->UsesT516Config()))
        return;

    // Each of these starts true and is cleared by the first cell that does not qualify, so a row
    // depending on it appears only if all cells support it.
    bool allSpectra = true;
    bool allChangeSaving = true;
    bool allQuantifiers = true;
    int32_t quantifier = 0;
    RegulatorInts merged;
    UnitValueList mergedMin, mergedAbs, mergedRel;
    bool firstCell = true;
    for (CDataCell* cell : *m_cells) {
        // No row has been added at this point, so a null cell leaves the grid as it was.
        if (!cell)
            return;
        allSpectra = allSpectra && cell->IsSpecType();
        const bool changeSaving = SupportsChangeSaving(*cell);
        allChangeSaving = allChangeSaving && changeSaving;

        // A cell without online parameters counts with the regulator's defaults.
        std::unique_ptr<XmlRegulator> regulator(cell->CloneRegulatorParams());
        if (!regulator)
            regulator = std::make_unique<XmlRegulator>();
        RegulatorInts ints;
        ints.Read(*regulator);

        // Values are taken in unit and shown in view. An imposed unit replaces both, so nothing is
        // converted between them.
        const k220::PhysicalUnit unit = imposed ? *imposed : cell->GetUnit();
        const k220::PhysicalUnit view = imposed ? *imposed : cell->GetViewUnit(true);

        UnitValueList cellMin, cellAbs, cellRel;
        // Stored thresholds belong to the cell's present unit, so they are left out when another
        // one is imposed; the defaults below fill the lists instead.
        if (changeSaving && !imposed) {
            // Keeps the original number together with its own unit if the view unit cannot take
            // it, so that value and unit always match.
            auto shown = [&](double value) {
                double converted = value;
                if (CanConvertUnits(unit, view) && ConvertUnitValue(converted, unit, view))
                    return UnitValue{view, converted};
                return UnitValue{unit, value};
            };
            double value = 0;
            if (FirstItem(regulator->min, value))
                cellMin.push_back(shown(value));
            if (FirstItem(regulator->abs, value))
                cellAbs.push_back(shown(value));
            if (FirstItem(regulator->rel, value))
                cellRel.push_back({unit, value});
        }
        // Cells with no positive id, and all cells under an imposed unit, count with the user's
        // default settings for the interval and the thresholds.
        if (imposed || cell->GetId() <= 0) {
            ints.allReadings = 0;
            ints.intervalOnly = 0;
            ints.saveIntervalSec = g_UserGlobalSettings.GetDefaultMaxIntervalSec();
            if (!cell->IsDelvan()) {
                MergeUnitValue(cellMin, unit, 0.0, view);
                MergeUnitValue(cellAbs, unit, g_UserGlobalSettings.GetDefaultAbsSaveThreshold(unit), view);
                MergeRelUnitValue(cellRel, unit, g_UserGlobalSettings.GetDefaultRelSaveThreshold(unit));
            }
        }

        // The first cell is copied, not merged. Merging it into the struct's initial values would
        // mark a cell with 3600 as mixed against the initial 21600.
        if (firstCell)
            merged = ints;
        else
            merged.Merge(ints);
        // A cell whose list is empty adds nothing here, so it does not turn the other cells' entry
        // mixed.
        for (const UnitValue& entry : cellMin)
            MergeUnitValue(mergedMin, entry.unit, entry.value, view);
        for (const UnitValue& entry : cellAbs)
            MergeUnitValue(mergedAbs, entry.unit, entry.value, view);
        for (const UnitValue& entry : cellRel)
            MergeRelUnitValue(mergedRel, entry.unit, entry.value);

        // Here 0 means "differing types" and sticks: types 3, 5, 3 give 3, 0, 0.
        // AddQuantifierTypeRow translates it into the mixed choice.
        if (allQuantifiers) {
            if (!cell->HasQuantifier())
                allQuantifiers = false;
            else if (firstCell)
                quantifier = cell->GetRegulatorQuantifierType();
            else if (quantifier != cell->GetRegulatorQuantifierType())
                quantifier = 0;
        }
        // Cleared last, because both the integer merge and the quantifier step above depend on it.
        firstCell = false;
    }

    if (g_UserGlobalSettings.IsRegulatorDisplayAllReadings() != 0)
        AddAllReadingsRow(merged.allReadings);
    // If any cell lacks change saving, the group ends with the interval row. With no mode row
    // present, that row is built in its hours and minutes form.
    if (!allChangeSaving) {
        AddMaxIntervalRow(merged.saveIntervalSec);
        return;
    }
    // Has to come before the interval row, which looks up this row's value to choose its name,
    // options and text format.
    AddSavingModeRow(merged.intervalOnly);
    AddMaxIntervalRow(merged.saveIntervalSec);
    AddListRow(m_grid, OnlineRowRelChange, mergedRel);
    AddListRow(m_grid, OnlineRowAbsChange, mergedAbs);
    AddListRow(m_grid, OnlineRowInterestThld, mergedMin);
    if (allSpectra)
        AddSpecHighPassRow(merged.specHipass);
    // The threshold row describes one cell and its holder, so it is built only for a selection of
    // exactly one cell.
    if (m_cells->size() == 1 && first->IsSingleValue() && first->GetMachine())
        BuildMachineThresholdRow(*this, *first, imposed);
    AddMinIntervalRow(merged.saveMinIntervalSec);
    if (allQuantifiers)
        AddQuantifierTypeRow(quantifier);
    // Must precede the summary interval row, which reads the level from this row when it is added.
    AddSummaryRow(merged.loglvl);
    AddSummaryIntervalRow(merged.logSummaryIntervalSec);
}

void CellOnline2::AddAllReadingsRow(int32_t value) {
    // A present row keeps its current value, so a rebuild after a unit change does not undo what
    // was chosen in it.
    if (m_grid->FindItemById(OnlineRowAllReadings))
        return;
    m_grid->AddItemWithId(new CComboTextDataProperty(m_grid, g_strCellDlg.Online_Saving_AllReadings,
                                                     NoYesOptions(value == kOnlineMixedInt), value, nullptr),
                          OnlineRowAllReadings, 1, QString());
}

void CellOnline2::AddSavingModeRow(int32_t value) {
    if (m_grid->FindItemById(OnlineRowSavingMode))
        return;
    // The codes are those of intervalOnly: 0 saves at intervals and on changes, 1 at intervals
    // only.
    std::vector<TextDataOption> options{{g_strCellDlg.Online_Saving_Mode_IntervalAndChanges, 0},
                                        {g_strCellDlg.Online_Saving_Mode_InInterval, 1}};
    if (value == kOnlineMixedInt)
        options.push_back({VariousText(), kOnlineMixedInt});
    m_grid->AddItemWithId(
        new CComboTextDataProperty(m_grid, g_strCellDlg.Online_Saving_Mode, options, value, this),
        OnlineRowSavingMode, 1, QString());
}

void CellOnline2::AddMaxIntervalRow(int32_t seconds) {
    if (m_grid->FindItemById(OnlineRowMaxInterval)) {
        UpdateMaxIntervalName();
        return;
    }
    auto* mode = dynamic_cast<CComboTextDataProperty*>(m_grid->FindItemById(OnlineRowSavingMode));
    // Only mode 0 uses plain hours; a missing or mixed mode falls to the other form. For 7200 the
    // row shows "2" or "2:00", and ParseIntervalText reads both alike.
    const bool hours = mode && mode->m_value == 0;
    QStringList options = hours ? TextOptions({"1", "2", "4", "8", "12", "24"})
                                : TextOptions({"1:00", "2:00", "4:00", "8:00", "12:00", "24:00"});
    if (seconds == kOnlineMixedInt)
        options.push_back(VariousText());
    const QString name =
        hours ? g_strCellDlg.Online_Saving_IntervalHH : g_strCellDlg.Online_Saving_IntervalHHMM;
    m_grid->AddItemWithId(
        new CComboHHMMSSProperty(m_grid, name, options, FormatIntervalText(seconds, !hours), 1, this),
        OnlineRowMaxInterval, 1, QString());
}

void CellOnline2::AddSpecHighPassRow(int32_t value) {
    if (m_grid->FindItemById(OnlineRowSpecHighPass))
        return;
    m_grid->AddItemWithId(new CComboTextDataProperty(m_grid, g_strCellDlg.Online_Saving_SpecHiPass,
                                                     NoYesOptions(value == kOnlineMixedInt), value, nullptr),
                          OnlineRowSpecHighPass, 1, QString());
}

void CellOnline2::AddMachineThresholdRow(int32_t state, double threshold, int32_t holderId,
                                         const k220::PhysicalUnit& unit) {
    // The threshold belongs to another cell, so the row only names that cell's id. This branch
    // returns before the last-threshold property is written.
    if (state == kThresholdOther) {
        if (!m_grid->FindItemById(OnlineRowMachThldHolder)) {
            auto* item = new CEditTextProperty(
                m_grid, g_strCellDlg.Online_MachRunCtrl,
                QString::asprintf("%s %d", qPrintable(g_strCommon.DefinedInCellId), holderId), 0, nullptr);
            m_grid->AddItemWithId(item, OnlineRowMachThldHolder, 0, QString());
        }
        return;
    }
    // Negative infinity marks "undefined", as in BuildMachineThresholdRow. It lies outside the
    // row's range of 0 to 10000000, so it cannot be confused with a real threshold.
    const double undefined = -std::numeric_limits<double>::infinity();
    std::vector<DblOption> options{{undefined, g_strCommon.Undefined}};
    if (state == kThresholdOwn)
        options.push_back({threshold, FormatValueText(threshold, 10)});
    const double value = state == kThresholdOwn ? threshold : undefined;
    const QString name =
        FormatString(QStringLiteral("%s [%s]"), g_strCellDlg.Online_MachRunCtrl, UnitToText(unit));
    // The value the change handling compares a new choice with.
    setProperty(kLastThresholdProperty, value);
    // An existing row needs its name, options and unit changed together, since the number shown is
    // only right for the unit given with it.
    if (auto* row = dynamic_cast<CComboDblTextPropertyWithUnit*>(m_grid->FindItemById(OnlineRowMachThld))) {
        row->Reset(name, options, value);
        row->m_unit = unit;
        return;
    }
    m_grid->AddItemWithId(
        new CComboDblTextPropertyWithUnit(m_grid, name, options, value, 1, 0.0, 10000000.0, this, 0, unit),
        OnlineRowMachThld, 1, QString());
}

void CellOnline2::AddMinIntervalRow(int32_t seconds) {
    if (m_grid->FindItemById(OnlineRowMinInterval))
        return;
    // The current value comes first, then one minute unless that is the current value, then none.
    // So 300 gives "0:05", "0:01" and none, while 60 gives "0:01" and none.
    QStringList options;
    if (seconds == kOnlineMixedInt)
        options.push_back(VariousText());
    else if (seconds != 0)
        options.push_back(FormatIntervalText(seconds, true));
    if (seconds != 60)
        options.push_back(QStringLiteral("0:01"));
    options.push_back(g_strCommon.NoneM);
    m_grid->AddItemWithId(new CComboHHMMSSProperty(m_grid, g_strCellDlg.Online_Saving_MinInterval, options,
                                                   FormatIntervalText(seconds, true), 1, this),
                          OnlineRowMinInterval, 1, QString());
}

void CellOnline2::AddQuantifierTypeRow(int32_t value) {
    if (m_grid->FindItemById(OnlineRowQuantifier))
        return;
    // The choices come from the first cell alone, even when several cells are selected.
    std::vector<IntOption> options;
    CDataCell* first = m_cells->front();
    std::vector<int32_t> codes;
    first->GetQuantifierTypes(codes);
    for (int32_t code : codes)
        options.push_back({GetQuantifierTypeText(code), code});
    // The merge's 0 becomes the page's general mixed marker, both as an option and as the selected
    // value, so the two must change together.
    if (value == 0)
        options.push_back({VariousText(), kOnlineMixedInt});
    m_grid->AddItemWithId(new CComboIntTextProperty(m_grid, g_strCellDlg.Online_Saving_QuantifierType,
                                                    options, value == 0 ? kOnlineMixedInt : value, 0,
                                                    std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max(), nullptr, 0),
                          OnlineRowQuantifier, 1, QString());
}

void CellOnline2::AddSummaryRow(int32_t value) {
    if (m_grid->FindItemById(OnlineRowSummary))
        return;
    std::vector<TextDataOption> options{{g_strCellDlg.Online_Saving_Summary_None, 0},
                                        {g_strCellDlg.Online_Saving_Summary_Generate, 1}};
    // Levels 2 to 4 are offered only with the extended summary setting; their texts are fixed
    // English, not taken from the string tables.
    if (g_UserGlobalSettings.IsExtendedLogSummary()) {
        options.push_back({QStringLiteral("Level 2 - saved values"), 2});
        options.push_back({QStringLiteral("Level 3 - ctrl. values"), 3});
        options.push_back({QStringLiteral("Level 4 - info about measuring + saving..."), 4});
    }
    if (value == kOnlineMixedInt)
        options.push_back({VariousText(), kOnlineMixedInt});
    m_grid->AddItemWithId(
        new CComboTextDataProperty(m_grid, g_strCellDlg.Online_Saving_Summary, options, value, this),
        OnlineRowSummary, 1, g_strCellDlg.Online_Saving_Summary_ToolTip);
}

void CellOnline2::AddSummaryIntervalRow(int32_t seconds) {
    if (m_grid->FindItemById(OnlineRowSummaryInterval))
        return;
    QStringList options = TextOptions({"0:01", "1:00", "6:00"});
    if (seconds == kOnlineMixedInt)
        options.push_back(VariousText());
    // The last flag depends on the summary level at the time of adding: 1 for a level above 0,
    // otherwise 0. Without the summary row the level reads as 0.
    m_grid->AddItemWithId(new CComboHHMMSSProperty(m_grid, g_strCellDlg.Online_Saving_SummaryInterval,
                                                   options, FormatIntervalText(seconds, true), 1, this),
                          OnlineRowSummaryInterval, GetSummaryLevel() > 0 ? 1 : 0,
                          g_strCellDlg.Online_Saving_SummaryInterval_ToolTip);
}

// A missing grid, a missing row or a row of another type all read as level 0, the same as "no
// summary", so callers need no check of their own.
int32_t CellOnline2::GetSummaryLevel() const {
    auto* row =
        m_grid ? dynamic_cast<CComboTextDataProperty*>(m_grid->FindItemById(OnlineRowSummary)) : nullptr;
    return row ? row->GetValue() : 0;
}
