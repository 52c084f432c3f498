#pragma once

#include "dataviewer/live/DvLiveRequests.h"
#include "dataviewer/polar/DvPolarFunc.h"

#include <mutex>

// The polar widgets that ask the unit for its next record: the data lock that the arrival of a
// live record and the painting share, and the data time paced in real-time mode.
class DVGraphPolarLive : public DVGraphPolar, public DVIDynDatReqst {
public:
    using DVGraphPolar::DVGraphPolar;
    ~DVGraphPolarLive() override;

    // The paint holds the data lock throughout.
    int DrawContent(platform::ui::Dc* dc, const platform::ui::RECT* area) override;
    // Measured from the values under the data lock.
    int GetMinimumWidth() override;
    double GetDataTime() override;
    // The stored data read again, or the next live record asked for, under the data lock.
    int UpdateData(bool force) override;

    virtual bool ReloadFromDatabase() = 0;

protected:
    // False, with the state set, when the widget's settings leave nothing to read.
    virtual bool CanRead() { return true; }
    // Asks for the next live record unless one is pending; waiting is shown only when no
    // other state is.
    void RequestLiveRecord();

    std::recursive_mutex m_DataLock;
};
