// The checks of the parameters page's number rows: each corrects its row to the parameter's
// limits, keeps a pair of minimum and maximum rows consistent and rebuilds dependent rows.
#include "dialogs/cell/DataCellParams.h"

#include "controls/OneParamDlg.h"
#include "controls/PropLB.h"
#include "core/FormatString.h"
#include "core/NumberText.h"
#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrUnits.h"
#include "dialogs/cell/DataCellDlg.h"
#include "platform/ui/MessageBox.h"
#include "settings/UserGlobalSettings.h"

using namespace platform::ui;

namespace {

// FreqPrec of zero or less falls back to 5 digits, enough to write 25600 or 65536 without
// rounding.
int FreqDigits() {
    return g_UserGlobalSettings.FreqPrec > 0 ? g_UserGlobalSettings.FreqPrec : 5;
}

} // namespace

void CDataCellParams::RefreshLimitsPage() {
    // CheckFmin and CheckFmax call this last, once both band texts have their final values. The
    // dialog pointer may be null, as in MarkEdited.
    if (dialog)
        dialog->RefreshStatLimitsPage();
}

void CDataCellParams::CheckFmin() {
    MarkEdited();
    // Texts hold the displayed unit while the limits are in Hz: dividing by the factor gives Hz,
    // and FrequencyText multiplies by it again. With a factor of 60, a typed 600 is checked as 10
    // Hz and written back as 600.
    const double f = GetFrequencyFactor();
    float typed = 0;
    // "None" is the text of a zero minimum. Matching it before the parser keeps it from raising
    // the not-a-number message.
    if (fminValue == g_strCommon.None) {
        typed = 0;
    } else if (!ParseFloatText(fminValue, typed)) {
        NotANumber(fminValue);
        typed = 0;
    }
    double hz = double(typed) / f;
    double compared = hz;
    if (hz < 0) {
        fminValue = FormatValueText(0.0, 10);
        compared = 10;
    } else {
        // 250000 Hz is cut to 200000. A zero is written as "None", the same text FillRows shows
        // for a stored 0.
        if (hz > 200000)
            hz = 200000;
        compared = hz;
        fminValue = hz == 0 ? g_strCommon.None : FrequencyText(hz, FreqDigits());
    }
    float fmax = 0;
    // The negated comparison also treats equal limits as a conflict. With a minimum of 1000 Hz and
    // a maximum of 800 Hz, the maximum is reset to 25600 Hz instead of being moved to the nearest
    // fitting value.
    if (GetFmax(fmax) && !(double(fmax) > compared))
        fmaxValue = FrequencyText(25600, FreqDigits());
    RedrawRows();
    RefreshLimitsPage();
}

void CDataCellParams::CheckFmax() {
    MarkEdited();
    // The marker for differing cells is no number; leaving here keeps it in place without a
    // message and without touching the dependent rows.
    if (fmaxValue == g_strCommon.PrevValues)
        return;
    const double f = GetFrequencyFactor();
    float typed = 0;
    if (!ParseFloatText(fmaxValue, typed)) {
        NotANumber(fmaxValue);
        typed = 0;
    }
    // An unreadable text was turned into 0 above, so after its message it ends at the lower limit
    // of 25 Hz.
    double hz = double(typed) / f;
    if (hz < 25)
        hz = 25;
    else if (hz > 200000)
        hz = 200000;
    float fmin = 0;
    if (GetFmin(fmin) && !(double(fmin) < hz))
        fminValue = FrequencyText(10, FreqDigits());
    float fs = 0;
    // The sampling rate is read in the displayed unit, hence the division before comparing it with
    // Hz. With a factor of 1, a rate of 16384 and a new maximum of 25600, the list is rebuilt to
    // 90000 and the entry that follows the maximum, and that entry is selected.
    if (HasRow(RowFs) && GetSamplingFrequency(fs) && double(fs) / f < hz) {
        BuildSampleRateChoices(fsChoices, float(hz));
        fsValue = g_strCommon.FSByBandFmax;
    }
    fmaxValue = FrequencyText(hz, FreqDigits());
    RedrawRows();
    RefreshLimitsPage();
}

void CDataCellParams::CheckDemodFmax() {
    MarkEdited();
    if (demodFmaxValue == g_strCommon.PrevValues)
        return;
    float hz = 0;
    // A text that gives no value becomes 25600 Hz; a value is held between 200 and 90000 Hz, so
    // 150 becomes 200.
    if (!GetDemodFmax(hz))
        hz = 25600;
    else if (hz < 200)
        hz = 200;
    else if (hz > 90000)
        hz = 90000;
    float fmin = 0;
    // An unreadable minimum counts as 0, which is below every corrected maximum, so its row keeps
    // its text.
    if (!GetDemodFmin(fmin))
        fmin = 0;
    if (!(fmin < hz))
        demodFminValue = FrequencyText(200, 3);
    demodFmaxValue = FrequencyText(hz, 3);
    RedrawRows();
}

void CDataCellParams::CheckDemodFmin() {
    MarkEdited();
    if (demodFminValue == g_strCommon.PrevValues)
        return;
    float hz = 0;
    // The value is tested only if it was read, and both failures end at 5 Hz. The upper limit of
    // 12800 Hz stays below the 25600 Hz that the maximum may be reset to.
    if (!GetDemodFmin(hz) || hz < 5)
        hz = 5;
    else if (hz > 12800)
        hz = 12800;
    float fmax = 0;
    // Here the fallback of 0 works the other way than in CheckDemodFmax: it lies below any
    // corrected minimum, so an unreadable maximum is replaced by 25600 Hz.
    if (!GetDemodFmax(fmax))
        fmax = 0;
    if (!(fmax > hz))
        demodFmaxValue = FrequencyText(25600, 3);
    demodFminValue = FrequencyText(hz, 3);
    RedrawRows();
}

void CDataCellParams::CheckVfdFmax() {
    MarkEdited();
    if (vfdFmaxValue == g_strCommon.PrevValues)
        return;
    float hz = 0;
    // Works as CheckDemodFmax does, with an upper limit of 65536 Hz. A conflicting minimum drops
    // to 0, which is valid for this pair.
    if (!GetVfdFmax(hz))
        hz = 25600;
    else if (hz < 200)
        hz = 200;
    else if (hz > 65536)
        hz = 65536;
    float fmin = 0;
    if (!GetVfdFmin(fmin))
        fmin = 0;
    if (!(fmin < hz))
        vfdFminValue = FrequencyText(0, FreqDigits());
    vfdFmaxValue = FrequencyText(hz, FreqDigits());
    RedrawRows();
}

void CDataCellParams::CheckVfdFmin() {
    MarkEdited();
    if (vfdFminValue == g_strCommon.PrevValues)
        return;
    float hz = 0;
    // Zero is accepted here. The cap of 25500 Hz stays below the 25600 Hz written to the maximum
    // row when the two conflict.
    if (!GetVfdFmin(hz) || hz < 0)
        hz = 0;
    else if (hz > 25500)
        hz = 25500;
    float fmax = 0;
    if (!GetVfdFmax(fmax))
        fmax = 0;
    if (!(fmax > hz))
        vfdFmaxValue = FrequencyText(25600, FreqDigits());
    vfdFminValue = FrequencyText(hz, FreqDigits());
    RedrawRows();
}

void CDataCellParams::CheckPulsesPerRotation() {
    MarkEdited();
    if (pulsesValue == g_strCommon.PrevValues)
        return;
    int32_t pulses = 0;
    if (ParseIntText(pulsesValue, pulses) && pulses > 0) {
        pulsesValue = FormatIntGrouped(pulses);
    } else {
        // The message quotes the rejected text, so it has to be built before the row is
        // overwritten with 1.
        ShowMessageBox(this, FormatString(g_strCommon.InvalidValue_Fmt, pulsesValue), g_strCommon.Error,
                       MB_OK | MB_ICONERROR);
        pulsesValue = QStringLiteral("1");
    }
    RedrawRows();
}

void CDataCellParams::CheckTachoTrigLevel() {
    MarkEdited();
    if (tachoLevelValue == g_strCommon.PrevValues)
        return;
    float level = 0;
    // Written as a negated comparison so that NaN is refused together with zero and negative
    // levels.
    if (!ParseFloatText(tachoLevelValue, level) || !(level > 0)) {
        NotANumber(tachoLevelValue);
        level = 1;
    }
    tachoLevelValue = FormatValueText(level, g_UserGlobalSettings.ValPrec);
    RedrawRows();
}

void CDataCellParams::CheckOrderFrequencyValue() {
    float value = 0;
    auto corrected = [&] {
        if (!ParseFloatText(speedValueValue, value) || !(value > 0)) {
            speedValueValue = QStringLiteral("1");
            value = 1;
        }
    };
    if (HasRow(RowOrdFreq)) {
        corrected();
        // In speed mode the offered counts depend on the value itself: 0.5 gives a list starting
        // at 8, 0.2 one starting at 20. The frequency list is fixed. The old resolution may not
        // occur in the new list, so the first entry is selected.
        resolutionChoices = ordFreqValue == g_strCommon.Speed ? SpeedResolutionList(double(value))
                                                              : FrequencyResolutionList();
        if (!resolutionChoices.isEmpty())
            resolutionValue = resolutionChoices.front();
        RedrawRows();
        return;
    }
    double x = 0;
    if (!ParseDoubleText(speedValueValue, x) || !(x > 0))
        speedValueValue = QStringLiteral("1");
    RedrawRows();
}

void CDataCellParams::OnTriggerControlChanged() {
    int32_t control = 0;
    if (!GetTriggerControl(control))
        return;
    // The property list finds the row by its label, so the old label must be kept before it is
    // replaced below.
    const QString oldLabel = lengthLabel;
    // The length changes its meaning between seconds and a trigger count, so label, value and
    // choices are switched together. Any other control code leaves all three as they are.
    if (control == 1) {
        lengthLabel = g_strCommon.Length_sec;
        lengthValue = QStringLiteral("1");
        lengthChoices = lengthSecChoices;
    } else if (control == 2) {
        lengthLabel = g_strCommon.Length_trigs;
        lengthValue = QStringLiteral("2");
        lengthChoices = triggersChoices;
    }
    if (propList)
        propList->RenameRow(oldLabel, lengthLabel);
    MarkEdited();
    UpdateMeasurementTime();
    RedrawRows();
}

void CDataCellParams::OnQuantityChanged() {
    MarkEdited();
    const QString userUnit = QStringLiteral("< ") + g_strUnits.UserUnit + QStringLiteral(" >");
    // The entry in angle brackets is a command, not a unit: it asks for a name, which then
    // replaces it in the row. Cancelling selects the first listed unit, if there is one.
    if (GetCurrentUnitText() == userUnit) {
        OneParamDlg prompt(g_strUnits.UserUnitCpt, g_strCommon.Name + QStringLiteral(":"), QString(), this);
        if (prompt.DoModal() == IDOK) {
            SetQuantityText(prompt.m_Text);
        } else if (!unitChoicesB.isEmpty()) {
            SetQuantityText(unitChoicesB.front());
        }
        RedrawRows();
    }
    // Read again because the prompt may have replaced the text. The marker names no unit, so it
    // leaves currentUnit unchanged, but the dialog is notified all the same.
    const QString text = GetCurrentUnitText();
    if (text != g_strCommon.PrevValues)
        currentUnit = UnitFromRowText(text);
    if (dialog)
        dialog->NotifyUnitChanged();
}
