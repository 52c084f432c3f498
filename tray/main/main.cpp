/*
 * Runs the tray application from a local object; Run's result becomes the process exit code.
 */
#include "tray/VigiloApp.h"

int main(int argc, char** argv) {
    CVigiloApp app;
    return app.Run(argc, argv);
}
