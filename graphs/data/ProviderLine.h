#pragma once

#include "controls/Scale.h"
#include "core/k220/PhysicalUnit.h"
#include "graphs/data/DataProvider.h"
#include "graphs/overlays/LabelOwner.h"

#include <QString>

#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class CDataCell;
class CMovableBand;
class CMovableLabel;
class CMovableObj;
class ICCursor;
class IMovable;
class LimitsPack;
struct DynRecordHeader;
struct DynSample;
struct PeakEditParams;

namespace Family {
class CHarmFamilies;
}

// The line interfaces of the graphs. The x values are in the display unit of the x axis; a
// marker is a graph cursor whose second position value is the width of a range marker.
// Copies that an operation hands out are owned containers of the caller. Every operation has
// a constant default answer so that a line overrides only what it has.
class IProviderLine : public IDataProvider, public ILabelOwner {
public:
    // 1 time line, 2 spectrum line, 3 order line.
    int GetKind() override { return 0; }
    // The range of the x data; false when unknown.
    virtual bool GetXRange(CScale& scale) {
        (void)scale;
        return false;
    }
    virtual bool GetYRange(CScale& scale) {
        (void)scale;
        return false;
    }
    // Moves x onto a multiple of the x spacing inside the scale.
    virtual bool SnapX(const CScale& scale, double& x) {
        (void)scale;
        (void)x;
        return false;
    }
    // The x distance of two lines; false when unknown.
    virtual bool GetXSpacing(double& spacing) {
        (void)spacing;
        return false;
    }
    // The x of line 0.
    virtual bool GetXStart(double& start) {
        (void)start;
        return false;
    }
    // Minimum and maximum under a range marker (mode 9).
    virtual bool GetRangeMinMax(ICCursor* marker, std::vector<float>& minMax) {
        (void)marker;
        (void)minMax;
        return false;
    }
    // A copy of the y values.
    virtual bool GetValues(std::vector<float>& values) {
        (void)values;
        return false;
    }
    virtual QString GetXUnitText() { return QString(); }
    virtual QString GetYAxisText() { return QString(); }
    // One line of information about the record (its speed).
    virtual QString GetInfoText() { return QString(); }
    // The place of the record along the depth axis of a waterfall.
    virtual bool GetZValue(double& z) {
        (void)z;
        return false;
    }
    virtual QString GetLegendText(bool noMilliseconds) {
        (void)noMilliseconds;
        return QString();
    }
    // The unit of the x values; undefined by default.
    virtual k220::PhysicalUnit GetXUnit(k220::PhysicalUnit& unit) {
        unit = k220::PhysicalUnit{};
        return unit;
    }
    // The text of the time-based views.
    virtual QString GetTimeText() { return QString(); }
    virtual double GetValueAt(double x) {
        (void)x;
        return 0.0;
    }
    virtual double GetMarkerValue(ICCursor* marker) {
        (void)marker;
        return 0.0;
    }
    // Who a cursor that located a peak on this line knows it by: the record shown, which its
    // reload keeps; by default the line object itself.
    virtual uint64_t GetRecordKey() { return uint64_t(reinterpret_cast<uintptr_t>(this)); }
    // The amplitude of the peak located at x, estimated from the lines as shown now; found (what
    // the jump found) for a line that does not estimate.
    virtual double GetLocatedPeakValue(double x, double found) {
        (void)x;
        return found;
    }
    virtual double GetHarmonicValue(ICCursor* marker) {
        (void)marker;
        return 0.0;
    }
    virtual double GetHarmonicsTotal(ICCursor* marker) {
        (void)marker;
        return 0.0;
    }
    virtual double GetHigherHarmonicsTotal(ICCursor* marker) {
        (void)marker;
        return 0.0;
    }
    virtual double GetNonHarmonicResidue(ICCursor* marker) {
        (void)marker;
        return 0.0;
    }
    virtual bool IsPeakAt(double x) {
        (void)x;
        return false;
    }
    // The record's data cell.
    virtual CDataCell* GetDataCell() { return nullptr; }
    // The line's record is the active record of its buffer.
    virtual bool IsActiveRecord() { return false; }
    // 1 amplitude, 2 phase, 3 coherence; 0 none.
    virtual int GetValueKind() { return 0; }
    virtual bool MakeActiveRecord() { return false; }
    // The confirmation time of the data cell (program time).
    virtual bool GetConfirmTime(double& ms) {
        (void)ms;
        return false;
    }
    // "Confirmation <date>" when the confirmation time is known, else empty.
    virtual QString GetConfirmText();
    // The caption text of the line: the tree path of the data cell with the root's name,
    // empty without a cell.
    virtual QString GetCellPathText();
    // Adds a movable label (text, offsets, flag, anchor).
    virtual bool AddLabel(const QString& text, double dx, double dy, int flag, double x, double y) {
        (void)text;
        (void)dx;
        (void)dy;
        (void)flag;
        (void)x;
        (void)y;
        return false;
    }
    virtual bool SetLabelText(CMovableLabel* label, const QString& text, int flag) {
        (void)label;
        (void)text;
        (void)flag;
        return false;
    }
    virtual bool DeleteLabel(CMovableLabel* label) {
        (void)label;
        return false;
    }
    virtual bool DeleteUserLabels() { return false; }
    // Writes the user labels of the record to the database; the labels call it when a drag ends.
    int SaveLabels() override { return 1; }
};

// The spectrum lines.
class IProviderSpecLine : public IProviderLine {
public:
    virtual double GetSpacingHz() { return 1.0; }
    // The reference value of the value unit for decibels.
    virtual bool GetDbReference(double& reference) {
        (void)reference;
        return false;
    }
    // The value unit with the detection type.
    virtual QString GetValueUnitText() { return QString(); }
    // Two limit curves from the cell's reference spectrum, one value a line; step and first
    // are the line step and the first line's position in the x display unit.
    virtual bool GetReferenceLimits(std::vector<float>& lower, std::vector<float>& upper, double& step,
                                    double& first) {
        (void)lower;
        (void)upper;
        (void)step;
        (void)first;
        return false;
    }
    virtual bool GetReferenceMaximum(float& maximum) {
        (void)maximum;
        return false;
    }
    // The bands of the cell shown on the line. A band is known by its identifier (a GUID
    // text); unit is the x display mode of the edges (1 Hz .. 6 ms), detection 1 RMS in the
    // band, 7 maximum in the band.
    virtual bool UpdateBandFromOverlay(CMovableBand* band) {
        (void)band;
        return false;
    }
    virtual bool AddBand(const QString& name, double from, double to, int unit, int detection) {
        (void)name;
        (void)from;
        (void)to;
        (void)unit;
        (void)detection;
        return false;
    }
    virtual bool SetBand(const QString& id, const QString& name, double from, double to, int unit,
                         int detection) {
        (void)id;
        (void)name;
        (void)from;
        (void)to;
        (void)unit;
        (void)detection;
        return false;
    }
    virtual bool GetBand(const QString& id, QString& name, double& from, double& to, int& unit,
                         int& detection) {
        (void)id;
        (void)name;
        (void)from;
        (void)to;
        (void)unit;
        (void)detection;
        return false;
    }
    // Appends the pack to the cell's limit packs; the cell's list takes it over.
    virtual bool AddLimitPack(LimitsPack* pack) {
        (void)pack;
        return false;
    }
    virtual bool DeleteBand(const QString& id) {
        (void)id;
        return false;
    }
    virtual bool GetBandNames(std::vector<QString>& names) {
        (void)names;
        return false;
    }
    // The label list is rebuilt before its next use.
    virtual void MarkLabelsDirty() {}
    // The record's speed in the unit; DBL_MAX when unknown.
    virtual double GetSpeedInUnit(const k220::PhysicalUnit& unit) {
        (void)unit;
        return DBL_MAX;
    }
    virtual bool RebuildLabels(int code) {
        (void)code;
        return false;
    }
    // The label list, rebuilt first when dirty.
    virtual std::vector<CMovableLabel*>* GetLabelList() { return nullptr; }
    // The title of the active machine label.
    virtual QString GetActiveLabelId() { return QString(); }
    // The marker position as an order of the speed.
    virtual bool GetOrderAtMarker(ICCursor* marker, double& order) {
        (void)marker;
        (void)order;
        return false;
    }
    // The marker position and width from the x axis unit into the record's x unit (Hz).
    virtual bool MarkerToFrequency(ICCursor* marker, double& hz) {
        (void)marker;
        (void)hz;
        return false;
    }
    virtual bool WidthToFrequency(ICCursor* marker, double& hz) {
        (void)marker;
        (void)hz;
        return false;
    }
    // The noise bandwidth factor of the record's FFT window.
    virtual double GetWindowNoiseBandwidth() { return 1.0; }
    // Harmonic families; the sets are the caller's, copied in and out. A frequency source is a
    // cursor: its position in the x display unit.
    virtual std::vector<std::unique_ptr<IMovable>>* GetFamilyOverlays() { return nullptr; }
    virtual void InvalidateFamilies() {}
    virtual Family::CHarmFamilies* GetHarmonicFamilies() { return nullptr; }
    virtual bool SetHarmonicFamilies(Family::CHarmFamilies* families) {
        (void)families;
        return false;
    }
    virtual bool AddHarmonicFamily(const QString& name, int colour, ICCursor* source,
                                   Family::CHarmFamilies* families) {
        (void)name;
        (void)colour;
        (void)source;
        (void)families;
        return false;
    }
    // A Family::eFamilyErrorVal.
    virtual int TestHarmonicFamilyAt(ICCursor* source) {
        (void)source;
        return 0;
    }
    virtual bool DetectFamiliesWithMachine() { return false; }
    virtual bool DetectFamilies() { return false; }
    virtual bool GetFamilyThreshold(double& threshold) {
        (void)threshold;
        return false;
    }
    virtual void SetFamilyThreshold(double threshold) { (void)threshold; }
    // The DC lines of an envelope spectrum are hidden.
    virtual bool HidesDemodDc() { return false; }
    // Changes of the stored record data.
    // Bit 0 of the flags byte of the stored lines: set on the listed lines, cleared on the rest.
    virtual bool MarkLines(const std::vector<int32_t>& lines) {
        (void)lines;
        return false;
    }
    virtual bool ClearLineMarks() { return false; }
    // A peak of the shape at each listed line.
    virtual bool AddSyntheticPeaks(const std::vector<int32_t>& lines, const PeakEditParams& shape) {
        (void)lines;
        (void)shape;
        return false;
    }
    // The peak at each listed line times its factor.
    virtual bool ScalePeaks(const std::vector<int32_t>& lines, const std::vector<double>& factors) {
        (void)lines;
        (void)factors;
        return false;
    }
    // The stored lines become the values (flags 0) at the line step in Hz.
    virtual bool ReplaceLines(const std::vector<float>& values, double step) {
        (void)values;
        (void)step;
        return false;
    }
    // The buffer shows more than one data cell.
    virtual bool IsMultiCell() { return false; }
    // Derived lines.
    // New stored items with the record's info; the output must be empty on entry.
    virtual bool GetSmoothedLines(std::vector<DynSample>& items, DynRecordHeader& info, int halfWidth) {
        (void)items;
        (void)info;
        (void)halfWidth;
        return false;
    }
    virtual bool GetHarmonicsScaledLines(std::vector<DynSample>& items, DynRecordHeader& info,
                                         ICCursor* source, float gain) {
        (void)items;
        (void)info;
        (void)source;
        (void)gain;
        return false;
    }
};

// The time lines (of a time record, of an orbit record).
class IProviderTimeLine : public IProviderLine {
public:
    // The DC offset of the record in the display unit.
    virtual bool GetOffsetValue(double& offset) {
        (void)offset;
        return false;
    }
    // The samples for analysis, cut to the cursor band when the cursor asks for it.
    virtual bool GetAnalysisSamples(std::vector<float>& samples, double& spacingMs) {
        (void)samples;
        (void)spacingMs;
        return false;
    }
    // The indexes of the keyphasor samples.
    virtual bool GetKeyphasorMarks(std::vector<int32_t>& marks) {
        (void)marks;
        return false;
    }
    virtual double GetSpeedInUnit(const k220::PhysicalUnit& unit) {
        (void)unit;
        return DBL_MAX;
    }
    virtual int GetSampleCount() { return 0; }
    // Rebuilds the label list from the labels stored with the record.
    virtual bool RebuildLabels() { return false; }
    virtual std::vector<CMovableLabel*>* GetLabelList() { return nullptr; }
    // The list holds a user label (kind 1).
    virtual bool HasUserLabels() { return false; }
    // The spectrum computed from this line.
    virtual bool GetSpectrumProvider(IProviderSpecLine*& provider) {
        provider = nullptr;
        return false;
    }
};

// The order lines (of order-analysis and filtered-orbit records).
class IProviderOrdALine : public IProviderLine {
public:
    // The order-axis kind of the line's cell: 0 for order-analysis cells, the filtered-orbit
    // cell's setting otherwise; 1 and 3 ask the painters for a half-order note.
    virtual int GetLineKind() { return 0; }
    // A copy of the block: four floats a point (order, value and two more).
    virtual bool GetData(std::vector<float>& points, size_t& count) {
        (void)points;
        count = 0;
        return false;
    }
    virtual bool FindNearestValue(double x, double* nearestX, double* value, int* index) {
        (void)x;
        (void)nearestX;
        (void)value;
        (void)index;
        return false;
    }
    virtual double GetRecordTime() { return 0.0; }
    // The order-set code of the line's cell (an order-analysis or filtered-orbit cell); 0
    // for any other cell.
    virtual int GetOrderSetCode();
    virtual bool CommitLabels() { return false; }
    virtual double GetPrevX(double x) {
        (void)x;
        return 0.0;
    }
    virtual double GetNextX(double x) {
        (void)x;
        return 0.0;
    }
    virtual bool IsMultiCell() { return false; }
};

// The flag bytes of a spectrum, one a line.
class IProviderFlag : public IDataProvider {
public:
    virtual bool GetFlags(std::vector<uint8_t>& flags) {
        (void)flags;
        return false;
    }
};
