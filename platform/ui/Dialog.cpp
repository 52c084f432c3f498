/*
 * Runs dialogs whose controls are Qt widgets but whose handlers expect Windows messages. DoModal
 * and Create both go through InitRun, which builds the controls once, turns their signals into
 * WM_COMMAND and WM_NOTIFY, and calls OnInitDialog. UpdateData moves values between members and
 * controls through the DDX functions, and EndDialog records the result that DoModal returns. The
 * flags m_built, m_inInit and m_ended keep these steps in order when a dialog runs again or ends
 * during its own initialisation.
 */
#include "platform/ui/Dialog.h"

#include "platform/ui/Dc.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTreeView>

namespace platform::ui {

// Keeps only the pointer: the template must outlive the dialog's runs, as Create reads its style
// each time.
Dialog::Dialog(const DialogTemplate* dialogTemplate, QWidget* parent)
    : Wnd<QDialog>(parent), m_template(dialogTemplate) {}

void Dialog::BuildOnce() {
    if (m_built)
        return;
    m_built = true;
    if (m_template)
        m_baseUnits = BuildDialogTemplate(this, *m_template);
    else
        m_baseUnits = GetDialogBaseUnits(font());
}

void Dialog::MapDialogRect(RECT& rect) const {
    // RECT edges become a size here: left 10 and right 50 give a width of 40 units.
    const QRect pixels = DialogUnitsToPixels(
        QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top), m_baseUnits);
    rect = RECT::FromQRect(pixels);
}

// Runs twice in each InitRun, before and after OnInitDialog, so it must not connect a control a
// second time. A control's id is its object name read as a number; controls with other names are
// passed over.
void Dialog::BindControls() {
    for (QWidget* control : findChildren<QWidget*>()) {
        bool numeric = false;
        const int id = control->objectName().toInt(&numeric);
        if (!numeric)
            continue;
        const auto command = [this, id](int code) { Dispatch(WM_COMMAND, MAKEWPARAM(id, code), 0); };
        if (auto* view = qobject_cast<QAbstractItemView*>(control)) {
            QItemSelectionModel* selection = view->selectionModel();
            // A view may be given another selection model later, so the check is on the model
            // bound last and not on a mark on the view.
            if (selection && m_boundSelections.value(view) != selection) {
                m_boundSelections[view] = selection;
                connect(selection, &QItemSelectionModel::selectionChanged, this, [this, id] {
                    // The header is a local of the handler: its address is good only until
                    // Dispatch returns.
                    NMHDR header{GetSafeHwnd().value(), uintptr_t(id), LVN_ITEMCHANGED};
                    Dispatch(WM_NOTIFY, uintptr_t(id), reinterpret_cast<intptr_t>(&header));
                });
            }
            continue;
        }
        // Marked on the control itself: one put in another's place may come at its address.
        if (control->property("dialogBound").toBool())
            continue;
        control->setProperty("dialogBound", true);
        // The button and combo signals do not fire when code sets the state, but textChanged does,
        // so filling an edit from UpdateData(false) also sends EN_CHANGE.
        if (auto* button = qobject_cast<QAbstractButton*>(control))
            connect(button, &QAbstractButton::clicked, this, [command] { command(BN_CLICKED); });
        else if (auto* combo = qobject_cast<QComboBox*>(control))
            connect(combo, &QComboBox::activated, this, [command] { command(CBN_SELCHANGE); });
        else if (auto* edit = qobject_cast<QLineEdit*>(control))
            connect(edit, &QLineEdit::textChanged, this, [command] { command(EN_CHANGE); });
        else if (auto* plain = qobject_cast<QPlainTextEdit*>(control))
            connect(plain, &QPlainTextEdit::textChanged, this, [command] { command(EN_CHANGE); });
    }
}

void Dialog::InitRun() {
    BuildOnce();
    AttachHandle();
    // Reset before OnInitDialog runs, so that an EndDialog called from there is not wiped out.
    m_ended = false;
    m_result = IDCANCEL;
    BindControls();
    RunInitDialog();
}

void Dialog::RunInitDialog() {
    // While this is set, EndDialog only records its result, as there is no event loop to leave
    // yet.
    m_inInit = true;
    OnInitDialog();
    m_inInit = false;
    // Controls and selection models made by OnInitDialog notify as well.
    BindControls();
    // The title OnInitDialog set is read whole on the title bar.
    if (isWindow() && !IsChildDialog())
        FitWidthToTitle(this);
}

int ClientWidthForTitle(const QWidget* window) {
    // Title bars write in the bold application font; the icon and the three buttons take about
    // a bar's height each, and a window manager pads the title and its buttons with about two
    // more (a desktop's title bar cut "Change Unit Y" with only the four).
    QFont titleFont = QApplication::font();
    titleFont.setBold(true);
    const int bar = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
    // With a bar height of 30 and a title 100 pixels wide, this gives 100 + 180 = 280.
    return QFontMetrics(titleFont).horizontalAdvance(window->windowTitle()) + 6 * bar;
}

// A window already wide enough gives an extra of zero or less, which WidenWindowBy turns down, so
// the window never shrinks here.
bool FitWidthToTitle(QWidget* window) {
    return window && WidenWindowBy(window, ClientWidthForTitle(window) - window->width());
}

bool WidenWindowBy(QWidget* window, int extra) {
    if (!window)
        return false;
    // The old width, which the positions of the children below are measured against.
    const int right = window->width();
    if (right <= 0 || extra <= 0)
        return false;
    // The right margin of a template: a control ending inside it spans to the edge.
    constexpr int kMargin = 12;
    for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isWindow())
            continue;
        const QRect r = child->geometry();
        if (qobject_cast<QPushButton*>(child)) {
            // A button moves by the share of the extra that its centre has of the width: in a
            // window of 300 widened by 60, one centred at 150 moves by 30 and stays centred. The
            // product is taken in 64 bits so it cannot overflow.
            child->move(r.x() + int(int64_t(extra) * (r.x() + r.width() / 2) / right), r.y());
        } else if (r.right() + 1 >= right - kMargin) {
            // A list whose columns filled it keeps them filling it: its last column widens too.
            auto* tree = qobject_cast<QTreeView*>(child);
            const int columns = tree && tree->header() ? tree->header()->count() : 0;
            int used = 0;
            for (int c = 0; c < columns; ++c)
                used += tree->columnWidth(c);
            // Leaves room for a scroll bar: a list 200 wide with a frame of 1 and a bar of 16
            // counts as filled once its columns reach 182.
            const int inner =
                r.width() - 2 * (tree ? tree->frameWidth() : 0) - GetSystemMetrics(SM_CXVSCROLL);
            child->resize(r.width() + extra, r.height());
            if (columns > 0 && !tree->header()->stretchLastSection() && used >= inner)
                tree->setColumnWidth(columns - 1, tree->columnWidth(columns - 1) + extra);
        }
    }
    // A window built from a template has a fixed size, which resize would keep.
    if (window->minimumWidth() == window->maximumWidth())
        window->setFixedWidth(right + extra);
    else
        window->resize(right + extra, window->height());
    return true;
}

// If OnInitDialog has already ended the dialog, exec is skipped. The code from exec counts only
// when the dialog closed without EndDialog. The result is copied out before DestroyWindow, so
// nothing is read from the object afterwards.
int Dialog::DoModal() {
    InitRun();
    if (!m_ended) {
        const int code = exec();
        if (!m_ended)
            m_result = code;
    }
    const int result = m_result;
    DestroyWindow();
    return result;
}

// The parent is set before InitRun, so that RunInitDialog sees whether this is a window. A
// top-level dialog passes its window flags again, because setParent without them would make it a
// plain child widget. A template without WS_VISIBLE leaves the showing to the caller.
bool Dialog::Create(QWidget* parent) {
    if (IsChildDialog())
        setParent(parent, Qt::Widget);
    else if (parent && parent != parentWidget())
        setParent(parent, windowFlags());
    InitRun();
    if (!m_ended && (!m_template || (m_template->style & WS_VISIBLE)))
        show();
    else if (IsChildDialog())
        hide(); // else it would show with its parent
    return true;
}

// The result and flag are stored before done, which makes exec return and DoModal look at them.
void Dialog::EndDialog(int result) {
    m_result = result;
    m_ended = true;
    if (!m_inInit)
        done(result);
}

// Failure is read only after the whole exchange, so members may already hold new values when this
// returns false.
bool Dialog::UpdateData(bool saveAndValidate) {
    DataExchange dx(this, saveAndValidate);
    DoDataExchange(&dx);
    return !dx.Failed();
}

bool Dialog::OnInitDialog() {
    UpdateData(false);
    return true;
}

// A failed exchange leaves the dialog open.
void Dialog::OnOK() {
    if (!UpdateData(true))
        return;
    EndDialog(IDOK);
}

void Dialog::OnCancel() {
    EndDialog(IDCANCEL);
}

bool Dialog::OnCommand(int id, int code) {
    if (code != BN_CLICKED)
        return false;
    if (id == IDOK) {
        OnOK();
        return true;
    }
    if (id == IDCANCEL) {
        OnCancel();
        return true;
    }
    return false;
}

void Dialog::keyPressEvent(QKeyEvent* event) {
    // An embedded dialog skips QDialog's handling of Enter and Escape, and the key goes on to the
    // parent.
    if (IsChildDialog() && !isWindow()) {
        QWidget::keyPressEvent(event);
        return;
    }
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The Enter key of the number pad carries KeypadModifier by itself, so that one modifier still
    // counts as plain.
    const bool plain = event->modifiers() == Qt::NoModifier ||
                       (event->key() == Qt::Key_Enter && event->modifiers() == Qt::KeypadModifier);
    if (!enter || !plain) {
        Wnd<QDialog>::keyPressEvent(event);
        return;
    }
    event->accept();
    if (auto* focused = qobject_cast<QPushButton*>(focusWidget()); focused && focused->isEnabled()) {
        focused->click();
        return;
    }
    // Without a focused button the visible default one takes Enter. If it is disabled the key is
    // swallowed, and OnOK is reached only when there is no such button.
    for (QPushButton* button : findChildren<QPushButton*>()) {
        if (button->isDefault() && button->isVisible()) {
            if (button->isEnabled())
                button->click();
            return;
        }
    }
    OnOK();
}

void Dialog::closeEvent(QCloseEvent* event) {
    // The close box runs OnCancel through reject(); the run's end destroys the window.
    if (!HandleCloseEvent(event))
        return;
    QDialog::closeEvent(event);
}

// A missing control marks the exchange as failed, so a caller can simply return on null.
QWidget* DataExchange::PrepareCtrl(int id) {
    QWidget* control = m_pDlgWnd ? m_pDlgWnd->GetDlgItem(id) : nullptr;
    if (!control)
        Fail();
    return control;
}

void DDX_Text(DataExchange* dx, int id, QString& value) {
    QWidget* control = dx->PrepareCtrl(id);
    if (!control)
        return;
    if (dx->m_bSaveAndValidate)
        value = GetWindowTextOf(control);
    else
        SetWindowTextOf(control, value);
}

void DDX_Check(DataExchange* dx, int id, int& value) {
    auto* box = qobject_cast<QAbstractButton*>(dx->PrepareCtrl(id));
    // Null also means a control of another type, which PrepareCtrl does not report.
    if (!box) {
        dx->Fail();
        return;
    }
    auto* check = qobject_cast<QCheckBox*>(box);
    if (dx->m_bSaveAndValidate) {
        if (check)
            value = check->checkState() == Qt::Checked            ? BST_CHECKED
                    : check->checkState() == Qt::PartiallyChecked ? BST_INDETERMINATE
                                                                  : BST_UNCHECKED;
        else
            value = box->isChecked() ? BST_CHECKED : BST_UNCHECKED;
        return;
    }
    // A box without a third state falls through to setChecked and shows BST_INDETERMINATE as
    // unchecked.
    if (check && value == BST_INDETERMINATE && check->isTristate())
        check->setCheckState(Qt::PartiallyChecked);
    else
        box->setChecked(value == BST_CHECKED);
}

void DDX_Radio(DataExchange* dx, int id, int& value) {
    auto* first = qobject_cast<QAbstractButton*>(dx->PrepareCtrl(id));
    QButtonGroup* group = first ? first->group() : nullptr;
    if (!group) {
        dx->Fail();
        return;
    }
    const QList<QAbstractButton*> buttons = group->buttons();
    if (dx->m_bSaveAndValidate) {
        // The index is the position in the group's own list, and -1 when no button is checked.
        value = int(buttons.indexOf(group->checkedButton()));
        return;
    }
    // An exclusive group keeps one button checked; none is set with the rule lifted.
    const bool exclusive = group->exclusive();
    group->setExclusive(false);
    // A value of -1 matches no button and so clears them all.
    for (int i = 0; i < buttons.size(); ++i)
        buttons[i]->setChecked(i == value);
    group->setExclusive(exclusive);
}

void DDX_CBIndex(DataExchange* dx, int id, int& index) {
    auto* combo = qobject_cast<QComboBox*>(dx->PrepareCtrl(id));
    if (!combo) {
        dx->Fail();
        return;
    }
    // An index of -1 stands for no selection in both directions.
    if (dx->m_bSaveAndValidate)
        index = combo->currentIndex();
    else
        combo->setCurrentIndex(index);
}

} // namespace platform::ui
