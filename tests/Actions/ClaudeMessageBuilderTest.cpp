#include "Actions/ClaudeMessageBuilder.h"
#include "support/TestFiles.h"
#include "support/TestMain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QStringList lines(const char* name)
{
    const QByteArray bytes = TestFiles::contents(
        QStringLiteral(ACTIONS_FIXTURES "/streams/") + QLatin1StringView(name));
    if (bytes == "<unreadable>")
        qFatal("missing fixture %s", name);
    return QString::fromUtf8(bytes).split(u'\n');
}

// Feeds a whole fixture; the error messages it answered, in order.
QStringList feedAll(ClaudeMessageBuilder& builder, const char* name)
{
    QStringList errors;
    for (const QString& line : lines(name))
        if (const std::optional<QString> error = builder.feed(line))
            errors.append(*error);
    return errors;
}

QByteArray compact(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

class ClaudeMessageBuilderTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void payloads()
    {
        QVERIFY(!claudeSSEPayload(u"event: content_block_delta"_s));
        QVERIFY(!claudeSSEPayload(QString()));
        QVERIFY(!claudeSSEPayload(u"data: [DONE]"_s));
        QVERIFY(!claudeSSEPayload(u"data: 42"_s));
        QVERIFY(!claudeSSEPayload(u"Data: {}"_s));
        QCOMPARE(
            claudeSSEPayload(u"data: \t {\"a\":1} \t"_s), claudeSSEPayload(u"data:{\"a\":1}"_s));
        QCOMPARE(claudeSSEPayload(u"data:{\"a\":1}"_s)->value(u"a"_s).toInt(), 1);
    }

    void textReply()
    {
        ClaudeMessageBuilder builder;
        QVERIFY(feedAll(builder, "text.sse").isEmpty());
        QCOMPARE(builder.text(), u"Bonjour!"_s);
        QCOMPARE(builder.stopReason(), std::optional<QString>(u"end_turn"_s));
        QVERIFY(builder.finished());
        QVERIFY(builder.toolUses().isEmpty());
        QCOMPARE(compact(builder.message()),
            QByteArray("{\"content\":[{\"text\":\"Bonjour!\",\"type\":\"text\"}],\"role\":"
                       "\"assistant\"}"));
    }

    void thinkingKeepsItsSignatureAndANullStopReasonChangesNothing()
    {
        ClaudeMessageBuilder builder;
        QVERIFY(feedAll(builder, "thinking.sse").isEmpty());
        QCOMPARE(builder.text(), u"Je regarde. Rien de prévu."_s);
        QCOMPARE(builder.stopReason(), std::optional<QString>(u"end_turn"_s));
        const QJsonArray content = builder.message().value(u"content"_s).toArray();
        QCOMPARE(content.size(), 3);
        QCOMPARE(compact(content[1].toObject()),
            QByteArray("{\"signature\":\"EqQBCgIYAhIM\",\"thinking\":\"Nilo veut sa "
                       "journée.\",\"type\":\"thinking\"}"));
    }

    void signatureDeltaWithoutSignatureRemovesIt()
    {
        ClaudeMessageBuilder builder;
        builder.feed(
            u"data: {\"type\":\"content_block_start\",\"index\":0,\"content_block\":{\"type\":\"thinking\",\"signature\":\"s\"}}"_s);
        builder.feed(
            u"data: {\"type\":\"content_block_delta\",\"index\":0,\"delta\":{\"type\":\"signature_delta\"}}"_s);
        QVERIFY(!builder.blocks()[0].contains(u"signature"_s));
    }

    void toolCalls()
    {
        ClaudeMessageBuilder builder;
        QVERIFY(feedAll(builder, "tools.sse").isEmpty());
        QCOMPARE(builder.stopReason(), std::optional<QString>(u"tool_use"_s));
        const QList<ClaudeToolUse> uses = builder.toolUses();
        QCOMPARE(uses.size(), 4); // the block without an id is no call
        QCOMPARE(uses[0],
            (ClaudeToolUse { u"toolu_1"_s, u"ouvrir_app"_s, { { u"nom"_s, u"Safari"_s } } }));
        QCOMPARE(uses[1], (ClaudeToolUse { u"toolu_2"_s, u"rappel"_s, {} })); // broken input
        QCOMPARE(uses[2],
            (ClaudeToolUse { u"toolu_3"_s, u"minuteur"_s, { { u"action"_s, u"demarrer"_s } } }));
        QCOMPARE(uses[3], (ClaudeToolUse { u"toolu_4"_s, u"liste_liens"_s, {} })); // not an object
        QCOMPARE(builder.text(), u"J'ouvre."_s);

        // The message goes back with the parsed inputs, numbers included.
        const QJsonArray content = builder.message().value(u"content"_s).toArray();
        QCOMPARE(content.size(), 6);
        QCOMPARE(compact(content[1].toObject()),
            QByteArray("{\"id\":\"toolu_1\",\"input\":{\"nom\":\"Safari\"},\"name\":\"ouvrir_app\","
                       "\"type\":\"tool_use\"}"));
        QCOMPARE(compact(content[3].toObject().value(u"input"_s).toObject()),
            QByteArray("{\"action\":\"demarrer\",\"force\":true,\"minutes\":20}"));
    }

    void brokenAndForeignLinesChangeNothing()
    {
        ClaudeMessageBuilder builder;
        QVERIFY(feedAll(builder, "broken.sse").isEmpty());
        QCOMPARE(builder.blocks().size(), 2);
        QCOMPARE(builder.text(), u"a"_s);
        QVERIFY(!builder.stopReason());
        QVERIFY(!builder.finished());
        // A block of another kind goes back as its start gave it.
        QCOMPARE(compact(builder.blocks()[1]),
            QByteArray("{\"id\":\"srv_1\",\"input\":{\"query\":\"x\"},\"name\":\"web_search\","
                       "\"type\":\"server_tool_use\"}"));
        QVERIFY(builder.toolUses().isEmpty());
    }

    void lateFirstIndexLeavesPlaceholders()
    {
        ClaudeMessageBuilder builder;
        feedAll(builder, "late.sse");
        // 3 placeholders, then exactly the most one start may open.
        QCOMPARE(builder.blocks().size(), 1005);
        QVERIFY(builder.blocks()[0].isEmpty() && builder.blocks()[2].isEmpty());
        QCOMPARE(builder.text(), u"tard venuloin"_s);
        const QJsonArray content = builder.message().value(u"content"_s).toArray();
        QCOMPARE(content.size(), 2);
        QCOMPARE(content[0].toObject().value(u"text"_s).toString(), u"tard venu"_s);
        QVERIFY(builder.finished());
    }

    void errorForms()
    {
        const QStringList expected { u"Overloaded"_s, u"overloaded_error"_s, u"erreur inconnue"_s,
            u"erreur inconnue"_s };
        ClaudeMessageBuilder builder;
        QCOMPARE(feedAll(builder, "errors.sse"), expected);

        QList<ClaudeStreamEvent> events;
        for (const QString& line : lines("errors.sse"))
            if (const auto event = parseClaudeSSELine(line))
                events.append(*event);
        QCOMPARE(events.size(), 4);
        for (int i = 0; i < 4; ++i)
            QVERIFY(events[i] == ClaudeStreamEvent::error(expected[i]));
    }

    void toolResultsKeepTheCallOrder()
    {
        QCOMPARE(compact(claudeToolResults(
                     { { u"toolu_2"_s, u"Rappel créé."_s }, { u"toolu_1"_s, u"Ouvert."_s } })),
            QByteArray("{\"content\":[{\"content\":\"Rappel "
                       "créé.\",\"tool_use_id\":\"toolu_2\",\"type\":\"tool_result\"},"
                       "{\"content\":\"Ouvert.\",\"tool_use_id\":\"toolu_1\",\"type\":\"tool_"
                       "result\"}],\"role\":\"user\"}"));
        QCOMPARE(compact(claudeToolResults({})), QByteArray("{\"content\":[],\"role\":\"user\"}"));
    }

    void lineEvents()
    {
        QList<ClaudeStreamEvent> events;
        for (const char* name : { "text.sse", "thinking.sse", "broken.sse" })
            for (const QString& line : lines(name))
                if (const auto event = parseClaudeSSELine(line))
                    events.append(*event);
        const QList<ClaudeStreamEvent> expected { ClaudeStreamEvent::text(u"jour"_s),
            ClaudeStreamEvent::text(u"!"_s), ClaudeStreamEvent::stop(u"end_turn"_s),
            ClaudeStreamEvent::done(), ClaudeStreamEvent::text(u"Je regarde. "_s),
            ClaudeStreamEvent::text(u"Rien de prévu."_s), ClaudeStreamEvent::stop(u"end_turn"_s),
            ClaudeStreamEvent::done(),
            // parseClaudeSSELine does not look at indices.
            ClaudeStreamEvent::text(u"past the end"_s), ClaudeStreamEvent::text(u"negative"_s),
            ClaudeStreamEvent::text(u"fraction"_s), ClaudeStreamEvent::text(u"text index"_s) };
        QCOMPARE(events.size(), expected.size());
        for (qsizetype i = 0; i < events.size(); ++i)
            QVERIFY2(events[i] == expected[i], qPrintable(events[i].value));
    }
};

TAVIO_TEST(ClaudeMessageBuilderTest)
#include "ClaudeMessageBuilderTest.moc"
