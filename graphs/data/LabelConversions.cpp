/*
 * Carries labels between their stored form and the overlays shown on a graph, and lays floating
 * labels out in rows. Each writer takes an overlay's four positions, converts them from shown to
 * stored units and notes those units in the label. The creators go the other way through
 * CreateOverlays, each supplying an overlay class, a filter and a converter that reads the source
 * units from the stored label. A writer and the creator that reads its labels must agree on the
 * unit fields and undo each other's steps in reverse order.
 */
#include "graphs/data/LabelConversions.h"

#include "controls/AxisTransform.h"
#include "controls/Scale.h"
#include "core/PhysicalUnitUtils.h"
#include "graphs/common/OrbitProbeTransform.h"
#include "graphs/overlays/MovableLabel.h"
#include "model/cells/Labels.h"
#include "model/cells/UnitConversion.h"

#include <QMutexLocker>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

using k220::PhysicalUnit;
using platform::ui::RECT;

namespace {

// The yAxisType whose Y positions are levels in dB; with any other value the level step is
// skipped.
constexpr int32_t kDecibelAxis = 3;

// The four positions of a label or an overlay, converted as one.
struct LabelPositions {
    double textX = 0;
    double textY = 0;
    double linkX = 0;
    double linkY = 0;

    // The link position is tried only after the text position converted, and one failure makes the
    // whole axis fail. The creators use that result to decide whether a label is shown.
    bool ConvertX(const std::function<bool(double&)>& convert) { return convert(textX) && convert(linkX); }
    bool ConvertY(const std::function<bool(double&)>& convert) { return convert(textY) && convert(linkY); }
};

// The returned function refers to both units instead of copying them, so it must be called while
// they still exist. The callers here pass it straight into ConvertX or ConvertY.
std::function<bool(double&)> UnitConversion(const PhysicalUnit& from, const PhysicalUnit& to) {
    return [&from, &to](double& v) { return ConvertUnitValue(v, from, to); };
}

// What every writer copies; the positions are the caller's.
void FillLabelFromOverlay(const CMovableLabel& overlay, Label& label, int32_t itemId, int32_t recordId,
                          const LabelPositions& positions) {
    label.guid = overlay.m_Identity;
    label.graphType = overlay.m_GraphType;
    label.type = overlay.m_LabelType;
    label.text = overlay.m_Text;
    label.displayPart = overlay.m_DisplayPart;
    label.isBranch = 0;
    label.itemId = itemId;
    label.recordId = recordId;
    label.text_posX = positions.textX;
    label.text_posY = positions.textY;
    label.link_posX = positions.linkX;
    label.link_posY = positions.linkY;
}

LabelPositions PositionsOf(const CMovableLabel& overlay) {
    return {overlay.m_TextX, overlay.m_TextY, overlay.m_LinkX, overlay.m_LinkY};
}

LabelPositions PositionsOf(const Label& label) {
    return {label.text_posX, label.text_posY, label.link_posX, label.link_posY};
}

// Y from the shown unit to the stored one, on a dB axis from the level first.
bool StoreYValue(double& value, const PhysicalUnit& from, const PhysicalUnit& to, int32_t yAxisType) {
    if (yAxisType == kDecibelAxis)
        DecibelToLinear(&value, k220::GetUnitReferenceValue(from));
    return ConvertUnitValue(value, from, to);
}

// Y from the stored unit to the shown one, on a dB axis as a level; no level of a zero or
// negative quotient (nor with a zero reference).
bool ShowYValue(double& value, const PhysicalUnit& from, const PhysicalUnit& to, int32_t yAxisType) {
    if (!ConvertUnitValue(value, from, to))
        return false;
    if (yAxisType != kDecibelAxis)
        return true;
    // Taken from the shown unit, which the value is in by now. A converted value of 10 with a
    // reference of 0.001 gives a quotient of 10000 and a level of 80 dB.
    const double reference = k220::GetUnitReferenceValue(to);
    if (reference == 0)
        return false;
    const double quotient = value / reference;
    // Written as a negated comparison so that a quotient that is not a number is refused too,
    // before the logarithm.
    if (!(quotient > 0))
        return false;
    value = 20.0 * std::log10(quotient);
    return true;
}

// The overlay classes the creators make.
template <class Overlay> CMovableLabel* MakeOverlay(ILabelOwner* owner) {
    return new Overlay(owner);
}

using OverlayFactory = CMovableLabel* (*)(ILabelOwner*);
// Whether to take a stored label; its shown positions, false when they cannot be converted.
using LabelFilter = std::function<bool(const Label&)>;
using LabelConverter = std::function<bool(const Label&, LabelPositions&)>;

// A label with a graphType below 1 is tied to no kind and passes for every one: for kind 3 the
// types 0 and 3 are taken and 2 is left out.
bool TakesKind(const Label& label, int32_t kind) {
    return label.graphType < 1 || label.graphType == kind;
}

// The walk every creator shares: one element at a time copied out under the list's lock, so
// that a writer elsewhere never sees a half-read label and the lock is not held while the
// overlay measures its text.
bool CreateOverlays(const Labels* labels, std::vector<CMovableLabel*>* out, ILabelOwner* owner,
                    OverlayFactory make, const LabelFilter& take, const LabelConverter& convert) {
    if (!labels || !out)
        return false;
    const XML_ItemVect<Label>& list = labels->vLabels;
    for (int i = 0;; ++i) {
        Label copy;
        {
            QMutexLocker lock(&list.GetLock());
            // The count is read again on each pass because the list may change while the lock is
            // released between two labels. Leaving the block by break or continue also releases
            // the lock.
            if (i >= list.GetCount())
                break;
            const Label* stored = list.GetAt(i);
            if (!stored)
                continue;
            CopyLabelProperties(stored, &copy);
        }
        if (!take(copy))
            continue;
        // The positions are converted apart from the copy, which keeps its stored values and units
        // for the converter to read.
        LabelPositions positions = PositionsOf(copy);
        if (!convert(copy, positions))
            continue;
        // Made only after filter and conversion succeeded, so a skipped label leaves no overlay
        // behind that would have to be deleted.
        CMovableLabel* overlay = make(owner);
        overlay->Setup(copy.guid, copy.text, positions.textX, positions.textY, positions.linkX,
                       positions.linkY, copy.displayPart, copy.type, copy.graphType);
        out->push_back(overlay);
    }
    return true;
}

} // namespace

// ---- Overlay to stored label ----

bool LabelFromOverlayXY(const CMovableLabel* overlay, Label* label, int32_t itemId, int32_t recordId,
                        const PhysicalUnit& yFrom, const PhysicalUnit& yTo, const PhysicalUnit& xFrom,
                        const PhysicalUnit& xTo) {
    if (!overlay || !label)
        return false;
    LabelPositions p = PositionsOf(*overlay);
    p.ConvertX(UnitConversion(xFrom, xTo));
    p.ConvertY(UnitConversion(yFrom, yTo));
    FillLabelFromOverlay(*overlay, *label, itemId, recordId, p);
    label->axeXUnit = 0;
    label->_unitX = xTo;
    label->unitY = yTo;
    label->value = -1;
    return true;
}

// Only Y is converted: X is stored as shown and _unitX is not written. A creator that leaves X
// alone, such as CreateNStatLabelsYOnly or CreateDynLabels, matches this form.
bool LabelFromOverlaySameUnit(const CMovableLabel* overlay, Label* label, int32_t itemId, int32_t recordId,
                              const PhysicalUnit& from, const PhysicalUnit& to) {
    if (!overlay || !label)
        return false;
    LabelPositions p = PositionsOf(*overlay);
    p.ConvertY(UnitConversion(from, to));
    FillLabelFromOverlay(*overlay, *label, itemId, recordId, p);
    label->axeXUnit = 0;
    label->unitY = to;
    label->value = 0;
    return true;
}

// Both axes share one unit, which is why unitY alone is stored. Only the link point goes through
// the probe transform; the text position stays in X and Y. The unit is converted first and the
// transform comes second, so CreatePolarLabels must transform first and convert afterwards.
bool LabelFromOverlayPolar(const CMovableLabel* overlay, Label* label, int32_t itemId, int32_t recordId,
                           const PhysicalUnit& from, const PhysicalUnit& to, OrbitProbeTransform* record) {
    if (!overlay || !label || !record)
        return false;
    LabelPositions p = PositionsOf(*overlay);
    p.ConvertX(UnitConversion(from, to));
    p.ConvertY(UnitConversion(from, to));
    // The results start out as the untransformed point, so the link position stays defined if the
    // transform writes nothing.
    double a = p.linkX;
    double b = p.linkY;
    record->ConvertXyToAb(p.linkX, p.linkY, a, b);
    p.linkX = a;
    p.linkY = b;
    FillLabelFromOverlay(*overlay, *label, itemId, recordId, p);
    label->axeXUnit = 0;
    label->unitY = to;
    label->value = 0;
    return true;
}

// X is described by a unit code and the speed, not by a physical unit. The target code is kept in
// axeXUnit, from which CreateSpectrumLabels converts to the code then shown, using the speed it is
// given.
bool LabelFromOverlaySpectrum(const CMovableLabel* overlay, Label* label, int32_t itemId, int32_t recordId,
                              const PhysicalUnit& yFrom, const PhysicalUnit& yTo, int32_t xFrom, int32_t xTo,
                              double speed, int32_t yAxisType) {
    if (!overlay || !label)
        return false;
    LabelPositions p = PositionsOf(*overlay);
    p.ConvertX([&](double& v) { return ConvertValueBetweenUnits(&v, xFrom, xTo, speed); });
    p.ConvertY([&](double& v) { return StoreYValue(v, yFrom, yTo, yAxisType); });
    FillLabelFromOverlay(*overlay, *label, itemId, recordId, p);
    label->axeXUnit = xTo;
    label->unitY = yTo;
    label->value = 0;
    return true;
}

// X is copied unconverted, which is right only while the shown and the stored code are the same.
// Different codes are therefore refused before the label is touched.
bool LabelFromOverlaySameXCode(const CMovableLabel* overlay, Label* label, int32_t itemId, int32_t recordId,
                               const PhysicalUnit& yFrom, const PhysicalUnit& yTo, int32_t xCodeA,
                               int32_t xCodeB) {
    if (!overlay || !label || xCodeA != xCodeB)
        return false;
    LabelPositions p = PositionsOf(*overlay);
    p.ConvertY(UnitConversion(yFrom, yTo));
    FillLabelFromOverlay(*overlay, *label, itemId, recordId, p);
    label->axeXUnit = xCodeB;
    label->unitY = yTo;
    label->value = -1;
    return true;
}

// X uses the time axis codes, which have their own conversion and need no speed; CreateTimeLabels
// reverses it from the code kept in axeXUnit.
bool LabelFromOverlayTime(const CMovableLabel* overlay, Label* label, int32_t itemId, int32_t recordId,
                          const PhysicalUnit& yFrom, const PhysicalUnit& yTo, int32_t xFrom, int32_t xTo) {
    if (!overlay || !label)
        return false;
    LabelPositions p = PositionsOf(*overlay);
    p.ConvertX([&](double& v) { return ConvertTimeAxisValue(&v, xFrom, xTo); });
    p.ConvertY(UnitConversion(yFrom, yTo));
    FillLabelFromOverlay(*overlay, *label, itemId, recordId, p);
    label->axeXUnit = xTo;
    label->unitY = yTo;
    label->value = 0;
    return true;
}

// CreateOverlays works on copies made here, so a new Label field has to be added to this list
// before its filters and converters can see it; otherwise they find the field's initial value.
bool CopyLabelProperties(const Label* source, Label* destination) {
    if (!source || !destination)
        return false;
    destination->guid = source->guid;
    destination->graphType = source->graphType;
    destination->isBranch = source->isBranch;
    destination->itemId = source->itemId;
    destination->recordId = source->recordId;
    destination->type = source->type;
    destination->displayPart = source->displayPart;
    destination->text = source->text;
    destination->text_posX = source->text_posX;
    destination->text_posY = source->text_posY;
    destination->link_posX = source->link_posX;
    destination->link_posY = source->link_posY;
    destination->axeXUnit = source->axeXUnit;
    destination->_unitX = source->_unitX;
    destination->unitY = source->unitY;
    destination->value = source->value;
    return true;
}

// ---- Stored labels to overlays ----

bool CreateNStatLabels(const Labels* labels, std::vector<CMovableLabel*>* out, ILabelOwner* owner,
                       const PhysicalUnit& xUnit, const PhysicalUnit& yUnit, int32_t kind) {
    return CreateOverlays(
        labels, out, owner, MakeOverlay<CMovableLabelNStat>,
        [kind](const Label& l) { return TakesKind(l, kind); },
        [&](const Label& l, LabelPositions& p) {
            return p.ConvertX(UnitConversion(l._unitX, xUnit)) && p.ConvertY(UnitConversion(l.unitY, yUnit));
        });
}

bool CreateNStatLabelsYOnly(const Labels* labels, std::vector<CMovableLabel*>* out, ILabelOwner* owner,
                            const PhysicalUnit& yUnit, int32_t kind) {
    return CreateOverlays(
        labels, out, owner, MakeOverlay<CMovableLabelNStat>,
        [kind](const Label& l) { return TakesKind(l, kind); },
        [&](const Label& l, LabelPositions& p) { return p.ConvertY(UnitConversion(l.unitY, yUnit)); });
}

// X is taken as stored, so the caller's X axis must use the same scale as the one the labels were
// placed on.
bool CreateDynLabels(const Labels* labels, std::vector<CMovableLabel*>* out, ILabelOwner* owner,
                     const PhysicalUnit& yUnit, int32_t kind) {
    return CreateOverlays(
        labels, out, owner, MakeOverlay<CMovableLabelDyn>,
        [kind](const Label& l) { return TakesKind(l, kind); },
        [&](const Label& l, LabelPositions& p) { return p.ConvertY(UnitConversion(l.unitY, yUnit)); });
}

bool CreatePolarLabels(const Labels* labels, std::vector<CMovableLabel*>* out, ILabelOwner* owner,
                       const PhysicalUnit& unit, int32_t kind, OrbitProbeTransform* record) {
    return CreateOverlays(
        labels, out, owner, MakeOverlay<CMovableLabelPolar>,
        [kind](const Label& l) { return TakesKind(l, kind); },
        [&](const Label& l, LabelPositions& p) {
            // Reverses the writer's steps: the link point returns to X and Y while still in the
            // stored unit, then both axes are converted. Without a record the transform is left
            // out and the link point is used as stored.
            if (record) {
                double x = p.linkX;
                double y = p.linkY;
                record->ConvertAbToXy(p.linkX, p.linkY, x, y);
                p.linkX = x;
                p.linkY = y;
            }
            return p.ConvertX(UnitConversion(l.unitY, unit)) && p.ConvertY(UnitConversion(l.unitY, unit));
        });
}

bool CreateSpectrumLabels(const Labels* labels, std::vector<CMovableLabel*>* out, ILabelOwner* owner,
                          int32_t xCode, const PhysicalUnit& yUnit, double speed, int32_t kind,
                          int32_t yAxisType) {
    return CreateOverlays(
        labels, out, owner, MakeOverlay<CMovableLabelDyn>,
        [kind](const Label& l) { return TakesKind(l, kind); },
        [&](const Label& l, LabelPositions& p) {
            // Y is converted only when X succeeded; a failure of either skips the label. On a dB
            // axis that includes a stored Y of zero or less, which has no level when the reference
            // is positive.
            return p.ConvertX([&](double& v) {
                return ConvertValueBetweenUnits(&v, l.axeXUnit, xCode, speed);
            }) && p.ConvertY([&](double& v) { return ShowYValue(v, l.unitY, yUnit, yAxisType); });
        });
}

bool CreateTimeLabels(const Labels* labels, std::vector<CMovableLabel*>* out, ILabelOwner* owner,
                      int32_t xCode, const PhysicalUnit& yUnit, int32_t kind) {
    return CreateOverlays(
        labels, out, owner, MakeOverlay<CMovableLabelDyn>,
        [kind](const Label& l) { return TakesKind(l, kind); },
        [&](const Label& l, LabelPositions& p) {
            return p.ConvertX([&](double& v) { return ConvertTimeAxisValue(&v, l.axeXUnit, xCode); }) &&
                   p.ConvertY(UnitConversion(l.unitY, yUnit));
        });
}

bool CreateStatTrendLabels(const Labels* labels, std::vector<CMovableLabel*>* out, ILabelOwner* owner,
                           int32_t xCode, const PhysicalUnit& yUnit, int32_t kind) {
    return CreateOverlays(
        labels, out, owner, MakeOverlay<CMovableLabelStat>,
        [kind, xCode](const Label& l) { return l.graphType == kind && l.axeXUnit == xCode; },
        [&](const Label& l, LabelPositions& p) {
            // A failed conversion leaves the stored value, and the label stays.
            p.ConvertY(UnitConversion(l.unitY, yUnit));
            return true;
        });
}

// ---- Floating labels in rows ----

bool ArrangeFloatingLabels(std::vector<CMovableLabel*>* labels, const ITransform* x, const ITransform* y,
                           const RECT* plot, QSize spacing, const CScale* xScale, int rotation) {
    if (!labels || !x || !y || !plot || !xScale)
        return false;
    // Removed first because every later step dereferences the labels.
    std::erase(*labels, nullptr);

    // Groups by guid in their first appearance, each sorted by anchor X, ordered by the anchor
    // X of their first label.
    std::vector<std::vector<CMovableLabel*>> groups;
    for (CMovableLabel* label : *labels) {
        auto it = std::find_if(groups.begin(), groups.end(), [label](const std::vector<CMovableLabel*>& g) {
            // A group is created together with its first label and never shrinks, so front()
            // always exists.
            return g.front()->m_Identity == label->m_Identity;
        });
        if (it == groups.end())
            groups.push_back({label});
        else
            it->push_back(label);
    }
    const auto byAnchor = [](const CMovableLabel* a, const CMovableLabel* b) {
        return a->m_LinkX < b->m_LinkX;
    };
    // The labels inside the groups must be sorted before the groups are, since a group is ranked
    // by its front label, which has to be the one with the smallest anchor X by then.
    for (std::vector<CMovableLabel*>& group : groups)
        std::stable_sort(group.begin(), group.end(), byAnchor);
    std::stable_sort(groups.begin(), groups.end(),
                     [&byAnchor](const auto& a, const auto& b) { return byAnchor(a.front(), b.front()); });
    labels->clear();
    for (size_t g = 0; g < groups.size(); ++g)
        for (CMovableLabel* label : groups[g]) {
            label->m_GroupIndex = int(g);
            labels->push_back(label);
        }

    // Rows filled left to right.
    const int startX = plot->left + spacing.width();
    std::vector<std::vector<CMovableLabel*>> rows;
    int px = startX;
    for (CMovableLabel* label : *labels) {
        // The test for no rows comes first, as the others read the last row. The width test keeps
        // one spacing free on the right: with a plot from 0 to 400, a spacing of 10 and boxes 120
        // wide, labels start at 10, 140 and 270, and the third ends exactly at the limit and fits;
        // a fourth starts a new row. A box wider than the plot still gets a row, as the width is
        // not tested again.
        const bool newRow = rows.empty() || label->m_LabelType != rows.back().front()->m_LabelType ||
                            label->m_Identity != rows.back().front()->m_Identity ||
                            label->m_GroupIndex != rows.back().front()->m_GroupIndex ||
                            plot->right < px + label->m_BoxWidth + spacing.width();
        if (newRow) {
            rows.emplace_back();
            px = startX;
        }
        rows.back().push_back(label);
        // The running position is in pixels while overlays keep axis values, hence the inverse
        // transform.
        label->m_TextX = x->InverseTransform(px);
        // Every label starts with its box alone; the last step widens this for the bottom row.
        label->m_DisplayPart = CMovableLabel::kShowBox;
        px += label->m_BoxWidth + spacing.width();
    }
    // An empty list is a success, and the rotation below must not divide by a row count of 0.
    if (rows.empty())
        return true;

    // The remainder keeps the sign of the rotation, so the row count is added and the remainder
    // taken again. With 3 rows, -1 gives 2 and brings the last row to the top, while 4 gives 1.
    // This runs before the row indexes and heights are set, so both follow the rotated order.
    std::rotate(rows.begin(),
                rows.begin() + ((rotation % int(rows.size())) + int(rows.size())) % int(rows.size()),
                rows.end());

    // Rows stacked top-down; the gap between rows is the horizontal spacing.
    int py = plot->top + spacing.height();
    for (size_t r = 0; r < rows.size(); ++r) {
        int bottom = py;
        for (CMovableLabel* label : rows[r]) {
            label->m_RowIndex = int(r);
            label->m_TextY = y->InverseTransform(py);
            // The tallest box sets the height of the row: at 10, with boxes 20 and 30 high and a
            // horizontal spacing of 8, the next row starts at 48.
            bottom = std::max(bottom, py + label->m_BoxHeight);
        }
        py = bottom + spacing.width();
    }
    // Only the bottom row after the rotation gets the full display, and there only labels whose
    // anchor lies on the visible X scale; changing the rotation therefore changes which row shows
    // it.
    for (CMovableLabel* label : rows.back())
        if (xScale->Contains(label->m_LinkX))
            label->m_DisplayPart = CMovableLabel::kShowAll;
    return true;
}
