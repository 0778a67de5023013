#pragma once

#include <QNetworkReply>

// Aborts a reply still running when it goes out of scope (a coroutine dropped, a time-out), and
// deletes it once the event loop comes back.
struct ReplyGuard {
    QNetworkReply* reply;
    ~ReplyGuard()
    {
        if (!reply->isFinished())
            reply->abort();
        reply->deleteLater();
    }
};
