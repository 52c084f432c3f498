/*
 * Serves the flag bytes and the phase values of a spectrum record's lines, each as a copy taken
 * from a data block that can be released and loaded again. Phases are folded when the block is
 * built, so a change of range means dropping the block and reading anew. Single phase values for
 * markers and located peaks are worked out from the same copied lines, placed by the x start and
 * spacing. Clearing the flags goes another way, by rewriting the stored lines.
 */
#include "graphs/data/SpecPhaseFlag.h"

#include "core/NumericUtils.h"
#include "graphs/data/BufferSpec.h"
#include "graphs/data/Cursor.h"
#include "graphs/data/SpecAmplitude.h"
#include "graphs/data/SpecRecords.h"
#include "model/cells/CellXml.h"
#include "model/cells/PackedSamples.h"
#include "settings/UserGlobalSettings.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

// Code 3 can come only from a view; a program setting of 3 falls back to 1.
int GetCurrentPhaseType(const GraphView* view) {
    if (view && view->PhaseType >= 1 && view->PhaseType <= 3)
        return view->PhaseType;
    const int32_t setting = g_UserGlobalSettings.PhaseType;
    return setting == 1 || setting == 2 ? setting : 1;
}

float FoldPhaseForType(double degrees, int phaseType) {
    // DBL_MAX is no angle and has to skip the folding, which would turn it into an
    // ordinary-looking phase. Under code 2 a phase of 270 becomes -90, under the others it stays
    // 270.
    if (degrees >= DBL_MAX)
        return DoubleToFloatSafe(degrees);
    return DoubleToFloatSafe(phaseType == 2 ? NormalizeAngle180(degrees) : NormalizeAngle360(degrees));
}

// --- Flags ---

bool CProvideSpecLineFlag::GetFlags(std::vector<uint8_t>& flags) {
    flags.clear();
    // GetData hands over a block that belongs to this call, so it is released with std::free once
    // copied.
    void* block = nullptr;
    uint64_t size = 0;
    if (!GetData(block, size) || !block)
        return false;
    const auto* bytes = static_cast<const uint8_t*>(block);
    flags.assign(bytes, bytes + size);
    std::free(block);
    return true;
}

bool CProvideSpecLineFlag::LoadData() {
    return Record && LoadSpecRecordLines(Record);
}

bool CProvideSpecLineFlag::ClearAllFlags() {
    // In the record's own layout, so that its phases and other values stay as they are.
    return RewriteStoredLines(Record, [](std::vector<DynSample>& items) {
        for (DynSample& item : items)
            item.flag = 0;
    });
}

// --- Phase ---

CProviderPhase::CProviderPhase(CRecSpec* record) : CProvideSpecLine(record) {}

CProviderPhase::~CProviderPhase() = default;

int CProviderPhase::CurrentPhaseType() {
    return GetCurrentPhaseType(GetView());
}

bool CProviderPhase::GetYRange(CScale& scale) {
    if (CurrentPhaseType() == 2)
        scale.SetRange(-180.0, 180.0);
    else
        scale.SetRange(0.0, 360.0);
    return true;
}

bool CProviderPhase::GetValues(std::vector<float>& values) {
    values.clear();
    // A block folded for another range is built again with the current one.
    if (CurrentPhaseType() != LoadedPhaseType)
        Release();
    void* block = nullptr;
    uint64_t size = 0;
    if (!GetData(block, size) || !block)
        return false;
    // A block of size 0 is still a successful read and leaves values empty.
    values.resize(size_t(size / sizeof(float)));
    if (!values.empty())
        std::memcpy(values.data(), block, values.size() * sizeof(float));
    std::free(block);
    return true;
}

QString CProviderPhase::GetYAxisText() {
    if (Record && IsPhaseAgainstRotation(Record->GetHeader().Header))
        return QStringLiteral("°ᴬᴿ");
    return QStringLiteral("°");
}

double CProviderPhase::GetValueAt(double x) {
    double start = 0.0;
    GetXStart(start);
    std::vector<float> values;
    if (!GetValues(values))
        return 0.0;
    double spacing = 0.0;
    if (!GetXSpacing(spacing) || spacing == 0.0)
        return 0.0;
    const double f = (x - start) / spacing;
    if (std::isnan(f))
        return 0.0;
    // Clamped in double before the integer part is taken: anything further out than one
    // line beyond either end answers 0.0 just as the unclamped position would.
    const double count = double(values.size());
    // The bounds also keep the cast to int64_t in range: with 5 lines a position of 1e30 becomes
    // 6, past the last line.
    const double clamped = std::fmax(-2.0, std::fmin(f, count + 1.0));
    const int64_t i = int64_t(std::trunc(clamped));
    const double r = clamped - double(i);
    // Lines outside the block read as 0.0, so the call with i + 1 needs no check of its own at the
    // last line.
    const auto at = [&values](int64_t line) {
        return line >= 0 && uint64_t(line) < values.size() ? double(values[size_t(line)]) : 0.0;
    };
    if (r < 0.01)
        return at(i);
    if (r > 0.99)
        return at(i + 1);
    if (i >= 0 && i + 1 < int64_t(values.size()))
        return double(values[size_t(i)]) + (double(values[size_t(i + 1)]) - double(values[size_t(i)])) * r;
    return 0.0;
}

double CProviderPhase::GetMarkerValue(ICCursor* marker) {
    if (!marker)
        return 0.0;
    const int mode = marker->GetMode();
    if (mode < 1 || mode > 6)
        return 0.0;
    return GetValueAt(marker->GetPosition());
}

double CProviderPhase::GetLocatedPeakValue(double x, double) {
    double start = 0.0;
    double spacing = 0.0;
    std::vector<float> values;
    if (!GetXStart(start) || !GetXSpacing(spacing) || spacing == 0.0 || !GetValues(values))
        return GetValueAt(x);
    const double line = std::round((x - start) / spacing);
    // Negated so that a NaN fails the test as well and never reaches the size_t cast.
    if (!(line >= 0.0 && line < double(values.size())))
        return GetValueAt(x);
    return double(values[size_t(line)]);
}
