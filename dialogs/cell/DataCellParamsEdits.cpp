// What the parameters page does after a row was edited: it notes that the values no longer come
// from a template and re-derives the texts that depend on the edited one.
#include "dialogs/cell/DataCellParams.h"

#include "controls/PropLB.h"
#include "core/CodeTexts.h"
#include "core/NumberText.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ValueText.h"
#include "core/k220/PhysicalUnit.h"
#include "core/texts/StrCommon.h"
#include "dialogs/cell/DataCellDlg.h"
#include "model/cells/CellSelection.h"

#include <cmath>

namespace {

constexpr int32_t kMinCount = 4;
constexpr int32_t kMaxCount = 100000;

// Halves away from zero.
double RoundHalfAway(double x) {
    // Negative values are mirrored before and after the floor: -2.5 becomes 2.5, then 3, then -3,
    // where a plain floor(x + 0.5) would give -2.
    return x < 0 ? -std::floor(-x + 0.5) : std::floor(x + 0.5);
}

bool IsPowerOfTwo(int32_t n) {
    // A power of two has a single bit set: 8 & 7 is 0, while 20 & 19 is 16. Zero would pass the
    // bit test, hence the check for n > 0.
    return n > 0 && (n & (n - 1)) == 0;
}

} // namespace

// Finds the smallest count whose product with base is a whole number of at least 4, then offers
// larger counts built from it. If none fits, as with a base of 0, first stays at 100000 and that
// is the only count returned.
std::vector<int32_t> CDataCellParams::ResolutionCounts(double base) {
    int32_t first = kMaxCount;
    for (int32_t n = kMinCount; n <= kMaxCount; ++n) {
        const double exact = double(n) * base;
        const double rounded = RoundHalfAway(exact);
        // The tolerance absorbs the error of bases such as 0.2 that have no exact binary form. For
        // 0.2 the search stops at n = 20, product 4; n = 5, 10 and 15 give whole numbers too, but
        // too small ones.
        if (rounded > 3 && std::fabs(rounded - exact) <= 1.0 / 100000.0) {
            first = n;
            break;
        }
    }
    std::vector<int32_t> counts;
    // A power of two is doubled up to the limit: base 0.5 gives 8, 16, 32 and so on to 65536.
    // Other counts are multiplied by fixed steps, so 20 gives 20, 40, 100, 200 and 2000.
    if (IsPowerOfTwo(first)) {
        for (int64_t n = first; n <= kMaxCount; n *= 2)
            counts.push_back(int32_t(n));
        return counts;
    }
    for (int64_t m : {1, 2, 5, 10, 100}) {
        const int64_t n = int64_t(first) * m;
        // The multipliers rise, so the first product over the limit ends the list.
        if (n > kMaxCount)
            break;
        counts.push_back(int32_t(n));
    }
    return counts;
}

QString CDataCellParams::FrequencyResolutionText(int32_t count) {
    return g_strCommon.Freq + QStringLiteral(" / ") + FormatIntGrouped(count);
}

QString CDataCellParams::SpeedResolutionText(int32_t count) {
    return g_strCommon.Speed + QStringLiteral(" / ") + FormatIntGrouped(count);
}

QStringList CDataCellParams::FrequencyResolutionList() {
    QStringList list;
    // With base 2.0 the first count tried, 4, already fits (product 8), so the list holds the
    // powers of two from 4 to 65536.
    for (int32_t n : ResolutionCounts(2.0))
        list.append(FrequencyResolutionText(n));
    return list;
}

QStringList CDataCellParams::SpeedResolutionList(double base) {
    QStringList list;
    for (int32_t n : ResolutionCounts(base))
        list.append(SpeedResolutionText(n));
    return list;
}

void CDataCellParams::MarkEdited() {
    // Zero means that the values no longer belong to a template.
    templateId = 0;
    if (dialog)
        dialog->OnParametersEdited();
}

void CDataCellParams::RedrawRows() {
    if (propList)
        propList->RedrawAllRows();
}

void CDataCellParams::OnRowEdited() {
    MarkEdited();
}

void CDataCellParams::OnTimingRowEdited() {
    MarkEdited();
    UpdateMeasurementTime();
    RedrawRows();
}

void CDataCellParams::OnAveragesEdited() {
    MarkEdited();
    const int32_t count = AveragesFromText(averagesValue);
    // A count of 1 or less is shown as "Off", by the same rule FillRows uses. The text is
    // normalised before the measurement time is computed from it.
    averagesValue = count > 1 ? FormatIntGrouped(count) : g_strCommon.Avg_Off;
    UpdateMeasurementTime();
    RedrawRows();
}

void CDataCellParams::OnDetectionEdited() {
    MarkEdited();
    UpdateComponentRow();
}

void CDataCellParams::OnOrdersRangeEdited() {
    MarkEdited();
    // Codes 1 and 3 use a base of 0.5, so their list starts at 8; codes 2 and 4 use 1.0 and start
    // at 4. For another code the list stays as it was. UpdateResolution applies the same two
    // minimums to typed values.
    const int32_t code = ParseOrderRangeText(ordersRangeValue);
    if (code == 1 || code == 3)
        resolutionChoices = SpeedResolutionList(0.5);
    else if (code == 2 || code == 4)
        resolutionChoices = SpeedResolutionList(1.0);
    if (!resolutionChoices.isEmpty())
        resolutionValue = resolutionChoices.front();
    RedrawRows();
}

void CDataCellParams::OnOrderOrFrequencyEdited() {
    UpdateOrderOrFrequency();
}

void CDataCellParams::OnResolutionEdited() {
    UpdateResolution();
}

void CDataCellParams::OnDurationEdited() {
    // An emptied row stays empty; other unreadable or non-positive input becomes 21600 seconds,
    // shown as 06:00.
    if (durationValue.isEmpty())
        return;
    int32_t seconds = 0;
    if (DurationFromText(durationValue, seconds) && seconds > 0)
        durationValue = FormatDurationText(seconds);
    else
        durationValue = FormatDurationText(21600);
    RedrawRows();
}

void CDataCellParams::UpdateMeasurementTime() {
    const double lines = TextToDouble(linesValue);
    // The range text is in the displayed unit and is brought back to Hz, so that lines divided by
    // range gives seconds.
    const double range = TextToDouble(rangeValue) / GetFrequencyFactor();
    const double overlap = PercentFromText(overlapValue);
    const double averages = AveragesFromText(averagesValue);
    // Avoids a division by zero when the range text gives no positive value; the line count is
    // then used as the block time.
    const double block = range > 0 ? lines / range : lines;
    // The first block counts in full, each further one only by its part that does not overlap. 800
    // lines over 400 Hz make a block of 2 s; with 4 averages and 50 % overlap that is 3 * 2 * 50 /
    // 100 + 2 = 5 s.
    const double time = (averages - 1) * block * (100 - overlap) / 100 + block;
    measTimeValue = FormatValueText(time, 3) + QStringLiteral(" ") + UnitToText(k220::UnitSecond);
}

void CDataCellParams::UpdateComponentRow() {
    // Needs both rows to be marked, which is why FillRows calls it last. With measured data in a
    // cell the row keeps the state it was created with.
    if (!propList || !HasRow(RowDetectTrue) || !HasRow(RowComponent) || AnyHasData(*cells))
        return;
    propList->SetRowsEnabled({g_strCommon.Component}, detectValueTrue == GetDetectionTextEx(1, 1) ? 1 : 0);
}

void CDataCellParams::UpdateOrderOrFrequency() {
    if (ordFreqValue == g_strCommon.Speed) {
        speedValueChoices = OrderValueChoices();
        // Switching the mode changes what the value means, so value, choices and resolution are
        // all replaced. The resolution list for 0.2, the smallest value offered, starts at 20.
        speedValueValue = QStringLiteral("1");
        resolutionChoices = SpeedResolutionList(0.2);
    } else {
        speedValueChoices = FrequencyValueChoices();
        // FrequencyValueChoices returns a fixed set of four texts, so front() has an element to
        // return.
        speedValueValue = speedValueChoices.front();
        resolutionChoices = FrequencyResolutionList();
    }
    if (!resolutionChoices.isEmpty())
        resolutionValue = resolutionChoices.front();
    RedrawRows();
}

void CDataCellParams::UpdateResolution() {
    int32_t n = 0;
    // The result is kept rather than acted on at once, because the fallback count depends on the
    // mode: 4, or 8 for order ranges 1 and 3.
    const bool read = ParseResolutionFactorText(resolutionValue, n);
    if (HasRow(RowOrdFreq)) {
        if (ordFreqValue != g_strCommon.Speed) {
            if (!read || n < 4)
                resolutionValue = FrequencyResolutionText(4);
            RedrawRows();
            return;
        }
        if (!read || n < 4) {
            resolutionValue = SpeedResolutionText(4);
            return;
        }
        float x = 0;
        if (!ParseFloatText(speedValueValue, x) || !(x > 0)) {
            speedValueValue = QStringLiteral("1");
            x = 1;
        }
        // Moves the value to the nearest one that gives a whole number when multiplied by the
        // count. For n = 20 and 0.33 the product 6.6 is rounded to 7, and 7 / 20 puts 0.35 into
        // the row.
        const double c = RoundHalfAway(double(n) * double(x));
        speedValueValue = FormatFloatValueText(float(c / double(n)), 5);
        RedrawRows();
        return;
    }
    if (!HasRow(RowOrdersRange)) {
        RedrawRows();
        return;
    }
    const int32_t code = ParseOrderRangeText(ordersRangeValue);
    // With a step of half an order, 8 is the smallest count whose product reaches 4, as in
    // ResolutionCounts(0.5).
    const int32_t least = (code == 1 || code == 3) ? 8 : 4;
    if (!read || n < least)
        n = least;
    resolutionValue = SpeedResolutionText(n);
    RedrawRows();
}

void CDataCellParams::AddLengthRow() {
    float length = -1;
    // False means that the cells have no duration to edit together, so no row is added. A negative
    // length means that their durations differ.
    if (!CommonDuration(*cells, length))
        return;
    if (length >= 0) {
        lengthValue = FormatFloatValueText(length, 3);
    } else {
        // Differing durations show as an empty text instead of the marker. The blank entry must be
        // appended before the list is copied into lengthChoices below, or the row would not offer
        // it.
        lengthSecChoices.append(QString());
        lengthValue.clear();
    }
    lengthLabel = g_strCommon.Length_sec;
    lengthChoices = lengthSecChoices;
    // The row gets the addresses of lengthChoices and lengthValue, so OnTriggerControlChanged can
    // switch it to triggers by assigning to these members and redrawing.
    AddComboRow(lengthLabel, true, platform::ui::CBS_DROPDOWN, 4, &lengthChoices, &lengthValue,
                &CDataCellParams::OnRowEdited);
    MarkRow(RowLength);
}
