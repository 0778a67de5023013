#pragma once

#include "VunKit/WhatsNew.h"

#include <QWidget>

#include <functional>

// The content of the what's-new window: a heading, the entries in a scroll area, and "Fermer".
class WhatsNewView : public QWidget {
    Q_OBJECT
public:
    WhatsNewView(const QString& appName, const QList<ChangelogEntry>& entries,
        std::function<void()> close, QWidget* parent = nullptr);

    // Rich text for a bullet: "**" parts bold, everything else escaped.
    static QString bulletHtml(const QString& bullet);

private:
    std::function<void()> m_close;
};
