/*
 * Asks for the two paths, runs the import as a job of the progress host and shows its messages. A
 * DifRunContext carries the input to the worker and the messages back.
 */
#include "importexport/gui/DifImportCommand.h"

#include "controls/RouteResultDlg.h"
#include "database/Progress.h"
#include "importexport/DifImport.h"
#include "importexport/gui/DifImportDlg.h"
#include "model/tree/ITreeWindowSink.h"

#include <vector>

namespace {

struct DifRunContext {
    CProgress* host = nullptr;
    I_Db* db = nullptr;
    ITreeWindowSink* sink = nullptr;
    QString cfgPath;
    QString csvFolder;
    std::vector<RouteResultItem> messages;
};

void DifImportWorker(ProgressJob* job) {
    auto* run = static_cast<DifRunContext*>(job->userData);
    // The progress window is fetched here, inside the job, and not when the context is filled.
    ImportDifCsv(run->db, run->host->GetProgressWindow(), run->cfgPath, run->csvFolder, run->messages,
                 run->sink);
}

} // namespace

void RunDifImportCommand(CProgress& host, I_Db* db, ITreeWindowSink* sink, QWidget* parent) {
    CDIFImportDlg dlg(parent);
    if (dlg.DoModal() != platform::ui::IDOK || !db)
        return;
    DifRunContext run;
    run.host = &host;
    run.db = db;
    run.sink = sink;
    run.cfgPath = dlg.GetConfigPath();
    run.csvFolder = dlg.GetCsvFolder();
    // The context lives on this stack and its messages are read right after, so Run must not
    // return before the worker has finished.
    host.Run(&DifImportWorker, &host, QStringLiteral("DIF Import"), &run, false);
    if (!run.messages.empty()) {
        CRouteResultDlg result(nullptr, run.messages, 2);
        result.DoModal();
    }
    if (sink)
        sink->Repaint();
}
