#pragma once

#include <QString>

#include <cstddef>
#include <memory>

// The 8-bit text file of a CSV export. Characters up to U+00FF are their own byte (the
// degree sign 0xB0, the micro sign 0xB5), anything above is "?", and every line feed is
// written as CR LF, so the bytes are the same on every machine and under every locale. No
// byte-order mark. A failed write (a full disk, a file-size limit) closes the file; every
// later write and Close then answer false. Nothing throws.
class CsvWriter {
public:
    CsvWriter();
    ~CsvWriter();
    CsvWriter(const CsvWriter&) = delete;
    CsvWriter& operator=(const CsvWriter&) = delete;

    // Creates or truncates the file (mode 0644 for a new one); false when it cannot be opened.
    bool Open(const QString& path);
    bool IsOpen() const { return m_Fd >= 0; }
    // False once a write has failed.
    bool IsGood() const { return !m_Failed; }

    bool Write(const QString& text);
    // Plain ASCII bytes; a "\n" among them becomes CR LF as well.
    bool Write(const char* text, size_t length);
    bool Write(const char* text);
    // The text, then CR LF.
    bool WriteLine(const QString& text);
    bool EndLine();
    // Each text followed by the separator.
    bool WriteField(const QString& text, const QString& separator);
    bool WriteField(const char* text, size_t length, const QString& separator);
    // The CSV number text (CsvNumberText), then "; ".
    bool WriteNumberField(double x);

    // Writes out what is buffered and closes; true when every write since Open succeeded.
    bool Close();

private:
    bool Put(char c) {
        if (m_Used == kSize && !Flush())
            return false;
        m_Buffer[m_Used++] = c;
        return true;
    }
    bool Flush();
    void Fail();

    static constexpr size_t kSize = 64 * 1024;
    std::unique_ptr<char[]> m_Buffer;
    size_t m_Used = 0;
    int m_Fd = -1;
    bool m_Failed = false;
};
