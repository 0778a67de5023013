// The launcher's keys while its panel has the focus. A key not taken goes on to the search field
// (typing, moving the cursor). Ctrl stands where the other system has its command key.

#include "Tavio/Launcher/LauncherModel.h"

#include "Tavio/Voice/Voice.h"

#include <QKeyEvent>

using namespace Qt::StringLiterals;

bool LauncherModel::handle(const QKeyEvent& event)
{
    const bool command = event.modifiers() & Qt::ControlModifier;
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Modifiers are never looked at: Ctrl+Return and Maj+Return act like Return.
        switch (mode()) {
        case Mode::search:
        case Mode::clipboard:
        case Mode::bookmarks:
            if (const LauncherItem* row = m_search.selected()) {
                const std::function<void()> run = row->run;
                run();
            }
            return true;
        case Mode::ask:
            m_chat.ask(false);
            return true;
        case Mode::argument:
            if (m_forms.pendingScript()) {
                const ScriptCommand script = *m_forms.pendingScript();
                m_forms.fillScript(script);
            } else if (m_forms.pendingLink()) {
                const QuickLink link = *m_forms.pendingLink();
                const QStringList arguments = link.argumentNames().size() < 2
                    ? QStringList { query() }
                    : query().split(u" | "_s);
                m_forms.openLink(link, arguments, true);
            }
            return true;
        case Mode::confirmScript:
            m_forms.confirmScript();
            return true;
        case Mode::newLink:
            m_forms.saveNewLink();
            return true;
        case Mode::newReminder:
            m_forms.saveNewReminder();
            return true;
        }
        return true;
    case Qt::Key_Tab:
        if (mode() != Mode::search && mode() != Mode::ask)
            return false;
        m_search.toggleMode();
        return true;
    case Qt::Key_Escape:
        if (m_voice && m_voice->speaking()) {
            m_voice->stopSpeaking();
            return true;
        }
        switch (mode()) {
        case Mode::ask:
            m_search.toggleMode();
            break;
        case Mode::search:
            if (query().isEmpty())
                close();
            else
                setQuery(QString());
            break;
        default:
            m_forms.backToSearch();
            break;
        }
        return true;
    case Qt::Key_Down:
    case Qt::Key_Up:
        if (!isList() || m_search.items().isEmpty())
            return false;
        m_search.setSelection(event.key() == Qt::Key_Down
                ? std::min(int(m_search.items().size()) - 1, m_search.selection() + 1)
                : std::max(0, m_search.selection() - 1));
        return true;
    case Qt::Key_S:
        if (command && mode() == Mode::clipboard) {
            m_search.togglePinSelectedClip();
            return true;
        }
        break;
    case Qt::Key_P:
        if (command && mode() == Mode::search) {
            m_search.togglePinSelectedLink();
            return true;
        }
        break;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        if (!command)
            return false;
        if (mode() == Mode::clipboard) {
            m_search.removeSelectedClip();
            return true;
        }
        if (mode() == Mode::search) {
            m_search.deleteSelectedLink();
            return true;
        }
        return false;
    default:
        break;
    }
    // Ctrl+1 and Ctrl+2 choose the chat's backend from any mode, on the keys that give those
    // digits (with Maj on a French layout); the choice is not kept between launches.
    if (!command)
        return false;
    if (event.key() == Qt::Key_1) {
        m_chat.setProvider(Provider::local);
        return true;
    }
    if (event.key() == Qt::Key_2) {
        m_chat.setProvider(Provider::claude);
        return true;
    }
    return false;
}
