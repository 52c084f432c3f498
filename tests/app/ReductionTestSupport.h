#pragma once

// What the tests of the spectrum reduction and the other bulk commands share: spectra with
// chosen peaks stored into real cells, a window whose cancel flag a fake progress window can
// raise, and the progress dialog runner for the commands' workers.
#include "BoxAnswerer.h"
#include "DbCommandTestSupport.h"

#include "app/dbtools/ProgressDlg.h"
#include "core/I_InfoWnd.h"
#include "database/Progress.h"

#include <functional>
#include <map>

namespace redtest {

// A spectrum of count lines at step Hz, zero but for the peaks {line, amplitude}.
inline std::vector<DynSample> Lines(int count, std::map<int, float> peaks) {
    std::vector<DynSample> lines(size_t(count), DynSample{0.f, 0});
    for (const auto& [line, value] : peaks)
        lines[size_t(line)].value = value;
    return lines;
}

// Stores the record; its time is At(seconds), its speed in Hz as given.
inline int32_t StoreSpectrum(CDataCell* cell, const std::vector<DynSample>& lines, double step,
                             double seconds, double speed = DBL_MAX, int32_t window = 0) {
    int32_t id = 0;
    EXPECT_TRUE(cell->AsDynamic()->StoreDynRecordValues(id, MsToFileTime(treetest::At(seconds)),
                                                        int32_t(lines.size()), step, speed, window, 1,
                                                        lines.data(), 1.f, 0, 0));
    return id;
}

// The window with a cancel flag that tests raise.
class ReductionChild : public cmdtest::CommandChild {
public:
    using CommandChild::CommandChild;
    void SetCancelled(bool on) { m_Cancel.store(on ? 1 : 0); }
    intptr_t OnDataChangedMsg(uintptr_t wParam, intptr_t lParam) override {
        ++dataChangedMessages;
        return CommandChild::OnDataChangedMsg(wParam, lParam);
    }
    int dataChangedMessages = 0;
};

// A progress window that runs an action at every progress value it is given.
class ProgressProbe : public I_InfoWnd {
public:
    int SetInfoValue(double percent) override {
        values.push_back(percent);
        if (onValue)
            onValue(int(values.size()));
        return 0;
    }
    int SetInfoText(const QString& text) override {
        texts.push_back(text);
        return 0;
    }
    std::vector<double> values;
    std::vector<QString> texts;
    std::function<void(int)> onValue;
};

// Answers message boxes with the queued buttons (the first button once the queue is empty),
// recording each, and hands other dialogs but the progress dialog to the queued actions.
class Answerer {
public:
    Answerer(std::vector<QMessageBox::StandardButton> buttons = {},
             std::vector<std::function<void(QWidget*)>> dialogs = {})
        : m_buttons(std::move(buttons)), m_dialogs(std::move(dialogs)) {
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal == m_handled || !modal->isVisible() || dynamic_cast<CProgressDlg*>(modal))
                return;
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                m_handled = modal;
                boxes.push_back({true, box->text(), box->windowTitle(), box->icon()});
                QAbstractButton* button = nullptr;
                if (m_nextButton < m_buttons.size())
                    button = box->button(m_buttons[m_nextButton++]);
                (button ? button : box->buttons().front())->click();
            } else if (m_nextDialog < m_dialogs.size()) {
                m_handled = modal;
                ++dialogsSeen;
                // Queued: an action that opens a nested box must not run inside this poll,
                // which cannot fire again until it returns.
                QPointer<QWidget> target = modal;
                auto action = m_dialogs[m_nextDialog++];
                QTimer::singleShot(0, [target, action] {
                    if (target)
                        action(target);
                });
            }
        });
        m_poll.start(5);
    }
    std::vector<modaltest::BoxSeen> boxes;
    size_t dialogsSeen = 0;

private:
    std::vector<QMessageBox::StandardButton> m_buttons;
    std::vector<std::function<void(QWidget*)>> m_dialogs;
    size_t m_nextButton = 0, m_nextDialog = 0;
    QTimer m_poll;
    QPointer<QWidget> m_handled;
};

// The plant in a window whose commands run their workers under the progress dialog.
class ReductionWindowTest : public treetest::TreeWindowTest<ReductionChild> {
protected:
    void SetUp() override {
        treetest::TreeWindowTest<ReductionChild>::SetUp();
        RegisterProgressDialogRunner();
    }
    void TearDown() override {
        SetProgressRunner(nullptr);
        treetest::TreeWindowTest<ReductionChild>::TearDown();
    }
    // A new spectrum cell below the point, shown in the tree.
    CDataCell* NewSpectrumCell(CBranch* point, const QString& name,
                               k220::PhysicalUnit unit = k220::UnitMmPerS) {
        CDataCell* cell = plant.AddCell(point, 7, name);
        cell->SetUnit(unit);
        EXPECT_TRUE(cell->InsertIntoDb());
        tree->ReloadRows();
        ExpandAll();
        return cell;
    }
    // The cells below the parent whose name starts with the prefix, in child order.
    static std::vector<CDataCell*> ChildrenNamed(I_TreeItem* parent, const QString& prefix) {
        std::vector<CDataCell*> out;
        for (uint64_t i = 0; i < parent->GetChildCount(); ++i)
            if (auto* cell = dynamic_cast<CDataCell*>(parent->GetChild(i));
                cell && cell->GetName().startsWith(prefix))
                out.push_back(cell);
        return out;
    }
    // The record count of the cell as a second opening of the file reads it.
    uint64_t CountAfterReopening(const CDataCell* cell) {
        cmdtest::Reopened again(plant.path);
        CDataCell* c = again.Item(cell);
        uint64_t n = 0;
        EXPECT_NE(c, nullptr);
        if (c)
            c->GetDataCount(n);
        return n;
    }
    void Run(uint32_t id, cmdtest::Steps steps) {
        modaltest::ModalSteps driver(std::move(steps), nullptr);
        tree->OnCommand(int(id), 0);
        shownDialogs = driver.done;
    }
    size_t shownDialogs = 0;
};

} // namespace redtest
