/*
 * Turns a secret member into XML item text and back: the writer protects the clear text and then
 * converts it, the reader undoes both in reverse order.
 */
#include "core/ProgramSecrets.h"

#include "core/ProgramFolders.h"
#include "core/XmlNode.h"
#include "platform/SecretStore.h"

QString GetSecretKeyPath() {
    return GetDataFolder() + QStringLiteral("/secret.key");
}

SecretStore& ProgramSecretStore() {
    // Built at the first call, which fixes the key path.
    static SecretStore store(GetSecretKeyPath());
    return store;
}

QString XmlSecretToText(const void* member, uint32_t /*size*/) {
    QString stored;
    ProgramSecretStore().Protect(*static_cast<const QString*>(member), stored);
    return XmlStringToText(&stored, 0);
}

void XmlTextToSecret(QStringView text, void* member, uint32_t /*size*/) {
    QString stored;
    XmlTextToString(text, &stored, 0);
    ProgramSecretStore().Unprotect(stored, *static_cast<QString*>(member));
}
