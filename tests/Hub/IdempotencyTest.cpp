#include "Hub/Idempotency.h"
#include "Base/Failure.h"
#include "Base/Uuid.h"
#include "support/TestMain.h"

#include <QTest>

#include <limits>

using namespace Qt::StringLiterals;

class IdempotencyTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Keys worked out in the shell: printf '%s\n%s %s\n%s' ACTION METHOD PATH BODY | sha256sum,
    // first 16 bytes, then the version 5 and variant bits.
    void key_data()
    {
        QTest::addColumn<QString>("action"); // empty: none
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body"); // null: none
        QTest::addColumn<QString>("key");

        const QString action = u"E621E1F8-C36C-495A-93FC-0C247A3E6E5F"_s;
        QTest::newRow("no action")
            << QString() << u"POST"_s << u"api/index.php/v1/work"_s + u"/time"_s
            << QByteArray(R"({"blocks":[]})") << u"DBBAC3C6-BAEF-5134-98C8-A7EB09B94445"_s;
        QTest::newRow("action, lower-case method")
            << action.toLower() << u"post"_s << u"api/index.php/v1/notes"_s
            << QByteArray(R"({"a":1,"b":"x\/y"})") << u"DFFCDA73-46A2-5C1F-8328-EB9873F9DE80"_s;
        QTest::newRow("action, upper-case method")
            << action << u"POST"_s << u"api/index.php/v1/notes"_s
            << QByteArray(R"({"a":1,"b":"x\/y"})") << u"DFFCDA73-46A2-5C1F-8328-EB9873F9DE80"_s;
        QTest::newRow("no body") << QString() << u"DELETE"_s << u"api/index.php/v1/notes/12"_s
                                 << QByteArray() << u"D4A38272-ECCE-50F1-8E0E-38EE8CF6B0C0"_s;
        QTest::newRow("UTF-8 body")
            << action << u"PATCH"_s << u"api/index.php/v1/work"_s + u"/missions/7/capture"_s
            << u"{\"note\":\"café\"}"_s.toUtf8() << u"DE43C7B7-35F0-5023-A08D-DC7BB447A8D2"_s;
    }

    void key()
    {
        QFETCH(QString, action);
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(QString, key);

        const std::optional<QUuid> uuid = action.isEmpty() ? std::nullopt : Uuid::parse(action);
        QVERIFY(action.isEmpty() || uuid);
        const std::optional<QByteArray> bytes = body.isNull() ? std::nullopt : std::optional(body);
        QCOMPARE(Idempotency::key(uuid, method, path, bytes), key);
    }

    void keyTellsActionsAndBodiesApart()
    {
        const QString path = u"api/index.php/v1/notes"_s;
        const QByteArray body = "{}";
        const QString none = Idempotency::key(std::nullopt, u"POST"_s, path, body);
        QCOMPARE(Idempotency::key(std::nullopt, u"POST"_s, path, body), none);
        QVERIFY(Idempotency::key(QUuid::createUuid(), u"POST"_s, path, body) != none);
        QVERIFY(Idempotency::key(std::nullopt, u"POST"_s, path, QByteArray("{ }")) != none);
        QCOMPARE(Idempotency::header(), QByteArray("Idempotency-Key"));
    }

    void body()
    {
        Json inner = Json::object();
        inner.insert(u"y"_s, u"a/b é"_s);
        inner.insert(u"b"_s, Json(Json::Array { Json(1), Json(2.5), Json(true), Json() }));
        Json value = Json::object();
        value.insert(u"z"_s, Json(1));
        value.insert(u"a"_s, inner);
        value.insert(u"m"_s, Json(qint64(9007199254740993)));
        value.insert(u"d"_s, Json(3.0));
        QCOMPARE(Idempotency::body(value),
            u"{\"a\":{\"b\":[1,2.5,true,null],\"y\":\"a\\/b é\"},\"d\":3,\"m\":9007199254740993,\"z\":1}"_s
                .toUtf8());
    }

    void bodyRefusesWhatJsonCannotHold()
    {
        Json value = Json::object();
        value.insert(
            u"list"_s, Json(Json::Array { Json(std::numeric_limits<double>::quiet_NaN()) }));
        QVERIFY_THROWS_EXCEPTION(Failure, Idempotency::body(value));
        QVERIFY_THROWS_EXCEPTION(
            Failure, Idempotency::body(Json(std::numeric_limits<double>::infinity())));
    }
};

TAVIO_TEST(IdempotencyTest)
#include "IdempotencyTest.moc"
