/*
 * Hosts the preview graph in a popup and keeps it as large as the popup. CreateTrendPreview
 * creates the dialog, OnInitDialog makes the graph inside it, and resizeEvent passes on each later
 * size.
 */
#include "graphs/tools/TrendPrevWrap.h"

#include "graphs/tools/PrevGraph.h"

#include <QResizeEvent>

using namespace platform::ui;

namespace {

// An empty popup; resizable here so that the graph follows its size.
const DialogTemplate kTemplate696{"", WS_THICKFRAME, 179, 88, "MS Shell Dlg", 8, {}};

} // namespace

CTrendPrevWrap::CTrendPrevWrap(QWidget* owner) : Dialog(&kTemplate696, owner) {}

CTrendPrevWrap::~CTrendPrevWrap() {
    if (m_pGraph) {
        m_pGraph->DestroyWindow();
        delete m_pGraph;
        m_pGraph = nullptr;
    }
}

bool CTrendPrevWrap::OnInitDialog() {
    Dialog::OnInitDialog();
    if (!m_pGraph)
        m_pGraph = CreatePrevGraph(this, RECT{0, 0, width(), height()});
    setWindowTitle(m_Caption);
    return true;
}

void CTrendPrevWrap::resizeEvent(QResizeEvent* event) {
    Dialog::resizeEvent(event);
    // A resize can arrive before OnInitDialog has made the graph.
    if (m_pGraph) {
        m_pGraph->resize(event->size());
        m_pGraph->update();
    }
}

bool CreateTrendPreview(CTrendPrevWrap*& target, QWidget* owner, int x, int y, int width, int height,
                        const QString& caption) {
    if (target || !owner)
        return false;
    auto* wrap = new CTrendPrevWrap(owner);
    // Set before Create, since OnInitDialog copies the caption into the window title.
    wrap->m_Caption = caption;
    if (!wrap->Create(owner)) {
        delete wrap;
        return false;
    }
    // The graph was made at the dialog's initial size; this resize brings it to the requested one
    // through resizeEvent.
    wrap->resize(width, height);
    wrap->move(x, y);
    wrap->show();
    target = wrap;
    return true;
}
