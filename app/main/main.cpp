// The main program: the application object runs the whole start-up, the event loop and
// the shut-down.
#include "app/PallixApp.h"
#include "app/web/SimpleBrowser.h"
#include "graphs/tabs/GraphWindowFactory.h"
#include "online/units/OnlineUnitTypes.h"

int main(int argc, char** argv) {
    // Before the application object: the web engine's settings.
    PrepareWebEngine();
    // Before any database loads its units.
    RegisterOnlineUnitTypes();
    // Before any page makes a graph window.
    RegisterGraphWindowClasses();
    CPallixApp app;
    return app.Run(argc, argv);
}
