/*
 * Lays the samples of a time record around a circle, with the value as radius and the place in the
 * turn as angle, and answers queries about the resulting points. Building is put off until points
 * are asked for: LoadData has the record supply its samples, SetTimeCircularSamples gathers step,
 * speed, unit and cursor, BuildCircularPoints computes the points and SetPoints stores them as one
 * block. Queries work on their own copy from CopyPoints, which loads when needed. Mark indexes
 * come from the latest GetPolarPoints call, so that has to run before GetMarkIndexes.
 */
#include "graphs/data/TimeCircular.h"

#include "controls/AxisTransform.h"
#include "controls/Scale.h"
#include "core/NumericUtils.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ValueText.h"
#include "core/texts/StrUnits.h"
#include "graphs/data/BufferTime.h"
#include "graphs/data/Cursor.h"
#include "settings/UserGlobalSettings.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// In these modes the cursor's position and spacing, not the marks, decide which samples are shown
// and how long a turn is.
bool IsBandMode(int mode) {
    return mode == 4 || mode == 5 || mode == 7 || mode == 8 || mode == 9;
}

// A sample position in double clamped into 0..count before it becomes an index.
int32_t ClampedIndex(double position, int32_t count) {
    // Written as a negation so that NaN ends here too and never reaches the cast.
    if (!(position > 0))
        return 0;
    // count itself is a valid result, because callers also use it as an exclusive end.
    if (position >= count)
        return count;
    return static_cast<int32_t>(position);
}

// Touches only Z and Y, so the time in X and the mark flag survive. The angle is in degrees.
void PlacePoint(NTrendPoint& point, double radius, double angle) {
    double z = 0;
    double y = 0;
    PolarToCartesian(radius, angle, z, y);
    point.SetZ(z);
    point.SetY(y);
}

} // namespace

std::vector<NTrendPoint> BuildCircularPoints(const CircularSource& source) {
    const int32_t n = source.values ? std::max(source.count, 0) : 0;
    // Value-initialised: every field 0.
    std::vector<NTrendPoint> points(static_cast<size_t>(n));
    if (n == 0)
        return points;
    // A constant signal would divide by zero; with a span of 1 its samples all get the radius 1/3.
    const double span = source.maximum == source.minimum ? 1.0 : source.maximum - source.minimum;
    const auto radius = [&](int32_t i) {
        // The minimum lies at radius 1/3 and the maximum at 1, which keeps the curve off the
        // centre. For values from -2 to 4, the value 1 gives 3/6 * 2/3 + 1/3 = 2/3.
        return (source.values[i] - source.minimum) / span * 0.6666666666666666 + 0.3333333333333333;
    };
    for (int32_t i = 0; i < n; ++i)
        points[i].SetX(i * source.dataStepMs);
    std::vector<int32_t> marks;
    for (int32_t k : source.marks)
        if (k >= 0 && k < n)
            marks.push_back(k);

    auto* dynamic = dynamic_cast<CCursorDynamic*>(source.cursor);
    const bool band = dynamic && IsBandMode(dynamic->GetMode());

    // Each distance between neighbouring marks becomes one full turn, so every mark lands at 90
    // degrees even when the speed varies. The marks have to ascend without repeats, since their
    // distance is the divisor.
    if (marks.size() >= 2 && !band) {
        for (int32_t k : marks)
            points[k].SetFlags(NTrendPoint::kMark8, true);
        for (size_t j = 1; j < marks.size(); ++j) {
            // The first and last turns also take the samples outside the marks, at their own step.
            // With marks 10, 20, 40 and n = 50, samples 0 to 20 use -36 degrees and 20 to 49 use
            // -18, so sample 5 lies at 90 + 5 * 36 = 270.
            const int32_t from = j == 1 ? 0 : marks[j - 1];
            const int32_t to = j + 1 == marks.size() ? n - 1 : marks[j];
            const double step = -360.0 / (marks[j] - marks[j - 1]);
            for (int32_t i = from; i <= to; ++i)
                PlacePoint(points[i], radius(i), 90.0 + (i - marks[j - 1]) * step);
        }
        return points;
    }

    double shift = 0;
    if (marks.size() == 1) {
        points[marks[0]].SetFlags(NTrendPoint::kMark8, true);
        // Turns the record so that the mark sits at 90 degrees when the record makes one turn:
        // with n = 100 and the mark at 25, the shift is 90 and sample 0 lies at 180.
        shift = marks[0] * (360.0 / n);
    }
    // The cursor's position and spacing are in the time unit, so the sample step must be converted
    // before it divides them.
    double dt = source.dataStepMs;
    ConvertUnitValue(dt, k220::UnitMillisecond, source.timeUnit);
    double step = -360.0 / n;
    int32_t first = 0;
    int32_t end = n;
    if (band) {
        const double perBand = dt != 0 ? dynamic->GetSpacing() / dt : 0.0;
        // A band of less than one sample (a cursor whose spacing is still 0) or a zero step
        // has no finite turn: one turn per record then.
        if (std::isfinite(perBand) && perBand >= 1.0) {
            first = ClampedIndex(dynamic->GetPosition() / dt, n);
            // Mode 7 shows as many whole turns as fit after the cursor, the other band modes one.
            // With n = 100, a step of 1, position 5 and spacing 30, that is floor(95 / 30) = 3
            // turns.
            const double turns = dynamic->GetMode() == 7 ? std::floor((n - first) / perBand) : 1.0;
            // The extra sample closes the circle: one turn of 30 samples from 5 ends before 36,
            // and sample 35 falls on the angle of sample 5.
            end = ClampedIndex(std::floor(turns * perBand) + 1.0 + first, n);
            step = -360.0 / perBand;
        }
    } else if (dynamic && source.speedHz > 0 && source.speedHz < DBL_MAX) {
        // One turn per revolution: 50 Hz is a period of 20 ms, so a sample step of 0.5 ms gives -9
        // degrees per sample.
        double period = 1.0 / source.speedHz;
        ConvertUnitValue(period, k220::UnitSecond, source.timeUnit);
        if (period > 0 && std::isfinite(period))
            step = -360.0 / period * dt;
    }
    if (first == 0 && end == n) {
        for (int32_t i = 0; i < n; ++i)
            PlacePoint(points[i], radius(i), 90.0 + i * step + shift);
        return points;
    }
    // The shown samples move to the front whole, each with its own time and mark flag.
    std::vector<NTrendPoint> shown;
    shown.reserve(static_cast<size_t>(std::max(end - first, 0)));
    for (int32_t i = first; i < end; ++i) {
        NTrendPoint point = points[i];
        PlacePoint(point, radius(i), 90.0 + (i - first) * step + shift);
        shown.push_back(point);
    }
    return shown;
}

// The reload keeps a plain pointer to the record, which must still exist when it runs. Without a
// record there is no reload and LoadData fails.
CTimeRecCircular::CTimeRecCircular(CRecTime* record) : Record(record) {
    // The time line's converted samples when they are current, else the record's load.
    if (record)
        m_Reload = [record] { return record->HandLineSamplesToCircular() || record->LoadSamples(); };
}

IDataProvider* NewTimeRecCircular(CRecTime* record) {
    return new CTimeRecCircular(record);
}

bool SetTimeCircularSamples(IDataProvider* display, const TimeRecordSamples& samples) {
    auto* circular = dynamic_cast<CTimeRecCircular*>(display);
    if (!circular)
        return false;
    // A display that shows nothing yet builds its points when first asked: a record loaded
    // only for its time line or its overall value does not pay for them.
    if (!circular->IsBuilding() && !circular->IsLoaded())
        return true;
    CircularSource source;
    source.values = samples.Values.data();
    source.count = static_cast<int32_t>(samples.Values.size());
    // An empty range would yield end iterators, which must not be dereferenced.
    if (!samples.Values.empty()) {
        const auto [lo, hi] = std::minmax_element(samples.Values.begin(), samples.Values.end());
        source.minimum = *lo;
        source.maximum = *hi;
    }
    source.marks = samples.KeyphasorMarks;
    if (CRecTime* record = circular->GetRecord()) {
        source.dataStepMs = record->GetDataStep();
        source.speedHz = record->GetSpeed();
        record->GetTimeUnit(source.timeUnit);
        if (CBuffer_Time* buffer = record->GetBuffer())
            source.cursor = buffer->GetCursor();
    }
    circular->SetPoints(BuildCircularPoints(source), source);
    return true;
}

void CTimeRecCircular::SetPoints(std::vector<NTrendPoint> points, const CircularSource& source) {
    m_DataLength = source.count;
    m_DataStepMs = source.dataStepMs;
    m_SpeedHz = source.speedHz;
    m_TimeUnit = source.timeUnit;
    // The points are copied bytewise, so NTrendPoint has to stay trivially copyable.
    const uint64_t size = points.size() * sizeof(NTrendPoint);
    void* block = size ? std::malloc(size) : nullptr;
    if (size && !block) {
        SetData(nullptr, 0);
        return;
    }
    if (size)
        std::memcpy(block, points.data(), size);
    SetData(block, size);
    // Moved only after the block has its copy, since moving empties points.
    if (m_KeepBuilt)
        m_JustBuilt = std::move(points);
}

bool CTimeRecCircular::LoadData() {
    // Lets SetTimeCircularSamples build for a display that is not loaded yet; without the flag it
    // would return early and the load would yield nothing.
    m_Building = true;
    const bool built = m_Reload && m_Reload();
    m_Building = false;
    return built && IsLoaded();
}

// Success means at least one point, which the nearest-point searches rely on when they read
// element 0.
bool CTimeRecCircular::CopyPoints(std::vector<NTrendPoint>& points) {
    points.clear();
    if (!IsLoaded()) {
        // Rebuilt here rather than inside GetData, so that the points just made need no
        // second copy out of the block.
        m_KeepBuilt = true;
        const bool built = LoadData();
        m_KeepBuilt = false;
        if (built && !m_JustBuilt.empty()) {
            points = std::move(m_JustBuilt);
            m_JustBuilt = {};
            return true;
        }
        m_JustBuilt = {};
    }
    void* block = nullptr;
    uint64_t size = 0;
    if (!GetData(block, size) || !block) {
        std::free(block);
        return false;
    }
    const auto* first = static_cast<const NTrendPoint*>(block);
    points.assign(first, first + size / sizeof(NTrendPoint));
    std::free(block);
    return !points.empty();
}

// MarkIndexes count within the returned points, not within the record, so a time range shifts
// them. A range without samples still returns true, with no points.
bool CTimeRecCircular::GetPolarPoints(std::vector<NTrendPoint>& points, const CScale* timeRange) {
    points.clear();
    std::vector<NTrendPoint> all;
    MarkIndexes.clear();
    if (!CopyPoints(all))
        return false;
    if (!timeRange) {
        points = std::move(all);
    } else {
        for (const NTrendPoint& point : all) {
            double time = point.x;
            // Only the compared copy is converted to the range's unit; the returned points keep
            // ms.
            ConvertUnitValue(time, k220::UnitMillisecond, m_TimeUnit);
            if (timeRange->GetFrom() <= time && time <= timeRange->GetMax())
                points.push_back(point);
        }
    }
    for (size_t i = 0; i < points.size(); ++i)
        if (points[i].HasFlags(NTrendPoint::kMark8))
            MarkIndexes.push_back(static_cast<int32_t>(i));
    return true;
}

bool CTimeRecCircular::GetPointAtTime(double time, std::pair<double, double>& zy) {
    std::vector<NTrendPoint> all;
    if (!CopyPoints(all))
        return false;
    size_t best = 0;
    // The strict comparison keeps the earlier sample on a tie. time is in ms: with a step of 0.5,
    // 1.3 picks the sample at 1.5.
    for (size_t i = 1; i < all.size(); ++i)
        if (std::fabs(all[i].x - time) < std::fabs(all[best].x - time))
            best = i;
    zy = {all[best].z, all[best].y};
    return true;
}

// Distance is the sum of the horizontal and vertical pixel offsets, with Z running across and Y up
// or down. The result is the sample's time in ms; on failure time stays unchanged.
bool CTimeRecCircular::FindNearestOnScreen(const CScale* range, ITransform* xTransform,
                                           ITransform* yTransform, int x, int y, double& time) {
    (void)range;
    std::vector<NTrendPoint> all;
    if (!xTransform || !yTransform || !CopyPoints(all))
        return false;
    size_t best = 0;
    double bestDistance = DBL_MAX;
    for (size_t i = 0; i < all.size(); ++i) {
        const double distance = std::fabs(static_cast<double>(x) - xTransform->Transform(all[i].z)) +
                                std::fabs(static_cast<double>(y) - yTransform->Transform(all[i].y));
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    time = all[best].x;
    return true;
}

// The same search in the circle's own coordinates, without transforms.
bool CTimeRecCircular::FindNearestByValue(const CScale* range, double z, double y, double& time) {
    (void)range;
    std::vector<NTrendPoint> all;
    if (!CopyPoints(all))
        return false;
    size_t best = 0;
    double bestDistance = DBL_MAX;
    for (size_t i = 0; i < all.size(); ++i) {
        const double distance = std::fabs(y - all[i].y) + std::fabs(z - all[i].z);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    time = all[best].x;
    return true;
}

bool CTimeRecCircular::GetCentre(double& x, double& y) {
    x = 0;
    y = 0;
    return true;
}

// The largest radius is 1, so this range and the one for Y hold the whole circle.
bool CTimeRecCircular::GetXRange(CScale& scale) {
    scale.SetRange(-1.0, 1.0);
    return true;
}

bool CTimeRecCircular::GetYRange(CScale& scale) {
    scale.SetRange(-1.0, 1.0);
    return true;
}

// Spans the whole record even when a band shows less of it: 100 samples of 0.5 ms give 0 to 50.
bool CTimeRecCircular::GetTimeRange(CScale& scale) {
    scale.SetRange(0.0, m_DataLength * m_DataStepMs);
    return true;
}

QString CTimeRecCircular::GetTimeUnitText() {
    return UnitToText(m_TimeUnit);
}

QString CTimeRecCircular::GetInfoText() {
    // NaN, negative and DBL_MAX speeds give no text, while 0 is shown.
    if (!(m_SpeedHz >= 0) || m_SpeedHz == DBL_MAX)
        return QString();
    double speed = m_SpeedHz;
    const k220::PhysicalUnit& unit = g_UserGlobalSettings.Speed;
    ConvertUnitValue(speed, k220::UnitHz, unit);
    return g_strUnits.SpeedShort + QLatin1Char(' ') + FormatValueText(speed, g_UserGlobalSettings.ValPrec) +
           QLatin1Char(' ') + UnitToText(unit);
}

// The range is not applied here, because GetPolarPoints has already filtered by the one it was
// given.
bool CTimeRecCircular::GetMarkIndexes(std::vector<int32_t>& marks, const CScale* timeRange) {
    (void)timeRange;
    marks = MarkIndexes;
    return true;
}
