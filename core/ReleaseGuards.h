#pragma once

#include <cstdlib>
#include <mutex>

// Scope guards for code that keeps C-heap blocks and raw owned objects, beside CPtrRelease.

// Frees a C-heap block when the guard ends; nothing for null.
class CMemfree {
public:
    explicit CMemfree(void* block) : m_block(block) {}
    virtual ~CMemfree() { free(m_block); }
    CMemfree(const CMemfree&) = delete;
    CMemfree& operator=(const CMemfree&) = delete;

private:
    void* m_block;
};

// The same guard under the name the older code uses.
using CMemRelease = CMemfree;

// A re-entrant lock: the thread that holds it may enter it again.
class CMyCriticalSection {
public:
    CMyCriticalSection() = default;
    virtual ~CMyCriticalSection() = default;
    CMyCriticalSection(const CMyCriticalSection&) = delete;
    CMyCriticalSection& operator=(const CMyCriticalSection&) = delete;

    void Enter() { m_mutex.lock(); }
    void Leave() { m_mutex.unlock(); }
    bool TryEnter() { return m_mutex.try_lock(); }
    // For std::lock_guard and std::unique_lock.
    void lock() { Enter(); }
    void unlock() { Leave(); }

private:
    std::recursive_mutex m_mutex;
};

// Leaves a critical section that its creator has just entered.
class CMyCSLock {
public:
    explicit CMyCSLock(CMyCriticalSection* section) : m_section(section) {}
    virtual ~CMyCSLock() {
        if (m_section != nullptr)
            m_section->Leave();
    }
    CMyCSLock(const CMyCSLock&) = delete;
    CMyCSLock& operator=(const CMyCSLock&) = delete;

private:
    CMyCriticalSection* m_section;
};

// Deletes the object that a pointer variable holds when the guard ends and sets it to null.
template <typename T> class CObjRelease {
public:
    explicit CObjRelease(T** ppObject) : m_ppObject(ppObject) {}
    virtual ~CObjRelease() {
        if (m_ppObject != nullptr && *m_ppObject != nullptr) {
            delete *m_ppObject;
            *m_ppObject = nullptr;
        }
    }
    CObjRelease(const CObjRelease&) = delete;
    CObjRelease& operator=(const CObjRelease&) = delete;

private:
    T** m_ppObject;
};

// Destroys the array (made with new[]) that a pointer variable holds when the guard ends; the
// variable is left as it is.
template <typename T> class CObjArrayRelease {
public:
    explicit CObjArrayRelease(T** ppArray) : m_ppArray(ppArray) {}
    virtual ~CObjArrayRelease() {
        if (m_ppArray != nullptr && *m_ppArray != nullptr)
            delete[] * m_ppArray;
    }
    CObjArrayRelease(const CObjArrayRelease&) = delete;
    CObjArrayRelease& operator=(const CObjArrayRelease&) = delete;

private:
    T** m_ppArray;
};
