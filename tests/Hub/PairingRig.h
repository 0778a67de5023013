#pragma once

#include "Tavio/Hub/PairingFlow.h"
#include "Tavio/Hub/PairingWindow.h"

#include "Base/Defaults.h"
#include "Base/InternalNotifications.h"
#include "Hub/Pairing.h"
#include "Notifications/SourcesConfig.h"

#include "Tools/RecordingInformer.h"
#include "support/HttpServer.h"
#include "support/TaskOutcome.h"
#include "support/TempEnv.h"
#include "support/TestClock.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

// A pairing flow whose hub is a scripted server, in a throw-away home, with a test clock and
// defaults, a recording assistant and restart callback, and a user who answers as told.
struct PairingRig {
    // What the user was asked, and how the box looked.
    struct Question {
        QString text;
        QString informative;
        QStringList buttons;
        QString defaultButton;
        bool modal = false;
        bool drawn = false;
    };

    explicit PairingRig(SecretStore& store)
        : flow(store, defaults, notifications, window, hub.baseUrl())
        , paired(&notifications, &InternalNotifications::tavioPaired)
        , failed(&notifications, &InternalNotifications::tavioPairingFailed)
    {
        flow.setAnswer([this](QMessageBox& box) {
            Question question { box.text(), box.informativeText(), {}, {},
                box.isModal() && box.windowModality() == Qt::ApplicationModal,
                !box.grab().isNull() };
            for (QAbstractButton* button : box.buttons())
                question.buttons.append(button->text());
            if (box.defaultButton())
                question.defaultButton = box.defaultButton()->text();
            questions.append(question);
            if (enter) {
                QTest::keyClick(&box, Qt::Key_Return);
                return;
            }
            for (QAbstractButton* button : box.buttons())
                if (button->text()
                    == (accept ? QStringLiteral("Connecter") : QStringLiteral("Refuser")))
                    button->click();
        });
    }

    static QString trustedHub() { return *Pairing::trustedHubs().cbegin(); }
    static QString code() { return QStringLiteral("AbCdEf0123456789-_xyz"); }

    // A pairing link as the hub sends it.
    static QString link(const std::optional<QString>& state = std::nullopt,
        const QString& hubAddress = QStringLiteral("https://") + trustedHub(),
        const QString& linkCode = code())
    {
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("hub"), hubAddress);
        query.addQueryItem(QStringLiteral("code"), linkCode);
        if (state)
            query.addQueryItem(QStringLiteral("state"), *state);
        return QStringLiteral("tavio://pair?") + query.toString(QUrl::FullyEncoded);
    }

    static QJsonObject reply()
    {
        return QJsonObject {
            { QStringLiteral("server"), QStringLiteral("https://push.example/") },
            { QStringLiteral("topics"),
                QJsonArray { QStringLiteral("ops"), QStringLiteral("alerts") } },
            { QStringLiteral("token"), QStringLiteral("tk_push0123456789") },
            { QStringLiteral("user"), QStringLiteral("Nilo") },
            { QStringLiteral("apiToken"), QStringLiteral("hub-api-token-1") },
        };
    }

    void answerWith(const QJsonObject& object)
    {
        hub.always("POST", exchangePath(), HttpServer::Reply::json(200, object));
    }

    static QString exchangePath() { return Pairing::exchangePath(); }

    // Runs one link to its end.
    void pair(const QString& text)
    {
        const bool done = Tasks::result(flow.pair(
            text, &informer, [this](const NtfyConfig& config) { restarts.append(config); }));
        if (!done)
            qFatal("the pairing task threw");
    }

    // A sources file with earlier settings of every kind.
    static QByteArray earlierSources()
    {
        return QByteArrayLiteral(R"({
    "apps": { "vigilo": "Vigilo" },
    "googleChat": { "clientID": "client-1", "spaces": ["spaces/A"] },
    "hub": "https://old.example",
    "ntfy": { "server": "https://old-push.example", "topics": ["ancien"] },
    "rules": [ { "level": 1, "match": "build" }, { "level": 3, "match": "panne", "source": "zulk" } ]
}
)");
    }

    TempEnv env;
    HttpServer hub;
    TestClock clock;
    Defaults defaults { env.path(QStringLiteral("defaults.json")) };
    InternalNotifications notifications;
    PairingWindow window { clock };
    RecordingInformer informer;
    QList<NtfyConfig> restarts;
    QList<Question> questions;
    // The user answers with the Enter key in place of a click.
    bool enter = false;
    bool accept = true;
    PairingFlow flow;
    QSignalSpy paired;
    QSignalSpy failed;
};
