/*
 * Turns the position of a graph cursor, and the data it points at, into the texts shown in the
 * boxes of a cursor bar. The bar's adding operations check their arguments, build an item that
 * holds its cursor and data source, and hand it over to AddValueItem as a unique_ptr. From then on
 * UpdateValue reads the current cursor and data, formats the result with the precision from the
 * global settings and passes it to SetValueAndRedraw. It returns 1 once a regular text is written
 * and 0 when an input is missing or a reading fails. Items that accept typing go the other way in
 * OnTextEdited: the text becomes a cursor position or spacing, and AfterCursorEdit follows.
 */
#include "graphs/cursorbar/CursorbarItems.h"

#include "controls/Scale.h"
#include "core/DateTimeText.h"
#include "core/NumberText.h"
#include "core/NumericUtils.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ProgramTime.h"
#include "core/ValueText.h"
#include "graphs/cursorbar/DensityCursorSource.h"
#include "graphs/data/BufferOctSpec.h"
#include "graphs/data/Cursor.h"
#include "graphs/data/CursorPolar.h"
#include "graphs/data/OrdALine.h"
#include "graphs/data/ProviderLine.h"
#include "graphs/data/ProviderPolar.h"
#include "graphs/data/ProviderTrend.h"
#include "graphs/data/SpecAmplitude.h"
#include "graphs/data/SpectrumConversions.h"
#include "graphs/data/TrendBuffers.h"
#include "graphs/overlays/MovableBand.h"
#include "settings/UserGlobalSettings.h"

#include <cfloat>
#include <cmath>

namespace {

// Placeholder for a box whose number cannot be worked out, so that it does not go on showing an
// earlier reading.
const QString kNoValue = QStringLiteral("---");

// Reads the setting on every call instead of caching it, so a changed precision applies from the
// next update of each item.
int ValPrec() {
    return g_UserGlobalSettings.ValPrec;
}

// Common formatting for measured values. Cursor positions are formatted with FreqPrec instead, so
// the two precisions can be set independently.
QString ValueText(double value) {
    return FormatValueText(value, ValPrec());
}

// Only a CCursorDynamic has a spacing. Any other cursor, and a null one, gives 0, which callers
// cannot tell from a real spacing of 0.
double Spacing(ICCursor* cursor) {
    auto* dynamic = dynamic_cast<CCursorDynamic*>(cursor);
    return dynamic ? dynamic->GetSpacing() : 0.0;
}

// The series point at the cursor.
bool PointAtCursor(INTrendProvider* data, ICCursor* cursor, NTrendPoint& point) {
    int index = -1;
    // The order matters: a successful lookup may still leave a negative index, and GetPointAt must
    // not be reached with one. When the result is false, the point must not be used.
    return data->GetIndexAtCursor(cursor, index) && index >= 0 && data->GetPointAt(index, point);
}

// The amplitude line's band whose title is the cursor's label text (the band cursor's label).
CMovableBand* BandOfCursor(IProviderLine* data, ICCursor* cursor) {
    auto* amplitude = dynamic_cast<CProviderAmplitude*>(data);
    auto* dynamic = dynamic_cast<CCursorDynamic*>(cursor);
    // Both casts have to succeed: the bands belong to an amplitude line and the label to a dynamic
    // cursor. A null list therefore covers the wrong line type, the wrong cursor type and null
    // arguments alike.
    std::vector<CMovableBand*>* bands = amplitude && dynamic ? amplitude->GetBandOverlays() : nullptr;
    if (!bands)
        return nullptr;
    // The cursor is linked to its band by text alone, so renaming one without the other breaks the
    // link. Null entries are skipped, and of several bands with the same title the first one wins.
    // The list being non-null already proves that dynamic is non-null.
    for (CMovableBand* band : *bands)
        if (band && band->m_Title == dynamic->GetLabel())
            return band;
    return nullptr;
}

} // namespace

// ======== Position kinds ========

int CCurbarEditItemValX::UpdateValue() {
    if (!source)
        return 0;
    // A position is shown with FreqPrec, not with the precision of measured values.
    SetValueAndRedraw(FormatValueText(source->GetPosition(), g_UserGlobalSettings.FreqPrec));
    return 1;
}

// The base handler runs first, even for an item with no cursor or bar. After that the typed number
// becomes the cursor position, and AfterCursorEdit is called only once the cursor has moved.
void CCurbarEditItemValX::OnTextEdited(const QString& text) {
    CCurbarEditItemOD::OnTextEdited(text);
    if (!source || !bar)
        return;
    source->SetPosition(TextToDouble(text), true);
    AfterCursorEdit(source);
}

// The cursor keeps its position in cursorUnit while the box shows displayUnit. The conversion
// works on a local copy, so the cursor itself is untouched.
int CCurbarEditItemValXUni::UpdateValue() {
    if (!source)
        return 0;
    double value = source->GetPosition();
    // CanConvertUnits is asked before the conversion is tried. If either refuses, nothing is
    // written, so a number in the wrong unit never appears beside the unit text.
    if (!CanConvertUnits(cursorUnit, displayUnit) || !ConvertUnitValue(value, cursorUnit, displayUnit))
        return 0;
    SetValueAndRedraw(FormatValueText(value, g_UserGlobalSettings.FreqPrec));
    return 1;
}

// Mirrors UpdateValue with the units swapped: the typed number is in displayUnit and has to be
// turned back into cursorUnit before it can serve as a position.
void CCurbarEditItemValXUni::OnTextEdited(const QString& text) {
    CCurbarEditItemOD::OnTextEdited(text);
    if (!source || !bar)
        return;
    double value = TextToDouble(text);
    // An entry that cannot be converted leaves the cursor where it was, and AfterCursorEdit is not
    // called.
    if (!CanConvertUnits(displayUnit, cursorUnit) || !ConvertUnitValue(value, displayUnit, cursorUnit))
        return;
    source->SetPosition(value, true);
    AfterCursorEdit(source);
}

int CCurbarEditItemDateTime::UpdateValue() {
    if (!source)
        return 0;
    // The position is taken as a count of milliseconds and turned into a file time before
    // formatting. This item therefore only suits cursors on a time axis in that scale.
    SetValueAndRedraw(FormatFileTimeMs(MsToFileTime(source->GetPosition())));
    return 1;
}

// ======== Line kinds ========

QString ApproximateValueText(double value) {
    // The prefix is the "almost equal" sign, written as an escape so that it does not depend on
    // the encoding of the source.
    return QStringLiteral("\u2248") + ValueText(value);
}

// Gives the text for a dynamic cursor on a line. The number is the same whether or not it is
// marked approximate; only the prefix differs.
QString CursorLineValueText(CCursorDynamic& cursor, IProviderLine* data) {
    const double value = cursor.ValueOn(data);
    // A located peak's amplitude is estimated from its lines, a position between two lines
    // reads between their values: neither is a line's own value.
    auto* amplitude = dynamic_cast<CProviderAmplitude*>(data);
    // The null test comes first because lines that are not a CProviderAmplitude have neither of
    // these checks. Their values are shown without the sign.
    const bool approximate =
        amplitude && (cursor.ReadsPeakEstimateOn(data) || amplitude->IsMarkerValueInterpolated(&cursor));
    return approximate ? ApproximateValueText(value) : ValueText(value);
}

// Shared last step of the line items: writes the value and returns 1, so that UpdateValue can
// return the call directly.
int CCurbarEditItemValY::Show(double value) {
    SetValueAndRedraw(ValueText(value));
    return 1;
}

int CCurbarEditItemValY::UpdateValue() {
    if (!source || !data)
        return 0;
    // A dynamic cursor can read a value off the line itself, possibly an approximate one. For
    // other cursors the line is asked for its marker value, which is shown without the sign.
    if (auto* dynamic = dynamic_cast<CCursorDynamic*>(source)) {
        SetValueAndRedraw(CursorLineValueText(*dynamic, data));
        return 1;
    }
    return Show(data->GetMarkerValue(source));
}

// Highlighting needs both the item's own switch and a line that is the active record, so among
// several lines the box of the active one can stand out.
int CCurbarEditItemValY::IsValueHighlighted() {
    return highlightEnabled && data && data->IsActiveRecord() ? 1 : 0;
}

int CCurbarEditItemDelta::UpdateValue() {
    CScale range;
    // The range is requested only to make sure that the line has one; its limits play no part in
    // the value shown.
    if (!source || !data || !data->GetXRange(range))
        return 0;
    return Show(Spacing(source));
}

// Typing here changes the sideband spacing and not the position, matching the spacing that
// UpdateValue shows. The cast also covers a null cursor, since dynamic_cast of null gives null.
void CCurbarEditItemDelta::OnTextEdited(const QString& text) {
    CCurbarEditItemOD::OnTextEdited(text);
    auto* dynamic = dynamic_cast<CCursorDynamic*>(source);
    if (!dynamic || !bar)
        return;
    dynamic->SetSidebandSpacing(TextToDouble(text), true);
    AfterCursorEdit(source);
}

int CCurbarEditItemHarmDelta::UpdateValue() {
    CScale range;
    if (!source || !data || !data->GetXRange(range))
        return 0;
    // Distance from the start of the line's X range to the cursor: with a range from 20 and the
    // cursor at 120 the box shows 100. The absolute value keeps it positive for a cursor left of
    // the start.
    return Show(std::fabs(source->GetPosition() - range.GetFrom()));
}

// Shows the cursor's spacing as a frequency in the unit chosen in the settings. The line's X unit
// is needed because the spacing is measured along that axis.
int CCurbarEditItemFreq::UpdateValue() {
    if (!source || !data)
        return 0;
    k220::PhysicalUnit xUnit;
    data->GetXUnit(xUnit);
    double frequency = 0;
    if (!SpacingToFrequency(dynamic_cast<CCursorDynamic*>(source), xUnit, g_UserGlobalSettings.Frequency,
                            frequency))
        return 0;
    return Show(frequency);
}

int CCurbarEditItemTmCurOrd::UpdateValue() {
    // Written before any check, so each early return below leaves "ERR" in the box in place of an
    // outdated order. Only the final Show replaces it.
    SetValueAndRedraw(QStringLiteral("ERR"));
    const k220::PhysicalUnit unit = g_UserGlobalSettings.Frequency;
    if (!source || !data || unit.unit == 0)
        return 0;
    k220::PhysicalUnit xUnit;
    data->GetXUnit(xUnit);
    double frequency = 0;
    auto* timeLine = dynamic_cast<IProviderTimeLine*>(data);
    if (!SpacingToFrequency(dynamic_cast<CCursorDynamic*>(source), xUnit, unit, frequency) || !timeLine)
        return 0;
    // The speed is requested in the same unit as the frequency, so that the unit cancels in the
    // division and a plain order remains.
    const double speed = timeLine->GetSpeedInUnit(unit);
    // Both tests are negated so that NaN is rejected too, along with zero, negative speeds and
    // DBL_MAX. This also rules out a division by zero.
    if (!(speed > 0) || !(speed < DBL_MAX))
        return 0;
    // With a frequency of 50 and a speed of 25 in the same unit, the box shows order 2.
    return Show(frequency / speed);
}

// The spectrum line works out the order itself. A line of another type, or a marker with no order,
// leaves the text as it was.
int CCurbarEditItemOrdCurs::UpdateValue() {
    auto* line = dynamic_cast<IProviderSpecLine*>(data);
    double order = 0;
    if (!source || !line || !line->GetOrderAtMarker(source, order))
        return 0;
    return Show(order);
}

// The cursor's width expressed in orders. Width and speed are both taken in hertz, so a width of 5
// Hz at a speed of 25 Hz gives 0.2.
int CCurbarEditItemOrdDeltaCurs::UpdateValue() {
    auto* line = dynamic_cast<IProviderSpecLine*>(data);
    double hz = 0;
    if (!source || !line || !line->WidthToFrequency(source, hz))
        return 0;
    const double speed = line->GetSpeedInUnit(k220::UnitHz);
    // The same guard as for the time line: zero, negative, NaN and DBL_MAX speeds must not reach
    // the division.
    if (!(speed > 0) || !(speed < DBL_MAX))
        return 0;
    return Show(hz / speed);
}

// Delivers the marker's position in hertz. This is the step that differs between the position item
// and the width item; conversion and display are in UpdateValue.
bool CCurbarEditItemXCurs_Unit::ReadHz(ICCursor* cursor, double& hz) {
    auto* line = dynamic_cast<IProviderSpecLine*>(data);
    return line && line->MarkerToFrequency(cursor, hz);
}

// Delivers the cursor's width in place of its position, also in hertz, which UpdateValue relies on
// as the source unit.
bool CCurbarEditItemXDeltaCurs_Unit::ReadHz(ICCursor* cursor, double& hz) {
    auto* line = dynamic_cast<IProviderSpecLine*>(data);
    return line && line->WidthToFrequency(cursor, hz);
}

int CCurbarEditItemXCurs_Unit::UpdateValue() {
    // The placeholder goes in first, so a failed reading or conversion returns 0 with "---" in the
    // box and not the number from an earlier cursor position.
    SetValueAndRedraw(kNoValue);
    double hz = 0;
    // The conversion overwrites hz in place, so from here on the variable holds a value in
    // displayUnit despite its name. The order of the tests ensures that only a successful reading
    // is converted.
    if (!source || !data || !ReadHz(source, hz) || !ConvertUnitValue(hz, k220::UnitHz, displayUnit))
        return 0;
    return Show(hz);
}

int CCurbarEditItemPeak::UpdateValue() {
    if (!source || !data)
        return 0;
    // Kinds 1 to 3 are sums or remainders over a harmonic series and have a meaning only for a
    // harmonic cursor. Kind 0 is shown in every cursor mode.
    if (peakKind != 0 && source->GetMode() != kCursorHarmonic)
        return 0;
    // The numbers must match those passed to MakePeak by the adding operations. An unknown kind
    // writes nothing.
    switch (peakKind) {
    case 0:
        return Show(data->GetHarmonicValue(source));
    case 1:
        return Show(data->GetHarmonicsTotal(source));
    case 2:
        return Show(data->GetHigherHarmonicsTotal(source));
    case 3:
        return Show(data->GetNonHarmonicResidue(source));
    default:
        return 0;
    }
}

// The band is looked up again on each update, so the box follows a band that has been moved and a
// cursor whose label has changed.
int CCurbarEditItemBandMin::UpdateValue() {
    CMovableBand* band = BandOfCursor(data, source);
    return band ? Show(band->m_Low) : 0;
}

int CCurbarEditItemBandMax::UpdateValue() {
    CMovableBand* band = BandOfCursor(data, source);
    return band ? Show(band->m_High) : 0;
}

int CCurbarEditItemBandVal::UpdateValue() {
    CMovableBand* band = BandOfCursor(data, source);
    // DBL_MAX stands for "no value", both for a missing band and for a band without a result, so
    // one test covers the two cases.
    const double value = band ? band->GetValue() : DBL_MAX;
    return value != DBL_MAX ? Show(value) : 0;
}

int CCurbarEditItemOctCurs::UpdateValue() {
    auto* octave = dynamic_cast<CProviderOctSpec*>(data);
    if (!source || !octave)
        return 0;
    // The band's centre frequency, as the bar's first fill writes it: the level has an item of
    // its own. Without data or a band the box stays empty.
    SetValueAndRedraw(octave->GetXTextAtCursor(source));
    return 1;
}

// The lower (0) or upper (1) amplitude of the line's point at the cursor; points without
// them give "--".
int CCurbarEditItemOrdAMin::Extreme(int which) {
    auto* line = dynamic_cast<CProviderOrdAmplitude*>(data);
    if (!source || !line)
        return 0;
    double value = 0;
    if (!(which == 0 ? line->GetLowerAt(source, value) : line->GetUpperAt(source, value))) {
        SetValueAndRedraw(QStringLiteral("--"));
        return 1;
    }
    return Show(value);
}

int CCurbarEditItemOrdAMin::UpdateValue() {
    return Extreme(0);
}

int CCurbarEditItemOrdAMax::UpdateValue() {
    return Extreme(1);
}

// The count covers the bins that the cursor spans, as worked out by CountInCursorBins, and is
// formatted like any other value.
int CCurbarEditItemDensityCount::UpdateValue() {
    auto* density = dynamic_cast<IDensityCursorSource*>(data);
    if (!source || !density)
        return 0;
    return Show(CountInCursorBins(density, source));
}

int CCurbarEditItemDensityPctSum::UpdateValue() {
    auto* density = dynamic_cast<IDensityCursorSource*>(data);
    if (!source || !density)
        return 0;
    const double total = TotalBinCount(density);
    // An empty density has no percentage, and dividing by its total would give NaN or infinity.
    // The placeholder counts as a regular update here, hence the 1.
    if (!(total > 0)) {
        SetValueAndRedraw(kNoValue);
        return 1;
    }
    // Share of the cursor's bins in the whole: 25 counts out of 200 give 12.5. Multiplying by
    // 100.0 first also keeps the arithmetic in floating point.
    return Show(100.0 * CountInCursorBins(density, source) / total);
}

int CCurbarDensityRange::UpdateValue() {
    auto* density = dynamic_cast<IDensityCursorSource*>(data);
    if (!source || !density)
        return 0;
    double lower = 0;
    double upper = 0;
    // Shows the limits of the bin that holds the cursor, for example "10 - 20", or the placeholder
    // when the position lies in no bin. The limits are read only if GetBinRange succeeds.
    SetValueAndRedraw(density->GetBinRange(source->GetPosition(), lower, upper)
                          ? ValueText(lower) + QStringLiteral(" - ") + ValueText(upper)
                          : kNoValue);
    return 1;
}

// The box shows a range, but the typed text is read as one position: entering 12.5 puts the cursor
// at 12.5, and the next update shows the bin around it.
void CCurbarDensityRange::OnTextEdited(const QString& text) {
    CCurbarEditItemOD::OnTextEdited(text);
    if (!source || !bar)
        return;
    source->SetPosition(TextToDouble(text), true);
    AfterCursorEdit(source);
}

// ======== Series kinds ========

int CCurbarEditItemNTrendValX::UpdateValue() {
    double z = 0;
    double y = 0;
    double found = 0;
    // The nearest values to the cursor are requested, so the box shows what the series delivers
    // and not the raw cursor position. All three results have to be supplied although only the
    // first is used.
    if (!source || !data || !data->GetNearestValues(source->GetPosition(), z, y, found))
        return 0;
    SetValueAndRedraw(ValueText(z));
    return 1;
}

int CCurbarEditItemNTrendValX::IsValueHighlighted() {
    return highlightEnabled && data && data->IsActive() ? 1 : 0;
}

// Shows the value of the point under the cursor in one of three forms: the placeholder, a pair or
// a single number.
int CCurbarEditItemNTrendValY::UpdateValue() {
    NTrendPoint point{};
    if (!source || !data || !PointAtCursor(data, source, point))
        return 0;
    // This test must come first: a point marked as missing may still carry flags, and its numbers
    // must not be shown. A pair is written as both numbers, for example "3 - 7".
    if (point.yMissing)
        SetValueAndRedraw(kNoValue);
    else if (point.flags & NTrendPoint::kPairFlag)
        SetValueAndRedraw(ValueText(point.y) + QStringLiteral(" - ") + ValueText(point.ySecond));
    else
        SetValueAndRedraw(ValueText(point.y));
    return 1;
}

int CCurbarEditItemNTrendValY::IsValueHighlighted() {
    return highlightEnabled && data && data->IsActive() ? 1 : 0;
}

int CCurbarEditItemNTrendValYDelta::UpdateValue() {
    auto* cursor = dynamic_cast<CCursorStatic*>(source);
    double z = 0;
    double first = 0;
    double last = 0;
    double found = 0;
    // Both ends of the cursor's range have to be found. The second call overwrites z and found,
    // which is harmless because only first and last are used afterwards.
    if (!cursor || !data || !data->GetNearestValues(cursor->GetPosition(), z, first, found) ||
        !data->GetNearestValues(cursor->GetRangeEnd(), z, last, found))
        return 0;
    // End minus start, so the sign shows the direction: 10 at the start and 12.5 at the end give
    // 2.5, and the reverse gives -2.5.
    SetValueAndRedraw(ValueText(last - first));
    return 1;
}

// The box holds a unit sign and no number. It depends on the point under the cursor, so it has to
// be chosen again on every update.
int CCurbarEditItemNPhase::UpdateValue() {
    NTrendPoint point{};
    if (!source || !data || !PointAtCursor(data, source, point))
        return 0;
    SetValueAndRedraw((point.flags & NTrendPoint::kMark11) ? QStringLiteral("°ᴬᴿ") : QStringLiteral("°"));
    return 1;
}

// ======== Orbit, polar and trend kinds ========

int CCurbarEditItemOrbValX::UpdateValue() {
    NTrendPoint point{};
    if (!source || !data || !data->GetPointAt(source->GetPosition(), point))
        return 0;
    // UsesY picks the coordinate, which lets the two orbit items share this lookup and differ only
    // in that answer.
    SetValueAndRedraw(ValueText(UsesY() ? point.y : point.z));
    return 1;
}

int CCurbarEditItemOrbValX::IsValueHighlighted() {
    // Only an orbit provider has an active record here. For other polar data the cast fails and
    // the box is not highlighted.
    auto* orbit = dynamic_cast<IProviderOrbit*>(data);
    return highlightEnabled && orbit && orbit->IsActiveRecord() ? 1 : 0;
}

int CCurbarEditItemPolXY::UpdateValue() {
    // A polar cursor is a wrapper: the position comes from the ICCursor inside it, which can be
    // absent and is therefore checked separately.
    ICCursor* cursor = source ? source->GetCursor() : nullptr;
    NTrendPoint point{};
    if (!cursor || !data || !data->GetPointAt(cursor->GetPosition(), point))
        return 0;
    double magnitude = 0;
    double angle = 0;
    // The point is stored in Cartesian form. The conversion returns magnitude and angle together,
    // and this item shows only the angle.
    CartesianToPolar(point.z, point.y, magnitude, angle);
    SetValueAndRedraw(ValueText(angle));
    return 1;
}

int CCurbarEditItemStatValY::UpdateValue() {
    double value = 0;
    if (!source || !data || !data->GetValueAtCursor(source, value))
        return 0;
    SetValueAndRedraw(ValueText(value));
    return 1;
}

int CCurbarEditItemStatValY::IsValueHighlighted() {
    CAPTrend* trend = data ? data->GetOwner() : nullptr;
    CBufferTrend* buffer = trend ? trend->GetBuffer() : nullptr;
    // The highlight depends on more than one entry in the trend buffer, since a single curve needs
    // no distinction; highlightEnabled is not consulted. A non-null buffer implies a non-null
    // data, so the last call needs no check of its own.
    return buffer && buffer->GetCount() > 1 && data->IsActive() ? 1 : 0;
}

int CCurbarStatic::UpdateValue() {
    // The text is read through the pointer on each update, so a change to the string appears at
    // the next one.
    SetValueAndRedraw(source ? *source : QStringLiteral("no data"));
    return 1;
}

// Static text cannot be edited: whatever was typed is ignored and the focus goes back to the
// owner.
void CCurbarStatic::OnTextEdited(const QString&) {
    FocusOwner();
}

// ======== The adding operations ========

namespace {

// Builds an item that needs both a cursor and data. It checks neither pointer, so each caller
// decides which of them may be null. Source and Data are deduced because the item families use
// different cursor and provider types.
template <class T, class Source, class Data> std::unique_ptr<T> MakeItem(Source* source, Data* data) {
    auto item = std::make_unique<T>();
    item->source = source;
    item->data = data;
    return item;
}

} // namespace

int CCursorbar::AddValXItem(ICCursor* cursor, int digits, const QString* value, const QString* label,
                            const QString* unit, int readOnly) {
    // Without a cursor no item is created and 0 is returned, so the bar stays as it was. All
    // adding operations that take a cursor start this way.
    if (!cursor)
        return 0;
    auto item = std::make_unique<CCurbarEditItemValX>();
    item->source = cursor;
    return AddValueItem(std::move(item), digits, value, label, unit, readOnly, nullptr, 0);
}

int CCursorbar::AddValXUniItem(ICCursor* cursor, const k220::PhysicalUnit& cursorUnit,
                               const k220::PhysicalUnit& displayUnit, int digits, const QString* value,
                               const QString* label, const QString* unit, int readOnly) {
    if (!cursor)
        return 0;
    auto item = std::make_unique<CCurbarEditItemValXUni>();
    item->source = cursor;
    // Both units are set before the item is handed over, because after std::move this function can
    // no longer reach it.
    item->cursorUnit = cursorUnit;
    item->displayUnit = displayUnit;
    return AddValueItem(std::move(item), digits, value, label, unit, readOnly, nullptr, 0);
}

int CCursorbar::AddDateTimeItem(ICCursor* cursor, int digits, const QString* value, const QString* label,
                                const QString* unit, int readOnly) {
    if (!cursor)
        return 0;
    auto item = std::make_unique<CCurbarEditItemDateTime>();
    item->source = cursor;
    return AddValueItem(std::move(item), digits, value, label, unit, readOnly, nullptr, 0);
}

int CCursorbar::AddValYItem(ICCursor* cursor, IProviderLine* data, int digits, const QString* value,
                            const QString* label, const QString* unit, int readOnly, int highlight,
                            const COLORREF* mark) {
    // Line items need the data as well as the cursor, so both are required here.
    if (!(cursor && data))
        return 0;
    // AddValueItem takes the mark before the highlight switch, the reverse of this parameter list.
    // Take care when copying the call.
    return AddValueItem(MakeItem<CCurbarEditItemValY>(cursor, data), digits, value, label, unit, readOnly,
                        mark, highlight);
}

int CCursorbar::AddDeltaItem(ICCursor* cursor, IProviderLine* data, int digits, const QString* value,
                             const QString* label, const QString* unit, int readOnly) {
    if (!(cursor && data))
        return 0;
    return AddValueItem(MakeItem<CCurbarEditItemDelta>(cursor, data), digits, value, label, unit, readOnly,
                        nullptr, 0);
}

int CCursorbar::AddHarmDeltaItem(ICCursor* cursor, IProviderLine* data, int digits, const QString* value,
                                 const QString* label, const QString* unit, int readOnly) {
    if (!(cursor && data))
        return 0;
    return AddValueItem(MakeItem<CCurbarEditItemHarmDelta>(cursor, data), digits, value, label, unit,
                        readOnly, nullptr, 0);
}

int CCursorbar::AddFreqItem(ICCursor* cursor, IProviderLine* data, int digits, const QString* value,
                            const QString* label, const QString* unit, int readOnly, int highlight) {
    if (!(cursor && data))
        return 0;
    return AddValueItem(MakeItem<CCurbarEditItemFreq>(cursor, data), digits, value, label, unit, readOnly,
                        nullptr, highlight);
}

int CCursorbar::AddTmCurOrdItem(ICCursor* cursor, IProviderLine* data, int digits, const QString* value,
                                const QString* label, const QString* unit, int readOnly, int highlight) {
    if (!(cursor && data))
        return 0;
    return AddValueItem(MakeItem<CCurbarEditItemTmCurOrd>(cursor, data), digits, value, label, unit, readOnly,
                        nullptr, highlight);
}

int CCursorbar::AddOrdCursItem(ICCursor* cursor, IProviderLine* data, int digits, const QString* value,
                               const QString* label, const QString* unit, int readOnly, int highlight) {
    if (!(cursor && data))
        return 0;
    return AddValueItem(MakeItem<CCurbarEditItemOrdCurs>(cursor, data), digits, value, label, unit, readOnly,
                        nullptr, highlight);
}

int CCursorbar::AddOrdDeltaCursItem(ICCursor* cursor, IProviderLine* data, int digits, const QString* value,
                                    const QString* label, const QString* unit, int readOnly, int highlight) {
    if (!(cursor && data))
        return 0;
    return AddValueItem(MakeItem<CCurbarEditItemOrdDeltaCurs>(cursor, data), digits, value, label, unit,
                        readOnly, nullptr, highlight);
}

int CCursorbar::AddXCursUnitItem(ICCursor* cursor, IProviderLine* data, int digits, const QString* value,
                                 const k220::PhysicalUnit& displayUnit) {
    if (!(cursor && data))
        return 0;
    auto item = MakeItem<CCurbarEditItemXCurs_Unit>(cursor, data);
    item->displayUnit = displayUnit;
    const QString label = QStringLiteral("  ");
    // The unit text is derived from the same unit the item converts to, so number and unit cannot
    // disagree. Label and unit are local strings, so AddValueItem has to use them before it
    // returns.
    const QString unit = UnitToText(displayUnit);
    return AddValueItem(std::move(item), digits, value, &label, &unit, 1, nullptr, 0);
}

int CCursorbar::AddXDeltaCursUnitItem(ICCursor* cursor, IProviderLine* data, int digits, const QString* value,
                                      const QString* label, const k220::PhysicalUnit& displayUnit) {
    if (!(cursor && data))
        return 0;
    auto item = MakeItem<CCurbarEditItemXDeltaCurs_Unit>(cursor, data);
    item->displayUnit = displayUnit;
    const QString unit = UnitToText(displayUnit);
    // Passed as read-only: the value is computed from the cursor's width, and there is no way back
    // from a typed number to the cursor.
    return AddValueItem(std::move(item), digits, value, label, &unit, 1, nullptr, 0);
}

namespace {
// The kind selects the reading: 0 the harmonic at the cursor, 1 the total of the harmonics, 2 the
// total of the higher harmonics, 3 the residue outside them. The four adding operations below
// differ only in this number.
std::unique_ptr<CCurbarEditItemPeak> MakePeak(ICCursor* cursor, IProviderLine* data, int kind) {
    auto item = MakeItem<CCurbarEditItemPeak>(cursor, data);
    item->peakKind = kind;
    return item;
}
} // namespace

int CCursorbar::AddPeakItem(ICCursor* cursor, IProviderLine* data, int digits, const QString* value,
                            const QString* label, const QString* unit, int readOnly, int highlight,
                            const COLORREF* mark) {
    if (!(cursor && data))
        return 0;
    return AddValueItem(MakePeak(cursor, data, 0), digits, value, label, unit, readOnly, mark, highlight);
}

int CCursorbar::AddPeakHarmonicsItem(ICCursor* cursor, IProviderLine* data, int digits, const QString* value,
                                     const QString* label, const QString* unit, int readOnly, int highlight,
                                     const COLORREF* mark) {
    if (!(cursor && data))
        return 0;
    return AddValueItem(MakePeak(cursor, data, 1), digits, value, label, unit, readOnly, mark, highlight);
}

int CCursorbar::AddPeakHarmonicsNoFundItem(ICCursor* cursor, IProviderLine* data, int digits,
                                           const QString* value, const QString* label, const QString* unit,
                                           int readOnly, int highlight, const COLORREF* mark) {
    if (!(cursor && data))
        return 0;
    return AddValueItem(MakePeak(cursor, data, 2), digits, value, label, unit, readOnly, mark, highlight);
}

int CCursorbar::AddPeakNonHarmonicItem(ICCursor* cursor, IProviderLine* data, int digits,
                                       const QString* value, const QString* label, const QString* unit,
                                       int readOnly, int highlight, const COLORREF* mark) {
    if (!(cursor && data))
        return 0;
    return AddValueItem(MakePeak(cursor, data, 3), digits, value, label, unit, readOnly, mark, highlight);
}

int CCursorbar::AddBandMinItem(ICCursor* cursor, IProviderLine* data, int digits, const QString* value,
                               const QString* label, const QString* unit, int readOnly) {
    if (!(cursor && data))
        return 0;
    return AddValueItem(MakeItem<CCurbarEditItemBandMin>(cursor, data), digits, value, label, unit, readOnly,
                        nullptr, 0);
}

int CCursorbar::AddBandMaxItem(ICCursor* cursor, IProviderLine* data, int digits, const QString* value,
                               const QString* label, const QString* unit, int readOnly) {
    if (!(cursor && data))
        return 0;
    return AddValueItem(MakeItem<CCurbarEditItemBandMax>(cursor, data), digits, value, label, unit, readOnly,
                        nullptr, 0);
}

int CCursorbar::AddBandValItem(ICCursor* cursor, IProviderLine* data, int digits, const QString* value,
                               const QString* label, const QString* unit, int readOnly, int highlight) {
    if (!(cursor && data))
        return 0;
    return AddValueItem(MakeItem<CCurbarEditItemBandVal>(cursor, data), digits, value, label, unit, readOnly,
                        nullptr, highlight);
}

int CCursorbar::AddOctCursItem(ICCursor* cursor, IProviderLine* data, int digits, const QString* value,
                               const QString* label, const QString* unit, int readOnly, int highlight) {
    if (!(cursor && data))
        return 0;
    return AddValueItem(MakeItem<CCurbarEditItemOctCurs>(cursor, data), digits, value, label, unit, readOnly,
                        nullptr, highlight);
}

int CCursorbar::AddOrdAMinItem(ICCursor* cursor, IProviderLine* data, int digits, const QString* value,
                               const QString* label, const QString* unit, int readOnly, int highlight,
                               const COLORREF* mark) {
    if (!(cursor && data))
        return 0;
    return AddValueItem(MakeItem<CCurbarEditItemOrdAMin>(cursor, data), digits, value, label, unit, readOnly,
                        mark, highlight);
}

int CCursorbar::AddOrdAMaxItem(ICCursor* cursor, IProviderLine* data, int digits, const QString* value,
                               const QString* label, const QString* unit, int readOnly, int highlight,
                               const COLORREF* mark) {
    if (!(cursor && data))
        return 0;
    return AddValueItem(MakeItem<CCurbarEditItemOrdAMax>(cursor, data), digits, value, label, unit, readOnly,
                        mark, highlight);
}

int CCursorbar::AddDensityCountItem(ICCursor* cursor, IProviderLine* data, int digits, const QString* value,
                                    const QString* label, const QString* unit, int readOnly, int highlight,
                                    const COLORREF* mark) {
    if (!(cursor && data))
        return 0;
    return AddValueItem(MakeItem<CCurbarEditItemDensityCount>(cursor, data), digits, value, label, unit,
                        readOnly, mark, highlight);
}

int CCursorbar::AddDensityPctSumItem(ICCursor* cursor, IProviderLine* data, int digits, const QString* value,
                                     const QString* label, const QString* unit, int readOnly, int highlight,
                                     const COLORREF* mark) {
    if (!(cursor && data))
        return 0;
    return AddValueItem(MakeItem<CCurbarEditItemDensityPctSum>(cursor, data), digits, value, label, unit,
                        readOnly, mark, highlight);
}

int CCursorbar::AddDensityRangeItem(ICCursor* cursor, IProviderLine* data, int digits, const QString* value,
                                    const QString* label, const QString* unit, int readOnly) {
    // Unlike the other density items, this one is created without data too. Its UpdateValue then
    // finds no density source and returns 0 without touching the text.
    if (!cursor)
        return 0;
    return AddValueItem(MakeItem<CCurbarDensityRange>(cursor, data), digits, value, label, unit, readOnly,
                        nullptr, 0);
}

int CCursorbar::AddNTrendValXItem(ICCursor* cursor, INTrendProvider* data, int digits, const QString* value,
                                  const QString* label, const QString* unit, int readOnly,
                                  const COLORREF* mark) {
    // The series items require only a cursor. Data may be null, which their UpdateValue methods
    // check before each reading.
    if (!cursor)
        return 0;
    return AddValueItem(MakeItem<CCurbarEditItemNTrendValX>(cursor, data), digits, value, label, unit,
                        readOnly, mark, 0);
}

int CCursorbar::AddNTrendValYItem(ICCursor* cursor, INTrendProvider* data, int digits, const QString* value,
                                  const QString* label, const QString* unit, int readOnly,
                                  const COLORREF* mark, int highlight) {
    if (!cursor)
        return 0;
    return AddValueItem(MakeItem<CCurbarEditItemNTrendValY>(cursor, data), digits, value, label, unit,
                        readOnly, mark, highlight);
}

int CCursorbar::AddNTrendValYDeltaItem(ICCursor* cursor, INTrendProvider* data, int digits,
                                       const QString* value, const QString* label, const QString* unit,
                                       int readOnly, const COLORREF* mark, int highlight) {
    if (!cursor)
        return 0;
    return AddValueItem(MakeItem<CCurbarEditItemNTrendValYDelta>(cursor, data), digits, value, label, unit,
                        readOnly, mark, highlight);
}

int CCursorbar::AddNPhaseItem(ICCursor* cursor, INTrendProvider* data, int digits, const QString* value) {
    if (!cursor)
        return 0;
    // Label and unit are left out because the value itself is the unit sign, and the item is
    // read-only for the same reason.
    return AddValueItem(MakeItem<CCurbarEditItemNPhase>(cursor, data), digits, value, nullptr, nullptr, 1,
                        nullptr, 0);
}

int CCursorbar::AddOrbValXItem(ICCursor* cursor, IProviderPolar* data, int digits, const QString* value,
                               const QString* label, const QString* unit, int readOnly, int highlight) {
    if (!(cursor && data))
        return 0;
    return AddValueItem(MakeItem<CCurbarEditItemOrbValX>(cursor, data), digits, value, label, unit, readOnly,
                        nullptr, highlight);
}

int CCursorbar::AddOrbValYItem(ICCursor* cursor, IProviderPolar* data, int digits, const QString* value,
                               const QString* label, const QString* unit, int readOnly, int highlight) {
    if (!(cursor && data))
        return 0;
    return AddValueItem(MakeItem<CCurbarEditItemOrbValY>(cursor, data), digits, value, label, unit, readOnly,
                        nullptr, highlight);
}

int CCursorbar::AddPolXYItem(ICursorPolar* cursor, IProviderPolar* data, int digits, const QString* value,
                             const QString* label, const QString* unit, int readOnly) {
    if (!(cursor && data))
        return 0;
    return AddValueItem(MakeItem<CCurbarEditItemPolXY>(cursor, data), digits, value, label, unit, readOnly,
                        nullptr, 0);
}

int CCursorbar::AddStatValYItem(CCursorStatic* cursor, IProviderTrend* data, int digits, const QString* value,
                                const QString* label, const QString* unit, int readOnly,
                                const COLORREF* mark) {
    if (!cursor)
        return 0;
    // The cast to the base class makes MakeItem deduce ICCursor as its source type. As with the
    // series items, data may be null, and the value and highlight methods both allow for that.
    return AddValueItem(MakeItem<CCurbarEditItemStatValY>(static_cast<ICCursor*>(cursor), data), digits,
                        value, label, unit, readOnly, mark, 0);
}

int CCursorbar::AddNTrendDateItem(ICCursor* cursor, int digits, const QString* value, const QString* label,
                                  const QString* unit, int readOnly) {
    if (!cursor)
        return 0;
    // Date items work from the cursor alone, so MakeItem, which also sets data, is not used.
    auto item = std::make_unique<CCrBrNTrendDate>();
    item->source = cursor;
    return AddValueItem(std::move(item), digits, value, label, unit, readOnly, nullptr, 0);
}

int CCursorbar::AddNTrendDateDeltaItem(ICCursor* cursor, int digits, const QString* value,
                                       const QString* label, const QString* unit, int readOnly) {
    if (!cursor)
        return 0;
    auto item = std::make_unique<CCrBrNTrendDateDelta>();
    item->source = cursor;
    return AddValueItem(std::move(item), digits, value, label, unit, readOnly, nullptr, 0);
}

int CCursorbar::AddStaticItem(const QString* text, const k220::PhysicalUnit* unit) {
    auto item = std::make_unique<CCurbarStatic>();
    // The item keeps the pointer and not a copy, so the string has to live as long as the item. A
    // null pointer is allowed and is shown as "no data".
    item->source = text;
    const QString unitText = unit ? UnitToText(*unit) : QStringLiteral("?°");
    // Must use the same fallback as CCurbarStatic::UpdateValue, or the text would change at the
    // first update.
    const QString value = text ? *text : QStringLiteral("no data");
    return AddValueItem(std::move(item), 10, &value, nullptr, &unitText, 1, nullptr, 0);
}
