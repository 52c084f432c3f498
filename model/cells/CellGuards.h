#pragma once

#include <cstdio>

// Closes the file the variable holds when the guard goes out of scope; the variable is reset.
class CStdioFileClose {
public:
    explicit CStdioFileClose(std::FILE*& file) : m_File(file) {}
    ~CStdioFileClose() {
        if (m_File) {
            std::fclose(m_File);
            m_File = nullptr;
        }
    }
    CStdioFileClose(const CStdioFileClose&) = delete;
    CStdioFileClose& operator=(const CStdioFileClose&) = delete;

private:
    std::FILE*& m_File;
};

// Frees the array (allocated with new[]) that the variable holds when the guard goes out of
// scope; each element is destroyed before the block is freed. The variable may be set after
// the guard is made.
template <typename T> class CObjArrayRelease {
public:
    explicit CObjArrayRelease(T*& array) : m_Array(array) {}
    ~CObjArrayRelease() {
        delete[] m_Array;
        m_Array = nullptr;
    }
    CObjArrayRelease(const CObjArrayRelease&) = delete;
    CObjArrayRelease& operator=(const CObjArrayRelease&) = delete;

private:
    T*& m_Array;
};
