/*
 * Runs an in-place edit from opening to end, for text boxes and combo boxes laid over a cell.
 * Enter, Esc, focus loss and a choice in the list can all end an edit and may follow one another,
 * so flags such as m_closing and m_ended keep a later one from ending it again. The property-item
 * editors hand their text to the item directly or post a message to the grid; the list-box editors
 * write through the caller's string pointer and report once their window is gone. The helpers at
 * the top tell a real focus loss from one caused by the editor's own list or menu.
 */
#include "controls/FloatingEditors.h"

#include "controls/ComboPropertyItems.h"
#include "core/NumberText.h"
#include "core/ValueText.h"

#include "platform/ui/DialogTemplate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QTimer>

#include <functional>

using namespace platform::ui;

namespace {

bool IsEnterKey(const QKeyEvent* event) {
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

// The focus goes to the widget once the current event is done, so that a choice made in the
// drop-down list is handled before the focus loss it causes. When the editor no longer has
// the focus by then (its window not yet active again after the list closed), no focus loss
// will come, and the end runs at once instead.
void FocusLater(QWidget* editor, QWidget* target, const bool* closed, std::function<void()> noFocusEnd) {
    // A guarded pointer, because the target may be destroyed before the timer fires. The editor
    // needs none: as the timer's context object it cancels the call when it dies, which also keeps
    // the closed flag, a member of the editor, valid inside the lambda.
    QPointer<QWidget> to(target);
    QTimer::singleShot(0, editor, [editor, to, closed, noFocusEnd] {
        if (*closed)
            return;
        // Read before setFocus, which takes the focus away and would make the answer false in
        // every case.
        const bool hadFocus = editor->hasFocus();
        if (to)
            to->setFocus(Qt::OtherFocusReason);
        // setFocus can deliver the focus loss at once and so end the edit; the flag is tested
        // again to keep the end from running twice.
        if (!hadFocus && !*closed && noFocusEnd)
            noFocusEnd();
    });
}

// The focus goes to a pop-up the editor itself opened, its context menu: the edit goes on there
// (a paste, a select all) and the focus comes back when the menu closes.
bool IsOwnMenuFocusLoss(const QWidget* editor, const QFocusEvent* event) {
    if (event->reason() != Qt::PopupFocusReason)
        return false;
    // The editor's context menu has the editor among its parents, so the walk upwards meets it. A
    // pop-up of another widget runs out of parents without a match, and the focus loss then ends
    // the edit.
    for (const QWidget* w = QApplication::activePopupWidget(); w; w = w->parentWidget())
        if (w == editor)
            return true;
    return false;
}

void SetUpCombo(QComboBox* combo, uint32_t style) {
    // The two low bits hold the combo kind: CBS_DROPDOWN (2) gives a text field, CBS_DROPDOWNLIST
    // (3) only the list.
    combo->setEditable((style & 3) == CBS_DROPDOWN);
    // Otherwise Enter in an editable combo would add the typed text to the list as a new entry.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setMaxVisibleItems(12);
}

} // namespace

FocusOutGuard::FocusOutGuard(QComboBox* combo) : m_combo(combo) {
    combo->setProperty(kInFocusOut, true);
}

// Clears the mark instead of restoring an earlier value, so two guards on one combo must not be
// nested.
FocusOutGuard::~FocusOutGuard() {
    m_combo->setProperty(kInFocusOut, false);
}

// A combo that never had a guard has no such property; that reads as false, and the choice counts
// as the user's.
bool IsChoiceOfUser(const QComboBox* combo) {
    return !combo->property(FocusOutGuard::kInFocusOut).toBool();
}

namespace {

// Only listens: the key goes on to the list, which closes by itself. The callback runs first, so
// its cancel flag is already set when hidePopup follows.
class PopupEscapeFilter : public QObject {
public:
    PopupEscapeFilter(QObject* parent, std::function<void()> onEscape)
        : QObject(parent), m_onEscape(std::move(onEscape)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            m_onEscape();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onEscape;
};

} // namespace

// The filter is a child of the combo and dies with it, so a callback that captures the combo stays
// valid. It watches the view present at the time of the call; a view set later would not be
// watched.
void WatchPopupEscape(QComboBox* combo, std::function<void()> onEscape) {
    if (combo->view())
        combo->view()->installEventFilter(new PopupEscapeFilter(combo, std::move(onEscape)));
}

// The pop-up reason also covers a context menu opened from the combo's text field, so the edit
// goes on there too.
bool IsOwnPopupFocusLoss(const QComboBox* combo, const QFocusEvent* event) {
    // The list is a window of its own; showing it can also take the window's activation.
    return event->reason() == Qt::PopupFocusReason ||
           (combo->view() && combo->view()->window() != combo->window() &&
            combo->view()->window()->isVisible());
}

// --- CFloatingEditBox ---

CFloatingEditBox::CFloatingEditBox(QWidget* parent, uint32_t style, const RECT& rect, IPropertyItem* item)
    : m_item(item), m_parent(parent) {
    setFrame((style & WS_BORDER) != 0);
    Create(parent, rect, style, 0);
    // The link works both ways: the item reports its end through ItemGone, and the editor detaches
    // itself in Close or, when its parent deletes it first, in the destructor.
    if (m_item)
        m_item->AttachEditor(this);
}

CFloatingEditBox::~CFloatingEditBox() {
    if (m_item)
        m_item->DetachEditor(this);
}

// The pointer is cleared first so that Close does not call DetachEditor on an item that is going
// away.
void CFloatingEditBox::ItemGone() {
    m_item = nullptr;
    Close();
}

void CFloatingEditBox::Commit() {
    if (!m_item)
        return;
    // SetValueText may move the focus, for instance by opening a message box; the flag keeps that
    // focus loss from committing a second time.
    m_committing = true;
    // The item may be deleted by its owner during the hand-over; it then tells us.
    m_item->SetValueText(text());
    // The editor still exists here even if ItemGone closed it during the call, because Close frees
    // it through deleteLater. m_item may be null by now.
    m_committing = false;
}

void CFloatingEditBox::Close() {
    if (m_closing)
        return;
    // Set before the window goes: hiding it takes the focus, and focusOutEvent would otherwise
    // commit a text dropped with Esc.
    m_closing = true;
    if (m_item)
        m_item->DetachEditor(this);
    m_item = nullptr;
    DestroyWindow();
    deleteLater();
}

void CFloatingEditBox::focusOutEvent(QFocusEvent* event) {
    Wnd<QLineEdit>::focusOutEvent(event);
    if (m_committing || m_closing || IsOwnMenuFocusLoss(this, event))
        return;
    Commit();
    Close();
}

void CFloatingEditBox::keyPressEvent(QKeyEvent* event) {
    if (m_closing)
        return;
    if (IsEnterKey(event)) {
        Commit();
        // If the item went away during Commit, ItemGone has already closed the editor and this
        // call returns at once.
        Close();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        Close();
        return;
    }
    Wnd<QLineEdit>::keyPressEvent(event);
}

// --- CFloatingComboBox ---

CFloatingComboBox::CFloatingComboBox(QWidget* parent, uint32_t style, const RECT& rect, IPropertyItem* item)
    : m_item(item), m_parent(parent) {
    SetUpCombo(this, style);
    Create(parent, rect, style, 0);
    if (m_item)
        m_item->AttachEditor(this);
    WatchPopupEscape(this, [this] { m_escaped = true; });
    connect(this, &QComboBox::activated, this, [this](int) {
        if (m_closing || !IsChoiceOfUser(this))
            return;
        // Takes the text of the chosen entry, not the text field.
        Commit(true);
        Close();
    });
}

CFloatingComboBox::~CFloatingComboBox() {
    if (m_item)
        m_item->DetachEditor(this);
}

void CFloatingComboBox::ItemGone() {
    m_item = nullptr;
    Close();
}

void CFloatingComboBox::Commit(bool fromSelection) {
    // After Esc the edit ends without handing anything over.
    if (!m_item || m_escaped)
        return;
    m_committing = true;
    // Without a current entry (index -1) a selection hands over an empty text.
    const QString value =
        fromSelection ? (currentIndex() >= 0 ? itemText(currentIndex()) : QString()) : GetWindowText();
    m_item->SetValueText(value);
    m_committing = false;
}

void CFloatingComboBox::Close() {
    if (m_closing)
        return;
    m_closing = true;
    // Calls the base version to get round this class's own hidePopup, which serves a list closed
    // by the user.
    if (view() && view()->isVisible())
        QComboBox::hidePopup();
    DestroyWindow();
    // Detached only after DestroyWindow, unlike in the edit box: PostNcDestroy still needs m_item
    // for its notification. The item may go away during that notification, hence the new test.
    if (m_item)
        m_item->DetachEditor(this);
    m_item = nullptr;
    deleteLater();
}

// Reached after Esc as well, so the item hears of the end of the edit even when no text was handed
// over.
void CFloatingComboBox::PostNcDestroy() {
    // Told once the window is gone; the owner may empty the grid from here.
    if (m_item)
        m_item->NotifyValueChanged();
}

void CFloatingComboBox::hidePopup() {
    Wnd<QComboBox>::hidePopup();
    if (!m_closing)
        FocusLater(this, m_parent, &m_closing, [this] {
            Commit(false);
            Close();
        });
}

void CFloatingComboBox::focusOutEvent(QFocusEvent* event) {
    {
        // The guard covers the base class call alone; its scope ends before the edit itself is
        // ended.
        const FocusOutGuard guard(this);
        Wnd<QComboBox>::focusOutEvent(event);
    }
    if (IsOwnPopupFocusLoss(this, event) || m_closing || m_committing)
        return;
    Commit(false);
    Close();
}

void CFloatingComboBox::keyPressEvent(QKeyEvent* event) {
    if (m_closing)
        return;
    if (IsEnterKey(event)) {
        Commit(false);
        Close();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        Close();
        return;
    }
    Wnd<QComboBox>::keyPressEvent(event);
}

// --- CFloatingComboBox2 ---

CFloatingComboBox2::CFloatingComboBox2(QWidget* owner, QWidget* parent, uint32_t style, const RECT& rect,
                                       CComboIntTextProperty2* item)
    : m_item(item), m_owner(owner) {
    SetUpCombo(this, style);
    Create(parent, rect, style, 0);
    WatchPopupEscape(this, [this] { m_cancelled = 1; });
    connect(this, &QComboBox::activated, this, [this](int) {
        if (!IsChoiceOfUser(this))
            return;
        // A choice takes back an earlier Esc in the list. The edit then ends by way of the focus:
        // FocusOwner causes the focus loss, and focusOutEvent calls PostEnd.
        m_cancelled = 0;
        FocusOwner();
    });
}

void CFloatingComboBox2::FocusOwner() {
    if (m_owner)
        m_owner->setFocus(Qt::OtherFocusReason);
}

void CFloatingComboBox2::hidePopup() {
    Wnd<QComboBox>::hidePopup();
    if (m_item && m_owner)
        FocusLater(this, m_owner, &m_disowned, [this] { PostEnd(); });
}

void CFloatingComboBox2::focusOutEvent(QFocusEvent* event) {
    {
        const FocusOutGuard guard(this);
        Wnd<QComboBox>::focusOutEvent(event);
    }
    if (!IsOwnPopupFocusLoss(this, event))
        PostEnd();
}

void CFloatingComboBox2::PostEnd() {
    if (!m_item || !m_owner)
        return;
    // Posted, not called, so that the combo is not destroyed inside its own event handler. The
    // item is converted to IPropertyItem* before it becomes a number, as the receiver can only
    // cast it back to that exact type.
    PostMsg(HandleOf(m_owner), m_cancelled ? WM_PROPGRID_CLOSE_EDITOR : WM_PROPGRID_COMMIT_EDITOR,
            reinterpret_cast<uintptr_t>(static_cast<IPropertyItem*>(m_item)),
            reinterpret_cast<intptr_t>(this));
}

void CFloatingComboBox2::keyPressEvent(QKeyEvent* event) {
    if (!m_item)
        return;
    if (IsEnterKey(event)) {
        m_cancelled = 0;
        // With the list open, the current entry replaces whatever was typed before the commit is
        // posted.
        if (view() && view()->isVisible() && currentIndex() >= 0)
            SetWindowText(itemText(currentIndex()));
        FocusOwner();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        m_cancelled = 1;
        FocusOwner();
        return;
    }
    Wnd<QComboBox>::keyPressEvent(event);
}

// --- the list-box family ---

void StoreFloatingText(const QString& text, int flags, QString& value) {
    // The first matching bit wins: flags 6 (integer and number) store a grouped integer, flags 3
    // the text as typed.
    if (flags & kFloatStoreText)
        value = text;
    else if (flags & kFloatStoreInt)
        value = FormatIntGrouped(TextToInt(text));
    else if (flags & kFloatStoreNumber)
        value = FormatValueText(TextToDouble(text), 10);
}

CFloatingEdit::CFloatingEdit(QWidget* parent, int flags, const RECT& rect, CEditResponse* response,
                             QString* value, bool border)
    : m_value(value), m_response(response), m_flags(flags) {
    setFrame(border);
    Create(parent, rect, WS_CHILD | WS_VISIBLE | (border ? WS_BORDER : 0), 0);
    if (parent)
        setFont(parent->font());
    setText(m_value ? *m_value : QString());
    setFocus(Qt::OtherFocusReason);
    selectAll();
}

void CFloatingEdit::Disown() {
    m_response = nullptr;
    m_value = nullptr;
    m_cancelled = 1;
    // Makes EndEdit return at once, so the editor no longer posts its own WM_CLOSE either.
    m_ended = true;
}

void CFloatingEdit::EndEdit() {
    if (m_ended)
        return;
    m_ended = true;
    // The value is stored before the close is posted, so the response finds the final text when
    // NotifyChanged reaches it.
    if (!m_cancelled && m_value)
        StoreFloatingText(text(), m_flags, *m_value);
    PostMessage(WM_CLOSE);
}

void CFloatingEdit::focusOutEvent(QFocusEvent* event) {
    Wnd<QLineEdit>::focusOutEvent(event);
    if (!IsOwnMenuFocusLoss(this, event))
        EndEdit();
}

void CFloatingEdit::keyPressEvent(QKeyEvent* event) {
    if (m_ended)
        return;
    if (IsEnterKey(event) || event->key() == Qt::Key_Escape) {
        Wnd<QLineEdit>::keyPressEvent(event);
        // Consumed: the dialog around must not take Enter or Esc as its OK or Cancel.
        event->accept();
        // Must be set before the focus moves: the focus loss runs EndEdit, which reads the flag to
        // decide whether to store.
        if (event->key() == Qt::Key_Escape)
            m_cancelled = 1;
        if (parentWidget())
            parentWidget()->setFocus(Qt::OtherFocusReason);
        return;
    }
    Wnd<QLineEdit>::keyPressEvent(event);
}

void CFloatingEdit::PostNcDestroy() {
    if (m_response)
        m_response->NotifyChanged(this);
}

CFloatingCombo::CFloatingCombo(QWidget* parent, uint32_t comboStyle, int flags, const RECT& rect,
                               CEditResponse* response, const QStringList& texts, QString* value)
    : m_value(value), m_response(response), m_flags(flags) {
    SetUpCombo(this, comboStyle);
    Create(parent, rect, comboStyle | WS_CHILD | WS_VISIBLE, 0);
    if (parent)
        setFont(parent->font());
    const QString current = m_value ? *m_value : QString();
    if (texts.isEmpty()) {
        SetWindowText(current);
    } else {
        addItems(texts);
        // Of equal entries the last is selected: "A" in the list A, B, A gives index 2.
        const int last = int(texts.lastIndexOf(current));
        if (last >= 0)
            setCurrentIndex(last);
        else {
            // Dropping the selection also clears the text field, so the text that is not in the
            // list is set afterwards.
            setCurrentIndex(-1);
            SetWindowText(current);
        }
    }
    WatchPopupEscape(this, [this] { m_cancelled = 1; });
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (m_ended || index < 0 || !IsChoiceOfUser(this))
            return;
        // EndEdit stores the window text, so the choice has to be there first.
        SetWindowText(itemText(index));
        EndEdit();
    });
    // An exact comparison: with further style bits in comboStyle the list does not open by itself.
    if (comboStyle == CBS_DROPDOWNLIST)
        showPopup();
    setFocus(Qt::OtherFocusReason);
}

void CFloatingCombo::Disown() {
    m_response = nullptr;
    m_value = nullptr;
    m_cancelled = 1;
    m_ended = true;
}

void CFloatingCombo::EndEdit() {
    if (m_ended)
        return;
    m_ended = true;
    if (!m_cancelled && m_value)
        StoreFloatingText(GetWindowText(), m_flags, *m_value);
    PostMessage(WM_CLOSE);
}

void CFloatingCombo::hidePopup() {
    Wnd<QComboBox>::hidePopup();
    // After a choice m_ended is set before the timer fires, and FocusLater then does nothing.
    if (!m_ended)
        FocusLater(this, parentWidget(), &m_ended, [this] { EndEdit(); });
}

void CFloatingCombo::focusOutEvent(QFocusEvent* event) {
    {
        const FocusOutGuard guard(this);
        Wnd<QComboBox>::focusOutEvent(event);
    }
    if (!IsOwnPopupFocusLoss(this, event))
        EndEdit();
}

void CFloatingCombo::keyPressEvent(QKeyEvent* event) {
    if (m_ended)
        return;
    if (IsEnterKey(event) || event->key() == Qt::Key_Escape) {
        if (event->key() == Qt::Key_Escape)
            m_cancelled = 1;
        // Enter and Esc end the edit only through this focus change, which leads to focusOutEvent
        // and EndEdit.
        if (parentWidget())
            parentWidget()->setFocus(Qt::OtherFocusReason);
        return;
    }
    Wnd<QComboBox>::keyPressEvent(event);
}

void CFloatingCombo::PostNcDestroy() {
    if (m_response)
        m_response->NotifyChanged(this);
}
