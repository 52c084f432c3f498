/*
 * Runs one application object from start to exit: Run calls InitInstance, the Qt event loop,
 * ExitInstance and then stops the hand-over listener. Small settings are read and written through
 * a fresh QSettings object a call, so no settings state is kept between calls. The instance lock
 * must be held and a Qt application must exist before the listener can start. A second process
 * writes one message to the local socket. HandOverServer gathers its bytes, checks their shape and
 * passes them to DeliverHandOver, whose result goes back as one byte.
 */
#include "platform/ui/App.h"

#include "platform/ui/Wnd.h"

#include <QApplication>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>
#include <QtEndian>

#include <vector>

namespace platform::ui {
namespace {

App* g_app = nullptr;

const QString kProfileOrganization = QStringLiteral("Quelm");
const QString kProfileApplication = QStringLiteral("Orvex");

// How long a connection may take to deliver its message.
constexpr int kHandOverReadTimeoutMs = 10000;

QSettings Profile() {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, kProfileOrganization,
                     kProfileApplication);
}

QString ProfileKey(const QString& section, const QString& entry) {
    return section + QLatin1Char('/') + entry;
}

bool WriteProfileValue(const QString& section, const QString& entry, const QVariant& value) {
    QSettings settings = Profile();
    const QString key = ProfileKey(section, entry);
    // An unchanged value is not written again: every write syncs the file to the disk.
    if (const QVariant stored = settings.value(key); stored.isValid() &&
                                                     stored.toString() == value.toString() &&
                                                     stored.toByteArray() == value.toByteArray())
        return true;
    settings.setValue(key, value);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

// The byte order is fixed whatever the host uses: 258 is appended as 02 01 00 00.
void AppendUint32(QByteArray& out, uint32_t value) {
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

// Each single wait gets answerTimeoutMs, while connecting has its own limit of one second.
// Answered means only that a byte came back: its value is not examined, so a refused message also
// counts as answered.
App::HandOver SendHandOver(const QString& serverName, const QByteArray& message, int answerTimeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(App::HandOverPath(serverName));
    if (!socket.waitForConnected(1000))
        return App::HandOver::NotRunning;
    socket.write(message);
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(answerTimeoutMs))
            return App::HandOver::NoAnswer;
    // The answer may already have been buffered during the write loop. Waiting for readyRead then
    // would wait for a further byte that does not come, hence the check of bytesAvailable first.
    if (!socket.bytesAvailable() && !socket.waitForReadyRead(answerTimeoutMs))
        return App::HandOver::NoAnswer;
    return socket.read(1).size() == 1 ? App::HandOver::Answered : App::HandOver::NoAnswer;
}

} // namespace

// Reads one message a connection and hands it to the application object.
class HandOverServer : public QObject {
public:
    explicit HandOverServer(App& app) : m_app(app) {
        // The access option takes effect when listening starts, so it is set before Listen.
        m_server.setSocketOptions(QLocalServer::UserAccessOption);
        connect(&m_server, &QLocalServer::newConnection, this, [this] {
            // One signal can stand for several waiting connections, so the queue is emptied.
            while (QLocalSocket* socket = m_server.nextPendingConnection())
                Accept(socket);
        });
    }

    bool Listen(const QString& path) {
        // Only the lock holder comes here, so a socket file left is a dead holder's.
        QLocalServer::removeServer(path);
        return m_server.listen(path);
    }

private:
    void Accept(QLocalSocket* socket) {
        socket->setParent(this);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { Read(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // The socket is the timer's context, so the timer lapses if the socket is deleted earlier.
        // Without the limit, a sender that stops after 3 bytes would hold its connection open.
        QTimer::singleShot(kHandOverReadTimeoutMs, socket, [socket] { socket->abort(); });
        // Bytes that arrived before readyRead was connected raise no new signal, so they are
        // fetched here.
        Read(socket);
    }

    // Runs once for each arriving piece, so it must cope with a message split anywhere. The bytes
    // so far and the finished mark are kept as properties of the socket and go with it. Each early
    // return waits for the next piece.
    void Read(QLocalSocket* socket) {
        if (socket->property("done").toBool())
            return;
        QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
        socket->setProperty("buffer", buffer);
        if (buffer.size() < 4)
            return;
        const uint32_t kind = qFromLittleEndian<uint32_t>(buffer.constData());
        qsizetype expected = 4;
        uint32_t dwData = 0;
        if (kind == App::kHandOverCopyData) {
            if (buffer.size() < 12)
                return;
            dwData = qFromLittleEndian<uint32_t>(buffer.constData() + 4);
            const uint32_t count = qFromLittleEndian<uint32_t>(buffer.constData() + 8);
            // The count is checked before it is used as a length to wait for. Exactly 1 MiB still
            // passes.
            if (count > App::kMaxHandOverBytes)
                return Drop(socket);
            // The header is three 32-bit fields, so a count of 5 makes a message of 17 bytes.
            expected = 12 + qsizetype(count);
        } else if (kind != App::kHandOverToFront) {
            return Drop(socket);
        }
        if (buffer.size() < expected)
            return;
        if (buffer.size() > expected)
            return Drop(socket);
        // Marked before delivery, because a handler may run an event loop in which this socket
        // signals again. The message must not be delivered twice.
        socket->setProperty("done", true);
        socket->setProperty("buffer", QByteArray());
        const QByteArray payload = buffer.mid(kind == App::kHandOverCopyData ? 12 : 4);
        const bool handled = m_app.DeliverHandOver(kind, dwData, payload);
        socket->write(QByteArray(1, handled ? '\1' : '\0'));
        socket->flush();
        // Closes only after the pending answer is written; the disconnected signal then deletes
        // the socket.
        socket->disconnectFromServer();
    }

    // Sends no answer byte, so the sender gets NoAnswer rather than a refusal.
    void Drop(QLocalSocket* socket) {
        socket->setProperty("done", true);
        socket->abort();
    }

    App& m_app;
    QLocalServer m_server;
};

App::App() {
    g_app = this;
}

// The listener refers to this object and works through Qt, so it goes before the QApplication. The
// global pointer is cleared last, and only if no later App has replaced it.
App::~App() {
    m_server.reset();
    m_qtApp.reset();
    if (g_app == this)
        g_app = nullptr;
}

App* App::Instance() {
    return g_app;
}

int App::Run(int& argc, char** argv) {
    // QApplication keeps a reference to argc, so the caller's variable itself is passed on, not a
    // copy. It and argv must outlive the QApplication.
    m_argc = &argc;
    m_argv = argv;
    if (InitInstance() && m_qtApp) {
        m_inEventLoop = true;
        m_loopResult = m_qtApp->exec();
        m_inEventLoop = false;
        ReleaseLeftWindows();
    }
    // Reached also when InitInstance gave false; the default result is then the initial 0.
    const int result = ExitInstance();
    StopHandOverServer();
    return result;
}

void App::ReleaseLeftWindows() {
    // A window that deletes itself when closed belongs to no one else: it goes as if closed.
    std::vector<QPointer<QWidget>> left;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->testAttribute(Qt::WA_DeleteOnClose))
            left.emplace_back(widget);
    // Deleting one window may delete another in the list, whose pointer then turns null, and
    // deleting null does nothing.
    for (const QPointer<QWidget>& widget : left)
        delete widget.data();
    // The event loop has ended, so pending deleteLater requests are carried out here by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool App::InitInstance() {
    CreateGuiApplication();
    return true;
}

// Gives null before Run has stored the command line.
QApplication* App::CreateGuiApplication() {
    if (!m_qtApp && m_argc)
        m_qtApp = std::make_unique<QApplication>(*m_argc, m_argv);
    return m_qtApp.get();
}

QStringList App::GetArguments() const {
    QStringList arguments;
    for (int i = 0; m_argc && i < *m_argc; ++i)
        arguments.append(QString::fromLocal8Bit(m_argv[i]));
    return arguments;
}

int App::GetProfileInt(const QString& section, const QString& entry, int defaultValue) const {
    bool ok = false;
    const int value = Profile().value(ProfileKey(section, entry)).toInt(&ok);
    // A missing entry and one that is no number, such as "abc", both give the default.
    return ok ? value : defaultValue;
}

bool App::WriteProfileInt(const QString& section, const QString& entry, int value) {
    return WriteProfileValue(section, entry, value);
}

QString App::GetProfileString(const QString& section, const QString& entry,
                              const QString& defaultValue) const {
    const QVariant value = Profile().value(ProfileKey(section, entry));
    return value.isValid() ? value.toString() : defaultValue;
}

bool App::WriteProfileString(const QString& section, const QString& entry, const QString& value) {
    return WriteProfileValue(section, entry, value);
}

QByteArray App::GetProfileBinary(const QString& section, const QString& entry) const {
    return Profile().value(ProfileKey(section, entry)).toByteArray();
}

bool App::WriteProfileBinary(const QString& section, const QString& entry, const QByteArray& value) {
    return WriteProfileValue(section, entry, value);
}

QStringList App::GetProfileEntries(const QString& section) const {
    QSettings settings = Profile();
    settings.beginGroup(section);
    return settings.childKeys();
}

bool App::RemoveProfileSection(const QString& section) {
    QSettings settings = Profile();
    settings.remove(section);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

bool App::TryTakeInstanceLock(const QString& lockName) {
    // With a lock already held, lockName is not compared with the name of that lock.
    if (m_instanceLock)
        return true;
    const std::shared_ptr<NamedLock> lock = NamedLock::Create(lockName);
    if (!lock)
        return false;
    m_instanceLock = lock->tryLock(0);
    return m_instanceLock.isLocked();
}

QString App::HandOverPath(const QString& serverName) {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // Listener and sender both build the path here, so they agree on the fallback folder too.
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder + QLatin1Char('/') + serverName;
}

bool App::StartHandOverServer(const QString& serverName) {
    if (!HoldsInstanceLock() || !QCoreApplication::instance())
        return false;
    auto server = std::make_unique<HandOverServer>(*this);
    if (!server->Listen(HandOverPath(serverName)))
        return false;
    // Kept only once it listens, so a failed start leaves m_server as it was.
    m_server = std::move(server);
    return true;
}

void App::StopHandOverServer() {
    m_server.reset();
}

// With dwData 7 and 5 bytes, the message is 1, 7 and 5 as 32-bit fields and then the bytes. The
// size limit is enforced by the receiver, not here.
App::HandOver App::SendCopyDataToRunningInstance(const QString& serverName, uint32_t dwData,
                                                 const QByteArray& bytes, int answerTimeoutMs) {
    QByteArray message;
    AppendUint32(message, kHandOverCopyData);
    AppendUint32(message, dwData);
    AppendUint32(message, uint32_t(bytes.size()));
    message.append(bytes);
    return SendHandOver(serverName, message, answerTimeoutMs);
}

App::HandOver App::BringRunningInstanceToFront(const QString& serverName, int answerTimeoutMs) {
    QByteArray message;
    AppendUint32(message, kHandOverToFront);
    return SendHandOver(serverName, message, answerTimeoutMs);
}

bool App::DeliverHandOver(uint32_t kind, uint32_t dwData, const QByteArray& bytes) {
    if (kind == kHandOverToFront)
        return OnBringToFront();
    const HWnd main = HandleOf(m_mainWnd);
    if (!main)
        return false;
    // The structure points into bytes and lives on the stack, so a handler must copy whatever it
    // wants to keep after returning.
    COPYDATASTRUCT data{dwData, uint32_t(bytes.size()), bytes.constData()};
    return SendMsg(main, WM_COPYDATA, 0, reinterpret_cast<intptr_t>(&data)) != 0;
}

bool App::OnBringToFront() {
    QWidget* window = m_mainWnd;
    if (!window)
        return false;
    // Read once before the changes, so that a maximised window passes through minimised and comes
    // back maximised.
    const Qt::WindowStates before = window->windowState();
    window->repaint();
    window->setWindowState(before | Qt::WindowMinimized);
    window->setWindowState((before & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->show();
    window->raise();
    window->activateWindow();
    return true;
}

} // namespace platform::ui
