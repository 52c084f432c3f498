/*
 * Connects the window-free instrument code to real dialogs and content windows.
 * RegisterInstrumentWindows installs one hook object for the whole process, whose work is run on
 * the GUI thread while the caller waits, and registers a window maker under each project class
 * name used here. From then on the instrument code reaches the windows only through the interface
 * and the factories.
 */
#include "instruments/gui/InstrumentWindows.h"

#include "controls/InfoWindow.h"
#include "core/gui/FileDialogs.h"
#include "instruments/analysers/project/ZemoProjects.h"
#include "instruments/framework/InstrumentProject.h"
#include "instruments/framework/InstrumentUi.h"
#include "instruments/gui/K350ContentList.h"
#include "instruments/gui/Zemo4ProRouteTreeWnd.h"
#include "platform/ui/GuiThread.h"
#include "platform/ui/MessageBox.h"

namespace {

// Each answer is made on the GUI thread; a worker waits for it.
template <class T> T OnGui(const std::function<T()>& fn) {
    // The lambda writes to this local by reference, so the call must wait, as its last argument
    // asks; without the wait the answer could arrive after the function has returned.
    T result{};
    platform::ui::RunOnGui([&] { result = fn(); }, true);
    return result;
}

class WindowInstrumentUi : public IInstrumentUi {
public:
    int MessageBox(const QString& text, const QString& caption, uint32_t style) override {
        return OnGui<int>([&] { return platform::ui::ShowMessageBox(nullptr, text, caption, style); });
    }
    bool ChooseOpenFile(const QString& filter, const QString& defaultExtension, const QString& title,
                        QString& path) override {
        return OnGui<bool>(
            [&] { return ShowOpenFileDialog(nullptr, title, filter, defaultExtension, path); });
    }
    bool ChooseSaveFile(const QString& filter, const QString& defaultExtension, const QString& title,
                        QString& path) override {
        (void)title;
        return OnGui<bool>(
            [&] { return ShowSaveFileDialogForType(nullptr, path, defaultExtension, filter, path); });
    }
    bool ChooseFolder(const QString& title, QString& path) override {
        (void)title;
        return OnGui<bool>([&] { return BrowseForFolder(nullptr, path, path); });
    }
    std::unique_ptr<I_InfoWnd> NewInfoWindow(const QString& title, const QString& text) override {
        I_InfoWnd* window = nullptr;
        platform::ui::RunOnGui([&] { window = new CInfoWindow(title, text); }, true);
        // The caller becomes the owner; the raw pointer only carries the window out of the lambda.
        return std::unique_ptr<I_InfoWnd>(window);
    }
};

// The window is the project's; the projects window takes it as a child when it shows it.
template <class Window>
std::unique_ptr<IProjectContentWindow> NewContentWindow(CInstrumentProject& project, QObject* parent) {
    (void)parent;
    auto window = std::make_unique<Window>(&project);
    // Created without a parent, so at this point the returned pointer is the sole owner. If Create
    // fails, the half-made window is destroyed here and the project gets null.
    if (!window->Create(nullptr, platform::ui::RECT{}, 0, 0))
        return nullptr;
    return window;
}

} // namespace

void RegisterProjectContentWindows() {
    // Both K350 classes use the same list window. The names are lookup keys and must match what
    // the projects ask for exactly, since a miss yields no window.
    SetProjectContentWindowFactory(QStringLiteral("K350Route"), NewContentWindow<CK350ContentList>);
    SetProjectContentWindowFactory(QStringLiteral("K350Analyser"), NewContentWindow<CK350ContentList>);
    SetProjectContentWindowFactory(QString::fromLatin1(kZemoContentWindowClass),
                                   NewContentWindow<CZemo4ProRouteTreeWnd>);
}

void RegisterInstrumentWindows() {
    // Static because SetInstrumentUi stores only the address; the object has to outlive every
    // later question.
    static WindowInstrumentUi ui;
    SetInstrumentUi(&ui);
    RegisterProjectContentWindows();
}
