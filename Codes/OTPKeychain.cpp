/*
 * Maps accounts to items of the secret store and back, and turns the store's failures into
 * OTPKeychainError. Writing goes through attributes(), which puts the full record in the secret
 * and repeats the names outside it; entries() reads only those names, while account() and all()
 * decode the record. use() and migrate() are built on these reads and on save(). The object holds
 * just a reference to the store, which must outlive it.
 */
#include "Codes/OTPKeychain.h"

#include "Base/BuildSettings.h"
#include "Base/Uuid.h"
#include "Codes/OTPMatch.h"

#include <QLoggingCategory>

using namespace Qt::StringLiterals;

namespace {

Q_LOGGING_CATEGORY(lcCodes, "fr.vun.tavio.codes")

const QString labelPrefix = u"Tavio · "_s;

} // namespace

std::optional<OTPEntry> OTPEntry::fromAttributes(const SecretStore::Entry& item)
{
    const auto id = Uuid::parse(item.account);
    if (!id)
        return std::nullopt;
    // The presence of the key decides, not its value: an item with an empty issuer still has the
    // attribute and is read in the current form.
    if (item.attributes.contains(u"description"_s))
        return OTPEntry { *id, item.attributes.value(u"description"_s),
            item.attributes.value(u"comment"_s) };
    return OTPEntry { *id, QString(item.label).remove(labelPrefix), QString() };
}

QString OTPKeychainError::description() const
{
    // Only the last two texts carry the store's detail. Reason failed leaves the switch and takes
    // the general text below it.
    switch (m_reason) {
    case SecretStoreFailure::Reason::locked:
        return u"le trousseau est verrouillé"_s;
    case SecretStoreFailure::Reason::denied:
        return u"cette version de l’app n’a pas accès au trousseau des codes"_s;
    case SecretStoreFailure::Reason::unavailable:
        return u"aucun trousseau ne répond dans la session (%1)"_s.arg(m_detail);
    case SecretStoreFailure::Reason::failed:
        break;
    }
    return u"erreur du trousseau (%1)"_s.arg(m_detail);
}

QString OTPKeychain::service()
{
    return QString::fromUtf8(BuildSettings::codesService);
}

// The issuer goes under "description" and the label under "comment". OTPEntry::fromAttributes
// reads the same two keys, so both must change together.
OTPKeychain::Item OTPKeychain::attributes(const OTPAccount& account)
{
    return Item { account.toJson(), labelPrefix + account.displayName(),
        { { u"description"_s, account.issuer }, { u"comment"_s, account.label } } };
}

QList<OTPEntry> OTPKeychain::entries() const
{
    QList<OTPEntry> found;
    try {
        for (const SecretStore::Entry& item : m_store.entries(service()))
            if (auto entry = OTPEntry::fromAttributes(item))
                found.append(*entry);
    } catch (const SecretStoreFailure& failure) {
        throw OTPKeychainError(failure);
    }
    return OTPMatch::alphabetical(found);
}

std::optional<OTPAccount> OTPKeychain::account(const QUuid& id) const
{
    try {
        if (const auto data = m_store.read(service(), Uuid::text(id)))
            return OTPAccount::fromJson(*data);
    } catch (const SecretStoreFailure& failure) {
        throw OTPKeychainError(failure);
    }
    return std::nullopt;
}

QList<OTPAccount> OTPKeychain::all() const
{
    // Listing and reading are caught apart: a failure to list leaves nothing to return and is
    // thrown at once, whatever its reason.
    QList<SecretStore::Entry> items;
    try {
        items = m_store.entries(service());
    } catch (const SecretStoreFailure& failure) {
        throw OTPKeychainError(failure);
    }
    QList<OTPAccount> found;
    for (const SecretStore::Entry& item : std::as_const(items)) {
        // The try block sits inside the loop so that a failure can be judged for one item and the
        // loop can go on.
        try {
            if (const auto data = m_store.read(service(), item.account))
                if (auto account = OTPAccount::fromJson(*data))
                    found.append(*account);
        } catch (const SecretStoreFailure& failure) {
            // One damaged item does not hide the others; a locked or silent store hides all.
            if (failure.reason() != SecretStoreFailure::Reason::failed)
                throw OTPKeychainError(failure);
        }
    }
    return OTPMatch::alphabetical(found);
}

void OTPKeychain::save(const OTPAccount& account) const
{
    const Item item = attributes(account);
    try {
        m_store.write(service(), Uuid::text(account.id), item.data, item.label, item.attributes);
    } catch (const SecretStoreFailure& failure) {
        throw OTPKeychainError(failure);
    }
}

void OTPKeychain::remove(const QUuid& id) const
{
    try {
        m_store.remove(service(), Uuid::text(id));
    } catch (const SecretStoreFailure& failure) {
        throw OTPKeychainError(failure);
    }
}

std::optional<QString> OTPKeychain::use(const QUuid& id, const QDateTime& at) const
{
    const auto stored = account(id);
    if (!stored)
        return std::nullopt;
    const auto use = stored->used(at);
    if (!use)
        return std::nullopt;
    // A counter-based code is given out only once its advanced counter is saved.
    if (use->next != *stored)
        save(use->next);
    return use->code;
}

// Loads the accounts first and then saves them one by one, so a store that cannot be listed leaves
// every item untouched. Running it again rewrites the items with the same content.
void OTPKeychain::migrate() const
{
    QList<OTPAccount> accounts;
    try {
        accounts = all();
    } catch (const OTPKeychainError&) {
        return;
    }
    for (const OTPAccount& account : std::as_const(accounts)) {
        try {
            save(account);
        } catch (const OTPKeychainError& failure) {
            // The account stays readable in its former form; the others still move.
            qCWarning(lcCodes).noquote() << "code account not rewritten:" << failure.description();
        }
    }
}
