/*
 * Default texts and the order-set code, derived from the line's own virtual GetDataCell and
 * GetConfirmTime, so a line that overrides those two gets matching answers here.
 */
#include "graphs/data/ProviderLine.h"

#include "core/DateTimeText.h"
#include "core/texts/StrCommon.h"

#include "model/cells/DataCell.h"
#include "model/cells/DataCellBranches.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/TreePaths.h"

QString IProviderLine::GetCellPathText() {
    CDataCell* cell = GetDataCell();
    return cell ? GetTreeItemPath(cell, true) : QString();
}

QString IProviderLine::GetConfirmText() {
    double ms = 0.0;
    if (!GetConfirmTime(ms))
        return QString();
    return g_strCommon.Confirmation + QStringLiteral(" ") + FormatMsDate(ms);
}

int IProviderOrdALine::GetOrderSetCode() {
    CDataCell* cell = GetDataCell();
    // A null cell fails both casts, so GetOrderSet is not reached without one.
    if (dynamic_cast<CDataCellOrderType*>(cell) || dynamic_cast<CDataCellFO*>(cell))
        return cell->GetOrderSet();
    return 0;
}
