#pragma once

namespace platform {

// True when the descriptor is a regular file on a file system of a local disk or of memory,
// whose writes end promptly; false for pipes, devices and network or user-space mounts, which
// may stop answering.
bool IsPromptLocalFile(int fd);

} // namespace platform
