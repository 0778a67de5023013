// The "Ma journée" tab drawn on the offscreen platform, full: the welcome card, the three
// summary cards, the focus row, the day's list, the reminders (twenty waiting), the codes, four
// pinned links, six of today's sessions, the last session and its blocks for the hub with their
// targets, painted 1,000 times into an image. Target: under 4 ms a frame, a quarter of a 60 Hz
// frame.
#include "Notch/DayTabRig.h"

#include "Notifications/Welcome.h"
#include "Tavio/Codes/MacCodes.h"
#include "Tavio/Launch/Pins.h"
#include "Tavio/Notch/DayModel.h"
#include "Tavio/Notch/DayTab.h"
#include "Tavio/Summaries/Summaries.h"
#include "support/FakeCalendarSource.h"
#include "support/FakeOwnerAuth.h"
#include "support/FakePasteboard.h"
#include "support/FakeScreenGrabber.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

void BM_dayTab(benchmark::State& state)
{
    DayTabRig rig(true);
    rig.hubServer.always(
        "GET", DayTabRig::homePath, HttpServer::Reply::json(200, DayTabRig::workHome()));
    rig.runnerServer.always("GET", DayTabRig::projectsPath,
        HttpServer::Reply::json(
            200, QByteArray("{\"projects\":[{\"id\":\"p1\",\"name\":\"Site\"}]}")));
    rig.defaults.set(Welcome::sinceKey, double(rig.clock.now().toSecsSinceEpoch() - 3600));
    Assistant& assistant = rig.start();
    for (int i = 0; i < 20; ++i)
        assistant.reminders().add(
            u"Rappel numéro %1"_s.arg(i), rig.clock.now().addSecs(3600 + i * 600));
    // Six sessions today, the last with three blocks.
    for (int i = 0; i < 5; ++i)
        rig.workIn({ u"Kate"_s });
    rig.workIn({ u"Inkscape"_s, u"Firefox"_s, u"Kate"_s });
    if (!QTest::qWaitFor([&] { return assistant.timer().targets().size() == 3; }, 5000))
        qFatal("no targets from the hub");
    assistant.timer().assign(0, assistant.timer().targets().at(0));

    FakeCalendarSource calendar;
    FakeOwnerAuth auth;
    FakePasteboard pasteboard;
    FakeScreenGrabber grabber;
    Summaries summaries(
        rig.clock, rig.defaults, rig.hub, *rig.runner, calendar, rig.workspace, rig.beep());
    MacCodes codes(auth, rig.secrets, pasteboard, grabber, rig.defaults, rig.clock);
    Morning morning(rig.clock.now());
    for (int i = 0; i < 5; ++i)
        morning.agenda.append(
            DayEvent { u"Réunion %1"_s.arg(i), rig.clock.now().addSecs(i * 3600) });
    morning.unread = 4;
    morning.lateTickets = { u"T-12 · Facture"_s, u"T-15 · Relance"_s };
    morning.runsOK = 3;
    summaries.morning().publish(morning);
    MoneyModel::Alerts alerts;
    for (int i = 0; i < 3; ++i)
        alerts.quotes.append(FamilyButton { u"Devis %1 · 1 200 €"_s.arg(i), VunApp::quennel });
    summaries.money().publish(alerts, {});
    DayEnd dayEnd(rig.clock.now());
    dayEnd.projects = { { u"Site"_s, 5400 }, { u"Audit"_s, 1800 } };
    dayEnd.releases = { u"odrin 2.4"_s };
    summaries.dayEnd().publish(dayEnd);

    DayTabServices services;
    services.workspace = &rig.workspace;
    services.hub = &rig.hub;
    services.codes = &codes;
    services.runner = rig.runner.get();
    services.beep = rig.beep();
    DayModel day(rig.hub, calendar, rig.defaults, rig.clock);
    Pins pins(PinnedLinks::standard());
    QList<QuickLink> pinned;
    for (int i = 0; i < 4; ++i)
        pinned.append(
            QuickLink { u"Lien %1"_s.arg(i), u"https://ex.fr/%1"_s.arg(i), std::nullopt });
    pins.setLinks(pinned);
    services.day = &day;
    services.pins = &pins;
    services.pasteboard = &pasteboard;
    DayTab tab(assistant, rig.defaults, rig.clock,
        { &summaries.morning(), &summaries.money(), &summaries.dayEnd() }, services);
    tab.resize(440, 10);
    tab.show();
    QTest::qWait(200);
    tab.resize(440, tab.sizeHint().height());
    QCoreApplication::processEvents();
    if (!tab.findChild<QWidget*>(u"lastSession"_s) || !tab.findChild<QWidget*>(u"hubBlock"_s)
        || !tab.findChild<QWidget*>(u"morningCard"_s)->isVisible()
        || !tab.findChild<QWidget*>(u"daySection"_s)
        || !tab.findChild<QWidget*>(u"pinnedLinksRow"_s)->isVisible())
        qFatal("the day tab is not full");
    state.counters["height"] = tab.height();

    QImage image(tab.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::black);
        QPainter painter(&image);
        tab.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    }
}
BENCHMARK(BM_dayTab)->Iterations(1000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("TZ", "UTC");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
