#pragma once

#include "tools/videoio/VideoIo.h"

#include <QString>

// The module orvex_video_io, opened at the first creation.

// Null when the module cannot be opened; then error holds the loader's text.
std::unique_ptr<IVideoReader> CreateVideoReader(QString& error);
std::unique_ptr<IVideoWriter> CreateVideoWriter(QString& error);

// The module's file; by default liborvex_video_io.so in the program's folder. A new path is
// tried at the next creation.
void SetVideoIoModulePath(const QString& path);
QString GetVideoIoModulePath();
