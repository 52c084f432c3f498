// The database window's imports into existing cells: stock counts into static cells, CSV files
// of time waveforms and one long two-column file into the selected time-waveform cell.
#include "app/dbwindow/DbCsvImports.h"

#include "app/DbChild.h"
#include "app/tree/DBTree.h"
#include "controls/ActionProgressDlg.h"
#include "controls/DateTimeDlgs.h"
#include "controls/OneParamComboDlg.h"
#include "core/FormatString.h"
#include "core/NumberText.h"
#include "core/ProgramTime.h"
#include "core/gui/FileDialogs.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrExpImp.h"
#include "database/I_Db.h"
#include "model/cells/DataCellBranches.h"
#include "model/tree/MeasValue.h"
#include "model/tree/TreePaths.h"
#include "platform/ui/GuiThread.h"
#include "platform/ui/MessageBox.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cfloat>

using namespace platform::ui;

// Brings text files into cells that already exist. The stock path parses the whole file into id
// and count pairs, resolves each id to a static cell, asks for one date and time, then appends one
// value to each cell it can update. The two time-waveform paths check the chosen files, fill a job
// on the stack and hand it with a worker function to RunTimeImport, which runs it under a modal
// progress dialog. The worker sees its data only through the job pointer, so the job has to live
// until that dialog has closed.
std::vector<std::pair<int32_t, int32_t>> ReadStockCounts(const QByteArray& content) {
    std::vector<std::pair<int32_t, int32_t>> counts;
    const auto takeLine = [&counts](const QByteArray& line) {
        // The size test has to come first, as a line without a semicolon gives one field and
        // fields[1] would not exist. The "id" test is case-sensitive, so a heading or an "ID12"
        // line is passed over without a message.
        const QList<QByteArray> fields = line.split(';');
        if (fields.size() < 2 || !fields[0].startsWith("id"))
            return;
        QByteArray id = fields[0];
        qsizetype skip = 0;
        // The whole run of these letters goes, not just the first two: "id12" and "iddi12" both
        // leave "12". The size bound stops a field made only of such letters at its end.
        while (skip < id.size() && (id[skip] == 'i' || id[skip] == 'd'))
            ++skip;
        int32_t cell = 0, count = 0;
        // Each byte is one character of the same code.
        if (ParseIntText(QString::fromLatin1(id.mid(skip)), cell) &&
            ParseIntText(QString::fromLatin1(fields[1]), count))
            counts.emplace_back(cell, count);
    };
    QByteArray line;
    for (const char c : content) {
        // CR is dropped wherever it stands, so files with CRLF and with LF line ends give the same
        // lines.
        if (c == '\r')
            continue;
        if (c == '\n') {
            takeLine(line);
            line.clear();
        } else {
            line.append(c);
        }
    }
    // A last line without its LF counts like the others.
    if (!line.isEmpty())
        takeLine(line);
    return counts;
}

namespace {

// The job of "Import from CSV".
struct TimeCsvJob {
    int imported = 0;
    QStringList paths;
    CDataCellTimeType* cell = nullptr;
};

// The job of "Import Very Long Time".
struct VeryLongTimeJob {
    QString path;
    CDataCellTimeType* cell = nullptr;
    SYSTEMTIME start{};
    int32_t samples = 0;
};

// Null for no selection, for several cells and for a cell of another class; the import commands
// then end without a message.
CDataCellTimeType* SelectedTimeCell(const CDBChild& window) {
    std::vector<CDataCell*> cells;
    window.CollectSelectedCells(cells);
    return cells.size() == 1 ? dynamic_cast<CDataCellTimeType*>(cells.front()) : nullptr;
}

// What the dialog's action reported, one line each; empty without messages.
QString MessagesText(IActionProgressObj& progress) {
    QStringList messages;
    if (progress.HasMessages())
        progress.GetMessages(messages);
    QString text;
    // Every message adds at least its line break, so even an empty one makes the text non-empty
    // and counts as an error in RunTimeImport.
    for (const QString& m : messages)
        text += m + QLatin1Char('\n');
    return text;
}

// The action under the progress dialog, then the errors it reported, or the refreshed views
// and the success text; nothing more after a cancel. The views are refreshed here, on the
// window's thread, once the dialog has closed.
void RunTimeImport(CDBChild& window, ActionDataProgressDlg::Action action, void* job, const QString& done) {
    ActionDataProgressDlg dialog(g_strCommon.Import, g_strCommon.Import, 100, std::move(action), job,
                                 &window);
    dialog.DoModal();
    if (dialog.IsCancelled())
        return;
    const QString errors = MessagesText(dialog);
    if (!errors.isEmpty()) {
        ShowMessageBox(&window, errors, g_strCommon.Error, MB_OK | MB_ICONERROR);
        return;
    }
    window.UpdateAllGraphs(1, 0);
    window.RefreshDataList();
    ShowMessageBox(&window, done, g_strCommon.Info, MB_OK | MB_ICONINFORMATION);
}

} // namespace

// Works in three steps: pairs to cells, the date dialog, the stores. Nothing is written before the
// date is confirmed, so a cancel there leaves the cells as they were.
void CDBChild::OnKovraImport() {
    QString path;
    if (!ShowOpenFileDialog({QStringLiteral("csv")}, path) || !QFileInfo::exists(path))
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ShowMessageBox(this, g_strExpImp.CsvCnt_CannotOpenFile, g_strCommon.Error, MB_OK);
        return;
    }
    const auto counts = ReadStockCounts(file.readAll());
    file.close();
    // The cells in the order of their first line; a later line replaces the count.
    std::vector<std::pair<CDataCellStatic*, int32_t>> map;
    QString missing;
    for (const auto& [id, count] : counts) {
        // An unknown id and the id of a cell that is not static both end as null here and are
        // listed together as not found.
        CDataCell* found = m_pDb ? m_pDb->FindCell(id) : nullptr;
        auto* cell = found && found->IsStatic() ? dynamic_cast<CDataCellStatic*>(found) : nullptr;
        if (!cell) {
            missing += FormatString(u"%d - %s\r\n", id, g_strExpImp.CsvCnt_CellNotFound);
            continue;
        }
        // A linear search keeps the order of first appearance: lines for cells 5, 7 and 5 again
        // with counts 3, 1 and 9 give cell 5 with 9, then cell 7 with 1.
        auto it = std::find_if(map.begin(), map.end(), [cell](const auto& e) { return e.first == cell; });
        if (it != map.end())
            it->second = count;
        else
            map.emplace_back(cell, count);
    }
    if (map.empty()) {
        ShowMessageBox(this, FormatString(g_strExpImp.CsvCnt_NoValidCellsFmt, missing), g_strCommon.Error,
                       MB_OK);
        return;
    }
    // Some ids not found is only a notice; the import goes on with the cells that were.
    if (!missing.isEmpty())
        ShowMessageBox(this, FormatString(g_strExpImp.CsvCnt_SomeCellsNotFoundFmt, missing),
                       g_strCommon.Error, MB_OK);
    OneParamDateTime when(GetLocalTimeMs(), g_strExpImp.CsvCnt_ImportedDataTime, this);
    if (when.DoModal() != IDOK)
        return;
    QString summary;
    {
        WaitCursor wait;
        // Each cell stands alone: a failure is told and skips to the next one, and cells stored
        // earlier in the loop keep their new value.
        for (const auto& [cell, count] : map) {
            const QString cellPath = GetTreeItemPath(cell, true);
            std::vector<MeasValue> values;
            // The full list is read because the store below gets the old values and the new one
            // together.
            if (!m_pDb->ReadStaticValues(cell, values)) {
                ShowMessageBox(this, FormatString(g_strExpImp.CsvCnt_CannotReadCellFmt, cellPath),
                               g_strCommon.Error, MB_OK);
                continue;
            }
            // A negative count is a withdrawal and needs a last value to be taken from; this test
            // also keeps values.back() away from an empty list.
            if (count < 0 && values.empty()) {
                ShowMessageBox(this, FormatString(g_strExpImp.CsvCnt_CannotSubtractEmptyFmt, cellPath),
                               g_strCommon.Error, MB_OK);
                continue;
            }
            MeasValue value{};
            double main = count;
            // A count of zero or more is the new level itself, a negative one a change to the last
            // level. With a last value of 20, count 5 stores 5 and count -5 stores 15.
            if (count >= 0) {
                InitMeasValue(value);
                SetMeasValueType(value, 1);
            } else {
                // Starting from a copy carries over whatever the setters below do not replace.
                value = values.back();
                double last = 0;
                GetMeasValueComponent(value, 0, last);
                main = last + count;
                // A last value of 3 with count -5 would give -2 and is refused; a result of
                // exactly zero is accepted.
                if (main < 0) {
                    ShowMessageBox(
                        this, FormatString(g_strExpImp.CsvCnt_NegativeCountFmt, cellPath, int(last), count),
                        g_strCommon.Error, MB_OK);
                    continue;
                }
            }
            // From here both cases are treated alike, so the copied value also gets the chosen
            // time and its own severity, unit code and speed.
            SetMeasValueMain(value, main);
            SetMeasValueSeverity(value, 0);
            SetRecordTimeMs(value, when.m_Time);
            SetMeasValueUnitCode(value, 0);
            SetMeasValueSpeed(value, DBL_MAX);
            values.push_back(value);
            if (!cell->StoreStaticValues(values, nullptr, 0, 100)) {
                ShowMessageBox(this, FormatString(g_strExpImp.CsvCnt_SaveErrorFmt, cellPath, count),
                               g_strCommon.Error, MB_OK);
                continue;
            }
            // Runs only after a successful store, so the alarms are evaluated with the new value
            // in place.
            cell->EvaluateAlarms(nullptr, 0, 100);
            // The line shows the resulting level and, in brackets, the count from the file, such
            // as 15(-5). The cast to int cuts off a fraction.
            summary += FormatString(u"%s - %d(%d)\r\n", cellPath, int(main), count);
        }
    }
    ShowMessageBox(this, summary, QStringLiteral("Info"), MB_OK);
    RepaintTree();
    UpdateActiveTabGraphs();
}

void CDBChild::OnImportTimeCsv() {
    QStringList files;
    if (!ShowOpenFilesDialog({QStringLiteral("csv")}, files, this) || files.isEmpty())
        return;
    constexpr qint64 kLimit = 100LL * 1024 * 1024;
    // All files are checked before the first is imported, so one missing or oversized file refuses
    // the whole choice. A file of exactly 104,857,600 bytes still passes.
    for (const QString& path : files) {
        const QFileInfo info(path);
        if (!info.exists()) {
            ShowMessageBox(this, QStringLiteral("File size calculation ") + path + QStringLiteral(" failed."),
                           QString(), MB_OK);
            return;
        }
        if (info.size() > kLimit) {
            ShowMessageBox(this,
                           QStringLiteral("The file ") + path +
                               QStringLiteral(" is too large. The maximum allowed size is 100MB."),
                           g_strCommon.Warning, MB_OK | MB_ICONWARNING);
            return;
        }
    }
    TimeCsvJob job;
    job.cell = SelectedTimeCell(*this);
    if (!job.cell)
        return;
    job.paths = files;
    RunTimeImport(*this, &CDBChild::RunTimeCsvImport, &job,
                  QStringLiteral("Measurement have been imported."));
}

// The worker of OnImportTimeCsv. It shows no message box itself; RunTimeImport tells the outcome
// after the dialog has closed.
void CDBChild::RunTimeCsvImport(IActionProgressObj* progress, void* data) {
    auto* job = static_cast<TimeCsvJob*>(data);
    if (!progress || !job || !job->cell)
        return;
    const float total = progress->GetTotal() > 0 ? progress->GetTotal() : 100.f;
    // Each file gets an equal part of the bar: with a total of 100 and four files the share is 25,
    // and the third file moves it from 50 to 75. The lower bound of 1 avoids a division by zero
    // for an empty list.
    const double share = double(total) / double(std::max<qsizetype>(job->paths.size(), 1));
    for (qsizetype i = 0; i < job->paths.size(); ++i) {
        // A cancel seen here keeps the remaining files from being started; it does not undo the
        // files before it.
        if (progress->IsCancelled())
            break;
        int32_t recordId = 0;
        if (job->cell->ImportCsvRecords(job->paths[i], recordId, progress, i * share, (i + 1) * share))
            ++job->imported;
    }
    progress->SetPosition(total);
}

void CDBChild::OnImportVeryLongTime() {
    QStringList files;
    if (!ShowOpenFilesDialog({QStringLiteral("csv"), QStringLiteral("txt")}, files, this) || files.isEmpty())
        return;
    if (files.size() > 1) {
        ShowMessageBox(this, QStringLiteral("Select only one file"), g_strCommon.Warning,
                       MB_OK | MB_ICONWARNING);
        return;
    }
    OneParamDateTime when(GetLocalTimeMs(), QStringLiteral("Start Date/Time"), this);
    if (when.DoModal() != IDOK)
        return;
    // 2048 is placed ahead of the ascending powers of two, which run from 64 (1 << 6) to 524,288
    // (1 << 19).
    std::vector<QString> options{FormatIntGrouped(2048)};
    for (int power = 6; power <= 19; ++power)
        options.push_back(FormatIntGrouped(1 << power));
    OneParamComboDlg choice(QStringLiteral("Divide by Samples"), QStringLiteral("Samples"), &options, this);
    if (choice.DoModal() != IDOK)
        return;
    ImportVeryLongTimeFile(files.front(), MsToSystemTime(when.m_Time), TextToInt(choice.m_Selected));
}

// Asks for no further input: path, start and division come from the caller, while the target is
// the cell selected at the time of the call.
void CDBChild::ImportVeryLongTimeFile(const QString& path, const SYSTEMTIME& start, int32_t samples) {
    if (!QFileInfo::exists(path))
        return;
    VeryLongTimeJob job;
    job.cell = SelectedTimeCell(*this);
    if (!job.cell)
        return;
    job.path = path;
    job.start = start;
    job.samples = samples;
    RunTimeImport(*this, &CDBChild::RunVeryLongTimeImport, &job,
                  path + QStringLiteral(" measurements have been imported."));
}

void CDBChild::RunVeryLongTimeImport(IActionProgressObj* progress, void* data) {
    auto* job = static_cast<VeryLongTimeJob*>(data);
    if (!progress || !job || !job->cell)
        return;
    // The single file has the whole range from 0 to 100 to itself, so no share is worked out as
    // for several CSV files.
    job->cell->ParseCsvColumns(job->path, SystemTimeToMs(job->start), job->samples, progress, 0, 100);
    progress->SetPosition(progress->GetTotal() > 0 ? progress->GetTotal() : 100.f);
}
