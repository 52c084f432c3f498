#pragma once

// The video vibration window works on OpenCV, whose libraries (with LAPACK, BLAS, TBB and the
// Fortran runtime behind them) would cost every start of the program. So the window lives in a
// module of its own (orvex_tremory.so beside the program), loaded the first time the window is
// opened. The module holds only the tool's own code and reaches the rest of ours through the
// program's exported symbols, so none of our globals (settings, styles) exists twice. A program
// that links the tool itself hands it over with SetTremoryTool.

#include <QtGlobal>

#include <functional>

class QWidget;

namespace platform::ui {
class Dialog;
}

namespace tremory {

// Raised whenever what the two sides exchange changes.
inline constexpr int kInterfaceVersion = 1;
// The module's file in the program's folder and its one exported function.
inline constexpr char kModuleFile[] = "orvex_tremory.so";
inline constexpr char kEntryName[] = "orvex_tremory_tool";

class ITremoryTool {
public:
    virtual int Version() const = 0;
    // The modeless window over the owner, created and shown; onClose runs once its window was
    // closed (the owner destroys it there). Null when it could not be created.
    virtual platform::ui::Dialog* OpenWindow(QWidget* owner, std::function<void()> onClose) = 0;

protected:
    ~ITremoryTool() = default;
};

// The tool handed over, else the module's, loaded at the first call; null, with the reason in
// the log, when the module is missing or does not fit.
ITremoryTool* GetTremoryTool();
void SetTremoryTool(ITremoryTool* tool);

} // namespace tremory
