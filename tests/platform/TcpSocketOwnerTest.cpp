// The owner of a loopback connection's far end, looked up by both of its ends: a live
// connection is found with this process's user, a wrong far end is not, and a closed one
// waiting out its time (whose line names no owner) is not mistaken for a root-owned socket.
#include "platform/ProcessHandle.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Endpoint {
    uint32_t address = 0;
    uint16_t port = 0;
};

Endpoint Local(int fd) {
    sockaddr_in a{};
    socklen_t size = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size);
    return {a.sin_addr.s_addr, ntohs(a.sin_port)};
}

class LoopbackPair : public ::testing::Test {
protected:
    void SetUp() override {
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        ASSERT_EQ(::listen(listener, 4), 0);
        server = Local(listener);
        client = ::socket(AF_INET, SOCK_STREAM, 0);
        a.sin_port = htons(server.port);
        ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        accepted = ::accept(listener, nullptr, nullptr);
        ASSERT_GE(accepted, 0);
        clientEnd = Local(client);
    }
    void TearDown() override {
        for (int fd : {client, accepted, listener})
            if (fd >= 0)
                ::close(fd);
    }
    int listener = -1, client = -1, accepted = -1;
    Endpoint server, clientEnd;
};

TEST_F(LoopbackPair, ALiveConnectionIsFoundByBothEndsOnly) {
    uint32_t uid = 12345;
    uint64_t inode = 0;
    ASSERT_TRUE(platform::FindTcpSocketOwner(clientEnd.address, clientEnd.port, server.address, server.port,
                                             uid, inode));
    EXPECT_EQ(uid, ::geteuid());
    struct stat own {};
    ASSERT_EQ(::fstat(client, &own), 0);
    EXPECT_EQ(inode, uint64_t(own.st_ino));
    EXPECT_FALSE(platform::FindTcpSocketOwner(clientEnd.address, clientEnd.port, server.address,
                                              uint16_t(server.port + 1), uid, inode));
}

TEST_F(LoopbackPair, AClosedConnectionWaitingOutItsTimeHasNoOwner) {
    // The client closes first, so its end stays listed in TIME_WAIT without an owner.
    ::close(client);
    client = -1;
    char byte;
    ASSERT_EQ(::read(accepted, &byte, 1), 0);
    ::close(accepted);
    accepted = -1;
    uint32_t uid = 12345;
    uint64_t inode = 0;
    EXPECT_FALSE(platform::FindTcpSocketOwner(clientEnd.address, clientEnd.port, server.address, server.port,
                                              uid, inode));
    EXPECT_EQ(uid, 12345u);
}

} // namespace
