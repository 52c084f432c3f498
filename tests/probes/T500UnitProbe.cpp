// The simulated T500 unit in a process of its own: prints its address, serves until its
// standard input closes. Arguments: items for its queue.
#include "online/SimUnit.h"

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv) {
    sim::SimUnit unit;
    if (!unit.IsListening())
        return 1;
    unit.With([&](sim::State& s) {
        for (int i = 1; i < argc; ++i)
            s.queue.emplace_back(argv[i]);
        s.logText = "probe\n";
        return 0;
    });
    std::printf("%s\n", unit.Address().toLatin1().constData());
    std::fflush(stdout);
    char c;
    while (::read(0, &c, 1) > 0) {
    }
    return 0;
}
