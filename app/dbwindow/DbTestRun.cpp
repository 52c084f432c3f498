// The test run of spectrum saving: for a chosen time the collector saves every reading of the
// chosen spectrum cells at a fixed interval; the evaluation then runs the averaging test over
// what was saved.
#include "app/dbwindow/DbTestRun.h"

#include "app/DbChild.h"
#include "app/dbtools/InfoSaveMessage.h"
#include "app/dbwindow/DbSpectrumAveraging.h"
#include "controls/OneParamDlg.h"
#include "core/FormatString.h"
#include "core/NumberText.h"
#include "core/ProgramTime.h"
#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrDataReduceDlg.h"
#include "database/I_Db.h"
#include "model/cells/CellXml.h"
#include "model/cells/DataCell.h"
#include "online/servicelink/ServiceLink.h"
#include "platform/ui/GuiThread.h"
#include "platform/ui/MessageBox.h"

#include <cfloat>
#include <chrono>
#include <thread>

using namespace platform::ui;

std::vector<CDataCell*> CDBChild::CollectSelectedCellsOfTree() const {
    std::vector<CDataCell*> cells;
    CollectSelectedCells(cells);
    return cells;
}

namespace {

// A whole number of seconds; false on Cancel or a text that is no number.
bool AskSeconds(QWidget* owner, const QString& title, int32_t& seconds) {
    OneParamDlg dialog(title, QStringLiteral("Value"), FormatIntGrouped(120), owner);
    return dialog.DoModal() == IDOK && ParseIntText(dialog.m_Text, seconds);
}

} // namespace

void CDBChild::OnStartTestRun() {
    if (!m_pDb)
        return;
    const std::vector<CDataCell*> cells = CollectSelectedSpectrumCells();
    if (cells.empty()) {
        ShowMessageBox(this, g_strCommon.OnlineSettings_NoCellsToEvaluate, g_strCommon.Warning,
                       MB_ICONINFORMATION);
        return;
    }
    int32_t interval = 0, length = 0;
    if (!AskSeconds(this, QStringLiteral("Interval [sec]?"), interval) ||
        !AskSeconds(this, QStringLiteral("How long [sec]?"), length))
        return;
    // The record keeps the regulators as they are now: it is written before they change.
    std::vector<CDataCell*> recorded = cells;
    if (!TellInfoSave(this, m_pDb, m_pDb->WriteTestRun(recorded, GetLocalTimeMs(), double(length)) == 1))
        return;
    for (CDataCell* cell : cells) {
        XmlCellParams* params = cell->GetParams();
        if (!params || !params->Regulator)
            continue;
        params->Regulator->saveIntervalSec = interval;
        params->Regulator->intervalOnly = 1;
        cell->InsertIntoDb();
    }
    // Straight to the service: the collector reads the record and runs the test.
    const QString name = m_pDb->GetName();
    QString error;
    bool requested = false;
    platform::ui::RunAwayFromGui([&] { requested = RequestCollectorStart(name, 0, error); });
    if (!requested) {
        ShowMessageBox(this, FormatString(u"Can't start because %s", error), g_strCommon.Error, MB_OK);
        return;
    }
    {
        WaitCursor wait;
        const auto start = std::chrono::steady_clock::now();
        while (!IsCollectorRunning(name) &&
               std::chrono::steady_clock::now() - start < std::chrono::milliseconds(kTestRunStartWaitMs))
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EnsureVigiloStarted();
}

void CDBChild::OnEvaluateTestRun() {
    if (!m_pDb)
        return;
    AveragingParams params;
    params.lineShare = 0.05;
    params.relChange = 0.3f;
    params.bandMode = 0;
    params.absoluteBase = 0;
    params.absoluteShare = 0.5f;
    params.timeWindow = {0, DBL_MAX};
    std::vector<CDataCell*> cells;
    double start = 0, length = 0;
    m_pDb->ReadTestRun(cells, start, length);
    OneParamDlg dialog(g_strDataReduceDlg.Test_KeepPercent, g_strDataReduceDlg.Test_Value,
                       FormatValueText(3, 10), this);
    double share = 0;
    if (dialog.DoModal() != IDOK || !ParseDoubleText(dialog.m_Text, share) || !(share > 0))
        return;
    params.lineShare = share / 100.0;
    for (CDataCell* cell : cells)
        params.AddCell(cell);
    Run(&CDBChild::RunSpectrumAveragingWorker, this, g_strCommon.Evaluation, &params, true);
}
