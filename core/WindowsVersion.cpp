#include "core/WindowsVersion.h"

#include <QStringList>
#include <QSysInfo>

bool IsVersionAtLeast(uint32_t major, uint32_t minor, uint16_t packedVersion) {
    const uint32_t wantedMajor = packedVersion >> 8;
    const uint32_t wantedMinor = packedVersion & 0xFF;
    return major > wantedMajor || (major == wantedMajor && minor >= wantedMinor);
}

bool IsWindowsVersionAtLeast(uint16_t packedVersion) {
    // "6.1.0-18-amd64": the leading numbers of the first two parts.
    const QStringList parts = QSysInfo::kernelVersion().split(u'.');
    const auto number = [&parts](int index) {
        if (index >= parts.size())
            return 0u;
        QString digits;
        for (const QChar c : parts[index]) {
            if (!c.isDigit())
                break;
            digits += c;
        }
        return digits.toUInt();
    };
    return IsVersionAtLeast(number(0), number(1), packedVersion);
}

bool IsWindowsVistaOrLater() {
    return true;
}

bool IsWindows7OrLater() {
    return true;
}

bool IsWindows8OrLater() {
    return true;
}

QString GetWindowsVersionText() {
    // "Debian GNU/Linux 12 (bookworm), kernel 6.1.0-18-amd64 (64-bit)"
    return QSysInfo::prettyProductName() + QStringLiteral(", kernel ") + QSysInfo::kernelVersion() +
           GetWindowsBitnessText();
}

QString GetWindowsBitnessText() {
    if constexpr (sizeof(void*) == 8) {
        return QStringLiteral(" (64-bit)");
    } else {
        // A 32-bit build on a 64-bit kernel still runs on a 64-bit system.
        return QSysInfo::currentCpuArchitecture().contains(QLatin1String("64")) ? QStringLiteral(" (64-bit)")
                                                                                : QStringLiteral(" (32-bit)");
    }
}
