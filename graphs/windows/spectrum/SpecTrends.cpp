// The spectrum window's two trends at the cursor frequency: the phase of every record exported
// to a CSV file, and the band trend handed to the trend generation dialog.
#include "controls/GraphHost.h"
#include "core/DateTimeText.h"
#include "core/NumberText.h"
#include "core/NumericUtils.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ProgramTime.h"
#include "core/ShellUtils.h"
#include "core/TextFiles.h"
#include "core/ValueText.h"
#include "core/gui/FileDialogs.h"
#include "core/texts/StrCommon.h"
#include "graphs/data/BufferSpec.h"
#include "graphs/data/ProviderLine.h"
#include "graphs/data/ProviderPolar.h"
#include "graphs/data/SpecRecords.h"
#include "graphs/tools/GenTrendDlg.h"
#include "graphs/windows/GraphWnd_Spec.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/MeasValue.h"
#include "platform/CodePage.h"
#include "platform/ui/GuiThread.h"
#include "platform/ui/MessageBox.h"
#include "settings/UserGlobalSettings.h"

#include <QFile>

#include <cfloat>
#include <memory>

using platform::ui::IDOK;

namespace {

// One line of the phase-trend file in the ANSI code page; false when a character has no byte.
bool AppendCsvLine(QByteArray& out, const QString& a, const QString& b) {
    // The whole line is encoded into its own buffer first, so a failure adds no partial line to
    // out. The texts "a" and "b" become "a;b;" and a line break.
    QByteArray bytes;
    if (!platform::EncodeCodePage(CP_ACP, a + QLatin1Char(';') + b + QStringLiteral(";\r\n"), bytes))
        return false;
    out += bytes;
    return true;
}

} // namespace

// Appends one value per record, stamped with the record's time, in the order of the index. The
// result is 0 only when there is no cell or its index cannot be read; 1 says nothing about how
// many values were added, because unsuitable records are passed over.
int GraphWnd_Spec::CollectPhaseTrend(CDataCellSpecType* cell, double hz, std::vector<MeasValue>& out) {
    if (!cell)
        return 0;
    std::unique_ptr<DynRecordIndexEntry[]> index;
    uint64_t count = 0;
    if (!cell->GetRecordIndex(index, count, nullptr, 0.0, DBL_MAX))
        return 0;
    for (uint64_t k = 0; k < count; ++k) {
        const int32_t kind = index[k].Header.DataKind;
        // These two kinds are the ones read for phases here, each with its own sample type. Both
        // are reduced to a plain list of floats so that the lookup below is shared.
        if (kind != 1 && kind != 2)
            continue;
        DynRecordHeader header{};
        std::vector<float> phases;
        if (kind == 1) {
            std::vector<PhaseSample> lines;
            if (!cell->LoadSpecPhaseRecord(index[k].Id, header, lines))
                continue;
            for (const PhaseSample& s : lines)
                phases.push_back(float(s.phase));
        } else {
            std::vector<SpecTripleSample> lines;
            if (!cell->LoadSpecTripleRecord(index[k].Id, header, lines))
                continue;
            for (const SpecTripleSample& s : lines)
                phases.push_back(float(s.phase));
        }
        // Written as a negation so that a NaN step is refused along with zero and negative ones,
        // before it is used as a divisor.
        if (!(header.DataStep > 0.0))
            continue;
        const double at = hz / header.DataStep;
        // Has to come before the conversion to size_t, which is undefined for a NaN or for a value
        // out of range. Records too short to reach the frequency drop out here.
        if (!(at >= 0.0) || at >= double(phases.size()))
            continue;
        MeasValue v;
        InitMeasValue(v);
        SetMeasValueType(v, 1);
        SetRecordTime(v, header.Time);
        SetMeasValueMain(v, phases[size_t(at)]);
        out.push_back(v);
    }
    return 1;
}

QString GraphWnd_Spec::ProposePhaseTrendFileName(const QString& cellName, double hz) {
    QString name =
        cellName + QStringLiteral(" [phase on ") + FormatIntGrouped(int32_t(hz)) + QStringLiteral("Hz]");
    // The arrow has to be replaced before the single dash, or "->" would turn into "_>". The cell
    // "Pump 1.2->A" at 50.7 Hz gives "Pump_1_2_A_[phase_on_50Hz]", as the frequency is cut to
    // whole hertz.
    for (const char* from : {" ", ".", ":", "->", "-"})
        name.replace(QLatin1String(from), QStringLiteral("_"));
    return name;
}

// Collects the values, asks for a path, encodes the text in memory and only then writes it. False
// covers a cancelled dialog as well as any failure, so the caller cannot tell them apart.
bool GraphWnd_Spec::ExportPhaseTrend() {
    if (!dataBuffer)
        return false;
    std::vector<MeasValue> entries;
    CDataCellSpec* cell = nullptr;
    double hz = 0.0;
    {
        // The wait cursor lives only in this block, so it is gone before the file dialog opens.
        platform::ui::WaitCursor wait;
        cell = dynamic_cast<CDataCellSpec*>(GetActiveDataCell());
        if (!cell || !GetCursorFrequencyHz(&hz))
            return false;
        // The result is not needed: without any value the file still gets its heading line.
        CollectPhaseTrend(cell, hz, entries);
    }
    QString path;
    if (!ShowSaveFileDialog(this, ProposePhaseTrendFileName(cell->GetName(), hz), QStringLiteral("csv"),
                            path))
        return false;
    const int digits = g_UserGlobalSettings.ValPrec;
    QByteArray bytes;
    bool encoded = AppendCsvLine(bytes, g_strCommon.DateTime, g_strCommon.Phase);
    for (const MeasValue& v : entries) {
        double phase = 0.0;
        GetMeasValueComponent(v, 0, phase);
        // Once a line fails, encoded stays false and the remaining lines are skipped. The test
        // after the loop then returns before anything reaches the disk.
        encoded = encoded && AppendCsvLine(bytes, FormatMsTime(FileTimeToMs(v.time), true),
                                           FormatValueText(phase, digits));
    }
    if (!encoded)
        return false;
    // Every write and the commit are checked: a disk that fills part-way leaves no cut file and
    // an older file at the path as it was.
    if (!SaveNarrowTextFile(path, bytes) || !QFile::exists(path))
        return false;
    OpenFolderAndSelectItem(path);
    return true;
}

// Fills both structures from the cell, the cursor and the visible scales. The criteria start with
// every filter off; amplitude and date are switched on only where the visible scale differs from
// the automatic one, so an untouched view limits nothing. On false the outputs are unchanged.
bool GraphWnd_Spec::PrepareBandTrend(TrendCriteria& criteria, TrendSource& source) {
    // The ranges come from the providers, which a reload on the worker lists again.
    WaitUntilIdle();
    auto* cell = dynamic_cast<CDataCellSpecType*>(GetActiveDataCell());
    if (!cell || !dataBuffer)
        return false;
    if (!cell->TestFlagRecursive()) {
        ShowMessageBox(QStringLiteral("Data cell does not contain data"), g_strCommon.Info,
                       platform::ui::MB_ICONINFORMATION);
        return false;
    }
    const int mode = cursor.GetMode();
    if (mode < 1 || mode > 5)
        return false;
    double position = 0.0, spacing = 0.0;
    if (!GetCursorInUnit(&position, &spacing, k220::UnitHz))
        return false;
    source = TrendSource{};
    source.cell = cell;
    source.freqUnit = k220::UnitHz;
    source.bandStart = position;
    // Only the cursor modes 3 to 5 carry a band width; modes 1 and 2 describe a single frequency
    // with width 0.
    source.bandWidth = mode >= 3 ? spacing : 0.0;
    source.mode = mode == 5 ? 2 : 1;

    criteria = TrendCriteria{};
    criteria.amplEnabled = 0;
    criteria.amplMin = 0.0;
    criteria.amplMax = 1.0;
    criteria.detection = dataBuffer->GetDetectionType();
    criteria.speedEnabled = 0;
    criteria.speedMin = 0.0;
    criteria.speedUnit = g_UserGlobalSettings.Speed;
    criteria.amplDiffEnabled = 0;
    criteria.amplDiff = 0.0;
    criteria.speedDiffEnabled = 0;
    criteria.speedDiff = 0.0;
    criteria.timeDiffEnabled = 0;
    criteria.timeDiff = 1000.0;
    criteria.dateEnabled = 0;
    criteria.dateFrom = -DBL_MAX;
    criteria.dateTo = DBL_MAX;
    const int view = GetViewMode();
    // Without a provider the amplitude range stays at 0 to 1, and amplUnit and speedMax keep the
    // values of a fresh TrendCriteria.
    if (IProviderSpecLine* provider = GetActiveAmplitudeProvider()) {
        criteria.amplUnit = GetDisplayUnit();
        CScale range;
        if (view == kViewAmplitudeTrend) {
            bool any = false;
            for (INTrendProvider* series : trendProviders) {
                CScale r;
                if (series && series->GetYRange(r)) {
                    // The first range is copied and only later ones are joined, so the initial
                    // content of a default CScale never widens the result.
                    if (any)
                        range.Union(r);
                    else
                        range = r;
                    any = true;
                }
            }
            CScale kept;
            if (any) {
                // The margin is applied before the comparison, so the kept scale is measured
                // against the automatic range including its margin.
                range.SetRangeWithMargin(0.0, DBL_MAX);
                if (trendUnitScales.GetScaleForUnit(criteria.amplUnit, kept) && kept.IsDifferent(range)) {
                    range = kept;
                    criteria.amplEnabled = 1;
                }
            } else {
                // No series has a range to compare with, so the visible scale is taken over and
                // the filter stays off.
                range = yScale;
            }
        } else if (provider->GetYRange(range)) {
            range.SetRangeWithMargin(0.0, DBL_MAX);
            if (yScale.IsDifferent(range)) {
                range = yScale;
                criteria.amplEnabled = 1;
            }
        } else {
            range = yScale;
        }
        criteria.amplMin = range.GetFrom();
        criteria.amplMax = range.GetMax();
        double speed = provider->GetSpeedInUnit(criteria.speedUnit);
        if (!IsValidNonNegative(speed)) {
            // Without a usable speed the upper limit is 25 Hz in the user's unit, which would be
            // 1500 in revolutions per minute.
            speed = 25.0;
            ConvertUnitValue(speed, k220::UnitHz, criteria.speedUnit);
        }
        criteria.speedMax = speed;
    }
    if (view == kViewAmplitudeTrend) {
        // The visible dates are handed over even when the filter stays off, so the fields already
        // hold them.
        criteria.dateFrom = trendScale.GetFrom();
        criteria.dateTo = trendScale.GetMax();
        bool any = false;
        CScale automatic;
        for (INTrendProvider* series : trendProviders) {
            CScale r;
            if (series && series->GetXRange(r)) {
                if (any)
                    automatic.Union(r);
                else
                    automatic = r;
                any = true;
            }
        }
        criteria.dateEnabled = any && automatic.IsDifferent(trendScale) ? 1 : 0;
    }
    return true;
}

bool GraphWnd_Spec::ShowBandTrendDialog() {
    TrendCriteria criteria;
    TrendSource source;
    if (!PrepareBandTrend(criteria, source))
        return false;
    IGraphHost* host = GetOwnerTab();
    // The owning tab becomes the parent if there is one, otherwise this window. The dynamic_cast
    // is needed to get from the host interface to its widget.
    CGenTrendDlg dialog(criteria, source, host ? dynamic_cast<QWidget*>(host) : static_cast<QWidget*>(this),
                        false, true);
    return dialog.DoModal() == IDOK;
}
