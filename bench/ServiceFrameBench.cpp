// A 256 KB status document in one service message over a loopback socket pair, sent with
// SendServiceMessage and read with ReceiveServiceMessage, against the plain way of the same
// frame in the same run: send of its bytes, one recv buffer, a jsoncpp parse and the UTF-8 to
// UTF-16 conversion of the members.
#include "online/servicelink/ServiceProtocol.h"

#include <benchmark/benchmark.h>
#include <json/json.h>

#include <QString>

#include <chrono>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>

namespace {

// A connected TCP pair on the loopback: a is the connecting end, which the benchmark sends from,
// and b the accepted end, which it reads from.
struct Pair {
    platform::SocketHandle a = platform::kInvalidSocket, b = platform::kInvalidSocket;
    Pair() {
        platform::ListenStage stage;
        // Port 0 lets the system choose a free port, so getsockname has to read the number back
        // before the connect can use it.
        platform::SocketHandle listening = platform::ListenTcpSocket("127.0.0.1", 0, stage);
        sockaddr_in address{};
        socklen_t size = sizeof address;
        ::getsockname(listening, reinterpret_cast<sockaddr*>(&address), &size);
        // The connect completes against the listen queue before anyone accepts, so one thread can
        // do both, in this order.
        ConnectServiceSocket(QStringLiteral("127.0.0.1"), ntohs(address.sin_port), a);
        b = platform::AcceptTcpSocket(listening, 2000);
        platform::CloseSocket(listening);
    }
    ~Pair() {
        platform::CloseSocket(a);
        platform::CloseSocket(b);
    }
};

ServiceMessage StatusMessage() {
    Json::Value devices(Json::arrayValue);
    std::string document = "{\"state\": \"waiting\", \"last_download\": \"20261227_101010\", \"devices\": [";
    // The size is tested before each entry is added, so the document ends with the first entry
    // that reaches 262,144 bytes and is slightly longer than that.
    for (int i = 0; document.size() < 256 * 1024; ++i)
        document += (i ? "," : "") + std::string("{\"name\": \"Měřicí jednotka ") + std::to_string(i) +
                    "\", \"net_id\": \"" + std::to_string(1000 + i) +
                    "\", \"state\": \"running\", \"saving_progress\": \"12.50%\", \"last_download\": "
                    "\"20261227_101010\"}";
    document += "]}";
    ServiceMessage message(QStringLiteral("INFO"));
    message.SetOk(QString::fromStdString(document));
    return message;
}

template <typename F> double Seconds(F&& f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_ServiceFrameVsPlain(benchmark::State& state) {
    Pair pair;
    const ServiceMessage status = StatusMessage();
    const std::string payload = status.ToJson();
    // The frame is the payload's byte count in decimal, a semicolon and the payload: 300 bytes of
    // JSON go out as "300;" and those bytes. It is built before the timing, so the plain side pays
    // for no serialising.
    const std::string frame = std::to_string(payload.size()) + ';' + payload;
    double ours = 0, plain = 0;
    for (auto _ : state) {
        ours += Seconds([&] {
            // A frame this long can exceed the socket buffers, and a blocking send would then wait
            // for a reader. Sending on a second thread lets this one read meanwhile; both sides
            // pay for the thread.
            std::thread sender([&] {
                ServiceMessage copy = status;
                SendServiceMessage(pair.a, copy);
            });
            ServiceMessage received;
            ReceiveServiceMessage(pair.b, received);
            sender.join();
            benchmark::DoNotOptimize(received);
        });
        // Both ways share one socket pair, so the first must have read its whole frame before this
        // one starts, or leftover bytes would lead this frame.
        plain += Seconds([&] {
            std::thread sender([&] {
                size_t sent = 0;
                while (sent < frame.size())
                    sent += static_cast<size_t>(
                        ::send(pair.a, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL));
            });
            // The frame's length is known here, so one allocation holds it all and recv repeats
            // until it is full, as a stream may deliver it in pieces.
            std::string buffer(frame.size(), '\0');
            size_t got = 0;
            while (got < buffer.size())
                got += static_cast<size_t>(::recv(pair.b, buffer.data() + got, buffer.size() - got, 0));
            sender.join();
            // The length is digits only, so the first semicolon is the separator even if the
            // payload contains others.
            const size_t start = buffer.find(';') + 1;
            Json::CharReaderBuilder builder;
            std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
            Json::Value root;
            std::string errors;
            reader->parse(buffer.data() + start, buffer.data() + buffer.size(), &root, &errors);
            std::vector<QString> values;
            for (const std::string& name : root.getMemberNames()) {
                const std::string value = root[name].asString();
                values.push_back(QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())));
            }
            benchmark::DoNotOptimize(values);
        });
    }
    // The ratio of the summed times, not a mean of ratios; above 1 the service functions are the
    // slower way.
    state.counters["ratio_to_plain"] = ours / plain;
}
BENCHMARK(BM_ServiceFrameVsPlain)->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace
