// What an OPC UA server sends, to the client on loopback: the input is the whole stream of the
// server's side of one connection (the acknowledgement, then chunks of the secure channel
// with policy None). The client connects (GetEndpoints, CreateSession, ActivateSession), then
// reads, browses, subscribes and takes what is published, and closes.
#include "online/opcua/ua/UaClient.h"

#include "PeerSupport.h"

#include <QByteArray>

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::LoopbackPeer peer;
    const QByteArray url = "opc.tcp://127.0.0.1:" + QByteArray::number(peer.Port()) + "/fuzz";
    peer.Serve({std::string(reinterpret_cast<const char*>(data), size)});
    {
        ua::ClientConfig config;
        config.timeoutMs = 2000; // the stream ends at once: no answer is ever waited for
        config.uaFolder = fuzz::Scratch() + "/work/ua";
        ua::UaClient client(config);
        if (ua::IsGood(client.Connect(url))) {
            std::vector<ua::DataValue> values;
            client.Read({ua::ReadValueId{ua::NodeId::Numeric(2, 1001), 13},
                         ua::ReadValueId{ua::NodeId::Numeric(0, 2258), 13}},
                        values);
            ua::Variant value;
            client.ReadValue(ua::NodeId::Numeric(2, 1002), value);
            ua::BrowseDescription node;
            node.nodeId = ua::NodeId::Numeric(0, 85); // Objects
            std::vector<ua::ReferenceDescription> references;
            client.BrowseAll(node, 100, references);
            uint32_t subscription = 0;
            if (ua::IsGood(client.CreateSubscription(ua::SubscriptionParameters{}, subscription)))
                client.RunOnce(1);
        }
    }
    peer.Finish();
    return 0;
}
