#pragma once

#include "core/k220/PhysicalUnit.h"

#include <QSize>

#include <cstdint>
#include <vector>

class CMovableLabel;
class CScale;
class ILabelOwner;
class ITransform;
class Label;
class Labels;
class OrbitProbeTransform;

namespace platform::ui {
struct RECT;
}

// Labels between their stored form (a cell's `Label` records, positions in the units they were
// saved in) and the movable overlays of a graph (positions in the units the graph shows).
//
// Overlay to stored label: each takes the overlay, the label to fill, the item and record id
// and the units or axis codes "from" (what the graph shows) and "to" (what is stored). Guid,
// graph type, type, text and display part are copied, "isBranch" is 0. False only when the
// overlay or the label is missing.
//
// Stored labels to overlays: each walks the list (a copy of each element taken under the
// list's lock), keeps the labels of the wanted graph kind (a graph type below 1 belongs to
// every kind), converts copies of their positions into the shown units and appends a new
// overlay bound to the owner for each label whose conversions all succeed. The stored labels
// are left as they are. False when the list or the output is missing.

// X and Y each between their units; "_unitX" the X target, "value" -1.
bool LabelFromOverlayXY(const CMovableLabel* overlay, Label* label, int32_t itemId, int32_t recordId,
                        const k220::PhysicalUnit& yFrom, const k220::PhysicalUnit& yTo,
                        const k220::PhysicalUnit& xFrom, const k220::PhysicalUnit& xTo);
// Y between the units, X kept (the X axis of a line is not in its value unit).
bool LabelFromOverlaySameUnit(const CMovableLabel* overlay, Label* label, int32_t itemId, int32_t recordId,
                              const k220::PhysicalUnit& from, const k220::PhysicalUnit& to);
// All four positions between the units (both axes of an orbit carry the value unit), then the
// anchor from the screen plane into probe axes. False also without the record.
bool LabelFromOverlayPolar(const CMovableLabel* overlay, Label* label, int32_t itemId, int32_t recordId,
                           const k220::PhysicalUnit& from, const k220::PhysicalUnit& to,
                           OrbitProbeTransform* record);
// X from the shown frequency code to the stored one with the running speed (Hz); on a dB Y
// axis (type 3) Y goes back to linear with the shown unit's reference first.
bool LabelFromOverlaySpectrum(const CMovableLabel* overlay, Label* label, int32_t itemId, int32_t recordId,
                              const k220::PhysicalUnit& yFrom, const k220::PhysicalUnit& yTo, int32_t xFrom,
                              int32_t xTo, double speed, int32_t yAxisType);
// Y converted, X kept, "axeXUnit" b, "value" -1; does nothing and gives false unless the X
// codes are equal.
bool LabelFromOverlaySameXCode(const CMovableLabel* overlay, Label* label, int32_t itemId, int32_t recordId,
                               const k220::PhysicalUnit& yFrom, const k220::PhysicalUnit& yTo, int32_t xCodeA,
                               int32_t xCodeB);
// X between the time-axis codes, Y between the units.
bool LabelFromOverlayTime(const CMovableLabel* overlay, Label* label, int32_t itemId, int32_t recordId,
                          const k220::PhysicalUnit& yFrom, const k220::PhysicalUnit& yTo, int32_t xFrom,
                          int32_t xTo);

// Every key of the label, "_unitX" included. False when either is missing.
bool CopyLabelProperties(const Label* source, Label* destination);

// CMovableLabelNStat: X from "_unitX", Y from "unitY".
bool CreateNStatLabels(const Labels* labels, std::vector<CMovableLabel*>* out, ILabelOwner* owner,
                       const k220::PhysicalUnit& xUnit, const k220::PhysicalUnit& yUnit, int32_t kind);
// CMovableLabelNStat: X kept, Y from "unitY".
bool CreateNStatLabelsYOnly(const Labels* labels, std::vector<CMovableLabel*>* out, ILabelOwner* owner,
                            const k220::PhysicalUnit& yUnit, int32_t kind);
// CMovableLabelDyn of a line: X kept, Y from "unitY".
bool CreateDynLabels(const Labels* labels, std::vector<CMovableLabel*>* out, ILabelOwner* owner,
                     const k220::PhysicalUnit& yUnit, int32_t kind);
// CMovableLabelPolar: the anchor from probe axes to the screen plane (with a record), then all
// four positions from "unitY".
bool CreatePolarLabels(const Labels* labels, std::vector<CMovableLabel*>* out, ILabelOwner* owner,
                       const k220::PhysicalUnit& unit, int32_t kind, OrbitProbeTransform* record);
// CMovableLabelDyn of a spectrum line: X from "axeXUnit" to the shown code with the running
// speed (Hz), Y from "unitY"; on a dB Y axis (type 3) Y becomes 20 log10(Y / reference of the
// shown unit), and a label whose level cannot be taken is left out.
bool CreateSpectrumLabels(const Labels* labels, std::vector<CMovableLabel*>* out, ILabelOwner* owner,
                          int32_t xCode, const k220::PhysicalUnit& yUnit, double speed, int32_t kind,
                          int32_t yAxisType);
// CMovableLabelDyn of a time line: X from "axeXUnit" to the shown time code, Y from "unitY".
bool CreateTimeLabels(const Labels* labels, std::vector<CMovableLabel*>* out, ILabelOwner* owner,
                      int32_t xCode, const k220::PhysicalUnit& yUnit, int32_t kind);
// CMovableLabelStat of a trend: only labels of exactly the kind whose "axeXUnit" is the shown
// X code; Y from "unitY", a failed conversion keeping the stored value.
bool CreateStatTrendLabels(const Labels* labels, std::vector<CMovableLabel*>* out, ILabelOwner* owner,
                           int32_t xCode, const k220::PhysicalUnit& yUnit, int32_t kind);

// Lays the floating labels out in rows above the plot: grouped by guid (groups ordered by the
// anchor X of their first label, each sorted by anchor X), rows filled left to right from the
// plot's left + spacing x, a new row on another type or group or when the plot's right edge is
// reached, the rows rotated by the count and stacked from the plot's top + spacing y, each
// next row at the lowest bottom of the one before + spacing x. Every label gets display part
// 2, but those of the last row whose anchor lies in the X scale get 1. The list is rebuilt in
// group order. False when an argument is missing.
bool ArrangeFloatingLabels(std::vector<CMovableLabel*>* labels, const ITransform* x, const ITransform* y,
                           const platform::ui::RECT* plot, QSize spacing, const CScale* xScale, int rotation);

// Names other parts of the program use.
inline bool CreateLabelsFromXml(const Labels* labels, std::vector<CMovableLabel*>* out, ILabelOwner* owner,
                                int32_t xCode, const k220::PhysicalUnit& yUnit, double speed, int32_t kind,
                                int32_t yAxisType) {
    return CreateSpectrumLabels(labels, out, owner, xCode, yUnit, speed, kind, yAxisType);
}
inline bool CreateMovableLabels(const Labels* labels, std::vector<CMovableLabel*>* out, ILabelOwner* owner,
                                int32_t xCode, const k220::PhysicalUnit& yUnit, double speed, int32_t kind,
                                int32_t yAxisType) {
    return CreateSpectrumLabels(labels, out, owner, xCode, yUnit, speed, kind, yAxisType);
}
inline bool FillLabelXml(const CMovableLabel* overlay, Label* label, int32_t itemId, int32_t recordId,
                         const k220::PhysicalUnit& yFrom, const k220::PhysicalUnit& yTo, int32_t xFrom,
                         int32_t xTo, double speed, int32_t yAxisType) {
    return LabelFromOverlaySpectrum(overlay, label, itemId, recordId, yFrom, yTo, xFrom, xTo, speed,
                                    yAxisType);
}
inline bool StoreMovableLabel(const CMovableLabel* overlay, Label* label, int32_t itemId, int32_t recordId,
                              const k220::PhysicalUnit& yFrom, const k220::PhysicalUnit& yTo, int32_t xFrom,
                              int32_t xTo, double speed, int32_t yAxisType) {
    return LabelFromOverlaySpectrum(overlay, label, itemId, recordId, yFrom, yTo, xFrom, xTo, speed,
                                    yAxisType);
}
inline bool CreateTimeLabelsFromXml(const Labels* labels, std::vector<CMovableLabel*>* out,
                                    ILabelOwner* owner, int32_t xCode, const k220::PhysicalUnit& yUnit,
                                    int32_t kind) {
    return CreateTimeLabels(labels, out, owner, xCode, yUnit, kind);
}
inline bool FillTimeLabelXml(const CMovableLabel* overlay, Label* label, int32_t itemId, int32_t recordId,
                             const k220::PhysicalUnit& yFrom, const k220::PhysicalUnit& yTo, int32_t xFrom,
                             int32_t xTo) {
    return LabelFromOverlayTime(overlay, label, itemId, recordId, yFrom, yTo, xFrom, xTo);
}
inline bool FillPolarLabel(const CMovableLabel* overlay, Label* label, int32_t itemId, int32_t recordId,
                           const k220::PhysicalUnit& from, const k220::PhysicalUnit& to,
                           OrbitProbeTransform* record) {
    return LabelFromOverlayPolar(overlay, label, itemId, recordId, from, to, record);
}
inline bool CreateTimeLineLabels(const Labels* labels, std::vector<CMovableLabel*>* out, ILabelOwner* owner,
                                 const k220::PhysicalUnit& yUnit, int32_t kind) {
    return CreateDynLabels(labels, out, owner, yUnit, kind);
}
inline bool BuildLabelsFromStored(const Labels* labels, std::vector<CMovableLabel*>* out, ILabelOwner* owner,
                                  const k220::PhysicalUnit& yUnit, int32_t kind) {
    return CreateDynLabels(labels, out, owner, yUnit, kind);
}
inline bool FillTimeLineLabel(const CMovableLabel* overlay, Label* label, int32_t itemId, int32_t recordId,
                              const k220::PhysicalUnit& from, const k220::PhysicalUnit& to) {
    return LabelFromOverlaySameUnit(overlay, label, itemId, recordId, from, to);
}
inline bool FillStoredLabel(const CMovableLabel* overlay, Label* label, int32_t itemId, int32_t recordId,
                            const k220::PhysicalUnit& from, const k220::PhysicalUnit& to) {
    return LabelFromOverlaySameUnit(overlay, label, itemId, recordId, from, to);
}
inline bool CreateNStatXYLabels(const Labels* labels, std::vector<CMovableLabel*>* out, ILabelOwner* owner,
                                const k220::PhysicalUnit& xUnit, const k220::PhysicalUnit& yUnit,
                                int32_t kind) {
    return CreateNStatLabels(labels, out, owner, xUnit, yUnit, kind);
}
// With one unit: the Y positions alone.
inline bool CreateNStatLabels(const Labels* labels, std::vector<CMovableLabel*>* out, ILabelOwner* owner,
                              const k220::PhysicalUnit& yUnit, int32_t kind) {
    return CreateNStatLabelsYOnly(labels, out, owner, yUnit, kind);
}
inline bool FillStatLabel(const CMovableLabel* overlay, Label* label, int32_t itemId, int32_t recordId,
                          const k220::PhysicalUnit& yFrom, const k220::PhysicalUnit& yTo, int32_t xCodeA,
                          int32_t xCodeB) {
    return LabelFromOverlaySameXCode(overlay, label, itemId, recordId, yFrom, yTo, xCodeA, xCodeB);
}
inline bool FillStatXYLabel(const CMovableLabel* overlay, Label* label, int32_t itemId, int32_t recordId,
                            const k220::PhysicalUnit& yFrom, const k220::PhysicalUnit& yTo,
                            const k220::PhysicalUnit& xFrom, const k220::PhysicalUnit& xTo) {
    return LabelFromOverlayXY(overlay, label, itemId, recordId, yFrom, yTo, xFrom, xTo);
}
inline bool CreateStatLabels(const Labels* labels, std::vector<CMovableLabel*>* out, ILabelOwner* owner,
                             int32_t xCode, const k220::PhysicalUnit& yUnit, int32_t kind) {
    return CreateStatTrendLabels(labels, out, owner, xCode, yUnit, kind);
}
inline bool LayoutMovableLabels(std::vector<CMovableLabel*>* labels, const ITransform* x, const ITransform* y,
                                const platform::ui::RECT* plot, QSize spacing, const CScale* xScale,
                                int rotation) {
    return ArrangeFloatingLabels(labels, x, y, plot, spacing, xScale, rotation);
}
