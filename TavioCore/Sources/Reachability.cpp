#include "Sources/Reachability.h"

#include <QLoggingCategory>
#include <QNetworkInformation>

Q_LOGGING_CATEGORY(lcReachability, "fr.vun.tavio.reachability")

namespace {

bool usable(QNetworkInformation::Reachability reachability)
{
    // A local network may hold the server; only a known loss of every link counts as down.
    return reachability != QNetworkInformation::Reachability::Disconnected;
}

class SystemReachability final : public Reachability {
public:
    SystemReachability()
    {
        if (!QNetworkInformation::instance()
            && !QNetworkInformation::loadBackendByFeatures(
                QNetworkInformation::Feature::Reachability))
            qCInfo(
                lcReachability, "Tavio: no network information backend, the network counts as up");
        m_info = QNetworkInformation::instance();
        if (m_info)
            QObject::connect(m_info, &QNetworkInformation::reachabilityChanged, this,
                [this](QNetworkInformation::Reachability reachability) {
                    Q_EMIT updated(usable(reachability));
                });
    }

    bool isOnline() const override { return !m_info || usable(m_info->reachability()); }

private:
    QNetworkInformation* m_info = nullptr;
};

} // namespace

std::unique_ptr<Reachability> Reachability::system()
{
    return std::make_unique<SystemReachability>();
}
