#include "Sources/Sleeper.h"

#include <QTimer>

namespace {
class TimerSleeper final : public Sleeper {
public:
    void sleep(qint64 ms, QObject* context, std::function<void()> wake) override
    {
        QTimer::singleShot(std::chrono::milliseconds(ms), context, std::move(wake));
    }
};
} // namespace

Sleeper& Sleeper::timer()
{
    static TimerSleeper* sleeper = new TimerSleeper;
    return *sleeper;
}
