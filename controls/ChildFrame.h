#pragma once

#include "platform/ui/Mdi.h"

#include <cstdint>

// The MDI child frame base of the database window and the instrument windows. It keeps the
// placement the main frame saves before it rearranges its children and puts back afterwards.
class CMyChildFrame : public platform::ui::MdiChild {
public:
    // What GetWindowKind tells apart.
    enum WindowKind : int {
        kPlainFrame = 0,
        kDatabaseWindow = 1,
        kInstrumentWindow = 2,
    };

    explicit CMyChildFrame(QWidget* parent = nullptr);

    // 0 here; the database window gives 1, the instrument windows 2.
    virtual int GetWindowKind() const { return kPlainFrame; }
    int GetFrameKind() const { return GetWindowKind(); }

    // Takes the frame's current placement as the saved one.
    void SavePlacement();
    // Applies the saved placement; nothing while none was saved.
    void RestorePlacement();
    void SaveWindowPlacement() { SavePlacement(); }
    void RestoreWindowPlacement() { RestorePlacement(); }

protected:
    // A frame edge of the content would sit inside the child's own frame.
    bool event(QEvent* event) override;

private:
    bool HasSavedPlacement() const;

    // All bits set in the flags and the show command: nothing saved yet.
    static constexpr uint32_t kNotSaved = 0xFFFFFFFFu;

    platform::ui::WINDOWPLACEMENT m_SavedPlacement;
};
