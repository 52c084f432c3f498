// The reference spectrum of a spectrum cell as the amplitude lines store it and draw it.
#include "core/NumericUtils.h"
#include "graphs/data/BufferSpec.h"
#include "graphs/data/SpecAmplitude.h"
#include "graphs/data/SpecRecords.h"
#include "graphs/data/SpectrumConversions.h"
#include "model/cells/PackedSamples.h"
#include "model/cells/RefSpec.h"

#include <QMutexLocker>

#include <algorithm>
#include <cfloat>
#include <memory>

namespace {

// The axis type for which GetReferenceLimits and GetReferenceMaximum give no reference.
constexpr int kDecibelAxis = 3;

// Copies the lines under their lock, so that later conversions change the copy and not the cached
// reference. A null entry becomes 0 instead of being left out, since a line's index fixes its
// frequency.
std::vector<float> ReferenceLines(const RefSpec& reference) {
    std::vector<float> lines;
    QMutexLocker lock(&reference.lines.GetLock());
    lines.reserve(size_t(reference.lines.GetCount()));
    for (int i = 0; i < reference.lines.GetCount(); ++i)
        lines.push_back(reference.lines[i] ? reference.lines[i]->fVal : 0.f);
    return lines;
}

} // namespace

bool CProviderAmplitude::StoreAsReference(double toleranceHz, double upperPercent) {
    CDataCellSpecType* cell = Record ? Record->GetSpecCell() : nullptr;
    if (!cell)
        return false;
    // A reference already in the cell is the starting point, so fields not set below, such as
    // TolVer_Minus, keep their values.
    std::unique_ptr<RefSpec> reference;
    if (!cell->LoadRefSpec(reference) || !reference)
        reference = std::make_unique<RefSpec>();
    DynRecordHeader header;
    std::vector<DynSample> samples;
    // The samples are read before anything is changed or saved, so a failure here leaves the
    // cell's reference as it was.
    if (!cell->LoadDynRecord(Record->GetId(), header, samples))
        return false;
    reference->Defined = 1;
    reference->lines.RemoveAll();
    reference->StepHz = Record->GetDataStep();
    reference->FirstLineHz = Record->GetZoom();
    reference->Time = Record->GetHeader().Header.Time;
    reference->SpeedHz = Record->GetSpeed();
    reference->Tol_Hor_Hz = toleranceHz;
    reference->TolVer_Plus = upperPercent;
    // The values go in as stored, in the cell's own unit; GetReferenceLimits converts its copy
    // when the curves are built.
    for (const DynSample& s : samples)
        reference->lines.Add(new SDS_FLOAT(s.value));
    const bool saved = cell->SaveRefXml(*reference);
    // Dropped whether or not the save succeeded, so the next reader gets what the cell holds.
    if (CSpecRecVector* vector = Record->GetVector())
        vector->DropCachedReference();
    return saved;
}

bool CProviderAmplitude::GetReferenceTolerances(double& toleranceHz, double& upperPercent) {
    CDataCellSpecType* cell = Record ? Record->GetSpecCell() : nullptr;
    // Loaded from the cell and not from the vector's cache; the outputs are written only on
    // success.
    std::unique_ptr<RefSpec> reference;
    if (!cell || !cell->LoadRefSpec(reference) || !reference)
        return false;
    toleranceHz = reference->Tol_Hor_Hz;
    upperPercent = reference->TolVer_Plus;
    return true;
}

bool CProviderAmplitude::GetReferenceLimits(std::vector<float>& lower, std::vector<float>& upper,
                                            double& step, double& first) {
    // Both curves must come in empty, and this return leaves step and first untouched. A later
    // failure leaves them at 1 and 0.
    if (!lower.empty() || !upper.empty())
        return false;
    step = 1.0;
    first = 0.0;
    CBuffer_Spec* buffer = GetBuffer();
    CSpecRecVector* vector = Record ? Record->GetVector() : nullptr;
    if (!buffer || !vector || GetCurrentYAxisType() == kDecibelAxis)
        return false;
    RefSpec* reference = nullptr;
    k220::PhysicalUnit cellUnit;
    if (!vector->GetCachedReference(reference, cellUnit))
        return false;
    // A reference that exists but is marked undefined counts as success without curves, so callers
    // must expect empty vectors.
    if (reference->Defined == 0)
        return true;
    std::vector<float> values = ReferenceLines(*reference);
    double toX = 0.0;
    // The factor is taken with the speed stored in the reference, not with that of the current
    // record. With a factor of 60, a step of 0.5 Hz becomes 30 on the axis.
    if (!SpecXUnitFactor(buffer->GetXUnitCode(), reference->SpeedHz, toX))
        return false;
    step = reference->StepHz * toX;
    first = reference->FirstLineHz * toX;
    const double tolerance = reference->Tol_Hor_Hz * toX;
    const int32_t count = int32_t(values.size());
    // The integration by frequency needs the lines' frequencies in Hz, whatever the x axis shows.
    ConvertReferenceLines(values.data(), count, reference->FirstLineHz, reference->StepHz, cellUnit,
                          buffer->GetRecordValueUnit());
    ApplyDetectionFactor(values.data(), count, GetCurrentDetection());
    BuildToleranceCurves(values.data(), count, step, first, reference->TolVer_Minus, reference->TolVer_Plus,
                         tolerance, lower, upper);
    return true;
}

bool CProviderAmplitude::GetReferenceMaximum(float& maximum) {
    CBuffer_Spec* buffer = GetBuffer();
    CSpecRecVector* vector = Record ? Record->GetVector() : nullptr;
    if (!buffer || !vector || GetCurrentYAxisType() == kDecibelAxis)
        return false;
    RefSpec* reference = nullptr;
    k220::PhysicalUnit cellUnit;
    if (!vector->GetCachedReference(reference, cellUnit) || reference->Defined == 0)
        return false;
    const k220::PhysicalUnit shown = buffer->GetRecordValueUnit();
    // A single factor and offset carry the maximum over, which holds only between compatible
    // units; the conversion by line frequency that GetReferenceLimits uses has no place for a lone
    // value.
    if (!k220::AreUnitsCompatible(&cellUnit, &shown, false, false))
        return false;
    const std::vector<float> values = ReferenceLines(*reference);
    if (values.empty())
        return false;
    // Starts at the lowest double, so lines that are all negative still give a maximum. A highest
    // line of 4 with TolVer_Plus at 150 gives 6.
    double m = -DBL_MAX;
    for (float v : values)
        m = std::max(m, double(v) * reference->TolVer_Plus / 100.0);
    if (!ApplyDetectionFactor(m, GetCurrentDetection()))
        return false;
    double factor = 1.0;
    double offset = 0.0;
    if (!k220::GetUnitConversion(cellUnit, shown, factor, offset))
        return false;
    // Written only at this point, so a false return leaves the caller's value alone.
    maximum = DoubleToFloatSafe(m * factor + offset);
    return true;
}
