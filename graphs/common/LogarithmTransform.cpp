/*
 * Maps values to axis positions by their decimal logarithm and creates the transform that suits an
 * axis type. The logarithmic transform takes log10 of its input and leaves the rest to an inner
 * linear transform over the exponents. The factory and delete functions come for unique_ptr and
 * for raw pointer slots.
 */
#include "graphs/common/LogarithmTransform.h"

#include <cmath>

CLogarithmTransform::CLogarithmTransform(double sourceFrom, double sourceTo, double targetFrom,
                                         double targetTo, double floorValue)
    : m_floorValue(floorValue) {
    // Logarithms need positive bounds. Otherwise m_inner stays null, and both directions then
    // answer 0.
    if (floorValue > 0 && sourceFrom > 0 && sourceTo > 0)
        m_inner = std::make_unique<CLinearTransform>(std::log10(sourceFrom), std::log10(sourceTo), targetFrom,
                                                     targetTo);
}

double CLogarithmTransform::TransformOther(double x) const {
    if (!m_inner)
        return 0;
    // Zero and negative values have no logarithm and are drawn at the floor's position.
    if (x <= 0)
        x = m_floorValue;
    return m_inner->Transform(std::log10(x));
}

double CLogarithmTransform::InverseTransform(double y) const {
    if (!m_inner)
        return 0;
    // Undoes the mapping in reverse order: with 1..1000 on 0..300, position 100 gives exponent 1
    // and so the value 10.
    return std::pow(10.0, m_inner->CLinearTransform::InverseTransform(y));
}

bool CreateAxisTransform(double sourceFrom, double sourceTo, double targetFrom, double targetTo,
                         std::unique_ptr<ITransform>& slot, int type, double floorValue) {
    // The old transform goes first, so a refused type leaves the slot null.
    slot.reset();
    switch (type) {
    case 1:
    case 3:
        slot = std::make_unique<CLinearTransform>(sourceFrom, sourceTo, targetFrom, targetTo);
        return true;
    case kTransformLogarithmic:
        slot = std::make_unique<CLogarithmTransform>(sourceFrom, sourceTo, targetFrom, targetTo, floorValue);
        // True tells only that the type is known; with unusable bounds the new transform still
        // answers 0.
        return true;
    case kTransformBiLogarithmic:
        slot =
            std::make_unique<CBiLogarithmTransform>(sourceFrom, sourceTo, targetFrom, targetTo, floorValue);
        return true;
    default:
        return false;
    }
}

bool CreateAxisTransform(double sourceFrom, double sourceTo, double targetFrom, double targetTo,
                         ITransform** slot, int type, double floorValue) {
    if (!slot)
        return false;
    // Takes over the old object and deletes it, so the slot must hold null or an object created
    // with new.
    std::unique_ptr<ITransform> owned(*slot);
    *slot = nullptr;
    const bool created =
        CreateAxisTransform(sourceFrom, sourceTo, targetFrom, targetTo, owned, type, floorValue);
    *slot = owned.release();
    return created;
}

void DeleteAxisTransform(std::unique_ptr<ITransform>& slot) {
    slot.reset();
}

void DeleteAxisTransform(ITransform** slot) {
    if (!slot)
        return;
    // Deleting null does nothing, so with the slot nulled afterwards a repeated call has no
    // effect.
    delete *slot;
    *slot = nullptr;
}

void DeleteTransformList(std::vector<std::unique_ptr<ITransform>>& list) {
    list.clear();
}
