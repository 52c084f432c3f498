#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// Passwords are kept only as salted, iterated one-way hashes: PBKDF2 with HMAC-SHA-256 over
// the password's UTF-8 bytes. The text form is "pbkdf2-sha256:<count>:<salt>:<key>" with the
// salt and the key in standard Base64, which holds none of the characters the accounts file
// cuts at (";", "{", "}", "[", "]"). The count travels in the text, so hashes made with
// another count still match.

constexpr uint32_t kPasswordHashIterations = 100000;
constexpr int kPasswordSaltSize = 16;
constexpr int kPasswordKeySize = 32;

// The key of PBKDF2-HMAC-SHA-256; false when the library refuses (key empty then).
bool DerivePbkdf2Sha256(const QByteArray& password, const QByteArray& salt, uint32_t iterations, int keySize,
                        QByteArray& key);

// The hash text of a password with a fresh random salt; an empty password gives an empty
// text. False, text empty, when the random source or the derivation fails.
bool MakePasswordHash(const QString& password, QString& hashText);

// True when the entered password gives the stored 32-byte key (compared in full, in constant
// time). An empty hash text matches only an empty entry; a text not of the form matches nothing.
bool PasswordMatchesHash(const QString& password, const QString& hashText);
