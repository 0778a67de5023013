/*
 * Builds a settings pane of fixed rows and three buttons, once, in the constructor; nothing here
 * is rebuilt later. The lists of files and keyring entries are literal pairs of name and text that
 * item() turns into rows, so none of the things they name is opened to show them. The two erasing
 * buttons go through confirm(), which opens a box without blocking and runs the passed action when
 * that box finishes. Only then is the assistant or the settings model asked to erase. Opening the
 * folder needs no confirmation.
 */
#include "Tavio/Settings/PrivacyPane.h"

#include "Base/Failure.h"
#include "Base/FileStore.h"
#include "Notifications/Inbox.h"
#include "Notifications/SourcesConfig.h"
#include "Platform/Workspace.h"
#include "Tavio/Assistant/Assistant.h"
#include "Tavio/Settings/Palette.h"
#include "Tavio/Settings/SettingsModel.h"
#include "Tavio/Settings/SettingsRows.h"
#include "Tavio/Settings/UsageJournalSection.h"
#include "Tavio/Support/FlowLayout.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
Q_LOGGING_CATEGORY(lcSettings, "fr.vun.tavio.settings")
} // namespace

PrivacyPane::PrivacyPane(SettingsModel& model, Assistant& assistant, Workspace& workspace,
    UsageRecorder* usage, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_assistant(assistant)
    , m_workspace(workspace)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(files());
    // The section takes a reference, so the recorder is dereferenced only behind this check. With
    // a null pointer the keyring section follows the files directly.
    if (usage) {
        auto* journal = new UsageJournalSection(m_model, *usage);
        journal->setObjectName(u"usageJournal"_s);
        column->addWidget(journal);
    }
    column->addWidget(keyring());
    column->addWidget(actions());
}

// Each row is named after its entry, for example "item:inbox.json", while the labels inside are
// called "name" and "text" in every row. A lookup must therefore find the row first, then the
// label within it.
QWidget* PrivacyPane::item(const QString& name, const QString& text)
{
    auto* line = new QWidget;
    line->setObjectName(u"item:"_s + name);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(10, 4, 10, 4);
    row->setSpacing(12);
    QLabel* label = SettingsStyle::label(name, Palette::text, line);
    label->setObjectName(u"name"_s);
    row->addWidget(label, 0, Qt::AlignTop);
    QLabel* content = SettingsStyle::label(text, Palette::quiet, line);
    content->setObjectName(u"text"_s);
    content->setWordWrap(true);
    content->setAlignment(Qt::AlignRight | Qt::AlignTop);
    // The stretch of 1 hands the text all the width the name leaves over, which is the width it
    // wraps to.
    row->addWidget(content, 1);
    return line;
}

QString PrivacyPane::folder()
{
    // Drops the file name by working on the path alone: "/a/b/sources.json" gives "/a/b", whether
    // or not the file exists yet.
    return QFileInfo(SourcesConfig::url()).absolutePath();
}

QWidget* PrivacyPane::files()
{
    auto* section = new FormSection(u"Dans le dossier Tavio"_s);
    section->setObjectName(u"files"_s);
    QLabel* intro = SettingsStyle::label(
        u"Tout reste sur cet ordinateur, sauf le temps que tu envoies toi-même à Orbeline."_s,
        Palette::quiet);
    intro->setObjectName(u"intro"_s);
    intro->setWordWrap(true);
    intro->setContentsMargins(10, 6, 10, 2);
    section->addRow(intro);
    // The rows appear in this order. The inbox line takes its number from Inbox::limit, so the
    // text follows the constant when it changes.
    const QList<std::pair<QString, QString>> items = {
        { u"inbox.json"_s, u"Les %1 dernières notifications."_s.arg(Inbox::limit) },
        { u"sessions.json"_s, u"L'historique du minuteur : apps, titres de fenêtres, durées."_s },
        { u"reminders.json"_s, u"Tes rappels. Les rappels faits partent après 30 jours."_s },
        { u"links.json"_s, u"Les liens du lanceur."_s },
        { u"clipboard.json"_s, u"L'historique du presse-papiers (images dans Clipboard/)."_s },
        { u"themes.json"_s, u"Les thèmes du minuteur."_s },
        { u"sources.json"_s,
            u"D'où viennent les notifications et tes règles. Aucun mot de passe."_s },
        { u"setup.json"_s,
            u"Ce que Orbeline a prévu pour ton Tavio : liens, à qui envoyer ta semaine."_s },
        { u"usage.json"_s, u"Ton journal d'usage, si tu l'as allumé : des comptes seulement."_s },
    };
    for (const auto& [name, text] : items)
        section->addRow(item(name, text));
    return section;
}

QWidget* PrivacyPane::keyring()
{
    // Named only: the pane never reads the items.
    auto* section = new FormSection(u"Dans le trousseau (jamais affiché ici)"_s);
    section->setObjectName(u"keyring"_s);
    const QList<std::pair<QString, QString>> items = {
        { u"tavio / hub"_s, u"Clé d'accès à Orbeline."_s },
        { u"tavio / ntfy"_s, u"Clé des alertes."_s },
        { u"tavio / google"_s, u"Autorisation Google Chat."_s },
        { u"tavio / anthropic"_s, u"Clé Claude, si tu l'as ajoutée."_s },
    };
    for (const auto& [name, text] : items)
        section->addRow(item(name, text));
    return section;
}

QWidget* PrivacyPane::actions()
{
    auto* section = new FormSection;
    // The buttons go on as many lines as the form's width needs.
    auto* group = new QWidget;
    group->setObjectName(u"actions"_s);
    auto* line = new FlowLayout(group, 8, 6);
    line->setContentsMargins(10, 6, 10, 6);

    auto* empty = new QPushButton(u"Vider les notifications"_s);
    empty->setObjectName(u"emptyInbox"_s);
    connect(empty, &QPushButton::clicked, this, [this] {
        confirm(u"confirmInbox"_s, u"Vider toutes les notifications ?"_s, QString(), u"Vider"_s,
            [this] { emptyInbox(); });
    });
    line->addWidget(empty);

    auto* erase = new QPushButton(u"Effacer l'historique du minuteur"_s);
    erase->setObjectName(u"clearHistory"_s);
    connect(erase, &QPushButton::clicked, this, [this] {
        confirm(u"confirmHistory"_s, u"Effacer tout l'historique du minuteur ?"_s,
            u"Le temps pas encore envoyé à Orbeline sera perdu."_s, u"Effacer"_s,
            [this] { m_model.clearHistory(); });
    });
    line->addWidget(erase);

    auto* open = new QPushButton(u"Ouvrir le dossier Tavio"_s);
    open->setObjectName(u"openFolder"_s);
    connect(open, &QPushButton::clicked, this, &PrivacyPane::openFolder);
    line->addWidget(open);
    section->addRow(group);
    return section;
}

// Returns as soon as the box is open, so a caller can't count on the action having run. The action
// runs at most once per box, and not at all when the box ends any other way than by its action
// button.
void PrivacyPane::confirm(const QString& name, const QString& title, const QString& message,
    const QString& action, std::function<void()> act)
{
    // One confirmation at a time. Closing an earlier box records no click on its action button, so
    // its pending action is dropped rather than run.
    if (m_confirmation)
        m_confirmation->close();
    m_confirmation = new QMessageBox(this);
    m_confirmation->setObjectName(name);
    // The box deletes itself once closed. The QPointer then turns null by itself, which keeps
    // confirmation() from returning a dangling pointer.
    m_confirmation->setAttribute(Qt::WA_DeleteOnClose);
    m_confirmation->setWindowModality(Qt::WindowModal);
    m_confirmation->setWindowTitle(u"Tavio"_s);
    m_confirmation->setText(title);
    if (!message.isEmpty())
        m_confirmation->setInformativeText(message);
    QPushButton* yes = m_confirmation->addButton(action, QMessageBox::DestructiveRole);
    QPushButton* cancel = m_confirmation->addButton(u"Annuler"_s, QMessageBox::RejectRole);
    // Enter, as the box opens, and Escape both land on "Annuler", so neither key pressed by reflex
    // erases anything.
    m_confirmation->setDefaultButton(cancel);
    m_confirmation->setEscapeButton(cancel);
    // The handler holds its own box pointer instead of reading m_confirmation, which names
    // whichever box came last. It must be connected before open(), since m_answer below may click
    // at once.
    connect(m_confirmation, &QMessageBox::finished, this,
        [box = m_confirmation.data(), yes, act = std::move(act)] {
            // The result code of a button with custom text is an opaque value, so the clicked
            // button itself is compared.
            if (box->clickedButton() == yes)
                act();
        });
    m_confirmation->open();
    // Runs after open(), so the callback gets a shown box. If it clicks the action button, the
    // action has already run when confirm() returns.
    if (m_answer)
        m_answer(*m_confirmation);
}

// Asks nothing itself: the question belongs to the button's handler, so any other caller empties
// the inbox at once.
void PrivacyPane::emptyInbox()
{
    m_assistant.emptyInbox();
    m_model.setMessage(u"Notifications vidées."_s);
}

void PrivacyPane::openFolder()
{
    // Read once, so that the folder created and the folder opened are the same.
    const QString path = folder();
    try {
        FileStore::makeDir(path);
    } catch (const Failure& failure) {
        // Asked to open all the same: the file manager says what is wrong.
        qCDebug(lcSettings).noquote() << "folder not made:" << failure.description();
    }
    // fromLocalFile() escapes the path, so a folder name holding "#" or "%" isn't misread as URL
    // syntax.
    m_workspace.open(QUrl::fromLocalFile(path));
}
