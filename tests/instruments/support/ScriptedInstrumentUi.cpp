/*
 * Installs itself as the instrument UI on construction and puts the former one back on
 * destruction, so nested objects must end in reverse order. Calls take their answers from the
 * front of two queues and are recorded under one mutex. Information windows report back to the
 * object that made them. Pauses are recorded separately, in a list shared by the whole process.
 */
#include "tests/instruments/support/ScriptedInstrumentUi.h"

#include "core/I_InfoWnd.h"
#include "instruments/k350/K350Pause.h"

namespace k350test {

namespace {

// Holds a reference, so a window must not outlive its UI. The numeric value is dropped and only
// the text is kept.
class RecordingInfoWnd : public I_InfoWnd {
public:
    explicit RecordingInfoWnd(ScriptedInstrumentUi& ui) : m_ui(ui) {}
    int SetInfoText(const QString& text) override {
        m_ui.RecordInfo(text);
        return 0;
    }
    int SetInfoTextAndValue(const QString& text, double) override {
        m_ui.RecordInfo(text);
        return 0;
    }

private:
    ScriptedInstrumentUi& m_ui;
};

// The pause hook is a plain function without an object, hence the file-level list; two
// RecordedPauses at once would share it.
std::mutex g_pauseMutex;
std::vector<uint32_t> g_pauses;

void RecordPause(uint32_t ms) {
    std::lock_guard lock(g_pauseMutex);
    g_pauses.push_back(ms);
}

} // namespace

ScriptedInstrumentUi::ScriptedInstrumentUi() : m_previous(SetInstrumentUi(this)) {}

ScriptedInstrumentUi::~ScriptedInstrumentUi() {
    SetInstrumentUi(m_previous);
}

int ScriptedInstrumentUi::MessageBox(const QString& text, const QString& caption, uint32_t style) {
    std::lock_guard lock(m_mutex);
    // Recorded before an answer is sought, so unanswered boxes are listed too. With boxAnswers
    // {6}, the first box returns 6 and the second the unanswered result.
    m_boxes.push_back({text, caption, style});
    if (boxAnswers.empty())
        return instrui::UnansweredBoxResult(style);
    const int answer = boxAnswers.front();
    boxAnswers.pop_front();
    return answer;
}

bool ScriptedInstrumentUi::ChooseOpenFile(const QString&, const QString&, const QString& title, QString& path) {
    return ChooseFolder(title, path);
}

bool ScriptedInstrumentUi::ChooseSaveFile(const QString&, const QString&, const QString& title, QString& path) {
    return ChooseFolder(title, path);
}

bool ScriptedInstrumentUi::ChooseFolder(const QString& title, QString& path) {
    std::lock_guard lock(m_mutex);
    m_titles.append(title);
    // A cancelled choice leaves path untouched. File and folder choices draw on the same queue.
    if (chosenPaths.empty())
        return false;
    path = chosenPaths.front();
    chosenPaths.pop_front();
    return true;
}

std::unique_ptr<I_InfoWnd> ScriptedInstrumentUi::NewInfoWindow(const QString& title, const QString&) {
    std::lock_guard lock(m_mutex);
    ++m_windows;
    // Window titles join the choice titles in one list; the window's initial text is not recorded.
    m_titles.append(title);
    return std::make_unique<RecordingInfoWnd>(*this);
}

std::vector<ScriptedInstrumentUi::Box> ScriptedInstrumentUi::Boxes() const {
    std::lock_guard lock(m_mutex);
    return m_boxes;
}

QStringList ScriptedInstrumentUi::ChoiceTitles() const {
    std::lock_guard lock(m_mutex);
    return m_titles;
}

QStringList ScriptedInstrumentUi::InfoTexts() const {
    std::lock_guard lock(m_mutex);
    return m_infoTexts;
}

int ScriptedInstrumentUi::InfoWindowsMade() const {
    std::lock_guard lock(m_mutex);
    return m_windows;
}

// Locks the mutex itself, so it must not be called with m_mutex held.
void ScriptedInstrumentUi::RecordInfo(const QString& text) {
    std::lock_guard lock(m_mutex);
    m_infoTexts.append(text);
}

RecordedPauses::RecordedPauses() {
    Clear();
    SetK350PauseFunction(RecordPause);
}

RecordedPauses::~RecordedPauses() {
    SetK350PauseFunction(nullptr);
}

std::vector<uint32_t> RecordedPauses::Taken() {
    std::lock_guard lock(g_pauseMutex);
    return g_pauses;
}

void RecordedPauses::Clear() {
    std::lock_guard lock(g_pauseMutex);
    g_pauses.clear();
}

} // namespace k350test
