// What a CTC system sends over the websocket: the input is one text message, parsed as the
// link parses what it receives and handed to the unit's dispatch; its Data (and each element
// of a Data array) is also read as a sensor of the system's list and as a settings update,
// and its time and error text as the unit reads them. The configured sensors have queue cells
// without data cells: a reading of one is read whole (its axes' samples), though no cell
// takes it.
#include "core/JsonUtils.h"
#include "database/OnlineStruct.h"
#include "online/units/OnlineUnitTypes.h"
#include "online/wireless/CtcCells.h"
#include "online/wireless/CtcLink.h"
#include "online/wireless/CtcParams.h"
#include "online/wireless/CtcUnit.h"
#include "online/wireless/WirelessJson.h"

#include "FuzzSupport.h"

#include <memory>

namespace {

CCTC_Unit& Unit() {
    static const std::unique_ptr<CCTC_Unit> unit = [] {
        OnlineStruct d;
        d.GUID = QStringLiteral("ctc-fuzz");
        d.Name = QStringLiteral("System");
        d.Type = OnlineUnitType::Ctc;
        d.Enable = 1;
        d.NetId = QStringLiteral("127.0.0.1:9");
        auto made = std::make_unique<CCTC_Unit>(d.ToText(), nullptr);
        // Configured sensors, so that messages naming them reach the settings checks.
        CTCSensorTable sensors;
        for (const uint32_t serial : {1001u, 2002u}) {
            CTCSensorEntry entry(serial);
            entry.PartNum = serial == 1001u ? CtcPartWs200 : CtcPartWs300;
            entry.ReadingState = 2;
            sensors[serial] = entry;
        }
        made->SetConfiguredSensors(sensors);
        for (const uint32_t serial : {1001u, 2002u})
            for (int32_t axis = 1; axis <= 3; ++axis)
                made->AppendCell(new CCTC_DC_Wb(made.get(), serial, axis, nullptr));
        return made;
    }();
    return *unit;
}

void ReadAsSensor(const Json::Value& data) {
    CTCSensorEntry listed;
    listed.FromSystemJson(data);
    CTCSensorEntry updated(7);
    updated.UpdateFromConfigJson(data);
    SYSTEMTIME time{};
    ParseCtcTime(data, time);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    MaskCtcSecrets(text);
    Json::Value message;
    if (!JsonParseUtf8(text, &message))
        return 0;
    Unit().DispatchMessage(message);
    const Json::Value& body = WirelessMember(message, "Data");
    ReadAsSensor(body);
    if (body.isArray())
        for (const Json::Value& item : body)
            ReadAsSensor(item);
    const Json::Value& error = WirelessMember(body, "Error");
    uint32_t serial = 0;
    if (error.isString())
        ParseFirstInteger(error.asString(), serial);
    return 0;
}
