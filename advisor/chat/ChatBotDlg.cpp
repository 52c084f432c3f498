/*
 * Shows the chat as a view, an input line and a Send button, and hands each exchange to a worker
 * thread. Opening the dialog locks the controls and starts a worker that creates the conversation;
 * its posted message leads to the request for an introduction, and after that a sent text leads to
 * one request and one posted reply. A worker puts its result into the shared state first and then
 * posts a message, which is its one way to reach the dialog. The busy flag keeps the user from
 * starting a second exchange while one runs, and the shared state, which has no lock, relies on
 * that.
 */
#include "advisor/chat/ChatBotDlg.h"

#include "settings/UserGlobalSettings.h"

#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>

#include <system_error>
#include <thread>

using namespace platform::ui;

namespace {

constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE | WS_TABSTOP;

// The progress bar lies inside the view's rectangle (137 to 253 across, 74 to 88 down) and lacks
// WS_VISIBLE, so it stays hidden until SetBusy shows it over the text.
constexpr DialogItem kItems812[] = {
    {ChatBotDlg::IDC_VIEW, ControlKind::Custom, kShown | WS_BORDER | WS_VSCROLL, 7, 7, 377, 145, ""},
    {ChatBotDlg::IDC_BUSY, ControlKind::Progress, WS_CHILD, 137, 74, 116, 14, ""},
    {ChatBotDlg::IDC_INPUT, ControlKind::Edit, kShown | WS_BORDER | ES_AUTOHSCROLL, 7, 157, 322, 14, ""},
    {ChatBotDlg::IDC_SEND, ControlKind::PushButton, kShown, 334, 157, 50, 14, "Send"},
};
constexpr DialogTemplate kTemplate812{
    "What do you think, Pellan?", 0, 391, 178, "MS Shell Dlg", 8, kItems812};

// Sent with the system role once the conversation message arrives. The view shows the answer to
// it, not this text.
const char* const kIntroduction =
    "Briefly introduce yourself and ask the customer what you can help them with.";

QString SpeakerName(int role) {
    switch (role) {
    case kChatSystem:
        return QStringLiteral("System");
    case kChatUser:
        return QStringLiteral("Me");
    case kChatAssistant:
        return QStringLiteral("Pellan");
    default:
        return QStringLiteral("Unknown");
    }
}

// Error lines are added with the system role, so they share its red.
QColor SpeakerColour(int role) {
    switch (role) {
    case kChatSystem:
        return QColor(166, 27, 41);
    case kChatUser:
        return QColor(51, 51, 51);
    case kChatAssistant:
        return QColor(10, 52, 99);
    default:
        return QColor(0, 0, 0);
    }
}

} // namespace

BEGIN_MESSAGE_MAP(ChatBotDlg, Dialog)
ON_MESSAGE(ChatBotDlg::WM_CONVERSATION_READY, OnConversationReady)
ON_MESSAGE(ChatBotDlg::WM_REPLY, OnReply)
END_MESSAGE_MAP()

bool& ChatBotDlg::FailWorkerStartForTest() {
    static bool fail = false;
    return fail;
}

ChatBotDlg::ChatBotDlg(QWidget* parent) : ChatBotDlg(ChatBotClient(g_UserGlobalSettings), parent) {}

ChatBotDlg::ChatBotDlg(ChatBotClient client, QWidget* parent)
    : Dialog(&kTemplate812, parent), m_pShared(std::make_shared<Shared>(std::move(client))) {}

bool ChatBotDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    setWindowTitle(QStringLiteral("What do you think, Pellan?"));
    if (QWidget* place = GetDlgItem(IDC_VIEW)) {
        auto* view = new QTextEdit;
        view->setReadOnly(true);
        m_pView = ReplaceDialogControl(place, view);
    }
    m_pBusy = qobject_cast<QProgressBar*>(GetDlgItem(IDC_BUSY));
    m_pInput = qobject_cast<QLineEdit*>(GetDlgItem(IDC_INPUT));
    m_pSend = qobject_cast<QPushButton*>(GetDlgItem(IDC_SEND));
    if (m_pBusy) {
        // An equal minimum and maximum of 0 turn the bar into Qt's endless busy indicator, since
        // the length of a request is unknown.
        m_pBusy->setRange(0, 0);
        m_pBusy->setTextVisible(false);
        // The view was created after the bar and covers its place, so the bar has to be lifted
        // above it.
        m_pBusy->raise();
    }
    if (m_pSend) {
        // Send is no default button: Enter in the input sends, and never closes the dialog.
        m_pSend->setAutoDefault(false);
        m_pSend->setDefault(false);
        connect(m_pSend, &QPushButton::clicked, this, [this] { OnSend(); });
    }
    if (m_pInput)
        connect(m_pInput, &QLineEdit::returnPressed, this, [this] { OnSend(); });

    // This must come before StartWorker: if no thread starts, StartWorker unlocks the controls
    // again, and a later SetBusy would lock them with no message left to release them.
    SetBusy();
    const std::shared_ptr<Shared> shared = m_pShared;
    const HWnd hwnd = GetSafeHwnd();
    // Persona and language are fetched here on the dialog's thread and captured by value, so the
    // worker does not read the global settings.
    const QString persona = PellanPersonaInstruction();
    // The answers come in the language the program shows.
    QString language = g_UserGlobalSettings.Language.first;
    if (language.isEmpty())
        language = QStringLiteral("English");
    StartWorker([shared, hwnd, persona, language] {
        ChatBotClient& client = shared->client;
        client.QueueItem(kChatSystem, persona);
        client.QueueItem(
            kChatSystem,
            QStringLiteral("First of all, you present measuring instruments and products from Quelm."));
        client.QueueItem(kChatSystem,
                         QStringLiteral("Your name is Pellan. Always formulate your answer in the "
                                        "language: %1.")
                             .arg(language));
        const bool created = client.CreateConversation();
        // Posted on failure too, with 0, because the handler is what takes the dialog out of its
        // waiting state.
        PostMsg(hwnd, WM_CONVERSATION_READY, created ? 1 : 0, 0);
    });
    return true;
}

// Callers may ignore the result, because a failed start is fully handled here: the
// std::system_error thrown by the thread's constructor, or by the test switch, ends in unlocked
// controls and an error line.
bool ChatBotDlg::StartWorker(std::function<void()> work) {
    try {
        if (FailWorkerStartForTest())
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        std::thread(std::move(work)).detach();
        return true;
    } catch (const std::system_error& e) {
        // Takes back the caller's SetBusy. No worker runs, so no message would arrive to do it.
        SetReady();
        AddSystemLine(QStringLiteral("Error - ") + QString::fromLocal8Bit(e.what()));
        return false;
    }
}

intptr_t ChatBotDlg::OnConversationReady(uintptr_t created, intptr_t) {
    if (!created) {
        SetReady();
        AddSystemLine(QStringLiteral("Error - ") +
                      QString::fromStdString(m_pShared->client.m_LastTransferError));
    }
    StartRequest(kChatSystem, QString::fromLatin1(kIntroduction));
    return 0;
}

// Serves both the introduction and the user's messages. The caller shows the user's text itself;
// here the controls are locked and the request is started.
void ChatBotDlg::StartRequest(int role, const QString& text) {
    SetBusy();
    const std::shared_ptr<Shared> shared = m_pShared;
    const HWnd hwnd = GetSafeHwnd();
    StartWorker([shared, hwnd, role, text] {
        ChatBotClient& client = shared->client;
        QString reply;
        Json::Value json;
        const bool transferred = client.RequestResponse(role, text, json);
        const bool ok = transferred && ChatBotClient::ExtractReply(json, reply, client.m_LastServiceError);
        // Separates the two kinds of failure for OnReply: true means that an answer arrived but
        // was an error reply, false with a failed request means that the transfer itself failed.
        shared->serviceFailed = transferred && !ok;
        // Reply and flag are written before the message is posted, so OnReply finds them complete.
        shared->reply = reply;
        PostMsg(hwnd, WM_REPLY, ok ? 1 : 0, 0);
    });
}

intptr_t ChatBotDlg::OnReply(uintptr_t ok, intptr_t) {
    SetReady();
    if (ok) {
        AddEntry(kChatAssistant, m_pShared->reply);
    } else {
        const ChatBotClient& client = m_pShared->client;
        // The service's message is used only if the service reported the failure and gave a text;
        // otherwise the transfer error is shown, even if an older service error is still stored.
        const std::string& error = m_pShared->serviceFailed && !client.m_LastServiceError.empty()
                                       ? client.m_LastServiceError
                                       : client.m_LastTransferError;
        AddSystemLine(QStringLiteral("Error - ") + QString::fromStdString(error));
    }
    m_pShared->reply.clear();
    return 0;
}

void ChatBotDlg::OnSend() {
    // The controls are disabled while busy, but OnSend is public and can be called directly.
    // Returning before the input is read keeps the typed text.
    if (m_bBusy) {
        AddSystemLine(QStringLiteral("Error: already working"));
        return;
    }
    const QString text = m_pInput ? m_pInput->text() : QString();
    if (m_pInput)
        m_pInput->clear();
    // Spaces count, as the text is not trimmed: "yes" with 3 characters is refused, "help" with 4
    // is sent. The input has already been cleared, so a refused text is gone from it.
    if (text.size() <= 3) {
        AddSystemLine(QStringLiteral("Error: tooshort message"));
        return;
    }
    AddEntry(kChatUser, text);
    StartRequest(kChatUser, text);
}

// Writes the speaker's name, a line break and the text, such as "Me:" above "Hello", with an empty
// line between entries.
void ChatBotDlg::AddEntry(int role, const QString& text) {
    if (!m_pView)
        return;
    QString entry = SpeakerName(role) + QStringLiteral(":\n") + text;
    if (!m_pView->document()->isEmpty())
        entry.prepend(QStringLiteral("\n\n"));
    entry.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // A separate cursor leaves a selection in the view alone; inserting through the view's own
    // cursor would replace the selected text.
    QTextCursor cursor(m_pView->document());
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat format;
    format.setForeground(SpeakerColour(role));
    format.setFontPointSize(11);
    cursor.mergeCharFormat(format);
    cursor.insertText(entry, format);
    // Scrolls to the newest entry unless the view has the focus, so someone reading or selecting
    // in it keeps their place.
    if (!m_pView->hasFocus())
        if (QScrollBar* bar = m_pView->verticalScrollBar())
            bar->setValue(bar->maximum());
    if (m_pBusy)
        m_pBusy->update();
    m_pView->viewport()->update();
}

void ChatBotDlg::SetBusy() {
    m_bBusy = true;
    if (m_pView)
        m_pView->setEnabled(false);
    if (m_pBusy) {
        m_pBusy->show();
        m_pBusy->raise();
    }
    if (m_pInput)
        m_pInput->setEnabled(false);
    if (m_pSend)
        m_pSend->setEnabled(false);
}

void ChatBotDlg::SetReady() {
    if (m_pView)
        m_pView->setEnabled(true);
    if (m_pBusy)
        m_pBusy->hide();
    if (m_pInput)
        m_pInput->setEnabled(true);
    if (m_pSend)
        m_pSend->setEnabled(true);
    m_bBusy = false;
    // Comes after the input is enabled, because Qt gives no focus to a disabled widget.
    if (m_pInput)
        m_pInput->setFocus();
}
