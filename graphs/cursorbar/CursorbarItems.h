#pragma once

#include "core/k220/PhysicalUnit.h"
#include "graphs/cursorbar/Cursorbar.h"

// The value kinds of the cursor bar. Each reads its number from its source (a cursor, a
// polar cursor, a text of the window) and, where it has one, its data (a line, a series, an
// orbit, a trend) at the cursor. None owns what it points to: the window rebuilds the bar
// before it deletes a cursor or a provider. A refresh that fails leaves the old text, except
// where a kind sets a text first.

// The cursor's position, in "FreqPrec" digits; a typed number moves the cursor.
class CCurbarEditItemValX : public CCurbarEditItemOD {
public:
    int UpdateValue() override;
    void OnTextEdited(const QString& text) override;
    ICCursor* source = nullptr;
};

// The position converted from the cursor's unit into the display unit.
class CCurbarEditItemValXUni : public CCurbarEditItemOD {
public:
    int UpdateValue() override;
    void OnTextEdited(const QString& text) override;
    ICCursor* source = nullptr;
    k220::PhysicalUnit cursorUnit;
    k220::PhysicalUnit displayUnit;
};

// The position as a program time, shown as date and time with milliseconds.
class CCurbarEditItemDateTime : public CCurbarEditItemOD {
public:
    int UpdateValue() override;
    ICCursor* source = nullptr;
};

// The line's value at the cursor, or the value the cursor stored when it jumped onto a peak
// of this line. On a spectrum an estimated peak or an interpolation between two lines is
// marked as approximate (ApproximateValueText).
class CCurbarEditItemValY : public CCurbarEditItemOD {
public:
    int UpdateValue() override;
    // The line's record is the active record of its buffer.
    int IsValueHighlighted() override;
    ICCursor* source = nullptr;
    IProviderLine* data = nullptr;

protected:
    // Formats with "ValPrec", shows the text; 1.
    int Show(double value);
};

// The value text of an approximate figure: the value with "≈" before it.
QString ApproximateValueText(double value);
// The text of the value the cursor reads on the line (CCursorDynamic::ValueOn), marked as
// approximate on a spectrum for an estimated peak or an interpolation between two lines.
QString CursorLineValueText(CCursorDynamic& cursor, IProviderLine* data);

// The cursor's spacing; a typed number becomes the spacing.
class CCurbarEditItemDelta : public CCurbarEditItemValY {
public:
    int UpdateValue() override;
    void OnTextEdited(const QString& text) override;
};

// The distance of the position from the start of the line's x range.
class CCurbarEditItemHarmDelta : public CCurbarEditItemValY {
public:
    int UpdateValue() override;
};

// The frequency whose period is the spacing on the time axis, in the program's unit.
class CCurbarEditItemFreq : public CCurbarEditItemValY {
public:
    int UpdateValue() override;
};

// That frequency as an order of the record's running speed; "ERR" when it cannot be had.
class CCurbarEditItemTmCurOrd : public CCurbarEditItemValY {
public:
    int UpdateValue() override;
};

// The position in orders of the running speed.
class CCurbarEditItemOrdCurs : public CCurbarEditItemValY {
public:
    int UpdateValue() override;
};

// The spacing in orders of the running speed.
class CCurbarEditItemOrdDeltaCurs : public CCurbarEditItemValY {
public:
    int UpdateValue() override;
};

// The position in hertz, converted to the display unit; "---" when it cannot be had.
class CCurbarEditItemXCurs_Unit : public CCurbarEditItemValY {
public:
    int UpdateValue() override;
    k220::PhysicalUnit displayUnit;

protected:
    // The hertz value of the kind (position or spacing).
    virtual bool ReadHz(ICCursor* cursor, double& hz);
};

class CCurbarEditItemXDeltaCurs_Unit : public CCurbarEditItemXCurs_Unit {
protected:
    bool ReadHz(ICCursor* cursor, double& hz) override;
};

// A peak value of the amplitude line: 0 the peak at the cursor, 1 the harmonic sum, 2 the sum
// without the fundamental, 3 the non-harmonic rest (1 to 3 in harmonic mode only).
class CCurbarEditItemPeak : public CCurbarEditItemValY {
public:
    int UpdateValue() override;
    int32_t peakKind = 0;
};

// The lower (upper) limit and the value of the band whose title is the cursor's label text,
// as the amplitude line lists its bands.
class CCurbarEditItemBandMin : public CCurbarEditItemValY {
public:
    int UpdateValue() override;
};

class CCurbarEditItemBandMax : public CCurbarEditItemValY {
public:
    int UpdateValue() override;
};

class CCurbarEditItemBandVal : public CCurbarEditItemValY {
public:
    int UpdateValue() override;
};

// The centre frequency of the octave band nearest to the cursor, as the octave line gives it.
class CCurbarEditItemOctCurs : public CCurbarEditItemValY {
public:
    int UpdateValue() override;
};

// The least (greatest) value the order-analysis amplitude line finds at the cursor; "--"
// without one.
class CCurbarEditItemOrdAMin : public CCurbarEditItemValY {
public:
    int UpdateValue() override;

protected:
    int Extreme(int which);
};

class CCurbarEditItemOrdAMax : public CCurbarEditItemOrdAMin {
public:
    int UpdateValue() override;
};

// The number of values in the density bins under the cursor.
class CCurbarEditItemDensityCount : public CCurbarEditItemValY {
public:
    int UpdateValue() override;
};

// Their share of all values in percent; "---" for an empty distribution.
class CCurbarEditItemDensityPctSum : public CCurbarEditItemValY {
public:
    int UpdateValue() override;
};

// The limits of the density bin at the cursor; a typed number moves the cursor.
class CCurbarDensityRange : public CCurbarEditItemOD {
public:
    int UpdateValue() override;
    void OnTextEdited(const QString& text) override;
    ICCursor* source = nullptr;
    IProviderLine* data = nullptr;
};

// The z value of the series point nearest to the cursor.
class CCurbarEditItemNTrendValX : public CCurbarEditItemOD {
public:
    int UpdateValue() override;
    int IsValueHighlighted() override;
    ICCursor* source = nullptr;
    INTrendProvider* data = nullptr;
};

// The y value of the series point at the cursor: "---" when missing, both parts of a pair.
class CCurbarEditItemNTrendValY : public CCurbarEditItemOD {
public:
    int UpdateValue() override;
    int IsValueHighlighted() override;
    ICCursor* source = nullptr;
    INTrendProvider* data = nullptr;
};

// y at the cursor's range end minus y at its position.
class CCurbarEditItemNTrendValYDelta : public CCurbarEditItemNTrendValY {
public:
    int UpdateValue() override;
};

// The phase mark of the series point at the cursor.
class CCurbarEditItemNPhase : public CCurbarEditItemOD {
public:
    int UpdateValue() override;
    ICCursor* source = nullptr;
    INTrendProvider* data = nullptr;
};

// The X (Y) coordinate of the orbit point at the cursor.
class CCurbarEditItemOrbValX : public CCurbarEditItemOD {
public:
    int UpdateValue() override;
    int IsValueHighlighted() override;
    ICCursor* source = nullptr;
    IProviderPolar* data = nullptr;

protected:
    virtual bool UsesY() const { return false; }
};

class CCurbarEditItemOrbValY : public CCurbarEditItemOrbValX {
protected:
    bool UsesY() const override { return true; }
};

// The angle in degrees of the polar point at the polar cursor.
class CCurbarEditItemPolXY : public CCurbarEditItemOD {
public:
    int UpdateValue() override;
    ICursorPolar* source = nullptr;
    IProviderPolar* data = nullptr;
};

// The older trend's value at the static cursor.
class CCurbarEditItemStatValY : public CCurbarEditItemOD {
public:
    int UpdateValue() override;
    // With more than one trend in the buffer: the trend is the current one.
    int IsValueHighlighted() override;
    ICCursor* source = nullptr;
    IProviderTrend* data = nullptr;
};

// The date (or duration) the window computed when it added the item: a refresh always fails,
// so that the window recomposes and adds it again.
class CCrBrNTrendDate : public CCurbarEditItemOD {
public:
    int UpdateValue() override { return 0; }
    ICCursor* source = nullptr;
};

class CCrBrNTrendDateDelta : public CCrBrNTrendDate {};

// A text of the window; "no data" without one. Edits are dropped.
class CCurbarStatic : public CCurbarEditItemOD {
public:
    int UpdateValue() override;
    void OnTextEdited(const QString& text) override;
    const QString* source = nullptr;
};
