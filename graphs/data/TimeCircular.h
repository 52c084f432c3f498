#pragma once

#include "controls/TrendPoint.h"
#include "core/MemoryLimiter.h"
#include "core/k220/PhysicalUnit.h"
#include "graphs/data/DataProvider.h"
#include "graphs/data/ProviderPolar.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class CRecTime;
class ICCursor;
struct TimeRecordSamples;

// What the circular display needs to know of its record's samples.
struct CircularSource {
    const float* values = nullptr; // converted samples (DC offset, autocorrelation applied)
    int32_t count = 0;
    double minimum = 0;
    double maximum = 0;
    std::vector<int32_t> marks; // keyphasor sample indexes, increasing
    double dataStepMs = 0;
    double speedHz = DBL_MAX; // DBL_MAX or negative: none
    k220::PhysicalUnit timeUnit = k220::UnitMillisecond;
    ICCursor* cursor = nullptr; // the window's cursor, may be null
};

// The points of the circular display: every sample at a radius from 1/3 (minimum) to 1
// (maximum) and an angle that falls clockwise from the top through one turn per revolution,
// per cursor band, per period of the speed or per record. x is the sample's time in ms;
// keyphasor samples carry NTrendPoint::kMark8, the mark the polar painters read.
std::vector<NTrendPoint> BuildCircularPoints(const CircularSource& source);

// The record's hooks: a new display, and its points built from the record's converted samples,
// its header, the buffer's time unit and the buffer's cursor. False for a display of another
// kind.
IDataProvider* NewTimeRecCircular(CRecTime* record);
bool SetTimeCircularSamples(IDataProvider* display, const TimeRecordSamples& samples);

// One time record as a circular plot. The points are a block the memory limiter may free;
// the record rebuilds them through the reloader, which the record sets when it creates the
// display.
class CTimeRecCircular : public IProviderPolar, public IFreeAbleMemory, public IRecUser {
public:
    // With a record, a freed block is rebuilt through the record's load.
    explicit CTimeRecCircular(CRecTime* record);
    ~CTimeRecCircular() override = default;

    int GetKind() override { return 12; }
    bool GetPolarPoints(std::vector<NTrendPoint>& points, const CScale* timeRange) override;
    bool GetPointAtTime(double time, std::pair<double, double>& zy) override;
    bool FindNearestOnScreen(const CScale* range, ITransform* xTransform, ITransform* yTransform, int x,
                             int y, double& time) override;
    bool FindNearestByValue(const CScale* range, double z, double y, double& time) override;
    bool GetCentre(double& x, double& y) override;
    bool GetXRange(CScale& scale) override;
    bool GetYRange(CScale& scale) override;
    bool GetTimeRange(CScale& scale) override;
    QString GetTimeUnitText() override;
    QString GetInfoText() override;
    bool GetMarkIndexes(std::vector<int32_t>& marks, const CScale* timeRange) override;

    // Rebuilds a freed block through the record.
    bool LoadData() override;

    // Called by the record's load: the new points and the facts of the record they came from.
    void SetPoints(std::vector<NTrendPoint> points, const CircularSource& source);
    void SetReloader(std::function<bool()> reload) { m_Reload = std::move(reload); }
    CRecTime* GetRecord() const { return Record; }
    // The block is being rebuilt: the record's samples are to be turned into points now.
    bool IsBuilding() const { return m_Building; }

private:
    bool CopyPoints(std::vector<NTrendPoint>& points);

    std::vector<int32_t> MarkIndexes; // into the output of the last GetPolarPoints
    CRecTime* Record;                 // not owned
    std::function<bool()> m_Reload;
    bool m_Building = false;
    // The points a rebuild asked for by CopyPoints just made, handed out without another copy.
    bool m_KeepBuilt = false;
    std::vector<NTrendPoint> m_JustBuilt;
    int32_t m_DataLength = 0;
    double m_DataStepMs = 0;
    double m_SpeedHz = DBL_MAX;
    k220::PhysicalUnit m_TimeUnit = k220::UnitMillisecond;
};
