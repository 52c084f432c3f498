#pragma once

#include "controls/AxisLabelFormat.h"
#include "controls/AxisNote.h"
#include "controls/AxisTransform.h"

#include <QSize>
#include <QString>

#include <atomic>
#include <cstdint>
#include <vector>

class CFont;
namespace platform::ui {
class Dc;
}

using AxisNumberFormatter = NumberAxisLabelFormat;
using TimeAxisFormatter = TimeAxisLabelFormat;
using TimeStepIterator = TimeTickIterator;

// The tick notes of one axis: a step chosen from the range, the font's character size and the
// axis transform, notes placed on a grid of that step and thinned out until neighbouring texts
// no longer collide. A painter keeps one per axis, calls SetRange after each change of range,
// font or transform, and then the calculation that suits its axis. Every calculation starts by
// clearing the list and leaves it empty where nothing fits; all loops are bounded. Safe to run
// on an update worker: it only logs, never asks the user.
class CAxisNotes {
public:
    // No fill holds more notes than this; the first fill of the run that reaches it is logged.
    static constexpr int kMaxFillNotes = 10000;
    // The horizontal and whole-number calculations give up once a fill holds this many.
    static constexpr int kMaxAttemptNotes = 1000;

    CAxisNotes() = default;

    // The transform is not owned and must outlive the calculations. With a logarithmic
    // transform (type 2) a bound not above 0 is stored as 0.
    void SetRange(double from, double to, double center, QSize charSize, const ITransform* transform);
    // The characters of the axis font's digit width that a note's text may take across a
    // vertical axis (VerticalAxisTextRoom); 0, the default, where the axis gives none. A
    // logarithmic axis writes plain decimals where all its notes fit in it, else the exponent
    // form on all of them.
    void SetTextRoom(int characters) { m_textRoom = characters; }

    // Value axes; without showNegative the notes of negative values stay but are invisible.
    void Calculate(AxisNoteList& list, bool showNegative);
    void CalculateHorizontal(AxisNoteList& list, bool showNegative);
    // Whole numbers 1, 1 + k, 1 + 2k, ... (the grid origin becomes 1), all visible.
    void CalculateIntegers(AxisNoteList& list);
    // Whole orders; halfOrder adds 0.5 before 1 where it keeps 2.5 characters away.
    void CalculateOrders(AxisNoteList& list, bool halfOrder);
    void CalculateOrders(AxisNoteList& list) { CalculateIntegers(list); }
    void CalculateOrderAxis(AxisNoteList& list, int option) { CalculateOrders(list, option != 0); }
    // 1-2-5 walks; a from not above 0 or a transform that is not logarithmic give no notes.
    void CalculateLogHorizontal(AxisNoteList& list);
    void CalculateLogVertical(AxisNoteList& list);
    void CalculateBiLog(AxisNoteList& list);
    // Octave bands and the like: note i at position i + 1 with the text of values[i].
    void CalculateFromValues(std::vector<double> values, AxisNoteList& list);
    // Time axes; answer the axis's common label (empty without notes) and the format code.
    QString CalculateTime(AxisNoteList& list, int* formatCode);
    QString CalculateDateTime(AxisNoteList& list, int* formatCode) { return CalculateTime(list, formatCode); }
    QString CalculateTimeVertical(AxisNoteList& list, int* formatCode);

    // Notes on m_center + k × step between the bounds, texts by the engineering exponent.
    void FillNoteArray(AxisNoteList& list, double step, bool showNegative);
    // Notes on the calendar-aware ticks; the step is rounded up to the tick table's next entry.
    QString FillTimeNotes(AxisNoteList& list, double& step, int* formatCode);
    bool NotesFit(const AxisNoteList& list) const;

    double GetNiceStep() const { return niceStep; }
    int GetPrecision() const { return precision; }

    // Tests: whether the 10000-note reports (value fill, order notes) were written in this run,
    // and forgetting both.
    static bool FillLimitReported() { return s_fillLimitReported.load(); }
    static bool OrderLimitReported() { return s_orderLimitReported.load(); }
    static void ResetFillLimitReport() {
        s_fillLimitReported.store(false);
        s_orderLimitReported.store(false);
    }

    // Kept for the callers' layout; no calculation uses them.
    int64_t m_reserved[3] = {0, 0, 0};
    int32_t m_reservedIndex = -1;

    double m_valMin = 0;
    double m_valMax = 0;
    double m_center = 0;
    int32_t m_charWidth = 0;
    int32_t m_charHeight = 0;
    const ITransform* m_transform = nullptr;
    // Step of the last value-axis fill over ten to its exponent, or the last time step.
    double niceStep = 0;
    // Decimals of the texts of the last value-axis fill.
    int32_t precision = 0;

private:
    double PixelSpan() const;
    int VerticalSpacing() const;
    int PositionOf(double value) const;
    void WalkLogHorizontal(AxisNoteList& list);
    void ReportFillLimit(int64_t index, double divisor, int decimals, double step) const;
    void ReportOrderLimit(int step) const;

    // The attempts of a calculation place their notes first and write the texts of the two
    // ends only, which is all the fit test reads; the notes that are kept get all their texts.
    enum class PendingKind { Number, Time, Value };
    void FillValueNotes(AxisNoteList& list, double step, bool showNegative);
    QString FillTimePoints(AxisNoteList& list, double& step, int* formatCode);
    void AppendPending(AxisNoteList& list, double value, bool origin, bool visible);
    void FormatPending(AxisNoteList& list, size_t i) const;
    bool PendingFit(AxisNoteList& list);
    void CompleteTexts(AxisNoteList& list);

    std::vector<double> m_pendingValues;
    PendingKind m_pendingKind = PendingKind::Number;
    int m_textRoom = 0;
    AxisNumberFormatter m_numberFormat;
    TimeAxisFormatter m_timeFormat;
    double m_divisor = 1;

    static std::atomic<bool> s_fillLimitReported;
    static std::atomic<bool> s_orderLimitReported;
};

// The characters of the font's digit width between the area's left edge and the texts of a
// vertical axis drawn at axisX, placed as the axis drawing places them; 0 without room.
int VerticalAxisTextRoom(platform::ui::Dc* dc, const CFont* font, int areaLeft, int axisX);

// Appends a note with the text at the value's position when from < value < to.
void AddValueNote(double from, double to, double value, const ITransform* transform, const QString& text,
                  AxisNoteList& list);
