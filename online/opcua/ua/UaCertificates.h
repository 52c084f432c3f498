#pragma once

#include "online/opcua/ua/UaTypes.h"

#include <QByteArray>
#include <QString>

// The trust list of server certificates: the DER files of "ua/trusted" in the data folder. An
// unknown certificate is written to "ua/rejected" (named by its SHA-1 thumbprint), from where
// an operator moves it to "ua/trusted".
namespace ua {

// The SHA-1 thumbprint of a DER certificate.
QByteArray Thumbprint(const QByteArray& der);

// Good when der is trusted, inside its validity, names host (a name or an IP address) in its
// subject alternative name and is the certificate of the endpoint description; otherwise
// BadCertificateInvalid, BadCertificateUntrusted, BadCertificateTimeInvalid,
// BadCertificateHostNameInvalid. uaFolder is the data folder's "ua" (made on first need, 0700).
StatusCode CheckServerCertificate(const QByteArray& der, const QByteArray& endpointCertificate,
                                  const QByteArray& host, const QString& uaFolder);

} // namespace ua
