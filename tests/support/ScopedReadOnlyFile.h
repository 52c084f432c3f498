#pragma once

#include <QFile>
#include <QString>

#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

// Takes the write permission of a file away while it lives (mode 0444), as a write-protected
// memory card shows its files; the old mode comes back afterwards. Under a user that writes
// whatever the mode says (root) the file stays writable: Effective tells.
class ScopedReadOnlyFile {
public:
    explicit ScopedReadOnlyFile(const QString& path) : m_path(QFile::encodeName(path)) {
        struct stat st;
        if (::stat(m_path.constData(), &st) == 0 && ::chmod(m_path.constData(), 0444) == 0)
            m_oldMode = st.st_mode & 07777;
    }
    ~ScopedReadOnlyFile() {
        if (m_oldMode >= 0)
            ::chmod(m_path.constData(), static_cast<mode_t>(m_oldMode));
    }
    ScopedReadOnlyFile(const ScopedReadOnlyFile&) = delete;
    ScopedReadOnlyFile& operator=(const ScopedReadOnlyFile&) = delete;

    // True when the file really cannot be opened for writing now.
    bool Effective() const { return m_oldMode >= 0 && ::access(m_path.constData(), W_OK) != 0; }

private:
    QByteArray m_path;
    int m_oldMode = -1;
};

} // namespace testsupport
