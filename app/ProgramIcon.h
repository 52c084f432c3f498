#pragma once

#include <QIcon>

// The program's icon (resource 128): the frame's window icon and the About picture.
QIcon GetProgramIcon();
