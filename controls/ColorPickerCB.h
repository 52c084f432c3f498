#pragma once

#include "platform/ColorRef.h"
#include "platform/ui/Wnd.h"

#include <QComboBox>

#include <array>

namespace platform::ui {
class Dc;
}

// One of the program's standard colours; the names are not translated.
struct StandardColour {
    COLORREF colour;
    const char16_t* name;
};
extern const std::array<StandardColour, 26> StandardColourTable;

// A drop-down list of named colours, each entry a swatch followed by its name, with the
// colour as the entry's data (Qt::UserRole). A disabled entry is one whose model flags lack
// Qt::ItemIsEnabled.
class CColorPickerCB : public platform::ui::Wnd<QComboBox> {
public:
    // A nonzero flag leaves the list empty for the owner to fill with AddColour.
    explicit CColorPickerCB(uint8_t filled = 0, QWidget* parent = nullptr);

    // Adds the standard colours once.
    void FillStandardColours();
    // Appends an entry; its index.
    int AddColour(const QString& name, COLORREF colour);
    // The colour of the entry (the entry's data); 0 for no entry.
    COLORREF GetItemColour(int index) const;

    // Draws one entry into its rectangle, as in the list and in the closed field.
    static void DrawEntry(platform::ui::Dc& dc, const platform::ui::RECT& rect, const QString& text,
                          COLORREF colour, bool selected, bool focused, bool disabled);

protected:
    void PreSubclassWindow() override;
    void paintEvent(QPaintEvent* event) override;

private:
    void FillAndSelectFirst();

    uint8_t m_filled;
};
