#pragma once

#include "dataviewer/live/DvLiveRequests.h"
#include "dataviewer/records/DvRecordPlot.h"
#include "dataviewer/widgets/DVIGraph.h"
#include "dataviewer/widgets/DvDataState.h"

#include "controls/Scale.h"
#include "core/k220/PhysicalUnit.h"

#include <QString>

#include <mutex>
#include <vector>

class CDataCellTime;
struct DynRecordHeader;
struct DynSample;

// The record of the time-signal widget: the newest signal of its cell and the amplitude
// spectrum computed from it. A configured range of span 0 is automatic.
struct DVTimeSignalData {
    CDataCellTime* cell = nullptr;
    struct Signal {
        double time = 0;
        std::vector<double> samples;
        double spacing = 0; // ms
        double offset = 0;  // ms
        double minimum = 0;
        double maximum = 0;
        QString description;
        DVDataState state = DV_STATE_UNDEFINED;
        k220::PhysicalUnit timeUnit{};
        k220::PhysicalUnit valueUnit{};
        CScale timeRange{0, 1};
        CScale valueRange{0, 1};
        double step = 0.1; // compact value ticks
        CScale configuredRange{0, 1};
    } signal;
    struct Spectrum {
        std::vector<double> amplitudes;
        double lineSpacing = 0; // Hz
        double firstLine = 0;
        double minimum = 0;
        double maximum = 0;
        QString description;
        DVDataState state = DV_STATE_UNDEFINED;
        k220::PhysicalUnit valueUnit{};
        CScale frequencyRange{0, 1};
        CScale valueRange{0, 1};
        CScale configuredValueRange{0, 1};
        CScale configuredFrequencyRange{0, 1};
    } spectrum;
    int displayType = 0; // 1 signal, 2 signal above spectrum, 3 spectrum

    void Reset(bool keepSettings, bool keepCompactRange);
};

// "graph_time": the newest time signal of one time-signal cell, its spectrum, or both.
class DVGraphTime : public DVIGraph, public DVIDynDatReqst {
public:
    DVGraphTime(DVObject* parent, const DvPlacement& placement);
    ~DVGraphTime() override;

    int GetKindCode() const override { return 5; }
    bool ReadJson(const Json::Value& element) override;
    int UpdateData(bool force) override;
    int DrawContent(platform::ui::Dc* dc, const platform::ui::RECT* area) override;
    double GetDataTime() override;

    const DVTimeSignalData& GetData() const { return m_Data; }
    // Where the last paint put the signal's and the spectrum's description and record time.
    const DvRecordPlotPlaces& GetLastSignalPlaces() const { return m_LastSignalPlaces; }
    const DvRecordPlotPlaces& GetLastSpectrumPlaces() const { return m_LastSpectrumPlaces; }

protected:
    int OnDynDataReady(uint64_t ticket) override;

private:
    // The record's samples into the data; false with the failed read's state set.
    bool TakeRecord(const DynRecordHeader& hdr, const std::vector<DynSample>& samples,
                    const k220::PhysicalUnit& cellUnit, double time, bool live);
    bool LoadStoredRecord(int id);
    bool ComputeSpectrum();
    void SetDisplayStates(DVDataState state);
    void DrawPart(platform::ui::Dc* dc, const platform::ui::RECT& area, bool spectrum, bool twoLineStrip);
    void DrawCompact(platform::ui::Dc* dc, const platform::ui::RECT& area);

    DVTimeSignalData m_Data;
    DvRecordPlotPlaces m_LastSignalPlaces;
    DvRecordPlotPlaces m_LastSpectrumPlaces;
    // Between a live record's arrival and the drawing.
    std::recursive_mutex m_DataLock;
};
