// The main program: the application object runs the whole start-up, the event loop and
// the shut-down.
#include "app/PallixApp.h"

int main(int argc, char** argv) {
    CPallixApp app;
    return app.Run(argc, argv);
}
