#include "Tavio/Launcher/LauncherView.h"

#include "Tavio/Launcher/LauncherBodyParts.h"
#include "Tavio/Launcher/LauncherChatBody.h"
#include "Tavio/Launcher/LauncherChips.h"
#include "Tavio/Launcher/LauncherFormBodies.h"
#include "Tavio/Launcher/LauncherModel.h"
#include "Tavio/Launcher/LauncherPalette.h"
#include "Tavio/Launcher/LauncherRow.h"
#include "Tavio/Notch/AvatarView.h"
#include "Tavio/Voice/Voice.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

using LauncherBodyParts::sized;

void colour(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    widget->setPalette(palette);
}

QLabel* label(const QString& name, int pixels, const QColor& textColour, QWidget* parent)
{
    auto* text = new QLabel(parent);
    text->setObjectName(name);
    text->setFont(sized(text->font(), pixels));
    colour(text, textColour);
    return text;
}

QPainterPath frame(const QRectF& box)
{
    QPainterPath path;
    path.addRoundedRect(box, LauncherView::radius, LauncherView::radius);
    return path;
}

// The footer's band, its lower corners following the view's rounding.
class FooterBand final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QWidget* view = parentWidget();
        QPainterPath band;
        band.addRect(QRectF(rect()));
        const QPainterPath shape = frame(QRectF(view->rect())).translated(-QPointF(pos()));
        painter.fillPath(band.intersected(shape), LauncherPalette::footer);
    }
};

// The view's outline, drawn over every child so that no band hides it.
class Outline final : public QWidget {
public:
    explicit Outline(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(u"outline"_s);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(LauncherPalette::line, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(frame(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5)));
    }
};

// The recording dot of the dictation line.
class Dot final : public QWidget {
public:
    explicit Dot(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(u"dictationDot"_s);
        setFixedSize(8, 8);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(LauncherPalette::recording);
        painter.drawEllipse(QRectF(rect()));
    }
};

// A one-pixel rule in the line colour.
class Divider final : public QWidget {
public:
    explicit Divider(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(u"divider"_s);
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(rect(), LauncherPalette::line);
    }
};

// A one-line text that gives way to its neighbours, elided where it no longer fits.
class HintLabel final : public QLabel {
public:
    using QLabel::QLabel;

    QSize minimumSizeHint() const override { return { 0, QLabel::minimumSizeHint().height() }; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QRect box = contentsRect();
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(box, int(alignment()) | Qt::TextSingleLine,
            fontMetrics().elidedText(text(), Qt::ElideRight, box.width()));
    }
};

} // namespace

// The header's microphone: a stop disc in the recording red while the voice listens.
class LauncherVoiceButton final : public QAbstractButton {
public:
    explicit LauncherVoiceButton(QWidget* parent)
        : QAbstractButton(parent)
    {
        setObjectName(u"voice"_s);
        setFocusPolicy(Qt::NoFocus);
        setFixedSize(20, 20);
        setListening(false);
    }

    bool listening() const { return m_listening; }
    void setListening(bool listening)
    {
        m_listening = listening;
        setToolTip(listening ? u"Envoyer maintenant"_s
                             : u"Parler à Tavio : j'envoie dès que tu t'arrêtes"_s);
        setAccessibleName(listening ? u"Arrêter et envoyer"_s : u"Parler à Tavio"_s);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2); // 16 x 16
        if (m_listening) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(LauncherPalette::recording);
            painter.drawEllipse(box);
            painter.setBrush(LauncherPalette::panel);
            const double side = box.width() * 0.36;
            painter.drawRoundedRect(
                QRectF(box.center().x() - side / 2, box.center().y() - side / 2, side, side), 1, 1);
            return;
        }
        const double u = box.width() / 16;
        painter.setPen(Qt::NoPen);
        painter.setBrush(LauncherPalette::quiet);
        painter.drawRoundedRect(QRectF(box.left() + 5 * u, box.top(), 6 * u, 10 * u), 3 * u, 3 * u);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(LauncherPalette::quiet, 1.4 * u, Qt::SolidLine, Qt::RoundCap));
        painter.drawArc(
            QRectF(box.left() + 2.5 * u, box.top() + 3 * u, 11 * u, 9.5 * u), 180 * 16, 180 * 16);
        painter.drawLine(QPointF(box.center().x(), box.top() + 12.5 * u),
            QPointF(box.center().x(), box.top() + 15 * u));
    }

private:
    bool m_listening = false;
};

LauncherView::LauncherView(LauncherModel& model, Voice& voice, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_voice(voice)
{
    setObjectName(u"launcherView"_s);
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedWidth(panelWidth);
    QPalette palette = this->palette();
    for (const QPalette::ColorRole role :
        { QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::BrightText })
        palette.setColor(role, LauncherPalette::ink);
    palette.setColor(QPalette::PlaceholderText, LauncherPalette::quiet);
    palette.setColor(QPalette::Window, LauncherPalette::panel);
    palette.setColor(QPalette::Base, Qt::transparent);
    setPalette(palette);

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->setAlignment(Qt::AlignTop);
    stack->addWidget(makeHeader());
    stack->addWidget(makeDictation());

    m_body = new QWidget(this);
    m_body->setObjectName(u"body"_s);
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_bodyLayout->setSpacing(0);
    m_searchBody = makeSearchBody();
    m_bodyLayout->addWidget(m_searchBody);
    stack->addWidget(m_body);

    m_flash = label(u"flash"_s, 12, LauncherPalette::quiet, this);
    m_flash->setContentsMargins(18, 0, 18, 10);
    m_flash->setWordWrap(true);
    stack->addWidget(m_flash);
    stack->addWidget(makeFooter());
    m_outline = new Outline(this);

    connect(&m_model, &LauncherModel::modeChanged, this, &LauncherView::onModeChanged);
    connect(&m_model, &LauncherModel::queryChanged, this, &LauncherView::onQueryChanged);
    connect(&m_model.search(), &LauncherSearch::itemsChanged, this, &LauncherView::rebuildList);
    connect(&m_model.search(), &LauncherSearch::selectionChanged, this,
        [this] { m_list->setSelection(m_model.search().selection(), true); });
    for (const auto signal : { &LauncherChat::turnsChanged, &LauncherChat::providerChanged,
             &LauncherChat::attachmentChanged, &LauncherChat::lastFromVoiceChanged,
             &LauncherChat::askingChanged })
        connect(&m_model.chat(), signal, this, &LauncherView::updateTexts);
    for (const auto signal :
        { &LauncherForms::pendingScriptChanged, &LauncherForms::pendingLinkChanged })
        connect(&m_model.forms(), signal, this, &LauncherView::updateTexts);
    connect(&m_model, &LauncherModel::flashChanged, this, [this] {
        m_flash->setText(m_model.flash().value_or(QString()));
        m_flash->setVisible(m_model.flash().has_value());
        fitHeight();
    });
    connect(&m_voice, &Voice::listeningChanged, this, &LauncherView::onVoiceChanged);
    connect(&m_voice, &Voice::partialChanged, this, &LauncherView::onVoiceChanged);

    // The four forms and the chat, each shown in its own mode.
    setBody(LauncherMode::argument, new ArgumentBody(m_model.forms()));
    setBody(LauncherMode::confirmScript, new ConfirmBody(m_model.forms()));
    auto* newLink = new NewLinkBody(m_model.forms());
    setBody(LauncherMode::newLink, newLink);
    // Tab is left to the field in this form: it goes on to the address.
    QWidget::setTabOrder(m_query, newLink->field());
    setBody(LauncherMode::newReminder, new NewReminderBody(m_model.forms()));
    auto* ask = new AskBody(m_model.chat(), m_voice);
    connect(ask, &AskBody::queryFocusWanted, m_query, qOverload<>(&QWidget::setFocus));
    setBody(LauncherMode::ask, ask);

    m_query->setText(m_model.query());
    m_flash->setText(m_model.flash().value_or(QString()));
    m_flash->setVisible(m_model.flash().has_value());
    onVoiceChanged();
    rebuildList();
    onModeChanged();
}

QWidget* LauncherView::makeHeader()
{
    auto* header = new QWidget(this);
    header->setObjectName(u"header"_s);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(18, 14, 18, 14);
    row->setSpacing(12);

    m_face = new AvatarView(m_model.faceMood(), 0.2, false, header);
    m_face->setObjectName(u"face"_s);
    row->addWidget(m_face, 0, Qt::AlignVCenter);

    m_query = new QLineEdit(header);
    m_query->setObjectName(u"query"_s);
    m_query->setFrame(false);
    m_query->setFont(sized(m_query->font(), 20));
    m_query->setAttribute(Qt::WA_MacShowFocusRect, false);
    connect(m_query, &QLineEdit::textEdited, this,
        [this](const QString& text) { m_model.setQuery(text); });
    row->addWidget(m_query, 1, Qt::AlignVCenter);

    m_voiceButton = new LauncherVoiceButton(header);
    connect(
        m_voiceButton, &QAbstractButton::clicked, this, [this] { m_model.chat().toggleVoice(); });
    row->addWidget(m_voiceButton, 0, Qt::AlignVCenter);

    m_tabHint = label(u"tabHint"_s, 11, LauncherPalette::quiet, header);
    // A rounded outline: the label's own frame, drawn by the style sheet.
    m_tabHint->setStyleSheet(
        u"QLabel { border: 1px solid rgb(%1, %2, %3); border-radius: 6px;"
        " padding: 3px 7px; color: rgb(%4, %5, %6); }"_s.arg(LauncherPalette::line.red())
            .arg(LauncherPalette::line.green())
            .arg(LauncherPalette::line.blue())
            .arg(LauncherPalette::quiet.red())
            .arg(LauncherPalette::quiet.green())
            .arg(LauncherPalette::quiet.blue()));
    row->addWidget(m_tabHint, 0, Qt::AlignVCenter);
    return header;
}

QWidget* LauncherView::makeDictation()
{
    m_dictation = new QWidget(this);
    m_dictation->setObjectName(u"dictation"_s);
    auto* row = new QHBoxLayout(m_dictation);
    row->setContentsMargins(18, 0, 18, 12);
    row->setSpacing(8);
    row->addWidget(new Dot(m_dictation), 0, Qt::AlignVCenter);
    m_dictationText = label(u"dictationText"_s, 14, LauncherPalette::quiet, m_dictation);
    m_dictationText->setWordWrap(true);
    m_dictationText->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // At most three lines of the live transcript.
    m_dictationText->setMaximumHeight(3 * QFontMetrics(m_dictationText->font()).lineSpacing());
    row->addWidget(m_dictationText, 1);
    return m_dictation;
}

QWidget* LauncherView::makeSearchBody()
{
    auto* body = new QWidget(m_body);
    body->setObjectName(u"searchBody"_s);
    auto* stack = new QVBoxLayout(body);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    m_filterBar = new LauncherFilterBar(m_model, body);
    m_filterBar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(m_filterBar, &LauncherFilterBar::focusQuery, this, &LauncherView::focusQuery);
    stack->addWidget(m_filterBar);
    stack->addWidget(new Divider(body));

    m_list = new LauncherList(body);
    stack->addWidget(m_list);
    return body;
}

QWidget* LauncherView::makeFooter()
{
    auto* footer = new FooterBand(this);
    footer->setObjectName(u"footer"_s);
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(footerInset, 9, footerInset, 9);
    row->setSpacing(footerGap);
    // The note says what leaves the computer: it wraps rather than lose its end.
    m_footerLeft = new QLabel(footer);
    m_footerLeft->setWordWrap(true);
    m_footerLeft->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_footerRight = new HintLabel(footer);
    m_footerRight->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (QLabel* hint : { m_footerLeft, m_footerRight }) {
        hint->setFont(sized(hint->font(), 11));
        colour(hint, LauncherPalette::quiet);
    }
    m_footerLeft->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_footerRight->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_footerLeft->setObjectName(u"footerLeft"_s);
    m_footerRight->setObjectName(u"footerRight"_s);
    row->addWidget(m_footerLeft, 1);
    row->addStretch(0);
    row->addWidget(m_footerRight, 0);
    return footer;
}

namespace {

// How many lines the note takes, wrapped at that width, whatever the font's leading.
int noteLines(const QFontMetrics& metrics, const QString& note, int width)
{
    const int height
        = metrics.boundingRect(QRect(0, 0, width, 1000), Qt::TextWordWrap, note).height();
    return (height + metrics.lineSpacing() / 2) / metrics.lineSpacing();
}

} // namespace

QString LauncherView::fittedHints(
    const QString& note, const QString& hints, const QFont& font, int width)
{
    const QFontMetrics metrics(font);
    const QString separator = u" · "_s;
    const QStringList parts = hints.split(separator);
    // Kept to the last: the first Return hint and the closing esc one; the others go from the
    // right, the later a hint, the less it is needed.
    QList<int> order;
    const qsizetype enter = parts.indexOf(QRegularExpression(u"^↵"_s));
    for (qsizetype i = parts.size() - 2; i >= 0; --i)
        if (i != enter)
            order.append(int(i));
    QList<bool> kept(parts.size(), true);
    const auto joined = [&] {
        QStringList shown;
        for (qsizetype i = 0; i < parts.size(); ++i)
            if (kept[i])
                shown.append(parts[i]);
        return shown.join(separator);
    };
    // The note fits when it takes two lines at most beside the hints.
    const auto fits = [&](const QString& right) {
        const int room
            = width - (right.isEmpty() ? 0 : metrics.horizontalAdvance(right) + footerGap);
        if (room <= 0)
            return false;
        const QRect needed = metrics.boundingRect(QRect(0, 0, room, 1000), Qt::TextWordWrap, note);
        return needed.width() <= room && noteLines(metrics, note, room) <= 2;
    };
    QString right = joined();
    for (const int part : std::as_const(order)) {
        if (fits(right))
            break;
        kept[part] = false;
        right = joined();
    }
    return right;
}

void LauncherView::setBody(LauncherMode mode, QWidget* body)
{
    if (QWidget* old = m_bodies.value(int(mode)); old && old != body)
        old->deleteLater();
    body->setParent(m_body);
    m_bodyLayout->addWidget(body);
    m_bodies.insert(int(mode), body);
    body->installEventFilter(this);
    onModeChanged();
}

void LauncherView::onModeChanged()
{
    const LauncherMode mode = m_model.mode();
    const bool list = m_model.isList();
    m_searchBody->setVisible(list);
    m_filterBar->setVisible(mode == LauncherMode::search);
    for (auto it = m_bodies.cbegin(); it != m_bodies.cend(); ++it)
        if (it.value())
            it.value()->setVisible(!list && it.key() == int(mode));
    updateTexts();
    // The empty list's text depends on the mode.
    if (m_model.search().items().isEmpty())
        rebuildList();
    m_outline->raise();
    fitHeight();
}

void LauncherView::onQueryChanged()
{
    if (m_query->text() != m_model.query())
        m_query->setText(m_model.query());
    if (m_model.search().items().isEmpty())
        rebuildList();
}

void LauncherView::onVoiceChanged()
{
    const bool listening = m_voice.listening();
    m_voiceButton->setListening(listening);
    m_dictation->setVisible(listening);
    const QString& partial = m_voice.partial();
    m_dictationText->setText(
        partial.isEmpty() ? u"J'écoute… parle, j'envoie dès que tu t'arrêtes."_s : partial);
    colour(m_dictationText, partial.isEmpty() ? LauncherPalette::quiet : LauncherPalette::ink);
    fitHeight();
}

void LauncherView::updateTexts()
{
    m_query->setPlaceholderText(placeholder(m_model));
    const QString note = footerLeft(m_model);
    const QString allHints = footerRight(m_model);
    const QString hints
        = fittedHints(note, allHints, m_footerRight->font(), panelWidth - 2 * footerInset);
    m_footerLeft->setText(note);
    m_footerRight->setText(hints);
    m_footerRight->setToolTip(allHints);
    const QFontMetrics metrics(m_footerRight->font());
    m_footerRight->setFixedWidth(metrics.horizontalAdvance(hints) + 1);
    // A note that wraps is cut into lines of even length, not one word left alone below.
    const int room = panelWidth - 2 * footerInset - footerGap - m_footerRight->width();
    const auto lines = [&](int width) { return noteLines(metrics, note, width); };
    int width = room;
    if (const int wanted = room > 0 ? lines(room) : 1; wanted > 1) {
        for (int low = room / 2; low < width;) {
            const int middle = (low + width) / 2;
            if (lines(middle) <= wanted)
                width = middle;
            else
                low = middle + 1;
        }
    }
    m_footerLeft->setMaximumWidth(std::max(width + 1, 1));
    m_tabHint->setText(
        m_model.mode() == LauncherMode::ask ? u"Tab · rechercher"_s : u"Tab · demander"_s);
    m_face->setMood(m_model.faceMood());
}

void LauncherView::rebuildList()
{
    m_list->setItems(m_model.search().items(), m_model.search().selection(),
        m_model.mode() == LauncherMode::clipboard && m_model.query().isEmpty()
            ? u"Rien de copié pour l'instant."_s
            : u"Rien trouvé"_s);
    fitHeight();
}

void LauncherView::focusQuery()
{
    m_query->setFocus(Qt::OtherFocusReason);
}

bool LauncherView::focused() const
{
    return m_query->hasFocus();
}

QString LauncherView::placeholder(const LauncherModel& model)
{
    switch (model.mode()) {
    case LauncherMode::search:
        return u"Rechercher une app, un fichier, un lien…"_s;
    case LauncherMode::ask:
        return model.chat().turns().isEmpty() ? u"Pose ta question…"_s : u"Ta réponse…"_s;
    case LauncherMode::argument: {
        if (const auto& script = model.forms().pendingScript()) {
            QStringList pieces;
            for (const ScriptArgument& argument : script->arguments)
                pieces.append(
                    argument.placeholder + (argument.optional ? u" (facultatif)"_s : QString()));
            return script->title + u" : "_s + pieces.join(u" | "_s);
        }
        if (const auto& link = model.forms().pendingLink())
            return link->name + u" : "_s + link->argumentNames().join(u" | "_s);
        return {};
    }
    case LauncherMode::confirmScript:
        return {};
    case LauncherMode::newLink:
        return u"Nom du lien"_s;
    case LauncherMode::newReminder:
        return u"De quoi te rappeler ?"_s;
    case LauncherMode::clipboard:
        return u"Chercher dans ce que tu as copié…"_s;
    case LauncherMode::bookmarks:
        return u"Chercher dans les favoris…"_s;
    }
    return {};
}

QString LauncherView::footerLeft(const LauncherModel& model)
{
    switch (model.mode()) {
    case LauncherMode::clipboard:
        return u"Historique gardé sur cet ordinateur · Alt+Maj+V"_s;
    case LauncherMode::bookmarks:
        return u"Favoris de tes navigateurs, lus sur cet ordinateur"_s;
    case LauncherMode::ask: {
        const QString prefix
            = model.chat().lastFromVoice() ? u"Voix transcrite sur cet ordinateur · "_s : QString();
        if (model.chat().provider() == Provider::local)
            return prefix + u"Sur cet ordinateur : rien ne sort"_s;
        return prefix
            + (model.chat().attachment()
                    ? u"Envoyé à Claude : le texte de la conversation et la capture, rien d'autre"_s
                    : u"Envoyé à Claude : le texte de la conversation, rien d'autre"_s);
    }
    default:
        return u"Liens : links.json · Recherche locale, hors ligne OK"_s;
    }
}

QString LauncherView::footerRight(const LauncherModel& model)
{
    switch (model.mode()) {
    case LauncherMode::search:
        return u"↑↓ · ↵ ouvrir · Ctrl+↵ gestionnaire de fichiers · Ctrl+P épingler le lien"
               " · Ctrl+⌫ supprimer · esc"_s;
    case LauncherMode::ask:
        return (model.chat().turns().isEmpty() ? u"↵ envoyer"_s : u"↵ relancer"_s)
            + u" · maintiens Alt+Maj+Espace pour parler · Ctrl+1 Ctrl+2 modèle · esc"_s;
    case LauncherMode::argument:
        return model.forms().pendingScript() ? u"↵ lancer · esc retour"_s
                                             : u"↵ ouvrir · esc retour"_s;
    case LauncherMode::confirmScript:
        return u"↵ lancer · esc annuler"_s;
    case LauncherMode::newLink:
        return u"Tab champ suivant · ↵ enregistrer · esc annuler"_s;
    case LauncherMode::newReminder:
        return u"↵ enregistrer · esc annuler"_s;
    case LauncherMode::clipboard:
        return u"↑↓ · ↵ copier · Ctrl+S garder · Ctrl+⌫ supprimer · esc retour"_s;
    case LauncherMode::bookmarks:
        return u"↑↓ · ↵ ouvrir · esc retour"_s;
    }
    return {};
}

bool LauncherView::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    // What reaches the view's own layout is fresh already.
    if (event->type() == QEvent::LayoutRequest)
        fitLayout();
    return handled;
}

bool LauncherView::eventFilter(QObject* watched, QEvent* event)
{
    // A mode's body grew or shrank: the view is as tall as what it shows.
    if (event->type() == QEvent::LayoutRequest)
        QMetaObject::invokeMethod(this, &LauncherView::fitHeight, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

void LauncherView::fitHeight()
{
    // A nested layout's new size may stop at its own widget, its old hint kept by the layout
    // above: every section's hint is read afresh.
    for (QWidget* section : findChildren<QWidget*>())
        if (QLayout* nested = section->layout()) {
            nested->invalidate();
            section->updateGeometry();
        }
    fitLayout();
}

void LauncherView::fitLayout()
{
    QLayout* stack = layout();
    stack->activate();
    const int height = stack->hasHeightForWidth() ? stack->totalHeightForWidth(panelWidth)
                                                  : stack->totalSizeHint().height();
    if (height != this->height() || minimumHeight() != height)
        setFixedHeight(height);
}

void LauncherView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(frame(QRectF(rect())), LauncherPalette::panel);
}

void LauncherView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_outline->setGeometry(rect());
    m_outline->raise();
}

void LauncherView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    focusQuery();
}
