/*
 * Checks the quick links and snippets of KeyboardItems: the starting set, the sorting of an added
 * text into one list or the other, and the JSON form. The add() test starts from an empty object
 * for each row and describes the outcome as one string, while json() builds on the seed and
 * expects writing and reading back to give an equal object.
 */
#include "Sources/Phone.h"

#include "Base/BuildSettings.h"
#include "Base/Json.h"
#include "support/TestMain.h"

#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;

class KeyboardItemsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void seed()
    {
        const KeyboardItems seed = KeyboardItems::seed();
        // The parentheses around the list keep the preprocessor from splitting the macro argument
        // at the commas inside the braces.
        QCOMPARE(seed.links,
            (QList<QuickLink> { { u"Orbeline"_s, QString::fromUtf8(BuildSettings::hubDefaultURL),
                std::nullopt } }));
        QVERIFY(seed.snippets.isEmpty());
    }

    void add_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("content");
        // "link <name>|<address>", "snippet <name>|<text>", or empty for nothing added.
        QTest::addColumn<QString>("added");
        // Trimming comes before the name is taken, otherwise the two leading spaces would use up
        // two of the 24 characters.
        QTest::newRow("an address named after its first 24 characters")
            << QString() << u"  https://exemple.fr/un/chemin/long\n"_s
            << u"link https://exemple.fr/un/ch|https://exemple.fr/un/chemin/long"_s;
        QTest::newRow("a word") << QString() << u"bonjour"_s << u"snippet bonjour|bonjour"_s;
        // Stripping from the end removes the tab and the space, then stops at the line break,
        // which stays in the name.
        QTest::newRow("the name loses its spaces and tabs, not its line breaks")
            << u" \tMon\n \t"_s << u"Texte"_s << u"snippet Mon\n|Texte"_s;
        QTest::newRow("an application's address") << u"Note"_s << u"obsidian://open?vault=Perso"_s
                                                  << u"link Note|obsidian://open?vault=Perso"_s;
        // Having "://" isn't enough: with nothing after it the content is kept as a snippet, so
        // the text isn't lost.
        QTest::newRow("a refused address stays a text")
            << u"Site"_s << u"https://"_s << u"snippet Site|https://"_s;
        QTest::newRow("an address without ://")
            << u"Mail"_s << u"mailto:moi@vun.fr"_s << u"snippet Mail|mailto:moi@vun.fr"_s;
        // The content decides: a given name alone adds nothing.
        QTest::newRow("blank content") << u"Rien"_s << u" \n\t "_s << QString();
    }
    void add()
    {
        QFETCH(QString, name);
        QFETCH(QString, content);
        KeyboardItems items;
        items.add(name, content);
        QString added;
        // Looks at links first, so an item put in both lists would show up as a link only; the
        // count below catches that.
        if (!items.links.isEmpty())
            added = u"link "_s + items.links[0].name + u'|' + items.links[0].url;
        else if (!items.snippets.isEmpty())
            added = u"snippet "_s + items.snippets[0].name + u'|' + items.snippets[0].text;
        QCOMPARE(items.links.size() + items.snippets.size(), added.isEmpty() ? 0 : 1);
        // QTEST compares with the column "added" of the current row, so the local variable can
        // carry the same name without a QFETCH.
        QTEST(added, "added");
        if (!items.links.isEmpty())
            QCOMPARE(items.links[0].app, std::nullopt);
    }

    void json()
    {
        KeyboardItems items = KeyboardItems::seed();
        items.add(u"Salut"_s, u"Bonjour à tous"_s);
        items.add(u"Wiki"_s, u"https://wiki.vun.fr/"_s);
        const QByteArray written = JsonWriter::write(items.toJson());
        // The ten characters also fix that links come first and that the writer puts no spaces in.
        QCOMPARE(written.left(10), QByteArray("{\"links\":["));
        QVERIFY(
            written.contains("\"snippets\":[{\"name\":\"Salut\",\"text\":\"Bonjour à tous\"}]"));
        QCOMPARE(KeyboardItems::fromJson(QJsonDocument::fromJson(written).object()), items);

        // In turn: snippets missing, a snippet without text, links that aren't a list, and a root
        // that isn't an object. Each must refuse the whole document, with no partial result.
        for (const QByteArray& broken : { QByteArray("{\"links\": []}"),
                 QByteArray("{\"links\": [], \"snippets\": [{\"name\": \"a\"}]}"),
                 QByteArray("{\"links\": {}, \"snippets\": []}"), QByteArray("[]") })
            QCOMPARE(KeyboardItems::fromJson(QJsonDocument::fromJson(broken).isArray()
                             ? QJsonValue(QJsonDocument::fromJson(broken).array())
                             : QJsonValue(QJsonDocument::fromJson(broken).object())),
                std::nullopt);
        QCOMPARE(Snippet::fromJson(
                     QJsonDocument::fromJson("{\"name\": \"a\", \"text\": \"b\"}").object()),
            std::optional(Snippet { u"a"_s, u"b"_s }));
    }
};

TAVIO_TEST(KeyboardItemsTest)
#include "KeyboardItemsTest.moc"
