#pragma once

#include <QString>

// The mail password as the settings keep it ("SmtpPswdHash"): the secret store's protected
// form, or the scrambled form of older files. False, password untouched, for any other text
// or a protected form that does not decrypt.
bool DecodeSmtpPassword(const QString& code, QString& password);
