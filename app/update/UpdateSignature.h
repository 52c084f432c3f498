#pragma once

#include <QString>

// The detached signature of a downloaded update: a DER signature (RSA PKCS#1 v1.5 or
// ECDSA) of the file's SHA-256 in `signaturePath`, made by one of the keys of the PEM file
// `keysPath`. False for a missing key, a missing signature or one that does not verify.
bool VerifyUpdateSignature(const QString& filePath, const QString& signaturePath, const QString& keysPath);

// "update_pub.pem" in the installation root, unless a test has set another (empty restores).
QString GetUpdateKeysPath();
void SetUpdateKeysPath(const QString& path);
