/*
 * Lets the user choose a date and a tolerance, and asks each selected CDataCellCL to set its gap
 * reference by them. Accepted choices stay in a static record that fills the next dialog. Graphs
 * and data list are refreshed only if a cell took a reference, and a message counts those that did
 * not.
 */
#include "app/DbChild.h"

#include "controls/DateTimeDlgs.h"
#include "core/DateTimeText.h"
#include "core/FormatString.h"
#include "core/ProgramTime.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrOneParDlg.h"
#include "model/cells/DataCellTypes.h"
#include "platform/ui/GuiThread.h"
#include "platform/ui/MessageBox.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>

using namespace platform::ui;

namespace {

// The dialog's values, kept while the program runs.
struct GapRefChoices {
    // DBL_MAX here and a negative tolerance mean nothing was chosen yet; OnSetGapRef replaces them
    // with the current time and 1.
    double date = DBL_MAX;
    double tolerance = -1;
    int32_t unit = 8;
};

} // namespace

void CDBChild::OnSetGapRef() {
    static GapRefChoices s_last;
    if (!GetTreeWindow())
        return;
    if (s_last.date == DBL_MAX)
        s_last.date = GetLocalTimeMs();
    if (s_last.tolerance < 0)
        s_last.tolerance = 1;
    if (s_last.unit == 0)
        s_last.unit = 8;
    DateTimeTolerDlg dialog(s_last.date, s_last.tolerance, s_last.unit, this);
    if (dialog.DoModal() != IDOK)
        return;
    s_last.date = dialog.m_Time;
    s_last.tolerance = dialog.m_Tolerance;
    s_last.unit = dialog.m_Unit;
    const double toleranceMs = dialog.GetToleranceMs();

    int centreLines = 0, set = 0;
    {
        WaitCursor wait;
        std::vector<CDataCell*> cells;
        CollectSelectedCells(cells);
        for (CDataCell* cell : cells)
            if (auto* cl = dynamic_cast<CDataCellCL*>(cell)) {
                ++centreLines;
                if (cl->SetGapRefByTime(s_last.date, toleranceMs))
                    ++set;
            }
    }
    if (set > 0) {
        UpdateAllGraphs(1, 1);
        RefreshDataList();
    }
    // The message shows whole seconds, so 90500 ms appears as 90; the upper limit keeps the
    // conversion to int in range.
    if (set < centreLines)
        ShowMessageBox(this,
                       FormatString(g_strOneParDlg.Msg_ClNtFndInTlr, centreLines - set,
                                    FormatMsTime(s_last.date, false),
                                    int(std::min(std::trunc(toleranceMs / 1000), double(INT32_MAX)))),
                       g_strCommon.Info, MB_OK | MB_ICONINFORMATION);
}
