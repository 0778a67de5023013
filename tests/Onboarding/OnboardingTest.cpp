#include "OnboardingRig.h"

#include "Base/InternalNotifications.h"
#include "Hub/PairingRig.h"
#include "Tavio/Notch/AvatarView.h"
#include "Tavio/Notch/ExpandedView.h"
#include "Tavio/Onboarding/ChecklistRow.h"
#include "Tavio/Onboarding/Onboarding.h"
#include "Tavio/Onboarding/OnboardingView.h"
#include "Tavio/Onboarding/OnboardingWindow.h"
#include "Tavio/Support/Pill.h"

#include "support/MemorySecretStore.h"
#include "support/TestMain.h"
#include "support/WidgetLookup.h"

#include <QAccessible>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

using Shown = OnboardingModel::Pairing;

Q_DECLARE_METATYPE(OnboardingModel::Pairing)
Q_DECLARE_METATYPE(Mood)

namespace {

QString textOf(QWidget* root, const QString& name)
{
    QLabel* label = child<QLabel>(root, name);
    return label ? label->text() : QString();
}

QString accessibleValue(QWidget* widget)
{
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(widget);
    return element ? element->text(QAccessible::Value) : QString();
}

void pair(InternalNotifications& notifications, const QString& user)
{
    Q_EMIT notifications.tavioPaired(user);
}

void fail(InternalNotifications& notifications, const QString& error)
{
    Q_EMIT notifications.tavioPairingFailed(error);
}

// The state's "state" query item of an opened pairing page.
QString stateOf(const QUrl& page)
{
    return QUrlQuery(page).queryItemValue(u"state"_s);
}

} // namespace

// The first-run window offscreen: what each pairing state shows, the actions of its buttons and
// keys, and how its showings start.
class OnboardingTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void firstName_data()
    {
        QTest::addColumn<QString>("full");
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("expected");
        QTest::newRow("two words") << u"Camille Martin"_s << u"cmartin"_s << u"Camille"_s;
        QTest::newRow("spaces around") << u"  Léa   Roux "_s << u"lroux"_s << u"Léa"_s;
        QTest::newRow("empty") << QString() << u"cmartin"_s << u"Cmartin"_s;
        QTest::newRow("only spaces") << u"   "_s << u"jean-luc"_s << u"Jean-Luc"_s;
        QTest::newRow("login upper case") << QString() << u"ANNE marie"_s << u"Anne Marie"_s;
        QTest::newRow("a tab is no separator")
            << u"Jean\tPaul Roux"_s << u"jp"_s << u"Jean\tPaul"_s;
    }
    void firstName()
    {
        QFETCH(QString, full);
        QFETCH(QString, login);
        QFETCH(QString, expected);
        QCOMPARE(Onboarding::firstName(full, login), expected);
    }

    // The account's own name: never empty, and one word of its full name or its login.
    void accountFirstNameIsOneWord()
    {
        const QString name = Onboarding::accountFirstName();
        QVERIFY(!name.isEmpty());
        QVERIFY(!name.contains(u' ') && !name.contains(u','));
    }

    // The hub's answers, heard in any state: the state, the texts, the face and the alert.
    void pairingResults_data()
    {
        QTest::addColumn<bool>("paired");
        QTest::addColumn<QString>("payload");
        QTest::addColumn<Shown>("state");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("hubRow");
        QTest::addColumn<Mood>("mood");
        QTest::addColumn<QString>("main");
        QTest::addColumn<QString>("announcement");
        const QString connected = u"Encore trois petites choses"_s;
        const QString connect = u"Connecte-toi à Orbeline"_s;
        QTest::newRow("paired") << true << u"Nilo"_s << Shown::paired(u"Nilo"_s) << connected
                                << QString() << u"Orbeline est connecté (Nilo)"_s << Mood::happy
                                << u"C'est parti"_s << u"Connecté en tant que Nilo"_s;
        QTest::newRow("paired without a name")
            << true << QString() << Shown::paired(u"toi"_s) << connected << QString()
            << u"Orbeline est connecté"_s << Mood::happy << u"C'est parti"_s
            << u"Connecté en tant que toi"_s;
        QTest::newRow("paired as toi") << true << u"toi"_s << Shown::paired(u"toi"_s) << connected
                                       << QString() << u"Orbeline est connecté"_s << Mood::happy
                                       << u"C'est parti"_s << u"Connecté en tant que toi"_s;
        const QString expired
            = u"Ce code a expiré ou a déjà servi. Reclique sur « Connecter Tavio » dans Orbeline."_s;
        QTest::newRow("failed") << false << expired << Shown::failed(expired) << connect
                                << u"La connexion n'a pas abouti. "_s + expired << QString()
                                << Mood::alert << u"Réessayer"_s
                                << u"La connexion n'a pas abouti. "_s + expired;
        QTest::newRow("failed without a message")
            << false << QString() << Shown::failed(u"Orbeline n'a pas répondu."_s) << connect
            << u"La connexion n'a pas abouti. Orbeline n'a pas répondu."_s << QString()
            << Mood::alert << u"Réessayer"_s
            << u"La connexion n'a pas abouti. Orbeline n'a pas répondu."_s;
    }
    void pairingResults()
    {
        QFETCH(bool, paired);
        QFETCH(QString, payload);
        QFETCH(Shown, state);
        QFETCH(QString, title);
        QFETCH(QString, status);
        QFETCH(QString, hubRow);
        QFETCH(Mood, mood);
        QFETCH(QString, main);
        QFETCH(QString, announcement);
        OnboardingRig rig;
        OnboardingController controller(rig.services());
        controller.show();
        OnboardingView* view = controller.view();
        QVERIFY(view);
        // From waiting, as after "Se connecter avec Orbeline".
        view->runMain();
        QVERIFY(controller.model().pairing() == Shown::waiting());

        if (paired)
            pair(rig.base.notifications, payload);
        else
            fail(rig.base.notifications, payload);
        QVERIFY(controller.model().pairing() == state);
        QCOMPARE(textOf(view, u"title"_s), title);
        QCOMPARE(textOf(view, u"statusText"_s), status);
        QCOMPARE(shows(view, u"spinner"_s), false);
        QCOMPARE(shows(view, u"intro"_s), !paired);
        QCOMPARE(shows(view, u"checklist"_s), paired);
        if (paired) {
            QCOMPARE(child<ChecklistRow>(view, u"row.hub"_s)->text(), hubRow);
            QCOMPARE(view->connectedUser().has_value(), payload == u"Nilo"_s);
        }
        QVERIFY(view->face()->mood() == mood);
        QCOMPARE(view->mainButton()->text(), main);
        // The status line reads the announcement (its alert is heard on X11, where the screen
        // reader's bridge runs).
        QCOMPARE(child<QWidget>(view, u"status"_s)->accessibleName(), announcement);
        QVERIFY(pictured(*view, rig.base.env.root(), QString::fromLatin1(QTest::currentDataTag())));
    }

    // A result heard while the window is hidden is the state of the next showing, unless it
    // failed: the failure does not survive a closed window.
    void resultsWhileHidden()
    {
        OnboardingRig rig;
        OnboardingController controller(rig.services());
        pair(rig.base.notifications, u"Nilo"_s);
        controller.show();
        QVERIFY(controller.model().pairing() == Shown::paired(u"Nilo"_s));
        QCOMPARE(controller.view()->connectedUser(), std::optional(u"Nilo"_s));
    }

    // The main button opens the hub's page with a new one-time state each time, and the link
    // that comes back with the last one pairs without a question.
    void connectOpensThePageAndExpectsTheLink()
    {
        MemorySecretStore secrets;
        PairingRig pairing(secrets);
        FakeWorkspace workspace;
        FakeFocusStatus focus;
        CountingSettings settings;
        OnboardingController controller(OnboardingServices {
            .focus = focus,
            .workspace = workspace,
            .defaults = pairing.defaults,
            .clock = pairing.clock,
            .notifications = pairing.notifications,
            .pairingWindow = pairing.window,
            .hubConnected = [] { return false; },
            .settings = &settings,
            .assistant = {},
            .usage = {},
            .display = nullptr,
            .name = u"Camille"_s,
        });
        controller.show();
        OnboardingView* view = controller.view();
        QCOMPARE(textOf(view, u"intro"_s),
            u"Salut Camille ! Je vis dans l'encoche. Ton navigateur s'ouvre, tu cliques « "
            u"Connecter Tavio », et Orbeline me dit le reste : tes notifications, tes liens."_s);
        QCOMPARE(view->mainButton()->text(), u"Se connecter avec Orbeline"_s);
        QVERIFY(view->face()->mood() == Mood::happy);
        QVERIFY(pictured(*view, pairing.env.root(), u"idle"_s));

        QTest::mouseClick(view->mainButton(), Qt::LeftButton);
        QVERIFY(controller.model().pairing() == Shown::waiting());
        QCOMPARE(textOf(view, u"statusText"_s), u"En attente de la connexion…"_s);
        QVERIFY(shows(view, u"spinner"_s));
        QVERIFY(view->face()->mood() == Mood::think);
        QCOMPARE(view->mainButton()->text(), u"Rouvrir la page Orbeline"_s);
        QVERIFY(pictured(*view, pairing.env.root(), u"waiting"_s));

        QTest::mouseClick(view->mainButton(), Qt::LeftButton);
        QCOMPARE(workspace.opened().size(), qsizetype(2));
        const QUrl first = workspace.opened().at(0).url;
        const QUrl second = workspace.opened().at(1).url;
        QVERIFY(!stateOf(first).isEmpty());
        QVERIFY(stateOf(first) != stateOf(second));
        QCOMPARE(second, Onboarding::hubPairingPage(stateOf(second)));
        QVERIFY(!workspace.opened().at(1).desktopEntry);

        // The user would have been asked had the state not been expected: nobody answers.
        pairing.accept = false;
        pairing.answerWith(PairingRig::reply());
        pairing.pair(PairingRig::link(stateOf(second)));
        QVERIFY(pairing.questions.isEmpty());
        QCOMPARE(pairing.paired.count(), 1);
        QVERIFY(controller.model().pairing() == Shown::paired(u"Nilo"_s));
    }

    // No browser opened the page: no wait, the window says so and shows the address to copy;
    // a browser that opens it next time takes the address away.
    void browserThatDoesNotOpen()
    {
        OnboardingRig rig;
        rig.base.workspace.refuseDefaultHandler();
        OnboardingController controller(rig.services());
        controller.show();
        OnboardingView* view = controller.view();
        view->runMain();
        QCOMPARE(rig.base.workspace.opened().size(), qsizetype(1));
        const QString page = rig.base.workspace.opened().first().url.toString(QUrl::FullyEncoded);
        QVERIFY(controller.model().pairing() == Shown::unopened(page));
        QCOMPARE(textOf(view, u"statusText"_s),
            u"La connexion n'a pas abouti. Le navigateur ne s'est pas ouvert : copie cette "
            u"adresse dans ton navigateur."_s);
        QVERIFY(!shows(view, u"spinner"_s));
        QVERIFY(view->face()->mood() == Mood::alert);
        QCOMPARE(view->mainButton()->text(), u"Réessayer"_s);
        auto* address = child<QLineEdit>(view, u"address"_s);
        QVERIFY(shows(view, u"address"_s));
        QVERIFY(address->isReadOnly());
        QCOMPARE(address->text(), page);
        QVERIFY(QUrl(page).host() == Onboarding::hubAddress().host());
        QVERIFY(pictured(*view, rig.base.env.root(), u"unopened"_s));

        rig.base.workspace.refuseDefaultHandler(false);
        view->runMain();
        QVERIFY(controller.model().pairing() == Shown::waiting());
        QVERIFY(!shows(view, u"address"_s));

        // A browser that fails once started ends the wait too; an older page's failure not.
        Q_EMIT rig.base.workspace.openFailed(QUrl(page));
        QVERIFY(controller.model().pairing() == Shown::waiting());
        const QUrl last = rig.base.workspace.opened().last().url;
        Q_EMIT rig.base.workspace.openFailed(last);
        QVERIFY(controller.model().pairing() == Shown::unopened(last.toString(QUrl::FullyEncoded)));
        QCOMPARE(child<QLineEdit>(view, u"address"_s)->text(), last.toString(QUrl::FullyEncoded));
    }

    // A hidden window starts afresh; a visible one keeps its state and content.
    void showingHiddenAndVisible()
    {
        OnboardingRig rig;
        OnboardingController controller(rig.services());
        OnboardingWindow& window = controller.window();
        QVERIFY(!window.isVisible());
        QVERIFY(!controller.view());
        QVERIFY(window.windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(window.testAttribute(Qt::WA_TranslucentBackground));

        controller.show();
        QVERIFY(window.isVisible());
        QCOMPARE(window.size(), QSize(460, 520));
        OnboardingView* first = controller.view();
        QVERIFY(first);
        QCOMPARE(window.focusWidget(), first->mainButton());
        fail(rig.base.notifications, u"Panne"_s);

        controller.show();
        QCOMPARE(controller.view(), first);
        QVERIFY(controller.model().pairing() == Shown::failed(u"Panne"_s));

        // Closed, it stays for the next showing, which forgets the failure.
        QPointer<OnboardingView> dropped(first);
        window.close();
        QVERIFY(!window.isVisible());
        controller.show();
        QVERIFY(controller.view() && controller.view() != first);
        QVERIFY(controller.model().pairing() == Shown::idle());
        QTRY_VERIFY(!dropped);

        // The hub client's connection, hidden after a failure: paired, with no name.
        window.close();
        fail(rig.base.notifications, QString());
        rig.hubConnected = true;
        controller.show();
        QVERIFY(controller.model().pairing() == Shown::paired(u"toi"_s));
        QCOMPARE(child<ChecklistRow>(controller.view(), u"row.hub"_s)->text(),
            u"Orbeline est connecté"_s);
        // Paired stays paired, whatever the hub client says later.
        window.close();
        rig.hubConnected = false;
        controller.show();
        QVERIFY(controller.model().pairing() == Shown::paired(u"toi"_s));
    }

    // The checklist's rows: texts, marks read as values, buttons while not done; the stored
    // marks come back with a new model, the Focus mark follows the desktop at each showing.
    void checklistRows()
    {
        OnboardingRig rig;
        rig.base.defaults.set(OnboardingModel::soundsKey, true);
        OnboardingController controller(rig.services());
        pair(rig.base.notifications, u"Nilo"_s);
        controller.show();
        OnboardingView* view = controller.view();
        const auto row = [&](const QString& name) {
            return child<ChecklistRow>(controller.view(), u"row."_s + name);
        };
        const auto button = [&](const QString& name) {
            Pill* pill = row(name)->button();
            return pill && pill->isVisibleTo(controller.view());
        };
        QCOMPARE(accessibleValue(row(u"hub"_s)), u"fait"_s);
        QCOMPARE(QAccessible::queryAccessibleInterface(row(u"hub"_s))->text(QAccessible::Name),
            u"Orbeline est connecté (Nilo)"_s);
        QVERIFY(!row(u"hub"_s)->button());
        QCOMPARE(row(u"notifications"_s)->text(),
            u"Autoriser les notifications (je me tais pendant ta Concentration)"_s);
        QCOMPARE(accessibleValue(row(u"notifications"_s)), u"fait"_s);
        QVERIFY(!button(u"notifications"_s));
        QCOMPARE(row(u"sounds"_s)->text(), u"Choisir tes sons"_s);
        QCOMPARE(accessibleValue(row(u"sounds"_s)), u"fait"_s);
        QVERIFY(!button(u"sounds"_s));
        QCOMPARE(row(u"day"_s)->text(), u"Voir « Ma journée » dans l'encoche"_s);
        QCOMPARE(accessibleValue(row(u"day"_s)), u"à faire"_s);
        QVERIFY(button(u"day"_s));
        QVERIFY(pictured(*view, rig.base.env.root(), u"checklist"_s));

        // A desktop that cannot tell its do-not-disturb state, at the next showing.
        rig.base.focus.setAvailable(false);
        controller.window().close();
        controller.show();
        QCOMPARE(row(u"notifications"_s)->text(),
            u"Notifications : à autoriser dans les paramètres du système"_s);
        QCOMPARE(accessibleValue(row(u"notifications"_s)), u"à faire"_s);
        QVERIFY(!button(u"notifications"_s));

        // The stored mark, read by a model made later.
        OnboardingModel later(rig.services());
        QVERIFY(later.soundsPicked());
        QVERIFY(!later.daySeen());
        QVERIFY(!later.notificationsAllowed());
    }

    // "Choisir" opens the notifications section; "Voir" marks its step, and opens the notch on
    // the day tab only once the settings know the assistant, beating a pending pointer close.
    void chooseAndSee()
    {
        OnboardingRig rig;
        OnboardingController controller(rig.services());
        pair(rig.base.notifications, u"Nilo"_s);
        controller.show();
        const auto row = [&](const QString& name) {
            return child<ChecklistRow>(controller.view(), u"row."_s + name);
        };
        QTest::mouseClick(row(u"sounds"_s)->button(), Qt::LeftButton);
        QCOMPARE(rig.settings.shown, QList<SettingsSection> { SettingsSection::notifications });
        QCOMPARE(rig.base.defaults.boolean(OnboardingModel::soundsKey), std::optional(true));
        QCOMPARE(row(u"sounds"_s)->value(), u"fait"_s);
        QVERIFY(!row(u"sounds"_s)->button()->isVisibleTo(controller.view()));

        // No link yet: only the mark.
        Assistant& assistant = rig.base.make();
        QTest::mouseClick(row(u"day"_s)->button(), Qt::LeftButton);
        QCOMPARE(rig.base.defaults.boolean(OnboardingModel::dayKey), std::optional(true));
        QVERIFY(!rig.base.defaults.contains(ExpandedView::dayShownKey));
        QVERIFY(!assistant.expanded());
        QCOMPARE(row(u"day"_s)->value(), u"fait"_s);

        // Linked: the pointer just left the notch, and its close is pending.
        rig.linked = true;
        assistant.hover(false);
        controller.model().showDay();
        QCOMPARE(rig.base.defaults.boolean(ExpandedView::dayShownKey), std::optional(true));
        QVERIFY(assistant.expanded());
        rig.base.advance(Assistant::hoverOutMs + 100);
        QVERIFY(assistant.expanded());
    }

    // The journal's box is the recorder's opt-in, both ways; without a recorder it is off.
    void journalBox()
    {
        OnboardingRig rig;
        OnboardingController controller(rig.services());
        controller.show();
        auto* box = child<QCheckBox>(controller.view(), u"journal"_s);
        QVERIFY(!box->isEnabled());
        controller.window().close();

        UsageRecorder& usage = rig.makeUsage();
        controller.show();
        box = child<QCheckBox>(controller.view(), u"journal"_s);
        QVERIFY(box->isEnabled());
        QVERIFY(!box->isChecked());
        QTest::mouseClick(child<QLabel>(controller.view(), u"journalText"_s), Qt::LeftButton);
        QVERIFY(usage.enabled());
        QCOMPARE(rig.base.defaults.boolean(UsageRecorder::enabledKey), std::optional(true));
        usage.setEnabled(false);
        QVERIFY(!box->isChecked());
    }

    // Escape is "Plus tard" and Return the main button, whatever has the focus, in every state.
    void keys_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("focus");
        for (const QString& state : { u"idle"_s, u"waiting"_s, u"failed"_s, u"paired"_s })
            for (const QString& focus : { u"main"_s, u"journal"_s, u"later"_s })
                QTest::addRow("%s, %s", qPrintable(state), qPrintable(focus)) << state << focus;
    }
    void keys()
    {
        QFETCH(QString, state);
        QFETCH(QString, focus);
        for (const int key : { Qt::Key_Return, Qt::Key_Escape }) {
            OnboardingRig rig;
            OnboardingController controller(rig.services());
            controller.show();
            if (state == u"waiting"_s)
                controller.model().connect();
            else if (state == u"failed"_s)
                fail(rig.base.notifications, QString());
            else if (state == u"paired"_s)
                pair(rig.base.notifications, QString());
            const qsizetype opened = rig.base.workspace.opened().size();
            QWidget* target = child<QWidget>(controller.view(), focus);
            target->setFocus();
            QTest::keyClick(target, Qt::Key(key));

            const bool finishes = key == Qt::Key_Escape || state == u"paired"_s;
            QCOMPARE(controller.window().isVisible(), !finishes);
            QCOMPARE(rig.base.defaults.boolean(OnboardingModel::doneKey).value_or(false), finishes);
            if (finishes) {
                QTRY_VERIFY(!controller.view());
                QCOMPARE(rig.base.workspace.opened().size(), opened);
            } else {
                QVERIFY(controller.model().pairing() == Shown::waiting());
                QCOMPARE(rig.base.workspace.opened().size(), opened + 1);
            }
        }
    }
};

TAVIO_TEST(OnboardingTest)
#include "OnboardingTest.moc"
