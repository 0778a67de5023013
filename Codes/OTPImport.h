#pragma once

#include "Codes/OTPAccount.h"

#include <QList>

// Turns a pasted text or a QR-code payload into accounts: an "otpauth://" key-URI link, or an
// "otpauth-migration://" authenticator export holding several accounts. Nothing here fails
// loudly: what cannot be read gives no account. Every account gets a new random id.
namespace OTPImport {
// The accounts of an export, else the account of a key-URI link, else none.
QList<OTPAccount> accounts(const QString& text);
std::optional<OTPAccount> accountFromURI(const QString& text);
// Keeps the accounts read before any damage in the export.
QList<OTPAccount> accountsFromMigration(const QString& text);
// RFC 4648 base32: ASCII letters of either case and digits 2-7, the separators " -\t\n"
// skipped anywhere, "=" padding only at the end; nothing for any other text.
std::optional<QByteArray> base32(const QString& text);
} // namespace OTPImport
