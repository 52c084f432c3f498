#include "service/ServiceMain.h"

#include <malloc.h>

// The version stamp comes with the core (FileUtils).
int main(int argc, char** argv) {
    // Each connection is served on a thread of its own, which reads its frames into an arena of
    // that thread: a frame's large buffers go back to the system once it is handled, instead of
    // staying in one arena after another once the allocator has raised its own threshold.
    ::mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    return ServiceEntry(argc, argv);
}
