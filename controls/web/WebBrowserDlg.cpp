#include "controls/web/WebBrowserDlg.h"

#include "controls/web/SimpleBrowser.h"
#include "platform/ui/DialogTemplate.h"

#include <QFileInfo>
#include <QResizeEvent>
#include <QUrl>

using namespace platform::ui;

namespace {

constexpr int IDC_HIDDEN_STATIC = 1356;

constexpr DialogItem kItems501[] = {
    {IDC_HIDDEN_STATIC, ControlKind::Static, WS_CHILD, 7, 7, 20, 8, "Static"},
};
constexpr DialogTemplate kTemplate501{"HTML Writer", 0, 473, 431, "MS Shell Dlg", 8, kItems501};

} // namespace

WebBrowserDlg::WebBrowserDlg(const QString& address, const QString& title, QWidget* parent)
    : Dialog(&kTemplate501, parent), m_Address(address), m_Title(title) {}

WebBrowserDlg::~WebBrowserDlg() {
    if (m_pBrowser)
        m_pBrowser->DestroyWindow();
}

bool WebBrowserDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    SetWindowText(m_Title);
    if (!m_pBrowser) {
        auto* browser = new SimpleBrowser;
        const QRect area = rect();
        if (browser->Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, area.width(), area.height()}, this,
                            kBrowserId)) {
            m_pBrowser = browser;
        } else {
            delete browser;
        }
    }
    if (m_pBrowser) {
        // A file that exists by its path, anything else as an address.
        const QFileInfo file(m_Address);
        m_pBrowser->Navigate(file.exists() ? QUrl::fromLocalFile(file.absoluteFilePath()).toString()
                                           : QUrl::fromUserInput(m_Address).toString());
    }
    return false;
}

void WebBrowserDlg::resizeEvent(QResizeEvent* event) {
    Dialog::resizeEvent(event);
    if (m_pBrowser)
        m_pBrowser->setGeometry(rect());
}
