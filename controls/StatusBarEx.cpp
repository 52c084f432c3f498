/*
 * Draws a row of text panes and, in the container, keeps a content window above such a bar.
 * SetPaneText finds or appends a pane and requests a repaint; paintEvent then walks m_panes from
 * left to right, adding up widths as GetPaneRight does. The container divides its area anew at
 * each resize, using the windows that Create has stored.
 */
#include "controls/StatusBarEx.h"

#include <QPainter>
#include <QResizeEvent>
#include <QStyleOptionFrame>

using namespace platform::ui;

CStatusBarEx::CStatusBarEx(QWidget* parent) : Wnd<QWidget>(parent) {
    // Taken once, from the font at construction; the container's layout reads this height back.
    setFixedHeight(GetBarHeight());
}

int CStatusBarEx::GetBarHeight() const {
    return fontMetrics().height() + 8;
}

int CStatusBarEx::SetPaneText(const QString& key, const QString& text) {
    const int needed = fontMetrics().horizontalAdvance(text) + 10;
    for (size_t i = 0; i < m_panes.size(); ++i) {
        if (m_panes[i].key != key)
            continue;
        m_panes[i].text = text;
        // The width never shrinks, so the panes to the right stay in place: after a text needing
        // 50 pixels, one needing 30 leaves it at 50.
        m_panes[i].width = std::max(m_panes[i].width, needed);
        update();
        return int(i);
    }
    m_panes.push_back({key, text, needed});
    update();
    return int(m_panes.size()) - 1;
}

int CStatusBarEx::GetPaneRight(int index) const {
    int right = 0;
    // An index past the end gives the last pane's edge, a negative one gives 0.
    for (int i = 0; i <= index && i < GetPaneCount(); ++i)
        right += m_panes[size_t(i)].width;
    return right;
}

void CStatusBarEx::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    int left = 0;
    for (const Pane& pane : m_panes) {
        const QRect box(left, 0, pane.width, height());
        QStyleOptionFrame frame;
        frame.initFrom(this);
        frame.rect = box;
        frame.lineWidth = 1;
        frame.midLineWidth = 0;
        frame.state |= QStyle::State_Sunken;
        frame.frameShape = QFrame::Panel;
        style()->drawPrimitive(QStyle::PE_Frame, &frame, &painter, this);
        // Without save and restore, this pane's clip would cut off the next pane's frame.
        painter.save();
        const QRect textBox = box.adjusted(3, 1, -2, -1);
        painter.setClipRect(textBox);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, pane.text);
        painter.restore();
        // QRect::right() is one less than this sum, so using it would make the panes overlap.
        left = box.left() + box.width();
    }
}

CStatBarContnr::CStatBarContnr() = default;

CStatBarContnr::~CStatBarContnr() = default;

bool CStatBarContnr::Create(QWidget* content, bool withStatusBar, QWidget* parent) {
    if (!content)
        return false;
    if (!WndBase::Create(parent, RECT{}, WS_CHILD | WS_VISIBLE, 1))
        return false;
    m_content = content;
    if (withStatusBar) {
        auto bar = std::make_unique<CStatusBarEx>();
        bar->setObjectName(QStringLiteral("0"));
        // If this fails, m_bar stays null, Create still returns true and the content gets the full
        // height.
        if (bar->WndBase::Create(this, RECT{}, WS_CHILD | WS_VISIBLE, 0))
            m_bar = std::move(bar);
    }
    return true;
}

void CStatBarContnr::resizeEvent(QResizeEvent* event) {
    Wnd<QWidget>::resizeEvent(event);
    if (!m_content)
        return;
    const QRect client = rect();
    int contentBottom = client.height();
    if (m_bar) {
        const int barHeight = m_bar->height();
        contentBottom = client.height() - barHeight;
        m_bar->setGeometry(0, contentBottom, client.width(), barHeight);
    }
    m_content->setGeometry(0, 0, client.width(), contentBottom);
}
