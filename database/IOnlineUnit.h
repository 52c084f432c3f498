#pragma once

#include <QString>

#include <cstdint>
#include <vector>

// Type codes an online unit answers with GetUnitType.
namespace OnlineUnitType {
inline constexpr int T516 = 1;
inline constexpr int OstrelOpcUa = 2; // OPC UA unit of the Ostrel family
inline constexpr int T600 = 4;
inline constexpr int Daz6000OpcDa = 5; // OPC DA unit of a DAZ 6000 system
inline constexpr int GenericOpcDa = 6;
inline constexpr int GenericOpcUa = 7;
inline constexpr int Ctc = 8;
inline constexpr int Nimbet = 9;
} // namespace OnlineUnitType

// An online monitoring unit as the cells and the database see it. The unit manager of a
// database owns the units; everyone else holds plain pointers.
class IOnlineUnit {
public:
    virtual ~IOnlineUnit() = default;

    virtual int GetUnitType() const = 0; // one of OnlineUnitType
    virtual bool IsEnabled() const = 0;
    virtual bool IsConnected() const = 0;
    virtual QString GetName() const = 0;
    virtual QString GetGuid() const = 0;

    // Non-zero when the unit offers current (live) values.
    virtual int GetCurrentValuesAvailable() const { return 0; }
    // Stops a running current-values worker and starts a new one.
    virtual void RestartCurrentValuesThread() {}
    // Signals the current-values worker to end and waits for it; nothing without one.
    virtual void StopCurrentValuesThread() {}
    void RestartWorker() { RestartCurrentValuesThread(); }
    // Measures the cells at once; the results come back through the database's measure-now
    // reports. False with a message when the unit cannot.
    virtual bool MeasureNow(QString& message, const std::vector<int32_t>& cellIds) {
        (void)message;
        (void)cellIds;
        return false;
    }
};
