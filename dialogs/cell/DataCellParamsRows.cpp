// The rows of the parameters page: which parameters the selected cells share, the text each row
// shows, its editor and the handler the list calls after an edit.
#include "dialogs/cell/DataCellParams.h"

#include "controls/PropLB.h"
#include "core/CodeTexts.h"
#include "core/FormatString.h"
#include "core/NumberText.h"
#include "core/ValueText.h"
#include "core/texts/StrCellDlg.h"
#include "core/texts/StrChannelSensors.h"
#include "core/texts/StrCommon.h"
#include "database/I_Db.h"
#include "model/cells/CellSelection.h"
#include "model/cells/DataCell.h"
#include "platform/ui/DialogTemplate.h"
#include "settings/UserGlobalSettings.h"

#include <cmath>

using namespace platform::ui;

namespace {

// The kinds are separate bits, because the row helpers combine them with kPropReadOnly.
constexpr int kText = 1;
constexpr int kInteger = 2;
constexpr int kNumber = 4;

// True only for a selection that is not empty and has no null cell, so the predicates can use the
// cell without a test, and callers can use front() after a true result.
template <class Pred> bool EveryCell(const CellSelection& cells, Pred pred) {
    if (cells.empty())
        return false;
    for (CDataCell* cell : cells)
        if (!cell || !pred(cell))
            return false;
    return true;
}

QString Marker() {
    // Stands for "the cells differ". The edit handlers compare a row with this text to leave it
    // alone, so it has to be the same string wherever it is written.
    return g_strCommon.PrevValues;
}

// Puts the marker first into a choice list, once.
void PrependMarker(QStringList& choices) {
    // Looks only at the first entry, so the marker must be added after anything else that is put
    // at the front.
    if (choices.isEmpty() || choices.front() != Marker())
        choices.prepend(Marker());
}

void AppendMarker(QStringList& choices) {
    // Searches the whole list, so the marker is not added twice wherever it already stands.
    if (!choices.contains(Marker()))
        choices.append(Marker());
}

int FreqDigits() {
    // The same fallback as in the checks, so a value has the same number of digits before and
    // after an edit.
    return g_UserGlobalSettings.FreqPrec > 0 ? g_UserGlobalSettings.FreqPrec : 5;
}

// The common binary input; -1 when the cells differ, false when one lacks it.
bool CommonBinaryInputOf(const CellSelection& cells, int32_t& input) {
    input = -1;
    // Once this has passed, the selection is not empty and has no null cells, which front() and
    // the loop below rely on.
    if (!EveryCell(cells, [](CDataCell* c) { return c->HasBinaryInput(); }))
        return false;
    input = cells.front()->GetBinaryInput();
    for (CDataCell* cell : cells)
        if (cell->GetBinaryInput() != input) {
            // Differing inputs still return true: the row is shown, with the marker as its text.
            input = -1;
            break;
        }
    return true;
}

} // namespace

// 21600 seconds give 06:00 and 3725 give 01:02:05; the seconds appear only if they are not zero.
// Hours are not wrapped at 24, so 90000 seconds give 25:00.
QString CDataCellParams::FormatDurationText(int32_t seconds) {
    if (seconds < 0)
        return Marker();
    const int32_t hours = seconds / 3600;
    const int32_t minutes = (seconds % 3600) / 60;
    const int32_t rest = seconds % 60;
    if (rest == 0)
        return FormatString(u"%02d:%02d", hours, minutes);
    return FormatString(u"%02d:%02d:%02d", hours, minutes, rest);
}

// Reverses FrequencyResolutionText and SpeedResolutionText: "Speed / 20" and a bare 20 both give
// 20. The text is taken by value, so stripping the prefix leaves the caller's row unchanged.
bool CDataCellParams::ParseResolutionFactorText(QString text, int32_t& factor) {
    text.remove(g_strCommon.Speed + QStringLiteral(" / "));
    text.remove(g_strCommon.Freq + QStringLiteral(" / "));
    return ParseIntText(text, factor);
}

void CDataCellParams::GetInputChannelText(int32_t input, QString& text) const {
    // Only inputs 1 to 6 have a channel text; any other number, including one reported for
    // differing cells, shows the marker.
    if (input >= 1 && input <= 6)
        text = GetChannelText(input, 0);
    else
        text = Marker();
}

void CDataCellParams::SetQuantityText(const QString& text) {
    // The three quantity rows exclude each other and each has its own text. The row marks set by
    // FillRows tell which one is in use; the speed quantity is the remaining case.
    if (HasRow(RowQuantity))
        unitValueA = text;
    else if (HasRow(RowQuantityB))
        unitValueB = text;
    else
        speedUnitValue = text;
}

void CDataCellParams::BuildSampleRateChoices(QStringList& choices, float fmaxHz) {
    // Clearing also drops a marker added earlier, so FillRows adds it again after this call.
    choices.clear();
    const double f = GetFrequencyFactor();
    // Compared in Hz; only the texts are scaled by the factor. For 1000 Hz the bound is 2560, so
    // the list runs 4096, 8192, 16384, 32768, 65536, 90000 and ends with the entry that follows
    // the maximum.
    const double least = 2.56 * double(fmaxHz);
    // A rate equal to the bound is left out: at 25600 Hz the bound is 65536 and no power of two
    // remains.
    for (int32_t d = 64; d <= 65536; d *= 2)
        if (double(d) > least)
            choices.append(FormatIntGrouped(int32_t(double(d) * f)));
    // 90000 is no power of two and is tested separately. Above 35156.25 Hz it drops out as well,
    // and only the last entry is left, so the list is never empty.
    if (90000.0 > least)
        choices.append(FormatIntGrouped(int32_t(90000.0 * f)));
    choices.append(g_strCommon.FSByBandFmax);
}

QString CDataCellParams::FrequencyText(double hz, int digits) {
    // Takes Hz and returns the displayed unit. Callers that read such a text back must divide by
    // the same factor.
    return FormatValueText(hz * GetFrequencyFactor(), digits);
}

QString CDataCellParams::FrequencyLabel(const QString& pattern) {
    return FormatString(pattern, GetFrequencyUnitText());
}

// The list receives the addresses of choices and value, not copies, so both must be members that
// live as long as the row. A local variable here would leave the row with a dangling pointer.
void CDataCellParams::AddComboRow(const QString& label, bool enabled, uint32_t style, int kind,
                                  QStringList* choices, QString* value, Handler handler) {
    propList->AddRow(label, enabled ? 1 : 0, enabled ? 1 : 0);
    // A disabled row keeps its editor but gets the read-only bit, so its value can still be seen.
    propList->AddCombo(style, enabled ? kind : kind | kPropReadOnly, choices, value, Bind(handler), nullptr);
}

void CDataCellParams::AddEditRow(const QString& label, bool enabled, int kind, QString* value,
                                 Handler handler) {
    propList->AddRow(label, enabled ? 1 : 0, enabled ? 1 : 0);
    propList->AddEdit(value, enabled ? kind : kind | kPropReadOnly, Bind(handler), nullptr);
}

std::function<void(QWidget*, void*)> CDataCellParams::Bind(Handler handler) {
    // A row without a handler gets an empty function rather than one that would call through a
    // null member pointer.
    if (!handler)
        return {};
    // The callback holds a plain pointer to this page, so it must not be called after the page is
    // gone.
    return [this, handler](QWidget*, void*) { (this->*handler)(); };
}

// Builds the rows in display order. The Common... helpers report whether the selected cells share
// a parameter and return its value, or a reserved one, negative or 0 depending on the parameter,
// if the cells differ. Differing values show the marker. MarkRow then records the row, so that the
// handlers can ask HasRow what is present.
void CDataCellParams::FillRows() {
    // Rows are added only to an empty list; a second call would otherwise double them.
    if (!propList || propList->GetRowCount() > 0)
        return;
    const CellSelection& sel = *cells;
    if (sel.empty())
        return;
    // Cells that already hold data keep their quantity and, with one exception below, their
    // detection: those rows are added read-only.
    const bool anyData = AnyHasData(sel);
    const int32_t dataType = CommonDataType(sel);
    int32_t pointKind = 0;
    const bool samePoint = CommonParentKind(sel, pointKind);
    // The database is taken from the first cell, which may be null; without one the selection
    // counts as offline and the pulse and trigger-level rows are left out.
    I_Db* db = sel.front() ? sel.front()->GetDb() : nullptr;
    const bool online = db && db->IsOnlineDatabase();
    const uint32_t pick = CBS_DROPDOWNLIST;
    const uint32_t editable = CBS_DROPDOWN;

    // 1 to 3: the quantity.
    const bool unitRows = EveryCell(sel, [](CDataCell* c) { return c->HasUnit() && c->IsUnitEditable(); });
    const bool unitsDiffer = !AllUnitsEqual(sel);
    // Differing units can be shown and replaced together only while no cell holds data. With data
    // the row is left out altogether.
    if (unitRows && !(unitsDiffer && anyData) && dataType != 33) {
        k220::PhysicalUnit unit{};
        CommonUnit(sel, unit);
        currentUnit = unit;
        const QString text = unitsDiffer ? Marker() : UnitToRowText(unit);
        if (dataType == 6) {
            speedUnitValue = text;
            AddEditRow(g_strCommon.Quantity, false, kText, &speedUnitValue, nullptr);
            // The speed quantity is read-only either way; only its mark depends on the data.
            if (!anyData)
                MarkRow(RowSpeedQuantity);
        } else if (dataType == 3 || dataType == 4) {
            unitValueB = text;
            // The marker is offered in the list only when the units differ, so a shared unit
            // cannot be changed back to "various".
            if (unitsDiffer)
                PrependMarker(unitChoicesB);
            AddComboRow(g_strCommon.Quantity, !anyData, pick, kText, &unitChoicesB, &unitValueB,
                        &CDataCellParams::OnQuantityChanged);
            MarkRow(RowQuantityB);
        } else {
            unitValueA = text;
            if (unitsDiffer)
                PrependMarker(unitChoicesA);
            AddComboRow(g_strCommon.Quantity, !anyData, pick, kText, &unitChoicesA, &unitValueA,
                        &CDataCellParams::OnQuantityChanged);
            MarkRow(RowQuantity);
        }
    }

    // 4 to 6: inputs.
    int32_t position = 0;
    // The single input row is left out when all cells share a parent of kind 3.
    if (EveryCell(sel, [](CDataCell* c) { return c->HasInput(); }) && !(samePoint && pointKind == 3)) {
        CommonSensorPosition(sel, 0, position);
        GetInputChannelText(position, inputValue);
        AddComboRow(g_strCommon.Input, true, pick, kText, &inputChoices, &inputValue,
                    &CDataCellParams::OnRowEdited);
        MarkRow(RowInput);
    }
    if (EveryCell(sel, [](CDataCell* c) { return c->HasInputPair(); }) && samePoint &&
        (pointKind == 4 || pointKind == 5)) {
        inputPairChoices.clear();
        // The parent's kind decides which inputs a pair may use: 2 and 3 for kind 4, 4 to 6 for
        // kind 5. Both rows share this list.
        const int first = pointKind == 4 ? 2 : 4, last = pointKind == 4 ? 3 : 6;
        for (int p = first; p <= last; ++p)
            inputPairChoices.append(GetChannelText(p, 0));
        // The second argument selects the side of the pair, 0 for A and 1 for B. The position is
        // turned into text at once, because the variable is reused.
        CommonSensorPosition(sel, 0, position);
        GetInputChannelText(position, inputAValue);
        CommonSensorPosition(sel, 1, position);
        GetInputChannelText(position, inputBValue);
        AddComboRow(g_strCommon.InputA, true, pick, kText, &inputPairChoices, &inputAValue,
                    &CDataCellParams::OnRowEdited);
        AddComboRow(g_strCommon.InputB, true, pick, kText, &inputPairChoices, &inputBValue,
                    &CDataCellParams::OnRowEdited);
        MarkRow(RowInputA);
        MarkRow(RowInputB);
    }

    // 7 to 9: speed channel, pulses and tacho level.
    int32_t channel = -1;
    if (CommonSpeedChannel(sel, channel)) {
        // Channels count from 0 internally and from 1 in the row, so channel 0 shows as 1. A
        // negative number means that the cells differ.
        if (channel < 0) {
            channelValue = Marker();
            AppendMarker(channelChoices);
        } else {
            channelValue = FormatIntGrouped(channel + 1);
        }
        AddComboRow(g_strCommon.Channel, true, pick, kInteger, &channelChoices, &channelValue,
                    &CDataCellParams::OnRowEdited);
        MarkRow(RowChannel);
    }
    double pulses = -1;
    if (online && CommonPulsesPerRotation(sel, pulses)) {
        // Zero is no valid pulse count, so it is treated like the negative value for differing
        // cells. CheckPulsesPerRotation leaves the marker alone.
        if (pulses <= 0) {
            pulsesValue = Marker();
            AppendMarker(pulsesChoices);
        } else {
            pulsesValue = FormatValueText(pulses, 10);
        }
        AddComboRow(g_strCommon.PulsesPerRotation, true, editable, kText, &pulsesChoices, &pulsesValue,
                    &CDataCellParams::CheckPulsesPerRotation);
        MarkRow(RowPulses);
    }
    float level = -1;
    if (online && CommonTachoTrigLevel(sel, level)) {
        if (level <= 0) {
            tachoLevelValue = Marker();
            AppendMarker(tachoLevelChoices);
        } else {
            tachoLevelValue = FormatValueText(level, g_UserGlobalSettings.ValPrec);
        }
        AddComboRow(g_strCommon.TrigLevelV, true, editable, kText, &tachoLevelChoices, &tachoLevelValue,
                    &CDataCellParams::CheckTachoTrigLevel);
        MarkRow(RowTachoLevel);
    }

    // 10 to 12: trigger control and the length row.
    int32_t control = 0;
    const bool hasTrigger = CommonTrigControl(sel, control);
    // The control code is used again below, because it decides whether the length is a number of
    // triggers, a time or not shown.
    if (hasTrigger) {
        if (control == 1)
            triggerControlValue = g_strCommon.TriggerControl_Off;
        else if (control == 2)
            triggerControlValue = g_strCommon.TriggerControl_On;
        else if (control == 0) {
            triggerControlValue = Marker();
            AppendMarker(triggerControlChoices);
        } else {
            // A shared code without a text of its own leaves the row blank instead of claiming
            // that the cells differ.
            triggerControlValue.clear();
        }
        AddComboRow(g_strCommon.TriggerControl, true, pick, kText, &triggerControlChoices,
                    &triggerControlValue, &CDataCellParams::OnTriggerControlChanged);
        MarkRow(RowTriggerControl);
    }
    int32_t count = -1;
    // With the control on, the length counts triggers. If the cells share no such count, no length
    // row appears at all.
    if (hasTrigger && control == 2) {
        if (CommonTrigCount(sel, count)) {
            if (count < 0) {
                lengthValue = Marker();
                AppendMarker(triggersChoices);
            } else {
                lengthValue = FormatIntGrouped(count);
            }
            lengthLabel = g_strCommon.Length_trigs;
            // lengthChoices is a copy, so the marker has to be in triggersChoices before this
            // line.
            lengthChoices = triggersChoices;
            AddComboRow(lengthLabel, true, editable, kNumber, &lengthChoices, &lengthValue,
                        &CDataCellParams::OnRowEdited);
            MarkRow(RowTriggers);
        }
    } else if (!hasTrigger || control != 0) {
        // Reached without trigger control, or when all cells share a setting other than "on". If
        // the settings differ, a single row could not say whether its number means seconds or
        // triggers, so none is added.
        AddLengthRow();
    }

    // 13 to 16: the frequency band and the sampling frequency.
    float fmin = -1, fmax = -1;
    if (CommonFreqMin(sel, fmin)) {
        // Three cases: negative for cells that differ, 0 for no lower limit, shown as "None", and
        // otherwise a frequency in Hz.
        if (fmin < 0) {
            fminValue = Marker();
            PrependMarker(fminChoices);
        } else {
            fminValue = fmin == 0 ? g_strCommon.None : FrequencyText(fmin, FreqDigits());
        }
        AddComboRow(FrequencyLabel(g_strCommon.BandFmin), true, editable, kText, &fminChoices, &fminValue,
                    &CDataCellParams::CheckFmin);
        MarkRow(RowFmin);
    }
    const bool hasFmax = CommonFreqMax(sel, fmax);
    if (hasFmax) {
        if (fmax < 0) {
            fmaxValue = Marker();
            PrependMarker(fmaxChoices);
        } else {
            fmaxValue = FrequencyText(fmax, FreqDigits());
        }
        AddComboRow(FrequencyLabel(g_strCommon.BandFmax), true, editable, kText, &fmaxChoices, &fmaxValue,
                    &CDataCellParams::CheckFmax);
        MarkRow(RowFmax);
    }
    float rate = -1;
    // The list of rates is derived from the maximum, so the row needs one that is positive and
    // common to all cells.
    if (hasFmax && fmax > 0 && CommonExtraFreq(sel, rate)) {
        BuildSampleRateChoices(fsChoices, fmax);
        // This has to follow the rebuild above, which clears the list. A rate of 0 means that it
        // follows the band maximum.
        if (rate < 0) {
            fsValue = Marker();
            PrependMarker(fsChoices);
        } else {
            fsValue = rate == 0 ? g_strCommon.FSByBandFmax : FrequencyText(rate, FreqDigits());
        }
        AddComboRow(FrequencyLabel(g_strCommon.SamplingFrequencyFmt), true, pick, kText, &fsChoices, &fsValue,
                    nullptr);
        MarkRow(RowFs);
    }
    float track = -1;
    if (CommonTrackFreqMax(sel, track)) {
        // Rebuilt here because the texts depend on the current frequency unit and precision.
        trackFmaxChoices.clear();
        for (int hz : {6400, 3200, 1600, 1000, 800, 400, 200, 100, 50, 25})
            trackFmaxChoices.append(FrequencyText(hz, FreqDigits()));
        if (track < 0) {
            trackFmaxValue = Marker();
            PrependMarker(trackFmaxChoices);
        } else {
            trackFmaxValue = FrequencyText(track, FreqDigits());
        }
        AddComboRow(g_strCommon.FMax, true, pick, kText, &trackFmaxChoices, &trackFmaxValue, nullptr);
        MarkRow(RowTrackFmax);
    }

    // 17 to 21: range, fault-source bands, lines and orders.
    float value = -1;
    // Adds a row for a value in Hz, negative when the cells differ. Without choices it becomes a
    // plain edit row. With markerFirst false the marker appears as the row's text but is not
    // offered in the list. The row keeps the address of text, so only members may be passed for
    // it.
    auto frequencyRow = [&](bool has, float hz, QString& text, QStringList* choices, const QString& pattern,
                            int row, Handler handler, bool markerFirst, int digits, uint32_t style) {
        if (!has)
            return;
        if (hz < 0) {
            text = Marker();
            if (markerFirst && choices)
                PrependMarker(*choices);
        } else {
            text = FrequencyText(hz, digits);
        }
        if (choices)
            AddComboRow(FrequencyLabel(pattern), true, style, kText, choices, &text, handler);
        else
            AddEditRow(FrequencyLabel(pattern), true, kText, &text, handler);
        MarkRow(row);
    };
    // The helper runs in a statement of its own: C++ leaves the order in which arguments are
    // evaluated open, so as an argument it could run after value had been copied.
    bool has = CommonBandRange(sel, value);
    frequencyRow(has, value, rangeValue, &rangeChoices, g_strCommon.Range, RowRange,
                 &CDataCellParams::OnTimingRowEdited, true, 10, editable);
    has = CommonDelvanFreqLow(sel, value);
    frequencyRow(has, value, delvanVelFminValue, &delvanVelFminChoices, g_strCommon.DelvanFmin_Vel,
                 RowDelvanVelFmin, &CDataCellParams::OnTimingRowEdited, true, 10, editable);
    has = CommonDelvanFreqHigh(sel, value);
    frequencyRow(has, value, delvanAccFminValue, &delvanAccFminChoices, g_strCommon.DelvanFmin_Acc,
                 RowDelvanAccFmin, &CDataCellParams::OnTimingRowEdited, true, 10, editable);
    int32_t number = -1;
    if (CommonLines(sel, number)) {
        if (number < 0) {
            linesValue = Marker();
            PrependMarker(linesChoices);
        } else {
            linesValue = FormatIntGrouped(number);
        }
        // Lines enter the time estimate, so the handler is the timing one, which recomputes it.
        AddComboRow(g_strCommon.Lines, true, editable, kInteger, &linesChoices, &linesValue,
                    &CDataCellParams::OnTimingRowEdited);
        MarkRow(RowLines);
    }
    if (CommonOrderCount(sel, number)) {
        if (number < 0) {
            ordersValue = Marker();
            PrependMarker(ordersChoices);
        } else {
            ordersValue = FormatIntGrouped(number);
        }
        AddComboRow(g_strCommon.Orders, true, pick, kInteger, &ordersChoices, &ordersValue,
                    &CDataCellParams::OnTimingRowEdited);
        MarkRow(RowOrders);
    }

    // 22 to 24: windows and the frequency-response result.
    auto codeRow = [&](bool hasRow, const QString& text, QString& target, QStringList* choices,
                       const QString& label, int row, Handler handler) {
        if (!hasRow)
            return;
        target = text;
        if (text == Marker() && choices)
            PrependMarker(*choices);
        AddComboRow(label, true, pick, kText, choices, &target, handler);
        MarkRow(row);
    };
    int32_t code = 0;
    has = CommonWindowType(sel, 0, code);
    // Code 0 means that the windows differ. Both window rows share windowChoices; if both differ,
    // PrependMarker still adds the marker only once.
    codeRow(has, code == 0 ? Marker() : GetFftWindowText(code), windowValue1, &windowChoices, windowLabel,
            RowWindow1, &CDataCellParams::OnRowEdited);
    has = CommonWindowType(sel, 1, code);
    codeRow(has, code == 0 ? Marker() : GetFftWindowText(code), windowValue2, &windowChoices,
            g_strCommon.WindowType2, RowWindow2, &CDataCellParams::OnRowEdited);
    has = CommonFrfResultType(sel, code);
    codeRow(has, code == 0 ? Marker() : GetFRespResultText(code), frfResultValue, &frfResultChoices,
            g_strCommon.FRespResult, RowFrfResult, &CDataCellParams::OnRowEdited);

    // 25 to 30: demodulation, VFD, low-speed bearing and recording rates.
    has = CommonEnvFreqMin(sel, value);
    // No choices are passed, so this becomes an edit row, unlike the maximum below it.
    frequencyRow(has, value, demodFminValue, nullptr, g_strCommon.EnvFmin, RowDemodFmin,
                 &CDataCellParams::CheckDemodFmin, false, 10, editable);
    has = CommonEnvFreqMax(sel, value);
    frequencyRow(has, value, demodFmaxValue, &demodFmaxChoices, g_strCommon.EnvFmax, RowDemodFmax,
                 &CDataCellParams::CheckDemodFmax, false, 10, editable);
    // VFD rows keep the frequency precision: at two digits 25600 Hz would show, and be written
    // back, as 26000.
    has = CommonVfdFreqMin(sel, value);
    frequencyRow(has, value, vfdFminValue, &vfdFminChoices, g_strCommon.VFDFmin, RowVfdFmin,
                 &CDataCellParams::CheckVfdFmin, false, FreqDigits(), editable);
    has = CommonVfdFreqMax(sel, value);
    frequencyRow(has, value, vfdFmaxValue, &vfdFmaxChoices, g_strCommon.VFDFmax, RowVfdFmax,
                 &CDataCellParams::CheckVfdFmax, false, FreqDigits(), editable);
    if (CommonVornicFreq(sel, value)) {
        if (value < 0) {
            vornicFsValue = Marker();
            PrependMarker(vornicFsChoices);
        } else {
            vornicFsValue = FrequencyText(value, 10);
        }
        AddComboRow(g_strCommon.VornicFs, true, editable, kText, &vornicFsChoices, &vornicFsValue,
                    &CDataCellParams::OnRowEdited);
        MarkRow(RowVornicFs);
    }
    if (CommonSamplingFreq(sel, number)) {
        if (number < 0) {
            sampleRateValue = Marker();
            PrependMarker(sampleRateChoices);
        } else {
            // Scaled to the displayed unit and cut to a whole number, the same way
            // BuildSampleRateChoices forms its entries.
            sampleRateValue = FormatIntGrouped(int32_t(double(number) * GetFrequencyFactor()));
        }
        AddComboRow(FrequencyLabel(g_strCommon.SamplingFrequencyFmt), true, pick, kText, &sampleRateChoices,
                    &sampleRateValue, &CDataCellParams::OnRowEdited);
        MarkRow(RowSampleRate);
    }

    // 31 to 34: detections and the signal component.
    if (CommonDetectType(sel, code)) {
        // Data type 3 also offers the undefined detection and keeps the row editable when data
        // exist. The entry is searched for in the whole list, so it is added only once.
        if (dataType == 3) {
            const QString none = g_strCommon.DetectUndef;
            if (!detectChoicesFull.contains(none))
                detectChoicesFull.prepend(none);
        }
        // Must come after the undefined entry has been added, so that the marker ends up first.
        // Here a negative code means differing cells; the two detection rows below use 0 for that.
        if (code < 0)
            PrependMarker(detectChoicesFull);
        detectValueFull = code < 0 ? Marker() : GetDetectionTextEx(code, 1);
        AddComboRow(g_strCommon.DetectType, !anyData || dataType == 3, pick, kText, &detectChoicesFull,
                    &detectValueFull, &CDataCellParams::OnRowEdited);
        MarkRow(RowDetectFull);
    }
    has = CommonEnvDetectType(sel, code);
    if (has) {
        detectValueTrue = code == 0 ? Marker() : GetDetectionTextEx(code, 1);
        if (code == 0)
            PrependMarker(detectChoicesTrue);
        // This detection controls the component row, so its handler is OnDetectionEdited, which
        // enables or disables that row.
        AddComboRow(g_strCommon.DetectType, !anyData, pick, kText, &detectChoicesTrue, &detectValueTrue,
                    &CDataCellParams::OnDetectionEdited);
        MarkRow(RowDetectTrue);
    }
    if (CommonSignalComponent(sel, code)) {
        componentValue = code < 0 ? Marker() : GetComponentText(code);
        if (code < 0)
            PrependMarker(componentChoices);
        AddComboRow(g_strCommon.Component, !anyData, pick, kText, &componentChoices, &componentValue,
                    &CDataCellParams::OnRowEdited);
        MarkRow(RowComponent);
    }
    if (CommonDetectType2(sel, code)) {
        detectValuePlain = code == 0 ? Marker() : GetDetectionText(code);
        if (code == 0)
            PrependMarker(detectChoicesPlain);
        AddComboRow(g_strCommon.DetectType, !anyData, pick, kText, &detectChoicesPlain, &detectValuePlain,
                    &CDataCellParams::OnRowEdited);
        MarkRow(RowDetectPlain);
    }

    // 35 to 38: averaging.
    auto averagingText = [](int32_t type, std::initializer_list<int32_t> listed) {
        // Code 0 gives the marker. A code that the row does not list gives an empty text, so the
        // row never shows a type that cannot be chosen there: type 3 is blank in the first
        // averaging row but has its text in the second.
        if (type == 0)
            return Marker();
        for (int32_t t : listed)
            if (t == type)
                return GetAveragingText(type);
        return QString();
    };
    has = CommonSpecAverageType(sel, code);
    codeRow(has, averagingText(code, {1, 2, 6}), avgTypeValueA, &avgTypeChoicesA, g_strCommon.AveragingType,
            RowAvgTypeA, &CDataCellParams::OnRowEdited);
    has = CommonValueAverageType(sel, code);
    codeRow(has, averagingText(code, {1, 3, 4, 5}), avgTypeValueB, &avgTypeChoicesB,
            g_strCommon.AveragingType, RowAvgTypeB, &CDataCellParams::OnRowEdited);
    has = CommonLevelAveraging(sel, code);
    codeRow(has, averagingText(code, {1, 2}), avgTypeValueC, &avgTypeChoicesC, g_strCommon.AveragingType,
            RowAvgTypeC, &CDataCellParams::OnRowEdited);
    if (CommonAveragesCount(sel, number)) {
        // Cells that differ show the marker rather than "Off", so OK leaves their counts.
        if (number == -1) {
            averagesValue = Marker();
            PrependMarker(averagesChoices);
        } else {
            // Counts of 0 and 1 both mean no averaging and show as "Off", as OnAveragesEdited
            // writes them.
            averagesValue = number > 1 ? FormatIntGrouped(number) : g_strCommon.Avg_Off;
        }
        AddComboRow(g_strCommon.Averages, true, editable, kText, &averagesChoices, &averagesValue,
                    &CDataCellParams::OnAveragesEdited);
        MarkRow(RowAverages);
    }

    // 39 to 41: octave spectra.
    if (CommonFreqWeighting(sel, number)) {
        const QString texts[] = {g_strCommon.OctWeighting_None, g_strCommon.OctWeighting_A,
                                 g_strCommon.OctWeighting_B, g_strCommon.OctWeighting_C,
                                 g_strCommon.OctWeighting_D};
        // The code is the index into the texts, 0 to 4; the range test keeps an unexpected code
        // from reading past the array and leaves the row blank.
        weightingValue = number >= 0 && number <= 4 ? texts[number] : QString();
        AddComboRow(g_strCommon.OctWeighting, true, pick, kText, &weightingChoices, &weightingValue,
                    &CDataCellParams::OnRowEdited);
        MarkRow(RowWeighting);
    }
    if (CommonOctaveRange(sel, code)) {
        octRangeValue.clear();
        if (code == 0) {
            octRangeValue = Marker();
            // octRangeIndex maps the row's text to its code. The marker is entered with code 0, so
            // looking up the row's text finds an entry for it as well.
            octRangeIndex[Marker()] = 0;
            PrependMarker(octRangeChoices);
        } else {
            // The map runs from text to code, so the text for a code is found by searching the
            // values. Without a match the row stays blank, because it was cleared above.
            for (auto it = octRangeIndex.begin(); it != octRangeIndex.end(); ++it)
                if (it.value() == code)
                    octRangeValue = it.key();
        }
        AddComboRow(g_strCommon.OctRange, true, pick, kText, &octRangeChoices, &octRangeValue,
                    &CDataCellParams::OnRowEdited);
        MarkRow(RowOctRange);
    }
    if (CommonOctaveResolution(sel, code)) {
        const QString texts[] = {g_strCommon.OctResolution_1, g_strCommon.OctResolution_3,
                                 g_strCommon.OctResolution_12, g_strCommon.OctResolution_24};
        // Codes run from 1 to 4 and the array from 0 to 3, hence the shift by one. Any other code
        // leaves the row blank.
        octResolutionValue = code >= 1 && code <= 4 ? texts[code - 1] : QString();
        AddComboRow(g_strCommon.OctResolution, true, pick, kText, &octResolutionChoices, &octResolutionValue,
                    &CDataCellParams::OnRowEdited);
        MarkRow(RowOctResolution);
    }

    // 42 to 47: overlap and the order-based settings.
    if (CommonOverlap(sel, value)) {
        // Cells that differ show the marker rather than "-1%", so OK leaves their overlaps.
        overlapValue = value < 0 ? Marker() : FormatString(u"%d%%", int32_t(value));
        // Overlap shortens the time between blocks, so an edit goes through the timing handler.
        AddComboRow(g_strCommon.Overlap, true, pick, kText, &overlapChoices, &overlapValue,
                    &CDataCellParams::OnTimingRowEdited);
        MarkRow(RowOverlap);
    }
    int32_t orderRange = 0;
    const bool hasOrderRange = CommonOrders(sel, orderRange);
    // The order range and its flag are needed again below, where they set the base of the
    // resolution list.
    if (hasOrderRange) {
        ordersRangeValue = orderRange == 0 ? Marker() : GetOrderRangeText(orderRange);
        if (orderRange == 0)
            PrependMarker(ordersRangeChoices);
        AddComboRow(g_strCommon.Orders, true, pick, kText, &ordersRangeChoices, &ordersRangeValue,
                    &CDataCellParams::OnOrdersRangeEdited);
        MarkRow(RowOrdersRange);
    }
    int32_t freqType = 0;
    const bool hasFreqType = CommonFrequencyType(sel, freqType);
    if (hasFreqType) {
        // Rebuilt from the current label, because handlers and the resolution row below recognise
        // the mode by comparing texts, not by a code.
        ordFreqChoices = {g_strCommon.Speed, GetFrequencyLabel()};
        if (freqType == 1)
            ordFreqValue = GetFrequencyLabel();
        else if (freqType == 2)
            ordFreqValue = g_strCommon.Speed;
        else {
            ordFreqValue = Marker();
            AppendMarker(ordFreqChoices);
        }
        AddComboRow(g_strCommon.OrdOrFreq, true, pick, kText, &ordFreqChoices, &ordFreqValue,
                    &CDataCellParams::OnOrderOrFrequencyEdited);
        MarkRow(RowOrdFreq);
    }
    double track2 = 0;
    const bool hasTrackValue = CommonOrderFrequencyValue(sel, track2);
    if (hasTrackValue) {
        // The sign carries the mode: a negative number is a multiple of the speed, a positive one
        // a frequency in Hz, and 0 means that the cells differ. So -0.5 shows as 0.5 with the
        // order choices, and 50 as a frequency in the displayed unit.
        if (track2 == 0) {
            speedValueValue = Marker();
            // If the values differ, the shared mode still decides which choices fit. If the modes
            // differ too, the list stays empty.
            speedValueChoices.clear();
            if (freqType == 2)
                speedValueChoices = OrderValueChoices();
            else if (freqType == 1)
                speedValueChoices = FrequencyValueChoices();
        } else if (track2 < 0) {
            speedValueValue = FormatValueText(-track2, 10);
            speedValueChoices = OrderValueChoices();
        } else {
            speedValueValue = FrequencyText(track2, 10);
            speedValueChoices = FrequencyValueChoices();
        }
        AddComboRow(g_strCommon.Value, true, editable, kText, &speedValueChoices, &speedValueValue,
                    &CDataCellParams::CheckOrderFrequencyValue);
        MarkRow(RowSpeedValue);
    }
    if (EveryCell(sel, [](CDataCell* c) { return c->HasResolution(); })) {
        int32_t factor = 0;
        CommonResolutionFactor(sel, factor);
        // The text in the mode row decides, so this row must be built after it. If the modes
        // differ, the speed form is used.
        const bool frequencyMode = hasFreqType && ordFreqValue == GetFrequencyLabel();
        // A factor of 0 means that the cells differ. The marker is only shown, not added to the
        // choices, which hold nothing but valid counts.
        if (factor == 0)
            resolutionValue = Marker();
        else
            resolutionValue = frequencyMode ? FrequencyResolutionText(factor) : SpeedResolutionText(factor);
        // The sign only tells the mode, so the magnitude is the base: -0.5 gives 0.5 and a list
        // from 8 to 65536. An order range overrides it with the same 0.5 or 1.0 that
        // OnOrdersRangeEdited uses. In frequency mode the base is not used.
        double base = hasTrackValue ? std::fabs(track2) : 0.0;
        if (hasOrderRange) {
            if (orderRange == 1 || orderRange == 3)
                base = 0.5;
            else if (orderRange == 2 || orderRange == 4)
                base = 1.0;
        }
        resolutionChoices = frequencyMode ? FrequencyResolutionList() : SpeedResolutionList(base);
        AddComboRow(g_strCommon.Resolution, true, editable, kText, &resolutionChoices, &resolutionValue,
                    &CDataCellParams::OnResolutionEdited);
        MarkRow(RowResolution);
    }
    if (CommonBinaryInputOf(sel, number)) {
        // Inputs count from 0 internally and from 1 in the row; -1 from CommonBinaryInputOf shows
        // the marker.
        binaryInputValue = number < 0 ? Marker() : FormatIntGrouped(number + 1);
        AddComboRow(g_strCommon.BinaryInput, true, pick, kText, &binaryInputChoices, &binaryInputValue,
                    nullptr);
        MarkRow(RowBinaryInput);
    }

    // 48: the recording channels' couplings.
    if (EveryCell(sel, [](CDataCell* c) { return c->IsRecord(); })) {
        // Four channels with an AC and a DC row each make eight rows, added as AC1, DC1, AC2 and
        // so on. All eight share the one mark RowCoupling.
        for (int ch = 0; ch < 4; ++ch)
            for (int which : {1, 0}) {
                // References to the member arrays, not copies: the rows keep these addresses after
                // the loop has moved on.
                QStringList& choices = which == 1 ? binaryAcChoices[ch] : binaryDcChoices[ch];
                QString& text = which == 1 ? binaryAcValues[ch] : binaryDcValues[ch];
                int32_t state = 0;
                CommonRecordChannelFlag(sel, ch, which, state);
                // State 1 is on and 2 is off; 0, the value set before the call, and any other show
                // the marker.
                if (state == 1)
                    text = g_strCommon.On;
                else if (state == 2)
                    text = g_strCommon.Off;
                else {
                    text = Marker();
                    PrependMarker(choices);
                }
                AddComboRow(FormatString(which == 1 ? u"AC%d" : u"DC%d", ch + 1), true, pick, kText, &choices,
                            &text, &CDataCellParams::OnRowEdited);
            }
        MarkRow(RowCoupling);
    }

    // 49: the estimated measurement time of one spectrum.
    if (sel.size() == 1 && (dataType == 7 || dataType == 8 || dataType == 50)) {
        UpdateMeasurementTime();
        AddEditRow(g_strCommon.EstimDdtaCaptTm, false, kText, &measTimeValue, nullptr);
        MarkRow(RowMeasTime);
    }

    // 50, 51: export switches.
    auto yesNo = [](int32_t flag) {
        // 2 is yes, 0 means that the cells differ, and any other value is no.
        return flag == 2 ? g_strCommon.Yes : (flag != 0 ? g_strCommon.No : Marker());
    };
    if (AllStatic(sel)) {
        CommonStatExport(sel, number);
        exportValue = yesNo(number);
        AddComboRow(g_strCommon.Export, true, pick, kText, &yesNoChoices, &exportValue, nullptr);
        MarkRow(RowExport);
    }
    if (g_UserGlobalSettings.IsKxExportEnabled()) {
        CommonCsvExport(sel, number);
        exportCsvValue = yesNo(number);
        AddComboRow(g_strCommon.Export_Online_CSV, true, pick, kText, &yesNoChoices, &exportCsvValue,
                    nullptr);
        MarkRow(RowExportCsv);
    }

    // 52 to 54: density cells.
    const QString various = g_strCellDlg.VariousVal;
    if (CommonDensInterval(sel, number)) {
        // The density rows show a different text for differing cells than the marker used above,
        // so a comparison with the marker does not recognise it.
        if (number < 0) {
            densityIntervalValue = various;
            if (!densityIntervalChoices.contains(various))
                densityIntervalChoices.append(various);
        } else {
            // Intervals of 2 and 10 are shown by name, other numbers as they are.
            densityIntervalValue = number == 2    ? g_strCommon.Density_Octave
                                   : number == 10 ? g_strCommon.Density_Decade
                                                  : FormatIntGrouped(number);
        }
        AddComboRow(g_strCommon.Density_Interval, true, pick, kText, &densityIntervalChoices,
                    &densityIntervalValue, nullptr);
        MarkRow(RowDensInterval);
    }
    if (CommonDensBands(sel, number)) {
        densityBandsValue = number < 0 ? various : FormatIntGrouped(number);
        AddEditRow(g_strCommon.Density_BandsPerInterval, true, kText, &densityBandsValue, nullptr);
        MarkRow(RowDensBands);
    }
    if (CommonAccumDuration(sel, number)) {
        // The negative case is handled here, because FormatDurationText would turn it into the
        // other marker.
        durationValue = number < 0 ? various : FormatDurationText(number);
        AddEditRow(g_strCommon.DurationHHMM, true, kText, &durationValue, &CDataCellParams::OnDurationEdited);
        MarkRow(RowDuration);
    }

    // Comes last, because it acts only when both the detection and the component row exist, and it
    // changes a row already in the list.
    UpdateComponentRow();
}

QStringList CDataCellParams::OrderValueChoices() {
    QStringList choices;
    // Multiples of the running speed, not frequencies, so no unit factor is applied. With four
    // digits one third appears as 0.3333.
    for (double x : {0.2, 0.25, 1.0 / 3.0, 0.5, 1.0, 2.0, 3.0, 4.0, 5.0})
        choices.append(FormatValueText(x, 4));
    return choices;
}

QStringList CDataCellParams::FrequencyValueChoices() {
    QStringList choices;
    // Given in Hz and shown in the displayed unit: with a factor of 60 the texts stand for 1500,
    // 1800, 3000 and 3600.
    for (int hz : {25, 30, 50, 60})
        choices.append(FrequencyText(hz, 10));
    return choices;
}
