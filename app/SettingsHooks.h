#pragma once

// Puts in place what the settings storage leaves to the windowed program: the Shift+Ctrl
// state of its defaults and the graph styles' save at the end of its save.
void InstallSettingsHooks();
