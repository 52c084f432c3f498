// The frequency-response window's exports of the response at the cursor over every record of
// the active cell: the trend to a CSV file and the values to a new amplitude-phase cell.
#include "controls/GraphHost.h"
#include "controls/OneParamDlg.h"
#include "core/DateTimeText.h"
#include "core/NumberText.h"
#include "core/ProgramTime.h"
#include "core/ShellUtils.h"
#include "core/TextFiles.h"
#include "core/ValueText.h"
#include "core/gui/FileDialogs.h"
#include "core/texts/StrCommon.h"
#include "graphs/data/BufferFResp.h"
#include "graphs/windows/GraphWnd_FResp.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/UnitConversion.h"
#include "model/tree/Branch.h"
#include "model/tree/MeasValue.h"
#include "platform/CodePage.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/GuiThread.h"
#include "settings/UserGlobalSettings.h"

#include <QFile>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// One CSV line: every field followed by ";", the line ended by CR LF.
QString CsvLine(const std::vector<QString>& fields) {
    QString line;
    for (const QString& field : fields)
        line += field + QLatin1Char(';');
    return line + QStringLiteral("\r\n");
}

// The whole file in the ANSI code page, written through a temporary file that only replaces
// the target when every byte got there: a full disk leaves no cut file and an older file at
// the path unchanged.
bool WriteAnsiFile(const QString& path, const QString& text) {
    QByteArray bytes;
    return platform::EncodeCodePage(CP_ACP, text, bytes) && SaveNarrowTextFile(path, bytes);
}

} // namespace

// The buffer finds the line of a position in the window's x unit, the cursor's own; Hz names
// the file and the cell.
bool GraphWnd_FResp::GetCursorFrequencyHz(double& hz) const {
    if (!buffer)
        return false;
    double x = cursor.GetPosition();
    if (!ConvertValueBetweenUnits(&x, buffer->GetXAxisUnit(), 1, DBL_MAX))
        return false;
    hz = x;
    return true;
}

QString GraphWnd_FResp::ProposeTrendFileName(const QString& cellName, double todayMs, double hz) {
    QString name = cellName + QLatin1Char(' ') + FormatMsDate(todayMs) + QLatin1Char(' ') +
                   FormatIntGrouped(int32_t(hz)) + QStringLiteral("Hz");
    for (const char* from : {" ", ".", ":", "->", "-"})
        name.replace(QLatin1String(from), QStringLiteral("_"));
    return name;
}

bool GraphWnd_FResp::ExportTrendCsv() {
    if (!buffer || !buffer->GetActiveVector() || !buffer->GetActiveVector()->GetCell())
        return false;
    CDataCell* cell = buffer->GetActiveVector()->GetCell();
    std::vector<FRespValuesAtX> entries;
    double hz = 0.0;
    {
        platform::ui::WaitCursor wait;
        if (!GetCursorFrequencyHz(hz))
            return false;
        buffer->GetValuesAtX(cursor.GetPosition(), &entries);
        if (entries.empty())
            return true;
    }
    QString path;
    if (!ShowSaveFileDialog(this, ProposeTrendFileName(cell->GetName(), GetLocalTimeMs(), hz),
                            QStringLiteral("csv"), path))
        return false;
    const int digits = g_UserGlobalSettings.ValPrec;
    QString text =
        CsvLine({g_strCommon.DateTime, g_strCommon.Amplitude, g_strCommon.Phase, g_strCommon.Coherence});
    for (const FRespValuesAtX& e : entries)
        text += CsvLine({FormatMsTime(e.Time, true), FormatValueText(e.Amplitude, digits),
                         FormatValueText(e.Phase, digits), FormatValueText(e.Coherence, digits)});
    if (!WriteAnsiFile(path, text) || !QFile::exists(path))
        return false;
    OpenFolderAndSelectItem(path);
    return true;
}

bool GraphWnd_FResp::ExportToApsCell() {
    auto* source = dynamic_cast<CDataCellFResp*>(GetActiveDataCell());
    if (!buffer || !source)
        return false;
    double hz = 0.0;
    if (!GetCursorFrequencyHz(hz))
        return false;
    const QString proposed =
        QStringLiteral("APS %1 Hz").arg(FormatValueText(hz, 1)) + QStringLiteral(" -> ") + source->GetName();
    OneParamDlg dialog(g_strCommon.msgEnterNewName, g_strCommon.Name, proposed, this);
    if (dialog.DoModal() != platform::ui::IDOK)
        return false;
    const QString name = dialog.m_Text;

    platform::ui::WaitCursor wait;
    std::unique_ptr<DynRecordIndexEntry[]> index;
    uint64_t count = 0;
    if (!source->GetRecordIndex(index, count, nullptr, 0.0, DBL_MAX) || count == 0)
        return false;
    // The units lead the parameter block of the first record.
    k220::PhysicalUnit unit = k220::UnitNone;
    {
        DynRecordHeader header{};
        std::vector<uint8_t> block;
        std::vector<FRespSample> items;
        if (source->ReadFRespRecord(index[0].Id, header, block, items) && block.size() >= 2 * sizeof unit) {
            k220::PhysicalUnit first;
            k220::PhysicalUnit second;
            std::memcpy(&first, block.data(), sizeof first);
            std::memcpy(&second, block.data() + sizeof first, sizeof second);
            unit = first;
            if (k220::UnitsEqual(first, k220::UnitNone) && k220::UnitsDiffer(second, k220::UnitNone))
                unit = second;
        }
    }
    CBranch* point = source->GetMeasPoint();
    if (!point)
        return false;
    CDataCell* made = CreateNewDataCell(CDataCellAPS::kDataType, source->GetDb(), point);
    auto* aps = dynamic_cast<CDataCellAPS*>(made);
    if (!aps) {
        delete made;
        return false;
    }
    aps->SetName(name);
    aps->SetToRoute(2);
    aps->SetUnit(unit);
    point->InsertChildSorted(aps);
    if (!aps->InsertIntoDb()) {
        point->RemoveChild(aps);
        delete aps;
        return false;
    }
    IGraphHost* host = GetOwnerTab();
    if (host)
        host->AttachNewTreeItem(aps);

    std::vector<FRespValuesAtX> entries;
    buffer->GetValuesAtX(cursor.GetPosition(), &entries);
    // A failed store leaves the new cell empty in the tree; the data layer has said why.
    bool stored = true;
    if (!entries.empty()) {
        std::vector<MeasValue> values;
        values.reserve(entries.size());
        for (const FRespValuesAtX& e : entries) {
            MeasValue v;
            InitMeasValue(v);
            v.valueType = 2;
            v.value1 = e.Amplitude;
            v.value2 = e.Phase;
            v.time = MsToFileTime(e.Time);
            values.push_back(v);
        }
        stored = aps->StoreStaticValues(values, nullptr, 0, 100);
        if (host)
            host->InvalidateTree(true);
    }
    return stored;
}
