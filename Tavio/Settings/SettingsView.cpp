/*
 * Builds the settings window's sidebar and form and keeps them in step with the model's section
 * and the search text. A click on a row emits tabChosen, and chooseTab() then clears the search
 * and sets the model's section. Search edits and section changes both end in rebuild(), which lays
 * the form out again only when the list of sections differs from m_shown. m_panes holds the panes
 * in use by section, and m_building holds rebuild() back while chooseTab() is halfway. Messages
 * take a separate path from the model to showMessage().
 */
#include "Tavio/Settings/SettingsView.h"

#include "Tavio/Settings/Palette.h"
#include "Tavio/Settings/SettingsModel.h"
#include "Tavio/Settings/SettingsRows.h"
#include "Tavio/Support/Pill.h"
#include "Tavio/Support/Symbols.h"
#include "VunKit/Views/AppBackdrop.h"
#include "VunKit/Views/AppIdentity.h"
#include "VunKit/Views/AppSidebar.h"

#include <QAction>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The sidebar's shade: black at 18 % over the window's colour.
class Shade : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0, 0, 0, 46));
    }
};

// The message bar's ground: amber at 15 %.
class MessageBar : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QColor ground = Palette::amber;
        ground.setAlphaF(0.15);
        painter.fillRect(rect(), ground);
    }
};

} // namespace

SettingsSidebar::SettingsSidebar(QWidget* parent)
    : QWidget(parent)
    , m_search(new QLineEdit(this))
{
    setObjectName(u"settingsSidebar"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 6, 0, 0);
    column->setSpacing(8);
    m_search->setObjectName(u"search"_s);
    m_search->setPlaceholderText(u"Rechercher"_s);
    // Qt's own clear button reads its picture through every image plugin it has, which then
    // stay loaded: the drawn cross clears the same way.
    QAction* clear = m_search->addAction(
        Symbols::icon(u"xmark"_s, Palette::quiet), QLineEdit::TrailingPosition);
    clear->setObjectName(u"clearSearch"_s);
    clear->setVisible(false);
    connect(m_search, &QLineEdit::textChanged, clear,
        [clear](const QString& text) { clear->setVisible(!text.isEmpty()); });
    // clear() emits textChanged but not textEdited, which Qt keeps for edits by the user. It is
    // emitted by hand so that a click on the cross looks like an edit to anything listening for
    // one.
    connect(clear, &QAction::triggered, m_search, [this] {
        m_search->clear();
        Q_EMIT m_search->textEdited(QString());
    });
    auto* field = new QHBoxLayout;
    field->setContentsMargins(10, 0, 10, 0);
    field->addWidget(m_search);
    column->addLayout(field);
    for (const SettingsTab tab : allSettingsTabs()) {
        auto* row = new AppSidebarRow(AppIdentity::tavio(), title(tab), false, this);
        row->setObjectName(u"tab:"_s + toString(tab));
        row->setCursor(Qt::PointingHandCursor);
        // The rows' clicks reach the sidebar through eventFilter(), which finds the tab by looking
        // the row up in m_rows.
        row->installEventFilter(this);
        m_rows.insert(tab, row);
        column->addWidget(row);
    }
    column->addStretch(1);
}

QWidget* SettingsSidebar::framed(SettingsSidebar* sidebar)
{
    auto* shade = new Shade;
    // The footer takes its secondary colour when it is built: readable on the shade.
    QPalette colours = shade->palette();
    colours.setColor(QPalette::PlaceholderText, Palette::quiet);
    colours.setColor(QPalette::WindowText, Palette::text);
    shade->setPalette(colours);
    auto* column = new QVBoxLayout(shade);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new AppSidebar(AppIdentity::tavio(), sidebar, shade));
    shade->setFixedWidth(180);
    return shade;
}

QWidget* SettingsSidebar::divider()
{
    auto* line = new QWidget;
    line->setObjectName(u"divider"_s);
    line->setFixedWidth(1);
    // A plain child widget does not paint its own background, so without this the line's colour
    // would not show.
    line->setAutoFillBackground(true);
    QPalette colours = line->palette();
    colours.setColor(QPalette::Window, QColor(255, 255, 255, 38));
    line->setPalette(colours);
    return line;
}

void SettingsSidebar::setSelection(std::optional<SettingsTab> tab)
{
    m_selection = tab;
    // Every row is set to true or false, so the previous highlight goes without being remembered.
    // With nullopt, every row gets false.
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it)
        it.value()->setSelected(tab && *tab == it.key());
}

bool SettingsSidebar::eventFilter(QObject* watched, QEvent* event)
{
    // The type is checked before the cast, which is valid only for a mouse event. A left release
    // on a row is consumed by returning true; everything else goes on to the base class.
    if (event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it) {
            if (it.value() == watched) {
                Q_EMIT tabChosen(it.key());
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

SettingsView::SettingsView(SettingsModel& model, SettingsContext context, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_context(std::move(context))
    , m_sidebar(new SettingsSidebar)
{
    setObjectName(u"settingsView"_s);
    auto* inner = new QWidget;
    auto* line = new QHBoxLayout(inner);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(0);

    line->addWidget(SettingsSidebar::framed(m_sidebar));
    line->addWidget(SettingsSidebar::divider());

    auto* content = new QWidget;
    auto* contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(0, 0, 0, 0);
    contentColumn->setSpacing(0);
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(u"scroll"_s);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_form = new QWidget;
    m_form->setObjectName(u"form"_s);
    m_form->setAutoFillBackground(false);
    m_formColumn = new QVBoxLayout(m_form);
    m_formColumn->setContentsMargins(20, 14, 20, 14);
    m_formColumn->setSpacing(10);
    m_scroll->setWidget(m_form);
    contentColumn->addWidget(m_scroll, 1);

    m_messageBar = new MessageBar;
    m_messageBar->setObjectName(u"messageBar"_s);
    auto* bar = new QHBoxLayout(m_messageBar);
    bar->setContentsMargins(16, 8, 16, 8);
    m_message = SettingsStyle::label({}, Palette::text, m_messageBar);
    m_message->setObjectName(u"message"_s);
    bar->addWidget(m_message, 1);
    auto* ok = new Pill(u"OK"_s, m_messageBar);
    ok->setObjectName(u"messageOK"_s);
    bar->addWidget(ok);
    // Changes only the model. The bar itself follows in showMessage(), when the model emits
    // messageChanged.
    connect(ok, &QPushButton::clicked, this, [this] { m_model.setMessage(std::nullopt); });
    contentColumn->addWidget(m_messageBar);
    line->addWidget(content, 1);

    auto* backdrop = new AppBackdrop(AppIdentity::tavio(), Palette::panel, inner);
    auto* whole = new QVBoxLayout(this);
    whole->setContentsMargins(0, 0, 0, 0);
    whole->addWidget(backdrop);

    SettingsStyle::apply(this);

    connect(m_sidebar->search(), &QLineEdit::textChanged, this, &SettingsView::rebuild);
    connect(m_sidebar, &SettingsSidebar::tabChosen, this, &SettingsView::chooseTab);
    // The flush comes before the rebuild because the rebuild can discard the panes of the section
    // being left.
    connect(&m_model, &SettingsModel::sectionChanged, this, [this] {
        m_model.flush();
        rebuild();
    });
    connect(&m_model, &SettingsModel::messageChanged, this, &SettingsView::showMessage);
    // The signals report only later changes, so the starting section and message are shown by
    // hand.
    rebuild();
    showMessage();
}

QLineEdit* SettingsView::search() const
{
    return m_sidebar->search();
}

QList<SettingsSection> SettingsView::panes() const
{
    return SettingsSections::shown(
        search()->text(), m_model.section(), m_model.services().defaults);
}

std::optional<SettingsTab> SettingsView::selection() const
{
    // Tests for any text, not for a blank query: a single space removes the highlight although the
    // form still shows the current tab's sections.
    if (!search()->text().isEmpty())
        return std::nullopt;
    return tabOf(m_model.section());
}

void SettingsView::chooseTab(SettingsTab tab)
{
    // clear() emits textChanged at once, which would run rebuild() with the old section still in
    // the model. The flag skips that passing state.
    m_building = true;
    search()->clear();
    m_building = false;
    const QList<SettingsSection> sections
        = SettingsSections::panes(tab, m_model.services().defaults);
    m_model.setSection(sections.isEmpty() ? SettingsSection::general : sections.first());
    // Covers a section that stays the same, as when a search is left for the tab already current.
    // If the model's signal has already rebuilt the form, the lists match and this call returns
    // early.
    rebuild();
    // That early return skips the scroll reset in rebuild(), so a click on the current tab returns
    // to the top from here.
    m_scroll->verticalScrollBar()->setValue(0);
}

void SettingsView::rebuild()
{
    if (m_building)
        return;
    m_sidebar->setSelection(selection());
    const QList<SettingsSection> sections = panes();
    // An unchanged list keeps the layout and scroll position while the user types. An empty list
    // is never skipped, because the notice quotes the query: going from "xyz" to "xyzz" matches
    // nothing both times but needs new text.
    if (sections == m_shown && !sections.isEmpty())
        return;
    m_shown = sections;

    // Panes of sections still shown keep their state; the others go.
    while (QLayoutItem* item = m_formColumn->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            const bool kept
                = sections.contains(SettingsSection(widget->property("settingsPane").toInt()));
            // Headers and the notice carry no "settingsPane" property and are made afresh each
            // time. An invalid property reads as 0, which could pass for a real section, so
            // validity decides before kept does.
            if (!widget->property("settingsPane").isValid()) {
                delete widget;
            } else {
                // A kept pane is only hidden, which preserves its state until it is laid out
                // again. A dropped one goes through deleteLater(), so it is not destroyed in the
                // middle of a handler of its own that may have led here.
                widget->hide();
                if (!kept)
                    widget->deleteLater();
            }
        }
        // takeAt() hands over the layout item, and deleting it does not delete its widget. The
        // stretch at the end has no widget and needs only this.
        delete item;
    }
    // A pane awaiting deleteLater() still has a non-null pointer, so the section is tested too.
    // Otherwise a section that came back before the deletion ran would reuse a pane about to
    // vanish.
    for (auto it = m_panes.begin(); it != m_panes.end();) {
        if (!it.value() || !sections.contains(it.key()))
            it = m_panes.erase(it);
        else
            ++it;
    }

    if (sections.isEmpty()) {
        auto* none = SettingsStyle::label(
            u"Rien ne correspond à « "_s + search()->text() + u" »."_s, Palette::quiet, m_form);
        none->setObjectName(u"noMatch"_s);
        m_formColumn->addWidget(none);
    }
    for (const SettingsSection section : sections) {
        // A single section needs no header: the links tab holds just the launcher and shows it
        // bare, while two or more search results are each titled.
        if (sections.size() >= 2) {
            QLabel* header = SettingsStyle::label(title(section), Palette::text, m_form);
            header->setObjectName(u"header:"_s + toString(section));
            QFont font = header->font();
            font.setPointSizeF(font.pointSizeF() * 1.25);
            font.setWeight(QFont::DemiBold);
            header->setFont(font);
            m_formColumn->addWidget(header);
        }
        // Indexing inserts a null pointer for a new section, and assigning through the reference
        // stores the pane in the hash. The pointer turns null by itself if the pane is deleted
        // elsewhere.
        QPointer<QWidget>& made = m_panes[section];
        if (!made) {
            made = pane(section);
            made->setObjectName(u"pane:"_s + toString(section));
            // Marks the widget as a pane and records its section, which the clearing loop above
            // reads on the next rebuild.
            made->setProperty("settingsPane", int(section));
        }
        made->setParent(m_form);
        m_formColumn->addWidget(made);
        // Kept panes were hidden when taken out of the layout, so they have to be shown again.
        made->show();
    }
    // Takes up the spare height so that short forms stay at the top. The next rebuild removes it
    // with the other items.
    m_formColumn->addStretch(1);
    // Another page opens at its top, not where the last one was left.
    m_scroll->verticalScrollBar()->setValue(0);
}

void SettingsView::showMessage()
{
    const std::optional<QString>& message = m_model.message();
    m_message->setText(message.value_or(QString()));
    // Visibility follows the presence of a message, not its text: an empty string that is set
    // still shows the bar, while nullopt hides it.
    m_messageBar->setVisible(message.has_value());
}
