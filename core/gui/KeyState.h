#pragma once

// Whether Ctrl, Shift and the key left of the digit 1 (` and ~ on a US keyboard) are
// held. An application-wide event filter follows the key events; it is installed when
// the GUI application object is created (or by the first query). Callable from any
// thread; false while no GUI application exists.
bool IsCtrlKeyDown();
bool IsShiftKeyDown();
bool IsOem3KeyDown();
// Whether the left Shift key is held. The key events' X11 keysym tells the two Shift keys
// apart where the platform gives one; without it (the offscreen platform) any Shift counts
// as the left one.
bool IsLeftShiftKeyDown();
