#pragma once

#include <QFile>
#include <QString>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace testsupport {

// Sets the mode of a file or folder while it lives; the old mode comes back afterwards. A root
// user would still write there: the calling thread then gives up its permission override for as
// long as the scope lives (capabilities are per thread), so write on the thread that made the
// scope.
class ScopedWriteProtection {
public:
    using Probe = bool (*)(const QByteArray& path);
    // writable tells whether the path can be written now, by trying it.
    ScopedWriteProtection(const QString& path, mode_t mode, Probe writable)
        : m_path(QFile::encodeName(path)), m_writable(writable) {
        struct stat st;
        if (::stat(m_path.constData(), &st) != 0 || ::chmod(m_path.constData(), mode) != 0)
            return;
        m_oldMode = st.st_mode & 07777;
        if (!m_writable(m_path))
            return;
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        if (::syscall(SYS_capget, &header, m_caps) != 0)
            return;
        __user_cap_data_struct dropped[2] = {m_caps[0], m_caps[1]};
        dropped[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
        m_capsDropped = ::syscall(SYS_capset, &header, dropped) == 0;
    }
    ~ScopedWriteProtection() {
        if (m_capsDropped) {
            __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
            ::syscall(SYS_capset, &header, m_caps);
        }
        if (m_oldMode >= 0)
            ::chmod(m_path.constData(), static_cast<mode_t>(m_oldMode));
    }
    ScopedWriteProtection(const ScopedWriteProtection&) = delete;
    ScopedWriteProtection& operator=(const ScopedWriteProtection&) = delete;

    // True when the path really cannot be written now.
    bool Effective() const { return m_oldMode >= 0 && !m_writable(m_path); }

private:
    QByteArray m_path;
    Probe m_writable;
    int m_oldMode = -1;
    __user_cap_data_struct m_caps[2] = {};
    bool m_capsDropped = false;
};

// Takes the write permission of a file away (mode 0444), as a write-protected memory card shows
// its files.
class ScopedReadOnlyFile : public ScopedWriteProtection {
public:
    explicit ScopedReadOnlyFile(const QString& path) : ScopedWriteProtection(path, 0444, &Writable) {}

private:
    // Tried, not asked with access(): root's answer there follows its permitted capabilities,
    // not the effective ones a write goes by.
    static bool Writable(const QByteArray& path) {
        const int fd = ::open(path.constData(), O_WRONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        ::close(fd);
        return true;
    }
};

// Takes the write permission of a folder away (mode 0555): no file can be made in it.
class ScopedReadOnlyFolder : public ScopedWriteProtection {
public:
    explicit ScopedReadOnlyFolder(const QString& path) : ScopedWriteProtection(path, 0555, &Writable) {}

private:
    static bool Writable(const QByteArray& path) {
        const int fd = ::open(path.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        ::close(fd);
        return true;
    }
};

} // namespace testsupport
