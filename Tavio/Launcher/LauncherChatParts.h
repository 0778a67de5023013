#pragma once

#include "Actions/Provider.h"
#include "Actions/Turn.h"
#include "Tavio/Launcher/LauncherBodyParts.h"

#include <QAbstractButton>
#include <QUrl>

#include <functional>

class QLabel;
class QToolButton;

// One turn of the launcher's chat: a user's question on the right, or an answer with its trace
// lines, its thinking line while empty, its buttons and its source.
class ChatBubble : public QWidget {
    Q_OBJECT
public:
    // The thinking line of an empty answer names the provider chosen now.
    ChatBubble(const Turn& turn, Provider provider, QWidget* parent = nullptr);

    // The user bubble's widest.
    static constexpr int userWidth = 520;
    static QString thinking(Provider provider);

Q_SIGNALS:
    void buttonClicked(const FamilyButton& button);
};

// The attached screen capture: its thumbnail when the file reads as an image, and a button that
// takes it away.
class CaptureChip : public RoundedSurface {
    Q_OBJECT
public:
    explicit CaptureChip(QWidget* parent = nullptr);

    void setFile(const QUrl& file);
    // Whether the file gave a thumbnail.
    bool hasThumbnail() const;

Q_SIGNALS:
    void removeClicked();

private:
    QLabel* m_thumbnail = nullptr;
    QToolButton* m_remove = nullptr;
};

// One segment of the model switch.
class ProviderSegment : public QAbstractButton {
    Q_OBJECT
public:
    ProviderSegment(Provider provider, QWidget* parent = nullptr);

    Provider provider() const { return m_provider; }
    static QString title(Provider provider);
    // The segment's fill when it is the chosen provider.
    static QColor selectedFill(Provider provider);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Provider m_provider;
};
