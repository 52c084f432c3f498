#pragma once

#include "platform/ui/Dialog.h"

#include <QString>

class SimpleBrowser;

// A modal window that shows one file or address in the embedded browser, under a title.
class WebBrowserDlg : public platform::ui::Dialog {
public:
    static constexpr int kBrowserId = 1;

    WebBrowserDlg(const QString& address, const QString& title, QWidget* parent = nullptr);
    ~WebBrowserDlg() override;

    SimpleBrowser* GetBrowser() const { return m_pBrowser; }
    const QString& GetAddress() const { return m_Address; }

protected:
    // The caption, then the browser over the client area on the address; false.
    bool OnInitDialog() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    SimpleBrowser* m_pBrowser = nullptr; // a child widget, made by OnInitDialog
    QString m_Address;
    QString m_Title;
};
