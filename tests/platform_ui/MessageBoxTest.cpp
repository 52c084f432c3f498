// The message box: type bits against buttons, icon, default button and the Esc answer;
// the caption rule; the call from a worker thread.
#include "platform/ui/MessageBox.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <functional>
#include <thread>

using namespace platform::ui;

namespace {

// Runs the check on the box once it is up, on the GUI thread.
void WhenBoxShows(std::function<void(QMessageBox*)> check) {
    // Call this before ShowMessageBox, which does not return until the box is answered. The timer
    // then fires from the event loop that runs while the box is up. It belongs to the thread that
    // creates it, so the call has to be made on the GUI thread.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, check] {
        // With no modal widget, or one that is not a message box, the cast gives null and the next
        // tick tries again.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        // Stopped before the check runs, because a check may process events itself, and another
        // tick would then start it a second time on the same box.
        poll->stop();
        // The timer is still emitting timeout here, so it must not be deleted directly.
        poll->deleteLater();
        check(box);
    });
    poll->start(10);
}

// Each button becomes its standard value in hex, Ok being "400". A button that is not a standard
// one becomes an empty string instead of being skipped, so an unexpected extra button still makes
// the lists differ.
QStringList ButtonTexts(QMessageBox* box) {
    QStringList texts;
    for (QAbstractButton* button : box->buttons())
        texts.append(box->standardButton(button) == QMessageBox::NoButton
                         ? QString()
                         : QString::number(int(box->standardButton(button)), 16));
    // The order of buttons in a box depends on the platform's style, so only the set is compared.
    std::sort(texts.begin(), texts.end());
    return texts;
}

// Uses the same hex form and the same sort by text as ButtonTexts, so that the two lists can be
// compared directly.
QStringList Expected(std::initializer_list<QMessageBox::StandardButton> buttons) {
    QStringList texts;
    for (auto b : buttons)
        texts.append(QString::number(int(b), 16));
    std::sort(texts.begin(), texts.end());
    return texts;
}

// One row of the table: the type bits given and what the box must show and answer. The button list
// only refers to an array that lives as long as the row it was written in, so a copy of a row must
// not outlive the table.
struct BoxCase {
    const char* name;
    uint32_t type;
    std::initializer_list<QMessageBox::StandardButton> buttons;
    QMessageBox::Icon icon;
    QMessageBox::StandardButton defaultButton;
    int escResult; // 0: Esc does nothing
};

} // namespace

TEST(MessageBoxTest, TypeBitsGiveButtonsIconDefaultAndEscAnswer) {
    const BoxCase cases[] = {
        {"ok", MB_OK, {QMessageBox::Ok}, QMessageBox::NoIcon, QMessageBox::Ok, IDOK},
        {"okcancel error",
         MB_OKCANCEL | MB_ICONERROR,
         {QMessageBox::Ok, QMessageBox::Cancel},
         QMessageBox::Critical,
         QMessageBox::Ok,
         IDCANCEL},
        {"abort retry ignore warning",
         MB_ABORTRETRYIGNORE | MB_ICONWARNING,
         {QMessageBox::Abort, QMessageBox::Retry, QMessageBox::Ignore},
         QMessageBox::Warning,
         QMessageBox::Abort,
         0},
        {"yes no cancel question def3",
         MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON3,
         {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel},
         QMessageBox::Question,
         QMessageBox::Cancel,
         IDCANCEL},
        {"yes no information def2",
         MB_YESNO | MB_ICONINFORMATION | MB_DEFBUTTON2,
         {QMessageBox::Yes, QMessageBox::No},
         QMessageBox::Information,
         QMessageBox::No,
         0},
        {"yes no with escape no",
         MB_YESNO | MB_ICONWARNING | MB_ESCAPENO,
         {QMessageBox::Yes, QMessageBox::No},
         QMessageBox::Warning,
         QMessageBox::Yes,
         IDNO},
        {"retry cancel def2",
         MB_RETRYCANCEL | MB_DEFBUTTON2,
         {QMessageBox::Retry, QMessageBox::Cancel},
         QMessageBox::NoIcon,
         QMessageBox::Cancel,
         IDCANCEL},
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Shows that the check really ran; otherwise a call that returned without showing a box
        // would skip every expectation inside it.
        bool checked = false;
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
        // Capturing locals by reference works because the box is answered, and the check finished,
        // before this pass of the loop ends.
        WhenBoxShows([&](QMessageBox* box) {
            checked = true;
            EXPECT_EQ(ButtonTexts(box), Expected(c.buttons));
            EXPECT_EQ(box->icon(), c.icon);
            // Kept as a value, since it is compared after the call has returned, when the box can
            // no longer be asked.
            defaultButton = box->standardButton(box->defaultButton());
            EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
            // For rows with an Esc answer this key ends the box, and the result is compared after
            // the call. With MB_OK alone, Esc counts as IDOK.
            QTest::keyClick(box, Qt::Key_Escape);
            if (c.escResult == 0) {
                // Still up: Esc and the close box do nothing; Enter presses the default.
                QCoreApplication::processEvents();
                EXPECT_TRUE(box->isVisible());
                EXPECT_FALSE(box->windowFlags() & Qt::WindowCloseButtonHint);
                EXPECT_FALSE(box->close());
                EXPECT_TRUE(box->isVisible());
                // Without this key nothing would answer the box, and ShowMessageBox would not
                // return.
                QTest::keyClick(box, Qt::Key_Return);
            }
        });
        const int result = ShowMessageBox(nullptr, QStringLiteral("text"), QStringLiteral("caption"), c.type);
        EXPECT_TRUE(checked);
        EXPECT_EQ(defaultButton, c.defaultButton);
        // Two rows have no Esc answer: abort/retry/ignore with the first button as default gives
        // IDABORT, and yes/no with MB_DEFBUTTON2 gives IDNO. A new row of this kind with another
        // default needs the choice below extended.
        if (c.escResult != 0)
            EXPECT_EQ(result, c.escResult);
        else
            EXPECT_EQ(result, c.type & MB_DEFBUTTON2 ? IDNO : IDABORT) << "Enter gave the default button";
    }
}

TEST(MessageBoxTest, ClickedButtonsGiveTheirResults) {
    const std::pair<QMessageBox::StandardButton, int> presses[] = {
        {QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
    for (const auto& [button, result] : presses) {
        // The button is copied into the lambda under its own name, as C++17 does not let a lambda
        // capture a structured binding directly.
        WhenBoxShows([button = button](QMessageBox* box) { box->button(button)->click(); });
        EXPECT_EQ(ShowMessageBox(nullptr, QStringLiteral("t"), QStringLiteral("c"), MB_YESNOCANCEL), result);
    }
    const std::pair<QMessageBox::StandardButton, int> others[] = {
        {QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
    for (const auto& [button, result] : others) {
        WhenBoxShows([button = button](QMessageBox* box) { box->button(button)->click(); });
        EXPECT_EQ(ShowMessageBox(nullptr, QStringLiteral("t"), QStringLiteral("c"), MB_ABORTRETRYIGNORE),
                  result);
    }
}

TEST(MessageBoxTest, CaptionOwnerAndModality) {
    QString caption;
    WhenBoxShows([&](QMessageBox* box) {
        caption = box->windowTitle();
        box->button(QMessageBox::Ok)->click();
    });
    // This overload takes no owner and has the icon as a separate argument. A null caption must
    // come out as the fallback title checked below.
    ShowMessageBox(QStringLiteral("text"), QString(), MB_OK, MB_ICONINFORMATION);
    EXPECT_EQ(caption, QStringLiteral("Orvex"));

    QWidget owner;
    owner.show();
    // These start with values other than the ones expected, so the checks on the owned box cannot
    // pass unless its callback has run.
    Qt::WindowModality modality = Qt::NonModal;
    QWidget* parent = nullptr;
    bool onTop = false;
    WhenBoxShows([&](QMessageBox* box) {
        modality = box->windowModality();
        parent = box->parentWidget();
        box->button(QMessageBox::Ok)->click();
    });
    // With an owner the box blocks only that window, whereas the box without one below is modal to
    // the whole application.
    ShowMessageBox(&owner, QStringLiteral("text"), QStringLiteral("c"), MB_OK);
    EXPECT_EQ(modality, Qt::WindowModal);
    EXPECT_EQ(parent, &owner);

    WhenBoxShows([&](QMessageBox* box) {
        onTop = box->windowFlags() & Qt::WindowStaysOnTopHint;
        modality = box->windowModality();
        box->button(QMessageBox::Ok)->click();
    });
    ShowMessageBox(nullptr, QStringLiteral("text"), QStringLiteral("c"), MB_OK | MB_SYSTEMMODAL);
    EXPECT_TRUE(onTop);
    EXPECT_EQ(modality, Qt::ApplicationModal);
}

TEST(MessageBoxTest, FromAWorkerTheBoxShowsOnTheGuiThreadAndTheWorkerWaits) {
    // These two are shared between the threads and so are atomic. The plain flags below are
    // written by the callback on the GUI thread and read on that same thread.
    std::atomic<int> result{0};
    std::atomic<bool> returned{false};
    bool shownOnGui = false;
    bool workerStillWaiting = false;
    WhenBoxShows([&](QMessageBox* box) {
        shownOnGui = QThread::currentThread() == qApp->thread() && box->thread() == qApp->thread();
        // Gives the worker 50 ms in which a call that did not block would return and set the flag.
        QTest::qWait(50);
        workerStillWaiting = !returned.load();
        box->button(QMessageBox::No)->click();
    });
    std::thread worker([&] {
        result = ShowMessageBox(nullptr, QStringLiteral("from worker"), QStringLiteral("c"), MB_YESNO);
        // Set after the result is stored, so whoever sees this flag can also rely on the result.
        returned = true;
    });
    // The wait has to come before the join: the box needs this thread to process events, and
    // joining first would leave each thread waiting for the other.
    EXPECT_WITHIN_MS(10000, returned.load());
    worker.join();
    EXPECT_TRUE(shownOnGui);
    EXPECT_TRUE(workerStillWaiting);
    EXPECT_EQ(result.load(), IDNO);
}
