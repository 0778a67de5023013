#include "Sources/Servers.h"
#include "support/TestMain.h"

#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(std::optional<QStringList>)

namespace {
TavioNotification item(const QString& id, const QString& title, qint64 secs, QStringList tags,
    std::optional<QUrl> url = std::nullopt)
{
    return TavioNotification { .id = id,
        .source = u"Ops"_s,
        .title = title,
        .body = {},
        .level = Level::glance,
        .url = std::move(url),
        .date = QDateTime::fromSecsSinceEpoch(secs, QTimeZone::utc()),
        .tags = std::move(tags) };
}

QStringList ids(const QList<TavioNotification>& list)
{
    QStringList result;
    for (const auto& n : list)
        result.append(n.id);
    return result;
}
} // namespace

class ServersTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void watched_data()
    {
        QTest::addColumn<std::optional<QStringList>>("topics"); // nothing: no ntfy settings
        QTest::addColumn<bool>("watched");
        QTest::newRow("OPS and alertes")
            << std::optional<QStringList>(QStringList { u"OPS"_s, u"alertes"_s }) << true;
        QTest::newRow("ops") << std::optional<QStringList>(QStringList { u"ops"_s }) << true;
        QTest::newRow("ops only as part")
            << std::optional<QStringList>(QStringList { u"devops"_s, u"ops-2"_s }) << false;
        QTest::newRow("no topics") << std::optional<QStringList>(QStringList {}) << false;
        QTest::newRow("no ntfy settings") << std::optional<QStringList>() << false;
    }

    void watched()
    {
        QFETCH(std::optional<QStringList>, topics);
        QFETCH(bool, watched);
        SourcesConfig config;
        if (topics)
            config.ntfy = NtfyConfig { u"https://n.fr"_s, *topics };
        QCOMPARE(Servers::watched(config), watched);
    }

    void problemsAreTheAlertsNewestFirst()
    {
        const QList<TavioNotification> inbox {
            item(u"old"_s, u"Ancien"_s, 100, { u"ev:vps.alert"_s }),
            item(u"other"_s, u"Autre"_s, 900,
                { u"ev:vps.ok"_s, u"ev:vps.alert"_s }), // only the first ev: counts
            item(u"tie1"_s, u"Égal 1"_s, 500, { u"host:a"_s, u"ev:vps.alert"_s }),
            item(u"none"_s, u"Sans"_s, 999, {}),
            item(u"tie2"_s, u"Égal 2"_s, 500, { u"ev:vps.alert"_s }),
            item(u"case"_s, u"Casse"_s, 950, { u"ev:VPS.alert"_s }),
            item(u"new"_s, u"Neuf"_s, 800, { u"ev:vps.alert"_s }),
        };
        QCOMPARE(ids(Servers::problems(inbox)),
            (QStringList { u"new"_s, u"tie1"_s, u"tie2"_s, u"old"_s }));
        QVERIFY(Servers::problems({}).isEmpty());
    }

    void lineAndLink()
    {
        QCOMPARE(Servers::line({}), u"Tout va bien"_s);
        const QList<TavioNotification> problems {
            item(u"a"_s, u"Disque plein"_s, 3, {}, QUrl(u"http://status.vun.fr/a"_s)),
            item(u"b"_s, u"CPU"_s, 2, {}),
            item(u"c"_s, u"Mémoire"_s, 1, {}, QUrl(u"HTTPS://status.vun.fr/c"_s)),
            item(u"d"_s, u"Réseau"_s, 1, {}, QUrl(u"https://status.vun.fr/d"_s)),
        };
        QCOMPARE(Servers::line(problems), u"Disque plein · CPU · Mémoire · Réseau"_s);
        QCOMPARE(Servers::link(problems), std::optional<QUrl>(QUrl(u"https://status.vun.fr/c"_s)));
        QCOMPARE(Servers::link(problems.mid(0, 2)), std::optional<QUrl>());
        QCOMPARE(Servers::link({}), std::optional<QUrl>());
    }

    void answer()
    {
        QCOMPARE(Servers::answer(std::nullopt),
            (Servers::Answer {
                u"Je ne sais pas : la surveillance des serveurs n’arrive pas sur cet ordinateur."_s,
                false }));
        QCOMPARE(Servers::answer(QList<TavioNotification> {}),
            (Servers::Answer {
                u"Tout va bien : aucun problème en cours sur les serveurs."_s, true }));
        const auto one = QList<TavioNotification> { item(u"a"_s, u"Disque plein"_s, 1, {}) };
        QCOMPARE(Servers::answer(one),
            (Servers::Answer { u"1 problème en cours :\n- Disque plein"_s, true }));
        const auto two = QList<TavioNotification> { item(u"a"_s, u"Disque plein"_s, 1, {}),
            item(u"b"_s, u"CPU"_s, 1, {}) };
        QCOMPARE(Servers::answer(two),
            (Servers::Answer { u"2 problèmes en cours :\n- Disque plein\n- CPU"_s, true }));
    }
};

TAVIO_TEST(ServersTest)
#include "ServersTest.moc"
