#pragma once

#include "advisor/chat/ChatBotClient.h"
#include "platform/ui/Dialog.h"

#include <memory>
#include <mutex>

class QLineEdit;
class QProgressBar;
class QPushButton;
class QTextEdit;

// The chat with the assistant Pellan: a conversation created on opening, the assistant's
// introduction, then the user's messages and the replies. Every exchange runs on a detached
// worker that holds only the shared state, so a worker that outlives the dialog touches
// nothing of it; its posted result then finds no window and is dropped.
class ChatBotDlg : public platform::ui::Dialog {
    Q_OBJECT

public:
    static constexpr int IDC_VIEW = 2277;
    static constexpr int IDC_BUSY = 1401;
    static constexpr int IDC_INPUT = 2276;
    static constexpr int IDC_SEND = 1418;
    static constexpr uint32_t WM_CONVERSATION_READY = 1025;
    static constexpr uint32_t WM_REPLY = 1026;

    // The client and the last reply, shared with the workers.
    struct Shared {
        explicit Shared(ChatBotClient c) : client(std::move(c)) {}
        ChatBotClient client;
        QString reply;
        bool serviceFailed = false;
    };

    explicit ChatBotDlg(QWidget* parent = nullptr);
    ChatBotDlg(ChatBotClient client, QWidget* parent);

    void OnSend();
    void AddEntry(int role, const QString& text);
    void AddSystemLine(const QString& text) { AddEntry(kChatSystem, text); }
    bool IsBusy() const { return m_bBusy; }
    QTextEdit* View() const { return m_pView; }

    // Makes the workers' start fail, as a system without threads left would.
    static bool& FailWorkerStartForTest();

protected:
    bool OnInitDialog() override;
    // No OK button: Enter in the input sends through its own signal and closes nothing.
    void OnOK() override {}

private:
    DECLARE_MESSAGE_MAP()
    intptr_t OnConversationReady(uintptr_t created, intptr_t);
    intptr_t OnReply(uintptr_t ok, intptr_t);
    void StartRequest(int role, const QString& text);
    void SetBusy();
    void SetReady();
    // Runs the work on a detached thread; false (with the error line) when none starts.
    bool StartWorker(std::function<void()> work);

    QTextEdit* m_pView = nullptr;
    QProgressBar* m_pBusy = nullptr;
    QLineEdit* m_pInput = nullptr;
    QPushButton* m_pSend = nullptr;
    bool m_bBusy = false;
    std::shared_ptr<Shared> m_pShared;
};
