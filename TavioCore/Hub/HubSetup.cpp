#include "Hub/HubClient.h"
#include "Hub/HubPaths.h"

using namespace Qt::StringLiterals;

QCoro::Task<std::optional<TavioSetup>> HubClient::setup()
{
    QByteArray body;
    try {
        body = co_await request(HubPaths::api(HubPaths::setup()), u"GET"_s, {}, std::nullopt,
            u"application/vnd.api+json"_s, std::nullopt);
    } catch (const HubFailure& failure) {
        // A hub without a setup for this person answers 404, with or without a message.
        if (failure.kind() != HubFailure::Kind::notConnected && failure.status() == 404)
            co_return std::nullopt;
        throw;
    }
    co_return TavioSetup::parse(body);
}
