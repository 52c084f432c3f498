#pragma once

#include <cstdlib>

// Frees, with free(), the C-heap block that a pointer variable holds when the guard goes out
// of scope (normally or while an exception passes); nothing when the variable is null then.
// The guard only remembers where the variable is, so the variable may be set or reset after
// the guard is made; the variable itself is left as it is.
//
//     char* pBuffer = nullptr;
//     CPtrRelease release(&pBuffer);
//     pBuffer = static_cast<char*>(malloc(size));
template <typename T> class CPtrRelease {
public:
    explicit CPtrRelease(T** ppBlock) : m_ppBlock(ppBlock) {}
    ~CPtrRelease() {
        if (m_ppBlock != nullptr && *m_ppBlock != nullptr) {
            free(const_cast<void*>(static_cast<const volatile void*>(*m_ppBlock)));
        }
    }
    CPtrRelease(const CPtrRelease&) = delete;
    CPtrRelease& operator=(const CPtrRelease&) = delete;

private:
    T** m_ppBlock;
};
