/*
 * Turns an analyser's route item and its subtree into branches and data cells of the database
 * tree. A table maps the measurement definition to a cell type, a parameter builder and a transfer
 * group. A new cell is built, linked below its parent and stored, and then filled with measured
 * data. The recursion hands the same target down and finds the real parent in the shared map of
 * created items, so an item must be entered there before its children are visited. Once a lock
 * wait has run out, the items left are skipped.
 */
#include "instruments/analysers/cells/RouteItemCells.h"

#include "analyser/MeasSetup.h"
#include "core/FileUtils.h"
#include "core/FormatString.h"
#include "core/I_InfoWnd.h"
#include "core/StringUtils.h"
#include "database/DbTransaction.h"
#include "instruments/analysers/cellparams/CellParamBuilders.h"
#include "instruments/analysers/project/ZemoItems.h"
#include "instruments/analysers/project/ZemoNotices.h"
#include "instruments/analysers/project/ZemoProjects.h"
#include "instruments/analysers/route/RouteScript.h"
#include "instruments/framework/InstrumentProject.h"
#include "instruments/framework/RecordsSuppressed.h"
#include "model/cells/DataCell.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"
#include "model/tree/ITreeWindowSink.h"
#include "model/tree/TreePaths.h"

#include <json/value.h>

#include <optional>

namespace {

using Builder = bool (*)(const k220::MeasDefinition&, CDataCell*, MeasParamBlock*);
using G = CellTransferGroup;

// A row joins the matching key (data type and variant) to what CreateCell needs next. The group is
// separate from the cell type because several cell types share one transfer.
struct CellClassRow {
    int32_t dataType;
    // The entry mode (type 1), the full-spectrum flag (type 4) or the inner type (34, 35); -1 any.
    int32_t variant;
    int32_t cellType;
    // A false result makes CreateCell delete the cell before it is linked into the tree.
    Builder build;
    CellTransferGroup group;
};

// Type 1 is told apart by its entry mode, type 4 by its full-spectrum flag, 34 and 35 by their
// inner type; the first row that fits wins.
constexpr int32_t kAny = -1;
// Must differ from kAny, or the second type 1 row would act as a wildcard and be right only
// through its place after the manual row.
constexpr int32_t kOtherEntry = -2;
// Types 34 and 35 have no kAny row, so an unlisted inner type finds nothing. Example: type 34 with
// inner type 12 gives cell type 40 and the Density group, while type 34 with inner type 9 gives no
// row.
constexpr CellClassRow kCellClasses[] = {
    {1, k220::EntryModeManual, 3, BuildManualParams, G::StaticValues},
    {1, kOtherEntry, 1, BuildWidebandParams, G::StaticValues},
    {2, kAny, 9, BuildTimeParams, G::TimeRecords},
    {3, kAny, 12, BuildOrbitParams, G::Orbit},
    {4, 1, 50, BuildFullSpecParams, G::SpectrumRecords},
    {4, 0, 7, BuildSpecParams, G::SpectrumRecords},
    {6, kAny, 6, BuildSpeedParams, G::Speed},
    {7, kAny, 15, BuildVornicParams, G::TimeRecords},
    {9, kAny, 13, BuildOrderParams, G::OrderAnalysis},
    {10, kAny, 14, BuildApsParams, G::AmplitudePhase},
    {11, kAny, 22, BuildFRespParams, G::FrequencyResponse},
    {12, kAny, 2, BuildEnvWidebandParams, G::StaticValues},
    {13, kAny, 8, BuildEnvSpecParams, G::SpectrumRecords},
    {14, kAny, 10, BuildEnvTimeParams, G::TimeRecords},
    {15, kAny, 4, BuildDcParams, G::StaticValues},
    {16, kAny, 17, BuildCenterLineParams, G::CentreLine},
    {17, kAny, 5, BuildSmaxParams, G::StaticValues},
    {19, kAny, 30, BuildOctaveParams, G::OctaveSpectrum},
    {20, kAny, 33, BuildSoundLevelParams, G::StaticValues},
    {22, kAny, 47, BuildCepstrumParams, G::Cepstrum},
    {23, kAny, 23, BuildDelvanParams, G::FaultSourceValues},
    {24, kAny, 18, BuildPhaseShiftParams, G::PhaseShift},
    {25, kAny, 16, BuildRecordParams, G::Recordings},
    {26, kAny, 24, CheckIrTempSetup, G::Temperature},
    {27, kAny, 26, CheckUltrasoundSetup, G::Ultrasound},
    {28, kAny, 27, BuildFilteredOrbitParams, G::FilteredOrbit},
    {29, kAny, 29, BuildOrderSpecParams, G::SpectrumRecords},
    {30, kAny, 31, CheckThermalImageSetup, G::ThermalImage},
    {31, kAny, 19, CheckImageSetup, G::Image},
    {33, kAny, 34, BuildSmaxComplexParams, G::ComplexSmax},
    {34, 1, 35, BuildDensityWidebandParams, G::Density},
    {34, 6, 41, BuildDensitySpeedParams, G::Density},
    {34, 12, 40, BuildDensityEnvWidebandParams, G::Density},
    {34, 15, 43, BuildDensityDcParams, G::Density},
    {34, 17, 42, BuildDensitySmaxParams, G::Density},
    {35, 4, 36, BuildMinMaxSpecParams, G::SpectrumRecords},
    {35, 9, 39, BuildMinMaxOrderParams, G::OrderAnalysis},
    {35, 13, 37, BuildMinMaxEnvSpecParams, G::SpectrumRecords},
    {35, 29, 38, BuildMinMaxOrderSpecParams, G::SpectrumRecords},
    {47, kAny, 44, BuildEnvVornicTimeParams, G::TimeRecords},
    {49, kAny, 45, BuildEnvVornicSpecParams, G::SpectrumRecords},
    {53, kAny, 48, BuildVfdBearingParams, G::StaticValues},
    {54, kAny, 49, BuildSpecVfdParams, G::SpectrumRecords},
};

// Read as a single byte, and for data type 4 alone.
constexpr uint32_t kFullSpectrumFlagOffset = 108;
// Has to equal the data type of the Recordings row, since CreateCell compares the row found with
// it to leave recordings out.
constexpr int32_t kRecordDataType = 25;
constexpr int32_t kBumpTestHits = 4;
// A new cell's route settings.
constexpr int32_t kRouteEntryMeasured = 2;
// Replaces the measured setting after the first store, for static single-value cells that were
// entered by hand.
constexpr int32_t kRouteEntryManual = 3;
constexpr int32_t kOctaveToRoute = 2;

// Yields values from the variant column of the table, so a type that gets rows with a new kind of
// variant needs a case here too. Any non-zero flag byte becomes 1, because the rows compare for
// equality.
int32_t VariantOf(const k220::MeasDefinition& definition) {
    switch (definition.DataType()) {
    case 1:
        return definition.EntryMode() == k220::EntryModeManual ? k220::EntryModeManual : kOtherEntry;
    case 4:
        return definition.Get<uint8_t>(kFullSpectrumFlagOffset) ? 1 : 0;
    case k220::DataTypeDensity:
    case k220::DataTypeMinMax:
        return definition.InnerType();
    default:
        return kAny;
    }
}

// Scans in table order and returns a pointer into the constant table, which stays valid and is not
// to be freed. Example: type 4 with the flag at 0 passes over the row with variant 1 and stops at
// cell type 7.
const CellClassRow* FindRow(const k220::MeasDefinition& definition) {
    const int32_t type = definition.DataType();
    const int32_t variant = VariantOf(definition);
    for (const CellClassRow& row : kCellClasses)
        if (row.dataType == type && (row.variant == kAny || row.variant == variant))
            return &row;
    return nullptr;
}

// Lets CreateCell stay silent when the outer type is known and just its inner type has no row; the
// message would name the outer type as unknown.
bool HasInnerTypeRows(int32_t dataType) {
    return dataType == k220::DataTypeDensity || dataType == k220::DataTypeMinMax;
}

void ShowNewItem(ITreeWindowSink* treeWnd, I_DB_TreeItem* item) {
    if (treeWnd)
        treeWnd->AddItemAndRedraw(item);
}

// Stores the item linked in below its parent. One the file refuses is unlinked and destroyed
// with an error message, so that the tree never shows an item without a row: false. A refusal
// after the lock wait ran out is told once by the work that bounds the wait, not item by item.
bool StoreNewItem(I_DB_TreeItem* item, I_DB_TreeItem* parent, I_Db* db, const LockWaitOnceBound& lockWait,
                  TransferMessageList& messages) {
    if (item->InsertIntoDb())
        return true;
    // The message is put together while the item is still linked, because its path is read from
    // its place in the tree.
    if (!lockWait.RanOut())
        messages.push_back(TransferMessage{
            ROUTE_RESULT_ERROR,
            FormatString(QStringLiteral("%s - %s"), CommitFailureText(db), GetTreeItemPath(item, true)),
            nullptr});
    // Unlinking comes before the delete so that the parent keeps no pointer to a destroyed child.
    // After false the caller must not touch the item again.
    parent->RemoveChild(item);
    delete item;
    return false;
}

// A new cell under the parent from the measurement item, or null (with a message for a data
// type without a class or a cell the file refused).
CDataCell* CreateCell(CZemo4ProInstrument* instrument, CZemo4RouteItem* item, I_DB_TreeItem* parent, I_Db* db,
                      const LockWaitOnceBound& lockWait, const QString& name, TransferMessageList& messages,
                      I_InfoWnd* sink, double from, double to) {
    const k220::MeasDefinition& definition = item->Setup().body.measurement.params;
    const CellClassRow* row = FindRow(definition);
    if (!row) {
        if (!HasInnerTypeRows(definition.DataType()))
            messages.push_back(
                TransferMessage{1,
                                FormatString(QStringLiteral("Unknown instrument data type %d - %s"),
                                             definition.DataType(), name),
                                nullptr});
        return nullptr;
    }
    // Tested before the cell is created, so a suppressed recording leaves neither an item nor a
    // message.
    if (row->dataType == kRecordDataType && RecordsSuppressed())
        return nullptr;
    CDataCell* cell = CreateNewDataCell(row->cellType, db, parent);
    if (!cell)
        return nullptr;
    const k220::MeasDefinition copy = definition;
    MeasParamBlock block{};
    // The builder starts from the cell's own block, so fields it does not set keep the values the
    // cell reported.
    cell->GetMeasParamBlock(block);
    // The cell is not yet among the parent's children, so a plain delete is enough here. No
    // message is added for a refused definition.
    if (!row->build(copy, cell, &block)) {
        delete cell;
        return nullptr;
    }
    cell->SetMeasParamBlock(block);

    cell->SetParent(parent);
    // Read before the cell is inserted, so that new items follow their siblings in route order:
    // with a highest id of 300 the cell gets 400.
    cell->SetSortId(parent->GetMaxChildSortId() + 100);
    parent->InsertChildSorted(cell);
    cell->SetName(name);

    cell->SetRouteEntry(kRouteEntryMeasured);
    if (!StoreNewItem(cell, parent, db, lockWait, messages))
        return nullptr;
    // Zero means that nothing was copied; the cell stays in the tree without data and its alarms
    // are not evaluated here.
    if (TransferRouteItemData(row->group, instrument, item, cell, messages, sink, from, to) != 0)
        cell->EvaluateAlarms(nullptr, 0, 100);
    // The cell already has its row by now, so the changed route setting is written by storing it
    // again.
    if (row->group == G::OctaveSpectrum) {
        cell->SetToRoute(kOctaveToRoute);
        cell->InsertIntoDb();
    }
    if (cell->IsStatic() && cell->IsSingleValue() && definition.EntryMode() == k220::EntryModeManual) {
        cell->SetRouteEntry(kRouteEntryManual);
        cell->InsertIntoDb();
    }
    // Limits from the script arrive after the data, so the alarms are evaluated again once limits
    // were applied. A project without the IZemo4Project interface skips this step.
    if (cell->IsStatic())
        if (auto* project = dynamic_cast<IZemo4Project*>(item->GetProject())) {
            // The limits only read the document and the item's setup.
            if (ApplyScriptLimits(project->GetScriptEx(), item->Setup(), cell))
                cell->EvaluateAlarms(nullptr, 0, 100);
        }
    return cell;
}

// A new branch under the parent for a root, machine or point item, or null (with a message)
// when the file refused it.
CBranch* CreateBranch(CZemo4RouteItem* item, I_DB_TreeItem* parent, I_Db* db,
                      const LockWaitOnceBound& lockWait, const QString& name, TransferMessageList& messages) {
    // A root item keeps this general type; machine and point items change it below, before the
    // store writes the branch.
    auto* branch = new CBranch(db, parent, BRANCH_GENERAL);
    branch->SetName(name);
    branch->SetSortId(parent->GetMaxChildSortId() + 100);
    branch->SetParent(parent);
    parent->InsertChildSorted(branch);
    const k220::MeasSetup& setup = item->Setup();
    if (setup.body.kind == k220::Machine)
        branch->SetType(BRANCH_MACHINE);
    else if (setup.body.kind == k220::MeasPoint) {
        // CreateCellsFromRouteItem recognises a point by this type when it later assigns the
        // sensor channel.
        branch->SetType(BRANCH_POINT_1D);
        if (const auto& bump = setup.body.point.bumpTest)
            branch->SetBumpTestParams(true, kBumpTestHits, bump->enabled != 0);
    }
    if (!StoreNewItem(branch, parent, db, lockWait, messages))
        return nullptr;
    QString folder;
    // Runs after the store, so a refused branch imports no notices. The item number is padded to
    // five digits: 7 gives Notices_00007.txt. A missing file is passed over without a message.
    if (item->GetProjectFolder(folder)) {
        const QString notices =
            FormatString(QStringLiteral("%s/notices/Notices_%05d.txt"), folder, item->Setup().number);
        if (FileExists(notices))
            ImportAnalyserNotices(branch, notices);
    }
    return branch;
}

// The one input channel that all measurement children use, when they agree.
std::optional<uint8_t> CommonInputChannel(const CZemo4RouteItem* item) {
    // Stays empty when there is no measurement child, which the caller treats like a disagreement.
    // Looks at direct children only. Example: inputs 2 and 2 give 2, inputs 2 and 3 give nothing.
    std::optional<uint8_t> common;
    for (uint64_t i = 0; i < item->GetChildCount(); ++i) {
        const CZemo4RouteItem* child = item->ChildItem(size_t(i));
        if (!child || child->Setup().body.kind != k220::Measurement)
            continue;
        const k220::MeasDefinition& definition = child->Setup().body.measurement.params;
        uint8_t channel = 0;
        // One measurement with several channels, or without a readable input, rules out a common
        // channel even if the others agree.
        if (k220::GetSetupChannelCount(definition) != 1 || !k220::GetSetupInputChannel(definition, channel))
            return std::nullopt;
        if (common && *common != channel)
            return std::nullopt;
        common = channel;
    }
    return common;
}

} // namespace

// Uses the same lookup as CreateCell, so both agree on the class. On false the output arguments
// are left untouched.
bool FindRouteCellClass(const k220::MeasDefinition& definition, int32_t& cellType, CellTransferGroup& group) {
    const CellClassRow* row = FindRow(definition);
    if (!row)
        return false;
    cellType = row->cellType;
    group = row->group;
    return true;
}

int CreateCellsFromRouteItem(CInstrumentProject* project, CZemo4ProInstrument* instrument,
                             ITreeWindowSink* treeWnd, CZemo4RouteItem* item, I_DB_TreeItem* target,
                             CreatedRouteItems& createdItems, TransferMessageList& messages, I_InfoWnd* sink,
                             double from, double to) {
    if (!item || !target)
        return 0;
    if (sink) {
        sink->SetInfoText(FormatString(QStringLiteral("%2.1f%%"), from));
        sink->SetInfoValue(from);
    }
    I_DB_TreeItem* parent = target;
    // An item whose route parent has no entry in the map goes directly below the target, as the
    // top item of a job does.
    if (auto found = createdItems.find(item->GetParent()); found != createdItems.end())
        parent = found->second;
    I_Db* db = target->GetDb();
    // Within the caller's bound when it has one: after a lock wait ran out, the items left give
    // up at once instead of each waiting for the lock again.
    const SaveWaitBound lockWait(db);
    if (lockWait.RanOut())
        return 0;
    const QString name = CodePageToWide(item->Setup().name, item->Setup().codePage);

    // Balancing and recorder items end here: they are not entered in the map and their children
    // are not visited. A project of another class gives 0.
    if (item->GetRole() == ZEMO_ITEM_BALANCING) {
        auto* folder = dynamic_cast<CZemo4InstrumentBalancing*>(project);
        return folder ? TransferBalancingItem(folder, treeWnd, parent) : 0;
    }
    if (item->GetRole() == ZEMO_ITEM_RECORDING) {
        auto* folder = dynamic_cast<CZemo4InstrumentRecord*>(project);
        return folder ? TransferRecorderItem(folder, treeWnd, parent, sink, from, to) : 0;
    }

    I_DB_TreeItem* made = nullptr;
    CBranch* point = nullptr;
    if (item->Setup().body.kind == k220::Measurement)
        made = CreateCell(instrument, item, parent, db, lockWait, name, messages, sink, from, to);
    else {
        CBranch* branch = CreateBranch(item, parent, db, lockWait, name, messages);
        if (branch && branch->GetType() == BRANCH_POINT_1D)
            point = branch;
        made = branch;
    }
    if (made) {
        // Has to happen before the loop over the children, which look up their parent here.
        createdItems[item] = made;
        ShowNewItem(treeWnd, made);
    } else if (item->Setup().body.kind != k220::Measurement) {
        // A branch the file refused takes its points and cells with it: built under the target
        // instead, they would stand where the route did not put them.
        return 0;
    }

    const uint64_t count = item->GetChildCount();
    if (count > 0) {
        // Each child gets an equal share of the progress range: with 0 to 100 and four children
        // the step is 25, and the third child reports within 50 to 75. The count check above
        // prevents a division by zero.
        const double step = (to - from) / double(count);
        for (uint64_t i = 0; i < count; ++i)
            CreateCellsFromRouteItem(project, instrument, treeWnd, item->ChildItem(size_t(i)), target,
                                     createdItems, messages, sink, from + double(i) * step,
                                     from + double(i + 1) * step);
    }

    // A point whose measurements all read one input takes it as its sensor's channel.
    if (point && count > 0 && !lockWait.RanOut())
        if (const std::optional<uint8_t> channel = CommonInputChannel(item); channel && *channel < 16) {
            // Channels from 16 up are left unassigned. The branch was stored before its channel
            // was set, so it is stored again.
            point->SetFirstChannelIndex(*channel);
            point->InsertIntoDb();
            point->SaveChannelSensors();
        }
    return 1;
}
