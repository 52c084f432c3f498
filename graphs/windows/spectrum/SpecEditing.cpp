// The spectrum window's editing tools: peaks written at the cursor, the record scaled or
// cleared of narrow peaks, and new spectrum cells computed from the active record.
#include "controls/GraphHost.h"
#include "controls/OneParamDlg.h"
#include "controls/PeakeditDlg.h"
#include "core/NumberText.h"
#include "core/NumericUtils.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ProgramTime.h"
#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "graphs/data/SpecAmplitude.h"
#include "graphs/data/SpecRecordEdit.h"
#include "graphs/windows/GraphWnd_Spec.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"
#include "platform/WinTime.h"
#include "platform/ui/MessageBox.h"
#include "settings/UserGlobalSettings.h"

#include <algorithm>
#include <cmath>

using platform::ui::IDOK;

// Turns the cursor into indices of spectrum lines, according to its mode, and appends them to
// lines without clearing it. Returns 0 for a missing provider, a mode outside 1 to 5 or an
// unusable line spacing. A return of 1 can still leave the list empty, so callers should check the
// list.
int GraphWnd_Spec::CollectEditLines(IProviderSpecLine* provider, std::vector<int>& lines,
                                    bool includeCentre) {
    const int mode = cursor.GetMode();
    if (!provider || mode < 1 || mode > 5)
        return 0;
    double d = 0.0;
    // Written as a negation so that a spacing that is not a number is refused along with zero and
    // negative ones; every index below is a division by it.
    if (!provider->GetXSpacing(d) || !(d > 0.0))
        return 0;
    CScale range;
    provider->GetXRange(range);
    range.Normalize();
    const double p = cursor.GetPosition();
    const double w = cursor.GetSpacing();
    auto lineOf = [d](double x) { return RoundToInt(x / d); };
    switch (mode) {
    case 1:
        if (includeCentre)
            lines.push_back(lineOf(p));
        break;
    case 2: {
        // With no count set, the range decides: a maximum of 1000 and a position of 50 give 20. At
        // position 0 no count is derived, which avoids a division by zero.
        int n = g_UserGlobalSettings.HarmonicCount;
        if (n <= 0 && p > 0.0)
            n = int(std::ceil(range.GetMax() / p));
        // The count doesn't include the main peak, hence n + 1: a count of 5 gives the multiples 1
        // to 6, or 2 to 6 without the centre. Multiples outside the range are dropped.
        for (int k = includeCentre ? 1 : 2; k <= n + 1; ++k)
            if (range.Contains(k * p))
                lines.push_back(lineOf(k * p));
        break;
    }
    case 3: {
        const int n = g_UserGlobalSettings.SidebandCount;
        // Runs from the lowest sideband to the highest, with k = 0 as the centre: position 100,
        // spacing 5 and count 2 give 90, 95, 100, 105 and 110.
        for (int k = -n; k <= n; ++k) {
            if (k == 0 && !includeCentre)
                continue;
            if (range.Contains(p + k * w))
                lines.push_back(lineOf(p + k * w));
        }
        break;
    }
    default: {
        // A width far beyond the spectrum would ask for lines the record does not have: only
        // the record's own lines are taken.
        const double first = std::max(double(lineOf(p)), std::ceil(range.GetFrom() / d - 0.5));
        // The cap of 2.0e9 lies below the largest int, so the conversion in the loop can't
        // overflow however wide the span is.
        const double last =
            std::min(std::round(std::min((p + w) / d, 2.0e9)), std::round(range.GetMax() / d));
        for (double i = first; i <= last; i += 1.0)
            lines.push_back(int(i));
        break;
    }
    }
    return 1;
}

bool GraphWnd_Spec::EditPeaksAtCursor() {
    auto* provider = dynamic_cast<CProviderAmplitude*>(GetActiveAmplitudeProvider());
    if (!provider || !dynamic_cast<CDataCellSpecType*>(provider->GetDataCell()))
        return false;
    const int m = cursor.GetMode();
    const bool delta = m == 4 || m == 5;
    const bool harmonicOrSideband = m == 2 || m == 3;
    PeakeditDlg dialog(0.005, delta ? 1 : 0, 0.01, delta ? 1 : 5, harmonicOrSideband ? 1 : 0,
                       harmonicOrSideband ? 1 : 0, this);
    if (dialog.DoModal() != IDOK)
        return false;
    // An update may have replaced the provider while the dialog was open, so the worker is
    // finished first and the provider is then fetched again.
    FinishPendingUpdate();
    provider = dynamic_cast<CProviderAmplitude*>(GetActiveAmplitudeProvider());
    if (!provider)
        return false;
    std::vector<int> lines;
    // The main peak is left out only in the harmonic and sideband modes and only if the user keeps
    // it. With the cursor at 50 in harmonic mode, editing then starts at 100.
    CollectEditLines(provider, lines, !(harmonicOrSideband && dialog.m_KeepMainPeak));
    if (lines.empty()) {
        ShowMessageBox(QStringLiteral("not found lines to edity"), QString(), 0);
        return false;
    }
    PeakEditParams shape;
    // The lower bound of 1 also prevents a negative entry from becoming a huge unsigned width.
    shape.width = uint32_t(std::max(1, dialog.m_PeakLineCount));
    shape.amplitude = dialog.m_Value;
    shape.randomSpread = dialog.m_DispersionUsed ? dialog.m_Dispersion : 0.0;
    shape.sidebandProfile = m == 3 ? 1 : 0;
    double coef = -1.0;
    // -1 stands for no coefficient and covers both a failed read and a negative entry; 0 is a
    // valid value.
    shape.profileValue = dialog.GetCoef(coef) && coef >= 0.0 ? coef : -1.0;
    if (!provider->AddSyntheticPeaks(std::vector<int32_t>(lines.begin(), lines.end()), shape))
        return false;
    RebuildPainters(1, 0);
    return true;
}

bool GraphWnd_Spec::MultiplyRecord() {
    auto* provider = dynamic_cast<CProviderAmplitude*>(GetActiveAmplitudeProvider());
    auto* cell = provider ? dynamic_cast<CDataCellSpec*>(provider->GetDataCell()) : nullptr;
    if (!cell)
        return false;
    // The id is taken before the dialog, so the record that was active when the command started is
    // the one changed.
    int32_t id = provider->GetRecordId();
    OneParam2Dlg dialog(QStringLiteral("Enter coef."), QStringLiteral("1.5"), this);
    if (dialog.DoModal() != IDOK)
        return false;
    double coef = 1.0;
    // An unreadable entry counts as 1.0, which leaves the amplitudes as they are.
    if (!dialog.GetDouble(coef))
        coef = 1.0;
    FinishPendingUpdate();
    DynRecordHeader header{};
    std::vector<DynSample> samples;
    if (id == 0 || !cell->LoadDynRecord(id, header, samples)) {
        ShowMessageBox(QStringLiteral("ERROR"), g_strCommon.Error, platform::ui::MB_ICONERROR);
        return false;
    }
    // The product is formed in double and rounded to float only once. The record is then stored
    // under its own id, replacing the old values.
    for (DynSample& s : samples)
        s.value = float(double(s.value) * coef);
    if (!cell->StoreDynRecord(id, header, samples.data()))
        return false;
    // The reload has to finish before the cursor value is set to the record's time, or the changed
    // record might not be there to select.
    RebuildPainters(1, 1);
    WaitUntilIdle();
    SetCursorValue(FileTimeToMs(header.Time));
    return true;
}

bool GraphWnd_Spec::ZeroPeaks() {
    auto* provider = dynamic_cast<CProvideSpecLine*>(GetActiveAmplitudeProvider());
    auto* cell = provider ? dynamic_cast<CDataCellSpec*>(provider->GetDataCell()) : nullptr;
    int32_t id = provider ? provider->GetRecordId() : 0;
    if (!cell || id == 0)
        return false;
    DynRecordHeader header{};
    std::vector<DynSample> samples;
    // The record is loaded before the dialog, so the user isn't asked for a threshold when there
    // is nothing to work on.
    if (!cell->LoadDynRecord(id, header, samples) || samples.empty())
        return false;
    OneParam2Dlg dialog(QStringLiteral("Threashold (") + UnitToText(cell->GetUnit()) + QStringLiteral(")"),
                        FormatValueText(0.1, 3), this);
    if (dialog.DoModal() != IDOK)
        return false;
    double threshold = 0.1;
    if (!dialog.GetDouble(threshold))
        threshold = 0.1;
    // The search gets both the loaded samples and a copy, and the copy is what gets stored. If
    // either step fails, the stored record is untouched.
    std::vector<DynSample> copy;
    DynRecordHeader copyHeader{};
    int32_t count = 0;
    if (!CopyRecordSamples(samples, header, copy, copyHeader) ||
        !ZeroNarrowPeaks(samples, header, copy, copyHeader, threshold, count))
        return false;
    FinishPendingUpdate();
    if (!cell->StoreDynRecord(id, copyHeader, copy.data()))
        return false;
    ShowMessageBox(FormatIntGrouped(count), QStringLiteral("info"), platform::ui::MB_ICONINFORMATION);
    return true;
}

bool GraphWnd_Spec::CreateHarmonicCoefSpectrum() {
    IProviderSpecLine* provider = GetActiveAmplitudeProvider();
    // The first cast also catches a null provider, so the call in the second test is never made on
    // one.
    if (!dynamic_cast<CProviderAmplitude*>(provider) ||
        !dynamic_cast<CDataCellSpecType*>(provider->GetDataCell()))
        return false;
    OneParam2Dlg dialog(QStringLiteral("Harm. Coef. - Enter coeficient"), FormatValueText(1.0, 10), this);
    double coef = 0.0;
    // Unlike in MultiplyRecord, an unreadable coefficient ends the command instead of falling back
    // to a default.
    if (dialog.DoModal() != IDOK || !dialog.GetDouble(coef))
        return false;
    FinishPendingUpdate();
    std::vector<DynSample> samples;
    DynRecordHeader header{};
    provider->GetHarmonicsScaledLines(samples, header, &cursor, float(coef));
    // The lines use the full coefficient; only the number in the cell's name is cut to a whole
    // one, so 1.5 gives "_r1".
    return StoreComputedSpectrum(provider, samples, header, int32_t(coef));
}

bool GraphWnd_Spec::CreateMedianSpectrum() {
    IProviderSpecLine* provider = GetActiveAmplitudeProvider();
    if (!dynamic_cast<CProviderAmplitude*>(provider) ||
        !dynamic_cast<CDataCellSpecType*>(provider->GetDataCell()))
        return false;
    OneParam2Dlg dialog(QStringLiteral("Recalc Spec - Enter Radius"), QStringLiteral("3"), this);
    int32_t radius = 0;
    if (dialog.DoModal() != IDOK || !dialog.GetInt(radius))
        return false;
    FinishPendingUpdate();
    std::vector<DynSample> samples;
    DynRecordHeader header{};
    // The radius is used for the calculation and again as the name suffix, so a radius of 3 shows
    // as "_r3" in the new cell's name.
    provider->GetSmoothedLines(samples, header, radius);
    return StoreComputedSpectrum(provider, samples, header, radius);
}

// Saves computed lines as the first record of a new spectrum cell beside the source cell, with the
// same unit. The cell is put in the tree, written to the database, shown by the host and only then
// given its record.
bool GraphWnd_Spec::StoreComputedSpectrum(IProviderSpecLine* provider, std::vector<DynSample>& samples,
                                          DynRecordHeader& header, int32_t suffix) {
    if (!provider || samples.empty())
        return false;
    auto* source = dynamic_cast<CDataCellSpecType*>(provider->GetDataCell());
    IGraphHost* host = GetOwnerTab();
    CBranch* parent = source ? dynamic_cast<CBranch*>(source->GetParent()) : nullptr;
    // The database window attaches the new cell to its own tree window.
    if (!source || !host || !source->GetDb() || !parent)
        return false;
    // One reading of the local time serves both the cell's name and the record's time, so the two
    // agree.
    SYSTEMTIME now{};
    platform::GetLocalTime(now);
    // The parts are padded with zeros, month 3 becoming 03, so names that differ only in the stamp
    // sort by time.
    const QString stamp = QStringLiteral("%1_%2_%3_%4_%5_%6")
                              .arg(now.wYear, 4, 10, QLatin1Char('0'))
                              .arg(now.wMonth, 2, 10, QLatin1Char('0'))
                              .arg(now.wDay, 2, 10, QLatin1Char('0'))
                              .arg(now.wHour, 2, 10, QLatin1Char('0'))
                              .arg(now.wMinute, 2, 10, QLatin1Char('0'))
                              .arg(now.wSecond, 2, 10, QLatin1Char('0'));
    CDataCell* made = CreateNewDataCell(CDataCellSpec::kDataType, source->GetDb(), parent);
    auto* cell = dynamic_cast<CDataCellSpec*>(made);
    if (!cell) {
        // A cell of an unexpected type isn't in the tree yet and is still owned here; deleting
        // null is harmless.
        delete made;
        return false;
    }
    cell->SetName(source->GetName() + QStringLiteral("_r") + FormatIntGrouped(suffix) + QLatin1Char('_') +
                  stamp);
    cell->SetToRoute(2);
    cell->SetUnit(source->GetUnit());
    parent->InsertChildSorted(cell);
    if (!cell->InsertIntoDb()) {
        // The parent must let go of the cell before it is deleted, or the tree would keep a
        // pointer to freed memory.
        parent->RemoveChild(cell);
        delete cell;
        return false;
    }
    // Only a cell that has its database row is shown. From here on the host knows it, so later
    // failures no longer delete it.
    host->AttachNewTreeItem(cell);
    FILETIME ft{};
    platform::SystemTimeToFileTime(now, ft);
    // The two 32-bit halves are joined into one 64-bit time, replacing whatever time the
    // calculation left in the header.
    header.Time = (uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    // An id of 0 stands for no existing record, so the samples are stored as a new one.
    int32_t id = 0;
    if (!cell->StoreDynRecord(id, header, samples.data()))
        return false;
    // The cell holds its record either way; a row not brought up to date after it fails as a
    // refused first write does, the data layer having said why.
    const bool rewritten = cell->InsertIntoDb();
    // Routes and tree are brought up to date even if the second write of the row failed, because
    // the cell and its record exist by now.
    host->AddCellsToMatchingRoutes({cell});
    host->InvalidateTree(true);
    return rewritten;
}
