#include "settings/SmtpPassword.h"

#include "core/ProgramSecrets.h"
#include "core/ScrambledText.h"
#include "platform/SecretStore.h"

bool DecodeSmtpPassword(const QString& code, QString& password) {
    if (SecretStore::IsProtected(code)) {
        QString clear;
        if (!ProgramSecretStore().Unprotect(code, clear))
            return false;
        password = clear;
        return true;
    }
    return UnscrambleText(code, password);
}
