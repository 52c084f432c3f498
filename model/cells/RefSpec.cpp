#include "model/cells/RefSpec.h"

#include "core/NumericUtils.h"

#include <cfloat>
#include <cmath>
#include <deque>

SDS_FLOAT::SDS_FLOAT() : XML_Node(QStringLiteral("SDS_FLOAT")) {
    SDS_FLOAT::DeclareItems();
}

SDS_FLOAT::SDS_FLOAT(float value) : SDS_FLOAT() {
    fVal = value;
}

void SDS_FLOAT::DeclareItems() {
    fVal = FLT_MAX;
    AddItem(QStringLiteral("fVal"), &fVal, uint32_t(sizeof fVal), XmlFloatToText, XmlTextToFloat);
}

RefSpec::RefSpec() : XML_Node(QStringLiteral("RefSpec")) {
    RefSpec::DeclareItems();
}

void RefSpec::DeclareItems() {
    XmlAddInt(*this, "Ver", Ver, 1);
    XmlAddInt(*this, "Defined", Defined, 0);
    XmlAddDouble(*this, "Tol_Hor_Hz", Tol_Hor_Hz, 0);
    XmlAddDouble(*this, "TolVer_Minus", TolVer_Minus, 0);
    XmlAddDouble(*this, "TolVer_Plus", TolVer_Plus, 150.0);
    XmlAddDouble(*this, "SpeedHz", SpeedHz, DBL_MAX);
    XmlAddBinary(*this, "Time", Time, uint64_t(0));
    XmlAddDouble(*this, "StepHz", StepHz, 0);
    XmlAddDouble(*this, "FirstLineHz", FirstLineHz, 0);
    // The list keeps its lines when the defaults are set again.
    AddItem(QStringLiteral("lines"), &lines, 0, XmlItemVectToText, XmlItemVectFromText<SDS_FLOAT>);
}

namespace {

// out(j) is the extreme (by `better`) of in(k) for max(0, j - w) <= k < min(n, j + w), and of
// in(j): a monotonic queue of candidate indices keeps the cost at a few steps per line,
// whatever w is.
template <class Better>
std::vector<float> SlidingExtreme(const std::vector<float>& in, size_t w, Better better) {
    const size_t n = in.size();
    std::vector<float> out(n);
    std::deque<size_t> queue; // indices whose values run from best to worst
    size_t next = 0;          // the first index not yet in the queue
    for (size_t j = 0; j < n; ++j) {
        const size_t end = std::min(n, j + w);
        for (; next < end; ++next) {
            while (!queue.empty() && !better(in[queue.back()], in[next]))
                queue.pop_back();
            queue.push_back(next);
        }
        const size_t begin = j > w ? j - w : 0;
        while (!queue.empty() && queue.front() < begin)
            queue.pop_front();
        float best = in[j];
        if (!queue.empty() && better(in[queue.front()], best))
            best = in[queue.front()];
        out[j] = best;
    }
    return out;
}

} // namespace

bool RefSpec::GetToleranceBands(const k220::PhysicalUnit& cellUnit, const k220::PhysicalUnit& wanted,
                                std::vector<float>& values, std::vector<float>& lower,
                                std::vector<float>& upper, float& largest) const {
    values.clear();
    lower.clear();
    upper.clear();
    largest = 0;
    double factor = 1.0;
    double offset = 0.0;
    if (!k220::GetUnitConversion(cellUnit, wanted, factor, offset))
        return false;
    std::vector<float> low, high;
    {
        QMutexLocker lock(&lines.GetLock());
        const int n = lines.GetCount();
        values.reserve(size_t(n));
        low.reserve(size_t(n));
        high.reserve(size_t(n));
        for (int i = 0; i < n; ++i) {
            const SDS_FLOAT* line = lines.GetAt(i);
            const double value = (line ? double(line->fVal) : 0.0) * factor;
            values.push_back(DoubleToFloatSafe(value));
            low.push_back(DoubleToFloatSafe(TolVer_Minus / 100.0 * value));
            high.push_back(DoubleToFloatSafe(TolVer_Plus / 100.0 * value));
            largest = std::max({largest, values.back(), high.back()});
        }
    }
    // No widening when a line spacing exceeds the tolerance (or there is no spacing to count in).
    const double ratio = StepHz > 0 ? Tol_Hor_Hz / StepHz : 0.0;
    if (StepHz > Tol_Hor_Hz || !(ratio >= 1.0)) {
        lower = std::move(low);
        upper = std::move(high);
        return true;
    }
    const size_t w = ratio >= double(high.size()) ? high.size() : size_t(std::floor(ratio));
    lower = SlidingExtreme(low, w, [](float a, float b) { return a < b; });
    upper = SlidingExtreme(high, w, [](float a, float b) { return a > b; });
    return true;
}
