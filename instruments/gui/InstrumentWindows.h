#pragma once

// The instrument engines' hooks into the windows: their boxes, file and folder choices and
// information windows come up on the GUI thread, and projects get their content windows. The
// program calls this once at start-up, before the application object.
void RegisterInstrumentWindows();
// The content windows alone, for the tests that bring their own hook.
void RegisterProjectContentWindows();
