#pragma once

#include "Assistant/AssistantRig.h"
#include "Tavio/Hub/PairingWindow.h"
#include "Tavio/Notch/AvatarView.h"
#include "Tavio/Onboarding/OnboardingController.h"
#include "Tavio/Support/SettingsOpener.h"
#include "Tavio/Tools/UsageRecorder.h"

#include <QAccessible>
#include <QImage>
#include <QTest>
#include <QWidget>

#include <memory>

// Counts the settings window's openings, by section.
class CountingSettings final : public SettingsOpener {
public:
    void show(SettingsSection section) override { shown.append(section); }
    QList<SettingsSection> shown;
};

// The first-run window's services over the assistant rig's doubles: a hub connection the test
// sets, a settings link to the assistant only once made and linked, a recorder only once made.
struct OnboardingRig {
    AssistantRig base;
    PairingWindow pairingWindow { base.clock };
    CountingSettings settings;
    bool hubConnected = false;
    bool linked = false;
    std::unique_ptr<UsageRecorder> usage;

    OnboardingServices services()
    {
        return OnboardingServices {
            .focus = base.focus,
            .workspace = base.workspace,
            .defaults = base.defaults,
            .clock = base.clock,
            .notifications = base.notifications,
            .pairingWindow = pairingWindow,
            .hubConnected = [this] { return hubConnected; },
            .settings = &settings,
            .assistant = [this]() -> Assistant* { return linked ? base.assistant.get() : nullptr; },
            .usage = [this] { return usage.get(); },
            .display = nullptr,
            .name = QStringLiteral("Camille"),
        };
    }
    UsageRecorder& makeUsage()
    {
        usage
            = std::make_unique<UsageRecorder>(base.workspace, base.defaults, base.clock, base.hub);
        return *usage;
    }
};

// A grab of the widget saved under the rig's folder; false when it holds one colour only.
inline bool pictured(QWidget& widget, const QString& folder, const QString& name)
{
    // The face's change of mood and the layouts' requests run first.
    QTest::qWait(AvatarView::moodMs + 50);
    const QImage image = widget.grab().toImage();
    if (image.isNull() || !image.save(folder + QLatin1Char('/') + name + QStringLiteral(".png")))
        return false;
    const QRgb first = image.pixel(image.width() / 2, image.height() / 2);
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            if (image.pixel(x, y) != first)
                return true;
    return false;
}

// The alerts raised while a test listens: the element and what it read at that moment.
struct Alert {
    QObject* element;
    QString name;
};
inline QList<Alert>& alerts()
{
    static QList<Alert> heard;
    return heard;
}
inline void listen(QAccessibleEvent* event)
{
    if (event->type() != QAccessible::Alert)
        return;
    QAccessibleInterface* element = event->accessibleInterface();
    alerts().append({ event->object(), element ? element->text(QAccessible::Name) : QString() });
}

// Installs the listener for the life of a test.
struct Listening {
    Listening()
    {
        alerts().clear();
        m_before = QAccessible::installUpdateHandler(&listen);
        // Only where the desktop's accessibility bridge exists (not offscreen).
        QAccessible::setActive(true);
    }
    bool active() const { return QAccessible::isActive(); }
    ~Listening() { QAccessible::installUpdateHandler(m_before); }

private:
    QAccessible::UpdateHandler m_before;
};
