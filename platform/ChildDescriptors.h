#pragma once

namespace platform {

// Marks every descriptor of the process above standard input, output and error close-on-exec,
// so that a program started next inherits none of them. Libraries open some without that flag
// (the web engine's sockets to its helper processes, which keep those helpers alive for as
// long as any process holds them); called before each start of another program.
void KeepDescriptorsFromChildren();

} // namespace platform
