#pragma once

#include <QString>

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
};
