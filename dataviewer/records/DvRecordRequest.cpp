/*
 * Sends one live request for a cell once its database's live reading is running, and turns a
 * missing cell, a missing database, a failed start or a refusal into its own state.
 */
#include "dataviewer/records/DvRecordRequest.h"

#include "dataviewer/live/DvLiveRequests.h"

#include "model/cells/DataCell.h"

DVDataState DvRequestLiveRecord(DVIDynDatReqst& request, CDataCell* cell) {
    if (!cell)
        return DV_STATE_EMPTY_SOURCE;
    I_Db* db = cell->GetDb();
    if (!db)
        return DV_STATE_UNKNOWN_ERROR;
    bool tried = false;
    if (DvStartLiveReading(db, tried) != DvLiveStart::Started)
        return DV_STATE_NO_DATA;
    if (request.RequestDynData(cell))
        return DV_STATE_WAITING_REAL_TIME;
    if (tried)
        request.ResetThrottle();
    return DV_STATE_READING_FAILED;
}
