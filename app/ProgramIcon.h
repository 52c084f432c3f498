#pragma once

#include <QIcon>

// The program's icon (resource 128, read as ":/ICON/128.svg"): the frame's window icon and the
// About picture.
QIcon GetProgramIcon();
