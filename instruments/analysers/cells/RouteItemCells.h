#pragma once

// New database tree items from the items of an analyser project: a root, machine or point
// becomes a branch, a measurement a data cell of the class its definition asks for, filled from
// the definition and given the item's measured data; the children follow below.
#include "instruments/analysers/TransferMessage.h"

#include <cstdint>
#include <map>

class CDataCell;
class CInstrumentProject;
class CZemo4InstrumentBalancing;
class CZemo4InstrumentRecord;
class CZemo4ProInstrument;
class CZemo4RouteItem;
class I_DB_TreeItem;
class I_InfoWnd;
class I_TreeItem;
class ITreeWindowSink;
namespace k220 {
struct MeasDefinition;
}

// Route item -> the database item made for it, shared by all calls of one store job.
using CreatedRouteItems = std::map<const I_TreeItem*, I_DB_TreeItem*>;

// How a cell class's measured data are copied in (the per-kind transfers of the instrument).
enum class CellTransferGroup {
    StaticValues,
    TimeRecords,
    Orbit,
    SpectrumRecords,
    Speed,
    OrderAnalysis,
    AmplitudePhase,
    FrequencyResponse,
    CentreLine,
    OctaveSpectrum,
    Cepstrum,
    FaultSourceValues,
    PhaseShift,
    Recordings,
    Temperature,
    Ultrasound,
    FilteredOrbit,
    ThermalImage,
    Image,
    ComplexSmax,
    Density,
};

// The cell class (its cell type code) that a definition asks for, and how its data are copied;
// false for a data type without one (and for the density and min/max types with another inner
// type).
bool FindRouteCellClass(const k220::MeasDefinition& definition, int32_t& cellType, CellTransferGroup& group);

// Makes the database items of the item and its subtree below the target (or below the item
// made for the item's route parent), writes them, shows them through the tree window sink
// (may be null) and copies the measured data in with the instrument of the project. Reports
// into messages; progress goes to the sink (may be null) within from..to. 1, or for a
// balancing or recorder item the result of its transfer. A lock held elsewhere is waited for
// once within the caller's SaveWaitBound (or the call's own): once a wait ran out, the items left
// make nothing (0), and the refusals it caused are not reported item by item, for the caller to
// tell once.
int CreateCellsFromRouteItem(CInstrumentProject* project, CZemo4ProInstrument* instrument,
                             ITreeWindowSink* treeWnd, CZemo4RouteItem* item, I_DB_TreeItem* target,
                             CreatedRouteItems& createdItems, TransferMessageList& messages, I_InfoWnd* sink,
                             double from, double to);

// The copy of the measured data of one item into a new cell, by the cell class's group;
// non-zero when something was copied.
int TransferRouteItemData(CellTransferGroup group, CZemo4ProInstrument* instrument, CZemo4RouteItem* item,
                          CDataCell* cell, TransferMessageList& messages, I_InfoWnd* sink, double from,
                          double to);
// A balancing file as a new balancing cell, and a recorder project as a record cell, below the
// parent; non-zero on success.
int TransferBalancingItem(CZemo4InstrumentBalancing* folder, ITreeWindowSink* treeWnd, I_DB_TreeItem* parent);
int TransferRecorderItem(CZemo4InstrumentRecord* folder, ITreeWindowSink* treeWnd, I_DB_TreeItem* parent,
                         I_InfoWnd* sink, double from, double to);
