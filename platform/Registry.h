#pragma once

#include <QString>
#include <QVariant>

#include <memory>

class QSettings;

// The registry stand-in: QSettings in its native format under the organisation "Quelm"
// ($XDG_CONFIG_HOME/Quelm.conf, then the same file below each of $XDG_CONFIG_DIRS).
// Key paths are given as the registry names them ("Software\Maker\Product"); "\" and
// "/" both separate keys.
namespace platform {

// The store, for reading and writing values.
std::unique_ptr<QSettings> OpenRegistry();
// The QSettings key of a value below a key path.
QString RegistryValueKey(const QString& keyPath, const QString& valueName);

// The value as stored: an invalid variant when the key or the value is missing. Plain
// texts read as QString; numbers and binary values written by QSettings keep their type
// only where QSettings marks it ("@Variant(...)", "@ByteArray(...)").
QVariant ReadRegistryValue(const QString& keyPath, const QString& valueName);
// The value when it is a text; false, text unchanged, when missing or of another kind.
bool ReadRegistryText(const QString& keyPath, const QString& valueName, QString& text);
// Stores a text value; false when the store can't be written.
bool WriteRegistryText(const QString& keyPath, const QString& valueName, const QString& text);

} // namespace platform
