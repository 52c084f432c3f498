#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// A sliding-window percentile (with 50 % a running median): output i is the element of a fixed
// rank of input[i - h .. i + h], the indices clamped to the input, so the edges repeat the first
// and the last sample. The window is kept sorted and shifted in place.
namespace SignalAnalysis {

// The window's samples in arrival order: a ring that keeps its storage between calls, so that
// sliding the window never allocates.
class SampleQueue {
public:
    void clear() {
        m_head = 0;
        m_size = 0;
    }
    size_t size() const { return m_size; }
    double front() const { return m_ring[m_head]; }
    void pop_front() {
        m_head = m_head + 1 == m_ring.size() ? 0 : m_head + 1;
        --m_size;
    }
    void push_back(double v) {
        if (m_size == m_ring.size())
            Grow();
        size_t tail = m_head + m_size;
        if (tail >= m_ring.size())
            tail -= m_ring.size();
        m_ring[tail] = v;
        ++m_size;
    }
    void reserve(size_t n) {
        while (m_ring.size() < n)
            Grow();
    }

private:
    void Grow() {
        std::vector<double> bigger(std::max<size_t>(8, 2 * m_ring.size()));
        for (size_t i = 0; i < m_size; ++i)
            bigger[i] = m_ring[(m_head + i) % m_ring.size()];
        m_ring.swap(bigger);
        m_head = 0;
    }

    std::vector<double> m_ring;
    size_t m_head = 0;
    size_t m_size = 0;
};

class RunningPercentile {
public:
    RunningPercentile(uint64_t halfWidth, uint64_t percent);

    // Writes `count` filtered samples; a count of 0 reads and writes nothing.
    void Apply(const double* input, double* output, uint64_t count);

    uint64_t halfWidth;
    // (h x percent x 2) / 100, truncated: 50 % gives h.
    uint64_t rank;
    std::vector<double> sorted;
    SampleQueue fifo;
    uint64_t next = 0;
    uint32_t windowLength;
};

} // namespace SignalAnalysis
