#pragma once

#include "platform/ui/DialogTemplate.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Wnd.h"

#include <QDialog>
#include <QPointer>

class QItemSelectionModel;

namespace platform::ui {

class DataExchange;

// A dialog over QDialog, built from its template (or by OnInitDialog with Qt layouts).
//
// DoModal builds the template, runs OnInitDialog and the modal loop, and gives the code
// handed to EndDialog; EndDialog inside OnInitDialog ends the run before the loop. Enter
// runs OnOK (the default button's or a focused push button's click when there is one), Esc
// and the close box run OnCancel.
//
// The controls notify through the message map: BN_CLICKED is a button's `clicked`,
// CBN_SELCHANGE a combo box's `activated` (both for the user only), EN_CHANGE an edit's
// `textChanged` and LVN_ITEMCHANGED an item view's selection change (both also for changes
// made by code). A click of IDOK or IDCANCEL that no row handles runs OnOK or OnCancel.
class Dialog : public Wnd<QDialog> {
public:
    explicit Dialog(const DialogTemplate* dialogTemplate = nullptr, QWidget* parent = nullptr);

    int DoModal();
    // Modeless: builds, runs OnInitDialog and shows the dialog (when the template has
    // WS_VISIBLE, or without a template); EndDialog hides it. A template with WS_CHILD makes
    // the dialog a child widget of the parent (a page), which leaves Enter and Esc to it.
    bool Create(QWidget* parent = nullptr);
    // Runs OnInitDialog again, as a page does each time it is shown.
    void RunInitDialog();
    void EndDialog(int result);
    bool UpdateData(bool saveAndValidate = true);

    const BaseUnits& GetBaseUnits() const { return m_baseUnits; }
    // Dialog units to pixels in place.
    void MapDialogRect(RECT& rect) const;

    // Qt's own ends (the Esc key, the close box, a button box) run OnOK and OnCancel.
    void accept() override { OnOK(); }
    void reject() override { OnCancel(); }

protected:
    // Loads the controls through UpdateData(false); true leaves the focus to the dialog.
    virtual bool OnInitDialog();
    // UpdateData(true), then EndDialog(IDOK).
    virtual void OnOK();
    virtual void OnCancel();
    virtual void DoDataExchange(DataExchange* dx) { (void)dx; }

    bool OnCommand(int id, int code) override;

    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool IsChildDialog() const { return m_template && (m_template->style & WS_CHILD); }
    void BuildOnce();
    // Builds, enters the handle, connects the controls and runs OnInitDialog.
    void InitRun();
    // Connects the controls not yet connected (and item views whose selection model changed).
    void BindControls();

    const DialogTemplate* m_template = nullptr;
    bool m_built = false;
    BaseUnits m_baseUnits;
    int m_result = IDCANCEL;
    bool m_inInit = false;
    bool m_ended = false;
    QHash<QWidget*, QPointer<QItemSelectionModel>> m_boundSelections;
};

// The client width of a window whose title bar shows its title whole beside its icon and its
// minimise, maximise and close buttons.
int ClientWidthForTitle(const QWidget* window);
// Widens the window, in place, until its title is whole in its title bar: the push buttons
// keep their places in proportion to the width, and the other direct controls that reach the
// right margin widen with it. False when it is wide enough already.
bool FitWidthToTitle(QWidget* window);
// Widens the window by the pixels in the same way; false for none.
bool WidenWindowBy(QWidget* window, int extra);

// Data exchange: each DDX_ call loads a control from the value (m_bSaveAndValidate false)
// or stores the control into it. A missing control fails the exchange.
class DataExchange {
public:
    DataExchange(Dialog* dialog, bool saveAndValidate)
        : m_pDlgWnd(dialog), m_bSaveAndValidate(saveAndValidate) {}

    QWidget* PrepareCtrl(int id);
    void Fail() { m_failed = true; }
    bool Failed() const { return m_failed; }

    Dialog* m_pDlgWnd;
    bool m_bSaveAndValidate;

private:
    bool m_failed = false;
};

constexpr int BST_UNCHECKED = 0;
constexpr int BST_CHECKED = 1;
constexpr int BST_INDETERMINATE = 2;

// Binds the pointer to the control of the id (of its class).
template <class T> void DDX_Control(DataExchange* dx, int id, T*& control) {
    if (!control)
        control = qobject_cast<T*>(dx->PrepareCtrl(id));
    if (!control)
        dx->Fail();
}
void DDX_Text(DataExchange* dx, int id, QString& value);
// BST_UNCHECKED, BST_CHECKED, BST_INDETERMINATE.
void DDX_Check(DataExchange* dx, int id, int& value);
// The index of the checked button in the radio group that the id's button belongs to; -1
// for none.
void DDX_Radio(DataExchange* dx, int id, int& value);
// The combo box's current index; -1 for none.
void DDX_CBIndex(DataExchange* dx, int id, int& index);

} // namespace platform::ui
