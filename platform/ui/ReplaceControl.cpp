/*
 * Puts a new control in the place of a template control, taking over its parent, name, style
 * property, geometry, focus policy, state and tab position. The template is deleted, so callers
 * must drop their pointers to it.
 */
#include "platform/ui/Wnd.h"

namespace platform::ui {

QWidget* ReplaceDialogControl(QWidget* templateControl, QWidget* newControl) {
    if (!templateControl || !newControl || templateControl == newControl)
        return nullptr;
    QWidget* parent = templateControl->parentWidget();
    if (newControl->parentWidget() != parent)
        newControl->setParent(parent);
    newControl->setObjectName(templateControl->objectName());
    newControl->setProperty("controlStyle", templateControl->property("controlStyle"));
    newControl->setGeometry(templateControl->geometry());
    newControl->setFocusPolicy(templateControl->focusPolicy());
    newControl->setEnabled(templateControl->isEnabled());
    newControl->stackUnder(templateControl);
    // Right after the template control in the focus chain: its place once it is gone.
    QWidget::setTabOrder(templateControl, newControl);
    // isHidden tells whether the control itself was hidden; isVisible would also be false while
    // the dialog is not shown yet.
    newControl->setVisible(!templateControl->isHidden());
    delete templateControl;
    if (auto* wnd = dynamic_cast<WndBase*>(newControl)) {
        wnd->AttachHandle();
        wnd->PreSubclassWindow();
    }
    return newControl;
}

} // namespace platform::ui
