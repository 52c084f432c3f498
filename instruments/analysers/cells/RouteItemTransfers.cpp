// The hand-over from the cell creation to the instrument's per-kind transfers.
#include "instruments/analysers/cells/RouteItemCells.h"

// The transfers are not in this build yet: until they are, a new cell keeps its parameters but
// receives no measured data, and balancing and recorder items make nothing.
int TransferRouteItemData(CellTransferGroup group, CZemo4ProInstrument* instrument, CZemo4RouteItem* item,
                          CDataCell* cell, TransferMessageList& messages, I_InfoWnd* sink, double from,
                          double to) {
    (void)group, (void)instrument, (void)item, (void)cell, (void)messages, (void)sink, (void)from, (void)to;
    return 0;
}

int TransferBalancingItem(CZemo4InstrumentBalancing* folder, ITreeWindowSink* treeWnd,
                          I_DB_TreeItem* parent) {
    (void)folder, (void)treeWnd, (void)parent;
    return 0;
}

int TransferRecorderItem(CZemo4InstrumentRecord* folder, ITreeWindowSink* treeWnd, I_DB_TreeItem* parent,
                         I_InfoWnd* sink, double from, double to) {
    (void)folder, (void)treeWnd, (void)parent, (void)sink, (void)from, (void)to;
    return 0;
}
