#pragma once

class QWidget;

// What the machine-label dialog of a spectrum window needs of that window.
class ISpectrumLabelOwner {
public:
    // "Display Machine": the window's toggle of machine labels; the dialog's close box sends it.
    static constexpr int ID_DISPLAY_MACHINE = 34551;

    // Rebuilds the labels of the window's spectrum records and requests an update.
    virtual void RefreshLabels() = 0;
    // The spectrum window: the dialog's parent, the place it keeps beside and the receiver of
    // the toggle command.
    virtual QWidget* GetLabelOwnerWindow() = 0;

protected:
    ~ISpectrumLabelOwner() = default;
};
