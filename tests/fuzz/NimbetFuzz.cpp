// What a Nimbet gateway answers: the input is the JSON body of an answer. It comes over HTTP
// on loopback as the gateway's sensor list, and is read as a cached reading by the decoders
// of the queue cells (the reading's time, the traces of the three axes and their spectra).
#include "core/JsonUtils.h"
#include "core/ProgramKind.h"
#include "database/OnlineStruct.h"
#include "online/units/OnlineUnitTypes.h"
#include "online/wireless/NimbetCells.h"
#include "online/wireless/NimbetSignals.h"
#include "online/wireless/NimbetUnit.h"
#include "online/wireless/WirelessJson.h"

#include "PeerSupport.h"

#include <memory>
#include <vector>

namespace {

Nimbet_Unit& Unit(uint16_t port) {
    static const std::unique_ptr<Nimbet_Unit> unit = [port] {
        SetRunningInCollector(true);
        OnlineStruct d;
        d.GUID = QStringLiteral("nimbet-fuzz");
        d.Name = QStringLiteral("Gateway");
        d.Type = OnlineUnitType::Nimbet;
        d.Enable = 1;
        d.NetId = QStringLiteral("http://127.0.0.1:%1").arg(port);
        return std::make_unique<Nimbet_Unit>(d.ToText(), nullptr);
    }();
    return *unit;
}

void ReadAsReading(const std::string& body) {
    Json::Value reading;
    if (!JsonParseUtf8(body, &reading))
        return;
    SYSTEMTIME time{};
    const Json::Value& stamp = WirelessMember(reading, "time");
    if (stamp.isString())
        ParseGatewayTime(stamp.asString(), time);
    GetReadingTime(reading);
    GetTraceLength(reading);
    GetTraceRate(reading);
    std::vector<kiss_fft_cpx> samples;
    for (int32_t channel = 0; channel <= 3; ++channel)
        ReadNimbetTrace(reading, channel, samples);
    int32_t n = 0;
    double df = 0;
    ComputeNimbetSpectrum(reading, 1, k220::UnitG, false, 1.0, samples, n, df);
    ComputeNimbetSpectrum(reading, 3, k220::UnitMmPerS, true, 6.25, samples, n, df);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::LoopbackPeer peer;
    const std::string body(reinterpret_cast<const char*>(data), size);
    Nimbet_Unit& unit = Unit(peer.Port());
    peer.Serve({fuzz::HttpAnswer(200, body)});
    NimbetSensorTable table;
    if (!unit.ReadGatewaySensors(table))
        fuzz::Fail("the gateway's answer 200 was not taken");
    peer.Finish();
    unit.Sensors.clear();
    ReadAsReading(body);
    return 0;
}
