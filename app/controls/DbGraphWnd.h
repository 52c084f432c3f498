#pragma once
// PENDING: replaced by the interface of the window's content on merge.
#include <cstdint>
class IDbGraphWnd {
public:
    enum class Kind { Other, Spectrum, Time, Static, StaticTrend, Record };
    virtual ~IDbGraphWnd() = default;
    virtual Kind GetGraphKind() const { return Kind::Other; }
    virtual bool HasData() const { return false; }
    virtual bool CanChangeCursorType() const { return false; }
    virtual bool CanChangeGrid() const { return false; }
    virtual bool CanAutoScale() const { return false; }
    virtual bool CanChangeXUnit() const { return false; }
    virtual bool CanZoom() const { return false; }
    virtual bool CanSetStackedCount() const { return false; }
    virtual bool CanShowUserMarks() const { return false; }
    virtual bool AreUserMarksShown() const { return false; }
    virtual bool CanAddCursorMarks() const { return false; }
    virtual bool HasDeletableMarks() const { return false; }
    virtual bool CanSelectData() const { return false; }
    virtual bool CanSetAsReference() const { return false; }
    virtual bool CanChangeViewUnit() const { return false; }
    virtual bool CanUseBandView(uint32_t) const { return false; }
    virtual bool CanShowFamilies() const { return false; }
    virtual bool CanChangeQuantity() const { return false; }
    virtual bool CanScrollLines() const { return false; }
    virtual bool CanUseSpecCursor(uint32_t) const { return false; }
    virtual bool CanShowLabelKind(uint32_t) const { return false; }
    virtual bool CanJumpToPeak() const { return false; }
    virtual bool CanShowLimitDisplay(uint32_t) const { return false; }
    virtual int GetLimitLevelView() const { return 0; }
    virtual bool IsAutocorrelationOn() const { return false; }
    virtual bool CanPlaySound() const { return false; }
    virtual bool IsSoundPlaying() const { return false; }
};
