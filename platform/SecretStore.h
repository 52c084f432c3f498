#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <mutex>

// Reversible storage of secrets (passwords) in files and databases: AES-256-GCM with a
// 32-byte random key of ours, kept in a key file made on first use with mode 0600. Every
// program that opens the same data reads the same key file. A protected text is the mark
// followed by the Base64 of the 12-byte nonce, the cipher text and the 16-byte tag; every
// save takes a fresh nonce. A text without the mark is an older clear form.
class SecretStore {
public:
    explicit SecretStore(QString keyFilePath);

    SecretStore(const SecretStore&) = delete;
    SecretStore& operator=(const SecretStore&) = delete;

    // "$OVXS1$"
    static QString Mark();
    static bool IsProtected(const QString& stored);

    // The protected form of a text; an empty text stays empty. False, stored empty, when the
    // key cannot be read or made: a secret is never handed back in clear.
    bool Protect(const QString& clear, QString& stored);
    // The clear text of a stored form; a text without the mark is taken as it is. False,
    // clear empty, when a protected text does not decrypt (another key, damage).
    bool Unprotect(const QString& stored, QString& clear);

    const QString& GetKeyFilePath() const { return m_KeyFilePath; }

private:
    // Reads the key file, making it when it is missing; false when neither works.
    bool LoadKey();

    QString m_KeyFilePath;
    std::mutex m_Lock;
    bool m_bHaveKey = false;
    std::array<uint8_t, 32> m_Key{};
};
