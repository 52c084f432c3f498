#include "platform/Registry.h"

#include <QSettings>
#include <QStringList>

namespace platform {

std::unique_ptr<QSettings> OpenRegistry() {
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       QStringLiteral("Quelm"));
}

QString RegistryValueKey(const QString& keyPath, const QString& valueName) {
    QString path = keyPath;
    path.replace(u'\\', u'/');
    QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    parts << valueName;
    return parts.join(u'/');
}

QVariant ReadRegistryValue(const QString& keyPath, const QString& valueName) {
    return OpenRegistry()->value(RegistryValueKey(keyPath, valueName));
}

bool ReadRegistryText(const QString& keyPath, const QString& valueName, QString& text) {
    const QVariant value = ReadRegistryValue(keyPath, valueName);
    if (value.typeId() != QMetaType::QString)
        return false;
    text = value.toString();
    return true;
}

bool WriteRegistryText(const QString& keyPath, const QString& valueName, const QString& text) {
    auto settings = OpenRegistry();
    settings->setValue(RegistryValueKey(keyPath, valueName), text);
    settings->sync();
    return settings->status() == QSettings::NoError;
}

} // namespace platform
