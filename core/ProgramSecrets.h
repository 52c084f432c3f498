#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>

class SecretStore;

// The secret store of the programs: its key file "secret.key" lies in the data folder, which
// the main program and the collector share.
SecretStore& ProgramSecretStore();
QString GetSecretKeyPath();

// Item writer and reader of a secret text member (a QString holding the clear text): written
// in the store's protected form, read from it or from an older clear form; a form that does
// not decrypt reads as an empty text.
QString XmlSecretToText(const void* member, uint32_t size);
void XmlTextToSecret(QStringView text, void* member, uint32_t size);
