#include "Tavio/Launcher/LauncherRow.h"

#include "Tavio/Launcher/LauncherBodyParts.h"
#include "Tavio/Launcher/LauncherPalette.h"
#include "Tavio/Support/Symbols.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

using LauncherBodyParts::sized;

constexpr int titleSize = 14;
constexpr int subtitleSize = 11;
constexpr int spacing = 12;

} // namespace

LauncherRow::LauncherRow(const LauncherItem& item, QWidget* parent)
    : QAbstractButton(parent)
    , m_item(item)
{
    setObjectName(u"row"_s);
    setText(item.title);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // The run may close the panel and rebuild the list: keep the item alive through it.
        const std::function<void()> run = m_item.run;
        if (run)
            run();
    });
}

void LauncherRow::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

QSize LauncherRow::sizeHint() const
{
    const int title = QFontMetrics(sized(font(), titleSize, QFont::Medium)).height();
    const int subtitle = QFontMetrics(sized(font(), subtitleSize)).height();
    return { 200, std::max(iconSide, title + 1 + subtitle) + 2 * padding };
}

QSize LauncherRow::minimumSizeHint() const
{
    return { 0, sizeHint().height() };
}

void LauncherRow::paintIcon(QPainter& painter, const QRect& box) const
{
    if (!m_item.icon.isNull()) {
        // Stretched to the frame, as the row's image is resizable.
        const QPixmap pixmap = m_item.icon.pixmap(box.size(), devicePixelRatioF());
        painter.drawPixmap(box, pixmap);
        return;
    }
    if (m_item.emoji) {
        painter.setFont(sized(font(), 18));
        painter.setPen(LauncherPalette::ink);
        painter.drawText(box, Qt::AlignCenter, *m_item.emoji);
        return;
    }
    const int side = 15;
    const QRect symbolBox(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
    const QIcon icon = Symbols::icon(m_item.symbol.value_or(u"circle"_s), LauncherPalette::accent);
    if (!icon.isNull()) {
        QPixmap pixmap = icon.pixmap(symbolBox.size(), devicePixelRatioF());
        // Result symbols are in the accent whatever the theme's colours.
        QPainter tint(&pixmap);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(pixmap.rect(), LauncherPalette::accent);
        tint.end();
        painter.drawPixmap(symbolBox, pixmap);
        return;
    }
    // A symbol without a drawing of ours, or none: the circle.
    painter.setPen(QPen(LauncherPalette::accent, 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QRectF(symbolBox).adjusted(1, 1, -1, -1));
}

void LauncherRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_selected) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), radius, radius);
        painter.fillPath(shape, LauncherPalette::selectedRow);
    }
    const QRect inner = rect().adjusted(padding, padding, -padding, -padding);
    const QRect iconBox(inner.left(), inner.center().y() - iconSide / 2 + 1, iconSide, iconSide);
    paintIcon(painter, iconBox);

    int right = inner.right();
    if (m_selected) {
        const QFont mark = sized(font(), 12);
        painter.setFont(mark);
        painter.setPen(LauncherPalette::quiet);
        const int width = QFontMetrics(mark).horizontalAdvance(u"↵"_s);
        painter.drawText(QRect(right - width, inner.top(), width + 1, inner.height()),
            Qt::AlignRight | Qt::AlignVCenter, u"↵"_s);
        right -= width + spacing;
    }
    const int left = iconBox.right() + 1 + spacing;
    const QFont titleFont = sized(font(), titleSize, QFont::Medium);
    const QFont subtitleFont = sized(font(), subtitleSize);
    const QFontMetrics titleMetrics(titleFont);
    const QFontMetrics subtitleMetrics(subtitleFont);
    const int textHeight = titleMetrics.height() + 1 + subtitleMetrics.height();
    const int top = inner.center().y() - textHeight / 2 + 1;
    const int width = std::max(0, right - left);

    painter.setFont(titleFont);
    painter.setPen(LauncherPalette::ink);
    painter.drawText(QRect(left, top, width, titleMetrics.height()),
        Qt::AlignLeft | Qt::AlignVCenter,
        titleMetrics.elidedText(m_item.title, Qt::ElideRight, width));
    painter.setFont(subtitleFont);
    painter.setPen(LauncherPalette::quiet);
    painter.drawText(QRect(left, top + titleMetrics.height() + 1, width, subtitleMetrics.height()),
        Qt::AlignLeft | Qt::AlignVCenter,
        subtitleMetrics.elidedText(m_item.subtitle, Qt::ElideMiddle, width));
}

LauncherList::LauncherList(QWidget* parent)
    : QScrollArea(parent)
    , m_content(new QWidget(this))
{
    setObjectName(u"list"_s);
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::NoFocus);
    viewport()->setAutoFillBackground(false);
    // A thin quiet indicator: the style's light bar would glare on the dark panel.
    verticalScrollBar()->setStyleSheet(
        u"QScrollBar:vertical { background: transparent; width: 8px; margin: 2px; }"
        " QScrollBar::handle:vertical { background: rgba(%1, %2, %3, 90); border-radius: 2px;"
        " min-height: 24px; }"
        " QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        " QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"_s
            .arg(LauncherPalette::quiet.red())
            .arg(LauncherPalette::quiet.green())
            .arg(LauncherPalette::quiet.blue()));
    m_content->setObjectName(u"listContent"_s);
    m_content->setAutoFillBackground(false);
    auto* rows = new QVBoxLayout(m_content);
    rows->setContentsMargins(8, 8, 8, 8);
    rows->setSpacing(2);
    rows->setAlignment(Qt::AlignTop);
    setWidget(m_content);
}

void LauncherList::setItems(
    const QList<LauncherItem>& items, int selection, const QString& emptyText)
{
    auto* rows = static_cast<QVBoxLayout*>(m_content->layout());
    // A row may be the one whose click rebuilt the list: everything goes once events run.
    while (QLayoutItem* entry = rows->takeAt(0)) {
        if (QWidget* widget = entry->widget()) {
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete entry;
    }
    m_rows.clear();

    auto text = [this](const QString& name, const QColor& colour) {
        auto* label = new QLabel(m_content);
        label->setObjectName(name);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, colour);
        label->setPalette(palette);
        return label;
    };
    if (items.isEmpty()) {
        QLabel* empty = text(u"emptyList"_s, LauncherPalette::quiet);
        empty->setMargin(16);
        empty->setText(emptyText);
        rows->addWidget(empty);
        empty->show();
    }
    for (qsizetype index = 0; index < items.size(); ++index) {
        const LauncherItem& item = items.at(index);
        if (index == 0 || items.at(index - 1).kind != item.kind) {
            QLabel* header = text(u"sectionHeader"_s, LauncherPalette::quiet);
            header->setFont(sized(header->font(), 10, QFont::DemiBold));
            header->setContentsMargins(10, 8, 10, 2);
            header->setText(toString(item.kind).toUpper());
            rows->addWidget(header);
            header->show();
        }
        auto* row = new LauncherRow(item, m_content);
        rows->addWidget(row);
        // Shown now, not when events run, so that the height below counts it.
        row->show();
        m_rows.append(row);
    }
    setSelection(selection, false);
    rows->activate();
    const int content = m_content->sizeHint().height();
    setFixedHeight(std::min(content, maxHeight));
    setVerticalScrollBarPolicy(
        content > maxHeight ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void LauncherList::setSelection(int selection, bool scroll)
{
    for (qsizetype index = 0; index < m_rows.size(); ++index)
        m_rows.at(index)->setSelected(index == selection);
    if (!scroll || selection < 0 || selection >= m_rows.size())
        return;
    m_content->layout()->activate();
    ensureWidgetVisible(m_rows.at(selection), 0, 0);
}
