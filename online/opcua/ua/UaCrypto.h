#pragma once

#include <QByteArray>

// The cryptography of the client on Mbed TLS.
namespace ua {

// n bytes of the random generator (seeded from the system's entropy once).
QByteArray RandomBytes(int n);
// RSA-OAEP with SHA-1 under the public key of a DER certificate, in blocks of the key size
// less 42 bytes; false when the certificate holds no RSA key.
bool RsaOaepEncrypt(const QByteArray& certificateDer, const QByteArray& plain, QByteArray& cipher);

// The size in bytes of the RSA key of a DER certificate or a DER private key; 0 when none.
int CertificateKeyBytes(const QByteArray& certificateDer);
int PrivateKeyBytes(const QByteArray& keyDer);
// RSA PKCS#1 v1.5 signatures over SHA-256.
bool RsaSignSha256(const QByteArray& keyDer, const QByteArray& data, QByteArray& signature);
bool RsaVerifySha256(const QByteArray& certificateDer, const QByteArray& data, const QByteArray& signature);
// RSA-OAEP with SHA-1 under a DER private key, block by block.
bool RsaOaepDecrypt(const QByteArray& keyDer, const QByteArray& cipher, QByteArray& plain);

} // namespace ua
