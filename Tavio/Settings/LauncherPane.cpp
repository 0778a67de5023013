/*
 * Puts the launcher's options on one page and writes each choice to the stored defaults as soon as
 * it is made. Clipboard and window-key changes are stored first and then applied by their own
 * objects; links go through the settings model. Three refresh functions split the redrawing: one
 * follows the model, one the notes folder setting, one the link form. A change in the model
 * therefore leaves text being typed in the form alone. The builders run once and keep pointers to
 * the widgets that the refreshes use.
 */
#include "Tavio/Settings/LauncherPane.h"

#include "Base/Clock.h"
#include "Base/Defaults.h"
#include "Launch/ClipHistory.h"
#include "Launch/WindowAction.h"
#include "Platform/Workspace.h"
#include "Tavio/Launch/ClipboardHistory.h"
#include "Tavio/Launch/WindowKeys.h"
#include "Tavio/Settings/Palette.h"
#include "Tavio/Settings/SettingsModel.h"
#include "Tavio/Settings/SettingsRows.h"
#include "Tavio/Support/ElidedLabel.h"
#include "Tavio/Support/Layouts.h"
#include "Tavio/Support/Symbols.h"
#include "Tools/ModelsCheck.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

using SettingsStyle::button;

// Names under which the choices are stored. After a rename, values saved under the old name are no
// longer found and the defaults apply again.
const QString clipboardOnKey = u"clipboard.on"_s;
const QString clipboardDaysKey = u"clipboard.days"_s;
const QString clipboardExcludedKey = u"clipboard.excluded"_s;
const QString windowKeysKey = u"windows.keys"_s;
const QString notesAppKey = u"notes.app"_s;
const QString notesFolderKey = u"notes.folder"_s;

// A line of the form's ground with the row's margins.
QHBoxLayout* line(QWidget* box)
{
    // Built on the box, the layout belongs to it, so callers just add widgets.
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(10, 4, 10, 4);
    row->setSpacing(6);
    return row;
}

QLabel* quiet(const QString& text, const QString& name)
{
    QLabel* label = SettingsStyle::label(text, Palette::quiet);
    label->setObjectName(name);
    label->setContentsMargins(10, 2, 10, 2);
    return label;
}

} // namespace

// The context's workspace is dereferenced here, so it must not be null. Members are built in the
// order of their declaration, so m_notes has to be declared after the workspace, defaults and
// clock it receives.
LauncherPane::LauncherPane(SettingsModel& model, ClipboardHistory& clipboard,
    WindowKeys& windowKeys, const SettingsContext& context, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_clipboard(clipboard)
    , m_windowKeys(windowKeys)
    , m_context(context)
    , m_workspace(*context.workspace)
    , m_defaults(model.services().defaults)
    , m_clock(model.services().clock)
    , m_notes(m_workspace, m_defaults, m_clock)
    , m_windowKeysOn(windowKeys.enabled())
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // All the builders run before the first refresh, because the refreshes use the labels, rows
    // and form without null tests.
    for (QWidget* section : { clipboardSection(), windowsSection(), bookmarksSection(),
             notesSection(), linksSection(), formSection() })
        column->addWidget(section);
    column->addStretch(1);
    connect(&m_model, &SettingsModel::changed, this, &LauncherPane::refresh);
    // The folder buttons just write the setting; the displayed path follows from here, and so does
    // a change made elsewhere.
    connect(&m_defaults, &Defaults::changed, this, [this](const QString& key) {
        if (key == notesFolderKey)
            refreshFolder();
    });
    refresh();
    refreshFolder();
    refreshForm();
}

QString LauncherPane::windowKeysHelp(
    const QMap<QString, QString>& conflicting, const QStringList& running)
{
    // The first running application that is also in the map decides. With a conflict stored for B
    // and A, B running, the text names B; with an empty running list the general text is returned.
    for (const QString& id : running) {
        const auto found = conflicting.constFind(id);
        if (found != conflicting.cend())
            return *found + u" est ouvert : mieux vaut garder un seul outil pour ces raccourcis."_s;
    }
    return u"Rangent la fenêtre de l'app au premier plan. Aussi dans le lanceur : tape « fenêtre »."_s;
}

QList<QPair<QString, QString>> LauncherPane::notesChoices() const
{
    // An empty value stands for the default, whose meaning depends on Odrin. With Odrin installed
    // it means Odrin, and "default" is added for the computer's own application; without it the
    // empty value already means that one.
    const bool odrin = m_workspace.hasApplication(Notes::odrinID());
    QList<QPair<QString, QString>> choices;
    choices.append(
        { QString(), odrin ? u"Odrin (par défaut)"_s : u"App par défaut de l'ordinateur"_s });
    if (odrin)
        choices.append({ u"default"_s, u"App par défaut de l'ordinateur"_s });
    // Odrin is skipped here because the first choice covers it. With Odrin and two other
    // applications the list has four entries.
    for (const QPair<QString, QString>& app : m_notes.markdownApps())
        if (app.first != Notes::odrinID())
            choices.append(app);
    return choices;
}

QWidget* LauncherPane::clipboardSection()
{
    auto* section = new FormSection(u"Presse-papiers"_s);
    section->setObjectName(u"clipboard"_s);

    // With nothing stored the history counts as on.
    QCheckBox* on = SettingsStyle::toggle(m_defaults.boolean(clipboardOnKey).value_or(true));
    on->setObjectName(u"clipboardOn"_s);
    connect(on, &QCheckBox::toggled, this, [this](bool checked) {
        // apply() takes no argument, so the choice is stored before it is called.
        m_defaults.set(clipboardOnKey, checked);
        m_clipboard.apply();
    });
    section->addRow(new Row(u"Historique du presse-papiers"_s,
        u"Alt+Maj+V ou « presse-papiers » dans le lanceur. Gardé sur cet ordinateur, jamais envoyé. Les mots de passe marqués comme tels sont ignorés."_s,
        on));

    auto* days = new QComboBox;
    days->setObjectName(u"clipboardDays"_s);
    days->setMaximumWidth(160);
    for (const auto& [count, label] : ClipboardHistory::retentions())
        days->addItem(label, count);
    // Without a stored period 30 days are selected. A stored number that is not offered gives
    // index -1, and the box shows no choice. The handler is connected below, so this selection
    // writes nothing.
    days->setCurrentIndex(days->findData(int(m_defaults.integer(clipboardDaysKey).value_or(30))));
    connect(days, &QComboBox::currentIndexChanged, this, [this, days](int index) {
        // An index of -1 means no selection and has no day count to store.
        if (index >= 0)
            keepDays(days->itemData(index).toInt());
    });
    section->addRow(new Row(
        u"Garder"_s, u"Les 200 derniers éléments au plus. Images de 5 Mo au plus."_s, days));

    auto* excluded = new QLineEdit(
        m_defaults.string(clipboardExcludedKey).value_or(ClipboardHistory::excludedDefault()));
    excluded->setObjectName(u"clipboardExcluded"_s);
    excluded->setMinimumWidth(240);
    excluded->setMaximumWidth(320);
    excluded->setCursorPosition(0);
    // textEdited reports typing but not setText(), and the list is stored at each keystroke,
    // without a button to confirm it.
    connect(excluded, &QLineEdit::textEdited, this,
        [this](const QString& text) { m_defaults.set(clipboardExcludedKey, text); });
    section->addRow(new Row(u"Apps ignorées"_s,
        u"Ce que tu copies dans ces apps n'est jamais gardé. Noms séparés par des virgules."_s,
        excluded));

    auto* clearLine = new QWidget;
    QHBoxLayout* row = line(clearLine);
    row->addStretch(1);
    QPushButton* erase = button(u"Tout effacer"_s, u"clearClipboard"_s);
    connect(erase, &QPushButton::clicked, this, &LauncherPane::askClear);
    row->addWidget(erase);
    section->addRow(clearLine);
    return section;
}

void LauncherPane::keepDays(int days)
{
    // Stored before maxAge() is asked for, so that the pruning can follow the new period. Going
    // from 30 days to 7, an entry of ten days is dropped here and not at some later moment.
    m_defaults.set(clipboardDaysKey, days);
    // Shortening the period drops the old entries now; lengthening it writes nothing.
    const ClipHistory::Change change
        = ClipHistory::prune(m_clipboard.entries(), m_clipboard.maxAge(), m_clock.now());
    // The remaining list and the dropped entries are committed together; when nothing is dropped
    // the history is left untouched.
    if (!change.dropped.isEmpty())
        m_clipboard.commit(change.list, change.dropped);
}

void LauncherPane::askClear()
{
    auto* box = new QMessageBox(this);
    box->setObjectName(u"confirmClear"_s);
    // No member keeps the box: it deletes itself once closed, and the handler below is what still
    // refers to it until then.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(u"Tavio"_s);
    box->setText(u"Effacer tout l'historique du presse-papiers ?"_s);
    box->setIcon(QMessageBox::Warning);
    QPushButton* erase = box->addButton(u"Tout effacer"_s, QMessageBox::DestructiveRole);
    QPushButton* cancel = box->addButton(u"Annuler"_s, QMessageBox::RejectRole);
    box->setDefaultButton(cancel);
    // Escape and the window's close button count as "Annuler".
    box->setEscapeButton(cancel);
    box->setWindowModality(Qt::WindowModal);
    // Anything but the erase button leaves the history as it is. The message is set after the
    // clearing, through the model.
    connect(box, &QMessageBox::finished, this, [this, box, erase] {
        if (box->clickedButton() != erase)
            return;
        m_clipboard.clear();
        m_model.setMessage(u"Historique du presse-papiers effacé."_s);
    });
    box->open();
    // Called after the handler is connected and the box is open, so a click made inside it takes
    // the same way as a user's.
    if (m_answer)
        m_answer(*box);
}

QWidget* LauncherPane::windowsSection()
{
    auto* section = new FormSection(u"Fenêtres"_s);
    section->setObjectName(u"windows"_s);
    // Starts from the state the window keys reported when the pane was made, before the handler is
    // connected, so building the page stores no choice.
    QCheckBox* on = SettingsStyle::toggle(m_windowKeysOn);
    on->setObjectName(u"windowKeys"_s);
    connect(on, &QCheckBox::toggled, this, &LauncherPane::setWindowKeys);
    // The desktop gives no list of running applications, and no tool here takes these keys.
    auto* keysRow = new Row(
        u"Raccourcis de fenêtres"_s, windowKeysHelp(WindowKeys::conflicting(), QStringList()), on);
    keysRow->setObjectName(u"windowKeysRow"_s);
    section->addRow(keysRow);

    // Made empty: refresh() fills in the keys that could not be taken and shows or hides the line.
    m_failed = SettingsStyle::label({}, Palette::amber);
    m_failed->setObjectName(u"failedKeys"_s);
    m_failed->setContentsMargins(10, 2, 10, 2);
    section->addRow(m_failed);
    m_untrusted
        = quiet(u"Il faut l'accès Accessibilité (Confidentialité) pour déplacer les fenêtres."_s,
            u"untrusted"_s);
    section->addRow(m_untrusted);

    // The system's fixed-width face with the pane's own text size, so that the key names line up
    // without standing out.
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(font().pointSizeF());
    for (const WindowKeys::Row& key : WindowKeys::shortcuts()) {
        auto* keyLine = new QWidget;
        keyLine->setObjectName(u"key:"_s + toString(key.placement));
        QHBoxLayout* row = line(keyLine);
        // Thinner than the margins line() sets, as this list has one row per shortcut.
        row->setContentsMargins(10, 1, 10, 1);
        for (const QString& text : { title(key.placement), key.label }) {
            QLabel* label = SettingsStyle::label(text, Palette::quiet);
            label->setWordWrap(false);
            label->setFont(mono);
            row->addWidget(label);
            // The count is 1 after the title, and the stretch makes it 2. After the key label it
            // is 3, so the stretch comes once, between the two, and pushes the keys to the right.
            if (row->count() == 1)
                row->addStretch(1);
        }
        section->addRow(keyLine);
    }
    return section;
}

void LauncherPane::setWindowKeys(bool on)
{
    // The order matters: refresh() reads both this flag and the failures, so the flag is set and
    // the keys are applied before it runs.
    m_windowKeysOn = on;
    // Stored from now on, so that the choice wins over the default.
    m_defaults.set(windowKeysKey, on);
    m_windowKeys.apply();
    refresh();
}

QWidget* LauncherPane::bookmarksSection()
{
    auto* section = new FormSection(u"Favoris"_s);
    section->setObjectName(u"bookmarks"_s);
    // The browsers whose bookmarks the launcher reads on this system.
    section->addRow(quiet(
        u"« favoris » dans le lanceur cherche dans Chrome, Chromium, Brave, Edge et Firefox. Ils sont aussi dans la recherche normale."_s,
        u"bookmarksHelp"_s));
    return section;
}

QWidget* LauncherPane::notesSection()
{
    auto* section = new FormSection(u"Notes .md"_s);
    section->setObjectName(u"notes"_s);

    auto* app = new QComboBox;
    app->setObjectName(u"notesApp"_s);
    app->setMaximumWidth(220);
    // The label is what the user sees; the value travels as item data and is what gets stored.
    for (const auto& [value, label] : notesChoices())
        app->addItem(label, value);
    // A stored application that is not offered any more shows no choice, as it stays stored.
    app->setCurrentIndex(app->findData(m_defaults.string(notesAppKey).value_or(QString())));
    // Connected after the selection above, so that opening the page does not overwrite the stored
    // application.
    connect(app, &QComboBox::currentIndexChanged, this, [this, app](int index) {
        if (index >= 0)
            m_defaults.set(notesAppKey, app->itemData(index).toString());
    });
    section->addRow(new Row(u"Ouvrir avec"_s,
        u"« note … » dans le lanceur crée un fichier .md et l'ouvre ici. Odrin par défaut s'il est installé."_s,
        app));

    auto* place = new QWidget;
    auto* row = new QHBoxLayout(place);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    m_folder = new ElidedLabel(QString());
    m_folder->setObjectName(u"notesFolder"_s);
    QPalette colours = m_folder->palette();
    colours.setColor(QPalette::WindowText, Palette::quiet);
    m_folder->setPalette(colours);
    m_folder->setMinimumWidth(80);
    row->addWidget(m_folder, 1);
    QPushButton* choose = button(u"Choisir…"_s, u"chooseFolder"_s);
    connect(choose, &QPushButton::clicked, this, [this] {
        // The dialog starts in the present notes folder, or in the home folder when the setting
        // gives none.
        const QString start = m_notes.folder().value_or(QDir::homePath());
        // No answer and an empty path both leave the setting as it was.
        if (const std::optional<QString> chosen = m_context.chooseFolder(this, start))
            if (!chosen->isEmpty())
                m_defaults.set(notesFolderKey, *chosen);
    });
    row->addWidget(choose);
    m_defaultFolder = button(u"Par défaut"_s, u"defaultFolder"_s);
    // Writes an empty value instead of removing the key; refreshFolder() treats the two alike,
    // shows the default folder and hides this button.
    connect(m_defaultFolder, &QPushButton::clicked, this,
        [this] { m_defaults.set(notesFolderKey, QString()); });
    row->addWidget(m_defaultFolder);
    auto* folderRow = new Row(u"Dossier"_s, u"Où les notes sont enregistrées."_s, place);
    // The path takes what the title leaves.
    folderRow->control()->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    section->addRow(folderRow);
    return section;
}

void LauncherPane::refreshFolder()
{
    // Kept apart from the folder in use: it tells whether the user chose one, which decides if
    // "Par défaut" is offered.
    const QString stored = m_defaults.string(notesFolderKey).value_or(QString());
    // A relative setting has no folder: it is shown as typed, for the user to mend.
    const QString folder = m_notes.folder().value_or(stored);
    m_folder->setText(abbreviatedHome(folder, QDir::homePath()));
    // The label can cut a long path, so the tooltip repeats it in full.
    m_folder->setToolTip(m_folder->text());
    m_folder->update();
    m_defaultFolder->setVisible(!stored.isEmpty());
}

QWidget* LauncherPane::linksSection()
{
    auto* section = new FormSection(u"Liens"_s);
    section->setObjectName(u"links"_s);
    auto* rows = new QWidget;
    rows->setObjectName(u"linkRows"_s);
    // Stays empty here. refreshLinks() owns the content of this layout and clears it without
    // touching the buttons below.
    m_linkRows = new QVBoxLayout(rows);
    m_linkRows->setContentsMargins(0, 0, 0, 0);
    m_linkRows->setSpacing(0);
    section->addRow(rows);

    auto* actions = new QWidget;
    QHBoxLayout* row = line(actions);
    QPushButton* add = button(u"Ajouter un lien"_s, u"addLink"_s);
    // No link passed means a new one, so the form opens empty.
    connect(add, &QPushButton::clicked, this, [this] { edit(std::nullopt); });
    row->addWidget(add);
    row->addStretch(1);
    QPushButton* import = button(u"Importer des liens Raycast…"_s, u"importLinks"_s);
    connect(import, &QPushButton::clicked, this, [this] { m_model.importRaycast(); });
    row->addWidget(import);
    section->addRow(actions);
    return section;
}

void LauncherPane::refreshLinks()
{
    const QList<QuickLink>& links = m_model.links();
    // Rows are made again only when the links change, so that a click keeps its button.
    if (m_linksBuilt && links == m_shownLinks)
        return;
    // Tells a first call from a list that was already built and is empty; the copy below is what
    // the next call compares with.
    m_linksBuilt = true;
    m_shownLinks = links;
    Layouts::clear(*m_linkRows);
    for (qsizetype i = 0; i < links.size(); ++i) {
        // A copy, which the two click handlers capture in turn: the model's list may have changed
        // by the time of a click.
        const QuickLink link = links.at(i);
        auto* linkRow = new QWidget;
        linkRow->setObjectName(u"link:%1"_s.arg(i));
        QHBoxLayout* row = line(linkRow);
        auto* text = new QVBoxLayout;
        text->setSpacing(1);
        QLabel* name = SettingsStyle::label(link.name, Palette::text);
        name->setObjectName(u"name"_s);
        name->setWordWrap(false);
        text->addWidget(name);
        // The application follows the address only when the link names one.
        auto* address = new ElidedLabel(link.url + (link.app ? u" · "_s + *link.app : QString()));
        address->setObjectName(u"address"_s);
        address->setFont(SettingsStyle::caption(font()));
        QPalette colours = address->palette();
        colours.setColor(QPalette::WindowText, Palette::quiet);
        address->setPalette(colours);
        text->addWidget(address);
        row->addLayout(text, 1);
        QPushButton* change = button(u"Modifier"_s, u"editLink"_s);
        connect(change, &QPushButton::clicked, this, [this, link] { edit(link); });
        row->addWidget(change);
        QPushButton* trash = SettingsStyle::symbolButton(
            u"trash"_s, u"deleteLink"_s, u"Supprimer "_s + link.name, Palette::quiet);
        connect(trash, &QPushButton::clicked, this, [this, link] { m_model.deleteLink(link); });
        row->addWidget(trash);
        m_linkRows->addWidget(linkRow);
        // Rows can be added while the pane is on screen, so each is shown at once.
        linkRow->show();
    }
}

QWidget* LauncherPane::formSection()
{
    m_form = new FormSection(u"Nouveau lien"_s);
    m_form->setObjectName(u"linkForm"_s);
    // Found by the object name of the section's header. refreshForm() uses it without a null test,
    // so the section must be made with a title.
    m_formTitle = m_form->findChild<QLabel*>(u"sectionHeader"_s);

    m_name = new QLineEdit;
    m_name->setObjectName(u"linkName"_s);
    m_name->setPlaceholderText(u"Agenda"_s);
    m_name->setMinimumWidth(260);
    m_form->addRow(new Row(u"Nom"_s, std::nullopt, m_name));
    m_address = new QLineEdit;
    m_address->setObjectName(u"linkAddress"_s);
    m_address->setPlaceholderText(u"https://…"_s);
    m_address->setMinimumWidth(260);
    m_form->addRow(new Row(u"Adresse"_s,
        u"{argument} = ce que tu tapes, {clipboard} = le presse-papiers, {date} = aujourd'hui."_s,
        m_address));
    m_app = new QLineEdit;
    m_app->setObjectName(u"linkApp"_s);
    m_app->setPlaceholderText(u"Navigateur par défaut"_s);
    m_app->setMinimumWidth(260);
    m_form->addRow(new Row(
        u"App"_s, u"Facultatif : Firefox, Google Chrome… Vide = navigateur par défaut."_s, m_app));
    // Enter saves from each of the three fields.
    for (QLineEdit* field : { m_name, m_address, m_app })
        connect(field, &QLineEdit::returnPressed, this, &LauncherPane::save);

    m_errorLine = SettingsStyle::label({}, Palette::amber);
    m_errorLine->setObjectName(u"linkError"_s);
    m_errorLine->setContentsMargins(10, 2, 10, 2);
    m_form->addRow(m_errorLine);

    auto* actions = new QWidget;
    QHBoxLayout* row = line(actions);
    QPushButton* cancel = button(u"Annuler"_s, u"cancelLink"_s);
    // Hides the form and no more: the typed text and m_editing remain until edit() replaces them
    // at the next opening.
    connect(cancel, &QPushButton::clicked, this, [this] {
        m_showForm = false;
        refreshForm();
    });
    row->addWidget(cancel);
    row->addStretch(1);
    QPushButton* keep = button(u"Enregistrer"_s, u"saveLink"_s);
    // In a dialog, Enter also presses the default button, on top of the field's own returnPressed;
    // save() copes with the second call.
    keep->setDefault(true);
    connect(keep, &QPushButton::clicked, this, &LauncherPane::save);
    row->addWidget(keep);
    m_form->addRow(actions);
    return m_form;
}

void LauncherPane::edit(const std::optional<QuickLink>& link)
{
    // Remembers the link as it was before the change, since save() hands it to the model along
    // with the new one. Without a link the form is for a new one.
    m_editing = link;
    m_name->setText(link ? link->name : QString());
    m_address->setText(link ? link->url : QString());
    m_app->setText(link ? link->app.value_or(QString()) : QString());
    // An error from an earlier attempt must not appear above fresh fields.
    m_error.reset();
    m_showForm = true;
    refreshForm();
    // Asked for once the form is visible, so typing can start with the name.
    m_name->setFocus();
}

void LauncherPane::save()
{
    // After a successful save the form is closed, so a second call for the same Enter ends here
    // instead of saving the link twice.
    if (!m_showForm)
        return;
    QuickLink link;
    link.name = m_name->text();
    link.url = m_address->text();
    // Holds a value even when the field is empty; the model receives the three texts as typed.
    link.app = m_app->text();
    // No error means the link was saved. On an error the form stays open with its text, and the
    // message appears under the fields.
    m_error = m_model.saveLink(link, m_editing);
    if (!m_error)
        m_showForm = false;
    refreshForm();
}

void LauncherPane::refreshForm()
{
    // The title depends on m_editing alone, so it is right for a reopened form and after a failed
    // save.
    m_formTitle->setText(m_editing ? u"Modifier le lien"_s : u"Nouveau lien"_s);
    m_errorLine->setText(m_error.value_or(QString()));
    m_errorLine->setVisible(m_error.has_value());
    m_form->setVisible(m_showForm);
}

void LauncherPane::refresh()
{
    const QStringList& failed = m_windowKeys.failed();
    m_failed->setText(u"Pris par une autre app : "_s + failed.join(u", "_s));
    // With the keys switched off, failures are not worth a line, even if the list still has some.
    m_failed->setVisible(m_windowKeysOn && !failed.isEmpty());
    m_untrusted->setVisible(!m_model.trusted());
    // Runs at every change of the model, which is why the link rows compare before they rebuild.
    refreshLinks();
}
