#include "Tavio/Settings/ShortcutRecorder.h"

#include "Base/Defaults.h"
#include "Base/InternalNotifications.h"
#include "Platform/HotKeysX11.h"
#include "Tavio/Settings/ShortcutStatus.h"

#include <QApplication>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <X11/keysym.h>

using namespace Qt::StringLiterals;

namespace {

constexpr quint32 escapeCode = 53;

// The X keysym a Qt key stands for; the layout already chose the key.
std::optional<quint32> keysymOf(int key)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return quint32(XK_a + (key - Qt::Key_A));
    if (key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde)
        return quint32(key); // Latin-1 keys share their codes with their keysyms
    if (key >= Qt::Key_F1 && key <= Qt::Key_F20)
        return quint32(XK_F1 + (key - Qt::Key_F1));
    switch (key) {
    case Qt::Key_Return:
        return XK_Return;
    case Qt::Key_Enter:
        return XK_KP_Enter;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return XK_Tab;
    case Qt::Key_Backspace:
        return XK_BackSpace;
    case Qt::Key_Delete:
        return XK_Delete;
    case Qt::Key_Escape:
        return XK_Escape;
    case Qt::Key_Left:
        return XK_Left;
    case Qt::Key_Right:
        return XK_Right;
    case Qt::Key_Up:
        return XK_Up;
    case Qt::Key_Down:
        return XK_Down;
    case Qt::Key_Home:
        return XK_Home;
    case Qt::Key_End:
        return XK_End;
    case Qt::Key_PageUp:
        return XK_Page_Up;
    case Qt::Key_PageDown:
        return XK_Page_Down;
    default:
        return std::nullopt;
    }
}

// What the key types without its modifiers, for its label.
std::optional<QString> characters(const QKeyEvent& event)
{
    const int key = event.key();
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return QString(QChar(u'a' + (key - Qt::Key_A)));
    if (key > Qt::Key_Space && key <= Qt::Key_AsciiTilde)
        return QString(QChar(key));
    const QString text = event.text();
    if (!text.isEmpty() && text.at(0).isPrint())
        return text;
    return std::nullopt;
}

} // namespace

quint32 carbonModifiers(Qt::KeyboardModifiers modifiers)
{
    quint32 bits = 0;
    if (modifiers & Qt::MetaModifier)
        bits |= Shortcut::cmd;
    if (modifiers & Qt::ShiftModifier)
        bits |= Shortcut::shift;
    if (modifiers & Qt::AltModifier)
        bits |= Shortcut::option;
    if (modifiers & Qt::ControlModifier)
        bits |= Shortcut::control;
    return bits;
}

std::optional<quint32> storedKeyCode(const QKeyEvent& event)
{
    if (const std::optional<quint32> sym = keysymOf(event.key()))
        return HotKeysX11::keyCode(*sym);
    // A key Qt has no name for: the keysym the display server gave, lower case for letters.
    quint32 native = event.nativeVirtualKey();
    if (native >= XK_A && native <= XK_Z)
        native += XK_a - XK_A;
    return native ? HotKeysX11::keyCode(native) : std::nullopt;
}

ShortcutRecorder::ShortcutRecorder(ShortcutSlot slot, Defaults& defaults,
    InternalNotifications& notifications, const ShortcutStatus& status, QWidget* parent)
    : QWidget(parent)
    , m_slot(slot)
    , m_defaults(defaults)
    , m_notifications(notifications)
    , m_status(status)
    , m_shortcut(current(slot, defaults))
    , m_record(new QPushButton(this))
    , m_reset(new QPushButton(u"Par défaut"_s, this))
    , m_line(new QLabel(this))
{
    setObjectName(u"recorder:"_s + toString(slot));
    m_record->setObjectName(u"record"_s);
    m_record->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_record->setMinimumWidth(130);
    m_record->setFocusPolicy(Qt::NoFocus);
    m_reset->setObjectName(u"reset"_s);
    m_reset->setFocusPolicy(Qt::NoFocus);
    m_line->setObjectName(u"hint"_s);
    QFont caption = m_line->font();
    caption.setPointSizeF(caption.pointSizeF() * 0.85);
    m_line->setFont(caption);
    QPalette orange = m_line->palette();
    orange.setColor(QPalette::WindowText, QColor(0xFF, 0x95, 0x00));
    m_line->setPalette(orange);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    auto* line = new QHBoxLayout;
    line->setSpacing(6);
    line->addStretch(1);
    line->addWidget(m_record);
    line->addWidget(m_reset);
    column->addLayout(line);
    column->addWidget(m_line, 0, Qt::AlignRight);

    connect(m_record, &QPushButton::clicked, this, [this] {
        if (m_recording)
            stop();
        else
            start();
    });
    connect(m_reset, &QPushButton::clicked, this, &ShortcutRecorder::reset);
    connect(&m_status, &ShortcutStatus::changed, this, &ShortcutRecorder::refresh);
    refresh();
}

ShortcutRecorder::~ShortcutRecorder()
{
    stop();
}

void ShortcutRecorder::start()
{
    m_recording = true;
    m_hint.reset();
    Q_EMIT m_notifications.tavioShortcutsSuspend();
    // The application's own key presses are the monitor: all of them come here first.
    if (QCoreApplication* app = QCoreApplication::instance()) {
        app->installEventFilter(this);
        m_monitor = true;
    }
    refresh();
}

void ShortcutRecorder::stop()
{
    if (!m_recording && !m_monitor)
        return;
    m_recording = false;
    if (m_monitor) {
        if (QCoreApplication* app = QCoreApplication::instance())
            app->removeEventFilter(this);
        m_monitor = false;
    }
    Q_EMIT m_notifications.tavioShortcutsChanged();
    refresh();
}

void ShortcutRecorder::reset()
{
    stop();
    m_shortcut = defaultShortcut(m_slot);
    m_defaults.remove(defaultsKey(m_slot));
    Q_EMIT m_notifications.tavioShortcutsChanged();
    refresh();
}

void ShortcutRecorder::handleKey(const QKeyEvent& event)
{
    const std::optional<quint32> code = storedKeyCode(event);
    // A modifier alone, or a key that cannot be grabbed: the combination is not complete.
    if (!code)
        return;
    if (*code == escapeCode) {
        stop();
        return;
    }
    Shortcut candidate;
    candidate.keyCode = *code;
    candidate.modifiers = carbonModifiers(event.modifiers());
    candidate.label = Shortcut::keyLabel(*code, characters(event));
    if (!candidate.isUsable()) {
        m_hint = addModifier;
        refresh();
        return;
    }
    // The key and its modifiers decide: two slots never hold one combination, whatever their
    // labels say.
    for (const ShortcutSlot other : allShortcutSlots()) {
        if (other == m_slot)
            continue;
        const Shortcut held = current(other, m_defaults);
        if (held.keyCode == candidate.keyCode && held.modifiers == candidate.modifiers) {
            m_hint = u"Déjà utilisé pour « "_s + title(other) + u" »."_s;
            refresh();
            return;
        }
    }
    m_shortcut = candidate;
    m_defaults.set(defaultsKey(m_slot), candidate.stored());
    stop();
}

bool ShortcutRecorder::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Taken here, so that no shortcut of the window acts on it; the press follows.
        event->accept();
        return true;
    case QEvent::KeyPress: {
        // Swallowed: it reaches neither its window nor a field.
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!key->isAutoRepeat())
            handleKey(*key);
        return true;
    }
    case QEvent::KeyRelease:
        return true;
    default:
        return QObject::eventFilter(watched, event);
    }
}

void ShortcutRecorder::hideEvent(QHideEvent* event)
{
    stop();
    QWidget::hideEvent(event);
}

void ShortcutRecorder::refresh()
{
    m_record->setText(m_recording ? u"Tape le raccourci…"_s : m_shortcut.display());
    m_reset->setVisible(!(m_shortcut == defaultShortcut(m_slot)));
    if (m_hint)
        m_line->setText(*m_hint);
    else if (m_status.refused().contains(m_slot))
        m_line->setText(takenElsewhere);
    else
        m_line->setText({});
    m_line->setVisible(!m_line->text().isEmpty());
}
