#pragma once

#include <QString>

#include <cstdint>
#include <functional>

// The message boxes of the window-free tools. The program's start-up connects a hook that
// shows the box; tests install a recording one. Without a hook the text goes to the
// program log.

// Gives the button pressed; type holds the toolkit's message-box type bits.
using ToolMessageHook = std::function<int(const QString& text, const QString& caption, uint32_t type)>;

// Replaces the hook (an empty one: the program log) and gives the one it replaces.
ToolMessageHook SetToolMessageHook(ToolMessageHook hook);

int ShowToolMessage(const QString& text, const QString& caption, uint32_t type);
// An OK box with the error icon and the common "Error" caption.
int ShowToolError(const QString& text);
