#include "Tavio/Settings/SettingsRows.h"

#include "Tavio/Settings/Palette.h"
#include "Tavio/Support/Symbols.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace SettingsStyle {

QLabel* label(const QString& text, const QColor& color, QWidget* parent)
{
    auto* line = new QLabel(text, parent);
    line->setTextFormat(Qt::PlainText);
    line->setWordWrap(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::WindowText, color);
    line->setPalette(palette);
    return line;
}

QFont caption(const QFont& base)
{
    QFont font = base;
    font.setPointSizeF(base.pointSizeF() * 0.85);
    return font;
}

QCheckBox* toggle(bool on, QWidget* parent)
{
    auto* box = new QCheckBox(parent);
    box->setChecked(on);
    return box;
}

QPushButton* button(const QString& text, const QString& name, QWidget* parent)
{
    auto* made = new QPushButton(text, parent);
    made->setObjectName(name);
    return made;
}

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
    m_help->setVisible(help.has_value());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 6, 10, 6);
    column->setSpacing(3);
    auto* line = new QHBoxLayout;
    line->addWidget(m_title);
    line->addStretch(1);
    if (control) {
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
    ground->setAutoFillBackground(true);
    QPalette colours = ground->palette();
    colours.setColor(QPalette::Window, QColor(255, 255, 255, 14));
    ground->setPalette(colours);
    m_rows = new QVBoxLayout(ground);
    m_rows->setContentsMargins(0, 2, 0, 2);
    m_rows->setSpacing(0);
    column->addWidget(ground);
}

void FormSection::addRow(QWidget* row)
{
    m_rows->addWidget(row);
}

void FormSection::setFooter(const QString& footer)
{
    if (!m_footer) {
        m_footer = SettingsStyle::label(footer, Palette::quiet, this);
        m_footer->setObjectName(u"footer"_s);
        m_footer->setFont(SettingsStyle::caption(font()));
        layout()->addWidget(m_footer);
    }
    m_footer->setText(footer);
}
