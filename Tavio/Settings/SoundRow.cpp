#include "Tavio/Settings/SoundRow.h"

#include "Base/Defaults.h"
#include "Tavio/Assistant/Sounds.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

QWidget* controls(QComboBox*& picker, QPushButton*& play, QPushButton*& add)
{
    auto* box = new QWidget;
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    picker = new QComboBox(box);
    picker->setObjectName(u"sound"_s);
    picker->setMaximumWidth(170);
    // A long sound name shortens in the closed menu rather than widen the page.
    picker->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    picker->setMinimumContentsLength(8);
    play = new QPushButton(u"▶"_s, box);
    play->setObjectName(u"play"_s);
    play->setAccessibleName(u"Écouter"_s);
    play->setToolTip(u"Écouter"_s);
    play->setFlat(true);
    add = new QPushButton(u"Ajouter un son…"_s, box);
    add->setObjectName(u"addSound"_s);
    line->addWidget(picker);
    line->addWidget(play);
    line->addWidget(add);
    return box;
}

} // namespace

SoundRow::SoundRow(const QString& title, const QString& help, QString key, QString standard,
    QStringList names, Sounds& sounds, Defaults& defaults, Import import, QWidget* parent)
    : Row(title, help, nullptr, parent)
    , m_key(std::move(key))
    , m_standard(std::move(standard))
    , m_names(std::move(names))
    , m_sounds(sounds)
    , m_defaults(defaults)
    , m_import(std::move(import))
{
    QPushButton* add = nullptr;
    QWidget* box = controls(m_picker, m_play, add);
    // The row's control goes where Row puts it: at the end of the title line.
    if (auto* line = qobject_cast<QBoxLayout*>(layout()->itemAt(0)->layout()))
        line->addWidget(box);
    box->setParent(this);
    fill();
    connect(m_picker, &QComboBox::currentIndexChanged, this, [this](int) {
        if (!m_filling)
            choose(m_picker->currentData().toString());
    });
    connect(m_play, &QPushButton::clicked, this, [this] { m_sounds.play(name()); });
    connect(add, &QPushButton::clicked, this, &SoundRow::importSound);
}

QString SoundRow::name() const
{
    return m_defaults.string(m_key).value_or(m_standard);
}

void SoundRow::choose(const QString& chosen)
{
    if (chosen == name())
        return;
    m_defaults.set(m_key, chosen);
    m_sounds.play(chosen);
    fill();
}

void SoundRow::importSound()
{
    const std::optional<QString> imported
        = m_import ? m_import(window()) : m_sounds.pickAndImport(window());
    if (!imported)
        return;
    m_names = m_sounds.available();
    fill();
    choose(*imported);
}

void SoundRow::fill()
{
    m_filling = true;
    const QString current = name();
    m_picker->clear();
    m_picker->addItem(u"Aucun"_s, QString());
    for (const QString& entry : std::as_const(m_names))
        m_picker->addItem(entry, entry);
    // A stored sound whose file went away stays chosen, shown by its name; it plays nothing.
    if (!current.isEmpty() && !m_names.contains(current))
        m_picker->addItem(current, current);
    m_picker->setCurrentIndex(m_picker->findData(current));
    m_play->setEnabled(!current.isEmpty());
    m_filling = false;
}
