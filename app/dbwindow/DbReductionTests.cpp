/*
 * Tries out the spectrum reduction with chosen thresholds and writes down what would be kept. One
 * command takes a single spectrum cell, asks for the limits, runs the reduction once and writes a
 * report with one row per record, plus a plain list of ones and zeros. The other sweeps the
 * threshold upwards over the selected cells in a worker, and writes the collected protocol to a
 * text file once the run has succeeded. Both read the outcome from the result map that
 * ReduceSpectrumRecords fills. Presets for the first command come from a text cell under the same
 * measuring point, and its report goes back into a file cell there.
 */
#include "app/dbwindow/DbReductionTests.h"

#include "app/DbChild.h"
#include "app/dbwindow/DbSpectrumReduction.h"
#include "controls/OneParamDlg.h"
#include "controls/OpenWrittenFile.h"
#include "core/DateTimeText.h"
#include "core/FileUtils.h"
#include "core/FormatString.h"
#include "core/NumberText.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ProgramFolders.h"
#include "core/ProgramTime.h"
#include "core/ShellUtils.h"
#include "core/TextFiles.h"
#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrDataReduceDlg.h"
#include "model/cells/CellBinaries.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"
#include "model/tree/TreePaths.h"
#include "platform/ui/GuiThread.h"
#include "platform/ui/MessageBox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <memory>

using namespace platform::ui;

// Each line can give one preset, such as "abs:0.5 rel:0.2 thl:1", with the keys in free order.
// Items without a colon and unknown keys are ignored. A line is dropped unless all three values
// are present and not negative, so "abs:0.5 rel:0.2" adds nothing. Presets are appended, and what
// the caller already has in the vector stays.
void ParseReductionDefaults(const QString& text, std::vector<ReductionDefaults>& out) {
    for (QString line : text.split(u'\n')) {
        // Text with Windows line ends leaves a carriage return after the split, which would
        // otherwise stick to the last value.
        if (line.endsWith(u'\r'))
            line.chop(1);
        bool hasAbs = false, hasRel = false, hasThl = false;
        ReductionDefaults d;
        for (const QString& item : line.split(u' ', Qt::SkipEmptyParts)) {
            const qsizetype colon = item.indexOf(u':');
            if (colon < 0)
                continue;
            const QString key = item.left(colon);
            const double value = TextToDouble(item.mid(colon + 1));
            if (key == QLatin1String("abs")) {
                d.abs = value;
                // The flag follows the latest value, so when a key is repeated, a negative second
                // value also cancels a good first one.
                hasAbs = value >= 0;
            } else if (key == QLatin1String("rel")) {
                d.rel = value;
                hasRel = value >= 0;
            } else if (key == QLatin1String("thl")) {
                d.thl = value;
                hasThl = value >= 0;
            }
        }
        if (hasAbs && hasRel && hasThl)
            out.push_back(d);
    }
}

namespace {

// The cells below the cell's measuring point; empty without one.
std::vector<CDataCell*> CellsOfPoint(CDataCell* cell) {
    std::vector<CDataCell*> cells;
    if (CBranch* point = cell ? cell->GetMeasPoint() : nullptr)
        point->CollectCells(cells);
    return cells;
}

} // namespace

// Only the first text cell whose text can be read is used. The search stops there even if that
// text holds no complete preset, and the vector then stays as it was.
void ReadReductionDefaultsFromNote(CDataCell* cell, std::vector<ReductionDefaults>& out) {
    for (CDataCell* c : CellsOfPoint(cell)) {
        auto* note = dynamic_cast<CDataCellTxt*>(c);
        QString text;
        if (note && note->GetText(text)) {
            ParseReductionDefaults(text, out);
            return;
        }
    }
}

// The file must already be on disk, so callers write it first. The first file cell of the
// measuring point takes it; without such a cell the report simply remains in its folder.
void AttachReportToFileCell(CDataCell* cell, const QString& path) {
    if (!QFileInfo::exists(path))
        return;
    for (CDataCell* c : CellsOfPoint(cell)) {
        if (auto* files = dynamic_cast<CDataCellFile*>(c)) {
            FileItemInfo item;
            item.time = GetLocalTimeMs();
            item.name = QFileInfo(path).fileName();
            files->StoreFile(item, path);
            return;
        }
    }
}

namespace {

void ShowError(CDBChild* wnd, const QString& text) {
    ShowMessageBox(wnd, text, g_strCommon.Error, MB_OK | MB_ICONERROR);
}

// The answer is written only after OK, so on a cancel the caller's text is unchanged.
bool AskValue(CDBChild* wnd, const QString& title, const QString& initial, QString& answer) {
    OneParamDlg dlg(title, QStringLiteral("Value"), initial, wnd);
    if (dlg.DoModal() != IDOK)
        return false;
    answer = dlg.m_Text;
    return true;
}

// Cancelling and entering text that is not a number both give false, so the caller cannot tell
// them apart and treats both as the end of the command.
bool AskReal(CDBChild* wnd, const QString& title, double initial, double& value) {
    QString text;
    return AskValue(wnd, title, FormatValueText(initial, 3), text) && ParseDoubleText(text, value);
}

bool AskInt(CDBChild* wnd, const QString& title, int32_t& value) {
    QString text;
    return AskValue(wnd, title, QStringLiteral("1"), text) && ParseIntText(text, value);
}

// Exactly -1 stands for no amplitude and prints as dashes. The direct comparison works because -1
// has an exact float form.
QString Amplitude(float v) {
    return v == -1.0f ? QStringLiteral("------ ") : FormatString(QStringLiteral("%04.4f "), v);
}

} // namespace

void CDBChild::OnReduceSpectrumTest() {
    std::vector<CDataCell*> selected;
    CollectSelectedCells(selected);
    // The command needs exactly one selected cell and that one must be a spectrum cell; otherwise
    // it ends without a message.
    auto* cell = selected.size() == 1 ? dynamic_cast<CDataCellSpec*>(selected.front()) : nullptr;
    if (!cell)
        return;
    const QString unit = UnitToText(cell->GetUnit());
    std::vector<ReductionDefaults> presets;
    ReadReductionDefaultsFromNote(cell, presets);
    // Only the first preset fills the dialogs; the others in the note are not used here.
    const ReductionDefaults d = presets.empty() ? ReductionDefaults{} : presets.front();

    double absChange = 0, relChange = 0, threshold = 0;
    int32_t highPass = 0, lowPass = 0;
    // The questions are chained with a short circuit, so the first cancelled or unreadable answer
    // skips the rest. The high pass counts as on for any number but 0, while the low pass accepts
    // only 0 and 1.
    if (!AskReal(this, QStringLiteral("Min. Abs. Change [") + unit + u']', d.abs, absChange) ||
        !AskReal(this, QStringLiteral("Min. Rel. Change [0-1]"), d.rel, relChange) ||
        !AskReal(this, QStringLiteral("Thld. of Interest [") + unit + u']', d.thl, threshold) ||
        !AskInt(this, QStringLiteral("10 Hz HP 0=off 1=on"), highPass) ||
        !AskInt(this, QStringLiteral("1600 Hz LP 0=off 1=on"), lowPass) || (lowPass != 0 && lowPass != 1))
        return;

    ReductionResultMap results;
    QString error;
    int run = 0;
    {
        // The inner block ends the life of the wait cursor object before an error box can appear.
        WaitCursor wait;
        run = ReduceSpectrumRecords(this, cell, float(relChange), float(absChange), float(threshold),
                                    highPass != 0, lowPass == 1, {0.0, 1.0}, results, true, true, &error);
    }
    if (run < 0)
        return ShowError(this, error);
    // Only a positive result leads to a report: a negative one shows the error text, and zero ends
    // the command without a message.
    if (run == 0)
        return;

    uint64_t count = 0;
    cell->GetDataCount(count);
    int kept = 0, byLow = 0, bySpec = 0, byOctave = 0, byOther = 0;
    for (const auto& [position, r] : results) {
        (void)position;
        if (!r.kept)
            continue;
        ++kept;
        // The first letter of the reason selects the counter. An empty reason gets a null
        // character, because taking the front of an empty string is not allowed, and is counted
        // under "other". The four counters therefore add up to the kept count.
        const QChar first = r.reason.isEmpty() ? QChar() : r.reason.front();
        if (first == u'L')
            ++byLow;
        else if (first == u'S')
            ++bySpec;
        else if (first == u'O')
            ++byOctave;
        else
            ++byOther;
    }
    SYSTEMTIME now{};
    GetLocalSystemTime(now);
    QString report = QStringLiteral("Date/Time: ") + FormatSystemTime(now, false) + u'\n';
    report += QStringLiteral("DB: ") + GetTreeItemPath(cell, true) + QStringLiteral("\n\n");
    report +=
        QStringLiteral("ABS. CHANGE ") + FormatValueText(absChange, 5) + u'[' + unit + QStringLiteral("]\n");
    report += QStringLiteral("REL. CHANGE ") + FormatValueText(relChange, 5) + QStringLiteral("[0-1]\n");
    report += QStringLiteral("INTR. THLD. ") + FormatValueText(threshold, 5) + u'[' + unit +
              QStringLiteral("]\n\n");
    report += QStringLiteral("SPEC. COUNT ") + FormatIntGrouped(int32_t(count)) + u'\n';
    report += QStringLiteral("SPEC REDUC. true\n\n");
    report += QStringLiteral("SAVE COUNT = ") + QString::number(kept) + u'\n';
    report += QStringLiteral("SAVE by <10 Hz COUNT = ") + QString::number(byLow) + u'\n';
    report += QStringLiteral("SAVE by SPEC COUNT = ") + QString::number(bySpec) + u'\n';
    report += QStringLiteral("SAVE by OCTAVE COUNT = ") + QString::number(byOctave) + u'\n';
    report += QStringLiteral("SAVE by OTHER COUNT = ") + QString::number(byOther) + u'\n';
    report += QStringLiteral("\nHeaders:\n");
    report +=
        QStringLiteral("[1]ID  [2]SAVE (Yes/No) [3] Save by Low/Spec/Octave [4] Condition [5] Freq. Hz [7] "
                       "Ampl Act. [8] Ampl Ref. [9] TOT ") +
        unit + QStringLiteral("\n\n");
    QString superlog;
    // Walks over all record positions and not over the map, so a record without a result still
    // gets a row from a default result. Keys start at 0 and printed numbers at 1: key 0 is row
    // 001. The second text gets one line per record as well, so its line numbers match the rows.
    for (int k = 0; k < int(count); ++k) {
        const auto found = results.find(k);
        const ReductionResult r = found != results.end() ? found->second : ReductionResult{};
        report += FormatString(QStringLiteral("%03d "), k + 1);
        report += FormatIntGrouped(r.kept ? 1 : 0) + u' ';
        report += r.reason.isEmpty() ? QStringLiteral("- ") : QString(r.reason.front()) + u' ';
        report += r.frequency == -1.0f ? QStringLiteral("------- ")
                                       : FormatString(QStringLiteral("%07.1f "), r.frequency);
        report += Amplitude(r.currentAmplitude);
        report += Amplitude(r.referenceAmplitude);
        report += FormatString(QStringLiteral("%04.4f "), r.overall) + u'\n';
        superlog += r.kept ? QStringLiteral("1\n") : QStringLiteral("0\n");
    }

    // The cell's name may hold "/" or "..": it becomes one safe file name in the folder.
    const QString folder = GetExportFolder();
    QDir().mkpath(folder);
    const QString base = folder + u'/' + MakeSafeFileName(cell->GetName());
    // The limits are part of the name, so runs with clearly different limits get separate files.
    // Limits of 0.5, 0.2 and 1 end in "_RED_abs_0.50_rel_0.20_thld_1.00_red_1.txt"; differences
    // beyond two decimals do not show.
    const QString reportPath =
        base + FormatString(QStringLiteral("_RED_abs_%3.2f_rel_%3.2f_thld_%3.2f_red_%d.txt"), absChange,
                            relChange, threshold, 1);
    if (!WriteUnicodeTextFile(reportPath, report, false))
        return ShowError(this, QStringLiteral("WriteStringToFile ERROR"));
    // This has to follow the successful write, since attaching does nothing for a missing file. If
    // the second file fails afterwards, the report stays attached and on disk.
    AttachReportToFileCell(cell, reportPath);
    if (!WriteUnicodeTextFile(base + QStringLiteral("_superlog.txt"), superlog, false))
        return ShowError(this, QStringLiteral("WriteStringToFile ERROR"));
    OpenFolderAndSelectItem(reportPath);
}

// For each cell the threshold rises from the start value in equal steps until too few records are
// kept, and the step before that is the result. With 100 records, a share of 0.25, a start of 0
// and a step of 0.01, kept counts of 60, 30 and 20 stop the loop at 0.02 and give 0.01. The text
// is gathered in the protocol of the parameter block, which the caller writes to a file.
void RunThresholdSweep(CDBChild* wnd, SweepParams& params) {
    const size_t n = params.cells.size();
    for (size_t i = 0; i < n; ++i) {
        if (wnd->IsCancelled())
            return;
        CDataCell* cell = params.cells[i];
        auto* dynamic = cell ? cell->AsDynamic() : nullptr;
        if (!dynamic || !cell->IsSpecType())
            continue;
        const QString path = GetTreeItemPath(cell, false);
        wnd->SetProgressTextThrottled(path);
        // The path is written before the checks, so that an error line below it can be matched to
        // its cell.
        params.protocol += QStringLiteral("==========\r\n") + path + QStringLiteral("\r\n");
        const k220::PhysicalUnit unit = cell->GetUnit();
        // A cell in another unit gets an error line and the sweep goes on with the next cell; the
        // failed flag is not set for it.
        if (!k220::UnitsEqual(unit, k220::UnitG) && !k220::UnitsEqual(unit, k220::UnitMmPerS)) {
            params.protocol += QStringLiteral("Error algorithm require readings in g or mm/s!!!\r\n");
            continue;
        }
        const QString unitText = UnitToText(unit);
        std::unique_ptr<DynRecordIndexEntry[]> index;
        uint64_t count = 0;
        if (!dynamic->GetRecordIndex(index, count, nullptr, 0, 0))
            continue;
        params.protocol += FormatString(QStringLiteral("Count : %d\r\n"), int(count));
        if (count < 10) {
            params.protocol += QStringLiteral("Error algorithm require at least 10 readings!!!\r\n");
            continue;
        }
        // This cell's part of the whole progress, in percent: the second of four cells covers 25
        // to 50. The factor 100.0 makes the division a floating-point one.
        const std::pair<double, double> share{i * 100.0 / n, (i * 100.0 + 100.0) / n};
        float t = params.start;
        for (;;) {
            wnd->SetProgressTextThrottled(FormatString(QStringLiteral("%s - %g"), path, t));
            ReductionResultMap results;
            QString error;
            // The absolute limit moves along with the threshold: at 0.02 and a factor of 0.5 it is
            // 0.01. The relative limit stays at 0.5, with the high pass on and the low pass off,
            // for the whole sweep.
            const float absChange = t * params.absFactor;
            const int run = ReduceSpectrumRecords(wnd, cell, 0.5f, absChange, t, true, false, share, results,
                                                  false, true, &error);
            // Zero ends the whole sweep, not just this cell, and leaves the failed flag unset. A
            // negative result also ends it, but sets the flag so that the caller writes no file.
            if (run == 0)
                return;
            if (run < 0) {
                params.failed = true;
                ShowError(wnd, error);
                return;
            }
            const int kept = int(std::count_if(results.begin(), results.end(),
                                               [](const auto& entry) { return entry.second.kept; }));
            params.protocol += FormatString(QStringLiteral("intThold : %g [%s]; abs %g [%s]; saved : %d\r\n"),
                                            t, unitText, absChange, unitText, kept);
            // The limit is compared as a double and is not rounded: 10 records with a share of
            // 0.25 give 2.5, so 3 kept records continue and 2 stop.
            if (kept < double(count) * params.keepShare)
                break;
            t += params.step;
        }
        // The current threshold already kept too few records, so one step is taken back.
        params.protocol +=
            FormatString(QStringLiteral("RESULT intThold : %g [%s]; \r\n"), t - params.step, unitText);
    }
}

// The parameter block belongs to OnTestLinesSteps, which reads the protocol and the failed flag
// after Run has returned.
void CDBChild::RunThresholdSweepWorker(ProgressJob* job) {
    RunThresholdSweep(static_cast<CDBChild*>(job->arg), *static_cast<SweepParams*>(job->userData));
}

namespace {

// These values fill the dialogs at the first run; later runs show the last accepted answers.
struct SweepAnswers {
    double step = 0.01, start = 0, keep = 0.25, absFactor = 0.5;
};

// lowOpen: the value must be above 0, else 0 or above; always below 1000.
bool AskSweepValue(CDBChild* wnd, const QString& title, double& value, bool aboveZero) {
    OneParamDlg dlg(title, g_strDataReduceDlg.Test_Value, FormatValueText(value, 10), wnd);
    double v = 0;
    if (dlg.DoModal() != IDOK || !ParseDoubleText(dlg.m_Text, v))
        return false;
    // The comparisons are negated so that NaN is refused too. The step has to be above zero,
    // because the sweep would otherwise never move to a higher threshold.
    if ((aboveZero ? !(v > 0) : !(v >= 0)) || !(v < 1000))
        return false;
    // Assigned only after all checks, so a cancelled or refused entry keeps the earlier value for
    // the next dialog.
    value = v;
    return true;
}

} // namespace

void CDBChild::OnTestLinesSteps() {
    // The static object is changed answer by answer. Cancelling at the third question therefore
    // still keeps the first two for the next run.
    static SweepAnswers s_answers;
    SweepAnswers& a = s_answers;
    if (!AskSweepValue(this, g_strDataReduceDlg.Test_Step, a.step, true) ||
        !AskSweepValue(this, QStringLiteral("Start?"), a.start, false) ||
        !AskSweepValue(this, g_strDataReduceDlg.Test_Keep, a.keep, false) ||
        !AskSweepValue(this, QStringLiteral("Abs of IntThold?"), a.absFactor, false))
        return;
    SweepParams params;
    params.step = float(a.step);
    params.start = float(a.start);
    params.keepShare = float(a.keep);
    params.absFactor = float(a.absFactor);
    // The cells are collected before the worker starts, so the sweep works on a fixed list and
    // does not read the selection.
    params.cells = CollectSelectedSpectrumCells();
    // Without a completed run there is no file: the protocol gathered so far is dropped when Run
    // gives false or the sweep has set its failed flag.
    if (!Run(&CDBChild::RunThresholdSweepWorker, this, g_strCommon.Evaluation, &params, true) ||
        params.failed)
        return;
    const QString folder = GetTempFolder();
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/reduce_test_") + FormatMsTimeStamp(GetLocalTimeMs()) +
                         QStringLiteral(".txt");
    // A file of the same name is removed first. If that is not possible, for instance because
    // another program holds it open, the command reports it and stops before writing.
    if (QFile::exists(path) && !QFile::remove(path)) {
        ShowMessageBox(this, FormatString(g_strDataReduceDlg.Test_CannotDeleteFileFmt, path),
                       g_strCommon.Error, MB_OK);
        return;
    }
    if (WriteUnicodeTextFile(path, params.protocol, false))
        OpenWrittenFile(this, path);
    else
        ShowMessageBox(this, FormatString(g_strDataReduceDlg.Test_CannotWriteFileFmt, path),
                       g_strCommon.Error, MB_OK);
}
