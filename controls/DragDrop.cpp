/*
 * Runs a drag from one window and answers it in another through Qt's drag events.
 * BeginOleDragWithCursors packs the payload, puts a CDropSource on the stack and blocks in
 * QDrag::exec; meanwhile the event filter on a target window asks its owner at each move. The
 * answer goes two ways: to Qt as a drop action, and through the shared g_pRunningSource to the
 * running source, which sets the cursor. The effect of the last move is kept, because the drop
 * hands on that one instead of asking again.
 */
#include "controls/DragDrop.h"

#include "controls/DragFormats.h"
#include "controls/ProgramCursors.h"

#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>

namespace {

// Innermost live source; the ones it covers are linked through m_pOuter.
CDropSource* g_pRunningSource = nullptr;
DragStartObserver g_DragStartObserver;

// One action for a set of bits, tested in the order copy, move, link: 3 (copy and move) gives
// CopyAction, 16 gives MoveAction. The scroll bit alone gives IgnoreAction.
Qt::DropAction DropActionOf(uint32_t effect) {
    if (effect & DROPEFFECT_COPY)
        return Qt::CopyAction;
    if (effect & (DROPEFFECT_MOVE | 8 | 16))
        return Qt::MoveAction;
    if (effect & DROPEFFECT_LINK)
        return Qt::LinkAction;
    return Qt::IgnoreAction;
}

platform::ui::POINT PointOf(const QDropEvent* event) {
    const QPoint p = event->position().toPoint();
    return {p.x(), p.y()};
}

} // namespace

CDropSource::CDropSource() : m_CursorMap(DefaultCursorMap()), m_pOuter(g_pRunningSource) {
    g_pRunningSource = this;
}

// Pops the override cursor only if one was pushed, then makes the previous source current again.
// Sources must therefore end in the reverse order of their creation.
CDropSource::~CDropSource() {
    if (m_bOverride)
        QGuiApplication::restoreOverrideCursor();
    g_pRunningSource = m_pOuter;
}

const DragCursorMap& CDropSource::DefaultCursorMap() {
    static const DragCursorMap map = {
        {DROPEFFECT_NONE, IDC_DRAG_NONE},
        {DROPEFFECT_COPY, IDC_DRAG_COPY},
        {DROPEFFECT_MOVE, IDC_DRAG_MOVE},
        {DROPEFFECT_LINK, IDC_DRAG_LINK},
        {8, IDC_DRAG_INSERT},
        {16, IDC_DRAG_INSERT},
        {DROPEFFECT_SCROLL, IDC_NO_DROP},
    };
    return map;
}

// The map is searched for the whole value, not bit by bit: copy with scroll, 0x80000001, has no
// entry in the default map, so the last cursor stays.
bool CDropSource::GiveFeedback(uint32_t effect) {
    const auto it = m_CursorMap.find(effect);
    if (it == m_CursorMap.end())
        return true;
    const QCursor cursor = ProgramCursor(it->second);
    // Qt stacks override cursors. Pushing once and changing that entry afterwards keeps the
    // destructor's single restore in balance.
    if (m_bOverride) {
        QGuiApplication::changeOverrideCursor(cursor);
    } else {
        QGuiApplication::setOverrideCursor(cursor);
        m_bOverride = true;
    }
    return true;
}

CDropSource* CDropSource::Running() {
    return g_pRunningSource;
}

Qt::DropActions DropActionsOf(uint32_t effects) {
    Qt::DropActions actions;
    if (effects & DROPEFFECT_COPY)
        actions |= Qt::CopyAction;
    if (effects & (DROPEFFECT_MOVE | 8 | 16))
        actions |= Qt::MoveAction;
    if (effects & DROPEFFECT_LINK)
        actions |= Qt::LinkAction;
    return actions;
}

void SetDragStartObserver(DragStartObserver observer) {
    g_DragStartObserver = std::move(observer);
}

bool BeginOleDragWithCursors(IDragSource& source, const QString& format, uint32_t effects,
                             const QByteArray& payload, const DragCursorMap& cursors) {
    auto data = std::make_unique<QMimeData>();
    if (!SetDragPayload(*data, format, payload))
        return false;
    // Set only after the payload was stored, so a refused format leaves the flag as it was. It is
    // still set on return; ResetDragState clears it.
    source.SetDragRunning();
    QDrag drag(dynamic_cast<QObject*>(&source));
    drag.setMimeData(data.release());
    // Lives until the function returns, so Running() finds it throughout exec.
    CDropSource dropSource;
    if (!cursors.empty())
        dropSource.SetCursorMap(cursors);
    const Qt::DropActions actions = DropActionsOf(effects);
    if (g_DragStartObserver)
        g_DragStartObserver(drag, actions);
    drag.exec(actions);
    return true;
}

bool BeginOleDrag(IDragSource& source, const QString& format, uint32_t effects, const QByteArray& payload) {
    return BeginOleDragWithCursors(source, format, effects, payload, {});
}

MyOleDropTarget::MyOleDropTarget(IDragTarget& owner, QWidget* window) : m_Owner(owner), m_pWindow(window) {
    window->installEventFilter(this);
}

uint32_t MyOleDropTarget::KeyState(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    uint32_t state = 0;
    if (buttons & Qt::LeftButton)
        state |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        state |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        state |= MK_MBUTTON;
    if (modifiers & Qt::ShiftModifier)
        state |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        state |= MK_CONTROL;
    if (modifiers & Qt::AltModifier)
        state |= MK_ALT;
    return state;
}

// The owner's list order decides, not the order in the data. The list is read anew for each event,
// so formats added after registration count too.
bool MyOleDropTarget::FindPayload(const QMimeData* data, QString& format, QByteArray& payload) const {
    for (const QString& name : m_Owner.GetDropFormats()) {
        if (GetDragPayload(data, name, payload)) {
            format = name;
            return true;
        }
    }
    return false;
}

bool MyOleDropTarget::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_pWindow)
        return false;
    QString format;
    QByteArray payload;
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto* enter = static_cast<QDragEnterEvent*>(event);
        m_nLastEffect = DROPEFFECT_NONE;
        if (!FindPayload(enter->mimeData(), format, payload)) {
            enter->ignore();
            return true;
        }
        // Accepted so that the moves follow, but with no effect shown yet.
        enter->setDropAction(Qt::IgnoreAction);
        enter->accept();
        if (CDropSource* source = CDropSource::Running())
            source->GiveFeedback(DROPEFFECT_NONE);
        return true;
    }
    case QEvent::DragMove: {
        auto* move = static_cast<QDragMoveEvent*>(event);
        // Cleared before asking, so a move whose data has no listed format is refused rather than
        // answered with the previous effect.
        m_nLastEffect = DROPEFFECT_NONE;
        if (FindPayload(move->mimeData(), format, payload))
            m_nLastEffect =
                m_Owner.CanDrop(format, payload, KeyState(move->buttons(), move->modifiers()), PointOf(move));
        if (CDropSource* source = CDropSource::Running())
            source->GiveFeedback(m_nLastEffect);
        move->setDropAction(DropActionOf(m_nLastEffect));
        move->setAccepted(m_nLastEffect != DROPEFFECT_NONE);
        return true;
    }
    case QEvent::DragLeave:
        m_nLastEffect = DROPEFFECT_NONE;
        return true;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        // Taken before the reset, which happens whatever Drop returns. Without a move since the
        // enter it is DROPEFFECT_NONE.
        const uint32_t effect = m_nLastEffect;
        m_nLastEffect = DROPEFFECT_NONE;
        if (!FindPayload(drop->mimeData(), format, payload) ||
            !m_Owner.Drop(format, payload, effect, PointOf(drop))) {
            drop->ignore();
            return true;
        }
        drop->setDropAction(DropActionOf(effect));
        drop->accept();
        return true;
    }
    default:
        return false;
    }
}

int IDragTarget::RegisterDropTarget(QWidget* window) {
    if (m_pDropTarget || !window)
        return 0;
    m_pDropTarget = std::make_unique<MyOleDropTarget>(*this, window);
    m_pDropWindow = window;
    window->setAcceptDrops(true);
    return 1;
}

int IDragTarget::AddDropFormat(const QString& format) {
    if (m_DropFormats.contains(format))
        return 0;
    m_DropFormats.append(format);
    return 1;
}

int IDragTarget::RevokeDropTarget() {
    if (!m_pDropTarget)
        return 0;
    // Null when the window was destroyed first. Deleting the filter object below also takes it off
    // a window that still exists.
    if (m_pDropWindow)
        m_pDropWindow->setAcceptDrops(false);
    m_pDropTarget.reset();
    m_pDropWindow = nullptr;
    m_DropFormats.clear();
    return 1;
}
