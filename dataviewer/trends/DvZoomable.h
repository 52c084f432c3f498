#pragma once

#include <mutex>

class CScale;
class QWidget;

// A widget whose time axis the zoom control narrows, widens and resets. Only the first three
// operations do anything; the others return at once.
class IZoomable {
public:
    virtual ~IZoomable() = default;
    virtual void ZoomIn() = 0;
    virtual void ZoomOut() = 0;
    virtual void ResetZoom() = 0;
    virtual void Reserved3() {}
    virtual void Reserved4() {}
    virtual void Reserved5() {}
    virtual void Reserved6() {}
    virtual void Reserved7() {}
    virtual void Reserved8() {}
};

// The one implementation of the zoom that both trends share: the start of the time axis moves
// by 5 % of the span, its end stays, so the newest data stay in view.
class DVZoomableTimeAxis : public IZoomable {
public:
    void ZoomIn() override { MoveStart(-1); }
    void ZoomOut() override { MoveStart(1); }
    // A forced re-read, which fits the time axis to the data again.
    void ResetZoom() override;

protected:
    virtual CScale& ZoomTimeAxis() = 0;
    // The lock a collection thread also takes to change the axis; null when none does.
    virtual std::mutex* ZoomDataLock() { return nullptr; }
    virtual QWidget* ZoomWindow() = 0;
    virtual int ZoomUpdateData(bool force) = 0;

private:
    // The start moves to the end less the span changed by 5 % in the direction given.
    void MoveStart(int direction);
};
