#include "Sources/Sleeper.h"

#include <QTimer>

void TimerSleeper::sleep(qint64 ms, QObject* context, std::function<void()> wake)
{
    QTimer::singleShot(std::chrono::milliseconds(ms), context, std::move(wake));
}
