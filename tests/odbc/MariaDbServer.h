#pragma once

// A private MariaDB server for the ODBC tests and benchmark: a data folder made by
// mariadb-install-db in a temporary folder, mariadbd on a free loopback port, and a private
// ODBCSYSINI naming the "MariaDB Unicode" driver. The server dies with this process.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <array>
#include <chrono>
#include <cstdlib>
#include <glob.h>
#include <thread>

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sql.h>
#include <sqlext.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace odbctest {

inline QString FindProgram(const QString& name, const QStringList& extraFolders) {
    QStringList folders = QString::fromLocal8Bit(qgetenv("PATH")).split(u':', Qt::SkipEmptyParts);
    folders += extraFolders;
    for (const QString& folder : folders) {
        const QString path = folder + u'/' + name;
        if (::access(QFile::encodeName(path).constData(), X_OK) == 0)
            return path;
    }
    return QString();
}

inline QString FindMariaDbDriver() {
    glob_t found{};
    QString path;
    if (::glob("/usr/lib/*/odbc/libmaodbc.so", 0, nullptr, &found) == 0 && found.gl_pathc > 0)
        path = QString::fromLocal8Bit(found.gl_pathv[0]);
    globfree(&found);
    return path;
}

inline int FreeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return 0;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof(addr);
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    ::close(fd);
    return port;
}

// Runs a program to its end with its output in logPath; its exit code, or -1.
inline int RunProgram(const QStringList& argv, const QString& logPath) {
    const pid_t pid = ::fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        const int log = ::open(QFile::encodeName(logPath).constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (log >= 0) {
            ::dup2(log, 1);
            ::dup2(log, 2);
        }
        std::vector<QByteArray> args;
        for (const QString& a : argv)
            args.push_back(QFile::encodeName(a));
        std::vector<char*> ptrs;
        for (QByteArray& a : args)
            ptrs.push_back(a.data());
        ptrs.push_back(nullptr);
        ::execv(ptrs[0], ptrs.data());
        ::_exit(127);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class MariaDbServer {
public:
    static constexpr const char* kPassword = "odbc-Test-7";

    ~MariaDbServer() {
        Stop();
        if (!m_Folder.isEmpty())
            QDir(m_Folder).removeRecursively();
    }

    // Makes the folder, the driver ini and the data folder once, then starts the server (again
    // on the same port after Kill or Stop) and sets the root password; false with the reason in
    // error.
    bool Start(QString& error) {
        if (m_Folder.isEmpty() && !Prepare(error))
            return false;
        return Launch(error);
    }

    // SIGTERM, SIGKILL after 5 s.
    void Stop() {
        if (m_Pid <= 0)
            return;
        ::kill(m_Pid, SIGTERM);
        for (int i = 0; i < 100; ++i) {
            if (::waitpid(m_Pid, nullptr, WNOHANG) == m_Pid) {
                m_Pid = 0;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ::kill(m_Pid, SIGKILL);
        ::waitpid(m_Pid, nullptr, 0);
        m_Pid = 0;
    }

    // The server gone at once, as a crash would leave it.
    void Kill() {
        if (m_Pid <= 0)
            return;
        ::kill(m_Pid, SIGKILL);
        ::waitpid(m_Pid, nullptr, 0);
        m_Pid = 0;
    }

    // The server stopped where it is (SIGSTOP): its connections stay open and it answers nothing
    // until Resume (SIGCONT).
    void Pause() const {
        if (m_Pid <= 0)
            return;
        ::kill(m_Pid, SIGSTOP);
        // The signal is delivered after kill returns, and a thread that runs on another processor
        // goes on for a moment: a statement sent in between would still be answered. Returns once
        // every thread shows as stopped (at most 2 s).
        for (int i = 0; i < 200 && !Paused(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Every thread of the server is stopped: a signal from elsewhere has not set it going again.
    bool Paused() const {
        if (m_Pid <= 0)
            return false;
        const QString tasks = QStringLiteral("/proc/%1/task").arg(m_Pid);
        const QStringList threads = QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        if (threads.isEmpty())
            return false;
        for (const QString& thread : threads) {
            QFile stat(tasks + u'/' + thread + QStringLiteral("/stat"));
            if (!stat.open(QIODevice::ReadOnly))
                continue; // the thread has ended
            const QByteArray line = stat.readAll();
            const qsizetype end = line.lastIndexOf(')');
            if (end < 0 || end + 2 >= line.size() || (line[end + 2] != 'T' && line[end + 2] != 't'))
                return false;
        }
        return true;
    }
    void Resume() const {
        if (m_Pid > 0)
            ::kill(m_Pid, SIGCONT);
    }

    // "NAME=value" entries added to the server's environment from its next start on (TZ).
    void SetServerEnvironment(const QStringList& entries) { m_Environment = entries; }
    // Options added to the server's command line from its next start on (its TLS certificate).
    void SetServerArguments(const QStringList& arguments) { m_Arguments = arguments; }

    bool IsRunning() const { return m_Pid > 0; }
    int Port() const { return m_Port; }
    QString Folder() const { return m_Folder; }
    // The driver manager reads the name of its ini folder once a process, at its first use,
    // which may come before this server starts: the folder that the test main made for the
    // process gets the driver then. Only a folder named otherwise (the machine's) is left
    // alone, for one of the server's own.
    QString OdbcIniFolder() const {
        const QByteArray named = qgetenv("ODBCSYSINI");
        if (!named.isEmpty() && named == qgetenv("ORVEX_TEST_ODBCSYSINI"))
            return QFile::decodeName(named);
        return m_Folder + QStringLiteral("/odbc");
    }

    // The "MariaDB Unicode" driver named in the ini folder, or no driver at all.
    bool NameDriver(bool named) const {
        QFile ini(OdbcIniFolder() + QStringLiteral("/odbcinst.ini"));
        if (!ini.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        if (!named)
            return true;
        return ini.write(
                   QStringLiteral("[MariaDB Unicode]\nDescription=MariaDB Unicode\nDriver=%1\nThreading=0\n")
                       .arg(m_Driver)
                       .toUtf8()) >= 0;
    }

    QString ConnectionString(const QString& database,
                             const QString& password = QString::fromLatin1(kPassword)) const {
        QString text = QStringLiteral("DRIVER={MariaDB Unicode};SERVER=127.0.0.1;PORT=%1;UID=root;PWD=%2;")
                           .arg(m_Port)
                           .arg(password);
        if (!database.isEmpty())
            text += QStringLiteral("DATABASE=%1;").arg(database);
        return text;
    }

    // Statements run through a connection of the fixture's own, outside the code under test.
    bool Admin(const QStringList& statements, QString* error = nullptr) {
        return RunStatements(ConnectionString(QString()), statements, error);
    }

    // A fresh utf8mb4 database with DATALENGTH, so that statements written for SQL Server
    // run unchanged.
    bool CreateDatabase(const QString& name, QString* error = nullptr) {
        return Admin(
            {QStringLiteral("DROP DATABASE IF EXISTS %1").arg(name),
             QStringLiteral("CREATE DATABASE %1 CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci").arg(name),
             QStringLiteral("CREATE FUNCTION %1.DATALENGTH(x LONGBLOB) RETURNS BIGINT DETERMINISTIC "
                            "RETURN LENGTH(x)")
                 .arg(name)},
            error);
    }

    static bool RunStatements(const QString& connection, const QStringList& statements, QString* error) {
        SQLHENV env = SQL_NULL_HENV;
        SQLHDBC dbc = SQL_NULL_HDBC;
        bool ok = SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env));
        if (ok)
            SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        ok = ok && SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc));
        ok = ok && SQL_SUCCEEDED(SQLDriverConnectW(dbc, nullptr, Wide(connection), SQL_NTS, nullptr, 0,
                                                   nullptr, SQL_DRIVER_NOPROMPT));
        if (!ok && error)
            *error = QStringLiteral("connect: ") + LastError(SQL_HANDLE_DBC, dbc);
        for (const QString& sql : statements) {
            if (!ok)
                break;
            SQLHSTMT stmt = SQL_NULL_HSTMT;
            ok = SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt));
            if (ok) {
                const SQLRETURN rc = SQLExecDirectW(stmt, Wide(sql), SQL_NTS);
                ok = SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA;
                if (!ok && error)
                    *error = sql + QStringLiteral(": ") + LastError(SQL_HANDLE_STMT, stmt);
                SQLFreeHandle(SQL_HANDLE_STMT, stmt);
            }
        }
        if (dbc != SQL_NULL_HDBC) {
            SQLDisconnect(dbc);
            SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        }
        if (env != SQL_NULL_HENV)
            SQLFreeHandle(SQL_HANDLE_ENV, env);
        return ok;
    }

    static SQLWCHAR* Wide(const QString& text) {
        return reinterpret_cast<SQLWCHAR*>(const_cast<ushort*>(text.utf16()));
    }

    static QString LastError(SQLSMALLINT type, SQLHANDLE handle) {
        std::array<SQLWCHAR, 6> state{};
        std::array<SQLWCHAR, 512> message{};
        SQLINTEGER native = 0;
        SQLSMALLINT len = 0;
        if (!SQL_SUCCEEDED(SQLGetDiagRecW(type, handle, 1, state.data(), &native, message.data(),
                                          SQLSMALLINT(message.size()), &len)))
            return QStringLiteral("(no diagnostics)");
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(state.data())) + u' ' +
               QString::fromUtf16(reinterpret_cast<const char16_t*>(message.data()));
    }

private:
    bool Prepare(QString& error) {
        QByteArray pattern = QFile::encodeName(QDir::tempPath() + QStringLiteral("/odbc-XXXXXX"));
        if (!::mkdtemp(pattern.data())) {
            error = QStringLiteral("cannot make a temporary folder");
            return false;
        }
        m_Folder = QFile::decodeName(pattern);
        m_InstallDb = FindProgram(QStringLiteral("mariadb-install-db"), {QStringLiteral("/usr/bin")});
        m_Mariadbd = FindProgram(QStringLiteral("mariadbd"), {QStringLiteral("/usr/sbin")});
        const QString driver = FindMariaDbDriver();
        if (m_InstallDb.isEmpty() || m_Mariadbd.isEmpty() || driver.isEmpty()) {
            error = QStringLiteral(
                "MariaDB is not installed (mariadb-install-db, mariadbd or libmaodbc.so missing: "
                "scripts/install-deps.sh installs mariadb-server and odbc-mariadb)");
            return false;
        }
        m_Driver = driver;
        QDir().mkpath(OdbcIniFolder());
        if (!NameDriver(true)) {
            error = QStringLiteral("cannot write odbcinst.ini");
            return false;
        }
        QFile(OdbcIniFolder() + QStringLiteral("/odbc.ini")).open(QIODevice::WriteOnly);
        ::setenv("ODBCSYSINI", QFile::encodeName(OdbcIniFolder()).constData(), 1);
        ::setenv("ODBCINSTINI", "odbcinst.ini", 1);
        ::setenv("ODBCINI", QFile::encodeName(OdbcIniFolder() + QStringLiteral("/odbc.ini")).constData(), 1);

        // A temporary folder of its own: a starting server clears its temporary folder of
        // the files other servers are using.
        QDir().mkpath(TmpDir());
        const QString log = m_Folder + QStringLiteral("/install.log");
        const int rc = RunProgram({m_InstallDb, QStringLiteral("--no-defaults"),
                                   QStringLiteral("--datadir=") + DataDir(), QStringLiteral("--user=root"),
                                   QStringLiteral("--skip-test-db"),
                                   QStringLiteral("--auth-root-authentication-method=normal"),
                                   QStringLiteral("--tmpdir=") + TmpDir()},
                                  log);
        if (rc != 0) {
            error = QStringLiteral("mariadb-install-db failed (%1): %2").arg(rc).arg(Tail(log));
            return false;
        }
        m_FirstStart = true;
        return true;
    }

    bool Launch(QString& error) {
        // A restart after Kill or Stop keeps the port, as a restarted server of a plant would.
        if (m_Port == 0)
            m_Port = FreeLoopbackPort();
        // The client library's default port: a connection text that names a server and no port
        // (as the import dialog builds it) reaches this server. Read when the library starts, so
        // a restarted server on another port is reached only with its "PORT=".
        ::setenv("MYSQL_TCP_PORT", QByteArray::number(m_Port).constData(), 1);
        const QString log = m_Folder + QStringLiteral("/server.log");
        std::vector<QByteArray> args;
        for (const QString& a :
             {m_Mariadbd, QStringLiteral("--no-defaults"), QStringLiteral("--datadir=") + DataDir(),
              QStringLiteral("--socket=") + m_Folder + QStringLiteral("/sock"),
              QStringLiteral("--port=%1").arg(m_Port), QStringLiteral("--bind-address=127.0.0.1"),
              QStringLiteral("--user=root"), QStringLiteral("--skip-log-bin"),
              QStringLiteral("--innodb-buffer-pool-size=32M"), QStringLiteral("--innodb-log-file-size=8M"),
              QStringLiteral("--tmpdir=") + TmpDir()})
            args.push_back(QFile::encodeName(a));
        for (const QString& a : m_Arguments)
            args.push_back(QFile::encodeName(a));
        std::vector<char*> argv;
        for (QByteArray& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        // The environment is built before the fork: the child only calls what is safe there.
        std::vector<QByteArray> envEntries;
        for (char** e = environ; *e; ++e) {
            const QByteArray entry(*e);
            const QByteArray name = entry.left(entry.indexOf('=') + 1);
            bool replaced = false;
            for (const QString& extra : m_Environment)
                replaced = replaced || extra.toLocal8Bit().startsWith(name);
            if (!replaced)
                envEntries.push_back(entry);
        }
        for (const QString& entry : m_Environment)
            envEntries.push_back(entry.toLocal8Bit());
        std::vector<char*> envp;
        for (QByteArray& e : envEntries)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        const QByteArray logPath = QFile::encodeName(log);
        const pid_t parent = ::getpid();
        const pid_t pid = ::fork();
        if (pid < 0) {
            error = QStringLiteral("fork failed");
            return false;
        }
        if (pid == 0) {
            // Ends with the test process, however that ends.
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != parent)
                ::_exit(1);
            const int fd = ::open(logPath.constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
            if (fd >= 0) {
                ::dup2(fd, 1);
                ::dup2(fd, 2);
            }
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        m_Pid = pid;
        // The root password is set on the first start, so try both until one answers.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        const QString plain = ConnectionString(QString(), QString());
        for (;;) {
            int status = 0;
            if (::waitpid(m_Pid, &status, WNOHANG) == m_Pid) {
                m_Pid = 0;
                error = QStringLiteral("mariadbd ended at start: %1").arg(Tail(log));
                return false;
            }
            QString ignored;
            if (m_FirstStart ? RunStatements(plain, {QStringLiteral("SELECT 1")}, &ignored)
                             : Admin({QStringLiteral("SELECT 1")}, &ignored))
                break;
            if (std::chrono::steady_clock::now() > deadline) {
                Stop();
                error = QStringLiteral("mariadbd did not answer within 60 s: %1").arg(Tail(log));
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (m_FirstStart) {
            const QString pwd = QString::fromLatin1(kPassword);
            if (!RunStatements(plain,
                               {QStringLiteral("ALTER USER 'root'@'localhost' IDENTIFIED BY '%1'").arg(pwd),
                                QStringLiteral("ALTER USER 'root'@'127.0.0.1' IDENTIFIED BY '%1'").arg(pwd)},
                               &error)) {
                Stop();
                return false;
            }
            m_FirstStart = false;
        }
        return true;
    }

    QString DataDir() const { return m_Folder + QStringLiteral("/data"); }
    QString TmpDir() const { return m_Folder + QStringLiteral("/tmp"); }

    static QString Tail(const QString& path) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return QStringLiteral("(no log)");
        const QByteArray all = f.readAll();
        return QString::fromLocal8Bit(all.right(600)).trimmed();
    }

    QString m_Folder;
    QString m_InstallDb;
    QString m_Mariadbd;
    QString m_Driver;
    QStringList m_Environment;
    QStringList m_Arguments;
    pid_t m_Pid = 0;
    int m_Port = 0;
    bool m_FirstStart = false;
};

} // namespace odbctest
