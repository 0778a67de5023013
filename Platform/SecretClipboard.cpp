#include "Platform/SecretClipboard.h"

#include "Platform/Pasteboard.h"

#include <QTimer>

namespace SecretClipboard {

void copy(Pasteboard& pasteboard, const QString& text, std::chrono::milliseconds clearAfter,
    QObject* context, std::function<void()> ended)
{
    pasteboard.setText(text, true);
    const quint64 copied = pasteboard.changeCount();
    QTimer::singleShot(clearAfter, context, [&pasteboard, copied, ended = std::move(ended)] {
        if (pasteboard.changeCount() == copied && pasteboard.ownsContents())
            pasteboard.clear();
        if (ended)
            ended();
    });
}

} // namespace SecretClipboard
