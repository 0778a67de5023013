// The notifications window's list over the real assistant: chips, the 7-day edge, the empty
// texts, the search, the group filter with "Tout lu", bursts folding and unfolding, the answer
// buttons of unread approvals, and the window's one instance, fresh after a close.
#include "../Assistant/AssistantRig.h"

#include "Tavio/Notch/InboxWindowController.h"
#include "Tavio/Notch/NotificationsSection.h"
#include "support/TestMain.h"

#include <QAccessible>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScreen>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The ages given to item() are counted back from this moment, so they hold only as long as the
// section's clock stands at the same time.
const QDateTime start = TestClock::defaultStart();

// The id goes into the title, which lets a test derive the text it expects: "c3" shows as "Titre
// c3". The age is in seconds, and a larger one means an older notice.
TavioNotification item(const QString& id, const QString& source, qint64 ageSeconds,
    Level level = Level::glance, const QStringList& tags = {})
{
    TavioNotification n = note(id, level, u"Titre "_s + id, source);
    n.date = start.addSecs(-ageSeconds);
    // An empty list leaves whatever tags note() has set, instead of wiping them.
    if (!tags.isEmpty())
        n.tags = tags;
    return n;
}

// The inbox keeps its unread marks as a set of ids beside the items. Every item counts as unread
// here unless its id is listed in "read". The items keep the order given, and the tests pass them
// newest first.
Inbox inboxOf(const QList<TavioNotification>& items, const QStringList& read = {})
{
    Inbox inbox;
    inbox.items = items;
    for (const TavioNotification& n : items)
        if (!read.contains(n.id))
            inbox.unread.insert(n.id);
    return inbox;
}

// A star marks a checked chip: "Tout 1*" is the chip "Tout 1", switched on. Text and state can
// then be compared in one list.
QStringList chipTexts(const NotificationsSection& section)
{
    QStringList list;
    for (const QPushButton* chip : section.chips())
        list.append(chip->text() + (chip->isChecked() ? u"*"_s : QString()));
    return list;
}

// A missing label and a hidden one both give "<hidden>", which keeps them apart from a visible
// label whose text is empty.
QString textOf(const NotificationsSection& section, const QString& name)
{
    const auto* label = section.findChild<QLabel*>(name);
    return label && label->isVisibleTo(&section) ? label->text() : u"<hidden>"_s;
}

// "id" per single entry, "[id]" per folded one.
QStringList entries(const NotificationsSection& section)
{
    // A folded entry stands for its whole row and is named by the row's id; a single one uses its
    // "item" index to pick one notice out of the row.
    QStringList list;
    for (const NotificationsSection::Entry& entry : section.entries())
        list.append(
            entry.folded ? u"["_s + entry.row.id() + u"]"_s : entry.row.items.at(entry.item).id);
    return list;
}

// grab() lays out and paints a widget even when it is not shown, and that can post further events.
// Going round three times lets those be handled too, so that the rectangles and texts read
// afterwards are final.
void settle(QWidget& view)
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        view.grab();
    }
}

// visualRect() is in the viewport's coordinates, so the click must go to the viewport and not to
// the list. A null point selects the default spot, 20 right and 10 down from the row's corner;
// QPoint(0, 0) is itself null and cannot be asked for.
void clickEntry(NotificationsSection& section, int i, QPoint at = {})
{
    const QRect rect = section.list()->visualRect(section.list()->model()->index(i, 0));
    QTest::mouseClick(section.list()->viewport(), Qt::LeftButton, {},
        at.isNull() ? rect.topLeft() + QPoint(20, 10) : at);
    settle(section);
}

// Tags that make a notice an approval request. The id in the second one comes back in the detail
// line as "demande ap_42".
const QStringList approval { u"ev:zulk-approval.requested"_s, u"approval:ap_42"_s };

} // namespace

class NotificationsSectionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QtTest runs this before the first test function, so that local times are formatted in one
    // known zone whatever the machine's own.
    void initTestCase() { qputenv("TZ", "UTC"); }

    void emptyInbox()
    {
        AssistantRig rig;
        Assistant& assistant = rig.make();
        NotificationsSection section(assistant, rig.clock);
        section.resize(480, 400);
        settle(section);
        QCOMPARE(textOf(section, u"notificationsCaption"_s), u"NOTIFICATIONS"_s);
        // With nothing to mark as read, the button is hidden and the caption carries no count.
        QVERIFY(!section.findChild<QPushButton*>(u"allRead"_s)->isVisibleTo(&section));
        QVERIFY(section.chips().isEmpty());
        QCOMPARE(textOf(section, u"notificationsEmpty"_s), u"Rien ces 7 derniers jours"_s);
    }

    void chipsEdgeSearchAndEmptyTexts()
    {
        AssistantRig rig;
        Assistant& assistant = rig.make();
        // Orbeline at the 7-day edge, Vigilo a second older, Ruddo read.
        assistant.notices().setInbox(inboxOf({ item(u"s1"_s, u"Ruddo"_s, 10, Level::interrupt),
                                                 item(u"o1"_s, u"Orbeline"_s, Inbox::days),
                                                 item(u"v1"_s, u"Vigilo"_s, Inbox::days + 1) },
            { u"s1"_s }));
        NotificationsSection section(assistant, rig.clock);
        section.resize(480, 400);
        settle(section);
        // The count is 1 for "o1" alone: "s1" is read, and "v1" is one second past the window, so
        // it is neither counted nor given a chip although it is unread. A group with no unread
        // notice keeps its chip, without a number.
        const QStringList all { u"Tout 1*"_s, u"Ruddo"_s, u"Orbeline 1"_s, u"Non lus"_s };
        QCOMPARE(chipTexts(section), all);
        QCOMPARE(entries(section), (QStringList { u"s1"_s, u"o1"_s }));
        QCOMPARE(textOf(section, u"notificationsCaption"_s), u"NOTIFICATIONS · 1"_s);

        // A search of spaces filters nothing; one that matches nothing wins over the switch.
        section.searchField()->setText(u"   "_s);
        settle(section);
        QCOMPARE(entries(section).size(), 2);
        section.searchField()->setText(u"introuvable"_s);
        settle(section);
        QVERIFY(entries(section).isEmpty());
        QCOMPARE(textOf(section, u"notificationsEmpty"_s), u"Aucun résultat"_s);
        // The last chip is the unread switch.
        QTest::mouseClick(section.chips().last(), Qt::LeftButton);
        settle(section);
        QVERIFY(section.unreadOnly());
        QCOMPARE(textOf(section, u"notificationsEmpty"_s), u"Aucun résultat"_s);
        // "Non lus" is independent of the groups: switching it on leaves "Tout" checked, so two
        // chips carry the star.
        QCOMPARE(chipTexts(section),
            (QStringList { u"Tout 1*"_s, u"Ruddo"_s, u"Orbeline 1"_s, u"Non lus*"_s }));
        section.searchField()->clear();
        settle(section);
        // Clearing the search leaves the unread switch on, which is why the read "s1" stays out.
        QCOMPARE(entries(section), (QStringList { u"o1"_s }));
        assistant.notices().markAllRead(std::nullopt);
        settle(section);
        // With the switch on, an empty list says that nothing is waiting, and not that the last 7
        // days were empty: both notices are still in the inbox, now read.
        QCOMPARE(textOf(section, u"notificationsEmpty"_s), u"Rien en attente"_s);
    }

    void groupFilterCountsAndAllRead()
    {
        AssistantRig rig;
        Assistant& assistant = rig.make();
        QList<TavioNotification> items;
        // Interrupts, 1000 s apart, so that they stay four separate entries and the counts can be
        // compared with the number of rows.
        for (int i = 0; i < 4; ++i)
            items.append(item(u"srv%1"_s.arg(i), u"Serveurs"_s, 1000 * (i + 1), Level::interrupt));
        items.append(item(u"o1"_s, u"Orbeline"_s, 9000, Level::interrupt));
        // An older Serveurs one, past the window but unread: "Tout lu" in the group clears it too.
        items.append(item(u"srvOld"_s, u"Serveurs"_s, Inbox::days + 100));
        assistant.notices().setInbox(inboxOf(items));
        NotificationsSection section(assistant, rig.clock);
        section.resize(480, 400);
        settle(section);
        // "Tout 5" is the four recent Serveurs notices plus the Orbeline one; the old notice is
        // unread but outside the window, so no chip counts it.
        QCOMPARE(chipTexts(section),
            (QStringList { u"Tout 5*"_s, u"Orbeline 1"_s, u"Serveurs 4"_s, u"Non lus"_s }));
        QTest::mouseClick(section.chips().at(2), Qt::LeftButton);
        settle(section);
        // The chosen group is kept by the assistant's notices and not just by the section, and the
        // caption's count follows it.
        QVERIFY(assistant.notices().inboxFilter() == InboxGroup::servers);
        QCOMPARE(textOf(section, u"notificationsCaption"_s), u"NOTIFICATIONS · 4"_s);
        QCOMPARE(entries(section).size(), 4);
        QTest::mouseClick(section.findChild<QPushButton*>(u"allRead"_s), Qt::LeftButton);
        settle(section);
        // Only the other group's notice is left: the old one was cleared although no row showed
        // it.
        QCOMPARE(assistant.notices().inbox().unread, (QSet<QString> { u"o1"_s }));
        QCOMPARE(textOf(section, u"notificationsCaption"_s), u"NOTIFICATIONS"_s);
        // The emptied group stays selected and loses its number, while "Tout" goes on counting the
        // Orbeline notice.
        QCOMPARE(chipTexts(section),
            (QStringList { u"Tout 1"_s, u"Orbeline 1"_s, u"Serveurs*"_s, u"Non lus"_s }));
    }

    void burstFoldsAndUnfoldsOnOneClick()
    {
        AssistantRig rig;
        Assistant& assistant = rig.make();
        assistant.notices().setInbox(inboxOf({ item(u"a2"_s, u"Orbeline"_s, 10, Level::glance),
            item(u"a1"_s, u"Orbeline"_s, 100, Level::dot),
            item(u"i2"_s, u"Ruddo"_s, 200, Level::interrupt),
            item(u"i1"_s, u"Ruddo"_s, 210, Level::interrupt) }));
        NotificationsSection section(assistant, rig.clock);
        section.resize(480, 400);
        settle(section);
        // 90 s apart: one folded row; interrupts never fold.
        QCOMPARE(entries(section), (QStringList { u"[a2]"_s, u"i2"_s, u"i1"_s }));
        const NotificationsSection::Entry folded = section.entries().first();
        QVERIFY(folded.row.label());
        // The folded row's dot: the highest level's colour.
        const QRect rect = section.list()->visualRect(section.list()->model()->index(0, 0));
        const QImage shot = section.list()->viewport()->grab().toImage();
        // "a2" is a glance and "a1" a dot, so the glance's colour is expected. The sample point, 3
        // right and 10 down from the row's corner, has to fall inside the drawn dot and depends on
        // the row's layout.
        QCOMPARE(shot.pixelColor(rect.left() + 3, rect.top() + 10).rgb(),
            NotificationsSection::levelColor(Level::glance).rgb());
        clickEntry(section, 0);
        QCOMPARE(entries(section), (QStringList { u"a2"_s, u"a1"_s, u"i2"_s, u"i1"_s }));
        // Unfolded for good, even as the inbox changes.
        assistant.notices().markAllRead(std::nullopt);
        settle(section);
        // No brackets around the id: the row did not fold again when the unread marks changed.
        QCOMPARE(entries(section).first(), u"a2"_s);
        // Nothing was opened by the unfolding click.
        QVERIFY(rig.workspace.opened().isEmpty());
    }

    // A screen reader reads each row's title, detail, time and unread mark, and a folded
    // burst's hint.
    void rowsHaveAccessibleNames()
    {
        AssistantRig rig;
        Assistant& assistant = rig.make();
        assistant.notices().setInbox(inboxOf(
            { item(u"c3"_s, u"Orbeline"_s, 10), item(u"c2"_s, u"Orbeline"_s, 40),
                item(u"c1"_s, u"Orbeline"_s, 70), item(u"s1"_s, u"Ruddo"_s, 3600, Level::dot) },
            { u"s1"_s }));
        NotificationsSection section(assistant, rig.clock);
        section.resize(480, 400);
        section.show();
        settle(section);
        // The three Orbeline notices, 30 s apart, make one row, so the list has two rows for four
        // notices.
        QCOMPARE(entries(section), (QStringList { u"[c3]"_s, u"s1"_s }));
        // Saves a picture to look at when the variable is set; it plays no part in the result.
        if (qEnvironmentVariableIsSet("TAVIO_KEEP_GRABS"))
            section.grab().save(QDir::temp().filePath(u"notifications-folded.png"_s));
        // label() is dereferenced directly, which relies on the first entry being a folded row, as
        // compared just above.
        const QString label = *section.entries().first().row.label();

        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(section.list());
        QVERIFY(list);
        QCOMPARE(list->childCount(), 2);
        QAccessibleInterface* folded = list->child(0);
        QAccessibleInterface* single = list->child(1);
        QVERIFY(folded && single);
        // The time is read from the section's own line, so the names are checked without fixing
        // how a date is written.
        const QString time = section.line(0).date;
        QVERIFY(!time.isEmpty());
        // A folded row reads its label, then the source with the newest title, the time and the
        // unread mark. A single row reads its title, then the source with the body and the time;
        // "s1" is read, so it has no mark.
        QCOMPARE(folded->text(QAccessible::Name),
            label + u", Orbeline · Titre c3, "_s + time + u", non lu"_s);
        QCOMPARE(folded->text(QAccessible::Description), u"Déplier les 3 messages"_s);
        QCOMPARE(
            single->text(QAccessible::Name), u"Titre s1, Ruddo · Corps, "_s + section.line(1).date);
        QVERIFY(single->text(QAccessible::Description).isEmpty());
        // The shown title is the model's display text too.
        QCOMPARE(section.list()->model()->index(1, 0).data().toString(), u"Titre s1"_s);
    }

    void answersOnlyWhileUnread()
    {
        AssistantRig rig;
        Assistant& assistant = rig.make();
        assistant.notices().setInbox(
            inboxOf({ item(u"zulk:1"_s, u"Ruddo"_s, 60, Level::glance, approval) }));
        NotificationsSection section(assistant, rig.clock);
        section.resize(480, 400);
        settle(section);
        // One unread approval has two answer buttons. Once it is read they must be gone, so that a
        // request already dealt with cannot be answered from its row.
        QCOMPARE(section.answerRects(0).size(), 2);
        assistant.notices().markAllRead(std::nullopt);
        settle(section);
        QVERIFY(section.answerRects(0).isEmpty());
    }

    void itemDetails()
    {
        AssistantRig rig;
        // Written before make() builds the assistant, so that the file is there when its source
        // configuration is needed.
        rig.env.writeFile(rig.env.support() + u"/Tavio/sources.json"_s,
            "{\"ntfy\": {\"server\": \"https://push.vun.fr\", \"topics\": [\"tavio\"]}}");
        Assistant& assistant = rig.make();
        // Without a body, sender or request, the detail is the source alone, with no separator
        // left hanging.
        TavioNotification bare = item(u"a"_s, u"Forge"_s, 10);
        bare.body.clear();
        QCOMPARE(
            NotificationsSection::itemDetail(bare, assistant.notices().sourceConfig()), u"Forge"_s);
        // Parts are joined in a fixed order: source, server host, request, sender, body. The host
        // is expected without its scheme, and the request's id comes from the approval tag.
        TavioNotification asked = item(u"ntfy:3"_s, u"Forge"_s, 10, Level::glance, approval);
        asked.sender = u"Lisa"_s;
        QCOMPARE(NotificationsSection::itemDetail(asked, assistant.notices().sourceConfig()),
            u"Forge · push.vun.fr · demande ap_42 · Lisa · Corps"_s);
    }

    void windowIsOneAndFreshAfterClose()
    {
        AssistantRig rig;
        Assistant& assistant = rig.make();
        assistant.notices().setInbox(inboxOf({ item(u"o1"_s, u"Orbeline"_s, 60) }));
        InboxWindowController controller;
        controller.show(assistant, rig.clock);
        QWidget* first = controller.window();
        QVERIFY(first);
        QCOMPARE(first->windowTitle(), u"Notifications"_s);
        QCOMPARE(first->size(), QSize(520, 560));
        controller.show(assistant, rig.clock);
        // A second show() while the window is open must reuse it and not open another.
        QCOMPARE(controller.window(), first);
        auto* section = first->findChild<NotificationsSection*>();
        // The typed text is a marker: if the closed window were kept and shown again, it would
        // still be in the field at the end.
        section->searchField()->setText(u"rien"_s);

        // A QPointer turns null when its widget is deleted. Comparing plain addresses would prove
        // nothing, since a new window may be given the old one's address.
        QPointer<QWidget> closed = first;
        first->close();
        // The deletion is deferred, and an ordinary round of event processing here would not carry
        // it out, so these events are sent explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!closed);
        QVERIFY(!controller.window());
        controller.show(assistant, rig.clock);
        QWidget* again = controller.window();
        QVERIFY(again);
        QVERIFY(again->findChild<NotificationsSection*>()->searchField()->text().isEmpty());
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // Measured against the available area, which leaves out panels, and from the centre of the
        // frame rather than that of the contents.
        const QPoint offset = again->frameGeometry().center() - screen.center();
        // Within the frame the window manager adds around it.
        QVERIFY2(qAbs(offset.x()) <= 4 && qAbs(offset.y()) <= 4,
            qPrintable(u"%1,%2"_s.arg(offset.x()).arg(offset.y())));
        again->close();
        // Deletes the second window here, while the assistant and the clock it was given still
        // exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TAVIO_TEST(NotificationsSectionTest)
#include "NotificationsSectionTest.moc"
