// The hand-over from the cell creation to the instrument's per-kind transfers.
#include "instruments/analysers/cells/RouteItemCells.h"

#include "instruments/analysers/project/ZemoProjects.h"
#include "instruments/analysers/zemo/Zemo4ProInstrument.h"

namespace {

using Transfer = int (CZemo4ProInstrument::*)(CZemo4RouteItem*, CDataCell*, TransferMessageList&, I_InfoWnd*,
                                              double, double);

// The switch names each group and has no default, so a compiler can warn when a new group is added
// without a transfer.
Transfer TransferOf(CellTransferGroup group) {
    switch (group) {
    // Shared by several cell types, among them manual, wideband, envelope wideband and sound level
    // cells, so a change to this transfer reaches all of them.
    case CellTransferGroup::StaticValues: return &CZemo4ProInstrument::TransferStatic;
    case CellTransferGroup::TimeRecords: return &CZemo4ProInstrument::TransferTime;
    case CellTransferGroup::Orbit: return &CZemo4ProInstrument::TransferOrbit;
    // Also serves the full-spectrum, envelope, order-spectrum and min/max spectrum cells; the
    // min/max order cell goes to the order analysis transfer instead.
    case CellTransferGroup::SpectrumRecords: return &CZemo4ProInstrument::TransferSpec;
    case CellTransferGroup::Speed: return &CZemo4ProInstrument::TransferSpeed;
    case CellTransferGroup::OrderAnalysis: return &CZemo4ProInstrument::TransferOrderAnalysis;
    case CellTransferGroup::AmplitudePhase: return &CZemo4ProInstrument::TransferAps;
    case CellTransferGroup::FrequencyResponse: return &CZemo4ProInstrument::TransferFreqResponse;
    case CellTransferGroup::CentreLine: return &CZemo4ProInstrument::TransferCenterLine;
    case CellTransferGroup::OctaveSpectrum: return &CZemo4ProInstrument::TransferOctave;
    case CellTransferGroup::Cepstrum: return &CZemo4ProInstrument::TransferCepstrum;
    case CellTransferGroup::FaultSourceValues: return &CZemo4ProInstrument::TransferDelvan;
    case CellTransferGroup::PhaseShift: return &CZemo4ProInstrument::TransferPhaseShift;
    case CellTransferGroup::Recordings: return &CZemo4ProInstrument::TransferRecords;
    case CellTransferGroup::Temperature: return &CZemo4ProInstrument::TransferTemp;
    case CellTransferGroup::Ultrasound: return &CZemo4ProInstrument::TransferUltrasound;
    case CellTransferGroup::FilteredOrbit: return &CZemo4ProInstrument::TransferFilteredOrbit;
    case CellTransferGroup::ThermalImage: return &CZemo4ProInstrument::TransferThermo;
    case CellTransferGroup::Image: return &CZemo4ProInstrument::TransferImage;
    case CellTransferGroup::ComplexSmax: return &CZemo4ProInstrument::TransferSmaxComplex;
    // The inner type is not passed on, so the transfer has only the item and the cell to tell the
    // density kinds apart.
    case CellTransferGroup::Density: return &CZemo4ProInstrument::TransferDensity;
    }
    // Reached only by a value outside the enumeration.
    return nullptr;
}

} // namespace

int TransferRouteItemData(CellTransferGroup group, CZemo4ProInstrument* instrument, CZemo4RouteItem* item,
                          CDataCell* cell, TransferMessageList& messages, I_InfoWnd* sink, double from,
                          double to) {
    const Transfer transfer = TransferOf(group);
    // Calling through a null member pointer is undefined, so the transfer is checked along with
    // the objects. The 0 tells CreateCell that nothing was copied, and it keeps the cell.
    if (!instrument || !item || !cell || !transfer)
        return 0;
    return (instrument->*transfer)(item, cell, messages, sink, from, to);
}

int TransferBalancingItem(CZemo4InstrumentBalancing* folder, ITreeWindowSink* treeWnd,
                          I_DB_TreeItem* parent) {
    // Reduces the outcome to 1 or 0, which CreateCellsFromRouteItem returns as its own result.
    return folder && folder->CreateBalancingCell(treeWnd, parent) ? 1 : 0;
}

int TransferRecorderItem(CZemo4InstrumentRecord* folder, ITreeWindowSink* treeWnd, I_DB_TreeItem* parent,
                         I_InfoWnd* sink, double from, double to) {
    // Passes the folder's own result through unchanged, and hands on the progress range of the
    // recorder item.
    return folder ? folder->CreateRecordCell(treeWnd, parent, sink, from, to) : 0;
}
