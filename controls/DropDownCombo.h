#pragma once

#include <QComboBox>

#include <functional>

// A combo box that tells before its list opens, so that the list can be filled on demand.
class DropDownComboBox : public QComboBox {
public:
    using QComboBox::QComboBox;

    std::function<void()> onDropDown;

    void showPopup() override {
        if (onDropDown)
            onDropDown();
        QComboBox::showPopup();
    }
};

// Puts a drop-down combo box in the place of the template's combo box: the same id, geometry,
// editability, tab place and enabled state. The old one is deleted.
DropDownComboBox* ReplaceWithDropDownCombo(QComboBox* combo, std::function<void()> onDropDown);

// Inserts the text in the program's order of names (CompareTextsForSort), after equal ones;
// gives its index.
int InsertSorted(QComboBox* combo, const QString& text);
