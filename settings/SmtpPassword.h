#pragma once

#include <QString>

// The mail password as the settings keep it ("SmtpPswdHash"): the secret store's protected
// form, or the scrambled form of older files. False, password untouched, for any other text
// or a protected form that does not decrypt.
bool DecodeSmtpPassword(const QString& code, QString& password);

// The secret store's protected form of the password, which DecodeSmtpPassword reads. False
// for fewer than 4 or more than 64 bytes in UTF-8, or when the store cannot protect it.
bool EncodeSmtpPassword(const QString& password, QString& code);
