// The parameters page written into the cells, into a template's block, and filled from a template.
#include "dialogs/cell/DataCellParams.h"

#include "controls/PropLB.h"
#include "core/CodeTexts.h"
#include "core/NumberText.h"
#include "core/ValueText.h"
#include "core/texts/StrCellDlg.h"
#include "core/texts/StrCommon.h"
#include "model/cells/CellSelection.h"
#include "model/cells/DataCell.h"
#include "model/cells/ParamBlockAccess.h"
#include "settings/UserGlobalSettings.h"

#include <cstring>

namespace {

using CellList = std::vector<CDataCell*>;

// Every selected cell has the parameter (what a common-value query needs to succeed).
template <class... A> bool AllHave(const CellList& cells, bool (CDataCell::*has)(A...) const, A... args) {
    // An empty selection shares no parameter. Without this test the loop would run zero times and
    // report true, and the callers would fill in a parameter that no cell has.
    if (cells.empty())
        return false;
    // A null entry counts as a cell without the parameter, so a single one turns the answer to
    // false for the whole selection. ApplyToCells differs here: it skips null entries and still
    // writes the other cells.
    for (const CDataCell* cell : cells)
        if (!cell || !(cell->*has)(args...))
            return false;
    return true;
}

bool IsMarker(const QString& text) {
    // The marker stands in a row that has no value of its own to write. ApplyToCells reads it as
    // "leave what each cell has", so it must be tested before a text is parsed as a number or a
    // code.
    return text == g_strCommon.PrevValues;
}

} // namespace

// Collects the page's texts into the block a template stores; ApplyTemplate is the way back. Apart
// from the data type, a parameter is written only when the whole selection has it or, for the
// unit, when its row exists; otherwise the block keeps what the caller passed in. A text that
// cannot be read is replaced by a fallback value or left out, so the result is true even then.
bool CDataCellParams::FillParamBlock(MeasParamBlock& block) {
    const CellList& cells = Cells();
    const int32_t dataType = CommonDataType(cells);
    // The common data type takes the first four bytes of the block. Copying bytes needs no
    // particular alignment of the block's storage.
    std::memcpy(block.data(), &dataType, sizeof dataType);

    // Both average type rows go into the same block parameter, so if the cells have both kinds,
    // row B, written second, decides.
    if (AllHave(cells, &CDataCell::HasSpecAverageType))
        SetParamAverageType(block, ParseAveragingText(avgTypeValueA));
    if (AllHave(cells, &CDataCell::HasValueAverageType))
        SetParamAverageType(block, ParseAveragingText(avgTypeValueB));
    if (AllHave(cells, &CDataCell::HasAveraging))
        SetParamAveragesCount(block, AveragesFromText(averagesValue));
    if (AllHaveInput(cells))
        SetParamSensorPosition(block, ChannelFromText(inputValue), 0);
    if (AllHaveInputPair(cells)) {
        SetParamSensorPosition(block, ChannelFromText(inputAValue), 0);
        SetParamSensorPosition(block, ChannelFromText(inputBValue), 1);
    }
    // The full and the plain detection text share one block parameter as well. An empty full text
    // is skipped rather than parsed, and the plain one, written later, wins when both apply.
    if (AllHave(cells, &CDataCell::HasDetectType) && !detectValueFull.isEmpty())
        SetParamDetectType(block, ParseDetectionTextEx(detectValueFull));
    if (AllHave(cells, &CDataCell::HasAuxDetectType))
        SetParamDetectType(block, ParseDetectionText(detectValuePlain));

    float hz = 0;
    // The variable hz is reused by the four limits below. Each one takes it only when its own
    // getter succeeded and stores 0 otherwise, so a value read for one limit cannot slip into the
    // next.
    if (AllHave(cells, &CDataCell::HasEnvFreqMin))
        SetParamEnvFreqMin(block, GetDemodFmin(hz) ? hz : 0.0f);
    if (AllHave(cells, &CDataCell::HasEnvFreqMax))
        SetParamEnvFreqMax(block, GetDemodFmax(hz) ? hz : 0.0f);
    if (AllHave(cells, &CDataCell::HasFreqMax))
        SetParamFreqMax(block, GetFmax(hz) ? hz : 0.0f);
    if (AllHave(cells, &CDataCell::HasFreqMin))
        SetParamFreqMin(block, GetFmin(hz) ? hz : 0.0f);

    // The length row is read once: its message shows once however often it is written.
    float length = 0;
    // The order of the operands matters: GetLength runs only for cells that have a duration, so no
    // message about the length appears for a selection without one.
    const bool lengthRead = AllHave(cells, &CDataCell::HasDuration) && GetLength(length);
    if (AllHave(cells, &CDataCell::HasDuration))
        SetParamDuration(block, lengthRead ? length : 1.0f);
    if (AllHave(cells, &CDataCell::HasLines)) {
        // Unreadable text is reported to the user, and the block still gets a usable count of
        // 25600 lines.
        int32_t lines = 0;
        if (!ParseIntText(linesValue, lines)) {
            NotANumber(linesValue);
            lines = 25600;
        }
        SetParamLines(block, lines);
    }
    if (AllHave(cells, &CDataCell::HasOrderSet))
        SetParamOrderSetting(block, ParseOrderRangeText(ordersRangeValue));
    if (AllHave(cells, &CDataCell::HasOverlap))
        SetParamOverlap(block, float(PercentFromText(overlapValue)));

    // Trigger: "Off" (or no trigger) keeps the record length, "On" stores the count.
    int32_t control = 0;
    // Code 1 is "Off" and code 2 is "On". With "On" the length row holds a number of triggers
    // instead of seconds, so it is parsed as an integer. Only 2 to 99 is stored: 5 is written,
    // while 1 or 100 leaves the count in the block alone although the control is already set to 2.
    if (!AllHave(cells, &CDataCell::HasTrigger)) {
        if (lengthRead)
            SetParamDuration(block, length);
    } else if (GetTriggerControl(control)) {
        if (control == 1) {
            if (lengthRead)
                SetParamDuration(block, length);
        } else if (control == 2) {
            SetParamTrigControl(block, 2);
            int32_t count = 0;
            if (AllHave(cells, &CDataCell::HasTrigCount) && ParseIntText(lengthValue, count) && count >= 2 &&
                count <= 99)
                SetParamTrigCount(block, count);
        }
    }

    if (AllHave(cells, &CDataCell::HasBandRange)) {
        float range = 0;
        if (ParseFloatText(rangeValue, range)) {
            // The row shows the display unit and the block holds Hz. With a factor of 60, a shown
            // 60000 is stored as 1000. The fallback below is set after this division because it is
            // already in Hz.
            range /= GetFrequencyFactor();
        } else {
            NotANumber(rangeValue);
            range = 25600;
        }
        SetParamBandRange(block, range);
    }
    // The unit rows are tested by their presence on the page, not by a query of the cells. Both
    // write the same block parameter.
    if (HasRow(RowQuantity))
        SetParamUnit(block, UnitFromRowText(unitValueA));
    if (HasRow(RowQuantityB))
        SetParamUnit(block, UnitFromRowText(unitValueB));
    if (AllHave(cells, &CDataCell::HasWindowType, 0))
        SetParamWindowType(block, ParseFftWindowText(windowValue1), 0);
    if (AllHave(cells, &CDataCell::HasWindowType, 1))
        SetParamWindowType(block, ParseFftWindowText(windowValue2), 1);
    if (AllHave(cells, &CDataCell::HasFrfResultType))
        SetParamFRespResultType(block, ParseFRespResultText(frfResultValue));
    return true;
}

// Parses the page's texts afresh for each cell and writes the rows that exist. It works from the
// strings and codes the page holds and not from the row widgets, as it runs on the save thread.
// Text that gives no usable value mostly leaves the cell's own value in place, which is why so
// many setters below sit behind a range check.
void CDataCellParams::ApplyToCells() {
    const float factor = GetFrequencyFactor();
    auto present = [this](int32_t row, const QString& text) { return HasRow(row) && !IsMarker(text); };
    // Turns display units back into Hz: with a factor of 60, "1500" becomes 25. It shows no
    // message, so callers that must not store 0 check the result themselves.
    auto hzOf = [factor](const QString& text) { return TextToFloat(text) / factor; };
    const QString& various = g_strCellDlg.VariousVal;
    const bool csvExport = g_UserGlobalSettings.IsKxExportEnabled() != 0;
    // As long as no unit is defined for the page, the cells keep their units, and that includes
    // the speed quantity row.
    const bool unitChosen = !k220::IsUnitUndefined(currentUnit);

    for (CDataCell* cell : Cells()) {
        if (!cell)
            continue;
        // Trigger control and the length row it decides about.
        int32_t control = 0;
        // The trigger row decides whether the length text means seconds or a trigger count. If the
        // row exists but shows the marker, neither this branch nor the one for a missing trigger
        // row is taken, and the length is ignored because its meaning is unknown.
        if (present(RowTriggerControl, triggerControlValue)) {
            if (GetTriggerControl(control) && control == 1) {
                cell->SetTrigControl(1);
                if (!IsMarker(lengthValue))
                    cell->SetDuration(TextToFloat(lengthValue));
            } else if (control == 2) {
                cell->SetTrigControl(2);
                if (!IsMarker(lengthValue))
                    cell->SetTrigCount(TextToInt(lengthValue));
            }
        } else if (!HasRow(RowTriggerControl) && present(RowLength, lengthValue)) {
            cell->SetDuration(TextToFloat(lengthValue));
        }

        if (unitChosen) {
            if (HasRow(RowQuantity) || HasRow(RowQuantityB))
                cell->SetUnit(currentUnit);
            if (HasRow(RowSpeedQuantity))
                cell->SetUnit(UnitFromRowText(speedUnitValue));
        }
        if (present(RowFmin, fminValue))
            cell->SetFreqMin(hzOf(fminValue));
        if (present(RowFmax, fmaxValue))
            cell->SetFreqMax(hzOf(fmaxValue));
        // Read without replacing the row's text: the list may still paint it.
        float fs = 0;
        SamplingFrequencyOf(fsValue, fs);
        // The marker reads as -1 and fails this test, so the cell keeps its frequency. "By Band
        // Fmax" reads as 0, passes, and is stored as 0.
        if (HasRow(RowFs) && fs >= 0)
            cell->SetSamplingFreq(fs / factor);
        if (present(RowDemodFmin, demodFminValue))
            cell->SetEnvFreqMin(hzOf(demodFminValue));
        if (present(RowDemodFmax, demodFmaxValue))
            cell->SetEnvFreqMax(hzOf(demodFmaxValue));
        if (present(RowVfdFmin, vfdFminValue))
            cell->SetVfdFreqMin(hzOf(vfdFminValue));
        if (present(RowVfdFmax, vfdFmaxValue))
            cell->SetVfdFreqMax(hzOf(vfdFmaxValue));

        if (present(RowDetectFull, detectValueFull))
            cell->SetDetectType(ParseDetectionTextEx(detectValueFull));
        if (present(RowDetectTrue, detectValueTrue))
            cell->SetEnvDetectType(ParseDetectionTextEx(detectValueTrue));
        if (present(RowDetectPlain, detectValuePlain))
            cell->SetAuxDetectType(ParseDetectionText(detectValuePlain));
        if (present(RowComponent, componentValue)) {
            const int32_t component = ParseComponentText(componentValue);
            // Component code 0 is a valid choice, so only a negative code is rejected.
            if (component >= 0)
                cell->SetSignalComponent(component);
        }

        // A text that is no number reads as 0; a cell with 0 lines, range or sampling
        // frequency cannot be measured, so those keep their values.
        if (present(RowLines, linesValue)) {
            const int32_t lines = TextToInt(linesValue);
            if (lines > 0)
                cell->SetLines(lines);
        }
        if (present(RowAverages, averagesValue))
            cell->SetAveragesCount(AveragesFromText(averagesValue));
        if (present(RowAvgTypeA, avgTypeValueA))
            cell->SetSpecAverageType(ParseAveragingText(avgTypeValueA));
        if (present(RowAvgTypeB, avgTypeValueB))
            cell->SetValueAverageType(ParseAveragingText(avgTypeValueB));
        if (present(RowVornicFs, vornicFsValue)) {
            const float vornic = hzOf(vornicFsValue);
            if (vornic > 0)
                cell->SetVornicFs(vornic);
        }
        if (present(RowRange, rangeValue)) {
            const float range = hzOf(rangeValue);
            if (range > 0)
                cell->SetBandRange(range);
        }
        if (present(RowTrackFmax, trackFmaxValue))
            cell->SetTrackFreqMax(hzOf(trackFmaxValue));
        if (present(RowDelvanVelFmin, delvanVelFminValue)) {
            const float vel = hzOf(delvanVelFminValue);
            // The limits apply to Hz, after the conversion. With a factor of 60, a shown 300 is 5
            // Hz and is stored, while 900 is 15 Hz and leaves the cell unchanged.
            if (vel >= 1 && vel <= 10)
                cell->SetDelvanVelFmin(vel);
        }
        if (present(RowDelvanAccFmin, delvanAccFminValue)) {
            const float acc = hzOf(delvanAccFminValue);
            if (acc >= 0 && acc <= 12800)
                cell->SetDelvanAccFmin(acc);
        }
        if (present(RowOverlap, overlapValue))
            cell->SetOverlap(float(PercentFromText(overlapValue)));
        if (present(RowOrdersRange, ordersRangeValue))
            cell->SetOrderSet(ParseOrderRangeText(ordersRangeValue));

        // The last argument selects the input of a pair: 0 for the first or only one, 1 for the
        // second. Text that names no channel gives no positive position and keeps the cell's
        // sensor.
        auto setInput = [&](int32_t row, const QString& text, int32_t channel) {
            if (present(row, text))
                if (const int32_t position = ChannelFromText(text); position > 0)
                    cell->SetSensorPosition(position, channel);
        };
        setInput(RowInput, inputValue, 0);
        if (present(RowWindow1, windowValue1))
            cell->SetWindowType(ParseFftWindowText(windowValue1), 0);
        if (present(RowWindow2, windowValue2))
            cell->SetWindowType(ParseFftWindowText(windowValue2), 1);
        if (present(RowFrfResult, frfResultValue))
            if (const int32_t result = ParseFRespResultText(frfResultValue); result > 0)
                cell->SetFrfResultType(result);
        setInput(RowInputA, inputAValue, 0);
        setInput(RowInputB, inputBValue, 1);
        if (present(RowSampleRate, sampleRateValue))
            cell->SetRecordFs(int32_t(float(TextToInt(sampleRateValue)) / factor));

        int32_t number = 0;
        // Channels are shown from 1 to 9 and stored from 0 to 8. The parse has to come before the
        // comparisons, because number is shared with later rows and may hold an older value.
        if (present(RowChannel, channelValue) && ParseIntText(channelValue, number) && number >= 1 &&
            number <= 9)
            cell->SetSpeedChannel(number - 1);
        double pulses = 0;
        if (present(RowPulses, pulsesValue) && ParseDoubleText(pulsesValue, pulses) && pulses > 0)
            cell->SetPulsesPerRev(pulses);
        float level = 0;
        if (present(RowTachoLevel, tachoLevelValue) && ParseFloatText(tachoLevelValue, level) && level > 0)
            cell->SetTachoTrigLevel(level);
        if (present(RowOrders, ordersValue) && ParseIntText(ordersValue, number) && number >= 1 &&
            number <= 6400)
            cell->SetOrders(number);

        // The coupling row covers four channels, each with an AC and a DC text. The third argument
        // of SetChannelFlag is 1 for AC and 0 for DC. A text that is neither "On" nor "Off" gives
        // 0 and leaves that flag alone.
        if (HasRow(RowCoupling) && cell->IsRecord()) {
            for (int32_t ch = 0; ch < 4; ++ch) {
                if (const int32_t ac = OnOffFromText(binaryAcValues[ch]); ac != 0)
                    CDataCell::SetChannelFlag(cell, ch, 1, ac == 1);
                if (const int32_t dc = OnOffFromText(binaryDcValues[ch]); dc != 0)
                    CDataCell::SetChannelFlag(cell, ch, 0, dc == 1);
            }
        }

        // Written without a row check, so each cell takes over the page's current template id even
        // when no other row applies.
        cell->SetSubType(templateId);

        // An order is stored negative, a frequency positive in Hz.
        const double sign = HasRow(RowOrdFreq) && ordFreqValue == g_strCommon.Speed ? -1.0 : 1.0;
        if (present(RowSpeedValue, speedValueValue)) {
            // Orders have no unit and skip the factor: order 2 is stored as -2. A frequency shown
            // as 3000 with a factor of 60 is stored as 50. The value must be positive before the
            // sign is applied, since the sign alone tells the two kinds apart.
            double value = TextToDouble(speedValueValue);
            if (sign > 0)
                value /= double(factor);
            if (value > 0)
                cell->SetFrequencyValue(value * sign);
        }
        if (present(RowResolution, resolutionValue) && ParseResolutionFactorText(resolutionValue, number))
            cell->SetResolutionFactor(number);
        if (present(RowBinaryInput, binaryInputValue))
            cell->SetBinaryInput(TextToInt(binaryInputValue) - 1);

        if (present(RowWeighting, weightingValue))
            if (const int32_t weighting = WeightingFromText(weightingValue); weighting >= 0)
                cell->SetFreqWeighting(weighting);
        if (present(RowOctResolution, octResolutionValue))
            if (const int32_t resolution = OctResolutionFromText(octResolutionValue); resolution > 0)
                cell->SetOctaveResolution(resolution);
        // The lookup in the map would return 0 for an unknown text, so the key is tested first and
        // the cell keeps its range when it is not found.
        if (present(RowOctRange, octRangeValue) && octRangeIndex.contains(octRangeValue))
            cell->SetOctaveRange(octRangeIndex.value(octRangeValue));
        if (present(RowAvgTypeC, avgTypeValueC))
            if (const int32_t averaging = LevelAveragingFromText(avgTypeValueC); averaging > 0)
                cell->SetOctaveAverageType(averaging);

        auto yesNo = [](const QString& text) {
            // Yes is stored as 2 and No as 1, which leaves 0 to mean that the cell's setting
            // stays.
            return text == g_strCommon.Yes ? 2 : text == g_strCommon.No ? 1 : 0;
        };
        if (present(RowExport, exportValue))
            if (const int32_t v = yesNo(exportValue); v != 0)
                cell->SetStatExport(v);
        if (csvExport && present(RowExportCsv, exportCsvValue))
            if (const int32_t v = yesNo(exportCsvValue); v != 0)
                cell->SetCsvExport(v);

        // The density and duration rows use a different placeholder text from the other rows, so
        // it is compared directly instead of through present().
        if (HasRow(RowDensInterval) && densityIntervalValue != various) {
            // The named intervals share one field with the plain numbers: octave is stored as 2
            // and decade as 10, so typing 2 has the same effect as choosing octave.
            if (densityIntervalValue == g_strCommon.Density_Octave)
                cell->SetDensInterval(2);
            else if (densityIntervalValue == g_strCommon.Density_Decade)
                cell->SetDensInterval(10);
            else if (ParseIntText(densityIntervalValue, number) && number > 0)
                cell->SetDensInterval(number);
        }
        if (HasRow(RowDensBands) && densityBandsValue != various && ParseIntText(densityBandsValue, number) &&
            number > 0)
            cell->SetDensBandsPerInterval(number);
        int32_t seconds = 0;
        // The placeholder must be ruled out before the parse, because DurationFromText shows a
        // message for text it cannot read. Empty text parses to -1 and is dropped by the check for
        // a positive value.
        if (HasRow(RowDuration) && durationValue != various && DurationFromText(durationValue, seconds) &&
            seconds > 0)
            cell->SetAccumDuration(seconds);
    }
}

// Changes the page's texts only; the cells follow when ApplyToCells runs. Parameters that the
// selection does not share keep their texts, and so do the length and trigger rows.
bool CDataCellParams::ApplyTemplate(const SubTypeRec* templ) {
    if (!templ) {
        templateId = 0;
        return false;
    }
    MeasParamBlock block{};
    // Copies as many bytes as the block holds, so the record's data must be at least that long.
    std::memcpy(block.data(), templ->Data, block.size());
    const CellList& cells = Cells();

    if (AllHave(cells, &CDataCell::HasSpecAverageType))
        avgTypeValueA = GetAveragingText(GetParamAverageType(block));
    if (AllHave(cells, &CDataCell::HasValueAverageType))
        avgTypeValueB = GetAveragingText(GetParamAverageType(block));
    if (AllHave(cells, &CDataCell::HasAveraging)) {
        const int32_t count = GetParamAveragesCount(block);
        // A stored count of 0 or 1 means no averaging and is shown as "Off"; 2 or more is shown as
        // a number.
        averagesValue = count > 1 ? FormatIntGrouped(count) : g_strCommon.Avg_Off;
    }
    if (AllHaveInput(cells))
        GetInputChannelText(GetParamSensorPosition(block, 0), inputValue);
    if (AllHaveInputPair(cells)) {
        GetInputChannelText(GetParamSensorPosition(block, 0), inputAValue);
        GetInputChannelText(GetParamSensorPosition(block, 1), inputBValue);
    }
    if (AllHave(cells, &CDataCell::HasDetectType))
        detectValueFull = GetDetectionTextEx(GetParamDetectType(block), 1);
    if (AllHave(cells, &CDataCell::HasAuxDetectType))
        detectValuePlain = GetDetectionTextEx(GetParamDetectType(block), 0);
    // FrequencyText converts the stored Hz to the display unit, the reverse of the division made
    // when the rows are read.
    if (AllHave(cells, &CDataCell::HasEnvFreqMin))
        demodFminValue = FrequencyText(GetParamEnvFreqMin(block), 10);
    if (AllHave(cells, &CDataCell::HasEnvFreqMax))
        demodFmaxValue = FrequencyText(GetParamEnvFreqMax(block), 10);
    if (AllHave(cells, &CDataCell::HasFreqMax))
        fmaxValue = FrequencyText(GetParamFreqMax(block), 10);
    if (AllHave(cells, &CDataCell::HasFreqMin))
        fminValue = FrequencyText(GetParamFreqMin(block), 10);
    if (AllHave(cells, &CDataCell::HasLines))
        linesValue = FormatIntGrouped(GetParamLines(block));
    if (AllHave(cells, &CDataCell::HasOrderSet))
        ordersRangeValue = GetOrderRangeText(GetParamOrderSetting(block));
    if (AllHave(cells, &CDataCell::HasOverlap))
        overlapValue = FormatValueText(GetParamOverlap(block), 10) + QStringLiteral("%");
    if (AllHave(cells, &CDataCell::HasBandRange))
        rangeValue = FrequencyText(GetParamBandRange(block), 10);
    if (AllHave(cells, &CDataCell::HasUnit)) {
        const QString text = UnitToRowText(GetParamUnit(block));
        // Both quantity rows show the one stored unit. A unit without a row text empties them, but
        // currentUnit then stays as it was.
        unitValueA = unitValueB = text;
        // The unit shown is the unit OK writes, as when the Quantity entry is picked, and the
        // other pages follow it.
        if ((HasRow(RowQuantity) || HasRow(RowQuantityB)) && !text.isEmpty()) {
            currentUnit = UnitFromRowText(text);
            NotifyOwnerOfUnit();
        }
    }
    if (AllHave(cells, &CDataCell::HasWindowType, 0))
        windowValue1 = GetFftWindowText(GetParamWindowType(block, 0));
    if (AllHave(cells, &CDataCell::HasWindowType, 1))
        windowValue2 = GetFftWindowText(GetParamWindowType(block, 1));
    if (AllHave(cells, &CDataCell::HasFrfResultType))
        frfResultValue = GetFRespResultText(GetParamFRespResultType(block));

    // Set together with the new texts, so that ApplyToCells stamps the cells with this template's
    // id.
    templateId = templ->Id;
    // The rows hold pointers to the strings changed above, so a redraw is enough to show them.
    // Before the list exists there is nothing to redraw.
    if (propList)
        propList->RedrawAllRows();
    return true;
}
