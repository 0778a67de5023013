#include "AutoFillExtension/PickerRow.h"

#include "Base/Uuid.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace {

constexpr int inset = 8;
constexpr int gap = 10;

QFont codeFont(const QFont& base)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(base.pointSizeF());
    font.setWeight(QFont::DemiBold);
    return font;
}

QFont captionFont(const QFont& base)
{
    QFont font = base;
    font.setPointSizeF(base.pointSizeF() * 0.85);
    return font;
}

} // namespace

PickerRow::PickerRow(const OTPAccount& account, QWidget* parent)
    : QAbstractButton(parent)
    , m_account(account)
    , m_name(account.displayName())
{
    setObjectName(u"row:"_s + Uuid::text(account.id));
    setAccessibleName(m_name);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QString PickerRow::codeText() const
{
    return OTP::grouped(m_account.code(m_at));
}

QString PickerRow::secondsText() const
{
    if (m_account.kind != OTPAccount::Kind::totp)
        return {};
    return u"%1 s"_s.arg(m_account.secondsLeft(m_at));
}

void PickerRow::setMoment(const QDateTime& at)
{
    m_at = at;
    update();
}

QSize PickerRow::sizeHint() const
{
    const int height = qMax(fontMetrics().height(), QFontMetrics(codeFont(font())).height());
    return { 300, height + 2 * inset };
}

void PickerRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isDown() || m_hovered || hasFocus()) {
        QColor wash = palette().color(QPalette::Highlight);
        wash.setAlphaF(isDown() ? 0.35 : 0.18);
        painter.setPen(Qt::NoPen);
        painter.setBrush(wash);
        painter.drawRoundedRect(rect(), 6, 6);
    }
    QRect area = rect().adjusted(inset, 0, -inset, 0);

    const QString seconds = secondsText();
    if (!seconds.isEmpty()) {
        painter.setFont(captionFont(font()));
        const int width = QFontMetrics(painter.font()).horizontalAdvance(u"00 s"_s);
        painter.setPen(palette().color(QPalette::PlaceholderText));
        painter.drawText(QRect(area.right() - width, area.top(), width, area.height()),
            Qt::AlignRight | Qt::AlignVCenter, seconds);
        area.setRight(area.right() - width - gap);
    }

    painter.setFont(codeFont(font()));
    const QString code = codeText();
    const int codeWidth = QFontMetrics(painter.font()).horizontalAdvance(code);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QRect(area.right() - codeWidth, area.top(), codeWidth, area.height()),
        Qt::AlignRight | Qt::AlignVCenter, code);
    area.setRight(area.right() - codeWidth - gap);

    painter.setFont(font());
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
        fontMetrics().elidedText(m_name, Qt::ElideRight, area.width()));
}

void PickerRow::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        click();
        return;
    case Qt::Key_Down:
        focusNextChild();
        return;
    case Qt::Key_Up:
        focusPreviousChild();
        return;
    default:
        QAbstractButton::keyPressEvent(event);
    }
}

void PickerRow::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void PickerRow::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}
