#include "Tavio/Launcher/LauncherChips.h"

#include "Tavio/Launcher/LauncherBodyParts.h"
#include "Tavio/Launcher/LauncherModel.h"
#include "Tavio/Launcher/LauncherPalette.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace {

using LauncherBodyParts::sized;

QPainterPath capsule(const QRectF& box)
{
    QPainterPath path;
    const double radius = box.height() / 2;
    path.addRoundedRect(box, radius, radius);
    return path;
}

constexpr int crossSide = 7; // the 9-pixel cross's drawn extent
constexpr int chipSpacing = 6;

} // namespace

LauncherChip::LauncherChip(const QString& label, const QueryFilter& filter, QWidget* parent)
    : QAbstractButton(parent)
    , m_filter(filter)
{
    setObjectName(u"chip"_s);
    setText(label);
    setFont(sized(font(), 12, QFont::Medium));
    setToolTip(u"Retirer ce filtre"_s);
    setAccessibleName(u"Retirer le filtre "_s + label);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize LauncherChip::sizeHint() const
{
    const QFontMetrics metrics(font());
    return { 10 + metrics.horizontalAdvance(text()) + chipSpacing + crossSide + 10,
        5 + metrics.height() + 5 };
}

bool LauncherChip::hitButton(const QPoint& pos) const
{
    return capsule(QRectF(rect())).contains(QPointF(pos));
}

void LauncherChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = capsule(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    QColor fill = LauncherPalette::accent;
    fill.setAlpha(LauncherPalette::chipFillAlpha);
    painter.fillPath(shape, fill);
    painter.setPen(QPen(LauncherPalette::accent, 1));
    painter.drawPath(shape);

    const QFontMetrics metrics(font());
    const int textWidth = metrics.horizontalAdvance(text());
    painter.setFont(font());
    painter.setPen(LauncherPalette::ink);
    painter.drawText(
        QRect(10, 0, textWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    // The bold cross.
    const double left = 10 + textWidth + chipSpacing;
    const double top = (height() - crossSide) / 2.0;
    painter.setPen(QPen(LauncherPalette::ink, 1.6, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(left, top), QPointF(left + crossSide, top + crossSide));
    painter.drawLine(QPointF(left + crossSide, top), QPointF(left, top + crossSide));
}

LauncherFilterButton::LauncherFilterButton(QWidget* parent)
    : QAbstractButton(parent)
{
    setObjectName(u"filterMenu"_s);
    setText(u"+ Filtre"_s);
    setFont(sized(font(), 12, QFont::Medium));
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize LauncherFilterButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    return { 8 + metrics.horizontalAdvance(text()) + 8, 4 + metrics.height() + 4 };
}

void LauncherFilterButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(LauncherPalette::line, 1));
    painter.drawPath(capsule(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5)));
    painter.setFont(font());
    painter.setPen(LauncherPalette::quiet);
    painter.drawText(rect(), Qt::AlignCenter, text());
}

LauncherFilterBar::LauncherFilterBar(LauncherModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_menuButton(new LauncherFilterButton(this))
    , m_menu(new QMenu(this))
    , m_hint(new QLabel(u"compris depuis ta recherche"_s, this))
{
    setObjectName(u"filterBar"_s);
    m_menu->setObjectName(u"filterMenuPopup"_s);
    m_menu->addSection(u"Type"_s);
    for (const FileKind kind : allFileKinds()) {
        QAction* action = m_menu->addAction(label(kind));
        connect(
            action, &QAction::triggered, this, [this, kind] { choose(QueryFilter::kind(kind)); });
    }
    m_menu->addSection(u"Date"_s);
    for (const DateFilter date : allDateFilters()) {
        QAction* action = m_menu->addAction(menuTitle(date));
        connect(
            action, &QAction::triggered, this, [this, date] { choose(QueryFilter::date(date)); });
    }
    connect(m_menuButton, &QAbstractButton::clicked, this,
        [this] { m_menu->popup(m_menuButton->mapToGlobal(QPoint(0, m_menuButton->height()))); });

    m_hint->setObjectName(u"filterHint"_s);
    m_hint->setFont(sized(font(), 11));
    QPalette hintPalette = m_hint->palette();
    hintPalette.setColor(QPalette::WindowText, LauncherPalette::quiet);
    m_hint->setPalette(hintPalette);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(18, 0, 18, 10);
    layout->setSpacing(8);
    layout->addWidget(m_menuButton, 0, Qt::AlignVCenter);
    layout->addWidget(m_hint, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    connect(&m_model.search(), &LauncherSearch::parsedChanged, this, &LauncherFilterBar::rebuild);
    rebuild();
}

QString LauncherFilterBar::chipLabel(const QueryFilter& filter)
{
    if (const auto kind = filter.fileKind())
        return u"Type : "_s + label(*kind);
    return u"Date : "_s + label(*filter.dateFilter());
}

QString LauncherFilterBar::menuTitle(DateFilter filter)
{
    const QString text = label(filter);
    return text.left(1).toUpper() + text.mid(1);
}

void LauncherFilterBar::rebuild()
{
    // A chip may be the sender still pressing: it goes once its click is over.
    for (LauncherChip* chip : std::as_const(m_chips)) {
        chip->hide();
        chip->setParent(nullptr);
        chip->deleteLater();
    }
    m_chips.clear();
    const ParsedQuery& parsed = m_model.search().parsed();
    QList<QueryFilter> filters;
    if (parsed.kind)
        filters.append(QueryFilter::kind(*parsed.kind));
    if (parsed.date)
        filters.append(QueryFilter::date(*parsed.date));
    auto* row = static_cast<QHBoxLayout*>(layout());
    int at = 0;
    for (const QueryFilter& filter : filters) {
        auto* chip = new LauncherChip(chipLabel(filter), filter, this);
        connect(chip, &QAbstractButton::clicked, this, [this, filter] {
            m_model.setQuery(removingFilter(filter, m_model.query()));
            Q_EMIT focusQuery();
        });
        row->insertWidget(at++, chip, 0, Qt::AlignVCenter);
        chip->show();
        m_chips.append(chip);
    }
    m_hint->setVisible(parsed.hasFilters());
}

void LauncherFilterBar::choose(const QueryFilter& filter)
{
    m_model.setQuery(addingFilter(filter, m_model.query()));
    Q_EMIT focusQuery();
}
