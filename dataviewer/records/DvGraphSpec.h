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

class CDataCellSpecType;

// "graph_spec": the newest spectrum of one spectrum cell over frequency, from the database or
// live from the cell's unit, on a value axis the layout fixes.
class DVGraphSpec : public DVIGraph, public DVIDynDatReqst {
public:
    DVGraphSpec(DVObject* parent, const DvPlacement& placement);
    ~DVGraphSpec() override;

    bool ReadJson(const Json::Value& element) override;
    int UpdateData(bool force) override;
    int DrawContent(platform::ui::Dc* dc, const platform::ui::RECT* area) override;
    double GetDataTime() override;

    CDataCellSpecType* GetCell() const { return m_pCell; }
    DVDataState GetDataState() const { return m_State; }
    const std::vector<double>& GetLines() const { return m_Lines; }
    double GetLineSpacing() const { return m_Df; }
    double GetStartFrequency() const { return m_F0; }
    double GetRecordTime() const { return m_Time; }
    const CScale& GetValueAxis() const { return m_ValueAxis; }
    double GetValueStep() const { return m_ValueStep; }
    const k220::PhysicalUnit& GetValueUnit() const { return m_ValueUnit; }
    int GetDetection() const { return m_Detection; }
    // The frequency axis the lines are drawn on: f0 to the last line.
    CScale GetFrequencyAxis() const;
    // Where the last full paint put the description's box and the record time.
    const DvRecordPlotPlaces& GetLastPlaces() const { return m_LastPlaces; }

protected:
    int OnDynDataReady(uint64_t ticket) override;

private:
    void ResetSpectrum(bool keepCell);
    void ClearSpectrum();
    void LoadFromDatabase();
    void LoadLiveSpectrum(bool complex);
    // The lines into the display unit and detection; false (state 8) when they cannot be.
    bool TakeLines(std::vector<double>&& lines, const k220::PhysicalUnit& from, double time, double f0, double df);
    DvRecordPlot SpectrumPlot() const;
    int DrawCompact(platform::ui::Dc* dc, const platform::ui::RECT& area);
    void DrawStatusOverlay(platform::ui::Dc* dc, const platform::ui::RECT& area);

    CDataCellSpecType* m_pCell = nullptr;
    QString m_Description;
    DVDataState m_State = DV_STATE_UNDEFINED;
    k220::PhysicalUnit m_FreqUnit{};
    k220::PhysicalUnit m_ValueUnit{};
    CScale m_ValueAxis{0, 1};
    double m_ValueStep = 0.1;
    double m_Time = 0;
    std::vector<double> m_Lines;
    double m_Df = 0;
    double m_F0 = 0;
    int m_Detection = 0;
    DvRecordPlotPlaces m_LastPlaces;
    // Between a live record's arrival and the drawing.
    std::recursive_mutex m_DataLock;
};
