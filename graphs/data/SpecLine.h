#pragma once

#include "core/MemoryLimiter.h"
#include "core/k220/PhysicalUnit.h"
#include "graphs/data/DataProvider.h"
#include "graphs/data/ProviderLine.h"
#include "graphs/data/RecordLabels.h"

#include <QString>

#include <atomic>
#include <cfloat>
#include <cstdint>
#include <mutex>
#include <vector>

class CBuffer_Spec;
class CDataCell;
class CMovableBand;
class CMovableLabel;
class CRecSpec;
class CSpecRecVector;
class GraphView;
class Labels;

// The x unit codes of a spectrum axis: 1 Hz, 2 RPM, 3 CPS, 4 CPM, 5 orders of the speed, 6 ms.
// The factor that turns Hz into the code's unit (code 5 divides by the speed in Hz); false for
// a code outside 1..6 and, for code 5, a speed that is not above 0 or not below DBL_MAX.
bool SpecXUnitFactor(int32_t code, double speedHz, double& factor);
// The unit row of codes 1 to 4 and 6; the undefined unit for any other code.
k220::PhysicalUnit SpecXUnitOfCode(int32_t code);

// The common base of the amplitude and phase lines of a spectrum record: the x axis in the
// unit the view asks for, the texts of painters and windows, the movable labels of the line
// with their storing, and the line's values as a block the memory limiter may free.
class CProvideSpecLine : public IProviderSpecLine, public IFreeAbleMemory, public IRecUser {
public:
    explicit CProvideSpecLine(CRecSpec* record);
    ~CProvideSpecLine() override;

    int GetKind() override { return 2; }
    bool GetXRange(CScale& scale) override;
    bool SnapX(const CScale& scale, double& x) override;
    bool GetXSpacing(double& spacing) override;
    bool GetXStart(double& start) override;
    QString GetXUnitText() override;
    QString GetInfoText() override;
    bool GetZValue(double& z) override;
    QString GetLegendText(bool noMilliseconds) override;
    QString GetTimeText() override;
    CDataCell* GetDataCell() override;
    bool IsActiveRecord() override;
    bool MakeActiveRecord() override;
    bool GetConfirmTime(double& ms) override;
    QString GetCellPathText() override;
    bool AddLabel(const QString& text, double dx, double dy, int userAnchor, double x, double y) override;
    bool SetLabelText(CMovableLabel* label, const QString& text, int userAnchor) override;
    bool DeleteLabel(CMovableLabel* label) override;
    bool DeleteUserLabels() override;
    int SaveLabels() override;

    // The cell's and the record's Id for a stored record; the line object for one without Id.
    uint64_t GetRecordKey() override;
    double GetSpacingHz() override;
    bool GetDbReference(double& reference) override;
    QString GetValueUnitText() override;
    void MarkLabelsDirty() override;
    double GetSpeedInUnit(const k220::PhysicalUnit& unit) override;
    bool RebuildLabels(int arg) override;
    std::vector<CMovableLabel*>* GetLabelList() override;
    QString GetActiveLabelId() override;
    bool GetOrderAtMarker(ICCursor* marker, double& order) override;
    bool MarkerToFrequency(ICCursor* marker, double& hz) override;
    bool WidthToFrequency(ICCursor* marker, double& hz) override;
    bool HidesDemodDc() override;
    bool IsMultiCell() override;

    // The seven operations the spectrum lines add.
    virtual double GetZoomHz();
    virtual double GetStoredSpeedInUnit(const k220::PhysicalUnit& unit);
    virtual std::vector<CMovableBand*>* GetBandOverlays() { return nullptr; }
    virtual bool GetWidthOrderAtMarker(ICCursor* marker, double& order);
    virtual bool BuildBearingLabels() { return false; }
    virtual bool RaiseActiveBearingLabels() { return false; }
    virtual bool BuildModeLabels(int mode, int arg) {
        (void)mode;
        (void)arg;
        return false;
    }

    // Whether a tool of the window's menu (codes 0 to 9) applies to this line.
    bool CanApplyTool(int tool);
    // The record's Id; 0 without a record.
    int GetRecordId();
    // The record's time (program time); 0 without a record.
    double GetRecordTime();

    // Deletes every label and empties the list.
    void ClearLabels();
    // Reloads a freed block: one read of the record fills all its providers.
    bool LoadData() override;

    CRecSpec* GetRecord() const { return Record; }
    CBuffer_Spec* GetBuffer() const;
    // The x unit code of the buffer; 1 without one.
    int32_t GetXUnitCode() const;

protected:
    // The value of a position of the x axis in the record's Hz; false when it can't be.
    bool AxisToFrequency(double value, double& hz);
    bool AxisToOrder(double value, double& order);
    // The view of the buffer's window; null without one.
    GraphView* GetView() const;
    // The stored labels are shown ("DisplayUserLabel" of the view, else the program default).
    bool ShowsStoredLabels() const;
    // What the shared record-label load and save need to know about this line.
    RecordLabelLine DescribeLabelLine();
    // Removes the stored copies of the user labels deleted from the line since its last save.
    bool RemoveDroppedLabels(const RecordLabelLine& line);

    // Two locks in the order of the graph data's locks: LabelWorkLock keeps one rebuild, edit or
    // save of the labels at a time and is taken before the buffer's; LabelLock guards the list
    // and is the last lock taken: nothing under it calls into the buffer, vector or record.
    std::recursive_mutex LabelWorkLock;
    std::recursive_mutex LabelLock;
    std::vector<CMovableLabel*> Labels;
    std::atomic<int32_t> LabelsDirty{0};
    // The record's stored labels were read into the list by the last rebuild; without that a
    // save must not remove stored labels the line never showed.
    bool LabelsLoaded = false;
    // The user labels deleted from the line and not yet saved.
    std::vector<QString> DroppedLabelIds;
    CRecSpec* Record; // not owned
};

// Reads the record's stored lines once and fills all its providers, converted into the
// buffer's value unit, detection and decibels. False, no provider changed, when the read fails.
bool LoadSpecRecordLines(CRecSpec* record);
