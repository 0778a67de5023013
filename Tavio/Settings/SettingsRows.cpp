/*
 * Holds the look and the building blocks of the settings panes. SettingsStyle::apply() colours a
 * widget tree through its palette, then gives it to one shared event filter that also follows
 * widgets added later. The palette has to come first, because a check box's style sheet fixes the
 * label colour found at the moment it is dressed. The small factories make labels, buttons and
 * lines, from which Row and FormSection compose a form; ownership passes to the Qt parent once a
 * widget is placed.
 */
#include "Tavio/Settings/SettingsRows.h"

#include "Tavio/Settings/Palette.h"
#include "Tavio/Support/Symbols.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QChildEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The controls a turn of the wheel would change.
bool takesWheel(const QObject* object)
{
    // Subclasses count too, such as QSpinBox through QAbstractSpinBox. While an object is still in
    // its base constructor the casts fail, so a control can be missed at first and recognised
    // later.
    return qobject_cast<const QComboBox*>(object) || qobject_cast<const QAbstractSpinBox*>(object)
        || qobject_cast<const QSlider*>(object);
}

QString css(const QColor& colour)
{
    // HexRgb drops the alpha: white at alpha 14 would come out as "#ffffff", fully opaque in a
    // sheet.
    return colour.name(QColor::HexRgb);
}

// Check boxes outlined on the dark ground, amber with a dark mark when checked, their label in
// the colour they were given. Set on each box: a sheet on the window would hand every other
// widget to the style sheet's drawing.
QString checkBoxSheet(const QColor& label)
{
    // %1 and %4 both receive the outline colour, so a disabled unchecked box keeps its border and
    // its label dims. The label colour is written into the text: a later palette change does not
    // reach a box already dressed.
    return uR"(QCheckBox { color: %5; }
QCheckBox:disabled { color: %4; }
QCheckBox::indicator { width: 14px; height: 14px; border: 1px solid %1;
border-radius: 3px; background: %2; }
QCheckBox::indicator:checked { background: %3; border-color: %3;
image: url(:/fr.vun.tavio/settings/check.png); }
QCheckBox::indicator:disabled { border-color: %4; }
QCheckBox::indicator:checked:disabled { background: %4; border-color: %4; }
QCheckBox:focus { outline: none; }
QCheckBox::indicator:focus { border-color: %3; })"_s.arg(css(Palette::outline), css(Palette::field),
        css(Palette::amber), css(Palette::outline), css(label));
}

// Removals in red on a dark field, as wide as their label.
QString destructiveSheet()
{
    return uR"(QPushButton { color: %1; background: %2; border: 1px solid %1;
border-radius: 4px; padding: 3px 10px; }
QPushButton:pressed { background: %3; }
QPushButton:disabled { color: %4; border-color: %4; })"_s.arg(
        css(Palette::destructive), css(Palette::field), css(Palette::panel), css(Palette::button));
}

// Watches every widget under the roots it is given, those added later too. A value control
// loses the focus it would take from the wheel, and an unfocused one passes the wheel on: an
// ignored wheel event goes to the parent, up to the scroll area. A check box gets its sheet.
class ControlsWatcher final : public QObject {
public:
    using QObject::QObject;

    // One filter serves all roots. The application owns it, and the QPointer turns null when it is
    // destroyed, so a later call makes a new one instead of returning a dangling reference.
    static ControlsWatcher& shared()
    {
        static QPointer<ControlsWatcher> watcher;
        if (!watcher)
            watcher = new ControlsWatcher(QCoreApplication::instance());
        return *watcher;
    }

    // Covers the root and its descendants at any depth, so a subtree built elsewhere and then
    // inserted is handled whole. Watching a widget twice is harmless: Qt keeps one installation of
    // the same filter, and dress() can be repeated.
    void watch(QWidget* root)
    {
        root->installEventFilter(this);
        dress(root);
        for (QWidget* child : root->findChildren<QWidget*>()) {
            child->installEventFilter(this);
            dress(child);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::ChildAdded:
            // A widget still being built is not yet what it will be: it is looked at again
            // when it is polished, before it first shows.
            if (QObject* child = static_cast<QChildEvent*>(event)->child(); child->isWidgetType())
                watch(static_cast<QWidget*>(child));
            break;
        case QEvent::Polish:
            // By now the constructors have run, so the casts in dress() see the final class, and
            // the palette inherited from the parents is in place.
            dress(watched);
            break;
        case QEvent::Wheel:
            // Both steps are needed. Returning true keeps the event from the control; ignore()
            // marks it unaccepted, without which Qt would not offer it to the parent. A control
            // with focus falls through and turns as usual.
            if (takesWheel(watched) && !static_cast<QWidget*>(watched)->hasFocus()) {
                event->ignore();
                return true;
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    static void dress(QObject* object)
    {
        // Focus from a click or Tab only: a wheel focus would let the wheel in.
        if (takesWheel(object))
            static_cast<QWidget*>(object)->setFocusPolicy(Qt::StrongFocus);
        // The empty-sheet test leaves a box's own sheet alone and makes the second visit, at
        // polish, do nothing to a box already dressed.
        auto* box = qobject_cast<QCheckBox*>(object);
        if (box && box->styleSheet().isEmpty())
            box->setStyleSheet(checkBoxSheet(box->palette().color(QPalette::WindowText)));
    }
};

} // namespace

namespace SettingsStyle {

QList<ColourPair> colourPairs()
{
    QColor message = Palette::amber;
    message.setAlphaF(0.15);
    // Blends a translucent colour over an opaque one into the opaque colour seen. With alpha 0.15,
    // a channel of 200 over 40 gives 200 × 0.15 + 40 × 0.85 = 64. The alpha of the lower colour is
    // not taken into account.
    const auto over = [](const QColor& top, const QColor& under) {
        const qreal a = top.alphaF();
        return QColor::fromRgbF(top.redF() * a + under.redF() * (1 - a),
            top.greenF() * a + under.greenF() * (1 - a), top.blueF() * a + under.blueF() * (1 - a));
    };
    // Each entry is a name, a foreground and its background. They repeat choices made elsewhere:
    // "selection" mirrors HighlightedText on Highlight in apply(), so a change there has to be
    // made here too.
    return {
        { u"text on the panel"_s, Palette::text, Palette::panel },
        { u"text on the rows"_s, Palette::text, Palette::ground },
        { u"help on the panel"_s, Palette::quiet, Palette::panel },
        { u"help on the rows"_s, Palette::quiet, Palette::ground },
        { u"ok status on the rows"_s, Palette::amber, Palette::ground },
        { u"sidebar tab"_s, Palette::text, Palette::sidebar },
        { u"sidebar footer"_s, Palette::quiet, Palette::sidebar },
        { u"field text"_s, Palette::text, Palette::field },
        { u"field placeholder"_s, Palette::quiet, Palette::field },
        { u"button text"_s, Palette::text, Palette::button },
        { u"destructive button"_s, Palette::destructive, Palette::field },
        { u"selection"_s, Palette::panel, Palette::amber },
        { u"message bar"_s, Palette::text, over(message, Palette::panel) },
    };
}

void apply(QWidget* root)
{
    // Starting from the present palette keeps the roles not set below. setColor() without a group
    // writes the active, inactive and disabled colours alike.
    QPalette colours = root->palette();
    colours.setColor(QPalette::Window, Palette::panel);
    colours.setColor(QPalette::WindowText, Palette::text);
    colours.setColor(QPalette::Text, Palette::text);
    colours.setColor(QPalette::Base, Palette::field);
    colours.setColor(QPalette::AlternateBase, Palette::ground);
    colours.setColor(QPalette::Button, Palette::button);
    colours.setColor(QPalette::ButtonText, Palette::text);
    colours.setColor(QPalette::PlaceholderText, Palette::quiet);
    colours.setColor(QPalette::Highlight, Palette::amber);
    colours.setColor(QPalette::HighlightedText, Palette::panel);
    colours.setColor(QPalette::ToolTipBase, Palette::field);
    colours.setColor(QPalette::ToolTipText, Palette::text);
    root->setPalette(colours);
    applyControls(root);
}

// Can be used alone on a tree that keeps its own palette; its check boxes then take their label
// colour from there.
void applyControls(QWidget* root)
{
    ControlsWatcher::shared().watch(root);
}

void setDestructive(QWidget* button)
{
    button->setProperty("destructive", true);
    // The red comes from this sheet alone, as none of its selectors tests the property. It
    // replaces any sheet the button had.
    button->setStyleSheet(destructiveSheet());
}

QLabel* label(const QString& text, const QColor& color, QWidget* parent)
{
    auto* line = new QLabel(text, parent);
    // Text such as "<b>" is shown as typed instead of being read as markup.
    line->setTextFormat(Qt::PlainText);
    line->setWordWrap(true);
    QPalette palette = line->palette();
    // A role set on the label itself wins over the inherited one, so apply() on a parent does not
    // change this colour.
    palette.setColor(QPalette::WindowText, color);
    line->setPalette(palette);
    return line;
}

QFont caption(const QFont& base)
{
    QFont font = base;
    // A 10 pt base gives 8.5 pt. The base must be sized in points, since pointSizeF() is -1 for a
    // font sized in pixels.
    font.setPointSizeF(base.pointSizeF() * 0.85);
    return font;
}

QCheckBox* toggle(bool on, QWidget* parent)
{
    auto* box = new QCheckBox(parent);
    // Set before the caller can connect to the box, so the initial value does not reach its
    // handlers as an edit.
    box->setChecked(on);
    return box;
}

QPushButton* button(const QString& text, const QString& name, QWidget* parent)
{
    auto* made = new QPushButton(text, parent);
    made->setObjectName(name);
    return made;
}

// The widgets become children of the returned box, which has no parent itself until the caller
// places it.
QWidget* line(std::initializer_list<QWidget*> widgets, int spacing)
{
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    for (QWidget* widget : widgets)
        row->addWidget(widget);
    return box;
}

QPushButton* symbolButton(const QString& symbol, const QString& name, const QString& accessible,
    const QColor& color, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    button->setFlat(true);
    // The button shows an icon without text, so the same words serve screen readers and the
    // tooltip.
    button->setAccessibleName(accessible);
    button->setToolTip(accessible);
    button->setFixedWidth(28);
    button->setIcon(Symbols::icon(symbol, color));
    return button;
}

} // namespace SettingsStyle

Row::Row(
    const QString& title, const std::optional<QString>& help, QWidget* control, QWidget* parent)
    : QWidget(parent)
    , m_title(SettingsStyle::label(title, Palette::text, this))
    , m_help(SettingsStyle::label(help.value_or(QString()), Palette::quiet, this))
    , m_control(control)
{
    m_title->setObjectName(u"title"_s);
    m_title->setWordWrap(false);
    m_help->setObjectName(u"help"_s);
    m_help->setFont(SettingsStyle::caption(font()));
    // The help label exists even without help, so that setHelp() can show it later; hidden, it
    // takes no room in the layout. An empty string that is present still counts as help and keeps
    // its line.
    m_help->setVisible(help.has_value());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 6, 10, 6);
    column->setSpacing(3);
    auto* line = new QHBoxLayout;
    line->addWidget(m_title);
    line->addStretch(1);
    if (control) {
        // The layout of this line is not attached to a widget yet, so the row takes ownership of
        // the control itself. A null control leaves a row of title and help.
        control->setParent(this);
        line->addWidget(control);
    }
    column->addLayout(line);
    column->addWidget(m_help);
}

void Row::setHelp(const std::optional<QString>& help)
{
    m_help->setText(help.value_or(QString()));
    m_help->setVisible(help.has_value());
}

StatusText::StatusText(const QString& text, bool ok, QWidget* parent)
    : QLabel(parent)
{
    setObjectName(u"status"_s);
    setTextFormat(Qt::PlainText);
    set(text, ok);
}

void StatusText::set(const QString& text, bool ok)
{
    // The text is kept without its mark: "Actif" with ok set is stored as such and shown as "✔
    // Actif". The mark tells the state even where the colour is not noticed.
    m_text = text;
    m_ok = ok;
    // The check mark and the empty circle of the status symbols.
    setText((ok ? u"✔ "_s : u"○ "_s) + text);
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, ok ? Palette::amber : Palette::quiet);
    setPalette(colours);
}

FormSection::FormSection(const QString& header, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 6, 0, 6);
    column->setSpacing(4);
    if (!header.isEmpty()) {
        QLabel* title = SettingsStyle::label(header, Palette::quiet, this);
        title->setObjectName(u"sectionHeader"_s);
        QFont bold = title->font();
        bold.setWeight(QFont::DemiBold);
        title->setFont(bold);
        column->addWidget(title);
    }
    auto* ground = new QWidget(this);
    ground->setObjectName(u"ground"_s);
    // A plain child widget paints no background of its own unless this is set, and the colour
    // below would not show.
    ground->setAutoFillBackground(true);
    QPalette colours = ground->palette();
    // White at 14/255, about 5.5 %, lifts whatever lies beneath: a channel of 40 becomes about 52.
    colours.setColor(QPalette::Window, QColor(255, 255, 255, 14));
    ground->setPalette(colours);
    m_rows = new QVBoxLayout(ground);
    m_rows->setContentsMargins(0, 2, 0, 2);
    m_rows->setSpacing(0);
    column->addWidget(ground);
}

// Rows appear in the order of the calls, and each becomes a child of the ground widget.
void FormSection::addRow(QWidget* row)
{
    m_rows->addWidget(row);
}

void FormSection::setFooter(const QString& footer)
{
    // The label is made on the first call and appended to the outer column, hence below the rows,
    // even those added afterwards. Later calls change its text; an empty one does not remove it.
    if (!m_footer) {
        m_footer = SettingsStyle::label(footer, Palette::quiet, this);
        m_footer->setObjectName(u"footer"_s);
        m_footer->setFont(SettingsStyle::caption(font()));
        layout()->addWidget(m_footer);
    }
    m_footer->setText(footer);
}
