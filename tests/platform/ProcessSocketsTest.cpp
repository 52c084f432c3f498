// The socket of a connection found among the process's own by its two ports, and a read blocked
// on it in another thread ended by shutting the duplicate's receiving side, on loopback.
#include "platform/ProcessSockets.h"
#include "platform/TcpSocket.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <future>

namespace {

int PortOf(int fd, bool peer) {
    sockaddr_in address{};
    socklen_t length = sizeof(address);
    const int rc = peer ? getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length)
                        : getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    return rc == 0 ? ntohs(address.sin_port) : -1;
}

} // namespace

TEST(ProcessSockets, AConnectionsSocketIsFoundByItsPortsAndItsBlockedReadEndedFromAnotherThread) {
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(listen(listener, 1), 0);
    const int serverPort = PortOf(listener, false);
    const int client = socket(AF_INET, SOCK_STREAM, 0);
    address.sin_port = htons(uint16_t(serverPort));
    ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    const int accepted = accept(listener, nullptr, nullptr);
    ASSERT_GE(accepted, 0);
    const int clientPort = PortOf(client, false);

    // The accepted end runs the other way and is not taken for it.
    EXPECT_EQ(platform::DuplicateTcpSocket(clientPort, serverPort + 1), -1);
    EXPECT_EQ(platform::DuplicateTcpSocket(serverPort, serverPort), -1);
    int copy = platform::DuplicateTcpSocket(clientPort, serverPort);
    ASSERT_GE(copy, 0);
    EXPECT_NE(copy, client);
    EXPECT_EQ(PortOf(copy, true), serverPort);

    auto read = std::async(std::launch::async, [client] {
        char byte = 0;
        return recv(client, &byte, 1, 0);
    });
    EXPECT_EQ(read.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    platform::ShutSocketReads(copy);
    const bool ended = read.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    // A read still blocked would hold the test at its end.
    if (!ended)
        shutdown(client, SHUT_RDWR);
    ASSERT_TRUE(ended);
    EXPECT_EQ(read.get(), 0);
    // Writes of the owner still go out.
    EXPECT_EQ(send(client, "x", 1, MSG_NOSIGNAL), 1);
    char byte = 0;
    EXPECT_EQ(recv(accepted, &byte, 1, 0), 1);

    platform::CloseSocket(copy);
    close(client);
    close(accepted);
    close(listener);
}
