#include "Tavio/Launch/WindowKeys.h"

#include "Base/Defaults.h"
#include "Platform/HotKeys.h"
#include "Platform/Workspace.h"
#include "Tavio/Launch/WindowManager.h"
#include "Tavio/Support/HotKey.h"
#include "Tavio/Support/Informer.h"

#include <QLoggingCategory>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcWindowKeys, "fr.vun.tavio.windows", QtInfoMsg)

const QList<WindowKeys::Row>& WindowKeys::shortcuts()
{
    static const QList<Row> rows {
        { WindowAction::leftHalf, 123, u"Ctrl+Alt+←"_s },
        { WindowAction::rightHalf, 124, u"Ctrl+Alt+→"_s },
        { WindowAction::topHalf, 126, u"Ctrl+Alt+↑"_s },
        { WindowAction::bottomHalf, 125, u"Ctrl+Alt+↓"_s },
        { WindowAction::maximize, 36, u"Ctrl+Alt+↩"_s },
        { WindowAction::center, 8, u"Ctrl+Alt+C"_s },
        { WindowAction::topLeft, 32, u"Ctrl+Alt+U"_s },
        { WindowAction::topRight, 34, u"Ctrl+Alt+I"_s },
        { WindowAction::bottomLeft, 38, u"Ctrl+Alt+J"_s },
        { WindowAction::bottomRight, 40, u"Ctrl+Alt+K"_s },
        { WindowAction::firstThird, 2, u"Ctrl+Alt+D"_s },
        { WindowAction::centerThird, 3, u"Ctrl+Alt+F"_s },
        { WindowAction::lastThird, 5, u"Ctrl+Alt+G"_s },
        { WindowAction::firstTwoThirds, 14, u"Ctrl+Alt+E"_s },
        { WindowAction::lastTwoThirds, 17, u"Ctrl+Alt+T"_s },
        { WindowAction::nextScreen, 124, u"Ctrl+Alt+Super+→"_s },
    };
    return rows;
}

quint32 WindowKeys::modifiersOf(WindowAction placement)
{
    return placement == WindowAction::nextScreen ? nextScreenModifiers : modifiers;
}

const QMap<QString, QString>& WindowKeys::conflicting()
{
    static const QMap<QString, QString> none;
    return none;
}

WindowKeys::WindowKeys(HotKeys& keys, Windows& windows, Workspace& workspace, Defaults& defaults)
    : m_hotKeys(keys)
    , m_windows(windows)
    , m_workspace(workspace)
    , m_defaults(defaults)
{
}

WindowKeys::~WindowKeys() = default;

bool WindowKeys::enabled() const
{
    if (const std::optional<bool> stored = m_defaults.boolean(u"windows.keys"_s))
        return *stored;
    // The conflicting tools are those of another desktop: none of them can be running here.
    return conflicting().isEmpty();
}

void WindowKeys::apply()
{
    // The old keys go before any is grabbed again.
    m_keys.clear();
    m_failed.clear();
    if (!enabled())
        return;
    const QList<Row>& rows = shortcuts();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const Row& row = rows.at(i);
        const WindowAction placement = row.placement;
        auto key = std::make_unique<HotKey>(m_hotKeys, row.keyCode, modifiersOf(placement),
            firstID + quint32(i), [this, placement] { press(placement); });
        if (key->registered()) {
            m_keys.push_back(std::move(key));
        } else if (key->status() != HotKeys::unavailable) {
            // Where no key can be had at all, none is another program's.
            qCDebug(lcWindowKeys).noquote()
                << u"Tavio: shortcut unavailable (%1), another app may use it"_s.arg(key->status());
            m_failed.append(row.label);
        }
    }
    // One line for the keys refused, and none again while the same ones stay refused.
    if (!m_failed.isEmpty() && m_failed != m_toldFailed)
        qCInfo(lcWindowKeys).noquote()
            << (m_failed.size() == 1
                       ? u"Tavio: raccourci de fenêtre pris par une autre application : "_s
                       : u"Tavio: raccourcis de fenêtre pris par une autre application : "_s)
                + m_failed.join(u", "_s);
    m_toldFailed = m_failed;
}

void WindowKeys::setAssistant(Informer* assistant)
{
    m_assistant = assistant;
}

void WindowKeys::press(WindowAction placement)
{
    QCoro::connect(WindowManager::perform(m_windows, placement, m_workspace.frontApplication(),
                       m_assistant.data(), &m_context),
        &m_context, [](bool) {});
}
