#pragma once

#include <QByteArrayView>
#include <QString>

#include <sys/types.h>

namespace platform {

// Writes the bytes to a new file of the mode beside the path, makes them durable and renames
// it over the path, so that a crash or a full disk leaves the old file or the new one, never
// a cut one. False, the old file untouched and nothing left behind, when any step fails.
bool ReplaceFileContents(const QString& path, QByteArrayView bytes, mode_t mode);

} // namespace platform
