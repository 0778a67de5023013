#include "Tavio/Settings/TimerPane.h"

#include "Base/Defaults.h"
#include "Runner/RunnerClient.h"
#include "Tavio/Assistant/Assistant.h"
#include "Tavio/Settings/Palette.h"
#include "Tavio/Settings/ProjectCostsSection.h"
#include "Tavio/Settings/SettingsModel.h"
#include "Tavio/Settings/SettingsRows.h"
#include "Tavio/Settings/TimingsSection.h"
#include "Tavio/Support/Layouts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

using SettingsStyle::line;

TimerPane::TimerPane(SettingsModel& model, Defaults& defaults, Clock& clock, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_defaults(defaults)
    , m_runner(model.assistant().timer().runner())
    , m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(8);
    m_column->addWidget(general());
    m_column->addWidget(themes());
    m_timings = new TimingsSection(m_model.assistant(), clock, m_runner);
    m_column->addWidget(m_timings);
    placeCosts();

    connect(&m_model, &SettingsModel::changed, this, [this] {
        refreshTrust();
        refreshThemes();
    });
    connect(&m_defaults, &Defaults::changed, this, [this](const QString& key) {
        if (key == idleKey)
            refreshIdle();
    });
    refreshIdle();
    refreshTrust();
    refreshThemes();
}

void TimerPane::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    placeCosts();
}

QWidget* TimerPane::general()
{
    auto* section = new FormSection;
    section->setObjectName(u"general"_s);

    // A stepper of our own: a value stored out of range elsewhere is shown as it is.
    m_idleValue = new QLabel;
    m_idleValue->setObjectName(u"idleMinutes"_s);
    m_idleDown = new QPushButton(u"−"_s);
    m_idleDown->setObjectName(u"idleDown"_s);
    m_idleDown->setAccessibleName(u"Moins"_s);
    m_idleDown->setFixedWidth(28);
    m_idleUp = new QPushButton(u"+"_s);
    m_idleUp->setObjectName(u"idleUp"_s);
    m_idleUp->setAccessibleName(u"Plus"_s);
    m_idleUp->setFixedWidth(28);
    connect(m_idleDown, &QPushButton::clicked, this, [this] { step(-1); });
    connect(m_idleUp, &QPushButton::clicked, this, [this] { step(1); });
    auto* idleRow = new Row(u"Pause après inactivité"_s,
        u"Sans clavier ni souris pendant ce temps, le minuteur s'arrête de compter."_s,
        line({ m_idleValue, m_idleDown, m_idleUp }));
    idleRow->setObjectName(u"idleRow"_s);
    section->addRow(idleRow);

    m_titlesStatus = new StatusText(u"Autorisé"_s, true);
    m_titlesAllow = new QPushButton(u"Autoriser…"_s);
    m_titlesAllow->setObjectName(u"allowTitles"_s);
    // Titles are read wherever an X display answers; under Wayland, or without a display,
    // nothing the user can grant changes that.
    m_titlesAllow->setEnabled(false);
    m_titlesRow
        = new Row(u"Titres de fenêtres"_s, QString(), line({ m_titlesStatus, m_titlesAllow }));
    m_titlesRow->setObjectName(u"titlesRow"_s);
    section->addRow(m_titlesRow);
    return section;
}

QWidget* TimerPane::themes()
{
    auto* section = new FormSection(u"Thèmes"_s);
    section->setObjectName(u"themes"_s);
    m_themesUnreadable = SettingsStyle::label(
        u"themes.json est illisible : modification désactivée."_s, Palette::amber);
    m_themesUnreadable->setObjectName(u"themesUnreadable"_s);
    m_themesUnreadable->setContentsMargins(10, 6, 10, 6);
    section->addRow(m_themesUnreadable);
    auto* rows = new QWidget;
    rows->setObjectName(u"themeRows"_s);
    m_themeRows = new QVBoxLayout(rows);
    m_themeRows->setContentsMargins(10, 4, 10, 0);
    m_themeRows->setSpacing(4);
    section->addRow(rows);
    m_addTheme = new QPushButton(u"Ajouter un thème"_s);
    m_addTheme->setObjectName(u"addTheme"_s);
    connect(m_addTheme, &QPushButton::clicked, this, [this] {
        QList<SettingsModel::ThemeRow> themes = m_model.themes();
        themes.append({ QUuid::createUuid(), QString(), QString() });
        m_model.setThemes(themes);
    });
    QWidget* addLine = line({ m_addTheme });
    addLine->layout()->setContentsMargins(10, 4, 10, 6);
    qobject_cast<QHBoxLayout*>(addLine->layout())->addStretch(1);
    section->addRow(addLine);
    section->setFooter(
        u"Un mot-clé trouvé dans l'app, le titre ou le fichier range ce temps dans le thème."_s);
    return section;
}

qint64 TimerPane::idleMinutes() const
{
    return m_defaults.integer(idleKey).value_or(standardIdleMinutes);
}

void TimerPane::step(int by)
{
    const qint64 next
        = std::clamp<qint64>(idleMinutes() + by, minimumIdleMinutes, maximumIdleMinutes);
    m_defaults.set(idleKey, next);
    refreshIdle();
}

void TimerPane::refreshIdle()
{
    const qint64 minutes = idleMinutes();
    m_idleValue->setText(QString::number(minutes) + u" min"_s);
    m_idleDown->setEnabled(minutes > minimumIdleMinutes);
    m_idleUp->setEnabled(minutes < maximumIdleMinutes);
}

void TimerPane::refreshTrust()
{
    const bool trusted = m_model.trusted();
    m_titlesRow->setHelp(trusted
            ? u"Tavio note l'onglet ou le fichier ouvert. Les fenêtres privées restent privées."_s
            : u"Sans cette autorisation, Tavio ne note que le nom des apps."_s);
    m_titlesStatus->setVisible(trusted);
    m_titlesAllow->setVisible(!trusted);
}

void TimerPane::refreshThemes()
{
    const bool unreadable = m_model.themesUnreadable();
    QList<QUuid> ids;
    if (!unreadable)
        for (const SettingsModel::ThemeRow& row : m_model.themes())
            ids.append(row.id);
    // Rows are made again only when themes come or go, so that a field keeps its focus.
    if (m_themesBuilt && ids == m_themeIDs && unreadable == m_themesShownUnreadable)
        return;
    m_themesBuilt = true;
    m_themeIDs = ids;
    m_themesShownUnreadable = unreadable;
    m_themesUnreadable->setVisible(unreadable);
    m_themeRows->parentWidget()->setVisible(!unreadable);
    m_addTheme->parentWidget()->setVisible(!unreadable);
    Layouts::clear(*m_themeRows);
    if (unreadable)
        return;
    for (const SettingsModel::ThemeRow& theme : m_model.themes()) {
        const QUuid id = theme.id;
        auto* name = new QLineEdit(theme.name);
        name->setObjectName(u"name"_s);
        name->setPlaceholderText(u"nom"_s);
        name->setFixedWidth(140);
        auto* keywords = new QLineEdit(theme.keywords);
        keywords->setObjectName(u"keywords"_s);
        keywords->setPlaceholderText(u"mots-clés, séparés, par des virgules"_s);
        QPushButton* remove = SettingsStyle::symbolButton(
            u"minus.circle"_s, u"removeTheme"_s, u"Supprimer le thème"_s, Palette::text);
        QWidget* row = line({ name, keywords, remove });
        row->setObjectName(u"theme:"_s + id.toString(QUuid::WithoutBraces));
        m_themeRows->addWidget(row);
        row->show();
        const auto edit = [this, id](const std::function<void(SettingsModel::ThemeRow&)>& change) {
            QList<SettingsModel::ThemeRow> rows = m_model.themes();
            for (SettingsModel::ThemeRow& each : rows)
                if (each.id == id)
                    change(each);
            m_model.setThemes(rows);
        };
        connect(name, &QLineEdit::textEdited, this, [edit](const QString& text) {
            edit([text](SettingsModel::ThemeRow& each) { each.name = text; });
        });
        connect(keywords, &QLineEdit::textEdited, this, [edit](const QString& text) {
            edit([text](SettingsModel::ThemeRow& each) { each.keywords = text; });
        });
        connect(remove, &QPushButton::clicked, this, [this, id] {
            QList<SettingsModel::ThemeRow> themes = m_model.themes();
            themes.removeIf([id](const SettingsModel::ThemeRow& each) { return each.id == id; });
            m_model.setThemes(themes);
        });
    }
}

void TimerPane::placeCosts()
{
    // Looked at each time the pane shows: the key file may have come or gone meanwhile.
    const bool wanted = m_runner && m_runner->hasKeyFile();
    if (wanted && !m_costs) {
        m_costs = new ProjectCostsSection(*m_runner);
        m_column->addWidget(m_costs);
    } else if (!wanted && m_costs) {
        m_costs->hide();
        m_costs->deleteLater();
        m_costs = nullptr;
    }
}
