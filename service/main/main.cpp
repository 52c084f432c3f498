#include "service/ServiceMain.h"

// The version stamp comes with the core (FileUtils).
int main(int argc, char** argv) {
    return ServiceEntry(argc, argv);
}
