/*
 * Shows one step as a mark, a wrapping text and, if asked for, a button. The state lives in
 * m_done: setDone changes it, refresh repaints the mark and decides whether the button shows, and
 * an accessibility event announces the new value. An accessible interface installed with the first
 * row lets assistive tools read the row as a single list item with a name and a value.
 */
#include "Tavio/Onboarding/ChecklistRow.h"

#include "Tavio/Onboarding/OnboardingPalette.h"
#include "Tavio/Support/Pill.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace {

constexpr int markSide = 16;

// A done step's filled circle with its tick, an open step's ring.
class StepMark final : public QWidget {
public:
    // Keeps a reference to the row's own flag, not a copy, so the mark needs no setter. The flag
    // must outlive the mark; a temporary passed here would dangle.
    explicit StepMark(const bool& done, QWidget* parent)
        : QWidget(parent)
        , m_done(done)
    {
        setFixedSize(markSide, markSide);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF circle = QRectF(rect()).adjusted(1, 1, -1, -1);
        if (!m_done) {
            painter.setPen(QPen(OnboardingPalette::quiet, 1.5));
            painter.drawEllipse(circle);
            return;
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(OnboardingPalette::amber);
        painter.drawEllipse(circle);
        QPainterPath tick;
        // The tick is given as fractions of the circle, which is 14 wide and starts at 1: its
        // first point lands at x = 1 + 14 * 0.28 = 4.92 and y = 1 + 14 * 0.52 = 8.28.
        tick.moveTo(circle.left() + circle.width() * 0.28, circle.top() + circle.height() * 0.52);
        tick.lineTo(circle.left() + circle.width() * 0.44, circle.top() + circle.height() * 0.68);
        tick.lineTo(circle.left() + circle.width() * 0.74, circle.top() + circle.height() * 0.34);
        painter.setPen(
            QPen(OnboardingPalette::background, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(tick);
    }

private:
    const bool& m_done;
};

// The row as one element: its text for a name, its state for a value.
class RowAccessible final : public QAccessibleWidget {
public:
    explicit RowAccessible(ChecklistRow* row)
        : QAccessibleWidget(row, QAccessible::ListItem)
    {
    }
    QString text(QAccessible::Text kind) const override
    {
        const auto* row = static_cast<const ChecklistRow*>(widget());
        if (kind == QAccessible::Name)
            return row->text();
        if (kind == QAccessible::Value)
            return row->value();
        return QAccessibleWidget::text(kind);
    }
};

QAccessibleInterface* rowAccessible(const QString& key, QObject* object)
{
    // Null for other classes lets Qt go on to its other factories.
    if (key == u"ChecklistRow"_s)
        if (auto* row = qobject_cast<ChecklistRow*>(object))
            return new RowAccessible(row);
    return nullptr;
}

} // namespace

ChecklistRow::ChecklistRow(const QString& name, const QString& buttonText, QWidget* parent)
    : QWidget(parent)
    , m_mark(new StepMark(m_done, this))
    , m_text(new QLabel(this))
{
    // A static local runs its initialiser once per process, so further rows do not install the
    // factory again.
    static const bool installed = [] {
        QAccessible::installFactory(&rowAccessible);
        return true;
    }();
    Q_UNUSED(installed);
    setObjectName(u"row."_s + name);
    m_text->setObjectName(u"text"_s);
    m_text->setWordWrap(true);
    QFont font = m_text->font();
    font.setPixelSize(13);
    m_text->setFont(font);
    QPalette palette = m_text->palette();
    palette.setColor(QPalette::WindowText, OnboardingPalette::ink);
    m_text->setPalette(palette);
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(m_mark, 0, Qt::AlignVCenter);
    layout->addWidget(m_text, 1);
    if (!buttonText.isEmpty()) {
        m_button = new Pill(buttonText, this);
        m_button->setObjectName(u"button"_s);
        layout->addWidget(m_button, 0, Qt::AlignVCenter);
    }
    refresh();
}

void ChecklistRow::setDone(bool done)
{
    if (m_done == done)
        return;
    m_done = done;
    refresh();
    // Sent after m_done has changed, because value() reads it. The early return above keeps an
    // unchanged state from being announced.
    QAccessibleValueChangeEvent event(this, value());
    QAccessible::updateAccessibility(&event);
}

QString ChecklistRow::text() const
{
    return m_text->text();
}

void ChecklistRow::setText(const QString& text)
{
    if (m_text->text() == text)
        return;
    m_text->setText(text);
    setAccessibleName(text);
}

void ChecklistRow::setButtonWanted(bool wanted)
{
    m_buttonWanted = wanted;
    refresh();
}

QString ChecklistRow::value() const
{
    return m_done ? u"fait"_s : u"à faire"_s;
}

void ChecklistRow::refresh()
{
    // The mark cannot notice that the flag behind its reference changed, so it is told to repaint.
    // The button needs both a wish for it and an open step: once the step is done, it hides even
    // if wanted.
    m_mark->update();
    if (m_button)
        m_button->setVisible(m_buttonWanted && !m_done);
}
