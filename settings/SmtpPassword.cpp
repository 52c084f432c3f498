/*
 * Converts the mail password between clear text and its settings form; decoding accepts both
 * stored forms, encoding produces only the protected one.
 */
#include "settings/SmtpPassword.h"

#include "core/ProgramSecrets.h"
#include "core/ScrambledText.h"
#include "platform/SecretStore.h"

bool DecodeSmtpPassword(const QString& code, QString& password) {
    if (SecretStore::IsProtected(code)) {
        // Decrypting into a local keeps the caller's password unchanged when Unprotect fails.
        QString clear;
        if (!ProgramSecretStore().Unprotect(code, clear))
            return false;
        password = clear;
        return true;
    }
    return UnscrambleText(code, password);
}

bool EncodeSmtpPassword(const QString& password, QString& code) {
    const qsizetype bytes = password.toUtf8().size();
    if (bytes < 4 || bytes > 64)
        return false;
    return ProgramSecretStore().Protect(password, code);
}
