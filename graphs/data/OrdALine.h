#pragma once

#include "core/MemoryLimiter.h"
#include "core/k220/PhysicalUnit.h"
#include "graphs/data/BufferOrdA.h"
#include "graphs/data/ProviderLine.h"
#include "graphs/data/RecordLabels.h"

#include <QString>

#include <vector>

class CMovableLabel;
class ICCursor;

// An order line of an order-analysis record: the stored points over the order axis, their
// searches and texts, and the labels of the record (user labels stored with it, labels made
// from the marks of the cell's parent item). Its block is one of the three that one
// CRecOrdA::LoadData fills; the memory limiter may free it and the next read loads again.
class CProvideOrdALine : public IProviderOrdALine, public IFreeAbleMemory {
public:
    explicit CProvideOrdALine(CRecOrdA* record);
    ~CProvideOrdALine() override;

    int GetKind() override { return 3; }
    bool GetXRange(CScale& scale) override;
    bool SnapX(const CScale& scale, double& x) override;
    QString GetXUnitText() override;
    QString GetInfoText() override;
    bool GetZValue(double& z) override;
    QString GetLegendText(bool noMilliseconds) override;
    QString GetTimeText() override;
    CDataCell* GetDataCell() override;
    bool IsActiveRecord() override;
    bool MakeActiveRecord() override;
    bool GetConfirmTime(double& ms) override;
    bool AddLabel(const QString& text, double dx, double dy, int flag, double x, double y) override;
    bool SetLabelText(CMovableLabel* label, const QString& text, int flag) override;
    bool DeleteLabel(CMovableLabel* label) override;
    bool DeleteUserLabels() override;
    int SaveLabels() override;

    // Four floats a point: order, value, lower, upper.
    bool GetData(std::vector<float>& points, size_t& count) override;
    bool FindNearestValue(double x, double* nearestX, double* value, int* index) override;
    double GetRecordTime() override;
    bool CommitLabels() override { return SaveLabels() != 0; }
    double GetPrevX(double x) override;
    double GetNextX(double x) override;
    bool IsMultiCell() override;

    // The nearest point to x (kind 0 its value, 1 its lower, 2 its upper amplitude); of equal
    // distances the earlier point. False without points, and for kinds 1 and 2 when the value
    // is negative (a point without limits). Any out pointer may be null.
    virtual bool FindNearestPoint(double x, int* index, double* nearestX, double* value, int kind);
    // Appends labels for the marks of the cell's parent item whose kind maps to the code
    // (kinds 0, 1, 2 to codes 3, 4, 5), sorted by their order.
    virtual bool LoadMarkLabels(int code);

    // Runs the record's load, which refills all of its blocks.
    bool LoadData() override;

    std::vector<CMovableLabel*>* GetLabels() { return &m_Labels; }
    // The mark labels of the view's code, then the cell's labels and (when shown) the record's.
    bool RebuildLabels();
    void DeleteAllLabels();
    double GetSpeedInUnit(const k220::PhysicalUnit& unit);
    bool SetSpeed(double value, const k220::PhysicalUnit& unit);
    // The lower and upper amplitude of the point exactly at the marker.
    bool GetLowerAt(ICCursor* marker, double& value);
    bool GetUpperAt(ICCursor* marker, double& value);

    CRecOrdA* GetRecord() const { return m_pRecord; }

protected:
    CBuffer_OrdA* GetBuffer() const;
    // Drops the block when it no longer matches what the graph shows.
    virtual void DropStaleBlock() {}
    // A copy of the points, the stale block dropped first; false without a block.
    bool ReadPoints(std::vector<OrdALinePoint>& points);
    RecordLabelLine DescribeLabelLine();
    bool GetLimitAt(ICCursor* marker, int kind, double& value);
    // Removes the stored copies of deleted labels on a line that never read the stored ones.
    void RemoveStoredLabels(const std::vector<QString>& titles);

    std::vector<CMovableLabel*> m_Labels; // owned
    CRecOrdA* m_pRecord;                  // not owned
    // The record's stored labels were read onto the line; without that a save removes none.
    bool m_LabelsLoaded = false;
};

// The amplitude line over the orders.
class CProviderOrdAmplitude : public CProvideOrdALine {
public:
    using CProvideOrdALine::CProvideOrdALine;
    bool GetYRange(CScale& scale) override;
    QString GetYAxisText() override;
    double GetValueAt(double x) override;
    double GetMarkerValue(ICCursor* marker) override;

protected:
    // A block loaded in another display unit or detection.
    void DropStaleBlock() override;
};

class CProviderOrdAAmplitude : public CProviderOrdAmplitude {
public:
    using CProviderOrdAmplitude::CProviderOrdAmplitude;
    int GetValueKind() override { return 1; }
};

// The phase line over the orders, folded by the phase type.
class CProviderOrdPhase : public CProvideOrdALine {
public:
    using CProvideOrdALine::CProvideOrdALine;
    bool GetYRange(CScale& scale) override;
    QString GetYAxisText() override;
    double GetValueAt(double x) override;
    double GetMarkerValue(ICCursor* marker) override;

protected:
    // A block folded by another phase type.
    void DropStaleBlock() override;
};

class CProviderOrdAPhase : public CProviderOrdPhase {
public:
    using CProviderOrdPhase::CProviderOrdPhase;
    int GetValueKind() override { return 2; }
};

// The factories of the real order-analysis providers (lines, polar data, polar plot of one
// order, filtered orbit), which every buffer takes by default.
OrdAProviderFactories MakeOrdAProviderFactories();
