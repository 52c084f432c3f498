#pragma once

#include <functional>

// Ends the server sessions of connections the program gave up, each on a connection of its own in
// the background: a session whose client went away unseen (a proxy, a NAT or a firewall that
// dropped the flow) keeps its open transaction and its locks until the server's own time-outs.
class ServerSessionEnder {
public:
    // Runs the ending (a connection of its own, with bounded waits, that ends the session) on a
    // thread of its own; the caller does not wait for it, the program's end does.
    static void EndLater(std::function<void()> ending);
};
