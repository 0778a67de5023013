/*
 * Builds the settings section that drives the connector: its switch, clients, rules, session
 * grants and call journal. The constructor lays out the lasting parts once, with an empty box for
 * each list, and rebuild() fills those boxes with new widgets made from the connector's current
 * state. The controls don't update the lists themselves: they call the connector, through
 * setRule() for the rule menus, and the lists are redrawn when Connector::changed arrives. A
 * redraw can therefore start inside a signal sent by a widget it replaces, so handlers capture
 * names and grants by value rather than pointing into a list.
 */
#include "Tavio/Settings/ConnectorPane.h"

#include "Base/Defaults.h"
#include "Base/FileStore.h"
#include "MCP/MCPLog.h"
#include "Tavio/Connector/CodexSteps.h"
#include "Tavio/Connector/Connector.h"
#include "Tavio/Connector/MCPCommands.h"
#include "Tavio/Settings/Palette.h"
#include "Tavio/Settings/SettingsRows.h"
#include "Tavio/Support/ElidedLabel.h"
#include "Tavio/Support/FlowLayout.h"
#include "Tavio/Support/Layouts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

void setColor(QWidget* widget, const QColor& color)
{
    // Works on a copy of the widget's own palette, so its other colours stay. Both roles are set
    // because labels draw their text with WindowText and buttons with ButtonText.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::ButtonText, color);
    widget->setPalette(palette);
}

// The settings window's quiet colour: the palette's placeholder grey is unreadable on its
// dark ground.
QColor secondary(const QWidget*)
{
    return Palette::quiet;
}

QLabel* label(const QString& text, QWidget* parent, const QString& name = {})
{
    auto* label = new QLabel(text, parent);
    // Client names, tool names and error texts come from elsewhere; left to itself, QLabel would
    // guess the format and could render one of them as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    if (!name.isEmpty())
        label->setObjectName(name);
    return label;
}

// Small and secondary.
QLabel* note(const QString& text, QWidget* parent, const QString& name = {})
{
    QLabel* note = label(text, parent, name);
    QFont font = note->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    note->setFont(font);
    setColor(note, secondary(note));
    return note;
}

// Callout size, monospaced; wraps at its spaces when the form is narrow.
QLabel* mono(const QString& text, QWidget* parent, const QString& name = {})
{
    QLabel* mono = label(text, parent, name);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The size comes from the label's ordinary font, not from the system's fixed font, so the text
    // keeps in step with its neighbours: beside 10 pt text it is 9.5 pt.
    font.setPointSizeF(mono->font().pointSizeF() * 0.95);
    mono->setFont(font);
    return mono;
}

// A client's name and its rule menu, kept together on a flowing line.
QWidget* labelled(const QString& client, QComboBox* menu, QWidget* parent);

QLabel* heading(const QString& text, QWidget* parent)
{
    QLabel* heading = label(text, parent);
    QFont font = heading->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.1);
    heading->setFont(font);
    return heading;
}

// A box whose one widget is replaced at each rebuild.
QVBoxLayout* box(QVBoxLayout* column, QWidget* parent)
{
    // The holder stays in the column for good and keeps the section's place between its heading
    // and the next one; replace() swaps only what is inside it.
    auto* holder = new QWidget(parent);
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(holder);
    return layout;
}

// The old widget may be the sender of the signal being handled.
void replace(QVBoxLayout* layout, QWidget* widget)
{
    Layouts::clear(*layout);
    layout->addWidget(widget);
    // A widget added to a shown parent would only be shown from the event loop.
    widget->show();
}

// Tells a damaged file from one that could not be read: only bytes that were read but don't decode
// give true, while a failed read gives false and so shows no warning. It reads the file itself at
// each call, independently of the rules the connector holds.
bool rulesFileUndecodable()
{
    const FileStore::Read read = FileStore::read(MCPRules::url());
    return read.ok() && !MCPRules::decode(read.bytes);
}

// Serves both as the text of a session row and as the end of its object name; client "codex" with
// tool "search" gives "codex · search".
QString grantName(const MCPGrant& grant)
{
    return grant.client + u" · "_s + grant.tool;
}

QWidget* labelled(const QString& client, QComboBox* menu, QWidget* parent)
{
    auto* pair = new QWidget(parent);
    auto* line = new QHBoxLayout(pair);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(4);
    QLabel* name = note(client, pair);
    // note() makes labels that wrap; here the name must hold on one line beside its menu, and the
    // flow layout moves the pair as a whole.
    name->setWordWrap(false);
    line->addWidget(name);
    menu->setParent(pair);
    line->addWidget(menu);
    return pair;
}

} // namespace

ConnectorPane::ConnectorPane(Connector& connector, Defaults& defaults, QWidget* parent)
    : QWidget(parent)
    , m_connector(connector)
    , m_defaults(defaults)
{
    // Its rule menus sit in a long scrolled page: a passing wheel must not change them.
    SettingsStyle::applyControls(this);
    // The settings form scrolls and gives the width: the pane only fills it.
    QWidget* content = this;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    column->addWidget(heading(u"Connecteur"_s, content));
    m_on = new QCheckBox(u"Activer le connecteur"_s, content);
    m_on->setObjectName(u"on"_s);
    connect(m_on, &QCheckBox::toggled, this, [this](bool on) {
        // Stored before the signal goes out: changed runs rebuild() at once, which sets this box
        // from mcp.on, so with the old value still there the box would flip back under the user's
        // click.
        m_defaults.set(u"mcp.on"_s, on);
        Q_EMIT m_connector.changed();
        if (on)
            m_connector.start();
        else
            m_connector.stop();
    });
    column->addWidget(m_on);
    m_status = note({}, content, u"status"_s);
    column->addWidget(m_status);
    column->addWidget(
        note(u"Claude Code, Codex et les agents Ruddo passent par Tavio pour utiliser "
             u"tes actions, Orbeline et Ruddo, et ouvrir une fiche dans Odrin, "
             u"Garno, Quennel ou Elvane. Tavio suit tes règles et te demande dans "
             u"l'encoche avant chaque changement. Tout reste sur cet ordinateur."_s,
            content));
    m_warning = note(u"Le fichier des règles est illisible : Tavio refuse tout. Retire et rajoute "
                     u"un client pour repartir de zéro."_s,
        content, u"rulesWarning"_s);
    setColor(m_warning, orange());
    column->addWidget(m_warning);

    column->addSpacing(12);
    column->addWidget(heading(u"Clients"_s, content));
    m_clients = box(column, content);
    auto* addRow = new QHBoxLayout;
    m_newClient = new QLineEdit(content);
    m_newClient->setObjectName(u"newClient"_s);
    m_newClient->setPlaceholderText(u"Nouveau client, ex. mon-agent"_s);
    connect(m_newClient, &QLineEdit::textChanged, this, &ConnectorPane::updateAdd);
    m_add = new QPushButton(u"Ajouter"_s, content);
    m_add->setObjectName(u"add"_s);
    connect(m_add, &QPushButton::clicked, this, [this] {
        // The name is copied first, because clear() empties the field and runs updateAdd() through
        // textChanged before the client is added.
        const QString name = m_newClient->text();
        m_newClient->clear();
        m_connector.addClient(name);
    });
    addRow->addWidget(m_newClient, 1);
    addRow->addWidget(m_add);
    column->addLayout(addRow);
    column->addWidget(note(u"Un jeton par client, gardé dans le trousseau de clés. Minuscules, "
                           u"chiffres et tirets."_s,
        content));

    column->addSpacing(12);
    column->addWidget(heading(u"Règles"_s, content));
    m_rules = box(column, content);

    column->addSpacing(12);
    column->addWidget(heading(u"Autorisé pour la session"_s, content));
    m_session = box(column, content);

    column->addSpacing(12);
    column->addWidget(heading(u"Journal"_s, content));
    m_journal = box(column, content);
    column->addStretch();

    // Nothing has reported a change yet, so the first filling is called by hand. It must stay at
    // the end: rebuild() uses the switch, the labels, the add button and the four boxes created
    // above.
    connect(&m_connector, &Connector::changed, this, &ConnectorPane::rebuild);
    rebuild();
}

ConnectorPane::~ConnectorPane() = default;

// The result also has to read well after "Tous les outils ", which is why "vun" gives "des apps
// VUN" and not a bare name. An id without a case here is shown as it is.
QString ConnectorPane::title(const QString& upstream)
{
    if (upstream == u"orbeline")
        return u"Orbeline"_s;
    if (upstream == u"tavio")
        return u"Tavio"_s;
    if (upstream == u"zulk")
        return u"Ruddo"_s;
    if (upstream == u"vun")
        return u"des apps VUN"_s;
    return upstream;
}

QString ConnectorPane::time(const QDateTime& at)
{
    // French whatever the system's language, like the rest of the pane's texts. It is built once
    // because the journal's rows and the last-call lines all format through it.
    static const QLocale french(QLocale::French, QLocale::France);
    return french.toString(at.toLocalTime(), u"d MMM HH:mm:ss"_s);
}

// Gives nothing when no call of the tool is found, and rulesGrid() then shows the tool's
// description instead. The search names no client, so the text takes the client from the entry it
// found.
std::optional<QString> ConnectorPane::lastCall(const QString& tool) const
{
    const auto entry = MCPCommands::lastCall(m_connector.log(), std::nullopt, tool);
    if (!entry)
        return std::nullopt;
    return u"Dernier appel : "_s + time(entry->at) + u" · "_s + entry->client + u" · "_s
        + entry->decisionTitle();
}

QComboBox* ConnectorPane::decisionMenu(std::optional<MCPDecision> current, const QString& standard,
    std::function<void(std::optional<MCPDecision>)> set, QWidget* parent)
{
    auto* menu = new QComboBox(parent);
    menu->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    menu->addItem(standard);
    const QList<MCPDecision> decisions = allMCPDecisions();
    // The leading :: reaches the free title() for decisions, which the class's own title() for
    // upstreams would otherwise hide.
    for (const MCPDecision decision : decisions)
        menu->addItem(::title(decision));
    // Entry 0 is the no-rule entry, so each decision sits one place after its index in the list:
    // the second decision has index 1 and is entry 2, and choosing entry 2 reads index 1 back. No
    // rule gives 0, and so does a decision absent from the list, since indexOf() returns -1.
    const qsizetype at = current ? decisions.indexOf(*current) + 1 : 0;
    menu->setCurrentIndex(int(at));
    // activated comes only from the user's choice, unlike currentIndexChanged, so selecting an
    // entry from code never writes a rule. The handler keeps its own copies of set and of the
    // decisions because it runs long after this function has returned.
    connect(menu, &QComboBox::activated, this, [set = std::move(set), decisions](int index) {
        set(index <= 0 ? std::nullopt : std::optional(decisions.value(index - 1)));
    });
    return menu;
}

void ConnectorPane::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Opening the pane lists the tools afresh and re-reads the rules.
    m_connector.refreshTools();
}

void ConnectorPane::rebuild()
{
    {
        // Without the blocker, setChecked() could emit toggled, whose handler writes the setting,
        // emits changed and so comes back into rebuild(), besides starting or stopping the
        // connector. A setting that was never stored counts as off.
        const QSignalBlocker blocker(m_on);
        m_on->setChecked(m_defaults.boolean(u"mcp.on"_s).value_or(false));
    }
    m_status->setText(m_connector.status());
    m_warning->setVisible(rulesFileUndecodable());
    replace(m_clients, clientRows());
    // The typed text may be unchanged while the client list is not: a name that has just been
    // added must now disable the button, and one just removed must enable it again.
    updateAdd();
    replace(m_rules, rulesGrid());
    replace(m_session, sessionRows());
    replace(m_journal, journal());
}

// Returns a widget without a parent; replace() puts it in the box's layout, which gives it its
// owner. Button object names such as "rotate" repeat from row to row, so a button has to be looked
// up inside its "client:" row.
QWidget* ConnectorPane::clientRows()
{
    auto* rows = new QWidget;
    auto* column = new QVBoxLayout(rows);
    column->setContentsMargins(0, 0, 0, 0);
    for (const QString& name : m_connector.clients()) {
        auto* row = new QWidget(rows);
        row->setObjectName(u"client:"_s + name);
        auto* lines = new QVBoxLayout(row);
        lines->setContentsMargins(0, 0, 0, 4);
        lines->setSpacing(4);
        lines->addWidget(label(name, row));
        auto* buttons = new QWidget(row);
        auto* line = new FlowLayout(buttons);
        lines->addWidget(buttons);
        // A name put in the file by hand may not stand in a shell line: no commands for it.
        const bool usable = MCPRules::isValidClient(name);

        auto* claude = new QPushButton(u"Commande Claude Code"_s, buttons);
        claude->setObjectName(u"claude"_s);
        claude->setToolTip(
            u"claude mcp add … : le jeton est lu dans le trousseau de clés à "
            u"l'ouverture du terminal, jamais écrit dans la config de Claude Code."_s);
        claude->setEnabled(usable);
        connect(claude, &QPushButton::clicked, this, [this, name] { openSteps(name, false); });

        auto* codex = new QPushButton(u"Commande Codex…"_s, buttons);
        codex->setObjectName(u"codex"_s);
        codex->setToolTip(u"codex mcp add … : le jeton est lu dans le trousseau de clés à "
                          u"l'ouverture du terminal, jamais écrit dans la config de Codex."_s);
        codex->setEnabled(usable);
        connect(codex, &QPushButton::clicked, this, [this, name] { openSteps(name, true); });

        auto* rotate = new QPushButton(u"Nouveau jeton"_s, buttons);
        rotate->setObjectName(u"rotate"_s);
        rotate->setToolTip(u"L'ancien jeton ne marche plus. La nouvelle commande est copiée."_s);
        rotate->setEnabled(usable);
        connect(rotate, &QPushButton::clicked, this, [this, name] {
            // Asks for a new token in place of the present one. If none comes back, the handler
            // stops before copying, so no command is handed out for a renewal that failed.
            if (!m_connector.token(name, true))
                return;
            const QString url = m_connector.url();
            // The command's form follows the client's name, not the button last used: "codex" gets
            // the Codex command and any other name, "mon-agent" for instance, the Claude Code one.
            m_connector.copy(name == u"codex" ? MCPCommands::codex(url) : MCPCommands::claude(url));
        });

        // Unlike the three buttons before it, this one stays enabled for a name that isn't valid,
        // so an entry put in the file by hand can still be taken out from here.
        auto* remove = new QPushButton(u"Retirer"_s, buttons);
        remove->setObjectName(u"remove"_s);
        SettingsStyle::setDestructive(remove);
        connect(remove, &QPushButton::clicked, this, [this, name] { confirmRemoval(name); });

        for (QPushButton* button : { claude, codex, rotate, remove })
            line->addWidget(button);
        column->addWidget(row);
    }
    return rows;
}

// Runs on each edit of the field and after each rebuild. The name must be valid and new: with
// "codex" already listed, typing "codex" leaves the button disabled.
void ConnectorPane::updateAdd()
{
    const QString name = m_newClient->text();
    m_add->setEnabled(MCPRules::isValidClient(name) && !m_connector.clients().contains(name));
}

void ConnectorPane::openSteps(const QString& client, bool codex)
{
    // The token is made here when the client has none, so the shell line finds it.
    if (!m_connector.token(client, false))
        return;
    // At most one sheet is open at a time. WA_DeleteOnClose destroys a closed sheet and the
    // QPointer then reads null by itself, so m_steps needs no resetting when the user closes it.
    if (m_steps)
        m_steps->close();
    m_steps = new CodexSteps(m_connector, client,
        codex ? CodexSteps::Agent::codex : CodexSteps::Agent::claudeCode, this);
    m_steps->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once and leaves the event loop running, so the pane can be rebuilt while
    // the sheet is up. The sheet's parent is the pane and not a client row, so a rebuild doesn't
    // take it away.
    m_steps->open();
}

void ConnectorPane::confirmRemoval(const QString& client)
{
    if (m_removal)
        m_removal->close();
    m_removal = new QMessageBox(this);
    m_removal->setObjectName(u"removal"_s);
    m_removal->setAttribute(Qt::WA_DeleteOnClose);
    m_removal->setWindowModality(Qt::WindowModal);
    m_removal->setText(u"Retirer %1 ?"_s.arg(client));
    m_removal->setInformativeText(u"Son jeton ne marchera plus."_s);
    QPushButton* remove = m_removal->addButton(u"Retirer"_s, QMessageBox::DestructiveRole);
    m_removal->addButton(u"Annuler"_s, QMessageBox::RejectRole);
    // The handler captures its own box because m_removal may already point to a newer one. It
    // compares the clicked button and not the result code, which has no defined meaning for
    // buttons added with a text and a role. Escape, or the close() above when another removal is
    // asked for, ends the box without this button and removes nothing.
    connect(
        m_removal, &QMessageBox::finished, this, [this, box = m_removal.data(), remove, client] {
            if (box->clickedButton() == remove)
                m_connector.removeClient(client);
        });
    m_removal->open();
}

// Changes one rule in a copy of the connector's rules, then hands the whole copy back. The key is
// an upstream's id or a tool's name depending on the flag. A decision replaces any earlier one for
// that key; no decision removes the key, so the default is written as an absence. A client that is
// no longer in the rules is ignored, not created again.
void ConnectorPane::setRule(
    const QString& client, const QString& key, bool upstream, std::optional<MCPDecision> decision)
{
    MCPRules rules = m_connector.rules();
    const auto found = rules.clients.find(client);
    if (found == rules.clients.end())
        return;
    QMap<QString, MCPDecision>& map = upstream ? found->upstreams : found->tools;
    if (decision)
        map.insert(key, *decision);
    else
        map.remove(key);
    // The order matters: save() is given no rules, so the connector must already hold the changed
    // copy.
    m_connector.setRules(rules);
    m_connector.save();
}

// Goes upstream by upstream: a divider, a line of menus for the whole upstream, then each of its
// tools with a line of its own. With no client the tools are still listed, but their lines hold no
// menu.
QWidget* ConnectorPane::rulesGrid()
{
    auto* section = new QWidget;
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    const QStringList clients = m_connector.clients();
    const QList<MCPToolInfo>& tools = m_connector.tools();

    if (clients.isEmpty())
        column->addWidget(label(u"Aucun client : ajoute-en un ci-dessus pour régler ses outils."_s,
            section, u"noClients"_s));
    if (clients.isEmpty())
        setColor(section->findChild<QLabel*>(u"noClients"_s), secondary(section));

    // Each line names what it rules, then one menu per client, labelled with the client's name
    // and flowing onto further lines where the form's width ends.
    auto* gridHolder = new QWidget(section);
    gridHolder->setObjectName(u"grid"_s);
    auto* grid = new QVBoxLayout(gridHolder);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(6);
    // Captures by reference, which is fine because it is called only while this function runs. The
    // handlers made inside it live as long as their menus and must capture by value.
    const auto menus = [&](const std::function<QComboBox*(const QString&, QWidget*)>& make) {
        auto* line = new QWidget(gridHolder);
        auto* flow = new FlowLayout(line, 10, 6);
        for (const QString& client : clients)
            flow->addWidget(labelled(client, make(client, line), line));
        grid->addWidget(line);
    };

    QStringList upstreams;
    for (const MCPToolInfo& tool : tools) {
        if (!upstreams.contains(tool.upstream))
            upstreams.append(tool.upstream);
    }
    // Sorts by id and not by the title shown: "zulk" comes after "vun" although it is displayed as
    // "Ruddo". Within an upstream, the tools keep the connector's order.
    std::sort(upstreams.begin(), upstreams.end(),
        [](const QString& a, const QString& b) { return compareCodePoints(a, b) < 0; });

    for (const QString& upstream : std::as_const(upstreams)) {
        auto* divider = new QFrame(gridHolder);
        divider->setFrameShape(QFrame::HLine);
        divider->setFrameShadow(QFrame::Sunken);
        grid->addWidget(divider);

        QLabel* all = label(u"Tous les outils "_s + title(upstream), gridHolder);
        QFont semibold = all->font();
        semibold.setWeight(QFont::DemiBold);
        all->setFont(semibold);
        grid->addWidget(all);
        menus([this, upstream](const QString& client, QWidget* parent) {
            QComboBox* menu = decisionMenu(
                m_connector.ruleForUpstream(client, upstream), u"Par défaut"_s,
                [this, client, upstream](std::optional<MCPDecision> decision) {
                    setRule(client, upstream, true, decision);
                },
                parent);
            // Both values go in through one arg() call, so a "%2" inside a client's name would not
            // be taken for a placeholder. Client "codex" and upstream "tavio" give
            // "upstream:codex:tavio".
            menu->setObjectName(u"upstream:%1:%2"_s.arg(client, upstream));
            return menu;
        });

        for (const MCPToolInfo& tool : tools) {
            if (tool.upstream != upstream)
                continue;
            auto* cell = new QWidget(gridHolder);
            auto* lines = new QVBoxLayout(cell);
            lines->setContentsMargins(0, 4, 0, 0);
            lines->setSpacing(1);
            lines->addWidget(mono(tool.name, cell));
            // One line, cut at the form's width; the whole text is in the tooltip.
            auto* second = new ElidedLabel(
                lastCall(tool.name).value_or(tool.description), cell, Qt::ElideRight);
            second->setObjectName(u"about:"_s + tool.name);
            second->setProperty("elided", true);
            second->setTextFormat(Qt::PlainText);
            QFont small = second->font();
            small.setPointSizeF(small.pointSizeF() * 0.85);
            second->setFont(small);
            setColor(second, secondary(second));
            lines->addWidget(second);
            // Once a tool has been called, its last call takes the description's place on the
            // line, and the tooltip is where the description can still be read.
            cell->setToolTip(tool.description);
            grid->addWidget(cell);
            // This only words the no-rule entry. Choosing that entry stores neither "autoriser"
            // nor "demander": it removes the client's rule for the tool.
            const QString standard
                = tool.readOnly ? u"Défaut : autoriser"_s : u"Défaut : demander"_s;
            // tool refers into the connector's own list, which may be different by the time a menu
            // is used, so the handlers get a copy of the name.
            const QString name = tool.name;
            menus([this, standard, name](const QString& client, QWidget* parent) {
                QComboBox* menu = decisionMenu(
                    m_connector.ruleForTool(client, name), standard,
                    [this, client, name](std::optional<MCPDecision> decision) {
                        setRule(client, name, false, decision);
                    },
                    parent);
                menu->setObjectName(u"tool:%1:%2"_s.arg(client, name));
                return menu;
            });
        }
    }
    column->addWidget(gridHolder);

    // The tool list stands in for the state of the connection: the hint goes away as soon as one
    // listed tool has "orbeline" as its upstream.
    if (!upstreams.contains(u"orbeline"_s))
        column->addWidget(note(u"Les outils de Orbeline s'affichent quand Tavio est connecté à "
                               u"Orbeline."_s,
            section, u"orbelineHint"_s));
    column->addWidget(note(u"Par défaut : ce qui lit est autorisé, ce qui change quelque chose "
                           u"est demandé. Sans réponse dans l'encoche en 1 minute : refusé."_s,
        section));
    auto* reload = new QPushButton(u"Relire les outils"_s, section);
    reload->setObjectName(u"reloadTools"_s);
    connect(reload, &QPushButton::clicked, this, [this] { m_connector.refreshTools(); });
    column->addWidget(reload, 0, Qt::AlignLeft);
    return section;
}

QWidget* ConnectorPane::sessionRows()
{
    auto* rows = new QWidget;
    auto* column = new QVBoxLayout(rows);
    column->setContentsMargins(0, 0, 0, 0);
    const QList<MCPGrant>& session = m_connector.session();
    if (session.isEmpty())
        column->addWidget(note(u"Rien pour l'instant. « Autoriser pour la session » dans l'encoche "
                               u"laisse un agent utiliser un outil sans redemander, jusqu'à ce "
                               u"que tu quittes Tavio."_s,
            rows, u"noGrants"_s));
    for (const MCPGrant& grant : session) {
        auto* row = new QWidget(rows);
        row->setObjectName(u"grant:"_s + grantName(grant));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(mono(grantName(grant), row));
        line->addStretch();
        auto* revoke = new QPushButton(u"Retirer"_s, row);
        revoke->setObjectName(u"revoke"_s);
        revoke->setToolTip(
            u"%1 devra redemander avant d'utiliser %2."_s.arg(grant.client, grant.tool));
        connect(revoke, &QPushButton::clicked, this,
            [this, grant] { m_connector.revokeSession(grant); });
        line->addWidget(revoke);
        column->addWidget(row);
    }
    return rows;
}

QWidget* ConnectorPane::journal()
{
    auto* rows = new QWidget;
    auto* column = new QVBoxLayout(rows);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    const QList<MCPLogEntry>& log = m_connector.log();
    if (log.isEmpty()) {
        QLabel* empty = label(u"Aucun appel pour l'instant."_s, rows, u"noCalls"_s);
        setColor(empty, secondary(empty));
        column->addWidget(empty);
    }
    // Shows the newest 50 calls at most, newest first, reading the log from its end. With 120
    // entries the first row is entry 119 and the last is entry 70; with an empty log the loop
    // doesn't run and the text above stands alone.
    const qsizetype shown = std::min<qsizetype>(log.size(), 50);
    for (qsizetype i = 0; i < shown; ++i) {
        const MCPLogEntry& entry = log[log.size() - 1 - i];
        auto* call = new QWidget(rows);
        call->setObjectName(u"call"_s);
        auto* lines = new QVBoxLayout(call);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(1);
        lines->addWidget(mono(entry.client + u" · "_s + entry.tool, call, u"callName"_s));
        // A successful call shows how long it took, such as "12 ms". A failed one shows its error
        // instead, or "échec" when it carries none, and its duration is left out.
        const QString outcome
            = entry.ok ? u"%1 ms"_s.arg(entry.ms) : entry.error.value_or(u"échec"_s);
        QLabel* detail
            = note(time(entry.at) + u" · "_s + entry.decisionTitle() + u" · "_s + outcome, call,
                u"callDetail"_s);
        // Has to come after note(), which has already given the label the quiet colour.
        if (!entry.ok)
            setColor(detail, orange());
        lines->addWidget(detail);
        column->addWidget(call);
    }
    return rows;
}
