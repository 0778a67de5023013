// Feeds arbitrary bytes to the login-code import as the payload of an authenticator export.
#include "Codes/OTPImport.h"
#include "Codes/ProtoReader.h"
#include "Fuzz.h"

#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

QString link(const QByteArray& data)
{
    return u"otpauth-migration://offline?data="_s
        + QString::fromLatin1(QUrl::toPercentEncoding(QString::fromLatin1(data)));
}

// The accounts without their ids, which are new at each import.
QList<OTPAccount> withoutIds(QList<OTPAccount> accounts)
{
    for (OTPAccount& account : accounts)
        account.id = QUuid();
    return accounts;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray payload = Fuzz::bytes(data, size);
    const QList<OTPAccount> accounts = OTPImport::accounts(link(payload.toBase64()));

    int entries = 0;
    ProtoReader reader(payload);
    while (const auto field = reader.next())
        if (field->number == 1 && std::holds_alternative<QByteArray>(field->value))
            ++entries;
    Fuzz::check(accounts.size() <= entries, "at most one account per exported entry");

    for (const OTPAccount& account : accounts) {
        Fuzz::check(!account.secret.isEmpty(), "an exported account has a secret");
        Fuzz::check(account.period == 30, "an exported account counts in 30-second steps");
        Fuzz::check(account.digits == 6 || account.digits == 8, "an export gives 6 or 8 digits");
        const auto back = OTPAccount::fromJson(account.toJson());
        Fuzz::check(back && *back == account, "an exported account's record reads back");
    }

    // The URL-safe alphabet without padding reads the same, as do spaces for plus signs.
    const QByteArray urlSafe
        = payload.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    Fuzz::check(withoutIds(OTPImport::accounts(link(urlSafe))) == withoutIds(accounts),
        "the URL-safe form reads the same accounts");
    QByteArray spaced = payload.toBase64();
    spaced.replace('+', ' ');
    Fuzz::check(withoutIds(OTPImport::accounts(link(spaced))) == withoutIds(accounts),
        "spaces for plus signs read the same accounts");
    return 0;
}
