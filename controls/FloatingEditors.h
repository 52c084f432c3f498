#pragma once

#include "controls/PropertyItem.h"
#include "platform/ui/Wnd.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QStringList>

class QFocusEvent;

#include <cstdint>
#include <functional>

class CComboIntTextProperty2;

// The in-place editors that a grid or list opens over one cell for one edit. Each is a child
// of the view's viewport placed over the cell in viewport coordinates. None frees itself
// inside its own event handler: a closed editor is hidden, ignores what is still queued for
// it and is freed later.

// Free text for a property item; Enter or focus loss hands the text to the item, Esc drops it.
class CFloatingEditBox : public platform::ui::Wnd<QLineEdit>, public IItemEditorLink {
public:
    CFloatingEditBox(QWidget* parent, uint32_t style, const platform::ui::RECT& rect, IPropertyItem* item);
    ~CFloatingEditBox() override;

    void ItemGone() override;
    bool IsClosed() const { return m_closing; }

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Commit();
    void Close();

    IPropertyItem* m_item;
    QWidget* m_parent;
    bool m_committing = false;
    bool m_closing = false;
};

// A choice, with free text when made with CBS_DROPDOWN; the item is told once the window has
// gone (NotifyValueChanged).
class CFloatingComboBox : public platform::ui::Wnd<QComboBox>, public IItemEditorLink {
public:
    CFloatingComboBox(QWidget* parent, uint32_t style, const platform::ui::RECT& rect, IPropertyItem* item);
    ~CFloatingComboBox() override;

    void ItemGone() override;
    bool IsClosed() const { return m_closing; }
    void hidePopup() override;

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void PostNcDestroy() override;

private:
    void Commit(bool fromSelection);
    void Close();

    IPropertyItem* m_item;
    QWidget* m_parent;
    bool m_closing = false;
    bool m_committing = false;
    bool m_escaped = false;
};

// The combo of CComboIntTextProperty2: it ends by posting commit or close to the grid, which
// has the item destroy it.
class CFloatingComboBox2 : public platform::ui::Wnd<QComboBox> {
public:
    CFloatingComboBox2(QWidget* owner, QWidget* parent, uint32_t style, const platform::ui::RECT& rect,
                       CComboIntTextProperty2* item);

    void hidePopup() override;
    // The item is gone or has ended the edit: nothing is posted any more.
    void Disown() {
        m_item = nullptr;
        m_disowned = true;
    }

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FocusOwner();
    void PostEnd();

    CComboIntTextProperty2* m_item;
    bool m_disowned = false;
    QPointer<QWidget> m_owner;
    int m_cancelled = 0;
};

// Marks the combo while its own focus-out handling runs: an editable combo then reports the
// typed text as chosen when it matches an entry, which is no choice of the user.
class FocusOutGuard {
public:
    static constexpr const char* kInFocusOut = "orvexInFocusOut";
    explicit FocusOutGuard(QComboBox* combo);
    ~FocusOutGuard();
    FocusOutGuard(const FocusOutGuard&) = delete;
    FocusOutGuard& operator=(const FocusOutGuard&) = delete;

private:
    QComboBox* m_combo;
};
bool IsChoiceOfUser(const QComboBox* combo);
// Esc in the combo's open drop-down list is Esc to the combo, as the list is part of it; the
// list then closes as usual.
void WatchPopupEscape(QComboBox* combo, std::function<void()> onEscape);

// Whether the focus loss only moves the focus into the combo's own drop-down list, which ends
// no edit.
bool IsOwnPopupFocusLoss(const QComboBox* combo, const QFocusEvent* event);

// How the list-box editors store the text at the end: as typed, as a grouped integer, or as a
// number of 10 significant digits (tested in that order); none of them stores nothing.
constexpr int kFloatStoreText = 1;
constexpr int kFloatStoreInt = 2;
constexpr int kFloatStoreNumber = 4;
// Stores the text into the value by the flags.
void StoreFloatingText(const QString& text, int flags, QString& value);

// Edits a text the caller owns; closes itself at the end of the edit and tells its response
// once its window is gone.
class CFloatingEdit : public platform::ui::Wnd<QLineEdit> {
public:
    CFloatingEdit(QWidget* parent, int flags, const platform::ui::RECT& rect, CEditResponse* response,
                  QString* value, bool border);

    bool IsCancelled() const { return m_cancelled != 0; }
    // The response is going away: nothing is stored and nobody is told.
    void Disown();

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void PostNcDestroy() override;

private:
    void EndEdit();

    QString* m_value;
    CEditResponse* m_response;
    int m_flags;
    int m_cancelled = 0;
    bool m_ended = false;
};

// A choice for a text the caller owns, ended at once by a choice from the list.
class CFloatingCombo : public platform::ui::Wnd<QComboBox> {
public:
    CFloatingCombo(QWidget* parent, uint32_t comboStyle, int flags, const platform::ui::RECT& rect,
                   CEditResponse* response, const QStringList& texts, QString* value);

    bool IsCancelled() const { return m_cancelled != 0; }
    void Disown();
    void hidePopup() override;

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void PostNcDestroy() override;

private:
    void EndEdit();

    QString* m_value;
    CEditResponse* m_response;
    int m_flags;
    int m_cancelled = 0;
    bool m_ended = false;
};
