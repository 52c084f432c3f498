#!/usr/bin/env bash
# The check that Orvex makes before it starts: without a platform plug-in chosen and
# without a display it cannot show its windows.
if [ -z "${QT_QPA_PLATFORM:-}" ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "Orvex needs a graphical display (DISPLAY or WAYLAND_DISPLAY is not set). Start it on a graphical desktop, or with QT_QPA_PLATFORM=offscreen to run it without windows." >&2
    exit 1
fi
exit 0
