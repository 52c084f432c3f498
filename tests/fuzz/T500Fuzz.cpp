// What a T500-family unit sends on its request port, to the client on loopback: the input is
// the unit's side of one connection, a series of frames. The client asks for the measurement
// list, the latest values of what it lists, and then the requests whose replies it decodes;
// each value that came is read by every decoder of the data block, and its value block writes
// and reads back the same.
#include "online/t516/T500Client.h"

#include "PeerSupport.h"

#include <QList>

#include <array>
#include <vector>

namespace {

void Decode(CT500ClientMeas& meas) {
    if (!meas.HasValue())
        return;
    double a = 0, b = 0;
    float f1 = 0, f2 = 0, f3 = 0;
    std::vector<float> v1, v2, v3, v4;
    std::vector<double> d1, d2;
    std::vector<uint8_t> bytes;
    int32_t n = 0, flag = 0;
    uint64_t aux = 0;
    T500ValueHeader header{};
    meas.GetScalar(a);
    meas.GetValuePair(true, a, b);
    meas.GetValuePair(false, a, b);
    meas.GetThreeFloats(f1, f2, f3);
    meas.GetThreeFloatArrays(v1, v2, v3, n);
    meas.GetWidenedPair(a, b);
    meas.GetFloatsAndBytes(v1, bytes, n);
    meas.GetByteDoublePairs(d1, bytes, n);
    meas.GetFloatChannels(v1, v2, v3, v4, n, aux);
    meas.GetTwoFloatsAndArray(f1, f2, v1, n);
    meas.GetDoubleArray(d1, n, flag);
    meas.GetTwoFloatArraysAndBytes(v1, v2, bytes, n);
    meas.GetTwoByteDoubleSeries(d1, d2, bytes, n);
    meas.GetFloatQuad(v1, v2, v3, v4, n);
    meas.GetDoublePairs(d1, n);
    meas.GetRaw16(bytes, n);
    meas.GetRecord79(bytes, header);
    meas.GetMeasTime();
    meas.GetUtcMeasTime();
    meas.IsTimeInvalid();
    meas.GetSpeedHz();
    meas.GetCountMax();
    meas.GetAux1();
    meas.GetAux2();
    meas.GetElementCount();
    k220::PhysicalUnit unit{};
    meas.GetSetupUnit(unit);

    QByteArray blob;
    if (!meas.GetValueBlob(blob))
        fuzz::Fail("a measurement with a value gives no value block");
    const QByteArray data = meas.GetData();
    const T500ValueHeader before = meas.GetHeader();
    if (!meas.SetValueBlob(blob) || meas.GetData() != data || meas.GetHeader() != before)
        fuzz::Fail("a value block does not read back as written");
    QByteArray named;
    meas.GetNamedValueBlob(named);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::LoopbackPeer peer;
    peer.Serve({std::string(reinterpret_cast<const char*>(data), size)});
    {
        CT500_Client client(QStringLiteral("127.0.0.1"), peer.Port());
        // A failed request closes the connection; the next would open another, which the peer
        // does not serve, so each request runs only while the first connection stands. The
        // requests that fall back on the packet ports are left out.
        T500MeasList list;
        client.GetMeasList(list);
        if (client.IsConnected() && !list.empty()) {
            std::vector<IT500Meas*> all;
            for (auto& [name, meas] : list)
                all.push_back(meas.get());
            client.ReadActualValues(all);
            for (auto& [name, meas] : list)
                Decode(*meas);
        }
        int32_t number = 0;
        if (client.IsConnected())
            client.GetConfigVersion(number);
        std::array<int16_t, 4> version{};
        if (client.IsConnected())
            client.GetUnitFileVersion(QStringLiteral("/quelm/meas.exe"), version);
        QList<QByteArray> lines;
        if (client.IsConnected())
            client.ReadLogs(lines);
        uint64_t queued = 0;
        if (client.IsConnected())
            client.GetQueueSize(queued);
        QByteArray table;
        if (client.IsConnected())
            client.ReadItemTable(table);
        QByteArray file;
        if (client.IsConnected())
            client.ReadUnitFile(QStringLiteral("/quelm/setup.bin"), file);
    }
    peer.Finish();
    return 0;
}
