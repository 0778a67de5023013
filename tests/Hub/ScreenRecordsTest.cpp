/*
 * Checks how the screen records decode from JSON, together with the small rules around them:
 * finding a pairing token in scanned text, counting list pages, deriving a screen's mode and
 * choosing its display name. Most state cases start from one complete JSON object, fullState,
 * which stateWith() alters by a single key so that a failure has one cause. failureOf() picks a
 * record by its type name and returns the thrown failure as a value, which the table of failures
 * compares by kind and path.
 */
#include "Hub/ScreenRecords.h"
#include "RecordsJson.h"
#include "support/TestMain.h"

#include <QTest>

#include <limits>

using namespace Qt::StringLiterals;

using Kind = ScreenDecodingFailure::Kind;
using Payload = QMap<QString, QString>;
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(ScreenDecodingFailure::Kind)

namespace {

// Sixteen hex digits repeated four times make 64 characters, the exact length a token must have;
// rows below cut or lengthen it by one.
const QString digits = u"0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef"_s;

// Every key the state tests look at is filled in here. The unknown key extra must not disturb
// decoding, and the expected command in decodesRecords() is built from status alone, although the
// JSON also has at.
const char* fullState
    = "{'name': 'Accueil', 'location': 'Hall', 'online': true,"
      " 'kiosk_override': true, 'kiosk_selected': 's2',"
      " 'slideshows': [{'id': 's1', 'name': 'Matin'}, {'id': 's2', 'name': 'Soir'}],"
      " 'last_command': {'status': 'done', 'at': 3}, 'session_active': true,"
      " 'session_mine': false, 'extra': [1]}";

// Decodes the named record from JSON; the failure when it does not decode.
std::optional<ScreenDecodingFailure> failureOf(const QString& type, const QByteArray& json)
{
    // Wrapping the text in an array lets a bare scalar or null be passed as well as an object.
    // Text that does not parse would yield an undefined value here, not a parse error, so rows
    // need valid JSON.
    const QJsonValue value = QJsonDocument::fromJson(QByteArray("[") + json + "]").array().at(0);
    try {
        if (type == u"state"_s)
            ScreenState::decode(value);
        else if (type == u"summary"_s)
            ScreenSummary::decode(value);
        else if (type == u"project"_s)
            ScreenProject::decode(value);
        else if (type == u"document"_s)
            ScreenDocument::decode(value);
        else if (type == u"step"_s)
            ScreenStep::decode(value);
        else if (type == u"file"_s)
            ScreenFile::decode(value);
        else if (type == u"shown"_s)
            ScreenShown::decode(value);
        else
            qFatal("unknown record type");
    } catch (const ScreenDecodingFailure& failure) {
        return failure;
    }
    return std::nullopt;
}

// The full state with one key replaced (or removed when the value is empty).
QByteArray stateWith(const QString& key, const QByteArray& value)
{
    // An empty value removes the key, whereas the text null stores a JSON null; the decoder
    // reports these differently for required keys. The value may use single quotes, since it goes
    // through js().
    QJsonObject state = jsObject(fullState);
    if (value.isEmpty())
        state.remove(key);
    else
        state.insert(key, QJsonDocument::fromJson("[" + js(value.constData()) + "]").array().at(0));
    // QJsonObject keeps its keys sorted, so the order written in fullState is lost. Which failure
    // is reported first depends on the decoder, not on the text.
    return QJsonDocument(state).toJson(QJsonDocument::Compact);
}

} // namespace

class ScreenRecordsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void token_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<std::optional<QString>>("token");

        const std::optional<QString> none;
        const std::optional<QString> token = digits;
        QTest::newRow("link") << u"https://box.example/pair/"_s + digits << token;
        // A line break at the very end is tolerated, but the row with "\nx" shows that nothing
        // else may follow it.
        QTest::newRow("line break after")
            << u"https://box.example/pair/"_s + digits + u"\n"_s << token;
        QTest::newRow("spaces before") << u"   https://b/pair/"_s + digits << token;
        QTest::newRow("bare segment") << u"/pair/"_s + digits << token;
        // Neither a scheme nor a host is required: whatever stands before the pair segment is
        // accepted.
        QTest::newRow("any prefix") << u"box:tavio/x/y/pair/"_s + digits << token;
        // Sixty-four letters a would be a valid token too, so this row proves that the segment at
        // the end wins over an earlier one.
        QTest::newRow("last of two")
            << u"/pair/"_s + QString(64, u'a') + u"/pair/"_s + digits << token;
        // Matching is strict from here on: lower-case hex only, exactly 64 digits, nothing such as
        // a slash or query after them, and a segment spelled "/pair/" with its leading slash and
        // lower-case p.
        QTest::newRow("upper-case digits") << u"/pair/"_s + digits.toUpper() << none;
        QTest::newRow("63 digits") << u"/pair/"_s + digits.left(63) << none;
        QTest::newRow("65 digits") << u"/pair/"_s + digits + u"0"_s << none;
        QTest::newRow("trailing slash") << u"/pair/"_s + digits + u"/"_s << none;
        QTest::newRow("query after") << u"/pair/"_s + digits + u"?x=1"_s << none;
        QTest::newRow("text after a line break") << u"/pair/"_s + digits + u"\nx"_s << none;
        QTest::newRow("no leading slash") << u"pair/"_s + digits << none;
        QTest::newRow("other segment") << u"/Pair/"_s + digits << none;
        QTest::newRow("empty") << QString() << none;
    }

    void token()
    {
        QFETCH(QString, code);
        QFETCH(std::optional<QString>, token);
        QCOMPARE(ScreenCode::token(code), token);
    }

    void pages_data()
    {
        // Cells must have exactly the column's type, which is why the rows wrap plain numbers in
        // qint64(); an int would trip QTest's type check.
        QTest::addColumn<qint64>("count");
        QTest::addColumn<qint64>("perScreen");
        QTest::addColumn<qint64>("pages");

        constexpr qint64 max = std::numeric_limits<qint64>::max();
        // There is at least one page, even with nothing to list; negative counts are treated the
        // same way.
        QTest::newRow("empty list") << qint64(0) << qint64(5) << qint64(1);
        QTest::newRow("one full page") << qint64(5) << qint64(5) << qint64(1);
        // Division rounds up, but an exact multiple adds no page: 10 items by 5 give 2 pages, 11
        // give 3.
        QTest::newRow("two full pages") << qint64(10) << qint64(5) << qint64(2);
        QTest::newRow("one more") << qint64(11) << qint64(5) << qint64(3);
        QTest::newRow("negative count") << qint64(-4) << qint64(5) << qint64(1);
        // Sizes below 1 are raised to 1, which also avoids dividing by zero: 7 items then take 7
        // pages.
        QTest::newRow("size 0 counts as 1") << qint64(7) << qint64(0) << qint64(7);
        QTest::newRow("negative size counts as 1") << qint64(7) << qint64(-3) << qint64(7);
        QTest::newRow("huge count, size 1") << max << qint64(1) << max;
        // The usual round-up, count + size - 1, would overflow here. The largest count is odd, so
        // halving it leaves a remainder of 1 and needs one page more than max / 2.
        QTest::newRow("huge count, size 2") << max << qint64(2) << qint64(max / 2 + 1);
        QTest::newRow("huge count and size") << max << max << qint64(1);
        // Subtracting from the smallest value would overflow, so a negative count has to be
        // handled before any such arithmetic.
        QTest::newRow("smallest count")
            << std::numeric_limits<qint64>::min() << qint64(5) << qint64(1);
    }

    void pages()
    {
        QFETCH(qint64, count);
        QFETCH(qint64, perScreen);
        QFETCH(qint64, pages);
        QCOMPARE(screenListPages(count, perScreen), pages);
    }

    // Mode is derived from two fields. With the override on, a selected slideshow gives deck and
    // no selection gives all; with it off, the result is hub whatever is selected. The steps
    // change one state in turn, so each check depends on the assignments before it.
    void modeAndPayload()
    {
        ScreenState state = ScreenState::decode(jsObject(fullState));
        QVERIFY(state.mode() == ScreenMode::deck(u"s2"_s));
        state.kioskSelected = u""_s;
        QVERIFY(state.mode() == ScreenMode::all());
        state.kioskSelected.reset();
        QVERIFY(state.mode() == ScreenMode::all());
        state.kioskOverride = false;
        QVERIFY(state.mode() == ScreenMode::hub());
        // A selection on its own changes nothing while the override is off.
        state.kioskSelected = u"s1"_s;
        QVERIFY(state.mode() == ScreenMode::hub());

        QVERIFY(ScreenMode::deck(u"a"_s) == ScreenMode::deck(u"a"_s));
        QVERIFY(!(ScreenMode::deck(u"a"_s) == ScreenMode::deck(u"b"_s)));
        QVERIFY(!(ScreenMode::hub() == ScreenMode::all()));

        // Only deck carries a slideshow_id; the other modes send their name and no further key.
        QCOMPARE(ScreenMode::deck(u"s1"_s).payload(),
            (Payload { { u"mode"_s, u"deck"_s }, { u"slideshow_id"_s, u"s1"_s } }));
        QCOMPARE(ScreenMode::hub().payload(), (Payload { { u"mode"_s, u"hub"_s } }));
        QCOMPARE(ScreenMode::all().payload(), (Payload { { u"mode"_s, u"all"_s } }));
    }

    // The device id stands in for an empty name. No trimming takes place, so a name of two spaces
    // is kept as it is.
    void displayName()
    {
        QCOMPARE(ScreenSummary(u"box-1"_s, u"Accueil"_s, u"Hall"_s).displayName(), u"Accueil"_s);
        QCOMPARE(ScreenSummary(u"box-1"_s, QString(), u"Hall"_s).displayName(), u"box-1"_s);
        QCOMPARE(ScreenSummary(u"box-1"_s, u"  "_s, u"Hall"_s).displayName(), u"  "_s);
    }

    void decodesRecords()
    {
        const ScreenState state = ScreenState::decode(jsObject(fullState));
        QCOMPARE(state.name, u"Accueil"_s);
        QCOMPARE(state.location, u"Hall"_s);
        QVERIFY(state.online && state.kioskOverride && state.sessionActive && !state.sessionMine);
        QCOMPARE(state.kioskSelected, std::optional(u"s2"_s));
        QVERIFY((state.slideshows
            == QList<ScreenState::Slideshow> { { u"s1"_s, u"Matin"_s }, { u"s2"_s, u"Soir"_s } }));
        QVERIFY(state.lastCommand == ScreenState::Command { u"done"_s });

        // Optional keys, absent or null, decode as absent.
        for (const QByteArray& value : { QByteArray(), QByteArray("null") }) {
            // Runs twice per key: first with the key removed, then with it set to null. Both must
            // decode without throwing.
            const auto decoded = [&](const QString& key) {
                return ScreenState::decode(QJsonDocument::fromJson(stateWith(key, value)).object());
            };
            QCOMPARE(decoded(u"kiosk_selected"_s).kioskSelected, std::nullopt);
            QVERIFY(!decoded(u"last_command"_s).lastCommand);
        }

        // Covers both ways to lack an optional value in one record: stage is null and client is
        // missing.
        QVERIFY((ScreenProject::decode(jsObject("{'id': 3, 'name': 'Site', 'stage': null}"))
            == ScreenProject { 3, u"Site"_s, std::nullopt, std::nullopt }));
        // A whole number written with a decimal point is still an integer; 3.5 is refused in the
        // failure table.
        QCOMPARE(ScreenProject::decode(jsObject("{'id': 3.0, 'name': 'x'}")).id, 3);
        // The largest qint64 must survive exactly. Read through a double, it would round up to
        // 9223372036854775808, which no longer fits.
        QCOMPARE(ScreenProject::decode(jsObject("{'id': 9223372036854775807, 'name': 'x'}")).id,
            std::numeric_limits<qint64>::max());
        QVERIFY((ScreenDocument::decode(
                     jsObject("{'id': 4, 'title': 'Devis', 'number': 'D-1', 'has_pdf': false}"))
            == ScreenDocument { 4, u"Devis"_s, u"D-1"_s, std::nullopt, false }));
        QVERIFY((ScreenFile::decode(jsObject("{'id': 'f1', 'name': 'plan.pdf', 'kind': 'pdf'}"))
            == ScreenFile { u"f1"_s, u"plan.pdf"_s, u"pdf"_s }));

        // Nothing in this record is required, so an empty object equals a default-constructed one.
        QVERIFY(ScreenShown::decode(jsObject("{}")) == ScreenShown());
        const ScreenShown shown = ScreenShown::decode(jsObject(
            "{'page': 2, 'page_count': 5, 'steps': [{'id': 1, 'title': 'Pose'}], 'tasks': [],"
            " 'files': [{'id': 'f', 'name': 'n', 'kind': 'image'}], 'comment_count': null}"));
        QCOMPARE(shown.page, std::optional<qint64>(2));
        QCOMPARE(shown.pageCount, std::optional<qint64>(5));
        QVERIFY(shown.steps == QList<ScreenStep>({ { 1, u"Pose"_s, std::nullopt } }));
        QVERIFY(shown.tasks == QList<ScreenStep>());
        QCOMPARE(shown.files->size(), 1);
        QCOMPARE(shown.commentCount, std::nullopt);
    }

    void decodingFailures_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<ScreenDecodingFailure::Kind>("kind");
        QTest::addColumn<QStringList>("path");

        QTest::newRow("state without session_mine")
            << u"state"_s << stateWith(u"session_mine"_s, {}) << Kind::keyNotFound
            << QStringList { u"session_mine"_s };
        // Both online and session_mine are missing, and online must be the one named. Decoding
        // stops at the first problem, so changing the order in which keys are read changes the
        // reported path.
        QTest::newRow("state: online reported before session_mine")
            << u"state"_s
            << js("{'name': 'a', 'location': 'b', 'slideshows': [], 'kiosk_override': false}")
            << Kind::keyNotFound << QStringList { u"online"_s };
        // Here session_mine is missing and kiosk_override has the wrong type. The missing key is
        // reported, so it has to be read before the override.
        QTest::newRow("state: session_mine reported before kiosk_override")
            << u"state"_s
            << js("{'name': 'a', 'location': 'b', 'online': true, 'slideshows': [],"
                  " 'session_active': true, 'kiosk_override': 'yes'}")
            << Kind::keyNotFound << QStringList { u"session_mine"_s };
        QTest::newRow("state: null name") << u"state"_s << stateWith(u"name"_s, "null")
                                          << Kind::valueNotFound << QStringList { u"name"_s };
        // Numbers are not converted to booleans, so 1 does not pass for true.
        QTest::newRow("state: number for a boolean")
            << u"state"_s << stateWith(u"online"_s, "1") << Kind::typeMismatch
            << QStringList { u"online"_s };
        // Optional means that the key may be missing or null; a value of another type still fails.
        QTest::newRow("state: optional of the wrong type")
            << u"state"_s << stateWith(u"kiosk_selected"_s, "5") << Kind::typeMismatch
            << QStringList { u"kiosk_selected"_s };
        // The path goes through the list by index: the second slideshow, at "1", lacks its name.
        QTest::newRow("state: slideshow without name")
            << u"state"_s << stateWith(u"slideshows"_s, "[{'id': 's1', 'name': 'a'}, {'id': 's2'}]")
            << Kind::keyNotFound << QStringList { u"slideshows"_s, u"1"_s, u"name"_s };
        // A null entry is reported at its own index, with no key after it, since there is no
        // object to look into.
        QTest::newRow("state: null slideshow")
            << u"state"_s << stateWith(u"slideshows"_s, "[null]") << Kind::valueNotFound
            << QStringList { u"slideshows"_s, u"0"_s };
        // last_command may be left out, but once present it needs its status.
        QTest::newRow("state: command without status")
            << u"state"_s << stateWith(u"last_command"_s, "{}") << Kind::keyNotFound
            << QStringList { u"last_command"_s, u"status"_s };
        QTest::newRow("state: not an object")
            << u"state"_s << js("[]") << Kind::typeMismatch << QStringList();
        QTest::newRow("summary without location")
            << u"summary"_s << js("{'device_id': 'd', 'name': 'n'}") << Kind::keyNotFound
            << QStringList { u"location"_s };
        // File ids are text, unlike the numeric ids of projects, documents and steps, so the
        // number 12 is refused.
        QTest::newRow("file with a numeric id")
            << u"file"_s << js("{'id': 12, 'name': 'n', 'kind': 'pdf'}") << Kind::typeMismatch
            << QStringList { u"id"_s };
        QTest::newRow("project with a fractional id")
            << u"project"_s << js("{'id': 3.5, 'name': 'x'}") << Kind::typeMismatch
            << QStringList { u"id"_s };
        QTest::newRow("project with a huge id") << u"project"_s << js("{'id': 1e300, 'name': 'x'}")
                                                << Kind::typeMismatch << QStringList { u"id"_s };
        // One above the largest qint64. It must be refused and not clamped or wrapped into a wrong
        // id.
        QTest::newRow("project id past the range")
            << u"project"_s << js("{'id': 9223372036854775808, 'name': 'x'}") << Kind::typeMismatch
            << QStringList { u"id"_s };
        QTest::newRow("project with a text id") << u"project"_s << js("{'id': '3', 'name': 'x'}")
                                                << Kind::typeMismatch << QStringList { u"id"_s };
        QTest::newRow("document without has_pdf")
            << u"document"_s << js("{'id': 1, 'title': 't', 'number': null}") << Kind::keyNotFound
            << QStringList { u"has_pdf"_s };
        QTest::newRow("step with a numeric status")
            << u"step"_s << js("{'id': 1, 'title': 't', 'status': 2}") << Kind::typeMismatch
            << QStringList { u"status"_s };
        // Lists in this record may be absent, yet an incomplete entry makes the whole record fail
        // instead of being skipped.
        QTest::newRow("shown with a bad step")
            << u"shown"_s << js("{'steps': [{'id': 1, 'title': 'a'}, {'id': 2}]}")
            << Kind::keyNotFound << QStringList { u"steps"_s, u"1"_s, u"title"_s };
        QTest::newRow("shown with a fractional page")
            << u"shown"_s << js("{'page': 1.5}") << Kind::typeMismatch << QStringList { u"page"_s };
        QTest::newRow("shown files not a list") << u"shown"_s << js("{'files': {}}")
                                                << Kind::typeMismatch << QStringList { u"files"_s };
    }

    void decodingFailures()
    {
        QFETCH(QString, type);
        QFETCH(QByteArray, json);
        QFETCH(ScreenDecodingFailure::Kind, kind);
        QFETCH(QStringList, path);
        const auto failure = failureOf(type, json);
        // Stops the row here if the JSON decoded after all, before the optional is dereferenced.
        QVERIFY(failure);
        QVERIFY(failure->kind() == kind);
        // Records are decoded directly, without a reply envelope, so paths start at the record's
        // own key and have no leading "data".
        QCOMPARE(failure->path(), path);
    }

    // The other checks look at kind and path; this one fixes the sentence built from them, which
    // has to name the missing key.
    void failureNamesTheKeyInFrench()
    {
        const auto failure = failureOf(u"state"_s, stateWith(u"session_mine"_s, {}));
        QVERIFY(failure);
        QCOMPARE(failure->description(),
            u"Réponse des écrans connectés illisible : la clé « session_mine » manque."_s);
    }
};

// The class uses Q_OBJECT inside a .cpp, so the code moc generates for it is included below, after
// the full class definition.
TAVIO_TEST(ScreenRecordsTest)
#include "ScreenRecordsTest.moc"
