#include "Hub/OrbelineWrite.h"
#include "Base/Failure.h"
#include "Base/Uuid.h"
#include "Hub/Idempotency.h"
#include "Hub/NoteKind.h"
#include "RecordsJson.h"
#include "support/TestMain.h"

#include <QTest>
#include <QTimeZone>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const QUuid action = *Uuid::parse(u"e621e1f8-c36c-495a-93fc-0c247a3e6e5f"_s);
const QUuid other = *Uuid::parse(u"0F4B2C1D-0000-4000-8000-000000000001"_s);

QJsonObject bodyOf(const OrbelineWrite& write)
{
    return QJsonDocument::fromJson(write.body).object();
}

} // namespace

class OrbelineWriteTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void noteKinds()
    {
        const QList<NoteKind> kinds = allNoteKinds();
        QStringList raw, titles, symbols;
        for (NoteKind kind : kinds) {
            raw.append(toString(kind));
            titles.append(title(kind));
            symbols.append(symbol(kind));
            QVERIFY(fromString<NoteKind>(toString(kind)) == kind);
        }
        QCOMPARE(raw,
            QStringList({ u"note"_s, u"dictation"_s, u"photo"_s, u"intervention"_s, u"time"_s,
                u"ticket"_s, u"quote"_s }));
        QCOMPARE(titles,
            QStringList({ u"Note"_s, u"Dictée"_s, u"Photo"_s, u"Intervention"_s, u"Temps passé"_s,
                u"Ticket"_s, u"Devis"_s }));
        QCOMPARE(symbols,
            QStringList({ u"square.and.pencil"_s, u"mic"_s, u"camera"_s,
                u"wrench.and.screwdriver"_s, u"timer"_s, u"lifepreserver"_s, u"doc.text"_s }));
        QVERIFY(!fromString<NoteKind>(u"Note"_s));
        QVERIFY(!fromString<NoteKind>(u" note"_s));
    }

    void noteTakesItsTitleFromTheContentWhenBlank()
    {
        const OrbelineWrite write
            = OrbelineWrite::note(42, u" \n\t"_s, u"\n# Courses\nlait/œufs"_s, action);
        QCOMPARE(write.method, u"POST"_s);
        QCOMPARE(write.path, u"v1/notes"_s);
        QCOMPARE(write.body,
            u"{\"content\":\"\\n# Courses\\nlait\\/œufs\",\"scope\":\"company\",\"scope_id\":42,"
            "\"title\":\"Courses\"}"_s.toUtf8());
        QCOMPARE(write.key, Idempotency::key(action, u"POST"_s, u"v1/notes"_s, write.body));
        QCOMPARE(bodyOf(OrbelineWrite::note(42, u"  Appel  "_s, u"x"_s, action))
                     .value(u"title"_s)
                     .toString(),
            u"Appel"_s);
    }

    void sameInputsSameKey()
    {
        const OrbelineWrite first = OrbelineWrite::ticket(7, u" Écran "_s, u"Panne"_s, action);
        QVERIFY(first == OrbelineWrite::ticket(7, u" Écran "_s, u"Panne"_s, action));
        const OrbelineWrite again = OrbelineWrite::ticket(7, u" Écran "_s, u"Panne"_s, other);
        QCOMPARE(again.body, first.body);
        QVERIFY(again.key != first.key);
        QVERIFY(OrbelineWrite::ticket(8, u" Écran "_s, u"Panne"_s, action).key != first.key);
        QCOMPARE(first.path, u"v1/interactions/tickets"_s);
        // Subject and description go as given, untrimmed.
        QCOMPARE(first.body,
            u"{\"company_id\":7,\"description\":\"Panne\",\"priority\":\"normal\","
            "\"source\":\"phone\",\"subject\":\" Écran \",\"ticket_status\":\"open\"}"_s.toUtf8());
        QCOMPARE(first.key, first.key.toUpper());
    }

    void timeEntry()
    {
        const QDateTime end(QDate(2026, 3, 10), QTime(12, 0), QTimeZone("Europe/Paris"));
        const OrbelineWrite write = OrbelineWrite::time(42, 90, u" Chantier "_s, end, action);
        QCOMPARE(write.path, u"v1/work"_s + u"/time"_s);
        const QJsonArray blocks = bodyOf(write).value(u"blocks"_s).toArray();
        QCOMPARE(blocks.size(), 1);
        const QJsonObject block = blocks.first().toObject();
        QCOMPARE(QDateTime::fromString(block.value(u"start"_s).toString(), Qt::ISODate),
            end.addSecs(-90 * 60));
        QCOMPARE(QDateTime::fromString(block.value(u"end"_s).toString(), Qt::ISODate), end);
        QCOMPARE(block.value(u"seconds"_s).toInteger(), 5400);
        QCOMPARE(block.value(u"mission_id"_s).toInteger(), 42);
        QCOMPARE(block.value(u"client_id"_s).toString(), u"E621E1F8-C36C-495A-93FC-0C247A3E6E5F"_s);
        QCOMPARE(block.value(u"app"_s).toString(), u"tavio-iphone"_s);
        QCOMPARE(block.value(u"window"_s).toString(), u" Chantier "_s);

        const QJsonObject untitled = bodyOf(OrbelineWrite::time(42, 90, QString(), end, action))
                                         .value(u"blocks"_s)
                                         .toArray()
                                         .first()
                                         .toObject();
        QVERIFY(!untitled.contains(u"window"_s));
        QVERIFY(!untitled.contains(u"title"_s));
    }

    void photo()
    {
        const QByteArray jpeg = QByteArray::fromHex("ffd8ffe0") + QByteArray(200, '\xff');
        const OrbelineWrite write = OrbelineWrite::photo(42, jpeg, action);
        QCOMPARE(write.path, u"v1/work"_s + u"/missions/42/capture"_s);
        QCOMPARE(write.method, u"POST"_s);
        const QString image = bodyOf(write).value(u"image"_s).toString();
        QCOMPARE(image, u"data:image/jpeg;base64,"_s + QString::fromLatin1(jpeg.toBase64()));
        QVERIFY(image.startsWith(u"data:image/jpeg;base64,/9j/4P//"_s));
        QVERIFY(!write.body.contains('\n'));
        QVERIFY(write.body.startsWith("{\"image\":\"data:image\\/jpeg;base64,\\/9j\\/4P"));
    }

    void generalWrite()
    {
        Json value = Json::object();
        value.insert(u"b"_s, 1);
        value.insert(u"a"_s, u"x"_s);
        const OrbelineWrite write(u"PATCH"_s, u"v1/things/3"_s, value, std::nullopt);
        QCOMPARE(write.body, QByteArray("{\"a\":\"x\",\"b\":1}"));
        QCOMPARE(
            write.key, Idempotency::key(std::nullopt, u"PATCH"_s, u"v1/things/3"_s, write.body));

        Json broken = Json::object();
        broken.insert(u"n"_s, std::nan(""));
        QVERIFY_THROWS_EXCEPTION(
            MessageFailure, OrbelineWrite(u"POST"_s, u"v1/notes"_s, broken, action));
    }
};

TAVIO_TEST(OrbelineWriteTest)
#include "OrbelineWriteTest.moc"
