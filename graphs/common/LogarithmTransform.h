#pragma once

#include "controls/AxisTransform.h"

#include <memory>
#include <vector>

// The logarithmic axis transforms and the transform slots of the painters: a painter keeps its
// axis transform in a slot and replaces it with CreateAxisTransform whenever its range or its
// pixel span changes.

// Decimal logarithms of the source range mapped linearly onto the target range. A value not
// above 0 takes the floor value. A source range or floor value that is not above 0 leaves no
// inner transform, and everything then maps to 0 both ways.
class CLogarithmTransform : public ITransform {
public:
    CLogarithmTransform(double sourceFrom, double sourceTo, double targetFrom, double targetTo,
                        double floorValue);

    double InverseTransform(double y) const override;
    int GetType() const override { return kTransformLogarithmic; }

    const CLinearTransform* GetInner() const { return m_inner.get(); }
    double GetFloorValue() const { return m_floorValue; }

protected:
    double TransformOther(double x) const override;

private:
    std::unique_ptr<CLinearTransform> m_inner;
    double m_floorValue = 0;
};

// The same mapping under its own type code.
class CBiLogarithmTransform : public CLogarithmTransform {
public:
    using CLogarithmTransform::CLogarithmTransform;
    int GetType() const override { return kTransformBiLogarithmic; }
};

// Replaces the slot's transform by a new one of the type: 1 and 3 linear (the floor value is
// not used), 2 logarithmic, 4 bi-logarithmic. Any other type gives false and an empty slot; the
// old transform is deleted in every case.
bool CreateAxisTransform(double sourceFrom, double sourceTo, double targetFrom, double targetTo,
                         std::unique_ptr<ITransform>& slot, int type, double floorValue);
// The same for a slot that holds an owning raw pointer.
bool CreateAxisTransform(double sourceFrom, double sourceTo, double targetFrom, double targetTo,
                         ITransform** slot, int type, double floorValue);

// Deletes the slot's transform and empties the slot; nothing for an empty one.
void DeleteAxisTransform(std::unique_ptr<ITransform>& slot);
void DeleteAxisTransform(ITransform** slot);

// Deletes every transform of the list (empty entries are skipped) and empties it.
void DeleteTransformList(std::vector<std::unique_ptr<ITransform>>& list);
inline void DeleteAxisTransforms(std::vector<std::unique_ptr<ITransform>>& list) {
    DeleteTransformList(list);
}
