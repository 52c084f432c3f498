#pragma once

// The window system's close of a window that a modal window blocks (the frame under a dialog)
// reaches no event filter: Qt drops it. While a wait holds closes (CloseHold) such a close is
// caught instead and kept: it cuts the waits short as the close of the dialog does, and once the
// wait is over the modal windows over the window are closed and then the window itself, so that
// it is carried out and never lost. Outside a wait it is left to Qt, which drops it as before.
namespace platform::ui {

// Once per application, on the X window system only; later calls do nothing.
void CatchBlockedCloses();

} // namespace platform::ui
