#pragma once

#include "controls/Scale.h"
#include "core/k220/PhysicalUnit.h"
#include "platform/ColorRef.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <vector>

class I_Db;
class INTrendProvider;
class IProviderPolar;
class CMovableLabel;
class QWidget;
struct MeasValue;

// The trend series that a record buffer offers to the generated-data N-trends. Arrays that
// an operation hands out are owned containers of the caller.
class INTrendGenerator {
public:
    virtual int GetTrendCount() { return 0; }
    // kind: 0 amplitude, 1 phase, 2 speed.
    virtual bool ReadTrendValues(int series, std::vector<MeasValue>& values, int kind) {
        (void)series;
        (void)values;
        (void)kind;
        return false;
    }
    // The amplitude (kind 0) and the phase (kind 1) values of a series, as the two reads give
    // them; a source that reads both in one pass over its records overrides it.
    virtual bool ReadTrendValuePair(int series, std::vector<MeasValue>& amplitude, std::vector<MeasValue>& phase) {
        return ReadTrendValues(series, amplitude, 0) && ReadTrendValues(series, phase, 1);
    }
    // One colour a value of the series.
    virtual bool ReadTrendColours(int series, std::vector<COLORREF>& colours, int reserved) {
        (void)series;
        (void)colours;
        (void)reserved;
        return false;
    }
    virtual k220::PhysicalUnit GetTrendUnit(k220::PhysicalUnit& unit, INTrendProvider* asking) {
        (void)asking;
        unit = k220::PhysicalUnit{};
        return unit;
    }
    virtual int GetTrendXAxisKind() { return 0; }
    virtual int GetTrendPhaseType() { return 0; }
    virtual I_Db* GetTrendDatabase() { return nullptr; }
    virtual QString GetTrendInfoText(QString& text) {
        text.clear();
        return text;
    }
    virtual QString GetTrendText(QString& text) {
        text.clear();
        return text;
    }
    virtual QString GetTrendAxisText(QString& text, INTrendProvider* asking, QWidget* window) {
        (void)asking;
        (void)window;
        text.clear();
        return text;
    }
    // The unit text of the trended values where their unit alone says too little (a spectrum's
    // lines carry their detection); empty when the unit's own text says it.
    virtual QString GetTrendUnitText(QString& text, INTrendProvider* asking) {
        (void)asking;
        text.clear();
        return text;
    }
    // 1 phase, 2 speed, 3 amplitude over speed, anything else amplitude.
    virtual int GetTrendMainKind() { return 0; }
    virtual bool GetTrendColor(int series, COLORREF& colour) {
        (void)series;
        (void)colour;
        return false;
    }
    virtual QString GetTrendLegendText(QString& text, INTrendProvider* asking, QWidget* window) {
        (void)asking;
        (void)window;
        text.clear();
        return text;
    }
    virtual int GetTrendAux() { return 0; }

    // Names other parts of the program use.
    int GetSeriesCount() { return GetTrendCount(); }
    bool GetSeriesValues(int series, std::vector<MeasValue>& values, int kind) {
        return ReadTrendValues(series, values, kind);
    }
    bool GetSeriesPointColours(int series, std::vector<COLORREF>& colours, int reserved) {
        return ReadTrendColours(series, colours, reserved);
    }
    k220::PhysicalUnit GetSeriesUnit(k220::PhysicalUnit& unit, INTrendProvider* asking) {
        return GetTrendUnit(unit, asking);
    }
    int GetPhaseType() { return GetTrendPhaseType(); }
    QString GetSeriesName(QString& text, INTrendProvider* asking, QWidget* window) {
        return GetTrendAxisText(text, asking, window);
    }
    bool GetSeriesColour(int series, COLORREF& colour) { return GetTrendColor(series, colour); }
    QString GetAxisTitle(QString& text, INTrendProvider* asking, QWidget* window) {
        return GetTrendLegendText(text, asking, window);
    }
    int GetCellConfirmTime() { return GetTrendAux(); }

protected:
    // Buffers implement it; nothing is deleted through it.
    ~INTrendGenerator() = default;
};

// What an N-trend generator offers: its lines and their series. No destructor of its own:
// INTrendGen adds it.
class INTrendData {
public:
    virtual int GetLineCount() { return 0; }
    virtual bool HasPhase() { return false; }
    virtual bool HasSpeed() { return false; }
    virtual bool HasCentreLine() { return false; }
    virtual bool GetAmplitudeProvider(int line, INTrendProvider*& provider) { return None(line, provider); }
    virtual bool GetPhaseProvider(int line, INTrendProvider*& provider) { return None(line, provider); }
    virtual bool GetSpeedProvider(int line, INTrendProvider*& provider) { return None(line, provider); }
    virtual bool GetCoherenceProvider(int line, INTrendProvider*& provider) { return None(line, provider); }
    virtual bool GetPolarProvider(int line, IProviderPolar*& provider) {
        (void)line;
        provider = nullptr;
        return false;
    }
    virtual bool GetSpeedAmplitudeProvider(int line, INTrendProvider*& provider) {
        return None(line, provider);
    }
    virtual bool GetSpeedPhaseProvider(int line, INTrendProvider*& provider) { return None(line, provider); }
    virtual bool GetGapAProvider(int line, INTrendProvider*& provider) { return None(line, provider); }
    virtual bool GetGapBProvider(int line, INTrendProvider*& provider) { return None(line, provider); }
    virtual bool GetCentreLineProvider(int line, IProviderPolar*& provider) {
        (void)line;
        provider = nullptr;
        return false;
    }
    virtual bool IsActive(INTrendProvider* series) {
        (void)series;
        return false;
    }
    virtual bool GetTimeRange(CScale& scale) { return NoRange(scale); }
    virtual bool GetXRange(CScale& scale) { return NoRange(scale); }
    virtual bool GetAmplitudeRange(CScale& scale) { return NoRange(scale); }
    virtual bool GetPhaseRange(CScale& scale) { return NoRange(scale); }
    virtual bool GetSpeedRange(CScale& scale) { return NoRange(scale); }

protected:
    ~INTrendData() = default;

private:
    static bool None(int line, INTrendProvider*& provider) {
        (void)line;
        provider = nullptr;
        return false;
    }
    static bool NoRange(CScale& scale) {
        (void)scale;
        return false;
    }
};

// An N-trend generator: the source of the series of one cell or record buffer.
class INTrendGen : public INTrendData {
public:
    virtual ~INTrendGen() = default;
    virtual k220::PhysicalUnit GetDefaultAmplitudeUnit(k220::PhysicalUnit& unit, bool flag) {
        (void)flag;
        unit = k220::PhysicalUnit{};
        return unit;
    }
    virtual int GetDefaultPhaseType() { return 0; }
    virtual k220::PhysicalUnit GetDefaultSpeedUnit(k220::PhysicalUnit& unit, bool flag) {
        (void)flag;
        unit = k220::PhysicalUnit{};
        return unit;
    }
    virtual int GetDefaultDetectionType(bool flag) {
        (void)flag;
        return 0;
    }
    virtual bool SetAmplitudeUnit(const k220::PhysicalUnit& unit) {
        (void)unit;
        return false;
    }
    virtual bool SetPhaseType(int type) {
        (void)type;
        return false;
    }
    virtual bool SetSpeedUnit(const k220::PhysicalUnit& unit) {
        (void)unit;
        return false;
    }
    virtual bool SetDetectionType(int type) {
        (void)type;
        return false;
    }
    virtual k220::PhysicalUnit GetAmplitudeUnit(k220::PhysicalUnit& unit, bool keepUndefined,
                                                INTrendProvider* asking) {
        (void)keepUndefined;
        (void)asking;
        unit = k220::PhysicalUnit{};
        return unit;
    }
    virtual k220::PhysicalUnit GetSpeedUnit(k220::PhysicalUnit& unit, bool keepUndefined) {
        (void)keepUndefined;
        unit = k220::PhysicalUnit{};
        return unit;
    }
    virtual int GetPhaseType(bool keepZero) {
        (void)keepZero;
        return 0;
    }
    virtual int GetDetectionType() { return 0; }
    // The line's values converted for display; kind as ReadTrendValues.
    virtual bool ReadValues(int line, std::vector<MeasValue>& values, int kind) {
        (void)line;
        (void)values;
        (void)kind;
        return false;
    }
    // Reads the line and hands its values to its series; the flag (may be null) cancels.
    virtual bool LoadLine(int line, const std::atomic<int>* cancel) {
        (void)line;
        (void)cancel;
        return false;
    }
    virtual bool TestCellFlag() { return false; }
    virtual bool GetRollerDiameter(double& mm) {
        (void)mm;
        return false;
    }
    virtual INTrendProvider* GetMainProvider() { return nullptr; }
    virtual void ActivateProvider(INTrendProvider* provider) { (void)provider; }
    virtual void MakeCurrent() {}
    virtual QString GetLegendText(QString& text, INTrendProvider* asking, QWidget* window) {
        (void)asking;
        (void)window;
        text.clear();
        return text;
    }
    virtual QString GetInfoText(QString& text, INTrendProvider* asking) {
        (void)asking;
        text.clear();
        return text;
    }
    virtual QString GetValueAxisText(QString& text, INTrendProvider* asking, QWidget* window) {
        (void)asking;
        (void)window;
        text.clear();
        return text;
    }
    virtual int GetXAxisKind() { return 0; }
    // Lets the user choose the stored values shown.
    virtual bool SelectValues(QWidget* parent) {
        (void)parent;
        return false;
    }
    virtual std::vector<CMovableLabel*>* GetLabelList(INTrendProvider* provider, int a, int b) {
        (void)provider;
        (void)a;
        (void)b;
        return nullptr;
    }
    virtual bool SaveLabels(INTrendProvider* provider, int a, int b) {
        (void)provider;
        (void)a;
        (void)b;
        return false;
    }
    virtual bool AddLabel(INTrendProvider* provider, const QString& text, double x, double y) {
        (void)provider;
        (void)text;
        (void)x;
        (void)y;
        return false;
    }
    // Text at (x, y) pointing at (x2, y2); anchored (non-zero): box, link and marker.
    virtual bool AddLabel(INTrendProvider* provider, const QString& text, double x, double y, int anchored,
                          double x2, double y2) {
        (void)anchored;
        (void)x2;
        (void)y2;
        return AddLabel(provider, text, x, y);
    }
    virtual bool DeleteLabel(INTrendProvider* provider, const QString& name) {
        (void)provider;
        (void)name;
        return false;
    }
    virtual bool GetLineColor(int line, COLORREF& colour, INTrendProvider* asking) {
        (void)line;
        (void)colour;
        (void)asking;
        return false;
    }
};

// The trend series that the spectrum and order-analysis buffers offer to the trends. No
// destructor: nothing is deleted through it.
class ITrendGenerator {
public:
    virtual int GetTrendCount() { return 0; }
    virtual bool ReadTrendValues(int series, std::vector<MeasValue>& values, int kind) {
        (void)series;
        (void)values;
        (void)kind;
        return false;
    }
    virtual k220::PhysicalUnit GetTrendUnit(k220::PhysicalUnit& unit, INTrendProvider* asking) {
        (void)asking;
        unit = k220::PhysicalUnit{};
        return unit;
    }
    virtual int GetTrendXAxisKind() { return 0; }
    virtual I_Db* GetTrendDatabase() { return nullptr; }
    virtual QString GetTrendInfoText(QString& text) {
        text.clear();
        return text;
    }
    virtual QString GetTrendText(QString& text) {
        text.clear();
        return text;
    }

protected:
    ~ITrendGenerator() = default;
};
