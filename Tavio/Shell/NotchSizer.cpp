/*
 * Keeps the panel's size and position in step with the assistant's state and the screens. A screen
 * change goes through install(), which builds a new view for the current geometry; a state change
 * goes through resize(), which grows at once and shrinks after a delay. Frames are worked out in
 * frame() from the state at that moment, so a delayed step can check whether it is still wanted.
 */
#include "Tavio/Shell/NotchSizer.h"

#include "Tavio/Assistant/Assistant.h"
#include "Tavio/Notch/NotchView.h"
#include "Tavio/Shell/NotchPanel.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>

namespace {

// Packs both flags into one number to compare: 0 is closed, 1 a glance, 2 expanded, 3 both.
int encode(bool expanded, bool glance)
{
    return (expanded ? 2 : 0) + (glance ? 1 : 0);
}

} // namespace

NotchSizer::NotchSizer(
    Assistant& assistant, NotchPanel& panel, ScriptRunner& scripts, QObject* parent)
    : QObject(parent)
    , m_assistant(assistant)
    , m_panel(panel)
    , m_scripts(scripts)
    , m_state(encode(assistant.expanded(), assistant.notices().glance().has_value()))
    , m_height(assistant.notchHeight())
    , m_shrink(assistant.scheduler())
{
    // The assistant stores each value before it signals the change.
    connect(&assistant, &Assistant::expandedChanged, this, &NotchSizer::stateChanged);
    connect(&assistant.notices(), &Notices::glanceChanged, this, &NotchSizer::stateChanged);
    connect(&assistant, &Assistant::notchHeightChanged, this, &NotchSizer::heightChanged);

    // Without a GUI application there are no screens to follow, and the sizer reacts to the
    // assistant alone.
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app)
        return;
    connect(app, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        // A new screen is watched before the rebuild, so its later geometry changes are followed
        // too.
        watch(screen);
        install();
    });
    connect(app, &QGuiApplication::screenRemoved, this, &NotchSizer::install);
    connect(app, &QGuiApplication::primaryScreenChanged, this, &NotchSizer::install);
    for (QScreen* screen : QGuiApplication::screens())
        watch(screen);
}

NotchSizer::~NotchSizer() = default;

void NotchSizer::watch(QScreen* screen)
{
    connect(screen, &QScreen::geometryChanged, this, &NotchSizer::install);
    connect(screen, &QScreen::availableGeometryChanged, this, &NotchSizer::install);
}

QRect NotchSizer::frame(
    const NotchGeometry& geo, bool expanded, bool glance, double notchHeight, double glanceLeast)
{
    // The frame is centred on the screen and flush with its top. On a 1920 pixel screen at x 0, a
    // shape 301 wide starts at 960 - 150.5 = 809.5, rounded to 810. Without a screen the rectangle
    // is empty and the frame is centred on x 0.
    const QSizeF size = NotchView::shapeSize(geo, expanded, glance, notchHeight, glanceLeast);
    const QRect screen = geo.screen ? geo.screen->geometry() : QRect();
    const int width = qRound(size.width());
    const int height = qRound(size.height());
    // The centre of a screen of even width lies between two pixels.
    const int x = qRound(screen.x() + screen.width() / 2.0 - width / 2.0);
    return QRect(x, screen.y(), width, height);
}

void NotchSizer::install()
{
    const std::optional<NotchGeometry> geo = NotchGeometry::current();
    // With no geometry the previous view and frame stay as they are.
    if (!geo)
        return;
    // Stored first, since frameNow() below reads it.
    m_geo = geo;
    auto* view = new NotchView(m_assistant, m_scripts, *geo);
    m_view = view;
    view->setMenu(m_menu);
    if (m_makeExpanded)
        view->expandedSlot()->layout()->addWidget(m_makeExpanded(*view));
    m_panel.setContent(view);
    connect(view, &NotchView::shapeChanged, this, [this, view] {
        if (view == m_view)
            m_panel.setShape(view->shape());
    });
    // A shrink still waiting was meant for the frame before this one.
    m_shrink.cancel();
    setFrame(frameNow());
    m_panel.setShape(view->shape());
    m_panel.show();
    m_panel.raise();
}

void NotchSizer::stateChanged()
{
    const bool expanded = m_assistant.expanded();
    const bool glance = m_assistant.notices().glance().has_value();
    const int state = encode(expanded, glance);
    // A glance replaced by another moves nothing, unless its buttons need more room.
    if (state == m_state) {
        // With the panel 300 wide, a new glance needing 360 resizes it, while one needing 250
        // leaves it alone.
        if (glance && !expanded && m_geo && frameNow().width() > m_panel.width())
            resize(expanded);
        return;
    }
    m_state = state;
    resize(expanded);
}

void NotchSizer::resize(bool expanded)
{
    if (!m_geo)
        return;
    // A closed notch has no use for the keyboard, so it is given up at once, even when the shrink
    // itself waits.
    if (!expanded && m_panel.hasKeyboard())
        m_panel.giveUpKeyboard();
    const QRect target = frameNow();
    // Height alone decides: going from 32 to 400 is applied now, going from 400 to 32 waits.
    if (m_panel.height() <= target.height()) {
        // Growing, even when narrower: at once. A shrink still waiting would undo it.
        m_shrink.cancel();
        setFrame(target);
        return;
    }
    // Shrinking waits, so that a notch closed and opened again at once stays as it is; it
    // happens only when the state still asks for the same size.
    m_shrink.start(shrinkDelayMs, [this, size = target.size()] {
        if (!m_geo)
            return;
        // The size is compared but not the position. If the notch was opened again meanwhile, the
        // sizes differ and nothing happens; if they match, the frame is set where it belongs now.
        const QRect now = frameNow();
        if (now.size() == size)
            setFrame(now);
    });
}

void NotchSizer::heightChanged()
{
    const double height = m_assistant.notchHeight();
    if (height == m_height)
        return;
    // Remembered even while closed, so that a later signal is compared with the latest height; the
    // frame moves only when expanded.
    m_height = height;
    if (!m_geo || !m_assistant.expanded())
        return;
    // No delay, whichever way it goes.
    setFrame(frame(*m_geo, true, false, height));
}

// Needs m_geo to be set, which callers check first. The least width a glance asks for counts only
// while the notch is closed.
QRect NotchSizer::frameNow() const
{
    const bool expanded = m_assistant.expanded();
    const bool glance = m_assistant.notices().glance().has_value();
    return frame(*m_geo, expanded, glance, m_assistant.notchHeight(),
        glance && !expanded ? NotchView::glanceLeast(m_assistant) : 0);
}

void NotchSizer::setMenu(std::function<void(QMenu&)> fill)
{
    // Kept as well as passed on, because install() gives it to each new view.
    m_menu = std::move(fill);
    if (m_view)
        m_view->setMenu(m_menu);
}

void NotchSizer::setExpandedContent(std::function<QWidget*(NotchView&)> make)
{
    // The maker is kept, not its widget: the widget goes with its view, and install() needs
    // another for the next one.
    m_makeExpanded = std::move(make);
    if (m_view && m_makeExpanded)
        m_view->expandedSlot()->layout()->addWidget(m_makeExpanded(*m_view));
}

void NotchSizer::setFrame(const QRect& frame)
{
    // The panel's resize handler then stretches the view to the new frame.
    m_panel.setGeometry(frame);
}
