#pragma once

// The web engine lives in a module of its own (orvex_web.so beside the program), loaded the
// first time a web page is shown, so that a start and a program that shows no page never load
// the engine. The module holds only the browser parts and sees the program through this
// header alone: Qt types and callbacks, no static library of ours, so none of their globals
// (settings, styles) exists twice.

#include <QPoint>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <functional>

class QAction;
class QPageLayout;
class QPrinter;
class QWebEnginePage;
class QWebEngineView;
class QWidget;

namespace webengine {

// Raised whenever this header changes what the two sides exchange.
inline constexpr int kInterfaceVersion = 1;
// The module's file in the program's folder and its one exported function.
inline constexpr char kModuleFile[] = "orvex_web.so";
inline constexpr char kEntryName[] = "orvex_web_engine";

// How a view is made, and what it tells; an empty callback is not called.
struct ViewSetup {
    bool javascript = true;
    bool localContentCanAccessRemoteUrls = true;
    // A profile of the view's own that keeps nothing on disk, gone with the view.
    bool ownProfile = false;
    // Runs in the main frame's main world when each document is created; none when empty.
    QString documentScript;
    // Asked before each navigation: typed is a load the program asked for. False refuses it.
    std::function<bool(const QUrl& url, bool typed, bool mainFrame)> acceptNavigation;
    std::function<void()> loadStarted;
    std::function<void(int percent)> loadProgress;
    std::function<void(bool ok)> loadFinished;
    std::function<void(const QUrl& url)> urlChanged;
    std::function<void(const QString& url)> linkHovered;
    std::function<void(const QString& title)> titleChanged;
    // The page asked to be printed.
    std::function<void()> printRequested;
    std::function<void(bool ok)> printFinished;
    std::function<void(bool ok)> pdfPrintingFinished;
    std::function<void(bool abnormal)> renderProcessTerminated;
    // Set: the engine's own context menu is replaced by this call.
    std::function<void(const QPoint& globalPos)> contextMenu;
};

enum class PageAction { Copy, Cut, Paste, SelectAll, Unselect };

// A web view; it is deleted with its widget, which its parent owns.
class IWebView {
public:
    // The view as a widget, and as the engine's own types for code that links the engine.
    virtual QWidget* Widget() = 0;
    virtual QWebEngineView* View() = 0;
    virtual QWebEnginePage* Page() = 0;

    virtual void Load(const QUrl& url) = 0;
    virtual void SetHtml(const QString& html) = 0;
    virtual QUrl Url() const = 0;
    virtual QString Title() const = 0;
    virtual bool HasSelection() const = 0;
    virtual QAction* Action(PageAction action) = 0;
    virtual void Trigger(PageAction action) = 0;
    // In the application's own world, apart from the page's scripts.
    virtual void RunScript(const QString& script, std::function<void(const QVariant&)> done) = 0;
    virtual void PrintToPdf(const QString& file, const QPageLayout& layout) = 0;
    virtual void Print(QPrinter* printer) = 0;

protected:
    ~IWebView() = default;
};

class IWebEngine {
public:
    virtual int Version() const = 0;
    // A child of parent (may be null); never null.
    virtual IWebView* CreateView(QWidget* parent, const ViewSetup& setup) = 0;

protected:
    ~IWebEngine() = default;
};

using EntryFunction = IWebEngine* (*)();

} // namespace webengine

// The engine, loaded from the program's folder at the first call; null, with the reason in the
// log, when the module is missing or does not fit. Only from the GUI thread.
webengine::IWebEngine* GetWebEngine();
// A view from the engine; null without one.
webengine::IWebView* CreateWebView(QWidget* parent, const webengine::ViewSetup& setup);
