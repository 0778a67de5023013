#include "VunKit/Views/WhatsNewView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QLabel* label(const QString& text, const QString& name, QWidget* parent,
    Qt::TextFormat format = Qt::PlainText)
{
    auto* out = new QLabel(text, parent);
    out->setObjectName(name);
    out->setTextFormat(format);
    out->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return out;
}

QFont sized(QFont font, int pixels, bool bold)
{
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

} // namespace

QString WhatsNewView::bulletHtml(const QString& bullet)
{
    QString html;
    for (const WhatsNew::Run& run : WhatsNew::styled(bullet)) {
        const QString text = run.text.toHtmlEscaped();
        html += run.strong ? u"<b>"_s + text + u"</b>"_s : text;
    }
    return html;
}

WhatsNewView::WhatsNewView(const QString& appName, const QList<ChangelogEntry>& entries,
    std::function<void()> close, QWidget* parent)
    : QWidget(parent)
    , m_close(std::move(close))
{
    setObjectName(u"whatsNew"_s);
    setFixedSize(520, 460);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);

    auto* heading = label(u"Quoi de neuf dans "_s + appName, u"heading"_s, this);
    heading->setFont(sized(font(), 22, true)); // title 2
    column->addWidget(heading);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(u"entries"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* content = new QWidget(scroll);
    content->setObjectName(u"entriesContent"_s);
    auto* list = new QVBoxLayout(content);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(16);
    if (entries.isEmpty()) {
        auto* empty = label(u"Rien de nouveau à te montrer pour l’instant."_s, u"empty"_s, content);
        QPalette secondary = empty->palette();
        secondary.setColor(QPalette::WindowText, secondary.color(QPalette::PlaceholderText));
        empty->setPalette(secondary);
        list->addWidget(empty);
    }
    for (const ChangelogEntry& entry : entries) {
        auto* block = new QWidget(content);
        block->setObjectName(u"entry-"_s + entry.version);
        auto* lines = new QVBoxLayout(block);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(6);
        QString header = u"Version "_s + entry.version;
        if (entry.title)
            header += u" — "_s + *entry.title;
        auto* title = label(header, u"entryHeader"_s, block);
        title->setFont(sized(font(), 13, true)); // headline
        lines->addWidget(title);
        for (const QString& bullet : entry.bullets) {
            auto* row = new QHBoxLayout;
            row->setSpacing(6);
            auto* sign = label(u"•"_s, u"bulletSign"_s, block);
            row->addWidget(sign, 0, Qt::AlignTop);
            auto* text = label(bulletHtml(bullet), u"bullet"_s, block, Qt::RichText);
            text->setWordWrap(true);
            row->addWidget(text, 1);
            lines->addLayout(row);
        }
        list->addWidget(block);
    }
    list->addStretch(1);
    scroll->setWidget(content);
    column->addWidget(scroll, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* closeButton = new QPushButton(u"Fermer"_s, this);
    closeButton->setObjectName(u"close"_s);
    closeButton->setDefault(true);
    closeButton->setAutoDefault(true);
    connect(closeButton, &QPushButton::clicked, this, [this] {
        if (m_close)
            m_close();
    });
    buttons->addWidget(closeButton);
    column->addLayout(buttons);
}
