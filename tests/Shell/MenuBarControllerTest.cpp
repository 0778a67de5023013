// The tray item: the menu built from the rows, the face drawn with the unread count, and the
// item following the inbox.
#include "MenuRig.h"

#include "Tavio/Shell/MenuBarController.h"
#include "support/TestMain.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>

using namespace Qt::StringLiterals;

namespace {

// The menu's entries as "text", "[x] text" when checked, "(text)" when disabled, "text >" for
// a submenu, "—" for a separator.
QStringList entries(const QMenu& menu)
{
    QStringList list;
    for (const QAction* action : menu.actions()) {
        if (action->isSeparator()) {
            list.append(u"—"_s);
            continue;
        }
        // The marks are added from the inside out: a checked and disabled "A" reads "([x] A)", and
        // the submenu arrow goes outside the parentheses.
        QString text = action->text();
        if (action->isChecked())
            text = u"[x] "_s + text;
        if (!action->isEnabled())
            text = u'(' + text + u')';
        if (action->menu())
            text += u" >"_s;
        list.append(text);
    }
    return list;
}

// The text must match in full, with any count and any shortcut after the tab. Submenus aren't
// searched, and nullptr means no such entry.
QAction* actionOf(const QMenu& menu, const QString& text)
{
    for (QAction* action : menu.actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

// Pixels that are not transparent in a rectangle.
int inked(const QImage& image, const QRect& area)
{
    // QRect's bottom and right are the last pixels inside it, hence the <=. QRect(17, 17, 5, 5)
    // covers 17 to 21, the last rows and columns of a 22-pixel icon.
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                ++count;
    return count;
}

} // namespace

class MenuBarControllerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fillsTheMenuFromTheRows()
    {
        QList<MenuRow> rows {
            MenuRow { .title = u"Entête"_s, .enabled = false },
            MenuRow::line(),
            MenuRow { .title = u"Tom & Jerry\tici"_s, .shortcut = u"Alt+Espace"_s },
            MenuRow { .title = u"Arrêter"_s, .checked = true },
            MenuRow { .title = u"Sous-menu"_s,
                .children = { MenuRow { .title = u"Un"_s, .toolTip = u"<b>Le</b>\npremier"_s },
                    MenuRow::line(), MenuRow { .title = u"Deux"_s, .enabled = false } } },
            MenuRow { .title = u"Quitter"_s,
                .shortcut = u"Ctrl+Q"_s,
                .keys = QKeySequence(Qt::CTRL | Qt::Key_Q) },
        };
        // The two actions add 1 and 10, so the final 11 shows that each ran exactly once; two runs
        // of the first would give 2.
        int chosen = 0;
        rows[2].action = [&] { ++chosen; };
        rows[4].children[0].action = [&] { chosen += 10; };

        QMenu menu;
        MenuBarController::fill(menu, rows);
        // Qt reads "&" in a menu text as a mnemonic mark and a tab as the start of the shortcut
        // column. The title's "&" must therefore be doubled and its tab become a space, leaving
        // one tab before the shortcut.
        QCOMPARE(entries(menu),
            QStringList({ u"(Entête)"_s, u"—"_s, u"Tom && Jerry ici\tAlt+Espace"_s,
                u"[x] Arrêter"_s, u"Sous-menu >"_s, u"Quitter\tCtrl+Q"_s }));
        QCOMPARE(menu.actions()[5]->shortcut(), QKeySequence(u"Ctrl+Q"_s));
        QMenu* submenu = menu.actions()[4]->menu();
        QCOMPARE(entries(*submenu), QStringList({ u"Un"_s, u"—"_s, u"(Deux)"_s }));
        // Copied text is no markup.
        QTextDocument shown;
        // Rendering the tooltip as HTML and reading it back as plain text must give the original,
        // with its tags visible and its line break kept.
        shown.setHtml(submenu->actions()[0]->toolTip());
        QCOMPARE(shown.toPlainText(), u"<b>Le</b>\npremier"_s);

        menu.actions()[2]->trigger();
        submenu->actions()[0]->trigger();
        menu.actions()[3]->trigger(); // no action: nothing happens
        QCOMPARE(chosen, 11);

        // Filled again, the menu keeps no earlier entry nor submenu.
        MenuBarController::fill(menu, rows);
        MenuBarController::fill(menu, rows);
        QCOMPARE(menu.actions().size(), 6);
        // Submenus are objects of their own besides the entries, so they are counted apart: after
        // three fills with one submenu row, just one may remain.
        QCOMPARE(menu.findChildren<QMenu*>(Qt::FindDirectChildrenOnly).size(), 1);
    }

    void drawsTheFace()
    {
        const QImage face = MenuBarController::faceImage(0, 22);
        QCOMPARE(face.size(), QSize(22, 22));
        // Both eyes in the upper half, the mouth below them, nothing in the corners.
        const qreal scale = 22 * 0.9 / 18;
        // Centres a drawing of 18 by 14 units in the 22-pixel image. The scale is 1.1 and the
        // origin (1.1, 3.3), so the eye at (5.3, 4.4) falls on (6.93, 8.14), which is pixel (6,
        // 8).
        const QPointF origin((22 - 18 * scale) / 2, (22 - 14 * scale) / 2);
        const auto at = [&](qreal x, qreal y) {
            const QPointF point = origin + QPointF(x, y) * scale;
            return face.pixelColor(int(point.x()), int(point.y()));
        };
        QVERIFY(at(5.3, 4.4).alpha() == 255 && at(5.3, 4.4).lightness() > 200);
        QVERIFY(at(12.7, 4.4).alpha() == 255);
        QVERIFY(at(9, 12).alpha() > 128);
        QCOMPARE(at(9, 4.4).alpha(), 0);
        QCOMPARE(inked(face, QRect(17, 17, 5, 5)), 0);
        // With a ratio of 2, the 22-point face has twice the pixels each way.
        QCOMPARE(MenuBarController::faceImage(0, 22, 2).size(), QSize(44, 44));
    }

    // Light inside a dark outline: the face stands out on a dark tray and on a light one.
    void faceReadsOnDarkAndLightTrays()
    {
        // Without and with a count, since the badge changes what is drawn.
        for (const int unread : { 0, 7 }) {
            const QImage face = MenuBarController::faceImage(unread, 22);
            for (const QColor tray : { QColor(Qt::white), QColor(0xEE, 0xEE, 0xEE),
                     QColor(Qt::black), QColor(0x30, 0x30, 0x30) }) {
                QImage shown(face.size(), QImage::Format_ARGB32);
                shown.fill(tray);
                // The painter is a temporary that ends with this statement, so the drawing is
                // complete before the pixels are read.
                QPainter(&shown).drawImage(0, 0, face);
                int standing = 0;
                for (int y = 0; y < shown.height(); ++y)
                    for (int x = 0; x < shown.width(); ++x)
                        standing
                            += qAbs(shown.pixelColor(x, y).lightness() - tray.lightness()) > 100;
                // Counts the pixels that differ from the tray by more than 100 in lightness. On
                // the 0x30 grey, lightness 48, they must be above 148; on the 0xEE grey, 238,
                // below 138. Only a face with both light and dark parts passes on all four trays.
                QVERIFY2(standing > 30, qPrintable(tray.name()));
                // Keeps the pictures, enlarged six times, for looking at. They have no part in the
                // result.
                if (qEnvironmentVariableIsSet("TAVIO_KEEP_GRABS"))
                    shown.scaled(132, 132).save(QDir::temp().filePath(
                        u"tray-%1-%2.png"_s.arg(unread).arg(tray.name().mid(1))));
            }
        }
    }

    void drawsTheCountByTheFace()
    {
        const QImage none = MenuBarController::faceImage(0, 22);
        const QImage twelve = MenuBarController::faceImage(12, 22);
        const QImage seven = MenuBarController::faceImage(7, 22);
        QVERIFY(twelve != none);
        QVERIFY(twelve != seven);
        // The badge under the face; the face above it, smaller.
        QVERIFY(inked(twelve, QRect(6, 14, 10, 7)) > 50);
        QVERIFY(inked(twelve, QRect(0, 0, 22, 10)) > 20);
        // Compares the top ten rows with the whole of the plain face: fewer inked pixels mean that
        // the face shrank to make room.
        QVERIFY(inked(twelve, QRect(0, 0, 22, 10)) < inked(none, QRect(0, 0, 22, 22)));
        // A long count still fits the icon.
        const QImage many = MenuBarController::faceImage(12345, 22);
        QCOMPARE(many.size(), QSize(22, 22));
        // The longer number has to cover more of the bottom eight rows than "12" does, still
        // within the same icon size.
        QVERIFY(inked(many, QRect(0, 14, 22, 8)) > inked(twelve, QRect(0, 14, 22, 8)));
        QCOMPARE(MenuBarController::faceIcon(3).availableSizes().size(),
            qsizetype(std::size(MenuBarController::iconSizes)));
    }

    void withoutTrayShowsNothing()
    {
        MenuRig menu;
        bool tray = false;
        int asked = 0;
        // Both variables are captured by reference, so the test can bring the tray up later and
        // count how often the controller asks.
        MenuBarController controller(menu.services(), nullptr, [&] {
            ++asked;
            return tray;
        });
        QVERIFY(!controller.trayIcon());
        QVERIFY(!controller.menu());
        // With no tray there is no menu to build, and the call must simply do nothing.
        controller.rebuild();
        menu.assistant.receive(note(u"n"_s, Level::dot));
        QCOMPARE(menu.assistant.notices().inbox().unreadCount(menu.rig.clock), 1);
        // The inbox does hold one unread notice. The -1 says that no count is shown at all, which
        // is different from a shown 0.
        QCOMPARE(controller.shownCount(), -1);

        // A tray that comes up later gets the item, with the count of that moment.
        tray = true;
        // Nothing tells the controller that the tray came up; it finds out at its next retry.
        // Three periods leave room for a slow machine.
        QTRY_VERIFY_WITH_TIMEOUT(controller.trayIcon(), 3 * MenuBarController::trayRetryMs);
        QCOMPARE(controller.trayIcon()->contextMenu(), controller.menu());
        QCOMPARE(controller.shownCount(), 1);
        const int asks = asked;
        QTest::qWait(MenuBarController::trayRetryMs + 200);
        // More than a full retry period has passed without a further question, so the retries stop
        // once the item exists.
        QCOMPARE(asked, asks);
    }

    void trayFollowsTheInbox()
    {
        MenuRig menu;
        MenuBarController controller(menu.services(), nullptr, [] { return true; });
        // The spy starts after construction, so the first drawing isn't in its count and the
        // twelve notices below give exactly twelve signals.
        QSignalSpy redrawn(&controller, &MenuBarController::iconChanged);
        QVERIFY(controller.trayIcon());
        QCOMPARE(controller.trayIcon()->toolTip(), u"Tavio"_s);
        QCOMPARE(controller.trayIcon()->contextMenu(), controller.menu());
        QCOMPARE(controller.shownCount(), 0);
        // The cache key changes when the icon is replaced, which shows a redraw without comparing
        // pixels.
        const qint64 bare = controller.trayIcon()->icon().cacheKey();

        for (int i = 0; i < 12; ++i)
            menu.assistant.receive(note(u"n%1"_s.arg(i), Level::dot));
        QCOMPARE(controller.shownCount(), 12);
        QCOMPARE(redrawn.size(), 12);
        QVERIFY(controller.trayIcon()->icon().cacheKey() != bare);

        // An inbox change that leaves the count draws nothing.
        Inbox same = menu.assistant.notices().inbox();
        same.items.append(note(u"lu"_s, Level::dot));
        menu.assistant.notices().setInbox(same);
        QCOMPARE(redrawn.size(), 12);

        // The menu is built when it opens, from the state of that moment.
        QVERIFY(controller.menu()->actions().isEmpty());
        // Emitted by hand, this stands in for opening the menu, so no window has to appear.
        Q_EMIT controller.menu()->aboutToShow();
        QStringList opened = entries(*controller.menu());
        QCOMPARE(opened.size(), 18);
        QCOMPARE(opened[3], u"Tout marquer comme lu (12)"_s);
        QCOMPARE(opened[5], u"Rappels >"_s);
        QCOMPARE(opened[7], u"Presse-papiers >"_s);
        QCOMPARE(opened[9], u"(Orbeline non connecté)"_s);
        QCOMPARE(opened[17], u"Quitter Tavio\tCtrl+Q"_s);

        actionOf(*controller.menu(), u"Tout marquer comme lu (12)"_s)->trigger();
        QCOMPARE(controller.shownCount(), 0);
        // The signal carries the new count as its first argument.
        QCOMPARE(redrawn.last().first().toInt(), 0);
        // Back at zero, the icon must match the face without a badge pixel for pixel.
        QCOMPARE(controller.trayIcon()->icon().pixmap(22).toImage(),
            MenuBarController::faceImage(0, 22));

        // The clock is set before the hold starts, because the end time is worked out from it:
        // 14:00 plus 60 minutes gives the 15:00 expected below.
        menu.rig.clock.set(QDateTime(QDate(2025, 6, 2), QTime(14, 0), QTimeZone::utc()));
        menu.assistant.availability().startMeetingHold(60);
        Q_EMIT controller.menu()->aboutToShow();
        opened = entries(*controller.menu());
        // The menu still has 18 entries: with nothing unread, the fourth one changes to a disabled
        // text and doesn't disappear, so the places of the others hold.
        QCOMPARE(opened.size(), 18);
        QCOMPARE(opened[3], u"(Aucune notification en attente)"_s);
        QCOMPARE(opened[6], u"[x] Arrêter « Réunion ou démo » jusqu’à 15:00"_s);
    }
};

TAVIO_TEST(MenuBarControllerTest)
#include "MenuBarControllerTest.moc"
