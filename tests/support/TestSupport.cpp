/*
 * Gives the tests a private world to run in: one root folder per process, with the home, XDG and
 * ODBC settings of the environment pointing below it. PrepareProcessTempRoot builds that world and
 * records the root last; each TempFolder made afterwards lies under it. The Scoped classes save a
 * piece of process state when constructed and put it back when destroyed, so nested ones must end
 * in reverse order. The remaining functions read and write whole files, run test programs as child
 * processes, measure address space and hand out loopback ports.
 */
#include "support/TestSupport.h"

#include <QDir>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <fstream>
#include <unistd.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/socket.h>

#include <clocale>
#include <cstdlib>
#include <ctime>

namespace testsupport {

namespace {
QString g_root;
}

void SetProcessTempRoot(const QString& root) {
    g_root = root;
}

QString ProcessTempRoot() {
    return g_root;
}

// The caller keeps ownership of root, whose folder normally goes with the object, so it has to
// outlive the tests. An invalid root returns before any variable is changed.
bool PrepareProcessTempRoot(const QTemporaryDir& root) {
    if (!root.isValid())
        return false;
    const QByteArray base = root.path().toLocal8Bit();
    for (const char* sub :
         {"home", "home/.config", "home/.local/share", "home/.cache", "home/Documents", "runtime"})
        QDir().mkpath(root.path() + "/" + sub);
    qputenv("HOME", base + "/home");
    qputenv("XDG_CONFIG_HOME", base + "/home/.config");
    qputenv("XDG_DATA_HOME", base + "/home/.local/share");
    qputenv("XDG_CACHE_HOME", base + "/home/.cache");
    // The system-wide search lists point into the private home too, so lookups do not fall through
    // to the machine's own data and settings.
    qputenv("XDG_DATA_DIRS", base + "/home/.local/share");
    qputenv("XDG_CONFIG_DIRS", base + "/home/.config");
    qputenv("XDG_DOCUMENTS_DIR", base + "/home/Documents");
    qputenv("XDG_RUNTIME_DIR", base + "/runtime");
    // The XDG rules want the runtime folder open to its owner alone, and Qt checks this.
    QFile::setPermissions(root.path() + "/runtime",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The machine's ODBC drivers are not the tests': a test that needs one names it in an ini
    // folder of its own (the MariaDB fixture does).
    if (qEnvironmentVariableIsEmpty("ODBCSYSINI")) {
        // A child started by RunTestProgram inherits ODBCSYSINI, so it skips this block and goes
        // on using its parent's ini folder.
        QDir().mkpath(root.path() + "/odbc");
        // Opening the temporary QFile for writing is enough to leave an empty file behind; it
        // closes at the end of the statement.
        QFile(root.path() + "/odbc/odbcinst.ini").open(QIODevice::WriteOnly);
        QFile(root.path() + "/odbc/odbc.ini").open(QIODevice::WriteOnly);
        qputenv("ODBCSYSINI", base + "/odbc");
        qputenv("ODBCINSTINI", "odbcinst.ini");
        qputenv("ODBCINI", base + "/odbc/odbc.ini");
        // The private MariaDB server names its driver in this folder (odbc/MariaDbServer.h).
        qputenv("ORVEX_TEST_ODBCSYSINI", base + "/odbc");
    }
    SetProcessTempRoot(root.path());
    return true;
}

// Before a root is recorded, g_root is empty and the folder lands directly in the system's
// temporary folder.
TempFolder::TempFolder()
    : m_dir(std::make_unique<QTemporaryDir>((g_root.isEmpty() ? QDir::tempPath() : g_root) + "/t-XXXXXX")) {}

// Defined here because the header only forward-declares QTemporaryDir, and unique_ptr needs the
// complete type to delete it.
TempFolder::~TempFolder() = default;

QString TempFolder::path() const {
    return m_dir->path();
}

QString TempFolder::file(const QString& name) const {
    return m_dir->path() + u'/' + name;
}

ScopedLocale::ScopedLocale(const char* name) {
    // A null name only queries. The answer is copied because the next setlocale call may overwrite
    // the C library's string.
    if (const char* old = std::setlocale(LC_ALL, nullptr))
        m_oldAll = old;
    m_ok = std::setlocale(LC_ALL, name) != nullptr;
}

ScopedLocale::~ScopedLocale() {
    std::setlocale(LC_ALL, m_oldAll.isEmpty() ? "C" : m_oldAll.constData());
}

ScopedEnv::ScopedEnv(const char* name, const QByteArray& value) : m_name(name) {
    // Kept apart from the value, so that a variable that was set but empty is not confused with
    // one that was unset.
    m_had = qEnvironmentVariableIsSet(name);
    m_old = qgetenv(name);
    qputenv(name, value);
    if (m_name == "TZ")
        tzset();
}

ScopedEnv::~ScopedEnv() {
    if (m_had)
        qputenv(m_name.constData(), m_old);
    else
        qunsetenv(m_name.constData());
    if (m_name == "TZ")
        tzset();
}

QByteArray ReadBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(bytes) == bytes.size();
}

// An existing empty file comes back empty, while a file that was absent is removed again.
ScopedFileRestore::ScopedFileRestore(const QString& path) : m_path(path), m_had(QFile::exists(path)) {
    if (m_had)
        m_bytes = ReadBytes(path);
}

ScopedFileRestore::~ScopedFileRestore() {
    if (m_had)
        WriteBytes(m_path, m_bytes);
    else
        QFile::remove(m_path);
}

QString ReadUtf16LeText(const QString& path) {
    const QByteArray bytes = ReadBytes(path);
    // Two bytes make one code unit, so an odd last byte is dropped: 7 bytes give 3 units.
    QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

ChildRun RunTestProgram(const QString& filter, const QList<std::pair<QString, QString>>& variables,
                        int timeoutMs, const QString& program) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : variables)
        env.insert(name, value);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(program.isEmpty() ? QCoreApplication::applicationFilePath() : program,
                {QStringLiteral("--gtest_filter=") + filter});
    ChildRun run;
    // False also when the program never started, so look at finished before trusting exitCode. A
    // run killed after the timeout counts as crashed too.
    run.finished = child.waitForFinished(timeoutMs);
    if (!run.finished) {
        child.kill();
        child.waitForFinished(5000);
    }
    run.output = child.readAll();
    run.crashed = child.exitStatus() != QProcess::NormalExit;
    run.exitCode = child.exitCode();
    return run;
}

QProcessEnvironment ProgramEnvironment(const QString& base) {
    for (const char* sub : {"home/.config", "home/.local/share", "home/.cache", "runtime"})
        QDir().mkpath(base + u'/' + QLatin1String(sub));
    QFile::setPermissions(base + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", base + "/home");
    env.insert("XDG_CONFIG_HOME", base + "/home/.config");
    env.insert("XDG_DATA_HOME", base + "/home/.local/share");
    env.insert("XDG_CACHE_HOME", base + "/home/.cache");
    env.insert("XDG_RUNTIME_DIR", base + "/runtime");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // With both display variables gone, the program cannot find the user's desktop through them.
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    return env;
}

// The first number in statm is the total size in pages: 25000 pages of 4096 bytes give 102400000.
// An unreadable file gives 0.
rlim_t AddressSpaceInUse() {
    std::ifstream statm("/proc/self/statm");
    unsigned long pages = 0;
    statm >> pages;
    return static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
}

int ReserveLoopbackPort() {
    // This folder lies outside the process root because all test processes must meet at the same
    // lock files.
    const QString folder = QDir::tempPath() + QStringLiteral("/orvex-test-ports");
    QDir().mkpath(folder);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return 0;
        // The port stays zero, which asks the kernel to choose a free one; getsockname then tells
        // which.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        int port = 0;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
            port = ntohs(address.sin_port);
        ::close(fd);
        if (port == 0)
            return 0;
        // The claim lasts as long as the process: its lock goes with its descriptor.
        const QByteArray path = QFile::encodeName(folder + QStringLiteral("/") + QString::number(port));
        const int lock = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        // Without a lock file the kernel's pick is still returned, just unclaimed.
        if (lock < 0)
            return port;
        // The descriptor stays open on purpose, since closing it would end the claim. Because
        // flock belongs to each open, a second call in this process is refused the same port as
        // well. A leftover file blocks nobody; only a held lock does, and then the loop asks for
        // another port.
        if (::flock(lock, LOCK_EX | LOCK_NB) == 0)
            return port;
        ::close(lock);
    }
    return 0;
}

} // namespace testsupport
