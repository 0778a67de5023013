#include "Notifications/NotificationRule.h"
#include "support/TestMain.h"

#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(Level)
Q_DECLARE_METATYPE(TavioNotification)
Q_DECLARE_METATYPE(QList<NotificationRule>)

namespace {

TavioNotification note(const QString& source, const QString& title, Level level,
    const QString& body = {}, std::optional<QString> sender = std::nullopt)
{
    return { .id = u"ntfy:1"_s,
        .source = source,
        .sender = sender,
        .title = title,
        .body = body,
        .level = level,
        .date = QDateTime::fromSecsSinceEpoch(1'750'000'000, QTimeZone::utc()) };
}

NotificationRule keyword(
    const QString& match, std::optional<Level> level, std::optional<QString> source = std::nullopt)
{
    return { .match = match, .level = level, .source = source };
}

NotificationRule group(const QString& source, std::optional<Level> level,
    std::optional<int> start = std::nullopt, std::optional<int> end = std::nullopt)
{
    return {
        .match = QString(), .level = level, .source = source, .quietStart = start, .quietEnd = end
    };
}

} // namespace

class NotificationRuleTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void level_data()
    {
        QTest::addColumn<TavioNotification>("notification");
        QTest::addColumn<QList<NotificationRule>>("rules");
        QTest::addColumn<bool>("quiet");
        QTest::addColumn<int>("hour");
        QTest::addColumn<Level>("expected");

        const auto build = note(u"ops"_s, u"Build cassé en prod"_s, Level::glance);
        QTest::newRow("no rules keeps own level")
            << build << QList<NotificationRule> {} << false << 12 << Level::glance;
        QTest::newRow("first keyword rule decides")
            << build
            << QList<NotificationRule> { keyword(u"cassé"_s, Level::dot),
                   keyword(u"cassé en"_s, Level::interrupt) }
            << false << 12 << Level::dot;
        QTest::newRow("accents and capitals fold")
            << note(u"ops"_s, u"ÉCHEC du déploiement"_s, Level::glance)
            << QList<NotificationRule> { keyword(u"echec"_s, Level::interrupt) } << false << 12
            << Level::interrupt;
        QTest::newRow("levelless match falls back to the group rule")
            << build
            << QList<NotificationRule> { keyword(u"build"_s, std::nullopt),
                   keyword(u"prod"_s, Level::interrupt), group(u"Serveurs"_s, Level::muted) }
            << false << 12 << Level::muted;
        QTest::newRow("levelless match without group rule keeps own level")
            << build
            << QList<NotificationRule> { keyword(u"build"_s, std::nullopt),
                   keyword(u"prod"_s, Level::interrupt) }
            << false << 12 << Level::glance;
        QTest::newRow("match spans source and sender")
            << note(u"vigilo"_s, u"disque"_s, Level::dot, {}, u"alerte"_s)
            << QList<NotificationRule> { keyword(u"vigilo alerte"_s, Level::interrupt) } << false
            << 12 << Level::interrupt;
        QTest::newRow("match spans sender and title")
            << note(u"vigilo"_s, u"disque plein"_s, Level::dot, {}, u"alerte"_s)
            << QList<NotificationRule> { keyword(u"alerte disque"_s, Level::interrupt) } << false
            << 12 << Level::interrupt;
        // An absent sender is an empty field: source and title are two spaces apart.
        QTest::newRow("absent sender leaves two spaces")
            << note(u"vigilo"_s, u"alerte disque"_s, Level::dot)
            << QList<NotificationRule> { keyword(u"vigilo  alerte"_s, Level::interrupt) } << false
            << 12 << Level::interrupt;
        QTest::newRow("sender joins the text")
            << note(u"Google Chat"_s, u"Salut"_s, Level::dot, u"ça va ?"_s, u"Léa"_s)
            << QList<NotificationRule> { keyword(u"lea salut"_s, Level::glance) } << false << 12
            << Level::glance;
        QTest::newRow("keyword rule of another group does not apply")
            << note(u"Google Chat"_s, u"prod"_s, Level::dot)
            << QList<NotificationRule> { keyword(u"prod"_s, Level::interrupt, u"Serveurs"_s) }
            << false << 12 << Level::dot;
        QTest::newRow("keyword rule of its group applies")
            << build
            << QList<NotificationRule> { keyword(u"prod"_s, Level::interrupt, u"serveurs"_s) }
            << false << 12 << Level::interrupt;
        QTest::newRow("unknown group never applies, not even as group rule")
            << build
            << QList<NotificationRule> { keyword(u"prod"_s, Level::interrupt, u"Nulle part"_s),
                   group(u"Nulle part"_s, Level::muted) }
            << false << 12 << Level::glance;
        QTest::newRow("group rule level")
            << build << QList<NotificationRule> { group(u"Serveurs"_s, Level::dot) } << false << 12
            << Level::dot;
        QTest::newRow("only the first group rule counts")
            << build
            << QList<NotificationRule> { group(u"Serveurs"_s, std::nullopt, 9, 10),
                   group(u"Serveurs"_s, Level::muted, 0, 23) }
            << false << 12 << Level::glance;
        QTest::newRow("single space matches everything")
            << build << QList<NotificationRule> { keyword(u" "_s, Level::muted) } << false << 12
            << Level::muted;

        const QList<NotificationRule> night { group(u"Serveurs"_s, std::nullopt, 22, 7) };
        for (int hour : { 22, 23, 0, 6 })
            QTest::addRow("window 22-7 at %d demotes", hour)
                << build << night << false << hour << Level::dot;
        for (int hour : { 7, 21 })
            QTest::addRow("window 22-7 at %d keeps", hour)
                << build << night << false << hour << Level::glance;
        QTest::newRow("window 9-17 inside")
            << build << QList<NotificationRule> { group(u"Serveurs"_s, std::nullopt, 9, 17) }
            << false << 16 << Level::dot;
        QTest::newRow("window 9-9 is none")
            << build << QList<NotificationRule> { group(u"Serveurs"_s, std::nullopt, 9, 9) }
            << false << 9 << Level::glance;
        QTest::newRow("start without end is none")
            << build << QList<NotificationRule> { group(u"Serveurs"_s, std::nullopt, 0) } << false
            << 3 << Level::glance;
        QTest::newRow("window demotes a keyword glance")
            << note(u"ops"_s, u"info"_s, Level::dot)
            << QList<NotificationRule> { keyword(u"info"_s, Level::glance),
                   group(u"Serveurs"_s, std::nullopt, 0, 23) }
            << false << 5 << Level::dot;
        QTest::newRow("window keeps interrupt")
            << note(u"ops"_s, u"x"_s, Level::interrupt)
            << QList<NotificationRule> { group(u"ops"_s, std::nullopt, 0, 23) } << false << 5
            << Level::interrupt;
        QTest::newRow("window keeps muted")
            << note(u"ops"_s, u"x"_s, Level::muted)
            << QList<NotificationRule> { group(u"Serveurs"_s, std::nullopt, 0, 23) } << false << 5
            << Level::muted;
        QTest::newRow("window of another group ignored") << note(u"Google Chat"_s, u"x"_s,
            Level::glance) << night << false << 23 << Level::glance;
        QTest::newRow("quiet flag demotes glance")
            << build << QList<NotificationRule> {} << true << 12 << Level::dot;
        QTest::newRow("quiet flag keeps interrupt")
            << note(u"ops"_s, u"x"_s, Level::interrupt) << QList<NotificationRule> {} << true << 12
            << Level::interrupt;
    }

    void level()
    {
        QFETCH(TavioNotification, notification);
        QFETCH(QList<NotificationRule>, rules);
        QFETCH(bool, quiet);
        QFETCH(int, hour);
        QFETCH(Level, expected);
        const Level got = NotificationRule::levelOf(notification, rules, quiet, hour);
        QCOMPARE(toInt(got), toInt(expected));
    }

    void isSourceSetting()
    {
        QVERIFY(group(u"Odrin"_s, Level::dot).isSourceSetting());
        QVERIFY(!keyword(u"x"_s, Level::dot, u"Odrin"_s).isSourceSetting());
        QVERIFY(!NotificationRule {}.isSourceSetting());
    }
};

TAVIO_TEST(NotificationRuleTest)
#include "NotificationRuleTest.moc"
