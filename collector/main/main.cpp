/*
 * Passes the command line to RunCollectorProgram, whose result becomes the exit code.
 */
#include "collector/CollectorMain.h"

int main(int argc, char** argv) {
    return RunCollectorProgram(argc, argv);
}
