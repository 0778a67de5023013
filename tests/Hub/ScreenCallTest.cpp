/*
 * Checks the requests ScreenCall builds, the way it unwraps replies, and the French texts it gives
 * for HTTP statuses, all on literal values. Table-driven checks come in pairs: a slot ending in
 * _data declares columns and fills rows, then QTest runs the slot of the same name once per row,
 * which fetches those columns by name and type. Expected requests are spelled out through read()
 * and action(), while failureOf() turns a thrown ScreenDecodingFailure into a value whose kind,
 * path and detail can be compared.
 */
#include "Hub/ScreenCall.h"
#include "Family/OrbelineErrors.h"
#include "RecordsJson.h"
#include "support/TestMain.h"

#include <QTest>

using namespace Qt::StringLiterals;

using Items = QMap<QString, QString>;
using Request = ScreenCall::Request;
using Kind = ScreenDecodingFailure::Kind;
// QTest stores table cells by meta-type, so a type used in addColumn and QFETCH is declared here,
// at global scope, before the slots that use it.
Q_DECLARE_METATYPE(ScreenCall::Request)
Q_DECLARE_METATYPE(ScreenDecodingFailure::Kind)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// The body is nullopt and not an empty map, because requestEquality() holds the two to be
// different requests.
Request read(const Items& query)
{
    return { query, std::nullopt };
}

// Only the resource goes into the query; the other values belong in the body. A key that
// ScreenCall puts on the wrong side therefore fails the row.
Request action(const QString& resource, const Items& body)
{
    return { { { u"resource"_s, resource } }, body };
}

// Gives nullopt when the reply decodes. An exception of another type is not caught here and
// reaches QTest. The record is fixed to ScreenSummary, which is why failing paths in the table
// name keys such as device_id.
std::optional<ScreenDecodingFailure> failureOf(const QByteArray& reply)
{
    try {
        ScreenCall::decode<ScreenSummary>(reply);
    } catch (const ScreenDecodingFailure& failure) {
        return failure;
    }
    return std::nullopt;
}

} // namespace

class ScreenCallTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void requests_data()
    {
        QTest::addColumn<Request>("request");
        QTest::addColumn<Request>("expected");

        // Two positions that differ only in open, so the show rows can tell what the flag adds to
        // the body. The scroll of 7 is unlike the 3 passed as an argument below, which makes its
        // source visible.
        ScreenPosition position(u"plans"_s);
        position.item = 2;
        position.scroll = 7;
        ScreenPosition opened = position;
        opened.open = true;

        QTest::newRow("pairing") << ScreenCall::pairing(
            u"abc"_s) << read({ { u"resource"_s, u"screen_pairing"_s }, { u"token"_s, u"abc"_s } });
        QTest::newRow("claim") << ScreenCall::claim(u"abc"_s)
                               << action(u"screen_claim"_s, { { u"token"_s, u"abc"_s } });
        QTest::newRow("state") << ScreenCall::state(u"box-1"_s)
                               << read({ { u"resource"_s, u"screen_state"_s },
                                      { u"device"_s, u"box-1"_s } });
        // The kiosk body is the mode's payload plus the device: hub gives two entries, and deck
        // below gives three because it also carries slideshow_id.
        QTest::newRow("kiosk hub")
            << ScreenCall::kiosk(u"box-1"_s, ScreenMode::hub())
            << action(
                   u"screen_kiosk"_s, { { u"mode"_s, u"hub"_s }, { u"device_id"_s, u"box-1"_s } });
        QTest::newRow("kiosk deck")
            << ScreenCall::kiosk(u"box-1"_s, ScreenMode::deck(u"s1"_s))
            << action(u"screen_kiosk"_s,
                   { { u"mode"_s, u"deck"_s }, { u"slideshow_id"_s, u"s1"_s },
                       { u"device_id"_s, u"box-1"_s } });
        QTest::newRow("projects") << ScreenCall::projects()
                                  << read({ { u"resource"_s, u"screen_projects"_s } });
        QTest::newRow("documents")
            << ScreenCall::documents() << read({ { u"resource"_s, u"screen_documents"_s } });
        // A full file is asked for by leaving thumb out, not by sending 0; the next row sends 1
        // for a thumbnail. Ids are written as given, sign included, so -3 becomes "-3".
        QTest::newRow("file") << ScreenCall::file(12, u"f-9"_s, false)
                              << read({ { u"resource"_s, u"screen_file"_s }, { u"id"_s, u"12"_s },
                                     { u"file_id"_s, u"f-9"_s } });
        QTest::newRow("file thumbnail")
            << ScreenCall::file(-3, u"f-9"_s, true)
            << read({ { u"resource"_s, u"screen_file"_s }, { u"id"_s, u"-3"_s },
                   { u"file_id"_s, u"f-9"_s }, { u"thumb"_s, u"1"_s } });
        QTest::newRow("end") << ScreenCall::end(u"box-1"_s)
                             << action(u"screen_end"_s, { { u"device_id"_s, u"box-1"_s } });
        // Arguments left out add no key at all to the body, so the other side never receives empty
        // values.
        QTest::newRow("show, device and view only")
            << ScreenCall::show(u"box-1"_s, u"project"_s)
            << action(u"screen_show"_s,
                   { { u"device_id"_s, u"box-1"_s }, { u"view"_s, u"project"_s } });
        QTest::newRow("show, every item")
            << ScreenCall::show(u"box-1"_s, u"project"_s, 1234567, 2, 3, u"f-1"_s)
            << action(u"screen_show"_s,
                   { { u"device_id"_s, u"box-1"_s }, { u"view"_s, u"project"_s },
                       { u"id"_s, u"1234567"_s }, { u"page"_s, u"2"_s }, { u"scroll"_s, u"3"_s },
                       { u"file_id"_s, u"f-1"_s } });
        // Scroll is given twice, 3 as an argument and 7 in the position, and 7 must be sent. The
        // position is closed, so there is no open key.
        QTest::newRow("show, position scroll wins, closed sends no open")
            << ScreenCall::show(
                   u"box-1"_s, u"project"_s, std::nullopt, std::nullopt, 3, std::nullopt, position)
            << action(u"screen_show"_s,
                   { { u"device_id"_s, u"box-1"_s }, { u"view"_s, u"project"_s },
                       { u"scroll"_s, u"7"_s }, { u"section"_s, u"plans"_s },
                       { u"item"_s, u"2"_s } });
        // A page of -1 is passed on unchanged, with no clamping to zero. Scroll comes from the
        // position alone here, and open is sent as "1".
        QTest::newRow("show, open position")
            << ScreenCall::show(
                   u"box-1"_s, u"doc"_s, std::nullopt, -1, std::nullopt, std::nullopt, opened)
            << action(u"screen_show"_s,
                   { { u"device_id"_s, u"box-1"_s }, { u"view"_s, u"doc"_s },
                       { u"page"_s, u"-1"_s }, { u"scroll"_s, u"7"_s },
                       { u"section"_s, u"plans"_s }, { u"item"_s, u"2"_s },
                       { u"open"_s, u"1"_s } });
    }

    void requests()
    {
        QFETCH(Request, request);
        QFETCH(Request, expected);
        QCOMPARE(request.query, expected.query);
        QCOMPARE(request.body, expected.body);
    }

    // The requests() slot compares query and body one by one and so never uses the equality
    // operator, which gets its own check here.
    void requestEquality()
    {
        QVERIFY(ScreenCall::projects() == ScreenCall::projects());
        QVERIFY(!(ScreenCall::projects() == ScreenCall::documents()));
        // An empty body is not the same as no body.
        QVERIFY(!(Request { { { u"resource"_s, u"x"_s } }, Items() }
            == Request { { { u"resource"_s, u"x"_s } }, std::nullopt }));
        // A position made from a section alone starts at item 0, scroll 0 and closed.
        const ScreenPosition position(u"plans"_s);
        QCOMPARE(position.item, 0);
        QCOMPARE(position.scroll, 0);
        QVERIFY(!position.open);
    }

    void decodesTheEnvelope()
    {
        const ScreenSummary summary = ScreenCall::decode<ScreenSummary>(
            js("{'success': true, 'data': {'device_id': 'box-1', 'name': 'Accueil', 'location': "
               "'Hall'}}"));
        QVERIFY(summary == ScreenSummary(u"box-1"_s, u"Accueil"_s, u"Hall"_s));

        const QList<ScreenProject> projects = ScreenCall::items<ScreenProject>(
            js("{'success': true, 'data': {'items': [{'id': 1, 'name': 'Site', 'client': 'Brun'},"
               " {'id': 2, 'name': 'Refonte'}]}}"));
        QCOMPARE(projects.size(), 2);
        // The reply has no key for the last member, which must then be nullopt and not an error.
        QVERIFY((projects[0] == ScreenProject { 1, u"Site"_s, u"Brun"_s, std::nullopt }));
        QCOMPARE(projects[1].id, 2);
        // An empty list is a valid answer, distinct from a missing items key, which
        // itemsFailures() expects to throw.
        QVERIFY(ScreenCall::items<ScreenFile>(js("{'success': true, 'data': {'items': []}}"))
                    .isEmpty());
    }

    void envelopeFailures_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<ScreenDecodingFailure::Kind>("kind");
        QTest::addColumn<QStringList>("path");
        QTest::addColumn<QString>("detail");

        // These three rows fix the order of checks: data is decoded before a false success is
        // refused. Good data gives "success false", while missing or incomplete data reports its
        // own key, even though success is false as well.
        QTest::newRow("success false with data")
            << js("{'success': false, 'data': {'device_id': 'd', 'name': 'n', 'location': 'l'}}")
            << Kind::dataCorrupted << QStringList() << u"success false"_s;
        QTest::newRow("success false without data") << js("{'success': false}") << Kind::keyNotFound
                                                    << QStringList { u"data"_s } << QString();
        QTest::newRow("success false, data that does not decode")
            << js("{'success': false, 'data': {'name': 'n'}}") << Kind::keyNotFound
            << QStringList { u"data"_s, u"device_id"_s } << QString();
        // An empty data object would fail on device_id, yet success is the key reported, so its
        // presence and type are checked before data is decoded.
        QTest::newRow("no success")
            << js("{'data': {}}") << Kind::keyNotFound << QStringList { u"success"_s } << QString();
        QTest::newRow("success as text")
            << js("{'success': 'true', 'data': {}}") << Kind::typeMismatch
            << QStringList { u"success"_s } << QString();
        // A null counts as valueNotFound, a missing key as keyNotFound; the path is the same for
        // both.
        QTest::newRow("null data") << js("{'success': true, 'data': null}") << Kind::valueNotFound
                                   << QStringList { u"data"_s } << QString();
        // The path is empty when the reply as a whole is at fault and there is no key to name.
        QTest::newRow("top-level array")
            << js("[]") << Kind::typeMismatch << QStringList() << QString();
        QTest::newRow("not JSON") << QByteArray("<html>") << Kind::dataCorrupted << QStringList()
                                  << u"ce n’est pas du JSON valide."_s;
    }

    void envelopeFailures()
    {
        QFETCH(QByteArray, reply);
        QFETCH(ScreenDecodingFailure::Kind, kind);
        QFETCH(QStringList, path);
        QFETCH(QString, detail);
        const auto failure = failureOf(reply);
        // QVERIFY leaves the slot when it fails, so the lines below never dereference an empty
        // optional.
        QVERIFY(failure);
        QVERIFY(failure->kind() == kind);
        QCOMPARE(failure->path(), path);
        QCOMPARE(failure->detail(), detail);
    }

    void itemsFailures()
    {
        try {
            ScreenCall::items<ScreenProject>(js(
                "{'success': true, 'data': {'items': [{'id': 1, 'name': 'a'}, {'name': 'b'}]}}"));
            // Reached only if nothing was thrown; without it, a reply that decodes would pass
            // unnoticed.
            QFAIL("decoded");
        } catch (const ScreenDecodingFailure& failure) {
            // List positions appear in the path as text counted from zero: the second project
            // lacks its id, hence "1".
            QCOMPARE(failure.path(), (QStringList { u"data"_s, u"items"_s, u"1"_s, u"id"_s }));
        }
        QVERIFY_THROWS_EXCEPTION(ScreenDecodingFailure,
            ScreenCall::items<ScreenProject>(js("{'success': true, 'data': {'list': []}}")));
    }

    void message_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<std::optional<QString>>("message");

        // Expected for statuses that have no text of their own, such as 500 and 504, although 502
        // and 503 next to them do have one.
        const std::optional<QString> none;
        const std::optional<QString> busy
            = u"Les écrans ne répondent pas pour le moment. Réessaie dans un instant."_s;
        QTest::newRow("401") << 401 << std::optional(OrbelineErrors::reconnect());
        QTest::newRow("403") << 403
                             << std::optional(
                                    u"Les écrans connectés sont réservés à l\u2019équipe."_s);
        QTest::newRow("404") << 404 << std::optional(u"Ce projet n\u2019existe plus."_s);
        QTest::newRow("409")
            << 409
            << std::optional(
                   u"La session sur cet écran est terminée. Scanne à nouveau le code pour reprendre."_s);
        QTest::newRow("410") << 410 << std::optional(u"Ce document n\u2019a pas encore de PDF."_s);
        QTest::newRow("413") << 413 << std::optional(u"Ce PDF est trop lourd pour l\u2019écran."_s);
        QTest::newRow("423") << 423
                             << std::optional(u"Une autre personne est connectée à cet écran."_s);
        QTest::newRow("502") << 502 << busy;
        QTest::newRow("503") << 503 << busy;
        QTest::newRow("500") << 500 << none;
        QTest::newRow("504") << 504 << none;
        QTest::newRow("200") << 200 << none;
    }

    void message()
    {
        QFETCH(int, status);
        QFETCH(std::optional<QString>, message);
        // The same sentence is passed in for every status, but only 404 may give it back. The 401
        // row has its own text, so the argument must not leak into other statuses.
        QCOMPARE(ScreenCall::message(status, u"Ce projet n\u2019existe plus."_s), message);
    }

    // The 401 row compares against reconnect() itself and would follow a changed wording; the
    // literal here would not.
    void texts()
    {
        QCOMPARE(OrbelineErrors::reconnect(), u"Reconnecte-toi à Orbeline : ton accès a expiré."_s);
        QCOMPARE(ScreenCall::expired(),
            u"Ce code a expiré. Scanne le nouveau code affiché sur la box."_s);
    }
};

TAVIO_TEST(ScreenCallTest)
#include "ScreenCallTest.moc"
