// The pinned links: the list and its matching, opening with the clipboard's text, and the row's
// capsules with their unpin menu over "pinned-links.json".
#include "PinsRig.h"

#include "Tavio/Notch/PinnedLinksRow.h"
#include "support/TestMain.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

// Each test writes its pins file through a PinsRig, then builds Pins over the standard store. The
// rig must come first, since it sets up the temporary home that the store's path is resolved in.
class PinsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsTheStoreAndMatchesByAddress()
    {
        const QuickLink docs { u"Docs"_s, u"https://docs.example/Guide"_s, std::nullopt };
        PinsRig rig({ docs });
        Pins pins(PinnedLinks::standard());
        QCOMPARE(pins.links(), QList<QuickLink> { docs });
        // Only the address identifies a pin: another name and application still match, while the
        // same name with "guide" for "Guide" does not, so case counts.
        QVERIFY(pins.contains({ u"Autre nom"_s, docs.url, u"firefox"_s }));
        QVERIFY(!pins.contains({ docs.name, u"https://docs.example/guide"_s, std::nullopt }));
    }

    void opensWithTheClipboard_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("clipboard"); // null: no text
        QTest::addColumn<QString>("opened"); // empty: nothing, after a beep
        // The clipboard's text is escaped in full: é becomes %C3%A9, the space %20 and & %26, so
        // it cannot start a new query parameter.
        QTest::newRow("clipboard encoded")
            << u"https://s.example/?q={clipboard}"_s << u"café & co"_s
            << u"https://s.example/?q=caf%C3%A9%20%26%20co"_s;
        QTest::newRow("no clipboard text")
            << u"https://s.example/?q={clipboard}"_s << QString() << u"https://s.example/?q="_s;
        // The placeholder is removed whole, leaving both slashes around it, and the clipboard's
        // "z" goes nowhere.
        QTest::newRow("arguments become empty") << u"https://s.example/{argument name=\"x\"}/a"_s
                                                << u"z"_s << u"https://s.example//a"_s;
        QTest::newRow("not an address") << u"pas une adresse"_s << u"z"_s << QString();
        QTest::newRow("a local file") << u"file:///etc/passwd"_s << QString() << QString();
    }
    void opensWithTheClipboard()
    {
        QFETCH(QString, url);
        QFETCH(QString, clipboard);
        QFETCH(QString, opened);
        PinsRig rig;
        // Null means the pasteboard is left as the rig made it, which an empty text would not
        // express.
        if (!clipboard.isNull())
            rig.pasteboard.preset(clipboard);
        Pins pins(PinnedLinks::standard());
        pins.open({ u"Lien"_s, url, std::nullopt }, rig.services(rig.base.workspace));
        const QList<FakeWorkspace::Opened> done = rig.base.workspace.opened();
        if (opened.isEmpty()) {
            QVERIFY(done.isEmpty());
            QCOMPARE(rig.beeps, 1);
            // A refused link is not counted as a use.
            QCOMPARE(rig.counted(), 0);
            return;
        }
        QCOMPARE(done.size(), 1);
        // Compared fully encoded, because a decoded form would hide whether the escapes are right.
        QCOMPARE(done.first().url.toString(QUrl::FullyEncoded), opened);
        QVERIFY(!done.first().desktopEntry);
        QCOMPARE(rig.beeps, 0);
        QCOMPARE(rig.counted(), 1);
    }

    void refusedByTheDefaultHandlerBeeps()
    {
        PinsRig rig;
        // The address is valid here; it is the workspace that fails, and the user must still hear
        // it.
        rig.base.workspace.refuseDefaultHandler();
        Pins(PinnedLinks::standard())
            .open({ u"Lien"_s, u"https://x.example"_s, std::nullopt },
                rig.services(rig.base.workspace));
        QCOMPARE(rig.beeps, 1);
    }

    void rowShowsAndUnpins()
    {
        const QuickLink docs { u"Docs"_s, u"https://docs.example/{clipboard}"_s, std::nullopt };
        const QuickLink mail { u"Mail"_s, u"https://mail.example"_s, std::nullopt };
        PinsRig rig({ docs, mail });
        Pins pins(PinnedLinks::standard());
        QWidget holder;
        // The holder owns the row, and Pins is declared before the holder so that it outlives
        // both.
        auto* row = new PinnedLinksRow(pins, rig.services(rig.base.workspace), &holder);
        holder.resize(360, 60);
        holder.show();
        holder.grab();
        QVERIFY(row->isVisibleTo(&holder));
        QList<QPushButton*> pills = row->findChildren<QPushButton*>(u"pinnedLink"_s);
        QCOMPARE(pills.size(), 2);
        QCOMPARE(pills.at(0)->text(), u"Docs"_s);
        QCOMPARE(pills.at(0)->toolTip(), docs.url);
        QVERIFY(!pills.at(0)->icon().isNull());
        QTest::mouseClick(pills.at(1), Qt::LeftButton);
        QCOMPARE(rig.base.workspace.opened().size(), 1);
        QCOMPARE(rig.base.workspace.opened().first().url, QUrl(mail.url));

        QContextMenuEvent request(
            QContextMenuEvent::Mouse, QPoint(4, 4), pills.at(0)->mapToGlobal(QPoint(4, 4)));
        // sendEvent returns once the handler has run, so the menu must already exist and must not
        // block while open.
        QCoreApplication::sendEvent(pills.at(0), &request);
        QMenu* menu = row->findChild<QMenu*>(u"pinnedLinkMenu"_s);
        QVERIFY(menu);
        QCOMPARE(menu->actions().size(), 1);
        QCOMPARE(menu->actions().first()->text(), u"Retirer de l’encoche"_s);
        menu->actions().first()->trigger();
        menu->close();
        // The unpin has to reach both the file and the list in memory.
        QCOMPARE(PinnedLinks::standard().load(), QList<QuickLink> { mail });
        QCOMPARE(pins.links(), QList<QuickLink> { mail });
        // The removed capsule may only be deleted once the event loop runs, so this waits instead
        // of checking at once.
        QTRY_COMPARE(row->findChildren<QPushButton*>(u"pinnedLink"_s).size(), 1);
        QCOMPARE(rig.beeps, 0);

        // A file that no longer decodes is never written over: the unpin beeps.
        QVERIFY(rig.base.env.writeFile(PinnedLinks::standard().url, "{ abîmé"));
        QVERIFY(!pins.unpin(mail, [&] { ++rig.beeps; }));
        QCOMPARE(rig.beeps, 1);
        // The failed unpin leaves the list in memory as it was, in step with the last good state.
        QCOMPARE(pins.links(), QList<QuickLink> { mail });
        QCOMPARE(rig.base.env.readFile(PinnedLinks::standard().url), QByteArray("{ abîmé"));

        // With no pin left, the row takes no space.
        pins.setLinks({});
        QVERIFY(!row->isVisibleTo(&holder));
    }
};

TAVIO_TEST(PinsTest)
#include "PinsTest.moc"
