#include "VunKit/VunRef.h"
#include "VunKit/VunApp.h"
#include "VunKit/VunLink.h"

#include "support/TestMain.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QSet>
#include <QTest>

#include <memory>

Q_DECLARE_METATYPE(VunApp)
Q_DECLARE_METATYPE(VunRef::Kind)

namespace {

// The text form of a reference, or the empty text for none, so that tables compare one string.
QString shown(const std::optional<VunRef>& ref)
{
    return ref ? ref->description() : QString();
}

VunRef note(const QString& id)
{
    return *VunRef::make(VunRef::Kind::note, id);
}

} // namespace

class VunRefTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void apps_data()
    {
        QTest::addColumn<VunApp>("app");
        QTest::addColumn<QString>("raw");
        QTest::newRow("tavio") << VunApp::tavio << "tavio";
        QTest::newRow("odrin") << VunApp::odrin << "odrin";
        QTest::newRow("quennel") << VunApp::quennel << "quennel";
        QTest::newRow("elvane") << VunApp::elvane << "elvane";
        QTest::newRow("garno") << VunApp::garno << "garno";
        QTest::newRow("marjolet") << VunApp::marjolet << "marjolet";
        QTest::newRow("nyra") << VunApp::nyra << "nyra";
        QTest::newRow("pombo") << VunApp::pombo << "pombo";
    }

    void apps()
    {
        QFETCH(VunApp, app);
        QFETCH(QString, raw);
        QCOMPARE(toString(app), raw);
        QCOMPARE(scheme(app), raw);
        QCOMPARE(bundleID(app), QStringLiteral("fr.vun.") + raw);
        QVERIFY(fromString<VunApp>(raw) == app);
    }

    void appsInOrderAndMatchedExactly()
    {
        const QList<VunApp> expected { VunApp::tavio, VunApp::odrin, VunApp::quennel,
            VunApp::elvane, VunApp::garno, VunApp::marjolet, VunApp::nyra, VunApp::pombo };
        QVERIFY(allVunApps() == expected);
        for (const char* text : { "Garno", "GARNO", " garno", "garno ", "", "fr.vun.garno", "vun" })
            QVERIFY2(!fromString<VunApp>(QLatin1String(text)), text);
    }

    void kinds_data()
    {
        QTest::addColumn<VunRef::Kind>("kind");
        QTest::addColumn<QString>("raw");
        QTest::addColumn<VunApp>("homeApp");
        using K = VunRef::Kind;
        QTest::newRow("company") << K::company << "company" << VunApp::garno;
        QTest::newRow("mission") << K::mission << "mission" << VunApp::garno;
        QTest::newRow("note") << K::note << "note" << VunApp::odrin;
        QTest::newRow("quote") << K::quote << "quote" << VunApp::garno;
        QTest::newRow("invoice") << K::invoice << "invoice" << VunApp::garno;
        QTest::newRow("ticket") << K::ticket << "ticket" << VunApp::nyra;
        QTest::newRow("lead") << K::lead << "lead" << VunApp::garno;
        QTest::newRow("product") << K::product << "product" << VunApp::garno;
        QTest::newRow("release") << K::release << "release" << VunApp::quennel;
        QTest::newRow("zulkProject") << K::zulkProject << "zulk-project" << VunApp::quennel;
        QTest::newRow("brand") << K::brand << "brand" << VunApp::elvane;
        QTest::newRow("moodboard") << K::moodboard << "moodboard" << VunApp::marjolet;
        QTest::newRow("presentation") << K::presentation << "presentation" << VunApp::marjolet;
        QTest::newRow("conversation") << K::conversation << "conversation" << VunApp::nyra;
        QTest::newRow("call") << K::call << "call" << VunApp::nyra;
        QTest::newRow("bug") << K::bug << "bug" << VunApp::quennel;
        QTest::newRow("topic") << K::topic << "topic" << VunApp::quennel;
        QTest::newRow("run") << K::run << "run" << VunApp::quennel;
        QTest::newRow("marjoletProject")
            << K::marjoletProject << "marjolet-project" << VunApp::marjolet;
    }

    // Raw value, home application and the link round trip, for every kind.
    void kinds()
    {
        QFETCH(VunRef::Kind, kind);
        QFETCH(QString, raw);
        QFETCH(VunApp, homeApp);
        QCOMPARE(toString(kind), raw);
        QVERIFY(fromString<VunRef::Kind>(raw) == kind);
        QCOMPARE(toString(home(kind)), toString(homeApp));

        const auto ref = VunRef::make(kind, QStringLiteral("R-7.x_1"));
        QVERIFY(ref);
        QCOMPARE(ref->description(), QStringLiteral("vun:%1/R-7.x_1").arg(raw));
        const QUrl link = VunLink::url(*ref);
        QCOMPARE(link.toString(),
            QStringLiteral("%1://open?ref=vun:%2/R-7.x_1").arg(scheme(homeApp), raw));
        QCOMPARE(VunLink::ref(link), ref);
        QCOMPARE(VunLink::ref(QUrl(link.toString())), ref);
        QCOMPARE(VunRef::parse(ref->description()), ref);
    }

    void kindsInOrderAndNoAliasAsKind()
    {
        const QList<VunRef::Kind> kinds = VunRef::allKinds();
        QCOMPARE(kinds.size(), 19);
        QCOMPARE(toString(kinds.first()), QStringLiteral("company"));
        QCOMPARE(toString(kinds.at(9)), QStringLiteral("zulk-project"));
        QCOMPARE(toString(kinds.last()), QStringLiteral("marjolet-project"));
        QCOMPARE(QSet<VunRef::Kind>(kinds.cbegin(), kinds.cend()).size(), 19);
        for (const char* text : { "ruddo-project", "maquette-project", "Note", "note ", "" })
            QVERIFY2(!fromString<VunRef::Kind>(QLatin1String(text)), text);
        for (VunApp app : { VunApp::tavio, VunApp::pombo })
            for (VunRef::Kind kind : kinds)
                QVERIFY(home(kind) != app);
    }

    void aliases()
    {
        QCOMPARE(VunRef::aliases().size(), 2);
        QVERIFY(
            VunRef::aliases().value(QStringLiteral("ruddo-project")) == VunRef::Kind::zulkProject);
        QVERIFY(VunRef::aliases().value(QStringLiteral("maquette-project"))
            == VunRef::Kind::marjoletProject);
    }

    void validIds_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("valid");
        QTest::newRow("64 characters") << QString(64, u'a') << true;
        QTest::newRow("65 characters") << QString(65, u'a') << false;
        QTest::newRow("one character") << "x" << true;
        QTest::newRow("all allowed") << "AZaz09-_." << true;
        QTest::newRow("dot") << "." << false;
        QTest::newRow("two dots") << ".." << false;
        QTest::newRow("three dots") << "..." << true;
        QTest::newRow("hyphen") << "-" << true;
        QTest::newRow("space") << "a b" << false;
        QTest::newRow("accent") << QStringLiteral("é") << false;
        QTest::newRow("64 with accent") << QString(63, u'a') + QStringLiteral("é") << false;
        QTest::newRow("slash") << "a/b" << false;
        QTest::newRow("plus") << "a+b" << false;
        QTest::newRow("percent") << "a%20b" << false;
        QTest::newRow("colon") << "a:b" << false;
        QTest::newRow("nul") << QString(QChar(0)) << false;
        QTest::newRow("empty") << "" << false;
    }

    void validIds()
    {
        QFETCH(QString, id);
        QFETCH(bool, valid);
        QCOMPARE(VunRef::isValidID(id), valid);
        QCOMPARE(bool(VunRef::make(VunRef::Kind::bug, id)), valid);
    }

    void parsing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "vun:note/42"
                               << "vun:note/42";
        QTest::newRow("space and line feed") << " vun:note/42\n"
                                             << "vun:note/42";
        QTest::newRow("tabs and CRLF") << "\tvun:invoice/F-2031\r\n"
                                       << "vun:invoice/F-2031";
        QTest::newRow("upper-case scheme") << "VUN:note/42"
                                           << "";
        QTest::newRow("capitalised kind") << "vun:Note/42"
                                          << "";
        QTest::newRow("trailing slash") << "vun:note/42/"
                                        << "";
        QTest::newRow("no id") << "vun:note/"
                               << "";
        QTest::newRow("no kind") << "vun:/42"
                                 << "";
        QTest::newRow("no slash") << "vun:note"
                                  << "";
        QTest::newRow("three pieces") << "vun:note/4/2"
                                      << "";
        QTest::newRow("space inside") << "vun:note/ 42"
                                      << "";
        QTest::newRow("space before slash") << "vun:note /42"
                                            << "";
        QTest::newRow("two dots") << "vun:note/.."
                                  << "";
        QTest::newRow("three dots") << "vun:note/..."
                                    << "vun:note/...";
        QTest::newRow("unknown kind") << "vun:task/1"
                                      << "";
        QTest::newRow("no scheme") << "note/42"
                                   << "";
        QTest::newRow("url-like") << "vun://note/42"
                                  << "";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("ruddo alias") << "vun:ruddo-project/abc"
                                     << "vun:zulk-project/abc";
        QTest::newRow("maquette alias") << "vun:maquette-project/m1"
                                        << "vun:marjolet-project/m1";
        QTest::newRow("alias is case-sensitive") << "vun:Ruddo-project/abc"
                                                 << "";
    }

    void parsing()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(shown(VunRef::parse(text)), expected);
    }

    void aliasReadsAsItsKind()
    {
        const auto ref = VunRef::parse(QStringLiteral("vun:maquette-project/m1"));
        QVERIFY(ref);
        QVERIFY(ref->kind() == VunRef::Kind::marjoletProject);
        QCOMPARE(ref->id(), QStringLiteral("m1"));
        QCOMPARE(ref, VunRef::parse(QStringLiteral("vun:marjolet-project/m1")));
    }

    void buildingLinks()
    {
        QCOMPARE(VunLink::url(note(QStringLiteral("42"))).toString(),
            QStringLiteral("odrin://open?ref=vun:note/42"));
        const QUrl inQuennel = VunLink::url(note(QStringLiteral("42")), VunApp::quennel);
        QCOMPARE(inQuennel.toString(), QStringLiteral("quennel://open?ref=vun:note/42"));
        QCOMPARE(inQuennel.toString(QUrl::FullyEncoded),
            QStringLiteral("quennel://open?ref=vun:note/42"));
        QCOMPARE(inQuennel.host(), QStringLiteral("open"));
        QVERIFY(inQuennel.path().isEmpty());
        QCOMPARE(VunLink::ref(inQuennel), note(QStringLiteral("42")));
    }

    void readingLinks_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("expected");
        QTest::newRow("vun url") << "vun:note/42"
                                 << "vun:note/42";
        QTest::newRow("vun url with alias") << "vun:ruddo-project/p"
                                            << "vun:zulk-project/p";
        QTest::newRow("vun url, encoded space") << "vun:note/a%20b"
                                                << "";
        QTest::newRow("vun url, bad kind") << "vun:Note/42"
                                           << "";
        QTest::newRow("encoded value") << "nyra://open?ref=vun%3Aticket%2F9"
                                       << "vun:ticket/9";
        QTest::newRow("other host") << "nyra://show?ref=vun:ticket/9"
                                    << "";
        QTest::newRow("no host") << "nyra:?ref=vun:ticket/9"
                                 << "";
        QTest::newRow("host as path") << "nyra:open?ref=vun:ticket/9"
                                      << "";
        QTest::newRow("https") << "https://open?ref=vun:ticket/9"
                               << "";
        QTest::newRow("unknown scheme") << "odrinx://open?ref=vun:note/1"
                                        << "";
        QTest::newRow("ref without value") << "nyra://open?ref"
                                           << "";
        QTest::newRow("ref empty") << "nyra://open?ref="
                                   << "";
        QTest::newRow("no query") << "nyra://open"
                                  << "";
        QTest::newRow("first ref wins") << "garno://open?x=1&ref=vun:quote/3&ref=vun:quote/4"
                                        << "vun:quote/3";
        QTest::newRow("first ref is empty") << "garno://open?ref&ref=vun:quote/4"
                                            << "";
        QTest::newRow("key is exact") << "garno://open?REF=vun:quote/3&refs=vun:quote/5"
                                      << "";
        QTest::newRow("space in id") << "garno://open?ref=vun:quote/3%204"
                                     << "";
        QTest::newRow("trailing space") << "garno://open?ref=vun:quote/3%20"
                                        << "vun:quote/3";
        QTest::newRow("plus is not a space") << "garno://open?ref=vun:quote/3+"
                                             << "";
        QTest::newRow("other app's kind") << "quennel://open?ref=vun:invoice/7"
                                          << "vun:invoice/7";
        QTest::newRow("own scheme") << "tavio://open?ref=vun:run/r1"
                                    << "vun:run/r1";
        QTest::newRow("path is ignored") << "odrin://open/x?ref=vun:note/1"
                                         << "vun:note/1";
        QTest::newRow("empty") << ""
                               << "";
    }

    void readingLinks()
    {
        QFETCH(QString, link);
        QFETCH(QString, expected);
        QCOMPARE(shown(VunLink::ref(QUrl(link))), expected);
    }

    // QUrl splits "vun:note/42" into a scheme and a path: the whole text must come back.
    void vunUrlKeepsItsText()
    {
        const QUrl url(QStringLiteral("vun:note/42"));
        QCOMPARE(url.scheme(), QStringLiteral("vun"));
        QCOMPARE(url.path(), QStringLiteral("note/42"));
        QCOMPARE(url.toString(), QStringLiteral("vun:note/42"));
        QCOMPARE(VunLink::ref(url), note(QStringLiteral("42")));
    }

    void json()
    {
        QCOMPARE(note(QStringLiteral("42")).toJson(), QJsonValue(QStringLiteral("vun:note/42")));

        QString error = QStringLiteral("untouched");
        QCOMPARE(VunRef::fromJson(QJsonValue(QStringLiteral("vun:note/42")), &error),
            note(QStringLiteral("42")));
        const auto doc = QJsonDocument::fromJson(R"({"ref": " vun:bug/B1 "})");
        QCOMPARE(shown(VunRef::fromJson(doc.object().value(QStringLiteral("ref")))),
            QStringLiteral("vun:bug/B1"));
    }

    void jsonErrors_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("error");
        QTest::newRow("no kind") << QJsonValue(QStringLiteral("note/42"))
                                 << "Not an VUN reference: note/42";
        QTest::newRow("kept untrimmed") << QJsonValue(QStringLiteral(" vun:note/ 42\n"))
                                        << "Not an VUN reference:  vun:note/ 42\n";
        QTest::newRow("empty") << QJsonValue(QString()) << "Not an VUN reference: ";
        QTest::newRow("number") << QJsonValue(42) << "";
        QTest::newRow("null") << QJsonValue() << "";
        QTest::newRow("object") << QJsonValue(QJsonObject { { QStringLiteral("kind"), 1 } }) << "";
    }

    // A string that does not parse has the exact message; other types a type mismatch.
    void jsonErrors()
    {
        QFETCH(QJsonValue, value);
        QFETCH(QString, error);
        QString message;
        QVERIFY(!VunRef::fromJson(value, &message));
        QVERIFY(!VunRef::fromJson(value));
        if (error.isEmpty()) {
            QVERIFY(message.contains(QStringLiteral("Expected to decode String")));
            QVERIFY(!message.contains(QStringLiteral("VUN")));
        } else {
            QCOMPARE(message, error);
        }
    }

    void pasteboard()
    {
        QCOMPARE(VunRef::pasteboardType(), QStringLiteral("fr.vun.ref"));
        const auto ref = VunRef::parse(QStringLiteral("vun:invoice/F-2031"));
        QVERIFY(ref);
        std::unique_ptr<QMimeData> data(ref->toMimeData());
        QCOMPARE(data->formats(),
            (QStringList { QStringLiteral("fr.vun.ref"), QStringLiteral("text/plain") }));
        QCOMPARE(data->data(QStringLiteral("fr.vun.ref")), QByteArray("vun:invoice/F-2031"));
        QCOMPARE(data->text(), QStringLiteral("vun:invoice/F-2031"));
        QCOMPARE(VunRef::fromMimeData(*data), ref);
    }

    void pasteboardImport_data()
    {
        QTest::addColumn<QByteArray>("refData"); // absent when null
        QTest::addColumn<QString>("text"); // absent when null
        QTest::addColumn<QString>("expected");
        QTest::newRow("reference type first") << QByteArray("vun:note/1") << "vun:note/2"
                                              << "vun:note/1";
        QTest::newRow("reference type trimmed")
            << QByteArray(" vun:note/1\n") << QString() << "vun:note/1";
        QTest::newRow("bad reference data, no fallback") << QByteArray("note/1") << "vun:note/2"
                                                         << "";
        QTest::newRow("invalid UTF-8") << QByteArray("vun:note/4\xff"
                                                     "2")
                                       << QString() << "";
        QTest::newRow("plain text only") << QByteArray() << " vun:ticket/9 "
                                         << "vun:ticket/9";
        QTest::newRow("plain text, not a reference") << QByteArray() << "bonjour"
                                                     << "";
        QTest::newRow("nothing") << QByteArray() << QString() << "";
    }

    void pasteboardImport()
    {
        QFETCH(QByteArray, refData);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QMimeData data;
        if (!refData.isNull())
            data.setData(QStringLiteral("fr.vun.ref"), refData);
        if (!text.isNull())
            data.setText(text);
        QCOMPARE(shown(VunRef::fromMimeData(data)), expected);
    }

    void equalityAndHash()
    {
        const auto canonical = VunRef::parse(QStringLiteral("vun:zulk-project/abc"));
        const auto alias = VunRef::parse(QStringLiteral("vun:ruddo-project/abc"));
        QVERIFY(canonical && alias);
        QCOMPARE(*canonical, *alias);
        QCOMPARE(qHash(*canonical, 7), qHash(*alias, 7));

        QSet<VunRef> set { *canonical, *alias, note(QStringLiteral("abc")),
            note(QStringLiteral("ABC")), note(QStringLiteral("abc")) };
        QCOMPARE(set.size(), 3);
        QVERIFY(note(QStringLiteral("a")) != note(QStringLiteral("A")));
        QVERIFY(
            note(QStringLiteral("1")) != *VunRef::make(VunRef::Kind::quote, QStringLiteral("1")));
    }
};

TAVIO_TEST(VunRefTest)
#include "VunRefTest.moc"
