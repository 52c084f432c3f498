#pragma once

// The process heap keeps freed blocks of up to some tens of MB for the next allocations, as the
// Windows heap keeps its freed memory committed: glibc's adaptive thresholds would hand such
// blocks back to the system or not as its history of frees decides, and a block taken fresh is
// zero-filled page by page at its first use. Graph windows build and drop arrays of that size
// with every window, so their time would depend on the allocator's history. Once per process;
// later calls do nothing.
namespace platform {

void RetainFreedHeapMemory();

} // namespace platform
