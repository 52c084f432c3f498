#pragma once

#include <QString>

namespace platform {

// Paths typed by users or stored by the Windows programs may use "\" as the separator;
// here it is always "/".
inline QString NormalizeSeparators(QString path) {
    path.replace(u'\\', u'/');
    return path;
}

} // namespace platform
