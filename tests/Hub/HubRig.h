#pragma once

#include "Hub/HubClient.h"
#include "support/HttpServer.h"
#include "support/MemorySecretStore.h"
#include "support/TempEnv.h"
#include "support/TestClock.h"
#include "support/TestHub.h"

#include <QDateTime>

#include <memory>

// A hub client in a temporary home, with an in-memory keyring, a test clock and a scripted hub
// that answers an empty list unless told otherwise. Torn down in reverse order.
struct HubRig {
    TempEnv env;
    MemorySecretStore secrets;
    TestHub hub { secrets };
    std::unique_ptr<TestClock> clock = std::make_unique<TestClock>();
    HttpServer server;
    std::unique_ptr<HubClient> client = std::make_unique<HubClient>(secrets, *clock, hub.locator());

    HubRig() { server.setDefaultReply(HttpServer::Reply::json(200, QByteArray("{\"data\":[]}"))); }

    // A new clock starting then, and a new client on it (caches empty, the same hub).
    void restartClock(const QDateTime& start)
    {
        client.reset();
        clock = std::make_unique<TestClock>(start);
        client = std::make_unique<HubClient>(secrets, *clock, hub.locator());
    }
    // A new client with that time-out (caches empty, the same hub and clock).
    void shortenTimeout(int timeoutMs)
    {
        client.reset();
        client = std::make_unique<HubClient>(secrets, *clock, hub.locator(), timeoutMs);
    }
};
