/*
 * Fills the creator table that the data cell dialog's pages are made from, one assignment for each
 * of the seventeen kinds. A kind added to the enum gives no page until it gets a line here as
 * well.
 */
#include "dialogs/cell/CellBalanceDlg.h"
#include "dialogs/cell/CellBands.h"
#include "dialogs/cell/CellDlgPage.h"
#include "dialogs/cell/CellEditData.h"
#include "dialogs/cell/CellFileDlg.h"
#include "dialogs/cell/CellImageDlg.h"
#include "dialogs/cell/CellOrdALimits.h"
#include "dialogs/cell/CellSpecAbsLimits.h"
#include "dialogs/cell/CellSpecRefDlg.h"
#include "dialogs/cell/CellStatRefDlg.h"
#include "dialogs/cell/CenterLineParam.h"
#include "dialogs/cell/DataCellParams.h"
#include "dialogs/cell/DataCellRoute.h"
#include "dialogs/cell/LimitsDelvanDlg.h"
#include "dialogs/cell/LimitsStatDlg.h"
#include "dialogs/cell/OnlinePage.h"

// One line per page class that exists. The data, bands, limit, reference, online, file,
// image, balancing and centre-line pages join here with their own dialogs.
void RegisterCellDlgPages() {
    // Each call writes its own slot, so the order of these lines does not matter and a second run
    // puts the same functions back.
    RegisterCellDlgPage(CellPageKind::Params, CreateDataCellParamsPage);
    RegisterCellDlgPage(CellPageKind::EditData, CreateCellEditDataPage);
    RegisterCellDlgPage(CellPageKind::Route, CreateCellRoutePage);
    RegisterCellDlgPage(CellPageKind::Bands, CreateCellBandsPage);
    RegisterCellDlgPage(CellPageKind::SpecAbsLimits, CreateCellSpecAbsLimitsPage);
    RegisterCellDlgPage(CellPageKind::Online, CreateCellOnlinePage);
    RegisterCellDlgPage(CellPageKind::Balance, CreateCellBalancePage);
    RegisterCellDlgPage(CellPageKind::DelvanLimits, CreateLimitsDelvanPage);
    RegisterCellDlgPage(CellPageKind::StatRef, CreateCellStatRefPage);
    RegisterCellDlgPage(CellPageKind::File, CreateCellFilePage);
    RegisterCellDlgPage(CellPageKind::Image, CreateCellImagePage);
    RegisterCellDlgPage(CellPageKind::CenterLine, CreateCenterLinePage);
    RegisterCellDlgPage(CellPageKind::SpecRef, CreateCellSpecRefPage);
    RegisterCellDlgPage(CellPageKind::OrdALimits, CreateCellOrdALimitsPage);
    // The three value limit kinds share one creator. It is handed the kind with each call, so it
    // can tell which of them it is asked for, while the table still needs a line per kind.
    RegisterCellDlgPage(CellPageKind::StatLimits, CreateLimitsStatPage);
    RegisterCellDlgPage(CellPageKind::OctLimits, CreateLimitsStatPage);
    RegisterCellDlgPage(CellPageKind::UltrasoundLimits, CreateLimitsStatPage);
}
