#include "database/server/ServerSessionEnder.h"

#include <mutex>
#include <thread>
#include <vector>

namespace {

// Made at the first ending, after the connections' environment: it is gone, its threads joined,
// before that environment is.
class Endings {
public:
    ~Endings() {
        std::vector<std::thread> threads;
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            threads.swap(m_Threads);
        }
        for (std::thread& t : threads)
            t.join();
    }

    void Add(std::thread thread) {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Threads.push_back(std::move(thread));
    }

private:
    std::mutex m_Lock;
    std::vector<std::thread> m_Threads;
};

Endings& TheEndings() {
    static Endings endings;
    return endings;
}

} // namespace

void ServerSessionEnder::EndLater(std::function<void()> ending) {
    if (ending)
        TheEndings().Add(std::thread(std::move(ending)));
}
