#pragma once

#include "Tavio/Shell/MenuModel.h"

#include <QIcon>
#include <QImage>
#include <QObject>
#include <QSystemTrayIcon>
#include <QTimer>

#include <functional>
#include <memory>

class QMenu;

// Tavio's item in the desktop's system tray: the face, the unread count in a badge under it, and a
// menu built anew from MenuModel each time it opens. A desktop without a tray gets neither, and
// nothing else changes; a tray that comes up shortly after Tavio (both started at login) is
// still found.
class MenuBarController : public QObject {
    Q_OBJECT
public:
    // The pixel sizes the icon is drawn at.
    static constexpr int iconSizes[] = { 16, 22, 24, 32, 48, 64 };
    // Without a tray at first, it is looked for again this often, this many times.
    static constexpr int trayRetryMs = 2000;
    static constexpr int trayRetries = 60;

    // Shows the item once the desktop has a tray (trayAvailable), and follows the inbox.
    explicit MenuBarController(MenuModel::Services services, QObject* parent = nullptr,
        std::function<bool()> trayAvailable = &QSystemTrayIcon::isSystemTrayAvailable);
    ~MenuBarController() override;

    const MenuModel& model() const { return m_model; }
    // The tray item and its menu; both null without a tray.
    QSystemTrayIcon* trayIcon() const { return m_tray.get(); }
    QMenu* menu() const { return m_menu.get(); }
    // The unread count the icon shows.
    int shownCount() const { return m_count; }

    // Fills the menu from the current state; what opening it runs.
    void rebuild();

    // Replaces the menu's entries by the rows: separators, entries (disabled, checked, with
    // their key and tool tip) and submenus.
    static void fill(QMenu& menu, const QList<MenuRow>& rows);
    // The face drawn light in a square of side pixels, the unread count in a badge under it
    // when above 0.
    static QImage faceImage(int unread, int side, qreal devicePixelRatio = 1);
    static QIcon faceIcon(int unread);

Q_SIGNALS:
    // The icon was drawn again for this count.
    void iconChanged(int unread);

private:
    void showTray();
    void onTrayRetry();
    void onInboxChanged();
    void onActivated(QSystemTrayIcon::ActivationReason reason);

    Assistant& m_assistant;
    Clock& m_clock;
    MenuModel m_model;
    std::function<bool()> m_trayAvailable;
    QTimer m_trayRetry;
    int m_retries = 0;
    int m_count = -1;
    // The menu outlives the tray item that shows it.
    std::unique_ptr<QMenu> m_menu;
    std::unique_ptr<QSystemTrayIcon> m_tray;
};
