// Feeds arbitrary text to the login-code import: key-URI links, exports and base32 secrets.
#include "Codes/OTPImport.h"
#include "Fuzz.h"

#include <QDateTime>

namespace {

void checkAccount(const OTPAccount& account)
{
    Fuzz::check(!account.secret.isEmpty(), "an imported account has a secret");
    // The record is the one the AutoFill program shares: it reads back exactly.
    const QByteArray json = account.toJson();
    const auto back = OTPAccount::fromJson(json);
    Fuzz::check(back.has_value(), "an imported account's record reads back");
    Fuzz::check(*back == account, "an imported account's record reads back unchanged");
    Fuzz::check(back->toJson() == json, "a record read back writes the same bytes");
    const QString code = account.code(QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC));
    Fuzz::check(code.size() >= 6 && code.size() <= 8, "a code has 6 to 8 digits");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(Fuzz::bytes(data, size));
    for (const OTPAccount& account : OTPImport::accounts(text))
        checkAccount(account);

    // A secret is ASCII letters and digits 2-7, separators, and padding only at its end.
    if (OTPImport::base32(text)) {
        bool padded = false;
        for (const QChar c : text) {
            Fuzz::check(c.unicode() < 0x80, "a base32 secret is ASCII");
            const bool separator = c == u' ' || c == u'-' || c == u'\t' || c == u'\n';
            if (c == u'=')
                padded = true;
            else if (!separator)
                Fuzz::check(!padded, "base32 padding comes only at the end");
        }
    }
    return 0;
}
