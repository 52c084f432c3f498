// The report commands of the database window: each collects the tree's selection, asks for
// the report's settings where it has any, lets its report write the HTML and shows it on a new
// report page of the graph pane (some also copy the tables, write a file or open the browser).
#include "app/DbChild.h"

#include "app/dbtools/AlarmReportColsDlg.h"
#include "app/dbtools/BasicReportDlgs.h"
#include "app/dbtools/PureDelvanFilterDlg.h"
#include "app/dbwindow/ReportSpecAnalysisSetup.h"
#include "app/tree/DBTree.h"
#include "controls/DateIntervalDlgs.h"
#include "controls/OpenWrittenFile.h"
#include "core/DateTimeText.h"
#include "core/FileUtils.h"
#include "core/FormatString.h"
#include "core/ProgramTime.h"
#include "core/ShellUtils.h"
#include "core/StringUtils.h"
#include "core/TextFiles.h"
#include "core/gui/ClipboardUtils.h"
#include "core/gui/FileDialogs.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrHTML_Protocol.h"
#include "core/texts/StrMenu.h"
#include "database/I_Db.h"
#include "dialogs/FailureFilterDlg.h"
#include "graphs/tabs/GraphTabCtrl.h"
#include "model/cells/DataCell.h"
#include "model/tree/Branch.h"
#include "model/tree/TreeSearch.h"
#include "platform/ui/GuiThread.h"
#include "platform/ui/MessageBox.h"
#include "reports/HTMLReport.h"
#include "reports/HTMLTab.h"
#include "reports/OnlineConfigReport.h"
#include "reports/ReportData.h"
#include "reports/ReportPage.h"
#include "reports/SpecPeakReport.h"
#include "settings/UserGlobalSettings.h"

#include <QDir>
#include <QFileInfo>

#include <functional>

using namespace platform::ui;

namespace {

// Puts up an information box under the common title; owner is the window the box belongs to. The
// report commands use it for outcomes that are no error, such as a selection without records.
void ShowInfo(QWidget* owner, const QString& text) {
    ShowMessageBox(owner, text, g_strCommon.Info, MB_OK | MB_ICONINFORMATION);
}

void ShowWarning(QWidget* owner, const QString& text) {
    ShowMessageBox(owner, text, g_strCommon.Warning, MB_OK | MB_ICONWARNING);
}

// The report on its new page, which becomes the active one. A page that could not take the
// report (its page file could not be written) would stay empty: it goes, and the user is told.
bool ShowOnNewPage(QWidget* owner, CGraphTabCtrl& tabs, HTMLTab* page, const QString& html) {
    // AddReport decides whether the page may stay, so the page is activated only after it has
    // taken the HTML. After ClosePage the page pointer must not be used again, which is why this
    // branch returns at once.
    if (!page->AddReport(html)) {
        CTab* failed = page;
        tabs.ClosePage(failed);
        ShowWarning(owner, g_strHTML_Protocol.ProtocolFailed);
        return false;
    }
    tabs.ActivatePage(page);
    return true;
}

// Steps 3 to 8 of a report run once its report holds the items: the HTML under the wait
// cursor, the failure box, the copy of the tables and the new page.
// An empty failure text leaves the telling to the caller. True when the report was made; a
// page that could not show it has told so itself.
bool FinishReport(CDBChild& window, HTMLReport& report, const std::function<bool(QString&)>& generate,
                  const QString& failureText) {
    QString html;
    bool done = false;
    {
        // The wait cursor lives only in this block. It has to be gone before the failure box below
        // comes up, or the user would answer the box under a busy cursor.
        WaitCursor wait;
        done = generate(html);
    }
    if (!done) {
        if (!failureText.isEmpty())
            ShowInfo(&window, failureText);
        return false;
    }
    // The copy comes before the page, so the tables reach the clipboard even when the page can't
    // be shown. The result of ShowReportPage is dropped on purpose of the contract above: true
    // means the HTML was made, not that it is visible.
    window.CopyReportTableToClipboard(html, QStringLiteral("table"));
    window.ShowReportPage(report.GetTabName(window.GetGraphTabCtrl()), html);
    return true;
}

// The short form for reports that need nothing but their items: Generate makes the HTML, and a
// false result is told as "no record found". The report must have its items, and its filter or
// range if it has one, before this call.
void FinishReport(CDBChild& window, HTMLReport& report) {
    FinishReport(
        window, report, [&report](QString& html) { return report.Generate(html); },
        g_strHTML_Protocol.InfoMsg_NoRecordFound);
}

// Returns the selection by value in a fresh vector. Without a tree it is empty, so callers that
// take the front item have to test for that first.
std::vector<I_TreeItem*> SelectedItems(const CDBTree* tree) {
    std::vector<I_TreeItem*> items;
    if (tree)
        tree->GetSelectedItems(items);
    return items;
}

// The report's page in the browser: a private file in the temporary folder, opened only when
// it could be made.
void OpenBasicReportInBrowser(QWidget* owner, const QString& html) {
    StylePage page;
    page.styleSheet = LoadStyle();
    page.body = html;
    const QString path =
        QDir(GetSystemTempPath())
            .filePath(QStringLiteral("repbsc_") + MakeReportFileStamp() + QStringLiteral(".html"));
    // The file is opened only after a successful write. When the write fails nothing is opened and
    // no box appears here.
    if (WriteNewPrivateUnicodeTextFile(path, HtmlPage(page)))
        OpenWrittenFile(owner, path);
}

// "Basic_" and the local date and time as a lower-case file name, every "." a "_".
QString ProposeBasicTextName() {
    SYSTEMTIME now;
    GetLocalSystemTime(now);
    // Only the date and time pass through MakeValidLowerFileName; the menu text in front keeps its
    // case. The dots go last, over the whole name, so that a date such as 05.03.2024 gives
    // 05_03_2024 and its tail can't be taken for a file extension.
    QString name = g_strMenu.Page_Rep_Basic + QStringLiteral("_") +
                   MakeValidLowerFileName(FormatSystemDate(now) + QStringLiteral("_") +
                                          FormatSystemTimeOfDay(now, true, false));
    name.replace(QChar(u'.'), QChar(u'_'));
    return name;
}

// The machine the machine report is about: a machine itself, the next machine (else the
// previous one) from another branch, a cell's own machine.
CBranch* FindReportMachine(I_TreeItem* item) {
    // The cell is tested before the branch because the two need different answers: a cell knows
    // its machine, while a branch has to be asked for its type first. An item that is neither, or
    // a null item, ends as null.
    if (auto* cell = dynamic_cast<CDataCell*>(item))
        return cell->GetMachine();
    auto* branch = dynamic_cast<CBranch*>(item);
    if (!branch)
        return nullptr;
    if (branch->GetType() == BRANCH_MACHINE)
        return branch;
    // Looks forward first and backward only when nothing follows. If both searches fail, the cast
    // of the null pointer gives null again, which the caller reports as no machine selected.
    I_DB_TreeItem* machine = NextMachine(branch, false);
    if (!machine)
        machine = PreviousMachine(branch, false);
    return dynamic_cast<CBranch*>(machine);
}

// The frequency in the display unit as Hz; unchanged when the unit is not a frequency.
double FrequencyToHz(double value, const k220::PhysicalUnit& unit) {
    double hz = value;
    // The converted number is used only when ConvertValue reports success. With kHz as the display
    // unit a limit of 2 becomes 2000; with a unit that can't be converted to Hz the 2 is passed on
    // as it is.
    return k220::ConvertValue(value, hz, &unit, &k220::UnitHz) ? hz : value;
}

} // namespace

CDBChild::ReportInterval& CDBChild::StatisticsInterval() {
    // One object for the whole program run, created at the first call. All database windows share
    // it, so an interval accepted in one window is the proposal in the next, and it is gone when
    // the program ends unless something else stores it.
    static ReportInterval interval;
    return interval;
}

CDBChild::ReportInterval& CDBChild::SpecPeakInterval() {
    // Kept apart from the statistics interval, so that choosing dates for one report leaves the
    // other's proposal alone. It has the same lifetime and is shared between windows in the same
    // way.
    static ReportInterval interval;
    return interval;
}

// Does nothing unless the user's setting asks for the copy, so callers needn't test it. Only the
// named element is cut out of the report, and it is wrapped into a page with the style sheet,
// because the cut-out piece alone would carry no styles.
void CDBChild::CopyReportTableToClipboard(const QString& html, const QString& element) {
    if (!g_UserGlobalSettings.ReportCopyToClipboard)
        return;
    StylePage page;
    page.styleSheet = LoadStyle();
    page.body = ExtractHtmlElement(html, element);
    CopyHtmlToClipboard(HtmlPage(page));
}

bool CDBChild::ShowReportPage(const QString& name, const QString& html) {
    CGraphTabCtrl* tabs = GetGraphTabCtrl();
    // The cast also covers a page that was not created, since casting null gives null. The result
    // is false without a graph pane, without an HTML page, or when the page refused the report;
    // only the last case is told to the user, by ShowOnNewPage.
    auto* page = tabs ? dynamic_cast<HTMLTab*>(tabs->CreateHtmlPage(name)) : nullptr;
    return page && ShowOnNewPage(this, *tabs, page, html);
}

void CDBChild::OnReportAlarm() {
    if (!m_pTree)
        return;
    cUserGlobalSettings& s = g_UserGlobalSettings;
    std::vector<int32_t> columns;
    s.GetReportAlarmCols(columns);
    // Fallback for settings that hold no column choice, so the report and the dialog never start
    // with an empty list.
    if (columns.empty())
        columns = {0, 1, 2, 4, 5, 6, 7};
    // Stored values are brought into range before use: a count of 0 or below becomes 1, and a
    // layout other than 1 or 2 becomes 1. This matters most when the dialog is switched off,
    // because then nothing else corrects them.
    int32_t readings = s.ReportAlarmColLastN > 0 ? s.ReportAlarmColLastN : 1;
    int32_t layout = s.ReportAlarmColFormat == 1 || s.ReportAlarmColFormat == 2 ? s.ReportAlarmColFormat : 1;
    if (s.ReportAlarmColsDlg) {
        CSelColRepAlarmDlg dialog(columns, {0, 4, 6}, readings, layout, this);
        if (dialog.DoModal() != IDOK)
            return;
        dialog.GetResult(columns, readings, layout);
        // The columns are written and read back at once, so this run uses the list in the form the
        // settings hand out, just as a later run without the dialog will.
        s.SetReportAlarmCols(columns);
        s.GetReportAlarmCols(columns);
        s.ReportAlarmColLastN = readings;
        s.ReportAlarmColFormat = layout;
        // Once the user gives up being asked, later runs skip the dialog and take the columns,
        // count and layout stored above.
        if (!dialog.m_AskAgain)
            s.ReportAlarmColsDlg = 0;
    }
    CAlarmReport report;
    report.SetItems(SelectedItems(m_pTree));
    // The lambda captures by reference, which is fine because FinishReport calls it before
    // returning. This report has its own failure text, as an empty result means no alarms rather
    // than no records.
    FinishReport(
        *this, report, [&](QString& html) { return report.GenerateHtml(html, columns, readings, layout); },
        g_strHTML_Protocol.InfoMsg_NoAlarmFound);
}

void CDBChild::OnReportStructure() {
    if (!m_pTree)
        return;
    CStructureReport report;
    report.SetItems(SelectedItems(m_pTree));
    FinishReport(*this, report);
}

void CDBChild::OnReportBasic() {
    if (!m_pTree)
        return;
    CSelColIntRepBaseDlg dialog(m_pDb, this);
    if (dialog.DoModal() != IDOK)
        return;
    // The report runs through its own steps instead of FinishReport, because its settings decide
    // between the browser and a page of the graph pane. The table copy is made in both cases.
    CBasicReport report(dialog.m_Settings);
    report.SetItems(SelectedItems(m_pTree));
    QString html;
    bool done = false;
    {
        WaitCursor wait;
        done = report.GenerateByLayout(html);
    }
    if (!done) {
        ShowInfo(this, g_strHTML_Protocol.InfoMsg_NoRecordFound);
        return;
    }
    CopyReportTableToClipboard(html, QStringLiteral("table"));
    if (report.m_Settings.openInBrowser)
        OpenBasicReportInBrowser(this, html);
    else
        ShowReportPage(report.GetTabName(GetGraphTabCtrl()), html);
}

void CDBChild::OnReportBasicText() {
    CSelColIntRepBaseDlg dialog(m_pDb, this);
    if (dialog.DoModal() != IDOK || !m_pTree)
        return;
    // The selection is collected before the save dialog opens, so the report is about what was
    // selected when the settings were accepted.
    CBasicReport report(dialog.m_Settings);
    report.SetItems(SelectedItems(m_pTree));
    QString path;
    if (!ShowSaveFileDialog(this, ProposeBasicTextName(), QStringLiteral("txt"), path))
        return;
    bool written = false;
    {
        WaitCursor wait;
        // Success needs both a true result and a file that really exists, because the path is
        // shown to the user and handed to the folder window next.
        written = report.WriteTextFile(path) && QFileInfo::exists(path);
    }
    if (!written) {
        ShowInfo(this, g_strHTML_Protocol.InfoMsg_NoRecordFound);
        return;
    }
    // The folder window may not come up on every desktop: the user learns where the file went.
    ShowInfo(this, FormatString(g_strHTML_Protocol.InfoMsg_ReportSavedTo, QDir::toNativeSeparators(path)));
    OpenFolderAndSelectItem(path);
}

void CDBChild::OnReportStatistics() {
    if (!m_pTree)
        return;
    ReportInterval& interval = StatisticsInterval();
    DateIntervalDlg dialog(interval.from, interval.to, g_strCommon.DateInt, this);
    if (dialog.DoModal() != IDOK)
        return;
    // The shared interval is updated only after OK, so a cancelled dialog leaves the old proposal.
    // The report then reads its dates from the updated object.
    interval = {dialog.GetFrom(), dialog.GetTo()};
    CStatisticReport report(interval.from, interval.to);
    report.SetItems(SelectedItems(m_pTree));
    FinishReport(*this, report);
}

void CDBChild::OnReportDelvan() {
    if (!m_pTree)
        return;
    FailureFilter2Dlg dialog(m_pTree, this);
    if (dialog.DoModal() != IDOK)
        return;
    CDelvanReport report;
    // The filter and the items both have to be in place before FinishReport, which generates at
    // once.
    report.SetFilter(dialog.GetFilter());
    report.SetItems(SelectedItems(m_pTree));
    FinishReport(*this, report);
}

void CDBChild::OnReportPureDelvan() {
    if (!m_pTree)
        return;
    cUserGlobalSettings::DelvanReportParams params;
    g_UserGlobalSettings.GetDelvanReportParams(params);
    PureDelvanFilterDlg dialog(DelvanReportFilter::FromParams(params), this);
    if (dialog.DoModal() != IDOK)
        return;
    // The accepted filter goes back to the settings before the report runs, so it is the next
    // proposal even when this run finds nothing.
    const DelvanReportFilter filter = dialog.GetFilter();
    params = filter.ToParams();
    g_UserGlobalSettings.SetDelvanReportParams(params);
    CPureDelvanReport report(filter);
    report.SetItems(SelectedItems(m_pTree));
    {
        // The readings are loaded before FinishReport generates the HTML. The step has a wait
        // cursor of its own because FinishReport sets one only around the generation.
        WaitCursor wait;
        report.LoadReadings();
    }
    FinishReport(*this, report);
}

void CDBChild::OnReportLastMeasMach() {
    if (!m_pTree)
        return;
    cUserGlobalSettings& s = g_UserGlobalSettings;
    int32_t type = 0, bFrom = 0, bTo = 0, lastUnit = 0, lastCount = 0;
    double from = 0, to = 0;
    s.GetRepLmmlParams(type, bFrom, bTo, from, to, lastUnit, lastCount);
    DateInterval2Dlg dialog(g_strCommon.TimeInt, type, bFrom, bTo, from, to, lastUnit, lastCount, this);
    if (dialog.DoModal() != IDOK)
        return;
    // The dialog is read twice: first the choices as the user made them, which are stored for next
    // time, then the start and end that follow from them, which only this run uses.
    dialog.GetSettings(type, bFrom, bTo, from, to, lastUnit, lastCount);
    s.SetRepLmmlParams(type, bFrom, bTo, from, to, lastUnit, lastCount);
    double start = 0, end = 0;
    dialog.GetInterval(start, end);
    CLastMeasMachReport report;
    report.SetItems(SelectedItems(m_pTree));
    report.SetRange(start, end);
    // The empty failure text keeps FinishReport quiet, since only this method can tell the two
    // reasons for an empty report apart.
    const bool done = FinishReport(
        *this, report, [&report](QString& html) { return report.Generate(html); }, QString());
    // Machines measured but without a user id are not listed: say so rather than that
    // nothing was read.
    if (!done)
        ShowInfo(this, report.m_MachinesWithoutUserId > 0 ? g_strHTML_Protocol.InfoMsg_NoMachineWithUserId
                                                          : g_strHTML_Protocol.InfoMsg_NoRecordFound);
}

void CDBChild::OnReportSpecPeak() {
    if (!m_pTree)
        return;
    std::vector<CDataCell*> cells;
    CollectSelectedCells(cells);
    const std::vector<I_TreeItem*> items(cells.begin(), cells.end());
    std::vector<CDataCell*> spectra;
    QString message;
    // Three spectra are the minimum, since the first three are used below. CheckCells may leave a
    // message for the warning box; without one the command ends quietly.
    if (!CSpecPeakReport::CheckCells(items, spectra, message) || spectra.size() < 3) {
        if (!message.isEmpty())
            ShowWarning(this, message);
        return;
    }
    cUserGlobalSettings& s = g_UserGlobalSettings;
    ReportInterval& interval = SpecPeakInterval();
    DateFreqIntDlg dialog(g_strHTML_Protocol.Report_SpecPeak, interval.from, interval.to, s.RepSpcPkFreqMin,
                          s.RepSpcPkFreqMax, k220::GetUnitDisplayText(s.Frequency), this);
    if (dialog.DoModal() != IDOK)
        return;
    // The dates go to the shared interval and the frequencies to the user settings. The
    // frequencies stay in the display unit there and are turned into Hz only for the reading
    // below.
    dialog.GetRanges(interval.from, interval.to, s.RepSpcPkFreqMin, s.RepSpcPkFreqMax);
    CSpecPeakReport report;
    SpecPeakTable table;
    CDataCell* const three[3] = {spectra[0], spectra[1], spectra[2]};
    bool read = false;
    {
        WaitCursor wait;
        read = report.ReadPeaks(
            three, interval.from, interval.to, FrequencyToHz(s.RepSpcPkFreqMin, s.Frequency),
            FrequencyToHz(s.RepSpcPkFreqMax, s.Frequency), table, message, GetProgressWindow());
    }
    // A message can come with either result. A failed read with a message is a warning, a
    // successful read with a message is information, and a failed read without one ends silently.
    // In none of these cases is a report made.
    if (!read || !message.isEmpty()) {
        if (!read && !message.isEmpty())
            ShowWarning(this, message);
        else if (read)
            ShowInfo(this, message);
        return;
    }
    if (I_Db* db = spectra[0]->GetDb())
        table.databaseName = db->GetName();
    QString html;
    if (!CSpecPeakReport::GenerateHtml(table, html)) {
        ShowWarning(this, g_strHTML_Protocol.ProtocolFailed);
        return;
    }
    CopyReportTableToClipboard(html, QStringLiteral("table"));
    ShowReportPage(report.GetTabName(GetGraphTabCtrl()), html);
}

void CDBChild::OnReportBands() {
    if (!m_pTree)
        return;
    CReportSpecAnalysisSetup dialog;
    if (dialog.DoModal() != IDOK || !dialog.GetShownSetup())
        return;
    CSpecAnalysisReport report(*dialog.GetShownSetup());
    report.SetItems(SelectedItems(m_pTree));
    CGraphTabCtrl* tabs = GetGraphTabCtrl();
    // The page is created before the HTML, so without a graph pane the command stops before the
    // report does its work. ShowOnNewPage closes the page again if it can't take the report.
    auto* page = tabs ? dynamic_cast<HTMLTab*>(tabs->CreateHtmlPage(report.GetTabName(tabs))) : nullptr;
    if (!page)
        return;
    QString html;
    report.Generate(html);
    ShowOnNewPage(this, *tabs, page, html);
}

void CDBChild::OnReportChnMachine() {
    if (!m_pTree) {
        ShowMessageBox(this, QStringLiteral("Tree is NULL"), g_strCommon.Warning, MB_OK | MB_ICONERROR);
        return;
    }
    const std::vector<I_TreeItem*> items = SelectedItems(m_pTree);
    CBranch* machine = items.empty() ? nullptr : FindReportMachine(items.front());
    if (!machine) {
        ShowWarning(this, QStringLiteral("Machine is not selected"));
        return;
    }
    // The tree's selection moves to the machine that was found, so the user sees which one the
    // report is about while choosing the interval. It stays there when the dialog is cancelled.
    m_pTree->SelectItems({machine});
    DateInterval2Dlg dialog(g_strCommon.TimeInt, 1, 1, 1, -DBL_MAX, DBL_MAX, 5, 1, this);
    if (dialog.DoModal() != IDOK)
        return;
    IntervalChoice choice;
    dialog.GetSettingsRecord(choice);
    ChnMachineReport report;
    QString html;
    {
        WaitCursor wait;
        ChnMachineReport::GenerateHtml(html, machine, choice);
    }
    ShowReportPage(report.GetTabName(GetGraphTabCtrl()), html);
}

void CDBChild::OnReportOnlineConfig() {
    // The database is reached through the tree's root item, so neither an empty tree nor a root
    // without a database gets further than the test below. The selected cells are passed on as
    // they are, even when there are none.
    I_DB_TreeItem* root = m_pTree ? m_pTree->GetRootItem() : nullptr;
    I_Db* db = root ? root->GetDb() : nullptr;
    if (!db)
        return;
    OnlineConfigSource source;
    source.creationTime = GetLocalFileTime();
    source.databaseName = db->GetName();
    source.db = db;
    CollectSelectedCells(source.cells);
    QString html;
    bool done = false;
    {
        WaitCursor wait;
        done = COnlineConfigReport::GenerateHtml(source, html);
    }
    if (!done) {
        ShowWarning(this, g_strHTML_Protocol.ProtocolFailed);
        return;
    }
    COnlineConfigReport report;
    ShowReportPage(report.GetTabName(GetGraphTabCtrl()), html);
}

void CDBChild::OnMachReportView() {
    if (!m_pTree)
        return;
    CMachTemplateReport report;
    QString html;
    bool done = false;
    {
        WaitCursor wait;
        report.SetItems(SelectedItems(m_pTree));
        done = report.Generate(html);
    }
    // Failure returns before CloseSummaryPages, so a run without records leaves the pages that are
    // already open untouched.
    if (!done) {
        ShowInfo(this, g_strHTML_Protocol.InfoMsg_NoRecordFound);
        return;
    }
    // The summary's pages make room; the pages a user made stay.
    CloseSummaryPages();
    ShowReportPage(report.GetPageName(), html);
}

// Takes its cell and record from the caller instead of the tree's selection. A report that fails
// or comes out empty is dropped without a message, and nothing is copied to the clipboard.
void CDBChild::ShowBalancingReport(CDataCell* cell, const BalancingFileInfo& record) {
    CBalancingReport report(cell, record);
    QString html;
    if (report.Generate(html) && !html.isEmpty())
        ShowReportPage(report.GetTabName(GetGraphTabCtrl()), html);
}
