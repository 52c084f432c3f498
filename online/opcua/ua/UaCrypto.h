#pragma once

#include <QByteArray>

// The cryptography of the client on Mbed TLS.
namespace ua {

// n bytes of the random generator (seeded from the system's entropy once).
QByteArray RandomBytes(int n);
// RSA-OAEP with SHA-1 under the public key of a DER certificate, in blocks of the key size
// less 42 bytes; false when the certificate holds no RSA key.
bool RsaOaepEncrypt(const QByteArray& certificateDer, const QByteArray& plain, QByteArray& cipher);

} // namespace ua
