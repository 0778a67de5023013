#include "Family/Relance.h"

#include <QUrlQuery>

using namespace Qt::StringLiterals;

std::optional<QString> Relance::pdfName() const
{
    if (!quote)
        return std::nullopt;
    QString name;
    name.reserve(number.size());
    for (const QChar c : number) {
        // The name becomes a file name: no folder separator, no control character.
        if (c == u'/')
            name += u'-';
        else if (c.category() != QChar::Other_Control)
            name += c;
    }
    return u"Devis "_s + name + u".pdf"_s;
}

Relance::Mail Relance::mail() const
{
    Mail out;
    if (quote) {
        out.subject = u"Notre devis {numero}"_s;
        out.body = amount.isEmpty()
            ? u"Bonjour,\n\nJe reviens vers vous au sujet de notre devis n° {numero} pour {client}. Avez-vous eu le temps de le regarder ?\n\nBien cordialement,"_s
            : u"Bonjour,\n\nJe reviens vers vous au sujet de notre devis n° {numero} pour {client}, d’un montant de {montant}. Avez-vous eu le temps de le regarder ?\n\nBien cordialement,"_s;
    } else {
        out.subject = u"Facture {numero} : rappel"_s;
        out.body = amount.isEmpty()
            ? u"Bonjour,\n\nSauf erreur de notre part, la facture n° {numero} pour {client} n’est pas encore réglée. Pouvez-vous regarder ?\n\nBien cordialement,"_s
            : u"Bonjour,\n\nSauf erreur de notre part, la facture n° {numero} pour {client}, d’un montant de {montant}, n’est pas encore réglée. Pouvez-vous regarder ?\n\nBien cordialement,"_s;
    }
    const QString named = client.isEmpty() ? u"vous"_s : client;
    for (QString* text : { &out.subject, &out.body }) {
        text->replace(u"{numero}"_s, number);
        text->replace(u"{montant}"_s, amount);
        text->replace(u"{client}"_s, named);
    }
    return out;
}

QUrl Relance::composeURL(
    const std::optional<QString>& fallbackTo, const std::optional<QUrl>& attach) const
{
    // QUrlQuery reads "%xx" in a value as an escape: a literal "%" goes in as "%25".
    // An empty value must still read "to=", not a bare "to": never hand over a null text.
    const auto value = [](const QString& text) {
        QString out = u"%1"_s.arg(text);
        return out.replace(u'%', u"%25"_s);
    };
    const Mail letter = mail();
    QUrlQuery query;
    query.addQueryItem(u"to"_s, value(to ? *to : fallbackTo.value_or(QString())));
    query.addQueryItem(u"subject"_s, value(letter.subject));
    query.addQueryItem(u"body"_s, value(letter.body));
    query.addQueryItem(u"from_app"_s, u"tavio"_s);
    if (attach && attach->isLocalFile())
        query.addQueryItem(u"attach"_s, value(attach->toString(QUrl::FullyEncoded)));
    // A "+" left as it is would reach the inbox as a space.
    QString encoded = query.toString(QUrl::FullyEncoded);
    encoded.replace(u'+', u"%2B"_s);
    QUrl url;
    url.setScheme(u"nyra"_s);
    url.setHost(u"compose"_s);
    url.setQuery(encoded, QUrl::StrictMode);
    return url;
}
