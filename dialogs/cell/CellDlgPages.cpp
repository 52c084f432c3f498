#include "dialogs/cell/CellDlgPage.h"
#include "dialogs/cell/DataCellParams.h"

// One line per page class that exists. The parameters and route pages join here as
// they land; the data, bands, limit, reference, online, file, image, balancing and
// centre-line pages come with their own dialogs.
void RegisterCellDlgPages() {
    RegisterCellDlgPage(CellPageKind::Params, CreateDataCellParamsPage);
}
