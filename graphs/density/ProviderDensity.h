#pragma once

#include "controls/Scale.h"
#include "core/MemoryLimiter.h"
#include "core/k220/PhysicalUnit.h"
#include "graphs/cursorbar/DensityCursorSource.h"
#include "graphs/data/ProviderLine.h"

#include <QString>

#include <atomic>
#include <cfloat>
#include <cstdint>
#include <mutex>
#include <vector>

class CBuffer_Density;
class CDataCell;
class CMovableLabel;
class CRecDensity;
class ICCursor;

// One class of a density record's distribution, as the freeable block holds it.
struct DensityClass {
    int32_t Index = 0;
    int32_t Count = 0;
    double Percent = 0;
    double Lower = 0;
    double Upper = 0;
};
static_assert(sizeof(DensityClass) == 32, "the class table is a flat array of 32-byte entries");

// The logarithmic class scheme of a distribution: base b (0 taken as 2) split into n classes.
struct DensityClassScheme {
    int32_t Base = 2;
    int32_t PerBase = 5;

    double Step() const;
    // floor(log10(v) / step) for v > 0.
    int32_t IndexOf(double v) const;
    double Edge(int32_t k) const;
};

// The line operations of a density record.
class IProviderDensityLine : public IProviderLine {
public:
    virtual double SnapToClassCentre(double& x) = 0;
    virtual int GetLineIndex() { return 1; }
    virtual bool GetClasses(std::vector<DensityClass>& classes) = 0;
    // A malloc'd copy of the class table, which the caller frees; false without data.
    virtual bool GetClassBlock(DensityClass*& table, int& count) = 0;
    virtual bool HasNonPositiveClasses() = 0;
    virtual bool SnapPoint(double* x, double* y, int flag) = 0;
    virtual double GetRecordTime() = 0;
    virtual double GetPreviousClassCentre(double x) = 0;
    virtual double GetNextClassCentre(double x) = 0;
    virtual bool GetClassBounds(double x, double& lower, double& upper) = 0;
    virtual bool HasSeveralCells() = 0;
    virtual double GetMedian() = 0;
    virtual bool CreateMarkerLabels(int kind) = 0;
};

// The density line over its record; the class table is a block the memory limiter may free,
// rebuilt by the record on the next read. The cursor bar reads its classes as bins.
class CProvideDensityLine : public IProviderDensityLine, public IFreeAbleMemory, public IDensityCursorSource {
public:
    explicit CProvideDensityLine(CRecDensity* record) : m_pRecord(record) {}
    ~CProvideDensityLine() override;

    int GetKind() override { return 14; }
    bool GetXRange(CScale& scale) override;
    bool GetYRange(CScale& scale) override;
    double SnapToClassCentre(double& x) override;
    QString GetXUnitText() override;
    QString GetYAxisText() override { return QStringLiteral("%"); }
    QString GetInfoText() override;
    bool GetZValue(double& z) override;
    CDataCell* GetDataCell() override;
    bool IsActiveRecord() override;
    bool MakeActiveRecord() override;
    bool GetConfirmTime(double& ms) override;

    bool AddLabel(const QString& text, double dx, double dy, int flag, double x, double y) override;
    bool SetLabelText(CMovableLabel* label, const QString& text, int flag) override;
    bool DeleteLabel(CMovableLabel* label) override;
    bool DeleteUserLabels() override;
    int SaveLabels() override;

    bool GetClasses(std::vector<DensityClass>& classes) override;
    bool GetClassBlock(DensityClass*& table, int& count) override;
    bool HasNonPositiveClasses() override;
    double GetRecordTime() override;
    double GetPreviousClassCentre(double x) override;
    double GetNextClassCentre(double x) override;
    bool GetClassBounds(double x, double& lower, double& upper) override;
    bool HasSeveralCells() override;
    bool CreateMarkerLabels(int kind) override;

    // The record rebuilds the table.
    bool LoadData() override;

    // The bins of the cursor bar: the class of a value and the counts.
    bool GetBinRange(double value, double& lower, double& upper) override {
        return GetClassBounds(value, lower, upper);
    }
    double CountInCursorBins(ICCursor* cursor) override;
    double TotalBinCount() override;

    // Names the density window uses.
    bool FitXRange(CScale& scale) { return GetXRange(scale); }
    bool FitYRange(CScale& scale) { return GetYRange(scale); }
    bool RemoveLabel(CMovableLabel* label) { return DeleteLabel(label); }
    bool RemoveUserLabels() { return DeleteUserLabels(); }
    QString GetCellPath() { return GetCellPathText(); }
    bool IsActive() { return IsActiveRecord(); }
    bool SetActive() { return MakeActiveRecord(); }

    // The labels, read again first when the last reload failed.
    std::vector<CMovableLabel*>* GetLabels();
    // The marker labels of the view's kind and the record's stored user labels; false
    // without buffer or cell, or when the stored labels cannot be read (tried again at the
    // next GetLabels).
    bool ReloadLabels();

    void SetScheme(int32_t base, int32_t perBase);
    DensityClassScheme GetScheme();
    CRecDensity* GetRecord() const { return m_pRecord; }
    CBuffer_Density* GetBuffer() const;
    bool IsLabelsReloadPending() const { return m_LabelsReload != 0; }

protected:
    // The value of the first class holding x, edges inclusive; 0 without one or without data.
    double PercentAt(double x);
    void ClearLabels();

    CRecDensity* m_pRecord; // the owner
    std::vector<CMovableLabel*> m_Labels;
    int m_LabelsReload = 0;
    std::atomic<int> m_NonPositive{-1};
    // The scheme and x range of the last load; read by painters while a reload may write them.
    std::mutex m_SchemeLock;
    DensityClassScheme m_Scheme;
    double m_XMin = DBL_MAX;
    double m_XMax = -DBL_MAX;
};

// The amplitude view of a density record: the percent of each class.
class CProviderDensityAmplitude : public CProvideDensityLine {
public:
    explicit CProviderDensityAmplitude(CRecDensity* record) : CProvideDensityLine(record) {}

    double GetValueAt(double x) override { return PercentAt(x); }
    double GetMarkerValue(ICCursor* cursor) override { return GetValueAtCursor(cursor); }
    bool SnapPoint(double* x, double* y, int flag) override;
    double GetMedian() override { return GetMedianInRange(-DBL_MAX, DBL_MAX); }

    // Mode 1 the percent at the position, mode 10 the median of the band, else the median.
    double GetValueAtCursor(ICCursor* cursor);
    // Copies the table, takes its x range widened by one class at each end, and stores it.
    void SetClasses(const DensityClass* table, int count);
    // The same with a table from malloc, which the line takes over.
    void AdoptClasses(DensityClass* block, int count);
    // The centre of the class left after cancelling counts from both ends of those that
    // overlap [a, b]; 0 when none does.
    double GetMedianInRange(double a, double b);
};

// The counts of the classes the cursor covers: mode 1 its position, mode 10 its band; 0 for
// other modes, without a cursor or without data.
double CountClassesInCursorRange(CProvideDensityLine* provider, ICCursor* cursor);
// Every class's count; 0 without data.
double GetTotalClassCount(CProvideDensityLine* provider);
