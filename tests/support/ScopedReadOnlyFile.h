#pragma once

#include <QFile>
#include <QString>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace testsupport {

// Takes the write permission of a file away while it lives (mode 0444), as a write-protected
// memory card shows its files; the old mode comes back afterwards. A root user would still write
// it: the calling thread then gives up its permission override for as long as the scope lives
// (capabilities are per thread), so open it on the thread that made the scope. Effective tells
// whether the file really cannot be written.
class ScopedReadOnlyFile {
public:
    explicit ScopedReadOnlyFile(const QString& path) : m_path(QFile::encodeName(path)) {
        struct stat st;
        if (::stat(m_path.constData(), &st) != 0 || ::chmod(m_path.constData(), 0444) != 0)
            return;
        m_oldMode = st.st_mode & 07777;
        if (!Writable())
            return;
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        if (::syscall(SYS_capget, &header, m_caps) != 0)
            return;
        __user_cap_data_struct dropped[2] = {m_caps[0], m_caps[1]};
        dropped[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
        m_capsDropped = ::syscall(SYS_capset, &header, dropped) == 0;
    }
    ~ScopedReadOnlyFile() {
        if (m_capsDropped) {
            __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
            ::syscall(SYS_capset, &header, m_caps);
        }
        if (m_oldMode >= 0)
            ::chmod(m_path.constData(), static_cast<mode_t>(m_oldMode));
    }
    ScopedReadOnlyFile(const ScopedReadOnlyFile&) = delete;
    ScopedReadOnlyFile& operator=(const ScopedReadOnlyFile&) = delete;

    // True when the file really cannot be opened for writing now.
    bool Effective() const { return m_oldMode >= 0 && !Writable(); }

private:
    // Tried, not asked with access(): root's answer there follows its permitted capabilities,
    // not the effective ones a write goes by.
    bool Writable() const {
        const int fd = ::open(m_path.constData(), O_WRONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        ::close(fd);
        return true;
    }

    QByteArray m_path;
    int m_oldMode = -1;
    __user_cap_data_struct m_caps[2] = {};
    bool m_capsDropped = false;
};

} // namespace testsupport
