#pragma once

#include "platform/WinTime.h"

#include <QByteArray>
#include <QString>

// The client application instance certificate of the OPC UA units: an RSA key and a
// self-signed certificate, two DER files in the data folder's "ua". The main program makes
// them on the user's command; every OPC UA session reads them when it connects.

// The questions and messages of CreateClientCertificate; the OPC UA units dialog shows them
// as message boxes, the tests script them.
class IClientCertAsker {
public:
    virtual ~IClientCertAsker() = default;
    // Yes/No with the information icon; true for Yes.
    virtual bool AskOverwrite(const QString& text, const QString& caption) = 0;
    // OK, no icon.
    virtual void ShowCreated(const QString& text, const QString& caption) = 0;
    // OK, the error icon.
    virtual void ShowFailed(const QString& text, const QString& caption) = 0;
};

// The data folder's "ua" and the two files in it.
QString GetUaFolder();
QString GetUaCertificatePath();
QString GetUaKeyPath();

// Makes a new key pair and certificate valid from start to end (both UTC) and writes both
// files; true when both were written. An existing certificate is replaced only when the
// asker answers Yes (a null asker answers No and shows nothing). Either both files are
// replaced or neither changes.
bool CreateClientCertificate(const SYSTEMTIME& start, const SYSTEMTIME& end, IClientCertAsker* asker);
// The same in another "ua" folder.
bool CreateClientCertificateIn(const QString& uaFolder, const SYSTEMTIME& start, const SYSTEMTIME& end,
                               IClientCertAsker* asker);

// The end of validity the dialog gives: the year increased by 10, month, day and time kept;
// 29 February becomes 28 February when the later year is no leap year.
SYSTEMTIME ClientCertificateEnd(const SYSTEMTIME& start);

// Both files read whole; false (both empty) when either is missing. A file that cannot be
// read completely gives an empty byte string.
bool ReadClientCertificate(const QString& uaFolder, QByteArray& certificate, QByteArray& privateKey);
