#pragma once

#include "dataviewer/widgets/DvDataState.h"

class CDataCell;
class DVIDynDatReqst;

// The request of a record widget's next live record, and the state it then shows: 3 without a
// cell, 1 without its database, 5 when the live reading cannot start, 16 when the request is
// refused (the throttle then moves on when this call started the reading), 19 once it is sent.
DVDataState DvRequestLiveRecord(DVIDynDatReqst& request, CDataCell* cell);
