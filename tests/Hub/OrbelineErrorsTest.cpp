#include "Family/OrbelineErrors.h"
#include "support/TestMain.h"

#include <QTest>

using namespace Qt::StringLiterals;

class OrbelineErrorsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void said_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QVariant>("message"); // invalid: nothing

        const QByteArray titled
            = R"({"errors":[{"title":" Le nom est vide\t"},{"title":"second"}]})";
        QTest::newRow("422 titled") << 422 << titled << QVariant(u"Le nom est vide"_s);
        QTest::newRow("413 titled") << 413 << titled << QVariant(u"Le nom est vide"_s);
        QTest::newRow("503 titled") << 503 << titled << QVariant(u"Le nom est vide"_s);
        QTest::newRow("500 titled") << 500 << titled << QVariant(u"Le nom est vide"_s);
        QTest::newRow("404 titled") << 404 << titled << QVariant();
        QTest::newRow("401 titled") << 401 << titled << QVariant();
        QTest::newRow("499 titled") << 499 << titled << QVariant();
        QTest::newRow("no-break spaces trimmed")
            << 422 << u"{\"errors\":[{\"title\":\"\u00A0Refusé\u202F\"}]}"_s.toUtf8()
            << QVariant(u"Refusé"_s);
        QTest::newRow("line break kept")
            << 422 << QByteArray(R"({"errors":[{"title":"Refusé\n"}]})") << QVariant(u"Refusé\n"_s);
        QTest::newRow("machine code")
            << 422 << QByteArray(R"({"errors":[{"title":"invalid_name"}]})") << QVariant();
        QTest::newRow("code with a capital")
            << 422 << QByteArray(R"({"errors":[{"title":"Invalid_name"}]})")
            << QVariant(u"Invalid_name"_s);
        QTest::newRow("not found")
            << 500 << QByteArray(R"({"errors":[{"title":"Resource not found"}]})") << QVariant();
        QTest::newRow("blank title")
            << 422 << QByteArray(R"({"errors":[{"title":"  "}]})") << QVariant();
        QTest::newRow("title a number")
            << 422 << QByteArray(R"({"errors":[{"title":3}]})") << QVariant();
        QTest::newRow("empty errors") << 503 << QByteArray(R"({"errors":[]})") << QVariant();
        QTest::newRow("errors not objects")
            << 503 << QByteArray(R"({"errors":["x"]})") << QVariant();
        QTest::newRow("not JSON") << 503 << QByteArray("<html>Bad gateway</html>") << QVariant();
        QTest::newRow("array") << 503 << QByteArray(R"([{"title":"x y"}])") << QVariant();
    }

    void said()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QVariant, message);
        const std::optional<QString> said = OrbelineErrors::said(status, body);
        QCOMPARE(said.has_value(), message.isValid());
        QCOMPARE(said.value_or(QString()), message.toString());
    }
};

TAVIO_TEST(OrbelineErrorsTest)
#include "OrbelineErrorsTest.moc"
