/*
 * Swaps a plain combo box for one that can fill its list on opening, and keeps entries in name
 * order.
 */
#include "controls/DropDownCombo.h"

#include "core/StringUtils.h"

// Entries, selection and signal connections are not carried over, and the caller's old pointer is
// dead afterwards.
DropDownComboBox* ReplaceWithDropDownCombo(QComboBox* combo, std::function<void()> onDropDown) {
    QWidget* parent = combo->parentWidget();
    auto* replacement = new DropDownComboBox(parent);
    replacement->setObjectName(combo->objectName());
    replacement->setEditable(combo->isEditable());
    replacement->setGeometry(combo->geometry());
    replacement->setFont(combo->font());
    replacement->setFocusPolicy(combo->focusPolicy());
    replacement->setMaxVisibleItems(combo->maxVisibleItems());
    replacement->setEnabled(combo->isEnabled());
    for (const QByteArray& name : combo->dynamicPropertyNames())
        replacement->setProperty(name.constData(), combo->property(name.constData()));
    replacement->onDropDown = std::move(onDropDown);
    // The neighbour in the tab order has to be read before the old box is deleted. isVisibleTo
    // gives the box's own setting even while the parent is still hidden.
    QWidget* before = combo->previousInFocusChain();
    replacement->setVisible(combo->isVisibleTo(parent));
    delete combo;
    if (before && before != replacement)
        QWidget::setTabOrder(before, replacement);
    return replacement;
}

int InsertSorted(QComboBox* combo, const QString& text) {
    int index = combo->count();
    for (int i = 0; i < combo->count(); ++i) {
        // Relies on a list already in order: B put into A, B, C gets index 2.
        if (CompareTextsForSort(text, combo->itemText(i)) < 0) {
            index = i;
            break;
        }
    }
    combo->insertItem(index, text);
    return index;
}
