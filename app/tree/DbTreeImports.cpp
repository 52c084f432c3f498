// The tree's imports of time waveforms: CSV files into a time cell, each file one time record
// plus its amplitude spectrum in the companion "-SPEC" cell; the TXT command around its task.
#include "app/DbChild.h"
#include "app/tree/DBTree.h"
#include "app/tree/ImportTXTTwfDlgDlg.h"
#include "app/tree/TxtImport.h"
#include "core/FileUtils.h"
#include "core/FormatString.h"
#include "core/NumberText.h"
#include "core/NumericUtils.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ProgramTime.h"
#include "core/SignalFunctions.h"
#include "core/StringUtils.h"
#include "core/TextFiles.h"
#include "core/gui/FileDialogs.h"
#include "core/texts/StrCommon.h"
#include "graphs/tabs/GraphTabCtrl.h"
#include "graphs/tabs/Tab.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/PackedSamples.h"
#include "model/cells/UnitConversion.h"
#include "platform/WinTime.h"
#include "platform/ui/MessageBox.h"

#include <QThread>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <memory>

using namespace platform;
using namespace platform::ui;

namespace {

// Upper limit for a header's n, and so for the two sample buffers sized from it. The range message
// in ImportCsvFile spells the number out and has to change along with it.
constexpr int32_t kMaxCsvSamples = 10000000;

// The measurement time of the header's "t": seven integers read as a local SYSTEMTIME, else
// the fallback.
uint64_t ParseCsvTime(QString text, uint64_t fallback) {
    // With one separator left, "2024-03-05 14:07:09.250" becomes "2024-03-05-14-07-09-250" and
    // splits into seven pieces. A time without milliseconds gives six and ends in the fallback.
    for (QChar c : {QChar(' '), QChar(':'), QChar('.')})
        text.replace(c, QChar('-'));
    std::vector<QString> pieces;
    TokenizeToVector(text, QStringLiteral("-"), pieces);
    if (pieces.size() != 7)
        return fallback;
    int32_t v[7] = {};
    for (size_t i = 0; i < 7; ++i)
        if (!ParseIntText(pieces[i], v[i]))
            return fallback;
    SYSTEMTIME st{};
    st.wYear = uint16_t(v[0]);
    st.wMonth = uint16_t(v[1]);
    st.wDay = uint16_t(v[2]);
    st.wHour = uint16_t(v[3]);
    st.wMinute = uint16_t(v[4]);
    st.wSecond = uint16_t(v[5]);
    st.wMilliseconds = uint16_t(v[6]);
    FILETIME ft;
    // The year is checked as the full integer because the 16-bit cast wraps: 67560 would turn into
    // 2024. An impossible date such as month 13 fails in the conversion and also gives the
    // fallback.
    if (v[0] < 0 || v[0] > 65535 || !SystemTimeToFileTime(st, ft))
        return fallback;
    return FileTimeToTicks(ft);
}

// The spectrum cell named after the time cell with the suffix in its parent's subtree;
// null when there is none.
CDataCell* FindCsvSpectrumCell(CDataCell* timeCell, const QString& name) {
    auto* parent = dynamic_cast<I_DB_TreeItem*>(timeCell->GetParent());
    if (!parent)
        return nullptr;
    std::vector<CDataCell*> cells;
    parent->CollectCells(cells);
    // Name and type must both match, so a cell of another type with the same name is passed over.
    // The first match wins.
    for (CDataCell* cell : cells)
        if (cell->GetName() == name && cell->IsSpecType())
            return cell;
    return nullptr;
}

// One file into the time cell; false with the file's message when a step fails.
bool ImportCsvFile(CDBTree* tree, CDataCell* timeCell, const QString& path, std::vector<QString>& messages) {
    // Adds the message and yields false, so each failing step can report and leave in one return
    // statement.
    auto fail = [&messages](const QString& text) {
        messages.push_back(text);
        return false;
    };
    std::vector<QString> lines;
    if (!ReadAnsiTextLines(path, lines))
        return fail(FormatString(QStringLiteral("File %s -> can't find or open"), path));
    // The header and at least one sample line are needed.
    if (lines.size() < 2)
        return fail(FormatString(QStringLiteral("File %s -> not enough lines(%d)"), path, int(lines.size())));
    std::vector<QString> items;
    TokenizeToVector(lines[0], QStringLiteral(";"), items);
    if (items.size() < 5)
        return fail(FormatString(QStringLiteral("File %s -> line [0] expected at least 5 items found %d"),
                                 path, int(items.size())));
    static const char* const kKeys[] = {"u", "ch", "n", "d", "eu"};
    // The slots follow the header's positions: 2 is n, 3 is d, 4 is eu, 5 is t and 6 is s. The
    // last two stay empty when the header lacks them or has another key there, which the code
    // below reads as not given.
    QString values[7];
    for (int i = 0; i < 5; ++i)
        if (!CDBTree::ReadHeaderItem(items[size_t(i)], QString::fromLatin1(kKeys[i]), values[i], path,
                                     messages))
            return false;
    // Complaints about the optional items go into this list and are dropped with it, so a bad t or
    // s neither stops the import nor shows up in the message box.
    std::vector<QString> dropped;
    if (items.size() >= 6)
        CDBTree::ReadHeaderItem(items[5], QStringLiteral("t"), values[5], path, dropped);
    if (items.size() >= 7)
        CDBTree::ReadHeaderItem(items[6], QStringLiteral("s"), values[6], path, dropped);

    int32_t n = 0;
    if (!ParseIntText(values[2], n))
        return fail(FormatString(QStringLiteral("File %s -> can't decode n from '%s'"), path, values[2]));
    // Must come before the buffers are allocated, since their size is taken straight from n.
    if (n < 1 || n > kMaxCsvSamples)
        return fail(FormatString(QStringLiteral("File %s -> n < 1 || n > 10000000 ?? "), path));
    // One line more than n is needed for the header: n = 1000 takes 1001 lines. Further lines are
    // ignored.
    if (int64_t(lines.size()) < int64_t(n) + 1)
        return fail(FormatString(QStringLiteral("File %s -> n :%d but were found %d lines?"), path, n,
                                 int(lines.size()) - 1));
    double d = 0;
    // A step of 0 or below makes every later spectrum and graph of the record meaningless.
    if (!ParseDoubleText(values[3], d) || !std::isfinite(d) || d <= 0)
        return fail(FormatString(QStringLiteral("File %s ->  can't decode d from '%s'"), path, values[3]));

    k220::PhysicalUnit fileUnit;
    double divisor = 1.0;
    // Handled ahead of the unit lookup: the values are treated as g and divided by 1000 after the
    // conversion.
    if (values[4] == QStringLiteral("mg")) {
        fileUnit = k220::UnitG;
        divisor = 1000.0;
    } else if (!FindStandardUnitByText(values[4], &fileUnit)) {
        return fail(FormatString(QStringLiteral("File %s -> can't decode d from '%s'"), path, values[4]));
    }
    double factor = 1, offset = 0;
    const k220::PhysicalUnit cellUnit = timeCell->GetUnit();
    // Units that cannot be converted into each other end the import before any sample is read or
    // anything is stored.
    if (!k220::GetUnitConversion(fileUnit, cellUnit, factor, offset))
        return fail(
            FormatString(QStringLiteral("File %s -> unit '%s' is not related with datacell unit '%s'"), path,
                         UnitToText(fileUnit), UnitToText(cellUnit)));

    std::vector<DynSample> samples(static_cast<size_t>(n));
    // Both buffers hold the same converted values: samples adds a flag to each for the time
    // record, plain is the bare array the spectrum is calculated from.
    std::vector<float> plain(static_cast<size_t>(n));
    std::vector<QString> fields;
    for (int32_t i = 1; i <= n; ++i) {
        fields.clear();
        TokenizeToVector(lines[size_t(i)], QStringLiteral(";"), fields);
        if (fields.size() < 2)
            return fail(
                FormatString(QStringLiteral("File %s -> line [%d] expected are at least 2 items - found %d"),
                             path, i, int(fields.size())));
        // The time column has to be a number, but its value goes no further: the spacing of the
        // samples comes from the header's d alone.
        double time = 0, value = 0;
        if (!ParseDoubleText(fields[0], time))
            return fail(FormatString(QStringLiteral("File %s -> line [%d] can't decode time from '%s'"), path,
                                     i, fields[0]));
        if (!ParseDoubleText(fields[1], value))
            return fail(FormatString(QStringLiteral("File %s -> line [%d] can't decode value from '%s'"),
                                     path, i, fields[1]));
        // For a file in mg and a cell in g, with factor 1 and offset 0, 250 becomes 250 / 1000 =
        // 0.25.
        const float v = DoubleToFloatSafe((value * factor + offset) / divisor);
        // The flag is 1 only when the third field is exactly "1"; any other text, or no third
        // field, gives 0.
        samples[size_t(i - 1)] = {v, uint8_t(fields.size() >= 3 && fields[2] == QStringLiteral("1") ? 1 : 0)};
        plain[size_t(i - 1)] = v;
    }

    uint64_t time = GetLocalFileTime();
    // Without a t in the header the file's last write time is used, converted to local time. A t
    // that cannot be read falls back to the value fetched above, not to the file's time.
    if (values[5].isEmpty()) {
        FILETIME written, local;
        if (GetFileLastWriteTime(path, written) && FileTimeToLocalFileTime(written, local))
            time = FileTimeToTicks(local);
    } else {
        time = ParseCsvTime(values[5], time);
    }
    // DBL_MAX stands for an unknown speed. An empty value, "-", zero and unreadable text all leave
    // it in place.
    double speed = DBL_MAX;
    if (!values[6].isEmpty() && values[6] != QStringLiteral("-")) {
        double s = 0;
        if (ParseDoubleText(values[6], s) && s != 0)
            speed = s;
    }

    // The cast is unchecked here; it relies on ImportCsvFiles having tested the cell's type.
    auto* timeType = static_cast<CDataCellTimeType*>(timeCell);
    int32_t recordId = 0;
    // Nothing is stored until every line has been read, so a bad line leaves no partial record. A
    // failure further down concerns the spectrum and does not take this record back.
    timeType->StoreTimeRecordValues(recordId, time, n, d * 1000.0, speed, 1, samples.data(), 0.f, 0, 0.0, 0,
                                    0);

    const QString specName = timeCell->GetName() + QStringLiteral("-SPEC");
    CDataCell* spec = FindCsvSpectrumCell(timeCell, specName);
    if (!spec) {
        auto* parent = timeCell->GetParent();
        std::unique_ptr<CDataCell> created(CreateNewDataCell(7, timeCell->GetDb(), parent));
        if (!created)
            return fail(FormatString(QStringLiteral("Cant Create Spec DataCell '%s'"), specName));
        created->SetName(specName);
        // The samples have already been converted to the time cell's unit, so the spectrum cell
        // gets the same one.
        created->SetUnit(cellUnit);
        if (!created->InsertIntoDb())
            return fail(FormatString(QStringLiteral("Cant Create Spec DataCell '%s'"), specName));
        // Until the insert succeeds the unique_ptr deletes the cell on any early return.
        // Afterwards the cell is to live on in the model, so it is released.
        spec = created.release();
        // With a tree the new cell is attached through it; without one it is linked straight into
        // its parent's children.
        if (tree)
            tree->AttachNewItem(spec);
        else if (auto* dbParent = dynamic_cast<I_DB_TreeItem*>(parent))
            dbParent->InsertChildSorted(spec);
    }

    // The sampling rate is the inverse of the step: d = 0.0005 gives 2000. The spectrum receives
    // the same time as the record, so the two can be matched.
    const int stored = StoreSampleSpectrum(spec, plain.data(), n, 1.0 / d, time);
    if (stored == 1)
        return fail(FormatString(QStringLiteral("Can't calculate spectrum '%s'"), specName));
    if (stored == 2)
        return fail(FormatString(QStringLiteral("Cant save spectrum '%s'"), specName));
    return true;
}

} // namespace

// Splits at the first colon only, so "t:2024-03-05 14:07:09" keeps the colons of its time in the
// value. The key needs at least one character: ":5" is refused just like text without a colon. On
// failure key and value are left untouched. Nothing is trimmed.
bool CDBTree::SplitHeaderItem(const QString& fileName, const QString& item, QString& key, QString& value,
                              std::vector<QString>& messages) {
    const qsizetype colon = item.indexOf(QChar(':'));
    if (colon > 0) {
        key = item.left(colon);
        value = item.mid(colon + 1);
        return true;
    }
    messages.push_back(
        FormatString(QStringLiteral("File %s line 0 -> ':' was not found in %s"), fileName, item));
    return false;
}

bool CDBTree::ReadHeaderItem(const QString& item, const QString& expectedKey, QString& value,
                             const QString& fileName, std::vector<QString>& messages) {
    // Cleared before any check, so a failure leaves an empty value. ImportCsvFile depends on this
    // to tell whether t and s were given.
    value.clear();
    QString key, text;
    if (!SplitHeaderItem(fileName, item, key, text, messages))
        return false;
    // The comparison is exact, including case and blanks.
    if (key != expectedKey) {
        messages.push_back(
            FormatString(QStringLiteral("File %s line 0 -> item '%s' expected was item : '%s' "), fileName,
                         item, expectedKey));
        return false;
    }
    value = text;
    return true;
}

void CDBTree::ImportCsvFiles(CDBTree* tree, CDataCell* timeCell, const QStringList& paths,
                             std::vector<QString>& messages) {
    // A null cell or one of another type ends the call without a message.
    if (!dynamic_cast<CDataCellTimeType*>(timeCell))
        return;
    // The result can be ignored because a failing file has already added its message; the files
    // after it are still imported.
    for (const QString& path : paths)
        ImportCsvFile(tree, timeCell, path, messages);
}

void CDBTree::ShowImportMessages(const std::vector<QString>& messages) {
    if (messages.empty())
        return;
    QString text;
    for (const QString& line : messages)
        text += line + QStringLiteral("\r\n");
    ShowMessageBox(this, text, g_strCommon.Error, MB_OK);
}

void CDBTree::RefreshAfterImport() {
    viewport()->update();
    update();
    // Looked up once and used on both sides of the pause. It stays null without an owner, a tab
    // control or a current tab, and both graph steps are then skipped.
    CTab* tab = nullptr;
    if (m_pOwner)
        if (CGraphTabCtrl* tabs = m_pOwner->GetGraphTabCtrl())
            tab = tabs->GetCurrentTab();
    if (tab)
        tab->ReloadGraphs(1, 1);
    QThread::msleep(100);
    if (tab)
        tab->InvalidateGraphs();
    if (m_pOwner)
        m_pOwner->RefreshDataList();
}

void CDBTree::OnImportCsv() {
    // The cell is settled before the file dialog opens, so the choice of files cannot be made for
    // an item that is unable to take them.
    auto* cell = dynamic_cast<CDataCellTimeType*>(GetCurrentDbItem());
    if (!cell)
        return;
    QStringList paths;
    if (!ShowOpenFilesDialog({QStringLiteral("csv"), QStringLiteral("*")}, paths, this) || paths.isEmpty())
        return;
    std::vector<QString> messages;
    ImportCsvFiles(this, cell, paths, messages);
    ShowImportMessages(messages);
    // Runs even when messages were shown, since other files of the same choice may have been
    // stored.
    RefreshAfterImport();
}

void CDBTree::OnImportTxt() {
    // The job lives in this function and is passed to the task by address. Its messages and
    // created cells are read as soon as Run returns.
    TxtImportJob job;
    job.tree = this;
    if (!ShowOpenFilesDialog({QStringLiteral("txt"), QStringLiteral("*")}, job.files, this) ||
        job.files.isEmpty())
        return;
    CImportTXTTwfDlgDlg dialog(this);
    if (dialog.DoModal() != IDOK)
        return;
    job.samplingHz = dialog.m_dSamplingHz;
    // Read only after both dialogs have closed; without a current item the command ends quietly.
    job.item = GetCurrentDbItem();
    if (!job.item)
        return;
    // The task links the cells it makes into the model; the rows follow once it has ended.
    setUpdatesEnabled(false);
    Run(&ImportTxtFilesTask, &job, g_strCommon.Import, nullptr, false);
    // Switched on again before the message box and the new rows, so that the tree can paint while
    // they appear.
    setUpdatesEnabled(true);
    ShowImportMessages(job.messages);
    for (CDataCell* cell : job.created)
        AddItem(cell);
    RefreshAfterImport();
}
