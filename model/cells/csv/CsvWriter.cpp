/*
 * Turns text and numbers into the bytes of a CSV file. The Write calls pass characters through Put
 * into one 64 KiB buffer, and Flush hands it to the descriptor when it is full or on Close. The
 * descriptor doubles as the open state: Fail sets it to -1, so later writes stop at their first
 * test. The failure flag lasts until the next Open.
 */
#include "model/cells/csv/CsvWriter.h"

#include "model/cells/csv/CsvText.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

CsvWriter::CsvWriter() : m_Buffer(new char[kSize]) {}

CsvWriter::~CsvWriter() {
    // The answer is lost here; a caller that must know whether the data arrived calls Close itself
    // first.
    Close();
}

bool CsvWriter::Open(const QString& path) {
    Close();
    m_Failed = false;
    m_Used = 0;
    QString native = path;
    native.replace(u'\\', u'/');
    // O_CLOEXEC keeps the descriptor out of programs started by exec.
    m_Fd = ::open(QFile::encodeName(native).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    return m_Fd >= 0;
}

void CsvWriter::Fail() {
    m_Failed = true;
    m_Used = 0;
    if (m_Fd >= 0) {
        ::close(m_Fd);
        m_Fd = -1;
    }
}

bool CsvWriter::Flush() {
    if (m_Fd < 0) {
        m_Failed = true;
        return false;
    }
    size_t done = 0;
    while (done < m_Used) {
        const ssize_t n = ::write(m_Fd, m_Buffer.get() + done, m_Used - done);
        // A signal interrupted the call before any byte was taken, so the same range is tried
        // again.
        if (n < 0 && errno == EINTR)
            continue;
        // Zero counts as a failure too, as retrying it could loop forever.
        if (n <= 0) {
            Fail();
            return false;
        }
        done += size_t(n);
    }
    m_Used = 0;
    return true;
}

bool CsvWriter::Write(const QString& text) {
    if (m_Fd < 0) {
        m_Failed = true;
        return false;
    }
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u == u'\n') {
            if (!Put('\r') || !Put('\n'))
                return false;
        } else if (!Put(u <= 0xFF ? char(uint8_t(u)) : '?')) {
            return false;
        }
    }
    return true;
}

bool CsvWriter::Write(const char* text, size_t length) {
    if (m_Fd < 0) {
        m_Failed = true;
        return false;
    }
    for (size_t i = 0; i < length; ++i) {
        if (text[i] == '\n' && !Put('\r'))
            return false;
        if (!Put(text[i]))
            return false;
    }
    return true;
}

bool CsvWriter::Write(const char* text) {
    return Write(text, std::strlen(text));
}

bool CsvWriter::WriteLine(const QString& text) {
    return Write(text) && EndLine();
}

bool CsvWriter::EndLine() {
    return Write("\n", 1);
}

bool CsvWriter::WriteField(const QString& text, const QString& separator) {
    return Write(text) && Write(separator);
}

bool CsvWriter::WriteField(const char* text, size_t length, const QString& separator) {
    return Write(text, length) && Write(separator);
}

bool CsvWriter::WriteNumberField(double x) {
    // Two spare bytes take the "; " that is appended in place.
    char text[kCsvNumberChars + 2];
    size_t n = CsvNumberChars(x, text);
    if (n == 0)
        return Write(CsvNumberText(x)) && Write("; ", 2);
    text[n++] = ';';
    text[n++] = ' ';
    return Write(text, n);
}

bool CsvWriter::Close() {
    if (m_Fd < 0)
        return !m_Failed;
    const bool flushed = Flush();
    // A failed Flush has already closed the descriptor, and a second close could hit a reused
    // number.
    if (m_Fd >= 0) {
        if (::close(m_Fd) != 0)
            m_Failed = true;
        m_Fd = -1;
    }
    return flushed && !m_Failed;
}
